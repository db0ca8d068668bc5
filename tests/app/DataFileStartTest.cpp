// The start-up's look at the data file: a damaged or foreign file is refused and left as it
// was, and a journal left beside a file is played onto it only when it belongs to it.

#include "support/PlatewellTest.h"

#include "common/Paths.h"
#include "launcher/About.h"
#include "store/DataFileCheck.h"
#include "support/DamagedIndex.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <gmock/gmock.h>

#include <unistd.h>

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void setModified(const QString& path, const QDateTime& when)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

class DataFileStartTest : public PlatewellTest {
protected:
    QString dataFile() const { return programFile(QStringLiteral("QZD2011.kvb")); }

    void addStudents(SqliteConnection& db, int from, int to)
    {
        ASSERT_TRUE(db.execute(QStringLiteral("BEGIN")));
        for (int id = from; id <= to; ++id)
            ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO Students (ID, First, Last, Balance, "
                                                  "Status, Note) VALUES (?, ?, ?, 1.5, 'P1', ?)"),
                                   {id, QStringLiteral("First%1").arg(id),
                                    QStringLiteral("Last%1").arg(id), QString(200, u'n')}));
        ASSERT_TRUE(db.execute(QStringLiteral("COMMIT")));
    }

    // How a killed run's change went: a change that grows the file or frees pages keeps the
    // file's first page in the journal; one that changes rows in place does not.
    enum class Change { Frees, InPlace };

    // The data file and its journal as a run killed in the middle of a change leaves them:
    // copied while the change is open, its first pages already written into the file.
    void crashedCopy(const QString& copy, Change change = Change::Frees)
    {
        auto db = connectTo(QStringLiteral("QZD2011.kvb"));
        ASSERT_TRUE(db->execute(QStringLiteral("PRAGMA cache_size = 5")));
        ASSERT_TRUE(db->execute(QStringLiteral("BEGIN")));
        if (change == Change::InPlace) {
            ASSERT_TRUE(
                db->execute(QStringLiteral("UPDATE Students SET Note = ?"), {QString(200, u'm')}));
        } else {
            ASSERT_TRUE(db->execute(QStringLiteral("DELETE FROM Students WHERE ID % 3 = 0")));
            for (int row = 0; row < 3000; ++row)
                ASSERT_TRUE(db->execute(
                    QStringLiteral("INSERT INTO History (HistoryID, Amount, Trans) VALUES (?, "
                                   "'2.50', 'L')"),
                    {row}));
        }
        ASSERT_TRUE(QFileInfo::exists(dataFile() + QStringLiteral("-journal")));
        QFile::remove(copy);
        QFile::remove(copy + QStringLiteral("-journal"));
        ASSERT_TRUE(QFile::copy(dataFile(), copy));
        ASSERT_TRUE(QFile::copy(dataFile() + QStringLiteral("-journal"),
                                copy + QStringLiteral("-journal")));
        ASSERT_TRUE(db->execute(QStringLiteral("ROLLBACK")));
    }

    // The data file of 900 students as a run killed in the middle of a change leaves it, its
    // journal beside it.
    void killedRun(Change change)
    {
        createDataFile();
        addStudents(*connectTo(QStringLiteral("QZD2011.kvb")), 1, 900);
        const QString crashed = programFile(QStringLiteral("crashed.kvb"));
        crashedCopy(crashed, change);
        QFile::remove(dataFile());
        ASSERT_TRUE(QFile::rename(crashed, dataFile()));
        ASSERT_TRUE(QFile::rename(crashed + QStringLiteral("-journal"),
                                  dataFile() + QStringLiteral("-journal")));
    }

    // The one file of the pattern holds the bytes, beside a sound data file.
    void expectKeptBeside(const QString& pattern, const QByteArray& bytes)
    {
        const QStringList kept = QDir(programDir.path()).entryList({pattern});
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(bytesOf(programFile(kept.at(0))), bytes);
        EXPECT_EQ(DataFileCheck::inspect(dataFile()).kind, DataFileCheck::Kind::Sound);
    }

    // A new start on an empty program folder, for the next case of a table.
    void startAgainEmpty()
    {
        TearDown();
        QDir(programDir.path()).removeRecursively();
        QDir().mkpath(programDir.path());
        SetUp();
    }

    qint64 students()
    {
        const auto rows = store().RBData->select(QStringLiteral("SELECT count(*) FROM Students"));
        return rows ? rows->field(0).toLongLong() : -1;
    }
};

// A file that cannot be used is refused with the opening's line, what it means and what to
// do, and is left exactly as it was.
TEST_F(DataFileStartTest, AFileThatCannotBeUsedIsRefusedAndLeftAsItWas)
{
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* opening;
        const char* words;
    };
    const Case cases[] = {
        {"a Students page overwritten",
         [this] {
             createDataFile();
             addStudents(*connectTo(QStringLiteral("QZD2011.kvb")), 1, 400);
             QFile file(dataFile());
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_TRUE(file.seek(file.size() - 8 * 4096));
             file.write(QByteArray(4096, '\x5a'));
         },
         "Can't open Database. Error: 11", "is damaged: its structure is damaged"},
        {"a table without a column the program needs",
         [this] {
             createDataFile();
             auto db = connectTo(QStringLiteral("QZD2011.kvb"));
             ASSERT_TRUE(db->execute(QStringLiteral("ALTER TABLE Students DROP COLUMN Balance")));
         },
         "Can't open Database. Error: 11", "the table Students has no column Balance"},
        {"a file cut short",
         [this] {
             createDataFile();
             addStudents(*connectTo(QStringLiteral("QZD2011.kvb")), 1, 400);
             QFile file(dataFile());
             ASSERT_TRUE(file.resize(file.size() / 2));
         },
         "Can't open Database. Error: 11", "it was cut short"},
        {"a file copied without the journal of its interrupted change",
         [this] {
             createDataFile();
             addStudents(*connectTo(QStringLiteral("QZD2011.kvb")), 1, 400);
             const QString crashed = programFile(QStringLiteral("crashed.kvb"));
             crashedCopy(crashed);
             QFile::remove(dataFile());
             ASSERT_TRUE(QFile::rename(crashed, dataFile()));
             QFile::remove(crashed + QStringLiteral("-journal"));
         },
         "Can't open Database. Error: 11", "left in the middle of a change"},
        {"something that is not a database",
         [this] { writeBytes(dataFile(), QByteArray(4096, 'x')); },
         "Can't open Database. Error: 26", "is not a Platewell data file: it holds 4096 bytes"},
        {"a folder of that name", [this] { ASSERT_TRUE(QDir().mkdir(dataFile())); },
         "Can't open Database. Error: 14", "is a folder, not a data file"},
        {"a link to a share that is not connected",
         [this] {
             ASSERT_TRUE(QFile::link(programFile(QStringLiteral("share/QZD2011.kvb")), dataFile()));
         },
         "Can't open Database. Error: 14", "cannot be found: it is a link to"},
        {"a loop of links",
         [this] {
             ASSERT_TRUE(QFile::link(programFile(QStringLiteral("other.kvb")), dataFile()));
             ASSERT_TRUE(QFile::link(dataFile(), programFile(QStringLiteral("other.kvb"))));
         },
         "Can't open Database. Error: 14", "leads round in a loop of links"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        const QByteArray before = bytesOf(dataFile());
        prompts->onMessage();
        app().Event_Open();
        ASSERT_EQ(prompts->messages.size(), 1);
        const std::string text = prompts->messages.at(0).toStdString();
        EXPECT_THAT(text, StartsWith(std::string(c.opening) + "\r\r"));
        EXPECT_THAT(text, HasSubstr(c.words));
        if (QFileInfo(dataFile()).isFile()) {
            EXPECT_THAT(text, HasSubstr("Platewell has not changed it."));
            EXPECT_THAT(text, HasSubstr("To restore a backup: quit Platewell"));
        }
        EXPECT_EQ(prompts->quitCode, 1);
        EXPECT_FALSE(store().isOpen());
        EXPECT_FALSE(App().TodaysDate.isValid());
        EXPECT_EQ(bytesOf(dataFile()), before);
        EXPECT_FALSE(QFileInfo::exists(dataFile() + QStringLiteral("-journal")));
        startAgainEmpty();
    }
}

// The file's schema against the program's: a trigger or a view it did not make refuses the
// file until it is removed; a table, column or index it did not make is named, and the file
// opens.
TEST_F(DataFileStartTest, WhatTheProgramDidNotMakeIsNamed)
{
    createDataFile();
    addStudents(*connectTo(QStringLiteral("QZD2011.kvb")), 1, 10);
    {
        auto db = connectTo(QStringLiteral("QZD2011.kvb"));
        ASSERT_TRUE(db->execute(QStringLiteral(
            "CREATE TRIGGER t_eat AFTER INSERT ON History BEGIN DELETE FROM History WHERE "
            "rowid=new.rowid; END")));
        ASSERT_TRUE(db->execute(QStringLiteral("CREATE VIEW rich AS SELECT * FROM Students")));
    }
    const QByteArray before = bytesOf(dataFile());
    prompts->onMessage();
    app().Event_Open();
    ASSERT_EQ(prompts->messages.size(), 1);
    const std::string text = prompts->messages.at(0).toStdString();
    EXPECT_THAT(text, HasSubstr("holds the trigger t_eat on the table History and the view "
                                "rich, which Platewell did not make"));
    EXPECT_THAT(text, HasSubstr("Platewell has not changed it."));
    EXPECT_THAT(text, HasSubstr("'DROP TRIGGER \"t_eat\"; DROP VIEW \"rich\";'"));
    EXPECT_EQ(prompts->quitCode, 1);
    EXPECT_FALSE(store().isOpen());
    EXPECT_EQ(bytesOf(dataFile()), before);

    // Removed as the message says, what remains is named and the file opens.
    TearDown();
    SetUp();
    {
        auto db = connectTo(QStringLiteral("QZD2011.kvb"));
        ASSERT_TRUE(db->execute(QStringLiteral("DROP TRIGGER t_eat")));
        ASSERT_TRUE(db->execute(QStringLiteral("DROP VIEW rich")));
        ASSERT_TRUE(db->execute(QStringLiteral("CREATE TABLE songs (title TEXT)")));
        ASSERT_TRUE(db->execute(QStringLiteral("ALTER TABLE Students ADD COLUMN Locker TEXT")));
        ASSERT_TRUE(db->execute(QStringLiteral("CREATE INDEX lockers ON Students (Locker)")));
    }
    prompts->onMessage();
    app().Event_Open();
    ASSERT_EQ(prompts->messages.size(), 1);
    EXPECT_THAT(prompts->messages.at(0).toStdString(),
                HasSubstr("holds what Platewell did not make: the index lockers on the table "
                          "Students, the column Locker of the table Students and the table "
                          "songs."));
    EXPECT_TRUE(store().isOpen());
}

// An index whose keys are damaged passes the quick check at start. The whole check in the
// background after start finds it: a copy of the file is kept as it was, the index is rebuilt
// from its sound table, and the office is told.
TEST_F(DataFileStartTest, ADamagedIndexIsFoundAfterStartAndRebuilt)
{
    createDataFile();
    {
        auto db = connectTo(QStringLiteral("QZD2011.kvb"));
        addStudents(*db, 1, 100);
        ASSERT_TRUE(db->execute(QStringLiteral("BEGIN")));
        for (int row = 0; row < 3000; ++row)
            ASSERT_TRUE(db->execute(QStringLiteral("INSERT INTO History (HistoryID, Amount, "
                                                   "Trans) VALUES (?, '2.50', 'L')"),
                                    {row % 100 + 1}));
        ASSERT_TRUE(db->execute(QStringLiteral("COMMIT")));
    }
    DamagedIndex::damageKeys(dataFile(), QStringLiteral("history_historyid_index"));
    ASSERT_EQ(connectTo(QStringLiteral("QZD2011.kvb"))
                  ->select(QStringLiteral("PRAGMA quick_check"))
                  ->text(0),
              QStringLiteral("ok"));

    prompts->onMessage();
    app().Event_Open();
    ASSERT_TRUE(store().isOpen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !prompts->messages.isEmpty(); }, 120000));
    const std::string text = prompts->messages.at(0).toStdString();
    EXPECT_THAT(text, HasSubstr("found the index history_historyid_index damaged (row "));
    EXPECT_THAT(text, HasSubstr("Platewell rebuilt the index from it, and the data file now "
                                "passes the check. A copy of the file as it was is kept as "));
    const QStringList kept =
        QDir(programDir.path()).entryList({QStringLiteral("QZD2011-index-damaged-*.kvb")});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_NE(connectTo(kept.at(0))->select(QStringLiteral("PRAGMA integrity_check"))->text(0),
              QStringLiteral("ok"));
    EXPECT_EQ(store().RBData->select(QStringLiteral("PRAGMA integrity_check"))->text(0),
              QStringLiteral("ok"));
    // Every student's history is found by its ID again.
    EXPECT_EQ(store()
                  .RBData
                  ->select(QStringLiteral("SELECT count(*) FROM History INDEXED BY "
                                          "history_historyid_index WHERE HistoryID BETWEEN 1 AND "
                                          "100"))
                  ->field(0)
                  .toLongLong(),
              3000);
}

// Another account's file (mode 600) names its owner and what to do.
TEST_F(DataFileStartTest, AFileThisAccountMayNotReadNamesItsOwner)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop the superuser";
    createDataFile();
    ASSERT_TRUE(QFile::setPermissions(dataFile(), QFileDevice::Permissions()));
    prompts->onMessage();
    app().Event_Open();
    QFile::setPermissions(dataFile(), QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_EQ(prompts->messages.size(), 1);
    const std::string text = prompts->messages.at(0).toStdString();
    EXPECT_THAT(text, StartsWith("Can't open Database. Error: 14\r\rThis account may not read "
                                 "the data file "));
    EXPECT_THAT(text, HasSubstr("(permissions 0)"));
    EXPECT_THAT(text, HasSubstr("Ask the administrator to give the file to the account that runs "
                                "Platewell"));
    EXPECT_EQ(prompts->quitCode, 1);
}

TEST_F(DataFileStartTest, TheRefusalNamesTheLatestBackupAndHowToRestoreIt)
{
    createDataFile();
    addStudents(*connectTo(QStringLiteral("QZD2011.kvb")), 1, 10);
    const QString older = documentsDir.filePath(QStringLiteral("Backup-2024-03-01.sqlite"));
    const QString newer = documentsDir.filePath(QStringLiteral("Backup-2024-03-02.sqlite"));
    ASSERT_TRUE(QFile::copy(dataFile(), older));
    ASSERT_TRUE(QFile::copy(dataFile(), newer));
    setModified(older, QDateTime::currentDateTime().addDays(-2));
    // A file under a backup's name that is no database, another program's database or a
    // damaged copy is not offered, however new.
    writeBytes(documentsDir.filePath(QStringLiteral("Backup-2024-03-03.sqlite")), "not a copy");
    {
        SqliteConnection songs;
        ASSERT_TRUE(songs.open(documentsDir.filePath(QStringLiteral("Backup-songs.sqlite")),
                               SqliteConnection::Mode::CreateIfMissing));
        ASSERT_TRUE(songs.execute(QStringLiteral("CREATE TABLE songs (title TEXT)")));
    }
    const QString cut = documentsDir.filePath(QStringLiteral("Backup-2024-03-04.sqlite"));
    ASSERT_TRUE(QFile::copy(dataFile(), cut));
    ASSERT_TRUE(QFile(cut).resize(QFileInfo(cut).size() / 2));
    setModified(newer, QDateTime::currentDateTime().addSecs(-3600));
    writeBytes(dataFile(), QByteArray(8192, 'x'));

    prompts->onMessage();
    app().Event_Open();
    ASSERT_EQ(prompts->messages.size(), 1);
    EXPECT_THAT(prompts->messages.at(0).toStdString(),
                HasSubstr("The latest backup Platewell knows of is " +
                          QDir::toNativeSeparators(newer).toStdString()));
    EXPECT_THAT(prompts->messages.at(0).toStdString(),
                HasSubstr("copy the backup into " +
                          QDir::toNativeSeparators(programDir.path()).toStdString() +
                          " and name it QZD2011.kvb"));
}

// Create Backup File offers the folder the start looks in, whatever folder the program was
// started from: the copy the launcher makes under the name offered is the one a damaged data
// file's message names.
TEST_F(DataFileStartTest, ABackupMadeFromTheLauncherIsTheOneTheDamagedFilesStartNames)
{
    createDataFile();
    addStudents(*connectTo(QStringLiteral("QZD2011.kvb")), 1, 10);
    app().Event_Open();
    ASSERT_TRUE(store().isOpen());
    // Started from a desktop's menu: the working folder is the home folder.
    QTemporaryDir home;
    const QString working = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(home.path()));
    const auto back = qScopeGuard([&] { QDir::setCurrent(working); });
    prompts->onSaveFileOffered().onMessage(QStringLiteral("BACUP File Created!"));
    About::instance()->BackupBtn->click();
    ASSERT_EQ(prompts->fileRequests.size(), 1u);
    const QString made =
        QDir(documentsDir.path()).filePath(prompts->fileRequests.at(0).suggestedName);
    ASSERT_TRUE(QFileInfo::exists(made)) << made.toStdString();

    writeBytes(dataFile(), QByteArray(8192, 'x'));
    const DataFileCheck::Result found = DataFileCheck::inspect(dataFile());
    EXPECT_NE(found.kind, DataFileCheck::Kind::Sound);
    EXPECT_THAT(DataFileCheck::explanation(found, dataFile()).toStdString(),
                HasSubstr("The latest backup Platewell knows of is " +
                          QDir::toNativeSeparators(made).toStdString()));
}

// A file without the program's tables is said to be what it is, the first start's choices
// follow, and it is never upgraded into a data file.
TEST_F(DataFileStartTest, AFileWithoutTheProgramsTablesIsNeverMadeIntoADataFile)
{
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* words;
    };
    const Case cases[] = {
        {"zero bytes", [this] { writeBytes(dataFile(), {}); },
         "is not a Platewell data file: it is empty (0 bytes)."},
        {"another program's database",
         [this] {
             SqliteConnection db;
             ASSERT_TRUE(db.open(dataFile(), SqliteConnection::Mode::CreateIfMissing));
             ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE customers (name TEXT)")));
             ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE orders (total REAL)")));
         },
         "it is another program's database, with the tables customers and orders."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        const QByteArray before = bytesOf(dataFile());

        // Cancel: nothing is touched.
        prompts->onMessage().onQuestion(Prompt::Choice::Cancel);
        app().Event_Open();
        ASSERT_EQ(prompts->messages.size(), 1);
        EXPECT_THAT(prompts->messages.at(0).toStdString(), HasSubstr(c.words));
        ASSERT_EQ(prompts->questions.size(), 1u);
        EXPECT_EQ(prompts->questions.at(0).defaultCaption, QStringLiteral("Create Data File"));
        EXPECT_EQ(prompts->questions.at(0).alternateCaption,
                  QStringLiteral("Update from prior Year"));
        EXPECT_EQ(prompts->quitCode, 0);
        EXPECT_FALSE(store().isOpen());
        EXPECT_EQ(bytesOf(dataFile()), before);

        // Create Data File: the file is kept under a name of its own, as it was, and a new
        // data file takes its place.
        TearDown();
        SetUp();
        prompts->onMessage().onQuestion(Prompt::Choice::Default).onMessage();
        app().Event_Open();
        ASSERT_EQ(prompts->messages.size(), 2);
        const QString created = prompts->messages.at(1);
        EXPECT_THAT(created.toStdString(),
                    StartsWith("The data file should have been created. You will now need to "
                               "restart your program.\r\rThe file that was named QZD2011.kvb was "
                               "kept, unchanged, as "));
        expectKeptBeside(QStringLiteral("QZD2011-not-a-data-file-*.kvb"), before);

        startAgainEmpty();
    }
}

// The office restores last night's backup by copying it into the program folder, where a
// killed run's journal still lies: what the journal holds shows it is not the backup's, and
// it is not played onto it.
TEST_F(DataFileStartTest, AStaleJournalIsNotPlayedOntoARestoredBackup)
{
    struct Case {
        const char* what;
        Change change;
        const char* why;
    };
    const Case cases[] = {
        {"a journal of a larger file", Change::InPlace,
         "it was written for a file of another size"},
        {"a journal holding another first page", Change::Frees,
         "it was written for another state of the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        createDataFile();
        addStudents(*connectTo(QStringLiteral("QZD2011.kvb")), 1, 100);
        const QString backup = programFile(QStringLiteral("backup.kvb"));
        ASSERT_TRUE(QFile::copy(dataFile(), backup));
        addStudents(*connectTo(QStringLiteral("QZD2011.kvb")), 101, 2000);
        const QString crashed = programFile(QStringLiteral("crashed.kvb"));
        crashedCopy(crashed, c.change);

        QFile::remove(dataFile());
        ASSERT_TRUE(QFile::copy(backup, dataFile()));
        const QString journal = dataFile() + QStringLiteral("-journal");
        ASSERT_TRUE(QFile::rename(crashed + QStringLiteral("-journal"), journal));
        const QByteArray journalBytes = bytesOf(journal);

        prompts->onMessage();
        app().Event_Open();
        ASSERT_EQ(prompts->messages.size(), 1);
        EXPECT_THAT(prompts->messages.at(0).toStdString(),
                    HasSubstr(std::string("It does not belong to this data file (") + c.why +
                              "), so it was not played onto it"));
        EXPECT_FALSE(prompts->quitCode.has_value());
        ASSERT_TRUE(store().isOpen());
        EXPECT_EQ(students(), 100);
        app().Event_Close();
        EXPECT_FALSE(QFileInfo::exists(journal));
        expectKeptBeside(QStringLiteral("QZD2011.kvb-journal-not-played-*"), journalBytes);

        startAgainEmpty();
    }
}

// A journal of the file's own interrupted change that holds its first page is its own by
// content, whatever happened to the files' times, owner or mode since: it is played.
TEST_F(DataFileStartTest, ItsOwnJournalUndoesAnInterruptedChange)
{
    killedRun(Change::Frees);
    const QString journal = dataFile() + QStringLiteral("-journal");
    // As a copy that keeps times (cp -p) and an administrator's chmod after the crash leave it.
    setModified(journal, QDateTime::currentDateTime().addDays(-1));
    ASSERT_TRUE(QFile::setPermissions(dataFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ReadGroup));

    app().Event_Open();
    EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join(u'|').toStdString();
    ASSERT_TRUE(store().isOpen());
    EXPECT_EQ(students(), 900);
    EXPECT_EQ(store().RBData->select(QStringLiteral("PRAGMA integrity_check"))->text(0),
              QStringLiteral("ok"));
}

// A read-only data file (its folder 555, the file 444) with its own journal is sound: the
// journal is tried on a copy this account may write, and the office is told that the journal
// must be played and who may do it; nothing is changed.
TEST_F(DataFileStartTest, AReadOnlyFileWithItsOwnJournalIsNotCalledDamaged)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop the superuser";
    killedRun(Change::Frees);
    const QString journal = dataFile() + QStringLiteral("-journal");
    const QByteArray before = bytesOf(dataFile());
    const QByteArray journalBytes = bytesOf(journal);
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(dataFile(), readOnly));
    ASSERT_TRUE(QFile::setPermissions(programDir.path(), readOnly | QFileDevice::ExeOwner |
                                                             QFileDevice::ExeGroup |
                                                             QFileDevice::ExeOther));
    prompts->onMessage();
    app().Event_Open();
    QFile::setPermissions(programDir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_EQ(prompts->messages.size(), 1);
    const std::string text = prompts->messages.at(0).toStdString();
    EXPECT_THAT(text, Not(HasSubstr("is damaged")));
    EXPECT_THAT(text, HasSubstr("must be played onto it before it can be used"));
    EXPECT_THAT(text, HasSubstr("takes no new files from the account"));
    EXPECT_EQ(prompts->quitCode, 1);
    EXPECT_EQ(bytesOf(dataFile()), before);
    EXPECT_EQ(bytesOf(journal), journalBytes);
}

// A journal whose content cannot say whether it is the file's (its change never wrote the
// file's first page, or the file's first page was written once since) is tried on a copy,
// and the office chooses, the two outcomes' figures before it; nothing is changed before.
TEST_F(DataFileStartTest, AJournalItsContentCannotJudgeIsTheOfficesChoice)
{
    const QString crashed = programFile(QStringLiteral("crashed.kvb"));
    const QString journal = dataFile() + QStringLiteral("-journal");
    const auto installCrashed = [&] {
        QFile::remove(dataFile());
        ASSERT_TRUE(QFile::rename(crashed, dataFile()));
        ASSERT_TRUE(QFile::rename(crashed + QStringLiteral("-journal"), journal));
    };
    struct Case {
        const char* what;
        std::function<void()> make;
        Prompt::Choice answer;
        const char* played; // the figures with the journal played
        const char* asItIs;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"its own interrupted change in place, the journal's time a day older than the file",
         [&] {
             killedRun(Change::InPlace);
             setModified(journal, QDateTime::currentDateTime().addDays(-1));
         },
         Prompt::Choice::Default, "With the change undone: 900 students, 0 history entries",
         "As the file is: 900 students, 0 history entries",
         [&] {
             // Every row of the interrupted change is undone.
             EXPECT_EQ(store()
                           .RBData
                           ->select(QStringLiteral("SELECT count(*) FROM Students "
                                                   "WHERE Note = ?"),
                                    {QString(200, u'n')})
                           ->field(0)
                           .toLongLong(),
                       900);
         }},
        {"its own journal, played once, copied back after 20 balances were saved",
         [&] {
             killedRun(Change::Frees);
             const QString kept = programFile(QStringLiteral("kept-journal"));
             ASSERT_TRUE(QFile::copy(journal, kept));
             ASSERT_TRUE(connectTo(QStringLiteral("QZD2011.kvb"))
                             ->execute(QStringLiteral("UPDATE Students SET Balance = 9.75 WHERE "
                                                      "ID <= 20")));
             ASSERT_FALSE(QFileInfo::exists(journal));
             ASSERT_TRUE(QFile::copy(kept, journal));
         },
         Prompt::Choice::Alternate,
         "With the change undone: 900 students, 0 history entries; the balances add up to "
         "1,350.00.",
         "As the file is: 900 students, 0 history entries; the balances add up to 1,515.00.",
         [&] {
             EXPECT_EQ(store()
                           .RBData
                           ->select(QStringLiteral("SELECT count(*) FROM Students "
                                                   "WHERE Balance = 9.75"))
                           ->field(0)
                           .toLongLong(),
                       20);
             expectKeptBeside(QStringLiteral("QZD2011.kvb-journal-not-played-*"),
                              bytesOf(programFile(QStringLiteral("kept-journal"))));
         }},
        {"a backup of the same size copied in over a killed run's journal",
         [&] {
             createDataFile();
             addStudents(*connectTo(QStringLiteral("QZD2011.kvb")), 1, 100);
             const QString backup = programFile(QStringLiteral("backup.kvb"));
             ASSERT_TRUE(QFile::copy(dataFile(), backup));
             ASSERT_TRUE(connectTo(QStringLiteral("QZD2011.kvb"))
                             ->execute(QStringLiteral("UPDATE Students SET Balance = 7.25")));
             crashedCopy(crashed, Change::InPlace);
             QFile::remove(crashed);
             ASSERT_TRUE(QFile::copy(backup, crashed));
             installCrashed();
         },
         Prompt::Choice::Alternate, "With the change undone: 100 students",
         "As the file is: 100 students, 0 history entries; the balances add up to 150.00.",
         [&] {
             EXPECT_EQ(store()
                           .RBData
                           ->select(QStringLiteral("SELECT count(*) FROM Students "
                                                   "WHERE Balance = 1.5"))
                           ->field(0)
                           .toLongLong(),
                       100);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        const QByteArray before = bytesOf(dataFile());
        const QByteArray journalBytes = bytesOf(journal);

        // Quit: nothing is touched.
        prompts->onQuestion(Prompt::Choice::Cancel);
        app().Event_Open();
        ASSERT_EQ(prompts->questions.size(), 1u);
        const Prompt::Question asked = prompts->questions.at(0);
        EXPECT_THAT(asked.message.toStdString(),
                    HasSubstr("the journal of a change that did not end"));
        EXPECT_THAT(asked.explanation.toStdString(), HasSubstr(c.played));
        EXPECT_THAT(asked.explanation.toStdString(), HasSubstr(c.asItIs));
        EXPECT_EQ(asked.defaultCaption, QStringLiteral("Undo the Change"));
        EXPECT_EQ(asked.alternateCaption, QStringLiteral("Keep As It Is"));
        EXPECT_EQ(prompts->quitCode, 0);
        EXPECT_FALSE(store().isOpen());
        EXPECT_EQ(bytesOf(dataFile()), before);
        EXPECT_EQ(bytesOf(journal), journalBytes);

        // The office's answer, and no other box.
        TearDown();
        SetUp();
        prompts->onQuestion(c.answer);
        app().Event_Open();
        EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join(u'|').toStdString();
        ASSERT_TRUE(store().isOpen());
        c.check();
        EXPECT_EQ(store().RBData->select(QStringLiteral("PRAGMA integrity_check"))->text(0),
                  QStringLiteral("ok"));
        app().Event_Close();
        EXPECT_FALSE(QFileInfo::exists(journal));

        startAgainEmpty();
    }
}

} // namespace
