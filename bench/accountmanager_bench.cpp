// The Account Manager on the generated data file: its opening (the window built, opened and its
// list filled with all 50,000 students in last-name order, then closed), one key of its name
// search, and its "Free" listing with the marking of every student whose application does not
// back the status; beside each, the same SELECTs by prepared SQLite statements with the rows put
// into a plain QTreeWidget in one batch, measured in the same run.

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
    rawStudentList(state);
}
BENCHMARK(BM_RawAccountList)->Unit(benchmark::kMillisecond);

// The window as the office keeps it open, its list filled; it lives until the process ends.
Data& openWindow()
{
    static Data* window = [] {
        data();
        App().MenuBar = Menu();
        return Data::shared();
    }();
    return *window;
}

// One key of the name search, from the key to the list painted (typeAheadKey).
void BM_AccountManagerSearchKey(benchmark::State& state, const char* typed, const char* key,
                                int rows)
{
    Data& window = openWindow();
    typeAheadKey(
        state, window.FindName, window.ListAccounts,
        [&window](const QString& k) { return window.FindName_KeyDown(k); }, typed, key, rows);
}
BENCHMARK_CAPTURE(BM_AccountManagerSearchKey, every_student, "", "L", kStudents)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AccountManagerSearchKey, screenful, "Last99", "6", 50)
    ->Unit(benchmark::kMillisecond);

// A listing's raw side: the SELECT bound with `pattern`, in last-name order, its rows added in
// one batch; with `check`, the current-year application query run once per listed student and
// the row tagged when it does not back the status.
void rawListing(benchmark::State& state, const char* select, const char* pattern, bool check)
{
    sqlite3* db = nullptr;
    bench::check(sqlite3_open(data().path.toUtf8().constData(), &db), db, "open");
    QTreeWidget list;
    list.setColumnCount(3);
    list.show();
    {
        Statement students(db, select);
        Statement backing(db, "SELECT ApplicationStatus FROM Application WHERE ApplicationLink = ? "
                              "AND ApplicationYear = ? ORDER BY ApplicationDate DESC, rowid DESC "
                              "LIMIT 1");
        for (auto _ : state) {
            list.clear();
            sqlite3_bind_text(students.get(), 1, pattern, -1, SQLITE_STATIC);
            QList<QTreeWidgetItem*> rows;
            while (students.step() == SQLITE_ROW) {
                const auto text = [&students](int column) {
                    return QString::fromUtf8(
                        reinterpret_cast<const char*>(sqlite3_column_text(students.get(), column)));
                };
                rows.append(new QTreeWidgetItem({text(0), text(1), text(2)}));
            }
            sqlite3_reset(students.get());
            list.addTopLevelItems(rows);
            if (!check)
                continue;
            for (QTreeWidgetItem* row : std::as_const(rows)) {
                const QByteArray id = row->text(0).toUtf8();
                sqlite3_bind_text(backing.get(), 1, id.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(backing.get(), 2, "2025-2026", -1, SQLITE_STATIC);
                const bool backed =
                    backing.step() == SQLITE_ROW &&
                    QString::fromUtf8(reinterpret_cast<const char*>(
                        sqlite3_column_text(backing.get(), 0))) == QLatin1String("F");
                sqlite3_reset(backing.get());
                if (!backed)
                    row->setData(0, Qt::UserRole, QStringLiteral("X"));
            }
        }
    }
    state.counters["rows"] = double(list.topLevelItemCount());
    sqlite3_close(db);
}

void BM_RawSearchKey(benchmark::State& state)
{
    rawListing(state,
               "SELECT ID, Last, First FROM Students WHERE Last LIKE ? ESCAPE '\\' ORDER BY Last",
               "L%", false);
}
BENCHMARK(BM_RawSearchKey)->Unit(benchmark::kMillisecond);

void BM_AccountManagerFreeListing(benchmark::State& state)
{
    Data& window = openWindow();
    for (auto _ : state)
        window.ShowStatus_Action(0);
    state.counters["rows"] = double(window.ListAccounts->ListCount());
}
BENCHMARK(BM_AccountManagerFreeListing)->Unit(benchmark::kMillisecond);

void BM_RawFreeListing(benchmark::State& state)
{
    rawListing(state,
               "SELECT ID, Last, First FROM Students WHERE Status LIKE ? ESCAPE '\\' "
               "ORDER BY Last",
               "F%", true);
}
BENCHMARK(BM_RawFreeListing)->Unit(benchmark::kMillisecond);

} // namespace
