/*
 * Hands WorkWindows a name and a callable for each account window, so callers can ask for one by
 * name without including its class.
 */
#include "accounts/AccountWindows.h"

#include "accounts/ChangeAccount.h"
#include "accounts/Data.h"
#include "accounts/Deposit.h"
#include "accounts/Families.h"
#include "accounts/History.h"
#include "accounts/SizeAndSend.h"
#include "app/WorkWindows.h"

namespace AccountWindows {

void provide()
{
    WorkWindows::provide(QStringLiteral("Families"), [] { return new Families; });
    WorkWindows::provide(QStringLiteral("Deposit"), [] { return new Deposit; });
    WorkWindows::provide(QStringLiteral("ChangeAccount"), [] { return new ChangeAccount; });
    WorkWindows::provide(QStringLiteral("SizeAndSend"), [] { return new SizeAndSend; });
    // The makers above build a new window on each call; this one passes on what shared() returns.
    WorkWindows::provide(QStringLiteral("History"), [] { return History::shared(); });
    WorkWindows::provide(QStringLiteral("Data"), &Data::make);
}

} // namespace AccountWindows
