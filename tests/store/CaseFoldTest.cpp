// Name searches that ignore the case of every letter, through the SQL function every
// connection has.

#include "store/CaseFold.h"
#include "store/KVB.h"
#include "store/RecordSet.h"
#include "store/SqliteConnection.h"
#include "support/LocaleScope.h"
#include "support/PlatewellTest.h"

namespace {

class CaseFoldTest : public PlatewellTest {
protected:
    // A table of last names, one row each, in a data file of the test's own.
    void makeNames(const QVariantList& names)
    {
        ASSERT_TRUE(db.open(programFile(QStringLiteral("names.db")),
                            SqliteConnection::Mode::CreateIfMissing));
        ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE Names (Last TEXT)")));
        for (const QVariant& last : names)
            ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO Names VALUES (?)"), {last}));
    }
    // The names a typed prefix finds, in the order given.
    QStringList found(const char* typed, const char* order)
    {
        const auto rows =
            db.select(QStringLiteral("SELECT Last FROM Names WHERE ") + CaseFold::like(u"Last") +
                          QStringLiteral(" ORDER BY ") + QLatin1String(order),
                      {KVB::LikePrefix(QString::fromUtf8(typed))});
        EXPECT_TRUE(rows) << typed;
        QStringList names;
        if (rows) {
            for (const auto& row : rows->rows())
                names << row.at(0).toString();
        }
        return names;
    }
    SqliteConnection db;
};

TEST_F(CaseFoldTest, PrefixSearchesFoldEveryLetter)
{
    // "Zoë" with a combining diaeresis, "Renée" with its one letter é.
    makeNames({"Ångström", "angstrom", "ÅSA", "Éclair", "100%", "1000", 42, QVariant(), "Zoe\u0308",
               "Ren\u00e9e", "O\u2019Brien", "O'Connor", "OBrecht"});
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
        // The keyboard's apostrophe and a spreadsheet's typographic one find each other, and
        // neither is taken for a blank: "OB" is no "O'B".
        {"o'b", {"O\u2019Brien"}},
        {"O\u2019C", {"O'Connor"}},
        {"OB", {"OBrecht"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(found(c.typed, "Last"), c.found) << c.typed;
    EXPECT_EQ(CaseFold::fold(u"ÅngSTRÖM Σίσυφος"), QStringLiteral("ångström σίσυφοσ"));
    const auto null = db.select(QStringLiteral("SELECT casefold(NULL) IS NULL"));
    ASSERT_TRUE(null);
    EXPECT_EQ(null->field(0).toLongLong(), 1);
}

TEST_F(CaseFoldTest, TurkishAndGermanLettersFindTheirNamesInEveryLanguage)
{
    // "İnan" once with its own letter İ and once as I and a combining dot.
    makeNames(
        {"Yılmaz", "Kılıç", "İnanç", "I\u0307nan", "Straße", "Weiss", "Işık", "ﬁnch", "Idris"});
    const struct {
        const char* typed;
        QStringList found;
    } cases[] = {
        {"YILMAZ", {"Yılmaz"}},
        {"yilmaz", {"Yılmaz"}},
        {"KILIÇ", {"Kılıç"}},
        {"inanç", {"İnanç"}},
        {"İNAN", {"İnanç", "I\u0307nan"}},
        {"ınan", {"İnanç", "I\u0307nan"}},
        {"STRASSE", {"Straße"}},
        {"straße", {"Straße"}},
        {"WEIß", {"Weiss"}},
        {"IŞIK", {"Işık"}}, // "ş" is no "s"
        {"FIN", {"ﬁnch"}},
        {"İdrİs", {"Idris"}},
    };
    for (const char* locale : {"tr_TR", "en_US", "de_DE"}) {
        const LocaleScope language(locale);
        for (const auto& c : cases)
            EXPECT_EQ(found(c.typed, "rowid"), c.found) << locale << ' ' << c.typed;
    }
}

} // namespace
