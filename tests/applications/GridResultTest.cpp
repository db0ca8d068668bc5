// What the application month grid shows, compared with the expected file: every cell, its
// boldness and each row's tag, for students with many entries (several in a month, the same
// date twice, dates that are no date, entries of other years, links that name no student or a
// student by another spelling of the number), for the whole file and for one track. A faster
// grid must show exactly this.

#include "store/ApplicationFixture.h"

#include "common/TextGrid.h"
#include "support/StoredState.h"

namespace {

class GridResultTest : public ApplicationFixture {};

TEST_F(GridResultTest, TheMonthGrid)
{
    exec(QStringLiteral("BEGIN"));
    for (int i = 1; i <= 40; ++i)
        student(100 + i, QStringLiteral("Last%1").arg(i % 6), i % 3 ? "F" : "R", 1 + i % 3);
    const char* const methods[] = {"INCOME", "11-Income", "DC", "Categorical", ""};
    const char* const statuses[] = {"F", "R", "P1", "f", ""};
    for (int n = 0; n < 200; ++n) {
        const int link = n % 47 == 0 ? 999 : 101 + (n * 11) % 40;
        const QString date = n % 29 == 0   ? QStringLiteral("soon")
                             : n % 31 == 0 ? QStringLiteral("2021-13-01")
                                           : QStringLiteral("%1-%2-%3")
                                                 .arg(n % 12 < 6 ? 2021 : 2022)
                                                 .arg(n % 12 < 6 ? 7 + n % 12 : 1 + n % 12 - 6, 2,
                                                      10, QLatin1Char('0'))
                                                 .arg(1 + n % 5 * 6, 2, 10, QLatin1Char('0'));
        entry(n % 23 == 0 ? QStringLiteral("0%1").arg(link) : QString::number(link), date,
              QLatin1String(statuses[n % 5]), QLatin1String(methods[n % 5]),
              n % 17 == 0 ? QStringLiteral("2020-2021") : QStringLiteral("2021-2022"));
    }
    exec(QStringLiteral("COMMIT"));
    TextGrid grid({"Name", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC", "JAN", "FEB", "MAR", "APR",
                   "MAY", "JUN"});
    QString text;
    for (const std::optional<qint64> track : {std::optional<qint64>(), std::optional<qint64>(2)}) {
        store().ApplicationAnalyze(grid, QStringLiteral("2021-2022"), track);
        text += QStringLiteral("==== track ") +
                (track ? QString::number(*track) : QStringLiteral("all")) + QLatin1Char('\n');
        for (int row = 0; row < grid.rows(); ++row) {
            QStringList cells{grid.rowTag(row).toString()};
            for (int c = 0; c < grid.columns(); ++c)
                cells << grid.cell(row, c) + (grid.bold(row, c) ? QStringLiteral("*") : QString());
            text += cells.join(QLatin1Char('|')) + QLatin1Char('\n');
        }
        text += QStringLiteral("== current student ") + app().ID + QLatin1Char(' ') + app().Last +
                QLatin1Char('\n');
    }
    StoredState::expectGolden(text, "applications/golden/month-grid.txt");
}

} // namespace
