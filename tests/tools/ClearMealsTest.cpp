// Clearing the pending entries of one kind or of all kinds, and what the window then shows,
// sounds and leaves for the menus.

#include "store/StoreFixture.h"

#include "app/WorkWindows.h"
#include "launcher/About.h"
#include "tools/ClearMeals.h"
#include "tools/ToolWindows.h"

#include <QTest>

namespace {

// Each test starts with six pending entries, two each for lunch, snack or breakfast, and deposit
// as the letters fall, and looks at the window, the Meal table and the counts in app().
class ClearMealsTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        ToolWindows::provide();
        // The letter is the kind and a digit after it the station: "L" has no station, "L3" is a
        // lunch entry of station 3. Both forms are needed to tell a station's clearing from a full
        // one.
        for (const char* type : {"L", "L3", "B", "S4", "D", "D3"})
            exec(QStringLiteral("Insert into Meal (MealID, MealType) values ('1', ?)"),
                 {QString::fromLatin1(type)});
    }
    void TearDown() override
    {
        WorkWindows::clear();
        StoreFixture::TearDown();
    }

    ClearMeals* open()
    {
        auto* window = qobject_cast<ClearMeals*>(WorkWindows::fetch(QStringLiteral("ClearMeals")));
        WorkWindows::show(window);
        return window;
    }

    QStringList pending()
    {
        // Ordered by rowid, so the entries come back in the order they were inserted and can be
        // compared as one joined text.
        return column(QStringLiteral("Select MealType from Meal order by rowid"));
    }
};

TEST_F(ClearMealsTest, EachChoiceClearsItsKindAndSaysSo)
{
    struct Case {
        int choice;
        qint64 station;
        const char* left;
        const char* status;
        int beeps;
    };
    // Station 0 clears a kind completely: choice 1 takes both "L" and "L3". Station 3 takes "L3"
    // and leaves "L". Choice 5 ignores the station, and choice 0 clears nothing and stays silent.
    const Case cases[] = {
        {0, 0, "L,L3,B,S4,D,D3", "", 0},
        {1, 0, "B,S4,D,D3", "Lunch File Cleared!!", 1},
        {1, 3, "L,B,S4,D,D3", "Lunch File Cleared!!", 1}, // a station clears its own entries
        {2, 0, "L,L3,S4,D,D3", "Breakfast File Cleared!!", 1},
        {3, 4, "L,L3,B,D,D3", "Snack File Cleared!!", 1},
        {4, 0, "L,L3,B,S4", "Deposit File Cleared!!", 1},
        {5, 3, "", "", 2}, // every kind of every station
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        // The table is refilled for every case, since the case before has removed entries that
        // this one expects.
        exec(QStringLiteral("Delete from Meal"));
        for (const char* type : {"L", "L3", "B", "S4", "D", "D3"})
            exec(QStringLiteral("Insert into Meal (MealID, MealType) values ('1', ?)"),
                 {QString::fromLatin1(type)});
        app().ActLike = c.station;
        // The counter adds up across cases, so it starts again at zero for each.
        prompts->beeps = 0;
        ClearMeals* window = open();
        window->PopupMenu1->setCurrentIndex(c.choice);
        window->PushButton1->click();
        EXPECT_EQ(pending().join(QLatin1Char(',')), QString::fromLatin1(c.left));
        EXPECT_EQ(window->StaticText2->text(), QString::fromLatin1(c.status));
        EXPECT_EQ(prompts->beeps, c.beeps);
        // A closed window is no longer held by WorkWindows, as the next test shows, so the next
        // case gets its own.
        window->close();
    }
}

TEST_F(ClearMealsTest, ClosingBringsTheReportButtonsUpToDate)
{
    ClearMeals* window = open();
    window->PopupMenu1->setCurrentIndex(1);
    window->PushButton1->click();
    // The counts in app() are renewed by the clearing itself, before the window closes: no lunch
    // is left, and the one breakfast entry is untouched.
    EXPECT_EQ(app().L, 0);
    EXPECT_EQ(app().B, 1);
    // Return presses Cancel, which closes the window.
    QTest::keyClick(window->PopupMenu1, Qt::Key_Return);
    EXPECT_EQ(WorkWindows::existing(QStringLiteral("ClearMeals")), nullptr);
    // The report buttons follow those counts: with none left the lunch report is off, with one
    // left the breakfast report stays on.
    EXPECT_FALSE(About::instance()->LunchRptBtn->isEnabled());
    EXPECT_TRUE(About::instance()->BreakfastRptBtn->isEnabled());
}

TEST_F(ClearMealsTest, LeavingThePopupBlanksTheStatus)
{
    ClearMeals* window = open();
    window->PopupMenu1->setCurrentIndex(3);
    window->PushButton1->click();
    // Stops the test here if no status was set, since the check for an empty text below would then
    // prove nothing.
    ASSERT_EQ(window->StaticText2->text(), QStringLiteral("Snack File Cleared!!"));
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(window->PopupMenu1, &leave);
    EXPECT_EQ(window->StaticText2->text(), QString());
}

TEST_F(ClearMealsTest, NothingIsClearedOrAnnouncedUnlessTheDeleteHappened)
{
    ClearMeals* window = open();
    window->PopupMenu1->setCurrentIndex(1);

    holdPostingLock();
    prompts->onMessage();
    window->PushButton1->click();
    EXPECT_TRUE(prompts->messages.last().startsWith(QStringLiteral("A meal or deposit report")));
    // Clears the mark on row -1 that held the lock. Otherwise the clearings below would be turned
    // away by the lock and never reach the failing delete.
    exec(QStringLiteral("Update Students set Track = 0 where ID = -1"));

    failOn(QStringLiteral("keepMeals"), QStringLiteral("DELETE"), QStringLiteral("Meal"));
    prompts->onMessage();
    window->PushButton1->click();
    EXPECT_TRUE(prompts->messages.last().startsWith(QStringLiteral("there is an error in :")));
    // Clearing everything is tried as well as clearing one kind, because a failure must be silent
    // about success in both.
    window->PopupMenu1->setCurrentIndex(5);
    prompts->onMessage();
    window->PushButton1->click();

    EXPECT_EQ(pending().size(), 6);
    EXPECT_EQ(window->StaticText2->text(), QString());
    EXPECT_EQ(prompts->beeps, 0);
    // Both "L" and "L3" are still there, so the count is 2.
    EXPECT_EQ(app().L, 2); // recounted all the same
}

} // namespace
