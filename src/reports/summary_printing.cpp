// The printouts of the summaries window: the meal summary with its page per track, the
// deposit summary and the Money Summary.

#include "reports/SummariesWnd.h"

#include "app/App.h"
#include "common/Dates.h"
#include "common/ListControl.h"
#include "common/Money.h"
#include "common/Printing.h"
#include "common/Prompt.h"
#include "reports/SummaryFigures.h"

#include <QComboBox>
#include <QLabel>
#include <QPageLayout>
#include <QPrinter>
#include <QTreeWidget>

#include <array>
#include <functional>

namespace {

using Printing::PrintLft;
using Printing::PRNT;

// Prints the list held in SumList as either a meal or a deposit summary. PrintSummary_Action picks
// one by the chosen type; each supplies a heading and a row drawer to pageRows, which breaks the
// pages and returns where the closing lines go, all inside the drawing callback of printLandscape.
// The page number is one variable shared by reference, so headings, pageRows and the track page
// stay in step. Figures come from the list cells and Result labels as text, and are formatted only
// when drawn.
const QString kFont = QStringLiteral("Helvetica");
const QString kPeriod = QString(50, QLatin1Char(' ')) + QStringLiteral("FOR PERIOD: ");

QString cell(const QTreeWidget* list, int row, int column)
{
    // topLevelItem returns null for a row outside the list, which then reads as empty text.
    const QTreeWidgetItem* item = list->topLevelItem(row);
    return item ? item->text(column) : QString();
}

QString dollars(const QString& text)
{
    return App().SDollars(text);
}

QString dateAndTime(const QDateTime& when)
{
    return Dates::longDate(when.date()) + QStringLiteral("  ") + Dates::longTime(when.time());
}

// Asks for the printer of a list printout on landscape paper and prints on it; `draw` gets
// the height of the printable area, below which nothing may be placed.
void printLandscape(const QString& what, const std::function<void(PageGraphics&, double)>& draw)
{
    QPrinter printer;
    // Set before the dialog so that it opens on landscape. The height is read only after it, since
    // the user may pick another paper there; cancelling returns before anything is drawn.
    printer.setPageOrientation(QPageLayout::Landscape);
    if (!Prompt::printDialog(&printer))
        return;
    const double bottom = printer.pageLayout().paintRect(QPageLayout::Point).height();
    Printing::ToPrinter(printer, what, [&](PageGraphics& g) { draw(g, bottom); });
}

void beepTwice()
{
    Prompt::beep();
    Prompt::beep();
}

// The meal summary's columns 2 to 18: head, head x and value x.
struct Column {
    const char* head;
    qint64 headX;
    qint64 valueX;
};
// The index is the list's own column number, so the first two entries are blank fillers: column 0
// is not printed and the date in column 1 is drawn separately. Column 18, AC, is money; the rest
// are counts.
constexpr Column kMealColumns[19] = {
    {"", 0, 0},          {"", 0, 0},          {"FW", 85, 98},   {"RW", 116, 126},
    {"PW", 144, 154},    {"AW", 173, 183},    {"FR", 218, 225}, {"RE", 257, 263},
    {"R2", 297, 303},    {"P1", 346, 350},    {"P2", 391, 394}, {"P3", 433, 438},
    {"AD", 465, 472},    {"GC", 499, 507},    {"GA", 528, 537}, {"Milk", 563, 571},
    {"Meals", 606, 619}, {"Total", 655, 664}, {"AC", 700, 695}};

QString count(const QString& text)
{
    return SummaryFigures::wholeText(Money::readNumber(text));
}

// The list's rows, 41 on the first page and 42 on each further one under its heading; then
// the place of the closing lines, on a page of their own when they would fall off the paper.
int pageRows(PageGraphics& g, int& page, int rows, double bottom, int closing,
             const std::function<void(bool first)>& heading,
             const std::function<void(int row, int y)>& drawRow)
{
    int y = 93;
    // The number goes up before the heading is drawn because the heading prints it. Resetting y
    // puts the next row back under the column heads.
    const auto newPage = [&] {
        g.nextPage();
        ++page;
        heading(false);
        y = 93;
    };
    heading(true);
    for (int n = 1; n <= rows; ++n) {
        // n counts rows over the whole list, not per page. Row 42 is the first to break, so page
        // one holds 1 to 41, page two 42 to 83, and row 84 opens page three.
        if (n % 42 == 0)
            newPage();
        drawRow(n - 1, y);
        y += 11;
    }
    // y is already one step past the last row. After 41 rows it is 93 + 41 * 11 = 544; with
    // closing 30 and Verticle 0 the last line would sit at 574, so a printable height of 570 moves
    // the closing lines to a new page and 93 is returned.
    if (double(y + closing + App().Verticle) > bottom)
        newPage();
    return y;
}

} // namespace

// ---- Print Report ---------------------------------------------------------------------------

void SummariesWnd::PrintSummary_Action()
{
    // Must precede the choice below, so that the list printed matches the boxes as they now stand.
    loadIfChanged();
    if (Type->currentText().compare(QLatin1String("Deposit"), Qt::CaseInsensitive) == 0)
        printDepositSummary();
    else
        printMealSummary();
}

void SummariesWnd::printMealSummary()
{
    // Read once, so every page bears the same time however long the printer dialog stays open.
    const QDateTime when = Dates::now();
    // An empty list ends here, before the printer dialog is shown.
    if (SumList->topLevelItemCount() == 0) {
        beepTwice();
        return;
    }
    const class App& app = App();
    printLandscape(QStringLiteral("The ") + ReportName, [&](PageGraphics& g, double bottom) {
        int page = 1;
        // Called by pageRows for each page. The track and period appear on the first page only,
        // while later pages add the time to the date.
        const auto heading = [&](bool first) {
            g.setTextFont(kFont);
            g.setBold(true);
            g.setTextSize(10);
            PRNT(&g,
                 first ? ReportName + QStringLiteral(" -- ") + Track->currentText() : ReportName,
                 25, 25);
            PRNT(&g,
                 first ? app.SchoolName + kPeriod + Month->currentText() + QStringLiteral(", ") +
                             Year->currentText()
                       : app.SchoolName,
                 25, 37);
            // The plain style and size 9 set here stay in force for the rows and closing lines
            // that follow, so every new page has to pass through this heading.
            g.setBold(false);
            g.setTextSize(9);
            PRNT(&g,
                 first ? QStringLiteral("Printed on: ") + Dates::longDate(when.date())
                       : dateAndTime(when),
                 25, 49);
            PRNT(&g, QStringLiteral("Page ") + QString::number(page), 25, 61);
            PRNT(&g, QStringLiteral("Date  "), 25, 79);
            for (int column = 2; column <= 18; ++column)
                PRNT(&g, QLatin1String(kMealColumns[column].head), kMealColumns[column].headX, 79);
        };
        const int y = pageRows(
            g, page, SumList->topLevelItemCount(), bottom, 30, heading, [&](int row, int y) {
                PRNT(&g, cell(SumList, row, 1), 25, y);
                for (int column = 2; column <= 17; ++column) {
                    const QString value = cell(SumList, row, column);
                    // A count of exactly "0" is left blank to keep the grid readable; the money in
                    // column 18 is printed even when it is zero.
                    if (value != QLatin1String("0"))
                        PRNT(&g, count(value), kMealColumns[column].valueX, y);
                }
                PRNT(&g, dollars(cell(SumList, row, 18)), kMealColumns[18].valueX, y);
            });
        // Two closing lines follow, at y + 15 and y + 30, which is why pageRows was given 30. A
        // further line would need a larger value there.
        PRNT(&g, QStringLiteral("TOTALS"), 25, y + 15);
        for (int column = 2; column <= 17; ++column)
            PRNT(&g, count(Result[size_t(column)]->text()), kMealColumns[column].valueX, y + 15);
        PRNT(&g, dollars(Result[18]->text()), kMealColumns[18].valueX, y + 15);
        QStringList enrolled;
        for (const QLabel* label : {EnrolledFree, EnrolledReduced, EnrolledR2, EnrolledP1,
                                    EnrolledP2, EnrolledP3, EnrolledAdult})
            enrolled << label->text();
        // The enrollment is counted now: on a past period's printout it says so.
        const bool current =
            SummaryFigures::monthNumber(Month->currentText()) == when.date().month() &&
            Money::clampedRead(Year->currentText()) == when.date().year();
        PRNT(&g,
             QStringLiteral("Enrollment Figures") +
                 (current ? QString() : QStringLiteral(" as of ") + Dates::longDate(when.date())) +
                 QString(16, QLatin1Char(' ')) + enrolled.join(QString(5, QLatin1Char(' '))),
             25, y + 30);
        if (app.trackYesNo)
            printTrackPage(g, page, when);
    });
}

// Draws on the page run of the meal summary, so it advances the caller's page number, and it sets
// font and size itself because pageRows does not call its heading here.
void SummariesWnd::printTrackPage(PageGraphics& g, int& page, const QDateTime& when)
{
    const class App& app = App();
    g.nextPage();
    ++page;
    g.setTextFont(kFont);
    g.setBold(true);
    g.setTextSize(10);
    PRNT(&g, ReportName, 25, 25);
    PRNT(&g, app.SchoolName, 25, 37);
    g.setBold(false);
    g.setTextSize(10);
    PRNT(&g, dateAndTime(when), 25, 49);
    PRNT(&g, QStringLiteral("Page ") + QString::number(page), 25, 61);
    const std::array<std::pair<const char*, qint64>, 10> heads{{{"TRACK  ", 25},
                                                                {"FREE", 105},
                                                                {"RED", 185},
                                                                {"R-2", 265},
                                                                {"P1", 345},
                                                                {"P2", 420},
                                                                {"P3", 493},
                                                                {"AD", 565},
                                                                {"GC", 640},
                                                                {"GA", 715}}};
    for (const auto& [head, x] : heads)
        PRNT(&g, QLatin1String(head), x, 79);
    // Seven tracks at 15 apart reach from 93 to 183, so no page break is needed.
    for (int track = 0; track <= 6; ++track) {
        // The answer is split at "*:*". Its first part is skipped: fields 2 to 10 read parts 1 to
        // 9, and value gives empty text when a part is absent.
        const QStringList fields =
            SummarizeTrack(QString::number(track)).split(QStringLiteral("*:*"));
        const qint64 y = 93 + 15 * track;
        PRNT(&g, app.Tracks[size_t(track)], 25, y);
        // Field 2 goes to x 125 and field 10 to 725, in the order of the heads from FREE to GA.
        for (int field = 2; field <= 10; ++field)
            PRNT(&g, count(fields.value(field - 1)), 125 + 75 * (field - 2), y);
    }
}

void SummariesWnd::printDepositSummary()
{
    const QDateTime when = Dates::now();
    if (SumList->topLevelItemCount() == 0) {
        beepTwice();
        return;
    }
    const class App& app = App();
    // The amount columns: list column, head, head x and amount x.
    struct Amount {
        // Names the list column to read, which also indexes Result, so a row's amount and its
        // total cannot drift apart. The order of the table is free: AC, column 18, prints before
        // Total, column 17.
        int column;
        const char* head;
        qint64 headX;
        qint64 x;
    };
    // Each amount's x lies 77 to 87 below its heading's x, because amounts go through PrintLft and
    // headings through PRNT; move both together.
    const Amount amounts[] = {
        {6, "FR", 107, 20},     {7, "RE", 162, 75},   {8, "R2", 217, 130},
        {9, "P1", 272, 185},    {10, "P2", 327, 240}, {11, "P3", 382, 295},
        {12, "AD", 437, 350},   {13, "GC", 490, 405}, {14, "GA", 545, 460},
        {15, "Milk", 596, 515}, {18, "AC", 652, 570}, {17, "Total", 710, 633}};

    printLandscape(
        QStringLiteral("The Deposit Summary Report"), [&](PageGraphics& g, double bottom) {
            int page = 1;
            const auto heading = [&](bool first) {
                g.setTextFont(kFont);
                g.setBold(true);
                g.setTextSize(10);
                PRNT(&g, QStringLiteral("DEPOSIT SUMMARY REPORT"), 25, 25);
                PRNT(&g,
                     first ? app.SchoolName + kPeriod + Month->currentText() +
                                 QStringLiteral(", ") + Year->currentText()
                           : app.SchoolName,
                     25, 37);
                g.setBold(false);
                g.setTextSize(10);
                PRNT(&g, dateAndTime(when), 25, 49);
                PRNT(&g, QStringLiteral("Page ") + QString::number(page), 25, 61);
                PRNT(&g, QStringLiteral("Date  "), 25, 79);
                for (const Amount& amount : amounts)
                    PRNT(&g, QLatin1String(amount.head), amount.headX, 79);
            };
            // Only the totals line follows the rows, at y + 15, so 15 is enough room to ask for.
            const int y = pageRows(
                g, page, SumList->topLevelItemCount(), bottom, 15, heading, [&](int row, int y) {
                    PRNT(&g, cell(SumList, row, 1), 25, y);
                    // Unlike the meal summary, zero amounts are not skipped here.
                    for (const Amount& amount : amounts)
                        PrintLft(&g, dollars(cell(SumList, row, amount.column)), amount.x, y);
                });
            PRNT(&g, QStringLiteral("TOTALS"), 25, y + 15);
            for (const Amount& amount : amounts)
                PrintLft(&g, dollars(Result[size_t(amount.column)]->text()), amount.x, y + 15);
        });
}
