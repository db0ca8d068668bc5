// The lists of a district of 50,000 students, each timed from the click (the window's own
// handler) to the painted list: the List Wizard's searches, filters and heading sorts, the
// Account Manager's opening and full listing, the History window's student list, and the
// register's opening with its student picker. Beside each, its raw bound in the same run: one
// prepared SQLite statement reading the same rows and columns into plain vectors, then one
// paint of a plain tree view over a minimal model of those vectors. The List Wizard's resident
// memory with every student listed is a counter. A table of figure, bound and ratio closes the
// run.

#include "BenchData.h"

#include "accounts/Data.h"
#include "accounts/History.h"
#include "app/Menu.h"
#include "app/WorkWindows.h"
#include "common/Dates.h"
#include "common/PlatformControls.h"
#include "common/SortableListbox.h"
#include "common/Windows.h"
#include "lists/Lists.h"
#include "register/Lunch.h"
#include "store/Schema.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QTreeView>
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace bench;

namespace {

constexpr int kDistrictFamilies = 5000; // two members each: students 1 to 10,000
constexpr int kRuns = 5;
const char* const kOneClass = "O'Neil";

// The List Wizard's student columns as the store reads them; the kind cell ("S") is no column.
const char* const kListedColumns[] = {
    "ID",    "Last",    "First", "Balance", "Teacher", "Status", "Track", "Last_Transaction_Date",
    "Phone", "Address", "City",  "State",   "Zip",     "Marked", nullptr, "Email",
    "Pin",   "FamilyID"};
constexpr int kListColumnCount = int(std::size(kListedColumns));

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

// ---- Waiting for the painted list -------------------------------------------------------------

// Sees the first paint of the watched viewport; the viewport may not exist before the click
// (a window being opened), so it is asked for on every paint.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(std::function<QWidget*()> viewport) : m_viewport(std::move(viewport))
    {
        qApp->installEventFilter(this);
    }
    ~PaintWatch() override { qApp->removeEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!painted && event->type() == QEvent::Paint && watched == m_viewport())
            painted = true;
        return false;
    }

private:
    std::function<QWidget*()> m_viewport;
};

// Lets every queued event and paint run: the state before a click.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

// Milliseconds from `action` to the first paint of the viewport after it; -1 when nothing was
// painted within ten seconds.
double toPaint(const std::function<QWidget*()>& viewport, const std::function<void()>& action)
{
    settle();
    PaintWatch watch(viewport);
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    action();
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!watch.painted && Clock::now() < deadline)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!watch.painted)
        return -1;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The mean time of each benchmark run, by name, for the closing table.
std::map<std::string, double>& figures()
{
    static std::map<std::string, double> measured;
    return measured;
}

// Runs the iterations of `state`: `prepare` untimed, then `action` to the painted viewport.
void timeToPaint(benchmark::State& state, const std::string& name,
                 const std::function<QWidget*()>& viewport, const std::function<void()>& action,
                 const std::function<void()>& prepare = {})
{
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        if (prepare)
            prepare();
        const double ms = toPaint(viewport, action);
        if (ms < 0) {
            state.SkipWithError("the list was not painted");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
        total += ms;
        ++runs;
    }
    figures()[name] = total / runs;
}

// ---- The raw bound ----------------------------------------------------------------------------

// Rows read column by column as the bytes SQLite gives.
struct RawColumns {
    std::vector<std::vector<std::string>> columns;
    int rows = 0;
};

class RawModel : public QAbstractTableModel {
public:
    explicit RawModel(int shownColumns) : m_shown(shownColumns) {}
    void replace(RawColumns rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : m_rows.rows;
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : m_shown;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || index.column() >= int(m_rows.columns.size()))
            return {};
        return QString::fromStdString(m_rows.columns[size_t(index.column())][size_t(index.row())]);
    }

private:
    int m_shown;
    RawColumns m_rows;
};

// One SELECT prepared once; `columns` maps each read column to a selected one (-1: a fixed
// text, as the list's kind cell). The view shows the first `shown` of them (-1: all).
struct RawList {
    std::string sql;
    std::vector<int> columns;
    std::vector<std::string> bound; // texts bound to the statement's parameters, in order
    int shown = -1;
};

RawList listedRaw(const std::string& condition, std::vector<std::string> bound = {})
{
    RawList raw{listedSelect() + " WHERE " + condition, {}, std::move(bound)};
    int selected = 0;
    for (const char* column : kListedColumns)
        raw.columns.push_back(column ? selected++ : -1);
    return raw;
}

RawColumns readRaw(sqlite3_stmt* statement, const RawList& raw)
{
    RawColumns read;
    read.columns.resize(raw.columns.size());
    for (size_t i = 0; i < raw.bound.size(); ++i)
        sqlite3_bind_text(statement, int(i + 1), raw.bound[i].c_str(), -1, SQLITE_STATIC);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (size_t c = 0; c < raw.columns.size(); ++c) {
            const int from = raw.columns[c];
            if (from < 0) {
                read.columns[c].emplace_back("S");
                continue;
            }
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, from));
            read.columns[c].emplace_back(text ? text : "",
                                         size_t(sqlite3_column_bytes(statement, from)));
        }
        ++read.rows;
    }
    sqlite3_reset(statement);
    return read;
}

// The raw bound of a list of `size`: the SELECT into vectors, then the view painted.
void timeRaw(benchmark::State& state, const std::string& name, const RawList& raw, QSize size)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(district().path.toUtf8().constData(), &db), db, "open");
    sqlite3_stmt* statement = nullptr;
    check(sqlite3_prepare_v2(db, raw.sql.c_str(), -1, &statement, nullptr), db, raw.sql.c_str());
    RawModel model(raw.shown >= 0 ? raw.shown : int(raw.columns.size()));
    QTreeView view;
    view.setUniformRowHeights(true);
    view.setRootIsDecorated(false);
    view.setModel(&model);
    view.resize(size);
    view.show();
    settle();
    timeToPaint(
        state, name, [&view] { return view.viewport(); },
        [&] { model.replace(readRaw(statement, raw)); });
    state.counters["rows"] = double(model.rowCount());
    sqlite3_finalize(statement);
    sqlite3_close(db);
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

// A List Wizard action beside its raw bound; `prepare` sets the list up before each click.
struct WizardCase {
    std::string name;
    std::function<void()> action;
    std::function<void()> prepare;
    RawList raw;
};

void registerCase(const WizardCase& c)
{
    benchmark::RegisterBenchmark(("BM_Lists_" + c.name).c_str(),
                                 [c](benchmark::State& state) {
                                     timeToPaint(state, "BM_Lists_" + c.name, wizardViewport,
                                                 c.action, c.prepare);
                                     state.counters["rows"] = double(wizard().STable->ListCount());
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(kRuns);
    benchmark::RegisterBenchmark(("BM_Lists_" + c.name + "_Raw").c_str(),
                                 [c](benchmark::State& state) {
                                     timeRaw(state, "BM_Lists_" + c.name + "_Raw", c.raw,
                                             wizard().STable->size());
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(kRuns);
}

const char* const kByName = " ORDER BY Last, First";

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
    const std::string all = std::string("ID > 0") + kByName;

    registerCase({"ShowAll", search("Show All Students"), showAll, listedRaw(all)});
    registerCase({"ShowAllIntoEmpty", search("Show All Students"), clearList, listedRaw(all)});
    registerCase({"Designated",
                  search("Show Designated Students"),
                  showAll,
                  {"SELECT ID, Last, First, Balance, Teacher, Status, Track, "
                   "Last_Transaction_Date, Phone, Address, City, State, Zip, Marked, Email, Pin, "
                   "FamilyID FROM (SELECT ID, Last, First, Balance, Teacher, Status, Track, "
                   "Last_Transaction_Date, Phone, Address, City, State, Zip, Marked, Email, Pin, "
                   "FamilyID, 0 AS part, Last AS k1, First AS k2 FROM Students "
                   "WHERE FamilyID < 1 UNION ALL SELECT s.ID, s.Last, s.First, f.Family_Amt, "
                   "s.Teacher, s.Status, s.Track, s.Last_Transaction_Date, s.Phone, s.Address, "
                   "s.City, s.State, s.Zip, s.Marked, s.Email, s.Pin, s.FamilyID, 1, f.Last, '' "
                   "FROM (SELECT Family_Amt, Last, substr(Students, instr(Students, ':') + 1) "
                   "AS rest FROM Families) f JOIN Students s ON s.ID = CAST(CASE WHEN "
                   "instr(f.rest, ':') > 0 THEN substr(f.rest, 1, instr(f.rest, ':') - 1) ELSE "
                   "f.rest END AS INTEGER)) ORDER BY part, k1, k2",
                   listedRaw("").columns,
                   {}}});
    registerCase({"DelinquentConsiderFamily",
                  search("Show All Delinquent consider Family"),
                  showAll,
                  {"SELECT s.ID, s.Last, s.First, CASE WHEN f.FamilyID IS NULL THEN s.Balance "
                   "ELSE f.Family_Amt END AS Bal, s.Teacher, s.Status, s.Track, "
                   "s.Last_Transaction_Date, s.Phone, s.Address, s.City, s.State, s.Zip, "
                   "s.Marked, s.Email, s.Pin, s.FamilyID FROM Students s LEFT JOIN Families f ON "
                   "s.FamilyID > 0 AND f.FamilyID = s.FamilyID WHERE s.Balance < 1 AND Bal < 0 "
                   "ORDER BY s.Last, s.First",
                   listedRaw("").columns,
                   {}}});
    registerCase({"DelinquentAccounts", search("Show All Delinquent Accounts"), showAll,
                  listedRaw(std::string("Balance < 0") + kByName)});
    registerCase({"FreeStudents", search("Show All Free Students"), showAll,
                  listedRaw(std::string("CAST(status AS TEXT) = 'F'") + kByName)});
    registerCase({"WithEmail", search("Show All Accounts with Email"), showAll,
                  listedRaw(std::string("email like '%@%'") + kByName)});
    registerCase({"NoFamily", search("Show Students with no Family"), showAll,
                  listedRaw(std::string("FamilyID < 1") + kByName)});
    registerCase({"Class", [] { choose(wizard().BtnSelectClass, QLatin1String(kOneClass)); },
                  showAll, listedRaw(std::string("Teacher = ?") + kByName, {kOneClass})});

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
    }
    const auto familyRaw = [families](const std::string& condition) {
        RawList raw = families;
        raw.sql += condition + kByName;
        return raw;
    };
    registerCase(
        {"AllFamilies", familySearch("Show All Families"), showAll, familyRaw("FamilyID > 0")});
    registerCase({"DelinquentFamilies", familySearch("Show All Delinquent Family Accounts"),
                  showAll, familyRaw("Family_Amt < 0")});
    registerCase({"FamiliesWithEmail", familySearch("Show Family Accounts with Email"), showAll,
                  familyRaw("email like '%@%'")});

    // The Remove menu's filters on the full list.
    registerCase({"RemoveBalanceAtOrAbove0", removing("Balance>=0"), showAll,
                  listedRaw("ID > 0 AND Balance < 0" + std::string(kByName))});
    registerCase({"RemoveBalanceAtOrAboveMinus20", removing("Balance>=-20"), showAll,
                  listedRaw("ID > 0 AND Balance < -20" + std::string(kByName))});
    registerCase({"RemoveFree", removing("Free Accounts"), showAll,
                  listedRaw("ID > 0 AND upper(Status) <> 'F'" + std::string(kByName))});
    registerCase({"RemoveWithEmail", removing("Accounts with email"), showAll,
                  listedRaw("ID > 0 AND Email NOT LIKE '%@%'" + std::string(kByName))});

    // A click on each heading of the full list; the raw bound reads the rows in that order.
    for (int column = 0; column < kListColumnCount; ++column) {
        char name[32];
        std::snprintf(name, sizeof name, "SortColumn%02d", column);
        const std::string order =
            kListedColumns[column] ? std::string(" ORDER BY ") + kListedColumns[column] : kByName;
        registerCase({name, [column] { emit wizard().STable->header()->sectionClicked(column); },
                      showAll, listedRaw("ID > 0" + order)});
    }
}

// ---- The Account Manager and History ----------------------------------------------------------

const RawList kNamesByLast{
    "SELECT ID, Last, First FROM Students WHERE ID > 0 ORDER BY Last COLLATE NOCASE",
    {0, 1, 2},
    {}};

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

void BM_AccountManager_Opening(benchmark::State& state)
{
    district();
    App().MenuBar = Menu();
    closeAccountManager();
    timeToPaint(
        state, "BM_AccountManager_Opening", accountViewport, [] { Data::shared(); },
        closeAccountManager);
    state.counters["rows"] = double(Data::shared()->ListAccounts->ListCount());
    closeAccountManager();
}

void BM_AccountManager_Listing(benchmark::State& state)
{
    district();
    App().MenuBar = Menu();
    Data* window = Data::shared();
    timeToPaint(state, "BM_AccountManager_Listing", accountViewport,
                [window] { window->ShowAll_Action(); });
    state.counters["rows"] = double(window->ListAccounts->ListCount());
    closeAccountManager();
}

QSize accountListSize()
{
    district();
    App().MenuBar = Menu();
    const QSize size = Data::shared()->ListAccounts->size();
    closeAccountManager();
    return size;
}

void BM_AccountManager_Opening_Raw(benchmark::State& state)
{
    timeRaw(state, "BM_AccountManager_Opening_Raw", kNamesByLast, accountListSize());
}

void BM_AccountManager_Listing_Raw(benchmark::State& state)
{
    timeRaw(state, "BM_AccountManager_Listing_Raw", kNamesByLast, accountListSize());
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

void BM_History_StudentList(benchmark::State& state)
{
    History& w = history();
    timeToPaint(
        state, "BM_History_StudentList", [&w] { return w.StudentList->viewport(); },
        [&w] { w.FindStudent_KeyDown(QStringLiteral("\b")); });
    state.counters["rows"] = double(w.StudentList->ListCount());
}

void BM_History_StudentList_Raw(benchmark::State& state)
{
    RawList raw{"SELECT ID, Last, First FROM Students WHERE ID > 0 ORDER BY Last", {}, {}};
    const int shown = history().StudentList->columnCount();
    for (int c = 0; c < shown; ++c)
        raw.columns.push_back(c < 3 ? c : -1);
    timeRaw(state, "BM_History_StudentList_Raw", raw, history().StudentList->size());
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

// The launcher's Lunch button, to the painted register with all 50,000 students in its picker.
void BM_Register_Opening(benchmark::State& state)
{
    prepareRegister();
    closeRegister();
    timeToPaint(
        state, "BM_Register_Opening", filledPicker,
        [] { WorkWindows::openRegister(QStringLiteral("L")); }, closeRegister);
    Lunch* open = Windows::find<Lunch>();
    state.counters["rows"] = open ? double(open->StudentList->ListCount()) : 0;
    closeRegister();
}

// The picker's rows ("Last, First" and the ID of each) in its order, and its view painted.
void BM_Register_Opening_Raw(benchmark::State& state)
{
    prepareRegister();
    QSize size;
    {
        Lunch* made = qobject_cast<Lunch*>(WorkWindows::openRegister(QStringLiteral("L")));
        size = made->StudentList->size();
        closeRegister();
    }
    timeRaw(
        state, "BM_Register_Opening_Raw",
        {"SELECT Last || ', ' || First, ID FROM Students WHERE ID <> -1 ORDER BY 1", {0, 1}, {}, 1},
        size);
}

void registerWindows()
{
    const auto timed = [](const char* name, void (*run)(benchmark::State&)) {
        benchmark::RegisterBenchmark(name, run)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(kRuns);
    };
    timed("BM_AccountManager_Opening", BM_AccountManager_Opening);
    timed("BM_AccountManager_Opening_Raw", BM_AccountManager_Opening_Raw);
    timed("BM_AccountManager_Listing", BM_AccountManager_Listing);
    timed("BM_AccountManager_Listing_Raw", BM_AccountManager_Listing_Raw);
    timed("BM_History_StudentList", BM_History_StudentList);
    timed("BM_History_StudentList_Raw", BM_History_StudentList_Raw);
    timed("BM_Register_Opening", BM_Register_Opening);
    timed("BM_Register_Opening_Raw", BM_Register_Opening_Raw);
}

// The time each figure is held to: 100 ms, but for opening the register, a whole window.
double limitOf(const std::string& name)
{
    return name == "BM_Register_Opening" ? 300 : 100;
}

// Figure, raw bound, ratio, and whether each is within its time and twice its bound.
void printTable()
{
    if (resident().second >= 0)
        std::printf("\nresident memory: %.1f MB before the list was filled, %.1f MB with %d "
                    "students listed (under 150 MB: %s)\n",
                    resident().first, resident().second, kStudents,
                    resident().second < 150 ? "yes" : "no");
    const auto& measured = figures();
    if (measured.empty())
        return;
    std::printf("\n%-40s %10s %10s %7s  %s\n", "figure", "ms", "raw ms", "ratio", "met");
    for (const auto& [name, ms] : measured) {
        if (name.size() > 4 && name.compare(name.size() - 4, 4, "_Raw") == 0)
            continue;
        const auto raw = measured.find(name + "_Raw");
        const double limit = limitOf(name);
        if (raw == measured.end()) {
            std::printf("%-40s %10.1f %10s %7s  %s\n", name.c_str(), ms, "-", "-",
                        ms <= limit ? "yes" : "no");
            continue;
        }
        const double ratio = ms / raw->second;
        const std::string late = "no (" + std::to_string(int(limit)) + " ms)";
        std::printf("%-40s %10.1f %10.1f %7.2f  %s\n", name.c_str(), ms, raw->second, ratio,
                    ms <= limit && ratio <= 2 ? "yes"
                    : ms <= limit             ? "no (2x)"
                    : ratio <= 2              ? late.c_str()
                                              : "no");
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable();
    delete &wizard();
    installApp(nullptr);
    Prompt::install(nullptr);
    return 0;
}
