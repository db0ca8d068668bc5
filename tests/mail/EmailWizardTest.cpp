// The letter writer driven through its entries as the other windows reach it: the modes, the
// templates, the recipient list, the log, and merged letters printed one a page.

#include "WizardFixture.h"
#include "support/UsualUmask.h"

#include "common/HTMLBodyViewer.h"

#include "common/Keyboard.h"
#include "common/Printing.h"

#include <QFile>
#include <QProgressBar>
#include <QTest>

namespace {

// A hand-off reuses the open window, so the steps of a test build on what the step before left in
// it. Rows go into the List Wizard's list with listRow first, then letters() hands them over.
class EmailWizardTest : public WizardFixture {
protected:
    // Letters to the List Wizard's list, as its "Letters" button hands them over.
    EmailWizard* letters()
    {
        // The mode is read from this flag at the hand-off, so it must be cleared first; the e-mail
        // tests set it to true in the same place.
        app().Emails = false;
        QList<EmailWizard::Recipient> rows;
        // Cells 1 and 2 hold the last and first name, so the row 101, Lee, Ann is handed over as
        // "Ann Lee". An empty list gives no rows and still opens the window.
        for (qint64 r = 0; r < list->ListCount(); ++r)
            rows.append({list->Cell(r, 0), list->Cell(r, 2) + ' ' + list->Cell(r, 1), QString()});
        EmailWizard::HandOff(QStringLiteral("Students"), rows);
        return EmailWizard::find();
    }
};

// One window goes through e-mail mode, letter mode and a family's pop-up, then is deleted and made
// again. The order matters: each step checks what the hand-off replaced, added to or left of the
// state before it.
TEST_F(EmailWizardTest, EachHandOffOpensTheWindowInItsMode)
{
    addTemplate(QStringLiteral("Welcome"), QStringLiteral("Hi <First>"));
    addAccount(101, QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("3"),
               QStringLiteral("ann@example.org"));
    listRow(QStringLiteral("101"), QStringLiteral("Lee"), QStringLiteral("Ann"));
    listRow(QStringLiteral("102"), QStringLiteral("Fox"), QStringLiteral("Bo"));

    // A student's e-mail pop-up: e-mail mode, its rows, the template loaded.
    EmailWizard::AccountHandOff(QStringLiteral("Students"), true,
                                EmailWizard::studentEmailRows(QStringLiteral("101"),
                                                              QStringLiteral("Ann Lee"),
                                                              QStringLiteral("ann@example.org")),
                                QStringLiteral("Welcome"));
    EmailWizard* w = EmailWizard::find();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Email Wizard"));
    EXPECT_EQ(w->Letter->height(), 515);
    EXPECT_FALSE(w->leftM->isVisibleTo(w));
    EXPECT_TRUE(w->BrowseAttachment->isVisibleTo(w));
    EXPECT_EQ(w->toSend->text(), QStringLiteral("1"));
    EXPECT_EQ(w->Subject->text(), QStringLiteral("Welcome"));
    EXPECT_EQ(w->letterText(), QStringLiteral("Hi <First>"));
    // A braced list needs one element type, so the casts bring the different widgets down to
    // QWidget.
    for (QWidget* b : {static_cast<QWidget*>(w->SendEmail), static_cast<QWidget*>(w->SendNext),
                       static_cast<QWidget*>(w->StepLetter), static_cast<QWidget*>(w->Save)})
        EXPECT_TRUE(b->isVisibleTo(w)) << b->objectName().toStdString();
    // The field menu follows the table handed over: 25 entries for Students here, 15 for Families
    // further down.
    EXPECT_EQ(w->AddField->count(), 25);

    // "Letters" on the open e-mail window: letter mode, the List Wizard's list.
    w->hide();
    EXPECT_EQ(letters(), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Letter Writer"));
    EXPECT_EQ(w->Letter->height(), 489);
    EXPECT_TRUE(w->leftM->isVisibleTo(w));
    EXPECT_FALSE(w->BrowseAttachment->isVisibleTo(w));
    EXPECT_FALSE(w->SpecialPOPUP1->isVisibleTo(w));
    // The list replaces the pop-up's row: had that stayed, 101 would be there twice.
    // AccountHandOff below adds instead, giving 101, 102 and 12.
    EXPECT_EQ(column(w->EmailTo, 0), QStringList({"101", "102"}));
    EXPECT_EQ(column(w->EmailTo, 1), QStringList({"Ann Lee", "Bo Fox"}));
    EXPECT_EQ(column(w->EmailTo, 2), QStringList({"", ""}));
    EXPECT_EQ(w->toSend->text(), QStringLiteral("2"));
    EXPECT_FALSE(app().EmailFromDataWnd);

    // A family's letter pop-up adds its row to those there; a template since removed
    // empties the editor and says so.
    exec(QStringLiteral("Delete from Letters"));
    prompts->onMessage(QStringLiteral("Could not retrieve letter."));
    EmailWizard::AccountHandOff(QStringLiteral("Families"), false,
                                {{QStringLiteral("12"), QStringLiteral("Pat Lee"), {}}},
                                QStringLiteral("Welcome"));
    EXPECT_EQ(column(w->EmailTo, 0), QStringList({"101", "102", "12"}));
    EXPECT_EQ(w->toSend->text(), QStringLiteral("3"));
    EXPECT_EQ(w->SearchType->text(), QStringLiteral("Families"));
    EXPECT_EQ(w->AddField->count(), 15);
    EXPECT_EQ(w->Subject->text(), QString());
    EXPECT_TRUE(app().EmailFromDataWnd);

    // Made afresh in letter mode from the account window: only its own row.
    delete w;
    addTemplate(QStringLiteral("Welcome"), QStringLiteral("Hi"));
    EmailWizard::AccountHandOff(QStringLiteral("Students"), false,
                                {{QStringLiteral("101"), QStringLiteral("Ann Lee"), {}}},
                                QStringLiteral("Welcome"));
    w = EmailWizard::find();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Letter Writer"));
    EXPECT_EQ(column(w->EmailTo, 0), QStringList{"101"});
    EXPECT_TRUE(w->Print->isVisibleTo(w));
    EXPECT_FALSE(w->SendEmail->isVisibleTo(w));
}

// Follows one template through its life. Each save or removal ends with an empty subject, so the
// template has to be chosen again before the next step can work on it.
TEST_F(EmailWizardTest, TemplatesAreChosenSavedReplacedAndRemoved)
{
    // No letters yet: nothing to say, the menu is empty.
    EmailWizard* w = letters();
    EXPECT_EQ(w->LetterPop->count(), 0);

    // A new template.
    w->Subject->setText(QStringLiteral("Balance due"));
    w->setLetterText(QStringLiteral("Dear <First>\r\rYou owe <Balance>."));
    prompts->onMessage(QStringLiteral("New template is saved."));
    w->Save->click();
    EXPECT_EQ(column(QStringLiteral("Select Subject || '|' || Letter from Letters")),
              QStringList{"Balance due|Dear <First>\r\rYou owe <Balance>."});
    // One stored template makes two entries, with the template itself at index 0; with none stored
    // the menu is empty, not down to one entry.
    EXPECT_EQ(w->LetterPop->count(), 2);
    EXPECT_EQ(w->Subject->text(), QString());
    EXPECT_FALSE(w->RemoveTemplate->isVisibleTo(w));

    // Chosen, changed and saved: replaced under a new ID, never doubled.
    choose(w, QStringLiteral("Balance due"));
    EXPECT_EQ(w->LetterPop->currentIndex(), 0);
    EXPECT_TRUE(w->RemoveTemplate->isVisibleTo(w));
    EXPECT_TRUE(w->Print->isVisibleTo(w));
    const QString firstId = w->LetterID->text();
    // End puts the cursor behind the last letter, so the "!" typed next is appended, and being a
    // key it also hides the buttons.
    QTest::keyClick(w->Subject, Qt::Key_End);
    EXPECT_FALSE(w->Print->isVisibleTo(w)); // any key hides the buttons
    QTest::keyClicks(w->Subject, QStringLiteral("!"));
    prompts->onMessage(QStringLiteral("Template was saved."));
    w->Save->click();
    // The subject has changed, so the old row could not be found by the new one; a single row left
    // shows that the chosen template was replaced. Its ID does not survive a save, so nothing may
    // hold on to it.
    EXPECT_EQ(column(QStringLiteral("Select Subject from Letters")), QStringList{"Balance due!"});
    EXPECT_NE(value(QStringLiteral("Select ID from Letters")), firstId);

    // Removal: cancelled keeps it, confirmed removes it.
    choose(w, QStringLiteral("Balance due!"));
    prompts->onQuestion(Prompt::Choice::Cancel);
    w->RemoveTemplate->click();
    EXPECT_EQ(value(QStringLiteral("Select count(*) from Letters")), QStringLiteral("1"));
    EXPECT_EQ(w->Subject->text(), QStringLiteral("Balance due!"));
    // Choice::Default is the answer that confirms the removal; Cancel, just before, left both the
    // row and the editor as they were.
    prompts->onQuestion(Prompt::Choice::Default);
    w->RemoveTemplate->click();
    EXPECT_EQ(value(QStringLiteral("Select count(*) from Letters")), QStringLiteral("0"));
    EXPECT_EQ(w->LetterPop->count(), 0);
    EXPECT_EQ(w->Subject->text(), QString());
    EXPECT_EQ(prompts->pending(), 0);
}

TEST_F(EmailWizardTest, RecipientsAreEditedAndRemovedByHand)
{
    addTemplate(QStringLiteral("T"), QStringLiteral("x"));
    for (int i = 0; i < 5; ++i)
        listRow(QString::number(100 + i), QStringLiteral("L%1").arg(i), QStringLiteral("F"));
    EmailWizard* w = letters();
    // The mouse events below aim at rectangles taken from the tree, which needs a window that is
    // shown and laid out.
    w->show();
    // Rows 1 and 3 are 101 and 103, which leaves 100, 102 and 104. Removal by this button is not
    // logged, unlike the double-click with Shift.
    w->EmailTo->topLevelItem(1)->setSelected(true);
    w->EmailTo->topLevelItem(3)->setSelected(true);
    w->SendQTY->click();
    EXPECT_EQ(column(w->EmailTo, 0), QStringList({"100", "102", "104"}));
    EXPECT_EQ(w->toSend->text(), QStringLiteral("3"));
    EXPECT_EQ(w->logText(), QString());

    // A double-click removes only with Shift held, the first selected row, logged.
    const QPoint at = w->EmailTo->visualItemRect(w->EmailTo->topLevelItem(1)).center();
    w->EmailTo->clearSelection();
    w->EmailTo->topLevelItem(1)->setSelected(true);
    QTest::mouseDClick(w->EmailTo->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(w->EmailTo->topLevelItemCount(), 3);
    // Stands in for the real keyboard. It is set for the whole program, so it is taken back right
    // after the call; otherwise later tests would run with Shift held.
    Keyboard::setShiftSource([] { return true; });
    // 102 and 104 are both selected, yet one call takes off just the first of them, 102, which the
    // log names as "F L2".
    w->EmailTo->topLevelItem(1)->setSelected(true);
    w->EmailTo->topLevelItem(2)->setSelected(true);
    w->EmailTo_DoubleClick();
    Keyboard::setShiftSource({});
    EXPECT_EQ(column(w->EmailTo, 0), QStringList({"100", "104"}));
    EXPECT_EQ(w->logText(), QStringLiteral("Removed: F L2\r"));
    EXPECT_EQ(w->toSend->text(), QStringLiteral("2"));

    // A click on the address opens it for editing and leaves the selection alone.
    w->EmailTo->clearSelection();
    const QRect cell = w->EmailTo->visualRect(w->EmailTo->model()->index(0, 2));
    QTest::mouseClick(w->EmailTo->viewport(), Qt::LeftButton, {}, cell.center());
    // An index widget on the address cell means that its editor is open.
    EXPECT_NE(w->EmailTo->indexWidget(w->EmailTo->model()->index(0, 2)), nullptr);
    EXPECT_TRUE(w->EmailTo->selectedItems().isEmpty());
}

TEST_F(EmailWizardTest, TheLogIsSavedNewestFirstAndAFailedSaveIsReported)
{
    // Stays in force to the end of the test, so it covers the moment the log file is created,
    // whose permissions are checked below.
    const UsualUmask umask;
    EmailWizard* w = letters();
    w->addLog(QStringLiteral("Sent to: a@example.org"));
    const QString path = documentsDir.filePath(QStringLiteral("Email Log.txt"));
    prompts->onSaveFile(path);
    w->BtnSaveLog->click();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString saved = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(saved.startsWith(QStringLiteral("Email Log From: ")));
    // The entry ends with its own return and the file adds a return and a line feed, hence the
    // odd-looking ending.
    EXPECT_TRUE(saved.endsWith(QStringLiteral("\r\rSent to: a@example.org\r\r\n")))
        << saved.toStdString();
    EXPECT_EQ(prompts->fileRequests.back().suggestedName, QStringLiteral("Email Log.txt"));
    EXPECT_TRUE(ownerOnly(path));

    // The folder does not exist, so the file cannot be created and the save has to fail.
    prompts->onSaveFile(documentsDir.filePath(QStringLiteral("no/such/folder/log.txt")));
    prompts->onMessage();
    w->BtnSaveLog->click();
    EXPECT_TRUE(prompts->messages.last().startsWith(QStringLiteral("The log could not be saved")));
    EXPECT_TRUE(w->logText().contains(QStringLiteral("Sent to: a@example.org")));
    // Each save writes its heading into the log on screen as well, the failed one included, which
    // makes two. The entries stay, so nothing is lost when a save fails.
    EXPECT_EQ(w->logText().count(QStringLiteral("Email Log From: ")), 2);
}

// Records the letter blocks a print run draws.
class BlockRecorder : public PageGraphics {
public:
    struct Block {
        QString text;
        QRect at;
    };
    // One block for each letter, in the order printed. The test empties this and sets pages back
    // to 1 before each run, since one recorder serves them all.
    std::vector<Block> blocks;
    // Starts at 1 because nextPage comes between letters, not before the first: three letters call
    // it twice and end at 3.
    int pages = 1;
    void setTextFont(const QString&) override {}
    void setBold(bool) override {}
    void setTextSize(int) override {}
    void drawText(const QString&, qint64, qint64) override {}
    double textWidth(const QString&) override { return 0; }
    void nextPage() override { ++pages; }
    void drawTextBlock(const QString& text, qint64 x, qint64 y, qint64 width,
                       qint64 height) override
    {
        blocks.push_back({text, QRect(int(x), int(y), int(width), int(height))});
    }
    void setPenWidth(qint64) override {}
    void setForeColor(const QColor&) override {}
    void drawLine(qint64, qint64, qint64, qint64) override {}
    void drawPicture(const QImage&, qint64, qint64) override {}
};

// Prints once to a PDF to check the text, then several times into a recorder to check where the
// block lies. Account 999 is listed but not stored, so each run that prints brings up a message
// about it and yields three letters from four rows.
TEST_F(EmailWizardTest, LettersPrintOneAPageAndSkipAccountsThatAreGone)
{
    addTemplate(QStringLiteral("Due"),
                QStringLiteral("Dear <First> <Last>\r\rYour balance is <Balance>. <b>Thanks</b>"));
    addAccount(101, QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("-3.5"));
    // Rounds to zero and must print as 0.00 without a minus sign. The check below includes the "is
    // " in front, so "-0.00" would fail it.
    addAccount(102, QStringLiteral("Bo"), QStringLiteral("Fox"), QStringLiteral("-0.001"));
    addAccount(103, QStringLiteral("Cy"), QStringLiteral("Ray"), QStringLiteral("1234.5"));
    for (const char* id : {"101", "999", "102", "103"})
        listRow(QLatin1String(id), QStringLiteral("L"), QStringLiteral("F"));
    EmailWizard* w = letters();
    choose(w, QStringLiteral("Due"));
    // One selected row does not narrow the run: the other letters are printed too.
    w->EmailTo->topLevelItem(2)->setSelected(true);

    const QString pdf = documentsDir.filePath(QStringLiteral("letters.pdf"));
    prompts->onPrintDialog(true, pdf);
    prompts->onMessage();
    w->Print->click();
    EXPECT_TRUE(prompts->messages.last().contains(QStringLiteral("999 F L")));
    // A form feed ends each page, so the empty piece after the last one is dropped before
    // counting.
    const QStringList pages = pdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 3);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Dear Ann Lee"))) << pages[0].toStdString();
    // Printed letters keep the template's bold markers as plain characters, unlike the mail, where
    // they turn into markup or are taken out.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Your balance is -3.50. <b>Thanks</b>")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Dear Bo Fox")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("is 0.00.")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("1234.50")));

    // The block for the margin fields.
    BlockRecorder recorder;
    Printing::setPageSink(&recorder);
    // x is 70 plus the left field, and the width is 468 less both fields but at least 72. "10" and
    // "-5" give x 80 and width 463. Fractions are cut at the end: "2.9" gives 72 and 465, from
    // 72.9 and 465.1, where cutting first would give 466. A field counts up to its first unfit
    // character, so "12abc" is 12 and "x1" is 0. "-500" and "968" leave a width of 0, raised to
    // 72.
    const struct {
        const char* left;
        const char* right;
        QRect block;
    } margins[] = {
        {"", "", {70, 70, 468, 720}},       {"10", "-5", {80, 70, 463, 720}},
        {"2.9", "", {72, 70, 465, 720}},    {"12abc", "x1", {82, 70, 456, 720}},
        {"300", "300", {370, 70, 72, 720}}, {"-500", "968", {-430, 70, 72, 720}},
    };
    for (const auto& m : margins) {
        w->leftM->setText(QLatin1String(m.left));
        w->RightM->setText(QLatin1String(m.right));
        recorder.blocks.clear();
        recorder.pages = 1;
        prompts->onPrintDialog(true);
        prompts->onMessage();
        w->PrintTestPrint();
        ASSERT_EQ(recorder.blocks.size(), 3u);
        EXPECT_EQ(recorder.pages, 3);
        EXPECT_EQ(recorder.blocks[0].at, m.block) << m.left << " " << m.right;
    }
    // The recorder is a local of this test, so the sink must be reset before it goes out of scope,
    // or later printing would use a dangling pointer.
    Printing::setPageSink(nullptr);

    // A cancelled dialog prints nothing.
    prompts->onPrintDialog(false);
    w->Print->click();
    EXPECT_EQ(prompts->pending(), 0);
}

TEST_F(EmailWizardTest, StepAndViewSampleMergeTheRowsInTurn)
{
    addTemplate(QStringLiteral("Due"), QStringLiteral("<First> owes <Balance>"));
    addAccount(101, QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("1"));
    addAccount(102, QStringLiteral("Bo"), QStringLiteral("Fox"), QStringLiteral("2"));
    EmailWizard* w = letters(); // an empty list: Step and View Sample do nothing
    choose(w, QStringLiteral("Due"));
    w->StepLetter->click();
    w->TestPrint_Action();
    EXPECT_EQ(w->letterText(), QStringLiteral("<First> owes <Balance>"));
    EXPECT_EQ(prompts->beeps, 0);

    listRow(QStringLiteral("101"), QStringLiteral("Lee"), QStringLiteral("Ann"));
    listRow(QStringLiteral("102"), QStringLiteral("Fox"), QStringLiteral("Bo"));
    // Hands the two new rows to the window that is already open; the chosen template stays loaded.
    letters();
    w->StepLetter->click();
    EXPECT_EQ(w->letterText(), QStringLiteral("Ann owes 1.00"));
    w->StepLetter->click();
    // After the first step the editor had no markers left, so the second letter can only come from
    // the template kept aside, not from the text on screen.
    EXPECT_EQ(w->letterText(), QStringLiteral("Bo owes 2.00"));
    EXPECT_EQ(prompts->beeps, 1);
    // The editor now holds Bo's merged letter and not the template, so saving is not offered.
    EXPECT_FALSE(w->Save->isVisibleTo(w));

    // View Sample merges the first row into what the editor holds.
    w->setLetterText(QStringLiteral("Hello <First>"));
    w->TestPrint_Action();
    EXPECT_EQ(w->letterText(), QStringLiteral("Hello Ann"));

    // Each student gets the dates of his own latest application, none when he has none,
    // whatever application was opened last elsewhere.
    exec(QStringLiteral("Insert into Application (ApplicationLink, ApplicationDate, "
                        "ApplicationMethod) values ('101', '2025-08-01', 'Paper'), "
                        "('101', '2026-01-15', 'Online'), ('103', '2026-02-01', 'Paper')"));
    app().ApplicationDate = QStringLiteral("1999-01-01");
    for (const char* expected : {"Ann: 2026-01-15 Online", "Bo:  "}) {
        // The merge overwrites the markers, so the text is put back on each pass. For Bo both
        // dates come out empty and leave the two blanks around them: "Bo:" and two spaces.
        w->setLetterText(QStringLiteral("<First>: <ApplicationDate> <ApplicationMethod>"));
        w->TestPrint_Action();
        EXPECT_EQ(w->letterText(), QLatin1String(expected));
        // View Sample takes the first row, so Ann's is removed to bring Bo up. takeTopLevelItem
        // passes ownership to the caller, hence the delete.
        delete w->EmailTo->takeTopLevelItem(0);
    }
}

// "View as HTML" shows the HTML body the merge sends: the template's markers are markup, the
// student's own text shows as typed, a "<script>" in it included.
TEST_F(EmailWizardTest, ViewAsHtmlEscapesTheStudentsTextAsTheSentMailDoes)
{
    addTemplate(QStringLiteral("Due"), QStringLiteral("Dear <First>\r\r<b>Owed</b> <Balance>"));
    // The markup is in the account, while the list row below just says Ann, so what is shown must
    // have been read from the account.
    addAccount(101, QStringLiteral("<script>x</script>Ann <b>Bo</b>"), QStringLiteral("Lee"),
               QStringLiteral("1"));
    listRow(QStringLiteral("101"), QStringLiteral("Lee"), QStringLiteral("Ann"));
    EmailWizard* w = letters();
    choose(w, QStringLiteral("Due"));
    w->TestPrint_Action();
    // Relies on the merge done by the call before, so the two must stay in this order.
    w->ViewHTML_Action();
    // Reads back what the viewer renders. Escaped tags come out as literal characters, while real
    // ones are gone, which is why the template's bold "Owed" appears without them.
    const QString shown = HTMLBodyViewer::instance()->HTMLViewer1->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("Dear <script>x</script>Ann <b>Bo</b>")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Owed 1.00"))) << shown.toStdString();
    HTMLBodyViewer::instance()->close();
}

} // namespace
