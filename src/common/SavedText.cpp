#include "common/SavedText.h"

#include "common/MacRoman.h"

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
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    const QByteArray bytes = opened ? file.readAll() : QByteArray();
    const bool read = opened && file.error() == QFileDevice::NoError;
    if (ok)
        *ok = read;
    return read ? splitLines(decode(bytes)) : QStringList();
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

char blanked(char c)
{
    return c == '\t' || c == '\r' || c == '\n' ? ' ' : c;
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
    char* out = extend(line, field.size());
    for (const QChar c : field) {
        if (c.unicode() >= 0x80) {
            line.resize(start);
            for (const char b : field.toUtf8())
                line += blanked(b);
            return;
        }
        *out++ = blanked(char(c.unicode()));
    }
}

void appendTabFieldUtf8(QByteArray& line, QByteArrayView cell)
{
    const qsizetype start = line.size();
    char* out = extend(line, cell.size());
    uchar high = 0;
    for (const char c : cell) {
        high |= uchar(c);
        *out++ = blanked(c);
    }
    // Beyond ASCII, bytes that QString::fromUtf8 would change are read through it.
    if ((high & 0x80) && (!cell.isValidUtf8() || cell.startsWith("\xEF\xBB\xBF"))) {
        line.resize(start);
        appendTabField(line, QString::fromUtf8(cell));
    }
}

TabLines::TabLines(QIODevice& device) : m_device(device)
{
    m_buffer.reserve(2 * kTabLinesPiece);
}

void TabLines::nextField()
{
    if (m_lineStarted)
        m_buffer += '\t';
    m_lineStarted = true;
}

TabLines& TabLines::text(QStringView field)
{
    nextField();
    appendTabField(m_buffer, field);
    return *this;
}

TabLines& TabLines::utf8(QByteArrayView cell)
{
    nextField();
    appendTabFieldUtf8(m_buffer, cell);
    return *this;
}

TabLines& TabLines::written(QByteArrayView fields)
{
    nextField();
    std::copy(fields.begin(), fields.end(), extend(m_buffer, fields.size()));
    return *this;
}

bool TabLines::endLine()
{
    char* end = extend(m_buffer, 2);
    end[0] = '\r';
    end[1] = '\n';
    m_lineStarted = false;
    if (m_buffer.size() >= kTabLinesPiece)
        flush();
    return !m_failed;
}

bool TabLines::flush()
{
    if (!m_failed && m_device.write(m_buffer) != m_buffer.size())
        m_failed = true;
    m_buffer.resize(0);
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

int writeLines(const QString& path, const QStringList& lines)
{
    QSaveFile file(path);
    const auto failure = [&file] {
        return file.error() != QFileDevice::NoError ? int(file.error()) : 1;
    };
    if (!openOwnerOnly(file))
        return failure();
    // One text for the whole file, made UTF-8 once.
    QString text;
    for (const QString& line : lines) {
        appendBlanking(text, line, u"\r\n");
        text += QLatin1String("\r\n");
    }
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit())
        return failure();
    return 0;
}

} // namespace SavedText
