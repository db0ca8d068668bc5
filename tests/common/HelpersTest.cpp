// Text, number, date and question helpers, window placement, manual pages and file types.

#include "common/Dates.h"
#include "common/FileTypes.h"
#include "common/MacRoman.h"
#include "common/Money.h"
#include "store/RecordSet.h"
#include "common/QZM.h"
#include "common/ShownName.h"
#include "common/SpreadsheetText.h"
#include "common/TextCut.h"
#include "support/PlatewellTest.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QWidget>

#include <cmath>
#include <limits>
#include <random>
#include <tuple>
#include <vector>

namespace {

// Checks the shared helpers mostly by tables of input and expected result, with the input printed
// on failure. The money tests separate strict reading of typed amounts, lenient reading of stored
// ones, and conversions that refuse or clamp a number out of range. Others replace the clock or
// the pause's wait, so dates and waits are under the test's control. The remaining ones cover cut
// text, spreadsheet cells, names, window positions, manual addresses and file types.
class CommonHelpersTest : public PlatewellTest {};

TEST_F(CommonHelpersTest, NumberAndTextHelpers)
{
    // Any number below ten gets a zero in front, a negative one too, so -3 reads 0-3.
    const std::pair<qint64, const char*> pads[] = {{0, "00"}, {9, "09"}, {10, "10"}, {-3, "0-3"}};
    for (const auto& [n, text] : pads)
        EXPECT_EQ(QZM::pad(n), QString::fromLatin1(text));
    // A month or day of one digit is padded, a missing one becomes a single 0, and whatever
    // follows the third part is dropped.
    const std::pair<const char*, const char*> dates[] = {{"2022-4-7", "2022-04-07"},
                                                         {"2022-12-25", "2022-12-25"},
                                                         {"2022-4", "2022-04-0"},
                                                         {"2022", "2022-0-0"},
                                                         {"2022-4-7-9", "2022-04-07"}};
    for (const auto& [in, out] : dates)
        EXPECT_EQ(Code::padDate(QString::fromLatin1(in)), QString::fromLatin1(out));
    // Text without a number counts as zero, and a zero before the point is left out: 0.5 gives
    // .50. No thousands separators are added.
    const std::pair<const char*, const char*> dollars[] = {
        {"", ".00"}, {"abc", ".00"}, {"0.5", ".50"}, {"-3.5", "-3.50"}, {"1234567", "1234567.00"}};
    for (const auto& [in, out] : dollars)
        EXPECT_EQ(Code::Dollars(QString::fromLatin1(in)), QString::fromLatin1(out));
    // Empty text becomes 0, but a single space counts as text and is returned unchanged.
    EXPECT_EQ(QZM::isLen(QString()), QStringLiteral("0"));
    EXPECT_EQ(QZM::isLen(QStringLiteral(" ")), QStringLiteral(" "));
    EXPECT_EQ(QZM::Inc(41), 42);
    EXPECT_EQ(GeneralUtils::CR(), QString(QChar(13)));
    EXPECT_EQ(GeneralUtils::TAB(), QString(QChar(9)));
    EXPECT_EQ(GeneralUtils::Entr(), QString(QChar(3)));
}

TEST_F(CommonHelpersTest, TimesOfDayAreWrittenWithTwoDigitsEach)
{
    // Fractions of a second are cut, not rounded, so 23:59:59.999 stays within its day. An invalid
    // time such as 25:00 gives empty text.
    const std::pair<QTime, const char*> times[] = {
        {QTime(0, 0), "00:00:00"},
        {QTime(9, 5, 7), "09:05:07"},
        {QTime(11, 30), "11:30:00"},
        {QTime(23, 59, 59, 999), "23:59:59"},
        {QTime(12, 0, 0, 1), "12:00:00"},
        {QTime(), ""},
        {QTime(25, 0), ""},
    };
    for (const auto& [time, text] : times) {
        EXPECT_EQ(Dates::sqlTime(time), QString::fromLatin1(text)) << text;
        EXPECT_EQ(Dates::sqlTime(time), time.toString(QStringLiteral("HH:mm:ss"))) << text;
    }
}

TEST_F(CommonHelpersTest, TextIsCutBetweenCharacters)
{
    // The limit counts UTF-16 units. The emoji takes two, so a limit of 3 after two letters drops
    // it whole. An accent that is a unit of its own keeps its letter with it: when it does not
    // fit, the letter goes too.
    const struct {
        const char16_t* text;
        qsizetype units;
        const char16_t* cut;
    } cases[] = {
        {u"abcdef", 4, u"abcd"},
        {u"abc", 4, u"abc"},
        {u"ab\U0001F600", 3, u"ab"}, // never half a surrogate pair
        {u"ab\U0001F600", 4, u"ab\U0001F600"},
        {u"abe\u0308x", 3, u"ab"}, // never a letter without its accent
        {u"abe\u0308\u0301x", 4, u"ab"},
        {u"abe\u0308\u0301x", 5, u"abe\u0308\u0301"},
        {u"\U0001F600", 1, u""},
        {u"abc", 0, u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextCut::left(QString::fromUtf16(c.text), c.units), QString::fromUtf16(c.cut))
            << QString::fromUtf16(c.text).toStdString() << " " << c.units;
}

// Text a spreadsheet would take for a formula is kept as text; numbers stay numbers. A cell
// that begins with a quote is written in quotes, so a spreadsheet reads its quotes back.
TEST_F(CommonHelpersTest, SpreadsheetCellsKeepFormulaTextAsText)
{
    // A leading =, +, -, @, tab or carriage return brings an apostrophe in front, unless the whole
    // text is a signed number: -1,250.00 stays, -555-0100 does not. Text that begins with a double
    // quote is wrapped in quotes with its own doubled, and needs no apostrophe even when =
    // follows. Quotes further in change nothing.
    const std::pair<const char*, const char*> cases[] = {
        {"=1+1", "'=1+1"},
        {"+1+1", "'+1+1"},
        {"-1+1", "'-1+1"},
        {"@SUM(1+1)", "'@SUM(1+1)"},
        {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
        {"=HYPERLINK(\"http://x\",\"y\")", "'=HYPERLINK(\"http://x\",\"y\")"},
        {"\t=1", "'\t=1"},
        {"\r=1", "'\r=1"},
        {"-555-0100", "'-555-0100"},
        {"-", "'-"},
        {"-3.25", "-3.25"},
        {"-.5", "-.5"},
        {"+12", "+12"},
        {"-1,250.00", "-1,250.00"},
        {"-1e5", "-1e5"},
        {"O'Neil", "O'Neil"},
        {"The \"Old\" Farm", "The \"Old\" Farm"},
        {"\"Bud\" Lee", "\"\"\"Bud\"\" Lee\""},
        {"\"", "\"\"\"\""},
        {"\"=1\"", "\"\"\"=1\"\"\""},
        {"a=1", "a=1"},
        {"", ""},
    };
    for (const auto& [value, cell] : cases)
        EXPECT_EQ(SpreadsheetText::cell(QString::fromUtf8(value)), QString::fromUtf8(cell))
            << value;
}

TEST_F(CommonHelpersTest, TypedAmountsReadWhollyAsMoneyOrNotAtAll)
{
    // The dollar sign may stand before or after the minus, outer spaces are ignored, and either
    // side of the point may be empty.
    const std::pair<const char*, Money::Cents> amounts[] = {
        {"20", 2000},     {"$20", 2000}, {"1,250.00", 125000},
        {" 12.5 ", 1250}, {"-5", -500},  {"$-5.25", -525},
        {"-$5.25", -525}, {"+3", 300},   {".5", 50},
        {"7.", 700},      {"0", 0},      {"1,234,567.89", 123456789},
    };
    for (const auto& [text, cents] : amounts)
        EXPECT_EQ(Money::parse(QString::fromLatin1(text)), cents) << text;
    // The whole text must fit, so 12x is not read as 12. Commas must part groups of exactly three
    // digits, and a third decimal is refused, not rounded.
    for (const char* junk : {"", "$", "abc", "12x", "1.234", "1,25", ",250", "1,2345", "--5", "5-",
                             "$$5", "1 000", "1.2.3", "1e3"})
        EXPECT_EQ(Money::parse(QString::fromLatin1(junk)), std::nullopt) << junk;

    const std::pair<Money::Cents, const char*> grouped[] = {
        {0, ".00"}, {99999, "999.99"}, {100000, "1,000.00"}, {-123456789, "-1,234,567.89"}};
    for (const auto& [cents, text] : grouped)
        EXPECT_EQ(Money::groupedText(cents), QString::fromLatin1(text));

    // Running sums: plain numbers, exact however many amounts they hold.
    const std::pair<Money::Cents, const char*> plain[] = {
        {1250, "12.5"}, {1325, "13.25"}, {700, "7"}, {0, "0"}, {-310, "-3.1"}, {5, "0.05"}};
    for (const auto& [cents, text] : plain)
        EXPECT_EQ(Money::plainText(cents), QString::fromLatin1(text));

    // Amounts as the files and lists show them: two decimals, the zero before the point only
    // where asked for, down to the last cent the type holds.
    const std::tuple<Money::Cents, const char*, const char*> fixed[] = {
        {0, ".00", "0.00"},
        {5, ".05", "0.05"},
        {-5, "-.05", "-0.05"},
        {-100, "-1.00", "-1.00"},
        {1250, "12.50", "12.50"},
        {-123456, "-1234.56", "-1234.56"},
        {std::numeric_limits<Money::Cents>::min(), "-92233720368547758.08",
         "-92233720368547758.08"}};
    for (const auto& [cents, text, withZero] : fixed) {
        EXPECT_EQ(Money::text(cents), QString::fromLatin1(text));
        EXPECT_EQ(Money::fixedText(cents), QString::fromLatin1(withZero));
    }
}

// A printed name: a part typed in one case is given capitals, each part by itself; a name
// typed with its own capitals is shown as typed.
TEST_F(CommonHelpersTest, PrintedNamesTidyOnlyPartsTypedInOneCase)
{
    // Each part between commas is judged alone: in Lee, ANN only the second part changes. Digits
    // have no case, so 12 stays as it is, and van Dyke is mixed and therefore kept.
    const std::pair<const char*, const char*> names[] = {{"SMITH, JOHN", "Smith, John"},
                                                         {"smith", "Smith"},
                                                         {"Lee, ANN", "Lee, Ann"},
                                                         {"McDonald, Ann", "McDonald, Ann"},
                                                         {"Last12, First12", "Last12, First12"},
                                                         {"", ""},
                                                         {"van Dyke, Jo", "van Dyke, Jo"},
                                                         {"Ng, Li, JR", "Ng, Li, Jr"},
                                                         {"12, 34", "12, 34"}};
    for (const auto& [typed, shown] : names)
        EXPECT_EQ(ShownName::tidied(QString::fromUtf8(typed)), QString::fromUtf8(shown)) << typed;
}

// A number with a fraction reads as the text's own conversion reads its digits, to the last
// bit, whatever follows it; long whole parts included.
TEST_F(CommonHelpersTest, FractionsReadAsTheTextConversionReadsThem)
{
    // The seed is fixed, so each run checks the same 20,000 texts and a failure can be repeated.
    std::mt19937 random(7);
    // The generator is held by reference, so successive calls move its sequence on.
    const auto digits = [&random](int count) {
        QString text;
        for (int i = 0; i < count; ++i)
            text += QChar(u'0' + int(random() % 10));
        return text;
    };
    for (int run = 0; run < 20000; ++run) {
        // The whole part has 0 to 18 digits and may be empty; the fraction has 1 to 34, more than
        // a double can hold.
        const QString whole = digits(int(random() % 19));
        const QString fraction = digits(1 + int(random() % 34));
        const bool negative = random() % 2;
        const QString text = QStringLiteral(" %1%2.%3 owed")
                                 .arg(negative ? QStringLiteral("-") : QString(), whole, fraction);
        // The added 0 stands in for an empty whole part and does not change the value. The
        // comparison below is exact, without a tolerance.
        const double expected = (QStringLiteral("0") + whole + u'.' + fraction).toDouble();
        EXPECT_EQ(Money::readNumber(text), negative ? -expected : expected) << text.toStdString();
    }
    EXPECT_EQ(Money::readNumber(u"-.5"), -0.5);
    EXPECT_EQ(Money::readNumber(u"12.50"), 12.5);
}

// Numbers from files become whole numbers within their type's range: refused beyond it, or
// held at its end where a bound serves.
TEST_F(CommonHelpersTest, LongNumbersBecomeWholeNumbersWithinRange)
{
    const QString twentyNines(20, QLatin1Char('9'));
    // The text is read as a double, which holds whole numbers exactly up to 2^53. The number
    // 9007199254740993 is one above that and reads as 2^53 itself, still in range. Larger ones are
    // refused by readWhole and held at 2^53 by clampedRead, even 400 nines, which exceed what a
    // double can hold. Fractions are cut toward zero, so -7.5 gives -7.
    const struct {
        QString text;
        std::optional<qint64> whole;
        qint64 clamped;
    } reads[] = {
        {QStringLiteral("42.9 meals"), 42, 42},
        {QStringLiteral("-7.5"), -7, -7},
        {QStringLiteral("abc"), 0, 0},
        {QStringLiteral("9007199254740993"), 9007199254740992, 9007199254740992},
        {QStringLiteral("9223372036854775807"), std::nullopt, qint64(1) << 53},
        {twentyNines, std::nullopt, qint64(1) << 53},
        {QStringLiteral("-") + twentyNines, std::nullopt, -(qint64(1) << 53)},
        {QStringLiteral("100000000000000000000"), std::nullopt, qint64(1) << 53},
        {QString(400, QLatin1Char('9')), std::nullopt, qint64(1) << 53},
    };
    for (const auto& r : reads) {
        EXPECT_EQ(Money::readWhole(r.text), r.whole) << r.text.toStdString();
        EXPECT_EQ(Money::clampedRead(r.text), r.clamped) << r.text.toStdString();
    }
    const double inf = std::numeric_limits<double>::infinity();
    // The fraction is cut before the range is checked, so 2147483647.9 still fits an int while
    // 2147483648.0 does not. Not-a-number is refused by whole and becomes 0 when clamped, having
    // no nearer end.
    const struct {
        double number;
        std::optional<int> whole;
        int clamped;
    } ints[] = {
        {2147483647.9, 2147483647, 2147483647},    {2147483648.0, std::nullopt, 2147483647},
        {-2147483648.9, -2147483648, -2147483648}, {-2147483649.0, std::nullopt, -2147483648},
        {11111111111.0, std::nullopt, 2147483647}, {-0.9, 0, 0},
        {inf, std::nullopt, 2147483647},           {-inf, std::nullopt, -2147483648},
        {std::nan(""), std::nullopt, 0},
    };
    for (const auto& c : ints) {
        EXPECT_EQ(Money::whole<int>(c.number), c.whole) << c.number;
        EXPECT_EQ(Money::clampedWhole<int>(c.number), c.clamped) << c.number;
    }
    // The range of a 64-bit number is uneven: -2^63 belongs to it, 2^63 does not. The largest
    // qint64 rounds up to 2^63 as a double, so comparing with that rounded limit by "not greater"
    // would let the second number through.
    EXPECT_EQ(Money::whole<qint64>(-9223372036854775808.0), std::numeric_limits<qint64>::min());
    EXPECT_EQ(Money::whole<qint64>(9223372036854775808.0), std::nullopt);

    // An entry's item count of twenty nines still shows the items its text holds, as any count
    // beyond its fields does.
    EXPECT_EQ(QZM::AlaCarteItemLines(twentyNines + QStringLiteral(":::a:*:Chips:*:0.75")),
              QStringLiteral("     Chips\r     \r"));
}

// A stored number beyond the range of cents never becomes another amount: it is refused, and
// so is a sum that would go beyond it.
TEST_F(CommonHelpersTest, StoredNumbersBeyondTheRangeOfCentsAreRefused)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Half a cent goes away from zero: 12.345 gives 1235 and -0.005 gives -1. At 1e15 dollars the
    // 1e17 cents still fit in 64 bits; at 1e17 dollars the 1e19 cents do not.
    const struct {
        double dollars;
        std::optional<Money::Cents> cents;
    } stored[] = {
        {12.345, 1235},
        {-0.005, -1},
        {1e15, Money::Cents(100000000000000000)},
        {1e17, std::nullopt},
        {-1e17, std::nullopt},
        {-92233720368547758.08, std::nullopt},
        {inf, std::nullopt},
        {std::nan(""), std::nullopt},
    };
    for (const auto& c : stored)
        EXPECT_EQ(Money::fromDouble(c.dollars), c.cents) << c.dollars;

    // Stored text is read more leniently than typed text: a third decimal is rounded, an exponent
    // is accepted, and empty or unreadable text counts as 0. Only a number beyond the range is
    // refused.
    const struct {
        const char* text;
        std::optional<Money::Cents> cents;
    } texts[] = {
        {"12.50", 1250},
        {"-3.25", -325},
        {"-0", 0},
        {"9999999999999.99", 999999999999999},
        {"1234567890123456", Money::Cents(123456789012345600)},
        {"12.345", 1235},
        {" 5", 500},
        {"5.", 500},
        {".5", 50},
        {"1000000", 100000000},
        {"1e+06", 100000000},
        {"", 0},
        {"abc", 0},
        {"100000000000000000", std::nullopt},
        {"-1e+17", std::nullopt},
        {"inf", std::nullopt},
    };
    for (const auto& c : texts)
        EXPECT_EQ(Money::fromStoredText(QString::fromLatin1(c.text)), c.cents) << c.text;

    // The range is the same on both sides, from -kMostCents to kMostCents, so one cent past either
    // end is refused. The next but one starts from the type's lowest value, where a plain addition
    // would overflow.
    EXPECT_EQ(Money::sum(-Money::kMostCents, -1), std::nullopt);
    EXPECT_EQ(Money::sum(Money::kMostCents, 1), std::nullopt);
    EXPECT_EQ(Money::sum(std::numeric_limits<Money::Cents>::min(), -100), std::nullopt);
    EXPECT_EQ(Money::sum(Money::kMostCents, -100), Money::kMostCents - 100);
    // A floating-point cell reads in plain digits, whatever its size.
    EXPECT_EQ(RecordSet::cellText(QVariant(1000000.0)), QStringLiteral("1000000"));
    EXPECT_EQ(RecordSet::cellText(QVariant(-12.5)), QStringLiteral("-12.5"));
}

// A saved position that no screen shows, or a number beyond any coordinate, leaves the window
// where a new window goes.
TEST_F(CommonHelpersTest, ASavedPositionOffEveryScreenIsPassedOver)
{
    QWidget window;
    window.resize(300, 200);
    // The window is 300 wide, so at -250 a strip of 50 pixels still shows and the position holds.
    // A top of -30 is refused although 170 of its 200 rows would show. Unreadable text such as abc
    // counts as 0, but empty text means no position. The last row fits an int, yet adding the
    // window's size to it would overflow.
    const struct {
        const char *left, *top;
        std::optional<QPoint> at;
    } cases[] = {
        {"30", "50", QPoint(30, 50)},
        {"120.7", "abc", QPoint(120, 0)},
        {"-250", "10", QPoint(-250, 10)},
        {"40", "", std::nullopt},
        {"11111111111", "40", std::nullopt},
        {"40", "11111111111", std::nullopt},
        {"-5000", "10", std::nullopt},
        {"10", "-30", std::nullopt},
        {"2147483647", "2147483647", std::nullopt},
    };
    for (const auto& c : cases) {
        const QString left = QString::fromLatin1(c.left);
        const QString top = QString::fromLatin1(c.top);
        EXPECT_EQ(QZM::SavedPosition(left, top, window.size()), c.at) << c.left << " " << c.top;
        // The window starts each case at a known place, so one that was left alone can be told
        // from one that was moved.
        window.move(5, 7);
        QZM::MoveToSaved(&window, left, top);
        EXPECT_EQ(window.pos(), c.at.value_or(QPoint(5, 7))) << c.left << " " << c.top;
    }
}

TEST_F(CommonHelpersTest, MacRomanBytesReadAsTheirCharacters)
{
    // ASCII bytes pass unchanged, while bytes from 0x80 up are looked up one by one, so the result
    // has one character per byte.
    EXPECT_EQ(MacRoman::decode(QByteArray("Ann \x8e\x87\x9f \xa5 \xd2x\xd3 \xdb\xff")),
              QStringLiteral("Ann \u00e9\u00e1\u00fc \u2022 \u201cx\u201d \u20ac\u02c7"));
    // The byte ca becomes a no-break space, not a plain one, and f0 becomes U+F8FF from Unicode's
    // private-use area.
    EXPECT_EQ(MacRoman::decode(QByteArray("\x80\xca\xf0")), QStringLiteral("\u00c4\u00a0\uf8ff"));
}

TEST_F(CommonHelpersTest, RangeGoesBackByThePreferenceOrByTheSchoolSize)
{
    QDate today(2026, 3, 10);
    // The clock reads today by reference, so changing the variable later in the test changes the
    // date the helpers see. The time is one second before midnight, which must not shift the day
    // count.
    Dates::setClock([&today] { return QDateTime(today, QTime(23, 59, 59)); });
    const auto quoted = [](const char* date) {
        return QLatin1Char('\'') + QLatin1String(date) + QLatin1Char('\'');
    };
    app().FlagKZPHistory = 29;
    // 29 days before 10 March 2026: ten lead to 28 February and nineteen more to the 9th. The
    // result carries its own quotes.
    EXPECT_EQ(QZM::Range(), quoted("2026-02-09"));
    app().FlagKZPHistory = 30;
    EXPECT_EQ(QZM::Range(), quoted("2026-02-08")); // no store: no students
    createDataFile();
    openStore();
    // Inserts the IDs 1 to 1001. The recursion adds one to each number below 1001, so 1001 is the
    // last.
    ASSERT_TRUE(store().RBData->execute(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1001) "
        "INSERT INTO Students (ID) SELECT i FROM n")));
    app().FlagKZPHistory = QVariant();
    // With no preference and 1001 students the range goes back 15 days, from 10 March to 23
    // February.
    EXPECT_EQ(QZM::Range(), quoted("2026-02-23"));
    today = QDate(2028, 3, 10); // a leap year
    // The same 15 days pass through 29 February and so end on the 24th.
    EXPECT_EQ(QZM::Range(), quoted("2028-02-24"));
}

TEST_F(CommonHelpersTest, PauseWaitsItsTicks)
{
    // No ticks: no wait is begun at all.
    std::vector<qint64> waits;
    // The replacement notes the ticks and returns at once, so this part of the test takes no time.
    QZM::setPauseWait([&waits](qint64 ticks) { waits.push_back(ticks); });
    QZM::Pause(-5);
    QZM::Pause(0);
    QZM::Pause(6);
    EXPECT_EQ(waits, std::vector<qint64>{6});
    // Six ticks are a tenth of a second.
    QZM::setPauseWait({});
    // An empty function brings back the real wait. Only the lower bound is checked, because a busy
    // machine may take longer.
    QElapsedTimer timer;
    timer.start();
    QZM::Pause(6);
    EXPECT_GE(timer.elapsed(), 100);
}

TEST_F(CommonHelpersTest, CenterStageDropsTheFraction)
{
    QWidget window;
    window.move(5, 7);
    // The left edge is half the spare width: (1280 - 878) / 2 = 201. The top is half the spare
    // height plus 20: (984 - 630) / 2 + 20 = 197, and a height of 631 gives 196.5, cut to 196.
    // Each direction is decided alone: a window 1300 wide keeps its left edge at 5 but still gets
    // the top (984 - 100) / 2 + 20 = 462.
    const struct {
        int w, h;
        QPoint at;
    } cases[] = {
        {878, 630, {201, 197}}, {877, 631, {201, 196}}, {1280, 962, {5, 7}}, {1300, 100, {5, 462}}};
    for (const auto& c : cases) {
        window.resize(c.w, c.h);
        window.move(5, 7);
        Code::CenterStage(&window, QSize(1280, 984));
        EXPECT_EQ(window.pos(), c.at) << c.w << "x" << c.h;
    }
}

TEST_F(CommonHelpersTest, WindowPositionsComeFromTheFileAsWritten)
{
    QFile file(programFile(QStringLiteral("Wnds.qzm")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A carriage return, a line feed and the pair of both each end one line, so the pair does not
    // leave an empty value between abc and 300.
    file.write("120.7\rabc\r\n300\n\n");
    file.close();
    app().WndHistoryT = QStringLiteral("left over");
    QZM::ReadWindows();
    // Values are taken in file order and kept as text, with 120.7 not cut. Fields beyond the last
    // line are emptied, which is why the left-over history value is gone.
    EXPECT_EQ(QStringList({app().WndDataL, app().WndDataT, app().WndMakeChangeL,
                           app().WndMakeChangeT, app().WndPrefsWndL, app().WndHistoryT}),
              QStringList({"120.7", "abc", "300", "", "", ""}));
    QFile::remove(programFile(QStringLiteral("Wnds.qzm")));
    app().WndDataL = QStringLiteral("kept");
    QZM::ReadWindows();
    // Without the file nothing is assigned, so the earlier values stay, unlike with a file that is
    // too short.
    EXPECT_EQ(app().WndDataL, QStringLiteral("kept"));
}

TEST_F(CommonHelpersTest, ManualPagesByWindowTitle)
{
    // The address is the location followed directly by the page's path, so the location must end
    // with its own slash. A title with no page gives the location alone.
    app().Installation.manualLocation = QStringLiteral("https://manual.example/");
    const std::pair<const char*, const char*> pages[] = {
        {"Snack Transactions", "doku.php?id=lunchroom_transactions"},
        {"lunch report", "doku.php?id=daily_reports#meal_reports"},
        {"Backup and Restore Tables", "doku.php#backup_and_restore_tables"},
        {"Connect Script",
         "doku.php?id=configurations_single_user_multi-user_multi-school&#connect_script"},
        {"Email Window", ""},
        {"", ""}};
    for (const auto& [title, path] : pages)
        EXPECT_EQ(QZM::ManualUrl(QString::fromLatin1(title)),
                  QStringLiteral("https://manual.example/") + QString::fromLatin1(path));
}

TEST_F(CommonHelpersTest, FileTypeSets)
{
    // The sets are filled here, before any of them is read.
    FileTypes::init();
    // Each name is followed by a semicolon, the last one too. Two types share the name image/jpeg,
    // so a name does not identify one entry; the next check goes by index instead.
    EXPECT_EQ(FileTypes::All(FileTypes::ImageTypes()),
              QStringLiteral("image/jpeg;text/plain;image/jpeg;image/x-bmp;image/x-macpict;"
                             "image/jpeg2000;image/tiff;image/x-tiff;"));
    EXPECT_EQ(FileTypes::ImageTypes()[6].extensions, QStringList({".jfx", ".tif", ".tiff"}));
    EXPECT_EQ(FileTypes::txt().name, QStringLiteral("QZText File"));
    EXPECT_EQ(FileTypes::txt().extensions, QStringList({"txt"}));
    // Some types store their extensions with a leading dot and others without, as the checks above
    // show; the patterns here have exactly one.
    EXPECT_TRUE(FileTypes::filter(FileTypes::ImageTypes())
                    .startsWith(QStringLiteral("image/jpeg (*.jfif *.jpe *.jpeg *.jpg)")));
}

} // namespace
