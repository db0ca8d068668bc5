// The reprint of a last deposit report file.

#include "reports/DepositFiles.h"

#include "app/App.h"
#include "common/Printing.h"
#include "common/Prompt.h"
#include "common/Money.h"
#include "common/SavedText.h"
#include "reports/ReportRuns.h"

#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cmath>

namespace QZM {

namespace {

constexpr int kSummaryLines = 17; // lines 1 to 17: moment, kind, twelve sums, the count

} // namespace

bool PrintLastDeposit(const QString& file)
{
    bool read = false;
    const QStringList lines =
        QFileInfo(file).isFile() ? SavedText::readLines(file, &read) : QStringList();
    if (!read) {
        Prompt::beep();
        return false;
    }
    class App& app = App();
    const auto line = [&lines](qsizetype number) { return lines.value(number - 1); };
    app.DateShortDate = line(1);
    app.DateLongDate = line(2);
    app.DateLongTime = line(3);
    app.Which = line(4);
    const qint64 count = Money::clampedRead(line(17));
    // Rows for at most the records the file holds: a count that promises more than the file
    // has never claims room for them.
    const qint64 held = (std::max<qsizetype>(lines.size() - kSummaryLines, 0) + 3) / 4;
    const qint64 rows = std::clamp<qint64>(count, 0, held);
    if (qint64(app.Work.size()) < rows + 1)
        app.Work.resize(size_t(rows + 1));
    for (qint64 k = 1; k <= rows; ++k) {
        const qsizetype first = kSummaryLines + 4 * (k - 1) + 1;
        auto& work = app.Work[size_t(k)];
        for (int column = 1; column <= 4; ++column)
            work[size_t(column)] = line(first + column - 1);
    }
    // How it was printed: its title and the moments its pages were headed with. A file saved
    // before those were kept gives the run's moment to both, under "DEPOSIT REPORT".
    const std::optional<QStringList> printed =
        rows == count ? ReportRuns::printedAsIn(lines, kSummaryLines + 4 * rows + 1, 3)
                      : std::nullopt;
    DepositFiles::SummaryPage page;
    page.title =
        printed && !printed->at(0).isEmpty() ? printed->at(0) : QStringLiteral("DEPOSIT REPORT");
    page.trial = line(4).compare(QLatin1String("Trial"), Qt::CaseInsensitive) == 0;
    page.moment = printed ? printed->at(1) : line(2) + QStringLiteral("  ") + line(3);
    page.entries = line(17);
    for (size_t i = 0; i < page.sums.size(); ++i)
        page.sums[i] = app.SDollars(line(5 + qsizetype(i)));
    page.total = app.SDollars(line(16));
    const QString listed = printed ? printed->at(2) : QString();
    app.ReportName = page.title;
    app.RestoreDate();
    const qint64 entries = std::max<qint64>(count, 0);
    return Printing::Print(Printing::Start::AppPageSetup, QStringLiteral("deposit report"),
                           [&](PageGraphics& g) {
                               DepositFiles::drawSummaryPage(g, page);
                               g.nextPage();
                               app.ReportBody(g, rows, entries, listed);
                           });
}

} // namespace QZM
