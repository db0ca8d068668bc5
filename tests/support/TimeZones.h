#pragma once

// Date tests run under time zones on either side of UTC, at hours when the local day is not
// the day in UTC: noon in Auckland (13 hours ahead in March) is 23:00 of the day before in
// UTC, and 20:30 in New York (4 hours behind) is past midnight there. Each test sets the
// zone and the clock it needs; nothing depends on the machine's zone or the hour it runs at.

#include <QByteArray>
#include <QDateTime>
#include <ctime>

// TZ for the whole process while it lives: the C library, which Qt asks for every local
// time, reads it again at once. What was there before comes back afterwards.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
        : m_had(qEnvironmentVariableIsSet("TZ")), m_before(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_had)
            qputenv("TZ", m_before);
        else
            qunsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    bool m_had;
    QByteArray m_before;
};

// A zone and a local time of day at which its day and UTC's differ.
struct ZoneAndHour {
    const char* zone;
    QTime at;
};
inline const ZoneAndHour kZonesApartFromUtc[] = {
    {"Pacific/Auckland", QTime(12, 0)},
    {"America/New_York", QTime(20, 30)},
};

// The moment given in UTC, as the local clock shows it.
inline QDateTime utc(const QDate& day, const QTime& time)
{
    return QDateTime(day, time, Qt::UTC).toLocalTime();
}
