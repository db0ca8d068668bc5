// The server's settings and its password are taken only when they mean what they say: a value
// out of its range or not a whole number stops the start with the key, the value and the range,
// and a short password is refused with a generated one offered in its place.

#include "TestServer.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct ServerRun {
    int exitCode = -1;
    QString output; // standard output and the log
};

ServerRun runServer(const QString& ini, const QStringList& more = {}, const QByteArray& input = {})
{
    QProcess server;
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start(QStringLiteral(PLATEWELL_SERVER_BIN),
                 QStringList{QStringLiteral("--config"), ini} + more);
    if (!server.waitForStarted(10000))
        return {};
    server.write(input);
    server.closeWriteChannel();
    if (!server.waitForFinished(10000)) {
        server.kill();
        server.waitForFinished(10000);
        return {-2, QString::fromUtf8(server.readAll())};
    }
    return {server.exitCode(), QString::fromUtf8(server.readAll())};
}

TEST(ServerSettingsTest, ValuesOutOfRangeOrNotWholeAreRefusedAtStart)
{
    struct Case {
        const char* line;
        const char* said;
    };
    const Case cases[] = {
        {"Port=111136", "Port=111136 is refused: it must be a whole number from 0 to 65535"},
        {"Port=45601.5", "Port=45601.5 is refused: it must be a whole number from 0 to 65535"},
        {"Port=4294967296", "Port=4294967296 is refused"},
        {"Port=-1", "Port=-1 is refused"},
        {"MaxSessions=1e20", "MaxSessions=1e20 is refused: it must be a whole number from 1 to"},
        {"MaxSessions=0", "MaxSessions=0 is refused"},
        {"MaxFrameBytes=8589934592", "MaxFrameBytes=8589934592 is refused"},
        {"IdleTimeout=soon", "IdleTimeout=soon is refused: it must be a number of seconds from 1"},
        {"LoginChecksPerSecond=2.5", "LoginChecksPerSecond=2.5 is refused"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("server.ini"));
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("[Server]\nListen=127.0.0.1\n") + c.line + "\n");
        file.close();
        // Neither serving nor writing the settings back goes past it.
        for (const QStringList& mode : {QStringList{}, QStringList{QStringLiteral("--init")}}) {
            const ServerRun run = runServer(ini, mode);
            EXPECT_EQ(run.exitCode, 1) << c.line << run.output.toStdString();
            EXPECT_TRUE(run.output.contains(QString::fromLatin1(c.said)))
                << c.line << ": " << run.output.toStdString();
            EXPECT_FALSE(run.output.contains(QStringLiteral("Listening"))) << c.line;
        }
    }
}

TEST(ServerSettingsTest, AShortPasswordIsRefusedAndALongOneOffered)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("server.ini"));
    ASSERT_EQ(runServer(ini, {QStringLiteral("--init")}).exitCode, 0);
    for (const QByteArray& typed : {QByteArray("\n"), QByteArray("district1\n")}) {
        const ServerRun run = runServer(ini, {QStringLiteral("--set-password")}, typed);
        EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(QStringLiteral("at least 12 characters")))
            << run.output.toStdString();
        const qsizetype offer = run.output.indexOf(QStringLiteral("to use if you like: "));
        ASSERT_GE(offer, 0) << run.output.toStdString();
        const QString offered = run.output.mid(offer + 20).trimmed();
        EXPECT_EQ(offered.size(), 20) << offered.toStdString();
        // The offer is taken as it stands.
        const ServerRun taken =
            runServer(ini, {QStringLiteral("--set-password")}, offered.toUtf8() + "\n");
        EXPECT_EQ(taken.exitCode, 0) << taken.output.toStdString();
    }
    QFile settings(ini);
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_TRUE(settings.readAll().contains("pbkdf2-sha256"));
}

} // namespace
