// The summaries window: its popups at opening, the loading and totals of each type, the
// enrolment counts, the painting of adjustment rows, the hand-off to the adjustment window
// and the export.

#include "SummariesFixture.h"

#include "app/WorkWindows.h"
#include "common/Keyboard.h"
#include "reports/SummaryAdjustWnd.h"

#include <QFile>
#include <QFontDatabase>
#include <QLineEdit>
#include <QTest>

namespace {

// The popup's entries in their order, so that one comparison also catches an extra, missing or
// misplaced entry.
QStringList items(const QComboBox* popup)
{
    QStringList texts;
    for (int i = 0; i < popup->count(); ++i)
        texts << popup->itemText(i);
    return texts;
}

TEST_F(SummariesTest, OpensWithTheCurrentPeriodTracksAndEnrolment)
{
    // Tracks 2 and 5 are in use and the rest are not. The gap makes a track's number differ from
    // its row in the popup: row 2 is track 5.
    app().TrackNo[2] = 1;
    app().Tracks[2] = QStringLiteral("Blue");
    app().TrackNo[5] = 1;
    app().Tracks[5] = QStringLiteral("Red");
    // Three students carry a capital F, on track 1, on track 5 and on none, so the count over all
    // entries is F-3. The lower-case f is not counted, and CG must not slip in under F.
    addStudent(1, QStringLiteral("F"), 0, 1);
    addStudent(2, QStringLiteral("F"), 0, 5);
    addStudent(3, QStringLiteral("F"), 0);
    addStudent(4, QStringLiteral("f"), 0, 5);
    addStudent(5, QStringLiteral("CG"), 0, 5);

    // The launcher's and the menu's way: one window, opened once.
    QWidget* first = WorkWindows::fetch(QStringLiteral("SummariesWnd"));
    SummariesWnd* w = open();
    ASSERT_EQ(first, w);
    EXPECT_EQ(w->Month->currentText(), QStringLiteral("March"));
    // The years run from three before the current one to one after it.
    EXPECT_EQ(items(w->Year), QStringList({"2021", "2022", "2023", "2024", "2025"}));
    EXPECT_EQ(w->Year->currentText(), QStringLiteral("2024"));
    EXPECT_EQ(items(w->Track), QStringList({"All Entries", "2 - Blue", "5 - Red"}));
    EXPECT_TRUE(w->PrintSummary->isVisible());
    EXPECT_FALSE(w->MoneySummary->isVisible());
    EXPECT_FALSE(w->BevelButton2->isVisible());
    // Before the first search the total labels still show their column captions.
    EXPECT_EQ(totals(w).first(), QStringLiteral("FW"));
    EXPECT_EQ(w->EnrolledFree->text(), QStringLiteral("F-3"));
    EXPECT_EQ(w->EnrolledP3->text(), QStringLiteral("P3-0"));

    w->Track->setCurrentIndex(2);
    // On track 5 only student 2 has a capital F.
    EXPECT_EQ(w->EnrolledFree->text(), QStringLiteral("F-1"));
    w->Type->setCurrentText(QStringLiteral("All"));
    EXPECT_TRUE(w->MoneySummary->isVisible());
    EXPECT_FALSE(w->PrintSummary->isVisible());
    EXPECT_EQ(w->SumList->topLevelItemCount(), 0) << "choosing a type loads nothing";
}

// The footer's totals and enrolment counts stand side by side, none over the next (each fills
// its background, so one laid over another's end hides its last figures), and a count of
// four figures shows whole in the fonts of Debian's desktops, at the window's design size and
// grown to its screen.
TEST_F(SummariesTest, TheFootersCaptionsAndCountsShowWhole)
{
    // The fonts are loaded from fixed system paths, so the machine running the test needs these
    // font packages installed.
    const std::pair<const char*, const char*> faces[] = {
        {"DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
        {"Noto Sans", "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"},
        {"Liberation Sans", "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"},
    };
    // addApplicationFont returns -1 on failure. Stopping there matters, because Qt would otherwise
    // measure a substitute font and the width checks would prove nothing about the named one.
    for (const auto& [family, file] : faces)
        ASSERT_GE(QFontDatabase::addApplicationFont(QLatin1String(file)), 0) << file;
    SummariesWnd* w = open();
    std::vector<QLabel*> footer{w->EnrolledFree,  w->EnrolledReduced, w->EnrolledR2,
                                w->EnrolledP1,    w->EnrolledP2,      w->EnrolledP3,
                                w->EnrolledAdult, w->Label1};
    for (int column = 2; column <= 18; ++column)
        footer.push_back(w->Result[size_t(column)]);
    // Kept before any resizing, since the second pass is compared with it.
    const QSize design = w->size();
    // Grown as far as the screen allows: the window keeps to its screen.
    for (const QSize size : {design, QSize(1280, 984)}) {
        w->resize(size);
        // The resize takes effect on the labels through events, so these must run before any
        // geometry is read.
        QApplication::processEvents();
        SCOPED_TRACE(w->width());
        // If the screen kept the window near its design size, the second pass would merely repeat
        // the first, so growth of more than 50 pixels is required.
        if (size != design) {
            ASSERT_GT(w->width(), design.width() + 50);
        }
        // The inner loop starts after a, so each pair of the 25 labels is compared once and no
        // label with itself.
        for (size_t a = 0; a < footer.size(); ++a) {
            for (size_t b = a + 1; b < footer.size(); ++b)
                EXPECT_FALSE(footer[a]->geometry().intersects(footer[b]->geometry()))
                    << footer[a]->objectName().toStdString() << " "
                    << footer[b]->objectName().toStdString();
        }
        for (QLabel* count : {w->EnrolledFree, w->EnrolledReduced, w->EnrolledR2, w->EnrolledP1,
                              w->EnrolledP2, w->EnrolledP3, w->EnrolledAdult}) {
            // The part before the dash is kept and the number replaced, so F-0 is measured as
            // F-9999 and P3-0 as P3-9999.
            const QString text =
                count->text().section(QLatin1Char('-'), 0, 0) + QStringLiteral("-9999");
            for (const auto& [family, file] : faces) {
                QFont font = count->font();
                // Only the family changes; size and weight stay those of the label, so the
                // measured text is as large as the one shown.
                font.setFamilies({QLatin1String(family)});
                EXPECT_LE(QFontMetricsF(font).horizontalAdvance(text), count->width())
                    << text.toStdString() << " in " << family;
            }
        }
    }
}

TEST_F(SummariesTest, MonthRowFollowsTheSchoolYear)
{
    // The months are the ends of the school year's two parts, August to December and January to
    // July, where an error in turning a month into a popup row would show.
    const std::pair<int, const char*> cases[] = {
        {8, "August"}, {12, "December"}, {1, "January"}, {7, "July"}};
    for (const auto& [month, name] : cases) {
        // The clock is set before the window opens, because the month is chosen at opening. The
        // init capture is needed since C++17 does not let a lambda capture a structured binding by
        // name.
        Dates::setClock([month = month] { return QDateTime(QDate(2024, month, 2), QTime(9, 0)); });
        SummariesWnd* w = open();
        EXPECT_EQ(w->Month->currentText(), QLatin1String(name));
        w->close();
        // Delivers the closed window's deletion, so that the next open() builds a new window that
        // reads the new month.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(SummariesTest, LoadsAndTotalsEachType)
{
    // Blank counts are listed as 0, and the time after the date is dropped in the list.
    addSummary("L", "2024-03-04 11:30:00", {"1", "", "", "", "4", "1", "", "0"}, "2.50");
    addSummary("L", "2024-03-05", {"", "", "", "", "3", "", "", "2"}, "1.25");
    addSummary("L", "2024-03-05", {"", "", "", "", "9"}, "0", 2); // a track row
    addSummary("B", "2024-03-05", {"", "", "", "", "7"});
    // Deposit rows use the same columns for money: the fifth count and the sixteenth both hold 10
    // here, and the à la carte amount is 1.
    addSummary("D", "2024-03-06",
               {"", "", "", "", "10", "", "", "", "", "", "", "", "", "", "", "10"}, "1");
    addSummary("D", "2024-03-07", {"", "", "", "", "-2.5"}, "0");
    SummariesWnd* w = open();

    choose(w, "lunch", "March");
    w->Search->click();
    ASSERT_EQ(w->SumList->topLevelItemCount(), 2);
    EXPECT_EQ(w->ReportName, QStringLiteral("Lunch Summary Report"));
    EXPECT_EQ(row(w, 0).mid(0, 10),
              QStringList({"L", "2024-03-04", "1", "0", "0", "0", "4", "1", "0", "0"}));
    // Index 0 is list column 2. The free meals are 4 + 3 = 7 and à la carte is 2.50 + 1.25 = 3.75.
    // The track row's 9 stays out, or the 7 would be 16.
    EXPECT_EQ(totals(w), QStringList({"1", "0", "0", "0", "7", "1", "0", "2", "0", "0", "0", "0",
                                      "0", "0", "0", "0", "3.75"}));
    EXPECT_TRUE(w->BevelButton2->isVisible());

    choose(w, "Deposit", "March");
    w->Search->click();
    ASSERT_EQ(w->SumList->topLevelItemCount(), 2);
    EXPECT_EQ(row(w, 0).at(1), QStringLiteral("2024-03-06"));
    // The deposit view leaves the first four totals blank and shows money: 10 - 2.50 = 7.50.
    EXPECT_EQ(totals(w).mid(0, 5), QStringList({"", "", "", "", "7.50"}));
    EXPECT_EQ(totals(w).at(16), QStringLiteral("1.00"));

    // "All" lists every type and keeps the totals of the last summary; a deposit row's
    // amounts are money there too, as in the deposits' own view.
    choose(w, "All", "March");
    w->Search->click();
    // Two lunches, one breakfast and two deposits; the track row is left out here as well.
    EXPECT_EQ(w->SumList->topLevelItemCount(), 5);
    QStringList deposits;
    for (int r = 0; r < w->SumList->topLevelItemCount(); ++r) {
        // Column 6 and columns 17 and 18 are picked, the ones that hold money in a deposit row.
        // The second deposit has a blank Total, which reads .00.
        if (row(w, r).at(0) == QLatin1String("D"))
            deposits << row(w, r).mid(6, 1) + row(w, r).mid(17, 2);
    }
    EXPECT_EQ(deposits, (QStringList{"10.00", "10.00", "1.00", "-2.50", ".00", ".00"}));
    // Still the deposits' figure, because listing all types does not add anything up.
    EXPECT_EQ(totals(w).at(4), QStringLiteral("7.50"));
    EXPECT_TRUE(w->MoneySummary->isVisible());
    EXPECT_FALSE(w->PrintSummary->isVisible());

    choose(w, "Snack", "March");
    w->Search->click();
    EXPECT_EQ(w->SumList->topLevelItemCount(), 0);
    // A search that finds nothing blanks all 17 totals rather than leaving the previous ones.
    EXPECT_EQ(totals(w), QStringList(17, QString()));
}

TEST_F(SummariesTest, FindsOneAndTwoDigitMonthsAndTheWholeYear)
{
    addSummary("L", "2024-1-14", {"", "", "", "", "2"});
    addSummary("L", "2024-02-14", {"", "", "", "", "3"});
    addSummary("L", "2023-09-01", {"", "", "", "", "4"});
    addSummary("L", "2023-09-20", {"", "", "", "", "5"});
    SummariesWnd* w = open();
    // The single months list rows by their own date. The school year that starts in 2023 lists one
    // row per month, dated with day 00, and runs on into 2024: 4 + 5 = 9 for September, then 3 for
    // February.
    const std::tuple<const char*, const char*, QStringList> cases[] = {
        {"January", "2024", {"2024-1-14"}},
        {"February", "2024", {"2024-02-14"}},
        {"Entire School Year", "2023", {"2023-09-00", "2024-02-00"}},
    };
    for (const auto& [month, year, dates] : cases) {
        choose(w, "Lunch", month, year);
        w->Search->click();
        QStringList listed;
        for (int r = 0; r < w->SumList->topLevelItemCount(); ++r)
            listed << row(w, r).at(1);
        EXPECT_EQ(listed, dates) << month;
    }
    EXPECT_EQ(totals(w).at(4), QStringLiteral("12")) << "nine in September and three in February";
}

TEST_F(SummariesTest, AdjustmentRowsAreRedAndShowTheirNote)
{
    // A note of a single blank marks a posted row. Other notes mark an adjustment, but the two
    // letters ab are too short to be shown as an explanation, so that row is red without giving a
    // message.
    addSummary("L", "2024-03-04", {"1"}, "0", 0, " ");
    addSummary("L", "2024-03-05", {"2"}, "0", 0, "ab");
    addSummary("L", "2024-03-06", {"3"}, "0", 0, "Miscount fixed");
    SummariesWnd* w = open();
    w->Search->click();
    ASSERT_EQ(w->SumList->topLevelItemCount(), 3);
    struct Case {
        int row;
        QColor colour;
        QStringList messages;
    };
    const Case cases[] = {
        {0, QColor(0, 0, 0), {}},
        {1, QColor(255, 0, 0), {}},
        {2, QColor(255, 0, 0), {"This was an adjustment entry.\r\rMiscount fixed"}},
    };
    for (const Case& c : cases) {
        QTreeWidgetItem* item = w->SumList->topLevelItem(c.row);
        // The first checks look at a column in the middle and at the last one, since the colour
        // has to cover the row and not just its note.
        EXPECT_EQ(item->foreground(5).color(), c.colour);
        EXPECT_EQ(item->foreground(19).color(), c.colour);
        EXPECT_EQ(item->textAlignment(6) & Qt::AlignRight, Qt::AlignRight);
        // Emptied for each case, so the comparison below sees the messages of this row alone.
        prompts->messages.clear();
        for (const QString& text : c.messages)
            prompts->onMessage(text);
        w->SumList->setCurrentItem(item);
        // The handler works on the current item, which is why the row is selected first.
        w->SumList_DoubleClick();
        EXPECT_EQ(prompts->messages, c.messages);
    }
    // None of these double-clicks was made with Shift, so no adjustment window may have opened.
    EXPECT_EQ(WorkWindows::existing(QStringLiteral("SummaryAdjustWnd")), nullptr);
}

TEST_F(SummariesTest, ShiftDoubleClickHandsTheRowOverAndSaveReplacesIt)
{
    addSummary("L", "2024-03-04", {"1"}, "0");
    // The sixteen counts are all different, so two fields filled in the wrong order would show.
    addSummary(
        "L", "2024-03-05",
        {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16"},
        "1.50", 0, "ab");
    // The row's own id is read from the table in advance, to prove that the window received the id
    // of this row and not its place in the list.
    const QString id =
        store()
            .RBData->select(QStringLiteral("SELECT rowid FROM Summaries WHERE Adjust = 'ab'"))
            ->field(0)
            .toString();
    SummariesWnd* w = open();
    w->Search->click();
    Keyboard::setShiftSource([] { return true; });

    w->SumList->setCurrentItem(w->SumList->topLevelItem(0));
    w->SumList_DoubleClick(); // a posted row is not handed over
    EXPECT_EQ(WorkWindows::existing(QStringLiteral("SummaryAdjustWnd")), nullptr);

    prompts->onMessage();
    w->SumList->setCurrentItem(w->SumList->topLevelItem(1));
    w->SumList_DoubleClick();
    auto* adjust =
        qobject_cast<SummaryAdjustWnd*>(WorkWindows::existing(QStringLiteral("SummaryAdjustWnd")));
    ASSERT_NE(adjust, nullptr);
    QStringList fields;
    // Fields 1 and 2 are type and date, 3 to 18 the sixteen counts, then track, à la carte and
    // note. Track comes before à la carte here, the reverse of the table's order.
    for (int i = 1; i <= 21; ++i)
        fields << adjust->field(i)->text();
    EXPECT_EQ(fields,
              QStringList({"L",  "2024-03-05", "1",  "2",  "3",  "4",  "5",  "6", "7",    "8", "9",
                           "10", "11",         "12", "13", "14", "15", "16", "0", "1.50", "ab"}));
    EXPECT_EQ(adjust->rowID->text(), id);

    // Too short an explanation is refused; a full one replaces the row and reloads the list.
    prompts->onMessage(QStringLiteral("You must enter an explanation for this adjustment."));
    // The note is still ab, so this save is refused and the window stays open for the next
    // attempt.
    adjust->BtnSave->click();
    adjust->field(21)->setText(QStringLiteral("Recounted milk"));
    // Field 16 is the fourteenth count, Milk, and goes from 14 to 20.
    adjust->field(16)->setText(QStringLiteral("20"));
    adjust->BtnSave->click();
    // Still two rows: the save replaced the old one instead of adding a third.
    EXPECT_EQ(
        store().RBData->select(QStringLiteral("SELECT count(*) FROM Summaries"))->field(0).toInt(),
        2);
    ASSERT_EQ(w->SumList->topLevelItemCount(), 2);
    // Index 13 is the Milk column. The posted row has none, so the total is the new 20, and it
    // appears without another click on Search.
    EXPECT_EQ(totals(w).at(13), QStringLiteral("20"));
}

TEST_F(SummariesTest, AddAdjustmentOnlyBringsAnOpenWindowForward)
{
    addSummary("L", "2024-03-05", {"4"}, "0", 0, "Late count");
    SummariesWnd* w = open();
    w->Search->click();
    handOver(w, 0);
    auto* adjust =
        qobject_cast<SummaryAdjustWnd*>(WorkWindows::existing(QStringLiteral("SummaryAdjustWnd")));
    ASSERT_NE(adjust, nullptr);
    // The row id decides which row a save replaces, so an empty one would make the later
    // comparison meaningless.
    const QString rowid = adjust->rowID->text();
    ASSERT_FALSE(rowid.isEmpty());
    // An unsaved edit, there to show that bringing the window forward does not refill its fields.
    adjust->field(21)->setText(QStringLiteral("Late count, corrected"));

    w->BevelButton2->click();
    EXPECT_EQ(WorkWindows::existing(QStringLiteral("SummaryAdjustWnd")), adjust);
    EXPECT_EQ(adjust->rowID->text(), rowid) << "the handed-over row is still the one replaced";
    EXPECT_EQ(adjust->field(3)->text(), QStringLiteral("4"));
    EXPECT_EQ(adjust->field(21)->text(), QStringLiteral("Late count, corrected"));

    // Had the button cleared the row id, this save would have added a second row beside the first.
    adjust->BtnSave->click();
    ASSERT_EQ(w->SumList->topLevelItemCount(), 1) << "replaced in its place";
    EXPECT_EQ(w->SumList->topLevelItem(0)->text(19), QStringLiteral("Late count, corrected"));
}

TEST_F(SummariesTest, ExportsTheListAsTabSeparatedLines)
{
    SummariesWnd* w = open();
    // With nothing listed the export beeps. No file answer is queued, since it must not get as far
    // as asking for one.
    w->BevelButton1->click();
    EXPECT_EQ(prompts->beeps, 1);

    addSummary("L", "2024-03-05", {"1", "", "", "", "4"}, "2.5");
    w->Search->click();
    const QString path = documentsDir.filePath(QStringLiteral("out.txt"));
    // The file answer and the closing message are queued in the order in which the export asks for
    // them.
    prompts->onSaveFile(path).onMessage(QStringLiteral("Your file was exported."));
    w->BevelButton1->click();
    // The suggested name carries the fixture's clock date, not the date of the rows.
    EXPECT_EQ(prompts->fileRequests.back().suggestedName, QStringLiteral("SumList_2024-03-15.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // The first column has no caption, so the heading line begins with a tab.
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("\tDate\tFW\tRW")));
    // The export writes what the list shows, so blank counts come out as 0 and the stored 2.5 as
    // 2.50.
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("L\t2024-03-05\t1\t0\t0\t0\t4\t")));
    EXPECT_TRUE(lines.at(1).contains(QStringLiteral("\t2.50")));
}

} // namespace
