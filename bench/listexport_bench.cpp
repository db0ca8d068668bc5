// The List Wizard's record-info export of 50,000 students with every field and the family
// balance, read from the store in batches and written to a file, beside a raw SQLite
// baseline in the same run: one SELECT of the same columns (the family balance joined)
// written to the same kind of file.

#include "BenchData.h"

#include "lists/ListFile.h"
#include "lists/RecordInfoExport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

using namespace bench;

namespace {

QString exportPath()
{
    return data().dir.filePath(QStringLiteral("Student Export.txt"));
}

void BM_RecordInfoExport(benchmark::State& state)
{
    data();
    QStringList ids;
    for (int id = 1; id <= kStudents; ++id)
        ids << QString::number(id);
    RecordInfoExport::Boxes boxes;
    for (int b = 0; b < RecordInfoExport::kBoxes; ++b)
        boxes[size_t(b)] = {true, RecordInfoExport::captions().at(b)};
    qint64 rows = 0;
    for (auto _ : state) {
        rows = 0;
        ListFile file;
        const bool written = file.open(exportPath(), ListFile::Mode::Replace) &&
                             RecordInfoExport::write(file, RecordInfoExport::Kind::Student, boxes,
                                                     ids, [&rows](qint64) { ++rows; });
        if (!file.close() || !written)
            state.SkipWithError("the export failed");
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_RecordInfoExport)->Unit(benchmark::kMillisecond);

void BM_RawSqliteRecordInfoExport(benchmark::State& state)
{
    DataFile& file = data();
    sqlite3* db = nullptr;
    check(sqlite3_open(file.path.toUtf8().constData(), &db), db, "open");
    Statement select(db, "SELECT S.First, S.Last, S.Address, S.City, S.State, S.Zip, S.Phone, "
                         "S.Email, S.ID, S.Pin, S.FamilyID, S.Status, S.Teacher, S.Grade, S.Note, "
                         "S.Balance, S.Track, S.Lunches, S.Breakfasts, S.Milks, S.Snacks, "
                         "S.Ala_Carte, S.EnrollmentDate, F.Family_Amt FROM Students S "
                         "LEFT JOIN Families F ON F.FamilyID = S.FamilyID AND S.FamilyID > 0 "
                         "ORDER BY S.ID");
    const std::string path = exportPath().toStdString();
    sqlite3_int64 rows = 0;
    for (auto _ : state) {
        rows = 0;
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (!out) {
            state.SkipWithError("no file");
            break;
        }
        std::string line;
        while (select.step() == SQLITE_ROW) {
            line.clear();
            for (int c = 0; c < 24; ++c) {
                if (const unsigned char* text = sqlite3_column_text(select.get(), c))
                    line += reinterpret_cast<const char*>(text);
                line += '\t';
            }
            line += "\r\n";
            std::fwrite(line.data(), 1, line.size(), out);
            ++rows;
        }
        sqlite3_reset(select.get());
        std::fclose(out);
    }
    state.counters["rows"] = double(rows);
    sqlite3_close(db);
}
BENCHMARK(BM_RawSqliteRecordInfoExport)->Unit(benchmark::kMillisecond);

} // namespace
