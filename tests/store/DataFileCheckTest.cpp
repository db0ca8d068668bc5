// The look at a data file's journal or log: judged by what it holds against what the file
// holds, never by file times, and never played onto a file it does not belong to.

#include "support/PlatewellTest.h"

#include "store/DataFileCheck.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace {

// A file that cannot be opened reads as an empty array, just as an empty file does.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class DataFileCheckTest : public PlatewellTest {
protected:
    QString dataFile() const { return programFile(QStringLiteral("QZD2011.kvb")); }

    // A closed data file of `students` students named `last`, kept with a log or a journal.
    void makeFile(const QString& name, int students, const QString& last, bool log)
    {
        createDataFile(name);
        // The connection closes as this function ends. SQLite then brings a log into the file and
        // removes it, so a case starts from a file with no companion.
        auto db = connectTo(name);
        if (log) {
            ASSERT_TRUE(db->select(QStringLiteral("PRAGMA journal_mode = WAL")));
        }
        ASSERT_TRUE(db->execute(QStringLiteral("BEGIN")));
        // Each balance is 1.5, so 100 students total 150.00. The long notes spread the rows over
        // many pages.
        for (int id = 1; id <= students; ++id)
            ASSERT_TRUE(db->execute(
                QStringLiteral(
                    "INSERT INTO Students (ID, Last, Balance, Note) VALUES (?, ?, 1.5, ?)"),
                {id, last, QString(200, u'n')}));
        ASSERT_TRUE(db->execute(QStringLiteral("COMMIT")));
    }

    // A connection on a file kept with a log that writes nothing of its log into the file.
    std::unique_ptr<SqliteConnection> holdingLog(const QString& name)
    {
        // The setting belongs to this connection alone, so the changes must be made through it.
        // The caller must also keep it open until the log is copied: closing the last connection
        // would bring the log in and delete it.
        auto db = connectTo(name);
        EXPECT_TRUE(db->select(QStringLiteral("PRAGMA wal_autocheckpoint = 0")));
        return db;
    }

    void copy(const QString& from, const QString& to)
    {
        // QFile::copy refuses to write over an existing file.
        QFile::remove(to);
        ASSERT_TRUE(QFile::copy(from, to)) << from.toStdString();
    }

    // Opens a new connection, so SQLite itself would play a journal or log that still counts for
    // the file. A failed query gives -1, which no test can take for a count of 0.
    qint64 named(const QString& last)
    {
        const auto rows =
            connectTo(QStringLiteral("QZD2011.kvb"))
                ->select(QStringLiteral("SELECT count(*) FROM Students WHERE Last = ?"), {last});
        return rows ? rows->field(0).toLongLong() : -1;
    }
};

TEST_F(DataFileCheckTest, AJournalOrLogIsJudgedByWhatItHolds)
{
    using Kind = DataFileCheck::Kind;
    struct Case {
        const char* what;
        std::function<void()> make;
        Kind kind;
        const char* setAside; // the companion moved aside, or nullptr
    };
    const QString other = programFile(QStringLiteral("other.kvb"));
    const Case cases[] = {
        {"another school's log beside a file kept with a rollback journal",
         [&] {
             makeFile(QStringLiteral("QZD2011.kvb"), 100, QStringLiteral("Own"), false);
             makeFile(QStringLiteral("other.kvb"), 100, QStringLiteral("Other"), true);
             // Held until the lambda ends, so the renamed rows are still in the log when it is
             // copied.
             auto db = holdingLog(QStringLiteral("other.kvb"));
             ASSERT_TRUE(db->execute(QStringLiteral("UPDATE Students SET Last = 'FromOtherFile'")));
             copy(other + QStringLiteral("-wal"), dataFile() + QStringLiteral("-wal"));
         },
         Kind::Sound, "-wal"},
        {"another file's log, freshly copied, beside a file kept with a log",
         [&] {
             // Here both files are kept with a log, so the journal mode cannot tell them apart;
             // their contents differ, 100 students against 60.
             makeFile(QStringLiteral("QZD2011.kvb"), 100, QStringLiteral("Own"), true);
             makeFile(QStringLiteral("other.kvb"), 60, QStringLiteral("Other"), true);
             auto db = holdingLog(QStringLiteral("other.kvb"));
             ASSERT_TRUE(db->execute(QStringLiteral("UPDATE Students SET Last = 'FromOtherFile'")));
             copy(other + QStringLiteral("-wal"), dataFile() + QStringLiteral("-wal"));
         },
         Kind::Sound, "-wal"},
        {"another school's hot journal beside the file a link leads to",
         [&] {
             ASSERT_TRUE(QDir(programDir.path()).mkdir(QStringLiteral("share")));
             makeFile(QStringLiteral("share/QZD2011.kvb"), 300, QStringLiteral("Own"), false);
             // SQLite follows the link and looks for the journal beside the real file, so the
             // foreign one is put in the share folder.
             ASSERT_TRUE(QFile::link(programFile(QStringLiteral("share/QZD2011.kvb")), dataFile()));
             makeFile(QStringLiteral("other.kvb"), 280, QStringLiteral("Other"), false);
             auto db = connectTo(QStringLiteral("other.kvb"));
             // The notes of 280 students alone take 56,000 bytes, more than this small cache
             // holds. The UPDATE must write pages to the file before it commits, and for that
             // SQLite first completes the journal on disk, which makes it hot.
             ASSERT_TRUE(db->execute(QStringLiteral("PRAGMA cache_size = 5")));
             ASSERT_TRUE(db->execute(QStringLiteral("BEGIN")));
             ASSERT_TRUE(db->execute(QStringLiteral("UPDATE Students SET Last = 'FromOtherFile'")));
             // Copied inside the open transaction, since ending it either way removes the journal.
             copy(other + QStringLiteral("-journal"),
                  programFile(QStringLiteral("share/QZD2011.kvb-journal")));
             ASSERT_TRUE(db->execute(QStringLiteral("ROLLBACK")));
         },
         Kind::Sound, "-journal"},
        {"its own log, never brought into the file",
         [&] {
             makeFile(QStringLiteral("other.kvb"), 100, QStringLiteral("Own"), true);
             auto db = holdingLog(QStringLiteral("other.kvb"));
             ASSERT_TRUE(db->execute(QStringLiteral("UPDATE Students SET Last = 'Changed'")));
             // The file still says Own while its log says Changed, so the pair holds two different
             // states of the same data.
             copy(other, dataFile());
             copy(other + QStringLiteral("-wal"), dataFile() + QStringLiteral("-wal"));
         },
         Kind::Undecided, nullptr},
        {"its own log, brought into the file by a checkpoint",
         [&] {
             makeFile(QStringLiteral("other.kvb"), 100, QStringLiteral("Own"), true);
             auto db = holdingLog(QStringLiteral("other.kvb"));
             ASSERT_TRUE(db->execute(QStringLiteral("UPDATE Students SET Last = 'Changed'")));
             // A passive checkpoint writes the changes into the file but leaves the log where it
             // is, so the copied log repeats what the copied file already holds.
             ASSERT_TRUE(db->select(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")));
             copy(other, dataFile());
             copy(other + QStringLiteral("-wal"), dataFile() + QStringLiteral("-wal"));
         },
         Kind::Sound, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        // Taken after the case is made, because the canonical path of a missing file is empty. For
        // the linked case it is the file in the share folder.
        const QString real = QFileInfo(dataFile()).canonicalFilePath();
        const QByteArray before = bytesOf(real);
        const DataFileCheck::Result found = DataFileCheck::inspect(dataFile());
        EXPECT_EQ(found.kind, c.kind) << found.detail.toStdString();
        // Compared before any call to named(), whose connection could itself change the file.
        EXPECT_EQ(bytesOf(real), before);
        if (c.setAside) {
            EXPECT_EQ(found.setAsideFrom, real + QString::fromLatin1(c.setAside));
            EXPECT_FALSE(QFileInfo::exists(found.setAsideFrom));
            EXPECT_TRUE(QFileInfo::exists(found.setAsideTo));
            // With the companion gone, SQLite opens the file and finds none of the other school's
            // rows.
            EXPECT_EQ(named(QStringLiteral("FromOtherFile")), 0);
        } else {
            EXPECT_TRUE(found.setAsideFrom.isEmpty()) << found.setAsideFrom.toStdString();
        }
        if (c.kind == Kind::Undecided) {
            // Both outcomes in figures, and the office's choice to keep the file as it is.
            EXPECT_EQ(found.asItIs.students, 100);
            EXPECT_EQ(found.played.students, 100);
            // The UPDATE in the log changed names only, so playing it keeps 100 balances of 1.5:
            // 150.00, or 15000 cents.
            EXPECT_EQ(found.played.balanceCents, 15000);
            DataFileCheck::Result kept = found;
            ASSERT_TRUE(DataFileCheck::keepAsItIs(&kept));
            // The old name on all 100 rows shows that a new connection no longer plays the log.
            EXPECT_EQ(named(QStringLiteral("Own")), 100);
            EXPECT_EQ(bytesOf(real), before);
        }
        if (c.kind == Kind::Sound && !c.setAside) {
            // The changed names come from the file's own pages, where the checkpoint put them.
            EXPECT_EQ(named(QStringLiteral("Changed")), 100);
        }

        // Removes the folder itself along with companions, set-aside files and the link, so it is
        // made again for the next case.
        QDir(programDir.path()).removeRecursively();
        QDir().mkpath(programDir.path());
    }
}

// A start's check of the structure that did not reach its end (here it is given no time, so
// that the machine's speed cannot finish it first): the file counts as sound and says so, for
// the check after start to make whole.
TEST_F(DataFileCheckTest, ACheckStoppedAtItsBoundSaysSo)
{
    makeFile(QStringLiteral("QZD2011.kvb"), 20000, QStringLiteral("Lee"), false);
    const DataFileCheck::Result cut =
        DataFileCheck::inspect(dataFile(), std::chrono::milliseconds(0));
    EXPECT_EQ(cut.kind, DataFileCheck::Kind::Sound);
    EXPECT_FALSE(cut.structureChecked);
    // The same file without the zero bound: only the time allowed differs between the two results.
    const DataFileCheck::Result whole = DataFileCheck::inspect(dataFile());
    EXPECT_EQ(whole.kind, DataFileCheck::Kind::Sound);
    EXPECT_TRUE(whole.structureChecked);
}

} // namespace
