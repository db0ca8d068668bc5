#include "tools/ToolWindows.h"

#include "app/WorkWindows.h"
#include "tools/AlaCarteAnalyzer.h"
#include "tools/ChangeIDWnd.h"
#include "tools/ClearMeals.h"
#include "tools/EditFamilyBal.h"
#include "tools/MealStats.h"

namespace ToolWindows {

void provide()
{
    WorkWindows::provide(QStringLiteral("MealStats"), [] { return new MealStats; });
    WorkWindows::provide(QStringLiteral("AlaCarteAnalyzer"), [] { return new AlaCarteAnalyzer; });
    WorkWindows::provide(QStringLiteral("ChangeIDWnd"), [] { return new ChangeIDWnd; });
    WorkWindows::provide(QStringLiteral("ClearMeals"), [] { return new ClearMeals; });
    WorkWindows::provide(QStringLiteral("EditFamilyBal"), [] { return new EditFamilyBal; });
}

} // namespace ToolWindows
