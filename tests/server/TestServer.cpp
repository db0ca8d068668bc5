#include "TestServer.h"

#include "store/Schema.h"
#include "store/SqliteConnection.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {
constexpr int kStartMs = 20000;
}

QString runServerCommand(const QStringList& arguments, const QByteArray& input)
{
    QProcess step;
    step.start(QStringLiteral(PLATEWELL_SERVER_BIN), arguments);
    if (!step.waitForStarted(kStartMs))
        return {};
    step.write(input);
    step.closeWriteChannel();
    step.waitForFinished(kStartMs);
    return QString::fromUtf8(step.readAllStandardOutput());
}

TestServer::TestServer(Options o)
{
    m_ini = m_dir.filePath(QStringLiteral("server.ini"));
    QFile ini(m_ini);
    if (ini.open(QIODevice::WriteOnly)) {
        ini.write(QStringLiteral("[Server]\nListen=127.0.0.1\nPort=0\nMaxSessions=%1\n"
                                 "IdleTimeout=%2\nTransactionLimit=%3\nBusyTimeout=%4\n"
                                 "LoginDelay=%5\nLockoutFailures=%6\nLockoutTime=%7\n")
                      .arg(o.maxSessions)
                      .arg(o.idleTimeout)
                      .arg(o.transactionLimit)
                      .arg(o.busyTimeout)
                      .arg(o.loginDelay)
                      .arg(o.lockoutFailures)
                      .arg(o.lockoutTime)
                      .toUtf8());
        ini.close();
    }
    const QString init =
        runServerCommand({QStringLiteral("--config"), m_ini, QStringLiteral("--init")});
    static const QRegularExpression hex(QStringLiteral("([0-9A-F]{2}(:[0-9A-F]{2}){31})"));
    fingerprint = hex.match(init).captured(1);
    EXPECT_FALSE(fingerprint.isEmpty()) << init.toStdString();
    runServerCommand({QStringLiteral("--config"), m_ini, QStringLiteral("--set-password")},
                     password.toUtf8() + "\n");
    SqliteConnection db;
    EXPECT_TRUE(db.open(databasePath(), SqliteConnection::Mode::CreateIfMissing));
    for (const QString& statement : Schema::createScript())
        EXPECT_TRUE(db.execute(statement));
}

TestServer::~TestServer()
{
    kill();
}

bool TestServer::start()
{
    // One channel: the port line and the log, in the order written.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QStringLiteral(PLATEWELL_SERVER_BIN), {QStringLiteral("--config"), m_ini});
    QDeadlineTimer deadline(kStartMs);
    QByteArray out;
    static const QRegularExpression listening(QStringLiteral("Listening on \\S+ port (\\d+)"));
    while (!deadline.hasExpired()) {
        m_process.waitForReadyRead(100);
        out += m_process.readAllStandardOutput();
        m_log = QString::fromUtf8(out);
        const auto match = listening.match(QString::fromUtf8(out));
        if (match.hasMatch()) {
            port = quint16(match.captured(1).toUInt());
            return true;
        }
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
    log();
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
    while (m_process.waitForReadyRead(50))
        m_log += QString::fromUtf8(m_process.readAllStandardOutput());
    m_log += QString::fromUtf8(m_process.readAllStandardOutput());
    if (m_process.state() == QProcess::NotRunning && m_process.exitStatus() == QProcess::CrashExit)
        return m_log + QStringLiteral("[the server crashed]\n");
    return m_log;
}
