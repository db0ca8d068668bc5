#pragma once

// The multi-column list of the account and entry lists, a view over a ListModel so it holds
// a district's students without an object per row. Besides the list's own heading sort it can
// reorder its rows by one column, alphabetically, numerically or by date, in either direction,
// keeping the selected row selected wherever it moves.

#include "common/ListModel.h"

#include <QColor>
#include <QDateTime>
#include <QPersistentModelIndex>
#include <QSet>
#include <QTreeView>

#include <functional>
#include <vector>

class SortableListbox : public QTreeView {
    Q_OBJECT
public:
    explicit SortableListbox(QWidget* parent = nullptr);

    enum Kind : qint64 { Alphabetic = 0, Numeric = 1, ByDate = 2 };

    // The column the running sort compares, and the selected row while it runs.
    qint64 c = 0;
    qint64 idx = 0;

    // Sorts every row by the texts of one column; kind 0 alphabetic, 1 numeric, 2 date.
    virtual void Sort(qint64 column, qint64 kind, bool descending);
    // Sort rows lo..hi (both included) by column c; direction +1 rising, -1 falling.
    virtual void aSort(qint64 lo, qint64 hi, qint64 direction);
    virtual void nSort(qint64 lo, qint64 hi, qint64 direction);
    virtual void dSort(qint64 lo, qint64 hi, qint64 direction);
    // Exchanges two rows whole (every cell, the row's tag, check state, colours); the
    // selection follows its row.
    virtual void swap(qint64 a, qint64 b);

    // ---- The list as the windows use it ----------------------------------------------------
    ListModel& rows() { return m_rows; }
    const ListModel& rows() const { return m_rows; }
    qint64 ListCount() const { return m_rows.rowCount(); }
    int columnCount() const { return m_rows.columnCount(); }
    void setColumnCount(int count) { m_rows.setColumnCount(count); }
    void setHeaderLabels(const QStringList& headings) { m_rows.setHeadings(headings); }
    QString heading(int column) const { return m_rows.heading(column); }

    QString Cell(qint64 row, qint64 column) const { return m_rows.cell(int(row), int(column)); }
    // The text of a cell as the list holds it, read in place: valid until the list changes.
    // A walk of a district's list that only tests its cells makes no copy of each.
    QStringView CellText(qint64 row, qint64 column) const;
    void setCell(qint64 row, qint64 column, const QString& text);
    // Many cells of one column at once, each with its row.
    void setCells(qint64 column, const std::vector<std::pair<int, QString>>& cells)
    {
        m_rows.setCells(int(column), cells);
    }
    QVariant RowTag(qint64 row) const { return m_rows.tag(int(row)); }
    void setRowTag(qint64 row, const QVariant& tag) { m_rows.setTag(int(row), tag); }
    // Another role of one cell (tool tip, a value a window parks on it).
    QVariant CellData(qint64 row, qint64 column, int role) const;
    void setCellData(qint64 row, qint64 column, int role, const QVariant& value);
    // The text colour of one cell, or of every cell of the row; an invalid colour is the
    // list's own.
    QColor CellColor(qint64 row, qint64 column) const;
    void setCellColor(qint64 row, qint64 column, const QColor& colour);
    void setRowColor(qint64 row, const QColor& colour);
    bool CellBold(qint64 row, qint64 column) const;
    void setCellBold(qint64 row, qint64 column, bool bold);
    void setRowBold(qint64 row, bool bold);
    // A check box in a cell: a cell shows one once it has been given a state.
    Qt::CheckState CheckState(qint64 row, qint64 column = 0) const;
    void setCheckState(qint64 row, qint64 column, Qt::CheckState state);

    // Appends a row (its cells from the first column on); answers its number.
    qint64 AddRow(const QStringList& cells, const QVariant& tag = {});
    void InsertRow(qint64 at, const QStringList& cells, const QVariant& tag = {})
    {
        m_rows.insertRow(int(at), cells, tag);
    }
    // The cells of a row (as many as the list has columns).
    QStringList RowCells(qint64 row) const;
    // Appends or replaces many rows with one change notice.
    void AddRows(ListModel::Rows rows) { m_rows.appendRows(std::move(rows)); }
    void FillRows(ListModel::Rows rows) { m_rows.setRows(std::move(rows)); }
    void DeleteAllRows() { m_rows.clear(); }
    void RemoveRow(qint64 row) { m_rows.removeRows(int(row), 1); }
    // Removes every row for which `remove` (given the row's number) is true, in one pass:
    // the rows that stay keep their order and their selection. Answers how many went.
    qint64 RemoveRowsWhere(const std::function<bool(qint64 row)>& remove);
    // The same, for a test of one cell of each row: the column's cells are read where they
    // lie, which a district's list asks of every row.
    qint64 RemoveRowsWhere(qint64 column, const std::function<bool(QStringView cell)>& remove);

    // The selected row, -1 when none.
    qint64 ListIndex() const;
    void setListIndex(qint64 row);
    // Every selected row, rising.
    std::vector<qint64> SelectedRows() const;
    bool RowSelected(qint64 row) const;
    void setRowSelected(qint64 row, bool selected);
    // The row with the keyboard focus, -1 when none.
    qint64 CurrentRow() const;
    void setCurrentRow(qint64 row);
    void ScrollToRow(qint64 row);
    // Where a cell, or a whole row, is drawn, in viewport coordinates.
    QRect CellRect(qint64 row, qint64 column = 0) const;
    QRect RowRect(qint64 row) const;
    // The row under a viewport point, -1 when none.
    qint64 RowAt(const QPoint& point) const;

    // The list's own heading sort: by text, ties kept in their order, the heading marked.
    void sortItems(int column, Qt::SortOrder order)
    {
        m_sortedColumn = column;
        m_sortedOrder = order;
        sortByColumn(column, order);
    }

    // The owner's answer to a heading click: true when it sorted the list itself, so the
    // list's own heading sort does not run.
    std::function<bool(int column)> SortColumn;
    // The heading handler most lists share: the first column sorts numerically, rising.
    static bool firstColumnNumeric(SortableListbox* list, int column);

    // A plain column, or one whose cells the user edits in place (a click on a selected
    // row's cell, F2 or typing starts the edit).
    enum ColumnType : qint64 { TypeDefault = 0, TypeEditable = 3 };
    void setColumnType(qint64 column, ColumnType type);
    ColumnType columnType(qint64 column) const;

    // Opens the editor on a cell of an editable column, as F2 does.
    void EditCell(qint64 row, qint64 column);

    // The text the cell held before the edit that raised the running CellAction.
    QString CellBeforeEdit() const { return m_before; }

signals:
    // The user has finished editing a cell of an editable column (row and column from 0).
    // Raised once per edit, after the editor has closed, so a handler may show a prompt.
    void CellAction(qint64 row, qint64 column);
    void RowClicked(qint64 row, int column);
    // Windows tell a Shift+double-click by the keys held (Keyboard::shiftDown).
    void RowDoubleClicked(qint64 row, int column);
    void SelectionChanged();

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void commitData(QWidget* editor) override;

private:
    // Removes the rows marked gone (one mark for each row), keeping the selection of the rest.
    qint64 removeGone(const std::vector<char>& gone, const std::vector<qint64>& selected);
    enum class Key { Text, Number, Date };
    void sortRows(Key kind, qint64 lo, qint64 hi, qint64 direction);
    template <class Keys, class Less>
    void quickSort(std::vector<int>& order, qint64 lo, qint64 hi, qint64 direction,
                   const Keys& keys, const Less& less);
    void headingClicked(int column);
    QModelIndex cellIndex(qint64 row, qint64 column) const;

    ListModel m_rows;
    // The list's own sort as last made (no column: none yet). The header turns its mark on a
    // click before the list hears of the click, so the mark cannot say which way to turn.
    int m_sortedColumn = -1;
    Qt::SortOrder m_sortedOrder = Qt::AscendingOrder;
    QSet<qint64> m_editable;
    QPersistentModelIndex m_editing;
    QString m_editingFrom; // the cell's text when m_editing's edit began
    QString m_before;      // the same, for the edit whose CellAction runs
};
