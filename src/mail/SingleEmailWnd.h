#pragma once

// Sends one plain-text e-mail to the account open in the Account Manager: a blank message,
// the account's name and balance, or one of the two stored messages, which the office may
// edit before "Send". A sent message closes the window; a failed one says libcurl's code.
// The address and the account lines come from the Account Manager's form, never from App,
// which the other windows load with whichever student they looked up last.

#include "common/WorkDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

class Data;
class EHPictureButton;
class UploadCURL;

class SingleEmailWnd : public WorkDialog {
    Q_OBJECT
public:
    // The Account Manager's "Email" button: a beep when its account has no address, else the
    // one window, made for this account when none is open.
    static SingleEmailWnd* showForAccount();

    SingleEmailWnd();

    QLabel* StaticText2 = nullptr;
    QLineEdit* EmailAddress = nullptr;
    QComboBox* MessagePopup = nullptr;
    QPushButton* Send = nullptr;
    QLabel* StaticText1 = nullptr;
    QLineEdit* Subject = nullptr;
    EHPictureButton* PictureButton1 = nullptr;
    QPlainTextEdit* Message = nullptr;

    // The transfer of the last send.
    UploadCURL* d = nullptr;

    void Event_Open();
    void MessagePopup_Change();
    void Send_Action();

    // The body as it is sent: lines broken by a carriage return.
    QString body() const;

private:
    // The Account Manager the window was opened from.
    QPointer<Data> m_form;

    void DoUpload();
    void uploadDone();
};
