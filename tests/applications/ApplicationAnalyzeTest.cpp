// The Application Analysis window: opened from the launcher, its year and group choices, and
// the search that fills its month grid.

#include "store/ApplicationFixture.h"

#include "applications/ApplicationAnalyze.h"
#include "applications/ApplicationWindows.h"
#include "common/Windows.h"
#include "launcher/About.h"

#include <QHeaderView>
#include <QTest>

namespace {

// These tests drive the Application Analysis window through its own widgets and read the results
// back from its combo boxes and grid. The roster, the day and the track settings are put in place
// before the window is built, so that its choices reflect them. A search starts with a click on
// PushButton1 and uses the year text and the group as they stand at that moment. Where a test
// needs newly filled choices, it closes the window and flushes the deferred deletion before it
// asks for the instance again.
class ApplicationAnalyzeTest : public ApplicationFixture {};

TEST_F(ApplicationAnalyzeTest, LauncherOpensItWithThisYearsGrid)
{
    seedRoster();
    ApplicationWindows::provide();
    About* about = About::instance();
    about->show();
    app().WhichWindow = 5;
    // click() does nothing on a disabled button, so the launcher's button is enabled first.
    about->BtnApplicationAlanyze->setEnabled(true);
    about->BtnApplicationAlanyze->click();

    ApplicationAnalyze* window = Windows::find<ApplicationAnalyze>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Application Analysis"));
    EXPECT_EQ(window->size(), QSize(956, 660));
    EXPECT_EQ(app().WhichWindow, 5);
    QStringList headings;
    for (int c = 0; c < window->Grid->columns(); ++c)
        headings << window->Grid->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headings, QStringList({"Name", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC", "JAN", "FEB",
                                     "MAR", "APR", "MAY", "JUN"}));
    EXPECT_TRUE(window->RBBoth->isChecked());
    // isVisibleTo() asks whether the control would show if the window did, so the answer does not
    // depend on the window being on screen.
    EXPECT_FALSE(window->RBProceeding->isVisibleTo(window));
    EXPECT_FALSE(window->EFWhen->isVisibleTo(window));
    EXPECT_EQ(window->PoPReportStatus->currentText(), QStringLiteral("Free and Reduced"));
    EXPECT_EQ(window->POPGroup->currentText(), QStringLiteral("Entire Database"));
    EXPECT_EQ(window->CBApplicationYear->currentText(), QStringLiteral("2021-2022"));
    // A wrong row count stops the test here, because the next lines read row 1. Column 0 is the
    // name and column 1 is JUL, so column 9 is MAR.
    ASSERT_EQ(window->Grid->rows(), 7);
    EXPECT_EQ(window->Grid->cell(1, 0), QStringLiteral("Brook, Kid"));
    EXPECT_EQ(window->Grid->cell(1, 9), QStringLiteral("R-DC"));
    EXPECT_TRUE(window->Grid->bold(1, 9));
    QStringList monthItems;
    for (QAction* item : window->BtnReportMonth->menu()->actions())
        monthItems << item->text();
    EXPECT_EQ(monthItems.size(), 12);
    EXPECT_EQ(monthItems.last(), QStringLiteral("JUN"));

    // The grid follows the window's edges; each month column is 7% of it.
    window->resize(1000, 700);
    // The grid ends up 12 narrower and 110 lower than the window: 1000 by 700 gives 988 by 590.
    EXPECT_EQ(window->AppStats->size(), QSize(988, 590));
    // The product is taken before the integer division. A viewport 980 wide would give 6860 / 100
    // = 68, while dividing first would give 9 * 7 = 63.
    EXPECT_EQ(window->AppStats->columnWidth(3), window->AppStats->viewport()->width() * 7 / 100);

    // Hidden by another task, shown again unchanged; a search again gives the same grid.
    window->CBApplicationYear->setEditText(QStringLiteral("2020-2021"));
    // The year typed just before starts no search by itself: the same window comes back with its 7
    // rows, and the new year counts from the click on PushButton1.
    about->BtnApplicationAlanyze->click();
    EXPECT_EQ(Windows::find<ApplicationAnalyze>(), window);
    EXPECT_EQ(window->Grid->rows(), 7);
    QTest::mouseClick(window->PushButton1, Qt::LeftButton);
    EXPECT_EQ(window->Grid->rows(), 1); // Cole's entry of the year before
    // The year has to match as written: with spaces round the dash it finds no entry, and the grid
    // empties.
    window->CBApplicationYear->setEditText(QStringLiteral("2021 - 2022"));
    QTest::mouseClick(window->PushButton1, Qt::LeftButton);
    EXPECT_EQ(window->Grid->rows(), 0);

    // The help button opens the window's page of the manual.
    app().Installation.manualLocation = QStringLiteral("https://help.example.org/manual/");
    QTest::mouseClick(window->PictureButton1, Qt::LeftButton);
    ASSERT_EQ(prompts->urls.size(), 1);
    EXPECT_TRUE(
        prompts->urls.first().endsWith(QStringLiteral("manual/doku.php?id=application_tracking")))
        << prompts->urls.first().toStdString();
}

TEST_F(ApplicationAnalyzeTest, YearsStartFromTheSchoolYearOfToday)
{
    // The two days lie on either side of the change of school year: 30 June 2022 still belongs to
    // 2021-2022, and 1 July begins 2022-2023. The list runs back over four years from there.
    const struct {
        QDate day;
        const char* years;
    } cases[] = {
        {QDate(2022, 6, 30), "2021-2022,2020-2021,2019-2020,2018-2019"},
        {QDate(2022, 7, 1), "2022-2023,2021-2022,2020-2021,2019-2020"},
    };
    for (const auto& c : cases) {
        at(c.day);
        ApplicationAnalyze* window = ApplicationAnalyze::instance();
        QStringList years;
        for (int i = 0; i < window->CBApplicationYear->count(); ++i)
            years << window->CBApplicationYear->itemText(i);
        EXPECT_EQ(years.join(QLatin1Char(',')), QLatin1String(c.years));
        EXPECT_EQ(window->CBApplicationYear->currentIndex(), 0);
        window->close();
        // No event loop runs here to carry out a deferred delete, so it is flushed by hand.
        // Otherwise the next instance() could return the old window with the old day's years.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ApplicationAnalyzeTest, SearchGroupOffersTheNamedTracksWhenTracksAreInUse)
{
    seedRoster();
    const struct {
        bool inUse;
        std::vector<const char*> names; // tracks 1 to 6
        const char* items;
    } cases[] = {
        {false, {"North", "South"}, "Entire Database"},
        {true, {"North", "", "East"}, "Entire Database,,1-North,3-East"},
        {true, {}, "Entire Database,"},
    };
    for (const auto& c : cases) {
        app().trackYesNo = c.inUse;
        // Without this reset the third case would still offer North and East from the second.
        app().Tracks = {};
        // The first name goes to track 1, so slot 0 stays empty. In the second case the unnamed
        // track 2 is left out, and East keeps its own number as 3-East.
        for (size_t n = 0; n < c.names.size(); ++n)
            app().Tracks[n + 1] = QLatin1String(c.names[n]);
        ApplicationAnalyze* window = ApplicationAnalyze::instance();
        QStringList items;
        for (int i = 0; i < window->POPGroup->count(); ++i)
            items << window->POPGroup->itemText(i);
        // The join shows the blank second item as an empty place after the comma. It is present
        // when tracks are in use, even if none has a name.
        EXPECT_EQ(items.join(QLatin1Char(',')), QLatin1String(c.items));
        // Entire Database counts as group 0; a track item gives its leading number, as 2-West
        // gives 2 below.
        EXPECT_EQ(window->group(), QStringLiteral("0"));
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Track 2 holds Finn and Gray; only Finn has an entry.
    app().trackYesNo = true;
    app().Tracks[2] = QStringLiteral("West");
    ApplicationAnalyze* window = ApplicationAnalyze::instance();
    window->POPGroup->setCurrentIndex(window->POPGroup->findText(QStringLiteral("2-West")));
    QTest::mouseClick(window->PushButton1, Qt::LeftButton);
    ASSERT_EQ(window->Grid->rows(), 1);
    EXPECT_EQ(window->Grid->rowTag(0).toString(), QStringLiteral("106"));
    EXPECT_EQ(window->group(), QStringLiteral("2"));
}

} // namespace
