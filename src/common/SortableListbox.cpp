/*
 * Keeps rows in one ListModel and turns row and column numbers into model indexes, so cells,
 * colours, weights and check marks are all read and written through that model. Sorting passes
 * from Sort through aSort, nSort or dSort to sortRows, which reads the keys, orders row numbers
 * with quickSort and lets the model rearrange itself once. The fields c and idx carry the column
 * and the selected row through that chain, so they must be set before it starts. In-place edits
 * are noted in edit, taken up in commitData and announced later by CellAction. Bulk removal marks
 * rows first, removes them, then selects the survivors at their new numbers.
 */
#include "common/SortableListbox.h"

#include "common/Collation.h"
#include "common/ColumnShares.h"
#include "common/Money.h"
#include "common/Prompt.h"

#include <QDateTime>
#include <QHeaderView>
#include <QScrollBar>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <type_traits>
#include <utility>
#include <vector>

namespace {
// Tries ISO first, then the forms with a time, then the bare dates, and answers an invalid
// QDateTime when none fits. Each form must match the whole trimmed text, so "3/4/2021 2:05 PM"
// fails "M/d/yyyy h:m" and is taken by "M/d/yyyy h:m AP".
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
    // "M/d/yyyy" wants four year digits, so "3/4/21" falls through to "M/d/yy", is read as 1921
    // and moved to 2021 below.
    static const char* const dates[] = {"yyyy-M-d", "M/d/yyyy", "M/d/yy", "yyyy/M/d"};
    for (const char* form : dates) {
        QDate day = QDate::fromString(trimmed, QLatin1String(form));
        if (day.isValid()) {
            // Two-digit years are of this century.
            if (QLatin1String(form) == QLatin1String("M/d/yy") && day.year() < 2000)
                day = day.addYears(100);
            // The first moment of the day in local time, which need not be midnight where a clock
            // change skips it.
            return day.startOfDay();
        }
    }
    return {};
}
} // namespace

SortableListbox::SortableListbox(QWidget* parent) : QTreeView(parent)
{
    // One column until the headings are set, as on the item lists.
    m_rows.setColumnCount(1);
    // Must come before the selectionModel() connection below: setting the model is what creates
    // the selection model, and setting another later would leave that connection on the old one.
    setModel(&m_rows);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Lets the view measure one row and reuse its height instead of asking every row, which
    // matters on long lists.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    // Sorting is not enabled on the view itself, so a heading click has to be made possible here
    // and is then decided by headingClicked alone.
    header()->setSectionsClickable(true);
    connect(header(), &QHeaderView::sectionClicked, this, &SortableListbox::headingClicked);
    connect(this, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { emit RowClicked(index.row(), index.column()); });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        emit RowDoubleClicked(index.row(), index.column());
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SortableListbox::SelectionChanged);
    // A list emptied or filled anew starts at its first row, as a list whose rows were all
    // removed and added again does: a search's first matches are in sight, not those at the
    // place the last list was scrolled to.
    connect(&m_rows, &QAbstractItemModel::modelReset, this,
            [this] { verticalScrollBar()->setValue(verticalScrollBar()->minimum()); });
    ColumnShares::fitContents(this);
}

QModelIndex SortableListbox::cellIndex(qint64 row, qint64 column) const
{
    return m_rows.index(int(row), int(column));
}

void SortableListbox::setCell(qint64 row, qint64 column, const QString& text)
{
    m_rows.setCell(int(row), int(column), text);
}

QStringView SortableListbox::CellText(qint64 row, qint64 column) const
{
    // A column may hold fewer cells than the list has rows, so the row is checked against both
    // counts; a row outside either reads as an empty view.
    const ListModel::Cells& cells = m_rows.column(int(column));
    return row >= 0 && row < ListCount() && size_t(row) < cells.size()
               ? QStringView(cells[size_t(row)])
               : QStringView();
}

QVariant SortableListbox::CellData(qint64 row, qint64 column, int role) const
{
    return m_rows.cellData(int(row), int(column), role);
}

void SortableListbox::setCellData(qint64 row, qint64 column, int role, const QVariant& value)
{
    m_rows.setCellData(int(row), int(column), role, value);
}

QColor SortableListbox::CellColor(qint64 row, qint64 column) const
{
    const QVariant colour = CellData(row, column, Qt::ForegroundRole);
    return colour.isValid() ? colour.value<QBrush>().color() : QColor();
}

void SortableListbox::setCellColor(qint64 row, qint64 column, const QColor& colour)
{
    // An invalid colour stores an empty QVariant, which removes the override; CellColor then
    // answers an invalid colour again.
    setCellData(row, column, Qt::ForegroundRole,
                colour.isValid() ? QVariant(QBrush(colour)) : QVariant());
}

void SortableListbox::setRowColor(qint64 row, const QColor& colour)
{
    for (int column = 0; column < columnCount(); ++column)
        setCellColor(row, column, colour);
}

bool SortableListbox::CellBold(qint64 row, qint64 column) const
{
    const QVariant font = CellData(row, column, Qt::FontRole);
    return font.isValid() && font.value<QFont>().bold();
}

void SortableListbox::setCellBold(qint64 row, qint64 column, bool bold)
{
    // Only the weight is set, so the cell keeps the list's own font otherwise.
    QFont font;
    font.setBold(true);
    // Not bold is stored as no font at all, not as a font of normal weight, so the cell falls back
    // to the list's font.
    setCellData(row, column, Qt::FontRole, bold ? QVariant(font) : QVariant());
}

void SortableListbox::setRowBold(qint64 row, bool bold)
{
    for (int column = 0; column < columnCount(); ++column)
        setCellBold(row, column, bold);
}

Qt::CheckState SortableListbox::CheckState(qint64 row, qint64 column) const
{
    // A cell that was never given a state holds an empty value, which becomes 0, so it reads as
    // Qt::Unchecked just like a box that is not ticked.
    return Qt::CheckState(CellData(row, column, Qt::CheckStateRole).toInt());
}

void SortableListbox::setCheckState(qint64 row, qint64 column, Qt::CheckState state)
{
    setCellData(row, column, Qt::CheckStateRole, int(state));
}

qint64 SortableListbox::AddRow(const QStringList& cells, const QVariant& tag)
{
    // ListModel::Rows is laid out by column, so a single row is handed over as one column of one
    // cell for each text, plus one tag.
    ListModel::Rows row;
    row.columns.resize(size_t(cells.size()));
    for (qsizetype column = 0; column < cells.size(); ++column)
        row.columns[size_t(column)].push_back(cells.at(column));
    row.tags.push_back(tag);
    m_rows.appendRows(std::move(row));
    return ListCount() - 1;
}

QStringList SortableListbox::RowCells(qint64 row) const
{
    QStringList cells;
    for (int column = 0; column < columnCount(); ++column)
        cells << Cell(row, column);
    return cells;
}

void SortableListbox::setColumnType(qint64 column, ColumnType type)
{
    if (type == TypeEditable)
        m_editable.insert(column);
    else
        m_editable.remove(column);
    // The model's flag and m_editable must change together: the model is told which column takes
    // edits, while edit() and columnType() consult the set.
    m_rows.setEditable(int(column), type == TypeEditable);
    // A double click stays the list's own (windows act on a row with it).
    setEditTriggers(m_editable.isEmpty() ? NoEditTriggers
                                         : SelectedClicked | EditKeyPressed | AnyKeyPressed);
}

SortableListbox::ColumnType SortableListbox::columnType(qint64 column) const
{
    return m_editable.contains(column) ? TypeEditable : TypeDefault;
}

void SortableListbox::EditCell(qint64 row, qint64 column)
{
    const QModelIndex index = cellIndex(row, column);
    setCurrentIndex(index);
    // The override of edit() hides the one-argument form, hence the qualified name. That form
    // still ends in the virtual override, so this edit is recorded for CellAction like one the
    // user starts.
    QTreeView::edit(index);
}

bool SortableListbox::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (m_editable.isEmpty() || !index.isValid())
        return QTreeView::edit(index, trigger, event);
    if (!m_editable.contains(index.column()))
        return false;
    const bool editing = QTreeView::edit(index, trigger, event);
    // True from the base class does not yet mean an open editor: a click on a selected cell only
    // starts a delay, after which edit() is called again. The cell and its old text are noted only
    // once editing has really begun, before the user can change anything.
    if (editing && state() == EditingState) {
        m_editing = index;
        m_editingFrom = index.data().toString();
    }
    return editing;
}

void SortableListbox::commitData(QWidget* editor)
{
    // The base class puts the editor's text into the model first, so a CellAction handler finds
    // the new text in the cell and the old one in CellBeforeEdit().
    QTreeView::commitData(editor);
    if (!m_editing.isValid())
        return;
    // The editor commits again when it loses the focus (to a message, say) and is closed
    // right after this returns: the action runs once, from the event loop, with no editor.
    const QPersistentModelIndex edited = std::exchange(m_editing, {});
    // The old text is copied into the call because another edit may overwrite m_editingFrom before
    // it runs. The persistent index turns invalid if the row is removed meanwhile, and the action
    // is then dropped.
    QTimer::singleShot(0, this, [this, edited, before = m_editingFrom] {
        if (!edited.isValid())
            return;
        m_before = before;
        emit CellAction(edited.row(), edited.column());
    });
}

qint64 SortableListbox::RemoveRowsWhere(const std::function<bool(qint64 row)>& remove)
{
    // The selection is read and all rows are marked before anything is removed, so `remove` is
    // given the original row numbers. It must not add or remove rows itself, since the marks are
    // sized for the count read here.
    const std::vector<qint64> selected = SelectedRows();
    const qint64 count = ListCount();
    std::vector<char> gone(size_t(count), 0);
    // Asked from the last row up, as the windows' own loops did.
    for (qint64 row = count - 1; row >= 0; --row)
        gone[size_t(row)] = remove(row) ? 1 : 0;
    return removeGone(gone, selected);
}

qint64 SortableListbox::RemoveRowsWhere(qint64 column,
                                        const std::function<bool(QStringView cell)>& remove)
{
    const std::vector<qint64> selected = SelectedRows();
    // This reference is held through the whole walk, so `remove` must leave the column alone. A
    // row with no stored cell is tested as an empty view.
    const ListModel::Cells& cells = m_rows.column(int(column));
    const size_t count = size_t(ListCount());
    std::vector<char> gone(count, 0);
    for (size_t row = 0; row < count; ++row)
        gone[row] = remove(row < cells.size() ? QStringView(cells[row]) : QStringView()) ? 1 : 0;
    return removeGone(gone, selected);
}

qint64 SortableListbox::removeGone(const std::vector<char>& gone,
                                   const std::vector<qint64>& selected)
{
    const qint64 count = qint64(gone.size());
    const qint64 removed = m_rows.removeRowsWhere([&gone](int row) { return gone[size_t(row)]; });
    if (removed == 0)
        return 0;
    // Where each kept row went: its number less the rows removed before it.
    std::vector<qint64> goneBefore(size_t(count) + 1, 0);
    // With rows 1 and 3 of five marked, gone is 0,1,0,1,0 and goneBefore becomes 0,0,1,1,2,2;
    // selected row 4 is then found at 4 - 2 = 2.
    for (qint64 row = 0; row < count; ++row)
        goneBefore[size_t(row) + 1] = goneBefore[size_t(row)] + gone[size_t(row)];
    QItemSelection selection;
    for (const qint64 row : selected) {
        if (gone[size_t(row)])
            continue;
        const QModelIndex index = cellIndex(row - goneBefore[size_t(row)], 0);
        selection.select(index, index);
    }
    // Select without Clear adds to whatever selection the removal left, and the Rows flag widens
    // each first-column index to its full row.
    if (!selection.isEmpty())
        selectionModel()->select(selection,
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // A window that counts its rows on a selection change learns of the removal even when
    // its selected rows all stayed.
    if (!selected.empty())
        emit SelectionChanged();
    return removed;
}

qint64 SortableListbox::ListIndex() const
{
    // With several rows selected this is the first in the selection model's own order, which need
    // not be the topmost; SelectedRows sorts for that reason.
    const QModelIndexList selected = selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void SortableListbox::setListIndex(qint64 row)
{
    clearSelection();
    if (row < 0 || row >= ListCount()) {
        setCurrentIndex({});
        return;
    }
    const QModelIndex index = cellIndex(row, 0);
    setCurrentIndex(index);
    // Selected explicitly so that the row ends up selected whatever setCurrentIndex does under the
    // list's selection mode.
    selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

std::vector<qint64> SortableListbox::SelectedRows() const
{
    std::vector<qint64> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool SortableListbox::RowSelected(qint64 row) const
{
    return row >= 0 && row < ListCount() && selectionModel()->isRowSelected(int(row));
}

void SortableListbox::setRowSelected(qint64 row, bool selected)
{
    if (row < 0 || row >= ListCount())
        return;
    // Goes straight to the selection model, so the other selected rows and the current row stay as
    // they are, even in single selection mode.
    selectionModel()->select(cellIndex(row, 0), (selected ? QItemSelectionModel::Select
                                                          : QItemSelectionModel::Deselect) |
                                                    QItemSelectionModel::Rows);
}

qint64 SortableListbox::CurrentRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void SortableListbox::setCurrentRow(qint64 row)
{
    // Passes through the view, so in single selection mode moving the current row selects it as
    // well.
    setCurrentIndex(row >= 0 && row < ListCount() ? cellIndex(row, 0) : QModelIndex());
}

void SortableListbox::ScrollToRow(qint64 row)
{
    if (row >= 0 && row < ListCount())
        scrollTo(cellIndex(row, 0));
}

QRect SortableListbox::CellRect(qint64 row, qint64 column) const
{
    return visualRect(cellIndex(row, column));
}

QRect SortableListbox::RowRect(qint64 row) const
{
    QRect area;
    // All visible columns are united, not just the first and last, because the user may have
    // dragged columns into another order.
    for (int column = 0; column < columnCount(); ++column)
        if (!isColumnHidden(column))
            area = area.united(CellRect(row, column));
    return area;
}

qint64 SortableListbox::RowAt(const QPoint& point) const
{
    const QModelIndex index = indexAt(point);
    return index.isValid() ? index.row() : -1;
}

// Answers false for other columns, so headingClicked goes on to the list's own sort. The first
// column is sorted rising on every click and never turns round.
bool SortableListbox::firstColumnNumeric(SortableListbox* list, int column)
{
    if (column != 0)
        return false;
    list->Sort(0, Numeric, false);
    return true;
}

void SortableListbox::headingClicked(int column)
{
    if (SortColumn && SortColumn(column)) {
        // A click its window's handler takes leaves the list's own sort and its mark as
        // they were.
        header()->setSortIndicator(m_sortedColumn, m_sortedOrder);
        return;
    }
    // The list's own heading sort: a second click on the same heading turns the order, while
    // the heading shows that sort's mark.
    const Qt::SortOrder order = header()->isSortIndicatorShown() && m_sortedColumn == column &&
                                        m_sortedOrder == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    header()->setSortIndicatorShown(true);
    sortItems(column, order);
}

void SortableListbox::Sort(qint64 column, qint64 kind, bool descending)
{
    const qint64 direction = descending ? -1 : 1;
    c = column;
    // The exchanges in quickSort move idx along with the selected row, and setListIndex puts the
    // selection back from it at the end. With no row selected it is -1 and the selection stays
    // empty; of several selected rows only this one remains selected.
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

template <class Keys, class Less>
void SortableListbox::quickSort(std::vector<int>& order, qint64 lo, qint64 hi, qint64 d,
                                const Keys& keys, const Less& less)
{
    if (lo > hi || lo < 0 || hi >= qint64(order.size()))
        return;
    qint64 i = d > 0 ? lo : hi;
    qint64 j = d > 0 ? hi : lo;
    const qint64 i0 = i;
    const qint64 j0 = j;
    const auto keyOf = [&](qint64 at) -> const auto&
    {
        return keys[size_t(order[size_t(at)])];
    };
    // The middle row (the higher of two middles), read once before any exchange.
    const auto pivot = keyOf((i + j + 1) / 2);
    // Keeps both walks inside this part, so keyOf is not read outside it even if `less` gives
    // contradictory answers.
    const auto inRange = [lo, hi](qint64 row) { return row >= lo && row <= hi; };
    while (d * i <= d * j) {
        while (inRange(i) && less(keyOf(i), pivot))
            i += d;
        while (inRange(j) && less(pivot, keyOf(j)))
            j -= d;
        if (!inRange(i) || !inRange(j))
            break;
        if (d * i <= d * j) {
            // The rows change places in the order only; the list takes it once at the end.
            std::swap(order[size_t(i)], order[size_t(j)]);
            if (idx == i)
                idx = j;
            else if (idx == j)
                idx = i;
            i += d;
            j -= d;
        }
    }
    // i and j have crossed, so the two remaining parts do not overlap. For d = -1 their ends come
    // in falling order, and min and max restore the lo <= hi that the check at the top demands.
    if (d * i0 < d * j)
        quickSort(order, std::min(i0, j), std::max(i0, j), d, keys, less);
    if (d * i < d * j0)
        quickSort(order, std::min(i, j0), std::max(i, j0), d, keys, less);
}

void SortableListbox::sortRows(Key kind, qint64 lo, qint64 hi, qint64 direction)
{
    const qint64 count = ListCount();
    if (lo > hi || lo < 0 || hi >= count)
        return;
    // Covers the whole list although only lo..hi is sorted: entries outside keep their own number,
    // so permute leaves those rows in place. The key vectors are full length too, because they are
    // indexed by row number.
    std::vector<int> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    // Each key is read from its cell once, before the sort compares any.
    const ListModel::Cells& texts = m_rows.column(int(c));
    const auto text = [&texts](qint64 row) {
        return size_t(row) < texts.size() ? texts[size_t(row)] : QString();
    };
    if (kind == Key::Text) {
        std::vector<QString> keys(static_cast<size_t>(count));
        for (qint64 row = lo; row <= hi; ++row)
            keys[size_t(row)] = text(row);
        const Collation::Comparer names;
        quickSort(order, lo, hi, direction, keys,
                  [&names](const QString& a, const QString& b) { return names(a, b) < 0; });
    } else if (kind == Key::Number) {
        std::vector<double> keys(static_cast<size_t>(count));
        for (qint64 row = lo; row <= hi; ++row)
            keys[size_t(row)] = Money::readNumber(text(row));
        quickSort(order, lo, hi, direction, keys, std::less<double>());
    } else {
        // A text that is no date counts as now, read once per sort.
        const qint64 now = QDateTime::currentDateTime().toSecsSinceEpoch();
        std::vector<qint64> keys(static_cast<size_t>(count));
        for (qint64 row = lo; row <= hi; ++row) {
            const QDateTime when = parseDate(text(row));
            // Texts that are no date share this one value, so a rising sort puts them after past
            // dates and before future ones.
            keys[size_t(row)] = when.isValid() ? when.toSecsSinceEpoch() : now;
        }
        quickSort(order, lo, hi, direction, keys, std::less<qint64>());
    }
    m_rows.permute(order);
}

// Sort calls this and its two siblings as virtual methods, so a subclass can replace one kind of
// sort. A direct caller must set c first, and idx if the selected row is to be followed.
void SortableListbox::aSort(qint64 lo, qint64 hi, qint64 direction)
{
    sortRows(Key::Text, lo, hi, direction);
}

void SortableListbox::nSort(qint64 lo, qint64 hi, qint64 direction)
{
    sortRows(Key::Number, lo, hi, direction);
}

void SortableListbox::dSort(qint64 lo, qint64 hi, qint64 direction)
{
    sortRows(Key::Date, lo, hi, direction);
}

void SortableListbox::swap(qint64 a, qint64 b)
{
    if (a < 0 || b < 0 || a >= ListCount() || b >= ListCount())
        return;
    // The sorts do not come through here; they exchange entries of their order instead. idx is
    // kept in step in the same way, for a caller that restores the selection from it as Sort does.
    m_rows.swapRows(int(a), int(b));
    if (idx == a)
        idx = b;
    else if (idx == b)
        idx = a;
}
