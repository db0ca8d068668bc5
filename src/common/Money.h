#pragma once

// Money is whole cents inside the program. These functions are the only crossing between
// cents and the two outside forms: money text ("-#####.00", as stored in the text columns and
// shown on reports) and the floating-point balance columns.

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace Money {

using Cents = std::int64_t;

// The text-to-number rule: the number written at the start of the text (optional minus,
// digits, optional "." and more digits; ".50" and "-.25" included), whatever follows ignored;
// anything else reads as 0. Leading blanks are skipped.
double readNumber(QStringView text);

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

// The floating-point columns hold dollars; these convert at that edge.
Cents fromDouble(double dollars);
double toDouble(Cents cents);

} // namespace Money
