// Text placement, Code 39 barcodes and the report page printer, checked on what was drawn.

#include "common/RecordingGraphics.h"
#include "common/ReportBody.h"
#include "common/ThreeOfNine.h"
#include "support/PlatewellTest.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>

namespace {

// Drives the printing routines with a painter that records its calls, then looks up the recorded
// entries by text or position and compares place, page, size and boldness. Report tests pass their
// input through shared app() state: rows go into Work, ReportName and Which choose the layout, and
// ReportBody draws from them, changing some of that state as it goes. Expected coordinates can be
// exact because the recorder gives text a fixed width per character and both page offsets are set
// to 20. The recorder keeps adding to one list, so a test that draws twice clears or replaces it
// in between. Glyph patterns and the PDF file are checked directly, without the recorder.
class PrintingTest : public PlatewellTest {
protected:
    void SetUp() override
    {
        PlatewellTest::SetUp();
        // Equal offsets of 20 show up in the expected values: a text printed with offsets at (0,
        // 10) is recorded at (20, 30).
        app().Horizontal = 20;
        app().Verticle = 20;
        app().SchoolName = QStringLiteral("Lincoln School");
    }
    void TearDown() override
    {
        // The reader is set through a static call, so it would outlive the fixture and let one
        // test's school splitting reach the next.
        PagePrinter::setPrintSpecialReader({});
        PlatewellTest::TearDown();
    }
    // Fills Work from index 1, as the report counts its rows; index 0 is left alone. Row j carries
    // the number 1000 + j, which is unique, so a test can find where a given row was drawn. The
    // columns are kind, number, name, description, balance, an unused blank and status.
    void fillRows(int n, const QString& kind = QStringLiteral("L"))
    {
        for (int j = 1; j <= n; ++j) {
            auto& row = app().Work[size_t(j)];
            row = {kind,
                   QString::number(1000 + j),
                   QStringLiteral("LEE, ANN"),
                   QStringLiteral("Meal"),
                   QStringLiteral("4.50"),
                   QString(),
                   QStringLiteral("Free")};
        }
    }
    RecordingGraphics g;
};

TEST_F(PrintingTest, TextRoutinesPlaceTextWithAndWithoutOffsets)
{
    // Right-aligns in a field 100 wide and ignores the page offsets: 100 + 100 - 30 = 170, with y
    // still 40.
    Printing::PrintLeft(&g, QStringLiteral("12.50"), 100, 40); // width 30.6 -> 30
    Printing::PRNT(&g, QStringLiteral("abc"), 0, 10);
    // The same alignment with the offsets added: 0 + 100 - 18 + 20 = 102, and y becomes 10 + 20 =
    // 30.
    Printing::PrintLft(&g, QStringLiteral("abc"), 0, 10); // width 18.6 -> 18
    const QString wide(20, QLatin1Char('w'));
    Printing::PrintLeft(&g, wide, 100, 40);
    ASSERT_EQ(g.drawn.size(), 4u);
    EXPECT_EQ(std::make_pair(g.drawn[0].x, g.drawn[0].y), std::make_pair(qint64(170), qint64(40)));
    EXPECT_EQ(std::make_pair(g.drawn[1].x, g.drawn[1].y), std::make_pair(qint64(20), qint64(30)));
    EXPECT_EQ(std::make_pair(g.drawn[2].x, g.drawn[2].y), std::make_pair(qint64(102), qint64(30)));
    // Twenty characters measure 120.6, cut to 120, so x is 100 + 100 - 120 = 80; the right edge
    // holds and the text is not clipped.
    EXPECT_EQ(g.drawn[3].x, 80); // wider than the field: starts left of x
    // A null painter must end in a message, not a crash. The expected messages are queued before
    // the calls, and the second one names PrintLeft although PrintLft is called.
    prompts->onMessage(QStringLiteral("There was a nilObjectException in PRNT"))
        .onMessage(QStringLiteral("There was a nilObjectException in PrintLeft"));
    Printing::PRNT(nullptr, QStringLiteral("x"), 0, 0);
    Printing::PrintLft(nullptr, QStringLiteral("x"), 0, 0);
}

TEST_F(PrintingTest, Code39GlyphsFollowTheStandardPatterns)
{
    // Module strings of the standard (1 a narrow dark module, 0 a narrow light one).
    const std::pair<char, const char*> symbols[] = {{'*', "100101101101"},
                                                    {'1', "110100101011"},
                                                    {'0', "101001101101"},
                                                    {'7', "101001011011"},
                                                    {'9', "101100101101"}};
    for (const auto& [c, modules] : symbols) {
        const QString p = ThreeOfNine::pattern(QLatin1Char(c));
        QString built;
        // A pattern lists bars and spaces in turn, beginning with a bar, with '1' for a wide one.
        // Expanding wide to two modules and narrow to one gives the standard's string: for '1',
        // 100100001 becomes 11 0 1 00 1 0 1 0 11.
        for (int i = 0; i < p.size(); ++i)
            built += QString(p.at(i) == QLatin1Char('1') ? 2 : 1,
                             i % 2 == 0 ? QLatin1Char('1') : QLatin1Char('0'));
        EXPECT_EQ(built, QString::fromLatin1(modules)) << c;
    }
    // The glyph draws the pattern: narrow 1 unit, wide 3, a clear unit after the last bar.
    const QImage one = ThreeOfNine::glyph(QLatin1Char('1'));
    ASSERT_EQ(one.size(), QSize(16, 31));
    QString columns;
    // One pixel row is enough to read the bars; spaces are transparent, so alpha tells them apart.
    // Three wide elements of 3, six narrow of 1 and the closing gap make 16 columns.
    for (int x = 0; x < 16; ++x)
        columns += one.pixelColor(x, 10).alpha() > 0 ? QLatin1Char('1') : QLatin1Char('0');
    EXPECT_EQ(columns, QStringLiteral("1110100010101110"));
    // A character without a glyph gives a null image, which is how the barcode test below can
    // expect the letter in "12A4" to be left out.
    EXPECT_TRUE(ThreeOfNine::glyph(QLatin1Char('A')).isNull());
}

TEST_F(PrintingTest, BarcodePlacesGlyphsAndWhiteLines)
{
    // Collects the x of the pictures only, so the white lines recorded in the same list don't
    // disturb the count.
    const auto pictures = [&] {
        std::vector<qint64> xs;
        for (const Drawn& d : g.drawn) {
            if (d.kind == Drawn::Picture)
                xs.push_back(d.x);
        }
        return xs;
    };
    // The blanks are trimmed and a start and a stop glyph are added, so four digits give six
    // pictures 16 apart. The vertical offset is applied (50 + 20 = 70) but x stays at 100.
    ThreeOfNine::PrintBarcode(g, QStringLiteral(" 1234 "), 100, 50);
    EXPECT_EQ(pictures(), (std::vector<qint64>{100, 116, 132, 148, 164, 180}));
    EXPECT_EQ(g.drawn.front().y, 70);
    // The two white lines are drawn last, over the top and bottom edges of the 31-high glyphs, at
    // y 70 and 100. They end at 100 + 30 + 16 * 4 = 194. Both references point into g.drawn, so
    // they must be read before it is cleared.
    const Drawn& top = g.drawn[g.drawn.size() - 2];
    const Drawn& bottom = g.drawn.back();
    EXPECT_EQ(QList<qint64>({top.x, top.y, top.x2, top.y2, bottom.y, bottom.y2}),
              QList<qint64>({100, 70, 194, 70, 100, 100}));
    EXPECT_EQ(top.color, QColor(255, 255, 255));
    EXPECT_EQ(top.penWidth, 3);
    // The pen colour has to be black again afterwards, or whatever is drawn next would come out
    // white.
    EXPECT_EQ(g.color, QColor(0, 0, 0));

    g.drawn.clear();
    ThreeOfNine::PrintBarcode(g, QStringLiteral("12A4"), 0, 0);
    // The letter leaves no gap glyph, giving start, three digits and stop, yet the line length
    // still counts all four characters.
    EXPECT_EQ(pictures().size(), 5u);
    EXPECT_EQ(g.drawn.back().x2, 30 + 16 * 4);
    g.drawn.clear();
    ThreeOfNine::PrintBarcode(g, QStringLiteral("   "), 0, 0);
    // Blank text still prints the start and stop glyphs, and the lines shrink to their fixed part
    // of 30.
    EXPECT_EQ(pictures().size(), 2u);
    EXPECT_EQ(g.drawn.back().x2, 30);
    g.drawn.clear();
    ThreeOfNine::PrintBarcode(g, QString(25, QLatin1Char('5')), 0, 0);
    // Text is cut at 20 characters: with start and stop that makes 22 glyphs, the last at 16 * 21
    // = 336.
    ASSERT_EQ(pictures().size(), 22u);
    EXPECT_EQ(pictures().back(), 16 * 21);
}

TEST_F(PrintingTest, TwoColumnListingPagesAt52And53Rows)
{
    fillRows(106);
    app().ReportName = QStringLiteral("Lunch Report");
    app().Which = QStringLiteral("Lunch Report");
    app().ReportBody(g, 106, 106);
    // Heading of the first page.
    const Drawn* title = g.find(QStringLiteral("Lunch Report"));
    ASSERT_TRUE(title);
    EXPECT_TRUE(title->bold);
    EXPECT_EQ(std::make_pair(title->x, title->y), std::make_pair(qint64(30), qint64(30)));
    const Drawn* entries = g.find(QStringLiteral("Entries = 106"));
    ASSERT_TRUE(entries);
    EXPECT_EQ(std::make_pair(entries->x, entries->y), std::make_pair(qint64(420), qint64(66)));
    // The entry count belongs to the first page's heading; this listing runs to two pages and must
    // show it once.
    EXPECT_EQ(g.count(QStringLiteral("Entries = 106")), 1);
    const Drawn* pageOne = g.find(QStringLiteral("Page 1"));
    ASSERT_TRUE(pageOne);
    EXPECT_FALSE(pageOne->bold);
    EXPECT_EQ(g.font, QStringLiteral("Helvetica"));
    EXPECT_EQ(g.size, 10);
    // Row 52 ends the left column, 53 starts the right one, 106 starts page 2.
    const auto at = [&](int row) { return g.find(QString::number(1000 + row)); };
    // Rows are 12 apart from y 98, so row 52 lies at 98 + 51 * 12 = 710. The right column holds
    // one row more and ends at 98 + 52 * 12 = 722, which makes 105 rows a page.
    EXPECT_EQ(QList<qint64>({at(1)->x, at(1)->y, at(52)->y, at(52)->page}),
              QList<qint64>({30, 98, 710, 1}));
    EXPECT_EQ(QList<qint64>({at(53)->x, at(53)->y, at(105)->x, at(105)->y}),
              QList<qint64>({310, 98, 310, 722}));
    EXPECT_EQ(QList<qint64>({at(106)->x, at(106)->y, at(106)->page}), QList<qint64>({30, 98, 2}));
    const Drawn* pageTwo = g.find(QStringLiteral("Page 2"));
    ASSERT_TRUE(pageTwo);
    EXPECT_EQ(pageTwo->page, 2);
    // Name in title case at +50, amount at +160, balance right-aligned to end at +235.
    const Drawn* name = g.find(QStringLiteral("Lee, Ann"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->x, 80);
    EXPECT_EQ(g.find(QStringLiteral("Meal"))->x, 190);
    // The balance measures 24.6, cut to 24, so it starts at 241 and ends at 265, which is 30 +
    // 235.
    EXPECT_EQ(g.find(QStringLiteral("4.50"))->x, 30 + 135 + 100 - 24);
    EXPECT_FALSE(app().LastReportFlag);
}

// Measures text as a font does: in proportion to its size.
class SizedGraphics : public RecordingGraphics {
public:
    // The base class ignores the text size, so shrinking a text there would never make it
    // narrower; this override lets the fitting be seen.
    double textWidth(const QString& text) override { return 0.6 * size * double(text.size()); }
};

// A balance of millions is printed smaller, ending where every balance ends, rather than over
// the description before it.
TEST_F(PrintingTest, AWideBalanceFitsBesideItsDescription)
{
    fillRows(4);
    const char* balances[] = {"4.50", "-12,345.67", "99999999.99", "-99999999.99"};
    for (int j = 1; j <= 4; ++j)
        app().Work[size_t(j)][4] = QString::fromLatin1(balances[j - 1]);
    app().ReportName = QStringLiteral("Lunch Report");
    SizedGraphics sized;
    app().ReportBody(sized, 4, 4);
    for (const char* balance : balances) {
        const Drawn* drawn = sized.find(QString::fromLatin1(balance));
        ASSERT_TRUE(drawn) << balance;
        // Uses the size recorded with the text. At size 10, "-99999999.99" would be 72 wide and
        // start at 193, inside "Meal", which ends at 214; at size 7 it is 50.4 wide and fits.
        const double width = 0.6 * drawn->size * double(qstrlen(balance));
        EXPECT_GE(double(drawn->x), 30 + 160 + 0.6 * 10 * 4) << balance; // after "Meal"
        EXPECT_NEAR(double(drawn->x) + width, 30 + 235, 1.0) << balance;
    }
    EXPECT_EQ(sized.find(QStringLiteral("4.50"))->size, 10);
    // The smaller size must not carry over to what is printed after the balance.
    EXPECT_EQ(sized.size, 10);
}

// A right-to-left override typed into a last name turns neither the first name nor the text
// beside the name: each part is isolated as it is printed.
TEST_F(PrintingTest, EachPartOfAPrintedNameKeepsItsOwnDirection)
{
    fillRows(2);
    app().Work[1][2] = QStringLiteral("ABC\u202EDCBA, RLO");
    app().ReportName = QStringLiteral("Lunch Report");
    app().ReportBody(g, 2, 2);
    // Last and first name get their own isolate pair, with the comma outside both. The plain name
    // in row 2 gets no such marks and is found unchanged.
    EXPECT_TRUE(g.find(QStringLiteral("\u2068Abc\u202Edcba\u2069, \u2068Rlo\u2069")));
    EXPECT_TRUE(g.find(QStringLiteral("Lee, Ann")));
}

// Title case tidies a name typed all in capitals or all in small letters, and only such a
// name: every other one is printed as it is written, in the meal and deposit listings alike.
TEST_F(PrintingTest, NamesArePrintedAsWrittenUnlessTypedInOneCase)
{
    // The parts on either side of the comma are judged separately: "de la Cruz, ANA" keeps its
    // last name and tidies only the first. Leading blanks survive, and letters outside ASCII
    // follow the same rule.
    const std::pair<const char*, const char*> names[] = {
        {"O'Brien, Sean", "O'Brien, Sean"},
        {"McDonald, Ann", "McDonald, Ann"},
        {"Smith, Mary-Kate", "Smith, Mary-Kate"},
        {"de la Cruz, Ana", "de la Cruz, Ana"},
        {"DiMaggio, Joe", "DiMaggio, Joe"},
        {"Yılmaz, İnanç", "Yılmaz, İnanç"},
        {"山田, 太郎", "山田, 太郎"},
        {"LEE, ANN", "Lee, Ann"},
        {"lee, ann", "Lee, Ann"},
        {"SMITH, MARY-KATE", "Smith, Mary-Kate"},
        {"İNANÇ, AYŞE", "İnanç, Ayşe"},
        {"ZIMMER, zed", "Zimmer, Zed"},
        {"de la Cruz, ANA", "de la Cruz, Ana"},
        {"straße, élodie", "Straße, Élodie"},
        {"     LEE, PAT", "     Lee, Pat"},
    };
    for (const char* report : {"Lunch Report", "DEPOSIT REPORT"}) {
        int j = 0;
        for (const auto& [typed, printed] : names)
            app().Work[size_t(++j)] = {QStringLiteral("L"),
                                       QString::number(1000 + j),
                                       QString::fromUtf8(typed),
                                       QStringLiteral("2.75"),
                                       QStringLiteral("4.50"),
                                       QString(),
                                       QString()};
        app().ReportName = QString::fromLatin1(report);
        // Starts a new recording, since a name found from the first report would otherwise satisfy
        // the check for the second.
        g = RecordingGraphics();
        app().ReportBody(g, j, j);
        for (const auto& [typed, printed] : names)
            EXPECT_TRUE(g.find(QString::fromUtf8(printed))) << report << " " << typed;
    }
}

TEST_F(PrintingTest, TrialDepositAndStatusLayouts)
{
    fillRows(2);
    app().Work[2][3] = QString();
    app().ReportName = QStringLiteral("DEPOSIT REPORT");
    app().Which = QStringLiteral("trial");
    app().PrintStatus = true;
    app().ReportBody(g, 2, 2);
    EXPECT_TRUE(g.find(QStringLiteral("DEPOSIT REPORT. . . . This a trial report not to be used "
                                      "as an official report")));
    // The emptied amount in row 2 prints as ".00", right-aligned to end at 30 + 190: its width of
    // 18.6 is cut to 18.
    EXPECT_EQ(g.find(QStringLiteral(".00"))->x, 30 + 90 + 100 - 18);
    EXPECT_FALSE(g.find(QStringLiteral("Meal Free")));

    // PrintStatus is still set, but here the status is joined to the description, and the title
    // stays free of the trial notice although Which begins with "Trial".
    g = RecordingGraphics();
    app().ReportName = QStringLiteral("SIP-DEPOSIT REPORT");
    app().Which = QStringLiteral("Trial Lunch");
    app().ReportBody(g, 1, 1);
    EXPECT_TRUE(g.find(QStringLiteral("SIP-DEPOSIT REPORT")));
    EXPECT_EQ(g.find(QStringLiteral("Meal Free"))->x, 190);
}

TEST_F(PrintingTest, MasterFamilyListBoldsFamilyHeadings)
{
    app().Work[1] = {QString(),
                     QStringLiteral("12"),
                     QStringLiteral("LEE, PAT"),
                     QString(),
                     QString(),
                     QString(),
                     QString()};
    app().Work[2] = {QString(),
                     QStringLiteral("1021"),
                     QStringLiteral("     LEE, ANN"),
                     QStringLiteral("Track 1"),
                     QString(),
                     QString(),
                     QString()};
    app().ReportName = QStringLiteral("Master Family List");
    app().ReportBody(g, 2, 2);
    // Only the number of the family row is bold, not its name; the member row is plain and keeps
    // its five leading blanks.
    EXPECT_TRUE(g.find(QStringLiteral("12"))->bold);
    EXPECT_FALSE(g.find(QStringLiteral("1021"))->bold);
    EXPECT_FALSE(g.find(QStringLiteral("Lee, Pat"))->bold);
    EXPECT_TRUE(g.find(QStringLiteral("     Lee, Ann")));
}

TEST_F(PrintingTest, ReprintShowsTheSavedDateOnce)
{
    app().ReportName = QStringLiteral("Lunch Report");
    app().LastReportFlag = true;
    app().DateLongDate = QStringLiteral("Thursday, April 7, 2022");
    app().DateLongTime = QStringLiteral("11:32:05 AM");
    // No rows still print a heading with zero entries. The run uses up LastReportFlag, so the
    // second run below no longer shows the saved date.
    app().ReportBody(g, 0, 0);
    EXPECT_TRUE(g.find(QStringLiteral("Thursday, April 7, 2022  11:32:05 AM")));
    EXPECT_TRUE(g.find(QStringLiteral("Entries = 0")));
    EXPECT_FALSE(app().LastReportFlag);
    g = RecordingGraphics();
    app().ReportBody(g, 0, 0);
    EXPECT_FALSE(g.find(QStringLiteral("Thursday, April 7, 2022  11:32:05 AM")));
}

TEST_F(PrintingTest, DistrictSchoolsStartPagesOfTheirOwn)
{
    fillRows(8);
    // The empty first entry keeps the index equal to the row number, as Work starts at 1.
    const char* kinds[] = {"", "L1", "L1", "L2", "L4", "L", "L3", "L5", "L6"};
    for (int j = 1; j <= 8; ++j)
        app().Work[size_t(j)][0] = QString::fromLatin1(kinds[j]);
    for (int t = 1; t <= 6; ++t)
        app().Tracks[size_t(t)] = QStringLiteral("School ") + QString::number(t);
    app().ReportName = QStringLiteral("Lunch Report");
    app().MealReportOpen = true;
    PagePrinter::setPrintSpecialReader([] { return true; });
    app().ReportBody(g, 8, 8);
    const auto pageOf = [&](int row) { return g.find(QString::number(1000 + row))->page; };
    // A page starts when the school digit changes, in row order rather than by number, so L4 comes
    // before L3. Row 5, a plain "L", stays on the page of the L4 row before it.
    EXPECT_EQ(QList<int>({pageOf(1), pageOf(2), pageOf(3), pageOf(4), pageOf(5), pageOf(6),
                          pageOf(7), pageOf(8)}),
              QList<int>({1, 1, 2, 3, 3, 4, 5, 6}));
    EXPECT_EQ(g.find(QStringLiteral("School 2"))->page, 2);
    EXPECT_EQ(g.find(QStringLiteral("School 6"))->page, 6);
    EXPECT_EQ(g.find(QString::number(1003))->y, 98);
    // The digit picks the name from Tracks, and ReportBody leaves the last school's name in
    // SchoolName.
    EXPECT_EQ(app().SchoolName, QStringLiteral("School 6"));

    // Without the flag the same rows run on in one listing.
    g = RecordingGraphics();
    PagePrinter::setPrintSpecialReader([] { return false; });
    app().ReportBody(g, 8, 8);
    EXPECT_EQ(g.page, 1);
}

TEST_F(PrintingTest, ListingPrintsToAPdfFile)
{
    fillRows(110);
    app().ReportName = QStringLiteral("Lunch Report");
    const QString path = programFile(QStringLiteral("report.pdf"));
    {
        // The block ends the painter before the printer, which completes the file before it is
        // read below.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        QPainter painter(&printer);
        PainterGraphics graphics(painter, &printer);
        app().ReportBody(graphics, 110, 110);
    }
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // The line ending is part of the search so that the page tree's "/Type /Pages" is not counted.
    // Of 110 rows, 105 fill the first page and 5 go to the second.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r"), 2);
}

} // namespace
