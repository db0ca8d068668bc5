// The table backup and restore window: its buttons' tables, the questions and messages of a
// restore, and the runs' hand-over to the store.

#include "store/StoreFixture.h"

#include "app/Menu.h"
#include "app/WorkWindows.h"
#include "tools/BackupRestore.h"
#include "tools/ToolWindows.h"

#include <QDir>
#include <QFile>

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

        // A file that is not there: the store says so, and the window adds no failure of
        // the connection, which did not fail.
        prompts->onQuestion(Prompt::Choice::Default)
            .onOpenFile(programFile(QStringLiteral("Meal_1-2-2024.txt")))
            .onMessage();
        c.button->click();
        EXPECT_EQ(prompts->pending(), 0);
    }
}

// A table written by its backup button comes back through its restore button, the rows it
// held before kept aside and named.
TEST_F(BackupRestoreTest, ABackedUpTableRestoresThroughTheWindow)
{
    exec(QStringLiteral("Insert into Meal (MealType, MealID, MealName) values ('L', '5', 'Ann')"));
    prompts->onFolder(programDir.path());
    window->BackupBtn(2)->click();
    EXPECT_TRUE(prompts->messages.isEmpty());
    const QStringList written =
        QDir(programDir.path()).entryList({QStringLiteral("Meal_*.txt")}, QDir::Files);
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(
        window->WorkingOn->text().startsWith(QStringLiteral("Total Records Backed up = 1")));

    exec(QStringLiteral("Update Meal set MealName = 'Changed'"));
    window->ClearFirst->setChecked(true);
    prompts->onQuestion(Prompt::Choice::Default)
        .onOpenFile(programDir.filePath(written.first()))
        .onMessage();
    window->MealRestore->click();
    ASSERT_FALSE(prompts->messages.isEmpty());
    EXPECT_TRUE(prompts->messages.back().startsWith(QStringLiteral("Your Tables have been "
                                                                   "restored")));
    EXPECT_TRUE(
        prompts->messages.back().contains(QStringLiteral("The table as it was is kept in")));
    EXPECT_EQ(value(QStringLiteral("Select group_concat(MealName) from Meal")),
              QStringLiteral("Ann"));
}

// A backup cut short (a copy stopped half-way, a full disk) restores nothing: neither when the
// cut falls inside a row nor when it falls at a line end, where only the closing line tells.
TEST_F(BackupRestoreTest, ACutBackupRestoresNothing)
{
    for (int id = 1; id <= 3; ++id) {
        addStudent(id, QStringLiteral("Pat"), QStringLiteral("Lee"));
        exec(QStringLiteral("Update Students set Email = ? where ID = ?"),
             {QStringLiteral("p%1@example.org").arg(id), id});
    }
    prompts->onFolder(programDir.path());
    window->BackupBtn(7)->click();
    const QStringList written =
        QDir(programDir.path()).entryList({QStringLiteral("Students_*.txt")}, QDir::Files);
    ASSERT_EQ(written.size(), 1);
    QFile file(programDir.filePath(written.first()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();
    exec(QStringLiteral("Update Students set Email = 'changed'"));
    const QString emails = QStringLiteral("Select group_concat(Email) from Students");

    // The last row starts after the line end before its e-mail.
    const qsizetype lastRow = whole.lastIndexOf("\r\n", whole.indexOf("p3@example.org")) + 2;
    struct Cut {
        qsizetype kept;
        bool refused;
    };
    // Inside the last row, at the line end before it, and nothing cut. A refused file is
    // named by the store alone: nothing failed that the window would add to.
    const Cut cuts[] = {{lastRow + 12, true}, {lastRow, true}, {whole.size(), false}};
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.kept);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(whole.first(cut.kept));
        file.close();
        prompts->messages.clear();
        prompts->onQuestion(Prompt::Choice::Default).onOpenFile(file.fileName()).onMessage();
        window->StudentsRestore->click();
        EXPECT_EQ(prompts->pending(), 0);
        EXPECT_EQ(prompts->messages.size(), 1);
        if (cut.refused) {
            EXPECT_TRUE(prompts->messages.first().contains(QStringLiteral("is incomplete")))
                << prompts->messages.first().toStdString();
            EXPECT_EQ(value(emails), QStringLiteral("changed,changed,changed"));
        } else {
            EXPECT_TRUE(prompts->messages.first().startsWith(
                QStringLiteral("Your Tables have been restored")));
            EXPECT_EQ(value(emails),
                      QStringLiteral("p1@example.org,p2@example.org,p3@example.org"));
        }
    }
}

// A restore the database fails part way (a row it refuses) is undone, and the window adds its
// word about the connection.
TEST_F(BackupRestoreTest, ARestoreTheDatabaseFailsIsUndoneAndSaidSo)
{
    exec(QStringLiteral("Insert into Meal (MealType, MealID, MealName) values ('L', '5', 'Ann')"));
    prompts->onFolder(programDir.path());
    window->BackupBtn(2)->click();
    const QStringList written =
        QDir(programDir.path()).entryList({QStringLiteral("Meal_*.txt")}, QDir::Files);
    ASSERT_EQ(written.size(), 1);
    exec(QStringLiteral("Create trigger refuse before insert on Meal begin "
                        "select raise(abort, 'refused'); end"));
    prompts->onQuestion(Prompt::Choice::Default)
        .onOpenFile(programDir.filePath(written.first()))
        .onMessage()
        .onMessage()
        .onMessage()
        .onMessage(QStringLiteral("A Fatal error occurred. Please check your connection "
                                  "information."));
    window->MealRestore->click();
    EXPECT_EQ(prompts->pending(), 0);
    EXPECT_EQ(value(QStringLiteral("Select group_concat(MealName) from Meal")),
              QStringLiteral("Ann"));
}

TEST_F(BackupRestoreTest, BackupAsksForAFolderFirstAndClosingRecountsThePending)
{
    prompts->onFolder(QString());
    window->BackupBtn(0)->click();
    EXPECT_TRUE(prompts->messages.isEmpty());
    prompts->onFolder(programDir.path()).onMessage(QStringLiteral("Nothing to Backup in History."));
    window->BackupBtn(3)->click(); // History holds no rows

    exec(QStringLiteral("Insert into Meal (MealType, MealID) values ('L', '5')"));
    app().L = 0;
    window->close();
    EXPECT_EQ(app().L, 1);
}

} // namespace
