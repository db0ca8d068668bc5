#include "lists/ListFile.h"

#include "common/FileTypes.h"
#include "common/Paths.h"
#include "common/Prompt.h"

#include <algorithm>

QString ListFile::ask(const QString& suggestedName)
{
    Prompt::FileRequest request;
    request.suggestedName = suggestedName;
    request.folder = Paths::documentsFolder();
    request.filter = FileTypes::filter({FileTypes::txt()});
    return Prompt::saveFile(request);
}

bool ListFile::open(const QString& path, Mode mode, bool ownerOnly)
{
    m_failed = false;
    m_file.setFileName(path);
    const QIODevice::OpenMode how = mode == Mode::Append
                                        ? QIODevice::WriteOnly | QIODevice::Append
                                        : QIODevice::WriteOnly | QIODevice::Truncate;
    if (!ownerOnly)
        return m_file.open(how);
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // A new file is made owner-only as it is created; a chosen one is narrowed before the
    // first line goes in.
    return m_file.open(how, owner) && m_file.setPermissions(owner);
}

QString ListFile::clean(const QString& value)
{
    const auto breaking = [](QChar c) {
        return c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
    };
    if (std::none_of(value.begin(), value.end(), breaking))
        return value;
    QString out = value;
    std::replace_if(out.begin(), out.end(), breaking, QLatin1Char(' '));
    return out;
}

bool ListFile::writeLine(const QStringList& cells, Tabs tabs)
{
    if (m_failed)
        return false;
    QString line;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (tabs == Tabs::Between && i > 0)
            line += QLatin1Char('\t');
        line += clean(cells.at(i));
        if (tabs == Tabs::AfterEach)
            line += QLatin1Char('\t');
    }
    line += QLatin1String("\r\n");
    const QByteArray bytes = line.toUtf8();
    if (m_file.write(bytes) != bytes.size())
        m_failed = true;
    return !m_failed;
}

bool ListFile::close()
{
    if (!m_file.isOpen())
        return false;
    const bool flushed = m_file.flush();
    m_file.close();
    return flushed && !m_failed;
}
