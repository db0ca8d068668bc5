// The backups and the upload file on the generated data file: the text backup of the
// 1,000,000 history rows and their restore, the backup copy of the whole file and the upload
// file of its 50,000 students; beside each, raw SQLite doing the same rows with one prepared
// statement in one transaction, measured in the same run.

#include "BenchData.h"
#include "store/SqliteConnection.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

namespace {

using namespace bench;

QString benchFolder(const char* name)
{
    const QString folder = QDir(data().dir.path()).filePath(QLatin1String(name));
    QDir().mkpath(folder);
    return folder;
}

// Writes every History row as a tab-separated line, as the text backup does.
void rawHistoryText(const QString& path)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(data().path.toUtf8().constData(), &db), db, "open");
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write");
    Statement read(db, "SELECT * FROM History");
    const int columns = sqlite3_column_count(read.get());
    QByteArray line;
    while (sqlite3_step(read.get()) == SQLITE_ROW) {
        line.clear();
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                line += '\t';
            line += reinterpret_cast<const char*>(sqlite3_column_text(read.get(), c));
        }
        line += "\r\n";
        out.write(line);
    }
    sqlite3_close(db);
}

void BM_HistoryTextBackup(benchmark::State& state)
{
    const QString folder = benchFolder("text");
    for (auto _ : state) {
        if (!App().RDB->BackupTablesToText(QStringLiteral("History"), folder))
            state.SkipWithError("the backup failed");
    }
}
BENCHMARK(BM_HistoryTextBackup)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_RawHistoryText(benchmark::State& state)
{
    const QString path = QDir(benchFolder("raw")).filePath(QStringLiteral("History.txt"));
    for (auto _ : state)
        rawHistoryText(path);
}
BENCHMARK(BM_RawHistoryText)->Unit(benchmark::kMillisecond)->Iterations(2);

// The restore empties the table and puts the same rows back, keeping the rows as they were
// in a text file of their own first.
void BM_HistoryTextRestore(benchmark::State& state)
{
    const QString folder = benchFolder("restore");
    if (!App().RDB->BackupTablesToText(QStringLiteral("History"), folder))
        state.SkipWithError("the backup failed");
    const QString file = QDir(folder).entryInfoList(QDir::Files).value(0).absoluteFilePath();
    for (auto _ : state) {
        if (App().RDB->RestoreTablesFromText(QStringLiteral("History"), file, true) !=
            KVB::Restored::Done)
            state.SkipWithError("the restore failed");
    }
}
BENCHMARK(BM_HistoryTextRestore)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same rows read from a text file and inserted by one prepared statement.
void BM_RawHistoryRestore(benchmark::State& state)
{
    const QString text = QDir(benchFolder("raw")).filePath(QStringLiteral("History.txt"));
    rawHistoryText(text);
    const QString target = QDir(benchFolder("raw")).filePath(QStringLiteral("target.sqlite"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(target);
        sqlite3* db = nullptr;
        check(sqlite3_open(target.toUtf8().constData(), &db), db, "open");
        createTables(db);
        state.ResumeTiming();
        QFile in(text);
        if (!in.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read");
        exec(db, "BEGIN");
        {
            Statement insert(db, "INSERT INTO History (Amount, Balance, HistoryID, Trans, "
                                 "MealDate, TransNumber, AlaCarte, TransDate, Eligibility) VALUES "
                                 "(?, ?, ?, ?, ?, ?, ?, ?, ?)");
            while (!in.atEnd()) {
                const QList<QByteArray> fields = in.readLine().trimmed().split('\t');
                for (int c = 0; c < 9; ++c)
                    insert.bind(c + 1, fields.value(c).toStdString());
                insert.run();
            }
        }
        exec(db, "COMMIT");
        sqlite3_close(db);
    }
}
BENCHMARK(BM_RawHistoryRestore)->Unit(benchmark::kMillisecond)->Iterations(2);

QString emptyCopy(const QString& name)
{
    const QString path = QDir(benchFolder("copy")).filePath(name);
    QFile::remove(path);
    SqliteConnection file;
    if (!file.open(path, SqliteConnection::Mode::CreateIfMissing))
        throw std::runtime_error("cannot create");
    for (const QString& statement : Schema::createScript())
        file.execute(statement);
    return path;
}

void BM_BackupCopy(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = emptyCopy(QStringLiteral("Backup.sqlite"));
        state.ResumeTiming();
        if (!App().RDB->CreateBACKUPFile(path))
            state.SkipWithError("the copy failed");
    }
}
BENCHMARK(BM_BackupCopy)->Unit(benchmark::kMillisecond)->Iterations(2);

// Every row of every table copied by one prepared insert per table, in one transaction.
void BM_RawBackupCopy(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = emptyCopy(QStringLiteral("Raw.sqlite"));
        state.ResumeTiming();
        sqlite3* db = nullptr;
        check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
        exec(db, ("ATTACH '" + data().path.toStdString() + "' AS live").c_str());
        exec(db, "BEGIN");
        for (const char* table :
             {"Families", "Application", "History", "Letters", "Meal", "Message", "ParentCheck",
              "Pictures", "Prefs", "Students", "Summaries"}) {
            const std::string name(table);
            // The columns the copy's table has (the live file may have gained more).
            std::string names;
            std::string marks;
            {
                Statement info(db, ("PRAGMA main.table_info(" + name + ")").c_str());
                while (info.step() == SQLITE_ROW) {
                    names += (names.empty() ? "\"" : ",\"") +
                             std::string(reinterpret_cast<const char*>(
                                 sqlite3_column_text(info.get(), 1))) +
                             "\"";
                    marks += marks.empty() ? "?" : ",?";
                }
            }
            Statement read(db, ("SELECT " + names + " FROM live." + name).c_str());
            const int columns = sqlite3_column_count(read.get());
            Statement insert(
                db,
                ("INSERT INTO main." + name + " (" + names + ") VALUES (" + marks + ")").c_str());
            while (sqlite3_step(read.get()) == SQLITE_ROW) {
                for (int c = 0; c < columns; ++c)
                    sqlite3_bind_value(insert.get(), c + 1, sqlite3_column_value(read.get(), c));
                insert.run();
            }
        }
        exec(db, "COMMIT");
        sqlite3_close(db);
    }
}
BENCHMARK(BM_RawBackupCopy)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_UploadFile(benchmark::State& state)
{
    App().KZPName = QStringLiteral("benchschool");
    for (auto _ : state) {
        state.PauseTiming();
        const QString file = App().RDB->CreateDataFile(QStringLiteral("UPLOAD"));
        state.ResumeTiming();
        if (file.isEmpty() || !App().RDB->CreateUploadFile(file))
            state.SkipWithError("the upload file failed");
    }
}
BENCHMARK(BM_UploadFile)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same students and families by one prepared insert each, in one transaction.
void BM_RawUploadFile(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = emptyCopy(QStringLiteral("RawUpload.kvb"));
        state.ResumeTiming();
        sqlite3* db = nullptr;
        check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
        exec(db, ("ATTACH '" + data().path.toStdString() + "' AS live").c_str());
        exec(db, "BEGIN");
        {
            Statement read(db, "SELECT ID, First, Last, Address, City, State, Zip, Phone, Email, "
                               "Teacher, Grade, Status, Balance, Deposit_Total, Ala_Carte, "
                               "Breakfasts, Lunches, Snacks, Milks, FamilyID, PIN FROM "
                               "live.Students WHERE ID > 0");
            Statement insert(db,
                             "INSERT INTO main.Students (ID, First, Last, Address, City, "
                             "State, Zip, Phone, Email, Teacher, Grade, Status, Balance, "
                             "Deposit_Total, Ala_Carte, Breakfasts, Lunches, Snacks, Milks, "
                             "FamilyID, PIN) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
            while (sqlite3_step(read.get()) == SQLITE_ROW) {
                for (int c = 0; c < 21; ++c)
                    sqlite3_bind_value(insert.get(), c + 1, sqlite3_column_value(read.get(), c));
                insert.run();
            }
            Statement families(db, "INSERT INTO main.Families SELECT * FROM live.Families");
            families.run();
            Statement prefs(db, "INSERT INTO main.Prefs SELECT * FROM live.Prefs");
            prefs.run();
        }
        exec(db, "COMMIT");
        sqlite3_close(db);
    }
}
BENCHMARK(BM_RawUploadFile)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
