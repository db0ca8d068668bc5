#pragma once

// The generated data file the benchmarks run on (50,000 students, 1,000,000 history rows,
// 5,000 families, 5,000 pending lunches) and the raw SQLite helpers of their baselines.

#include "app/App.h"
#include "common/Paths.h"
#include "common/Printing.h"
#include "common/Prompt.h"
#include "store/KVB.h"
#include "store/Schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

inline constexpr int kStudents = 50000;
inline constexpr int kHistoryRows = 1000000;
inline constexpr int kFamilies = 5000; // two members each: students 1 to 10,000
inline constexpr int kPendingLunches = 5000;
inline const char* const kStatuses[] = {"F", "R", "R2", "P1", "P2", "P3", "A"};

// Prompts have no one to answer them here: messages are counted, questions continue.
class SilentResponder : public Prompt::Responder {
public:
    int messages = 0;
    void message(const QString& text, Prompt::Icon) override
    {
        // The end of a run says it posted; anything else is worth seeing once or twice.
        if (text.startsWith(QStringLiteral("The Meal Report was posted successfully")))
            return;
        if (++messages <= 3)
            std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    Prompt::Choice question(const Prompt::Question&) override { return Prompt::Choice::Default; }
    QString saveFile(const Prompt::FileRequest&) override { return {}; }
    QString openFile(const Prompt::FileRequest&) override { return {}; }
    QString chooseFolder(const Prompt::FileRequest&) override { return {}; }
    bool pageSetup(QPrinter*) override { return false; }
    bool printDialog(QPrinter*) override { return false; }
    void beep() override {}
    void openUrl(const QUrl&) override {}
    void quit(int) override {}
    // What a modal window does while it is "shown" (a benchmark presses its buttons).
    std::function<void(QDialog*)> script;
    int runModal(QDialog* dialog) override
    {
        if (script)
            script(dialog);
        return 0;
    }
};

// What a printer would be given: every text with its place.
class RecordingPage : public PageGraphics {
public:
    struct Text {
        QString text;
        qint64 x, y;
    };
    std::vector<Text> texts;
    int pages = 1;

    void setTextFont(const QString&) override {}
    void setBold(bool) override {}
    void setTextSize(int) override {}
    void drawText(const QString& text, qint64 x, qint64 y) override
    {
        texts.push_back({text, x, y});
    }
    double textWidth(const QString& text) override { return 5.5 * double(text.size()); }
    void nextPage() override { ++pages; }
    void setPenWidth(qint64) override {}
    void setForeColor(const QColor&) override {}
    void drawLine(qint64, qint64, qint64, qint64) override {}
    void drawPicture(const QImage&, qint64, qint64) override {}
};

// One line of a run's printout: the account number, the name, what was posted (the meal's
// kind or the amount) and the balance after it.
struct PrintedEntry {
    sqlite3_int64 id;
    std::string name;
    std::string posted;
    double balance;
};

// The entry pages of a run's printout as the report lays them out: each page's heading, then
// the entries in two columns of 53 lines, the balance set right. A raw bound draws them on a
// page of its own: the printout is part of the end state the run reaches.
inline void drawEntryPages(PageGraphics& page, const QString& title, const QString& dated,
                           const std::vector<PrintedEntry>& entries)
{
    constexpr size_t kLines = 53;
    char figure[32];
    for (size_t at = 0; at < entries.size(); ++at) {
        const size_t onPage = at % (2 * kLines);
        if (onPage == 0) {
            if (at > 0)
                page.nextPage();
            page.setBold(true);
            page.drawText(title, 10, 10);
            page.drawText(QString(), 10, 22);
            page.drawText(QStringLiteral("Entries = ") + QString::number(entries.size()), 400,
                          46);
            page.setBold(false);
            page.drawText(dated, 10, 34);
            page.drawText(QStringLiteral("Page ") + QString::number(at / (2 * kLines) + 1), 10,
                          46);
        }
        const qint64 x = onPage < kLines ? 10 : 290;
        const qint64 y = 78 + 12 * qint64(onPage % kLines);
        const PrintedEntry& e = entries[at];
        page.drawText(QString::number(e.id), x, y);
        page.drawText(QString::fromStdString(e.name), x + 50, y);
        page.drawText(QString::fromStdString(e.posted), x + 160, y);
        std::snprintf(figure, sizeof figure, "%.2f", e.balance);
        const QString balance = QString::fromLatin1(figure);
        page.drawText(balance, x + 238 - qint64(page.textWidth(balance)), y);
    }
}

// Answers as the office would: the print dialog accepted, every message seen.
class RunResponder : public SilentResponder {
public:
    bool printDialog(QPrinter*) override { return true; }
};

inline void check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

inline void exec(sqlite3* db, const char* sql)
{
    check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql);
}

// Makes the tables of the schema; answers its index statements, which are best run once the
// rows are in.
inline QStringList createTables(sqlite3* db)
{
    QStringList indexes;
    for (const QString& statement : Schema::createScript()) {
        if (statement.startsWith(QStringLiteral("CREATE INDEX"), Qt::CaseInsensitive))
            indexes << statement;
        else
            exec(db, statement.toUtf8().constData());
    }
    return indexes;
}

inline void createIndexes(sqlite3* db, const QStringList& indexes)
{
    for (const QString& statement : indexes)
        exec(db, statement.toUtf8().constData());
}

// One prepared statement, bound and stepped per row.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : m_db(db)
    {
        check(sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr), db, sql);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& bind(int i, sqlite3_int64 v)
    {
        sqlite3_bind_int64(m_stmt, i, v);
        return *this;
    }
    Statement& bind(int i, double v)
    {
        sqlite3_bind_double(m_stmt, i, v);
        return *this;
    }
    Statement& bind(int i, const std::string& v)
    {
        sqlite3_bind_text(m_stmt, i, v.c_str(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int i, const char* v)
    {
        sqlite3_bind_text(m_stmt, i, v, -1, SQLITE_TRANSIENT);
        return *this;
    }
    int step()
    {
        const int rc = sqlite3_step(m_stmt);
        check(rc, m_db, "step");
        return rc;
    }
    void run()
    {
        step();
        sqlite3_reset(m_stmt);
    }
    sqlite3_stmt* get() { return m_stmt; }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

// A program folder of its own with the data file's path; a benchmark generates the file with
// raw SQLite, then opens it as the store of a fresh application object.
struct BenchFolder {
    QTemporaryDir dir;
    QString path;
    SilentResponder responder;

    BenchFolder()
    {
        if (!dir.isValid())
            throw std::runtime_error("no temporary folder");
        Paths::setProgramFolder(dir.path());
        Paths::setDocumentsFolder(dir.path());
        path = dir.filePath(QStringLiteral("QZD2011.kvb"));
    }

    // `prepare` sets what the application reads before the store opens.
    void openStore(const std::function<void(class App&)>& prepare = {})
    {
        Prompt::install(&responder);
        installApp(std::make_unique<class App>());
        class App& app = App();
        if (prepare)
            prepare(app);
        app.RdbDataFile = QStringLiteral("QZD2011.kvb");
        app.RDB = std::make_unique<KVB>();
        app.RDB->OpenNewData();
        if (!app.RDB->isOpen())
            throw std::runtime_error("the data file did not open");
    }
};

inline std::string pendingDate(int i)
{
    char text[32];
    std::snprintf(text, sizeof text, "2022-04-07 %02d:%02d:%02d", 7 + i / 3600, i / 60 % 60,
                  i % 60);
    return text;
}

// Appends a pending lunch for each of students 1 to `count`.
inline void queuePending(sqlite3* db, int count = kPendingLunches)
{
    exec(db, "BEGIN");
    Statement meal(db, "INSERT INTO Meal (MealAmt, AlaCarte, MealID, MealName, MealTrans, "
                       "MealDate, TransNumber, MealType) VALUES ('Meal', '', ?, ?, 1, ?, ?, 'L')");
    for (int i = 1; i <= count; ++i)
        meal.bind(1, std::to_string(i))
            .bind(2, "Student " + std::to_string(i))
            .bind(3, pendingDate(i))
            .bind(4, sqlite3_int64(i))
            .run();
    exec(db, "COMMIT");
}

// Generates a data file of `students` students, `historyRows` history rows and `families`
// families of two (students 1 to 2 * families), without the pending entries.
inline void generateData(const QString& path, int students, int historyRows, int families)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    const QStringList indexes = createTables(db);
    std::mt19937 random(7);
    exec(db, "BEGIN");
    {
        // Every column filled, as the program writes an account: no NULL that a save would
        // turn into empty text.
        Statement student(db, "INSERT INTO Students (ID, First, Last, Balance, Status, "
                              "Breakfasts, Lunches, Milks, Snacks, Ala_Carte, Track, FamilyID, "
                              "Extra, Address, Block_Activity, City, Deposit_Total, Grade, "
                              "Last_Deposit, Last_Deposit_Date, Last_Transaction_Date, Marked, "
                              "Note, Phone, Pin, State, Teacher, Zip, EnrollmentDate, BirthDate, "
                              "Email) VALUES (?, ?, ?, ?, ?, 0, 0, 0, 0, 0, 1, ?, '', '', '', "
                              "'', 0, '', 0, '', '', '', '', '', '', '', '', '', '', '', '')");
        for (int id = 1; id <= students; ++id) {
            const int family = id <= 2 * families ? (id + 1) / 2 : 0;
            student.bind(1, sqlite3_int64(id))
                .bind(2, "First" + std::to_string(id))
                .bind(3, "Last" + std::to_string(id % 997))
                .bind(4, double(int(random() % 5000)) / 100.0)
                .bind(5, std::string(kStatuses[id % 7]))
                .bind(6, sqlite3_int64(family))
                .run();
        }
        Statement family(db, "INSERT INTO Families (FamilyID, First, Last, Students, "
                             "Family_Amt, Dep_Total) VALUES (?, 'Pat', ?, ?, 20, '')");
        for (int f = 1; f <= families; ++f)
            family.bind(1, sqlite3_int64(f))
                .bind(2, "Family" + std::to_string(f))
                .bind(3, "2:" + std::to_string(2 * f - 1) + ":" + std::to_string(2 * f))
                .run();
        Statement history(db, "INSERT INTO History (Amount, Balance, HistoryID, Trans, "
                              "MealDate, TransNumber, AlaCarte, TransDate, Eligibility) "
                              "VALUES ('2.50', '10.00', ?, 'L', ?, ?, '', ?, 'P')");
        for (int i = 0; i < historyRows; ++i) {
            char date[32];
            std::snprintf(date, sizeof date, "2021-%02d-%02d 11:%02d:%02d", 1 + i % 12, 1 + i % 28,
                          i / 60 % 60, i % 60);
            history.bind(1, sqlite3_int64(1 + random() % unsigned(students)))
                .bind(2, std::string(date))
                .bind(3, sqlite3_int64(i % 500))
                .bind(4, std::string(date))
                .run();
        }
    }
    // The posting lock's row, which every run of a meal report sets and resets.
    exec(db, "INSERT INTO Students (ID, Track) VALUES (-1, 0)");
    exec(db, "COMMIT");
    createIndexes(db, indexes);
    sqlite3_close(db);
}

struct DataFile : BenchFolder {
    DataFile()
    {
        generateData(path, kStudents, kHistoryRows, kFamilies);
        sqlite3* db = nullptr;
        check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
        queuePending(db);
        sqlite3_close(db);
        openStore([](class App& app) {
            for (int row = 0; row <= 9; ++row)
                app.RatesLunch[size_t(row)] = QString::number(0.25 * row + 0.40, 'f', 2);
            app.Transaction = QStringLiteral("Lunch");
        });
    }
};

inline DataFile& data()
{
    static DataFile file;
    return file;
}

// Queues the pending lunches again once a posting has emptied the table.
inline void ensurePending(DataFile& file)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(file.path.toUtf8().constData(), &db), db, "open");
    bool empty = false;
    {
        Statement count(db, "SELECT count(*) FROM Meal");
        count.step();
        empty = sqlite3_column_int64(count.get(), 0) == 0;
    }
    if (empty)
        queuePending(db);
    sqlite3_close(db);
}

// Final runs of a report window, one an iteration, of which only the run itself is timed:
// `open` queues the entries and opens the window (untimed), `run` runs it to its end, where
// the window closes. Prompts are answered as the office would and the printout goes to a
// recording page; a run that did not commit stops the benchmark.
template <class Open, class Run> void timeReportRuns(benchmark::State& state, Open open, Run run)
{
    class App& app = App();
    app.SetExternals();
    app.RDB->UpdateTables(); // as start-up does: Summaries gets its Adjust column
    RunResponder responder;
    Prompt::Responder* previous = Prompt::install(&responder);
    RecordingPage page;
    Printing::setPageSink(&page);
    for (auto _ : state) {
        state.PauseTiming();
        page = RecordingPage();
        auto* report = open();
        state.ResumeTiming();
        run(*report);
        state.PauseTiming();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (app.MealPostError != 0) {
            state.SkipWithError("the run did not commit");
            break;
        }
        state.ResumeTiming();
    }
    Printing::setPageSink(nullptr);
    Prompt::install(previous);
    state.counters["printed"] = double(page.texts.size());
    state.counters["messages"] = responder.messages;
}

// ---- The closing table: each run beside its raw bound -------------------------------------------

// A run and its raw bound: the names of their benchmarks (without arguments) and the caption
// of the pair in the table.
struct Comparison {
    std::string caption;
    std::string figure;
    std::string bound;
};

inline std::vector<Comparison>& comparisons()
{
    static std::vector<Comparison> all;
    return all;
}

// Puts the pair into the closing table; a benchmark file registers its pairs at namespace
// scope with `const bool ... = bench::compare(...)`.
inline bool compare(const char* caption, const char* figure, const char* bound)
{
    comparisons().push_back({caption, figure, bound});
    return true;
}

// The goals the table holds each pair to: the figure within 1.5 times its bound, and 10 times
// the work taking at most 1.2 times 10 times the time.
inline constexpr double kBoundGoal = 1.5;
inline constexpr double kScalingGoal = 1.2;

// The console's report as usual, and the time of each run kept by name and size (its first
// argument): the milliseconds of one iteration, the median when a run is repeated.
class TableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
                continue;
            const long long size = std::strtoll(run.run_name.args.c_str(), nullptr, 10);
            m_times[run.run_name.function_name][size].push_back(run.real_accumulated_time * 1000.0 /
                                                                double(run.iterations));
            m_cpu[run.run_name.function_name][size].push_back(run.cpu_accumulated_time * 1000.0 /
                                                              double(run.iterations));
        }
    }

    void printTable() const
    {
        if (comparisons().empty() || m_times.empty())
            return;
        // The processor time's ratio beside: a commit waits for the disk, which other work on
        // the machine slows now and then, while the processor time moves less.
        std::printf("\n%-44s %11s %11s %7s  %-11s %9s\n", "run (size)", "figure ms", "bound ms",
                    "ratio", "within 1.5x", "cpu ratio");
        for (const Comparison& c : comparisons()) {
            const auto figure = m_times.find(c.figure);
            if (figure == m_times.end())
                continue;
            const auto bound = m_times.find(c.bound);
            for (const auto& [size, times] : figure->second) {
                const std::string name = c.caption + " (" + std::to_string(size) + ")";
                const double ms = median(times);
                const std::vector<double>* raw = nullptr;
                if (bound != m_times.end()) {
                    const auto at = bound->second.find(size);
                    raw = at == bound->second.end() ? nullptr : &at->second;
                }
                if (!raw) {
                    std::printf("%-44s %11.1f %11s %7s\n", name.c_str(), ms, "-", "-");
                    continue;
                }
                const double ratio = ms / median(*raw);
                const double cpu =
                    median(m_cpu.at(c.figure).at(size)) / median(m_cpu.at(c.bound).at(size));
                std::printf("%-44s %11.1f %11.1f %7.2f  %-11s %9.2f\n", name.c_str(), ms,
                            median(*raw), ratio, ratio <= kBoundGoal ? "yes" : "no", cpu);
            }
        }
        std::printf("\n%-44s %11s %11s %7s  %s\n", "growth (smallest to largest size)", "figure",
                    "bound", "work", "figure within 1.2x of linear");
        for (const Comparison& c : comparisons()) {
            const auto figure = m_times.find(c.figure);
            if (figure == m_times.end() || figure->second.size() < 2)
                continue;
            const auto growth = [](const std::map<long long, std::vector<double>>& sizes) {
                return median(sizes.rbegin()->second) / median(sizes.begin()->second);
            };
            const double work =
                double(figure->second.rbegin()->first) / double(figure->second.begin()->first);
            const double grew = growth(figure->second);
            const auto bound = m_times.find(c.bound);
            const std::string boundGrew =
                bound == m_times.end() || bound->second.size() < 2
                    ? std::string("-")
                    : std::to_string(growth(bound->second)).substr(0, 5) + "x";
            std::printf("%-44s %10.2fx %11s %6.0fx  %s (%.2f)\n", c.caption.c_str(), grew,
                        boundGrew.c_str(), work, grew <= kScalingGoal * work ? "yes" : "no",
                        grew / work);
        }
        std::printf("\nload average at the end: %s\n", loadAverage().c_str());
    }

    static std::string loadAverage()
    {
        std::FILE* file = std::fopen("/proc/loadavg", "r");
        char text[64] = "?";
        if (file) {
            if (!std::fgets(text, sizeof text, file))
                text[0] = 0;
            std::fclose(file);
        }
        std::string load(text);
        while (!load.empty() && (load.back() == '\n' || load.back() == ' '))
            load.pop_back();
        return load;
    }

private:
    static double median(std::vector<double> times)
    {
        std::sort(times.begin(), times.end());
        const size_t n = times.size();
        return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    }
    std::map<std::string, std::map<long long, std::vector<double>>> m_times;
    std::map<std::string, std::map<long long, std::vector<double>>> m_cpu;
};

// Runs the benchmarks chosen on the command line and closes with the table of their pairs.
inline void runAndTabulate()
{
    std::fprintf(stderr, "load average at the start: %s\n", TableReporter::loadAverage().c_str());
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTable();
}

// A benchmark program's run: its data made first (`what` says what is being made), then the
// benchmarks chosen on the command line. The program's Qt application object exists already.
template <class Make> int run(int argc, char** argv, const char* what, Make make)
{
    benchmark::Initialize(&argc, argv);
    try {
        std::fprintf(stderr, "generating %s...\n", what);
        make();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    runAndTabulate();
    benchmark::Shutdown();
    installApp(nullptr);
    Prompt::install(nullptr);
    return 0;
}

// The raw side of the benchmarks that list every student: one prepared SELECT of ID, Last
// and First in last-name order, put into a plain QTreeWidget in one batch, once per measured
// pass of `state` (a benchmark's state).
template <class State> void rawStudentList(State& state)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(data().path.toUtf8().constData(), &db), db, "open");
    QTreeWidget list;
    list.setColumnCount(3);
    {
        Statement students(db, "SELECT ID, Last, First FROM Students WHERE ID > 0 ORDER BY Last");
        const auto text = [&students](int column) {
            return QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(students.get(), column)));
        };
        while (state.KeepRunning()) {
            list.clear();
            QList<QTreeWidgetItem*> rows;
            while (students.step() == SQLITE_ROW)
                rows << new QTreeWidgetItem(QStringList{text(0), text(1), text(2)});
            sqlite3_reset(students.get());
            list.addTopLevelItems(rows);
        }
    }
    state.counters["rows"] = double(list.topLevelItemCount());
    sqlite3_close(db);
}

// ---- Type-ahead keys, from the key to the list on screen ---------------------------------------

// Counts the paints of a list's viewport.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QAbstractItemView* list) : m_viewport(list->viewport())
    {
        m_viewport->installEventFilter(this);
    }
    ~PaintCounter() override { m_viewport->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    int paints = 0;

private:
    QWidget* m_viewport;
};

// Hands the action over and runs the event loop until the list has painted after it (the
// search a key starts runs once the waiting keys are taken); false when it has not painted
// within two seconds.
inline bool untilPainted(QAbstractItemView* list, const std::function<void()>& action)
{
    PaintCounter counter(list);
    action();
    QElapsedTimer waited;
    waited.start();
    while (counter.paints == 0) {
        if (waited.elapsed() > 2000)
            return false;
        QCoreApplication::processEvents();
    }
    return true;
}

// One key of a type-ahead, timed from the key to the list painted: the field holds `typed`
// already (set untimed), then `key` reaches its key handler. The keys of the benchmarks: "L",
// which every last name begins with (the list holds all 50,000), and "6" after "Last99", which
// narrows it to "Last996" (50 students, about a screenful).
// `untimed` runs before each timed key.
inline void typeAheadKey(benchmark::State& state, QLineEdit* field, QAbstractItemView* list,
                         const std::function<bool(const QString&)>& keyDown, const char* typed,
                         const char* key, int rows, const std::function<void()>& untimed = {})
{
    // The whole list on screen, where a window sized for a small screen would cut it off.
    QWidget* window = list->window();
    const QPoint corner = list->mapTo(window, QPoint(list->width(), list->height()));
    window->resize(window->size().expandedTo(QSize(corner.x(), corner.y())));
    window->show();
    QCoreApplication::processEvents();
    const QString before = QString::fromUtf8(typed);
    const QString pressed = QString::fromUtf8(key);
    // The names are read once, at the first key; every key after answers from them.
    field->setText(before);
    untilPainted(list, [&] { keyDown(pressed); });
    for (auto _ : state) {
        if (untimed) {
            state.PauseTiming();
            untimed();
            state.ResumeTiming();
        }
        field->setText(before);
        if (!untilPainted(list, [&] { keyDown(pressed); })) {
            state.SkipWithError("the list did not paint");
            return;
        }
    }
    const int listed = list->model()->rowCount();
    if (listed != rows)
        state.SkipWithError("the key did not list the students expected");
    state.counters["rows"] = double(listed);
}

// The raw bound of such a key: the same rows found by one prepared SQLite statement and read
// into plain vectors.
inline void rawTypeAheadKey(benchmark::State& state, const char* pattern)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(data().path.toUtf8().constData(), &db), db, "open");
    std::vector<sqlite3_int64> ids;
    std::vector<std::string> lasts;
    std::vector<std::string> firsts;
    {
        Statement search(db, "SELECT rowid, ID, Last, First FROM Students WHERE Last LIKE ? "
                             "ESCAPE '\\' ORDER BY Last");
        for (auto _ : state) {
            ids.clear();
            lasts.clear();
            firsts.clear();
            search.bind(1, std::string(pattern));
            while (search.step() == SQLITE_ROW) {
                const auto text = [&search](int column) {
                    return reinterpret_cast<const char*>(sqlite3_column_text(search.get(), column));
                };
                ids.push_back(sqlite3_column_int64(search.get(), 1));
                lasts.emplace_back(text(2));
                firsts.emplace_back(text(3));
            }
            sqlite3_reset(search.get());
        }
    }
    sqlite3_close(db);
    state.counters["rows"] = double(ids.size());
}

} // namespace bench
