// The deposit report's outputs: the printed report, the last deposit report file and the run
// backup.

#include "reports/DepositReport.h"

#include "app/App.h"
#include "common/BackupFile.h"
#include "common/Dates.h"
#include "common/Printing.h"
#include "common/Prompt.h"
#include "reports/DepositFiles.h"
#include "reports/ReportRuns.h"

#include <QFileInfo>

namespace {

bool isTrial()
{
    return App().Which.compare(QLatin1String("Trial"), Qt::CaseInsensitive) == 0;
}

} // namespace

void DepositReport::DoDepositReport(qint64 n)
{
    class App& app = App();
    app.ReportName =
        app.SIPdeposit ? QStringLiteral("SIP-DEPOSIT REPORT") : QStringLiteral("DEPOSIT REPORT");
    Printing::printReport(QStringLiteral("deposit report"), false,
                          [this, n](PageGraphics& g) { drawDepositReport(g, n); });
}

void DepositReport::drawDepositReport(PageGraphics& g, qint64 n)
{
    class App& app = App();
    const qint64 H = app.Horizontal;
    const qint64 V = app.Verticle;
    // The day and the time read apart: together they may be no moment (the skipped hour).
    const QDate day =
        QDate::fromString(ReportDate.section(QLatin1Char(' '), 0, 0), QStringLiteral("yyyy-MM-dd"));
    const QTime time =
        QTime::fromString(ReportDate.section(QLatin1Char(' '), 1, 1), QStringLiteral("HH:mm:ss"));
    const QString entries = Dates::longDate(day) + QStringLiteral("  ") + Dates::longTime(time) +
                            QString(10, QLatin1Char(' ')) + QString::number(n) +
                            QStringLiteral(" ENTRIES");
    const bool trial = isTrial();
    const QString title =
        app.ReportName + (trial ? QStringLiteral(". . . . This a trial report not to be used as "
                                                 "an official report")
                                : QString());
    const auto text = [&](const QString& s, qint64 x, qint64 y) { g.drawText(s, x + H, y + V); };
    const std::pair<const char*, const QString*> sums[] = {
        {"Free", &FreeAmt},   {"Reduced", &ReducedAmt}, {"Reduced-2", &R2Amt},
        {"Pay 1", &Pay1Amt},  {"Pay 2", &Pay2Amt},      {"Pay 3", &Pay3Amt},
        {"Adult", &AdultAmt}, {"Child Guest", &gcAmt},  {"Adult Guest", &gaAmt},
        {"Milk", &MilkAmt},   {"Ala Carte", &alaAmt},
    };
    const int copies = app.Master2Pages ? 2 : 1;
    for (int copy = 0; copy < copies; ++copy) {
        g.setTextFont(QStringLiteral("Helvetica"));
        g.setBold(true);
        g.setTextSize(10);
        if (trial) {
            text(QStringLiteral("Balances on trial reports will not be acurate for second "
                                "entries. "),
                 10, 700);
            text(QStringLiteral("True posting takes place on the regular report."), 10, 712);
        }
        text(title, 10, 10);
        text(app.SchoolName, 10, 22);
        g.setBold(false);
        text(entries, 10, 34);
        qint64 y = 68;
        for (const auto& [label, sum] : sums) {
            text(QLatin1String(label), 10, y);
            y += 12;
        }
        g.setBold(true);
        text(QStringLiteral("DEPOSIT TOTAL"), 10, 222);
        text(app.SDollars(TotalDeposit), 164, 222);
        g.setBold(false);
        y = 68;
        for (const auto& [label, sum] : sums) {
            Printing::PrintLeft(&g, app.SDollars(*sum), 100 + H, y + V);
            y += 12;
        }
        g.nextPage();
    }
    app.ReportBody(g, n, n);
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
    QStringList lines{Dates::sqlDate(app.TodaysDate.date()), Dates::longDate(app.TodaysDate.date()),
                      Dates::longTime(app.TodaysDate.time()), app.Which};
    lines << categorySums() << alaAmt << TotalDeposit << QString::number(n);
    for (qint64 k = 1; k <= n && k < qint64(app.Work.size()); ++k) {
        const auto& line = app.Work[size_t(k)];
        lines << line[1] << line[2] << line[3] << line[4];
    }
    // Written once the run is posted, so no file stands for a run that was undone.
    ReportRuns::saveLastReport(folder + QLatin1Char('/') +
                                   QString(ReportDate).replace(QLatin1Char(':'), u'_'),
                               lines, QStringLiteral("Deposit"));
}

void DepositReport::BackupDeposit()
{
    const class App& app = App();
    const QString kind =
        app.Which.left(1) + (app.ActLike > 0 ? QString::number(app.ActLike) : QString());
    DepositFiles::backUp(QStringLiteral("RptBackup"), kind, *Dtable);
}
