// The meal report's list of 5,000 pending lunches on the generated data file: the store's
// list load into the window's entry list, in one batch, beside the same rows read with raw
// SQLite and added to a plain Qt tree list in the same run.

#include "BenchData.h"

#include "common/Dates.h"
#include "common/SortableListbox.h"
#include "reports/MealReport.h"

#include <QTreeWidget>
#include <benchmark/benchmark.h>

using namespace bench;

namespace {

// The lunch report window, opened once on the generated data file.
MealReport& lunchReport()
{
    static MealReport* report = [] {
        DataFile& file = data();
        ensurePending(file);
        Dates::setClock([] { return QDateTime(QDate(2022, 4, 7), QTime(14, 0)); });
        class App& app = App();
        app.SetExternals();
        app.Which = QStringLiteral("Lunch Report");
        app.loadingBackup = false;
        app.RebuildMealFlag = false;
        return new MealReport;
    }();
    return *report;
}

// The list read again from the store: the pending rows of the kind, one list row each.
void BM_MealReportList(benchmark::State& state)
{
    MealReport& report = lunchReport();
    for (auto _ : state)
        report.Refresh_Action(0);
    state.counters["listed"] = double(report.cTable->ListCount());
}
BENCHMARK(BM_MealReportList)->Unit(benchmark::kMillisecond);

void BM_RawSqliteMealList(benchmark::State& state)
{
    DataFile& file = data();
    ensurePending(file);
    sqlite3* db = nullptr;
    check(sqlite3_open(file.path.toUtf8().constData(), &db), db, "open");
    QTreeWidget list;
    list.setColumnCount(9);
    {
        Statement rows(db, "SELECT rowid, MealID, MealName, MealAmt, MealDate, MealTrans, "
                           "TransNumber, AlaCarte, MealType FROM Meal WHERE MealType LIKE 'L%' "
                           "ORDER BY MealDate, TransNumber, rowid");
        for (auto _ : state) {
            list.clear();
            QList<QTreeWidgetItem*> items;
            while (rows.step() == SQLITE_ROW) {
                QStringList cells;
                for (int c = 1; c <= 8; ++c)
                    cells << QString::fromUtf8(
                        reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), c)));
                auto* item = new QTreeWidgetItem(cells);
                item->setData(0, Qt::UserRole, sqlite3_column_int64(rows.get(), 0));
                items << item;
            }
            sqlite3_reset(rows.get());
            list.addTopLevelItems(items);
        }
    }
    sqlite3_close(db);
    state.counters["listed"] = double(list.topLevelItemCount());
}
BENCHMARK(BM_RawSqliteMealList)->Unit(benchmark::kMillisecond);

// A final lunch report run over the 5,000 pending lunches, from CONTINUE to the closed window:
// lock, backup file, deletion, charges and history rows, summary row, last report file and
// the printout (to a recording painter). BM_RawSqlitePostLunches makes the same writes.
void BM_MealReportRun(benchmark::State& state)
{
    DataFile& file = data();
    class App& app = App();
    Dates::setClock({});
    qint64 listed = 0;
    timeReportRuns(
        state,
        [&] {
            sqlite3* db = nullptr;
            check(sqlite3_open(file.path.toUtf8().constData(), &db), db, "open");
            exec(db, "DELETE FROM Meal WHERE MealType LIKE 'L%'");
            queuePending(db);
            sqlite3_close(db);
            app.Which = QStringLiteral("Lunch Report");
            app.loadingBackup = app.RebuildMealFlag = false;
            auto* report = new MealReport;
            listed = report->cTable->ListCount();
            return report;
        },
        [](MealReport& report) { report.ContinueMealReport_Action(); });
    state.counters["entries"] = double(listed);
}
BENCHMARK(BM_MealReportRun)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
