// The application's side of the menubar: the binding of its handlers, the enabling rules for
// the run mode, the pending entries and the open windows, and the commands themselves.

#include "app/App.h"

#include "app/Menu.h"
#include "app/WorkWindows.h"
#include "common/Keyboard.h"
#include "common/Progress.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "launcher/About.h"
#include "settings/PreferencesReport.h"
#include "store/KVB.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>

namespace {

// Opens a window that serves one purpose; `before` writes what its opening reads.
bool openWindow(const QString& name, const std::function<void()>& before = {})
{
    // An empty std::function must not be called, so windows that need no preparation skip this
    // step. The order matters: the fetch may make the window, which then reads the members set
    // here.
    if (before)
        before();
    QWidget* window = WorkWindows::fetch(name);
    WorkWindows::show(window);
    return window != nullptr;
}

void showButton(QWidget* window, const QString& name)
{
    if (auto* button = window->findChild<QWidget*>(name))
        button->setVisible(true);
}

void enable(MenuItem* item)
{
    item->setEnabled(true);
}
void disable(MenuItem* item)
{
    item->setEnabled(false);
}
void hide(MenuItem* item)
{
    item->setVisible(false);
}

} // namespace

// ---- Binding and dispatch -----------------------------------------------------------------

void App::_AddMenuHandler(const QString& name, std::function<bool()> handler)
{
    // Assignment replaces a handler already kept under the name, so binding twice leaves one
    // handler per command.
    MenuHandlers[name] = std::move(handler);
}

// The result tells whether a handler ran, not what it returned: _DataEntryLunch_Action returns
// false, yet this gives true. A name without an entry, or with an empty function, gives false and
// runs nothing.
bool App::HandleMenuCommand(const QString& name)
{
    const auto found = MenuHandlers.find(name);
    if (found == MenuHandlers.end() || !found->second)
        return false;
    found->second();
    return true;
}

void App::_ApplicationAddMenuHandlers()
{
    using Action = bool (App::*)();
    // Each text is the key HandleMenuCommand searches for, letter by letter, so a command renamed
    // on one side only is no longer found. A new command needs its method and a row here.
    static const std::pair<const char*, Action> bindings[] = {
        {"DataEntryPreferences", &App::_DataEntryPreferences_Action},
        {"DataEntryAccountData", &App::_DataEntryAccountData_Action},
        {"DataEntryDeposit", &App::_DataEntryDeposit_Action},
        {"ReportsDepositReport", &App::_ReportsDepositReport_Action},
        {"ReportsTrialDeposit", &App::_ReportsTrialDeposit_Action},
        {"DataEntryLunch", &App::_DataEntryLunch_Action},
        {"DataEntryBreakfast", &App::_DataEntryBreakfast_Action},
        {"DataEntrySnack", &App::_DataEntrySnack_Action},
        {"ReportsLunchReport", &App::_ReportsLunchReport_Action},
        {"ReportsTrialLunch", &App::_ReportsTrialLunch_Action},
        {"ReportsBreakfastReport", &App::_ReportsBreakfastReport_Action},
        {"ReportsSnackReport", &App::_ReportsSnackReport_Action},
        {"ReportsTrialBreakfast", &App::_ReportsTrialBreakfast_Action},
        {"ReportsTrialSnack", &App::_ReportsTrialSnack_Action},
        {"ReportsLists", &App::_ReportsLists_Action},
        {"ReportsHistory", &App::_ReportsHistory_Action},
        {"FileImportRecords", &App::_FileImportRecords_Action},
        {"UtilitiesYearEnd", &App::_UtilitiesYearEnd_Action},
        {"UtilitiesEditAccount", &App::_UtilitiesEditAccount_Action},
        {"ReportsPreferencesReport", &App::_ReportsPreferencesReport_Action},
        {"FileClose", &App::_FileClose_Action},
        {"FilePageSetup", &App::_FilePageSetup_Action},
        {"ReportsClassLists", &App::_ReportsClassLists_Action},
        {"ReportsSummary", &App::_ReportsSummary_Action},
        {"DataEntryFamilyManager", &App::_DataEntryFamilyManager_Action},
        {"UtilitiesMoveMoney", &App::_UtilitiesMoveMoney_Action},
        {"UtilitiesUpdateFamilyAccounts", &App::_UtilitiesUpdateFamilyAccounts_Action},
        {"UtilitiesEidtFamilyBalance", &App::_UtilitiesEidtFamilyBalance_Action},
        {"UtilitiesVacuum", &App::_UtilitiesVacuum_Action},
        {"FileBackup", &App::_FileBackup_Action},
        {"UtilitiesClearMealTable", &App::_UtilitiesClearMealTable_Action},
        {"ReportsLastReportManager", &App::_ReportsLastReportManager_Action},
        {"UtilitiesPhotoSizeSend", &App::_UtilitiesPhotoSizeSend_Action},
        {"UtilitiesBackupReportManager", &App::_UtilitiesBackupReportManager_Action},
        {"UtilitiesExportPhotos", &App::_UtilitiesExportPhotos_Action},
        {"UtilitiesRebuildLunch", &App::_UtilitiesRebuildLunch_Action},
        {"UtilitiesBackupRestoreTables", &App::_UtilitiesBackupRestoreTables_Action},
        {"UtilitiesChangeAccountID", &App::_UtilitiesChangeAccountID_Action},
        {"EditCopyKZPURLtoClipboard", &App::_EditCopyKZPURLtoClipboard_Action},
        {"UtilitiesResetLock", &App::_UtilitiesResetLock_Action},
        {"UtilitiesRebuildBreakfast", &App::_UtilitiesRebuildBreakfast_Action},
        {"UtilitiesResetApplicationStatus", &App::_UtilitiesResetApplicationStatus_Action},
        {"ReportsSNACSExport", &App::_ReportsSNACSExport_Action},
        {"ReportsAlaCarteAnalysis", &App::_ReportsAlaCarteAnalysis_Action},
        {"UtilitiesImportDeposit", &App::_UtilitiesImportDeposit_Action},
    };
    // Within a member the bare name App means the class, so the leading colons are needed to reach
    // the accessor function. The pointer is copied with action = action because C++17 does not let
    // a lambda capture a structured binding by name alone.
    for (const auto& [name, action] : bindings) {
        // Through the accessor, so the handler always reaches the application of the run.
        ::App()._AddMenuHandler(QString::fromLatin1(name),
                                [action = action] { return (::App().*action)(); });
    }
}

// ---- Enabling ------------------------------------------------------------------------------

void App::Event_EnableMenuItems()
{
    // These three go off on every pass and come back in it only through MenuOn, MenuOnMaster and
    // MenuCTRLkeyON, which takes Ctrl held down and master set. With Ctrl released, the next pass
    // leaves them off.
    disable(UtilitiesResetApplicationStatus());
    disable(UtilitiesPhotoSizeSend());
    disable(UtilitiesBackupRestoreTables());
    const int windows = Menu::WindowCount();
    // With HelloOpen set, one open window still passes, as 1 < 2; without it there must be none.
    // When the test fails, MenuOn is not called and the other items keep the state they had.
    if (HelloOpen ? windows < 2 : windows == 0)
        MenuOn();
}

void App::refreshPendingCounts()
{
    // Every station writes pending entries and every office posts them: on the server the
    // counts are read again whenever the launcher or its menus show what they allow (once for
    // each, however many handlers then enable the items). A read that fails keeps the last
    // counts and says nothing; the next one tries again.
    if (postgres && RDB)
        RDB->ReadMealCounts();
}

// Switches on the entry and report items, keeps the launcher's buttons in step with them, then
// leaves the run mode to MenuOnMaster. The pending counts are used as they stand, so a caller that
// wants fresh ones reads them first, as MoveMoneyCommand does with CountMealType.
void App::MenuOn()
{
    enable(DataEntryLunch());
    enable(DataEntryBreakfast());
    enable(DataEntrySnack());
    enable(DataEntryDeposit());
    enable(EditCopyKZPURLtoClipboard());
    About* about = About::instance();
    // Set both ways, unlike the plain enable calls, so the item and its button go off again when
    // FamilyBalance is off.
    DataEntryFamilyManager()->setEnabled(FamilyBalance);
    about->FamilyManagerBtn->setEnabled(FamilyBalance);
    enable(DataEntryAccountData());
    enable(ReportsLists());
    enable(ReportsClassLists());
    enable(ReportsHistory());
    enable(ReportsLastReportManager());
    enable(ReportsSummary());
    enable(ReportsPreferencesReport());
    // A report is offered only while entries of its kind wait to be posted.
    const auto pending = [](qint64 count, MenuItem* (*report)(), MenuItem* (*trial)(),
                            QPushButton* button) {
        // Off again when another station has posted them.
        report()->setEnabled(count >= 1);
        trial()->setEnabled(count >= 1);
        // rebuildRule later reads this button and not the count, so the button carries the pending
        // rule onward: a count of 0 turns it off and allows the rebuild, a count of 3 does the
        // opposite.
        button->setEnabled(count >= 1);
    };
    pending(L, ReportsLunchReport, ReportsTrialLunch, about->LunchRptBtn);
    pending(B, ReportsBreakfastReport, ReportsTrialBreakfast, about->BreakfastRptBtn);
    pending(S, ReportsSnackReport, ReportsTrialSnack, about->SnackRptBtn);
    pending(D, ReportsDepositReport, ReportsTrialDeposit, about->DepositRptBtn);
    // Takes back the enable made above, and turns off the launcher's preferences button as well.
    if (ActLike >= 1) {
        disable(ReportsPreferencesReport());
        about->PreferencesBtn->setEnabled(false);
    }
    // Has to stay last. It hides items for a school after they were enabled, and with Ctrl held it
    // can reach rebuildRule, which needs the button states that pending has just set. Called
    // earlier, it would decide on the states of the previous pass.
    MenuOnMaster();
}

// Turns off the listed items and Quit, and no others: FileClose and the single meal and deposit
// reports stay as they were, and so do the launcher's buttons.
void App::menuOff()
{
    for (MenuItem* (*item)() : {FileImportRecords,
                                FilePageSetup,
                                DataEntryLunch,
                                DataEntryBreakfast,
                                DataEntrySnack,
                                DataEntryDeposit,
                                DataEntryPreferences,
                                DataEntryAccountData,
                                DataEntryFamilyManager,
                                ReportsLists,
                                ReportsHistory,
                                ReportsLastReportManager,
                                ReportsClassLists,
                                ReportsSummary,
                                UtilitiesMoveMoney,
                                UtilitiesClearMealTable,
                                UtilitiesBackupReportManager,
                                UtilitiesUpdateFamilyAccounts,
                                UtilitiesChangeAccountID,
                                UtilitiesResetApplicationStatus})
        disable(item());
    // MenuOn, MenuOnMaster and MenuCTRLkeyON have no line for FileQuit, so running them later does
    // not bring Quit back.
    FileQuit()->setEnabled(false);
}

namespace {

// Rebuilds and the deposit import are offered only when nothing of their kind is pending,
// as the launcher's report buttons show.
void rebuildRule()
{
    // The buttons match the counts only after MenuOn has run its pending step. With two lunches
    // waiting, LunchRptBtn is enabled and UtilitiesRebuildLunch is set off; with none, the button
    // is off and the rebuild is offered.
    About* about = About::instance();
    UtilitiesRebuildBreakfast()->setEnabled(!about->BreakfastRptBtn->isEnabled());
    UtilitiesRebuildLunch()->setEnabled(!about->LunchRptBtn->isEnabled());
    UtilitiesImportDeposit()->setEnabled(!about->DepositRptBtn->isEnabled());
}

} // namespace

// ActLike chooses between two paths. Below 1 the administration items stay, and Ctrl adds the
// rarer commands. From 1 up the run is a school's, and items are hidden even if they were enabled
// just before, as import and preferences are.
void App::MenuOnMaster()
{
    enable(FileImportRecords());
    enable(FilePageSetup());
    enable(DataEntryPreferences());
    if (ActLike < 1) {
        // Ctrl is sampled when the menus are enabled, not when a command is chosen.
        if (Keyboard::CtrlDown())
            MenuCTRLkeyON();
        return;
    }
    // A school of a district: the district's administration is not offered here.
    hide(DataEntryPreferences());
    hide(UtilitiesChangeAccountID());
    hide(UtilitiesMoveMoney());
    hide(UtilitiesClearMealTable());
    hide(UtilitiesUpdateFamilyAccounts());
    hide(FileImportRecords());
    hide(UtilitiesResetLock());
    hide(UtilitiesResetApplicationStatus());
    // Of the commands Ctrl opens up, a school gets only the two rebuilds and the deposit import,
    // still under the pending rule.
    if (Keyboard::CtrlDown())
        rebuildRule();
    if (DistDep) {
        hide(ReportsDepositReport());
        hide(ReportsTrialDeposit());
    }
    // The last report manager goes with the meal reports, although MenuOn has enabled it.
    if (DistMealRept) {
        hide(ReportsLunchReport());
        hide(ReportsTrialLunch());
        hide(ReportsBreakfastReport());
        hide(ReportsTrialBreakfast());
        hide(ReportsSnackReport());
        hide(ReportsTrialSnack());
        hide(ReportsLastReportManager());
    }
}

void App::MenuCTRLkeyON()
{
    // Without master nothing changes: items are not turned off here.
    if (!master)
        return;
    enable(UtilitiesYearEnd());
    enable(UtilitiesChangeAccountID());
    enable(UtilitiesClearMealTable());
    enable(UtilitiesEditAccount());
    enable(UtilitiesBackupReportManager());
    enable(UtilitiesBackupRestoreTables());
    enable(UtilitiesExportPhotos());
    enable(UtilitiesResetApplicationStatus());
    enable(UtilitiesPhotoSizeSend());
    // The rebuilds are not simply enabled like the items above: entries still waiting keep them
    // off.
    rebuildRule();
    if (FamilyBalance) {
        enable(UtilitiesMoveMoney());
        enable(UtilitiesEidtFamilyBalance());
        enable(UtilitiesUpdateFamilyAccounts());
    }
}

// Only adds: account data, lists, history and the other reports that do not depend on pending
// counts, with no register and no deposit entry. Items already on stay on, so the result is
// exactly this set only if the menus were off before.
void App::MenuOnRemote()
{
    if (FamilyBalance)
        enable(DataEntryFamilyManager());
    enable(DataEntryAccountData());
    enable(ReportsLists());
    enable(ReportsClassLists());
    enable(ReportsHistory());
    enable(ReportsLastReportManager());
    enable(ReportsSummary());
    enable(ReportsPreferencesReport());
}

void App::MenuOnLine()
{
    enable(DataEntryLunch());
    enable(DataEntryBreakfast());
    enable(DataEntrySnack());
}

void App::MenuOnLineDeposit()
{
    enable(DataEntryDeposit());
    // The threshold is the one in MenuOn, since > 0 and >= 1 agree for whole numbers, but this
    // version only turns items on. A count that has dropped to 0 leaves them as they are, and the
    // launcher's buttons are not changed.
    const auto pending = [](qint64 count, MenuItem* (*report)(), MenuItem* (*trial)()) {
        if (count > 0) {
            enable(report());
            enable(trial());
        }
    };
    pending(L, ReportsLunchReport, ReportsTrialLunch);
    pending(B, ReportsBreakfastReport, ReportsTrialBreakfast);
    pending(S, ReportsSnackReport, ReportsTrialSnack);
    pending(D, ReportsDepositReport, ReportsTrialDeposit);
}

// ---- Data Entry ----------------------------------------------------------------------------

namespace {

// The register serves one meal per opening.
void openRegister(const QString& kind, bool clearsRebuild)
{
    bool& rebuild = App().RebuildMealFlag;
    const bool kept = rebuild;
    if (clearsRebuild)
        rebuild = false;
    // The call may hand back a register already kept for another meal. Asking for L while one for
    // B is kept gives B, which differs, so the flag returns to its former value for the window
    // that is there.
    if (WorkWindows::kindOf(WorkWindows::openRegister(kind)) != kind)
        rebuild = kept; // a register kept for another kind changes nothing
}

} // namespace

bool App::_DataEntryLunch_Action()
{
    openRegister(QStringLiteral("L"), true);
    return false;
}

bool App::_DataEntryBreakfast_Action()
{
    openRegister(QStringLiteral("B"), true);
    return false;
}

bool App::_DataEntrySnack_Action()
{
    // Passing false skips the clearing, so this register opens with whatever RebuildMealFlag held.
    openRegister(QStringLiteral("S"), false);
    return false;
}

bool App::_DataEntryDeposit_Action()
{
    openWindow(QStringLiteral("Deposit"), [this] {
        WhichWindow = 8;
        trans = QStringLiteral("D");
    });
    return false;
}

bool App::_DataEntryAccountData_Action()
{
    openWindow(QStringLiteral("Data"), [this] { WhichWindow = 2; });
    return false;
}

bool App::_DataEntryFamilyManager_Action()
{
    openWindow(QStringLiteral("Families"));
    return false;
}

bool App::_DataEntryPreferences_Action()
{
    openWindow(QStringLiteral("PrefsWnd"), [this] { WhichWindow = 5; });
    return false;
}

// ---- Reports -------------------------------------------------------------------------------

namespace {

// One meal report run: the run's text is App.Which and the window's title.
void openMealReport(const QString& run)
{
    // Read when the window is made: a report from a menu is not a rebuild.
    bool& rebuild = App().RebuildMealFlag;
    const bool kept = rebuild;
    rebuild = false;
    // Trial Lunch and Lunch Report count as different runs although the meal is the same, so a
    // kept trial window also puts the flag back.
    if (WorkWindows::kindOf(WorkWindows::openMealReport(run)) != run)
        rebuild = kept; // a report kept for another run changes nothing
}

// One deposit report run ("Deposit" posts, "Trial" does not). The window reads the flags
// when it is made, so they are cleared first: a menu's report lists the pending deposits.
void openDepositReport(const QString& run)
{
    WorkWindows::openDepositReport(run);
}

} // namespace

bool App::_ReportsLunchReport_Action()
{
    // _UtilitiesRebuildLunch_Action asks for its window with this same run text. Changed in one
    // place alone, the two commands would no longer mean the same kind of report.
    openMealReport(QStringLiteral("Lunch Report"));
    return false;
}

bool App::_ReportsBreakfastReport_Action()
{
    openMealReport(QStringLiteral("Breakfast Report"));
    return false;
}

bool App::_ReportsSnackReport_Action()
{
    openMealReport(QStringLiteral("Snack Report"));
    return false;
}

bool App::_ReportsTrialLunch_Action()
{
    openMealReport(QStringLiteral("Trial Lunch"));
    return false;
}

bool App::_ReportsTrialBreakfast_Action()
{
    openMealReport(QStringLiteral("Trial Breakfast"));
    return false;
}

bool App::_ReportsTrialSnack_Action()
{
    openMealReport(QStringLiteral("Trial Snack"));
    return false;
}

bool App::_ReportsDepositReport_Action()
{
    openDepositReport(QStringLiteral("Deposit"));
    return false;
}

bool App::_ReportsTrialDeposit_Action()
{
    openDepositReport(QStringLiteral("Trial"));
    return false;
}

bool App::_ReportsLists_Action()
{
    openWindow(QStringLiteral("Lists"), [this] { WhichWindow = 12; });
    return false;
}

bool App::_ReportsHistory_Action()
{
    openWindow(QStringLiteral("History"), [this] { WhichWindow = 13; });
    return false;
}

bool App::_ReportsClassLists_Action()
{
    openWindow(QStringLiteral("ClassLists"));
    return false;
}

bool App::_ReportsSNACSExport_Action()
{
    openWindow(QStringLiteral("SNACS"));
    return true;
}

bool App::_ReportsAlaCarteAnalysis_Action()
{
    openWindow(QStringLiteral("AlaCarteAnalyzer"));
    return true;
}

bool App::_ReportsLastReportManager_Action()
{
    openWindow(QStringLiteral("LastReport"), [this] { LastReportFlag = true; });
    return true;
}

bool App::_ReportsSummary_Action()
{
    openWindow(QStringLiteral("SummariesWnd"));
    return false;
}

bool App::_ReportsPreferencesReport_Action()
{
    QZM::PrintPreferences();
    return false;
}

// ---- File ----------------------------------------------------------------------------------

bool App::_FileImportRecords_Action()
{
    // Backup and import are separate answers. After the default one this method ends without
    // opening the wizard, so the import is started by choosing the command again.
    switch (Prompt::question(Code::ImportBackupQuestion())) {
    case Prompt::Choice::Default:
        Code::CreateBackup();
        break;
    case Prompt::Choice::Alternate:
        openWindow(QStringLiteral("ImportWizardWnd"));
        break;
    case Prompt::Choice::Cancel:
        break;
    }
    return false;
}

bool App::_FileClose_Action()
{
    // close only asks: a window can refuse in its close event and still be open afterwards.
    if (QWidget* front = Menu::FrontWindow())
        front->close();
    return false;
}

bool App::_FilePageSetup_Action()
{
    // Each time from the default setup; only a confirmed setup replaces the kept one.
    QPrinter printer;
    if (Prompt::pageSetup(&printer))
        PageSetupPrefs = PageSetupString(printer);
    return false;
}

bool App::_FileBackup_Action()
{
    openWindow(QStringLiteral("Backup"));
    return true;
}

// Writes the setup as one text that ApplyPageSetup can read back: size, orientation and margins,
// in millimetres, parted by semicolons. Portrait A4 with margins of 10 gives
// 210x297;portrait;10,10,10,10.
QString App::PageSetupString(const QPrinter& printer)
{
    const QPageLayout layout = printer.pageLayout();
    // This is the size of the upright sheet, so landscape A4 is still written 210x297 and the turn
    // is carried by the orientation word alone.
    const QSizeF size = layout.pageSize().size(QPageSize::Millimeter);
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    return QStringLiteral("%1x%2;%3;%4,%5,%6,%7")
        .arg(size.width())
        .arg(size.height())
        .arg(layout.orientation() == QPageLayout::Landscape ? QStringLiteral("landscape")
                                                            : QStringLiteral("portrait"))
        .arg(margins.left())
        .arg(margins.top())
        .arg(margins.right())
        .arg(margins.bottom());
}

void App::ApplyPageSetup(const QString& setup, QPrinter& printer)
{
    // An empty text splits into one part and is refused here, so the printer keeps the layout it
    // came with.
    const QStringList parts = setup.split(QLatin1Char(';'));
    if (parts.size() != 3)
        return;
    const QStringList size = parts[0].split(QLatin1Char('x'));
    const QStringList margins = parts[2].split(QLatin1Char(','));
    // Guards the indexing below: a text with only three margins is dropped whole, not applied in
    // part.
    if (size.size() != 2 || margins.size() != 4)
        return;
    const QPageSize page(QSizeF(size[0].toDouble(), size[1].toDouble()), QPageSize::Millimeter);
    // Margins are read in the order they were written: left, top, right, bottom. Any word other
    // than landscape means portrait.
    const QPageLayout layout(page,
                             parts[1] == QLatin1String("landscape") ? QPageLayout::Landscape
                                                                    : QPageLayout::Portrait,
                             QMarginsF(margins[0].toDouble(), margins[1].toDouble(),
                                       margins[2].toDouble(), margins[3].toDouble()),
                             QPageLayout::Millimeter);
    printer.setPageLayout(layout);
}

// ---- Utilities and Edit --------------------------------------------------------------------

bool App::_UtilitiesEditAccount_Action()
{
    return openWindow(QStringLiteral("ChangeAccount"));
}

bool App::_UtilitiesChangeAccountID_Action()
{
    return openWindow(QStringLiteral("ChangeIDWnd"));
}

bool App::_UtilitiesEidtFamilyBalance_Action()
{
    return openWindow(QStringLiteral("EditFamilyBal"));
}

bool App::_UtilitiesClearMealTable_Action()
{
    return openWindow(QStringLiteral("ClearMeals"));
}

bool App::_UtilitiesBackupReportManager_Action()
{
    return openWindow(QStringLiteral("ReportBackupManager"));
}

bool App::_UtilitiesPhotoSizeSend_Action()
{
    return openWindow(QStringLiteral("SizeAndSend"));
}

bool App::_UtilitiesBackupRestoreTables_Action()
{
    return openWindow(QStringLiteral("BackupRestore"));
}

bool App::_UtilitiesYearEnd_Action()
{
    return openWindow(QStringLiteral("YearEndClearWnd"));
}

bool App::_UtilitiesResetApplicationStatus_Action()
{
    return openWindow(QStringLiteral("ResetApplicationStatus"));
}

namespace {

// Rebuild Lunch, Rebuild Breakfast and Import Deposit: the report window with its hidden
// button shown.
bool openReportSetUp(const QString& name, const QString& run, bool& flag, qint64 whichWindow,
                     const QString& button)
{
    // The keyword class is required: the function App hides the class of the same name, so App
    // alone would not name the type.
    class App& app = App();
    // The window reads these when it is made; a set-up is never a reload from a backup.
    const bool kept = flag;
    // flag is the caller's own member, RebuildMealFlag or ImportDepositFlag, so a window made by
    // the fetch below sees it raised.
    flag = true;
    app.Which = run;
    app.loadingBackup = false;
    QWidget* window = WorkWindows::fetchFor(name, run);
    app.WhichWindow = whichWindow;
    // Title and button change only on a window that belongs to this run; on another report the
    // button would offer a rebuild or import that does not fit it.
    if (WorkWindows::kindOf(window) == run) {
        window->setWindowTitle(run);
        showButton(window, button);
    } else {
        flag = kept; // a report kept for another run changes nothing
    }
    // Say Rebuild Lunch is chosen while a Trial Lunch report is kept. Which was Lunch Report
    // during the fetch, kindOf gives Trial Lunch, the flag goes back, and Which now names the
    // window that is shown.
    app.Which = WorkWindows::kindOf(window); // one kept for another run stays as it is
    WorkWindows::show(window);
    return true;
}

} // namespace

bool App::_UtilitiesRebuildLunch_Action()
{
    // The last text is the button's object name in the report window. showButton passes over a
    // name it cannot find, so the two must be changed together or the rebuild opens without its
    // button.
    return openReportSetUp(QStringLiteral("MealReport"), QStringLiteral("Lunch Report"),
                           RebuildMealFlag, 10, QStringLiteral("btnRebuildMeal"));
}

bool App::_UtilitiesRebuildBreakfast_Action()
{
    return openReportSetUp(QStringLiteral("MealReport"), QStringLiteral("Breakfast Report"),
                           RebuildMealFlag, 10, QStringLiteral("btnRebuildMeal"));
}

bool App::_UtilitiesImportDeposit_Action()
{
    // The window's run posts the imported deposits without touching the pending queue.
    return openReportSetUp(QStringLiteral("DepositReport"), QStringLiteral("Deposit Report"),
                           ImportDepositFlag, 9, QStringLiteral("BtnImportDeposit"));
}

bool App::_UtilitiesVacuum_Action()
{
    // Without an open store the command ends with no message.
    if (!RDB || !RDB->isOpen())
        return true;
    RDB->VAC();
    // The store has shown its own error when the vacuum failed.
    if (!RDB->RBData->error())
        Prompt::message(QStringLiteral("Vacuum complete!"));
    return true;
}

bool App::_UtilitiesResetLock_Action()
{
    const std::optional<bool> held = RDB ? RDB->LockHeld() : std::nullopt;
    // The answer can be true, false or unknown, and it is unknown when there is no store.
    // Comparing with false picks out the known answer; !held would test for a missing one instead.
    // An unknown state goes on to the question, so clearing can still be tried.
    if (held == false) {
        Prompt::message(QStringLiteral("There is no record lock to clear."));
        return true;
    }
    Prompt::Question q;
    q.icon = Prompt::Icon::Caution;
    q.message = QStringLiteral("Clear the record lock?");
    q.explanation = QStringLiteral(
        "The record lock is set while a meal report runs. If a meal report is running at any "
        "station now, clearing the lock lets another report post at the same time. Clear it "
        "only when no report is running.");
    q.defaultCaption = QStringLiteral("Clear Lock");
    q.cancelCaption = QStringLiteral("Cancel");
    if (Prompt::question(q) != Prompt::Choice::Default)
        return true;
    // A full disk is said with the refusal, in one message.
    std::optional<KVB::DiskFullSaidByWindow> fullDisk;
    // The object needs a store to refer to and RDB may be null, hence the optional. It has to
    // exist before LockReset runs and lasts to the end of the method, so that take can fetch the
    // report below.
    if (RDB)
        fullDisk.emplace(*RDB);
    if (RDB && RDB->LockReset()) {
        Prompt::message(QStringLiteral("Record Lock Cleared."));
        return true;
    }
    const std::optional<QString> report = fullDisk ? fullDisk->take() : std::nullopt;
    const QString words = RDB ? RDB->lockFailureWords() : QString();
    const QChar cr(13);
    // One cause is given, by rank: a full disk first; then, if the store has words for the
    // failure, the lost connection or else those words; otherwise just the first sentence. RDB can
    // be used in the middle branch because words is filled only when there is a store.
    Prompt::message(QStringLiteral("Unable to clear record lock.") +
                        (report ? QString(cr) + cr + QStringLiteral("What happened: ") +
                                      KVB::fullDiskSubject() + QStringLiteral(" (") + *report +
                                      QStringLiteral("), so the lock is still set. What to do: ") +
                                      KVB::makeRoomText(QStringLiteral("clear it again"))
                         : !words.isEmpty()
                             ? QString(cr) + cr +
                                   (RDB->connectionLost()
                                        ? KVB::lostConnectionText(RDB->RBData->lost())
                                        : words)
                             : QString()),
                    Prompt::Icon::Caution);
    return true;
}

bool App::_UtilitiesMoveMoney_Action()
{
    // The check, the question and the recount are in MoveMoneyCommand; the move itself is handed
    // in as a function. RDB must be set, as the command uses it at once.
    MoveMoneyCommand([this] { RDB->MoveMoney(); });
    return true;
}

bool App::_UtilitiesUpdateFamilyAccounts_Action()
{
    UpdateFamilyAccountsCommand(
        [this](const QString& file) {
            const bool copied = RDB->CreateBACKUPFile(file);
            // Runs whether the copy worked or not, and before the result goes back, so the
            // progress window is gone when the failure message appears.
            Progress::closeIfOpen();
            return copied;
        },
        [this] { RDB->syncronizeFamilyID(); });
    return true;
}

bool App::_UtilitiesExportPhotos_Action()
{
    ExportPhotosCommand([this](const QString& folder) { RDB->ExportPhotos(folder); });
    return true;
}

void App::MoveMoneyCommand(const std::function<void()>& moveMoney)
{
    // Moved amounts wait as pending deposits until a deposit report posts them; a second
    // move before that would move the same balances again.
    RDB->CountMealType();
    if (D >= 1) {
        Prompt::message(QStringLiteral("There are deposits waiting to be posted. Print a "
                                       "deposit report before moving money to family "
                                       "accounts."),
                        Prompt::Icon::Caution);
        // Brings the menus in line with the count just taken, so the deposit report the message
        // asks for is enabled.
        MenuOn();
        return;
    }
    Prompt::Question q;
    q.message = QStringLiteral("By pressing the MOVE MONEY button you will transfer money from "
                               "student accounts to family accounts. This will be done through "
                               "deposits in and out of the respective accounts.");
    q.defaultCaption = QStringLiteral("Move Money");
    q.cancelCaption = QStringLiteral("Cancel");
    if (Prompt::question(q) == Prompt::Choice::Default)
        moveMoney();
    // Runs after a cancel too. After a move the new pending deposits are counted, so MenuOn can
    // offer the report that posts them and the check above stops a second move.
    RDB->CountMealType();
    MenuOn();
}

// Keeps a fixed order: question, backup, re-index. The last step is reached only when copyBackup
// returned true, so a declined question or a failed copy ends the command before
// syncronizeFamilyID runs.
void App::UpdateFamilyAccountsCommand(const std::function<bool(const QString&)>& copyBackup,
                                      const std::function<void()>& syncronizeFamilyID)
{
    Prompt::Question q;
    q.message = QStringLiteral(
        "By pressing the RE-INDEX button you will syncronize the FAMILY ACCOUNTS with the "
        "STUDENT ACCOUNTS based on ID information in the FAMILY ACCOUNTS table. You will be "
        "directed to make a backup first.");
    q.defaultCaption = QStringLiteral("RE-INDEX");
    q.cancelCaption = QStringLiteral("Cancel");
    if (Prompt::question(q) != Prompt::Choice::Default)
        return;
    const QString file = RDB->CreateDataFile(QStringLiteral("BACKUP"), Code::ChooseBackupFile());
    if (!copyBackup(file)) {
        Prompt::message(QStringLiteral("A backup was not created. Please make a backup before "
                                       "prefoming a family number re-index."));
        return;
    }
    syncronizeFamilyID();
}

// Takes two answers before exportPhotos is called: the default button and a folder. An empty
// folder name ends the command without a message.
void App::ExportPhotosCommand(const std::function<void(const QString&)>& exportPhotos)
{
    Prompt::Question q;
    q.icon = Prompt::Icon::Caution;
    q.message = QStringLiteral("Photo Export Section");
    q.explanation = QStringLiteral(
        "Backing up photos creates a separate jpg file for each photo identified by account ID "
        "number. First create a folder where the files can be saved. Files can be inported if "
        "your data file ever needs to be restored. ");
    q.defaultCaption = QStringLiteral("Begin Export");
    q.cancelCaption = QStringLiteral("-");
    if (Prompt::question(q) != Prompt::Choice::Default)
        return;
    Prompt::FileRequest request;
    request.caption = QStringLiteral("Export Photos");
    request.folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString folder = Prompt::chooseFolder(request);
    if (!folder.isEmpty())
        exportPhotos(folder);
}

// With an empty prefix and a KZPName of abc, the part after # is YWJj. Going through UTF-8 keeps
// letters outside Latin-1, and Base64 gives plain ASCII, so fromLatin1 loses nothing.
QString App::KZPLink(const QString& prefix) const
{
    // One line of Base64 whatever the name's length, so the address stays one address.
    return KZPURL + QStringLiteral("/KZP/#") +
           QString::fromLatin1((prefix + KZPName).toUtf8().toBase64());
}

bool App::_EditCopyKZPURLtoClipboard_Action()
{
    // Tested before the clipboard is touched, so what the user had copied stays there when no
    // address is set.
    if (KZPURL.isEmpty()) {
        Prompt::message(QStringLiteral("The address of the KZP web service is not set for "
                                       "this installation."),
                        Prompt::Icon::Caution);
        return true;
    }
    QGuiApplication::clipboard()->setText(KZPLink());
    return true;
}
