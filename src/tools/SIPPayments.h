#pragma once

// The exchange with the online payment service: the payment query (an HTTPS form POST of the
// merchant's ID and code and a date range), and the rules by which every reader picks the new
// payments from the reply's lines.

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace SIPPayments {

// The start of the date range: the first word of the last import's date-time when it is a
// date, else 30 days before today (year-month-day).
QString startDate(const QString& sipLast, const QDate& today);
// The query: the service's address, "***", the form body (values percent-encoded).
QString query(const QString& host, const QString& merchantID, const QString& merchantCode,
              const QString& sipLast, const QDate& today);

// What came back: the reply text, or why nothing usable came.
struct Exchange {
    bool ok = false;
    QString reply;
    QString failure;
};
// Sends a query over HTTPS (any thread), the certificate checked against the file given or
// the system's authorities.
Exchange send(const QString& query, const QString& caFile);
// Seconds a query may take in all; tests shorten it.
void setTimeout(qint64 seconds);
// The most bytes an answer may have (32 MB; 0 sets it back); tests lower it. An answer past
// it is refused, and no more of it is read.
void setReplyLimit(qint64 bytes);

// The fields of a reply line, numbered from 1 at index 1 (a missing field is empty); the
// carriage return of a CR LF line end is not part of its last field.
QStringList fields(const QString& line);
// A payment line begins with a number above 9999 in its first five characters.
bool isPaymentLine(const QString& line);
// An account is a student ID, or "F" and a family ID: digits only after the F, above 0.
bool accountPasses(const QString& account);

struct Payment {
    QString account;
    QString id;
    QString name;
    QString amount;
    QString date;
};
struct Selection {
    std::vector<Payment> payments;
    // Payment lines whose amount is not positive money, as "account id amount".
    QStringList badAmounts;
};
// The new payments of a reply in its order: payment lines whose id `taken` does not know and
// that no earlier line of the reply carried, with a usable account and a positive amount.
Selection select(const QString& reply, const std::function<bool(const QString& id)>& taken);

// The message that names payments left out for their amounts; empty when there are none.
QString badAmountsMessage(const QStringList& badAmounts);

} // namespace SIPPayments
