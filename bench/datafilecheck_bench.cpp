// The start-up's look at the generated data file (50,000 students, 1,000,000 history rows):
// its header, the tables and columns the program needs, its schema against the program's own
// and the quick check of its structure (the whole check runs in the background after start),
// beside raw SQLite running the same quick check on a read-only connection.

#include "BenchData.h"
#include "store/DataFileCheck.h"

#include <benchmark/benchmark.h>

namespace {

using namespace bench;

void BM_DataFileCheck(benchmark::State& state)
{
    const QString path = data().path;
    for (auto _ : state) {
        if (DataFileCheck::inspect(path).kind != DataFileCheck::Kind::Sound)
            state.SkipWithError("the data file was not found sound");
    }
}
BENCHMARK(BM_DataFileCheck)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RawQuickCheck(benchmark::State& state)
{
    const QByteArray path = data().path.toUtf8();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        check(sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
        {
            Statement quick(db, "PRAGMA quick_check");
            quick.step();
            const auto* answer = reinterpret_cast<const char*>(sqlite3_column_text(quick.get(), 0));
            if (std::string(answer) != "ok")
                state.SkipWithError("the quick check failed");
        }
        sqlite3_close(db);
    }
}
BENCHMARK(BM_RawQuickCheck)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
