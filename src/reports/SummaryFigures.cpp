/*
 * Turns popup texts into the type letters, month numbers and track digits that summary queries
 * use, supplies the rows for those popups, and sums the money of listed summary rows. The totals
 * either read rows already in a ListControl or ask the store month by month. School-year order,
 * August first, is shared through kMonths and calendarMonth, so popup rows and year queries agree
 * on which calendar month a row means. Nothing is kept between calls, and money is added in whole
 * cents.
 */
#include "reports/SummaryFigures.h"

#include "app/App.h"
#include "common/ListControl.h"
#include "common/Money.h"
#include "store/KVB.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace SummaryFigures {

namespace {

// The order is more than display: calendarMonth and monthRow both count on August standing at row
// 0.
const char* const kMonths[12] = {"August",   "September", "October",  "November",
                                 "December", "January",   "February", "March",
                                 "April",    "May",       "June",     "July"};

// The month's calendar number from its row in school-year order.
int calendarMonth(int row)
{
    // Row 0 gives 7 % 12 + 1 = 8, August; row 5 gives 12 % 12 + 1 = 1, January, where the calendar
    // year turns.
    return (row + 7) % 12 + 1;
}

// The sums of the given columns over the rows whose type cell is the letter.
template <size_t N>
std::array<Money::Cents, N> columnSums(const ListControl& list, const QString& letter,
                                       const std::array<int, N>& columns)
{
    std::array<Money::Cents, N> sums{};
    // An unknown type has an empty letter, which would otherwise match rows whose type cell is
    // empty; it gets zero sums.
    if (letter.isEmpty())
        return sums;
    for (int row = 0; row < list.rowCount(); ++row) {
        if (list.cell(row, 0).compare(letter, Qt::CaseInsensitive) != 0)
            continue;
        for (size_t i = 0; i < N; ++i)
            sums[i] += Money::toCents(list.cell(row, columns[i]));
    }
    return sums;
}

} // namespace

TypeName typeOf(const QString& type)
{
    static const std::array<std::pair<const char*, TypeName>, 5> kTypes{{
        {"Lunch", {QStringLiteral("L"), QStringLiteral("Lunch Summary Report")}},
        {"Breakfast", {QStringLiteral("B"), QStringLiteral("Breakfast Summary Report")}},
        {"Snack", {QStringLiteral("S"), QStringLiteral("Snack Summary Report")}},
        {"Deposit", {QStringLiteral("D"), QStringLiteral("Deposit Summary Report")}},
        {"All", {QStringLiteral("A"), QStringLiteral("Money Summary Report")}},
    }};
    for (const auto& [word, name] : kTypes) {
        if (type.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return name;
    }
    return {};
}

QStringList schoolMonths()
{
    QStringList months;
    for (const char* month : kMonths)
        months << QLatin1String(month);
    return months;
}

QString wholeYear()
{
    return QStringLiteral("Entire School Year");
}

int monthRow(int month)
{
    // Undoes calendarMonth: 8 gives 12 % 12 = 0, and 1 gives 5.
    return (month + 4) % 12;
}

int monthNumber(const QString& month)
{
    if (month.compare(wholeYear(), Qt::CaseInsensitive) == 0)
        return 13;
    for (int row = 0; row < 12; ++row) {
        if (month.compare(QLatin1String(kMonths[row]), Qt::CaseInsensitive) == 0)
            return calendarMonth(row);
    }
    return 0;
}

QString twoDigits(int month)
{
    return month ? QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')) : QString();
}

QStringList yearRows(int year)
{
    QStringList rows;
    // The given year lands at row 3, the row SummaryAdjustWnd falls back to when no summaries
    // window is open: 2030 gives 2027 to 2031.
    for (int offset = -3; offset <= 1; ++offset)
        rows << QString::number(year + offset);
    return rows;
}

QStringList trackRows()
{
    const class App& app = App();
    QStringList rows{QStringLiteral("All Entries")};
    for (size_t n = 1; n <= 6; ++n) {
        // Tracks not in use leave no gap, so a row's position is not its track number: with only 2
        // and 5 in use, track 5 stands at row 2. That is why trackNumber reads the digit from the
        // text.
        if (app.TrackNo[n] == 1)
            rows << QString::number(n) + QStringLiteral(" - ") + app.Tracks[n];
    }
    return rows;
}

QString trackNumber(const QString& track)
{
    const QChar first = track.isEmpty() ? QChar() : track.at(0);
    if (first.toUpper() == QLatin1Char('A'))
        return QStringLiteral("0");
    if (first >= QLatin1Char('1') && first <= QLatin1Char('6'))
        return QString(first);
    return QString();
}

QString mealMoney(const ListControl& list, qint64 kind)
{
    if (list.rowCount() == 0)
        return QString();
    static const char* const kLetters[] = {"", "L", "B", "S"};
    // A kind outside 1 to 3 gets no letter, so a filled list then yields fourteen zero sums, not
    // an empty text.
    const QString letter = kind >= 1 && kind <= 3 ? QLatin1String(kLetters[kind]) : QString();
    const std::array<int, 14> columns{5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    QString text;
    for (const Money::Cents sum : columnSums(list, letter, columns))
        text += Money::text(sum) + QLatin1Char(':');
    return text;
}

QString depositMoney(const ListControl& list)
{
    // The order is part of the result: column 18 comes ahead of 17.
    const std::array<int, 12> columns{6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 18, 17};
    QStringList fields;
    for (const Money::Cents sum : columnSums(list, QStringLiteral("D"), columns))
        fields << Money::text(sum);
    return fields.join(QLatin1Char(':'));
}

MealMoney mealCharges(const ListControl& list, qint64 kind, const QHash<QString, QString>& charged,
                      const std::array<QString, 11>& prices, const QString& milkPrice)
{
    MealMoney money;
    static const char* const kLetters[] = {"", "L", "B", "S"};
    if (kind < 1 || kind > 3)
        return money;
    const QLatin1String letter(kLetters[kind]);
    // A count priced as the summary always priced it: the price in cents times the count.
    const auto priced = [](const QString& price, const QString& count) {
        // Each row and category is rounded to the cent before it is summed: 285 cents times 12
        // gives 3420.
        return Money::Cents(std::llround(double(Money::toCents(price)) * Money::readNumber(count)));
    };
    for (int row = 0; row < list.rowCount(); ++row) {
        if (list.cell(row, 0).compare(letter, Qt::CaseInsensitive) != 0)
            continue;
        // Added ahead of the branch below, because this money belongs to the row whether or not
        // its meals kept their charges.
        money.cents[10] += Money::toCents(list.cell(row, 18));
        const std::optional<KVB::Charges> kept =
            KVB::ReadCharged(charged.value(list.rowTag(row).toString()));
        if (kept) {
            for (size_t c = 0; c < KVB::kChargedFields; ++c)
                money.cents[c] += (*kept)[c];
            // Without this, a row would count twice, once as charged and once at the present
            // prices.
            continue;
        }
        ++money.pricedNow;
        // The statuses lie in columns 6 to 14 and milk in 15, so a price's index is its column
        // less 6.
        for (size_t c = 0; c < 9; ++c)
            money.cents[c] += priced(prices[c], list.cell(row, 6 + int(c)));
        money.cents[9] += priced(milkPrice, list.cell(row, 15));
    }
    return money;
}

void yearRows(KVB& store, const QStringList& types, const QString& year, const QString& track,
              ListControl& list)
{
    const qint64 first = Money::clampedRead(year);
    for (int row = 0; row < 12; ++row) {
        const int month = calendarMonth(row);
        // For year 2030, August to December are asked in 2030 and January to July in 2031.
        const QString calendarYear = QString::number(month >= 8 ? first : first + 1);
        for (const QString& type : types) {
            // Rows may be dated with a one-digit month or a two-digit one, as the list finds.
            const int before = list.rowCount();
            store.GetSummary(type, QString::number(month), calendarYear, track, list);
            // An unchanged row count means the one-digit spelling found nothing; only then is "03"
            // tried after "3". From October on both spellings are the same.
            if (list.rowCount() == before && month < 10)
                store.GetSummary(type, twoDigits(month), calendarYear, track, list);
        }
    }
}

QString yearTrackSummary(KVB& store, const QString& type, const QString& year, const QString& track)
{
    const qint64 first = Money::clampedRead(year);
    std::array<qint64, 9> totals{};
    bool found = false;
    for (int row = 0; row < 12; ++row) {
        const int month = calendarMonth(row);
        const QString answer = store.GetTrackSummary(
            type, QString::number(month), QString::number(month >= 8 ? first : first + 1), track);
        const QStringList fields = answer.split(QStringLiteral("*:*"));
        // A full answer opens with the separator, so splitting leaves an empty part 0 and the nine
        // totals at 1 to 9; a shorter one counts as a month without rows.
        if (fields.size() < 10)
            continue;
        found = true;
        for (size_t i = 0; i < totals.size(); ++i)
            totals[i] += Money::clampedRead(fields.at(qsizetype(i) + 1));
    }
    if (!found)
        return QStringLiteral("0");
    QString text;
    for (const qint64 total : totals)
        text += QStringLiteral("*:*") + QString::number(total);
    return text;
}

QString wholeText(double value)
{
    constexpr double kLimit = 9e15;
    // The clamp comes first because llround has no defined result beyond the range of long long.
    // Halves round away from zero: 2.5 gives 3, while 0.4 gives 0 and so an empty text.
    const long long whole = std::llround(std::clamp(value, -kLimit, kLimit));
    return whole == 0 ? QString() : QString::number(whole);
}

} // namespace SummaryFigures
