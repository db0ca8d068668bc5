// The student import over a 50,000-line file of new students (IMPORT), then a CHANGE of the
// same lines, and the older import window's Import Records over the same file, beside raw SQLite
// inserting the same rows with one prepared statement in one transaction, in the same run. The new
// students take IDs above the generated ones and are deleted again between iterations, outside the
// timing.

#include "BenchData.h"

#include "common/SortableListbox.h"
#include "common/Windows.h"
#include "import/Import.h"
#include "import/ImportEngine.h"
#include "store/SqlQuery.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <fstream>
#include <string>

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

QString writeStudents(DataFile& file, int run)
{
    const QString path = file.dir.filePath(QStringLiteral("students.txt"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("the import file cannot be written");
    QByteArray bytes;
    for (int i = 0; i < kStudents; ++i) {
        bytes += QByteArray::number(kFirstNew + i) + "\tLast" + QByteArray::number(i) + "\tFirst" +
                 QByteArray::number(run) + '\t' +
                 QByteArray::number(double(i % 4000) / 100.0, 'f', 2) + '\t' + kStatuses[i % 7] +
                 '\t' + QByteArray::number(1 + i % 6) + "\tAmes\t" + QByteArray::number(i % 8) +
                 '\t' + QByteArray::number(i % 30) + "\r\n";
    }
    out.write(bytes);
    return path;
}

void dropNewStudents()
{
    App().RDB->RBData->execute(QStringLiteral("DELETE FROM Students WHERE ID >= ?"), {kFirstNew});
}

void BM_ImportNewStudents(benchmark::State& state)
{
    DataFile& file = data();
    BenchWizard wizard;
    ImportEngine::Totals totals;
    for (auto _ : state) {
        state.PauseTiming();
        dropNewStudents();
        wizard.file = writeStudents(file, 1);
        state.ResumeTiming();
        totals = ImportEngine::ImportRecords(wizard, QStringLiteral("IMPORT"));
    }
    state.counters["imported"] = double(totals.imported);
    state.counters["messages"] = file.responder.messages;
}
BENCHMARK(BM_ImportNewStudents)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportChangeStudents(benchmark::State& state)
{
    DataFile& file = data();
    BenchWizard wizard;
    dropNewStudents();
    wizard.file = writeStudents(file, 1);
    ImportEngine::ImportRecords(wizard, QStringLiteral("IMPORT"));
    ImportEngine::Totals totals;
    int run = 1;
    for (auto _ : state) {
        state.PauseTiming();
        wizard.file = writeStudents(file, ++run);
        state.ResumeTiming();
        totals = ImportEngine::ImportRecords(wizard, QStringLiteral("CHANGE"));
    }
    state.counters["changed"] = double(totals.changed);
    dropNewStudents();
}
BENCHMARK(BM_ImportChangeStudents)->Unit(benchmark::kMillisecond)->Iterations(3);

// The older import window's run over the same file of new students, mapped the same way.
void BM_ImportWindowNewStudents(benchmark::State& state)
{
    DataFile& file = data();
    Import& window = *Import::shared();
    for (auto _ : state) {
        state.PauseTiming();
        dropNewStudents();
        window.importFile = writeStudents(file, 1);
        window.DataList->DeleteAllRows();
        for (const char* field : kMapping)
            window.DataList->AddRow({QString::fromLatin1(field), QString::fromLatin1(field)});
        state.ResumeTiming();
        window.ImportRecords();
    }
    state.counters["imported"] =
        App().RDB->CountStudentCursor(SqlQuery(QStringLiteral("Select rowid from Students where "
                                                              "ID >= ?"),
                                               {kFirstNew}));
    state.counters["messages"] = file.responder.messages;
    Windows::close(&window);
    dropNewStudents();
}
BENCHMARK(BM_ImportWindowNewStudents)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RawSqliteInsertStudents(benchmark::State& state)
{
    DataFile& file = data();
    sqlite3_int64 inserted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        dropNewStudents();
        const std::string path = writeStudents(file, 1).toStdString();
        state.ResumeTiming();
        sqlite3* db = nullptr;
        check(sqlite3_open(file.path.toUtf8().constData(), &db), db, "open");
        {
            Statement insert(db, "INSERT INTO Students (ID, Last, First, Balance, Status, "
                                 "Track, Teacher, Grade, Lunches, FamilyID) VALUES (?, ?, ?, "
                                 "?, ?, ?, ?, ?, ?, 0)");
            std::ifstream in(path);
            std::string line;
            inserted = 0;
            exec(db, "BEGIN");
            while (std::getline(in, line)) {
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                size_t at = 0;
                for (int field = 1; field <= 9; ++field) {
                    const size_t end = line.find('\t', at);
                    insert.bind(field, line.substr(at, end - at));
                    at = end == std::string::npos ? end : end + 1;
                }
                insert.run();
                ++inserted;
            }
            exec(db, "COMMIT");
        }
        sqlite3_close(db);
    }
    state.counters["inserted"] = double(inserted);
    dropNewStudents();
}
BENCHMARK(BM_RawSqliteInsertStudents)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
