// What survives when a station or the server dies: open transactions are rolled back, only
// committed rows remain, and the other stations go on.

#include "Posting.h"
#include "TestServer.h"

#include "store/SqliteConnection.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

using namespace NetProtocol;

namespace {

// Names the environment variable that carries four fields joined by semicolons, in this order:
// port, fingerprint, password, kind. HalfwayStation writes them and the helper test below splits
// them, so both must keep the same order, and no field may contain a semicolon.
const char* const kStationVariable = "PLATEWELL_TEST_STATION";
// What the server logs when it ends a session that left a transaction open.
const QString kRolledBack = QStringLiteral("open transaction rolled back");

// A station in a process of its own, stopped halfway through posting a kind; run by the
// tests below through this test program itself.
TEST(DISABLED_Station, StopsHalfwayThroughPosting)
{
    const QStringList args = qEnvironmentVariable(kStationVariable).split(QLatin1Char(';'));
    // With the variable unset, the split still gives one empty field, so an ordinary run that
    // includes disabled tests skips here instead of trying to connect.
    if (args.size() != 4)
        GTEST_SKIP() << "runs only as a helper process";
    ServerClient c;
    c.host = QStringLiteral("127.0.0.1");
    c.port = args[0].toInt();
    c.fingerprint = args[1];
    c.password = args[2];
    c.user = userName();
    c.database = QStringLiteral("QZD2011.kvb");
    // Pings far more often than the 2.5 s idle limit of the test that starts this process, so the
    // session stays alive until the signal arrives and not just until it has been quiet too long.
    c.pingIntervalMs = 200;
    ASSERT_TRUE(c.connect()) << c.errorMessage().toStdString();
    // Of the ten pending rows, four are copied to History and deleted from Meal; at the fifth,
    // post() returns true without committing, so the transaction and its write lock stay open.
    ASSERT_TRUE(Posting::post(c, args[3], QStringLiteral("killed"), 4))
        << c.errorMessage().toStdString();
    std::printf("MIDWAY\n");
    // Standard output is a pipe here and therefore buffered; without the flush, midway() would not
    // see the marker while this process sleeps.
    std::fflush(stdout);
    for (int i = 0; i < 600; ++i) // until it is killed; bounded all the same
        QThread::msleep(100);
}

// Owns a child process that runs the helper test above. A real process is needed because a thread
// could not be killed or frozen without taking the whole test program with it.
class HalfwayStation {
public:
    HalfwayStation(const TestServer& server, const QString& kind)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(
            QString::fromLatin1(kStationVariable),
            QStringList{QString::number(server.port), server.fingerprint, server.password, kind}
                .join(QLatin1Char(';')));
        // The station runs its one test whichever shard of this program started it.
        env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
        env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
        m_process.setProcessEnvironment(env);
        // The filter keeps the child from running the other tests, and the second flag is needed
        // because a DISABLED_ name is otherwise left out even when the filter matches it.
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_filter=DISABLED_Station.*"),
                         QStringLiteral("--gtest_also_run_disabled_tests")});
    }
    ~HalfwayStation()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill(); // also ends a stopped process
            m_process.waitForFinished(10000);
        }
    }
    // Waits until the child reports its open transaction, or gives up after kPatientMs. Output is
    // accumulated because the marker follows the test framework's own lines and may arrive split
    // over two reads.
    bool midway()
    {
        QByteArray out;
        for (const QDeadlineTimer patience(TestServer::kPatientMs);
             !out.contains("MIDWAY") && !patience.hasExpired();) {
            m_process.waitForReadyRead(100);
            out += m_process.readAllStandardOutput();
        }
        return out.contains("MIDWAY");
    }
    // Call this only while the child runs, as after midway() returned true: processId() is 0
    // otherwise, and kill() with 0 signals the caller's whole process group.
    void signal(int number) { ::kill(pid_t(m_process.processId()), number); }

private:
    QProcess m_process;
};

TEST(RecoveryTest, KilledOrFrozenStationIsRolledBack)
{
    TestServer::Options options;
    // A killed process has its socket closed by the system, but a stopped one keeps it open and
    // merely falls silent, so only this limit can end the SIGSTOP case. The office client pings
    // every 200 ms to stay within it.
    options.idleTimeout = 2.5;
    TestServer server(options);
    ASSERT_TRUE(server.start());
    auto office = server.client(QStringLiteral("QZD2011.kvb"), true, 200);

    // The last value is the first TransNumber: 0 to 9 in one round and 100 to 109 in the other, so
    // the distinct count below can tell a double posting from a new entry.
    const std::tuple<int, const char*, int> cases[] = {{SIGKILL, "L1", 0}, {SIGSTOP, "L2", 100}};
    for (const auto& [number, kindText, first] : cases) {
        const QString kind = QString::fromLatin1(kindText);
        ASSERT_TRUE(Posting::appendPending(*office, kind, first, 10));
        HalfwayStation station(server, kind);
        ASSERT_TRUE(station.midway()) << kindText;
        station.signal(number);

        // The other station posts the same entries once the dead one's lock is gone.
        EXPECT_TRUE(Posting::post(*office, kind, QStringLiteral("survivor")))
            << kindText << ": " << office->errorMessage().toStdString()
            << server.log().toStdString();
        EXPECT_EQ(Posting::count(*office, QStringLiteral("Select count(*) from History where "
                                                         "Trans = 'killed'")),
                  0)
            << kindText;
        // The survivor must also have found the four rows the dead station had deleted, so none of
        // the ten is left pending.
        EXPECT_EQ(Posting::count(*office,
                                 QStringLiteral("Select count(*) from Meal where "
                                                "MealType = ?"),
                                 {kind}),
                  0)
            << kindText;
        // Had the four rows stayed in History, the first round would show 14 rows against 10
        // distinct survivor entries.
        EXPECT_EQ(Posting::count(*office, QStringLiteral("Select count(DISTINCT TransNumber) "
                                                         "from History where Trans = 'survivor'")),
                  Posting::count(*office, QStringLiteral("Select count(*) from History")))
            << kindText;
    }
    EXPECT_EQ(Posting::count(*office, QStringLiteral("Select count(*) from History")), 20);
}

TEST(RecoveryTest, KilledServerKeepsOnlyCommittedRows)
{
    TestServer server;
    ASSERT_TRUE(server.start());
    auto station = server.client();
    ASSERT_TRUE(Posting::appendPending(*station, QStringLiteral("L1"), 0, 3));
    ASSERT_TRUE(station->begin(QStringLiteral("Begin Transaction PostMeal")));
    // Entries 3 and 4 belong to the open transaction, while 0 to 2 were stored before it began;
    // hence the count of 3 after the restart.
    ASSERT_TRUE(Posting::appendPending(*station, QStringLiteral("L1"), 3, 2));
    server.kill();

    // The statement that finds the connection gone fails, and so does the end of the
    // transaction, which ends it; the station never believes its rows were written.
    EXPECT_FALSE(Posting::appendPending(*station, QStringLiteral("L1"), 5, 1));
    EXPECT_EQ(station->errorCode(), Code::ConnectionLost);
    // The client still counts itself inside the transaction, so later statements fail instead of
    // running on a new connection without the earlier ones.
    EXPECT_TRUE(station->inTransaction());
    EXPECT_FALSE(station->commit(QStringLiteral("End Transaction PostMeal")));
    EXPECT_EQ(station->errorCode(), Code::ConnectionLost);
    // The connection was lost before the commit, so the outcome is known: nothing was stored, and
    // nothing needs to be looked for.
    EXPECT_EQ(station->lost(), DbConnection::Lost::NotDone);
    EXPECT_FALSE(station->inTransaction());

    ASSERT_TRUE(server.start());
    auto after = server.client();
    EXPECT_EQ(Posting::count(*after, QStringLiteral("Select count(*) from Meal")), 3);
    const auto check = after->select(QStringLiteral("PRAGMA integrity_check"));
    ASSERT_TRUE(check);
    EXPECT_EQ(check->text(0), QStringLiteral("ok"));
}

TEST(RecoveryTest, AStoppedServerEndsEachSessionAndSaysSo)
{
    for (const auto& [number, name] :
         {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGINT, "SIGINT"}}) {
        TestServer server;
        ASSERT_TRUE(server.start());
        auto idle = server.client();
        auto reading = server.client();
        auto posting = server.client();
        ASSERT_TRUE(Posting::appendPending(*posting, QStringLiteral("L1"), 0, 3));
        EXPECT_EQ(Posting::count(*reading, QStringLiteral("Select count(*) from Meal")), 3);
        ASSERT_TRUE(posting->begin(QStringLiteral("Begin Transaction PostMeal")));
        ASSERT_TRUE(Posting::appendPending(*posting, QStringLiteral("L1"), 3, 2));

        EXPECT_EQ(server.stop(number), 0) << name << server.log().toStdString();
        const QString log = server.log();
        // A line for each session, after the rollback of the one inside a transaction, then
        // one for the stop.
        EXPECT_EQ(log.count(QStringLiteral(": session ended, the server is stopping")), 3)
            << name << log.toStdString();
        EXPECT_EQ(log.count(kRolledBack), 1) << name << log.toStdString();
        const QString stopped =
            QStringLiteral("stopped by %1: 3 sessions ended\n").arg(QLatin1String(name));
        EXPECT_TRUE(log.endsWith(stopped)) << name << log.toStdString();

        ASSERT_TRUE(server.start());
        auto after = server.client();
        EXPECT_EQ(Posting::count(*after, QStringLiteral("Select count(*) from Meal")), 3) << name;
    }
}

TEST(RecoveryTest, IdleStationsPingAndReconnectOnlyOutsideATransaction)
{
    TestServer::Options options;
    options.idleTimeout = 2;
    TestServer server(options);
    ASSERT_TRUE(server.start());
    auto pinging = server.client(QStringLiteral("QZD2011.kvb"), true, 200);
    // A ping interval of 60 s is longer than this test lasts, so this client goes quiet whenever
    // the test sends nothing on it.
    auto silent = server.client(QStringLiteral("QZD2011.kvb"), true, 60000);

    ASSERT_TRUE(pinging->begin(QStringLiteral("Begin Transaction PostMeal")))
        << pinging->errorMessage().toStdString() << server.log().toStdString();
    ASSERT_TRUE(Posting::appendPending(*pinging, QStringLiteral("L1"), 0, 1));
    // Longer than the 2 s idle limit, so the commit that follows can succeed only because pings
    // kept the session and its transaction alive.
    QThread::msleep(3000); // a message box open for a while
    EXPECT_TRUE(pinging->commit(QStringLiteral("End Transaction PostMeal")))
        << pinging->errorMessage().toStdString();

    ASSERT_TRUE(silent->begin(QStringLiteral("Begin Transaction PostDeposit")));
    ASSERT_TRUE(server.logs(kRolledBack)) << server.log().toStdString();

    // The silent station's session was closed; its transaction cannot go on.
    EXPECT_FALSE(Posting::appendPending(*silent, QStringLiteral("L2"), 0, 1));
    EXPECT_EQ(silent->errorCode(), Code::ConnectionLost);
    EXPECT_FALSE(silent->execute(QStringLiteral("SELECT 1")));
    // The failed commit still ends the transaction on the client's side, which is what allows the
    // next query to reconnect.
    EXPECT_FALSE(silent->commit(QStringLiteral("End Transaction PostDeposit")));
    // Outside the transaction it reconnects by itself.
    EXPECT_EQ(Posting::count(*silent, QStringLiteral("Select count(*) from Meal")), 1)
        << silent->errorMessage().toStdString() << server.log().toStdString();
    // Lets the idle limit pass again, this time with no transaction open, so the same query must
    // succeed. Its count of 1 is the row committed by the pinging client.
    QThread::msleep(3000);
    EXPECT_EQ(Posting::count(*silent, QStringLiteral("Select count(*) from Meal")), 1)
        << silent->errorMessage().toStdString() << server.log().toStdString();
}

TEST(RecoveryTest, TransactionOpenTooLongIsRolledBack)
{
    TestServer::Options options;
    // This limit applies however lively the client is: the one called frozen pings every 200 ms
    // and is still cut off after 2 s in its transaction.
    options.transactionLimit = 2;
    TestServer server(options);
    ASSERT_TRUE(server.start());
    auto frozen = server.client(QStringLiteral("QZD2011.kvb"), true, 200);
    auto other = server.client();

    ASSERT_TRUE(frozen->begin(QStringLiteral("Begin Transaction PostMeal")));
    ASSERT_TRUE(Posting::appendPending(*frozen, QStringLiteral("L1"), 0, 2));
    ASSERT_TRUE(server.logs(kRolledBack)) << server.log().toStdString();
    EXPECT_TRUE(Posting::appendPending(*other, QStringLiteral("L2"), 0, 1))
        << other->errorMessage().toStdString();
    EXPECT_FALSE(frozen->commit(QStringLiteral("End Transaction PostMeal")));
    EXPECT_EQ(frozen->errorCode(), Code::ConnectionLost);
    // Only the other client's L2 row remains; the two L1 rows went with the rollback.
    EXPECT_EQ(Posting::count(*other, QStringLiteral("Select count(*) from Meal")), 1);
}

} // namespace
