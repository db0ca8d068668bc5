// The deposit report window: how each command opens it and what closing resets, the list's
// sort, references and deletions, the deposit file import and its run, and the online-payment
// run.

#include "DepositReportFixture.h"

#include "common/Keyboard.h"
#include "support/HttpsTestServer.h"

#include <QHeaderView>
#include <QImage>

namespace {

// Opens the report window by its menu commands or the online-payment button, works it by clicks,
// and compares the list, the database and the application state with what is expected. Rows come
// from the pending queue in Meal, from a deposit file written by the test, or from a local HTTPS
// server that plays the payment service. Each list row carries a tag, which is a rowid for queued
// deposits and empty or NoID for imported ones. Answers to dialogs have to be queued before the
// click that raises them, in the order in which they appear.
class DepositReportWindowTest : public DepositReportTest {
protected:
    // Clicks 5 pixels inside the heading's left and top edges. The position is taken relative to
    // the viewport, so it also holds when the list is scrolled sideways.
    static void clickHeading(SortableListbox* list, int column)
    {
        QHeaderView* header = list->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, 5));
    }
    static QString tag(const SortableListbox* list, int row)
    {
        return list->RowTag(row).toString();
    }
    // Whether any pixel of the row is drawn in red.
    static bool paintedRed(SortableListbox* list, int row)
    {
        // The list is drawn once into an image and the row's area is then searched pixel by pixel.
        const QImage image = list->viewport()->grab().toImage();
        const QRect area = list->RowRect(row);
        for (int y = area.top(); y <= area.bottom(); ++y) {
            // The row may be wider than the visible list, so the search stops at the image's last
            // column.
            for (int x = area.left(); x <= std::min(area.right(), image.width() - 1); ++x) {
                const QColor c = image.pixelColor(x, y);
                // A range and not one exact colour, since the smoothed edges of letters blend with
                // the background.
                if (c.red() > 180 && c.green() < 90 && c.blue() < 90)
                    return true;
            }
        }
        return false;
    }
    QString writeFile(const QByteArray& bytes)
    {
        // The name is the same at each call and the file is truncated, so a later file replaces
        // the earlier one. It is closed on return, which puts the bytes on disk before the window
        // reads them.
        const QString path = documentsFile(QStringLiteral("deposits.txt"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
};

TEST_F(DepositReportWindowTest, EachCommandOpensItsRunAndClosingResetsTheWindowState)
{
    // Acting as station 3, the window lists type D3. The D4 deposit of another station and the L3
    // lunch row must stay out, which leaves two of the four rows.
    app().ActLike = 3;
    // Added with 10 before 9, and as text 10 would also sort first, so the expected 9, 10 shows
    // that IDs are ordered as numbers.
    addPending(QStringLiteral("10"), QStringLiteral("Ten"), QStringLiteral("20"),
               QStringLiteral("2026-12-16 08:00:00"), QString(), 2, QStringLiteral("D3"));
    addPending(QStringLiteral("9"), QStringLiteral("Nine"), QStringLiteral("4.5"),
               QStringLiteral("2026-12-16 08:00:00"), QString(), 1, QStringLiteral("D3"));
    addPending(QStringLiteral("8"), QStringLiteral("Other station"), QStringLiteral("1"),
               QStringLiteral("2026-12-15 08:00:00"), QString(), 1, QStringLiteral("D4"));
    addPending(QStringLiteral("7"), QStringLiteral("A lunch"), QStringLiteral("Meal"),
               QStringLiteral("2026-12-15 08:00:00"), QString(), 1, QStringLiteral("L3"));
    // A marker, so that the empty path after closing proves that closing cleared it.
    app().BackupPath = QStringLiteral("somewhere");

    QPointer<DepositReport> w = openReport();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Deposit Report"));
    EXPECT_EQ(w->width(), 536);
    EXPECT_EQ(column(w->Dtable, 0), QStringList({"9", "10"}));
    EXPECT_EQ(column(w->Dtable, 2), QStringList({"4.50", "20.00"}));
    EXPECT_EQ(w->Dtable->heading(3), QStringLiteral("Entry Date"));
    // Columns 4 to 6 hold the transaction, number and reference. They are hidden but still filled,
    // and other tests read them through the list.
    for (int hidden = 4; hidden < 7; ++hidden)
        EXPECT_TRUE(w->Dtable->isColumnHidden(hidden));
    EXPECT_EQ(w->DepReport->text(), QStringLiteral("Deposit"));
    EXPECT_FALSE(w->DepReport->isVisible());
    EXPECT_FALSE(w->BtnImportDeposit->isVisible());
    EXPECT_TRUE(w->Continue1->isVisible());
    EXPECT_EQ(w->CalendarDate1->GetDate(), QStringLiteral("2026-12-17"));
    EXPECT_EQ(app().WhichWindow, 9);
    // Deposit entry is blocked while the report is open and must be released on closing, or no
    // deposit could be entered there afterwards.
    EXPECT_FALSE(DataEntryDeposit()->isEnabled());

    w->close();
    EXPECT_EQ(app().WhichWindow, 0);
    EXPECT_EQ(app().BackupPath, QString());
    EXPECT_FALSE(app().loadingBackup);
    EXPECT_FALSE(app().SIPdeposit);
    EXPECT_EQ(app().Which, QStringLiteral("Deposit"));
    EXPECT_FALSE(app().WndDepositReportT.isEmpty());
    EXPECT_EQ(app().D, 2);
    EXPECT_TRUE(DataEntryDeposit()->isEnabled());

    // A trial says so, as Trial Lunch does.
    w = openReport("ReportsTrialDeposit");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Trial Deposit"));
    EXPECT_EQ(w->DepReport->text(), QStringLiteral("Trial"));
    // A trial lists the same two pending rows as the regular report.
    EXPECT_EQ(w->Dtable->ListCount(), 2);
    w->close();

    w = openReport("UtilitiesImportDeposit");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Deposit Report"));
    EXPECT_EQ(w->DepReport->text(), QStringLiteral("Deposit Report"));
    // The import starts empty although the queue holds rows: its list is filled from a file alone.
    EXPECT_EQ(w->Dtable->ListCount(), 0);
    EXPECT_TRUE(w->BtnImportDeposit->isVisible());
    w->close();
    // The import flag outlives the window, so the regular command that follows has to open as a
    // queue report in spite of it, with its rows and without the import button.
    EXPECT_TRUE(app().ImportDepositFlag);
    EXPECT_EQ(app().Which, QStringLiteral("Deposit Report"));

    w = openReport();
    EXPECT_FALSE(w->BtnImportDeposit->isVisible());
    EXPECT_EQ(w->Dtable->ListCount(), 2);
}

TEST_F(DepositReportWindowTest, RowsSortByIdAndAShiftDoubleClickDeletesExactlyItsRow)
{
    const QString when = QStringLiteral("2026-12-16 08:00:00");
    // Four rows, of which the two with ID 9 are alike in every value. Nothing but the rowid tells
    // them apart.
    addPending(QStringLiteral("10"), QStringLiteral("Ten"), QStringLiteral("1.00"), when,
               QStringLiteral("Check# 7"));
    addPending(QStringLiteral("9"), QStringLiteral("Nine"), QStringLiteral("2.00"), when);
    addPending(QStringLiteral("F3"), QStringLiteral("Family"), QStringLiteral("3.00"), when);
    addPending(QStringLiteral("9"), QStringLiteral("Nine"), QStringLiteral("2.00"), when);
    QPointer<DepositReport> w = openReport();
    ASSERT_EQ(w->Dtable->ListCount(), 4);

    // By the ID's number, rising, at every click (F3 reads as 0); each row keeps its rowid.
    const auto rowidsFollow = [&] {
        // Looks up the rowid kept in each row's tag and compares the ID found there with the one
        // shown. A sort that moved the cells without their tags would fail here, and a later
        // deletion would hit the wrong row.
        for (int r = 0; r < w->Dtable->ListCount(); ++r)
            EXPECT_EQ(value(QStringLiteral("Select MealID from Meal where rowid = ?"),
                            {tag(w->Dtable, r)}),
                      w->Dtable->Cell(r, 0))
                << r;
    };
    // A second click must give the same rising order; a heading that switched direction would put
    // 10 first.
    for (int click = 0; click < 2; ++click) {
        clickHeading(w->Dtable, 0);
        EXPECT_EQ(column(w->Dtable, 0), QStringList({"F3", "9", "9", "10"}));
        rowidsFollow();
    }
    clickHeading(w->Dtable, 1);
    EXPECT_EQ(column(w->Dtable, 1), QStringList({"Family", "Nine", "Nine", "Ten"}));
    rowidsFollow();

    prompts->onMessage(QStringLiteral("Reference:\rCheck# 7"));
    // A plain double click shows the reference. Sorted by name, Ten is in row 3 and is the one row
    // that has a reference.
    doubleClick(w->Dtable, 3);
    const int beeps = prompts->beeps;
    // Row 0 has no reference and -1 is no row at all. Both just beep, which makes two beeps.
    doubleClick(w->Dtable, 0);
    doubleClick(w->Dtable, -1);
    EXPECT_EQ(prompts->beeps, beeps + 2);

    // With Shift held, a double click asks about deleting instead of showing the reference.
    Keyboard::setShiftSource([] { return true; });
    prompts->onQuestion(Prompt::Choice::Cancel);
    doubleClick(w->Dtable, 2);
    EXPECT_EQ(prompts->questions.back().explanation,
              QStringLiteral("Account ID = 9\rAccount Name = Nine\rDeposit = 2.00\r"));
    EXPECT_EQ(prompts->questions.back().defaultCaption, QStringLiteral("Delete Entry"));
    EXPECT_EQ(value(QStringLiteral("Select count(*) from Meal")), QStringLiteral("4"));

    // Both tags are read before the deletion, while the two rows are still in the list.
    const QString twin = tag(w->Dtable, 2);
    const QString other = tag(w->Dtable, 1);
    prompts->onQuestion(Prompt::Choice::Default);
    doubleClick(w->Dtable, 2); // the second of the twins
    // The surviving rowid must be the other twin's. A delete by ID or by values would have removed
    // both.
    EXPECT_EQ(column(QStringLiteral("Select rowid from Meal where MealID = '9'")),
              QStringList{other});
    EXPECT_NE(twin, other);
    EXPECT_EQ(column(w->Dtable, 0), QStringList({"F3", "9", "10"}));

    // Posted at another station meanwhile: the store keeps nothing to delete, the row stays.
    exec(QStringLiteral("Delete from Meal where MealID = 'F3'"));
    // The deletion is confirmed but finds no row in the table, so a message of any text follows.
    prompts->onQuestion(Prompt::Choice::Default).onMessage();
    doubleClick(w->Dtable, 0);
    EXPECT_EQ(w->Dtable->ListCount(), 3);
    // Of the four rows, one twin was deleted through the window and F3 by the test, while the list
    // still shows three.
    EXPECT_EQ(value(QStringLiteral("Select count(*) from Meal")), QStringLiteral("2"));

    w->close();
    EXPECT_EQ(app().D, 2);
}

TEST_F(DepositReportWindowTest, TheImportReadsEachLineOfADepositFile)
{
    addAccount(101, QStringLiteral("Lee"), QStringLiteral("F"));
    // Family 12 serves F12 and f12 below, so the letter may be in either case. The number
    // 12345678901 does not fit in 32 bits and is the first eleven digits of the long ID in the
    // file.
    exec(QStringLiteral("Insert into Families (FamilyID, Last) values (12, 'Lee'), "
                        "(12345678901, 'Big')"));
    // A pending deposit that the import must neither list nor change; it is checked at the end.
    addPending(QStringLiteral("101"), QStringLiteral("Queue"), QStringLiteral("1.00"));
    QPointer<DepositReport> w = openReport("UtilitiesImportDeposit");
    // The first line is a heading and gives no row. The others cover fields beyond the seventh,
    // fields left out at the end, quotes inside a name, blanks after the commas, a name with a Mac
    // Roman byte, an amount with a dollar sign and thousands comma, and one that is not a number.
    const QByteArray lines[] = {
        "\"Amount\",\"Reference\",\"ID\",\"Name\",\"Trans\",\"Date\",\"Number\",\"Extra\"",
        "\"20\",\"Check# 5\",\"101\",\"Lee, Ann\",\"0\",\"2026-12-01 08:00:00\",\"3\",\"x\",\"y\"",
        "\"5\",\"Cash\",\"F12\",\"Lee, Pat\",\"0\",\"2026-12-02\",\"1\"",
        "\"5\",\"Card\",\"f12\",\"Lee, \"Pat\"\",\"0\"",
        "\"1\", \"x\", \"101\"",
        "\"7\",\"\",\"F123456789012345\",\"Big\"",
        "\"2\",\"\",\"555\",\"Caf\x8e\"",
        "\"$1,250.00\",\"\",\"101\",\"Lee\"",
        "\"abc\",\"\",\"101\",\"Lee\"",
    };
    QByteArray bytes;
    // A lone carriage return ends each line here. Other files in these tests use a line feed or
    // both characters, so the three forms have to be read.
    for (const QByteArray& line : lines)
        bytes += line + '\r';
    const QString path = writeFile(bytes);

    prompts->onOpenFile(path);
    w->BtnImportDeposit->click();
    // The list has another order than the file: "20","Check# 5","101","Lee, Ann" becomes 101, Lee,
    // Ann, 20.00, with the reference last. NoID marks an unknown account, and also the amount abc,
    // although account 101 exists. The line with blanks after its commas is not split: it lands
    // whole in the amount and has no ID.
    const struct {
        QStringList cells;
        const char* tag;
    } expected[] = {
        {{"101", "Lee, Ann", "20.00", "2026-12-01 08:00:00", "0", "3", "Check# 5"}, ""},
        {{"F12", "Lee, Pat", "5.00", "2026-12-02", "0", "1", "Cash"}, ""},
        {{"f12", "Lee, Pat", "5.00", "", "0", "", "Card"}, ""},
        {{"", "", "1, x, 101", "", "", "", ""}, "NoID"},
        {{"F123456789012345", "Big", "7.00", "", "", "", ""}, ""},
        {{"555", "Caf\u00e9", "2.00", "", "", "", ""}, "NoID"},
        {{"101", "Lee", "1250.00", "", "", "", ""}, ""},
        {{"101", "Lee", "abc", "", "", "", ""}, "NoID"},
    };
    // Stops the test on a wrong count, because the loop below reads the list by row number.
    ASSERT_EQ(w->Dtable->ListCount(), int(std::size(expected)));
    for (int r = 0; r < int(std::size(expected)); ++r) {
        QStringList cells;
        for (int c = 0; c < 7; ++c)
            cells << w->Dtable->Cell(r, c);
        EXPECT_EQ(cells, expected[r].cells) << r;
        EXPECT_EQ(tag(w->Dtable, r), QLatin1String(expected[r].tag)) << r;
    }
    // Row 5 is account 555, which does not exist, so it is tagged NoID and drawn in red; row 0 is
    // in order and is not.
    EXPECT_TRUE(paintedRed(w->Dtable, 5));
    EXPECT_FALSE(paintedRed(w->Dtable, 0));
    EXPECT_EQ(app().MealPostError, 0);
    EXPECT_EQ(w->ReportDate, stamp());

    // The list is emptied first, also when no file is chosen; a file that is gone is no error.
    w->CalendarDate1->SetDate(QStringLiteral("2026-12-01"));
    // Set to an error first, so that the 0 below shows that the import resets it.
    app().MealPostError = 1;
    // An empty path stands for a file dialog that was cancelled.
    prompts->onOpenFile(QString());
    w->BtnImportDeposit->click();
    EXPECT_EQ(w->Dtable->ListCount(), 0);
    EXPECT_EQ(app().MealPostError, 0);
    // The day comes from the calendar and the time from the clock, and both are read again at each
    // import.
    EXPECT_EQ(w->ReportDate, QStringLiteral("2026-12-01 14:30:12"));
    prompts->onOpenFile(documentsFile(QStringLiteral("missing.txt")));
    w->BtnImportDeposit->click();
    EXPECT_EQ(w->Dtable->ListCount(), 0);
    // A heading alone gives no rows.
    prompts->onOpenFile(writeFile(lines[0] + "\r\n"));
    w->BtnImportDeposit->click();
    EXPECT_EQ(w->Dtable->ListCount(), 0);
    w->close();
    EXPECT_EQ(value(QStringLiteral("Select MealName from Meal")), QStringLiteral("Queue"));
}

TEST_F(DepositReportWindowTest, AnImportRunPostsEachNewDepositOnceAndLeavesTheQueue)
{
    addAccount(101, QStringLiteral("Lee"), QStringLiteral("F"), QStringLiteral("1"));
    exec(QStringLiteral("Insert into Families (FamilyID, First, Last, Family_Amt, Status) values "
                        "(12, 'Pat', 'Lee', 0, 'R')"));
    // The same account, amount, dates and reference as the 7.00 deposit in the file below, which
    // must therefore be refused as posted before.
    addHistory(101, QStringLiteral("D"), QStringLiteral("7.00"), QStringLiteral("2026-11-01"),
               QStringLiteral("2026-11-01 09:00:00"), QStringLiteral("Old"));
    addPending(QStringLiteral("101"), QStringLiteral("Queue"), QStringLiteral("9.00"));
    QPointer<DepositReport> w = openReport("UtilitiesImportDeposit");
    // Of the four deposits two can post. Account 999 does not exist, and the one for 7.00 is
    // already in the history.
    prompts->onOpenFile(
        writeFile("heading\n"
                  "\"20\",\"Check# 5\",\"101\",\"Lee, Ann\",\"0\",\"2026-12-01 08:00:00\",\"3\"\n"
                  "\"5\",\"\",\"999\",\"Nobody\",\"0\",\"2026-12-01 08:00:00\",\"4\"\n"
                  "\"7\",\"Old\",\"101\",\"Lee, Ann\",\"0\",\"2026-11-01 09:00:00\",\"1\"\n"
                  "\"5\",\"Cash\",\"F12\",\"Lee, Pat\",\"0\",\"2026-12-01 08:00:00\",\"5\"\n"));
    w->BtnImportDeposit->click();
    ASSERT_EQ(w->Dtable->ListCount(), 4);

    // The refused rows are told after the commit, with the report.
    prompts->onMessage(QStringLiteral("The deposit report was posted successfully."))
        .onMessage()
        .onPrintDialog(false)
        .onMessage(QStringLiteral("Deposit report completed successfully. Press OK to Continue!"));
    w->Continue1->click();
    EXPECT_EQ(app().MealPostError, 0);
    // Messages count from 0, so 1 is the second one, shown after the posting is confirmed.
    const QString refused = prompts->messages.value(1);
    EXPECT_TRUE(refused.startsWith(QStringLiteral("These deposits were not posted:")));
    EXPECT_TRUE(refused.contains(QStringLiteral("999  Nobody  5.00")));
    EXPECT_TRUE(refused.contains(QStringLiteral("posted before")));
    // The student goes from 1 to 1 + 20 = 21 and the family from 0 to 5. The refused 7.00 is in
    // neither.
    EXPECT_EQ(value(QStringLiteral("Select Balance from Students")), QStringLiteral("21"));
    EXPECT_EQ(value(QStringLiteral("Select Family_Amt from Families")), QStringLiteral("5"));
    // The old entry is there once, and the family's deposit is kept under 12, without the F.
    EXPECT_EQ(column(QStringLiteral("Select HistoryID || ' ' || Amount || ' ' || AlaCarte from "
                                    "History order by rowid")),
              QStringList({"101 7.00 Old", "101 20.00 Check# 5", "12 5.00 Cash"}));
    // The status decides the column: F puts 20 under Free, R puts the family's 5 under Reduced,
    // and the total is 25.
    EXPECT_EQ(row(QStringLiteral("Select Free, Reduced, Total from Summaries")),
              QStringList({"20", "5", "25"}));
    EXPECT_EQ(value(QStringLiteral("Select MealName || ' ' || MealAmt from Meal")),
              QStringLiteral("Queue 9.00"));
    // The fourth value of the report file is the text that the import window carries in DepReport;
    // a trial has Trial in this place.
    EXPECT_EQ(
        file(QStringLiteral("Deposit/2026-12-17 14_30_12")).split(QStringLiteral("\r\n")).value(3),
        QStringLiteral("Deposit Report"));
}

TEST_F(DepositReportWindowTest, OnlinePaymentsWithNoMerchantSaySoAndOpenNothing)
{
    // Both values count as no merchant. The message must come before any window opens and before
    // the online-payment flag is set, since no closing window would clear it.
    for (const char* merchant : {"", "0"}) {
        app().MerchantID = QString::fromLatin1(merchant);
        prompts->onMessage(QStringLiteral(
            "Online payments (SIP) are not set up. Enter the Merchant ID and Merchant Code under "
            "Secure Instant Pay Information on the Special page of Preferences."));
        About::instance()->SIPBtn_Action();
        EXPECT_EQ(WorkWindows::existing(QStringLiteral("DepositReport")), nullptr) << merchant;
        EXPECT_FALSE(app().SIPdeposit);
    }
}

TEST_F(DepositReportWindowTest, AnOnlinePaymentRunPostsKeepsItsSkippedRowsAndRecordsItsCutOff)
{
    addAccount(101, QStringLiteral("Lee"), QStringLiteral("P2"));
    addPending(QStringLiteral("102"), QStringLiteral("Queue"), QStringLiteral("3.00"));
    // The payment service, answering the payment query with two payments.
    HttpsTestServer service;
    // Two payments as lines of TAB-separated fields. Account 101 exists and 999 does not, so the
    // run can post the first and has to ask about the second.
    service.answer(200,
                   "12345\t101\tx\tSIP-777\tx\tLee, Ann\tx\t20.00\tx\tx\t2026-12-17 13:00:00\r\n"
                   "12346\t999\tx\tSIP-778\tx\tGone, Kid\tx\t5.00\tx\tx\t2026-12-17 13:05:00\r\n");
    // The server must be running before its port is read for the host setting.
    ASSERT_TRUE(service.start());
    app().Installation.sipHost = QStringLiteral("localhost:") + QString::number(service.port());
    // The client is given the test server's own certificate authority, without which the TLS
    // connection to localhost would be refused.
    app().Installation.sipCertificateAuthorities = service.caFile();
    // Without a merchant the button would only show the message checked in the test above.
    app().MerchantID = QStringLiteral("4411");
    app().SIPLast = QStringLiteral("2026-12-10 10:00:00");
    About::instance()->SIPBtn_Action();
    QPointer<DepositReport> w =
        shown<DepositReport>(WorkWindows::existing(QStringLiteral("DepositReport")));
    ASSERT_NE(w, nullptr);
    // One request is required before it is read by index. Its start date is the day of the last
    // cut-off, 2026-12-10, and its end date is the clock's day.
    ASSERT_EQ(service.requests().size(), 1);
    EXPECT_TRUE(service.requests()[0].body.contains("StartDate=2026-12-10&EndDate=2026-12-17"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("SIP DEPOSIT REPORT"));
    EXPECT_EQ(column(w->Dtable, 6), QStringList({"SIP-777", "SIP-778"}));
    EXPECT_TRUE(app().SIPdeposit);
    EXPECT_EQ(app().Which, QStringLiteral("Deposit"));

    const QString pdf = documentsFile(QStringLiteral("sip.pdf"));
    // The question concerns the payment for 999, and this answer skips it and lets the run go on.
    prompts->onQuestion(Prompt::Choice::Alternate)
        .onMessage(QStringLiteral("The deposit report was posted successfully."))
        .onPrintDialog(true, pdf)
        .onMessage(QStringLiteral("Deposit report completed successfully. Press OK to Continue!"));
    w->Continue1->click();
    EXPECT_EQ(app().MealPostError, 0);
    // The history holds the one posted payment, under its payment reference.
    EXPECT_EQ(value(QStringLiteral("Select AlaCarte from History")), QStringLiteral("SIP-777"));
    // The skipped payment waits in the queue; the queue's own row was not touched.
    EXPECT_EQ(column(QStringLiteral("Select MealType || ' ' || MealID || ' ' || MealAmt || ' ' "
                                    "|| coalesce(AlaCarte, '') from Meal order by rowid")),
              QStringList({"D 102 3.00 ", "D 999 5.00 SIP-778"}));
    // The moment of the run becomes the new cut-off, in the preferences table, in memory and on
    // the button's window alike. The next query takes its start date from it.
    EXPECT_EQ(value(QStringLiteral("Select PValue from Prefs where PNumber = '412'")), stamp());
    EXPECT_EQ(app().SIPLast, stamp());
    EXPECT_EQ(About::instance()->SIPBtn->text(), QStringLiteral("SIP"));
    EXPECT_EQ(About::instance()->SIPLast->text(), stamp());
    // The run itself clears the flag, so a later regular report is not printed under the
    // online-payment title.
    EXPECT_FALSE(app().SIPdeposit);
    // Status P2 counts the 20 under Pay2. The skipped 5.00 is not in the total.
    EXPECT_EQ(row(QStringLiteral("Select Pay2, Total from Summaries")), QStringList({"20", "20"}));
    // The accepted dialog printed into a PDF file, whose text is read back to check the title.
    const QString printed = pdfText(pdf);
    EXPECT_TRUE(printed.contains(QStringLiteral("SIP-DEPOSIT REPORT"))) << printed.toStdString();

    // Nothing new (the first is posted, the second waits in the queue): the report says so
    // and its list stays empty.
    prompts->onMessage(QStringLiteral("There are no new SIP deposits to process at this time."));
    About::instance()->SIPBtn_Action();
    w = qobject_cast<DepositReport*>(WorkWindows::existing(QStringLiteral("DepositReport")));
    ASSERT_NE(w, nullptr);
    // The window does open in this case, unlike with no merchant, but with no rows.
    EXPECT_EQ(w->Dtable->ListCount(), 0);
}

} // namespace
