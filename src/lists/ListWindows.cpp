/*
 * Hands WorkWindows one maker function per window name; a window is built when its maker is
 * called, not when provide() runs.
 */
#include "lists/ListWindows.h"

#include "app/WorkWindows.h"
#include "lists/ListWizardSearch.h"
#include "lists/ClassLists.h"
#include "lists/Lists.h"

namespace ListWindows {

void provide()
{
    WorkWindows::provide(QStringLiteral("Lists"), &Lists::make);
    WorkWindows::provide(QStringLiteral("ListWizardSearch"), &ListWizardSearch::make);
    WorkWindows::provide(QStringLiteral("ClassLists"), [] { return new ClassLists; });
}

} // namespace ListWindows
