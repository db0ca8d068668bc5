// The saved window positions ("Wnds.qzm"): read into the program, then each window's saved
// place judged as the windows judge it when they open.

#include "FuzzProgram.h"

#include "app/App.h"
#include "common/QZM.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzProgram::start(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QZM::ReadWindows(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const class App& app = App();
    const std::pair<const QString*, const QString*> saved[] = {
        {&app.WndDataL, &app.WndDataT},
        {&app.WndMakeChangeL, &app.WndMakeChangeT},
        {&app.WndPrefsWndL, &app.WndPrefsWndT},
        {&app.WndDepositL, &app.WndDepositT},
        {&app.WndDepositReportL, &app.WndDepositReportT},
        {&app.WndLunchL, &app.WndLunchT},
        {&app.WndMealReportL, &app.WndMealReportT},
        {&app.WndListsL, &app.WndListsT},
        {&app.WndHistoryL, &app.WndHistoryT},
        {&app.WndExportRecordsL, &app.WndExportRecordsT},
    };
    for (const auto& [left, top] : saved)
        QZM::SavedPosition(*left, *top, QSize(900, 700));
    return 0;
}
