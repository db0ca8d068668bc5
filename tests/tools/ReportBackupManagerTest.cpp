// The report backup manager: which backup files it lists for a type and a day or month, and
// its hand-off of one to the meal report window.

#include "support/PlatewellTest.h"

#include "app/WorkWindows.h"
#include "common/Dates.h"
#include "common/Keyboard.h"
#include "tools/ReportBackupManager.h"
#include "tools/ToolWindows.h"

#include <QDir>
#include <QFile>

namespace {

// Needs no database: backups are recognised by file name alone, so the plain program fixture is
// enough.
class ReportBackupManagerTest : public PlatewellTest {
protected:
    void SetUp() override
    {
        PlatewellTest::SetUp();
        // Makes "today" 5 March 2024, the date the file names below are built around.
        Dates::setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(10, 0)); });
        ToolWindows::provide();
        // The trailing slash matters, because folder and file names are simply appended. The
        // Backup folder is not created here; the list test first needs it to be missing.
        app().ExternalsLocation = documentsDir.path() + QStringLiteral("/DEZozurodev/");
        folder = app().ExternalsLocation + QStringLiteral("Backup/");
        window = qobject_cast<ReportBackupManager*>(
            WorkWindows::fetch(QStringLiteral("ReportBackupManager")));
        WorkWindows::show(window);
    }
    void TearDown() override
    {
        WorkWindows::clear();
        // Shift source and clock are set for the whole program, so both are put back or they would
        // carry over into later tests.
        Keyboard::setShiftSource({});
        Dates::setClock({});
        PlatewellTest::TearDown();
    }
    QStringList listed() const
    {
        QStringList rows;
        for (int i = 0; i < window->ReportsList->topLevelItemCount(); ++i)
            rows << window->ReportsList->topLevelItem(i)->text(0);
        return rows;
    }

    QString folder;
    ReportBackupManager* window = nullptr;
};

TEST_F(ReportBackupManagerTest, MatchesNamesByTypeAndDayOrMonth)
{
    const QDate today(2024, 3, 5);
    struct Case {
        const char* name;
        const char* type;
        qint64 month;
        bool listed;
    };
    // Month 0 means today's full date. Any other month compares the month alone, so a 2019 file
    // matches month 3. Upper and lower case in the type do not matter, "2024-3-05" equals
    // "2024-03-05", and a name without a date never matches.
    const Case cases[] = {
        {"Lunch-2024-03-05 10_11_12.txt", "Lunch", 0, true},
        {"lunch-2024-3-05.txt", "Lunch", 0, true},
        {"Lunch-2023-03-05.txt", "Lunch", 0, false},
        {"Lunch-2024-03-06.txt", "Lunch", 0, false},
        {"Snack-2024-03-05.txt", "Lunch", 0, false},
        {"Lunch-2019-03", "Lunch", 3, true},
        {"Lunch-2024-04-05.txt", "Lunch", 3, false},
        {"Lunch.txt", "Lunch", 0, false},
        {"Breakfast-2024-03-01.txt", "Breakfast", 3, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReportBackupManager::matches(QString::fromLatin1(c.name),
                                               QString::fromLatin1(c.type), c.month, today),
                  c.listed)
            << c.name;
    }
}

TEST_F(ReportBackupManagerTest, ListsTheFolderAndSaysWhenItIsMissing)
{
    EXPECT_EQ(window->ReportsList->headerItem()->text(0), QStringLiteral("Meal Reports"));
    prompts->onMessage(QStringLiteral("Nothing available to view."));
    // With no folder there is nothing to list, but the heading still changes to the type and
    // period asked for.
    window->Lunch->Choose(0);
    EXPECT_EQ(window->ReportsList->headerItem()->text(0),
              QStringLiteral("Lunch Reports from Today"));

    QDir().mkpath(folder);
    for (const char* name : {"Lunch-2024-03-05.txt", "lunch-2022-03-01.txt", "Lunch-2024-02-05.txt",
                             "Snack-2024-03-05.txt"}) {
        QFile f(folder + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    window->Lunch->Choose(3);
    EXPECT_EQ(window->ReportsList->headerItem()->text(0),
              QStringLiteral("Lunch Reports from March"));
    // The February lunch and the March snack are left out. The 2022 file comes first; a plain
    // comparison by character code would put the capital "L" ahead of it.
    EXPECT_EQ(listed(), QStringList({"lunch-2022-03-01.txt", "Lunch-2024-03-05.txt"}));

    // A shift double-click takes a row off the list, not off the disk.
    Keyboard::setShiftSource([] { return true; });
    // The double-click works on the current row, here the 2022 file at the top.
    window->ReportsList->setCurrentItem(window->ReportsList->topLevelItem(0));
    window->ReportsList_DoubleClick();
    EXPECT_EQ(listed(), QStringList({"Lunch-2024-03-05.txt"}));
    EXPECT_TRUE(QFile::exists(folder + "lunch-2022-03-01.txt"));

    // The button toggles the width: the first click widens the window, the second brings it back.
    window->RemoveOld->click();
    EXPECT_EQ(window->width(), 650);
    window->RemoveOld->click();
    EXPECT_EQ(window->width(), 431);
}

TEST_F(ReportBackupManagerTest, CancelKeepsThePathButHandsNothingOver)
{
    prompts->onQuestion(Prompt::Choice::Cancel);
    window->LoadClickedBackup(QStringLiteral("Lunch-2024-03-05.txt"));
    // The path is set before the question is asked, so it remains after Cancel. What tells that
    // nothing was handed over is loadingBackup, still false, and the report window, which was
    // never opened.
    EXPECT_EQ(app().BackupPath, folder + QStringLiteral("Lunch-2024-03-05.txt"));
    EXPECT_FALSE(app().loadingBackup);
    EXPECT_EQ(prompts->questions.back().defaultCaption,
              QStringLiteral("Load Backup File to Report Window"));
    EXPECT_EQ(WorkWindows::existing(QStringLiteral("MealReport")), nullptr);
}

} // namespace
