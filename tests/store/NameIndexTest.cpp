// The type-ahead searches answered from the names kept in memory: the same rows, in the same
// order, as the LIKE search on the folded names, and the table's changes seen at the next key
// whoever made them.

#include "StoreFixture.h"

#include "store/CaseFold.h"
#include "store/KVB.h"
#include "store/NameIndex.h"
#include "store/SqliteConnection.h"

namespace {

using Field = NameIndex::Field;
using Order = NameIndex::Order;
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
        sql += search.order == Order::Last ? QStringLiteral(" ORDER BY Last")
                                           : QStringLiteral(" ORDER BY Last COLLATE NOCASE");
        const auto rows = db().select(sql, params);
        return lines(rows.get());
    }

    QStringList byIndex(const NameIndex::Search& search)
    {
        return lines(store().FindStudents(search).get());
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
    // Out of ID order, with equal names in every case, accents, wildcards in names, letters
    // beyond the first plane and after the surrogates, an empty and a missing name, and the
    // posting lock's row.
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
    };
    for (const auto& s : students)
        exec(QStringLiteral("INSERT INTO Students (ID, Last, First) VALUES (?, ?, ?)"),
             {s.id, s.last, s.first});

    const char* const keys[] = {"",   "l",   "L",   "lo",   "LEE", "lee ",   "o'", "O'N",
                                "å",  "ÅNG", "ang", "100%", "1_",  "%",      "_",  "1%0",
                                "_o", "\\",  "σ",   "ΣΊΣ",  "𝐀",   "\uFF41", "zz", "Lock"};
    for (const char* key : keys) {
        for (const Pattern pattern : {Pattern::Escaped, Pattern::AsTyped}) {
            for (const Field field : {Field::Last, Field::First}) {
                for (const Order order : {Order::Last, Order::LastNoCase}) {
                    for (const bool withoutLock : {false, true}) {
                        const NameIndex::Search search{QString::fromUtf8(key), field, pattern,
                                                       order, withoutLock};
                        EXPECT_EQ(byIndex(search), bySql(search))
                            << "key \"" << key << "\" field " << int(field) << " pattern "
                            << int(pattern) << " order " << int(order) << " lock " << withoutLock;
                    }
                }
            }
        }
    }
    // The table of keys is no table of misses: the folding and the wildcards find rows.
    EXPECT_EQ(byIndex({QStringLiteral("ÅNG")}).size(), 1);
    EXPECT_EQ(byIndex({QStringLiteral("1%0"), Field::Last, Pattern::AsTyped}).size(), 3);
    EXPECT_EQ(byIndex({QStringLiteral("ΣΊΣ")}).size(), 2);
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
    };
    for (const auto& step : steps) {
        DbConnection& writer = step.byOther ? other : db();
        ASSERT_TRUE(writer.execute(QString::fromUtf8(step.change))) << step.change;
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

TEST_F(NameIndexTest, AFailedReadIsTheConnectionsError)
{
    exec(QStringLiteral("DROP TABLE Students"));
    EXPECT_EQ(store().FindStudents({QStringLiteral("l")}), nullptr);
    EXPECT_TRUE(db().error());
}

} // namespace
