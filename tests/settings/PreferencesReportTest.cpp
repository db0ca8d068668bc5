// The preferences report: every text in its place with the print offsets, the flags, the
// balance line, the nine price rows, the à la carte list, and the printer: the page is drawn
// at once, with no wait anywhere.

#include "support/PlatewellTest.h"

#include "common/Dates.h"
#include "common/QZM.h"
#include "common/RecordingGraphics.h"
#include "settings/PreferencesReport.h"
#include "support/LocaleScope.h"

#include <QFile>

namespace {

// Draws the report onto a recorder instead of a printer. SetUp fills the settings the report
// reads, draw() leaves its texts in page, and at() and rightEnd() turn them back into coordinates
// to compare.
class PreferencesReportTest : public PlatewellTest {
protected:
    void SetUp() override
    {
        PlatewellTest::SetUp();
        // Pauses are recorded here, so a test can require that the list stayed empty.
        QZM::setPauseWait([this](qint64 ticks) { pauses.push_back(ticks); });
        class App& a = app();
        a.ReportName = QStringLiteral("Preferences Report");
        a.SchoolName = QStringLiteral("Lincoln Elementary");
        a.PhNumber = QStringLiteral("555-0100");
        a.Tracks[1] = QStringLiteral("East");
        a.StatFree = QStringLiteral("F");
        a.FlagMeal = QStringLiteral("3");
        // Ten rows are filled though nine are printed. Row 9 gets a lunch price of 10.5, which no
        // other row has, so finding 10.50 on the page would betray a tenth row.
        for (size_t r = 0; r <= 9; ++r) {
            a.RatesLunch[r] = QString::number(r + 1) + QStringLiteral(".5");
            a.RatesBreak[r] = QString::number(r + 1) + QStringLiteral(".25");
            a.RatesSnack[r] = QString::number(r + 1);
            a.RatesMilk[r] = QStringLiteral("0.4");
        }
        // The index picks the letter: 0 is item A, 13 is item N, which gets a price but no name.
        // Item M, index 12, is left without a price.
        a.AlaItem[0] = QStringLiteral("Apple");
        a.AlaAmt[0] = QStringLiteral(".75");
        a.AlaAmt[13] = QStringLiteral("1.2");
    }

    // Where a text was drawn: its left end, or for a price the right end of its last digit.
    QPoint at(const QString& text) const
    {
        const Drawn* d = page.find(text);
        // A text that was not drawn gives (-1, -1), so the comparison fails with readable values
        // instead of following a null pointer.
        return d ? QPoint(int(d->x), int(d->y)) : QPoint(-1, -1);
    }
    // Prices are looked up by text and row together, because the same text can stand on several
    // rows: the milk price .40 is on all nine. Four characters at 6 units each put 1.50 drawn at
    // 351 at a right end of 375. No match gives -1.
    int rightEnd(const QString& text, int y) const
    {
        for (const Drawn& d : page.drawn) {
            if (d.text == text && d.y == y)
                return int(d.x) + 6 * int(text.size()); // the recorder's width, cut to a unit
        }
        return -1;
    }

    RecordingGraphics page;
    std::vector<qint64> pauses;
    // Hour, minute and second are single digits, so the padding of each time form shows: 07:05:09
    // against 7:05:09.
    const QDateTime when{QDate(2026, 12, 17), QTime(7, 5, 9)};
};

TEST_F(PreferencesReportTest, TheDateAndTheTimeAreInTheFormsOfOneLanguage)
{
    const struct {
        const char* locale;
        const char* date;
        const char* time;
    } cases[] = {
        {"de_DE", "Donnerstag, 17. Dezember 2026", "07:05:09"},
        {"fr_FR", "jeudi 17 décembre 2026", "07:05:09"},
        {"en_US", "Thursday, December 17, 2026", "7:05:09 AM"},
        {"C", "Thursday, 17 December 2026", "7:05:09 AM"},
    };
    for (const auto& c : cases) {
        const LocaleScope locale(c.locale);
        // A fresh recorder for each locale. German and French share the time 07:05:09, so a text
        // left from the pass before could satisfy the check.
        page = RecordingGraphics();
        PreferencesReport::draw(page, when);
        // The expected dates are UTF-8 in the source; read as Latin-1, the é of décembre would
        // become two characters.
        EXPECT_EQ(at(QStringLiteral("Date: ") + QString::fromUtf8(c.date)), QPoint(300, 42))
            << c.locale;
        EXPECT_EQ(at(QStringLiteral("Time: ") + QString::fromUtf8(c.time)), QPoint(300, 54))
            << c.locale;
    }
}

TEST_F(PreferencesReportTest, EveryTextInItsPlace)
{
    // The two flags are set opposite, so Yes and No each belong to one of them and can be looked
    // up by text alone.
    app().trackYesNo = true;
    app().ShowStatus = false;
    app().ShowBalanceDefault = QStringLiteral("2");
    PreferencesReport::draw(page, when);

    const Drawn* title = page.find(QStringLiteral("PREFERENCES REPORT"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(QPoint(int(title->x), int(title->y)), QPoint(10, 25));
    EXPECT_TRUE(title->bold);
    EXPECT_EQ(page.font, QStringLiteral("Helvetica"));
    EXPECT_TRUE(page.find(QStringLiteral("Lincoln Elementary"))->bold);
    EXPECT_FALSE(page.find(QStringLiteral("555-0100"))->bold);
    EXPECT_EQ(at(QStringLiteral("555-0100")), QPoint(10, 78));
    // The expected text comes from the same date functions, so this holds in whatever locale the
    // test runs.
    EXPECT_EQ(at(QStringLiteral("Date: ") + Dates::longDate(when.date())), QPoint(300, 42));
    EXPECT_EQ(at(QStringLiteral("Time: ") + Dates::longTime(when.time())), QPoint(300, 54));
    EXPECT_TRUE(page.find(QStringLiteral("A LA CARTE PRICES"))->bold);
    EXPECT_FALSE(page.find(QStringLiteral("Tracks On"))->bold);

    // Labels and values of the general preferences.
    const std::tuple<const char*, int, int> texts[] = {
        {"Tracks On", 10, 112},
        {"Yes", 100, 112},
        {"East", 100, 124},
        {"Show Status", 10, 208},
        {"No", 100, 208},
        {"Reduced ", 10, 232},
        {"Meal Flag", 10, 376},
        {"3", 100, 376},
        {"Show Negative Balances", 10, 388},
        {"Free", 10, 220},
        {"Guest Adult", 250, 208},
        {"LUNCH", 350, 100},
        {"MILK", 500, 100},
        {"A", 250, 244},
        {"Apple", 265, 244},
        {"N", 405, 244},
        {"M", 250, 388},
        {"Z", 405, 388},
        {"Class lists can be printed from the Class List Report", 10, 425},
    };
    for (const auto& [text, x, y] : texts)
        EXPECT_EQ(at(QLatin1String(text)), QPoint(x, y)) << text;

    // Nine price rows, lunch, breakfast, snack and milk ending at 375, 425, 475 and 525.
    for (int r = 0; r < 9; ++r) {
        // For r = 2 the row is at 136 and holds 3.50, 3.25, 3.00 and .40: two decimals, with no
        // zero before the point.
        const int y = 112 + 12 * r;
        EXPECT_EQ(rightEnd(QStringLiteral("%1.50").arg(r + 1), y), 375) << r;
        EXPECT_EQ(rightEnd(QStringLiteral("%1.25").arg(r + 1), y), 425) << r;
        EXPECT_EQ(rightEnd(QStringLiteral("%1.00").arg(r + 1), y), 475) << r;
        EXPECT_EQ(rightEnd(QStringLiteral(".40"), y), 525) << r;
    }
    EXPECT_EQ(page.find(QStringLiteral("10.50")), nullptr); // row 9 is not printed
    EXPECT_EQ(rightEnd(QStringLiteral(".75"), 244), 375);
    EXPECT_EQ(rightEnd(QStringLiteral("1.20"), 244), 530);
    EXPECT_EQ(rightEnd(QStringLiteral(".00"), 388), 375); // item M, without a price

    // The list is drawn straight after the prices: no pause holds the program meanwhile.
    EXPECT_TRUE(pauses.empty());
}

TEST_F(PreferencesReportTest, FlagsBalanceLinesAndOffsets)
{
    const struct {
        bool tracks, status;
        const char* balance;
        const char* line; // nullptr: nothing on that row
    } cases[] = {
        {false, true, "1", "Show All Balances"},
        {true, false, "3", "Show No Balances"},
        {false, false, "", nullptr},
        {false, false, "4", nullptr},
    };
    for (const auto& c : cases) {
        page = RecordingGraphics();
        app().trackYesNo = c.tracks;
        app().ShowStatus = c.status;
        app().ShowBalanceDefault = QLatin1String(c.balance);
        PreferencesReport::draw(page, when);
        // Looked up by position, not by text: with both flags off, No is drawn twice. An empty row
        // gives a null string, which equals neither word.
        const auto valueAt = [this](int y) {
            for (const Drawn& d : page.drawn) {
                if (d.x == 100 && d.y == y)
                    return d.text;
            }
            return QString();
        };
        EXPECT_EQ(valueAt(112), c.tracks ? QStringLiteral("Yes") : QStringLiteral("No"));
        EXPECT_EQ(valueAt(208), c.status ? QStringLiteral("Yes") : QStringLiteral("No"));
        // Counts whatever is drawn at the balance line's place, so an empty or unlisted setting
        // must leave the row blank, and a line drawn twice fails too.
        int onBalanceRow = 0;
        for (const Drawn& d : page.drawn)
            onBalanceRow += d.x == 10 && d.y == 388 ? 1 : 0;
        EXPECT_EQ(onBalanceRow, c.line ? 1 : 0) << c.balance;
        if (c.line) {
            EXPECT_EQ(at(QLatin1String(c.line)), QPoint(10, 388));
        }
    }

    page = RecordingGraphics();
    // Both offsets move every kind of text: the title from (10, 25) to (30, 45), and the first
    // lunch price from row 112 to 132 with its right end from 375 to 395.
    app().Horizontal = 20;
    app().Verticle = 20;
    PreferencesReport::draw(page, when);
    EXPECT_EQ(at(QStringLiteral("PREFERENCES REPORT")), QPoint(30, 45));
    EXPECT_EQ(at(QStringLiteral("Class lists can be printed from the Class List Report")),
              QPoint(30, 445));
    EXPECT_EQ(rightEnd(QStringLiteral("1.50"), 132), 395);
}

TEST_F(PreferencesReportTest, PrintsThroughThePrinterDialogOrNotAtAll)
{
    // SetUp has already stored this name, so it is cleared to show that printing sets it, even
    // when the dialog is declined.
    app().ReportName.clear();
    prompts->onPrintDialog(false);
    QZM::PrintPreferences();
    EXPECT_EQ(app().ReportName, QStringLiteral("Preferences Report"));
    EXPECT_TRUE(pauses.empty());

    const QString pdf = documentsDir.filePath(QStringLiteral("prefs.pdf"));
    // The answer is queued before the call, since the dialog is met inside it. Accepted with a
    // path, the report goes to that file, which is then read back.
    prompts->onPrintDialog(true, pdf);
    QZM::PrintPreferences();
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
    EXPECT_TRUE(pauses.empty());
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("A LA CARTE PRICES")));
}

} // namespace
