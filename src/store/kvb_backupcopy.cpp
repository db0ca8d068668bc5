// The backup copy: every table, column and row of the data as it stands, into a fresh file.
//
// The file comes from CreateDataFile with the creating script. A data file is copied page by
// page by the engine's own backup, which makes the copy the image of the data (every table,
// column, row and index, the record numbers too) in the time the disk takes to write it; each
// table's rows are then counted in both, so a copy that is not whole never passes. The tables
// of a server are read row by row into the copy, which is first given every table and column
// of the data (start-up adds columns to older tables, a server may carry tables of its own).
// A copy that fails is removed: no file under the chosen name may pass for a backup.

#include "store/KVB.h"

#include "app/App.h"
#include "common/DiskRoom.h"
#include "store/DataFileCheck.h"
#include "store/SqliteConnection.h"
#include "store/StoreNotices.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <sqlite3.h>
#include <algorithm>
#include <limits>

namespace {

const QChar kCR(13);

// Tables are read a page at a time, sized to about this much data: a server's answer has a
// size limit, and a year of History or a school's pictures do not belong in memory at once.
constexpr qint64 kPageBytes = 4 * 1024 * 1024;
constexpr qint64 kFirstPageRows = 16;
constexpr qint64 kMostPageRows = 5000;
constexpr qint64 kRedrawMs = 50;

qint64 cellBytes(const QVariant& value)
{
    switch (DbConnection::storageOf(value)) {
    case DbConnection::Storage::Text:
        return value.toString().size() * 2;
    case DbConnection::Storage::Blob:
        return value.toByteArray().size();
    default:
        return 8;
    }
}

// A declared column type goes into the copy's SQL text only when it is a plain type name
// ("Text", "integer", "NUMERIC(10,2)"); anything else leaves the column without a type.
QString plainType(const QString& type)
{
    static const QRegularExpression plain(
        QStringLiteral(R"(^[A-Za-z_][A-Za-z0-9_ ]*(\(\s*[+-]?\d+\s*(,\s*[+-]?\d+\s*)?\))?$)"));
    return plain.match(type).hasMatch() ? type : QString();
}

// Gives the copy's table the live table's columns in the live table's order: the columns
// that the live table has beyond the copy's are added, and a table that the copy lacks, or
// whose columns differ otherwise (an older file's upgrade made the table in another order),
// is made anew. Answers the connection at fault, or nullptr.
DbConnection* matchColumns(DbConnection& live, DbConnection& copy, const QString& table,
                           QString& lastColumn)
{
    const auto liveColumns = live.columnList(table);
    if (!liveColumns)
        return &live;
    const auto copyColumns = copy.columnList(table);
    if (!copyColumns)
        return &copy;
    // Column names are the same whatever their letter case.
    QStringList copyNames;
    for (const auto& column : copyColumns->rows())
        copyNames << column[0].toString().toLower();
    QStringList liveNames;
    QStringList definitions;
    for (const auto& column : liveColumns->rows()) {
        const QString name = column[0].toString();
        liveNames << name.toLower();
        definitions << (DbConnection::quotedName(name) + QLatin1Char(' ') +
                        plainType(column[1].toString()))
                           .trimmed();
    }
    const QString quotedTable = DbConnection::quotedName(table);
    const qsizetype kept = copyNames.size();
    if (kept > 0 && liveNames.mid(0, kept) == copyNames) {
        for (qsizetype column = kept; column < liveNames.size(); ++column) {
            lastColumn = liveColumns->rows()[size_t(column)][0].toString();
            if (!copy.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                                  .arg(quotedTable, definitions[column])))
                return &copy;
        }
        return nullptr;
    }
    if (!liveNames.isEmpty())
        lastColumn = liveColumns->rows().back()[0].toString();
    if (kept > 0 && !copy.execute(QStringLiteral("DROP TABLE ") + quotedTable))
        return &copy;
    if (!copy.execute(QStringLiteral("CREATE TABLE %1 (%2)")
                          .arg(quotedTable, definitions.join(QStringLiteral(", ")))))
        return &copy;
    return nullptr;
}

// Copies every row of a table with its record number, in record-number order, showing the
// table and a bar over its rows. Answers the connection at fault, or nullptr.
DbConnection* copyRows(DbConnection& live, DbConnection& copy, const QString& table,
                       StoreNotices::Progress& progress, QString& lastColumn)
{
    // The name comes from the data's own table list, never from a user.
    const QString name = DbConnection::quotedName(table);
    const auto count = live.select(QStringLiteral("SELECT count(*) FROM ") + name);
    if (!count)
        return &live;
    progress.setStep(QStringLiteral("Backing up Table ") + table + QStringLiteral("...."));
    progress.setMaximum(int(count->field(0).toLongLong()));
    progress.setValue(0);
    progress.refreshNow();

    // The first page from the least record number there is (a row may have it), each next
    // page from the one after the last row copied.
    const QString first = QStringLiteral("SELECT rowid, * FROM ") + name +
                          QStringLiteral(" WHERE rowid >= ? ORDER BY rowid LIMIT ?");
    const QString next = QStringLiteral("SELECT rowid, * FROM ") + name +
                         QStringLiteral(" WHERE rowid > ? ORDER BY rowid LIMIT ?");
    QVariant after = std::numeric_limits<qint64>::min();
    qint64 pageRows = kFirstPageRows;
    qint64 done = 0;
    QElapsedTimer shown;
    shown.start();
    for (;;) {
        const auto page = live.select(done == 0 ? first : next, {after, pageRows});
        if (!page)
            return &live;
        // The record number goes into the copy's rowid, every other value into its column.
        QStringList columns = page->columns();
        columns[0] = QStringLiteral("rowid");
        const QString insert = DbConnection::insertStatement(table, columns);
        qint64 bytes = 0;
        for (const auto& row : page->rows()) {
            for (const QVariant& value : row)
                bytes += cellBytes(value);
            lastColumn = columns.back();
            if (!copy.execute(insert, QVariantList(row.begin(), row.end())))
                return &copy;
            if (++done % 10 == 0) {
                progress.setValue(int(done));
                // Drawn a few times a second: drawing every tenth row would take longer
                // than the copy itself.
                if (shown.elapsed() >= kRedrawMs) {
                    progress.refreshNow();
                    shown.restart();
                }
            }
        }
        if (page->rowCount() < pageRows)
            return nullptr;
        after = page->rows().back().front();
        pageRows = std::clamp(pageRows * kPageBytes / std::max<qint64>(bytes, 1), qint64(1),
                              kMostPageRows);
    }
}

// The counters of AUTOINCREMENT keys, so a restored copy never hands out a number again.
DbConnection* copySequences(DbConnection& live, DbConnection& copy)
{
    // The data's own counters: a connection's temporary numbered table (the name index's
    // notes) keeps its own, which would come first.
    const auto rows = live.select(QStringLiteral("SELECT name, seq FROM main.sqlite_sequence"));
    if (!rows)
        return &live;
    if (!copy.execute(QStringLiteral("DELETE FROM sqlite_sequence")))
        return &copy;
    for (const auto& row : rows->rows()) {
        if (!copy.execute(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"),
                          {row[0], row[1]}))
            return &copy;
    }
    return nullptr;
}

// Every table of the data holds as many rows in the copy, counted in both, table by table as
// the window shows them. Answers the connection at fault, or nullptr; `whole` false tells a
// copy that is not whole, and `differs` where.
DbConnection* countTables(DbConnection& live, DbConnection& copy, StoreNotices::Progress& progress,
                          bool& whole, QString& differs)
{
    whole = true;
    const auto tables = live.tableList();
    if (!tables)
        return &live;
    for (const auto& row : tables->rows()) {
        const QString table = row[0].toString();
        // The data file's own table: a temporary one of the same name comes first otherwise
        // (the name index numbers its notes, which makes a temporary sqlite_sequence).
        const QString count =
            QStringLiteral("SELECT count(*) FROM main.") + DbConnection::quotedName(table);
        const auto liveRows = live.select(count);
        if (!liveRows)
            return &live;
        const auto copyRows = copy.select(count);
        if (!copyRows)
            return &copy;
        const qint64 rows = liveRows->field(0).toLongLong();
        progress.setStep(QStringLiteral("Backing up Table ") + table + QStringLiteral("...."));
        progress.setMaximum(int(std::min<qint64>(rows, INT_MAX)));
        progress.setValue(int(std::min<qint64>(rows, INT_MAX)));
        if (copyRows->field(0).toLongLong() != rows) {
            whole = false;
            differs = table + QStringLiteral(": ") + QString::number(rows) +
                      QStringLiteral(" rows in the data, ") + copyRows->text(0) +
                      QStringLiteral(" in the copy");
            return &copy;
        }
    }
    progress.refreshNow();
    return nullptr;
}

} // namespace

bool KVB::OpenBackupData(const QString& file)
{
    ServerConnectCheck();
    auto copy = std::make_unique<SqliteConnection>();
    const bool opened = copy->open(file);
    BD = std::move(copy);
    if (!opened)
        StoreNotices::message(QStringLiteral("Database not created"), StoreNotices::Kind::Stop);
    return opened;
}

bool KVB::CreateBACKUPFile(const QString& file)
{
    ServerConnectCheck();
    if (file.isEmpty())
        return false;
    StoreNotices::Progress* progress = &StoreNotices::progress();

    QString copyFile = file;
    QString lastColumn;
    // The data is read as one snapshot, so a posting another station makes meanwhile is in
    // every table of the copy or in none. It is ended with COMMIT, never rolled back: what
    // this connection writes is not the copy's to undo, and COMMIT also closes a transaction
    // that a lost server connection ended.
    bool reading = false;
    const auto discardCopy = [&] {
        if (BD) {
            BD->rollback();
            BD->close();
            BD.reset();
        }
        QFile::remove(copyFile + QStringLiteral("-journal"));
        return !QFileInfo::exists(copyFile) || QFile::remove(copyFile);
    };
    const auto fail = [&](const QString& engineMessage, const QString& report,
                          bool diskFull = false) {
        if (reading)
            RBData->commit();
        const bool removed = discardCopy();
        StoreNotices::progressEnds();
        qWarning().noquote() << QString(report).replace(kCR, QLatin1Char(' '));
        // A full disk is no column's fault: the disk is named instead.
        const QString folder = QFileInfo(file).absolutePath();
        const QString cause =
            diskFull ? DiskRoom::fullWords(folder, QStringLiteral("the folder"))
                     : QStringLiteral("I think ") + lastColumn +
                           App().Installation.supportContact(
                               QStringLiteral(" is the problem. Please report this to Ostrel. "
                                              "%1."),
                               QStringLiteral(" is the problem. Please report this to Ostrel."));
        StoreNotices::message(
            QStringLiteral("A problem happened trying to make a backup. ") + cause + kCR + kCR +
                (removed ? QStringLiteral("No backup was made: the unfinished file was "
                                          "removed. Your data is unchanged.")
                         : QStringLiteral("No backup was made. Your data is unchanged. Delete "
                                          "the unfinished file ") +
                               QDir::toNativeSeparators(copyFile) +
                               QStringLiteral(": it is not a backup.")) +
                kCR + kCR + QStringLiteral("Message: ") + engineMessage,
            StoreNotices::Kind::Stop);
        return false;
    };
    const auto failAt = [&](const DbConnection* at, qint64 step) {
        const bool full = at == BD.get() && ((at->errorCode() & 0xff) == SQLITE_FULL ||
                                             DiskRoom::full(QFileInfo(file).absolutePath()));
        return fail(at->errorMessage(), errorReport(*at, QStringLiteral("CreateBACKUPFile"), step),
                    full);
    };
    if (!isOpen())
        return fail(QStringLiteral("The data is not open."), QStringLiteral("no data open"));
    // A copy of a damaged file would carry its damage on: the whole check comes first.
    progress->setStep(QStringLiteral("Checking the data file...."));
    progress->refreshNow();
    if (!structureSoundFor(QStringLiteral("the backup"))) {
        discardCopy();
        StoreNotices::progressEnds();
        return false;
    }
    // The copy whole: the snapshot let go, the copy closed and given the chosen name.
    const auto finishCopy = [&] {
        if (reading) {
            RBData->commit();
            reading = false;
        }
        BD->close();
        BD.reset();
        // Nothing left beside the chosen name may be played onto the finished copy.
        DataFileCheck::removeCompanions(file);
        if (!QFile::rename(copyFile, file))
            return fail(QStringLiteral("The finished copy cannot take the name ") +
                            QDir::toNativeSeparators(file),
                        QStringLiteral("CreateBACKUPFile: rename to the chosen name failed"));
        return true;
    };

    // The copy is filled under a working name beside the chosen one and takes the chosen
    // name only when it is whole, so a run that ends half-way (a crash, a power cut) leaves
    // nothing under the chosen name. A working file there is a leftover of such a run.
    const QString working = file + QStringLiteral(".partial");
    QFile::remove(working + QStringLiteral("-journal"));
    QFile::remove(working);
    if (!QFile::rename(file, working))
        return fail(QStringLiteral("The new file cannot be renamed to ") +
                        QDir::toNativeSeparators(working),
                    QStringLiteral("CreateBACKUPFile: rename to the working name failed"));
    copyFile = working;
    if (!OpenBackupData(working)) {
        discardCopy();
        StoreNotices::progressEnds();
        return false;
    }
    if (!RBData->inTransaction()) {
        // The snapshot is taken at once (a deferred transaction reads nothing yet): the pages
        // copied and the rows counted after them are of the same moment.
        if (!RBData->begin(QStringLiteral("BEGIN DEFERRED")))
            return failAt(RBData.get(), 1);
        reading = true;
        if (!RBData->select(QStringLiteral("SELECT count(*) FROM sqlite_master")))
            return failAt(RBData.get(), 1);
    }
    auto* liveFile = dynamic_cast<SqliteConnection*>(RBData.get());
    auto* copied = dynamic_cast<SqliteConnection*>(BD.get());
    if (liveFile && copied) {
        // The data file's pages as they stand in the snapshot read, the bar over the pages.
        QElapsedTimer shown;
        shown.start();
        const bool paged = copied->copyFrom(*liveFile, [&](int done, int total) {
            progress->setMaximum(total);
            progress->setValue(done);
            if (shown.elapsed() >= kRedrawMs) {
                progress->refreshNow();
                shown.restart();
            }
        });
        if (!paged)
            return failAt(BD.get(), 2);
        bool whole = true;
        QString differs;
        if (const DbConnection* at = countTables(*RBData, *BD, *progress, whole, differs)) {
            if (whole)
                return failAt(at, 3);
            return fail(QStringLiteral("The copy does not hold every row of the data."),
                        QStringLiteral("CreateBACKUPFile: the copy's rows differ in number, ") +
                            differs);
        }
        return finishCopy();
    }
    if (!BD->begin())
        return failAt(BD.get(), 1);
    const auto tables = RBData->tableList();
    if (!tables)
        return failAt(RBData.get(), 2);
    bool sequences = false;
    for (const auto& row : tables->rows()) {
        const QString table = row[0].toString();
        if (table.compare(QLatin1String("sqlite_sequence"), Qt::CaseInsensitive) == 0)
            sequences = true;
        if (table.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
            continue;
        if (const DbConnection* at = matchColumns(*RBData, *BD, table, lastColumn))
            return failAt(at, 3);
        if (const DbConnection* at = copyRows(*RBData, *BD, table, *progress, lastColumn))
            return failAt(at, 4);
    }
    if (sequences) {
        if (const DbConnection* at = copySequences(*RBData, *BD))
            return failAt(at, 5);
    }
    if (!BD->commit())
        return failAt(BD.get(), 6);
    return finishCopy();
}
