#pragma once

// The List Wizard's area registers its working windows: the List Wizard, its custom search
// ("ListWizardSearch") and Class Lists.

namespace ListWindows {

void provide();

} // namespace ListWindows
