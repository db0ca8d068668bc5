#pragma once

// The online payment service's list of new payments, as the deposit report takes it in. The
// service's own client is not built yet: the payments come from the source set here, and
// without one there are none.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace SIPPayments {

struct Answer {
    // One pending deposit row per payment: account ID, name, amount, entry date, entry code,
    // running number and the payment's reference.
    std::vector<QStringList> rows;
    // The SQL date-time up to which the service was asked: the next query starts there.
    QString cutOff;
};

// The payments made since the given SQL date-time.
using Source = std::function<Answer(const QString& since)>;
void setSource(Source source);
Answer fetch(const QString& since);

} // namespace SIPPayments
