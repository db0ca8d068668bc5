/*
 * Runs the real server program as a child process and gives tests the means to steer, disturb and
 * measure it. The constructor writes the settings file, has the program create its certificate and
 * password, and fills the database; start() then launches the process and reads the port from its
 * output. Clients and raw links need that port, so they come after start(). The log text gathers
 * in one string that start() begins afresh and log() extends. Disk faults are switched through
 * flag files whose paths are handed over in the environment, while memory, processor time and
 * thread states are read from /proc.
 */
#include "TestServer.h"

#include "Posting.h"

#include "store/Schema.h"
#include "store/SqliteConnection.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QThread>
#include <gtest/gtest.h>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {
constexpr int kStartMs = TestServer::kPatientMs;
}

// The ASSERT macros return from the function at the first failure, so later statements are not
// tried on a half-changed database; the caller goes on and sees the failure only through gtest.
void makeOlderBuild(const QString& path)
{
    SqliteConnection db;
    ASSERT_TRUE(db.open(path));
    // The order matters: SQLite refuses to drop a column that an index still uses, so the Meal
    // index goes before the Meal column.
    for (const char* sql :
         {"DROP INDEX meal_entrykey_index", "ALTER TABLE Meal DROP COLUMN EntryKey",
          "ALTER TABLE Summaries DROP COLUMN Adjust", "ALTER TABLE Summaries DROP COLUMN Charged",
          "ALTER TABLE Application DROP COLUMN ApplicationNotes", "DROP TABLE PostedKeys",
          "DROP INDEX application_link_index", "DROP INDEX families_familyid_index"})
        ASSERT_TRUE(db.execute(QLatin1String(sql))) << sql << db.errorMessage().toStdString();
}

// Only standard output is returned, and the exit code is not looked at: a step that could not
// start gives an empty string, and callers judge the others by their text.
QString runServerCommand(const QStringList& arguments, const QByteArray& input)
{
    QProcess step;
    step.start(QStringLiteral(PLATEWELL_SERVER_BIN), arguments);
    if (!step.waitForStarted(kStartMs))
        return {};
    step.write(input);
    // Closing the channel gives the program an end of input, so a step that reads to the end does
    // not wait for more.
    step.closeWriteChannel();
    step.waitForFinished(kStartMs);
    return QString::fromUtf8(step.readAllStandardOutput());
}

TestServer::TestServer(Options o)
    : m_openFiles(o.openFiles), m_fillableDisk(o.fillableDisk), m_locale(o.locale),
      m_stallableCommits(o.stallableCommits), m_addressSpace(o.addressSpace)
{
    m_ini = m_dir.filePath(QStringLiteral("server.ini"));
    QFile ini(m_ini);
    if (ini.open(QIODevice::WriteOnly)) {
        ini.write(QStringLiteral("[Server]\nListen=127.0.0.1\nPort=0\nMaxSessions=%1\n"
                                 "IdleTimeout=%2\nTransactionLimit=%3\nBusyTimeout=%4\n"
                                 "LoginDelay=%5\nLoginDelayLimit=%6\nLoginChecksPerSecond=%7\n"
                                 "HandshakeTimeout=%8\nMaxPending=%9\n")
                      .arg(o.maxSessions)
                      .arg(o.idleTimeout)
                      .arg(o.transactionLimit)
                      .arg(o.busyTimeout)
                      .arg(o.loginDelay)
                      .arg(o.loginDelayLimit)
                      .arg(o.loginChecksPerSecond)
                      .arg(o.handshakeTimeout)
                      .arg(o.maxPending)
                      .toUtf8());
        ini.write(QStringLiteral("MaxPendingPerAddress=%1\n").arg(o.maxPendingPerAddress).toUtf8());
        // With the defaults, -1 writes MaxSessionsPerAddress=10, the value of maxSessions; 3
        // writes 3; 0 writes no line at all. The line still belongs to [Server], as no other
        // section has been opened since.
        if (o.maxSessionsPerAddress != 0)
            ini.write(
                QStringLiteral("MaxSessionsPerAddress=%1\n")
                    .arg(o.maxSessionsPerAddress < 0 ? o.maxSessions : o.maxSessionsPerAddress)
                    .toUtf8());
        // Closed before the first command below, so that the program finds the whole text on disk
        // and not in this object's buffer.
        ini.close();
    }
    const QString init =
        runServerCommand({QStringLiteral("--config"), m_ini, QStringLiteral("--init")});
    // Matches 32 pairs of upper-case hex digits joined by colons, 95 characters in all. Without a
    // match captured(1) is empty, which the check below reports together with the program's
    // output.
    static const QRegularExpression hex(QStringLiteral("([0-9A-F]{2}(:[0-9A-F]{2}){31})"));
    fingerprint = hex.match(init).captured(1);
    EXPECT_FALSE(fingerprint.isEmpty()) << init.toStdString();
    runServerCommand({QStringLiteral("--config"), m_ini, QStringLiteral("--set-password")},
                     password.toUtf8() + "\n");
    // The schema is written directly, without the server, which is not running yet. EXPECT is used
    // since gtest's ASSERT cannot stand in a constructor.
    SqliteConnection db;
    EXPECT_TRUE(db.open(databasePath(), SqliteConnection::Mode::CreateIfMissing));
    for (const QString& statement : Schema::createScript())
        EXPECT_TRUE(db.execute(statement));
}

// The process has to be gone before the members are destroyed, because m_dir then removes the
// folder the server works in.
TestServer::~TestServer()
{
    kill();
}

bool TestServer::start()
{
    // One channel: the port line and the log, in the order written.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    const rlim_t most = rlim_t(m_openFiles);
    const rlim_t memory = kLimitsAddressSpace ? rlim_t(m_addressSpace) : 0;
    // This runs in the child between fork and exec, so it keeps to plain system calls and to
    // numbers captured by value. Linux ties the death signal to the thread that forked: the thread
    // calling start() has to live as long as the server is needed.
    m_process.setChildProcessModifier([most, memory] {
        // Ends with the test program, however that ends.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (most > 0) {
            // As a service without a raised limit would run: the server cannot go past it.
            const rlimit limit{most, most};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
        if (memory > 0) {
            const rlimit limit{memory, memory};
            ::setrlimit(RLIMIT_AS, &limit);
        }
    });
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!m_locale.isEmpty())
        environment.insert(QStringLiteral("LC_ALL"), m_locale);
    // Both libraries use the one LD_PRELOAD value, so only one can be loaded; with both options
    // set, the full disk wins.
    if (m_fillableDisk || m_stallableCommits) {
        environment.insert(QStringLiteral("LD_PRELOAD"),
                           m_fillableDisk ? QStringLiteral(PLATEWELL_FULL_DISK_LIB)
                                          : QStringLiteral(PLATEWELL_STALL_LIB));
        // databasePath() creates the data folder as it is called. That has to come first, since
        // canonicalPath() is empty for a folder that does not exist; it also resolves symbolic
        // links in the temporary path.
        environment.insert(QStringLiteral("PLATEWELL_FULL_DISK_FOLDER"),
                           QFileInfo(databasePath()).canonicalPath());
        environment.insert(QStringLiteral("PLATEWELL_FULL_DISK_FLAG"), fullDiskFlag());
        environment.insert(QStringLiteral("PLATEWELL_STALL_FLAG"), stallFlag());
        // Preloaded, the disk comes before the address checker's runtime, which says so.
        const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
        // Options already set are kept: "a=1" becomes "a=1:verify_asan_link_order=0", and an empty
        // value gets no leading colon.
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           asan + (asan.isEmpty() ? QString() : QStringLiteral(":")) +
                               QStringLiteral("verify_asan_link_order=0"));
    }
    m_process.setProcessEnvironment(environment);
    if (port != 0) {
        // Started again after a stop: on the same port, as a restarted service is, so the
        // stations find it where it was.
        QSettings ini(m_ini, QSettings::IniFormat);
        // QSettings writes the file at the latest when it is destroyed at the end of this block,
        // which is before the process starts and reads it.
        ini.setValue(QStringLiteral("Server/Port"), port);
    }
    m_process.start(QStringLiteral(PLATEWELL_SERVER_BIN), {QStringLiteral("--config"), m_ini});
    QDeadlineTimer deadline(kStartMs);
    QByteArray out;
    static const QRegularExpression listening(QStringLiteral("Listening on \\S+ port (\\d+)"));
    while (!deadline.hasExpired()) {
        m_process.waitForReadyRead(100);
        // Output may arrive in pieces, so it is collected and the whole of it searched each time.
        // Assigning m_log here, not appending, drops the log of an earlier run.
        out += m_process.readAllStandardOutput();
        m_log = QString::fromUtf8(out);
        const auto match = listening.match(QString::fromUtf8(out));
        if (match.hasMatch()) {
            port = quint16(match.captured(1).toUInt());
            return true;
        }
        // A server that ended without naming its port will not do so later; leaving here saves the
        // rest of the minute.
        if (m_process.state() == QProcess::NotRunning)
            break;
    }
    ADD_FAILURE() << "server did not start: " << log().toStdString();
    port = 0;
    return false;
}

void TestServer::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(kStartMs);
    // Called for its effect: it moves the last output into m_log. The port is left as it is, which
    // is what lets start() use it again.
    log();
}

std::optional<int> TestServer::stop(int signal)
{
    // This guard also protects the test: processId() is 0 without a process, and a kill() to pid 0
    // signals the caller's whole process group.
    if (m_process.state() == QProcess::NotRunning)
        return std::nullopt;
    ::kill(pid_t(m_process.processId()), signal);
    if (!m_process.waitForFinished(kStartMs))
        return std::nullopt;
    const QString said = log();
    // A stop that was asked for and went otherwise is told with what the server said.
    const bool asked = signal == SIGTERM || signal == SIGINT;
    if (asked && (m_process.exitStatus() != QProcess::NormalExit || m_process.exitCode() != 0))
        std::fprintf(stderr, "the server did not stop cleanly; its log:\n%s", qPrintable(said));
    if (m_process.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return m_process.exitCode();
}

void TestServer::freeze()
{
    const pid_t pid = pid_t(m_process.processId());
    ::kill(pid, SIGSTOP);
    // The signal only asks: a thread running on another processor may still take in and run
    // what comes next. Return once every thread of the server shows itself stopped.
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    const auto allStopped = [&tasks] {
        const QStringList ids = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& id : ids) {
            QFile stat(tasks.filePath(id + QStringLiteral("/stat")));
            if (!stat.open(QIODevice::ReadOnly))
                continue; // a thread that ended meanwhile
            const QByteArray line = stat.readAll();
            // "pid (name) S ...": the state follows the last ')' (the name may hold one).
            const qsizetype close = line.lastIndexOf(')');
            // In "7 (a) T 1" the last ')' is at 4 and the state at 6, hence close + 2. One thread
            // in another state is enough to look again.
            if (close < 0 || close + 2 >= line.size() || line[close + 2] != 'T')
                return false;
        }
        // An empty list means the process is gone, which must not pass for stopped.
        return !ids.isEmpty();
    };
    for (const QDeadlineTimer patience(kPatientMs); !allStopped() && !patience.hasExpired();)
        QThread::usleep(200);
    EXPECT_TRUE(allStopped()) << "the server did not stop";
}

void TestServer::thaw()
{
    ::kill(pid_t(m_process.processId()), SIGCONT);
}

QString TestServer::fullDiskFlag() const
{
    return m_dir.filePath(QStringLiteral("disk-full"));
}

void TestServer::fillDisk(bool full)
{
    EXPECT_TRUE(m_fillableDisk);
    QFile flag(fullDiskFlag());
    // The existence of the file is the switch and its content is not used, so the disk can change
    // while the server runs. Removing a flag that is not there does no harm.
    if (full)
        EXPECT_TRUE(flag.open(QIODevice::WriteOnly));
    else
        flag.remove();
}

QString TestServer::stallFlag() const
{
    return m_dir.filePath(QStringLiteral("stall"));
}

void TestServer::stallNextCommit(int ms)
{
    EXPECT_TRUE(m_stallableCommits);
    QFile flag(stallFlag());
    // The file holds the wait as decimal text. Truncating matters when an earlier flag is still
    // there: "50" written over "3000" would otherwise read "5000".
    EXPECT_TRUE(flag.open(QIODevice::WriteOnly | QIODevice::Truncate));
    flag.write(QByteArray::number(ms));
}

// A missing flag counts as held up, so stallNextCommit() has to come first; without it the answer
// is true at once.
bool TestServer::commitHeldUp(int withinMs) const
{
    // The server takes the flag away as the held-up write begins its wait.
    const QDeadlineTimer deadline(withinMs);
    while (QFile::exists(stallFlag())) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(2);
    }
    return true;
}

namespace {
// A size of the process's /proc status ("VmHWM", "VmRSS"), in bytes; -1 when it cannot be read.
qint64 statusBytes(qint64 pid, const char* field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A line "VmHWM:   20480 kB" gives 20480 * 1024 = 20971520 bytes.
    const QRegularExpression line(QLatin1String(field) + QStringLiteral(":\\s+(\\d+) kB"));
    const auto match = line.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() * 1024 : -1;
}
} // namespace

qint64 TestServer::peakMemory() const
{
    return statusBytes(m_process.processId(), "VmHWM");
}

qint64 TestServer::memory() const
{
    return statusBytes(m_process.processId(), "VmRSS");
}

void TestServer::resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/%1/clear_refs").arg(m_process.processId()));
    // Linux takes a 5 written to clear_refs as the order to set the peak resident size back to the
    // current one.
    EXPECT_TRUE(clear.open(QIODevice::WriteOnly) && clear.write("5") == 1)
        << clear.errorString().toStdString();
}

qint64 TestServer::processorMs() const
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(m_process.processId()));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // "pid (name) S ...": the fields after the name, from the state on; the user and system
    // times are the 14th and 15th of the line, in clock ticks.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    // fields[0] is the line's third field, so the 14th and 15th are at 11 and 12. With 100 ticks a
    // second, 150 + 50 ticks make 2000 ms.
    return (fields[11].toLongLong() + fields[12].toLongLong()) * 1000 / ::sysconf(_SC_CLK_TCK);
}

// `since` is an earlier result of processorMs(): with 120 and 200 more, the answer is true once
// 320 ms are reached. A reading of -1, as when the process is gone, ends the wait with false.
bool TestServer::worksOn(qint64 since, qint64 moreMs)
{
    for (const QDeadlineTimer patience(kPatientMs); !patience.hasExpired();) {
        const qint64 used = processorMs();
        if (used < 0)
            return false;
        if (used >= since + moreMs)
            return true;
        QThread::msleep(10);
    }
    return false;
}

std::unique_ptr<ServerClient> TestServer::client(const QString& database, bool connect,
                                                 int pingIntervalMs) const
{
    auto c = std::make_unique<ServerClient>();
    c->host = QStringLiteral("127.0.0.1");
    c->port = port;
    c->database = database;
    c->user = QStringLiteral("ostrel");
    c->password = password;
    c->fingerprint = fingerprint;
    c->station = QStringLiteral("test");
    c->pingIntervalMs = pingIntervalMs;
    // A machine slowed by other work may keep the server from answering a connection for a
    // while: a test station waits for one as long as the tests' other patient waits. A test
    // of that wait sets its own.
    c->connectTimeoutMs = kPatientMs;
    // With connect false the caller gets the filled-in client and can change its fields before
    // connecting. A failed connect is recorded as a test failure, yet the client is still
    // returned.
    if (connect) {
        EXPECT_TRUE(c->connect()) << c->errorMessage().toStdString();
    }
    return c;
}

QString TestServer::databasePath(const QString& name) const
{
    QDir().mkpath(m_dir.filePath(QStringLiteral("data")));
    return m_dir.filePath(QStringLiteral("data/") + name);
}

QString TestServer::log()
{
    // Reads until 50 ms pass without new output, so a call on a quiet running server takes at
    // least that long. The read after the loop picks up what was already buffered.
    while (m_process.waitForReadyRead(50))
        m_log += QString::fromUtf8(m_process.readAllStandardOutput());
    m_log += QString::fromUtf8(m_process.readAllStandardOutput());
    // The crash line goes only into the returned text, so repeated calls do not pile it up in
    // m_log. An end by any signal counts as a crash for QProcess, kill() included.
    if (m_process.state() == QProcess::NotRunning && m_process.exitStatus() == QProcess::CrashExit)
        return m_log + QStringLiteral("[the server crashed]\n");
    return m_log;
}

bool TestServer::logs(const QString& text, int withinMs)
{
    const QDeadlineTimer deadline(withinMs);
    // Searches everything since the last start(), not just new lines, and looks once before the
    // deadline is checked.
    while (!log().contains(text)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

std::unique_ptr<QSslSocket> rawLink(quint16 port, const QString& from)
{
    auto socket = std::make_unique<QSslSocket>();
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    if (!from.isEmpty()) {
        EXPECT_TRUE(socket->bind(QHostAddress(from))) << socket->errorString().toStdString();
    }
    socket->connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    EXPECT_TRUE(socket->waitForEncrypted(TestServer::kPatientMs))
        << socket->errorString().toStdString();
    return socket;
}

bool rawLogin(QSslSocket& socket, const TestServer& server, NetProtocol::Greeting* greeting)
{
    NetProtocol::Hello hello;
    hello.user = NetProtocol::userName();
    hello.password = server.password;
    hello.database = QStringLiteral("QZD2011.kvb");
    socket.write(NetProtocol::frame(hello));
    const auto body = readBody(socket);
    const auto answer = body ? NetProtocol::readGreeting(*body) : std::nullopt;
    // Filled for a refusal too, so the caller can see what the server answered; left untouched
    // when no readable greeting came.
    if (answer && greeting)
        *greeting = *answer;
    return answer && answer->welcome;
}

std::optional<QByteArray> readBody(QSslSocket& socket, int withinMs)
{
    // What came after the last frame read (the start of the next one, read with it) is kept
    // on the socket for the next read.
    static constexpr char kRest[] = "platewell.rest";
    QByteArray buffer = socket.property(kRest).toByteArray();
    std::optional<QByteArray> body;
    for (const QDeadlineTimer deadline(withinMs); !deadline.hasExpired();) {
        buffer += socket.readAll();
        bool tooLarge = false;
        if ((body = NetProtocol::takeFrame(buffer, NetProtocol::kDefaultMaxFrame, tooLarge)))
            break;
        if (!socket.waitForReadyRead(100) && socket.state() != QAbstractSocket::ConnectedState)
            break;
    }
    // Saved on a timeout as well: half a frame received now is completed by the next call instead
    // of being lost.
    socket.setProperty(kRest, buffer);
    return body;
}

std::optional<QByteArray> rawSelect(QSslSocket& socket, const QString& sql, int withinMs)
{
    NetProtocol::Request request;
    request.sql = sql;
    request.wantRows = true;
    socket.write(NetProtocol::frame(request));
    for (const QDeadlineTimer deadline(withinMs); !deadline.hasExpired();) {
        auto body = readBody(socket, int(deadline.remainingTime()));
        // Working messages only tell that the statement is still running, so they are skipped. All
        // rounds share one deadline, and each read gets just the time that remains.
        if (!body || NetProtocol::typeOf(*body) != NetProtocol::Type::Working)
            return body;
    }
    return std::nullopt;
}

bool closedByServer(QSslSocket& socket, int withinMs)
{
    QDeadlineTimer deadline(withinMs);
    // Waits in slices of at most 100 ms: with 250 ms given, these are 100, 100 and the remaining
    // 50.
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired())
        socket.waitForDisconnected(int(std::min<qint64>(100, deadline.remainingTime())));
    return socket.state() != QAbstractSocket::ConnectedState;
}

AttackScene::AttackScene(TestServer::Options options) : server(options)
{
    // Without a server no station is made, and the null pointer is what started() reports.
    if (!server.start())
        return;
    m_station = std::make_unique<Posting::Station>(server.client(), 1);
    m_station->start();
}

// Defined here, where Posting::Station is a complete type, as unique_ptr needs for deleting it.
// The station is declared after the server and so is destroyed first, while the server can still
// answer it.
AttackScene::~AttackScene() = default;

void AttackScene::expectUnharmed()
{
    ASSERT_TRUE(m_station);
    // Stopped before anything is compared, so that no new rows arrive during the checks and its
    // connection is free for them.
    const QString failure = m_station->stop();
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString() << server.log().toStdString();
    // Without this, a station that never committed a row would pass the checks below with nothing
    // to show.
    EXPECT_GT(m_station->committed(), 0);
    EXPECT_TRUE(server.running()) << server.log().toStdString();
    // Checked through the station's own connection: the attack may have locked its
    // address out of new logins.
    DbConnection& check = m_station->connection();
    EXPECT_TRUE(m_station->allThere(check));
    const auto integrity = check.select(QStringLiteral("PRAGMA integrity_check"));
    // An ASSERT, since the next line reads from the result. SQLite answers a single row "ok" when
    // it finds no damage.
    ASSERT_TRUE(integrity) << check.errorMessage().toStdString();
    EXPECT_EQ(integrity->text(0), QStringLiteral("ok"));
}
