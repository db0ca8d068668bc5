#pragma once

// The List Wizard's area registers its working windows: the List Wizard and Class Lists.

namespace ListWindows {

void provide();

} // namespace ListWindows
