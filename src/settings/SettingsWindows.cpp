/*
 * Hands WorkWindows a named factory for the preferences window.
 */
#include "settings/SettingsWindows.h"

#include "app/WorkWindows.h"
#include "settings/PrefsWnd.h"

namespace SettingsWindows {

void provide()
{
    // Each run of the lambda builds another window, without a parent.
    WorkWindows::provide(QStringLiteral("PrefsWnd"), [] { return new PrefsWnd; });
}

} // namespace SettingsWindows
