#include "common/TextInputStream.h"

#include "common/BoundedFile.h"

#include <algorithm>

namespace {
constexpr qint64 kChunk = 64 * 1024;

// Windows-1252 from 0x80 to 0x9F, where Latin-1 has control characters that no roster means;
// the five bytes the code page leaves unused read as the replacement character.
constexpr char16_t kWindows1252[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

QString decode(QByteArrayView bytes)
{
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    // Windows-1252 is Latin-1 but for those 32 bytes.
    QString text = QString::fromLatin1(bytes);
    for (QChar& c : text) {
        if (c.unicode() >= 0x80 && c.unicode() < 0xA0)
            c = QChar(kWindows1252[c.unicode() - 0x80]);
    }
    return text;
}
} // namespace

bool TextInputStream::open(const QString& path)
{
    close();
    m_refusal.clear();
    QString why;
    const BoundedFile::State state = BoundedFile::open(m_file, path, BoundedFile::kTextBytes, &why);
    if (state == BoundedFile::State::Refused)
        m_refusal = why;
    return state == BoundedFile::State::Read;
}

void TextInputStream::close()
{
    m_file.close();
    m_buffer.clear();
    m_at = 0;
    m_started = false;
    m_failed = false;
    m_utf16.reset();
    m_utf8.reset();
}

bool TextInputStream::fill()
{
    if (m_failed || !m_file.isOpen())
        return false;
    QByteArray more = m_file.read(kChunk);
    if (!m_started && more.size() >= 2) {
        // A UTF-16 mark tells the byte order of the whole file.
        const bool little = more.startsWith("\xFF\xFE");
        if (little || more.startsWith("\xFE\xFF")) {
            m_utf16.emplace(little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
            m_utf8.emplace(QStringEncoder::Utf8);
            more.remove(0, 2);
        }
    }
    // Both keep their state across reads: a character whose units or bytes are split between
    // two reads is one character still.
    if (m_utf16)
        more = m_utf8->encode(QString(m_utf16->decode(more)));
    if (more.isEmpty() && m_utf16 && !m_file.atEnd())
        return fill();
    if (more.isEmpty()) {
        // An empty read at the end is no failure; anything else is.
        if (!m_file.atEnd() || m_file.error() != QFileDevice::NoError)
            m_failed = true;
        return false;
    }
    m_buffer.remove(0, m_at);
    m_at = 0;
    m_buffer.append(more);
    if (!m_started) {
        m_started = true;
        if (m_buffer.startsWith("\xEF\xBB\xBF"))
            m_at = 3;
    }
    return true;
}

bool TextInputStream::atEnd()
{
    while (m_at >= m_buffer.size()) {
        if (!fill())
            return true;
    }
    return false;
}

QString TextInputStream::readLine()
{
    qsizetype end = m_at;
    for (;;) {
        // Read through the bytes as they stand: a line is looked at once, never detached.
        const char* const bytes = m_buffer.constData();
        const char* const stop = bytes + m_buffer.size();
        end =
            std::find_if(bytes + end, stop, [](char c) { return c == '\r' || c == '\n'; }) - bytes;
        if (end < m_buffer.size())
            break;
        const qsizetype read = end - m_at;
        if (!fill()) {
            const QString line = decode(QByteArrayView(m_buffer).sliced(m_at));
            m_at = m_buffer.size();
            return line;
        }
        end = m_at + read;
    }
    const QString line = decode(QByteArrayView(m_buffer).sliced(m_at, end - m_at));
    m_at = end + 1;
    // CR LF is one line end, also where the two fall into different reads.
    if (m_buffer[end] == '\r' && (m_at < m_buffer.size() || fill()) && m_buffer[m_at] == '\n')
        ++m_at;
    return line;
}
