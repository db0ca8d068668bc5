// The summary row writer: the 21 values of a summary field text, by name, with the track as a
// number; missing and surplus values; a refused insert.

#include "store/StoreFixture.h"

#include "common/ListControl.h"

#include <QTableWidget>

namespace {

class SummariesTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        store().UpdateTables(); // as start-up does: Summaries gets its Adjust column
    }
    // Every column of the last Summaries row, in the order of a summary field text.
    QStringList lastRow()
    {
        const auto rows = db().select(QStringLiteral(
            "SELECT Type, Date, FW, RW, PW, AW, Free, Reduced, R2, Pay1, Pay2, Pay3, Adult, CG, "
            "AG, Milk, Meals, Total, Track, AlaCarte, Adjust, typeof(Track) FROM Summaries "
            "ORDER BY rowid DESC LIMIT 1"));
        QStringList cells;
        if (rows && rows->rowCount() > 0) {
            for (int c = 0; c < 22; ++c)
                cells << rows->text(c);
        }
        return cells;
    }
};

TEST_F(SummariesTest, StoresTheValuesOfTheFieldTextByName)
{
    const struct {
        const char* record;
        QStringList row; // 21 values, then the type the track is stored as
    } cases[] = {
        {"L*2022-09-15*0*0*0*0*12*3*0*40*0*0*2*1*0*25*58*83*0*12.50*",
         {"L", "2022-09-15", "0", "0", "0",  "0",  "12", "3", "0",     "40", "0",
          "0", "2",          "1", "0", "25", "58", "83", "0", "12.50", "",   "integer"}},
        // The deposit report's row: blanks for the workers, the sums, the two zeros.
        {"D*2026-12-17* * * * *12.5*******3***0*15.5*0**",
         {"D", "2026-12-17", " ", " ", " ", " ", "12.5", "",  "", "", "",
          "",  "",           "3", "",  "",  "0", "15.5", "0", "", "", "integer"}},
        // Nineteen values: the last two are empty; beyond the 21st nothing is kept.
        {"S*2022-01-03*1*2*3*4*5*6*7*8*9*10*11*12*13*14*15*16*3",
         {"S",  "2022-01-03", "1",  "2",  "3",  "4",  "5",  "6", "7", "8", "9",
          "10", "11",         "12", "13", "14", "15", "16", "3", "",  "",  "integer"}},
        {"B*d*1*2*3*4*5*6*7*8*9*10*11*12*13*14*15*16*2*ala*why*x*y*z*w",
         {"B",  "d",  "1",  "2",  "3",  "4",  "5",  "6", "7",   "8",   "9",
          "10", "11", "12", "13", "14", "15", "16", "2", "ala", "why", "integer"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(store().AddSummaryRecord(QString::fromLatin1(c.record)), 1) << c.record;
        EXPECT_EQ(lastRow(), c.row) << c.record;
    }
    EXPECT_EQ(value(QStringLiteral("Select count(*) from Summaries")), QStringLiteral("4"));
    // A value is bound, never part of the statement.
    EXPECT_EQ(store().AddSummaryRecord(QStringLiteral("A*x'); DROP TABLE Summaries; --")), 1);
    EXPECT_EQ(lastRow().value(1), QStringLiteral("x'); DROP TABLE Summaries; --"));
}

TEST_F(SummariesTest, ARefusedInsertIsReportedAndAnswersZero)
{
    failOn(QStringLiteral("full"), QStringLiteral("INSERT"), QStringLiteral("Summaries"));
    prompts->onMessage();
    EXPECT_EQ(store().AddSummaryRecord(QStringLiteral("D*2026-12-17")), 0);
    EXPECT_TRUE(prompts->messages.last().startsWith(
        QStringLiteral("there is an error in :AddSummaryRecord\rerror number: ")));
    EXPECT_TRUE(prompts->messages.last().contains(QStringLiteral("location: 99")));
    EXPECT_EQ(value(QStringLiteral("Select count(*) from Summaries")), QStringLiteral("0"));
}

} // namespace

namespace {

class SummaryQueriesTest : public SummariesTest {
protected:
    void SetUp() override
    {
        SummariesTest::SetUp();
        // A window of its own: the fixture's end closes every window.
        table = new QTableWidget;
        table->setColumnCount(20);
        rows = std::make_unique<TableWidgetList>(*table);
        // type, date, category count (Free), track, a la carte, note
        const char* seeded[][6] = {
            {"L", "2011-08-15 11:00:00", "12", "0", "12.50", ""},
            {"L", "2011-08-15 11:00:00", "5", "3", " ", " "},
            {"L", "2011-8-02", "7", "0", "", "Missed day"},
            {"B", "2011-08-20 08:00:00", "4", "0", "1", ""},
            {"D", "2011-08-21", "12.5", "0", "-3", ""},
            {"L", "2012-01-09 11:00:00", "3", "0", "2.25", ""},
            {"L", "2012-08-01 11:00:00", "99", "0", "", ""},
        };
        for (const auto& row : seeded) {
            exec(QStringLiteral("INSERT INTO Summaries (Type, Date, FW, Free, Reduced, Milk, "
                                "Track, AlaCarte, Adjust) VALUES (?, ?, ' ', ?, '3', '', ?, ?, ?)"),
                 {row[0], row[1], row[2], row[3], row[4], row[5]});
        }
    }
    QStringList summary(const char* type, const char* month, const char* track = "0",
                        int column = 1)
    {
        store().GetSummary(QLatin1String(type), QLatin1String(month), QStringLiteral("2011"),
                           QLatin1String(track), *rows);
        QStringList cells;
        for (int row = 0; row < rows->rowCount(); ++row)
            cells << rows->cell(row, 0) + QLatin1Char('|') + rows->cell(row, column);
        rows->removeAllRows();
        return cells;
    }
    QTableWidget* table = nullptr;
    std::unique_ptr<TableWidgetList> rows;
};

TEST_F(SummaryQueriesTest, MonthListsAndSchoolYearTotals)
{
    // The month is matched as written: "8" and "08" are different dates.
    EXPECT_EQ(summary("L", "8"), QStringList{QStringLiteral("L|2011-8-02")});
    EXPECT_EQ(summary("L", "08"), QStringList{QStringLiteral("L|2011-08-15 11:00:00")});
    EXPECT_EQ(summary("l", "10"), QStringList());
    EXPECT_EQ(summary("L", "08", "3", 6), QStringList{QStringLiteral("L|5")});
    // Deposit rows show money, also among the other types' rows; a blank reads .00; the a la
    // carte is money for every type.
    EXPECT_EQ(summary("A", "08", "0", 6), (QStringList{"L|12", "B|4", "D|12.50"}));
    EXPECT_EQ(summary("D", "08", "0", 6), QStringList{QStringLiteral("D|12.50")});
    EXPECT_EQ(summary("D", "08", "0", 2), QStringList{QStringLiteral("D|.00")});
    EXPECT_EQ(summary("D", "08", "0", 18), QStringList{QStringLiteral("D|-3.00")});
    EXPECT_EQ(summary("L", "08", "3", 18), QStringList{QStringLiteral("L|.00")});
    // A note of one character is no note; the row's handle rides as its tag.
    store().GetSummary(QStringLiteral("L"), QStringLiteral("8"), QStringLiteral("2011"),
                       QStringLiteral(""), *rows);
    EXPECT_EQ(rows->cell(0, 19), QStringLiteral("Missed day"));
    EXPECT_EQ(rows->rowTag(0).toString(), QStringLiteral("3"));
    rows->removeAllRows();
    EXPECT_EQ(summary("L", "08", "3", 19), QStringList{QStringLiteral("L|")});

    // The school year runs August to July across January; the deposit dollars of "A" stay out.
    EXPECT_EQ(summary("L", "13"), (QStringList{"L|2011-08-00", "L|2012-01-00"}));
    EXPECT_EQ(summary("L", "13", "0", 6), (QStringList{"L|12", "L|3"}));
    EXPECT_EQ(summary("L", "13", "0", 7), (QStringList{"L|3", "L|3"}));
    EXPECT_EQ(summary("L", "13", "0", 18), (QStringList{"L|12.50", "L|2.25"}));
    EXPECT_EQ(summary("A", "13", "0", 6), (QStringList{"A|16", "A|3"}));
    EXPECT_EQ(summary("D", "14", "0", 6), QStringList{QStringLiteral("D|12.50")});

    // A failed month query is said and empties the rows->
    rows->addRow(QStringLiteral("kept"));
    exec(QStringLiteral("ALTER TABLE Summaries RENAME TO Gone"));
    prompts->onMessage().onMessage(QStringLiteral("There is no summary data of this type."));
    store().GetSummary(QStringLiteral("L"), QStringLiteral("8"), QStringLiteral("2011"),
                       QStringLiteral("0"), *rows);
    EXPECT_EQ(rows->rowCount(), 0);
}

TEST_F(SummaryQueriesTest, TrackTotalsEnrolmentAndBalanceSums)
{
    // A track's totals are of the type asked for; "A" takes every type.
    const QString eight = QStringLiteral("*:*0").repeated(7);
    EXPECT_EQ(store().GetTrackSummary("L", "8", "2011", "0"), "*:*12*:*3" + eight);
    EXPECT_EQ(store().GetTrackSummary("A", "8", "2011", "0"), "*:*28*:*9" + eight);
    EXPECT_EQ(store().GetTrackSummary("L", "8", "2011", "3"), "*:*5*:*3" + eight);
    EXPECT_EQ(store().GetTrackSummary("L", "9", "2011", "0"), QStringLiteral("0"));

    addStudent(1, "Ann", "Ames", {}, "-12.50");
    addStudent(2, "Bo", "Bell", {}, "0.10");
    addStudent(3, "Cy", "Cole", {}, "0.20");
    exec(QStringLiteral("UPDATE Students SET Track = 3 WHERE ID = 3"));
    exec(QStringLiteral("INSERT INTO Students (ID, Track, Balance) VALUES (-1, 0, 500)"));
    EXPECT_EQ(store().GetEnrollment("P1", 0), QStringLiteral("3"));
    EXPECT_EQ(store().GetEnrollment("P1", 3), QStringLiteral("1"));
    EXPECT_EQ(store().GetEnrollment("F", 0), QStringLiteral("0"));

    // Sums to the cent: 0.10 + 0.20 is 0.3, not 0.30000000000000004.
    const QString above = QStringLiteral("SELECT ID, Status, Balance FROM Students WHERE "
                                         "Status = ? AND Balance > 0");
    EXPECT_EQ(store().AddStudentCursor(SqlQuery(above, {"P1"})), QStringLiteral("2:0.3"));
    EXPECT_EQ(store().AddStudentCursor(SqlQuery(above, {"R"})), QStringLiteral("0:"));
    prompts->onMessage(QStringLiteral("there are no matches"));
    EXPECT_EQ(store().AddStudentCursor(SqlQuery("SELECT ID, Status FROM Students")),
              QStringLiteral("0:0"));
    // Only a statement that reads is run.
    prompts->onMessage(QStringLiteral("there are no matches"));
    EXPECT_EQ(store().AddStudentCursor(SqlQuery("DELETE FROM Students")), QStringLiteral("0:0"));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Students")), QStringLiteral("4"));

    // The lock row's balance is no student's money.
    addFamily(7, "1");
    EXPECT_EQ(store().GetMoneySummary(), QStringLiteral("zero:$10.00"));
    exec(QStringLiteral("UPDATE Students SET Balance = 1250 WHERE ID = 1"));
    EXPECT_EQ(store().GetMoneySummary(), QStringLiteral("$1,250.30:$10.00"));
}

TEST_F(SummariesTest, FieldTextDeleteAndSlashDates)
{
    EXPECT_EQ(KVB::SummaryText({"L", "2022-09-15", "", "0"}),
              std::optional<QString>(QStringLiteral("L*2022-09-15**0")));
    EXPECT_EQ(KVB::SummaryText({"A", "x*y"}), std::nullopt);

    for (const char* date : {"9/5/09", "12/25/11", "15/9/2009", "2011-05-03", ""})
        EXPECT_EQ(store().AddSummaryRecord(QStringLiteral("L*") + QLatin1String(date)), 1);
    prompts->onMessage(QStringLiteral("Summary dates have been changed!"));
    store().ChangeSummaryDate();
    EXPECT_EQ(column(QStringLiteral("SELECT Date FROM Summaries ORDER BY rowid")),
              (QStringList{"2009-09-05", "2011-12-25", "2009-09-15", "2011-05-03", ""}));

    store().SummaryDelete(QStringLiteral("2"));
    store().SummaryDelete(QStringLiteral("2")); // gone already: nothing, no message
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Summaries")), QStringLiteral("4"));
    exec(QStringLiteral("DELETE FROM Summaries"));
    prompts->onMessage(QStringLiteral("There are no summary dates to update."));
    store().ChangeSummaryDate();
}

} // namespace
