/*
 * Finds a window's menu entries by object name and ties a fixed set of those names to menu
 * actions. Typed accessors, stamped out by a macro, pass their own name to a recursive search of
 * the menu bar, so nothing is cached and a lookup reflects the menus as they stand at that moment.
 * Registration hands the menu layer one callback per bound name, and each callback builds a
 * short-lived AboutMenus around the window when it runs. The bound actions, generated by a second
 * macro at the end, do nothing but return false. A separate hook turns the menus on when few
 * enough windows are open.
 */
#include "launcher/AboutMenus.h"

#include "app/App.h"

#include <QMenu>
#include <QMenuBar>

namespace {

// Depth-first search in menu order: an entry is tested before its submenu, and the submenu before
// the next sibling. With duplicate names the first one met in that order wins. An empty list or an
// unknown name gives null.
MenuItem* findIn(const QList<QAction*>& actions, const QString& name)
{
    for (QAction* action : actions) {
        // Plain QAction objects, which Qt also uses for separators, fail this cast. They are
        // skipped along with any submenu they carry, so a named entry is reachable only if every
        // level above it is a MenuItem too.
        auto* entry = qobject_cast<MenuItem*>(action);
        if (!entry)
            continue;
        if (entry->objectName() == name)
            return entry;
        // A leaf entry has no popup and gives null here, which ends the descent.
        if (auto* popup = entry->menu<QMenu*>()) {
            // Return only on a hit: a miss in this submenu must let the loop go on to the
            // remaining siblings.
            if (MenuItem* found = findIn(popup->actions(), name))
                return found;
        }
    }
    return nullptr;
}

} // namespace

// Needs a non-null window. QMainWindow::menuBar() creates an empty bar when the window has none,
// so a lookup made before the menus are built returns null and leaves that new bar behind.
MenuItem* AboutMenus::item(const QString& name) const
{
    return findIn(m_window->menuBar()->actions(), name);
}

// Works on the window passed in, with no AboutMenus object kept, so the callbacks depend on the
// window's lifetime alone.
void AboutMenus::AddMenuHandlers(QMainWindow* w)
{
    using Action = bool (AboutMenus::*)();
    // Built once and shared by later calls. The compiler checks the member pointers but not the
    // strings, so a misspelt name still compiles. A new row also needs its method defined, for
    // which the macro at the end serves: FileQuit there becomes _FileQuit_Action.
    static const std::pair<const char*, Action> bindings[] = {
        {"DataEntryLunch", &AboutMenus::_DataEntryLunch_Action},
        {"DataEntryBreakfast", &AboutMenus::_DataEntryBreakfast_Action},
        {"DataEntrySnack", &AboutMenus::_DataEntrySnack_Action},
        {"DataEntryDeposit", &AboutMenus::_DataEntryDeposit_Action},
        {"DataEntryAccountData", &AboutMenus::_DataEntryAccountData_Action},
        {"DataEntryPreferences", &AboutMenus::_DataEntryPreferences_Action},
        {"FileQuit", &AboutMenus::_FileQuit_Action},
        {"ReportsLunchReport", &AboutMenus::_ReportsLunchReport_Action},
        {"ReportsBreakfastReport", &AboutMenus::_ReportsBreakfastReport_Action},
        {"ReportsSnackReport", &AboutMenus::_ReportsSnackReport_Action},
        {"ReportsDepositReport", &AboutMenus::_ReportsDepositReport_Action},
        {"ReportsTrialLunch", &AboutMenus::_ReportsTrialLunch_Action},
        {"ReportsTrialBreakfast", &AboutMenus::_ReportsTrialBreakfast_Action},
        {"ReportsTrialSnack", &AboutMenus::_ReportsTrialSnack_Action},
        {"ReportsTrialDeposit", &AboutMenus::_ReportsTrialDeposit_Action},
        {"ReportsLists", &AboutMenus::_ReportsLists_Action},
        {"ReportsHistory", &AboutMenus::_ReportsHistory_Action},
        {"FileImportRecords", &AboutMenus::_FileImportRecords_Action},
        {"ReportsPreferencesReport", &AboutMenus::_ReportsPreferencesReport_Action},
    };
    for (const auto& [name, action] : bindings) {
        // The callback keeps only the raw window pointer and must not run after the window is
        // gone. The init-capture copies the member pointer out of the structured binding, which
        // lambdas could not capture directly before C++20; the copy also outlasts the loop pass.
        Menu::AddMenuHandler(w, QString::fromLatin1(name),
                             [w, action = action] { return (AboutMenus(w).*action)(); });
    }
    Menu::SetEnableMenuItems(w, &AboutMenus::Event_EnableMenuItems);
}

// Only ever turns the menus on; with too many windows open it leaves their state as it is.
void AboutMenus::Event_EnableMenuItems()
{
    // The class keyword is required, since the function App() hides the type of the same name.
    class App& app = App();
    const int windows = Menu::WindowCount();
    // HelloOpen raises the limit by one window. With two windows open the menus come on if it is
    // set and are left alone if it is not; with three they are left alone either way.
    if (app.HelloOpen ? windows <= 2 : windows <= 1)
        app.MenuOn();
}

// One word serves as both the method's name and the object name searched for, so renaming an
// accessor also changes what it looks up. FileQuit, for example, searches for "FileQuit" and casts
// the result to QuitMenuItem. The result is null both when no entry has that name and when the
// entry found is of another class, so callers must allow for null.
#define PLATEWELL_ABOUT_ITEM(Kind, entry)                                                          \
    Kind* AboutMenus::entry() const                                                                \
    {                                                                                              \
        return qobject_cast<Kind*>(item(QStringLiteral(#entry)));                                  \
    }

// The first argument must match the class the entry was created with: naming a more specific one,
// such as AppleMenuItem, for a plain MenuItem compiles but yields null. Each call walks the menus
// again, so a caller using an entry repeatedly may hold the pointer while the menus stay
// unchanged.
PLATEWELL_ABOUT_ITEM(MenuItem, UntitledMenu14)
PLATEWELL_ABOUT_ITEM(MenuItem, FileMenu)
PLATEWELL_ABOUT_ITEM(MenuItem, UntitledMenu10)
PLATEWELL_ABOUT_ITEM(MenuItem, DataEntryMenu)
PLATEWELL_ABOUT_ITEM(MenuItem, ReportsMenu)
PLATEWELL_ABOUT_ITEM(MenuItem, UtilitiesMenu)
PLATEWELL_ABOUT_ITEM(MenuItem, UntitledMenu15)
PLATEWELL_ABOUT_ITEM(MenuItem, FileImportRecords)
PLATEWELL_ABOUT_ITEM(MenuItem, FileBackup)
PLATEWELL_ABOUT_ITEM(MenuItem, FileClose)
PLATEWELL_ABOUT_ITEM(MenuItem, UntitledMenu13)
PLATEWELL_ABOUT_ITEM(MenuItem, FilePageSetup)
PLATEWELL_ABOUT_ITEM(MenuItem, UntitledMenu12)
PLATEWELL_ABOUT_ITEM(QuitMenuItem, FileQuit)
PLATEWELL_ABOUT_ITEM(MenuItem, UntitledMenu22)
PLATEWELL_ABOUT_ITEM(MenuItem, EditUndo)
PLATEWELL_ABOUT_ITEM(MenuItem, UntitledMenu11)
PLATEWELL_ABOUT_ITEM(MenuItem, EditCut)
PLATEWELL_ABOUT_ITEM(MenuItem, EditCopy)
PLATEWELL_ABOUT_ITEM(MenuItem, EditPaste)
PLATEWELL_ABOUT_ITEM(MenuItem, EditClear)
PLATEWELL_ABOUT_ITEM(MenuItem, EditCopyKZPURLtoClipboard)
PLATEWELL_ABOUT_ITEM(MenuItem, UntitledMenu21)
PLATEWELL_ABOUT_ITEM(MenuItem, DataEntryLunch)
PLATEWELL_ABOUT_ITEM(MenuItem, DataEntryBreakfast)
PLATEWELL_ABOUT_ITEM(MenuItem, DataEntrySnack)
PLATEWELL_ABOUT_ITEM(MenuItem, DataEntryDeposit)
PLATEWELL_ABOUT_ITEM(MenuItem, UntitledMenu9)
PLATEWELL_ABOUT_ITEM(MenuItem, DataEntryAccountData)
PLATEWELL_ABOUT_ITEM(MenuItem, DataEntryFamilyManager)
PLATEWELL_ABOUT_ITEM(MenuItem, UntitledMenu8)
PLATEWELL_ABOUT_ITEM(MenuItem, DataEntryPreferences)
PLATEWELL_ABOUT_ITEM(MenuItem, UntitledMenu20)
PLATEWELL_ABOUT_ITEM(MenuItem, ReportsLunchReport)
PLATEWELL_ABOUT_ITEM(MenuItem, ReportsBreakfastReport)
PLATEWELL_ABOUT_ITEM(MenuItem, ReportsSnackReport)
PLATEWELL_ABOUT_ITEM(MenuItem, ReportsDepositReport)
PLATEWELL_ABOUT_ITEM(MenuItem, UntitledMenu7)
PLATEWELL_ABOUT_ITEM(MenuItem, ReportsTrialLunch)
PLATEWELL_ABOUT_ITEM(MenuItem, ReportsTrialBreakfast)
PLATEWELL_ABOUT_ITEM(MenuItem, ReportsTrialSnack)
PLATEWELL_ABOUT_ITEM(MenuItem, ReportsTrialDeposit)
PLATEWELL_ABOUT_ITEM(MenuItem, UntitledMenu6)
PLATEWELL_ABOUT_ITEM(MenuItem, ReportsLists)
PLATEWELL_ABOUT_ITEM(MenuItem, ReportsHistory)
PLATEWELL_ABOUT_ITEM(MenuItem, ReportsClassLists)
PLATEWELL_ABOUT_ITEM(MenuItem, ReportsSNACSExport)
PLATEWELL_ABOUT_ITEM(MenuItem, ReportsAlaCarteAnalysis)
PLATEWELL_ABOUT_ITEM(MenuItem, UntitledMenu5)
PLATEWELL_ABOUT_ITEM(MenuItem, ReportsLastReportManager)
PLATEWELL_ABOUT_ITEM(MenuItem, UntitledMenu4)
PLATEWELL_ABOUT_ITEM(MenuItem, ReportsSummary)
PLATEWELL_ABOUT_ITEM(MenuItem, UntitledMenu3)
PLATEWELL_ABOUT_ITEM(MenuItem, ReportsPreferencesReport)
PLATEWELL_ABOUT_ITEM(MenuItem, UntitledMenu17)
PLATEWELL_ABOUT_ITEM(MenuItem, UtilitiesEditAccount)
PLATEWELL_ABOUT_ITEM(MenuItem, UtilitiesChangeAccountID)
PLATEWELL_ABOUT_ITEM(MenuItem, UtilitiesEidtFamilyBalance)
PLATEWELL_ABOUT_ITEM(MenuItem, UtilitiesClearMealTable)
PLATEWELL_ABOUT_ITEM(MenuItem, UtilitiesBackupReportManager)
PLATEWELL_ABOUT_ITEM(MenuItem, UtilitiesPhotoSizeSend)
PLATEWELL_ABOUT_ITEM(MenuItem, UtilitiesExportPhotos)
PLATEWELL_ABOUT_ITEM(MenuItem, UtilitiesBackupRestoreTables)
PLATEWELL_ABOUT_ITEM(MenuItem, UntitledMenu2)
PLATEWELL_ABOUT_ITEM(MenuItem, UtilitiesYearEnd)
PLATEWELL_ABOUT_ITEM(MenuItem, UntitledMenu1)
PLATEWELL_ABOUT_ITEM(MenuItem, UtilitiesVacuum)
PLATEWELL_ABOUT_ITEM(MenuItem, UntitledMenu0)
PLATEWELL_ABOUT_ITEM(MenuItem, UtilitiesMoveMoney)
PLATEWELL_ABOUT_ITEM(MenuItem, UtilitiesUpdateFamilyAccounts)
PLATEWELL_ABOUT_ITEM(MenuItem, UtilitiesResetApplicationStatus)
PLATEWELL_ABOUT_ITEM(MenuItem, UtilitiesRebuildLunch)
PLATEWELL_ABOUT_ITEM(MenuItem, UtilitiesRebuildBreakfast)
PLATEWELL_ABOUT_ITEM(MenuItem, UtilitiesImportDeposit)
PLATEWELL_ABOUT_ITEM(MenuItem, UtilitiesResetLock)
PLATEWELL_ABOUT_ITEM(AppleMenuItem, ApplePlatewell)
PLATEWELL_ABOUT_ITEM(AppleMenuItem, UntitledMenu16)

#undef PLATEWELL_ABOUT_ITEM

#define PLATEWELL_ABOUT_DECLINES(entry)                                                            \
    bool AboutMenus::_##entry##_Action()                                                           \
    {                                                                                              \
        return false;                                                                              \
    }

PLATEWELL_ABOUT_DECLINES(DataEntryLunch)
PLATEWELL_ABOUT_DECLINES(DataEntryBreakfast)
PLATEWELL_ABOUT_DECLINES(DataEntrySnack)
PLATEWELL_ABOUT_DECLINES(DataEntryDeposit)
PLATEWELL_ABOUT_DECLINES(DataEntryAccountData)
PLATEWELL_ABOUT_DECLINES(DataEntryPreferences)
PLATEWELL_ABOUT_DECLINES(FileQuit)
PLATEWELL_ABOUT_DECLINES(ReportsLunchReport)
PLATEWELL_ABOUT_DECLINES(ReportsBreakfastReport)
PLATEWELL_ABOUT_DECLINES(ReportsSnackReport)
PLATEWELL_ABOUT_DECLINES(ReportsDepositReport)
PLATEWELL_ABOUT_DECLINES(ReportsTrialLunch)
PLATEWELL_ABOUT_DECLINES(ReportsTrialBreakfast)
PLATEWELL_ABOUT_DECLINES(ReportsTrialSnack)
PLATEWELL_ABOUT_DECLINES(ReportsTrialDeposit)
PLATEWELL_ABOUT_DECLINES(ReportsLists)
PLATEWELL_ABOUT_DECLINES(ReportsHistory)
PLATEWELL_ABOUT_DECLINES(FileImportRecords)
PLATEWELL_ABOUT_DECLINES(ReportsPreferencesReport)

#undef PLATEWELL_ABOUT_DECLINES
