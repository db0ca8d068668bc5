// The start-up's look at the data file: a damaged or foreign file is refused and left as it
// was, and a journal left beside a file is played onto it only when it belongs to it.

#include "support/PlatewellTest.h"

#include "common/Paths.h"
#include "launcher/About.h"
#include "store/DataFileCheck.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gmock/gmock.h>

#include <unistd.h>

using ::testing::HasSubstr;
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
    // A file under a backup's name that is no database is not offered.
    writeBytes(documentsDir.filePath(QStringLiteral("Backup-2024-03-03.sqlite")), "not a copy");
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
// killed run's journal still lies: the journal is not played onto the backup.
TEST_F(DataFileStartTest, AStaleJournalIsNotPlayedOntoARestoredBackup)
{
    struct Case {
        const char* what;
        bool grows; // the file grew between the backup and the killed run
        Change change;
        const char* why;
    };
    const Case cases[] = {
        {"a journal of a larger file", true, Change::InPlace,
         "it was written for a file of another size"},
        {"a journal holding another first page", true, Change::Frees,
         "it was written for another state of the file"},
        {"a journal of a file of the same size", false, Change::InPlace,
         "the data file was put in place after it was written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        createDataFile();
        addStudents(*connectTo(QStringLiteral("QZD2011.kvb")), 1, 100);
        const QString backup = programFile(QStringLiteral("backup.kvb"));
        ASSERT_TRUE(QFile::copy(dataFile(), backup));
        if (c.grows)
            addStudents(*connectTo(QStringLiteral("QZD2011.kvb")), 101, 2000);
        else
            ASSERT_TRUE(connectTo(QStringLiteral("QZD2011.kvb"))
                            ->execute(QStringLiteral("UPDATE Students SET Balance = 7.25")));
        const QString crashed = programFile(QStringLiteral("crashed.kvb"));
        crashedCopy(crashed, c.change);

        QFile::remove(dataFile());
        ASSERT_TRUE(QFile::copy(backup, dataFile()));
        const QString journal = dataFile() + QStringLiteral("-journal");
        ASSERT_TRUE(QFile::rename(crashed + QStringLiteral("-journal"), journal));
        // The run was killed a while before the backup was put in place.
        setModified(journal, QDateTime::currentDateTime().addSecs(-3600));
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

// A journal the file's own interrupted run left is played: the change is undone.
TEST_F(DataFileStartTest, ItsOwnJournalUndoesAnInterruptedChange)
{
    for (const Change change : {Change::Frees, Change::InPlace}) {
        SCOPED_TRACE(change == Change::Frees ? "its first page in the journal"
                                             : "without its first page");
        createDataFile();
        addStudents(*connectTo(QStringLiteral("QZD2011.kvb")), 1, 900);
        const QString crashed = programFile(QStringLiteral("crashed.kvb"));
        crashedCopy(crashed, change);
        QFile::remove(dataFile());
        ASSERT_TRUE(QFile::rename(crashed, dataFile()));
        ASSERT_TRUE(QFile::rename(crashed + QStringLiteral("-journal"),
                                  dataFile() + QStringLiteral("-journal")));

        app().Event_Open();
        EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join(u'|').toStdString();
        ASSERT_TRUE(store().isOpen());
        EXPECT_EQ(students(), 900);
        EXPECT_EQ(store().RBData->select(QStringLiteral("PRAGMA quick_check"))->text(0),
                  QStringLiteral("ok"));

        startAgainEmpty();
    }
}

} // namespace
