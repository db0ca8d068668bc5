#pragma once

// The maintenance tools change pending entries, account numbers and balances that a running
// meal or deposit report reads and writes; they wait while the posting lock is held.

namespace PostingLock {

// True (and the user is told) while a report holds the posting lock, or when the lock
// cannot be read; the caller then changes nothing.
bool refuses();
// Tells the user that a report holds the lock and nothing was changed.
void tellHeld();

} // namespace PostingLock
