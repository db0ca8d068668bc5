// The meal report run at a station on the server, as another station sees it: the posting lock
// is free while the run's last message waits for OK, and a run whose server restarts halfway,
// or whose transaction the server's engine ends itself, is said once to be not posted, leaves
// the lock free, and posts once when run again.

#include "CuedClient.h"
#include "StationFixture.h"

#include "app/WorkWindows.h"
#include "common/Dates.h"
#include "common/Windows.h"
#include "reports/MealReport.h"
#include "reports/ReportWindows.h"
#include "support/FlakyConnection.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QThread>
#include <atomic>
#include <csignal>
#include <functional>
#include <thread>

namespace {

const QString kPosted = QStringLiteral("The Meal Report was posted successfully.");

class ServerReportRunTest : public StationFixture {
protected:
    void SetUp() override
    {
        StationFixture::SetUp();
        Dates::setClock([] { return QDateTime(QDate(2026, 3, 16), QTime(14, 0)); });
        ReportWindows::provide();
        // The program's station, with a cue in front for the tests that stop the server at a
        // statement of the run.
        station.emplace(TestServer::kPatientMs / 1000.0, QStringLiteral("office/0"));
        ASSERT_NO_FATAL_FAILURE(openOn(server));
        app().SetExternals();
        other = server.client();
        ASSERT_TRUE(other->execute(QStringLiteral(
            "INSERT INTO Students (ID, First, Last, Status, Balance, Lunches) VALUES "
            "(7, 'Kim', 'Lee', 'P1', 4, 0), (8, 'Ann', 'Ng', 'P1', 4, 0)")))
            << other->errorMessage().toStdString();
    }
    void TearDown() override
    {
        WorkWindows::clear();
        app().Event_Close();
        station.reset();
        StationFixture::TearDown();
    }

    void lunch(const QString& id, int minute)
    {
        ASSERT_TRUE(store().AddMealRecord(
            QStringLiteral("L"), QStringLiteral("Meal"), id, QStringLiteral("Lee, Kim"), 1,
            QStringLiteral("2026-03-16 11:%1:00").arg(minute, 2, 10, QChar(u'0')), minute,
            QString()));
    }
    // Runs the lunch report from its CONTINUE button; the window closes at the end of a run.
    void runReport()
    {
        app()._ReportsLunchReport_Action();
        MealReport* w = Windows::find<MealReport>();
        ASSERT_NE(w, nullptr);
        w->ContinueMealReport->click();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Reconnects after a restart: a read is sent again on a new connection.
    QString value(const QString& sql)
    {
        const auto rows = other->select(sql);
        return rows && rows->rowCount() > 0 ? rows->text(0) : QStringLiteral("unreadable");
    }
    // What a second station's report does first: it finds the lock free and takes it (then
    // lets it go again).
    bool secondStationTakesTheLock()
    {
        const bool taken = KVB::LockHeldOn(*other) == false &&
                           other->execute(QStringLiteral(
                               "UPDATE Students SET Track = -1 WHERE ID = -1 AND Track = 0")) &&
                           other->changes() == 1;
        return taken &&
               other->execute(QStringLiteral("UPDATE Students SET Track = 0 WHERE ID = -1"));
    }

    TestServer server;
    std::unique_ptr<ServerClient> other;
    std::optional<CuedStation> station;
};

// The server is stopped, as a service stop or an upgrade's restart stops it, while a meal report
// takes its entries out of the queue or posts them: the server undoes the run, and with it the
// posting lock the run took; the run says so in those words, and posts once when run again.
TEST_F(ServerReportRunTest, ARunWhoseServerIsStoppedIsSaidUndoneAndLeavesTheLockFree)
{
    for (const char* at : {"DELETE FROM Meal WHERE rowid", "INSERT INTO History"}) {
        SCOPED_TRACE(at);
        ASSERT_TRUE(other->execute(QStringLiteral("DELETE FROM Meal")));
        ASSERT_TRUE(other->execute(QStringLiteral("DELETE FROM History")));
        lunch(QStringLiteral("7"), 1);
        lunch(QStringLiteral("8"), 2);
        station->client->cue(QLatin1String(at), 1, [this] {
            station->waits(1000);
            EXPECT_EQ(server.stop(SIGTERM), 0);
        });
        prompts->messages.clear();
        prompts->onMessage();
        runReport();
        EXPECT_FALSE(station->client->armed());
        EXPECT_EQ(prompts->pending(), 0);
        ASSERT_EQ(prompts->messages.size(), 1) << prompts->messages.join(u'|').toStdString();
        EXPECT_TRUE(prompts->messages.first().startsWith(
            QStringLiteral("The Meal Report was not posted. The database server undid everything "
                           "the run had done")))
            << prompts->messages.first().toStdString();
        EXPECT_FALSE(prompts->messages.first().contains(u"may still be set"));
        ASSERT_TRUE(server.start());
        station->waits(TestServer::kPatientMs);
        // The office tries again a moment later, once the station reaches the server again.
        for (QDeadlineTimer patience(TestServer::kPatientMs);
             !store().RBData->select(QStringLiteral("SELECT 1")) && !patience.hasExpired();)
            QTest::qWait(100);
        EXPECT_EQ(KVB::LockHeldOn(*other), false);
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Meal")), QStringLiteral("2"));
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM History")), QStringLiteral("0"));
        // Run again, it posts the entries once.
        prompts->messages.clear();
        prompts->onMessage(kPosted).onPrintDialog(false);
        runReport();
        EXPECT_EQ(prompts->messages, QStringList({kPosted}));
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM History")), QStringLiteral("2"));
        EXPECT_EQ(KVB::LockHeldOn(*other), false);
    }
}

TEST_F(ServerReportRunTest, ASecondStationsReportIsNotRefusedWhileThePostedMessageWaits)
{
    lunch(QStringLiteral("7"), 1);
    lunch(QStringLiteral("8"), 2);
    bool took = false;
    prompts->onMessage(kPosted, [&] { took = secondStationTakesTheLock(); }).onPrintDialog(false);
    runReport();
    EXPECT_EQ(prompts->pending(), 0);
    EXPECT_TRUE(took);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM History")), QStringLiteral("2"));
    EXPECT_EQ(KVB::LockHeldOn(*other), false);
}

// The run asks what to do about an account it cannot charge only once it is undone and has
// let go of its lock: the server restarting while the office reads the question loses nothing,
// and the run then posts once.
TEST_F(ServerReportRunTest, AServerRestartWhileTheOfficeAnswersLosesNothingAndTheRunPostsOnce)
{
    lunch(QStringLiteral("7"), 1);
    lunch(QStringLiteral("9999"), 2); // no such account: the run asks what to do
    prompts
        ->onQuestion(Prompt::Choice::Default,
                     [this] {
                         // Nothing of the run is open on the server while the question waits.
                         EXPECT_EQ(KVB::LockHeldOn(*other), false);
                         EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM History")),
                                   QStringLiteral("0"));
                         server.kill();
                         ASSERT_TRUE(server.start());
                     })
        .onMessage(kPosted)
        .onPrintDialog(false);
    runReport();
    EXPECT_EQ(prompts->pending(), 0);
    EXPECT_EQ(prompts->messages, QStringList({kPosted}));
    EXPECT_FALSE(prompts->quitCode.has_value());
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Meal")), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM History WHERE HistoryID = 7")),
              QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("SELECT Lunches FROM Students WHERE ID = 7")),
              QStringLiteral("1"));
    EXPECT_EQ(KVB::LockHeldOn(*other), false);
}

// The run undoes itself before it asks about an account it cannot charge, and its undoing let
// go of the lock it took inside its transaction: another office that begins to write at that
// very moment holds nothing of the run up, and the question is asked (not lost to a busy reset).
TEST_F(ServerReportRunTest, ARunUndoneForAQuestionAsksItWhileAnotherOfficeWrites)
{
    lunch(QStringLiteral("7"), 1);
    lunch(QStringLiteral("9999"), 2); // no such account: the run asks what to do
    auto office = server.client();
    ASSERT_TRUE(office->select(QStringLiteral("SELECT 1")));
    // 1: the other office holds its write; 2: it has ended it.
    std::atomic<int> writing{0};
    std::atomic<bool> done{false};
    std::thread writer;
    const auto waitFor = [](const std::function<bool()>& event) {
        for (QDeadlineTimer patience(TestServer::kPatientMs); !event() && !patience.hasExpired();)
            QThread::msleep(10);
        return event();
    };
    // Just as the run rolls back, the other office begins its write, which waits for the
    // run's transaction to end and then holds the data file.
    station->client->cue(QStringLiteral("ROLLBACK"), 1, [&] {
        writer = std::thread([&] {
            if (office->begin(QStringLiteral("BEGIN IMMEDIATE TRANSACTION OtherOffice")) &&
                office->execute(QStringLiteral("UPDATE Students SET Note = 'seen' WHERE ID = 8")))
                writing = 1;
            while (!done)
                QThread::msleep(10);
            office->rollback(QStringLiteral("ROLLBACK TRANSACTION OtherOffice"));
            writing = 2;
        });
        // Whatever the station sends next goes once the other office holds the file.
        station->client->cue(QString(), 1, [&] { waitFor([&] { return writing != 0; }); });
    });
    // Held up for as long as the station waits, a reset sent after the rollback fails as busy.
    station->waits(2000);
    prompts
        ->onQuestion(Prompt::Choice::Default,
                     [&] {
                         EXPECT_TRUE(waitFor([&] { return writing != 0; }));
                         EXPECT_EQ(writing, 1);
                         done = true;
                         EXPECT_TRUE(waitFor([&] { return writing == 2; }));
                         station->waits(TestServer::kPatientMs);
                     })
        .onMessage(kPosted)
        .onPrintDialog(false);
    runReport();
    done = true;
    if (writer.joinable())
        writer.join();
    EXPECT_FALSE(station->client->armed());
    EXPECT_EQ(prompts->pending(), 0);
    EXPECT_EQ(prompts->questions.size(), 1u);
    EXPECT_EQ(prompts->messages, QStringList({kPosted}));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM History WHERE HistoryID = 7")),
              QStringLiteral("1"));
    EXPECT_EQ(KVB::LockHeldOn(*other), false);
}

// The server's engine refuses the second history row and ends the run's transaction itself, as
// SQLite does when its disk fills up: the run writes nothing more and asks nothing.
TEST_F(ServerReportRunTest, ARunWhoseTransactionTheServerEndedPostsNothingAndPostsOnceWhenRunAgain)
{
    lunch(QStringLiteral("7"), 1);
    lunch(QStringLiteral("8"), 2);
    FlakyConnection* engine = FlakyConnection::installIn(store());
    engine->refuseAt(QStringLiteral("INSERT INTO History"), 13,
                     QStringLiteral("database or disk is full"), true, 1);
    prompts->onMessage(); // the run's, which says the full disk: the store's report is not shown
    runReport();
    EXPECT_EQ(prompts->pending(), 0);
    EXPECT_TRUE(prompts->questions.empty());
    ASSERT_EQ(prompts->messages.size(), 1) << prompts->messages.join(u'|').toStdString();
    EXPECT_TRUE(prompts->messages.last().contains(
        u"the disk that holds the database is full (the database server's disk) (error 13"));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Meal")), QStringLiteral("2"));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM History")), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("SELECT sum(Lunches) FROM Students WHERE ID > 0")),
              QStringLiteral("0"));
    EXPECT_EQ(KVB::LockHeldOn(*other), false);

    // Run again, it posts the entries once.
    prompts->messages.clear();
    prompts->onMessage(kPosted).onPrintDialog(false);
    runReport();
    EXPECT_EQ(prompts->pending(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Meal")), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM History")), QStringLiteral("2"));
    EXPECT_EQ(KVB::LockHeldOn(*other), false);
}

} // namespace
