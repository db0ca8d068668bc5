#pragma once

// The report page printer: prints rows 1 to lastRow of the report line buffer App.Work as a
// two-column listing with a heading on every page (meal and deposit reports, their reprints,
// the "Master Family List" and the "Class Name List"). App::ReportBody calls it.
//
// Columns of a row: 0 the kind code (its last digit groups the district schools), 1 the
// first text, 2 the name (in title case when typed in one case), 3 the description or
// amount, 4 a right-aligned balance, 6 the status label (appended to column 3 when
// App.PrintStatus is on).

#include <QString>
#include <QtGlobal>
#include <functional>

class PageGraphics;

namespace PagePrinter {

// `dateLine` is the date and time its headings show; empty, the moment of printing (a reprint,
// App.LastReportFlag set: the saved report's App.DateLongDate and App.DateLongTime).
void print(PageGraphics& g, qint64 lastRow, qint64 entryCount, const QString& dateLine = {});

// The meal report window's PrintSpecial flag, read only while App.MealReportOpen is true.
// The window installs its reader; without one the flag reads false.
void setPrintSpecialReader(std::function<bool()> reader);

} // namespace PagePrinter
