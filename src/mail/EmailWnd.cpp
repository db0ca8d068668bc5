#include "mail/EmailWnd.h"

#include "app/App.h"
#include "common/BoundedFile.h"
#include "common/GeneralUtils.h"
#include "common/PlatformControls.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "common/WindowAccess.h"
#include "common/Windows.h"
#include "lists/CurrentList.h"
#include "mail/OfficeAccount.h"
#include "store/KVB.h"

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>

namespace {
const QString kNoAttachment = QStringLiteral("No Attachment");

QPushButton* button(const QString& caption, const QRect& place, QWidget* parent)
{
    auto* made = new QPushButton(caption, parent);
    made->setGeometry(place);
    made->setAutoDefault(false);
    return made;
}

QLabel* label(const QString& caption, const QRect& place, QWidget* parent)
{
    auto* made = new QLabel(caption, parent);
    made->setGeometry(place);
    return made;
}
} // namespace

EmailWnd* EmailWnd::instance()
{
    return Windows::opened<EmailWnd>();
}

EmailWnd::EmailWnd() : WorkDialog(QStringLiteral("Email Window"), QSize(1003, 656), Minimize)
{
    setObjectName(QStringLiteral("EmailWnd"));
    setFixedSize(1003, 656);
    RadioButton2 = new QRadioButton(QStringLiteral("General Message"), this);
    RadioButton2->setGeometry(615, 502, 137, 20);
    emailto = new SortableListbox(this);
    emailto->setObjectName(QStringLiteral("emailto"));
    emailto->setGeometry(20, 24, 565, 624);
    emailto->setRootIsDecorated(false);
    emailto->setHeaderLabels({QStringLiteral("Last Name"), QStringLiteral("First Name"),
                              QStringLiteral("Balance"), QStringLiteral("Email"),
                              QStringLiteral("Account ID"), QStringLiteral("PIN")});
    ColumnWidths(emailto->header(), 565, QStringLiteral("18%,18%,14%,30%,10%,10%"));
    // Addresses are corrected in place before sending.
    emailto->setColumnType(3, SortableListbox::TypeEditable);
    Send = button(QStringLiteral("Send All"), {609, 133, 91, 20}, this);
    StaticText1 = label(QStringLiteral("Subject:"), {600, 337, 50, 20}, this);
    StaticText1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    subject = new QLineEdit(this);
    subject->setGeometry(671, 336, 306, 21);
    for (QWidget* w : {static_cast<QWidget*>(StaticText1), static_cast<QWidget*>(subject)}) {
        QFont f = w->font();
        f.setPixelSize(12);
        w->setFont(f);
    }
    msg1 = new QPlainTextEdit(this);
    msg1->setGeometry(607, 383, 374, 107);
    msg1->setReadOnly(true);
    msg2 = new QPlainTextEdit(this);
    msg2->setGeometry(608, 524, 374, 118);
    msg2->setReadOnly(true);
    logfile = new QPlainTextEdit(this);
    logfile->setGeometry(603, 231, 374, 93);
    StaticText2 = label(QStringLiteral("Acitvity Log"), {607, 205, 80, 20}, this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setGeometry(609, 165, 368, 12);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, 0);
    ProgressBar1->setValue(0);
    RadioButton1 = new QRadioButton(QStringLiteral("Message for Delinquent Accounts"), this);
    RadioButton1->setGeometry(606, 362, 293, 20);
    StaticText3 = label(QStringLiteral("Only selections that appear to have a valid email "
                                       "will appear in this window."),
                        {609, 14, 373, 44}, this);
    StaticText3->setWordWrap(true);
    Count = label(QString(), {608, 184, 111, 20}, this);
    StaticText4 = label(QStringLiteral("Messages Sent ="), {740, 206, 123, 20}, this);
    StaticText4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Sent = label(QString(), {875, 206, 58, 20}, this);
    Attachment = button(QStringLiteral("Attachment"), {608, 70, 138, 20}, this);
    messageAttachment = label(kNoAttachment, {758, 70, 219, 52}, this);
    messageAttachment->setWordWrap(true);
    messageAttachment->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Attachment1 = button(QStringLiteral("Clear Attachment"), {609, 102, 137, 20}, this);
    IncludePIN = new QCheckBox(QStringLiteral("Include PIN"), this);
    IncludePIN->setGeometry(849, 502, 132, 20);
    Send1 = button(QStringLiteral("Send 10"), {712, 133, 91, 20}, this);
    Send11 = button(QStringLiteral("Send 20"), {815, 133, 91, 20}, this);
    Send111 = button(QStringLiteral("Fill Test"), {918, 133, 73, 20}, this);
    for (QWidget* hidden : {static_cast<QWidget*>(Send), static_cast<QWidget*>(Send1),
                            static_cast<QWidget*>(Send11), static_cast<QWidget*>(ProgressBar1)})
        hidden->hide();
    TCPSocket1 = new MailSocket(this);
    WindowAccess::name({{emailto, "Recipients"},
                        {msg1, "Message for Delinquent Accounts"},
                        {msg2, "General Message"},
                        {logfile, "Acitvity Log"}});

    connect(RadioButton1, &QRadioButton::clicked, this, &EmailWnd::showSendButtons);
    connect(RadioButton2, &QRadioButton::clicked, this, &EmailWnd::showSendButtons);
    connect(Send, &QPushButton::clicked, this, &EmailWnd::Send_Action);
    connect(Send1, &QPushButton::clicked, this, &EmailWnd::Send1_Action);
    connect(Send11, &QPushButton::clicked, this, &EmailWnd::Send11_Action);
    connect(Send111, &QPushButton::clicked, this, &EmailWnd::Send111_Action);
    connect(Attachment, &QPushButton::clicked, this, &EmailWnd::Attachment_Action);
    connect(Attachment1, &QPushButton::clicked, this, &EmailWnd::Attachment1_Action);
    connect(emailto, &SortableListbox::RowDoubleClicked, this, &EmailWnd::emailto_DoubleClick);
    connect(TCPSocket1, &MailSocket::connectionEstablished, this,
            &EmailWnd::TCPSocket1_ConnectionEstablished);
    connect(TCPSocket1, &MailSocket::messageSent, this, &EmailWnd::TCPSocket1_MessageSent);
    connect(TCPSocket1, &MailSocket::mailSent, this, &EmailWnd::TCPSocket1_MailSent);
    connect(TCPSocket1, &MailSocket::error, this, &EmailWnd::TCPSocket1_Error);
    connect(TCPSocket1, &MailSocket::serverError, this, &EmailWnd::TCPSocket1_ServerError);
    Windows::add(this);
}

void EmailWnd::Event_Open()
{
    class App& app = App();
    Code::CenterStage(this);
    stufflist();
    msg1->setPlainText(Prompt::displayText(app.EmailMsg1));
    msg2->setPlainText(Prompt::displayText(app.EmailMsg2));
    if (app.RDB) {
        app.RDB->PerfsMassLoad();
        app.RDB->PrefsRead();
    }
}

QString EmailWnd::cr()
{
    return GeneralUtils::CR();
}

void EmailWnd::stufflist()
{
    emailto->DeleteAllRows();
    const SortableListbox* list = CurrentList::table();
    const qint64 rows = list ? list->ListCount() : 0;
    const QString pair = QStringLiteral("*|*");
    for (qint64 row = 0; row < rows; ++row) {
        const QString text = list->Cell(row, 15);
        QStringList addresses;
        if (text.contains(QLatin1Char(','))) {
            // Every field gets its row, an empty one too: the run tests each address and
            // logs those it cannot mail.
            for (QString field : text.split(QLatin1Char(',')))
                addresses << field.remove(QLatin1Char(' '));
        } else if (text.contains(QLatin1Char('@'))) {
            const QStringList parts = text.split(pair);
            addresses << parts.at(0);
            if (parts.value(1).contains(QLatin1Char('@')))
                addresses << parts.value(1);
        }
        for (const QString& address : std::as_const(addresses))
            emailto->AddRow({list->Cell(row, 1), list->Cell(row, 2), list->Cell(row, 3), address,
                             list->Cell(row, 0), list->Cell(row, 16)});
    }
}

QString EmailWnd::logText() const
{
    QString text = logfile->toPlainText();
    text.replace(QLatin1Char('\n'), QChar(13));
    return text;
}

void EmailWnd::addLog(const QString& entry)
{
    logfile->setPlainText(Prompt::displayText(entry + cr() + logText()));
}

void EmailWnd::showSendButtons()
{
    Send->show();
    Send1->show();
    Send11->show();
    Send111->show();
}

void EmailWnd::setSending(bool sending)
{
    for (QPushButton* b : {Send, Send1, Send11})
        b->setEnabled(!sending);
}

bool EmailWnd::mailable(const QString& address)
{
    return App().emailtest(address) && MailMessage::isAddress(address);
}

void EmailWnd::Send_Action()
{
    logfile->clear();
    SendMail(QStringLiteral("All"));
}

void EmailWnd::Send1_Action()
{
    logfile->clear();
    SendMail(10);
}

void EmailWnd::Send11_Action()
{
    logfile->clear();
    SendMail(20);
}

void EmailWnd::Send111_Action()
{
    const QString test = App().TestEmail;
    for (qint64 row = 0; row < emailto->ListCount(); ++row)
        emailto->setCell(row, 3, test);
}

void EmailWnd::Attachment_Action()
{
    const QString path = Prompt::openFile({QStringLiteral("Attachment"), {}, {}, {}});
    if (!path.isEmpty())
        messageAttachment->setText(QFileInfo(path).absoluteFilePath());
}

void EmailWnd::Attachment1_Action()
{
    messageAttachment->setText(kNoAttachment);
}

void EmailWnd::emailto_DoubleClick()
{
    const qint64 row = emailto->ListIndex();
    if (row < 0) {
        Prompt::beep();
        return;
    }
    emailto->RemoveRow(int(row));
}

void EmailWnd::attach(MailMessage& message)
{
    const QString path = messageAttachment->text();
    if (path.compare(kNoAttachment, Qt::CaseInsensitive) == 0)
        return;
    Prompt::message(QStringLiteral("Appending Attachment"));
    // Only a plain file, up to a bound: a pipe under the chosen name would never end.
    BoundedFile::Read file = BoundedFile::readGiven(path, BoundedFile::kTextBytes);
    if (file.state != BoundedFile::State::Read) {
        addLog(file.state == BoundedFile::State::Missing
                   ? QStringLiteral("Attachment not found: ") + path
                   : file.refusal);
        return;
    }
    message.attachments.append({QFileInfo(path).fileName(),
                                QStringLiteral("application/octet-stream"), std::move(file.bytes)});
}

void EmailWnd::SendMail(const QVariant& batch)
{
    class App& app = App();
    // The batch is fixed here, at most the rows there are: rows that delivery removes
    // meanwhile cannot shift it.
    const qint64 listed = emailto->ListCount();
    const qint64 wanted =
        batch.typeId() == QMetaType::QString &&
                batch.toString().compare(QLatin1String("All"), Qt::CaseInsensitive) == 0
            ? listed
            : batch.toLongLong();
    std::vector<QStringList> rows;
    for (qint64 row = 0; row < std::min(wanted, listed); ++row) {
        QStringList cells;
        for (int c = 0; c < 6; ++c)
            cells << emailto->Cell(row, c);
        rows.push_back(cells);
    }

    TCPSocket1->account = OfficeAccount::make();

    const bool delinquent = RadioButton1->isChecked();
    const QString text = delinquent ? msg1->toPlainText() : msg2->toPlainText();
    const QString body = QString(text).replace(QLatin1Char('\n'), cr());
    const QString title = app.SchoolName + QLatin1Char('-') + subject->text();
    const auto compose = [&](const QString& to) {
        MailMessage message;
        message.from = app.ReturnAddress;
        message.subject = title;
        if (!to.isEmpty())
            message.to << to;
        return message;
    };
    bool started = false;
    const auto post = [&](const MailMessage& message) {
        TCPSocket1->queue(message);
        TCPSocket1->start();
        started = true;
    };

    // The whole run is one connection, also while an "Appending Attachment" box waits and the
    // messages posted so far are all delivered: its count of sent messages runs on.
    TCPSocket1->hold();
    MailMessage test = compose(mailable(app.TestEmail) ? app.TestEmail : QString());
    attach(test);
    addLog(delinquent ? QStringLiteral("Adding Delinquent Accounts...")
                      : QStringLiteral("Adding Accounts..."));
    test.body = (delinquent ? QStringLiteral("The following message is being sent to "
                                             "delinquent accounts:")
                            : QStringLiteral("The following message is being sent without "
                                             "balances to all accounts on list:")) +
                cr() + cr() + body;
    if (!test.to.isEmpty()) {
        post(test);
        ProgressBar1->show();
    }
    Count->setText(QString::number(listed));

    for (const QStringList& row : rows) {
        const QString& address = row[3];
        if (!mailable(address)) {
            addLog(QStringLiteral("Invalid Email...") + address);
            continue;
        }
        MailMessage message = compose(address);
        addLog(row[0]);
        attach(message);
        const QString name = QStringLiteral("Account Name: ") + row[1] + QLatin1Char(' ') + row[0];
        if (delinquent)
            message.body = QStringLiteral("Account ID: ") + row[4] + cr() + cr() + name + cr() +
                           cr() + QStringLiteral("Current Balance: ") + row[2] + cr() + cr() + body;
        else if (IncludePIN->isChecked())
            message.body = QStringLiteral("Account ID: ") + row[4] + cr() +
                           QStringLiteral("PIN: ") + row[5] + cr() + cr() + name + cr() + cr() +
                           body;
        else
            message.body = name + cr() + cr() + body;
        post(message);
        if (TCPSocket1->lastErrorCode() > 0)
            addLog(QStringLiteral("Error...") + QString::number(TCPSocket1->lastErrorCode()));
    }
    TCPSocket1->release();
    ProgressBar1->hide();
    if (started)
        setSending(true);
}

void EmailWnd::TCPSocket1_ConnectionEstablished()
{
    addLog(QStringLiteral("Connection was established..."));
    ProgressBar1->show();
    // The value counts every message since the window opened; the bar never runs over.
    ProgressBar1->setMaximum(int(std::max<qint64>(emailto->ListCount(), m_progress)));
    ProgressBar1->setValue(int(m_progress));
    Sent->setText(QStringLiteral("0"));
}

void EmailWnd::TCPSocket1_MessageSent(const QString& recipient)
{
    addLog(QStringLiteral("Message was sent to: ") + recipient);
    Sent->setText(QString::number(Sent->text().toLongLong() + 1));
    ++m_progress;
    if (m_progress > ProgressBar1->maximum())
        ProgressBar1->setMaximum(int(m_progress));
    ProgressBar1->setValue(int(m_progress));
    for (qint64 row = 0; row < emailto->ListCount(); ++row) {
        if (emailto->Cell(row, 3).compare(recipient, Qt::CaseInsensitive) == 0) {
            emailto->RemoveRow(int(row));
            break;
        }
    }
}

void EmailWnd::TCPSocket1_MailSent()
{
    ProgressBar1->hide();
    addLog(QStringLiteral("Mail Sent."));
    setSending(false);
}

void EmailWnd::TCPSocket1_Error(qint64 code, const MailFailure& failure)
{
    ProgressBar1->hide();
    addLog(QStringLiteral("Error...") + QString::number(code) + cr() + failure.explanation());
    TCPSocket1->flush();
    setSending(false);
}

void EmailWnd::TCPSocket1_ServerError(qint64 code, const QString& reply, const MailFailure& failure)
{
    // The reply's text without its code, which the box shows once before it.
    const QString text = failure.replyText.isEmpty() ? reply : failure.replyText;
    Prompt::message(MailFailure::after(QStringLiteral("ServerError: ") + QString::number(code) +
                                           QStringLiteral(":  ") + text,
                                       failure.words()),
                    Prompt::Icon::Caution);
}
