#pragma once

// The launcher's side of the menubar: a look-up of every item through the launcher's own
// menubar, and the launcher's menu handlers. Every handler passes its command on, so a
// command chosen in front of the launcher runs the application's handler.

#include "app/Menu.h"

#include <QMainWindow>

class AboutMenus {
public:
    explicit AboutMenus(QMainWindow* window) : m_window(window) {}

    // Registers the launcher's handlers and enabling rules with the menubar.
    static void AddMenuHandlers(QMainWindow* w);
    // The launcher's rules at each menu update while it is in front.
    static void Event_EnableMenuItems();

    // ---- Item accessors, one per item of the menubar ---------------------------------------
    MenuItem* UntitledMenu14() const;
    MenuItem* FileMenu() const;
    MenuItem* UntitledMenu10() const;
    MenuItem* DataEntryMenu() const;
    MenuItem* ReportsMenu() const;
    MenuItem* UtilitiesMenu() const;
    MenuItem* UntitledMenu15() const;
    MenuItem* FileImportRecords() const;
    MenuItem* FileBackup() const;
    MenuItem* FileClose() const;
    MenuItem* UntitledMenu13() const;
    MenuItem* FilePageSetup() const;
    MenuItem* UntitledMenu12() const;
    QuitMenuItem* FileQuit() const;
    MenuItem* UntitledMenu22() const;
    MenuItem* EditUndo() const;
    MenuItem* UntitledMenu11() const;
    MenuItem* EditCut() const;
    MenuItem* EditCopy() const;
    MenuItem* EditPaste() const;
    MenuItem* EditClear() const;
    MenuItem* EditCopyKZPURLtoClipboard() const;
    MenuItem* UntitledMenu21() const;
    MenuItem* DataEntryLunch() const;
    MenuItem* DataEntryBreakfast() const;
    MenuItem* DataEntrySnack() const;
    MenuItem* DataEntryDeposit() const;
    MenuItem* UntitledMenu9() const;
    MenuItem* DataEntryAccountData() const;
    MenuItem* DataEntryFamilyManager() const;
    MenuItem* UntitledMenu8() const;
    MenuItem* DataEntryPreferences() const;
    MenuItem* UntitledMenu20() const;
    MenuItem* ReportsLunchReport() const;
    MenuItem* ReportsBreakfastReport() const;
    MenuItem* ReportsSnackReport() const;
    MenuItem* ReportsDepositReport() const;
    MenuItem* UntitledMenu7() const;
    MenuItem* ReportsTrialLunch() const;
    MenuItem* ReportsTrialBreakfast() const;
    MenuItem* ReportsTrialSnack() const;
    MenuItem* ReportsTrialDeposit() const;
    MenuItem* UntitledMenu6() const;
    MenuItem* ReportsLists() const;
    MenuItem* ReportsHistory() const;
    MenuItem* ReportsClassLists() const;
    MenuItem* ReportsSNACSExport() const;
    MenuItem* ReportsAlaCarteAnalysis() const;
    MenuItem* UntitledMenu5() const;
    MenuItem* ReportsLastReportManager() const;
    MenuItem* UntitledMenu4() const;
    MenuItem* ReportsSummary() const;
    MenuItem* UntitledMenu3() const;
    MenuItem* ReportsPreferencesReport() const;
    MenuItem* UntitledMenu17() const;
    MenuItem* UtilitiesEditAccount() const;
    MenuItem* UtilitiesChangeAccountID() const;
    MenuItem* UtilitiesEidtFamilyBalance() const;
    MenuItem* UtilitiesClearMealTable() const;
    MenuItem* UtilitiesBackupReportManager() const;
    MenuItem* UtilitiesPhotoSizeSend() const;
    MenuItem* UtilitiesExportPhotos() const;
    MenuItem* UtilitiesBackupRestoreTables() const;
    MenuItem* UntitledMenu2() const;
    MenuItem* UtilitiesYearEnd() const;
    MenuItem* UntitledMenu1() const;
    MenuItem* UtilitiesVacuum() const;
    MenuItem* UntitledMenu0() const;
    MenuItem* UtilitiesMoveMoney() const;
    MenuItem* UtilitiesUpdateFamilyAccounts() const;
    MenuItem* UtilitiesResetApplicationStatus() const;
    MenuItem* UtilitiesRebuildLunch() const;
    MenuItem* UtilitiesRebuildBreakfast() const;
    MenuItem* UtilitiesImportDeposit() const;
    MenuItem* UtilitiesResetLock() const;
    AppleMenuItem* ApplePlatewell() const;
    AppleMenuItem* UntitledMenu16() const;

    // ---- Menu handlers (each declines) ---------------------------------------------------
    bool _DataEntryLunch_Action();
    bool _DataEntryBreakfast_Action();
    bool _DataEntrySnack_Action();
    bool _DataEntryDeposit_Action();
    bool _DataEntryAccountData_Action();
    bool _DataEntryPreferences_Action();
    bool _FileQuit_Action();
    bool _ReportsLunchReport_Action();
    bool _ReportsBreakfastReport_Action();
    bool _ReportsSnackReport_Action();
    bool _ReportsDepositReport_Action();
    bool _ReportsTrialLunch_Action();
    bool _ReportsTrialBreakfast_Action();
    bool _ReportsTrialSnack_Action();
    bool _ReportsTrialDeposit_Action();
    bool _ReportsLists_Action();
    bool _ReportsHistory_Action();
    bool _FileImportRecords_Action();
    bool _ReportsPreferencesReport_Action();

private:
    // The item of this name at any depth of the launcher's menubar.
    MenuItem* item(const QString& name) const;

    QMainWindow* m_window;
};
