// The history viewer driven as the office uses it: opening and closing, the account lists and
// their name searches, the queries, the list's kinds, amounts and filters, the à la carte
// views, the export and the date repair.

#include "accounts/HistoryFixture.h"
#include "support/UsualUmask.h"

#include "app/App.h"
#include "common/Keyboard.h"
#include "launcher/About.h"
#include "support/TimeZones.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QMimeData>
#include <QScreen>

namespace {

using HistoryTest = HistoryFixture;

// Found by object name, so the result is null if the menu item is renamed; the callers use it
// without a check.
MenuItem* reportsHistory()
{
    return App().MenuBar->findChild<MenuItem*>(QStringLiteral("ReportsHistory"));
}

// Follows one window through its life: opened by the launcher, hidden and brought back, closed,
// then made anew from the menu. While it is open its menu item is disabled and WhichWindow is 13;
// closing sets WhichWindow to 0 and enables the item again.
TEST_F(HistoryTest, OpensFromTheLauncherAndTheMenuAndGivesTheMenusBackWhenClosed)
{
    app().MenuOn();
    About* about = About::instance();
    about->show();
    about->HistoryBtn->click();
    // existing looks a window up without making one, as the null results after the close show, so
    // this proves that the click itself opened it.
    auto* window = qobject_cast<History*>(WorkWindows::existing(QStringLiteral("History")));
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("History"));
    EXPECT_EQ(app().WhichWindow, 13);
    EXPECT_FALSE(reportsHistory()->isEnabled());

    // Hidden by the launcher, brought back with the same content by a click on it.
    window->HName->setText(QStringLiteral("kept"));
    about->HideAll();
    EXPECT_FALSE(window->isVisible());
    about->Event_MouseDown(5, 5);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(History::shared(), window);
    EXPECT_EQ(window->HName->text(), QStringLiteral("kept"));

    // An easily recognised place: closing has to store it as text, left in WndHistoryL and top in
    // WndHistoryT.
    window->move(57, 33);
    window->close();
    EXPECT_EQ(app().WndHistoryL, QStringLiteral("57"));
    EXPECT_EQ(app().WndHistoryT, QStringLiteral("33"));
    EXPECT_EQ(app().WhichWindow, 0);
    EXPECT_TRUE(reportsHistory()->isEnabled());
    EXPECT_EQ(WorkWindows::existing(QStringLiteral("History")), nullptr);
    about->Event_MouseDown(5, 5); // nothing to bring back
    EXPECT_EQ(WorkWindows::existing(QStringLiteral("History")), nullptr);

    // Reports > History makes a new window.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The deferred deletions were delivered just before, so a closed window still waiting for its
    // deletion cannot be mistaken for the new one.
    app()._ReportsHistory_Action();
    auto* again = qobject_cast<History*>(WorkWindows::existing(QStringLiteral("History")));
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(app().WhichWindow, 13);
}

// The accounts are added out of order in both number and name, so the expected lists show the
// sorting by last name; the ids 0 and -2 must be missing.
TEST_F(HistoryTest, OpeningRestoresThePositionAndFillsBothListsWithAccountsAboveZero)
{
    addAccount(12, QStringLiteral("Ann"), QStringLiteral("Young"));
    addAccount(7, QStringLiteral("Bob"), QStringLiteral("Adams"));
    addAccount(0, QStringLiteral("Zero"), QStringLiteral("Account"));
    addFamilyAccount(3, QStringLiteral("Pat"), QStringLiteral("Moss"));
    addFamilyAccount(-2, QStringLiteral("Old"), QStringLiteral("Family"));
    app().WndHistoryT = QStringLiteral("100.7");
    app().WndHistoryL = QString();
    // The stored place has to be set before this call makes the window. "100.7" becomes 100, the
    // fraction being dropped, and an empty text becomes 0.
    History* window = History::shared();
    // Wider and taller than the screen can hold: the restored place stands on both axes.
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    // The exact place is checked only on a screen no larger than 1039 by 672; on a larger one this
    // check is passed over.
    if (screen.width() <= 1039 && screen.height() <= 672) {
        EXPECT_EQ(window->pos(), QPoint(0, 100));
    }
    EXPECT_EQ(shown(window->StudentList, 3), QStringList({"7|Adams|Bob", "12|Young|Ann"}));
    EXPECT_EQ(window->StudentList->header()->sortIndicatorSection(), 1);
    // The family list is filled even though the controls for families stay hidden below.
    EXPECT_EQ(shown(window->FamilyList, 3), QStringList{QStringLiteral("3|Moss|Pat")});
    EXPECT_TRUE(window->PrintAll->isChecked());
    EXPECT_TRUE(window->PrintAlaCarte->isChecked());
    EXPECT_EQ(window->RemoveType->currentText(), QStringLiteral("Remove Nothing"));
    window->show();
    // No family accounts in use: only the student side is on screen, the families filled.
    EXPECT_FALSE(window->FamilyList->isVisible());
    EXPECT_FALSE(window->FindName->isVisible());
    EXPECT_FALSE(window->Label2->isVisible());
    EXPECT_FALSE(window->EmailHistory->isVisible());
    EXPECT_FALSE(window->ProgressBar1->isVisible());
    EXPECT_TRUE(window->StudentList->isVisible());

    // The help button opens the window's page of the manual.
    app().Installation.manualLocation = QStringLiteral("https://manual.example/");
    window->PictureButton1->click();
    // The address is caught by the prompts object. The count has to be asserted before the first
    // entry is read.
    ASSERT_EQ(prompts->urls.size(), 1);
    EXPECT_TRUE(prompts->urls[0].endsWith(QStringLiteral("doku.php?id=account_history")))
        << prompts->urls[0].toStdString();

    // Heading clicks: the ID column sorts as numbers, rising, every time.
    for (int click = 0; click < 2; ++click) {
        // Emits the header's signal directly. As text "12" would come before "7", and a header
        // that switches direction would give 12 first on the second click; both rounds expect 7
        // first.
        window->StudentList->header()->sectionClicked(0);
        EXPECT_EQ(shown(window->StudentList, 1), QStringList({"7", "12"}));
    }
}

// Remembers where the controls stand at the opening size, then makes the window 200 wider and 150
// lower and compares. The history list stretches with both edges, the student list moves right and
// loses height, the print button moves up with the bottom edge, and the name field stays where it
// is.
TEST_F(HistoryTest, ControlsFollowTheEdgesTheyAreAnchoredTo)
{
    // Without family accounts the family column is not part of the window: 806 wide.
    History* window = open();
    const QRect list = window->HistoryList->geometry();
    const QRect students = window->StudentList->geometry();
    const QRect print = window->PrintHistory->geometry();
    const QRect name = window->HName->geometry();
    EXPECT_EQ(window->minimumSize(), QSize(806, 500));
    // 1006 is 806 plus 200, and 500 is the minimum height, so the vertical part is tested at the
    // smallest size allowed.
    window->resize(1006, 500);
    EXPECT_EQ(window->HistoryList->geometry(), list.adjusted(0, 0, 200, -150));
    EXPECT_EQ(window->HistoryList->height(), 235);
    EXPECT_EQ(window->StudentList->geometry(), students.adjusted(200, 0, 200, -150));
    EXPECT_EQ(window->PrintHistory->geometry(), print.translated(0, -150));
    EXPECT_EQ(window->HName->geometry(), name);
    // A control inside a group box moves with its box.
    EXPECT_EQ(window->BeginHistorySearch->mapTo(window, QPoint()), QPoint(22, 505 - 150));
}

// The names share their first letters so that each further letter cuts the list down: S finds five
// of them, Sm two and Sma one. The search goes by last name and, unlike the full list, also finds
// an account below 0, here -3.
TEST_F(HistoryTest, NameSearchNarrowsByLastNameAsItIsTyped)
{
    addAccount(1, QStringLiteral("Sean"), QStringLiteral("O'Brien"));
    addAccount(2, QStringLiteral("Ann"), QStringLiteral("Smith"));
    addAccount(3, QStringLiteral("Bo"), QStringLiteral("Small"));
    addAccount(4, QStringLiteral("Cy"), QStringLiteral("Stone"));
    addAccount(5, QStringLiteral("Di"), QStringLiteral("S%mall"));
    addAccount(-3, QStringLiteral("Ed"), QStringLiteral("Sly"));
    History* window = open();
    // A name typed as the window opens goes into the student search.
    QApplication::setActiveWindow(window);
    // The search field must already hold the keyboard after opening, without a click.
    QLineEdit* field = window->FindStudent;
    ASSERT_EQ(QApplication::focusWidget(), field);

    typeKeys(field, QStringLiteral("S"));
    EXPECT_EQ(shown(window->StudentList, 2),
              QStringList({"5|S%mall", "-3|Sly", "3|Small", "2|Smith", "4|Stone"}));
    typeKeys(field, QStringLiteral("m"));
    EXPECT_EQ(field->text(), QStringLiteral("Sm"));
    // The whole text stands selected after the key, so the single Backspace further down can clear
    // both letters at once.
    EXPECT_EQ(field->selectedText(), QStringLiteral("Sm"));
    EXPECT_EQ(shown(window->StudentList, 2), QStringList({"3|Small", "2|Smith"}));
    EXPECT_TRUE(window->StudentList->header()->isSortIndicatorShown());
    EXPECT_EQ(window->StudentList->header()->sortIndicatorSection(), 1);

    // Backspace empties the field and lists every account again; accounts are above 0.
    pressKey(field, Qt::Key_Backspace);
    EXPECT_TRUE(field->text().isEmpty());
    // Six accounts exist, but -3 is left out of the full list, which leaves five.
    EXPECT_EQ(window->StudentList->ListCount(), 5);

    // An apostrophe and a wildcard are only letters of a name.
    typeKeys(field, QStringLiteral("O'"));
    // Put into a query unescaped, the apostrophe would end the SQL text early. Taken as a
    // wildcard, the percent sign below would match Sly, Small, Smith and Stone as well, not just
    // S%mall.
    EXPECT_EQ(shown(window->StudentList, 2), QStringList{QStringLiteral("1|O'Brien")});
    pressKey(field, Qt::Key_Backspace);
    typeKeys(field, QStringLiteral("S%"));
    EXPECT_EQ(shown(window->StudentList, 2), QStringList{QStringLiteral("5|S%mall")});

    // Tab empties the field and keeps the list; the keyboard goes on (no field holds it).
    pressKey(field, Qt::Key_Tab);
    EXPECT_TRUE(field->text().isEmpty());
    // The one row is the result of the S% search before; emptying the field by Tab does not bring
    // back the full list as Backspace does.
    EXPECT_EQ(window->StudentList->ListCount(), 1);
    EXPECT_FALSE(field->hasFocus());
    // Tab left the field without the keyboard, so it is given back before the paste.
    field->setFocus();

    // A paste and a drop are typed text too.
    QApplication::clipboard()->setText(QStringLiteral("Sto"));
    // Sends the platform's own paste keys, so the text arrives through the clipboard and not as
    // single letters.
    QTest::keySequence(field, QKeySequence::Paste);
    QApplication::processEvents();
    EXPECT_EQ(field->text(), QStringLiteral("Sto"));
    EXPECT_EQ(shown(window->StudentList, 2), QStringList{QStringLiteral("4|Stone")});
    pressKey(field, Qt::Key_Backspace);
    // The events keep a pointer to this object, so it has to outlive both of them. A drop is
    // preceded by its drag-enter event, as in a real drag.
    QMimeData dropped;
    dropped.setText(QStringLiteral("Sma"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &dropped, Qt::LeftButton, {});
    QApplication::sendEvent(field, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &dropped, Qt::LeftButton, {});
    QApplication::sendEvent(field, &drop);
    QApplication::processEvents();
    EXPECT_EQ(field->text(), QStringLiteral("Sma"));
    EXPECT_EQ(shown(window->StudentList, 2), QStringList{QStringLiteral("3|Small")});

    // Case is ignored for every letter, accented ones too.
    addAccount(6, QStringLiteral("Åke"), QStringLiteral("Åberg"));
    pressKey(field, Qt::Key_Backspace);
    // Typed in lower case against a capital Å. SQLite's built-in case folding covers only ASCII
    // letters, so a plain LIKE would miss this name.
    typeKeys(field, QStringLiteral("åb"));
    EXPECT_EQ(shown(window->StudentList, 2), QStringList{QStringLiteral("6|Åberg")});
}

// FamilyBalance has to be set before the window opens for the family column to be part of it. A
// double click on a family then fills the name, the id, the history and the mail address, as it
// does for a student.
TEST_F(HistoryTest, FamilySearchAndDoubleClickShowTheFamilysHistory)
{
    app().FamilyBalance = true;
    addFamilyAccount(12, QStringLiteral("Pat"), QStringLiteral("O'Neil"),
                     QStringLiteral("pat@home.example.org"));
    addFamilyAccount(14, QStringLiteral("Lee"), QStringLiteral("Ortiz"));
    addRow(12, QStringLiteral("D"), QStringLiteral("2022-04-01 08:00:00"));
    History* window = open();
    EXPECT_TRUE(window->FamilyList->isVisible());
    typeKeys(window->FindName, QStringLiteral("O'"));
    ASSERT_EQ(shown(window->FamilyList, 3), QStringList{QStringLiteral("12|O'Neil|Pat")});
    doubleClickRow(window->FamilyList, 0);
    EXPECT_EQ(window->HName->text(), QStringLiteral("Pat O'Neil"));
    EXPECT_EQ(window->HID->text(), QStringLiteral("12"));
    EXPECT_EQ(shown(window->HistoryList, 3),
              QStringList{QStringLiteral("12|2022-04-01 08:00:00|Deposit")});
    EXPECT_TRUE(window->EmailHistory->isVisible());
    EXPECT_EQ(app().historyemail, QStringLiteral("pat@home.example.org"));
}

TEST_F(HistoryTest, DoubleClickShowsTheAccountAndOffersMailOnlyForAnAddress)
{
    addAccount(21, QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("a@b.co"));
    addAccount(22, QStringLiteral("Bob"), QStringLiteral("Lin"), QStringLiteral("a@b.c"));
    addRow(21, QStringLiteral("L"), QStringLiteral("2022-04-07 11:00:00"));
    History* window = open();
    doubleClickRow(window->StudentList, rowOf(window->StudentList, QStringLiteral("21")));
    EXPECT_EQ(window->HName->text(), QStringLiteral("Ann Lee"));
    EXPECT_EQ(window->HID->text(), QStringLiteral("21"));
    EXPECT_TRUE(window->EmailHistory->isVisible());
    EXPECT_EQ(app().historyemail, QStringLiteral("a@b.co"));
    EXPECT_EQ(window->HistoryList->ListCount(), 1);

    doubleClickRow(window->StudentList, rowOf(window->StudentList, QStringLiteral("22")));
    EXPECT_EQ(window->HName->text(), QStringLiteral("Bob Lin"));
    EXPECT_FALSE(window->EmailHistory->isVisible());
    // The stored address is still that of the account before. The hidden button is what tells that
    // no mail is offered, not an empty historyemail.
    EXPECT_EQ(app().historyemail, QStringLiteral("a@b.co"));
    EXPECT_EQ(window->HistoryList->ListCount(), 0);

    // No row picked: a beep and nothing else.
    window->StudentList->setListIndex(-1);
    // With no row selected the handler is called directly, since a double click on a row would
    // select it first. The name from before has to stay.
    const int beeps = prompts->beeps;
    window->StudentList_DoubleClick();
    EXPECT_EQ(prompts->beeps, beeps + 1);
    EXPECT_EQ(window->HName->text(), QStringLiteral("Bob Lin"));
}

// The begin day belongs to the frame and the end day does not: from 7 to 8 April gives the entries
// of the 7th alone. Equal days mean no limit at all, and an end before the begin gives an empty
// list without a beep.
TEST_F(HistoryTest, TheTimeFrameRunsFromTheBeginDayUpToTheEndDay)
{
    addAccount(5, QStringLiteral("Ann"), QStringLiteral("Lee"));
    // This row and the next share one moment, and their numbers 2 and 1 run against the order of
    // insertion. Milk has to come before Lunch, so the number decides and not the order in which
    // they were added.
    addRow(5, QStringLiteral("L"), QStringLiteral("2022-04-07 11:00:00"), "2.50", "9.00", {}, 2);
    addRow(5, QStringLiteral("M"), QStringLiteral("2022-04-07 11:00:00"), "0.50", "8.50", {}, 1);
    addRow(5, QStringLiteral("B"), QStringLiteral("2022-04-06 08:00:00"));
    addRow(5, QStringLiteral("S"), QStringLiteral("2022-04-08 09:00:00"));
    addRow(5, QStringLiteral("D"), QStringLiteral("2022-04-07")); // a bare date
    // Belongs to another account, so its lunch must not turn up in any of the listings below.
    addRow(6, QStringLiteral("L"), QStringLiteral("2022-04-07 11:30:00"));
    History* window = open();
    struct Case {
        QDate begin, end;
        QStringList kinds;
    } cases[] = {
        // The same day in both: the whole history, oldest first, one moment by its number.
        {QDate(2022, 4, 7), QDate(2022, 4, 7), {"Breakfast", "Deposit", "Milk", "Lunch", "Snack"}},
        // A bare date equal to the begin is below every moment of that day.
        {QDate(2022, 4, 7), QDate(2022, 4, 8), {"Milk", "Lunch"}},
        {QDate(2022, 4, 1), QDate(2022, 5, 1), {"Breakfast", "Deposit", "Milk", "Lunch", "Snack"}},
        {QDate(2022, 4, 6), QDate(2022, 4, 7), {"Breakfast"}},
        {QDate(2022, 4, 8), QDate(2022, 4, 7), {}},
    };
    // The bare date of 7 April appears in neither frame that has this day as an edge: it is left
    // out as the begin in the second case and as the end in the fourth.
    for (const Case& c : cases) {
        setDate(window->CDBegin, c.begin);
        setDate(window->CDEnd, c.end);
        const int beeps = prompts->beeps;
        window->ShowClicked(QStringLiteral("5"));
        QStringList kinds;
        for (qint64 r = 0; r < window->HistoryList->ListCount(); ++r)
            kinds << window->HistoryList->Cell(r, 2);
        EXPECT_EQ(kinds, c.kinds) << c.begin.toString().toStdString();
        EXPECT_EQ(prompts->beeps, beeps);
    }
    // Reset brings both entries back to today and changes nothing else.
    window->Reset_Action();
    // Both entries still held the dates of the last case, 8 and 7 April; 7 April is the day the
    // test takes for today.
    EXPECT_EQ(window->CDBegin->GetDate(), QStringLiteral("2022-04-07"));
    EXPECT_EQ(window->CDEnd->GetDate(), QStringLiteral("2022-04-07"));
    // The last case left the list empty. With equal dates a new reading would list the whole
    // history, so zero rows show that Reset did not read again.
    EXPECT_EQ(window->HistoryList->ListCount(), 0);
}

// Through the hour that comes twice when summer time ends, the history is listed in the order
// it was written, which the times alone cannot tell.
TEST_F(HistoryTest, TheRepeatedHourIsListedInTheOrderItHappened)
{
    // In each case the second time is later on the clock than the third, 02:50 before 02:10 for
    // instance, because the clock was set back between them. Sorted by the text of the time, Milk
    // would come before Lunch.
    struct Case {
        const char* zone;
        QDate day;
        const char* times[4]; // before the hour, in it the first time, in it again, after it
    };
    const Case cases[] = {
        {"Pacific/Auckland", QDate(2026, 4, 5), {"01:59:00", "02:50:00", "02:10:00", "03:05:00"}},
        {"America/New_York", QDate(2026, 11, 1), {"00:59:00", "01:50:00", "01:10:00", "02:05:00"}},
    };
    addAccount(5, QStringLiteral("Ann"), QStringLiteral("Lee"));
    History* window = open();
    for (const Case& c : cases) {
        // The zone holds until the end of this round, so the rows are both written and listed
        // under it, and the next case starts from its own.
        const ScopedTimeZone zone(c.zone);
        // Takes out the rows of the case before, which would otherwise join the listing of the
        // whole account.
        exec(QStringLiteral("DELETE FROM History"));
        const char* kinds[] = {"B", "L", "M", "S"};
        for (int i = 0; i < 4; ++i)
            addRow(5, QLatin1String(kinds[i]),
                   Dates::sqlDate(c.day) + QLatin1Char(' ') + QLatin1String(c.times[i]));
        const QStringList happened{"Breakfast", "Lunch", "Milk", "Snack"};
        const auto kindsShown = [window] {
            QStringList shown;
            for (qint64 r = 0; r < window->HistoryList->ListCount(); ++r)
                shown << window->HistoryList->Cell(r, 2);
            return shown;
        };
        // Equal days ask for the whole history of the account; the later end below turns the same
        // request into a time frame, and the day search is a third way to the same rows. Each has
        // to keep the order by itself.
        setDate(window->CDBegin, c.day);
        setDate(window->CDEnd, c.day);
        window->ShowClicked(QStringLiteral("5"));
        EXPECT_EQ(kindsShown(), happened) << c.zone << " account";
        setDate(window->CDEnd, c.day.addDays(1));
        window->ShowClicked(QStringLiteral("5"));
        EXPECT_EQ(kindsShown(), happened) << c.zone << " time frame";
        setDate(window->SingleDaySearch, c.day);
        window->BeginHistorySearch->click();
        EXPECT_EQ(kindsShown(), happened) << c.zone << " day";
    }
}

// The day's rows come in order of time, with the name as "Last, First" in place of the date. An
// entry whose account has no student is still listed, with an empty name, while a date written
// with slashes is not found.
TEST_F(HistoryTest, GetDayListsEveryAccountOfTheDayByName)
{
    addAccount(5, QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("ann@x.org"));
    addAccount(6, QStringLiteral("Bob"), QStringLiteral("Ng"));
    addRow(5, QStringLiteral("L"), QStringLiteral("2022-04-07 11:00:00"));
    addRow(77, QStringLiteral("L"), QStringLiteral("2022-04-07 11:01:00")); // no student
    addRow(6, QStringLiteral("B"), QStringLiteral("2022-04-07 08:00:00"));
    addRow(5, QStringLiteral("S"), QStringLiteral("2022-04-08 09:00:00"));
    addRow(6, QStringLiteral("L"), QStringLiteral("2022/04/07 11:00:00")); // not repaired yet
    History* window = open();
    // Picks an account first so that the mail button is showing; the day listing has to hide it,
    // since it is not about one account.
    doubleClickRow(window->StudentList, rowOf(window->StudentList, QStringLiteral("5")));
    ASSERT_TRUE(window->EmailHistory->isVisible());
    // A marker: listing a whole day must leave the current account id alone.
    app().ID = QStringLiteral("untouched");

    setDate(window->SingleDaySearch, QDate(2022, 4, 7));
    window->BeginHistorySearch->click();
    EXPECT_EQ(window->HName->text(),
              QStringLiteral("All history for ") + Dates::longDate(QDate(2022, 4, 7)));
    EXPECT_EQ(shown(window->HistoryList, 3),
              QStringList({"6|Ng, Bob|Breakfast", "5|Lee, Ann|Lunch", "77||Lunch"}));
    EXPECT_EQ(window->HistoryList->heading(1), QStringLiteral("Name"));
    EXPECT_FALSE(window->EmailHistory->isVisible());
    EXPECT_EQ(app().ID, QStringLiteral("untouched"));

    // An account picked next is listed with its dates.
    doubleClickRow(window->StudentList, rowOf(window->StudentList, QStringLiteral("5")));
    // The rows of both days appear because the begin and end entries still hold the same day,
    // which means the whole history; the day chosen for the search has no part in it.
    EXPECT_EQ(shown(window->HistoryList, 2),
              QStringList({"5|2022-04-07 11:00:00", "5|2022-04-08 09:00:00"}));
    // Column 1 changes its meaning with the kind of listing, so its heading has to be set back
    // each time an account is shown.
    EXPECT_EQ(window->HistoryList->heading(1), QStringLiteral("Date"));

    // A day without history: an empty listing under its heading, no beep.
    setDate(window->SingleDaySearch, QDate(2022, 4, 9));
    const int beeps = prompts->beeps;
    window->BeginHistorySearch->click();
    EXPECT_EQ(window->HistoryList->ListCount(), 0);
    EXPECT_TRUE(window->HName->text().startsWith(QStringLiteral("All history for ")));
    EXPECT_EQ(prompts->beeps, beeps);
}

// Checks the two texts that are worked out from a stored row, with no window open. The kind comes
// from the code and, for a deposit, also from its reference; a code that is not known is shown as
// it stands.
TEST_F(HistoryTest, KindTextsAndAmountsOfEveryCode)
{
    struct Case {
        const char *trans, *alaCarte, *kind;
    } kinds[] = {
        {"S", "", "Snack"},
        {"M", "", "Milk"},
        {"L", "", "Lunch"},
        {"B", "", "Breakfast"},
        {"D", "SIP", "SIP-Deposit"},
        {"D", "PAY-SIP-123", "SIP-Deposit"},
        {"D", "CHK 1001", "Deposit-REF"},
        {"D", "SI", "Deposit"},
        {"D", "", "Deposit"},
        {"A", "2:::A:*:Chips:*:1.50:::B:*:Juice:*:.75:::", "Ala Carte"},
        {"CL", "", "Change Lunches"},
        {"CB", "", "Change Breakfasts"},
        {"CS", "", "Change Snacks"},
        {"CM", "", "Change Milks"},
        {"CD", "", "Change Deposit"},
        {"CLD", "", "Change Last Deposit"},
        {"CLT", "", "Change LastTransDate"},
        {"CBA", "", "Change Balance"},
        {"CDT", "", "Change Deposit Total"},
        {"CA", "", "Change Ala Carte"},
        {"CT", "", "Change Teacher"},
        {"DC", "", "Change Direct Correlation"},
        {"AD", "", "Application Date"},
        {"ZZ", "", "ZZ"},
        {"", "", ""},
    };
    for (const Case& c : kinds)
        EXPECT_EQ(History::KindText(QLatin1String(c.trans), QLatin1String(c.alaCarte)),
                  QLatin1String(c.kind))
            << c.trans << " " << c.alaCarte;

    // A number is rounded to two decimals and loses the zero before the point: 0.5 gives .50 and
    // 1234.567 gives 1234.57. Only the leading number is read, so 12abc gives 12.00, and a text
    // without one gives .00. Certain entries of the change codes are letters and pass through
    // untouched; this depends on their case, as p1 gives .00 while P1 stays.
    struct Amount {
        const char *trans, *amount, *shown;
    } amounts[] = {
        {"L", "2.5", "2.50"},
        {"L", "-3", "-3.00"},
        {"L", "0.5", ".50"},
        {"L", "", ".00"},
        {"L", "abc", ".00"},
        {"L", "12abc", "12.00"},
        {"L", "1234.567", "1234.57"},
        {"CT", "Mrs. Gray", "Mrs. Gray"},
        {"CS", "P1", "P1"},
        {"A", "A", "A"},
        {"CL", "R2", "R2"},
        {"CL", "CG", "CG"},
        {"CL", "AG", "AG"},
        {"CL", "P0", "P0"},
        {"CL", "X", "X"},
        {"CL", "F", "F"},
        {"CL", "p1", ".00"},
    };
    for (const Amount& a : amounts)
        EXPECT_EQ(History::AmountText(QLatin1String(a.trans), QLatin1String(a.amount)),
                  QLatin1String(a.shown))
            << a.trans << " " << a.amount;
}

// One history holds each kind that a removal can meet, and each entry of the popup is tried on a
// fresh listing. A sale takes its item lines with it, Remove Deposits takes all three kinds of
// deposit, and Remove Changes takes the Change rows but leaves Application Date.
TEST_F(HistoryTest, EachRemovalTakesOutItsOwnKindsWithTheirItemLines)
{
    addAccount(5, QStringLiteral("Ann"), QStringLiteral("Lee"));
    const char* rows[][2] = {
        {"S", ""},  {"D", "SIP-4411"}, {"A", "2:::A:*:Chips:*:1.50:::B:*:Juice:*:.75:::"},
        {"AD", ""}, {"M", ""},         {"D", "CHK 1001"},
        {"D", ""},  {"L", ""},         {"B", ""},
        {"CT", ""}, {"DC", ""}};
    // Gives each row its own minute, 11:01 to 11:11, so that the order of the listing is certain.
    int minute = 0;
    for (const auto& row : rows)
        addRow(5, QLatin1String(row[0]),
               QStringLiteral("2022-04-07 11:%1:00").arg(++minute, 2, 10, QLatin1Char('0')),
               QStringLiteral("1.00"), QStringLiteral("5.00"), QLatin1String(row[1]));
    History* window = open();
    // Brings back the full list with its item lines. The popup's signals are held back while it
    // returns to its first entry, so that this does not set off its own handling on the old list.
    const auto listAgain = [&] {
        window->RemoveType->blockSignals(true);
        window->RemoveType->setCurrentIndex(0);
        window->RemoveType->blockSignals(false);
        window->ShowClicked(QStringLiteral("5"));
        window->ShowAlaCarte_Action();
    };
    const auto kinds = [&] {
        QStringList out;
        for (qint64 r = 0; r < window->HistoryList->ListCount(); ++r)
            out << window->HistoryList->Cell(r, 2);
        return out.join(QLatin1Char(','));
    };
    listAgain();
    // Eleven stored rows and two item lines. The items stand in reverse, Juice above Chips, though
    // the sale names Chips first.
    const QString all = QStringLiteral(
        "Snack,SIP-Deposit,Ala Carte,Juice,Chips,Application Date,Milk,Deposit-REF,Deposit,Lunch,"
        "Breakfast,Change Teacher,Change Direct Correlation");
    ASSERT_EQ(kinds(), all);
    struct Case {
        const char* entry;
        // Null stands for the full listing, where nothing is taken out.
        const char* left;
    } cases[] = {
        {"Remove Nothing", nullptr},
        {"Remove Ala Carte", "Snack,SIP-Deposit,Application Date,Milk,Deposit-REF,Deposit,Lunch,"
                             "Breakfast,Change Teacher,Change Direct Correlation"},
        {"Remove Milk", "Snack,SIP-Deposit,Ala Carte,Juice,Chips,Application Date,Deposit-REF,"
                        "Deposit,Lunch,Breakfast,Change Teacher,Change Direct Correlation"},
        {"Remove Breakfasts", "Snack,SIP-Deposit,Ala Carte,Juice,Chips,Application Date,Milk,"
                              "Deposit-REF,Deposit,Lunch,Change Teacher,Change Direct "
                              "Correlation"},
        {"Remove Deposits", "Snack,Ala Carte,Juice,Chips,Application Date,Milk,Lunch,Breakfast,"
                            "Change Teacher,Change Direct Correlation"},
        {"Remove Lunches", "Snack,SIP-Deposit,Ala Carte,Juice,Chips,Application Date,Milk,"
                           "Deposit-REF,Deposit,Breakfast,Change Teacher,Change Direct "
                           "Correlation"},
        {"Remove Snacks", "SIP-Deposit,Ala Carte,Juice,Chips,Application Date,Milk,Deposit-REF,"
                          "Deposit,Lunch,Breakfast,Change Teacher,Change Direct Correlation"},
        {"Remove Changes", "Snack,SIP-Deposit,Ala Carte,Juice,Chips,Application Date,Milk,"
                           "Deposit-REF,Deposit,Lunch,Breakfast"},
    };
    for (const Case& c : cases) {
        listAgain();
        // Choosing the entry already runs the removal, as the last part of this test relies on.
        // The direct call after it works on the shortened list and must not take out anything
        // more.
        window->RemoveType->setCurrentText(QLatin1String(c.entry));
        window->RemoveDateInfo();
        EXPECT_EQ(kinds(), c.left ? QLatin1String(c.left) : all) << c.entry;
    }
    // Removals add up until the history is listed again.
    listAgain();
    window->RemoveType->setCurrentText(QStringLiteral("Remove Lunches"));
    window->RemoveType->setCurrentText(QStringLiteral("Remove Milk"));
    EXPECT_FALSE(kinds().contains(QStringLiteral("Lunch")));
    EXPECT_FALSE(kinds().contains(QStringLiteral("Milk")));
}

// Follows the item text of a sale through its uses: as extra lines in the list, as a message on a
// double click, and as the target of the item search, which puts the accounts it finds into the
// student list.
TEST_F(HistoryTest, AlaCarteLinesDetailsAndTheItemSearch)
{
    // The place in AlaItem gives the letter in the popup: 0 becomes A and 2 becomes C. Place 1 is
    // not set here and the popup has no B. The names must be there before the window opens.
    app().AlaItem[0] = QStringLiteral("Chips");
    app().AlaItem[2] = QStringLiteral("Juice-Box");
    addAccount(5, QStringLiteral("Ann"), QStringLiteral("Lee"));
    addAccount(6, QStringLiteral("Bob"), QStringLiteral("Ng"));
    // The text begins with the number of items; each item then gives its letter, name and price,
    // parted by :*: and closed by :::. The price 1.5 is shown as 1.50 in the item line.
    const QString two = QStringLiteral("2:::A:*:Chips:*:1.5:::C:*:Juice-Box:*:.75:::");
    addRow(5, QStringLiteral("A"), QStringLiteral("2022-04-07 11:00:00"), "2.25", "7.75", two, 1,
           QStringLiteral("2022-04-07 10:59:00"));
    addRow(5, QStringLiteral("A"), QStringLiteral("2022-04-07 11:05:00"), "1.50", "6.25",
           QStringLiteral("1:::A:*:Chips:*:1.50:::"), 2, QStringLiteral("2022-04-07 11:04:00"));
    addRow(5, QStringLiteral("D"), QStringLiteral("2022-04-07 12:00:00"), "20", "26.25",
           QStringLiteral("SIP-889"));
    addRow(6, QStringLiteral("A"), QStringLiteral("2022-04-07 11:10:00"), "0.75", "1.00",
           QStringLiteral("1:::C:*:Juice-Box:*:.75:::"), 3, QStringLiteral("2022-04-07 11:09:00"));
    // No student has this number, so the sale must stay out of the searches below even though it
    // has Chips on the right day.
    addRow(77, QStringLiteral("A"), QStringLiteral("2022-04-07 11:20:00"), "1.50", "1.00",
           QStringLiteral("1:::A:*:Chips:*:1.50:::"), 4, QStringLiteral("2022-04-07 11:19:00"));
    History* window = open();
    window->ShowClicked(QStringLiteral("5"));
    window->ShowAlaCarte_Action();
    window->ShowAlaCarte_Action(); // rebuilt, not doubled
    EXPECT_EQ(shown(window->HistoryList, 4),
              QStringList({"5|2022-04-07 11:00:00|Ala Carte|2.25", "||Juice-Box|     .75",
                           "||Chips|     1.50", "5|2022-04-07 11:05:00|Ala Carte|1.50",
                           "5|2022-04-07 12:00:00|SIP-Deposit|20.00"}));

    // Details: the items of a sale, the payment's id; an item line shows nothing.
    prompts->onMessage(QStringLiteral("Ala Carte Items:\r     Chips\r"))
        .onMessage(QStringLiteral("Your SIP-Deposit Transaction_ID is : \rSIP-889"));
    // Row 3 is the second sale, because the two item lines of the first take rows 1 and 2. Row 4
    // is the deposit, and row 1 is an item line, for which no message is queued.
    doubleClickRow(window->HistoryList, 3);
    doubleClickRow(window->HistoryList, 4);
    doubleClickRow(window->HistoryList, 1);
    window->HideAlaCarte_Action();
    // Five rows less the two item lines; the sales themselves stay.
    EXPECT_EQ(window->HistoryList->ListCount(), 3);

    // The item popup: "Search Ala Carte", then the named items with their letters.
    QStringList items;
    for (int i = 0; i < window->SearchAla->count(); ++i)
        items << window->SearchAla->itemText(i);
    EXPECT_EQ(items, QStringList({"Search Ala Carte", "A-Chips", "C-Juice-Box"}));
    // Before the first press on it, a change searches nothing.
    window->SearchAla->setCurrentIndex(2);
    // Still the two accounts of the opening list, so the change of the popup has not started a
    // search.
    EXPECT_EQ(window->StudentList->ListCount(), 2);
    QTest::mousePress(window->SearchAla, Qt::LeftButton);
    // The press may have opened the popup list, which then takes the keys, so Escape goes there if
    // there is one and to the box itself if not.
    QTest::keyClick(QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                      : window->SearchAla,
                    Qt::Key_Escape);
    EXPECT_FALSE(window->OpenFlag);
    setDate(window->SingleDaySearch, QDate(2022, 4, 7));
    window->SearchAla->setCurrentIndex(1); // Chips: a name inside the item text
    // One line for each sale, not for each account: account 5 bought Chips twice that day and
    // appears twice.
    EXPECT_EQ(shown(window->StudentList, 3), QStringList({"5|Lee|Ann", "5|Lee|Ann"}));
    EXPECT_TRUE(window->HName->text().startsWith(QStringLiteral("All history for ")));
    window->SearchAla->setCurrentIndex(2); // "Juice" only: the name up to its "-"
    EXPECT_EQ(shown(window->StudentList, 1), QStringList({"5", "6"}));
    window->SearchAla->setCurrentIndex(0); // every row of the day, students only
    // Three entries of account 5, the deposit included, and one of account 6; number 77 is left
    // out as it has no student.
    EXPECT_EQ(window->StudentList->ListCount(), 4);
}

// Compares the exported file byte for byte: tabs between the cells, CR LF at the line ends and a
// heading line first. An empty list is refused with a beep before a file name is asked for.
TEST_F(HistoryTest, ExportWritesTheListAsTabSeparatedText)
{
    // Stays in force until the test ends, so it also covers the moment the export creates the file
    // whose permissions are checked last.
    const UsualUmask umask;
    addAccount(5, QStringLiteral("Ann"), QStringLiteral("Lee"));
    History* window = open();
    const int beeps = prompts->beeps;
    window->BevelButton2->click(); // empty: a beep, no dialog
    EXPECT_EQ(prompts->beeps, beeps + 1);

    addRow(5, QStringLiteral("A"), QStringLiteral("2022-04-07 11:00:00"), "1.5", "8.5",
           QStringLiteral("1:::A:*:Chips:*:1.50:::"), 1, QStringLiteral("2022-04-07 10:59:00"));
    addRow(5, QStringLiteral("L"), QStringLiteral("2022-04-07 12:00:00"), "2.50", "6.00");
    window->ShowClicked(QStringLiteral("5"));
    const QString path = documentsDir.filePath(QStringLiteral("history.txt"));
    // Both answers have to be queued before the click, in the order in which the export asks for
    // them.
    prompts->onSaveFile(path).onMessage(QStringLiteral("Your file was exported."));
    window->BevelButton2->click();
    ASSERT_FALSE(prompts->fileRequests.empty());
    EXPECT_EQ(prompts->fileRequests.back().suggestedName,
              QStringLiteral("HistoryList_2022-04-07.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The seventh column has no heading, so the first line ends in a tab, as does the lunch, which
    // has no item text. The amount 1.5 is written as 1.50 but the balance 8.5 as it was stored.
    // The lunch was added without a scan date and shows its own time there.
    EXPECT_EQ(file.readAll(),
              QByteArray("ID\tDate\tTrans\tAmount\tBalance\tScan Date\t\r\n"
                         "5\t2022-04-07 11:00:00\tAla Carte\t1.50\t8.5\t2022-04-07 10:59:00\t"
                         "1:::A:*:Chips:*:1.50:::\r\n"
                         "5\t2022-04-07 12:00:00\tLunch\t2.50\t6.00\t2022-04-07 12:00:00\t\r\n"));
    EXPECT_TRUE(ownerOnly(path));
}

// The export is for a spreadsheet: a name that a spreadsheet would take for a formula is
// written as text, a negative amount as the number it is.
TEST_F(HistoryTest, ExportKeepsFormulaLikeNamesAsText)
{
    // In a day listing the cell starts with the last name, so it is the = and the @ that stand
    // first; the + of the first name comes after the comma and needs no mark.
    addAccount(5, QStringLiteral("+1+1"), QStringLiteral("=HYPERLINK(\"http://x\")"));
    addAccount(6, QStringLiteral("Bob"), QStringLiteral("@SUM(1+1)"));
    addRow(5, QStringLiteral("L"), QStringLiteral("2022-04-07 11:00:00"), "2.50", "-2.50");
    addRow(6, QStringLiteral("B"), QStringLiteral("2022-04-07 08:00:00"), "2.50", "10.00");
    History* window = open();
    setDate(window->SingleDaySearch, QDate(2022, 4, 7));
    window->BeginHistorySearch->click();
    const QString path = documentsDir.filePath(QStringLiteral("day.txt"));
    prompts->onSaveFile(path).onMessage(QStringLiteral("Your file was exported."));
    window->BevelButton2->click();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    // The heading, two rows and the empty piece after the last line end.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("ID\tName\tTrans\tAmount\tBalance\tScan Date\t"));
    // Bob's breakfast at 08:00 comes before the lunch at 11:00, so account 6 is on the first line
    // although it was added second. The apostrophe in front is the mark that makes the cell text.
    EXPECT_EQ(lines[1].split(QLatin1Char('\t')).mid(0, 2), QStringList({"6", "'@SUM(1+1), Bob"}));
    EXPECT_EQ(lines[2].split(QLatin1Char('\t')).mid(0, 2),
              QStringList({"5", "'=HYPERLINK(\"http://x\"), +1+1"}));
    // The balance starts with a minus sign but must follow its tab directly, without an
    // apostrophe, so that it stays a number.
    EXPECT_TRUE(lines[2].contains(QStringLiteral("\t-2.50"))) << lines[2].toStdString();
}

// The day search does not find a date written as 2022/4/7. The repair rewrites both date columns
// with dashes and two-digit months and days and keeps the time, after which the same search finds
// the row.
TEST_F(HistoryTest, FixHistoryDateRepairsTheTableSoGetDayFindsTheRows)
{
    addAccount(5, QStringLiteral("Ann"), QStringLiteral("Lee"));
    addRow(5, QStringLiteral("L"), QStringLiteral("2022/4/7 11:00:00"), "2.50", "7.50", {}, 1,
           QStringLiteral("2022/4/7 10:58:00"));
    History* window = open();
    window->resize(1039, 1290);
    // The test's screen is too short for a window that tall: the button stays below the
    // window's edge, hidden there; its press works all the same.
    EXPECT_LT(window->height(), 1220);
    EXPECT_FALSE(window->BevelButton1->isVisible());
    setDate(window->SingleDaySearch, QDate(2022, 4, 7));
    window->BeginHistorySearch->click();
    EXPECT_EQ(window->HistoryList->ListCount(), 0);
    // click works on a hidden button as long as it is enabled, so the repair can be run without
    // showing it.
    window->BevelButton1->click();
    EXPECT_EQ(window->HistoryList->ListCount(), 0); // the list is not read again
    EXPECT_EQ(rows(QStringLiteral("SELECT TransDate, MealDate FROM History")),
              QStringList{QStringLiteral("2022-04-07 11:00:00|2022-04-07 10:58:00")});
    // SQLite's own check of the file: the rewritten dates must leave the table and its indexes in
    // agreement.
    EXPECT_EQ(rows(QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
    window->BeginHistorySearch->click();
    EXPECT_EQ(shown(window->HistoryList, 2), QStringList{QStringLiteral("5|Lee, Ann")});
}

// The search takes its entry from the SearchHistoryID field, either an account number or a date. A
// miss empties the list and beeps twice, and the heading tells of it only for a real number
// without history, such as 9; letters, 0 and an empty entry leave the heading empty.
TEST_F(HistoryTest, CountCheckAndClear)
{
    addRow(5, QStringLiteral("L"), QStringLiteral("2022-04-07 11:00:00"));
    History* window = open();
    window->ShowClicked(QStringLiteral("5"));
    window->HID->setText(QStringLiteral("5"));
    struct Case {
        const char* text;
        bool found;
        const char* heading;
    } cases[] = {
        {"5", true, ""},    {"2022-04-07", true, ""}, {"9", false, "No History for Entry"},
        {"abc", false, ""}, {"0", false, ""},         {"", false, ""},
    };
    for (const Case& c : cases) {
        // Fills the list again before each search, so that an empty list afterwards is the work of
        // the search and not left over from the case before.
        window->ShowClicked(QStringLiteral("5"));
        window->SearchHistoryID->setText(QLatin1String(c.text));
        const int beeps = prompts->beeps;
        EXPECT_EQ(window->DisplayHistorySearch(QString()), c.found) << c.text;
        EXPECT_EQ(window->HistoryList->ListCount(), c.found ? 1 : 0) << c.text;
        EXPECT_EQ(prompts->beeps, beeps + (c.found ? 0 : 2)) << c.text;
        EXPECT_EQ(window->HName->text(), QLatin1String(c.heading)) << c.text;
        // The entry is cleared after a hit as well as after a miss, so the next one starts from an
        // empty field.
        EXPECT_TRUE(window->SearchHistoryID->text().isEmpty());
        EXPECT_FALSE(window->ProgressBar1->isVisible());
    }
    window->ShowClicked(QStringLiteral("5"));
    // Gives the heading a text again, so that there is something for the clearing to take away.
    window->HName->setText(QStringLiteral("Ann Lee"));
    window->ClearHistory->click();
    EXPECT_EQ(window->HistoryList->ListCount(), 0);
    EXPECT_TRUE(window->HName->text().isEmpty());
    EXPECT_TRUE(window->HID->text().isEmpty());
    EXPECT_FALSE(window->EmailHistory->isVisible());
}

} // namespace
