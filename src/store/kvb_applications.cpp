// Meal-benefit application entries: the record exchange with App's current application
// record, the student's status from the latest entry, the copy to a sibling, the questions
// about one student's entries, and the reset of expired free and reduced statuses.

#include "store/KVB.h"

#include "app/App.h"
#include "common/Dates.h"
#include "store/PropertyTexts.h"
#include "store/Records.h"
#include "store/StoreNotices.h"
#include "store/StoreTransaction.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>

namespace {

struct ApplicationColumn {
    const char* name;
    QString App::*property;
};

// The current application record in the order the operations read and write it.
const ApplicationColumn kApplicationColumns[] = {
    {"ApplicationDate", &App::ApplicationDate},     {"ApplicationMethod", &App::ApplicationMethod},
    {"ApplicationLink", &App::ApplicationLink},     {"ApplicationNotes", &App::ApplicationNotes},
    {"ApplicationStatus", &App::ApplicationStatus}, {"ApplicationNumber", &App::ApplicationNumber},
    {"ApplicationYear", &App::ApplicationYear},
};
static_assert(std::size(kApplicationColumns) == KVB::kApplicationColumnCount);

QString columnName(const ApplicationColumn& c)
{
    return QString::fromLatin1(c.name);
}

bool hasEveryColumn(const RecordSet& rows)
{
    return std::all_of(
        std::begin(kApplicationColumns), std::end(kApplicationColumns),
        [&](const ApplicationColumn& c) { return rows.columnIndex(columnName(c)) >= 0; });
}

// A row handle or an account number names a row only when it is a whole number.
std::optional<qint64> wholeNumber(const QString& text)
{
    if (!Records::isWholeNumber(text))
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QString reportTo(const QString& what)
{
    return QStringLiteral("Error happened in ") + what +
           App().Installation.supportContact(
               QStringLiteral(". Please report exactly what was going on when this error occured "
                              "to Ostrel:  %1"),
               QStringLiteral(". Please report exactly what was going on when this error occured "
                              "to Ostrel."));
}

// The latest of the student's entries comes first.
const QString kLatestFirst = QStringLiteral(" ORDER BY ApplicationDate DESC, rowid DESC LIMIT 1");
const QString kOldestFirst = QStringLiteral(" ORDER BY ApplicationDate, rowid");

const QString kSiblingNotUpdated = QStringLiteral("Sibling not updated");

QString currentSchoolYear()
{
    return Dates::schoolYear(Dates::today());
}

// The status code a reset list selects: "Free", "Reduced", "Reduced 2", else empty.
QString statusCode(const QString& statusText)
{
    if (statusText.compare(QLatin1String("Free"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("F");
    if (statusText.compare(QLatin1String("Reduced"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("R");
    if (statusText.compare(QLatin1String("Reduced 2"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("R2");
    return QString();
}

// An entry's date as a day: year, month and day joined by "-" (one or two digits each).
QDate entryDay(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2})"));
    // Text of plain letters, as nearly every date is, is read by hand as the expression reads
    // it: a district's entries are read in one pass.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; })) {
        qsizetype at = 0;
        while (at < text.size() && (text[at] == u' ' || (text[at] >= u'\t' && text[at] <= u'\r')))
            ++at;
        // The next `most` digits or fewer, at least `least`; -1 when there are fewer.
        const auto number = [&](int least, int most) {
            int value = 0;
            int digits = 0;
            for (; digits < most && at < text.size() && text[at].isDigit(); ++digits, ++at)
                value = value * 10 + text[at].digitValue();
            return digits < least ? -1 : value;
        };
        const auto dash = [&] { return at < text.size() && text[at++] == u'-'; };
        const int year = number(4, 4);
        if (year < 0 || !dash())
            return {};
        const int month = number(1, 2);
        if (month < 0 || !dash())
            return {};
        const int day = number(1, 2);
        return day < 0 ? QDate() : QDate(year, month, day);
    }
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return {};
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

// Whether an entry of a day is dated before a moment: `when > day.startOfDay()`, worked out
// from the days alone but on the moment's own day (the start of a day costs a look at the
// time zone).
class DatedBefore {
public:
    explicit DatedBefore(const QDateTime& when)
        : m_day(when.toLocalTime().date()), m_onTheDay(when > m_day.startOfDay())
    {}
    bool operator()(const QDate& day) const
    {
        return day.isValid() && (day < m_day || (day == m_day && m_onTheDay));
    }

private:
    QDate m_day;
    bool m_onTheDay;
};

// What a student's entries (the date and method of each, oldest first) answer for the moment:
// the date "^" method code of the latest dated before it, "None" when none is, empty when
// there are none.
QString qualifyingOf(const std::vector<std::pair<QString, QString>>& entries,
                     const DatedBefore& before)
{
    if (entries.empty())
        return QString();
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        // A date that cannot be read qualifies nothing; an older entry still may.
        const QDate day = entryDay(entry->first);
        if (!before(day))
            continue;
        // The day as SQL date text (a year read has four digits) and the method up to its "-".
        char date[16];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d^", day.year(), day.month(), day.day());
        QString answer = QLatin1String(date);
        answer += QStringView(entry->second).left(entry->second.indexOf(QLatin1Char('-')));
        return answer;
    }
    return QStringLiteral("None");
}

// The latest of a student's entries, of every school year or of the current one.
struct Latest {
    bool read = false;  // false: the query failed
    bool found = false; // the student has such an entry
    QString value;      // the column asked for, of that entry
};

Latest latestEntry(KVB& store, const char* column, const QString& studentID, bool thisYear)
{
    QString sql = QStringLiteral("SELECT ") + QLatin1String(column) +
                  QStringLiteral(" FROM Application WHERE ApplicationLink = ?");
    QVariantList params{studentID};
    if (thisYear) {
        sql += QStringLiteral(" AND ApplicationYear = ?");
        params << currentSchoolYear();
    }
    const auto rows = store.isOpen() ? store.RBData->select(sql + kLatestFirst, params) : nullptr;
    Latest latest;
    latest.read = rows != nullptr;
    latest.found = rows && rows->rowCount() > 0;
    if (latest.found)
        latest.value = rows->text(0);
    return latest;
}

// A student's entries, oldest first, of the columns asked for and the further condition; the
// check "Display Applications" 1 runs first. Null, after a beep, when they cannot be read.
std::unique_ptr<RecordSet> entriesOf(KVB& store, const QString& columns, const QString& studentID,
                                     const QString& condition = QString(),
                                     const QVariantList& values = {})
{
    store.CheckError(QStringLiteral("Display Applications"), 1);
    auto rows = store.isOpen() ? store.RBData->select(QStringLiteral("SELECT ") + columns +
                                                          QStringLiteral(" FROM Application WHERE "
                                                                         "ApplicationLink = ?") +
                                                          condition + kOldestFirst,
                                                      QVariantList{studentID} + values)
                               : nullptr;
    if (!rows)
        StoreNotices::beep();
    return rows;
}

} // namespace

// ---- Entries --------------------------------------------------------------------------------

std::unique_ptr<RecordSet> KVB::readApplication(const QString& handle, const QString& failure,
                                                const QString& location, qint64 step)
{
    if (!isOpen()) {
        Records::endRun(failure);
        return nullptr;
    }
    const std::optional<qint64> rowid = wholeNumber(handle);
    if (!rowid)
        return std::make_unique<RecordSet>();
    auto rows = RBData->select(QStringLiteral("SELECT rowid, * FROM Application WHERE rowid = ?"),
                               {*rowid});
    if (step > 0)
        CheckError(location, step);
    if (!rows || !hasEveryColumn(*rows)) {
        Records::endRun(failure);
        return nullptr;
    }
    return rows;
}

bool KVB::ApplicationGetRecord(const QString& handle)
{
    ServerConnectCheck();
    const auto rows =
        readApplication(handle, reportTo(QStringLiteral("getting an application record")));
    if (!rows)
        return false;
    const bool found = rows->rowCount() > 0;
    if (found) {
        class App& app = App();
        for (const ApplicationColumn& c : kApplicationColumns)
            app.*c.property = rows->text(columnName(c));
    } else {
        StoreNotices::beep();
    }
    CheckError(QStringLiteral("GetApplicationRecord"), 7);
    CheckError(QStringLiteral("GetApplicationRecord"), 99);
    return found;
}

KVB::ApplicationTexts KVB::CurrentApplication()
{
    return PropertyTexts::take(kApplicationColumns);
}

void KVB::SetCurrentApplication(const ApplicationTexts& texts)
{
    PropertyTexts::put(kApplicationColumns, texts);
}

QString App::*KVB::applicationProperty(size_t column)
{
    return column < kApplicationColumnCount ? kApplicationColumns[column].property : nullptr;
}

KVB::FiguresSaved KVB::ApplicationSaveRecord(const QString& handle,
                                             const ApplicationTexts& opened,
                                             const std::vector<QString App::*>& edited,
                                             std::vector<ChangedMeanwhile>* changed)
{
    ServerConnectCheck();
    const QString location = QStringLiteral("SaveOpenApplication");
    // Read and written under the write lock: nothing stored elsewhere comes between.
    StoreTransaction transaction(isOpen() ? RBData.get() : nullptr, location);
    if (isOpen() && !transaction.begun()) {
        CheckError(location, 1);
        return FiguresSaved::Failed;
    }
    const auto rows =
        readApplication(handle, reportTo(QStringLiteral("SaveOpenApplicatoin")), location, 1);
    if (!rows)
        return FiguresSaved::Failed;
    // An entry that is gone (another station deleted it) is not made again by a save.
    if (rows->rowCount() == 0) {
        StoreNotices::message(
            QStringLiteral("The application entry was not saved: it is no longer in "
                           "the data file."),
            StoreNotices::Kind::Caution);
        return FiguresSaved::Missing;
    }
    const class App& app = App();
    std::vector<OpenedColumn> columns;
    for (size_t i = 0; i < kApplicationColumnCount; ++i) {
        const ApplicationColumn& c = kApplicationColumns[i];
        columns.push_back({columnName(c), c.property, app.*c.property, opened[i]});
    }
    const FiguresSaved saved = writeOpenedRow(
        QStringLiteral("Application"), *rows, columns, edited,
        [](const QString&, const QString& text) { return text; }, changed);
    if (saved == FiguresSaved::Stale)
        return saved;
    bool written = saved == FiguresSaved::Saved;
    CheckError(location, 4);
    CheckError(location, 5);
    written = written && transaction.commit();
    CheckError(location, 99);
    return written ? FiguresSaved::Saved : FiguresSaved::Failed;
}

bool KVB::ApplicationAddRecord()
{
    ServerConnectCheck();
    const QString location = QStringLiteral("addApplicationRdb");
    CheckError(location, 0);
    class App& app = App();
    DbConnection::Values values;
    for (const ApplicationColumn& c : kApplicationColumns)
        values.emplace_back(columnName(c), app.*c.property);
    CheckError(location, 40);
    if (!isOpen())
        return false;
    return writeAsOne(location, 40, [&] {
        if (RBData->insertRecord(QStringLiteral("Application"), values))
            return true;
        showEngineMessage();
        return false;
    });
}

bool KVB::ApplicationDeleteRecord(const QString& handle)
{
    ServerConnectCheck();
    if (!isOpen())
        return false;
    const std::optional<qint64> rowid = wholeNumber(handle);
    if (!rowid)
        return true; // names no entry, so none is left to delete
    return writeAsOne(QStringLiteral("ApplicationDeleteRecord"), 1, [&] {
        return RBData->execute(QStringLiteral("DELETE FROM Application WHERE rowid = ?"), {*rowid});
    });
}

std::unique_ptr<RecordSet> KVB::ApplicationEntries(const QString& studentID)
{
    return entriesOf(*this,
                     QStringLiteral("rowid, ApplicationDate, ApplicationStatus, "
                                    "ApplicationMethod, ApplicationNumber"),
                     studentID);
}

// ---- The student's status and the copy to a sibling -------------------------------------------

std::optional<QString> KVB::storedStatus(const QString& studentID)
{
    const auto rows =
        isOpen() ? RBData->select(QStringLiteral("SELECT Status FROM Students WHERE ID = ?"),
                                  {studentID})
                 : nullptr;
    if (!rows)
        return std::nullopt;
    return rows->rowCount() > 0 ? rows->text(0) : QString();
}

QString KVB::ApplicationStatusUpdate(const QString& studentID)
{
    ServerConnectCheck();
    const Latest latest = latestEntry(*this, "ApplicationStatus", studentID, false);
    if (!latest.read) {
        showEngineMessage();
        return App().Status;
    }
    // Without an entry the account keeps its status: "no entry" is no reason to close it.
    if (!latest.found)
        return storedStatus(studentID).value_or(App().Status);
    writeAsOne(QStringLiteral("ApplicationStatusUpdate"), 1, [&] {
        if (RBData->execute(QStringLiteral("UPDATE Students SET Status = ? WHERE ID = ?"),
                            {latest.value, studentID}))
            return true;
        showEngineMessage();
        return false;
    });
    return latest.value;
}

QString KVB::ApplicationButtonUpdate(const QString& studentID)
{
    ServerConnectCheck();
    const Latest latest = latestEntry(*this, "ApplicationDate", studentID, false);
    if (!latest.read)
        showEngineMessage();
    return latest.found ? latest.value : QStringLiteral("Application Info");
}

QStringList KVB::ApplicationLatestDateMethod(const QString& studentID)
{
    ServerConnectCheck();
    const auto rows = isOpen() ? RBData->select(QStringLiteral("SELECT ApplicationDate, "
                                                               "ApplicationMethod FROM "
                                                               "Application WHERE "
                                                               "ApplicationLink = ?") +
                                                    kLatestFirst,
                                                {studentID})
                               : nullptr;
    if (!rows)
        showEngineMessage();
    if (!rows || rows->rowCount() == 0)
        return {QString(), QString()};
    return {rows->text(0), rows->text(1)};
}

bool KVB::ApplicationCheckAddSibs(const QString& request)
{
    ServerConnectCheck();
    const qsizetype split = request.indexOf(QLatin1String("**"));
    const std::optional<qint64> handle = wholeNumber(split < 0 ? request : request.left(split));
    const QString sibling = split < 0 ? QString() : request.mid(split + 2);
    const std::optional<qint64> siblingID = wholeNumber(sibling);
    // Only an entry that is there is copied: never what the record held before.
    if (!handle || !siblingID || !isOpen() || !ApplicationGetRecord(QString::number(*handle))) {
        StoreNotices::message(kSiblingNotUpdated);
        return false;
    }
    class App& app = App();
    app.ApplicationLink = sibling;
    const auto same = RBData->select(
        QStringLiteral("SELECT rowid FROM Application WHERE ApplicationLink = ? AND "
                       "ApplicationDate = ? AND ApplicationMethod = ? AND ApplicationStatus = ? "
                       "AND ApplicationNumber = ? LIMIT 1"),
        {app.ApplicationLink, app.ApplicationDate, app.ApplicationMethod, app.ApplicationStatus,
         app.ApplicationNumber});
    if (!same) {
        showEngineMessage();
        StoreNotices::message(kSiblingNotUpdated);
        return false;
    }
    if (same->rowCount() > 0) {
        StoreNotices::message(QStringLiteral("already exists"));
        return false;
    }
    // The copy and the sibling's status stand or fall together.
    StoreTransaction copy(RBData.get(), QStringLiteral("ApplicationCheckAddSibs"));
    if (!copy.begun()) {
        showEngineMessage();
        StoreNotices::message(kSiblingNotUpdated);
        return false;
    }
    if (!ApplicationAddRecord()) {
        StoreNotices::message(kSiblingNotUpdated);
        return false;
    }
    const bool updated = RBData->execute(QStringLiteral("UPDATE Students SET Status = ? WHERE "
                                                        "ID = ?"),
                                         {app.ApplicationStatus, *siblingID});
    if (!updated || RBData->changes() == 0 || !copy.commit()) {
        if (RBData->error())
            showEngineMessage();
        StoreNotices::message(kSiblingNotUpdated);
        return false;
    }
    return true;
}

// ---- Questions about one student's entries ----------------------------------------------------

bool KVB::ApplicationAccountCheck(const QString& studentID, const QString& status)
{
    ServerConnectCheck();
    const Latest latest = latestEntry(*this, "ApplicationStatus", studentID, true);
    return latest.found && latest.value.compare(status, Qt::CaseInsensitive) == 0;
}

QString KVB::ApplicationDateCheck(const QString& studentID)
{
    ServerConnectCheck();
    return latestEntry(*this, "ApplicationDate", studentID, true).value;
}

QString KVB::ApplicationCertChange(const QString& studentID, const QString& limit)
{
    ServerConnectCheck();
    const auto rows =
        entriesOf(*this, QStringLiteral("ApplicationDate, ApplicationStatus, ApplicationMethod"),
                  studentID, QStringLiteral(" AND ApplicationDate <= ?"), {limit});
    if (!rows || rows->rowCount() == 0)
        return QStringLiteral(":");
    const auto& first = rows->rows().front();
    const auto& latest = rows->rows().back();
    return QStringList{first.at(0).toString(), latest.at(0).toString(), latest.at(2).toString(),
                       latest.at(1).toString()}
        .join(QLatin1Char(':'));
}

QString KVB::ApplicationDateQualification(const QString& studentID, const QDateTime& when)
{
    return QualifyingApplication(studentID, when).value_or(QStringLiteral("None"));
}

std::optional<QString> KVB::QualifyingApplication(const QString& studentID, const QDateTime& when)
{
    ServerConnectCheck();
    const auto rows =
        entriesOf(*this, QStringLiteral("ApplicationDate, ApplicationMethod"), studentID);
    if (!rows)
        return std::nullopt;
    std::vector<std::pair<QString, QString>> entries;
    for (const auto& row : rows->rows())
        entries.emplace_back(row.at(0).toString(), row.at(1).toString());
    return qualifyingOf(entries, DatedBefore(when));
}

std::optional<QHash<QByteArray, QString>> KVB::QualifyingApplications(const QDateTime& when)
{
    ServerConnectCheck();
    CheckError(QStringLiteral("Display Applications"), 1);
    QHash<QByteArray, QString> answers;
    QByteArray link;
    std::vector<std::pair<QString, QString>> entries;
    const DatedBefore before(when);
    const auto answer = [&] {
        if (!entries.empty())
            answers.insert(link, qualifyingOf(entries, before));
        entries.clear();
    };
    // Each student's entries follow one another, oldest first, as a look-up of one gives them.
    const bool read =
        isOpen() &&
        RBData->selectEach(
            QStringLiteral("SELECT ApplicationLink, ApplicationDate, ApplicationMethod FROM "
                           "Application ORDER BY ApplicationLink, ApplicationDate, rowid"),
            {}, [&](const DbConnection::Row& row) {
                // Only text equals the ID a look-up binds.
                if (row.storage(0) != DbConnection::Storage::Text)
                    return;
                if (row.utf8(0) != QByteArrayView(link) || entries.empty()) {
                    answer();
                    link = row.utf8(0).toByteArray();
                }
                entries.emplace_back(row.text(1), row.text(2));
            });
    answer();
    if (!read) {
        StoreNotices::beep();
        return std::nullopt;
    }
    return answers;
}

// ---- Expired statuses -------------------------------------------------------------------------

std::optional<ListModel::Rows> KVB::ExpiredStatusRows(const QString& statusText,
                                                      const QString& cutoff, Qt::SortOrder order)
{
    // Each student with the date of his latest entry of this school year, in one statement: a
    // failure lists no one, so no student is reset for want of a date that was never read.
    // Read straight into the list's columns (the first, the tick, has no text); a student
    // whose latest entry is not before the cutoff is left out.
    auto listed = readListColumns(
        SqlQuery(QStringLiteral("SELECT s.ID, s.Last, s.First, (SELECT a.ApplicationDate FROM "
                                "Application a WHERE a.ApplicationYear = ? AND "
                                "a.ApplicationLink = CAST(s.ID AS TEXT) ORDER BY "
                                "a.ApplicationDate DESC, a.rowid DESC LIMIT 1) AS Latest FROM "
                                "Students s WHERE s.Status = ? ORDER BY CAST(s.ID AS TEXT) ") +
                     (order == Qt::AscendingOrder ? QStringLiteral("ASC") : QStringLiteral("DESC")),
                 {currentSchoolYear(), statusCode(statusText)}),
        {QString(), QStringLiteral("ID"), QStringLiteral("Last"), QStringLiteral("First")},
        [&cutoff](const DbConnection::Row& row) {
            return row.value(3).toString().compare(cutoff, Qt::CaseInsensitive) < 0;
        });
    if (!listed)
        CheckError(QStringLiteral("StuffApplicationViolation"), 1);
    return listed;
}

bool KVB::UPdateStatus(const QString& studentID, const QString& status, const QString& name)
{
    ServerConnectCheck();
    const QString location = QStringLiteral("UPdateStatus");
    if (!isOpen())
        return false;
    StoreTransaction change(RBData.get(), location);
    if (!change.begun()) {
        CheckError(location, 1);
        return false;
    }
    if (!RBData->execute(QStringLiteral("UPDATE Students SET Status = ? WHERE ID = ?"),
                         {status, studentID})) {
        CheckError(location, 1);
        return false;
    }
    // No account was changed, so there is no change to record.
    if (RBData->changes() == 0)
        return false;
    AddHistoryRecord(studentID, name, QStringLiteral("Change Status"), status, QString(), QString(),
                     QString(), QString(), 0, QString());
    if (RBData->error())
        return false; // the history write has shown why; the status goes back with it
    if (!change.commit()) {
        CheckError(location, 2);
        return false;
    }
    return true;
}
