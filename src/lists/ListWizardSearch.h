#pragma once

// "List Wizard Search": the List Wizard's query builder. One or two conditions on student or
// family accounts (a field, an operator and a value, joined by "AND") fill its found list,
// whose accounts then move onto the List Wizard's current list.

#include "common/PlatformControls.h"
#include "common/SortableListbox.h"
#include "common/WorkDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

class Lists;

class ListWizardSearch : public WorkDialog {
    Q_OBJECT
public:
    // The one window: the open one (shown or hidden), else a new one, opened.
    static ListWizardSearch* instance();
    // A new window for the working-window registry, which shows it.
    static QWidget* make();

    // ---- Controls ---------------------------------------------------------------------------
    SortableListbox* SearchList = nullptr; // the found list
    QComboBox* SearchField0 = nullptr;
    QLineEdit* CompareField0 = nullptr;
    QComboBox* SearchField1 = nullptr;
    QComboBox* CompareSearch1 = nullptr;
    QLineEdit* CompareField1 = nullptr;
    BevelButton* ResetSearchList = nullptr; // "Clear List"
    BevelButton* BeginListSearch = nullptr; // "Search"
    BevelButton* MoveFound = nullptr;       // "Move Found -->>>"
    QComboBox* ClassOptions0 = nullptr;
    QComboBox* ClassOptions1 = nullptr;
    QComboBox* CompareSearch0 = nullptr;
    BevelButton* SearchClause = nullptr; // the "AND" toggle
    QLabel* SearchType = nullptr;        // hidden: "Students" or "Families", the search's kind
    EHPictureButton* PictureButton1 = nullptr;

    // ---- Properties -------------------------------------------------------------------------
    bool SearchStudents = false;

    // ---- Handlers ---------------------------------------------------------------------------
    void SearchList_DoubleClick();
    void SearchField0_Change(int row);
    void SearchField1_Change(int row);
    void ResetSearchList_Action();
    void BeginListSearch_Action();
    void MoveFound_Action();
    void ClassOptions_Change(QComboBox* options, int row);
    void SearchClause_Action();

    // ---- Methods ----------------------------------------------------------------------------
    void StartSearch();
    void ChangeSearchField();
    // Appends every found row to the List Wizard's list and empties the found list; false
    // (nothing moved) when the List Wizard's list holds accounts of the other kind.
    bool MoveFoundRecords();
    void SetupTeacherChange();
    void BuildStudentList();
    void BuildFamilyList();

protected:
    void Event_Close() override;

private:
    ListWizardSearch();
    void createControls();
    void bindHandlers();
    void SearchList_Open();
    void SearchField_Open(QComboBox* field);
    void CompareSearch_Open(QComboBox* operators);
    // The small-screen layout: the control stands 140 pixels higher.
    static void raiseForSmallScreen(QWidget* control);
    void Event_Open();

    // The column a field popup's chosen row compares; empty for a heading, the separator or
    // no row chosen.
    QString columnOf(const QComboBox* field, bool firstField) const;
    // Whether accounts of a kind ("S" or "F") may join the List Wizard's list: an empty list
    // takes either, a list of accounts only more of its own kind. The list's kind caption
    // then names that kind; a refusal says why.
    static bool joinsList(Lists& lists, const QString& type);
    // A found row as the List Wizard's row, the "Marked" cell (and `withoutPIN`: the "PIN"
    // and "Family ID" cells) left empty.
    static QStringList listRow(const SortableListbox& found, qint64 row, bool withoutPIN);

    // The second field list holds the family fields (false: the student fields).
    bool m_secondFamilies = false;
};
