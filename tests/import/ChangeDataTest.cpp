// The older import window's Change Data run: what it writes into the accounts, what it logs,
// and how it ends on a bad file or a failing store.

#include "ImportFixture.h"

#include "common/Progress.h"

#include <QProgressBar>

namespace {

const QString kCR(QChar(13));

QString warning(const char* word)
{
    return QStringLiteral("You have attempted to import ") + QString::fromLatin1(word) +
           QStringLiteral(" information into accounts. Evaluate your new data before using it to "
                          "assure the results your desire. If the data is not correct, use your "
                          "backup instead.");
}

class ChangeDataTest : public ImportTest {
protected:
    // Presses Change Data; a mapped money, counter or date field first asks about a backup,
    // answered "Go to Import".
    void run(Import& window, bool figures = true)
    {
        if (figures)
            prompts->onQuestion(Prompt::Choice::Alternate);
        window.ChangeDataBtn->click();
    }
};

TEST_F(ChangeDataTest, ChangesMappedFieldsAndLogsTheRun)
{
    const QString path = importFile("ID\tFirst\tBalance\tNote\n"
                                    "1001\tAnnie\t$1,250.00\tx\r\n"
                                    "1003\tO'Brien\t-12.5\ty\r"
                                    "9999\tNobody\t1");
    Import& window = mapped(path, {"ID", "First", "Balance"});
    EXPECT_TRUE(window.ChangeDataBtn->isEnabled());
    run(window);

    EXPECT_EQ(prompts->questions.at(0).message,
              QStringLiteral("Make a backup before importing records?"));
    EXPECT_EQ(window.ImportLog->text(),
              dated() + QStringLiteral("Importing new data into existing records") + kCR +
                  QStringLiteral("-------------------------") + kCR + kCR +
                  QStringLiteral("Importing First Name") + kCR + warning("balance") + kCR + kCR +
                  kCR + QStringLiteral("2 Records were changed") + kCR +
                  QStringLiteral("2 Records were rejected") + kCR + kCR + kCR + kCR + kCR);
    EXPECT_EQ(stored(1001, "First"), QStringLiteral("Annie"));
    EXPECT_EQ(stored(1001, "Balance"), QStringLiteral("1250"));
    EXPECT_EQ(stored(1003, "First"), QStringLiteral("O'Brien"));
    EXPECT_EQ(stored(1003, "Balance"), QStringLiteral("-12.5"));
    // What is not mapped stays as it was: names, counters, money, the family link.
    for (qint64 id : {1001, 1003}) {
        EXPECT_EQ(stored(id, "Lunches"), QStringLiteral("12"));
        EXPECT_EQ(stored(id, "Deposit_Total"), QStringLiteral("40"));
        EXPECT_EQ(stored(id, "FamilyID"), QStringLiteral("9"));
        EXPECT_EQ(stored(id, "Teacher"), QStringLiteral("Ames"));
    }
    EXPECT_EQ(stored(1001, "Last"), QStringLiteral("Adams"));
    EXPECT_EQ(stored(1002, "First"), QStringLiteral("Ben"));
    EXPECT_EQ(value(QStringLiteral("Select count(*) from Students")), QStringLiteral("5"));

    EXPECT_EQ(window.RecordNumber->text(), QStringLiteral("2"));
    EXPECT_EQ(Windows::find<Progress>(), nullptr);
    // The mapping is used up; the file stays chosen.
    EXPECT_EQ(window.DataList->ListCount(), 0);
    EXPECT_EQ(window.FieldsList->ListCount(), 24);
    EXPECT_FALSE(window.ChangeDataBtn->isEnabled());
    EXPECT_EQ(window.importFile, path);
}

TEST_F(ChangeDataTest, LinesEndsCellsAndIDs)
{
    const QString path = importFile("ID\tFirst\tCity\tBalance\tLunches\tTrack\r\n"
                                    "1001\tAnnie\t\t5\t7\r"
                                    "1002\tBenny\n"
                                    "-1\tLock\t\t0\t0\t1\n"
                                    "0\tZero\n"
                                    "12a\tBad\n"
                                    "1001\tAnn-Marie\tAlbany\t20.50\t8\tgreen\r\n"
                                    "1003\tJos\xe9\tx\t12,5\tmany\t2.7\n"
                                    "\n");
    Import& window = mapped(path, {"ID", "First", "City", "Balance", "Lunches", "Track"});
    run(window);

    // Both lines of 1001 apply in file order: the balance goes back to what it was first.
    EXPECT_EQ(stored(1001, "First"), QStringLiteral("Ann-Marie"));
    EXPECT_EQ(stored(1001, "City"), QStringLiteral("Albany"));
    EXPECT_EQ(stored(1001, "Balance"), QStringLiteral("20.5"));
    EXPECT_EQ(stored(1001, "Lunches"), QStringLiteral("8"));
    EXPECT_EQ(stored(1001, "Track"), QStringLiteral("2"));
    // A short line changes only the columns it has.
    EXPECT_EQ(stored(1002, "First"), QStringLiteral("Benny"));
    EXPECT_EQ(stored(1002, "City"), QStringLiteral("Troy"));
    EXPECT_EQ(stored(1002, "Balance"), QStringLiteral("-3.25"));
    EXPECT_EQ(stored(1002, "Track"), QStringLiteral("2"));
    // A Latin-1 line; an amount and a count that are none keep what is stored.
    EXPECT_EQ(stored(1003, "First"), QStringLiteral("Jos\u00e9"));
    EXPECT_EQ(stored(1003, "Balance"), QStringLiteral("0"));
    EXPECT_EQ(stored(1003, "Lunches"), QStringLiteral("12"));
    EXPECT_EQ(stored(1003, "Track"), QStringLiteral("3"));
    // The lock row is no account.
    EXPECT_EQ(stored(-1, "First"), QString());
    EXPECT_EQ(stored(-1, "Track"), QStringLiteral("0"));

    const QString log = window.ImportLog->text();
    EXPECT_TRUE(log.contains(QStringLiteral("Record: 1003 Balance not changed: \"12,5\" is not an "
                                            "amount") +
                             kCR));
    EXPECT_TRUE(log.contains(QStringLiteral("Record: 1003 Lunches not changed: \"many\" is not a "
                                            "count") +
                             kCR));
    // The header, -1, 0, 12a and the empty line before the end.
    EXPECT_TRUE(log.contains(QStringLiteral("4 Records were changed") + kCR +
                             QStringLiteral("5 Records were rejected")));
}

// A changed balance, counter or date is written as Edit Account and the Import Wizard's
// CHANGE write it: with its history row; one equal to the stored one writes nothing. Quoted
// cells keep their columns, and a line with a cell past them changes nothing.
TEST_F(ChangeDataTest, FiguresAreWrittenWithTheirHistoryRowsAndQuotedCellsKeepTheirColumns)
{
    const QString path = importFile("ID\tCity\tBalance\tLunches\tLast_Deposit_Date\n"
                                    "1001\t\"Troy\tNY\"\t30\t12\t2026-03-02\n"
                                    "1002\t\"Al\nbany\"\t-3.25\t13\t2026-02-01\n"
                                    "1003\tShifted\tCells\t5\t9\t2026-01-01\n");
    Import& window = mapped(path, {"ID", "City", "Balance", "Lunches", "Last_Deposit_Date"});
    run(window);
    EXPECT_EQ(stored(1001, "City"), QStringLiteral("Troy\tNY"));
    EXPECT_EQ(stored(1001, "Balance"), QStringLiteral("30"));
    EXPECT_EQ(stored(1001, "Last_Deposit_Date"), QStringLiteral("2026-03-02"));
    EXPECT_EQ(stored(1002, "City"), QStringLiteral("Al\nbany"));
    EXPECT_EQ(stored(1002, "Lunches"), QStringLiteral("13"));
    EXPECT_EQ(stored(1003, "City"), QStringLiteral("Troy"));
    EXPECT_EQ(stored(1003, "Balance"), QStringLiteral("0"));
    EXPECT_EQ(column(QStringLiteral("Select HistoryID || ' ' || Trans || ' ' || Amount from "
                                    "History order by rowid")),
              (QStringList{"1001 CBA 30.00", "1001 CLD 2026-03-02", "1002 CL 13"}));
    EXPECT_TRUE(window.ImportLog->text().contains(
        QStringLiteral("Line 5: 6 cells where the first line has 5; the line was passed over.")));
}

// A line is written whole or not at all: when its account cannot be written, the history row
// of its balance is taken back, and when that row cannot be written, the account keeps its
// fields; the lines around it are written.
TEST_F(ChangeDataTest, ALineWithAFigureIsWrittenWholeOrNotAtAll)
{
    const QString path = importFile("1001\tAnnie\t31\n1002\tBenny\t32\n1003\tCally\t33\n"
                                    "1004\tDeena\t34\n");
    Import& window = mapped(path, {"ID", "First", "Balance"});
    failOn(QStringLiteral("refuseAccount"), QStringLiteral("UPDATE"), QStringLiteral("Students"),
           QStringLiteral("NEW.ID = 1002"));
    failOn(QStringLiteral("refuseHistory"), QStringLiteral("INSERT"), QStringLiteral("History"),
           QStringLiteral("NEW.HistoryID = 1003"));
    // No backup first; each refused write is told once, and the run goes on.
    // They are shown once the group is committed: no transaction waits on the office's OK.
    const auto noTransaction = [this] { EXPECT_FALSE(db().inTransaction()); };
    prompts->onQuestion(Prompt::Choice::Alternate)
        .onMessage(std::nullopt, noTransaction)
        .onMessage(std::nullopt, noTransaction);
    window.ChangeDataBtn->click();
    EXPECT_EQ(column(QStringLiteral("Select HistoryID || ' ' || Amount from History order by "
                                    "rowid")),
              (QStringList{"1001 31.00", "1004 34.00"}));
    EXPECT_EQ(stored(1001, "First"), QStringLiteral("Annie"));
    EXPECT_EQ(stored(1002, "First"), QStringLiteral("Ben"));
    EXPECT_EQ(stored(1002, "Balance"), QStringLiteral("-3.25"));
    EXPECT_EQ(stored(1003, "First"), QStringLiteral("Cal"));
    EXPECT_EQ(stored(1003, "Balance"), QStringLiteral("0"));
    EXPECT_EQ(stored(1004, "Balance"), QStringLiteral("34"));
    const QString log = window.ImportLog->text();
    EXPECT_TRUE(log.contains(QStringLiteral("Record: 1002 was not changed.") + kCR +
                             QStringLiteral("Record: 1003 was not changed.") + kCR));
    EXPECT_TRUE(log.contains(QStringLiteral("2 Records were changed") + kCR +
                             QStringLiteral("2 Records were rejected")));
    EXPECT_EQ(value(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

TEST_F(ChangeDataTest, EmptyFileAndNoIDColumn)
{
    Import& window = mapped(importFile("ID\tFirst\n"), {"ID", "First"});
    importFile("");
    run(window, false);
    EXPECT_TRUE(window.ImportLog->text().contains(QStringLiteral("0 Records were changed") + kCR +
                                                  QStringLiteral("1 Records were rejected")));

    // Without an ID column no line names an account.
    mapped(importFile("First\tID\n1001\t1001\n"), {"First"});
    window.ChangeData();
    EXPECT_TRUE(window.ImportLog->text().endsWith(QStringLiteral("0 Records were changed") + kCR +
                                                  QStringLiteral("2 Records were rejected") + kCR +
                                                  kCR + kCR + kCR + kCR));
    EXPECT_EQ(stored(1001, "First"), QStringLiteral("Ann"));
}

TEST_F(ChangeDataTest, StatusCodesWithAndWithoutTheStatusBoxes)
{
    Import& window = *Import::shared();
    struct Case {
        bool compare;
        const char* value;
        const char* code;
    };
    const Case cases[] = {
        {false, "r2", "R2"},
        {false, "a", "A"},
        {false, "F", "F"},
        {false, "x", "P1"},
        {false, "", "P1"},
        {true, "red", "R"},
        {true, "Paid", "P1"},
        {true, "ADU", "A"},
        {true, "zzz", "P1"},
        {true, "F", "P1"},
        // An empty box stands for no code: an empty value matches none.
        {true, "", "P1"},
    };
    window.ImpReduced->setText(QStringLiteral("RED"));
    window.ImpP1->setText(QStringLiteral("paid"));
    window.ImpAdult->setText(QStringLiteral("ADU"));
    for (const Case& c : cases) {
        window.CompareStatus->setChecked(c.compare);
        EXPECT_EQ(window.statusCode(QString::fromLatin1(c.value)), QString::fromLatin1(c.code))
            << c.compare << " " << c.value;
    }

    // Through a run: the code is stored, upper case.
    window.CompareStatus->setChecked(false);
    run(mapped(importFile("1002\tr2\n1003\tnone\n"), {"ID", "Status"}), false);
    EXPECT_EQ(stored(1002, "Status"), QStringLiteral("R2"));
    EXPECT_EQ(stored(1003, "Status"), QStringLiteral("P1"));
}

TEST_F(ChangeDataTest, TrackNamesAndNumbers)
{
    store().PerfsMassLoad();
    store().PrefsRead();
    // Tracks: 1 Blue, 2 Green, 3 Red, 4 unnamed, 5 and 6 Gold.
    const std::pair<const char*, const char*> cases[] = {
        {"blue", "1"}, {"Gold", "6"},   {"5", "5"},   {"7", "0"},   {"0", "0"},
        {"-2", "0"},   {"Purple", "0"}, {"", "0"},    {"2.7", "3"}, {"3abc", "3"},
        {"0.5", "1"},  {"0.4", "0"},    {"6.5", "6"}, {"6.6", "0"},
    };
    for (const auto& [given, track] : cases)
        EXPECT_EQ(Import::trackNumber(QString::fromLatin1(given)), QString::fromLatin1(track))
            << given;
}

TEST_F(ChangeDataTest, BackupFirstWhenFiguresAreMapped)
{
    Import& window = mapped(importFile("1001\t3\n"), {"ID", "Lunches"});
    prompts->onQuestion(Prompt::Choice::Cancel);
    window.ChangeDataBtn->click();
    EXPECT_TRUE(window.ImportLog->text().isEmpty());
    EXPECT_EQ(stored(1001, "Lunches"), QStringLiteral("12"));

    const QString backup = programFile(QStringLiteral("before.kvb"));
    prompts->onQuestion(Prompt::Choice::Default)
        .onSaveFile(backup)
        .onMessage(QStringLiteral("BACUP File Created!"));
    window.ChangeDataBtn->click();
    EXPECT_TRUE(QFile::exists(backup));
    EXPECT_EQ(stored(1001, "Lunches"), QStringLiteral("3"));
    const auto copy = connectTo(QStringLiteral("before.kvb"))
                          ->select(QStringLiteral("Select Lunches from Students where ID = 1001"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->text(0), QStringLiteral("12"));
}

TEST_F(ChangeDataTest, AFileThatCannotBeReadChangesNothing)
{
    const QString path = importFile("1001\tAnnie\n");
    Import& window = mapped(path, {"ID", "First"});
    QFile::remove(path);
    prompts->onMessage(QStringLiteral("There was a nilobjectexception"));
    run(window, false);
    EXPECT_EQ(prompts->beeps, 1);
    EXPECT_EQ(window.ImportLog->text(),
              dated() + QStringLiteral("Importing new data into existing records") + kCR +
                  QStringLiteral("-------------------------") + kCR + kCR +
                  QStringLiteral("Importing First Name") + kCR);
    EXPECT_EQ(Windows::find<Progress>(), nullptr);
    EXPECT_EQ(window.DataList->ListCount(), 2);
}

TEST_F(ChangeDataTest, RefusedSavesAndAFailureMidFile)
{
    Import& window = mapped(importFile("1001\tA\n1002\tB\n1003\tC\n1004\tD\n"), {"ID", "First"});
    // 1002 cannot be written; writing 1003 ends the engine's transaction.
    failOn(QStringLiteral("refuse"), QStringLiteral("UPDATE"), QStringLiteral("Students"),
           QStringLiteral("NEW.ID = 1002"));
    exec(QStringLiteral("CREATE TRIGGER lose BEFORE UPDATE ON Students WHEN NEW.ID = 1003 BEGIN "
                        "SELECT RAISE(ROLLBACK, 'disk I/O error'); END"));
    // Each failed write is told once.
    prompts->onMessage().onMessage().onMessage(QStringLiteral("There was a nilobjectexception"));
    run(window, false);

    // The run stopped at 1003, whose failure took the open group with it: 1001 is as it was,
    // and the refusal's message waited for the group to end.
    EXPECT_EQ(stored(1001, "First"), QStringLiteral("Ann"));
    EXPECT_EQ(stored(1002, "First"), QStringLiteral("Ben"));
    EXPECT_EQ(stored(1003, "First"), QStringLiteral("Cal"));
    EXPECT_EQ(stored(1004, "First"), QStringLiteral("Dee"));
    const QString log = window.ImportLog->text();
    EXPECT_TRUE(log.endsWith(QStringLiteral("Importing First Name") + kCR +
                             QStringLiteral("Record: 1002 was not changed.") + kCR +
                             QStringLiteral("Record: 1003 was not changed.") + kCR +
                             QStringLiteral("Import stopped: the data file did not keep the "
                                            "changes read. The lines from line 1 on were not "
                                            "changed.") +
                             kCR));
    EXPECT_EQ(window.RecordNumber->text(), QStringLiteral("0"));
    // The mapping stays for another try; the busy bar stays up.
    EXPECT_EQ(window.DataList->ListCount(), 2);
    Progress* progress = Windows::find<Progress>();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->windowTitle(), QStringLiteral("Importing Records..."));
    EXPECT_EQ(progress->ProgressBar1->maximum(), 0);
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(connectTo(QStringLiteral("QZD2011.kvb"))
                  ->select(QStringLiteral("PRAGMA integrity_check"))
                  ->text(0),
              QStringLiteral("ok"));
}

} // namespace
