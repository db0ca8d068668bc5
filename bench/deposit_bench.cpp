// A final deposit report run of 5,000 pending deposits through the report window (run backup,
// the PostDeposit transaction, each deposit taken from the queue and posted with its history
// row, the summary row, the printout on a recording page, the last report file), beside raw
// SQLite doing the same writes in one transaction, on the generated data file.

#include "BenchData.h"

#include "reports/DepositReport.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace bench;

namespace {

constexpr int kDeposits = 5000;

// The deposits of students 1 to 5,000 waiting in the queue.
void queueDeposits(const QString& path)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    exec(db, "DELETE FROM Meal WHERE MealType LIKE 'D%'");
    exec(db, "BEGIN");
    {
        Statement deposit(db, "INSERT INTO Meal (MealAmt, AlaCarte, MealID, MealName, MealTrans, "
                              "MealDate, TransNumber, MealType) VALUES ('12.50', 'Cash', ?, ?, 0, "
                              "?, ?, 'D')");
        for (int i = 1; i <= kDeposits; ++i)
            deposit.bind(1, std::to_string(i))
                .bind(2, "Last" + std::to_string(i % 997) + ", First" + std::to_string(i))
                .bind(3, pendingDate(i))
                .bind(4, sqlite3_int64(i))
                .run();
    }
    exec(db, "COMMIT");
    sqlite3_close(db);
}

void BM_DepositRun(benchmark::State& state)
{
    DataFile& file = data();
    class App& app = App();
    timeReportRuns(
        state,
        [&] {
            queueDeposits(file.path);
            app.Which = QStringLiteral("Deposit");
            app.loadingBackup = app.ImportDepositFlag = app.SIPdeposit = false;
            return new DepositReport;
        },
        [](DepositReport& report) { report.Continue1_Action(); });
    state.counters["deposits"] = kDeposits;
}
BENCHMARK(BM_DepositRun)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same writes as raw SQLite: each deposit taken from the queue in a savepoint with its
// account's new balance, its history row, and the run's summary row, in one transaction.
void BM_RawSqliteDepositRun(benchmark::State& state)
{
    DataFile& file = data();
    for (auto _ : state) {
        state.PauseTiming();
        queueDeposits(file.path);
        state.ResumeTiming();
        sqlite3* db = nullptr;
        check(sqlite3_open(file.path.toUtf8().constData(), &db), db, "open");
        exec(db, "BEGIN");
        {
            Statement list(db, "SELECT rowid, MealID, MealName, MealAmt, MealDate, AlaCarte FROM "
                               "Meal WHERE MealType LIKE 'D%' ORDER BY MealDate, TransNumber");
            Statement savepoint(db, "SAVEPOINT row");
            Statement remove(db, "DELETE FROM Meal WHERE rowid = ?");
            Statement account(db, "SELECT rowid, Balance, Deposit_Total, Status FROM Students "
                                  "WHERE ID = ?");
            Statement deposit(db, "UPDATE Students SET Balance = ?, Deposit_Total = ?, "
                                  "Last_Deposit = 12.5, Last_Deposit_Date = '2022-04-07' "
                                  "WHERE rowid = ?");
            Statement release(db, "RELEASE row");
            Statement history(db, "INSERT INTO History (Amount, Balance, HistoryID, Trans, "
                                  "MealDate, AlaCarte, TransNumber, TransDate, Eligibility) "
                                  "VALUES ('12.50', ?, ?, 'D', ?, ?, 0, '2022-04-07 14:00:00', "
                                  "'')");
            double total = 0;
            while (list.step() == SQLITE_ROW) {
                const sqlite3_int64 id = sqlite3_column_int64(list.get(), 1);
                const std::string date =
                    reinterpret_cast<const char*>(sqlite3_column_text(list.get(), 4));
                savepoint.run();
                remove.bind(1, sqlite3_column_int64(list.get(), 0)).run();
                account.bind(1, id);
                account.step();
                const sqlite3_int64 rowid = sqlite3_column_int64(account.get(), 0);
                const double balance = sqlite3_column_double(account.get(), 1) + 12.5;
                const double deposits = sqlite3_column_double(account.get(), 2) + 12.5;
                sqlite3_reset(account.get());
                deposit.bind(1, balance).bind(2, deposits).bind(3, rowid).run();
                release.run();
                history.bind(1, std::to_string(balance))
                    .bind(2, id)
                    .bind(3, date)
                    .bind(4, std::string("Cash"))
                    .run();
                total += 12.5;
            }
            Statement summary(db, "INSERT INTO Summaries (Type, Date, FW, RW, PW, AW, Total, "
                                  "Meals, Track) VALUES ('D', '2022-04-07', ' ', ' ', ' ', ' ', "
                                  "?, '0', 0)");
            summary.bind(1, std::to_string(total)).run();
        }
        exec(db, "COMMIT");
        sqlite3_close(db);
    }
    state.counters["deposits"] = kDeposits;
}
BENCHMARK(BM_RawSqliteDepositRun)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
