// Student accounts: the record exchange with App's current-student properties, look-ups,
// one-column changes and deletion.

#include "store/KVB.h"

#include "app/App.h"
#include "common/Dates.h"
#include "common/Money.h"
#include "common/TextCut.h"
#include "store/PropertyTexts.h"
#include "store/Records.h"
#include "store/RowValues.h"
#include "store/StoreNotices.h"
#include "store/StoreTransaction.h"


#include <algorithm>
#include <array>
#include <charconv>
#include <numeric>
#include <unordered_map>

namespace {

enum class OnAdd { AsIs, Cut19, Cut34 };
enum class OnSave { AsIs, Upper, Never };

struct StudentColumn {
    const char16_t* name; // read as a view: looked up per column of every load and save
    QString App::*property;
    OnAdd add;
    OnSave save;
    bool posting; // changed by the posting of meals and deposits
};

// The row in the order the operations process it.
const StudentColumn kStudentColumns[] = {
    {u"Address", &App::Address, OnAdd::Cut34, OnSave::AsIs, false},
    {u"Ala_Carte", &App::Ala_Carte, OnAdd::AsIs, OnSave::AsIs, true},
    {u"Balance", &App::Balance, OnAdd::AsIs, OnSave::AsIs, true},
    {u"Block_Activity", &App::Blocked, OnAdd::AsIs, OnSave::AsIs, false},
    {u"Breakfasts", &App::Breakfasts, OnAdd::AsIs, OnSave::AsIs, true},
    {u"City", &App::City, OnAdd::AsIs, OnSave::AsIs, false},
    {u"Deposit_Total", &App::Deposit_Total, OnAdd::AsIs, OnSave::AsIs, true},
    {u"Extra", &App::Extra, OnAdd::AsIs, OnSave::AsIs, true},
    {u"First", &App::First, OnAdd::Cut19, OnSave::AsIs, false},
    {u"ID", &App::ID, OnAdd::AsIs, OnSave::Never, false},
    {u"Last", &App::Last, OnAdd::Cut19, OnSave::AsIs, false},
    {u"Last_Deposit", &App::Last_Deposit, OnAdd::AsIs, OnSave::AsIs, true},
    {u"Last_Deposit_Date", &App::Last_Deposit_Date, OnAdd::AsIs, OnSave::AsIs, true},
    {u"Last_Transaction_Date", &App::Last_Transaction_Date, OnAdd::AsIs, OnSave::AsIs, true},
    {u"Lunches", &App::Lunches, OnAdd::AsIs, OnSave::AsIs, true},
    {u"Marked", &App::Marked, OnAdd::AsIs, OnSave::AsIs, false},
    {u"Milks", &App::Milks, OnAdd::AsIs, OnSave::AsIs, true},
    {u"Note", &App::Notes, OnAdd::AsIs, OnSave::AsIs, false},
    {u"Phone", &App::Phone, OnAdd::AsIs, OnSave::AsIs, false},
    {u"Snacks", &App::Snacks, OnAdd::AsIs, OnSave::AsIs, true},
    {u"State", &App::ST, OnAdd::AsIs, OnSave::AsIs, false},
    {u"Status", &App::Status, OnAdd::AsIs, OnSave::Upper, false},
    {u"Teacher", &App::Teacher, OnAdd::AsIs, OnSave::AsIs, false},
    {u"Track", &App::Track, OnAdd::AsIs, OnSave::AsIs, false},
    {u"Zip", &App::Zip, OnAdd::AsIs, OnSave::AsIs, false},
    {u"FamilyID", &App::FamID, OnAdd::AsIs, OnSave::AsIs, false},
    {u"Email", &App::email, OnAdd::AsIs, OnSave::AsIs, false},
    {u"Pin", &App::PIN, OnAdd::AsIs, OnSave::AsIs, false},
    {u"Grade", &App::Grade, OnAdd::AsIs, OnSave::AsIs, false},
    {u"EnrollmentDate", &App::EnrollmentDate, OnAdd::AsIs, OnSave::AsIs, false},
    {u"BirthDate", &App::Birthdate, OnAdd::AsIs, OnSave::AsIs, false},
};

QStringView column(const StudentColumn& c)
{
    return QStringView(c.name);
}

QString forAdd(const StudentColumn& c, const QString& value)
{
    switch (c.add) {
    case OnAdd::Cut19:
        return TextCut::left(value, 19);
    case OnAdd::Cut34:
        return TextCut::left(value, 34);
    case OnAdd::AsIs:
        break;
    }
    return value;
}

QString forSave(const StudentColumn& c, const QString& value)
{
    switch (c.save) {
    case OnSave::Upper:
        return value.toUpper();
    case OnSave::AsIs:
    case OnSave::Never:
        break;
    }
    return value;
}

constexpr size_t kStudentColumnCount = std::size(kStudentColumns);
static_assert(kStudentColumnCount == KVB::kAccountColumns);

using StudentPlaces = std::array<int, kStudentColumnCount>;

// Where each student column is in a row read from Students (-1 for one that is missing).
// Every read of the table names the same columns, so they are looked up by name only when
// the names change: a posting run reads thousands of accounts.
const StudentPlaces& studentPlaces(const RecordSet& rows)
{
    thread_local QStringList names;
    thread_local StudentPlaces places{};
    thread_local bool found = false;
    if (!found || rows.columns() != names) {
        names = rows.columns();
        for (size_t i = 0; i < kStudentColumnCount; ++i)
            places[i] = rows.columnIndex(column(kStudentColumns[i]));
        found = true;
    }
    return places;
}

QStringList postingValues(const RecordSet& row)
{
    const StudentPlaces& places = studentPlaces(row);
    QStringList values;
    for (size_t i = 0; i < kStudentColumnCount; ++i) {
        if (kStudentColumns[i].posting)
            values << row.text(places[i]);
    }
    return values;
}

// The same figure in another text form ("12.50" for "12.5") is no change.
bool sameFigure(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    bool aNumber = false;
    bool bNumber = false;
    a.toDouble(&aNumber);
    b.toDouble(&bNumber);
    return aNumber && bNumber && Money::toCents(a) == Money::toCents(b);
}

const QString kSelectStudent = QStringLiteral("Select rowid, * from Students where ID = ?");

// The places of these IDs by number, the other IDs after them by text.
std::vector<qsizetype> batchOrder(const QStringList& ids)
{
    struct Key {
        bool number;
        qint64 value;
    };
    std::vector<Key> keys;
    keys.reserve(size_t(ids.size()));
    for (const QString& id : ids) {
        bool number = false;
        const qint64 value = id.toLongLong(&number);
        keys.push_back({number, value});
    }
    std::vector<qsizetype> order(size_t(ids.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const Key& x = keys[size_t(a)];
        const Key& y = keys[size_t(b)];
        if (x.number != y.number)
            return x.number;
        return x.number ? x.value < y.value : ids.at(a) < ids.at(b);
    });
    return order;
}

} // namespace

// ---- Record exchange ----------------------------------------------------------------------

const std::array<bool, kStudentColumnCount>& KVB::numericStudentColumns()
{
    // Found once for each connection: a run adds or saves thousands of accounts.
    thread_local struct {
        const DbConnection* connection = nullptr;
        quint64 session = 0;
        std::array<bool, kStudentColumnCount> numeric{};
    } known;
    if (isOpen() && (known.connection != RBData.get() || known.session != RBData->session())) {
        const QSet<QString>& numeric = numericColumns(QStringLiteral("Students"));
        for (size_t i = 0; i < kStudentColumnCount; ++i)
            known.numeric[i] = numeric.contains(column(kStudentColumns[i]).toString().toLower());
        known.connection = RBData.get();
        known.session = RBData->session();
    }
    return known.numeric;
}

Outcome KVB::AddRecord()
{
    ServerConnectCheck();
    class App& app = App();
    const QString location = QStringLiteral("addRecordRdb");
    const std::array<bool, kStudentColumnCount>& numeric = numericStudentColumns();
    // Empty text and the number 0 stand in the statement itself and only the other values are
    // bound: an import adds tens of thousands of students whose unmapped fields are all empty,
    // and binds each such value for nothing. The statement of each such shape is made once.
    thread_local RowValues values;
    values.clear();
    quint64 empty = 0;
    quint64 zero = 0;
    for (size_t i = 0; i < kStudentColumnCount; ++i) {
        const StudentColumn& c = kStudentColumns[i];
        const QString value = forAdd(c, app.*c.property);
        if (value.isEmpty())
            empty |= quint64(1) << i;
        else if (numeric[i] && value == QLatin1String("0"))
            zero |= quint64(1) << i;
        else
            values.columnText(value, numeric[i]);
    }
    thread_local std::unordered_map<quint64, ShapedStatement> inserts;
    DbConnection::Repeated* statement =
        repeated(inserts[empty * (quint64(1) << kStudentColumnCount) + zero], [&] {
            QStringList names;
            QStringList marks;
            for (size_t i = 0; i < kStudentColumnCount; ++i) {
                names << column(kStudentColumns[i]).toString();
                marks << (empty >> i & 1 ? QStringLiteral("''")
                          : zero >> i & 1 ? QStringLiteral("0")
                                          : QStringLiteral("?"));
            }
            return QStringLiteral("INSERT INTO Students (") + names.join(QLatin1Char(',')) +
                   QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
        });
    // The outcome is made below, once, from the failure the write leaves on the connection.
    const bool stored = writeAsOne(location, 98, [&] {
        return statement && statement->run(values.values());
    });
    app.pict = QImage();
    if (stored)
        return Outcome::success();
    const Outcome outcome = failure(location, 98);
    say(outcome);
    return outcome;
}

void KVB::rememberPosting(const QString& id, const QStringList& values)
{
    // Every state stays known: a window that loaded an older one may still save it, and its
    // unchanged figures must not undo what was posted since.
    LoadedPosting& loaded = m_loadedPosting[id];
    loaded.latest = values;
    const size_t hash = qHash(values);
    if (!loaded.seenHashes.contains(hash) ||
        std::find(loaded.seen.begin(), loaded.seen.end(), values) == loaded.seen.end()) {
        loaded.seen.push_back(values);
        loaded.seenHashes.insert(hash);
    }
}

void KVB::GetSingleRecord(const QString& id, bool withPicture)
{
    ServerConnectCheck();
    class App& app = App();
    const QString location = QStringLiteral("GetSingleRecord");
    const auto failure = [&id] {
        Records::endRun(Records::accessFailure(QStringLiteral("GetSingleRecord."),
                                               QStringLiteral("  "), QStringLiteral("record"), id,
                                               false));
    };
    if (!isOpen()) {
        failure();
        return;
    }
    const auto rows = RBData->select(kSelectStudent, {id});
    if (!rows) {
        failure();
        return;
    }
    if (rows->rowCount() == 0) {
        StoreNotices::beep();
        StoreNotices::beep();
    } else {
        CheckError(location, 1);
        const StudentPlaces& places = studentPlaces(*rows);
        for (size_t i = 0; i < kStudentColumnCount; ++i) {
            const StudentColumn& c = kStudentColumns[i];
            if (places[i] < 0) {
                failure();
                return;
            }
            app.*c.property = rows->text(places[i]);
        }
        rememberPosting(rows->text(QStringLiteral("ID")), postingValues(*rows));
        m_lastLoad.emplace(rows->text(QStringLiteral("ID")), CurrentAccount());
    }
    app.pict = QImage();
    if (withPicture)
        app.pict = GetImage(app.ID);
    CheckError(location, 7);
}

// ---- Many accounts at once ------------------------------------------------------------------

namespace {
// The IDs as a JSON array of texts, UTF-8: each quote, backslash and control character escaped,
// everything else as it is.
QByteArray jsonTexts(const QStringList& ids)
{
    QByteArray json;
    json.reserve(ids.size() * 8 + 2);
    const auto put = [&json](char c) {
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (uchar(c) < 0x20) {
            json += "\\u00";
            json += "0123456789abcdef"[uchar(c) >> 4];
            json += "0123456789abcdef"[uchar(c) & 15];
        } else {
            json += c;
        }
    };
    json += '[';
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (i > 0)
            json += ',';
        json += '"';
        const QString& id = ids.at(i);
        if (std::all_of(id.begin(), id.end(), [](QChar c) { return c.unicode() < 0x80; })) {
            for (const QChar c : id)
                put(char(c.unicode()));
        } else {
            for (const char c : id.toUtf8())
                put(c);
        }
        json += '"';
    }
    json += ']';
    return json;
}
} // namespace

std::optional<KVB::AccountBatch> KVB::readBatch(const QString& table, const QString& key,
                                                const QStringList& ids,
                                                const std::vector<BatchColumn>& columns,
                                                bool complete, BatchForm form)
{
    AccountBatch batch;
    batch.m_store = this;
    batch.m_complete = complete;
    batch.m_rowOf.assign(size_t(ids.size()), -1);
    // Place 0 is the ID's place in the batch and 1 the row's rowid; the columns follow.
    QStringList selected = {QStringLiteral("L.n"), QStringLiteral("A.rowid")};
    for (const BatchColumn& c : columns) {
        const int index = int(selected.size());
        selected << QStringLiteral("A.") + c.name;
        batch.m_columns.emplace_back(index, c.property);
        if (c.posting)
            batch.m_posting.push_back(index);
    }
    if (ids.isEmpty()) {
        batch.m_rows = std::make_shared<RecordSet>();
        return batch;
    }
    // The IDs travel as one bound text, a JSON array whose places json_each numbers from 0:
    // one statement for every batch, prepared once. Each ID comes out as text and the join
    // compares it with the key column as "key = ?" does.
    const QString sql = QStringLiteral("With L(n, k) as (select key, value from json_each(?)) "
                                       "Select ") +
                        selected.join(QStringLiteral(", ")) + QStringLiteral(" from L join ") +
                        table + QStringLiteral(" A on A.") + key + QStringLiteral(" = L.k");
    const QByteArray list = jsonTexts(ids);
    if (form == BatchForm::Utf8) {
        // Each row's cells go into one buffer as the engine hands them; only a floating-point
        // number is made text here, as text() would make it.
        auto cells = std::make_shared<CellRows>(int(selected.size()));
        std::vector<qint64> rowids;
        const auto each = [&](const DbConnection::Row& row) {
            const qint64 place = row.integer(0);
            if (place < 0 || place >= ids.size())
                return;
            qsizetype& at = batch.m_rowOf[size_t(place)];
            const qint64 rowid = row.integer(1);
            if (at < 0 || rowid < rowids[size_t(at)])
                at = qsizetype(rowids.size());
            rowids.push_back(rowid);
            QByteArray& text = cells->text();
            cells->endCell();
            cells->endCell();
            for (int c = 2; c < cells->columns(); ++c) {
                // The storage first: reading a cell as text may change what the engine says.
                // Numbers are written here, as text() writes them (the engine's own text of a
                // whole number is the same, and slower to make).
                switch (row.storage(c)) {
                case DbConnection::Storage::Real:
                    RecordSet::appendRealText(text, row.real(c));
                    break;
                case DbConnection::Storage::Integer: {
                    char number[24];
                    text.append(number, std::to_chars(number, number + sizeof number,
                                                      row.integer(c))
                                                .ptr -
                                            number);
                    break;
                }
                case DbConnection::Storage::Null:
                    break;
                default:
                    text.append(row.utf8(c));
                }
                cells->endCell();
            }
        };
        DbConnection::Repeated* query = repeated(sql);
        if (!query || !query->select({QByteArrayView(list)}, each))
            return std::nullopt;
        batch.m_utf8 = std::move(cells);
        return batch;
    }
    auto rows = isOpen() ? RBData->select(sql, {QString::fromUtf8(list)}) : nullptr;
    if (!rows)
        return std::nullopt;
    // Of the rows of one place, the first in the table (the lowest rowid) is the one a single
    // load would take.
    const auto& cells = rows->rows();
    for (qsizetype row = 0; row < qsizetype(cells.size()); ++row) {
        qsizetype& at = batch.m_rowOf[size_t(cells[size_t(row)][0].toLongLong())];
        if (at < 0 || cells[size_t(row)][1].toLongLong() < cells[size_t(at)][1].toLongLong())
            at = row;
    }
    batch.m_rows = std::move(rows);
    return batch;
}

std::optional<KVB::AccountBatch> KVB::StudentBatch(const QStringList& ids,
                                                   const std::vector<QString App::*>& only,
                                                   BatchForm form)
{
    ServerConnectCheck();
    std::vector<BatchColumn> columns;
    for (const StudentColumn& c : kStudentColumns) {
        if (only.empty() || std::find(only.begin(), only.end(), c.property) != only.end())
            columns.push_back({column(c).toString(), c.property, c.posting});
    }
    auto batch = readBatch(QStringLiteral("Students"), QStringLiteral("ID"), ids, columns,
                           only.empty() && form == BatchForm::Values, form);
    if (!batch) {
        Records::endRun(Records::accessFailure(QStringLiteral("GetSingleRecord."),
                                               QStringLiteral("  "), QStringLiteral("record"),
                                               ids.value(0), false));
        return std::nullopt;
    }
    batch->m_students = true;
    batch->m_allPosting = qsizetype(batch->m_posting.size()) ==
                          std::count_if(std::begin(kStudentColumns), std::end(kStudentColumns),
                                        [](const StudentColumn& c) { return c.posting; });
    return batch;
}

bool KVB::StudentBatches(const QStringList& ids, const std::vector<QString App::*>& only,
                         const EachBatch& each)
{
    const std::vector<qsizetype> order = batchOrder(ids);
    for (auto start = order.begin(); start != order.end();) {
        const auto end = order.end() - start > kBatchIDs ? start + kBatchIDs : order.end();
        const std::vector<qsizetype> places(start, end);
        QStringList chunk;
        for (const qsizetype at : places)
            chunk << ids.at(at);
        const auto batch = StudentBatch(chunk, only);
        if (!batch || !each(*batch, places))
            return false;
        start = end;
    }
    return true;
}

bool KVB::AccountBatch::found(qsizetype i) const
{
    return i >= 0 && i < qsizetype(m_rowOf.size()) && m_rowOf[size_t(i)] >= 0;
}

int KVB::AccountBatch::columnOf(QString App::*property) const
{
    for (const auto& [index, filled] : m_columns) {
        if (filled == property)
            return index;
    }
    return -1;
}

QByteArrayView KVB::AccountBatch::utf8(qsizetype i, int column) const
{
    if (!m_utf8 || !found(i) || column < 0 || column >= m_utf8->columns())
        return {};
    return m_utf8->cell(size_t(m_rowOf[size_t(i)]), column);
}

QString KVB::AccountBatch::text(qsizetype i, int column) const
{
    if (m_utf8)
        return found(i) && column >= 0 ? QString::fromUtf8(utf8(i, column)) : QString();
    if (!found(i) || column < 0)
        return QString();
    const QVariant& cell = m_rows->rows()[size_t(m_rowOf[size_t(i)])][size_t(column)];
    return RecordSet::cellText(cell);
}

void KVB::AccountBatch::load(qsizetype i) const
{
    if (m_complete)
        loadRead(i);
}

void KVB::AccountBatch::loadRead(qsizetype i) const
{
    if (!found(i) || !m_rows)
        return;
    class App& app = App();
    const std::vector<QVariant>& cells = m_rows->rows()[size_t(m_rowOf[size_t(i)])];
    // Each cell is made text once (figures are the slow ones); the posting state shares it.
    QStringList posting;
    posting.reserve(qsizetype(m_posting.size()));
    for (const auto& [index, property] : m_columns) {
        app.*property = RecordSet::cellText(cells[size_t(index)]);
        if (m_students && m_allPosting &&
            std::find(m_posting.begin(), m_posting.end(), index) != m_posting.end())
            posting << app.*property;
    }
    if (m_students && m_allPosting)
        m_store->rememberPosting(app.ID, posting);
}

KVB::AccountTexts KVB::CurrentAccount()
{
    return PropertyTexts::take(kStudentColumns);
}

void KVB::SetCurrentAccount(const AccountTexts& texts)
{
    PropertyTexts::put(kStudentColumns, texts);
}

KVB::FiguresSaved KVB::writeOpenedRow(
    const QString& table, const RecordSet& row, const std::vector<OpenedColumn>& columns,
    const std::vector<QString App::*>& edited,
    const std::function<QString(const QString& column, const QString& text)>& asSaved,
    std::vector<ChangedMeanwhile>* changed)
{
    QStringList sets;
    QVariantList values;
    std::vector<ChangedMeanwhile> meanwhile;
    for (const OpenedColumn& c : columns) {
        const QString stored = row.text(c.name);
        const bool changedHere =
            std::find(edited.begin(), edited.end(), c.property) != edited.end();
        switch (Records::columnSave(changedHere, c.value, c.opened, stored,
                                    row.field(c.name).isNull(), asSaved(c.name, stored))) {
        case Records::ColumnSave::Skip:
            continue;
        case Records::ColumnSave::Conflict:
            meanwhile.push_back({c.name, stored});
            continue;
        case Records::ColumnSave::Write:
            break;
        }
        sets << c.name + QStringLiteral(" = ?");
        values << c.value;
    }
    if (!meanwhile.empty()) {
        if (changed)
            *changed = std::move(meanwhile);
        return FiguresSaved::Stale;
    }
    if (sets.isEmpty())
        return FiguresSaved::Saved;
    values << row.field(0);
    return RBData->execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") +
                               sets.join(QStringLiteral(", ")) +
                               QStringLiteral(" WHERE rowid = ?"),
                           values)
               ? FiguresSaved::Saved
               : FiguresSaved::Failed;
}

QString App::*KVB::accountProperty(size_t column)
{
    return column < kStudentColumnCount ? kStudentColumns[column].property : nullptr;
}

bool KVB::SaveOpenRecord(const QString& id, LoadedBy loaded)
{
    ServerConnectCheck();
    if (!isOpen()) {
        Records::endRun(Records::accessFailure(QStringLiteral("SaveOpenRecord."),
                                               QStringLiteral(" "), QStringLiteral("record"), id,
                                               false));
        return false;
    }
    return writeStudent(id, loaded, nullptr, nullptr, nullptr) == FiguresSaved::Saved;
}

KVB::FiguresSaved KVB::SaveOpenRecord(const QString& id, const AccountTexts& opened,
                                      const std::vector<QString App::*>& edited,
                                      std::vector<ChangedMeanwhile>* changed)
{
    ServerConnectCheck();
    if (!isOpen()) {
        Records::endRun(Records::accessFailure(QStringLiteral("SaveOpenRecord."),
                                               QStringLiteral(" "), QStringLiteral("record"), id,
                                               false));
        return FiguresSaved::Failed;
    }
    return writeStudent(id, LoadedBy::AnyLoad, &opened, &edited, changed);
}

KVB::FiguresSaved KVB::writeStudent(const QString& id, LoadedBy loadedBy,
                                    const AccountTexts* opened,
                                    const std::vector<QString App::*>* edited,
                                    std::vector<ChangedMeanwhile>* changed)
{
    class App& app = App();
    const QString location = QStringLiteral("SaveOpenRecord");
    // The row is read and written under the write lock: nothing another office stores can
    // come between the comparison and the write.
    StoreTransaction transaction(RBData.get(), location);
    if (!transaction.begun()) {
        CheckError(location, 1);
        return FiguresSaved::Failed;
    }
    const auto rows = RBData->select(kSelectStudent, {id});
    CheckError(location, 1);
    const bool complete =
        rows &&
        std::all_of(std::begin(kStudentColumns), std::end(kStudentColumns),
                    [&](const StudentColumn& c) { return rows->columnIndex(column(c)) >= 0; });
    if (!complete) {
        Records::endRun(Records::accessFailure(QStringLiteral("SaveOpenRecord."),
                                               QStringLiteral(" "), QStringLiteral("record"), id,
                                               false));
        return FiguresSaved::Failed;
    }
    // No row is made for an account that is not there.
    if (rows->rowCount() == 0)
        return FiguresSaved::Missing;

    const QString rowID = rows->text(QStringLiteral("ID"));
    const auto loaded = m_loadedPosting.find(rowID);
    // What the caller started from: the window's own copy, or the latest load of the account.
    // Without either, every column is written from the properties.
    const AccountTexts* base =
        opened ? opened
               : (m_lastLoad && m_lastLoad->first == rowID ? &m_lastLoad->second : nullptr);
    QStringList sets;
    QVariantList values;
    QStringList conflicts;
    std::vector<ChangedMeanwhile> meanwhile;
    // The figures as the row holds them once written: the stored ones, and those written.
    QStringList savedFigures;
    int posting = 0;
    for (size_t i = 0; i < kStudentColumnCount; ++i) {
        const StudentColumn& c = kStudentColumns[i];
        if (c.save == OnSave::Never)
            continue;
        const QString current = app.*c.property;
        const QString stored = rows->text(column(c));
        if (c.posting && opened) {
            if (sameFigure((*opened)[i], current)) {
                savedFigures << stored;
                continue;
            }
            // Changed here, and also by a posting since the account was opened.
            if (!sameFigure(stored, (*opened)[i])) {
                conflicts << column(c).toString();
                continue;
            }
        } else if (c.posting && loaded != m_loadedPosting.end()) {
            const int at = posting;
            // A figure set back to what an older load saw is a change when the caller's own
            // load is the latest one.
            const bool unchanged =
                loadedBy == LoadedBy::LatestLoad
                    ? sameFigure(loaded->second.latest.at(at), current)
                    : std::any_of(loaded->second.seen.begin(), loaded->second.seen.end(),
                                  [&](const QStringList& seen) {
                                      return sameFigure(seen.at(at), current);
                                  });
            if (unchanged) {
                savedFigures << stored;
                ++posting;
                continue;
            }
            // Changed here, and also by a posting since the account was loaded.
            if (!sameFigure(stored, loaded->second.latest.at(at))) {
                conflicts << column(c).toString();
                ++posting;
                continue;
            }
        } else if (!c.posting && base) {
            // Only what the caller changed is written, and only over what it started from:
            // another office's change to another column stays, one to this column refuses.
            const QString& start = (*base)[i];
            const QString value = forSave(c, current);
            const bool changedHere =
                edited ? std::find(edited->begin(), edited->end(), c.property) != edited->end()
                       : value != forSave(c, start);
            const Records::ColumnSave save =
                Records::columnSave(changedHere, value, start, stored,
                                    rows->field(column(c)).isNull(), forSave(c, stored));
            if (save == Records::ColumnSave::Conflict)
                meanwhile.push_back({column(c).toString(), stored});
            if (save != Records::ColumnSave::Write)
                continue;
        }
        if (c.posting)
            ++posting;
        sets << column(c).toString() + QStringLiteral(" = ?");
        values << forSave(c, current);
        if (c.posting)
            savedFigures << values.last().toString();
    }
    CheckError(location, 2);
    CheckError(location, 3);
    if (!conflicts.isEmpty() || !meanwhile.empty()) {
        if (changed) {
            for (const QString& figure : conflicts)
                meanwhile.push_back({figure, rows->text(figure)});
            *changed = std::move(meanwhile);
            return FiguresSaved::Stale;
        }
        QStringList said;
        if (!conflicts.isEmpty())
            said << QStringLiteral("A posting changed its ") +
                        conflicts.join(QStringLiteral(", ")) +
                        QStringLiteral(" after it was opened.");
        for (const ChangedMeanwhile& other : meanwhile)
            said << QStringLiteral("Another office changed its ") + other.column +
                        QStringLiteral(" to ") +
                        (other.now.isEmpty() ? QStringLiteral("nothing") : other.now) +
                        QStringLiteral(" after it was opened.");
        StoreNotices::message(QStringLiteral("The account ") + rowID +
                                  QStringLiteral(" was not saved.") + QChar(13) +
                                  said.join(QLatin1Char(' ')) +
                                  QStringLiteral(" Open the account again and repeat the change."),
                              StoreNotices::Kind::Caution);
        return FiguresSaved::Stale;
    }
    bool written = true;
    if (!sets.isEmpty()) {
        values << rows->field(0);
        written = RBData->execute(QStringLiteral("Update Students set ") +
                                      sets.join(QStringLiteral(", ")) +
                                      QStringLiteral(" where rowid = ?"),
                                  values);
    }
    CheckError(location, 4);
    CheckError(location, 5);
    written = written && transaction.commit();
    // The same figure in another text form ("20.50" stored as 20.5) compares as equal later.
    if (written)
        rememberPosting(rowID, savedFigures);
    // A later save starts from its own load again.
    if (written && m_lastLoad && m_lastLoad->first == rowID)
        m_lastLoad.reset();
    CheckError(location, 99);
    return written ? FiguresSaved::Saved : FiguresSaved::Failed;
}

KVB::FiguresSaved KVB::SaveOpenRecord(const QString& id, const QString& name,
                                      const std::vector<FigureChange>& changes, QStringList* stale)
{
    ServerConnectCheck();
    if (!isOpen())
        return FiguresSaved::Failed;
    const QString location = QStringLiteral("SaveOpenRecord");
    StoreTransaction transaction(RBData.get(), location);
    const auto rows = transaction.begun() ? RBData->select(kSelectStudent, {id}) : nullptr;
    if (!rows) {
        CheckError(location, 1);
        return FiguresSaved::Failed;
    }
    if (rows->rowCount() == 0)
        return FiguresSaved::Missing;
    QStringList sets;
    QVariantList values;
    QStringList conflicts;
    for (const FigureChange& change : changes) {
        const auto c =
            std::find_if(std::begin(kStudentColumns), std::end(kStudentColumns),
                         [&](const StudentColumn& s) { return s.property == change.property; });
        if (c == std::end(kStudentColumns) || c->save == OnSave::Never)
            return FiguresSaved::Failed;
        // Overwriting a figure a posting changed since the load would lose that posting.
        if (!sameFigure(rows->text(column(*c)), change.loaded)) {
            conflicts << column(*c).toString();
            continue;
        }
        sets << column(*c).toString() + QStringLiteral(" = ?");
        values << forSave(*c, change.value);
    }
    if (!conflicts.isEmpty()) {
        if (stale)
            *stale = conflicts;
        return FiguresSaved::Stale;
    }
    const QString rowID = rows->text(QStringLiteral("ID"));
    const QString date = Dates::sqlDate(Dates::today());
    for (const FigureChange& change : changes) {
        if (!AddHistoryRecord(rowID, name, change.code, change.value, QString(), date, QString(),
                              QString(), 0, QString()))
            return FiguresSaved::Failed;
    }
    if (!sets.isEmpty()) {
        values << rows->field(0);
        if (!RBData->execute(QStringLiteral("Update Students set ") +
                                 sets.join(QStringLiteral(", ")) +
                                 QStringLiteral(" where rowid = ?"),
                             values)) {
            CheckError(location, 4);
            return FiguresSaved::Failed;
        }
    }
    if (!transaction.commit()) {
        CheckError(location, 5);
        return FiguresSaved::Failed;
    }
    // The account as now stored is a state a later save of any window may start from.
    if (const auto saved = RBData->select(kSelectStudent, {id}); saved && saved->rowCount() > 0)
        rememberPosting(rowID, postingValues(*saved));
    return FiguresSaved::Saved;
}

// ---- A run over many accounts ---------------------------------------------------------------

namespace {

size_t placeOf(QString App::*property)
{
    for (size_t i = 0; i < kStudentColumnCount; ++i) {
        if (kStudentColumns[i].property == property)
            return i;
    }
    return kStudentColumnCount;
}

// Whether writing this text into a column leaves the value it holds as it is: text equal to
// the text it holds, or in a column that stores number text as a number, the plain decimal
// form of the whole number it holds. Anything else (a NULL, a floating-point value, text that
// a column of numbers might read as one) counts as a change, and is written as it always was.
bool keepsValue(const QVariant& stored, const QString& written, bool numeric)
{
    switch (stored.typeId()) {
    case QMetaType::QString: {
        if (*static_cast<const QString*>(stored.constData()) != written)
            return false;
        if (!numeric || written.isEmpty())
            return true;
        // A number's text may stand in such a column only if the engine did not read it as one.
        bool number = false;
        written.toDouble(&number);
        const QChar first = written.front();
        return !number && !first.isDigit() && !first.isSpace() && first != QLatin1Char('-') &&
               first != QLatin1Char('+') && first != QLatin1Char('.');
    }
    case QMetaType::LongLong:
        return numeric && RowValues::plainWhole(written) == stored.toLongLong();
    default:
        return false;
    }
}

} // namespace

const QString& KVB::StoredAccount::text(size_t column) const
{
    if (m_texts.size() != values.size())
        m_texts.resize(values.size());
    std::optional<QString>& text = m_texts[column];
    if (!text)
        text = RecordSet::cellText(values[column]);
    return *text;
}

QString KVB::StoredAccount::text(QString App::*property) const
{
    const size_t at = placeOf(property);
    return at < values.size() ? text(at) : QString();
}

void KVB::StoredAccount::fill(const StoredAccount& whole)
{
    for (size_t i = 0; i < values.size() && i < whole.values.size(); ++i) {
        if (!(read >> i & 1)) {
            values[i] = whole.values[i];
            if (i < m_texts.size())
                m_texts[i].reset();
        }
    }
    read |= whole.read;
}

quint64 KVB::columnsToSave(const std::vector<QString App::*>& figures)
{
    // Every field a save rewrites (a figure as read is left alone), and these figures.
    quint64 columns = 0;
    for (size_t i = 0; i < kStudentColumnCount; ++i) {
        const StudentColumn& c = kStudentColumns[i];
        if (!c.posting ||
            std::find(figures.begin(), figures.end(), c.property) != figures.end())
            columns |= quint64(1) << i;
    }
    return columns;
}

quint64 KVB::propertyColumns(const std::vector<QString App::*>& properties)
{
    quint64 columns = 0;
    for (QString App::*property : properties) {
        if (const size_t at = placeOf(property); at < kStudentColumnCount)
            columns |= quint64(1) << at;
    }
    return columns;
}

namespace {
// A failed read of an account, told as a load or as a count tells it.
void accountReadFailed(const QString& id, KVB::ReadFailure told, bool* failed)
{
    const KVB& store = *App().RDB;
    // A statement sent ahead of the read failed, and the read was not run: the one who sent it
    // says what became of it. A lost server is said as such, once: no count or record of it is
    // true.
    if (store.RBData && store.RBData->failedTicket() != 0) {
        // Left to the sender.
    } else if (App().RDB->sayIfLost()) {
        // Said.
    } else if (told == KVB::ReadFailure::AsLoad) {
        Records::endRun(Records::accessFailure(QStringLiteral("GetSingleRecord."),
                                               QStringLiteral("  "), QStringLiteral("record"), id,
                                               false));
    } else {
        StoreNotices::message(QStringLiteral("0"));
        StoreNotices::message(QStringLiteral("there are no matches"));
    }
    if (failed)
        *failed = true;
}
} // namespace

DbConnection::Repeated* KVB::accountSelect(quint64 columns)
{
    thread_local std::unordered_map<quint64, ShapedStatement> selects;
    return repeated(selects[columns], [columns] {
        QStringList names;
        for (size_t i = 0; i < kStudentColumnCount; ++i) {
            if (columns >> i & 1)
                names << column(kStudentColumns[i]).toString();
        }
        return QStringLiteral("Select rowid, ") + names.join(QStringLiteral(", ")) +
               QStringLiteral(" from Students where ID = ?");
    });
}

bool KVB::ReadAccountInto(const QString& id, quint64 columns, bool* failed, ReadFailure told)
{
    columns &= kWholeAccount;
    ServerConnectCheck();
    if (failed)
        *failed = false;
    DbConnection::Repeated* query = accountSelect(columns);
    thread_local RowValues values;
    values.clear();
    values.columnText(id, true);
    // The texts wait until the read has succeeded: a failed read leaves the properties alone.
    // Only the columns read are written: the others are never looked at.
    thread_local std::vector<QString> texts(kStudentColumnCount);
    bool found = false;
    // Of two rows of one number (which the key allows none of), the first.
    const bool read =
        query && query->selectFirst(values.values(), [&](const DbConnection::Row& row) {
            found = true;
            int at = 1;
            for (size_t i = 0; i < kStudentColumnCount; ++i) {
                if (columns >> i & 1)
                    row.cellTextInto(at++, texts[i]);
            }
        });
    if (!read) {
        accountReadFailed(id, told, failed);
        return false;
    }
    // An account a window holds is read by ReadAccount, which keeps its figures for that
    // window's later save.
    static const size_t idAt = placeOf(&App::ID);
    if (found && (columns >> idAt & 1) && m_loadedPosting.count(texts[idAt])) {
        const std::optional<StoredAccount> account = ReadAccount(id, columns, failed, told);
        if (!account)
            return false;
        for (size_t i = 0; i < kStudentColumnCount; ++i)
            texts[i] = account->text(i);
    }
    if (!found)
        return false;
    // Swapped, not moved: the property's old text is the room the next read writes into.
    class App& app = App();
    for (size_t i = 0; i < kStudentColumnCount; ++i) {
        if (columns >> i & 1)
            std::swap(app.*(kStudentColumns[i].property), texts[i]);
    }
    return true;
}

std::optional<KVB::StoredAccount> KVB::ReadAccount(const QString& id, quint64 columns,
                                                   bool* failed, ReadFailure told)
{
    ServerConnectCheck();
    if (failed)
        *failed = false;
    columns &= kWholeAccount;
    DbConnection::Repeated* query = accountSelect(columns);
    thread_local RowValues values;
    values.clear();
    values.columnText(id, true);
    std::optional<StoredAccount> account;
    // Of two rows of one number (which the key allows none of), the first.
    const bool read =
        query && query->selectFirst(values.values(), [&](const DbConnection::Row& row) {
            account.emplace();
            account->rowid = row.value(0);
            account->read = columns;
            account->values.resize(kStudentColumnCount);
            int at = 1;
            for (size_t i = 0; i < kStudentColumnCount; ++i) {
                if (columns >> i & 1)
                    account->values[i] = row.value(at++);
            }
        });
    if (!read) {
        accountReadFailed(id, told, failed);
        return std::nullopt;
    }
    // The figures of an account a window has loaded are kept, for that window's later save; a
    // run over thousands of accounts that no window holds keeps none of them.
    if (account && m_loadedPosting.count(account->text(&App::ID))) {
        if (columns != kWholeAccount) {
            if (const std::optional<StoredAccount> whole = ReadAccount(id))
                account->fill(*whole);
        }
        QStringList posting;
        for (size_t i = 0; i < kStudentColumnCount; ++i) {
            if (kStudentColumns[i].posting)
                posting << account->text(i);
        }
        rememberPosting(account->text(&App::ID), posting);
    }
    return account;
}

void KVB::LoadAccount(const StoredAccount& account, const std::vector<QString App::*>& keep)
{
    // The read gave it whole: GetSingleRecord's checks after each column find no failure.
    class App& app = App();
    for (size_t i = 0; i < kStudentColumnCount; ++i) {
        QString App::*property = kStudentColumns[i].property;
        if (std::find(keep.begin(), keep.end(), property) == keep.end())
            app.*property = account.text(i);
    }
}

bool KVB::SaveAccount(const StoredAccount& account, const std::vector<QString App::*>& changed,
                      const std::vector<FigureChange>& figures)
{
    ServerConnectCheck();
    const QString id = account.text(&App::ID);
    if (!isOpen()) {
        Records::endRun(Records::accessFailure(QStringLiteral("SaveOpenRecord."),
                                               QStringLiteral(" "), QStringLiteral("record"), id,
                                               false));
        return false;
    }
    const class App& app = App();
    const QString location = QStringLiteral("SaveOpenRecord");
    const std::array<bool, kStudentColumnCount>& numeric = numericStudentColumns();
    // The columns written (a bit for each) and what each is given: a changed property its
    // value, every other field what it held, as a save of the whole record rewrites it.
    quint64 shape = 0;
    std::array<QString, kStudentColumnCount> written;
    for (size_t at = 0; at < kStudentColumnCount; ++at) {
        const StudentColumn& c = kStudentColumns[at];
        if (c.save == OnSave::Never)
            continue;
        const bool isChanged =
            std::find(changed.begin(), changed.end(), c.property) != changed.end();
        // A figure as it was read is left as stored.
        if (c.posting && (!isChanged || sameFigure(account.text(at), app.*c.property)))
            continue;
        if (!(account.read >> at & 1))
            return false; // not read: what it holds is not known
        QString value = forSave(c, isChanged ? app.*c.property : account.text(at));
        if (!c.posting && keepsValue(account.values[at], value, numeric[at]))
            continue;
        shape |= quint64(1) << at;
        written[at] = std::move(value);
    }
    for (const FigureChange& change : figures) {
        const size_t at = placeOf(change.property);
        if (at == kStudentColumnCount || kStudentColumns[at].save == OnSave::Never)
            return false;
        shape |= quint64(1) << at;
        written[at] = forSave(kStudentColumns[at], change.value);
    }
    if (shape == 0)
        return true;
    // Outside any transaction the account is read again and written in a savepoint of its
    // own: a posting made since the read is kept, and the save refused.
    const bool inTransaction = RBData->inTransaction();
    std::optional<StoreTransaction> alone;
    if (!inTransaction) {
        alone.emplace(RBData.get(), location);
        if (!alone->begun()) {
            CheckError(location, 1);
            return false;
        }
        const std::optional<StoredAccount> now = ReadAccount(id);
        if (!now)
            return false;
        for (size_t i = 0; i < kStudentColumnCount; ++i) {
            if (kStudentColumns[i].posting && (account.read >> i & 1) &&
                !sameFigure(now->text(i), account.text(i)))
                return false;
        }
    }
    // The figures' history rows go first and the account last, and a write that fails takes
    // back the rows written before it: the account changes whole, with its rows, or not at all.
    // (A savepoint around them would copy every page they touch aside, for each account.)
    std::vector<qint64> added;
    const auto takeBack = [this, &added] {
        for (const qint64 row : added)
            RBData->execute(QStringLiteral("DELETE FROM History WHERE rowid = ?"), {row});
        return false;
    };
    // Today's date from the history's own clock, which finds the local time once a second:
    // a run over a district writes thousands of rows a second.
    const QString date = figures.empty() ? QString() : SaveDate().left(10);
    for (const FigureChange& change : figures) {
        if (!AddHistoryRecord(id, QString(), change.code, change.value, QString(), date, QString(),
                              QString(), 0, QString()))
            return takeBack();
        added.push_back(RBData->lastInsertRowId());
    }
    // An update of these columns is made once for the run, its values bound in their types.
    thread_local std::unordered_map<quint64, ShapedStatement> updates;
    DbConnection::Repeated* update = repeated(updates[shape], [shape] {
        QStringList sets;
        for (size_t i = 0; i < kStudentColumnCount; ++i) {
            if (shape >> i & 1)
                sets << column(kStudentColumns[i]).toString() + QStringLiteral(" = ?");
        }
        return QStringLiteral("Update Students set ") + sets.join(QStringLiteral(", ")) +
               QStringLiteral(" where rowid = ?");
    });
    thread_local RowValues values;
    values.clear();
    for (size_t i = 0; i < kStudentColumnCount; ++i) {
        if (shape >> i & 1)
            values.columnText(written[i], numeric[i]);
    }
    values.integer(account.rowid.toLongLong());
    const bool saved = update && update->run(values.values());
    // The checks of the whole record's save, which tell a failure at each of its steps.
    CheckError(location, 4);
    CheckError(location, 5);
    CheckError(location, 99);
    if (!saved)
        return takeBack();
    if (alone && !alone->commit()) {
        CheckError(location, 5);
        return false;
    }
    // The account as now stored is a state that a window holding it may save from.
    if (m_loadedPosting.count(id)) {
        if (const auto now = RBData->select(kSelectStudent, {id}); now && now->rowCount() > 0)
            rememberPosting(id, postingValues(*now));
    }
    return true;
}

// ---- Look-ups -----------------------------------------------------------------------------

bool KVB::mayRead(const SqlQuery& query)
{
    if (!isOpen())
        return false;
    if (!query.readsOnly()) {
        StoreNotices::message(QStringLiteral("The search was refused: a search may only read, in "
                                             "one statement."),
                              StoreNotices::Kind::Stop);
        return false;
    }
    return true;
}

std::unique_ptr<RecordSet> KVB::selectReading(const SqlQuery& query)
{
    return mayRead(query) ? RBData->select(query.sql, query.params) : nullptr;
}

std::optional<ListModel::Rows>
KVB::readListColumns(const SqlQuery& query, const QStringList& names,
                     const std::function<bool(const DbConnection::Row&)>& keep)
{
    if (!mayRead(query))
        return std::nullopt;
    return readListColumnsOn(*RBData, query, names, keep);
}

std::optional<ListModel::Rows>
KVB::readListColumnsOn(DbConnection& db, const SqlQuery& query, const QStringList& names,
                       const std::function<bool(const DbConnection::Row&)>& keep)
{
    std::optional<BuiltColumns> built = readListBuildersOn(db, query, names, keep);
    if (!built)
        return std::nullopt;
    ListModel::Rows listed;
    for (ListModel::ColumnBuilder& column : *built)
        listed.columns.push_back(column.take(listed));
    return listed;
}

std::optional<KVB::BuiltColumns>
KVB::readListBuildersOn(DbConnection& db, const SqlQuery& query, const QStringList& names,
                        const std::function<bool(const DbConnection::Row&)>& keep,
                        size_t expected)
{
    BuiltColumns built(size_t(names.size()));
    for (ListModel::ColumnBuilder& column : built)
        column.reserve(expected);
    std::vector<int> columns;
    const bool read = db.selectEach(query.sql, query.params, [&](const DbConnection::Row& row) {
        if (columns.empty())
            for (const QString& name : names)
                columns.push_back(row.columnIndex(name));
        if (keep && !keep(row))
            return;
        for (size_t c = 0; c < columns.size(); ++c) {
            const int column = columns[c];
            // Texts and numbers go straight in; other values as they show as text.
            const DbConnection::Row::Plain cell = row.plain(column);
            switch (cell.storage) {
            case DbConnection::Storage::Text:
                built[c].appendUtf8(cell.text);
                break;
            case DbConnection::Storage::Integer:
                built[c].appendNumber(cell.number);
                break;
            default:
                built[c].append(row.cellText(column));
                break;
            }
        }
    });
    if (!read)
        return std::nullopt;
    return built;
}

std::unique_ptr<RecordSet> KVB::FindStudents(const NameIndex::Search& search)
{
    ServerConnectCheck();
    if (!isOpen())
        return nullptr;
    return m_studentNames.find(*RBData, search);
}

void KVB::ManyNameWrites()
{
    if (isOpen())
        m_studentNames.unwatch(*RBData);
}

qint64 KVB::CountStudentCursor(const SqlQuery& query)
{
    ServerConnectCheck();
    // The rows are counted as they are read, none kept: a count of a whole district reads
    // 50,000 of them.
    qint64 count = 0;
    if (!mayRead(query) || !RBData->selectEach(query.sql, query.params,
                                               [&count](const DbConnection::Row&) { ++count; })) {
        if (!sayIfLost()) {
            StoreNotices::message(QStringLiteral("0"));
            StoreNotices::message(QStringLiteral("there are no matches"));
        }
        return 0;
    }
    CheckError(QStringLiteral("countStudentCursor"), 1);
    return count;
}

qint64 KVB::CountStudentsWithID(const QString& id)
{
    ServerConnectCheck();
    thread_local RowValues values;
    values.clear();
    values.columnText(id, true);
    qint64 count = 0;
    thread_local ShapedStatement shape;
    DbConnection::Repeated* query =
        repeated(shape, [] { return QStringLiteral("Select rowid, ID from Students where ID = ?"); });
    if (!query ||
        !query->selectFirst(values.values(), [&count](const DbConnection::Row&) { ++count; })) {
        if (!sayIfLost()) {
            StoreNotices::message(QStringLiteral("0"));
            StoreNotices::message(QStringLiteral("there are no matches"));
        }
        return 0;
    }
    CheckError(QStringLiteral("countStudentCursor"), 1);
    return count;
}

bool KVB::UpdateStudentTexts(const QString& id, const QStringList& columns,
                             const QStringList& texts, std::optional<qint64> rowid)
{
    struct Shape {
        ShapedStatement statement;
        // Which columns read numbers, for the connection the statement was made for.
        std::vector<bool> numeric;
        quint64 generation = 0;
    };
    thread_local std::unordered_map<QString, Shape> updates;
    // A run writes the same columns line after line: the last shape is found without making
    // its key again.
    thread_local QStringList lastColumns;
    thread_local bool lastByRowid = false;
    thread_local Shape* last = nullptr;
    if (!last || lastByRowid != rowid.has_value() || lastColumns != columns) {
        const QString key = (rowid ? QStringLiteral("rowid:") : QStringLiteral("ID:")) +
                            columns.join(QLatin1Char(','));
        last = &updates[key];
        lastColumns = columns;
        lastByRowid = rowid.has_value();
    }
    Shape& shape = *last;
    DbConnection::Repeated* update = repeated(shape.statement, [&columns, &rowid] {
        QStringList sets;
        for (const QString& name : columns)
            sets << name + QStringLiteral(" = ?");
        return QStringLiteral("Update Students set ") + sets.join(QStringLiteral(", ")) +
               (rowid ? QStringLiteral(" where rowid = ?") : QStringLiteral(" where ID = ?"));
    });
    if (!update)
        return false;
    if (shape.numeric.empty() || shape.generation != shape.statement.generation) {
        const QSet<QString>& numeric = numericColumns(QStringLiteral("Students"));
        shape.numeric.resize(size_t(columns.size()));
        for (qsizetype i = 0; i < columns.size(); ++i)
            shape.numeric[size_t(i)] = numeric.contains(columns[i].toLower());
        shape.generation = shape.statement.generation;
    }
    thread_local RowValues values;
    values.clear();
    for (qsizetype i = 0; i < columns.size(); ++i)
        values.columnText(texts[i], shape.numeric[size_t(i)]);
    if (rowid)
        values.integer(*rowid);
    else
        values.columnText(id, true);
    return update->run(values.values());
}

std::optional<QStringList> KVB::ReadStudentTexts(const QString& id, const QStringList& columns,
                                                 qint64* rowid, bool* found)
{
    thread_local std::unordered_map<QString, ShapedStatement> selects;
    // As for the update: a run reads the same columns for every line.
    thread_local QStringList lastColumns;
    thread_local ShapedStatement* last = nullptr;
    if (!last || lastColumns != columns) {
        last = &selects[columns.join(QLatin1Char(','))];
        lastColumns = columns;
    }
    DbConnection::Repeated* query = repeated(*last, [&columns] {
        return QStringLiteral("Select rowid") +
               (columns.isEmpty() ? QString()
                                  : QStringLiteral(", ") + columns.join(QStringLiteral(", "))) +
               QStringLiteral(" from Students where ID = ?");
    });
    thread_local RowValues values;
    values.clear();
    values.columnText(id, true);
    QStringList texts;
    bool any = false;
    const int count = int(columns.size());
    // Of two rows of one number (which the key allows none of), the first.
    const bool read =
        query && query->selectFirst(values.values(), [&](const DbConnection::Row& row) {
            any = true;
            if (rowid)
                *rowid = row.integer(0);
            texts.reserve(count);
            for (int i = 1; i <= count; ++i)
                texts << row.cellText(i);
        });
    if (found)
        *found = read && any;
    if (!read)
        return std::nullopt;
    return texts;
}

std::optional<QHash<QString, qint64>> KVB::CountStudentsByStatus()
{
    ServerConnectCheck();
    const auto rows = selectReading(SqlQuery(QStringLiteral(
        "SELECT upper(CAST(Status AS TEXT)), count(*) FROM Students GROUP BY Status")));
    if (!rows)
        return std::nullopt;
    // Grouped as stored, which the status index answers alone; "f" and "F" add up here.
    QHash<QString, qint64> counts;
    for (const auto& row : rows->rows())
        counts[row.at(0).toString()] += row.at(1).toLongLong();
    CheckError(QStringLiteral("countStudentCursor"), 1);
    return counts;
}

bool KVB::isaStudent(qint64 id)
{
    ServerConnectCheck();
    if (!isOpen())
        return false;
    const auto rows = RBData->select(QStringLiteral("Select ID from Students where ID = ?"), {id});
    if (!rows) {
        showEngineMessage();
        return false;
    }
    return rows->rowCount() > 0;
}

KVB::IDHolder KVB::HolderOfID(const QString& id)
{
    if (CountStudentCursor(
            SqlQuery(QStringLiteral("SELECT ID FROM Students WHERE ID = ?"), {id})) >= 1)
        return IDHolder::Student;
    if (FamilyCount(SqlQuery(QStringLiteral("SELECT FamilyID FROM Families WHERE FamilyID = ?"),
                             {id})) >= 1)
        return IDHolder::Family;
    // A deleted account leaves its history: an account given its number would inherit it. A
    // text with a "-" is no account number (the history reads it as a date).
    if (!id.contains(QLatin1Char('-')) && CountHistoryCursor(id) >= 1)
        return IDHolder::History;
    return IDHolder::None;
}

QHash<QString, std::pair<QString, QString>> KVB::StudentNames(const QStringList& ids)
{
    ServerConnectCheck();
    QHash<QString, std::pair<QString, QString>> names;
    if (!isOpen())
        return names;
    names.reserve(ids.size());
    // A few hundred bound values per statement keeps within every engine's limit; the rows go
    // straight into the names, with no record set between (a day of a district names
    // thousands of accounts).
    constexpr qsizetype kPerQuery = 500;
    for (qsizetype from = 0; from < ids.size(); from += kPerQuery) {
        QVariantList values;
        const QString marks = SqlQuery::inList(ids.mid(from, kPerQuery), values);
        const bool read = RBData->selectEach(
            QStringLiteral("SELECT ID, Last, First FROM Students WHERE ID IN (%1)").arg(marks),
            values, [&names](const DbConnection::Row& row) {
                names.insert(row.text(0), {row.text(1), row.text(2)});
            });
        if (!read) {
            showEngineMessage();
            return names;
        }
    }
    return names;
}

QString KVB::Gettrack(const QString& id)
{
    ServerConnectCheck();
    const QString location = QStringLiteral("GetTrack");
    const auto rows = isOpen() ? RBData->select(QStringLiteral("Select rowid, Track from "
                                                               "Students where ID = ?"),
                                                {id})
                               : nullptr;
    CheckError(location, 1);
    if (!rows) {
        CheckError(location, 2);
        App().NilException(2, QStringLiteral("GetTrack"));
        Records::endRun(Records::accessFailure(QStringLiteral("checking track."),
                                               QStringLiteral("  "), QStringLiteral("record"), id,
                                               false));
        return QStringLiteral("0");
    }
    if (rows->rowCount() == 0)
        return QStringLiteral("0");
    CheckError(location, 2);
    return rows->text(QStringLiteral("Track"));
}

std::optional<QString> KVB::FamilyIDOf(const QString& id)
{
    ServerConnectCheck();
    if (!isOpen())
        return std::nullopt;
    const auto rows =
        RBData->select(QStringLiteral("SELECT FamilyID FROM Students WHERE ID = ?"), {id});
    if (!rows) {
        CheckError(QStringLiteral("FamilyIDOf"), 1);
        return std::nullopt;
    }
    if (rows->rowCount() == 0)
        return QString();
    rows->moveFirst();
    return rows->text(0);
}

void KVB::SearchSingle(const QString& id)
{
    ServerConnectCheck();
    if (isOpen())
        RBData->select(QStringLiteral("Select * from Students where ID = ?"), {id});
}

// ---- One-column changes ---------------------------------------------------------------------

KVB::RowChange KVB::changeColumn(ShapedStatement& shape, const ColumnChange& change,
                                 const QString& id, const QString& value)
{
    ServerConnectCheck();
    if (!isOpen())
        return RowChange::Failed;
    // One statement, prepared once and bound without a text made for each value: the bulk
    // changes of the List Wizard run this for a whole school.
    DbConnection::Repeated* update = repeated(shape, [&change] {
        return QStringLiteral("Update Students set %1 = ? where ID = ?")
            .arg(QLatin1String(change.column));
    });
    thread_local RowValues values;
    values.clear();
    values.text(value).text(id);
    qint64 changed = 0;
    const bool written = writeAsOne(QString::fromLatin1(change.location), 2, [&] {
        const bool run = update && update->run(values.values());
        changed = RBData->changes();
        // The places are named only for a failure to report.
        if (RBData->error()) {
            CheckError(QString::fromLatin1(change.location), 2);
            CheckError(QString::fromLatin1(change.lastLocation), 3);
        }
        return run;
    });
    if (!written)
        return RowChange::Failed;
    return changed > 0 ? RowChange::Changed : RowChange::Missing;
}

KVB::RowChange KVB::ChangeTeacher(const QString& id, const QString& teacher)
{
    thread_local ShapedStatement shape;
    return changeColumn(shape, {"Teacher", "ChangeTeacher", "ChangeTeacher"}, id, teacher);
}

KVB::RowChange KVB::ChangeStatus(const QString& id, const QString& status)
{
    thread_local ShapedStatement shape;
    return changeColumn(shape, {"Status", "ChangeStatus", "ChangeStatus"}, id, status);
}

KVB::RowChange KVB::ChangeTrack(const QString& id, const QString& track)
{
    thread_local ShapedStatement shape;
    return changeColumn(shape, {"Track", "ChangeTrack", "ChangeTrackr"}, id, track);
}

// ---- Deletion -----------------------------------------------------------------------------

Outcome KVB::DeleteRecord(const QString& id, WithHistory history)
{
    ServerConnectCheck();
    if (!isOpen())
        return Outcome::refused(QString());
    // What a step would say of its failure is said once, after the transaction ended.
    OutcomeSaidByWindow steps(*this);
    const Outcome outcome = deleteAccount(id, history);
    const Outcome kept = steps.take();
    if (App().quitRequested())
        return outcome;
    if (outcome)
        steps.say(kept);
    else
        steps.say(outcome, QStringLiteral("The account ") + id +
                               QStringLiteral(" was not deleted: nothing of it was changed."));
    return outcome;
}

Outcome KVB::deleteAccount(const QString& id, WithHistory history)
{
    class App& app = App();
    const QString location = QStringLiteral("DeleteRecord");
    // The account goes with everything that names it, or not at all.
    StoreTransaction transaction(RBData.get(), QStringLiteral("DeleteRecord"));
    if (!transaction.begun())
        return failure(location, 1);
    if (Money::readNumber(app.FamID) > 0) {
        FamilyGet(app.FamID);
        if (app.quitRequested())
            return Outcome::refused(QString());
        // A list may end with its last member's number or with a ":" after it.
        QString members = app.FamStudents;
        if (!members.endsWith(QLatin1Char(':')))
            members += QLatin1Char(':');
        if (members.contains(QLatin1Char(':') + id + QLatin1Char(':'))) {
            const QString list = Records::rebuildMembers(Records::blankMember(members, id));
            if (!RBData->execute(QStringLiteral("Update Families set Students = ? where "
                                                "FamilyID = ?"),
                                 {list, app.FamID}))
                return failure(location, 0);
        }
    }
    // The history that stays ends with the balance that goes with the account: set to 0,
    // as Edit Account writes a balance set by hand.
    if (history == WithHistory::Keep) {
        const auto account = RBData->select(
            QStringLiteral("Select Balance, Last, First from Students where ID = ?"), {id});
        if (!account)
            return failure(location, 1);
        if (account->rowCount() > 0 && Money::toCents(account->text(0)) != 0 &&
            !AddHistoryRecord(id, account->text(1) + QStringLiteral(", ") + account->text(2),
                              QStringLiteral("CBA"), QStringLiteral("0"), QString(), QString(),
                              QString(), QString(), 0, QString()))
            return failure(QStringLiteral("AddHistoryRecord"), 4);
    }
    const QString statements[] = {
        QStringLiteral("Delete from Students where ID = ?"),
        QStringLiteral("Delete from History where HistoryID = ?"),
        QStringLiteral("Delete from Pictures where PictureID = ?"),
    };
    for (int step = 1; step <= 4; ++step) {
        if (step == 2 && history == WithHistory::Keep)
            continue;
        // The account's pending entries go with their keys kept: one of them written again by
        // a register that never had its answer stores nothing.
        const bool done = step == 4 ? removePending(QStringLiteral("MealID = ?"), {id}).has_value()
                                    : RBData->execute(statements[step - 1], {id});
        if (!done)
            return failure(location, step);
    }
    if (!transaction.commit())
        return failure(location, 5);
    m_loadedPosting.erase(id);
    return Outcome::success();
}
