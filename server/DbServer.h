#pragma once

// The listening side of the database server: accepts connections and gives each session a
// thread of its own, which makes its TLS connection and serves it to the end. Also holds what
// the sessions share: the settings, the TLS configuration, the number of open sessions, the
// connections not yet logged in, the failed logins per address, and the databases' write
// locks and syncs of their commits.

#include "ServerSettings.h"
#include "StatementWatchdog.h"
#include "store/NetProtocol.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QTcpServer>
#include <openssl/types.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

// One line on the server's log (standard error), with the time in front.
// A line the process has no memory for is lost, never the end of the server.
void serverLog(const QString& text) noexcept;
// Logs why and ends the server process at once, answering nothing more, with a failure status
// (so that its service restarts it).
[[noreturn]] void serverHalt(const QString& why) noexcept;

// Log lines of one kind that a flood of connections could multiply: a few are written every
// ten seconds, and the next one written says how many were left out since.
class QuietLog {
public:
    void write(const QString& line) noexcept;

private:
    std::mutex m_mutex;
    QDeadlineTimer m_window{0};
    int m_written = 0;
    qint64 m_leftOut = 0;
};

// What the sessions of this server know of one database's write lock. Sessions waiting for it
// sleep until a session of this server lets go of it, instead of napping for fixed times, so
// the lock passes on at once. Each release wakes one waiting session: waking them all would
// only have them crowd for the one lock.
class WriteLock {
public:
    // How many releases there have been.
    quint64 count();
    // A session holds the lock from one statement to the next (it is inside a write
    // transaction), or no longer does.
    void holding(bool holds);
    // A session let go of the lock: its write transaction ended, or a lone statement that
    // may have written is done.
    void released();
    // Waits until the count passes seen; answers the count. While another session of this
    // server holds the lock, its release ends the wait, and holderHere only bounds how long
    // the caller goes without looking at its own deadlines; otherwise the holder is outside
    // the server (a backup) or a lone statement, and the wait lasts holderElsewhere.
    quint64 waitPast(quint64 seen, bool callerHolds, std::chrono::microseconds holderElsewhere,
                     std::chrono::microseconds holderHere);
    // Held while a session sets the file's journal mode. Two sessions turning the same file
    // to WAL at once would each hold the shared lock the other must see go, and SQLite turns
    // one away at once ("database is locked") without waiting: stations starting together
    // take their turn here instead.
    std::mutex& journalSetting() { return m_journalSetting; }

private:
    std::mutex m_journalSetting;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    quint64 m_count = 0;
    int m_holders = 0;
};

// When one database's commits are on disk, and when its log is copied into the database file.
// A session's connection writes its commit to the database's log (WAL) without waiting for the
// disk, and no answer of any session leaves the server before every commit begun until then is
// on disk: a commit's own answer, and every answer that may show what it wrote. One sync of the
// log makes all commits written before it durable, so the first session to wait syncs for
// everyone whose commits are written, and sessions whose commits come in meanwhile wait for the
// next sync, which one of them makes. A waiting session is woken once: when its commits are on
// disk, or to make the next sync; those the running sync does not cover sleep on through its end.
class CommitSync {
public:
    // A commit begins (the SQLite connection's commit hook): answers its number. What it
    // writes may be read by other sessions from here on.
    quint64 begin();
    // The commit of that number is written to the log, or failed and wrote nothing.
    void written(quint64 number);
    // Waits until every commit begun so far is on disk; sync (the caller's own connection's
    // sync of the log) is called when nobody else is syncing. False once a sync has failed:
    // what the log holds on disk is then unknown, and nothing may be answered any more.
    bool waitDurable(const std::function<bool()>& sync);
    // Whether the session whose commit left the log this many pages long is to copy the log
    // into the database file and have it started afresh (a checkpoint), and then whether that
    // was done. SQLite's automatic checkpoint, with many stations writing, seldom finds the log
    // unused by the next writer, so the log stays long and every commit runs a checkpoint with
    // two syncs of its own. Here one runs for every so many pages written, and again after
    // each commit only while the log could not be started afresh.
    bool checkpointDue(int pages);
    void checkpointed(bool restarted);

private:
    // A session waiting in waitDurable, on its own stack: woken only by whoever sets woken.
    struct Waiter {
        quint64 needed = 0;
        bool woken = false;
        bool lead = false; // woken to make the next sync
        std::condition_variable wake;
    };
    // Under m_mutex: wakes the waiters whose commits are on disk (all of them once a sync has
    // failed), then one more to make the next sync when some commit waits for one and nobody
    // makes it.
    void wakeWaiters();
    void wakeLeader();
    static void wakeUp(Waiter& waiter);

    std::mutex m_mutex;
    std::vector<Waiter*> m_waiters; // in the order they came
    bool m_leaderWoken = false;     // a waiter is on its way to make the next sync
    quint64 m_begun = 0;
    quint64 m_written = 0;            // every commit up to this number is written
    std::set<quint64> m_writtenAhead; // written, with one before them still being written
    quint64 m_durable = 0;            // every commit up to this number is on disk
    bool m_syncing = false;
    bool m_failed = false;
    int m_checkpointedAt = 0; // the log's length in pages when the last checkpoint began
    bool m_checkpointFailed = false;
};

class ServerState {
public:
    explicit ServerState(ServerSettings settings) : settings(std::move(settings)) {}
    ~ServerState();
    ServerState(const ServerState&) = delete;
    ServerState& operator=(const ServerState&) = delete;

    const ServerSettings settings;
    SSL_CTX* tls = nullptr; // set before the first session starts
    // Sessions that are logged in.
    std::atomic<int> sessions{0};
    // A session from the address logs in as epoch, on that descriptor: it counts among the
    // sessions, within MaxSessions in all and MaxSessionsPerAddress from one address, so that
    // one computer cannot take every place. replaces is the epoch of the session its station
    // gave up on (0: none): that session, while the server still has it (a network that went
    // silent tells the server nothing), is ended and its place taken over before the bounds
    // are counted. Answers nullopt when it is counted, else the refusal of the bound it met.
    std::optional<NetProtocol::Refusal> sessionStarts(const QString& address, quint64 epoch,
                                                      int descriptor, quint64 replaces);
    // The same, asked before the password is checked, and counting nothing: a login the server
    // has no place for costs none of its password checks.
    std::optional<NetProtocol::Refusal> sessionRoom(const QString& address, quint64 replaces);
    // The session ended; false when its place had been taken over by its station's new one.
    bool sessionEnds(quint64 epoch);
    StatementWatchdog watchdog;
    // Connections the process's open files allow at once (each holds a few).
    int capacity = 1 << 20;

    // Connections not yet logged in hold few resources, but each has a thread: they are kept
    // under the limits, in all and per address, and under what the process's open files
    // allow. At a limit a new connection takes the place of the oldest one whose password is
    // not being checked, from an address with failed logins before any other, then from a
    // new address before a known one, then of one still short of its login, then from the
    // address holding the most (its own, at the per-address limit), so that peers holding
    // connections open or failing their logins cannot keep out one that logs in promptly.
    // Answers the new connection's number, or 0 when it is refused.
    quint64 admit(const QString& address, int descriptor);
    // The connection's login has come: it gives up its place after those still short of one.
    void helloReceived(quint64 pending);
    // The connection logged in or ended; false when its place had been given to another.
    bool admitted(quint64 pending);
    // Lines of sessions that end before their login.
    QuietLog preLoginLog;

    // Where an address stands, lowest first: it has failed logins to its name; it is new to
    // the server; a station has logged in from it and it has not failed since. Its logins take
    // the password checks, and keep their places before a login, in that order, highest first:
    // a flood from new addresses cannot keep out a station whose address the server knows.
    enum class Standing { Failed, New, Known };
    static constexpr int kStandings = 3;
    // A login attempt from the address starts. Failed logins cost the address that made
    // them, not the server: after one, the address's next login is checked only once a delay
    // has passed that doubles with each further failure (LoginDelay up to LoginDelayLimit),
    // and meanwhile one attempt at a time is checked. waitMs is 0 when this one may be checked
    // now (it then counts as being checked), or the milliseconds the address still has to
    // wait, when it is refused unchecked. A right password is admitted once the wait is over.
    struct LoginTurn {
        qint64 waitMs = 0;
        Standing standing = Standing::New;
    };
    LoginTurn loginStarts(const QString& address);
    // One of the server's password checks per second (LoginChecksPerSecond, for every address
    // together) for the connection of that number, waited for until the deadline. Logins of a
    // higher standing take the checks first. Once taken, the connection's place is no longer
    // given to another; while it waits, it may be.
    // A few checks run at once at most; each taken is given back with passwordCheckDone().
    enum class Check { Taken, NoneInTime, PlaceGiven };
    Check takePasswordCheck(const QDeadlineTimer& until, quint64 pending, Standing standing);
    void passwordCheckDone();
    // The check ended: succeeded, failed, or not decided (nullopt: it counts neither way).
    void loginEnds(const QString& address, std::optional<bool> succeeded);
    // How long the address waits before its next login is checked; 0 when it need not.
    qint64 loginWaitMs(const QString& address);

    // The server is stopping: no login is taken, and whatever a session waits for or runs
    // ends, and so does the session.
    std::atomic<bool> stopping{false};
    // Connections whose login the stop cut off, for the stop's line.
    std::atomic<int> loginsCut{0};
    // A connection is handed to a thread of its own (before the thread starts); its socket is
    // about to be closed; its thread has ended.
    void connectionOpens(int descriptor);
    void connectionCloses(int descriptor);
    void threadEnds();
    // The stop: every connection's socket is shut, so that whatever its session waits for on
    // it ends at once, and the sessions' threads are waited for until the deadline. Answers
    // how many threads still run then.
    int endConnections(const QDeadlineTimer& until);

    // The write lock of a database file, shared by all sessions on it.
    std::shared_ptr<WriteLock> writeLock(const QString& path);
    // Who syncs a database file's commits, shared by all sessions on it.
    std::shared_ptr<CommitSync> commitSync(const QString& path);

private:
    struct Failures {
        int count = 0;    // failed logins since the last successful one
        int checking = 0; // logins being checked
        QDeadlineTimer notBefore{0};
        QDeadlineTimer forgetAt{0};
    };
    // How long the address waits after this many failed logins in a row.
    qint64 loginDelayMs(int failures) const;
    // The one object of its kind that the sessions on a database file share.
    template <typename Shared>
    std::shared_ptr<Shared> ofDatabase(QHash<QString, std::shared_ptr<Shared>>& all,
                                       const QString& path);
    void forgetOldFailures();
    std::mutex m_mutex;
    // Whether the connection of that number still has its place; if so, and checking, its
    // place is no longer given to another.
    bool holdsPlace(quint64 pending, bool checking);
    // The bound a new session from the address would pass, the session it replaces left
    // out; under m_sessionsMutex.
    std::optional<NetProtocol::Refusal> roomFor(const QString& address, quint64 replaces) const;
    // Takes a session off the counts; under m_sessionsMutex.
    void uncount(const QString& address);
    // Whether the address has failed logins to its name, as admit() reads it.
    void suspect(const QString& address, bool failing);
    // A station logged in from the address: it is known from now on, and has no failures.
    void knownAddress(const QString& address);
    bool isKnown(const QString& address);
    // The server's password checks: a bucket of one second's worth, refilled as time passes.
    std::mutex m_checksMutex;
    std::condition_variable m_checksFreed;
    double m_checksLeft = 0;
    QElapsedTimer m_checksClock; // invalid until the first check fills the bucket
    qint64 m_checksFilledAt = 0; // when it was last refilled, on that clock (ns)
    int m_checksWaiting[kStandings] = {}; // logins waiting for a check, by standing
    int m_checksRunning = 0;
    struct Pending {
        quint64 number = 0;
        QString address;
        int descriptor = -1;
        bool helloCame = false;
        bool checking = false; // its password is being checked
    };
    QHash<QString, Failures> m_failures;
    // The listener takes this one alone, never one a session may hold while it logs.
    std::mutex m_pendingMutex;
    std::vector<Pending> m_pending; // oldest first
    QHash<QString, int> m_pendingFrom;
    QSet<QString> m_suspects; // addresses with failed logins to their name
    // Addresses stations have logged in from, with the number of the last such login: only
    // the password puts one here, and the longest unused give way past a bound.
    QHash<QString, quint64> m_known;
    quint64 m_knownLogins = 0;
    quint64 m_lastPending = 0;
    std::mutex m_sessionsMutex;
    QHash<QString, int> m_sessionsFrom;
    // The sessions counted, by epoch: their address and their connection, which stays open
    // for as long as the session is listed here.
    struct LoggedIn {
        QString address;
        int descriptor = -1;
    };
    QHash<quint64, LoggedIn> m_loggedIn;
    QHash<QString, std::shared_ptr<WriteLock>> m_writeLocks;
    QHash<QString, std::shared_ptr<CommitSync>> m_commitSyncs;
    // The sockets of the connections not yet closed, and the threads still running.
    std::mutex m_connectionsMutex;
    std::condition_variable m_threadEnded;
    std::set<int> m_connections;
    int m_threads = 0;
};

// Hands each accepted connection over as a bare descriptor, so that only the session's thread
// ever touches it.
class Listener : public QTcpServer {
public:
    std::function<void(qintptr)> accept;

protected:
    void incomingConnection(qintptr descriptor) override { accept(descriptor); }
};

class DbServer : public QObject {
public:
    explicit DbServer(ServerSettings settings);
    ~DbServer() override;

    // Starts listening; the reason when it cannot.
    QString start();
    quint16 port() const { return m_server.serverPort(); }
    // Stops for the signal of that name: takes no more connections, ends every session as a
    // lost station's is ended (what it had open is rolled back), logs the stop and ends the
    // process with success.
    void stop(const QString& signal);

    // Raises the process's open-file limit as far as it may go; answers the limit.
    static qint64 raiseOpenFileLimit();

private:
    void startSession(qintptr descriptor);
    // Logs refused connections, but not every one of a flood.
    void noteRefused(const QString& address, const QString& why) noexcept;

    ServerState m_state;
    Listener m_server;
    QuietLog m_refusals;
};
