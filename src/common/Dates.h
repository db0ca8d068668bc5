#pragma once

// The two date texts that the store writes: SQL date ("2026-12-17") and SQL date-time
// ("2026-12-17 07:05:09").

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <functional>

namespace Dates {

// The clock every rule that depends on the time of day reads (register time warnings, entry
// times, today's date in new code); tests set it.
QDateTime now();
QDate today();
// Replaces the clock; empty restores the system's.
void setClock(std::function<QDateTime()> clock);

QString sqlDate(const QDate& date);
QString sqlDateTime(const QDateTime& when);
// The system's short date ("4/7/22"), as labels and letters print it.
QString shortDate(const QDate& date);
// The long date and time that report headings show ("Thursday, April 7, 2022", "11:32:05 AM").
QString longDate(const QDate& date);
QString longTime(const QTime& time);

} // namespace Dates
