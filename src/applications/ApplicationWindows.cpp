#include "applications/ApplicationWindows.h"

#include "app/WorkWindows.h"
#include "applications/ApplicationAnalyze.h"

namespace ApplicationWindows {

void provide()
{
    WorkWindows::provide(QStringLiteral("ApplicationAnalyze"),
                         []() -> QWidget* { return ApplicationAnalyze::instance(); });
}

} // namespace ApplicationWindows
