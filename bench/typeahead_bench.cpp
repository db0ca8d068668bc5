// The type-ahead searches under load, on the generated data file of 50,000 students: one key
// of the Family Manager's student search and of the deposit window's finder, from the key to
// the list painted, for a key that lists every student and one that narrows the list to a
// screenful (typeAheadKey); beside them their raw bound, the same rows found by one prepared
// SQLite statement into plain vectors, measured in the same run. The register's picker and the
// Account Manager's search are measured the same way beside their windows' other benchmarks
// (posting_bench.cpp, accountmanager_bench.cpp). BM_FindStudents times the store's part alone.

#include "BenchData.h"

#include "accounts/Deposit.h"
#include "accounts/Families.h"
#include "store/RecordSet.h"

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

void BM_FamilyStudentSearchKey(benchmark::State& state, const char* typed, const char* key,
                               int rows)
{
    Families& window = *office().families;
    typeAheadKey(
        state, window.FindStudent, window.ListAccounts,
        [&window](const QString& k) { return window.FindStudent_KeyDown(k); }, typed, key, rows);
}
BENCHMARK_CAPTURE(BM_FamilyStudentSearchKey, every_student, "", "L", kStudents)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FamilyStudentSearchKey, screenful, "Last99", "6", 50)
    ->Unit(benchmark::kMillisecond);

void BM_DepositFinderKey(benchmark::State& state, const char* typed, const char* key, int rows)
{
    Deposit& window = *office().deposit;
    typeAheadKey(
        state, window.FindName, window.StudentList,
        [&window](const QString& k) { return window.FindName_KeyDown(k); }, typed, key, rows);
}
BENCHMARK_CAPTURE(BM_DepositFinderKey, every_student, "", "L", kStudents)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DepositFinderKey, screenful, "Last99", "6", 50)->Unit(benchmark::kMillisecond);

// The first key after a write to the data file (a deposit saved, another station's change):
// the names are read again before the key is answered.
void BM_DepositFinderKeyAfterWrite(benchmark::State& state)
{
    Deposit& window = *office().deposit;
    DbConnection& db = *App().RDB->RBData;
    qint64 written = 0;
    const auto write = [&] {
        db.execute(QStringLiteral("UPDATE Students SET Extra = ? WHERE ID = 1"),
                   {QString::number(++written)});
    };
    typeAheadKey(
        state, window.FindName, window.StudentList,
        [&window](const QString& k) { return window.FindName_KeyDown(k); }, "Last99", "6", 50,
        write);
}
BENCHMARK(BM_DepositFinderKeyAfterWrite)->Unit(benchmark::kMillisecond);

// The first key after this station renamed one student: that name changes, the others are
// kept. The name is put back afterwards: other benchmarks read it.
void BM_DepositFinderKeyAfterRename(benchmark::State& state)
{
    Deposit& window = *office().deposit;
    DbConnection& db = *App().RDB->RBData;
    const auto before = db.select(QStringLiteral("SELECT First FROM Students WHERE ID = 1"));
    const QVariant first = before && before->rowCount() > 0 ? before->rows()[0][0] : QVariant();
    qint64 written = 0;
    const auto rename = [&] {
        db.execute(QStringLiteral("UPDATE Students SET First = ? WHERE ID = 1"),
                   {QStringLiteral("First1.") + QString::number(++written % 2)});
    };
    typeAheadKey(
        state, window.FindName, window.StudentList,
        [&window](const QString& k) { return window.FindName_KeyDown(k); }, "Last99", "6", 50,
        rename);
    db.execute(QStringLiteral("UPDATE Students SET First = ? WHERE ID = 1"), {first});
}
BENCHMARK(BM_DepositFinderKeyAfterRename)->Unit(benchmark::kMillisecond);

// The store's part of a key alone, without the list: the students found in the names kept in
// memory, handed over as the rows the list is filled from.
void BM_FindStudents(benchmark::State& state, const char* text, int rows)
{
    data();
    KVB& store = *App().RDB;
    const NameIndex::Search search{QString::fromUtf8(text)};
    qsizetype found = 0;
    for (auto _ : state) {
        const auto read = store.FindStudents(search);
        found = read ? read->rowCount() : -1;
    }
    if (found != rows)
        state.SkipWithError("the search did not find the students expected");
    state.counters["rows"] = double(found);
}
BENCHMARK_CAPTURE(BM_FindStudents, every_student, "L", kStudents)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindStudents, screenful, "Last996", 50)->Unit(benchmark::kMillisecond);

void BM_RawTypeAheadKey(benchmark::State& state, const char* pattern)
{
    rawTypeAheadKey(state, pattern);
}
BENCHMARK_CAPTURE(BM_RawTypeAheadKey, every_student, "L%")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RawTypeAheadKey, screenful, "Last996%")->Unit(benchmark::kMillisecond);

} // namespace
