#include "common/BackupFile.h"

#include "common/BoundedFile.h"
#include "common/SavedText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BackupFile {

const QStringList& header()
{
    static const QStringList names{QStringLiteral("mealamt"),     QStringLiteral("mealid"),
                                   QStringLiteral("mealname"),    QStringLiteral("mealtrans"),
                                   QStringLiteral("mealtype"),    QStringLiteral("MealDate"),
                                   QStringLiteral("TransNumber"), QStringLiteral("AlaCarte")};
    return names;
}

QString lineEnd()
{
    return QStringLiteral("\n");
}

namespace {
// Adds one line to `text`: the fields in their columns, then the line end. A whole file is
// built in one text and made UTF-8 once.
void appendLine(QString& text, const QStringList& fields)
{
    SavedText::appendTabFields(text, fields);
    text += lineEnd();
}
} // namespace

QByteArray line(const QStringList& fields)
{
    // Made at its length at once: the register adds a line for each entry.
    qsizetype length = fields.size() + lineEnd().size();
    for (const QString& field : fields)
        length += field.size();
    QString text;
    text.reserve(length);
    appendLine(text, fields);
    return text.toUtf8();
}

namespace {

// Writes all of `bytes` to a descriptor; false with errno set on failure.
bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += n;
    }
    return true;
}

// Opens a new file exclusively; a taken name gets a numbered suffix. -1 on failure.
int openNew(const QString& folder, const QString& name, QString* path)
{
    const QFileInfo info(name);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 1; n < 1000; ++n) {
        const QString candidate =
            n == 1 ? name : base + QLatin1Char('-') + QString::number(n) + suffix;
        *path = QDir(folder).filePath(candidate);
        const int fd = ::open(QFile::encodeName(*path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

Result create(const QString& folder, const QString& name)
{
    return write(folder, name, {});
}

namespace {
// A new file in `folder` of these bytes, whole or not at all.
Result writeNew(const QString& folder, const QString& name, const QByteArray& bytes)
{
    Result result;
    const int fd = openNew(folder, name, &result.path);
    if (fd < 0) {
        result.errorCode = errno;
        return result;
    }
    result.ok = writeAll(fd, bytes);
    result.errorCode = result.ok ? 0 : errno;
    if (::close(fd) != 0 && result.ok) {
        result.ok = false;
        result.errorCode = errno;
    }
    // A file that did not get its lines is no backup: an empty one would pass for one.
    if (!result.ok)
        ::unlink(QFile::encodeName(result.path).constData());
    return result;
}
} // namespace

Result write(const QString& folder, const QString& name, const QList<QStringList>& rows)
{
    // The whole text's size first: thousands of lines go in without the text growing again.
    qsizetype size = 0;
    for (const QStringList& row : rows) {
        for (const QString& field : row)
            size += field.size() + 1;
    }
    QString text;
    text.reserve(size + 128);
    appendLine(text, header());
    for (const QStringList& row : rows)
        appendLine(text, row);
    return writeNew(folder, name, text.toUtf8());
}

Result write(const QString& folder, const QString& name, qsizetype rows,
             const std::function<QStringView(qsizetype row, int field)>& field)
{
    const QByteArray end = lineEnd().toUtf8();
    QByteArray bytes = line(header());
    bytes.reserve(bytes.size() + rows * 48);
    for (qsizetype row = 0; row < rows; ++row) {
        for (int i = 0; i < kFields; ++i) {
            if (i > 0)
                bytes += '\t';
            SavedText::appendTabField(bytes, field(row, i));
        }
        bytes += end;
    }
    return writeNew(folder, name, bytes);
}

Result append(const QString& path, const QStringList& fields)
{
    Result result;
    result.path = path;
    // Never through a link, and never waiting on a pipe put in the file's place.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        result.errorCode = errno;
        return result;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        result.errorCode = EINVAL;
        return result;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // A line that does not go in whole is taken out again: the file keeps whole lines.
    const off_t before = ::lseek(fd, 0, SEEK_END);
    result.ok = writeAll(fd, line(fields));
    result.errorCode = result.ok ? 0 : errno;
    if (!result.ok && before >= 0) {
        int cut = 0;
        do
            cut = ::ftruncate(fd, before);
        while (cut != 0 && errno == EINTR);
        result.partLineLeft = cut != 0;
    }
    if (::close(fd) != 0 && result.ok) {
        result.ok = false;
        result.errorCode = errno;
    }
    return result;
}

bool removeIfNoEntry(const QString& path)
{
    const QByteArray headerOnly = line(header());
    // Judged by what it holds, read through no link and from no pipe put in its place.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    struct stat st {};
    // A byte more than the header is asked for: a file that gives it holds more.
    const bool headerAlone = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                             st.st_size == headerOnly.size() &&
                             file.read(headerOnly.size() + 1) == headerOnly;
    file.close();
    return headerAlone && ::unlink(QFile::encodeName(path).constData()) == 0;
}

QList<QStringList> read(const QString& path, bool* ok, QString* refusal)
{
    QList<QStringList> lines;
    const BoundedFile::Read file = BoundedFile::readGiven(path, BoundedFile::kTextBytes);
    if (ok)
        *ok = file.state == BoundedFile::State::Read;
    if (refusal)
        *refusal = file.refusal;
    if (file.state == BoundedFile::State::Read)
        lines = parse(file.bytes);
    return lines;
}

QList<QStringList> parse(const QByteArray& bytes)
{
    QList<QStringList> lines;
    // Backups are UTF-8; a file from an older machine may be Mac OS Roman, and its lines may
    // end in CR alone.
    for (const QString& text : SavedText::splitLines(SavedText::decode(bytes)))
        lines.append(text.split(QLatin1Char('\t')));
    return lines;
}

} // namespace BackupFile
