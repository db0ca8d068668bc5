// The student import over a file of 5,000 and of 50,000 new students (IMPORT), then a CHANGE
// of the same lines, and the older import window's Import Records over the same file; beside
// them raw SQLite reaching the same end state in the same transactions (committed after as many
// lines as the import's): each line's ID looked up first, as the runs must (a file may hold IDs
// the data file has), then every new student's row inserted whole (its unmapped columns empty or
// 0, as the import writes them) by one prepared statement, for IMPORT with the Change Balance
// history row of each opening balance, and for the CHANGE each student's figures read to
// compare and its mapped columns written. The new students (and their history) take IDs above
// the generated ones and are deleted again between iterations, outside the timing.

#include "BenchData.h"

#include "common/SortableListbox.h"
#include "common/Windows.h"
#include "import/Import.h"
#include "import/ImportEngine.h"
#include "import/LineGroups.h"
#include "store/SqlQuery.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QFile>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

using namespace bench;

namespace {

constexpr int kFirstNew = 100001;

const char* const kMapping[] = {"ID",    "Last",    "First", "Balance", "Status",
                                "Track", "Teacher", "Grade", "Lunches"};

class BenchWizard : public ImportWizardView {
public:
    QString file;
    std::int64_t shown = 0;
    QStringList mappedFields() const override
    {
        QStringList names;
        for (const char* name : kMapping)
            names << QString::fromLatin1(name);
        return names;
    }
    QString importFile() const override { return file; }
    bool compareStatus() const override { return false; }
    std::array<QString, 7> statusCodeBoxes() const override { return {}; }
    void AddLog(const QString&) override {}
    void AddLogDate() override {}
    void showRecordNumber(std::int64_t count) override { shown = count; }
    void ResetFieldList() override {}
};

QString writeStudents(DataFile& file, int run, int students)
{
    const QString path = file.dir.filePath(QStringLiteral("students.txt"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("the import file cannot be written");
    QByteArray bytes;
    for (int i = 0; i < students; ++i) {
        bytes += QByteArray::number(kFirstNew + i) + "\tLast" + QByteArray::number(i) + "\tFirst" +
                 QByteArray::number(run) + '\t' +
                 QByteArray::number(double(i % 4000) / 100.0, 'f', 2) + '\t' + kStatuses[i % 7] +
                 '\t' + QByteArray::number(1 + i % 6) + "\tAmes\t" + QByteArray::number(i % 8) +
                 '\t' + QByteArray::number(i % 30) + "\r\n";
    }
    out.write(bytes);
    return path;
}

// The cells of a line of the file, its line end taken off.
std::vector<std::string> splitLine(std::string line)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    std::vector<std::string> cells;
    size_t at = 0;
    for (;;) {
        const size_t end = line.find('\t', at);
        cells.push_back(line.substr(at, end == std::string::npos ? end : end - at));
        if (end == std::string::npos)
            return cells;
        at = end + 1;
    }
}

void dropNewStudents()
{
    App().RDB->RBData->execute(QStringLiteral("DELETE FROM Students WHERE ID >= ?"), {kFirstNew});
    App().RDB->RBData->execute(QStringLiteral("DELETE FROM History WHERE HistoryID >= ?"),
                               {kFirstNew});
}

qint64 newStudents()
{
    return App().RDB->CountStudentCursor(
        SqlQuery(QStringLiteral("Select rowid from Students where ID >= ?"), {kFirstNew}));
}

// Raw SQLite reading the file and inserting each student whole, as the import stores a new
// one: the ID looked up first (an import file may name accounts that exist, which the runs ask
// about instead of adding), the mapped values in their types, every other column empty text or
// 0; with `balanceHistory`, a Change Balance history row for each opening balance that is not
// 0; committed after as many lines as the import's.
void rawInsertStudents(const std::string& path, bool balanceHistory)
{
    RawDb db(data().path);
    Statement insert(db, "INSERT INTO Students (ID, Last, First, Balance, Status, Track, "
                         "Teacher, Grade, Lunches, Address, Ala_Carte, Block_Activity, "
                         "Breakfasts, City, Deposit_Total, Extra, Last_Deposit, "
                         "Last_Deposit_Date, Last_Transaction_Date, Marked, Milks, Note, "
                         "Phone, Pin, Snacks, State, Zip, FamilyID, EnrollmentDate, "
                         "BirthDate, Email) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '', 0, '', "
                         "0, '', 0, '', 0, '', '', '', 0, '', '', '', 0, '', '', 0, '', '', "
                         "'')");
    Statement history(db, "INSERT INTO History (Amount, Balance, HistoryID, Trans, "
                          "MealDate, AlaCarte, TransNumber, TransDate, Eligibility) "
                          "VALUES (?, '', ?, 'CBA', '', '', 0, ?, '')");
    Statement existing(db, "SELECT rowid FROM Students WHERE ID = ?");
    const std::string now =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toStdString();
    std::ifstream in(path);
    std::string line;
    sqlite3_int64 inserted = 0;
    exec(db, "BEGIN");
    while (std::getline(in, line)) {
        const std::vector<std::string> cells = splitLine(line);
        const sqlite3_int64 id = std::stoll(cells[0]);
        existing.bind(1, id);
        const bool found = existing.step() == SQLITE_ROW;
        sqlite3_reset(existing.get());
        if (found)
            continue;
        insert.bind(1, id)
            .bind(2, cells[1])
            .bind(3, cells[2])
            .bind(4, std::stod(cells[3]))
            .bind(5, cells[4])
            .bind(6, sqlite3_int64(std::stoll(cells[5])))
            .bind(7, cells[6])
            .bind(8, cells[7])
            .bind(9, sqlite3_int64(std::stoll(cells[8])))
            .run();
        if (balanceHistory && std::stod(cells[3]) != 0)
            history.bind(1, cells[3]).bind(2, id).bind(3, now).run();
        if (++inserted % LineGroups::kLines == 0) {
            exec(db, "COMMIT");
            exec(db, "BEGIN");
        }
    }
    exec(db, "COMMIT");
}

// Raw SQLite changing the same students as the CHANGE does: each student's figures read, to
// tell whether they change (they do not: no history row), and the mapped columns written.
void rawChangeStudents(const std::string& path)
{
    RawDb db(data().path);
    Statement figures(db, "SELECT rowid, Balance, Lunches FROM Students WHERE ID = ?");
    Statement update(db, "UPDATE Students SET Last = ?, First = ?, Status = ?, "
                         "Track = ?, Teacher = ?, Grade = ? WHERE rowid = ?");
    Statement money(db, "UPDATE Students SET Balance = ?, Lunches = ? WHERE rowid = ?");
    std::ifstream in(path);
    std::string line;
    sqlite3_int64 changed = 0;
    exec(db, "BEGIN");
    while (std::getline(in, line)) {
        const std::vector<std::string> cells = splitLine(line);
        figures.bind(1, sqlite3_int64(std::stoll(cells[0])));
        if (figures.step() != SQLITE_ROW) {
            sqlite3_reset(figures.get());
            continue;
        }
        const sqlite3_int64 rowid = sqlite3_column_int64(figures.get(), 0);
        const double balance = std::stod(cells[3]);
        const sqlite3_int64 lunches = std::stoll(cells[8]);
        const bool same = std::llround(sqlite3_column_double(figures.get(), 1) * 100) ==
                              std::llround(balance * 100) &&
                          sqlite3_column_int64(figures.get(), 2) == lunches;
        sqlite3_reset(figures.get());
        update.bind(1, cells[1])
            .bind(2, cells[2])
            .bind(3, cells[4])
            .bind(4, sqlite3_int64(std::stoll(cells[5])))
            .bind(5, cells[6])
            .bind(6, cells[7])
            .bind(7, rowid)
            .run();
        if (!same)
            money.bind(1, balance).bind(2, lunches).bind(3, rowid).run();
        if (++changed % LineGroups::kLines == 0) {
            exec(db, "COMMIT");
            exec(db, "BEGIN");
        }
    }
    exec(db, "COMMIT");
}

// The new students of a pass: the file of them written, those of the pass before taken out.
std::function<void()> freshFile(std::shared_ptr<std::string> path, int students)
{
    return [path, students] {
        dropNewStudents();
        *path = writeStudents(data(), 1, students).toStdString();
    };
}

std::function<void()> imported(int students)
{
    return [students] {
        if (newStudents() != students)
            throw std::runtime_error("not every student was imported");
        if (data().responder.taken() > 0)
            throw std::runtime_error("the run showed a message");
    };
}

Sides importNew(int students)
{
    data();
    auto wizard = std::make_shared<BenchWizard>();
    auto path = std::make_shared<std::string>();
    Side figure{[wizard] { ImportEngine::ImportRecords(*wizard, QStringLiteral("IMPORT")); },
                [wizard, students] {
                    data().responder.taken(); // what the runs before said is none of its own
                    dropNewStudents();
                    wizard->file = writeStudents(data(), 1, students);
                },
                imported(students)};
    Side bound{[path] { rawInsertStudents(*path, true); }, freshFile(path, students),
               imported(students)};
    return {figure, bound};
}

// The same lines again, changed, over the students an IMPORT put in first.
Sides changeStudents(int students)
{
    data();
    auto wizard = std::make_shared<BenchWizard>();
    dropNewStudents();
    wizard->file = writeStudents(data(), 1, students);
    ImportEngine::ImportRecords(*wizard, QStringLiteral("IMPORT"));
    auto run = std::make_shared<int>(1);
    auto path = std::make_shared<std::string>();
    Side figure{
        [wizard] { ImportEngine::ImportRecords(*wizard, QStringLiteral("CHANGE")); },
        [wizard, run, students] { wizard->file = writeStudents(data(), ++*run, students); }};
    Side bound{
        [path] { rawChangeStudents(*path); },
        [path, run, students] { *path = writeStudents(data(), ++*run, students).toStdString(); }};
    const auto same = [] {
        dropNewStudents();
        return std::string();
    };
    return {figure, bound, same};
}

// The older import window's run over the same file of new students, mapped the same way.
Sides importWindow(int students)
{
    data();
    Import& window = *Import::shared();
    auto path = std::make_shared<std::string>();
    Side figure{
        [&window] { window.ImportRecords(); },
        [&window, students] {
            data().responder.taken(); // what the runs before said is none of its own
            dropNewStudents();
            window.importFile = writeStudents(data(), 1, students);
            window.DataList->DeleteAllRows();
            for (const char* field : kMapping)
                window.DataList->AddRow({QString::fromLatin1(field), QString::fromLatin1(field)});
        },
        imported(students)};
    Side bound{[path] { rawInsertStudents(*path, false); }, freshFile(path, students),
               imported(students)};
    const auto same = [] {
        // The window the sizes share, once.
        if (Import* open = Windows::find<Import>())
            Windows::close(open);
        dropNewStudents();
        return std::string();
    };
    return {figure, bound, same};
}

[[maybe_unused]] const bool importPairs =
    growth({"ImportNewStudents", "student import IMPORT"}, {5000, 50000},
           [](long long students) { return importNew(int(students)); }) &&
    growth({"ImportChangeStudents", "student import CHANGE"}, {5000, 50000},
           [](long long students) { return changeStudents(int(students)); }) &&
    growth({"ImportWindowNewStudents", "older window Import Records"}, {5000, 50000},
           [](long long students) { return importWindow(int(students)); });

} // namespace
