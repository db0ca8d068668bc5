// One table to a tab-separated text file and back.
//
// Files written here mark their header with a last field "\escaped": their values escape
// backslash, TAB, CR and LF ("\\", "\t", "\r", "\n"), an SQL NULL is written "\N", and a
// floating-point value is written with as many digits as it takes to read back the same.
// Files without the mark (older backups, files made by hand) are read as they always were:
// no escapes, NULL as empty text, and the table Message as one note.

#include "store/KVB.h"

#include "app/App.h"
#include "common/Dates.h"
#include "common/Paths.h"
#include "common/Prompt.h"
#include "store/StoreTransaction.h"
#include "store/TableBackupProgress.h"
#include "tools/PostingLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QChar kCR(13);
const QString kEscapedMark = QStringLiteral("\\escaped");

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
    return QLatin1Char(' ') + App().Installation.supportPhone;
}

void appendEscaped(QByteArray& line, QByteArrayView value)
{
    for (const char c : value) {
        switch (c) {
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
            line += c;
        }
    }
}

// A field of a marked file as the value to bind: "\N" is NULL.
QVariant unescaped(const QString& field)
{
    if (field == QLatin1String("\\N"))
        return QVariant();
    if (!field.contains(QLatin1Char('\\')))
        return field;
    QString value;
    value.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field.at(i);
        if (c != QLatin1Char('\\') || i + 1 == field.size()) {
            value += c;
            continue;
        }
        const QChar next = field.at(++i);
        if (next == QLatin1Char('t'))
            value += QLatin1Char('\t');
        else if (next == QLatin1Char('r'))
            value += kCR;
        else if (next == QLatin1Char('n'))
            value += QLatin1Char('\n');
        else
            value += next;
    }
    return value;
}

QStringList columnNames(DbConnection& db, const QString& table)
{
    QStringList names;
    if (const auto columns = db.columnList(table)) {
        for (const auto& column : columns->rows())
            names << column[0].toString();
    }
    return names;
}

enum class Dump { Written, ReadFailed, WriteFailed };

// Writes every row of the table, in record order, read a page at a time (a server's answer
// holds its whole result). The file takes its name only when whole, readable by its owner.
Dump dumpTable(DbConnection& db, const QString& table, const QStringList& columns,
               const QString& path, qint64& written)
{
    written = 0;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return Dump::WriteFailed;
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QByteArray line =
        columns.join(QLatin1Char('\t')).toUtf8() + '\t' + kEscapedMark.toUtf8() + "\r\n";
    if (out.write(line) != line.size())
        return Dump::WriteFailed;

    // A floating-point value whose usual text would not read back the same is written
    // with 17 digits.
    QStringList cells;
    for (const QString& column : columns) {
        const QString c = DbConnection::quotedName(column);
        cells << QStringLiteral("CASE WHEN typeof(%1) = 'real' AND CAST(CAST(%1 AS TEXT) AS REAL) "
                                "<> %1 THEN printf('%!.17g', %1) ELSE %1 END")
                     .arg(c);
    }
    const int width = int(columns.size());
    bool writeFailed = false;
    const bool read = db.selectPaged(cells.join(QStringLiteral(", ")), table, QString(), {},
                                     [&](const DbConnection::Row& row) {
                                         line.clear();
                                         for (int column = 1; column <= width; ++column) {
                                             if (column > 1)
                                                 line += '\t';
                                             if (row.isNull(column))
                                                 line += "\\N";
                                             else
                                                 appendEscaped(line, row.utf8(column));
                                         }
                                         line += "\r\n";
                                         if (!writeFailed && out.write(line) != line.size())
                                             writeFailed = true;
                                         ++written;
                                     });
    if (!read)
        return Dump::ReadFailed;
    if (writeFailed)
        return Dump::WriteFailed;
    if (!out.commit())
        return Dump::WriteFailed;
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return Dump::Written;
}

// The lines of a text backup: a line ends at CR LF, a lone CR or a lone LF.
QStringList textLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != kCR && c != QLatin1Char('\n'))
            continue;
        lines << text.mid(start, i - start);
        if (c == kCR && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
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
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder + stem + QLatin1Char('-') + QString::number(n) + QStringLiteral(".txt");
    return path;
}

// Ends a run that failed: its message (if any), the busy indicator off.
bool stopWith(TableBackupProgress& progress, const QString& message)
{
    if (!message.isEmpty())
        Prompt::message(message, Prompt::Icon::Stop);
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

    const QStringList columns = columnNames(*RBData, table);
    if (columns.isEmpty())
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
        Prompt::message(QStringLiteral("Nothing to Backup in ") + table + QLatin1Char('.'));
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

bool KVB::RestoreTablesFromText(const QString& table, const QString& file, bool clear,
                                TableBackupProgress* shown, QString* keptAs)
{
    ServerConnectCheck();
    NoProgress none;
    TableBackupProgress& progress = shown ? *shown : none;
    if (keptAs)
        keptAs->clear();
    CheckError(QStringLiteral("addRecordRdb"), 0);
    progress.setBusy(true);
    progress.setStatus(QStringLiteral("Restoring Table: ") + table);
    if (!isOpen())
        return stopWith(progress, QStringLiteral("The data is not open. Nothing was restored."));
    // A report being posted reads and writes these tables.
    if (PostingLock::refuses())
        return stopWith(progress, QString());

    // The whole file is read before anything changes.
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return stopWith(progress, QStringLiteral("The file ") + QDir::toNativeSeparators(file) +
                                      QStringLiteral(" could not be read. Nothing was restored."));
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return stopWith(progress, QStringLiteral("The file ") + QDir::toNativeSeparators(file) +
                                      QStringLiteral(" could not be read. Nothing was restored."));
    in.close();
    const QStringList lines = textLines(QString::fromUtf8(bytes));
    QStringList header = lines.value(0).split(QLatin1Char('\t'));
    const bool marked = header.size() > 1 && header.back() == kEscapedMark;
    if (marked)
        header.removeLast();
    const bool oneNote =
        !marked && table.compare(QLatin1String("Message"), Qt::CaseInsensitive) == 0;

    const QStringList columns = columnNames(*RBData, table);
    if (columns.isEmpty())
        return stopWith(progress,
                        QStringLiteral("There was an error getting TABLE name. Nothing was "
                                       "restored. Contact ostrel for help.") +
                            supportPhone());
    if (!oneNote) {
        QStringList unknown;
        for (const QString& name : header) {
            if (!columns.contains(name, Qt::CaseInsensitive))
                unknown << (name.isEmpty() ? QStringLiteral("(empty)") : name);
        }
        if (!unknown.isEmpty())
            return stopWith(progress, QStringLiteral("The first line of ") +
                                          QDir::toNativeSeparators(file) +
                                          QStringLiteral(" names columns that the table ") + table +
                                          QStringLiteral(" does not have: ") +
                                          unknown.join(QStringLiteral(", ")) +
                                          QStringLiteral(". Nothing was restored."));
    }

    // The table as it stands is kept first; without that copy nothing changes.
    const auto rows =
        RBData->select(QStringLiteral("SELECT count(*) FROM ") + DbConnection::quotedName(table));
    if (!rows)
        return stopWith(progress,
                        QStringLiteral("There was an error getting count. Nothing was restored. "
                                       "Contact ostrel for help.") +
                            supportPhone());
    QString copy;
    if (rows->field(0).toLongLong() > 0) {
        copy = beforeRestorePath(table);
        qint64 kept = 0;
        if (dumpTable(*RBData, table, columns, copy, kept) != Dump::Written)
            return stopWith(progress,
                            QStringLiteral("The rows of the table ") + table +
                                QStringLiteral(" could not be kept in ") +
                                QDir::toNativeSeparators(copy) +
                                QStringLiteral(" before the restore. Nothing was restored."));
    }

    StoreTransaction transaction(RBData.get(), QStringLiteral("RestoreTable"));
    if (!transaction.begun()) {
        CheckDatabaseError(QStringLiteral("Restoring records."));
        return stopWith(progress, QString());
    }
    if (clear) {
        progress.setStatus(QStringLiteral("Clearing Table: ") + table);
        RBData->execute(QStringLiteral("DELETE FROM ") + DbConnection::quotedName(table));
        if (CheckDatabaseError(QStringLiteral("Truncating records.")))
            return stopWith(progress, QString());
    }
    progress.setStatus(QStringLiteral("Restoring Records in Table: ") + table);

    qint64 inserted = 0;
    if (oneNote) {
        QString note;
        for (qsizetype i = 1; i < lines.size(); ++i)
            note += lines[i].isEmpty() ? QString(2, kCR) : lines[i];
        RBData->execute(DbConnection::insertStatement(table, {QStringLiteral("Notes")}), {note});
        CheckError(QStringLiteral("RestoreTablesFromText"), 3);
        if (CheckDatabaseError(QStringLiteral("Restoring records."))) {
            transaction.rollback();
            CheckError(QStringLiteral("RestoreTablesFromText"), 4);
            return stopWith(progress, QString());
        }
        inserted = 1;
    } else {
        const QString insert = DbConnection::insertStatement(table, header);
        const qsizetype width = header.size();
        QVariantList values;
        values.reserve(width);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QStringList fields = lines[i].split(QLatin1Char('\t'));
            values.clear();
            for (qsizetype column = 0; column < width; ++column) {
                const QString field = fields.value(column);
                values << (marked ? unescaped(field) : QVariant(field));
            }
            if (RBData->execute(insert, values)) {
                ++inserted;
                continue;
            }
            CheckError(QStringLiteral("RestoreTablesFromText"), 2);
            CheckDatabaseError(QStringLiteral("Restoring records."));
            transaction.rollback();
            return stopWith(progress, QStringLiteral("This error happened after ") +
                                          QString::number(inserted) +
                                          QStringLiteral(" good records. The bad record was:") +
                                          kCR + kCR + lines[i]);
        }
    }
    if (!transaction.commit()) {
        CheckDatabaseError(QStringLiteral("Restoring records."));
        return stopWith(progress, QString());
    }
    if (keptAs)
        *keptAs = copy;
    progress.setStatus(QStringLiteral("Restored ") + QString::number(inserted) +
                       QStringLiteral(" records in Table: ") + table +
                       (copy.isEmpty() ? QString()
                                       : QStringLiteral(". The table as it was is kept in ") +
                                             QDir::toNativeSeparators(copy)));
    progress.setBusy(false);
    return true;
}
