// The Summaries rows: one per posted report run or adjustment, written from a summary field
// text and read back by type, month and track.

#include "store/KVB.h"

#include "common/Money.h"

#include <iterator>

namespace {

// The columns in the order of the values of a summary field text: Track stands before
// AlaCarte there, unlike in the table.
const char* const kSummaryColumns[] = {
    "Type", "Date",  "FW", "RW", "PW",   "AW",    "Free",  "Reduced", "R2",       "Pay1",  "Pay2",
    "Pay3", "Adult", "CG", "AG", "Milk", "Meals", "Total", "Track",   "AlaCarte", "Adjust"};
constexpr int kTrackValue = 18;

} // namespace

qint64 KVB::AddSummaryRecord(const QString& record)
{
    ServerConnectCheck();
    if (!isOpen())
        return 0;
    const QStringList values = record.split(QLatin1Char('*'));
    QStringList columns;
    QStringList marks;
    QVariantList params;
    for (int i = 0; i < int(std::size(kSummaryColumns)); ++i) {
        columns << QLatin1String(kSummaryColumns[i]);
        marks << QStringLiteral("?");
        // A value missing at the end is empty text; the track is the number its text spells.
        const QString value = values.value(i);
        if (i == kTrackValue)
            params << qint64(Money::readNumber(value));
        else
            params << (value.isNull() ? QStringLiteral("") : value);
    }
    // Judged by its own insert, so a failure left by an earlier statement cannot fail a
    // sound row and "Try Again" can succeed.
    const bool written = RBData->execute(
        QStringLiteral("INSERT INTO Summaries (") + columns.join(QStringLiteral(", ")) +
            QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
        params);
    CheckError(QStringLiteral("AddSummaryRecord"), 99);
    return written ? 1 : 0;
}
