// The summary row writer: the 21 values of a summary field text, by name, with the track as a
// number; missing and surplus values; a refused insert.

#include "store/StoreFixture.h"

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
