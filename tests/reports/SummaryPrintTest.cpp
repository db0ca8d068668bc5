// The summary printouts through a recording painter: the meal summary's paging, totals and
// track page, the deposit layout, and the Money Summary's figures and balances.

#include "SummariesFixture.h"

#include <QFile>
#include <QPageLayout>
#include <QPrinter>

#include <tuple>

namespace {

class SummaryPrintTest : public SummariesTest {
protected:
    void SetUp() override
    {
        SummariesTest::SetUp();
        Printing::setPageSink(&page);
    }
    void addDays(const QString& type, int count)
    {
        for (int day = 0; day < count; ++day)
            addSummary(type, QStringLiteral("2024-03-%1").arg(day % 28 + 1, 2, 10, QChar('0')),
                       {"", "", "", "", "1"}, "0.50");
    }
    // The printable height of a landscape page of the default paper.
    static double printableHeight()
    {
        QPrinter printer;
        printer.setPageOrientation(QPageLayout::Landscape);
        return printer.pageLayout().paintRect(QPageLayout::Point).height();
    }
    RecordingGraphics page;
};

TEST_F(SummaryPrintTest, MealSummaryPagesAtFortyOneThenFortyTwoRows)
{
    // Rows, pages of day rows, and where the last row stands.
    const std::tuple<int, int, qint64> cases[] = {
        {41, 1, 533}, {42, 2, 93}, {83, 2, 544}, {84, 3, 93}};
    for (const auto& [rows, pages, lastY] : cases) {
        exec(QStringLiteral("DELETE FROM Summaries"));
        addDays(QStringLiteral("L"), rows);
        page = RecordingGraphics();
        SummariesWnd* w = open();
        prompts->onPrintDialog(true);
        w->Search->click();
        w->PrintSummary->click();
        int lastRowPage = 0;
        qint64 y = 0;
        for (const Drawn& d : page.drawn) {
            if (d.text.startsWith(QStringLiteral("2024-03-"))) {
                lastRowPage = d.page;
                y = d.y - 20;
            }
        }
        EXPECT_EQ(lastRowPage, pages) << rows;
        EXPECT_EQ(y, lastY) << rows;
        const Drawn* totals = page.find(QStringLiteral("TOTALS"));
        ASSERT_NE(totals, nullptr);
        // The closing lines stay on the paper: on the last row's page when they fit there.
        const bool fits = double(lastY + 11 + 30 + 20) <= printableHeight();
        EXPECT_EQ(totals->page, fits ? pages : pages + 1) << rows;
        EXPECT_EQ(totals->y - 20, fits ? lastY + 26 : 108) << rows;
        if (!fits) {
            EXPECT_EQ(line(page, totals->page, 45), QStringList{"Lunch Summary Report"});
        }
        w->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(SummaryPrintTest, MealSummaryHeadingLinesAndTrackPage)
{
    app().trackYesNo = true;
    app().Tracks[2] = QStringLiteral("Blue");
    addSummary("L", "2024-03-04", {"", "", "", "", "12", "3", "0", "4", "", "", "1", "", "2"}, "0",
               2);
    addSummary("L", "2024-03-04", {"2", "0", "", "", "12", "3", "0", "4", "", "", "1", "", "2"},
               "0");
    addStudent(1, QStringLiteral("F"), 0);
    SummariesWnd* w = open();
    w->Search->click();
    prompts->onPrintDialog(true);
    w->PrintSummary->click();

    EXPECT_EQ(line(page, 1, 45), QStringList{"Lunch Summary Report -- All Entries"});
    EXPECT_EQ(line(page, 1, 57),
              QStringList{"Lincoln" + QString(50, ' ') + "FOR PERIOD: March, 2024"});
    EXPECT_TRUE(line(page, 1, 69).at(0).startsWith("Printed on: "));
    EXPECT_EQ(line(page, 1, 113), QStringList({"2024-03-04", "2", "12", "3", "4", "1", "2", ".00"}))
        << "zero cells are left blank, the money column never";
    EXPECT_EQ(line(page, 1, 139), QStringList({"TOTALS", "2", "12", "3", "4", "1", "2", ".00"}));
    EXPECT_EQ(line(page, 1, 154).at(0),
              "Enrollment Figures" + QString(16, ' ') +
                  QStringList({"F-1", "R-0", "R2-0", "P1-0", "P2-0", "P3-0", "A-0"})
                      .join(QString(5, ' ')));

    // A past month's enrollment is today's, and the printout says so.
    page = RecordingGraphics();
    addSummary("L", "2024-02-05", {"", "", "", "", "1"}, "0");
    choose(w, "Lunch", "February");
    w->Search->click();
    prompts->onPrintDialog(true);
    w->PrintSummary->click();
    EXPECT_EQ(line(page, 1, 154).at(0),
              "Enrollment Figures as of " + Dates::longDate(QDate(2024, 3, 15)) + QString(16, ' ') +
                  QStringList({"F-1", "R-0", "R2-0", "P1-0", "P2-0", "P3-0", "A-0"})
                      .join(QString(5, ' ')));
    page = RecordingGraphics();
    choose(w, "Lunch", "March");
    w->Search->click();
    prompts->onPrintDialog(true);
    w->PrintSummary->click();

    // The track page: seven lines for tracks 0 to 6, track 2's figures under its name.
    EXPECT_EQ(line(page, 2, 81), QStringList{"Page 2"});
    EXPECT_EQ(line(page, 2, 113), QStringList({"12", "3", "4", "1", "2"}))
        << "track 0, the whole reports, has no name";
    EXPECT_EQ(line(page, 2, 143), QStringList({"Blue", "12", "3", "4", "1", "2"}));
    const Drawn* blue = page.find(QStringLiteral("Blue"));
    EXPECT_EQ(blue->y - 20, 123);
}

TEST_F(SummaryPrintTest, EmptyListBeepsAndACancelledDialogPrintsNothing)
{
    SummariesWnd* w = open();
    w->PrintSummary->click();
    EXPECT_EQ(prompts->beeps, 2);
    addSummary("L", "2024-03-04", {"1"});
    w->Search->click();
    prompts->onPrintDialog(false);
    w->PrintSummary->click();
    EXPECT_TRUE(page.drawn.empty());
    EXPECT_EQ(prompts->beeps, 2);
}

TEST_F(SummaryPrintTest, PrintingLoadsTheChosenPeriodFirst)
{
    addSummary("L", "2024-03-04", {"", "", "", "", "1"});
    addSummary("D", "2024-02-04", {"", "", "", "", "5"}, "0", 0);
    SummariesWnd* w = open();
    w->Search->click();
    choose(w, "Deposit", "February");
    prompts->onPrintDialog(true);
    w->PrintSummary->click();
    EXPECT_EQ(line(page, 1, 45), QStringList{"DEPOSIT SUMMARY REPORT"});
    EXPECT_EQ(line(page, 1, 113).at(0), QStringLiteral("2024-02-04"));
    EXPECT_EQ(w->Result[6]->text(), QStringLiteral("5.00"));
}

TEST_F(SummaryPrintTest, DepositSummaryLayout)
{
    addSummary("D", "2024-03-04",
               {"", "", "", "", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "", "55"}, "11");
    addSummary("D", "2024-03-05", {}, "");
    SummariesWnd* w = open();
    choose(w, "Deposit", "March");
    w->Search->click();
    prompts->onPrintDialog(true);
    w->PrintSummary->click();
    EXPECT_TRUE(line(page, 1, 69).at(0).contains("  ")) << "date and time";
    // Each amount ends at its column's x + 100; "AC" before "Total".
    const std::pair<const char*, qint64> ends[] = {
        {"1.00", 20}, {"10.00", 515}, {"11.00", 570}, {"55.00", 633}};
    for (const auto& [text, x] : ends) {
        const Drawn* d = page.find(QLatin1String(text));
        ASSERT_NE(d, nullptr) << text;
        EXPECT_EQ(d->x - 20 + qint64(page.textWidth(QLatin1String(text))), x + 100) << text;
        EXPECT_EQ(d->y - 20, 93);
    }
    EXPECT_EQ(line(page, 1, 124).size(), 13) << "an empty row prints its zeros";
    EXPECT_EQ(line(page, 1, 124).at(1), QStringLiteral(".00"));
    EXPECT_EQ(line(page, 1, 150).at(0), QStringLiteral("TOTALS"));
}

TEST_F(SummaryPrintTest, MoneySummarySetsDepositsAgainstPricedMeals)
{
    setPref(101, "2.50"); // lunch, free
    setPref(104, "3.00"); // lunch, pay 1
    setPref(124, "0.40"); // milk, pay 1
    setPref(121, "9.99"); // milk, free: never used
    addSummary("L", "2024-03-04", {"", "", "", "", "2", "", "", "1", "", "", "", "", "", "5"},
               "1.25");
    addSummary("D", "2024-03-04", {"", "", "", "", "10", "", "", "4"}, "0");
    addStudent(1, QStringLiteral("F"), 10);
    addStudent(2, QStringLiteral("F"), -2.5);
    addStudent(3, QStringLiteral("F"), 0);
    addStudent(4, QStringLiteral("X"), 50);
    SummariesWnd* w = open();
    choose(w, "All", "March");
    prompts->onPrintDialog(true);
    w->MoneySummary->click();

    EXPECT_EQ(line(page, 1, 30), QStringList{"Money Summary"});
    // Free: 10.00 deposited, 2 lunches at 2.50; milk: 5 at the pay-1 price.
    EXPECT_EQ(line(page, 1, 118), QStringList({"Free", "10.00", "-5.00", ".00", ".00", "5.00"}));
    EXPECT_EQ(line(page, 1, 154), QStringList({"Pay 1", "4.00", "-3.00", ".00", ".00", "1.00"}));
    EXPECT_EQ(line(page, 1, 226), QStringList({"Milk", ".00", "-2.00", ".00", ".00", "-2.00"}));
    EXPECT_EQ(line(page, 1, 238),
              QStringList({"Ala Carte", ".00", "-1.25", ".00", ".00", "-1.25"}));
    EXPECT_EQ(line(page, 1, 272), QStringList({"TOTALS", "14.00", "-11.25", ".00", ".00", "2.75"}));
    // Balances: the worked example.
    EXPECT_EQ(line(page, 1, 372), QStringList({"Free", "3", "1", "-2.50", "1", "10.00"}));
    EXPECT_EQ(line(page, 1, 384), QStringList({"Reduced", "0", "0", ".00", "0", ".00"}));
    EXPECT_EQ(line(page, 1, 492), QStringList({"TOTALS", "3", "1", "-2.50", "1", "10.00"}));
    EXPECT_EQ(line(page, 1, 516), QStringList({"NET TOTAL STUDENT MONEY", "7.50"}));
    EXPECT_EQ(page.find(QStringLiteral("FAMILY ACCOUNTS")), nullptr);

    page = RecordingGraphics();
    app().FamilyBalance = true;
    exec("INSERT INTO Families (First, Last, Status, Family_Amt) VALUES ('A','B','R',-4)");
    prompts->onPrintDialog(true);
    w->MoneySummary->click();
    EXPECT_EQ(line(page, 1, 608), QStringList({"Reduced", "1", "1", "-4.00", "0", ".00"}));
    EXPECT_EQ(line(page, 1, 738), QStringList({"NET TOTAL FAMILY MONEY", "-4.00"}));

    // Families made in the Family Manager have no status: they count on a row of their own.
    page = RecordingGraphics();
    exec("INSERT INTO Families (First, Last, Status, Family_Amt) VALUES ('C','D','',-11)");
    exec("INSERT INTO Families (First, Last, Family_Amt) VALUES ('E','F',-4.25)");
    exec("INSERT INTO Families (First, Last, Status, Family_Amt) VALUES ('G','H','X',3)");
    prompts->onPrintDialog(true);
    w->MoneySummary->click();
    EXPECT_EQ(line(page, 1, 704), QStringList({"Other", "3", "2", "-15.25", "1", "3.00"}));
    EXPECT_EQ(line(page, 1, 716), QStringList({"TOTALS", "4", "3", "-19.25", "1", "3.00"}));
    EXPECT_EQ(line(page, 1, 738), QStringList({"NET TOTAL FAMILY MONEY", "-16.25"}));
    EXPECT_EQ(line(page, 1, 492), QStringList({"TOTALS", "3", "1", "-2.50", "1", "10.00"}))
        << "a student of no such status stays out of the student table";
}

// A past month: its meals at what they were charged, and plain words for what is of today.
TEST_F(SummaryPrintTest, MoneySummaryTakesWhatMealsWereChargedAndNamesWhatIsOfToday)
{
    setPref(104, "3.00"); // lunch, pay 1, now
    setPref(124, "0.40"); // milk, pay 1, now
    app().trackYesNo = true;
    app().TrackNo[1] = 1;
    app().Tracks[1] = QStringLiteral("Blue");
    // 30 Pay 1 lunches charged 2.50 and 2 milks .40; its track 1 share; a row of an older
    // program, which kept no charge.
    addSummary("L", "2024-02-05", {"", "", "", "", "", "", "", "30", "", "", "", "", "", "2"}, "0",
               0, " ", "0:0:0:75:0:0:0:0:0:0.8");
    addSummary("L", "2024-02-05", {"", "", "", "", "", "", "", "30"}, "0", 1, " ",
               "0:0:0:75:0:0:0:0:0:0");
    addSummary("L", "2024-02-06", {"", "", "", "", "", "", "", "1"}, "0");
    SummariesWnd* w = open();
    choose(w, "All", "February");
    prompts->onPrintDialog(true);
    w->MoneySummary->click();
    EXPECT_EQ(line(page, 1, 154), QStringList({"Pay 1", ".00", "-78.00", ".00", ".00", "-78.00"}));
    EXPECT_EQ(line(page, 1, 226), QStringList({"Milk", ".00", "-.80", ".00", ".00", "-.80"}));
    EXPECT_EQ(line(page, 1, 296), QStringList({"Priced at today's prices: the meals of 1 summary "
                                               "row whose charges could not be found."}));
    EXPECT_EQ(line(page, 1, 320),
              QStringList({"The account balances below are as of " +
                           Dates::longDate(QDate(2024, 3, 15)) + ", not of the period."}));

    // Track 1 alone: its share as charged.
    page = RecordingGraphics();
    w->Track->setCurrentText(QStringLiteral("1 - Blue"));
    prompts->onPrintDialog(true);
    w->MoneySummary->click();
    EXPECT_EQ(line(page, 1, 154), QStringList({"Pay 1", ".00", "-75.00", ".00", ".00", "-75.00"}));
    EXPECT_TRUE(line(page, 1, 296).isEmpty());

    // This month's balances are today's: nothing more is said.
    page = RecordingGraphics();
    choose(w, "All", "March");
    prompts->onPrintDialog(true);
    w->MoneySummary->click();
    EXPECT_TRUE(line(page, 1, 320).isEmpty());
}

// Rows written before rows kept their charges are priced from the History rows of their day
// where those tell what each meal cost; only the others are at today's prices, and counted.
TEST_F(SummaryPrintTest, MoneySummaryPricesRowsThatKeptNoChargeFromTheirDaysHistory)
{
    setPref(102, "0.40"); // now: reduced and R2 lunch .40, Pay 1 3.00, Pay 3 3.50, milk .40
    setPref(103, "0.40");
    setPref(104, "3.00");
    setPref(106, "3.50");
    setPref(124, "0.40");
    app().trackYesNo = true;
    app().TrackNo[1] = 1;
    app().Tracks[1] = QStringLiteral("Blue");
    const auto charged = [this](const char* trans, const char* letter, const char* amount,
                                const char* day) {
        exec(QStringLiteral("INSERT INTO History (Amount, HistoryID, Trans, TransDate, "
                            "Eligibility) VALUES (?, 7, ?, ?, ?)"),
             {amount, trans, day, letter});
    };
    // 5 February: 1 free, 1 reduced, 1 R2 and 2 Pay 1 lunches (on track 1) and 2 milks at two
    // prices; a family's side of a charge is no meal of its own.
    addSummary("L", "2024-02-05", {"", "", "", "", "1", "1", "1", "2", "", "", "", "", "", "2"});
    addSummary("L", "2024-02-05", {"", "", "", "", "", "", "", "2"}, "0", 1);
    const std::tuple<const char*, const char*, const char*> fifth[] = {
        {"L", "F", "0"},    {"L", "R", ".35"},      {"L", "R", ".35"}, {"L", "P", "2.50"},
        {"L", "P", "2.50"}, {"L--Ann", "", "2.50"}, {"M", "P", ".40"}, {"M", "F", ".25"}};
    for (const auto& [trans, letter, amount] : fifth)
        charged(trans, letter, amount, "2024-02-05");
    // 6 February: a Pay 1 breakfast and a Pay 1 lunch, each at its own price.
    addSummary("B", "2024-02-06", {"", "", "", "", "", "", "", "1"});
    addSummary("L", "2024-02-06", {"", "", "", "", "", "", "", "1"});
    charged("B", "P", "1.50", "2024-02-06");
    charged("L", "P", "2.50", "2024-02-06");
    // 7 February: Pay 1 and Pay 3 at two prices under the one letter History keeps.
    addSummary("L", "2024-02-07", {"", "", "", "", "", "", "", "1", "", "1"});
    charged("L", "P", "2.50", "2024-02-07");
    charged("L", "P", "3.25", "2024-02-07");
    // 8 February: its History was cleared.
    addSummary("L", "2024-02-08", {"", "", "", "", "", "", "", "1"});

    SummariesWnd* w = open();
    choose(w, "All", "February");
    prompts->onPrintDialog(true);
    w->MoneySummary->click();
    EXPECT_EQ(line(page, 1, 130), QStringList({"Reduced", ".00", "-.35", ".00", ".00", "-.35"}));
    EXPECT_EQ(line(page, 1, 142), QStringList({"R-2", ".00", "-.35", ".00", ".00", "-.35"}));
    // 5.00 and 2.50 as charged; 7 and 8 February at today's 3.00.
    EXPECT_EQ(line(page, 1, 154),
              QStringList({"Pay 1", ".00", "-13.50", "-1.50", ".00", "-15.00"}));
    EXPECT_EQ(line(page, 1, 178), QStringList({"Pay 3", ".00", "-3.50", ".00", ".00", "-3.50"}));
    EXPECT_EQ(line(page, 1, 226), QStringList({"Milk", ".00", "-.65", ".00", ".00", "-.65"}));
    EXPECT_EQ(line(page, 1, 296), QStringList({"Priced at today's prices: the meals of 2 summary "
                                               "rows whose charges could not be found."}));

    // Track 1's share of 5 February, at what each of its meals cost that day.
    page = RecordingGraphics();
    w->Track->setCurrentText(QStringLiteral("1 - Blue"));
    prompts->onPrintDialog(true);
    w->MoneySummary->click();
    EXPECT_EQ(line(page, 1, 154), QStringList({"Pay 1", ".00", "-5.00", ".00", ".00", "-5.00"}));
    EXPECT_TRUE(line(page, 1, 296).isEmpty());
}

TEST_F(SummaryPrintTest, MoneySummaryOfTheSchoolYearIsTheSumOfItsMonths)
{
    setPref(101, "2.00");
    addSummary("L", "2023-09-04", {"", "", "", "", "2"});
    addSummary("L", "2024-03-04", {"", "", "", "", "3"});
    addSummary("D", "2023-10-04", {"", "", "", "", "7"});
    addSummary("D", "2024-05-04", {"", "", "", "", "1"});
    SummariesWnd* w = open();
    choose(w, "All", "Entire School Year", "2023");
    prompts->onPrintDialog(true);
    w->MoneySummary->click();
    EXPECT_EQ(line(page, 1, 118), QStringList({"Free", "8.00", "-10.00", ".00", ".00", "-2.00"}));
    EXPECT_EQ(line(page, 1, 42).at(0),
              "Lincoln" + QString(50, ' ') + "FOR PERIOD: Entire School Year, 2023");
}

// Prints a real PDF and reads it back as text.
TEST_F(SummariesTest, MealSummaryPrintsToPdf)
{
    addSummary("L", "2024-03-04", {"1", "", "", "", "12", "3"}, "2.50");
    SummariesWnd* w = open();
    w->Search->click();
    const QString pdf = documentsDir.filePath(QStringLiteral("summary.pdf"));
    prompts->onPrintDialog(true, pdf);
    w->PrintSummary->click();
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("%PDF"));
    if (qEnvironmentVariableIsSet("PLATEWELL_KEEP_OUTPUT")) {
        QFile::copy(pdf, qEnvironmentVariable("PLATEWELL_KEEP_OUTPUT") + "/summary.pdf");
        w->grab().save(qEnvironmentVariable("PLATEWELL_KEEP_OUTPUT") + "/summaries.png");
    }
}

// The Money Summary and the track page as printed: the PDFs read back as text.
TEST_F(SummariesTest, MoneySummaryAndTrackPageReadBackFromPdf)
{
    setPref(101, "2.50"); // lunch, free
    setPref(124, "0.40"); // milk, pay 1
    app().trackYesNo = true;
    app().Tracks[2] = QStringLiteral("Blue");
    addSummary("L", "2024-03-04", {"", "", "", "", "2", "", "", "", "", "", "", "", "", "5"},
               "1.25");
    addSummary("L", "2024-03-05", {"", "", "", "", "-1"}, "0", 0, "Counted twice");
    addSummary("L", "2024-03-06", {"", "", "", "", "4", "3"}, "0", 2);
    addSummary("D", "2024-03-04",
               {" ", " ", " ", " ", ".10", "", "", "", "", "", "", "", "", "", "0", ".10"});
    addSummary("D", "2024-03-05",
               {" ", " ", " ", " ", ".10", "", "", "", "", "", "", "", "", "", "0", ".10"});
    addSummary("D", "2024-03-06",
               {" ", " ", " ", " ", ".10", "", "", "", "", "", "", "", "", "", "0", ".10"});
    SummariesWnd* w = open();
    const auto printed = [&](QPushButton* button, const QString& name) {
        const QString pdf = documentsDir.filePath(name);
        prompts->onPrintDialog(true, pdf);
        button->click();
        QStringList lines;
        for (const QString& line : pdfText(pdf).split(QLatin1Char('\n')))
            lines << line.simplified();
        if (qEnvironmentVariableIsSet("PLATEWELL_KEEP_OUTPUT"))
            QFile::copy(pdf, qEnvironmentVariable("PLATEWELL_KEEP_OUTPUT") + "/" + name);
        return lines;
    };

    choose(w, "All", "March");
    w->Search->click();
    const QStringList money = printed(w->MoneySummary, QStringLiteral("money.pdf"));
    // Free: .30 deposited against one lunch (2 - 1) at 2.50; milk 5 at .40.
    EXPECT_TRUE(money.contains("Free .30 -2.50 .00 .00 -2.20")) << money.join('\n').toStdString();
    EXPECT_TRUE(money.contains("Milk .00 -2.00 .00 .00 -2.00"));
    EXPECT_TRUE(money.contains("Ala Carte .00 -1.25 .00 .00 -1.25"));
    EXPECT_TRUE(money.contains("TOTALS .30 -5.75 .00 .00 -5.45"));

    choose(w, "Lunch", "March");
    w->Search->click();
    const QStringList track = printed(w->PrintSummary, QStringLiteral("track.pdf"));
    EXPECT_TRUE(track.contains("TRACK FREE RED R-2 P1 P2 P3 AD GC GA"))
        << track.join('\n').toStdString();
    EXPECT_TRUE(track.contains("1")) << "track 0, which has no name";
    EXPECT_TRUE(track.contains("Blue 4 3"));
}

} // namespace
