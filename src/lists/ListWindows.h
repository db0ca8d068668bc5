#pragma once

// The List Wizard and its tools' windows that the launcher and the menus open by class name.

namespace ListWindows {

// Makes "Lists" (the List Wizard) and "ListWizardSearch" (its custom search) the real windows.
void provide();

} // namespace ListWindows
