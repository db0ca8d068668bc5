// Store reads of the menu commands.

#include "store/KVB.h"

std::optional<bool> KVB::LockHeld()
{
    ServerConnectCheck();
    if (!isOpen())
        return std::nullopt;
    const auto rows =
        RBData->select(QStringLiteral("Select rowid,Track from Students where ID = -1"));
    if (CheckError1(QStringLiteral("LockHeld"), 1) || !rows)
        return std::nullopt;
    if (rows->rowCount() == 0)
        return false;
    return rows->field(QStringLiteral("Track")).toString().trimmed() == QLatin1String("-1");
}
