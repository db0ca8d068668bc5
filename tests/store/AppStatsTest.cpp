// Application analysis in the store: the month grid, the roster's general-information figures
// and the narrowing of a student list by its entries.

#include "store/ApplicationFixture.h"

#include "common/SortableListbox.h"
#include "common/TextGrid.h"

namespace {

// Checks the figures and lists the store draws from application entries, daily meal summaries and
// the roster. Rows are laid down through the fixture's helpers, the store fills a grid, returns a
// figure or thins out a list, and the result is compared as plain text. Grid months run from July
// to June, the order of a school year. What the grid shows also depends on the current date, so
// tests set it where it matters. Failed reads are brought about by renaming or dropping a table,
// which therefore comes last in a test.
QStringList gridHeadings()
{
    return {"Name", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC",
            "JAN",  "FEB", "MAR", "APR", "MAY", "JUN"};
}

class AppStatsTest : public ApplicationFixture {
protected:
    // A row of the grid as "tag|Name|JUL|...|JUN", bold cells marked with "*".
    static QStringList shown(const TextGrid& grid)
    {
        QStringList rows;
        for (int r = 0; r < grid.rows(); ++r) {
            // The tag carries the student's number, which is not among the visible columns.
            QStringList cells{grid.rowTag(r).toString()};
            for (int c = 0; c < grid.columns(); ++c)
                cells << (grid.bold(r, c) ? QStringLiteral("*") : QString()) + grid.cell(r, c);
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }
};

// ---- The month grid -------------------------------------------------------------------------

TEST_F(AppStatsTest, GridCarriesEachEntryForwardToTheCurrentMonth)
{
    student(11, QStringLiteral("Avery"), QStringLiteral("F"));
    entry(QStringLiteral("11"), QStringLiteral("2021-09-14"), "F", "11-Income");
    entry(QStringLiteral("11"), QStringLiteral("2022-02-03"), "R", "DC");
    entry(QStringLiteral("11"), QStringLiteral("2022-05-20"), "X", "Admin"); // after April
    // Belongs to another school year and must stay out, although its month, January, is a column
    // of this grid.
    entry(QStringLiteral("11"), QStringLiteral("2021-01-01"), "F", "INCOME", "2020-2021");
    student(12, QStringLiteral("Brook"), QStringLiteral("R"));
    // Two in one month: the later date shows, and of one date the later added.
    entry(QStringLiteral("12"), QStringLiteral("2021-10-30"), "R", "CATEGORICALLY");
    // Added after the entry of the 30th but dated earlier, so it does not show: the date decides
    // before the order of adding.
    entry(QStringLiteral("12"), QStringLiteral("2021-10-02"), "F", "INCOME");
    entry(QStringLiteral("12"), QStringLiteral("2021-11-05"), "F", "A");
    entry(QStringLiteral("12"), QStringLiteral("2021-11-05"), "R", "B");
    // Dates whose month cannot be read stay out; the date's own year is not looked at.
    student(13, QStringLiteral("Cole"), QStringLiteral("F"));
    // The year 2019 lies outside the school year asked for, yet the entry lands in December: the
    // school year stored with the entry selects it and the date gives just the month. The empty
    // method leaves "F-".
    entry(QStringLiteral("13"), QStringLiteral("2019-12-01"), "F", "");
    // An empty date, slashes, months 13 and 00 and a letter for the month: none of them may land
    // in a column or stop the others from being listed.
    for (const char* bad : {"", "2021/10/01", "2021-13-01", "2021-00-05", "2021-x-01"})
        entry(QStringLiteral("13"), QLatin1String(bad), "R", "BAD");
    // No longer on file: named by the number.
    entry(QStringLiteral("0999"), QStringLiteral("2021-08-01"), "F", "INCOME");

    TextGrid grid(gridHeadings());
    store().ApplicationAnalyze(grid, QStringLiteral("2021-2022"), std::nullopt);
    // A cell is the status, a dash and the first five characters of the method, so "CATEGORICALLY"
    // shows as "R-CATEG". Bold marks the month of an entry, plain the months it is carried into.
    // Avery's September entry runs to January, February's takes over until April, and the one in
    // May stands alone.
    EXPECT_EQ(shown(grid),
              QStringList({"11|Avery, Kid|||*F-11-In|F-11-In|F-11-In|F-11-In|F-11-In|*R-DC|R-DC|"
                           "R-DC|X-Admin|",
                           "12|Brook, Kid||||*R-CATEG|*R-B|R-B|R-B|R-B|R-B|R-B||",
                           "13|Cole, Kid||||||*F-|F-|F-|F-|F-||",
                           "0999|0999||*F-INCOM|F-INCOM|F-INCOM|F-INCOM|F-INCOM|F-INCOM|F-INCOM|"
                           "F-INCOM|F-INCOM||"}));
    // The current student is the last one on file that was listed.
    EXPECT_EQ(app().ID, QStringLiteral("13"));
    EXPECT_EQ(prompts->beeps, 0);

    // A search again gives the same grid; a year typed with blanks finds nothing.
    store().ApplicationAnalyze(grid, QStringLiteral("2021-2022"), std::nullopt);
    // Four rows again and not eight: the grid is emptied before it is filled.
    EXPECT_EQ(grid.rows(), 4);
    store().ApplicationAnalyze(grid, QStringLiteral("2021 - 2022"), std::nullopt);
    EXPECT_EQ(grid.rows(), 0);
}

TEST_F(AppStatsTest, GridOfOneTrackAndOfAnEndedYear)
{
    student(21, QStringLiteral("Avery"), QStringLiteral("F"), 2);
    student(22, QStringLiteral("Brook"), QStringLiteral("F"), 3);
    entry(QStringLiteral("21"), QStringLiteral("2020-11-02"), "F", "DC", "2020-2021");
    entry(QStringLiteral("21"), QStringLiteral("2021-03-02"), "R", "DC", "2020-2021");
    entry(QStringLiteral("22"), QStringLiteral("2020-09-02"), "F", "DC", "2020-2021");
    // This number has no student and so no track, and it must not appear when one track is asked
    // for.
    entry(QStringLiteral("99"), QStringLiteral("2020-09-02"), "F", "DC", "2020-2021");

    // An ended school year is carried through June.
    at(QDate(2021, 10, 4));
    TextGrid grid(gridHeadings());
    store().ApplicationAnalyze(grid, QStringLiteral("2020-2021"), 2);
    // November's entry is carried to February, March's to June. Student 22 is in track 3 and is
    // left out.
    EXPECT_EQ(shown(grid), QStringList({"21|Avery, Kid|||||*F-DC|F-DC|F-DC|F-DC|*R-DC|R-DC|"
                                        "R-DC|R-DC"}));
    store().ApplicationAnalyze(grid, QStringLiteral("2020-2021"), 4);
    EXPECT_EQ(grid.rows(), 0);

    // The year under way is carried only to this month; later entries stand alone, plain.
    at(QDate(2020, 10, 4));
    store().ApplicationAnalyze(grid, QStringLiteral("2020-2021"), 2);
    // In October both entries still lie ahead, so neither is bold or carried on.
    EXPECT_EQ(shown(grid), QStringList({"21|Avery, Kid|||||F-DC||||R-DC|||"}));
}

TEST_F(AppStatsTest, AFailedGridReadIsReportedAndLeavesNoPartialGrid)
{
    entry(QStringLiteral("31"), QStringLiteral("2021-09-14"), "F");
    TextGrid grid(gridHeadings());
    store().ApplicationAnalyze(grid, QStringLiteral("2021-2022"), std::nullopt);
    // Makes sure there is a row to lose; an empty grid after the failure would prove little if it
    // had been empty before.
    ASSERT_EQ(grid.rows(), 1);
    exec(QStringLiteral("ALTER TABLE Application RENAME TO Gone"));
    prompts->onMessage();
    store().ApplicationAnalyze(grid, QStringLiteral("2021-2022"), std::nullopt);
    EXPECT_EQ(grid.rows(), 0);
    EXPECT_TRUE(prompts->messages.last().startsWith(
        QStringLiteral("there is an error in :ApplicationAnalyze")));
}

// ---- General-information figures
// -----------------------------------------------------------------

TEST_F(AppStatsTest, EnrolmentDaysAndMealsOfAMonth)
{
    // Eleven statuses, each given to one student in track 1 and one in track 2.
    const char* statuses[] = {"F", "R", "R2", "P1", "P2", "P3", "A", "CG", "AG", "X", ""};
    qint64 id = 40;
    for (const char* status : statuses) {
        student(++id, QStringLiteral("S"), QLatin1String(status), 1);
        student(++id, QStringLiteral("S"), QLatin1String(status), 2);
    }
    // Six of the eleven statuses count as enrolled. Track "0" takes in all tracks here, so 6 x 2 =
    // 12, while track "2" alone gives 6.
    EXPECT_EQ(store().AppEnrolled(QStringLiteral("0")), 12);
    EXPECT_EQ(store().AppEnrolled(QStringLiteral("2")), 6);
    EXPECT_EQ(store().AppEnrolled(QStringLiteral("5")), 0);

    // Nine amounts: the first two are counted under F, the next three under R and the last four
    // under P.
    summary("L", "2022-03-01", 0, {"3.7", "2.6", "1", "2", "3", "4", "5", "6", "7"});
    // Blank and unreadable amounts count as 0. The second row of the same date adds to the meals
    // but not to the days.
    summary("L", "2022-03-01", 0, {"", "x", "-1.5", "", "", "", "", "", ""}); // same day
    summary("L", "2022-03-02", 0, {"1", "1", "1", "1", "1", "1", "1", "1", "1"});
    // For the summaries "0" is a track of its own: the nines of track 1 must not appear in the
    // figures for "0".
    summary("L", "2022-03-02", 1, {"9", "9", "9", "9", "9", "9", "9", "9", "9"});
    summary("B", "2022-03-03", 0, {"9", "9", "9", "9", "9", "9", "9", "9", "9"});
    summary("L", "2022-04-01", 0, {"9", "9", "9", "9", "9", "9", "9", "9", "9"});
    // The day 00 is no real date; the year and month pick the rows.
    const QString march = QStringLiteral("2022-03-00");
    EXPECT_EQ(store().AppOperatingDays("L", "0", march), 2);
    EXPECT_EQ(store().AppOperatingDays("L", "1", march), 1);
    EXPECT_EQ(store().AppOperatingDays("B", "0", march), 1);
    EXPECT_EQ(store().AppOperatingDays("L", "0", "2021-03-00"), 0);
    EXPECT_EQ(store().AppOperatingDays("L", "0", ""), 3); // every date of the type and track

    // The running total is cut to a whole number after each amount is added, so the order of rows
    // and columns affects the result. An unknown category gives "0".
    const struct {
        const char* category;
        const char* meals;
    } cases[] = {
        {"F", "7"},    // 3.7 -> 3, + 2.6 -> 5; then + 1 + 1
        {"R", "7"},    // 1 + 2 + 3, then -1.5 cut toward zero to 4, then 1 + 1 + 1
        {"P", "26"},   // 4 + 5 + 6 + 7 + 1 + 1 + 1 + 1
        {"ALL", "40"}, // 33, then 31.5 cut to 31, then 9 more
        {"A", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(store().AppCategory("L", QLatin1String(c.category), march, "0"),
                  QLatin1String(c.meals))
            << c.category;
    EXPECT_EQ(store().AppCategory("L", "F", "2021-03-00", "0"), QStringLiteral("0"));
    summary("L", "2022-05-02", 0, {"3.7", "2.6"});
    // Adding first and cutting once would give 6.3 and so 6. Cutting after each step gives 3, then
    // 5.6 and so 5.
    EXPECT_EQ(store().AppCategory("L", "F", "2022-05-00", "0"), QStringLiteral("5"));
    exec(QStringLiteral("DROP TABLE Summaries"));
    // A failed read gives the text "Error", so the result must not be turned into a number
    // unchecked. The count of days gives 0 instead, the same as for a month without meals.
    EXPECT_EQ(store().AppCategory("L", "F", march, "0"), QStringLiteral("Error"));
    EXPECT_EQ(store().AppOperatingDays("L", "0", march), 0);
}

// ---- Narrowing a list --------------------------------------------------------------------------

TEST_F(AppStatsTest, MethodFilterKeepsStudentsWithAnEntryOfTheMethodInTheMonth)
{
    entry(QStringLiteral("51"), QStringLiteral("2021-08-10"), "F", "INCOME");
    // The month filter ignores the year: this entry from 2019 keeps student 51 when month "03" is
    // asked for.
    entry(QStringLiteral("51"), QStringLiteral("2019-03-10"), "F", "INCOME");
    entry(QStringLiteral("52"), QStringLiteral("2021-09-10"), "F", "INCOME");
    entry(QStringLiteral("53"), QStringLiteral("2021-08-10"), "F", "DC");
    entry(QStringLiteral("54"), QStringLiteral("2021-8-10"), "F", "INCOME"); // one-digit month
    // The method has to match as a whole, so "11-Income" is not found by "INCOME".
    entry(QStringLiteral("55"), QStringLiteral("2021-08-10"), "F", "11-Income");
    // Student number "0" is never kept, even though an entry exists for it.
    entry(QStringLiteral("0"), QStringLiteral("2021-08-10"), "F", "INCOME");
    // Without a date the entry belongs to no month, but it still counts for the entire database.
    entry(QStringLiteral("56"), QString(), "F", "INCOME");

    SortableListbox list;
    list.setColumnCount(2);
    const auto run = [&](const char* method, const char* month) {
        // The filter removes rows from the list itself, so each run starts from the full set
        // again.
        list.DeleteAllRows();
        for (const char* id : {"51", "50", "52", "53", "54", "55", "0", "56"})
            list.AddRow(QStringList{QLatin1String(id), "x"});
        store().DisplayApplicationCategory(&list, QLatin1String(method), QLatin1String(month));
        QStringList ids;
        for (int r = 0; r < list.ListCount(); ++r)
            ids << list.Cell(r, 0);
        return ids.join(QLatin1Char(','));
    };
    EXPECT_EQ(run("INCOME", "08"), QStringLiteral("51"));
    EXPECT_EQ(run("INCOME", "03"), QStringLiteral("51"));
    EXPECT_EQ(run("INCOME", "09"), QStringLiteral("52"));
    EXPECT_EQ(run("DC", "08"), QStringLiteral("53"));
    // Without a month the dates are not looked at, so 54 with its one-digit month and 56 without a
    // date come in.
    EXPECT_EQ(run("INCOME", "Entire Database"), QStringLiteral("51,52,54,56"));
    EXPECT_EQ(run("CATEGORICALLY", "Entire Database"), QString());
    // No row is left to select; when rows remain, the first one becomes current.
    EXPECT_EQ(list.CurrentRow(), -1);
    run("INCOME", "08");
    EXPECT_EQ(list.CurrentRow(), 0);

    // An empty list asks nothing; a failed read is shown once and lists no one.
    list.DeleteAllRows();
    store().DisplayApplicationCategory(&list, QStringLiteral("INCOME"), QStringLiteral("08"));
    exec(QStringLiteral("ALTER TABLE Application RENAME TO Gone"));
    // One box although eight rows wait to be checked. The list ends up empty, so a failure does
    // not leave students on it that were never checked.
    prompts->onMessage(QStringLiteral("no such table: Application"));
    EXPECT_EQ(run("INCOME", "08"), QString());
}

TEST_F(AppStatsTest, AnyEntryOrNone)
{
    // The two entries differ in year, status and method, and none of these matters: having an
    // entry is enough.
    entry(QStringLiteral("61"), QStringLiteral("2021-08-10"), "F", "DC");
    entry(QStringLiteral("63"), QStringLiteral("2019-08-10"), "X", "Admin");
    SortableListbox list;
    const auto run = [&](bool withEntries) {
        list.DeleteAllRows();
        for (const char* id : {"61", "62", "63", "64"})
            list.AddRow(QStringList{QLatin1String(id)});
        store().DisplayApplicationAny(&list, withEntries);
        QStringList ids;
        for (int r = 0; r < list.ListCount(); ++r)
            ids << list.Cell(r, 0);
        return ids.join(QLatin1Char(','));
    };
    EXPECT_EQ(run(true), QStringLiteral("61,63"));
    // The exact complement of the run before: the same four students, kept where no entry is
    // found.
    EXPECT_EQ(run(false), QStringLiteral("62,64"));
}

} // namespace
