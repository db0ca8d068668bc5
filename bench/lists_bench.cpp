// The List Wizard under load, on a data file of 50,000 students: "Show All Students" (the
// search, its reading and its 18 cells a row into the list), the "Balance>=0" filter on that
// list, a click on the ID or the Last heading, and "Generate Random PINs" over the listed
// students; beside each, a bound in the same run: the same rows read with raw SQLite by the
// window's statement into a plain list, and the same work done on them.

#include "BenchData.h"

#include "app/App.h"
#include "common/Money.h"
#include "common/Paths.h"
#include "common/SortableListbox.h"
#include "lists/Lists.h"
#include "lists/PINGenerator.h"
#include "store/KVB.h"
#include "store/Schema.h"
#include "store/StationMemory.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QRandomGenerator>
#include <QThreadPool>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <random>
#include <vector>

using namespace bench;

namespace {

// The window's own search for every student: the columns the list shows, read in the
// condition's order and put in name order in memory, as the window puts them.
const char* const kAllStudents =
    "Select ID, Last, First, Balance, Teacher, Status, Track, Last_Transaction_Date, Phone, "
    "Address, City, State, Zip, Marked, Email, Pin, FamilyID from Students where ID > 0";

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

// ---- "Show All Students" ----------------------------------------------------------------------

constexpr int kBalanceCell = 3;
constexpr int kKindCell = 14;

// Every student's 18 cells, read with raw SQLite by the window's own statement: each cell a
// text of its own, the balance as money text, the kind cell "S".
PlainModel::Columns studentRows(sqlite3_stmt* query)
{
    const int read = sqlite3_column_count(query);
    PlainModel::Columns cells(size_t(read) + 1);
    while (sqlite3_step(query) == SQLITE_ROW) {
        for (int c = 0; c < read; ++c) {
            std::vector<QString>& column = cells[size_t(c < kKindCell ? c : c + 1)];
            if (c == kBalanceCell)
                column.push_back(
                    Money::text(Money::fromDouble(sqlite3_column_double(query, c)).value_or(0)));
            else
                column.push_back(sqlite3_column_type(query, c) == SQLITE_NULL
                                     ? QString()
                                     : columnText(query, c));
        }
        cells[kKindCell].push_back(QStringLiteral("S"));
    }
    sqlite3_reset(query);
    return cells;
}

// The rows in the order a click on the heading puts them: IDs by their numbers, each read
// once by the rule the list reads numbers with, every other column's texts as names collate;
// rows of equal keys in their order.
std::vector<int> headingOrder(const PlainModel::Columns& cells, int column)
{
    if (column != 0)
        return Collation::order(cells[size_t(column)]);
    std::vector<double> ids;
    ids.reserve(cells[0].size());
    for (const QString& id : cells[0])
        ids.push_back(Money::readNumber(id));
    std::vector<int> order(ids.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&ids](int a, int b) { return ids[size_t(a)] < ids[size_t(b)]; });
    return order;
}

// A plain list of the window's size and column widths, shown, that holds every student's
// cells.
struct StudentList {
    explicit StudentList(QSize size)
        : db(listsData().path), query(db, kAllStudents), list(KVB::kListColumns, size)
    {
        // A row selected in code leaves the rows in sight where they are, as on the window's
        // list, which is hidden while it sorts: both paint the same rows.
        list.view.setAutoScroll(false);
    }
    // Every student put in with one change notice, the first row selected (which lays the
    // rows out), as the search leaves the window's list.
    void fill()
    {
        PlainModel::Columns read = studentRows(query.get());
        list.model.replace(reordered(read, Collation::order(read[1], read[2])));
        select(0);
    }
    // The row made the current and only selected one, as the list's rows are selected.
    void select(int row) { list.view.setCurrentIndex(list.model.index(row, 0)); }
    int selected() const
    {
        const QModelIndexList rows = list.view.selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    }

    RawDb db;
    Statement query;
    PlainList list;
};

// Where the window's list and the plain one differ: the first cell, or the selected row.
std::string differentLists(const SortableListbox& shown, const StudentList& raw)
{
    const PlainModel::Columns& cells = raw.list.model.columns();
    if (shown.ListCount() != raw.list.rows())
        return "the window lists " + std::to_string(shown.ListCount()) + " rows, the bound " +
               std::to_string(raw.list.rows());
    for (size_t c = 0; c < cells.size(); ++c) {
        for (size_t row = 0; row < cells[c].size(); ++row) {
            if (shown.CellText(qint64(row), qint64(c)) != cells[c][row])
                return "the lists differ at row " + std::to_string(row) + ", column " +
                       std::to_string(c);
        }
    }
    if (shown.ListIndex() != raw.selected())
        return "the window selects row " + std::to_string(shown.ListIndex()) + ", the bound " +
               std::to_string(raw.selected());
    return {};
}

Sides showAll()
{
    Lists& w = *listsData().window;
    Side figure{[&w] {
        showAllStudents(w);
        if (w.STable->ListCount() != kStudents)
            throw std::runtime_error("not every student was listed");
    }};
    auto raw = std::make_shared<StudentList>(w.STable->size());
    Side bound{[raw] { raw->fill(); }, [raw, &w] { raw->list.lookOf(w.STable); }};
    return {figure, bound, [&w, raw] { return differentLists(*w.STable, *raw); }};
}

// "Balance>=0" on the list of every student: the rows whose balance is 0 or more taken out, the
// others kept in their order with one change notice, the selected row selected again where it
// went; beside the same test over the plain list's balance cells, each read in place.
Sides removeBalance()
{
    Lists& w = *listsData().window;
    Side figure{[&w] { w.BtnRemove->Choose(11); }, [&w] { showAllStudents(w); }};
    auto raw = std::make_shared<StudentList>(w.STable->size());
    Side bound{[raw] {
                   const int selected = raw->selected();
                   std::vector<int> kept;
                   raw->list.rework([&kept](PlainModel::Columns& cells) {
                       const std::vector<QString>& balances = cells[size_t(kBalanceCell)];
                       for (size_t row = 0; row < balances.size(); ++row) {
                           if (Money::readNumber(balances[row]) < 0)
                               kept.push_back(int(row));
                       }
                       return movedRows(cells, kept);
                   });
                   const auto at = std::lower_bound(kept.begin(), kept.end(), selected);
                   if (at != kept.end() && *at == selected)
                       raw->list.view.selectionModel()->select(
                           raw->list.model.index(int(at - kept.begin()), 0),
                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
               },
               [raw, &w] {
                   raw->fill();
                   raw->list.lookOf(w.STable);
               }};
    const auto same = [&w, raw]() -> std::string {
        const std::string differs = differentLists(*w.STable, *raw);
        if (!differs.empty() || w.STable->ListCount() < kStudents)
            return differs;
        return "the window kept every row";
    };
    return {figure, bound, same};
}

// A click on the ID heading (numeric, rising) of all 50,000 students listed by last name, and
// a click on the Last heading (names as they collate) of the list ordered by ID, each to the
// painted list, the selected row selected where it went; beside a plain list of the same rows,
// shown with the window's column widths, whose rows are ordered by the same keys and moved
// into that order as a new layout of the rows shown, then painted.
Sides sortByHeading(int column)
{
    Lists& w = *listsData().window;
    // The events of the list's filling run, and the rows it replaced freed (the program frees
    // them on a worker thread): a user clicks a heading on a list that has settled.
    const auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QThreadPool::globalInstance()->waitForDone();
    };
    Side figure{[&w, column] {
                    untilPainted(w.STable,
                                 [&w, column] { emit w.STable->header()->sectionClicked(column); });
                },
                [&w, column, settle] {
                    showAllStudents(w);
                    if (column == 1) {
                        emit w.STable->header()->sectionClicked(0);
                        w.STable->header()->setSortIndicatorShown(false);
                    }
                    settle();
                }};
    auto raw = std::make_shared<StudentList>(w.STable->size());
    // The rows in the order of the heading's keys, the selected row selected where it went.
    const auto sort = [raw](int by) {
        const int selected = raw->selected();
        const std::vector<int> order = headingOrder(raw->list.model.columns(), by);
        raw->list.model.permute(order);
        raw->select(int(std::find(order.begin(), order.end(), selected) - order.begin()));
    };
    Side bound{[raw, sort, column] { untilPainted(&raw->list.view, [&] { sort(column); }); },
               [raw, column, &w, settle, sort] {
                   raw->fill();
                   if (column == 1)
                       sort(0);
                   raw->list.lookOf(w.STable);
                   settle();
               }};
    return {figure, bound, [&w, raw] { return differentLists(*w.STable, *raw); }};
}

// A sort is a pass of a few tens of milliseconds: more rounds than the long runs.
constexpr int kSortRounds = 15;
[[maybe_unused]] const bool listPairs =
    pair({"ShowAllStudents", "List Wizard Show All Students", 0, showAll}) &&
    pair({"RemoveBalanceAtOrAboveZero", "List Wizard Balance>=0", 0, removeBalance}) &&
    pair({"SortByIdHeading", "List Wizard sort by ID", 0, [] { return sortByHeading(0); },
          kBoundGoal, 1, kSortRounds}) &&
    pair({"SortByLastHeading", "List Wizard sort by Last", 0, [] { return sortByHeading(1); },
          kBoundGoal, 1, kSortRounds});

// ---- "Generate Random PINs" over the listed students -------------------------------------------

// The PIN generator on the listed students (the first `size` of them): replace off, every
// student holds a PIN, so each listed student's PIN is read and tested and none is written;
// replace on, all of them are written, in one transaction.
Sides pins(qint64 size, bool replace)
{
    Lists& w = *listsData().window;
    // The list the sizes share holds this size's students before each of its passes.
    const auto listed = [&w, size] {
        if (w.STable->ListCount() == size)
            return;
        showAllStudents(w);
        if (size < w.STable->ListCount()) {
            w.STable->DeleteAllRows();
            for (int id = 1; id <= size; ++id)
                w.STable->AddRow({QString::number(id)});
        }
    };
    listed();
    listsData().responder.script = [replace](QDialog* dialog) {
        auto* pins = qobject_cast<PINGenerator*>(dialog);
        if (!pins)
            return;
        pins->PINReplace->setChecked(replace);
        pins->Generate->click();
    };
    auto setting = std::shared_ptr<void>(nullptr, [](void*) { listsData().responder.script = {}; });
    Side figure{[&w, setting] {
                    PINGenerator::open(&w);
                    if (listsData().responder.taken() > 0)
                        throw std::runtime_error("the generator showed a message");
                },
                listed};
    // The listed students' numbers, in the list's order.
    auto order = std::make_shared<std::vector<sqlite3_int64>>();
    for (qint64 row = 0; row < w.STable->ListCount(); ++row)
        order->push_back(w.STable->Cell(row, 0).toLongLong());
    if (qint64(order->size()) != size)
        throw std::runtime_error("the list holds another number of students");
    auto db = std::make_shared<RawDb>(listsData().path);
    // Replace on: a number drawn from the system's secure source for each, as the generator
    // draws them, written by one prepared statement in one transaction, in the list's order:
    // each row takes the draw of its place in the list, and a failure's message commits the
    // rows above it, so no program may write them in another order. Replace off: every
    // listed student's PIN read by the IDs of the list in the order of the numbers (a read
    // may take any order), and tested; a number is drawn for each
    // row all the same, since the run draws every row's PIN before it tests the row (so that
    // each row takes its own draw of the source, whichever rows are written).
    Side bound{[db, size, replace, order] {
        // The system's source read a block at a time, as the generator reads it.
        std::array<quint32, 256> block;
        size_t used = block.size();
        const auto next = [&] {
            if (used == block.size()) {
                QRandomGenerator::system()->fillRange(block.data(), qsizetype(block.size()));
                used = 0;
            }
            return block[used++];
        };
        if (replace) {
            exec(*db, "BEGIN");
            {
                Statement update(*db, "UPDATE Students SET Pin = ? WHERE ID = ?");
                for (const sqlite3_int64 id : *order)
                    update.bind(1, std::to_string(1000 + next() % 9000)).bind(2, id).run();
            }
            exec(*db, "COMMIT");
            return;
        }
        QHash<QString, QString> held;
        std::string marks;
        for (int i = 0; i < 500; ++i)
            marks += i ? ",?" : "?";
        Statement read(*db, ("SELECT ID, Pin FROM Students WHERE ID IN (" + marks + ")").c_str());
        for (qint64 from = 1; from <= size; from += 500) {
            for (int i = 0; i < 500; ++i)
                read.bind(i + 1, std::to_string(from + i));
            while (read.step() == SQLITE_ROW)
                held.insert(columnText(read.get(), 0), columnText(read.get(), 1));
            sqlite3_reset(read.get());
        }
        qint64 assigned = 0;
        for (qint64 id = 1; id <= size; ++id) {
            benchmark::DoNotOptimize(1000 + next() % 9000);
            assigned += held.value(QString::number(id)).isEmpty() ? 0 : 1;
        }
        if (assigned != size)
            throw std::runtime_error("a listed student holds no PIN");
    }};
    return {figure, bound};
}

[[maybe_unused]] const bool pinPairs =
    pair({"GeneratePINsReplaceOff", "Random PINs (replace off)", kStudents,
          [] { return pins(kStudents, false); }}) &&
    growth({"GeneratePINsReplaceOn", "Random PINs (replace on)"}, {5000, kStudents},
           [](long long size) { return pins(size, true); });

} // namespace

int main(int argc, char** argv)
{
    // As the program takes memory: the figures are the program's.
    StationMemory::configure();
    QApplication application(argc, argv);
    bench::takeArguments(argc, argv);
    benchmark::Initialize(&argc, argv);
    try {
        std::fprintf(stderr, "generating %d students...\n", kStudents);
        listsData();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    bench::registerPairs();
    benchmark::RunSpecifiedBenchmarks();
    bench::finishPairs();
    benchmark::Shutdown();
    delete listsData().window;
    installApp(nullptr);
    Prompt::install(nullptr);
    return 0;
}
