/*
 * Registers a maker for each of the two application windows under its class name; no window is
 * built until its maker is run.
 */
#include "applications/ApplicationWindows.h"

#include "app/WorkWindows.h"
#include "applications/ApplicationAnalyze.h"
#include "applications/ResetApplicationStatus.h"

namespace ApplicationWindows {

void provide()
{
    WorkWindows::provide(QStringLiteral("ApplicationAnalyze"),
                         []() -> QWidget* { return ApplicationAnalyze::instance(); });
    WorkWindows::provide(QStringLiteral("ResetApplicationStatus"), &ResetApplicationStatus::make);
}

} // namespace ApplicationWindows
