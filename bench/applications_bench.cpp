// Application analysis under load: the month grid of a school year and the list of expired
// free statuses, on a data file of 50,000 students with two application entries each; beside
// each, one raw SQLite SELECT of the same rows, measured in the same run.

#include "app/App.h"
#include "common/Dates.h"
#include "common/Paths.h"
#include "common/Prompt.h"
#include "common/SortableListbox.h"
#include "common/TextGrid.h"
#include "store/KVB.h"
#include "store/Schema.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

constexpr int kStudents = 50000;
const char* const kYear = "2021-2022";
const char* const kCutoff = "2022-01-01";

// Nothing here should ask anything; a message is worth seeing.
class SilentResponder : public Prompt::Responder {
public:
    int messages = 0;
    void message(const QString& text, Prompt::Icon) override
    {
        if (++messages <= 3)
            std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    Prompt::Choice question(const Prompt::Question&) override { return Prompt::Choice::Default; }
    QString saveFile(const Prompt::FileRequest&) override { return {}; }
    QString openFile(const Prompt::FileRequest&) override { return {}; }
    QString chooseFolder(const Prompt::FileRequest&) override { return {}; }
    bool pageSetup(QPrinter*) override { return false; }
    bool printDialog(QPrinter*) override { return false; }
    void beep() override {}
    void openUrl(const QUrl&) override {}
    void quit(int) override {}
    int runModal(QDialog*) override { return 0; }
};

void check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

void exec(sqlite3* db, const char* sql)
{
    check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql);
}

sqlite3_stmt* prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), db, sql);
    return stmt;
}

struct DataFile {
    QTemporaryDir dir;
    QString path;
    SilentResponder responder;

    DataFile()
    {
        if (!dir.isValid())
            throw std::runtime_error("no temporary folder");
        Paths::setProgramFolder(dir.path());
        Paths::setDocumentsFolder(dir.path());
        path = dir.filePath(QStringLiteral("QZD2011.kvb"));
        generate();
        Prompt::install(&responder);
        installApp(std::make_unique<class App>());
        App().RdbDataFile = QStringLiteral("QZD2011.kvb");
        App().RDB = std::make_unique<KVB>();
        App().RDB->OpenNewData();
        if (!App().RDB->isOpen())
            throw std::runtime_error("the data file did not open");
        // A day of the school year the entries belong to.
        Dates::setClock([] { return QDateTime(QDate(2022, 4, 15), QTime(10, 0)); });
    }

    // Every student free, with an entry in September and one in December (even IDs) or
    // February (odd IDs): half of them are without an entry since the cut-off.
    void generate()
    {
        sqlite3* db = nullptr;
        check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
        QStringList indexes;
        for (const QString& statement : Schema::createScript()) {
            if (statement.startsWith(QStringLiteral("CREATE INDEX"), Qt::CaseInsensitive))
                indexes << statement;
            else
                exec(db, statement.toUtf8().constData());
        }
        exec(db, "ALTER TABLE Application ADD ApplicationNotes TEXT");
        exec(db, "BEGIN");
        sqlite3_stmt* student = prepare(db, "INSERT INTO Students (ID, First, Last, Status, Track, "
                                            "Balance) VALUES (?, ?, ?, 'F', ?, 0)");
        sqlite3_stmt* entry = prepare(db, "INSERT INTO Application (ApplicationDate, "
                                          "ApplicationMethod, ApplicationLink, ApplicationStatus, "
                                          "ApplicationYear, ApplicationNumber) VALUES (?, ?, ?, "
                                          "?, ?, ?)");
        const auto text = [](sqlite3_stmt* s, int i, const char* v) {
            sqlite3_bind_text(s, i, v, -1, SQLITE_TRANSIENT);
        };
        char buffer[32];
        for (int id = 1; id <= kStudents; ++id) {
            sqlite3_bind_int64(student, 1, id);
            std::snprintf(buffer, sizeof buffer, "First%d", id);
            text(student, 2, buffer);
            std::snprintf(buffer, sizeof buffer, "Last%d", id % 997);
            text(student, 3, buffer);
            sqlite3_bind_int64(student, 4, 1 + id % 3);
            check(sqlite3_step(student), db, "student");
            sqlite3_reset(student);
            for (int e = 0; e < 2; ++e) {
                if (e == 0)
                    std::snprintf(buffer, sizeof buffer, "2021-09-%02d", 10 + id % 18);
                text(entry, 1, e == 0 ? buffer : id % 2 ? "2022-02-15" : "2021-12-15");
                text(entry, 2, e == 0 ? "11-Income" : "INCOME");
                std::snprintf(buffer, sizeof buffer, "%d", id);
                text(entry, 3, buffer);
                text(entry, 4, e == 0 ? "F" : "R");
                text(entry, 5, kYear);
                text(entry, 6, "A1");
                check(sqlite3_step(entry), db, "entry");
                sqlite3_reset(entry);
            }
        }
        sqlite3_finalize(student);
        sqlite3_finalize(entry);
        exec(db, "COMMIT");
        for (const QString& statement : indexes)
            exec(db, statement.toUtf8().constData());
        sqlite3_close(db);
    }
};

DataFile& data()
{
    static DataFile file;
    return file;
}

// Steps a query to its end, reading every column of every row as text.
void readAll(sqlite3_stmt* stmt, benchmark::State& state)
{
    qint64 rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
        ++rows;
    }
    sqlite3_reset(stmt);
    state.counters["rows"] = double(rows);
}

// ---- The month grid ------------------------------------------------------------------------

void BM_ApplicationGrid(benchmark::State& state)
{
    DataFile& file = data();
    TextGrid grid({"Name", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC", "JAN", "FEB", "MAR", "APR",
                   "MAY", "JUN"});
    for (auto _ : state)
        App().RDB->ApplicationAnalyze(grid, QLatin1String(kYear), std::nullopt);
    state.counters["students"] = grid.rows();
    state.counters["messages"] = file.responder.messages;
}
BENCHMARK(BM_ApplicationGrid)->Unit(benchmark::kMillisecond);

void BM_RawSqliteGrid(benchmark::State& state)
{
    DataFile& file = data();
    sqlite3* db = nullptr;
    check(sqlite3_open(file.path.toUtf8().constData(), &db), db, "open");
    sqlite3_stmt* stmt = prepare(
        db, "SELECT a.ApplicationLink, a.ApplicationDate, a.ApplicationStatus, "
            "a.ApplicationMethod, s.ID, s.Last, s.First FROM Application a LEFT JOIN Students s "
            "ON s.ID = a.ApplicationLink WHERE a.ApplicationYear = ? ORDER BY a.rowid");
    sqlite3_bind_text(stmt, 1, kYear, -1, SQLITE_STATIC);
    for (auto _ : state)
        readAll(stmt, state);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}
BENCHMARK(BM_RawSqliteGrid)->Unit(benchmark::kMillisecond);

// ---- The expired-status list ----------------------------------------------------------------

void BM_ResetList(benchmark::State& state)
{
    DataFile& file = data();
    SortableListbox list;
    list.setColumnCount(4);
    for (auto _ : state)
        App().RDB->StuffApplicaitonViolation(QStringLiteral("Free"), &list, QLatin1String(kCutoff));
    state.counters["listed"] = list.topLevelItemCount();
    state.counters["messages"] = file.responder.messages;
}
BENCHMARK(BM_ResetList)->Unit(benchmark::kMillisecond);

void BM_RawSqliteResetList(benchmark::State& state)
{
    DataFile& file = data();
    sqlite3* db = nullptr;
    check(sqlite3_open(file.path.toUtf8().constData(), &db), db, "open");
    sqlite3_stmt* stmt = prepare(
        db, "SELECT s.ID, s.Last, s.First, (SELECT a.ApplicationDate FROM Application a WHERE "
            "a.ApplicationYear = ? AND a.ApplicationLink = CAST(s.ID AS TEXT) ORDER BY "
            "a.ApplicationDate DESC, a.rowid DESC LIMIT 1) FROM Students s WHERE s.Status = 'F' "
            "ORDER BY CAST(s.ID AS TEXT)");
    sqlite3_bind_text(stmt, 1, kYear, -1, SQLITE_STATIC);
    for (auto _ : state)
        readAll(stmt, state);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}
BENCHMARK(BM_RawSqliteResetList)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    try {
        std::fprintf(stderr, "generating %d students with two application entries each...\n",
                     kStudents);
        data();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    installApp(nullptr);
    Prompt::install(nullptr);
    return 0;
}
