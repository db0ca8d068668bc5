// The year-end carry-over on the generated data file: one "Year End Balance" history row for
// each of the 50,000 students, through the store, beside raw SQLite reading the students and
// writing the same rows with one prepared insert in the same run. Each pass writes inside one
// transaction and undoes it, so every pass starts from the same file.

#include "BenchData.h"

#include "common/Dates.h"
#include "store/KVB.h"
#include "store/StoreTransaction.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace bench;

namespace {

void BM_YearEndCarryOver(benchmark::State& state)
{
    data();
    KVB& store = *App().RDB;
    for (auto _ : state) {
        StoreTransaction pass(store.RBData.get(), QStringLiteral("bench"));
        if (!store.PostHistoryStudentBalance())
            state.SkipWithError("the carry-over failed");
        pass.rollback();
    }
    state.counters["rows"] = kStudents;
}
BENCHMARK(BM_YearEndCarryOver)->Unit(benchmark::kMillisecond);

void BM_RawSqliteCarryOver(benchmark::State& state)
{
    DataFile& file = data();
    sqlite3* db = nullptr;
    check(sqlite3_open(file.path.toUtf8().constData(), &db), db, "open");
    const std::string today = Dates::sqlDate(Dates::today()).toStdString();
    for (auto _ : state) {
        exec(db, "BEGIN");
        Statement students(db, "SELECT ID, Balance, Status FROM Students");
        Statement insert(db, "INSERT INTO History (Amount, Balance, HistoryID, Trans, MealDate, "
                             "AlaCarte, TransNumber, TransDate, Eligibility) VALUES (?, ?, ?, "
                             "'Year End Balance', ?, '', 0, ?, ?)");
        const std::string now = Dates::sqlDateTime(Dates::now()).toStdString();
        while (students.step() == SQLITE_ROW) {
            sqlite3_stmt* row = students.get();
            char amount[32];
            std::snprintf(amount, sizeof amount, "%.2f", sqlite3_column_double(row, 1));
            const char* status = reinterpret_cast<const char*>(sqlite3_column_text(row, 2));
            const std::string eligibility =
                status && *status ? std::string(1, char(std::toupper(*status))) : std::string();
            insert.bind(1, amount)
                .bind(2, amount)
                .bind(3, std::to_string(sqlite3_column_int64(row, 0)))
                .bind(4, today)
                .bind(5, now)
                .bind(6, eligibility)
                .run();
        }
        exec(db, "ROLLBACK");
    }
    state.counters["rows"] = kStudents;
    sqlite3_close(db);
}
BENCHMARK(BM_RawSqliteCarryOver)->Unit(benchmark::kMillisecond);

} // namespace
