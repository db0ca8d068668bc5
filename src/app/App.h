#pragma once

// The application object: the program's global state for the whole run. Every window and
// store operation reads and writes these properties; records pass between windows and the
// store through the current-record sets below.
//
// The accessor App() returns the one object. It shares its name with the class (as the
// C library does with struct stat), so outside the class the type is written "class App".

#include "app/InstallSettings.h"

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class KVB;
class Menu;
class PageGraphics;
class QPrinter;
namespace DataFileCheck {
struct Result;
}

class App : public QObject {
    Q_OBJECT
public:
    App();
    ~App() override;

    // ---- Application events -------------------------------------------------------------
    virtual void Event_Open();
    virtual void Event_Close();

    // ---- Application operations ---------------------------------------------------------
    virtual void MenuOn();
    virtual void GetPerfs();
    virtual bool CheckForDataFile();
    virtual QString SDollars(const QString& amount);
    virtual QString FigureMealPrice(const QString& meal);
    virtual QString FigureMilkPrice();
    virtual QString AddStrs(const QString& first, const QString& second);
    virtual QString Reverse(const QString& date);
    virtual void ShowAbout();
    virtual void RestoreDate();
    virtual void ShowSchool();
    virtual void Pause();
    virtual void ClearVariables();
    virtual void CopyFileorFolder(const QString& source, const QString& destination);
    virtual void ClearAllMeals() {}
    virtual void NilException(qint64 location, const QString& method);
    virtual bool checkPostgres();
    virtual void finishOpen();
    // The start-up write test: a store that takes no writes is said, and the program ends.
    void checkWritable();
    virtual void CheckDup() {}
    virtual void MoveMoney() {}
    virtual void RunWhich();
    virtual void MakeRemote();
    virtual bool emailtest(const QString& address);
    virtual void ClearWork();
    // Blanks the whole report table and gives it room for lines 0 to lastRow (never fewer
    // than kWorkRows lines), so a report of any length prints whole and keeps nothing of an
    // earlier one.
    void StartWork(qint64 lastRow);
    virtual void SetExternals();
    virtual void Constructor() {}

    // ---- Report page printer --------------------------------------------------------------
    // Prints rows 1 to lastRow of Work as the paged two-column listing of a report.
    void ReportBody(PageGraphics& g, qint64 lastRow, qint64 entryCount,
                    const QString& dateLine = {});

    // Ends the run through the prompt seam; everything after checks quitRequested().
    void quit(int exitCode = 0);
    bool quitRequested() const { return m_quitRequested; }

    // ---- Installation ---------------------------------------------------------------------
    InstallSettings Installation;

    // ---- Run mode, school identity, start-up values ---------------------------------------
    bool postgres = false;
    qint64 ActLike = 0;
    QString ProgramType;
    // A district's installation (its office and its schools): ProgramType "District", in any
    // letter case.
    bool districtProgram() const;
    bool master = false;
    bool CodeFamily = false;
    QString SchoolName;
    QString SchoolAddrs;
    QString CSZ;
    QString PhNumber;
    QString KZPName;
    QString KZPURL;
    QString RdbDataFile;
    QString Version;
    QDateTime TodaysDate;
    QString ExternalsLocation;
    QString ExtLunch, ExtBreakfast, ExtSnack, ExtDeposit, ExtRptBackup, ExtLWBackup, EXTStuffBackup;
    QString dataFile;
    bool OpenFlag = false;
    bool datechange = false;

    // ---- Data store -----------------------------------------------------------------------
    std::unique_ptr<KVB> RDB;

    // ---- Current student ------------------------------------------------------------------
    QString ID, First, Last, Address, City, ST, Zip, Phone, email, Teacher, Grade, Track, Status,
        Balance, Breakfasts, Lunches, Snacks, Milks, Ala_Carte, Deposit_Total, Last_Deposit,
        Last_Deposit_Date, Last_Transaction_Date, Blocked, Notes, Extra, Marked, PIN, FamID,
        EnrollmentDate, Birthdate;
    QImage pict;

    // ---- Current family (FamID is shared with the student) --------------------------------
    QString FamFirst, FamLast, FamAddress, FamCity, FamState, FamZip, FamPhone, FamEmail,
        FamStudents, FamNote, FamStatus, FamBalance, FamDepTotal, FamPIN;

    // ---- Current meal-benefit application ---------------------------------------------------
    QString ApplicationDate, ApplicationMethod, ApplicationLink, ApplicationNotes,
        ApplicationStatus, ApplicationNumber, ApplicationYear;

    // ---- Current letter template ------------------------------------------------------------
    QVariant LetterID;
    QString subject;
    QString Letter;
    QString Active;

    // ---- Current preference row -------------------------------------------------------------
    QString PNumber, PValue;

    // ---- Preferences ------------------------------------------------------------------------
    using PriceRow = std::array<QString, 11>;
    PriceRow RatesLunch, RatesBreak, RatesSnack, RatesMilk;
    std::array<QString, 27> AlaItem, AlaAmt;
    bool trackYesNo = false;
    std::array<qint64, 12> TrackNo{};
    std::array<QString, 12> Tracks;
    bool ShowStatus = false;
    QString StatFree, StatReduced, StatR2, StatP1, StatP2, StatP3, StatAdult, StatGChild,
        StatGAdult;
    QString FlagMeal;
    QVariant FlagKZPHistory;
    bool Flag2Meal = false, Flag2Milk = false, FlagGiveChange = false, FlagShowNotes = false,
         FlagShowPic = false, FlagMonthEnd = false;
    QString ShowBalanceDefault;
    bool FamilyBalance = false, DepositInFamily = false, Master2Pages = false, PrintStatus = false;
    qint64 PrintHistoryQty = 0;
    bool DistDep = false, DistMealRept = false, smallWindow = false, NoLunchDefault = false;
    QString smptServer, port, UserName, Password;
    bool UseSSLsmtp = false;
    QString ReturnAddress, TestEmail, EmailMsg1, EmailMsg2, AdditionalRecipants;
    bool PTLog = false;
    QString MerchantID, MerchantCode, SIPLast;
    bool SIPAutoCheck = false;
    QString PSExportLocation, PSImportLocation;
    QStringList Teachers{QString()};
    QStringList Grades{QString()};
    QString SNACSSingleCode, SNACSCode1, SNACSCode2, SNACSCode3, SNACSCode4, SNACSCode5, SNACSCode6;
    QString msgtext;
    QString ImportMaps;

    // ---- Pending counts ---------------------------------------------------------------------
    qint64 L = 0, B = 0, S = 0, D = 0;

    // ---- Report and printing state ----------------------------------------------------------
    static constexpr int kWorkRows = 4001;
    static constexpr int kWorkColumns = 7;
    std::vector<std::array<QString, kWorkColumns>> Work;
    QString ReportName;
    QString Which;
    qint64 WhichLastReport = 0;
    bool LastReportFlag = false;
    QString DateShortDate, DateLongDate, DateLongTime;
    qint64 Horizontal = 0, Verticle = 0;
    QPrinter* pagesetup = nullptr;
    QString PageSetupPrefs;
    qint64 MealPostError = 0;
    bool MealReportOpen = false;
    bool RebuildMealFlag = false;
    bool loadingBackup = false;
    QString BackupPath;
    bool ImportDepositFlag = false;
    bool SIPdeposit = false;

    // ---- Window bookkeeping -----------------------------------------------------------------
    qint64 WhichWindow = 0;
    bool HelloOpen = false;
    QString trans;
    QString Transaction;
    QString WndLunchT, WndLunchL, WndDataT, WndDataL, WndPrefsWndT, WndPrefsWndL, WndDepositT,
        WndDepositL, WndDepositReportT, WndDepositReportL, WndMealReportT, WndMealReportL,
        WndListsT, WndListsL, WndHistoryT, WndHistoryL, WndMakeChangeT, WndMakeChangeL,
        WndExportRecordsT, WndExportRecordsL;
    bool Emails = false;
    bool EmailFromDataWnd = false;
    bool WindowOpening = false;
    QString historyemail;
    QString HistType;
    QImage pic;

    // ---- Menus and command dispatch -------------------------------------------------------
    // The application's menubar: the one `Menu`, set once at start-up.
    QPointer<class Menu> MenuBar;
    // The application's handlers by item name; the last stop of a chosen item.
    std::map<QString, std::function<bool()>> MenuHandlers;
    void _AddMenuHandler(const QString& name, std::function<bool()> handler);
    // Runs the application's handler for the item; false when it has none.
    bool HandleMenuCommand(const QString& name);
    // Binds the application's 45 handlers to their items, once at start-up.
    static void _ApplicationAddMenuHandlers();

    // The menu rules: every update, the idle launcher's, a working window's, the run mode's.
    virtual void Event_EnableMenuItems();
    // In multi-user mode, reads the pending counts again (quietly; the last ones stay when
    // the server cannot be reached).
    void refreshPendingCounts();
    virtual void menuOff();
    virtual void MenuOnMaster();
    virtual void MenuCTRLkeyON();
    virtual void MenuOnRemote();
    virtual void MenuOnLine();
    virtual void MenuOnLineDeposit();

    // Data Entry
    virtual bool _DataEntryLunch_Action();
    virtual bool _DataEntryBreakfast_Action();
    virtual bool _DataEntrySnack_Action();
    virtual bool _DataEntryDeposit_Action();
    virtual bool _DataEntryAccountData_Action();
    virtual bool _DataEntryFamilyManager_Action();
    virtual bool _DataEntryPreferences_Action();
    // Reports
    virtual bool _ReportsLunchReport_Action();
    virtual bool _ReportsBreakfastReport_Action();
    virtual bool _ReportsSnackReport_Action();
    virtual bool _ReportsDepositReport_Action();
    virtual bool _ReportsTrialLunch_Action();
    virtual bool _ReportsTrialBreakfast_Action();
    virtual bool _ReportsTrialSnack_Action();
    virtual bool _ReportsTrialDeposit_Action();
    virtual bool _ReportsLists_Action();
    virtual bool _ReportsHistory_Action();
    virtual bool _ReportsClassLists_Action();
    virtual bool _ReportsSNACSExport_Action();
    virtual bool _ReportsAlaCarteAnalysis_Action();
    virtual bool _ReportsLastReportManager_Action();
    virtual bool _ReportsSummary_Action();
    virtual bool _ReportsPreferencesReport_Action();
    // File
    virtual bool _FileImportRecords_Action();
    virtual bool _FileClose_Action();
    virtual bool _FilePageSetup_Action();
    virtual bool _FileBackup_Action();
    // Utilities and Edit
    virtual bool _UtilitiesEditAccount_Action();
    virtual bool _UtilitiesChangeAccountID_Action();
    virtual bool _UtilitiesEidtFamilyBalance_Action();
    virtual bool _UtilitiesClearMealTable_Action();
    virtual bool _UtilitiesBackupReportManager_Action();
    virtual bool _UtilitiesPhotoSizeSend_Action();
    virtual bool _UtilitiesExportPhotos_Action();
    virtual bool _UtilitiesBackupRestoreTables_Action();
    virtual bool _UtilitiesYearEnd_Action();
    virtual bool _UtilitiesVacuum_Action();
    virtual bool _UtilitiesMoveMoney_Action();
    virtual bool _UtilitiesUpdateFamilyAccounts_Action();
    virtual bool _UtilitiesResetApplicationStatus_Action();
    virtual bool _UtilitiesRebuildLunch_Action();
    virtual bool _UtilitiesRebuildBreakfast_Action();
    virtual bool _UtilitiesImportDeposit_Action();
    virtual bool _UtilitiesResetLock_Action();
    virtual bool _EditCopyKZPURLtoClipboard_Action();

    // The command bodies whose store operations are wired in by their subsystems; each
    // takes that operation.
    void MoveMoneyCommand(const std::function<void()>& moveMoney);
    void UpdateFamilyAccountsCommand(const std::function<bool(const QString&)>& copyBackup,
                                     const std::function<void()>& syncronizeFamilyID);
    void ExportPhotosCommand(const std::function<void(const QString&)>& exportPhotos);

    // The address that Copy KZP URL puts on the clipboard: the web service's page of this school;
    // with a prefix ("UPL"), the page of that name.
    QString KZPLink(const QString& prefix = QString()) const;
    // A printer's page setup as kept in PageSetupPrefs, and its way back into a printer.
    static QString PageSetupString(const QPrinter& printer);
    static void ApplyPageSetup(const QString& setup, QPrinter& printer);

    // Read, never set.
    const bool DuplicateNotice = false;
    const bool SendEncrypted = false;

signals:
    // A station that started without its server has reached it and finished its start: the
    // windows opened meanwhile read what they list.
    void serverJoined();

private:
    // The first start's question; `occupied` names a file under the data file's name that
    // is not a data file, moved aside (never changed) before a new one is made.
    bool firstStart(const QString& occupied);
    // A journal or log beside the data file that its content cannot judge: the office
    // chooses. False when the program quits.
    bool undecided(DataFileCheck::Result* found, const QString& path);

    bool m_quitRequested = false;
    bool m_tailRunning = false;
    // The start's quick check of the data file stopped at its bound: the background check
    // checks the file whole.
    bool m_checkWholeAfterStart = false;
};

// The one application object.
class App& App();

// Installs the application object for the run (or a test) and returns the one it replaced.
std::unique_ptr<class App> installApp(std::unique_ptr<class App> app);
