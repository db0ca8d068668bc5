// The letter writer's e-mail: one merged message for the first recipient row at a time, sent
// through the program's mail sender; each sent row leaves the list and is logged. A chain
// runs until the list is empty, a batch is complete or a message cannot go.

#include "mail/EmailWizard.h"

#include "app/App.h"
#include "common/BoundedFile.h"
#include "common/PlatformControls.h"
#include "common/Prompt.h"
#include "mail/LetterMerge.h"
#include "mail/MailMessage.h"
#include "mail/OfficeAccount.h"
#include "mail/UploadCURL.h"
#include "store/KVB.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTextEdit>
#include <QTreeWidget>

qint64 EmailWizard::responseTimeout = 60;

void EmailWizard::SendEmail_Action()
{
    startChain(0);
}

void EmailWizard::SendNext_Action()
{
    startChain(LetterMerge::leadingWhole(NextQty->text()));
}

void EmailWizard::BrowseAttachment_Action()
{
    const QString path = Prompt::openFile({QStringLiteral("Browse Attachment"), {}, {}, {}});
    if (!path.isEmpty())
        EFAttachment->setText(path);
}

void EmailWizard::startChain(qint64 quantity)
{
    // One chain at a time: a second would work on the same first row.
    if (m_sending)
        return;
    SendNextQTY = quantity;
    RunningCount = 0;
    m_sending = true;
    SendEmail->setEnabled(false);
    SendNext->setEnabled(false);
    NextEmail();
}

void EmailWizard::endChain()
{
    m_sending = false;
    m_sendingSerial = -1;
    SendEmail->setEnabled(true);
    SendNext->setEnabled(true);
}

int EmailWizard::rowOfSerial(qint64 serial) const
{
    for (int r = 0; r < EmailTo->topLevelItemCount(); ++r) {
        if (EmailTo->topLevelItem(r)->data(0, Qt::UserRole).toLongLong() == serial)
            return r;
    }
    return -1;
}

void EmailWizard::NextEmail()
{
    Save->hide();
    if (EmailTo->topLevelItemCount() == 0) {
        endChain();
        return;
    }
    ProgressBar1->setRange(0, 0);
    ProgressBar1->show();
    const QTreeWidgetItem* row = EmailTo->topLevelItem(0);
    const QString raw = row->text(2);
    const QString address = LetterMerge::filterEmail(raw);
    if (!App().RDB->emailtest(raw) || !MailMessage::isAddress(address)) {
        addLog(QStringLiteral("Invalid Email...") + raw);
        endChain();
        return;
    }
    if (!App().RDB->DBGetLetter(Subject->text())) {
        addLog(QStringLiteral("Could not read letter from database. Process aborted."));
        endChain();
        return;
    }
    StuffLetter();
    const QString templateText = letterText();
    if (!loadRecipient(0)) {
        addLog(QStringLiteral("Account ") + row->text(0) + QStringLiteral(" (") + row->text(1) +
               QStringLiteral(") could not be found. Process aborted."));
        endChain();
        return;
    }
    ReplaceFields();

    const class App& app = App();
    const bool students = SearchType->text() == QLatin1String("Students");
    MailMessage message;
    message.from = app.ReturnAddress.trimmed();
    message.to = QStringList{address};
    message.subject = Subject->text();
    message.headers = QStringList{QStringLiteral("X-Mailer: Ostrel Platewell Email")};
    // The template's markers and links are its markup, never the values merged into it.
    const QList<LetterMerge::Field> fields =
        students ? LetterMerge::studentFields(app) : LetterMerge::familyFields(app);
    message.body = LetterMerge::plainBody(templateText, fields);
    message.html = LetterMerge::htmlBody(templateText, fields);
    const QString attachment = EFAttachment->text();
    if (!attachment.isEmpty()) {
        // Only a plain file, up to a bound: a pipe under the chosen name would never end.
        BoundedFile::Read file = BoundedFile::readGiven(attachment, BoundedFile::kTextBytes);
        if (file.state != BoundedFile::State::Read) {
            Prompt::message((file.refusal.isEmpty()
                                 ? QStringLiteral("The attachment ") + attachment +
                                       QStringLiteral(" could not be read.")
                                 : file.refusal) +
                                QStringLiteral(" No email was sent."),
                            Prompt::Icon::Caution);
            endChain();
            return;
        }
        message.attachments.append({QFileInfo(attachment).fileName(),
                                    QStringLiteral("application/pdf"), std::move(file.bytes)});
    }
    m_sendingSerial = row->data(0, Qt::UserRole).toLongLong();
    m_sendingAddress = raw;
    DoUpload(message);
    logfile->repaint();
}

void EmailWizard::DoUpload(const MailMessage& message)
{
    if (d) {
        d->disconnect(this);
        d->deleteLater();
    }
    d = new UploadCURL(this);
    connect(d, &UploadCURL::sent, this, [this] { uploadDone(MailFailure{}, false); });
    connect(d, &UploadCURL::refused, this,
            [this](qint64, const QString&, const MailFailure& f) { uploadDone(f, true); });
    connect(d, &UploadCURL::failed, this,
            [this](qint64, const MailFailure& f) { uploadDone(f, false); });

    // Mail of the wizard always goes encrypted.
    const SmtpAccount account = OfficeAccount::make(responseTimeout);
    d->send(account, message);
}

void EmailWizard::uploadDone(const MailFailure& failure, bool refused)
{
    if (failure.curlCode != 0) {
        // The server's reply code when it refused the message, else libcurl's.
        Prompt::message(
            MailFailure::after(QStringLiteral("Error: ") +
                                   QString::number(refused ? failure.replyCode : failure.curlCode) +
                                   QStringLiteral("Email failed to send."),
                               failure.explanation()),
            Prompt::Icon::Caution);
        endChain();
        return;
    }
    const int sent = rowOfSerial(m_sendingSerial);
    addLog(QStringLiteral("Sent to: ") + m_sendingAddress);
    if (sent >= 0)
        delete EmailTo->takeTopLevelItem(sent);
    setToSend();
    EmailTo->repaint();
    toSend->repaint();
    if (EmailTo->topLevelItemCount() == 0) {
        endChain();
        Prompt::message(QStringLiteral("All emails should have been sent!"));
        ProgressBar1->hide();
        return;
    }
    if (SendNextQTY > 0 && ++RunningCount >= SendNextQTY) {
        RunningCount = 0;
        endChain();
        return;
    }
    // The next message starts from here; the transfer runs from the event loop, so the
    // depth of calls does not grow with the list.
    NextEmail();
}
