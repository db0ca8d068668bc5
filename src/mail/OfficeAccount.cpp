/*
 * Builds an SMTP account from App's mail settings, then adds the certificate file and both
 * time-outs, which fromSettings does not fill in.
 */
#include "mail/OfficeAccount.h"

#include "app/App.h"

namespace OfficeAccount {

SmtpAccount make(qint64 responseTimeout)
{
    const class App& app = App();
    SmtpAccount account =
        SmtpAccount::fromSettings(app.smptServer, app.port, app.UserName, app.Password);
    account.caFile = app.Installation.mailCertificateAuthorities;
    account.connectTimeout = kConnectTimeout;
    account.responseTimeout = responseTimeout;
    return account;
}

} // namespace OfficeAccount
