// The meal report run's files and printout: the report-run backup of the list, the last meal
// report file, and the printed report.

#include "reports/MealReport.h"

#include "app/App.h"
#include "common/Dates.h"
#include "common/Money.h"
#include "common/Printing.h"
#include "common/Prompt.h"
#include "common/SavedText.h"
#include "reports/DepositFiles.h"

#include <cmath>
#include <stdexcept>

QString MealReport::mealName() const
{
    if (Trans == QLatin1String("L"))
        return QStringLiteral("Lunch");
    if (Trans == QLatin1String("S"))
        return QStringLiteral("Snack");
    return QStringLiteral("Breakfast");
}

// ---- The report-run backup ----------------------------------------------------------------------

bool MealReport::BackupMeal()
{
    class App& app = App();
    app.RestoreDate();
    const QString kind =
        m_which.left(1) + (app.ActLike > 0 ? QString::number(app.ActLike) : QString());
    if (DepositFiles::written(DepositFiles::writeList(
            QStringLiteral("RptBackup"), m_which.section(QLatin1Char(' '), 0, 0) + QLatin1Char('-'),
            kind, *cTable)))
        return true;
    Prompt::message(QStringLiteral("We were unable to create the meal backup file. The program "
                                   "will now quit. Try restarting the program and doing the meal "
                                   "report one more time. If this problem continues, call "
                                   "Ostrel."),
                    Prompt::Icon::Stop);
    return false;
}

// ---- The last meal report file ------------------------------------------------------------------

void MealReport::SaveMeal(qint64 n)
{
    class App& app = App();
    app.RestoreDate();
    const QString name =
        Dates::sqlDateTime(app.TodaysDate).replace(QLatin1Char(':'), u'_') + QStringLiteral(".txt");
    const QString folder = app.WhichLastReport == 1   ? QStringLiteral("Lunch")
                           : app.WhichLastReport == 2 ? QStringLiteral("Breakfast")
                                                      : QStringLiteral("Snack");
    const auto money = [&app](const QString& amount) { return app.SDollars(amount); };
    const auto sum = [&app](const QString& a, const QString& b) { return app.AddStrs(a, b); };

    QStringList lines{app.DateShortDate, app.DateLongDate, app.DateLongTime, app.Which};
    lines << FreeQty << ReducedQty << R2Qty << Pay1Qty << Pay2Qty << Pay3Qty << AdultQty << GCQty
          << GAQty << MilkQty << AlaQty << TrayQty << TrayMilkQty;
    for (const QString* amount :
         {&FreeAmt, &ReducedAmt, &R2Amt, &Pay1Amt, &Pay2Amt, &Pay3Amt, &AdultAmt, &GCAmt, &GAAmt,
          &MilkAmt, &AlaAmt, &TrayAmt, &TrayMilkAmt})
        lines << money(*amount);
    lines << FW->text() << RW->text() << PW->text() << AW->text() << MT->text();
    const QStringList qualifying{sum(FW->text(), FreeQty), sum(RW->text(), ReducedQty),
                                 sum(R2Qty, QString()),    sum(PW->text(), Pay1Qty),
                                 sum(Pay2Qty, QString()),  sum(Pay3Qty, QString())};
    lines << qualifying;
    const std::array<QString*, 6> enrolled{&EnrolledFree, &EnrolledReduced, &EnrolledR2,
                                           &EnrolledP1,   &EnrolledP2,      &EnrolledP3};
    for (QString* count : enrolled) {
        if (count->isEmpty())
            *count = QStringLiteral("0");
    }
    for (size_t i = 0; i < enrolled.size(); ++i) {
        double ratio =
            Money::readNumber(qualifying.at(qsizetype(i))) / Money::readNumber(*enrolled[i]);
        // No enrolment gives no ratio: it reads as 0, as the printed report shows it.
        if (!std::isfinite(ratio) || (i >= 4 && ratio < 0.01))
            ratio = 0;
        lines << money(QString::number(ratio, 'f', 6));
    }
    QString enrolledTotal;
    for (const QString* count :
         {&EnrolledFree, &EnrolledReduced, &EnrolledR2, &EnrolledP1, &EnrolledP2, &EnrolledP3,
          &EnrolledAdult, &EnrolledGC, &EnrolledGA}) {
        lines << *count;
        enrolledTotal = sum(enrolledTotal, *count);
    }
    lines << enrolledTotal;
    for (const QString* amount : {&AlaFree, &AlaReduced, &AlaR2, &AlaPay1, &AlaPay2, &AlaPay3,
                                  &AlaAdult, &AlaGC, &AlaGA, &AlaCarteAmount})
        lines << money(*amount);
    lines << QString::number(ChargedAccounts) << money(ChargedAmount);
    for (size_t item = 0; item < 26; ++item)
        lines << app.AlaItem[item] << QString::number(AlaCount[item]);
    lines << QString::number(n);
    for (qint64 row = 1; row <= n && row < qint64(app.Work.size()); ++row) {
        const auto& line = app.Work[size_t(row)];
        lines << line[1] << line[2] << line[3] << line[4];
    }
    for (size_t track = 0; track <= 6; ++track) {
        for (size_t status = 1; status <= 10; ++status)
            lines << QString::number(accuCount[status][track]);
    }

    // Written whole or not at all; a file of the same name is replaced.
    const int error =
        SavedText::writeLines(app.ExternalsLocation + folder + QLatin1Char('/') + name, lines);
    if (error != 0) {
        Prompt::message(QStringLiteral("There was an error: ") + QString::number(error),
                        Prompt::Icon::Stop);
        throw std::runtime_error("the last meal report file was not written");
    }
}

// ---- The printout -------------------------------------------------------------------------------

void MealReport::doMealReport(qint64 n)
{
    class App& app = App();
    app.ReportName = app.Which;
    // The page's own counts: every meal category, the guests and the workers.
    QString tray;
    for (const QString* count : {&FreeQty, &ReducedQty, &R2Qty, &Pay1Qty, &Pay2Qty, &Pay3Qty,
                                 &AdultQty, &GCQty, &GAQty, &WorkersQty})
        tray = app.AddStrs(tray, *count);
    TrayQty = tray;
    TrayMilkQty = app.AddStrs(app.AddStrs(tray, MilkQty), AlaQty);
    m_printEntries = n;
}

void MealReport::printPending()
{
    if (m_printEntries < 0)
        return;
    const qint64 n = m_printEntries;
    m_printEntries = -1;
    try {
        Printing::printReport(QStringLiteral("meal report"), false,
                              [this, n](PageGraphics& g) { drawMealReport(g, n); });
    } catch (const std::exception&) {
        // The run is over and kept; only the paper is missing.
        Prompt::message(QStringLiteral("The meal report could not be printed. It can be printed "
                                       "again from the Last Report Manager."),
                        Prompt::Icon::Stop);
    }
}

void MealReport::drawMealReport(PageGraphics& g, qint64 n)
{
    class App& app = App();
    const qint64 H = app.Horizontal;
    const qint64 V = app.Verticle;
    const auto text = [&](const QString& s, qint64 x, qint64 y) { g.drawText(s, x + H, y + V); };
    const auto right = [&](const QString& s, qint64 x, qint64 y) {
        Printing::PrintLeft(&g, s, x + H, y + V);
    };
    g.setTextFont(QStringLiteral("Helvetica"));
    g.setTextSize(10);
    g.setBold(true);
    text(app.ReportName + (isTrial() ? QStringLiteral(". . . . This a trial report not to be "
                                                      "used as an official report")
                                     : QString()),
         10, 10);
    text(app.SchoolName, 10, 22);
    g.setBold(false);
    text(app.DateLongDate + QStringLiteral("  ") + app.DateLongTime + QString(10, u' ') +
             QString::number(n) + QStringLiteral(" Entries"),
         10, 34);

    // The categories: count and money.
    g.setBold(true);
    text(QStringLiteral("Category"), 10, 56);
    right(QStringLiteral("Count"), 80, 56);
    right(QStringLiteral("Amount"), 170, 56);
    g.setBold(false);
    const std::tuple<const char*, const QString*, const QString*> rows[] = {
        {"Free", &FreeQty, &FreeAmt},       {"Reduced", &ReducedQty, &ReducedAmt},
        {"Reduced-2", &R2Qty, &R2Amt},      {"Pay 1", &Pay1Qty, &Pay1Amt},
        {"Pay 2", &Pay2Qty, &Pay2Amt},      {"Pay 3", &Pay3Qty, &Pay3Amt},
        {"Adult", &AdultQty, &AdultAmt},    {"Child Guest", &GCQty, &GCAmt},
        {"Adult Guest", &GAQty, &GAAmt},    {"Workers", &WorkersQty, nullptr},
        {"Tray Total", &TrayQty, &TrayAmt}, {"Milk", &MilkQty, &MilkAmt},
        {"Ala Carte", &AlaQty, &AlaAmt},    {"Total", &TrayMilkQty, &TrayMilkAmt},
    };
    qint64 y = 68;
    for (const auto& [label, count, amount] : rows) {
        const bool total = std::string_view(label).find("Total") != std::string_view::npos;
        g.setBold(total);
        text(QLatin1String(label), 10, y);
        right(app.AddStrs(*count, QString()), 80, y);
        if (amount)
            right(app.SDollars(*amount), 170, y);
        y += 12;
    }
    g.setBold(false);

    // Bulk figures, enrolment and charged accounts beside them.
    const std::pair<const char*, QString> side[] = {
        {"Free Workers", FW->text()},
        {"Reduced Workers", RW->text()},
        {"(P1) Paid Workers", PW->text()},
        {"Adult Workers", AW->text()},
        {"(P1) Milk Tickets", MT->text()},
        {"Guest Child", GC->text()},
        {"Guest Adult", GA->text()},
        {"Enrolled Free", EnrolledFree},
        {"Enrolled Reduced", EnrolledReduced},
        {"Enrolled R2", EnrolledR2},
        {"Enrolled Pay 1", EnrolledP1},
        {"Enrolled Pay 2", EnrolledP2},
        {"Enrolled Pay 3", EnrolledP3},
        {"Charged Accounts", QString::number(ChargedAccounts)},
        {"Charged Amount", app.SDollars(ChargedAmount)},
    };
    y = 68;
    for (const auto& [label, value] : side) {
        text(QLatin1String(label), 300, y);
        right(value, 400, y);
        y += 12;
    }

    // The a la carte items sold, by letter.
    y = std::max<qint64>(y, 68 + 12 * qint64(std::size(rows))) + 12;
    g.setBold(true);
    text(QStringLiteral("Ala Carte Items"), 10, y);
    g.setBold(false);
    y += 12;
    for (size_t item = 0; item < 26; ++item) {
        if (AlaCount[item] <= 0)
            continue;
        text(QString(QChar(char16_t(u'A' + item))) + QStringLiteral("  ") + app.AlaItem[item], 10,
             y);
        right(QString::number(AlaCount[item]), 80, y);
        y += 12;
    }

    if (app.trackYesNo) {
        y += 12;
        g.setBold(true);
        text(QStringLiteral("Track Counts"), 10, y);
        g.setBold(false);
        y += 12;
        const char* const codes[] = {"F", "R", "R2", "P1", "P2", "P3", "A", "CG", "AG"};
        for (size_t track = 1; track <= 6; ++track) {
            if (app.TrackNo[track] != 1)
                continue;
            QStringList counts;
            for (size_t status = 1; status <= 9; ++status)
                counts << QLatin1String(codes[status - 1]) + QLatin1Char(' ') +
                              QString::number(accuCount[status][track]);
            text(QStringLiteral("Track ") + QString::number(track) + QStringLiteral(":  ") +
                     counts.join(QStringLiteral("  ")),
                 10, y);
            y += 12;
        }
    }
    g.nextPage();
    app.ReportBody(g, n, n);
}
