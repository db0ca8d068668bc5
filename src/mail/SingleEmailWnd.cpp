/*
 * Opens a mail window for the account in the Data form, fills its message from a chosen template
 * and sends it through an UploadCURL child. showForAccount stops early without an address; the
 * constructor builds the controls and Event_Open loads the address and templates. Send_Action
 * leads to DoUpload, which starts the transfer and returns. The sender's finished signal brings
 * control back to uploadDone, which closes the window on success or shows the failure and leaves
 * it open for another try.
 */
#include "mail/SingleEmailWnd.h"

#include "accounts/Data.h"
#include "app/App.h"
#include "app/WorkWindows.h"
#include "common/GeneralUtils.h"
#include "common/PlatformControls.h"
#include "common/WindowAccess.h"
#include "common/Windows.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "mail/EmailWizard.h"
#include "mail/MailMessage.h"
#include "mail/OfficeAccount.h"
#include "mail/UploadCURL.h"

SingleEmailWnd* SingleEmailWnd::showForAccount()
{
    const Data* form = Windows::find<Data>();
    if (!form || form->email->text().isEmpty()) {
        Prompt::beep();
        return nullptr;
    }
    auto* window =
        qobject_cast<SingleEmailWnd*>(WorkWindows::fetch(QStringLiteral("SingleEmailWnd")));
    // A window of another type casts to null, and then null is returned with nothing shown.
    if (window)
        WorkWindows::show(window);
    return window;
}

SingleEmailWnd::SingleEmailWnd()
    : WorkDialog(QStringLiteral("Send Email"), QSize(671, 463), Minimize)
{
    setObjectName(QStringLiteral("SingleEmailWnd"));
    StaticText2 = new QLabel(QStringLiteral("To:"), this);
    StaticText2->setGeometry(37, 24, 45, 20);
    EmailAddress = new QLineEdit(this);
    EmailAddress->setGeometry(87, 23, 409, 22);
    EmailAddress->setReadOnly(true);
    MessagePopup = new QComboBox(this);
    MessagePopup->setGeometry(84, 57, 412, 20);
    Send = new BevelButton(QStringLiteral("Send"), this);
    Send->setGeometry(547, 57, 96, 22);
    StaticText1 = new QLabel(QStringLiteral("Subject"), this);
    StaticText1->setGeometry(66, 95, 60, 20);
    Subject = new QLineEdit(this);
    Subject->setGeometry(138, 95, 358, 22);
    PictureButton1 = new EHPictureButton(this);
    PictureButton1->setGeometry(13, 112, 19, 19);
    Message = new QPlainTextEdit(this);
    Message->setGeometry(13, 143, 648, 309);
    WindowAccess::name({{MessagePopup, "Message template"}, {Message, "Message"}});
    connect(MessagePopup, &QComboBox::currentIndexChanged, this,
            &SingleEmailWnd::MessagePopup_Change);
    connect(Send, &QPushButton::clicked, this, &SingleEmailWnd::Send_Action);
    Event_Open();
}

void SingleEmailWnd::Event_Open()
{
    Code::CenterStage(this);
    m_form = Windows::find<Data>();
    EmailAddress->setText(m_form ? m_form->email->text() : QString());
    MessagePopup->addItems({QStringLiteral("Enter your own blank message"),
                            QStringLiteral("Blank message with name & balance"),
                            QStringLiteral("Use preference message #1 with account info"),
                            QStringLiteral("Use preference message #2")});
    MessagePopup->setCurrentIndex(0);
    // Filling an empty combo box already selects its first row, so setCurrentIndex(0) may emit
    // nothing. The direct call makes the message box match the row either way.
    MessagePopup_Change();
}

// Replaces the whole message, typed text included, with the selected template. Row 2 gives three
// account lines, a blank line and EmailMsg1; row 3 gives EmailMsg2 alone. With no row selected
// (-1) the message stays as it is.
void SingleEmailWnd::MessagePopup_Change()
{
    const class App& app = App();
    const QString cr = GeneralUtils::CR();
    QString id, first, last, balance;
    // m_form turns null once the Data form is destroyed; the account lines then keep their labels
    // with empty values.
    if (m_form) {
        id = m_form->ID->text();
        first = m_form->First->text();
        last = m_form->Last->text();
        // The label shows the balance as money text already.
        balance = m_form->Balance->text();
    }
    const QString account = QStringLiteral("Account ID: ") + id + cr +
                            QStringLiteral("Account Name: ") + first + QLatin1Char(' ') + last +
                            cr + QStringLiteral("Current Balance: ") + balance + cr + cr;
    QString text;
    switch (MessagePopup->currentIndex()) {
    case 0:
        break;
    case 1:
        text = account;
        break;
    case 2:
        text = account + app.EmailMsg1;
        break;
    case 3:
        text = app.EmailMsg2;
        break;
    default:
        return;
    }
    Message->setPlainText(Prompt::displayText(text));
}

QString SingleEmailWnd::body() const
{
    return Message->toPlainText().replace(QLatin1Char('\n'), GeneralUtils::CR());
}

void SingleEmailWnd::Send_Action()
{
    DoUpload();
}

void SingleEmailWnd::DoUpload()
{
    const class App& app = App();
    MailMessage email;
    email.from = app.ReturnAddress;
    email.fromName = QStringLiteral("Admin");
    // The account's field may hold several addresses ("mom@x, dad@x"): each gets the message.
    for (const EmailWizard::Recipient& r :
         EmailWizard::listEmailRows(QString(), QString(), EmailAddress->text())) {
        email.to << r.address;
        email.toNames << QStringLiteral("Parent");
    }
    email.subject = Subject->text();
    email.body = body();
    const SmtpAccount account = OfficeAccount::make();
    // The sender of an earlier attempt is disconnected first, so that a late finished signal from
    // it cannot reach uploadDone and be taken for the new outcome.
    if (d) {
        d->disconnect(this);
        d->deleteLater();
    }
    d = new UploadCURL(this);
    connect(d, &UploadCURL::finished, this, &SingleEmailWnd::uploadDone);
    // Waits for the outcome: a second press would send the message twice.
    Send->setEnabled(false);
    // send returns false only while that sender already has a transfer, and no finished signal
    // follows from the refused call, so the button is freed here. A bad address or server returns
    // true and arrives in uploadDone.
    if (!d->send(account, email))
        Send->setEnabled(true);
}

void SingleEmailWnd::uploadDone()
{
    Send->setEnabled(true);
    if (d->result() != 0) {
        Prompt::message(MailFailure::after(QStringLiteral("Error: ") +
                                               QString::number(d->result()) +
                                               QStringLiteral("Email failed to send."),
                                           d->failure().explanation()),
                        Prompt::Icon::Caution);
        return;
    }
    close();
}
