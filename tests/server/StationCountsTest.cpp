// The district office's launcher and menus follow the entries every station writes: the
// report of a kind is offered as soon as a school has entered one, and no longer once another
// station has posted them, without a restart.

#include "StationFixture.h"

#include "app/Menu.h"
#include "launcher/About.h"

#include <QApplication>
#include <QPushButton>

namespace {

class StationCountsTest : public StationFixture {};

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

} // namespace
