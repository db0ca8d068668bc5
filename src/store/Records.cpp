/*
 * Reads and rewrites family member lists held as colon-separated text, decides column by column
 * what a save does, turns stored cells into money texts, and words or reports failures. Apart from
 * BalanceCells, which gathers the cells of one query row by row, the functions keep no state
 * between calls. moneyCell() goes through storedMoney(), and memberCount() through memberPart().
 * accessFailure() builds a text and nothing more, while endRun() shows one and acts on it.
 */
#include "store/Records.h"

#include "app/App.h"
#include "common/Money.h"
#include "store/KVB.h"
#include "store/RecordSet.h"
#include "store/StoreNotices.h"

#include <algorithm>

namespace Records {

ColumnSave columnSave(bool changedHere, const QString& value, const QString& opened,
                      const QString& stored, bool storedNull, const QString& storedAsSaved)
{
    // An untouched column is still written when its form alone differs: opened and stored "5",
    // value "5.00". A null that reads as empty text is written too, so value == stored is not
    // enough to skip.
    if (!changedHere)
        return (value == stored && !storedNull) || stored != opened ? ColumnSave::Skip
                                                                     : ColumnSave::Write;
    if (stored != opened)
        return value == storedAsSaved ? ColumnSave::Skip : ColumnSave::Conflict;
    return ColumnSave::Write;
}

bool isWholeNumber(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

QString memberPart(const QString& list, int index)
{
    const QStringList parts = list.split(QLatin1Char(':'));
    return index >= 1 && index <= parts.size() ? parts.at(index - 1) : QString();
}

int memberCount(const QString& list)
{
    const double count = Money::readNumber(memberPart(list, 1));
    // More members than the text has parts would only name empty parts.
    const int parts = int(list.count(QLatin1Char(':'))) + 1;
    // "9:101:102:" has four parts, the last one empty, so it counts 4 and not 9. The limit also
    // keeps a huge count within int.
    return count < 1 ? 0 : int(std::min<double>(count, parts));
}

QString blankMember(const QString& list, const QString& id)
{
    const QString needle = QLatin1Char(':') + id + QLatin1Char(':');
    const QString blank = QStringLiteral("::");
    // With an empty id the loop below would replace "::" by itself and never end. Any other needle
    // is longer than "::", so each pass shortens the text.
    if (needle == blank)
        return list;
    QString result = list;
    // One pass misses a shared colon: for id 7, "2:7:7:" first becomes "2::7:" and then "2:::".
    while (result.contains(needle))
        result.replace(needle, blank);
    return result;
}

QString rebuildMembers(const QString& list)
{
    const QStringList parts = list.split(QLatin1Char(':'));
    QStringList kept;
    // Starts at 1 to leave out the old count: "3:101::103:" becomes "2:101:103:".
    for (qsizetype i = 1; i < parts.size(); ++i) {
        if (Money::readNumber(parts.at(i)) > 0)
            kept << parts.at(i);
    }
    if (kept.isEmpty())
        return QStringLiteral("0");
    return QString::number(kept.size()) + QLatin1Char(':') + kept.join(QLatin1Char(':')) +
           QLatin1Char(':');
}

QString replaceMember(const QString& list, const QString& oldID, const QString& newID)
{
    // The leading colon keeps the count from matching: replacing 2 by 9 in "2:2:5:" gives
    // "2:9:5:".
    const QString needle = QLatin1Char(':') + oldID + QLatin1Char(':');
    const qsizetype at = list.indexOf(needle);
    if (at < 0)
        return list;
    QString result = list;
    result.replace(at, needle.size(), QLatin1Char(':') + newID + QLatin1Char(':'));
    return result;
}

std::optional<Money::Cents> storedMoney(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
        return Money::fromDouble(value.toDouble());
    default:
        return Money::fromStoredText(value.toString());
    }
}

QString beyondMoney(const QString& what, const QString& stored)
{
    return what + QStringLiteral(" in the data file, ") + stored +
           QStringLiteral(", is beyond any amount of money the program keeps (") +
           Money::groupedText(Money::kMostCents) + QStringLiteral(" either way)");
}

QString moneyCell(const QVariant& value)
{
    const std::optional<Money::Cents> cents = storedMoney(value);
    return cents ? Money::text(*cents) : RecordSet::cellText(value);
}

void BalanceCells::add(const DbConnection::Row& row)
{
    // Looked up once and kept, so one object serves rows with the same column order.
    if (m_index < 0)
        m_index = row.columnIndex(m_column);
    m_cells.append(moneyCell(row.value(m_index)));
}

qint64 wholeValue(const QString& text)
{
    return Money::clampedRead(text);
}

// Returns after a lost connection, so a caller must not count on the program having ended.
void endRun(const QString& text)
{
    // A lost server connection ends only the operation: the user tries again once it is back.
    if (App().RDB && App().RDB->connectionLost()) {
        App().RDB->sayConnectionLost();
        return;
    }
    StoreNotices::message(text, StoreNotices::Kind::Stop);
    // The program ends on a failure: its exit status says so.
    StoreNotices::cannotGoOn(1);
}

QString accessFailure(const QString& what, const QString& gap, const QString& kind,
                      const QString& id, bool fullStop)
{
    return QStringLiteral("Error happened in ") + what + gap + QStringLiteral("Trying to access ") +
           kind + QStringLiteral(" number ") + id +
           App().Installation.supportContact(
               QStringLiteral(". Please report exactly what was going on when this error occured "
                              "to Ostrel:  %1") +
                   (fullStop ? QStringLiteral(".") : QString()),
               QStringLiteral(". Please report exactly what was going on when this error occured "
                              "to Ostrel."));
}

} // namespace Records
