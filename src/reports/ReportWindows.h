#pragma once

// Makes the report windows available to the launcher and the menus.

namespace ReportWindows {

void provide();

} // namespace ReportWindows
