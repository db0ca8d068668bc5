#include "accounts/AccountWindows.h"

#include "accounts/History.h"
#include "app/WorkWindows.h"

namespace AccountWindows {

void provide()
{
    WorkWindows::provide(QStringLiteral("History"), [] { return History::shared(); });
}

} // namespace AccountWindows
