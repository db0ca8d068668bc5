#pragma once

// The client of the Platewell database server: the multi-user engine behind RBData. It speaks
// the protocol of NetProtocol over TLS, sends the password only to a server whose certificate
// matches the pinned fingerprint, and keeps the session alive with pings while idle.
//
// A statement is sent and answered on the calling thread itself, with no hand-over to another
// thread; any thread may call, and calls on one connection are serialised and never overlap.
// A thread of the client's own pings while nobody calls, so the session stays open while the
// window thread waits in a message box. A lost connection is not the end of the client: the
// next statement connects again (waiting a moment for a server that is restarting; the login
// names the session given up on, whose place the server gives it), makes again what the
// session had set up for itself, and runs; a statement that is safe to repeat
// (a read, or the start of a transaction) is sent once more on the new session. Whether a
// transaction is open is what the server says after every statement, with the session's
// epoch, and what the transaction calls opened; nothing is read from the text of a statement.
// A transaction whose session was lost fails its statements until the caller ends it with the
// transaction calls, since the server rolled it back. lost() tells a caller whether what
// failed may still have been done. Statements given to send() wait here and go with the next
// statement that is waited for, in one write; should that exchange be lost, the same rules
// apply to all of them together: what may have made work permanent is Unknown, and nothing of
// it is sent again unless every one of them is safe to repeat.

#include "store/DbConnection.h"
#include "store/NetProtocol.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class ServerLink;

class ServerClient : public ServerConnection {
public:
    ServerClient();
    ~ServerClient() override;
    ServerClient(const ServerClient&) = delete;
    ServerClient& operator=(const ServerClient&) = delete;

    // SHA-256 fingerprint of the server's certificate, as the server's --init prints it
    // (colons, blanks and letter case do not matter). Nothing is sent to a server without it.
    QString fingerprint;
    // Who is calling, for the server's log.
    QString station;
    int connectTimeoutMs = 5000;
    // A server that says nothing for this long after a statement was sent is taken for lost
    // (it is hung, or the network is): the statement fails as after a dropped connection.
    // A statement that runs long keeps its connection, since the server says every second
    // that it is still at work, up to replyTimeoutMs in all.
    // A statement that waits for another station's write lock waits no longer than this
    // either: the server then answers Busy (lost() says so), and nothing of it is done.
    int answerWaitMs = 5000;
    int replyTimeoutMs = 120000;
    // Told on the calling thread when a statement or a connection attempt has waited a
    // moment for the server (true), and when that wait ends (false).
    std::function<void(bool waiting)> waiting;
    int pingIntervalMs = 10000;
    // How long a reconnection keeps trying while the server refuses connections (a restart).
    int reconnectPatienceMs = 1500;
    // After a reconnection failed, statements fail at once for this long.
    int reconnectPauseMs = 1000;

    bool connect() override;
    void keepTrying() override;
    bool connected() const override;
    void failAtOnce(bool on) override;
    bool execute(const QString& sql, const QVariantList& params = {}) override;
    std::unique_ptr<RecordSet> select(const QString& sql, const QVariantList& params = {}) override;
    void send(const QString& sql, const QVariantList& params = {}) override;
    bool begin(const QString& statement = QStringLiteral("BEGIN"),
               Sent sent = Sent::Waited) override;
    bool commit(const QString& statement = QStringLiteral("COMMIT"),
                Sent sent = Sent::Waited) override;
    bool rollback(const QString& statement = QStringLiteral("ROLLBACK"),
                  Sent sent = Sent::Waited) override;
    bool savepoint(const QString& name, Sent sent = Sent::Waited) override;
    bool releaseSavepoint(const QString& name, Sent sent = Sent::Waited) override;
    bool rollbackSavepoint(const QString& name) override;
    qint64 lastInsertRowId() const override;
    qint64 changes() const override;
    bool inTransaction() const override;
    bool isOpen() const override;
    void close() override;

    // The SQLite extended code of the last statement error (0 after success).
    qint64 extendedErrorCode() const;
    Lost lost() const override;

    // Hex digits only, upper case: the form in which fingerprints are compared.
    static QString normalFingerprint(const QString& text);

    // What a statement is to the connection, as the call that sent it says: what its loss
    // means, and what it does to the transaction open. ReleaseUndone is the release that
    // follows a rollback to the savepoint.
    enum class Step {
        Read,
        Write,
        Begin,
        Savepoint,
        Release,
        RollbackTo,
        ReleaseUndone,
        Commit,
        Rollback,
    };

protected:
    void restoreLost(Lost lost) override;

private:
    // A statement on its way: what it is, and its frame.
    struct Outgoing {
        Step step = Step::Write;
        QString savepoint; // of the savepoint steps
        QByteArray frame;
        Ticket ticket = 0; // of one sent ahead
    };

    bool open();
    // Makes on the new session what the sessions before it had set up for themselves.
    bool setUpSession();
    bool reconnect();
    // Opens, trying again while the server refuses connections (a restart) until the patience
    // is over; cutBefore: the attempt just before was cut off in its login.
    bool openWithin(const QDeadlineTimer& patience, bool cutBefore);
    Outgoing outgoing(Step step, const QString& sql, const QVariantList& params = {},
                      bool wantRows = false, bool quiet = false) const;
    // "SAVEPOINT name", "ROLLBACK TO name" or "RELEASE name".
    Outgoing savepointStep(Step step, const QString& name, bool quiet = false) const;
    // Sends the statements given to send() and this one, and answers the reply.
    std::optional<NetProtocol::Reply> run(Outgoing statement);
    // A transaction call's statement: waited for, or kept to go ahead of the next one.
    bool step(Outgoing statement, Sent sent);
    std::optional<NetProtocol::Reply> exchange(std::vector<Outgoing> statements);
    // The lost transaction's statements, settled without the server from the front: its
    // rollbacks succeed, anything else fails. False when one failed.
    bool settleLost(std::vector<Outgoing>& statements);
    // The transaction's levels after an exchange lost without an answer, and whether it may
    // have made work permanent.
    bool judgeLoss(const std::vector<Outgoing>& statements);
    void startPinging();
    void stopPinging();

    mutable std::recursive_mutex m_mutex;
    // Calls waiting for the mutex or holding it: the pinger gives the link up to them at once.
    mutable std::atomic<int> m_callers{0};
    // A call's hold of the connection.
    class Call {
    public:
        explicit Call(const ServerClient& client) : m_client(client)
        {
            ++client.m_callers;
            client.m_mutex.lock();
        }
        ~Call()
        {
            m_client.m_mutex.unlock();
            --m_client.m_callers;
        }
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

    private:
        const ServerClient& m_client;
    };
    std::unique_ptr<ServerLink> m_link;
    std::vector<Outgoing> m_sent; // given to send(), not yet on their way
    NetProtocol::Headings m_headings; // of the answers read
    std::thread m_pinger;
    std::mutex m_pingMutex;
    std::condition_variable m_pingWake;
    bool m_stopPinging = false;
    bool m_wanted = false; // connect() succeeded once and close() has not been called
    // The transaction open on the session: a level for each savepoint (its name) or begin
    // (empty) not yet ended, as the calls opened them and the server's answers keep them.
    std::vector<QString> m_levels;
    // The session holding those levels was lost: the server rolled them back.
    bool m_transactionLost = false;
    quint64 m_epoch = 0; // the session's, as its welcome said
    qint64 m_lastInsertRowId = 0;
    qint64 m_changes = 0;
    qint64 m_extendedCode = 0;
    Lost m_lost = Lost::No;
    QElapsedTimer m_failedAt; // when the last reconnection failed
    // When the user's action in hand must have its answer by (its wait for an answer and a
    // reconnection's patience from its first moment); forever for a connect() of its own.
    QDeadlineTimer m_action{QDeadlineTimer::Forever};
    // A wait of at most `ms` that ends with the action's time.
    int actionWait(int ms) const;
    bool m_failAtOnce = false;
    std::pair<qint64, QString> m_failure;
};
