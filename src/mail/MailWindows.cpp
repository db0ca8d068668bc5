/*
 * Registers two window factories by name: one hands back EmailWnd::instance(), the other builds a
 * new SingleEmailWnd.
 */
#include "mail/MailWindows.h"

#include "app/WorkWindows.h"
#include "mail/EmailWnd.h"
#include "mail/SingleEmailWnd.h"

namespace MailWindows {

void provide()
{
    WorkWindows::provide(QStringLiteral("EmailWnd"), [] { return EmailWnd::instance(); });
    WorkWindows::provide(QStringLiteral("SingleEmailWnd"), [] { return new SingleEmailWnd; });
}

} // namespace MailWindows
