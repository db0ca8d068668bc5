#pragma once

// The check of a figure typed into a form before it is stored: a count is a whole number, an
// amount plain money text. A refusal names the field, so the user knows what to mend.

#include "common/Money.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace TypedFigure {

// Whether a figure may be below zero (an adjustment that takes meals or money away).
enum class Sign { ZeroOrMore, Any };

// Empty when the text is a whole number (at most nine digits, a leading minus only with
// Sign::Any); otherwise the message that refuses it, naming the field by its caption and
// ending with what became of the form ("Nothing was saved.").
QString countRefusal(const QString& caption, QStringView text, Sign sign,
                     const QString& outcome = QStringLiteral("Nothing was saved."));

// Empty when the text is plain money text (Money::parseAmount's, ".75" included; not below
// zero with Sign::ZeroOrMore); otherwise the message that refuses it.
QString amountRefusal(const QString& caption, QStringView text, Sign sign);

// An amount of money as a person types it, read whole (Money::parse: "20", "20.50",
// "$1,250.00"), or nullopt. Where the user's language writes decimals with a comma, any comma
// is refused too: "1,250" may mean either 1.25 or 1250 there.
std::optional<Money::Cents> money(QStringView text);

// The message that refuses typed money that money() does not read, quoting it and naming what
// it was typed for ("deposit", "cash tendered"), with examples of what is read.
QString notMoney(QStringView typed, const QString& what);

} // namespace TypedFigure
