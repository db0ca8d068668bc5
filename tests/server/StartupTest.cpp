// The program in multi-user mode starts against the real server, and a wrong port leads the
// user to the server connection window.

#include "TestServer.h"

#include "app/Connect.h"
#include "support/PlatewellTest.h"

#include <QFile>
#include <QTcpServer>

namespace {

class StartupTest : public PlatewellTest {
protected:
    void writeScript(const QString& host, const QString& port)
    {
        QFile script(programFile(QStringLiteral("ConnectScript.txt")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write((host + QStringLiteral("\r\n") + port + QStringLiteral("\r\n")).toUtf8());
    }
    void install(const TestServer& server)
    {
        writeSettings({QStringLiteral("RunMode/MultiUser=true"),
                       QStringLiteral("Server/Password=") + server.password,
                       QStringLiteral("Server/CertificateFingerprint=") + server.fingerprint});
    }
};

TEST_F(StartupTest, MultiUserStartOpensTheServerDatabase)
{
    TestServer server;
    ASSERT_TRUE(server.start());
    install(server);
    writeScript(QStringLiteral("127.0.0.1"), QString::number(server.port));

    app().Event_Open();
    ASSERT_TRUE(store().isOpen());
    EXPECT_FALSE(app().quitRequested());
    // The start-up tail ran on the server: the upgrade added its columns there.
    auto direct = server.client();
    const auto columns = direct->columnList(QStringLiteral("Summaries"));
    ASSERT_TRUE(columns);
    bool adjust = false;
    for (const auto& row : columns->rows())
        adjust = adjust || row[0].toString() == QLatin1String("Adjust");
    EXPECT_TRUE(adjust);

    // The posting lock lives on the server and is seen by the other stations.
    EXPECT_FALSE(store().LockCheck());
    EXPECT_TRUE(store().LockSet());
    EXPECT_EQ(direct->select(QStringLiteral("Select Track from Students where ID = -1"))
                  ->field(0)
                  .toLongLong(),
              -1);
    EXPECT_TRUE(store().LockCheck());
    EXPECT_TRUE(store().LockReset());
    EXPECT_FALSE(store().LockCheck());
    app().Event_Close();
}

TEST_F(StartupTest, WrongPortShowsTheConnectionWindow)
{
    TestServer server;
    ASSERT_TRUE(server.start());
    install(server);
    QTcpServer gone;
    ASSERT_TRUE(gone.listen(QHostAddress::LocalHost));
    const QString port = QString::number(gone.serverPort());
    gone.close();
    writeScript(QStringLiteral("127.0.0.1"), port);
    app().Installation = InstallSettings::load();
    app().postgres = true;
    app().RdbDataFile = QStringLiteral("QZD2011.kvb");

    prompts->onMessage();
    EXPECT_FALSE(store().ServerStartup());
    ASSERT_EQ(prompts->messages.size(), 1u);
    const QStringList lines = prompts->messages.front().split(QChar(13));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].contains(port)) << lines[0].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("1"));
    EXPECT_EQ(prompts->beeps, 1);
    EXPECT_EQ(Connect::instance()->Host->text(), QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(app().quitRequested());
}

} // namespace
