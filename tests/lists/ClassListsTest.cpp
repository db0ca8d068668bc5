// Class Lists: the window's moves between the roster and the print list, the class lists and
// the class name list on a recording painter, and printed to PDF and read back as text.

#include "ListsFixture.h"

#include "common/RecordingGraphics.h"
#include "lists/ClassLists.h"

#include <QApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QTest>

namespace {

// Exercises the class lists both through the window, with mouse events and button clicks, and
// through the static ClassLists::PrintClasses, which draws on a RecordingGraphics that keeps the
// text, page and position of what it is given. SetUp puts the roster and the print offsets into
// the shared app() state before each test, and tests that need students insert them with
// seedClasses before printing. The last test goes from the window's buttons to a PDF file and
// reads it back with pdftotext, so that tool has to be on the path.
class ClassListsTest : public ListsFixture {
protected:
    void SetUp() override
    {
        // The base runs first, so nothing it sets up can overwrite the values below.
        ListsFixture::SetUp();
        // Teachers count from index 1; entry 0 holds a telling text so that it is noticed if it
        // ever reaches a list or a page.
        app().Teachers = {QStringLiteral("index 0"), QStringLiteral("A"), QStringLiteral("B"),
                          QStringLiteral("C")};
        // The print offsets as start-up sets them.
        app().Horizontal = 20;
        // The layout test compares exact coordinates, so the offsets are fixed here.
        app().Verticle = 20;
    }
    // Class A (Zimmer, Adams, Baker), no one in B, class C (two).
    void seedClasses()
    {
        const QString student = QStringLiteral(
            "Insert into Students (ID, Last, First, Teacher, Balance) values (?, ?, ?, ?, ?)");
        // Zimmer goes in first and in mixed case, so a right order and "Zimmer, Zed" on paper come
        // from the printing, not from the stored rows.
        exec(student, {301, "ZIMMER", "zed", "A", -3.5});
        exec(student, {302, "Adams", "Amy", "A", 4});
        exec(student, {303, "Baker", "Bea", "A", 1234.567});
        exec(student, {304, "Cole", "Cam", "C", 0});
        exec(student, {305, "Dunn", "Dot", "C", 2});
    }
    ClassLists* openWindow()
    {
        app()._ReportsClassLists_Action();
        auto* window = Windows::find<ClassLists>();
        // ASSERT macros only work in functions returning void, hence EXPECT here.
        EXPECT_NE(window, nullptr);
        return window;
    }
    static QStringList names(const QTreeWidget* list)
    {
        // Texts come in display order, so comparing the result checks the rows' order as well as
        // their names.
        QStringList texts;
        for (int r = 0; r < list->topLevelItemCount(); ++r)
            texts << list->topLevelItem(r)->text(0);
        return texts;
    }
    // A double click on a row of a list, as the platform delivers it.
    static void doubleClick(QTreeWidget* list, const QString& name)
    {
        // A name not on the list leaves the point at (5, 5); of several equal names the last one
        // is clicked.
        QPoint at(5, 5);
        for (int r = 0; r < list->topLevelItemCount(); ++r) {
            if (list->topLevelItem(r)->text(0) == name)
                at = list->visualItemRect(list->topLevelItem(r)).center();
        }
        // visualItemRect gives viewport coordinates, so the events go to the viewport and not to
        // the list itself.
        QWidget* viewport = list->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
        QTest::mousePress(viewport, Qt::LeftButton, {}, at);
        QMouseEvent twice(QEvent::MouseButtonDblClick, at, viewport->mapToGlobal(at),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers at once and takes no ownership, so the event can live on the stack
        // and the handlers have run when this returns.
        QApplication::sendEvent(viewport, &twice);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    }
    // The texts pdftotext reads from a printed file.
    static QString pdfText(const QString& pdf)
    {
        QProcess reader;
        // The closing "-" sends the text to standard output, where it is read below.
        reader.start(QStringLiteral("pdftotext"),
                     {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // waitForFinished is also false when the program could not start. The failure is recorded
        // here, so a caller's check that some text is absent cannot hide it by passing on the
        // empty string.
        if (!reader.waitForFinished(30000) || reader.exitCode() != 0) {
            ADD_FAILURE() << "pdftotext (poppler-utils) could not read " << pdf.toStdString();
            return QString();
        }
        return QString::fromUtf8(reader.readAllStandardOutput());
    }
    static QStringList textsOnPage(const RecordingGraphics& g, int page)
    {
        QStringList texts;
        for (const Drawn& d : g.drawn) {
            if (d.kind == Drawn::Text && d.page == page)
                texts << d.text;
        }
        return texts;
    }
};

TEST_F(ClassListsTest, TeachersMoveBetweenTheRosterAndThePrintList)
{
    ClassLists* w = openWindow();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Class Lists"));
    EXPECT_EQ(w->size(), QSize(380, 505));
    EXPECT_EQ(names(w->Teacherlist), QStringList({"A", "B", "C"}));
    EXPECT_EQ(w->Teacherlist->headerItem()->text(0), QStringLiteral("All Teachers"));
    EXPECT_EQ(w->PrintList->headerItem()->text(0), QStringLiteral("Print List"));
    EXPECT_TRUE(names(w->PrintList).isEmpty());
    EXPECT_FALSE(w->PrintBalances->isChecked());
    EXPECT_TRUE(w->List->isHidden());
    EXPECT_FALSE(w->NoTeachers->isVisible());

    doubleClick(w->Teacherlist, QStringLiteral("B"));
    EXPECT_EQ(names(w->Teacherlist), QStringList({"A", "C"}));
    EXPECT_EQ(names(w->PrintList), QStringList({"B"}));
    doubleClick(w->Teacherlist, QStringLiteral("A"));
    EXPECT_EQ(names(w->PrintList), QStringList({"B", "A"}));
    doubleClick(w->PrintList, QStringLiteral("B"));
    // A returned teacher goes to the end, after C, not back to its old place.
    EXPECT_EQ(names(w->Teacherlist), QStringList({"C", "B"}));
    EXPECT_EQ(names(w->PrintList), QStringList({"A"}));
    EXPECT_EQ(w->PrintList->topLevelItem(0)->text(1), QString());

    // No row selected: a beep, nothing moves.
    w->Teacherlist->clearSelection();
    // Called directly, because a real double click would select a row first.
    w->Teacherlist_DoubleClick();
    EXPECT_EQ(prompts->beeps, 1);
    EXPECT_EQ(names(w->Teacherlist), QStringList({"C", "B"}));

    w->BevelButton1->click();
    EXPECT_TRUE(names(w->Teacherlist).isEmpty());
    // Moving everything restores roster order: appending C, B to the A already there would give A,
    // C, B.
    EXPECT_EQ(names(w->PrintList), QStringList({"A", "B", "C"}));
    w->BevelButton2->click();
    EXPECT_TRUE(names(w->PrintList).isEmpty());
    EXPECT_EQ(names(w->Teacherlist), QStringList({"A", "B", "C"}));

    // The menu again keeps the arrangement; closing and opening starts afresh.
    doubleClick(w->Teacherlist, QStringLiteral("C"));
    w->PrintBalances->setChecked(true);
    EXPECT_EQ(openWindow(), w);
    EXPECT_EQ(names(w->PrintList), QStringList({"C"}));
    w->close();
    // openWindow finds the window by type, so the closed one should be gone before the menu runs
    // again.
    settle();
    ClassLists* fresh = openWindow();
    EXPECT_TRUE(names(fresh->PrintList).isEmpty());
    EXPECT_FALSE(fresh->PrintBalances->isChecked());
}

TEST_F(ClassListsTest, WithoutTeachersTheListSaysWhereTheyComeFrom)
{
    seedClasses();
    // The stored students still name A and C as teachers, yet the list stays empty: it is filled
    // from Teachers, not from the Students table.
    app().Teachers = {QStringLiteral("index 0")};
    ClassLists* w = openWindow();
    EXPECT_TRUE(names(w->Teacherlist).isEmpty());
    ASSERT_TRUE(w->NoTeachers->isVisible());
    EXPECT_TRUE(w->NoTeachers->text().contains(QStringLiteral("Generate Teachers")));
    EXPECT_TRUE(w->Teacherlist->viewport()->rect().contains(w->NoTeachers->geometry()));
}

TEST_F(ClassListsTest, EachClassPrintsSortedByLastNameFromANewPage)
{
    seedClasses();
    SortableListbox list;
    // PrintClasses reads each class into the list it is handed, so the caller sets the columns
    // beforehand.
    list.setColumnCount(4);
    // What an earlier report left in the rows shows nowhere.
    app().Work[1][6] = QStringLiteral("STATUS");
    app().Work[2][3] = QStringLiteral("OLD");
    app().PrintStatus = true;
    app().SchoolName = QStringLiteral("Lincoln");

    RecordingGraphics g;
    ClassLists::PrintClasses(g, {"A", "B", "C"}, true, &list);
    // Three classes make two pages, because B has no students and gets no page.
    EXPECT_EQ(g.page, 2);
    EXPECT_EQ(textsOnPage(g, 1).mid(0, 2), QStringList({"Class List For A", "Lincoln"}));
    EXPECT_EQ(g.count(QStringLiteral("Entries = 3")), 1);
    EXPECT_EQ(g.count(QStringLiteral("Entries = 2")), 1);
    // The printed number starts again with each class, while g.page counts on through the run.
    EXPECT_EQ(g.count(QStringLiteral("Page 1")), 2);
    EXPECT_EQ(textsOnPage(g, 2).at(0), QStringLiteral("Class List For C"));
    // Adams, Baker, Zimmer, whatever order the store gave; names in title case.
    const Drawn* adams = g.find(QStringLiteral("Adams, Amy"));
    const Drawn* baker = g.find(QStringLiteral("Baker, Bea"));
    const Drawn* zimmer = g.find(QStringLiteral("Zimmer, Zed"));
    ASSERT_TRUE(adams && baker && zimmer);
    // Rows lie 12 apart: 98, 110, 122.
    EXPECT_EQ(QList<qint64>({adams->y, baker->y, zimmer->y}), QList<qint64>({98, 110, 122}));
    EXPECT_EQ(adams->x, 80);
    EXPECT_NE(g.find(QStringLiteral("302")), nullptr);
    // The balance ends at x + 235.
    const Drawn* balance = g.find(QStringLiteral("1234.57"));
    ASSERT_NE(balance, nullptr);
    // Balances are right-aligned, so the left edge plus the text's width is checked: 265, however
    // many digits there are.
    EXPECT_EQ(balance->x + qint64(g.textWidth(balance->text)), 30 + 235);
    EXPECT_NE(g.find(QStringLiteral("-3.50")), nullptr);
    for (const Drawn& d : g.drawn) {
        EXPECT_FALSE(d.text.contains(QStringLiteral("STATUS")));
        EXPECT_FALSE(d.text.contains(QStringLiteral("OLD")));
    }
    EXPECT_TRUE(list.isHidden());

    // Without balances no row shows one; A and an empty B make one page only.
    g = RecordingGraphics();
    ClassLists::PrintClasses(g, {"A", "B"}, false, &list);
    EXPECT_EQ(g.page, 1);
    EXPECT_EQ(g.find(QStringLiteral("1234.57")), nullptr);
    // The list holds one class at a time: had A's rows stayed, the count would be 3.
    EXPECT_EQ(list.ListCount(), 0); // B's class, empty, was read last

    g = RecordingGraphics();
    ClassLists::PrintClasses(g, {"B"}, true, &list);
    EXPECT_TRUE(g.drawn.empty());
}

TEST_F(ClassListsTest, AClassOf106GoesOnASecondPageAndTheNextClassStartsAtPageOne)
{
    exec(QStringLiteral("Insert into Students (ID, Last, First, Teacher) values (500, 'Zz', "
                        "'Last', 'C')"));
    const QString student =
        QStringLiteral("Insert into Students (ID, Last, First, Teacher) values (?, ?, 'F', 'A')");
    // Three-digit padding makes text order follow number order, so N105 comes last; unpadded, it
    // would sort before N2.
    for (int i = 0; i < 106; ++i)
        exec(student, {1000 + i, QStringLiteral("N%1").arg(i, 3, 10, QLatin1Char('0'))});
    SortableListbox list;
    list.setColumnCount(4);
    RecordingGraphics g;
    ClassLists::PrintClasses(g, {"A", "C"}, false, &list);
    // Two pages for A and one for C.
    EXPECT_EQ(g.page, 3);
    EXPECT_EQ(textsOnPage(g, 1).count(QStringLiteral("Entries = 106")), 1);
    const QStringList second = textsOnPage(g, 2);
    EXPECT_TRUE(second.contains(QStringLiteral("Page 2")));
    // Joined into one string, because contains on a list matches whole entries only and would miss
    // "Entries = 106". The count belongs on a class's first page alone.
    EXPECT_FALSE(second.join(QLatin1Char('|')).contains(QStringLiteral("Entries")));
    EXPECT_TRUE(second.contains(QStringLiteral("N105, F")));
    EXPECT_TRUE(textsOnPage(g, 3).contains(QStringLiteral("Page 1")));
    EXPECT_TRUE(textsOnPage(g, 3).contains(QStringLiteral("Entries = 1")));
}

TEST_F(ClassListsTest, PrintedListsReadBackFromPaper)
{
    seedClasses();
    app().SchoolName = QStringLiteral("Lincoln Elementary");
    ClassLists* w = openWindow();

    // An empty print list: two beeps and no dialog.
    w->BevelButton3->click();
    EXPECT_EQ(prompts->beeps, 2);

    w->BevelButton1->click();
    // The dialog's answer is set before the click, since click() runs the button's handler before
    // it returns.
    prompts->onPrintDialog(false);
    w->BevelButton3->click();
    EXPECT_TRUE(w->List->isHidden());

    const QString classes = documentsDir.filePath(QStringLiteral("classes.pdf"));
    w->PrintBalances->setChecked(true);
    prompts->onPrintDialog(true, classes);
    w->BevelButton3->click();
    const QString text = pdfText(classes);
    for (const char* expected :
         {"Class List For A", "Class List For C", "Lincoln Elementary", "Entries = 3", "Adams, Amy",
          "Zimmer, Zed", "1234.57", "-3.50", "Dunn, Dot"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n"
                                                            << text.toStdString();
    // B is on the print list but has no students, so not even its heading is printed.
    EXPECT_FALSE(text.contains(QStringLiteral("Class List For B")));

    const QString namesPdf = documentsDir.filePath(QStringLiteral("names.pdf"));
    prompts->onPrintDialog(true, namesPdf);
    w->BevelButton4->click();
    const QString roster = pdfText(namesPdf);
    for (const char* expected : {"Class Name List", "Entries = 3", "A", "B", "C"})
        EXPECT_TRUE(roster.contains(QLatin1String(expected))) << expected;
    // Four Teachers entries give "Entries = 3": entry 0 is neither printed nor counted.
    EXPECT_FALSE(roster.contains(QStringLiteral("index 0")));

    // An empty roster: the heading alone.
    app().Teachers = {QString()};
    prompts->onPrintDialog(true, namesPdf);
    w->BevelButton4->click();
    // The same path is printed to again, so this count also shows that the earlier file was
    // replaced.
    EXPECT_TRUE(pdfText(namesPdf).contains(QStringLiteral("Entries = 0")));
}

} // namespace
