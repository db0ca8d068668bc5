#include "store/SqliteConnection.h"

#include "common/Collation.h"
#include "store/CaseFold.h"
#include "store/HeldLock.h"
#include "store/RecordSet.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <variant>

namespace {
constexpr int kCacheLimit = 64;
// A wait for a lock is told once it has lasted this long, as a wait for the server is.
constexpr int kNoticeAfterMs = 400;
std::atomic<qint64> s_lastSave{0};
// The background reads held now; a waiting connection interrupts them and waits on the
// condition until they are gone.
std::mutex s_readsMutex;
std::condition_variable s_readsGone;
std::vector<SqliteConnection::BackgroundRead*> s_reads;
// How long a waiting connection waits for the reads it interrupted before it tries again.
constexpr auto kReadLetsGo = std::chrono::milliseconds(2);
constexpr int kMultipleStatements = SQLITE_MISUSE;

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The texts of one column of a long read. A text that repeats down the column (a status, a
// grade, a city) is made once and shared, so a list of a district holds and later frees each
// only once. A column whose first texts are mostly different (IDs, names) stops looking.
class ColumnTexts {
public:
    QString text(const char* bytes, int size)
    {
        if (m_different || size == 0)
            return QString::fromUtf8(bytes, size);
        if (++m_looked == kSample && m_seen.size() > kSample * 3 / 4) {
            m_different = true;
            m_seen.clear();
            return QString::fromUtf8(bytes, size);
        }
        const std::string_view key(bytes, size_t(size));
        if (const auto found = m_seen.find(key); found != m_seen.end())
            return found->second;
        QString made = QString::fromUtf8(bytes, size);
        m_seen.emplace(std::string(key), made);
        return made;
    }

private:
    static constexpr size_t kSample = 1024;
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const
        {
            return std::hash<std::string_view>{}(text);
        }
    };
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> m_seen;
    size_t m_looked = 0;
    bool m_different = false;
};

// A cell of the current row as the engine stores it; texts go through the column's shared
// texts when there are any. Every read holds the connection's lock while it hands its rows
// on, so the cell is read through its value, which takes the lock once instead of again for
// its type and its bytes: a run reading thousands of accounts reads every column of each.
QVariant cellValue(sqlite3_stmt* stmt, int column, ColumnTexts* texts)
{
    sqlite3_value* cell = sqlite3_column_value(stmt, column);
    switch (sqlite3_value_type(cell)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_value_int64(cell));
    case SQLITE_FLOAT:
        return sqlite3_value_double(cell);
    case SQLITE_TEXT: {
        const auto* chars = reinterpret_cast<const char*>(sqlite3_value_text(cell));
        const int bytes = sqlite3_value_bytes(cell);
        return texts ? texts->text(chars, bytes) : QString::fromUtf8(chars, bytes);
    }
    case SQLITE_BLOB: {
        const auto* bytes = static_cast<const char*>(sqlite3_value_blob(cell));
        return QByteArray(bytes, sqlite3_value_bytes(cell));
    }
    default:
        return {};
    }
}

// Latin-1 bytes (here only ASCII) as the text of `into`, in the room it holds when that is
// its own.
void widenInto(QString& into, const char* bytes, int size)
{
    into.resize(size);
    std::transform(bytes, bytes + size, into.data(),
                   [](char c) { return QChar(char16_t(static_cast<unsigned char>(c))); });
}

// How the engine stores a value of this type.
DbConnection::Storage storageOf(int type)
{
    switch (type) {
    case SQLITE_INTEGER:
        return DbConnection::Storage::Integer;
    case SQLITE_FLOAT:
        return DbConnection::Storage::Real;
    case SQLITE_TEXT:
        return DbConnection::Storage::Text;
    case SQLITE_BLOB:
        return DbConnection::Storage::Blob;
    default:
        return DbConnection::Storage::Null;
    }
}

// The row a statement stands on, handed to the function of a read that keeps no rows.
class StatementRow : public DbConnection::Row {
public:
    StatementRow(sqlite3_stmt* stmt, QStringList columns)
        : m_stmt(stmt), m_columns(std::move(columns))
    {}
    bool isNull(int column) const override
    {
        return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
    }
    QString text(int column) const override { return QString::fromUtf8(utf8(column)); }
    // The value looked at once for its text and its length (the reading holds the lock).
    QByteArrayView utf8(int column) const override
    {
        sqlite3_value* cell = sqlite3_column_value(m_stmt, column);
        const auto* chars = reinterpret_cast<const char*>(sqlite3_value_text(cell));
        return chars ? QByteArrayView(chars, sqlite3_value_bytes(cell)) : QByteArrayView();
    }
    QVariant value(int column) const override
    {
        return inRange(column) ? cellValue(m_stmt, column, nullptr) : QVariant();
    }
    qint64 integer(int column) const override
    {
        return inRange(column) ? sqlite3_column_int64(m_stmt, column) : 0;
    }
    double real(int column) const override
    {
        return inRange(column) ? sqlite3_column_double(m_stmt, column) : 0;
    }
    // Read as the engine holds the cell, with no QVariant between: a run reads many cells
    // an entry.
    QString cellText(int column) const override
    {
        if (!inRange(column))
            return {};
        sqlite3_value* cell = sqlite3_column_value(m_stmt, column);
        switch (sqlite3_value_type(cell)) {
        case SQLITE_INTEGER:
            return QString::number(qint64(sqlite3_value_int64(cell)));
        case SQLITE_FLOAT:
            return RecordSet::realText(sqlite3_value_double(cell));
        case SQLITE_TEXT:
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(cell)),
                                     sqlite3_value_bytes(cell));
        case SQLITE_NULL:
            return {};
        default:
            return RecordSet::cellText(cellValue(m_stmt, column, nullptr));
        }
    }
    // A text of plain ASCII or a whole number is widened into the room `into` has already:
    // an account read for each entry of a run writes a dozen texts, and making each anew
    // took an allocation and a release. Every other cell is made as cellText makes it.
    void cellTextInto(int column, QString& into) const override
    {
        if (!inRange(column)) {
            into = QString();
            return;
        }
        sqlite3_value* cell = sqlite3_column_value(m_stmt, column);
        switch (sqlite3_value_type(cell)) {
        case SQLITE_INTEGER: {
            char digits[24];
            const auto end =
                std::to_chars(digits, digits + sizeof digits, sqlite3_value_int64(cell)).ptr;
            widenInto(into, digits, int(end - digits));
            return;
        }
        case SQLITE_TEXT: {
            const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(cell));
            const int size = sqlite3_value_bytes(cell);
            // An empty text is made as cellText makes it, null or not as that says.
            if (size > 0 && std::all_of(bytes, bytes + size, [](char c) {
                    return static_cast<unsigned char>(c) < 0x80;
                }))
                widenInto(into, bytes, size);
            else
                into = QString::fromUtf8(bytes, size);
            return;
        }
        default:
            into = cellText(column);
            return;
        }
    }
    DbConnection::Storage storage(int column) const override
    {
        return inRange(column) ? storageOf(sqlite3_column_type(m_stmt, column))
                               : DbConnection::Storage::Null;
    }
    // The cell's value looked at once: the reading holds the connection's lock, so the value
    // is read without taking it again for its type, its text and its length.
    Plain plain(int column) const override
    {
        if (!inRange(column))
            return {};
        sqlite3_value* cell = sqlite3_column_value(m_stmt, column);
        Plain plain{storageOf(sqlite3_value_type(cell))};
        if (plain.storage == DbConnection::Storage::Integer) {
            plain.number = sqlite3_value_int64(cell);
        } else if (plain.storage == DbConnection::Storage::Text) {
            if (const auto* chars = reinterpret_cast<const char*>(sqlite3_value_text(cell)))
                plain.text = QByteArrayView(chars, sqlite3_value_bytes(cell));
        }
        return plain;
    }
    int columnIndex(QStringView name) const override
    {
        return RecordSet::columnIndex(m_columns, name);
    }

private:
    bool inRange(int column) const { return column >= 0 && column < m_columns.size(); }
    sqlite3_stmt* m_stmt;
    const QStringList m_columns; // a copy: a nested query may clear the statement cache
};

} // namespace

qint64 SqliteConnection::lastSave()
{
    return s_lastSave.load();
}

bool SqliteConnection::interruptBackgroundReads(qint64 now)
{
    s_lastSave.store(now);
    for (BackgroundRead* read : s_reads) {
        read->m_interrupted = true;
        sqlite3_interrupt(read->m_db);
    }
    return !s_reads.empty();
}

bool SqliteConnection::begin(const QString& statement, Sent sent)
{
    if (statement.startsWith(QLatin1String("BEGIN IMMEDIATE"), Qt::CaseInsensitive) ||
        statement.startsWith(QLatin1String("BEGIN EXCLUSIVE"), Qt::CaseInsensitive)) {
        const std::lock_guard<std::mutex> held(s_readsMutex);
        interruptBackgroundReads(steadyMs());
    }
    return DbConnection::begin(statement, sent);
}

SqliteConnection::BackgroundRead::BackgroundRead(sqlite3* db) : m_db(db)
{
    const std::lock_guard<std::mutex> held(s_readsMutex);
    s_reads.push_back(this);
}

SqliteConnection::BackgroundRead::~BackgroundRead()
{
    {
        const std::lock_guard<std::mutex> held(s_readsMutex);
        std::erase(s_reads, this);
    }
    s_readsGone.notify_all();
}

bool SqliteConnection::BackgroundRead::gaveWay() const
{
    const std::lock_guard<std::mutex> held(s_readsMutex);
    return m_interrupted;
}

// Waits as the engine's own busy timeout does, and says that a connection of this program is
// waiting. A background read of the program's own is interrupted at each try (one that had
// not begun its statement yet would not see an earlier interrupt), and the try after it comes
// as soon as the read has let go.
int SqliteConnection::waitForLock(void* connection, int tries)
{
    auto* self = static_cast<SqliteConnection*>(connection);
    const qint64 now = steadyMs();
    if (tries == 0)
        self->m_lockWaitFrom = now;
    {
        std::unique_lock<std::mutex> held(s_readsMutex);
        if (interruptBackgroundReads(now)) {
            if (s_readsGone.wait_for(held, kReadLetsGo, [] { return s_reads.empty(); }))
                return 1;
        }
    }
    const qint64 waited = now - self->m_lockWaitFrom;
    if (waited >= self->lockWaitMs)
        return 0;
    if (waited >= kNoticeAfterMs && !self->m_lockNoticed && self->waitingForLock) {
        self->m_lockNoticed = true;
        self->waitingForLock(true);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(tries < 5 ? 1 : 5));
    return 1;
}

int SqliteConnection::step(sqlite3_stmt* stmt)
{
    sqlite3_stmt* const outer = std::exchange(m_stepping, stmt);
    const int rc = sqlite3_step(stmt);
    m_stepping = outer;
    if (m_lockNoticed) {
        m_lockNoticed = false;
        if (waitingForLock)
            waitingForLock(false);
    }
    return rc;
}

void SqliteConnection::rowWritten(void* connection, int, const char* database, const char* table,
                                  long long)
{
    auto* self = static_cast<SqliteConnection*>(connection);
    // A session's temporary tables are its own; an open transaction is an operation's.
    if (qstrcmp(database, "main") != 0 || !sqlite3_get_autocommit(self->m_db) ||
        WritesAlone::marked() || !writesAloneRefused())
        return;
    const char* sql = self->m_stepping ? sqlite3_sql(self->m_stepping) : nullptr;
    qFatal("A row of %s was written outside any transaction: %s", table, sql ? sql : "?");
}

DbConnection::Lost SqliteConnection::lost() const
{
    return error() && (errorCode() & 0xff) == SQLITE_BUSY ? Lost::Busy : Lost::No;
}

SqliteConnection::~SqliteConnection()
{
    close();
}

bool SqliteConnection::open(const QString& path, Mode mode)
{
    close();
    m_path = path;
    int flags =
        SQLITE_OPEN_READWRITE | (oneThread ? SQLITE_OPEN_NOMUTEX : SQLITE_OPEN_FULLMUTEX);
    if (mode == Mode::CreateIfMissing)
        flags |= SQLITE_OPEN_CREATE;
    const QByteArray file = path.toUtf8();
    const int rc = sqlite3_open_v2(file.constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message =
            m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
        setError(rc, message);
        if (m_db)
            sqlite3_close_v2(m_db);
        m_db = nullptr;
        return false;
    }
    sqlite3_busy_handler(m_db, &SqliteConnection::waitForLock, this);
    sqlite3_update_hook(m_db, &SqliteConnection::rowWritten, this);
    // Name searches ignore case for every letter, and names sort as people read them, here
    // and on the server alike.
    if (!CaseFold::registerFunction(m_db) || !Collation::registerCollation(m_db)) {
        const int code = sqlite3_errcode(m_db);
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
        close();
        setError(code, message);
        return false;
    }
    if (!select(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        const qint64 code = errorCode();
        const QString message = errorMessage();
        close();
        setError(code, message);
        return false;
    }
    clearError();
    return true;
}

void SqliteConnection::finalizeCache()
{
    // A statement lent out now belongs to its call, which finalizes it when done.
    for (const auto& [sql, slot] : m_cache)
        sqlite3_finalize(slot.idle);
    m_cache.clear();
    ++m_generation;
}

void SqliteConnection::close()
{
    detachPrepared();
    finalizeCache();
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void SqliteConnection::takeEngineError()
{
    setError(sqlite3_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db)));
}

sqlite3_stmt* SqliteConnection::compile(const QString& sql)
{
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &stmt, &tail) != SQLITE_OK) {
        takeEngineError();
        return nullptr;
    }
    if (!stmt) { // only blanks or comments
        setError(SQLITE_MISUSE, QStringLiteral("not an SQL statement"));
        return nullptr;
    }
    // Refuse anything behind the first statement but blanks and comments, as SQLite reads
    // the rest: one call runs exactly one statement, and never the first of a text whose
    // tail is not even SQL.
    sqlite3_stmt* extra = nullptr;
    const char* end = text.constData() + text.size();
    const bool onlyOne =
        !tail || tail >= end ||
        (sqlite3_prepare_v2(m_db, tail, int(end - tail), &extra, nullptr) == SQLITE_OK && !extra);
    if (!onlyOne) {
        sqlite3_finalize(extra);
        sqlite3_finalize(stmt);
        setError(kMultipleStatements,
                 QStringLiteral("more than one statement in one call is refused"));
        return nullptr;
    }
    return stmt;
}

size_t SqliteConnection::SqlHash::operator()(const QString& sql) const noexcept
{
    // FNV-1a over the text's 8-byte words, then its last few characters.
    constexpr quint64 prime = 0x100000001b3ULL;
    quint64 hash = 0xcbf29ce484222325ULL ^ quint64(sql.size());
    const char* bytes = reinterpret_cast<const char*>(sql.constData());
    const size_t size = size_t(sql.size()) * sizeof(QChar);
    size_t at = 0;
    for (; at + sizeof(quint64) <= size; at += sizeof(quint64)) {
        quint64 word = 0;
        std::memcpy(&word, bytes + at, sizeof word);
        hash = (hash ^ word) * prime;
    }
    for (; at < size; ++at)
        hash = (hash ^ quint64(static_cast<unsigned char>(bytes[at]))) * prime;
    return size_t(hash ^ (hash >> 29));
}

bool SqliteConnection::prepare(const QString& sql, const QVariantList& params, Lease& lease)
{
    if (takeSentFailure())
        return false;
    if (!m_db) {
        setError(SQLITE_MISUSE, QStringLiteral("The database is not open."));
        return false;
    }
    lease.generation = m_generation;
    // The names collation of this statement is that of the locale it is run in.
    Collation::follow();
    auto found = m_cache.find(sql);
    if (found != m_cache.end() && found->second.idle) {
        // Taken out of its slot: a call nested in this one (a row handler running the same
        // query) gets a statement of its own, never this one in the middle of its rows.
        lease.slot = &found->second;
        lease.stmt = std::exchange(lease.slot->idle, nullptr);
    } else {
        lease.stmt = compile(sql);
        if (!lease.stmt)
            return false;
        if (found == m_cache.end()) {
            if (m_cache.size() >= size_t(kCacheLimit)) {
                // Full: the statements not in use make room; those lent out stay in place.
                for (auto it = m_cache.begin(); it != m_cache.end();) {
                    if (it->second.idle) {
                        sqlite3_finalize(it->second.idle);
                        it = m_cache.erase(it);
                    } else {
                        ++it;
                    }
                }
            }
            if (m_cache.size() < size_t(kCacheLimit))
                lease.slot = &m_cache[sql];
        }
    }
    return bind(params, lease) || (discard(lease, sql), false);
}

bool SqliteConnection::bind(const QVariantList& params, Lease& lease)
{
    sqlite3_stmt* stmt = lease.stmt;
    const int expected = sqlite3_bind_parameter_count(stmt);
    if (expected != params.size()) {
        setError(
            SQLITE_RANGE,
            QStringLiteral("%1 values given for %2 parameters").arg(params.size()).arg(expected));
        return false;
    }
    // Every parameter is bound on every use, so no value of an earlier call can remain.
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params.at(i);
        const int at = i + 1;
        int rc = SQLITE_OK;
        switch (storageOf(v)) {
        case Storage::Null:
            rc = sqlite3_bind_null(stmt, at);
            break;
        case Storage::Integer:
            rc = sqlite3_bind_int64(stmt, at, v.toLongLong());
            break;
        case Storage::Real:
            rc = sqlite3_bind_double(stmt, at, v.toDouble());
            break;
        case Storage::Blob: {
            const QByteArray& bytes = lease.bound.emplace_back(v.toByteArray());
            rc = sqlite3_bind_blob64(stmt, at, bytes.constData(), sqlite3_uint64(bytes.size()),
                                     SQLITE_STATIC);
            break;
        }
        case Storage::Text: {
            const QByteArray& utf8 =
                lease.bound.emplace_back(v.typeId() == QMetaType::QString
                                             ? static_cast<const QString*>(v.constData())->toUtf8()
                                             : v.toString().toUtf8());
            rc = sqlite3_bind_text64(stmt, at, utf8.constData(), sqlite3_uint64(utf8.size()),
                                     SQLITE_STATIC, SQLITE_UTF8);
            break;
        }
        }
        if (rc != SQLITE_OK) {
            takeEngineError();
            return false;
        }
    }
    return true;
}

void SqliteConnection::release(Lease& lease)
{
    sqlite3_stmt* stmt = std::exchange(lease.stmt, nullptr);
    sqlite3_reset(stmt);
    // The bound texts die with the lease: the statement must not point at them after it.
    sqlite3_clear_bindings(stmt);
    // Back in its slot, unless the cache was cleared while it was out.
    if (lease.slot && lease.generation == m_generation && !lease.slot->idle)
        lease.slot->idle = stmt;
    else
        sqlite3_finalize(stmt);
}

void SqliteConnection::discard(Lease& lease, const QString& sql)
{
    sqlite3_finalize(std::exchange(lease.stmt, nullptr));
    // Its slot goes too: statements that changed the schema (VACUUM, ALTER) must not linger.
    if (lease.slot && lease.generation == m_generation) {
        const auto found = m_cache.find(sql);
        if (found != m_cache.end() && &found->second == lease.slot) {
            sqlite3_finalize(found->second.idle);
            m_cache.erase(found);
        }
    }
}

bool SqliteConnection::execute(const QString& sql, const QVariantList& params)
{
    Lease lease;
    if (!prepare(sql, params, lease))
        return false;
    int rc;
    while ((rc = step(lease.stmt)) == SQLITE_ROW) {
    }
    return finish(lease, rc, sql);
}

bool SqliteConnection::finish(Lease& lease, int rc, const QString& sql)
{
    if (rc != SQLITE_DONE) {
        takeEngineError();
        discard(lease, sql);
        return false;
    }
    release(lease);
    clearError();
    return true;
}

std::unique_ptr<RecordSet> SqliteConnection::select(const QString& sql, const QVariantList& params)
{
    Lease lease;
    if (!prepare(sql, params, lease))
        return nullptr;
    sqlite3_stmt* stmt = lease.stmt;
    const int count = sqlite3_column_count(stmt);
    Heading scratch;
    const Heading& heading = headingOf(lease, scratch);
    std::vector<std::vector<QVariant>> rows;
    std::vector<ColumnTexts> texts;
    int rc;
    const HeldLock held(m_db);
    while ((rc = step(stmt)) == SQLITE_ROW) {
        // A read of one row (an account being loaded) has nothing to share.
        if (rows.size() == 1)
            texts.resize(size_t(count));
        std::vector<QVariant> row;
        row.reserve(size_t(count));
        for (int c = 0; c < count; ++c)
            row.push_back(cellValue(stmt, c, texts.empty() ? nullptr : &texts[size_t(c)]));
        rows.push_back(std::move(row));
    }
    if (!finish(lease, rc, sql))
        return nullptr;
    return std::make_unique<RecordSet>(heading.names, heading.types, std::move(rows));
}

bool SqliteConnection::selectRows(const QString& sql, const QVariantList& params, RowReader& reader)
{
    Lease lease;
    if (!prepare(sql, params, lease))
        return false;
    Heading scratch;
    const Heading& heading = headingOf(lease, scratch);
    reader.heading(heading.names, heading.types);
    const HeldLock held(m_db);
    int rc;
    while ((rc = step(lease.stmt)) == SQLITE_ROW) {
        if (!reader.row(lease.stmt)) {
            release(lease);
            setError(reader.failureCode, reader.failureMessage);
            return false;
        }
    }
    return finish(lease, rc, sql);
}

const SqliteConnection::Heading& SqliteConnection::headingOf(Lease& lease, Heading& scratch)
{
    sqlite3_stmt* stmt = lease.stmt;
    Heading& heading = lease.slot ? lease.slot->heading : scratch;
    // The engine prepares a statement again after a schema change (a column added to a
    // table read with "*"): its heading is made again then too.
    const int reprepared = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
    if (heading.stmt == stmt && heading.reprepared == reprepared)
        return heading;
    heading = Heading{stmt, reprepared, {}, {}};
    const int count = sqlite3_column_count(stmt);
    for (int c = 0; c < count; ++c) {
        heading.names << QString::fromUtf8(sqlite3_column_name(stmt, c));
        const char* decl = sqlite3_column_decltype(stmt, c);
        heading.types << (decl ? QString::fromUtf8(decl) : QString());
    }
    return heading;
}

bool SqliteConnection::selectEach(const QString& sql, const QVariantList& params,
                                  const std::function<void(const Row&)>& each)
{
    Lease lease;
    if (!prepare(sql, params, lease))
        return false;
    Heading scratch;
    const StatementRow row(lease.stmt, headingOf(lease, scratch).names);
    const HeldLock held(m_db);
    int rc;
    while ((rc = step(lease.stmt)) == SQLITE_ROW)
        each(row);
    return finish(lease, rc, sql);
}

// Holds a statement of its own, outside the cache, for as long as it lives.
//
// Rows put in one after another are a bulk load, most often in one transaction: the page
// cache is made large while the statement lives, so that the pages of the table's indexes
// it adds to stay in memory until the commit, instead of being written out to the file and
// read back again every few rows. A statement kept for a session leaves the cache as it is.
//
// The connection knows the statements it lent out: closing it finalizes them, so one kept
// longer (by a store that keeps its statements from run to run) fails instead of reaching a
// closed or freed connection.
class SqliteConnection::Prepared : public Repeated {
public:
    Prepared(SqliteConnection& db, sqlite3_stmt* stmt, bool bulk)
        : m_owner(&db), m_handle(db.m_db), m_stmt(stmt),
          m_count(size_t(sqlite3_bind_parameter_count(stmt))),
          m_cacheSize(bulk ? cacheSize() : std::nullopt)
    {
        db.m_prepared.push_back(this);
        if (enlarged())
            setCacheSize(-kBulkCacheKiB);
    }
    ~Prepared() override
    {
        if (!m_owner)
            return;
        if (enlarged())
            setCacheSize(*m_cacheSize);
        std::erase(m_owner->m_prepared, this);
        sqlite3_finalize(m_stmt);
    }
    // The connection is closing: the statement goes with it.
    void detach()
    {
        sqlite3_finalize(std::exchange(m_stmt, nullptr));
        m_owner = nullptr;
    }
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;

    bool run(const std::vector<Value>& values) override { return step(values, nullptr); }

    bool select(const std::vector<Value>& values,
                const std::function<void(const Row&)>& each) override
    {
        return step(values, &each);
    }

    bool selectFirst(const std::vector<Value>& values,
                     const std::function<void(const Row&)>& first) override
    {
        return step(values, &first, true);
    }

private:
    // Binds the values and steps the statement to its end, handing each row to `each` when
    // there is one; with `firstOnly`, it ends after the first row.
    bool step(const std::vector<Value>& values, const std::function<void(const Row&)>* each,
              bool firstOnly = false)
    {
        if (!m_owner)
            return false;
        SqliteConnection& db = *m_owner;
        if (values.size() != m_count) {
            db.setError(SQLITE_RANGE, QStringLiteral("%1 values given for %2 parameters")
                                          .arg(values.size())
                                          .arg(m_count));
            return false;
        }
        // Held for the whole statement, so that no other thread's statement comes between
        // its rows or between a failure and its message.
        sqlite3_mutex* lock = sqlite3_db_mutex(m_handle);
        sqlite3_mutex_enter(lock);
        int rc = SQLITE_OK;
        for (size_t i = 0; i < m_count && rc == SQLITE_OK; ++i) {
            const Value& value = values[i];
            const int at = int(i + 1);
            if (const auto* text = std::get_if<QByteArrayView>(&value))
                // Empty text has no bytes to point to; a null pointer would bind NULL.
                rc = sqlite3_bind_text64(m_stmt, at, text->data() ? text->data() : "",
                                         sqlite3_uint64(text->size()), SQLITE_STATIC, SQLITE_UTF8);
            else if (const auto* number = std::get_if<qint64>(&value))
                rc = sqlite3_bind_int64(m_stmt, at, *number);
            else if (const auto* real = std::get_if<double>(&value))
                rc = sqlite3_bind_double(m_stmt, at, *real);
            else
                rc = sqlite3_bind_null(m_stmt, at);
        }
        if (rc == SQLITE_OK) {
            if (each && m_columns.isEmpty()) {
                for (int c = 0; c < sqlite3_column_count(m_stmt); ++c)
                    m_columns << QString::fromUtf8(sqlite3_column_name(m_stmt, c));
            }
            const StatementRow row(m_stmt, m_columns);
            while ((rc = db.step(m_stmt)) == SQLITE_ROW) {
                if (each)
                    (*each)(row);
                if (firstOnly) {
                    rc = SQLITE_DONE;
                    break;
                }
            }
        }
        const bool done = rc == SQLITE_DONE;
        if (done)
            db.clearError();
        else
            db.takeEngineError();
        // The values are the caller's: none may stay bound past the call.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        sqlite3_mutex_leave(lock);
        return done;
    }

    // At most this much memory (in KiB) for the cache, taken only as pages are read.
    static constexpr int kBulkCacheKiB = 256 * 1024;

    // The cache's size as the engine states it: pages, or KiB when negative.
    std::optional<int> cacheSize() const
    {
        sqlite3_stmt* read = nullptr;
        std::optional<int> size;
        if (sqlite3_prepare_v2(m_handle, "PRAGMA cache_size", -1, &read, nullptr) == SQLITE_OK &&
            sqlite3_step(read) == SQLITE_ROW)
            size = sqlite3_column_int(read, 0);
        sqlite3_finalize(read);
        return size;
    }
    void setCacheSize(int size) const
    {
        const QByteArray sql = "PRAGMA cache_size = " + QByteArray::number(size);
        sqlite3_exec(m_handle, sql.constData(), nullptr, nullptr, nullptr);
    }
    // Whether the cache was made larger than it was (a size in pages counted as 1 KiB each,
    // so a cache set that large already is left alone).
    bool enlarged() const
    {
        return m_cacheSize && *m_cacheSize > -kBulkCacheKiB && *m_cacheSize < kBulkCacheKiB;
    }

    SqliteConnection* m_owner;
    sqlite3* const m_handle;
    sqlite3_stmt* m_stmt;
    const size_t m_count;
    const std::optional<int> m_cacheSize;
    QStringList m_columns; // of the rows, named at the first read
};

void SqliteConnection::detachPrepared()
{
    for (Prepared* prepared : std::exchange(m_prepared, {}))
        prepared->detach();
}

std::unique_ptr<DbConnection::Repeated> SqliteConnection::repeated(const QString& sql, Load load)
{
    if (!m_db) {
        setError(SQLITE_MISUSE, QStringLiteral("The database is not open."));
        return nullptr;
    }
    sqlite3_stmt* stmt = compile(sql);
    if (!stmt)
        return nullptr;
    return std::make_unique<Prepared>(*this, stmt, load == Load::Bulk);
}

bool SqliteConnection::copyFrom(SqliteConnection& source,
                                const std::function<void(int done, int total)>& step)
{
    if (!m_db || !source.m_db) {
        setError(SQLITE_MISUSE, QStringLiteral("The database is not open."));
        return false;
    }
    // Statements kept for this file may hold its old schema: they are made again after.
    finalizeCache();
    sqlite3_backup* pages = sqlite3_backup_init(m_db, "main", source.m_db, "main");
    if (!pages) {
        takeEngineError();
        return false;
    }
    // 4 MB of 4 KB pages a step: a few steps a second for the bar, each one cheap to start.
    constexpr int kPagesPerStep = 1024;
    int rc = SQLITE_OK;
    do {
        rc = sqlite3_backup_step(pages, kPagesPerStep);
        if (step && (rc == SQLITE_OK || rc == SQLITE_DONE)) {
            const int total = sqlite3_backup_pagecount(pages);
            step(total - sqlite3_backup_remaining(pages), total);
        }
    } while (rc == SQLITE_OK);
    // Finishing sets this connection's error to the failed step's.
    sqlite3_backup_finish(pages);
    if (rc != SQLITE_DONE) {
        takeEngineError();
        return false;
    }
    clearError();
    return true;
}

qint64 SqliteConnection::lastInsertRowId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

qint64 SqliteConnection::changes() const
{
    return m_db ? sqlite3_changes64(m_db) : 0;
}

bool SqliteConnection::inTransaction() const
{
    return m_db && !sqlite3_get_autocommit(m_db);
}
