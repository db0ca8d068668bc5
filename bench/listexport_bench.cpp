// The List Wizard's record-info export of 5,000 and of 50,000 students with every field and the
// family balance, read from the store in batches and written to a file, beside a raw SQLite
// baseline in the same run: one SELECT of the same columns (the family balance joined) written
// to the same kind of file, the same lines (each value in the text the export writes:
// numbers in their shortest exact form, text cleaned for a spreadsheet as the export cleans it).

#include "BenchData.h"

#include "lists/ListFile.h"
#include "lists/RecordInfoExport.h"

#include <QFile>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>

using namespace bench;

namespace {

// The export of each size keeps its own file, for its bound to compare with.
QString exportPath(qint64 size)
{
    return data().dir.filePath(QStringLiteral("Student Export %1.txt").arg(size));
}

QString rawPath(qint64 size)
{
    return data().dir.filePath(QStringLiteral("Raw Export %1.txt").arg(size));
}

// A text cell as the export writes it: tabs and line breaks as blanks, and a cell that a
// spreadsheet would take for a formula after an apostrophe (a signed number stays as it is).
void appendText(std::string& line, const char* text, int size)
{
    const char first = size > 0 ? text[0] : 0;
    if (first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' ||
        first == '\r') {
        bool number = size > 1;
        for (int i = 1; i < size && number; ++i)
            number = (text[i] >= '0' && text[i] <= '9') || text[i] == '.';
        if (!number)
            line += '\'';
    }
    for (int i = 0; i < size; ++i)
        line += text[i] == '\t' || text[i] == '\r' || text[i] == '\n' ? ' ' : text[i];
}

Sides recordInfoExport(qint64 size)
{
    data();
    QStringList ids;
    for (int id = 1; id <= size; ++id)
        ids << QString::number(id);
    RecordInfoExport::Boxes boxes;
    for (int b = 0; b < RecordInfoExport::kBoxes; ++b)
        boxes[size_t(b)] = {true, RecordInfoExport::captions().at(b)};
    Side figure{[ids, boxes, size] {
        qint64 rows = 0;
        ListFile file;
        const bool written = file.open(exportPath(size), ListFile::Mode::Replace) &&
                             RecordInfoExport::write(file, RecordInfoExport::Kind::Student, boxes,
                                                     ids, [&rows](qint64) { ++rows; });
        if (!file.close() || !written || rows != size)
            throw std::runtime_error("the export failed");
    }};
    struct Raw {
        explicit Raw(const QString& path)
            : db(path),
              select(db, "SELECT S.First, S.Last, S.Address, S.City, S.State, S.Zip, S.Phone, "
                         "S.Email, S.ID, S.Pin, S.FamilyID, S.Status, S.Teacher, S.Grade, "
                         "S.Note, S.Balance, S.Track, S.Lunches, S.Breakfasts, S.Milks, "
                         "S.Snacks, S.Ala_Carte, S.EnrollmentDate, F.Family_Amt, S.FamilyID > 0 "
                         "FROM Students S LEFT JOIN Families F ON F.FamilyID = S.FamilyID AND "
                         "S.FamilyID > 0 WHERE S.ID BETWEEN 1 AND ? ORDER BY S.ID")
        {}
        RawDb db;
        Statement select;
    };
    auto raw = std::make_shared<Raw>(data().path);
    // One SELECT of the same columns (the family balance joined), each value in the text the
    // export writes, into the same kind of file.
    Side bound{[raw, size] {
        const std::string path = rawPath(size).toStdString();
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (!out)
            throw std::runtime_error("no file");
        std::string line;
        for (const QString& caption : RecordInfoExport::captions())
            line += (caption == QLatin1String("Include Family Balance")
                         ? QStringLiteral("Family Balance")
                         : caption)
                        .toStdString() +
                    '\t';
        line += "\r\n";
        std::fwrite(line.data(), 1, line.size(), out);
        char number[32];
        Statement& select = raw->select;
        select.bind(1, sqlite3_int64(size));
        while (select.step() == SQLITE_ROW) {
            line.clear();
            // A student of no family has no family balance cell.
            const int cells = sqlite3_column_int(select.get(), 24) ? 24 : 23;
            for (int c = 0; c < cells; ++c) {
                switch (sqlite3_column_type(select.get(), c)) {
                case SQLITE_INTEGER:
                    line.append(number, std::to_chars(number, number + sizeof number,
                                                      sqlite3_column_int64(select.get(), c))
                                            .ptr);
                    break;
                case SQLITE_FLOAT:
                    line.append(number, std::to_chars(number, number + sizeof number,
                                                      sqlite3_column_double(select.get(), c))
                                            .ptr);
                    break;
                case SQLITE_NULL:
                    break;
                default:
                    appendText(line,
                               reinterpret_cast<const char*>(sqlite3_column_text(select.get(), c)),
                               sqlite3_column_bytes(select.get(), c));
                }
                line += '\t';
            }
            line += "\r\n";
            std::fwrite(line.data(), 1, line.size(), out);
        }
        sqlite3_reset(select.get());
        std::fclose(out);
    }};
    const auto same = [size] { return otherLineCount(exportPath(size), rawPath(size)); };
    return {figure, bound, same};
}

[[maybe_unused]] const bool exportPairs =
    growth({"RecordInfoExport", "record-info export"}, {5000, kStudents}, recordInfoExport);

} // namespace
