#include "mail/OfficeAccount.h"

#include "app/App.h"

namespace OfficeAccount {

SmtpAccount make(bool secure, qint64 responseTimeout)
{
    const class App& app = App();
    SmtpAccount account =
        SmtpAccount::fromSettings(app.smptServer, secure, app.port, app.UserName, app.Password);
    // Balances and PINs go encrypted or not at all.
    if (account.security == SmtpAccount::Security::StartTlsIfOffered)
        account.security = SmtpAccount::Security::StartTls;
    account.caFile = app.Installation.mailCertificateAuthorities;
    account.connectTimeout = kConnectTimeout;
    account.responseTimeout = responseTimeout;
    return account;
}

} // namespace OfficeAccount
