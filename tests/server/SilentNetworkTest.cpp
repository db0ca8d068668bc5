// A station whose server goes silent while the station is idle (a black-holed port, a frozen
// server): whatever the moment of its first action, just after its idle connection's own
// check included, it waits no longer than its wait for an answer and a second.

#include "Relay.h"
#include "StationFixture.h"

#include "accounts/AccountWindows.h"
#include "app/WorkWindows.h"
#include "reports/ReportWindows.h"
#include "support/ReadingResponder.h"

#include <QElapsedTimer>
#include <QTest>
#include <future>
#include <gtest/gtest.h>

namespace {

// The station's wait for an answer, as an installation sets it (Server/AnswerWait): the
// figures are a real office's, so that the ping's wait is the one the office has.
constexpr int kAnswerWaitMs = 5000;
// What the bounds allow beyond the wait and its second, for a loaded machine: the waits that
// failed came to 1.5 to 4 seconds more.
constexpr int kLeewayMs = 700;

// Whether the relay has seen this many more bytes from its stations' first connection than
// `before` within the time given.
bool sent(const Relay& relay, qint64 before, int withinMs = TestServer::kPatientMs)
{
    for (QDeadlineTimer patience(withinMs); relay.fromFirst <= before && !patience.hasExpired();)
        QTest::qWait(2);
    return relay.fromFirst > before;
}

// A client of the server through the relay, pinging each second, that has had its answer.
std::unique_ptr<ServerClient> connectedThrough(const TestServer& server, const Relay& relay)
{
    auto client = server.client(QStringLiteral("QZD2011.kvb"), false, 1000);
    client->port = relay.port;
    client->answerWaitMs = client->connectTimeoutMs = kAnswerWaitMs;
    if (!client->connect() || !client->select(QStringLiteral("SELECT 1")))
        return nullptr;
    return client;
}

class SilentClientTest : public ::testing::TestWithParam<int> {};

// The client's ping has just gone into the silence when a statement comes: the statement does
// not wait for the ping's own wait, and the reconnection after it fits in the same second.
TEST_P(SilentClientTest, AStatementJustAfterThePingWentIntoTheSilenceWaitsOnlyItsOwnWait)
{
    TestServer server;
    ASSERT_TRUE(server.start());
    Relay relay(server.port);
    const auto client = connectedThrough(server, relay);
    ASSERT_NE(client, nullptr);
    relay.setMode(Relay::Mode::Swallow);
    ASSERT_TRUE(sent(relay, relay.fromFirst));
    QTest::qWait(GetParam());
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(client->select(QStringLiteral("SELECT 2")), nullptr);
    EXPECT_LE(clock.elapsed(), kAnswerWaitMs + 1000 + kLeewayMs);
    EXPECT_EQ(client->errorCode(), NetProtocol::Code::ConnectionLost)
        << client->errorMessage().toStdString();

    // The network is back: the next statement connects again and is answered.
    relay.setMode(Relay::Mode::Pass);
    QTest::qWait(1100); // the moment after a failure in which statements fail at once
    const auto rows = client->select(QStringLiteral("SELECT 3"));
    ASSERT_NE(rows, nullptr) << client->errorMessage().toStdString();
    EXPECT_EQ(rows->field(0).toInt(), 3);
}

INSTANTIATE_TEST_SUITE_P(AfterThePing, SilentClientTest, ::testing::Values(0, 300, 2500),
                         [](const auto& info) { return std::to_string(info.param) + "ms"; });

// A ping whose answer is late (the server held a moment) and a statement sent behind it: the
// statement's answer is its own, not the pong.
TEST(SilentClientTest, AStatementSentBehindAnUnansweredPingGetsItsOwnAnswer)
{
    TestServer server;
    ASSERT_TRUE(server.start());
    Relay relay(server.port);
    const auto client = connectedThrough(server, relay);
    ASSERT_NE(client, nullptr);
    server.freeze();
    ASSERT_TRUE(sent(relay, relay.fromFirst));
    auto thawed = std::async(std::launch::async, [&server] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        server.thaw();
    });
    const auto rows = client->select(QStringLiteral("SELECT 'mine'"));
    thawed.wait();
    ASSERT_NE(rows, nullptr) << client->errorMessage().toStdString();
    EXPECT_EQ(rows->field(0).toString(), QStringLiteral("mine"));
    // And the session goes on, its answers in step.
    const auto next = client->select(QStringLiteral("SELECT 'next'"));
    ASSERT_NE(next, nullptr) << client->errorMessage().toStdString();
    EXPECT_EQ(next->field(0).toString(), QStringLiteral("next"));
}

struct OfficeCase {
    const char* name;
    bool (App::*open)();
    // When the action comes, counted from the moment the idle connection's check (every 10
    // seconds) went into the silence.
    int afterCheckMs;
};

std::ostream& operator<<(std::ostream& out, const OfficeCase& c)
{
    return out << c.name << " " << c.afterCheckMs << " ms after the check";
}

class SilentOfficeTest : public StationFixture, public ::testing::WithParamInterface<OfficeCase> {
protected:
    void TearDown() override
    {
        WorkWindows::clear();
        StationFixture::TearDown();
    }
};

// The office idle on a port gone silent, its connection's check just gone into the silence:
// the window it opens answers (with its box) within the wait and a second.
TEST_P(SilentOfficeTest, TheIdleOfficesFirstActionAnswersWithinTheWaitAndASecond)
{
    TestServer server;
    ASSERT_TRUE(server.start());
    Relay relay(server.port);
    ASSERT_NE(relay.port, 0);
    ASSERT_NO_FATAL_FAILURE(openOn(
        server, {QStringLiteral("Server/AnswerWait=%1").arg(kAnswerWaitMs / 1000)}, relay.port));
    AccountWindows::provide();
    ReportWindows::provide();
    // What the start left for the event loop is done, then the office's last word with the
    // server, then the silence, 10 seconds of it before the check.
    QTest::qWait(1000);
    ASSERT_NE(store().RBData->select(QStringLiteral("SELECT 1")), nullptr);
    relay.setMode(Relay::Mode::Swallow);
    ASSERT_TRUE(sent(relay, relay.fromFirst));
    QTest::qWait(GetParam().afterCheckMs);

    qint64 took = 0;
    QStringList boxes;
    {
        ReadingResponder user(1500);
        (app().*GetParam().open)();
        took = user.clock.elapsed() - user.reading;
        boxes = user.boxes;
    }
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_LE(took, kAnswerWaitMs + 1000 + kLeewayMs) << boxes.join(u" || ").toStdString();
}

const OfficeCase kOfficeCases[] = {
    {"AccountManager", &App::_DataEntryAccountData_Action, 0},
    {"History", &App::_ReportsHistory_Action, 500},
};
INSTANTIATE_TEST_SUITE_P(Moments, SilentOfficeTest, ::testing::ValuesIn(kOfficeCases),
                         [](const auto& info) {
                             return std::string(info.param.name) + "At" +
                                    std::to_string(info.param.afterCheckMs);
                         });

} // namespace
