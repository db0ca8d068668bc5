#pragma once

// What the summaries window and its printouts read from popup texts and list rows: the type
// letter, month and track of a selection, the popups' rows, and the money sums of the listed
// summary rows.

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>

class KVB;
class ListControl;

namespace SummaryFigures {

struct TypeName {
    QString letter; // "L", "B", "S", "D", "A", or empty for an unknown type
    QString report;
};
// The type letter and the report title of a Type text (letter case ignored).
TypeName typeOf(const QString& type);

// "August" to "July": the months in school-year order.
QStringList schoolMonths();
QString wholeYear(); // "Entire School Year"
// The month's row (1 January ... 12 December) in schoolMonths().
int monthRow(int month);
// 1 to 12 for a month name, 13 for the whole school year, 0 for any other text.
int monthNumber(const QString& month);
// The month number with a leading zero below 10; empty for 0.
QString twoDigits(int month);
// Four years back to one year ahead of the year given.
QStringList yearRows(int year);
// "All Entries", then "n - name" for every track in use.
QStringList trackRows();
// "0" for "All Entries", the digit of a track row, empty for anything else.
QString trackNumber(const QString& track);

// The sums of columns 5 to 18 of a meal kind's rows (1 "L", 2 "B", 3 "S"), as money each
// followed by ":"; empty for an empty list.
QString mealMoney(const ListControl& list, qint64 kind);
// The sums of columns 6 to 15, 18 and 17 of the deposit rows, as money joined by ":".
QString depositMoney(const ListControl& list);
// The money of a meal kind's rows (1 "L", 2 "B", 3 "S") by category: the nine statuses, milk
// and à la carte, at 0 to 10, in cents. Each row's meals count at what they were charged when
// it was posted (`charged`, its Charged text by the row's tag, as KVB::SummaryCharges finds
// it); a row without one has its counts priced at `prices` (by status) and its milks at
// `milkPrice`, and is counted in `pricedNow`. À la carte is the rows' own money.
struct MealMoney {
    std::array<qint64, 11> cents{};
    qint64 pricedNow = 0;
};
MealMoney mealCharges(const ListControl& list, qint64 kind, const QHash<QString, QString>& charged,
                      const std::array<QString, 11>& prices, const QString& milkPrice);
// Every row of the school year that begins in August of `year`, month by month, for each of
// the types, as the summaries list shows one month's (each tagged with its rowid).
void yearRows(KVB& store, const QStringList& types, const QString& year, const QString& track,
              ListControl& list);
// A track's category totals over the school year that begins in August of `year`, in the
// form of KVB::GetTrackSummary; "0" when no month has a row.
QString yearTrackSummary(KVB& store, const QString& type, const QString& year,
                         const QString& track);

// "-######": the number rounded to a whole number; empty for zero.
QString wholeText(double value);

} // namespace SummaryFigures
