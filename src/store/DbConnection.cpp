/*
 * Builds SQL text and runs it through execute and select, giving a connection ways to insert, read
 * row by row, page, repeat a statement and step through transactions. Reads narrow down in layers:
 * selectPaged asks selectEach for one page at a time, and selectEach turns a whole row set from
 * select into calls per row. Transaction steps are either waited for or handed to send, which
 * keeps the first failure in m_sentFailure and runs nothing further until takeSentFailure turns it
 * into the connection's current error. The failure and session counters and the refusal of writes
 * alone are shared by the whole process, while the WritesAlone mark belongs to a thread.
 */
#include "store/DbConnection.h"

#include "store/RecordSet.h"

#include <QStringList>

#include <atomic>
#include <limits>
#include <utility>

// A quote inside the name is doubled, so a"b becomes "a""b" and does not end the identifier early.
QString DbConnection::quotedName(const QString& identifier)
{
    QString inner = identifier;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// Follows SQLite's rules for declared types, where the order of the tests decides: "FLOATING
// POINT" contains INT and so is Integer, not Real. A type that matches nothing, such as DECIMAL,
// is Numeric.
DbConnection::Affinity DbConnection::affinityOf(const QString& declaredType)
{
    const QString type = declaredType.toUpper();
    if (type.contains(QLatin1String("INT")))
        return Affinity::Integer;
    if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB")) ||
        type.contains(QLatin1String("TEXT")))
        return Affinity::Text;
    if (type.isEmpty() || type.contains(QLatin1String("BLOB")))
        return Affinity::None;
    if (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("FLOA")) ||
        type.contains(QLatin1String("DOUB")))
        return Affinity::Real;
    return Affinity::Numeric;
}

QString DbConnection::insertStatement(const QString& table, const QStringList& columns)
{
    // SQLite does not accept an empty column list, so a row without given values needs this form.
    if (columns.isEmpty())
        return QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quotedName(table));
    QStringList names;
    for (const QString& column : columns)
        names << quotedName(column);
    // The three texts go in with one arg call, so a name that itself contains %2 or %3 is not
    // taken for a placeholder. Two columns a and b give ("a","b") VALUES (?,?).
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(quotedName(table), names.join(QLatin1Char(',')),
             QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')));
}

bool DbConnection::insertRecord(const QString& table, const Values& values)
{
    // Names and values are collected in the same pass, which keeps each value at the position of
    // its column's placeholder.
    QStringList names;
    QVariantList params;
    for (const auto& [name, value] : values) {
        names << name;
        params << value;
    }
    return execute(insertStatement(table, names), params);
}

// The whole result is in memory before the first call of each. One Cells object serves all rows,
// so the callback must copy what it wants to keep beyond its own return.
bool DbConnection::selectEach(const QString& sql, const QVariantList& params,
                              const std::function<void(const Row&)>& each)
{
    // Engines that only hand out whole row sets: read them all, then pass them on.
    class Cells : public Row {
    public:
        const std::vector<QVariant>* cells = nullptr;
        const QStringList* columns = nullptr;
        QVariant value(int column) const override
        {
            return column < 0 || size_t(column) >= cells->size() ? QVariant()
                                                                 : cells->at(size_t(column));
        }
        int columnIndex(QStringView name) const override
        {
            return RecordSet::columnIndex(*columns, name);
        }
        bool isNull(int column) const override
        {
            // An invalid variant is what counts as null here; a column out of range is answered as
            // null too.
            return column < 0 || size_t(column) >= cells->size() ||
                   !cells->at(size_t(column)).isValid();
        }
        QString text(int column) const override
        {
            return isNull(column) ? QString() : cells->at(size_t(column)).toString();
        }
        QByteArrayView utf8(int column) const override
        {
            if (column < 0 || size_t(column) >= cells->size())
                return {};
            if (bytes.size() < cells->size())
                bytes.resize(cells->size());
            // The view returned points into this buffer, so it holds only until the same column is
            // asked for again, in this row or a later one.
            bytes[size_t(column)] = text(column).toUtf8();
            return bytes[size_t(column)];
        }
        mutable std::vector<QByteArray> bytes; // each cell's bytes, kept for the row
    };
    const auto rows = select(sql, params);
    if (!rows)
        return false;
    Cells row;
    row.columns = &rows->columns();
    for (const std::vector<QVariant>& cells : rows->rows()) {
        row.cells = &cells;
        each(row);
    }
    return true;
}

// Text is copied out of its view, so the caller's bytes need not outlive the call. An alternative
// that is not text, integer or real becomes an invalid variant, which stands for null.
QVariantList DbConnection::Repeated::variants(const std::vector<Value>& values)
{
    QVariantList params;
    params.reserve(qsizetype(values.size()));
    for (const Value& value : values) {
        if (const auto* text = std::get_if<QByteArrayView>(&value))
            params << QString::fromUtf8(*text);
        else if (const auto* number = std::get_if<qint64>(&value))
            params << *number;
        else if (const auto* real = std::get_if<double>(&value))
            params << *real;
        else
            params << QVariant();
    }
    return params;
}

// This form ignores the load hint and passes the SQL text anew on each run. It keeps a reference
// to the connection, which must outlive the returned object.
std::unique_ptr<DbConnection::Repeated> DbConnection::repeated(const QString& sql, Load)
{
    class Executed : public Repeated {
    public:
        Executed(DbConnection& db, const QString& sql) : m_db(db), m_sql(sql) {}
        bool run(const std::vector<Value>& values) override
        {
            return m_db.execute(m_sql, variants(values));
        }
        bool select(const std::vector<Value>& values,
                    const std::function<void(const Row&)>& each) override
        {
            return m_db.selectEach(m_sql, variants(values), each);
        }

    private:
        DbConnection& m_db;
        const QString m_sql;
    };
    return std::make_unique<Executed>(*this, sql);
}

// If the second of three sent statements fails, the third is not executed but still takes a
// ticket, and the stored failure keeps the second one's ticket, code and message.
void DbConnection::send(const QString& sql, const QVariantList& params)
{
    // After a failure nothing more runs until a waited statement reports it. The ticket is
    // taken after the statement, which starts as a waited one would (and finds no failure).
    const bool failed = !m_sentFailure && !execute(sql, params);
    const Ticket ticket = takeTicket();
    if (failed)
        m_sentFailure = SentFailure{ticket, errorCode(), errorMessage()};
}

bool DbConnection::takeSentFailure()
{
    // Emptying the stored failure lets send run statements again, and means one failure is
    // reported once.
    const std::optional<SentFailure> failure = std::exchange(m_sentFailure, std::nullopt);
    if (!failure)
        return false;
    setError(failure->code, failure->message);
    // Must follow setError, which resets the ticket to 0.
    m_failedTicket = failure->ticket;
    return true;
}

bool DbConnection::runStep(const QString& statement, Sent sent)
{
    if (sent == Sent::Waited)
        return execute(statement);
    // True here says only that the statement was handed over; its failure shows up later through
    // takeSentFailure.
    send(statement);
    return true;
}

bool DbConnection::begin(const QString& statement, Sent sent)
{
    return runStep(statement, sent);
}

bool DbConnection::commit(const QString& statement, Sent sent)
{
    return runStep(statement, sent);
}

bool DbConnection::rollback(const QString& statement, Sent sent)
{
    return runStep(statement, sent);
}

// The name goes into the statement unquoted, so it must be a plain SQL identifier.
bool DbConnection::savepoint(const QString& name, Sent sent)
{
    return runStep(QStringLiteral("SAVEPOINT ") + name, sent);
}

bool DbConnection::releaseSavepoint(const QString& name, Sent sent)
{
    return runStep(QStringLiteral("RELEASE ") + name, sent);
}

bool DbConnection::rollbackSavepoint(const QString& name)
{
    // SQLite ends the whole transaction by itself on some errors, and the savepoint goes with it;
    // nothing is left to undo then.
    if (!inTransaction())
        return true;
    const bool undone = execute(QStringLiteral("ROLLBACK TO ") + name);
    // ROLLBACK TO undoes the changes but leaves the savepoint open, so it still has to be
    // released.
    return execute(QStringLiteral("RELEASE ") + name) && undone;
}

std::unique_ptr<RecordSet> DbConnection::tableList()
{
    // SQLite's own tables, such as sqlite_sequence, are listed too where they exist.
    return select(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
}

std::unique_ptr<RecordSet> DbConnection::columnList(const QString& table)
{
    return select(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {table});
}

DbConnection::Storage DbConnection::storageOf(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return Storage::Null;
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return Storage::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return Storage::Real;
    case QMetaType::QByteArray:
        return Storage::Blob;
    // Strings, dates and other types not named above count as text.
    default:
        return Storage::Text;
    }
}

void DbConnection::setError(qint64 code, const QString& message)
{
    m_failedTicket = 0;
    m_error = true;
    m_errorCode = code;
    m_errorMessage = message;
    static std::atomic<quint64> failures{0};
    // Counted across all connections and left alone by clearError, so two failures with the same
    // code and message still have different numbers.
    m_failureNumber = ++failures;
}

void DbConnection::clearError()
{
    m_failedTicket = 0;
    m_error = false;
    m_errorCode = 0;
    m_errorMessage.clear();
}

// Pages by record number instead of OFFSET, so later pages need not step over earlier rows. The
// table must have a rowid, and pageRows must be at least 1 for the loop to end. Rows already
// passed to each stay passed on when a later page fails.
bool DbConnection::selectPaged(const QString& columns, const QString& table,
                               const QString& condition, const QVariantList& params,
                               const std::function<void(const Row&)>& each, qint64 pageRows)
{
    // The first page from the least record number there is (a row may have it), each next
    // page from the one after the last row read.
    const auto read = [&](const char* from) {
        // The record number comes first, so the caller's columns start at index 1. The brackets
        // keep an OR in the condition from reaching past the rowid bound.
        return QStringLiteral("SELECT rowid, ") + columns + QStringLiteral(" FROM ") +
               quotedName(table) + QStringLiteral(" WHERE ") +
               (condition.isEmpty() ? QString()
                                    : QLatin1Char('(') + condition + QStringLiteral(") AND ")) +
               QStringLiteral("rowid ") + QLatin1StringView(from) +
               QStringLiteral(" ? ORDER BY rowid LIMIT ?");
    };
    const QString first = read(">=");
    const QString next = read(">");
    QVariant from = std::numeric_limits<qint64>::min();
    for (bool firstPage = true;; firstPage = false) {
        qint64 rows = 0;
        qint64 last = 0;
        // The bound and the limit are appended after the caller's values because their
        // placeholders stand last in the statement.
        const bool read_ok =
            selectEach(firstPage ? first : next, QVariantList(params) << from << pageRows,
                       [&](const Row& row) {
                           ++rows;
                           last = row.integer(0);
                           each(row);
                       });
        if (!read_ok)
            return false;
        // A short page is the last one. With pages of 1000, 2500 rows take three reads; 2000 rows
        // also take three, the last one empty.
        if (rows < pageRows)
            return true;
        from = last;
    }
}

// An empty answer from the condition permits the writes; a refusal becomes the connection's
// current error.
bool DbConnection::mayBeginWrites()
{
    if (!m_writeCondition)
        return true;
    const std::optional<WriteRefusal> refusal = m_writeCondition();
    if (!refusal)
        return true;
    setError(refusal->code, refusal->message);
    return false;
}

void DbConnection::setSessionSetup(const QString& name, const QStringList& statements)
{
    // Setting a name again replaces its statements and moves them to the end of the order
    // sessionSetup returns; an empty list just removes the name.
    std::erase_if(m_setup, [&name](const auto& setup) { return setup.first == name; });
    if (!statements.isEmpty())
        m_setup.emplace_back(name, statements);
}

QStringList DbConnection::sessionSetup() const
{
    QStringList statements;
    for (const auto& setup : m_setup)
        statements << setup.second;
    return statements;
}

void DbConnection::startSession()
{
    static std::atomic<quint64> sessions{0};
    // Numbers start at 1 and are not shared between connections, so a changed number shows that a
    // new session began.
    m_session = ++sessions;
}

QString DbConnection::Row::cellText(int column) const
{
    return RecordSet::cellText(value(column));
}

namespace {
std::atomic<bool> g_refuseWritesAlone = false;
// A depth rather than a flag, so the end of an inner mark does not lift an outer one. Each thread
// has its own, so a mark must be destroyed on the thread that made it.
thread_local int t_writesAlone = 0;
} // namespace

void DbConnection::refuseWritesAlone(bool refuse)
{
    g_refuseWritesAlone = refuse;
}

bool DbConnection::writesAloneRefused()
{
    return g_refuseWritesAlone;
}

DbConnection::WritesAlone::WritesAlone()
{
    ++t_writesAlone;
}

DbConnection::WritesAlone::~WritesAlone()
{
    --t_writesAlone;
}

bool DbConnection::WritesAlone::marked()
{
    return t_writesAlone > 0;
}
