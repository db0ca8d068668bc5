// Application analysis: the month grid of a school year, the figures of the roster's
// general-information page, and the narrowing of a student list by its entries.

#include "store/KVB.h"

#include "common/Dates.h"
#include "common/Money.h"
#include "common/TextGrid.h"

#include <QTreeWidget>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kMonths = 12;

// July is column 1, December 6, January 7, June 12.
int monthColumn(int month)
{
    return month <= 6 ? month + 6 : month - 6;
}

// The month of an entry date: the leading number of its second "-"-separated field, when
// that is a whole month; 0 otherwise.
int entryMonth(const QString& date)
{
    if (!date.contains(QLatin1Char('-')))
        return 0;
    const double month = Money::readNumber(date.section(QLatin1Char('-'), 1, 1));
    return month >= 1 && month <= kMonths && month == std::floor(month) ? int(month) : 0;
}

// A number given as text, read as the whole number at its start.
qint64 wholeValue(const QString& text)
{
    return qint64(std::trunc(Money::readNumber(text)));
}

// The first eight characters of a month code ("2022-03-"), as a LIKE pattern.
QString monthPattern(const QString& month)
{
    return KVB::LikePrefix(month.left(8));
}

struct Entry {
    QString date;
    int column;
    QString text;
};

struct Student {
    TextGrid::Row row;
    bool known = false; // has a Students row
    std::vector<Entry> entries;
};

// Writes a student's entries into their months, then carries each forward up to the current
// column; cells up to there are bold when an entry of their own month fills them.
void fillMonths(Student& student, int current)
{
    QStringList& cells = student.row.cells;
    // Within a month the latest entry shows; entries of one date in the order they were added.
    std::stable_sort(student.entries.begin(), student.entries.end(),
                     [](const Entry& a, const Entry& b) { return a.date < b.date; });
    for (const Entry& entry : student.entries)
        cells[entry.column] = entry.text;
    QString remembered;
    for (int column = 1; column <= current; ++column) {
        if (cells.at(column).isEmpty()) {
            cells[column] = remembered;
        } else {
            student.row.bold[size_t(column)] = true;
            remembered = cells.at(column);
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

    // Every entry of the year with its student's name, in one statement.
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
    grid.removeAllRows();
    const auto rows = isOpen() ? RBData->select(sql, params) : nullptr;
    if (!rows) {
        CheckError(QStringLiteral("ApplicationAnalyze"), 1);
        return;
    }

    // Students in the order of their first entry.
    std::vector<Student> students;
    QHash<QString, size_t> at;
    for (const std::vector<QVariant>& row : rows->rows()) {
        const QString link = row.at(0).toString();
        auto found = at.constFind(link);
        if (found == at.constEnd()) {
            Student student;
            student.known = row.at(4).isValid();
            // A student no longer on file is named by his number rather than left nameless.
            const QString name =
                student.known ? row.at(5).toString() + QStringLiteral(", ") + row.at(6).toString()
                              : link;
            student.row.tag = link;
            student.row.cells.fill(QString(), kMonths + 1);
            student.row.cells[0] = name;
            student.row.bold.assign(kMonths + 1, false);
            found = at.insert(link, students.size());
            students.push_back(std::move(student));
        }
        const QString date = row.at(1).toString();
        if (const int month = entryMonth(date))
            students[*found].entries.push_back(
                {date, monthColumn(month),
                 row.at(2).toString() + QLatin1Char('-') + row.at(3).toString().left(5)});
    }

    // The current student is the last one listed that is on file, as when each was loaded in
    // turn.
    QString last;
    for (const Student& student : students) {
        if (student.known)
            last = student.row.tag.toString();
    }
    std::vector<TextGrid::Row> filled;
    filled.reserve(students.size());
    for (Student& student : students) {
        fillMonths(student, current);
        filled.push_back(std::move(student.row));
    }
    grid.setRows(std::move(filled));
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
        params << wholeValue(track);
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
                                  {monthPattern(month), type, wholeValue(track)})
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
                                  {wholeValue(track), monthPattern(month), type})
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

void KVB::keepListed(QTreeWidget* list, const QSet<QString>& links, bool withEntries)
{
    // Taken out and put back in one step: the rows that stay keep their order.
    list->setUpdatesEnabled(false);
    const QList<QTreeWidgetItem*> rows = list->invisibleRootItem()->takeChildren();
    QList<QTreeWidgetItem*> kept;
    for (QTreeWidgetItem* row : rows) {
        const QString id = row->text(0);
        // An account number that reads as 0 is no student's.
        const bool hasEntry = links.contains(id) && wholeValue(id) != 0;
        if (hasEntry == withEntries)
            kept << row;
        else
            delete row;
    }
    list->addTopLevelItems(kept);
    if (!kept.isEmpty())
        list->setCurrentItem(kept.first());
    list->setUpdatesEnabled(true);
}

void KVB::DisplayApplicationCategory(QTreeWidget* list, const QString& method, const QString& month)
{
    ServerConnectCheck();
    if (!list || list->topLevelItemCount() == 0)
        return;
    const bool anyDate = month == QLatin1String("Entire Database");
    const auto links = applicationLinks(method, anyDate ? QString() : month);
    // When the entries cannot be read, no student is shown as having one.
    keepListed(list, links.value_or(QSet<QString>()), true);
}

void KVB::DisplayApplicationAny(QTreeWidget* list, bool withEntries)
{
    ServerConnectCheck();
    if (!list || list->topLevelItemCount() == 0)
        return;
    const auto links = applicationLinks(std::nullopt, QString());
    if (!links) {
        list->clear();
        return;
    }
    keepListed(list, *links, withEntries);
}
