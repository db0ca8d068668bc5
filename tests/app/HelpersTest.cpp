// Money text, sums of money texts, date keys, e-mail plausibility and meal pricing.

#include "support/PlatewellTest.h"

#include "common/Money.h"

namespace {

class HelpersTest : public PlatewellTest {};

TEST_F(HelpersTest, SDollarsWritesMoneyText)
{
    // Two decimals, with no zero before the point: "0.5" gives ".50". Text is read up to the first
    // character that does not fit, so "12abc" counts as 12 and "abc" as nothing. Halves round away
    // from zero, and "1.005" must give "1.01" although the nearest binary double lies slightly
    // below it. An amount that rounds to nothing loses its minus sign, as "-0.001" shows.
    const std::pair<const char*, const char*> cases[] = {
        {"2.5", "2.50"},
        {"10", "10.00"},
        {"-3", "-3.00"},
        {"0.456", ".46"},
        {"-0.25", "-.25"},
        {"1234567.891", "1234567.89"},
        {"0", ".00"},
        {"", ".00"},
        {"abc", ".00"},
        {"12abc", "12.00"},
        {"0.5", ".50"},
        {"-0.5", "-.50"},
        {"123456", "123456.00"},
        {"1.239", "1.24"},
        {"2", "2.00"},
        {".50", ".50"},
        {"-.25", "-.25"},
        {"-0.001", ".00"},
        {"-", ".00"},
        {"1.005", "1.01"},
        {"-1.005", "-1.01"},
        {"99999999.999", "100000000.00"},
    };
    // A std::string compared with a const char* compares the characters, not the addresses, and
    // prints readably when the check fails.
    for (const auto& [in, out] : cases)
        EXPECT_EQ(app().SDollars(QString::fromUtf8(in)).toStdString(), out) << in;
}

TEST_F(HelpersTest, MoneyTextRoundTripsEveryCent)
{
    // From -1000.00 to 1000.00. A step of 7 shares no factor with 100, so every ending from 00 to
    // 99 turns up without trying each amount.
    for (Money::Cents cents = -100000; cents <= 100000; cents += 7)
        ASSERT_EQ(Money::toCents(Money::text(cents)), cents);
    // A thousand dimes must add up to exactly 100.00, which whole cents do and a running binary
    // sum of 0.10 does not.
    Money::Cents sum = 0;
    for (int i = 0; i < 1000; ++i)
        sum += Money::toCents(QStringLiteral("0.10"));
    EXPECT_EQ(Money::text(sum), QStringLiteral("100.00"));
}

TEST_F(HelpersTest, TypedAmountsAreReadStrictlyAndShownWithALeadingZero)
{
    // Stricter than SDollars: there must be a digit before the point and one or two after it, with
    // no spaces, commas or trailing letters. Leading zeros are accepted, so "007.10" is 710 cents.
    // Refused text gives nullopt, which stays distinct from a typed "0".
    const std::pair<const char*, std::optional<Money::Cents>> typed[] = {
        {"10", 1000},
        {"12.5", 1250},
        {"-3.25", -325},
        {"0", 0},
        {"007.10", 710},
        {"abc", std::nullopt},
        {"1,250.00", std::nullopt},
        {"", std::nullopt},
        {"12.", std::nullopt},
        {".5", std::nullopt},
        {"-", std::nullopt},
        {"1.234", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"12ab", std::nullopt},
        {"99999999999999", std::nullopt},
    };
    for (const auto& [text, cents] : typed)
        EXPECT_EQ(Money::parseAmount(QString::fromLatin1(text)), cents) << text;
    // Here an amount below one does get its zero, so 50 cents is "0.50" where SDollars writes
    // ".50". For -5 the sign must survive although the whole part is zero.
    const std::pair<Money::Cents, const char*> shown[] = {
        {-346, "-3.46"}, {50, "0.50"}, {0, "0.00"}, {123450, "1234.50"}, {-5, "-0.05"}};
    for (const auto& [cents, text] : shown)
        EXPECT_EQ(Money::fixedText(cents).toStdString(), text);
}

TEST_F(HelpersTest, AddStrsGivesAPlainNumber)
{
    // The sum is a plain number without padding: "1.5" and "2.5" give "4", not "4.00". Empty or
    // unreadable text counts as 0, "3x" as 3, and "0.1" with "0.2" must not show binary residue.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"2.5", "1.25", "3.75"},  {"1.5", "2.5", "4"},   {"", "", "0"},
        {"", "2.50", "2.5"},      {"0.1", "0.2", "0.3"}, {"-1", "1", "0"},
        {"-.25", "-.5", "-0.75"}, {"abc", "3x", "3"},
    };
    for (const auto& [a, b, sum] : cases)
        EXPECT_EQ(app().AddStrs(QString::fromUtf8(a), QString::fromUtf8(b)).toStdString(), sum)
            << a << " + " << b;
}

TEST_F(HelpersTest, ReverseMakesADateKey)
{
    // Month/day/year becomes year, month, day, so keys sort as text in date order. The two-digit
    // year decides the century: 97 becomes 2097 while 98 becomes 1998. Empty input leaves just the
    // century, "20".
    const std::pair<const char*, const char*> cases[] = {
        {"04/07/22", "20220407"}, {"12/31/97", "20971231"}, {"01/15/98", "19980115"},
        {"02/29/00", "20000229"}, {"05/05/98", "19980505"}, {"", "20"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(app().Reverse(QString::fromUtf8(in)).toStdString(), out) << in;
}

TEST_F(HelpersTest, EmailTest)
{
    // A rough check. Five characters are too few even in the right shape, while seven pass, and an
    // @ is required. A dot may stand anywhere, as the last case shows with one at the very start.
    EXPECT_FALSE(app().emailtest(QStringLiteral("a@b.c")));
    EXPECT_TRUE(app().emailtest(QStringLiteral("a@b.cde")));
    EXPECT_FALSE(app().emailtest(QStringLiteral("abcdefg")));
    EXPECT_FALSE(app().emailtest(QStringLiteral("someone.example.org")));
    EXPECT_TRUE(app().emailtest(QStringLiteral(".ab@cde")));
}

TEST_F(HelpersTest, PricesByStatusRow)
{
    // Each row gets a price of its own, so the result reveals the row chosen: lunch for "cg" is
    // 7.25, row 7, and milk for "ag" is 0.18, row 8.
    for (int row = 0; row <= 9; ++row) {
        app().RatesLunch[size_t(row)] = QString::number(row) + QStringLiteral(".25");
        app().RatesMilk[size_t(row)] = QStringLiteral("0.") + QString::number(row + 10);
    }
    app().RatesBreak[0] = QStringLiteral("2.5");
    app().RatesSnack[7] = QStringLiteral("abc");
    // The status ignores case but not spaces, while the meal name must match exactly, so "lunch"
    // finds nothing. An unknown status or meal gives "0", as does breakfast for "R", where only
    // row 0 was filled. A filled rate is returned as it stands, even "abc".
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"Lunch", "F", "0.25"},    {"Lunch", "f", "0.25"},  {"Lunch", "cg", "7.25"},
        {"Lunch", "P0", "9.25"},   {"Lunch", "R2", "2.25"}, {"Lunch", " F", "0"},
        {"Lunch", "F ", "0"},      {"Lunch", "X", "0"},     {"Lunch", "", "0"},
        {"Breakfast", "F", "2.5"}, {"Breakfast", "R", "0"}, {"Snack", "CG", "abc"},
        {"Dinner", "F", "0"},      {"Milk", "F", "0"},      {"lunch", "F", "0"},
    };
    for (const auto& [meal, status, price] : cases) {
        app().Status = QString::fromUtf8(status);
        EXPECT_EQ(app().FigureMealPrice(QString::fromUtf8(meal)).toStdString(), price)
            << meal << "/" << status;
    }
    app().Status = QStringLiteral("ag");
    EXPECT_EQ(app().FigureMilkPrice(), QStringLiteral("0.18"));
    app().Status = QStringLiteral("X");
    EXPECT_EQ(app().FigureMilkPrice(), QStringLiteral("0"));
}

TEST_F(HelpersTest, NilExceptionReportsWithTheSupportContacts)
{
    writeSettings({QStringLiteral("Support/Phone=555-0100"),
                   QStringLiteral("Support/Email=help@example.org")});
    // The settings are loaded again because writing the file does not change what the application
    // object already holds.
    app().Installation = InstallSettings::load();
    prompts->onMessage(QStringLiteral("There has been an NilException error.\rLocation: 3\r"
                                      "Method: OpenData\r\rPlease report this information to "
                                      "Ostrel via email help@example.org or by telephone "
                                      "555-0100. Thankyou."));
    app().NilException(3, QStringLiteral("OpenData"));
    EXPECT_EQ(prompts->beeps, 2);
}

// An installation that names no way of reaching the maker gets plain words, never a sentence
// that ends where the number or the address would stand.
TEST_F(HelpersTest, BoxesEndInPlainWordsWhereNoSupportContactIsSet)
{
    // The third case has a phone number of one blank, which must count as not set.
    const struct {
        const char* phone;
        const char* email;
        const char* said;
    } cases[] = {
        {"", "", "Please report this information to Ostrel. Thankyou."},
        {"555-0100", "",
         "Please report this information to Ostrel by telephone 555-0100. "
         "Thankyou."},
        {" ", "help@example.org",
         "Please report this information to Ostrel via email "
         "help@example.org. Thankyou."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        app().Installation.supportPhone = QString::fromLatin1(c.phone);
        app().Installation.supportEmail = QString::fromLatin1(c.email);
        // With no text given, the box is accepted whatever it says; its ending is then checked
        // from the recorded messages.
        prompts->onMessage();
        app().NilException(3, QStringLiteral("OpenData"));
        EXPECT_TRUE(prompts->messages.last().endsWith(QString::fromLatin1(c.said)))
            << prompts->messages.last().toStdString();
    }
    app().Installation.supportPhone.clear();
    // The first text is used, with %1 replaced by the telephone number, when there is one;
    // otherwise the second is returned unchanged.
    EXPECT_EQ(app().Installation.supportContact(QStringLiteral("contact Ostrel at %1."),
                                                QStringLiteral("contact Ostrel.")),
              QStringLiteral("contact Ostrel."));
    app().Installation.supportPhone = QStringLiteral("555-0100");
    EXPECT_EQ(app().Installation.supportContact(QStringLiteral("contact Ostrel at %1."),
                                                QStringLiteral("contact Ostrel.")),
              QStringLiteral("contact Ostrel at 555-0100."));
}

} // namespace
