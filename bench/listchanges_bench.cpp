// The List Wizard's "Change Status to P1" over 50,000 listed students on the generated data
// file (each student's status and its "CS" history row, every account all or nothing, the
// accounts made permanent in batches of a tenth of a second), beside raw SQLite doing the
// same, measured in turn. Each run's changes are undone afterwards, untimed, so that both
// sides and the other benchmarks see the data file as generated.

#include "BenchData.h"

#include "common/Dates.h"
#include "common/Progress.h"
#include "common/SortableListbox.h"
#include "lists/Lists.h"

#include <chrono>

using namespace bench;

namespace {

// Every student of the data file as a List Wizard student row.
std::vector<QStringList> listedStudents()
{
    std::vector<QStringList> rows;
    rows.reserve(kStudents);
    for (int id = 1; id <= kStudents; ++id) {
        QStringList cells(KVB::kListColumns, QString());
        cells[0] = QString::number(id);
        cells[1] = QStringLiteral("Last") + QString::number(id % 997);
        cells[2] = QStringLiteral("First") + QString::number(id);
        cells[14] = QStringLiteral("S");
        rows.push_back(std::move(cells));
    }
    return rows;
}

// Puts the generated statuses back and drops the status rows a run added; answers how many
// status rows there were.
qint64 undoStatusChange()
{
    RawDb db(data().path);
    qint64 rows = 0;
    {
        Statement count(db, "SELECT count(*) FROM History WHERE Trans = 'CS'");
        count.step();
        rows = sqlite3_column_int64(count.get(), 0);
    }
    exec(db, "BEGIN");
    exec(db, "UPDATE Students SET Status = CASE ID % 7 WHEN 0 THEN 'F' WHEN 1 THEN 'R' "
             "WHEN 2 THEN 'R2' WHEN 3 THEN 'P1' WHEN 4 THEN 'P2' WHEN 5 THEN 'P3' ELSE 'A' END "
             "WHERE ID > 0");
    exec(db, "DELETE FROM History WHERE Trans = 'CS'");
    exec(db, "COMMIT");
    return rows;
}

constexpr auto kBatch = std::chrono::milliseconds(100);

Sides statusToP1()
{
    data();
    auto rows = std::make_shared<const std::vector<QStringList>>(listedStudents());
    Lists* window = Lists::instance();
    const auto undo = [] {
        if (const qint64 written = undoStatusChange(); written != kStudents)
            throw std::runtime_error("the run wrote " + std::to_string(written) + " rows");
    };
    Side figure{[window] { window->ChangeToP1(); },
                [window, rows] {
                    data().responder.taken(); // what the runs before said is none of its own
                    KVB::AppendAccounts(window->STable, *rows);
                },
                [window, undo] {
                    if (window->STable->ListCount() != 0)
                        throw std::runtime_error("the run stopped");
                    if (data().responder.taken() > 0)
                        throw std::runtime_error("the run showed a message");
                    undo();
                }};
    // The same: in batches committed every tenth of a second, each account in a savepoint of
    // its own, its status written and its history row added, by prepared statements.
    Side bound{[] {
                   RawDb db(data().path);
                   Statement batch(db, "SAVEPOINT batch");
                   Statement done(db, "RELEASE batch");
                   Statement account(db, "SAVEPOINT account");
                   Statement changed(db, "RELEASE account");
                   Statement status(db, "UPDATE Students SET Status = 'P1' WHERE ID = ?");
                   Statement history(db, "INSERT INTO History (Amount, Balance, HistoryID, "
                                         "Trans, MealDate, AlaCarte, TransNumber, TransDate, "
                                         "Eligibility) VALUES ('P1', '', ?, 'CS', '', '', 0, ?, "
                                         "'')");
                   const std::string now = Dates::sqlDateTime(Dates::now()).toStdString();
                   auto begun = std::chrono::steady_clock::now();
                   batch.run();
                   for (int id = 1; id <= kStudents; ++id) {
                       account.run();
                       status.bind(1, sqlite3_int64(id)).run();
                       if (sqlite3_changes(db) > 0)
                           history.bind(1, sqlite3_int64(id)).bind(2, now).run();
                       changed.run();
                       if (std::chrono::steady_clock::now() - begun >= kBatch) {
                           done.run();
                           batch.run();
                           begun = std::chrono::steady_clock::now();
                       }
                   }
                   done.run();
               },
               {},
               undo};
    return {figure, bound};
}

[[maybe_unused]] const bool statusPair =
    pair({"ChangeStatusToP1", "Change Status to P1", kStudents, statusToP1});

} // namespace
