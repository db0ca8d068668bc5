// Money and figure parsing: the text-to-number rule and its whole-number and cent forms, typed
// amounts, and the checks of typed figures, on any text.

#include "common/Money.h"
#include "common/TypedFigure.h"

#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const double number = Money::readNumber(text);
    Money::whole<int>(number);
    Money::clampedWhole<qint64>(number);
    Money::readWhole(text);
    Money::clampedRead(text);
    const Money::Cents cents = Money::toCents(text);
    Money::text(cents);
    Money::groupedText(cents);
    Money::plainText(cents);
    Money::plainSum(text, text);
    if (const auto parsed = Money::parse(text))
        Money::fixedText(*parsed);
    Money::parseAmount(text);
    if (const auto stored = Money::fromDouble(number))
        Money::sum(*stored, cents);
    if (const auto stored = Money::fromStoredText(text))
        Money::sum(*stored, -cents);
    TypedFigure::countRefusal(QStringLiteral("Count"), text, TypedFigure::Sign::Any);
    TypedFigure::amountRefusal(QStringLiteral("Amount"), text, TypedFigure::Sign::ZeroOrMore);
    return 0;
}
