#include "mail/EmailWizard.h"

#include "app/App.h"

namespace EmailWizard {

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
    Q_UNUSED(searchType);
    Q_UNUSED(recipients);
    App().FeatureNotAvailable();
}

} // namespace EmailWizard
