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
#include <optional>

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
    BrokenLink,  // a link in its place that leads to no file
    Undecided,   // a journal or log beside it that its content cannot judge: the office chooses
    Altered,     // it holds triggers or views the program did not make
};

// What a file holds, in an office's figures: two outcomes of a journal are told apart by them.
struct Figures {
    bool read = false;
    qint64 students = 0;
    qint64 historyRows = 0;
    QString latestEntry;                // the last history row written, in words; empty without one
    std::optional<qint64> balanceCents; // the students' balances added up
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
    // Undecided: the journal or log, and what the file holds as it is and with it played.
    QString companion;
    Figures asItIs;
    Figures played;
    // A sound file's tables, columns and indexes that the program did not make, in words; it
    // opens with them, and they are named.
    QStringList additions;
    // Altered: the statements that remove what refuses the file.
    QStringList removals;
    // Whether the check of the file's structure reached its end within its bound; a sound
    // file whose check stopped there is checked whole after start.
    bool structureChecked = true;
};

// The quick check of a file's structure stops after this time: its part of the start-up
// stays bounded whatever the size of the file.
inline constexpr std::chrono::milliseconds kCheckBound{10000};
// The start's own bound: the launcher is painted within two seconds of the start, and a
// year of a district's history takes several seconds to read whole. What the start did not
// reach is checked after it, in the background (KVB::startStructureCheck).
inline constexpr std::chrono::milliseconds kStartBound{1000};

// Looks at the data file, or at the file a link in its place leads to. A journal or log
// beside it is judged by what it holds against what the file holds, never by file times: one
// that does not belong to it, or one of the other kind than the file keeps (a log beside a
// file kept with a rollback journal), is moved aside (renamed, never deleted) when the file
// without it is sound. One whose content cannot say is tried on a private copy and answered
// as Undecided, with both outcomes' figures. Run it before any connection of this program is
// open on the file.
Result inspect(const QString& path, std::chrono::milliseconds bound = kCheckBound);

// Whether a copy of the data file passes the same check, without changing anything beside it:
// a journal or log beside the copy must not be needed to make it whole.
bool isSoundCopy(const QString& path, std::chrono::milliseconds bound = kCheckBound);

// For an Undecided result: the office keeps the file as it is, so the journal or log is moved
// aside and the result says where (setAsideFrom, setAsideTo). False when it could not be moved.
bool keepAsItIs(Result* result);
// The question for an Undecided result: what lies beside the file, both outcomes' figures,
// and the caption of the button that plays the journal or log.
struct UndecidedQuestion {
    QString message;
    QString explanation;
    QString playCaption;
};
UndecidedQuestion undecidedQuestion(const Result& result);
inline const QString kKeepCaption = QStringLiteral("Keep As It Is");

// The names SQLite keeps beside a database file: its journal, its log and the log's index.
QStringList companions(const QString& path);
// Removes them: where the program puts a new file in place under `path`, none of them can
// belong to it. False when one stayed.
bool removeCompanions(const QString& path);

// The newest copy of the data file the program knows of: the copies of "Create Backup File"
// in the Documents folder and the program folder, and those that File > Backup keeps in the
// destinations of its list, that passes the same check as the data file (another program's
// database or a damaged copy under a backup's name is passed by). Empty when there is none.
struct Backup {
    QString path;
    QDateTime made;
};
Backup latestBackup(const QString& dataFileName);

// The words for a file that cannot be used, after the opening's own line ("Can't open
// Database. Error: 11"): what it means and what to do, the latest backup named.
QString explanation(const Result& result, const QString& path);
// For a sound file with tables, columns or indexes the program did not make: names them;
// empty otherwise.
QString additionsNote(const Result& result, const QString& path);
// Names in an office's words: "a, b and c", the first six and how many more.
QString listed(const QStringList& names);
// The latest backup (or where none was found) and how to restore it by hand.
QString restoreSteps(const QString& path);
// The same for an opening that failed with the engine's code.
QString meaningOfCode(int code, const QString& path);
// Why this account cannot change the data file when its folder or the file itself says so
// (the folder takes no new file, so no journal can be made beside the file; the file is
// another account's or read-only), after two line breaks; empty otherwise.
QString whyNotWritable(const QString& path);

} // namespace DataFileCheck
