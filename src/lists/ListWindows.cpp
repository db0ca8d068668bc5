#include "lists/ListWindows.h"

#include "app/WorkWindows.h"
#include "lists/ListWizardSearch.h"
#include "lists/Lists.h"

namespace ListWindows {

void provide()
{
    WorkWindows::provide(QStringLiteral("Lists"), &Lists::make);
    WorkWindows::provide(QStringLiteral("ListWizardSearch"), &ListWizardSearch::make);
}

} // namespace ListWindows
