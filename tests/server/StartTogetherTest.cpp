// Stations of a district started together, as after a power cut or at the morning's first
// bell, each in a process of its own: whether the database is new or an older build's, it is
// brought up to this version once, no station shows a box, and every one opens.

#include "StationProcess.h"
#include "TestServer.h"


#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <memory>
#include <vector>

namespace {

// "table.column" for every column of these tables, as many times as the database has it (in
// name order: an upgrade adds a column at its table's end), and the indexes.
QStringList schemaOf(DbConnection& db)
{
    QStringList found;
    for (const char* table : {"Meal", "Summaries", "Application", "PostedKeys"}) {
        const auto columns = db.columnList(QLatin1String(table));
        for (const auto& row : columns ? columns->rows() : std::vector<std::vector<QVariant>>())
            found << QLatin1String(table) + QLatin1Char('.') + row.at(0).toString();
    }
    found.sort();
    const auto indexes = db.select(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name"));
    for (const auto& row : indexes ? indexes->rows() : std::vector<std::vector<QVariant>>())
        found << row.at(0).toString();
    return found;
}

TEST(StartTogetherTest, StationsStartedTogetherUpgradeOnceAndSayNothing)
{
    constexpr int kStations = 5;
    constexpr int kRounds = 3;
    TestServer server;
    ASSERT_TRUE(server.start());
    const QStringList whole = [&] {
        auto db = server.client();
        return schemaOf(*db);
    }();
    ASSERT_TRUE(whole.contains(QStringLiteral("Meal.EntryKey")));
    QTemporaryDir flags;
    for (const bool older : {false, true}) {
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE((older ? "an older build's database, round " : "a new one, round ") +
                         std::to_string(round));
            if (older) {
                ASSERT_NO_FATAL_FAILURE(makeOlderBuild(server.databasePath()));
            }
            const QString go = flags.filePath(QStringLiteral("go-%1-%2").arg(older).arg(round));
            std::vector<std::unique_ptr<StationProcess>> stations;
            for (int i = 0; i < kStations; ++i)
                stations.push_back(
                    std::make_unique<StationProcess>(server, QStringLiteral("open"), go));
            // Every station ready, then all of them let go at once.
            for (int i = 0; i < kStations; ++i)
                ASSERT_TRUE(stations[size_t(i)]->ready()) << i;
            StationProcess::go(go);
            for (int i = 0; i < kStations; ++i) {
                const QString said = stations[size_t(i)]->finished();
                EXPECT_TRUE(said.contains(u"OPENED 1")) << i << ": " << said.toStdString();
                EXPECT_FALSE(said.contains(u"BOX: ")) << i << ": " << said.toStdString();
            }
            auto db = server.client();
            EXPECT_EQ(schemaOf(*db), whole);
        }
    }
}

} // namespace
