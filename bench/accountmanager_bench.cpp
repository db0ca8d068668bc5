// The Account Manager's opening on the generated data file: the window built, opened and its
// list filled with all 50,000 students in last-name order, then closed; beside it, the same
// SELECT by one prepared SQLite statement put into a plain QTreeWidget in one batch, measured
// in the same run.

#include "BenchData.h"
#include "accounts/Data.h"
#include "app/Menu.h"

#include <QApplication>
#include <QTreeWidget>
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
    sqlite3* db = nullptr;
    check(sqlite3_open(data().path.toUtf8().constData(), &db), db, "open");
    QTreeWidget list;
    list.setColumnCount(3);
    {
        Statement students(db, "SELECT ID, Last, First FROM Students WHERE ID > 0 ORDER BY Last");
        const auto text = [&students](int column) {
            return QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(students.get(), column)));
        };
        for (auto _ : state) {
            list.clear();
            QList<QTreeWidgetItem*> rows;
            while (students.step() == SQLITE_ROW)
                rows << new QTreeWidgetItem(QStringList{text(0), text(1), text(2)});
            sqlite3_reset(students.get());
            list.addTopLevelItems(rows);
        }
    }
    state.counters["rows"] = double(list.topLevelItemCount());
    sqlite3_close(db);
}
BENCHMARK(BM_RawAccountList)->Unit(benchmark::kMillisecond);

} // namespace
