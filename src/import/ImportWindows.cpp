/*
 * Registers under the name "ImportWizardWnd" a function that returns the open wizard or makes one.
 */
#include "import/ImportWindows.h"

#include "app/WorkWindows.h"
#include "import/ImportWizardWnd.h"

namespace ImportWindows {

void provide()
{
    WorkWindows::provide(QStringLiteral("ImportWizardWnd"),
                         [] { return ImportWizardWnd::shared(); });
}

} // namespace ImportWindows
