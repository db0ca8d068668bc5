// A school started after an update while the office posts: the database is an older build's,
// and the office's posting holds the write lock for longer than the station waits, so the
// station's start-up upgrade meets another writer. The station brings the tables up before its
// first write, waiting for the office within a bound, and the cashier's first scan is stored
// with its key; no box is shown and the station never quits.

#include "CuedClient.h"
#include "StationFixture.h"

#include "common/RegisterControls.h"

#include <QTest>
#include <QThread>
#include <atomic>
#include <thread>

namespace {

// When the office's posting ends: while the station's start still waits (its write test is its
// first write), after the start gave up waiting (the first scan's entry is then the first write,
// and brings the tables up), or only after that first entry too gave up waiting (it is then not
// stored, said so, and stored with the next scan).
enum class Ends { DuringStart, AfterStart, AfterFirstEntry };

// The station waits two seconds for an answer, and so one and a half for the office's lock
// (the server answers busy a little before the station would give up); its start waits a few
// times that for the lock.
constexpr int kAnswerWaitMs = 2000;

class UpgradeWaitTest : public StationFixture, public ::testing::WithParamInterface<Ends> {
protected:
    UpgradeWaitTest() { m_station.answersWithin(kAnswerWaitMs); }
    void TearDown() override
    {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app().Event_Close();
        StationFixture::TearDown();
    }
    QString value(DbConnection& db, const QString& sql)
    {
        const auto rows = db.select(sql);
        return rows && rows->rowCount() > 0 ? rows->text(0) : QStringLiteral("unreadable");
    }
    static void scan(Lunch& lunch, const QString& text)
    {
        lunch.EnterID->clear();
        QTest::keyClicks(lunch.EnterID, text);
        QTest::keyClick(lunch.EnterID, Qt::Key_Return);
        QTest::qWait(250);
    }

private:
    // Made as the program makes its stations, but logging in as patiently as a loaded machine
    // needs: the login is not what is tested, and a sanitized server's password check beside
    // other work can take longer than the two seconds.
    CuedStation m_station{kAnswerWaitMs / 1000.0, QStringLiteral("test/1")};
};

TEST_P(UpgradeWaitTest, TheFirstScanIsStoredOnceTheTablesAreBroughtUp)
{
    const Ends ends = GetParam();
    registerAtLunch();
    TestServer server;
    ASSERT_TRUE(server.start());
    {
        auto db = server.client();
        ASSERT_NO_FATAL_FAILURE(addPricesAndTwoStudents(*db));
    }
    ASSERT_NO_FATAL_FAILURE(makeOlderBuild(server.databasePath()));
    auto office = server.client();
    ASSERT_TRUE(office->begin(QStringLiteral("BEGIN IMMEDIATE TRANSACTION PostMeal")));
    ASSERT_TRUE(office->execute(QStringLiteral("UPDATE Students SET Note = 'posting' WHERE ID = "
                                               "1003")));
    std::atomic<bool> ended{false};
    const auto endPosting = [&] {
        office->rollback(QStringLiteral("ROLLBACK TRANSACTION PostMeal"));
        ended = true;
    };
    const auto olderStill = [&] {
        auto check = server.client();
        return value(*check, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = "
                                            "'PostedKeys'")) == QLatin1String("0");
    };
    std::thread ending;
    if (ends == Ends::DuringStart)
        ending = std::thread([&] {
            QThread::msleep(3000);
            endPosting();
        });
    ASSERT_NO_FATAL_FAILURE(
        openOn(server, {QStringLiteral("Server/AnswerWait=%1").arg(kAnswerWaitMs / 1000)}));
    if (ending.joinable())
        ending.join();
    EXPECT_FALSE(app().quitRequested());
    // A start that gave up waiting says nothing: the tables are still an older build's.
    EXPECT_EQ(olderStill(), ends != Ends::DuringStart);
    if (ends == Ends::AfterStart)
        endPosting();

    Lunch* lunch = openRegister();
    ASSERT_NE(lunch, nullptr);
    scan(*lunch, QStringLiteral("1001"));
    ASSERT_EQ(lunch->name->text(), QStringLiteral("Adams, Ann"));
    if (ends == Ends::AfterFirstEntry) {
        // The entry waits, then is not stored: said as the server being busy, kept on screen.
        prompts->onMessage();
        scan(*lunch, QStringLiteral("1003"));
        ASSERT_EQ(prompts->messages.size(), 1) << prompts->messages.join(u'|').toStdString();
        EXPECT_TRUE(prompts->messages.first().contains(u"The database server is busy"))
            << prompts->messages.first().toStdString();
        EXPECT_TRUE(olderStill());
        prompts->messages.clear();
        endPosting();
    }
    ASSERT_TRUE(ended);
    scan(*lunch, QStringLiteral("1003"));
    ASSERT_EQ(lunch->name->text(), QStringLiteral("Cole, Cal"));
    auto check = server.client();
    EXPECT_EQ(value(*check, QStringLiteral("SELECT count(*) FROM Meal WHERE MealID = '1001' AND "
                                           "EntryKey IS NOT NULL")),
              QStringLiteral("1"));
    EXPECT_EQ(value(*check, QStringLiteral("SELECT count(*) FROM Meal")), QStringLiteral("1"));
    EXPECT_FALSE(olderStill());
    EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join(u'|').toStdString();
    EXPECT_FALSE(prompts->quitCode.has_value());
}

INSTANTIATE_TEST_SUITE_P(TheOfficesPostingEnds, UpgradeWaitTest,
                         ::testing::Values(Ends::DuringStart, Ends::AfterStart,
                                           Ends::AfterFirstEntry));

} // namespace
