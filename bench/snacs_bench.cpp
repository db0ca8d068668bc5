// The SNACS point-of-sale export of a whole year on the generated data file (the meals of the
// free, reduced and paid students among 50,000, with 1,000,000 history rows), through the
// export window, beside raw SQLite selecting the same rows (one query of the history with each
// row's account) and writing the same lines, in the same run.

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
    Statement meals(
        db, "SELECT h.HistoryID, h.TransDate, h.Trans, h.Eligibility, s.Track, s.Last, s.First "
            "FROM History h LEFT JOIN Students s ON s.ID = h.HistoryID WHERE h.HistoryID > 0 "
            "AND h.Trans IN ('L', 'S', 'B', 'M') AND substr(h.TransDate, 1, 10) >= '2021-01-01' "
            "AND substr(h.TransDate, 1, 10) <= '2021-12-31' AND (upper(substr(h.Eligibility, 1, "
            "1)) IN ('F', 'R', 'P') OR (ifnull(h.Eligibility, '') = '' AND (s.ID IS NULL OR "
            "s.Status = 'F' OR s.Status LIKE 'R%' OR s.Status LIKE 'P%'))) ORDER BY "
            "h.HistoryID, h.rowid");
    long size = 0;
    for (auto _ : state) {
        FILE* f = std::fopen(out.c_str(), "wb");
        const auto text = [&meals](int c) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(meals.get(), c));
            return t ? t : "";
        };
        while (meals.step() == SQLITE_ROW) {
            const std::string date = text(1);
            std::fprintf(f, "%s\t\t%s\t%s\t%s\t\t%s/%s/%s\t%.1s\t%s\r\n", text(4), text(0),
                         text(5), text(6), date.substr(5, 2).c_str(), date.substr(8, 2).c_str(),
                         date.substr(0, 4).c_str(), text(3), text(2));
        }
        sqlite3_reset(meals.get());
        size = std::ftell(f);
        std::fclose(f);
    }
    state.counters["bytes"] = double(size);
    sqlite3_close(db);
}
BENCHMARK(BM_RawSqlitePosExport)->Unit(benchmark::kMillisecond);

} // namespace
