// The monthly roster: its build from the analysis grid, the roster window, the printed
// general-information page and roster pages, and the preview.

#include "store/ApplicationFixture.h"

#include "applications/ApplicationAnalyze.h"
#include "applications/ApplicationRoster.h"
#include "applications/ApplicationRosterReport.h"
#include "common/RecordingGraphics.h"
#include "common/Windows.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

// Drives the analysis and roster windows through their own controls and checks the resulting rows,
// the drawn positions and the printed text. Most tests seed the store, let build() choose status,
// range and month in the analysis window, and then read the roster window that this opens. Drawing
// goes to a RecordingGraphics, so pages can be compared text by text without a printer. The
// general-information page also looks at the analysis window while it is open, so the order of
// building, choosing a track and closing matters. The paging test skips the store and hands its
// rows straight to the roster.
class ApplicationRosterTest : public ApplicationFixture {
protected:
    // The analysis window with the grid of 2021-2022, its roster built for a month.
    ApplicationRoster* build(const char* month, int status = 0, bool currentOnly = false)
    {
        // Status and range are set before the month is triggered, because the trigger builds the
        // roster from what the window shows at that moment.
        ApplicationAnalyze* analysis = ApplicationAnalyze::instance();
        analysis->PoPReportStatus->setCurrentIndex(status);
        (currentOnly ? analysis->RBCurrent : analysis->RBBoth)->setChecked(true);
        // The month is found by its menu text, so the argument must match exactly, as "MAR" does.
        // Without a match nothing is triggered, and the find below returns a roster opened earlier
        // or null.
        for (QAction* item : analysis->BtnReportMonth->menu()->actions()) {
            if (item->text() == QLatin1String(month))
                item->trigger();
        }
        return Windows::find<ApplicationRoster>();
    }

    // Joins the seven columns before "Select" with bars. A cell without an item counts as empty
    // text, so a row with no change date ends in a bar.
    static QStringList rows(const ApplicationRoster& roster)
    {
        QStringList all;
        const ReportDataListBox& list = *roster.PrintableListBox;
        for (int r = 0; r < list.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < 7; ++c)
                cells << (list.item(r, c) ? list.item(r, c)->text() : QString());
            all << cells.join(QLatin1Char('|'));
        }
        return all;
    }

    // Qt destroys an object passed to deleteLater when its DeferredDelete event is delivered.
    // Sending those events here makes a closed window disappear before the test looks for it.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Texts drawn on a page, in order, as "text@x,y".
    static QStringList drawnTexts(const RecordingGraphics& g, int page)
    {
        // Drawing order is kept, which lets tests cut out a part of the page by index with mid().
        QStringList texts;
        for (const Drawn& d : g.drawn) {
            if (d.kind == Drawn::Text && d.page == page)
                texts << QStringLiteral("%1@%2,%3").arg(d.text).arg(d.x).arg(d.y);
        }
        return texts;
    }
};

// Columns are name, teacher, grade, status, method, certification date and change date. Brook has
// two rows, F for February and R for March, after a change on 2022-03-10. 999 has no student
// behind it, so its number takes the place of the name, and teacher and grade are empty. Later
// checks pick rows by index, so the order matters.
const QStringList kMarch = {
    "Avery, Kid|Ms. Park|03|F|INCOME|2021-09-01|",
    "Brook, Kid|Mr. Oak|05|F|DC|2021-09-01|2022-03-10",
    "Brook, Kid|Mr. Oak|05|R|DC|2021-09-01|2022-03-10",
    "Cole, Kid|Ms. Park|03|R|CATEGORICALLY|2020-10-01|2022-03-05",
    "999|||R|INCOME|2021-10-01|",
    "Finn, Kid|Ms. Park|03|F|INCOME|2021-12-01|",
};

TEST_F(ApplicationRosterTest, MarchRosterOfFreeAndReducedWithThePreviousMonth)
{
    seedRoster();
    ApplicationRoster* roster = build("MAR");
    ASSERT_NE(roster, nullptr);
    EXPECT_TRUE(roster->isVisible());
    EXPECT_EQ(roster->windowTitle(), QStringLiteral("Application Roster"));
    EXPECT_EQ(rows(*roster), kMarch);
    EXPECT_EQ(roster->ReportName->text(),
              QStringLiteral("Free and Reduced Report for March, 2022 Current and Previous Month"));
    EXPECT_EQ(app().ReportName,
              QStringLiteral("Student Roster for Free and Reduced \u2014 March, 2022"));
    // March falls in the second half of the school year 2021-2022 and so takes 2022. The day part
    // is 00, as the field names a month and not a date.
    EXPECT_EQ(ApplicationAnalyze::instance()->EFWhen->text(), QStringLiteral("2022-03-00"));
    // Three F rows are Avery, Brook and Finn; three R rows are Brook, Cole and 999. Brook counts
    // under both, and a lower-case status letter is accepted.
    EXPECT_EQ(roster->Enrolled(QStringLiteral("F")), 3);
    EXPECT_EQ(roster->Enrolled(QStringLiteral("r")), 3);
    EXPECT_EQ(prompts->beeps, 0);

    // The same month again replaces the rows rather than adding a second copy.
    build("MAR");
    EXPECT_EQ(rows(*roster), kMarch);

    // Current month only: Brook is listed once, under his March status.
    build("MAR", 0, true);
    // With the previous month left out, Brook's February F row goes and the R row of March stays.
    EXPECT_EQ(rows(*roster).filter(QStringLiteral("Brook")),
              QStringList({"Brook, Kid|Mr. Oak|05|R|DC|2021-09-01|2022-03-10"}));

    // The free roster still lists, by the previous month, those who were reduced in it.
    build("MAR", 1);
    EXPECT_EQ(roster->ReportName->text(),
              QStringLiteral("Free Report for March, 2022 Current and Previous Month"));
    EXPECT_EQ(app().ReportName, QStringLiteral("Student Roster for Free  \u2014 March, 2022"));
    // Rows 0, 1, 4 and 5 remain: Brook's R row and Cole's drop out, while 999 stays although its
    // row shows R.
    EXPECT_EQ(rows(*roster), QStringList({kMarch[0], kMarch[1], kMarch[4], kMarch[5]}));
    // The end of the title follows the chosen range, independently of the status.
    build("MAR", 1, true);
    EXPECT_EQ(roster->ReportName->text(),
              QStringLiteral("Free Report for March, 2022 Current Month Only"));
}

TEST_F(ApplicationRosterTest, DecemberAndJulyTakeTheirYearsAndNeighbours)
{
    seedRoster();
    // Compared with March, Cole has no row at all and Brook still shows INCOME and no change date.
    // Finn is listed because the entry of 2021-12-01 lies inside the month.
    ApplicationRoster* roster = build("DEC");
    // December belongs to the first half of the school year, so it takes 2021 where March took
    // 2022.
    EXPECT_EQ(ApplicationAnalyze::instance()->EFWhen->text(), QStringLiteral("2021-12-00"));
    EXPECT_EQ(roster->ReportName->text(),
              QStringLiteral("Free and Reduced Report for December, 2021 Current and Previous "
                             "Month"));
    // Limited to the end of December: Brook's March change is not seen yet.
    EXPECT_EQ(rows(*roster), QStringList({"Avery, Kid|Ms. Park|03|F|INCOME|2021-09-01|",
                                          "Brook, Kid|Mr. Oak|05|F|INCOME|2021-09-01|",
                                          "999|||R|INCOME|2021-10-01|",
                                          "Finn, Kid|Ms. Park|03|F|INCOME|2021-12-01|"}));

    // July has no previous month; no one has a July entry here.
    roster = build("JUL");
    EXPECT_EQ(ApplicationAnalyze::instance()->EFWhen->text(), QStringLiteral("2021-07-00"));
    // A month without entries still gives a roster window, with no rows in it.
    EXPECT_EQ(roster->PrintableListBox->rowCount(), 0);
    // The title goes by the chosen range, so it says "Previous Month" even for July, the first
    // month of the school year.
    EXPECT_EQ(roster->ReportName->text(),
              QStringLiteral("Free and Reduced Report for July, 2021 Current and Previous Month"));
}

TEST_F(ApplicationRosterTest, GeneralInformationPageFiguresAndPlaces)
{
    seedRoster();
    ApplicationRoster* roster = build("MAR");
    RecordingGraphics g;
    // The moment is passed in, so the Date and Time lines can be predicted. The expected texts use
    // the same Dates helpers and need not spell out a format.
    roster->drawGeneralInformation(g, QDateTime(QDate(2022, 4, 15), QTime(9, 5)));
    const QStringList texts = drawnTexts(g, 1);
    // Right-aligned values end at x + 100 plus the offset: "3" is 6 units wide here.
    const QStringList expected = {
        "FREE AND REDUCED REPORT FOR MARCH, 2022 CURRENT AND PREVIOUS MONTH@40,45",
        "Maple Grove Elementary@40,62",
        "12 School Lane@40,74",
        "Springfield, IL 62701@40,86",
        "217-555-0100@40,98",
        "Date: " + Dates::shortDate(QDate(2022, 4, 15)) + "@320,62",
        "Time: " + Dates::shortTime(QTime(9, 5)) + "@320,74",
        "School Nutrition Program General Information@40,135",
        "Number of Children Approved to Receive Free Meals:@40,150",
        "3@334,150",
        "Number of Children Approved to Receive Reduced Meals:@40,162",
        "3@334,162",
        "National Platewell Program@40,197",
        "Authorized Sites Participating:@40,212",
        "1@334,212",
        "Enrollment:*@40,224",
        "7@334,224",
        "Number Operating Days:@40,236",
        "2@334,236",
        "Free Meals Served:@40,248",
        "79@328,248",
        "Reduced Priced Meals Served:@40,260",
        "29@328,260",
        "Full Paid Meals Served:@40,272",
        "65@328,272",
        "Total Meals Served:@40,284",
        "173@322,284",
        "National School Breakfast Program@40,337",
        "Authorized Sites Participating:@40,352",
        "1@334,352",
        "Enrollment:*@40,364",
        "7@334,364",
        "Number Operating Days:@40,376",
        "1@334,376",
        "Free Meals Served:@40,388",
        "20@328,388",
        "Reduced Priced Meals Served:@40,400",
        "6@334,400",
        "Full Paid Meals Served:@40,412",
        "9@334,412",
        "Total Meals Served:@40,424",
        "35@328,424",
        "*Enrollment figure is based on when report was printed@40,602",
    };
    // Compares texts, positions and order together. Values share the right edge 340: "3" starts at
    // 334, "79" at 328 and "173" at 322. The totals are sums of the three lines above them: 79 +
    // 29 + 65 = 173 and 20 + 6 + 9 = 35.
    EXPECT_EQ(texts, expected);
    QStringList lines;
    for (const Drawn& d : g.drawn) {
        if (d.kind == Drawn::Line)
            lines << QStringLiteral("%1,%2-%3,%4").arg(d.x).arg(d.y).arg(d.x2).arg(d.y2);
    }
    // Three rules of the same width, from x 20 to 520, separate the sections of the page.
    EXPECT_EQ(lines, QStringList({"20,118-520,118", "20,180-520,180", "20,320-520,320"}));
    EXPECT_TRUE(g.find(QStringLiteral("School Nutrition Program General Information"))->bold);
    EXPECT_FALSE(g.find(QStringLiteral("Free Meals Served:"))->bold);

    // The track chosen now in the open analysis window counts.
    app().trackYesNo = true;
    // The roster is not built again here. Changing the selection in the open analysis window is
    // enough to change the figures of the next drawing.
    ApplicationAnalyze* analysis = ApplicationAnalyze::instance();
    analysis->POPGroup->addItem(QStringLiteral("2-West"));
    analysis->POPGroup->setCurrentIndex(analysis->POPGroup->count() - 1);
    RecordingGraphics track2;
    roster->drawGeneralInformation(track2, Dates::now());
    // Index 16 is the lunch enrollment value, after the heading, the approved counts and the site
    // count. For this track it is 2 instead of 7, with one operating day instead of two and 10
    // free meals instead of 79.
    EXPECT_EQ(
        drawnTexts(track2, 1).mid(16, 10),
        QStringList({"2@334,224", "Number Operating Days:@40,236", "1@334,236",
                     "Free Meals Served:@40,248", "10@328,248",
                     "Reduced Priced Meals Served:@40,260", "0@334,260",
                     "Full Paid Meals Served:@40,272", "5@334,272", "Total Meals Served:@40,284"}));

    // Once the analysis window is closed, the roster keeps its month and the build's track.
    analysis->close();
    // Without this the closed window could still be found, and the drawing below would not test
    // the case of a missing analysis window.
    settle();
    RecordingGraphics closed;
    roster->drawGeneralInformation(closed, Dates::now());
    EXPECT_EQ(Windows::find<ApplicationAnalyze>(), nullptr);
    EXPECT_EQ(roster->printGroup(), QStringLiteral("0"));
    // Index 19 is the lunch label "Free Meals Served:". Its value is 79 again, as on the first
    // page, and not the 10 of the track chosen after the build.
    EXPECT_EQ(drawnTexts(closed, 1).mid(19, 2),
              QStringList({"Free Meals Served:@40,248", "79@328,248"}));
}

TEST_F(ApplicationRosterTest, RosterPagesRepeatTheirHeadingAndNumberThePages)
{
    // No store and no analysis window are needed: the roster takes a ready Build, which gives
    // exact control over the number of rows.
    ApplicationRoster* roster = ApplicationRoster::instance();
    ApplicationRoster::Build many;
    // Numbers are padded to two digits, giving "Student 00" to "Student 39".
    for (int i = 0; i < 40; ++i)
        many.rows.push_back({QStringLiteral("Student %1").arg(i, 2, 10, QLatin1Char('0')),
                             "Ms. Park", "03", "F", "INCOME", "2021-09-01", ""});
    many.reportName = QStringLiteral("Student Roster for Free \u2014 March, 2022");
    roster->setRoster(many);

    ApplicationRosterReport report;
    report.title = many.reportName;
    report.runDate = QDate(2022, 4, 15);
    RecordingGraphics g;
    // Letter paper: a 63-point heading, 20 points a row, a 24-point footer band: 35 rows.
    report.print(*roster->PrintableListBox, g, 792);
    // 792 - 63 - 24 leaves 705 points, room for 35 rows of 20. Rows 00 to 34 fill the first page
    // and 35 to 39 go to the second. The headings, title and run date must therefore be counted
    // twice.
    EXPECT_EQ(g.page, 2);
    EXPECT_EQ(g.count(QStringLiteral("Cert Date")), 2);
    EXPECT_EQ(g.count(QStringLiteral("Change Date")), 2);
    EXPECT_EQ(g.count(many.reportName), 2);
    EXPECT_EQ(g.count(Dates::shortDate(QDate(2022, 4, 15))), 2);
    const Drawn* name = g.find(QStringLiteral("Student 34"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->page, 1);
    EXPECT_EQ(g.find(QStringLiteral("Student 35"))->page, 2);
    // The first row of the second page sits at the height of the first row of page one, so the
    // repeated heading takes the same space.
    EXPECT_EQ(g.find(QStringLiteral("Student 35"))->y, g.find(QStringLiteral("Student 00"))->y);
    // Positions are inches times 72, rounded to whole points: 0.24 * 72 = 17.28 gives 17.
    EXPECT_EQ(g.find(QStringLiteral("Student 00"))->x, 17); // 0.24 inch
    // The page number is drawn as a text of its own, so it is looked for by its exact text and
    // page. Grades such as "03" cannot be mistaken for it.
    const Drawn* page2 = nullptr;
    for (const Drawn& d : g.drawn) {
        if (d.kind == Drawn::Text && d.text == QLatin1String("2") && d.page == 2)
            page2 = &d;
    }
    ASSERT_NE(page2, nullptr);
    EXPECT_EQ(page2->x, 554); // 7.69 inches
    // The status is centred in its 0.25-inch box: 3.82 + (0.25 - width) / 2 inches.
    EXPECT_EQ(g.find(QStringLiteral("F"))->x, qint64(std::lround(3.82 * 72 + (18 - 6.6) / 2)));

    // An empty roster is one page of headings.
    roster->setRoster({});
    // The same report object prints again, so the page count has to start afresh. With no rows,
    // the headings are still drawn once.
    RecordingGraphics empty;
    report.print(*roster->PrintableListBox, empty, 792);
    EXPECT_EQ(empty.page, 1);
    EXPECT_EQ(empty.count(QStringLiteral("Select")), 1);
}

TEST_F(ApplicationRosterTest, PrintPutsBothPartsOnPaperAsText)
{
    seedRoster();
    ApplicationRoster* roster = build("MAR");
    const QString pdf = programFile(QStringLiteral("roster.pdf"));

    // Cancelling either dialog prints nothing.
    prompts->onPageSetup(false);
    // Page setup comes first. When it is refused, the print dialog is not reached, so no answer is
    // prepared for it.
    QTest::mouseClick(roster->PrintButton, Qt::LeftButton);
    prompts->onPageSetup(true).onPrintDialog(false);
    QTest::mouseClick(roster->PrintButton, Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(pdf));

    // The prepared answer to the print dialog carries a file path, which sends the output to a PDF
    // that can be read back.
    prompts->onPageSetup(true).onPrintDialog(true, pdf);
    QTest::mouseClick(roster->PrintButton, Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(pdf));

    // Reading the PDF needs an outside tool. Where it is missing the rest is skipped, but the
    // cancelling and the creation of the file have been checked by then.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QProcess reader;
    // "-layout" keeps the cells of a table row on one text line, which the line checks rely on;
    // "-" writes to standard output.
    reader.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(reader.waitForFinished(30000));
    const QString text = QString::fromUtf8(reader.readAllStandardOutput());
    // pdftotext ends a page with a form feed, character 12, so splitting there gives one string
    // per page and an empty one at the end.
    const QStringList pages = text.split(QChar(12));
    ASSERT_GE(pages.size(), 2);
    // Returns the first line starting with the given text, with runs of blanks reduced to one, or
    // an empty string when there is none. Column gaps therefore do not affect the comparisons.
    const auto line = [](const QString& page, const QString& start) {
        for (const QString& l : page.split(QLatin1Char('\n'))) {
            if (l.trimmed().startsWith(start))
                return l.simplified();
        }
        return QString();
    };
    const QString info = pages.at(0);
    EXPECT_TRUE(info.contains(
        QStringLiteral("FREE AND REDUCED REPORT FOR MARCH, 2022 CURRENT AND PREVIOUS MONTH")));
    EXPECT_TRUE(info.contains(QStringLiteral("School Nutrition Program General Information")));
    EXPECT_EQ(line(info, "Number of Children Approved to Receive Free"),
              QStringLiteral("Number of Children Approved to Receive Free Meals: 3"));
    EXPECT_EQ(line(info, "Number of Children Approved to Receive Reduced"),
              QStringLiteral("Number of Children Approved to Receive Reduced Meals: 3"));
    // The label occurs in both meal sections. The first match is the lunch total, 173, not the
    // breakfast total, 35.
    EXPECT_EQ(line(info, "Total Meals Served"), QStringLiteral("Total Meals Served: 173"));
    EXPECT_EQ(line(info, "Reduced Priced"), QStringLiteral("Reduced Priced Meals Served: 29"));
    EXPECT_TRUE(info.contains(QStringLiteral("National School Breakfast Program")));
    // The roster's column headings must not appear here: the two parts start on separate pages.
    EXPECT_FALSE(info.contains(QStringLiteral("Cert Date")));

    const QString roll = pages.at(1);
    EXPECT_TRUE(roll.contains(QStringLiteral("Student Roster for Free and Reduced")));
    EXPECT_EQ(line(roll, "Name"),
              QStringLiteral("Name Teacher Grade Status Method Cert Date Change Date Select"));
    EXPECT_EQ(line(roll, "Avery"), QStringLiteral("Avery, Kid Ms. Park 03 F INCOME 2021-09-01"));
    // A method wider than its column runs out of it on both sides, whole.
    EXPECT_TRUE(line(roll, "Cole").contains(QStringLiteral("R CATEGORICALLY")));
    EXPECT_TRUE(line(roll, "Cole").endsWith(QStringLiteral("2022-03-05")));
    // The empty teacher and grade cells vanish when the blanks are reduced, so the status follows
    // the number directly.
    EXPECT_EQ(line(roll, "999"), QStringLiteral("999 R INCOME 2021-10-01"));
    EXPECT_TRUE(line(roll, "Page").startsWith(QStringLiteral("Page 1")));
}

TEST_F(ApplicationRosterTest, PreviewShowsTheRosterPages)
{
    seedRoster();
    ApplicationRoster* roster = build("MAR");
    ASSERT_TRUE(roster->PrintPreviewButton->isVisible());
    QTest::mouseClick(roster->PrintPreviewButton, Qt::LeftButton);
    ReportWindow* preview = nullptr;
    // The click returns no window, so the preview is looked up by type among the top-level
    // widgets.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<ReportWindow*>(w))
            preview = found;
    }
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    // Grabbing renders the window into an image, so its painting code runs before the page label
    // is read.
    preview->grab();
    EXPECT_EQ(preview->PageLabel->text(), QStringLiteral("Page 1 of 1"));
    EXPECT_TRUE(roster->isVisible());
}

} // namespace
