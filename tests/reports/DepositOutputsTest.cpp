// What a deposit run leaves outside the data: the printed report (summary page, paging of the
// listing, trial and online-payment forms), the run backup and the last deposit report file,
// and what happens when their folders are missing.

#include "DepositReportFixture.h"

#include "common/BackupFile.h"
#include "common/RecordingGraphics.h"
#include "reports/DepositFiles.h"

namespace {

// Drives a real report window with scripted prompts and checks what it leaves behind on paper and
// on disk. Printed output goes to a recording page through the printing sink, so a test can ask
// for the text at an exact x, y and page number. Disk output is read back from the externals
// folder under names built from the fixed clock. The prompts a run will meet are queued before the
// call or click that starts it, and the shared application state decides margins, form and title.
class DepositOutputsTest : public DepositReportTest {
protected:
    // Report lines 1 to n as a posting loop leaves them.
    void fillWork(int n)
    {
        // Entries start at 1 and entry 0 is left alone. Entry k gets the ID 1000 + k, so a printed
        // ID tells its place in the list: 1052 is the 52nd entry.
        for (int k = 1; k <= n; ++k)
            app().Work[size_t(k)] = {QString(), QString::number(1000 + k),
                                     QStringLiteral("ann lee"), QStringLiteral("1.5"),
                                     QStringLiteral("2.00")};
    }
    // The report printed on a recording page through an accepted print dialog.
    void print(DepositReport* w, qint64 n)
    {
        // The sink is a plain pointer to this test's own page, so it is set just around the print
        // and cleared again before the page can go away.
        Printing::setPageSink(&page);
        prompts->onPrintDialog(true);
        w->DoDepositReport(n);
        Printing::setPageSink(nullptr);
    }
    // Gives the first text drawn at exactly this spot, or null when there is none. The pointer
    // leads into the page's own list, so it must not be kept across an assignment to page.
    const Drawn* at(qint64 x, qint64 y, int onPage) const
    {
        for (const Drawn& d : page.drawn) {
            if (d.kind == Drawn::Text && d.x == x && d.y == y && d.page == onPage)
                return &d;
        }
        return nullptr;
    }
    QString textAt(qint64 x, qint64 y, int onPage) const
    {
        const Drawn* d = at(x, y, onPage);
        // An empty spot gives a marker text, so a failed comparison shows what is wrong instead of
        // following a null pointer.
        return d ? d->text : QStringLiteral("<nothing>");
    }

    // Collects drawings across prints. A test that prints twice assigns a new one in between, or
    // page numbers and earlier texts would run on into the second check.
    RecordingGraphics page;
};

TEST_F(DepositOutputsTest, TheSummaryPageAndAListingPagedAt105And106Entries)
{
    // Both offsets are added to each position: a text that sits at 10, 10 without them is expected
    // at 30, 30 here, and the first listing row moves from 78 to 98.
    app().Horizontal = 20;
    app().Verticle = 20;
    QPointer<DepositReport> w = openReport();
    // The print routine is called directly, without the run behind the Continue button, so the
    // test sets the date and the amounts itself. Amounts not set here are expected as .00.
    w->ReportDate = QStringLiteral("2026-12-01 09:15:00");
    w->FreeAmt = QStringLiteral("12.5");
    w->Pay3Amt = QStringLiteral("-4");
    w->TotalDeposit = QStringLiteral("8.5");
    fillWork(106);
    print(w, 106);
    EXPECT_EQ(app().ReportName, QStringLiteral("DEPOSIT REPORT"));

    const QDateTime when(QDate(2026, 12, 1), QTime(9, 15));
    // Summary page: the offsets on every position, amounts ending at 200.
    EXPECT_EQ(textAt(30, 30, 1), QStringLiteral("DEPOSIT REPORT"));
    EXPECT_TRUE(at(30, 30, 1)->bold);
    EXPECT_EQ(textAt(30, 42, 1), QStringLiteral("Oak Hill School"));
    EXPECT_EQ(textAt(30, 54, 1), Dates::longDate(when.date()) + QStringLiteral("  ") +
                                     Dates::longTime(when.time()) + QString(10, QLatin1Char(' ')) +
                                     QStringLiteral("106 ENTRIES"));
    EXPECT_FALSE(at(30, 54, 1)->bold);
    const char* labels[] = {"Free",  "Reduced",     "Reduced-2",   "Pay 1", "Pay 2",    "Pay 3",
                            "Adult", "Child Guest", "Adult Guest", "Milk",  "Ala Carte"};
    // The eleven labels stand 12 apart, from 88 for Free to 208 for Ala Carte. An amount shares
    // its label's height: Pay 3 has index 5, so it is at 88 + 60 = 148.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(textAt(30, 88 + 12 * i, 1), QLatin1String(labels[i]));
    // Amounts are aligned on their right edge: 200 plus the offset of 20 is 220, less the width as
    // the recording page measures it. A wider amount therefore starts further left.
    const auto endsAt200 = [&](const QString& amount, qint64 y) {
        EXPECT_EQ(textAt(220 - qint64(page.textWidth(amount)), y, 1), amount) << y;
    };
    endsAt200(QStringLiteral("12.50"), 88);
    endsAt200(QStringLiteral(".00"), 100);
    endsAt200(QStringLiteral("-4.00"), 148);
    EXPECT_EQ(textAt(30, 242, 1), QStringLiteral("DEPOSIT TOTAL"));
    EXPECT_EQ(textAt(184, 242, 1), QStringLiteral("8.50"));
    EXPECT_TRUE(at(184, 242, 1)->bold);
    // This sentence belongs to the trial form and must not reach a regular report.
    EXPECT_EQ(page.find(QStringLiteral("True posting takes place on the regular report.")),
              nullptr);

    // Listing: 52 and 53 entries on its first page, the 106th opening the next one.
    EXPECT_EQ(textAt(30, 30, 2), QStringLiteral("DEPOSIT REPORT"));
    EXPECT_EQ(textAt(420, 66, 2), QStringLiteral("Entries = 106"));
    EXPECT_EQ(textAt(30, 98, 2), QStringLiteral("1001"));
    EXPECT_EQ(textAt(80, 98, 2), QStringLiteral("Ann Lee"));
    EXPECT_EQ(textAt(220 - qint64(page.textWidth(QStringLiteral("1.50"))), 98, 2),
              QStringLiteral("1.50"));
    // Row 52 of the left column is at 98 + 51 * 12 = 710. The right column starts again at the top
    // with entry 53 and goes one row further, to 722, which makes 52 + 53 = 105 entries.
    EXPECT_EQ(textAt(30, 98 + 51 * 12, 2), QStringLiteral("1052"));
    EXPECT_EQ(textAt(310, 98, 2), QStringLiteral("1053"));
    EXPECT_EQ(textAt(310, 98 + 52 * 12, 2), QStringLiteral("1105"));
    EXPECT_EQ(textAt(30, 98, 3), QStringLiteral("1106"));
    // The listing counts its own pages: the third sheet is its page 2, because the summary is not
    // counted.
    EXPECT_EQ(textAt(30, 66, 3), QStringLiteral("Page 2"));
    // The entry count is in the heading of the first listing page and is not repeated on the next.
    EXPECT_EQ(page.count(QStringLiteral("Entries = 106")), 1);
    EXPECT_EQ(page.page, 3);
    w->close();
}

TEST_F(DepositOutputsTest, TrialOnlinePaymentAndTwoPageForms)
{
    fillWork(2);
    const QString notice =
        QStringLiteral(". . . . This a trial report not to be used as an official report");

    // With two master pages the summary is printed twice, which moves the listing from page 2 to
    // page 3. That is why Free is counted twice below.
    app().Master2Pages = true;
    QPointer<DepositReport> w = openReport("ReportsTrialDeposit");
    w->ReportDate = stamp();
    print(w, 2);
    EXPECT_EQ(textAt(10, 10, 1), QStringLiteral("DEPOSIT REPORT") + notice);
    EXPECT_EQ(textAt(10, 10, 2), QStringLiteral("DEPOSIT REPORT") + notice);
    EXPECT_EQ(textAt(10, 700, 2),
              QStringLiteral("Balances on trial reports will not be acurate for second entries. "));
    EXPECT_EQ(textAt(10, 712, 1),
              QStringLiteral("True posting takes place on the regular report."));
    EXPECT_EQ(page.count(QStringLiteral("Free")), 2);
    EXPECT_EQ(textAt(10, 10, 3), QStringLiteral("DEPOSIT REPORT") + notice); // the listing
    // No offsets are set in this test, so the first row is at 78.
    EXPECT_EQ(textAt(10, 78, 3), QStringLiteral("1001"));
    w->close();

    // The online-payment form: its title, and amounts as they came, left at x + 160.
    app().Master2Pages = false;
    // A new recording starts again at the first page; otherwise the trial's texts would be found
    // at the same places.
    page = RecordingGraphics();
    w = openReport();
    // Set by hand after opening, because the window came from the regular command. The print then
    // takes the other title on both the summary and the listing.
    app().SIPdeposit = true;
    w->ReportDate = stamp();
    print(w, 2);
    EXPECT_EQ(textAt(10, 10, 1), QStringLiteral("SIP-DEPOSIT REPORT"));
    EXPECT_EQ(textAt(10, 10, 2), QStringLiteral("SIP-DEPOSIT REPORT"));
    // 170 is the left margin of 10 plus 160. The amount stays 1.5, where the regular listing
    // prints 1.50.
    EXPECT_EQ(textAt(170, 78, 2), QStringLiteral("1.5"));
    app().SIPdeposit = false;

    // A cancelled dialog prints nothing; the title is set all the same.
    app().ReportName = QStringLiteral("something else");
    page = RecordingGraphics();
    // The print helper accepts the dialog, so the cancelled case sets the sink and queues its
    // answer itself.
    prompts->onPrintDialog(false);
    Printing::setPageSink(&page);
    w->DoDepositReport(2);
    Printing::setPageSink(nullptr);
    EXPECT_TRUE(page.drawn.empty());
    EXPECT_EQ(app().ReportName, QStringLiteral("DEPOSIT REPORT"));
    w->close();
}

// A run dated back a day, printed, then reprinted from its file: the same pages, its summary
// dated as the report, its amounts ending in their column, its listing headed with the moment
// it was printed.
TEST_F(DepositOutputsTest, AReprintGivesThePagesTheRunPrinted)
{
    app().Horizontal = 20;
    app().Verticle = 20;
    addAccount(101, QStringLiteral("Lee"), QStringLiteral("R2"));
    addPending(QStringLiteral("101"), QStringLiteral("Lee, Ann"), QStringLiteral("12.5"),
               QStringLiteral("2026-12-16 08:00:00"), QStringLiteral("Cash"), 1,
               QStringLiteral("D"));
    QPointer<DepositReport> w = openReport();
    // The report takes its day from the calendar and its time from the clock: 2026-12-16 14:30:12.
    w->CalendarDate1->SetDate(QStringLiteral("2026-12-16"));
    Printing::setPageSink(&page);
    prompts->onMessage(QStringLiteral("The deposit report was posted successfully."));
    prompts->onPrintDialog(true).onMessage(
        QStringLiteral("Deposit report completed successfully. Press OK to Continue!"));
    w->Continue1->click();
    Printing::setPageSink(nullptr);
    // A copy, since page is replaced before the reprint. The two pages are one summary and one
    // listing.
    const RecordingGraphics run = page;
    ASSERT_EQ(run.page, 2);

    // Reprinted an hour later.
    Dates::setClock([] { return QDateTime(QDate(2026, 12, 17), QTime(15, 30, 12)); });
    page = RecordingGraphics();
    Printing::setPageSink(&page);
    prompts->onPrintDialog(true);
    app().LastReportFlag = true;
    // The file is named after the report date with the colons turned into underscores.
    ASSERT_TRUE(QZM::PrintLastDeposit(app().ExternalsLocation +
                                      QStringLiteral("Deposit/2026-12-16 14_30_12")));
    Printing::setPageSink(nullptr);
    // Gives a page's texts with their positions, such as 12.50@190,112, in drawing order.
    // Comparing two such lists checks wording, place and order together, but not bold type or
    // drawings other than text.
    const auto texts = [](const RecordingGraphics& g, int onPage) {
        QStringList out;
        for (const Drawn& d : g.drawn) {
            if (d.kind == Drawn::Text && d.page == onPage)
                out << QStringLiteral("%1@%2,%3").arg(d.text).arg(d.x).arg(d.y);
        }
        return out;
    };
    ASSERT_EQ(page.page, run.page);
    for (int onPage = 1; onPage <= run.page; ++onPage)
        EXPECT_EQ(texts(page, onPage), texts(run, onPage)) << onPage;
    // The summary shows the 16th, the day chosen in the calendar, while the listing below shows
    // the 17th, when the run was printed.
    EXPECT_TRUE(texts(page, 1).contains(Dates::longDate(QDate(2026, 12, 16)) + "  " +
                                        Dates::longTime(QTime(14, 30, 12)) + QString(10, ' ') +
                                        "1 ENTRIES@30,54"));
    EXPECT_TRUE(texts(page, 1).contains("Reduced-2@30,112"));
    // Status R2 puts the amount on the third label's line, 88 + 24 = 112. It ends at 220, so a
    // width of 30 starts it at 190.
    EXPECT_TRUE(texts(page, 1).contains("12.50@190,112"))
        << texts(page, 1).join('\n').toStdString();
    EXPECT_TRUE(texts(page, 2).contains(Dates::longDate(QDate(2026, 12, 17)) + "  " +
                                        Dates::longTime(QTime(14, 30, 12)) + "@30,54"));
}

TEST_F(DepositOutputsTest, TheBackupOfATrialRunAndTheFilesOfAnEmptyRun)
{
    app().ActLike = 2;
    addAccount(101, QStringLiteral("Lee"), QStringLiteral("F"));
    addPending(QStringLiteral("101"), QStringLiteral("Lee,\tAnn\r\nJr"), QStringLiteral("4"),
               QStringLiteral("2026-12-16 08:00:00"), QStringLiteral("Cash"), 3,
               QStringLiteral("D2"));
    QPointer<DepositReport> w = openReport("ReportsTrialDeposit");
    // A trial posts nothing, so the script expects no confirmation of posting, just the print
    // dialog and the completion.
    expectCompletedRun(false);
    w->Continue1->click();
    // A trial leaves 3 here, while the regular run at the end of this test leaves 0.
    EXPECT_EQ(app().MealPostError, 3);
    // A TAB or line break inside a value is a blank: the line keeps its eight fields.
    EXPECT_EQ(
        file(QStringLiteral("RptBackup/Deposit-2026-12-17 14_30_12.txt")),
        QStringLiteral("mealamt\tmealid\tmealname\tmealtrans\tmealtype\tMealDate\tTransNumber\t"
                       "AlaCarte\n"
                       "4.00\t101\tLee, Ann  Jr\t0\tT2\t2026-12-16 08:00:00\t3\tCash\n"));
    // The last report file keeps one value a line.
    const QStringList saved =
        file(QStringLiteral("Deposit/2026-12-17 14_30_12")).split(QStringLiteral("\r\n"));
    // 17 values, the last being the number of entries, then four for the one entry, four for the
    // printed-as block, and the empty piece after the final line break: 26.
    EXPECT_EQ(saved.size(), 17 + 4 + 4 + 1);
    EXPECT_EQ(saved.mid(21, 4), QStringList({"PRINTED AS", "DEPOSIT REPORT",
                                             Dates::longDate(QDate(2026, 12, 17)) + "  " +
                                                 Dates::longTime(QTime(14, 30, 12)),
                                             ""}))
        << "not printed: no moment for its listing";
    EXPECT_EQ(saved.value(3), QStringLiteral("Trial"));
    EXPECT_EQ(saved.value(4), QStringLiteral("4"));
    // A TAB may stay in the name here because a value has a line to itself. The carriage return
    // and line feed must go, and each becomes a blank.
    EXPECT_EQ(saved.mid(16, 5), QStringList({"1", "101", "Lee,\tAnn  Jr", "4.00", "4.00"}));
    // The trial leaves its deposit pending.
    EXPECT_EQ(value(QStringLiteral("Select count(*) from Meal")), QStringLiteral("1"));

    // An empty list: the backup holds its heading alone and no report file is left.
    exec(QStringLiteral("Delete from Meal"));
    // Removed to clear the trial's file, then made again, because a missing folder would bring up
    // an error message of its own.
    QDir(app().ExternalsLocation + QStringLiteral("Deposit")).removeRecursively();
    QDir().mkpath(app().ExternalsLocation + QStringLiteral("Deposit"));
    w = openReport();
    // With nothing to list, the run asks for no print dialog and gives no completion message.
    prompts->onMessage(QStringLiteral("The deposit report was posted successfully."));
    w->Continue1->click();
    EXPECT_EQ(app().MealPostError, 0);
    // The clock stands still, so this run meets the name of the trial's backup and takes the
    // ending -2.
    EXPECT_EQ(file(QStringLiteral("RptBackup/Deposit-2026-12-17 14_30_12-2.txt")),
              QString::fromUtf8(BackupFile::line(BackupFile::header())));
    EXPECT_TRUE(QDir(app().ExternalsLocation + QStringLiteral("Deposit")).isEmpty());
}

TEST_F(DepositOutputsTest, MissingFoldersStopARunBeforeItPostsOrAreReportedAfter)
{
    addAccount(101, QStringLiteral("Lee"), QStringLiteral("F"));
    addPending(QStringLiteral("101"), QStringLiteral("Lee, Ann"), QStringLiteral("4"));
    const QString externals = app().ExternalsLocation;

    // No last-report folder: said right after the commit.
    QDir(externals + QStringLiteral("Deposit")).removeRecursively();
    // The missing folder does not stop the run: it is told first, then the posting is confirmed
    // and the balance goes from 0 to 4.
    QPointer<DepositReport> w = openReport();
    prompts
        ->onMessage(QStringLiteral("We were unable to Save the Last Deposit Report.  Please report "
                                   "the problem to Ostrel"))
        .onMessage(QStringLiteral("The deposit report was posted successfully."))
        .onPrintDialog(false)
        .onMessage(QStringLiteral("Deposit report completed successfully. Press OK to Continue!"));
    w->Continue1->click();
    EXPECT_EQ(value(QStringLiteral("Select Balance from Students")), QStringLiteral("4"));

    // A last-report file that cannot be written: said right after the commit.
    QDir().mkpath(externals + QStringLiteral("Deposit/2026-12-17 14_30_12"));
    addPending(QStringLiteral("101"), QStringLiteral("Lee, Ann"), QStringLiteral("1"));
    w = openReport();
    // The first message may have any text, because its details come from the system; its beginning
    // is checked after the run.
    prompts->onMessage()
        .onMessage(QStringLiteral("We were unable to create the Last Deposit Report. Please report "
                                  "the error to Ostrel."))
        .onMessage(QStringLiteral("The deposit report was posted successfully."))
        .onPrintDialog(false)
        .onMessage(QStringLiteral("Deposit report completed successfully. Press OK to Continue!"));
    w->Continue1->click();
    // The run shows four messages, and the print dialog is not one of them, so the fourth from the
    // end is the first of this run.
    EXPECT_TRUE(prompts->messages.at(prompts->messages.size() - 4)
                    .startsWith(QStringLiteral("There was an error: ")));
    EXPECT_EQ(value(QStringLiteral("Select Balance from Students")), QStringLiteral("5"));
    EXPECT_FALSE(prompts->quitCode);

    // No backup folder, or no externals folder at all: the program quits before the run.
    addPending(QStringLiteral("101"), QStringLiteral("Lee, Ann"), QStringLiteral("2"));
    // Taken after the new deposit is added and before the run, so an equal copy afterwards proves
    // that the run changed no row.
    const QStringList before = tables();
    QDir(externals + QStringLiteral("RptBackup")).removeRecursively();
    w = openReport();
    prompts->onMessage(QStringLiteral("We were unable to create the backup file. The program will "
                                      "now quit. Try restarting the program and doing the deposit "
                                      "report one more time. If this problem continues, call "
                                      "Ostrel."));
    w->Continue1->click();
    EXPECT_EQ(prompts->quitCode, 1);
    EXPECT_EQ(tables(), before);
    EXPECT_TRUE(w->Continue1->isVisible());
    w->close();

    // Cleared so that the next check cannot pass on the code left by the quit above.
    prompts->quitCode.reset();
    QDir(externals).removeRecursively();
    w = openReport();
    prompts->onMessage(QStringLiteral("We were unable to DEZozurodev directory. The program will "
                                      "now quit. Try restarting the program and doing the deposit "
                                      "report one more time. If this problem continues, call "
                                      "Ostrel."));
    w->Continue1->click();
    EXPECT_EQ(prompts->quitCode, 1);
    EXPECT_EQ(tables(), before);
    // Quitting early must not leave a transaction open on the database.
    EXPECT_FALSE(db().inTransaction());
}

} // namespace
