// The List Wizard's "Change Status to P1" over 50,000 listed students on the generated data
// file (each student's status and its "CS" history row, every account all or nothing), beside
// a raw SQLite baseline in the same run: the same updates and inserts, prepared, in one
// transaction. Each run's changes are undone afterwards, outside the timing, so the other
// benchmarks see the data file as generated.

#include "BenchData.h"

#include "lists/Lists.h"

#include <benchmark/benchmark.h>

using namespace bench;

namespace {

// Every student of the data file as a List Wizard student row.
std::vector<QStringList> listedStudents()
{
    std::vector<QStringList> rows;
    rows.reserve(kStudents);
    for (int id = 1; id <= kStudents; ++id) {
        QStringList cells(KVB::kListColumns, QString());
        cells[0] = QString::number(id);
        cells[1] = QStringLiteral("Last") + QString::number(id % 997);
        cells[2] = QStringLiteral("First") + QString::number(id);
        cells[14] = QStringLiteral("S");
        rows.push_back(std::move(cells));
    }
    return rows;
}

// Puts the generated statuses back and drops the status rows a run added.
void undoStatusChange()
{
    sqlite3* db = nullptr;
    check(sqlite3_open(data().path.toUtf8().constData(), &db), db, "open");
    exec(db, "BEGIN");
    exec(db, "UPDATE Students SET Status = CASE ID % 7 WHEN 0 THEN 'F' WHEN 1 THEN 'R' "
             "WHEN 2 THEN 'R2' WHEN 3 THEN 'P1' WHEN 4 THEN 'P2' WHEN 5 THEN 'P3' ELSE 'A' END "
             "WHERE ID > 0");
    exec(db, "DELETE FROM History WHERE Trans = 'CS'");
    exec(db, "COMMIT");
    sqlite3_close(db);
}

void BM_ChangeStatusToP1(benchmark::State& state)
{
    data();
    const std::vector<QStringList> rows = listedStudents();
    Lists* window = Lists::instance();
    for (auto _ : state) {
        state.PauseTiming();
        KVB::AppendAccounts(window->STable, rows);
        state.ResumeTiming();
        window->ChangeToP1();
        state.PauseTiming();
        if (window->STable->ListCount() != 0)
            state.SkipWithError("the run stopped");
        undoStatusChange();
        state.ResumeTiming();
    }
    window->close();
    state.counters["students"] = kStudents;
    state.counters["messages"] = data().responder.messages;
}
BENCHMARK(BM_ChangeStatusToP1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RawSqliteStatusToP1(benchmark::State& state)
{
    data();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        check(sqlite3_open(data().path.toUtf8().constData(), &db), db, "open");
        {
            exec(db, "BEGIN");
            Statement status(db, "UPDATE Students SET Status = 'P1' WHERE ID = ?");
            Statement history(db, "INSERT INTO History (Amount, Balance, HistoryID, Trans, "
                                  "MealDate, AlaCarte, TransNumber, TransDate, Eligibility) "
                                  "VALUES ('P1', '', ?, 'CS', '', '', 0, ?, '')");
            const std::string now = "2022-04-07 09:00:00";
            for (int id = 1; id <= kStudents; ++id) {
                status.bind(1, sqlite3_int64(id)).run();
                history.bind(1, std::to_string(id)).bind(2, now).run();
            }
            exec(db, "COMMIT");
        }
        sqlite3_close(db);
        state.PauseTiming();
        undoStatusChange();
        state.ResumeTiming();
    }
    state.counters["students"] = kStudents;
}
BENCHMARK(BM_RawSqliteStatusToP1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
