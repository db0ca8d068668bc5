// The History journal: the rows that postings and changes by hand leave, and the queries
// over them.

#include "store/KVB.h"

#include "app/App.h"

#include "store/RowValues.h"
#include "store/StoreNotices.h"
#include "store/StoreTransaction.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {
QVariant textValue(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

const QString kInsertHistory = QStringLiteral(
    "INSERT INTO History (Amount, Balance, HistoryID, Trans, MealDate, AlaCarte, TransNumber, "
    "TransDate, Eligibility) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");

} // namespace

bool KVB::insertHistory(const QString& ID, const QString& kind, const QString& amount,
                        const QString& balance, const QString& mealDate, const QString& alaCarte,
                        qint64 number, const QString& transDate, const QString& eligibility,
                        DbConnection::Sent sent)
{
    // Prepared once and bound as the values are: a posting run writes a row for each entry.
    // An account number goes in as the number its column makes of it.
    const bool numericID = numericColumns(QStringLiteral("History")).contains(
        QStringLiteral("historyid"));
    thread_local RowValues values;
    values.clear();
    values.text(amount)
        .text(balance)
        .columnText(ID, numericID)
        .text(kind)
        .text(mealDate)
        .text(alaCarte)
        .integer(number)
        .text(transDate)
        .text(eligibility);
    thread_local ShapedStatement shape;
    if (sent == DbConnection::Sent::Ahead) {
        RBData->send(kInsertHistory, DbConnection::Repeated::variants(values.values()));
        return true;
    }
    DbConnection::Repeated* insert = repeated(shape, [] { return kInsertHistory; });
    return insert && insert->run(values.values());
}

bool KVB::AddHistoryRecord(const QString& ID, const QString& /*name*/, const QString& kind,
                           const QString& amount, const QString& balance, const QString& /*date*/,
                           const QString& mealDate, const QString& alaCarte, qint64 number,
                           const QString& status)
{
    ServerConnectCheck();
    if (!isOpen())
        return false;
    const QString eligibility = status.left(1).toUpper();
    return writeAsOne(QStringLiteral("AddHistoryRecord"), 4, [&] {
        const bool written = insertHistory(ID, kind, amount, balance, mealDate, alaCarte, number,
                                           SaveDate(), eligibility);
        CheckError(QStringLiteral("AddHistoryRecord"), 4);
        return written;
    });
}

qint64 KVB::AddMealDepositHistoryRecord(const QString& ID, const QString& /*name*/,
                                        const QString& kind, const QString& amount,
                                        const QString& balance, const QString& date,
                                        const QString& mealDate, const QString& alaCarte,
                                        qint64 number, const QString& status,
                                        DbConnection::Sent sent)
{
    ServerConnectCheck();
    if (!isOpen())
        return 0;
    if (sent == DbConnection::Sent::Ahead)
        return insertHistory(ID, kind, amount, balance, mealDate, alaCarte, number, date, status,
                             sent)
                   ? 1
                   : 0;
    // Judged by its own insert alone: a failure left by an earlier statement must not make
    // a sound row fail, or "Try again" could never succeed.
    const bool written =
        insertHistory(ID, kind, amount, balance, mealDate, alaCarte, number, date, status);
    CheckError(QStringLiteral("AddDealDepositHistoryRecord"), 4);
    return written ? 1 : 0;
}

qint64 KVB::CountHistoryCursor(const QString& text)
{
    ServerConnectCheck();
    if (!isOpen())
        return 0;
    // An account number holds no "-"; a date prefix always does.
    const auto rows =
        text.contains(QLatin1Char('-'))
            ? RBData->select(QStringLiteral("SELECT count(*) FROM History WHERE TransDate LIKE ? "
                                            "ESCAPE '\\'"),
                             {LikePrefix(text)})
            : RBData->select(QStringLiteral("SELECT count(*) FROM History WHERE HistoryID = ?"),
                             {text});
    return rows && rows->rowCount() > 0 ? rows->field(0).toLongLong() : 0;
}

std::unique_ptr<RecordSet> KVB::DisplayHistory(const QString& selection, const QVariantList& params)
{
    ServerConnectCheck();
    if (!isOpen())
        return nullptr;
    auto rows = RBData->select(selection, params);
    if (!rows)
        StoreNotices::message(RBData->errorMessage(), StoreNotices::Kind::Stop);
    return rows;
}

namespace {
// A date written with "/" in the "-" form. Year, month and day come out padded
// ("2022/4/7 9:05:00" gives "2022-04-07 9:05:00"), since the searches compare day texts
// of that form; a text of any other shape only has its separators changed.
QVariant dashedDate(const QVariant& stored)
{
    if (!stored.isValid())
        return {};
    static const QRegularExpression yearFirst(
        QStringLiteral(R"(^(\d{4})/(\d{1,2})/(\d{1,2})(.*)$)"),
        QRegularExpression::DotMatchesEverythingOption);
    const QString text = stored.toString();
    const QRegularExpressionMatch date = yearFirst.match(text);
    if (!date.hasMatch())
        return QString(text).replace(QLatin1Char('/'), QLatin1Char('-'));
    return date.captured(1) + QLatin1Char('-') + date.captured(2).rightJustified(2, u'0') +
           QLatin1Char('-') + date.captured(3).rightJustified(2, u'0') +
           date.captured(4).replace(QLatin1Char('/'), QLatin1Char('-'));
}
} // namespace

void KVB::FixHistory()
{
    ServerConnectCheck();
    if (!isOpen())
        return;
    const QString location = QStringLiteral("FixHistDate");
    const auto rows = RBData->select(QStringLiteral(
        "Select rowid,MealDate, TransDate from History where (MealDate LIKE '%/%' or TransDate "
        "LIKE '%/%')"));
    CheckError(location, 1);
    if (!rows || rows->rowCount() == 0)
        return;
    // All rows or none: a failure part way leaves the table as it was.
    StoreTransaction repair(RBData.get(), QStringLiteral("FixHistDate"));
    if (!repair.begun()) {
        CheckError(location, 2);
        return;
    }
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        const bool written = RBData->execute(
            QStringLiteral("UPDATE History SET MealDate = ?, TransDate = ? WHERE rowid = ?"),
            {dashedDate(rows->field(1)), dashedDate(rows->field(2)), rows->field(0)});
        // Nothing else runs meanwhile: no other write may join this transaction.
        if (!written) {
            CheckError(location, 3);
            return;
        }
    }
    if (!repair.commit())
        CheckError(location, 5);
}

bool KVB::CheckdupHist(const QString& id)
{
    ServerConnectCheck();
    if (!isOpen())
        return true;
    return PaymentTaken(*RBData, id);
}

bool KVB::PaymentTaken(DbConnection& db, const QString& id)
{
    // A payment already imported but not yet posted waits in Meal; one that cannot be looked
    // up counts as taken, so a payment is never imported twice.
    const auto rows =
        db.select(QStringLiteral("SELECT EXISTS (SELECT 1 FROM History WHERE AlaCarte = ?) OR "
                                 "EXISTS (SELECT 1 FROM Meal WHERE AlaCarte = ?)"),
                  {id, id});
    if (!rows || rows->rowCount() == 0)
        return true;
    return rows->field(0).toLongLong() != 0;
}

std::unique_ptr<RecordSet> KVB::HistGetCounts(const QString& ID, const QString& prefix)
{
    ServerConnectCheck();
    if (!isOpen())
        return nullptr;
    auto rows = RBData->select(QStringLiteral("SELECT rowid, Amount, Trans FROM History WHERE "
                                              "HistoryID = ? AND TransDate LIKE ? ESCAPE '\\'"),
                               {ID, LikePrefix(prefix)});
    if (!rows)
        StoreNotices::message(RBData->errorMessage(), StoreNotices::Kind::Stop);
    return rows;
}

std::unique_ptr<RecordSet> KVB::GetPOSHistory(const QString& ID, const QString& firstDay,
                                              const QString& lastDay)
{
    ServerConnectCheck();
    if (!isOpen())
        return nullptr;
    auto rows = RBData->select(
        QStringLiteral("SELECT TransDate, Trans, Eligibility FROM History WHERE HistoryID = ? "
                       "AND Trans IN ('L', 'S', 'B', 'M') AND substr(TransDate, 1, 10) >= ? "
                       "AND substr(TransDate, 1, 10) <= ?"),
        {ID, firstDay, lastDay});
    if (!rows)
        StoreNotices::message(RBData->errorMessage(), StoreNotices::Kind::Stop);
    return rows;
}

QHash<QString, QString> KVB::LoadTracksDictionary()
{
    ServerConnectCheck();
    QHash<QString, QString> tracks;
    if (!isOpen())
        return tracks;
    const auto rows = RBData->select(
        QStringLiteral("Select ID, Track from Students WHERE (Status = 'F' or Status LiKE 'R%' "
                       "or Status LiKE 'P%' ) order by ID"));
    if (!rows) {
        StoreNotices::message(RBData->errorMessage(), StoreNotices::Kind::Stop);
        return tracks;
    }
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        tracks.insert(rows->text(0), rows->text(1));
        QCoreApplication::processEvents();
    }
    return tracks;
}

std::optional<bool> KVB::DepositInHistory(const QString& ID, Money::Cents amount,
                                          const QString& mealDate, const QString& alaCarte)
{
    ServerConnectCheck();
    if (!isOpen())
        return std::nullopt;
    // The amount is compared as money: a file may write 20 where the row holds 20.00.
    const auto rows = RBData->select(
        QStringLiteral("SELECT Amount FROM History WHERE HistoryID = ? AND Trans = 'D' AND "
                       "MealDate = ? AND AlaCarte = ?"),
        {ID, textValue(mealDate), textValue(alaCarte)});
    if (!rows) {
        CheckError(QStringLiteral("DepositInHistory"), 1);
        return std::nullopt;
    }
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        if (Money::toCents(rows->text(0)) == amount)
            return true;
    }
    return false;
}
