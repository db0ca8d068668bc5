/*
 * Holds one shared set of menu entries that the windows' menubars display, and carries a chosen
 * entry or a pressed shortcut to the code that serves it. The constructor builds the menus through
 * addTop() and add() and puts an event filter on the whole application. Opening a popup or
 * pressing a menu shortcut first runs update(), which resets the entries and then lets the front
 * window's rules and the application switch them. A triggered entry goes to dispatch(), which
 * tries the front window's handler, then the application, then a built-in action. Object names tie
 * it all together: handlers, rules and the accessor functions at the end find an entry by its
 * name.
 */
#include "app/Menu.h"

#include "app/App.h"
#include "launcher/About.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolButton>
#include <map>

MenuItem::MenuItem(const QString& name, const QString& text, bool autoEnable, QObject* parent)
    : QAction(text, parent), AutoEnable(autoEnable)
{
    // The object name is the entry's identity: item(), dispatch() and the windows' handler tables
    // compare it, while the visible text may carry an added "&".
    setObjectName(name);
    setVisible(true);
}

namespace {

// A QPointer turns null when the menu is destroyed, so Menu() makes a new one instead of returning
// a dangling pointer.
QPointer<class Menu> g_menu;

// A window's own menu handlers and enabling rules; a child of the window, so they go with it.
class WindowMenuHandlers : public QObject {
public:
    explicit WindowMenuHandlers(QWidget* window) : QObject(window)
    {
        // The class has no Q_OBJECT macro, so findChild() in of() tells this object from the
        // window's other children by this name alone. The two spellings must stay equal.
        setObjectName(QStringLiteral("WindowMenuHandlers"));
    }
    std::map<QString, Menu::Handler> handlers;
    // May be empty when a window registered handlers but no rules; update() tests it before the
    // call.
    std::function<void()> enableMenuItems;

    // Finds the window's table. Without `create` the result is null for a window that registered
    // nothing, and a null window gives null in both cases.
    static WindowMenuHandlers* of(QWidget* window, bool create)
    {
        if (!window)
            return nullptr;
        auto* table = window->findChild<WindowMenuHandlers*>(QStringLiteral("WindowMenuHandlers"),
                                                             Qt::FindDirectChildrenOnly);
        if (!table && create)
            table = new WindowMenuHandlers(window);
        return table;
    }
};

// The group of names treated apart in three places: add() leaves their shortcuts to the window,
// eventFilter() leaves their keys to the focused control, and dispatch() falls back to
// serveEditItem() for them.
bool isEditItem(const QString& name)
{
    return name == QLatin1String("EditUndo") || name == QLatin1String("EditCut") ||
           name == QLatin1String("EditCopy") || name == QLatin1String("EditPaste") ||
           name == QLatin1String("EditClear");
}

} // namespace

// The function has the same name as the class, so the type has to be written `class Menu` wherever
// the function is visible.
class Menu* Menu()
{
    if (!g_menu)
        g_menu = new class Menu;
    return g_menu;
}

// The calls below set the order of the titles, since create() copies the top actions as they
// stand. The application object must already exist, because the filter is installed on it.
Menu::Menu()
{
    setObjectName(QStringLiteral("Menu"));
    // The application's menubar is never shown; windows show bars of their own.
    setNativeMenuBar(false);
    Untitled0();
    Untitled1();
    Untitled2();
    Untitled3();
    Untitled4();
    Untitled5();
    Untitled6();
    qApp->installEventFilter(this);
}

Menu::~Menu()
{
    // The menu can outlive the application object; qApp is null by then and there is no filter
    // left to remove.
    if (qApp)
        qApp->removeEventFilter(this);
}

// Gives the window a bar of its own that shows the shared actions. Enabling or disabling an entry
// therefore shows in all the bars at once. The window owns the bar but not the actions.
QMenuBar* Menu::create(QWidget* window)
{
    class Menu* shared = ::Menu();
    auto* bar = new QMenuBar(window);
    bar->setNativeMenuBar(false);
    for (QAction* top : shared->actions())
        bar->addAction(top);
    return bar;
}

// Makes room for a bar at the top of a window laid out without one. With a bar 22 high, a 400 by
// 300 window becomes 400 by 322 and a control at y 10 moves to y 32. Call it once, after the
// controls are placed: a second call would shift them again, and controls added later are not
// shifted.
QMenuBar* Menu::createAbove(QWidget* window, QSize designSize)
{
    QMenuBar* bar = create(window);
    const int barHeight = bar->sizeHint().height();
    // Direct children are enough, as nested controls move with their parents. The bar is itself a
    // direct child by now, so it is left out of the shift.
    for (QWidget* control : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control != bar)
            control->move(control->x(), control->y() + barHeight);
    }
    window->setFixedSize(designSize.width(), designSize.height() + barHeight);
    bar->setGeometry(0, 0, window->width(), barHeight);
    return bar;
}

// Puts "&" before a letter that no entry in `taken` uses, so earlier entries keep theirs. In the
// Reports menu "Trial Lunch" takes T; "Trial Breakfast" then finds T and B in use at its word
// starts and becomes "T&rial Breakfast", and "Trial Snack" becomes "Tr&ial Snack". An empty
// caption, or one with no free letter, comes back unchanged.
QString Menu::withMnemonic(const QString& caption, const QList<QAction*>& taken)
{
    QString used;
    for (const QAction* other : taken) {
        const QString text = other->text();
        const qsizetype mark = text.indexOf(QLatin1Char('&'));
        if (mark >= 0 && mark + 1 < text.size())
            used += text.at(mark + 1).toLower();
    }
    const auto free = [&](qsizetype at) {
        const QChar c = caption.at(at);
        return c.isLetterOrNumber() && !used.contains(c.toLower());
    };
    // Word starts come first, then every position from the left. The word starts are listed twice,
    // which does no harm: one refused the first time is refused again.
    std::vector<qsizetype> choices;
    for (qsizetype at = 0; at < caption.size(); ++at) {
        if (at == 0 || caption.at(at - 1) == QLatin1Char(' '))
            choices.push_back(at);
    }
    for (qsizetype at = 0; at < caption.size(); ++at)
        choices.push_back(at);
    for (const qsizetype at : choices) {
        if (free(at))
            return QString(caption).insert(at, QLatin1Char('&'));
    }
    return caption;
}

// The new entry has no popup until the first add() names it. Its AutoEnable value has no effect,
// because update() passes over the top level.
MenuItem* Menu::addTop(const QString& name, const QString& caption)
{
    // Alt and the letter open the menu (Alt+F the File menu).
    auto* entry = new MenuItem(name, withMnemonic(caption, actions()), false, this);
    entry->setShortcut({});
    m_entries.push_back(entry);
    addAction(entry);
    return entry;
}

// `Kind` sets the class of the entry, which dispatch() and FileQuit() later test with a cast. The
// menu must already exist through addTop(), as the result of item() is used unchecked.
template <class Kind>
MenuItem* Menu::add(const QString& menu, const QString& name, const QString& caption,
                    const char* shortcut, bool autoEnable)
{
    MenuItem* top = item(menu);
    // The first entry of a menu creates its popup, so update() is connected once per popup and
    // runs each time that popup is about to open.
    if (!top->menu<QMenu*>()) {
        auto* popup = new QMenu(this);
        top->setMenu(popup);
        connect(popup, &QMenu::aboutToShow, this, &Menu::update);
    }
    auto* entry = new Kind(name, caption, autoEnable, this);
    // The letter is chosen before the entry joins the popup, so it is compared with the entries
    // already there and not with itself.
    if (caption != QLatin1String("-"))
        entry->setText(withMnemonic(caption, top->menu<QMenu*>()->actions()));
    if (caption == QLatin1String("-")) {
        // A separator's caption would be drawn beside its line.
        entry->setText(QString());
        entry->setSeparator(true);
    } else {
        // An empty text gives an empty key sequence, which eventFilter() skips.
        entry->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
        // The keys are the program's, not one window's: they reach the commands whichever
        // window is in front (a modal dialog still keeps its own keys). Undo, cut, copy and
        // paste stay with the window that shows the menubar, so that in a working window the
        // focused control keeps them (a list copies its row).
        if (!isEditItem(name))
            entry->setShortcutContext(Qt::ApplicationShortcut);
    }
    connect(entry, &QAction::triggered, this, [this, entry] { dispatch(entry); });
    m_entries.push_back(entry);
    top->menu<QMenu*>()->addAction(entry);
    return entry;
}

// The caption "-" is what makes add() turn the entry into a separator. It still has a name and a
// place in the entry list, so item() and children() return it too.
void Menu::separator(const QString& menu, const QString& name)
{
    add(menu, name, QStringLiteral("-"), "", false);
}

// With no caption and no add() naming it, this title never gets a popup; desktopKey() passes over
// it when F10 looks for the first menu.
void Menu::Untitled0()
{
    addTop(QStringLiteral("UntitledMenu14"), QString());
}

void Menu::Untitled1()
{
    const QString m = QStringLiteral("FileMenu");
    addTop(m, QStringLiteral("File"));
    add(m, QStringLiteral("FileImportRecords"), QStringLiteral("Import Records"), "", false);
    add(m, QStringLiteral("FileBackup"), QStringLiteral("Backup"), "", true);
    // Ctrl+W is shared with ReportsLists in the Reports menu. Which of the two answers depends on
    // which one is enabled, and update() switches Close on when a window other than the launcher
    // is in front.
    add(m, QStringLiteral("FileClose"), QStringLiteral("Close"), "Ctrl+W", false);
    separator(m, QStringLiteral("UntitledMenu13"));
    add(m, QStringLiteral("FilePageSetup"), QStringLiteral("Page Setup..."), "", false);
    separator(m, QStringLiteral("UntitledMenu12"));
    // The class matters: dispatch() recognises the entry to quit with by its type, not by its
    // name.
    add<QuitMenuItem>(m, QStringLiteral("FileQuit"), QStringLiteral("Quit"), "Ctrl+Q", true);
    add(m, QStringLiteral("UntitledMenu22"), QString(), "", false);
}

// Cut, Copy and Paste come on at each update(). Undo and Clear start disabled and wait for
// enableEditItems() to find something to undo or a selection to remove.
void Menu::Untitled2()
{
    const QString m = QStringLiteral("UntitledMenu10");
    addTop(m, QStringLiteral("Edit"));
    add(m, QStringLiteral("EditUndo"), QStringLiteral("Undo"), "Ctrl+Z", false);
    separator(m, QStringLiteral("UntitledMenu11"));
    add(m, QStringLiteral("EditCut"), QStringLiteral("Cut"), "Ctrl+X", true);
    add(m, QStringLiteral("EditCopy"), QStringLiteral("Copy"), "Ctrl+C", true);
    add(m, QStringLiteral("EditPaste"), QStringLiteral("Paste"), "Ctrl+V", true);
    add(m, QStringLiteral("EditClear"), QStringLiteral("Clear"), "", false);
    add(m, QStringLiteral("EditCopyKZPURLtoClipboard"), QStringLiteral("Copy KZP URL to Clipboard"),
        "", true);
    add(m, QStringLiteral("UntitledMenu21"), QString(), "", false);
}

void Menu::Untitled3()
{
    const QString m = QStringLiteral("DataEntryMenu");
    addTop(m, QStringLiteral("Data Entry"));
    add(m, QStringLiteral("DataEntryLunch"), QStringLiteral("Lunch"), "Ctrl+L", false);
    add(m, QStringLiteral("DataEntryBreakfast"), QStringLiteral("Breakfast"), "Ctrl+B", false);
    add(m, QStringLiteral("DataEntrySnack"), QStringLiteral("Snack"), "Ctrl+S", false);
    add(m, QStringLiteral("DataEntryDeposit"), QStringLiteral("Deposit"), "Ctrl+D", false);
    separator(m, QStringLiteral("UntitledMenu9"));
    // Ctrl+A is also a text field's "select all". While this entry is enabled the menu takes the
    // key; while it is disabled eventFilter() lets the key through and the field keeps its own
    // meaning.
    add(m, QStringLiteral("DataEntryAccountData"), QStringLiteral("Account Manager"), "Ctrl+A",
        false);
    add(m, QStringLiteral("DataEntryFamilyManager"), QStringLiteral("Family Manager"), "Ctrl+F",
        false);
    separator(m, QStringLiteral("UntitledMenu8"));
    add(m, QStringLiteral("DataEntryPreferences"), QStringLiteral("Preferences"), "Ctrl+P", false);
    add(m, QStringLiteral("UntitledMenu20"), QString(), "", false);
}

void Menu::Untitled4()
{
    const QString m = QStringLiteral("ReportsMenu");
    addTop(m, QStringLiteral("Reports"));
    add(m, QStringLiteral("ReportsLunchReport"), QStringLiteral("Lunch Report"), "Ctrl+1", false);
    add(m, QStringLiteral("ReportsBreakfastReport"), QStringLiteral("Breakfast Report"), "Ctrl+2",
        false);
    add(m, QStringLiteral("ReportsSnackReport"), QStringLiteral("Snack Report"), "Ctrl+3", false);
    add(m, QStringLiteral("ReportsDepositReport"), QStringLiteral("Deposit Report"), "Ctrl+4",
        false);
    separator(m, QStringLiteral("UntitledMenu7"));
    add(m, QStringLiteral("ReportsTrialLunch"), QStringLiteral("Trial Lunch"), "", false);
    add(m, QStringLiteral("ReportsTrialBreakfast"), QStringLiteral("Trial Breakfast"), "", false);
    add(m, QStringLiteral("ReportsTrialSnack"), QStringLiteral("Trial Snack"), "", false);
    add(m, QStringLiteral("ReportsTrialDeposit"), QStringLiteral("Trial Deposit"), "", false);
    separator(m, QStringLiteral("UntitledMenu6"));
    add(m, QStringLiteral("ReportsLists"), QStringLiteral("List Wizard"), "Ctrl+W", false);
    add(m, QStringLiteral("ReportsHistory"), QStringLiteral("History"), "Ctrl+H", false);
    add(m, QStringLiteral("ReportsClassLists"), QStringLiteral("Class Lists"), "", false);
    add(m, QStringLiteral("ReportsSNACSExport"), QStringLiteral("SNACSExport"), "", true);
    add(m, QStringLiteral("ReportsAlaCarteAnalysis"), QStringLiteral("Ala Carte Analysis"), "",
        true);
    separator(m, QStringLiteral("UntitledMenu5"));
    add(m, QStringLiteral("ReportsLastReportManager"), QStringLiteral("Last Report Manager"), "",
        false);
    separator(m, QStringLiteral("UntitledMenu4"));
    add(m, QStringLiteral("ReportsSummary"), QStringLiteral("Summary Reports"), "", false);
    separator(m, QStringLiteral("UntitledMenu3"));
    add(m, QStringLiteral("ReportsPreferencesReport"), QStringLiteral("Preferences Report"), "",
        false);
    add(m, QStringLiteral("UntitledMenu17"), QString(), "", false);
}

void Menu::Untitled5()
{
    const QString m = QStringLiteral("UtilitiesMenu");
    addTop(m, QStringLiteral("Utilities"));
    const auto tool = [&](const char* name, const char* caption, bool autoEnable) {
        add(m, QString::fromLatin1(name), QString::fromLatin1(caption), "", autoEnable);
    };
    tool("UtilitiesEditAccount", "Edit Account", false);
    tool("UtilitiesChangeAccountID", "Change Account ID", false);
    // Names are matched letter for letter with the accessors at the end of the file, so a
    // respelling here has to be made there as well.
    tool("UtilitiesEidtFamilyBalance", "Edit Family Balance", false);
    tool("UtilitiesClearMealTable", "Clear Meal Table", false);
    tool("UtilitiesBackupReportManager", "Backup Report Manager", false);
    tool("UtilitiesPhotoSizeSend", "Photo Size and Send", true);
    tool("UtilitiesExportPhotos", "Export Photos", false);
    tool("UtilitiesBackupRestoreTables", "Backup and Restore Tables", false);
    separator(m, QStringLiteral("UntitledMenu2"));
    tool("UtilitiesYearEnd", "Year-End File Clear", false);
    separator(m, QStringLiteral("UntitledMenu1"));
    tool("UtilitiesVacuum", "Vacuum", true);
    separator(m, QStringLiteral("UntitledMenu0"));
    tool("UtilitiesMoveMoney", "Move Money to Family Account", false);
    tool("UtilitiesUpdateFamilyAccounts", "Update Family Accounts Numbers", false);
    tool("UtilitiesResetApplicationStatus", "Reset Application Status", true);
    tool("UtilitiesRebuildLunch", "Rebuild Lunch", false);
    tool("UtilitiesRebuildBreakfast", "Rebuild Breakfast", false);
    tool("UtilitiesImportDeposit", "Import Deposit", true);
    tool("UtilitiesResetLock", "Reset Lock", true);
    add<AppleMenuItem>(m, QStringLiteral("ApplePlatewell"), QStringLiteral("Platewell"), "", false);
    add<AppleMenuItem>(m, QStringLiteral("UntitledMenu16"), QString(), "", false);
}

void Menu::Untitled6()
{
    addTop(QStringLiteral("UntitledMenu15"), QString());
}

// Gives null for an unknown name. add() and update() use the result without a test, so the names
// they pass must belong to entries already made.
MenuItem* Menu::item(const QString& name) const
{
    for (MenuItem* entry : m_entries) {
        if (entry->objectName() == name)
            return entry;
    }
    return nullptr;
}

// Lists the entries of a menu in display order, separators included; a menu without a popup gives
// an empty list.
std::vector<MenuItem*> Menu::children(const MenuItem* menu) const
{
    std::vector<MenuItem*> list;
    if (auto* popup = menu->menu<QMenu*>()) {
        for (QAction* action : popup->actions()) {
            if (auto* entry = qobject_cast<MenuItem*>(action))
                list.push_back(entry);
        }
    }
    return list;
}

// A second handler for the same name replaces the first. A handler returns true when it has served
// the command; false lets dispatch() go on to the application. The window must not be null.
void Menu::AddMenuHandler(QWidget* window, const QString& name, Handler handler)
{
    WindowMenuHandlers::of(window, true)->handlers[name] = std::move(handler);
}

// Replaces earlier rules of the window. They run after update() has reset the entries, so they
// need only state what differs from each entry's AutoEnable. The window must not be null.
void Menu::SetEnableMenuItems(QWidget* window, std::function<void()> rules)
{
    WindowMenuHandlers::of(window, true)->enableMenuItems = std::move(rules);
}

int Menu::WindowCount()
{
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // The shared Menu has no parent, so it counts as a top-level widget itself and has to be
        // left out, like the popups.
        if (widget->parentWidget() || qobject_cast<QMenuBar*>(widget) ||
            qobject_cast<QMenu*>(widget))
            continue;
        const Qt::WindowType type = widget->windowType();
        // The type must be exactly a window or a dialog, which keeps tool tips, popups and splash
        // screens out of the count.
        if ((type == Qt::Window || type == Qt::Dialog) && widget->isVisible())
            ++count;
    }
    return count;
}

// Null while no window of the program is active, for example when another program is in front;
// callers have to allow for it.
QWidget* Menu::FrontWindow()
{
    return QApplication::activeWindow();
}

// Works out afresh which entries are enabled. The order matters because a later step overrides an
// earlier one: reset, edit items, Close, the front window's rules, and the application's rules
// last.
void Menu::update()
{
    // The launcher's menus offer the reports the pending counts allow: read once here, before
    // the handlers below (and the launcher's own) enable the items.
    QWidget* front = FrontWindow();
    if (!front || qobject_cast<About*>(front))
        App().refreshPendingCounts();
    const QList<QAction*> top = actions();
    // The reset keeps what one window's rules switched on from carrying over to the next window.
    for (MenuItem* entry : m_entries) {
        // The top level is left alone: the menu titles must stay available.
        if (!top.contains(entry))
            entry->setEnabled(entry->AutoEnable);
    }
    enableEditItems();
    // Close is on for any window in front but the launcher, whose closing ends the run; there
    // Ctrl+W stays the List Wizard's.
    if (front && !qobject_cast<About*>(front))
        item(QStringLiteral("FileClose"))->setEnabled(true);
    if (auto* table = WindowMenuHandlers::of(FrontWindow(), false)) {
        if (table->enableMenuItems)
            table->enableMenuItems();
    }
    App().Event_EnableMenuItems();
}

// Offers the command to the front window, then to the application, and stops at the first that
// reports it served. A missing or empty handler counts as not served.
void Menu::dispatch(MenuItem* entry)
{
    const QString name = entry->objectName();
    if (auto* table = WindowMenuHandlers::of(FrontWindow(), false)) {
        const auto found = table->handlers.find(name);
        if (found != table->handlers.end() && found->second && found->second())
            return;
    }
    if (App().HandleMenuCommand(name))
        return;
    // Entries no one handles get the platform's own action for their kind.
    // Quitting closes the launcher, which closes every working window through its own close
    // handling (the register keeps its counters) before the run ends.
    if (qobject_cast<QuitMenuItem*>(entry))
        About::instance()->close();
    else if (isEditItem(name))
        serveEditItem(name);
}

// Only switches entries on, relying on the reset in update() to have switched them off. With no
// focused control all three casts give null and nothing changes.
void Menu::enableEditItems()
{
    QWidget* focus = QApplication::focusWidget();
    bool canUndo = false;
    bool hasSelection = false;
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        canUndo = line->isUndoAvailable();
        // A selection in a read-only control does not count, as Clear could not remove it.
        hasSelection = line->hasSelectedText() && !line->isReadOnly();
    } else if (auto* text = qobject_cast<QTextEdit*>(focus)) {
        canUndo = text->document()->isUndoAvailable();
        hasSelection = text->textCursor().hasSelection() && !text->isReadOnly();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
        canUndo = plain->document()->isUndoAvailable();
        hasSelection = plain->textCursor().hasSelection() && !plain->isReadOnly();
    }
    if (canUndo)
        item(QStringLiteral("EditUndo"))->setEnabled(true);
    if (hasSelection)
        item(QStringLiteral("EditClear"))->setEnabled(true);
}

// Carries out an edit command on the focused text control. False means the focus is on none of the
// three kinds of control known here.
bool Menu::serveEditItem(const QString& name)
{
    QWidget* focus = QApplication::focusWidget();
    // The three control classes share these method names but no base class that declares them,
    // hence a generic lambda. Only clearing differs, so it is passed in. The last branch takes any
    // other name as Clear, so the caller must have checked with isEditItem() first.
    const auto serve = [&](auto* control, auto clear) {
        if (name == QLatin1String("EditUndo"))
            control->undo();
        else if (name == QLatin1String("EditCut"))
            control->cut();
        else if (name == QLatin1String("EditCopy"))
            control->copy();
        else if (name == QLatin1String("EditPaste"))
            control->paste();
        else
            clear(control);
        return true;
    };
    // textCursor() returns a copy: removing text through it changes the document, and the copy is
    // then set back as the control's cursor.
    const auto clearText = [](auto* control) {
        QTextCursor cursor = control->textCursor();
        cursor.removeSelectedText();
        control->setTextCursor(cursor);
    };
    // del() removes the selection but, without one, deletes the character right of the cursor.
    // enableEditItems() switches Clear on only when there is a selection.
    if (auto* line = qobject_cast<QLineEdit*>(focus))
        return serve(line, [](QLineEdit* l) { l->del(); });
    if (auto* text = qobject_cast<QTextEdit*>(focus))
        return serve(text, clearText);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
        return serve(plain, clearText);
    return false;
}

// Serves F10 and Return without modifiers. True means the key has been used up and must not reach
// the control; false leaves it to its normal course.
bool Menu::desktopKey(QObject* watched, const QKeyEvent& key)
{
    // The keypad's Enter arrives with the keypad modifier set; masking it out lets that key count
    // as a plain Enter. Shift, Ctrl or Alt with the key still turn it away.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier)
        return false;
    if (key.key() == Qt::Key_F10) {
        // The first menu of the window in front opens, as on the desktops' own programs.
        QWidget* front = QApplication::activeWindow();
        if (!front || QApplication::activeModalWidget() || QApplication::activePopupWidget())
            return false;
        auto* bar = front->findChild<QMenuBar*>();
        if (!bar || !bar->isVisible())
            return false;
        // Takes the first title that can really open: one with a popup, visible, enabled and with
        // a caption.
        for (QAction* top : bar->actions()) {
            if (top->menu() && top->isVisible() && top->isEnabled() && !top->text().isEmpty()) {
                bar->setFocus(Qt::MenuBarFocusReason);
                bar->setActiveAction(top);
                return true;
            }
        }
        return false;
    }
    if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter)
        return false;
    // A focused button (the keys go to the focus) is pressed by Return, wherever it is; a
    // button with a menu opens it.
    auto* button = qobject_cast<QAbstractButton*>(watched);
    // Check boxes and radio buttons are abstract buttons too, but they are neither of these two
    // kinds and keep their own handling of the key.
    if (!button || !button->isEnabled() ||
        !(qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button)))
        return false;
    auto* tool = qobject_cast<QToolButton*>(button);
    // A message box presses its own focused button, once the register has had a look at a
    // scan typed into it.
    if (!tool && qobject_cast<QMessageBox*>(button->window()))
        return false;
    // showMenu() returns only when the popup has been closed, so the key press is not finished
    // until then.
    if (tool && tool->menu())
        tool->showMenu();
    else
        button->click();
    // Using the key up here keeps the button from acting on it a second time and a dialog from
    // also pressing its default button.
    return true;
}

// Sees the events of all the application's objects before they do. Qt sends ShortcutOverride to
// the focused control before it looks for a shortcut; a control that accepts it gets the key as
// ordinary input. Stopping that event unaccepted is what lets a menu shortcut win over a text
// field.
bool Menu::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress &&
        desktopKey(watched, *static_cast<const QKeyEvent*>(event)))
        return true;
    if (event->type() != QEvent::ShortcutOverride)
        return QMenuBar::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(key->keyCombination());
    std::vector<MenuItem*> matching;
    // All matches are collected, since one key can belong to two entries, as Ctrl+W does.
    for (MenuItem* entry : m_entries) {
        if (!entry->shortcut().isEmpty() && entry->shortcut() == pressed)
            matching.push_back(entry);
    }
    if (matching.empty())
        return false;
    // Any of the program's windows in front takes the program's shortcuts; a modal dialog
    // keeps its keys to itself.
    if (!FrontWindow() || QApplication::activeModalWidget())
        return false;
    // A shortcut can be pressed without any popup having opened, so the enabled states may be left
    // from another window. They are refreshed now because a disabled action's shortcut does not
    // fire.
    update();
    for (MenuItem* entry : matching) {
        // The focused controls keep their own undo, cut, copy and paste keys.
        if (isEditItem(entry->objectName()))
            return false;
    }
    // One entry that can be used is enough to claim the key. Over the launcher, for example,
    // update() leaves FileClose off, so Ctrl+W is claimed if ReportsLists is enabled.
    for (MenuItem* entry : matching) {
        if (entry->isEnabled() && entry->isVisible()) {
            // Keep a focused text control from claiming the key: the item's shortcut fires.
            event->ignore();
            return true;
        }
    }
    // All the matching entries are disabled or hidden, so the focused control may use the key
    // itself.
    return false;
}

// ---- The items the enabling rules switch --------------------------------------------------

namespace {

// Creates the shared menu if the application has none yet, so the accessors work before any window
// has made a bar. An unknown name gives null.
MenuItem* lookUp(const QString& name)
{
    class App& app = App();
    if (!app.MenuBar)
        app.MenuBar = Menu();
    return app.MenuBar->item(name);
}

} // namespace

// Defines a function whose own name, turned into text, is the object name to look up. An entry
// added to a menu above needs a line below only if it is to be reached through such a function.
#define PLATEWELL_MENU_ITEM(entry)                                                                 \
    MenuItem* entry()                                                                              \
    {                                                                                              \
        return lookUp(QStringLiteral(#entry));                                                     \
    }

PLATEWELL_MENU_ITEM(FileImportRecords)
PLATEWELL_MENU_ITEM(FileBackup)
PLATEWELL_MENU_ITEM(FilePageSetup)
PLATEWELL_MENU_ITEM(EditCopyKZPURLtoClipboard)
PLATEWELL_MENU_ITEM(DataEntryLunch)
PLATEWELL_MENU_ITEM(DataEntryBreakfast)
PLATEWELL_MENU_ITEM(DataEntrySnack)
PLATEWELL_MENU_ITEM(DataEntryDeposit)
PLATEWELL_MENU_ITEM(DataEntryAccountData)
PLATEWELL_MENU_ITEM(DataEntryFamilyManager)
PLATEWELL_MENU_ITEM(DataEntryPreferences)
PLATEWELL_MENU_ITEM(ReportsLunchReport)
PLATEWELL_MENU_ITEM(ReportsBreakfastReport)
PLATEWELL_MENU_ITEM(ReportsSnackReport)
PLATEWELL_MENU_ITEM(ReportsDepositReport)
PLATEWELL_MENU_ITEM(ReportsTrialLunch)
PLATEWELL_MENU_ITEM(ReportsTrialBreakfast)
PLATEWELL_MENU_ITEM(ReportsTrialSnack)
PLATEWELL_MENU_ITEM(ReportsTrialDeposit)
PLATEWELL_MENU_ITEM(ReportsLists)
PLATEWELL_MENU_ITEM(ReportsHistory)
PLATEWELL_MENU_ITEM(ReportsClassLists)
PLATEWELL_MENU_ITEM(ReportsSNACSExport)
PLATEWELL_MENU_ITEM(ReportsLastReportManager)
PLATEWELL_MENU_ITEM(ReportsSummary)
PLATEWELL_MENU_ITEM(ReportsPreferencesReport)
PLATEWELL_MENU_ITEM(UtilitiesEditAccount)
PLATEWELL_MENU_ITEM(UtilitiesChangeAccountID)
PLATEWELL_MENU_ITEM(UtilitiesEidtFamilyBalance)
PLATEWELL_MENU_ITEM(UtilitiesClearMealTable)
PLATEWELL_MENU_ITEM(UtilitiesBackupReportManager)
PLATEWELL_MENU_ITEM(UtilitiesPhotoSizeSend)
PLATEWELL_MENU_ITEM(UtilitiesExportPhotos)
PLATEWELL_MENU_ITEM(UtilitiesBackupRestoreTables)
PLATEWELL_MENU_ITEM(UtilitiesYearEnd)
PLATEWELL_MENU_ITEM(UtilitiesVacuum)
PLATEWELL_MENU_ITEM(UtilitiesMoveMoney)
PLATEWELL_MENU_ITEM(UtilitiesUpdateFamilyAccounts)
PLATEWELL_MENU_ITEM(UtilitiesResetApplicationStatus)
PLATEWELL_MENU_ITEM(UtilitiesRebuildLunch)
PLATEWELL_MENU_ITEM(UtilitiesRebuildBreakfast)
PLATEWELL_MENU_ITEM(UtilitiesImportDeposit)
PLATEWELL_MENU_ITEM(UtilitiesResetLock)

#undef PLATEWELL_MENU_ITEM

QuitMenuItem* FileQuit()
{
    // Written out because it returns the derived class. The cast succeeds since Untitled1()
    // creates the entry with add<QuitMenuItem>; with a plain MenuItem it would give null.
    return qobject_cast<QuitMenuItem*>(lookUp(QStringLiteral("FileQuit")));
}
