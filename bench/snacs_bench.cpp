// The SNACS point-of-sale export of a whole year on the generated data file (the free,
// reduced and paid students among 50,000, with 1,000,000 history rows), through the export
// window, beside raw SQLite selecting the same students and rows (one prepared history query
// per student) and writing the same lines, in the same run.

#include "BenchData.h"

#include "common/Dates.h"
#include "tools/SNACS.h"

#include <QFile>
#include <benchmark/benchmark.h>

using namespace bench;

namespace {

// Saves the export where the benchmark asks.
class SaveResponder : public SilentResponder {
public:
    QString path;
    QString saveFile(const Prompt::FileRequest&) override { return path; }
};

void BM_SNACSPosExport(benchmark::State& state)
{
    DataFile& file = data();
    SaveResponder responder;
    responder.path = file.dir.filePath(QStringLiteral("POS.csv"));
    Prompt::Responder* previous = Prompt::install(&responder);
    SNACS window;
    window.CDBegin1->NewDate->setDate(QDate(2021, 1, 1));
    window.CDEnd1->NewDate->setDate(QDate(2021, 12, 31));
    for (auto _ : state)
        window.BtnPos_Action();
    state.counters["students"] = double(window.TracksDictionary->size());
    state.counters["bytes"] = double(QFile(responder.path).size());
    state.counters["messages"] = responder.messages;
    Prompt::install(previous);
}
BENCHMARK(BM_SNACSPosExport)->Unit(benchmark::kMillisecond);

void BM_RawSqlitePosExport(benchmark::State& state)
{
    DataFile& file = data();
    sqlite3* db = nullptr;
    check(sqlite3_open(file.path.toUtf8().constData(), &db), db, "open");
    const std::string out = file.dir.filePath(QStringLiteral("POS-raw.csv")).toStdString();
    Statement students(db, "SELECT ID, Track, Last, First FROM Students WHERE (Status = 'F' OR "
                           "Status LIKE 'R%' OR Status LIKE 'P%') ORDER BY ID");
    Statement history(db, "SELECT TransDate, Trans, Eligibility FROM History WHERE HistoryID = "
                          "? AND Trans IN ('L', 'S', 'B', 'M') AND substr(TransDate, 1, 10) >= "
                          "'2021-01-01' AND substr(TransDate, 1, 10) <= '2021-12-31'");
    long size = 0;
    for (auto _ : state) {
        FILE* f = std::fopen(out.c_str(), "wb");
        while (students.step() == SQLITE_ROW) {
            const auto text = [](sqlite3_stmt* s, int c) {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                return t ? t : "";
            };
            sqlite3_bind_int64(history.get(), 1, sqlite3_column_int64(students.get(), 0));
            while (history.step() == SQLITE_ROW) {
                const std::string date = text(history.get(), 0);
                std::fprintf(
                    f, "%s\t\t%s\t%s\t%s\t\t%s/%s/%s\t%.1s\t%s\r\n", text(students.get(), 1),
                    text(students.get(), 0), text(students.get(), 2), text(students.get(), 3),
                    date.substr(5, 2).c_str(), date.substr(8, 2).c_str(), date.substr(0, 4).c_str(),
                    text(history.get(), 2), text(history.get(), 1));
            }
            sqlite3_reset(history.get());
        }
        sqlite3_reset(students.get());
        size = std::ftell(f);
        std::fclose(f);
    }
    state.counters["bytes"] = double(size);
    sqlite3_close(db);
}
BENCHMARK(BM_RawSqlitePosExport)->Unit(benchmark::kMillisecond);

} // namespace
