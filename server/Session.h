#pragma once

// One station's session: its TLS connection and its own SQLite connection to the named
// database, served from the handshake to the end on a thread of its own, which reads each
// statement, runs it and sends the answer itself. Statements the station sent without waiting
// (quiet ones) are answered together with the next one it waits for. A session that closes,
// goes silent or keeps a transaction open too long is ended, and its open transaction rolled
// back.

#include "RowsAnswer.h"
#include "StatementWatchdog.h"
#include "store/NetProtocol.h"
#include "store/TlsLink.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <memory>
#include <optional>

class CommitSync;
class ServerState;
class SqliteConnection;
class WriteLock;
struct sqlite3;

class Session {
public:
    // descriptor: an accepted connection, which the session takes over; address: the peer's,
    // as the server counts its connections; pending: its number among those not logged in.
    Session(ServerState& state, QString address, int descriptor, quint64 pending);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Serves the connection until the session ends. Nothing that fails on the way (memory
    // above all) leaves it: it ends this session only.
    void serve() noexcept;

private:
    // When the session ends unless a message comes: silent too long, or a transaction open
    // too long.
    QDeadlineTimer deadline() const;
    // The handshake, the login and the station's requests, until the session is to end.
    void converse();
    // The next message's body; nullopt when none came in time or the connection failed, and
    // the session is ending.
    std::optional<QByteArray> receive(quint32 limit, const QDeadlineTimer& until);
    void handle(const QByteArray& body);
    void hello(const QByteArray& body);
    bool openDatabase(const QString& name);
    void refuse(NetProtocol::Refusal reason, const QString& message);
    // Refuses the login for the bound on sessions it met (MaxSessions, MaxSessionsPerAddress).
    void refuseFull(NetProtocol::Refusal bound);
    void execute(const QByteArray& body);
    // Runs one statement under the watchdog; stopped tells whether the watchdog stopped it.
    NetProtocol::Reply run(const NetProtocol::Request& request, bool& stopped);
    // Sends the answer to the statements since the last one, once every commit they may
    // show is on disk.
    void answer(NetProtocol::Reply reply);
    // Syncs the database's log through the session's own connection.
    bool syncLog();
    // The commit of the statement that ran is written (or wrote nothing).
    void commitWritten();
    void send(const QByteArray& frame);
    // The session is to end, for this reason; nothing more is read or sent.
    void end(const QString& why);
    // Rolls back what is open and closes everything.
    void finish() noexcept;

    // SQLite's callbacks on the session's connection.
    static int authorize(void* self, int action, const char* first, const char* second,
                         const char* database, const char* trigger);
    static int waitForLock(void* self, int attempt);
    static int commitBegins(void* self);
    static int logWritten(void* self, sqlite3* db, const char* name, int frames);
    // Tells the station, at most once a second, that its statement is still at work.
    void sayWorking();
    static int progress(void* self);

    ServerState& m_state;
    TlsLink m_link{QStringLiteral("the station")};
    std::unique_ptr<SqliteConnection> m_db;
    std::shared_ptr<StatementWatchdog::Entry> m_watched;
    std::shared_ptr<WriteLock> m_writeLock;
    std::shared_ptr<CommitSync> m_commits;
    quint64 m_commit = 0; // the number of the commit being written, 0 when none is
    // Statements since the last answer, and the failure of a quiet one among them, which the
    // next answer carries; nothing runs until then.
    quint32 m_sinceAnswer = 0;
    std::optional<NetProtocol::Reply> m_heldFailure;
    // The rows of the statement to be answered, already in the frame they are sent in.
    RowsAnswer m_rows;
    QString m_peer;
    QString m_who;
    QString m_why; // why the session ends
    int m_descriptor = -1;
    QElapsedTimer m_lastHeard;
    QElapsedTimer m_transactionAge;
    QElapsedTimer m_waiting;
    QElapsedTimer m_working; // since the statement started or last said it is at work
    QElapsedTimer m_peerSeen; // since the station was last seen still connected
    // Why the authorizer refused the statement being run, and the code to answer.
    QString m_refusal;
    int m_refusalCode = 0;
    quint64 m_releasesSeen = 0;
    // The statement's longest wait for another station's write lock (0: the server's own),
    // and whether it was given up for that.
    qint64 m_lockWaitMs = 0;
    bool m_busyGaveUp = false;
    quint64 m_epoch = 0;           // the session's, once logged in
    bool m_holdsWriteLock = false; // inside a write transaction between statements
    bool m_statementInTransaction = false;
    quint64 m_pending = 0; // among the connections not yet logged in, while it is
    bool m_loggedIn = false;
    bool m_ending = false;
};
