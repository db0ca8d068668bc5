// The account lists' reads: searches over students or families, read into the list's columns,
// and the export of a search to "ExportData.txt".

#include "store/KVB.h"

#include "app/App.h"
#include "common/Collation.h"
#include "common/Paths.h"
#include "common/SavedText.h"
#include "store/Records.h"
#include "store/SqliteConnection.h"
#include "store/StoreNotices.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <numeric>
#include <thread>

namespace {
constexpr int kExportColumns = 29;

// The 18 cells of a list row: the column of the table each one shows; nullptr leaves the
// cell empty. Cell 3 is the balance and cell 14 the kind of account.
constexpr const char* kStudentCells[KVB::kListColumns] = {
    "ID",    "Last",    "First", "Balance", "Teacher", "Status", "Track", "Last_Transaction_Date",
    "Phone", "Address", "City",  "State",   "Zip",     "Marked", nullptr, "Email",
    "Pin",   "FamilyID"};
constexpr const char* kFamilyCells[KVB::kListColumns] = {
    "FamilyID", "Last", "First", "Family_Amt", nullptr, "Status", nullptr, nullptr,     "Phone",
    "Address",  "City", "State", "Zip",        nullptr, nullptr,  "Email", "FamilyPIN", nullptr};
constexpr int kLastCell = 1;
constexpr int kFirstCell = 2;
constexpr int kBalanceCell = 3;
constexpr int kKindCell = 14;
constexpr qint64 kLockRowID = -1;

// From this many record numbers on, a list of students is read in parts at once, by at most
// this many connections: more than an office computer's processors, so that on one kept busy
// by other programs the listing still gets its share of them (4 parts took 546 ms beside six
// busy processes on four processors, 8 parts 360 ms, and the same 220 ms on idle ones).
constexpr qint64 kPartsFrom = 20000;
constexpr unsigned kMostParts = 8;
constexpr qint64 kFarthestApart = qint64(1) << 40;

unsigned partsToRead()
{
    return std::clamp(std::thread::hardware_concurrency(), 1U, kMostParts);
}

// Runs `work(t)` for t from 0 to count - 1, the first on the calling thread and each other on a
// thread of its own, and waits for them all.
void atOnce(unsigned count, const std::function<void(unsigned)>& work)
{
    std::vector<std::thread> others;
    for (unsigned t = 1; t < count; ++t)
        others.emplace_back(work, t);
    if (count > 0)
        work(0);
    for (std::thread& other : others)
        other.join();
}

// The cells of a list read in one part, in their builders.
using Built = std::vector<ListModel::ColumnBuilder>;

// The rows of the parts, one after another, in one order: row r of the result is row order[r]
// of them. Each column is put in order by one of a few threads, straight from the parts'
// builders, which are emptied.
ListModel::Rows gathered(std::vector<Built>& parts, const std::vector<int>& order)
{
    std::vector<qint64> starts{0};
    size_t width = 0;
    for (const Built& part : parts) {
        starts.push_back(starts.back() + qint64(part.empty() ? 0 : part.front().size()));
        width = std::max(width, part.size());
    }
    // Where each row of the result is in its part.
    std::vector<std::pair<int, int>> from(order.size());
    for (size_t r = 0; r < order.size(); ++r) {
        const auto part = std::upper_bound(starts.begin(), starts.end(), qint64(order[r])) - 1;
        from[r] = {int(part - starts.begin()), int(order[r] - *part)};
    }
    ListModel::Rows rows;
    rows.columns.resize(width);
    std::vector<ListModel::Rows> storage(width);
    const unsigned threads =
        qint64(order.size()) < kPartsFrom
            ? 1U
            : std::max(1U, std::min<unsigned>(partsToRead(), unsigned(width)));
    atOnce(threads, [&](unsigned t) {
        ListModel::ColumnBuilder none;
        for (size_t c = t; c < width; c += threads) {
            std::vector<ListModel::ColumnBuilder*> column;
            for (Built& part : parts)
                column.push_back(c < part.size() ? &part[c] : &none);
            rows.columns[c] = ListModel::ColumnBuilder::takeInOrder(column, from, storage[c]);
        }
    });
    for (ListModel::Rows& kept : storage)
        std::move(kept.storage.begin(), kept.storage.end(), std::back_inserter(rows.storage));
    parts.clear();
    return rows;
}

} // namespace

std::vector<KVB::BuiltColumns>
KVB::readStudentsInParts(const QString& select, const SqlQuery& condition, const PartReading& read)
{
    auto* file = dynamic_cast<SqliteConnection*>(RBData.get());
    const unsigned count = partsToRead();
    if (App().postgres || !file || !file->isOpen() || file->inTransaction() || count < 2)
        return {};
    // The read begun here holds the file's state until the parts are read: a writer waits for
    // it as it would for one reading of them all.
    if (!file->begin(QStringLiteral("BEGIN DEFERRED")))
        return {};
    const auto bounds = file->select(QStringLiteral("SELECT min(rowid), max(rowid) FROM Students"));
    const qint64 low = bounds && !bounds->eof() ? bounds->field(0).toLongLong() : 0;
    const qint64 high = bounds && !bounds->eof() ? bounds->field(1).toLongLong() : 0;
    // Record numbers far apart (never the program's own) are read in one go.
    if (!bounds || high - low + 1 < kPartsFrom || high - low > kFarthestApart) {
        file->commit();
        return {};
    }
    const QString where =
        condition.sql.trimmed().isEmpty()
            ? QStringLiteral(" where ")
            : QStringLiteral(" where (") + condition.sql + QStringLiteral(") and ");
    const qint64 span = high - low + 1;
    const QString path = file->path();
    std::vector<std::optional<BuiltColumns>> parts(count);
    atOnce(count, [&](unsigned p) {
        const qint64 from = low + span * p / count;
        const qint64 to = low + span * (p + 1) / count;
        const SqlQuery range(select + where + QStringLiteral("rowid >= ? and rowid < ?"),
                             QVariantList(condition.params) << from << to);
        // A writer waiting to commit lets no new reader in: such a part gives up at once,
        // and the caller reads the students in one go once this read has let the writer on.
        SqliteConnection own;
        own.lockWaitMs = 0;
        own.oneThread = true;
        if (own.open(path))
            parts[p] = read(own, range, size_t(to - from));
    });
    file->commit();
    std::vector<BuiltColumns> whole;
    for (std::optional<BuiltColumns>& part : parts) {
        if (!part)
            return {};
        whole.push_back(std::move(*part));
    }
    return whole;
}

std::optional<ListModel::Rows> KVB::ListAccounts(const QString& table, const SqlQuery& condition,
                                                 ListOrder order)
{
    ServerConnectCheck();
    const bool students = table.compare(QLatin1String("Students"), Qt::CaseInsensitive) == 0;
    const char* const* names = students ? kStudentCells : kFamilyCells;
    // Only the columns the list shows are read; the condition may test any column. The
    // balance is formatted from its number, and the kind is the same on every row: neither is
    // read as text.
    QStringList shown;
    QStringList cells;
    for (int c = 0; c < kListColumns; ++c) {
        const QString name = names[c] ? QString::fromLatin1(names[c]) : QString();
        if (!name.isEmpty())
            shown << name;
        cells << (c == kBalanceCell ? QString() : name);
    }
    const QString select =
        QStringLiteral("Select ") + shown.join(QStringLiteral(", ")) +
        (students ? QStringLiteral(" from Students") : QStringLiteral(" from Families"));
    QString sql = select;
    if (!condition.sql.trimmed().isEmpty())
        sql += QStringLiteral(" where ") + condition.sql;
    const SqlQuery query(sql, condition.params);

    // Into the columns' builders: the rows found are the count.
    const auto read = [&](DbConnection& db, const SqlQuery& part,
                          size_t expected) -> std::optional<BuiltColumns> {
        Records::BalanceCells balances(QString::fromLatin1(names[kBalanceCell]));
        const auto keep = [&](const DbConnection::Row& row) {
            // The posting lock lives in a Students row (ID -1); it is no account to list or
            // act on.
            if (students && row.value(0).toLongLong() == kLockRowID)
                return false;
            balances.add(row);
            return true;
        };
        auto built = readListBuildersOn(db, part, cells, keep, expected);
        if (built)
            (*built)[kBalanceCell] = balances.taken();
        return built;
    };
    // A district's students in name order are read in parts at once (the order is made of
    // the names alone, so the parts' own orders do not matter), and put in that order here,
    // in memory, rather than by the engine, whose sort of so many rows of 18 cells goes
    // through temporary files.
    std::vector<BuiltColumns> parts;
    if (students && order == ListOrder::ByName && mayRead(query))
        parts = readStudentsInParts(select, condition, read);
    if (parts.empty()) {
        std::optional<BuiltColumns> whole;
        if (mayRead(query))
            whole = read(*RBData, query, 0);
        if (!whole) {
            // A refused search has said so; a failed one shows the engine's error.
            if (query.readsOnly())
                CheckError(students ? QStringLiteral("Display List Students")
                                    : QStringLiteral("Display List Families"),
                           1);
            return std::nullopt;
        }
        parts.push_back(std::move(*whole));
    }
    // The cells are put in the list's order as they are taken from their builders, each once.
    size_t count = 0;
    for (const BuiltColumns& part : parts)
        count += part.front().size();
    std::vector<int> listed(count);
    if (order == ListOrder::ByName) {
        std::vector<QString> last;
        std::vector<QString> first;
        last.reserve(count);
        first.reserve(count);
        for (const BuiltColumns& part : parts) {
            for (size_t r = 0; r < part.front().size(); ++r) {
                last.push_back(part[kLastCell].cell(r));
                first.push_back(part[kFirstCell].cell(r));
            }
        }
        listed = Collation::order(last, first);
    } else {
        std::iota(listed.begin(), listed.end(), 0);
    }
    ListModel::Rows found = gathered(parts, listed);
    found.columns[kKindCell].assign(count, students ? QStringLiteral("S") : QStringLiteral("F"));
    return found;
}

void KVB::ExportSearchCriteria(const SqlQuery& query)
{
    ServerConnectCheck();
    // The rows of students, in the program folder: its owner's alone.
    QFile file(Paths::programFile(QStringLiteral("ExportData.txt")));
    if (!SavedText::openOwnerOnly(file, QIODevice::WriteOnly | QIODevice::Append)) {
        StoreNotices::message(QStringLiteral("there are no matches"));
        return;
    }
    const auto rows = selectReading(query);
    if (!rows)
        return;
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        if (rows->columns().size() < kExportColumns) {
            StoreNotices::message(QStringLiteral("there are no matches"));
            return;
        }
        QStringList cells;
        for (int c = 0; c < kExportColumns; ++c)
            cells << rows->text(c);
        const QByteArray line = (cells.join(QChar(9)) + QStringLiteral("\r\n")).toUtf8();
        if (file.write(line) != line.size()) {
            StoreNotices::message(QStringLiteral("there are no matches"));
            return;
        }
    }
    file.close();
    StoreNotices::beep();
    StoreNotices::beep();
}
