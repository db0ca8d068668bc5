#pragma once

// Money is whole cents inside the program. These functions are the only crossing between
// cents and the two outside forms: money text ("-#####.00", as stored in the text columns and
// shown on reports) and the floating-point balance columns.

#include <QString>
#include <QStringView>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>

namespace Money {

using Cents = std::int64_t;

// The text-to-number rule: the number written at the start of the text (optional minus,
// digits, optional "." and more digits; ".50" and "-.25" included), whatever follows ignored;
// anything else reads as 0. Leading blanks are skipped.
double readNumber(QStringView text);

// A number cut toward zero to a whole number of the type, as a plain conversion cuts it, or
// nullopt where a plain conversion is undefined: not a number, infinite, or beyond the type's
// range. Every number read from outside becomes a whole number through this or the next.
template <typename Whole> std::optional<Whole> whole(double number)
{
    static_assert(std::is_integral_v<Whole>);
    // The bounds as doubles: the lowest is exact (a power of two), and one past the highest
    // is exact too where the highest itself is not.
    constexpr double lowest = double(std::numeric_limits<Whole>::min());
    constexpr double pastHighest = (double(std::numeric_limits<Whole>::max() / 2) + 1.0) * 2.0;
    if (!((number > lowest - 1.0 || number == lowest) && number < pastHighest))
        return std::nullopt;
    return static_cast<Whole>(number);
}
// The same, with a number beyond the range held at its nearer end (not a number: 0).
template <typename Whole> Whole clampedWhole(double number)
{
    if (const std::optional<Whole> cut = whole<Whole>(number))
        return *cut;
    if (std::isnan(number))
        return 0;
    return number < 0 ? std::numeric_limits<Whole>::min() : std::numeric_limits<Whole>::max();
}
// The text's number (readNumber) as a whole number, the rule's 0 for text without one;
// nullopt when it lies beyond a qint64's range.
std::optional<qint64> readWhole(QStringView text);
// The same, held within plus or minus 2^53 (beyond, a double no longer tells whole numbers
// apart): for a count or a number whose use bounds it, and whose sums stay in range.
qint64 clampedRead(QStringView text);

// The same rule, read exactly to the cent (half a cent rounds away from zero).
Cents toCents(QStringView text);

// Money text: minus only when negative, no leading zero, always "." and two decimals.
// Zero is ".00", never "-.00".
QString text(Cents cents);
// The same with thousands separators ("-###,###.00"): "1,250.00".
QString groupedText(Cents cents);

// A typed amount read as money, or nullopt when the text is not wholly one: blanks around it,
// an optional sign and "$" (either order), digits (thousands commas allowed in groups of
// three), and up to two decimals. "$20" is 2000, "1,250.00" 125000, "-.5" -50.
std::optional<Cents> parse(QStringView text);

// The same with at least one digit before the point ("0.50", "-3.46", "0.00").
QString fixedText(Cents cents);

// A plain decimal number, as running sums are kept: no trailing zeros and no point for a whole
// amount ("12.5", "13.25", "7", "0", "-3.1").
QString plainText(Cents cents);
// A running sum grown by an amount, exactly to the cent, as plain text: plainText of the two
// texts' amounts added.
QString plainSum(QStringView sum, QStringView amount);

// A typed amount read strictly: an optional minus, digits, and at most two decimals after a
// point ("10", "12.5", "-3.25"); anything else (blanks, grouping, letters, empty) is nullopt.
std::optional<Cents> parseAmount(QStringView text);

// The largest amount, either way, that the program keeps: a sum of two such amounts stays
// within a Cents, and money text of one reads back the same.
inline constexpr Cents kMostCents = std::numeric_limits<Cents>::max() / 10 - 10;

// The floating-point columns hold dollars; these convert at that edge. A stored number that
// is no amount of money (not a number, infinite, or beyond kMostCents) is nullopt: another
// program's or a damaged file's value is refused, never wrapped into another amount.
std::optional<Cents> fromDouble(double dollars);
double toDouble(Cents cents);
// The amount of a stored number's text (money text, or a floating-point column's digits), or
// nullopt when the number is beyond kMostCents. Text that holds no number reads as 0.
std::optional<Cents> fromStoredText(QStringView text);
// Two amounts added, or nullopt when the sum is beyond kMostCents.
std::optional<Cents> sum(Cents a, Cents b);

} // namespace Money
