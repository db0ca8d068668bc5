/*
 * Gathers the values of one statement run. Each add method appends to m_values and returns the
 * object, so calls chain, and the size of m_values is the place of the next value, which also
 * picks its buffer in m_buffers. A text's value is made from a view of that buffer, so a row has
 * to be used before the next row's texts overwrite it.
 */
#include "store/RowValues.h"

#include <QStringEncoder>

#include <string_view>

RowValues& RowValues::text(QStringView text)
{
    // Empty text is bound as a view of "" with a valid pointer, and needs no buffer.
    if (text.isEmpty())
        return utf8(QByteArrayView(""));
    const size_t place = m_values.size();
    if (m_buffers.size() <= place)
        m_buffers.resize(place + 1);
    QByteArray& buffer = m_buffers[place];
    // Three bytes for each UTF-16 unit hold every text; the buffer keeps its room afterwards.
    buffer.resize(text.size() * 3);
    // Stateless: a lone surrogate at the end is not held back for a later call.
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    char* const end = encoder.appendToBuffer(buffer.data(), text);
    buffer.truncate(end - buffer.constData());
    m_values.emplace_back(QByteArrayView(buffer));
    return *this;
}

namespace {
template <typename Unit> std::optional<qint64> wholeOf(std::basic_string_view<Unit> text)
{
    const bool negative = !text.empty() && text.front() == Unit('-');
    const std::basic_string_view<Unit> number = text.substr(negative ? 1 : 0);
    // Eighteen digits stay below the qint64 limit of about 9.2e18, so the loop needs no overflow
    // check.
    if (number.empty() || number.size() > 18 || (number.size() > 1 && number.front() == Unit('0')))
        return std::nullopt;
    qint64 value = 0;
    for (const Unit c : number) {
        if (c < Unit('0') || c > Unit('9'))
            return std::nullopt;
        value = value * 10 + (c - Unit('0'));
    }
    if (value == 0 && negative)
        return std::nullopt; // "-0" stays text
    return negative ? -value : value;
}
} // namespace

std::optional<qint64> RowValues::plainWhole(QByteArrayView utf8)
{
    return wholeOf(std::string_view(utf8.data(), size_t(utf8.size())));
}

std::optional<qint64> RowValues::plainWhole(QStringView text)
{
    return wholeOf(std::u16string_view(text.utf16(), size_t(text.size())));
}

RowValues& RowValues::columnText(QStringView text, bool readsNumbers)
{
    // "12" goes in as a number; "012" fails plainWhole() and keeps its zero as text.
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
