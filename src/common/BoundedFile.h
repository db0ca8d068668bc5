#pragma once

// Reading a settings or list file of the program folder with a size bound: such a file is a
// few lines, and one that never ends (a link to a device) or that someone filled with
// gigabytes must neither exhaust the memory nor hold the program. One past the bound is
// refused with its name, and nothing of it is read.

#include <QByteArray>
#include <QString>

namespace BoundedFile {

// Far more than any settings or list file of the program holds.
inline constexpr qint64 kSettingsBytes = 1024 * 1024;

enum class State { Missing, Read, Unreadable, Refused };

struct Read {
    State state = State::Missing;
    QByteArray bytes;
    // For a refused or unreadable file: why, naming the file, in an office's words.
    QString refusal;
};

Read read(const QString& path, qint64 limit = kSettingsBytes);

} // namespace BoundedFile
