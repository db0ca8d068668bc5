// The List Wizard window: opening from the launcher and the menu, its layout and anchors,
// the current list's headings, count, ID sort and double-click removal, and closing.

#include "ListsFixture.h"

#include "app/Menu.h"
#include "common/Dates.h"
#include "common/Keyboard.h"
#include "common/Windows.h"
#include "lists/CurrentList.h"
#include "tools/MealStats.h"
#include "tools/ToolWindows.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTest>

namespace {

// Adds nothing to ListsFixture; it only gives these tests their own suite name. Names in an
// unnamed namespace stay visible to the rest of the same source file, so tests placed after its
// closing brace can still use this class.
class ListsWindowTest : public ListsFixture {};

// The position of a heading is its column number: 0 is ID, 1 Last, 3 Bal, 4 Class and 17 Family
// ID. Tests here address cells by these numbers, and the length, 18, also sets how far hand-made
// rows are padded.
const QStringList kHeadings = {"ID",    "Last",       "First", "Bal",     "Class", "Status",
                               "Track", "Last Trans", "Phone", "Address", "City",  "St",
                               "Zip",   "Marked",     "Type",  "Email",   "PIN",   "Family ID"};

// A double click as the platform delivers it: press, release, press, double click, release.
void doubleClick(QWidget* widget, const QPoint& at)
{
    // The point is in the given widget's own coordinates. A caller working with a list passes its
    // viewport, so that the point matches the cell rectangles.
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    QTest::mousePress(widget, Qt::LeftButton, {}, at);
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, widget->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once, so the handlers of the double click have finished before the
    // last release is sent.
    QApplication::sendEvent(widget, &twice);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

QStringList headings(const Lists& w)
{
    QStringList texts;
    for (int c = 0; c < w.STable->columnCount(); ++c)
        texts << w.STable->heading(c);
    return texts;
}

TEST_F(ListsWindowTest, OpensEmptyFromTheLauncherAndTheMenu)
{
    // Set to 0 first, so that the 12 expected below can only come from opening the window.
    app().WhichWindow = 0;
    Lists& w = open();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("List Wizard"));
    EXPECT_EQ(app().WhichWindow, 12);
    EXPECT_EQ(w.size(), QSize(900, 700));
    EXPECT_EQ(headings(w), kHeadings);
    EXPECT_EQ(w.STable->ListCount(), 0);
    EXPECT_EQ(w.SearchType->text(), QString());
    EXPECT_EQ(w.Display->text(), QString());
    // Before the first search the label holds this text, not a count of 0.
    EXPECT_EQ(w.SearchDisplayed->text(), QStringLiteral("Search Displayed"));
    EXPECT_TRUE(w.SearchStudents);
    EXPECT_EQ(w.ChangeWhich, QStringLiteral("Class"));
    EXPECT_FALSE(w.BtnClassList->isEnabled());
    EXPECT_TRUE(w.BtnMySchool->isHidden()); // a single school
    EXPECT_EQ(w.BtnPrintReport->RowText(0), QStringLiteral("Alpha/Numeric/Balances"));
    EXPECT_EQ(w.BtnPrintReport->RowCount(), 17);
    // The six first columns share the list's width.
    const int width = w.STable->viewport()->width();
    // The product is taken before the division because both are whole numbers: a viewport of 875
    // gives 13125 / 100 = 131, while 15 / 100 alone would be 0.
    EXPECT_EQ(w.STable->columnWidth(0), width * 15 / 100);
    EXPECT_EQ(w.STable->columnWidth(1), width * 20 / 100);
    // A working window is open: the menu offers no second List Wizard.
    EXPECT_FALSE(ReportsLists()->isEnabled());
    // The tools reach the list through the current-list accessor.
    EXPECT_EQ(CurrentList::table(), w.STable);

    // The button again, and the Reports menu, bring back the same window.
    choose(w.BtnStudentSearch, QStringLiteral("Show All Students"));
    // The addresses are compared, so this holds only if the button returned the very same object;
    // the five rows counted further down show that its list survived as well.
    EXPECT_EQ(&open(), &w);
    About::instance()->HideAll();
    App()._ReportsLists_Action();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.STable->ListCount(), 5);
    EXPECT_EQ(Windows::find<Lists>(), &w);

    // With Ctrl held, the button still opens the custom search instead.
    Keyboard::setCtrlSource([] { return true; });
    About::instance()->ListWizardBtn->click();
    EXPECT_NE(WorkWindows::existing(QStringLiteral("ListWizardSearch")), nullptr);
    Keyboard::setCtrlSource({});
}

TEST_F(ListsWindowTest, ClosingForgetsTheListAndKeepsThePlace)
{
    Lists& w = open();
    choose(w.BtnStudentSearch, QStringLiteral("Show All Students"));
    w.move(40, 60);
    // Read back after the move instead of assuming 40, 60, since the window system may place a
    // window elsewhere.
    const QPoint place = w.pos();
    w.close();
    settle();
    // From here on w must not be used, as its window can no longer be found; the test goes on with
    // the reference from the next open().
    EXPECT_EQ(Windows::find<Lists>(), nullptr);
    EXPECT_EQ(CurrentList::table(), nullptr);
    EXPECT_EQ(app().WhichWindow, 0);
    EXPECT_EQ(app().WndListsT, QString::number(place.y()));
    EXPECT_EQ(app().WndListsL, QString::number(place.x()));
    EXPECT_TRUE(ReportsLists()->isEnabled());

    Lists& again = open();
    // Closing differs from hiding: a hidden window comes back with its rows, a closed one starts
    // empty.
    EXPECT_EQ(again.STable->ListCount(), 0);
    EXPECT_EQ(again.SearchDisplayed->text(), QStringLiteral("Search Displayed"));
    EXPECT_EQ(headings(again), kHeadings);
}

TEST_F(ListsWindowTest, TheClassColumnTakesRoomTheOthersDoNotNeed)
{
    Lists& w = open();
    const QString longClass = QStringLiteral("Mrs. Abernathy-Castellanos");
    for (const char* id : {"1007", "1027"}) {
        QStringList cells{QString::fromLatin1(id),
                          QStringLiteral("Carter"),
                          QStringLiteral("Mia"),
                          QStringLiteral("4.50"),
                          longClass,
                          QStringLiteral("P1")};
        // The six cells above fill the columns in sight; twelve more bring the row to the 18 of
        // the headings.
        while (cells.size() < kHeadings.size())
            cells << QStringLiteral("kept");
        w.STable->AddRow(cells);
    }
    QApplication::processEvents();
    // Measures the cell in row 0 only, which is enough because the two rows differ in nothing but
    // the ID.
    const auto needed = [&w](int column) {
        return w.STable->sizeHintForIndex(w.STable->rows().index(0, column)).width();
    };
    // The sum makes sure that the class column's extra width comes out of its neighbours and does
    // not push the sixth column out of view.
    int inSight = 0;
    for (int column = 0; column < 6; ++column) {
        EXPECT_GE(w.STable->columnWidth(column), needed(column)) << column;
        inSight += w.STable->columnWidth(column);
    }
    EXPECT_LE(inSight, w.STable->viewport()->width());
    // The list still lays its columns out by their shares when the window is resized.
    w.resize(1000, 700);
    QApplication::processEvents();
    EXPECT_GE(w.STable->columnWidth(4), needed(4));
    // Last may give up to 40 pixels of its 20 percent share to Class: with a viewport of 975 the
    // share is 195, and the column must be wider than 155.
    EXPECT_GT(w.STable->columnWidth(1), w.STable->viewport()->width() * 20 / 100 - 40);
}

TEST_F(ListsWindowTest, ControlsKeepTheirDistancesToTheirEdges)
{
    Lists& w = open();
    EXPECT_EQ(w.STable->geometry(), QRect(6, 34, 877, 496));
    w.resize(800, 500);
    // The window went from 900 x 700 to 800 x 500, and the list lost the same 100 and 200: 877 to
    // 777 and 496 to 296. It is tied to all four edges.
    EXPECT_EQ(w.STable->geometry(), QRect(6, 34, 777, 296));
    EXPECT_EQ(w.BtnStudentSearch->geometry(), QRect(12, 334, 225, 22));
    EXPECT_EQ(w.GroupBox2->pos(), QPoint(586, 342));
    EXPECT_EQ(w.GroupBox3->pos(), QPoint(386, 342));
    EXPECT_EQ(w.SearchDisplayed->pos(), QPoint(543, 7));
    EXPECT_EQ(w.BtnDelete->pos(), QPoint(189, 472));
    EXPECT_EQ(w.Display->pos(), QPoint(187, 3));
    EXPECT_EQ(w.BevelButton3->pos(), QPoint(361, 348));
    EXPECT_EQ(w.RepField[0]->pos(), QPoint(197, 1576)); // below the window, anchored top
    w.resize(1000, 740);
    EXPECT_EQ(w.STable->geometry(), QRect(6, 34, 977, 536));
    // Against the 800 x 500 window this is 200 further right and 240 lower, so the box follows the
    // right and bottom edges. The search button below keeps its x of 12 and follows the bottom
    // alone.
    EXPECT_EQ(w.GroupBox2->pos(), QPoint(786, 582));
    EXPECT_EQ(w.BtnStudentSearch->pos(), QPoint(12, 574));
    EXPECT_EQ(w.minimumSize(), QSize(800, 500));
}

TEST_F(ListsWindowTest, SmallScreenAndASchoolOfADistrict)
{
    app().smallWindow = true;
    app().ActLike = 3;
    Lists& w = open();
    EXPECT_EQ(w.height(), 560);
    // Everything below the list is 140 higher and the list 140 shorter.
    EXPECT_EQ(w.STable->geometry(), QRect(6, 34, 877, 356));
    // At the usual height of 700 the button sits at 534, and 534 - 140 = 394.
    EXPECT_EQ(w.BtnStudentSearch->pos(), QPoint(12, 394));
    EXPECT_EQ(w.BtnSelectClass->pos(), QPoint(12, 464));
    EXPECT_EQ(w.GroupBox2->pos(), QPoint(686, 402));
    // A button of a group box moves with the box alone: "Change All" beside the class picker.
    EXPECT_EQ(w.BtnChangeClass->geometry(), QRect(122, 121, 68, 22));
    EXPECT_EQ(w.BtnChangeClass->y(), w.BtnClassList->y());
    EXPECT_FALSE(w.BtnMySchool->isHidden());
}

TEST_F(ListsWindowTest, IdSortsByNumberAndADoubleClickRemovesTheRow)
{
    Lists& w = open();
    choose(w.BtnStudentSearch, QStringLiteral("Show All Students"));
    EXPECT_EQ(ids(w), QStringList({"100", "10", "9", "101", "102"}));
    QHeaderView* header = w.STable->header();
    const auto clickHeading = [&](int column) {
        // The section's position is already relative to the header's viewport, which is also the
        // widget clicked; 5 pixels more land inside the section.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, 5));
    };
    clickHeading(0);
    // Compared as text, 9 would come last, after 102.
    EXPECT_EQ(ids(w), QStringList({"9", "10", "100", "101", "102"}));
    clickHeading(0); // never falling
    EXPECT_EQ(ids(w), QStringList({"9", "10", "100", "101", "102"}));
    clickHeading(1); // other columns: the list's own rule
    EXPECT_EQ(column(w, 1).first(), QStringLiteral("Adams"));

    QApplication::processEvents(); // the rows are laid out
    // Sorted by last name, the fourth row is student 101. An invalid rectangle would send the
    // click to some other place, hence the ASSERT before it is used.
    const QRect diaz = w.STable->CellRect(3);
    ASSERT_TRUE(diaz.isValid());
    doubleClick(w.STable->viewport(), QPoint(20, diaz.center().y()));
    EXPECT_EQ(ids(w), QStringList({"100", "10", "9", "102"}));
    // Only the list lost it.
    EXPECT_EQ(store()
                  .RBData->select(QStringLiteral("Select ID from Students where ID = 101"))
                  ->rowCount(),
              1);
}

TEST_F(ListsWindowTest, TheCountFollowsEverySelectionChange)
{
    Lists& w = open();
    choose(w.BtnStudentSearch, QStringLiteral("Show All Students"));
    EXPECT_EQ(w.SearchDisplayed->text(), QStringLiteral("Records on List: 5"));
    EXPECT_TRUE(w.STable->RowSelected(0));
    w.STable->RemoveRow(4);
    // The selection change is what this test relies on to refresh the label; it does not check the
    // text between the removal and this call.
    w.STable->setListIndex(2);
    EXPECT_EQ(w.SearchDisplayed->text(), QStringLiteral("Records on List: 4"));
}

TEST_F(ListsWindowTest, TheHelpButtonOpensTheManualPage)
{
    Lists& w = open();
    // The help button opens the List Wizard's manual page.
    app().Installation.manualLocation = QStringLiteral("https://manual.example/");
    w.PictureButton1->click();
    // An ASSERT, because first() may not be called on an empty list.
    ASSERT_EQ(prompts->urls.size(), 1);
    EXPECT_TRUE(prompts->urls.first().endsWith(QStringLiteral("doku.php?id=list_wizard")));
}

} // namespace

TEST_F(ListsWindowTest, MealStatsCountsTheListsOwnAccounts)
{
    ToolWindows::provide();
    exec(QStringLiteral("Insert into History (HistoryID, Trans, Amount, MealDate) values "
                        "(100, 'L', '2.50', '2022-03-04 11:30:00'), "
                        "(10, 'L', '2.50', '2022-03-04 11:30:00')"));
    // A fixed today, eleven days after the meals inserted above, keeps the report independent of
    // the day the test runs.
    Dates::setClock([] { return QDateTime(QDate(2022, 3, 15), QTime(9, 0)); });
    Lists& w = open();
    choose(w.BtnStudentSearch, QStringLiteral("Show All Students"));
    w.STable->setListIndex(0);
    // Row 1 is student 10, who has a meal in History too. Only the list can therefore keep that
    // account out of the report.
    w.STable->RemoveRow(1); // the list is what the statistics read
    w.BtnMealStats->click();
    auto* stats = qobject_cast<MealStats*>(WorkWindows::existing(QStringLiteral("MealStats")));
    ASSERT_NE(stats, nullptr);
    EXPECT_TRUE(stats->isVisible());
    stats->BeginReport->click();
    ASSERT_EQ(stats->HistList->ListCount(), 4);
    EXPECT_EQ(stats->HistList->Cell(0, 0), QStringLiteral("100"));
}

TEST_F(ListsWindowTest, ApplicationInfoNarrowsTheListToStudentsWithEntries)
{
    // Only student 100 gets an application, so choosing "Any" has to cut the five listed students
    // down to one.
    exec(QStringLiteral("Insert into Application (ApplicationDate, ApplicationMethod, "
                        "ApplicationLink, ApplicationStatus, ApplicationYear) values "
                        "('2022-03-01', 'INCOME', '100', 'F', '2021-2022')"));
    Lists& w = open();
    choose(w.BtnStudentSearch, QStringLiteral("Show All Students"));
    choose(w.BtnApplicationInfo, QStringLiteral("Any"));
    ASSERT_EQ(w.STable->ListCount(), 1);
    EXPECT_EQ(w.STable->Cell(0, 0), QStringLiteral("100"));
    // The caption is the chosen entry followed by "Application", replacing the "All Students" of
    // the search before.
    EXPECT_EQ(w.Display->text(), QStringLiteral("Any Application"));
}
