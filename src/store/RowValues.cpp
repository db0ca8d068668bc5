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
