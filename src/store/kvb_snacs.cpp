// The students and the meals of the state reporting exports, each read in one pass.

#include "store/KVB.h"

#include "store/StoreNotices.h"

#include <array>

const QString& KVB::SNACSStudentsQuery()
{
    static const QString query = QStringLiteral(
        "Select ID, Track, Last, First, Status, Address, City, State, Zip, Grade, BirthDate, "
        "EnrollmentDate from Students WHERE (Status = 'F' or Status LiKE 'R%' or Status LiKE "
        "'P%' ) order by ID");
    return query;
}

std::optional<KVB::SNACSStudentTable>
KVB::SNACSStudents(const std::vector<SNACSStudentTable::Cell>& cells)
{
    ServerConnectCheck();
    if (!isOpen())
        return std::nullopt;
    // Only the cells a file writes are taken from the engine: the others cost as much to read.
    std::array<bool, SNACSStudentTable::kCells> wanted{};
    for (const SNACSStudentTable::Cell c : cells)
        wanted[size_t(c)] = true;
    SNACSStudentTable students;
    const bool read =
        RBData->selectEach(SNACSStudentsQuery(), {}, [&](const DbConnection::Row& row) {
            for (int c = 0; c < SNACSStudentTable::kCells; ++c) {
                if (wanted[size_t(c)])
                    students.cells.append(row.utf8(c));
                students.cells.endCell();
            }
        });
    if (!read) {
        StoreNotices::message(RBData->errorMessage(), StoreNotices::Kind::Stop);
        return std::nullopt;
    }
    return students;
}

const QString& KVB::SNACSMealsQuery()
{
    // A meal is claimed by the status its eater had when it was posted, so one served to a
    // student deleted or moved to another status since is still in the file.
    static const QString query = QStringLiteral(
        "SELECT h.HistoryID, h.TransDate, h.Trans, h.Eligibility, s.Track, s.Last, s.First "
        "FROM History h LEFT JOIN Students s ON s.ID = h.HistoryID "
        "WHERE h.HistoryID > 0 AND h.Trans IN ('L', 'S', 'B', 'M') "
        "AND substr(h.TransDate, 1, 10) >= ? AND substr(h.TransDate, 1, 10) <= ? "
        "AND (upper(substr(h.Eligibility, 1, 1)) IN ('F', 'R', 'P') "
        "OR (ifnull(h.Eligibility, '') = '' AND (s.ID IS NULL OR s.Status = 'F' OR "
        "s.Status LIKE 'R%' OR s.Status LIKE 'P%'))) "
        "ORDER BY h.HistoryID, h.rowid");
    return query;
}

bool KVB::SNACSMeals(const QString& firstDay, const QString& lastDay,
                     const std::function<void(const SNACSMeal&)>& each)
{
    ServerConnectCheck();
    if (!isOpen())
        return false;
    const bool read = RBData->selectEach(
        SNACSMealsQuery(), {firstDay, lastDay}, [&each](const DbConnection::Row& row) {
            each({row.utf8(0), row.utf8(1), row.utf8(2), row.utf8(3), row.utf8(4), row.utf8(5),
                  row.utf8(6)});
        });
    if (!read)
        StoreNotices::message(RBData->errorMessage(), StoreNotices::Kind::Stop);
    return read;
}
