#pragma once

// The tab-separated backup files of entries (register session and window backups, deposit
// window backups, report-run backups): one layout, one line end, and files that are always
// made new, owner-only, never through a link or over an earlier file.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

namespace BackupFile {

// The header line's eight field names, in their order.
const QStringList& header();
// The end of every line written.
QString lineEnd();
// One line as written: the fields joined by TAB, then the line end. A TAB, CR or LF inside a
// field is written as a blank, so every line keeps its fields.
QByteArray line(const QStringList& fields);

struct Result {
    bool ok = false;
    QString path;      // the file made (or written to)
    int errorCode = 0; // the system's error number when not ok
    // A line append() could not write whole, and could not take out again either: the file
    // ends with part of it.
    bool partLineLeft = false;
};

// Makes a new file in `folder` named `name` (a taken name gets "-2", "-3", ... before its
// extension) and writes the header line. Owner-only; never follows a link.
Result create(const QString& folder, const QString& name);
// Adds one line to a file this program made; never follows a link.
Result append(const QString& path, const QStringList& fields);
// Removes a file this program made when it holds its header line alone: a session that took
// no entry leaves no file behind. A file with anything more, or that cannot be read, is kept.
// True when removed.
bool removeIfNoEntry(const QString& path);
// A new file with the header and every row.
Result write(const QString& folder, const QString& name, const QList<QStringList>& rows);
// The fields of every line, one of the header's eight at a time.
inline constexpr int kFields = 8;
// The same file of `rows` rows, each field as `field(row, i)` gives it (valid until the next
// call): thousands of rows written without a list of them made first.
Result write(const QString& folder, const QString& name, qsizetype rows,
             const std::function<QStringView(qsizetype row, int field)>& field);

// The lines of a backup file, split at TAB; CR LF and LF both end a line. The header is the
// first element. Empty with ok false when the file cannot be read, and then `refusal` says why
// (only a plain file is read, up to a bound).
QList<QStringList> read(const QString& path, bool* ok = nullptr, QString* refusal = nullptr);
// The same of a file's bytes.
QList<QStringList> parse(const QByteArray& bytes);

} // namespace BackupFile
