// The printed meal report: the master page of a run, printed once or twice, then the entry
// listing; and the reprint of both from a last meal report file.

#include "reports/MealPrintout.h"

#include "app/App.h"
#include "common/BoundedFile.h"
#include "common/Dates.h"
#include "common/Money.h"
#include "common/Printing.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "common/SavedText.h"
#include "reports/MealReport.h"
#include "reports/ReportRuns.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {

const QString kHelvetica = QStringLiteral("Helvetica");
const QString kWhat = QStringLiteral("The meal report");
const QString kPrintAgain = QStringLiteral("It can be printed again from the Last Report Manager.");

// The order is that of MasterPage's quantities and dollars: rows 0 to 8 are trays, 9 is milk, 10
// is ala carte, and 11 and 12 are the totals that countTrays fills. Moving a label without its
// value prints the wrong figure beside it.
const char* const kCategories[13] = {
    "Free",        "Reduced",     "Reduced-2", "Pay 1",     "Pay 2",       "Pay 3",       "Adult",
    "Child Guest", "Adult Guest", "Milk",      "Ala Carte", "Tray Count ", "Total Count "};
// Same order as page.workers. The reprint counts the first four as trays and leaves out the fifth,
// the milk tickets.
const char* const kWorkers[5] = {"Free Workers", "Reduced Workers", "Paid Workers", "Adult Workers",
                                 "Milk Tickets"};
const char* const kQualifying[6] = {"Total Free Qualifying Meals", "Total Reduced Qualifying Meals",
                                    "Total R-2 Qualifying Meals",  "Total Pay1 Qualifying Meals",
                                    "Total Pay2 Qualifying Meals", "Total Pay3 Qualifying Meals"};
// The first nine follow the categories; the tenth labels the sum that doMealReport adds up.
const char* const kEnrolled[10] = {"TotalFree Enrolled",         "Total Reduced Enrolled",
                                   "Total R2 Enrolled",          "Total Pay 1 Enrolled",
                                   "Total Pay 2 Enrolled",       "Total Pay 3 Enrolled",
                                   "Total Adult Enrolled",       "Total Guest Child Enrolled",
                                   "Total Guest Adult Enrolled", "Total Enrolled"};
const char* const kAlaCarte[10] = {
    "AlaCarte Free",        "AlaCarte Reduced",   "AlaCarte R2",    "AlaCarte Pay 1",
    "AlaCarte Pay 2",       "AlaCarte Pay 3",     "AlaCarte Adult", "AlaCarte Guest Child",
    "AlaCarte Guest Adult", "AlaCarte Bulk Entry"};
// Counted from 0 here, while the rows of page.tracks start at 1, so the drawing code looks up row
// - 1.
const char* const kTrackRows[9] = {"Free",  "Reduced", "R-2",         "Pay 1",      "Pay 2",
                                   "Pay 3", "Adult",   "Guest Child", "Guest Adult"};

// A number read by the program's rule and cut toward zero; beyond any count the program keeps
// it stays at the limit, so no text can overflow what it is converted to.
qint64 wholePart(QStringView text)
{
    // A double holds every whole number up to this limit exactly, and the limit fits well inside a
    // qint64. A value of 12.9 gives 12 and -3.7 gives -3.
    constexpr double kLimit = 9e15;
    const double value = std::trunc(Money::readNumber(text));
    return qint64(std::clamp(value, -kLimit, kLimit));
}

// "#####": the value rounded to a whole number.
QString roundedCount(double value)
{
    // The clamp comes before llround because rounding a value too large for the result type has no
    // defined outcome. Halves go away from zero: 2.5 prints as 3.
    constexpr double kLimit = 9e15;
    return QString::number(std::llround(std::clamp(value, -kLimit, kLimit)));
}

// "#.00": two decimals. A ratio that is no number (0 over 0) or infinite (a count over an
// enrolment of 0) is no ratio at all: it prints as zero.
QString ratioText(double ratio)
{
    if (!std::isfinite(ratio))
        ratio = 0;
    // Fixed notation keeps an exponent out of the text that Money::toCents reads; 2 over 3 reaches
    // it as 0.666667.
    return Money::text(Money::toCents(QString::number(ratio, 'f', 6)));
}

// Declared early because drawMasterPage calls it before its body appears. The later unnamed
// namespace is the same one within this file, so both refer to one function.
void drawRunOrder(PageGraphics& g, const MealPrintout::MasterPage& page);

// Restores App.SchoolName on every way out of a listing that renames it.
class SchoolNameKept {
public:
    // The name is copied at construction, so the object must exist before anything renames the
    // school.
    SchoolNameKept() : m_name(App().SchoolName) {}
    ~SchoolNameKept() { App().SchoolName = m_name; }
    SchoolNameKept(const SchoolNameKept&) = delete;
    SchoolNameKept& operator=(const SchoolNameKept&) = delete;

private:
    QString m_name;
};

} // namespace

namespace MealPrintout {

// Builds rows 11 and 12 from rows 0 to 10 and replaces whatever they held. With 100 over the first
// nine rows, 5 workers, 20 milk and 7 ala carte, the tray count is 105 and the total count 132.
void countTrays(MasterPage& page, const QStringList& workerMeals)
{
    // App names both a type and a function, so the word class is needed here to pick the type.
    class App& app = App();
    auto& q = page.quantities;
    QString tray = QStringLiteral("0");
    for (size_t row = 0; row <= 8; ++row)
        tray = app.AddStrs(tray, q[row]);
    for (const QString& workers : workerMeals)
        tray = app.AddStrs(tray, workers);
    q[11] = tray;
    // The total takes milk and ala carte as they were given, before the loop below tidies their
    // text.
    q[12] = app.AddStrs(app.AddStrs(tray, q[9]), q[10]);
    // Only these two rows are tidied: empty text or a value under 1 prints as 0. The other rows
    // keep the text they came with.
    for (size_t row : {size_t(10), size_t(9)}) {
        if (q[row].isEmpty() || Money::readNumber(q[row]) < 1)
            q[row] = QStringLiteral("0");
    }
}

void drawMasterPage(PageGraphics& g, const MasterPage& page)
{
    // The page break stays out of drawRunOrder, which returns early when tracks are off; here it
    // follows the page in both cases.
    drawRunOrder(g, page);
    g.nextPage();
}

// Draws the master page the given number of times, then the listing once. printSpecial works in
// both directions: it asks for the renamed listing and is cleared once that listing has been
// drawn, so the request holds for one run.
void printRun(PageGraphics& g, const MasterPage& page, int copies, qint64 entries,
              bool& printSpecial, const QString& listed)
{
    class App& app = App();
    // Must come before the rename below. It puts the name back when the function ends, even if
    // ReportBody throws.
    const SchoolNameKept school;
    for (int copy = 1; copy <= copies; ++copy)
        drawMasterPage(g, page);
    // Done after the master pages, so they carry the school's own name and only the listing shows
    // the first track's.
    if (printSpecial)
        app.SchoolName = app.Tracks[1];
    app.ReportBody(g, entries, entries, listed);
    printSpecial = false;
}

} // namespace MealPrintout

namespace {

using MealPrintout::MasterPage;

// Draws one master page at fixed coordinates. Figures come from the page, but the track switch and
// the track names are read from App at drawing time, so a reprint shows saved counts under the
// names App holds now.
void drawRunOrder(PageGraphics& g, const MasterPage& page)
{
    class App& app = App();
    PageGraphics* const pg = &g;
    const auto left = [pg](const QString& s, qint64 x, qint64 y) { Printing::PRNT(pg, s, x, y); };
    const auto right = [pg](const QString& s, qint64 x, qint64 y) {
        Printing::PrintLft(pg, s, x, y);
    };
    const auto label = [](const char* text) { return QLatin1String(text); };
    // Only the first five characters count, and case matters. Both callers fill which and
    // reportName from the same App.Which, so the note and the title agree.
    const bool trial = page.which.left(5) == QLatin1String("Trial");

    // The heading, with the trial notes at the page's foot.
    g.setTextFont(kHelvetica);
    g.setBold(true);
    g.setTextSize(18);
    if (trial) {
        g.setTextSize(10);
        left(QStringLiteral("Balances on trial reports will not be acurate for second entries. "),
             10, 724);
        left(QStringLiteral("True posting takes place on the regular report."), 10, 736);
        // Back to the title's size after the small foot notes, since the title is drawn next.
        g.setTextSize(18);
    }
    left(page.reportName.toUpper() +
             (trial ? QStringLiteral(". . . . not to be used as an official report") : QString()),
         10, 25);
    Printing::SchoolHeading(pg, 10, page.dateLong, page.timeLong);
    left(page.entries + QStringLiteral(" Entries"), 300, 66);

    // The category table.
    g.setBold(true);
    left(QStringLiteral("Category"), 10, 100);
    left(QStringLiteral("Qty"), 100, 100);
    left(QStringLiteral("Dollars"), 165, 100);
    left(QStringLiteral("Workers"), 300, 100);
    left(QStringLiteral("Qty"), 410, 100);
    g.setBold(false);
    for (qint64 row = 0; row < 13; ++row)
        left(label(kCategories[row]), 10, 112 + 12 * row);
    for (size_t row = 0; row < 13; ++row)
        right(page.quantities[row], 20, 112 + 12 * qint64(row));
    for (size_t row = 0; row < 13; ++row)
        right(page.dollars[row], 100, 112 + 12 * qint64(row));

    // Workers share the baselines of the first five categories, 112 to 160.
    for (size_t row = 0; row < 5; ++row) {
        const qint64 y = 112 + 12 * qint64(row);
        left(label(kWorkers[row]), 300, y);
        right(page.workers[row], 325, y);
    }
    // Starts level with category row 6, at 112 + 72 = 184, and ends at 244, clear of the enrolment
    // block that begins at 270.
    for (size_t row = 0; row < 6; ++row) {
        const qint64 y = 184 + 12 * qint64(row);
        left(label(kQualifying[row]), 300, y);
        right(page.qualifying[row], 375, y);
        right(page.ratios[row], 425, y);
    }

    for (size_t row = 0; row < 10; ++row) {
        const qint64 y = 270 + 12 * qint64(row);
        left(label(kEnrolled[row]), 300, y);
        right(page.enrolled[row], 375, y);
    }
    // The last row lands at 508, above the track table at 538.
    for (size_t row = 0; row < 10; ++row) {
        const qint64 y = 400 + 12 * qint64(row);
        left(label(kAlaCarte[row]), 300, y);
        right(page.alaCarte[row], 375, y);
    }
    left(QStringLiteral("Charged Accounts"), 10, 280);
    right(page.chargedAccounts, 60, 280);
    left(QStringLiteral("Charged Amount"), 10, 292);
    right(page.chargedAmount, 60, 292);

    // The items sold.
    g.setBold(true);
    left(QStringLiteral("Item"), 10, 316);
    left(QStringLiteral("Description"), 50, 316);
    left(QStringLiteral("QTY"), 150, 316);
    g.setBold(false);
    // All 26 items would end at 328 + 25 * 12 = 628, still above the worker note at 700.
    qint64 y = 328;
    for (const MasterPage::Item& item : page.items) {
        // The letter is an index from 0: 0 prints A and 25 prints Z.
        left(QString(QChar(char16_t(u'A' + item.letter))), 10, y);
        left(item.name, 50, y);
        right(item.count, 70, y);
        y += 12;
    }
    left(QStringLiteral("Workers are added in to the total tray count."), 10, 700);

    // The track table has to stay the last thing drawn, because this return skips whatever follows
    // it.
    if (!app.trackYesNo)
        return;
    g.setBold(true);
    left(QStringLiteral("Track Counts"), 200, 538);
    for (qint64 row = 1; row <= 9; ++row)
        left(label(kTrackRows[row - 1]), 200, 538 + 12 * row);
    g.setBold(false);
    g.setTextSize(7);
    left(QStringLiteral("None"), 289, 538);
    for (size_t track = 0; track <= 6; ++track) {
        // Seven columns, 38 apart, from 202 to 430.
        const qint64 x = 202 + 38 * qint64(track);
        // Set again for each column, because the counts below leave the size at 10.
        g.setTextSize(7);
        right(app.Tracks[track], x, 538);
        g.setTextSize(10);
        for (size_t row = 1; row <= 9; ++row)
            right(QString::number(page.tracks[row][track]), x, 538 + 12 * qint64(row));
    }
}

// Clears App.LastReportFlag on every way out of a reprint, so that no later listing is headed
// with a saved report's date.
class LastReportFlagCleared {
public:
    LastReportFlagCleared() = default;
    // Also runs on the early returns for a file that is refused, since PrintLastMeal creates the
    // object before its first check.
    ~LastReportFlagCleared() { App().LastReportFlag = false; }
    LastReportFlagCleared(const LastReportFlagCleared&) = delete;
    LastReportFlagCleared& operator=(const LastReportFlagCleared&) = delete;
};

// The lines of a last meal report file, or nullopt when it is not one the reprint may read:
// a regular file, after every link is followed, directly in one of the saved meal report
// folders, and readable. CR LF, LF and CR all end a line.
std::optional<QStringList> savedReportLines(const QString& path)
{
    class App& app = App();
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return std::nullopt;
    // Taken from the resolved path, so a link is judged by the folder its target lies in, not by
    // where the link itself sits.
    const QString folder = QFileInfo(info.canonicalFilePath()).absolutePath();
    bool inside = false;
    for (const char* kind : {"Lunch", "Breakfast", "Snack"}) {
        // canonicalFilePath is empty for a folder that does not exist, and the test below keeps
        // such a folder from matching.
        const QString allowed =
            QFileInfo(app.ExternalsLocation + QLatin1String(kind)).canonicalFilePath();
        // The folders must be equal; a file in a subfolder of a report folder is refused.
        inside = inside || (!allowed.isEmpty() && allowed == folder);
    }
    if (!inside)
        return std::nullopt;
    // Reads the same resolved path that was just checked, with kTextBytes as the bound.
    const BoundedFile::Read file =
        BoundedFile::readGiven(info.canonicalFilePath(), BoundedFile::kTextBytes);
    if (file.state != BoundedFile::State::Read)
        return std::nullopt;
    QString text = QString::fromUtf8(file.bytes);
    // CR LF stands first in the pattern so that the pair counts as one line end. Otherwise each
    // pair would add an empty line and shift every fixed line number the reprint relies on.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineEnd);
    // The last line's end closes it; it starts no further line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

// ---- The run's printout -------------------------------------------------------------------------

void MealReport::doMealReport(qint64 n)
{
    using MealPrintout::MasterPage;
    // Takes a snapshot of the finished run as text and leaves it for printPending. Nothing is
    // printed here, and later changes to the window do not reach the page.
    class App& app = App();
    app.ReportName = app.Which;
    const auto money = [&app](const QString& amount) { return app.SDollars(amount); };

    auto page = std::make_shared<MasterPage>();
    page->which = app.Which;
    page->reportName = app.ReportName;
    page->dateLong = DateLong;
    page->timeLong = DateTime;
    page->entries = QString::number(n);
    // Must keep the order of kCategories. The last two values are only placeholders until
    // countTrays works them out.
    page->quantities = {FreeQty, ReducedQty, R2Qty,   Pay1Qty, Pay2Qty, Pay3Qty,    AdultQty,
                        GCQty,   GAQty,      MilkQty, AlaQty,  TrayQty, TrayMilkQty};
    // Both copies of the page show these same values; the window keeps its own.
    MealPrintout::countTrays(*page, {WorkersQty});
    // The totals go back to the window so that it agrees with the page. The zeros put in for milk
    // and ala carte stay on the page alone.
    TrayQty = page->quantities[11];
    TrayMilkQty = page->quantities[12];
    const QString* const amounts[13] = {&FreeAmt, &ReducedAmt, &R2Amt,      &Pay1Amt, &Pay2Amt,
                                        &Pay3Amt, &AdultAmt,   &GCAmt,      &GAAmt,   &MilkAmt,
                                        &AlaAmt,  &TrayAmt,    &TrayMilkAmt};
    for (size_t row = 0; row < 13; ++row)
        page->dollars[row] = money(*amounts[row]);
    page->workers = {FW->text(), RW->text(), PW->text(), AW->text(), MT->text()};

    // Free, reduced and paid workers join the free, reduced and Pay 1 meals. The other three have
    // no workers and pass through AddStrs with an empty text, so all six are formed the same way.
    const std::array<QString, 6> counts{
        app.AddStrs(FW->text(), FreeQty), app.AddStrs(RW->text(), ReducedQty),
        app.AddStrs(R2Qty, QString()),    app.AddStrs(PW->text(), Pay1Qty),
        app.AddStrs(Pay2Qty, QString()),  app.AddStrs(Pay3Qty, QString())};
    QString* const divisors[6] = {&EnrolledFree, &EnrolledReduced, &EnrolledR2,
                                  &EnrolledP1,   &EnrolledP2,      &EnrolledP3};
    // Writes 0 into the members themselves, so this must run before the enrolment rows are copied
    // below: an empty enrolment then prints as 0 there too, and its ratio becomes zero in
    // ratioText.
    for (QString* divisor : divisors) {
        if (divisor->isEmpty())
            *divisor = QStringLiteral("0");
    }
    for (size_t row = 0; row < 6; ++row) {
        const double count = Money::readNumber(counts[row]);
        page->qualifying[row] = roundedCount(count);
        // With 2 free workers, 48 free meals and 200 enrolled, the count is 50 and the ratio 0.25.
        page->ratios[row] = ratioText(count / Money::readNumber(*divisors[row]));
    }
    const QString* const enrolled[9] = {&EnrolledFree,  &EnrolledReduced, &EnrolledR2,
                                        &EnrolledP1,    &EnrolledP2,      &EnrolledP3,
                                        &EnrolledAdult, &EnrolledGC,      &EnrolledGA};
    QString total;
    for (size_t row = 0; row < 9; ++row) {
        page->enrolled[row] = *enrolled[row];
        total = app.AddStrs(total, *enrolled[row]);
    }
    page->enrolled[9] = total;
    const QString* const sales[10] = {&AlaFree, &AlaReduced, &AlaR2, &AlaPay1, &AlaPay2,
                                      &AlaPay3, &AlaAdult,   &AlaGC, &AlaGA,   &AlaCarteAmount};
    for (size_t row = 0; row < 10; ++row)
        page->alaCarte[row] = money(*sales[row]);
    page->chargedAccounts = QString::number(ChargedAccounts);
    page->chargedAmount = money(ChargedAmount);
    // Items that sold nothing are left out, but each keeps its own index, so the third item still
    // prints as C when the first two are missing.
    for (int item = 0; item < 26; ++item) {
        if (AlaCount[size_t(item)] >= 1)
            page->items.push_back(
                {item, app.AlaItem[size_t(item)], QString::number(AlaCount[size_t(item)])});
    }
    for (size_t row = 1; row <= 9; ++row)
        page->tracks[row] = accuCount[row];

    // Page and entry count are handed over together; printPending needs both a page and a count of
    // zero or more. A run with no entries still prints.
    m_page = std::move(page);
    m_printEntries = n;
}

void MealReport::printPending()
{
    // A negative count means nothing is waiting, which is also the state this method leaves
    // behind.
    if (m_printEntries < 0 || !m_page)
        return;
    const qint64 n = m_printEntries;
    const std::shared_ptr<const MealPrintout::MasterPage> page = std::move(m_page);
    // The waiting run is taken out before printing starts, so a second call finds nothing to do,
    // and a failed print is not tried again from here.
    m_printEntries = -1;
    const int copies = App().Master2Pages ? 2 : 1;
    // Leaves an empty record in the member, so this run's file cannot be written again by a later
    // one.
    const SavedReport saved = std::exchange(m_writtenReport, {});
    try {
        // Declared outside the drawing callback, which fills it, because the saved report needs
        // the same moment after printing ends.
        QString listed;
        const bool printed = Printing::Print(
            Printing::Start::Printer, kWhat,
            [this, &page, copies, n, &listed](PageGraphics& g) {
                listed = ReportRuns::headingMoment(Dates::now());
                MealPrintout::printRun(g, *page, copies, n, PrintSpecial, listed);
            },
            kPrintAgain);
        // The saved report learns when its listing was printed, which its reprint shows.
        if (printed && !saved.path.isEmpty())
            ReportRuns::saveLastReport(
                saved.path, {saved.bytes, SavedText::lineBytes(ReportRuns::printedAs({listed}))},
                QStringLiteral("Meal"));
    } catch (const std::exception&) {
        // The run is over and kept; only the paper is missing.
        Prompt::message(kWhat + QStringLiteral(" could not be printed. ") + kPrintAgain,
                        Prompt::Icon::Stop);
    }
}

// ---- The reprint --------------------------------------------------------------------------------

bool QZM::PrintLastMeal(const QString& file)
{
    using MealPrintout::MasterPage;
    class App& app = App();
    // Created before the first check so that each return below clears the flag.
    const LastReportFlagCleared flag;

    // Read and checked whole before anything changes: a file too short for the entries its
    // count line names is no report.
    const std::optional<QStringList> read = savedReportLines(file);
    // The fixed part of the file; its last line, 122, holds the entry count.
    constexpr qsizetype kHead = 122;
    // Ten status counts for each of seven tracks, placed after the entries.
    constexpr qsizetype kTrackLines = 70;
    if (!read || read->size() < kHead) {
        Prompt::beep();
        return false;
    }
    const QStringList& lines = *read;
    // Numbers lines from 1, as the file layout does. It checks nothing itself: the size tests
    // around it must come first.
    const auto line = [&lines](qsizetype number) { return lines.at(number - 1); };
    const QString countLine = line(kHead);
    const qint64 counted = wholePart(countLine);
    // A negative count reads as no entries; the count as saved still goes to ReportBody beside it.
    const qint64 entries = std::max<qint64>(0, counted);
    // Each entry takes four lines: a file of 232 lines has room for (232 - 122 - 70) / 4 = 10.
    const qsizetype room = (lines.size() - kHead - kTrackLines) / 4;
    // The first test is needed because division cuts toward zero: 190 lines give -2 / 4 = 0, which
    // would let a file with no entries pass although its track lines are incomplete.
    if (lines.size() < kHead + kTrackLines || entries > room) {
        Prompt::beep();
        return false;
    }

    MasterPage page;
    for (size_t row = 0; row < 11; ++row)
        page.quantities[row] = line(5 + qsizetype(row));
    for (size_t row = 0; row < 5; ++row)
        page.workers[row] = line(31 + qsizetype(row));
    // Needs the quantities and workers read above. Milk tickets, the fifth worker row, are kept
    // out of the tray count.
    MealPrintout::countTrays(page, QStringList(page.workers.begin(), page.workers.begin() + 4));
    for (size_t row = 0; row < 13; ++row)
        page.dollars[row] = app.SDollars(line(18 + qsizetype(row)));
    for (size_t row = 0; row < 6; ++row) {
        page.qualifying[row] = roundedCount(Money::readNumber(line(36 + qsizetype(row))));
        // Ratios are shown as saved, not worked out again from the enrolment.
        page.ratios[row] = line(42 + qsizetype(row));
    }
    for (size_t row = 0; row < 10; ++row) {
        page.enrolled[row] = line(48 + qsizetype(row));
        page.alaCarte[row] = app.SDollars(line(58 + qsizetype(row)));
    }
    page.chargedAccounts = line(68);
    page.chargedAmount = app.SDollars(line(69));
    // The items sold, as the run printed them.
    for (int item = 0; item < 26; ++item) {
        // Each item has a name line and a count line: 70 and 71 for the first, 120 and 121 for the
        // last, just before the count line.
        if (wholePart(line(71 + 2 * item)) >= 1)
            page.items.push_back({item, line(70 + 2 * item), line(71 + 2 * item)});
    }
    page.entries = countLine;

    // The run as it was: its dates, kind, entry lines and track counts.
    app.DateShortDate = line(1);
    app.DateLongDate = line(2);
    app.DateLongTime = line(3);
    app.Which = line(4);
    // Row 0 is not used, hence one more than the entries. The table only grows, and rows past the
    // last entry keep what they held.
    if (app.Work.size() < size_t(entries) + 1)
        app.Work.resize(size_t(entries) + 1);
    for (qint64 row = 1; row <= entries; ++row) {
        auto& cells = app.Work[size_t(row)];
        // Only columns 1 to 4 are saved: no kind code (so no school breaks) and no status.
        cells = {};
        for (size_t column = 1; column <= 4; ++column)
            cells[column] = line(kHead + 4 * (row - 1) + qsizetype(column));
    }
    const qsizetype tracksStart = kHead + 4 * entries + 1;
    for (size_t track = 0; track <= 6; ++track) {
        // Stored track by track, ten statuses each, so status 3 of track 2 is 22 lines after the
        // start. All ten are restored, though the page shows nine.
        for (size_t status = 1; status <= 10; ++status)
            QZM::accucount[status][track] =
                wholePart(line(tracksStart + qsizetype(track * 10 + status - 1)));
    }
    for (size_t row = 1; row <= 9; ++row) {
        for (size_t track = 0; track <= 6; ++track)
            page.tracks[row][track] = QZM::accucount[row][track];
    }
    page.which = app.Which;
    page.dateLong = app.DateLongDate;
    page.timeLong = app.DateLongTime;
    app.ReportName = app.Which;
    page.reportName = app.ReportName;

    // The listing's moment as printed; a file saved before that was kept shows the run's.
    const std::optional<QStringList> printed =
        ReportRuns::printedAsIn(lines, tracksStart + kTrackLines, 1);
    const QString listed = printed ? printed->at(0) : QString();

    // Unlike a run, a reprint draws one master page whatever Master2Pages says, and its listing
    // keeps the school's own name.
    return Printing::Print(
        Printing::Start::AppPageSetup, kWhat,
        [&page, &app, entries, counted, &listed](PageGraphics& g) {
            MealPrintout::drawMasterPage(g, page);
            app.ReportBody(g, entries, counted, listed);
        },
        kPrintAgain);
}
