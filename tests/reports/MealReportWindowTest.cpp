// The meal report window from every opener: the report it is made for, its list, its bulk
// fields, the multi-day warning, the district list, the backup display and the rebuild, and
// what its close gives back.

#include "MealReportFixture.h"

#include "common/CalendarDate.h"
#include "common/PlatformControls.h"

#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <sys/stat.h>

namespace {

// The prefix stops after the hour, so a test adds minutes and seconds: with "05:00" it gives
// "2026-03-16 11:05:00". The date is that of the fixture's clock, and entries built on it share
// one day, which keeps the multi-day warning out of tests that do not expect it.
const QString kSameDay = QStringLiteral("2026-03-16 11:");

// One set of pending entries serves all the cases. A pass opens the window, checks it and closes
// it again, so the state the close resets is what the next opener starts from.
TEST_F(MealReportTest, EachOpenerMakesItsReport)
{
    add(QStringLiteral("L"), QStringLiteral("1001"), QStringLiteral("Adams, Ann"),
        QStringLiteral("Meal"), 1, kSameDay + QStringLiteral("00:00"), 1);
    add(QStringLiteral("L"), QStringLiteral("1002"), QStringLiteral("Brown, Ben"),
        QStringLiteral("Milk"), 2, kSameDay + QStringLiteral("05:00"), 2);
    add(QStringLiteral("B"), QStringLiteral("1003"), QStringLiteral("Cole, Cal"),
        QStringLiteral("Meal"), 1, kSameDay + QStringLiteral("01:00"), 1);
    add(QStringLiteral("S"), QStringLiteral("1004"), QStringLiteral("Dunn, Dee"),
        QStringLiteral("1.25"), 3, kSameDay + QStringLiteral("02:00"), 1);
    // A kind that belongs to none of the three meals. It reuses ID 1001, so if it slipped into the
    // lunch list, that ID would show twice and the count would be 3.
    add(QStringLiteral("D"), QStringLiteral("1001"), QStringLiteral("Adams, Ann"),
        QStringLiteral("5.00"), 0, kSameDay + QStringLiteral("03:00"), 1);
    // The entries went straight into the store, so the launcher's buttons must be brought up to
    // date before the cases click them.
    recount();

    // One opener and what its window must show. Trial and rebuild runs expect the same type,
    // letter and number as the plain report of their meal; the title tells a trial apart, and the
    // rebuild flag tells a rebuild apart.
    struct Case {
        const char* run;
        std::function<void()> opener;
        const char* reportType;
        const char* trans;
        qint64 which;
        QStringList ids;
        bool rebuild;
    };
    About* launcher = About::instance();
    // Both helpers only wrap the action in a function, so building the table of cases opens
    // nothing. The window appears when the loop calls the opener.
    const auto click = [](BevelButton* button) { return [button] { button->click(); }; };
    const auto menu = [this](bool (App::*handler)()) {
        return [this, handler] { (app().*handler)(); };
    };
    const QStringList lunch{"1001", "1002"};
    // A rebuild carries the plain title, "Lunch Report" or "Breakfast Report", so the title cannot
    // tell it from an ordinary run. The report type is compared exactly, including the capital F
    // of "BreakFast".
    const Case cases[] = {
        {"Lunch Report", click(launcher->LunchRptBtn), "Lunch", "L", 1, lunch, false},
        {"Breakfast Report",
         click(launcher->BreakfastRptBtn),
         "BreakFast",
         "B",
         2,
         {"1003"},
         false},
        {"Snack Report", click(launcher->SnackRptBtn), "Snack", "S", 3, {"1004"}, false},
        {"Lunch Report", menu(&App::_ReportsLunchReport_Action), "Lunch", "L", 1, lunch, false},
        {"Trial Lunch", menu(&App::_ReportsTrialLunch_Action), "Lunch", "L", 1, lunch, false},
        {"Breakfast Report",
         menu(&App::_ReportsBreakfastReport_Action),
         "BreakFast",
         "B",
         2,
         {"1003"},
         false},
        {"Trial Breakfast",
         menu(&App::_ReportsTrialBreakfast_Action),
         "BreakFast",
         "B",
         2,
         {"1003"},
         false},
        {"Snack Report", menu(&App::_ReportsSnackReport_Action), "Snack", "S", 3, {"1004"}, false},
        {"Trial Snack", menu(&App::_ReportsTrialSnack_Action), "Snack", "S", 3, {"1004"}, false},
        {"Lunch Report", menu(&App::_UtilitiesRebuildLunch_Action), "Lunch", "L", 1, lunch, true},
        {"Breakfast Report",
         menu(&App::_UtilitiesRebuildBreakfast_Action),
         "BreakFast",
         "B",
         2,
         {"1003"},
         true},
    };
    for (const Case& c : cases) {
        const QString run = QString::fromLatin1(c.run);
        c.opener();
        MealReport* window = report();
        // This must stop the test rather than just record a failure, because the lines below read
        // through the pointer.
        ASSERT_NE(window, nullptr) << c.run;
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowTitle(), run);
        EXPECT_EQ(window->which(), run);
        EXPECT_EQ(window->isTrial(), run.startsWith(QLatin1String("Trial")));
        EXPECT_EQ(window->reportType, QString::fromLatin1(c.reportType)) << c.run;
        EXPECT_EQ(window->Trans, QString::fromLatin1(c.trans)) << c.run;
        EXPECT_EQ(app().WhichLastReport, c.which) << c.run;
        EXPECT_EQ(column(*window->cTable, 0), c.ids) << c.run;
        EXPECT_EQ(window->COUNT->text(), QString::number(c.ids.size()));
        EXPECT_EQ(window->ReportKind->text(), run);
        EXPECT_TRUE(window->IsBackup->text().isEmpty());
        EXPECT_EQ(window->btnRebuildMeal->isVisible(), c.rebuild) << c.run;
        EXPECT_EQ(window->isRebuild(), c.rebuild) << c.run;
        EXPECT_FALSE(window->Expand->isVisible());
        // False even for the rebuild openers: isRebuild() tells how the window was opened, while
        // this flag turns true once a backup file has been added to the list.
        EXPECT_FALSE(window->Rebuild);
        EXPECT_EQ(app().Which, run);
        EXPECT_EQ(app().WhichWindow, 10);
        EXPECT_TRUE(app().MealReportOpen);
        EXPECT_FALSE(FileQuit()->isEnabled()) << "the report's menus are off";
        // The expected dates and the 14:00:00 come from the clock set in SetUp, so they do not
        // depend on the day the tests run.
        EXPECT_EQ(window->DateShort, QStringLiteral("2026-03-16"));
        EXPECT_EQ(window->EFShortDate->text(), QStringLiteral("2026-03-16 14:00:00"));
        EXPECT_EQ(window->EFLongDate->text(), Dates::longDate(QDate(2026, 3, 16)));

        // closeReport() also delivers the deferred deletes. Without that the closed window could
        // still be found on the next line.
        closeReport();
        EXPECT_EQ(report(), nullptr);
        // The close hands back the shared state the opening took: the run's name, the window
        // number, the open flag and the backup settings. A leftover here would carry over into the
        // next report.
        EXPECT_TRUE(app().Which.isEmpty());
        EXPECT_EQ(app().WhichWindow, 0);
        EXPECT_FALSE(app().MealReportOpen);
        EXPECT_FALSE(app().loadingBackup);
        EXPECT_TRUE(app().BackupPath.isEmpty());
        EXPECT_TRUE(DataEntryLunch()->isEnabled());
        EXPECT_EQ(app().L, 2);
    }
}

// A different run must replace the open report, and must do so through the close handling rather
// than by reusing the window or leaving two of them.
TEST_F(MealReportTest, AnotherRunClosesTheOpenReportThroughItsClose)
{
    add(QStringLiteral("L"), QStringLiteral("1001"), QStringLiteral("Adams, Ann"),
        QStringLiteral("Meal"), 1, kSameDay + QStringLiteral("00:00"), 1);
    add(QStringLiteral("S"), QStringLiteral("1004"), QStringLiteral("Dunn, Dee"),
        QStringLiteral("Meal"), 1, kSameDay + QStringLiteral("02:00"), 1);
    app()._ReportsLunchReport_Action();
    MealReport* lunch = report();
    ASSERT_NE(lunch, nullptr);
    // Being hidden does not make the report closed: the next run still has to find this window and
    // close it.
    lunch->hide(); // the launcher hides it for another task
    app()._ReportsTrialSnack_Action();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    MealReport* snack = report();
    ASSERT_NE(snack, nullptr);
    // After the deferred deletes the old pointer is good for comparing addresses but must not be
    // read through.
    EXPECT_NE(snack, lunch);
    EXPECT_EQ(snack->which(), QStringLiteral("Trial Snack"));
    EXPECT_EQ(snack->reportType, QStringLiteral("Snack"));
    EXPECT_EQ(column(*snack->cTable, 0), QStringList{QStringLiteral("1004")});
    // The close of the lunch report clears these same three values, so the new run's values have
    // to be in place after that close. In the other order the name would be empty, the flag false
    // and the number 0.
    EXPECT_EQ(app().Which, QStringLiteral("Trial Snack"));
    EXPECT_TRUE(app().MealReportOpen);
    EXPECT_EQ(app().WhichWindow, 10);
    // The same run again shows the same window.
    app()._ReportsTrialSnack_Action();
    EXPECT_EQ(report(), snack);
}

TEST_F(MealReportTest, ListedEntriesOfSeveralDaysWarnOnce)
{
    // The full text is compared, so a change of wording in the window needs the same change here.
    // Lines are parted by carriage returns, as in the other prompts.
    const QString warning =
        QStringLiteral("It has been detected that the entries on this list were entered on at "
                       "least two different days.\r\rThere may be several reasons for this but "
                       "the one to be most concerned about is that you may have multiple days "
                       "entered which each need a separate report. If this is the case please "
                       "contact Ostrel for help.\r\rAfter reviewing the entries, if you are "
                       "certain that these entries belong on the same report then you may "
                       "proceed to post your report.");
    // One entry, then two of one day: no warning.
    add(QStringLiteral("L"), QStringLiteral("1001"), QStringLiteral("Adams, Ann"),
        QStringLiteral("Meal"), 1, QStringLiteral("2026-03-16 08:00:00"), 1);
    app()._ReportsLunchReport_Action();
    EXPECT_EQ(report()->COUNT->text(), QStringLiteral("1"));
    closeReport();
    // 08:00 and 13:00 on the same date: the check compares days, not times, so this pair must stay
    // silent.
    add(QStringLiteral("L"), QStringLiteral("1002"), QStringLiteral("Brown, Ben"),
        QStringLiteral("Meal"), 1, QStringLiteral("2026-03-16 13:00:00"), 2);
    app()._ReportsLunchReport_Action();
    closeReport();
    // Three days: one warning.
    add(QStringLiteral("L"), QStringLiteral("1003"), QStringLiteral("Cole, Cal"),
        QStringLiteral("Meal"), 1, QStringLiteral("2026-03-13 11:00:00"), 3);
    // The list now spans the 16th, 13th and 12th, with two changes of day between them, yet one
    // warning is expected.
    add(QStringLiteral("L"), QStringLiteral("1004"), QStringLiteral("Dunn, Dee"),
        QStringLiteral("Meal"), 1, QStringLiteral("2026-03-12 11:00:00"), 4);
    // The answer has to be queued before the opening, because the warning appears while the window
    // is being opened. A trial run warns just as a final one does.
    prompts->onMessage(warning);
    app()._ReportsTrialLunch_Action();
    EXPECT_EQ(report()->COUNT->text(), QStringLiteral("4"));
    closeReport();
    // A rebuild skips the check, and so does a report opened while the rebuild flag stands.
    app()._UtilitiesRebuildLunch_Action();
    closeReport();
    // This test never recounts the entries, so the button is enabled by hand. The four entries
    // from three days are still pending, which means the check would have had something to warn
    // about.
    About::instance()->LunchRptBtn->setEnabled(true);
    About::instance()->LunchRptBtn->click();
    closeReport();
    // An empty list: nothing to warn about.
    store().MealDeleteAll();
    app()._ReportsLunchReport_Action();
    EXPECT_EQ(report()->COUNT->text(), QStringLiteral("0"));
}

TEST_F(MealReportTest, TheLayoutAndTheBulkFields)
{
    app()._ReportsLunchReport_Action();
    MealReport& window = *report();
    EXPECT_EQ(window.width(), 911);
    // The area starts 20 above the list, so the bar's height is the list's y less 20. With the
    // list at y 50 the bar would take 30, and a window 622 high leaves 622 - 50 + 20 = 592.
    EXPECT_EQ(window.height() - window.cTable->y() + 20, 592) << "the client area below the bar";
    for (QLineEdit* field :
         {window.FW, window.RW, window.PW, window.AW, window.MT, window.GC, window.GA})
        EXPECT_EQ(field->text(), QStringLiteral("0"));
    // All 26 quantities start at 0 although the fixture names and prices three items. The amounts
    // start empty, not at 0, until a quantity is priced.
    for (size_t item = 0; item < 26; ++item) {
        EXPECT_EQ(window.quantities[item]->text(), QStringLiteral("0"));
        EXPECT_TRUE(window.amounts[item]->text().isEmpty());
    }
    // Each item's letter stands level with its own box, left of it.
    for (size_t item = 0; item < 26; ++item) {
        // Adding to a char16_t gives an int, hence the cast back. Index 0 gives A and index 25
        // gives Z.
        const QString letter(QChar(char16_t(u'A' + item)));
        // Both rectangles are mapped to window coordinates, since a label and a box may have
        // different parents and their own positions could not then be compared.
        const QRect box(window.quantities[item]->mapTo(&window, QPoint()),
                        window.quantities[item]->size());
        const QLabel* beside = nullptr;
        for (const QLabel* label : window.findChildren<QLabel*>()) {
            const QRect at(label->mapTo(&window, QPoint()), label->size());
            // The label must end before the box begins and start less than 120 pixels to its left,
            // which keeps out the same letter standing somewhere farther away.
            if (label->text() == letter && at.right() < box.left() && box.left() - at.left() < 120)
                beside = label;
        }
        ASSERT_NE(beside, nullptr) << letter.toStdString();
        const int labelMiddle = beside->mapTo(&window, QPoint()).y() + beside->height() / 2;
        // The middles may differ by up to 3 pixels, which allows for labels and boxes of different
        // heights.
        EXPECT_LE(std::abs(labelMiddle - box.center().y()), 3) << letter.toStdString();
    }
    // The titles come from the preferences: 201 holds the name for A and 203 the one for C.
    // Nothing is stored for Z, so its title stays empty.
    EXPECT_EQ(window.ATitle->text(), QStringLiteral("Chips"));
    EXPECT_EQ(window.CTitle->text(), QStringLiteral("Juice"));
    EXPECT_TRUE(window.ztitle->text().isEmpty());
    EXPECT_TRUE(window.BulkAmt->text().isEmpty());
    EXPECT_TRUE(window.AutoDeposit->isChecked());
    for (QWidget* hidden :
         std::initializer_list<QWidget*>{window.Refresh, window.Expand, window.btnRebuildMeal,
                                         window.EFShortDate, window.EFLongDate, window.EFLongTime})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    EXPECT_EQ(window.CalendarDate1->toolTip(),
              QStringLiteral("This control is used to change the date of a posting and printing. "
                             "This date will reflect in history, summaries, etc."));
    // Tab goes on to the next control that takes the focus.
    const auto tab = [](QWidget* from) {
        // The focus chain also holds hidden widgets and ones that Tab passes over, so these are
        // skipped. The chain is a ring: coming back to the starting widget ends the loop, and that
        // widget is then returned.
        QWidget* next = from->nextInFocusChain();
        while (next != from && !((next->focusPolicy() & Qt::TabFocus) && next->isVisible()))
            next = next->nextInFocusChain();
        return next;
    };
    // Down the workers and the items A to M, then the guests, the items N to Z and CONTINUE,
    // which the list after it reaches back to with one Shift+Tab.
    EXPECT_EQ(tab(window.AW), window.MT);
    EXPECT_EQ(tab(window.MT), window.aQty);
    EXPECT_EQ(tab(window.jQty), window.Kqty);
    EXPECT_EQ(tab(window.GA), window.AutoDeposit);
    EXPECT_EQ(tab(window.AutoDeposit), window.nqty);
    EXPECT_EQ(tab(window.Zqty), window.ContinueMealReport);
    EXPECT_EQ(tab(window.ContinueMealReport), window.cTable);

    // Leaving a quantity prices it; the bulk amount sums items, milk tickets and guests.
    window.aQty->setText(QStringLiteral("3"));
    // The handler is called directly with the item's index, 0 for A. Three at 0.75 make 2.25.
    window.Qty_LostFocus(0);
    EXPECT_EQ(window.aAmt->text(), QStringLiteral("2.25"));
    EXPECT_EQ(window.BulkAmt->text(), QStringLiteral("2.25"));
    window.cQty->setText(QStringLiteral("2")); // counted, but its amount waits for its field
    window.GC->setText(QStringLiteral("2"));
    window.GA->setText(QStringLiteral("1"));
    window.MT->setText(QStringLiteral("4"));
    window.FW->setText(QStringLiteral("1"));
    window.RW->setText(QStringLiteral("2"));
    // An empty field and one that is not a number must both count as 0: the four fields come to 1
    // + 2 + 0 + 0 = 3 in WorkersQty.
    window.PW->setText(QString());
    window.AW->setText(QStringLiteral("x"));
    app().Status = QStringLiteral("F");
    window.MT_LostFocus();
    // Two child guests at 2.25 make 4.5 and one adult at 4.00 makes 4. These totals are kept as
    // text without trailing zeros, so "4.50" would not match.
    EXPECT_EQ(window.GuestChildAmount, QStringLiteral("4.5"));
    EXPECT_EQ(window.GuestAdultAmount, QStringLiteral("4"));
    EXPECT_EQ(window.MilkAmount, QStringLiteral("2"));
    EXPECT_EQ(window.MilkBulkQty, QStringLiteral("4"));
    EXPECT_EQ(window.WorkersQty, QStringLiteral("3"));
    // Quantity and amount differ on purpose here: 3 + 2 = 5 items are counted, but C's field has
    // not been left yet, so the amount is still A's 2.25.
    EXPECT_EQ(window.AlaBulkQty, QStringLiteral("5"));
    EXPECT_EQ(window.AlaCarteAmount, QStringLiteral("2.25"));
    // 2.25 for items, 2 for milk, 4.5 and 4 for guests: 12.75.
    EXPECT_EQ(window.BulkAmt->text(), QStringLiteral("12.75"));
    // Leaving the field changes the shared status from the F set above to P1, so code that runs
    // after it must not count on the earlier value.
    EXPECT_EQ(app().Status, QStringLiteral("P1"));

    // Help: the meal report page for a final report.
    app().Installation.manualLocation = QStringLiteral("https://manual.example/");
    window.PictureButton1->click();
    // value(0) gives an empty string if no page was opened, so the check fails instead of reading
    // past the end. Just the ending is compared, as the start comes from the manual location set
    // above.
    EXPECT_TRUE(prompts->urls.value(0).endsWith(QStringLiteral("daily_reports#meal_reports")));
}

TEST_F(MealReportTest, ListColumnsAndOrders)
{
    // The IDs and names are chosen so that the orders can be told apart: entry order is 100, 9,
    // 10, by number 9, 10, 100, and by name 10, 9, 100. The kinds L1 and L2 both belong to the
    // lunch report, with the digit naming the school.
    add(QStringLiteral("L2"), QStringLiteral("100"), QStringLiteral("Zed"), QStringLiteral("Meal"),
        1, kSameDay + QStringLiteral("00:00"), 1);
    add(QStringLiteral("L1"), QStringLiteral("9"), QStringLiteral("Bob"), QStringLiteral("Meal"), 1,
        kSameDay + QStringLiteral("01:00"), 2);
    add(QStringLiteral("L1"), QStringLiteral("10"), QStringLiteral("Amy"), QStringLiteral("Meal"),
        1, kSameDay + QStringLiteral("02:00"), 3, QStringLiteral("0:::"));

    // Elsewhere: entry order, four columns, no school pages.
    app()._ReportsLunchReport_Action();
    MealReport* window = report();
    EXPECT_EQ(column(*window->cTable, 0), (QStringList{"100", "9", "10"}));
    EXPECT_FALSE(window->PrintSpecial);
    EXPECT_EQ(window->Refresh->RowCount(), 0);
    EXPECT_EQ(window->listWidths(), QStringLiteral("20%,35%,15%,30%"));
    QHeaderView* header = window->cTable->header();
    const int inside = window->cTable->viewport()->width();
    // The share is rounded down to whole pixels, so the test has to use the same integer
    // arithmetic. Column 7 has no share here and gets no width.
    EXPECT_EQ(header->sectionSize(0), inside * 20 / 100);
    EXPECT_EQ(header->sectionSize(7), 0);
    const QStringList headings{"ID", "Name", "Desc", "Scan Date", "", "", "", "Zone", ""};
    for (int c = 0; c < 9; ++c)
        EXPECT_EQ(window->cTable->heading(c), headings.at(c));
    // Every cell of the contract, the stored kind in column 7.
    const QStringList row{"10", "Amy", "Meal", "2026-03-16 11:02:00", "1", "3", "0:::", "L1", ""};
    // Columns 4 to 6 have no heading but still hold data: the transaction code, the entry's number
    // and its items. Column 7 keeps its heading and its value even when it has no width.
    for (int c = 0; c < 9; ++c)
        EXPECT_EQ(window->cTable->Cell(2, c), row.at(c)) << c;
    // The ID heading orders by number, rising, at every click.
    for (int click = 0; click < 2; ++click) {
        // Emitting the header's signal stands in for a mouse click. The second pass shows that
        // another click does not reverse the order.
        header->sectionClicked(0);
        EXPECT_EQ(column(*window->cTable, 0), (QStringList{"9", "10", "100"}));
    }
    header->sectionClicked(1);
    EXPECT_EQ(column(*window->cTable, 1), (QStringList{"Amy", "Bob", "Zed"}));
    // The program type is changed with no report open, so the next opening lays out its list for a
    // district from the start.
    closeReport();

    // A district: school then name, the Zone column, a page per school; the sort menu reloads.
    app().ProgramType = QStringLiteral("district");
    app()._ReportsTrialLunch_Action();
    window = report();
    EXPECT_EQ(column(*window->cTable, 1), (QStringList{"Amy", "Bob", "Zed"}));
    EXPECT_TRUE(window->PrintSpecial);
    // Choices count from 0, so 1 is the second entry of the sort menu, the order by school and
    // name that a district starts with.
    EXPECT_EQ(window->sortChoice(), 1);
    EXPECT_EQ(window->listWidths(), QStringLiteral("18%,33%,12%,28%,0%,0%,0%,10%"));
    header = window->cTable->header();
    for (int c : {4, 5, 6})
        EXPECT_EQ(header->sectionSize(c), 0);
    EXPECT_GT(header->sectionSize(7), 0);
    ASSERT_EQ(window->Refresh->RowCount(), 3);
    EXPECT_EQ(window->Refresh->RowText(2), QStringLiteral("Sort By School, ID"));
    window->Refresh->Choose(0);
    // The first choice gives entry order again, which proves the list was reloaded: it cannot be
    // had by leaving the rows where they were.
    EXPECT_EQ(column(*window->cTable, 0), (QStringList{"100", "9", "10"}));
    EXPECT_TRUE(window->PrintSpecial);
    window->Refresh->Choose(2);
    // Inside school L1, 10 stands before 9: this order compares IDs as text, unlike the ID
    // heading, which compares them as numbers. School L2 follows with 100.
    EXPECT_EQ(column(*window->cTable, 0), (QStringList{"10", "9", "100"}));
    EXPECT_EQ(window->COUNT->text(), QStringLiteral("3"));
}

// The window reads a file when the backup settings are in place, and the pending entry stored
// first must then stay off the list.
TEST_F(MealReportTest, ABackupIsShownInsteadOfThePendingEntries)
{
    add(QStringLiteral("L"), QStringLiteral("1001"), QStringLiteral("Adams, Ann"),
        QStringLiteral("Meal"), 1, kSameDay + QStringLiteral("00:00"), 1);
    const QString folder = app().ExternalsLocation + QStringLiteral("RptBackup");
    const BackupFile::Result written = BackupFile::write(
        folder, QStringLiteral("Lunch-2026-03-13 14_00_00.txt"),
        {{"Meal", "2001", "O'Brien, Pat", "1", "L3", "2026-03-13 11:00:00", "7", ""},
         {"1.25", "2002", "Wu, Li", "3", "L3", "2026-03-13 11:01:00", "8",
          "1:::c:*:Juice\\Pop:*:1.25:::"},
         {"Milk", "2003", "Short"}});
    ASSERT_TRUE(written.ok);
    // The close clears these settings, so they are set anew for each display. They must be set
    // before the fetch, since the window takes its source from them as it opens.
    const auto display = [this](const QString& path) {
        app().Which = QStringLiteral("Lunch Report");
        app().loadingBackup = true;
        app().BackupPath = path;
        app().WhichWindow = 10;
        WorkWindows::show(WorkWindows::fetch(QStringLiteral("MealReport")));
        return report();
    };
    prompts->onMessage(); // the short line has no date: another day
    MealReport* window = display(written.path);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->showsBackup());
    EXPECT_EQ(window->IsBackup->text(), QStringLiteral("Displayed report is from backup file"));
    EXPECT_FALSE(window->Refresh->isVisibleTo(window));
    EXPECT_EQ(column(*window->cTable, 0), (QStringList{"2001", "2002", "2003"}));
    // The file's order differs from the list's: the amount comes first in the file but goes to
    // column 2, and the kind, fifth in the file, goes to column 7. The backslash in the item's
    // name must come through unchanged.
    const QStringList second{
        "2002", "Wu, Li", "1.25", "2026-03-13 11:01:00", "3", "8", "1:::c:*:Juice\\Pop:*:1.25:::",
        "L3",   ""};
    for (int c = 0; c < 9; ++c)
        EXPECT_EQ(window->cTable->Cell(1, c), second.at(c)) << c;
    EXPECT_EQ(window->cTable->Cell(0, 1), QStringLiteral("O'Brien, Pat"));
    EXPECT_EQ(window->cTable->Cell(2, 3), QString()) << "a short line leaves its cells empty";
    closeReport();
    EXPECT_FALSE(app().loadingBackup);
    EXPECT_TRUE(app().BackupPath.isEmpty());

    // The header is dropped unread; a file that cannot be read is said so; no path, nothing.
    QFile other(folder + QStringLiteral("/Lunch-old.txt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    // The first line is no known header and is dropped all the same. The second has three fields
    // and still makes a row; being the only one, it sets off no multi-day warning.
    other.write("whatever\r\nMeal\t2001\tPat\r\n");
    other.close();
    window = display(other.fileName());
    EXPECT_EQ(column(*window->cTable, 0), QStringList{QStringLiteral("2001")});
    closeReport();
    prompts->onMessage(QStringLiteral("error MealLoadReport"));
    // The beeps add up over the whole test, so the count before the opening is kept and one more
    // is expected.
    const int beeps = prompts->beeps;
    window = display(folder + QStringLiteral("/missing.txt"));
    EXPECT_EQ(prompts->beeps, beeps + 1);
    EXPECT_EQ(window->COUNT->text(), QStringLiteral("0"));
    EXPECT_TRUE(app().MealReportOpen) << "the opening goes on";
    closeReport();
    // A pipe under a backup's name (the manager lists what the folder holds) is refused at
    // once and named; the window never waits on it.
    const QString pipe = folder + QStringLiteral("/Lunch-pipe.txt");
    // Opening a pipe to read normally waits until something opens it to write. Nothing does here,
    // so a window that simply opened the file would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    prompts->onMessage();
    window = display(pipe);
    EXPECT_EQ(prompts->messages.last(), QStringLiteral("error MealLoadReport\r\rThe file ") + pipe +
                                            QStringLiteral(" is not a plain file but a pipe: "
                                                           "Platewell reads and writes only "
                                                           "plain files."));
    EXPECT_EQ(window->COUNT->text(), QStringLiteral("0"));
    closeReport();
    // With an empty path the window still counts as a backup display: it lists nothing, gives no
    // message and does not fall back to the pending entry.
    display(QString());
    EXPECT_EQ(report()->COUNT->text(), QStringLiteral("0"));
    closeReport();

    // The next ordinary report lists the pending entries again.
    app()._ReportsLunchReport_Action();
    EXPECT_TRUE(report()->IsBackup->text().isEmpty());
    EXPECT_EQ(column(*report()->cTable, 0), QStringList{QStringLiteral("1001")});
}

// The file's entries join the pending ones on the list. The steps build on each other: later ones
// rely on the five rows left by the first rebuild.
TEST_F(MealReportTest, ARebuildAddsTheEntriesOfABackupFile)
{
    add(QStringLiteral("L"), QStringLiteral("1001"), QStringLiteral("Adams, Ann"),
        QStringLiteral("Meal"), 1, kSameDay + QStringLiteral("00:00"), 1);
    // Already posted: marked.
    store().RBData->execute(QStringLiteral("INSERT INTO History (HistoryID, MealDate) VALUES "
                                           "('2002', '2026-03-13 11:01:00')"));
    const QString folder = app().ExternalsLocation + QStringLiteral("LWBackup");
    QFile file(folder + QStringLiteral("/L-2026-03-13 14_00_00.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A window backup in capitals, with CR LF line ends and empty codes.
    file.write("MEALAMT\tMEALID\tMEALNAME\tX\tMEALTYPE\tMEALDATE\tTRANSNUMBER\tALACARTE\r\n"
               "Meal\t2001\tPoe, Pat\t\tL\t2026-03-13 11:00:00\t7\t\r\n"
               "milk\t2002\tWu, Li\t\tL\t2026-03-13 11:01:00\t8\t\r\n"
               "1.25\t2003\tYu, Al\t\tL\t2026-03-13 11:02:00\t9\t1:::c:*:Juice:*:1.25:::\r\n"
               "0.00\t2004\tZo, Bo\t\tL\t2026-03-13 11:03:00\t10\t\r\n");
    // Closing writes out what is still buffered. Without it the window could read an incomplete
    // file.
    file.close();

    app()._UtilitiesRebuildLunch_Action();
    MealReport* window = report();
    ASSERT_NE(window, nullptr);
    // Confirmed, the file chosen, then the messages that follow.
    const auto rebuild = [&](const QString& path, const QStringList& messages) {
        // The answers are queued in the order the window asks: the confirmation, the file, then
        // the messages.
        prompts->onQuestion(Prompt::Choice::Default).onOpenFile(path);
        for (const QString& message : messages)
            prompts->onMessage(message);
        window->btnRebuildMeal->click();
    };
    const QString rebuilt = QStringLiteral("Your report has been rebuilt!");
    rebuild(file.fileName(), {rebuilt});
    EXPECT_EQ(prompts->questions.back().defaultCaption, QStringLiteral("Rebuild Meal Report"));
    EXPECT_TRUE(window->Expand->isVisible());
    EXPECT_EQ(column(*window->cTable, 0), (QStringList{"1001", "2001", "2002", "2003", "2004"}));
    // The file's code column is empty, so the code is worked out from the amount: "Meal" gives 1,
    // "milk" gives 2 whatever its case, and 1.25 gives 3. An amount of 0.00 gets no code.
    EXPECT_EQ(column(*window->cTable, 4), (QStringList{"1", "1", "2", "3", ""}));
    // The mark falls on 2002, whose ID and date are those of the History row inserted above.
    EXPECT_EQ(column(*window->cTable, 8), (QStringList{"", "", "X", "", ""}));
    EXPECT_EQ(column(*window->cTable, 7), (QStringList{"L", "L", "L", "L", "L"}));
    EXPECT_TRUE(window->Rebuild);
    EXPECT_EQ(window->COUNT->text(), QStringLiteral("5"));
    EXPECT_EQ(window->listWidths(), QStringLiteral("18%,33%,14%,30%,,,,,5%"));
    const int inside = window->cTable->viewport()->width();
    // The mark column, the last, also takes the pixels the shares leave over.
    EXPECT_GE(window->cTable->header()->sectionSize(8), inside * 5 / 100);
    // Five columns have a share, and rounding down costs each less than a pixel, so at most 4
    // whole pixels are left over. At a width of 650 the shares give 117, 214, 91, 195 and 32,
    // together 649, and the last column becomes 33.
    EXPECT_LE(window->cTable->header()->sectionSize(8), inside * 5 / 100 + 4);
    EXPECT_EQ(window->cTable->header()->sectionSize(0), inside * 18 / 100);

    // Expand: nine equal columns.
    window->Expand->click();
    EXPECT_TRUE(window->listWidths().isEmpty());
    // Column 4 had no share before, so its matching the first column shows that the hidden columns
    // have opened too.
    EXPECT_EQ(window->cTable->header()->sectionSize(4), window->cTable->header()->sectionSize(0));

    // The same file again adds nothing: every entry is on the list already, and said so.
    rebuild(file.fileName(), {QStringLiteral("4 entries of the file were on the list already and "
                                             "were not added again."),
                              rebuilt});
    // The message counts 4, not 5, because the pending entry 1001 is not in the file.
    EXPECT_EQ(window->COUNT->text(), QStringLiteral("5"));

    // Declined, cancelled, or a file of another layout: said, nothing added.
    prompts->onQuestion(Prompt::Choice::Cancel).onMessage(QStringLiteral("No changes were made"));
    window->btnRebuildMeal->click();
    // An empty path stands for a cancelled file choice. A file that does not exist ends with the
    // same message.
    rebuild(QString(), {QStringLiteral("Process Canceled...")});
    rebuild(folder + QStringLiteral("/missing.txt"), {QStringLiteral("Process Canceled...")});
    // The earlier rebuilds left this flag true. It is reset so that the last check can show
    // whether a wrong header sets it.
    window->Rebuild = false;
    QFile other(folder + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("amount\tid\n1\t2\n");
    other.close();
    rebuild(other.fileName(),
            {QStringLiteral("This is not a meal backup file. No changes were made.")});
    EXPECT_EQ(window->COUNT->text(), QStringLiteral("5"));
    EXPECT_FALSE(window->Rebuild) << "a wrong header rebuilds nothing";
}

TEST_F(MealReportTest, ARebuildReadsMacRomanAndLoneCarriageReturns)
{
    // A file from an older office machine: Mac OS Roman bytes, lines ending in CR alone.
    QFile file(app().ExternalsLocation + QStringLiteral("LWBackup/old.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // In Mac OS Roman, 0x96 is ñ and 0x8E is é. The string is split after \x96 because the "e"
    // that follows would otherwise be read as a further hex digit. The header is accepted in mixed
    // case and with fewer names than the row has fields.
    file.write("mealamt\tmealid\tmealname\tmealtrans\tmealtype\tMealDate\r"
               "Meal\t2001\tNu\x96"
               "ez, Jos\x8e"
               "\t1\tL\t2026-03-13 11:00:00\t7\t\r");
    file.close();
    app()._UtilitiesRebuildLunch_Action();
    MealReport* window = report();
    prompts->onQuestion(Prompt::Choice::Default)
        .onOpenFile(file.fileName())
        .onMessage(QStringLiteral("Your report has been rebuilt!"));
    window->btnRebuildMeal->click();
    EXPECT_EQ(column(*window->cTable, 1), QStringList{QStringLiteral("Nu\u00f1ez, Jos\u00e9")});
}

// 5000 different IDs in one window show that the tables have no small fixed size. A first sighting
// returns false and is recorded; a repeat returns true.
TEST_F(MealReportTest, SecondMealTablesGrowWithTheRun)
{
    app()._ReportsLunchReport_Action();
    MealReport& window = *report();
    for (int id = 1; id <= 5000; ++id)
        EXPECT_FALSE(window.CheckMealDup(QString::number(id), QStringLiteral("1")));
    EXPECT_EQ(window.CountMealDup, 5000);
    EXPECT_TRUE(window.CheckMealDup(QStringLiteral("4500"), QStringLiteral("1")));
    // The ID alone decides: another transaction code for the same ID is still a repeat.
    EXPECT_TRUE(window.CheckMealDup(QStringLiteral("4500"), QStringLiteral("2")));
    // Rows are filled from index 1, so ID 4500 sits at 4500 and row 0 stays empty. The row keeps
    // the first code, 1, after the call with 2.
    EXPECT_EQ(window.dupmeal[4500], (MealReport::DupRow{"4500", "1", "1"}));
    EXPECT_TRUE(window.dupmeal[0][0].isEmpty());
    // Milk has a table of its own: ID 7 is already among the meals, yet it is new here and the
    // count is 1.
    EXPECT_FALSE(window.CheckMilkDup(QStringLiteral("7"), QStringLiteral("2")));
    EXPECT_EQ(window.countMilkDup, 1);
}

} // namespace
