// The printed meal report: the master page of a run from the window's totals, its copies and
// the listing after it, and the reprint of a last meal report file, on a recording page and
// on paper (PDF).

#include "MealReportFixture.h"

#include "common/Printing.h"
#include "common/QZM.h"
#include "common/RecordingGraphics.h"
#include "reports/MealPrintout.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>

namespace {

using MealPrintout::MasterPage;

// Text of the message a finished run shows; the last test gives it to the prompts in advance,
// because the run asks while the click that started it is still being handled.
const QString kPosted = QStringLiteral("The Meal Report was posted successfully.");

// What a page shows: each text with its printed place, page by page.
QStringList placed(const RecordingGraphics& g, int page)
{
    // Texts keep the order in which they were drawn, so two pages compare equal only if order,
    // wording and places all agree. A lunch title gives "LUNCH REPORT@30,45".
    QStringList out;
    for (const Drawn& d : g.drawn) {
        if (d.kind == Drawn::Text && d.page == page)
            out << QStringLiteral("%1@%2,%3").arg(d.text).arg(d.x).arg(d.y);
    }
    return out;
}

// The text drawn at a printed baseline and left edge, or a note that there is none.
QString at(const RecordingGraphics& g, qint64 x, qint64 y, int page = 1)
{
    // The first match wins. The marker returned when nothing matches keeps a bare spot apart from
    // an empty text drawn there, so a check against QString() still proves that something was
    // drawn.
    for (const Drawn& d : g.drawn) {
        if (d.kind == Drawn::Text && d.page == page && d.x == x && d.y == y)
            return d.text;
    }
    return QStringLiteral("<nothing>");
}

// Where a right-aligned text given at x ends on the recording page (offsets 20 included): its
// left edge, the recording page measuring 6 a character.
qint64 rightEdgeLeft(const QString& text, qint64 x)
{
    // The text ends 100 past x, plus the offset of 20. For "12" given at 20 that is a right edge
    // of 140 and, with two characters of 6, a left edge of 128.
    return x + 100 + 20 - 6 * text.size();
}

// Builds on the meal report fixture with two ways to get a printout: a report window opened over
// real rows, and a handwritten last report file. Both can be drawn on a RecordingGraphics, so
// pages are checked by coordinates instead of by reading a PDF.
class MealPrintoutTest : public MealReportTest {
protected:
    // The base set-up runs first, since the store and app used here come from it. The school lines
    // and both offsets are fixed because the expected texts and coordinates below depend on them.
    void SetUp() override
    {
        MealReportTest::SetUp();
        store().UpdateTables();
        app().SchoolName = QStringLiteral("Oak School");
        app().SchoolAddrs = QStringLiteral("1 Elm St");
        app().CSZ = QStringLiteral("Troy, NY 12180");
        app().PhNumber = QStringLiteral("555-0100");
        app().Horizontal = app().Verticle = 20; // as start-up sets them
        // Tracks are numbered from 1, so "Site 2" is the name of track 2, the track of the student
        // that openLunch() adds.
        for (size_t t = 1; t <= 6; ++t)
            app().Tracks[t] = QStringLiteral("Site ") + QString::number(t);
    }
    void TearDown() override
    {
        // The sink is a plain pointer to a RecordingGraphics local to a test. Clearing it here
        // keeps it from outliving that object, whichever way the test ended.
        Printing::setPageSink(nullptr);
        MealReportTest::TearDown();
    }

    // The lunch report window over one pending lunch.
    MealReport* openLunch()
    {
        // The student's status F and track 2 decide where the lunch is counted: as one free meal,
        // under Site 2. Student and pending row must both exist before the recount and before the
        // window opens. Callers check the result for null before using it.
        store().RBData->execute(QStringLiteral("INSERT INTO Students (ID, First, Last, Status, "
                                               "Balance, Track) VALUES (7, 'Kim', 'Lee', 'F', "
                                               "5, '2')"));
        add(QStringLiteral("L"), QStringLiteral("7"), QStringLiteral("Lee, Kim"),
            QStringLiteral("Meal"), 1, QStringLiteral("2026-03-16 11:00:00"), 1);
        recount();
        app()._ReportsLunchReport_Action();
        return report();
    }

    // A last meal report file of `entries` entry rows, written as a run writes it; `edit`
    // changes lines (numbered from 1) first. Its path.
    QString savedFile(int entries, const std::function<void(QStringList&)>& edit = {},
                      const QString& lineEnd = QStringLiteral("\r\n"),
                      const QString& folder = QStringLiteral("Lunch"))
    {
        // Index n of the list holds line n + 1 of the file. The first 121 lines are fixed: four of
        // heading, then values. Fillers such as "v16" are not numbers, so one that turns up on a
        // page shows which saved line it came from.
        QStringList lines{"3/16/2026", "Monday, March 16, 2026", "2:00:00 PM", "Lunch Report"};
        for (int i = 5; i <= 121; ++i)
            lines << QStringLiteral("v%1").arg(i);
        lines[4] = QStringLiteral("12"); // Free
        lines[30] = QStringLiteral("2"); // free workers
        for (int item = 0; item < 26; ++item) {
            lines[69 + 2 * item] = QStringLiteral("Item %1").arg(item);
            lines[70 + 2 * item] = QString::number(item - 1);
        }
        // From here the layout depends on the entry count: the count itself is at index 121, four
        // lines follow for each entry, then 70 track cells. The cells therefore start at index 122
        // + 4 * entries.
        lines << QString::number(entries);
        for (int r = 1; r <= entries; ++r)
            lines << QString::number(1000 + r) << QStringLiteral("Name %1").arg(r)
                  << QStringLiteral("Meal") << QStringLiteral("1.25");
        for (int cell = 0; cell < 70; ++cell)
            lines << QString::number(cell);
        // The edit runs once the list is complete, so it can reach the count, the entries and the
        // track cells as well, and can also shorten the file.
        if (edit)
            edit(lines);
        // Each file a name of its own, as runs a second apart have.
        const QString path =
            app().ExternalsLocation + folder +
            QStringLiteral("/2026-03-16 14_00_%1.txt").arg(++m_saved, 2, 10, QLatin1Char('0'));
        QFile file(path);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns the path.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write((lines.join(lineEnd) + lineEnd).toUtf8());
        return path;
    }

    // Reprints onto a recording page; whether it printed.
    bool reprint(const QString& path, RecordingGraphics& g)
    {
        // The sink and the answer to the print dialog have to be in place before the call, which
        // asks and draws before it returns. The sink is taken away again at once, as g belongs to
        // the caller.
        Printing::setPageSink(&g);
        prompts->onPrintDialog(true);
        const bool printed = QZM::PrintLastMeal(path);
        Printing::setPageSink(nullptr);
        return printed;
    }

private:
    int m_saved = 0;
};

// Draws the page straight from a hand-filled MasterPage, with no window or file. A name starting
// with "Trial" must add the suffix to the title and the note at the foot; any texts left unset
// play no part in the checks.
TEST_F(MealPrintoutTest, TheHeadingNamesTheRunAndMarksATrial)
{
    struct Case {
        const char* which;
        const char* title;
        bool notes;
    };
    const QString suffix = QStringLiteral(". . . . not to be used as an official report");
    const Case cases[] = {
        {"Lunch Report", "LUNCH REPORT", false},
        {"Trial Lunch", "TRIAL LUNCH", true},
        {"Trial", "TRIAL", true},
        {"Trial Snack", "TRIAL SNACK", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.which);
        MasterPage page;
        page.which = page.reportName = QLatin1String(c.which);
        page.dateLong = QStringLiteral("Monday, March 16, 2026");
        page.timeLong = QStringLiteral("2:00 PM");
        page.entries = QStringLiteral("0");
        RecordingGraphics g;
        MealPrintout::drawMasterPage(g, page);
        const bool trial = QLatin1String(c.which).startsWith(QLatin1String("Trial"));
        // The suffix is part of the same drawn text as the title, so the lookup needs the joined
        // string. The title is the name in capitals.
        const Drawn* title = g.find(QLatin1String(c.title) + (trial ? suffix : QString()));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->x, 30);
        EXPECT_EQ(title->y, 45);
        EXPECT_EQ(title->size, 18);
        EXPECT_TRUE(title->bold);
        const Drawn* note = g.find(QStringLiteral("True posting takes place on the regular "
                                                  "report."));
        EXPECT_EQ(note != nullptr, c.notes);
        if (note) {
            EXPECT_EQ(note->y, 756);
            EXPECT_EQ(note->size, 10);
            EXPECT_TRUE(note->bold);
        }
        EXPECT_EQ(at(g, 30, 62), QStringLiteral("Oak School"));
        EXPECT_TRUE(g.find(QStringLiteral("Oak School"))->bold);
        EXPECT_FALSE(g.find(QStringLiteral("1 Elm St"))->bold);
        EXPECT_EQ(at(g, 320, 62), QStringLiteral("Date: Monday, March 16, 2026"));
        EXPECT_EQ(at(g, 320, 86), QStringLiteral("0 Entries"));
        // The page number, size and weight checked here are what the next drawing starts from: a
        // second copy or the listing must begin on a fresh page in plain size 10.
        EXPECT_EQ(g.page, 2) << "the master page ends with a new page";
        EXPECT_EQ(g.size, 10);
        EXPECT_FALSE(g.bold);
    }
}

// Fills the window with awkward totals (blank, zero, negative, tiny ratio), lets doMealReport()
// figure the page, then checks the figures and where they are drawn.
TEST_F(MealPrintoutTest, TheRunsPageIsFiguredFromTheWindowsTotals)
{
    MealReport* w = openLunch();
    ASSERT_NE(w, nullptr);
    w->FreeQty = QStringLiteral("12");
    w->FW->setText(QStringLiteral("2"));
    w->RW->setText(QStringLiteral("1"));
    w->AW->setText(QStringLiteral("3"));
    w->MT->setText(QStringLiteral("5"));
    w->WorkersQty = QStringLiteral("6");
    w->EnrolledFree = QStringLiteral("10");
    w->ReducedQty = QStringLiteral("4");
    w->EnrolledReduced = QString(); // four meals over no enrolment: no ratio
    w->EnrolledR2 = QStringLiteral("0");
    w->EnrolledAdult = QString();
    w->EnrolledGC = QStringLiteral("2");
    w->Pay2Qty = QStringLiteral("1");
    w->EnrolledP2 = QStringLiteral("800");
    w->MilkQty = QStringLiteral("-2");
    w->AlaQty = QStringLiteral("3");
    w->GCQty = QStringLiteral("0");
    w->GAQty = QStringLiteral("0");
    w->FreeAmt = QString();
    w->ChargedAccounts = 0;
    w->ChargedAmount = QString();
    w->AlaCount = {};
    w->AlaCount[0] = 2;
    w->AlaCount[2] = 0;
    w->AlaCount[25] = -1;
    w->AlaCount[3] = 1;
    w->doMealReport(1);
    const MasterPage* page = w->pageToPrint();
    ASSERT_NE(page, nullptr);

    // Tray: 12 free, 4 reduced, 1 pay 2 and 6 workers; the total adds the milks as they were.
    EXPECT_EQ(page->quantities[11], QStringLiteral("23"));
    // 23 trays + 3 a la carte - 2 milks = 24. The page shows the negative milk count as 0, but the
    // total must use it unchanged; adding the shown 0 would give 26.
    EXPECT_EQ(page->quantities[12], QStringLiteral("24"));
    EXPECT_EQ(page->quantities[9], QStringLiteral("0"));
    EXPECT_EQ(w->TrayQty, QStringLiteral("23"));
    EXPECT_EQ(w->MilkQty, QStringLiteral("-2")) << "the window keeps its own count";
    // 12 + 2 = 14 qualifying meals over an enrolment of 10 give 1.40. In the next row 4 + 1 = 5
    // meals meet a blank enrolment, which counts as 0 and must not be divided by.
    EXPECT_EQ(page->qualifying[0], QStringLiteral("14"));
    EXPECT_EQ(page->ratios[0], QStringLiteral("1.40"));
    EXPECT_EQ(page->qualifying[1], QStringLiteral("5"));
    EXPECT_EQ(page->ratios[1], QStringLiteral(".00")) << "5 over 0 is no ratio";
    EXPECT_EQ(page->ratios[2], QStringLiteral(".00")) << "0 over 0 is no ratio";
    EXPECT_EQ(page->ratios[4], QStringLiteral(".00")) << "1 over 800 rounds to 0";
    // The blank enrolment is also written back to the window as "0", unlike the milk count, which
    // stays as it was.
    EXPECT_EQ(w->EnrolledReduced, QStringLiteral("0"));
    EXPECT_EQ(page->enrolled[6], QString());
    // 10 + 0 + 0 + 2 + 800 = 812, the blank enrolments adding nothing.
    EXPECT_EQ(page->enrolled[9], QStringLiteral("812"));
    EXPECT_EQ(page->dollars[0], QStringLiteral(".00"));
    EXPECT_EQ(page->chargedAccounts, QStringLiteral("0"));

    // One figured page is drawn twice with the setting changed in between, so whether the track
    // table appears is settled at drawing time and not when the totals are figured.
    for (bool tracks : {false, true}) {
        SCOPED_TRACE(tracks);
        app().trackYesNo = tracks;
        RecordingGraphics g;
        MealPrintout::drawMasterPage(g, *page);
        // Right edges: quantities end at 140, money at 220, workers at 445, counts at 495,
        // ratios at 545, charged values at 180; rows 12 apart.
        EXPECT_EQ(at(g, rightEdgeLeft("12", 20), 132), QStringLiteral("12"));
        EXPECT_EQ(at(g, rightEdgeLeft("", 20), 132 + 12 * 2), QString()) << "R2 counted none";
        EXPECT_EQ(at(g, rightEdgeLeft("24", 20), 276), QStringLiteral("24"));
        EXPECT_EQ(at(g, rightEdgeLeft(".00", 100), 132), QStringLiteral(".00"));
        EXPECT_EQ(at(g, rightEdgeLeft("5", 325), 180), QStringLiteral("5"));
        EXPECT_EQ(at(g, rightEdgeLeft("14", 375), 204), QStringLiteral("14"));
        EXPECT_EQ(at(g, rightEdgeLeft("1.40", 425), 204), QStringLiteral("1.40"));
        EXPECT_EQ(at(g, 320, 204 + 24), QStringLiteral("Total R-2 Qualifying Meals"));
        EXPECT_EQ(at(g, 320, 290 + 24), QStringLiteral("Total R2 Enrolled"));
        EXPECT_EQ(at(g, 30, 300), QStringLiteral("Charged Accounts"));
        EXPECT_EQ(at(g, rightEdgeLeft("0", 60), 300), QStringLiteral("0"));
        // Only the items sold, closed up: A, then D.
        EXPECT_EQ(at(g, 30, 348), QStringLiteral("A"));
        EXPECT_EQ(at(g, 70, 348), QStringLiteral("Chips"));
        EXPECT_EQ(at(g, rightEdgeLeft("2", 70), 348), QStringLiteral("2"));
        EXPECT_EQ(at(g, 30, 360), QStringLiteral("D"));
        // Item Z was given -1 above, so a negative count keeps an item off the list just as a zero
        // does. D, the fourth item, moves up to the second row at 348 + 12 = 360.
        EXPECT_EQ(g.find(QStringLiteral("Z")), nullptr);
        EXPECT_EQ(at(g, 30, 720), QStringLiteral("Workers are added in to the total tray count."));
        EXPECT_EQ(g.find(QStringLiteral("Track Counts")) != nullptr, tracks);
        if (tracks) {
            const Drawn* none = g.find(QStringLiteral("None"));
            EXPECT_EQ(none->x, 309);
            EXPECT_EQ(none->size, 7);
            EXPECT_EQ(at(g, rightEdgeLeft("Site 2", 202 + 76), 558), QStringLiteral("Site 2"));
            // The run's one free lunch was counted on track 2 by the window's own count.
            EXPECT_EQ(at(g, 220, 558 + 36), QStringLiteral("R-2"));
        }
    }
    // The page was obtained from the window, so the window is closed only after the last drawing.
    closeReport();
}

// The listing follows the copies, on page copies + 1. With the special flag it is headed by the
// name of track 1 in place of the school, and both the flag and the school name must be back to
// normal afterwards.
TEST_F(MealPrintoutTest, ARunPrintsItsCopiesThenTheListingAndGivesTheSchoolBack)
{
    // Work rows are used from 1. Columns 1 to 4 are the four values a saved file keeps for an
    // entry.
    app().StartWork(2);
    app().Work[1] = {"L1", "11", "ANN ADAMS", "Meal", "1.00", "", ""};
    app().Work[2] = {"L2", "12", "BEN BROWN", "Meal", "2.00", "", ""};
    struct Case {
        int copies;
        qint64 entries;
        bool special;
        int listingPage;
        const char* school;
    };
    const Case cases[] = {{1, 2, false, 2, "Oak School"},
                          {2, 2, false, 3, "Oak School"},
                          {1, 2, true, 2, "Site 1"},
                          {1, 0, false, 2, "Oak School"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.copies << " " << c.entries << " " << c.special);
        MasterPage page;
        page.which = page.reportName = QStringLiteral("Lunch Report");
        page.entries = QString::number(c.entries);
        RecordingGraphics g;
        // printRun() changes the flag it is given, so it gets a local copy; the cases are const.
        bool special = c.special;
        MealPrintout::printRun(g, page, c.copies, c.entries, special);
        EXPECT_EQ(g.count(QStringLiteral("LUNCH REPORT")), c.copies);
        EXPECT_EQ(at(g, 30, 42, c.listingPage), QLatin1String(c.school));
        EXPECT_EQ(g.count(QStringLiteral("Entries = ") + QString::number(c.entries)), 1);
        EXPECT_EQ(g.count(QStringLiteral("11")), c.entries > 0 ? 1 : 0);
        EXPECT_FALSE(special);
        EXPECT_EQ(app().SchoolName, QStringLiteral("Oak School"));
        if (c.copies == 2) {
            // Same texts in the same order at the same places: the second copy repeats the first
            // in full.
            EXPECT_EQ(placed(g, 1), placed(g, 2));
        }
    }
}

TEST_F(MealPrintoutTest, AReprintRestoresTheRunAndPrintsItsPage)
{
    const QString path = savedFile(3);
    // Columns 0 and 6 are not in the file. The reprint has to blank them, or this row would mix
    // the saved entry with leftovers. Row 4 lies past the three saved entries and must stay as it
    // is.
    app().Work[2][0] = QStringLiteral("L3"); // an earlier run's row: the saved one replaces it
    app().Work[2][6] = QStringLiteral("Free");
    app().Work[4][1] = QStringLiteral("earlier");
    app().LastReportFlag = true;
    RecordingGraphics g;
    ASSERT_TRUE(reprint(path, g));
    EXPECT_EQ(app().Which, QStringLiteral("Lunch Report"));
    EXPECT_EQ(app().ReportName, QStringLiteral("Lunch Report"));
    EXPECT_EQ(app().DateShortDate, QStringLiteral("3/16/2026"));
    EXPECT_EQ(app().Work[2],
              (std::array<QString, 7>{"", "1002", "Name 2", "Meal", "1.25", "", ""}));
    EXPECT_EQ(app().Work[4][1], QStringLiteral("earlier"));
    EXPECT_EQ(QZM::accucount[1][0], 0);
    // The first index runs fastest through the 70 cells: cell 0 is [1][0], cell 1 is [2][0] and
    // cell 69 is [10][6].
    EXPECT_EQ(QZM::accucount[10][6], 69);
    EXPECT_FALSE(app().LastReportFlag);

    EXPECT_EQ(at(g, 320, 86), QStringLiteral("3 Entries"));
    EXPECT_EQ(at(g, 320, 62), QStringLiteral("Date: Monday, March 16, 2026"));
    // The run's own labels and places.
    EXPECT_EQ(at(g, 30, 132 + 24), QStringLiteral("Reduced-2"));
    EXPECT_EQ(at(g, 320, 204 + 24), QStringLiteral("Total R-2 Qualifying Meals"));
    EXPECT_EQ(at(g, 320, 290 + 24), QStringLiteral("Total R2 Enrolled"));
    EXPECT_EQ(at(g, 30, 300), QStringLiteral("Charged Accounts"));
    EXPECT_EQ(g.find(QStringLiteral("True posting takes place on the regular report.")), nullptr);
    // Tray: 12 free plus the non-numbers of the other categories (0) plus the 2 free
    // workers; the saved tray line never reaches the page.
    EXPECT_EQ(at(g, rightEdgeLeft("14", 20), 132 + 12 * 11), QStringLiteral("14"));
    EXPECT_EQ(g.find(QStringLiteral("v16")), nullptr);
    // The items sold, as the run lists them, with the saved name and count: C (1) to Z (24).
    EXPECT_EQ(at(g, 30, 348), QStringLiteral("C"));
    EXPECT_EQ(at(g, rightEdgeLeft("1", 70), 348), QStringLiteral("1"));
    EXPECT_EQ(at(g, 70, 348 + 12 * 23), QStringLiteral("Item 25"));
    // Item 1 has a count of 0. The lookup has to match whole texts here, since Item 10 to Item 19
    // are on the page.
    EXPECT_EQ(g.find(QStringLiteral("Item 1")), nullptr);
    EXPECT_EQ(g.count(QStringLiteral("Entries = 3")), 1);
    EXPECT_EQ(g.count(QStringLiteral("1003")), 1);
    EXPECT_EQ(g.find(QStringLiteral("earlier")), nullptr);
}

TEST_F(MealPrintoutTest, TheCountAndTrackLinesAreReadAsNumbersByTheProgramsRule)
{
    struct Case {
        const char* count;
        int rows;
        const char* heading;
    };
    const Case cases[] = {{"0", 0, "Entries = 0"}, {"2.9", 2, "Entries = 2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const QString path = savedFile(c.rows, [&](QStringList& lines) {
            lines[121] = QLatin1String(c.count);
            // The start of the track cells moves with the number of entries: index 122 with none,
            // 130 with two.
            const int tracks = 122 + 4 * c.rows;
            lines[tracks] = QStringLiteral("7.8");
            lines[tracks + 1] = QStringLiteral("-1.5");
            lines[tracks + 2] = QString();
            lines[tracks + 3] = QStringLiteral("nan");
            lines[tracks + 4] = QStringLiteral("0x1F");
            lines[tracks + 5] = QStringLiteral("1e3");
            lines[tracks + 6] = QStringLiteral("99999999999999999999999");
        });
        RecordingGraphics g;
        ASSERT_TRUE(reprint(path, g));
        // The master page repeats the saved text as it stands, "2.9 Entries", while the listing
        // prints the number read from it, 2.
        EXPECT_EQ(at(g, 320, 86), QLatin1String(c.count) + QStringLiteral(" Entries"));
        EXPECT_EQ(g.count(QLatin1String(c.heading)), 1);
        EXPECT_EQ(g.count(QStringLiteral("1002")), c.rows >= 2 ? 1 : 0);
        const std::vector<qint64> read{QZM::accucount[1][0], QZM::accucount[2][0],
                                       QZM::accucount[3][0], QZM::accucount[4][0],
                                       QZM::accucount[5][0], QZM::accucount[6][0]};
        EXPECT_EQ(read, (std::vector<qint64>{7, -1, 0, 0, 0, 1}));
        // For a value too large to hold, the test asks just that it stays positive, not which
        // number it becomes.
        EXPECT_GT(QZM::accucount[7][0], 0);
    }
}

// A refused file must leave the restored run data untouched, beep once and never reach the print
// dialog, for which no answer is prepared. The reasons are of two kinds: a file shorter than its
// own counts require, and a path outside the meal report folders, including a link that leads out
// of them.
TEST_F(MealPrintoutTest, AFileTheReprintMayNotUseChangesNothing)
{
    const QString good = savedFile(2);
    const QString outside = programFile(QStringLiteral("elsewhere.txt"));
    // The copy has valid content, so its place alone can be the reason for refusing it. The same
    // goes for the link and for the file in the Deposit folder.
    QFile::copy(good, outside);
    QFile::link(outside, app().ExternalsLocation + QStringLiteral("Snack/linked.txt"));
    const QString deposit = savedFile(2, {}, QStringLiteral("\r\n"), QStringLiteral("Deposit"));
    const QString paths[] = {
        app().ExternalsLocation + QStringLiteral("Lunch/missing.txt"),
        savedFile(3, [](QStringList& lines) { lines.removeLast(); }), // one track line short
        savedFile(1, [](QStringList& lines) { lines[121] = QStringLiteral("4001"); }),
        savedFile(0, [](QStringList& lines) { lines = lines.mid(0, 100); }),
        outside,
        app().ExternalsLocation + QStringLiteral("Snack/linked.txt"),
        deposit,
        app().ExternalsLocation + QStringLiteral("Lunch"),
    };
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        // Known values are set again for every path, so a change made by one file cannot hide or
        // cause a failure for the next.
        app().Which = QStringLiteral("Breakfast Report");
        app().DateLongDate = QStringLiteral("before");
        app().Work[1] = {"B", "1", "kept", "", "", "", ""};
        QZM::accucount[1][0] = 42;
        app().LastReportFlag = true;
        const int beeps = prompts->beeps;
        EXPECT_FALSE(QZM::PrintLastMeal(path));
        EXPECT_EQ(prompts->beeps, beeps + 1);
        EXPECT_EQ(app().Which, QStringLiteral("Breakfast Report"));
        EXPECT_EQ(app().DateLongDate, QStringLiteral("before"));
        EXPECT_EQ(app().Work[1][2], QStringLiteral("kept"));
        EXPECT_EQ(QZM::accucount[1][0], 42);
        // The one thing that does change: the flag is cleared even when nothing is printed.
        EXPECT_FALSE(app().LastReportFlag);
    }
}

TEST_F(MealPrintoutTest, EveryLineEndReadsTheSameAndACancelPrintsNothing)
{
    for (const char* end : {"\r\n", "\n", "\r"}) {
        // Shown in hex, as in 0d0a, because raw line ends would be invisible in the trace.
        SCOPED_TRACE(QByteArray(end).toHex().toStdString());
        const QString path = savedFile(2, {}, QLatin1String(end));
        RecordingGraphics g;
        ASSERT_TRUE(reprint(path, g));
        EXPECT_EQ(app().Work[2][2], QStringLiteral("Name 2"));
        EXPECT_EQ(QZM::accucount[10][6], 69);
    }
    app().LastReportFlag = true;
    // A cancel returns false like a refused file, but it is the user's choice and not an error, so
    // there is no beep.
    prompts->onPrintDialog(false);
    EXPECT_FALSE(QZM::PrintLastMeal(savedFile(1)));
    EXPECT_EQ(prompts->beeps, 0);
    EXPECT_FALSE(app().LastReportFlag) << "no later listing takes the saved date";
    EXPECT_EQ(app().ReportName, QStringLiteral("Lunch Report"));
}

TEST_F(MealPrintoutTest, AReprintOfMoreThan4000EntriesPrintsThemAll)
{
    RecordingGraphics g;
    ASSERT_TRUE(reprint(savedFile(4001), g));
    EXPECT_EQ(g.count(QStringLiteral("Entries = 4001")), 1);
    // Entry numbers are 1000 + row, so row 4001 carries 5001. The text "4001" alone would not do,
    // being the number of row 3001.
    EXPECT_EQ(g.count(QStringLiteral("5001")), 1) << "the last entry, row 4001";
    EXPECT_EQ(g.count(QStringLiteral("Name 4001")), 1);
}

// The dialog is accepted with a PDF path in a folder that does not exist, so the job cannot start.
// PrintLastMeal() is called without a recording page, as the output has to go to that path.
TEST_F(MealPrintoutTest, AFailedPrintJobPointsToTheReprint)
{
    prompts->onPrintDialog(true, programFile(QStringLiteral("no/such/folder/page.pdf")))
        .onMessage(QStringLiteral("The meal report could not be printed: the printer did not "
                                  "start. It can be printed again from the Last Report "
                                  "Manager."));
    EXPECT_FALSE(QZM::PrintLastMeal(savedFile(1)));
}

// Goes the whole way: a run from the window writes its file, and the reprint reads that file back.
// The two recordings must match page by page, which ties the layout of the saved file to what the
// printout needs.
TEST_F(MealPrintoutTest, ARunAndItsReprintGiveTheSamePageOnPaper)
{
    MealReport* w = openLunch();
    ASSERT_NE(w, nullptr);
    w->FW->setText(QStringLiteral("2"));
    app().trackYesNo = true;
    RecordingGraphics run;
    Printing::setPageSink(&run);
    prompts->onMessage(kPosted).onPrintDialog(true);
    w->ContinueMealReport->click();
    // Carries out pending deleteLater() calls now; without a running event loop they would stay
    // queued into the rest of the test.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Printing::setPageSink(nullptr);

    const QStringList files = QDir(app().ExternalsLocation + "Lunch").entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QString saved = app().ExternalsLocation + "Lunch/" + files.first();
    RecordingGraphics again;
    app().LastReportFlag = true;
    ASSERT_TRUE(reprint(saved, again));

    // The reprint is the printout: every page, the listing headed with the moment printed.
    ASSERT_EQ(again.page, run.page);
    // Guards the comparison below, which two empty pages would also pass.
    EXPECT_GT(placed(run, 1).size(), 100);
    for (int page = 1; page <= run.page; ++page)
        EXPECT_EQ(placed(again, page), placed(run, page)) << page;
    // One free lunch plus the 2 typed into the window make 3 trays.
    EXPECT_EQ(at(run, rightEdgeLeft("3", 20), 132 + 12 * 11), QStringLiteral("3"));
    EXPECT_EQ(at(again, 30, 54, 2),
              Dates::longDate(QDate(2026, 3, 16)) + "  " + Dates::longTime(QTime(14, 0)));
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    // 122 lines up to the count and 70 track cells make 192; the one entry adds 4, the printing
    // details 2, and the split one empty piece after the last line end: 199 in all. The details
    // thus start at index 196.
    EXPECT_EQ(lines.size(), 192 + 4 + 2 + 1) << "the run's lines, then how it was printed";
    EXPECT_EQ(lines.at(196), QStringLiteral("PRINTED AS"));

    // On paper the reprint reads back as the printout.
    const QString pdf = programFile(QStringLiteral("reprint.pdf"));
    // The sink was cleared by reprint(), so this second reprint goes to the PDF. Its text is
    // checked for content only, since places were compared above.
    prompts->onPrintDialog(true, pdf);
    ASSERT_TRUE(QZM::PrintLastMeal(saved));
    const QString paper = pdfText(pdf);
    for (const char* text :
         {"LUNCH REPORT", "Oak School", "1 Entries", "Total Count", "Total Free Qualifying Meals",
          "AlaCarte Bulk Entry", "Workers are added in to the total tray count.", "Track Counts",
          "Entries = 1", "Lee, Kim"})
        EXPECT_TRUE(paper.contains(QLatin1String(text))) << text << "\n" << paper.toStdString();
}

} // namespace
