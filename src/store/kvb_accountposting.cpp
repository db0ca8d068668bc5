// Posting to the account rows: the register's look-up with its day counter, charges and
// deposits to students and families, and the money move into family accounts.

#include "store/KVB.h"

#include "app/App.h"
#include "common/Dates.h"
#include "common/TextCut.h"
#include "store/Records.h"
#include "store/RowValues.h"
#include "store/StoreNotices.h"
#include "store/StoreTransaction.h"

#include <QCoreApplication>
#include <QDate>
#include <QSet>

#include <array>
#include <iterator>
#include <numeric>
#include <tuple>

namespace {

QString supportTail()
{
    return App().Installation.supportContact(
        QStringLiteral(". Please report exactly what was going on when this error occured to "
                       "Ostrel:  %1"),
        QStringLiteral(". Please report exactly what was going on when this error occured to "
                       "Ostrel."));
}

// The day counter "day:breakfasts:lunches:snacks:date": today's date starts empty counts, and
// the current meal kind counts one more. Answers that kind's new count, 0 for no meal kind.
// The day of the month alone would take a counter of 1 October for today's on 1 December, so
// the whole date follows, as a fifth field that a reader of the four fields passes over. A
// counter without it (written before the date was kept) is today's when its day is.
qint64 countToday(const QString& stored, QString& counter)
{
    const QDate date = Dates::today();
    const QString today = QString::number(date.day());
    // Made once a day: the register counts on every scan.
    const QString wholeDate = Dates::sqlDate(date);
    // The stored fields where they stand, without a copy of each: the register counts on every
    // scan. Fields past the fifth are dropped; missing ones are empty.
    std::array<QStringView, 5> fields{};
    const QStringView text(stored);
    for (qsizetype from = 0, i = 0; i < qsizetype(fields.size()); ++i) {
        const qsizetype colon = text.indexOf(QLatin1Char(':'), from);
        fields[size_t(i)] = text.sliced(from, (colon < 0 ? text.size() : colon) - from);
        if (colon < 0)
            break;
        from = colon + 1;
    }
    const QStringView dated = fields[4];
    if (fields[0] != today || (!dated.isEmpty() && dated != wholeDate)) {
        for (size_t i = 1; i <= 3; ++i)
            fields[i] = {};
    }
    const QString& meal = App().Transaction;
    size_t field = 0;
    if (meal == QLatin1String("Breakfast"))
        field = 1;
    else if (meal == QLatin1String("Lunch"))
        field = 2;
    else if (meal == QLatin1String("Snack"))
        field = 3;
    qint64 result = 0;
    QString number;
    if (field > 0) {
        result = Money::clampedRead(fields[field]) + 1;
        number = QString::number(result);
        fields[field] = number;
    }
    fields[0] = today;
    fields[4] = wholeDate;
    counter.clear();
    counter.reserve(std::accumulate(fields.begin(), fields.end(), qsizetype(4),
                                    [](qsizetype n, QStringView f) { return n + f.size(); }));
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            counter += QLatin1Char(':');
        counter += fields[i];
    }
    return result;
}

using AppObject = class App;

// Columns of the register's look-up and the current-student property each fills, as text
// (the two money columns are read as money text).
const std::pair<QString AppObject::*, const char16_t*> kLookupColumns[] = {
    {&AppObject::ID, u"ID"},
    {&AppObject::Breakfasts, u"Breakfasts"},
    {&AppObject::Extra, u"Extra"},
    {&AppObject::First, u"First"},
    {&AppObject::Last, u"Last"},
    {&AppObject::Last_Transaction_Date, u"Last_Transaction_Date"},
    {&AppObject::Lunches, u"Lunches"},
    {&AppObject::Milks, u"Milks"},
    {&AppObject::Snacks, u"Snacks"},
    {&AppObject::Status, u"Status"},
    {&AppObject::Track, u"Track"},
    {&AppObject::FamID, u"FamilyID"},
    {&AppObject::Blocked, u"Block_Activity"},
    {&AppObject::Notes, u"Note"},
};

double moneyNumber(const QString& text)
{
    return Money::toDouble(Money::toCents(text));
}
// A floating-point money column as money text; a column without a value stays empty, and
// one beyond any amount of money is nullopt.
std::optional<QString> moneyText(const QVariant& value)
{
    if (!value.isValid())
        return QString();
    const std::optional<Money::Cents> cents = Records::storedMoney(value);
    return cents ? std::optional<QString>(Money::text(*cents)) : std::nullopt;
}
} // namespace

// ---- Register look-up ----------------------------------------------------------------------

qint64 KVB::GetSingleLunch(const QString& ID, DbConnection::Sent counter)
{
    ServerConnectCheck();
    class App& app = App();
    const QString location = QStringLiteral("GetSingleLunch");
    m_counterWrite.reset();
    if (!isOpen())
        return kLookupFailed;
    const auto rows = RBData->select(
        QStringLiteral("SELECT rowid, ID, Ala_Carte, Balance, Breakfasts, Extra, First, Last, "
                       "Last_Transaction_Date, Lunches, Milks, Snacks, Status, Track, "
                       "Block_Activity, Note, FamilyID FROM Students WHERE ID = ?"),
        {ID});
    // Nothing was loaded or counted: the register says why, in its own words, and goes on
    // with what is on screen.
    if (!rows)
        return connectionLost() ? kNotReached : kLookupFailed;
    if (rows->rowCount() == 0)
        return -1;
    rows->moveFirst();
    // Where each column stands in the answer, found by its name once: the statement is always
    // the same, and it runs on every scan.
    static const std::array<int, std::size(kLookupColumns)> at = [&rows] {
        std::array<int, std::size(kLookupColumns)> columns{};
        for (size_t i = 0; i < columns.size(); ++i)
            columns[i] = rows->columnIndex(QStringView(kLookupColumns[i].second));
        return columns;
    }();
    for (size_t i = 0; i < at.size(); ++i)
        app.*kLookupColumns[i].first = rows->text(at[i]);
    static const int alaCarteAt = rows->columnIndex(u"Ala_Carte");
    static const int balanceAt = rows->columnIndex(u"Balance");
    for (const auto& [property, column, words] :
         {std::tuple{&AppObject::Ala_Carte, alaCarteAt, "The à la carte total"},
          std::tuple{&AppObject::Balance, balanceAt, "The balance"}}) {
        const std::optional<QString> money = moneyText(rows->field(column));
        if (!money) {
            // Never counted onto: another program's or a damaged file's number.
            StoreNotices::message(Records::beyondMoney(QString::fromUtf8(words) +
                                                           QStringLiteral(" of student account ") +
                                                           ID,
                                                       rows->text(column)) +
                                      QStringLiteral(". The account cannot take entries until it "
                                                     "is corrected in Edit Account."),
                                  StoreNotices::Kind::Stop);
            return -1;
        }
        app.*property = *money;
    }
    // A photo that is not shown is not read: the look-up runs on every scan.
    app.pict = app.FlagShowPic ? GetImage(app.ID) : QImage();
    CheckError(location, 3);
    if (app.Status.compare(QLatin1String("X"), Qt::CaseInsensitive) == 0) {
        StoreNotices::message(QStringLiteral("This account is closed."));
        return -1;
    }
    QString count;
    const qint64 result = countToday(app.Extra, count);
    app.Extra = count;
    const QString write = QStringLiteral("UPDATE Students SET Extra = ? WHERE rowid = ?");
    if (counter == DbConnection::Sent::Ahead) {
        m_counterWrite.emplace(write, QVariantList{count, rows->field(0)});
        return result;
    }
    if (RBData->inTransaction()) {
        RBData->execute(write, {count, rows->field(0)});
        CheckError(location, 7);
        return result;
    }
    // A transaction of its own, in one exchange with a server: its commit's answer says
    // whether the counter was written.
    StoreTransaction own(RBData.get(), QStringLiteral("DayCounter"), DbConnection::Sent::Ahead);
    if (own.begun())
        RBData->send(write, {count, rows->field(0)});
    if (!own.begun() || !own.commit())
        CheckError(location, 7);
    return result;
}

DbConnection::Ticket KVB::sendCounter()
{
    if (!m_counterWrite || !isOpen())
        return 0;
    const auto [sql, values] = *std::exchange(m_counterWrite, std::nullopt);
    RBData->send(sql, values);
    return RBData->lastSent();
}

qint64 KVB::CheckDup(const QString& id)
{
    ServerConnectCheck();
    if (!isOpen())
        return 0;
    const auto rows =
        RBData->select(QStringLiteral("SELECT rowid, Extra FROM Students WHERE ID = ?"), {id});
    // No such account: nothing to count and nothing to write.
    if (!rows || rows->rowCount() == 0) {
        CheckError(QStringLiteral("Checkdup"), 1);
        return 0;
    }
    class App& app = App();
    QString counter;
    const qint64 result = countToday(rows->text(1), counter);
    app.Extra = counter;
    writeAsOne(QStringLiteral("Checkdup"), 1, [&] {
        const bool written =
            RBData->execute(QStringLiteral("UPDATE Students SET Extra = ? WHERE rowid = ?"),
                            {counter, rows->field(0)});
        CheckError(QStringLiteral("Checkdup"), 1);
        return written;
    });
    return result;
}

// ---- Charges -------------------------------------------------------------------------------

namespace {
// A charge that could not be made: the run asks Continue or Abort Report once its transaction
// is over. A charge lost with the run's transaction (the server undid the run with the lost
// connection, or the engine ended it itself: a full disk) is skipped: nothing is left to go on
// with, and the run's window stops the run and says what became of it.
KVB::PostResult postingFailure(KVB& store, KVB::ChargeRefusal& refusal, const QString& message,
                               const QString& explanation)
{
    if (store.connectionLost() || (store.isOpen() && !store.RBData->inTransaction()))
        return KVB::PostResult::Skipped;
    refusal = {message, explanation};
    return KVB::PostResult::Refused;
}

const QString kTryAgain = QStringLiteral(
    "You may try and cancel from this transaction, fix the issue and try the report again");

const QString kFixLater = QStringLiteral(
    ". This student will not be charged for this meal but will appear on the report. The safer "
    "option would be to write this number down, continue with the report and fix it later. "
    "Which would you like to do?");

const QString kStudentCharge = QStringLiteral(
    "UPDATE Students SET Balance = ?, Breakfasts = ?, Last_Transaction_Date = ?, Lunches = ?, "
    "Milks = ?, Snacks = ?, Ala_Carte = ? WHERE ID = ?");

// The charge's values in their types: the money and the counters as numbers.
const RowValues& studentChargeValues(const QString& id)
{
    const class App& app = App();
    thread_local RowValues values;
    values.clear();
    values.real(moneyNumber(app.Balance))
        .integer(Money::clampedRead(app.Breakfasts))
        .text(app.Last_Transaction_Date)
        .integer(Money::clampedRead(app.Lunches))
        .integer(Money::clampedRead(app.Milks))
        .integer(Money::clampedRead(app.Snacks))
        .real(moneyNumber(app.Ala_Carte))
        .columnText(id, true);
    return values;
}
} // namespace

bool KVB::writeOneRow(ShapedStatement& shape, const QString& sql, const RowValues& values,
                      const QString& location, qint64 step, DbConnection::Sent sent)
{
    if (sent == DbConnection::Sent::Ahead) {
        if (!isOpen())
            return false;
        RBData->send(sql, DbConnection::Repeated::variants(values.values()));
        return true;
    }
    return writeAsOne(location, step, [&] {
        DbConnection::Repeated* statement = repeated(shape, [&sql] { return sql; });
        const bool written = statement && statement->run(values.values()) && RBData->changes() == 1;
        CheckError(location, step);
        return written;
    });
}

KVB::PostResult KVB::PostStudentMeal(const QString& ID, DbConnection::Sent sent)
{
    ServerConnectCheck();
    thread_local ShapedStatement charge;
    if (writeOneRow(charge, kStudentCharge, studentChargeValues(ID),
                    QStringLiteral("PostOpenRecord"), 4, sent))
        return PostResult::Posted;
    return postingFailure(*this, m_chargeRefusal,
                          QStringLiteral("Error happened while posting to student account ") + ID +
                              QStringLiteral(". This student may not exist."),
                          kTryAgain + kFixLater);
}

KVB::PostResult KVB::RefuseCharge(const QString& words)
{
    ServerConnectCheck();
    return postingFailure(*this, m_chargeRefusal, words, kTryAgain + kFixLater);
}

KVB::PostResult KVB::PostFamilyMeal(const QString& FamilyID, DbConnection::Sent sent)
{
    ServerConnectCheck();
    // Several rows may share a family ID: the first one is the family's.
    thread_local ShapedStatement charge;
    thread_local RowValues values;
    values.clear();
    values.real(moneyNumber(App().FamBalance)).columnText(FamilyID, true);
    if (writeOneRow(charge,
                    QStringLiteral("UPDATE Families SET Family_Amt = ? WHERE rowid = (SELECT rowid "
                                   "FROM Families WHERE FamilyID = ? ORDER BY rowid LIMIT 1)"),
                    values, QStringLiteral("PostFamilyMeal"), 2, sent))
        return PostResult::Posted;
    return postingFailure(*this, m_chargeRefusal,
                          QStringLiteral("Error happened while posting to family number ") +
                              FamilyID + QStringLiteral(" and the family seems not to exist."),
                          kTryAgain + QStringLiteral(". The student with the family problem is: ") +
                              App().ID + kFixLater);
}

void KVB::SavePostLunch(const QString& id)
{
    ServerConnectCheck();
    thread_local ShapedStatement charge;
    if (writeOneRow(charge, kStudentCharge, studentChargeValues(id), QStringLiteral("SavePostLunch"),
                    4) ||
        connectionLost())
        return;
    StoreNotices::message(QStringLiteral("Error happened in SavePostLunch. Trying to access record "
                                         "number ") +
                              id + supportTail(),
                          StoreNotices::Kind::Stop);
    StoreNotices::cannotGoOn(1);
}

// ---- Deposits ------------------------------------------------------------------------------

namespace {
// An account's figures as a deposit reads them, as the engine holds them.
struct DepositRow {
    qint64 rowid = 0;
    QVariant balance;
    QVariant total;
    QVariant status;
};
} // namespace

// One deposit, figured from the stored row and (unless a trial) written, inside a savepoint
// of its own: 1 means written (or figured), 0 means nothing of it is in the table, so a
// second try can never post it twice.
qint64 KVB::postDeposit(bool family, const QString& id, const QString& amount, bool trial)
{
    ServerConnectCheck();
    class App& app = App();
    const bool student = !family;
    if (student && Money::readNumber(id) < 0) {
        // Bulk and milk-ticket pseudo-accounts: no row, and no figures of another account.
        app.Balance.clear();
        app.Deposit_Total.clear();
        app.Status.clear();
        return 1;
    }
    if (!isOpen())
        return 0;
    DbConnection& db = *RBData;
    const QString location =
        student ? QStringLiteral("StudentPostDeposit") : QStringLiteral("FamilyPostDeposit");
    // Read and written through statements prepared once: a run posts thousands of deposits.
    thread_local ShapedStatement studentRead;
    thread_local ShapedStatement familyRead;
    DbConnection::Repeated* const read =
        student ? repeated(studentRead,
                           [] {
                               return QStringLiteral("SELECT rowid, Balance, Deposit_Total, "
                                                     "Status FROM Students WHERE ID = ?");
                           })
                : repeated(familyRead, [] {
                      return QStringLiteral("SELECT rowid, Family_Amt, Dep_Total, Status FROM "
                                            "Families WHERE FamilyID = ? ORDER BY rowid LIMIT 1");
                  });
    thread_local RowValues key;
    key.clear();
    key.text(id);
    std::optional<DepositRow> stored;
    // Of two rows of one number (which the key allows none of), the first.
    const bool readOk =
        read && read->selectFirst(key.values(), [&stored](const DbConnection::Row& row) {
            stored = DepositRow{row.integer(0), row.value(1), row.value(2), row.value(3)};
        });
    CheckError(location, 1);
    if (!readOk || !stored)
        return 0;
    const Money::Cents add = Money::toCents(amount);
    // Dep_Total is money text; the other totals are numbers. A figure beyond any amount of
    // money, before or after the deposit, is never posted onto.
    const std::optional<Money::Cents> balance = Records::storedMoney(stored->balance);
    const std::optional<Money::Cents> total = Records::storedMoney(stored->total);
    const std::optional<Money::Cents> balanceAfter =
        balance ? Money::sum(*balance, add) : std::nullopt;
    const std::optional<Money::Cents> totalAfter = total ? Money::sum(*total, add) : std::nullopt;
    if (!balanceAfter || !totalAfter) {
        const QString account = (student ? QStringLiteral(" of student account ")
                                         : QStringLiteral(" of family account ")) +
                                id;
        const bool ofBalance = !balanceAfter;
        const QString storedText = RecordSet::cellText(ofBalance ? stored->balance : stored->total);
        StoreNotices::message(
            (balance && total
                 ? (ofBalance ? QStringLiteral("The balance")
                              : QStringLiteral("The deposit total")) +
                       account + QStringLiteral(", ") + storedText + QStringLiteral(" with ") +
                       amount +
                       QStringLiteral(" added, would be beyond any amount of money the "
                                      "program keeps")
                 : Records::beyondMoney((ofBalance ? QStringLiteral("The balance")
                                                   : QStringLiteral("The deposit total")) +
                                            account,
                                        storedText)) +
                QStringLiteral(". The deposit of ") + amount +
                QStringLiteral(" was not posted to it; correct the account in Edit Account "
                               "first."),
            StoreNotices::Kind::Stop);
        return KVB::kRefused;
    }
    const Money::Cents balanceNow = balanceAfter.value_or(0);
    const Money::Cents totalNow = totalAfter.value_or(0);
    const QString newBalance = Money::text(balanceNow);
    const QString newTotal = Money::text(totalNow);
    if (student) {
        app.Balance = newBalance;
        app.Deposit_Total = newTotal;
        app.Status = RecordSet::cellText(stored->status);
    } else {
        app.FamBalance = newBalance;
        app.FamDepTotal = newTotal;
        app.FamStatus = RecordSet::cellText(stored->status);
    }
    if (trial)
        return 1;

    // The one UPDATE is all or nothing by itself inside a run's transaction (a savepoint per
    // deposit there was two statements more for each of thousands); on its own it is made
    // permanent by a transaction whose commit is checked.
    std::optional<StoreTransaction> deposit;
    if (!db.inTransaction()) {
        deposit.emplace(&db, QStringLiteral("PostDepositRow"));
        if (!deposit->begun()) {
            CheckError(location, 3);
            return 0;
        }
    }
    thread_local ShapedStatement studentWrite;
    thread_local ShapedStatement familyWrite;
    DbConnection::Repeated* const write =
        student ? repeated(studentWrite,
                           [] {
                               return QStringLiteral("UPDATE Students SET Balance = ?, "
                                                     "Deposit_Total = ?, Last_Deposit = ?, "
                                                     "Last_Deposit_Date = ? WHERE rowid = ?");
                           })
                : repeated(familyWrite, [] {
                      return QStringLiteral("UPDATE Families SET Family_Amt = ?, Dep_Total = ? "
                                            "WHERE rowid = ?");
                  });
    thread_local RowValues values;
    values.clear();
    if (student)
        values.real(Money::toDouble(balanceNow))
            .real(Money::toDouble(totalNow))
            .real(Money::toDouble(add))
            .text(Dates::sqlDate(Dates::today()))
            .integer(stored->rowid);
    else
        values.real(Money::toDouble(balanceNow)).text(newTotal).integer(stored->rowid);
    const bool written = write && write->run(values.values());
    CheckError(location, 3);
    if (written) {
        if (!deposit || deposit->commit())
            return 1;
        CheckError(location, 4);
    }
    return 0; // the statement, or the guard, takes the row back
}

qint64 KVB::PostStudentDeposit(const QString& ID, const QString& Amount)
{
    return postDeposit(false, ID, Amount, false);
}

qint64 KVB::PostFamilyDeposit(const QString& FamilyID, const QString& Amount)
{
    return postDeposit(true, FamilyID, Amount, false);
}

qint64 KVB::PostStudentDepositTrial(const QString& ID, const QString& Amount)
{
    return postDeposit(false, ID, Amount, true);
}

qint64 KVB::PostFamilyDepositTrial(const QString& FamilyID, const QString& Amount)
{
    return postDeposit(true, FamilyID, Amount, true);
}

// ---- Money move ----------------------------------------------------------------------------

void KVB::MoveMoney()
{
    ServerConnectCheck();
    if (!isOpen())
        return;
    const QString location = QStringLiteral("MoveMoney");
    const auto families = RBData->select(QStringLiteral(
        "SELECT rowid, FamilyID, Students, Last, First FROM Families WHERE FamilyID > 0 "
        "ORDER BY rowid"));
    CheckError(QStringLiteral("countFamilyCursor"), 1);
    if (!families || families->rowCount() < 1)
        return;

    const QString notMoved =
        QStringLiteral("The money was not moved. No deposits were made. Please try again.");
    // A failed step is said once, with what became of the move, after its transaction ended.
    OutcomeSaidByWindow steps(*this);
    // All rows of the move or none: a failure part way leaves nothing half moved.
    StoreTransaction move(RBData.get(), QStringLiteral("MoveMoney"));
    if (!move.begun()) {
        steps.sayNotDone(notMoved, failure(location, 1));
        return;
    }
    const auto name29 = [](const QString& last, const QString& first) {
        return TextCut::left(last + QStringLiteral(", ") + first, 29);
    };
    StoreNotices::Progress* progress = &StoreNotices::progress();
    progress->setTitle(QStringLiteral("Moving Money to Families..."));
    progress->setMaximum(int(families->rowCount()));
    progress->setValue(0);
    QSet<QString> moved;
    QStringList stillPending;
    QString beyond;
    qint64 number = 0;
    bool ok = true;
    for (families->moveFirst(); ok && !families->eof(); families->moveNext()) {
        ++number; // every family takes its place, also one that moves nothing
        const QString familyId = families->text(1);
        const QStringList fields = families->text(2).split(QLatin1Char(':'));
        const qint64 count = Money::clampedRead(fields.value(0));
        Money::Cents total = 0;
        for (qint64 k = 1; ok && k <= count && k < fields.size(); ++k) {
            const QString memberId = fields.at(k).trimmed();
            // A student is moved once, even when two families list it.
            if (memberId.isEmpty() || moved.contains(memberId))
                continue;
            const auto member = RBData->select(
                QStringLiteral("SELECT ID, Balance, Last, First, EXISTS (SELECT 1 FROM Meal "
                               "WHERE MealID = ?) FROM Students WHERE ID = ?"),
                {memberId, memberId});
            if (!member || member->rowCount() == 0)
                continue; // a member without an account has nothing to move
            member->moveFirst();
            const QString studentId = member->text(0);
            const std::optional<Money::Cents> stored = Records::storedMoney(member->field(1));
            const std::optional<Money::Cents> grown =
                stored ? Money::sum(total, *stored) : std::nullopt;
            if (!grown) {
                // Nothing is moved onto or out of a figure beyond any amount of money.
                beyond = stored ? QStringLiteral("The balances of family account ") + familyId +
                                      QStringLiteral(" together are beyond any amount of money "
                                                     "the program keeps")
                                : Records::beyondMoney(
                                      QStringLiteral("The balance of student account ") + studentId,
                                      member->text(1));
                ok = false;
                break;
            }
            const Money::Cents balance = *stored;
            moved.insert(memberId);
            if (balance == 0)
                continue;
            if (member->field(4).toLongLong() != 0)
                stillPending << studentId;
            total = *grown;
            ok = AddMealRecord(QStringLiteral("D"), Money::text(-balance), studentId,
                               name29(member->text(2), member->text(3)), 0, SaveDate(), number,
                               QString());
        }
        if (ok && total != 0) {
            ok = AddMealRecord(
                QStringLiteral("D"), Money::text(total), QStringLiteral("F") + familyId,
                name29(families->text(3), families->text(4)), 0, SaveDate(), number, QString());
        }
        progress->setValue(int(number));
        progress->refreshNow();
    }
    StoreNotices::progressEnds();
    if (!ok || !move.commit()) {
        // The step that failed (an entry, or the commit) names the engine's words.
        const Outcome failed = ok ? failure(location, 0) : Outcome::success();
        move.rollback();
        steps.sayNotDone((beyond.isEmpty() ? QString() : beyond + QStringLiteral(". ")) + notMoved,
                         failed);
        return;
    }
    if (!stillPending.isEmpty()) {
        StoreNotices::message(
            QStringLiteral("These accounts still have entries waiting to be posted, "
                           "which the moved balances do not include: ") +
                stillPending.join(QStringLiteral(", ")),
            StoreNotices::Kind::Caution);
    }
    StoreNotices::message(QStringLiteral("Money has been moved to family accounts from students "
                                         "accounts. To complete this process, it is important to "
                                         "print a deposit report at this time."));
}
