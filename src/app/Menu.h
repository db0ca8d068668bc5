#pragma once

// The one menubar of the program: File, Edit, Data Entry, Reports and Utilities. A single
// `Menu` owns every menu and item; each window that carries the menubar gets a bar of its own
// that shows these same items, so an item enabled or hidden once is so in every window.
//
// A chosen item (mouse or shortcut) goes to the handler that the window in front registered
// under the item's name, and when that declines, to the application's handler. The shortcuts
// reach the items from any of the program's windows, not only from one that shows the bar.
// Before a menu opens and before a shortcut is matched the items are brought up to date: each
// starts from its AutoEnable default (Close is on for any window in front but the launcher),
// then the front window's enabling rules run, then the application's.

#include <QAction>
#include <QMenuBar>
#include <QPointer>
#include <QSize>
#include <functional>
#include <vector>

class QKeyEvent;

// One entry of the menubar; its objectName is the entry's name.
class MenuItem : public QAction {
    Q_OBJECT
public:
    MenuItem(const QString& name, const QString& text, bool autoEnable, QObject* parent);

    QString Name() const { return objectName(); }
    // The caption, without the mark of its Alt key; "-" for a separator, which the menu draws
    // as a line.
    QString Text() const
    {
        return isSeparator() ? QStringLiteral("-") : QString(text()).remove(QLatin1Char('&'));
    }
    // Enabled by the menu update itself, without any rule.
    bool AutoEnable = false;
};

// The quit entry: with no handler taking it, it ends the program.
class QuitMenuItem : public MenuItem {
    Q_OBJECT
public:
    using MenuItem::MenuItem;
};

// An entry of the application menu; on this platform it stays in place and does nothing.
class AppleMenuItem : public MenuItem {
    Q_OBJECT
public:
    using MenuItem::MenuItem;
};

class Menu : public QMenuBar {
    Q_OBJECT
public:
    using Handler = std::function<bool()>;

    Menu();
    ~Menu() override;

    // A bar for `window` showing the shared menus (the caller makes it the window's menubar).
    static QMenuBar* create(QWidget* window);
    // A bar above a window of fixed design size: the window's own controls move down by the
    // bar's height and the window takes the design size plus the bar.
    static QMenuBar* createAbove(QWidget* window, QSize designSize);

    // The builders, one per top-level entry, run in order by the constructor.
    virtual void Untitled0();
    virtual void Untitled1();
    virtual void Untitled2();
    virtual void Untitled3();
    virtual void Untitled4();
    virtual void Untitled5();
    virtual void Untitled6();

    // The entry of this name at any depth, or nullptr.
    MenuItem* item(const QString& name) const;
    // Every entry, top level and below, in menubar order.
    const std::vector<MenuItem*>& entries() const { return m_entries; }
    // The entries directly under a top-level entry, in order.
    std::vector<MenuItem*> children(const MenuItem* menu) const;

    // Registers a window's own handler for an item; it lives as long as the window.
    static void AddMenuHandler(QWidget* window, const QString& name, Handler handler);
    // Registers the rules a window applies at each menu update while it is in front.
    static void SetEnableMenuItems(QWidget* window, std::function<void()> rules);

    // Brings every entry up to date (defaults, front window's rules, application's rules).
    void update();
    // Runs the command of an item as if it had been chosen.
    void dispatch(MenuItem* item);

    // The program's windows that the user can see (menus not counted). A working window the
    // launcher hid, or one closed and not yet gone, is not counted: the user cannot close it,
    // so it must not keep the launcher's items off.
    static int WindowCount();
    // The window in front, or nullptr.
    static QWidget* FrontWindow();

    // A caption with its Alt key marked ("&File"): its first word's first letter, else the
    // first letter of another word, else any letter, that `taken` (the keys of the other
    // entries of its menu) does not hold yet. A caption without a free letter stays as it is.
    static QString withMnemonic(const QString& caption, const QList<QAction*>& taken);

protected:
    // The program's keys: its items' shortcuts from every window, F10 for the menubar of the
    // window in front, and Return (or Enter) on a focused button pressing it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool desktopKey(QObject* watched, const QKeyEvent& key);
    // Appends one top-level entry; with entries, it becomes a menu.
    MenuItem* addTop(const QString& name, const QString& caption);
    // Appends an entry at the end of the named menu.
    template <class Kind = MenuItem>
    MenuItem* add(const QString& menu, const QString& name, const QString& caption,
                  const char* shortcut, bool autoEnable);
    void separator(const QString& menu, const QString& name);
    // The focused text control's part of the update and its answer to an edit entry.
    void enableEditItems();
    bool serveEditItem(const QString& name);

    std::vector<MenuItem*> m_entries;
};

// The one menubar, built on first use.
Menu* Menu();

// The items the enabling rules switch, found by name in the application's menubar.
MenuItem* FileImportRecords();
MenuItem* FileBackup();
MenuItem* FilePageSetup();
QuitMenuItem* FileQuit();
MenuItem* EditCopyKZPURLtoClipboard();
MenuItem* DataEntryLunch();
MenuItem* DataEntryBreakfast();
MenuItem* DataEntrySnack();
MenuItem* DataEntryDeposit();
MenuItem* DataEntryAccountData();
MenuItem* DataEntryFamilyManager();
MenuItem* DataEntryPreferences();
MenuItem* ReportsLunchReport();
MenuItem* ReportsBreakfastReport();
MenuItem* ReportsSnackReport();
MenuItem* ReportsDepositReport();
MenuItem* ReportsTrialLunch();
MenuItem* ReportsTrialBreakfast();
MenuItem* ReportsTrialSnack();
MenuItem* ReportsTrialDeposit();
MenuItem* ReportsLists();
MenuItem* ReportsHistory();
MenuItem* ReportsClassLists();
MenuItem* ReportsSNACSExport();
MenuItem* ReportsLastReportManager();
MenuItem* ReportsSummary();
MenuItem* ReportsPreferencesReport();
MenuItem* UtilitiesEditAccount();
MenuItem* UtilitiesChangeAccountID();
MenuItem* UtilitiesEidtFamilyBalance();
MenuItem* UtilitiesClearMealTable();
MenuItem* UtilitiesBackupReportManager();
MenuItem* UtilitiesPhotoSizeSend();
MenuItem* UtilitiesExportPhotos();
MenuItem* UtilitiesBackupRestoreTables();
MenuItem* UtilitiesYearEnd();
MenuItem* UtilitiesVacuum();
MenuItem* UtilitiesMoveMoney();
MenuItem* UtilitiesUpdateFamilyAccounts();
MenuItem* UtilitiesResetApplicationStatus();
MenuItem* UtilitiesRebuildLunch();
MenuItem* UtilitiesRebuildBreakfast();
MenuItem* UtilitiesImportDeposit();
MenuItem* UtilitiesResetLock();
