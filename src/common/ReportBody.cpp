/*
 * Draws the rows of App.Work onto a PageGraphics, two columns to a page, in one pass. The date
 * line, the report kind and the school-break setting are settled first; then a single loop places
 * each row by a running counter that decides when to change column or page. App is written as well
 * as read: SchoolName moves on at school breaks, and LastReportFlag is cleared at the end.
 */
#include "common/ReportBody.h"

#include "app/App.h"
#include "common/Dates.h"
#include "common/Money.h"
#include "common/Printing.h"
#include "common/ShownName.h"

#include <QDateTime>
#include <algorithm>

namespace PagePrinter {

namespace {
// A static inside a function is built on first use, so a reader can be installed however early the
// call comes.
std::function<bool()>& printSpecialReader()
{
    static std::function<bool()> reader;
    return reader;
}

bool same(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// The station digit at the end of a kind code; anything else is 0.
int groupDigit(const QString& code)
{
    // "A3" gives 3, "A" and an empty code give 0. The limit of 128 keeps out digits of other
    // scripts, which isDigit accepts too: U+0663 would give 1635 - 48 = 1587.
    const QChar last = code.isEmpty() ? QChar() : code.back();
    return last.isDigit() && last.unicode() < 128 ? last.unicode() - '0' : 0;
}

// A balance ends at its column's right edge (100 past where it is placed), after the
// description; the room left to it holds any balance below a million. A wider one (an
// account of 99999999.99) is printed smaller rather than over the description.
constexpr int kTextSize = 10;
constexpr double kBalanceRoom = 50;
void printBalance(PageGraphics& g, const QString& balance, qint64 x, qint64 y)
{
    const double width = g.textWidth(balance);
    if (width <= kBalanceRoom) {
        Printing::PrintLeft(&g, balance, x, y);
        return;
    }
    // A width of 62 gives int(500 / 62) = 8. Rounding down keeps the text within its room, until
    // the floor of 4 is reached at a width of 125.
    g.setTextSize(std::max(4, int(kTextSize * kBalanceRoom / width)));
    Printing::PrintLeft(&g, balance, x, y);
    g.setTextSize(kTextSize);
}

constexpr qint64 kFirstLine = 78;
constexpr qint64 kPitch = 12;
constexpr qint64 kRowsPerColumn = 53;
const QString kIndent = QStringLiteral("     ");
} // namespace

void setPrintSpecialReader(std::function<bool()> reader)
{
    printSpecialReader() = std::move(reader);
}

void print(PageGraphics& g, qint64 lastRow, qint64 entryCount, const QString& givenDateLine)
{
    // App is also the name of a function, so the type has to be written "class App".
    class App& app = App();
    const qint64 H = app.Horizontal;
    const qint64 V = app.Verticle;
    const QDateTime now = QDateTime::currentDateTime();
    const QString trialText = same(app.Which, "Trial")
                                  ? QStringLiteral(". . . . This a trial report not to be used "
                                                   "as an official report")
                                  : QString();
    const QString dateLine =
        !givenDateLine.isEmpty() ? givenDateLine
        : app.LastReportFlag
            ? app.DateLongDate + QStringLiteral("  ") + app.DateLongTime
            : Dates::longDate(now.date()) + QStringLiteral("  ") + Dates::longTime(now.time());
    const bool deposit = same(app.ReportName, "DEPOSIT REPORT");
    const bool familyList = same(app.ReportName, "Master Family List");
    // Tested in this order because calling an empty std::function throws.
    const bool special = app.MealReportOpen && printSpecialReader() && printSpecialReader()();
    // An empty buffer gives -1 here, so the loop is skipped and only the first heading prints.
    lastRow = std::min<qint64>(lastRow, qint64(app.Work.size()) - 1);

    qint64 page = 1;
    // Leaves the text at kTextSize and not bold, which the rows rely on.
    const auto heading = [&](bool first) {
        g.setTextFont(QStringLiteral("Helvetica"));
        g.setBold(true);
        g.setTextSize(kTextSize);
        g.drawText(app.ReportName + trialText, H + 10, V + 10);
        g.drawText(app.SchoolName, H + 10, V + 22);
        if (first)
            g.drawText(QStringLiteral("Entries = ") + QString::number(entryCount), H + 400, V + 46);
        g.setBold(false);
        g.drawText(dateLine, H + 10, V + 34);
        g.drawText(QStringLiteral("Page ") + QString::number(page), H + 10, V + 46);
    };
    const auto newPage = [&] {
        g.nextPage();
        ++page;
        heading(false);
    };

    heading(true);
    qint64 count = 1;
    qint64 group = 1;
    qint64 column = 10;
    qint64 line = kFirstLine;
    for (qint64 j = 1; j <= lastRow; ++j) {
        // Counting starts at 1, so row 53 opens the right column and row 106 a new page. The first
        // left column therefore holds 52 rows, the later ones 53.
        if (count % kRowsPerColumn == 0) {
            if (count % (2 * kRowsPerColumn) != 0) {
                column = 290;
            } else {
                newPage();
                column = 10;
            }
            line = kFirstLine;
        }
        const auto& row = app.Work[size_t(j)];
        const qint64 c = column + H;
        const qint64 y = V + line;
        const bool familyHeading = familyList && !row[2].startsWith(kIndent);
        if (familyHeading)
            g.setBold(true);
        g.drawText(row[1], c, y);
        if (familyHeading)
            g.setBold(false);
        g.drawText(ShownName::isolated(ShownName::tidied(row[2])), c + 50, y);
        if (deposit)
            Printing::PrintLeft(&g, app.SDollars(row[3]), c + 90, y);
        else if (app.PrintStatus)
            g.drawText(row[3] + QLatin1Char(' ') + row[6], c + 160, y);
        else
            g.drawText(row[3], c + 160, y);
        printBalance(g, row[4], c + 135, y);
        line += kPitch;

        // District school break: the next school's rows start a page of their own.
        if (j < lastRow && special && group < 6 &&
            groupDigit(app.Work[size_t(j + 1)][0]) > groupDigit(row[0])) {
            ++group;
            // Set before newPage, whose heading prints it.
            app.SchoolName = app.Tracks[size_t(group)];
            newPage();
            // The increment at the end of the loop makes this 1, so the new school's page fills
            // like the first one.
            count = 0;
            column = 10;
            line = kFirstLine;
        }
        ++count;
    }
    // Cleared only now, after the date line was chosen from it, so the next print shows its own
    // time.
    app.LastReportFlag = false;
}

} // namespace PagePrinter
