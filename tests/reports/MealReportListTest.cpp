// The office reads and deletes single entries of the meal report's list before the run: the
// items of a sale, the confirmation, and a delete that takes exactly the clicked row's pending
// entry from the table, or leaves everything as it was.

#include "MealReportFixture.h"

#include <QHeaderView>
#include <QLabel>

namespace {

class MealReportListTest : public MealReportTest {
protected:
    void SetUp() override
    {
        MealReportTest::SetUp();
        const QString day = QStringLiteral("2026-03-16 11:0");
        meal = add(QStringLiteral("L"), QStringLiteral("1001"), QStringLiteral("Adams, Ann"),
                   QStringLiteral("Meal"), 1, day + QStringLiteral("0:00"), 1);
        sale = add(QStringLiteral("L"), QStringLiteral("100"), QStringLiteral("Brown, Ben"),
                   QStringLiteral("2.00"), 3, day + QStringLiteral("1:00"), 2,
                   QStringLiteral("2:::a:*:Chips:*:0.75:::c:*:Juice:*:1.25:::"));
        shortSale = add(QStringLiteral("L"), QStringLiteral("9"), QStringLiteral("Cole, Cal"),
                        QStringLiteral("1.25"), 3, day + QStringLiteral("2:00"), 3,
                        QStringLiteral("3:::a:*:Chips:*:0.75:::b:*:Cookie:*:.50:::"));
        // Two entries alike in every value.
        twin1 = add(QStringLiteral("L"), QStringLiteral("1004"), QStringLiteral("Dunn, Dee"),
                    QStringLiteral("Milk"), 2, day + QStringLiteral("3:00"), 4);
        twin2 = add(QStringLiteral("L"), QStringLiteral("1004"), QStringLiteral("Dunn, Dee"),
                    QStringLiteral("Milk"), 2, day + QStringLiteral("3:00"), 4);
        app()._ReportsLunchReport_Action();
        window = report();
        ASSERT_NE(window, nullptr);
    }
    // The tags (rowids) of the listed rows, in list order.
    std::vector<qint64> listedRowids() const
    {
        std::vector<qint64> rowids;
        for (int row = 0; row < window->cTable->ListCount(); ++row)
            rowids.push_back(window->cTable->RowTag(row).toLongLong());
        return rowids;
    }

    qint64 meal = 0, sale = 0, shortSale = 0, twin1 = 0, twin2 = 0;
    MealReport* window = nullptr;
};

TEST_F(MealReportListTest, ADoubleClickShowsTheItemsOfASale)
{
    doubleClickRow(*window->cTable, 0); // a meal: nothing to show
    prompts->onMessage(QStringLiteral("Ala Carte Items:\r     Chips\r     Juice\r"));
    doubleClickRow(*window->cTable, 1);
    prompts->onMessage(QStringLiteral("Ala Carte Items:\r     Chips\r     Cookie\r     \r"));
    doubleClickRow(*window->cTable, 2);
    // No row selected: a beep, nothing else.
    window->COUNT->setText(QStringLiteral("x"));
    window->cTable->setCurrentRow(-1);
    window->cTable->clearSelection();
    for (const bool withShift : {false, true}) {
        shift = withShift;
        window->cTable_DoubleClick();
    }
    EXPECT_EQ(prompts->beeps, 2);
    EXPECT_EQ(window->COUNT->text(), QStringLiteral("x"));
    EXPECT_EQ(window->cTable->ListCount(), 5);
}

TEST_F(MealReportListTest, TheConfirmationNamesTheEntry)
{
    shift = true;
    prompts->onQuestion(Prompt::Choice::Cancel).onQuestion(Prompt::Choice::Cancel);
    doubleClickRow(*window->cTable, 0);
    doubleClickRow(*window->cTable, 1);
    ASSERT_EQ(prompts->questions.size(), 2u);
    const Prompt::Question& asked = prompts->questions.front();
    EXPECT_EQ(asked.icon, Prompt::Icon::Question);
    EXPECT_EQ(asked.message, QStringLiteral("You are about to delete an entry"));
    EXPECT_EQ(asked.defaultCaption, QStringLiteral("Delete Entry"));
    EXPECT_EQ(asked.cancelCaption, QStringLiteral("-"));
    EXPECT_TRUE(asked.alternateCaption.isEmpty());
    EXPECT_EQ(asked.explanation,
              QStringLiteral("Student ID = 1001\rStudent Name = Adams, Ann\rTransaction = Meal\r"));
    EXPECT_EQ(prompts->questions.back().explanation,
              QStringLiteral("Student ID = 100\rStudent Name = Brown, Ben\rTransaction = 2.00\r"
                             "Ala Carte Items:\r     Chips\r     Juice\r"));
    // Cancelled: list, count and table as they were.
    EXPECT_EQ(window->cTable->ListCount(), 5);
    EXPECT_EQ(window->COUNT->text(), QStringLiteral("5"));
    EXPECT_EQ(pendingRowids(), (std::vector<qint64>{meal, sale, shortSale, twin1, twin2}));
}

TEST_F(MealReportListTest, ADeleteTakesTheClickedRowsOwnEntry)
{
    // An entry stored after the list was read stays pending whatever is deleted.
    const qint64 later = add(QStringLiteral("L"), QStringLiteral("1005"), QStringLiteral("Eve"),
                             QStringLiteral("Meal"), 1, QStringLiteral("2026-03-16 13:00:00"), 9);
    shift = true;
    // One of two identical entries: only the clicked one goes.
    prompts->onQuestion(Prompt::Choice::Default);
    doubleClickRow(*window->cTable, 4);
    EXPECT_EQ(pendingRowids(), (std::vector<qint64>{meal, sale, shortSale, twin1, later}));
    EXPECT_EQ(listedRowids(), (std::vector<qint64>{meal, sale, shortSale, twin1}));
    EXPECT_EQ(window->COUNT->text(), QStringLiteral("4"));

    // After the ID heading's sort (9, 100, 1001, 1004), the first row is Cal's sale.
    window->cTable->header()->sectionClicked(0);
    EXPECT_EQ(column(*window->cTable, 0), (QStringList{"9", "100", "1001", "1004"}));
    prompts->onQuestion(Prompt::Choice::Default);
    doubleClickRow(*window->cTable, 0);
    EXPECT_EQ(pendingRowids(), (std::vector<qint64>{meal, sale, twin1, later}));
    EXPECT_EQ(column(*window->cTable, 0), (QStringList{"100", "1001", "1004"}));

    // An entry already gone from the table (posted elsewhere) leaves the list without a word.
    store().RBData->execute(QStringLiteral("DELETE FROM Meal WHERE rowid = ?"), {sale});
    prompts->onQuestion(Prompt::Choice::Default);
    doubleClickRow(*window->cTable, 0);
    EXPECT_EQ(column(*window->cTable, 0), (QStringList{"1001", "1004"}));

    // The last entries: the count reaches 0.
    for (int n = 0; n < 2; ++n) {
        prompts->onQuestion(Prompt::Choice::Default);
        doubleClickRow(*window->cTable, 0);
    }
    EXPECT_EQ(window->COUNT->text(), QStringLiteral("0"));
    EXPECT_EQ(pendingRowids(), std::vector<qint64>{later});
    EXPECT_EQ(integrity(), QStringLiteral("ok"));

    // Opened again, the list holds what is pending.
    closeReport();
    app()._ReportsLunchReport_Action();
    EXPECT_EQ(column(*report()->cTable, 0), QStringList{QStringLiteral("1005")});
}

TEST_F(MealReportListTest, ADeleteTheTableRefusesChangesNothing)
{
    store().RBData->execute(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON Meal "
                                           "BEGIN SELECT RAISE(ABORT, 'entries are kept'); END"));
    shift = true;
    prompts->onQuestion(Prompt::Choice::Default).onMessage(); // the store's error
    doubleClickRow(*window->cTable, 0);
    EXPECT_TRUE(prompts->messages.last().startsWith(QStringLiteral("there is an error in :")));
    EXPECT_EQ(window->cTable->ListCount(), 5);
    EXPECT_EQ(window->COUNT->text(), QStringLiteral("5"));
    EXPECT_EQ(pendingRowids().size(), 5u);
}

TEST_F(MealReportListTest, RowsReadFromAFileDeleteByTheirValues)
{
    // A backup display of this station's entries: its rows name their entries by value.
    const BackupFile::Result written = BackupFile::write(
        app().ExternalsLocation + QStringLiteral("RptBackup"), QStringLiteral("Lunch-x.txt"),
        {{"Meal", "1001", "Adams, Ann", "1", "L", "2026-03-16 11:00:00", "1", ""}});
    ASSERT_TRUE(written.ok);
    closeReport();
    app().Which = QStringLiteral("Lunch Report");
    app().loadingBackup = true;
    app().BackupPath = written.path;
    WorkWindows::fetch(QStringLiteral("MealReport"));
    window = report();
    ASSERT_EQ(window->cTable->ListCount(), 1);
    shift = true;
    prompts->onQuestion(Prompt::Choice::Default);
    doubleClickRow(*window->cTable, 0);
    EXPECT_EQ(window->cTable->ListCount(), 0);
    EXPECT_EQ(pendingRowids(), (std::vector<qint64>{sale, shortSale, twin1, twin2}));
}

} // namespace
