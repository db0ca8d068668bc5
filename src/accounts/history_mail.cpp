// The history window's e-mail: the shown history as a plain-text message to the address of
// the account whose history it is.

#include "accounts/History.h"

#include "accounts/AlaCarteText.h"
#include "app/App.h"
#include "common/GeneralUtils.h"
#include "common/Prompt.h"
#include "mail/OfficeAccount.h"
#include "mail/UploadCURL.h"

void History::EmailHistory_Action()
{
    class App& app = App();
    // A history holds balances: it goes as the office's other mail does, encrypted or not at all.
    const SmtpAccount account = OfficeAccount::make();

    MailMessage mail;
    // Up to two recipients, the second address first; only plain addresses are taken, so
    // no text of the account reaches the server's command lines.
    app.historyemail.replace(QStringLiteral("*|*"), QStringLiteral(","));
    const QString& to = app.historyemail;
    const QStringList candidates =
        to.contains(QLatin1Char(','))
            ? QStringList{to.section(QLatin1Char(','), 1, 1), to.section(QLatin1Char(','), 0, 0)}
            : QStringList{to};
    for (const QString& candidate : candidates) {
        const QString address = candidate.trimmed();
        if (MailMessage::isAddress(address))
            mail.to << address;
    }
    if (mail.to.isEmpty()) {
        Prompt::message(QStringLiteral("I couldn't find a valid looking email address. Please "
                                       "check account and try again."));
        return;
    }
    mail.from = app.ReturnAddress.trimmed();

    const QString cr = GeneralUtils::CR();
    const QString tab = GeneralUtils::TAB();
    QString body = QStringLiteral("Below is the meal account history for: ") + cr + cr +
                   MailMessage::headerText(HName->text()) + cr + cr;
    mail.subject =
        MailMessage::headerText(app.SchoolName) + QStringLiteral("- Lunch Account History");
    body += cr + QStringLiteral("Legend") + cr + QStringLiteral("COLUMN 1= Date") + cr +
            QStringLiteral("COLUMN 2= Transaction Type") + cr +
            QStringLiteral("COLUMN 3= Transaction Amount") + cr +
            QStringLiteral("COLUMN 4= Balance after Transaction") + cr + cr;

    const qint64 rows = HistoryList->ListCount();
    for (qint64 r = 0; r < rows; ++r) {
        // Milk is padded in the list itself, once, so its columns line up with the longer kinds.
        if (HistoryList->Cell(r, 2) == QLatin1String("Milk"))
            HistoryList->setCell(r, 2, HistoryList->Cell(r, 2) + QString(9, QLatin1Char(' ')));
        body += HistoryList->Cell(r, 1) + tab + tab + HistoryList->Cell(r, 2) + tab + tab +
                HistoryList->Cell(r, 3) + tab + tab + HistoryList->Cell(r, 4) + cr;
        const QString text = HistoryList->Cell(r, 6);
        if (!PrintAlaCarte->isChecked() || !AlaCarteText::isItemList(text))
            continue;
        const qint64 n = AlaCarteText::count(text);
        if (n < 1)
            continue;
        if (!text.contains(AlaCarteText::kPartBreak)) {
            body += tab + tab + tab + text + tab + tab + cr;
            continue;
        }
        for (qint64 k = 2; k <= n + 1; ++k) {
            const QString item = AlaCarteText::field(text, k);
            body += tab + tab + tab + AlaCarteText::name(item) + tab + tab +
                    AlaCarteText::price(item) + cr;
        }
    }
    mail.body = body;

    // The send runs on; its outcome comes back to this window if it is still open.
    ProgressBar1->setVisible(true);
    SMTPSocket1 = UploadCURL::sendAlone(account, mail);
    if (!SMTPSocket1) {
        ProgressBar1->setVisible(false);
        return;
    }
    connect(SMTPSocket1, &UploadCURL::sent, this, &History::SMTPSocket1_MailSent);
    connect(SMTPSocket1, &UploadCURL::refused, this, &History::SMTPSocket1_ServerError);
    connect(SMTPSocket1, &UploadCURL::failed, this, &History::SMTPSocket1_Error);
    ProgressBar1->setVisible(false);
}

void History::SMTPSocket1_MailSent()
{
    ProgressBar1->setVisible(false);
    Prompt::message(QStringLiteral("Your emaill has been sent."));
}

void History::SMTPSocket1_Error(qint64 code, const MailFailure& failure)
{
    ProgressBar1->setVisible(false);
    Prompt::message(
        MailFailure::after(QStringLiteral("Error: ") + QString::number(code) + GeneralUtils::CR(),
                           failure.explanation()),
        Prompt::Icon::Caution);
}

void History::SMTPSocket1_ServerError(qint64, const QString& reply, const MailFailure& failure)
{
    // The box shows the server's reply already: the words alone follow it.
    Prompt::message(MailFailure::after(QStringLiteral("Error: ") + reply, failure.words()),
                    Prompt::Icon::Caution);
}
