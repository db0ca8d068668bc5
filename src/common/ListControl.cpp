/*
 * Gives three list widgets one set of row operations. The base class builds its batch operations
 * from the single-row ones: fillRows empties the list and calls addColumns, which turns columns
 * into rows and hands them to the virtual addRows. WidgetList keeps that path, with a faster
 * addRows for trees, while SortableList overrides it and passes whole columns to its listbox. The
 * adapters hold only a reference, so the widget must outlive them, and every read or write goes
 * straight to it.
 */
#include "common/ListControl.h"

#include "common/SortableListbox.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QTreeWidget>
#include <type_traits>

void ListControl::fillRows(ListModel::Rows rows)
{
    removeAllRows();
    addColumns(std::move(rows));
}

void ListControl::addRows(const std::vector<NewRow>& rows)
{
    for (const NewRow& row : rows) {
        // A row without cells still gets its place, with an empty first cell, so its tag has a row
        // to sit on.
        addRow(row.cells.value(0));
        const int added = lastIndex();
        // Starts at 1 because addRow has already written the first cell; setCell ignores cells
        // past the last column.
        for (int column = 1; column < row.cells.size(); ++column)
            setCell(added, column, row.cells.at(column));
        setRowTag(added, row.tag);
    }
}

void ListControl::addColumns(ListModel::Rows rows)
{
    // The count is that of the longest column or of the tags, so shorter ones have to be filled
    // up. With columns of 3 and 2 cells, three rows are made and the third has an empty second
    // cell.
    std::vector<NewRow> added(size_t(rows.count()));
    // Copies of the texts: the rows' storage goes when they have been added.
    for (size_t r = 0; r < added.size(); ++r) {
        for (const std::vector<QString>& column : rows.columns)
            added[r].cells << (r < column.size() ? ListModel::handedOut(column[r]) : QString());
        if (r < rows.tags.size())
            added[r].tag = rows.tags[r].value();
    }
    addRows(added);
}

namespace {
constexpr int kTagRole = Qt::UserRole;

// The header's own order once the user has sorted by that column; ascending otherwise.
Qt::SortOrder sortOrder(const QHeaderView& header, int column)
{
    // With the indicator on column 2, descending, sorting by column 2 gives descending and by
    // column 1 ascending. The order is only read, so sorting again by the same column does not
    // flip it.
    return header.isSortIndicatorShown() && header.sortIndicatorSection() == column
               ? header.sortIndicatorOrder()
               : Qt::AscendingOrder;
}

QHeaderView& headerOf(QTableWidget& table)
{
    return *table.horizontalHeader();
}
QHeaderView& headerOf(QTreeWidget& tree)
{
    return *tree.header();
}

// Used with if constexpr, which drops the other widget's branch from each instantiation; a plain
// if would not compile, as neither widget has all of the other's methods.
template <class Widget> constexpr bool isTable = std::is_same_v<Widget, QTableWidget>;
} // namespace

template <class Widget> int WidgetList<Widget>::rowCount() const
{
    if constexpr (isTable<Widget>)
        return m_widget.rowCount();
    else
        return m_widget.topLevelItemCount();
}

template <class Widget> void WidgetList<Widget>::removeAllRows()
{
    // Setting the row count keeps the columns and headings; clear() on a table would remove the
    // heading items too. A tree's clear() leaves its header alone.
    if constexpr (isTable<Widget>)
        m_widget.setRowCount(0);
    else
        m_widget.clear();
}

template <class Widget> void WidgetList<Widget>::addRow(const QString& firstCell)
{
    // Rows are added at the end; sorting while filling would move them away from lastIndex.
    // Only a list that sorts itself is touched: switching sorting off also makes the
    // headings unclickable, and a list that sorts on its own heading clicks needs them.
    const bool sorting = m_widget.isSortingEnabled();
    if (sorting)
        m_widget.setSortingEnabled(false);
    if constexpr (isTable<Widget>) {
        const int row = m_widget.rowCount();
        m_widget.insertRow(row);
        // A table without columns gets the row but no item. The widget owns the items it is given.
        if (m_widget.columnCount() > 0)
            m_widget.setItem(row, 0, new QTableWidgetItem(firstCell));
    } else {
        auto* item = new QTreeWidgetItem;
        item->setText(0, firstCell);
        m_widget.addTopLevelItem(item);
    }
    if (sorting)
        m_widget.setSortingEnabled(true);
}

template <class Widget> void WidgetList<Widget>::addRows(const std::vector<NewRow>& rows)
{
    if constexpr (isTable<Widget>) {
        // The qualified name calls the base version directly; an unqualified call would come back
        // here without end.
        ListControl::addRows(rows);
    } else {
        QList<QTreeWidgetItem*> items;
        items.reserve(qsizetype(rows.size()));
        for (const NewRow& row : rows) {
            // Cuts cells past the last column, which a tree item would otherwise store unseen:
            // five cells in a three-column tree leave three.
            auto* item = new QTreeWidgetItem(row.cells.mid(0, m_widget.columnCount()));
            item->setData(0, kTagRole, row.tag);
            items << item;
        }
        // As addRow: only a list that sorts itself is touched, since switching sorting off
        // also makes the headings unclickable.
        const bool sorting = m_widget.isSortingEnabled();
        if (sorting)
            m_widget.setSortingEnabled(false);
        m_widget.addTopLevelItems(items);
        // Switching sorting back on sorts the tree, once for the whole batch.
        if (sorting)
            m_widget.setSortingEnabled(true);
    }
}

template <class Widget> QString WidgetList<Widget>::cell(int row, int column) const
{
    if (!inside(row, column))
        return {};
    if constexpr (isTable<Widget>) {
        const QTableWidgetItem* item = m_widget.item(row, column);
        // A table cell that was never written has no item and reads as empty.
        return item ? item->text() : QString();
    } else {
        return m_widget.topLevelItem(row)->text(column);
    }
}

template <class Widget> void WidgetList<Widget>::setCell(int row, int column, const QString& text)
{
    if (!inside(row, column))
        return;
    if constexpr (isTable<Widget>) {
        // Changing the text in place keeps the item's other data; a new item in the first column
        // would lose the row's tag.
        if (QTableWidgetItem* item = m_widget.item(row, column))
            item->setText(text);
        else
            m_widget.setItem(row, column, new QTableWidgetItem(text));
    } else {
        m_widget.topLevelItem(row)->setText(column, text);
    }
}

template <class Widget> QVariant WidgetList<Widget>::rowTag(int row) const
{
    // Column 0 carries the tag, so a list without columns has no tags to give.
    if (!inside(row, 0))
        return {};
    if constexpr (isTable<Widget>) {
        const QTableWidgetItem* item = m_widget.item(row, 0);
        return item ? item->data(kTagRole) : QVariant();
    } else {
        return m_widget.topLevelItem(row)->data(0, kTagRole);
    }
}

template <class Widget> void WidgetList<Widget>::setRowTag(int row, const QVariant& tag)
{
    if (!inside(row, 0))
        return;
    if constexpr (isTable<Widget>) {
        QTableWidgetItem* item = m_widget.item(row, 0);
        // An empty first cell may have no item yet, so one is made to carry the tag.
        if (!item) {
            item = new QTableWidgetItem;
            m_widget.setItem(row, 0, item);
        }
        item->setData(kTagRole, tag);
    } else {
        m_widget.topLevelItem(row)->setData(0, kTagRole, tag);
    }
}

template <class Widget> bool WidgetList<Widget>::headingsVisible() const
{
    // Asks whether the header itself was hidden; isVisible() would also be false while the window
    // is not shown.
    return !headerOf(m_widget).isHidden();
}

template <class Widget> QString WidgetList<Widget>::heading(int column) const
{
    if (column < 0 || column >= columnCount())
        return {};
    if constexpr (isTable<Widget>) {
        const QTableWidgetItem* item = m_widget.horizontalHeaderItem(column);
        // A heading without an item reads as empty here, although the table itself then shows the
        // column's number.
        return item ? item->text() : QString();
    } else {
        const QTreeWidgetItem* header = m_widget.headerItem();
        return header ? header->text(column) : QString();
    }
}

template <class Widget> void WidgetList<Widget>::setTextSize(int points)
{
    // A font sized in pixels reports -1 points, so a size read from such a list and passed on
    // changes nothing.
    if (points <= 0)
        return;
    QFont font = m_widget.font();
    font.setPointSize(points);
    m_widget.setFont(font);
}

template <class Widget> void WidgetList<Widget>::sortByColumn(int column)
{
    m_widget.sortItems(column, sortOrder(headerOf(m_widget), column));
}

template <class Widget> void WidgetList<Widget>::redraw()
{
    // An item view paints its cells on the viewport, so that is the widget to update.
    m_widget.viewport()->update();
}

// The method bodies are visible only here, so these two lines make the code other files link to; a
// further widget type needs its own line.
template class WidgetList<QTableWidget>;
template class WidgetList<QTreeWidget>;

QString SortableList::name() const
{
    return m_list.objectName();
}

int SortableList::rowCount() const
{
    return int(m_list.ListCount());
}

int SortableList::columnCount() const
{
    return m_list.columnCount();
}

void SortableList::removeAllRows()
{
    m_list.DeleteAllRows();
}

void SortableList::fillRows(ListModel::Rows rows)
{
    // ListModel widens itself to the columns it is given, so extra ones are cut first: five
    // columns for a three-column list become three.
    if (rows.columns.size() > size_t(columnCount()))
        rows.columns.resize(size_t(columnCount()));
    m_list.FillRows(std::move(rows));
}

void SortableList::addRow(const QString& firstCell)
{
    m_list.AddRow({firstCell});
}

void SortableList::addRows(const std::vector<NewRow>& rows)
{
    ListModel::Rows batch;
    batch.columns.resize(size_t(columnCount()));
    for (auto& column : batch.columns)
        column.reserve(rows.size());
    batch.tags.reserve(rows.size());
    for (const NewRow& row : rows) {
        // Every column takes one cell per row, so entry r of each column and of the tags belongs
        // to row r. In a three-column list, a row of two cells gets an empty third, and a fourth
        // cell is dropped.
        for (size_t column = 0; column < batch.columns.size(); ++column)
            batch.columns[column].push_back(row.cells.value(qsizetype(column)));
        batch.tags.push_back(row.tag);
    }
    m_list.AddRows(std::move(batch));
}

void SortableList::addColumns(ListModel::Rows rows)
{
    m_list.AddRows(std::move(rows));
}

QString SortableList::cell(int row, int column) const
{
    return inside(row, column) ? m_list.Cell(row, column) : QString();
}

void SortableList::setCell(int row, int column, const QString& text)
{
    if (inside(row, column))
        m_list.setCell(row, column, text);
}

QVariant SortableList::rowTag(int row) const
{
    return m_list.RowTag(row);
}

void SortableList::setRowTag(int row, const QVariant& tag)
{
    m_list.setRowTag(row, tag);
}

bool SortableList::headingsVisible() const
{
    return !m_list.header()->isHidden();
}

QString SortableList::heading(int column) const
{
    return column >= 0 && column < columnCount() ? m_list.heading(column) : QString();
}

int SortableList::textSize() const
{
    return m_list.font().pointSize();
}

void SortableList::setTextSize(int points)
{
    if (points <= 0)
        return;
    QFont font = m_list.font();
    font.setPointSize(points);
    m_list.setFont(font);
}

void SortableList::setVisible(bool visible)
{
    m_list.setVisible(visible);
}

void SortableList::sortByColumn(int column)
{
    // Follows the same direction rule as the item widgets, through the shared sortOrder.
    m_list.sortItems(column, sortOrder(*m_list.header(), column));
}

void SortableList::redraw()
{
    m_list.viewport()->update();
}
