/*
 * Builds the payment query, posts it and picks the payments to import from the answer. query()
 * joins address and form with "***", and send() splits them again there, so both must keep to the
 * same marker. The reply text then goes to select(), which tests and splits each line with the
 * helpers above it and collects payments and rejected amounts; badAmountsMessage() turns the
 * latter into text for the user. The timeout and the size limit are the only state kept between
 * calls.
 */
#include "tools/SIPPayments.h"

#include "common/Money.h"
#include "common/QZM.h"
#include "mail/UploadCURL.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <atomic>

namespace SIPPayments {

namespace {
// Both limits are atomic because send() may run on another thread while a setter changes them.
std::atomic<qint64> g_timeout{60};
constexpr qint64 kConnectTimeout = 15;
// A payment line is a few hundred bytes: this is some hundred thousand payments, far more
// than any answer holds, and a bound on what an answer may take of the memory.
constexpr qint64 kReplyBytes = 32 * 1024 * 1024;
std::atomic<qint64> g_replyBytes{kReplyBytes};

QByteArray encoded(const QString& value)
{
    // Letters, digits and "-._~" stay as they are and all else is escaped: "A&B" becomes "A%26B".
    // A value can therefore neither start a new form field nor contain the "***" at which send()
    // splits.
    return QUrl::toPercentEncoding(value);
}
} // namespace

QString startDate(const QString& sipLast, const QDate& today)
{
    // "2024-03-05 10:11:12" gives "2024-03-05". The range starts with that whole day, so the
    // answer can repeat payments already imported; select() drops them by id.
    const QString word = sipLast.section(QLatin1Char(' '), 0, 0);
    if (QDate::fromString(word, QStringLiteral("yyyy-MM-dd")).isValid())
        return word;
    // Reached for an empty text or an impossible date such as "2024-02-30". From 10 March 2024 the
    // range then starts on 9 February 2024.
    const QDate start = today.addDays(-30);
    return QString::number(start.year()) + QLatin1Char('-') + QZM::pad(start.month()) +
           QLatin1Char('-') + QZM::pad(start.day());
}

QString query(const QString& host, const QString& merchantID, const QString& merchantCode,
              const QString& sipLast, const QDate& today)
{
    const QString end = today.toString(QStringLiteral("yyyy-MM-dd"));
    return QStringLiteral("https://") + host + QStringLiteral("/sip/cart/epay_payments.php***") +
           QStringLiteral("Merchant_ID=") + QString::fromLatin1(encoded(merchantID)) +
           QStringLiteral("&Merchant_Code=") + QString::fromLatin1(encoded(merchantCode)) +
           QStringLiteral("&Category=Lunch%20Money&StartDate=") +
           QString::fromLatin1(encoded(startDate(sipLast, today))) + QStringLiteral("&EndDate=") +
           end;
}

void setTimeout(qint64 seconds)
{
    g_timeout = seconds;
}

void setReplyLimit(qint64 bytes)
{
    // Zero and negative values both bring back the built-in limit.
    g_replyBytes = bytes > 0 ? bytes : kReplyBytes;
}

Exchange send(const QString& query, const QString& caFile)
{
    const QString address = query.section(QStringLiteral("***"), 0, 0);
    const QString form = query.section(QStringLiteral("***"), 1, 1);
    Exchange exchange;
    const UploadCURL::Reply reply =
        UploadCURL::post(address, form.toUtf8(), caFile, kConnectTimeout, g_timeout, g_replyBytes);
    // Size is tested first, so that it is the reason given whatever the code says. The status is
    // looked at only when the transfer itself had no error.
    if (reply.tooLarge) {
        exchange.failure = QStringLiteral("The payment service's answer was larger than any list "
                                          "of payments (more than ") +
                           QLocale::system().formattedDataSize(g_replyBytes) +
                           QStringLiteral("), so it was not read.");
    } else if (reply.code != 0) {
        exchange.failure = QStringLiteral("The payment service could not be reached (error ") +
                           QString::number(reply.code) + QStringLiteral(").");
    } else if (!reply.ok()) {
        exchange.failure = QStringLiteral("The payment service answered with the error ") +
                           QString::number(reply.status) + QLatin1Char('.');
    } else {
        exchange.ok = true;
        exchange.reply = QString::fromUtf8(reply.body);
    }
    return exchange;
}

QStringList fields(const QString& line)
{
    QString text = line;
    if (text.endsWith(QChar(13)))
        text.chop(1);
    // The empty string in front shifts the numbering: "12345", tab, "F77" gives "12345" at index 1
    // and "F77" at index 2.
    return QStringList{QString()} + text.split(QLatin1Char('\t'));
}

bool isPaymentLine(const QString& line)
{
    // A longer number passes by its first five digits: 123456 is read as 12345.
    return Money::readNumber(line.left(5)) > 9999;
}

bool accountPasses(const QString& account)
{
    static const QRegularExpression form(QStringLiteral("^[Ff]?([0-9]+)$"));
    const QRegularExpressionMatch match = form.match(account);
    // "F0012" passes as 12, while "0" and "F0" fail. Digits too many for 64 bits make toLongLong
    // return 0, so they fail as well.
    return match.hasMatch() && match.captured(1).toLongLong() > 0;
}

Selection select(const QString& reply, const std::function<bool(const QString& id)>& taken)
{
    Selection selection;
    QSet<QString> seen;
    for (const QString& line : reply.split(QLatin1Char('\n'))) {
        if (!isPaymentLine(line))
            continue;
        const QStringList f = fields(line);
        const QString id = f.value(4);
        // A payment the reply lists twice is one payment.
        if (seen.contains(id) || taken(id))
            continue;
        // The id is noted before account and amount are checked, so a repeated line with a bad
        // amount is reported once. A later line with the same id is skipped even if its own amount
        // is good.
        seen.insert(id);
        const QString account = f.value(2);
        if (!accountPasses(account))
            continue;
        const QString amount = f.value(8);
        const auto cents = Money::parseAmount(amount);
        if (!cents || *cents <= 0) {
            selection.badAmounts << account + QLatin1Char(' ') + id + QLatin1Char(' ') + amount;
            continue;
        }
        // The amount is passed on as the text received; the parsed cents serve only for the check
        // above.
        selection.payments.push_back({account, id, f.value(6), amount, f.value(11)});
    }
    return selection;
}

QString badAmountsMessage(const QStringList& badAmounts)
{
    if (badAmounts.isEmpty())
        return {};
    return QStringLiteral("These online payments were left out because their amount is not "
                          "a positive amount of money (account, payment, amount):") +
           QChar(13) + badAmounts.join(QChar(13));
}

} // namespace SIPPayments
