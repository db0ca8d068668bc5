// The menubar's tree, the item look-ups, the launcher's handlers and the dispatch of a chosen
// item, by mouse and by shortcut.

#include "MenuFixture.h"

#include "app/App.h"
#include "launcher/AboutMenus.h"

#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QTest>

namespace {

// One row of the expected menubar, listed in the order the bar shows it. A row is compared with
// the entry at the same index of shownTree(), so a new, moved or removed menu item needs the same
// change at the same place in the table.
struct Entry {
    // Holds the object name of the owning menu, not its caption: Undo belongs to UntitledMenu10,
    // whose caption is "Edit".
    const char* menu; // "" for the top level
    // The object name is also the key for Menu()->item() and for the application's handlers, so it
    // has to match letter for letter, even where the spelling is odd, as in
    // UtilitiesEidtFamilyBalance.
    const char* name;
    // Compared with the item's Text(). Separator rows have "-" here and are marked by their kind
    // as well.
    const char* caption;
    // Written as text such as "Ctrl+L" and parsed by QKeySequence before the comparison. The same
    // key may stand in two rows, as Ctrl+W does.
    const char* shortcut;
    // Compared with the item's AutoEnable property, not with whether the item is enabled at the
    // moment.
    bool autoEnable;
    char kind; // T top-level, I item, S separator, Q quit, A application-menu item
};

// clang-format off
const Entry kMenubar[] = {
    {"", "UntitledMenu14", "", "", false, 'T'},
    {"", "FileMenu", "File", "", false, 'T'},
    {"FileMenu", "FileImportRecords", "Import Records", "", false, 'I'},
    {"FileMenu", "FileBackup", "Backup", "", true, 'I'},
    {"FileMenu", "FileClose", "Close", "Ctrl+W", false, 'I'},
    {"FileMenu", "UntitledMenu13", "-", "", false, 'S'},
    {"FileMenu", "FilePageSetup", "Page Setup...", "", false, 'I'},
    {"FileMenu", "UntitledMenu12", "-", "", false, 'S'},
    {"FileMenu", "FileQuit", "Quit", "Ctrl+Q", true, 'Q'},
    {"FileMenu", "UntitledMenu22", "", "", false, 'I'},
    {"", "UntitledMenu10", "Edit", "", false, 'T'},
    {"UntitledMenu10", "EditUndo", "Undo", "Ctrl+Z", false, 'I'},
    {"UntitledMenu10", "UntitledMenu11", "-", "", false, 'S'},
    {"UntitledMenu10", "EditCut", "Cut", "Ctrl+X", true, 'I'},
    {"UntitledMenu10", "EditCopy", "Copy", "Ctrl+C", true, 'I'},
    {"UntitledMenu10", "EditPaste", "Paste", "Ctrl+V", true, 'I'},
    {"UntitledMenu10", "EditClear", "Clear", "", false, 'I'},
    {"UntitledMenu10", "EditCopyKZPURLtoClipboard", "Copy KZP URL to Clipboard", "", true, 'I'},
    {"UntitledMenu10", "UntitledMenu21", "", "", false, 'I'},
    {"", "DataEntryMenu", "Data Entry", "", false, 'T'},
    {"DataEntryMenu", "DataEntryLunch", "Lunch", "Ctrl+L", false, 'I'},
    {"DataEntryMenu", "DataEntryBreakfast", "Breakfast", "Ctrl+B", false, 'I'},
    {"DataEntryMenu", "DataEntrySnack", "Snack", "Ctrl+S", false, 'I'},
    {"DataEntryMenu", "DataEntryDeposit", "Deposit", "Ctrl+D", false, 'I'},
    {"DataEntryMenu", "UntitledMenu9", "-", "", false, 'S'},
    {"DataEntryMenu", "DataEntryAccountData", "Account Manager", "Ctrl+A", false, 'I'},
    {"DataEntryMenu", "DataEntryFamilyManager", "Family Manager", "Ctrl+F", false, 'I'},
    {"DataEntryMenu", "UntitledMenu8", "-", "", false, 'S'},
    {"DataEntryMenu", "DataEntryPreferences", "Preferences", "Ctrl+P", false, 'I'},
    {"DataEntryMenu", "UntitledMenu20", "", "", false, 'I'},
    {"", "ReportsMenu", "Reports", "", false, 'T'},
    {"ReportsMenu", "ReportsLunchReport", "Lunch Report", "Ctrl+1", false, 'I'},
    {"ReportsMenu", "ReportsBreakfastReport", "Breakfast Report", "Ctrl+2", false, 'I'},
    {"ReportsMenu", "ReportsSnackReport", "Snack Report", "Ctrl+3", false, 'I'},
    {"ReportsMenu", "ReportsDepositReport", "Deposit Report", "Ctrl+4", false, 'I'},
    {"ReportsMenu", "UntitledMenu7", "-", "", false, 'S'},
    {"ReportsMenu", "ReportsTrialLunch", "Trial Lunch", "", false, 'I'},
    {"ReportsMenu", "ReportsTrialBreakfast", "Trial Breakfast", "", false, 'I'},
    {"ReportsMenu", "ReportsTrialSnack", "Trial Snack", "", false, 'I'},
    {"ReportsMenu", "ReportsTrialDeposit", "Trial Deposit", "", false, 'I'},
    {"ReportsMenu", "UntitledMenu6", "-", "", false, 'S'},
    {"ReportsMenu", "ReportsLists", "List Wizard", "Ctrl+W", false, 'I'},
    {"ReportsMenu", "ReportsHistory", "History", "Ctrl+H", false, 'I'},
    {"ReportsMenu", "ReportsClassLists", "Class Lists", "", false, 'I'},
    {"ReportsMenu", "ReportsSNACSExport", "SNACSExport", "", true, 'I'},
    {"ReportsMenu", "ReportsAlaCarteAnalysis", "Ala Carte Analysis", "", true, 'I'},
    {"ReportsMenu", "UntitledMenu5", "-", "", false, 'S'},
    {"ReportsMenu", "ReportsLastReportManager", "Last Report Manager", "", false, 'I'},
    {"ReportsMenu", "UntitledMenu4", "-", "", false, 'S'},
    {"ReportsMenu", "ReportsSummary", "Summary Reports", "", false, 'I'},
    {"ReportsMenu", "UntitledMenu3", "-", "", false, 'S'},
    {"ReportsMenu", "ReportsPreferencesReport", "Preferences Report", "", false, 'I'},
    {"ReportsMenu", "UntitledMenu17", "", "", false, 'I'},
    {"", "UtilitiesMenu", "Utilities", "", false, 'T'},
    {"UtilitiesMenu", "UtilitiesEditAccount", "Edit Account", "", false, 'I'},
    {"UtilitiesMenu", "UtilitiesChangeAccountID", "Change Account ID", "", false, 'I'},
    {"UtilitiesMenu", "UtilitiesEidtFamilyBalance", "Edit Family Balance", "", false, 'I'},
    {"UtilitiesMenu", "UtilitiesClearMealTable", "Clear Meal Table", "", false, 'I'},
    {"UtilitiesMenu", "UtilitiesBackupReportManager", "Backup Report Manager", "", false, 'I'},
    {"UtilitiesMenu", "UtilitiesPhotoSizeSend", "Photo Size and Send", "", true, 'I'},
    {"UtilitiesMenu", "UtilitiesExportPhotos", "Export Photos", "", false, 'I'},
    {"UtilitiesMenu", "UtilitiesBackupRestoreTables", "Backup and Restore Tables", "", false, 'I'},
    {"UtilitiesMenu", "UntitledMenu2", "-", "", false, 'S'},
    {"UtilitiesMenu", "UtilitiesYearEnd", "Year-End File Clear", "", false, 'I'},
    {"UtilitiesMenu", "UntitledMenu1", "-", "", false, 'S'},
    {"UtilitiesMenu", "UtilitiesVacuum", "Vacuum", "", true, 'I'},
    {"UtilitiesMenu", "UntitledMenu0", "-", "", false, 'S'},
    {"UtilitiesMenu", "UtilitiesMoveMoney", "Move Money to Family Account", "", false, 'I'},
    {"UtilitiesMenu", "UtilitiesUpdateFamilyAccounts", "Update Family Accounts Numbers", "", false,
     'I'},
    {"UtilitiesMenu", "UtilitiesResetApplicationStatus", "Reset Application Status", "", true, 'I'},
    {"UtilitiesMenu", "UtilitiesRebuildLunch", "Rebuild Lunch", "", false, 'I'},
    {"UtilitiesMenu", "UtilitiesRebuildBreakfast", "Rebuild Breakfast", "", false, 'I'},
    {"UtilitiesMenu", "UtilitiesImportDeposit", "Import Deposit", "", true, 'I'},
    {"UtilitiesMenu", "UtilitiesResetLock", "Reset Lock", "", true, 'I'},
    {"UtilitiesMenu", "ApplePlatewell", "Platewell", "", false, 'A'},
    {"UtilitiesMenu", "UntitledMenu16", "", "", false, 'A'},
    {"", "UntitledMenu15", "", "", false, 'T'},
};
// clang-format on

// The items that carry an application handler, in the order of their binding.
const char* const kBound[] = {"DataEntryPreferences",
                              "DataEntryAccountData",
                              "DataEntryDeposit",
                              "ReportsDepositReport",
                              "ReportsTrialDeposit",
                              "DataEntryLunch",
                              "DataEntryBreakfast",
                              "DataEntrySnack",
                              "ReportsLunchReport",
                              "ReportsTrialLunch",
                              "ReportsBreakfastReport",
                              "ReportsSnackReport",
                              "ReportsTrialBreakfast",
                              "ReportsTrialSnack",
                              "ReportsLists",
                              "ReportsHistory",
                              "FileImportRecords",
                              "UtilitiesYearEnd",
                              "UtilitiesEditAccount",
                              "ReportsPreferencesReport",
                              "FileClose",
                              "FilePageSetup",
                              "ReportsClassLists",
                              "ReportsSummary",
                              "DataEntryFamilyManager",
                              "UtilitiesMoveMoney",
                              "UtilitiesUpdateFamilyAccounts",
                              "UtilitiesEidtFamilyBalance",
                              "UtilitiesVacuum",
                              "FileBackup",
                              "UtilitiesClearMealTable",
                              "ReportsLastReportManager",
                              "UtilitiesPhotoSizeSend",
                              "UtilitiesBackupReportManager",
                              "UtilitiesExportPhotos",
                              "UtilitiesRebuildLunch",
                              "UtilitiesBackupRestoreTables",
                              "UtilitiesChangeAccountID",
                              "EditCopyKZPURLtoClipboard",
                              "UtilitiesResetLock",
                              "UtilitiesRebuildBreakfast",
                              "UtilitiesResetApplicationStatus",
                              "ReportsSNACSExport",
                              "ReportsAlaCarteAnalysis",
                              "UtilitiesImportDeposit"};

// Turns the plain char strings of the tables into QString for look-ups and comparisons.
QString text(const char* latin)
{
    return QString::fromLatin1(latin);
}

// The tree as a window shows it: every entry in order, with its menu.
std::vector<std::pair<QString, MenuItem*>> shownTree(QMenuBar* bar)
{
    // Each pair is the owning menu's object name and the item. The items are borrowed pointers, so
    // two trees compare equal only when they hold the very same objects in the same order.
    std::vector<std::pair<QString, MenuItem*>> tree;
    for (QAction* top : bar->actions()) {
        // An action that is not a MenuItem becomes a null entry instead of being skipped, so
        // positions stay aligned and the caller can report which row is wrong.
        auto* menu = qobject_cast<MenuItem*>(top);
        tree.emplace_back(QString(), menu);
        // The null test comes first because the cast above may fail. A top-level item without a
        // popup adds just its own row.
        if (auto* popup = menu ? menu->menu<QMenu*>() : nullptr) {
            // Goes one level deep: a menu's row is followed directly by its items, separators
            // included. A submenu inside a popup would appear as one row, without its content.
            for (QAction* action : popup->actions())
                tree.emplace_back(menu->objectName(), qobject_cast<MenuItem*>(action));
        }
    }
    return tree;
}

// Walks the launcher's bar and the table in step, so a wrong name, order, caption, key or item
// class shows up at its own row.
TEST_F(MenuTest, TheLauncherShowsTheWholeMenubar)
{
    About* about = showLauncher();
    const auto tree = shownTree(about->menuBar());
    // Must stop the test on a mismatch, since the loop uses the tree's index to read the table and
    // a longer tree would run past the table's end.
    ASSERT_EQ(tree.size(), std::size(kMenubar));
    int shortcuts = 0;
    for (size_t i = 0; i < tree.size(); ++i) {
        const Entry& want = kMenubar[i];
        const auto& [menu, item] = tree[i];
        // Also a stop, because the checks below dereference the item. It prints the row's name
        // itself, as the trace is only set on the next line.
        ASSERT_NE(item, nullptr) << want.name;
        SCOPED_TRACE(want.name);
        EXPECT_EQ(menu, text(want.menu));
        EXPECT_EQ(item->objectName(), text(want.name));
        EXPECT_EQ(item->Text(), text(want.caption));
        EXPECT_EQ(item->shortcut(), QKeySequence(text(want.shortcut)));
        EXPECT_EQ(item->AutoEnable, want.autoEnable);
        EXPECT_EQ(item->isSeparator(), want.kind == 'S');
        // Both directions are checked: a Q row must be a QuitMenuItem, and any other row must not
        // be one. The next line does the same for A rows.
        EXPECT_EQ(qobject_cast<QuitMenuItem*>(item) != nullptr, want.kind == 'Q');
        EXPECT_EQ(qobject_cast<AppleMenuItem*>(item) != nullptr, want.kind == 'A');
        EXPECT_TRUE(item->isVisible());
        // The same item object as the application's menubar holds.
        EXPECT_EQ(Menu()->item(text(want.name)), item);
        // Counts items that have a key, not distinct keys: 18 different keys, with Ctrl+W counted
        // twice, give the 19 expected below.
        shortcuts += item->shortcut().isEmpty() ? 0 : 1;
    }
    // Ctrl+W stands on two items.
    EXPECT_EQ(shortcuts, 19);
    // The look-up list covers the whole table: 7 top-level rows and 70 rows inside the menus make
    // 77.
    EXPECT_EQ(Menu()->entries().size(), 77u);
    // Repeated calls must return the same menubar, since handlers and item states set through one
    // call are read through the next.
    EXPECT_EQ(Menu(), Menu());
    // An unknown name gives null and does not create an item.
    EXPECT_EQ(Menu()->item(QStringLiteral("NoSuchItem")), nullptr);
}

// Two windows each have their own bar, but both bars are filled with the same item objects.
// Enabling or hiding an item therefore needs no copying from window to window.
TEST_F(MenuTest, EveryWindowShowsTheSameItems)
{
    QMainWindow other;
    other.setMenuBar(Menu::create(&other));
    About* about = showLauncher();
    // The comparison is by pointer, so two bars with equal captions but separate items would fail
    // here.
    ASSERT_EQ(shownTree(other.menuBar()), shownTree(about->menuBar()));
    // A state set once is the state every window shows.
    DataEntryLunch()->setEnabled(false);
    // One item is disabled and another hidden through the global accessors, then both are read
    // back through the launcher's accessors.
    UtilitiesResetLock()->setVisible(false);
    AboutMenus launcher(about);
    EXPECT_FALSE(launcher.DataEntryLunch()->isEnabled());
    EXPECT_FALSE(launcher.UtilitiesResetLock()->isVisible());
}

// The launcher's accessors and the global ones must lead to the same items.
TEST_F(MenuTest, LauncherAccessorsFindTheirItems)
{
    AboutMenus launcher(showLauncher());
    EXPECT_EQ(launcher.DataEntryLunch(), DataEntryLunch());
    EXPECT_EQ(launcher.FileQuit(), FileQuit());
    // The equality above would also hold if both look-ups returned null, so this line rules that
    // out.
    EXPECT_NE(launcher.FileQuit(), nullptr);
    EXPECT_NE(launcher.ApplePlatewell(), nullptr);
    EXPECT_NE(launcher.UntitledMenu16(), nullptr);
    EXPECT_TRUE(launcher.UntitledMenu13()->isSeparator());
    EXPECT_EQ(launcher.UntitledMenu10()->Text(), QStringLiteral("Edit"));
    EXPECT_EQ(launcher.UtilitiesEidtFamilyBalance(), UtilitiesEidtFamilyBalance());
    // The launcher declines every command it registers.
    EXPECT_FALSE(launcher._DataEntryLunch_Action());
    EXPECT_FALSE(launcher._FileQuit_Action());
    EXPECT_FALSE(launcher._ReportsPreferencesReport_Action());
}

// The size check and the name checks work together: with 45 distinct names all present and a total
// of 45, no further handler can be bound.
TEST_F(MenuTest, ApplicationHandlersAreBoundByName)
{
    EXPECT_EQ(App().MenuHandlers.size(), std::size(kBound));
    for (const char* name : kBound)
        EXPECT_EQ(App().MenuHandlers.count(text(name)), 1u) << name;
    // Looks at items that do their work without an application handler. FileClose is not among
    // them: it is in the bound list, unlike FileQuit.
    for (const char* unbound : {"FileQuit", "EditUndo", "EditCut", "EditCopy", "EditPaste",
                                "EditClear", "ApplePlatewell"})
        EXPECT_EQ(App().MenuHandlers.count(text(unbound)), 0u) << unbound;
}

// Follows a chosen item from trigger() through the launcher, which declines it, to the
// application's handler, which opens the window.
TEST_F(MenuTest, ACommandInFrontOfTheLauncherReachesTheApplication)
{
    provide(QStringLiteral("Lunch"));
    showLauncher();
    // Sets the items' states for the launcher in front before one is triggered directly, without a
    // key press or an opened menu.
    Menu()->update();
    DataEntryLunch()->trigger();
    ASSERT_NE(window(QStringLiteral("Lunch")), nullptr);
    EXPECT_EQ(window(QStringLiteral("Lunch"))->windowTitle(), QStringLiteral("Lunch Transactions"));
    EXPECT_EQ(App().WhichWindow, 1);
}

// Presses the same key before and after the application's state changes. No update() is called in
// between, so the key press itself has to bring the items up to date.
TEST_F(MenuTest, ShortcutsFollowTheEnabling)
{
    provide(QStringLiteral("MealReport"));
    provide(QStringLiteral("Lists"));
    About* about = showLauncher();
    App().L = 0;
    // Nothing pending: Ctrl+1 finds its item off and opens nothing.
    QTest::keyClick(about, Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(window(QStringLiteral("MealReport")), nullptr);
    App().L = 2;
    // Same key and same window as before; only the value set on the line above differs, and now
    // the report opens.
    QTest::keyClick(about, Qt::Key_1, Qt::ControlModifier);
    ASSERT_NE(window(QStringLiteral("MealReport")), nullptr);
    EXPECT_EQ(App().Which, QStringLiteral("Lunch Report"));
    // Ctrl+W stands on Close too, which is never on: it reaches the List Wizard.
    QApplication::setActiveWindow(about);
    // The launcher was put back in front because the dispatch depends on the front window. With a
    // working window there, Ctrl+W would mean Close.
    QTest::keyClick(about, Qt::Key_W, Qt::ControlModifier);
    EXPECT_NE(window(QStringLiteral("Lists")), nullptr);
    // Had the key reached Close, the launcher would have gone.
    EXPECT_TRUE(about->isVisible());
}

// By default a QLineEdit claims Ctrl+A for Select All before a menu shortcut can act. Here the
// menubar has to win, so that Account Manager opens even while the user is typing.
TEST_F(MenuTest, AMenuShortcutWinsOverATextField)
{
    provide(QStringLiteral("Data"));
    About* about = showLauncher();
    auto* field = new QLineEdit(QStringLiteral("some text"), about);
    field->show();
    field->setFocus();
    // Sent to the field and not to the launcher, because only then does the field compete for the
    // key.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    EXPECT_NE(window(QStringLiteral("Data")), nullptr);
    // The field holds text, so an empty selection shows that Select All did not run as well.
    EXPECT_TRUE(field->selectedText().isEmpty());
}

// The item is still visible when the test begins. The key press must first apply the new ActLike
// value, which hides Preferences, and then find no item to run.
TEST_F(MenuTest, AHiddenItemsShortcutDoesNothing)
{
    provide(QStringLiteral("PrefsWnd"));
    App().ActLike = 3;
    About* about = showLauncher();
    QTest::keyClick(about, Qt::Key_P, Qt::ControlModifier);
    EXPECT_FALSE(DataEntryPreferences()->isVisible());
    EXPECT_EQ(window(QStringLiteral("PrefsWnd")), nullptr);
}

// The item's state is made wrong on purpose, so that only an update on opening the menu can put it
// right.
TEST_F(MenuTest, OpeningAMenuBringsItUpToDate)
{
    About* about = showLauncher();
    App().S = 1;
    ReportsSnackReport()->setEnabled(false);
    MenuItem* reports = Menu()->item(QStringLiteral("ReportsMenu"));
    // The user opens Reports in the launcher's own bar: the shared menu drops down.
    about->menuBar()->setActiveAction(reports);
    // The popup belongs to the shared item, so opening it from the launcher's bar makes it visible
    // through the pointer taken from Menu().
    EXPECT_TRUE(reports->menu<QMenu*>()->isVisible());
    EXPECT_TRUE(ReportsSnackReport()->isEnabled());
    // The update judges each report separately: Snack Report comes on while Lunch Report stays
    // off.
    EXPECT_FALSE(ReportsLunchReport()->isEnabled());
    // An open popup takes mouse and keyboard input, so it is closed before the test ends.
    reports->menu<QMenu*>()->close();
}

// The exit code is read from the fixture's prompts, so the test process goes on and can check that
// the launcher was closed on the way out.
TEST_F(MenuTest, QuitEndsTheProgram)
{
    showLauncher();
    QTest::keyClick(About::instance(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(prompts->quitCode, 0);
    EXPECT_FALSE(App().HelloOpen); // through the launcher's own closing
}

// Undo depends on the field's edit history and Clear on its selection, so update() is repeated
// after each change to the field.
TEST_F(MenuTest, EditItemsServeTheFocusedField)
{
    About* about = showLauncher();
    auto* field = new QLineEdit(about);
    field->show();
    field->setFocus();
    // The text is typed key by key so that the field has something to undo. Text set by the
    // program would leave no undo history.
    QTest::keyClicks(field, QStringLiteral("abc"));
    Menu()->update();
    EXPECT_TRUE(Menu()->item(QStringLiteral("EditUndo"))->isEnabled());
    // Nothing is selected yet, so Clear stays off although the field holds text.
    EXPECT_FALSE(Menu()->item(QStringLiteral("EditClear"))->isEnabled());
    field->selectAll();
    Menu()->update();
    ASSERT_TRUE(Menu()->item(QStringLiteral("EditClear"))->isEnabled());
    Menu()->item(QStringLiteral("EditClear"))->trigger();
    EXPECT_EQ(field->text(), QString());
    Menu()->update();
    Menu()->item(QStringLiteral("EditUndo"))->trigger();
    // Clear has to go through the field's own editing for this to work: one undo brings back the
    // whole "abc".
    EXPECT_EQ(field->text(), QStringLiteral("abc"));
}

// The same keys are pressed with a working window and with the launcher in front, since the front
// window decides which items are on.
TEST_F(MenuTest, ShortcutsReachTheCommandsFromAWorkingWindow)
{
    provide(QStringLiteral("History"));
    provide(QStringLiteral("Lists"));
    provide(QStringLiteral("Lunch"));
    About* about = showLauncher();
    QTest::keyClick(about, Qt::Key_H, Qt::ControlModifier);
    QWidget* history = window(QStringLiteral("History"));
    ASSERT_NE(history, nullptr);
    QApplication::setActiveWindow(history);
    // A precondition for the rest: if the launcher still counted as the front window, Ctrl+L would
    // open Lunch and Ctrl+W would open the List Wizard.
    ASSERT_EQ(Menu::FrontWindow(), history);

    // A working window in front greys the data entry items, so their keys open nothing.
    QTest::keyClick(history, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(window(QStringLiteral("Lunch")), nullptr);
    EXPECT_FALSE(DataEntryLunch()->isEnabled());
    // Ctrl+W is Close for the window in front, not the List Wizard, and the launcher stays.
    QTest::keyClick(history, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(history->isVisible());
    EXPECT_EQ(window(QStringLiteral("Lists")), nullptr);
    EXPECT_TRUE(about->isVisible());

    // With the launcher in front again, Ctrl+L works without a call to update(): the key press
    // turns the greyed item back on.
    QApplication::setActiveWindow(about);
    QTest::keyClick(about, Qt::Key_L, Qt::ControlModifier);
    EXPECT_NE(window(QStringLiteral("Lunch")), nullptr);
}

TEST_F(MenuTest, AWorkingWindowsFocusedListKeepsItsCopyKey)
{
    // The menubar's keys reach the commands from any window, but copy stays the focused
    // control's: a list in a working window copies its row as before.
    showLauncher();
    // A plain window that is not registered with WorkWindows. It lives on the stack and deletes
    // the list with it.
    QWidget working;
    auto* list = new QListWidget(&working);
    list->addItems({QStringLiteral("1001"), QStringLiteral("1002")});
    working.show();
    QApplication::setActiveWindow(&working);
    list->setFocus();
    // Row 1 is the second row, "1002". Expecting the second value tells a copy of the current row
    // from a copy of the first.
    list->setCurrentRow(1);
    // Emptied first so that text left from earlier cannot make the test pass.
    QApplication::clipboard()->clear();
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("1002"));
}

// A window's own handler is asked before the application's, and its answer decides whether the
// command goes further.
TEST_F(MenuTest, AWorkingWindowsOwnHandlerTakesItsShortcutFirst)
{
    provide(QStringLiteral("Lunch"));
    showLauncher();
    // The order matters: the declined pass opens Lunch, and that window would still exist in a
    // later pass that expects none.
    for (const bool handles : {true, false}) {
        SCOPED_TRACE(handles);
        QWidget working;
        working.show();
        int asked = 0;
        // A working window in front greys the data entry items, so this one has to turn Lunch on
        // itself or its shortcut would do nothing.
        Menu::SetEnableMenuItems(&working, [] { DataEntryLunch()->setEnabled(true); });
        Menu::AddMenuHandler(&working, QStringLiteral("DataEntryLunch"), [&] {
            ++asked;
            return handles;
        });
        QApplication::setActiveWindow(&working);
        QTest::keyClick(&working, Qt::Key_L, Qt::ControlModifier);
        // One question per key press in both passes, whether the handler takes the command or
        // declines it.
        EXPECT_EQ(asked, 1);
        // Declined, the command goes on to the application, which opens the register.
        EXPECT_EQ(window(QStringLiteral("Lunch")) != nullptr, !handles);
    }
}

// The same key is pressed during and after the dialog. The second press shows that the dialog
// alone held the first one back.
TEST_F(MenuTest, AModalDialogKeepsItsKeys)
{
    provide(QStringLiteral("Lunch"));
    About* about = showLauncher();
    QMessageBox box(QMessageBox::Information, QStringLiteral("Platewell"), QStringLiteral("Wait"),
                    QMessageBox::Ok, about);
    // Set before show(), because Qt does not apply a change of modality to a window that is
    // already visible.
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    QApplication::setActiveWindow(&box);
    // Without an active modal widget the check below would not be testing the dialog at all, so
    // the test stops here if there is none.
    ASSERT_EQ(QApplication::activeModalWidget(), &box);
    QTest::keyClick(&box, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(window(QStringLiteral("Lunch")), nullptr);
    box.close();
    // The launcher is put in front explicitly, so the second press does not depend on where the
    // focus goes when the box closes.
    QApplication::setActiveWindow(about);
    QTest::keyClick(about, Qt::Key_L, Qt::ControlModifier);
    EXPECT_NE(window(QStringLiteral("Lunch")), nullptr);
}

} // namespace
