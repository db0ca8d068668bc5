#include "common/Dates.h"

#include <QLocale>

namespace {
std::function<QDateTime()>& clockSource()
{
    static std::function<QDateTime()> clock;
    return clock;
}
} // namespace

namespace Dates {

QDateTime now()
{
    return clockSource() ? clockSource()() : QDateTime::currentDateTime();
}

QDate today()
{
    return now().date();
}

void setClock(std::function<QDateTime()> clock)
{
    clockSource() = std::move(clock);
}

bool clockIsSet()
{
    return static_cast<bool>(clockSource());
}

QString sqlDate(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString sqlDateTime(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString shortDate(const QDate& date)
{
    return QLocale().toString(date, QLocale::ShortFormat);
}

QString longDate(const QDate& date)
{
    return QLocale().toString(date, QLocale::LongFormat);
}

namespace {
// A time format without its time-zone fields ("t" outside quotes) and the blanks beside them.
QString withoutZone(const QString& format)
{
    QString kept;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        kept += c;
    }
    return kept.simplified();
}
} // namespace

QString longTime(const QTime& time)
{
    const QLocale locale;
    const QString format = locale.language() == QLocale::C
                               ? QStringLiteral("h:mm:ss AP")
                               : withoutZone(locale.timeFormat(QLocale::LongFormat));
    return locale.toString(time, format);
}

QString shortTime(const QTime& time)
{
    return QLocale().toString(time, QLocale::ShortFormat);
}

int schoolYearStart(const QDate& day)
{
    return day.month() >= 7 ? day.year() : day.year() - 1;
}

QString schoolYear(const QDate& day)
{
    const int start = schoolYearStart(day);
    return QString::number(start) + QLatin1Char('-') + QString::number(start + 1);
}

} // namespace Dates
