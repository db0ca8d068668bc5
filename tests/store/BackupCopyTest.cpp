// The backup copy of a data file in use: every table, column and row as it stands, and a copy
// that fails leaves no file and the data as it was.

#include "store/BackupTables.h"
#include "support/DamagedIndex.h"
#include "support/PlatewellTest.h"
#include "support/UsualUmask.h"

#include "common/Progress.h"
#include "common/Windows.h"
#include "launcher/About.h"

#include <QDir>
#include <gmock/gmock.h>
#include <QFileInfo>
#include <sqlite3.h>

namespace {

class BackupCopyTest : public PlatewellTest {
protected:
    // A data file of an earlier year, opened as start-up opens it: the upgrade adds the
    // columns the creating script lacks and makes Application anew with its notes fourth.
    void startWithAnUpgradedFile()
    {
        createDataFile();
        ASSERT_TRUE(connectTo(QStringLiteral("QZD2011.kvb"))
                        ->execute(QStringLiteral("DROP TABLE Application")));
        app().Event_Open();
        ASSERT_TRUE(store().isOpen());
        ASSERT_FALSE(prompts->quitCode.has_value());
        BackupTables::fillEveryTable(*store().RBData);
    }
};

TEST_F(BackupCopyTest, TheLaunchersBackupHoldsEveryTableColumnAndRow)
{
    const UsualUmask umask;
    startWithAnUpgradedFile();
    const auto before = BackupTables::readTables(*store().RBData);

    const QString target = programFile(QStringLiteral("Backup-2023-09-05.sqlite"));
    prompts->onSaveFile(target).onMessage(QStringLiteral("BACUP File Created!"));
    About::instance()->BackupBtn->click();
    EXPECT_EQ(Windows::find<Progress>(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".partial")));
    // The copy holds every student and the credentials: its owner's alone.
    EXPECT_EQ(QFileInfo(target).permissions() &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              0);

    BackupTables::expectSameTables(*store().RBData, *connectTo(QFileInfo(target).fileName()));
    EXPECT_EQ(BackupTables::readTables(*store().RBData), before);
    EXPECT_FALSE(store().RBData->inTransaction());
}

// A backup would carry a damaged index on: the whole check before it finds the damage, and the
// index is rebuilt from its sound table before the copy is made.
TEST_F(BackupCopyTest, ADamagedIndexIsRebuiltBeforeTheBackup)
{
    createDataFile();
    {
        auto db = connectTo(QStringLiteral("QZD2011.kvb"));
        ASSERT_TRUE(db->execute(QStringLiteral("BEGIN")));
        for (int row = 0; row < 3000; ++row)
            ASSERT_TRUE(db->execute(QStringLiteral("INSERT INTO History (HistoryID, Amount) "
                                                   "VALUES (?, '2.50')"),
                                    {row % 100 + 1}));
        ASSERT_TRUE(db->execute(QStringLiteral("COMMIT")));
    }
    DamagedIndex::damageKeys(programFile(QStringLiteral("QZD2011.kvb")),
                             QStringLiteral("history_historyid_index"));
    openStore();

    const QString target = programFile(QStringLiteral("Backup-2023-09-05.sqlite"));
    prompts->onSaveFile(target).onMessage().onMessage(QStringLiteral("BACUP File Created!"));
    About::instance()->BackupBtn->click();
    ASSERT_EQ(prompts->messages.size(), 2);
    EXPECT_THAT(prompts->messages.at(0).toStdString(),
                ::testing::HasSubstr("found the index history_historyid_index damaged"));
    EXPECT_EQ(store().RBData->select(QStringLiteral("PRAGMA integrity_check"))->text(0),
              QStringLiteral("ok"));
    EXPECT_EQ(connectTo(QFileInfo(target).fileName())
                  ->select(QStringLiteral("PRAGMA integrity_check"))
                  ->text(0),
              QStringLiteral("ok"));
}

TEST_F(BackupCopyTest, AFailedCopyLeavesNoFileAndTheDataAsItWas)
{
    startWithAnUpgradedFile();
    const auto before = BackupTables::readTables(*store().RBData);
    const QString target = programFile(QStringLiteral("Backup-2023-09-05.sqlite"));

    // The copy refuses a picture half-way, as a full memory stick would.
    prompts->onSaveFile(target);
    ASSERT_EQ(store().CreateDataFile(QStringLiteral("BACKUP")), target);
    ASSERT_TRUE(connectTo(QFileInfo(target).fileName())
                    ->execute(QStringLiteral("CREATE TRIGGER full BEFORE INSERT ON Pictures "
                                             "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END")));
    prompts->onMessage();
    EXPECT_FALSE(store().CreateBACKUPFile(target));
    ASSERT_EQ(prompts->messages.size(), 1);
    const QStringList lines = prompts->messages.front().split(QChar(13));
    EXPECT_EQ(lines.value(0), QStringLiteral("A problem happened trying to make a backup. I "
                                             "think Image is the problem. Please report this "
                                             "to Ostrel. ."));
    EXPECT_EQ(lines.value(2), QStringLiteral("No backup was made: the unfinished file was "
                                             "removed. Your data is unchanged."));
    EXPECT_EQ(lines.value(4), QStringLiteral("Message: disk I/O error"));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".partial")));
    EXPECT_EQ(Windows::find<Progress>(), nullptr);

    // A file that is not a database cannot take the copy either.
    QFile notADatabase(target);
    ASSERT_TRUE(notADatabase.open(QIODevice::WriteOnly));
    notADatabase.write("name\taddress\n");
    notADatabase.close();
    prompts->onMessage(QStringLiteral("Database not created"));
    EXPECT_FALSE(store().CreateBACKUPFile(target));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".partial")));
    EXPECT_EQ(Windows::find<Progress>(), nullptr);

    // The data was only read, and the store goes on as before: the next backup is whole.
    EXPECT_EQ(BackupTables::readTables(*store().RBData), before);
    EXPECT_FALSE(store().RBData->inTransaction());
    prompts->onSaveFile(target).onMessage(QStringLiteral("BACUP File Created!"));
    About::instance()->BackupBtn->click();
    BackupTables::expectSameTables(*store().RBData, *connectTo(QFileInfo(target).fileName()));
}

// Every new connection on a backup's working file may hold only a few pages, as a copy on a
// full disk could: SQLite answers "database or disk is full" as the disk fills.
int fewPagesForCopies(sqlite3* db, char**, const sqlite3_api_routines*)
{
    const char* name = sqlite3_db_filename(db, "main");
    if (name && QByteArray(name).endsWith(".partial"))
        sqlite3_exec(db, "PRAGMA max_page_count = 30", nullptr, nullptr, nullptr);
    return SQLITE_OK;
}

TEST_F(BackupCopyTest, ACopyOnAFullDiskNamesTheDisk)
{
    startWithAnUpgradedFile();
    const QString target = programFile(QStringLiteral("Backup-2023-09-05.sqlite"));
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(fewPagesForCopies));
    prompts->onSaveFile(target).onMessage();
    About::instance()->BackupBtn->click();
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(fewPagesForCopies));
    ASSERT_EQ(prompts->messages.size(), 1);
    const QStringList lines = prompts->messages.front().split(QChar(13));
    EXPECT_TRUE(lines.value(0).startsWith(
        QStringLiteral("A problem happened trying to make a backup. The disk that holds the "
                       "folder ") +
        QDir::toNativeSeparators(programDir.path())))
        << lines.value(0).toStdString();
    EXPECT_FALSE(lines.value(0).contains(QStringLiteral("I think")));
    EXPECT_EQ(lines.value(4), QStringLiteral("Message: database or disk is full"));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".partial")));
}

} // namespace
