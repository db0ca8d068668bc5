// The type-ahead searches under load: one key in the Family Manager's student search and in
// the deposit window's finder refills its list with every student whose last name begins
// with the text, on the generated data file of 50,000 students; beside them the same select
// as raw SQLite with the rows added to a list in one batch, measured in the same run.

#include "BenchData.h"

#include "accounts/Deposit.h"
#include "accounts/Families.h"

#include <QApplication>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

using namespace bench;

namespace {

// The windows as the office has them open: shown, their lists filled. They live until the
// process ends (after the application object, so they are never deleted).
struct Office {
    Families* families = nullptr;
    Deposit* deposit = nullptr;

    Office()
    {
        data();
        families = new Families;
        families->show();
        deposit = new Deposit;
        deposit->show();
        QApplication::processEvents();
    }
};

Office& office()
{
    static Office one;
    return one;
}

// Every student's last name begins with "L": the key refills the list with all 50,000.
void BM_FamilyStudentSearchKey(benchmark::State& state)
{
    Families& window = *office().families;
    for (auto _ : state) {
        window.FindStudent->clear();
        window.FindStudent_KeyDown(QStringLiteral("L"));
    }
    state.counters["rows"] = window.ListAccounts->ListCount();
}
BENCHMARK(BM_FamilyStudentSearchKey)->Unit(benchmark::kMillisecond);

void BM_DepositFinderKey(benchmark::State& state)
{
    Deposit& window = *office().deposit;
    for (auto _ : state) {
        window.FindName->clear();
        window.FindName_KeyDown(QStringLiteral("L"));
    }
    state.counters["rows"] = window.StudentList->ListCount();
}
BENCHMARK(BM_DepositFinderKey)->Unit(benchmark::kMillisecond);

// The same select, its rows made into list rows and added to a shown list in one batch.
void BM_RawSqliteSearchKey(benchmark::State& state)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(data().path.toUtf8().constData(), &db), db, "open");
    sqlite3_stmt* select = nullptr;
    check(sqlite3_prepare_v2(db,
                             "Select rowid, ID, Last, First from Students where Last LIKE ? "
                             "order by Last",
                             -1, &select, nullptr),
          db, "prepare");
    QTreeWidget list;
    list.setColumnCount(3);
    list.show();
    for (auto _ : state) {
        list.clear();
        sqlite3_bind_text(select, 1, "L%", -1, SQLITE_STATIC);
        QList<QTreeWidgetItem*> rows;
        while (sqlite3_step(select) == SQLITE_ROW) {
            const auto text = [&](int column) {
                return QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(select, column)));
            };
            rows.append(new QTreeWidgetItem({text(1), text(2), text(3)}));
        }
        sqlite3_reset(select);
        list.addTopLevelItems(rows);
    }
    state.counters["rows"] = list.topLevelItemCount();
    sqlite3_finalize(select);
    sqlite3_close(db);
}
BENCHMARK(BM_RawSqliteSearchKey)->Unit(benchmark::kMillisecond);

} // namespace
