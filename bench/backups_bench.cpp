// The backups and the upload file on the generated data file: the text backup of the
// 1,000,000 history rows, the restore of 100,000 and of 1,000,000 of them over a table holding
// as many, the backup copy of the whole file, and the upload file of 5,000 and of 50,000
// students (on data files of their own, with a day of recent history for each student); beside
// each, raw SQLite reaching the same end state in the same kind of file: the
// same rows written with one prepared statement in one transaction (for the restore, the rows it
// replaces kept in a text file first, and the table's indexes made again over the new rows).

#include "BenchData.h"
#include "store/SqliteConnection.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

#include <map>

namespace {

using namespace bench;

[[maybe_unused]] const bool registered =
    compare("table text restore", "BM_HistoryTextRestore", "BM_RawHistoryRestore") &&
    compare("upload file", "BM_UploadFile", "BM_RawUploadFile");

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

// The text backup of the History table, written once, and one of its first `rows` rows. The
// benchmarks run before this one add history (a whole run of them about doubles the table),
// so every size but the table's own is cut from the backup: each restore puts back exactly
// the rows it is named by.
QString restoreFile(qint64 rows)
{
    static QString whole;
    static qint64 wholeRows = 0;
    const QString folder = benchFolder("restore");
    if (whole.isEmpty()) {
        const auto count =
            App().RDB->RBData->select(QStringLiteral("SELECT count(*) FROM History"));
        if (!count || !App().RDB->BackupTablesToText(QStringLiteral("History"), folder))
            throw std::runtime_error("the backup failed");
        wholeRows = count->field(0).toLongLong();
        whole = QDir(folder).entryInfoList(QDir::Files).value(0).absoluteFilePath();
    }
    if (rows == wholeRows)
        return whole;
    if (rows > wholeRows)
        throw std::runtime_error("the table holds fewer rows than the restore is to put back");
    const QString part = QDir(folder).filePath(QStringLiteral("part-%1.txt").arg(rows));
    if (QFile::exists(part))
        return part;
    QFile in(whole);
    QFile out(part);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot make the restore file");
    for (qint64 line = 0; line <= rows; ++line)
        out.write(in.readLine());
    out.write("\\end\t" + QByteArray::number(rows) + "\r\n");
    return part;
}

bool restore(const QString& file)
{
    return App().RDB->RestoreTablesFromText(QStringLiteral("History"), file, true) ==
           KVB::Restored::Done;
}

// The restore empties the table and puts the rows of the file back, keeping the rows as they
// were in a text file of their own first. The table holds the file's rows before each run.
void BM_HistoryTextRestore(benchmark::State& state)
{
    const QString file = restoreFile(state.range(0));
    if (!restore(file))
        state.SkipWithError("the restore failed");
    for (auto _ : state) {
        if (!restore(file))
            state.SkipWithError("the restore failed");
    }
    state.counters["rows"] = double(state.range(0));
}
BENCHMARK(BM_HistoryTextRestore)
    ->Unit(benchmark::kMillisecond)
    ->Arg(100000)
    ->Arg(kHistoryRows)
    ->Iterations(2);

// The same with raw SQLite on the same file: the table's rows kept in a text file, then in one
// transaction its indexes dropped, its rows deleted, the file's rows inserted by one prepared
// statement and the indexes made again.
void BM_RawHistoryRestore(benchmark::State& state)
{
    const QString file = restoreFile(state.range(0));
    if (!restore(file))
        state.SkipWithError("the restore failed");
    const QString kept = QDir(benchFolder("raw")).filePath(QStringLiteral("kept.txt"));
    QStringList indexes;
    for (const QString& statement : Schema::createScript()) {
        if (statement.contains(QLatin1String(" ON History "), Qt::CaseInsensitive))
            indexes << statement;
    }
    for (auto _ : state) {
        rawHistoryText(kept);
        sqlite3* db = nullptr;
        check(sqlite3_open(data().path.toUtf8().constData(), &db), db, "open");
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read");
        const QByteArray bytes = in.readAll();
        exec(db, "BEGIN");
        for (const QString& index : indexes)
            exec(db, ("DROP INDEX " + index.section(QLatin1Char(' '), 2, 2)).toUtf8().constData());
        exec(db, "DELETE FROM History");
        {
            Statement insert(db, "INSERT INTO History (Amount, Balance, HistoryID, Trans, "
                                 "MealDate, TransNumber, AlaCarte, TransDate, Eligibility) VALUES "
                                 "(?, ?, ?, ?, ?, ?, ?, ?, ?)");
            // Past the header, up to the closing line.
            qsizetype at = bytes.indexOf('\n') + 1;
            for (;;) {
                const qsizetype end = bytes.indexOf('\n', at);
                const QByteArrayView line(bytes.constData() + at, end - at - 1);
                if (end < 0 || line.startsWith("\\end"))
                    break;
                qsizetype from = 0;
                for (int c = 0; c < 9; ++c) {
                    qsizetype to = line.indexOf('\t', from);
                    if (to < 0)
                        to = line.size();
                    sqlite3_bind_text(insert.get(), c + 1, line.data() + from, int(to - from),
                                      SQLITE_STATIC);
                    from = to + 1;
                }
                insert.run();
                at = end + 1;
            }
        }
        for (const QString& index : indexes)
            exec(db, index.toUtf8().constData());
        exec(db, "COMMIT");
        sqlite3_close(db);
    }
    state.counters["rows"] = double(state.range(0));
}
BENCHMARK(BM_RawHistoryRestore)
    ->Unit(benchmark::kMillisecond)
    ->Arg(100000)
    ->Arg(kHistoryRows)
    ->Iterations(2);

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

// The days of history the upload carries: the last 15 when the school has more than 1,000
// students, as every size here has.
std::string uploadStart()
{
    return QDate::currentDate().addDays(-15).toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

// The data file of the upload at each size, apart from the generated one (whose recent history
// depends on the runs before): that many students, a tenth as many families, twenty history
// rows each from years ago and one from yesterday, which the upload carries.
QString uploadData(qint64 students)
{
    const QString path = QDir(benchFolder("upload"))
                             .filePath(QStringLiteral("upload-%1.kvb").arg(students));
    if (QFile::exists(path))
        return path;
    generateData(path, int(students), int(students) * 20, int(students) / 10);
    sqlite3* db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    exec(db, "BEGIN");
    {
        const std::string yesterday =
            QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd")).toStdString();
        Statement history(db, "INSERT INTO History (Amount, Balance, HistoryID, Trans, "
                              "MealDate, TransNumber, AlaCarte, TransDate, Eligibility) "
                              "VALUES ('2.50', '10.00', ?, 'L', ?, ?, '', ?, 'P')");
        for (qint64 id = 1; id <= students; ++id) {
            const std::string date = yesterday + " 11:" + std::to_string(10 + id % 50) + ":00";
            history.bind(1, sqlite3_int64(id))
                .bind(2, date)
                .bind(3, sqlite3_int64(id % 500))
                .bind(4, date)
                .run();
        }
    }
    exec(db, "COMMIT");
    sqlite3_close(db);
    return path;
}

// The store the upload reads, on the data file of its size.
KVB& uploadStore(qint64 students)
{
    static std::map<qint64, KVB> stores;
    KVB& store = stores[students];
    if (!store.isOpen()) {
        auto connection = std::make_unique<SqliteConnection>();
        if (!connection->open(uploadData(students)))
            throw std::runtime_error("the upload's data file did not open");
        store.RBData = std::move(connection);
    }
    return store;
}

void BM_UploadFile(benchmark::State& state)
{
    App().KZPName = QStringLiteral("benchschool");
    KVB& store = uploadStore(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        const QString file = App().RDB->CreateDataFile(QStringLiteral("UPLOAD"));
        state.ResumeTiming();
        if (file.isEmpty() || !store.CreateUploadFile(file))
            state.SkipWithError("the upload file failed");
    }
    state.counters["students"] = double(state.range(0));
}
BENCHMARK(BM_UploadFile)->Unit(benchmark::kMillisecond)->Arg(5000)->Arg(kStudents)->Iterations(2);

// The same students and families by one prepared insert each, in one transaction, each value
// as the upload writes it: as read, a NULL as empty text.
void BM_RawUploadFile(benchmark::State& state)
{
    const std::string live = uploadData(state.range(0)).toStdString();
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = emptyCopy(QStringLiteral("RawUpload.kvb"));
        state.ResumeTiming();
        sqlite3* db = nullptr;
        check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
        exec(db, ("ATTACH '" + live + "' AS live").c_str());
        exec(db, "BEGIN");
        {
            const auto copy = [](Statement& read, Statement& insert) {
                const int columns = sqlite3_column_count(read.get());
                while (sqlite3_step(read.get()) == SQLITE_ROW) {
                    for (int c = 0; c < columns; ++c) {
                        sqlite3_value* value = sqlite3_column_value(read.get(), c);
                        if (sqlite3_value_type(value) == SQLITE_NULL)
                            sqlite3_bind_text(insert.get(), c + 1, "", 0, SQLITE_STATIC);
                        else
                            sqlite3_bind_value(insert.get(), c + 1, value);
                    }
                    insert.run();
                }
            };
            Statement students(db, "SELECT ID, First, Last, Address, City, State, Zip, Phone, "
                                   "Email, Teacher, Grade, Status, Balance, Deposit_Total, "
                                   "Ala_Carte, Breakfasts, Lunches, Snacks, Milks, FamilyID, PIN "
                                   "FROM live.Students WHERE ID > 0");
            Statement student(db,
                              "INSERT INTO main.Students (ID, First, Last, Address, City, "
                              "State, Zip, Phone, Email, Teacher, Grade, Status, Balance, "
                              "Deposit_Total, Ala_Carte, Breakfasts, Lunches, Snacks, Milks, "
                              "FamilyID, PIN) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
            copy(students, student);
            Statement families(db, "SELECT FamilyID, First, Last, Address, City, State, Zip, "
                                   "Phone, Email, Students, FamilyPIN, Status, Family_Amt, '' "
                                   "FROM live.Families");
            Statement family(db, "INSERT INTO main.Families (FamilyID, First, Last, Address, "
                                 "City, State, Zip, Phone, Email, Students, FamilyPIN, Status, "
                                 "Family_Amt, Dep_Total) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
            copy(families, family);
            Statement prefs(db, "SELECT PNumber, PValue FROM live.Prefs");
            Statement pref(db, "INSERT INTO main.Prefs (PNumber, PValue) VALUES (?, ?)");
            copy(prefs, pref);
            // The recent history, each value as read.
            Statement histories(db, "SELECT HistoryID, TransDate, Trans, Amount, Balance, "
                                    "MealDate, AlaCarte, TransNumber FROM live.History "
                                    "WHERE TransDate > ?");
            histories.bind(1, uploadStart());
            Statement history(db, "INSERT INTO main.History (HistoryID, TransDate, Trans, Amount, "
                                  "Balance, MealDate, AlaCarte, TransNumber) "
                                  "VALUES (?,?,?,?,?,?,?,?)");
            while (sqlite3_step(histories.get()) == SQLITE_ROW) {
                for (int c = 0; c < 8; ++c)
                    sqlite3_bind_value(history.get(), c + 1,
                                       sqlite3_column_value(histories.get(), c));
                history.run();
            }
        }
        exec(db, "COMMIT");
        sqlite3_close(db);
    }
    state.counters["students"] = double(state.range(0));
}
BENCHMARK(BM_RawUploadFile)
    ->Unit(benchmark::kMillisecond)
    ->Arg(5000)
    ->Arg(kStudents)
    ->Iterations(2);

} // namespace
