// The List Wizard's printed reports: the Print Report menus and their dispatch, column lists
// with their total, the master family list, label and barcode sheets, letters and the custom
// dump, drawn on the recording painter and printed to PDF through the dialogs.

#include "ListsFixture.h"

#include "common/Dates.h"
#include "common/QZM.h"
#include "common/RecordingGraphics.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Two routes lead to the same reports. Most tests put made-up rows in the list with fill, call the
// window's report methods directly and check text, position and page on a RecordingGraphics. The
// PDF tests go through the menus and queued dialog answers instead, and read the file back with
// outside tools. Column lists and the master family list pass through App's Work table: a Stuff
// method writes the lines and returns their count, then ReportBody draws them. Labels, letters and
// the custom dump are drawn straight from the window's list. The printer offsets, school name and
// Work table belong to App, so a test sets what it needs before it draws.
class ListsReportsTest : public ListsFixture {
protected:
    // A list row: ID, names, balance and type; the other cells as given.
    static QStringList row(const QString& id, const QString& last, const QString& first,
                           const QString& balance, const QString& type = QStringLiteral("S"),
                           std::initializer_list<std::pair<int, QString>> more = {})
    {
        QStringList cells(KVB::kListColumns, QString());
        cells[0] = id;
        cells[1] = last;
        cells[2] = first;
        cells[3] = balance;
        cells[14] = type;
        // Extra cells go in last, so a pair for one of the columns set above would replace that
        // value.
        for (const auto& [column, text] : more)
            cells[column] = text;
        return cells;
    }
    static void fill(Lists& w, const std::vector<QStringList>& rows)
    {
        // Emptying the list first lets one test call fill again without rows of the earlier case
        // staying behind.
        w.STable->DeleteAllRows();
        for (const QStringList& cells : rows)
            w.STable->AddRow(cells);
    }
    // The texts on a page, in the order drawn.
    static QStringList texts(const RecordingGraphics& g, int page = 0)
    {
        QStringList out;
        for (const Drawn& d : g.drawn) {
            // Page 0 stands for the whole report. Pictures are skipped, so the glyphs of a barcode
            // add nothing to the result.
            if (d.kind == Drawn::Text && (page == 0 || d.page == page))
                out << d.text;
        }
        return out;
    }
    // Sets the printer adjustment that the drawing code adds to each position. Tests run with 0
    // and 20 to show that a layout moves as a whole.
    void offsets(qint64 h, qint64 v)
    {
        app().Horizontal = h;
        app().Verticle = v;
    }
    // The text of a printed PDF, as pdftotext reads it back.
    static QString pdfText(const QString& path)
    {
        QProcess reader;
        // The final "-" sends the text to standard output, and -layout keeps the columns of the
        // page side by side.
        reader.start(QStringLiteral("pdftotext"),
                     {QStringLiteral("-layout"), path, QStringLiteral("-")});
        // An EXPECT is used because ASSERT macros can't be used in a function that returns a
        // value. After a timeout the text read so far is still returned, and the caller's checks
        // fail on it.
        EXPECT_TRUE(reader.waitForFinished(30000));
        return QString::fromUtf8(reader.readAllStandardOutput());
    }
    static bool havePdfText()
    {
        return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
    }
    QString pdfPath(const QString& name) const { return QDir(documentsDir.path()).filePath(name); }
};

TEST_F(ListsReportsTest, TheMenusFitTheKindOfList)
{
    Lists& w = open();
    // Reads the menu anew at each call, with a separator shown as "-", so that the order and the
    // grouping are compared in one list.
    const auto items = [&w] {
        QStringList rows;
        for (qint64 r = 0; r < w.BtnPrintReport->RowCount(); ++r)
            rows << (w.BtnPrintReport->IsSeparator(r) ? QStringLiteral("-")
                                                      : w.BtnPrintReport->RowText(r));
        return rows;
    };
    // The search has to run before the menu is read, because it is the family list that brings the
    // family items.
    choose(w.BtnFamilySearch, QStringLiteral("Show All Families"));
    EXPECT_EQ(items(),
              QStringList({"Alpha/Numeric/Balances", "Alpha/Numeric/No Balances",
                           "Alpha/Numeric/Phone List", "Alpha/Numeric/PIN",
                           "Numeric/Balances/No Names", "-", "2/Page Message", "3/Page Message",
                           "Email Message", "-", "Master Family List", "Family List with Tracks"}));
    // "Email Message" prints nothing and asks nothing.
    choose(w.BtnPrintReport, QStringLiteral("Email Message"));
    // The button goes back to its title after a choice and does not keep the text of the chosen
    // row.
    EXPECT_EQ(w.BtnPrintReport->Caption(), QStringLiteral("Print Report"));
    EXPECT_EQ(w.BtnSpecial->RowCount(), 6);
    EXPECT_EQ(w.BtnLagels->RowCount(), 3);
}

TEST_F(ListsReportsTest, ColumnListsLineUpTheirColumnsAndTotal)
{
    Lists& w = open();
    w.Display->setText(QStringLiteral("All Students"));
    // The two numbers are the arguments of StuffWork: list columns counted from one, with 0 for
    // none. So 9 is cell 8, the phone, and 17 is cell 16, the PIN. A second value of 4 prints the
    // balance and asks for the total. The pair 5, 5 is special: it puts the balance right after
    // the ID, with no name and no total, although 5 alone means the teacher in cell 4.
    struct Case {
        const char* item;
        qint64 first;
        qint64 second;
        QStringList line; // columns 1 to 4 of the first line
    };
    // The third balance is empty and counts as zero: 12.50 - 2.25 + 0 = 10.25. The names in
    // capitals are stored in Work as they are; ReportBody is what changes their case.
    fill(w, {row("12", "SMITH", "MARY ANN", "12.50", "S",
                 {{4, "Jones"}, {5, "F"}, {6, "2"}, {8, "555-0101"}, {16, "4321"}, {17, "7"}}),
             row("13", "Lee", "Al", "-2.25"), row("14", "Ng", "Bo", "")});
    const Case cases[] = {
        {"Alpha/Numeric/Balances", 0, 4, {"12", "SMITH, MARY ANN", "", "12.50"}},
        {"Alpha/Numeric/No Balances", 0, 0, {"12", "SMITH, MARY ANN", "", ""}},
        {"Alpha/Numeric/Phone List", 9, 0, {"12", "SMITH, MARY ANN", "555-0101", ""}},
        {"Alpha/Numeric/PIN", 17, 0, {"12", "SMITH, MARY ANN", "4321", ""}},
        {"Alpha/Numeric/Family ID", 18, 0, {"12", "SMITH, MARY ANN", "7", ""}},
        {"Numeric/Balances/No Names", 5, 5, {"12", "12.50", "", ""}},
        {"4 Col Status/Balances", 6, 4, {"12", "SMITH, MARY ANN", "F", "12.50"}},
        {"4 Col Teacher/Balances", 5, 4, {"12", "SMITH, MARY ANN", "Jones", "12.50"}},
        {"4 Col Track/Balances", 7, 4, {"12", "SMITH, MARY ANN", "2", "12.50"}},
        {"3 Col Status/No Balances", 6, 0, {"12", "SMITH, MARY ANN", "F", ""}},
        {"3 Col Teacher/No Balances", 5, 0, {"12", "SMITH, MARY ANN", "Jones", ""}},
        {"3 Col Track/No Balances", 7, 0, {"12", "SMITH, MARY ANN", "2", ""}},
    };
    for (const Case& c : cases) {
        // Each item runs its own column list; a cancelled printer dialog leaves the lines.
        app().Work[3000][1] = QStringLiteral("left over");
        // The answer must be queued before the choice, because the dialog opens while the menu
        // item runs.
        prompts->onPrintDialog(false);
        choose(w.BtnPrintReport, QLatin1String(c.item));
        const auto& line = app().Work[1];
        EXPECT_EQ(QStringList({line[1], line[2], line[3], line[4]}), c.line) << c.item;
        // The text planted far below the last line must be gone, which shows that the whole table
        // is cleared and not just the rows written.
        EXPECT_EQ(app().Work[3000][1], QString()) << c.item;
        const bool total = c.second == 4;
        EXPECT_EQ(app().Work[6][1],
                  total ? QStringLiteral("TOTAL LIST BALANCE = $10.25") : QString())
            << c.item;
        // Calling StuffWork directly with the pair gives the same count as the menu's report, and
        // does so on a table that is already filled.
        EXPECT_EQ(w.StuffWork(c.first, c.second), total ? 6 : 3) << c.item;
    }
    // The list's title comes from Display, which was set by hand because no search ran here.
    EXPECT_EQ(app().ReportName, QStringLiteral(" -- All Students"));

    // Totals are summed to the cent.
    const std::pair<QStringList, QString> totals[] = {
        {{"0.10", "0.20", "-0.30"}, QString()},
        {{"-10.25"}, QStringLiteral("TOTAL LIST BALANCE = -$10.25")},
        {{"0.5 credit", "x", ".25"}, QStringLiteral("TOTAL LIST BALANCE = $0.75")},
        {{}, QString()},
    };
    // In binary fractions 0.10 + 0.20 - 0.30 leaves a tiny remainder, so without rounding to the
    // cent a total would be printed for a list that comes to zero. Text after a number is ignored
    // and a balance with no number counts as zero: 0.5 + 0 + 0.25 = 0.75.
    for (const auto& [balances, expected] : totals) {
        std::vector<QStringList> rows;
        for (const QString& balance : balances)
            rows.push_back(
                row(QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("B"), balance));
        fill(w, rows);
        const qint64 lines = w.StuffWork(0, 4);
        // A zero total adds no lines at all, not even the two blank ones, so the count is then
        // just the number of rows. The empty list follows the same rule and gives 0.
        EXPECT_EQ(lines, expected.isEmpty() ? balances.size() : balances.size() + 3)
            << expected.toStdString();
        // This is the line where a total would stand. For a zero sum it must be empty, also when
        // the case before it had written a total.
        EXPECT_EQ(app().Work[size_t(balances.size() + 3)][1], expected);
    }
}

TEST_F(ListsReportsTest, AFullFirstPagePutsTheTotalOnPageTwo)
{
    Lists& w = open();
    std::vector<QStringList> rows;
    // The first page holds 105 lines: 1 to 52 on the left and 53 to 105 on the right. One row for
    // each place leaves no room for the total.
    for (int i = 1; i <= 105; ++i)
        rows.push_back(row(QString::number(i), QStringLiteral("SMITH"), QStringLiteral("MARY ANN"),
                           QStringLiteral("1.00")));
    fill(w, rows);
    app().SchoolName = QStringLiteral("Elm School");
    for (const qint64 offset : {0, 20}) {
        offsets(offset, offset);
        const qint64 lines = w.StuffWork(0, 4);
        ASSERT_EQ(lines, 108);
        RecordingGraphics g;
        // The line count and the entry count are passed separately: 108 lines include two blanks
        // and the total, while "Entries" must show the 105 rows.
        app().ReportBody(g, lines, w.STable->ListCount());
        int onFirstPage = 0;
        for (const Drawn& d : g.drawn)
            onFirstPage += d.page == 1 && d.text == QStringLiteral("Smith, Mary Ann");
        EXPECT_EQ(onFirstPage, 105);
        const Drawn* total = g.find(QStringLiteral("TOTAL LIST BALANCE = $105.00"));
        ASSERT_NE(total, nullptr);
        EXPECT_EQ(total->page, 2);
        EXPECT_EQ(total->x, 10 + offset);
        EXPECT_EQ(total->y, 78 + 24 + offset); // two blank lines above it
        const Drawn* entries = g.find(QStringLiteral("Entries = 105"));
        ASSERT_NE(entries, nullptr);
        EXPECT_EQ(entries->x, 400 + offset);
        // The 53rd line starts the right column.
        const Drawn* firstRight = g.find(QStringLiteral("53"));
        ASSERT_NE(firstRight, nullptr);
        EXPECT_EQ(firstRight->x, 290 + offset);
        EXPECT_EQ(firstRight->y, 78 + offset);
    }
}

TEST_F(ListsReportsTest, ListsLongerThanTheReportTablePrintWhole)
{
    Lists& w = open();
    std::vector<QStringList> rows;
    for (int i = 1; i <= 4100; ++i)
        rows.push_back(row(QString::number(i), QStringLiteral("A"), QStringLiteral("B"),
                           QStringLiteral("0.01")));
    fill(w, rows);
    // 4100 rows, two blank lines and the total make 4103. The cents add up to 4100 x 0.01 = 41.00.
    const qint64 lines = w.StuffWork(0, 4);
    ASSERT_EQ(lines, 4103);
    RecordingGraphics g;
    app().ReportBody(g, lines, 4100);
    EXPECT_NE(g.find(QStringLiteral("4100")), nullptr);
    EXPECT_NE(g.find(QStringLiteral("TOTAL LIST BALANCE = $41.00")), nullptr);
    // A shorter report afterwards keeps nothing of it.
    fill(w, {row("1", "A", "B", "")});
    EXPECT_EQ(w.StuffWork(0, 0), 1);
    // Whatever room the long list took, the next report must find the table at its usual size and
    // with no old text in it.
    EXPECT_EQ(app().Work.size(), size_t(App::kWorkRows));
    EXPECT_EQ(app().Work[4000][1], QString());
}

TEST_F(ListsReportsTest, ColumnListsPrintToPdfAndCancelQuietly)
{
    // The check reads the PDF with an outside tool, so a machine without that tool skips the test
    // and does not fail it.
    if (!havePdfText())
        GTEST_SKIP() << "pdftotext is not installed";
    Lists& w = open();
    choose(w.BtnStudentSearch, QStringLiteral("Show All Students"));
    app().SchoolName = QStringLiteral("Elm School");
    const QString pdf = pdfPath(QStringLiteral("balances.pdf"));
    prompts->onPrintDialog(false);
    choose(w.BtnPrintReport, QStringLiteral("Alpha/Numeric/Balances"));
    EXPECT_FALSE(QFileInfo::exists(pdf));
    // Accepting the dialog with a path sends the pages to that file. The cancelled run before it
    // shows that the file comes from this run.
    prompts->onPrintDialog(true, pdf);
    choose(w.BtnPrintReport, QStringLiteral("Alpha/Numeric/Balances"));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Elm School"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Adams, Ann")));
    // 12.50 + 0 - 0.50 - 5.01 - 5.00
    EXPECT_TRUE(text.contains(QStringLiteral("TOTAL LIST BALANCE = $1.99")));
    EXPECT_EQ(w.BtnPrintReport->Caption(), QStringLiteral("Print Report"));
}

TEST_F(ListsReportsTest, TheMasterFamilyListShowsEachFamilysOwnMembers)
{
    // The text holds a count and then the member IDs, with colons between. 555 is no student, so
    // it must get no line and must not end the reading before 9.
    exec(QStringLiteral("Update Families set Students = '3:10:555:9' where FamilyID = 7"));
    exec(QStringLiteral("Update Students set Track = 2 where ID = 10"));
    // Baker on track 2 gets the name "Blue". Cole on track 9 and Diaz on track 3, whose name is
    // empty, show how a track without a name prints as blank.
    exec(QStringLiteral("Update Students set Track = 9 where ID = 9"));
    app().Tracks[2] = QStringLiteral("Blue");
    app().Tracks[3] = QString();
    Lists& w = open();
    // The rows are filled in by hand, so no search has switched the window to its family menus.
    // The choices further down need them.
    w.ReportsFamily();
    fill(w, {row("7", "Baker", "Pat", "-12.50", "F"),
             row("99", "Gone", "Gus", "0", "F"),       // no longer stored
             row("100", "Adams", "Ann", "12.50", "S"), // a student row on a family menu
             row("8", "Diaz", "Dee", "20", "F")});
    for (const bool tracks : {false, true}) {
        w.TrackFlag = tracks;
        // Seven lines come back: one for each of the four rows, two for Baker's members and one
        // for Diaz's. Family 99 keeps its line from the list although it has no members to look
        // up.
        const qint64 n = w.StuffFamilyWork();
        QStringList lines;
        for (qint64 i = 1; i <= n; ++i) {
            const auto& l = app().Work[size_t(i)];
            lines << l[1] + QLatin1Char('|') + l[2] + QLatin1Char('|') + l[3];
        }
        const QString blue = tracks ? QStringLiteral("Blue") : QString();
        EXPECT_EQ(lines, QStringList({"7|Baker, Pat|", "10|     Baker, Bo|" + blue,
                                      "9|     Cole, Cy|", "99|Gone, Gus|", "100|Adams, Ann|",
                                      "8|Diaz, Dee|", "101|     Diaz, Di|"}));
    }
    EXPECT_EQ(app().ReportName, QStringLiteral("Master Family List"));

    // Family lines are bold, members plain and indented; the count is of every line.
    RecordingGraphics g;
    // Draws the lines that the last pass of the loop left in Work, so it must come before the menu
    // choices below, which fill the table again.
    app().ReportBody(g, 7, 7);
    EXPECT_TRUE(g.find(QStringLiteral("7"))->bold);
    EXPECT_FALSE(g.find(QStringLiteral("10"))->bold);
    EXPECT_NE(g.find(QStringLiteral("Entries = 7")), nullptr);
    EXPECT_NE(g.find(QStringLiteral("     Baker, Bo")), nullptr);

    // Both items make the same report and differ in TrackFlag. Choosing the plain list second
    // shows that it clears the flag and does not just leave it.
    prompts->onPrintDialog(false);
    choose(w.BtnPrintReport, QStringLiteral("Family List with Tracks"));
    EXPECT_TRUE(w.TrackFlag);
    prompts->onPrintDialog(false);
    choose(w.BtnPrintReport, QStringLiteral("Master Family List"));
    EXPECT_FALSE(w.TrackFlag);
}

TEST_F(ListsReportsTest, LabelsFillColumnsDownThenAcrossThirtyToASheet)
{
    Lists& w = open();
    app().SchoolName = QStringLiteral("Elm");
    std::vector<QStringList> rows;
    // Label k carries the ID 100 + k, so the place of a number on the sheet can be read from the
    // ID.
    for (int i = 1; i <= 31; ++i)
        rows.push_back(row(QString::number(100 + i), QStringLiteral("Lee"), QStringLiteral("Al"),
                           QStringLiteral("-1.50"), QStringLiteral("S"),
                           {{4, "Jones"}, {16, "77" + QString::number(i)}}));
    fill(w, rows);
    // The date is passed in, so the expected text does not depend on the day of the run.
    const QDate day(2022, 4, 7);
    for (const qint64 offset : {0, 20}) {
        offsets(offset, offset);
        RecordingGraphics g;
        // The paper's edge lies 18 to the left of and above the drawing origin. That gives the
        // start of the labels: -18 + 20 = 2 across and -18 + 47 = 29 down.
        g.left = -18;
        g.top = -18;
        w.DrawLabels(g, QStringLiteral("Account Info Labels"), QString(), day);
        // Origin: 20 and 47 in from the paper's edges.
        const qint64 left = 2, top = 29;
        // Finds the first drawing of a text and takes the offset off, so the same numbers serve
        // both passes. A missing text gives -1 three times, which fails the comparison without a
        // crash.
        const auto at = [&](const QString& value) {
            for (const Drawn& d : g.drawn) {
                if (d.text == value)
                    return std::make_tuple(d.x - offset, d.y - offset, d.page);
            }
            return std::make_tuple(qint64(-1), qint64(-1), -1);
        };
        // Label k's value "Account#" line is at (x + 20, y - 13).
        EXPECT_EQ(at(QStringLiteral("101--Elm")), std::make_tuple(left + 16 + 20, top - 13, 1));
        // The tenth label is nine steps of 72 below the first: 29 + 648 - 13 = 664. The eleventh
        // starts the next column at the top, and the thirty-first opens page 2.
        EXPECT_EQ(at(QStringLiteral("110--Elm")),
                  std::make_tuple(left + 16 + 20, top + 72 * 9 - 13, 1));
        EXPECT_EQ(at(QStringLiteral("111--Elm")), std::make_tuple(left + 216 + 20, top - 13, 1));
        EXPECT_EQ(at(QStringLiteral("121--Elm")), std::make_tuple(left + 414 + 20, top - 13, 1));
        EXPECT_EQ(at(QStringLiteral("131--Elm")), std::make_tuple(left + 16 + 20, top - 13, 2));
        // The five lines 11.5 apart, cut toward zero; captions end at x + 16.
        EXPECT_EQ(at(QStringLiteral("Al Lee")), std::make_tuple(left + 36, top - 2, 1));
        // Counted from the account line at 29 - 13 = 16, the next lines fall at 27.5, 39, 50.5 and
        // 62, which are drawn at 27, 39, 50 and 62.
        EXPECT_EQ(at(QStringLiteral("Jones")), std::make_tuple(left + 36, top + 10, 1));
        EXPECT_EQ(at(Dates::shortDate(day)), std::make_tuple(left + 36, top + 21, 1));
        EXPECT_EQ(at(QStringLiteral("-1.50")), std::make_tuple(left + 36, top + 33, 1));
        // Captions are right-aligned: start plus width comes to 2 + 32 = 34, which leaves a gap of
        // 4 before the values at 38.
        const Drawn* caption = g.find(QStringLiteral("Balance:"));
        EXPECT_EQ(caption->x - offset + qint64(g.textWidth(QStringLiteral("Balance:"))),
                  left + 16 + 16);
        EXPECT_EQ(caption->size, 9);
    }

    offsets(0, 0);
    RecordingGraphics pins;
    w.DrawLabels(pins, QStringLiteral("Account Info Labels with PIN"), QString(), day);
    EXPECT_EQ(pins.count(QStringLiteral("PIN:")), 31);
    EXPECT_NE(pins.find(QStringLiteral("7731")), nullptr);
    // With the PIN chosen, the teacher no longer appears on the label.
    EXPECT_EQ(pins.find(QStringLiteral("Jones")), nullptr);

    // Thirty rows fill one sheet exactly.
    fill(w, std::vector<QStringList>(rows.begin(), rows.begin() + 30));
    RecordingGraphics sheet;
    w.DrawLabels(sheet, QStringLiteral("Account Info Labels"), QString(), day);
    // A new page may start only when another label follows; otherwise a full sheet would be
    // followed by an empty one.
    EXPECT_EQ(sheet.page, 1);
}

TEST_F(ListsReportsTest, MailingAndBarcodeLabelsCarryTheirLines)
{
    Lists& w = open();
    app().SchoolName = QStringLiteral("Elm School");
    offsets(20, 20);
    fill(w, {row("1043", "Lee", "Al", "0", "S",
                 {{4, "Jones"}, {9, "1 Main St"}, {10, "Troy"}, {11, "NY"}, {12, "12180"}}),
             row("7", "Baker", "Pat", "0", "F")});
    RecordingGraphics mail;
    w.DrawLabels(mail, QStringLiteral("Mailing Labels"), QStringLiteral("Spring"), QDate());
    // A row without an address still draws its lines: an empty street, and a last line made of
    // just the two spaces between the empty city, state and zip.
    EXPECT_EQ(texts(mail), QStringList({"Spring", "Al Lee", "1 Main St", "Troy NY 12180", "Spring",
                                        "Pat Baker", "", "  "}));
    const Drawn* name = mail.find(QStringLiteral("Al Lee"));
    // The sum is the origin 20, the column's 16, 20 back to the left for mailing text, and the
    // offset 20, which gives 36.
    EXPECT_EQ(name->x, 20 + 16 - 20 + 20);
    EXPECT_EQ(name->y, 47 + 1 + 20);
    EXPECT_EQ(name->size, 10);

    RecordingGraphics bars;
    w.DrawLabels(bars, QStringLiteral("Barcodes"), QString(), QDate());
    // The school and the first name are put in capitals while the teacher and the last name stay
    // as they are. Without a teacher the two dashes remain.
    EXPECT_EQ(texts(bars), QStringList({"ELM SCHOOL--Jones", "AL Lee    #1043", "ELM SCHOOL--",
                                        "PAT Baker    #7"}));
    const Drawn* school = bars.find(QStringLiteral("ELM SCHOOL--Jones"));
    const qint64 x = 20 + 16;
    // The line is centred on x + 50. Its width is cut to a whole number before it is halved, and
    // the result is cut again, so the test has to round in the same order.
    EXPECT_EQ(school->x, qint64(x + 50 - std::floor(bars.textWidth(school->text)) / 2) + 20);
    EXPECT_EQ(school->y, 47 - 15 + 20);
    EXPECT_EQ(school->size, 7);
    // Bars: start glyph, four digits, stop glyph, from x + 30 - 7n plus the offsets.
    std::vector<qint64> glyphs;
    // The height 77 picks out pictures that belong to the first label's bars.
    for (const Drawn& d : bars.drawn) {
        if (d.kind == Drawn::Picture && d.y == 47 - 10 + 20 + 20)
            glyphs.push_back(d.x);
    }
    ASSERT_GE(glyphs.size(), 6u);
    // With four digits the start glyph is at 36 + 30 - 28 + 20 = 58. The stop glyph is the sixth
    // picture, 80 further on at 138, so a longer ID starts further left to stay centred.
    EXPECT_EQ(glyphs.front(), x + 30 - 28 + 20);
    EXPECT_EQ(glyphs.at(5), x + 30 - 28 + 20 + 80);
}

TEST_F(ListsReportsTest, LettersPrintThreeOrTwoToAPageWithTheWrappedMessage)
{
    Lists& w = open();
    app().SchoolName = QStringLiteral("Elm");
    const QString word = QStringLiteral("lunch ");
    exec(QStringLiteral("Delete from Message"));
    exec(QStringLiteral("Insert into Message (Notes) values (?)"),
         {QStringLiteral("Dear family,\r") + word.repeated(30).trimmed()});
    // Loads the message just stored. It must come after the insert and before DrawMessages, which
    // is called here without the menu.
    QZM::ReadMessage();
    std::vector<QStringList> rows;
    for (int i = 1; i <= 5; ++i)
        rows.push_back(row(QString::number(i), QStringLiteral("Lee"), QStringLiteral("Al"),
                           QStringLiteral("-3.00"), QStringLiteral("S"), {{4, "Jones"}}));
    fill(w, rows);
    const QDate day(2022, 4, 7);
    struct Case {
        int perPage;
        std::vector<std::pair<int, qint64>> pageAndOffset; // of letters 1 to 5
    };
    // Letters are 264 apart with three to a page and 400 apart with two. Letter 4 therefore starts
    // page 2 in the first case and is the second letter of page 2 in the other.
    const Case cases[] = {
        {3, {{1, 45}, {1, 309}, {1, 573}, {2, 45}, {2, 309}}},
        {2, {{1, 45}, {1, 445}, {2, 45}, {2, 445}, {3, 45}}},
    };
    for (const Case& c : cases) {
        for (const qint64 offset : {0, 20}) {
            offsets(offset, offset);
            RecordingGraphics g;
            g.left = -10;
            g.top = -12;
            w.DrawMessages(g, c.perPage, day);
            // The left edge of the text block is -10 + 62 = 52, and the first letter's base line
            // is -12 + 10 + 45 = 43. The offset is added separately.
            const qint64 X = -10 + 62;
            for (int k = 1; k <= 5; ++k) {
                const auto [page, at] = c.pageAndOffset[size_t(k - 1)];
                const qint64 Y = -12 + 10 + at;
                const QString account = QString::number(k) + QStringLiteral("--Elm");
                const Drawn* value = g.find(account);
                ASSERT_NE(value, nullptr);
                EXPECT_EQ(value->page, page) << c.perPage << " " << k;
                EXPECT_EQ(value->x, X + 50 + offset);
                EXPECT_EQ(value->y, Y - 13 + offset) << c.perPage << " " << k;
            }
            EXPECT_EQ(g.page, c.perPage == 3 ? 2 : 3);
            // Block lines 11.5 apart, cut; the date starts where "Date:" ends.
            const qint64 Y = -12 + 10 + 45 + offset;
            // Without an offset the account line is at 43 - 13 = 30. The name at 41.5 is drawn at
            // 41 and the balance, the fourth line, at 64.5 is drawn at 64. Letters put two spaces
            // between the names, where labels put one.
            EXPECT_EQ(g.find(QStringLiteral("Al  Lee"))->y, Y - 2);
            EXPECT_EQ(g.find(QStringLiteral("-3.00"))->y, Y + 21);
            const Drawn* date = g.find(Dates::shortDate(day));
            EXPECT_EQ(date->x, X + 350 + offset);
            const Drawn* dateLabel = g.find(QStringLiteral("Date:"));
            EXPECT_EQ(dateLabel->x + qint64(g.textWidth(QStringLiteral("Date:"))),
                      X + 350 + offset);
            // The message: its line end kept, the rest wrapped to 500 between words.
            const Drawn* first = g.find(QStringLiteral("Dear family,"));
            ASSERT_NE(first, nullptr);
            EXPECT_EQ(first->x, X - 15 + offset);
            EXPECT_EQ(first->y, Y + 56);
            QStringList wrapped;
            for (const Drawn& d : g.drawn) {
                // The height limit keeps to the first letter, since the next one on the page
                // begins at least 264 lower and carries the same message.
                if (d.page == 1 && d.text.startsWith(QLatin1String("lunch")) && d.y < Y + 200) {
                    wrapped << d.text;
                    EXPECT_LE(g.textWidth(d.text), 500.0);
                    // The size has already grown by this line, so the first wrapped line is
                    // expected 12 below "Dear family,", the second 24 below, and so on.
                    EXPECT_EQ(d.y, Y + 56 + 12 * wrapped.size());
                }
            }
            // Joining the lines with single spaces must give the text back, so no word is lost,
            // split or doubled at a break. The 30 words fall into lines of 14, 14 and 2.
            EXPECT_EQ(wrapped.join(QLatin1Char(' ')), word.repeated(30).trimmed());
            EXPECT_EQ(wrapped.size(), 3); // 14 words (83 characters) fit a line of 500
        }
    }
}

TEST_F(ListsReportsTest, LabelsAndLettersPrintToPdfAfterBothDialogs)
{
    if (!havePdfText())
        GTEST_SKIP() << "pdftotext is not installed";
    Lists& w = open();
    app().SchoolName = QStringLiteral("Elm School");
    choose(w.BtnStudentSearch, QStringLiteral("Show All Students"));
    // Cancel in either dialog prints nothing.
    prompts->onPageSetup(false);
    // Page setup comes first. When it is cancelled no print dialog follows, so only one answer is
    // queued here, and two are queued in the next step.
    w.BtnBarcodes->click();
    prompts->onPageSetup(true).onPrintDialog(false);
    choose(w.BtnLagels, QStringLiteral("Mailing Labels"));
    EXPECT_EQ(w.BtnLagels->Caption(), QStringLiteral("Labels"));

    const QString labels = pdfPath(QStringLiteral("labels.pdf"));
    prompts->onPageSetup(true).onPrintDialog(true, labels);
    choose(w.BtnLagels, QStringLiteral("Account Info Labels with PIN"));
    EXPECT_TRUE(pdfText(labels).contains(QStringLiteral("100--Elm School")));

    // The barcode sheet decodes as the listed IDs.
    if (!QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty() &&
        !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) {
        const QString sheet = pdfPath(QStringLiteral("barcodes.pdf"));
        prompts->onPageSetup(true).onPrintDialog(true, sheet);
        w.BtnBarcodes->click();
        // With -singlefile the tool adds ".png" to the given name and no page number, which gives
        // the file name read below.
        EXPECT_EQ(QProcess::execute(QStringLiteral("pdftoppm"),
                                    {QStringLiteral("-r"), QStringLiteral("300"),
                                     QStringLiteral("-gray"), QStringLiteral("-singlefile"),
                                     QStringLiteral("-png"), sheet, pdfPath("barcodes")}),
                  0);
        QProcess zbar;
        zbar.start(QStringLiteral("zbarimg"),
                   {QStringLiteral("--quiet"), QStringLiteral("--raw"), pdfPath("barcodes.png")});
        ASSERT_TRUE(zbar.waitForFinished(30000));
        QStringList codes = QString::fromUtf8(zbar.readAllStandardOutput()).split('\n');
        // The output ends with a line break, which leaves an empty entry after the split.
        codes.removeAll(QString());
        // The decoder may report the codes in another order than the list, so both sides are
        // sorted as text before they are compared.
        codes.sort();
        QStringList ids;
        for (int r = 0; r < w.STable->ListCount(); ++r)
            ids << w.STable->Cell(r, 0);
        ids.sort();
        EXPECT_EQ(codes, ids);
    }

    const QString letters = pdfPath(QStringLiteral("letters.pdf"));
    exec(QStringLiteral("Delete from Message"));
    exec(QStringLiteral("Insert into Message (Notes) values ('Please pay by Friday.')"));
    prompts->onPageSetup(true).onPrintDialog(true, letters);
    // This test does not call QZM::ReadMessage: the menu item has to pick up the stored message by
    // itself.
    choose(w.BtnPrintReport, QStringLiteral("2/Page Message"));
    const QString text = pdfText(letters);
    EXPECT_EQ(text.count(QStringLiteral("Please pay by Friday.")), 5);
    // pdftotext ends a page with a form feed, character 12. Five letters at two to a page need
    // three pages.
    EXPECT_EQ(text.count(QChar(12)), 3); // three pages
}

TEST_F(ListsReportsTest, TheCustomDumpFitsTheChosenColumnsInListOrder)
{
    Lists& w = open();
    app().SchoolName = QStringLiteral("Elm");
    offsets(0, 0);
    std::vector<QStringList> rows;
    for (int i = 1; i <= 53; ++i)
        rows.push_back(row(QString::number(i), QStringLiteral("Lee"), QStringLiteral("Al"),
                           QStringLiteral("-1.00"), QStringLiteral("S"), {{12, "12180"}}));
    // One long name in the first row sets the width of the last-name column for the whole dump.
    rows[0][1] = QStringLiteral("Longername");
    fill(w, rows);
    w.RepField[0]->setCurrentIndex(10); // Zip
    w.RepField[1]->setCurrentIndex(1);  // Balance
    // Must run after the fields are chosen and before the dump is drawn, so that it works from the
    // new choices.
    w.FigureColumns();
    RecordingGraphics g;
    w.DrawCustomDump(g, QDateTime(QDate(2022, 4, 7), QTime(9, 0)));
    QStringList firstLine;
    std::vector<qint64> xs;
    for (const Drawn& d : g.drawn) {
        if (d.y == 78 && d.page == 1) {
            firstLine << d.text;
            xs.push_back(d.x);
        }
    }
    // The zip was chosen before the balance, yet the balance is printed first, as in the list. The
    // ID and the names are printed without being chosen.
    EXPECT_EQ(firstLine, QStringList({"1", "Longername", "Al", "-1.00", "12180"}));
    // ID cells are at most "53" wide (12.6 cut to 12), plus 8.
    EXPECT_EQ(xs, std::vector<qint64>({0, 20, 20 + 60 + 8, 88 + 12 + 8, 108 + 30 + 8}));
    EXPECT_EQ(g.page, 2);
    EXPECT_EQ(g.find(QStringLiteral("53"))->page, 2);
    EXPECT_EQ(g.count(QStringLiteral("Page 2")), 1);
    // The entry count belongs to the whole dump, so it is printed once and not on both pages.
    EXPECT_EQ(g.count(QStringLiteral("Entries = 53")), 1);
}

} // namespace
