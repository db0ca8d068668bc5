// A station's connection when the server stops or restarts while it works: what is safe to
// repeat is repeated on a new connection, what may have been done is not sent again, the
// station tells which of the two happened, and what it gave up on is not run later.

#include "Relay.h"
#include "TestServer.h"

#include "store/StoreTransaction.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

using namespace NetProtocol;

namespace {

// A statement that keeps the server busy for a while, long enough to stop it halfway.
const QString kLongCount =
    QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                   "WHERE x < 15000000) SELECT count(*) FROM c");
const QString kLongInsert =
    QStringLiteral("INSERT INTO Meal (MealID) WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL "
                   "SELECT x + 1 FROM c WHERE x < 20000000) SELECT x FROM c");

qint64 count(ServerClient& c, const QString& sql)
{
    const auto rows = c.select(sql);
    return rows ? rows->field(0).toLongLong() : -1;
}

// Runs the statement on a thread of its own and restarts the server while it runs.
template <class Call> void restartDuring(TestServer& server, Call call)
{
    const qint64 idle = server.processorMs();
    std::thread station(call);
    EXPECT_TRUE(server.worksOn(idle, 100));
    server.kill();
    EXPECT_TRUE(server.start());
    station.join();
}

TEST(OutageTest, AReadIsRepeatedOnANewConnectionAfterARestart)
{
    TestServer server;
    ASSERT_TRUE(server.start());
    auto station = server.client();
    station->reconnectPatienceMs = 20000;
    ASSERT_EQ(count(*station, QStringLiteral("SELECT count(*) FROM Meal")), 0);

    // Between statements: the next one finds the new server.
    server.kill();
    ASSERT_TRUE(server.start());
    EXPECT_EQ(count(*station, QStringLiteral("SELECT count(*) FROM Meal")), 0)
        << station->errorMessage().toStdString();

    // In flight: sent again once the server is back.
    qint64 counted = 0;
    restartDuring(server, [&] { counted = count(*station, kLongCount); });
    EXPECT_EQ(counted, 15000000) << station->errorMessage().toStdString();
    EXPECT_EQ(station->lost(), DbConnection::Lost::No);
}

TEST(OutageTest, AWriteInFlightIsNotSentTwice)
{
    TestServer server;
    ASSERT_TRUE(server.start());
    auto station = server.client();
    station->reconnectPatienceMs = 20000;
    bool written = true;
    restartDuring(server, [&] { written = station->execute(kLongInsert); });
    EXPECT_FALSE(written);
    EXPECT_EQ(station->errorCode(), Code::ConnectionLost);
    EXPECT_EQ(station->lost(), DbConnection::Lost::Unknown);
    // The server stopped before the commit, and the station did not send it again.
    EXPECT_EQ(count(*station, QStringLiteral("SELECT count(*) FROM Meal")), 0)
        << station->errorMessage().toStdString();
}

TEST(OutageTest, WhatAStationGaveUpOnIsNotRunOnceAHungServerGoesOn)
{
    TestServer server;
    ASSERT_TRUE(server.start());
    auto check = server.client();
    const QString gone = QStringLiteral("closed by the station before its statement was run");
    const struct {
        const char* name;
        bool sentAhead; // a write sent ahead of the one waited for, in the same exchange
    } cases[] = {{"a write alone", false}, {"writes sent together", true}};
    for (const auto& c : cases) {
        auto station = server.client();
        station->answerWaitMs = 300;
        const qsizetype before = server.log().count(gone);
        // The server takes the statements in only once the station has hung up on them.
        server.freeze();
        if (c.sentAhead)
            station->send(QStringLiteral("INSERT INTO Meal (MealID) VALUES ('ahead')"));
        EXPECT_FALSE(station->execute(QStringLiteral("INSERT INTO Meal (MealID) VALUES ('1')")))
            << c.name;
        EXPECT_EQ(station->lost(), DbConnection::Lost::Unknown) << c.name;
        server.thaw();
        for (const QDeadlineTimer patience(TestServer::kPatientMs);
             server.log().count(gone) == before && !patience.hasExpired();)
            QThread::msleep(20);
        EXPECT_GT(server.log().count(gone), before) << c.name;
        EXPECT_EQ(count(*check, QStringLiteral("SELECT count(*) FROM Meal")), 0) << c.name;
    }
}

// A savepoint guard whose session was lost just ends, whichever statement met the loss, and
// the next statement connects again and runs: nothing waits for a statement that ends the
// transaction by its text, and a release sent ahead of another statement leaves nothing open.
TEST(OutageTest, AGuardWhoseSessionWasLostJustEndsAndTheNextStatementRuns)
{
    TestServer server;
    ASSERT_TRUE(server.start());
    const QString insert = QStringLiteral("INSERT INTO Meal (MealID) VALUES (?)");
    const struct {
        const char* name;
        bool killBeforeRows; // else before the release
        bool releaseAhead;   // the release sent ahead of the next statement, in one exchange
    } cases[] = {{"lost inside the savepoint", true, false},
                 {"lost before the release", false, false},
                 {"lost with a release sent ahead", false, true}};
    int run = 0;
    for (const auto& c : cases) {
        const QString marker = QStringLiteral("guard %1").arg(++run);
        auto station = server.client();
        station->reconnectPatienceMs = 20000;
        {
            StoreTransaction guard(station.get(), QStringLiteral("RegisterEntry"));
            ASSERT_TRUE(guard.begun()) << c.name;
            if (c.killBeforeRows) {
                server.kill();
                ASSERT_TRUE(server.start());
            }
            const bool wrote = station->execute(insert, {marker});
            if (!c.killBeforeRows) {
                ASSERT_TRUE(wrote) << c.name;
                server.kill();
                ASSERT_TRUE(server.start());
            }
            if (c.releaseAhead) {
                station->releaseSavepoint(QStringLiteral("RegisterEntry"),
                                          DbConnection::Sent::Ahead);
                EXPECT_FALSE(station->execute(insert, {marker + QStringLiteral(" after")}))
                    << c.name;
            } else {
                EXPECT_FALSE(guard.commit()) << c.name;
            }
            EXPECT_EQ(station->lost(), DbConnection::Lost::NotDone) << c.name;
        }
        EXPECT_FALSE(station->inTransaction()) << c.name;
        EXPECT_TRUE(station->execute(insert, {marker}))
            << c.name << ": " << station->errorMessage().toStdString();
        EXPECT_EQ(count(*station, QStringLiteral("SELECT count(*) FROM Meal WHERE MealID LIKE '") +
                                      marker + QStringLiteral("%'")),
                  1)
            << c.name;
    }
}

TEST(OutageTest, AStoppedServerFailsWhatWasNotDoneUntilItIsBack)
{
    TestServer server;
    ASSERT_TRUE(server.start());
    // How long a statement waits for a server that refuses connections (a restart), and how
    // long the statements after it then fail at once.
    constexpr int kPatienceMs = 3000;
    constexpr int kPauseMs = 4000;
    auto station = server.client();
    station->reconnectPatienceMs = kPatienceMs;
    station->reconnectPauseMs = kPauseMs;

    // A transaction the server lost: its statements fail as not done, and its rollback is
    // what already happened.
    ASSERT_TRUE(station->begin());
    ASSERT_TRUE(station->execute(QStringLiteral("INSERT INTO Meal (MealID) VALUES ('1')")));
    server.kill();
    EXPECT_FALSE(station->execute(QStringLiteral("INSERT INTO Meal (MealID) VALUES ('2')")));
    EXPECT_EQ(station->lost(), DbConnection::Lost::NotDone);
    EXPECT_TRUE(station->rollback());

    // Outside a transaction: refused at once, after a short wait for a restart.
    QElapsedTimer waited;
    waited.start();
    EXPECT_FALSE(station->execute(QStringLiteral("INSERT INTO Meal (MealID) VALUES ('3')")));
    // Over once more than its milliseconds have passed since the failure.
    const QDeadlineTimer paused(kPauseMs + 50, Qt::PreciseTimer);
    EXPECT_EQ(station->errorCode(), Code::HostOrPort);
    EXPECT_EQ(station->lost(), DbConnection::Lost::NotDone);
    EXPECT_GE(waited.elapsed(), kPatienceMs - 100);
    // The statements right after it fail without waiting again: one that waited would take the
    // whole patience.
    waited.restart();
    EXPECT_FALSE(station->execute(QStringLiteral("INSERT INTO Meal (MealID) VALUES ('3')")));
    EXPECT_EQ(station->errorCode(), Code::HostOrPort);
    EXPECT_LT(waited.elapsed(), kPatienceMs - 100);

    ASSERT_TRUE(server.start());
    // Once the pause is over, the next statement connects again.
    while (!paused.hasExpired())
        QThread::msleep(ulong(std::max<qint64>(1, paused.remainingTime())));
    EXPECT_TRUE(station->execute(QStringLiteral("INSERT INTO Meal (MealID) VALUES ('4')")))
        << station->errorMessage().toStdString();
    EXPECT_EQ(count(*station, QStringLiteral("SELECT group_concat(MealID) FROM Meal")), 4);
}

// Stations whose network failed while they were connected: the server still has their sessions
// and nothing tells it they are gone, yet each station that connects again names the session it
// gave up on and gets in at once in its place, one that held a write transaction too, whose
// work is rolled back and whose write lock passes on.
TEST(OutageTest, StationsWhoseConnectionsWentSilentGetInAgainAtOnce)
{
    TestServer::Options options;
    options.maxSessionsPerAddress = 4;
    // The server would find the lost sessions only long after the test.
    options.idleTimeout = 600;
    TestServer server(options);
    ASSERT_TRUE(server.start());
    Relay network(server.port);
    std::vector<std::unique_ptr<ServerClient>> stations;
    for (int s = 0; s < options.maxSessionsPerAddress; ++s) {
        stations.push_back(server.client(QStringLiteral("QZD2011.kvb"), false, 600000));
        stations.back()->port = network.port;
        ASSERT_TRUE(stations.back()->connect()) << stations.back()->errorMessage().toStdString();
    }
    ASSERT_TRUE(stations[0]->begin());
    ASSERT_TRUE(stations[0]->execute(QStringLiteral("INSERT INTO Meal (MealID) VALUES ('1')")));

    network.loseConnections();
    for (auto& station : stations) {
        station->answerWaitMs = 300;
        EXPECT_FALSE(station->execute(QStringLiteral("SELECT 1")));
        EXPECT_EQ(station->errorCode(), Code::ConnectionLost);
    }
    EXPECT_TRUE(stations[0]->rollback());
    // Past the moment after a loss in which a station's statements fail at once.
    const QDeadlineTimer paused(stations.back()->reconnectPauseMs + 50, Qt::PreciseTimer);
    while (!paused.hasExpired())
        QThread::msleep(ulong(std::max<qint64>(1, paused.remainingTime())));

    // The network is back: all four at once, each within its wait for an answer.
    std::vector<std::thread> again;
    std::vector<QString> failures(stations.size());
    for (size_t s = 0; s < stations.size(); ++s) {
        stations[s]->answerWaitMs = stations[s]->connectTimeoutMs = TestServer::kPatientMs;
        again.emplace_back([&, s] {
            if (!stations[s]->execute(QStringLiteral("INSERT INTO Meal (MealID) VALUES (?)"),
                                      {QString::number(10 + s)}))
                failures[s] = QStringLiteral("%1: code %2, %3")
                                  .arg(s)
                                  .arg(stations[s]->errorCode())
                                  .arg(stations[s]->errorMessage());
        });
    }
    for (auto& t : again)
        t.join();
    for (const QString& failure : failures)
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(count(*stations[1], QStringLiteral("SELECT count(*) FROM Meal WHERE MealID = '1'")),
              0);
    EXPECT_EQ(count(*stations[1], QStringLiteral("SELECT count(*) FROM Meal")), 4);
    EXPECT_TRUE(server.logs(QStringLiteral("open transaction rolled back")));
    for (const QDeadlineTimer patience(TestServer::kPatientMs);
         server.log().count(QStringLiteral("session ended, its station logged in again")) < 4 &&
         !patience.hasExpired();)
        QThread::msleep(20);
    EXPECT_EQ(server.log().count(QStringLiteral("session ended, its station logged in again")), 4)
        << server.log().toStdString();
}

} // namespace
