// The database server's disk full, as the office and a register meet it: each press of
// CONTINUE and each scan says once what failed, what became of the run, the lock or the entry
// on screen, and what to do; nothing is claimed locked that is not, and once there is room
// again the run posts and the entry is stored, once each.

#include "CuedClient.h"
#include "StationFixture.h"

#include "app/WorkWindows.h"
#include "common/PlatformControls.h"
#include "common/RegisterControls.h"
#include "common/Windows.h"
#include "register/Lunch.h"
#include "reports/DepositReport.h"
#include "reports/MealReport.h"
#include "reports/ReportWindows.h"

#include <QApplication>
#include <QTest>
#include <functional>

namespace {

const QString kServerDisk =
    QStringLiteral("the disk that holds the database is full (the database server's disk)");
const QString kMakeRoom =
    QStringLiteral("make room on that disk (your Platewell administrator does this on the "
                   "database server)");

class FullDiskTest : public StationFixture {
protected:
    void SetUp() override
    {
        StationFixture::SetUp();
        registerAtLunch();
        ReportWindows::provide();
        // The program's station, with a cue in front for the test that fills the disk at a
        // statement of its own choosing.
        station.emplace(TestServer::kPatientMs / 1000.0, QStringLiteral("office/0"));
        ASSERT_NO_FATAL_FAILURE(openOn(server));
        app().SetExternals();
        other = server.client();
        ASSERT_NO_FATAL_FAILURE(addPrices(*other));
        ASSERT_TRUE(other->execute(QStringLiteral(
            "INSERT INTO Students (ID, First, Last, Status, Balance, Lunches, Extra, Track) "
            "VALUES (7, 'Kim', 'Lee', 'P1', 4, 0, '', 0), (8, 'Ann', 'Ng', 'P1', 4, 0, '', 0), "
            "(-1, '', '', '', 0, 0, '', 0)")))
            << other->errorMessage().toStdString();
    }
    void TearDown() override
    {
        server.fillDisk(false);
        WorkWindows::clear();
        app().Event_Close();
        station.reset();
        StationFixture::TearDown();
    }
    QString value(const QString& sql)
    {
        const auto rows = other->select(sql);
        return rows && rows->rowCount() > 0 ? rows->text(0) : QStringLiteral("unreadable");
    }
    // Runs the lunch report from its CONTINUE button; the window closes at the end of a run.
    static void runMealReport()
    {
        App()._ReportsLunchReport_Action();
        MealReport* report = Windows::find<MealReport>();
        ASSERT_NE(report, nullptr);
        report->ContinueMealReport->click();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static QString joined(const QStringList& messages)
    {
        return messages.join(u'|').replace(QChar(13), u' ');
    }

    TestServer server{[] {
        TestServer::Options options;
        options.fillableDisk = true;
        return options;
    }()};
    std::unique_ptr<ServerClient> other;
    std::optional<CuedStation> station;
};

// CONTINUE of a meal report and of a deposit report on the full disk: one message, the
// report's own text first, and nothing posted, deleted or locked.
TEST_F(FullDiskTest, ContinueOnAFullServerDiskSaysOnceWhatHappenedAndLeavesNothingLocked)
{
    struct Run {
        const char* name;
        QString kind;
        QString amount;
        std::function<QPushButton*()> open;
        QString reportText;
        QString outcome;
    };
    const std::vector<Run> runs = {
        {"meal report", QStringLiteral("L"), QStringLiteral("Meal"),
         [this] {
             app()._ReportsLunchReport_Action();
             MealReport* w = Windows::find<MealReport>();
             return w ? w->ContinueMealReport : nullptr;
         },
         // The lock is the run's first write: undone with it, nothing is left locked.
         KVB::runNotPostedText(true) + QStringLiteral("\r\rWhat happened: ") + kServerDisk,
         QStringLiteral("so the run was undone and nothing of it was posted. What to check: ") +
             kMakeRoom + QStringLiteral(", then run the report again.")},
        {"deposit report", QStringLiteral("D"), QStringLiteral("5.00"),
         [this] {
             app()._ReportsDepositReport_Action();
             DepositReport* w = Windows::find<DepositReport>();
             return w ? w->Continue1 : nullptr;
         },
         KVB::runNotPostedText(false) + QStringLiteral("\r\rWhat happened: ") + kServerDisk,
         QStringLiteral("so the run was undone and nothing of it was posted. What to check: ") +
             kMakeRoom + QStringLiteral(", then run the report again.")},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        ASSERT_TRUE(other->execute(QStringLiteral("DELETE FROM Meal")));
        ASSERT_TRUE(store().AddMealRecord(run.kind, run.amount, QStringLiteral("7"),
                                          QStringLiteral("Lee, Kim"), 1,
                                          QStringLiteral("2026-03-16 11:01:00"), 1, QString()));
        prompts->messages.clear();
        server.fillDisk(true);
        prompts->onMessage();
        QPushButton* button = run.open();
        ASSERT_NE(button, nullptr);
        button->click();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        server.fillDisk(false);
        EXPECT_EQ(prompts->pending(), 0);
        ASSERT_EQ(prompts->messages.size(), 1) << joined(prompts->messages).toStdString();
        const QString said = prompts->messages.first();
        EXPECT_TRUE(said.startsWith(run.reportText)) << said.toStdString();
        EXPECT_TRUE(said.contains(u"(error 13: database or disk is full)")) << said.toStdString();
        EXPECT_TRUE(said.endsWith(run.outcome)) << said.toStdString();
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Meal")), QStringLiteral("1"));
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM History")), QStringLiteral("0"));
        EXPECT_EQ(value(QStringLiteral("SELECT Track FROM Students WHERE ID = -1")),
                  QStringLiteral("0"));
        EXPECT_FALSE(prompts->quitCode.has_value());
        WorkWindows::clear();
        ReportWindows::provide();
        for (QWidget* window : Windows::list()) {
            if (window->objectName() != QLatin1String("About"))
                Windows::close(window);
        }
    }

    // With room again, the meal report posts at once: nothing was left to reset.
    ASSERT_TRUE(other->execute(QStringLiteral("DELETE FROM Meal")));
    ASSERT_TRUE(store().AddMealRecord(QStringLiteral("L"), QStringLiteral("Meal"),
                                      QStringLiteral("7"), QStringLiteral("Lee, Kim"), 1,
                                      QStringLiteral("2026-03-16 11:01:00"), 1, QString()));
    prompts->messages.clear();
    prompts->onMessage(QStringLiteral("The Meal Report was posted successfully."))
        .onPrintDialog(false);
    ASSERT_NO_FATAL_FAILURE(runMealReport());
    EXPECT_EQ(prompts->pending(), 0) << joined(prompts->messages).toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM History WHERE HistoryID = 7")),
              QStringLiteral("1"));
}

// The disk fills just as a posted meal report lets go of its lock (the lock is taken inside the
// run's transaction, so a run undone takes it back with it): the run stands, and it says once
// that the lock is still set; clearing it says why it cannot while the disk is full, and with
// room again the lock clears and the next report posts.
TEST_F(FullDiskTest, ARunWhoseDiskFillsSaysOnceThatItsLockIsStillSetUntilThereIsRoom)
{
    for (const auto& [id, minute] : {std::pair{"7", 1}, {"8", 2}})
        ASSERT_TRUE(store().AddMealRecord(QStringLiteral("L"), QStringLiteral("Meal"),
                                          QString::fromLatin1(id), QStringLiteral("Lee, Kim"), 1,
                                          QStringLiteral("2026-03-16 11:0%1:00").arg(minute),
                                          minute, QString()));
    station->client->cue(QStringLiteral("UPDATE Students SET Track = 0 WHERE ID = -1"), 1,
                         [this] { server.fillDisk(true); });
    prompts->onMessage(QStringLiteral("The Meal Report was posted successfully."))
        .onMessage()
        .onPrintDialog(false);
    ASSERT_NO_FATAL_FAILURE(runMealReport());
    EXPECT_FALSE(station->client->armed());
    EXPECT_EQ(prompts->pending(), 0) << joined(prompts->messages).toStdString();
    ASSERT_EQ(prompts->messages.size(), 2) << joined(prompts->messages).toStdString();
    const QString said = prompts->messages.last();
    EXPECT_TRUE(said.contains(u"the data file lock the run took could not be let go: it is "
                              u"still set"))
        << said.toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT Track FROM Students WHERE ID = -1")),
              QStringLiteral("-1"));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM History")), QStringLiteral("2"));

    // Utilities > Reset Lock while the disk is full, then with room again.
    prompts->messages.clear();
    prompts->onQuestion(Prompt::Choice::Default).onMessage();
    app()._UtilitiesResetLock_Action();
    ASSERT_EQ(prompts->messages.size(), 1) << joined(prompts->messages).toStdString();
    EXPECT_TRUE(prompts->messages.first().startsWith(
        QStringLiteral("Unable to clear record lock.\r\rWhat happened: ") + kServerDisk +
        QStringLiteral(" (database or disk is full), so the lock is still set.")))
        << prompts->messages.first().toStdString();
    server.fillDisk(false);
    ASSERT_TRUE(store().AddMealRecord(QStringLiteral("L"), QStringLiteral("Meal"),
                                      QStringLiteral("7"), QStringLiteral("Lee, Kim"), 1,
                                      QStringLiteral("2026-03-16 11:05:00"), 3, QString()));
    prompts->onQuestion(Prompt::Choice::Default)
        .onMessage(QStringLiteral("Record Lock Cleared."))
        .onMessage(QStringLiteral("The Meal Report was posted successfully."))
        .onPrintDialog(false);
    app()._UtilitiesResetLock_Action();
    ASSERT_NO_FATAL_FAILURE(runMealReport());
    EXPECT_EQ(prompts->pending(), 0) << joined(prompts->messages).toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM History WHERE HistoryID = 7")),
              QStringLiteral("2"));
    EXPECT_EQ(value(QStringLiteral("SELECT Track FROM Students WHERE ID = -1")),
              QStringLiteral("0"));
}

// A register scanning on the full disk: one message per scan, the report of the entry's store
// (the scanned account's day counter is part of it) first, then what became of the entry on
// screen and of the scan; with room again the entry on
// screen is stored once with the next scan.
TEST_F(FullDiskTest, ARegisterOnAFullServerDiskSaysItOncePerScanAndStoresTheEntryOnceAfter)
{
    Lunch* lunch = openRegister();
    ASSERT_NE(lunch, nullptr);
    const auto scan = [lunch](const QString& text) {
        lunch->EnterID->clear();
        QTest::keyClicks(lunch->EnterID, text);
        QTest::keyClick(lunch->EnterID, Qt::Key_Return);
        QTest::qWait(20);
    };
    scan(QStringLiteral("7"));
    ASSERT_EQ(lunch->name->text(), QStringLiteral("Lee, Kim"));
    ASSERT_TRUE(prompts->messages.isEmpty()) << joined(prompts->messages).toStdString();

    server.fillDisk(true);
    for (int time = 1; time <= 2; ++time) {
        SCOPED_TRACE(time);
        prompts->onMessage();
        scan(QStringLiteral("8"));
        EXPECT_EQ(prompts->pending(), 0);
        ASSERT_EQ(prompts->messages.size(), time) << joined(prompts->messages).toStdString();
        const QString said = prompts->messages.last();
        EXPECT_TRUE(said.startsWith(QStringLiteral("there is an error in :RegisterEntry\r"
                                                   "error number: 13\rlocation: 2\r")))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("What happened: ") + kServerDisk +
                                  QStringLiteral(", so the register cannot save entries. The "
                                                 "entry on screen is not saved yet.")))
            << said.toStdString();
        EXPECT_TRUE(said.contains(u"8 was not taken: scan it again.")) << said.toStdString();
        EXPECT_TRUE(said.contains(kMakeRoom)) << said.toStdString();
        EXPECT_FALSE(said.contains(u"GetSingleLunch")) << said.toStdString();
        EXPECT_TRUE(lunch->Warning->text().startsWith(u"Database disk is full!!!"));
        EXPECT_EQ(lunch->ID->text(), QStringLiteral("7"));
    }

    server.fillDisk(false);
    scan(QStringLiteral("8"));
    EXPECT_EQ(prompts->messages.size(), 2) << joined(prompts->messages).toStdString();
    EXPECT_EQ(lunch->name->text(), QStringLiteral("Ng, Ann"));
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(MealID) FROM Meal")), QStringLiteral("7"));
    EXPECT_FALSE(prompts->quitCode.has_value());
}

} // namespace
