// The deposit report's outputs: the printed report, the last deposit report file and the run
// backup.

#include "reports/DepositReport.h"

#include "app/App.h"
#include "common/BackupFile.h"
#include "common/Dates.h"
#include "common/Printing.h"
#include "common/SavedText.h"
#include "common/Prompt.h"
#include "reports/DepositFiles.h"
#include "reports/ReportRuns.h"

#include <QFileInfo>

namespace {

// The whole text is compared, whatever its case: "TRIAL" is a trial, while an empty text or one
// with further words is not.
bool isTrial()
{
    return App().Which.compare(QLatin1String("Trial"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString DepositReport::reportTitle()
{
    return App().SIPdeposit ? QStringLiteral("SIP-DEPOSIT REPORT")
                            : QStringLiteral("DEPOSIT REPORT");
}

// Rows 1 to n of app.Work are the report's entries. The member m_listed is emptied first, so the
// moment of an earlier printing can't be saved with this one; drawDepositReport fills it again
// when the pages are drawn.
void DepositReport::DoDepositReport(qint64 n)
{
    class App& app = App();
    // Set before printing, since summaryPage takes the page's title from ReportName.
    app.ReportName = reportTitle();
    m_listed.clear();
    Printing::printReport(QStringLiteral("deposit report"), false,
                          [this, n](PageGraphics& g) { drawDepositReport(g, n); });
}

// Turns the run's figures into finished texts, so that drawSummaryPage needs nothing of this class
// and serves the reprint as well. SaveDepositReport also calls it, for the moment alone.
DepositFiles::SummaryPage DepositReport::summaryPage(qint64 n) const
{
    class App& app = App();
    // The day and the time read apart: together they may be no moment (the skipped hour).
    const QDate day =
        QDate::fromString(ReportDate.section(QLatin1Char(' '), 0, 0), QStringLiteral("yyyy-MM-dd"));
    const QTime time =
        QTime::fromString(ReportDate.section(QLatin1Char(' '), 1, 1), QStringLiteral("HH:mm:ss"));
    DepositFiles::SummaryPage page;
    page.title = app.ReportName;
    page.trial = isTrial();
    page.moment = ReportRuns::headingMoment(day, time);
    page.entries = QString::number(n);
    const QString* const sums[11] = {&FreeAmt,  &ReducedAmt, &R2Amt, &Pay1Amt, &Pay2Amt, &Pay3Amt,
                                     &AdultAmt, &gcAmt,      &gaAmt, &MilkAmt, &alaAmt};
    for (size_t i = 0; i < page.sums.size(); ++i)
        page.sums[i] = app.SDollars(*sums[i]);
    page.total = app.SDollars(TotalDeposit);
    return page;
}

void DepositReport::drawDepositReport(PageGraphics& g, qint64 n)
{
    class App& app = App();
    const DepositFiles::SummaryPage page = summaryPage(n);
    // Only the summary page is doubled; the listing follows once.
    const int copies = app.Master2Pages ? 2 : 1;
    for (int copy = 0; copy < copies; ++copy) {
        DepositFiles::drawSummaryPage(g, page);
        // Each copy ends its own page, because drawSummaryPage doesn't; without this the next copy
        // or the listing would be drawn over it.
        g.nextPage();
    }
    // The moment the listing is headed with, which the saved report keeps for its reprint.
    m_listed = ReportRuns::headingMoment(Dates::now());
    // The two counts are the rows to list and the entries to report. They are equal here, but a
    // reprint may hold fewer rows than its count says.
    app.ReportBody(g, n, n, m_listed);
}

void DepositReport::SaveDepositReport(qint64 n)
{
    class App& app = App();
    const QString folder = app.ExternalsLocation + QStringLiteral("Deposit");
    if (!QFileInfo(folder).isDir()) {
        Prompt::message(QStringLiteral("We were unable to Save the Last Deposit Report.  Please "
                                       "report the problem to Ostrel"),
                        Prompt::Icon::Caution);
        return;
    }
    // The run's lines are taken once: written again once printed, the file says the same.
    if (m_savedBytes.isEmpty()) {
        QStringList lines{Dates::sqlDate(app.TodaysDate.date()),
                          Dates::longDate(app.TodaysDate.date()),
                          Dates::longTime(app.TodaysDate.time()), app.Which};
        lines << categorySums() << alaAmt << TotalDeposit << QString::number(n);
        lines.reserve(lines.size() + 4 * n);
        for (qint64 k = 1; k <= n && k < qint64(app.Work.size()); ++k) {
            const auto& line = app.Work[size_t(k)];
            lines << line[1] << line[2] << line[3] << line[4];
        }
        m_savedBytes = SavedText::lineBytes(lines);
    }
    // How it was printed: its title, the moment its summary page shows, and once printed the
    // moment its listing was headed with.
    const QByteArray printed = SavedText::lineBytes(
        ReportRuns::printedAs({reportTitle(), summaryPage(n).moment, m_listed}));
    // Written once the run is posted, so no file stands for a run that was undone.
    ReportRuns::saveLastReport(folder + QLatin1Char('/') +
                                   QString(ReportDate).replace(QLatin1Char(':'), u'_'),
                               {m_savedBytes, printed}, QStringLiteral("Deposit"));
}

void DepositReport::BackupDeposit()
{
    const class App& app = App();
    // A positive ActLike is put after the kind's first letter: "Trial" with 3 gives "T3", and with
    // 0 just "T".
    const QString kind =
        app.Which.left(1) + (app.ActLike > 0 ? QString::number(app.ActLike) : QString());
    DepositFiles::backUp(QStringLiteral("RptBackup"), kind, *Dtable);
}

namespace DepositFiles {

// Draws one summary page, for a new report and a reprint alike, and leaves the page open: the
// caller has to call nextPage.
void drawSummaryPage(PageGraphics& g, const SummaryPage& page)
{
    class App& app = App();
    const qint64 H = app.Horizontal;
    const qint64 V = app.Verticle;
    // Adds the page offsets to each position. The sums at the end go through PrintLeft instead, so
    // they add H and V themselves.
    const auto text = [&](const QString& s, qint64 x, qint64 y) { g.drawText(s, x + H, y + V); };
    static const char* const kLabels[11] = {"Free",        "Reduced", "Reduced-2", "Pay 1",
                                            "Pay 2",       "Pay 3",   "Adult",     "Child Guest",
                                            "Adult Guest", "Milk",    "Ala Carte"};
    g.setTextFont(QStringLiteral("Helvetica"));
    g.setBold(true);
    g.setTextSize(10);
    if (page.trial) {
        text(QStringLiteral("Balances on trial reports will not be acurate for second entries. "),
             10, 700);
        text(QStringLiteral("True posting takes place on the regular report."), 10, 712);
    }
    text(page.title + (page.trial ? QStringLiteral(". . . . This a trial report not to be used as "
                                                   "an official report")
                                  : QString()),
         10, 10);
    text(app.SchoolName, 10, 22);
    g.setBold(false);
    text(page.moment + QString(10, QLatin1Char(' ')) + page.entries + QStringLiteral(" ENTRIES"),
         10, 34);
    // Rows are 12 apart from 68, so the eleventh stands at 188, clear of the total at 222.
    for (size_t i = 0; i < page.sums.size(); ++i)
        text(QLatin1String(kLabels[i]), 10, 68 + 12 * qint64(i));
    g.setBold(true);
    text(QStringLiteral("DEPOSIT TOTAL"), 10, 222);
    text(page.total, 164, 222);
    // Bold stays on until changed, so it is turned off again before the sums.
    g.setBold(false);
    for (size_t i = 0; i < page.sums.size(); ++i)
        Printing::PrintLeft(&g, page.sums[i], 100 + H, 68 + 12 * qint64(i) + V);
}

} // namespace DepositFiles
