#include "common/SortableListbox.h"

#include "common/Money.h"
#include "common/Prompt.h"

#include <QDateTime>
#include <QHeaderView>
#include <QItemSelection>
#include <QTimer>

#include <utility>
#include <vector>

namespace {
QDateTime parseDate(const QString& text)
{
    const QString trimmed = text.trimmed();
    QDateTime when = QDateTime::fromString(trimmed, Qt::ISODate);
    if (when.isValid())
        return when;
    static const char* const dateTimes[] = {"yyyy-M-d h:m:s",    "yyyy-M-d h:m",
                                            "M/d/yyyy h:m:s",    "M/d/yyyy h:m",
                                            "M/d/yyyy h:m:s AP", "M/d/yyyy h:m AP"};
    for (const char* form : dateTimes) {
        when = QDateTime::fromString(trimmed, QLatin1String(form));
        if (when.isValid())
            return when;
    }
    static const char* const dates[] = {"yyyy-M-d", "M/d/yyyy", "M/d/yy", "yyyy/M/d"};
    for (const char* form : dates) {
        QDate day = QDate::fromString(trimmed, QLatin1String(form));
        if (day.isValid()) {
            // Two-digit years are of this century.
            if (QLatin1String(form) == QLatin1String("M/d/yy") && day.year() < 2000)
                day = day.addYears(100);
            return day.startOfDay();
        }
    }
    return {};
}
} // namespace

SortableListbox::SortableListbox(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    header()->setSectionsClickable(true);
    connect(header(), &QHeaderView::sectionClicked, this, &SortableListbox::headingClicked);
}

void SortableListbox::setColumnType(qint64 column, ColumnType type)
{
    if (type == TypeEditable)
        m_editable.insert(column);
    else
        m_editable.remove(column);
    // A double click stays the list's own (windows act on a row with it).
    setEditTriggers(m_editable.isEmpty() ? NoEditTriggers
                                         : SelectedClicked | EditKeyPressed | AnyKeyPressed);
}

SortableListbox::ColumnType SortableListbox::columnType(qint64 column) const
{
    return m_editable.contains(column) ? TypeEditable : TypeDefault;
}

bool SortableListbox::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (m_editable.isEmpty() || !index.isValid())
        return QTreeWidget::edit(index, trigger, event);
    if (!m_editable.contains(index.column()))
        return false;
    // Rows are filled before or after a column becomes editable; each cell of one is.
    if (QTreeWidgetItem* item = itemFromIndex(index); item && !(item->flags() & Qt::ItemIsEditable))
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    const bool editing = QTreeWidget::edit(index, trigger, event);
    if (editing && state() == EditingState) {
        m_editing = index;
        m_editingFrom = index.data().toString();
    }
    return editing;
}

void SortableListbox::commitData(QWidget* editor)
{
    QTreeWidget::commitData(editor);
    if (!m_editing.isValid())
        return;
    // The editor commits again when it loses the focus (to a message, say) and is closed
    // right after this returns: the action runs once, from the event loop, with no editor.
    const QPersistentModelIndex edited = std::exchange(m_editing, {});
    QTimer::singleShot(0, this, [this, edited, before = m_editingFrom] {
        if (!edited.isValid())
            return;
        m_before = before;
        emit CellAction(edited.row(), edited.column());
    });
}

QString SortableListbox::Cell(qint64 row, qint64 column) const
{
    const QTreeWidgetItem* item = topLevelItem(int(row));
    return item ? item->text(int(column)) : QString();
}

void SortableListbox::setCell(qint64 row, qint64 column, const QString& text)
{
    if (QTreeWidgetItem* item = topLevelItem(int(row)))
        item->setText(int(column), text);
}

void SortableListbox::AddRow(const QStringList& cells)
{
    addTopLevelItem(new QTreeWidgetItem(cells));
}

qint64 SortableListbox::RemoveRowsWhere(const std::function<bool(qint64 row)>& remove)
{
    const qint64 count = ListCount();
    std::vector<char> gone(size_t(count), 0);
    qint64 removed = 0;
    for (qint64 row = count - 1; row >= 0; --row) {
        gone[size_t(row)] = remove(row) ? 1 : 0;
        removed += gone[size_t(row)];
    }
    if (removed == 0)
        return 0;
    std::vector<char> selected(size_t(count), 0);
    for (const QModelIndex& index : selectionModel()->selectedRows())
        selected[size_t(index.row())] = 1;
    // Taking every row out and putting the kept ones back is linear; removing rows one by
    // one moves the rows behind each of them.
    const QList<QTreeWidgetItem*> rows = invisibleRootItem()->takeChildren();
    QList<QTreeWidgetItem*> kept;
    kept.reserve(count - removed);
    std::vector<qint64> keptSelected;
    for (qint64 row = 0; row < count; ++row) {
        if (gone[size_t(row)]) {
            delete rows.at(row);
            continue;
        }
        if (selected[size_t(row)])
            keptSelected.push_back(kept.size());
        kept.append(rows.at(row));
    }
    addTopLevelItems(kept);
    QItemSelection selection;
    for (const qint64 row : keptSelected) {
        const QModelIndex index = indexFromItem(topLevelItem(int(row)));
        selection.select(index, index);
    }
    if (!selection.isEmpty())
        selectionModel()->select(selection,
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
    return removed;
}

qint64 SortableListbox::ListIndex() const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : indexOfTopLevelItem(selected.first());
}

void SortableListbox::setListIndex(qint64 row)
{
    QTreeWidgetItem* item = row >= 0 ? topLevelItem(int(row)) : nullptr;
    if (!item) {
        clearSelection();
        setCurrentItem(nullptr);
        return;
    }
    clearSelection();
    setCurrentItem(item);
    item->setSelected(true);
}

bool SortableListbox::firstColumnNumeric(SortableListbox* list, int column)
{
    if (column != 0)
        return false;
    list->Sort(0, Numeric, false);
    return true;
}

void SortableListbox::headingClicked(int column)
{
    if (SortColumn && SortColumn(column))
        return;
    // The list's own heading sort: a second click on the same heading turns the order.
    const QHeaderView* heading = header();
    Qt::SortOrder order = Qt::AscendingOrder;
    if (heading->isSortIndicatorShown() && heading->sortIndicatorSection() == column &&
        heading->sortIndicatorOrder() == Qt::AscendingOrder)
        order = Qt::DescendingOrder;
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(column, order);
    sortItems(column, order);
}

void SortableListbox::Sort(qint64 column, qint64 kind, bool descending)
{
    const qint64 direction = descending ? -1 : 1;
    c = column;
    idx = ListIndex();
    // Nothing to order; every read below stays inside the list.
    if (ListCount() == 0)
        return;
    setVisible(false);
    const qint64 last = ListCount() - 1;
    if ((kind == Numeric || kind == ByDate) && (column < 0 || column >= columnCount())) {
        Prompt::message(QStringLiteral("Oops! You shouldn't use this sorting method for this "
                                       "column because it leads to an OutOfBoundsException."),
                        Prompt::Icon::Caution);
    } else if (kind == Alphabetic) {
        if (column >= 0 && column < columnCount())
            aSort(0, last, direction);
    } else if (kind == Numeric) {
        nSort(0, last, direction);
    } else if (kind == ByDate) {
        dSort(0, last, direction);
    }
    setListIndex(idx);
    setVisible(true);
}

QString SortableListbox::key(qint64 row) const
{
    return Cell(row, c);
}

template <class Key, class Less>
void SortableListbox::quickSort(qint64 lo, qint64 hi, qint64 d, const Key& keyOf, const Less& less)
{
    if (lo > hi || lo < 0 || hi >= ListCount())
        return;
    qint64 i = d > 0 ? lo : hi;
    qint64 j = d > 0 ? hi : lo;
    const qint64 i0 = i;
    const qint64 j0 = j;
    // The middle row (the higher of two middles), read once before any exchange.
    const auto pivot = keyOf((i + j + 1) / 2);
    const auto inRange = [lo, hi](qint64 row) { return row >= lo && row <= hi; };
    while (d * i <= d * j) {
        while (inRange(i) && less(keyOf(i), pivot))
            i += d;
        while (inRange(j) && less(pivot, keyOf(j)))
            j -= d;
        if (!inRange(i) || !inRange(j))
            break;
        if (d * i <= d * j) {
            swap(i, j);
            i += d;
            j -= d;
        }
    }
    if (d * i0 < d * j)
        quickSort(std::min(i0, j), std::max(i0, j), d, keyOf, less);
    if (d * i < d * j0)
        quickSort(std::min(i, j0), std::max(i, j0), d, keyOf, less);
}

void SortableListbox::aSort(qint64 lo, qint64 hi, qint64 direction)
{
    quickSort(
        lo, hi, direction, [this](qint64 row) { return key(row); },
        [](const QString& a, const QString& b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
}

void SortableListbox::nSort(qint64 lo, qint64 hi, qint64 direction)
{
    quickSort(
        lo, hi, direction, [this](qint64 row) { return Money::readNumber(key(row)); },
        [](double a, double b) { return a < b; });
}

void SortableListbox::dSort(qint64 lo, qint64 hi, qint64 direction)
{
    m_now = QDateTime::currentDateTime();
    quickSort(
        lo, hi, direction,
        [this](qint64 row) {
            const QDateTime when = parseDate(key(row));
            return (when.isValid() ? when : m_now).toSecsSinceEpoch();
        },
        [](qint64 a, qint64 b) { return a < b; });
}

void SortableListbox::swap(qint64 a, qint64 b)
{
    QTreeWidgetItem* first = topLevelItem(int(a));
    QTreeWidgetItem* second = topLevelItem(int(b));
    if (!first || !second)
        return;
    if (first != second) {
        // Rows move whole: a window keeps what names a row (its tag, the stored row's
        // rowid), its check state and its colours in the row's data, and a row that left
        // them behind would act on another stored row than the one it shows.
        // Each cell takes every role of the other, a role the other lacks as no value. (The
        // tree model's own clearing fails on a row made from its texts alone.)
        QAbstractItemModel& rows = *model();
        for (int column = 0; column < columnCount(); ++column) {
            const QModelIndex at = indexFromItem(first, column);
            const QModelIndex other = indexFromItem(second, column);
            const QMap<int, QVariant> held = rows.itemData(at);
            const QMap<int, QVariant> given = rows.itemData(other);
            QMap<int, QVariant> toAt = given;
            QMap<int, QVariant> toOther = held;
            for (auto role = held.keyBegin(); role != held.keyEnd(); ++role)
                toAt.insert(*role, given.value(*role));
            for (auto role = given.keyBegin(); role != given.keyEnd(); ++role)
                toOther.insert(*role, held.value(*role));
            rows.setItemData(at, toAt);
            rows.setItemData(other, toOther);
        }
        const Qt::ItemFlags flags = first->flags();
        first->setFlags(second->flags());
        second->setFlags(flags);
        const bool hidden = first->isHidden();
        first->setHidden(second->isHidden());
        second->setHidden(hidden);
    }
    if (idx == a)
        idx = b;
    else if (idx == b)
        idx = a;
}
