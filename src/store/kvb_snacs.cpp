// The students and the meals of the state reporting exports, each read in one pass.

#include "store/KVB.h"

#include "common/Prompt.h"

std::optional<std::vector<KVB::SNACSStudent>> KVB::SNACSStudents()
{
    ServerConnectCheck();
    if (!isOpen())
        return std::nullopt;
    std::vector<SNACSStudent> students;
    const bool read = RBData->selectEach(
        QStringLiteral("Select ID, Track, Last, First, Status, Address, City, State, Zip, Grade, "
                       "BirthDate, EnrollmentDate from Students WHERE (Status = 'F' or Status "
                       "LiKE 'R%' or Status LiKE 'P%' ) order by ID"),
        {}, [&students](const DbConnection::Row& row) {
            students.push_back({row.text(0), row.text(1), row.text(2), row.text(3), row.text(4),
                                row.text(5), row.text(6), row.text(7), row.text(8), row.text(9),
                                row.text(10), row.text(11)});
        });
    if (!read) {
        Prompt::message(RBData->errorMessage(), Prompt::Icon::Stop);
        return std::nullopt;
    }
    return students;
}

bool KVB::SNACSMeals(const QString& firstDay, const QString& lastDay,
                     const std::function<void(const SNACSMeal&)>& each)
{
    ServerConnectCheck();
    if (!isOpen())
        return false;
    // A meal is claimed by the status its eater had when it was posted, so one served to a
    // student deleted or moved to another status since is still in the file.
    const bool read = RBData->selectEach(
        QStringLiteral(
            "SELECT h.HistoryID, h.TransDate, h.Trans, h.Eligibility, s.Track, s.Last, s.First "
            "FROM History h LEFT JOIN Students s ON s.ID = h.HistoryID "
            "WHERE h.HistoryID > 0 AND h.Trans IN ('L', 'S', 'B', 'M') "
            "AND substr(h.TransDate, 1, 10) >= ? AND substr(h.TransDate, 1, 10) <= ? "
            "AND (upper(substr(h.Eligibility, 1, 1)) IN ('F', 'R', 'P') "
            "OR (ifnull(h.Eligibility, '') = '' AND (s.ID IS NULL OR s.Status = 'F' OR "
            "s.Status LIKE 'R%' OR s.Status LIKE 'P%'))) "
            "ORDER BY h.HistoryID, h.rowid"),
        {firstDay, lastDay}, [&each](const DbConnection::Row& row) {
            each({row.text(0), row.text(1), row.text(2), row.text(3), row.text(4), row.text(5),
                  row.text(6)});
        });
    if (!read)
        Prompt::message(RBData->errorMessage(), Prompt::Icon::Stop);
    return read;
}
