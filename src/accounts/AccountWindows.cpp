#include "accounts/AccountWindows.h"

#include "accounts/ChangeAccount.h"
#include "accounts/SizeAndSend.h"
#include "app/WorkWindows.h"

namespace AccountWindows {

void provide()
{
    WorkWindows::provide(QStringLiteral("ChangeAccount"), [] { return new ChangeAccount; });
    WorkWindows::provide(QStringLiteral("SizeAndSend"), [] { return new SizeAndSend; });
}

} // namespace AccountWindows
