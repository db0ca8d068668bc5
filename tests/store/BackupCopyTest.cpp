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
    // A name search notes this station's renames in a numbered table of its own connection,
    // which the copy must neither take for the data's nor count against it.
    ASSERT_TRUE(store().FindStudents(NameIndex::Search{QStringLiteral("a")}));
    ASSERT_TRUE(store().RBData->execute(QStringLiteral("UPDATE Students SET First = 'Zed'")));
    ASSERT_TRUE(store().FindStudents(NameIndex::Search{QStringLiteral("a")}));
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

// A disk that fails the writes of a backup's working file past its first pages, as a failing
// memory stick would: a file system under SQLite's own, which hands everything else through.
class FailingWrites {
public:
    FailingWrites()
    {
        s_real = sqlite3_vfs_find(nullptr);
        m_vfs = *s_real;
        m_vfs.zName = "failing-writes";
        m_vfs.szOsFile = int(sizeof(File)) + s_real->szOsFile;
        m_vfs.xOpen = &open;
        sqlite3_vfs_register(&m_vfs, 1);
    }
    ~FailingWrites()
    {
        sqlite3_vfs_unregister(&m_vfs);
        sqlite3_vfs_register(s_real, 1);
    }
    FailingWrites(const FailingWrites&) = delete;
    FailingWrites& operator=(const FailingWrites&) = delete;

private:
    struct File {
        sqlite3_file base;
        bool failing;
        sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };
    static File* of(sqlite3_file* file) { return reinterpret_cast<File*>(file); }

    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags,
                    int* outFlags)
    {
        File* own = of(file);
        own->failing = name && QByteArray(name).endsWith(".partial");
        const int rc = s_real->xOpen(s_real, name, own->real(), flags, outFlags);
        own->base.pMethods = rc == SQLITE_OK ? &s_methods : nullptr;
        if (rc == SQLITE_OK && !s_methods.iVersion) {
            s_methods = *own->real()->pMethods;
            s_methods.iVersion = 1; // no shared memory: the copies keep a rollback journal
            s_methods.xClose = [](sqlite3_file* f) {
                return of(f)->real()->pMethods->xClose(of(f)->real());
            };
            s_methods.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 at) {
                return of(f)->real()->pMethods->xRead(of(f)->real(), b, n, at);
            };
            s_methods.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 at) {
                if (of(f)->failing && at >= 8192)
                    return SQLITE_IOERR_WRITE;
                return of(f)->real()->pMethods->xWrite(of(f)->real(), b, n, at);
            };
            s_methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
                return of(f)->real()->pMethods->xTruncate(of(f)->real(), size);
            };
            s_methods.xSync = [](sqlite3_file* f, int flags) {
                return of(f)->real()->pMethods->xSync(of(f)->real(), flags);
            };
            s_methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
                return of(f)->real()->pMethods->xFileSize(of(f)->real(), size);
            };
            s_methods.xLock = [](sqlite3_file* f, int lock) {
                return of(f)->real()->pMethods->xLock(of(f)->real(), lock);
            };
            s_methods.xUnlock = [](sqlite3_file* f, int lock) {
                return of(f)->real()->pMethods->xUnlock(of(f)->real(), lock);
            };
            s_methods.xCheckReservedLock = [](sqlite3_file* f, int* held) {
                return of(f)->real()->pMethods->xCheckReservedLock(of(f)->real(), held);
            };
            s_methods.xFileControl = [](sqlite3_file* f, int op, void* arg) {
                return of(f)->real()->pMethods->xFileControl(of(f)->real(), op, arg);
            };
            s_methods.xSectorSize = [](sqlite3_file* f) {
                return of(f)->real()->pMethods->xSectorSize(of(f)->real());
            };
            s_methods.xDeviceCharacteristics = [](sqlite3_file* f) {
                return of(f)->real()->pMethods->xDeviceCharacteristics(of(f)->real());
            };
        }
        return rc;
    }

    sqlite3_vfs m_vfs{};
    static inline sqlite3_vfs* s_real = nullptr;
    static inline sqlite3_io_methods s_methods{};
};

TEST_F(BackupCopyTest, AFailedCopyLeavesNoFileAndTheDataAsItWas)
{
    startWithAnUpgradedFile();
    const auto before = BackupTables::readTables(*store().RBData);
    const QString target = programFile(QStringLiteral("Backup-2023-09-05.sqlite"));

    // The copy's writes fail half-way, as a failing memory stick's would.
    ASSERT_EQ(store().CreateDataFile(QStringLiteral("BACKUP"), target), target);
    prompts->onMessage();
    {
        const FailingWrites failing;
        EXPECT_FALSE(store().CreateBACKUPFile(target));
    }
    ASSERT_EQ(prompts->messages.size(), 1);
    const QStringList lines = prompts->messages.front().split(QChar(13));
    // A copy of pages reads no column: the message names none; no support number is set, and
    // the sentence ends without one.
    EXPECT_EQ(lines.value(0), QStringLiteral("A problem happened trying to make a backup. I "
                                             "think  is the problem. Please report this "
                                             "to Ostrel."));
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
