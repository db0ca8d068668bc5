#include "settings/NameList.h"

#include <QDropEvent>
#include <QHeaderView>
#include <algorithm>

NameList::NameList(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    header()->setSectionsMovable(false);
}

QStringList NameList::rows() const
{
    QStringList names;
    names.reserve(topLevelItemCount());
    for (int row = 0; row < topLevelItemCount(); ++row)
        names << topLevelItem(row)->text(0);
    return names;
}

void NameList::AddRow(const QString& name)
{
    auto* item = new QTreeWidgetItem(QStringList{name});
    // No row takes a drop: a dragged row goes between rows, never under one.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled);
    addTopLevelItem(item);
}

void NameList::moveRow(int from, int to)
{
    if (from < 0 || from >= topLevelItemCount() || from == to)
        return;
    QTreeWidgetItem* item = takeTopLevelItem(from);
    insertTopLevelItem(std::clamp(to, 0, topLevelItemCount()), item);
    setCurrentItem(item);
}

void NameList::dropAt(const QPoint& at)
{
    QTreeWidgetItem* moving = currentItem();
    if (!moving)
        return;
    const int from = indexOfTopLevelItem(moving);
    int to = topLevelItemCount();
    if (QTreeWidgetItem* target = itemAt(at)) {
        to = indexOfTopLevelItem(target);
        if (at.y() >= visualItemRect(target).center().y())
            ++to;
    }
    // Taking the row out first moves those below it up by one.
    if (to > from)
        --to;
    moveRow(from, to);
}

void NameList::dropEvent(QDropEvent* event)
{
    if (!currentItem() || (event->source() && event->source() != this)) {
        event->ignore();
        return;
    }
    dropAt(event->position().toPoint());
    // The row is moved here; the drag must not remove it from where it came.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}
