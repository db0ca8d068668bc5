// The history viewer under load, on the generated data file: the listing of one day in the
// all-accounts form (5,000 rows, every account named) and the fill of the student list
// (50,000 students); beside each, the same rows by one prepared SQLite statement put into a
// plain QTreeWidget, measured in the same run.

#include "BenchData.h"
#include "accounts/History.h"
#include "app/Menu.h"

#include <QTreeWidget>
#include <benchmark/benchmark.h>

namespace {

using namespace bench;

constexpr int kDayRows = 5000;
const char* const kDay = "2022-03-15";

// The day's rows, one per student 1 to 5,000, added once.
void seedDay()
{
    static bool seeded = false;
    if (seeded)
        return;
    seeded = true;
    sqlite3* db = nullptr;
    check(sqlite3_open(data().path.toUtf8().constData(), &db), db, "open");
    exec(db, "BEGIN");
    {
        Statement history(db, "INSERT INTO History (Amount, Balance, HistoryID, Trans, MealDate, "
                              "TransNumber, AlaCarte, TransDate, Eligibility) VALUES ('2.50', "
                              "'10.00', ?, 'L', ?, ?, '', ?, 'P')");
        for (int i = 1; i <= kDayRows; ++i) {
            char when[32];
            std::snprintf(when, sizeof when, "%s %02d:%02d:%02d", kDay, 7 + i / 3600, i / 60 % 60,
                          i % 60);
            history.bind(1, sqlite3_int64(i))
                .bind(2, std::string(when))
                .bind(3, sqlite3_int64(i))
                .bind(4, std::string(when))
                .run();
        }
    }
    exec(db, "COMMIT");
    sqlite3_close(db);
}

History& window()
{
    static History* made = [] {
        data();
        seedDay();
        App().MenuBar = Menu();
        History* history = History::shared();
        history->SingleDaySearch->NewDate->setDate(
            QDate::fromString(QLatin1String(kDay), Qt::ISODate));
        return history;
    }();
    return *made;
}

void BM_HistoryDayListing(benchmark::State& state)
{
    History& history = window();
    for (auto _ : state)
        history.BeginHistorySearch_Action();
    if (history.HistoryList->ListCount() != kDayRows ||
        history.HistoryList->Cell(0, 1) != QLatin1String("Last1, First1"))
        state.SkipWithError("the day's rows were not listed by name");
    state.counters["rows"] = double(history.HistoryList->ListCount());
}
BENCHMARK(BM_HistoryDayListing)->Unit(benchmark::kMillisecond);

void BM_RawDayListing(benchmark::State& state)
{
    seedDay();
    sqlite3* db = nullptr;
    check(sqlite3_open(data().path.toUtf8().constData(), &db), db, "open");
    QTreeWidget list;
    list.setColumnCount(7);
    {
        Statement day(db, "SELECT h.HistoryID, s.Last, s.First, h.Trans, h.Amount, h.Balance, "
                          "h.MealDate, h.AlaCarte FROM History h LEFT JOIN Students s ON s.ID = "
                          "h.HistoryID WHERE h.TransDate >= ? AND h.TransDate < ? ORDER BY "
                          "h.TransDate, h.TransNumber");
        const auto text = [&day](int column) {
            return QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(day.get(), column)));
        };
        for (auto _ : state) {
            list.clear();
            day.bind(1, std::string(kDay)).bind(2, std::string("2022-03-16"));
            QList<QTreeWidgetItem*> rows;
            while (day.step() == SQLITE_ROW)
                rows << new QTreeWidgetItem(
                    QStringList{text(0), text(1) + QStringLiteral(", ") + text(2), text(3), text(4),
                                text(5), text(6), text(7)});
            sqlite3_reset(day.get());
            list.addTopLevelItems(rows);
        }
    }
    state.counters["rows"] = double(list.topLevelItemCount());
    sqlite3_close(db);
}
BENCHMARK(BM_RawDayListing)->Unit(benchmark::kMillisecond);

void BM_HistoryStudentList(benchmark::State& state)
{
    History& history = window();
    for (auto _ : state)
        history.FindStudent_KeyDown(QStringLiteral("\b")); // every student, as at the opening
    if (history.StudentList->ListCount() != kStudents)
        state.SkipWithError("not every student was listed");
    state.counters["rows"] = double(history.StudentList->ListCount());
}
BENCHMARK(BM_HistoryStudentList)->Unit(benchmark::kMillisecond);

void BM_RawStudentList(benchmark::State& state)
{
    rawStudentList(state);
}
BENCHMARK(BM_RawStudentList)->Unit(benchmark::kMillisecond);

} // namespace
