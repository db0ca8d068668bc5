/*
 * Judges typed figures and words the messages that turn them down. The two refusal functions
 * answer with an empty string for a good figure and do not hand back its value. money and notMoney
 * work as a pair: the first reads the text, the second explains a nullopt, and both ask
 * commaDecimals so that they agree on commas. amountRefusal goes through moneyText instead and
 * does not look at the locale.
 */
#include "common/TypedFigure.h"

#include "common/Money.h"

#include <QLocale>
#include <QRegularExpression>

namespace TypedFigure {

namespace {
// Plain money text as Money::parseAmount reads it, also without a digit before the point
// (".75", "-.50"), the form Money::text writes and stored prices have.
std::optional<Money::Cents> moneyText(QStringView text)
{
    const bool negative = text.startsWith(QLatin1Char('-'));
    const QStringView magnitude = negative ? text.mid(1) : text;
    if (!magnitude.startsWith(QLatin1Char('.')))
        return Money::parseAmount(text);
    // The zero goes between the sign and the point: "-.50" becomes "-0.50" and ".75" becomes
    // "0.75".
    const QString withZero =
        (negative ? QStringLiteral("-0") : QStringLiteral("0")) + magnitude.toString();
    return Money::parseAmount(withZero);
}
} // namespace

QString countRefusal(const QString& caption, QStringView text, Sign sign, const QString& outcome)
{
    // Nine digits hold any count a school reaches, and any sum of them stays exact.
    static const QRegularExpression counted(QStringLiteral("^[0-9]{1,9}$"));
    // Differs from the other pattern only in the optional minus; empty text fails both, as one
    // digit is the least.
    static const QRegularExpression signedCount(QStringLiteral("^-?[0-9]{1,9}$"));
    const bool any = sign == Sign::Any;
    if ((any ? signedCount : counted).match(text).hasMatch())
        return QString();
    return QStringLiteral("The ") + caption +
           (any ? QStringLiteral(" must be a whole number, such as 12 or -3. ")
                : QStringLiteral(" must be a whole number of 0 or more. ")) +
           outcome;
}

QString amountRefusal(const QString& caption, QStringView text, Sign sign)
{
    const std::optional<Money::Cents> cents = moneyText(text);
    const bool any = sign == Sign::Any;
    // Text that cannot be read and a negative amount under Sign::ZeroOrMore end in the same
    // message.
    if (cents && (any || *cents >= 0))
        return QString();
    return QStringLiteral("The ") + caption +
           (any ? QStringLiteral(" must be an amount such as 12.50 or -3.25, with at most two "
                                 "decimals and no commas. Nothing was saved.")
                : QStringLiteral(" must be an amount of 0 or more, such as 12.50, with at most "
                                 "two decimals and no commas. Nothing was saved."));
}

namespace {
bool commaDecimals()
{
    return QLocale().decimalPoint() == QLatin1String(",");
}
} // namespace

std::optional<Money::Cents> money(QStringView text)
{
    // Tested before parsing, since Money::parse takes commas as thousands separators: "1,250"
    // would be read as 1250 where the user may mean 1.25.
    if (commaDecimals() && text.contains(QLatin1Char(',')))
        return std::nullopt;
    return Money::parse(text);
}

// The examples follow the locale, so the message does not suggest "1,250.00" where money would
// refuse its comma.
QString notMoney(QStringView typed, const QString& what)
{
    return QStringLiteral("\"") + typed.toString() +
           QStringLiteral("\" is not an amount of money. Type the ") + what +
           (commaDecimals() ? QStringLiteral(" as, for example, 20 or 20.50, with a point.")
                            : QStringLiteral(" as, for example, 20, 20.50 or 1,250.00."));
}

} // namespace TypedFigure
