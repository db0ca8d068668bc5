// The enabling of the menu items and launcher buttons: pending counts, family accounts, run
// mode, the Ctrl key, and the windows that are open.

#include "MenuFixture.h"

#include "app/App.h"
#include "applications/ApplicationInfo.h"
#include "applications/ApplicationRoster.h"

#include <QMenu>
#include <set>

namespace {

using Names = std::set<QString>;

// Sets make the comparisons independent of the order in which the menus list their items, and a
// failure shows both an item that is missing and one that should not be there.
Names names(std::initializer_list<const char*> list)
{
    Names set;
    for (const char* name : list)
        set.insert(QString::fromLatin1(name));
    return set;
}

// The tests set fields of the application, run a menu update and compare the names of the items
// that came out on or hidden. Whole sets are compared where possible, so an item switched on by
// mistake fails as surely as one left off.
class MenuEnablingTest : public MenuTest {
protected:
    // The items below the menu titles that are on, or hidden, after the last update.
    Names enabled(const QString& menu = QString()) const
    {
        Names set;
        for (MenuItem* item : Menu()->entries()) {
            // Without a menu name the items of all menus count, and with one just those of that
            // menu. The titles themselves are left out by isBelow().
            if (item->isEnabled() && isBelow(item, menu))
                set.insert(item->objectName());
        }
        return set;
    }
    // Unlike the set of enabled items this one does not leave out the menu titles, so a title that
    // was hidden would show up here.
    Names hidden() const
    {
        Names set;
        for (MenuItem* item : Menu()->entries()) {
            if (!item->isVisible())
                set.insert(item->objectName());
        }
        return set;
    }
    // A menu update with the launcher alone and in front.
    void idleUpdate()
    {
        // The launcher must be up before the update, because the rules that run depend on which
        // window is in front.
        showLauncher();
        Menu()->update();
    }

private:
    // Looks for the item among the direct entries of each menu in the bar. An item that is itself
    // a title is not below anything. For UtilitiesMenu, say, the other titles are passed over, so
    // an item of the File menu gives false.
    static bool isBelow(MenuItem* item, const QString& menu)
    {
        for (QAction* top : Menu()->actions()) {
            auto* title = qobject_cast<MenuItem*>(top);
            if (title == item)
                return false;
            if (!menu.isEmpty() && title->objectName() != menu)
                continue;
            // A title may have no menu attached, so the pointer is tested before its actions are
            // read.
            if (title->menu<QMenu*>() && title->menu<QMenu*>()->actions().contains(item))
                return true;
        }
        return false;
    }
};

// What is on with nothing pending, no family accounts and no Ctrl key. FileClose, the meal and
// deposit reports and DataEntryFamilyManager are therefore missing. A new menu item that is on in
// this state has to be added here.
const Names kIdleMain = names({"FileImportRecords",
                               "FileBackup",
                               "FilePageSetup",
                               "FileQuit",
                               "EditCut",
                               "EditCopy",
                               "EditPaste",
                               "EditCopyKZPURLtoClipboard",
                               "DataEntryLunch",
                               "DataEntryBreakfast",
                               "DataEntrySnack",
                               "DataEntryDeposit",
                               "DataEntryAccountData",
                               "DataEntryPreferences",
                               "ReportsLists",
                               "ReportsHistory",
                               "ReportsClassLists",
                               "ReportsSNACSExport",
                               "ReportsAlaCarteAnalysis",
                               "ReportsLastReportManager",
                               "ReportsSummary",
                               "ReportsPreferencesReport",
                               "UtilitiesVacuum",
                               "UtilitiesImportDeposit",
                               "UtilitiesResetLock"});

TEST_F(MenuEnablingTest, IdleLauncherInTheMainProgram)
{
    idleUpdate();
    EXPECT_EQ(enabled(), kIdleMain);
    EXPECT_TRUE(hidden().empty());
    About* about = About::instance();
    // These buttons go with items that are off in this state: four reports without pending
    // entries, and the family manager without family accounts.
    for (QPushButton* button : {about->LunchRptBtn, about->BreakfastRptBtn, about->SnackRptBtn,
                                about->DepositRptBtn, about->FamilyManagerBtn})
        EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
    EXPECT_TRUE(about->PreferencesBtn->isEnabled());
}

// A kind with at least one pending entry switches on its final report and its trial together. The
// amount makes no difference, so 1, 3 and 7 act alike, and neither 0 nor -1 switches anything on.
TEST_F(MenuEnablingTest, ReportsFollowThePendingEntries)
{
    struct Case {
        qint64 L, B, S, D;
        Names on;
    };
    const Case cases[] = {
        {1, 0, 0, 0, names({"ReportsLunchReport", "ReportsTrialLunch"})},
        {0, 3, 0, 0, names({"ReportsBreakfastReport", "ReportsTrialBreakfast"})},
        {0, 0, 1, 0, names({"ReportsSnackReport", "ReportsTrialSnack"})},
        {0, 0, 0, 7, names({"ReportsDepositReport", "ReportsTrialDeposit"})},
        {0, 0, 0, 0, {}},
        {-1, 0, 0, 0, {}},
    };
    // The enabled set also holds many items that have nothing to do with pending entries. They are
    // filtered out, so each case lists just the reports it expects.
    const Names reportItems =
        names({"ReportsLunchReport", "ReportsTrialLunch", "ReportsBreakfastReport",
               "ReportsTrialBreakfast", "ReportsSnackReport", "ReportsTrialSnack",
               "ReportsDepositReport", "ReportsTrialDeposit"});
    for (const Case& c : cases) {
        class App& app = App();
        // Assigning one tie to another copies the four counts in order, so each case sets all of
        // them and nothing is left over from the case before.
        std::tie(app.L, app.B, app.S, app.D) = std::tie(c.L, c.B, c.S, c.D);
        idleUpdate();
        Names on;
        for (const QString& name : enabled()) {
            if (reportItems.count(name))
                on.insert(name);
        }
        EXPECT_EQ(on, c.on) << c.L << c.B << c.S << c.D;
        About* about = About::instance();
        EXPECT_EQ(about->LunchRptBtn->isEnabled(), c.L >= 1);
        EXPECT_EQ(about->BreakfastRptBtn->isEnabled(), c.B >= 1);
        EXPECT_EQ(about->SnackRptBtn->isEnabled(), c.S >= 1);
        EXPECT_EQ(about->DepositRptBtn->isEnabled(), c.D >= 1);
    }
}

TEST_F(MenuEnablingTest, FamilyManagerFollowsFamilyAccounts)
{
    // True comes first, so the second pass shows that the item and the button are switched off
    // again and not merely left in their starting state.
    for (bool family : {true, false}) {
        App().FamilyBalance = family;
        idleUpdate();
        EXPECT_EQ(DataEntryFamilyManager()->isEnabled(), family);
        EXPECT_EQ(About::instance()->FamilyManagerBtn->isEnabled(), family);
    }
}

// Ctrl has an effect only together with master, and the family items need FamilyBalance as well.
// The fifth case has Ctrl without master and gets the same set as the first, which has master
// without Ctrl.
TEST_F(MenuEnablingTest, CtrlOpensTheAdministrationItems)
{
    const Names nine = names(
        {"UtilitiesYearEnd", "UtilitiesChangeAccountID", "UtilitiesClearMealTable",
         "UtilitiesEditAccount", "UtilitiesBackupReportManager", "UtilitiesBackupRestoreTables",
         "UtilitiesExportPhotos", "UtilitiesResetApplicationStatus", "UtilitiesPhotoSizeSend"});
    const Names family = names(
        {"UtilitiesMoveMoney", "UtilitiesEidtFamilyBalance", "UtilitiesUpdateFamilyAccounts"});
    const Names always = names({"UtilitiesVacuum", "UtilitiesResetLock"});
    const auto join = [](std::initializer_list<Names> parts) {
        Names all;
        for (const Names& part : parts)
            all.insert(part.begin(), part.end());
        return all;
    };
    struct Case {
        qint64 actLike;
        bool ctrl, master, familyBalance;
        qint64 L;
        Names utilities;
    };
    // A rebuild is held back by pending entries of its own meal: in the last case L is 2, so
    // UtilitiesRebuildLunch is missing while the breakfast one stays. UtilitiesImportDeposit does
    // not depend on Ctrl and appears in each case.
    const Names rebuilds =
        names({"UtilitiesRebuildLunch", "UtilitiesRebuildBreakfast", "UtilitiesImportDeposit"});
    const Case cases[] = {
        {0, false, true, true, 0, join({always, names({"UtilitiesImportDeposit"})})},
        {0, true, true, false, 0, join({always, nine, rebuilds})},
        {0, true, true, true, 0, join({always, nine, rebuilds, family})},
        {-1, true, true, true, 0, join({always, nine, rebuilds, family})},
        {0, true, false, true, 0, join({always, names({"UtilitiesImportDeposit"})})},
        {0, true, true, false, 2,
         join({always, nine, names({"UtilitiesRebuildBreakfast", "UtilitiesImportDeposit"})})},
    };
    for (const Case& c : cases) {
        class App& app = App();
        // An ActLike of -1 is expected to behave as 0 does; the school rules are tested below with
        // 2 and 3.
        app.ActLike = c.actLike;
        app.master = c.master;
        app.FamilyBalance = c.familyBalance;
        app.L = c.L;
        ctrl = c.ctrl;
        idleUpdate();
        EXPECT_EQ(enabled(QStringLiteral("UtilitiesMenu")), c.utilities)
            << c.actLike << c.ctrl << c.master << c.familyBalance << c.L;
        EXPECT_TRUE(hidden().empty());
    }
}

// These are hidden and not just switched off. DataEntryPreferences is among them, while
// ReportsPreferencesReport stays in view and is merely disabled.
const Names kHiddenAtASchool =
    names({"DataEntryPreferences", "UtilitiesChangeAccountID", "UtilitiesMoveMoney",
           "UtilitiesClearMealTable", "UtilitiesUpdateFamilyAccounts", "FileImportRecords",
           "UtilitiesResetLock", "UtilitiesResetApplicationStatus"});

// Master and FamilyBalance are both set, so it is the school's ActLike alone that keeps the
// administration items away.
TEST_F(MenuEnablingTest, ASchoolHidesTheDistrictsAdministration)
{
    App().ActLike = 3;
    App().master = true;
    App().FamilyBalance = true;
    idleUpdate();
    EXPECT_EQ(hidden(), kHiddenAtASchool);
    EXPECT_FALSE(ReportsPreferencesReport()->isEnabled());
    EXPECT_FALSE(About::instance()->PreferencesBtn->isEnabled());
    EXPECT_EQ(enabled(QStringLiteral("UtilitiesMenu")),
              names({"UtilitiesVacuum", "UtilitiesImportDeposit"}));

    // Ctrl at a school sets only the rebuilds and the deposit import.
    ctrl = true;
    // With a breakfast pending the breakfast rebuild stays off and the lunch one comes on. None of
    // the nine administration items appear, although Ctrl is down and master is set.
    App().B = 1;
    idleUpdate();
    EXPECT_EQ(enabled(QStringLiteral("UtilitiesMenu")),
              names({"UtilitiesVacuum", "UtilitiesRebuildLunch", "UtilitiesImportDeposit"}));
}

TEST_F(MenuEnablingTest, DistrictReportsAreHiddenOnlyAtASchool)
{
    const Names deposit = names({"ReportsDepositReport", "ReportsTrialDeposit"});
    const Names meals = names({"ReportsLunchReport", "ReportsTrialLunch", "ReportsBreakfastReport",
                               "ReportsTrialBreakfast", "ReportsSnackReport", "ReportsTrialSnack",
                               "ReportsLastReportManager"});
    // Both district flags are up while ActLike is still that of the main program, and nothing may
    // be hidden. The flags take effect only at a school.
    App().DistDep = true;
    App().DistMealRept = true;
    idleUpdate();
    EXPECT_TRUE(hidden().empty());

    App().ActLike = 2;
    App().DistMealRept = false;
    idleUpdate();
    // The expected set grows along with the test: first the eight items of a school, then the
    // deposit reports, then the meal reports with ReportsLastReportManager.
    Names want = kHiddenAtASchool;
    want.insert(deposit.begin(), deposit.end());
    EXPECT_EQ(hidden(), want);

    // Hidden items stay hidden for the run; the meal reports now join them.
    App().DistDep = false;
    App().DistMealRept = true;
    idleUpdate();
    want.insert(meals.begin(), meals.end());
    EXPECT_EQ(hidden(), want);
}

TEST_F(MenuEnablingTest, AWorkingWindowSwitchesItemsOff)
{
    App().L = 1;
    App().FamilyBalance = true;
    idleUpdate();
    // The set is taken before menuOff() runs, and the expectation is this set less the names
    // listed below. A listed item that was already off changes nothing.
    const Names before = enabled();
    App().menuOff();
    const Names off = names({"FileImportRecords",
                             "FilePageSetup",
                             "DataEntryLunch",
                             "DataEntryBreakfast",
                             "DataEntrySnack",
                             "DataEntryDeposit",
                             "DataEntryPreferences",
                             "DataEntryAccountData",
                             "DataEntryFamilyManager",
                             "ReportsLists",
                             "ReportsHistory",
                             "ReportsLastReportManager",
                             "ReportsClassLists",
                             "ReportsSummary",
                             "UtilitiesMoveMoney",
                             "UtilitiesClearMealTable",
                             "UtilitiesBackupReportManager",
                             "UtilitiesUpdateFamilyAccounts",
                             "UtilitiesChangeAccountID",
                             "UtilitiesResetApplicationStatus",
                             "FileQuit"});
    Names want;
    for (const QString& name : before) {
        if (!off.count(name))
            want.insert(name);
    }
    EXPECT_EQ(enabled(), want);
    // Pending reports are not in the list: the lunch report and its launcher button stay as the
    // last update left them.
    EXPECT_TRUE(ReportsLunchReport()->isEnabled());
    EXPECT_TRUE(About::instance()->LunchRptBtn->isEnabled());
}

// The test goes through four arrangements with Ctrl and master set from the start, so items that
// stay off do so because of the windows and not for want of a key.
TEST_F(MenuEnablingTest, TheWindowsOpenDecideWhichRulesRun)
{
    ctrl = true;
    App().master = true;
    About* about = showLauncher();

    // The launcher and one working window behind it: the launcher's rules run, and the
    // application's three administration items stay off.
    QWidget working;
    working.show();
    // Which window is active decides whose rules run, so it is set by hand before each update and
    // not left to the order in which the windows were shown.
    QApplication::setActiveWindow(about);
    Menu()->update();
    EXPECT_TRUE(DataEntryLunch()->isEnabled());
    EXPECT_TRUE(UtilitiesYearEnd()->isEnabled());
    EXPECT_FALSE(UtilitiesBackupRestoreTables()->isEnabled());
    EXPECT_FALSE(UtilitiesPhotoSizeSend()->isEnabled());

    // A working window in front: only the defaults, less the application's three, and Close
    // for the window.
    QApplication::setActiveWindow(&working);
    Menu()->update();
    EXPECT_EQ(enabled(),
              names({"FileBackup", "FileClose", "FileQuit", "EditCut", "EditCopy", "EditPaste",
                     "EditCopyKZPURLtoClipboard", "ReportsSNACSExport", "ReportsAlaCarteAnalysis",
                     "UtilitiesVacuum", "UtilitiesImportDeposit", "UtilitiesResetLock"}));

    // A window whose own rules switch the menus off takes Quit away too.
    Menu::SetEnableMenuItems(&working, [] { App().menuOff(); });
    Menu()->update();
    EXPECT_FALSE(FileQuit()->isEnabled());

    // Three windows with the launcher in front: no idle rules at all.
    QWidget third;
    third.show();
    QApplication::setActiveWindow(about);
    Menu()->update();
    EXPECT_FALSE(DataEntryLunch()->isEnabled());
    EXPECT_TRUE(FileQuit()->isEnabled());
}

// Windows that exist but are hidden must not count as open. If they did, the items that need the
// launcher alone would stay off for the rest of the run.
TEST_F(MenuEnablingTest, TheCtrlItemsComeBackOnceTheWindowsShownAreClosed)
{
    createDataFile();
    openStore();
    WorkWindows::provideAll();
    ctrl = true;
    App().master = true;
    About* about = showLauncher();
    // Each launcher button hides the window before; the user closes what is left in view.
    about->AccountManagerBtn->click();
    ApplicationInfo::instance();
    about->PreferencesBtn->click();
    about->BtnApplicationAlanyze->click();
    ApplicationRoster::instance();
    // topLevelWidgets() lists hidden windows too. Just those in view are closed, as a user would
    // do it, so the ones hidden by the launcher's buttons are left as they are.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != about && window->isVisible())
            window->close();
    }
    QApplication::setActiveWindow(about);
    Menu()->update();
    for (MenuItem* item : {UtilitiesResetApplicationStatus(), UtilitiesPhotoSizeSend(),
                           UtilitiesBackupRestoreTables(), UtilitiesYearEnd()})
        EXPECT_TRUE(item->isEnabled()) << item->objectName().toStdString();
}

// HelloOpen is lowered and no window is shown. The update has to make the launcher itself, and the
// lunch report coming on for the one pending entry shows that its idle rules then ran in the same
// call.
TEST_F(MenuEnablingTest, WithNoWindowTheLauncherIsMadeForItsRules)
{
    App().HelloOpen = false;
    App().L = 1;
    Menu()->update();
    EXPECT_TRUE(App().HelloOpen);
    EXPECT_TRUE(About::instance()->LunchRptBtn->isEnabled());
    EXPECT_TRUE(ReportsLunchReport()->isEnabled());
}

} // namespace
