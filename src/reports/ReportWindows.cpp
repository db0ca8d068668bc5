#include "reports/ReportWindows.h"

#include "app/WorkWindows.h"
#include "reports/DepositReport.h"

namespace ReportWindows {

void provide()
{
    WorkWindows::provide(QStringLiteral("DepositReport"), [] { return new DepositReport; });
}

} // namespace ReportWindows
