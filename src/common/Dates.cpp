#include "common/Dates.h"

namespace Dates {

QString sqlDate(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

QString sqlDateTime(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace Dates
