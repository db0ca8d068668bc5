#include "store/RowValues.h"

#include <QStringEncoder>

RowValues& RowValues::text(QStringView text)
{
    if (text.isEmpty())
        return utf8(QByteArrayView(""));
    const size_t place = m_values.size();
    if (m_buffers.size() <= place)
        m_buffers.resize(place + 1);
    QByteArray& buffer = m_buffers[place];
    // Three bytes for each UTF-16 unit hold every text; the buffer keeps its room afterwards.
    buffer.resize(text.size() * 3);
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    char* const end = encoder.appendToBuffer(buffer.data(), text);
    buffer.truncate(end - buffer.constData());
    m_values.emplace_back(QByteArrayView(buffer));
    return *this;
}

std::optional<qint64> RowValues::plainWhole(QStringView text)
{
    const qsizetype digits = text.size() - (text.startsWith(u'-') ? 1 : 0);
    if (digits < 1 || digits > 18)
        return std::nullopt;
    const QStringView number = text.right(digits);
    if (number.size() > 1 && number.front() == u'0')
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : number) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value == 0 && digits < text.size())
        return std::nullopt; // "-0" stays text
    return digits < text.size() ? -value : value;
}

RowValues& RowValues::columnText(QStringView text, bool readsNumbers)
{
    if (readsNumbers) {
        if (const std::optional<qint64> number = plainWhole(text))
            return integer(*number);
    }
    return this->text(text);
}

RowValues& RowValues::utf8(QByteArrayView bytes)
{
    m_values.emplace_back(bytes);
    return *this;
}

RowValues& RowValues::integer(qint64 number)
{
    m_values.emplace_back(number);
    return *this;
}

RowValues& RowValues::real(double number)
{
    m_values.emplace_back(number);
    return *this;
}

RowValues& RowValues::null()
{
    m_values.emplace_back();
    return *this;
}
