#include "common/SpreadsheetText.h"

#include <QRegularExpression>

namespace SpreadsheetText {

namespace {

bool formulaStart(char16_t first)
{
    switch (first) {
    case u'=':
    case u'+':
    case u'-':
    case u'@':
    case u'\t':
    case u'\r':
        return true;
    default:
        return false;
    }
}

bool startsFormula(const QString& value)
{
    return !value.isEmpty() && formulaStart(value.front().unicode());
}

// A signed amount or number as the program writes one: "-3.25", "+1", "-1,250.00", "-$5".
bool isNumber(const QString& value)
{
    static const QRegularExpression number(
        QStringLiteral("^[-+]\\$?(\\d[\\d,]*(\\.\\d*)?|\\.\\d+)([eE][-+]?\\d+)?$"));
    return number.match(value).hasMatch();
}

// isNumber for a value of ASCII characters only, without the expression: the same pattern
// matched a character at a time (its parts never compete for a character, so no choice is
// ever undone), the end taken as the expression's end is, also before a final line feed.
template <typename Char> bool isAsciiNumber(const Char* at, const Char* end)
{
    const auto digit = [](Char c) { return c >= Char('0') && c <= Char('9'); };
    const auto digits = [&] {
        const Char* from = at;
        while (at != end && digit(*at))
            ++at;
        return at != from;
    };
    if (at != end && end[-1] == Char('\n'))
        --end;
    if (at == end || (*at != Char('-') && *at != Char('+')))
        return false;
    ++at;
    if (at != end && *at == Char('$'))
        ++at;
    if (at != end && digit(*at)) {
        while (at != end && (digit(*at) || *at == Char(',')))
            ++at;
        if (at != end && *at == Char('.')) {
            ++at;
            digits();
        }
    } else if (at != end && *at == Char('.')) {
        ++at;
        if (!digits())
            return false;
    } else {
        return false;
    }
    if (at != end && (*at == Char('e') || *at == Char('E'))) {
        ++at;
        if (at != end && (*at == Char('-') || *at == Char('+')))
            ++at;
        if (!digits())
            return false;
    }
    return at == end;
}

template <typename Char> bool ascii(const Char* at, const Char* end)
{
    for (; at != end; ++at) {
        if (char16_t(*at) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

QString cell(const QString& value)
{
    if (quoted(value)) {
        QString inner = value;
        return QLatin1Char('"') + inner.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
               QLatin1Char('"');
    }
    if (!startsFormula(value) || isNumber(value))
        return value;
    return QLatin1Char('\'') + value;
}

bool quoted(QStringView value)
{
    return value.startsWith(u'"');
}

bool quotedUtf8(QByteArrayView cell)
{
    // Reading drops a byte-order mark that begins the cell.
    if (cell.startsWith("\xEF\xBB\xBF"))
        return quoted(QString::fromUtf8(cell));
    return cell.startsWith('"');
}

bool marked(QStringView value)
{
    if (value.isEmpty() || !formulaStart(value.front().unicode()))
        return false;
    const char16_t* const begin = value.utf16();
    const char16_t* const end = begin + value.size();
    if (ascii(begin, end))
        return !isAsciiNumber(begin, end);
    return !isNumber(value.toString());
}

bool markedUtf8(QByteArrayView cell)
{
    if (cell.isEmpty())
        return false;
    const auto first = uchar(cell.front());
    // Reading drops a byte-order mark that begins the cell; any other byte beyond ASCII
    // begins a letter (or a replacement character), never a formula.
    if (first == 0xEF)
        return marked(QString::fromUtf8(cell));
    if (!formulaStart(first))
        return false;
    if (ascii(cell.begin(), cell.end()))
        return !isAsciiNumber(cell.begin(), cell.end());
    return marked(QString::fromUtf8(cell));
}

} // namespace SpreadsheetText
