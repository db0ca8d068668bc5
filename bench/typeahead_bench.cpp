// The type-ahead searches under load: one key in the Family Manager's student search and in
// the deposit window's finder refills its list with every student whose last name begins
// with the text, on a data file of 50,000 students; beside them the same select as raw
// SQLite with the rows added to a list in one batch, measured in the same run.

#include "accounts/Deposit.h"
#include "accounts/Families.h"
#include "app/App.h"
#include "common/Paths.h"
#include "store/KVB.h"
#include "store/Schema.h"

#include "BenchSupport.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace {

constexpr int kStudents = 50000;

void check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

struct Office : BenchDataFile {
    Families* families = nullptr;
    Deposit* deposit = nullptr;

    Office()
    {
        generate();
        open();
        // The windows as the office has them open: shown, their lists filled.
        families = new Families;
        families->show();
        deposit = new Deposit;
        deposit->show();
        QApplication::processEvents();
    }

    void generate()
    {
        sqlite3* db = nullptr;
        check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
        for (const QString& statement : Schema::createScript())
            check(sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr), db,
                  "schema");
        check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
        sqlite3_stmt* insert = nullptr;
        check(sqlite3_prepare_v2(db,
                                 "INSERT INTO Students (ID, First, Last, Balance, FamilyID) "
                                 "VALUES (?, ?, ?, 0, 0)",
                                 -1, &insert, nullptr),
              db, "prepare");
        for (int id = 1; id <= kStudents; ++id) {
            const std::string first = "First" + std::to_string(id);
            const std::string last = "Last" + std::to_string(id % 997);
            sqlite3_bind_int64(insert, 1, id);
            sqlite3_bind_text(insert, 2, first.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, last.c_str(), -1, SQLITE_TRANSIENT);
            check(sqlite3_step(insert), db, "insert");
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
        sqlite3_close(db);
    }
};

Office& office()
{
    static Office one;
    return one;
}

// Every student's last name begins with "L": the key refills the list with all 50,000.
void BM_FamilyStudentSearchKey(benchmark::State& state)
{
    Families& window = *office().families;
    for (auto _ : state) {
        window.FindStudent->clear();
        window.FindStudent_KeyDown(QStringLiteral("L"));
    }
    state.counters["rows"] = window.ListAccounts->topLevelItemCount();
}
BENCHMARK(BM_FamilyStudentSearchKey)->Unit(benchmark::kMillisecond);

void BM_DepositFinderKey(benchmark::State& state)
{
    Deposit& window = *office().deposit;
    for (auto _ : state) {
        window.FindName->clear();
        window.FindName_KeyDown(QStringLiteral("L"));
    }
    state.counters["rows"] = window.StudentList->topLevelItemCount();
}
BENCHMARK(BM_DepositFinderKey)->Unit(benchmark::kMillisecond);

// The same select, its rows made into list rows and added to a shown list in one batch.
void BM_RawSqliteSearchKey(benchmark::State& state)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(office().path.toUtf8().constData(), &db), db, "open");
    sqlite3_stmt* select = nullptr;
    check(sqlite3_prepare_v2(db,
                             "Select rowid, ID, Last, First from Students where Last LIKE ? "
                             "order by Last",
                             -1, &select, nullptr),
          db, "prepare");
    QTreeWidget list;
    list.setColumnCount(3);
    list.show();
    for (auto _ : state) {
        list.clear();
        sqlite3_bind_text(select, 1, "L%", -1, SQLITE_STATIC);
        QList<QTreeWidgetItem*> rows;
        while (sqlite3_step(select) == SQLITE_ROW) {
            const auto text = [&](int column) {
                return QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(select, column)));
            };
            rows.append(new QTreeWidgetItem({text(1), text(2), text(3)}));
        }
        sqlite3_reset(select);
        list.addTopLevelItems(rows);
    }
    state.counters["rows"] = list.topLevelItemCount();
    sqlite3_finalize(select);
    sqlite3_close(db);
}
BENCHMARK(BM_RawSqliteSearchKey)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    try {
        std::fprintf(stderr, "generating %d students...\n", kStudents);
        office();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete office().families;
    delete office().deposit;
    installApp(nullptr);
    Prompt::install(nullptr);
    return 0;
}
