// The commands behind the menu items: what each writes into the application, the window it
// opens and what that window reads when it is made, and the messages of the utilities.

#include "MenuFixture.h"

#include "app/App.h"
#include "common/Dates.h"
#include "common/Windows.h"
#include "lists/Lists.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QPointer>
#include <QFile>
#include <QPrinter>
#include <gtest/gtest-spi.h>

namespace {

using Action = bool (App::*)();

// Commands are held as pointers to members of App, so one table can drive many of them through the
// same checks. The two lock helpers work on the Students row with ID -1, whose Track is the record
// lock that the reset command clears.
class MenuCommandsTest : public MenuTest {
protected:
    bool run(Action action) { return (App().*action)(); }
    // The data file has to exist before the store opens it. A null track leaves the table without
    // a row for ID -1, which is a different case from a row whose Track says there is no lock.
    void openStoreWithLock(const char* track)
    {
        createDataFile();
        openStore();
        if (track)
            store().RBData->execute(
                QStringLiteral("INSERT INTO Students (ID, Track) VALUES (-1, ?)"),
                {QString::fromLatin1(track)});
    }
    // This reads through a connection of its own, so it sees what was written to the data file and
    // not what the application holds in memory. Without a result it gives an empty string, which
    // equals neither of the values the tests expect, '-1' and '0'.
    QString lockTrack()
    {
        auto rows = connectTo(QStringLiteral("QZD2011.kvb"))
                        ->select(QStringLiteral("SELECT Track FROM Students WHERE ID = -1"));
        return rows ? rows->field(0).toString() : QString();
    }
};

// The fields are set to known values before each command, so the table tells a written value from
// an untouched one. Families, for example, expects WhichWindow 77, the seed itself, because that
// command does not write it.
TEST_F(MenuCommandsTest, DataEntryOpensItsWindow)
{
    struct Case {
        Action action;
        const char* window;
        const char* trans;
        const char* transaction;
        qint64 whichWindow;
        const char* title; // empty: the window keeps its own
        // RebuildMealFlag starts true for each case. Lunch and Breakfast clear it, while Snack and
        // the windows that are not meal registers leave it as it was.
        bool rebuildAfter;
    };
    const Case cases[] = {
        {&App::_DataEntryLunch_Action, "Lunch", "L", "Lunch", 1, "Lunch Transactions", false},
        {&App::_DataEntryBreakfast_Action, "Lunch", "B", "Breakfast", 1, "Breakfast Transactions",
         false},
        {&App::_DataEntrySnack_Action, "Lunch", "S", "Snack", 1, "Snack Transactions", true},
        {&App::_DataEntryDeposit_Action, "Deposit", "D", "", 8, "", true},
        {&App::_DataEntryAccountData_Action, "Data", "", "", 2, "", true},
        {&App::_DataEntryFamilyManager_Action, "Families", "", "", 77, "", true},
        {&App::_DataEntryPreferences_Action, "PrefsWnd", "", "", 5, "", true},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.window);
        provide(name);
        // The word class is needed here: the function App() has the same name as the class and
        // hides it, so a plain App would not name a type.
        class App& app = App();
        app.trans.clear();
        app.Transaction.clear();
        app.WhichWindow = 77;
        app.RebuildMealFlag = true;
        EXPECT_FALSE(run(c.action)) << c.window;
        // The local variable is already in scope in its own initializer and hides the fixture's
        // method of that name, hence the this->.
        QWidget* window = this->window(name);
        ASSERT_NE(window, nullptr) << c.window;
        EXPECT_TRUE(window->isVisible());
        // The register chooses its meal from the kind written before it was made.
        EXPECT_EQ(opened[name].trans, QString::fromLatin1(c.trans));
        EXPECT_EQ(app.trans, QString::fromLatin1(c.trans));
        EXPECT_EQ(app.Transaction, QString::fromLatin1(c.transaction));
        EXPECT_EQ(app.WhichWindow, c.whichWindow);
        EXPECT_EQ(app.RebuildMealFlag, c.rebuildAfter);
        if (*c.title) {
            EXPECT_EQ(window->windowTitle(), QString::fromLatin1(c.title));
        }
        // Three cases in a row use the name Lunch. Without the delete the next command would find
        // this window still open, and without clearing opened the next case could read the state
        // recorded for the one before.
        delete window;
        opened.clear();
    }
}

// As for data entry, the seeds 77 and "before" show which commands leave WhichWindow and Which
// alone. Returns is true for SNACS and AlaCarteAnalyzer and false for the other commands of the
// table.
TEST_F(MenuCommandsTest, ReportsOpenTheirWindowForTheirRun)
{
    struct Case {
        Action action;
        const char* window;
        const char* which; // empty: App.Which is not written
        qint64 whichWindow;
        bool returns;
    };
    const Case cases[] = {
        {&App::_ReportsLunchReport_Action, "MealReport", "Lunch Report", 10, false},
        {&App::_ReportsBreakfastReport_Action, "MealReport", "Breakfast Report", 10, false},
        {&App::_ReportsSnackReport_Action, "MealReport", "Snack Report", 10, false},
        {&App::_ReportsTrialLunch_Action, "MealReport", "Trial Lunch", 10, false},
        {&App::_ReportsTrialBreakfast_Action, "MealReport", "Trial Breakfast", 10, false},
        {&App::_ReportsTrialSnack_Action, "MealReport", "Trial Snack", 10, false},
        {&App::_ReportsDepositReport_Action, "DepositReport", "Deposit", 9, false},
        {&App::_ReportsTrialDeposit_Action, "DepositReport", "Trial", 9, false},
        {&App::_ReportsLists_Action, "Lists", "", 12, false},
        {&App::_ReportsHistory_Action, "History", "", 13, false},
        {&App::_ReportsClassLists_Action, "ClassLists", "", 77, false},
        {&App::_ReportsSummary_Action, "SummariesWnd", "", 77, false},
        {&App::_ReportsSNACSExport_Action, "SNACS", "", 77, true},
        {&App::_ReportsAlaCarteAnalysis_Action, "AlaCarteAnalyzer", "", 77, true},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.window);
        const QString which = QString::fromLatin1(c.which);
        provide(name);
        class App& app = App();
        app.Which = QStringLiteral("before");
        app.WhichWindow = 77;
        // All four flags start true, so a false read later proves that the command cleared it. Had
        // they started false, a command that forgot one would pass as well.
        app.loadingBackup = app.RebuildMealFlag = app.ImportDepositFlag = app.SIPdeposit = true;
        EXPECT_EQ(run(c.action), c.returns) << c.window << " " << c.which;
        QWidget* window = this->window(name);
        ASSERT_NE(window, nullptr) << c.window;
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(app.WhichWindow, c.whichWindow) << c.window;
        if (which.isEmpty()) {
            EXPECT_EQ(app.Which, QStringLiteral("before"));
        } else {
            // A report from the menus reads its run, and never a reload, when it is made.
            EXPECT_EQ(opened[name].Which, which);
            EXPECT_EQ(app.Which, which);
            // Both copies are checked: opened holds what the window saw while it was being made,
            // app what is left afterwards. A command that cleared the flag after making the window
            // would satisfy just the second check.
            EXPECT_FALSE(opened[name].loadingBackup) << c.which;
            EXPECT_FALSE(app.loadingBackup);
        }
        // The title is the run's own name, so a trial and a final run can be told apart on screen.
        // The rebuild flag must already be down when the window is made, since a rebuild uses this
        // same window.
        if (name == QLatin1String("MealReport")) {
            EXPECT_EQ(window->windowTitle(), which);
            EXPECT_FALSE(opened[name].RebuildMealFlag);
        }
        if (name == QLatin1String("DepositReport")) {
            // Both deposit runs list the pending deposits.
            EXPECT_FALSE(opened[name].ImportDepositFlag) << c.which;
            EXPECT_FALSE(opened[name].SIPdeposit) << c.which;
            EXPECT_FALSE(app.ImportDepositFlag);
            EXPECT_FALSE(app.SIPdeposit);
        }
        delete window;
        opened.clear();
    }
}

// LastReportFlag is lowered first, so that finding it true afterwards can be put down to the
// command.
TEST_F(MenuCommandsTest, LastReportManagerIsForAReprint)
{
    provide(QStringLiteral("LastReport"));
    App().LastReportFlag = false;
    EXPECT_TRUE(App()._ReportsLastReportManager_Action());
    EXPECT_TRUE(App().LastReportFlag);
    EXPECT_NE(window(QStringLiteral("LastReport")), nullptr);
}

TEST_F(MenuCommandsTest, AnOpenWindowIsBroughtBackNotMadeAgain)
{
    provide(QStringLiteral("Lunch"));
    App()._DataEntryLunch_Action();
    // Hiding keeps the widget alive, which is the state a second command has to cope with. The
    // count of 1 shows that the second run made no new window, and the visibility check that it
    // showed the old one again.
    window(QStringLiteral("Lunch"))->hide();
    App()._DataEntryLunch_Action();
    EXPECT_EQ(made[QStringLiteral("Lunch")], 1);
    EXPECT_TRUE(window(QStringLiteral("Lunch"))->isVisible());
}

// A working window whose own close handling refuses (its save check was cancelled).
class RefusingWindow : public QWidget {
protected:
    // In Qt an ignored close event makes close() return false and leaves the widget shown, which
    // is how the code that wants to replace the window learns of the refusal.
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

// Each case runs the same pair of commands twice: first with a window that refuses to close, where
// nothing may change, then with one that closes, where the second command must win.
TEST_F(MenuCommandsTest, AWindowOpenForAnotherKindIsRemadeOrKeptAsItIs)
{
    struct Case {
        const char* window;
        Action first, second;
        // Empty for Lunch, whose kind is kept in trans and Transaction and not in Which. The
        // report cases name the Which expected after a refusal, and newWhich the one expected
        // after a remake.
        const char* keptWhich;
        const char* newWhich;
    };
    const Case cases[] = {
        {"Lunch", &App::_DataEntryLunch_Action, &App::_DataEntryBreakfast_Action, "", ""},
        {"MealReport", &App::_ReportsLunchReport_Action, &App::_ReportsTrialLunch_Action,
         "Lunch Report", "Trial Lunch"},
        {"MealReport", &App::_ReportsTrialSnack_Action, &App::_UtilitiesRebuildBreakfast_Action,
         "Trial Snack", "Breakfast Report"},
        {"DepositReport", &App::_ReportsTrialDeposit_Action, &App::_ReportsDepositReport_Action,
         "Trial", "Deposit"},
        {"DepositReport", &App::_UtilitiesImportDeposit_Action, &App::_ReportsDepositReport_Action,
         "Deposit Report", "Deposit"},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.window);
        // Refused: the window stays as it is and so does everything the command would set.
        WorkWindows::provide(name, [name] {
            auto* window = new RefusingWindow;
            window->setObjectName(name);
            return window;
        });
        run(c.first);
        // A QPointer turns null when its widget is destroyed, so the later comparisons and deletes
        // work whether or not the command has removed the window.
        QPointer<QWidget> window = this->window(name);
        ASSERT_NE(window, nullptr);
        const QString title = window->windowTitle();
        // These values are taken between the two commands. Breakfast, for example, would write "B"
        // and "Breakfast"; after the refusal the "L" and "Lunch" of the first command must still
        // stand, or the open window would save under the wrong kind.
        const QString trans = App().trans;
        const QString transaction = App().Transaction;
        const bool rebuild = App().RebuildMealFlag;
        run(c.second);
        EXPECT_EQ(this->window(name), window.data()) << c.window;
        EXPECT_EQ(window->windowTitle(), title);
        EXPECT_EQ(App().trans, trans);
        EXPECT_EQ(App().Transaction, transaction);
        EXPECT_EQ(App().RebuildMealFlag, rebuild);
        if (*c.keptWhich) {
            EXPECT_EQ(App().Which, QString::fromLatin1(c.keptWhich));
        }
        // The refusing window has to be gone before the second half, because it would block the
        // first command there just as it blocked the second one here.
        delete window.data();

        // Closed through its own handling: made anew for the new kind.
        provide(name);
        run(c.first);
        window = this->window(name);
        run(c.second);
        // The count of 2 covers the two runs of this half: one window for the first kind and one
        // for the second. It is cleared at the end of the loop, since MealReport and DepositReport
        // each come up again in a later case.
        EXPECT_EQ(made[name], 2) << c.window;
        EXPECT_NE(this->window(name), window.data());
        if (*c.newWhich) {
            EXPECT_EQ(App().Which, QString::fromLatin1(c.newWhich));
        } else {
            EXPECT_EQ(App().trans, QStringLiteral("B"));
            EXPECT_EQ(App().Transaction, QStringLiteral("Breakfast"));
        }
        delete this->window(name);
        // The old window may be closed but not yet destroyed, so it is deleted here too. If it is
        // already gone the pointer is null, and deleting null does nothing.
        delete window.data();
        made.clear();
    }
}

// The macro expects exactly one non-fatal failure containing the given text and takes it out of
// the test's own result. No window is provided beforehand, so the command has nothing to open, and
// the message has to name the window that was wanted.
TEST_F(MenuCommandsTest, ACommandWhoseWindowNothingProvidesFailsLoudly)
{
    EXPECT_NONFATAL_FAILURE(App()._ReportsClassLists_Action(),
                            "No window class is provided for ClassLists");
    EXPECT_NONFATAL_FAILURE(App()._UtilitiesRebuildLunch_Action(),
                            "No window class is provided for MealReport");
}

// Every launcher button and every menu command that opens a window, with the windows the
// program provides: each opens the real window of its class.
class RealWindowsTest : public MenuCommandsTest {
protected:
    void SetUp() override
    {
        MenuCommandsTest::SetUp();
        provideRealWindows();
    }
};

TEST_F(RealWindowsTest, EveryButtonAndCommandOpensItsRealWindow)
{
    About* about = showLauncher();
    // Both adapters turn their argument into a function without parameters, so that buttons,
    // commands and the special cases written out as lambdas fit in one table.
    const auto command = [this](Action action) { return [this, action] { run(action); }; };
    const auto button = [](QPushButton* pressed) {
        return [pressed] {
            // QPushButton::click() does nothing on a disabled button, and the report buttons are
            // off while no entries are pending. The button is therefore switched on first: this
            // test is about what opens, not about when it may.
            pressed->setEnabled(true);
            pressed->click();
        };
    };
    struct Case {
        const char* window;
        std::function<void()> open;
        int messages = 0; // the warnings its opening shows
    };
    const Case cases[] = {
        {"Lunch", button(about->LunchBtn)},
        {"Lunch", button(about->BreakfastBtn), 1},
        {"Lunch", button(about->SnackBtn)},
        {"Deposit", button(about->DepositBtn)},
        {"MealReport", button(about->LunchRptBtn)},
        {"MealReport", button(about->BreakfastRptBtn)},
        {"MealReport", button(about->SnackRptBtn)},
        {"DepositReport", button(about->DepositRptBtn)},
        {"Data", button(about->AccountManagerBtn)},
        {"Families", button(about->FamilyManagerBtn)},
        {"Lists", button(about->ListWizardBtn)},
        {"ListWizardSearch",
         [this, about] {
             // With Ctrl held the same button opens ListWizardSearch in place of Lists. The key is
             // released straight after the click, or the cases that follow would run with it down.
             ctrl = true;
             about->ListWizardBtn->click();
             ctrl = false;
         }},
        {"History", button(about->HistoryBtn)},
        {"SummariesWnd", button(about->SummariesBtn)},
        {"LastReport", button(about->LastReportMgrBtn)},
        {"PrefsWnd", button(about->PreferencesBtn)},
        {"ApplicationAnalyze", button(about->BtnApplicationAlanyze)},
        {"Lunch", command(&App::_DataEntryLunch_Action)},
        {"Lunch", command(&App::_DataEntryBreakfast_Action), 1},
        {"Lunch", command(&App::_DataEntrySnack_Action)},
        {"Deposit", command(&App::_DataEntryDeposit_Action)},
        {"Data", command(&App::_DataEntryAccountData_Action)},
        {"Families", command(&App::_DataEntryFamilyManager_Action)},
        {"PrefsWnd", command(&App::_DataEntryPreferences_Action)},
        {"MealReport", command(&App::_ReportsLunchReport_Action)},
        {"MealReport", command(&App::_ReportsBreakfastReport_Action)},
        {"MealReport", command(&App::_ReportsSnackReport_Action)},
        {"MealReport", command(&App::_ReportsTrialLunch_Action)},
        {"MealReport", command(&App::_ReportsTrialBreakfast_Action)},
        {"MealReport", command(&App::_ReportsTrialSnack_Action)},
        {"DepositReport", command(&App::_ReportsDepositReport_Action)},
        {"DepositReport", command(&App::_ReportsTrialDeposit_Action)},
        {"Lists", command(&App::_ReportsLists_Action)},
        {"History", command(&App::_ReportsHistory_Action)},
        {"ClassLists", command(&App::_ReportsClassLists_Action)},
        {"SNACS", command(&App::_ReportsSNACSExport_Action)},
        {"AlaCarteAnalyzer", command(&App::_ReportsAlaCarteAnalysis_Action)},
        {"LastReport", command(&App::_ReportsLastReportManager_Action)},
        {"SummariesWnd", command(&App::_ReportsSummary_Action)},
        {"Backup", command(&App::_FileBackup_Action)},
        {"ChangeAccount", command(&App::_UtilitiesEditAccount_Action)},
        {"ChangeIDWnd", command(&App::_UtilitiesChangeAccountID_Action)},
        {"EditFamilyBal", command(&App::_UtilitiesEidtFamilyBalance_Action)},
        {"ClearMeals", command(&App::_UtilitiesClearMealTable_Action)},
        {"ReportBackupManager", command(&App::_UtilitiesBackupReportManager_Action)},
        {"SizeAndSend", command(&App::_UtilitiesPhotoSizeSend_Action)},
        {"BackupRestore", command(&App::_UtilitiesBackupRestoreTables_Action)},
        {"YearEndClearWnd", command(&App::_UtilitiesYearEnd_Action)},
        {"ResetApplicationStatus", command(&App::_UtilitiesResetApplicationStatus_Action), 1},
        {"MealReport", command(&App::_UtilitiesRebuildLunch_Action)},
        {"MealReport", command(&App::_UtilitiesRebuildBreakfast_Action)},
        {"DepositReport", command(&App::_UtilitiesImportDeposit_Action)},
        {"ImportWizardWnd",
         [this] {
             // The import command first asks about a backup. The alternate answer, Go to Import,
             // is the one that leads to the wizard.
             prompts->onQuestion(Prompt::Choice::Alternate);
             run(&App::_FileImportRecords_Action);
         }},
        {"MealStats", [] { Lists::instance()->BtnMealStats->click(); }},
    };
    for (const Case& c : cases) {
        const char* name = c.window;
        // One message is announced for each warning the opening shows, before the window is
        // opened. Breakfast and ResetApplicationStatus have one; with the default of 0 the loop
        // does nothing.
        for (int i = 0; i < c.messages; ++i)
            prompts->onMessage();
        c.open();
        QWidget* window = this->window(QLatin1String(name));
        ASSERT_NE(window, nullptr) << name;
        // The meta-object gives the real class name only for a class that declares Q_OBJECT;
        // without it the name of a base class would come back. A generic widget carrying the right
        // object name therefore does not pass.
        EXPECT_STREQ(window->metaObject()->className(), name);
        EXPECT_TRUE(window->isVisible()) << name;
        // The windows are gathered first and deleted afterwards, so the list is not walked while
        // deletions change it. Deleting one may take another with it; its QPointer is then null
        // and the delete does nothing. The launcher stays, as its buttons are used by later cases.
        std::vector<QPointer<QWidget>> shown;
        for (QWidget* other : Windows::list()) {
            if (other != about)
                shown.emplace_back(other);
        }
        for (const QPointer<QWidget>& other : shown)
            delete other.data();
        // Objects released with deleteLater() wait for an event loop, which is not running here.
        // Sending the deferred deletes by hand finishes them before the next case opens its
        // window.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The rebuild and import commands use the ordinary report windows with one flag raised, and that
// flag brings out a button for the extra work.
TEST_F(MenuCommandsTest, ReportSetUpsShowTheirHiddenButton)
{
    struct Case {
        Action action;
        const char* window;
        const char* which;
        qint64 whichWindow;
        const char* button;
    };
    const Case cases[] = {
        {&App::_UtilitiesRebuildLunch_Action, "MealReport", "Lunch Report", 10, "btnRebuildMeal"},
        {&App::_UtilitiesRebuildBreakfast_Action, "MealReport", "Breakfast Report", 10,
         "btnRebuildMeal"},
        {&App::_UtilitiesImportDeposit_Action, "DepositReport", "Deposit Report", 9,
         "BtnImportDeposit"},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.window);
        provide(name);
        class App& app = App();
        // The seeds are the opposite of what the window should read: the reload flag starts up and
        // must be down, and the other two start down and one must be up.
        app.loadingBackup = true;
        app.RebuildMealFlag = app.ImportDepositFlag = false;
        run(c.action);
        QWidget* window = this->window(name);
        ASSERT_NE(window, nullptr);
        const OpeningState& read = opened[name];
        EXPECT_EQ(read.Which, QString::fromLatin1(c.which));
        EXPECT_FALSE(read.loadingBackup);
        // Just one of the two flags may be up. For MealReport this line expects true and the next
        // false; for DepositReport it is the other way round.
        EXPECT_EQ(read.RebuildMealFlag, name == QLatin1String("MealReport"));
        EXPECT_EQ(read.ImportDepositFlag, name == QLatin1String("DepositReport"));
        EXPECT_EQ(window->windowTitle(), QString::fromLatin1(c.which));
        EXPECT_EQ(app.WhichWindow, c.whichWindow);
        // isVisible() is true only when the parents are shown as well, so this also needs the
        // report window itself to be on screen.
        EXPECT_TRUE(window->findChild<QWidget*>(QString::fromLatin1(c.button))->isVisible());
        delete window;
        opened.clear();
    }
}

TEST_F(MenuCommandsTest, VacuumSaysCompleteOnlyWhenItRan)
{
    createDataFile();
    openStore();
    // The exact text is expected for the run that succeeds. The failing run below accepts whatever
    // text comes and then looks at how it begins, since the rest is the engine's own wording.
    prompts->onMessage(QStringLiteral("Vacuum complete!"));
    App()._UtilitiesVacuum_Action();

    // Inside a transaction the engine refuses: its error shows, and no success follows.
    store().RBData->execute(QStringLiteral("BEGIN"));
    prompts->onMessage();
    App()._UtilitiesVacuum_Action();
    EXPECT_TRUE(prompts->messages.last().startsWith(
        QStringLiteral("there is an error in :Error on Vacuum")));
    // This ends the transaction that was opened to make the vacuum fail.
    store().RBData->execute(QStringLiteral("ROLLBACK"));
}

// The test walks through the lock's states in order: no row, '-1' kept after Cancel, '0' after the
// default answer, and then '0' treated as no lock. Each step relies on the row left by the one
// before.
TEST_F(MenuCommandsTest, ResetLockAsksAndSaysWhatItFound)
{
    openStoreWithLock(nullptr);
    prompts->onMessage(QStringLiteral("There is no record lock to clear."));
    App()._UtilitiesResetLock_Action();
    EXPECT_TRUE(prompts->questions.empty());

    store().RBData->execute(QStringLiteral("INSERT INTO Students (ID, Track) VALUES (-1, '-1')"));
    // Cancel has to leave the row alone. The single question counted below also confirms that the
    // first run, without a row, asked nothing.
    prompts->onQuestion(Prompt::Choice::Cancel);
    App()._UtilitiesResetLock_Action();
    EXPECT_EQ(lockTrack(), QStringLiteral("-1"));
    ASSERT_EQ(prompts->questions.size(), 1u);
    EXPECT_TRUE(
        prompts->questions[0].explanation.contains(QStringLiteral("meal report is running")));

    prompts->onQuestion(Prompt::Choice::Default).onMessage(QStringLiteral("Record Lock Cleared."));
    App()._UtilitiesResetLock_Action();
    EXPECT_EQ(lockTrack(), QStringLiteral("0"));

    // The row is still there, but with Track '0'. The command must go by the value and not by the
    // row's existence, and again it says so without a question.
    prompts->onMessage(QStringLiteral("There is no record lock to clear."));
    App()._UtilitiesResetLock_Action();
}

// No data file is made here. The question still comes, and the failure is told after it has been
// answered, in place of the message that the lock was cleared.
TEST_F(MenuCommandsTest, ResetLockWithoutAStoreReportsFailure)
{
    prompts->onQuestion(Prompt::Choice::Default)
        .onMessage(QStringLiteral("Unable to clear record lock."));
    App()._UtilitiesResetLock_Action();
}

// The link is the address, /KZP/# and the name in Base64. The 7 bytes of Lincoln fill two groups
// of three and part of a third, giving 12 characters with two = signs. The 71 bytes of the long
// name give 96 characters, beyond the 76 at which MIME encoders break lines, so a line break would
// show there.
TEST_F(MenuCommandsTest, CopyKZPURLPutsOneLineOnTheClipboard)
{
    class App& app = App();
    app.KZPURL = QStringLiteral("https://kzp.example.org");
    const struct {
        const char* name;
        const char* link;
    } cases[] = {
        {"Lincoln", "https://kzp.example.org/KZP/#TGluY29sbg=="},
        {"", "https://kzp.example.org/KZP/#"},
        {"Lincoln Elementary School District Number Forty-Two Food Service Office",
         "https://kzp.example.org/KZP/#TGluY29sbiBFbGVtZW50YXJ5IFNjaG9vbCBEaXN0cmljdCBOdW1iZXIg"
         "Rm9ydHktVHdvIEZvb2QgU2VydmljZSBPZmZpY2U="},
    };
    for (const auto& c : cases) {
        app.KZPName = QString::fromLatin1(c.name);
        EXPECT_TRUE(app._EditCopyKZPURLtoClipboard_Action());
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromLatin1(c.link));
    }
    // Without an address there is no link to build, and the command shows a message.
    app.KZPURL.clear();
    prompts->onMessage();
    app._EditCopyKZPURLtoClipboard_Action();
}

TEST_F(MenuCommandsTest, PageSetupKeepsOnlyAConfirmedSetup)
{
    class App& app = App();
    app.PageSetupPrefs = QStringLiteral("kept");
    // A dismissed dialog must leave the stored text exactly as it was; "kept" is no real setup, so
    // a rewrite would be noticed. Accepting the dialog then replaces it.
    prompts->onPageSetup(false);
    EXPECT_FALSE(app._FilePageSetup_Action());
    EXPECT_EQ(app.PageSetupPrefs, QStringLiteral("kept"));
    prompts->onPageSetup(true);
    app._FilePageSetup_Action();
    EXPECT_NE(app.PageSetupPrefs, QStringLiteral("kept"));
    EXPECT_FALSE(app.PageSetupPrefs.isEmpty());

    // The kept text gives the printing code back the same setup.
    QPrinter printer;
    // The four margins differ, so a mix-up of sides would change the text, and landscape differs
    // from the portrait layout a new printer starts with. Applying the text to a second printer
    // and writing it out again must give the same text.
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                      QMarginsF(10, 12, 14, 16), QPageLayout::Millimeter));
    const QString setup = App::PageSetupString(printer);
    QPrinter other;
    App::ApplyPageSetup(setup, other);
    EXPECT_EQ(App::PageSetupString(other), setup);
    EXPECT_EQ(other.pageLayout().orientation(), QPageLayout::Landscape);
}

// The three answers lead to three ends: Cancel stops, the default makes a backup, and the
// alternate goes on to the import.
TEST_F(MenuCommandsTest, ImportRecordsOffersABackupFirst)
{
    class App& app = App();
    prompts->onQuestion(Prompt::Choice::Cancel);
    EXPECT_FALSE(app._FileImportRecords_Action());
    ASSERT_EQ(prompts->questions.size(), 1u);
    const Prompt::Question& q = prompts->questions[0];
    EXPECT_EQ(q.message, QStringLiteral("Make a backup before importing records?"));
    EXPECT_EQ(q.defaultCaption, QStringLiteral("Make Backup"));
    EXPECT_EQ(q.alternateCaption, QStringLiteral("Go to Import"));
    EXPECT_TRUE(q.explanation.endsWith(QStringLiteral("unwanted changes to your data. ")));

    // An empty file name is what a cancelled save dialog gives. The command then ends quietly: no
    // message is announced for this run.
    prompts->onQuestion(Prompt::Choice::Default).onSaveFile(QString());
    app._FileImportRecords_Action();

    // A backup copy of every row.
    createDataFile();
    openStore();
    store().RBData->execute(QStringLiteral("INSERT INTO Students (ID, Last) VALUES (7, 'Ames')"));
    const QString backup = programFile(QStringLiteral("Backup-test.sqlite"));
    prompts->onQuestion(Prompt::Choice::Default)
        .onSaveFile(backup)
        .onMessage(QStringLiteral("BACUP File Created!"));
    app._FileImportRecords_Action();
    EXPECT_EQ(connectTo(QStringLiteral("Backup-test.sqlite"))
                  ->select(QStringLiteral("SELECT Last FROM Students WHERE ID = 7"))
                  ->text(0),
              QStringLiteral("Ames"));
    // Making the backup does not lead on to the import. The user has to choose the command again
    // and answer Go to Import, as the next step does.
    EXPECT_EQ(window(QStringLiteral("ImportWizardWnd")), nullptr);

    provide(QStringLiteral("ImportWizardWnd"));
    prompts->onQuestion(Prompt::Choice::Alternate);
    app._FileImportRecords_Action();
    ASSERT_NE(window(QStringLiteral("ImportWizardWnd")), nullptr);
    EXPECT_TRUE(window(QStringLiteral("ImportWizardWnd"))->isVisible());
}

TEST_F(MenuCommandsTest, CloseClosesTheWindowInFront)
{
    QWidget front;
    front.show();
    QApplication::setActiveWindow(&front);
    EXPECT_FALSE(App()._FileClose_Action());
    // Closing only hides a widget that lives on the stack, so it can still be asked for its state
    // here.
    EXPECT_FALSE(front.isVisible());
}

// One Meal row of type L is pending from the start and does not hold the move back; a pending D
// does. The counts go from L 1 and D 0 to D 1 after the first move, and this is what stops the
// second.
TEST_F(MenuCommandsTest, MoveMoneyWaitsForPendingDepositsAndRecounts)
{
    createDataFile();
    openStore();
    int moves = 0;
    // This takes the place of the real move. It counts its calls and leaves a deposit row behind,
    // so the recount that follows has something new to find.
    const auto move = [&] {
        ++moves;
        store().RBData->execute(QStringLiteral("INSERT INTO Meal (MealType) VALUES ('D')"));
    };
    store().RBData->execute(QStringLiteral("INSERT INTO Meal (MealType) VALUES ('L')"));

    prompts->onQuestion(Prompt::Choice::Cancel);
    App().MoveMoneyCommand(move);
    EXPECT_EQ(moves, 0);
    // Counted again whatever the answer, and the launcher shows it.
    EXPECT_EQ(App().L, 1);
    EXPECT_TRUE(About::instance()->LunchRptBtn->isEnabled());

    prompts->onQuestion(Prompt::Choice::Default);
    App().MoveMoneyCommand(move);
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(App().D, 1);
    EXPECT_TRUE(About::instance()->DepositRptBtn->isEnabled());

    // The moved amounts are not posted yet: a second move would move them again.
    prompts->onMessage();
    App().MoveMoneyCommand(move);
    EXPECT_EQ(moves, 1);
    EXPECT_TRUE(prompts->messages.last().contains(QStringLiteral("deposit report")));
}

TEST_F(MenuCommandsTest, FamilyReindexNeedsABackup)
{
    int syncs = 0;
    QStringList copies;
    // The copy reports success for any name but an empty one, without writing a file. The test can
    // thus steer the command through both outcomes and see which name it passed on.
    const auto copy = [&](const QString& file) {
        copies << file;
        return !file.isEmpty();
    };
    const auto sync = [&] { ++syncs; };

    prompts->onQuestion(Prompt::Choice::Cancel);
    App().UpdateFamilyAccountsCommand(copy, sync);
    EXPECT_TRUE(copies.isEmpty());

    // The save dialog is cancelled here, so there is no backup. The re-index must then not run,
    // and the user is told why.
    prompts->onQuestion(Prompt::Choice::Default)
        .onSaveFile(QString())
        .onMessage(QStringLiteral("A backup was not created. Please make a backup before "
                                  "prefoming a family number re-index."));
    App().UpdateFamilyAccountsCommand(copy, sync);
    EXPECT_EQ(syncs, 0);

    const QString backup = programFile(QStringLiteral("Backup-reindex.sqlite"));
    prompts->onQuestion(Prompt::Choice::Default).onSaveFile(backup);
    App().UpdateFamilyAccountsCommand(copy, sync);
    EXPECT_EQ(syncs, 1);
    EXPECT_EQ(copies.last(), backup);
}

TEST_F(MenuCommandsTest, ExportPhotosAsksThenTakesAFolder)
{
    QStringList folders;
    const auto exportTo = [&](const QString& folder) { folders << folder; };
    prompts->onQuestion(Prompt::Choice::Cancel);
    App().ExportPhotosCommand(exportTo);
    // An empty folder name stands for a cancelled folder dialog. Together with the Cancel before
    // it, it must leave the list empty, so the single entry found at the end comes from the third
    // run.
    prompts->onQuestion(Prompt::Choice::Default).onFolder(QString());
    App().ExportPhotosCommand(exportTo);
    EXPECT_TRUE(folders.isEmpty());
    prompts->onQuestion(Prompt::Choice::Default).onFolder(programDir.path());
    App().ExportPhotosCommand(exportTo);
    EXPECT_EQ(folders, QStringList{programDir.path()});
    EXPECT_EQ(prompts->questions[0].defaultCaption, QStringLiteral("Begin Export"));
}

// This runs the menu item itself, with the real copy and the real re-index in place of the
// functions passed in above. The family's Students text '2:11:12' holds the IDs of both rows, so
// both must end up with FamilyID 5.
TEST_F(MenuCommandsTest, ReindexFromTheMenuBacksUpThenSetsEveryMembersFamily)
{
    createDataFile();
    openStore();
    store().RBData->execute(QStringLiteral("INSERT INTO Students (ID, Last) VALUES (11, 'Ames')"));
    store().RBData->execute(QStringLiteral("INSERT INTO Students (ID, Last) VALUES (12, 'Ames')"));
    store().RBData->execute(QStringLiteral(
        "INSERT INTO Families (FamilyID, Last, Students) VALUES (5, 'Ames', '2:11:12')"));
    const QString backup = programFile(QStringLiteral("Backup-reindex.sqlite"));
    prompts->onQuestion(Prompt::Choice::Default).onSaveFile(backup);
    App()._UtilitiesUpdateFamilyAccounts_Action();

    // Opening the copy and counting its rows shows that it is a usable database holding both
    // students and not just a file of that name.
    auto copy = connectTo(QStringLiteral("Backup-reindex.sqlite"));
    EXPECT_EQ(copy->select(QStringLiteral("SELECT count(*) FROM Students"))->field(0).toInt(), 2);
    // The order by ID makes the two reads below refer to 11 and then 12. The connection is a
    // separate one, so the new family numbers must have reached the data file.
    auto ids = connectTo(QStringLiteral("QZD2011.kvb"))
                   ->select(QStringLiteral("SELECT FamilyID FROM Students ORDER BY ID"));
    ASSERT_EQ(ids->rowCount(), 2);
    EXPECT_EQ(ids->field(0).toLongLong(), 5);
    ids->moveNext();
    EXPECT_EQ(ids->field(0).toLongLong(), 5);
}

} // namespace
