// Store reads of the menu commands.

#include "store/KVB.h"

std::optional<bool> KVB::LockHeld()
{
    ServerConnectCheck();
    if (!isOpen())
        return std::nullopt;
    const std::optional<bool> held = LockHeldOn(*RBData);
    if (CheckError1(QStringLiteral("LockHeld"), 1))
        return std::nullopt;
    return held;
}

// A failed read gives nullopt rather than false, so an unknown lock is never taken for a free one;
// no row with ID -1 means not held.
std::optional<bool> KVB::LockHeldOn(DbConnection& db)
{
    const auto rows = db.select(QStringLiteral("Select rowid,Track from Students where ID = -1"));
    if (!rows)
        return std::nullopt;
    if (rows->rowCount() == 0)
        return false;
    // Trimmed before comparing: " -1 " counts as held, an empty Track or "0" does not.
    return rows->field(QStringLiteral("Track")).toString().trimmed() == QLatin1String("-1");
}
