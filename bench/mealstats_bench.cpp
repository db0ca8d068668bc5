// Meal statistics for a List Wizard list of 5,000 accounts on the generated data file: one
// history query per listed account, as the window runs it, its rows counted and summed by code
// and the window's list filled; beside raw SQLite doing the same, measured in turn.

#include "BenchData.h"

#include "common/Dates.h"
#include "common/SortableListbox.h"
#include "lists/CurrentList.h"
#include "tools/MealStats.h"

#include <array>
#include <cmath>

using namespace bench;

namespace {

constexpr int kListed = 5000;
// Every tenth account: spread over the whole file, as a school's list would be.
sqlite3_int64 listedID(int i)
{
    return sqlite3_int64(i) * 10 + 3;
}

// The money cell of a sum of cents, as the window shows it: "$12.50", "$.00", "-$2.50".
QString sumCell(qint64 cents)
{
    const qint64 whole = std::llabs(cents) / 100;
    QString text = cents < 0 ? QStringLiteral("-$") : QStringLiteral("$");
    if (whole > 0)
        text += QString::number(whole);
    const qint64 part = std::llabs(cents) % 100;
    return text + QLatin1Char('.') + QLatin1Char(char('0' + part / 10)) +
           QLatin1Char(char('0' + part % 10));
}

// The window run over the list, beside raw SQLite: for each listed account, in the list's
// order, the same query of its history rows of the month by one prepared statement, each row's
// code counted and its amount summed in cents, the account's fourteen cells made, and the rows
// put into a plain list in one batch.
Sides mealStats()
{
    data();
    Dates::setClock([] { return QDateTime(QDate(2022, 3, 15), QTime(9, 0)); });
    auto wizardList = std::make_shared<SortableListbox>();
    wizardList->setColumnCount(3);
    for (int i = 0; i < kListed; ++i)
        wizardList->AddRow(
            {QString::number(listedID(i)), QStringLiteral("Last"), QStringLiteral("First")});
    CurrentList::setSource([list = wizardList.get()] { return list; });
    auto window = std::shared_ptr<MealStats>(new MealStats, [](MealStats* made) {
        CurrentList::setSource({});
        Dates::setClock({});
        delete made;
    });
    window->Year->setCurrentText(QStringLiteral("2021"));
    Side figure{[window, wizardList] { window->BeginReport_Action(); }};

    struct Raw {
        explicit Raw(const QString& path)
            : db(path), rows(db, "SELECT rowid, Amount, Trans FROM History WHERE HistoryID = ? "
                                 "AND TransDate LIKE ? ESCAPE '\\'")
        {}
        RawDb db;
        Statement rows;
        PlainModel model{14};
    };
    auto raw = std::make_shared<Raw>(data().path);
    Side bound{[raw] {
        static const char codes[] = {'L', 'B', 'S', 'M', 'A', 'D'};
        PlainModel::Columns cells(14);
        for (int i = 0; i < kListed; ++i) {
            std::array<qint64, 6> counts{};
            std::array<qint64, 6> sums{};
            const std::string id = std::to_string(listedID(i));
            raw->rows.bind(1, id).bind(2, "2021-03%");
            while (raw->rows.step() == SQLITE_ROW) {
                const auto* trans =
                    reinterpret_cast<const char*>(sqlite3_column_text(raw->rows.get(), 2));
                if (!trans || !trans[0] || trans[1])
                    continue;
                for (size_t c = 0; c < 6; ++c) {
                    if (std::toupper(trans[0]) == codes[c]) {
                        ++counts[c];
                        sums[c] += std::llround(std::atof(reinterpret_cast<const char*>(
                                                    sqlite3_column_text(raw->rows.get(), 1))) *
                                                100);
                        break;
                    }
                }
            }
            sqlite3_reset(raw->rows.get());
            cells[0].push_back(QString::fromStdString(id));
            cells[1].push_back(QStringLiteral("First Last"));
            for (size_t c = 0; c < 6; ++c) {
                cells[2 + 2 * c].push_back(QString::number(counts[c]));
                cells[3 + 2 * c].push_back(sumCell(sums[c]));
            }
        }
        raw->model.replace(std::move(cells));
    }};
    // The same cells, row by row.
    const auto same = [window, raw]() -> std::string {
        const PlainModel::Columns& cells = raw->model.columns();
        if (window->HistList->ListCount() != qint64(cells[0].size()))
            return "the window listed " + std::to_string(window->HistList->ListCount()) +
                   " accounts";
        static const int order[] = {2, 4, 6, 8, 10, 12}; // L B S M A D in the window
        for (qint64 row = 0; row < window->HistList->ListCount(); ++row) {
            for (int c = 0; c < 6; ++c) {
                if (window->HistList->Cell(row, order[c]) != cells[size_t(order[c])][size_t(row)] ||
                    window->HistList->Cell(row, order[c] + 1) !=
                        cells[size_t(order[c] + 1)][size_t(row)])
                    return "row " + std::to_string(row) + " differs";
            }
        }
        return {};
    };
    return {figure, bound, same};
}

[[maybe_unused]] const bool statsPair = pair({"MealStats", "meal statistics", kListed, mealStats});

} // namespace
