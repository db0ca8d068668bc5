// The district office's launcher and menus follow the entries every station writes: the
// report of a kind is offered as soon as a school has entered one, and no longer once another
// station has posted them, without a restart, and while the office stays at its launcher.

#include "StationFixture.h"

#include "app/Menu.h"
#include "launcher/About.h"
#include "reports/ReportWindows.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

class StationCountsTest : public StationFixture {
protected:
    // The office's program on the server, at its launcher, in front: nothing brings it to the
    // front again afterwards.
    About* officeAtLauncher(TestServer& server)
    {
        Dates::setClock([] { return QDateTime(QDate(2026, 3, 16), QTime(14, 0)); });
        ReportWindows::provide();
        openOn(server);
        app().SetExternals();
        app().MenuBar = Menu();
        App::_ApplicationAddMenuHandlers();
        About* about = About::instance();
        about->show();
        QApplication::setActiveWindow(about);
        return about;
    }
    // A school's register writes lunches of two students, numbered from `first`.
    static void schoolEnters(ServerClient& school, int lunches, int first = 1)
    {
        for (int n = first; n < first + lunches; ++n)
            ASSERT_TRUE(school.execute(
                QStringLiteral("INSERT INTO Meal (MealType, MealAmt, MealID, MealName, MealTrans, "
                               "MealDate, TransNumber) VALUES ('L2', 'Meal', ?, ?, 1, ?, ?)"),
                {n % 2 ? QStringLiteral("1001") : QStringLiteral("1003"),
                 n % 2 ? QStringLiteral("Adams, Ann") : QStringLiteral("Cole, Cal"),
                 QStringLiteral("2026-03-16 11:%1:00").arg(n % 60, 2, 10, QChar(u'0')), n}))
                << school.errorMessage().toStdString();
    }
    void TearDown() override
    {
        WorkWindows::clear();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        StationFixture::TearDown();
    }
};

TEST_F(StationCountsTest, TheOfficeSeesEveryStationsEntriesWithoutARestart)
{
    TestServer server;
    ASSERT_NO_FATAL_FAILURE(openOn(server));
    app().MenuBar = Menu();
    App::_ApplicationAddMenuHandlers();
    About* about = About::instance();
    ASSERT_NE(about, nullptr);
    about->show();
    EXPECT_FALSE(about->LunchRptBtn->isEnabled());
    const auto school = server.client();
    const auto meals = [&](const QString& sql) { ASSERT_TRUE(school->execute(sql)); };

    // A school's lunch and deposit: the launcher shows them when it comes to the front.
    meals(QStringLiteral("INSERT INTO Meal (MealType, MealID, MealAmt) VALUES ('L2', '101', "
                         "'Meal'), ('D3', '102', '5.00')"));
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(about);
    EXPECT_TRUE(about->LunchRptBtn->isEnabled());
    EXPECT_TRUE(about->DepositRptBtn->isEnabled());
    EXPECT_FALSE(about->BreakfastRptBtn->isEnabled());

    // Posted at another station: a menu that opens no longer offers the lunch report.
    meals(QStringLiteral("DELETE FROM Meal WHERE MealType = 'L2'"));
    Menu()->update();
    EXPECT_FALSE(ReportsLunchReport()->isEnabled());
    EXPECT_FALSE(about->LunchRptBtn->isEnabled());
    EXPECT_TRUE(ReportsDepositReport()->isEnabled());

    // A server that cannot be reached keeps the last counts, without a word.
    server.kill();
    Menu()->update();
    EXPECT_TRUE(about->DepositRptBtn->isEnabled());
    EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join(u'|').toStdString();
    app().Event_Close();
}

// The schools scan lunches while the office waits at its launcher: the Lunch Report button
// wakes up by itself, with no menu opened and nothing brought to the front, and opens the
// report of everything entered.
TEST_F(StationCountsTest, TheLunchReportButtonWakesUpWhileTheOfficeStaysAtItsLauncher)
{
    TestServer server;
    About* about = officeAtLauncher(server);
    ASSERT_TRUE(about && about->isActiveWindow());
    EXPECT_FALSE(about->LunchRptBtn->isEnabled());
    const auto school = server.client();
    ASSERT_NO_FATAL_FAILURE(addPricesAndTwoStudents(*school));

    ASSERT_NO_FATAL_FAILURE(schoolEnters(*school, 3));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return about->LunchRptBtn->isEnabled(); }, TestServer::kPatientMs));
    EXPECT_FALSE(about->BreakfastRptBtn->isEnabled());
    ASSERT_NO_FATAL_FAILURE(schoolEnters(*school, 97, 4));
    // The count that woke the button may have waited for a server slowed by a busy machine.
    untilInputIsTaken();
    QTest::mouseClick(about->LunchRptBtn, Qt::LeftButton);
    auto* report = Windows::find<MealReport>();
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->isVisible());
    EXPECT_EQ(report->windowTitle(), QStringLiteral("Lunch Report"));
    EXPECT_EQ(report->COUNT->text(), QStringLiteral("100"));
    // With a working window in front the launcher counts no more.
    EXPECT_TRUE(QTest::qWaitFor([&] { return report->isActiveWindow(); }, TestServer::kPatientMs));
    EXPECT_FALSE(about->findChild<QTimer*>(QStringLiteral("PendingCount"))->isActive());
    EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join(u'|').toStdString();
}

// The server went away while the office stayed at its launcher: once its count has found it
// gone, the launcher's count waits for nothing and reads nothing until something reaches the
// server again. A click on a greyed report button is such a thing: it counts, and opens the
// report the schools have entered meanwhile; with nothing entered it opens nothing, and
// nothing says a word.
TEST_F(StationCountsTest, AGreyedReportButtonCountsAgainWhenClicked)
{
    TestServer server;
    About* about = officeAtLauncher(server);
    ASSERT_TRUE(about && about->isActiveWindow());
    QTest::mouseClick(about->BreakfastRptBtn, Qt::LeftButton);
    EXPECT_FALSE(about->BreakfastRptBtn->isEnabled());
    EXPECT_EQ(Windows::find<MealReport>(), nullptr);

    server.kill();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !store().RBData->connected(); }, TestServer::kPatientMs));
    ASSERT_TRUE(server.start());
    const auto school = server.client();
    ASSERT_NO_FATAL_FAILURE(addPricesAndTwoStudents(*school));
    ASSERT_NO_FATAL_FAILURE(schoolEnters(*school, 2));
    // Past the moment after a failed connection in which statements fail at once.
    QTest::qWait(1500);
    EXPECT_FALSE(store().RBData->connected());
    EXPECT_FALSE(about->LunchRptBtn->isEnabled());
    QTest::mouseClick(about->LunchRptBtn, Qt::LeftButton);
    auto* report = Windows::find<MealReport>();
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->isVisible());
    EXPECT_EQ(report->COUNT->text(), QStringLiteral("2"));
    EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join(u'|').toStdString();
}

} // namespace
