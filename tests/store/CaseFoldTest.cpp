// Name searches that ignore the case of every letter, through the SQL function every
// connection has.

#include "store/CaseFold.h"
#include "store/KVB.h"
#include "store/RecordSet.h"
#include "store/SqliteConnection.h"
#include "support/LocaleScope.h"
#include "support/PlatewellTest.h"

namespace {

class CaseFoldTest : public PlatewellTest {};

TEST_F(CaseFoldTest, PrefixSearchesFoldEveryLetter)
{
    SqliteConnection db;
    ASSERT_TRUE(
        db.open(programFile(QStringLiteral("names.db")), SqliteConnection::Mode::CreateIfMissing));
    ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE Names (Last TEXT)")));
    // "Zoë" with a combining diaeresis, "Renée" with its one letter é.
    const QVariantList names = {"Ångström", "angstrom", "ÅSA",      "Éclair",    "100%",
                                "1000",     42,         QVariant(), "Zoe\u0308", "Ren\u00e9e"};
    for (const QVariant& last : names)
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO Names VALUES (?)"), {last}));
    const struct {
        const char* typed;
        QStringList found;
    } cases[] = {
        {"ång", {"Ångström"}}, // "å" is no "a"
        {"ÅNG", {"Ångström"}},
        {"å", {"ÅSA", "Ångström"}},
        {"éCL", {"Éclair"}},
        {"ANG", {"angstrom"}},
        {"100%", {"100%"}}, // a typed wildcard is only itself
        {"4", {"42"}},      // a number is searched as its text
        // Composed and decomposed accents find each other.
        {"ZO\u00cb", {"Zoe\u0308"}},
        {"zoe\u0308", {"Zoe\u0308"}},
        {"RENE\u0301", {"Ren\u00e9e"}},
    };
    const QString sql = QStringLiteral("SELECT Last FROM Names WHERE ") + CaseFold::like(u"Last") +
                        QStringLiteral(" ORDER BY Last");
    for (const auto& c : cases) {
        const auto rows = db.select(sql, {KVB::LikePrefix(QString::fromUtf8(c.typed))});
        ASSERT_TRUE(rows) << c.typed;
        QStringList found;
        for (const auto& row : rows->rows())
            found << row.at(0).toString();
        EXPECT_EQ(found, c.found) << c.typed;
    }
    EXPECT_EQ(CaseFold::fold(u"ÅngSTRÖM Σίσυφος"), QStringLiteral("ångström σίσυφοσ"));
    const auto null = db.select(QStringLiteral("SELECT casefold(NULL) IS NULL"));
    ASSERT_TRUE(null);
    EXPECT_EQ(null->field(0).toLongLong(), 1);
}

TEST_F(CaseFoldTest, TurkishAndGermanLettersFindTheirNamesInEveryLanguage)
{
    SqliteConnection db;
    ASSERT_TRUE(
        db.open(programFile(QStringLiteral("names.db")), SqliteConnection::Mode::CreateIfMissing));
    ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE Names (Last TEXT)")));
    // "İnanç" once with its own letter İ and once as I and a combining dot.
    for (const char* last : {"Yılmaz", "Kılıç", "İnanç", "I\u0307nan", "Straße", "Weiss", "Işık",
                             "ﬁnch", "Idris"})
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO Names VALUES (?)"),
                               {QString::fromUtf8(last)}));
    const struct {
        const char* typed;
        QStringList found;
    } cases[] = {
        {"YILMAZ", {"Yılmaz"}},
        {"yilmaz", {"Yılmaz"}},
        {"KILIÇ", {"Kılıç"}},
        {"inanç", {"İnanç"}},
        {"İNAN", {"I\u0307nan", "İnanç"}},
        {"ınan", {"I\u0307nan", "İnanç"}},
        {"STRASSE", {"Straße"}},
        {"straße", {"Straße"}},
        {"WEIß", {"Weiss"}},
        {"IŞIK", {"Işık"}}, // "ş" is no "s"
        {"FIN", {"ﬁnch"}},
        {"İdrİs", {"Idris"}},
    };
    const QString sql = QStringLiteral("SELECT Last FROM Names WHERE ") + CaseFold::like(u"Last") +
                        QStringLiteral(" ORDER BY rowid");
    for (const char* locale : {"tr_TR", "en_US", "de_DE"}) {
        const LocaleScope language(locale);
        for (const auto& c : cases) {
            const auto rows = db.select(sql, {KVB::LikePrefix(QString::fromUtf8(c.typed))});
            ASSERT_TRUE(rows) << c.typed;
            QStringList found;
            for (const auto& row : rows->rows())
                found << row.at(0).toString();
            QStringList expected;
            for (const QString& name : c.found)
                expected << name;
            std::sort(found.begin(), found.end());
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(found, expected) << locale << ' ' << c.typed;
        }
    }
}

} // namespace
