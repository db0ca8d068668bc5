#pragma once

// A real platewell-server for one test: its own folder, certificate, password and database,
// listening on 127.0.0.1 at a port the system picks. Stopped (killed) when the test ends.

#include "store/ServerClient.h"

#include <QProcess>
#include <QTemporaryDir>
#include <memory>

class TestServer {
public:
    struct Options {
        int maxSessions = 10;
        double idleTimeout = 30;
        double transactionLimit = 600;
        double busyTimeout = 20;
        double loginDelay = 0.05;
        int lockoutFailures = 1000;
        double lockoutTime = 60;
    };

    explicit TestServer(Options options);
    TestServer() : TestServer(Options{}) {}
    ~TestServer();

    // Launches the server and waits for its port; false when it did not come up.
    bool start();
    // Ends it at once (SIGKILL), as a crash would.
    void kill();

    // A client for this server, connected unless told otherwise.
    std::unique_ptr<ServerClient> client(const QString& database = QStringLiteral("QZD2011.kvb"),
                                         bool connect = true, int pingIntervalMs = 10000) const;
    // A direct SQLite connection to a database file of the server (for checks after a stop).
    QString databasePath(const QString& name = QStringLiteral("QZD2011.kvb")) const;
    // What the server has logged so far.
    QString log();

    QString fingerprint;
    quint16 port = 0;
    const QString password = QStringLiteral("district secret \u00e9");

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_log;
    QString m_ini;
};

// Runs one step of the server program (--init, --set-password ...) and answers its output.
QString runServerCommand(const QStringList& arguments, const QByteArray& input = {});
