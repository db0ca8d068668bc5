// The Summaries rows: one per posted report run or adjustment, written from a summary field
// text and read back by type, month and track.

#include "store/KVB.h"

#include "common/Money.h"
#include "store/StoreNotices.h"

#include <QDate>

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <numeric>

namespace {

// The columns in the order of the values of a summary field text: Track stands before
// AlaCarte there, unlike in the table.
const char* const kSummaryColumns[] = {"Type",  "Date",     "FW",     "RW",     "PW",    "AW",
                                       "Free",  "Reduced",  "R2",     "Pay1",   "Pay2",  "Pay3",
                                       "Adult", "CG",       "AG",     "Milk",   "Meals", "Total",
                                       "Track", "AlaCarte", "Adjust", "Charged"};
constexpr int kTrackValue = 18;

// The column values of a summary field text, in the order of kSummaryColumns.
QVariantList summaryValues(const QString& record)
{
    const QStringList values = record.split(QLatin1Char('*'));
    QVariantList params;
    for (int i = 0; i < int(std::size(kSummaryColumns)); ++i) {
        // A value missing at the end is empty text; the track is the number its text spells.
        const QString value = values.value(i);
        if (i == kTrackValue)
            params << Money::clampedRead(value);
        else
            params << (value.isNull() ? QStringLiteral("") : value);
    }
    return params;
}

} // namespace

QString KVB::ChargedText(const Charges& charges)
{
    QStringList amounts;
    for (const Money::Cents cents : charges)
        amounts << Money::plainText(cents);
    return amounts.join(QLatin1Char(':'));
}

std::optional<KVB::Charges> KVB::ReadCharged(const QString& text)
{
    const QStringList amounts = text.split(QLatin1Char(':'));
    if (amounts.size() != qsizetype(kChargedFields))
        return std::nullopt;
    Charges charges{};
    for (size_t c = 0; c < kChargedFields; ++c) {
        const std::optional<Money::Cents> cents = Money::parseAmount(amounts.at(qsizetype(c)));
        if (!cents)
            return std::nullopt;
        charges[c] = *cents;
    }
    return charges;
}

namespace {

// The columns a summary row counts its meals in (the nine categories, then milk), and the
// eligibility letter History keeps for each of the nine: R2 is written "R", the three pay
// statuses "P", the adult guest "A".
const QString kCountColumns =
    QStringLiteral("Free, Reduced, R2, Pay1, Pay2, Pay3, Adult, CG, AG, Milk");
constexpr int kCounts = int(KVB::kChargedFields);
constexpr char kLetters[kCounts - 1] = {'F', 'R', 'R', 'P', 'P', 'P', 'A', 'C', 'A'};

// What the History rows of one day say its meals were charged, against what the day's summary
// rows count. The meals of a kind and letter (or the day's milks, whatever the register) are a
// bucket: History prices it when it holds as many rows as the summary rows count meals in it,
// and either all of them charged alike (each meal then costs that) or all of them counted in
// one category of one row (which then cost their sum). Anything else, such as two prices
// under one letter or a meal History lost, leaves the bucket unpriced.
class DayCharges {
public:
    // The day as its rows write it (before any time: "2024-03-05", or "2024-3-5" in older
    // files). nullopt when a table could not be read.
    static std::optional<DayCharges> read(DbConnection& db, const QDate& day, const QString& date)
    {
        DayCharges charges;
        // The whole reports of the day count its meals; adjustments have no History rows.
        const SqlQuery summaries = onDay(QStringLiteral("Date"), day, date);
        const auto rows = db.select(QStringLiteral("SELECT rowid, Type, ") + kCountColumns +
                                        QStringLiteral(" FROM Summaries WHERE ") + summaries.sql +
                                        QStringLiteral(" AND Type IN ('L', 'B', 'S') AND "
                                                       "Track < 1 AND "
                                                       "trim(coalesce(Adjust, '')) = ''"),
                                    summaries.params);
        if (!rows)
            return std::nullopt;
        for (const auto& row : rows->rows()) {
            const QString rowid = row.at(0).toString();
            const QString type = row.at(1).toString();
            for (int c = 0; c < kCounts; ++c) {
                const qint64 count = Money::clampedRead(row.at(size_t(c) + 2).toString());
                if (count > 0)
                    charges.m_buckets[bucketOf(type, c)].count(rowid, c, count);
            }
        }
        const SqlQuery posted = onDay(QStringLiteral("TransDate"), day, date);
        const auto history =
            db.select(QStringLiteral("SELECT Trans, Eligibility, Amount FROM History WHERE ") +
                          posted.sql + QStringLiteral(" AND Trans IN ('L', 'B', 'S', 'M')"),
                      posted.params);
        if (!history)
            return std::nullopt;
        for (const auto& row : history->rows()) {
            const QString kind = row.at(0).toString();
            const QString key =
                kind == QLatin1String("M") ? kind : kind + row.at(1).toString().left(1).toUpper();
            charges.m_buckets[key].charged.push_back(Money::toCents(row.at(2).toString()));
        }
        return charges;
    }

    // The charges of a row of the day, by its counts; nullopt when History does not tell them.
    std::optional<KVB::Charges> of(const QString& rowid, const QString& type,
                                   const std::array<qint64, kCounts>& counts) const
    {
        KVB::Charges charges{};
        for (int c = 0; c < kCounts; ++c) {
            if (counts[size_t(c)] <= 0)
                continue;
            const auto bucket = m_buckets.find(bucketOf(type, c));
            if (bucket == m_buckets.end())
                return std::nullopt;
            const std::optional<Money::Cents> cents =
                bucket->second.price(rowid, c, counts[size_t(c)]);
            if (!cents)
                return std::nullopt;
            charges[size_t(c)] = *cents;
        }
        return charges;
    }

private:
    // The rows of a date column that fall on the day, with or without a time after it, as two
    // ranges the column's index can answer: the day in full ("2024-03-05") and as the row wrote
    // it, up to the character after the blank that would follow it.
    static SqlQuery onDay(const QString& column, const QDate& day, const QString& date)
    {
        return SqlQuery(QStringLiteral("(%1 >= ? AND %1 < ? OR %1 >= ? AND %1 < ?)").arg(column),
                        {day.toString(Qt::ISODate), day.addDays(1).toString(Qt::ISODate), date,
                         date + QLatin1Char('!')});
    }
    static QString bucketOf(const QString& type, int category)
    {
        return category == kCounts - 1 ? QStringLiteral("M")
                                       : type + QLatin1Char(kLetters[size_t(category)]);
    }

    struct Bucket {
        qint64 counted = 0;
        std::vector<Money::Cents> charged; // one per History row
        // The one row and category that count every meal of the bucket, if there is one.
        QString onlyRow;
        int onlyCategory = -1;
        int places = 0;

        void count(const QString& rowid, int category, qint64 meals)
        {
            counted += meals;
            onlyRow = rowid;
            onlyCategory = category;
            ++places;
        }
        std::optional<Money::Cents> price(const QString& rowid, int category, qint64 meals) const
        {
            if (charged.empty() || qint64(charged.size()) != counted)
                return std::nullopt;
            if (std::all_of(charged.begin(), charged.end(),
                            [&](Money::Cents c) { return c == charged.front(); }))
                return charged.front() * meals;
            if (places == 1 && rowid == onlyRow && category == onlyCategory)
                return std::accumulate(charged.begin(), charged.end(), Money::Cents(0));
            return std::nullopt;
        }
    };
    std::map<QString, Bucket> m_buckets;
};

} // namespace

std::optional<QHash<QString, QString>> KVB::SummaryCharges(const QStringList& rowids)
{
    ServerConnectCheck();
    if (!isOpen())
        return std::nullopt;
    QHash<QString, QString> charges;
    // Meal rows written before rows kept their charges, by day: priced from History below.
    struct Unkept {
        QString rowid, type;
        std::array<qint64, kCounts> counts{};
    };
    std::map<QString, std::vector<Unkept>> unkept;
    constexpr qsizetype kChunk = 500;
    for (qsizetype at = 0; at < rowids.size(); at += kChunk) {
        // Bound as the numbers they are, which the rowid is compared with.
        QVariantList params;
        QStringList marks;
        for (const QString& rowid : rowids.mid(at, kChunk)) {
            params << rowid.toLongLong();
            marks << QStringLiteral("?");
        }
        const auto rows = RBData->select(
            QStringLiteral("SELECT rowid, Charged, Type, Date, trim(coalesce(Adjust, '')), ") +
                kCountColumns + QStringLiteral(" FROM Summaries WHERE rowid IN (") +
                marks.join(QLatin1Char(',')) + QLatin1Char(')'),
            params);
        if (!rows) {
            CheckError(QStringLiteral("SummaryCharges"), 1);
            return std::nullopt;
        }
        for (const auto& row : rows->rows()) {
            const QString rowid = row.at(0).toString();
            const QString charged = row.at(1).toString();
            charges.insert(rowid, charged);
            const QString type = row.at(2).toString();
            const bool meals = type == QLatin1String("L") || type == QLatin1String("B") ||
                               type == QLatin1String("S");
            if (ReadCharged(charged) || !meals || !row.at(4).toString().isEmpty())
                continue;
            const QString day = row.at(3).toString().section(QLatin1Char(' '), 0, 0);
            Unkept& listed = unkept[day].emplace_back(Unkept{rowid, type, {}});
            for (int c = 0; c < kCounts; ++c)
                listed.counts[size_t(c)] = Money::clampedRead(row.at(size_t(c) + 5).toString());
        }
    }
    for (const auto& [date, rows] : unkept) {
        const QDate day = QDate::fromString(date, QStringLiteral("yyyy-M-d"));
        if (!day.isValid())
            continue;
        const std::optional<DayCharges> history = DayCharges::read(*RBData, day, date);
        if (!history) {
            CheckError(QStringLiteral("SummaryCharges"), 2);
            return std::nullopt;
        }
        for (const Unkept& row : rows) {
            if (const auto found = history->of(row.rowid, row.type, row.counts))
                charges.insert(row.rowid, ChargedText(*found));
        }
    }
    return charges;
}

qint64 KVB::AddSummaryRecord(const QString& record)
{
    ServerConnectCheck();
    if (!isOpen())
        return 0;
    QStringList columns;
    QStringList marks;
    for (const char* column : kSummaryColumns) {
        columns << QLatin1String(column);
        marks << QStringLiteral("?");
    }
    // Judged by its own insert, so a failure left by an earlier statement cannot fail a
    // sound row and "Try Again" can succeed.
    const bool written = RBData->execute(
        QStringLiteral("INSERT INTO Summaries (") + columns.join(QStringLiteral(", ")) +
            QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
        summaryValues(record));
    CheckError(QStringLiteral("AddSummaryRecord"), 99);
    return written ? 1 : 0;
}

std::optional<qint64> KVB::SummaryCount(const QString& record, bool settled)
{
    ServerConnectCheck();
    if (!isOpen())
        return std::nullopt;
    if (settled && !RBData->begin(QStringLiteral("BEGIN IMMEDIATE"))) {
        CheckError(QStringLiteral("SummaryCount"), 2);
        return std::nullopt;
    }
    QStringList equal;
    for (const char* column : kSummaryColumns)
        equal << QLatin1String(column) + QStringLiteral(" IS ?");
    const auto rows = RBData->select(QStringLiteral("SELECT count(*) FROM Summaries WHERE ") +
                                         equal.join(QStringLiteral(" AND ")),
                                     summaryValues(record));
    CheckError(QStringLiteral("SummaryCount"), 1);
    if (settled)
        RBData->rollback();
    if (!rows)
        return std::nullopt;
    return rows->field(0).toLongLong();
}

std::optional<QString> KVB::SummaryText(const QStringList& values)
{
    for (const QString& value : values) {
        if (value.contains(QLatin1Char('*')))
            return std::nullopt;
    }
    return values.join(QLatin1Char('*'));
}

void KVB::SummaryDelete(const QString& rowid)
{
    ServerConnectCheck();
    if (!isOpen() || !writeAsOne(QStringLiteral("SummaryDelete"), 1, [&] {
            return RBData->execute(QStringLiteral("DELETE FROM Summaries WHERE rowid = ?"),
                                   {rowid});
        }))
        StoreNotices::message(QStringLiteral("Trouble deleting summary entry."));
}

namespace {

// A slash date as SQL date text: m/d/yy when the year is short, d/m/yyyy otherwise; the
// text itself when it is not of either form.
QString slashDateToSql(const QString& date)
{
    const QStringList parts = date.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return date;
    QString year = parts.at(2).trimmed();
    const bool shortYear = Money::readNumber(year) < 1000;
    QString month = shortYear ? parts.at(0) : parts.at(1);
    QString day = shortYear ? parts.at(1) : parts.at(0);
    const auto pad = [](QString& text) {
        if (text.size() == 1)
            text.prepend(QLatin1Char('0'));
    };
    pad(month);
    pad(day);
    if (year.size() == 2)
        year.prepend(QStringLiteral("20"));
    return year + QLatin1Char('-') + month + QLatin1Char('-') + day;
}

} // namespace

void KVB::ChangeSummaryDate()
{
    ServerConnectCheck();
    if (!isOpen())
        return;
    const auto rows = RBData->select(QStringLiteral("SELECT rowid, Date FROM Summaries"));
    if (!rows) {
        CheckError(QStringLiteral("Change Summary Date"), 1);
        return;
    }
    if (rows->rowCount() == 0) {
        StoreNotices::message(QStringLiteral("There are no summary dates to update."));
        return;
    }
    // Every date or none: a failure part way leaves the table as it was.
    writeAsOne(QStringLiteral("Change Summary Date"), 2, [&] {
        for (const auto& row : rows->rows()) {
            const QString date = row.at(1).toString();
            if (date.contains(QLatin1Char('-')))
                continue;
            const QString converted = slashDateToSql(date);
            if (converted == date)
                continue; // neither form: nothing to read a date from
            if (!RBData->execute(QStringLiteral("UPDATE Summaries SET Date = ? WHERE rowid = ?"),
                                 {converted, row.at(0)})) {
                CheckError(QStringLiteral("Change Summary Date"), 1);
                return false;
            }
        }
        return true;
    });
    CheckError(QStringLiteral("Change Summary Date"), 2);
    StoreNotices::message(QStringLiteral("Summary dates have been changed!"));
}

namespace {

const QString kSummaryList = QStringLiteral(
    "SELECT Type, Date, FW, RW, PW, AW, Free, Reduced, R2, Pay1, Pay2, Pay3, Adult, CG, AG, "
    "Milk, Meals, Total, AlaCarte, Adjust, rowid FROM Summaries WHERE Date LIKE ? ESCAPE '\\'");

bool isType(const QString& type, const char* letter)
{
    return type.compare(QLatin1String(letter), Qt::CaseInsensitive) == 0;
}

// The type and track conditions of a summary query, their values appended to `params`.
QString typeAndTrack(const QString& type, const QString& track, QVariantList& params)
{
    QString conditions;
    if (!isType(type, "A")) {
        conditions += QStringLiteral(" AND Type = ?");
        params << type;
    }
    const qint64 number = Money::clampedRead(track);
    if (number == 0) {
        conditions += QStringLiteral(" AND Track < 1");
    } else {
        conditions += QStringLiteral(" AND Track = ?");
        params << number;
    }
    return conditions;
}

QString moneyText(const QVariant& stored)
{
    return Money::text(Money::toCents(stored.toString()));
}

} // namespace

std::optional<std::vector<KVB::ListRow>> KVB::SummaryRows(const QString& type, const QString& month,
                                                          const QString& year, const QString& track)
{
    ServerConnectCheck();
    std::vector<ListRow> listed;
    if (!isOpen())
        return listed;
    const bool deposits = isType(type, "D");
    const QString where = QStringLiteral("GetSummry");
    if (Money::readNumber(month) < 13) {
        QVariantList params{LikePrefix(year + QLatin1Char('-') + month + QLatin1Char('-'))};
        const QString sql = kSummaryList + typeAndTrack(type, track, params);
        const auto rows = RBData->select(sql, params);
        CheckError(where, 3);
        if (!rows) {
            StoreNotices::message(QStringLiteral("There is no summary data of this type."));
            return std::nullopt;
        }
        for (const auto& row : rows->rows()) {
            QStringList cells{row.at(0).toString(), row.at(1).toString()};
            // A deposit row's figures are money also among the other types' rows ("All").
            const bool money = deposits || isType(cells.at(0), "D");
            for (int column = 2; column <= 17; ++column)
                cells << (money ? moneyText(row.at(size_t(column)))
                                : row.at(size_t(column)).toString());
            cells << moneyText(row.at(18));
            const QString note = row.at(19).toString();
            cells << (note.size() > 1 ? note : QString());
            listed.push_back({cells, QVariant(row.at(20).toString())});
        }
        return listed;
    }

    // One total row per month of the school year, August first. Deposit dollars are never
    // added into meal counts: the totals of every type leave the deposit rows out.
    const qint64 firstYear = Money::clampedRead(year);
    for (const int monthNumber : {8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6, 7}) {
        const QString calendarYear = monthNumber >= 8 ? year : QString::number(firstYear + 1);
        const QString mm = QStringLiteral("%1").arg(monthNumber, 2, 10, QLatin1Char('0'));
        QVariantList params{LikePrefix(calendarYear + QLatin1Char('-') + mm + QLatin1Char('-'))};
        QString sql = kSummaryList + typeAndTrack(type, track, params);
        if (isType(type, "A"))
            sql += QStringLiteral(" AND Type <> 'D'");
        const auto rows = RBData->select(sql, params);
        CheckError(where, 4);
        if (!rows || rows->rowCount() == 0)
            continue;
        std::array<qint64, 19> sums{}; // whole counts, or cents on deposit rows
        Money::Cents alaCarte = 0;
        for (const auto& row : rows->rows()) {
            for (size_t column = 2; column <= 17; ++column) {
                const QString value = row.at(column).toString();
                sums[column] += deposits ? Money::toCents(value) : Money::clampedRead(value);
            }
            alaCarte += Money::toCents(row.at(18).toString());
        }
        QStringList cells{type, calendarYear + QLatin1Char('-') + mm + QStringLiteral("-00")};
        for (size_t column = 2; column <= 17; ++column)
            cells << (deposits ? Money::text(sums[column]) : QString::number(sums[column]));
        cells << Money::text(alaCarte);
        listed.push_back({cells, std::nullopt});
    }
    return listed;
}

QString KVB::GetTrackSummary(const QString& type, const QString& month, const QString& year,
                             const QString& track)
{
    ServerConnectCheck();
    if (!isOpen())
        return QStringLiteral("0");
    // Only a track number names a track: an empty or other text matches no row, rather
    // than reading as track 0.
    bool numbered = false;
    const qint64 trackNumber = track.toLongLong(&numbered);
    if (!numbered)
        return QStringLiteral("0");
    const QString mm = QStringLiteral("%1").arg(Money::clampedRead(month), 2, 10, QLatin1Char('0'));
    QVariantList params{LikePrefix(year + QLatin1Char('-') + mm + QLatin1Char('-')), trackNumber};
    QString sql = QStringLiteral("SELECT Free, Reduced, R2, Pay1, Pay2, Pay3, Adult, CG, AG FROM "
                                 "Summaries WHERE Date LIKE ? ESCAPE '\\' AND Track = ?");
    // A track's totals are of one type: meals and deposit dollars never add up together.
    if (!isType(type, "A")) {
        sql += QStringLiteral(" AND Type = ?");
        params << type;
    }
    const auto rows = RBData->select(sql, params);
    CheckError(QStringLiteral("GetTrackSummry"), 3);
    if (!rows || rows->rowCount() == 0)
        return QStringLiteral("0");
    std::array<qint64, 9> totals{};
    for (const auto& row : rows->rows()) {
        for (size_t column = 0; column < totals.size(); ++column)
            totals[column] =
                qint64(double(totals[column]) + Money::readNumber(row.at(column).toString()));
    }
    QString text;
    for (const qint64 total : totals)
        text += QStringLiteral("*:*") + QString::number(total);
    return text;
}

QString KVB::GetEnrollment(const QString& status, qint64 track)
{
    ServerConnectCheck();
    if (!isOpen())
        return QString();
    QString sql = QStringLiteral("SELECT count(*) FROM Students WHERE Status = ?");
    QVariantList params{status};
    if (track != 0) {
        sql += QStringLiteral(" AND Track = ?");
        params << track;
    }
    const auto rows = RBData->select(sql, params);
    if (!rows || rows->rowCount() == 0)
        return QString();
    return QString::number(rows->field(0).toLongLong());
}

QString KVB::AddStudentCursor(const SqlQuery& select)
{
    ServerConnectCheck();
    const QString unreadable = QStringLiteral("0:0");
    // Only a single statement that reads is run here.
    if (!isOpen() || !select.readsOnly()) {
        StoreNotices::message(QStringLiteral("there are no matches"));
        return unreadable;
    }
    const auto rows = RBData->select(select.sql, select.params);
    if (!rows)
        return QStringLiteral("0:");
    if (rows->rowCount() > 0 && rows->columns().size() < 3) {
        StoreNotices::message(QStringLiteral("there are no matches"));
        return unreadable;
    }
    // Balances add up in whole cents, so a thousand of them are exact.
    Money::Cents total = 0;
    for (const auto& row : rows->rows())
        total += Money::toCents(row.at(2).toString());
    const qint64 count = rows->rowCount();
    return QString::number(count) + QLatin1Char(':') +
           (count == 0 ? QString() : Money::plainText(total));
}

QString KVB::GetMoneySummary()
{
    ServerConnectCheck();
    if (!isOpen())
        return QStringLiteral("0:0");
    const auto students =
        RBData->select(QStringLiteral("SELECT Balance FROM Students WHERE ID > 0"));
    Money::Cents studentTotal = 0;
    if (students) {
        for (const auto& row : students->rows())
            studentTotal += Money::toCents(row.at(0).toString());
    }
    const auto families = RBData->select(QStringLiteral("SELECT Family_Amt FROM Families"));
    if (!families) {
        StoreNotices::message(QStringLiteral("there are no matches"));
        return QStringLiteral("0:0");
    }
    Money::Cents familyTotal = 0;
    for (const auto& row : families->rows())
        familyTotal += Money::toCents(row.at(0).toString());
    const auto format = [](Money::Cents total) {
        return total < 0 ? QStringLiteral("zero") : QLatin1Char('$') + Money::groupedText(total);
    };
    return format(studentTotal) + QLatin1Char(':') + format(familyTotal);
}
