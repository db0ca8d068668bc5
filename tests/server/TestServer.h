#pragma once

// A real platewell-server for one test: its own folder, certificate, password and database,
// listening on 127.0.0.1 at a port the system picks. Stopped (killed) when the test ends.

#include "store/ServerClient.h"

#include <QProcess>
#include <QSslSocket>
#include <QTemporaryDir>
#include <memory>
#include <optional>

namespace Posting {
class Station;
}

class TestServer {
public:
    // A wait for a server that answers, long enough on any machine that runs the tests (a
    // sanitizer build beside other work on two processors): what a test gives a station or a
    // client whose waits are not what it tests, and how long it waits for what must come.
    static constexpr int kPatientMs = 60000;

    struct Options {
        int maxSessions = 10;
        // Sessions from one address; -1: as many as maxSessions (the tests' stations all come
        // from this computer), 0: the server's default.
        int maxSessionsPerAddress = -1;
        double idleTimeout = 30;
        double transactionLimit = 600;
        double busyTimeout = 20;
        double loginDelay = 0.05;
        double loginDelayLimit = 0.5;
        int loginChecksPerSecond = 1000;
        double handshakeTimeout = 5;
        int maxPending = 32;
        int maxPendingPerAddress = 8;
        // The server process's open-file limit (soft and hard); 0 leaves it as it is.
        int openFiles = 0;
        // The server process's address-space limit in bytes; 0 leaves it as it is. Left out
        // where it cannot apply (see below).
        qint64 addressSpace = 0;
        // The server's data folder lies on a disk the test fills up (fillDisk).
        bool fillableDisk = false;
        // The language the server process runs in (its LC_ALL); empty: the test's own.
        QString locale;
        // The server's commits can be held up on its disk (stallNextCommit); not with
        // fillableDisk.
        bool stallableCommits = false;
    };
    // AddressSanitizer reserves terabytes of address space for its shadow memory, so a server
    // built with it cannot start under an address-space limit: there the limit is left out.
#if defined(__SANITIZE_ADDRESS__)
    static constexpr bool kLimitsAddressSpace = false;
#else
    static constexpr bool kLimitsAddressSpace = true;
#endif
    // Nor is the server's resident size what it holds there: the checker keeps freed blocks
    // aside for a while and pads every block, so memory is measured in the other builds only.
    static constexpr bool kMeasuresMemory = kLimitsAddressSpace;

    explicit TestServer(Options options);
    TestServer() : TestServer(Options{}) {}
    ~TestServer();

    // Launches the server and waits for its port; false when it did not come up. Started again
    // after kill(), it listens on the port it had.
    bool start();
    // Ends it at once (SIGKILL), as a crash would.
    void kill();
    // Stops it as the service does (SIGTERM) or Ctrl+C (SIGINT), and waits for it to end: its
    // exit status, or nullopt when it did not end or ended by a signal.
    std::optional<int> stop(int signal);
    // Stops it as SIGSTOP does (a hung server: connections are taken in and never answered),
    // and lets it go on.
    void freeze();
    void thaw();
    // With fillableDisk: the disk of the data folder full (nothing of it can grow, as on a
    // full disk) or with room again.
    void fillDisk(bool full);
    // With stallableCommits: the next commit's first write to the database's log waits this
    // long, holding the commit's lock, as behind a slow disk.
    void stallNextCommit(int ms);
    // Whether the commit stallNextCommit holds up has begun its wait, within the time given.
    bool commitHeldUp(int withinMs = kPatientMs) const;
    // The most memory the server process has held so far (its peak resident size), in bytes,
    // and what it holds now; resetPeakMemory() starts the peak again from now.
    qint64 peakMemory() const;
    qint64 memory() const;
    void resetPeakMemory();
    // The processor time the server process has used so far (all its threads), in ms.
    qint64 processorMs() const;
    // Whether the server comes to have used this much more processor time than `since` (a
    // statement at work, as nothing else keeps it busy), before a deadline it meets on any
    // machine.
    bool worksOn(qint64 since, qint64 moreMs);

    // A client for this server, connected unless told otherwise.
    std::unique_ptr<ServerClient> client(const QString& database = QStringLiteral("QZD2011.kvb"),
                                         bool connect = true, int pingIntervalMs = 10000) const;
    // A direct SQLite connection to a database file of the server (for checks after a stop).
    QString databasePath(const QString& name = QStringLiteral("QZD2011.kvb")) const;
    // What the server has logged so far.
    QString log();
    // Whether the server logs a line with this text within the time given (already counts).
    bool logs(const QString& text, int withinMs = kPatientMs);

    // The server process, for a signal sent from another thread than the test's.
    qint64 pid() const
    {
        return m_process.processId();
    }
    // Whether the server process is still running (it never ends by itself).
    bool running() const
    {
        return m_process.state() == QProcess::Running;
    }
    QString settingsPath() const
    {
        return m_ini;
    }

    QString fingerprint;
    quint16 port = 0;
    const QString password = QStringLiteral("district secret \u00e9");

private:
    QString fullDiskFlag() const;
    QString stallFlag() const;

    int m_openFiles = 0;
    bool m_fillableDisk = false;
    QString m_locale;
    bool m_stallableCommits = false;
    qint64 m_addressSpace = 0;
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_log;
    QString m_ini;
};

// Makes the server's database file one of an older build: the tables, columns and indexes
// added since are dropped.
void makeOlderBuild(const QString& path);

// Runs one step of the server program (--init, --set-password ...) and answers its output.
QString runServerCommand(const QStringList& arguments, const QByteArray& input = {});

// A TLS link of the test's own, to speak the protocol by hand; from a loopback address of the
// test's choosing when one is given, so that it counts as another computer.
std::unique_ptr<QSslSocket> rawLink(quint16 port, const QString& from = {});
// Logs a raw link in; true when the server welcomed it. The server's answer goes to greeting.
bool rawLogin(QSslSocket& socket, const TestServer& server,
              NetProtocol::Greeting* greeting = nullptr);
// The next frame's body from a raw link, within the time given.
std::optional<QByteArray> readBody(QSslSocket& socket, int withinMs = TestServer::kPatientMs);
// The answer to a query sent on a logged-in raw link (its frame's body, not decoded), within the
// time given; nullopt when none came.
std::optional<QByteArray> rawSelect(QSslSocket& socket, const QString& sql,
                                    int withinMs = TestServer::kPatientMs);
// Whether the server closed a raw link within the time given.
bool closedByServer(QSslSocket& socket, int withinMs = TestServer::kPatientMs);

// The scene of an attack: a server, and a station posting throughout.
class AttackScene {
public:
    explicit AttackScene(TestServer::Options options = {});
    ~AttackScene();

    // Whether the server came up and the station is posting.
    bool started() const { return m_station != nullptr; }
    // After the attack: the server still runs, and the station never failed and has all it
    // was told was committed, and nothing more.
    void expectUnharmed();

    TestServer server;

private:
    std::unique_ptr<Posting::Station> m_station;
};
