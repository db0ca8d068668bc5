#pragma once

// The listening side of the database server: accepts connections and gives each session a
// thread of its own, on which its TLS socket is made and lives. Also holds what the sessions
// share: the settings, the TLS configuration, the number of open sessions and the failed
// logins per address.

#include "ServerSettings.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QSslConfiguration>
#include <QTcpServer>
#include <functional>
#include <atomic>
#include <mutex>

// One line on the server's log (standard error), with the time in front.
void serverLog(const QString& text);

class ServerState {
public:
    explicit ServerState(ServerSettings settings) : settings(std::move(settings)) {}

    const ServerSettings settings;
    QSslConfiguration tls; // set before the first session starts
    // Sessions that are logged in.
    std::atomic<int> sessions{0};

    bool lockedOut(const QString& address);
    void loginFailed(const QString& address);
    void loginSucceeded(const QString& address);

private:
    struct Failures {
        int count = 0;
        QDeadlineTimer lockedUntil;
    };
    std::mutex m_mutex;
    QHash<QString, Failures> m_failures;
};

// Hands each accepted connection over as a bare descriptor, so that its socket is made on
// the session's thread and is never touched by two threads.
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

private:
    void startSession(qintptr descriptor);

    ServerState m_state;
    Listener m_server;
};
