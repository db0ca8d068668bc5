// The pending entries in Meal: the queue between the register and the reports.

#include "store/KVB.h"

#include "app/App.h"

void KVB::CountMealType()
{
    ServerConnectCheck();
    class App& app = App();
    app.L = app.B = app.S = app.D = 0;
    if (!isOpen())
        return;
    const auto rows = RBData->select(QStringLiteral("Select rowid,  MealType FROM Meal"));
    CheckError(QStringLiteral("countMeal"), 1);
    if (!rows)
        return;
    const QString station = QString::number(app.ActLike);
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        const QString type = rows->text(1);
        if (type.isEmpty())
            continue;
        if (app.ActLike >= 1 && app.ActLike <= 6 && !type.endsWith(station))
            continue;
        switch (type.at(0).unicode()) {
        case 'L':
            ++app.L;
            break;
        case 'B':
            ++app.B;
            break;
        case 'S':
            ++app.S;
            break;
        case 'D':
            ++app.D;
            break;
        default:
            break;
        }
    }
}
