#pragma once

// The preferences window: tracks and status codes, register and report switches, the meal
// prices and à la carte items, the teacher and grade lists, the payment-service and SNACS
// codes, the letter message and the school's mail account with a test send. It opens filled
// from the stored settings and has no Save button: every close saves everything.

#include "mail/MailMessage.h"
#include "mail/UploadCURL.h"
#include "store/PrefsForm.h"
#include "ui_PrefsWnd.h"

#include <QPointer>
#include <QWidget>

class QMenuBar;

class PrefsWnd : public QWidget, public Ui::PrefsWndForm {
    Q_OBJECT
public:
    explicit PrefsWnd(QWidget* parent = nullptr);
    ~PrefsWnd() override;

    // The list keys hold this many rows; those after them belong to other settings.
    static constexpr int kTeacherRoom = 200;
    static constexpr int kGradeRoom = 50;

    // ---- The latest test mail ---------------------------------------------------------------
    // The message and the account it goes through, as the fields stood; the transfer that
    // sends it. Empty until the first test.
    struct TestMail {
        MailMessage message;
        SmtpAccount account;
    };
    TestMail Email;
    QPointer<UploadCURL> d;

    // ---- The Rates page's control arrays ------------------------------------------------------
    ArrayField* MR(qint64 index) const { return Rates->MR[size_t(index)]; }
    ArrayField* AlaName(qint64 index) const { return Rates->AlaName[size_t(index)]; }
    ArrayField* AlaPrice(qint64 index) const { return Rates->AlaPrice[size_t(index)]; }

    // ---- Methods ------------------------------------------------------------------------------
    void Event_Open();
    // The save of a close; false when the window stays open (the user has been told why).
    bool Event_Close();
    void FillRates() { Rates->FillRates(); }
    void FillPerfsWnd();
    void FillMessage();
    void ClearRates(qint64 first, qint64 last) { Rates->ClearRates(first, last); }
    // What the controls hold, as the save takes it.
    PrefsForm WriteForm() const;

    // ---- Handlers -----------------------------------------------------------------------------
    // Copied into App at every change.
    void smtpserver_TextChange();
    void UserName_TextChange();
    void Password_TextChange();
    void ReturnAddress_TextChange();
    void TestAddrs_TextChange();
    void Port_TextChange();
    void SIPLastDeposit_TextChange();
    void FamBalBtn_Action();
    void Master2page_Action();
    void DistDepositBtn_Action();
    void DistMealReptBtn_Action();
    void smallWindow_Action();
    void NoLunchDefault_Action();
    void PrintStatusOnReport_Action();
    void UseSSLSMTP_Action();
    // Return or Enter moves along the status codes.
    bool EFFreeCode_KeyDown(const QString& key);
    bool EFReducedCode_KeyDown(const QString& key);
    bool EFR2Code_KeyDown(const QString& key);
    bool EFPay1Code_KeyDown(const QString& key);
    bool EFPay2Code_KeyDown(const QString& key);
    bool EFPay3Code_KeyDown(const QString& key);
    bool EFAdultCode_KeyDown(const QString& key);
    bool EFGuestCCode_KeyDown(const QString& key);
    bool EFGuestACode_KeyDown(const QString& key);
    bool EFKZPHist_KeyDown(const QString& key);
    // The teacher and grade lists.
    void TeacherList_Open();
    void GradeList_Open();
    bool EFTeacher_KeyDown(const QString& key);
    bool EFGrade_KeyDown(const QString& key);
    void TeacherList_DoubleClick();
    void GradeList_DoubleClick();
    void BtnGenerateTeachers_Action();
    void BtnGenerateGrades_Action();
    void BtnClearTeachers_Action() { TeacherList->DeleteAllRows(); }
    void BtnClearGrades_Action() { GradeList->DeleteAllRows(); }
    void BtnShortGrades_Action();
    void BtnLongGrades_Action();
    // The test mail and its help.
    void Send_Action();
    void BevelButton7_Action();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void nameControls();
    void DoUpload();
    void testMailEnded(const MailFailure& failure);
    // The fields of the test mail that would reach the server's command lines; false (and
    // the field named to the user) when one holds what none may.
    bool testMailFieldsUsable() const;
    // After a failed save: true when the user chose to close all the same.
    static bool closeWithoutSaving();

    QMenuBar* m_menuBar = nullptr;
    // The text areas' texts as filled: an area left untouched hands back exactly these.
    QString m_filledMessage, m_filledMsg1, m_filledMsg2;
    // The user typed in the last-payment date since the fill.
    bool m_sipTyped = false;
    bool m_closing = false;
};
