#pragma once

// Makes the statistics and maintenance windows available to the menus and the List Wizard.

namespace ToolWindows {

void provide();

} // namespace ToolWindows
