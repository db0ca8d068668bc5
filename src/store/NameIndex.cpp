#include "store/NameIndex.h"

#include "common/Collation.h"
#include "common/SortedMove.h"
#include "store/DbConnection.h"
#include "store/SqliteConnection.h"

#include <algorithm>
#include <atomic>
#include <numeric>
#include <thread>
#include <unordered_map>

namespace {

constexpr int kNameFields = 2;

struct ViewHash {
    size_t operator()(QStringView text) const { return qHash(text); }
};

// The notes of this connection's writes to names kept before they are dropped at a reading.
constexpr qint64 kMostNotes = 100000;

// The units of the character that begins at `at`: LIKE's "_" takes a whole character.
qsizetype characterUnits(QStringView text, qsizetype at)
{
    return text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate() ? 2
                                                                                               : 1;
}

} // namespace

bool NameIndex::likeMatches(QStringView name, QStringView pattern)
{
    qsizetype n = 0;
    qsizetype p = 0;
    // Where the last "%" was seen, and how much of the name it has taken so far.
    qsizetype afterPercent = -1;
    qsizetype percentTook = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'%') {
            afterPercent = ++p;
            percentTook = n;
        } else if (p < pattern.size() && pattern[p] == u'_') {
            n += characterUnits(name, n);
            ++p;
        } else if (p < pattern.size() && pattern[p] == name[n]) {
            ++n;
            ++p;
        } else if (afterPercent >= 0) {
            // The "%" takes one character more and the rest is tried again.
            percentTook += characterUnits(name, percentTook);
            n = percentTook;
            p = afterPercent;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'%')
        ++p;
    return p == pattern.size();
}

std::optional<NameIndex::Stamp> NameIndex::stamp(DbConnection& db)
{
    // data_version moves when another connection (station, program) has written the file,
    // schema_version when a table was made again (the watching goes with the old one). This
    // connection's writes to the names are numbered where it watches them; otherwise every
    // write of it counts.
    const bool watched = m_watchedSession == db.session();
    static const QString whenWatched = QStringLiteral(
        "SELECT d.data_version, s.schema_version, (SELECT seq FROM temp.sqlite_sequence "
        "WHERE name = 'platewell_name_writes') "
        "FROM pragma_data_version AS d, pragma_schema_version AS s");
    static const QString whenNot =
        QStringLiteral("SELECT d.data_version, s.schema_version, total_changes() "
                       "FROM pragma_data_version AS d, pragma_schema_version AS s");
    const auto read = db.select(watched ? whenWatched : whenNot);
    if (!read || read->rowCount() == 0)
        return std::nullopt;
    return Stamp{db.session(), read->field(0).toLongLong(), read->field(1).toLongLong(),
                 read->field(2).toLongLong(), watched};
}

namespace {
const char* const kTriggers[] = {"platewell_name_added", "platewell_name_removed",
                                 "platewell_name_changed"};
// The name under which the watching is set up again on a new session.
const QString kSetup = QStringLiteral("name index");
} // namespace

bool NameIndex::watch(DbConnection& db, bool renewNotes)
{
    // Temporary triggers: the connection's own, never stored in the file, and gone with the
    // table they watch. They note the record of every write that may change a name; a write
    // that changes none (a balance, a counter) notes nothing, and a rolled-back write takes
    // its notes back with it. Made after their notes' table, and dropped before it: a trigger
    // without it would refuse the write.
    static const char* const made[] = {
        "CREATE TEMP TABLE IF NOT EXISTS platewell_name_writes "
        "(n INTEGER PRIMARY KEY AUTOINCREMENT, row INTEGER)",
        "CREATE TEMP TRIGGER platewell_name_added AFTER INSERT ON Students "
        "BEGIN INSERT INTO platewell_name_writes (row) VALUES (NEW.rowid); END",
        "CREATE TEMP TRIGGER platewell_name_removed AFTER DELETE ON Students "
        "BEGIN INSERT INTO platewell_name_writes (row) VALUES (OLD.rowid); END",
        // The record number too: the names are kept by it.
        "CREATE TEMP TRIGGER platewell_name_changed "
        "AFTER UPDATE OF rowid, oid, _rowid_, ID, Last, First ON Students "
        "BEGIN INSERT INTO platewell_name_writes (row) VALUES (OLD.rowid); "
        "INSERT INTO platewell_name_writes (row) SELECT NEW.rowid WHERE NEW.rowid IS NOT "
        "OLD.rowid; END",
    };
    m_watchedSession = 0;
    QStringList statements;
    for (const char* trigger : kTriggers)
        statements << QStringLiteral("DROP TRIGGER IF EXISTS temp.") + QLatin1String(trigger);
    // The notes are never deleted one by one (that would count as the connection's last
    // change): a long session's are dropped whole at a reading, which needs none of them.
    if (renewNotes)
        statements << QStringLiteral("DROP TABLE IF EXISTS temp.platewell_name_writes");
    for (const char* statement : made)
        statements << QString::fromLatin1(statement);
    for (const QString& statement : statements) {
        if (!db.execute(statement))
            return false;
    }
    m_watchedSession = db.session();
    // A new session of the connection (the server's, after a lost connection) is watched
    // from its first statement, so that no reading finds the notes' table gone.
    QStringList again;
    for (const char* statement : made)
        again << QString::fromLatin1(statement);
    db.setSessionSetup(kSetup, again);
    return true;
}

void NameIndex::unwatch(DbConnection& db)
{
    // Nothing read so far is trusted again, whatever the drops do (a roll back may bring the
    // triggers back): the next search reads the names whole, and watches again from there.
    m_readAt.reset();
    db.setSessionSetup(kSetup, {});
    if (m_watchedSession != db.session())
        return;
    m_watchedSession = 0;
    for (const char* trigger : kTriggers)
        db.execute(QStringLiteral("DROP TRIGGER IF EXISTS temp.") + QLatin1String(trigger));
}

struct NameIndex::Preparing {
    std::thread thread;
    std::atomic<bool> stop{false};
    Stamp at;
    NameIndex made;
    bool read = false;
    ~Preparing()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
    }
};

NameIndex::NameIndex() = default;

NameIndex::~NameIndex() = default;

void NameIndex::prepare(DbConnection& db, const QString& path)
{
    m_preparing.reset();
    if (db.inTransaction() || m_readAt)
        return;
    // Watched from here, as a reading would watch them: the stamp then counts every write to
    // the names from this moment.
    if (m_watchedSession != db.session() && !watch(db, false))
        return;
    const std::optional<Stamp> at = stamp(db);
    if (!at || !at->watched)
        return;
    m_watchedSchema = at->schemaVersion;
    auto preparing = std::make_unique<Preparing>();
    preparing->at = *at;
    Preparing* p = preparing.get();
    p->thread = std::thread([p, path] {
        SqliteConnection file;
        if (p->stop || !file.open(path, SqliteConnection::Mode::OpenExisting))
            return;
        {
            // One read of the whole table, as one snapshot; a save that has to wait for it
            // interrupts it, and the first search then reads the names itself.
            const SqliteConnection::BackgroundRead read(file.handle());
            p->read = file.execute(QStringLiteral("BEGIN")) && p->made.load(file);
            file.execute(QStringLiteral("COMMIT"));
            p->read = p->read && !read.gaveWay();
        }
        if (p->read && !p->stop) {
            p->made.noteLockRows();
            p->made.makeOrders();
        }
    });
    m_preparing = std::move(preparing);
}

void NameIndex::makeOrders()
{
    for (const Listing listing :
         {Listing::PickerWhole, Listing::Picker, Listing::ByLast, Listing::ByLastWhole})
        ranking(listing);
    foldedOrder(Field::Last);
    cells();
}

bool NameIndex::adopt(const Stamp& now)
{
    const std::unique_ptr<Preparing> preparing = std::move(m_preparing);
    if (preparing->thread.joinable())
        preparing->thread.join();
    if (!preparing->read || !(preparing->at == now))
        return false;
    NameIndex& made = preparing->made;
    m_students = std::move(made.m_students);
    for (int f = 0; f < kNameFields; ++f) {
        m_folded[f] = std::move(made.m_folded[f]);
        m_byFolded[f] = std::move(made.m_byFolded[f]);
    }
    for (size_t r = 0; r < std::size(m_rankings); ++r)
        m_rankings[r] = std::move(made.m_rankings[r]);
    m_picker = std::move(made.m_picker);
    m_pickerStorage = std::move(made.m_pickerStorage);
    m_cells = std::move(made.m_cells);
    m_cellStorage = std::move(made.m_cellStorage);
    m_lockRows = std::move(made.m_lockRows);
    m_lastRanks = std::move(made.m_lastRanks);
    m_lastPlaces = made.m_lastPlaces;
    m_pickerRanks = std::move(made.m_pickerRanks);
    m_pickerPlaces = made.m_pickerPlaces;
    m_readAt = now;
    return true;
}

bool NameIndex::refresh(DbConnection& db)
{
    std::optional<Stamp> now = stamp(db);
    if (!now)
        return false;
    if (m_preparing && !db.inTransaction() && adopt(*now))
        return true;
    m_preparing.reset();
    if (m_readAt && *m_readAt == *now)
        return true;
    if (!db.inTransaction()) {
        // Only this connection has written names since: those students are read again.
        Stamp before = m_readAt.value_or(Stamp());
        before.writes = now->writes;
        if (m_readAt && now->watched && before == *now &&
            applyWrites(db, m_readAt->writes, now->writes)) {
            m_readAt = now;
            return true;
        }
        // Watched again at a reading, outside a transaction (whose rollback would take the
        // triggers away), when the table may have been made again since (the schema moved),
        // or the notes have grown long. Not otherwise: making the triggers again changes the
        // connection's schema, and every statement it has prepared is prepared again at its
        // next use, a key's among them. Unwatched (a table that is not there), every write of
        // the connection counts; the reading below reports the failure, if any.
        const bool longNotes = now->watched && now->writes > kMostNotes;
        if (!now->watched || now->schemaVersion != m_watchedSchema || longNotes) {
            watch(db, longNotes);
            now = stamp(db);
            if (!now)
                return false;
            m_watchedSchema = now->schemaVersion;
        }
    }
    if (!load(db))
        return false;
    noteLockRows();
    // Read inside a transaction, the names may hold writes that are rolled back later, which
    // no count shows: they are read again next time.
    if (!db.inTransaction())
        m_readAt = now;
    return true;
}

NameIndex::Student NameIndex::readStudent(const DbConnection::Row& row)
{
    const auto text = [&row](int column, bool& has) {
        has = !row.isNull(column);
        return has ? row.text(column) : QString();
    };
    Student student;
    student.rowid = row.utf8(0).toLongLong();
    student.id = text(1, student.hasId);
    // A whole number as the engine gives it; any other value as its text.
    bool whole = false;
    const qint64 number = student.id.toLongLong(&whole);
    if (student.hasId)
        student.idValue = whole && QString::number(number) == student.id ? QVariant(number)
                                                                         : QVariant(student.id);
    // As "ID <> -1": a NULL ID is left out too.
    student.lockRow = !student.hasId || student.idValue.toDouble() == -1.0;
    // As "ID > 0" compares: a number by its value, any text or blob above every number.
    switch (row.storage(1)) {
    case DbConnection::Storage::Null:
        break;
    case DbConnection::Storage::Integer:
    case DbConnection::Storage::Real:
        student.account = student.id.toDouble() > 0;
        break;
    case DbConnection::Storage::Text:
    case DbConnection::Storage::Blob:
        student.account = true;
        break;
    }
    student.last = text(2, student.hasLast);
    student.first = text(3, student.hasFirst);
    return student;
}

bool NameIndex::sameNames(const Student& known, const DbConnection::Row& row)
{
    const auto same = [&row](int column, bool has, const QString& value) {
        return has != row.isNull(column) &&
               (!has || QAnyStringView::equal(QUtf8StringView(row.utf8(column)), value));
    };
    return same(1, known.hasId, known.id) && same(2, known.hasLast, known.last) &&
           same(3, known.hasFirst, known.first);
}

bool NameIndex::load(DbConnection& db)
{
    // Read in record order beside the students read before: a write that changed no name
    // keeps the sorted names as they are.
    std::vector<Student> fresh;
    fresh.reserve(m_students.size());
    size_t before = 0;
    bool sameNames = true;
    const auto add = [&](const DbConnection::Row& row) {
        const qint64 rowid = row.utf8(0).toLongLong();
        while (before < m_students.size() && m_students[before].rowid < rowid) {
            ++before;
            sameNames = false; // deleted
        }
        if (before < m_students.size() && m_students[before].rowid == rowid) {
            const Student& known = m_students[before++];
            if (NameIndex::sameNames(known, row)) {
                fresh.push_back(known);
                return;
            }
        }
        sameNames = false;
        fresh.push_back(readStudent(row));
    };
    m_readAt.reset();
    const bool read = db.selectPaged(QStringLiteral("ID, Last, First"), QStringLiteral("Students"),
                                     QString(), {}, add);
    if (before < m_students.size())
        sameNames = false;
    m_students = read ? std::move(fresh) : std::vector<Student>();
    if (!read || !sameNames)
        forgetOrders();
    return read;
}

namespace {
// An order of students after a few of them changed: those kept, renumbered, merged with
// those changed (put in their places by the same order).
template <class Less>
void mergeChanged(std::vector<int>& order, const std::vector<int>& renumbered,
                  std::vector<int> changed, const Less& less)
{
    std::vector<int> kept;
    kept.reserve(order.size() + changed.size());
    for (const int i : order) {
        if (renumbered[size_t(i)] >= 0)
            kept.push_back(renumbered[size_t(i)]);
    }
    std::sort(changed.begin(), changed.end(), less);
    order.clear();
    std::merge(kept.begin(), kept.end(), changed.begin(), changed.end(), std::back_inserter(order),
               less);
}

// Values kept by student, moved to their new numbers; the changed students' are made anew.
template <class T, class Make>
void renumber(std::vector<T>& values, const std::vector<int>& renumbered, size_t count,
              const std::vector<int>& changed, const Make& make)
{
    std::vector<T> moved(count);
    for (size_t i = 0; i < values.size(); ++i) {
        if (renumbered[i] >= 0)
            moved[size_t(renumbered[i])] = std::move(values[i]);
    }
    for (const int i : changed)
        moved[size_t(i)] = make(i);
    values = std::move(moved);
}

// The most students a connection's own writes may have touched for them to be applied one
// by one; past it the names are read again whole.
constexpr qint64 kMostApplied = 1000;
} // namespace

bool NameIndex::applyWrites(DbConnection& db, qint64 after, qint64 upTo)
{
    // The students noted, each once, with its notes: every note must be there (another index
    // of the connection may have taken some). One reading of the notes, which a key after a
    // rename waits for.
    static const QString notedRows = QStringLiteral(
        "SELECT row, count(*) FROM temp.platewell_name_writes WHERE n > ? AND n <= ? "
        "GROUP BY row ORDER BY row");
    static const QString notedStudents = QStringLiteral(
        "SELECT rowid, ID, Last, First FROM Students WHERE rowid IN "
        "(SELECT row FROM temp.platewell_name_writes WHERE n > ? AND n <= ?) ORDER BY rowid");
    const QVariantList range{after, upTo};
    std::vector<qint64> touched;
    qint64 notes = 0;
    bool read = db.selectEach(notedRows, range, [&touched, &notes](const auto& row) {
        touched.push_back(row.utf8(0).toLongLong());
        notes += row.utf8(1).toLongLong();
    });
    if (!read || notes != upTo - after || qint64(touched.size()) > kMostApplied)
        return false;
    std::vector<Student> now; // in record order
    read = db.selectEach(notedStudents, range,
                         [&now](const auto& row) { now.push_back(readStudent(row)); });
    if (!read)
        return false;
    if (renameInPlace(now, touched))
        return true;

    // The students as they are now, each kept one's new number, and the changed ones.
    std::vector<Student> fresh;
    fresh.reserve(m_students.size() + now.size());
    std::vector<int> renumbered(m_students.size(), -1);
    std::vector<int> changed;
    size_t r = 0;
    for (size_t o = 0; o < m_students.size() || r < now.size();) {
        const bool known = o < m_students.size();
        if (known && (r == now.size() || m_students[o].rowid < now[r].rowid)) {
            if (!std::binary_search(touched.begin(), touched.end(), m_students[o].rowid)) {
                renumbered[o] = int(fresh.size());
                fresh.push_back(std::move(m_students[o]));
            } // else deleted
            ++o;
            continue;
        }
        Student& current = now[r];
        const bool same = known && m_students[o].rowid == current.rowid;
        const Student* before = same ? &m_students[o] : nullptr;
        if (before && before->id == current.id && before->hasId == current.hasId &&
            before->last == current.last && before->hasLast == current.hasLast &&
            before->first == current.first && before->hasFirst == current.hasFirst) {
            renumbered[o] = int(fresh.size());
            fresh.push_back(std::move(m_students[o]));
        } else {
            changed.push_back(int(fresh.size()));
            fresh.push_back(std::move(current));
        }
        if (same)
            ++o;
        ++r;
    }
    m_students = std::move(fresh);
    const size_t count = m_students.size();

    // Every order made so far, brought up to date as a whole sort would make it.
    for (int f = 0; f < kNameFields; ++f) {
        if (m_byFolded[f].empty())
            continue;
        const Field field = Field(f);
        renumber(m_folded[f], renumbered, count, changed, [this, field](int i) {
            const Student& student = m_students[size_t(i)];
            const bool has = field == Field::Last ? student.hasLast : student.hasFirst;
            return has ? CaseFold::fold(field == Field::Last ? student.last : student.first)
                       : QString();
        });
        std::vector<int> named;
        for (const int i : changed) {
            if (field == Field::Last ? m_students[size_t(i)].hasLast
                                     : m_students[size_t(i)].hasFirst)
                named.push_back(i);
        }
        const std::vector<QString>& folded = m_folded[f];
        mergeChanged(m_byFolded[f], renumbered, named,
                     [&folded](int a, int b) { return folded[size_t(a)] < folded[size_t(b)]; });
    }
    if (!m_picker.empty()) {
        renumber(m_picker, renumbered, count, changed,
                 [this](int i) { return picked(m_students[size_t(i)]); });
    }
    if (!m_cells.empty()) {
        renumber(m_cells, renumbered, count, changed,
                 [this](int i) { return cellsOf(m_students[size_t(i)]); });
    }
    Ranking& listed = m_rankings[int(Listing::Columns)];
    if (!listed.order.empty()) {
        const Collation::Comparer names;
        mergeChanged(listed.order, renumbered, changed,
                     [this, &names](int a, int b) { return listedBefore(names, a, b); });
        rankAll(listed);
        const std::vector<int>& rank = listed.rank;
        Ranking& picker = m_rankings[int(Listing::Picker)];
        if (!picker.order.empty()) {
            mergeChanged(picker.order, renumbered, changed, [this, &rank, &names](int a, int b) {
                const int sign = names(m_picker[size_t(a)].text, m_picker[size_t(b)].text);
                return sign != 0 ? sign < 0 : rank[size_t(a)] < rank[size_t(b)];
            });
            rankAll(picker);
        }
        Ranking& byLast = m_rankings[int(Listing::ByLast)];
        if (!byLast.order.empty()) {
            byLast = listed;
            groupByName(byLast);
        }
    }
    forgetWholeOrders();
    // The students renumbered: the lock rows noted again with the rest.
    noteLockRows();
    return true;
}

bool NameIndex::renameInPlace(const std::vector<Student>& now, const std::vector<qint64>& touched)
{
    // A handful at most: a bulk change reads the names whole anyway.
    constexpr size_t kMostInPlace = 16;
    if (now.size() != touched.size() || now.size() > kMostInPlace)
        return false;
    std::vector<size_t> places;
    for (const Student& student : now) {
        const auto at = std::lower_bound(
            m_students.begin(), m_students.end(), student.rowid,
            [](const Student& known, qint64 rowid) { return known.rowid < rowid; });
        if (at == m_students.end() || at->rowid != student.rowid)
            return false;
        places.push_back(size_t(at - m_students.begin()));
    }
    const Collation::Comparer names;
    Ranking& listed = m_rankings[int(Listing::Columns)];
    Ranking& picker = m_rankings[int(Listing::Picker)];
    // Made again when next asked: it is the listed order grouped by name.
    m_rankings[int(Listing::ByLast)] = {};
    forgetWholeOrders();
    const auto listedLess = [this, &names](int a, int b) { return listedBefore(names, a, b); };
    const auto pickerLess = [this, &names, &rank = listed.rank](int a, int b) {
        const int sign = names(m_picker[size_t(a)].text, m_picker[size_t(b)].text);
        return sign != 0 ? sign < 0 : rank[size_t(a)] < rank[size_t(b)];
    };
    // Moved to its new place, and the places between ranked again.
    const auto move = [](Ranking& ranking, int i, const auto& less) {
        const size_t from = size_t(ranking.rank[size_t(i)]);
        const auto [first, last] = SortedMove::moveTo(
            ranking.order, from,
            SortedMove::placeAmongOthers(ranking.order, from, [&](int b) { return less(b, i); }));
        for (size_t place = first; place <= last; ++place)
            ranking.rank[size_t(ranking.order[place])] = int(place);
    };
    for (size_t n = 0; n < now.size(); ++n) {
        const int i = int(places[n]);
        const Student before = std::exchange(m_students[size_t(i)], now[n]);
        const Student& student = m_students[size_t(i)];
        if (before.lockRow != student.lockRow) {
            const auto at = std::lower_bound(m_lockRows.begin(), m_lockRows.end(), i);
            if (student.lockRow)
                m_lockRows.insert(at, i);
            else
                m_lockRows.erase(at);
        }
        // Each name's folded order, with the student under its new name where a whole sort
        // would put it (in it only with a name).
        for (int f = 0; f < kNameFields; ++f) {
            std::vector<QString>& folded = m_folded[f];
            if (folded.empty())
                continue;
            const bool last = f == int(Field::Last);
            const bool had = last ? before.hasLast : before.hasFirst;
            const bool has = last ? student.hasLast : student.hasFirst;
            std::vector<int>& order = m_byFolded[f];
            const auto less = [&folded](int a, int b) {
                return folded[size_t(a)] < folded[size_t(b)];
            };
            // Found among the students of its old folded name.
            auto at = order.end();
            if (had) {
                const auto [begin, end] = std::equal_range(order.begin(), order.end(), i, less);
                at = std::find(begin, end, i);
            }
            folded[size_t(i)] =
                has ? CaseFold::fold(last ? student.last : student.first) : QString();
            if (at != order.end() && has) {
                const size_t from = size_t(at - order.begin());
                SortedMove::moveTo(
                    order, from,
                    SortedMove::placeAmongOthers(order, from, [&](int b) { return less(b, i); }));
            } else if (at != order.end()) {
                order.erase(at);
            } else if (has) {
                order.insert(std::lower_bound(order.begin(), order.end(), i, less), i);
            }
        }
        if (!m_picker.empty())
            m_picker[size_t(i)] = picked(student);
        if (!m_cells.empty())
            m_cells[size_t(i)] = cellsOf(student);
        // The picker's ties are broken by the listed ranks, which are brought up to date first.
        if (!listed.order.empty()) {
            move(listed, i, listedLess);
            if (!picker.order.empty())
                move(picker, i, pickerLess);
        }
    }
    return true;
}

std::vector<QString>
NameIndex::pickerTexts(size_t count,
                       const std::function<std::pair<QStringView, QStringView>(size_t)>& namesOf,
                       ListModel::Rows& rows)
{
    ListModel::ColumnBuilder texts;
    texts.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const auto [last, first] = namesOf(i);
        texts.add(last);
        texts.add(u", ");
        texts.add(first);
        texts.endCell();
    }
    return texts.take(rows);
}

NameIndex::Picked NameIndex::picked(const Student& student)
{
    return {student.last + QStringLiteral(", ") + student.first, pickedNumber(student)};
}

qint64 NameIndex::pickedNumber(const Student& student)
{
    // A whole number equal to kOwnTag is read from the student too, as the same number.
    return student.idValue.typeId() == QMetaType::LongLong ? student.idValue.toLongLong() : kOwnTag;
}

void NameIndex::noteLockRows()
{
    m_lockRows.clear();
    for (size_t i = 0; i < m_students.size(); ++i) {
        if (m_students[i].lockRow)
            m_lockRows.push_back(int(i));
    }
}

bool NameIndex::listedBefore(const Collation::Comparer& names, int a, int b) const
{
    const Student& x = m_students[size_t(a)];
    const Student& y = m_students[size_t(b)];
    if (x.hasLast != y.hasLast) // NULL first
        return !x.hasLast;
    const int sign = x.hasLast ? names(x.last, y.last) : 0;
    return sign != 0 ? sign < 0 : a < b; // equal names in record order
}

void NameIndex::forgetOrders()
{
    for (int field = 0; field < kNameFields; ++field) {
        m_folded[field].clear();
        m_byFolded[field].clear();
    }
    for (Ranking& ranking : m_rankings)
        ranking = {};
    forgetWholeOrders();
    m_picker.clear();
    m_pickerStorage.clear();
    m_cells.clear();
    m_cellStorage.clear();
}

void NameIndex::forgetWholeOrders()
{
    m_rankings[int(Listing::PickerWhole)] = {};
    m_rankings[int(Listing::ByLastWhole)] = {};
    m_lastRanks.clear();
    m_pickerRanks.clear();
}

NameIndex::Cells NameIndex::cellsOf(const Student& student)
{
    return {student.id, student.last, student.first};
}

const std::vector<NameIndex::Cells>& NameIndex::cells()
{
    if (m_cells.empty() && !m_students.empty()) {
        ListModel::Rows holder;
        std::vector<QString> columns[3];
        {
            ListModel::ColumnBuilder id, last, first;
            for (ListModel::ColumnBuilder* column : {&id, &last, &first})
                column->reserve(m_students.size());
            for (const Student& student : m_students) {
                id.append(student.id);
                last.append(student.last);
                first.append(student.first);
            }
            columns[0] = id.take(holder);
            columns[1] = last.take(holder);
            columns[2] = first.take(holder);
        }
        m_cellStorage = std::move(holder.storage);
        m_cells.reserve(m_students.size());
        for (size_t i = 0; i < m_students.size(); ++i)
            m_cells.push_back({columns[0][i], columns[1][i], columns[2][i]});
    }
    return m_cells;
}

void NameIndex::rankAll(Ranking& ranking)
{
    ranking.rank.resize(ranking.order.size());
    for (size_t place = 0; place < ranking.order.size(); ++place)
        ranking.rank[size_t(ranking.order[place])] = int(place);
}

void NameIndex::groupByName(Ranking& ranking) const
{
    // The falling order takes the groups of equal names backwards, each in its order.
    const Collation::Comparer names;
    const std::vector<int>& sorted = ranking.order;
    ranking.group.resize(sorted.size());
    int group = 0;
    for (size_t place = 0; place < sorted.size(); ++place) {
        if (place > 0 && names(m_students[size_t(sorted[place - 1])].last,
                               m_students[size_t(sorted[place])].last) != 0)
            ++group;
        ranking.group[size_t(sorted[place])] = group;
    }
}

const std::vector<int>& NameIndex::foldedOrder(Field field)
{
    const int f = int(field);
    if (!m_byFolded[f].empty() || m_students.empty())
        return m_byFolded[f];
    std::vector<QString>& folded = m_folded[f];
    folded.resize(m_students.size());
    // Each distinct name folded once, and the distinct folded names sorted: a district's
    // surnames are shared by a hundred students each. Their students follow in record order.
    std::unordered_map<QStringView, int, ViewHash> seen;
    std::vector<QStringView> distinct;
    std::vector<int> of(m_students.size(), -1);
    for (size_t i = 0; i < m_students.size(); ++i) {
        const Student& student = m_students[i];
        if (!(field == Field::Last ? student.hasLast : student.hasFirst))
            continue; // NULL matches no text
        const QStringView name = field == Field::Last ? student.last : student.first;
        const auto [at, added] = seen.try_emplace(name, int(distinct.size()));
        if (added)
            distinct.push_back(name);
        of[i] = at->second;
    }
    std::vector<QString> foldedDistinct;
    foldedDistinct.reserve(distinct.size());
    for (const QStringView name : distinct)
        foldedDistinct.push_back(CaseFold::fold(name.toString()));
    std::vector<int> byText(distinct.size());
    std::iota(byText.begin(), byText.end(), 0);
    std::sort(byText.begin(), byText.end(), [&foldedDistinct](int a, int b) {
        return foldedDistinct[size_t(a)] < foldedDistinct[size_t(b)];
    });
    std::vector<int> placeOf(distinct.size());
    for (size_t k = 0; k < byText.size(); ++k)
        placeOf[size_t(byText[k])] = int(k);
    std::vector<int> ranked;
    ranked.reserve(m_students.size());
    for (size_t i = 0; i < m_students.size(); ++i) {
        if (of[i] >= 0) {
            folded[i] = foldedDistinct[size_t(of[i])];
            ranked.push_back(placeOf[size_t(of[i])]);
        }
    }
    std::vector<int> named;
    named.reserve(ranked.size());
    for (size_t i = 0; i < m_students.size(); ++i) {
        if (of[i] >= 0)
            named.push_back(int(i));
    }
    for (const int k : Collation::byRank(ranked, int(distinct.size())))
        m_byFolded[f].push_back(named[size_t(k)]);
    return m_byFolded[f];
}

const std::vector<int>& NameIndex::lastRanks()
{
    if (m_lastRanks.size() != m_students.size()) {
        Collation::Ranks made = Collation::ranks(
            m_students.size(), [this](size_t i) { return QStringView(m_students[i].last); });
        m_lastRanks = std::move(made.of);
        m_lastPlaces = made.places;
    }
    return m_lastRanks;
}

void NameIndex::makePicker()
{
    if (!m_picker.empty() || m_students.empty())
        return;
    ListModel::Rows holder;
    std::vector<QString> views = pickerTexts(
        m_students.size(),
        [this](size_t i) {
            return std::pair<QStringView, QStringView>(m_students[i].last, m_students[i].first);
        },
        holder);
    m_pickerStorage = std::move(holder.storage);
    m_picker.reserve(m_students.size());
    for (size_t i = 0; i < m_students.size(); ++i)
        m_picker.push_back({std::move(views[i]), pickedNumber(m_students[i])});
}

const std::vector<int>& NameIndex::pickerRanks()
{
    makePicker();
    if (m_pickerRanks.size() != m_students.size()) {
        Collation::Ranks made = Collation::ranks(
            m_students.size(), [this](size_t i) { return QStringView(m_picker[i].text); });
        m_pickerRanks = std::move(made.of);
        m_pickerPlaces = made.places;
    }
    return m_pickerRanks;
}

const NameIndex::Ranking& NameIndex::ranking(Listing listing)
{
    Ranking& made = m_rankings[int(listing)];
    if (!made.order.empty() || m_students.empty())
        return made;
    std::vector<int>& sorted = made.order;
    // Each listing orders as a stable sort from the search's order or from record order
    // would; the counting sorts by the names' places make them so.
    switch (listing) {
    case Listing::Columns: {
        // From record order, as the engine's sort leaves equal names; NULL first.
        std::vector<int> places = lastRanks();
        // Read after the places are made, which counts them.
        const int distinct = m_lastPlaces;
        for (size_t i = 0; i < places.size(); ++i)
            places[i] = m_students[i].hasLast ? places[i] + 1 : 0;
        sorted = Collation::byRank(places, distinct + 1);
        break;
    }
    case Listing::Picker: {
        // By the text, students of the same text in the search's order.
        const std::vector<int>& text = pickerRanks();
        const std::vector<int>& listed = ranking(Listing::Columns).rank;
        sorted = ranking(Listing::PickerWhole).order;
        for (auto begin = sorted.begin(); begin != sorted.end();) {
            const int same = text[size_t(*begin)];
            auto end = begin + 1;
            while (end != sorted.end() && text[size_t(*end)] == same)
                ++end;
            if (end - begin > 1)
                std::sort(begin, end, [&listed](int a, int b) {
                    return listed[size_t(a)] < listed[size_t(b)];
                });
            begin = end;
        }
        break;
    }
    case Listing::ByLast:
        // The search's order is by last name already.
        made = ranking(Listing::Columns);
        made.group = lastRanks();
        return made;
    case Listing::PickerWhole: {
        const std::vector<int>& text = pickerRanks();
        sorted = Collation::byRank(text, m_pickerPlaces);
        break;
    }
    case Listing::ByLastWhole: {
        const std::vector<int>& last = lastRanks();
        sorted = Collation::byRank(last, m_lastPlaces);
        made.group = last;
        break;
    }
    }
    rankAll(made);
    return made;
}

std::vector<int> NameIndex::matching(const Search& search)
{
    const QString typed = CaseFold::fold(search.text);
    // The part before the first wildcard picks the range of folded names; a wildcard after it
    // is tested name by name.
    QString pattern;
    qsizetype literal = typed.size();
    if (search.pattern == CaseFold::Pattern::AsTyped) {
        pattern = typed + QLatin1Char('%');
        const auto wildcard = std::find_if(typed.begin(), typed.end(), [](QChar c) {
            return c == QLatin1Char('%') || c == QLatin1Char('_');
        });
        literal = wildcard - typed.begin();
    }
    const QStringView prefix = QStringView(typed).left(literal);
    const bool onlyPrefix = literal == typed.size();

    const std::vector<int>& byFolded = foldedOrder(search.field);
    const std::vector<QString>& folded = m_folded[int(search.field)];
    auto at = std::lower_bound(byFolded.begin(), byFolded.end(), prefix,
                               [&folded](int student, QStringView text) {
                                   return QStringView(folded[size_t(student)]) < text;
                               });
    // The names that begin with the prefix follow one another: their end is searched too.
    const auto end = std::partition_point(at, byFolded.end(), [&folded, prefix](int student) {
        return folded[size_t(student)].startsWith(prefix);
    });
    if (onlyPrefix)
        return std::vector<int>(at, end);
    std::vector<int> found;
    std::copy_if(at, end, std::back_inserter(found), [&folded, &pattern](int student) {
        return likeMatches(folded[size_t(student)], pattern);
    });
    return found;
}

std::vector<int> NameIndex::ranked(std::vector<int> found, const Ranking& ranking) const
{
    if (found.size() * 8 >= ranking.order.size()) {
        // Many found: the ranking is walked once, keeping those found.
        std::vector<char> isFound(m_students.size(), 0);
        for (const int i : found)
            isFound[size_t(i)] = 1;
        found.clear();
        for (const int i : ranking.order) {
            if (isFound[size_t(i)])
                found.push_back(i);
        }
    } else {
        const std::vector<int>& rank = ranking.rank;
        std::sort(found.begin(), found.end(),
                  [&rank](int a, int b) { return rank[size_t(a)] < rank[size_t(b)]; });
    }
    return found;
}

std::vector<int> NameIndex::found(const Search& search, const Ranking& by)
{
    std::vector<int> found = search.text.isEmpty() ? by.order : ranked(matching(search), by);
    if (search.withoutLockRow && !m_lockRows.empty()) {
        std::erase_if(found, [this](int i) {
            return std::binary_search(m_lockRows.begin(), m_lockRows.end(), i);
        });
    }
    if (search.onlyAccounts)
        std::erase_if(found, [this](int i) { return !m_students[size_t(i)].account; });
    return found;
}

std::unique_ptr<RecordSet> NameIndex::rows(const std::vector<int>& found) const
{
    std::vector<std::vector<QVariant>> cells;
    cells.reserve(found.size());
    for (const int i : found) {
        const Student& student = m_students[size_t(i)];
        cells.push_back({student.rowid, student.idValue,
                         student.hasLast ? QVariant(student.last) : QVariant(),
                         student.hasFirst ? QVariant(student.first) : QVariant()});
    }
    return std::make_unique<RecordSet>(QStringList{QStringLiteral("rowid"), QStringLiteral("ID"),
                                                   QStringLiteral("Last"), QStringLiteral("First")},
                                       QStringList{QString(), QStringLiteral("integer"),
                                                   QStringLiteral("Text"), QStringLiteral("Text")},
                                       std::move(cells));
}

std::unique_ptr<RecordSet> NameIndex::find(DbConnection& db, const Search& search)
{
    if (!refresh(db))
        return nullptr;
    return rows(found(search, ranking(Listing::Columns)));
}

std::optional<ListModel::Rows> NameIndex::list(DbConnection& db, const Search& search,
                                               Listing listing, Qt::SortOrder direction)
{
    if (!refresh(db))
        return std::nullopt;
    std::vector<int> students = found(search, ranking(listing));
    if ((listing == Listing::ByLast || listing == Listing::ByLastWhole) &&
        direction == Qt::DescendingOrder) {
        const std::vector<int>& group = ranking(listing).group;
        std::vector<int> falling;
        falling.reserve(students.size());
        for (auto end = students.end(); end != students.begin();) {
            const int last = group[size_t(*(end - 1))];
            auto begin = end - 1;
            while (begin != students.begin() && group[size_t(*(begin - 1))] == last)
                --begin;
            falling.insert(falling.end(), begin, end);
            end = begin;
        }
        students = std::move(falling);
    }

    // Views of the blocks kept (or texts shared with them): no cell is copied. The students'
    // cells lie in record order, far apart in the list's: each is asked for some rows ahead,
    // so that it is at hand when its turn comes.
    constexpr size_t kAhead = 16;
    ListModel::Rows rows;
    if (listing == Listing::Picker || listing == Listing::PickerWhole) {
        rows.columns.resize(1);
        rows.columns[0].reserve(students.size());
        rows.tags.reserve(students.size());
        rows.storage = m_pickerStorage;
        for (size_t r = 0; r < students.size(); ++r) {
            if (r + kAhead < students.size())
                __builtin_prefetch(&m_picker[size_t(students[r + kAhead])]);
            const int i = students[r];
            const Picked& student = m_picker[size_t(i)];
            rows.columns[0].push_back(student.text);
            if (student.number != kOwnTag)
                rows.tags.emplace_back(qlonglong(student.number));
            else
                rows.tags.push_back(m_students[size_t(i)].idValue);
        }
        return rows;
    }
    const std::vector<Cells>& listed = cells();
    rows.storage = m_cellStorage;
    rows.columns.resize(3);
    for (auto& column : rows.columns)
        column.reserve(students.size());
    for (size_t r = 0; r < students.size(); ++r) {
        if (r + kAhead < students.size())
            __builtin_prefetch(&listed[size_t(students[r + kAhead])]);
        const Cells& student = listed[size_t(students[r])];
        rows.columns[0].push_back(student.id);
        rows.columns[1].push_back(student.last);
        rows.columns[2].push_back(student.first);
    }
    return rows;
}
