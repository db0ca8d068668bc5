// Stations of a district started together, as after a power cut or at the morning's first
// bell, each in a process of its own: whether the database is new or an older build's, it is
// brought up to this version once, no station shows a box, and every one opens.

#include "StationFixture.h"

#include "store/SqliteConnection.h"
#include "support/ReadingResponder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <memory>
#include <vector>

namespace {

const char* const kStartVariable = "PLATEWELL_TEST_START";

// A station in a process of its own, run by the test below through this test program itself:
// it waits until it is told to go, starts as the program starts, and prints every box.
class StartingStation : public StationFixture {};

TEST_F(StartingStation, DISABLED_OpensWhenToldToGo)
{
    const QStringList args = qEnvironmentVariable(kStartVariable).split(QLatin1Char(';'));
    if (args.size() != 4)
        GTEST_SKIP() << "runs only as a helper process";
    writeSettings({QStringLiteral("RunMode/MultiUser=true"),
                   QStringLiteral("Server/Password=") + args[2],
                   QStringLiteral("Server/CertificateFingerprint=") + args[1],
                   QStringLiteral("Server/AnswerWait=%1").arg(TestServer::kPatientMs / 1000)});
    QFile script(programFile(QStringLiteral("ConnectScript.txt")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("127.0.0.1\r\n%1\r\n").arg(args[0]).toUtf8());
    script.close();
    ReadingResponder said;
    std::printf("READY\n");
    std::fflush(stdout);
    for (const QDeadlineTimer patience(TestServer::kPatientMs);
         !QFile::exists(args[3]) && !patience.hasExpired();)
        QThread::msleep(2);
    app().Event_Open();
    for (QString box : std::as_const(said.boxes))
        std::printf("BOX: %s\n", qPrintable(box.replace(QLatin1Char('\r'), QLatin1Char(' '))));
    std::printf("OPENED %d\n", store().isOpen() && !said.quitCode ? 1 : 0);
    std::fflush(stdout);
    app().Event_Close();
}

// The columns and indexes an older build's database lacks.
void makeOlder(const QString& path)
{
    SqliteConnection db;
    ASSERT_TRUE(db.open(path));
    for (const char* sql :
         {"DROP INDEX meal_entrykey_index", "ALTER TABLE Meal DROP COLUMN EntryKey",
          "ALTER TABLE Summaries DROP COLUMN Adjust", "ALTER TABLE Summaries DROP COLUMN Charged",
          "ALTER TABLE Application DROP COLUMN ApplicationNotes", "DROP TABLE PostedKeys",
          "DROP INDEX application_link_index", "DROP INDEX families_familyid_index"})
        ASSERT_TRUE(db.execute(QLatin1String(sql))) << sql << db.errorMessage().toStdString();
}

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
                ASSERT_NO_FATAL_FAILURE(makeOlder(server.databasePath()));
            }
            const QString go = flags.filePath(QStringLiteral("go-%1-%2").arg(older).arg(round));
            std::vector<std::unique_ptr<QProcess>> stations;
            for (int i = 0; i < kStations; ++i) {
                auto station = std::make_unique<QProcess>();
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                env.insert(QString::fromLatin1(kStartVariable),
                           QStringList{QString::number(server.port), server.fingerprint,
                                       server.password, go}
                               .join(QLatin1Char(';')));
                // The station runs its one test whichever shard of this program started it.
                env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
                env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
                station->setProcessEnvironment(env);
                station->setProcessChannelMode(QProcess::ForwardedErrorChannel);
                station->start(QCoreApplication::applicationFilePath(),
                               {QStringLiteral("--gtest_filter=StartingStation.*"),
                                QStringLiteral("--gtest_also_run_disabled_tests")});
                stations.push_back(std::move(station));
            }
            // Every station ready, then all of them let go at once.
            std::vector<QByteArray> out(kStations);
            for (int i = 0; i < kStations; ++i) {
                for (const QDeadlineTimer patience(TestServer::kPatientMs);
                     !out[size_t(i)].contains("READY") && !patience.hasExpired();) {
                    stations[size_t(i)]->waitForReadyRead(100);
                    out[size_t(i)] += stations[size_t(i)]->readAllStandardOutput();
                }
            }
            QFile(go).open(QIODevice::WriteOnly);
            for (int i = 0; i < kStations; ++i) {
                QProcess& station = *stations[size_t(i)];
                EXPECT_TRUE(station.waitForFinished(3 * TestServer::kPatientMs)) << i;
                out[size_t(i)] += station.readAllStandardOutput();
                const QString said = QString::fromUtf8(out[size_t(i)]);
                EXPECT_TRUE(said.contains(u"OPENED 1")) << i << ": " << said.toStdString();
                EXPECT_FALSE(said.contains(u"BOX: ")) << i << ": " << said.toStdString();
            }
            auto db = server.client();
            EXPECT_EQ(schemaOf(*db), whole);
        }
    }
}

} // namespace
