// The history printout, checked on what a recording painter was given, and once as a PDF read
// back as text.

#include "accounts/HistoryFixture.h"
#include "common/RecordingGraphics.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Fills the on-screen history list by hand, prints it into a recording painter and checks the
// text, place and page of what was drawn; the last test goes through the print button to a PDF
// instead. SetUp fixes the margins, the school and the account that the expected header depends
// on, print() fixes the clock, and at() and pages() read the recording back. Rows go straight into
// HistoryList, so these tests store no history in the database.
class HistoryPrintTest : public HistoryFixture {
protected:
    void SetUp() override
    {
        HistoryFixture::SetUp();
        // Both margins are part of the expected places below: the first heading at 30, 30 is 20
        // plus 10, and the first row at 98 is 20 plus 78. Changing them here shifts those numbers.
        app().Horizontal = 20;
        app().Verticle = 20;
        app().SchoolName = QStringLiteral("Lincoln School");
        window = open();
        window->HID->setText(QStringLiteral("5"));
        window->HName->setText(QStringLiteral("Ann Lee"));
    }

    // Adds to the rows already in the list, which lets a test go from 53 rows to 54 with a second
    // call.
    void addRows(int n, const QString& alaCarte = QString())
    {
        for (int i = 0; i < n; ++i)
            window->HistoryList->AddRow({QStringLiteral("5"), QStringLiteral("2022-04-07 11:00:00"),
                                         QStringLiteral("Lunch"), QStringLiteral("2.50"),
                                         QStringLiteral("7.50"), QStringLiteral("2022-04-07"),
                                         alaCarte});
    }
    // An empty id makes the row an item line of the list, which the printout treats differently
    // from a row with an account.
    void addRow(const QString& id, const QString& kind, const QString& alaCarte)
    {
        window->HistoryList->AddRow({id, QStringLiteral("2022-04-07 12:00:00"), kind,
                                     QStringLiteral("1.00"), QStringLiteral("6.50"),
                                     QStringLiteral("2022-04-07"), alaCarte});
    }

    RecordingGraphics print()
    {
        RecordingGraphics g;
        // The moment is handed in rather than read from the clock, so the date and time in the
        // header can be compared exactly.
        window->HistoryDump(g, QDateTime(QDate(2022, 4, 7), QTime(14, 5, 9)));
        return g;
    }
    // The texts drawn on a page at a given y, left to right.
    static QStringList at(const RecordingGraphics& g, int page, qint64 y)
    {
        // Texts keep the order in which they were drawn. An empty text that was drawn is kept too,
        // so a blank item line gives two empty strings while an unused line gives an empty list.
        QStringList texts;
        for (const Drawn& d : g.drawn) {
            if (d.kind == Drawn::Text && d.page == page && d.y == y)
                texts << d.text;
        }
        return texts;
    }
    static int pages(const RecordingGraphics& g) { return g.page; }

    History* window = nullptr;
};

TEST_F(HistoryPrintTest, APageHasTheHeaderAndOneLinePerRow)
{
    addRows(10);
    const RecordingGraphics g = print();
    ASSERT_EQ(pages(g), 1);
    struct Header {
        const char* text;
        qint64 x, y;
        bool bold;
    } headers[] = {
        {"History", 30, 30, true},        {"Lincoln School", 30, 42, true},
        {"5 Ann Lee", 30, 66, false},     {"YR/MO/DAY/HR/MIN", 420, 54, false},
        {"Entries = 10", 420, 66, false}, {"Page 1", 30, 78, false},
    };
    for (const Header& h : headers) {
        const Drawn* d = g.find(QLatin1String(h.text));
        // find gives null for a text that was never drawn, so the test has to stop here before d
        // is read.
        ASSERT_TRUE(d) << h.text;
        EXPECT_EQ(std::make_tuple(d->x, d->y, d->bold), std::make_tuple(h.x, h.y, h.bold))
            << h.text;
    }
    const QString stamp = Dates::longDate(QDate(2022, 4, 7)) + QStringLiteral("  ") +
                          Dates::longTime(QTime(14, 5, 9));
    ASSERT_TRUE(g.find(stamp));
    EXPECT_EQ(g.find(stamp)->y, 54);
    for (int row = 0; row < 10; ++row)
        EXPECT_EQ(at(g, 1, 98 + 12 * row),
                  QStringList({"5", "2022-04-07 11:00:00", "Lunch", "2.50", "7.50", "2022-04-07"}))
            << row;
    // Columns 0 to 3 from the left; balance and scan date end at 390 and 490.
    std::vector<qint64> xs;
    // The expected places count 6 units a character, and a right-aligned text starts its own width
    // before its end: "7.50" takes 4 * 6 = 24 and starts at 386, the ten characters of the date
    // take 60 and start at 450. There is one page here, so y alone picks out the first row.
    for (const Drawn& d : g.drawn) {
        if (d.y == 98)
            xs.push_back(d.x);
    }
    EXPECT_EQ(xs, std::vector<qint64>({30, 80, 195, 305, 410 - 24, 510 - 60}));
    EXPECT_EQ(g.font, QStringLiteral("Helvetica"));
    EXPECT_EQ(g.size, 10);
}

// Row n of a page stands at 98 + 12 * (n - 1), so the 53rd is at 722. The 54th goes to the top of
// the next page, whose header repeats the stamp and the total of the whole list, not of the page.
TEST_F(HistoryPrintTest, FiftyThreeCountedLinesFillAPage)
{
    addRows(53);
    EXPECT_EQ(pages(print()), 1);
    addRows(1);
    const RecordingGraphics g = print();
    ASSERT_EQ(pages(g), 2);
    EXPECT_TRUE(at(g, 2, 78).contains(QStringLiteral("Page 2")));
    EXPECT_EQ(at(g, 2, 98).size(), 6); // the 54th row heads page 2
    EXPECT_EQ(at(g, 1, 98 + 12 * 52).size(), 6);
    EXPECT_EQ(g.count(QStringLiteral("Entries = 54")), 2);
    const QString stamp = Dates::longDate(QDate(2022, 4, 7)) + QStringLiteral("  ") +
                          Dates::longTime(QTime(14, 5, 9));
    EXPECT_EQ(g.count(stamp), 2);
}

// An item line may stand at 734, one line below the last place that a row gets: the sale is at
// 710, Chips at 722 and Juice at 734.
TEST_F(HistoryPrintTest, AnItemLineCanEndItsPage)
{
    addRows(51);
    addRow(QStringLiteral("5"), QStringLiteral("Ala Carte"),
           QStringLiteral("2:::A:*:Chips:*:1.50:::B:*:Juice:*:.75:::"));
    const RecordingGraphics g = print();
    // The sale is line 52, its items 53 and 54: the second item ends page 1 at 714.
    EXPECT_EQ(at(g, 1, 20 + 78 + 51 * 12).value(2), QStringLiteral("Ala Carte"));
    EXPECT_EQ(at(g, 1, 20 + 714 - 12), QStringList({"Chips", "1.50"}));
    EXPECT_EQ(at(g, 1, 20 + 714), QStringList({"Juice", ".75"}));
    const Drawn* price = g.find(QStringLiteral(".75"));
    ASSERT_TRUE(price);
    EXPECT_EQ(price->x, 285 - 18); // ends at 265
    // The next page holds its header alone.
    ASSERT_EQ(pages(g), 2);
    // Seven texts make up a header: the six of the header table in the first test and the date
    // stamp.
    int onPage2 = 0;
    for (const Drawn& d : g.drawn)
        onPage2 += d.page == 2;
    EXPECT_EQ(onPage2, 7);
}

TEST_F(HistoryPrintTest, DetailLinesAndItemRowsTakeTheirCount)
{
    // A deposit's reference counts like an item line: 53 rows now need a second page.
    addRow(QStringLiteral("5"), QStringLiteral("SIP-Deposit"), QStringLiteral("SIP-7781"));
    // The deposit takes two counts and these rows one each, 2 + 52 = 54, so the last row opens
    // page 2.
    addRows(52);
    RecordingGraphics g = print();
    EXPECT_EQ(at(g, 1, 20 + 90), QStringList{QStringLiteral("SIP-7781")});
    EXPECT_EQ(g.find(QStringLiteral("SIP-7781"))->x, 205);
    ASSERT_EQ(pages(g), 2);
    EXPECT_EQ(at(g, 2, 98).size(), 6);

    // Unticked, column 6 is never printed.
    window->PrintAlaCarte->setChecked(false);
    g = print();
    EXPECT_FALSE(g.find(QStringLiteral("SIP-7781")));
    EXPECT_EQ(pages(g), 1);

    // Item rows of the list print nothing but take a count each.
    window->PrintAlaCarte->setChecked(true);
    window->HistoryList->DeleteAllRows();
    addRows(50);
    for (int i = 0; i < 3; ++i)
        addRow(QString(), QStringLiteral("Chips"), QString());
    // 50 rows, 3 item rows and this one make 54 counts, which puts this row at the head of page 2
    // although only 51 rows are printed.
    addRows(1);
    g = print();
    ASSERT_EQ(pages(g), 2);
    EXPECT_EQ(at(g, 2, 98).size(), 6);
    EXPECT_FALSE(g.find(QStringLiteral("Chips")));

    // A count above the items present prints empty lines; a count of 0 prints nothing.
    window->HistoryList->DeleteAllRows();
    addRow(QStringLiteral("5"), QStringLiteral("Ala Carte"),
           QStringLiteral("3:::A:*:Chips:*:1.50:::"));
    addRow(QStringLiteral("5"), QStringLiteral("Ala Carte"),
           QStringLiteral("0:::A:*:Chips:*:1:::"));
    addRow(QStringLiteral("5"), QStringLiteral("Ala Carte"),
           QStringLiteral("x:::A:*:Chips:*:1:::"));
    g = print();
    EXPECT_EQ(at(g, 1, 110), QStringList({"Chips", "1.50"}));
    EXPECT_EQ(at(g, 1, 122), QStringList({"", ""}));
    EXPECT_EQ(at(g, 1, 134), QStringList({"", ""}));
    EXPECT_EQ(at(g, 1, 146).size(), 6);
    EXPECT_EQ(at(g, 1, 158).size(), 6);
    EXPECT_TRUE(at(g, 1, 170).isEmpty());
}

// The quantity is free text. A fraction still brings in the row it cuts into (2.5 gives three
// rows), a number above the list's length gives the whole list, and an empty, zero, negative or
// unreadable one gives nothing.
TEST_F(HistoryPrintTest, PrintOnlyTakesTheLastRows)
{
    for (int i = 1; i <= 10; ++i)
        addRow(QString::number(i), QStringLiteral("Lunch"), QString());
    window->PrintOnly->setChecked(true);
    EXPECT_FALSE(window->PrintAll->isChecked());
    struct Case {
        const char* quantity;
        QStringList ids;
    } cases[] = {
        {"3", {"8", "9", "10"}},
        {"2.5", {"8", "9", "10"}},
        {"50", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
        {"", {}},
        {"0", {}},
        {"-2", {}},
        {"abc", {}},
    };
    for (const Case& c : cases) {
        window->PrintQtY->setText(QLatin1String(c.quantity));
        const RecordingGraphics g = print();
        QStringList ids;
        // Looks at two lines more than the list has rows, so a row printed too many would show up.
        for (int line = 0; line < 12; ++line) {
            const QStringList texts = at(g, 1, 98 + 12 * line);
            if (!texts.isEmpty())
                ids << texts.first();
        }
        EXPECT_EQ(ids, c.ids) << c.quantity;
        // With no row to print, not even the header is drawn. Otherwise the header still counts
        // the ten rows of the list, not the rows printed.
        if (c.ids.isEmpty()) {
            EXPECT_TRUE(g.drawn.empty()) << c.quantity;
        } else {
            EXPECT_TRUE(g.find(QStringLiteral("Entries = 10"))) << c.quantity;
        }
    }
}

TEST_F(HistoryPrintTest, PrintsThroughThePrintDialogAndReadsBackAsText)
{
    addRow(QStringLiteral("5"), QStringLiteral("Lunch"), QString());
    addRow(QStringLiteral("5"), QStringLiteral("Ala Carte"),
           QStringLiteral("2:::A:*:Chips:*:1.50:::B:*:Crème brûlée:*:.75:::"));
    // The dialog's answer is queued before the click that asks for it; the same order holds for
    // the second print below.
    prompts->onPrintDialog(false);
    window->PrintHistory->click(); // cancelled: nothing, no message

    const QString pdf = documentsDir.filePath(QStringLiteral("history.pdf"));
    prompts->onPrintDialog(true, pdf);
    window->PrintHistory->click();
    ASSERT_TRUE(QFile::exists(pdf));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // The file's existence has been checked by now, so without the tool only the reading of its
    // text is left out.
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QProcess reader;
    // The layout option keeps the columns of a row on one text line, which the pattern at the end
    // relies on; the last argument sends the text to standard output.
    reader.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(reader.waitForFinished(30000));
    const QString text = QString::fromUtf8(reader.readAllStandardOutput());
    for (const char* expected : {"History", "Lincoln School", "5 Ann Lee", "Entries = 2", "Page 1",
                                 "YR/MO/DAY/HR/MIN", "Ala Carte", "Chips", "1.50"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << text;
    // Checked apart from the list above, because QLatin1String would read the UTF-8 bytes of the
    // accented letters as separate characters.
    EXPECT_TRUE(text.contains(QStringLiteral("Crème brûlée"))) << text;
    EXPECT_TRUE(text.contains(QRegularExpression(
        QStringLiteral(R"(5\s+2022-04-07 12:00:00\s+Lunch\s+1\.00\s+6\.50\s+2022-04-07)"))))
        << text;
}

} // namespace
