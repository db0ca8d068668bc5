#pragma once

// One station's session: its TLS socket and its own SQLite connection to the named database,
// on a thread of its own. A session that closes, goes silent or keeps a transaction open too
// long is ended, and its open transaction rolled back.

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
    explicit Session(ServerState& state);
    ~Session() override;

    // Makes the TLS socket on an accepted connection; runs on the session's thread.
    void start(qintptr descriptor);

private:
    void readFrames();
    void handle(const QByteArray& body);
    void hello(const QByteArray& body);
    void refuse(NetProtocol::Refusal reason, const QString& message);
    void execute(const QByteArray& body);
    void watch();
    void send(const QByteArray& frame);
    // Rolls back what is open, closes everything and ends the thread.
    void finish(const QString& why);

    ServerState& m_state;
    QSslSocket* m_socket = nullptr;
    QTimer* m_watchdog = nullptr;
    std::unique_ptr<SqliteConnection> m_db;
    QByteArray m_buffer;
    QString m_peer;
    QString m_who;
    QElapsedTimer m_lastHeard;
    QElapsedTimer m_transactionAge;
    bool m_loggedIn = false;
    bool m_closing = false;
};
