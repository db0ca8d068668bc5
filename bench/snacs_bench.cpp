// The SNACS exports through their window, on copies of the generated data file (50,000
// students, of whom the free, reduced and paid are exported, and 1,000,000 history rows) and of
// its first 5,000 and 25,000 students with their history rows, each with applications for two
// students of three: the point-of-sale file of a whole year, and the student and eligibility
// files, which share its line builder. Each beside raw
// SQLite running the same queries and writing the same bytes to the same kind of file (written
// aside, owner-only, on the disk before it takes the file's name), in the same run. A table of
// figure, bound, ratio and growth closes the program's run; on a machine doing other work,
// `--benchmark_repetitions=3 --benchmark_enable_random_interleaving=true` steadies it.

#include "BenchData.h"

#include "tools/SNACS.h"

#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <unordered_map>
#include <vector>

using namespace bench;

namespace {

constexpr int kSmall = 5000;
constexpr int kMiddle = 25000;
// The name of track 1, every generated student's: each point-of-sale line carries a site name.
constexpr const char* kTrackName = "North";
constexpr const char* kAgency = "LA1";
const QDate kQualification(2021, 9, 30);

// Each pass's time and the lines written, by export and size, of the export and of its bound;
// the table is printed when the program ends, after the benchmarks' own report.
class Results {
public:
    struct Size {
        std::vector<double> figure, bound;       // milliseconds on the clock
        std::vector<double> figureCpu, boundCpu; // and of the processor
        qint64 lines = 0;
    };
    std::map<std::string, std::map<int, Size>> exports;

    ~Results()
    {
        if (exports.empty())
            return;
        // The processor time's ratio beside: the machine's other work moves it less.
        std::printf("\n%-30s %11s %11s %7s  %-11s %9s\n", "SNACS export (students)", "figure ms",
                    "bound ms", "ratio", "within 1.5x", "cpu ratio");
        for (const auto& [name, sizes] : exports) {
            for (const auto& [students, size] : sizes) {
                if (size.figure.empty() || size.bound.empty())
                    continue;
                const double ratio = median(size.figure) / median(size.bound);
                const std::string caption = name + " (" + std::to_string(students) + ")";
                std::printf("%-30s %11.1f %11.1f %7.2f  %-11s %9.2f\n", caption.c_str(),
                            median(size.figure), median(size.bound), ratio,
                            ratio <= 1.5 ? "yes" : "no",
                            median(size.figureCpu) / median(size.boundCpu));
            }
        }
        // From each size to the next: a small file is read from the processor's cache, a
        // large one from memory, which the bound shows as much as the figure.
        for (const auto& [name, sizes] : exports) {
            for (auto small = sizes.begin(), large = std::next(small); large != sizes.end();
                 small = large++) {
                const Size& a = small->second;
                const Size& b = large->second;
                if (a.figure.empty() || b.figure.empty() || !a.lines)
                    continue;
                const double work = double(b.lines) / double(a.lines);
                const double grew = median(b.figure) / median(a.figure);
                std::printf("%s growth %d to %d: figure %.2fx for %.2fx the lines (within 1.2x "
                            "of linear: %s)",
                            name.c_str(), small->first, large->first, grew, work,
                            grew <= 1.2 * work ? "yes" : "no");
                if (!a.bound.empty() && !b.bound.empty())
                    std::printf(", bound %.2fx", median(b.bound) / median(a.bound));
                std::printf("\n");
            }
        }
        std::printf("load average at the end: %s\n", loadAverage().c_str());
    }

private:
    static double median(std::vector<double> times)
    {
        if (times.empty())
            return 0;
        std::sort(times.begin(), times.end());
        const size_t n = times.size();
        return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    }
    static std::string loadAverage()
    {
        QFile file(QStringLiteral("/proc/loadavg"));
        return file.open(QIODevice::ReadOnly) ? file.readLine().trimmed().toStdString() : "?";
    }
} results;

double processorMs()
{
    return double(std::clock()) * 1000.0 / CLOCKS_PER_SEC;
}

// Times each pass of `state`, on the clock and in processor time.
template <class Pass>
void timePasses(benchmark::State& state, std::vector<double>& times, std::vector<double>& cpu,
                Pass pass)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double processor = processorMs();
        pass();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        cpu.push_back(processorMs() - processor);
    }
}

// The data file of this many students: a copy of the generated one's first students with their
// history rows, made once, with applications for two students of three (of several methods,
// some with a later one that the qualification day passes over).
QString dataFileOf(int students)
{
    DataFile& file = data();
    const QString path = file.dir.filePath(QStringLiteral("SNACS-%1.kvb").arg(students));
    if (QFile::exists(path))
        return path;
    sqlite3* db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    const QStringList indexes = createTables(db);
    {
        Statement attach(db, "ATTACH ? AS generated");
        attach.bind(1, file.path.toStdString()).run();
        exec(db, "BEGIN");
        Statement copyStudents(db, "INSERT INTO main.Students SELECT * FROM generated.Students "
                                   "WHERE ID BETWEEN 1 AND ?");
        copyStudents.bind(1, sqlite3_int64(students)).run();
        Statement copyHistory(db, "INSERT INTO main.History SELECT * FROM generated.History "
                                  "WHERE HistoryID BETWEEN 1 AND ? ORDER BY rowid");
        copyHistory.bind(1, sqlite3_int64(students)).run();
        exec(db, "INSERT INTO main.Application (ApplicationDate, ApplicationMethod, "
                 "ApplicationLink, ApplicationStatus, ApplicationYear, ApplicationNumber) "
                 "SELECT printf('2021-08-%02d', 1 + ID % 28), CASE ID % 3 WHEN 1 THEN "
                 "'11-Income' ELSE '28-DC Foster' END, CAST(ID AS TEXT), 'A', '2021', 'A1' "
                 "FROM main.Students WHERE ID % 3 != 0 ORDER BY ID");
        exec(db, "INSERT INTO main.Application (ApplicationDate, ApplicationMethod, "
                 "ApplicationLink, ApplicationStatus, ApplicationYear, ApplicationNumber) "
                 "SELECT '2021-10-03', 'DC', CAST(ID AS TEXT), 'A', '2021', 'A2' "
                 "FROM main.Students WHERE ID % 5 = 0 ORDER BY ID");
        exec(db, "COMMIT");
    }
    exec(db, "DETACH generated");
    createIndexes(db, indexes);
    sqlite3_close(db);
    return path;
}

// The store opened on another data file of the program folder while it lives, as start-up
// opens one.
class StoreOn {
public:
    explicit StoreOn(const QString& path)
    {
        m_previous = std::move(App().RDB);
        m_file = App().RdbDataFile;
        App().RdbDataFile = QFileInfo(path).fileName();
        App().RDB = std::make_unique<KVB>();
        App().RDB->OpenNewData();
    }
    ~StoreOn()
    {
        if (!m_previous)
            return;
        App().RDB = std::move(m_previous);
        App().RdbDataFile = m_file;
    }
    StoreOn(const StoreOn&) = delete;
    StoreOn& operator=(const StoreOn&) = delete;

private:
    std::unique_ptr<KVB> m_previous;
    QString m_file;
};

QString exportPath(const std::string& name, int students)
{
    return data().dir.filePath(QString::fromStdString(name) +
                               QStringLiteral("-%1.csv").arg(students));
}

// Saves the export where the benchmark asks.
class SaveResponder : public SilentResponder {
public:
    QString path;
    QString saveFile(const Prompt::FileRequest&) override { return path; }
};

// Times the window's export `name` of the data file of `state`'s size, pressed by `press`.
void timeWindowExport(benchmark::State& state, const std::string& name,
                      const std::function<void(SNACS&)>& press)
{
    const int students = int(state.range(0));
    const StoreOn store(dataFileOf(students));
    SaveResponder responder;
    responder.path = exportPath(name, students);
    Prompt::Responder* previous = Prompt::install(&responder);
    const QString track = App().Tracks[1];
    App().Tracks[1] = QString::fromLatin1(kTrackName);
    SNACS window;
    window.CDBegin1->NewDate->setDate(QDate(2021, 1, 1));
    window.CDEnd1->NewDate->setDate(QDate(2021, 12, 31));
    window.DateQualification->NewDate->setDate(kQualification);
    window.LocalAgencyCode->setText(QString::fromLatin1(kAgency));
    Results::Size& size = results.exports[name][students];
    timePasses(state, size.figure, size.figureCpu, [&] { press(window); });
    App().Tracks[1] = track;
    QFile file(responder.path);
    size.lines = file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
    state.counters["students"] = double(window.TracksDictionary()->size());
    state.counters["lines"] = double(size.lines);
    state.counters["bytes"] = double(file.size());
    state.counters["messages"] = responder.messages;
    Prompt::install(previous);
}

void BM_SNACSPosExport(benchmark::State& state)
{
    timeWindowExport(state, "POS", [](SNACS& window) { window.BtnPos_Action(); });
}

void BM_SNACSStudentExport(benchmark::State& state)
{
    timeWindowExport(state, "Student", [](SNACS& window) { window.BtnStudent_Action(); });
}

void BM_SNACSEligibilityExport(benchmark::State& state)
{
    timeWindowExport(state, "Eligibility", [](SNACS& window) { window.BtnEligibility_Action(); });
}

// A file written as the export writes one: aside, owner-only, in large pieces, on the disk
// before it takes its name.
class RawFile {
public:
    explicit RawFile(std::string path) : m_path(std::move(path)), m_aside(m_path + ".new")
    {
        m_fd = ::open(m_aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (m_fd < 0)
            throw std::runtime_error("the raw export could not be made");
        line.reserve(size_t(1) << 17);
    }
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;

    // A cell as the file holds it: a tab or a line break as a blank.
    void text(sqlite3_stmt* row, int column)
    {
        const unsigned char* text = sqlite3_column_text(row, column);
        const int size = sqlite3_column_bytes(row, column);
        for (int i = 0; i < size; ++i) {
            const char c = char(text[i]);
            line += c == '\t' || c == '\r' || c == '\n' ? ' ' : c;
        }
    }
    void endLine()
    {
        line += "\r\n";
        if (line.size() >= (size_t(1) << 16))
            writeOut();
    }
    void finish()
    {
        writeOut();
        if (::fdatasync(m_fd) != 0 || ::close(m_fd) != 0 ||
            std::rename(m_aside.c_str(), m_path.c_str()) != 0)
            throw std::runtime_error("the raw export could not be put in place");
    }

    std::string line; // what waits to be written

private:
    void writeOut()
    {
        for (size_t at = 0; at < line.size();) {
            const ssize_t n = ::write(m_fd, line.data() + at, line.size() - at);
            if (n <= 0)
                throw std::runtime_error("the raw export could not be written");
            at += size_t(n);
        }
        line.clear();
    }
    std::string m_path, m_aside;
    int m_fd = -1;
};

// Times the raw bound of the export `name` at `state`'s size, each pass writing its file with
// `write`, and compares the file with the export's.
void timeRawExport(benchmark::State& state, const std::string& name,
                   const std::function<void(sqlite3*, RawFile&)>& write)
{
    const int students = int(state.range(0));
    sqlite3* db = nullptr;
    check(sqlite3_open(dataFileOf(students).toUtf8().constData(), &db), db, "open");
    const QString out = data().dir.filePath(QStringLiteral("raw.csv"));
    Results::Size& size = results.exports[name][students];
    timePasses(state, size.bound, size.boundCpu, [&] {
        RawFile file(out.toStdString());
        write(db, file);
        file.finish();
    });
    sqlite3_close(db);
    // The bound is honest when its file is the export's, byte for byte.
    QFile figure(exportPath(name, students));
    QFile raw(out);
    if (figure.open(QIODevice::ReadOnly) && raw.open(QIODevice::ReadOnly))
        state.counters["same_file"] = figure.readAll() == raw.readAll();
    state.counters["bytes"] = double(raw.size());
}

void BM_RawSqlitePosExport(benchmark::State& state)
{
    timeRawExport(state, "POS", [](sqlite3* db, RawFile& file) {
        Statement meals(db, KVB::SNACSMealsQuery().toUtf8().constData());
        sqlite3_stmt* row = meals.get();
        std::string& line = file.line;
        meals.bind(1, "2021-01-01").bind(2, "2021-12-31");
        while (meals.step() == SQLITE_ROW) {
            // Site code and name: the track, and its name for tracks 1 to 6.
            file.text(row, 4);
            line += '\t';
            if (sqlite3_column_type(row, 4) == SQLITE_INTEGER && sqlite3_column_int64(row, 4) == 1)
                line += kTrackName;
            line += '\t';
            char number[24];
            line.append(
                number,
                std::to_chars(number, number + sizeof number, sqlite3_column_int64(row, 0)).ptr);
            line += '\t';
            file.text(row, 5);
            line += '\t';
            file.text(row, 6);
            line += "\t\t";
            // "2021-09-15 11:42:07" is served on "09/15/2021".
            const auto* date = reinterpret_cast<const char*>(sqlite3_column_text(row, 1));
            const std::string_view served(date ? date : "");
            const size_t month = served.find('-');
            const size_t day = served.find('-', month + 1);
            line.append(served.substr(month + 1, day - month - 1));
            line += '/';
            line.append(served.substr(day + 1, 2));
            line += '/';
            line.append(served.substr(0, month));
            line += '\t';
            if (sqlite3_column_bytes(row, 3) > 0)
                line += char(sqlite3_column_text(row, 3)[0]);
            line += '\t';
            file.text(row, 2);
            file.endLine();
        }
    });
}

void BM_RawSqliteStudentExport(benchmark::State& state)
{
    timeRawExport(state, "Student", [](sqlite3* db, RawFile& file) {
        Statement students(db, KVB::SNACSStudentsQuery().toUtf8().constData());
        sqlite3_stmt* row = students.get();
        std::string& line = file.line;
        while (students.step() == SQLITE_ROW) {
            // Agency, site (the track), ID, -, first, last, -, birth date, grade, -, -, address,
            // -, -, city, state, zip, twelve empty, enrolment date, -.
            line += kAgency;
            for (const int column : {1, 0, -1, 3, 2, -1, 10, 9, -1, -1, 5, -1, -1, 6, 7, 8}) {
                line += '\t';
                if (column >= 0)
                    file.text(row, column);
            }
            line.append(13, '\t');
            file.text(row, 11);
            line += '\t';
            file.endLine();
        }
    });
}

void BM_RawSqliteEligibilityExport(benchmark::State& state)
{
    timeRawExport(state, "Eligibility", [](sqlite3* db, RawFile& file) {
        // Each student's answer from the applications read in one pass, grouped by link: the
        // latest dated before the qualification day, "None" when none is.
        const int qualification =
            kQualification.year() * 10000 + kQualification.month() * 100 + kQualification.day();
        std::unordered_map<std::string, std::string> answers;
        {
            Statement applications(db, "SELECT ApplicationLink, ApplicationDate, "
                                       "ApplicationMethod FROM Application ORDER BY "
                                       "ApplicationLink, ApplicationDate, rowid");
            sqlite3_stmt* row = applications.get();
            while (applications.step() == SQLITE_ROW) {
                if (sqlite3_column_type(row, 0) != SQLITE_TEXT)
                    continue;
                std::string& answer =
                    answers[reinterpret_cast<const char*>(sqlite3_column_text(row, 0))];
                if (answer.empty())
                    answer = "\tNone";
                int y = 0, m = 0, d = 0;
                const auto* date = reinterpret_cast<const char*>(sqlite3_column_text(row, 1));
                if (!date || std::sscanf(date, " %4d-%2d-%2d", &y, &m, &d) != 3 ||
                    y * 10000 + m * 100 + d >= qualification)
                    continue;
                char day[16];
                std::snprintf(day, sizeof day, "%04d-%02d-%02d\t", y, m, d);
                const auto* method = reinterpret_cast<const char*>(sqlite3_column_text(row, 2));
                const std::string_view code(method ? method : "");
                answer = day + std::string(code.substr(0, code.find('-')));
            }
        }
        Statement students(db, KVB::SNACSStudentsQuery().toUtf8().constData());
        sqlite3_stmt* row = students.get();
        std::string& line = file.line;
        while (students.step() == SQLITE_ROW) {
            for (const int column : {0, 2, 3}) {
                file.text(row, column);
                line += '\t';
            }
            line += '\t';
            if (sqlite3_column_bytes(row, 4) > 0)
                line += char(sqlite3_column_text(row, 4)[0]);
            line += '\t';
            const auto answer =
                answers.find(reinterpret_cast<const char*>(sqlite3_column_text(row, 0)));
            line += answer == answers.end() ? "\t" : answer->second;
            file.endLine();
        }
    });
}

// Each size's exports beside their bounds, one after the other, so that each pair sees the
// machine as it is then; the quick files pass more often, for a steadier median.
void registerExports()
{
    struct Run {
        const char* name;
        void (*run)(benchmark::State&);
        int passes;
    };
    for (const int students : {kSmall, kMiddle, kStudents}) {
        for (const Run& run :
             {Run{"BM_SNACSPosExport", BM_SNACSPosExport, 3},
              Run{"BM_RawSqlitePosExport", BM_RawSqlitePosExport, 3},
              Run{"BM_SNACSStudentExport", BM_SNACSStudentExport, 15},
              Run{"BM_RawSqliteStudentExport", BM_RawSqliteStudentExport, 15},
              Run{"BM_SNACSEligibilityExport", BM_SNACSEligibilityExport, 15},
              Run{"BM_RawSqliteEligibilityExport", BM_RawSqliteEligibilityExport, 15}})
            benchmark::RegisterBenchmark(run.name, run.run)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(run.passes)
                ->Arg(students);
    }
}
[[maybe_unused]] const bool registered = (registerExports(), true);

} // namespace
