// The saved reports' windows and reprint: the Last Report Manager's lists and hand-offs, the
// deposit reprint read back from its PDF, and the year-end clearing window.

#include "MealReportFixture.h"

#include "reports/DepositFiles.h"
#include "reports/LastReport.h"
#include "reports/YearEndClearWnd.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextEdit>

namespace {

// The fixture writes saved-report files into the externals folder and reads the results back,
// either from the manager window's lists or from the text of a printed PDF. Dialog answers are
// queued on prompts before the call that asks for them. An answer still pending afterwards
// therefore means that the dialog never came.
class SavedReportsTest : public MealReportTest {
protected:
    // The folder name is appended straight to ExternalsLocation, so that path must already end in
    // a separator, and the folder must exist because opening a QFile creates no directories. With
    // no bytes given the file is empty, which is enough for a list that shows names.
    void save(const QString& folder, const QString& name, const QByteArray& bytes = {})
    {
        QFile file(app().ExternalsLocation + folder + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A last deposit report file of `records` entries (count text as given).
    QString depositFile(const QString& kind, int records, const QString& count)
    {
        QStringList lines{"2026-03-16", "Monday, March 16, 2026",
                          "2:00:00 PM", kind,
                          "12.5",       "",
                          "",           "",
                          "",           "",
                          "",           "",
                          "",           "",
                          "3",          "15.5",
                          count};
        for (int k = 1; k <= records; ++k)
            lines << QString::number(1000 + k) << QStringLiteral("Row %1").arg(k)
                  << QStringLiteral("5") << QStringLiteral("9.50");
        // The name is fixed, so a second call overwrites the first file, and a path returned
        // earlier then leads to the new content.
        const QString path =
            app().ExternalsLocation + QStringLiteral("Deposit/2026-03-16 14_00_00");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Lines end in CRLF, the last one included. The file is flushed and closed when the local
        // QFile is destroyed on return, before the caller uses the path.
        file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
        return path;
    }
    // Pages are separated by form feeds in the extracted text. In the deposit reprint, index 0 is
    // the summary page and index 1 the first page of the listing.
    static QStringList pdfPages(const QString& pdf)
    {
        return pdfText(pdf).split(QLatin1Char('\f'));
    }
    // The cast gives null both when no window is open under that name and when the open one is of
    // another class, so a non-null check covers both.
    LastReport* manager()
    {
        return qobject_cast<LastReport*>(WorkWindows::existing(QStringLiteral("LastReport")));
    }
};

TEST_F(SavedReportsTest, TheDepositReprintGivesItsPagesBack)
{
    // A listing page holds 105 rows, so 106 is the smallest count that reaches a second one: 1105
    // closes pages[1] and 1106 opens pages[2].
    const QString trial = depositFile(QStringLiteral("Trial"), 106, QStringLiteral("106"));
    const QString pdf = programFile(QStringLiteral("reprint.pdf"));
    // Opening the manager window sets this flag, as the next test checks. The reprint is called
    // directly here, so the test sets it by hand.
    app().LastReportFlag = true;
    prompts->onPrintDialog(true, pdf);
    EXPECT_TRUE(QZM::PrintLastDeposit(trial));
    const QStringList pages = pdfPages(pdf);
    ASSERT_GE(pages.size(), 3);
    const QString banner = QStringLiteral("DEPOSIT REPORT. . . . This a trial report");
    EXPECT_TRUE(pages[0].contains(banner)) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("106 ENTRIES")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Reduced-2")));
    // The file holds 12.5 and 15.5; the reprint writes amounts with two decimals.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("12.50")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("15.50")));
    EXPECT_TRUE(pages[1].contains(banner));
    // The listing's heading carries the saved run's date and time, not today's.
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Monday, March 16, 2026 2:00:00 PM")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("1105")));
    EXPECT_FALSE(pages[1].contains(QStringLiteral("1106")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("1106"))) << "row 106 begins listing page 2";
    // Which takes the kind from the file's fourth line.
    EXPECT_EQ(app().Which, QStringLiteral("Trial"));
    EXPECT_EQ(app().ReportName, QStringLiteral("DEPOSIT REPORT"));

    // A count of 0, a count that is no number, a count beyond the records it holds.
    for (const char* count : {"0", "none", "5000"}) {
        SCOPED_TRACE(count);
        const QString path = depositFile(QStringLiteral("Deposit Report"), 2, QLatin1String(count));
        prompts->onPrintDialog(true, pdf);
        EXPECT_TRUE(QZM::PrintLastDeposit(path));
        const QStringList printed = pdfPages(pdf);
        // The summary prints the count text as the file has it, even when it is the word none.
        EXPECT_TRUE(printed[0].contains(QLatin1String(count) + QStringLiteral(" ENTRIES")));
        EXPECT_FALSE(printed[0].contains(QStringLiteral("trial report")));
        // Record 1002 is the second and last in the file. Counts of 0 and none list no rows, while
        // 5000 lists the two that exist and stops at the end of the file.
        EXPECT_EQ(printed[1].contains(QStringLiteral("1002")), std::string_view(count) == "5000");
        // The work table keeps its fixed limit, whatever count the file claims.
        EXPECT_LE(app().Work.size(), size_t(App::kWorkRows));
    }

    // Cancelled: nothing printed, the values read stay; a missing file: a beep, nothing read.
    prompts->onPrintDialog(false);
    EXPECT_FALSE(QZM::PrintLastDeposit(trial));
    // Record 106 came from the first reprint. The files written since hold two records, so its row
    // is still as that first reading left it.
    EXPECT_EQ(app().Work[106][1], QStringLiteral("1106"));
    // Cleared first, so that a Which still empty afterwards proves that no header was read.
    app().Which.clear();
    const int beeps = prompts->beeps;
    // The path names the folder itself, which cannot be opened as a file.
    EXPECT_FALSE(QZM::PrintLastDeposit(app().ExternalsLocation + QStringLiteral("Deposit/")));
    EXPECT_EQ(prompts->beeps, beeps + 1);
    EXPECT_TRUE(app().Which.isEmpty());
}

TEST_F(SavedReportsTest, TheManagerListsByDateAndHandsFilesToTheirReprint)
{
    // Two files from the fixture's today, one from March of another year, one from October and one
    // whose name is no date. They tell the day filter from the month filter.
    for (const char* name : {"2026-03-16 09_00_00.txt", "2026-03-16 13_00_00.txt",
                             "2025-03-02 10_00_00.txt", "2026-10-01 10_00_00.txt", "notes.txt"})
        save(QStringLiteral("Lunch"), QLatin1String(name));
    // The launcher's button and the menu item open the one window, not a stand-in.
    About::instance()->LastReportMgrBtn->click();
    LastReport* window = manager();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(app().LastReportFlag);
    EXPECT_EQ(window->ReportsList->headerItem()->text(0), QStringLiteral("Meal Reports"));
    app()._ReportsLastReportManager_Action();
    // The menu item finds the window the button opened instead of making a second one.
    EXPECT_EQ(manager(), window);

    window->Lunch->Choose(0);
    EXPECT_EQ(window->ReportsList->headerItem()->text(0),
              QStringLiteral("Lunch Reports from Today"));
    EXPECT_EQ(column(*window->ReportsList, 0),
              (QStringList{"2026-03-16 09_00_00.txt", "2026-03-16 13_00_00.txt"}));
    window->Lunch->Choose(3); // March of every year
    EXPECT_EQ(window->ReportsList->headerItem()->text(0),
              QStringLiteral("Lunch Reports from March"));
    // Both files of March 2026 and the one of March 2025 match; the October file and notes.txt do
    // not.
    EXPECT_EQ(column(*window->ReportsList, 0).size(), 3);
    // The October file lies in the Lunch folder, so an empty list shows that Snack looks in its
    // own.
    window->Snack->Choose(10);
    EXPECT_EQ(window->ReportsList->topLevelItemCount(), 0);

    // Shift takes a row off the list only; a plain double-click hands the file on.
    window->Lunch->Choose(0);
    shift = true;
    doubleClickRow(*window->ReportsList, 0);
    // Shift must be released here, or the next double-click would take the row off instead of
    // handing the file on.
    shift = false;
    EXPECT_EQ(column(*window->ReportsList, 0), QStringList{"2026-03-16 13_00_00.txt"});
    EXPECT_TRUE(QFile::exists(app().ExternalsLocation + "Lunch/2026-03-16 09_00_00.txt"));
    // An empty file is no saved report: the meal reprint it reaches beeps and prints nothing.
    const int beeps = prompts->beeps;
    // Row 0 is now the 13:00 file, since the 9:00 one has left the list.
    doubleClickRow(*window->ReportsList, 0);
    EXPECT_EQ(prompts->beeps, beeps + 1);

    const QString deposit = depositFile(QStringLiteral("Deposit"), 1, QStringLiteral("1"));
    window->Deposit->Choose(0);
    EXPECT_EQ(window->Type, 2);
    EXPECT_EQ(column(*window->ReportsList, 0), QStringList{QFileInfo(deposit).fileName()});
    prompts->onPrintDialog(false);
    doubleClickRow(*window->ReportsList, 0);
    // The queued cancel was used up, so the double-click did reach the deposit reprint's print
    // dialog.
    EXPECT_EQ(prompts->pending(), 0) << "the deposit reprint asked for a printer";

    // The explanation shows only while the box is checked.
    window->RemoveOld->setChecked(true);
    EXPECT_EQ(window->width(), 650);
    window->RemoveOld->setChecked(false);
    EXPECT_EQ(window->width(), 431);
}

// The store deletes the folder and says so; the window ends the program.
TEST_F(SavedReportsTest, TheYearEndWindowEndsTheProgramOnceTheExternalsFolderIsGone)
{
    app().SetExternals();
    app()._UtilitiesYearEnd_Action();
    auto* window =
        qobject_cast<YearEndClearWnd*>(WorkWindows::existing(QStringLiteral("YearEndClearWnd")));
    ASSERT_NE(window, nullptr);
    // The default answer goes ahead with the deletion here, unlike the clearing confirmation,
    // where the default cancels. Question and message both come up inside click(), so both are
    // queued beforehand.
    prompts->onQuestion(Prompt::Choice::Default);
    prompts->onMessage(QStringLiteral("The DEZozurodev folder was deleted successfully! The "
                                      "program will now shut down. On restart, an empty "
                                      "externals folder will be created."));
    window->DeleteExternals->click();
    EXPECT_FALSE(QDir(app().ExternalsLocation).exists());
    // The exit is recorded by the prompts rather than carried out, which lets the test go on and
    // close the window.
    EXPECT_EQ(prompts->quitCode, 0);
    window->close();
}

TEST_F(SavedReportsTest, TheYearEndWindowExplainsConfirmsAndClears)
{
    store().UpdateTables();
    // Both values start above zero, so the zeros read at the end can only come from the clearing.
    store().RBData->execute(
        QStringLiteral("INSERT INTO Students (ID, Balance, Lunches) VALUES (1, 5, 9)"));
    // Set before the window opens, because its family box and family text are already settled when
    // it appears.
    app().FamilyBalance = false;
    app()._UtilitiesYearEnd_Action();
    auto* window =
        qobject_cast<YearEndClearWnd*>(WorkWindows::existing(QStringLiteral("YearEndClearWnd")));
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->ClearFamTotals->isEnabled());
    EXPECT_FALSE(window->StaticText5->isVisibleTo(window));
    EXPECT_TRUE(window->Explain->toPlainText().isEmpty());
    window->ClearTotals->setChecked(true);
    const QString explained = window->Explain->toPlainText();
    EXPECT_EQ(explained.count(QStringLiteral("\n\n")), 6) << "no family paragraphs";
    EXPECT_TRUE(explained.startsWith(QStringLiteral("ACCOUNT TOTALS will be cleared")));
    window->Clearbalance->setChecked(true);
    window->PostHistoryBalance->setChecked(true);
    // The string joins one digit for each ticked box, so three boxes give 127 and all eight give
    // 12345678.
    EXPECT_EQ(window->optionString(), QStringLiteral("127"));

    // Cancel is the default answer of the confirmation; then the clearing runs and closes.
    prompts->onQuestion(Prompt::Choice::Default);
    window->Clear->click();
    EXPECT_EQ(prompts->questions.back().alternateCaption, QStringLiteral("Clear Data"));
    EXPECT_TRUE(prompts->questions.back().explanation.contains(QStringLiteral("Clear Account "
                                                                              "Balance")));
    EXPECT_EQ(WorkWindows::existing(QStringLiteral("YearEndClearWnd")), window);
    prompts->onQuestion(Prompt::Choice::Alternate);
    window->Clear->click();
    // A closed window is deleted through a deferred event, which has to be delivered by hand here.
    // The old pointer is dead afterwards and is assigned anew below.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(WorkWindows::existing(QStringLiteral("YearEndClearWnd")), nullptr);
    // The inner SELECT is null when History is empty, so the .00 also shows that a history row was
    // posted.
    auto rows = store().RBData->select(QStringLiteral(
        "SELECT Balance, Lunches, (SELECT Amount FROM History) FROM Students WHERE ID = 1"));
    ASSERT_TRUE(rows && rows->rowCount() == 1);
    EXPECT_EQ(rows->text(0) + "|" + rows->text(1) + "|" + rows->text(2), QStringLiteral("0|0|.00"));

    // Every box with family accounts in use.
    app().FamilyBalance = true;
    app()._UtilitiesYearEnd_Action();
    window =
        qobject_cast<YearEndClearWnd*>(WorkWindows::existing(QStringLiteral("YearEndClearWnd")));
    // setChecked works on disabled boxes too, so this loop does not depend on which ones are
    // enabled.
    for (QCheckBox* box : window->findChildren<QCheckBox*>())
        box->setChecked(true);
    EXPECT_EQ(window->optionString(), QStringLiteral("12345678"));
    EXPECT_EQ(window->Explain->toPlainText().count(QStringLiteral("\n\n")), 8);
    window->close();
}

} // namespace
