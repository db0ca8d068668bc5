// The money figures read off the listed summary rows, and the per-track category totals the
// track page prints.

#include "SummariesFixture.h"

#include "common/ListControl.h"
#include "reports/SummaryFigures.h"

namespace {

using Cells = QStringList;

// Checks two separate sources of summary figures. ReadMoneyMealSmry and ReadMoneyDeposit add up
// whatever rows stand in the window's list, so those tests write rows straight into the list
// control through listRow. SummarizeTrack asks the store by the month, type and year chosen in the
// popups, so those tests add stored rows and never press Search. Results are compared as whole
// separated strings, which makes the position of each figure part of the check.
class SummaryFiguresTest : public SummariesTest {
protected:
    // A list row: kind letter, date, then the cells FW to ALC (columns 2 to 18).
    static void listRow(SummariesWnd* w, const Cells& cells)
    {
        TreeWidgetList list(*w->SumList);
        list.addRow(cells.value(0));
        // Columns beyond the given cells are written as empty text, because value() returns an
        // empty string past the end.
        for (int column = 1; column < 20; ++column)
            list.setCell(list.lastIndex(), column, cells.value(column));
    }
    // `n` zero amounts each followed by ":" (meal figures) or joined by ":" (deposits).
    static QString zeros(int n, bool trailing)
    {
        // Joining n amounts gives n - 1 colons; the meal figures end with one more.
        const QStringList fields(n, QStringLiteral(".00"));
        return trailing ? fields.join(':') + ':' : fields.join(':');
    }
    static QString field(const QString& text, int n) { return text.section(':', n - 1, n - 1); }
};

// Cells 2 to 18 of a row with the given cells set (column -> text), the rest "0".
Cells cellsOf(const QString& kind, std::initializer_list<std::pair<int, QString>> set)
{
    // Kind and date take columns 0 and 1, so the loop's cells land at their list column numbers,
    // and the last empty cell is the note in column 19.
    Cells cells{kind, QStringLiteral("2024-03-04")};
    for (int column = 2; column <= 18; ++column)
        cells << QStringLiteral("0");
    cells << QString();
    for (const auto& [column, text] : set)
        cells[column] = text;
    return cells;
}

TEST_F(SummaryFiguresTest, EmptyListsAndListsWithoutTheKind)
{
    SummariesWnd* w = open();
    // With no rows at all the meal figures are empty text, while the deposit figures still hold
    // twelve zeros. As soon as the list has any row, even of another kind, the meal figures become
    // fourteen zeros.
    for (qint64 kind = 1; kind <= 3; ++kind)
        EXPECT_EQ(w->ReadMoneyMealSmry(kind), QString()) << kind;
    EXPECT_EQ(w->ReadMoneyDeposit(), zeros(12, false));

    // Rows of other kinds, "A" totals included, count for none of them.
    listRow(w, cellsOf("A", {{6, "40"}}));
    listRow(w, cellsOf("X", {{6, "40"}}));
    for (qint64 kind = 1; kind <= 3; ++kind)
        EXPECT_EQ(w->ReadMoneyMealSmry(kind), zeros(14, true)) << kind;
    EXPECT_EQ(w->ReadMoneyDeposit(), zeros(12, false));
}

TEST_F(SummaryFiguresTest, MealAndDepositFieldsTotalTheirColumns)
{
    struct Case {
        const char* name;
        std::vector<Cells> rows;
        qint64 kind;                                 // 0 for the deposit figures
        std::vector<std::pair<int, QString>> fields; // field -> money text; others ".00"
    };
    // For meals, field n totals column n + 4, so column 6 is field 2 and column 18 is field 14.
    // For deposits, fields 1 to 10 are columns 6 to 15, then à la carte (18) comes before Total
    // (17), and Meals (16) is left out. Amounts below one have no leading zero.
    const Case cases[] = {
        {"one lunch row",
         {cellsOf("L", {{6, "12"}, {18, "3.50"}})},
         1,
         {{2, "12.00"}, {14, "3.50"}}},
        {"the lunch row is not breakfast", {cellsOf("L", {{6, "12"}})}, 2, {}},
        {"AW is field 1, FW to PW never count",
         {cellsOf("S", {{2, "9"}, {3, "9"}, {4, "9"}, {5, "2"}, {15, "4"}, {16, "8"}, {17, "12"}})},
         3,
         {{1, "2.00"}, {11, "4.00"}, {12, "8.00"}, {13, "12.00"}}},
        {"a negative adjustment lowers the column",
         {cellsOf("L", {{7, "5"}}), cellsOf("L", {{7, "-7"}, {19, "Miscount"}})},
         1,
         {{3, "-2.00"}}},
        {"deposit totals, ALC before Total",
         {cellsOf("D", {{17, "10.00"}, {18, "1.25"}}), cellsOf("D", {{17, "5.25"}, {18, "0.50"}})},
         0,
         {{11, "1.75"}, {12, "15.25"}}},
        {".10 three times is .30",
         {cellsOf("D", {{6, ".10"}}), cellsOf("D", {{6, ".10"}}), cellsOf("D", {{6, ".10"}})},
         0,
         {{1, ".30"}}},
        {"deposit milk and guests",
         {cellsOf("D", {{2, " "}, {13, "2.5"}, {14, "1"}, {15, "0.75"}})},
         0,
         {{8, "2.50"}, {9, "1.00"}, {10, ".75"}}},
    };
    for (const Case& c : cases) {
        SummariesWnd* w = open();
        w->SumList->clear();
        for (const Cells& cells : c.rows)
            listRow(w, cells);
        const bool meals = c.kind != 0;
        const QString text = meals ? w->ReadMoneyMealSmry(c.kind) : w->ReadMoneyDeposit();
        // Starting from all ".00" means a figure that lands in a wrong field fails too, not only a
        // missing one.
        QStringList expected(meals ? 14 : 12, QStringLiteral(".00"));
        for (const auto& [n, money] : c.fields)
            expected[n - 1] = money;
        EXPECT_EQ(text, meals ? expected.join(':') + ':' : expected.join(':')) << c.name;
    }
}

TEST_F(SummaryFiguresTest, ThousandsOfRowsAllCount)
{
    SummariesWnd* w = open();
    // The two kinds alternate so that each reading has to skip every other row. 1001 × 0.10 must
    // come to exactly 100.10, without drift from repeated addition.
    for (int n = 0; n < 1001; ++n) {
        listRow(w, cellsOf("L", {{6, "1"}, {18, "0.10"}}));
        listRow(w, cellsOf("D", {{17, "0.10"}}));
    }
    const QString meals = w->ReadMoneyMealSmry(1);
    EXPECT_EQ(field(meals, 2), QStringLiteral("1001.00"));
    EXPECT_EQ(field(meals, 14), QStringLiteral("100.10"));
    EXPECT_EQ(field(w->ReadMoneyDeposit(), 12), QStringLiteral("100.10"));
}

TEST_F(SummaryFiguresTest, TrackBlockAsksTheStoreForOneMonthTypeAndTrack)
{
    // Track 3 in March 2016: two lunch rows (cut to whole after each addition) and a
    // breakfast; track 0 rows that an unknown track must never be read as.
    addSummary("L", "2016-03-04", {"", "", "", "", "2.7", "1", "", "", "", "", "", "-4"}, "0", 3);
    addSummary("L", "2016-03-09", {"", "", "", "", "1.6", "1", "", "", "", "", "", "1"}, "0", 3);
    addSummary("B", "2016-03-09", {"", "", "", "", "5"}, "0", 3);
    addSummary("L", "2016-03-10", {"", "", "", "", "50"}, "0", 0);
    addSummary("L", "2016-04-01", {"", "", "", "", "70"}, "0", 3);
    SummariesWnd* w = open();
    // The popups are given the extra entries that the cases choose.
    w->Year->addItem(QStringLiteral("2016"));
    w->Type->addItems({QStringLiteral("LUNCH"), QStringLiteral("Nothing")});
    struct Case {
        const char* type;
        const char* track;
        const char* result;
        const char* report;
    };
    // The nine figures run from Free to AG. Free is 2.7 cut to 2, then 3.6 cut to 3, and the
    // eighth is -4 + 1 = -3. A result of "0" means no rows matched, so track " 3" or an empty one
    // must not fall back to track 0 and its 50. The last case depends on its place, because it
    // expects the report name left by the lunch case before it.
    const Case cases[] = {
        {"Lunch", "3", "*:*3*:*2*:*0*:*0*:*0*:*0*:*0*:*-3*:*0", "Lunch Summary Report"},
        {"LUNCH", "3", "*:*3*:*2*:*0*:*0*:*0*:*0*:*0*:*-3*:*0", "Lunch Summary Report"},
        {"Breakfast", "3", "*:*5*:*0*:*0*:*0*:*0*:*0*:*0*:*0*:*0", "Breakfast Summary Report"},
        {"All", "3", "*:*8*:*2*:*0*:*0*:*0*:*0*:*0*:*-3*:*0", "Money Summary Report"},
        {"Lunch", "0", "*:*50*:*0*:*0*:*0*:*0*:*0*:*0*:*0*:*0", "Lunch Summary Report"},
        {"Snack", "3", "0", "Snack Summary Report"},
        {"Lunch", "7", "0", "Lunch Summary Report"},
        {"Lunch", " 3", "0", "Lunch Summary Report"},
        {"Lunch", "", "0", "Lunch Summary Report"},
        {"Nothing", "3", "0", "Lunch Summary Report"}, // no type: the name stays
    };
    for (const Case& c : cases) {
        choose(w, c.type, "March", "2016");
        EXPECT_EQ(w->SummarizeTrack(QLatin1String(c.track)), QLatin1String(c.result))
            << c.type << " track '" << c.track << "'";
        EXPECT_EQ(w->ReportName, QLatin1String(c.report)) << c.type;
    }
}

TEST_F(SummaryFiguresTest, TrackBlockOfASchoolYearIsTheSumOfItsMonths)
{
    addSummary("L", "2015-08-20", {"", "", "", "", "2.5", "1"}, "0", 2);
    addSummary("L", "2015-12-01", {"", "", "", "", "3", "", "", "", "", "", "", "1"}, "0", 2);
    addSummary("L", "2016-07-30", {"", "", "", "", "-1", "4"}, "0", 2);
    addSummary("L", "2016-08-01", {"", "", "", "", "100"}, "0", 2); // the next school year
    SummariesWnd* w = open();
    w->Year->addItem(QStringLiteral("2015"));
    w->Year->addItem(QStringLiteral("2016"));
    std::array<qint64, 9> months{};
    for (const QString& month : SummaryFigures::schoolMonths()) {
        // August to December belong to the first calendar year and January to July to the second.
        choose(w, "Lunch", month, SummaryFigures::monthNumber(month) >= 8 ? "2015" : "2016");
        const QStringList fields = w->SummarizeTrack(QStringLiteral("2")).split("*:*");
        // The text begins with the separator, so element 0 is empty and the figures start at 1. A
        // month without rows returns just "0", whose missing elements read as 0.
        for (size_t i = 0; i < months.size(); ++i)
            months[i] += fields.value(qsizetype(i) + 1).toLongLong();
    }
    QString expected;
    for (const qint64 sum : months)
        expected += "*:*" + QString::number(sum);
    // Fixed figures guard against both ways of summing being wrong alike: Free is 2 + 3 - 1 = 4,
    // with August's 2.5 cut to 2, and the 100 of August 2016 is not in it.
    EXPECT_EQ(expected, QStringLiteral("*:*4*:*5*:*0*:*0*:*0*:*0*:*0*:*1*:*0"));
    // The whole school year is chosen by the year in which it starts.
    choose(w, "Lunch", SummaryFigures::wholeYear(), "2015");
    EXPECT_EQ(w->SummarizeTrack(QStringLiteral("2")), expected);
    EXPECT_EQ(w->SummarizeTrack(QStringLiteral("5")), QStringLiteral("0"));
}

} // namespace
