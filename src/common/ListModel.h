#pragma once

// The rows of a long list (every student of a district): cell texts kept column by column,
// each row's tag and its few attributes (colour, bold, check state, other roles) beside them.
// Filling, appending, removing and reordering rows each send one change notice.

#include "common/FrontVector.h"
#include "common/RowTag.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class ListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The role a row's tag answers to on its first cell (as on the item lists).
    static constexpr int TagRole = Qt::UserRole;

    // The cells of one column, by row: a row put in at the top leaves the others in place.
    using Cells = FrontVector<QString>;

    // Rows handed over in one batch: one vector of texts per column (a short column leaves
    // its cells empty) and, when given, one tag per row. Cells made by a ColumnBuilder are
    // views of a block of storage that goes with them.
    struct Rows {
        std::vector<std::vector<QString>> columns;
        std::vector<RowTag> tags;
        std::vector<std::shared_ptr<const QString>> storage;
        qint64 count() const;
        // Adds one row given by its cells, for the short lists that are built row by row.
        void add(const QStringList& cells, const QVariant& tag = {});
        // Row r of the new order is row order[r] of the old one, in every column and the tags;
        // the order takes each row once.
        void reorder(const std::vector<int>& order);
    };

    // Builds a column of many texts in one block of storage, each cell a view of the block:
    // a list of a district's size is then filled and emptied without a heap block per cell.
    // The views are only read within the rows and the list that keep the block; the list
    // hands out copies.
    class ColumnBuilder {
    public:
        void reserve(size_t cells) { m_ends.reserve(cells); }
        // A null text gives a null cell.
        void append(QStringView text);
        // UTF-8 text, or a whole number, put straight into the block.
        void appendUtf8(QByteArrayView text);
        void appendNumber(qint64 number);
        // A cell joined from several texts: each add goes on the end of the cell begun, and
        // endCell() closes it.
        void add(QStringView text) { m_block.append(text); }
        void addUtf8(QByteArrayView text);
        void endCell() { m_ends.push_back(m_block.size()); }
        // The cells, their block put in the rows' storage; the builder is left empty.
        std::vector<QString> take(Rows& rows);
        // The cells built so far, and cell i, null or a view of the block while it is here.
        size_t size() const { return m_ends.size(); }
        QString cell(size_t i) const;
        // The cells of one column built in parts, a builder a part, in one order: cell r is
        // cell from[r].second of part from[r].first (a null one where the part has none).
        // No cell is made in the parts' own order; the blocks go in the rows' storage and the
        // builders are left empty.
        static std::vector<QString> takeInOrder(const std::vector<ColumnBuilder*>& parts,
                                                const std::vector<std::pair<int, int>>& from,
                                                Rows& rows);

    private:
        // Where cell i begins: where the one before it ended.
        qsizetype start(size_t i) const { return i == 0 ? 0 : endOf(m_ends[i - 1]); }
        static qsizetype endOf(qsizetype end) { return end < 0 ? ~end : end; }
        QString m_block;
        // Where each cell ends in the block; a null cell holds ~end (negative).
        std::vector<qsizetype> m_ends;
    };

    // A cell's text for use outside the rows: a view of storage is copied, since the storage
    // goes when the rows go; a text of its own is shared.
    static QString handedOut(const QString& cell);

    explicit ListModel(QObject* parent = nullptr);
    ~ListModel() override;

    // Asked of every row each time the view lays its rows out.
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // By the column's text as names collate, ties kept in their order (the list's own sort).
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Rows the user may drag to another place in the list (the view moves them: the rows
    // dropped are put in, then the rows dragged are removed).
    void setRowsMovable(bool movable) { m_movable = movable; }
    // Whether a click on a check box flips it (a window may flip ticks itself).
    void setUserCheckable(bool checkable) { m_userCheckable = checkable; }
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    // ---- Columns
    void setColumnCount(int count);
    void setHeadings(const QStringList& headings);
    QString heading(int column) const;
    void setEditable(int column, bool editable);
    // A column of names ("Last, First"): each shown with its parts isolated (ShownName), while
    // cell() and every copy of the list keep the name as stored.
    void setNameColumn(int column);

    // ---- Cells and what rides on a row; reads outside the list answer empty, writes
    // outside it are ignored.
    QString cell(int row, int column) const;
    // Every cell of one column, by row; empty past the stored columns. A cell may be a view
    // of the list's storage: read it here, and keep a copy (cell()) rather than the text.
    const Cells& column(int column) const;
    // Whether a cell of the column holds the text. The column's texts are counted at the first
    // ask and the count kept up to date as rows come and go one by one, so a list asked after
    // each row it takes (the register's, for an account listed before) answers at once.
    bool holds(int column, const QString& text) const;
    void setCell(int row, int column, const QString& text);
    // Many cells of one column, each given with its row: one change notice for them all.
    void setCells(int column, const std::vector<std::pair<int, QString>>& cells);
    QVariant tag(int row) const;
    void setTag(int row, const QVariant& tag);
    // Any other role of one cell (foreground, font, check state, tool tip…).
    QVariant cellData(int row, int column, int role) const;
    void setCellData(int row, int column, int role, const QVariant& value);

    // ---- Batch operations, one change notice each
    void setRows(Rows rows);    // replaces every row
    void appendRows(Rows rows); // adds rows at the end
    // One row put in before row `at` (at the end when `at` is past it).
    void insertRow(int at, const QStringList& cells, const QVariant& tag = {});
    void clear();
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;
    // Removes every row the predicate (given the row's number) picks; answers how many went.
    qint64 removeRowsWhere(const std::function<bool(int row)>& remove);
    // Row r of the new order is row order[r] of the old one; persistent indexes (the
    // selection, the current row, an open editor) follow their rows.
    void permute(const std::vector<int>& order);
    void swapRows(int a, int b);

private:
    struct Extras;
    // The value a cell holds for a role other than the tag, where it holds one; read in place.
    const QVariant* heldData(int row, int column, int role) const;
    bool inside(int row, int column) const;
    // Rows wider than the headings widen the list, as on the item lists.
    void widen(size_t columns);
    void takeColumns(Rows& rows);
    // `order` holds every row in a new order (a sort), or the rows kept in rising order.
    void reorderRows(const std::vector<int>& order);

    bool m_movable = false;
    bool m_userCheckable = true;
    int m_columnCount = 0;
    int m_rowCount = 0;
    QStringList m_headings;
    std::vector<bool> m_editable;
    std::vector<bool> m_names;
    std::vector<Cells> m_cells;                            // by column, then row
    std::vector<std::shared_ptr<const QString>> m_storage; // the blocks cells may be views of
    FrontVector<RowTag> m_tags;
    // Only the rows that carry an attribute have one.
    FrontVector<std::unique_ptr<Extras>> m_extras;
    // Whether a row has had one since the list was last filled: a view that lays out a
    // district's rows asks each row's flags, which then look at no row's attributes.
    bool m_anyExtras = false;
    // The texts of one column with the number of their cells, while they are known.
    void countHeld(int column, const QString& text, int by);
    void forgetHeld();
    mutable int m_heldColumn = -1;
    mutable QHash<QString, qint64> m_held;
};
