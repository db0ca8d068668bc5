// A district's stations at once: each appends pending entries and posts them in named
// transactions; every entry is posted exactly once and nobody meets a lock error.

#include "Posting.h"
#include "TestServer.h"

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

} // namespace
