#pragma once

// The bulk account e-mail window: one row per e-mail address found on the List Wizard's
// list; sends each account a delinquent notice (ID, name, balance) or a general message (its
// ID and PIN optional), in batches of 10, 20 or all, with a test copy first, and follows the
// delivery in its activity log, counters, progress bar and list (a sent row goes).

#include "common/SortableListbox.h"
#include "common/WorkDialog.h"
#include "mail/MailSocket.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVariant>

class EmailWnd : public WorkDialog {
    Q_OBJECT
public:
    // The window's accessor: the open one, or a new one, shown and opened.
    static EmailWnd* instance();

    EmailWnd();

    QRadioButton* RadioButton2 = nullptr;
    SortableListbox* emailto = nullptr;
    QPushButton* Send = nullptr;
    QLabel* StaticText1 = nullptr;
    QLineEdit* subject = nullptr;
    QPlainTextEdit* msg1 = nullptr;
    QPlainTextEdit* msg2 = nullptr;
    QPlainTextEdit* logfile = nullptr;
    QLabel* StaticText2 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QLabel* StaticText3 = nullptr;
    QLabel* Count = nullptr;
    QLabel* StaticText4 = nullptr;
    QLabel* Sent = nullptr;
    QPushButton* Attachment = nullptr;
    QLabel* messageAttachment = nullptr;
    QPushButton* Attachment1 = nullptr;
    QCheckBox* IncludePIN = nullptr;
    QPushButton* Send1 = nullptr;
    QPushButton* Send11 = nullptr;
    QPushButton* Send111 = nullptr;
    MailSocket* TCPSocket1 = nullptr;

    void Event_Open();
    static QString cr();
    // Fills the recipient list from the List Wizard's list: one row per address.
    void stufflist();
    // Queues the test copy and the batch ("All", 10 or 20) and starts the delivery.
    void SendMail(const QVariant& batch);
    // The log as written, entries ended by CR, newest first.
    QString logText() const;

    void Send_Action();
    void Send1_Action();
    void Send11_Action();
    void Send111_Action();
    void Attachment_Action();
    void Attachment1_Action();
    void emailto_DoubleClick();
    void TCPSocket1_ConnectionEstablished();
    void TCPSocket1_MessageSent(const QString& recipient);
    void TCPSocket1_MailSent();
    void TCPSocket1_Error(qint64 code, const MailFailure& failure);
    void TCPSocket1_ServerError(qint64 code, const QString& reply, const MailFailure& failure);

private:
    void addLog(const QString& entry);
    void showSendButtons();
    // The send buttons wait while a run is being delivered: a second press would mail the
    // same rows again.
    void setSending(bool sending);
    // Whether an address may be mailed: the office's plausibility test, and one plain
    // address that can go into a header and a command as it is.
    static bool mailable(const QString& address);
    void attach(MailMessage& message);

    qint64 m_progress = 0;
};
