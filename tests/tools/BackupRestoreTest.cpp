// The table backup and restore window: its buttons' tables, the questions and messages of a
// restore, and the runs' hand-over to the store.

#include "store/StoreFixture.h"

#include "app/Menu.h"
#include "app/WorkWindows.h"
#include "tools/BackupRestore.h"
#include "tools/ToolWindows.h"

namespace {

class BackupRestoreTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        ToolWindows::provide();
        window = qobject_cast<BackupRestore*>(WorkWindows::fetch(QStringLiteral("BackupRestore")));
        WorkWindows::show(window);
    }
    void TearDown() override
    {
        WorkWindows::clear();
        StoreFixture::TearDown();
    }
    BackupRestore* window = nullptr;
};

TEST_F(BackupRestoreTest, OpensOnTheBackupTabWithItsTables)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Backup and Restore Tables"));
    EXPECT_EQ(window->TabPanel1->currentIndex(), 0);
    EXPECT_TRUE(window->ClearFirst->isChecked());
    EXPECT_FALSE(window->WorkingOn->isVisible());
    EXPECT_FALSE(window->ProgressWheel1->isVisible());
    QStringList tables;
    for (int i = 1; i <= 7; ++i)
        tables << window->TableName(i);
    EXPECT_EQ(tables, QStringList({"Prefs", "Meal", "History", "Message", "Summaries", "Families",
                                   "Students"}));
    EXPECT_EQ(window->BackupBtn(0)->text(), QStringLiteral("Backup All"));
    EXPECT_EQ(WorkWindows::fetch(QStringLiteral("BackupRestore")), window);
}

TEST_F(BackupRestoreTest, RestoreAsksThenChoosesTheFile)
{
    struct Case {
        BevelButton* button;
        bool clear;
        const char* question;
    };
    const Case cases[] = {
        {window->MealRestore, true, "Are you sure you wish to Delete then Restore the Meal Table?"},
        {window->PrefsRestore, false,
         "Are you sure you wish to Restore the Prefs Table without deleting?"},
    };
    for (const Case& c : cases) {
        window->ClearFirst->setChecked(c.clear);
        prompts->onQuestion(Prompt::Choice::Cancel)
            .onMessage(QStringLiteral("No changes were made"));
        c.button->click();
        EXPECT_EQ(prompts->questions.back().message, QString::fromLatin1(c.question));
        EXPECT_EQ(prompts->questions.back().defaultCaption, QStringLiteral("Restore Table"));

        prompts->onQuestion(Prompt::Choice::Default)
            .onOpenFile(QString())
            .onMessage(QStringLiteral("Process Canceled..."));
        c.button->click();

        prompts->onQuestion(Prompt::Choice::Default)
            .onOpenFile(programFile(QStringLiteral("Meal_1-2-2024.txt")))
            .onMessage(QStringLiteral("This feature is not available yet."));
        c.button->click();
    }
}

TEST_F(BackupRestoreTest, BackupAsksForAFolderFirstAndClosingRecountsThePending)
{
    prompts->onFolder(QString());
    window->BackupBtn(0)->click();
    EXPECT_TRUE(prompts->messages.isEmpty());
    prompts->onFolder(programDir.path())
        .onMessage(QStringLiteral("This feature is not available yet."));
    window->BackupBtn(3)->click();

    exec(QStringLiteral("Insert into Meal (MealType, MealID) values ('L', '5')"));
    app().L = 0;
    window->close();
    EXPECT_EQ(app().L, 1);
}

} // namespace
