#pragma once

// The students' names for the type-ahead searches, folded once (as the SQL function casefold
// folds them) and kept sorted, so that each key is answered by a binary search in memory and
// not by a LIKE over every student. The names are read again at the first search after
// another station or program has written the file; this connection's own writes to names are
// noted by the connection itself, and only the students they touched are read again (a write
// that changes no name reads nothing). A search always finds the table as it is.

#include "common/Collation.h"
#include "common/ListModel.h"
#include "store/CaseFold.h"
#include "store/DbConnection.h"
#include "store/RecordSet.h"

#include <QString>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

class NameIndex {
public:
    enum class Field { Last, First };

    NameIndex();
    ~NameIndex();
    NameIndex(const NameIndex&) = delete;
    NameIndex& operator=(const NameIndex&) = delete;

    struct Search {
        // As typed; the empty text finds every student, those without the name too.
        QString text;
        Field field = Field::Last;
        // Escaped: the text matches only itself; AsTyped: its "%" and "_" are LIKE's wildcards.
        CaseFold::Pattern pattern = CaseFold::Pattern::Escaped;
        // Leaves out the posting lock's row (ID -1), which is no student.
        bool withoutLockRow = false;
        // Only the accounts, as "ID > 0" finds them.
        bool onlyAccounts = false;
    };

    // The students whose name (folded) begins with the text (folded), as
    // "casefold(Last) LIKE casefold(?)" finds them, with the columns rowid, ID, Last and First,
    // in the order of "ORDER BY Last COLLATE NAMES" (students of the same name in record order).
    // nullptr when the table could not be read: the connection holds the error.
    std::unique_ptr<RecordSet> find(DbConnection& db, const Search& search);

    // How a window lists the students found, as the rows of its list.
    enum class Listing {
        // The cells ID, Last and First, in the search's order.
        Columns,
        // One cell "Last, First" with the ID's text as the row's tag, in the cell's text order
        // (the list's own sort); students of the same text in the search's order.
        Picker,
        // The cells ID, Last and First, by Last as names collate, rising or falling; students of
        // the same name in the search's order.
        ByLast,
        // The whole lists, as a window's reading in record order and the list's own sort of it
        // leave them. The picker's cell in its text order, students of the same text in record
        // order: the register's list of every student.
        PickerWhole,
        // The cells ID, Last and First by Last, a missing name as an empty one, rising or
        // falling, students of the same name in record order: the Account Manager's and
        // History's lists of every account.
        ByLastWhole,
    };
    // The students find() finds, ready for the list's columns in the order the list shows,
    // with no record set between; nullopt when the table could not be read.
    std::optional<ListModel::Rows> list(DbConnection& db, const Search& search, Listing listing,
                                        Qt::SortOrder direction = Qt::AscendingOrder);

    // Reads the names of the data file at `path` and makes the orders that the whole lists and
    // the first keys take, on a thread of its own with a connection of its own that only reads
    // and gives way at once to a save of the program: for a local data file, right after the
    // start, so that the first opening of a list finds them made. The first search takes them
    // (waiting for them if they are not made yet) when no write to the names came between
    // this call and it; otherwise it reads the names itself, as it would without them.
    void prepare(DbConnection& db, const QString& path);

    // Stops noting this connection's writes to the names, for a run that writes more of them
    // than a search would take in one by one (each noted write costs the run a trigger and a
    // row): the next search reads every name again, as it would after so many notes.
    void unwatch(DbConnection& db);

    // Whether a pattern typed with LIKE's wildcards matches a name, both folded already.
    static bool likeMatches(QStringView name, QStringView pattern);

    // The picker's text of each of `count` students, "Last, First" of the names `namesOf`
    // gives, in one block of storage (put in `rows`), each a view of it: a key that lists a
    // district then copies views, not shared texts whose counts it must change.
    static std::vector<QString>
    pickerTexts(size_t count,
                const std::function<std::pair<QStringView, QStringView>(size_t)>& namesOf,
                ListModel::Rows& rows);

private:
    struct Student {
        qint64 rowid = 0;
        QString id;       // as read, to tell a changed row
        QVariant idValue; // as listed
        QString last;
        QString first;
        bool hasId = false; // false: NULL
        bool hasLast = false;
        bool hasFirst = false;
        bool lockRow = false; // the posting lock's row, or no ID
        bool account = false; // "ID > 0": a number above zero, or a text
    };
    // What the names were read at: the file's changes by others, the schema, and the number
    // of this connection's last noted write to the names (while they are not watched: its
    // count of writes of any kind).
    struct Stamp {
        quint64 session = 0;
        qint64 dataVersion = 0;
        qint64 schemaVersion = 0;
        qint64 writes = 0;
        bool watched = false;
        bool operator==(const Stamp&) const = default;
    };
    // Every student in one order, and each student's place in it.
    struct Ranking {
        std::vector<int> order;
        std::vector<int> rank;
        std::vector<int> group; // by student: students of equal keys share a number
    };

    // A student's row in the register's picker: its text and its tag. The tag is kept as the
    // number it nearly always is: a list's tag is then made from it, not copied through its
    // type.
    struct Picked {
        QString text;
        // The student's ID when it is a whole number; kOwnTag: the tag is the student's own
        // (an ID that is no whole number, or none), read from the student.
        qint64 number = kOwnTag;
    };
    static constexpr qint64 kOwnTag = std::numeric_limits<qint64>::min();
    static Picked picked(const Student& student);
    static qint64 pickedNumber(const Student& student);
    void noteLockRows();

    bool refresh(DbConnection& db);
    std::optional<Stamp> stamp(DbConnection& db);
    bool watch(DbConnection& db, bool renewNotes);
    static Student readStudent(const DbConnection::Row& row);
    static bool sameNames(const Student& known, const DbConnection::Row& row);
    bool load(DbConnection& db);
    // Applies this connection's writes noted after one count up to another to the names and
    // the orders made; false (nothing changed) when they are too many or cannot be read.
    bool applyWrites(DbConnection& db, qint64 after, qint64 upTo);
    // The same for a few students renamed under their record numbers (none added or taken
    // away): each is changed where it is and moved within each order made, the others left
    // in place. False (nothing changed) when the writes are of another kind.
    bool renameInPlace(const std::vector<Student>& now, const std::vector<qint64>& touched);
    // The listed order: students without a last name first, then by it as names collate,
    // equal names in record order.
    bool listedBefore(const Collation::Comparer& names, int a, int b) const;
    void forgetOrders();
    // The orders made from the names' places, made again when next asked after a write.
    void forgetWholeOrders();
    static void rankAll(Ranking& ranking);
    void groupByName(Ranking& ranking) const;
    const std::vector<int>& foldedOrder(Field field);
    // Each student's place among the distinct last names (a missing one as empty) and among
    // the picker's texts, in the collation's order: every order by them is a counting sort.
    const std::vector<int>& lastRanks();
    const std::vector<int>& pickerRanks();
    void makePicker();
    const Ranking& ranking(Listing listing);
    std::vector<int> matching(const Search& search);
    // The students found in the ranking's order, the posting lock's row left out if asked.
    std::vector<int> found(const Search& search, const Ranking& by);
    // The students of `found` in the ranking's order.
    std::vector<int> ranked(std::vector<int> found, const Ranking& ranking) const;
    std::unique_ptr<RecordSet> rows(const std::vector<int>& found) const;

    std::vector<Student> m_students; // in record order
    std::optional<Stamp> m_readAt;   // unset: nothing read, or read where it may go stale
    // The session whose own writes to the names are counted by the connection itself.
    quint64 m_watchedSession = 0;
    // The schema version the watching was made at: a table made again takes its triggers.
    qint64 m_watchedSchema = 0;
    // Made when first needed after a reading: each field's folded names and the students with
    // a name ordered by them; each listing's ranking of the students; the picker's texts and
    // tags (the ID as the record set hands it over: a whole number is kept as one, so that
    // listing a district copies no text for its tags).
    std::vector<QString> m_folded[2];
    std::vector<int> m_byFolded[2];
    Ranking m_rankings[5];
    std::vector<int> m_lastRanks;
    int m_lastPlaces = 0;
    std::vector<int> m_pickerRanks;
    int m_pickerPlaces = 0;
    std::vector<Picked> m_picker;
    // The cells ID, Last and First of each student as the lists of columns show them: views of
    // one block (m_cellStorage, which every list of them keeps too), texts of their own for
    // students changed since. A key that lists a district then copies views, not shared texts
    // whose counts it must change, and the rows it replaces are freed without touching them.
    struct Cells {
        QString id, last, first;
    };
    static Cells cellsOf(const Student& student);
    const std::vector<Cells>& cells();
    std::vector<Cells> m_cells;
    std::vector<std::shared_ptr<const QString>> m_cellStorage;
    // The block the picker's texts view, but for those of students renamed since (texts of
    // their own); every list of them keeps it too.
    std::vector<std::shared_ptr<const QString>> m_pickerStorage;
    // The students a register's search leaves out (the posting lock's row, or no ID), in
    // record order: noted at each reading, so that a search of every student looks at none of
    // the others.
    std::vector<int> m_lockRows;

    // The names being read and ordered on a thread of their own, and the stamp of this
    // connection they stand for.
    struct Preparing;
    std::unique_ptr<Preparing> m_preparing;
    // Takes what the thread made when the stamp is still `now`; false when it is not, or the
    // thread made nothing.
    bool adopt(const Stamp& now);
    // Makes, from the names read, every order the whole lists and the first keys take.
    void makeOrders();
};
