// The application object's report page printer.

#include "app/App.h"

#include "common/ReportBody.h"

void App::ReportBody(PageGraphics& g, qint64 lastRow, qint64 entryCount, const QString& dateLine)
{
    PagePrinter::print(g, lastRow, entryCount, dateLine);
}
