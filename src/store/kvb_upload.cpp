// The upload file for the parent web service: the school's students, families, preferences
// and recent history in a SQLite file of the data file's tables.
//
// The rows are written from the values read, not through the current-record properties, so
// a record a window has loaded stays as it was. A run that fails leaves no file behind.

#include "store/KVB.h"

#include "app/App.h"
#include "common/Money.h"
#include "common/QZM.h"
#include "common/TextCut.h"
#include "store/Credentials.h"
#include "store/SqliteConnection.h"
#include "store/StoreNotices.h"

#include <QFile>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

namespace {

const QChar kCR(13);

qint64 leadingWhole(QByteArrayView text)
{
    return Money::readWhole(QString::fromUtf8(text)).value_or(0);
}

// Credentials never leave the school, sealed or not.
bool isCredential(const QString& key, const QString& value)
{
    return key == QLatin1String("351") || key == QLatin1String("411") ||
           Credentials::isProtected(value);
}

// The columns each phase reads, in the order of its row values.
const QStringList kStudentColumns = {
    QStringLiteral("ID"),         QStringLiteral("First"),         QStringLiteral("Last"),
    QStringLiteral("Address"),    QStringLiteral("City"),          QStringLiteral("State"),
    QStringLiteral("Zip"),        QStringLiteral("Phone"),         QStringLiteral("Email"),
    QStringLiteral("Teacher"),    QStringLiteral("Grade"),         QStringLiteral("Status"),
    QStringLiteral("Balance"),    QStringLiteral("Deposit_Total"), QStringLiteral("Ala_Carte"),
    QStringLiteral("Breakfasts"), QStringLiteral("Lunches"),       QStringLiteral("Snacks"),
    QStringLiteral("Milks"),      QStringLiteral("FamilyID"),      QStringLiteral("PIN")};
const QStringList kFamilyColumns = {
    QStringLiteral("FamilyID"),  QStringLiteral("First"),     QStringLiteral("Last"),
    QStringLiteral("Address"),   QStringLiteral("City"),      QStringLiteral("State"),
    QStringLiteral("Zip"),       QStringLiteral("Phone"),     QStringLiteral("Email"),
    QStringLiteral("Students"),  QStringLiteral("FamilyPIN"), QStringLiteral("Status"),
    QStringLiteral("Family_Amt")};
const QStringList kPrefsColumns = {QStringLiteral("PNumber"), QStringLiteral("PValue")};
const QStringList kHistoryColumns = {QStringLiteral("HistoryID"), QStringLiteral("TransDate"),
                                     QStringLiteral("Trans"),     QStringLiteral("Amount"),
                                     QStringLiteral("Balance"),   QStringLiteral("MealDate"),
                                     QStringLiteral("AlaCarte"),  QStringLiteral("TransNumber")};

QString quotedList(const QStringList& names)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted << DbConnection::quotedName(name);
    return quoted.join(QStringLiteral(", "));
}

using Value = DbConnection::Repeated::Value;
using Cells = std::span<const Value>;

// A row's values as UTF-8, for rows that come as text rather than as read.
struct Utf8Row {
    explicit Utf8Row(const QStringList& values)
    {
        bytes.reserve(size_t(values.size()));
        for (const QString& value : values)
            views.emplace_back(QByteArrayView(bytes.emplace_back(value.toUtf8())));
    }
    std::vector<QByteArray> bytes;
    std::vector<Value> views;
};

// A cell's text (a cell given as text is; a NULL is empty text).
QByteArrayView textOf(const Value& cell)
{
    const auto* text = std::get_if<QByteArrayView>(&cell);
    return text ? *text : QByteArrayView("");
}

// A floating-point value that the engine's text of it (fifteen digits) reads back exactly: an
// amount to the cent, as every amount in the data is. Written as read, it is the same number.
bool sameAsItsText(double value)
{
    const double cents = std::round(value * 100);
    return std::fabs(cents) < 1e15 && cents / 100 == value;
}

// A cell as it is read, for a column taken as read: numbers as the numbers they are (only a
// floating-point value that its text would not give back goes as that text), text as text, a
// NULL as empty text; for a column a rule rewrites, its text.
Value cellOf(const DbConnection::Row& row, int column, bool asRead)
{
    switch (row.storage(column)) {
    case DbConnection::Storage::Integer:
        if (asRead)
            return row.integer(column);
        break;
    case DbConnection::Storage::Real:
        if (asRead && sameAsItsText(row.real(column)))
            return row.real(column);
        break;
    case DbConnection::Storage::Null:
        return QByteArrayView("");
    default:
        break;
    }
    return row.utf8(column);
}

// How the web service wants a column: as read, cut to 19 or 34 characters (names, addresses),
// without blanks (PINs), or the whole number written at its start. Values are bound, so each
// is written as it is, apostrophes and all.
enum class Rule { AsRead, Cut19, Cut34, NoBlanks, Whole };
using enum Rule;
constexpr Rule kStudentRules[] = {AsRead, Cut19,  Cut19,  Cut34,  AsRead, AsRead, AsRead,
                                  AsRead, AsRead, AsRead, AsRead, AsRead, AsRead, AsRead,
                                  AsRead, AsRead, AsRead, AsRead, AsRead, AsRead, NoBlanks};
constexpr Rule kFamilyRules[] = {Whole,  Cut19,  Cut19,  Cut34,    AsRead, AsRead, AsRead,
                                 AsRead, AsRead, AsRead, NoBlanks, AsRead, AsRead};
// History rows go as read, but the number whose leading whole is written.
constexpr Rule kHistoryRules[] = {AsRead, AsRead, AsRead, AsRead, AsRead, AsRead, AsRead, Whole};
static_assert(std::size(kStudentRules) == 21 && std::size(kFamilyRules) == 13);

// One of the upload file's inserts and the values of the row it writes next.
struct Insert {
    std::unique_ptr<DbConnection::Repeated> statement;
    std::vector<DbConnection::Repeated::Value> values;

    void text(int at, QByteArrayView utf8) { values[size_t(at - 1)] = utf8; }
    void integer(int at, qint64 number) { values[size_t(at - 1)] = number; }
    bool run() { return statement->run(values); }
};

// The upload file's inserts, each prepared once for a whole run, with the rules by which the
// web service reads the columns. Values are bound as read (a NULL as empty text); only those a
// rule changes are made anew, from their text.
class UploadRows {
public:
    explicit UploadRows(SqliteConnection& file)
        : m_students(insert(file, QStringLiteral("Students"), kStudentColumns)),
          m_families(insert(file, QStringLiteral("Families"),
                            QStringList(kFamilyColumns) << QStringLiteral("Dep_Total"))),
          m_prefs(insert(file, QStringLiteral("Prefs"), kPrefsColumns)),
          m_history(insert(file, QStringLiteral("History"), kHistoryColumns))
    {}

    bool ready() const
    {
        return m_students.statement && m_families.statement && m_prefs.statement &&
               m_history.statement;
    }

    bool student(Cells v) { return write(m_students, kStudentRules, v); }

    bool family(Cells v)
    {
        // The family's deposit total is not sent.
        m_families.text(int(std::size(kFamilyRules)) + 1, QByteArrayView(""));
        return write(m_families, kFamilyRules, v);
    }

    // Credentials are left out; true then, as nothing failed.
    bool pref(QByteArrayView key, QByteArrayView value)
    {
        if (isCredential(QString::fromUtf8(key), QString::fromUtf8(value)))
            return true;
        m_prefs.text(1, key);
        m_prefs.text(2, value);
        return m_prefs.run();
    }

    bool history(Cells v, qint64 transNumber)
    {
        for (int c = 0; c < 7; ++c)
            m_history.values[size_t(c)] = v[c];
        m_history.integer(8, transNumber);
        return m_history.run();
    }

private:
    static Insert insert(SqliteConnection& file, const QString& table, const QStringList& columns)
    {
        return {file.repeated(DbConnection::insertStatement(table, columns)),
                std::vector<DbConnection::Repeated::Value>(size_t(columns.size()))};
    }

    // Binds each cell by its column's rule and runs the insert.
    template <size_t N> bool write(Insert& row, const Rule (&rules)[N], Cells v)
    {
        for (size_t c = 0; c < N; ++c) {
            const int at = int(c) + 1;
            switch (rules[c]) {
            case AsRead:
                row.values[c] = v[c];
                break;
            case Cut19:
                row.text(at, cut(v, c, 19));
                break;
            case Cut34:
                row.text(at, cut(v, c, 34));
                break;
            case NoBlanks:
                row.text(at, withoutBlanks(v, c));
                break;
            case Whole:
                row.integer(at, leadingWhole(textOf(v[c])));
                break;
            }
        }
        return row.run();
    }

    // Each rule takes cell `c` of the row and gives it as written; a value it makes anew is
    // kept in that cell's own buffer until the row has run.

    // The text cut to `limit` characters. UTF-8 never takes fewer bytes than the text has
    // characters, so a text of no more bytes than that is the text itself.
    QByteArrayView cut(Cells v, size_t c, qsizetype limit)
    {
        const QByteArrayView text = textOf(v[c]);
        if (text.size() <= limit)
            return text;
        return m_made[c] = TextCut::left(QString::fromUtf8(text), limit).toUtf8();
    }

    QByteArrayView withoutBlanks(Cells v, size_t c)
    {
        const QByteArrayView text = textOf(v[c]);
        if (!text.contains(' '))
            return text;
        return m_made[c] = text.toByteArray().replace(" ", "");
    }

    Insert m_students;
    Insert m_families;
    Insert m_prefs;
    Insert m_history;
    // The values the rules made, by cell.
    std::array<QByteArray, std::size(kStudentRules)> m_made;
};

// Writes one row into the open upload file with inserts prepared for it alone.
bool writeOne(DbConnection* upload, const std::function<bool(UploadRows&)>& write)
{
    auto* file = dynamic_cast<SqliteConnection*>(upload);
    if (!file)
        return false;
    // The upload file is made for the upload alone: no other station reads it meanwhile.
    const DbConnection::WritesAlone alone;
    UploadRows rows(*file);
    return rows.ready() && write(rows);
}

} // namespace

bool KVB::OpenUpLoadData(const QString& file)
{
    ServerConnectCheck();
    auto upload = std::make_unique<SqliteConnection>();
    const bool opened = upload->open(file, SqliteConnection::Mode::OpenExisting);
    const qint64 code = upload->errorCode();
    UD = std::move(upload);
    if (!opened) {
        StoreNotices::message(QStringLiteral("Can't open Database. Error: ") +
                                  QString::number(code),
                              StoreNotices::Kind::Stop);
        StoreNotices::beep();
    }
    return opened;
}

void KVB::AddUploadRecord()
{
    ServerConnectCheck();
    const class App& a = App();
    const Utf8Row row({a.ID,      a.First,         a.Last,      a.Address,    a.City,    a.ST,
                       a.Zip,     a.Phone,         a.email,     a.Teacher,    a.Grade,   a.Status,
                       a.Balance, a.Deposit_Total, a.Ala_Carte, a.Breakfasts, a.Lunches, a.Snacks,
                       a.Milks,   a.FamID,         a.PIN});
    writeOne(UD.get(), [&](UploadRows& rows) { return rows.student(row.views); });
}

void KVB::AddUploadFamily()
{
    ServerConnectCheck();
    const class App& a = App();
    const Utf8Row row({a.FamID, a.FamFirst, a.FamLast, a.FamAddress, a.FamCity, a.FamState,
                       a.FamZip, a.FamPhone, a.FamEmail, a.FamStudents, a.FamPIN, a.FamStatus,
                       a.FamBalance});
    writeOne(UD.get(), [&](UploadRows& rows) { return rows.family(row.views); });
}

void KVB::AddUploadPrefs()
{
    ServerConnectCheck();
    const QByteArray key = App().PNumber.toUtf8();
    const QByteArray value = App().PValue.toUtf8();
    writeOne(UD.get(), [&](UploadRows& rows) { return rows.pref(key, value); });
}

void KVB::AddUploadHistory(const QString& historyID, const QString& transDate, const QString& trans,
                           const QString& amount, const QString& balance, const QString& mealDate,
                           const QString& alaCarte, qint64 transNumber)
{
    ServerConnectCheck();
    const Utf8Row row({historyID, transDate, trans, amount, balance, mealDate, alaCarte});
    writeOne(UD.get(), [&](UploadRows& rows) { return rows.history(row.views, transNumber); });
}

bool KVB::CreateUploadFile(const QString& file)
{
    ServerConnectCheck();
    StoreNotices::Progress* progress = &StoreNotices::progress();
    if (file.isEmpty() || !isOpen() || !OpenUpLoadData(file)) {
        StoreNotices::message(QStringLiteral("Unable to create upload file"),
                              StoreNotices::Kind::Stop);
        StoreNotices::progressEnds();
        return false;
    }
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    auto& upload = static_cast<SqliteConnection&>(*UD);
    std::optional<UploadRows> rows;
    // Anything that goes wrong ends the run: no half-made file is left to be uploaded.
    const auto fail = [&](const DbConnection& at, const QString& phase) {
        const QString report = errorReport(at, QStringLiteral("Creating Upload"), 0);
        rows.reset();
        UD->rollback();
        UD->close();
        UD.reset();
        QFile::remove(file + QStringLiteral("-journal"));
        QFile::remove(file);
        StoreNotices::progressEnds();
        StoreNotices::message(QStringLiteral("The upload file could not be made (") + phase +
                                  QStringLiteral("). No file was made and nothing was sent.") +
                                  kCR + kCR + report,
                              StoreNotices::Kind::Stop);
        return false;
    };
    if (!UD->begin(QStringLiteral("Begin Transaction")))
        return fail(*UD, QStringLiteral("starting"));
    rows.emplace(upload);
    if (!rows->ready())
        return fail(*UD, QStringLiteral("starting"));

    struct Phase {
        QString caption;
        QString table;
        QStringList columns;
        QString condition;
        QVariantList params;
        std::function<bool(Cells)> write;
        // The columns taken as read (the others, and those past the rules, as their text).
        std::span<const Rule> rules;
    };
    const QString start = QZM::Range().remove(QLatin1Char('\''));
    const Phase phases[] = {
        {QStringLiteral("Backing up students..."),
         QStringLiteral("Students"),
         kStudentColumns,
         QStringLiteral("ID > 0"),
         {},
         [&](Cells v) { return rows->student(v); },
         kStudentRules},
        {QStringLiteral("Backing up Families..."),
         QStringLiteral("Families"),
         kFamilyColumns,
         QString(),
         {},
         [&](Cells v) { return rows->family(v); },
         kFamilyRules},
        {QStringLiteral("Backing up Preferences..."),
         QStringLiteral("Prefs"),
         kPrefsColumns,
         QString(),
         {},
         [&](Cells v) { return rows->pref(textOf(v[0]), textOf(v[1])); },
         {}},
        {QStringLiteral("Backing up Histories..."),
         QStringLiteral("History"),
         kHistoryColumns,
         QStringLiteral("TransDate > ?"),
         {start},
         [&](Cells v) { return rows->history(v.first(7), leadingWhole(textOf(v[7]))); },
         kHistoryRules},
    };
    std::vector<Value> cells;
    for (const Phase& phase : phases) {
        progress->setStep(phase.caption);
        const auto count = RBData->select(
            QStringLiteral("SELECT count(*) FROM ") + DbConnection::quotedName(phase.table) +
                (phase.condition.isEmpty() ? QString()
                                           : QStringLiteral(" WHERE ") + phase.condition),
            phase.params);
        if (!count)
            return fail(*RBData, phase.caption);
        const qint64 total = count->field(0).toLongLong();
        progress->setMaximum(int(total));
        progress->refreshNow();
        qint64 done = 0;
        bool written = true;
        cells.resize(size_t(phase.columns.size()));
        const bool read =
            RBData->selectPaged(quotedList(phase.columns), phase.table, phase.condition,
                                phase.params, [&](const DbConnection::Row& row) {
                                    if (!written)
                                        return;
                                    // Column 0 is the record number the pages go by.
                                    for (size_t c = 0; c < cells.size(); ++c)
                                        cells[c] = cellOf(row, int(c) + 1,
                                                          c < phase.rules.size() &&
                                                              phase.rules[c] == AsRead);
                                    written = phase.write(cells);
                                    progress->advance(++done, total);
                                });
        if (!read)
            return fail(*RBData, phase.caption);
        if (!written)
            return fail(*UD, phase.caption);
    }
    rows.reset();
    if (!UD->commit())
        return fail(*UD, QStringLiteral("finishing"));
    UD->close();
    StoreNotices::progressEnds();
    return true;
}
