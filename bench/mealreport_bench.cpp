// The meal report on the generated data file: the store's list of 5,000 pending lunches loaded
// into the window's entry list in one batch, beside the same rows read with raw SQLite and added
// to a plain Qt tree list; and a final run of 5,000 and of 50,000 lunches through the window,
// beside raw SQLite reaching the same end state, in the same run.

#include "BenchData.h"

#include "common/Dates.h"
#include "common/SortableListbox.h"
#include "reports/MealReport.h"

#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

using namespace bench;

namespace {

[[maybe_unused]] const bool registered =
    compare("final meal report run", "BM_MealReportRun", "BM_RawSqliteMealRun") &&
    compare("meal report list", "BM_MealReportList", "BM_RawSqliteMealList");

// The lunch report window, opened once on the generated data file.
MealReport& lunchReport()
{
    static MealReport* report = [] {
        DataFile& file = data();
        ensurePending(file);
        Dates::setClock([] { return QDateTime(QDate(2022, 4, 7), QTime(14, 0)); });
        class App& app = App();
        app.SetExternals();
        app.Which = QStringLiteral("Lunch Report");
        app.loadingBackup = false;
        app.RebuildMealFlag = false;
        return new MealReport;
    }();
    return *report;
}

// The list read again from the store: the pending rows of the kind, one list row each.
void BM_MealReportList(benchmark::State& state)
{
    MealReport& report = lunchReport();
    for (auto _ : state)
        report.Refresh_Action(0);
    state.counters["listed"] = double(report.cTable->ListCount());
}
BENCHMARK(BM_MealReportList)->Unit(benchmark::kMillisecond);

void BM_RawSqliteMealList(benchmark::State& state)
{
    DataFile& file = data();
    ensurePending(file);
    sqlite3* db = nullptr;
    check(sqlite3_open(file.path.toUtf8().constData(), &db), db, "open");
    QTreeWidget list;
    list.setColumnCount(9);
    {
        Statement rows(db, "SELECT rowid, MealID, MealName, MealAmt, MealDate, MealTrans, "
                           "TransNumber, AlaCarte, MealType FROM Meal WHERE MealType LIKE 'L%' "
                           "ORDER BY MealDate, TransNumber, rowid");
        for (auto _ : state) {
            list.clear();
            QList<QTreeWidgetItem*> items;
            while (rows.step() == SQLITE_ROW) {
                QStringList cells;
                for (int c = 1; c <= 8; ++c)
                    cells << QString::fromUtf8(
                        reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), c)));
                auto* item = new QTreeWidgetItem(cells);
                item->setData(0, Qt::UserRole, sqlite3_column_int64(rows.get(), 0));
                items << item;
            }
            sqlite3_reset(rows.get());
            list.addTopLevelItems(items);
        }
    }
    sqlite3_close(db);
    state.counters["listed"] = double(list.topLevelItemCount());
}
BENCHMARK(BM_RawSqliteMealList)->Unit(benchmark::kMillisecond);

// The statuses the bench's lunch prices are read by, in the order of their price rows.
int priceRow(const char* status)
{
    for (int row = 0; row < 7; ++row) {
        if (std::strcmp(status, kStatuses[row]) == 0)
            return row;
    }
    return 9;
}

// A final lunch report run over 5,000 and 50,000 pending lunches, from CONTINUE to the closed
// window: lock, backup file, deletion, charges and history rows, summary row, last report file
// and the printout (to a recording painter). BM_RawSqliteMealRun reaches the same end state.
void BM_MealReportRun(benchmark::State& state)
{
    DataFile& file = data();
    class App& app = App();
    Dates::setClock({});
    qint64 listed = 0;
    const int entries = int(state.range(0));
    timeReportRuns(
        state,
        [&] {
            sqlite3* db = nullptr;
            check(sqlite3_open(file.path.toUtf8().constData(), &db), db, "open");
            exec(db, "DELETE FROM Meal WHERE MealType LIKE 'L%'");
            queuePending(db, entries);
            sqlite3_close(db);
            app.Which = QStringLiteral("Lunch Report");
            app.loadingBackup = app.RebuildMealFlag = false;
            auto* report = new MealReport;
            listed = report->cTable->ListCount();
            return report;
        },
        [](MealReport& report) { report.ContinueMealReport_Action(); });
    state.counters["entries"] = double(listed);
}
BENCHMARK(BM_MealReportRun)
    ->Unit(benchmark::kMillisecond)
    ->Arg(kPendingLunches)
    ->Arg(10 * kPendingLunches)
    ->Iterations(3);

// The same end state with raw SQLite: the lock set by a statement of its own; in one
// transaction the entries read, their backup file written, the entries deleted, each account
// read, priced by its status, charged and given its history row, the enrolment counted and the
// summary row added with its Charged column; the last report file written (four lines an
// entry); the entry pages of the printout drawn on a recording page, as the run's printout is;
// the lock reset.
void BM_RawSqliteMealRun(benchmark::State& state)
{
    DataFile& file = data();
    App().SetExternals();
    App().RDB->UpdateTables(); // the summary's Charged column, as the run has it
    const int entries = int(state.range(0));
    const std::string backup = file.dir.filePath(QStringLiteral("raw-backup.txt")).toStdString();
    const std::string report = file.dir.filePath(QStringLiteral("raw-report.txt")).toStdString();
    RecordingPage page;
    for (auto _ : state) {
        state.PauseTiming();
        page = RecordingPage();
        {
            sqlite3* db = nullptr;
            check(sqlite3_open(file.path.toUtf8().constData(), &db), db, "open");
            exec(db, "DELETE FROM Meal WHERE MealType LIKE 'L%'");
            queuePending(db, entries);
            sqlite3_close(db);
        }
        state.ResumeTiming();
        sqlite3* db = nullptr;
        check(sqlite3_open(file.path.toUtf8().constData(), &db), db, "open");
        exec(db, "UPDATE Students SET Track = -1 WHERE ID = -1");
        exec(db, "BEGIN");
        struct Entry {
            sqlite3_int64 rowid;
            sqlite3_int64 id;
            std::string name;
            std::string date;
            sqlite3_int64 number;
            double balance = 0;
        };
        std::vector<Entry> listed;
        {
            Statement list(db, "SELECT rowid, MealID, MealName, MealDate, TransNumber FROM Meal "
                               "WHERE MealType LIKE 'L%' ORDER BY MealDate, TransNumber");
            const auto text = [&list](int c) {
                return std::string(
                    reinterpret_cast<const char*>(sqlite3_column_text(list.get(), c)));
            };
            std::FILE* out = std::fopen(backup.c_str(), "wb");
            std::fputs("mealamt\tmealid\tmealname\tmealtrans\tmealtype\tMealDate\tTransNumber\t"
                       "AlaCarte\n",
                       out);
            while (list.step() == SQLITE_ROW) {
                listed.push_back({sqlite3_column_int64(list.get(), 0),
                                  sqlite3_column_int64(list.get(), 1), text(2), text(3),
                                  sqlite3_column_int64(list.get(), 4)});
                const Entry& e = listed.back();
                std::fprintf(out, "Meal\t%lld\t%s\t1\tL\t%s\t%lld\t\n", e.id, e.name.c_str(),
                             e.date.c_str(), e.number);
            }
            std::fclose(out);
        }
        {
            Statement remove(db, "DELETE FROM Meal WHERE rowid = ?");
            for (const Entry& e : listed)
                remove.bind(1, e.rowid).run();
        }
        double total = 0;
        {
            Statement account(db, "SELECT Balance, Status, Lunches FROM Students WHERE ID = ?");
            Statement charge(db, "UPDATE Students SET Balance = ?, Lunches = ?, "
                                 "Last_Transaction_Date = ? WHERE ID = ?");
            Statement history(db, "INSERT INTO History (Amount, Balance, HistoryID, Trans, "
                                  "MealDate, AlaCarte, TransNumber, TransDate, Eligibility) "
                                  "VALUES (?, ?, ?, 'L', ?, '', ?, ?, ?)");
            const std::string today = "2022-04-07";
            const std::string when = "2022-04-07 14:00:00";
            sqlite3_int64 number = 0;
            char price[16];
            char balance[24];
            for (Entry& e : listed) {
                account.bind(1, e.id);
                account.step();
                const char* status =
                    reinterpret_cast<const char*>(sqlite3_column_text(account.get(), 1));
                const double charge_ = 0.40 + 0.25 * priceRow(status);
                const std::string eligibility(1, status[0]);
                e.balance = sqlite3_column_double(account.get(), 0) - charge_;
                const sqlite3_int64 lunches = sqlite3_column_int64(account.get(), 2) + 1;
                sqlite3_reset(account.get());
                charge.bind(1, e.balance).bind(2, lunches).bind(3, today).bind(4, e.id).run();
                std::snprintf(price, sizeof price, "%.2f", charge_);
                std::snprintf(balance, sizeof balance, "%.2f", e.balance);
                history.bind(1, std::string(price))
                    .bind(2, std::string(balance))
                    .bind(3, e.id)
                    .bind(4, e.date)
                    .bind(5, ++number)
                    .bind(6, when)
                    .bind(7, eligibility)
                    .run();
                total += charge_;
            }
            Statement enrolled(db, "SELECT Status, count(*) FROM Students GROUP BY Status");
            while (enrolled.step() == SQLITE_ROW)
                benchmark::DoNotOptimize(sqlite3_column_int64(enrolled.get(), 1));
            Statement summary(db, "INSERT INTO Summaries (Type, Date, FW, RW, PW, AW, Total, "
                                  "Meals, Track, Charged) VALUES ('L', ?, '0', '0', '0', '0', ?, "
                                  "?, 0, ?)");
            summary.bind(1, when)
                .bind(2, std::to_string(total))
                .bind(3, std::to_string(listed.size()))
                .bind(4, std::to_string(total))
                .run();
        }
        exec(db, "COMMIT");
        {
            std::FILE* out = std::fopen(report.c_str(), "wb");
            for (int line = 0; line < 192; ++line)
                std::fputs("0\r\n", out);
            for (const Entry& e : listed)
                std::fprintf(out, "%lld\r\n%s\r\nMeal\r\n%.2f\r\n", e.id, e.name.c_str(),
                             e.balance);
            std::fclose(out);
        }
        {
            std::vector<PrintedEntry> printed;
            printed.reserve(listed.size());
            for (const Entry& e : listed)
                printed.push_back({e.id, e.name, "Meal", e.balance});
            drawEntryPages(page, QStringLiteral("Lunch Report"),
                           QStringLiteral("Thursday, 7 April 2022  2:00:00 PM"), printed);
        }
        exec(db, "UPDATE Students SET Track = 0 WHERE ID = -1");
        sqlite3_close(db);
    }
    state.counters["entries"] = double(entries);
    state.counters["printed"] = double(page.texts.size());
}
BENCHMARK(BM_RawSqliteMealRun)
    ->Unit(benchmark::kMillisecond)
    ->Arg(kPendingLunches)
    ->Arg(10 * kPendingLunches)
    ->Iterations(3);

} // namespace
