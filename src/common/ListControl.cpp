#include "common/ListControl.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QTreeWidget>

namespace {
constexpr int kTagRole = Qt::UserRole;

// The header's own order once the user has sorted by that column; ascending otherwise.
Qt::SortOrder sortOrder(const QHeaderView& header, int column)
{
    return header.isSortIndicatorShown() && header.sortIndicatorSection() == column
               ? header.sortIndicatorOrder()
               : Qt::AscendingOrder;
}

int fontSize(const QWidget& widget) { return widget.font().pointSize(); }

void setFontSize(QWidget& widget, int points)
{
    if (points <= 0)
        return;
    QFont font = widget.font();
    font.setPointSize(points);
    widget.setFont(font);
}
} // namespace

// ---- TableWidgetList ---------------------------------------------------------------------------

QString TableWidgetList::name() const { return m_table.objectName(); }
int TableWidgetList::rowCount() const { return m_table.rowCount(); }
int TableWidgetList::columnCount() const { return m_table.columnCount(); }

bool TableWidgetList::inside(int row, int column) const
{
    return row >= 0 && row < rowCount() && column >= 0 && column < columnCount();
}

void TableWidgetList::removeAllRows() { m_table.setRowCount(0); }

void TableWidgetList::addRow(const QString& firstCell)
{
    // Rows are added at the end; sorting while filling would move them away from lastIndex.
    const bool sorting = m_table.isSortingEnabled();
    m_table.setSortingEnabled(false);
    const int row = m_table.rowCount();
    m_table.insertRow(row);
    if (m_table.columnCount() > 0)
        m_table.setItem(row, 0, new QTableWidgetItem(firstCell));
    m_table.setSortingEnabled(sorting);
}

QString TableWidgetList::cell(int row, int column) const
{
    if (!inside(row, column))
        return {};
    const QTableWidgetItem* item = m_table.item(row, column);
    return item ? item->text() : QString();
}

void TableWidgetList::setCell(int row, int column, const QString& text)
{
    if (!inside(row, column))
        return;
    if (QTableWidgetItem* item = m_table.item(row, column))
        item->setText(text);
    else
        m_table.setItem(row, column, new QTableWidgetItem(text));
}

QVariant TableWidgetList::rowTag(int row) const
{
    if (!inside(row, 0))
        return {};
    const QTableWidgetItem* item = m_table.item(row, 0);
    return item ? item->data(kTagRole) : QVariant();
}

void TableWidgetList::setRowTag(int row, const QVariant& tag)
{
    if (!inside(row, 0))
        return;
    QTableWidgetItem* item = m_table.item(row, 0);
    if (!item) {
        item = new QTableWidgetItem;
        m_table.setItem(row, 0, item);
    }
    item->setData(kTagRole, tag);
}

bool TableWidgetList::headingsVisible() const { return !m_table.horizontalHeader()->isHidden(); }

QString TableWidgetList::heading(int column) const
{
    const QTableWidgetItem* item = m_table.horizontalHeaderItem(column);
    return item ? item->text() : QString();
}

int TableWidgetList::textSize() const { return fontSize(m_table); }
void TableWidgetList::setTextSize(int points) { setFontSize(m_table, points); }
void TableWidgetList::setVisible(bool visible) { m_table.setVisible(visible); }
void TableWidgetList::sortByColumn(int column)
{
    m_table.sortItems(column, sortOrder(*m_table.horizontalHeader(), column));
}
void TableWidgetList::redraw() { m_table.viewport()->update(); }

// ---- TreeWidgetList ----------------------------------------------------------------------------

QString TreeWidgetList::name() const { return m_tree.objectName(); }
int TreeWidgetList::rowCount() const { return m_tree.topLevelItemCount(); }
int TreeWidgetList::columnCount() const { return m_tree.columnCount(); }

bool TreeWidgetList::inside(int row, int column) const
{
    return row >= 0 && row < rowCount() && column >= 0 && column < columnCount();
}

void TreeWidgetList::removeAllRows() { m_tree.clear(); }

void TreeWidgetList::addRow(const QString& firstCell)
{
    const bool sorting = m_tree.isSortingEnabled();
    m_tree.setSortingEnabled(false);
    auto* item = new QTreeWidgetItem;
    item->setText(0, firstCell);
    m_tree.addTopLevelItem(item);
    m_tree.setSortingEnabled(sorting);
}

QString TreeWidgetList::cell(int row, int column) const
{
    return inside(row, column) ? m_tree.topLevelItem(row)->text(column) : QString();
}

void TreeWidgetList::setCell(int row, int column, const QString& text)
{
    if (inside(row, column))
        m_tree.topLevelItem(row)->setText(column, text);
}

QVariant TreeWidgetList::rowTag(int row) const
{
    return inside(row, 0) ? m_tree.topLevelItem(row)->data(0, kTagRole) : QVariant();
}

void TreeWidgetList::setRowTag(int row, const QVariant& tag)
{
    if (inside(row, 0))
        m_tree.topLevelItem(row)->setData(0, kTagRole, tag);
}

bool TreeWidgetList::headingsVisible() const { return !m_tree.isHeaderHidden(); }

QString TreeWidgetList::heading(int column) const
{
    const QTreeWidgetItem* header = m_tree.headerItem();
    return header && column >= 0 && column < columnCount() ? header->text(column) : QString();
}

int TreeWidgetList::textSize() const { return fontSize(m_tree); }
void TreeWidgetList::setTextSize(int points) { setFontSize(m_tree, points); }
void TreeWidgetList::setVisible(bool visible) { m_tree.setVisible(visible); }
void TreeWidgetList::sortByColumn(int column)
{
    m_tree.sortItems(column, sortOrder(*m_tree.header(), column));
}
void TreeWidgetList::redraw() { m_tree.viewport()->update(); }
