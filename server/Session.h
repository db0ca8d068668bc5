#pragma once

// One station's session: its TLS socket and its own SQLite connection to the named database,
// on a thread of its own. A session that closes, goes silent or keeps a transaction open too
// long is ended, and its open transaction rolled back.

#include "StatementWatchdog.h"
#include "store/NetProtocol.h"

#include <QElapsedTimer>
#include <QObject>
#include <memory>

class QSslSocket;
class QTimer;
class ServerState;
class SqliteConnection;

class Session : public QObject {
public:
    // address: the peer's, as the server counts its connections.
    Session(ServerState& state, QString address);
    ~Session() override;

    // Makes the TLS socket on an accepted connection; runs on the session's thread.
    void start(qintptr descriptor);

private:
    void readFrames();
    void handle(const QByteArray& body);
    void hello(const QByteArray& body);
    bool openDatabase(const QString& name);
    void refuse(NetProtocol::Refusal reason, const QString& message);
    void execute(const QByteArray& body);
    // Runs one statement under the watchdog; stopped tells whether the watchdog stopped it.
    NetProtocol::Reply run(const NetProtocol::Request& request, bool& stopped);
    void watch();
    void send(const QByteArray& frame);
    // Ends the session once control is back in the event loop: it may be asked for inside
    // one of the socket's own signals, where tearing the socket down is unsafe.
    void end(const QString& why);
    // Rolls back what is open, closes everything and ends the thread.
    void finish(const QString& why);

    // SQLite's callbacks on the session's connection.
    static int authorize(void* self, int action, const char* first, const char* second,
                         const char* database, const char* trigger);
    static int waitForLock(void* self, int attempt);

    ServerState& m_state;
    QSslSocket* m_socket = nullptr;
    QTimer* m_watchdog = nullptr;
    std::unique_ptr<SqliteConnection> m_db;
    std::shared_ptr<StatementWatchdog::Entry> m_watched;
    QByteArray m_buffer;
    QString m_peer;
    QString m_who;
    int m_descriptor = -1;
    QElapsedTimer m_connected;
    QElapsedTimer m_lastHeard;
    QElapsedTimer m_transactionAge;
    QElapsedTimer m_waiting;
    // Why the authorizer refused the statement being run, and the code to answer.
    QString m_refusal;
    int m_refusalCode = 0;
    quint64 m_releasesSeen = 0;
    bool m_statementInTransaction = false;
    bool m_counted = true; // among the connections not yet logged in
    bool m_loggedIn = false;
    bool m_paused = false; // a failed login waits out its delay
    bool m_closing = false;
};
