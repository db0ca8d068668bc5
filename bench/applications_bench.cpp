// Application analysis under load: the month grid of a school year and the list of expired
// free statuses, on a data file of 50,000 students with two application entries each (and
// 5,000 of them with two entries of the year before); beside the grid, raw SQLite reaching the
// same grid (one prepared SELECT of the same rows and each student's cells made from them), and
// beside the list one raw SELECT of the same rows, measured in the same run.

#include "BenchData.h"

#include "app/App.h"
#include "common/Dates.h"
#include "common/Paths.h"
#include "common/Prompt.h"
#include "common/SortableListbox.h"
#include "common/TextGrid.h"
#include "store/KVB.h"
#include "store/Schema.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <array>
#include <cstring>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kStudents = 50000;
const char* const kYear = "2021-2022";
// The year before, with entries for the first 5,000 students only: the grid's smaller size.
const char* const kYearBefore = "2020-2021";
constexpr int kStudentsBefore = 5000;

const char* yearOf(qint64 students)
{
    return students <= kStudentsBefore ? kYearBefore : kYear;
}
const char* const kCutoff = "2022-01-01";

using bench::check;
using bench::exec;
using bench::Side;
using bench::Sides;
using bench::Statement;

struct DataFile : bench::BenchFolder {
    DataFile()
    {
        generate();
        openStore();
        // A day of the school year the entries belong to.
        Dates::setClock([] { return QDateTime(QDate(2022, 4, 15), QTime(10, 0)); });
    }

    // Every student free, with an entry in September and one in December (even IDs) or
    // February (odd IDs): half of them are without an entry since the cut-off.
    void generate()
    {
        sqlite3* db = nullptr;
        check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
        const QStringList indexes = bench::createTables(db);
        exec(db, "ALTER TABLE Application ADD ApplicationNotes TEXT");
        exec(db, "BEGIN");
        {
            Statement student(db, "INSERT INTO Students (ID, First, Last, Status, Track, "
                                  "Balance) VALUES (?, ?, ?, 'F', ?, 0)");
            Statement entry(db, "INSERT INTO Application (ApplicationDate, ApplicationMethod, "
                                "ApplicationLink, ApplicationStatus, ApplicationYear, "
                                "ApplicationNumber) VALUES (?, ?, ?, ?, ?, 'A1')");
            // A student's two entries of the school year that starts in `year`.
            const auto entries = [&entry](int id, int year, const char* schoolYear) {
                const std::string first = std::to_string(year);
                const std::string next = std::to_string(year + 1);
                char september[16];
                std::snprintf(september, sizeof september, "%d-09-%02d", year, 10 + id % 18);
                entry.bind(1, september)
                    .bind(2, "11-Income")
                    .bind(3, std::to_string(id))
                    .bind(4, "F")
                    .bind(5, schoolYear)
                    .run();
                entry.bind(1, id % 2 ? next + "-02-15" : first + "-12-15")
                    .bind(2, "INCOME")
                    .bind(3, std::to_string(id))
                    .bind(4, "R")
                    .bind(5, schoolYear)
                    .run();
            };
            for (int id = 1; id <= kStudents; ++id) {
                student.bind(1, sqlite3_int64(id))
                    .bind(2, "First" + std::to_string(id))
                    .bind(3, "Last" + std::to_string(id % 997))
                    .bind(4, sqlite3_int64(1 + id % 3))
                    .run();
                entries(id, 2021, kYear);
            }
            for (int id = 1; id <= kStudentsBefore; ++id)
                entries(id, 2020, kYearBefore);
        }
        exec(db, "COMMIT");
        bench::createIndexes(db, indexes);
        sqlite3_close(db);
    }
};

DataFile& data()
{
    static DataFile file;
    return file;
}

// ---- The month grid ------------------------------------------------------------------------

// The grid of a school year: `students` of them have entries in it.
Sides applicationGrid(qint64 students)
{
    DataFile& file = data();
    auto grid =
        std::make_shared<TextGrid>(QStringList{"Name", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC",
                                               "JAN", "FEB", "MAR", "APR", "MAY", "JUN"});
    Side figure{[grid, students, &file] {
        App().RDB->ApplicationAnalyze(*grid, QLatin1String(yearOf(students)), std::nullopt);
        if (grid->rows() != students || file.responder.taken() > 0)
            throw std::runtime_error("the grid did not hold every student");
    }};
    // The same grid with raw SQLite: the year's entries with their students' names read by one
    // prepared statement, and for each student, in the order of its first entry, its name and
    // in each month the latest entry's status and method (five characters, each such text made
    // once), carried forward up to the current month (June for a year that has ended).
    struct Raw {
        explicit Raw(qint64 students)
            : db(data().path),
              query(db, "SELECT a.ApplicationLink, a.ApplicationDate, a.ApplicationStatus, "
                        "a.ApplicationMethod, s.ID, s.Last, s.First FROM Application a LEFT "
                        "JOIN Students s ON s.ID = a.ApplicationLink WHERE a.ApplicationYear "
                        "= ? ORDER BY a.rowid"),
              year(yearOf(students)), current(students <= kStudentsBefore ? 12 : 10)
        {}
        bench::RawDb db;
        Statement query;
        const char* year;
        int current; // April of the year that runs
        size_t students = 0;
    };
    auto raw = std::make_shared<Raw>(students);
    Side bound{[raw] {
        Statement& query = raw->query;
        query.bind(1, raw->year);
        const auto text = [&query](int c) {
            return std::string_view(
                reinterpret_cast<const char*>(sqlite3_column_text(query.get(), c)),
                size_t(sqlite3_column_bytes(query.get(), c)));
        };
        std::string entry;
        std::unordered_map<std::string, QString> entries;
        std::unordered_map<std::string, size_t> at;
        std::vector<std::array<QString, 13>> cells;
        std::vector<std::array<std::string, 13>> dates;
        while (query.step() == SQLITE_ROW) {
            const std::string link(text(0));
            auto found = at.find(link);
            if (found == at.end()) {
                found = at.emplace(link, cells.size()).first;
                cells.emplace_back();
                dates.emplace_back();
                cells.back()[0] =
                    sqlite3_column_type(query.get(), 4) == SQLITE_NULL
                        ? QString::fromStdString(link)
                        : QString::fromUtf8(std::string(text(5)) + ", " + std::string(text(6)));
            }
            const std::string_view date = text(1);
            const int month = (date[5] - '0') * 10 + (date[6] - '0');
            const size_t column = size_t(month <= 6 ? month + 6 : month - 6);
            std::string& shown = dates[found->second][column];
            if (date < shown)
                continue;
            shown = date;
            // The few different entry texts are made once.
            entry.assign(text(2)).append("-").append(text(3).substr(0, 5));
            auto made = entries.find(entry);
            if (made == entries.end())
                made = entries.emplace(entry, QString::fromStdString(entry)).first;
            cells[found->second][column] = made->second;
        }
        sqlite3_reset(query.get());
        for (auto& row : cells) {
            QString remembered;
            for (int column = 1; column <= raw->current; ++column) {
                if (row[size_t(column)].isEmpty())
                    row[size_t(column)] = remembered;
                else
                    remembered = row[size_t(column)];
            }
        }
        raw->students = cells.size();
        benchmark::DoNotOptimize(cells.data());
    }};
    return {figure, bound};
}

// The free students without an entry since the cut-off, listed; beside one raw SELECT of the
// same rows (each student's latest entry of the year) put into a plain list of the same cells.
Sides resetList()
{
    DataFile& file = data();
    auto list = std::make_shared<SortableListbox>();
    list->setColumnCount(4);
    Side figure{[list, &file] {
        App().RDB->StuffApplicaitonViolation(QStringLiteral("Free"), list.get(),
                                             QLatin1String(kCutoff));
        if (file.responder.taken() > 0)
            throw std::runtime_error("the list showed a message");
    }};
    struct Raw {
        Raw()
            : db(data().path),
              query(db, "SELECT s.ID, s.Last, s.First, (SELECT a.ApplicationDate FROM Application "
                        "a WHERE a.ApplicationYear = ? AND a.ApplicationLink = CAST(s.ID AS TEXT) "
                        "ORDER BY a.ApplicationDate DESC, a.rowid DESC LIMIT 1) FROM Students s "
                        "WHERE s.Status = 'F' ORDER BY CAST(s.ID AS TEXT)")
        {}
        bench::RawDb db;
        Statement query;
        bench::PlainModel model{4};
    };
    auto raw = std::make_shared<Raw>();
    // Each student's latest entry read with the student, the students whose entry is not
    // before the cut-off left out, as the rows are read.
    Side bound{[raw] {
        raw->query.bind(1, kYear);
        bench::PlainModel::Columns cells(4);
        sqlite3_stmt* row = raw->query.get();
        while (sqlite3_step(row) == SQLITE_ROW) {
            const auto* latest = reinterpret_cast<const char*>(sqlite3_column_text(row, 3));
            if (latest && std::strcmp(latest, kCutoff) >= 0)
                continue;
            for (int c = 0; c < 4; ++c)
                cells[size_t(c)].push_back(bench::columnText(row, c));
        }
        sqlite3_reset(row);
        raw->model.replace(std::move(cells));
    }};
    const auto same = [list, raw]() -> std::string {
        if (list->ListCount() != raw->model.rowCount())
            return "the window listed " + std::to_string(list->ListCount()) +
                   " students, the "
                   "bound " +
                   std::to_string(raw->model.rowCount());
        return {};
    };
    return {figure, bound, same};
}

[[maybe_unused]] const bool applicationPairs =
    bench::growth({"ApplicationGrid", "application grid"}, {kStudentsBefore, kStudents},
                  applicationGrid) &&
    bench::pair({"ResetList", "expired free statuses", 0, resetList});

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const std::string what =
        std::to_string(kStudents) + " students with two application entries each";
    return bench::run(argc, argv, what.c_str(), [] { data(); });
}
