#pragma once

// The import area's working windows, offered to the launcher and the menus.

namespace ImportWindows {

void provide();

} // namespace ImportWindows
