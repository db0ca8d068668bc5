#pragma once

// Makes the preferences window available to the launcher and the menus.

namespace SettingsWindows {

void provide();

} // namespace SettingsWindows
