/*
 * Ties names such as "MealReport" to functions that build the window, so WorkWindows can open one
 * by name without including its class. It also gives PagePrinter its way to read the open meal
 * report's PrintSpecial, so provide() has to run before either is used.
 */
#include "reports/ReportWindows.h"

#include "app/WorkWindows.h"
#include "common/ReportBody.h"
#include "common/Windows.h"
#include "reports/DepositReport.h"
#include "reports/LastReport.h"
#include "reports/MealReport.h"
#include "reports/SummariesWnd.h"
#include "reports/SummaryAdjustWnd.h"
#include "reports/YearEndClearWnd.h"

namespace ReportWindows {

void provide()
{
    WorkWindows::provide(QStringLiteral("DepositReport"), [] { return new DepositReport; });
    WorkWindows::provide(QStringLiteral("MealReport"), []() -> QWidget* { return new MealReport; });
    WorkWindows::provide(QStringLiteral("LastReport"), [] { return new LastReport; });
    WorkWindows::provide(QStringLiteral("YearEndClearWnd"), [] { return new YearEndClearWnd; });
    WorkWindows::provide(QStringLiteral("SummariesWnd"), [] { return new SummariesWnd; });
    WorkWindows::provide(QStringLiteral("SummaryAdjustWnd"), [] { return new SummaryAdjustWnd; });
    // The printed listing reads the open report's school-by-school choice.
    PagePrinter::setPrintSpecialReader([] {
        // The window is looked up at each call, never kept, so closing the report leaves no stale
        // pointer; with none open the answer is false.
        const MealReport* report = Windows::find<MealReport>();
        return report && report->PrintSpecial;
    });
}

} // namespace ReportWindows
