// The meal statistics window: one month's counts and sums per kind for the accounts of the
// List Wizard's current list, and its export.

#include "store/StoreFixture.h"

#include "app/WorkWindows.h"
#include "common/Dates.h"
#include "common/SortableListbox.h"
#include "lists/CurrentList.h"
#include "tools/MealStats.h"
#include "tools/ToolWindows.h"

#include <QFile>
#include <memory>

namespace {

// The accounts reported on come from a list the fixture owns and hands to CurrentList, standing in
// for the List Wizard's.
class MealStatsTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // A fixed clock, because the year choices, the month first shown and the suggested export
        // name all depend on today's date.
        Dates::setClock([] { return QDateTime(QDate(2022, 3, 15), QTime(10, 0)); });
        wizardList = std::make_unique<SortableListbox>();
        // Three columns: ID, last name, first name, as list() fills them.
        wizardList->setColumnCount(3);
        CurrentList::setSource([this] { return wizardList.get(); });
        ToolWindows::provide();
    }
    void TearDown() override
    {
        // The source captures this fixture and returns a bare pointer, so it is taken away before
        // the list is destroyed.
        CurrentList::setSource({});
        WorkWindows::clear();
        wizardList.reset();
        StoreFixture::TearDown();
    }

    // Adds to the rows already there; it does not replace them.
    void list(const QStringList& ids)
    {
        for (const QString& id : ids)
            wizardList->AddRow({id, QStringLiteral("Lee"), QStringLiteral("Ann")});
    }

    MealStats* open()
    {
        auto* window = qobject_cast<MealStats*>(WorkWindows::fetch(QStringLiteral("MealStats")));
        WorkWindows::show(window);
        return window;
    }

    QStringList row(MealStats* window, int r)
    {
        QStringList cells;
        // Fourteen columns: ID and name, then a count and a sum for each of six kinds, 2 + 6 * 2.
        for (int c = 0; c < 14; ++c)
            cells << window->HistList->Cell(r, c);
        return cells;
    }

    std::unique_ptr<SortableListbox> wizardList;
};

TEST_F(MealStatsTest, OpensOnThisMonthWithNothingRun)
{
    MealStats* window = open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Meal Stats"));
    QStringList years;
    for (int i = 0; i < window->Year->count(); ++i)
        years << window->Year->itemText(i);
    // The choice runs from three years back to one year ahead: 2019 to 2023 for a clock set to
    // 2022.
    EXPECT_EQ(years, QStringList({"2019", "2020", "2021", "2022", "2023"}));
    EXPECT_EQ(window->Year->currentText(), QStringLiteral("2022"));
    EXPECT_EQ(window->Month->currentText(), QStringLiteral("March"));
    EXPECT_EQ(window->HistList->heading(13), QStringLiteral("D$"));
    EXPECT_EQ(window->HistList->ListCount(), 0);
    // Export has nothing to offer before the first run, so it stays hidden until then.
    EXPECT_TRUE(window->Export->isHidden());
    // Print has nothing behind it.
    window->Print->click();
    EXPECT_EQ(window->HistList->ListCount(), 0);
}

TEST_F(MealStatsTest, CountsAndSumsEachKindOfTheMonthInWholeCents)
{
    addStudent(101, QStringLiteral("Ann"), QStringLiteral("Lee"));
    const char* const march = "2022-03-04 11:30:00";
    struct Posted {
        const char* trans;
        const char* amount;
        const char* when;
    };
    // Lunch counts three rows, 2.10 + 2.20 + 0.10 = 4.40. "A" counts two but sums to 1.25, since
    // "abc" adds nothing. Deposits go below zero: 20.00 - 25.50 = -5.50.
    const Posted posted[] = {
        {"L", "2.10", march},
        {"L", "2.20", march},
        {"l", "0.10", march}, // lower case counts
        {"B", "1.75", march},
        {"S", ".40", march},
        {"M", "0.35", march},
        {"A", "1.25", march},
        {"A", "abc", march}, // counted, adds nothing
        {"D", "20.00", march},
        {"D", "-25.5", march},
        {"CBA", "99", march},                 // edit code: skipped
        {"L", "9.99", "2022-02-28 12:00:00"}, // another month
    };
    for (const Posted& p : posted)
        addHistory(101, QString::fromLatin1(p.trans), QString::fromLatin1(p.amount),
                   QString::fromLatin1(p.when));
    // Account 102 has history in the month but is not on the list, so it must not appear.
    addHistory(102, QStringLiteral("L"), QStringLiteral("3.00"), QString::fromLatin1(march));
    // 103 is on the list without a student record or history, and still gets a row. Its name can
    // only come from the list itself.
    list({QStringLiteral("101"), QStringLiteral("103")});

    MealStats* window = open();
    window->BeginReport->click();
    EXPECT_EQ(window->ReportDate->text(), QStringLiteral("Report for: March, 2022"));
    ASSERT_EQ(window->HistList->ListCount(), 2);
    // The minus sign stands before the dollar sign, and an amount under a dollar has no zero in
    // front: "-$5.50", "$.40".
    EXPECT_EQ(row(window, 0), QStringList({"101", "Ann Lee", "3", "$4.40", "1", "$1.75", "1",
                                           "$.40", "1", "$.35", "2", "$1.25", "2", "-$5.50"}));
    // An account without history of the month: zeros, amounts without a digit before the point.
    EXPECT_EQ(row(window, 1), QStringList({"103", "Ann Lee", "0", "$.00", "0", "$.00", "0", "$.00",
                                           "0", "$.00", "0", "$.00", "0", "$.00"}));
    EXPECT_TRUE(window->Export->isVisible());

    // Another month replaces every row; "Choose Month" matches no stored date.
    window->Month->setCurrentIndex(2);
    // Index 0 is "Choose Month", so the index equals the month's number and 2 is February, which
    // has only the 9.99 lunch.
    window->BeginReport->click();
    ASSERT_EQ(window->HistList->ListCount(), 2);
    EXPECT_EQ(window->HistList->Cell(0, 2), QStringLiteral("1"));
    EXPECT_EQ(window->HistList->Cell(0, 3), QStringLiteral("$9.99"));
    window->Month->setCurrentIndex(0);
    window->BeginReport->click();
    EXPECT_EQ(window->ReportDate->text(), QStringLiteral("Report for: Choose Month, 2022"));
    // Without a month the accounts are still listed, with zeros throughout.
    EXPECT_EQ(window->HistList->Cell(0, 2), QStringLiteral("0"));
    EXPECT_EQ(window->HistList->Cell(0, 3), QStringLiteral("$.00"));
}

TEST_F(MealStatsTest, AnEmptyOrMissingListGivesNoRows)
{
    MealStats* window = open();
    window->BeginReport->click();
    EXPECT_EQ(window->HistList->ListCount(), 0);
    // Export appears after a run even when the run found no accounts.
    EXPECT_TRUE(window->Export->isVisible());
    // The List Wizard is not open: its list reads as empty.
    list({QStringLiteral("101")});
    // The list does hold account 101 now, so the missing row can only be due to the source
    // returning null.
    CurrentList::setSource([] { return nullptr; });
    window->BeginReport->click();
    EXPECT_EQ(window->HistList->ListCount(), 0);
}

TEST_F(MealStatsTest, ExportWritesTheTableAsTabSeparatedLines)
{
    addHistory(101, QStringLiteral("L"), QStringLiteral("2.50"),
               QStringLiteral("2022-03-01 11:00:00"));
    list({QStringLiteral("101")});
    MealStats* window = open();
    window->BeginReport->click();

    const QString path = documentsDir.filePath(QStringLiteral("stats.txt"));
    // Queues two answers in the order they are needed: the path chosen in the save dialog, then
    // the message that follows writing.
    prompts->onSaveFile(path).onMessage(QStringLiteral("File Saved!"));
    window->Export->click();
    EXPECT_EQ(prompts->fileRequests.back().suggestedName,
              QStringLiteral("Meal Stats 2022-03-15.txt"));
    QFile file(path);
    // Opened without the Text flag, so the bytes are compared as written, with "\r\n" at the end
    // of the heading line and of each row.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(),
              QByteArray("ID\tName\tLunch\tL-$\tBrkfst\tB-$\tSnack\tS-$\tMilk\tM-$\tAla\tAla-$\tDep"
                         "\tD$\r\n101\tAnn Lee\t1\t$2.50\t0\t$.00\t0\t$.00\t0\t$.00\t0\t$.00\t0\t$"
                         ".00\r\n"));

    // Cancelled: nothing written, nothing said. Unwritable: the window says so.
    prompts->onSaveFile(QString());
    window->Export->click();
    // The folder "missing" was never created, so the file cannot be opened for writing.
    prompts->onSaveFile(documentsDir.filePath(QStringLiteral("missing/stats.txt")))
        .onMessage(QStringLiteral("I was unable export this information."));
    window->Export->click();
}

} // namespace
