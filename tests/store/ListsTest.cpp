// The list fillers: account rows of students and families in a real list control, the
// account window's list and count, class lists, the export file, and refused searches.

#include "StoreFixture.h"

#include "common/Paths.h"
#include "support/UsualUmask.h"

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include "common/SortableListbox.h"

namespace {

// Fills a real list control through the store's display calls and reads the cells back as text, so
// each test sees what a window would show. SetUp gives every test the same three students and an
// eighteen-column list; tests of narrower lists set their own column count before filling. The
// fillers treat an empty result differently: DisplayList and DisplayClassList leave the rows
// already there, while DisplayData empties the list. The export test leaves the control aside and
// reads the written file, and the last test checks the parameter marks for an SQL IN list without
// a store.
class ListsTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        window = new QWidget;
        list = new SortableListbox(window);
        list->setColumnCount(18);
        label = new QLabel(window);
        // The balances are picked for the money form: -12.5 needs a digit added, 1234.567 needs
        // rounding, and the third student's becomes NULL below.
        addStudent(101, QStringLiteral("Ann"), QStringLiteral("O'Neil"), QStringLiteral("Adams"),
                   QStringLiteral("-12.5"), 7);
        addStudent(102, QStringLiteral("Bo"), QStringLiteral("Brown"), QStringLiteral("Adams"),
                   QStringLiteral("1234.567"));
        addStudent(103, QStringLiteral("Cy"), QStringLiteral("Cole"), QStringLiteral("Zeta"));
        exec(QStringLiteral("Update Students set Balance = NULL, Marked = 'm', Pin = '0042', "
                            "Last_Transaction_Date = '2026-12-01' where ID = 103"));
    }

    // An index past the last row gives an empty list instead of reading cells that do not exist.
    QStringList row(int index)
    {
        QStringList cells;
        for (int c = 0; index < list->ListCount() && c < list->columnCount(); ++c)
            cells << list->Cell(index, c);
        return cells;
    }

    QWidget* window = nullptr;
    SortableListbox* list = nullptr;
    QLabel* label = nullptr;
};

TEST_F(ListsTest, StudentRowsCarryEighteenCellsAndMoneyForm)
{
    // The condition matches all three students, two by teacher and one by ID. Ordered by last name
    // they are Brown (102), Cole (103) and O'Neil (101), which fixes the row numbers used below.
    ASSERT_TRUE(
        store().DisplayList(QStringLiteral("Students"), list,
                            SqlQuery(QStringLiteral("Teacher = ? or ID = ? order by Last, First"),
                                     {QStringLiteral("Adams"), 103}),
                            true));
    ASSERT_EQ(list->ListCount(), 3);
    EXPECT_EQ(row(0).mid(0, 8),
              QStringList({QStringLiteral("102"), QStringLiteral("Brown"), QStringLiteral("Bo"),
                           QStringLiteral("1234.57"), QStringLiteral("Adams"), QStringLiteral("P1"),
                           QStringLiteral("1"), QString()}));
    // A NULL balance shows as zero, and the money form writes no digit before the point.
    EXPECT_EQ(row(1).at(3), QStringLiteral(".00"));
    EXPECT_EQ(row(1).at(7), QStringLiteral("2026-12-01"));
    EXPECT_EQ(row(1).at(13), QStringLiteral("m"));
    // The PIN stays text; read as a number it would lose its leading zeros.
    EXPECT_EQ(row(1).at(16), QStringLiteral("0042"));
    EXPECT_EQ(row(2).at(3), QStringLiteral("-12.50"));
    EXPECT_EQ(row(2).at(14), QStringLiteral("S"));
    EXPECT_EQ(row(2).at(17), QStringLiteral("7"));
    EXPECT_EQ(list->CurrentRow(), 0);

    // A second call appends and selects the list's first row again.
    list->setCurrentRow(2);
    ASSERT_TRUE(
        store().DisplayList(QStringLiteral("Students"), list, QStringLiteral("ID = 101"), false));
    // With false as the last argument the three rows stay and one is added.
    EXPECT_EQ(list->ListCount(), 4);
    EXPECT_EQ(list->CurrentRow(), 0);
}

TEST_F(ListsTest, FamilyRowsAndSearchesWithoutMatches)
{
    addFamily(7, QStringLiteral("1:101:"));
    exec(QStringLiteral("Update Families set Family_Amt = -0.75, FamilyPIN = '9' "));
    ASSERT_TRUE(store().DisplayList(QStringLiteral("Family"), list, QString(), true));
    const QStringList cells = row(0);
    EXPECT_EQ(cells.at(0), QStringLiteral("7"));
    // The minus sign stays when the leading zero is dropped: -0.75 becomes "-.75".
    EXPECT_EQ(cells.at(3), QStringLiteral("-.75"));
    EXPECT_EQ(cells.at(14), QStringLiteral("F"));
    EXPECT_EQ(cells.at(16), QStringLiteral("9"));
    // Student rows use these cells, among them teacher (4), last transaction date (7), mark (13)
    // and family number (17); a family leaves them empty.
    for (int c : {4, 6, 7, 13, 17})
        EXPECT_EQ(cells.value(c), QString()) << c;

    list->setCurrentRow(0);
    // A search without matches also returns false, so the return value alone does not tell it from
    // a failed one; the message does.
    EXPECT_FALSE(store().DisplayList(QStringLiteral("Students"), list,
                                     SqlQuery(QStringLiteral("Last = ?"), {QStringLiteral("x")}),
                                     true));
    // A failed search shows the engine's error once, never as a search without matches.
    prompts->onMessage();
    EXPECT_FALSE(
        store().DisplayList(QStringLiteral("Students"), list, QStringLiteral("Nothing = 1"), true));
    EXPECT_TRUE(prompts->messages.last().startsWith(
        QStringLiteral("there is an error in :Display List Students")));
    // A condition cannot carry a second statement: the connection refuses it.
    prompts->onMessage();
    EXPECT_FALSE(store().DisplayList(QStringLiteral("Students"), list,
                                     QStringLiteral("1 = 1; Delete from Students"), true));
    EXPECT_TRUE(prompts->messages.last().endsWith(
        QStringLiteral("more than one statement in one call is refused")));
    // All three searches asked for the list to be replaced, yet the family's row is still there:
    // old rows go only when there are new ones to show.
    EXPECT_EQ(list->ListCount(), 1);
    // The refused text ran in no part, so the Delete after the semicolon took nobody.
    EXPECT_EQ(value(QStringLiteral("Select count(*) from Students")), QStringLiteral("3"));
}

TEST_F(ListsTest, AccountWindowListIsCountedAndSortedByLastName)
{
    list->setColumnCount(3);
    list->AddRow(QStringList{QStringLiteral("old")});
    store().DisplayData(QStringLiteral("Select ID, Last, First from Students"), list, label);
    EXPECT_EQ(label->text(), QStringLiteral("3 Records Showing"));
    // The row added beforehand is gone, since this filler replaces what the list held.
    ASSERT_EQ(list->ListCount(), 3);
    // The statement has no ORDER BY, so the order by last name comes from the filling and not from
    // the query.
    EXPECT_EQ(row(0),
              QStringList({QStringLiteral("102"), QStringLiteral("Brown"), QStringLiteral("Bo")}));
    EXPECT_EQ(row(2).at(1), QStringLiteral("O'Neil"));

    // A refill keeps the column and direction the user chose on the header instead of going back
    // to ascending.
    list->header()->setSortIndicator(1, Qt::DescendingOrder);
    store().DisplayData(QStringLiteral("Select ID, Last, First from Students"), list, label);
    EXPECT_EQ(row(0).at(1), QStringLiteral("O'Neil"));

    store().DisplayData(QStringLiteral("Select ID, Last, First from Students where ID = 0"), list,
                        label);
    EXPECT_EQ(label->text(), QStringLiteral("0 Records Showing"));
    EXPECT_EQ(list->ListCount(), 0);
    // The window is not shown in this test, so isVisible would be false in any case; isHidden
    // tells whether the list itself was left hidden.
    EXPECT_FALSE(list->isHidden());
}

TEST_F(ListsTest, ClassListWithAndWithoutBalances)
{
    list->setColumnCount(4);
    const SqlQuery adams(QStringLiteral("Teacher = ? order by ID"), {QStringLiteral("Adams")});
    store().DisplayClassList(adams, false, list);
    ASSERT_EQ(list->ListCount(), 2);
    // Without balances the fourth cell is still there but empty.
    EXPECT_EQ(row(0), QStringList({QStringLiteral("101"), QStringLiteral("O'Neil"),
                                   QStringLiteral("Ann"), QString()}));
    // Emptied between the two fills, so that row 1 below can only come from the call with
    // balances.
    list->DeleteAllRows();
    store().DisplayClassList(adams, true, list);
    EXPECT_EQ(row(1).at(3), QStringLiteral("1234.57"));
    EXPECT_EQ(list->CurrentRow(), 0);
    store().DisplayClassList(SqlQuery(QStringLiteral("Teacher = ?"), {QStringLiteral("None")}),
                             true, list);
    // A class without students leaves the two rows of the previous fill.
    EXPECT_EQ(list->ListCount(), 2);
    EXPECT_FALSE(list->isHidden());
}

TEST_F(ListsTest, ExportAppendsTabbedLinesOfTwentyNineColumns)
{
    // Under a stricter umask a new file would be closed to group and others anyway, and the
    // permission check below would prove nothing.
    const UsualUmask umask;
    const QString path = Paths::programFile(QStringLiteral("ExportData.txt"));
    store().ExportSearchCriteria(QStringLiteral("Select * from Students where ID = 0"));
    // A search that finds no student still creates the file; it adds no line, as the count of
    // lines below shows.
    EXPECT_TRUE(QFile::exists(path));
    // Rows of students in the program folder: the owner's alone.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    EXPECT_EQ(prompts->beeps, 2);
    store().ExportSearchCriteria(QStringLiteral("Select * from Students where ID > 101 order by "
                                                "ID"));
    store().ExportSearchCriteria(QStringLiteral("Select * from Students where ID = 102"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 4); // three lines and the empty rest
    EXPECT_TRUE(lines.at(0).endsWith('\r'));
    // Twenty-eight tabs part twenty-nine columns, with none after the last.
    EXPECT_EQ(lines.at(0).count('\t'), 28);
    // The balance is exported as stored, not in the two-digit form of the lists.
    EXPECT_EQ(lines.at(0).split('\t').at(2), "1234.567");
    EXPECT_EQ(lines.at(0).split('\t').at(10), "102");
    // The last call wrote student 102 again: its line follows those of 102 and 103 and equals the
    // first, so a later export neither overwrites nor changes the form.
    EXPECT_EQ(lines.at(2), lines.at(0));

    prompts->onMessage(QStringLiteral("there are no matches"));
    store().ExportSearchCriteria(QStringLiteral("Select ID, Last from Students"));
}

// inList returns the marks as text and appends the values to the caller's parameters, so marks and
// values stay in step when the text is put after earlier conditions. Three values give "?,?,?"
// and, with the one already there, four parameters; an empty value still gets its mark, and an
// empty list gives no marks and adds nothing.
TEST(SqlQueryInList, MarksOneParameterForEachValueAfterThoseGiven)
{
    const struct {
        QStringList values;
        QString marks;
    } cases[] = {
        {{}, QString()},
        {{QStringLiteral("7")}, QStringLiteral("?")},
        {{QStringLiteral("7"), QString(), QStringLiteral("O'Neil")}, QStringLiteral("?,?,?")},
    };
    for (const auto& c : cases) {
        QVariantList params{QStringLiteral("before")};
        EXPECT_EQ(SqlQuery::inList(c.values, params), c.marks);
        // This has to stop the test on a mismatch, because the loop below reads up to the last
        // expected position.
        ASSERT_EQ(params.size(), c.values.size() + 1);
        EXPECT_EQ(params.at(0).toString(), QStringLiteral("before"));
        for (qsizetype i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(params.at(i + 1).toString(), c.values.at(i));
    }
}

} // namespace
