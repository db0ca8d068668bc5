#pragma once

// The two date texts that the store writes: SQL date ("2026-12-17") and SQL date-time
// ("2026-12-17 07:05:09").

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace Dates {

// The clock every rule that depends on the time of day reads (register time warnings, entry
// times, today's date in new code); tests set it.
QDateTime now();
QDate today();
// Replaces the clock; empty restores the system's.
void setClock(std::function<QDateTime()> clock);
// Whether a clock other than the system's is set.
bool clockIsSet();

QString sqlDate(const QDate& date);
QString sqlDateTime(const QDateTime& when);
// The time of day as those texts end ("07:05:09"), written out digit by digit: the register
// dates an entry on every scan. Empty for a time that is not valid.
QString sqlTime(const QTime& time);
// The long date and time that report headings show, both in the forms of the user's language
// ("Thursday, April 7, 2022" and "11:32:05 AM"; "Donnerstag, 7. April 2022" and "11:32:05"): the
// language's long time form without its time zone. The C locale writes English hours.
QString longDate(const QDate& date);
QString longTime(const QTime& time);
// The system's short date and time forms ("4/7/22", "11:32 AM"), as labels and letters print
// the date.
QString shortDate(const QDate& date);
QString shortTime(const QTime& time);

// The wall-clock times that come round twice on a day, when summer time ends there: from the
// first of them up to, not including, the last. Nothing on any other day.
std::optional<std::pair<QTime, QTime>> repeatedTimes(const QDate& day);
// The order in which rows listed by their SQL date-time texts (in text order) happened: the
// same order, but rows within a repeated hour follow the order they were written in (their
// `written` ranks, such as rowids), since their texts cannot say which time round they came.
// Empty when every row stays where it is, as on all but one day of the year.
std::vector<int> happenedOrder(const std::vector<QString>& texts,
                               const std::vector<qint64>& written);

// The school year a day falls in, July to June, as its two years ("2021-2022" from 1 July
// 2021 to 30 June 2022); the year of the meal-benefit applications.
QString schoolYear(const QDate& day);
// The first of those two years.
int schoolYearStart(const QDate& day);

} // namespace Dates
