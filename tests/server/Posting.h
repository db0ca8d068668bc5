#pragma once

// The store's posting pattern, reduced to its statements: pending rows appended to Meal,
// then charged to History and deleted inside one named transaction.

#include "store/DbConnection.h"

#include <QString>

namespace Posting {

// Appends count pending lunch rows of one kind ("L" plus the station digit).
inline bool appendPending(DbConnection& c, const QString& kind, int first, int count)
{
    for (int i = first; i < first + count; ++i) {
        if (!c.execute(QStringLiteral("INSERT INTO Meal (MealAmt, MealID, MealName, MealTrans, "
                                      "MealDate, TransNumber, MealType) VALUES ('Meal', ?, ?, 1, "
                                      "'2026-12-17 11:30:00', ?, ?)"),
                       {QString::number(1000 + i), QStringLiteral("Student %1").arg(i), i, kind}))
            return false;
    }
    return true;
}

// Posts every pending row of a kind, writing marker into History.Trans. With stopAfter set
// it stops after that many rows, leaving the transaction open.
inline bool post(DbConnection& c, const QString& kind, const QString& marker, int stopAfter = -1)
{
    if (!c.execute(QStringLiteral("Begin Transaction PostMeal")))
        return false;
    const auto rows = c.select(
        QStringLiteral("Select rowid, MealID, TransNumber from Meal where MealType = ?"), {kind});
    if (!rows)
        return false;
    int done = 0;
    for (const auto& row : rows->rows()) {
        if (done == stopAfter)
            return true;
        if (!c.execute(QStringLiteral("INSERT INTO History (Amount, HistoryID, Trans, "
                                      "TransNumber) VALUES ('-2.50', ?, ?, ?)"),
                       {row[1].toString().toLongLong(), marker, row[2]}) ||
            !c.execute(QStringLiteral("DELETE FROM Meal WHERE rowid = ?"), {row[0]}))
            return false;
        ++done;
    }
    return c.execute(QStringLiteral("End Transaction PostMeal"));
}

inline qint64 count(DbConnection& c, const QString& sql, const QVariantList& params = {})
{
    const auto rows = c.select(sql, params);
    return rows ? rows->field(0).toLongLong() : -1;
}

} // namespace Posting
