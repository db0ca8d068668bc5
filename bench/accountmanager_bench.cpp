// The Account Manager's opening on the generated data file: the window built, opened and its
// list filled with all 50,000 students in last-name order, then closed; beside it, the same
// SELECT by one prepared SQLite statement put into a plain QTreeWidget in one batch, measured
// in the same run.

#include "BenchData.h"
#include "accounts/Data.h"
#include "app/Menu.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

using namespace bench;

void BM_AccountManagerOpening(benchmark::State& state)
{
    data();
    App().MenuBar = Menu();
    qint64 listed = 0;
    for (auto _ : state) {
        Data* window = Data::shared();
        listed = window->ListAccounts->ListCount();
        window->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (listed != kStudents)
        state.SkipWithError("not every student was listed");
    state.counters["rows"] = double(listed);
}
BENCHMARK(BM_AccountManagerOpening)->Unit(benchmark::kMillisecond);

void BM_RawAccountList(benchmark::State& state)
{
    rawStudentList(state);
}
BENCHMARK(BM_RawAccountList)->Unit(benchmark::kMillisecond);

} // namespace
