#include "common/Dates.h"

#include <QLocale>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <numeric>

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
    if (clockSource())
        return clockSource()().date();
    // Making the clock's moment a local date and time reads the zone each time, which a run
    // that dates thousands of rows would pay for each row. The date is kept for up to a second
    // within its own day and zone: the date of a moment a second ago, under the zone it had.
    struct Day {
        qint64 read = 0;
        qint64 from = 0;
        qint64 until = 0;
        bool zoned = false; // TZ set, and to `zone`
        QByteArray zone;
        QDate date;
    };
    thread_local Day day;
    const qint64 moment = QDateTime::currentMSecsSinceEpoch();
    const char* zone = std::getenv("TZ");
    const bool kept = day.date.isValid() && moment >= day.read && moment < day.read + 1000 &&
                      moment >= day.from && moment < day.until && (zone != nullptr) == day.zoned &&
                      (!zone || day.zone == QByteArrayView(zone));
    if (!kept) {
        day.date = QDateTime::fromMSecsSinceEpoch(moment).date();
        day.read = moment;
        day.from = day.date.startOfDay().toMSecsSinceEpoch();
        day.until = day.date.addDays(1).startOfDay().toMSecsSinceEpoch();
        day.zoned = zone != nullptr;
        day.zone = zone ? QByteArray(zone) : QByteArray();
    }
    return day.date;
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
    // Runs date thousands of rows with one day: its text is made once (a shared copy after).
    thread_local QDate last;
    thread_local QString text;
    if (date != last || text.isNull()) {
        text = date.toString(QStringLiteral("yyyy-MM-dd"));
        last = date;
    }
    return text;
}

QString sqlDateTime(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString sqlTime(const QTime& time)
{
    if (!time.isValid())
        return {};
    const auto two = [](int n) { return std::array{QChar(u'0' + n / 10), QChar(u'0' + n % 10)}; };
    const auto h = two(time.hour()), m = two(time.minute()), s = two(time.second());
    const QChar text[] = {h[0], h[1], u':', m[0], m[1], u':', s[0], s[1]};
    return QString(text, qsizetype(std::size(text)));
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

std::optional<std::pair<QTime, QTime>> repeatedTimes(const QDate& day)
{
    if (!day.isValid())
        return std::nullopt;
    qint64 lo = day.startOfDay().toSecsSinceEpoch();
    qint64 hi = day.addDays(1).startOfDay().toSecsSinceEpoch();
    const auto offset = [](qint64 at) { return QDateTime::fromSecsSinceEpoch(at).offsetFromUtc(); };
    const int before = offset(lo);
    const int after = offset(hi);
    if (after >= before)
        return std::nullopt;
    // The first second of the later offset: there the clock goes back.
    while (hi - lo > 1) {
        const qint64 mid = lo + (hi - lo) / 2;
        (offset(mid) == before ? lo : hi) = mid;
    }
    const QTime from = QDateTime::fromSecsSinceEpoch(hi).time();
    const QTime to = from.addSecs(before - after);
    // Times repeated past midnight belong to the next day's own reckoning.
    return std::pair{from, to > from ? to : QTime(23, 59, 59, 999)};
}

std::vector<int> happenedOrder(const std::vector<QString>& texts,
                               const std::vector<qint64>& written)
{
    std::vector<int> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    bool moved = false;
    // Nearly every list holds one day or a few: each day is asked once.
    QStringView lastDay;
    std::optional<std::pair<QTime, QTime>> repeated;
    // The day of a row whose time came round twice, else an empty view.
    const auto repeatedDay = [&](const QString& text) -> QStringView {
        if (text.size() < 19 || text.at(10) != QLatin1Char(' '))
            return {};
        const QStringView day = QStringView(text).left(10);
        if (day != lastDay) {
            lastDay = day;
            repeated =
                repeatedTimes(QDate::fromString(day.toString(), QStringLiteral("yyyy-MM-dd")));
        }
        if (!repeated)
            return {};
        const QTime time = QTime::fromString(text.mid(11, 8), QStringLiteral("HH:mm:ss"));
        return time.isValid() && time >= repeated->first && time < repeated->second ? day
                                                                                    : QStringView();
    };
    size_t i = 0;
    while (i < texts.size()) {
        const QStringView day = repeatedDay(texts[i]);
        size_t end = i + 1;
        if (!day.isEmpty()) {
            while (end < texts.size() && repeatedDay(texts[end]) == day)
                ++end;
            const auto first = order.begin() + qsizetype(i);
            const auto last = order.begin() + qsizetype(end);
            const auto earlier = [&written](int a, int b) {
                return written[size_t(a)] < written[size_t(b)];
            };
            if (!std::is_sorted(first, last, earlier)) {
                std::stable_sort(first, last, earlier);
                moved = true;
            }
        }
        i = end;
    }
    return moved ? order : std::vector<int>();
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
