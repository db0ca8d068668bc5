#pragma once

// A school year's data file of a district, as an office has it in June: every student with a
// lunch on each of 180 school days, names of many languages (accented, shared by about a
// hundred students each, as a district's surnames are). Made once for each size and kept under
// the benchmarks' cache folder ($PLATEWELL_BENCH_CACHE, else $XDG_CACHE_HOME/platewell-bench,
// else ~/.cache/platewell-bench), each in a program folder of its own: at 200,000 students it
// holds 36,000,000 history rows (about 4 GB) and takes minutes to make.

#include "BenchData.h"

#include <QDir>
#include <QStandardPaths>

namespace bench {

inline constexpr int kSchoolDays = 180;

inline QString benchCache()
{
    if (const QByteArray set = qgetenv("PLATEWELL_BENCH_CACHE"); !set.isEmpty())
        return QString::fromLocal8Bit(set);
    const QByteArray xdg = qgetenv("XDG_CACHE_HOME");
    const QString base =
        !xdg.isEmpty() ? QString::fromLocal8Bit(xdg) : QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/platewell-bench");
}

// A last name of the district's: one of the surnames, shared by about a hundred students.
inline std::string districtLast(int id, int students)
{
    static const char* const roots[] = {
        "Müller",    "Öztürk",     "Şahin",        "Çelik",    "Yılmaz",       "Doğan",
        "García",    "Martínez",   "Núñez",        "Peña",     "Côté",         "Lefèvre",
        "Dvořák",    "Novák",      "Łukasiewicz",  "Wójcik",   "Nguyễn",       "Trần",
        "Ødegaard",  "Ångström",   "Søndergaard",  "Brown",    "Smith",        "Johnson",
        "O'Neil",    "de la Cruz", "Van der Berg", "Schäfer",  "Weiß",         "Jørgensen",
        "Kovačević", "Đorđević",   "Popescu",      "Ionescu",  "Papadopoulos", "Fernández",
        "Gómez",     "Pérez",      "Sánchez",      "Hernández"};
    static const char* const endings[] = {"",   "a",  "e",  "i",   "o",   "sen", "son", "ová",
                                          "ić", "er", "el", "ing", "ard", "ez",  "és",  "ü"};
    const int surnames = std::max(1, students / 100);
    const int n = (id * 7919) % surnames;
    const size_t r = size_t(n) % std::size(roots);
    const size_t e = size_t(n) / std::size(roots) % std::size(endings);
    const int again = n / int(std::size(roots) * std::size(endings));
    std::string name = std::string(roots[r]) + endings[e];
    if (again > 0)
        name += "-" + std::string(roots[size_t(again) % std::size(roots)]);
    return name;
}

inline std::string districtFirst(int id)
{
    static const char* const firsts[] = {
        "Zoë",   "Émile",  "Inès",   "Jürgen",  "Özlem",  "Şule",   "İnci",  "Ágnes",  "Björn",
        "Chloé", "Dorotă", "Élodie", "Façade",  "Gökhan", "Håkon",  "Iñigo", "Jérôme", "Kübra",
        "Lúcia", "Mateo",  "Noémi",  "Oğuz",    "Paweł",  "Quỳnh",  "René",  "Søren",  "Tomáš",
        "Uğur",  "Vít",    "Wiktor", "Xiadani", "Yusuf",  "Zdeněk", "Ana",   "Ben",    "Carla"};
    return std::string(firsts[size_t(id) % std::size(firsts)]) + " " +
           std::string(1, char('A' + id % 26)) + ".";
}

// The program folder of the year's file of `students` students, made when first asked for.
inline QString yearFolder(int students)
{
    const QString folder = benchCache() + QStringLiteral("/year-%1").arg(students);
    const QString path = folder + QStringLiteral("/QZD2011.kvb");
    if (QFileInfo::exists(path))
        return folder;
    QDir().mkpath(folder);
    const QString making = folder + QStringLiteral("/making.kvb");
    QFile::remove(making);
    QFile::remove(making + QStringLiteral("-journal"));
    std::fprintf(stderr, "making a school year of %d students in %s (once)...\n", students,
                 qPrintable(folder));
    sqlite3* db = nullptr;
    check(sqlite3_open(making.toUtf8().constData(), &db), db, "open");
    exec(db, "PRAGMA journal_mode = OFF");
    exec(db, "PRAGMA synchronous = OFF");
    exec(db, "PRAGMA cache_size = -524288");
    const QStringList indexes = createTables(db);
    std::mt19937 random(11);
    exec(db, "BEGIN");
    {
        Statement student(db, kStudentRow);
        for (int id = 1; id <= students; ++id)
            student.bind(1, sqlite3_int64(id))
                .bind(2, districtFirst(id))
                .bind(3, districtLast(id, students))
                .bind(4, double(int(random() % 5000)) / 100.0)
                .bind(5, std::string(kStatuses[id % 7]))
                .bind(6, sqlite3_int64(0))
                .bind(7, std::to_string(id % 12 + 1))
                .bind(8, "Teacher " + std::to_string(id % 300))
                .run();
        // A lunch for every student on each school day, in the order the days were posted.
        Statement history(db, "INSERT INTO History (Amount, Balance, HistoryID, Trans, "
                              "MealDate, TransNumber, AlaCarte, TransDate, Eligibility) "
                              "VALUES ('2.50', '10.00', ?, 'L', ?, ?, '', ?, 'P')");
        QDate day(2021, 8, 23);
        for (int d = 0; d < kSchoolDays; ++d) {
            while (day.dayOfWeek() > 5)
                day = day.addDays(1);
            const std::string date = day.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
            for (int id = 1; id <= students; ++id) {
                char stamp[40];
                std::snprintf(stamp, sizeof stamp, "%s 11:%02d:%02d", date.c_str(), id / 60 % 60,
                              id % 60);
                history.bind(1, sqlite3_int64(id))
                    .bind(2, std::string(stamp))
                    .bind(3, sqlite3_int64(id % 500))
                    .bind(4, std::string(stamp))
                    .run();
            }
            day = day.addDays(1);
        }
    }
    exec(db, "INSERT INTO Students (ID, Track) VALUES (-1, 0)");
    exec(db, "COMMIT");
    createIndexes(db, indexes);
    exec(db, "PRAGMA journal_mode = DELETE");
    sqlite3_close(db);
    if (!QFile::rename(making, path))
        throw std::runtime_error("the year's file could not be put in place");
    return folder;
}

} // namespace bench
