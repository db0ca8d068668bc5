/*
 * Writes tab-separated text through a line writer that sits on one QFile. open() creates the
 * writer and close() drops it, so lines() and writeLine() work only between the two. The result of
 * close() tells whether the buffered lines reached the file.
 */
#include "lists/ListFile.h"

#include "common/BoundedFile.h"
#include "common/FileTypes.h"
#include "common/Paths.h"
#include "common/Prompt.h"
#include "common/SavedText.h"

#include <algorithm>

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
    m_lines.reset();
    m_refusal.clear();
    // Never through a link (it could lead out of the folder), never into a pipe.
    if (!BoundedFile::openToWrite(m_file, path, &m_refusal,
                                  mode == Mode::Append ? BoundedFile::Write::AtEnd
                                                       : BoundedFile::Write::Whole)) {
        // Only a link or something else than a plain file under the name is named.
        if (BoundedFile::refusalToWrite(path).isEmpty())
            m_refusal.clear();
        // refusal() can be empty here too, so the result alone tells success from failure.
        return false;
    }
    m_lines = std::make_unique<SavedText::TabLines>(m_file);
    return true;
}

QString ListFile::clean(const QString& value)
{
    const auto breaking = [](QChar c) {
        return c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
    };
    if (std::none_of(value.begin(), value.end(), breaking))
        return value;
    // Each breaking character becomes one blank: a CR LF pair leaves two, and the length stays the
    // same.
    QString out = value;
    std::replace_if(out.begin(), out.end(), breaking, QLatin1Char(' '));
    return out;
}

bool ListFile::writeLine(const QStringList& cells, Tabs tabs, Cells kind)
{
    SavedText::TabLines* out = lines(tabs);
    if (!out)
        return false;
    const auto form = kind == Cells::ForSpreadsheet ? SavedText::TabLines::Form::Spreadsheet
                                                    : SavedText::TabLines::Form::Exact;
    for (const QString& cell : cells)
        out->text(cell, form);
    return out->endLine();
}

SavedText::TabLines* ListFile::lines(Tabs tabs)
{
    // Set at each call, since one writer serves both layouts.
    if (m_lines)
        m_lines->setSeparator(tabs == Tabs::AfterEach ? SavedText::TabLines::Separator::AfterEach
                                                      : SavedText::TabLines::Separator::Between);
    return m_lines.get();
}

bool ListFile::close()
{
    if (!m_file.isOpen() || !m_lines)
        return false;
    // The writer's buffer goes into the file before the file's own is flushed.
    const bool written = m_lines->flush() && m_file.flush();
    // The writer works on m_file, so it goes before the file closes.
    m_lines.reset();
    m_file.close();
    return written;
}
