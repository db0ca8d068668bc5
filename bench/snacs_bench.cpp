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

// One export through the window on the data file of `students` beside its bound, raw SQLite
// running the same query and writing the same bytes to the same kind of file (RawFile): the
// two files' lines are counted after the rounds, and the growth is read against them.
Sides exportPair(const std::string& name, int students, void (SNACS::*press)(),
                 void (*write)(sqlite3*, RawFile&))
{
    const QString path = dataFileOf(students);
    // The window on its own store; the store, the save answer and the track's name are in use
    // only for the window's own passes, as the sizes' windows are all open at once.
    struct Window {
        explicit Window(const QString& path, const QString& out) : store(path)
        {
            responder.path = out;
            window.CDBegin1->NewDate->setDate(QDate(2021, 1, 1));
            window.CDEnd1->NewDate->setDate(QDate(2021, 12, 31));
            window.DateQualification->NewDate->setDate(kQualification);
            window.LocalAgencyCode->setText(QString::fromLatin1(kAgency));
            store.use(false);
        }
        void use(bool on)
        {
            if (on) {
                store.use(true);
                previous = Prompt::install(&responder);
                track = App().Tracks[1];
                App().Tracks[1] = QString::fromLatin1(kTrackName);
            } else {
                App().Tracks[1] = track;
                Prompt::install(previous);
                store.use(false);
            }
        }
        StoreOn store;
        SaveResponder responder;
        Prompt::Responder* previous = nullptr;
        QString track;
        SNACS window;
    };
    const QString out = exportPath(name, students);
    auto window = std::make_shared<Window>(path, out);
    Side figure{[window, press] {
                    (window->window.*press)();
                    if (window->responder.taken() > 0)
                        throw std::runtime_error("the export showed a message");
                },
                [window] { window->use(true); }, [window] { window->use(false); }};
    const QString rawOut = data().dir.filePath(QStringLiteral("raw-%1.csv").arg(students));
    auto db = std::make_shared<RawDb>(path);
    Side bound{[db, rawOut, write] {
        RawFile file(rawOut.toStdString());
        write(*db, file);
        file.finish();
    }};
    const auto same = [out, rawOut] { return otherLineCount(out, rawOut); };
    const auto lines = [out] { return double(fileBytes(out).count('\n')); };
    return {figure, bound, same, 1, lines};
}

void rawPos(sqlite3* db, RawFile& file)
{
    {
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
    }
}

void rawStudents(sqlite3* db, RawFile& file)
{
    {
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
    }
}

void rawEligibility(sqlite3* db, RawFile& file)
{
    {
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
    }
}

// Each size's exports beside their bounds; the quick files pass more often in a round, for a
// steadier median.
bool registerExports()
{
    const std::vector<long long> sizes{kSmall, kMiddle, kStudents};
    return growth({"SNACSPosExport", "SNACS point-of-sale export"}, sizes,
                  [](long long students) {
                      return exportPair("POS", int(students), &SNACS::BtnPos_Action, rawPos);
                  }) &&
           growth({"SNACSStudentExport", "SNACS student export"}, sizes,
                  [](long long students) {
                      return exportPair("Student", int(students), &SNACS::BtnStudent_Action,
                                        rawStudents);
                  }) &&
           growth({"SNACSEligibilityExport", "SNACS eligibility export"}, sizes,
                  [](long long students) {
                      return exportPair("Eligibility", int(students), &SNACS::BtnEligibility_Action,
                                        rawEligibility);
                  });
}
[[maybe_unused]] const bool registered = registerExports();

} // namespace
