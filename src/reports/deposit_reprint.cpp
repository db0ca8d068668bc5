// The reprint of a last deposit report file.

#include "reports/DepositFiles.h"

#include "app/App.h"
#include "common/Printing.h"
#include "common/Prompt.h"
#include "common/Money.h"
#include "common/SavedText.h"

#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cmath>

namespace QZM {

namespace {

constexpr int kSummaryLines = 17; // lines 1 to 17: moment, kind, twelve sums, the count

void drawSummaryPage(PageGraphics& g, const QStringList& lines)
{
    class App& app = App();
    const qint64 H = app.Horizontal;
    const qint64 V = app.Verticle;
    const auto text = [&](const QString& s, qint64 x, qint64 y) { g.drawText(s, x + H, y + V); };
    const auto line = [&lines](int number) { return lines.value(number - 1); };
    const bool trial = line(4).compare(QLatin1String("Trial"), Qt::CaseInsensitive) == 0;
    g.setTextFont(QStringLiteral("Helvetica"));
    g.setTextSize(10);
    g.setBold(true);
    text(app.ReportName + (trial ? QStringLiteral(". . . . This a trial report not to be used as "
                                                  "an official report")
                                 : QString()),
         10, 10);
    text(app.SchoolName, 10, 22);
    g.setBold(false);
    text(line(2) + QStringLiteral("  ") + line(3) + QString(10, QLatin1Char(' ')) + line(17) +
             QStringLiteral(" ENTRIES"),
         10, 34);
    const std::array<const char*, 11> labels{"Free",        "Reduced", "R-2",      "Pay 1",
                                             "Pay 2",       "Pay 3",   "Adult",    "Child Guest",
                                             "Adult Guest", "Milk",    "Ala Carte"};
    qint64 y = 68;
    for (size_t i = 0; i < labels.size(); ++i, y += 12) {
        text(QLatin1String(labels[i]), 10, y);
        text(app.SDollars(line(5 + int(i))), 164, y);
    }
    g.setBold(true);
    text(QStringLiteral("DEPOSIT TOTAL"), 10, 222);
    text(app.SDollars(line(16)), 164, 222);
    g.setBold(false);
}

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
    app.ReportName = QStringLiteral("DEPOSIT REPORT");
    app.RestoreDate();
    const qint64 entries = std::max<qint64>(count, 0);
    return Printing::Print(Printing::Start::AppPageSetup, QStringLiteral("deposit report"),
                           [&](PageGraphics& g) {
                               drawSummaryPage(g, lines);
                               g.nextPage();
                               app.ReportBody(g, rows, entries);
                           });
}

} // namespace QZM
