// The meal report run's files: the report-run backup of the list and the last meal report
// file.

#include "reports/MealReport.h"

#include "app/App.h"
#include "common/Dates.h"
#include "common/Money.h"
#include "common/Printing.h"
#include "common/Prompt.h"
#include "common/SavedText.h"
#include "reports/DepositFiles.h"
#include "reports/ReportRuns.h"

#include <cmath>
#include <utility>

// Any code but "L" and "S" counts as breakfast, the same split mealEntry makes when it picks the
// counter to raise. The name is also what the meal's price is looked up by.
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
    // The run calls this before it takes the entries out of the queue, so the list is backed up
    // first. On false the caller rolls the run back and quits.
    class App& app = App();
    app.RestoreDate();
    const QString kind =
        m_which.left(1) + (app.ActLike > 0 ? QString::number(app.ActLike) : QString());
    if (DepositFiles::written(DepositFiles::writeList(
            QStringLiteral("RptBackup"), m_which.section(QLatin1Char(' '), 0, 0) + QLatin1Char('-'),
            kind, m_entries)))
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
    // Only gathers the path and the lines; writeSavedReport writes them once the run stands. It
    // reads the window's fields and the final totals, so it has to come after the bulk amounts are
    // added and before the window closes.
    class App& app = App();
    app.RestoreDate();
    // Windows allows no colon in a file name, so a time such as 12:30:05 becomes 12_30_05.
    const QString name =
        Dates::sqlDateTime(app.TodaysDate).replace(QLatin1Char(':'), u'_') + QStringLiteral(".txt");
    const QString folder = app.WhichLastReport == 1   ? QStringLiteral("Lunch")
                           : app.WhichLastReport == 2 ? QStringLiteral("Breakfast")
                                                      : QStringLiteral("Snack");
    const auto money = [&app](const QString& amount) { return app.SDollars(amount); };
    const auto sum = [&app](const QString& a, const QString& b) { return app.AddStrs(a, b); };

    // The values go out without labels, so the order of the lines from here on is the file's
    // format.
    QStringList lines{app.DateShortDate, app.DateLongDate, app.DateLongTime, app.Which};
    lines << FreeQty << ReducedQty << R2Qty << Pay1Qty << Pay2Qty << Pay3Qty << AdultQty << GCQty
          << GAQty << MilkQty << AlaQty << TrayQty << TrayMilkQty;
    for (const QString* amount :
         {&FreeAmt, &ReducedAmt, &R2Amt, &Pay1Amt, &Pay2Amt, &Pay3Amt, &AdultAmt, &GCAmt, &GAAmt,
          &MilkAmt, &AlaAmt, &TrayAmt, &TrayMilkAmt})
        lines << money(*amount);
    lines << FW->text() << RW->text() << PW->text() << AW->text() << MT->text();
    // Workers' meals are added to the free, reduced and pay 1 counts: 2 workers and 40 free meals
    // give 42. The other three have no worker field and are summed with an empty text.
    const QStringList qualifying{sum(FW->text(), FreeQty), sum(RW->text(), ReducedQty),
                                 sum(R2Qty, QString()),    sum(PW->text(), Pay1Qty),
                                 sum(Pay2Qty, QString()),  sum(Pay3Qty, QString())};
    lines << qualifying;
    const std::array<QString*, 6> enrolled{&EnrolledFree, &EnrolledReduced, &EnrolledR2,
                                           &EnrolledP1,   &EnrolledP2,      &EnrolledP3};
    // The pointers reach the members themselves, so an empty enrolment stays "0" after this method
    // too.
    for (QString* count : enrolled) {
        if (count->isEmpty())
            *count = QStringLiteral("0");
    }
    for (size_t i = 0; i < enrolled.size(); ++i) {
        // With 42 meals and 120 enrolled the ratio is 0.35. Division by zero gives infinity or no
        // number, and both are caught below. From index 4, pay 2 and pay 3, a ratio under 0.01
        // also becomes 0, as 1 of 200 would.
        double ratio =
            Money::readNumber(qualifying.at(qsizetype(i))) / Money::readNumber(*enrolled[i]);
        // No enrolment gives no ratio: it reads as 0, as the printed report shows it.
        if (!std::isfinite(ratio) || (i >= 4 && ratio < 0.01))
            ratio = 0;
        lines << money(QString::number(ratio, 'f', 6));
    }
    // This total takes in adults and guests, which have no ratio above.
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
    // Two lines for each letter A to Z; AlaCount has spare places beyond them that are left out.
    for (size_t item = 0; item < 26; ++item)
        lines << app.AlaItem[item] << QString::number(AlaCount[item]);
    lines << QString::number(n);
    // The count above is n even if Work holds fewer rows, as the loop stops at its end.
    for (qint64 row = 1; row <= n && row < qint64(app.Work.size()); ++row) {
        const auto& line = app.Work[size_t(row)];
        lines << line[1] << line[2] << line[3] << line[4];
    }
    // Track by track, ten lines each, 70 in all. Status row 0, which collects unknown status
    // codes, is not written.
    for (size_t track = 0; track <= 6; ++track) {
        for (size_t status = 1; status <= 10; ++status)
            lines << QString::number(accuCount[status][track]);
    }

    m_savedReport = {app.ExternalsLocation + folder + QLatin1Char('/') + name, lines};
}

// Called from endRun once the run is known to stand, before its messages are shown.
void MealReport::writeSavedReport()
{
    if (m_savedReport.path.isEmpty())
        return;
    // The exchange empties m_savedReport, so a second call finds no path and writes nothing. The
    // path and bytes stay in m_writtenReport until the run ends.
    m_writtenReport = std::exchange(m_savedReport, {});
    m_writtenReport.bytes = SavedText::lineBytes(m_writtenReport.lines);
    m_writtenReport.lines.clear();
    ReportRuns::saveLastReport(m_writtenReport.path, {m_writtenReport.bytes},
                               QStringLiteral("Meal"));
}
