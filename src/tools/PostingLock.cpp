/*
 * Asks the store for the posting lock and lets a caller go on only when the answer is a definite
 * no.
 */
#include "tools/PostingLock.h"

#include "app/App.h"
#include "common/Prompt.h"
#include "store/KVB.h"

namespace PostingLock {

bool refuses()
{
    KVB* store = App().RDB.get();
    // Without a store the answer is nullopt, which equals neither true nor false, so the caller is
    // refused without a message.
    const std::optional<bool> held = store ? store->LockHeld() : std::nullopt;
    if (held == false)
        return false;
    // An unreadable lock has been reported by the store already.
    if (held == true)
        tellHeld();
    return true;
}

void tellHeld()
{
    Prompt::message(QStringLiteral("A meal or deposit report is being posted right now. Nothing "
                                   "was changed. Try again when the report has finished."),
                    Prompt::Icon::Caution);
}

} // namespace PostingLock
