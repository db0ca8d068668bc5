// The money path under load: one register look-up (the account, its day counter and its
// pending sums), one scan handled by an offscreen register from the entry field to the screen,
// one key typed into the register's student search, and one posting of 5,000 pending lunches,
// on a data file of 50,000 students and 1,000,000 history rows; beside them the same store
// work as raw SQLite with prepared statements, measured in the same run.

#include "BenchData.h"

#include "common/Dates.h"
#include "common/ListControl.h"
#include "common/RegisterControls.h"
#include "common/SortableListbox.h"
#include "register/Lunch.h"
#include "store/SqliteConnection.h"

#include <QApplication>
#include <QDir>
#include <benchmark/benchmark.h>

#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace bench;

namespace {

[[maybe_unused]] const bool registered =
    compare("register look-up", "BM_RegisterLookup", "BM_RawSqliteLookup") &&
    compare("register scan", "BM_RegisterScan", "BM_RawSqliteScan") &&
    compare("posting of 5,000 lunches", "BM_PostLunches", "BM_RawSqlitePostLunches");

// A list held in memory: what a report window's list holds, without a widget.
class MemoryList : public ListControl {
public:
    QString name() const override { return QStringLiteral("cTable"); }
    int rowCount() const override { return int(rows.size()); }
    int columnCount() const override { return 9; }
    void removeAllRows() override { rows.clear(); }
    void addRow(const QString& first) override
    {
        rows.push_back({});
        rows.back().cells[0] = first;
    }
    int lastIndex() const override { return rowCount() - 1; }
    QString cell(int r, int c) const override
    {
        return r >= 0 && r < rowCount() && c >= 0 && c < 9 ? rows[size_t(r)].cells[size_t(c)]
                                                           : QString();
    }
    void setCell(int r, int c, const QString& t) override
    {
        if (r >= 0 && r < rowCount() && c >= 0 && c < 9)
            rows[size_t(r)].cells[size_t(c)] = t;
    }
    QVariant rowTag(int r) const override { return rows[size_t(r)].tag; }
    void setRowTag(int r, const QVariant& tag) override { rows[size_t(r)].tag = tag; }
    bool headingsVisible() const override { return false; }
    QString heading(int) const override { return {}; }
    int textSize() const override { return 0; }
    void setTextSize(int) override {}
    void setVisible(bool) override {}
    void sortByColumn(int) override {}
    void redraw() override {}

    struct Row {
        std::array<QString, 9> cells;
        QVariant tag;
    };
    std::vector<Row> rows;
};

// ---- The register look-up --------------------------------------------------------------------

void BM_RegisterLookup(benchmark::State& state)
{
    DataFile& file = data();
    KVB& store = *App().RDB;
    class App& app = App();
    app.FamilyBalance = true;
    int id = 0;
    for (auto _ : state) {
        id = id % kPendingLunches + 1;
        const QString student = QString::number(id);
        benchmark::DoNotOptimize(store.GetSingleLunch(student));
        app.FamID = QString::number((id + 1) / 2);
        // Family accounts: the family's pending sum with its members'; else the student's.
        benchmark::DoNotOptimize(store.MealsInWaitingFamily(
            QStringLiteral("2:%1:%2").arg(2 * ((id + 1) / 2) - 1).arg(2 * ((id + 1) / 2))));
        benchmark::DoNotOptimize(store.MealsInWaiting(student));
    }
    state.counters["messages"] = file.responder.messages;
}
BENCHMARK(BM_RegisterLookup)->Unit(benchmark::kMicrosecond);

void BM_RawSqliteLookup(benchmark::State& state)
{
    DataFile& file = data();
    sqlite3* db = nullptr;
    check(sqlite3_open(file.path.toUtf8().constData(), &db), db, "open");
    Statement account(db, "SELECT rowid, Balance, Status, Extra FROM Students WHERE ID = ?");
    Statement counter(db, "UPDATE Students SET Extra = ? WHERE rowid = ?");
    Statement pending(db, "SELECT MealAmt, count(*) FROM Meal WHERE MealID IN (?, ?, ?) "
                          "GROUP BY MealID, MealAmt");
    int id = 0;
    for (auto _ : state) {
        id = id % kPendingLunches + 1;
        account.bind(1, sqlite3_int64(id));
        sqlite3_int64 rowid = 0;
        if (account.step() == SQLITE_ROW)
            rowid = sqlite3_column_int64(account.get(), 0);
        sqlite3_reset(account.get());
        counter.bind(1, std::string("7::1:")).bind(2, rowid).run();
        const int first = 2 * ((id + 1) / 2) - 1;
        pending.bind(1, std::to_string(first))
            .bind(2, std::to_string(first + 1))
            .bind(3, std::to_string(id));
        while (pending.step() == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_int64(pending.get(), 1));
        sqlite3_reset(pending.get());
    }
    sqlite3_close(db);
}
BENCHMARK(BM_RawSqliteLookup)->Unit(benchmark::kMicrosecond);

// ---- One scan at the register, from the entry field to the screen -------------------------------

// The register of lunch, opened once on the generated data file and kept for every scan.
Lunch& lunchRegister()
{
    static Lunch* lunch = [] {
        data();
        Dates::setClock([] { return QDateTime(QDate(2022, 4, 7), QTime(11, 30)); });
        class App& app = App();
        app.SetExternals();
        app.trans = QStringLiteral("L");
        app.Transaction = QStringLiteral("Lunch");
        return new Lunch;
    }();
    return *lunch;
}

// Each scan is a new student: the look-up and its day counter, the commit of the student
// before (one pending row, listed and backed up), the account shown and counted, the
// warnings with the projected balance.
void BM_RegisterScan(benchmark::State& state)
{
    Lunch& lunch = lunchRegister();
    int id = 2 * kFamilies;
    for (auto _ : state) {
        id = id >= kStudents ? 2 * kFamilies + 1 : id + 1;
        lunch.EnterID->setText(QString::number(id));
        lunch.ProcessIDField();
    }
    state.counters["listed"] = double(lunch.BufferList->ListCount());
    state.counters["messages"] = data().responder.messages;
}
BENCHMARK(BM_RegisterScan)->Unit(benchmark::kMicrosecond);

// The same store work as raw SQLite: the account, its day counter, one pending row in its own
// transaction, its line added to the entry backup file, and the account's pending sums.
void BM_RawSqliteScan(benchmark::State& state)
{
    DataFile& file = data();
    sqlite3* db = nullptr;
    check(sqlite3_open(file.path.toUtf8().constData(), &db), db, "open");
    const QByteArray backup =
        QDir(file.dir.path()).filePath(QStringLiteral("raw-scans.txt")).toUtf8();
    Statement account(db, "SELECT rowid, ID, Ala_Carte, Balance, Breakfasts, Extra, First, Last, "
                          "Last_Transaction_Date, Lunches, Milks, Snacks, Status, Track, "
                          "Block_Activity, Note, FamilyID FROM Students WHERE ID = ?");
    Statement counter(db, "UPDATE Students SET Extra = ? WHERE rowid = ?");
    Statement begin(db, "SAVEPOINT scan");
    Statement insert(db, "INSERT INTO Meal (MealType, MealAmt, MealID, MealName, MealTrans, "
                         "MealDate, TransNumber, AlaCarte) VALUES ('L', 'Meal', ?, ?, 1, "
                         "'2022-04-07 11:30:00', ?, '')");
    Statement release(db, "RELEASE scan");
    Statement pending(db, "SELECT m.MealID, substr(m.MealType, 1, 1), m.MealAmt, count(*), "
                          "s.Status FROM Meal m LEFT JOIN Students s ON s.ID = m.MealID "
                          "WHERE m.MealID IN (?) GROUP BY m.MealID, 2, 3");
    int id = 2 * kFamilies;
    sqlite3_int64 number = 0;
    for (auto _ : state) {
        id = id >= kStudents ? 2 * kFamilies + 1 : id + 1;
        account.bind(1, sqlite3_int64(id));
        sqlite3_int64 rowid = 0;
        std::string name;
        if (account.step() == SQLITE_ROW) {
            rowid = sqlite3_column_int64(account.get(), 0);
            for (int c = 1; c < 17; ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(account.get(), c));
            name = reinterpret_cast<const char*>(sqlite3_column_text(account.get(), 7));
        }
        sqlite3_reset(account.get());
        counter.bind(1, std::string("7::1:")).bind(2, rowid).run();
        begin.run();
        insert.bind(1, std::to_string(id)).bind(2, name).bind(3, ++number).run();
        release.run();
        // The entry's line goes to the backup file once it is stored, the file opened for it.
        const std::string line = "Meal\t" + std::to_string(id) + "\t" + name +
                                 "\t1\tL\t2022-04-07 11:30:00\t" + std::to_string(number) + "\t\n";
        const int out = ::open(backup.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (out < 0 || ::write(out, line.data(), line.size()) != ssize_t(line.size()) ||
            ::close(out) != 0)
            state.SkipWithError("the backup line was not written");
        pending.bind(1, std::to_string(id));
        while (pending.step() == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_int64(pending.get(), 3));
        sqlite3_reset(pending.get());
    }
    sqlite3_close(db);
}
BENCHMARK(BM_RawSqliteScan)->Unit(benchmark::kMicrosecond);

// One key typed into the student search, from the key to the list painted (typeAheadKey).
void BM_RegisterNameKey(benchmark::State& state, const char* typed, const char* key, int rows)
{
    Lunch& lunch = lunchRegister();
    typeAheadKey(
        state, lunch.FindName, lunch.StudentList,
        [&lunch](const QString& k) { return lunch.FindName_KeyDown(k); }, typed, key, rows);
}
BENCHMARK_CAPTURE(BM_RegisterNameKey, every_student, "", "L", kStudents)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RegisterNameKey, screenful, "Last99", "6", 50)->Unit(benchmark::kMillisecond);

void BM_RawSqliteNameSearch(benchmark::State& state)
{
    DataFile& file = data();
    sqlite3* db = nullptr;
    check(sqlite3_open(file.path.toUtf8().constData(), &db), db, "open");
    Statement search(db, "SELECT rowid, ID, Last, First FROM Students WHERE Last LIKE ? "
                         "ESCAPE '\\' AND ID <> -1 ORDER BY Last");
    std::vector<std::string> rows;
    for (auto _ : state) {
        for (const char* text : {"L%", "Last99%"}) {
            rows.clear();
            search.bind(1, std::string(text));
            while (search.step() == SQLITE_ROW)
                rows.emplace_back(
                    reinterpret_cast<const char*>(sqlite3_column_text(search.get(), 2)));
            sqlite3_reset(search.get());
        }
    }
    sqlite3_close(db);
    state.counters["listed"] = double(rows.size());
}
BENCHMARK(BM_RawSqliteNameSearch)->Unit(benchmark::kMillisecond);

// ---- Posting 5,000 pending lunches -----------------------------------------------------------

void BM_PostLunches(benchmark::State& state)
{
    DataFile& file = data();
    KVB& store = *App().RDB;
    class App& app = App();
    MemoryList list;
    const QString when = QStringLiteral("2022-04-07 14:00:00");
    for (auto _ : state) {
        state.PauseTiming();
        ensurePending(file);
        state.ResumeTiming();
        store.SectionBeginPostMeal();
        store.MealLoadReport(QStringLiteral("L"), 0, list);
        store.MealDeletePost(QStringLiteral("L"), KVB::ListedRowIds(list));
        for (int row = 0; row < list.rowCount(); ++row) {
            // The run's own reading of the account, as the report loads it before charging.
            const auto account = store.RBData->select(
                QStringLiteral("SELECT Balance, Status, Lunches FROM Students WHERE ID = ?"),
                {list.cell(row, 0)});
            app.ID = list.cell(row, 0);
            app.Status = account->text(1);
            const QString price = app.FigureMealPrice(QStringLiteral("Lunch"));
            const Money::Cents balance =
                Money::fromDouble(account->field(0).toDouble()).value_or(0);
            app.Balance = Money::text(balance - Money::toCents(price));
            app.Lunches = QString::number(account->field(2).toLongLong() + 1);
            app.Last_Transaction_Date = QStringLiteral("2022-04-07");
            store.PostStudentMeal(app.ID);
            store.AddMealDepositHistoryRecord(app.ID, {}, QStringLiteral("L"), price, app.Balance,
                                              when, list.cell(row, 3), {}, row + 1,
                                              app.Status.left(1));
        }
        store.SectionEndPostMeal();
    }
    state.counters["entries"] = kPendingLunches;
    state.counters["messages"] = file.responder.messages;
}
BENCHMARK(BM_PostLunches)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RawSqlitePostLunches(benchmark::State& state)
{
    DataFile& file = data();
    for (auto _ : state) {
        state.PauseTiming();
        ensurePending(file);
        state.ResumeTiming();
        sqlite3* db = nullptr;
        check(sqlite3_open(file.path.toUtf8().constData(), &db), db, "open");
        exec(db, "BEGIN");
        {
            Statement list(db, "SELECT rowid, MealID, MealDate FROM Meal WHERE MealType LIKE 'L%' "
                               "ORDER BY MealDate, TransNumber");
            Statement remove(db, "DELETE FROM Meal WHERE rowid = ?");
            Statement account(db, "SELECT Balance, Status, Lunches FROM Students WHERE ID = ?");
            Statement charge(db, "UPDATE Students SET Balance = ?, Lunches = ?, "
                                 "Last_Transaction_Date = '2022-04-07' WHERE ID = ?");
            Statement history(db,
                              "INSERT INTO History (Amount, Balance, HistoryID, Trans, "
                              "MealDate, AlaCarte, TransNumber, TransDate, Eligibility) "
                              "VALUES ('0.40', ?, ?, 'L', ?, '', ?, '2022-04-07 14:00:00', 'F')");
            std::vector<std::pair<sqlite3_int64, std::string>> entries;
            std::vector<std::string> dates;
            while (list.step() == SQLITE_ROW) {
                remove.bind(1, sqlite3_column_int64(list.get(), 0)).run();
                entries.emplace_back(
                    sqlite3_column_int64(list.get(), 1),
                    reinterpret_cast<const char*>(sqlite3_column_text(list.get(), 2)));
            }
            sqlite3_int64 number = 0;
            for (const auto& [id, date] : entries) {
                account.bind(1, id);
                account.step();
                const double balance = sqlite3_column_double(account.get(), 0) - 0.40;
                const sqlite3_int64 lunches = sqlite3_column_int64(account.get(), 2) + 1;
                sqlite3_reset(account.get());
                charge.bind(1, balance).bind(2, lunches).bind(3, id).run();
                history.bind(1, std::to_string(balance))
                    .bind(2, id)
                    .bind(3, date)
                    .bind(4, ++number)
                    .run();
            }
        }
        exec(db, "COMMIT");
        sqlite3_close(db);
    }
    state.counters["entries"] = kPendingLunches;
}
BENCHMARK(BM_RawSqlitePostLunches)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const std::string what =
        std::to_string(kStudents) + " students, " + std::to_string(kHistoryRows) + " history rows";
    return bench::run(argc, argv, what.c_str(), [] { data(); });
}
