#pragma once

// Where SQLite keeps the sessions' temporary tables, sorts and work files, and how much: in a
// folder of the server's own, and each session's within a bound, so that one station's
// temporary table cannot fill the disk that holds the databases. SQLite's temporary files are
// made and written on the session's thread, so they are counted per thread, like its memory: a
// write past the session's bound fails that statement alone (SQLITE_FULL).

#include <QString>
#include <QtGlobal>

namespace TempSpace {

// The temporary space one logged-in session may take on disk.
constexpr qint64 kSessionBytes = 256 * 1024 * 1024;

// Puts the counting file system under SQLite, with its temporary files in the folder (made
// when missing, owner-only); before SQLite opens its first database. The reason when it cannot.
QString install(const QString& folder);
// From now on, temporary files made on the calling thread count against bytes (0: no bound).
void bindThread(qint64 bytes);
// While set, temporary files made on the calling thread are not counted: VACUUM's copy of the
// database, which takes as much room as the database and runs only while its station is alone.
void copyingDatabase(bool copying);
// Whether the calling thread's bound refused a write since the last call; clears it.
bool takeRefusal();

} // namespace TempSpace
