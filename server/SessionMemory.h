#pragma once

// What one session may make SQLite allocate. SQLite's allocations are counted per thread, and
// each session runs on a thread of its own: a statement that would take the session past its
// share fails alone (SQLITE_NOMEM), and the server and the other stations go on. A heap limit
// over all sessions backs the shares up.

#include <QtGlobal>

namespace SessionMemory {

// SQLite memory one logged-in session may hold: its cache, its statements and their values.
constexpr qint64 kSessionBytes = 64 * 1024 * 1024;
// The longest text or blob one value may have (SQLite's SQLITE_LIMIT_LENGTH): no station
// sends or takes a larger one, and a statement that would make one fails with SQLITE_TOOBIG.
constexpr int kLongestValue = 32 * 1024 * 1024;

// Puts the counting allocator under SQLite and sets the heap limit for this many sessions;
// before SQLite is first used. False when SQLite would not take it.
bool install(int sessions);
// From now on, SQLite allocations made on the calling thread are bounded by bytes (0: none).
void bindThread(qint64 bytes);
// Whether the calling thread's share refused an allocation since the last call; clears it.
bool takeRefusal();

} // namespace SessionMemory
