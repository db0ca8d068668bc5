#pragma once

// The application windows that the launcher and the menus open by class name.

namespace ApplicationWindows {

// Makes "ApplicationAnalyze" ("Application Stats" on the launcher) and
// "ResetApplicationStatus" (Utilities > Reset Application Status) the real windows.
void provide();

} // namespace ApplicationWindows
