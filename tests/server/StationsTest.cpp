// A district's stations at once: each appends pending entries and posts them in named
// transactions; every entry is posted exactly once and nobody meets a lock error.

#include "Posting.h"
#include "TestServer.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <thread>

namespace {

constexpr int kStations = 7;
constexpr int kRounds = 4;
constexpr int kEntries = 5;

TEST(StationsTest, SevenStationsPostWithoutLossOrDoubles)
{
    TestServer server;
    ASSERT_TRUE(server.start());
    std::vector<std::unique_ptr<ServerClient>> clients;
    for (int s = 0; s < kStations; ++s)
        clients.push_back(server.client());

    std::vector<QString> failures(kStations);
    std::vector<std::thread> stations;
    for (int s = 0; s < kStations; ++s) {
        stations.emplace_back([&, s] {
            ServerClient& c = *clients[size_t(s)];
            const QString kind = QStringLiteral("L%1").arg(s);
            for (int round = 0; round < kRounds && failures[size_t(s)].isEmpty(); ++round) {
                const int first = (s * kRounds + round) * kEntries;
                if (!Posting::appendPending(c, kind, first, kEntries) ||
                    !Posting::post(c, kind, kind))
                    failures[size_t(s)] = c.errorMessage();
            }
        });
    }
    for (auto& t : stations)
        t.join();
    for (int s = 0; s < kStations; ++s)
        EXPECT_TRUE(failures[size_t(s)].isEmpty())
            << s << ": " << failures[size_t(s)].toStdString();

    ServerClient& check = *clients.front();
    const qint64 total = kStations * kRounds * kEntries;
    EXPECT_EQ(Posting::count(check, QStringLiteral("Select count(*) from History")), total);
    EXPECT_EQ(Posting::count(check, QStringLiteral("Select count(DISTINCT TransNumber) from "
                                                   "History")),
              total);
    EXPECT_EQ(Posting::count(check, QStringLiteral("Select count(*) from Meal")), 0);
    // Each station's rows carry its own kind: nobody posted another station's entries.
    EXPECT_EQ(Posting::count(check,
                             QStringLiteral("Select count(*) from History where Trans <> "
                                            "'L' || ((TransNumber / ?) / ?)"),
                             {kEntries, kRounds}),
              0);
}

// A read that may show another station's commit, which is still being written to the log, is
// answered only once that commit is on disk, though nobody else waits then to sync the log
// for it; the commit's own station is answered too, and the row is stored once.
TEST(StationsTest, AReadIsAnsweredOnceTheCommitItMayShowIsStored)
{
    TestServer::Options options;
    options.stallableCommits = true;
    TestServer server(options);
    ASSERT_TRUE(server.start());
    auto writer = server.client();
    auto reader = server.client();
    constexpr int kHeldUpMs = 3000;
    server.stallNextCommit(kHeldUpMs);
    bool stored = false;
    std::thread writing(
        [&] { stored = Posting::appendPending(*writer, QStringLiteral("L1"), 1, 1); });
    const bool heldUp = server.commitHeldUp();
    QElapsedTimer waited;
    waited.start();
    // Read while the commit is held up: it cannot show yet, and the answer waits for it.
    const qint64 seen = Posting::count(*reader, QStringLiteral("Select count(*) from Meal"));
    const qint64 waitedMs = waited.elapsed();
    writing.join();
    ASSERT_TRUE(heldUp);
    EXPECT_TRUE(stored) << writer->errorMessage().toStdString();
    EXPECT_EQ(seen, 0) << reader->errorMessage().toStdString();
    EXPECT_GE(waitedMs, kHeldUpMs / 2);
    EXPECT_EQ(Posting::count(*reader, QStringLiteral("Select count(*) from Meal")), 1);
}

} // namespace

namespace {

// The window thread and the online-payment thread share one connection; their calls are
// taken one at a time and never mix.
TEST(StationsTest, TwoThreadsShareOneConnection)
{
    TestServer server;
    ASSERT_TRUE(server.start());
    auto shared = server.client();
    constexpr int kCalls = 40;
    int readFailures = 0;
    std::thread reader([&] {
        for (int i = 0; i < kCalls; ++i) {
            const auto rows = shared->select(QStringLiteral("Select count(*), ? from Meal"), {i});
            if (!rows || rows->field(1).toInt() != i)
                ++readFailures;
        }
    });
    EXPECT_TRUE(Posting::appendPending(*shared, QStringLiteral("L1"), 0, kCalls))
        << shared->errorMessage().toStdString();
    reader.join();
    EXPECT_EQ(readFailures, 0);
    EXPECT_EQ(Posting::count(*shared, QStringLiteral("Select count(*) from Meal")), kCalls);
}

} // namespace
