/*
 * Registers a maker for each tool window with WorkWindows, keyed by name. The makers are
 * captureless lambdas, so registering builds no window and a call of one returns a new object.
 * Other code asks WorkWindows for these names as text, so a changed key is not caught when
 * compiling.
 */
#include "tools/ToolWindows.h"

#include "app/WorkWindows.h"
#include "tools/AlaCarteAnalyzer.h"
#include "tools/Backup.h"
#include "tools/BackupRestore.h"
#include "tools/ChangeIDWnd.h"
#include "tools/ClearMeals.h"
#include "tools/EditFamilyBal.h"
#include "tools/MealStats.h"
#include "tools/ReportBackupManager.h"
#include "tools/SNACS.h"

namespace ToolWindows {

void provide()
{
    // The key is plain text and is not checked against the class that the lambda makes.
    WorkWindows::provide(QStringLiteral("MealStats"), [] { return new MealStats; });
    WorkWindows::provide(QStringLiteral("AlaCarteAnalyzer"), [] { return new AlaCarteAnalyzer; });
    WorkWindows::provide(QStringLiteral("ChangeIDWnd"), [] { return new ChangeIDWnd; });
    WorkWindows::provide(QStringLiteral("ClearMeals"), [] { return new ClearMeals; });
    WorkWindows::provide(QStringLiteral("EditFamilyBal"), [] { return new EditFamilyBal; });
    WorkWindows::provide(QStringLiteral("SNACS"), [] { return new SNACS; });
    WorkWindows::provide(QStringLiteral("ReportBackupManager"),
                         [] { return new ReportBackupManager; });
    WorkWindows::provide(QStringLiteral("Backup"), [] { return new Backup; });
    WorkWindows::provide(QStringLiteral("BackupRestore"), [] { return new BackupRestore; });
}

} // namespace ToolWindows
