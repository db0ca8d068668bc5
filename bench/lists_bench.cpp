// The List Wizard under load, on a data file of 50,000 students: "Show All Students" (the
// search, its reading and its 18 cells a row into the list) and the "Balance>=0" filter on
// that list; beside each, a baseline in the same run: the same rows read with raw SQLite into
// a tree widget in one step, and the kept rows built once.

#include "BenchData.h"

#include "app/App.h"
#include "common/Money.h"
#include "common/Paths.h"
#include "common/SortableListbox.h"
#include "lists/Lists.h"
#include "lists/PINGenerator.h"
#include "store/KVB.h"
#include "store/Schema.h"

#include <QApplication>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

using namespace bench;

namespace {

const char* const kAllStudents =
    "Select ID, Last, First, Balance, Teacher, Status, Track, Last_Transaction_Date, Phone, "
    "Address, City, State, Zip, Marked, Email, Pin, FamilyID from Students where ID > 0 "
    "order by last, first";

struct ListsData : BenchFolder {
    Lists* window = nullptr;

    ListsData()
    {
        generate();
        openStore();
        window = Lists::instance();
    }

    void generate()
    {
        sqlite3* db = nullptr;
        check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
        for (const QString& statement : Schema::createScript())
            exec(db, statement.toUtf8().constData());
        std::mt19937 random(11);
        exec(db, "BEGIN");
        {
            Statement student(db, "INSERT INTO Students (ID, First, Last, Balance, Teacher, "
                                  "Status, Track, Phone, Address, City, State, Zip, Email, Pin, "
                                  "FamilyID) VALUES (?, ?, ?, ?, ?, ?, ?, '555-0100', "
                                  "'100 Elm St', 'Springfield', 'IL', '62701', ?, ?, 0)");
            for (int id = 1; id <= kStudents; ++id)
                student.bind(1, sqlite3_int64(id))
                    .bind(2, "First" + std::to_string(id))
                    .bind(3, "Last" + std::to_string(id % 997))
                    .bind(4, double(int(random() % 6000) - 3000) / 100.0)
                    .bind(5, "Teacher" + std::to_string(id % 40))
                    .bind(6, std::string(kStatuses[id % 7]))
                    .bind(7, sqlite3_int64(1 + id % 3))
                    .bind(8, "student" + std::to_string(id) + "@example.org")
                    .bind(9, std::to_string(1000 + id % 9000))
                    .run();
        }
        exec(db, "COMMIT");
        sqlite3_close(db);
    }
};

ListsData& listsData()
{
    static ListsData file;
    return file;
}

void showAllStudents(Lists& w)
{
    for (qint64 row = 0; row < w.BtnStudentSearch->RowCount(); ++row) {
        if (w.BtnStudentSearch->RowText(row) == QLatin1String("Show All Students")) {
            w.BtnStudentSearch->Choose(row);
            return;
        }
    }
    throw std::runtime_error("no search Show All Students");
}

// ---- "Show All Students" -----------------------------------------------------------------------

void BM_ShowAllStudents(benchmark::State& state)
{
    Lists& w = *listsData().window;
    for (auto _ : state)
        showAllStudents(w);
    state.counters["rows"] = double(w.STable->ListCount());
    state.counters["messages"] = listsData().responder.messages;
}
BENCHMARK(BM_ShowAllStudents)->Unit(benchmark::kMillisecond)->Iterations(10);

// The cells of every student with raw SQLite, 18 a row as the list shows them.
std::vector<QStringList> rawRows(sqlite3* db)
{
    Statement query(db, kAllStudents);
    std::vector<QStringList> rows;
    rows.reserve(kStudents);
    const auto text = [&query](int column) {
        return QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(query.get(), column)));
    };
    while (query.step() == SQLITE_ROW) {
        QStringList cells;
        cells.reserve(18);
        for (int c = 0; c < 3; ++c)
            cells << text(c);
        cells << Money::text(Money::fromDouble(sqlite3_column_double(query.get(), 3)).value_or(0));
        for (int c = 4; c < 14; ++c)
            cells << text(c);
        cells << QStringLiteral("S") << text(14) << text(15) << text(16);
        rows.push_back(std::move(cells));
    }
    return rows;
}

void fill(QTreeWidget& tree, const std::vector<QStringList>& rows)
{
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(rows.size()));
    for (const QStringList& cells : rows)
        items.append(new QTreeWidgetItem(cells));
    tree.addTopLevelItems(items);
}

void BM_RawSqliteShowAllStudents(benchmark::State& state)
{
    ListsData& file = listsData();
    sqlite3* db = nullptr;
    check(sqlite3_open(file.path.toUtf8().constData(), &db), db, "open");
    QTreeWidget tree;
    tree.setColumnCount(18);
    tree.resize(877, 496);
    tree.show();
    for (auto _ : state) {
        tree.clear();
        fill(tree, rawRows(db));
        tree.setCurrentItem(tree.topLevelItem(0));
    }
    state.counters["rows"] = double(tree.topLevelItemCount());
    sqlite3_close(db);
}
BENCHMARK(BM_RawSqliteShowAllStudents)->Unit(benchmark::kMillisecond)->Iterations(10);

// ---- "Balance>=0" on that list
// ---- Sorting by a heading ----------------------------------------------------------------------

// A click on the ID heading (numeric, rising) of all 50,000 students listed by last name, and
// a click on the Last heading (the list's own sort) of the list ordered by ID.
void BM_SortByIdHeading(benchmark::State& state)
{
    Lists& w = *listsData().window;
    for (auto _ : state) {
        state.PauseTiming();
        showAllStudents(w);
        state.ResumeTiming();
        emit w.STable->header()->sectionClicked(0);
    }
    state.counters["rows"] = double(w.STable->ListCount());
}
BENCHMARK(BM_SortByIdHeading)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SortByLastHeading(benchmark::State& state)
{
    Lists& w = *listsData().window;
    for (auto _ : state) {
        state.PauseTiming();
        showAllStudents(w);
        emit w.STable->header()->sectionClicked(0);
        w.STable->header()->setSortIndicatorShown(false);
        state.ResumeTiming();
        emit w.STable->header()->sectionClicked(1);
    }
    state.counters["rows"] = double(w.STable->ListCount());
}
BENCHMARK(BM_SortByLastHeading)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---------------------------------------------------------------------

void BM_RemoveBalanceAtOrAboveZero(benchmark::State& state)
{
    Lists& w = *listsData().window;
    qint64 kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        showAllStudents(w);
        state.ResumeTiming();
        w.BtnRemove->Choose(11); // "Balance>=0"
        kept = w.STable->ListCount();
    }
    state.counters["kept"] = double(kept);
}
BENCHMARK(BM_RemoveBalanceAtOrAboveZero)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_BaselineKeptRowsBuiltOnce(benchmark::State& state)
{
    ListsData& file = listsData();
    sqlite3* db = nullptr;
    check(sqlite3_open(file.path.toUtf8().constData(), &db), db, "open");
    const std::vector<QStringList> rows = rawRows(db);
    sqlite3_close(db);
    QTreeWidget tree;
    tree.setColumnCount(18);
    tree.resize(877, 496);
    tree.show();
    qint64 kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        tree.clear();
        fill(tree, rows);
        state.ResumeTiming();
        std::vector<QStringList> keep;
        for (int row = 0; row < tree.topLevelItemCount(); ++row) {
            const QTreeWidgetItem* item = tree.topLevelItem(row);
            if (Money::readNumber(item->text(3)) < 0) {
                QStringList cells;
                for (int c = 0; c < 18; ++c)
                    cells << item->text(c);
                keep.push_back(std::move(cells));
            }
        }
        tree.clear();
        fill(tree, keep);
        kept = tree.topLevelItemCount();
    }
    state.counters["kept"] = double(kept);
}
BENCHMARK(BM_BaselineKeptRowsBuiltOnce)->Unit(benchmark::kMillisecond)->Iterations(10);

// ---- "Generate Random PINs" over the listed students -------------------------------------------

[[maybe_unused]] const bool registered =
    compare("Show All Students", "BM_ShowAllStudents", "BM_RawSqliteShowAllStudents") &&
    compare("Balance>=0", "BM_RemoveBalanceAtOrAboveZero", "BM_BaselineKeptRowsBuiltOnce") &&
    compare("Random PINs (replace on)", "BM_GeneratePINsReplaceOn", "BM_RawSqlitePINUpdates");

// The PIN generator on the listed students (the first `size` of them), replace off: every
// student holds a PIN, so each row is read and tested and none is written; then, replace on,
// all of them are written.
void runPINs(benchmark::State& state, bool replace)
{
    Lists& w = *listsData().window;
    showAllStudents(w);
    if (state.range(0) < w.STable->ListCount()) {
        w.STable->DeleteAllRows();
        for (int id = 1; id <= state.range(0); ++id)
            w.STable->AddRow({QString::number(id)});
    }
    listsData().responder.script = [replace](QDialog* dialog) {
        auto* pins = qobject_cast<PINGenerator*>(dialog);
        if (!pins)
            return;
        pins->PINReplace->setChecked(replace);
        pins->Generate->click();
    };
    for (auto _ : state)
        PINGenerator::open(&w);
    listsData().responder.script = {};
    state.counters["rows"] = double(w.STable->ListCount());
    state.counters["messages"] = listsData().responder.messages;
}

void BM_GeneratePINsReplaceOff(benchmark::State& state)
{
    runPINs(state, false);
}
BENCHMARK(BM_GeneratePINsReplaceOff)->Unit(benchmark::kMillisecond)->Arg(kStudents)->Iterations(5);

void BM_GeneratePINsReplaceOn(benchmark::State& state)
{
    runPINs(state, true);
}
BENCHMARK(BM_GeneratePINsReplaceOn)
    ->Unit(benchmark::kMillisecond)
    ->Arg(5000)
    ->Arg(kStudents)
    ->Iterations(5);

// The same updates of the PINs with raw SQLite: each a number drawn from the system's secure
// source, as the generator draws them, written by one prepared statement, in one transaction.
void BM_RawSqlitePINUpdates(benchmark::State& state)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(listsData().path.toUtf8().constData(), &db), db, "open");
    QRandomGenerator& random = *QRandomGenerator::system();
    for (auto _ : state) {
        exec(db, "BEGIN");
        {
            Statement update(db, "UPDATE Students SET Pin = ? WHERE ID = ?");
            for (int id = 1; id <= state.range(0); ++id)
                update.bind(1, std::to_string(random.bounded(1000, 10000)))
                    .bind(2, sqlite3_int64(id))
                    .run();
        }
        exec(db, "COMMIT");
    }
    sqlite3_close(db);
}
BENCHMARK(BM_RawSqlitePINUpdates)
    ->Unit(benchmark::kMillisecond)
    ->Arg(5000)
    ->Arg(kStudents)
    ->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    try {
        std::fprintf(stderr, "generating %d students...\n", kStudents);
        listsData();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    bench::runAndTabulate();
    benchmark::Shutdown();
    delete listsData().window;
    installApp(nullptr);
    Prompt::install(nullptr);
    return 0;
}
