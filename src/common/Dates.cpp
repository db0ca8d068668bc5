#include "common/Dates.h"

#include <QLocale>

namespace Dates {

QString sqlDate(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString sqlDateTime(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString longDate(const QDate& date)
{
    return QLocale().toString(date, QLocale::LongFormat);
}

QString longTime(const QTime& time)
{
    return QLocale().toString(time, QStringLiteral("h:mm:ss AP"));
}

} // namespace Dates
