#pragma once

// Makes the account utility windows available to the menus.

namespace AccountWindows {

void provide();

} // namespace AccountWindows
