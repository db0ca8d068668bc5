#pragma once

// The multi-column list of the account and entry lists. Besides the list's own heading
// sort it can reorder its rows in place by one column, alphabetically, numerically or by
// date, in either direction, keeping the selected row selected wherever it moves.

#include <QDateTime>
#include <QPersistentModelIndex>
#include <QSet>
#include <QTreeWidget>
#include <functional>

class SortableListbox : public QTreeWidget {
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
    // Exchanges two rows whole (every cell's text and data, the row's tag, check state,
    // colours and flags); the selection follows its row.
    virtual void swap(qint64 a, qint64 b);

    // ---- The list as the windows use it ----------------------------------------------------
    qint64 ListCount() const { return topLevelItemCount(); }
    QString Cell(qint64 row, qint64 column) const;
    void setCell(qint64 row, qint64 column, const QString& text);
    void AddRow(const QStringList& cells);
    void DeleteAllRows() { clear(); }
    // Removes every row for which `remove` (given the row's number) is true, in one pass:
    // the rows that stay keep their order and their selection. Answers how many went.
    qint64 RemoveRowsWhere(const std::function<bool(qint64 row)>& remove);
    // The selected row, -1 when none.
    qint64 ListIndex() const;
    void setListIndex(qint64 row);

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

    // The text the cell held before the edit that raised the running CellAction.
    QString CellBeforeEdit() const { return m_before; }

signals:
    // The user has finished editing a cell of an editable column (row and column from 0).
    // Raised once per edit, after the editor has closed, so a handler may show a prompt.
    void CellAction(qint64 row, qint64 column);

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void commitData(QWidget* editor) override;

private:
    template <class Key, class Less>
    void quickSort(qint64 lo, qint64 hi, qint64 direction, const Key& key, const Less& less);
    void headingClicked(int column);
    // The text of a cell of column c, for the sort routines.
    QString key(qint64 row) const;

    QDateTime m_now; // what a text that is no date counts as, read once per sort
    QSet<qint64> m_editable;
    QPersistentModelIndex m_editing;
    QString m_editingFrom; // the cell's text when m_editing's edit began
    QString m_before;      // the same, for the edit whose CellAction runs
};
