#pragma once

// The students' names for the type-ahead searches, folded once (as the SQL function casefold
// folds them) and kept sorted, so that each key is answered by a binary search in memory and
// not by a LIKE over every student. The names are read again at the first search after the
// data file has changed (a write of this connection, of another station or of another
// program), so a search always finds the table as it is.

#include "store/CaseFold.h"
#include "store/RecordSet.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

class DbConnection;

class NameIndex {
public:
    enum class Field { Last, First };
    // The order of the rows found: that of "ORDER BY Last", or of "ORDER BY Last COLLATE
    // NOCASE"; students of the same name in record order.
    enum class Order { Last, LastNoCase };

    struct Search {
        // As typed; the empty text finds every student, those without the name too.
        QString text;
        Field field = Field::Last;
        // Escaped: the text matches only itself; AsTyped: its "%" and "_" are LIKE's wildcards.
        CaseFold::Pattern pattern = CaseFold::Pattern::Escaped;
        Order order = Order::Last;
        // Leaves out the posting lock's row (ID -1), which is no student.
        bool withoutLockRow = false;
    };

    // The students whose name (folded) begins with the text (folded), as
    // "casefold(Last) LIKE casefold(?)" finds them, with the columns rowid, ID, Last and First.
    // nullptr when the table could not be read: the connection holds the error.
    std::unique_ptr<RecordSet> find(DbConnection& db, const Search& search);

    // Whether a pattern typed with LIKE's wildcards matches a name, both folded already.
    static bool likeMatches(QStringView name, QStringView pattern);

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
    };
    // What the names were read at: the file's changes as this connection counts them.
    struct Stamp {
        quint64 session = 0;
        qint64 dataVersion = 0;
        qint64 changes = 0;
        bool operator==(const Stamp&) const = default;
    };

    std::optional<Stamp> stamp(DbConnection& db);
    bool load(DbConnection& db);
    const std::vector<int>& foldedOrder(Field field);
    const std::vector<int>& rankOf(Order order);
    const std::vector<int>& listedOrder(Order order);
    std::vector<int> matching(const Search& search);
    std::unique_ptr<RecordSet> rows(const std::vector<int>& found, const Search& search) const;

    std::vector<Student> m_students; // in record order
    std::optional<Stamp> m_readAt;   // unset: nothing read, or read where it may go stale
    // Made when first needed after a reading: each field's folded names and the students with
    // a name ordered by them; each order's listing and each student's place in it.
    std::vector<QString> m_folded[2];
    std::vector<int> m_byFolded[2];
    std::vector<int> m_listed[2];
    std::vector<int> m_rank[2];
};
