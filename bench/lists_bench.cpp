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
#include <QThreadPool>
#include <benchmark/benchmark.h>

#include <array>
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

// ---- "Show All Students" ----------------------------------------------------------------------

// The cells of every student with raw SQLite, 18 a row as the list shows them (the balance as
// money text, the kind cell "S"), column by column; each last name made once and shared, as
// the program's reading shares the texts that repeat down a column.
PlainModel::Columns rawRows(Statement& query)
{
    PlainModel::Columns cells(18);
    for (auto& column : cells)
        column.reserve(kStudents);
    QHash<QByteArray, QString> lasts;
    sqlite3_stmt* row = query.get();
    while (query.step() == SQLITE_ROW) {
        for (int c = 0; c < 3; ++c) {
            if (c != 1) {
                cells[size_t(c)].push_back(columnText(row, c));
                continue;
            }
            const QByteArray bytes =
                QByteArray::fromRawData(reinterpret_cast<const char*>(sqlite3_column_text(row, c)),
                                        sqlite3_column_bytes(row, c));
            auto at = lasts.constFind(bytes);
            if (at == lasts.constEnd())
                at = lasts.insert(QByteArray(bytes.constData(), bytes.size()),
                                  QString::fromUtf8(bytes));
            cells[1].push_back(*at);
        }
        cells[3].push_back(
            Money::text(Money::fromDouble(sqlite3_column_double(row, 3)).value_or(0)));
        for (int c = 4; c < 14; ++c)
            cells[size_t(c)].push_back(columnText(row, c));
        cells[14].push_back(QStringLiteral("S"));
        for (int c = 14; c < 17; ++c)
            cells[size_t(c + 1)].push_back(columnText(row, c));
    }
    sqlite3_reset(row);
    return cells;
}

struct RawList {
    RawList() : db(listsData().path), query(db, kAllStudents) {}
    RawDb db;
    Statement query;
    PlainModel model{18};
    PlainModel::Columns left; // freed after the pass, as the program frees a list's old rows
};

Sides showAll()
{
    Lists& w = *listsData().window;
    Side figure{[&w] {
        showAllStudents(w);
        if (w.STable->ListCount() != kStudents)
            throw std::runtime_error("not every student was listed");
    }};
    auto raw = std::make_shared<RawList>();
    Side bound{[raw] { raw->model.replace(rawRows(raw->query)); }};
    return {figure, bound};
}

// "Balance>=0" on the list of every student: the rows whose balance is 0 or more taken out, the
// others kept in their order; beside the same test over the plain list's balance cells and
// the kept rows put in with one change notice.
Sides removeBalance()
{
    Lists& w = *listsData().window;
    Side figure{[&w] { w.BtnRemove->Choose(11); }, [&w] { showAllStudents(w); }};
    auto raw = std::make_shared<RawList>();
    Side bound{[raw] {
                   raw->left = raw->model.take();
                   std::vector<int> kept;
                   for (size_t row = 0; row < raw->left[3].size(); ++row) {
                       if (Money::readNumber(raw->left[3][row]) < 0)
                           kept.push_back(int(row));
                   }
                   raw->model.replace(movedRows(raw->left, kept));
               },
               [raw] { raw->model.replace(rawRows(raw->query)); }, [raw] { raw->left.clear(); }};
    const auto same = [&w, raw]() -> std::string {
        if (w.STable->ListCount() != raw->model.rowCount())
            return "the window kept " + std::to_string(w.STable->ListCount()) + " rows";
        return {};
    };
    return {figure, bound, same};
}

// A click on the ID heading (numeric, rising) of all 50,000 students listed by last name, and
// a click on the Last heading (names as they collate) of the list ordered by ID, each to the
// painted list; beside a plain list of the same rows, shown with the window's column widths,
// whose rows are ordered by the same keys, each parsed once, and put in as a new layout of the
// rows shown, as the window's list reorders its own, then painted: a view the user sees cannot
// take a new order of its rows without laying them out again and painting them.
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
    struct Shown {
        explicit Shown(QSize size) : db(listsData().path), query(db, kAllStudents), list(18, size)
        {}
        RawDb db;
        Statement query;
        PlainList list;
        PlainModel::Columns left; // freed after the pass, as the program frees a list's old rows
    };
    auto raw = std::make_shared<Shown>(w.STable->size());
    Side bound{[raw, column] {
                   untilPainted(&raw->list.view,
                                [&] { raw->left = raw->list.rework(sortedBy(column)); });
               },
               [raw, column, &w, settle] {
                   PlainModel::Columns cells = rawRows(raw->query);
                   if (column == 1) {
                       std::vector<int> byId(cells[0].size());
                       std::iota(byId.begin(), byId.end(), 0);
                       std::sort(byId.begin(), byId.end(), [&cells](int a, int b) {
                           return cells[0][size_t(a)].toLongLong() <
                                  cells[0][size_t(b)].toLongLong();
                       });
                       cells = reordered(cells, byId);
                   }
                   raw->list.show(std::move(cells));
                   raw->list.widthsOf(w.STable);
                   settle();
               },
               [raw] { raw->left.clear(); }};
    const auto same = [&w, raw, column]() -> std::string {
        const PlainModel::Columns& shown = raw->list.model.columns();
        if (w.STable->ListCount() != qint64(shown[size_t(column)].size()))
            return "the window lists " + std::to_string(w.STable->ListCount()) + " rows";
        for (qint64 row = 0; row < w.STable->ListCount(); ++row) {
            if (w.STable->CellText(row, column) != shown[size_t(column)][size_t(row)])
                return "the lists differ at row " + std::to_string(row);
        }
        return {};
    };
    return {figure, bound, same};
}

// A sort is a pass of a few tens of milliseconds: more rounds than the long runs.
constexpr int kSortRounds = 15;
[[maybe_unused]] const bool listPairs =
    pair({"ShowAllStudents", "List Wizard Show All Students", 0, showAll}) &&
    pair({"RemoveBalanceAtOrAboveZero", "List Wizard Balance>=0", 0, removeBalance}) &&
    pair({"SortByIdHeading", "List Wizard sort by ID", 0, [] { return sortByHeading(0); },
          kBoundGoal, 1, 0, kSortRounds}) &&
    pair({"SortByLastHeading", "List Wizard sort by Last", 0, [] { return sortByHeading(1); },
          kBoundGoal, 1, 0, kSortRounds});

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
