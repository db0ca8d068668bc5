// The older import window's Change Data run over a 50,000-line file (ID, Balance, Track), one
// line per student of the generated data file, beside raw SQLite doing the same per line (count
// the ID, read the whole account, write the whole account back) in transactions of the same
// size, in the same run.

#include "BenchData.h"

#include "common/SortableListbox.h"
#include "import/Import.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QLabel>
#include <fstream>
#include <vector>
#include <string>

using namespace bench;

namespace {

constexpr int kGroup = 500;

// The import file of a run: each student's new balance and track.
QString writeChanges(DataFile& file, int run)
{
    const QString path = file.dir.filePath(QStringLiteral("changes.txt"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("the change file cannot be written");
    QByteArray bytes;
    for (int id = 1; id <= kStudents; ++id) {
        bytes += QByteArray::number(id) + '\t' +
                 QByteArray::number(double(id % 4000 + run) / 100.0, 'f', 2) + '\t' +
                 QByteArray::number(1 + (id + run) % 6) + "\r\n";
    }
    out.write(bytes);
    return path;
}

void BM_ChangeData(benchmark::State& state)
{
    DataFile& file = data();
    Import& window = *Import::shared();
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        window.importFile = writeChanges(file, ++run);
        window.DataList->DeleteAllRows();
        for (const char* field : {"ID", "Balance", "Track"})
            window.DataList->AddRow({QString::fromLatin1(field), QString::fromLatin1(field)});
        state.ResumeTiming();
        window.ChangeData();
    }
    state.counters["changed"] = window.RecordNumber->text().toDouble();
    state.counters["messages"] = file.responder.messages;
    window.close();
}
BENCHMARK(BM_ChangeData)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RawSqliteChangeData(benchmark::State& state)
{
    DataFile& file = data();
    int run = 100;
    sqlite3_int64 changed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string path = writeChanges(file, ++run).toStdString();
        state.ResumeTiming();
        sqlite3* db = nullptr;
        check(sqlite3_open(file.path.toUtf8().constData(), &db), db, "open");
        {
            Statement count(db, "SELECT count(*) FROM Students WHERE ID = ?");
            Statement read(db, "SELECT rowid, * FROM Students WHERE ID = ?");
            // The whole account is written back, as the run saves it.
            std::string sets;
            std::vector<int> columns;
            for (int c = 1; c < sqlite3_column_count(read.get()); ++c) {
                const std::string name = sqlite3_column_name(read.get(), c);
                if (name == "ID")
                    continue;
                sets += (sets.empty() ? "" : ", ") + name + " = ?";
                columns.push_back(c);
            }
            const int balance = sqlite3_column_count(read.get()) > 0 ? [&] {
                for (int c = 0; c < sqlite3_column_count(read.get()); ++c)
                    if (std::string(sqlite3_column_name(read.get(), c)) == "Balance")
                        return c;
                return -1;
            }() : -1;
            const int track = [&] {
                for (int c = 0; c < sqlite3_column_count(read.get()); ++c)
                    if (std::string(sqlite3_column_name(read.get(), c)) == "Track")
                        return c;
                return -1;
            }();
            Statement update(db, ("UPDATE Students SET " + sets + " WHERE rowid = ?").c_str());
            std::ifstream in(path);
            std::string line;
            int lines = 0;
            changed = 0;
            exec(db, "BEGIN");
            while (std::getline(in, line)) {
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                const size_t first = line.find('\t');
                const size_t second = line.find('\t', first + 1);
                const std::string id = line.substr(0, first);
                count.bind(1, id);
                count.step();
                const bool found = sqlite3_column_int64(count.get(), 0) > 0;
                sqlite3_reset(count.get());
                if (found) {
                    read.bind(1, id);
                    read.step();
                    std::vector<std::string> row;
                    for (int c = 0; c < sqlite3_column_count(read.get()); ++c) {
                        const auto* text =
                            reinterpret_cast<const char*>(sqlite3_column_text(read.get(), c));
                        row.emplace_back(text ? text : "");
                    }
                    sqlite3_reset(read.get());
                    row[size_t(balance)] = line.substr(first + 1, second - first - 1);
                    row[size_t(track)] = line.substr(second + 1);
                    int at = 0;
                    for (const int c : columns)
                        update.bind(++at, row[size_t(c)]);
                    update.bind(++at, sqlite3_int64(std::stoll(row[0]))).run();
                    ++changed;
                }
                if (++lines % kGroup == 0) {
                    exec(db, "COMMIT");
                    exec(db, "BEGIN");
                }
            }
            exec(db, "COMMIT");
        }
        sqlite3_close(db);
    }
    state.counters["changed"] = double(changed);
}
BENCHMARK(BM_RawSqliteChangeData)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
