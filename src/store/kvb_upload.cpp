// The upload file for the parent web service: the school's students, families, preferences
// and recent history in a SQLite file of the data file's tables.
//
// The rows are written from the values read, not through the current-record properties, so
// a record a window has loaded stays as it was. A run that fails leaves no file behind.

#include "store/KVB.h"

#include "app/App.h"
#include "common/Money.h"
#include "common/Progress.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "store/Credentials.h"
#include "store/SqliteConnection.h"

#include <QFile>
#include <cmath>

namespace {

const QChar kCR(13);

// The web service reads names with every single quote doubled.
QString doubled(const QString& text)
{
    QString out = text;
    return out.replace(QLatin1Char('\''), QStringLiteral("''"));
}

QString withoutBlanks(const QString& text)
{
    QString out = text;
    return out.remove(QLatin1Char(' '));
}

qint64 leadingWhole(const QString& text)
{
    const double number = Money::readNumber(text);
    return std::isfinite(number) ? qint64(std::trunc(number)) : 0;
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

} // namespace

bool KVB::OpenUpLoadData(const QString& file)
{
    ServerConnectCheck();
    auto upload = std::make_unique<SqliteConnection>();
    const bool opened = upload->open(file, SqliteConnection::Mode::OpenExisting);
    const qint64 code = upload->errorCode();
    UD = std::move(upload);
    if (!opened) {
        Prompt::message(QStringLiteral("Can't open Database. Error: ") + QString::number(code),
                        Prompt::Icon::Stop);
        Prompt::beep();
    }
    return opened;
}

void KVB::AddUploadRecord()
{
    const class App& a = App();
    AddUploadStudentRow({a.ID,      a.First,         a.Last,      a.Address,    a.City,    a.ST,
                         a.Zip,     a.Phone,         a.email,     a.Teacher,    a.Grade,   a.Status,
                         a.Balance, a.Deposit_Total, a.Ala_Carte, a.Breakfasts, a.Lunches, a.Snacks,
                         a.Milks,   a.FamID,         a.PIN});
}

void KVB::AddUploadFamily()
{
    const class App& a = App();
    AddUploadFamilyRow({a.FamID, a.FamFirst, a.FamLast, a.FamAddress, a.FamCity, a.FamState,
                        a.FamZip, a.FamPhone, a.FamEmail, a.FamStudents, a.FamPIN, a.FamStatus,
                        a.FamBalance});
}

void KVB::AddUploadPrefs()
{
    AddUploadPrefsRow(App().PNumber, App().PValue);
}

void KVB::AddUploadHistory(const QString& historyID, const QString& transDate, const QString& trans,
                           const QString& amount, const QString& balance, const QString& mealDate,
                           const QString& alaCarte, qint64 transNumber)
{
    ServerConnectCheck();
    if (!UD)
        return;
    UD->execute(DbConnection::insertStatement(QStringLiteral("History"), kHistoryColumns),
                {historyID, transDate, trans, amount, balance, mealDate, alaCarte, transNumber});
}

bool KVB::AddUploadStudentRow(const QStringList& v)
{
    ServerConnectCheck();
    if (!UD)
        return false;
    // First and last names, address: quotes doubled, then cut.
    const QVariantList values = {v[0],
                                 doubled(v[1]).left(19),
                                 doubled(v[2]).left(19),
                                 doubled(v[3]).left(34),
                                 doubled(v[4]),
                                 v[5],
                                 v[6],
                                 v[7],
                                 v[8],
                                 doubled(v[9]),
                                 v[10],
                                 v[11],
                                 v[12],
                                 v[13],
                                 doubled(v[14]),
                                 v[15],
                                 v[16],
                                 v[17],
                                 v[18],
                                 v[19],
                                 withoutBlanks(v[20])};
    return UD->execute(DbConnection::insertStatement(QStringLiteral("Students"), kStudentColumns),
                       values);
}

bool KVB::AddUploadFamilyRow(const QStringList& v)
{
    ServerConnectCheck();
    if (!UD)
        return false;
    // The family's deposit total is not sent.
    const QVariantList values = {leadingWhole(v[0]),
                                 doubled(v[1]).left(19),
                                 doubled(v[2]).left(19),
                                 v[3].left(34),
                                 doubled(v[4]),
                                 v[5],
                                 v[6],
                                 v[7],
                                 doubled(v[8]),
                                 doubled(v[9]),
                                 withoutBlanks(v[10]),
                                 v[11],
                                 v[12],
                                 QString(QLatin1String(""))};
    return UD->execute(
        DbConnection::insertStatement(QStringLiteral("Families"),
                                      QStringList(kFamilyColumns) << QStringLiteral("Dep_Total")),
        values);
}

bool KVB::AddUploadPrefsRow(const QString& key, const QString& value)
{
    ServerConnectCheck();
    if (!UD)
        return false;
    return UD->execute(
        DbConnection::insertStatement(QStringLiteral("Prefs"),
                                      {QStringLiteral("PNumber"), QStringLiteral("PValue")}),
        {key, value});
}

bool KVB::CreateUploadFile(const QString& file)
{
    ServerConnectCheck();
    Progress* progress = Progress::instance();
    if (file.isEmpty() || !isOpen() || !OpenUpLoadData(file)) {
        Prompt::message(QStringLiteral("Unable to create upload file"), Prompt::Icon::Stop);
        Progress::closeIfOpen();
        return false;
    }
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Anything that goes wrong ends the run: no half-made file is left to be uploaded.
    const auto fail = [&](const DbConnection& at, const QString& phase) {
        const QString report = errorReport(at, QStringLiteral("Creating Upload"), 0);
        UD->execute(QStringLiteral("ROLLBACK"));
        UD->close();
        UD.reset();
        QFile::remove(file + QStringLiteral("-journal"));
        QFile::remove(file);
        Progress::closeIfOpen();
        Prompt::message(QStringLiteral("The upload file could not be made (") + phase +
                            QStringLiteral("). No file was made and nothing was sent.") + kCR +
                            kCR + report,
                        Prompt::Icon::Stop);
        return false;
    };
    if (!UD->execute(QStringLiteral("Begin Transaction")))
        return fail(*UD, QStringLiteral("starting"));

    struct Phase {
        QString caption;
        QString table;
        QStringList columns;
        QString condition;
        QVariantList params;
        std::function<bool(const DbConnection::Row&)> write;
    };
    const QString start = QZM::Range().remove(QLatin1Char('\''));
    const auto texts = [](const DbConnection::Row& row, qsizetype n) {
        QStringList values;
        values.reserve(n);
        for (int column = 1; column <= n; ++column)
            values << row.text(column);
        return values;
    };
    const Phase phases[] = {
        {QStringLiteral("Backing up students..."),
         QStringLiteral("Students"),
         kStudentColumns,
         QStringLiteral("ID > 0"),
         {},
         [&](const DbConnection::Row& row) {
             return AddUploadStudentRow(texts(row, kStudentColumns.size()));
         }},
        {QStringLiteral("Backing up Families..."),
         QStringLiteral("Families"),
         kFamilyColumns,
         QString(),
         {},
         [&](const DbConnection::Row& row) {
             return AddUploadFamilyRow(texts(row, kFamilyColumns.size()));
         }},
        {QStringLiteral("Backing up Preferences..."),
         QStringLiteral("Prefs"),
         {QStringLiteral("PNumber"), QStringLiteral("PValue")},
         QString(),
         {},
         [&](const DbConnection::Row& row) {
             const QString key = row.text(1);
             const QString value = row.text(2);
             return isCredential(key, value) || AddUploadPrefsRow(key, value);
         }},
        {QStringLiteral("Backing up Histories..."),
         QStringLiteral("History"),
         kHistoryColumns,
         QStringLiteral("TransDate > ?"),
         {start},
         [&](const DbConnection::Row& row) {
             QStringList v = texts(row, 7);
             AddUploadHistory(v[0], v[1], v[2], v[3], v[4], v[5], v[6], leadingWhole(row.text(8)));
             return !UD->error();
         }},
    };
    for (const Phase& phase : phases) {
        progress->NameT->setText(phase.caption);
        const auto count = RBData->select(
            QStringLiteral("SELECT count(*) FROM ") + DbConnection::quotedName(phase.table) +
                (phase.condition.isEmpty() ? QString()
                                           : QStringLiteral(" WHERE ") + phase.condition),
            phase.params);
        if (!count)
            return fail(*RBData, phase.caption);
        const qint64 total = count->field(0).toLongLong();
        progress->ProgressBar1->setMaximum(int(total));
        progress->refreshNow();
        qint64 done = 0;
        bool written = true;
        const bool read =
            RBData->selectPaged(quotedList(phase.columns), phase.table, phase.condition,
                                phase.params, [&](const DbConnection::Row& row) {
                                    if (!written)
                                        return;
                                    written = phase.write(row);
                                    progress->advance(++done, total);
                                });
        if (!read)
            return fail(*RBData, phase.caption);
        if (!written)
            return fail(*UD, phase.caption);
    }
    if (!UD->execute(QStringLiteral("COMMIT")))
        return fail(*UD, QStringLiteral("finishing"));
    UD->close();
    Progress::closeIfOpen();
    return true;
}
