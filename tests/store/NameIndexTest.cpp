// The type-ahead searches answered from the names kept in memory: the same rows, in the same
// order, as the LIKE search on the folded names, and the table's changes seen at the next key
// whoever made them.

#include "StoreFixture.h"

#include "common/Collation.h"
#include "store/CaseFold.h"
#include "store/KVB.h"
#include "store/NameIndex.h"
#include "store/SqliteConnection.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace {

using Field = NameIndex::Field;
using Pattern = CaseFold::Pattern;

class NameIndexTest : public StoreFixture {
protected:
    // Every row as "rowid|ID|Last|First", a NULL shown as "~". (The engine names the rowid
    // column after ID, which stands for it.)
    static QStringList lines(RecordSet* rows)
    {
        QStringList out;
        if (!rows)
            return {QStringLiteral("(failed)")};
        for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
            QStringList cells;
            for (int column = 0; column < 4; ++column) {
                const QVariant cell = rows->field(column);
                cells << (cell.isValid() ? cell.toString() : QStringLiteral("~"));
            }
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    // Each row of a listing as "cell|cell|…|tag".
    static QStringList shown(const ListModel::Rows& rows)
    {
        QStringList out;
        for (qint64 row = 0; row < rows.count(); ++row) {
            QStringList cells;
            for (const auto& column : rows.columns)
                cells << column.at(size_t(row));
            cells << (size_t(row) < rows.tags.size() ? rows.tags[size_t(row)].value().toString()
                                                     : QString());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    // The search as the windows ran it in SQL before.
    QStringList bySql(const NameIndex::Search& search)
    {
        const QString column =
            search.field == Field::Last ? QStringLiteral("Last") : QStringLiteral("First");
        QString sql = QStringLiteral("SELECT rowid, ID, Last, First FROM Students");
        QVariantList params;
        QStringList conditions;
        if (!search.text.isEmpty()) {
            conditions << CaseFold::like(column, search.pattern);
            params << (search.pattern == Pattern::Escaped ? KVB::LikePrefix(search.text)
                                                          : search.text + QLatin1Char('%'));
        }
        if (search.withoutLockRow)
            conditions << QStringLiteral("ID <> -1");
        if (!conditions.isEmpty())
            sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
        sql += QStringLiteral(" ORDER BY Last COLLATE NAMES");
        const auto rows = db().select(sql, params);
        return lines(rows.get());
    }

    QStringList byIndex(const NameIndex::Search& search)
    {
        return lines(store().FindStudents(search).get());
    }

    // Out of ID order, with equal names in every case, accents, wildcards in names, letters
    // beyond the first plane and after the surrogates, an empty and a missing name, the
    // posting lock's row, and two students whose "Last, First" reads the same.
    void addTrickyStudents(qint64 idsFrom = 0)
    {
        const struct {
            qint64 id;
            QVariant last;
            QVariant first;
        } students[] = {
            {40, "Lee", "Ann"},       {7, "lee", "bo"},
            {12, "LEE", "Cy"},        {3, "Lee", "ann"},
            {25, "O'Neil", "Ed"},     {9, "o'brien", "Flo"},
            {31, "Ångström", "Åsa"},  {2, "angstrom", "Al"},
            {18, "ÅSA", "Éva"},       {44, "100%", "x"},
            {45, "1000", "_y"},       {46, "1_0", "%z"},
            {47, "Back\\slash", "b"}, {50, "Σίσυφος", "Σ"},
            {51, "σίσυφοσ", "s"},     {60, "𝐀lpha", "m"},
            {61, "\uFF21lpha", "n"},  {62, "Zed", QVariant()},
            {63, "", "Empty"},        {64, QVariant(), "Nobody"},
            {-1, "Lock", QVariant()}, {5, "lo", "Lo"},
            {6, "Lo", "lO"},          {8, "Lopez", "Luz"},
            {70, "Lee, Bo", ""},      {71, "Lee", "Bo, "},
        };
        for (const auto& s : students) {
            // One posting lock row: the IDs of a later copy are past those of the first.
            if (idsFrom == 0 || s.id > 0)
                exec(QStringLiteral("INSERT INTO Students (ID, Last, First) VALUES (?, ?, ?)"),
                     {s.id + idsFrom, s.last, s.first});
        }
    }

    QStringList idsFound(const QString& text)
    {
        QStringList ids;
        for (const QString& line : byIndex({text}))
            ids << line.section(QLatin1Char('|'), 1, 1);
        return ids;
    }
};

TEST_F(NameIndexTest, FindsWhatTheFoldedLikeFinds)
{
    addTrickyStudents();
    const char* const keys[] = {"",   "l",   "L",   "lo",   "LEE", "lee ",   "o'", "O'N",
                                "å",  "ÅNG", "ang", "100%", "1_",  "%",      "_",  "1%0",
                                "_o", "\\",  "σ",   "ΣΊΣ",  "𝐀",   "\uFF41", "zz", "Lock"};
    for (const char* key : keys) {
        for (const Pattern pattern : {Pattern::Escaped, Pattern::AsTyped}) {
            for (const Field field : {Field::Last, Field::First}) {
                for (const bool withoutLock : {false, true}) {
                    const NameIndex::Search search{QString::fromUtf8(key), field, pattern,
                                                   withoutLock};
                    EXPECT_EQ(byIndex(search), bySql(search))
                        << "key \"" << key << "\" field " << int(field) << " pattern "
                        << int(pattern) << " lock " << withoutLock;
                }
            }
        }
    }
    // The table of keys is no table of misses: the folding and the wildcards find rows.
    EXPECT_EQ(byIndex({QStringLiteral("ÅNG")}).size(), 1);
    EXPECT_EQ(byIndex({QStringLiteral("1%0"), Field::Last, Pattern::AsTyped}).size(), 3);
    EXPECT_EQ(byIndex({QStringLiteral("ΣΊΣ")}).size(), 2);
}

// Each window's listing is what its list showed when it sorted the rows found itself: the
// picker by its "Last, First" text, the Account Manager by the last name without regard to
// case in either direction, students of equal keys in the search's order.
TEST_F(NameIndexTest, ListingsAreTheRowsFoundInTheListsOrder)
{
    addTrickyStudents();
    using Listing = NameIndex::Listing;
    const auto sortedFound = [](RecordSet& found, Listing listing, Qt::SortOrder direction) {
        QStringList lines;
        std::vector<QString> keys;
        for (found.moveFirst(); !found.eof(); found.moveNext()) {
            const QString last = found.text(2);
            const QString first = found.text(3);
            if (listing == Listing::Picker) {
                keys.push_back(last + QStringLiteral(", ") + first);
                lines << keys.back() + QLatin1Char('|') + found.text(1);
            } else {
                keys.push_back(last);
                lines << QStringList{found.text(1), last, first, QString()}.join(QLatin1Char('|'));
            }
        }
        std::vector<int> order(keys.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const int sign = Collation::compare(keys[size_t(a)], keys[size_t(b)]);
            if (listing == Listing::Picker)
                return sign < 0;
            if (listing == Listing::Columns)
                return false;
            return direction == Qt::AscendingOrder ? sign < 0 : sign > 0;
        });
        QStringList out;
        for (const int i : order)
            out << lines.at(i);
        return out;
    };
    const char* const keys[] = {"", "l", "LEE", "å", "1%0", "σ", "zz"};
    for (const char* key : keys) {
        for (const Listing listing : {Listing::Columns, Listing::Picker, Listing::ByLast}) {
            for (const Qt::SortOrder direction : {Qt::AscendingOrder, Qt::DescendingOrder}) {
                const NameIndex::Search search{QString::fromUtf8(key), Field::Last,
                                               Pattern::AsTyped, true};
                const auto found = store().FindStudents(search);
                ASSERT_TRUE(found);
                NameIndex index;
                const auto listed = index.list(db(), search, listing, direction);
                ASSERT_TRUE(listed);
                EXPECT_EQ(shown(*listed), sortedFound(*found, listing, direction))
                    << "key \"" << key << "\" listing " << int(listing) << " direction "
                    << int(direction);
            }
        }
    }
    // Equal names keep the search's order (record order) whichever way the names run; the
    // case only comes after the letters ("lee", "Lee", "LEE").
    NameIndex index;
    const auto lee = index.list(db(), {QStringLiteral("lee"), Field::Last, Pattern::Escaped},
                                Listing::ByLast, Qt::DescendingOrder);
    ASSERT_TRUE(lee);
    EXPECT_EQ(lee->columns[0], (std::vector<QString>{"70", "12", "3", "40", "71", "7"}));
}

// A picker row's tag is the student's ID as the engine hands it over, a whole number as one,
// the least and greatest there can be too; the same after a rename.
TEST_F(NameIndexTest, PickerTagsAreTheIdsAsStored)
{
    const QVariant ids[] = {qint64(12), QVariant(), std::numeric_limits<qint64>::min(), qint64(-1),
                            std::numeric_limits<qint64>::max()};
    for (size_t i = 0; i < std::size(ids); ++i)
        exec(QStringLiteral("INSERT INTO Students (ID, Last, First) VALUES (?, ?, 'x')"),
             {ids[i], QStringLiteral("Name%1").arg(i)});
    const auto expected = [this] {
        std::vector<RowTag> tags;
        const auto rows = db().select(
            QStringLiteral("SELECT typeof(ID), ID FROM Students ORDER BY Last COLLATE NAMES"));
        for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
            const QString type = rows->text(0);
            tags.push_back(type == u"integer" ? QVariant(rows->field(1).toLongLong())
                           : type == u"null"  ? QVariant()
                                              : QVariant(rows->text(1)));
        }
        return tags;
    };
    const auto typed = [](const std::vector<RowTag>& tags) {
        QStringList out;
        for (const RowTag& held : tags) {
            const QVariant tag = held.value();
            out << QStringLiteral("%1:%2").arg(tag.metaType().name(), tag.toString());
        }
        return out;
    };
    NameIndex index;
    const auto listed = index.list(db(), {QString()}, NameIndex::Listing::Picker);
    ASSERT_TRUE(listed);
    EXPECT_EQ(typed(listed->tags), typed(expected()));
    exec(QStringLiteral("UPDATE Students SET Last = 'Name9' WHERE ID IN (12, -1)"));
    const auto renamed = index.list(db(), {QString()}, NameIndex::Listing::Picker);
    ASSERT_TRUE(renamed);
    EXPECT_EQ(typed(renamed->tags), typed(expected()));
}

// The connection's own writes are counted by the connection itself: whatever statement
// changes a name or a record number is seen at the next key, a write that changes none is
// answered from the names kept, and a table made again is watched again.
TEST_F(NameIndexTest, OwnWritesToTheNamesAreSeenAtTheNextKey)
{
    addStudent(1, QStringLiteral("Ann"), QStringLiteral("Lee"));
    addStudent(2, QStringLiteral("Bo"), QStringLiteral("Lopez"));
    const NameIndex::Search search{QStringLiteral("l")};
    ASSERT_EQ(byIndex(search), bySql(search));
    const char* const changes[] = {
        "UPDATE Students SET Balance = 5, Extra = 'x'",
        "UPDATE Students SET Last = 'Lund' WHERE ID = 1",
        "UPDATE Students SET rowid = 100 WHERE ID = 1",
        "UPDATE Students SET oid = 50 WHERE ID = 2",
        "INSERT INTO Students (ID, Last) SELECT 3, 'Lamb'",
        "ALTER TABLE Students RENAME TO Before",
        "CREATE TABLE Students AS SELECT * FROM Before",
        "UPDATE Students SET Last = 'Adams' WHERE ID = 3",
        "DELETE FROM Students WHERE ID = 2",
        "DROP TABLE Before",
        "UPDATE Students SET First = 'Cy', Last = 'Long' WHERE ID = 3",
        // More notes than a session keeps: they are renewed at the next reading.
        ("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100001) "
         "INSERT INTO Students (ID, Last) SELECT i + 1000, 'Zed' FROM n"),
        "UPDATE Students SET Last = 'Lim' WHERE ID = 1500",
        "DELETE FROM Students WHERE ID > 1000 AND ID <> 1500",
        "UPDATE Students SET First = 'Al' WHERE ID = 1500",
    };
    for (const char* change : changes) {
        exec(QString::fromUtf8(change));
        EXPECT_EQ(byIndex(search), bySql(search)) << change;
    }
}

// A few names written by this connection are put into the names and orders kept, which then
// answer as the names read afresh would.
TEST_F(NameIndexTest, OwnWritesAreAppliedToTheNamesKept)
{
    addTrickyStudents();
    using Listing = NameIndex::Listing;
    SqliteConnection other;
    ASSERT_TRUE(other.open(programFile(QStringLiteral("QZD2011.kvb"))));
    NameIndex kept;
    const auto compare = [&](const char* after) {
        for (const char* key : {"", "l", "LEE", "a", "1%"}) {
            for (const Field field : {Field::Last, Field::First}) {
                for (const bool withoutLock : {false, true}) {
                    const NameIndex::Search search{QString::fromUtf8(key), field, Pattern::AsTyped,
                                                   withoutLock};
                    EXPECT_EQ(lines(kept.find(db(), search).get()), bySql(search))
                        << after << ", key \"" << key << "\"";
                    for (const Listing listing :
                         {Listing::Columns, Listing::Picker, Listing::ByLast}) {
                        for (const auto direction : {Qt::AscendingOrder, Qt::DescendingOrder}) {
                            NameIndex fresh;
                            const auto want = fresh.list(other, search, listing, direction);
                            const auto got = kept.list(db(), search, listing, direction);
                            ASSERT_TRUE(want && got);
                            EXPECT_EQ(got->columns, want->columns)
                                << after << ", key \"" << key << "\" listing " << int(listing)
                                << " direction " << int(direction);
                            EXPECT_EQ(got->tags, want->tags) << after;
                        }
                    }
                }
            }
        }
    };
    compare("as read");
    const char* const writes[] = {
        "UPDATE Students SET First = 'Zoe' WHERE ID = 40",
        "UPDATE Students SET Last = 'lee' WHERE ID = 25",
        "INSERT INTO Students (ID, Last, First) VALUES (80, 'Lee', 'Ann')",
        "INSERT INTO Students (ID, Last, First) VALUES (1, 'LEE', 'Ann')",
        "DELETE FROM Students WHERE ID = 12",
        "UPDATE Students SET Last = NULL WHERE ID = 7",
        "UPDATE Students SET Last = 'Adams', First = NULL WHERE ID = 3",
        "UPDATE Students SET ID = 90 WHERE ID = 70",
        // The posting lock's row taken away, a student made it, and made a student again: a
        // register's search leaves out whichever row is it now.
        "DELETE FROM Students WHERE ID = -1",
        "UPDATE Students SET ID = -1 WHERE ID = 8",
        "UPDATE Students SET ID = 81 WHERE ID = -1",
        "UPDATE Students SET Last = Last, Balance = 1",
        "UPDATE Students SET Last = upper(Last) WHERE ID > 40",
    };
    for (const char* write : writes) {
        exec(QString::fromUtf8(write));
        compare(write);
    }
}

TEST_F(NameIndexTest, LikeWildcardsTakeWholeCharacters)
{
    const struct {
        const char* name;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"lee", "l_e%", true}, {"lee", "l_e", true},   {"lee", "l__e", false},
        {"𝐀b", "_b", true},    {"𝐀b", "__b", false},   {"a𝐀", "%_", true},
        {"a𝐀", "a__", false},  {"lopez", "%p%", true}, {"lopez", "%q%", false},
        {"", "%", true},       {"", "_", false},       {"a%b", "a%%b", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameIndex::likeMatches(QString::fromUtf8(c.name), QString::fromUtf8(c.pattern)),
                  c.matches)
            << c.name << " " << c.pattern;
}

TEST_F(NameIndexTest, SeesEveryChangeAtTheNextKey)
{
    addStudent(1, QStringLiteral("Ann"), QStringLiteral("Lee"));
    addStudent(2, QStringLiteral("Bo"), QStringLiteral("Lopez"));
    ASSERT_EQ(idsFound(QStringLiteral("l")), (QStringList{"1", "2"}));

    SqliteConnection other;
    ASSERT_TRUE(other.open(programFile(QStringLiteral("QZD2011.kvb"))));
    const struct {
        const char* change;
        bool byOther;
        QStringList found; // after the change, for "l"
    } steps[] = {
        {"INSERT INTO Students (ID, Last) VALUES (3, 'Lund')", false, {"1", "2", "3"}},
        {"UPDATE Students SET Last = 'Adams' WHERE ID = 1", false, {"2", "3"}},
        {"DELETE FROM Students WHERE ID = 2", false, {"3"}},
        {"INSERT INTO Students (ID, Last) VALUES (4, 'Lamb')", true, {"4", "3"}},
        {"UPDATE Students SET Last = 'Long' WHERE ID = 1", true, {"4", "1", "3"}},
        {"DELETE FROM Students WHERE ID = 3", true, {"4", "1"}},
        {"UPDATE Students SET Balance = 5 WHERE ID = 4", true, {"4", "1"}},
        {"UPDATE Students SET ID = 9 WHERE ID = 4", true, {"9", "1"}},
        {"UPDATE Students SET Last = 'Abel' WHERE ID = 9", false, {"1"}},
        // The table made again by the other, then written by this connection.
        {"CREATE TABLE Made AS SELECT * FROM Students; DROP TABLE Students; "
         "ALTER TABLE Made RENAME TO Students",
         true,
         {"1"}},
        {"UPDATE Students SET Last = 'Lamb' WHERE ID = 9", false, {"9", "1"}},
    };
    for (const auto& step : steps) {
        DbConnection& writer = step.byOther ? other : db();
        for (const QString& statement : QString::fromUtf8(step.change).split(QStringLiteral("; ")))
            ASSERT_TRUE(writer.execute(statement)) << statement.toStdString();
        EXPECT_EQ(idsFound(QStringLiteral("l")), step.found) << step.change;
    }
}

TEST_F(NameIndexTest, ANewConnectionIsReadAfresh)
{
    addStudent(1, QStringLiteral("Ann"), QStringLiteral("Lee"));
    ASSERT_EQ(idsFound(QStringLiteral("lee")), QStringList{"1"});
    // Another data file behind the store: nothing read from the first may be answered.
    createDataFile(QStringLiteral("Other.kvb"));
    openStore(QStringLiteral("Other.kvb"));
    EXPECT_EQ(idsFound(QStringLiteral("lee")), QStringList());
}

TEST_F(NameIndexTest, NamesReadInATransactionAreNotKeptPastIt)
{
    addStudent(1, QStringLiteral("Ann"), QStringLiteral("Lee"));
    exec(QStringLiteral("BEGIN"));
    exec(QStringLiteral("INSERT INTO Students (ID, Last) VALUES (2, 'Lund')"));
    EXPECT_EQ(idsFound(QStringLiteral("l")), (QStringList{"1", "2"}));
    exec(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(idsFound(QStringLiteral("l")), QStringList{"1"});
}

// A run that writes thousands of names stops the watching of each write; whatever it wrote,
// committed or rolled back, the next key finds the table as it is, and watches again.
TEST_F(NameIndexTest, AfterABulkRunTheNamesAreReadWholeAndWatchedAgain)
{
    const auto triggers = [this] {
        const auto rows =
            db().select(QStringLiteral("SELECT count(*) FROM sqlite_temp_master WHERE type = "
                                       "'trigger' AND name LIKE 'platewell_name_%'"));
        return rows ? rows->field(0).toInt() : -1;
    };
    addStudent(1, QStringLiteral("Ann"), QStringLiteral("Lee"));
    const NameIndex::Search search{QStringLiteral("l")};
    ASSERT_EQ(byIndex(search), bySql(search));
    ASSERT_EQ(triggers(), 3);

    store().ManyNameWrites();
    EXPECT_EQ(triggers(), 0);
    exec(QStringLiteral("INSERT INTO Students (ID, Last) VALUES (2, 'Lund')"));
    exec(QStringLiteral("UPDATE Students SET Last = 'Adams' WHERE ID = 1"));
    EXPECT_EQ(byIndex(search), bySql(search));
    EXPECT_EQ(triggers(), 3);
    // A write noted one by one again.
    exec(QStringLiteral("UPDATE Students SET Last = 'Lamb' WHERE ID = 1"));
    EXPECT_EQ(byIndex(search), bySql(search));

    // Stopped inside a run's transaction that is rolled back: the triggers come back with the
    // roll back, and the names are still read whole.
    exec(QStringLiteral("BEGIN"));
    store().ManyNameWrites();
    exec(QStringLiteral("INSERT INTO Students (ID, Last) VALUES (3, 'Long')"));
    exec(QStringLiteral("ROLLBACK"));
    exec(QStringLiteral("DELETE FROM Students WHERE ID = 2"));
    EXPECT_EQ(byIndex(search), bySql(search));
    EXPECT_EQ(idsFound(QStringLiteral("l")), QStringList{"1"});
}

TEST_F(NameIndexTest, AFailedReadIsTheConnectionsError)
{
    exec(QStringLiteral("DROP TABLE Students"));
    EXPECT_EQ(store().FindStudents({QStringLiteral("l")}), nullptr);
    EXPECT_TRUE(db().error());
}

// The whole lists come from the names kept, as the windows' readings in record order and
// their lists' sorts made them: the register's of every student but the posting lock's row
// by its "Last, First" text, the Account Manager's and History's of every account ("ID > 0")
// or of every row by the last name, a missing one as an empty one, either way; students of
// equal keys in record order. Past the size at which the names are ordered from their
// collation keys, with IDs that are no account.
TEST_F(NameIndexTest, WholeListsAreTheWindowsReadingsInTheirListsOrder)
{
    using Listing = NameIndex::Listing;
    exec(QStringLiteral("BEGIN"));
    for (int copy = 0; copy < 30; ++copy)
        addTrickyStudents(copy * 100);
    for (const QVariant& id : {QVariant(0), QVariant(-5), QVariant(-7)})
        exec(QStringLiteral("INSERT INTO Students (ID, Last, First) VALUES (?, 'Lee', 'Id')"),
             {id});
    exec(QStringLiteral("COMMIT"));
    // The window's statement read in record order, then sorted by `key` as the list sorts.
    const auto readAndSorted = [this](const QString& where, bool picker, Qt::SortOrder way) {
        const auto rows = db().select(QStringLiteral("SELECT ID, Last, First FROM Students ") +
                                      where + QStringLiteral(" ORDER BY rowid"));
        QStringList lines;
        std::vector<QString> keys;
        for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
            const QString id = rows->text(0);
            const QString last = rows->text(1);
            const QString first = rows->text(2);
            keys.push_back(picker ? last + QStringLiteral(", ") + first : last);
            lines << (picker ? QStringList{keys.back(), id} : QStringList{id, last, first, {}})
                         .join(QLatin1Char('|'));
        }
        std::vector<int> order(keys.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const int sign = Collation::compare(keys[size_t(a)], keys[size_t(b)]);
            return way == Qt::AscendingOrder ? sign < 0 : sign > 0;
        });
        QStringList out;
        for (const int i : order)
            out << lines.at(i);
        return out;
    };
    NameIndex index;
    NameIndex::Search everyStudent;
    everyStudent.withoutLockRow = true;
    const auto picker = index.list(db(), everyStudent, Listing::PickerWhole);
    ASSERT_TRUE(picker);
    EXPECT_EQ(shown(*picker),
              readAndSorted(QStringLiteral("WHERE ID <> -1"), true, Qt::AscendingOrder));
    for (const bool accounts : {true, false}) {
        for (const Qt::SortOrder way : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            NameIndex::Search every;
            every.onlyAccounts = accounts;
            const auto listed = index.list(db(), every, Listing::ByLastWhole, way);
            ASSERT_TRUE(listed);
            EXPECT_EQ(
                shown(*listed),
                readAndSorted(accounts ? QStringLiteral("WHERE ID > 0") : QString(), false, way))
                << accounts << " " << int(way);
        }
    }
    // The picker's keys keep their own order beside it: students of the same text in the
    // search's order.
    const auto keyed = index.list(
        db(), {QStringLiteral("lee"), Field::Last, Pattern::Escaped, true}, Listing::Picker);
    NameIndex fresh;
    EXPECT_EQ(shown(*keyed),
              shown(*fresh.list(db(), {QStringLiteral("lee"), Field::Last, Pattern::Escaped, true},
                                Listing::Picker)));
}

// The names read and ordered on a thread of their own after start are taken by the first
// search only when nothing wrote a name since: a rename by this connection or a write by
// another is found as it is.
TEST_F(NameIndexTest, NamesMadeAfterStartAreTakenOnlyWhenNoNameWasWrittenSince)
{
    addTrickyStudents();
    const QString path = programFile(QStringLiteral("QZD2011.kvb"));
    const NameIndex::Search search{QStringLiteral("l")};
    const auto listed = [this](NameIndex& index, const NameIndex::Search& s) {
        QStringList out;
        const auto rows = index.list(db(), s, NameIndex::Listing::Picker);
        return rows ? rows->columns[0] : std::vector<QString>();
    };
    NameIndex fresh;
    const std::vector<QString> before = listed(fresh, search);
    ASSERT_FALSE(before.empty());
    {
        NameIndex prepared;
        prepared.prepare(db(), path);
        EXPECT_EQ(listed(prepared, search), before);
    }
    {
        NameIndex prepared;
        prepared.prepare(db(), path);
        exec(QStringLiteral("UPDATE Students SET Last = 'Lamb' WHERE ID = 40"));
        const std::vector<QString> renamed = listed(prepared, search);
        EXPECT_NE(std::find(renamed.begin(), renamed.end(), QStringLiteral("Lamb, Ann")),
                  renamed.end());
    }
    {
        NameIndex prepared;
        prepared.prepare(db(), path);
        auto other = connectTo(QStringLiteral("QZD2011.kvb"));
        ASSERT_TRUE(
            other->execute(QStringLiteral("UPDATE Students SET Last = 'Loft' WHERE ID = 7")));
        const std::vector<QString> written = listed(prepared, search);
        EXPECT_NE(std::find(written.begin(), written.end(), QStringLiteral("Loft, bo")),
                  written.end());
    }
}

} // namespace
