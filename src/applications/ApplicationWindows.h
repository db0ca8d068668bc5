#pragma once

// The application windows that the launcher and the menus open by class name.

namespace ApplicationWindows {

// Makes "ApplicationAnalyze" ("Application Stats" on the launcher) the real window.
void provide();

} // namespace ApplicationWindows
