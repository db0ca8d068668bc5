#include "common/SavedText.h"

#include "common/BoundedFile.h"
#include "common/MacRoman.h"
#include "common/SpreadsheetText.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>

namespace SavedText {

QString decode(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError())
        return MacRoman::decode(bytes);
    return text;
}

QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text.at(at);
        if (c != u'\r' && c != u'\n')
            continue;
        lines << text.mid(start, at - start);
        if (c == u'\r' && at + 1 < text.size() && text.at(at + 1) == u'\n')
            ++at;
        start = at + 1;
    }
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

QStringList readLines(const QString& path, bool* ok)
{
    // A saved report is a plain file of bounded size: a pipe under its name is never waited on.
    const BoundedFile::Read file = BoundedFile::readGiven(path, BoundedFile::kTextBytes);
    const bool read = file.state == BoundedFile::State::Read;
    if (ok)
        *ok = read;
    return read ? splitLines(decode(file.bytes)) : QStringList();
}

void appendBlanking(QString& text, const QString& value, QStringView blanked)
{
    const qsizetype start = text.size();
    text += value;
    QChar* const end = text.data() + text.size();
    for (QChar* c = text.data() + start; c != end; ++c) {
        if (c->unicode() < u' ' && blanked.contains(*c))
            *c = QLatin1Char(' ');
    }
}

void appendTabFields(QString& text, const QStringList& fields)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            text += QLatin1Char('\t');
        appendBlanking(text, fields.at(i), u"\t\r\n");
    }
}

namespace {

// What a buffer collects before it goes to the file: a few large writes, little memory.
constexpr qsizetype kTabLinesPiece = 64 * 1024;

// Where a field's TAB is a blank too (a line's own TABs stay: they separate its fields).
enum class Within { Field, Line };

template <Within within> char blanked(char c)
{
    return (within == Within::Field && c == '\t') || c == '\r' || c == '\n' ? ' ' : c;
}

// Copies `cell` to `out`, blanked; whether a byte of it is beyond ASCII.
template <Within within = Within::Field> bool copyBlanked(QByteArrayView cell, char* out)
{
    uchar high = 0;
    for (const char c : cell) {
        high |= uchar(c);
        *out++ = blanked<within>(c);
    }
    return high & 0x80;
}

// Whether reading `cell` as QString::fromUtf8 reads it and writing that text back as UTF-8
// gives the same bytes: not where a sequence is not UTF-8 (the replacement character) or a
// byte-order mark begins it (dropped).
bool sameAsText(QByteArrayView cell)
{
    return cell.isValidUtf8() && !cell.startsWith("\xEF\xBB\xBF");
}

// Copies `field` to `out` a byte a character, blanked; false, with `out` partly written, when
// a character is beyond ASCII.
template <Within within = Within::Field> bool copyAscii(QStringView field, char* out)
{
    for (const QChar c : field) {
        if (c.unicode() >= 0x80)
            return false;
        *out++ = blanked<within>(char(c.unicode()));
    }
    return true;
}

// Room for `size` more bytes at the end of `text`, where they are to be written.
char* extend(QByteArray& text, qsizetype size)
{
    const qsizetype start = text.size();
    text.resize(start + size);
    return text.data() + start;
}

} // namespace

void appendTabField(QByteArray& line, QStringView field)
{
    const qsizetype start = line.size();
    // Most text is ASCII: a byte for each character, and no string made for it.
    if (copyAscii(field, extend(line, field.size())))
        return;
    line.resize(start);
    const QByteArray utf8 = field.toUtf8();
    copyBlanked(utf8, extend(line, utf8.size()));
}

void appendTabFieldUtf8(QByteArray& line, QByteArrayView cell)
{
    const qsizetype start = line.size();
    if (!copyBlanked(cell, extend(line, cell.size())) || sameAsText(cell))
        return;
    line.resize(start);
    appendTabField(line, QString::fromUtf8(cell));
}

TabLines::TabLines(QIODevice& device) : m_device(device)
{
    m_buffer.resize(2 * kTabLinesPiece);
    m_start = m_buffer.data();
}

char* TabLines::grow(qsizetype size)
{
    m_buffer.resize(std::max(2 * m_buffer.size(), m_used + size));
    m_start = m_buffer.data();
    return room(size);
}

void TabLines::putText(QStringView field)
{
    if (copyAscii(field, room(field.size())))
        return;
    m_used -= field.size();
    const QByteArray utf8 = field.toUtf8();
    copyBlanked(utf8, room(utf8.size()));
}

TabLines& TabLines::text(QStringView field, Form form)
{
    separate();
    if (form == Form::Spreadsheet && SpreadsheetText::quoted(field)) {
        putText(SpreadsheetText::cell(field.toString()));
        return ended();
    }
    if (form == Form::Spreadsheet && SpreadsheetText::marked(field))
        *room(1) = '\'';
    putText(field);
    return ended();
}

TabLines& TabLines::utf8(QByteArrayView cell, Form form)
{
    separate();
    if (form == Form::Spreadsheet && SpreadsheetText::quotedUtf8(cell)) {
        putText(SpreadsheetText::cell(QString::fromUtf8(cell)));
        return ended();
    }
    if (form == Form::Spreadsheet && SpreadsheetText::markedUtf8(cell))
        *room(1) = '\'';
    if (copyBlanked(cell, room(cell.size())) && !sameAsText(cell)) {
        m_used -= cell.size();
        putText(QString::fromUtf8(cell));
    }
    return ended();
}

TabLines& TabLines::written(QByteArrayView fields)
{
    separate();
    std::copy(fields.begin(), fields.end(), room(fields.size()));
    return ended();
}

bool TabLines::endLine()
{
    char* end = room(2);
    end[0] = '\r';
    end[1] = '\n';
    m_lineStarted = false;
    if (m_used >= kTabLinesPiece)
        flush();
    return !m_failed;
}

bool TabLines::flush()
{
    if (!m_failed && m_device.write(m_start, m_used) != m_used)
        m_failed = true;
    m_used = 0;
    return !m_failed;
}

bool openOwnerOnly(QFileDevice& file, QIODevice::OpenMode mode)
{
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // A plain file is created with the owner's permissions; a QSaveFile's working copy takes
    // the umask's (or the replaced file's) and is narrowed while still empty.
    auto* plain = qobject_cast<QFile*>(&file);
    const bool opened = plain ? plain->open(mode, owner) : file.open(mode);
    if (opened && file.setPermissions(owner))
        return true;
    // An unfinished QSaveFile discards its working copy when it goes.
    if (opened && plain)
        plain->close();
    return false;
}

QByteArray lineBytes(const QStringList& lines)
{
    qsizetype size = 0;
    for (const QString& line : lines)
        size += line.size() + 2;
    QByteArray bytes;
    bytes.reserve(size);
    for (const QString& line : lines) {
        const qsizetype start = bytes.size();
        // Most lines are ASCII: a byte for each character, and no string made for it.
        if (!copyAscii<Within::Line>(line, extend(bytes, line.size()))) {
            bytes.resize(start);
            const QByteArray utf8 = line.toUtf8();
            copyBlanked<Within::Line>(utf8, extend(bytes, utf8.size()));
        }
        bytes += "\r\n";
    }
    return bytes;
}

int writeBytes(const QString& path, std::initializer_list<QByteArrayView> pieces)
{
    // A save replaces the file under its name, and would write through a link there to
    // wherever it leads: a link, a pipe or a folder of that name is left as it is.
    if (!BoundedFile::refusalToWrite(path).isEmpty())
        return int(QFileDevice::OpenError);
    QSaveFile file(path);
    const auto failure = [&file] {
        return file.error() != QFileDevice::NoError ? int(file.error()) : 1;
    };
    if (!openOwnerOnly(file))
        return failure();
    for (const QByteArrayView piece : pieces) {
        if (file.write(piece.data(), piece.size()) != piece.size())
            return failure();
    }
    if (!file.commit())
        return failure();
    return 0;
}

int writeLines(const QString& path, const QStringList& lines)
{
    return writeBytes(path, {lineBytes(lines)});
}

} // namespace SavedText
