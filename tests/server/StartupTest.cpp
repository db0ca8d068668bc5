// The program in multi-user mode starts against the real server, and a wrong port leads the
// user to the server connection window.

#include "TestServer.h"

#include "app/Connect.h"
#include "common/Dates.h"
#include "common/Keyboard.h"
#include "common/PlatformControls.h"
#include "common/SortableListbox.h"
#include "common/Windows.h"
#include "register/Lunch.h"
#include "store/KVB.h"
#include "support/PlatewellTest.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTest>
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
    // Whether the start-up tail ran on the server: the upgrade adds its columns there.
    static bool upgraded(ServerClient& direct)
    {
        const auto columns = direct.columnList(QStringLiteral("Summaries"));
        if (!columns)
            return false;
        bool adjust = false;
        for (const auto& row : columns->rows())
            adjust = adjust || row[0].toString() == QLatin1String("Adjust");
        return adjust;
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
    EXPECT_TRUE(upgraded(*direct));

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
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[0].contains(port)) << lines[0].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("1"));
    EXPECT_EQ(prompts->beeps, 1);
    EXPECT_EQ(Connect::instance()->Host->text(), QStringLiteral("127.0.0.1"));
    // "Try This" as offered keeps the port the station was set to.
    EXPECT_EQ(Connect::instance()->Port->text(), port);
    EXPECT_FALSE(app().quitRequested());
}

TEST_F(StartupTest, AStationStartedWhileTheServerIsDownJoinsItWhenItIsBack)
{
    TestServer server;
    ASSERT_TRUE(server.start());
    server.kill();
    install(server);
    writeScript(QStringLiteral("127.0.0.1"), QString::number(server.port));
    prompts->onMessage();

    app().Event_Open();
    EXPECT_FALSE(app().quitRequested());
    ASSERT_NE(Connect::existing(), nullptr);
    EXPECT_EQ(Connect::existing()->Port->text(), QString::number(server.port));
    // Used meanwhile (a scan), the look-up answers that the server was not reached, for the
    // register to say; nothing quits.
    prompts->messages.clear();
    EXPECT_EQ(store().GetSingleLunch(QStringLiteral("1001")), KVB::kNotReached);
    EXPECT_FALSE(app().quitRequested());
    EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join(u'|').toStdString();

    // The server comes back: the station joins it by itself, and the start is finished.
    ASSERT_TRUE(server.start());
    QDeadlineTimer patience(TestServer::kPatientMs);
    while (Connect::existing() && !patience.hasExpired())
        QTest::qWait(50);
    EXPECT_EQ(Connect::existing(), nullptr);
    EXPECT_TRUE(store().RBData->connected());
    // The start-up tail ran on the server: the upgrade added its columns there.
    auto direct = server.client();
    EXPECT_TRUE(upgraded(*direct));
    EXPECT_EQ(store().GetSingleLunch(QStringLiteral("1001")), -1);
    EXPECT_FALSE(app().quitRequested());
    app().Event_Close();
}

// A register opened before its station reached the server lists nothing; once the station
// joins the server, it lists the students and its pending entries without being opened again.
TEST_F(StartupTest, ARegisterOpenedBeforeTheStationJoinedFillsItsListsWhenItJoins)
{
    TestServer server;
    ASSERT_TRUE(server.start());
    {
        auto seed = server.client();
        ASSERT_TRUE(seed->execute(QStringLiteral(
            "INSERT INTO Students (ID, First, Last, Balance, Status) VALUES (1001, 'Ann', "
            "'Adams', 20, 'P1'), (1003, 'Cal', 'Cole', 20, 'P1')")));
        ASSERT_TRUE(seed->execute(QStringLiteral(
            "INSERT INTO Meal (MealType, MealAmt, MealID, MealName, MealTrans, MealDate, "
            "TransNumber) VALUES ('L', 'Meal', '1003', 'Cole, Cal', 1, '2026-03-16 11:20:00', "
            "1)")));
    }
    server.kill();
    install(server);
    writeScript(QStringLiteral("127.0.0.1"), QString::number(server.port));
    prompts->onMessage();
    app().Event_Open();
    ASSERT_NE(Connect::existing(), nullptr);
    Dates::setClock([] { return QDateTime(QDate(2026, 3, 16), QTime(11, 30)); });
    Keyboard::setCtrlSource([] { return false; });
    Keyboard::setShiftSource([] { return false; });
    Lunch::provide();
    prompts->onMessage(); // the register says once that the server cannot be reached
    app()._DataEntryLunch_Action();
    Lunch* lunch = Windows::find<Lunch>();
    ASSERT_NE(lunch, nullptr);
    EXPECT_EQ(lunch->StudentList->ListCount(), 0);

    ASSERT_TRUE(server.start());
    for (QDeadlineTimer patience(15000); Connect::existing() && !patience.hasExpired();)
        QTest::qWait(50);
    ASSERT_EQ(Connect::existing(), nullptr);
    EXPECT_EQ(lunch->StudentList->ListCount(), 2);
    EXPECT_EQ(lunch->BufferList->ListCount(), 1);
    EXPECT_EQ(lunch->TotalEntries->text(), QStringLiteral("1"));
    EXPECT_EQ(prompts->pending(), 0);
    lunch->close();
    app().Event_Close();
}

} // namespace
