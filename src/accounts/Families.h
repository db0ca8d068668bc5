#pragma once

// The Family Manager: family accounts with their guardian data, two e-mail addresses, PIN,
// balance and member students. Adding or saving a family stamps its number, and on request
// its address, into the members' accounts; deleting one deletes or detaches its members.

#include "store/KVB.h"
#include "ui_Families.h"

#include <QWidget>
#include <optional>

class Families : public QWidget, public Ui::FamiliesForm {
    Q_OBJECT
public:
    explicit Families(QWidget* parent = nullptr);

    // ---- Window state -----------------------------------------------------------------------
    bool addNew = false;
    qint64 clickedRow = 0;
    QString OpenFamilyRecord;
    QString KeyPressed;

    // ---- Methods ------------------------------------------------------------------------------
    void ClearFields();
    // True when the number in the Family ID field is taken (the user has been told).
    bool CheckDupID();
    void displayCount();
    void CaptureFields();
    void Stuff();
    void InsertNewItem();
    bool GetClickedSelection();
    bool CheckStatus() { return true; }
    // Writes the family's number (and, when asked, its address) into every listed member;
    // false when a write failed.
    bool CheckUpdate();
    void GetStudentName(const QString& id);
    bool StuffStudentInfo();
    void AddStudent();

    // ---- Handlers -----------------------------------------------------------------------------
    void FamilyList_DoubleClick(int row);
    bool FamilyList_SortColumn(int column);
    void ListStudents_DoubleClick(int row);
    void GetData_Action();
    void IDEnterEF_LostFocus();
    bool IDEnterEF_KeyDown(const QString& key);
    void AddFamily_Action();
    void DeleteFamily_Action();
    void ClearFamily_Action() { ClearFields(); }
    void ClearFamily1_Action();
    bool FindName_KeyDown(const QString& key);
    bool FindStudent_KeyDown(const QString& key);
    bool ListAccounts_SortColumn(int column);
    void ListAccounts_DoubleClick(int row);
    void ListAccounts_Open();
    void BevelButton1_Action();
    void LetterPop_Open() { fillLetterPop(LetterPop); }
    void LetterPop1_Open() { fillLetterPop(LetterPop1); }
    void LetterPop_Change();
    void LetterPop1_Change();
    void Event_Open();
    void Event_Close();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The family number as typed when it is plain digits above 0; empty otherwise.
    QString typedNumber() const;
    // The message for a number that a student or another family already has; empty if free.
    QString numberTakenBy(const QString& number) const;
    // Adds or saves the family on the form with its member update, all or nothing.
    bool storeFamily(bool adding);
    void fillLetterPop(QComboBox* pop);
    // Hands the family on the form to the letter writer (e-mail or printed letter).
    void chooseLetter(QComboBox* pop, bool email);
    // The list row of a family number, -1 when it is not listed.
    int listedFamilyRow(const QString& number) const;

    // The family as it was opened, and as the form gave it then: a save writes only what the
    // form changed since.
    struct Opened {
        KVB::FamilyTexts stored;
        KVB::FamilyTexts shown;
    };
    std::optional<Opened> m_opened;
    // The form's fields as CaptureFields gives them, App's properties left as they are.
    KVB::FamilyTexts formTexts();

    // The name shown in the family list before the form was captured.
    QString m_capturedFirst, m_capturedLast;
    bool m_nameChanged = false;
    bool m_choosingLetter = false;
};
