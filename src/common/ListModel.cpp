#include "common/ListModel.h"

#include "common/Collation.h"
#include "common/FreeLater.h"
#include "common/ShownName.h"

#include <QDataStream>
#include <QFont>
#include <QMimeData>
#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <memory>
#include <numeric>
#include <utility>

struct ListModel::Extras {
    struct Value {
        int column;
        int role;
        QVariant value;
    };
    std::vector<Value> values; // a handful at most, so a plain search
};

namespace {
// The values in a new order: value r is the old value order[r]. Returns the old values, where
// those left out of the order remain.
template <class Value>
std::vector<Value> reordered(std::vector<Value>& values, const std::vector<int>& order)
{
    // The values are taken far apart: each is asked for some rows ahead, so that it is at hand
    // when its turn comes.
    constexpr size_t kAhead = 16;
    std::vector<Value> moved;
    moved.reserve(order.size());
    for (size_t r = 0; r < order.size(); ++r) {
        if (r + kAhead < order.size())
            __builtin_prefetch(&values[size_t(order[r + kAhead])]);
        moved.push_back(std::move(values[size_t(order[r])]));
    }
    return std::exchange(values, std::move(moved));
}

// The values of the rows kept (rising row numbers) closed up in place, in their order: each
// kept value changes places with the first value past those already kept. A district's list
// that loses some rows so touches each column once and makes no new room for it; the values
// of the rows left out end past the kept ones, where the caller takes them.
template <class Value> void closedUp(std::vector<Value>& values, const std::vector<int>& kept)
{
    size_t to = 0;
    for (const int row : kept) {
        if (size_t(row) != to)
            std::swap(values[to], values[size_t(row)]);
        ++to;
    }
}

// The kept values closed up and the others let go.
template <class Value> void keptOnly(std::vector<Value>& values, const std::vector<int>& kept)
{
    closedUp(values, kept);
    values.resize(kept.size());
}

// A column's kept cells closed up, and the cells of the rows left out that hold texts of their
// own handed back; those that view a block free nothing and go at once.
std::vector<QString> closedUpCells(std::vector<QString>& cells, const std::vector<int>& kept)
{
    closedUp(cells, kept);
    std::vector<QString> owning;
    for (auto cell = cells.begin() + qsizetype(kept.size()); cell != cells.end(); ++cell) {
        if (cell->data_ptr().d_ptr())
            owning.push_back(std::move(*cell));
    }
    cells.resize(kept.size());
    return owning;
}

// The values in a new order of them all, gathered into `spare`, which then takes their place:
// value r is the old value order[r]. The vector the values leave, every one moved out of it,
// is handed back as the spare, so that the columns of a list reordered one after another
// take turns in the room of one column instead of each making a new one.
template <class Value>
void permuted(std::vector<Value>& values, const std::vector<int>& order, std::vector<Value>& spare)
{
    spare.resize(order.size());
    for (size_t row = 0; row < order.size(); ++row)
        spare[row] = std::move(values[size_t(order[row])]);
    values.swap(spare);
}

using Storage = std::vector<std::shared_ptr<const QString>>;

// Cells a list no longer shows are freed on a worker thread, with the storage they may view
// and the rows' tags: freeing a district's rows one by one would hold up the window that has
// just shown what replaced them.
void freeCells(std::vector<std::vector<QString>> columns, Storage storage = {},
               std::vector<RowTag> tags = {})
{
    struct Held {
        std::vector<std::vector<QString>> columns;
        Storage storage;
        std::vector<RowTag> tags;
    };
    freeLater(Held{std::move(columns), std::move(storage), std::move(tags)});
}

} // namespace

QString ListModel::handedOut(const QString& cell)
{
    if (cell.isNull() || cell.data_ptr().isMutable())
        return cell;
    return QString(cell.constData(), cell.size());
}

void ListModel::ColumnBuilder::append(QStringView text)
{
    if (text.isNull()) {
        m_ends.push_back(~m_block.size());
        return;
    }
    m_block.append(text);
    m_ends.push_back(m_block.size());
}

void ListModel::ColumnBuilder::appendUtf8(QByteArrayView text)
{
    addUtf8(text);
    endCell();
}

void ListModel::ColumnBuilder::addUtf8(QByteArrayView text)
{
    // Most texts are ASCII, whose bytes widen one to one without a decoder.
    unsigned char bits = 0;
    for (const char byte : text)
        bits |= static_cast<unsigned char>(byte);
    if (bits < 0x80) {
        m_block.append(QLatin1StringView(text.data(), text.size()));
        return;
    }
    // A character takes no more UTF-16 units than it takes bytes.
    const qsizetype start = m_block.size();
    m_block.resize(start + text.size());
    // As QString::fromUtf8 reads each text: a byte-order mark at its start is dropped.
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QChar* const end = decode.appendToBuffer(m_block.data() + start, text);
    m_block.resize(end - m_block.constData());
}

void ListModel::ColumnBuilder::appendNumber(qint64 number)
{
    char digits[24];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), number);
    m_block.append(QLatin1StringView(digits, written.ptr - digits));
    m_ends.push_back(m_block.size());
}

std::vector<QString> ListModel::ColumnBuilder::take(Rows& rows)
{
    auto block = std::make_shared<const QString>(std::exchange(m_block, QString()));
    std::vector<QString> cells;
    cells.reserve(m_ends.size());
    qsizetype start = 0;
    for (const qsizetype end : m_ends) {
        if (end < 0) {
            cells.emplace_back();
            continue;
        }
        cells.push_back(QString::fromRawData(block->constData() + start, end - start));
        start = end;
    }
    m_ends.clear();
    rows.storage.push_back(std::move(block));
    return cells;
}

QString ListModel::ColumnBuilder::cell(size_t i) const
{
    if (m_ends[i] < 0)
        return {};
    const qsizetype from = start(i);
    return QString::fromRawData(m_block.constData() + from, m_ends[i] - from);
}

std::vector<QString>
ListModel::ColumnBuilder::takeInOrder(const std::vector<ColumnBuilder*>& parts,
                                      const std::vector<std::pair<int, int>>& from, Rows& rows)
{
    // The cells' ends are far apart in their parts: each is asked for some rows ahead, so
    // that it is at hand when its turn comes.
    constexpr size_t kAhead = 16;
    std::vector<const qsizetype*> ends;
    std::vector<const QChar*> blocks;
    for (ColumnBuilder* part : parts) {
        ends.push_back(part->m_ends.data());
        auto block = std::make_shared<const QString>(std::exchange(part->m_block, QString()));
        blocks.push_back(block->constData());
        rows.storage.push_back(std::move(block));
    }
    std::vector<QString> cells(from.size());
    for (size_t r = 0; r < from.size(); ++r) {
        if (r + kAhead < from.size()) {
            const auto [p, i] = from[r + kAhead];
            __builtin_prefetch(ends[size_t(p)] + i);
        }
        const auto [p, i] = from[r];
        const ColumnBuilder& part = *parts[size_t(p)];
        if (size_t(i) >= part.m_ends.size() || part.m_ends[size_t(i)] < 0)
            continue;
        const qsizetype begin = part.start(size_t(i));
        cells[r] = QString::fromRawData(blocks[size_t(p)] + begin, part.m_ends[size_t(i)] - begin);
    }
    for (ColumnBuilder* part : parts)
        std::vector<qsizetype>().swap(part->m_ends);
    return cells;
}

qint64 ListModel::Rows::count() const
{
    qint64 count = qint64(tags.size());
    for (const auto& column : columns)
        count = std::max(count, qint64(column.size()));
    return count;
}

void ListModel::Rows::add(const QStringList& cells, const QVariant& tag)
{
    const size_t row = size_t(count());
    if (columns.size() < size_t(cells.size()))
        columns.resize(size_t(cells.size()));
    for (size_t column = 0; column < columns.size(); ++column) {
        columns[column].resize(row);
        columns[column].push_back(cells.value(qsizetype(column)));
    }
    if (tag.isValid() || !tags.empty()) {
        tags.resize(row);
        tags.push_back(tag);
    }
}

void ListModel::Rows::reorder(const std::vector<int>& order)
{
    // A short column or tag list holds empty values past its end. Each is gathered into a new
    // vector in the order's sequence, one column at a time: writing in sequence costs a
    // district's list far less than following the order's cycles in place, and the room of
    // one column more is small.
    for (std::vector<QString>& column : columns) {
        column.resize(order.size());
        reordered(column, order);
    }
    if (!tags.empty()) {
        tags.resize(order.size());
        reordered(tags, order);
    }
}

ListModel::ListModel(QObject* parent) : QAbstractTableModel(parent) {}

ListModel::~ListModel() = default;

QModelIndex ListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || row >= m_rowCount || column >= m_columnCount)
        return {};
    return createIndex(row, column);
}

int ListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int ListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columnCount;
}

bool ListModel::inside(int row, int column) const
{
    return row >= 0 && row < m_rowCount && column >= 0 && column < int(m_cells.size());
}

QVariant ListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !inside(index.row(), index.column()))
        return {};
    if (role == Qt::DisplayRole && size_t(index.column()) < m_names.size() &&
        m_names[size_t(index.column())])
        return ShownName::isolated(handedOut(m_cells[size_t(index.column())][size_t(index.row())]));
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return handedOut(m_cells[size_t(index.column())][size_t(index.row())]);
    if (role == TagRole && index.column() == 0)
        return m_tags[size_t(index.row())].value();
    return cellData(index.row(), index.column(), role);
}

bool ListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || !inside(index.row(), index.column()))
        return false;
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        setCell(index.row(), index.column(), value.toString());
    else if (role == TagRole && index.column() == 0)
        setTag(index.row(), value);
    else
        setCellData(index.row(), index.column(), role, value);
    return true;
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::EditRole) &&
        section >= 0 && section < m_columnCount)
        return heading(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

namespace {
const QString kRowsFormat = QStringLiteral("application/x-platewell-listrows");
} // namespace

Qt::DropActions ListModel::supportedDropActions() const
{
    return m_movable ? Qt::MoveAction : Qt::IgnoreAction;
}

QStringList ListModel::mimeTypes() const
{
    return {kRowsFormat};
}

QMimeData* ListModel::mimeData(const QModelIndexList& indexes) const
{
    std::vector<int> rows;
    for (const QModelIndex& index : indexes)
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QByteArray encoded;
    QDataStream out(&encoded, QIODevice::WriteOnly);
    // Rows move inside the list they came from only.
    out << quintptr(this) << qint64(rows.size());
    for (const int row : rows)
        out << qint32(row);
    auto* data = new QMimeData;
    data->setData(kRowsFormat, encoded);
    return data;
}

bool ListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int /*column*/,
                             const QModelIndex& parent)
{
    if (!m_movable || action != Qt::MoveAction || !data || !data->hasFormat(kRowsFormat))
        return false;
    QDataStream in(data->data(kRowsFormat));
    quintptr from = 0;
    qint64 count = 0;
    in >> from >> count;
    if (from != quintptr(this) || count <= 0)
        return false;
    std::vector<int> rows;
    for (qint64 i = 0; i < count; ++i) {
        qint32 at = 0;
        in >> at;
        if (at < 0 || at >= m_rowCount)
            return false;
        rows.push_back(at);
    }
    // A drop on a row puts the rows before it.
    int at = parent.isValid() ? parent.row() : row;
    if (at < 0 || at > m_rowCount)
        at = m_rowCount;
    beginInsertRows({}, at, at + int(rows.size()) - 1);
    forgetHeld();
    for (auto& cells : m_cells) {
        std::vector<QString> copies;
        for (const int r : rows)
            copies.push_back(cells[size_t(r)]);
        cells.insert(cells.begin() + at, copies.begin(), copies.end());
    }
    std::vector<RowTag> tags;
    std::vector<std::unique_ptr<Extras>> extras;
    for (const int r : rows) {
        tags.push_back(m_tags[size_t(r)]);
        const Extras* held = m_extras[size_t(r)].get();
        extras.push_back(held ? std::make_unique<Extras>(*held) : nullptr);
    }
    m_tags.insert(m_tags.begin() + at, tags.begin(), tags.end());
    m_extras.insert(m_extras.begin() + at, std::make_move_iterator(extras.begin()),
                    std::make_move_iterator(extras.end()));
    m_rowCount += int(rows.size());
    endInsertRows();
    return true;
}

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return m_movable ? Qt::ItemIsDropEnabled : Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    if (m_movable)
        flags |= Qt::ItemIsDragEnabled;
    if (size_t(index.column()) < m_editable.size() && m_editable[size_t(index.column())])
        flags |= Qt::ItemIsEditable;
    // Asked of every row whenever the view lays its rows out: the check state is looked at
    // where it is held, not copied out.
    if (m_userCheckable) {
        const QVariant* state = heldData(index.row(), index.column(), Qt::CheckStateRole);
        if (state && state->isValid())
            flags |= Qt::ItemIsUserCheckable;
    }
    return flags;
}

void ListModel::setColumnCount(int count)
{
    count = std::max(count, 0);
    if (count == m_columnCount)
        return;
    beginResetModel();
    m_columnCount = count;
    if (int(m_cells.size()) < count)
        m_cells.resize(size_t(count), Cells(size_t(m_rowCount)));
    endResetModel();
}

void ListModel::widen(size_t columns)
{
    if (columns <= size_t(m_columnCount))
        return;
    beginInsertColumns({}, m_columnCount, int(columns) - 1);
    if (m_cells.size() < columns)
        m_cells.resize(columns, Cells(size_t(m_rowCount)));
    m_columnCount = int(columns);
    endInsertColumns();
}

void ListModel::setHeadings(const QStringList& headings)
{
    m_headings = headings;
    if (headings.size() > m_columnCount)
        setColumnCount(int(headings.size()));
    else if (m_columnCount > 0)
        emit headerDataChanged(Qt::Horizontal, 0, m_columnCount - 1);
}

QString ListModel::heading(int column) const
{
    return m_headings.value(column);
}

void ListModel::setEditable(int column, bool editable)
{
    if (column < 0)
        return;
    if (m_editable.size() <= size_t(column))
        m_editable.resize(size_t(column) + 1, false);
    m_editable[size_t(column)] = editable;
}

void ListModel::setNameColumn(int column)
{
    if (column < 0)
        return;
    if (m_names.size() <= size_t(column))
        m_names.resize(size_t(column) + 1, false);
    m_names[size_t(column)] = true;
}

QString ListModel::cell(int row, int column) const
{
    return inside(row, column) ? handedOut(m_cells[size_t(column)][size_t(row)]) : QString();
}

const ListModel::Cells& ListModel::column(int column) const
{
    static const Cells none;
    return column >= 0 && size_t(column) < m_cells.size() ? m_cells[size_t(column)] : none;
}

bool ListModel::holds(int column, const QString& text) const
{
    if (column < 0 || size_t(column) >= m_cells.size())
        return false;
    if (m_heldColumn != column) {
        m_held.clear();
        for (const QString& cell : m_cells[size_t(column)])
            ++m_held[cell];
        m_heldColumn = column;
    }
    return m_held.value(text) > 0;
}

void ListModel::countHeld(int column, const QString& text, int by)
{
    if (column != m_heldColumn)
        return;
    qint64& count = m_held[text];
    count += by;
    if (count <= 0)
        m_held.remove(text);
}

void ListModel::forgetHeld()
{
    m_heldColumn = -1;
    m_held.clear();
}

void ListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_columnCount)
        return;
    const std::vector<int> sorted = Collation::order(m_cells[size_t(column)].vector(), order);
    if (!std::is_sorted(sorted.begin(), sorted.end())) {
        permute(sorted);
        return;
    }
    // Rows in that order already stay where they are; the views are told all the same, as a
    // sort tells them.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ListModel::setCell(int row, int column, const QString& text)
{
    if (row < 0 || row >= m_rowCount || column < 0)
        return;
    // A cell past the headings is kept (a window may park a value there) but not shown.
    if (size_t(column) >= m_cells.size())
        m_cells.resize(size_t(column) + 1, Cells(size_t(m_rowCount)));
    QString& cell = m_cells[size_t(column)][size_t(row)];
    countHeld(column, cell, -1);
    countHeld(column, text, 1);
    cell = text;
    if (column < m_columnCount) {
        const QModelIndex at = index(row, column);
        emit dataChanged(at, at, {Qt::DisplayRole, Qt::EditRole});
    }
}

void ListModel::setCells(int column, const std::vector<std::pair<int, QString>>& cells)
{
    if (column < 0)
        return;
    int first = m_rowCount;
    int last = -1;
    for (const auto& [row, text] : cells) {
        if (row < 0 || row >= m_rowCount)
            continue;
        if (size_t(column) >= m_cells.size())
            m_cells.resize(size_t(column) + 1, Cells(size_t(m_rowCount)));
        QString& cell = m_cells[size_t(column)][size_t(row)];
        countHeld(column, cell, -1);
        countHeld(column, text, 1);
        cell = text;
        first = std::min(first, row);
        last = std::max(last, row);
    }
    if (last >= 0 && column < m_columnCount)
        emit dataChanged(index(first, column), index(last, column),
                         {Qt::DisplayRole, Qt::EditRole});
}

QVariant ListModel::tag(int row) const
{
    return row >= 0 && row < m_rowCount ? m_tags[size_t(row)].value() : QVariant();
}

void ListModel::setTag(int row, const QVariant& tag)
{
    if (row >= 0 && row < m_rowCount)
        m_tags[size_t(row)] = tag;
}

QVariant ListModel::cellData(int row, int column, int role) const
{
    if (row < 0 || row >= m_rowCount)
        return {};
    if (role == TagRole && column == 0)
        return m_tags[size_t(row)].value();
    const QVariant* held = heldData(row, column, role);
    return held ? *held : QVariant();
}

const QVariant* ListModel::heldData(int row, int column, int role) const
{
    if (!m_anyExtras || row < 0 || row >= m_rowCount)
        return nullptr;
    const Extras* extras = m_extras[size_t(row)].get();
    if (!extras)
        return nullptr;
    for (const Extras::Value& value : extras->values)
        if (value.column == column && value.role == role)
            return &value.value;
    return nullptr;
}

void ListModel::setCellData(int row, int column, int role, const QVariant& value)
{
    if (row < 0 || row >= m_rowCount || column < 0)
        return;
    if (role == TagRole && column == 0) {
        setTag(row, value);
        return;
    }
    std::unique_ptr<Extras>& extras = m_extras[size_t(row)];
    if (!extras) {
        extras = std::make_unique<Extras>();
        m_anyExtras = true;
    }
    auto& values = extras->values;
    const auto found = std::find_if(values.begin(), values.end(), [&](const Extras::Value& v) {
        return v.column == column && v.role == role;
    });
    if (!value.isValid()) {
        if (found != values.end())
            values.erase(found);
    } else if (found != values.end()) {
        found->value = value;
    } else {
        values.push_back({column, role, value});
    }
    if (column < m_columnCount) {
        const QModelIndex at = index(row, column);
        emit dataChanged(at, at, {role});
    }
}

void ListModel::takeColumns(Rows& rows)
{
    forgetHeld();
    const qint64 count = rows.count();
    const size_t width = std::max(size_t(m_columnCount), rows.columns.size());
    if (m_cells.size() < width)
        m_cells.resize(width, Cells(size_t(m_rowCount)));
    const size_t total = size_t(m_rowCount + count);
    for (size_t column = 0; column < m_cells.size(); ++column) {
        Cells& cells = m_cells[column];
        if (column < rows.columns.size()) {
            std::vector<QString>& given = rows.columns[column];
            if (cells.empty() && given.size() == total) {
                cells = std::move(given); // a fill hands its column over whole
                continue;
            }
            cells.reserve(total);
            std::move(given.begin(), given.end(), std::back_inserter(cells));
        }
        cells.resize(total);
    }
    rows.tags.resize(size_t(count));
    if (m_tags.empty())
        m_tags = std::move(rows.tags);
    else
        std::move(rows.tags.begin(), rows.tags.end(), std::back_inserter(m_tags));
    m_extras.resize(total);
    m_rowCount = int(total);
    std::move(rows.storage.begin(), rows.storage.end(), std::back_inserter(m_storage));
    rows.storage.clear();
}

void ListModel::setRows(Rows rows)
{
    widen(rows.columns.size());
    beginResetModel();
    std::vector<std::vector<QString>> old;
    old.reserve(m_cells.size());
    for (Cells& cells : m_cells)
        old.push_back(std::move(cells.vector()));
    m_cells.assign(old.size(), Cells());
    freeCells(std::move(old), std::exchange(m_storage, {}), std::move(m_tags.vector()));
    m_tags.clear();
    m_extras.clear();
    m_anyExtras = false;
    m_rowCount = 0;
    takeColumns(rows);
    endResetModel();
}

void ListModel::appendRows(Rows rows)
{
    const qint64 count = rows.count();
    if (count == 0)
        return;
    widen(rows.columns.size());
    beginInsertRows({}, m_rowCount, int(m_rowCount + count - 1));
    takeColumns(rows);
    endInsertRows();
}

void ListModel::insertRow(int at, const QStringList& cells, const QVariant& tag)
{
    at = std::clamp(at, 0, m_rowCount);
    widen(size_t(cells.size()));
    beginInsertRows({}, at, at);
    for (size_t column = 0; column < m_cells.size(); ++column) {
        countHeld(int(column), cells.value(qsizetype(column)), 1);
        m_cells[column].insert(m_cells[column].begin() + at, cells.value(qsizetype(column)));
    }
    m_tags.insert(m_tags.begin() + at, tag);
    m_extras.insert(m_extras.begin() + at, nullptr);
    ++m_rowCount;
    endInsertRows();
}

void ListModel::clear()
{
    setRows({});
}

bool ListModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || count <= 0 || row + count > m_rowCount)
        return false;
    beginRemoveRows({}, row, row + count - 1);
    const auto from = [row](auto& rows) { return rows.begin() + row; };
    if (m_heldColumn >= 0) {
        for (const QString* cell = from(m_cells[size_t(m_heldColumn)]);
             cell != from(m_cells[size_t(m_heldColumn)]) + count; ++cell)
            countHeld(m_heldColumn, *cell, -1);
    }
    for (auto& cells : m_cells)
        cells.erase(from(cells), from(cells) + count);
    m_tags.erase(from(m_tags), from(m_tags) + count);
    m_extras.erase(from(m_extras), from(m_extras) + count);
    m_rowCount -= count;
    endRemoveRows();
    return true;
}

qint64 ListModel::removeRowsWhere(const std::function<bool(int row)>& remove)
{
    std::vector<int> kept;
    kept.reserve(size_t(m_rowCount));
    for (int row = 0; row < m_rowCount; ++row)
        if (!remove(row))
            kept.push_back(row);
    const qint64 removed = m_rowCount - qint64(kept.size());
    if (removed == 0)
        return 0;
    // One block of rows goes as one removal, which leaves the view where it was.
    size_t block = 0;
    while (block < kept.size() && kept[block] == int(block))
        ++block;
    if (block == kept.size() || kept[block] == int(block + size_t(removed))) {
        removeRows(int(block), int(removed));
        return removed;
    }
    beginResetModel();
    reorderRows(kept);
    endResetModel();
    return removed;
}

void ListModel::reorderRows(const std::vector<int>& order)
{
    if (order.size() == size_t(m_rowCount)) {
        // Every row in a new order (a sort): no cell is left out, so the columns take turns
        // in one spare column, and a sort of a district's list makes and frees one column's
        // room, not one for each column.
        std::vector<QString> spare;
        for (auto& cells : m_cells)
            permuted(cells.vector(), order, spare);
        std::vector<RowTag> spareTags;
        permuted(m_tags.vector(), order, spareTags);
        std::vector<std::unique_ptr<Extras>> spareExtras;
        permuted(m_extras.vector(), order, spareExtras);
        return;
    }
    forgetHeld();
    // Some rows kept, in their order: every column, the tags and the attributes close up over
    // the rows left out, whose cells are freed later.
    std::vector<std::vector<QString>> left;
    left.reserve(m_cells.size());
    for (auto& cells : m_cells)
        left.push_back(closedUpCells(cells.vector(), order));
    freeCells(std::move(left));
    keptOnly(m_tags.vector(), order);
    keptOnly(m_extras.vector(), order);
    m_rowCount = int(order.size());
}

void ListModel::permute(const std::vector<int>& order)
{
    if (int(order.size()) != m_rowCount)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> where(order.size());
    for (size_t row = 0; row < order.size(); ++row)
        where[size_t(order[row])] = int(row);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before)
        after << index(where[size_t(old.row())], old.column());
    reorderRows(order);
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ListModel::swapRows(int a, int b)
{
    if (a == b || a < 0 || b < 0 || a >= m_rowCount || b >= m_rowCount)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    for (auto& cells : m_cells)
        std::swap(cells[size_t(a)], cells[size_t(b)]);
    std::swap(m_tags[size_t(a)], m_tags[size_t(b)]);
    std::swap(m_extras[size_t(a)], m_extras[size_t(b)]);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before) {
        const int row = old.row() == a ? b : old.row() == b ? a : old.row();
        after << index(row, old.column());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
