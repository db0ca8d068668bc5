// The lists of a district of 50,000 students, each timed from the click (the window's own
// handler) to the painted list: the List Wizard's searches, filters and heading sorts, the
// Account Manager's opening and full listing, the History window's student list, and the
// register's opening with its student picker. Each held to its budget and beside its raw floor
// in the same run: one prepared SQLite statement reading the same rows and columns into texts,
// then one paint of a plain tree view over a minimal model of those columns, drawn as the
// program's list is drawn (its size, font, scroll bars and column widths), so that both paint
// the same cells. The List Wizard's resident memory with every student listed is a counter.

#include "BenchData.h"

#include "accounts/Data.h"
#include "accounts/History.h"
#include "app/Menu.h"
#include "app/WorkWindows.h"
#include "common/Dates.h"
#include "common/Money.h"
#include "common/PlatformControls.h"
#include "common/SortableListbox.h"
#include "common/Windows.h"
#include "lists/Lists.h"
#include "register/Lunch.h"
#include "store/Schema.h"
#include "store/StationMemory.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QScrollBar>
#include <QThreadPool>
#include <QTreeView>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <unordered_map>
#include <string>
#include <vector>

using namespace bench;

namespace {

constexpr int kDistrictFamilies = 5000; // two members each: students 1 to 10,000
const char* const kOneClass = "O'Neil";

// The List Wizard's student columns as the store reads them; the kind cell ("S") is no column.
const char* const kListedColumns[] = {
    "ID",    "Last",    "First", "Balance", "Teacher", "Status", "Track", "Last_Transaction_Date",
    "Phone", "Address", "City",  "State",   "Zip",     "Marked", nullptr, "Email",
    "Pin",   "FamilyID"};
constexpr int kListColumnCount = int(std::size(kListedColumns));
// The order of every list of accounts, as the window's statements ask for it.
const char* const kByName = " ORDER BY Last COLLATE NAMES, First COLLATE NAMES";

std::string listedSelect(const char* table = "Students")
{
    std::string sql = "SELECT ";
    bool first = true;
    for (const char* column : kListedColumns) {
        if (!column)
            continue;
        sql += (first ? "" : ", ") + std::string(column);
        first = false;
    }
    return sql + " FROM " + table;
}

std::string teacherOf(int id)
{
    return id % 40 == 0 ? std::string(kOneClass) : "Teacher" + std::to_string(id % 40);
}

struct DistrictData : BenchFolder {
    DistrictData()
    {
        generate();
        openStore([](class App& app) {
            // The classes the List Wizard's class menu offers; entry 0 is never offered.
            app.Teachers = QStringList{QString()};
            for (int c = 0; c < 40; ++c)
                app.Teachers << QString::fromStdString(teacherOf(c));
        });
    }

    void generate()
    {
        sqlite3* db = nullptr;
        check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
        for (const QString& statement : Schema::createScript())
            exec(db, statement.toUtf8().constData());
        std::mt19937 random(13);
        exec(db, "BEGIN");
        {
            Statement student(
                db, "INSERT INTO Students (ID, First, Last, Balance, Teacher, Status, Track, "
                    "Last_Transaction_Date, Phone, Address, City, State, Zip, Marked, Email, Pin, "
                    "FamilyID, Grade, Note) VALUES (?, ?, ?, ?, ?, ?, ?, '2025-11-03', '555-0100', "
                    "'100 Elm St', 'Springfield', 'IL', '62701', '', ?, ?, ?, '', '')");
            for (int id = 1; id <= kStudents; ++id) {
                const int family = id <= 2 * kDistrictFamilies ? (id + 1) / 2 : 0;
                student.bind(1, sqlite3_int64(id))
                    .bind(2, "First" + std::to_string(id))
                    .bind(3, "Last" + std::to_string(id % 997))
                    .bind(4, double(int(random() % 6000) - 3000) / 100.0)
                    .bind(5, teacherOf(id))
                    .bind(6, std::string(kStatuses[id % 7]))
                    .bind(7, sqlite3_int64(1 + id % 3))
                    .bind(8, id % 3 == 0 ? std::string()
                                         : "student" + std::to_string(id) + "@example.org")
                    .bind(9, std::to_string(1000 + id % 9000))
                    .bind(10, sqlite3_int64(family))
                    .run();
            }
            Statement family(db, "INSERT INTO Families (FamilyID, First, Last, Students, "
                                 "Family_Amt, Email, FamilyPIN, Status, Phone, Address, City, "
                                 "State, Zip, Dep_Total) VALUES (?, 'Pat', ?, ?, ?, ?, ?, 'P1', "
                                 "'555-0100', '100 Elm St', 'Springfield', 'IL', '62701', '')");
            for (int f = 1; f <= kDistrictFamilies; ++f)
                family.bind(1, sqlite3_int64(f))
                    .bind(2, "Family" + std::to_string(f))
                    .bind(3, "2:" + std::to_string(2 * f - 1) + ":" + std::to_string(2 * f))
                    .bind(4, double(int(random() % 10000) - 5000) / 100.0)
                    .bind(5, f % 3 == 0 ? std::string()
                                        : "family" + std::to_string(f) + "@example.org")
                    .bind(6, std::to_string(2000 + f))
                    .run();
        }
        exec(db, "COMMIT");
        sqlite3_close(db);
    }
};

DistrictData& district()
{
    static DistrictData file;
    return file;
}

// A figure from the click to the painted list: `prepare` and the settling of the events before
// the click untimed.
Side paintSide(const std::function<QWidget*()>& viewport, const std::function<void()>& action,
               const std::function<void()>& prepare = {})
{
    return Side{[viewport, action] { toPaint(viewport, action); },
                [prepare] {
                    if (prepare)
                        prepare();
                    settle();
                }};
}

// ---- The raw bound ----------------------------------------------------------------------------

// One SELECT prepared once; `columns` maps each read column to a selected one (-1: none, a
// cell left empty, or the kind cell's fixed text). The view shows the first `shown` of them
// (-1: all).
struct RawList {
    std::string sql;
    std::vector<int> columns;
    std::vector<std::string> bound; // texts bound to the statement's parameters, in order
    int shown = -1;
    // The column whose texts order the rows read, as names collate, rows of one name in the
    // order read (-1: the statement's order), and the column that orders rows of one such name
    // in turn (-1: none). Only the first statement's rows are ordered so.
    int sortBy = -1;
    int thenBy = -1;
    // The column of amounts, shown as the list shows money ("-12.50", ".00"; -1: none).
    int money = -1;
    // The kind cell's column and its text on every row (-1: none).
    int kindColumn = -1;
    std::string kind = "S";
    // A second SELECT whose rows follow those of the first, read into the same columns (none
    // when empty).
    std::string then = {};
};

RawList listedRaw(const std::string& condition, std::vector<std::string> bound = {});

// The listed columns of the rows that meet the condition, read in record order and put in
// name order in memory (byNames): the least work that lists them as the window does.
RawList byName(const std::string& condition, std::vector<std::string> bound = {})
{
    RawList raw = listedRaw(condition + " ORDER BY rowid", std::move(bound));
    raw.sortBy = 1;
    raw.thenBy = 2;
    return raw;
}

RawList listedRaw(const std::string& condition, std::vector<std::string> bound)
{
    RawList raw{listedSelect() + " WHERE " + condition, {}, std::move(bound)};
    raw.money = 3;
    raw.kindColumn = 14;
    int selected = 0;
    for (const char* column : kListedColumns)
        raw.columns.push_back(column ? selected++ : -1);
    return raw;
}

// The order of the first `count` rows by the names of `raw.sortBy`, then of `raw.thenBy`, as
// names collate, rows of the same names in the order read; the rows after them stay in theirs.
// Ordered in memory by one sort of the texts the list holds, the second names compared only
// where the first tie, as the program orders its lists: less than the engine's sorter, which
// writes every row out as a record and calls the collation on the records it compares.
std::vector<int> byNames(const PlainModel::Columns& columns, const RawList& raw, size_t count)
{
    const size_t rows = columns.front().size();
    // The names of the first rows; all of a column, as it stands, when they are all.
    std::vector<QString> part;
    const auto firstOf = [&](int column) -> const std::vector<QString>& {
        const std::vector<QString>& cells = columns[size_t(column)];
        if (count == rows)
            return cells;
        part.assign(cells.begin(), cells.begin() + std::ptrdiff_t(count));
        return part;
    };
    std::vector<int> sorted;
    if (raw.thenBy < 0) {
        sorted = Collation::order(firstOf(raw.sortBy));
    } else {
        // One sort by both names: the second compared only where the first ties.
        const auto& names = columns[size_t(raw.sortBy)];
        const auto& then = columns[size_t(raw.thenBy)];
        if (count == rows) {
            sorted = Collation::order(names, then);
        } else {
            const auto end = [count](const std::vector<QString>& cells) {
                return cells.begin() + std::ptrdiff_t(count);
            };
            sorted = Collation::order(std::vector<QString>(names.begin(), end(names)),
                                      std::vector<QString>(then.begin(), end(then)));
        }
    }
    for (size_t row = count; row < rows; ++row)
        sorted.push_back(int(row));
    return sorted;
}

// The rows of a list's statement, each cell a text of its own (an amount as money text, the
// kind cell its fixed text); then, when the list is ordered by names in memory, the rows put in
// that order as names collate.
PlainModel::Columns readListed(sqlite3_stmt* first, const RawList& raw,
                               sqlite3_stmt* then = nullptr)
{
    for (size_t i = 0; i < raw.bound.size(); ++i)
        sqlite3_bind_text(first, int(i + 1), raw.bound[i].c_str(), -1, SQLITE_STATIC);
    PlainModel::Columns read(raw.columns.size());
    size_t firstRows = 0;
    for (sqlite3_stmt* statement : {first, then}) {
        if (!statement)
            continue;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (size_t c = 0; c < read.size(); ++c) {
                const int from = raw.columns[c];
                const int type = from < 0 ? SQLITE_NULL : sqlite3_column_type(statement, from);
                if (int(c) == raw.kindColumn)
                    read[c].push_back(QString::fromStdString(raw.kind));
                else if (type == SQLITE_NULL)
                    read[c].emplace_back();
                else if (int(c) == raw.money && (type == SQLITE_INTEGER || type == SQLITE_FLOAT))
                    read[c].push_back(Money::text(
                        Money::fromDouble(sqlite3_column_double(statement, from)).value_or(0)));
                else
                    read[c].push_back(columnText(statement, from));
            }
        }
        sqlite3_reset(statement);
        if (statement == first)
            firstRows = read.front().size();
    }
    if (raw.sortBy >= 0)
        read = movedRows(read, byNames(read, raw, firstRows));
    return read;
}

// The columns a plain view shows of its rows: the first `shown` (those past them ride with
// the rows, as a list's tags do).
class ShownModel : public PlainModel {
public:
    ShownModel(int columns, int shown) : PlainModel(columns), m_shown(shown) {}
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : std::min(m_shown, PlainModel::columnCount());
    }

private:
    int m_shown;
};

// The cells of the program's list against those of a bound's model, every row and shown
// column; what differs first, or nothing.
std::string sameCells(const SortableListbox& list, const QAbstractItemModel& model)
{
    if (list.ListCount() != model.rowCount())
        return "the lists have " + std::to_string(list.ListCount()) + " and " +
               std::to_string(model.rowCount()) + " rows";
    const int columns = std::min(list.columnCount(), model.columnCount());
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int c = 0; c < columns; ++c) {
            const QString bound = model.index(row, c).data().toString();
            if (list.CellText(row, c) != bound)
                return "row " + std::to_string(row + 1) + ", column " + std::to_string(c + 1) +
                       ": " + list.Cell(row, c).toStdString() + " against " + bound.toStdString();
        }
    }
    return std::string();
}

// A plain tree view of `model` looking as the window's list, shown and settled.
void showPlain(QTreeView& view, QAbstractItemModel& model, const ListLook& look)
{
    view.setUniformRowHeights(true);
    view.setRootIsDecorated(false);
    view.setModel(&model);
    view.show();
    look.give(view);
    settle();
}

// The raw floor of a list: the SELECT read (readListed), its rows put in with one change
// notice in place of those the list held, and the view painted. Before each
// pass, untimed, the view takes the look of the program's list as it is then (`live`, when that
// list is open), and, where the click finds the list holding rows (`standing`: every student,
// or none when its statement is empty), the plain list is given the same rows, so that the
// pass replaces as many as the window's does.
// A plain list whose rows read are put in place of those shown with one change notice.
struct ShownRows {
    ShownRows(int columns, int shown) : model(columns, shown) {}
    void put(PlainModel::Columns read) { model.replace(std::move(read)); }
    ShownModel model;
};

struct RawSide {
    Side side;
    std::shared_ptr<const QAbstractItemModel> model; // what the bound showed, for `same`
};

RawSide rawSide(const RawList& raw, const ListLook& look,
                std::function<const QTreeView*()> live = {},
                std::optional<RawList> standing = std::nullopt)
{
    struct View {
        View(const RawList& raw, const ListLook& look, const std::optional<RawList>& standing)
            : db(district().path), statement(db, raw.sql.c_str()),
              then(raw.then.empty() ? nullptr : std::make_unique<Statement>(db, raw.then.c_str())),
              before(standing && !standing->sql.empty()
                         ? std::make_unique<Statement>(db, standing->sql.c_str())
                         : nullptr),
              rows(int(raw.columns.size()), raw.shown >= 0 ? raw.shown : int(raw.columns.size()))
        {
            showPlain(view, rows.model, look);
        }
        RawDb db;
        Statement statement;
        std::unique_ptr<Statement> then;
        std::unique_ptr<Statement> before;
        ShownRows rows;
        QTreeView view;
    };
    auto shown = std::make_shared<View>(raw, look, standing);
    Side side{[shown, raw] {
                  toPaint([shown] { return shown->view.viewport(); },
                          [&] {
                              shown->rows.put(
                                  readListed(shown->statement.get(), raw,
                                             shown->then ? shown->then->get() : nullptr));
                          });
              },
              [shown, live, standing] {
                  if (standing) {
                      PlainModel::Columns held(standing->columns.size());
                      if (shown->before)
                          held = readListed(shown->before->get(), *standing);
                      untilPainted(&shown->view, [&] { shown->rows.put(std::move(held)); });
                  }
                  if (const QTreeView* list = live ? live() : nullptr)
                      ListLook::of(*list).give(shown->view);
                  settle();
              }};
    return {side, std::shared_ptr<const QAbstractItemModel>(shown, &shown->rows.model)};
}

// The bound of a click that works on the list as it stands (a filter, a heading's sort): the
// listed rows kept in a plain list as texts (filled by the SELECT of the list before each
// click, untimed), `work` makes the new rows from them, which are put in and painted: rows
// reordered as a new layout of the rows shown, as the program's list reorders its own, and
// rows taken out as a new list.
RawSide inMemorySide(const RawList& listed, const QTreeView* like,
                     std::function<PlainModel::Columns(PlainModel::Columns&)> work)
{
    struct Kept {
        Kept(const RawList& raw, QSize size)
            : db(district().path), statement(db, raw.sql.c_str()),
              list(int(raw.columns.size()), size)
        {}
        RawDb db;
        Statement statement;
        PlainList list;
        PlainModel::Columns left; // freed after the pass, as the program frees a list's old rows
    };
    auto kept = std::make_shared<Kept>(listed, like->size());
    Side side{[kept, work] {
                  // Waited for as the window's list is.
                  toPaint([kept] { return kept->list.view.viewport(); },
                          [&] { kept->left = kept->list.rework(work); });
              },
              [kept, listed, like] {
                  PlainModel::Columns read = readListed(kept->statement.get(), listed);
                  untilPainted(&kept->list.view,
                               [&] { kept->list.model.replace(std::move(read)); });
                  // The same cells in sight, in the same letters, on both sides.
                  ListLook::of(*like).give(kept->list.view);
                  settle();
              },
              [kept] { kept->left.clear(); }};
    return {side, std::shared_ptr<const QAbstractItemModel>(kept, &kept->list.model)};
}

// The rows for which `keep` holds of their cell in `column`, in their order.
std::function<PlainModel::Columns(PlainModel::Columns&)>
keeping(int column, std::function<bool(const QString&)> keep)
{
    return [column, keep](PlainModel::Columns& columns) {
        std::vector<int> kept;
        const std::vector<QString>& cells = columns[size_t(column)];
        for (size_t row = 0; row < cells.size(); ++row) {
            if (keep(cells[row]))
                kept.push_back(int(row));
        }
        return movedRows(columns, kept);
    };
}

// ---- The List Wizard --------------------------------------------------------------------------

Lists& wizard()
{
    static Lists* window = [] {
        district();
        Lists* made = Lists::instance();
        made->show();
        settle();
        return made;
    }();
    return *window;
}

QWidget* wizardViewport()
{
    return wizard().STable->viewport();
}

void choose(MenuButton* button, const QString& text)
{
    for (qint64 row = 0; row < button->RowCount(); ++row) {
        if (button->RowText(row) == text) {
            button->Choose(row);
            return;
        }
    }
    throw std::runtime_error("no menu row " + text.toStdString());
}

void showAll()
{
    choose(wizard().BtnStudentSearch, QStringLiteral("Show All Students"));
}

void clearList()
{
    wizard().BevelButton2_Action();
}

// The resident memory in MB before the list was filled and with every student listed.
std::pair<double, double>& resident()
{
    static std::pair<double, double> measured{-1, -1};
    return measured;
}

long residentKB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

void BM_Lists_Memory(benchmark::State& state)
{
    Lists& w = wizard();
    long before = 0;
    long after = 0;
    for (auto _ : state) {
        clearList();
        settle();
        before = residentKB();
        showAll();
        settle();
        after = residentKB();
    }
    state.counters["rss_before_MB"] = double(before) / 1024.0;
    state.counters["rss_listed_MB"] = double(after) / 1024.0;
    resident() = {double(before) / 1024.0, double(after) / 1024.0};
    state.counters["rows"] = double(w.STable->ListCount());
}

// "Show All Delinquent consider Family" must do its work in its order, so its bound does the
// same statements in the same order: the students with a balance under 1 read as the list reads
// them and put in name order in memory, as every search of the window lists its rows (a search
// that matches nothing beeps and stops there); the listed members' families read by the store's
// batch statements (the listed IDs but the last, 2,000 a statement as one JSON array, then the
// batch's families the same way); the last student and family the batches found, and the last
// listed student with its family and picture, each read whole, as the program's record is left
// as a walk of the rows would leave it; then, in memory, each member's balance cell the
// family's, and the rows whose balance that counts is 0 or more left out (as the filter bounds
// leave theirs), before the view is painted. The rows the list held (every student, as "Show All
// Students" leaves them) and those left out are freed on a worker thread, as the program's
// list frees its own. One joined query would reach the same rows without the steps whose beeps
// and loaded record the program must show: less than the search's work.
Sides delinquentByFamily(const ListLook& look)
{
    struct View {
        explicit View(const ListLook& look)
            : db(district().path), raw(byName("Balance < 1")), listed(db, raw.sql.c_str()),
              every(byName("ID > 0")), everyone(db, every.sql.c_str()),
              members(db, "With L(n, k) as (select key, value from json_each(?)) Select L.n, "
                          "A.rowid, A.FamilyID from L join Students A on A.ID = L.k"),
              families(db, "With L(n, k) as (select key, value from json_each(?)) Select L.n, "
                           "A.rowid, A.Family_Amt from L join Families A on A.FamilyID = L.k"),
              student(db, "Select rowid, * from Students where ID = ?"),
              family(db, "Select rowid, * from Families where FamilyID = ?"),
              picture(db, "Select Image from Pictures where PictureID = ?"),
              rows(int(raw.columns.size()), kListColumnCount)
        {
            showPlain(view, rows.model, look);
        }
        // Reads the row of a statement on `key`, each cell of it; answers its family balance
        // when it is a family's row.
        std::optional<double> readWhole(Statement& statement, const std::string& key)
        {
            std::optional<double> amount;
            statement.bind(1, key);
            if (statement.step() == SQLITE_ROW) {
                for (int c = 0; c < sqlite3_column_count(statement.get()); ++c) {
                    if (&statement == &family &&
                        std::strcmp(sqlite3_column_name(statement.get(), c), "Family_Amt") == 0)
                        amount = sqlite3_column_double(statement.get(), c);
                    benchmark::DoNotOptimize(sqlite3_column_text(statement.get(), c));
                }
            }
            sqlite3_reset(statement.get());
            return amount;
        }
        RawDb db;
        RawList raw;
        Statement listed;
        RawList every;
        Statement everyone;
        Statement members, families, student, family, picture;
        ShownRows rows;
        QTreeView view;
    };
    auto shown = std::make_shared<View>(look);
    const Side bound{
        [shown] {
            toPaint(
                [shown] { return shown->view.viewport(); },
                [&] {
                    View& v = *shown;
                    PlainModel::Columns read = readListed(v.listed.get(), v.raw);
                    const size_t rows = read.front().size();
                    if (rows == 0)
                        return v.rows.put(std::move(read));
                    const std::vector<QString>& ids = read[0];
                    std::vector<QString>& balances = read[3];
                    std::string lastStudent, lastFamily;
                    const auto json = [&ids](size_t from, size_t to) {
                        QString list = QStringLiteral("[");
                        for (size_t i = from; i < to; ++i)
                            list += (i > from ? QStringLiteral(",\"") : QStringLiteral("\"")) +
                                    ids[i] + QLatin1Char('"');
                        return (list + QLatin1Char(']')).toStdString();
                    };
                    const size_t walked = rows - 1;
                    for (size_t from = 0; from < walked; from += KVB::kBatchIDs) {
                        const size_t to = std::min(walked, from + size_t(KVB::kBatchIDs));
                        std::vector<std::pair<size_t, std::string>> member; // row, family
                        v.members.bind(1, json(from, to));
                        while (v.members.step() == SQLITE_ROW) {
                            const size_t row =
                                from + size_t(sqlite3_column_int64(v.members.get(), 0));
                            lastStudent = ids[row].toStdString();
                            const sqlite3_int64 id = sqlite3_column_int64(v.members.get(), 2);
                            if (id > 0)
                                member.emplace_back(row, std::to_string(id));
                        }
                        sqlite3_reset(v.members.get());
                        // Each family of the batch once, however many members are listed.
                        std::unordered_map<std::string, size_t> asked;
                        std::string list = "[";
                        for (const auto& [row, id] : member) {
                            if (asked.emplace(id, asked.size()).second)
                                list += (list.size() > 1 ? ",\"" : "\"") + id + "\"";
                        }
                        v.families.bind(1, list + "]");
                        std::vector<std::optional<double>> found(asked.size());
                        while (v.families.step() == SQLITE_ROW)
                            found.at(size_t(sqlite3_column_int64(v.families.get(), 0))) =
                                sqlite3_column_double(v.families.get(), 2);
                        sqlite3_reset(v.families.get());
                        for (const auto& [row, id] : member) {
                            const std::optional<double>& amount = found[asked.at(id)];
                            if (!amount)
                                continue;
                            balances[row] = Money::text(Money::fromDouble(*amount).value_or(0));
                            lastFamily = id;
                        }
                    }
                    v.readWhole(v.student, lastStudent);
                    v.readWhole(v.family, lastFamily);
                    // The last listed student, and its family's balance for its cell.
                    const size_t last = rows - 1;
                    const std::string lastId = ids[last].toStdString();
                    v.readWhole(v.student, lastId);
                    const std::string id = read[17][last].toStdString();
                    if (std::atoll(id.c_str()) > 0) {
                        if (const auto amount = v.readWhole(v.family, id))
                            balances[last] = Money::text(Money::fromDouble(*amount).value_or(0));
                    }
                    v.readWhole(v.picture, lastId);
                    // The rows whose balance counts 0 or more left out, as the window's filter
                    // leaves them.
                    v.rows.put(keeping(v.raw.money, [](const QString& balance) {
                        return Money::readNumber(balance) < 0;
                    })(read));
                });
        },
        [shown] {
            // The list holds every student at the click, as "Show All Students" left it.
            PlainModel::Columns every = readListed(shown->everyone.get(), shown->every);
            untilPainted(&shown->view, [&] { shown->rows.put(std::move(every)); });
            settle();
        }};
    // The same students in the same order, each with the same balance that counts.
    const auto same = [shown] {
        const SortableListbox& list = *wizard().STable;
        const QAbstractItemModel& model = shown->rows.model;
        if (list.ListCount() != model.rowCount())
            return "the lists have " + std::to_string(list.ListCount()) + " and " +
                   std::to_string(model.rowCount()) + " rows";
        for (int row = 0; row < model.rowCount(); ++row) {
            for (const int column : {0, 3}) {
                const QString cell = model.index(row, column).data().toString();
                if (Money::toCents(list.Cell(row, column)) != Money::toCents(cell))
                    return "row " + std::to_string(row + 1) + ": " +
                           list.Cell(row, column).toStdString() + " against " + cell.toStdString();
            }
        }
        return std::string();
    };
    return {Side{}, bound, same};
}

// A List Wizard action beside its bound; `prepare` sets the list up before each click. A
// search reads the rows anew, and its bound is the same SELECT (`raw`); a click that works on
// the list as it stands has the same work on the plain list's rows (`work`) as its bound.
struct WizardCase {
    std::string name;
    std::function<void()> action;
    std::function<void()> prepare;
    RawList raw;
    std::function<PlainModel::Columns(PlainModel::Columns&)> work = {};
    int rounds = 0; // more for a click of a few tens of milliseconds
    // A bound of its own, for a search of several steps (its figure left out), with the check
    // that it reached the same rows.
    std::function<Sides(const ListLook&)> bound = {};
    // The rows the window's list holds at the click, which a search replaces: none for an
    // empty statement; when not given, every student, as "Show All Students" left them.
    std::optional<RawList> standing = std::nullopt;
};

void registerCase(const WizardCase& c)
{
    pair({"Lists_" + c.name, "List Wizard " + c.name, 0,
          [c] {
              const ListLook look = ListLook::of(*wizard().STable);
              Side figure = paintSide(wizardViewport, c.action, c.prepare);
              if (c.bound) {
                  Sides sides = c.bound(look);
                  sides.figure = figure;
                  return sides;
              }
              // The same rows, cells and order as the window's list.
              const RawSide bound = c.work ? inMemorySide(c.raw, wizard().STable, c.work)
                                           : rawSide(
                                                 c.raw, look, [] { return wizard().STable; },
                                                 c.standing ? *c.standing : byName("ID > 0"));
              return Sides{figure, bound.side,
                           [model = bound.model] { return sameCells(*wizard().STable, *model); }};
          },
          kBoundGoal, 1, c.rounds});
}

void registerWizard()
{
    const auto search = [](const char* text) {
        return [text] { choose(wizard().BtnStudentSearch, QLatin1String(text)); };
    };
    const auto familySearch = [](const char* text) {
        return [text] { choose(wizard().BtnFamilySearch, QLatin1String(text)); };
    };
    const auto removing = [](const char* text) {
        return [text] { choose(wizard().BtnRemove, QLatin1String(text)); };
    };

    const RawList all = byName("ID > 0");
    registerCase({"ShowAll", search("Show All Students"), showAll, all});
    {
        WizardCase intoEmpty{"ShowAllIntoEmpty", search("Show All Students"), clearList, all};
        intoEmpty.standing = RawList{};
        registerCase(intoEmpty);
    }
    // The students of no family in name order, then each family's first member with the
    // family's balance, in the order of the families' last names (which the rows do not show,
    // so the engine sorts those few): two statements, as the window reads its two parts, each
    // ordering only the rows it lists.
    {
        RawList designated = byName("FamilyID < 1");
        designated.then =
            "SELECT s.ID, s.Last, s.First, f.Family_Amt, s.Teacher, s.Status, s.Track, "
            "s.Last_Transaction_Date, s.Phone, s.Address, s.City, s.State, s.Zip, s.Marked, "
            "s.Email, s.Pin, s.FamilyID FROM Families f JOIN Students s ON s.ID = CAST(CASE "
            "WHEN instr(substr(f.Students, instr(f.Students, ':') + 1), ':') > 0 THEN "
            "substr(substr(f.Students, instr(f.Students, ':') + 1), 1, instr(substr(f.Students, "
            "instr(f.Students, ':') + 1), ':') - 1) ELSE substr(f.Students, instr(f.Students, "
            "':') + 1) END AS INTEGER) ORDER BY f.Last COLLATE NAMES";
        registerCase({"Designated", search("Show Designated Students"), showAll, designated});
    }
    registerCase({"DelinquentConsiderFamily",
                  search("Show All Delinquent consider Family"),
                  showAll,
                  {},
                  {},
                  0,
                  delinquentByFamily});
    registerCase({"DelinquentAccounts", search("Show All Delinquent Accounts"), showAll,
                  byName("Balance < 0")});
    registerCase({"FreeStudents", search("Show All Free Students"), showAll,
                  byName("CAST(status AS TEXT) = 'F'")});
    registerCase(
        {"WithEmail", search("Show All Accounts with Email"), showAll, byName("email like '%@%'")});
    registerCase(
        {"NoFamily", search("Show Students with no Family"), showAll, byName("FamilyID < 1")});
    registerCase({"Class", [] { choose(wizard().BtnSelectClass, QLatin1String(kOneClass)); },
                  showAll, byName("Teacher = ?", {kOneClass})});

    // The family searches list the families' own columns.
    RawList families = listedRaw("");
    {
        const char* const familyColumns[] = {
            "FamilyID", "Last",  "First", "Family_Amt", nullptr,     "Status",
            nullptr,    nullptr, "Phone", "Address",    "City",      "State",
            "Zip",      nullptr, nullptr, "Email",      "FamilyPIN", nullptr};
        std::string sql = "SELECT ";
        families.columns.clear();
        int selected = 0;
        for (const char* column : familyColumns) {
            if (column) {
                sql += (selected ? ", " : "") + std::string(column);
                families.columns.push_back(selected++);
            } else {
                families.columns.push_back(-1);
            }
        }
        families.sql = sql + " FROM Families WHERE ";
        families.kind = "F";
    }
    const auto familyRaw = [families](const std::string& condition) {
        RawList raw = families;
        raw.sql += condition + " ORDER BY rowid";
        raw.sortBy = 1;
        raw.thenBy = 2;
        return raw;
    };
    registerCase(
        {"AllFamilies", familySearch("Show All Families"), showAll, familyRaw("FamilyID > 0")});
    registerCase({"DelinquentFamilies", familySearch("Show All Delinquent Family Accounts"),
                  showAll, familyRaw("Family_Amt < 0")});
    registerCase({"FamiliesWithEmail", familySearch("Show Family Accounts with Email"), showAll,
                  familyRaw("email like '%@%'")});

    // The Remove menu's filters on the full list, and a click on each heading of it: the work
    // on the listed rows is the bound's too.
    const RawList& listed = all;
    const auto balance = [](double limit) {
        return [limit](const QString& cell) { return Money::readNumber(cell) < limit; };
    };
    registerCase({"RemoveBalanceAtOrAbove0", removing("Balance>=0"), showAll, listed,
                  keeping(3, balance(0))});
    registerCase({"RemoveBalanceAtOrAboveMinus20", removing("Balance>=-20"), showAll, listed,
                  keeping(3, balance(-20))});
    registerCase({"RemoveFree", removing("Free Accounts"), showAll, listed,
                  keeping(5, [](const QString& cell) {
                      return cell.compare(QLatin1String("F"), Qt::CaseInsensitive) != 0;
                  })});
    registerCase(
        {"RemoveWithEmail", removing("Accounts with email"), showAll, listed,
         keeping(15, [](const QString& cell) { return !cell.contains(QLatin1Char('@')); })});
    for (int column = 0; column < kListColumnCount; ++column) {
        char name[32];
        std::snprintf(name, sizeof name, "SortColumn%02d", column);
        // Each click from a list whose heading is not marked sorted, so each sorts rising as
        // its bound does: a second click on a marked heading would turn the order.
        const auto unmarked = [] {
            showAll();
            wizard().STable->header()->setSortIndicatorShown(false);
        };
        registerCase({name, [column] { emit wizard().STable->header()->sectionClicked(column); },
                      unmarked, listed, sortedBy(column), 11});
    }
}

// ---- The Account Manager and History ----------------------------------------------------------

// The students as the Account Manager reads them, in record order, ordered by last name as the
// window orders them once read: the work the window cannot leave out, the cheapest way.
const RawList kNamesByLast{
    "SELECT ID, Last, First FROM Students WHERE ID > 0 ORDER BY rowid", {0, 1, 2}, {}, -1, 1};

QWidget* accountViewport()
{
    Data* open = Windows::find<Data>();
    return open ? open->ListAccounts->viewport() : nullptr;
}

void closeAccountManager()
{
    if (Data* open = Windows::find<Data>())
        open->close();
    settle();
}

// The window's list as it looks with every student listed.
ListLook accountListLook()
{
    district();
    App().MenuBar = Menu();
    Data::shared();
    settle();
    const ListLook look = ListLook::of(*Data::shared()->ListAccounts);
    closeAccountManager();
    return look;
}

const QTreeView* openAccountList()
{
    Data* open = Windows::find<Data>();
    return open ? open->ListAccounts : nullptr;
}

// The opening: the window made and opened with every student listed, from the click to the
// painted list; its bound the students read in last-name order by one statement and painted.
Sides accountManagerOpening()
{
    const ListLook look = accountListLook();
    auto closing = std::shared_ptr<void>(nullptr, [](void*) { closeAccountManager(); });
    Side figure = paintSide(
        accountViewport, [] { Data::shared(); }, closeAccountManager);
    const RawSide bound = rawSide(kNamesByLast, look, openAccountList);
    return {figure, bound.side, [closing, model = bound.model] {
                return Data::shared()->ListAccounts->ListCount() == kStudents
                           ? sameCells(*Data::shared()->ListAccounts, *model)
                           : std::string("not every student was listed");
            }};
}

// "Show All" in the open window.
Sides accountManagerListing()
{
    const ListLook look = accountListLook();
    Data* window = Data::shared();
    auto closing = std::shared_ptr<void>(nullptr, [](void*) { closeAccountManager(); });
    Side figure = paintSide(accountViewport, [window] { window->ShowAll_Action(); });
    const RawSide bound = rawSide(kNamesByLast, look, openAccountList);
    return {figure, bound.side, [closing, window, model = bound.model] {
                return sameCells(*window->ListAccounts, *model);
            }};
}

History& history()
{
    static History* window = [] {
        district();
        App().MenuBar = Menu();
        History* made = History::shared();
        made->show();
        settle();
        return made;
    }();
    return *window;
}

Sides historyStudentList()
{
    History& w = history();
    Side figure = paintSide([&w] { return w.StudentList->viewport(); },
                            [&w] { w.FindStudent_KeyDown(QStringLiteral("\b")); });
    // The window's statement in record order, then ordered by last name as the window orders it.
    RawList raw{"SELECT ID, Last, First FROM Students WHERE ID > 0 ORDER BY rowid", {}, {}, -1, 1};
    const int shown = w.StudentList->columnCount();
    for (int c = 0; c < shown; ++c)
        raw.columns.push_back(c < 3 ? c : -1);
    return {figure, rawSide(raw, ListLook::of(*w.StudentList), [&w] { return w.StudentList; }).side,
            [&w] {
                return w.StudentList->ListCount() == kStudents
                           ? std::string()
                           : std::string("not every student was listed");
            }};
}

// ---- The register -----------------------------------------------------------------------------

// The register and its picker once every student is listed in it.
QWidget* filledPicker()
{
    Lunch* open = Windows::find<Lunch>();
    return open && open->StudentList->ListCount() == kStudents ? open->StudentList->viewport()
                                                               : nullptr;
}

void closeRegister()
{
    if (Lunch* open = Windows::find<Lunch>())
        open->close();
    settle();
}

void prepareRegister()
{
    district();
    class App& app = App();
    app.MenuBar = Menu();
    app.SetExternals();
    // Lunch time on a school day: the register warns of nothing.
    Dates::setClock([] { return QDateTime(QDate(2025, 11, 3), QTime(11, 30)); });
    Lunch::provide();
}

// The launcher's Lunch button, to the painted register with all 50,000 students in its
// picker; its bound the picker's rows ("Last, First" and the ID of each) read in its order and
// its view painted.
Sides registerOpening()
{
    prepareRegister();
    ListLook look;
    {
        Lunch* made = qobject_cast<Lunch*>(WorkWindows::openRegister(QStringLiteral("L")));
        look = ListLook::of(*made->StudentList);
        closeRegister();
    }
    auto closing = std::shared_ptr<void>(nullptr, [](void*) { closeRegister(); });
    Side figure = paintSide(
        filledPicker, [] { WorkWindows::openRegister(QStringLiteral("L")); }, closeRegister);
    return {figure,
            // The picker's texts in record order, as the register reads them, then ordered as
            // names collate: its sort once they are read.
            rawSide({"SELECT Last || ', ' || First, ID FROM Students WHERE ID <> -1 ORDER BY rowid",
                     {0, 1},
                     {},
                     1,
                     0},
                    look)
                .side,
            [closing] { return std::string(); }};
}

void registerWindows()
{
    pair({"AccountManager_Opening", "Account Manager opening, painted", 0, accountManagerOpening});
    pair({"AccountManager_Listing", "Account Manager Show All, painted", 0, accountManagerListing});
    pair({"History_StudentList", "History student list, painted", 0, historyStudentList});
    pair({"Register_Opening", "register opening, painted", 0, registerOpening});
}

// The resident memory with every student listed, against its 150 MB.
void printMemory()
{
    if (resident().second >= 0)
        std::printf("\nresident memory: %.1f MB before the list was filled, %.1f MB with %d "
                    "students listed (under 150 MB: %s)\n",
                    resident().first, resident().second, kStudents,
                    resident().second < 150 ? "yes" : "no");
}

} // namespace

int main(int argc, char** argv)
{
    // As the program takes memory: the figures are the program's.
    StationMemory::configure();
    QApplication application(argc, argv);
    takeArguments(argc, argv);
    benchmark::Initialize(&argc, argv);
    try {
        std::fprintf(stderr, "generating %d students...\n", kStudents);
        district();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    benchmark::RegisterBenchmark("BM_Lists_Memory", BM_Lists_Memory)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    registerWizard();
    registerWindows();
    registerPairs();
    benchmark::RunSpecifiedBenchmarks();
    finishPairs();
    printMemory();
    benchmark::Shutdown();
    delete &wizard();
    installApp(nullptr);
    Prompt::install(nullptr);
    return 0;
}
