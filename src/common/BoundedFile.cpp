/*
 * Judges each file by its open descriptor and hands it to a QFile only once it has proved to be a
 * regular file, so the checks hold for the very file then used, even if the name is changed
 * meanwhile. Reading runs from read through readGiven to open: open checks kind and size,
 * readGiven takes the bytes under the same limit, and read adds advice to a refusal. Links are
 * followed for reading but not for writing. Nothing is kept between calls, and open and
 * openToWrite write their refusal without a null check, so callers must pass a string.
 */
#include "common/BoundedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BoundedFile {

namespace {

QString fileNamed(const QString& path)
{
    return QStringLiteral("The file ") + QDir::toNativeSeparators(path);
}

// What lies under a name that is not a plain file.
QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a pipe");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("no plain file");
}

QString notPlain(const QString& path, mode_t mode)
{
    return fileNamed(path) + QStringLiteral(" is not a plain file but ") + kindOf(mode) +
           QStringLiteral(": Platewell reads and writes only plain files.");
}

// Why a name that is a link leads to no file; empty when it leads to one.
QString brokenLink(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // lstat looks at the link itself, where stat would follow it and fail on a broken one.
    if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return {};
    // realpath resolves the whole chain of links, so a link to a link counts as broken when the
    // last one leads nowhere.
    char target[PATH_MAX];
    if (::realpath(name.constData(), target))
        return {};
    if (errno == ELOOP)
        return fileNamed(path) + QStringLiteral(" is a link that leads round in a loop of links.");
    return fileNamed(path) + QStringLiteral(" is a link to ") +
           QDir::toNativeSeparators(QFileInfo(path).symLinkTarget()) +
           QStringLiteral(", and there is no file there (perhaps a disk or a network share is "
                          "not connected).");
}

QString tooLarge(const QString& path, qint64 limit)
{
    // Whole megabytes, or kilobytes when there are none: a limit of 524288 bytes gives 0 here and
    // reads "512 KB", while 67108864 reads "64 MB".
    const qint64 megabytes = limit / (1024 * 1024);
    return fileNamed(path) + QStringLiteral(" is larger than any file of its kind (more than ") +
           (megabytes > 0 ? QString::number(megabytes) + QStringLiteral(" MB")
                          : QString::number(limit / 1024) + QStringLiteral(" KB")) +
           QStringLiteral(").");
}

QString unreadable(const QString& path, int error)
{
    return fileNamed(path) + QStringLiteral(" could not be read: ") +
           QString::fromLocal8Bit(std::strerror(error)) + QLatin1Char('.');
}

} // namespace

State open(QFile& file, const QString& path, qint64 limit, QString* refusal)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0) {
        // Saved at once, since later calls may overwrite errno.
        const int error = errno;
        // ENOTDIR means that a part of the path taken for a folder is a file, so nothing can lie
        // under this name.
        if (error == ENOENT || error == ENOTDIR)
            return State::Missing;
        *refusal = unreadable(path, error);
        return State::Unreadable;
    }
    // Asked before the opening, which would report a dangling link as ENOENT, like a missing file.
    // Refused keeps a caller from taking the file for absent.
    if (const QString broken = brokenLink(path); !broken.isEmpty()) {
        *refusal = broken;
        return State::Refused;
    }
    // Opened without waiting: a pipe opens at once and is then refused for what it is.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *refusal = unreadable(path, errno);
        return State::Unreadable;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *refusal = notPlain(path, st.st_mode);
        return State::Refused;
    }
    // A file of exactly `limit` bytes still passes.
    if (st.st_size > limit) {
        ::close(fd);
        *refusal = tooLarge(path, limit);
        return State::Refused;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Opening from a descriptor gives the QFile no name, so it is set here, and before the opening
    // because an open QFile must not be renamed.
    file.setFileName(path);
    // AutoCloseHandle makes the QFile the descriptor's owner on success; until then each failing
    // path closes it by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *refusal = fileNamed(path) + QStringLiteral(" could not be read: ") + file.errorString() +
                   QLatin1Char('.');
        return State::Unreadable;
    }
    return State::Read;
}

Read readGiven(const QString& path, qint64 limit)
{
    Read result;
    QFile file;
    result.state = open(file, path, limit, &result.refusal);
    if (result.state != State::Read)
        return result;
    // The size is read, not believed: the file may grow while it is read.
    result.bytes = file.read(limit + 1);
    // One byte more than the limit was asked for, so a surplus shows: with a limit of 1024, a file
    // grown to 5000 bytes yields 1025 and is refused, while 1024 bytes pass.
    if (result.bytes.size() > limit) {
        result.bytes.clear();
        result.state = State::Refused;
        result.refusal = tooLarge(path, limit);
    } else if (file.error() != QFileDevice::NoError) {
        // What was read before the error is dropped, so `bytes` is filled only when the state is
        // Read.
        result.bytes.clear();
        result.state = State::Unreadable;
        result.refusal = fileNamed(path) + QStringLiteral(" could not be read: ") +
                         file.errorString() + QLatin1Char('.');
    }
    return result;
}

Read read(const QString& path, qint64 limit)
{
    Read result = readGiven(path, limit);
    // Only a refusal gets the advice to move or replace the file; an unreadable one keeps the
    // system's reason alone.
    if (result.state == State::Refused)
        result.refusal += QStringLiteral(" It was not read. Move it out of ") +
                          QDir::toNativeSeparators(QFileInfo(path).absolutePath()) +
                          QStringLiteral(" (or replace it by the right file) and start Platewell "
                                         "again.");
    return result;
}

QString refusalToWrite(const QString& path)
{
    struct stat st {};
    // A failing lstat also gives empty text, and openToWrite then falls back on the system's
    // error.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode))
        return {};
    if (S_ISLNK(st.st_mode))
        return fileNamed(path) + QStringLiteral(" is a link (to ") +
               QDir::toNativeSeparators(QFileInfo(path).symLinkTarget()) +
               QStringLiteral("): Platewell writes nothing through a link, which could lead "
                              "out of the folder. It was not written.");
    return notPlain(path, st.st_mode) + QStringLiteral(" It was not written.");
}

bool openToWrite(QFile& file, const QString& path, QString* refusal, Write how)
{
    // Never through a link, never waiting on a pipe; what was opened is what is judged.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    // The flags leave out O_TRUNC on purpose: an existing file is emptied only after its kind is
    // checked and its mode set.
    if (fd < 0) {
        // Kept because the lstat in refusalToWrite may change errno.
        const int error = errno;
        *refusal = refusalToWrite(path);
        // A link or a folder is named as such; for a plain file or a free name, such as one in a
        // folder without write permission, the system's error is given.
        if (refusal->isEmpty())
            *refusal = fileNamed(path) + QStringLiteral(" could not be written: ") +
                       QString::fromLocal8Bit(std::strerror(error)) + QLatin1Char('.');
        return false;
    }
    struct stat st {};
    // A device, or a pipe that has a reader, can open without error and is caught here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *refusal = notPlain(path, st.st_mode) + QStringLiteral(" It was not written.");
        return false;
    }
    // A student's file is its owner's alone, as the data it comes from; it is written whole.
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0 ||
        (how == Write::Whole ? ::ftruncate(fd, 0) : ::lseek(fd, 0, SEEK_END)) < 0) {
        const int error = errno;
        ::close(fd);
        *refusal = fileNamed(path) + QStringLiteral(" could not be written: ") +
                   QString::fromLocal8Bit(std::strerror(error)) + QLatin1Char('.');
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file.setFileName(path);
    // NotOpen is zero, so a whole write adds no flag.
    const QIODevice::OpenMode mode =
        QIODevice::WriteOnly | (how == Write::AtEnd ? QIODevice::Append : QIODevice::NotOpen);
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *refusal = fileNamed(path) + QStringLiteral(" could not be written: ") +
                   file.errorString() + QLatin1Char('.');
        return false;
    }
    return true;
}

} // namespace BoundedFile
