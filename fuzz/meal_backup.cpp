// The meal report's backup file, read by "Rebuild Meal Report" into the report's list, then
// each rebuilt entry's items shown as a click on its row shows them.

#include "FuzzProgram.h"

#include "app/App.h"
#include "common/BackupFile.h"
#include "common/QZM.h"
#include "common/SortableListbox.h"
#include "common/Windows.h"
#include "reports/MealReport.h"
#include "reports/ReportWindows.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzProgram::start(true);
    App().SetExternals();
    ReportWindows::provide();
    App()._UtilitiesRebuildLunch_Action();
    if (!Windows::find<MealReport>())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    MealReport& report = *Windows::find<MealReport>();
    report.RebuildFrom(
        BackupFile::parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))));
    for (qint64 row = 0; row < report.cTable->ListCount(); ++row)
        QZM::AlaCarteItemLines(report.cTable->Cell(row, 6));
    report.cTable->DeleteAllRows();
    return 0;
}
