// The pending entries in Meal: the queue between the register, the deposit window and the
// reports. Rows are appended here, counted, summed, listed and deleted.

#include "store/KVB.h"

#include "app/App.h"
#include "common/Collation.h"
#include "common/Dates.h"
#include "store/RowValues.h"
#include "store/StoreNotices.h"
#include "store/StoreTransaction.h"

#include <QCoreApplication>
#include <QUuid>
#include <algorithm>
#include <numeric>
#include <optional>

namespace {

// A kind code's LIKE pattern: the code followed by anything, so the district office (code
// without a digit) reaches every station's rows.
const QString kStationMatch = QStringLiteral("MealType LIKE ? ESCAPE '\\'");

QString stationPattern(const QString& kind)
{
    return KVB::LikePrefix(KVB::KindCode(kind));
}

// The same test for statements run once per row: a LIKE with a bound pattern makes the engine
// prepare its statement again at every execution, a comparison does not. Letters match in
// either case, as they do for LIKE; the collation folds them as it compares, where upper()
// would make two texts to compare at every row.
const QString kStationPrefix = QStringLiteral("substr(MealType, 1, ?) = ? COLLATE NOCASE");

// Empty text stays empty text in the table; only a value the writer leaves out is NULL.
QVariant textValue(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// The order in which pending rows (rowid first) read in the order of their dates happened;
// empty when that is the order they were read in.
std::vector<int> happenedOrder(const std::vector<std::vector<QVariant>>& rows, int dateColumn)
{
    std::vector<QString> dates;
    std::vector<qint64> rowids;
    dates.reserve(rows.size());
    rowids.reserve(rows.size());
    for (const std::vector<QVariant>& row : rows) {
        dates.push_back(row.at(size_t(dateColumn)).toString());
        rowids.push_back(row.at(0).toLongLong());
    }
    return Dates::happenedOrder(dates, rowids);
}

} // namespace

QString KVB::KindCode(const QString& kind)
{
    const qint64 station = App().ActLike;
    return station > 0 ? kind + QString::number(station) : kind;
}

QString KVB::LikePrefix(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return escaped + QLatin1Char('%');
}

// ---- Appending -----------------------------------------------------------------------------

namespace {
// An insert of a pending row, which stores nothing when the row carries a key another row
// has (that row is this one, written before) or the key of a row that has left the queue
// (this one, written before and posted since): an entry written again after its answer was
// lost is stored once, whatever the office did meanwhile.
QString insertPending(const QString& columns, const QString& values, bool keyed)
{
    if (!keyed)
        return QStringLiteral("INSERT INTO Meal (") + columns + QStringLiteral(") VALUES (") +
               values + QLatin1Char(')');
    // The key is the value after the row's own; it is looked for by its number.
    const QString key = QStringLiteral("?%1").arg(values.count(QLatin1Char('?')) + 1);
    return QStringLiteral("INSERT INTO Meal (") + columns + QStringLiteral(", EntryKey) SELECT ") +
           values +
           QStringLiteral(", ? WHERE NOT EXISTS (SELECT 1 FROM PostedKeys WHERE EntryKey = ") +
           key + QStringLiteral(") ON CONFLICT (EntryKey) DO NOTHING");
}

// A pending row's insert with its entry key and without, made once: the register and the
// deposit window store a row for each entry.
struct PendingInsert {
    PendingInsert(const QString& columns, const QString& values)
        : plain(insertPending(columns, values, false)), keyed(insertPending(columns, values, true))
    {}
    const QString& sql(const QString& key) const { return key.isEmpty() ? plain : keyed; }
    QString plain;
    QString keyed;
};
} // namespace

QString KVB::NewEntryKey()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

KVB::LeftQueue KVB::HowEntryLeft(const QString& key)
{
    ServerConnectCheck();
    if (!isOpen())
        return LeftQueue::Unknown;
    const auto found = RBData->select(
        QStringLiteral("SELECT Fate FROM PostedKeys WHERE EntryKey = ? LIMIT 1"), {key});
    const QString fate = found && found->rowCount() == 1 ? found->text(0) : QString();
    if (fate == QLatin1String("posted"))
        return LeftQueue::Posted;
    if (fate == QLatin1String("deleted"))
        return LeftQueue::Deleted;
    return LeftQueue::Unknown;
}

bool KVB::AddMealRecord(const QString& kind, const QString& amount, const QString& ID,
                        const QString& name, qint64 mealTrans, const QString& date, qint64 number,
                        const QString& alaCarte, qint64* rowid, const QString& key,
                        DbConnection::Sent sent)
{
    ServerConnectCheck();
    if (!isOpen())
        return false;
    const QString location = QStringLiteral("addMealRdb");
    QVariantList values{KindCode(kind), textValue(amount), textValue(ID), textValue(name),
                        mealTrans,      textValue(date),   number,        textValue(alaCarte)};
    if (!key.isEmpty())
        values << key;
    static const PendingInsert inserts(QStringLiteral("MealType, MealAmt, MealID, MealName, "
                                                      "MealTrans, MealDate, TransNumber, AlaCarte"),
                                       QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?"));
    const QString& insert = inserts.sql(key);
    if (sent == DbConnection::Sent::Ahead && !rowid) {
        RBData->send(insert, values);
        return true;
    }
    return writeAsOne(location, 2, [&] {
        bool stored = RBData->execute(insert, values);
        if (stored && rowid) {
            *rowid = RBData->lastInsertRowId();
            if (!key.isEmpty() && RBData->changes() == 0) {
                // Written before: the row is there, and its rowid is read by its key; or it has
                // been posted since, and no pending row is left (rowid 0).
                const auto found = RBData->select(
                    QStringLiteral("SELECT rowid FROM Meal WHERE EntryKey = ? UNION ALL SELECT 0 "
                                   "FROM PostedKeys WHERE EntryKey = ? LIMIT 1"),
                    {key, key});
                stored = found && found->rowCount() == 1;
                if (stored)
                    *rowid = found->field(0).toLongLong();
            }
        }
        CheckError(location, 2);
        return stored;
    });
}

bool KVB::DepBulk(const QString& ID, const QString& amount, const QString& name,
                  const QString& when, const QString& key, DbConnection::Sent sent)
{
    ServerConnectCheck();
    if (!isOpen())
        return false;
    const QString date = when.isEmpty() ? SaveDate() : when;
    QVariantList values{textValue(ID), KindCode(QStringLiteral("D")), textValue(amount),
                        textValue(name), date};
    if (!key.isEmpty())
        values << key;
    // No running number and no reference: those columns stay without a value.
    static const PendingInsert inserts(
        QStringLiteral("MealID, MealTrans, MealType, MealAmt, MealName, MealDate"),
        QStringLiteral("?, 0, ?, ?, ?, ?"));
    const QString& insert = inserts.sql(key);
    if (sent == DbConnection::Sent::Ahead) {
        RBData->send(insert, values);
        return true;
    }
    return writeAsOne(QStringLiteral("DepositBulk"), 1, [&] {
        const bool stored = RBData->execute(insert, values);
        CheckError(QStringLiteral("DepositBulk"), 1);
        return stored;
    });
}

// ---- Counting ------------------------------------------------------------------------------

void KVB::CountMealType()
{
    ServerConnectCheck();
    class App& app = App();
    app.L = app.B = app.S = app.D = 0;
    if (!isOpen())
        return;
    ReadMealCounts();
    CheckError(QStringLiteral("countMeal"), 1);
}

bool KVB::ReadMealCounts()
{
    class App& app = App();
    if (!isOpen())
        return false;
    // Counted per kind code in the engine: one row per code, not one per pending entry.
    const auto rows =
        RBData->select(QStringLiteral("SELECT MealType, count(*) FROM Meal GROUP BY MealType"));
    if (!rows)
        return false;
    app.L = app.B = app.S = app.D = 0;
    const QString station = QString::number(app.ActLike);
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        const QString type = rows->text(0);
        if (app.ActLike >= 1 && app.ActLike <= 6 && !type.endsWith(station))
            continue;
        const qint64 count = rows->field(1).toLongLong();
        for (qint64 i = 0; i < count; ++i)
            CountMealAdd(type);
    }
    return true;
}

void KVB::CountMealAdd(const QString& code)
{
    class App& app = App();
    if (code.isEmpty())
        return;
    switch (code.at(0).unicode()) {
    case 'L':
        ++app.L;
        break;
    case 'B':
        ++app.B;
        break;
    case 'S':
        ++app.S;
        break;
    case 'D':
        ++app.D;
        break;
    default:
        break;
    }
}

// ---- Deleting ------------------------------------------------------------------------------

namespace {
// Keeps the keys of the pending rows `where` picks, dated by the data file's own clock (on a
// server the statement runs there): written again, those rows store nothing. No station's
// date, which may be days off, ever dates a key or decides its age.
// Each key says how its row left: posted by a report, or deleted.
QString keepKeys(const QString& where, bool posted)
{
    return QStringLiteral("INSERT OR IGNORE INTO PostedKeys (EntryKey, PostedDate, Fate) SELECT "
                          "EntryKey, date('now'), '") +
           (posted ? QStringLiteral("posted") : QStringLiteral("deleted")) +
           QStringLiteral("' FROM Meal WHERE EntryKey IS NOT NULL AND (") + where +
           QLatin1Char(')');
}
} // namespace

std::optional<qint64> KVB::removePending(const QString& where, const QVariantList& params)
{
    // A key kept for a row that then stays (its deletion failed) keeps nothing out that the
    // row's own key would let in.
    DbConnection& db = *RBData;
    if (!db.execute(keepKeys(where, false), params) ||
        !db.execute(QStringLiteral("DELETE FROM Meal WHERE ") + where, params))
        return std::nullopt;
    return db.changes();
}

bool KVB::MealDelete(const QString& kind)
{
    ServerConnectCheck();
    if (!isOpen())
        return false;
    return writeAsOne(QStringLiteral("MealDelete"), 1, [&] {
        const bool deleted = removePending(kStationMatch, {stationPattern(kind)}).has_value();
        CheckError(QStringLiteral("MealDelete"), 1);
        return deleted;
    });
}

bool KVB::MealDeleteAll()
{
    ServerConnectCheck();
    if (!isOpen())
        return false;
    return writeAsOne(QStringLiteral("MEalDeleteAll"), 1, [&] {
        const bool deleted = removePending(QStringLiteral("1"), {}).has_value();
        CheckError(QStringLiteral("MEalDeleteAll"), 1);
        return deleted;
    });
}

bool KVB::DeleteMealItem(const QString& kind, const QString& ID, const QString& date, qint64 number,
                         const QString& amount)
{
    ServerConnectCheck();
    if (!isOpen())
        return false;
    return writeAsOne(QStringLiteral("DeleteMeal"), 1, [&] {
        const std::optional<qint64> deleted =
            removePending(kStationMatch + QStringLiteral(" AND MealID = ? AND MealDate = ? AND "
                                                         "TransNumber = ? AND MealAmt = ?"),
                          {stationPattern(kind), ID, date, number, amount});
        CheckError(QStringLiteral("DeleteMeal"), 1);
        return deleted.value_or(0) > 0;
    });
}

// Deletes exactly the given rows of the station's kind, all or none: a row that is gone or
// belongs elsewhere means the list no longer matches the table, and nothing is removed.
bool KVB::deleteListed(const QString& kind, const std::vector<qint64>& rowids, QString* failure)
{
    DbConnection& db = *RBData;
    // The deletions and the keys they keep go together: in a transaction of their own, unless
    // they are part of one already, which its owner takes back whole on a failure (a savepoint
    // there would copy each page the deletions change once more).
    std::optional<StoreTransaction> deletion;
    if (!db.inTransaction()) {
        deletion.emplace(&db, QStringLiteral("DeleteListed"));
        if (!deletion->begun())
            return false;
    }
    // The rows' keys outlive them: an entry written again after its answer was lost stores
    // nothing once posted. One row's key is kept by rowid, a run's in a few statements over
    // lists of rowids; they go ahead of the first deletion, in its exchange with a server,
    // which reports their failure.
    const QString code = KVB::KindCode(kind);
    if (rowids.size() == 1)
        db.send(keepKeys(QStringLiteral("rowid = ? AND ") + kStationPrefix, true),
                {rowids.front(), code.size(), code});
    constexpr size_t kKeysAtOnce = 5000;
    for (size_t from = 0; rowids.size() > 1 && from < rowids.size(); from += kKeysAtOnce) {
        QByteArray listed("[");
        for (size_t i = from; i < std::min(rowids.size(), from + kKeysAtOnce); ++i)
            listed += (i > from ? "," : "") + QByteArray::number(rowids[i]);
        listed += ']';
        db.send(keepKeys(QStringLiteral("rowid IN (SELECT value FROM json_each(?)) AND ") +
                             kStationPrefix,
                         true),
                {QString::fromLatin1(listed), code.size(), code});
    }
    // One statement for every entry of a run, prepared once; the entry's number and code bound
    // as they are.
    thread_local ShapedStatement shape;
    DbConnection::Repeated* remove = repeated(shape, [] {
        return QStringLiteral("DELETE FROM Meal WHERE rowid = ? AND ") + kStationPrefix;
    });
    thread_local RowValues values;
    for (const qint64 rowid : rowids) {
        values.clear();
        values.integer(rowid).integer(code.size()).text(code);
        const bool ok = remove && remove->run(values.values());
        if (!ok || db.changes() != 1) {
            if (failure)
                *failure =
                    ok ? QStringLiteral("The pending entry %1 was no longer there.").arg(rowid)
                       : db.errorMessage();
            return false;
        }
    }
    return !deletion || deletion->commit();
}

KVB::Removal KVB::MealDeletePost(const QString& kind, const std::vector<qint64>& rowids)
{
    ServerConnectCheck();
    if (!isOpen())
        return Removal::Failed;
    // Said by the caller's run, which rolls back as a whole.
    if (deleteListed(kind, rowids, nullptr))
        return Removal::Done;
    return RBData->error() ? Removal::Failed : Removal::Gone;
}

KVB::Removal KVB::DepDelete(const std::vector<qint64>& rowids)
{
    ServerConnectCheck();
    if (!isOpen())
        return Removal::Failed;
    QString failure;
    if (deleteListed(QStringLiteral("D"), rowids, &failure))
        return Removal::Done;
    // Not there any more, and no statement failed: another station posted it meanwhile.
    return RBData->error() ? Removal::Failed : Removal::Gone;
}

bool KVB::DeleteDepositItem(const QString& kind, qint64 rowid)
{
    ServerConnectCheck();
    if (!isOpen())
        return false;
    return writeAsOne(QStringLiteral("DeleteMeal"), 1, [&] {
        const std::optional<qint64> deleted = removePending(
            QStringLiteral("rowid = ? AND ") + kStationMatch, {rowid, stationPattern(kind)});
        CheckError(QStringLiteral("DeleteMeal"), 1);
        return deleted.value_or(0) == 1;
    });
}

qint64 KVB::PendingCount(const QString& accountID)
{
    ServerConnectCheck();
    if (!isOpen())
        return -1;
    const auto rows =
        RBData->select(QStringLiteral("SELECT count(*) FROM Meal WHERE MealID = ?"), {accountID});
    if (!rows) {
        CheckError(QStringLiteral("PendingCount"), 1);
        return -1;
    }
    return rows->field(0).toLongLong();
}

// ---- Pending sums --------------------------------------------------------------------------

namespace {
// The price of one meal or milk of a kind for a status, from App's price tables.
Money::Cents priceFor(const QChar kind, bool milk, const QString& status)
{
    class App& app = App();
    const QString saved = app.Status;
    app.Status = status;
    QString price;
    if (milk)
        price = app.FigureMilkPrice();
    else if (kind == QLatin1Char('L'))
        price = app.FigureMealPrice(QStringLiteral("Lunch"));
    else if (kind == QLatin1Char('B'))
        price = app.FigureMealPrice(QStringLiteral("Breakfast"));
    else
        price = app.FigureMealPrice(QStringLiteral("Snack"));
    app.Status = saved;
    return Money::toCents(price);
}
} // namespace

namespace {
// The pending rows of the accounts, grouped by account, kind and amount text, each with the
// status its account has now: the amounts are read exactly and priced here, so no account is
// loaded into App for the sum. Column 0 tells an account's rows (0) from a family's own (1).
QString memberRows(const QStringList& ids, QVariantList& params)
{
    const QString marks = SqlQuery::inList(ids, params);
    return QStringLiteral("SELECT 0, m.MealID, substr(m.MealType, 1, 1), m.MealAmt, count(*), "
                          "s.Status FROM Meal m LEFT JOIN Students s ON s.ID = m.MealID "
                          "WHERE m.MealID IN (") +
           marks + QStringLiteral(") GROUP BY m.MealID, 3, 4");
}

// What one group of an account's pending rows adds to its sum.
Money::Cents accountRows(RecordSet& rows)
{
    const QString kindText = rows.text(2);
    const QChar kind = kindText.isEmpty() ? QChar() : kindText.at(0);
    const QString amount = rows.text(3);
    const Money::Cents value = Money::toCents(amount);
    Money::Cents each = 0;
    if (kind == QLatin1Char('D')) {
        each = value; // a negative deposit lowers the sum
    } else {
        if (value > 0)
            each -= value;
        const bool meal =
            kind == QLatin1Char('L') || kind == QLatin1Char('B') || kind == QLatin1Char('S');
        if (meal && amount == QLatin1String("Meal"))
            each -= priceFor(kind, false, rows.text(5));
        else if (meal && amount == QLatin1String("Milk"))
            each -= priceFor(kind, true, rows.text(5));
    }
    return each * rows.field(4).toLongLong();
}
} // namespace

KVB::PendingRead KVB::PendingFor(const QString& ID)
{
    PendingRead read;
    read.id = ID;
    // One account's statement is always the same text: made once, as the register reads it on
    // every scan.
    static const QString one = [] {
        QVariantList params;
        return memberRows({QString()}, params);
    }();
    read.sql = one;
    read.params << ID;
    return read;
}

KVB::PendingRead KVB::PendingForFamily(const QString& familyID, const QString& list)
{
    PendingRead read;
    read.family = true;
    read.id = QStringLiteral("F") + familyID;
    const QStringList fields = list.split(QLatin1Char(':'));
    const qint64 count = Money::clampedRead(fields.value(0));
    for (qint64 i = 1; i <= count && i < fields.size(); ++i)
        read.members << fields.at(i);
    // The family's own rows count whatever their kind: their amounts are deposits.
    read.sql = QStringLiteral("SELECT 1, MealID, NULL, MealAmt, count(*), NULL FROM Meal WHERE "
                              "MealID = ? GROUP BY MealAmt");
    read.params << read.id;
    if (!read.members.isEmpty())
        read.sql += QStringLiteral(" UNION ALL ") + memberRows(read.members, read.params);
    return read;
}

Money::Cents KVB::PendingFrom(const PendingRead& read, RecordSet& rows)
{
    Money::Cents own = 0;
    QHash<QString, Money::Cents> sums;
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        if (rows.field(0).toLongLong() == 1)
            own += Money::toCents(rows.text(3)) * rows.field(4).toLongLong();
        else
            sums[rows.text(1)] += accountRows(rows);
    }
    if (!read.family)
        return sums.value(read.id);
    // A member listed twice counts twice, as the list says; an empty field adds nothing.
    for (const QString& member : read.members)
        own += member.isEmpty() ? 0 : sums.value(member);
    return own;
}

Money::Cents KVB::MealsInWaiting(const QString& ID)
{
    ServerConnectCheck();
    if (ID.isEmpty() || !isOpen())
        return 0;
    const PendingRead read = PendingFor(ID);
    const auto rows = RBData->select(read.sql, read.params);
    if (!rows) {
        StoreNotices::beep();
        StoreNotices::message(QStringLiteral("error MealsInWaiting"));
        return 0;
    }
    return PendingFrom(read, *rows);
}

Money::Cents KVB::MealsInWaitingFamily(const QString& list)
{
    ServerConnectCheck();
    if (!isOpen())
        return 0;
    const PendingRead read = PendingForFamily(App().FamID, list);
    const auto rows = RBData->select(read.sql, read.params);
    if (!rows) {
        StoreNotices::beep();
        StoreNotices::message(QStringLiteral("error MealsInWaitingFamily"));
        return 0;
    }
    return PendingFrom(read, *rows);
}

// ---- Register lists ------------------------------------------------------------------------

std::optional<std::vector<KVB::ListRow>> KVB::LunchRows(const QString& kind)
{
    ServerConnectCheck();
    if (!isOpen())
        return std::nullopt;
    const auto rows = RBData->select(
        QStringLiteral("SELECT rowid, MealID, MealName, MealAmt, MealDate, TransNumber, AlaCarte "
                       "FROM Meal WHERE ") +
            kStationMatch + QStringLiteral(" ORDER BY MealDate, TransNumber, rowid"),
        {stationPattern(kind)});
    if (!rows) {
        // A lost server or a full disk is said once for the action.
        showEngineMessage();
        return std::nullopt;
    }
    const auto& read = rows->rows();
    std::vector<int> order = happenedOrder(read, 4);
    if (order.empty()) {
        order.resize(read.size());
        std::iota(order.begin(), order.end(), 0);
    }
    std::vector<ListRow> listed;
    listed.reserve(order.size());
    for (const int i : order) {
        const auto cell = [&](int column) { return read[size_t(i)].at(size_t(column)).toString(); };
        listed.push_back({{cell(1), cell(2), cell(3), cell(4), QString(), cell(5), cell(6)},
                          read[size_t(i)].at(0)});
    }
    return listed;
}

// ---- Report list loaders -------------------------------------------------------------------

namespace {
const QString kEntryOrder = QStringLiteral("MealDate, TransNumber");
} // namespace

QString KVB::PendingOrder(qint64 order)
{
    if (order == -1 || order == 0)
        return kEntryOrder;
    if (order == 1)
        return QStringLiteral("MealType, MealName");
    if (order == 2)
        return QStringLiteral("MealType, MealID");
    return QString();
}

std::optional<ListModel::Rows> KVB::PendingList(const QString& kind, const QString& order,
                                                bool mealReport, const QString& name)
{
    KVB& store = *this;
    store.ServerConnectCheck();
    if (!store.isOpen()) {
        StoreNotices::beep();
        StoreNotices::message(QStringLiteral("error ") + name);
        return std::nullopt;
    }
    if (order.isEmpty())
        return ListModel::Rows();
    // Read straight into the list's columns, with no record set between, and listed in one
    // batch: a report may hold thousands of entries. Each column's texts go into one block
    // that its cells view, so a reading makes and frees no heap block per cell.
    class App& app = App();
    const int cells = mealReport ? 8 : 7;
    std::vector<ListModel::ColumnBuilder> built(static_cast<size_t>(cells));
    ListModel::Rows listed;
    std::vector<qint64> rowids;
    const bool read = store.RBData->selectEach(
        QStringLiteral("SELECT rowid, MealID, MealName, MealAmt, MealDate, MealTrans, "
                       "TransNumber, AlaCarte, MealType FROM Meal WHERE ") +
            kStationMatch + QStringLiteral(" ORDER BY ") + order + QStringLiteral(", rowid"),
        {stationPattern(kind)}, [&](const DbConnection::Row& row) {
            rowids.push_back(row.integer(0));
            listed.tags.emplace_back(row.value(0));
            for (int c = 0; c < cells; ++c) {
                ListModel::ColumnBuilder& column = built[size_t(c)];
                if (c == 2 && !mealReport) {
                    column.append(app.SDollars(row.text(c + 1)));
                    continue;
                }
                // A value of none stays no text, as the list's cells have always read it.
                const QByteArrayView bytes = row.utf8(c + 1);
                if (bytes.isNull() && row.isNull(c + 1))
                    column.append(QStringView());
                else
                    column.appendUtf8(bytes);
            }
        });
    if (!read) {
        store.CheckError(name, 1);
        return std::nullopt;
    }
    for (ListModel::ColumnBuilder& column : built)
        listed.columns.push_back(column.take(listed));
    if (order == kEntryOrder) {
        if (const std::vector<int> happened = Dates::happenedOrder(listed.columns[3], rowids);
            !happened.empty())
            listed.reorder(happened);
    }
    return listed;
}

// ---- Operations no window calls ------------------------------------------------------------

void KVB::DepSaveTrial(qint64 n, const std::vector<qint64>& listedRowIds,
                       const std::vector<QStringList>& rows)
{
    ServerConnectCheck();
    if (n < 1 || !isOpen())
        return;
    n = std::min<qint64>(n, qint64(rows.size()));
    // The listed deposits are replaced as one change: all of them or none.
    StoreTransaction replace(RBData.get(), QStringLiteral("DepSaveTrial"));
    bool ok = replace.begun() && deleteListed(QStringLiteral("D"), listedRowIds, nullptr);
    for (qint64 row = 0; ok && row < n; ++row) {
        const QStringList& cells = rows[size_t(row)];
        ok = RBData->execute(
            QStringLiteral("INSERT INTO Meal (MealID, MealName, MealAmt, MealType, MealTrans) "
                           "VALUES (?, ?, ?, ?, '')"),
            {cells.value(0), cells.value(1), cells.value(2), KindCode(QStringLiteral("D"))});
        CheckError(QStringLiteral("DepSaveTrial"), 1);
    }
    if (ok) {
        replace.commit();
        CheckError(QStringLiteral("DepSaveTrial"), 2);
    }
}

qint64 KVB::AlaRead(const QString& aType, const QString& prefix)
{
    ServerConnectCheck();
    if (!isOpen())
        return 0;
    const auto rows = RBData->select(
        QStringLiteral("SELECT Aletter FROM alaCarte WHERE AType = ? AND Aletter LIKE ? "
                       "ESCAPE '\\'"),
        {aType, LikePrefix(prefix)});
    if (!rows)
        return 0;
    qint64 sum = 0;
    for (rows->moveFirst(); !rows->eof(); rows->moveNext())
        sum += rows->text(0).size() <= 1 ? 1 : -1;
    return sum;
}
