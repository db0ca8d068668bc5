#include "mail/EmailWizard.h"

#include "app/App.h"

namespace EmailWizard {

namespace {
HandedOver& handedOver()
{
    static HandedOver last;
    return last;
}
} // namespace

const HandedOver& LastHandOff()
{
    return handedOver();
}

bool safeAddress(const QString& address)
{
    for (const QChar c : address) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char(',') ||
            c == QLatin1Char(';'))
            return false;
    }
    return true;
}

void HandOff(const QString& searchType, const QList<Recipient>& recipients)
{
    handedOver() = {searchType, App().Emails, recipients};
    App().FeatureNotAvailable();
}

} // namespace EmailWizard
