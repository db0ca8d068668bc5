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
#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>

namespace {

using namespace bench;

QString benchFolder(const char* name)
{
    const QString folder = QDir(data().dir.path()).filePath(QLatin1String(name));
    QDir().mkpath(folder);
    return folder;
}

// A table's rows as its text backup holds them, in record order: the column names and the
// mark of an escaped file, then each row's fields (NULL as "\N"; a floating-point value in
// its shortest exact form, with a point; text with its backslashes, tabs and line breaks
// escaped), then the closing line with the count; saved as the program saves the file.
void rawTableText(sqlite3* db, const char* table, const std::string& path)
{
    std::vector<std::string> names;
    std::vector<bool> mayHoldReal;
    {
        Statement info(db, ("PRAGMA table_info(" + std::string(table) + ")").c_str());
        while (info.step() == SQLITE_ROW) {
            names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 1)));
            const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 2));
            mayHoldReal.push_back(
                !QString::fromUtf8(type).contains(QLatin1String("TEXT"), Qt::CaseInsensitive));
        }
    }
    RawFile out(path);
    std::string& line = out.line;
    for (const std::string& name : names)
        line += name + '\t';
    line += "\\escaped\r\n";
    std::string select = "SELECT ";
    for (size_t c = 0; c < names.size(); ++c)
        select += (c ? ", \"" : "\"") + names[c] + "\"";
    Statement rows(db, (select + " FROM " + table + " ORDER BY rowid").c_str());
    sqlite3_stmt* row = rows.get();
    const int width = int(names.size());
    qint64 written = 0;
    char digits[32];
    while (rows.step() == SQLITE_ROW) {
        for (int c = 0; c < width; ++c) {
            if (c > 0)
                line += '\t';
            const int type = sqlite3_column_type(row, c);
            if (type == SQLITE_NULL) {
                line += "\\N";
            } else if (mayHoldReal[size_t(c)] && type == SQLITE_FLOAT) {
                const char* begin = digits;
                const char* end =
                    std::to_chars(digits, digits + sizeof digits, sqlite3_column_double(row, c))
                        .ptr;
                line.append(begin, end);
                if (std::none_of(begin, end, [](char d) { return d == '.' || d == 'e'; }))
                    line += ".0";
            } else {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, c));
                for (const char *at = text, *stop = text + sqlite3_column_bytes(row, c); at != stop;
                     ++at) {
                    switch (*at) {
                    case '\\':
                        line += "\\\\";
                        break;
                    case '\t':
                        line += "\\t";
                        break;
                    case '\r':
                        line += "\\r";
                        break;
                    case '\n':
                        line += "\\n";
                        break;
                    default:
                        line += *at;
                    }
                }
            }
        }
        out.endLine();
        ++written;
    }
    out.write("\\end\t" + std::to_string(written) + "\r\n");
    out.finish();
}

// The text backup of the History table, beside the same file written by raw SQLite.
Sides textBackup()
{
    const QString folder = benchFolder("text");
    const QString raw = QDir(benchFolder("raw")).filePath(QStringLiteral("History.txt"));
    Side figure{[folder] {
        if (!App().RDB->BackupTablesToText(QStringLiteral("History"), folder))
            throw std::runtime_error("the backup failed");
    }};
    Side bound{[raw] {
        RawDb db(data().path);
        rawTableText(db, "History", raw.toStdString());
    }};
    const auto same = [folder, raw] {
        const QFileInfoList made = QDir(folder).entryInfoList(QDir::Files);
        return made.isEmpty() ? std::string("no backup was written")
                              : otherLineCount(made.front().absoluteFilePath(), raw);
    };
    return {figure, bound, same};
}

[[maybe_unused]] const bool textPair =
    pair({"HistoryTextBackup", "table text backup of History", 0, textBackup});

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

// A field of an escaped text backup as it was stored: "\N" is NULL, escapes are undone.
void bindField(sqlite3_stmt* insert, int at, QByteArrayView field, bool numeric, std::string& room)
{
    if (field == "\\N") {
        sqlite3_bind_null(insert, at);
        return;
    }
    if (numeric) {
        bool whole = false;
        const qint64 number = field.toLongLong(&whole);
        if (whole) {
            sqlite3_bind_int64(insert, at, number);
            return;
        }
    }
    if (!field.contains('\\')) {
        sqlite3_bind_text(insert, at, field.data(), int(field.size()), SQLITE_STATIC);
        return;
    }
    room.clear();
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 == field.size()) {
            room += field[i];
            continue;
        }
        const char next = field[++i];
        room += next == 't' ? '\t' : next == 'r' ? '\r' : next == 'n' ? '\n' : next;
    }
    sqlite3_bind_text(insert, at, room.data(), int(room.size()), SQLITE_TRANSIENT);
}

// The restore empties the table and puts the rows of the file back, keeping the rows as they
// were in a text file of their own first. The table holds the file's rows before each run.
// Beside it raw SQLite on the same file: the table's rows kept in the same text file (saved,
// synced), then in one transaction its indexes dropped, its rows deleted, the file's rows
// inserted by one prepared statement with the cache of a bulk load (whole numbers bound as
// numbers in the numeric columns, as the restore binds them), and the indexes made again.
Sides tableRestore(qint64 rows)
{
    const QString file = restoreFile(rows);
    // The rows the table holds, of the size whose pass ran last: a pass of another size finds
    // its own rows put back first, untimed.
    static qint64 held = -1;
    const auto holding = [file, rows] {
        if (held != rows && !restore(file))
            throw std::runtime_error("the restore failed");
        held = rows;
    };
    holding();
    // The copies each restore keeps are taken away again.
    const auto kept = [] {
        const QDir folder(Paths::documentsFolder() + QStringLiteral("DEZozurodev/StuffBackup"));
        for (const QFileInfo& file :
             folder.entryInfoList({QStringLiteral("History_before-restore_*")}, QDir::Files))
            QFile::remove(file.absoluteFilePath());
    };
    Side figure{[file] {
                    if (!restore(file))
                        throw std::runtime_error("the restore failed");
                },
                holding, kept};
    const std::string keptCopy =
        QDir(benchFolder("raw")).filePath(QStringLiteral("kept.txt")).toStdString();
    QStringList indexes;
    for (const QString& statement : Schema::createScript()) {
        if (statement.contains(QLatin1String(" ON History "), Qt::CaseInsensitive))
            indexes << statement;
    }
    Side bound{
        [file, keptCopy, indexes] {
            RawDb db(data().path);
            rawTableText(db, "History", keptCopy);
            QFile in(file);
            if (!in.open(QIODevice::ReadOnly))
                throw std::runtime_error("cannot read");
            const QByteArray bytes = in.readAll();
            exec(db, "BEGIN");
            for (const QString& index : indexes)
                exec(db,
                     ("DROP INDEX " + index.section(QLatin1Char(' '), 2, 2)).toUtf8().constData());
            exec(db, "DELETE FROM History");
            db.bulkCache();
            {
                Statement insert(db,
                                 "INSERT INTO History (Amount, Balance, HistoryID, Trans, "
                                 "MealDate, TransNumber, AlaCarte, TransDate, Eligibility) VALUES "
                                 "(?, ?, ?, ?, ?, ?, ?, ?, ?)");
                std::string room;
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
                        bindField(insert.get(), c + 1, line.sliced(from, to - from),
                                  c == 2 || c == 5, room);
                        from = to + 1;
                    }
                    insert.run();
                    at = end + 1;
                }
            }
            db.usualCache();
            for (const QString& index : indexes)
                exec(db, index.toUtf8().constData());
            exec(db, "COMMIT");
        },
        holding};
    return {figure, bound};
}

[[maybe_unused]] const bool restorePairs =
    growth({"HistoryTextRestore", "table text restore"}, {100000, kHistoryRows}, tableRestore);

// ---- The backup copy ------------------------------------------------------------------------

// An empty file made as CreateDataFile makes the copy's: every table of the creating script.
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

// What differs between two copies: a table one has and the other lacks, or the first row
// (in record order) where their values differ.
std::string differentCopies(const QString& a, const QString& b)
{
    RawDb db(a);
    Statement attach(db, "ATTACH ? AS other");
    attach.bind(1, b.toStdString()).run();
    std::vector<std::string> tables;
    {
        Statement list(db, "SELECT name FROM main.sqlite_master WHERE type = 'table' "
                           "ORDER BY name");
        while (list.step() == SQLITE_ROW)
            tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list.get(), 0)));
    }
    Statement others(db, "SELECT count(*) FROM other.sqlite_master WHERE type = 'table'");
    others.step();
    if (sqlite3_column_int64(others.get(), 0) != qint64(tables.size()))
        return "the copies hold different tables";
    for (const std::string& table : tables) {
        if (table.rfind("sqlite_", 0) == 0)
            continue;
        Statement mine(db, ("SELECT rowid, * FROM main.\"" + table + "\" ORDER BY rowid").c_str());
        Statement theirs(db,
                         ("SELECT rowid, * FROM other.\"" + table + "\" ORDER BY rowid").c_str());
        for (qint64 row = 0;; ++row) {
            const bool a1 = mine.step() == SQLITE_ROW;
            const bool b1 = theirs.step() == SQLITE_ROW;
            if (a1 != b1)
                return "table " + table + " holds a different number of rows";
            if (!a1)
                break;
            const int columns = sqlite3_column_count(mine.get());
            if (columns != sqlite3_column_count(theirs.get()))
                return "table " + table + " has different columns";
            for (int c = 0; c < columns; ++c) {
                const int size = sqlite3_column_bytes(mine.get(), c);
                if (sqlite3_column_type(mine.get(), c) != sqlite3_column_type(theirs.get(), c) ||
                    size != sqlite3_column_bytes(theirs.get(), c) ||
                    std::memcmp(sqlite3_column_blob(mine.get(), c),
                                sqlite3_column_blob(theirs.get(), c), size_t(size)) != 0)
                    return "table " + table + " differs at row " + std::to_string(row);
            }
        }
    }
    return {};
}

// The backup copy of the whole data file (File > Backup's copy, the file made untimed before
// it as CreateDataFile makes it), beside SQLite's own backup API: the whole file's structure
// checked first, as the program checks it before any backup, the same file made, taken
// under its working name, every page of the data copied in one step, the copy synced as its
// commit syncs it and given its name. The two copies are compared table by table, row by row.
Sides backupCopy()
{
    const QString copy = QDir(benchFolder("copy")).filePath(QStringLiteral("Backup.sqlite"));
    const QString raw = QDir(benchFolder("copy")).filePath(QStringLiteral("Raw.sqlite"));
    Side figure{[copy] {
                    if (!App().RDB->CreateBACKUPFile(copy))
                        throw std::runtime_error("the copy failed");
                },
                [] { emptyCopy(QStringLiteral("Backup.sqlite")); }};
    Side bound{[raw] {
                   // A damaged file is never copied: the whole check comes first on both sides.
                   checkStructure(data().path);
                   const QString working = raw + QStringLiteral(".partial");
                   if (!QFile::rename(raw, working))
                       throw std::runtime_error("the copy could not take its working name");
                   {
                       RawDb live(data().path);
                       RawDb into(working);
                       sqlite3_backup* backup = sqlite3_backup_init(into, "main", live, "main");
                       if (!backup || sqlite3_backup_step(backup, -1) != SQLITE_DONE ||
                           sqlite3_backup_finish(backup) != SQLITE_OK)
                           throw std::runtime_error("the backup API failed");
                   }
                   if (!QFile::rename(working, raw))
                       throw std::runtime_error("the copy could not take its name");
               },
               [] { emptyCopy(QStringLiteral("Raw.sqlite")); }};
    const auto same = [copy, raw] { return differentCopies(copy, raw); };
    return {figure, bound, same};
}

[[maybe_unused]] const bool copyPair = pair({"BackupCopy", "backup copy", 0, backupCopy});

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

// The upload file at each size, beside the same students and families by one prepared insert
// each, in one transaction with the cache of a bulk load, each value as the upload writes it:
// as read, a NULL as empty text; the file made untimed before each pass, as CreateDataFile
// makes it.
Sides uploadFile(qint64 students)
{
    App().KZPName = QStringLiteral("benchschool");
    KVB& store = uploadStore(students);
    auto file = std::make_shared<QString>();
    Side figure{[&store, file] {
                    if (file->isEmpty() || !store.CreateUploadFile(*file))
                        throw std::runtime_error("the upload file failed");
                },
                [file] { *file = App().RDB->CreateDataFile(QStringLiteral("UPLOAD")); }};
    const std::string live = uploadData(students).toStdString();
    auto path = std::make_shared<QString>();
    Side bound{[live, path] {
                   RawDb db(*path);
                   exec(db, ("ATTACH '" + live + "' AS live").c_str());
                   db.bulkCache();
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
                       Statement students(db, "SELECT ID, First, Last, Address, City, State, "
                                              "Zip, Phone, Email, Teacher, Grade, Status, "
                                              "Balance, Deposit_Total, Ala_Carte, Breakfasts, "
                                              "Lunches, Snacks, Milks, FamilyID, PIN FROM "
                                              "live.Students WHERE ID > 0");
                       Statement student(db, "INSERT INTO main.Students (ID, First, Last, "
                                             "Address, City, State, Zip, Phone, Email, Teacher, "
                                             "Grade, Status, Balance, Deposit_Total, Ala_Carte, "
                                             "Breakfasts, Lunches, Snacks, Milks, FamilyID, PIN) "
                                             "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
                       copy(students, student);
                       Statement families(db, "SELECT FamilyID, First, Last, Address, City, "
                                              "State, Zip, Phone, Email, Students, FamilyPIN, "
                                              "Status, Family_Amt, '' FROM live.Families");
                       Statement family(db, "INSERT INTO main.Families (FamilyID, First, Last, "
                                            "Address, City, State, Zip, Phone, Email, Students, "
                                            "FamilyPIN, Status, Family_Amt, Dep_Total) VALUES "
                                            "(?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
                       copy(families, family);
                       Statement prefs(db, "SELECT PNumber, PValue FROM live.Prefs");
                       Statement pref(db, "INSERT INTO main.Prefs (PNumber, PValue) VALUES (?, ?)");
                       copy(prefs, pref);
                       // The recent history, each value as read.
                       Statement histories(db, "SELECT HistoryID, TransDate, Trans, Amount, "
                                               "Balance, MealDate, AlaCarte, TransNumber FROM "
                                               "live.History WHERE TransDate > ?");
                       histories.bind(1, uploadStart());
                       Statement history(db, "INSERT INTO main.History (HistoryID, TransDate, "
                                             "Trans, Amount, Balance, MealDate, AlaCarte, "
                                             "TransNumber) VALUES (?,?,?,?,?,?,?,?)");
                       while (sqlite3_step(histories.get()) == SQLITE_ROW) {
                           for (int c = 0; c < 8; ++c)
                               sqlite3_bind_value(history.get(), c + 1,
                                                  sqlite3_column_value(histories.get(), c));
                           history.run();
                       }
                   }
                   exec(db, "COMMIT");
               },
               [path] { *path = emptyCopy(QStringLiteral("RawUpload.kvb")); }};
    return {figure, bound};
}

[[maybe_unused]] const bool uploadPairs =
    growth({"UploadFile", "upload file"}, {5000, kStudents},
           [](long long students) { return uploadFile(int(students)); });

} // namespace
