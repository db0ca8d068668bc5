#include "common/DiskRoom.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>

namespace DiskRoom {

namespace {
// Less than this is no room for a backup line or a report file.
constexpr qint64 kNoRoom = 64 * 1024;

// The folder itself, or the nearest one above it that exists.
QString existing(const QString& folder)
{
    QFileInfo info(folder);
    while (!info.exists() && !info.isRoot() && !info.absolutePath().isEmpty() &&
           info.absoluteFilePath() != info.absolutePath())
        info = QFileInfo(info.absolutePath());
    return info.absoluteFilePath();
}
} // namespace

bool full(const QString& folder, int errorCode)
{
    if (errorCode == ENOSPC || errorCode == EDQUOT || errorCode == EFBIG)
        return true;
    const QStorageInfo disk(existing(folder));
    return disk.isValid() && disk.isReady() && disk.bytesAvailable() < kNoRoom;
}

QString fullWords(const QString& folder, const QString& what, int errorCode)
{
    const QStorageInfo disk(existing(folder));
    const QString place = QDir::toNativeSeparators(QDir::cleanPath(folder));
    QString text = QStringLiteral("The disk that holds ") + what + QLatin1Char(' ') + place;
    if (disk.isValid()) {
        const QString root = QDir::toNativeSeparators(disk.rootPath());
        if (root != place)
            text += QStringLiteral(" (the disk mounted at ") + root + QLatin1Char(')');
        const QString room =
            QLocale::system().formattedDataSize(std::max<qint64>(disk.bytesAvailable(), 0)) +
            QStringLiteral(" free of ") + QLocale::system().formattedDataSize(disk.bytesTotal());
        // A file at the largest size the disk or the account allows takes no more, however
        // much room the disk has; a disk with some room left (once the failed write's own
        // bytes went) had too little for it.
        if (disk.bytesAvailable() < kNoRoom)
            text += QStringLiteral(" is full: ") + room;
        else if (errorCode == EFBIG)
            text += QStringLiteral(" takes no more: the file has the largest size allowed "
                                   "there (") +
                    room + QLatin1Char(')');
        else
            text += QStringLiteral(" has too little room for it: ") + room;
    } else {
        text += QStringLiteral(" is full");
    }
    return text + QStringLiteral(". Make room on it (empty the trash, move old files to "
                                 "another disk) before you go on.");
}

QString wordsIfFull(const QString& folder, int errorCode, const QString& what)
{
    return full(folder, errorCode) ? fullWords(folder, what, errorCode) : QString();
}

} // namespace DiskRoom
