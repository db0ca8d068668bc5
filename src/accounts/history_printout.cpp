// The history window's printout: the rows of the list as it stands, all of them or the last
// few, on pages of 53 counted lines under a header of seven parts.

#include "accounts/History.h"

#include "accounts/AlaCarteText.h"
#include "app/App.h"
#include "common/Dates.h"
#include "common/Money.h"
#include "common/Printing.h"
#include "common/Prompt.h"

#include <QPainter>
#include <QPrinter>
#include <cmath>

namespace {
constexpr qint64 kLinesPerPage = 53;
constexpr qint64 kFirstLine = 78;
constexpr qint64 kLineHeight = 12;
} // namespace

void History::PrintHistory_Action()
{
    HistoryDump();
}

void History::HistoryDump()
{
    const class App& app = App();
    QPrinter printer;
    if (!app.PageSetupPrefs.isEmpty())
        App::ApplyPageSetup(app.PageSetupPrefs, printer);
    if (!Prompt::printDialog(&printer))
        return;
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    PainterGraphics g(painter, &printer);
    HistoryDump(g, Dates::now());
    painter.end();
}

void History::HistoryDump(PageGraphics& g, const QDateTime& when)
{
    const class App& app = App();
    const QString helvetica = QStringLiteral("Helvetica");
    g.setTextFont(helvetica);
    g.setBold(false);
    g.setTextSize(10);

    const qint64 count = HistoryList->ListCount();
    qint64 first = 0;
    if (!PrintAll->isChecked()) {
        // "Print Only" N: the last N rows; a fraction of a row counts as a whole one.
        first = Money::clampedWhole<qint64>(double(count) - Money::readNumber(PrintQtY->text()));
        first = std::max<qint64>(first, 0);
    }

    qint64 line = kFirstLine;
    qint64 counter = -1;
    qint64 page = 0;
    const QString stamp =
        Dates::longDate(when.date()) + QStringLiteral("  ") + Dates::longTime(when.time());
    const auto beginPage = [&] {
        if (page != 0)
            g.nextPage();
        ++page;
        g.setTextFont(helvetica);
        g.setBold(true);
        g.setTextSize(10);
        Printing::PRNT(&g, QStringLiteral("History"), 10, 10);
        Printing::PRNT(&g, app.SchoolName, 10, 22);
        g.setBold(false);
        Printing::PRNT(&g, stamp, 10, 34);
        Printing::PRNT(&g, HID->text() + QLatin1Char(' ') + HName->text(), 10, 46);
        Printing::PRNT(&g, QStringLiteral("YR/MO/DAY/HR/MIN"), 400, 34);
        Printing::PRNT(&g, QStringLiteral("Entries = ") + QString::number(count), 400, 46);
        Printing::PRNT(&g, QStringLiteral("Page ") + QString::number(page), 10, 58);
        line = kFirstLine;
    };
    // A row counts before it is drawn; a detail line after, so it may end its page.
    const auto countLine = [&] {
        ++counter;
        if (counter % kLinesPerPage == 0)
            beginPage();
    };
    // A deposit's reference counts like an item line, so no page runs off the paper.
    const auto detailLine = [&](const QString& name, const QString& price, bool withPrice) {
        Printing::PRNT(&g, name, 185, line);
        if (withPrice)
            Printing::PrintLft(&g, price, 265 - 100, line);
        line += kLineHeight;
        countLine();
    };

    for (qint64 r = first; r < count; ++r) {
        countLine();
        if (HistoryList->Cell(r, 0).isEmpty())
            continue;
        Printing::PRNT(&g, HistoryList->Cell(r, 0), 10, line);
        Printing::PRNT(&g, HistoryList->Cell(r, 1), 60, line);
        Printing::PRNT(&g, HistoryList->Cell(r, 2), 175, line);
        Printing::PRNT(&g, HistoryList->Cell(r, 3), 285, line);
        Printing::PrintLft(&g, HistoryList->Cell(r, 4), 390 - 100, line);
        Printing::PrintLft(&g, HistoryList->Cell(r, 5), 490 - 100, line);
        line += kLineHeight;
        if (!PrintAlaCarte->isChecked())
            continue;
        const QString text = HistoryList->Cell(r, 6);
        if (AlaCarteText::isItemList(text)) {
            const qint64 n = AlaCarteText::count(text);
            for (qint64 k = 2; k <= n + 1; ++k) {
                const QString item = AlaCarteText::field(text, k);
                detailLine(AlaCarteText::name(item), AlaCarteText::price(item), true);
            }
        } else if (!text.isEmpty()) {
            detailLine(text, QString(), false);
        }
    }
}
