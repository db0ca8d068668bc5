// One table to a tab-separated text file and back.
//
// Files written here mark their header with a last field "\escaped": their values escape
// backslash, TAB, CR and LF ("\\", "\t", "\r", "\n"), an SQL NULL is written "\N", and a
// floating-point value is written in the shortest form that reads back as the same number (an
// infinity as "1e999", which the engine reads so), and read back by the program itself, exactly
// to the bit, in every column that stores numbers. Their
// last line is "\end", TAB and the number of rows: no escaped value can read "\end", so a file
// cut short, even at a line end, is told from a whole one and restores nothing.
// Files without the mark (older backups, files made by hand) are read as they always were:
// no escapes, no closing line, NULL as empty text, and the table Message as one note.
// In every file each row has exactly as many fields as the header names.

#include "store/KVB.h"

#include "app/App.h"
#include "common/BoundedFile.h"
#include "common/Dates.h"
#include "common/DiskRoom.h"
#include "common/Paths.h"
#include "common/SavedText.h"
#include "store/RowValues.h"
#include "store/Schema.h"
#include "store/SqliteConnection.h"
#include "store/StoreNotices.h"
#include "store/StoreTransaction.h"
#include "store/TableBackupProgress.h"
#include "tools/PostingLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

const QChar kCR(13);
const QString kEscapedMark = QStringLiteral("\\escaped");
// The first field of a marked file's closing line; its second is the number of rows.
constexpr QByteArrayView kEndMark("\\end");

// Stands in when the caller shows no progress.
class NoProgress : public TableBackupProgress {
public:
    void showStatusLine() override {}
    void setStatus(const QString&) override {}
    void redraw() override {}
    void setBusy(bool) override {}
};

QString supportPhone()
{
    return App().Installation.supportContact(QStringLiteral(" %1"), QString());
}

void appendEscaped(QByteArray& line, QByteArrayView value)
{
    // Most values hold nothing to escape: runs between escapes are appended whole.
    const char* run = value.data();
    const char* const end = run + value.size();
    for (const char* c = run; c != end; ++c) {
        const char* escape = nullptr;
        switch (*c) {
        case '\\':
            escape = "\\\\";
            break;
        case '\t':
            escape = "\\t";
            break;
        case '\r':
            escape = "\\r";
            break;
        case '\n':
            escape = "\\n";
            break;
        default:
            continue;
        }
        line.append(run, c - run).append(escape, 2);
        run = c + 1;
    }
    line.append(run, end - run);
}

// A field of a marked file as the value to bind: "\N" is NULL. A field holding escapes is
// unescaped into `room`, which must have space for it and keep its bytes for the row.
DbConnection::Repeated::Value unescaped(QByteArrayView field, char*& room)
{
    if (field == "\\N")
        return {};
    if (!field.contains('\\'))
        return field;
    char* const start = room;
    const qsizetype n = field.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = field[i];
        if (c != '\\' || i + 1 == n) {
            *room++ = c;
            continue;
        }
        switch (const char next = field[++i]) {
        case 't':
            *room++ = '\t';
            break;
        case 'r':
            *room++ = '\r';
            break;
        case 'n':
            *room++ = '\n';
            break;
        default:
            *room++ = next;
        }
    }
    return QByteArrayView(start, room - start);
}

// A floating-point value as a marked file writes it: the shortest text that reads back as the
// same number, with a point or an exponent, so that it stays a floating-point value in a
// column that turns whole-number text into integers.
void appendReal(QByteArray& line, double value)
{
    if (std::isinf(value)) {
        line += value < 0 ? "-1e999" : "1e999";
        return;
    }
    char digits[32];
    const char* const begin = digits;
    const char* const end = std::to_chars(digits, std::end(digits), value).ptr;
    line.append(begin, end - begin);
    if (std::none_of(begin, end, [](char c) { return c == '.' || c == 'e' || c == 'n'; }))
        line += ".0";
}

// The number a field of a marked file holds when it is written as a floating-point value (a
// point or an exponent, no sign but a minus): its text's nearest double, which the engine's
// own reading of the text can miss by a unit in the last place. Nullopt for any other field.
std::optional<double> realLiteral(QByteArrayView field)
{
    bool real = false;
    for (const char c : field) {
        if (c == '.' || c == 'e' || c == 'E')
            real = true;
        else if (c != '-' && c != '+' && (c < '0' || c > '9'))
            return std::nullopt;
    }
    double value = 0;
    const char* const end = field.data() + field.size();
    const auto [at, error] = std::from_chars(field.data(), end, value);
    if (!real || error != std::errc() || at != end)
        return std::nullopt;
    return value;
}

// A table's column names, and beside each whether it can hold a floating-point value (a
// column of text affinity stores every number given to it as text) and whether it reads
// number text as a number (every affinity but text and none).
struct Columns {
    QStringList names;
    std::vector<bool> mayHoldReal;
    std::vector<bool> readsNumbers;
};

Columns columnsOf(DbConnection& db, const QString& table)
{
    Columns columns;
    if (const auto list = db.columnList(table)) {
        for (const auto& column : list->rows()) {
            columns.names << column[0].toString();
            const QString type = column[1].toString();
            columns.mayHoldReal.push_back(DbConnection::affinityOf(type) !=
                                          DbConnection::Affinity::Text);
            columns.readsNumbers.push_back(DbConnection::readsNumbers(type));
        }
    }
    return columns;
}

bool isMeal(const QString& table)
{
    return table.compare(QLatin1String("Meal"), Qt::CaseInsensitive) == 0;
}

enum class Dump { Written, ReadFailed, WriteFailed };

// Writes every row of the table, in record order, read a page at a time (a server's answer
// holds its whole result). The file takes its name only when whole, readable by its owner.
Dump dumpTable(DbConnection& db, const QString& table, const Columns& columns, const QString& path,
               qint64& written)
{
    written = 0;
    // Never through a link under the name, which would lead the rows out of the folder.
    if (!BoundedFile::refusalToWrite(path).isEmpty())
        return Dump::WriteFailed;
    QSaveFile out(path);
    if (!SavedText::openOwnerOnly(out))
        return Dump::WriteFailed;
    QByteArray line =
        columns.names.join(QLatin1Char('\t')).toUtf8() + '\t' + kEscapedMark.toUtf8() + "\r\n";
    if (out.write(line) != line.size())
        return Dump::WriteFailed;

    QStringList cells;
    for (const QString& name : columns.names)
        cells << DbConnection::quotedName(name);
    // Lines are gathered into large writes.
    constexpr qsizetype kChunk = 1 << 18;
    line.resize(0); // keeps the capacity, where clear() would free it
    line.reserve(kChunk + 4096);
    const int width = int(columns.names.size());
    bool writeFailed = false;
    const auto flush = [&] {
        if (!writeFailed && out.write(line) != line.size())
            writeFailed = true;
        line.resize(0);
    };
    const bool read = db.selectPaged(
        cells.join(QStringLiteral(", ")), table, QString(), {}, [&](const DbConnection::Row& row) {
            for (int column = 1; column <= width; ++column) {
                if (column > 1)
                    line += '\t';
                if (row.isNull(column))
                    line += "\\N";
                // The storage is asked only of columns that may hold a floating-point value:
                // it costs more than reading the value.
                else if (columns.mayHoldReal[size_t(column - 1)] &&
                         row.storage(column) == DbConnection::Storage::Real)
                    appendReal(line, row.value(column).toDouble());
                else
                    appendEscaped(line, row.utf8(column));
            }
            line += "\r\n";
            if (line.size() >= kChunk)
                flush();
            ++written;
        });
    if (!read)
        return Dump::ReadFailed;
    line += kEndMark.toByteArray() + '\t' + QByteArray::number(written) + "\r\n";
    flush();
    if (writeFailed || !out.commit())
        return Dump::WriteFailed;
    return Dump::Written;
}

// The lines of a text backup: a line ends at CR LF, a lone CR or a lone LF.
std::vector<QByteArrayView> textLines(QByteArrayView text)
{
    std::vector<QByteArrayView> lines;
    const char* start = text.data();
    const char* const end = start + text.size();
    for (const char* c = start; c != end; ++c) {
        if (*c != '\r' && *c != '\n')
            continue;
        lines.emplace_back(start, c - start);
        if (*c == '\r' && c + 1 != end && c[1] == '\n')
            ++c;
        start = c + 1;
    }
    if (start != end)
        lines.emplace_back(start, end - start);
    return lines;
}

// Why the rows of a file may not be restored, or empty when they may: a row whose fields
// are not the header's columns one for one (a value cut or run into the next), and in a marked
// file a closing line that is missing, misplaced or counts other rows. On success `rows` is
// the number of rows, the lines 1 to `rows`.
QString damage(const std::vector<QByteArrayView>& lines, bool marked, qsizetype width,
               const QString& file, size_t& rows)
{
    const QString name = QDir::toNativeSeparators(file);
    rows = lines.empty() ? 0 : lines.size() - 1;
    if (marked) {
        const QByteArrayView last = rows > 0 ? lines.back() : QByteArrayView();
        const qsizetype tab = last.indexOf('\t');
        bool counted = false;
        const qint64 count =
            tab < 0 || last.first(tab) != kEndMark ? -1 : last.sliced(tab + 1).toLongLong(&counted);
        if (!counted)
            return QStringLiteral("The file ") + name +
                   QStringLiteral(" is incomplete: it does not end with its closing line, which "
                                  "counts its rows. Nothing was restored.");
        --rows;
        if (count != qint64(rows))
            return QStringLiteral("The file ") + name +
                   QStringLiteral(" is incomplete: it holds ") + QString::number(rows) +
                   QStringLiteral(" rows where its closing line counts ") + QString::number(count) +
                   QStringLiteral(". Nothing was restored.");
    }
    for (size_t i = 1; i <= rows; ++i) {
        const QByteArrayView line = lines[i];
        const qsizetype fields = std::count(line.begin(), line.end(), '\t') + 1;
        if (marked && line.startsWith(kEndMark) &&
            (line.size() == kEndMark.size() || line[kEndMark.size()] == '\t'))
            return QStringLiteral("Line ") + QString::number(i + 1) + QStringLiteral(" of ") +
                   name +
                   QStringLiteral(" closes a file before its end: it was put together from "
                                  "more than one. Nothing was restored.");
        if (fields != width)
            return QStringLiteral("Line ") + QString::number(i + 1) + QStringLiteral(" of ") +
                   name + QStringLiteral(" has ") + QString::number(fields) +
                   QLatin1String(fields == 1 ? " field" : " fields") +
                   QStringLiteral(" where the first line names ") + QString::number(width) +
                   QStringLiteral(" columns: the file is damaged or was cut short. Nothing was "
                                  "restored.");
    }
    return {};
}

// Where the table's rows are kept before a restore replaces or adds to them: a name that
// no earlier copy has.
QString beforeRestorePath(const QString& table)
{
    const QString folder = Paths::documentsFolder() + QStringLiteral("DEZozurodev/StuffBackup/");
    QDir().mkpath(folder);
    const QString stem = table + QStringLiteral("_before-restore_") +
                         Dates::now().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    QString path = folder + stem + QStringLiteral(".txt");
    const auto taken = [](const QString& name) {
        const QFileInfo info(name);
        return info.exists() || info.isSymLink();
    };
    for (int n = 2; taken(path); ++n)
        path = folder + stem + QLatin1Char('-') + QString::number(n) + QStringLiteral(".txt");
    return path;
}

// Ends a run that failed: its message (if any), the busy indicator off.
bool stopWith(TableBackupProgress& progress, const QString& message)
{
    if (!message.isEmpty())
        StoreNotices::message(message, StoreNotices::Kind::Stop);
    progress.setBusy(false);
    return false;
}

} // namespace

bool KVB::BackupTablesToText(const QString& table, const QString& folder,
                             TableBackupProgress* shown)
{
    ServerConnectCheck();
    NoProgress none;
    TableBackupProgress& progress = shown ? *shown : none;
    progress.showStatusLine();
    progress.setBusy(true);
    const QDate today = Dates::today();
    const QString name = table + QLatin1Char('_') + QString::number(today.month()) +
                         QLatin1Char('-') + QString::number(today.day()) + QLatin1Char('-') +
                         QString::number(today.year()) + QStringLiteral(".txt");
    progress.setStatus(QStringLiteral("Backing Up...") + table + QStringLiteral(" Table"));
    progress.redraw();
    if (!isOpen())
        return stopWith(progress, QStringLiteral("The data is not open. Nothing was backed up."));

    const Columns columns = columnsOf(*RBData, table);
    if (columns.names.isEmpty())
        return stopWith(
            progress,
            QStringLiteral("There was an error getting TABLE name. Nothing was backed up. "
                           "Contact ostrel for help.") +
                supportPhone());
    const auto count =
        RBData->select(QStringLiteral("SELECT count(*) FROM ") + DbConnection::quotedName(table));
    if (!count)
        return stopWith(progress,
                        QStringLiteral("There was an error getting count. Nothing was backed up. "
                                       "Contact ostrel for help.") +
                            supportPhone());
    if (count->field(0).toLongLong() < 1) {
        StoreNotices::message(QStringLiteral("Nothing to Backup in ") + table + QLatin1Char('.'));
        progress.setBusy(false);
        return true;
    }

    const QString path = QDir(folder).filePath(name);
    qint64 written = 0;
    switch (dumpTable(*RBData, table, columns, path, written)) {
    case Dump::ReadFailed:
        return stopWith(progress,
                        QStringLiteral("Something went wrong during backup. Nothing was backed up. "
                                       "Contact ostrel for help.") +
                            supportPhone());
    case Dump::WriteFailed:
        return stopWith(progress,
                        QStringLiteral("The backup file ") + QDir::toNativeSeparators(path) +
                            QStringLiteral(" could not be written. Nothing was backed up. Choose a "
                                           "folder you may write to and try again."));
    case Dump::Written:
        break;
    }
    progress.setStatus(QStringLiteral("Total Records Backed up = ") + QString::number(written));
    progress.setBusy(false);
    return true;
}

KVB::Restored KVB::RestoreTablesFromText(const QString& table, const QString& file, bool clear,
                                         TableBackupProgress* shown, QString* keptAs)
{
    // Only a plain file is read, and only up to a bound: a pipe or a link to a device under
    // the chosen name would never end.
    BoundedFile::Read in = BoundedFile::readGiven(file, BoundedFile::kTextBytes);
    if (in.state == BoundedFile::State::Refused) {
        NoProgress none;
        stopWith(shown ? *shown : none, in.refusal + QStringLiteral(" Nothing was restored."));
        return Restored::Refused;
    }
    std::optional<QByteArray> bytes;
    if (in.state == BoundedFile::State::Read)
        bytes = std::move(in.bytes);
    return RestoreTableText(table, file, std::move(bytes), clear, shown, keptAs);
}

KVB::Restored KVB::RestoreTableText(const QString& table, const QString& file,
                                    std::optional<QByteArray> read, bool clear,
                                    TableBackupProgress* shown, QString* keptAs)
{
    ServerConnectCheck();
    NoProgress none;
    TableBackupProgress& progress = shown ? *shown : none;
    // A file that cannot be restored, or a posting under way, is a refusal: its reason told and
    // nothing touched. A failure of the database (reading the table, keeping its rows, or
    // writing the new ones, which are then undone) is shown by the store.
    const auto refused = [&progress](const QString& why) {
        stopWith(progress, why);
        return Restored::Refused;
    };
    const auto failed = [&progress](const QString& why) {
        stopWith(progress, why);
        return Restored::Failed;
    };
    // A statement the engine refused: a full disk is said as such, with what to do (it is no
    // fault of the connection); anything else with the engine's own words.
    const auto engineFailed = [&](const QString& location) {
        if (diskFull()) {
            stopWith(progress, QString());
            sayDiskFull(QStringLiteral("The table ") + table +
                        QStringLiteral(" was not restored: it is as it was."));
            return Restored::Refused;
        }
        CheckDatabaseError(location);
        return failed(QString());
    };
    if (keptAs)
        keptAs->clear();
    CheckError(QStringLiteral("addRecordRdb"), 0);
    progress.setBusy(true);
    progress.setStatus(QStringLiteral("Restoring Table: ") + table);
    if (!isOpen())
        return refused(QStringLiteral("The data is not open. Nothing was restored."));
    // A report being posted reads and writes these tables.
    if (PostingLock::refuses())
        return refused(QString());

    // The whole file is read before anything changes.
    if (!read)
        return refused(QStringLiteral("The file ") + QDir::toNativeSeparators(file) +
                       QStringLiteral(" could not be read. Nothing was restored."));
    QByteArray bytes = std::move(*read);
    // Bytes that are not UTF-8 are read as they always were: each bad sequence becomes a
    // replacement character. The lines are then read as the bytes they are.
    if (!bytes.isValidUtf8())
        bytes = QString::fromUtf8(bytes).toUtf8();
    // A byte-order mark (a file saved by a text editor) is no part of the first name.
    QByteArrayView text(bytes);
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    const std::vector<QByteArrayView> lines = textLines(text);
    const auto lineText = [&lines](size_t i) {
        return i < lines.size() ? QString::fromUtf8(lines[i]) : QString();
    };
    QStringList header = lineText(0).split(QLatin1Char('\t'));
    const bool marked = header.size() > 1 && header.back() == kEscapedMark;
    if (marked)
        header.removeLast();
    const bool oneNote =
        !marked && table.compare(QLatin1String("Message"), Qt::CaseInsensitive) == 0;

    const Columns columns = columnsOf(*RBData, table);
    if (columns.names.isEmpty())
        return failed(QStringLiteral("There was an error getting TABLE name. Nothing was "
                                     "restored. Contact ostrel for help.") +
                      supportPhone());
    if (!oneNote) {
        QStringList unknown;
        for (const QString& name : header) {
            if (!columns.names.contains(name, Qt::CaseInsensitive))
                unknown << (name.isEmpty() ? QStringLiteral("(empty)") : name);
        }
        if (!unknown.isEmpty())
            return refused(QStringLiteral("The first line of ") + QDir::toNativeSeparators(file) +
                           QStringLiteral(" names columns that the table ") + table +
                           QStringLiteral(" does not have: ") + unknown.join(QStringLiteral(", ")) +
                           QStringLiteral(". Nothing was restored."));
    }

    // Every row is checked before anything changes.
    size_t rowCount = 0;
    if (!oneNote) {
        const QString why = damage(lines, marked, header.size(), file, rowCount);
        if (!why.isEmpty())
            return refused(why);
    }

    // The table as it stands is kept first; without that copy nothing changes.
    const auto rows =
        RBData->select(QStringLiteral("SELECT count(*) FROM ") + DbConnection::quotedName(table));
    if (!rows)
        return failed(QStringLiteral("There was an error getting count. Nothing was restored. "
                                     "Contact ostrel for help.") +
                      supportPhone());
    QString copy;
    if (rows->field(0).toLongLong() > 0) {
        copy = beforeRestorePath(table);
        qint64 kept = 0;
        if (dumpTable(*RBData, table, columns, copy, kept) != Dump::Written) {
            const QString why = QStringLiteral("The rows of the table ") + table +
                                QStringLiteral(" could not be kept in ") +
                                QDir::toNativeSeparators(copy) +
                                QStringLiteral(" before the restore. Nothing was restored.");
            const QString folder = QFileInfo(copy).absolutePath();
            if (DiskRoom::full(folder))
                return refused(why + QLatin1Char(' ') +
                               DiskRoom::fullWords(folder, QStringLiteral("the folder")));
            return failed(why);
        }
    }

    StoreTransaction transaction(RBData.get(), QStringLiteral("RestoreTable"));
    if (!transaction.begun())
        return engineFailed(QStringLiteral("Restoring records."));
    if (clear) {
        progress.setStatus(QStringLiteral("Clearing Table: ") + table);
        // Pending entries leave the queue with their keys kept, as every way out keeps them.
        const bool cleared =
            isMeal(table)
                ? removePending(QStringLiteral("1"), {}).has_value()
                : RBData->execute(QStringLiteral("DELETE FROM ") + DbConnection::quotedName(table));
        if (!cleared)
            return engineFailed(QStringLiteral("Truncating records."));
    }
    progress.setStatus(QStringLiteral("Restoring Records in Table: ") + table);

    // A table that gets at least as many rows as it keeps has its indexes made again over the
    // new rows at the end, several times faster than keeping them up to date row by row; the
    // rows are the same either way, and a failure takes the indexes back with the rows. (On
    // the database server each row stays its own short statement.)
    // A pending entry the queue holds already, by its key, is not put in twice: the one pending
    // is that entry. The key's own index finds it, so that one is never dropped.
    const bool keyed =
        isMeal(table) && header.contains(Schema::mealEntryKey(), Qt::CaseInsensitive);
    QStringList rebuilt;
    const qint64 kept = clear ? 0 : rows->field(0).toLongLong();
    if (!oneNote && !keyed && rowCount > 0 && qint64(rowCount) >= kept &&
        dynamic_cast<SqliteConnection*>(RBData.get())) {
        const auto indexes =
            RBData->select(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = "
                                          "'index' AND tbl_name = ? COLLATE NOCASE AND sql IS "
                                          "NOT NULL ORDER BY rowid"),
                           {table});
        for (const auto& index : indexes ? indexes->rows() : std::vector<std::vector<QVariant>>()) {
            if (!RBData->execute(QStringLiteral("DROP INDEX ") +
                                 DbConnection::quotedName(index[0].toString())))
                return engineFailed(QStringLiteral("Restoring records."));
            rebuilt << index[1].toString();
        }
    }

    qint64 inserted = 0;
    if (oneNote) {
        QString note;
        for (size_t i = 1; i < lines.size(); ++i)
            note += lines[i].isEmpty() ? QString(2, kCR) : lineText(i);
        const bool written = RBData->execute(
            DbConnection::insertStatement(table, {QStringLiteral("Notes")}), {note});
        if (!written && diskFull())
            return engineFailed(QString());
        CheckError(QStringLiteral("RestoreTablesFromText"), 3);
        if (CheckDatabaseError(QStringLiteral("Restoring records."))) {
            transaction.rollback();
            CheckError(QStringLiteral("RestoreTablesFromText"), 4);
            return failed(QString());
        }
        inserted = 1;
    } else {
        // A statement that cannot be made fails at the first row, as a row would.
        std::unique_ptr<DbConnection::Repeated> insert;
        if (rowCount > 0)
            insert = RBData->repeated(
                DbConnection::insertStatement(table, header) +
                (keyed ? QStringLiteral(" ON CONFLICT (EntryKey) DO NOTHING") : QString()));
        const size_t width = size_t(header.size());
        std::vector<DbConnection::Repeated::Value> values(width);
        // The file's columns that store a number's text as the number: a whole number in plain
        // decimal is bound as the number it is there, and in a file written here a
        // floating-point value is read back into such a column as the number it was.
        std::vector<bool> numeric(width);
        for (size_t column = 0; column < width; ++column) {
            for (qsizetype at = 0; at < columns.names.size(); ++at) {
                if (columns.names[at].compare(header[qsizetype(column)], Qt::CaseInsensitive) == 0)
                    numeric[column] = columns.readsNumbers[size_t(at)];
            }
        }
        // Room for a row's unescaped values, which are never longer than its line.
        std::vector<char> room;
        for (size_t i = 1; i <= rowCount; ++i) {
            const QByteArrayView line = lines[i];
            if (marked && room.size() < size_t(line.size()))
                room.resize(size_t(line.size()));
            char* spare = room.data();
            // Each line holds exactly one field a column (checked above).
            qsizetype from = 0;
            for (size_t column = 0; column < width; ++column) {
                qsizetype to = line.indexOf('\t', from);
                if (to < 0)
                    to = line.size();
                const QByteArrayView field = line.sliced(from, to - from);
                const std::optional<qint64> whole =
                    numeric[column] ? RowValues::plainWhole(field) : std::nullopt;
                const std::optional<double> real =
                    marked && numeric[column] && !whole ? realLiteral(field) : std::nullopt;
                if (whole)
                    values[column] = *whole;
                else if (real)
                    values[column] = *real;
                else
                    values[column] = marked ? unescaped(field, spare) : field;
                from = to + 1;
            }
            if (insert && insert->run(values)) {
                if (!keyed || RBData->changes() > 0)
                    ++inserted;
                continue;
            }
            if (diskFull())
                return engineFailed(QString());
            CheckError(QStringLiteral("RestoreTablesFromText"), 2);
            CheckDatabaseError(QStringLiteral("Restoring records."));
            transaction.rollback();
            return failed(QStringLiteral("This error happened after ") + QString::number(inserted) +
                          QStringLiteral(" good records. The bad record was:") + kCR + kCR +
                          lineText(i));
        }
    }
    for (const QString& index : rebuilt) {
        if (!RBData->execute(index))
            return engineFailed(QStringLiteral("Restoring records."));
    }
    if (!transaction.commit())
        return engineFailed(QStringLiteral("Restoring records."));
    if (keptAs)
        *keptAs = copy;
    progress.setStatus(QStringLiteral("Restored ") + QString::number(inserted) +
                       QStringLiteral(" records in Table: ") + table +
                       (copy.isEmpty() ? QString()
                                       : QStringLiteral(". The table as it was is kept in ") +
                                             QDir::toNativeSeparators(copy)));
    progress.setBusy(false);
    return Restored::Done;
}
