// The custom search: opening from the List Wizard (modal) and the launcher (Ctrl), the
// matching rules on a seeded file with their beeps, and the two moves onto the List Wizard's
// list with the kind rule.

#include "ListsFixture.h"

#include "common/Keyboard.h"
#include "lists/ListWindows.h"
#include "lists/ListWizardSearch.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

namespace {

class ListWizardSearchTest : public ListsFixture {
protected:
    void SetUp() override
    {
        ListsFixture::SetUp();
        ListWindows::provide();
        // A student whose name only starts like Smith, two Smiths of different case, a
        // student whose name holds a quote, and round balances.
        const QString student =
            QStringLiteral("Insert into Students (ID, Last, First, Balance, Status, Track) values "
                           "(?, ?, ?, ?, ?, ?)");
        exec(student, {200, "Smith", "Sam", 5, "F", 1});
        exec(student, {201, "SMITH", "Sue", 50, "", 1});
        exec(student, {202, "Smithson", "Sid", 5.25, "P2", 1});
        exec(student, {203, "O'Brien", "Ona", 0, "R", 1});
    }
    void TearDown() override
    {
        Keyboard::setCtrlSource({});
        Keyboard::setShiftSource({});
        ListsFixture::TearDown();
    }

    // The custom search from the launcher with Ctrl held.
    ListWizardSearch& search()
    {
        Keyboard::setCtrlSource([] { return true; });
        About::instance()->show();
        About::instance()->ListWizardBtn->click();
        Keyboard::setCtrlSource({});
        auto* window = Windows::find<ListWizardSearch>();
        EXPECT_NE(window, nullptr);
        return *window;
    }

    // Chooses the first field by its row, an operator and a value, then presses Search.
    static void run(ListWizardSearch& w, int field, const QString& op, const QString& value)
    {
        w.SearchField0->setCurrentIndex(field);
        w.CompareSearch0->setCurrentIndex(w.CompareSearch0->findText(op));
        w.CompareField0->setText(value);
        w.BeginListSearch->click();
    }

    static QStringList found(const ListWizardSearch& w, int column = 0)
    {
        QStringList cells;
        for (qint64 row = 0; row < w.SearchList->ListCount(); ++row)
            cells << w.SearchList->Cell(row, column);
        cells.sort();
        return cells;
    }
};

// A double click on a row of a list.
void doubleClickRow(SortableListbox* list, int row)
{
    list->setCurrentRow(row);
    const QPoint at = list->CellRect(row).center();
    QWidget* viewport = list->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, viewport->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &twice);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
}

TEST_F(ListWizardSearchTest, OpensFromTheLauncherWithCtrlAndFromTheListWizardModally)
{
    ListWizardSearch& w = search();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("List Wizard Search"));
    EXPECT_EQ(w.size(), QSize(374, 640));
    EXPECT_FALSE(w.isModal());
    // Its opening made the List Wizard and took its top edge.
    Lists* lists = Windows::find<Lists>();
    ASSERT_NE(lists, nullptr);
    EXPECT_EQ(w.y(), lists->y());
    EXPECT_EQ(w.SearchField0->currentText(), QStringLiteral("Student Search Options"));
    EXPECT_EQ(w.SearchField0->count(), 17);
    EXPECT_TRUE(w.SearchField1->isHidden());
    EXPECT_TRUE(w.ClassOptions0->isHidden());
    EXPECT_EQ(w.CompareSearch0->count(), 6);
    EXPECT_EQ(w.SearchList->ListCount(), 0);

    // The ID heading orders the found IDs as numbers.
    run(w, 1, QStringLiteral("="), QStringLiteral("%"));
    w.SearchList->Sort(0, SortableListbox::Numeric, false);
    EXPECT_EQ(w.SearchList->Cell(0, 0), QStringLiteral("9"));
    EXPECT_EQ(w.SearchList->Cell(1, 0), QStringLiteral("10"));

    // Closing leaves no working window and keeps the List Wizard's place.
    app().WhichWindow = 12;
    w.close();
    settle();
    EXPECT_EQ(Windows::find<ListWizardSearch>(), nullptr);
    EXPECT_EQ(app().WhichWindow, 0);
    EXPECT_EQ(app().WndListsT, QString::number(lists->y()));

    // The List Wizard's "CustomSearch" shows it modally; nothing is set on it first.
    Lists& wizard = open();
    bool shown = false;
    prompts->onModal([&](QDialog* dialog) {
        auto* modal = qobject_cast<ListWizardSearch*>(dialog);
        ASSERT_NE(modal, nullptr);
        shown = true;
        EXPECT_EQ(modal->SearchList->ListCount(), 0);
        dialog->close();
    });
    wizard.PushButton1->click();
    EXPECT_TRUE(shown);
}

TEST_F(ListWizardSearchTest, MatchesAsTheQueryRulesSay)
{
    ListWizardSearch& w = search();
    // first field row, operator, value, IDs found, beeps
    struct Case {
        int field;
        const char* op;
        const char* value;
        QStringList ids;
        int beeps;
    };
    const Case cases[] = {
        {1, "=", "smith", {"200", "201"}, 0},
        {1, "=", "smith%", {"200", "201", "202"}, 0},
        {7, "=", "5", {}, 2},                     // a balance of 5 renders as 5.0
        {7, "=", "5%", {"200", "201", "202"}, 0}, // 5.0, 50.0, 5.25
        {7, "<", "0", {"101", "102", "9"}, 0},
        {15, "<", "0", {"0", "7", "9"}, 0},      // families compare Family_Amt
        {4, "=", "f", {"100", "102", "200"}, 0}, // LIKE ignores case
        {4, "<>", "f", {"10", "100", "101", "200", "201", "202", "203", "9"}, 0},
        {1, "=", "O'Brien", {"203"}, 0},
        {0, "=", "x", {}, 2},  // a heading names no column
        {11, "=", "x", {}, 2}, // "Family Search Options" is a heading too
        {1, "=", "", {}, 1},   // no value: one beep
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + c.value + " row " + std::to_string(c.field));
        const int before = prompts->beeps;
        run(w, c.field, QLatin1String(c.op), QLatin1String(c.value));
        QStringList expected = c.ids;
        expected.sort();
        EXPECT_EQ(found(w), expected);
        EXPECT_EQ(prompts->beeps - before, c.beeps);
    }
    // "=" ignores the case of every letter, accented ones too.
    exec(QStringLiteral("Insert into Students (ID, Last, First, Balance, Status, Track) values "
                        "(204, 'Ærø', 'Åse', 0, 'A', 1)"));
    run(w, 1, QStringLiteral("="), QStringLiteral("ærø"));
    EXPECT_EQ(found(w), QStringList{QStringLiteral("204")});
    // A family search lists family rows.
    run(w, 12, QStringLiteral("="), QStringLiteral("Baker"));
    EXPECT_EQ(found(w), QStringList{QStringLiteral("7")});
    EXPECT_EQ(w.SearchList->Cell(0, 14), QStringLiteral("F"));
    EXPECT_EQ(w.SearchType->text(), QStringLiteral("Families"));
}

TEST_F(ListWizardSearchTest, SecondClauseAndClassPopups)
{
    exec(QStringLiteral("Insert into Prefs (PNumber, PValue) values ('500', 'O''Neil'), "
                        "('501', 'Smith')"));
    store().PerfsMassLoad();
    store().PrefsReadTeachers();
    ListWizardSearch& w = search();
    w.SearchField0->setCurrentIndex(3); // Class
    EXPECT_TRUE(w.ClassOptions0->isVisible());
    w.ClassOptions0->setCurrentIndex(1);
    EXPECT_EQ(w.CompareField0->text(), QStringLiteral("O'Neil"));
    w.ClassOptions0->setCurrentIndex(0);
    EXPECT_EQ(w.CompareField0->text(), QString());
    int beeps = prompts->beeps;
    w.BeginListSearch->click();
    EXPECT_EQ(prompts->beeps - beeps, 1);
    w.ClassOptions0->setCurrentIndex(1);

    // A second clause shown but its field unchosen is refused before any SQL.
    w.SearchClause->click();
    EXPECT_TRUE(w.SearchField1->isVisible());
    EXPECT_EQ(w.SearchField1->currentIndex(), -1);
    beeps = prompts->beeps;
    w.BeginListSearch->click();
    EXPECT_EQ(prompts->beeps - beeps, 2);
    EXPECT_EQ(w.SearchList->ListCount(), 0);
    // A heading row as second field is refused as well.
    w.SearchField1->setCurrentIndex(0);
    w.BeginListSearch->click();
    EXPECT_EQ(prompts->beeps - beeps, 4);

    // Class O'Neil AND Status LIKE "f": Adams and Evans; the second value comes from its class
    // popup without touching the first.
    w.SearchField1->setCurrentIndex(4);
    w.CompareField1->setText(QStringLiteral("f"));
    w.BeginListSearch->click();
    EXPECT_EQ(found(w), (QStringList{QStringLiteral("100"), QStringLiteral("102")}));
    w.SearchField1->setCurrentIndex(3);
    EXPECT_TRUE(w.ClassOptions1->isVisible());
    w.ClassOptions1->setCurrentIndex(2);
    EXPECT_EQ(w.CompareField1->text(), QStringLiteral("Smith"));
    EXPECT_EQ(w.CompareField0->text(), QStringLiteral("O'Neil"));
    w.BeginListSearch->click();
    EXPECT_EQ(found(w), QStringList());

    // Hidden again, the second clause is left out whatever it holds.
    w.SearchClause->click();
    w.BeginListSearch->click();
    EXPECT_EQ(found(w), (QStringList{QStringLiteral("100"), QStringLiteral("102")}));
    // Another first field leaves the second unchosen; Clear List empties the found list only.
    w.SearchField0->setCurrentIndex(1);
    EXPECT_EQ(w.SearchField1->currentIndex(), -1);
    w.ResetSearchList->click();
    EXPECT_EQ(w.SearchList->ListCount(), 0);
    EXPECT_EQ(w.CompareField0->text(), QStringLiteral("O'Neil"));
}

TEST_F(ListWizardSearchTest, MovesKeepTheirColumnsAndTheListsKind)
{
    Lists& wizard = open();
    choose(wizard.BtnStudentSearch, QStringLiteral("Show All Students"));
    ASSERT_EQ(wizard.SearchType->text(), QStringLiteral("Students"));
    const qint64 before = wizard.STable->ListCount();
    wizard.Display->setText(QStringLiteral("All Students"));

    ListWizardSearch& w = search();
    run(w, 2, QStringLiteral("="), QStringLiteral("100"));
    ASSERT_EQ(w.SearchList->ListCount(), 1);
    // Move Found: every column but "Marked"; the name "Custom Search"; the rows come after.
    w.MoveFound->click();
    ASSERT_EQ(wizard.STable->ListCount(), before + 1);
    const qint64 moved = before;
    EXPECT_EQ(wizard.STable->Cell(moved, 0), QStringLiteral("100"));
    EXPECT_EQ(wizard.STable->Cell(moved, 13), QString());
    EXPECT_EQ(wizard.STable->Cell(moved, 14), QStringLiteral("S"));
    EXPECT_EQ(wizard.STable->Cell(moved, 15), QStringLiteral("ann@x.org"));
    EXPECT_EQ(wizard.STable->Cell(moved, 16), QStringLiteral("1234"));
    EXPECT_EQ(wizard.Display->text(), QStringLiteral("Custom Search"));
    EXPECT_EQ(w.SearchList->ListCount(), 0);

    // A double click: no "PIN", no "Family ID"; the list keeps its name.
    wizard.Display->setText(QStringLiteral("Mine"));
    run(w, 1, QStringLiteral("="), QStringLiteral("Baker"));
    ASSERT_EQ(w.SearchList->ListCount(), 1);
    doubleClickRow(w.SearchList, 0);
    ASSERT_EQ(wizard.STable->ListCount(), before + 2);
    EXPECT_EQ(wizard.STable->Cell(before + 1, 0), QStringLiteral("10"));
    EXPECT_EQ(wizard.STable->Cell(before + 1, 16), QString());
    EXPECT_EQ(wizard.STable->Cell(before + 1, 17), QString());
    EXPECT_EQ(wizard.STable->Cell(before + 1, 5), QStringLiteral("R"));
    EXPECT_EQ(wizard.Display->text(), QStringLiteral("Mine"));
    EXPECT_EQ(w.SearchList->ListCount(), 0);

    // With Shift, a double click only drops the row.
    run(w, 1, QStringLiteral("="), QStringLiteral("Cole"));
    Keyboard::setShiftSource([] { return true; });
    doubleClickRow(w.SearchList, 0);
    Keyboard::setShiftSource({});
    EXPECT_EQ(w.SearchList->ListCount(), 0);
    EXPECT_EQ(wizard.STable->ListCount(), before + 2);

    // Families cannot join a list of students: refused with a message, nothing moved.
    run(w, 12, QStringLiteral("="), QStringLiteral("Baker"));
    prompts->onMessage();
    w.MoveFound->click();
    EXPECT_EQ(wizard.STable->ListCount(), before + 2);
    EXPECT_EQ(wizard.SearchType->text(), QStringLiteral("Students"));
    EXPECT_EQ(w.SearchList->ListCount(), 1);
    prompts->onMessage();
    doubleClickRow(w.SearchList, 0);
    EXPECT_EQ(wizard.STable->ListCount(), before + 2);

    // Onto an empty list the hits bring their kind.
    wizard.STable->DeleteAllRows();
    w.MoveFound->click();
    EXPECT_EQ(wizard.STable->ListCount(), 1);
    EXPECT_EQ(wizard.SearchType->text(), QStringLiteral("Families"));
    EXPECT_EQ(wizard.Display->text(), QStringLiteral("Custom Search"));

    // An empty Move Found still names the list.
    wizard.Display->setText(QString());
    w.MoveFound->click();
    EXPECT_EQ(wizard.STable->ListCount(), 1);
    EXPECT_EQ(wizard.Display->text(), QStringLiteral("Custom Search"));
}

TEST_F(ListWizardSearchTest, SmallScreenRaisesTheQueryControls)
{
    app().smallWindow = true;
    ListWizardSearch& w = search();
    EXPECT_EQ(w.SearchList->height(), 317);
    EXPECT_EQ(w.SearchField0->y(), 469 - 140);
    EXPECT_EQ(w.CompareSearch0->y(), 493 - 140);
    EXPECT_EQ(w.MoveFound->y(), 578 - 140);
    EXPECT_EQ(w.ClassOptions0->y(), 550);
    EXPECT_EQ(w.SearchClause->y(), 495);
}

} // namespace
