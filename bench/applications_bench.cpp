// Application analysis under load: the month grid of a school year and the list of expired
// free statuses, on a data file of 50,000 students with two application entries each; beside
// each, one raw SQLite SELECT of the same rows, measured in the same run.

#include "BenchData.h"

#include "app/App.h"
#include "common/Dates.h"
#include "common/Paths.h"
#include "common/Prompt.h"
#include "common/SortableListbox.h"
#include "common/TextGrid.h"
#include "store/KVB.h"
#include "store/Schema.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

constexpr int kStudents = 50000;
const char* const kYear = "2021-2022";
const char* const kCutoff = "2022-01-01";

using bench::check;
using bench::exec;
using bench::Statement;

struct DataFile : bench::BenchFolder {
    DataFile()
    {
        generate();
        openStore();
        // A day of the school year the entries belong to.
        Dates::setClock([] { return QDateTime(QDate(2022, 4, 15), QTime(10, 0)); });
    }

    // Every student free, with an entry in September and one in December (even IDs) or
    // February (odd IDs): half of them are without an entry since the cut-off.
    void generate()
    {
        sqlite3* db = nullptr;
        check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
        const QStringList indexes = bench::createTables(db);
        exec(db, "ALTER TABLE Application ADD ApplicationNotes TEXT");
        exec(db, "BEGIN");
        {
            Statement student(db, "INSERT INTO Students (ID, First, Last, Status, Track, "
                                  "Balance) VALUES (?, ?, ?, 'F', ?, 0)");
            Statement entry(db, "INSERT INTO Application (ApplicationDate, ApplicationMethod, "
                                "ApplicationLink, ApplicationStatus, ApplicationYear, "
                                "ApplicationNumber) VALUES (?, ?, ?, ?, ?, 'A1')");
            char september[16];
            for (int id = 1; id <= kStudents; ++id) {
                student.bind(1, sqlite3_int64(id))
                    .bind(2, "First" + std::to_string(id))
                    .bind(3, "Last" + std::to_string(id % 997))
                    .bind(4, sqlite3_int64(1 + id % 3))
                    .run();
                std::snprintf(september, sizeof september, "2021-09-%02d", 10 + id % 18);
                entry.bind(1, september)
                    .bind(2, "11-Income")
                    .bind(3, std::to_string(id))
                    .bind(4, "F")
                    .bind(5, kYear)
                    .run();
                entry.bind(1, id % 2 ? "2022-02-15" : "2021-12-15")
                    .bind(2, "INCOME")
                    .bind(3, std::to_string(id))
                    .bind(4, "R")
                    .bind(5, kYear)
                    .run();
            }
        }
        exec(db, "COMMIT");
        bench::createIndexes(db, indexes);
        sqlite3_close(db);
    }
};

DataFile& data()
{
    static DataFile file;
    return file;
}

// The baseline: one prepared SELECT of the same rows, stepped to its end with every column of
// every row read as text.
void rawSelect(benchmark::State& state, const char* sql)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(data().path.toUtf8().constData(), &db), db, "open");
    {
        Statement query(db, sql);
        query.bind(1, kYear);
        for (auto _ : state) {
            qint64 rows = 0;
            while (query.step() == SQLITE_ROW) {
                for (int c = 0; c < sqlite3_column_count(query.get()); ++c)
                    benchmark::DoNotOptimize(sqlite3_column_text(query.get(), c));
                ++rows;
            }
            sqlite3_reset(query.get());
            state.counters["rows"] = double(rows);
        }
    }
    sqlite3_close(db);
}

// ---- The month grid ------------------------------------------------------------------------

void BM_ApplicationGrid(benchmark::State& state)
{
    DataFile& file = data();
    TextGrid grid({"Name", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC", "JAN", "FEB", "MAR", "APR",
                   "MAY", "JUN"});
    for (auto _ : state)
        App().RDB->ApplicationAnalyze(grid, QLatin1String(kYear), std::nullopt);
    state.counters["students"] = grid.rows();
    state.counters["messages"] = file.responder.messages;
}
BENCHMARK(BM_ApplicationGrid)->Unit(benchmark::kMillisecond);

void BM_RawSqliteGrid(benchmark::State& state)
{
    rawSelect(state, "SELECT a.ApplicationLink, a.ApplicationDate, a.ApplicationStatus, "
                     "a.ApplicationMethod, s.ID, s.Last, s.First FROM Application a LEFT JOIN "
                     "Students s ON s.ID = a.ApplicationLink WHERE a.ApplicationYear = ? ORDER "
                     "BY a.rowid");
}
BENCHMARK(BM_RawSqliteGrid)->Unit(benchmark::kMillisecond);

// ---- The expired-status list ----------------------------------------------------------------

void BM_ResetList(benchmark::State& state)
{
    DataFile& file = data();
    SortableListbox list;
    list.setColumnCount(4);
    for (auto _ : state)
        App().RDB->StuffApplicaitonViolation(QStringLiteral("Free"), &list, QLatin1String(kCutoff));
    state.counters["listed"] = list.ListCount();
    state.counters["messages"] = file.responder.messages;
}
BENCHMARK(BM_ResetList)->Unit(benchmark::kMillisecond);

void BM_RawSqliteResetList(benchmark::State& state)
{
    rawSelect(state, "SELECT s.ID, s.Last, s.First, (SELECT a.ApplicationDate FROM Application a "
                     "WHERE a.ApplicationYear = ? AND a.ApplicationLink = CAST(s.ID AS TEXT) "
                     "ORDER BY a.ApplicationDate DESC, a.rowid DESC LIMIT 1) FROM Students s "
                     "WHERE s.Status = 'F' ORDER BY CAST(s.ID AS TEXT)");
}
BENCHMARK(BM_RawSqliteResetList)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const std::string what =
        std::to_string(kStudents) + " students with two application entries each";
    return bench::run(argc, argv, what.c_str(), [] { data(); });
}
