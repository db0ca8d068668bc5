// A final deposit report run of 5,000 and of 50,000 pending deposits through the report window
// (run backup, the PostDeposit transaction, each deposit taken from the queue and posted with
// its history row, the summary row, the printout on a recording page, the last report file),
// beside raw SQLite reaching the same end state (the same files and rows, in one transaction),
// on the generated data file.

#include "BenchData.h"

#include "reports/DepositReport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace bench;

namespace {

constexpr int kDeposits = 5000;

[[maybe_unused]] const bool registered =
    compare("final deposit run", "BM_DepositRun", "BM_RawSqliteDepositRun");

// The deposits of students 1 to `count` waiting in the queue.
void queueDeposits(const QString& path, int count)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    exec(db, "DELETE FROM Meal WHERE MealType LIKE 'D%'");
    exec(db, "BEGIN");
    {
        Statement deposit(db, "INSERT INTO Meal (MealAmt, AlaCarte, MealID, MealName, MealTrans, "
                              "MealDate, TransNumber, MealType) VALUES ('12.50', 'Cash', ?, ?, 0, "
                              "?, ?, 'D')");
        for (int i = 1; i <= count; ++i)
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
            queueDeposits(file.path, int(state.range(0)));
            app.Which = QStringLiteral("Deposit");
            app.loadingBackup = app.ImportDepositFlag = app.SIPdeposit = false;
            return new DepositReport;
        },
        [](DepositReport& report) { report.Continue1_Action(); });
    state.counters["deposits"] = double(state.range(0));
}
BENCHMARK(BM_DepositRun)
    ->Unit(benchmark::kMillisecond)
    ->Arg(kDeposits)
    ->Arg(10 * kDeposits)
    ->Iterations(3);

// The same end state with raw SQLite: the run's backup file of the queue, then in one
// transaction each deposit taken from the queue in a savepoint with its account's new balance,
// its history row, and the run's summary row; then the saved report file (four lines a
// deposit) and the entry pages of the printout drawn on a recording page, as the run's are.
void BM_RawSqliteDepositRun(benchmark::State& state)
{
    DataFile& file = data();
    const std::string backup = file.dir.filePath(QStringLiteral("raw-deposits.txt")).toStdString();
    const std::string saved = file.dir.filePath(QStringLiteral("raw-deposit-report")).toStdString();
    RecordingPage page;
    for (auto _ : state) {
        state.PauseTiming();
        page = RecordingPage();
        queueDeposits(file.path, int(state.range(0)));
        state.ResumeTiming();
        sqlite3* db = nullptr;
        check(sqlite3_open(file.path.toUtf8().constData(), &db), db, "open");
        std::vector<PrintedEntry> posted;
        {
            Statement list(db, "SELECT rowid, MealID, MealName, MealAmt, MealDate, AlaCarte, "
                               "TransNumber FROM Meal WHERE MealType LIKE 'D%' ORDER BY MealDate, "
                               "TransNumber");
            const auto text = [&list](int c) {
                return reinterpret_cast<const char*>(sqlite3_column_text(list.get(), c));
            };
            std::FILE* out = std::fopen(backup.c_str(), "wb");
            std::fputs("mealamt\tmealid\tmealname\tmealtrans\tmealtype\tMealDate\tTransNumber\t"
                       "AlaCarte\n",
                       out);
            while (list.step() == SQLITE_ROW)
                std::fprintf(out, "%s\t%s\t%s\t0\tD\t%s\t%lld\t%s\n", text(3), text(1), text(2),
                             text(4), sqlite3_column_int64(list.get(), 6), text(5));
            std::fclose(out);
            sqlite3_reset(list.get());
            exec(db, "BEGIN");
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
            char balanceText[24];
            while (list.step() == SQLITE_ROW) {
                const sqlite3_int64 id = sqlite3_column_int64(list.get(), 1);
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
                std::snprintf(balanceText, sizeof balanceText, "%.2f", balance);
                history.bind(1, std::string(balanceText))
                    .bind(2, id)
                    .bind(3, std::string(text(4)))
                    .bind(4, std::string(text(5)))
                    .run();
                posted.push_back({id, text(2), "12.50", balance});
                total += 12.5;
            }
            Statement summary(db, "INSERT INTO Summaries (Type, Date, FW, RW, PW, AW, Total, "
                                  "Meals, Track) VALUES ('D', '2022-04-07', ' ', ' ', ' ', ' ', "
                                  "?, '0', 0)");
            summary.bind(1, std::to_string(total)).run();
        }
        exec(db, "COMMIT");
        sqlite3_close(db);
        std::FILE* out = std::fopen(saved.c_str(), "wb");
        for (int line = 0; line < 17; ++line)
            std::fputs("0\r\n", out);
        for (const PrintedEntry& p : posted)
            std::fprintf(out, "%lld\r\n%s\r\n12.50\r\n%.2f\r\n", p.id, p.name.c_str(), p.balance);
        std::fclose(out);
        drawEntryPages(page, QStringLiteral("DEPOSIT REPORT"),
                       QStringLiteral("Thursday, 7 April 2022  2:00:00 PM"), posted);
    }
    state.counters["deposits"] = double(state.range(0));
    state.counters["printed"] = double(page.texts.size());
}
BENCHMARK(BM_RawSqliteDepositRun)
    ->Unit(benchmark::kMillisecond)
    ->Arg(kDeposits)
    ->Arg(10 * kDeposits)
    ->Iterations(3);

} // namespace
