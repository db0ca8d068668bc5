// The SNACS point-of-sale export of a whole year through the export window, on the generated
// data file (the meals of the free, reduced and paid students among 50,000, from 1,000,000
// history rows) and on a copy of its first 5,000 students with their 100,000 history rows;
// beside raw SQLite running the same query and writing the same bytes to the same kind of file
// (written aside, owner-only, on the disk before it takes the file's name), in the same run. A
// table of figure, bound, ratio and growth closes the program's run.

#include "BenchData.h"

#include "tools/SNACS.h"

#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <charconv>
#include <ctime>
#include <map>
#include <vector>

using namespace bench;

namespace {

constexpr int kSmall = 5000;
// The name of track 1, every generated student's: each line carries a site name.
constexpr const char* kTrackName = "North";

// Each pass's time and the lines written, by size, of the export and of its bound; the table is
// printed when the program ends, after the benchmarks' own report.
class Results {
public:
    struct Size {
        std::vector<double> figure, bound;       // milliseconds on the clock
        std::vector<double> figureCpu, boundCpu; // and of the processor
        qint64 lines = 0;
    };
    std::map<int, Size> sizes;

    ~Results()
    {
        if (sizes.empty())
            return;
        // The processor time's ratio beside: the machine's other work moves it less.
        std::printf("\n%-24s %11s %11s %7s  %-11s %9s\n", "SNACS year (students)", "figure ms",
                    "bound ms", "ratio", "within 1.5x", "cpu ratio");
        for (const auto& [students, size] : sizes) {
            if (size.figure.empty() || size.bound.empty())
                continue;
            const double ratio = median(size.figure) / median(size.bound);
            std::printf("%-24d %11.1f %11.1f %7.2f  %-11s %9.2f\n", students, median(size.figure),
                        median(size.bound), ratio, ratio <= 1.5 ? "yes" : "no",
                        median(size.figureCpu) / median(size.boundCpu));
        }
        const Size& small = sizes.begin()->second;
        const Size& large = sizes.rbegin()->second;
        if (sizes.size() > 1 && !small.figure.empty() && !large.figure.empty() && small.lines) {
            const double work = double(large.lines) / double(small.lines);
            const double grew = median(large.figure) / median(small.figure);
            std::printf("growth: figure %.2fx for %.2fx the lines (within 1.2x of linear: %s)",
                        grew, work, grew <= 1.2 * work ? "yes" : "no");
            if (!small.bound.empty() && !large.bound.empty())
                std::printf(", bound %.2fx", median(large.bound) / median(small.bound));
            std::printf("\n");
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

// The data file of this many students: the generated one, or a copy of its first students
// with their history rows, made once.
QString dataFileOf(int students)
{
    DataFile& file = data();
    if (students == kStudents)
        return file.path;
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
        if (path == data().path)
            return;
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

QString exportPath(int students)
{
    return data().dir.filePath(QStringLiteral("POS-%1.csv").arg(students));
}

// Saves the export where the benchmark asks.
class SaveResponder : public SilentResponder {
public:
    QString path;
    QString saveFile(const Prompt::FileRequest&) override { return path; }
};

void BM_SNACSPosExport(benchmark::State& state)
{
    const int students = int(state.range(0));
    const StoreOn store(dataFileOf(students));
    SaveResponder responder;
    responder.path = exportPath(students);
    Prompt::Responder* previous = Prompt::install(&responder);
    const QString track = App().Tracks[1];
    App().Tracks[1] = QString::fromLatin1(kTrackName);
    SNACS window;
    window.CDBegin1->NewDate->setDate(QDate(2021, 1, 1));
    window.CDEnd1->NewDate->setDate(QDate(2021, 12, 31));
    Results::Size& size = results.sizes[students];
    timePasses(state, size.figure, size.figureCpu, [&window] { window.BtnPos_Action(); });
    App().Tracks[1] = track;
    QFile file(responder.path);
    size.lines = file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
    state.counters["students"] = double(window.TracksDictionary->size());
    state.counters["lines"] = double(size.lines);
    state.counters["bytes"] = double(file.size());
    state.counters["messages"] = responder.messages;
    Prompt::install(previous);
}

// A value as the file holds it: a tab or a line break as a blank.
void appendBlanked(std::string& line, const unsigned char* text, int size)
{
    for (int i = 0; i < size; ++i) {
        const char c = char(text[i]);
        line += c == '\t' || c == '\r' || c == '\n' ? ' ' : c;
    }
}

void writeAll(int fd, const std::string& bytes)
{
    for (size_t at = 0; at < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
        if (n <= 0)
            throw std::runtime_error("the raw export could not be written");
        at += size_t(n);
    }
}

void BM_RawSqlitePosExport(benchmark::State& state)
{
    const int students = int(state.range(0));
    sqlite3* db = nullptr;
    check(sqlite3_open(dataFileOf(students).toUtf8().constData(), &db), db, "open");
    const std::string out = data().dir.filePath(QStringLiteral("POS-raw.csv")).toStdString();
    const std::string aside = out + ".new";
    const std::string siteName = kTrackName;
    Results::Size& size = results.sizes[students];
    {
        Statement meals(db, KVB::SNACSMealsQuery().toUtf8().constData());
        sqlite3_stmt* row = meals.get();
        timePasses(state, size.bound, size.boundCpu, [&] {
            const int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (fd < 0)
                throw std::runtime_error("the raw export could not be made");
            std::string buffer;
            buffer.reserve(size_t(1) << 17);
            const auto text = [row, &buffer](int column) {
                appendBlanked(buffer, sqlite3_column_text(row, column),
                              sqlite3_column_bytes(row, column));
            };
            meals.bind(1, "2021-01-01").bind(2, "2021-12-31");
            while (meals.step() == SQLITE_ROW) {
                // Site code and name: the track, and its name for tracks 1 to 6.
                text(4);
                buffer += '\t';
                if (sqlite3_column_type(row, 4) == SQLITE_INTEGER &&
                    sqlite3_column_int64(row, 4) == 1)
                    buffer += siteName;
                buffer += '\t';
                char number[24];
                buffer.append(number, std::to_chars(number, number + sizeof number,
                                                    sqlite3_column_int64(row, 0))
                                          .ptr);
                buffer += '\t';
                text(5);
                buffer += '\t';
                text(6);
                buffer += "\t\t";
                // "2021-09-15 11:42:07" is served on "09/15/2021".
                const auto* date = reinterpret_cast<const char*>(sqlite3_column_text(row, 1));
                const std::string_view served(date ? date : "");
                const size_t month = served.find('-');
                const size_t day = served.find('-', month + 1);
                buffer.append(served.substr(month + 1, day - month - 1));
                buffer += '/';
                buffer.append(served.substr(day + 1, 2));
                buffer += '/';
                buffer.append(served.substr(0, month));
                buffer += '\t';
                if (sqlite3_column_bytes(row, 3) > 0)
                    buffer += char(sqlite3_column_text(row, 3)[0]);
                buffer += '\t';
                text(2);
                buffer += "\r\n";
                if (buffer.size() >= (size_t(1) << 16)) {
                    writeAll(fd, buffer);
                    buffer.clear();
                }
            }
            sqlite3_reset(row);
            writeAll(fd, buffer);
            if (::fdatasync(fd) != 0 || ::close(fd) != 0 ||
                std::rename(aside.c_str(), out.c_str()) != 0)
                throw std::runtime_error("the raw export could not be put in place");
        });
    }
    sqlite3_close(db);
    // The bound is honest when its file is the export's, byte for byte.
    QFile figure(exportPath(students));
    QFile raw(QString::fromStdString(out));
    if (figure.open(QIODevice::ReadOnly) && raw.open(QIODevice::ReadOnly))
        state.counters["same_file"] = figure.readAll() == raw.readAll();
    state.counters["bytes"] = double(raw.size());
}
// Each size's export beside its bound, one after the other, so that both see the machine as
// it is then.
BENCHMARK(BM_SNACSPosExport)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(kSmall);
BENCHMARK(BM_RawSqlitePosExport)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(kSmall);
BENCHMARK(BM_SNACSPosExport)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(kStudents);
BENCHMARK(BM_RawSqlitePosExport)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(kStudents);

} // namespace
