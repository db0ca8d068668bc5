// The older import window's "Import Records" run: new accounts, the duplicate question's three
// answers, lines that name no account, and what stays when a write fails.

#include "ImportFixture.h"

#include "common/Progress.h"

namespace {

const QString kCR(QChar(13));
const QStringList kColumns{"ID", "First", "Last", "Status", "Track", "Balance", "Lunches"};

class ImportRecordsTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        // What a replaced account keeps: its history, pending entry, photo and family.
        exec(QStringLiteral("Insert into History (HistoryID, Amount) values (1001, '5')"));
        exec(QStringLiteral("Insert into Meal (MealID, MealAmt) values ('1001', '2')"));
        exec(QStringLiteral("Insert into Pictures (PictureID, Image) values (1001, x'00')"));
        exec(QStringLiteral("Update Students set Note = 'nuts', Grade = '4', Marked = 'X' "
                            "where ID = 1001"));
    }

    // Import Records on a file mapped column by column to `kColumns`; `answers` queues what
    // the run is to be answered.
    Import& run(const QByteArray& bytes, const std::function<void()>& answers = {})
    {
        Import& window = mapped(importFile(bytes), kColumns);
        EXPECT_TRUE(window.Import1->isEnabled());
        if (answers)
            answers();
        window.Import1->click();
        return window;
    }

    static QString closing(qint64 imported, qint64 replaced, qint64 ignored)
    {
        return kCR + kCR + QString::number(imported) + QStringLiteral(" Records were imported") +
               kCR + QString::number(replaced) + QStringLiteral(" Records were replaced") + kCR +
               QString::number(ignored) + QStringLiteral(" Records were ignored") + kCR + kCR +
               kCR + kCR + kCR;
    }

    static QString opening()
    {
        return dated() + QStringLiteral("Importing New Records") + kCR +
               QStringLiteral("-------------------------") + kCR + kCR;
    }

    QStringList ids() { return column(QStringLiteral("Select ID from Students order by ID")); }
    void expectIntact() { EXPECT_EQ(value(QStringLiteral("PRAGMA integrity_check")), "ok"); }
};

TEST_F(ImportRecordsTest, NewDuplicateAndSkippedLines)
{
    const auto answers = [this] {
        prompts->onQuestion(Prompt::Choice::Default)
            .onQuestion(Prompt::Choice::Alternate)
            .onQuestion(Prompt::Choice::Cancel);
    };
    Import& window = run("ID\tFirst\tLast\tStatus\tTrack\tBalance\tLunches\r\n"
                         "2001\tEva\tO'Neil\tf\tgreen\t$12.50\t3\r\n"
                         "\r\n"
                         "-1\tLock\tRow\tF\t1\t0\t0\r\n"
                         "2003\tIda\tIves\t F\t\tabc\t7x\r\n"
                         "0001001\t\"Al\"\tAd'ams\tr2\t2\t1,250.00\t4\r\n"
                         "1002\tBo\tBrown\tA\t1\t9\t9\r\n"
                         "2003\tIda\tAgain\r\n"
                         "2004\tNot\tRead\r\n",
                         answers);

    ASSERT_EQ(prompts->questions.size(), 3u);
    const Prompt::Question& asked = prompts->questions[0];
    EXPECT_EQ(asked.message, QStringLiteral("A record with an ID you are trying to import already "
                                            "exists. What would you like to do?") +
                                 kCR + kCR + QStringLiteral("Record ID: 0001001"));
    EXPECT_EQ(asked.explanation, QStringLiteral("EXISTING DATABASE RECORD: ") + kCR +
                                     QStringLiteral("Adams, Ann") + kCR + kCR +
                                     QStringLiteral("RECORD YOU ARE IMPORTING: ") + kCR +
                                     QStringLiteral("Ad'ams, Al"));
    EXPECT_EQ(asked.defaultCaption, QStringLiteral("Replace Original Record"));
    EXPECT_EQ(asked.alternateCaption, QStringLiteral("Keep Original Record"));
    EXPECT_EQ(asked.cancelCaption, QStringLiteral("Abort"));

    // New: taken as written, quotes kept; figures read as money and counts.
    EXPECT_EQ(ids(), (QStringList{"-1", "1001", "1002", "1003", "1004", "2001", "2003"}));
    EXPECT_EQ(stored(2001, "Last"), QStringLiteral("O'Neil"));
    EXPECT_EQ(stored(2001, "Status"), QStringLiteral("F"));
    EXPECT_EQ(stored(2001, "Track"), QStringLiteral("2"));
    EXPECT_EQ(stored(2001, "Balance"), QStringLiteral("12.5"));
    EXPECT_EQ(stored(2001, "Lunches"), QStringLiteral("3"));
    EXPECT_EQ(stored(2001, "FamilyID"), QStringLiteral("0"));
    // A status with a blank is no code; an empty track is no track; a figure that is none is
    // logged and stored as 0.
    EXPECT_EQ(stored(2003, "Status"), QStringLiteral("P1"));
    EXPECT_EQ(stored(2003, "Track"), QStringLiteral("0"));
    EXPECT_EQ(stored(2003, "Balance"), QStringLiteral("0"));
    EXPECT_EQ(stored(2003, "Lunches"), QStringLiteral("0"));

    // Replaced in place: the line's values as written, no mark; the account keeps its
    // history, pending entry, photo, family, notes and grade, and its money and counters
    // whatever the file maps.
    EXPECT_EQ(stored(1001, "First"), QStringLiteral("Al"));
    EXPECT_EQ(stored(1001, "Last"), QStringLiteral("Ad'ams"));
    EXPECT_EQ(stored(1001, "Status"), QStringLiteral("R2"));
    EXPECT_EQ(stored(1001, "Balance"), QStringLiteral("20.5"));
    EXPECT_EQ(stored(1001, "Lunches"), QStringLiteral("12"));
    EXPECT_EQ(stored(1001, "Marked"), QString());
    EXPECT_EQ(stored(1001, "FamilyID"), QStringLiteral("9"));
    EXPECT_EQ(stored(1001, "Note"), QStringLiteral("nuts"));
    EXPECT_EQ(stored(1001, "Teacher"), QStringLiteral("Ames"));
    EXPECT_EQ(value(QStringLiteral("Select count(*) from History where HistoryID = 1001")),
              QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("Select count(*) from Meal where MealID = '1001'")),
              QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("Select count(*) from Pictures where PictureID = 1001")),
              QStringLiteral("1"));
    // Kept, and the posting lock's row untouched.
    EXPECT_EQ(stored(1002, "Balance"), QStringLiteral("-3.25"));
    EXPECT_EQ(stored(-1, "Track"), QStringLiteral("0"));
    EXPECT_EQ(stored(-1, "First"), QString());

    EXPECT_EQ(window.ImportLog->text(),
              opening() +
                  QStringLiteral("Record: 2003 Balance not imported: \"abc\" is not an "
                                 "amount") +
                  kCR + QStringLiteral("Record: 2003 Lunches not imported: \"7x\" is not a count") +
                  kCR + QStringLiteral("Duplicate Record: 1001-----Replaced") + kCR +
                  QStringLiteral("Record: 1001 Balance, Lunches not replaced: a replaced record "
                                 "keeps its balance, counters and dates; the Import Wizard's "
                                 "CHANGE writes them, each with a history row.") +
                  kCR + QStringLiteral("Duplicate Record: 1002-----Kept Original") + kCR +
                  QStringLiteral("Import aborted by user.") + kCR + closing(3, 1, 1));
    EXPECT_EQ(window.RecordNumber->text(), QStringLiteral("3"));
    EXPECT_EQ(window.DataList->ListCount(), 0);
    EXPECT_FALSE(window.Import1->isEnabled());
    EXPECT_EQ(Windows::find<Progress>(), nullptr);
    expectIntact();
}

TEST_F(ImportRecordsTest, ANewAccountIsStoredAsTheWizardStoresItAndABlankFigureIsNoError)
{
    Import& window = mapped(importFile("ID\tFirst\tBalance\tLunches\n5001\tNew\t\t\n"),
                            {"ID", "First", "Balance", "Lunches"});
    window.Import1->click();
    EXPECT_EQ(window.ImportLog->text(), opening() + closing(1, 0, 0));
    // Track, Grade and the figures as the Import Wizard's run stores a line that leaves them
    // out or blank.
    EXPECT_EQ(value(QStringLiteral("Select quote(Track) || ' ' || quote(Grade) || ' ' || "
                                   "quote(Balance) || ' ' || quote(Lunches) from Students "
                                   "where ID = 5001")),
              QStringLiteral("0 '' 0.0 0"));
}

// The cells of a spreadsheet's file, quoted ones holding tabs and line breaks, land in their
// fields; a line with a cell past the mapping's columns is passed over and logged.
TEST_F(ImportRecordsTest, QuotedCellsKeepTheirColumns)
{
    Import& window = run("ID\tFirst\tLast\tStatus\tTrack\tBalance\tLunches\r\n"
                         "2001\t\"Eva\tMae\"\t\"Line\r\nBreak\"\tF\t1\t6.00\t2\r\n"
                         "2002\tTab\tToo\tMany\tF\t1\t7.00\t3\r\n"
                         "2003\tIda\tIves\tR\t2\t8.00\t4\r\n");
    EXPECT_EQ(window.ImportLog->text(),
              opening() +
                  QStringLiteral("Line 4: 8 cells where the first line has 7; the line was "
                                 "passed over.") +
                  kCR + closing(2, 0, 0));
    EXPECT_EQ(stored(2001, "First"), QStringLiteral("Eva\tMae"));
    EXPECT_EQ(stored(2001, "Last"), QStringLiteral("Line\nBreak"));
    EXPECT_EQ(stored(2001, "Status"), QStringLiteral("F"));
    EXPECT_EQ(stored(2001, "Balance"), QStringLiteral("6"));
    EXPECT_EQ(stored(2001, "Lunches"), QStringLiteral("2"));
    EXPECT_EQ(stored(2003, "Balance"), QStringLiteral("8"));
    EXPECT_EQ(ids(), (QStringList{"-1", "1001", "1002", "1003", "1004", "2001", "2003"}));
}

TEST_F(ImportRecordsTest, AFailedWriteStopsTheRunWhereItHappened)
{
    exec(QStringLiteral("Create trigger refuse before insert on Students when NEW.ID = 3003 "
                        "begin select raise(abort, 'refused'); end"));
    Import& window =
        run("ID\tFirst\n3001\tA\n3002\tB\n3003\tC\n3004\tD\n", [this] { prompts->onMessage(); });
    EXPECT_TRUE(prompts->messages.back().contains(QStringLiteral("addRecordRdb")));
    // The failure takes the open group with it: the lines before it in the group go too, and
    // the log says from which line the file is to be imported again (here the whole file).
    EXPECT_EQ(ids(), (QStringList{"-1", "1001", "1002", "1003", "1004"}));
    EXPECT_TRUE(window.ImportLog->text().endsWith(
        QStringLiteral("Import stopped at line 4: record 3003 could not be stored. The lines "
                       "from line 1 on were not imported.") +
        kCR + closing(0, 0, 0)));
    EXPECT_FALSE(db().inTransaction());
    expectIntact();

    // A file that cannot be read: the heading and counts of nothing.
    Import& again = mapped(importFile("ID\tFirst\n"), kColumns.mid(0, 2));
    again.importFile = programFile(QStringLiteral("gone.txt"));
    const QString before = again.ImportLog->text();
    again.Import1->click();
    EXPECT_EQ(again.ImportLog->text(), before + opening() + closing(0, 0, 0));
    EXPECT_EQ(again.DataList->ListCount(), 0);
}

TEST_F(ImportRecordsTest, HoldsThePostingLockInMultiUserMode)
{
    app().postgres = true;
    exec(QStringLiteral("Update Students set Track = -1 where ID = -1"));
    Import& window = mapped(importFile("ID\tFirst\n5001\tA\n"), kColumns.mid(0, 2));
    prompts->onMessage();
    window.Import1->click();
    EXPECT_TRUE(prompts->messages.back().contains(QStringLiteral("being posted")));
    EXPECT_TRUE(window.ImportLog->text().isEmpty());
    EXPECT_EQ(window.DataList->ListCount(), 2);

    exec(QStringLiteral("Update Students set Track = 0 where ID = -1"));
    window.Import1->click();
    EXPECT_EQ(stored(5001, "First"), QStringLiteral("A"));
    EXPECT_EQ(stored(-1, "Track"), QStringLiteral("0"));
}

} // namespace
