// A server restarted while a station starts and logs in (systemctl restart: SIGTERM, then the
// server at once again) is a server that went away for a moment, not an older one: the station
// never says "older Platewell", does not quit, and works on the server once it is back. The
// server's log says the login was cut off by its stop.

#include "Relay.h"
#include "TestServer.h"

#include "store/KVB.h"
#include "support/PlatewellTest.h"
#include "support/ReadingResponder.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTest>
#include <csignal>
#include <future>
#include <thread>

namespace {

struct Moment {
    // The station's message (TLS's first, its second, the login) after which the stop comes,
    // and how long after it.
    int message;
    int afterMs;
};

std::ostream& operator<<(std::ostream& out, const Moment& m)
{
    return out << m.afterMs << " ms after message " << m.message;
}

class RestartInLoginTest : public PlatewellTest, public ::testing::WithParamInterface<Moment> {};

TEST_P(RestartInLoginTest, TheStationJoinsTheRestartedServer)
{
    TestServer server;
    ASSERT_TRUE(server.start());
    Relay relay(server.port);
    writeSettings({QStringLiteral("RunMode/MultiUser=true"),
                   QStringLiteral("Server/Password=") + server.password,
                   QStringLiteral("Server/CertificateFingerprint=") + server.fingerprint,
                   QStringLiteral("Server/AnswerWait=%1").arg(TestServer::kPatientMs / 1000)});
    {
        QFile script(programFile(QStringLiteral("ConnectScript.txt")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("127.0.0.1\r\n%1\r\n").arg(relay.port).toUtf8());
    }
    // The stop, from another thread, at its moment of the station's login.
    const qint64 pid = server.pid();
    auto stopped = std::async(std::launch::async, [&relay, pid, moment = GetParam()] {
        for (QDeadlineTimer patience(TestServer::kPatientMs);
             relay.stationSends < moment.message && !patience.hasExpired();)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        std::this_thread::sleep_for(std::chrono::milliseconds(moment.afterMs));
        ::kill(pid_t(pid), SIGTERM);
    });

    ReadingResponder user;
    app().Event_Open();
    stopped.wait();
    // Started again, as the service is, once the stop is over.
    server.stop(SIGTERM);
    ASSERT_TRUE(server.start());

    QDeadlineTimer patience(TestServer::kPatientMs);
    bool works = false;
    while (!(works = store().RBData && store().RBData->select(QStringLiteral("SELECT 1"))) &&
           !patience.hasExpired())
        QTest::qWait(200);
    EXPECT_TRUE(works);
    EXPECT_FALSE(user.quitCode.has_value()) << user.boxes.join(u" || ").toStdString();
    EXPECT_FALSE(app().quitRequested());
    for (const QString& box : user.boxes)
        EXPECT_FALSE(box.contains(u"older Platewell") || box.contains(u"1004"))
            << box.toStdString();
    const QString log = server.log();
    EXPECT_FALSE(log.contains(u"is an older")) << log.toStdString();
    app().Event_Close();
}

// Ten moments across the handshake and the login, as the restarts that failed met them.
const Moment kMoments[] = {{1, 0}, {1, 30}, {2, 0},  {2, 20}, {2, 40},
                           {2, 60}, {3, 0}, {3, 20}, {3, 40}, {3, 60}};
INSTANTIATE_TEST_SUITE_P(Moments, RestartInLoginTest, ::testing::ValuesIn(kMoments),
                         [](const auto& info) {
                             return "Message" + std::to_string(info.param.message) + "After" +
                                    std::to_string(info.param.afterMs) + "ms";
                         });

// What the server's log says of a login its stop cut off.
TEST(RestartInLoginTest, TheServerLogsALoginCutOffByItsStopAsSuch)
{
    TestServer server;
    ASSERT_TRUE(server.start());
    auto link = rawLink(server.port);
    ASSERT_NE(link, nullptr);
    // Connected, its TLS done, its login not yet sent.
    EXPECT_EQ(server.stop(SIGTERM), std::optional<int>(0));
    const QString log = server.log();
    EXPECT_TRUE(log.contains(u"session ended, login cut off, the server is stopping"))
        << log.toStdString();
    EXPECT_TRUE(log.contains(u"stopped by SIGTERM: 0 sessions ended, 1 login cut off"))
        << log.toStdString();
}

} // namespace
