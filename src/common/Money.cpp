#include "common/Money.h"

#include <QList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace Money {

namespace {

// The span of the leading number in the text, as defined by the text-to-number rule.
struct NumberSpan {
    bool negative = false;
    QStringView whole;
    QStringView fraction;
};

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

NumberSpan scan(QStringView text)
{
    NumberSpan span;
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    if (i < text.size() && text[i] == QLatin1Char('-')) {
        span.negative = true;
        ++i;
    }
    const qsizetype wholeStart = i;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    span.whole = text.mid(wholeStart, i - wholeStart);
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        const qsizetype fracStart = ++i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
        span.fraction = text.mid(fracStart, i - fracStart);
    }
    return span;
}

constexpr Cents kMaxCents = std::numeric_limits<Cents>::max() / 10 - 10;
static_assert(kMaxCents == kMostCents, "typed money and stored money keep the same range");

} // namespace

double readNumber(QStringView text)
{
    const NumberSpan span = scan(text);
    if (span.whole.isEmpty() && span.fraction.isEmpty())
        return 0.0;
    // Counts are whole numbers: read digit by digit, exactly as the conversion would (every
    // whole number of up to 15 digits is a double), without building a text for it.
    if (span.fraction.isEmpty() && span.whole.size() <= 15) {
        qint64 whole = 0;
        for (QChar c : span.whole)
            whole = whole * 10 + (c.unicode() - '0');
        return span.negative ? -double(whole) : double(whole);
    }
    // A money text ("-12.50"): its digits copied as they stand and converted, correctly
    // rounded as the text's own conversion does, without making a text of them. Only longer
    // numbers, which might not fit a double, take the text's conversion.
    char digits[48];
    const qsizetype length = span.whole.size() + 2 + span.fraction.size();
    if (span.whole.size() <= 15 && length <= qsizetype(sizeof(digits))) {
        char* at = digits;
        *at++ = '0';
        for (QChar c : span.whole)
            *at++ = char(c.unicode());
        *at++ = '.';
        for (QChar c : span.fraction)
            *at++ = char(c.unicode());
        double value = 0.0;
        std::from_chars(digits, at, value);
        return span.negative ? -value : value;
    }
    QString number = span.whole.isEmpty() ? QStringLiteral("0") : span.whole.toString();
    if (!span.fraction.isEmpty())
        number += QLatin1Char('.') + span.fraction.toString();
    const double value = number.toDouble();
    return span.negative ? -value : value;
}

std::optional<qint64> readWhole(QStringView text)
{
    return whole<qint64>(readNumber(text));
}

qint64 clampedRead(QStringView text)
{
    constexpr qint64 exact = qint64(1) << 53;
    return std::clamp(clampedWhole<qint64>(readNumber(text)), -exact, exact);
}

Cents toCents(QStringView text)
{
    const NumberSpan span = scan(text);
    Cents cents = 0;
    for (QChar c : span.whole) {
        if (cents > kMaxCents / 10)
            break; // beyond any amount the program keeps: stay at the cap
        cents = cents * 10 + (c.unicode() - '0');
    }
    cents = cents > kMaxCents / 100 ? kMaxCents : cents * 100;
    const auto digit = [&](qsizetype i) {
        return i < span.fraction.size() ? Cents(span.fraction[i].unicode() - '0') : 0;
    };
    cents += digit(0) * 10 + digit(1);
    if (digit(2) >= 5)
        ++cents;
    return span.negative ? -cents : cents;
}

namespace {
QString format(Cents cents, bool zeroBeforePoint)
{
    const bool negative = cents < 0;
    const std::uint64_t magnitude =
        negative ? std::uint64_t(0) - std::uint64_t(cents) : std::uint64_t(cents);
    const std::uint64_t whole = magnitude / 100;
    const std::uint64_t part = magnitude % 100;
    // Written into one buffer and made a text once: a run formats an amount or two for each
    // of its entries.
    char text[32];
    char* at = text;
    if (negative)
        *at++ = '-';
    if (whole > 0 || zeroBeforePoint)
        at = std::to_chars(at, text + sizeof text, whole).ptr;
    *at++ = '.';
    *at++ = char('0' + part / 10);
    *at++ = char('0' + part % 10);
    return QString::fromLatin1(text, at - text);
}
} // namespace

QString text(Cents cents)
{
    return format(cents, false);
}

QString fixedText(Cents cents)
{
    return format(cents, true);
}

QString plainText(Cents cents)
{
    QString out = format(cents, true);
    while (out.endsWith(QLatin1Char('0')))
        out.chop(1);
    if (out.endsWith(QLatin1Char('.')))
        out.chop(1);
    return out == QLatin1String("-0") ? QStringLiteral("0") : out;
}

QString plainSum(QStringView sum, QStringView amount)
{
    return plainText(toCents(sum) + toCents(amount));
}

std::optional<Cents> parseAmount(QStringView text)
{
    const NumberSpan span = scan(text);
    // The whole text must be the amount: no blanks, no grouping, no third decimal.
    const qsizetype used = (span.negative ? 1 : 0) + span.whole.size() +
                           (span.fraction.isEmpty() ? 0 : 1 + span.fraction.size());
    if (span.whole.isEmpty() || span.fraction.size() > 2 || used != text.size() ||
        span.whole.size() > 13)
        return std::nullopt;
    return toCents(text);
}

QString groupedText(Cents cents)
{
    QString plain = text(cents);
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    const qsizetype firstDigit = plain.startsWith(QLatin1Char('-')) ? 1 : 0;
    for (qsizetype at = point - 3; at > firstDigit; at -= 3)
        plain.insert(at, QLatin1Char(','));
    return plain;
}

std::optional<Cents> parse(QStringView text)
{
    QStringView rest = text.trimmed();
    bool negative = false;
    bool dollar = false;
    bool sign = false;
    // The sign and the dollar mark, in either order, each at most once.
    while (!rest.isEmpty()) {
        const QChar c = rest.front();
        if (!sign && (c == QLatin1Char('-') || c == QLatin1Char('+'))) {
            sign = true;
            negative = c == QLatin1Char('-');
        } else if (!dollar && c == QLatin1Char('$')) {
            dollar = true;
        } else {
            break;
        }
        rest = rest.mid(1);
    }
    const qsizetype point = rest.indexOf(QLatin1Char('.'));
    const QStringView whole = point < 0 ? rest : rest.left(point);
    const QStringView fraction = point < 0 ? QStringView() : rest.mid(point + 1);
    if ((whole.isEmpty() && fraction.isEmpty()) || fraction.size() > 2)
        return std::nullopt;
    for (const QChar c : fraction) {
        if (!isDigit(c))
            return std::nullopt;
    }
    const QList<QStringView> groups = whole.split(QLatin1Char(','));
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const QStringView group = groups.at(i);
        // With commas: 1 to 3 digits first, then groups of exactly three.
        const bool sized = groups.size() == 1 ? true
                           : i == 0           ? !group.isEmpty() && group.size() <= 3
                                              : group.size() == 3;
        if (!sized || !std::all_of(group.begin(), group.end(), isDigit))
            return std::nullopt;
    }
    QString digits = whole.toString();
    digits.remove(QLatin1Char(','));
    // Beyond any amount the program keeps.
    if (digits.size() > 15)
        return std::nullopt;
    Cents cents = 0;
    for (const QChar c : digits)
        cents = cents * 10 + (c.unicode() - '0');
    cents *= 100;
    if (!fraction.isEmpty())
        cents += (fraction.at(0).unicode() - '0') * 10;
    if (fraction.size() == 2)
        cents += fraction.at(1).unicode() - '0';
    return negative ? -cents : cents;
}

std::optional<Cents> fromDouble(double dollars)
{
    const double cents = dollars * 100.0;
    // Compared as doubles, where kMostCents is near enough: what passes rounds well inside
    // the range of llround.
    if (!std::isfinite(cents) || std::fabs(cents) > double(kMostCents))
        return std::nullopt;
    return static_cast<Cents>(std::llround(cents));
}

std::optional<Cents> fromStoredText(QStringView text)
{
    // Money text as the program writes it reads the same either way, without the engine's
    // number conversion a run would pay for each account.
    if (const std::optional<Cents> plain = parseAmount(text))
        return plain;
    bool number = false;
    const double value = text.trimmed().toDouble(&number);
    if (!number)
        return toCents(text);
    const std::optional<Cents> cents = fromDouble(value);
    if (!cents)
        return std::nullopt;
    // Plain digits read exactly to the cent; an exponent form ("1e+06") only as the number.
    const bool plain = !text.contains(QLatin1Char('e'), Qt::CaseInsensitive);
    return plain ? toCents(text) : *cents;
}

std::optional<Cents> sum(Cents a, Cents b)
{
    Cents total = 0;
    if (__builtin_add_overflow(a, b, &total) || total > kMostCents || total < -kMostCents)
        return std::nullopt;
    return total;
}

double toDouble(Cents cents)
{
    return static_cast<double>(cents) / 100.0;
}

} // namespace Money
