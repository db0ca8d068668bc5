#include "common/SpreadsheetText.h"

#include <QRegularExpression>

namespace SpreadsheetText {

namespace {

bool startsFormula(const QString& value)
{
    if (value.isEmpty())
        return false;
    switch (value.front().unicode()) {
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

// A signed amount or number as the program writes one: "-3.25", "+1", "-1,250.00", "-$5".
bool isNumber(const QString& value)
{
    static const QRegularExpression number(
        QStringLiteral("^[-+]\\$?(\\d[\\d,]*(\\.\\d*)?|\\.\\d+)([eE][-+]?\\d+)?$"));
    return number.match(value).hasMatch();
}

} // namespace

QString cell(const QString& value)
{
    if (!startsFormula(value) || isNumber(value))
        return value;
    return QLatin1Char('\'') + value;
}

} // namespace SpreadsheetText
