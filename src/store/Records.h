#pragma once

// Small rules shared by the account operations of the store: the family member list text,
// money cells of the lists, and the report of a failed record access.

#include "common/ListModel.h"
#include "common/Money.h"
#include "store/DbConnection.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <utility>
#include <vector>

class RecordSet;

namespace Records {

// True when the text is a whole number written in digits alone.
bool isWholeNumber(const QString& text);

// ---- A save of a row a window opened: what becomes of one column. `value` is what the save
// would store, `opened` the column as the window read it, `stored` as it is now (`storedNull`:
// it holds no value), `storedAsSaved` that in the form the save stores (an upper-cased status).
// A column the window did not change is written only into the save's form, where nobody
// changed it meanwhile; one it changed is written over what it opened, and is a conflict when
// another office changed it to something else meanwhile.
enum class ColumnSave { Skip, Write, Conflict };
ColumnSave columnSave(bool changedHere, const QString& value, const QString& opened,
                      const QString& stored, bool storedNull, const QString& storedAsSaved);

// ---- Family member list: "3:101:102:103:" is a count and the members, each part ended by
// ":"; "0:" or "0" is a family without members.
// Part i (1 = the count) of the list; empty when there is no such part.
QString memberPart(const QString& list, int index);
// The member count: the whole number of the first part, never below 0.
int memberCount(const QString& list);
// Every ":" + id + ":" becomes "::", also where two occurrences share a colon.
QString blankMember(const QString& list, const QString& id);
// Keeps the parts after the first whose number is above zero, counts them anew.
QString rebuildMembers(const QString& list);
// The first ":" + old + ":" becomes ":" + new + ":".
QString replaceMember(const QString& list, const QString& oldID, const QString& newID);

// ---- Lists
// A money cell: the value as a number (empty text is 0) in the form "-####.00". A number
// beyond any amount of money is shown as the number it is, never as another amount.
QString moneyCell(const QVariant& value);
// A stored cell as money: a number of a floating-point or whole column, or a text column's
// money text; an empty cell is 0. nullopt when it is beyond any amount the program keeps.
std::optional<Money::Cents> storedMoney(const QVariant& value);
// "The balance of student account 1004 in the data file, 1e+17, is beyond any amount of
// money the program keeps (9,223,372,036,854,775.70 either way)": `what` names the figure
// and its account. The caller adds what was not done with it.
QString beyondMoney(const QString& what, const QString& stored);
// A column of balances, formatted from their numbers as the rows are read.
class BalanceCells {
public:
    explicit BalanceCells(QString column) : m_column(std::move(column)) {}
    void add(const DbConnection::Row& row);
    std::vector<QString> take(ListModel::Rows& rows) { return m_cells.take(rows); }
    ListModel::ColumnBuilder taken() { return std::exchange(m_cells, {}); }

private:
    QString m_column;
    int m_index = -1;
    ListModel::ColumnBuilder m_cells;
};
// A number given as text, read as the whole number at its start.
qint64 wholeValue(const QString& text);

// Shows the message of a fault that ends the run, and ends it; when the database server could
// not be reached, says that instead and ends only the operation.
void endRun(const QString& text);

// The message of a record that could not be read or written, before the program ends:
// "Error happened in <what>" + gap + "Trying to access <kind> number " + id + the request.
QString accessFailure(const QString& what, const QString& gap, const QString& kind,
                      const QString& id, bool fullStop);

} // namespace Records
