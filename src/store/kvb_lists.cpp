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
// this many connections.
constexpr qint64 kPartsFrom = 20000;
constexpr unsigned kMostParts = 4;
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

// The rows of the parts, one after another, in one order: row r of the result is row order[r]
// of them. Each column is gathered by one of a few threads; the parts are emptied.
ListModel::Rows gathered(std::vector<ListModel::Rows>& parts, const std::vector<int>& order)
{
    constexpr size_t kAhead = 16;
    std::vector<qint64> starts{0};
    size_t width = 0;
    for (const ListModel::Rows& part : parts) {
        starts.push_back(starts.back() + part.count());
        width = std::max(width, part.columns.size());
    }
    // Where each row of the result is in its part.
    std::vector<std::pair<int, int>> from(order.size());
    for (size_t r = 0; r < order.size(); ++r) {
        const auto part = std::upper_bound(starts.begin(), starts.end(), qint64(order[r])) - 1;
        from[r] = {int(part - starts.begin()), int(order[r] - *part)};
    }
    ListModel::Rows rows;
    rows.columns.resize(width);
    const unsigned threads = std::min<unsigned>(partsToRead(), unsigned(width));
    atOnce(threads, [&](unsigned t) {
        for (size_t c = t; c < width; c += threads) {
            std::vector<QString>& column = rows.columns[c];
            column.resize(order.size());
            // The cells are far apart in their parts: each is asked for some rows ahead, so
            // that it is at hand when its turn comes.
            const auto cell = [&](size_t r) -> QString* {
                std::vector<std::vector<QString>>& cells = parts[size_t(from[r].first)].columns;
                return c < cells.size() && size_t(from[r].second) < cells[c].size()
                           ? &cells[c][size_t(from[r].second)]
                           : nullptr;
            };
            for (size_t r = 0; r < order.size(); ++r) {
                if (r + kAhead < order.size())
                    __builtin_prefetch(cell(r + kAhead));
                if (QString* taken = cell(r))
                    column[r] = std::move(*taken);
            }
            for (ListModel::Rows& part : parts) {
                if (c < part.columns.size())
                    std::vector<QString>().swap(part.columns[c]);
            }
        }
    });
    for (ListModel::Rows& part : parts)
        std::move(part.storage.begin(), part.storage.end(), std::back_inserter(rows.storage));
    parts.clear();
    return rows;
}

} // namespace

std::vector<ListModel::Rows>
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
    std::vector<std::optional<ListModel::Rows>> parts(count);
    atOnce(count, [&](unsigned p) {
        QVariantList params = condition.params;
        params << low + span * p / count << low + span * (p + 1) / count;
        const SqlQuery range(select + where + QStringLiteral("rowid >= ? and rowid < ?"), params);
        if (p == 0) {
            parts[p] = read(*file, range);
            return;
        }
        // A writer waiting to commit lets no new reader in: such a part gives up at once,
        // and the caller reads the students in one go once this read has let the writer on.
        SqliteConnection own;
        own.lockWaitMs = 0;
        if (own.open(path))
            parts[p] = read(own, range);
    });
    file->commit();
    std::vector<ListModel::Rows> whole;
    for (std::optional<ListModel::Rows>& part : parts) {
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

    // Straight into the list's columns: the rows found are the count.
    const auto read = [&](DbConnection& db,
                          const SqlQuery& part) -> std::optional<ListModel::Rows> {
        Records::BalanceCells balances(QString::fromLatin1(names[kBalanceCell]));
        const auto keep = [&](const DbConnection::Row& row) {
            // The posting lock lives in a Students row (ID -1); it is no account to list or
            // act on.
            if (students && row.value(0).toLongLong() == kLockRowID)
                return false;
            balances.add(row);
            return true;
        };
        auto rows = readListColumnsOn(db, part, cells, keep);
        if (rows)
            rows->columns[kBalanceCell] = balances.take(*rows);
        return rows;
    };
    // A district's students in name order are read in parts at once (the order is made of
    // the names alone, so the parts' own orders do not matter), and put in that order here,
    // in memory, rather than by the engine, whose sort of so many rows of 18 cells goes
    // through temporary files.
    std::vector<ListModel::Rows> parts;
    if (students && order == ListOrder::ByName && mayRead(query))
        parts = readStudentsInParts(select, condition, read);
    if (parts.empty()) {
        std::optional<ListModel::Rows> whole;
        if (mayRead(query))
            whole = read(*RBData, query);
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
    std::vector<int> listed;
    if (order == ListOrder::ByName) {
        std::vector<QString> last;
        std::vector<QString> first;
        for (const ListModel::Rows& part : parts) {
            last.insert(last.end(), part.columns[kLastCell].begin(), part.columns[kLastCell].end());
            first.insert(first.end(), part.columns[kFirstCell].begin(),
                         part.columns[kFirstCell].end());
        }
        listed = Collation::order(last, first);
    }
    std::optional<ListModel::Rows> found;
    if (parts.size() == 1) {
        found = std::move(parts.front());
        if (order == ListOrder::ByName)
            found->reorder(listed);
    } else {
        found = gathered(parts, listed);
    }
    found->columns[kKindCell].assign(found->columns[0].size(),
                                     students ? QStringLiteral("S") : QStringLiteral("F"));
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
