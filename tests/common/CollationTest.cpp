// The order of names: the collation of the user's language, the same in memory and in SQL,
// the quick table for plain text never ordering otherwise than the language's collator.

#include "common/Collation.h"
#include "store/SqliteConnection.h"
#include "support/LocaleScope.h"
#include "support/PlatewellTest.h"

#include <algorithm>
#include <numeric>
#include <random>
#include <unicode/ucol.h>

namespace {

class CollationTest : public PlatewellTest {};

// Comparisons promise only a sign, not a size, so -7 and -1 must count as the same answer.
int signOf(int value)
{
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

// Draws 20000 random pairs for each locale and asks both Collation and an ICU collator opened here
// for the same language. Short strings from a small alphabet make near ties common: pairs that
// differ only in case, a blank or punctuation are where a quick path would most easily go astray.
TEST_F(CollationTest, PlainTextIsOrderedAsTheLanguagesCollatorOrdersIt)
{
    // Danish and Czech have contractions ("aa", "ch") and go to the collator whole.
    const char* const locales[] = {"en_US", "tr_TR", "de_DE", "da_DK", "cs_CZ", "fr_FR", "C"};
    const QString alphabet = QStringLiteral(" ',-.aAbBcChHiIjJlLmMnNoOsSzZ019");
    // The fixed seed gives the same pairs in every run, so a reported failure can be repeated.
    std::mt19937 random(7);
    for (const char* locale : locales) {
        const LocaleScope language(locale);
        UErrorCode status = U_ZERO_ERROR;
        // The C locale has no language of its own to collate by, so its order is held against that
        // of en_US.
        const QByteArray name = QLocale().language() == QLocale::C ? QByteArrayLiteral("en_US")
                                                                   : QLocale().name().toLatin1();
        UCollator* collator = ucol_open(name.constData(), &status);
        ASSERT_TRUE(U_SUCCESS(status)) << locale;
        int differing = 0;
        for (int pair = 0; pair < 20000; ++pair) {
            QString a;
            for (int length = int(random() % 6); length > 0; --length)
                a += alphabet.at(qsizetype(random() % alphabet.size()));
            // Often the same beginning, as names of one family.
            QString b = a.left(qsizetype(random() % (a.size() + 1)));
            // b is a beginning of a, from none to all of its 5 characters at most, plus up to 3
            // more. It is thus 0 to 8 long, and either string may be empty or both equal.
            for (int length = int(random() % 4); length > 0; --length)
                b += alphabet.at(qsizetype(random() % alphabet.size()));
            // QString and ICU both hold UTF-16 units, so the text is passed without conversion;
            // the lengths are given, so no terminating zero is needed.
            const int expected = signOf(
                ucol_strcoll(collator, reinterpret_cast<const UChar*>(a.utf16()), int32_t(a.size()),
                             reinterpret_cast<const UChar*>(b.utf16()), int32_t(b.size())));
            // differing is raised only when the signs disagree, as && stops before it otherwise.
            // The first three pairs of a locale are printed, while the count goes on for the check
            // after the loop.
            if (signOf(Collation::compare(a, b)) != expected && ++differing <= 3)
                ADD_FAILURE() << locale << ": \"" << a.toStdString() << "\" and \""
                              << b.toStdString() << '"';
        }
        ucol_close(collator);
        EXPECT_EQ(differing, 0) << locale;
    }
}

TEST_F(CollationTest, SqlOrdersNamesAsTheListsInMemoryDo)
{
    SqliteConnection db;
    ASSERT_TRUE(
        db.open(programFile(QStringLiteral("names.db")), SqliteConnection::Mode::CreateIfMissing));
    ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE Names (Last TEXT)")));
    std::vector<QString> names{"Brown, Yusuf", "Brown, Özlem", "Brown, İnci", "Brown, Şule",
                               "brown, adam",  "Browning, A",  "de la Cruz",  "Delacroix",
                               "O'Neil",       "Oneil",        "Ćwik",        "Zeta",
                               "Brown, Ivan",  "ÅSA",          "Ångström",    "angstrom"};
    for (const QString& name : names)
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO Names VALUES (?)"), {name}));
    // The connection was opened before any of these locales was set, so the NAMES collation has to
    // follow the language in force at each query and not the one at opening.
    for (const char* locale : {"en_US", "tr_TR", "sv_SE"}) {
        const LocaleScope language(locale);
        QStringList bySql;
        const auto rows =
            db.select(QStringLiteral("SELECT Last FROM Names ORDER BY Last COLLATE NAMES"));
        ASSERT_TRUE(rows);
        for (const auto& row : rows->rows())
            bySql << row.at(0).toString();
        QStringList inMemory;
        // order gives row indexes, not texts: its first element is the position in names of the
        // name to list first.
        for (const int i : Collation::order(names))
            inMemory << names[size_t(i)];
        EXPECT_EQ(bySql, inMemory) << locale;
    }
    // As an English reader reads them.
    const LocaleScope english("en_US");
    QStringList sorted;
    for (const int i : Collation::order(names))
        sorted << names[size_t(i)];
    // Letters decide before accents and case do: "İnci" precedes "Ivan" because n comes before v,
    // while "angstrom" and "Ångström" have the same letters and are parted by the accent.
    EXPECT_EQ(sorted.mid(0, 8),
              (QStringList{"angstrom", "Ångström", "ÅSA", "brown, adam", "Brown, İnci",
                           "Brown, Ivan", "Brown, Özlem", "Brown, Şule"}));
}

// A district's list is ordered from the collator's sort keys, each distinct name weighed once
// (on several threads past a size): the same order as the comparisons of its names give,
// rows that collate equal in their own order, either way, and by two columns with missing
// values first.
TEST_F(CollationTest, ADistrictsListIsOrderedAsItsComparisonsOrderIt)
{
    // Many entries differ only in case, accent or punctuation, so ties and near ties abound.
    // "𝐀lpha" starts with a character that takes two UTF-16 units.
    const char* const roots[] = {
        "Brown", "brown",    "BROWN",    "Özlem",      "Ozlem",     "İnci",    "Inci",
        "ınci",  "Şule",     "Sule",     "de la Cruz", "Delacroix", "O'Neil",  "Oneil",
        "Ćwik",  "Ångström", "angstrom", "ÅSA",        "Aa",        "Lee, Bo", "Lee",
        "",      "Σίσυφος",  "σίσυφοσ",  "Zeta",       "𝐀lpha",     "1000",    "9"};
    std::mt19937 random(11);
    // Past the size at which the keys are made on several threads, most names shared.
    std::vector<QString> texts;
    std::vector<QString> then;
    for (int i = 0; i < 24000; ++i) {
        QString text = QString::fromUtf8(roots[random() % std::size(roots)]);
        // One text in four gets a number from 0 to 49, so 28 roots give at most 28 × 51 = 1428
        // different texts over 24000 rows.
        if (random() % 4 == 0)
            text += QString::number(random() % 50);
        texts.push_back(text);
        then.push_back(random() % 9 == 0 ? QString()
                                         : QString::fromUtf8(roots[random() % std::size(roots)]));
        // Null stands for a missing value and is not the same as the empty text among the roots.
        // About one row in eleven lacks its first value and one in nine its second, so some lack
        // both.
        if (random() % 11 == 0)
            texts.back() = QString();
    }
    for (const char* locale : {"en_US", "tr_TR", "da_DK", "fr_FR", "C"}) {
        const LocaleScope language(locale);
        // Made inside the locale's scope and used up before it ends, so the expected order belongs
        // to this language.
        const Collation::Comparer names;
        for (const size_t count : {size_t(600), texts.size()}) {
            const std::vector<QString> some(texts.begin(), texts.begin() + qsizetype(count));
            for (const Qt::SortOrder direction : {Qt::AscendingOrder, Qt::DescendingOrder}) {
                std::vector<int> expected(count);
                std::iota(expected.begin(), expected.end(), 0);
                // The stable sort starts from 0, 1, 2 and so on, which keeps equal names in row
                // order. Descending turns the test round and not the finished list: if rows 3 and
                // 8 are both "Brown", they stay 3, 8 either way, where a reversed list would give
                // 8, 3.
                std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
                    const int sign = names(some[size_t(a)], some[size_t(b)]);
                    return direction == Qt::AscendingOrder ? sign < 0 : sign > 0;
                });
                EXPECT_EQ(Collation::order(some, direction), expected)
                    << locale << " " << count << " " << int(direction);
            }
            const std::vector<QString> second(then.begin(), then.begin() + qsizetype(count));
            const auto compare = [&names](const QString& a, const QString& b) {
                // With only a missing this is 0 - 1 = -1 and a comes first; with only b missing it
                // is 1; with both missing it is 0, and the next column decides.
                if (a.isNull() || b.isNull())
                    return int(b.isNull()) - int(a.isNull());
                return names(a, b);
            };
            std::vector<int> expected(count);
            std::iota(expected.begin(), expected.end(), 0);
            std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
                const int first = compare(some[size_t(a)], some[size_t(b)]);
                // The second column is looked at only on a tie in the first; rows equal in both
                // keep their row order through the stable sort.
                return first != 0 ? first < 0 : compare(second[size_t(a)], second[size_t(b)]) < 0;
            });
            EXPECT_EQ(Collation::order(some, second), expected) << locale << " " << count;
        }
    }
}

} // namespace
