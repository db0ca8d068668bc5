// The older import window's Change Data run over a file of 5,000 and of 50,000 lines (ID,
// Balance, Track), one line per student of the generated data file, each line a new balance
// and track; beside it raw SQLite reaching the same end state in the same transactions: per
// line the account read by its ID, its balance and track written, and the history row of the
// changed balance that the run writes, in groups of the run's size. The read takes every
// column the run's save must compare (a line's save writes each field in its saved form, its
// text cleaned or its status upper-cased, when what is stored differs), and each of them is
// looked at; in the generated file none differs.

#include "BenchData.h"

#include "common/SortableListbox.h"
#include "import/Import.h"
#include "import/LineGroups.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QLabel>
#include <cmath>
#include <fstream>
#include <string>

using namespace bench;

namespace {

// The import file of a run: a new balance and track for each of the first `lines` students.
QString writeChanges(DataFile& file, int run, int lines)
{
    const QString path = file.dir.filePath(QStringLiteral("changes.txt"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("the change file cannot be written");
    QByteArray bytes;
    for (int id = 1; id <= lines; ++id) {
        bytes += QByteArray::number(id) + '\t' +
                 QByteArray::number(double(id % 4000 + run) / 100.0, 'f', 2) + '\t' +
                 QByteArray::number(1 + (id + run) % 6) + "\r\n";
    }
    out.write(bytes);
    return path;
}

Sides changeData(int lines)
{
    DataFile& file = data();
    Import& window = *Import::shared();
    auto run = std::make_shared<int>(0);
    Side figure{
        [&window] { window.ChangeData(); },
        [&window, &file, run, lines] {
            file.responder.taken(); // what the runs before said is no message of this one
            window.importFile = writeChanges(file, ++*run, lines);
            window.DataList->DeleteAllRows();
            for (const char* field : {"ID", "Balance", "Track"})
                window.DataList->AddRow({QString::fromLatin1(field), QString::fromLatin1(field)});
        },
        [&window, &file, lines] {
            if (window.RecordNumber->text().toInt() != lines)
                throw std::runtime_error("the run did not change every line");
            if (file.responder.taken() > 0)
                throw std::runtime_error("the run showed a message");
        }};
    auto path = std::make_shared<std::string>();
    Side bound{
        [&file, path] {
            RawDb db(file.path);
            Statement read(db, "SELECT rowid, Balance, Address, Block_Activity, City, "
                               "First, ID, Last, Marked, Note, Phone, State, Status, "
                               "Teacher, Track, Zip, FamilyID, Email, Pin, Grade, "
                               "EnrollmentDate, BirthDate FROM Students WHERE ID = ?");
            const int readColumns = sqlite3_column_count(read.get());
            Statement update(db, "UPDATE Students SET Balance = ?, Track = ? WHERE rowid = ?");
            Statement history(db, "INSERT INTO History (Amount, Balance, HistoryID, "
                                  "Trans, MealDate, AlaCarte, TransNumber, TransDate, "
                                  "Eligibility) VALUES (?, '', ?, 'CBA', '', '', 0, ?, "
                                  "'')");
            const std::string when = "2022-04-07 14:00:00";
            std::ifstream in(*path);
            std::string line;
            int lines = 0;
            exec(db, "BEGIN");
            while (std::getline(in, line)) {
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                const size_t first = line.find('\t');
                const size_t second = line.find('\t', first + 1);
                const sqlite3_int64 id = std::stoll(line.substr(0, first));
                const std::string amount = line.substr(first + 1, second - first - 1);
                const double balance = std::stod(amount);
                read.bind(1, id);
                if (read.step() == SQLITE_ROW) {
                    const sqlite3_int64 rowid = sqlite3_column_int64(read.get(), 0);
                    const bool same = std::llround(sqlite3_column_double(read.get(), 1) * 100) ==
                                      std::llround(balance * 100);
                    for (int c = 2; c < readColumns; ++c)
                        benchmark::DoNotOptimize(sqlite3_column_text(read.get(), c));
                    sqlite3_reset(read.get());
                    update.bind(1, balance)
                        .bind(2, sqlite3_int64(std::stoll(line.substr(second + 1))))
                        .bind(3, rowid)
                        .run();
                    if (!same)
                        history.bind(1, amount).bind(2, id).bind(3, when).run();
                } else {
                    sqlite3_reset(read.get());
                }
                if (++lines % LineGroups::kLines == 0) {
                    exec(db, "COMMIT");
                    exec(db, "BEGIN");
                }
            }
            exec(db, "COMMIT");
        },
        [&file, run, path, lines] { *path = writeChanges(file, ++*run, lines).toStdString(); }};
    return {figure, bound};
}

[[maybe_unused]] const bool changePairs =
    growth({"ChangeData", "Change Data"}, {5000, 50000},
           [](long long lines) { return changeData(int(lines)); });

} // namespace
