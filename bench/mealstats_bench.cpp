// Meal statistics for a List Wizard list of 5,000 accounts on the generated data file: one
// history query per listed account, as the window runs it, beside one grouped raw SQLite query
// over the same accounts and month in the same run.

#include "BenchData.h"

#include "common/Dates.h"
#include "common/SortableListbox.h"
#include "lists/CurrentList.h"
#include "tools/MealStats.h"

#include <benchmark/benchmark.h>

using namespace bench;

namespace {

constexpr int kListed = 5000;
// Every tenth account: spread over the whole file, as a school's list would be.
sqlite3_int64 listedID(int i)
{
    return sqlite3_int64(i) * 10 + 3;
}

void BM_MealStats(benchmark::State& state)
{
    data();
    Dates::setClock([] { return QDateTime(QDate(2022, 3, 15), QTime(9, 0)); });
    SortableListbox wizardList;
    wizardList.setColumnCount(3);
    for (int i = 0; i < kListed; ++i)
        wizardList.AddRow(
            {QString::number(listedID(i)), QStringLiteral("Last"), QStringLiteral("First")});
    CurrentList::setSource([&wizardList] { return &wizardList; });
    MealStats window;
    window.Year->setCurrentText(QStringLiteral("2021"));
    for (auto _ : state)
        window.BeginReport_Action();
    state.counters["accounts"] = double(window.HistList->ListCount());
    state.counters["lunches"] = [&window] {
        qint64 sum = 0;
        for (qint64 row = 0; row < window.HistList->ListCount(); ++row)
            sum += window.HistList->Cell(row, 2).toLongLong();
        return double(sum);
    }();
    CurrentList::setSource({});
    Dates::setClock({});
}
BENCHMARK(BM_MealStats)->Unit(benchmark::kMillisecond);

void BM_RawSqliteMealStats(benchmark::State& state)
{
    DataFile& file = data();
    sqlite3* db = nullptr;
    check(sqlite3_open(file.path.toUtf8().constData(), &db), db, "open");
    exec(db, "CREATE TEMP TABLE listed (id INTEGER PRIMARY KEY)");
    {
        Statement add(db, "INSERT INTO temp.listed (id) VALUES (?)");
        for (int i = 0; i < kListed; ++i)
            add.bind(1, listedID(i)).run();
    }
    Statement counts(db, "SELECT h.HistoryID, upper(h.Trans), count(*), total(h.Amount) "
                         "FROM temp.listed l CROSS JOIN History h ON h.HistoryID = l.id "
                         "WHERE h.TransDate LIKE '2021-03%' GROUP BY 1, 2");
    sqlite3_int64 rows = 0;
    for (auto _ : state) {
        rows = 0;
        while (counts.step() == SQLITE_ROW) {
            rows += sqlite3_column_int64(counts.get(), 2);
            benchmark::DoNotOptimize(sqlite3_column_double(counts.get(), 3));
        }
        sqlite3_reset(counts.get());
    }
    state.counters["lunches"] = double(rows);
    sqlite3_close(db);
}
BENCHMARK(BM_RawSqliteMealStats)->Unit(benchmark::kMillisecond);

} // namespace
