// What the largest answers and statements cost the server's memory, measured as the system
// counts it (the server's resident size): an answer stays within the share the server gives one
// station, ten at once within ten shares, and a statement's values within a few times their
// size on the wire, with the server running throughout.

#include "TestServer.h"

#include <QDeadlineTimer>
#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using namespace NetProtocol;

namespace {

// What one station may make the server hold: SQLite's memory for it and the answer being made.
constexpr qint64 kShare = 96 * 1024 * 1024;
// Beyond the share: the session's thread, its TLS buffers and what the allocator keeps aside.
constexpr qint64 kBeyondShare = 12 * 1024 * 1024;
constexpr qint64 kMB = 1024 * 1024;

// Queries of answers near the largest a station takes (32 MB on the wire), one of each shape:
// millions of empty cells (each a few bytes on the wire, far more as values), of numbers, of
// texts of a thousand bytes, and one blob that SQLite itself holds whole while it is sent.
const char* const kLargest[] = {
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2500000) "
    "SELECT '' FROM c",
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2500000) "
    "SELECT x FROM c",
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 32000) "
    "SELECT printf('%.*c', 1000, 'x') FROM c",
    "SELECT zeroblob(33000000)",
};

// A logged-in raw link from its own address: the answers are taken as frames, not as values.
std::unique_ptr<QSslSocket> station(const TestServer& server, int number)
{
    auto link = rawLink(server.port, QStringLiteral("127.0.2.%1").arg(number));
    EXPECT_TRUE(rawLogin(*link, server));
    return link;
}

TEST(AnswerMemoryTest, TheLargestAnswersStayWithinOneStationsShare)
{
    if (!TestServer::kMeasuresMemory)
        GTEST_SKIP() << "the server's memory is not its own in this build";
    TestServer server;
    ASSERT_TRUE(server.start());
    auto link = station(server, 1);
    for (const char* sql : kLargest) {
        const qint64 before = server.memory();
        server.resetPeakMemory();
        const auto body = rawSelect(*link, QString::fromLatin1(sql));
        ASSERT_TRUE(body) << sql;
        ASSERT_EQ(typeOf(*body), Type::Result) << sql;
        EXPECT_GT(body->size(), 20'000'000) << sql;
        const qint64 grew = server.peakMemory() - before;
        EXPECT_LT(grew, kShare + kBeyondShare) << sql << ": " << grew / kMB << " MB";
        // Given back once sent (just after the station has it).
        for (const QDeadlineTimer patience(10000);
             server.memory() - before >= kBeyondShare && !patience.hasExpired();)
            QThread::msleep(20);
        EXPECT_LT(server.memory() - before, kBeyondShare) << sql;
    }
}

TEST(AnswerMemoryTest, AStatementsValuesCostAFewTimesTheirSize)
{
    if (!TestServer::kMeasuresMemory)
        GTEST_SKIP() << "the server's memory is not its own in this build";
    TestServer server;
    ASSERT_TRUE(server.start());
    auto link = station(server, 1);
    Request create;
    create.sql = QStringLiteral("CREATE TABLE Large (value)");
    link->write(frame(create));
    ASSERT_TRUE(readBody(*link));
    // Near the largest message a station may send (MaxFrameBytes, 32 MB): a text in one byte
    // a letter, the same in two, and a blob.
    constexpr int kBytes = 30'000'000;
    const QVariant values[] = {QString(kBytes, QLatin1Char('x')),
                               QString(kBytes / 2, QChar(0x00e9)), QByteArray(kBytes, 'x')};
    for (const QVariant& value : values) {
        Request insert;
        insert.sql = QStringLiteral("INSERT INTO Large VALUES (?)");
        insert.params = {value};
        const qint64 before = server.memory();
        server.resetPeakMemory();
        link->write(frame(insert));
        const auto body = readBody(*link, 60000);
        ASSERT_TRUE(body);
        EXPECT_EQ(typeOf(*body), Type::Result);
        const qint64 grew = server.peakMemory() - before;
        EXPECT_LT(grew, 6 * qint64(kBytes)) << value.typeName() << ": " << grew / kMB << " MB";
    }
}

TEST(AnswerMemoryTest, TenStationsAtTheirWorstFitTenShares)
{
    if (!TestServer::kMeasuresMemory)
        GTEST_SKIP() << "the server's memory is not its own in this build";
    TestServer::Options options;
    // Under the address space the documentation gives the server (LimitAS=3G), where the
    // build allows one.
    options.addressSpace = qint64(3) << 30;
    TestServer server(options);
    ASSERT_TRUE(server.start());
    const qint64 before = server.memory();
    server.resetPeakMemory();
    std::vector<std::thread> stations;
    std::atomic<int> answered{0};
    std::mutex failing;
    QStringList failures;
    for (int s = 0; s < options.maxSessions; ++s) {
        stations.emplace_back([&server, &answered, &failing, &failures, s] {
            auto link = station(server, 1 + s);
            for (const char* sql : {kLargest[0], kLargest[3]}) {
                const auto body = rawSelect(*link, QString::fromLatin1(sql));
                if (body && typeOf(*body) == Type::Result) {
                    ++answered;
                    continue;
                }
                const auto reply = body ? readReply(*body) : std::nullopt;
                const std::lock_guard lock(failing);
                failures << QStringLiteral("station %1: %2")
                                .arg(s + 1)
                                .arg(reply ? reply->message
                                           : QStringLiteral("no answer (%1)")
                                                 .arg(link->errorString()));
            }
        });
    }
    for (std::thread& t : stations)
        t.join();
    EXPECT_EQ(answered, 2 * options.maxSessions)
        << failures.join(u"; ").toStdString() << "\n" << server.log().toStdString();
    EXPECT_TRUE(server.running()) << server.log().toStdString();
    const qint64 grew = server.peakMemory() - before;
    EXPECT_LT(grew, options.maxSessions * (kShare + kBeyondShare)) << grew / kMB << " MB";
    RecordProperty("server_grew_mb", int(grew / kMB));
}

} // namespace
