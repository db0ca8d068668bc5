#include "lists/ListFile.h"

#include "common/FileTypes.h"
#include "common/Paths.h"
#include "common/Prompt.h"
#include "common/SavedText.h"
#include "common/SpreadsheetText.h"

#include <algorithm>

namespace {
constexpr qsizetype kBufferBytes = 64 * 1024;
} // namespace

QString ListFile::ask(const QString& suggestedName)
{
    Prompt::FileRequest request;
    request.suggestedName = suggestedName;
    request.folder = Paths::documentsFolder();
    request.filter = FileTypes::filter({FileTypes::txt()});
    return Prompt::saveFile(request);
}

bool ListFile::open(const QString& path, Mode mode)
{
    m_failed = false;
    m_buffer.clear();
    m_file.setFileName(path);
    const QIODevice::OpenMode how = mode == Mode::Append
                                        ? QIODevice::WriteOnly | QIODevice::Append
                                        : QIODevice::WriteOnly | QIODevice::Truncate;
    return SavedText::openOwnerOnly(m_file, how);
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

bool ListFile::writeLine(const QStringList& cells, Tabs tabs, Cells kind)
{
    if (m_failed)
        return false;
    m_line.resize(0);
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (tabs == Tabs::Between && i > 0)
            m_line += QLatin1Char('\t');
        m_line +=
            clean(kind == Cells::ForSpreadsheet ? SpreadsheetText::cell(cells.at(i)) : cells.at(i));
        if (tabs == Tabs::AfterEach)
            m_line += QLatin1Char('\t');
    }
    m_line += QLatin1String("\r\n");
    m_buffer += m_line.toUtf8();
    return m_buffer.size() < kBufferBytes || flushBuffer();
}

bool ListFile::flushBuffer()
{
    if (!m_failed && m_file.write(m_buffer) != m_buffer.size())
        m_failed = true;
    m_buffer.resize(0);
    return !m_failed;
}

bool ListFile::close()
{
    if (!m_file.isOpen())
        return false;
    const bool written = flushBuffer() && m_file.flush();
    m_file.close();
    return written && !m_failed;
}
