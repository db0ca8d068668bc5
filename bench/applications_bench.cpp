// Application analysis under load: the month grid of a school year and the list of expired
// free statuses, on a data file of 50,000 students with two application entries each (and
// 5,000 of them with two entries of the year before); beside the grid, raw SQLite reaching the
// same grid (one prepared SELECT of the same rows, each student's tag, cells and bold months
// made from them, and the same current student), and beside the list one raw SELECT of the same
// rows, measured in the same run.

#include "BenchData.h"

#include "app/App.h"
#include "common/Dates.h"
#include "common/Paths.h"
#include "common/Prompt.h"
#include "common/SortableListbox.h"
#include "common/TextGrid.h"
#include "store/KVB.h"
#include "store/Schema.h"
#include "store/StationMemory.h"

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

// A row of the bound's grid: the student's number, his name and the twelve months.
struct GridRow {
    QString tag;
    std::array<QString, 13> cells;
    quint64 bold = 0; // bit n: month column n holds an entry of its own month
};

// Texts as the keys of a hash, looked up by the bytes a row hands over without a copy.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

// The grid of a school year: `students` of them have entries in it.
Sides applicationGrid(qint64 students)
{
    DataFile& file = data();
    auto grid =
        std::make_shared<TextGrid>(QStringList{"Name", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC",
                                               "JAN", "FEB", "MAR", "APR", "MAY", "JUN"});
    // The student the analysis left current.
    auto current = std::make_shared<QString>();
    Side figure{[grid, students, current, &file] {
        App().RDB->ApplicationAnalyze(*grid, QLatin1String(yearOf(students)), std::nullopt);
        if (grid->rows() != students || file.responder.taken() > 0)
            throw std::runtime_error("the grid did not hold every student");
        *current = App().ID;
    }};
    // The same grid with raw SQLite: the year's entries with their students' names read by one
    // prepared statement, and for each student, in the order of its first entry, its number
    // (the row's tag), its name and in each month the latest entry's status and method (five
    // characters), carried forward up to the current month (June for a year that has ended), a
    // month with an entry of its own bold; then the last student listed who is on file read
    // with his picture, as the program makes him the current one. The floor of that: each row
    // read once as UTF-8, and only what the grid shows made into text (a number and a name for
    // each student, each different entry text once, shared by every cell that shows it); the
    // students found in the program's own table of numbers; one date kept for each month shown.
    struct Raw {
        explicit Raw(qint64 students)
            : db(data().path),
              query(db, "SELECT a.ApplicationLink, a.ApplicationDate, a.ApplicationStatus, "
                        "a.ApplicationMethod, s.ID, s.Last, s.First FROM Application a LEFT "
                        "JOIN Students s ON s.ID = a.ApplicationLink WHERE a.ApplicationYear "
                        "= ? ORDER BY a.rowid"),
              student(db, "SELECT rowid, * FROM Students WHERE ID = ?"),
              picture(db, "SELECT Image FROM Pictures WHERE PictureID = ?"), year(yearOf(students)),
              current(students <= kStudentsBefore ? 12 : 10)
        {
            for (int c = 0; c < sqlite3_column_count(student.get()); ++c) {
                if (std::strcmp(sqlite3_column_name(student.get(), c), "ID") == 0)
                    idColumn = c;
            }
        }
        bench::RawDb db;
        Statement query;
        Statement student;
        Statement picture;
        const char* year;
        int current; // April of the year that runs
        int idColumn = 0;
        // The grid reached, kept until the next pass replaces it, as the program's grid keeps
        // its rows; and the current student's fields.
        std::vector<GridRow> rows;
        QStringList fields;
    };
    auto raw = std::make_shared<Raw>(students);
    Side bound{[raw] {
        Statement& query = raw->query;
        const auto text = [&query](int c) {
            return std::string_view(
                reinterpret_cast<const char*>(sqlite3_column_text(query.get(), c)),
                size_t(sqlite3_column_bytes(query.get(), c)));
        };
        // The last pass's grid goes as the new one is made, as the program's does.
        std::vector<GridRow>& rows = raw->rows;
        rows.clear();
        // Each student's place by his number; for each month the entry date shown there (an
        // index into dates, 0 for none).
        std::unordered_map<std::string, size_t, TextHash, std::equal_to<>> at;
        std::vector<std::array<quint32, 13>> shown;
        std::vector<std::string> dates{std::string()};
        std::string entry;
        std::unordered_map<std::string, QString, TextHash, std::equal_to<>> entries;
        std::string lastOnFile;
        query.bind(1, raw->year);
        while (query.step() == SQLITE_ROW) {
            const std::string_view link = text(0);
            const auto [found, added] = at.try_emplace(std::string(link), at.size());
            const size_t place = found->second;
            if (added) {
                GridRow& row = rows.emplace_back();
                row.tag = QString::fromUtf8(link.data(), qsizetype(link.size()));
                if (sqlite3_column_type(query.get(), 4) == SQLITE_NULL) {
                    row.cells[0] = row.tag;
                } else {
                    entry.assign(text(5)).append(", ").append(text(6));
                    row.cells[0] = QString::fromUtf8(entry.data(), qsizetype(entry.size()));
                    lastOnFile.assign(link);
                }
                shown.emplace_back().fill(0);
            }
            const std::string_view date = text(1);
            const int month = (date[5] - '0') * 10 + (date[6] - '0');
            const size_t column = size_t(month <= 6 ? month + 6 : month - 6);
            quint32& shownDate = shown[place][column];
            if (date < dates[shownDate])
                continue;
            shownDate = quint32(dates.size());
            dates.emplace_back(date);
            entry.assign(text(2)).append("-").append(text(3).substr(0, 5));
            auto made = entries.find(std::string_view(entry));
            if (made == entries.end())
                made = entries.emplace(entry, QString::fromStdString(entry)).first;
            rows[place].cells[column] = made->second;
        }
        sqlite3_reset(query.get());
        for (GridRow& row : rows) {
            QString remembered;
            for (size_t column = 1; column <= size_t(raw->current); ++column) {
                if (row.cells[column].isEmpty()) {
                    row.cells[column] = remembered;
                } else {
                    row.bold |= quint64(1) << column;
                    remembered = row.cells[column];
                }
            }
        }
        raw->fields.clear();
        if (!lastOnFile.empty()) {
            Statement& student = raw->student;
            student.bind(1, lastOnFile);
            if (student.step() == SQLITE_ROW) {
                for (int c = 0; c < sqlite3_column_count(student.get()); ++c)
                    raw->fields << bench::columnText(student.get(), c);
            }
            sqlite3_reset(student.get());
            Statement& picture = raw->picture;
            picture.bind(1, lastOnFile);
            if (picture.step() == SQLITE_ROW)
                raw->fields << QString::number(sqlite3_column_bytes(picture.get(), 0));
            sqlite3_reset(picture.get());
        }
    }};
    // Row for row the same tags, texts and bold months, and the same current student.
    const auto same = [grid, raw, current]() -> std::string {
        if (grid->rows() != int(raw->rows.size()))
            return "the grid held " + std::to_string(grid->rows()) + " students, the bound " +
                   std::to_string(raw->rows.size());
        for (int r = 0; r < grid->rows(); ++r) {
            const GridRow& row = raw->rows[size_t(r)];
            bool differs = grid->rowTag(r).toString() != row.tag;
            for (int c = 0; c < grid->columns(); ++c)
                differs = differs || grid->cell(r, c) != row.cells[size_t(c)] ||
                          grid->bold(r, c) != bool(row.bold >> c & 1);
            if (differs)
                return "row " + std::to_string(r) + " differs (" +
                       grid->rowTag(r).toString().toStdString() + ")";
        }
        const QString bound = raw->fields.value(raw->idColumn);
        if (*current != bound)
            return "the current student is " + current->toStdString() + ", the bound's " +
                   bound.toStdString();
        return {};
    };
    return {figure, bound, same};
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
    // As the program takes memory: the figures are the program's.
    StationMemory::configure();
    QApplication application(argc, argv);
    const std::string what =
        std::to_string(kStudents) + " students with two application entries each";
    return bench::run(argc, argv, what.c_str(), [] { data(); });
}
