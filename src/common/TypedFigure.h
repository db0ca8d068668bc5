#pragma once

// The check of a figure typed into a form before it is stored: a count is a whole number, an
// amount plain money text. A refusal names the field, so the user knows what to mend.

#include <QString>
#include <QStringView>

namespace TypedFigure {

// Whether a figure may be below zero (an adjustment that takes meals or money away).
enum class Sign { ZeroOrMore, Any };

// Empty when the text is a whole number (at most nine digits, a leading minus only with
// Sign::Any); otherwise the message that refuses it, naming the field by its caption.
QString countRefusal(const QString& caption, QStringView text, Sign sign);

// Empty when the text is plain money text (Money::parseAmount's, ".75" included; not below
// zero with Sign::ZeroOrMore); otherwise the message that refuses it.
QString amountRefusal(const QString& caption, QStringView text, Sign sign);

} // namespace TypedFigure
