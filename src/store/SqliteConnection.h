#pragma once

// The SQLite engine: the single-user data file, backup copies and the upload file.

#include "store/DbConnection.h"

#include <QByteArray>
#include <QStringList>
#include <QVarLengthArray>

#include <functional>
#include <unordered_map>
#include <vector>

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
    std::unique_ptr<Repeated> repeated(const QString& sql, Load load = Load::Bulk) override;
    qint64 lastInsertRowId() const override;
    qint64 changes() const override;
    bool inTransaction() const override;
    // A write transaction (BEGIN IMMEDIATE or EXCLUSIVE) first asks the program's background
    // reads to let go, so they end while the save does its work, not while its commit waits.
    bool begin(const QString& statement = QStringLiteral("BEGIN"),
               Sent sent = Sent::Waited) override;
    bool isOpen() const override { return m_db != nullptr; }
    void close() override;

    // A reader of a query's rows as the engine holds them, for one that takes each cell from
    // the engine itself (the server, which writes them straight into its answer): it is told
    // the heading, then handed the statement standing on each row in turn, and answers false
    // to end the query there, which then fails with the code and message it set.
    class RowReader {
    public:
        virtual ~RowReader() = default;
        virtual void heading(const QStringList& names, const QStringList& types) = 0;
        virtual bool row(sqlite3_stmt* stmt) = 0;
        int failureCode = 0;
        QString failureMessage;
    };
    bool selectRows(const QString& sql, const QVariantList& params, RowReader& reader);

    // How long a statement waits for a lock another connection holds on the file (another
    // office's program on a shared data file, or a reader of this one) before it fails as
    // Busy: nothing of it was done, and the connection goes on.
    int lockWaitMs = 5000;
    // Set before open(): a connection only the thread that opened it uses takes no lock of
    // the engine's at each call into it (a part of a long read on a thread of its own).
    bool oneThread = false;
    // Told on the calling thread when a statement has waited a moment for such a lock (true),
    // and when that wait is over (false).
    std::function<void(bool waiting)> waitingForLock;
    // Busy after a statement failed because the lock it waited for was not let go in time.
    Lost lost() const override;

    QString path() const { return m_path; }
    sqlite3* handle() const { return m_db; }

    // When a connection of this program last began a write transaction or had to wait for
    // another connection's lock, on the steady clock in milliseconds (0: never). A reader of
    // the program's own that runs in the background gives way while this is recent, so that
    // a save never waits for it.
    static qint64 lastSave();
    // A read of the program's own in the background (the check of the whole file) held while
    // its statement runs: a connection of the program that begins a write transaction or
    // waits for a lock interrupts it at once, and waits only until it has let go, so that a
    // save never waits for the read.
    class BackgroundRead {
    public:
        explicit BackgroundRead(sqlite3* db);
        ~BackgroundRead();
        BackgroundRead(const BackgroundRead&) = delete;
        BackgroundRead& operator=(const BackgroundRead&) = delete;
        // Whether a waiting connection interrupted the read.
        bool gaveWay() const;

    private:
        sqlite3* m_db;
        bool m_interrupted = false;
        friend class SqliteConnection;
    };
    // Makes this database the image of `source`, page by page (the engine's backup), telling
    // `step` the pages done of all after each step; false, with the error here, on failure.
    bool copyFrom(SqliteConnection& source, const std::function<void(int done, int total)>& step);

private:
    class Prepared;
    // The column names and declared types of a statement's rows.
    struct Heading {
        sqlite3_stmt* stmt = nullptr;
        int reprepared = 0;
        QStringList names;
        QStringList types;
    };
    // A prepared statement kept for its SQL text, with its heading made once.
    struct Slot {
        sqlite3_stmt* idle = nullptr; // nullptr while a call is using it
        Heading heading;
    };
    // One call's use of a statement: the statement is the call's alone until it is handed
    // back, and the texts bound to it live here until then, so they are bound without a copy.
    struct Lease {
        sqlite3_stmt* stmt = nullptr;
        Slot* slot = nullptr; // where it goes back; nullptr: finalized after the call
        quint64 generation = 0;
        QVarLengthArray<QByteArray, 12> bound;
    };

    bool prepare(const QString& sql, const QVariantList& params, Lease& lease);
    sqlite3_stmt* compile(const QString& sql);
    bool bind(const QVariantList& params, Lease& lease);
    void release(Lease& lease);
    // Drops a statement that failed: it is finalized and its text forgotten.
    void discard(Lease& lease, const QString& sql);
    // Ends a statement that stepped to rc: kept for reuse when it ran to its end, else
    // finalized with its error taken.
    bool finish(Lease& lease, int rc, const QString& sql);
    void takeEngineError();
    void finalizeCache();
    // Finalizes the repeated statements lent out: they fail from then on.
    void detachPrepared();
    const Heading& headingOf(Lease& lease, Heading& scratch);

    static int waitForLock(void* connection, int tries);
    // Stamps a save now and interrupts every background read (the reads' mutex held); true
    // when there was one.
    static bool interruptBackgroundReads(qint64 now);
    // A row of the data file is written: outside any transaction, where that is refused, the
    // program stops (see DbConnection::refuseWritesAlone).
    static void rowWritten(void* connection, int kind, const char* database, const char* table,
                           long long rowid);
    // Steps the statement, and ends the notice of a wait for a lock the step may have begun.
    int step(sqlite3_stmt* stmt);

    sqlite3* m_db = nullptr;
    QString m_path;
    qint64 m_lockWaitFrom = 0;          // when the current wait for a lock began
    bool m_lockNoticed = false;         // waitingForLock was told of the current wait
    sqlite3_stmt* m_stepping = nullptr; // the statement being stepped, for rowWritten
    // Prepared statements by SQL text: the register runs the same few look-ups on every scan,
    // and a posting run the same few writes thousands of times. The map's nodes stay where
    // they are, so a call hands its statement back without a second look-up.
    // Hashed by a quick pass over the text's words rather than Qt's string hash, which takes
    // several times as long over a statement's text: two texts alike are told apart by the
    // map's comparison, never by the hash.
    struct SqlHash {
        size_t operator()(const QString& sql) const noexcept;
    };
    std::unordered_map<QString, Slot, SqlHash> m_cache;
    // Counts clearings of the cache: a statement lent out before one is not handed back.
    quint64 m_generation = 0;
    // The repeated statements lent out, which closing the connection finalizes.
    std::vector<Prepared*> m_prepared;
};
