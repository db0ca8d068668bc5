#pragma once

// The listening side of the database server: accepts TLS connections and gives each session
// a thread of its own. Also holds what the sessions share: the settings, the number of open
// sessions and the failed logins per address.

#include "ServerSettings.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QSslServer>
#include <atomic>
#include <mutex>

// One line on the server's log (standard error), with the time in front.
void serverLog(const QString& text);

class ServerState {
public:
    explicit ServerState(ServerSettings settings) : settings(std::move(settings)) {}

    const ServerSettings settings;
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

class DbServer : public QObject {
public:
    explicit DbServer(ServerSettings settings);
    ~DbServer() override;

    // Starts listening; the reason when it cannot.
    QString start();
    quint16 port() const { return m_server.serverPort(); }

private:
    void acceptPending();

    ServerState m_state;
    QSslServer m_server;
};
