#pragma once

// The SQLite engine: the single-user data file, backup copies and the upload file.

#include "store/DbConnection.h"

#include <QHash>
#include <QStringList>

struct sqlite3;
struct sqlite3_stmt;

class SqliteConnection : public DbConnection {
public:
    enum class Mode { OpenExisting, CreateIfMissing };

    SqliteConnection() = default;
    ~SqliteConnection() override;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Opens the file and reads its catalogue at once, so a file that is not a database is
    // reported here and not at the first statement.
    bool open(const QString& path, Mode mode = Mode::OpenExisting);

    bool execute(const QString& sql, const QVariantList& params = {}) override;
    std::unique_ptr<RecordSet> select(const QString& sql, const QVariantList& params = {}) override;
    bool selectEach(const QString& sql, const QVariantList& params,
                    const std::function<void(const Row&)>& each) override;
    std::unique_ptr<Repeated> repeated(const QString& sql) override;
    qint64 lastInsertRowId() const override;
    qint64 changes() const override;
    bool inTransaction() const override;
    bool isOpen() const override { return m_db != nullptr; }
    void close() override;

    // Queries whose rows would take more than this many bytes on the wire fail with
    // SQLITE_TOOBIG instead of being read whole; 0: no limit.
    void setResultLimit(qint64 bytes) { m_resultLimit = bytes; }

    QString path() const { return m_path; }
    sqlite3* handle() const { return m_db; }

private:
    class Prepared;
    // The statement of `sql`, from the cache or newly prepared; one statement only.
    sqlite3_stmt* compiled(const QString& sql);
    sqlite3_stmt* prepare(const QString& sql, const QVariantList& params);
    void release(sqlite3_stmt* stmt, const QString& sql);
    // Ends a statement of `sql` that stepped to rc: kept for reuse when it ran to its end,
    // else finalized with its error taken.
    bool finish(sqlite3_stmt* stmt, int rc, const QString& sql);
    void takeEngineError();
    void finalizeCache();

    // The column names and declared types of a statement's rows.
    struct Heading {
        sqlite3_stmt* stmt = nullptr;
        int reprepared = 0;
        QStringList names;
        QStringList types;
    };
    const Heading& headingOf(const QString& sql, sqlite3_stmt* stmt);

    sqlite3* m_db = nullptr;
    QString m_path;
    // Prepared statements by SQL text: the register runs the same few look-ups on every scan.
    QHash<QString, sqlite3_stmt*> m_cache;
    // Headings by SQL text, made into strings once per prepared statement: a posting run
    // reads thousands of accounts with the same query, one at a time.
    QHash<QString, Heading> m_headings;
    qint64 m_resultLimit = 0;
};
