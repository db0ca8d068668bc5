#include "common/BoundedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace BoundedFile {

Read read(const QString& path, qint64 limit)
{
    Read result;
    const QFileInfo info(path);
    if (!info.exists())
        return result;
    const QString name = QDir::toNativeSeparators(path);
    const QString kept = QStringLiteral(" It was not read. Move it out of ") +
                         QDir::toNativeSeparators(info.absolutePath()) +
                         QStringLiteral(" (or replace it by the right file) and start Platewell "
                                        "again.");
    // Only a plain file has an end: a device or a pipe under the name might never give one.
    if (!info.isFile()) {
        result.state = State::Refused;
        result.refusal = QStringLiteral("The file ") + name +
                         QStringLiteral(" is not a plain file but a device, a pipe or a "
                                        "folder.") +
                         kept;
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.state = State::Unreadable;
        result.refusal = QStringLiteral("The file ") + name +
                         QStringLiteral(" could not be read: ") + file.errorString() +
                         QLatin1Char('.');
        return result;
    }
    // The size is read, not believed: the file may grow while it is read.
    result.bytes = file.read(limit + 1);
    if (result.bytes.size() > limit) {
        result.bytes.clear();
        result.state = State::Refused;
        result.refusal = QStringLiteral("The file ") + name +
                         QStringLiteral(" is larger than any file of its kind (more than ") +
                         QString::number(limit / 1024) + QStringLiteral(" KB).") + kept;
        return result;
    }
    if (file.error() != QFileDevice::NoError) {
        result.bytes.clear();
        result.state = State::Unreadable;
        result.refusal = QStringLiteral("The file ") + name +
                         QStringLiteral(" could not be read: ") + file.errorString() +
                         QLatin1Char('.');
        return result;
    }
    result.state = State::Read;
    return result;
}

} // namespace BoundedFile
