#pragma once

// Makes the account windows (family manager, deposits, account utilities) available to the
// launcher and the menus.

namespace AccountWindows {

void provide();

} // namespace AccountWindows
