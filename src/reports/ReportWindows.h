#pragma once

// The report windows built so far, given to the launcher and the menus.

namespace ReportWindows {

// Makes the meal report window the one that its openers make (in place of the stand-in).
void provide();

} // namespace ReportWindows
