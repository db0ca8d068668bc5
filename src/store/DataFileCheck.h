#pragma once

// The look at the single-user data file before the program opens it: what the file is,
// whether it is sound and holds what the program needs, and whether a journal or log left
// beside it belongs to it. Nothing here writes to the data file: SQLite plays a journal on
// the first read of a file, so the file is read read-only or as it lies on the disk, and a
// journal is played (by the opening that follows) only once a copy has shown what comes of it.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <chrono>

namespace DataFileCheck {

enum class Kind {
    Missing,     // no file of that name
    Sound,       // a data file the program can work with
    Folder,      // a folder of that name
    NoAccess,    // this account may not read it
    NotDatabase, // it holds something else than a database
    Empty,       // zero bytes, or a database without any table
    Foreign,     // another program's database: none of this program's tables
    Damaged,     // its structure is damaged, it was cut short or left half-changed, or a
                 // table or column the program needs is missing
    Unsure,      // a journal beside it could not be judged or moved: nothing was done
};

struct Result {
    Kind kind = Kind::Missing;
    // What was found, in an office's words: "the table Students has no column Balance".
    QString detail;
    // A journal or log that did not belong to the file, and the name it now has.
    QString setAsideFrom;
    QString setAsideTo;
    // A journal that belongs to the file: the opening that follows plays it.
    bool journalPlayed = false;
    // The SQLite error number an opening would have given: 14, 26 or 11.
    int code = 0;
};

// The quick check of a file's structure stops after this time: its part of the start-up
// stays bounded whatever the size of the file. A district's file takes well under a second.
inline constexpr std::chrono::milliseconds kCheckBound{10000};

// Looks at the data file. A hot journal or log that does not belong to it is moved aside
// (renamed, never deleted) when the file without it is sound. Run it before any connection
// of this program is open on the file.
Result inspect(const QString& path, std::chrono::milliseconds bound = kCheckBound);

// The names SQLite keeps beside a database file: its journal, its log and the log's index.
QStringList companions(const QString& path);
// Removes them: where the program puts a new file in place under `path`, none of them can
// belong to it. False when one stayed.
bool removeCompanions(const QString& path);

// The newest copy of the data file the program knows of: the copies of "Create Backup File"
// in the Documents folder and the program folder, and those that File > Backup keeps in the
// destinations of its list. Empty when there is none.
struct Backup {
    QString path;
    QDateTime made;
};
Backup latestBackup(const QString& dataFileName);

// The words for a file that cannot be used, after the opening's own line ("Can't open
// Database. Error: 11"): what it means and what to do, the latest backup named.
QString explanation(const Result& result, const QString& path);
// The same for an opening that failed with the engine's code.
QString meaningOfCode(int code, const QString& path);
// Why this account cannot change the data file when its folder or the file itself says so
// (the folder takes no new file, so no journal can be made beside the file; the file is
// another account's or read-only), after two line breaks; empty otherwise.
QString whyNotWritable(const QString& path);

} // namespace DataFileCheck
