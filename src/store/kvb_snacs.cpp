// The students of the state reporting exports, read in one pass.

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
