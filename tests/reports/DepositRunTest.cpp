// Deposit report runs driven as the office does: the road from the deposit window to a
// committed run, every way out of a run, rows that are skipped or arrive late, the retry
// dialogs, and the run's sums and summary row.

#include "DepositReportFixture.h"

#include "support/FlakyConnection.h"
#include "support/RefusedCommit.h"
#include "support/TimeZones.h"
#include "support/UsualUmask.h"

#include <stdexcept>
#include <string_view>

namespace {

// Drives the deposit window and the deposit report by typing and clicking, then reads the
// database, the files and the printed text back to see what a run left. Prompts are scripted in
// order before the click that starts a run, because the click returns only when the run is over; a
// test that looks at the middle of a run does so through callbacks hung on a message, a question
// or the print dialog. The clock is held still, so file names and stamps are known beforehand, and
// runs of one test share a report name. Tables of cases reuse one database, so a pass must clear
// away what the next would trip over.
class DepositRunTest : public DepositReportTest {
protected:
    // Types the account, leaves the field with Tab, types the amount and accepts.
    static void enter(Deposit* w, const QString& id, const QString& amount,
                      const QString& reference)
    {
        // The window stays open between deposits, so what the last one left in the field is
        // cleared before the next account is typed.
        w->IDNumber->clear();
        // The milk-ticket deposit has a button of its own and no account to type, so there is no
        // field to leave with Tab. It waits in the queue as account -5.
        if (id == QLatin1String("Milk")) {
            w->Milk->click();
        } else {
            typeInto(w->IDNumber, id);
            press(w->IDNumber, Qt::Key_Tab);
        }
        typeInto(w->DepositAmount, amount);
        w->Reference->setCurrentText(reference);
        w->Accept->click();
    }
    void addFamily12()
    {
        // Family_Amt goes in as a number and Dep_Total as text with two decimals. A posting has to
        // keep both forms: 7.50 on top of these gives 17.5 and "12.50".
        exec(QStringLiteral("Insert into Families (FamilyID, First, Last, Family_Amt, Dep_Total, "
                            "Status) values (12, 'Pat', 'Lee', 10, '5.00', 'R')"));
    }
    // Runs the open report; the window closes at the end of a run.
    static void run(DepositReport* w) { w->Continue1->click(); }
};

// A page painter that fails as a printer driver might, in the middle of the report.
class FailingGraphics : public PageGraphics {
public:
    // The calls that only set up the page do nothing, so a report gets as far as its first piece
    // of text before the failure comes.
    void setTextFont(const QString&) override {}
    void setBold(bool) override {}
    void setTextSize(int) override {}
    void drawText(const QString&, qint64, qint64) override
    {
        // Thrown out of the painting itself, so the run has to catch it after its commit and still
        // reach its closing message.
        throw std::runtime_error("the printer went away");
    }
    double textWidth(const QString&) override { return 0; }
    void nextPage() override {}
    void setPenWidth(qint64) override {}
    void setForeColor(const QColor&) override {}
    void drawLine(qint64, qint64, qint64, qint64) override {}
    void drawPicture(const QImage&, qint64, qint64) override {}
};

// Follows three deposits through the whole path, one for each kind of account: 101 posts to the
// student, 102 to the family and Milk to a sum only. What is checked after the run is the
// accounts, the history, the summary, the backup, the saved report and the paper, in that order.
TEST_F(DepositRunTest, FromTheDepositWindowToACommittedRun)
{
    // With this on, a deposit typed for a student who has a family goes to the family. Student 102
    // belongs to family 12, so that deposit is queued as F12, while 101 is given no family and
    // keeps its own number.
    app().DepositInFamily = true;
    addAccount(101, QStringLiteral("Lee"), QStringLiteral("f"), QStringLiteral("3.5"));
    addAccount(102, QStringLiteral("Ng"), QStringLiteral("P1"), QStringLiteral("1"), 12);
    addFamily12();

    About::instance()->DepositBtn->click();
    auto* entry = shown<Deposit>(WorkWindows::existing(QStringLiteral("Deposit")));
    ASSERT_NE(entry, nullptr);
    enter(entry, QStringLiteral("101"), QStringLiteral("20"), QStringLiteral("Check# 12"));
    enter(entry, QStringLiteral("102"), QStringLiteral("7.5"), QStringLiteral("Cash"));
    enter(entry, QStringLiteral("Milk"), QStringLiteral("3"), QStringLiteral("Card"));
    entry->close();
    // Closing the entry window writes the backup of the waiting deposits, before a report is even
    // opened.
    EXPECT_TRUE(exists(QStringLiteral("LWBackup/Deposit-2026-12-17 14_30_12.txt")));
    // D counts the deposits that wait in the queue. It is 3 here, and the run has to bring it back
    // to 0.
    EXPECT_EQ(app().D, 3);

    About::instance()->DepositRptBtn->click();
    // The window may be deleted once the run closes it. A QPointer turns null then, where a plain
    // pointer would dangle in the visibility check after the run.
    QPointer<DepositReport> w =
        shown<DepositReport>(WorkWindows::existing(QStringLiteral("DepositReport")));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(app().WhichWindow, 9);
    EXPECT_EQ(column(w->Dtable, 0), QStringList({"101", "F12", "-5"}));

    const QString pdf = documentsFile(QStringLiteral("deposit.pdf"));
    // The order matters: the run first says it was posted, then asks how to print, then confirms.
    // Printing goes to a PDF file so that the text on the pages can be read back.
    prompts->onMessage(QStringLiteral("The deposit report was posted successfully."))
        .onPrintDialog(true, pdf)
        .onMessage(QStringLiteral("Deposit report completed successfully. Press OK to Continue!"));
    run(w);
    EXPECT_EQ(app().MealPostError, 0);
    EXPECT_TRUE(w.isNull() || !w->isVisible());

    EXPECT_EQ(value(QStringLiteral("Select count(*) from Meal")), QStringLiteral("0"));
    // The balance goes from 3.5 to 23.5 with the deposit of 20. Deposit_Total goes from 10 to 30;
    // the 10 is what student 102 still shows, whose deposit went to the family.
    EXPECT_EQ(row(QStringLiteral("Select Balance, Deposit_Total, Last_Deposit, Last_Deposit_Date "
                                 "from Students where ID = 101")),
              QStringList({"23.5", "30", "20", "2026-12-17"}));
    // Both of the student's own figures stay as they were, or the 7.50 would count twice, here and
    // in the family.
    EXPECT_EQ(row(QStringLiteral("Select Balance, Deposit_Total from Students where ID = 102")),
              QStringList({"1", "10"}));
    EXPECT_EQ(row(QStringLiteral("Select Family_Amt, Dep_Total from Families")),
              QStringList({"17.5", "12.50"}));
    const QString history = QStringLiteral(
        "Select Amount, Balance, HistoryID, Trans, MealDate, TransNumber, AlaCarte, TransDate, "
        "Eligibility from History where HistoryID = ?");
    EXPECT_EQ(row(history, {101}),
              QStringList({"20.00", "23.50", "101", "D", stamp(), "0", "Check# 12", stamp(), ""}));
    // A family's history row carries the bare family number 12, without the F that marks it in the
    // queue.
    EXPECT_EQ(row(history, {12}),
              QStringList({"7.50", "17.50", "12", "D", stamp(), "0", "Cash", stamp(), ""}));
    // Three deposits leave two history rows: the milk tickets belong to no account and appear only
    // in the sums.
    EXPECT_EQ(value(QStringLiteral("Select count(*) from History")), QStringLiteral("2"));
    // The family's 7.50 stands under Reduced because family 12 has status R; the status P1 of
    // student 102 plays no part. So Free 20, Reduced 7.5 and Milk 3 make the total of 30.5. Sums
    // that had no deposit are stored as empty text, not as zero.
    EXPECT_EQ(row(QStringLiteral("Select * from Summaries")),
              QStringList({"D", "2026-12-17", " ", " ", " ", " ", "20",   "7.5", "",  "", "",
                           "",  "",           "",  "",  "3", "0", "30.5", "",    "0", "", ""}));
    // The comparison above is made on text and can't tell the number 0 from the text "0", so the
    // storage class is asked for separately.
    EXPECT_EQ(value(QStringLiteral("Select typeof(Track) from Summaries")),
              QStringLiteral("integer"));

    // The backup holds the queue rows as they stood before posting: the family still has its F12,
    // and no balance is listed.
    EXPECT_EQ(
        file(QStringLiteral("RptBackup/Deposit-2026-12-17 14_30_12.txt")),
        QStringLiteral("mealamt\tmealid\tmealname\tmealtrans\tmealtype\tMealDate\tTransNumber\t"
                       "AlaCarte\n"
                       "20.00\t101\tLee, Ann\t0\tD\t2026-12-17 14:30:12\t1\tCheck# 12\n"
                       "7.50\tF12\tLee, Pat\t0\tD\t2026-12-17 14:30:12\t1\tCash\n"
                       "3.00\t-5\tMilk ticket Deposit\t0\tD\t2026-12-17 14:30:12\t1\tCard\n"));
    const QDateTime start(QDate(2026, 12, 17), QTime(14, 30, 12));
    // The order of the lines is the file's format. The day, two spellings of the moment and the
    // kind come first, then twelve sums at positions 4 to 15, the number of entries at 16, and
    // from 17 on four lines for each entry: account, name, amount and new balance. The milk entry
    // has no balance, so its fourth line is empty.
    const QString saved =
        QStringList{"2026-12-17", Dates::longDate(start.date()), Dates::longTime(start.time()),
                    "Deposit", "20", "7.5", "", "", "", "", "", "", "", "3", "", "30.5", "3", "101",
                    "Lee, Ann", "20.00", "23.50", "12", "Lee, Pat", "7.50", "17.50", "-5",
                    "Milk ticket Deposit", "3.00", "",
                    // how it was printed: its title, then the moments of
                    // its summary page and of its listing
                    "PRINTED AS", "DEPOSIT REPORT",
                    Dates::longDate(start.date()) + "  " + Dates::longTime(start.time()),
                    Dates::longDate(start.date()) + "  " + Dates::longTime(start.time())}
            .join(QStringLiteral("\r\n")) +
        QStringLiteral("\r\n");
    EXPECT_EQ(file(QStringLiteral("Deposit/2026-12-17 14_30_12")), saved);

    const QString printed = pdfText(pdf);
    for (const char* text : {"DEPOSIT REPORT", "Oak Hill School", "3 ENTRIES", "Reduced-2",
                             "Ala Carte", "DEPOSIT TOTAL", "30.50", "Entries = 3", "Page 1",
                             "Lee, Ann", "23.50", "Lee, Pat", "17.50", "Milk ticket Deposit"})
        EXPECT_TRUE(printed.contains(QLatin1String(text))) << text << "\n" << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("trial")));

    EXPECT_EQ(app().D, 0);
    EXPECT_EQ(app().WhichWindow, 0);
    // With nothing left to post the button goes dark. It is the counterpart of the enabled button
    // after a run that was rolled back.
    EXPECT_FALSE(About::instance()->DepositRptBtn->isEnabled());
    EXPECT_EQ(integrity(), QStringLiteral("ok"));
}

// Deposits and their report are dated with the local day wherever the school is, also on the
// first of a month, whose day in UTC lies in another month at these hours.
TEST_F(DepositRunTest, DepositsAndTheirReportAreDatedWithTheLocalDay)
{
    int id = 100;
    // Each zone gets a new student, so the history and balance rows of the zone before can't
    // satisfy a check by accident.
    for (const ZoneAndHour& z : kZonesApartFromUtc) {
        const ScopedTimeZone zone(z.zone);
        // The clock stays in place after this statement, so the callback keeps its own copy of the
        // zone's entry.
        Dates::setClock([z] { return QDateTime(QDate(2026, 4, 1), z.at); });
        addAccount(++id, QStringLiteral("Lee"), QStringLiteral("P1"), QStringLiteral("1"));
        About::instance()->DepositBtn->click();
        auto* entry = shown<Deposit>(WorkWindows::existing(QStringLiteral("Deposit")));
        ASSERT_NE(entry, nullptr);
        enter(entry, QString::number(id), QStringLiteral("6"), QStringLiteral("Cash"));
        entry->close();
        // From here on this name hides the fixture's stamp(), which gives the moment of the usual
        // clock and not the one set for this zone.
        const QString stamp =
            QStringLiteral("2026-04-01 ") + z.at.toString(QStringLiteral("HH:mm:ss"));

        DepositReport* w = openReport();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->CalendarDate1->GetDate(), QStringLiteral("2026-04-01")) << z.zone;
        EXPECT_EQ(column(w->Dtable, 3), QStringList({stamp})) << z.zone;
        // A zone name such as Asia/Tokyo contains a slash, which in a file name would mean a
        // folder, so it becomes a dash.
        const QString pdf = documentsFile(QString::fromLatin1(z.zone).replace('/', '-') + ".pdf");
        prompts->onMessage(QStringLiteral("The deposit report was posted successfully."))
            .onPrintDialog(true, pdf)
            .onMessage(
                QStringLiteral("Deposit report completed successfully. Press OK to Continue!"));
        run(w);
        EXPECT_EQ(row(QStringLiteral("Select MealDate, TransDate, AlaCarte from History where "
                                     "HistoryID = ?"),
                      {id}),
                  QStringList({stamp, stamp, "Cash"}))
            << z.zone;
        EXPECT_EQ(row(QStringLiteral("Select Last_Deposit_Date from Students where ID = ?"), {id}),
                  QStringList({"2026-04-01"}));
        // One summary row is added for each zone, so the newest is read first.
        EXPECT_EQ(row(QStringLiteral("Select Date from Summaries order by rowid desc")),
                  QStringList({"2026-04-01"}))
            << z.zone;
        const QString printed = pdfText(pdf);
        EXPECT_TRUE(printed.contains(Dates::longDate(QDate(2026, 4, 1))))
            << z.zone << printed.toStdString();
    }
}

// Each way starts from the same two accounts and two waiting deposits. They are set up only once,
// because leaving them untouched is just what is tested: a way that changed something would also
// spoil the ones after it.
TEST_F(DepositRunTest, EveryWayOutOfARunLeavesTheDataAsItWas)
{
    addAccount(101, QStringLiteral("Lee"), QStringLiteral("F"), QStringLiteral("3.5"));
    addAccount(102, QStringLiteral("Ng"), QStringLiteral("P1"));
    addPending(QStringLiteral("101"), QStringLiteral("Lee, Ann"), QStringLiteral("20.00"));
    addPending(QStringLiteral("102"), QStringLiteral("Ng, Ann"), QStringLiteral("5.00"));
    // The refusal is a trigger named "refuse" that makes the given statement fail on the given
    // table. The fixed name lets one Drop statement clear it after each way, whichever table it
    // was on.
    const auto refuse = [this](const char* event, const char* table) {
        failOn(QStringLiteral("refuse"), QLatin1String(event), QLatin1String(table));
    };
    // Each refused statement brings the message about the failure and then the retry question, so
    // ten attempts need ten pairs. The default answer is Try Again.
    const auto tenTimes = [this] {
        for (int i = 0; i < 10; ++i)
            prompts->onMessage().onQuestion(Prompt::Choice::Default);
    };
    // The outcome is the value of MealPostError after the run: 3 for a trial, 1 for a run that was
    // given up, against 0 for a posted one. The questions are counted because a run that gave up
    // too early could otherwise end with the same outcome.
    const struct {
        const char* way;
        const char* command;
        std::function<void()> arrange;
        qint64 outcome;
        int questions;
    } ways[] = {
        {"a trial", "ReportsTrialDeposit", [this] { expectCompletedRun(false); }, 3, 0},
        {"Exit at a posting", "ReportsDepositReport",
         [&] {
             // The account exists here and the engine refuses its update, so a message comes
             // before the question. An account that isn't there brings the question alone.
             refuse("UPDATE", "Students");
             prompts->onMessage().onQuestion(Prompt::Choice::Cancel);
         },
         1, 1},
        {"Exit at a history row", "ReportsDepositReport",
         [&] {
             refuse("INSERT", "History");
             prompts->onMessage().onQuestion(Prompt::Choice::Cancel);
         },
         1, 1},
        {"ten refused history rows", "ReportsDepositReport",
         [&] {
             // After ten refusals of a history row the whole run is undone, though the tenth
             // answer was still Try Again. An account that can't be found ten times is only
             // skipped, and the run goes on to its commit.
             refuse("INSERT", "History");
             tenTimes();
         },
         1, 10},
        {"Exit at the summary row", "ReportsDepositReport",
         [&] {
             // By the summary row both deposits have been posted inside the transaction, so giving
             // up here shows that the roll back takes in the whole run and not just its last step.
             refuse("INSERT", "Summaries");
             prompts->onMessage().onQuestion(Prompt::Choice::Cancel);
         },
         1, 1},
        {"ten refused summary rows", "ReportsDepositReport",
         [&] {
             refuse("INSERT", "Summaries");
             tenTimes();
         },
         1, 10},
        // A commit the engine refuses: nothing printed, saved or confirmed, and its message
        // waits with the run rolled back.
        {"a commit refused", "ReportsDepositReport",
         [&] {
             RefusedCommit::arrange(db(), QStringLiteral("Summaries"));
             // The checks run while the message is up. After the click it would be too late to
             // tell whether the roll back came before the message or only after the office had
             // answered it.
             prompts->onMessage(std::nullopt, [this] {
                 EXPECT_FALSE(store().RBData->inTransaction());
                 EXPECT_TRUE(prompts->messages.last().startsWith(
                     QStringLiteral("The deposit report was not posted.\r\rWhat happened: "
                                    "the database refused to store the run")));
             });
         },
         1, 0},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        const QStringList before = tables();
        QPointer<DepositReport> w = openReport(way.command);
        ASSERT_NE(w, nullptr);
        // Arranged after the window is open and the tables are noted, so the refusal meets the run
        // alone.
        way.arrange();
        // The counter runs on through the whole test, so it starts again at zero for each way.
        hooked().asked = 0;
        w->Continue1->click();
        EXPECT_EQ(app().MealPostError, way.outcome);
        EXPECT_EQ(hooked().asked, way.questions);
        EXPECT_EQ(prompts->pending(), 0);
        // Taken away before the next way, which would otherwise be refused at this way's table as
        // well as its own.
        exec(QStringLiteral("Drop trigger if exists refuse"));
        RefusedCommit::undo(db());
        EXPECT_EQ(tables(), before);
        // No report file stands for a run that was not posted.
        EXPECT_EQ(exists(QStringLiteral("Deposit/2026-12-17 14_30_12")),
                  std::string_view(way.way) == "a trial");
        // Since the clock stands still, the next way's report would have this same name. The
        // trial's file has to go, or the check that a failed run leaves no file would find it.
        QFile::remove(App().ExternalsLocation + QStringLiteral("Deposit/2026-12-17 14_30_12"));
        EXPECT_EQ(integrity(), QStringLiteral("ok"));
        EXPECT_FALSE(db().inTransaction());
        EXPECT_TRUE(w.isNull() || !w->isVisible());
        // The counts follow the rows the roll back brought back.
        EXPECT_EQ(app().D, 2);
        EXPECT_TRUE(About::instance()->DepositRptBtn->isEnabled());
    }
    // Every run wrote its backup first, the trial one with its own kind.
    const QStringList backups = QDir(app().ExternalsLocation + QStringLiteral("RptBackup"))
                                    .entryList(QDir::Files, QDir::Name);
    // Seven ways, seven backups: runs in the same second don't write over each other's backup,
    // though they begin with the same name.
    EXPECT_EQ(backups.size(), 7);
    // The trial ran first and so has the plain name. Its rows are marked T where a final run
    // writes D.
    EXPECT_TRUE(
        file(QStringLiteral("RptBackup/Deposit-2026-12-17 14_30_12.txt")).contains("\tT\t"));
}

TEST_F(DepositRunTest, SkippedAndLateRowsStayPendingAndASkippedLineIsEmpty)
{
    // The account that isn't there, 999, is queued between two good ones, so a gap in the report's
    // lines can be told from a list that just ends early.
    addAccount(101, QStringLiteral("Lee"), QStringLiteral("F"));
    addAccount(103, QStringLiteral("Fox"), QStringLiteral("R"));
    addPending(QStringLiteral("101"), QStringLiteral("Lee, Ann"), QStringLiteral("20.00"));
    addPending(QStringLiteral("999"), QStringLiteral("Gone, Kid"), QStringLiteral("4.00"),
               QStringLiteral("2026-12-16 09:00:00"), QStringLiteral("Check# 3"));
    addPending(QStringLiteral("103"), QStringLiteral("Fox, Ann"), QStringLiteral("2.00"),
               QStringLiteral("2026-12-16 10:00:00"));
    // An earlier report left its lines behind.
    for (auto& line : app().Work)
        line.fill(QStringLiteral("OLD"));
    QPointer<DepositReport> w = openReport();
    ASSERT_EQ(w->Dtable->ListCount(), 3);
    // Another station adds a deposit while the list is on screen.
    addPending(QStringLiteral("101"), QStringLiteral("Lee, Ann"), QStringLiteral("6.00"),
               QStringLiteral("2026-12-17 14:00:00"));

    // Only the question is expected for 999, answered with Skip; the run then ends like one
    // without trouble.
    prompts->onQuestion(Prompt::Choice::Alternate);
    expectCompletedRun(true);
    w->Continue1->click();
    EXPECT_EQ(prompts->questions.front().message,
              QStringLiteral("The program experienced trouble posting to student account # 999"));
    EXPECT_EQ(prompts->questions.front().explanation,
              QStringLiteral("Please choose one of the following: \r\r1) Try Again\r2) Skip and "
                             "check record later\r3) Exit Post Process with out saving chages"));
    EXPECT_EQ(prompts->questions.front().alternateCaption, QStringLiteral("Skip"));
    EXPECT_EQ(prompts->questions.front().cancelCaption, QStringLiteral("Exit Post Process"));
    EXPECT_EQ(app().MealPostError, 0);
    // The skipped deposit and the late one both stay. The late one is for account 101, which does
    // post in this run, so the run must remove the rows it listed and not all the rows of an
    // account.
    EXPECT_EQ(column(QStringLiteral("Select MealID || ' ' || MealAmt from Meal order by rowid")),
              QStringList({"999 4.00", "101 6.00"}));
    EXPECT_EQ(column(QStringLiteral("Select HistoryID from History order by rowid")),
              QStringList({"101", "103"}));
    // Only the listed 20.00 is in the balance; with the late 6.00 it would be 26.
    EXPECT_EQ(value(QStringLiteral("Select Balance from Students where ID = 101")),
              QStringLiteral("20"));
    // The skipped 4.00 is in no sum and not in the total: 20 + 2 = 22.
    EXPECT_EQ(row(QStringLiteral("Select Free, Reduced, Total from Summaries")),
              QStringList({"20", "2", "22"}));
    // The skipped row's line is empty in the saved report, not an earlier report's.
    const QStringList saved =
        file(QStringLiteral("Deposit/2026-12-17 14_30_12")).split(QStringLiteral("\r\n"));
    EXPECT_EQ(saved.mid(16, 13), QStringList({"3", "101", "Lee, Ann", "20.00", "20.00", "", "", "",
                                              "", "103", "Fox, Ann", "2.00", "2.00"}));
    EXPECT_EQ(app().D, 2);
}

// The bulk and milk-ticket accounts are told in any case and post to their own sums; an account
// that only starts as one of them is an account, and one not there is asked about.
TEST_F(DepositRunTest, BulkAccountsAreToldInAnyCaseAndNoOtherAccountIs)
{
    addAccount(101, QStringLiteral("Lee"), QStringLiteral("F"));
    // Two spellings of milk, one bulk number, one account that merely begins with an m, and a real
    // student. Only m7 should lead to a question.
    const char* const entries[][2] = {
        {"milk", "1.50"}, {"MILK", "2.00"}, {"-2", "3.00"}, {"m7", "4.00"}, {"101", "5.00"}};
    for (const auto& [id, amount] : entries)
        addPending(QLatin1String(id), QStringLiteral("Name"), QLatin1String(amount));
    QPointer<DepositReport> w = openReport();
    ASSERT_EQ(w->Dtable->ListCount(), 5);
    prompts->onQuestion(Prompt::Choice::Alternate);
    expectCompletedRun(true);
    w->Continue1->click();
    ASSERT_EQ(prompts->questions.size(), 1);
    EXPECT_EQ(prompts->questions.front().message,
              QStringLiteral("The program experienced trouble posting to student account # m7"));
    EXPECT_EQ(app().MealPostError, 0);
    // Milk is 1.50 + 2.00 = 3.5, CG takes the 3 of account -2 and Free the 5 of student 101,
    // together 11.5. The 4 of m7 was skipped and is left out.
    EXPECT_EQ(row(QStringLiteral("Select Free, CG, Milk, Total from Summaries")),
              QStringList({"5", "3", "3.5", "11.5"}));
    EXPECT_EQ(column(QStringLiteral("Select MealID from Meal")), QStringList({"m7"}));
    // Bulk deposits change the sums but write no history, so the student's row stands alone.
    EXPECT_EQ(column(QStringLiteral("Select HistoryID from History")), QStringList({"101"}));
}

// A deposit onto a balance beyond any amount of money is refused once, naming the account,
// without the retry question; it stays waiting, and the other deposits post.
TEST_F(DepositRunTest, ADepositOntoABalanceBeyondTheRangeOfCentsIsRefused)
{
    // A balance of -1e17 dollars is -1e19 cents, more than a signed 64-bit integer can hold (about
    // 9.22e18), so it can't be turned into cents and added to.
    addAccount(101, QStringLiteral("Lee"), QStringLiteral("F"), QStringLiteral("-1e17"));
    addAccount(103, QStringLiteral("Fox"), QStringLiteral("R"));
    addPending(QStringLiteral("101"), QStringLiteral("Lee, Ann"), QStringLiteral("-1.00"));
    addPending(QStringLiteral("103"), QStringLiteral("Fox, Ann"), QStringLiteral("2.00"),
               QStringLiteral("2026-12-16 10:00:00"));
    QPointer<DepositReport> w = openReport();
    ASSERT_EQ(w->Dtable->ListCount(), 2);
    // The refusal comes during the posting, before the messages of a completed run, so it is
    // scripted first.
    prompts->onMessage();
    expectCompletedRun(true);
    w->Continue1->click();
    EXPECT_TRUE(prompts->questions.empty());
    EXPECT_TRUE(prompts->messages.front().startsWith(
        QStringLiteral("The balance of student account 101 in the data file, "
                       "-100000000000000000, is beyond any amount of money the program keeps")))
        << prompts->messages.front().toStdString();
    // The stored balance is left as it is, neither cut to the range nor replaced.
    EXPECT_EQ(value(QStringLiteral("Select Balance from Students where ID = 101")),
              QStringLiteral("-100000000000000000"));
    EXPECT_EQ(column(QStringLiteral("Select MealID || ' ' || MealAmt from Meal order by rowid")),
              QStringList({"101 -1.00"}));
    EXPECT_EQ(column(QStringLiteral("Select HistoryID from History order by rowid")),
              QStringList({"103"}));
}

// A trial with nothing in it posts nothing, and does not say it did.
TEST_F(DepositRunTest, AnEmptyTrialSaysNothingWasPosted)
{
    // The trial still runs to its end with an empty list; what counts is that the success message
    // is absent and the tables are the same.
    QPointer<DepositReport> w = openReport("ReportsTrialDeposit");
    ASSERT_EQ(w->Dtable->ListCount(), 0);
    const QStringList before = tables();
    w->Continue1->click();
    EXPECT_FALSE(
        prompts->messages.contains(QStringLiteral("The deposit report was posted successfully.")))
        << prompts->messages.join(u'|').toStdString();
    EXPECT_EQ(tables(), before);
}

// The question comes after a failed attempt, so n answers of Try Again mean n + 1 attempts, up to
// ten. Nine answers lead to a tenth attempt that can still post; a tenth answer leads to no
// further attempt, and the deposit is skipped.
TEST_F(DepositRunTest, APostingIsTriedAtMostTenTimes)
{
    const struct {
        const char* answers; // T Try Again, S Skip; the account appears after the last answer
        bool appears;
        bool posted;
    } cases[] = {
        {"TT", true, true},           // two failures, then posted
        {"TTTTTTTTT", true, true},    // posted at the tenth attempt
        {"TTTTTTTTTT", false, false}, // ten attempts, then skipped: no eleventh
        {"S", false, false},          // skipped at once
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answers);
        // Cleared for each case, because a case that posted leaves its account 999 behind, and the
        // next one needs that account to be absent.
        exec(QStringLiteral("Delete from Meal"));
        exec(QStringLiteral("Delete from Students"));
        exec(QStringLiteral("Delete from History"));
        addPending(QStringLiteral("999"), QStringLiteral("Late, Kid"), QStringLiteral("4.00"));
        QPointer<DepositReport> w = openReport();
        const int answers = int(qstrlen(c.answers));
        hooked().asked = 0;
        // Called while a question is up, with the number asked so far. In the case TT the account
        // is added during the second question, so the third attempt finds it.
        hooked().whileAsked = [&](int asked) {
            if (c.appears && asked == answers)
                addAccount(999, QStringLiteral("Late"), QStringLiteral("A"));
        };
        for (const char* a = c.answers; *a; ++a)
            prompts->onQuestion(*a == 'S' ? Prompt::Choice::Alternate : Prompt::Choice::Default);
        expectCompletedRun(true);
        w->Continue1->click();
        // The callback holds references to this pass's case and count, so it is taken off before
        // they go out of scope.
        hooked().whileAsked = {};
        EXPECT_EQ(hooked().asked, answers);
        // A skipped deposit doesn't make the run a failure: the outcome is 0 both ways, and only
        // the history and the queue tell the cases apart.
        EXPECT_EQ(app().MealPostError, 0);
        EXPECT_EQ(value(QStringLiteral("Select count(*) from History")),
                  QString::number(c.posted ? 1 : 0));
        EXPECT_EQ(value(QStringLiteral("Select count(*) from Meal")),
                  QString::number(c.posted ? 0 : 1));
        if (c.posted) {
            EXPECT_EQ(value(QStringLiteral("Select Balance from Students")), QStringLiteral("4"));
        }
    }
}

// Skipping a history row is not skipping the deposit. The account has been posted by then, so the
// queue row goes and the money stays on the balance, with or without a history row.
TEST_F(DepositRunTest, AHistoryRowIsRetriedOrSkippedWithItsDepositKept)
{
    addAccount(101, QStringLiteral("Lee"), QStringLiteral("F"));
    const struct {
        const char* answers;
        bool historyWritten;
    } cases[] = {{"TT", true}, {"S", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answers);
        exec(QStringLiteral("Delete from History"));
        addPending(QStringLiteral("101"), QStringLiteral("Lee, Ann"), QStringLiteral("1.00"));
        // Set up anew in each pass, since the case that tries again drops it half way and the
        // other one only at the end.
        failOn(QStringLiteral("refuse"), QStringLiteral("INSERT"), QStringLiteral("History"));
        QPointer<DepositReport> w = openReport();
        const int answers = int(qstrlen(c.answers));
        hooked().asked = 0;
        hooked().whileAsked = [&](int asked) {
            // The trigger goes while the second question is up, so the third attempt writes the
            // row.
            if (c.historyWritten && asked == answers)
                exec(QStringLiteral("Drop trigger refuse"));
        };
        // Here the engine refuses the row, so a message stands before each question, unlike the
        // case of an account that can't be found.
        for (const char* a = c.answers; *a; ++a)
            prompts->onMessage().onQuestion(*a == 'S' ? Prompt::Choice::Alternate
                                                      : Prompt::Choice::Default);
        expectCompletedRun(true);
        w->Continue1->click();
        hooked().whileAsked = {};
        exec(QStringLiteral("Drop trigger if exists refuse"));
        EXPECT_EQ(prompts->questions.back().message,
                  QStringLiteral("I'm having trouble posting the history for account # 101"));
        EXPECT_EQ(value(QStringLiteral("Select count(*) from History")),
                  QString::number(c.historyWritten ? 1 : 0));
        EXPECT_EQ(value(QStringLiteral("Select count(*) from Meal")), QStringLiteral("0"));
        EXPECT_EQ(app().MealPostError, 0);
    }
    // Both passes put 1.00 on the same student, who is set up once. A balance of 2 shows that the
    // skipped history kept its deposit and that the repeated tries of the first pass didn't add it
    // again.
    EXPECT_EQ(value(QStringLiteral("Select Balance from Students")), QStringLiteral("2"));
}

// Calls the window's adding methods directly, without a run, so that each status and bulk number
// can be seen to reach its own sum. The sums are running text values, so the cases build on one
// another and their order matters.
TEST_F(DepositRunTest, SumsGrowByStatusAndBulkRowsByTheirOwn)
{
    QPointer<DepositReport> w = openReport();
    // The kind chooses which status counts: S in either case reads the student's, anything else
    // here the family's. The sum is a pointer to a member, so one loop can check a different sum
    // for each row.
    const struct {
        const char* kind;
        const char* status; // App.Status for "S", App.FamStatus otherwise
        const char* amount;
        QString DepositReport::*sum; // nullptr: only the total
    } adds[] = {
        {"S", "r2", "12.5", &DepositReport::R2Amt},
        {"s", "F", "1.10", &DepositReport::FreeAmt},
        {"F", "R", "2", &DepositReport::ReducedAmt},
        {"S", "P1", "10", &DepositReport::Pay1Amt},
        {"S", "p1", "2.5", &DepositReport::Pay1Amt},
        {"F", "P2", ".25", &DepositReport::Pay2Amt},
        {"S", "P3", "3", &DepositReport::Pay3Amt},
        {"S", "A", "4", &DepositReport::AdultAmt},
        {"S", "AG", "5", &DepositReport::gaAmt},
        {"S", "CG", "6", &DepositReport::gcAmt},
        {"F", "ZZ", "7", nullptr},
        {"F", "", "8", nullptr},
        {"S", "F", "", &DepositReport::FreeAmt},
    };
    QString total;
    Money::Cents cents = 0;
    for (const auto& a : adds) {
        SCOPED_TRACE(a.status);
        // Both are emptied first, so a method that read the wrong one of the two would find no
        // status and leave the sum unchanged.
        app().Status = app().FamStatus = QString();
        (QLatin1String(a.kind).compare(QLatin1String("S"), Qt::CaseInsensitive) == 0
             ? app().Status
             : app().FamStatus) = QLatin1String(a.status);
        const QString before = a.sum ? (*w).*a.sum : QString();
        w->AddStatus(QLatin1String(a.amount), QLatin1String(a.kind));
        const Money::Cents amount = Money::toCents(QString::fromLatin1(a.amount));
        if (a.sum) {
            // An empty sum counts as zero, and so does the empty amount in the last row. The
            // result is written without trailing zeros: 1.10 on an empty sum gives "1.1".
            EXPECT_EQ((*w).*a.sum, Money::plainText(Money::toCents(before) + amount));
        }
        cents += amount;
        // The total also grows for a status that has no sum, such as ZZ or an empty one, so it can
        // be more than the sums put together.
        EXPECT_EQ(w->TotalDeposit, Money::plainText(cents));
    }
    // P1 and p1 went to the same sum: 10 + 2.5 = 12.5.
    EXPECT_EQ(w->Pay1Amt, QStringLiteral("12.5"));
    EXPECT_EQ(w->FreeAmt, QStringLiteral("1.1"));
    // A thousand dimes are a hundred dollars to the cent.
    for (int i = 0; i < 1000; ++i)
        w->AddStatus1(QStringLiteral("0.10"), QStringLiteral("S"));
    // The dimes go to the free sum because the last row of the table left the student's status at
    // F. 1.1 + 1000 x 0.10 is exactly 101.1; adding binary fractions would drift from it.
    EXPECT_EQ(w->FreeAmt, QStringLiteral("101.1"));

    const struct {
        const char* id;
        QString DepositReport::*sum;
        const char* status;
    } bulks[] = {{"-1", &DepositReport::MilkAmt, ""}, {"-2", &DepositReport::gcAmt, "GC"},
                 {"-3", &DepositReport::gaAmt, "GA"}, {"-4", &DepositReport::alaAmt, ""},
                 {"-5", &DepositReport::MilkAmt, ""}, {"milk", &DepositReport::MilkAmt, ""}};
    for (const auto& b : bulks) {
        // A status of P1 is left standing on purpose: DepBulk has to replace it, with GC, GA or
        // nothing, so that a bulk deposit isn't taken for one of the student before it.
        app().Status = QStringLiteral("P1");
        const QString before = (*w).*b.sum;
        const QString totalBefore = w->TotalDeposit;
        w->DepBulk(QLatin1String(b.id), QStringLiteral("1.5"));
        // The amount of 1.5 is 150 cents. For -2 the sum goes from the 6 of the table above to
        // 7.5.
        EXPECT_EQ((*w).*b.sum, Money::plainText(Money::toCents(before) + 150)) << b.id;
        EXPECT_EQ(app().Status, QLatin1String(b.status)) << b.id;
        // DepBulk leaves the total alone. A run's total does include bulk deposits, so adding to
        // it is a step of its own.
        EXPECT_EQ(w->TotalDeposit, totalBefore) << b.id;
    }
    // Three of the six rows are milk, -1, -5 and the word itself, and nothing had been added to it
    // before: 3 x 1.5 = 4.5.
    EXPECT_EQ(w->MilkAmt, QStringLiteral("4.5"));

    // The summary row of the sums: the example of a run with three sums.
    for (QString* sum :
         {&w->FreeAmt, &w->ReducedAmt, &w->R2Amt, &w->Pay1Amt, &w->Pay2Amt, &w->Pay3Amt,
          &w->AdultAmt, &w->gcAmt, &w->gaAmt, &w->MilkAmt, &w->alaAmt, &w->TotalDeposit})
        sum->clear();
    w->FreeAmt = QStringLiteral("12.5");
    w->gcAmt = QStringLiteral("3");
    w->TotalDeposit = QStringLiteral("15.5");
    // Set with a time of day, to show that the summary row keeps the date alone.
    w->ReportDate = QStringLiteral("2026-11-30 09:00:00");
    // Returns 1 when the row was written.
    EXPECT_EQ(w->SaveDepositSummary(), 1);
    EXPECT_EQ(row(QStringLiteral("Select Type, Date, FW, RW, PW, AW, Free, Reduced, R2, Pay1, "
                                 "Pay2, Pay3, Adult, CG, AG, Milk, Meals, Total, Track, AlaCarte, "
                                 "Adjust from Summaries")),
              QStringList({"D", "2026-11-30", " ", " ", " ", " ", "12.5", "",  "", "", "",
                           "",  "",           "3", "",  "",  "0", "15.5", "0", "", ""}));
    // No run has closed this window, so the test does it.
    w->close();
}

// The run is committed before the print dialog comes up: no transaction waits on the office
// (a server rolls back one held past its limit), and the report on paper, its saved file and
// the thanks all stand for a posted run. The file is saved as soon as the run is committed,
// before any message: a program stopped at a message or the print dialog leaves a run the
// Last Report Manager can print again. A printer that fails then leaves the run posted.
TEST_F(DepositRunTest, TheReportIsSavedAtTheCommitThenPrintedAndConfirmed)
{
    // Holds the process's file mask for the whole test, so that the permission check below depends
    // on how the report is saved and not on the mask of whoever runs the tests.
    const UsualUmask umask;
    addAccount(101, QStringLiteral("Lee"), QStringLiteral("F"));
    addPending(QStringLiteral("101"), QStringLiteral("Lee, Ann"), QStringLiteral("4.00"));
    QPointer<DepositReport> w = openReport();
    bool committed = false;
    bool savedAtMessage = false;
    bool savedAtDialog = false;
    // Both flags start as false, so they also fail the test if the print dialog never came up.
    hooked().whilePrinting = [&] {
        committed = !db().inTransaction() &&
                    value(QStringLiteral("Select Balance from Students")) == QLatin1String("4");
        savedAtDialog = exists(QStringLiteral("Deposit/2026-12-17 14_30_12"));
    };
    // The file is looked for while the message is still unanswered, which is the earliest moment
    // at which the office could stop the program.
    prompts->onMessage(QStringLiteral("The deposit report was posted successfully."), [&] {
        savedAtMessage = exists(QStringLiteral("Deposit/2026-12-17 14_30_12"));
    });
    // The print dialog is declined here. The run is posted all the same, so the closing
    // confirmation still comes.
    prompts->onPrintDialog(false).onMessage(
        QStringLiteral("Deposit report completed successfully. Press OK to Continue!"));
    w->Continue1->click();
    hooked().whilePrinting = {};
    EXPECT_EQ(prompts->pending(), 0);
    EXPECT_TRUE(committed);
    EXPECT_TRUE(savedAtMessage);
    EXPECT_TRUE(savedAtDialog);
    // The saved report lists students' names and balances: its owner's alone.
    const QFileInfo saved(app().ExternalsLocation + QStringLiteral("Deposit/2026-12-17 14_30_12"));
    ASSERT_TRUE(saved.exists());
    // Neither the group nor others may have the read bit.
    EXPECT_EQ(saved.permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);

    FailingGraphics failing;
    // The sink is a pointer to a local object. It is set back to null after the run, before the
    // object goes away.
    Printing::setPageSink(&failing);
    addPending(QStringLiteral("101"), QStringLiteral("Lee, Ann"), QStringLiteral("1.00"));
    w = openReport();
    prompts->onMessage(QStringLiteral("The deposit report was posted successfully."))
        .onPrintDialog(true)
        .onMessage(QStringLiteral("The deposit report could not be printed. It can be printed "
                                  "again from the Last Report Manager."))
        .onMessage(QStringLiteral("Deposit report completed successfully. Press OK to Continue!"));
    w->Continue1->click();
    Printing::setPageSink(nullptr);
    EXPECT_EQ(prompts->pending(), 0);
    EXPECT_EQ(app().MealPostError, 0);
    // 4 from the first run and 1 from this one: the failed printing undid nothing.
    EXPECT_EQ(value(QStringLiteral("Select Balance from Students")), QStringLiteral("5"));
    // Position 18 is the name of the first entry, after the number of entries at 16 and its
    // account at 17.
    EXPECT_EQ(
        file(QStringLiteral("Deposit/2026-12-17 14_30_12")).split(QStringLiteral("\r\n")).value(18),
        QStringLiteral("Lee, Ann"));
    EXPECT_TRUE(w.isNull() || !w->isVisible());
}

// A statement after which the engine ended the run's transaction itself (a full disk, an I/O
// error) stops the run there, without a retry dialog: a deposit posted after it would stand on
// its own beside an undone first part. The run says once that nothing of it was posted, and
// posts once when run again.
TEST_F(DepositRunTest, ARunWhoseTransactionTheEngineEndedStopsWithNothingPosted)
{
    for (int id = 101; id <= 103; ++id)
        addAccount(id, QStringLiteral("Lee"), QStringLiteral("F"));
    // Put in the store's place for a connection, so that a chosen statement can be made to fail as
    // if the engine had given up the transaction.
    FlakyConnection* engine = FlakyConnection::installIn(store());
    const QString full = QStringLiteral("database or disk is full");
    // The number let through decides how much is already done. With 1, the first deposit has
    // passed that statement and the second meets the error, so there is something to undo.
    const struct {
        const char* name;
        const char* statement;
        int passing; // how many such statements of the run go through first
        qint64 code;
        QString engineText;
        bool server;
        const char16_t* said;
    } cases[] = {
        {"a pending row's removal", "DELETE FROM Meal", 1, 13, full, false,
         u"What happened: the database ended the run's transaction itself because the disk that "
         u"holds the database is full (error 13: database or disk is full), so the run stopped "
         u"and nothing of it was posted."},
        {"the second posting", "UPDATE Students", 1, 10, QStringLiteral("disk I/O error"), false,
         u"after an error (error 10: disk I/O error), so the run stopped"},
        {"the second history row", "INSERT INTO History", 1, 13, full, false,
         u"the disk that holds the database is full (error 13"},
        {"the summary, on the server", "INSERT INTO Summaries", 0, 13, full, true,
         u"the disk that holds the database is full (the database server's disk) (error 13"},
    };
    // The run is known to be undone: said plainly, before what happened.
    const QString failure = QStringLiteral("The deposit report was not posted.\r\rWhat happened: ");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Changes how the full disk is described: with a server, the message has to say that it's
        // the server's disk and not the one in the office.
        app().postgres = c.server;
        exec(QStringLiteral("Delete from Meal"));
        for (int id = 101; id <= 103; ++id)
            addPending(QString::number(id), QStringLiteral("Lee, Ann"), QStringLiteral("5.00"));
        // Opened, and the tables noted, before the failure is armed, so that opening the window
        // can't use up a statement meant for the run.
        QPointer<DepositReport> w = openReport();
        ASSERT_NE(w, nullptr);
        const QStringList before = tables();
        prompts->messages.clear();
        engine->refuseAt(QLatin1String(c.statement), c.code, c.engineText, true, c.passing);
        // The store's report of the refused statement, then the run's; a full disk is said
        // once, by the run.
        const int messages = c.code == 13 ? 1 : 2;
        for (int m = 0; m < messages; ++m)
            prompts->onMessage();
        hooked().asked = 0;
        w->Continue1->click();
        EXPECT_EQ(prompts->pending(), 0);
        // With the transaction gone there is nothing left to try again in, so no question may come
        // up at all.
        EXPECT_EQ(hooked().asked, 0);
        ASSERT_EQ(prompts->messages.size(), messages)
            << prompts->messages.join(u'|').toStdString();
        const QString said = prompts->messages.last();
        EXPECT_TRUE(said.startsWith(failure)) << said.toStdString();
        EXPECT_TRUE(said.contains(QString::fromUtf16(c.said))) << said.toStdString();
        EXPECT_EQ(app().MealPostError, 1);
        EXPECT_FALSE(db().inTransaction());
        EXPECT_EQ(tables(), before);
        EXPECT_FALSE(exists(QStringLiteral("Deposit/2026-12-17 14_30_12")));
        EXPECT_TRUE(w.isNull() || !w->isVisible());
        // Run again, it posts the deposits once.
        w = openReport();
        // The failure isn't armed again, so this run goes through.
        ASSERT_NE(w, nullptr);
        expectCompletedRun(true);
        w->Continue1->click();
        EXPECT_EQ(prompts->pending(), 0);
        EXPECT_EQ(value(QStringLiteral("Select count(*) from Meal")), QStringLiteral("0"));
        // Three rows for three deposits. A fourth would mean that a part of the stopped run had
        // stayed behind.
        EXPECT_EQ(
            row(QStringLiteral("Select count(*) from History where TransDate = ?"), {stamp()}),
            QStringList({"3"}));
        exec(QStringLiteral("Delete from History"));
        // The completed run left its report. The next case has to start without one, as it checks
        // that a stopped run saves none.
        QFile::remove(App().ExternalsLocation + QStringLiteral("Deposit/2026-12-17 14_30_12"));
    }
    app().postgres = false;
}

// A run whose connection to the server is lost says once what became of it and quits nothing:
// the server undid a run it lost, which can be run again and then posts once; a commit sent
// and never answered is looked for before anything is said.
TEST_F(DepositRunTest, ALostConnectionIsSaidOnceWithWhatBecameOfTheRun)
{
    addAccount(101, QStringLiteral("Lee"), QStringLiteral("F"), QStringLiteral("3.5"));
    addAccount(102, QStringLiteral("Ng"), QStringLiteral("P1"));
    FlakyConnection* server = FlakyConnection::installIn(store());
    using Became = ReportRuns::LostRun;
    // The statement that commits the run, used to pick the exact moment at which the connection
    // breaks.
    const QString commit = QStringLiteral("End Transaction PostDeposit");
    const struct {
        const char* name;
        std::function<void()> arrange;
        Became became;
    } cases[] = {
        {"down before the run", [&] { server->down(); }, Became::NotPosted},
        {"stopped at a posting, back at once",
         [&] { server->stopAt(QStringLiteral("UPDATE Students"), true); }, Became::NotPosted},
        {"stopped at the summary, still down",
         [&] { server->stopAt(QStringLiteral("INSERT INTO Summaries"), false); },
         Became::NotPosted},
        {"commit done, its answer lost", [&] { server->breakAt(commit, true, false); },
         Became::Posted},
        {"commit not done, its answer lost", [&] { server->loseUndoneAt(commit, false); },
         Became::NotPosted},
        {"commit unanswered, still down", [&] { server->breakAt(commit, true, true); },
         Became::Unknown},
    };
    // Indexed by the outcome's number, so the order has to stay that of the enumerators: not
    // posted, posted, unknown.
    const QString said[] = {QStringLiteral("The deposit report was not posted."),
                            QStringLiteral("The deposit report was posted."),
                            QStringLiteral("The deposit report may or may not have been posted.")};
    // Hides the fixture's file() for the rest of the test.
    const QString file = QStringLiteral("Deposit/2026-12-17 14_30_12");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("Delete from Meal"));
        exec(QStringLiteral("Delete from History"));
        addPending(QStringLiteral("101"), QStringLiteral("Lee, Ann"), QStringLiteral("20.00"));
        addPending(QStringLiteral("102"), QStringLiteral("Ng, Ann"), QStringLiteral("5.00"));
        QFile::remove(App().ExternalsLocation + file);
        QPointer<DepositReport> w = openReport();
        ASSERT_NE(w, nullptr);
        const QStringList before = tables();
        prompts->messages.clear();
        // The window was opened while the server still answered; even the case that is down from
        // the start loses it only now.
        c.arrange();
        // One message tells what became of the run. When the run was posted it takes the place of
        // the usual success message, and the print dialog and the confirmation follow as after any
        // posted run.
        prompts->onMessage();
        if (c.became == Became::Posted)
            prompts->onPrintDialog(false).onMessage(
                QStringLiteral("Deposit report completed successfully. Press OK to Continue!"));
        w->Continue1->click();
        EXPECT_EQ(prompts->pending(), 0);
        ASSERT_GE(prompts->messages.size(), 1);
        EXPECT_EQ(prompts->messages.size(), c.became == Became::Posted ? 2 : 1)
            << prompts->messages.join(u'|').toStdString();
        EXPECT_TRUE(prompts->messages.first().startsWith(said[int(c.became)]))
            << prompts->messages.first().toStdString();
        // A lost connection must not end the program.
        EXPECT_FALSE(prompts->quitCode.has_value());
        // The connection is restored before the tables are read. What they then hold is the truth
        // that the message is measured against.
        server->up();
        EXPECT_FALSE(db().inTransaction());
        // In the unknown case the commit did go through and only its answer was lost, so the
        // tables have changed although the program couldn't tell. Its message claims neither
        // outcome.
        EXPECT_EQ(tables() == before, c.became == Became::NotPosted);
        // Only a run known to be posted leaves its report.
        EXPECT_EQ(exists(file), c.became == Became::Posted);
        if (w)
            w->close();
        // A run that was not posted posts its deposits once when run again.
        if (c.became == Became::NotPosted) {
            // Run again on the restored connection with the same two deposits, which must give two
            // history rows and an empty queue. After an unknown outcome this isn't tried, since
            // the deposits may be posted already.
            w = openReport();
            expectCompletedRun(true);
            w->Continue1->click();
            EXPECT_EQ(value(QStringLiteral("Select count(*) from Meal")), QStringLiteral("0"));
            EXPECT_EQ(
                row(QStringLiteral("Select count(*) from History where TransDate = ?"), {stamp()}),
                QStringList({"2"}));
        }
    }
}

} // namespace
