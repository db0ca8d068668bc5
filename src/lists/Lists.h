#pragma once

// The List Wizard: one window holding the current list of student or family accounts that
// the list tools act on. Built-in searches and the class and grade selections fill the list,
// the row filters narrow it, and "Family Bal" shows family balances on it; none of them
// changes a stored account.

#include "common/PlatformControls.h"
#include "common/SortableListbox.h"
#include "store/SqlQuery.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <array>

#include <functional>

class Anchors;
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

    // ---- Control handlers -------------------------------------------------------------------
    void STable_Change();
    void STable_DoubleClick(QTreeWidgetItem* row);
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
    // condition, chosen as `text` from `button`, which then shows `restCaption` again. A
    // search that fails leaves the list and its labels as they were.
    Filled selectAccounts(MenuButton* button, const QString& text, const QString& kind,
                          const SqlQuery& condition, const QString& restCaption);
    void designatedStudents();
    // Empties the list and marks it as a list of this kind ("Students" or "Families").
    void startList(const QString& kind);

    // Runs `step` for every row of the list, first to last, with the progress window open.
    void walkRows(const std::function<void(qint64 row, Progress& progress)>& step);

    // The first six columns share the list's width; the user's own widths are kept.
    void applyColumnWidths();

    Anchors* m_anchors = nullptr;
    bool m_shareWidths = true;
    bool m_settingWidths = false;
};
