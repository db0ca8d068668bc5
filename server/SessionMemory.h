#pragma once

// What one session may hold: what SQLite allocates for it, and the answer being made. Both are
// counted per thread, and each session runs on a thread of its own: a statement that would take
// the session past its share fails alone (SQLITE_NOMEM), and the server and the other stations
// go on. A heap limit over all sessions' SQLite memory backs the shares up.

#include <QtGlobal>

namespace SessionMemory {

// Memory one logged-in session may hold: SQLite's cache, statements and values, and the answer
// being made. The largest answer (32 MB) fits beside the largest value SQLite reads into it.
constexpr qint64 kSessionBytes = 96 * 1024 * 1024;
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

// Memory the calling thread's session holds outside SQLite (an answer being made), counted in
// its share: false, and nothing counted, when it does not fit (a refusal, as above).
bool reserve(qint64 bytes);
void release(qint64 bytes);

} // namespace SessionMemory
