#pragma once

// The two date texts that the store writes: SQL date ("2026-12-17") and SQL date-time
// ("2026-12-17 07:05:09").

#include <QDate>
#include <QDateTime>
#include <QString>

namespace Dates {

QString sqlDate(const QDate& date);
QString sqlDateTime(const QDateTime& when);

} // namespace Dates
