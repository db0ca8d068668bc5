// Application analysis: the month grid of a school year, the figures of the roster's
// general-information page, and the narrowing of a student list by its entries.

#include "store/KVB.h"

#include "common/Dates.h"
#include "common/Money.h"
#include "common/TextGrid.h"
#include "common/TextPlaces.h"
#include "store/Records.h"

#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

constexpr int kMonths = 12;

// July is column 1, December 6, January 7, June 12.
int monthColumn(int month)
{
    return month <= 6 ? month + 6 : month - 6;
}

// The month of an entry date (UTF-8): the number at the start of its second "-"-separated
// field (blanks before it skipped), when that is a whole month; 0 otherwise. Read by hand: the
// grid reads one for each of many thousand entries.
int entryMonth(std::string_view date)
{
    const size_t dash = date.find('-');
    if (dash == std::string_view::npos)
        return 0;
    std::string_view field = date.substr(dash + 1);
    field = field.substr(0, field.find('-'));
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!field.empty() && isBlank(field.front()))
        field.remove_prefix(1);
    int month = 0;
    size_t i = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
        month = month * 10 + (field[i] - '0');
        if (month > kMonths)
            return 0;
    }
    if (i == 0)
        return 0;
    // "5.0" is the fifth month; "5.5" is none.
    if (i < field.size() && field[i] == '.') {
        for (++i; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
            if (field[i] != '0')
                return 0;
        }
    }
    return month;
}

// The first n characters of UTF-8 text.
std::string_view leftChars(std::string_view text, int n)
{
    size_t end = 0;
    for (int taken = 0; end < text.size(); ++end) {
        // A character starts at every byte that does not continue the one before.
        if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 && taken++ == n)
            break;
    }
    return text.substr(0, end);
}

std::string_view view(QByteArrayView bytes)
{
    return std::string_view(bytes.data(), size_t(bytes.size()));
}

QString fromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Texts as the keys of a hash, looked up by their UTF-8 bytes without a copy.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

// The first eight characters of a month code ("2022-03-"), as a LIKE pattern.
QString monthPattern(const QString& month)
{
    return KVB::LikePrefix(month.left(8));
}

// Carries each month's entry forward up to the current column; cells up to there are bold
// when an entry of their own month fills them.
void carryForward(TextGrid::Row& row, int current)
{
    QString remembered;
    for (int column = 1; column <= current; ++column) {
        if (row.cells.at(column).isEmpty()) {
            row.cells[column] = remembered;
        } else {
            row.bold |= quint64(1) << column;
            remembered = row.cells.at(column);
        }
    }
}

} // namespace

// ---- The month grid ------------------------------------------------------------------------

void KVB::ApplicationAnalyze(TextGrid& grid, const QString& schoolYear, std::optional<qint64> track)
{
    ServerConnectCheck();
    const QDate today = Dates::today();
    int current = monthColumn(today.month());
    // A school year that has ended is carried through June: each of its months had one.
    bool dated = false;
    const int start = schoolYear.section(QLatin1Char('-'), 0, 0).toInt(&dated);
    if (dated && start < Dates::schoolYearStart(today))
        current = kMonths;

    // Every entry of the year with its text and its student's name, in one statement read
    // row by row: no row set of the whole year is held.
    QString sql = QStringLiteral("SELECT a.ApplicationLink, a.ApplicationDate, "
                                 "a.ApplicationStatus, a.ApplicationMethod, s.ID, s.Last, "
                                 "s.First FROM Application a ");
    QVariantList params{schoolYear};
    if (track) {
        sql += QStringLiteral("JOIN Students s ON s.ID = a.ApplicationLink WHERE "
                              "a.ApplicationYear = ? AND s.Track = ?");
        params << *track;
    } else {
        sql += QStringLiteral("LEFT JOIN Students s ON s.ID = a.ApplicationLink WHERE "
                              "a.ApplicationYear = ?");
    }
    sql += QStringLiteral(" ORDER BY a.rowid");

    // Students in the order of their first entry; entries in the order they were added. The
    // rows are read as UTF-8 and only what the grid shows becomes text of its own.
    std::vector<TextGrid::Row> students;
    TextPlaces at;
    // For each student and month, the date of the entry shown there (an index into dates, 0
    // for none): of several in a month, the latest shows.
    std::vector<std::array<quint32, kMonths + 1>> shown;
    std::vector<std::string> dates{std::string()};
    QString last; // the last student listed who is on file
    std::string text;
    // The few different entry texts ("F-INCOM") are made once and shared by every cell.
    std::unordered_map<std::string, QString, TextHash, std::equal_to<>> entryTexts;
    const auto each = [&](const DbConnection::Row& row) {
        const std::string_view link = view(row.utf8(0));
        const auto [place, added] = at.place(link);
        if (added) {
            TextGrid::Row& student = students.emplace_back();
            const QString id = QString::fromUtf8(link.data(), qsizetype(link.size()));
            student.tag = id;
            student.cells.resize(kMonths + 1);
            // A student no longer on file is named by his number rather than left nameless.
            if (row.isNull(4)) {
                student.cells[0] = id;
            } else {
                text.assign(view(row.utf8(5))).append(", ").append(view(row.utf8(6)));
                student.cells[0] = fromUtf8(text);
                last = id;
            }
            shown.emplace_back().fill(0);
        }
        const std::string_view date = view(row.utf8(1));
        const int month = entryMonth(date);
        if (month == 0)
            return;
        const int column = monthColumn(month);
        quint32& shownDate = shown[place][size_t(column)];
        // Of one date the later added counts.
        if (date < dates[shownDate])
            return;
        shownDate = quint32(dates.size());
        dates.emplace_back(date);
        text.assign(view(row.utf8(2))).append("-").append(leftChars(view(row.utf8(3)), 5));
        auto entryText = entryTexts.find(std::string_view(text));
        if (entryText == entryTexts.end())
            entryText = entryTexts.emplace(text, fromUtf8(text)).first;
        students[place].cells[column] = entryText->second;
    };
    grid.removeAllRows();
    if (!isOpen() || !RBData->selectEach(sql, params, each)) {
        CheckError(QStringLiteral("ApplicationAnalyze"), 1);
        return;
    }
    for (TextGrid::Row& student : students)
        carryForward(student, current);
    grid.setRows(std::move(students));
    // The current student is the last one listed that is on file, as when each was loaded in
    // turn.
    if (!last.isEmpty())
        GetSingleRecord(last);
}

// ---- The roster's general-information figures -------------------------------------------------

qint64 KVB::AppEnrolled(const QString& track)
{
    ServerConnectCheck();
    QString sql = QStringLiteral("SELECT count(*) FROM Students WHERE Status IN ('F', 'R', 'R2', "
                                 "'P1', 'P2', 'P3')");
    QVariantList params;
    if (track != QLatin1String("0")) {
        sql += QStringLiteral(" AND Track = ?");
        params << Records::wholeValue(track);
    }
    const auto rows = isOpen() ? RBData->select(sql, params) : nullptr;
    return rows && rows->rowCount() > 0 ? rows->field(0).toLongLong() : 0;
}

qint64 KVB::AppOperatingDays(const QString& type, const QString& track, const QString& month)
{
    ServerConnectCheck();
    const auto rows =
        isOpen() ? RBData->select(QStringLiteral("SELECT count(DISTINCT Date) FROM Summaries "
                                                 "WHERE Date LIKE ? ESCAPE '\\' AND Type = ? AND "
                                                 "Track = ?"),
                                  {monthPattern(month), type, Records::wholeValue(track)})
                 : nullptr;
    return rows && rows->rowCount() > 0 ? rows->field(0).toLongLong() : 0;
}

QString KVB::AppCategory(const QString& type, const QString& category, const QString& month,
                         const QString& track)
{
    ServerConnectCheck();
    // The columns summed, in their order.
    static const std::pair<const char*, const char*> kCategories[] = {
        {"F", "FW, Free"},
        {"R", "RW, Reduced, R2"},
        {"P", "PW, Pay1, Pay2, Pay3"},
        {"ALL", "FW, Free, RW, Reduced, R2, PW, Pay1, Pay2, Pay3"},
    };
    QString columns;
    for (const auto& [name, list] : kCategories) {
        if (category == QLatin1String(name))
            columns = QLatin1String(list);
    }
    // A category of no columns still asks, so a failed read shows as such.
    const QString selected = columns.isEmpty() ? QStringLiteral("Type") : columns;
    const int summed = columns.isEmpty() ? 0 : int(columns.count(QLatin1Char(',')) + 1);
    const auto rows =
        isOpen() ? RBData->select(QStringLiteral("SELECT ") + selected +
                                      QStringLiteral(" FROM Summaries WHERE Track = ? AND Date "
                                                     "LIKE ? ESCAPE '\\' AND Type = ?"),
                                  {Records::wholeValue(track), monthPattern(month), type})
                 : nullptr;
    if (!rows)
        return QStringLiteral("Error");
    // Each count is added and the sum cut toward zero, one count at a time.
    double total = 0;
    for (const std::vector<QVariant>& row : rows->rows()) {
        for (int c = 0; c < summed; ++c)
            total = std::trunc(total + Money::readNumber(row.at(size_t(c)).toString()));
    }
    return QString::number(qint64(total));
}

// ---- Narrowing a student list by its entries ---------------------------------------------------

std::optional<QSet<QString>> KVB::applicationLinks(const std::optional<QString>& method,
                                                   const QString& month)
{
    QString sql = QStringLiteral("SELECT DISTINCT ApplicationLink FROM Application");
    QStringList conditions;
    QVariantList params;
    if (method) {
        conditions << QStringLiteral("ApplicationMethod = ?");
        params << *method;
    }
    if (!month.isEmpty()) {
        // The month between two dashes: only the month part of a date can match.
        conditions << QStringLiteral("ApplicationDate LIKE ? ESCAPE '\\'");
        params << QStringLiteral("%-") + LikePrefix(month + QLatin1Char('-'));
    }
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    const auto rows = isOpen() ? RBData->select(sql, params) : nullptr;
    if (!rows) {
        showEngineMessage();
        return std::nullopt;
    }
    QSet<QString> links;
    links.reserve(rows->rowCount());
    for (const std::vector<QVariant>& row : rows->rows())
        links.insert(row.at(0).toString());
    return links;
}
