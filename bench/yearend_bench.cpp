// The year-end carry-over on the generated data file, as the clearing window runs it with only
// its option 7 ticked: one "Year End Balance" history row for each of the 50,000 students, in
// one transaction, committed; beside raw SQLite checking the whole file's structure as the
// clearing checks it first, then reading the students and writing the same rows with one
// prepared insert in one transaction, committed. After each pass the rows are taken
// out again, untimed, so every pass starts from the same file.

#include "BenchData.h"

#include "common/Dates.h"
#include "common/Progress.h"
#include "store/KVB.h"

#include <cctype>

using namespace bench;

namespace {

void dropCarryOver()
{
    RawDb db(data().path);
    exec(db, "DELETE FROM History WHERE Trans = 'Year End Balance'");
}

qint64 carriedOver()
{
    RawDb db(data().path);
    Statement count(db, "SELECT count(*) FROM History WHERE Trans = 'Year End Balance'");
    count.step();
    return sqlite3_column_int64(count.get(), 0);
}

Sides yearEnd()
{
    data();
    App().FamilyBalance = false;
    App().postgres = false;
    const auto after = [] {
        const qint64 rows = carriedOver();
        dropCarryOver();
        if (rows != kStudents + 1) // and the posting lock's row
            throw std::runtime_error("the carry-over wrote " + std::to_string(rows) + " rows");
    };
    Side figure{[] {
                    if (App().RDB->YearClear(QStringLiteral("7"), QString(), QString()) !=
                        KVB::YearClearEnd::Done)
                        throw std::runtime_error("the carry-over failed");
                },
                {},
                [after] {
                    Progress::closeIfOpen();
                    after();
                }};
    Side bound{
        [] {
            // The clearing first checks the whole file, as the program must before it.
            checkStructure(data().path);
            RawDb db(data().path);
            const std::string today = Dates::sqlDate(Dates::today()).toStdString();
            const std::string now = Dates::sqlDateTime(Dates::now()).toStdString();
            exec(db, "BEGIN");
            {
                Statement students(db, "SELECT ID, Balance, Status FROM Students");
                Statement insert(db, "INSERT INTO History (Amount, Balance, HistoryID, "
                                     "Trans, MealDate, AlaCarte, TransNumber, TransDate, "
                                     "Eligibility) VALUES (?, ?, ?, 'Year End Balance', "
                                     "?, '', 0, ?, ?)");
                while (students.step() == SQLITE_ROW) {
                    sqlite3_stmt* row = students.get();
                    char amount[32];
                    std::snprintf(amount, sizeof amount, "%.2f", sqlite3_column_double(row, 1));
                    const char* status = reinterpret_cast<const char*>(sqlite3_column_text(row, 2));
                    const std::string eligibility =
                        status && *status ? std::string(1, char(std::toupper(*status)))
                                          : std::string();
                    insert.bind(1, amount)
                        .bind(2, amount)
                        .bind(3, sqlite3_column_int64(row, 0))
                        .bind(4, today)
                        .bind(5, now)
                        .bind(6, eligibility)
                        .run();
                }
            }
            exec(db, "COMMIT");
        },
        {},
        after};
    return {figure, bound};
}

[[maybe_unused]] const bool yearEndPair =
    pair({"YearEndCarryOver", "year-end carry-over", kStudents, yearEnd});

} // namespace
