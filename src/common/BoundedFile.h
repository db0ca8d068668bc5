#pragma once

// Files the user or a folder gives the program, read and written as plain files only, with a
// size bound. A pipe or a device under a file's name would never end a read (or a write, or
// the opening itself), a file someone filled with gigabytes must not exhaust the memory, and a
// link planted under a name the program writes would lead its bytes out of the folder. Every
// refusal names the file and why, in an office's words.

#include <QByteArray>
#include <QString>

class QFile;

namespace BoundedFile {

// Far more than any settings or list file of the program holds.
inline constexpr qint64 kSettingsBytes = 1024 * 1024;
// Far more than a saved report, a register backup or a table backup of a district holds.
inline constexpr qint64 kTextBytes = qint64(1024) * 1024 * 1024;
// Far more than any photo.
inline constexpr qint64 kPhotoBytes = 64 * 1024 * 1024;

enum class State { Missing, Read, Unreadable, Refused };

struct Read {
    State state = State::Missing;
    QByteArray bytes;
    // For a refused or unreadable file: why, naming the file, in an office's words.
    QString refusal;
};

// A settings or list file of the program folder, whole; a refusal also says what to do.
Read read(const QString& path, qint64 limit = kSettingsBytes);
// A file the user or a folder gives, whole.
Read readGiven(const QString& path, qint64 limit);

// Opens a file the user or a folder gives for reading, as a plain file no larger than `limit`:
// the opening itself cannot wait on a pipe, and what was opened is what is judged. False with
// the refusal (naming the file) otherwise; Missing when there is nothing of that name.
State open(QFile& file, const QString& path, qint64 limit, QString* refusal);

// Opens `path` to write it whole (made anew or emptied) or at its end, owner-only, never
// through a link and never into a pipe, a device or a folder of that name. False with the
// refusal otherwise.
enum class Write { Whole, AtEnd };
bool openToWrite(QFile& file, const QString& path, QString* refusal, Write how = Write::Whole);
// Why a file may not be written under its name by a writer that replaces it (a save that
// renames its finished copy into place): a link, a pipe, a device or a folder lies there.
// Empty when the name is free or holds a plain file.
QString refusalToWrite(const QString& path);

} // namespace BoundedFile
