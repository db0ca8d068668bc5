#pragma once

// The List Wizard: one window holding the current list of student or family accounts that
// the list tools act on. Built-in searches and the class and grade selections fill the list,
// the row filters narrow it, and "Family Bal" shows family balances on it; none of them
// changes a stored account.

#include "common/PlatformControls.h"
#include "common/SortableListbox.h"
#include "store/SqlQuery.h"

#include <QComboBox>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <array>

#include <functional>

class Anchors;
class PageGraphics;
class Progress;

class Lists : public QWidget {
    Q_OBJECT
public:
    // The window's accessor: the open List Wizard, or a new one, opened and shown.
    static Lists* instance();
    // A new window for the working-window registry, which shows it.
    static QWidget* make();

    Lists();
    ~Lists() override;

    // ---- Controls ---------------------------------------------------------------------------
    QLineEdit* OtherListName = nullptr;
    QComboBox* ReportType = nullptr;
    QLabel* StaticText1 = nullptr;
    SortableListbox* STable = nullptr;
    QLabel* SearchDisplayed = nullptr;
    BevelButton* BevelButton1 = nullptr; // "Find Family Teachers"
    BevelButton* BevelButton2 = nullptr; // "Reset"
    BevelButton* PushButton1 = nullptr;  // "CustomSearch"
    QLabel* SearchType = nullptr;
    MenuButton* BtnStudentSearch = nullptr;
    MenuButton* BtnFamilySearch = nullptr;
    QLabel* Display = nullptr;
    BevelButton* ChangeClass1 = nullptr;
    EHPictureButton* PictureButton1 = nullptr;
    QGroupBox* GroupBox2 = nullptr; // "LIST ACTIONS"
    BevelButton* BtnEmail = nullptr;
    MenuButton* BtnExport = nullptr;
    BevelButton* BtnMealStats = nullptr;
    MenuButton* BtnSpecial = nullptr;
    MenuButton* BtnClassList = nullptr;
    BevelButton* BtnChangeClass = nullptr;
    MenuButton* BtnRemove = nullptr;
    BevelButton* BtnAddFamilyBalance = nullptr;
    BevelButton* BtnLetters = nullptr;
    QGroupBox* GroupBox3 = nullptr; // "REPORTS AND LISTS"
    MenuButton* BtnPrintReport = nullptr;
    BevelButton* BtnBarcodes = nullptr;
    BevelButton* BevelButton9 = nullptr; // "ID Cards"
    MenuButton* BtnLagels = nullptr;
    MenuButton* BtnSelectClass = nullptr;
    std::array<QComboBox*, 6> RepField{}; // RepField1 .. RepField6
    MenuButton* BtnSelectGrade = nullptr;
    // Searches by the students' meal-benefit application entries.
    MenuButton* BtnApplicationInfo = nullptr;
    BevelButton* BtnDelete = nullptr;
    BevelButton* BevelButton3 = nullptr; // "Remove Selected"
    BevelButton* BtnMySchool = nullptr;

    // ---- Properties -------------------------------------------------------------------------
    bool IncludeAddrs = false;
    qint64 whichrow = 0;
    qint64 whichcol = 0;
    std::array<qint64, 15> column{};
    bool STableDirty = false;
    bool SearchStudents = false;
    bool TrackFlag = false;
    QString ChangeWhich;

    // ---- Window and list ----------------------------------------------------------------------
    void Event_Open();
    void Event_Close();
    void SetUpTable();
    void ResetFields();
    void CountStable();
    void ReportsStudent();
    void ReportsFamily();
    void SetupTeacherChange();

    // ---- Row filters and family balances ------------------------------------------------------
    void RemoveRow(qint64 column, const QString& value);
    void RemoveBalance(const QString& threshold);
    void RemoveEmail(const QString& which);
    void GetFamilyBal();

    // ---- Exports, e-mail, letters and ID cards (lists_exports.cpp) ---------------------------
    // The list as a family list: its kind label reads "Families".
    bool FamilyList() const;
    void ExportIDBalance();
    void ExportBlackBoard();
    void ExportFound();
    void BtnExport_Action(const QString& text);
    void BtnEmail_Action();
    void BtnLetters_Action();
    void BevelButton9_Action();

    // ---- Control handlers -------------------------------------------------------------------
    void STable_Change();
    void STable_DoubleClick(qint64 row);
    bool STable_SortColumn(int column);
    void PushButton1_Action();
    void BtnMealStats_Action();
    void BtnStudentSearch_Action(const QString& text);
    void BtnFamilySearch_Action(const QString& text);
    void BevelButton1_Action();
    void BtnSelectClass_Action(const QString& text);
    void BtnSelectGrade_Action(const QString& text);
    void BtnRemove_Action(qint64 position, const QString& text);
    void BevelButton3_Action();
    void BevelButton2_Action();
    void BtnMySchool_Action();
    void BtnAddFamilyBalance_Action();

    // ---- Printed reports of the list (lists_reports.cpp) ------------------------------------
    void BtnPrintReport_Action(const QString& text);
    // A column list: `first` is the list column (from 1) printed third, `second` the one
    // printed and summed as the balance; 0 is none, and (5, 5) prints IDs and balances alone.
    void StuffReport(qint64 first, qint64 second);
    // Writes that column list into App.Work and answers how many of its lines to print.
    qint64 StuffWork(qint64 first, qint64 second);
    void PrintMessage();
    void Print2Message();
    // A letter for every listed account, `perPage` (3 or 2) to a page, dated `date`.
    void DrawMessages(PageGraphics& g, int perPage, const QDate& date);
    void StuffMasterFamilyList();
    // Writes the master family list into App.Work and answers its number of lines.
    qint64 StuffFamilyWork();
    // Prints the list on label sheets of a kind: "Barcodes", "Account Info Labels", "Account
    // Info Labels with PIN" or "Mailing Labels".
    void BarcodeLabels(const QString& kind);
    void DrawLabels(PageGraphics& g, const QString& kind, const QString& title, const QDate& today);
    void BtnBarcodes_Action();
    void BtnLagels_Action(const QString& text);
    // The list as a table of its ID, Last and First columns and the columns the six column
    // choices mark, each as wide as its widest cell.
    void FigureColumns();
    void CustomDump();
    void DrawCustomDump(PageGraphics& g, const QDateTime& when);

    // ---- Bulk changes of the listed accounts (lists_changes.cpp) ---------------------------
    void BtnSpecial_Action(const QString& text);
    void SetupTrackChange();
    void BtnClassList_Action(const QString& text);
    void STable_CellAction(qint64 row, qint64 column);
    void BtnChangeClass_Action();
    void ChangeToP1();
    void AdvanceGrades();
    void BtnDelete_Action();
    void DeleteRightList();
    // PINs from the last four characters of the listed phone numbers. Such PINs are easy to
    // guess, so no command of the window offers it.
    void PhoneToPin();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Layout (lists_layout.cpp): the controls in their design places, with their anchors.
    void createControls();
    void bindHandlers();
    void STable_Open();
    void OtherListName_Open(QWidget* control);
    void RepField_Open(QComboBox* field);
    void BtnStudentSearch_Open();
    void BtnFamilySearch_Open();
    // Fills a menu with the names 1 to the last of one of App's name lists.
    static void setNames(MenuButton* button, const QStringList& names);
    void BtnSelectClass_Open();
    void BtnSelectGrade_Open();
    void BtnRemove_Open();
    void BtnExport_Open();
    void BtnSpecial_Open();
    void BtnLagels_Open();

    // Searches (lists_searches.cpp).
    enum class Filled { Failed, Empty, Found };
    // Fills the list anew with the students ("Students") or families ("Family") that meet the
    // condition, in name order, chosen as `text` from `button`, which then shows `restCaption`
    // again. A search that fails leaves the list and its labels as they were.
    Filled selectAccounts(MenuButton* button, const QString& text, const QString& kind,
                          const SqlQuery& condition, const QString& restCaption);
    void designatedStudents();
    // Empties the list and marks it as a list of this kind ("Students" or "Families").
    void startList(const QString& kind);

    // Runs `step` for every row of the list, first to last, with the progress window open.
    void walkRows(const std::function<void(qint64 row, Progress& progress)>& step);

    // The first six columns share the list's width; the user's own widths are kept.
    void applyColumnWidths();

    // Bulk changes (lists_changes.cpp). What a change did to the account of one listed row.
    enum class RowDone { Changed, Passed, Kept, Failed };
    struct RunTally {
        qint64 changed = 0;
        qint64 kept = 0;
        bool stopped = false;
        QString failedID; // the account at which the run stopped
    };
    // Changes the listed accounts one row at a time, each account all or nothing; a failure
    // stops the run, and the list then keeps exactly the rows not changed.
    // The bar shows the position of the last changed row, of the row in hand, or nothing.
    enum class Bar { ChangedRow, EveryRow, None };
    RunTally changeRows(const QString& name, Progress& progress, Bar bar,
                        const std::function<RowDone(qint64 row)>& change);
    // Says where a stopped run stopped and how many accounts it `done` ("changed").
    void reportStop(const RunTally& tally, const QString& done);
    // Asks the backup-first question; true when the change is to run now.
    bool askBackupFirst(const QString& action, const QString& alternate, const QString& message,
                        const QString& explanation);
    // Puts the class and track picker and "Change All" back at rest.
    void restPicker();
    // Reads the list into a report's lines (lists_reports.cpp).
    QString columnReportName() const;
    bool m_running = false;

    Anchors* m_anchors = nullptr;
    bool m_shareWidths = true;
    bool m_settingWidths = false;
};
