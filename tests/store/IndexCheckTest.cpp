// The background check of every index against its table gives way to the program's saves:
// a table's check is one long read, and a save that waited for it would wait seconds on a
// district's History, past the store's busy wait on a larger one.

#include "store/IndexCheck.h"
#include "store/SqliteConnection.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <optional>
#include <thread>

namespace {

TEST(IndexCheckTest, ASaveDuringTheCheckMakesItLetGoAndTheCheckStillEnds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("check.kvb"));
    SqliteConnection db;
    ASSERT_TRUE(db.open(path, SqliteConnection::Mode::CreateIfMissing));
    ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE History (HistoryID Integer, Trans Text)")));
    ASSERT_TRUE(db.execute(QStringLiteral("CREATE INDEX history_trans ON History (Trans)")));
    // Enough rows that checking them is a read a save can meet.
    ASSERT_TRUE(db.execute(QStringLiteral(
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 200000) "
        "INSERT INTO History SELECT x, printf('L%08d', x * 7919 % 200000) FROM n")));

    std::optional<IndexCheck::Finding> found;
    IndexCheck::Background check(path, [&](const IndexCheck::Finding& f) { found = f; });
    // Saves come while the check runs, each as the register's would: none is refused.
    for (int save = 0; save < 40 && !found; ++save) {
        ASSERT_TRUE(db.execute(QStringLiteral("UPDATE History SET Trans = ? WHERE rowid = 1"),
                               {QStringLiteral("L%1").arg(save)}))
            << save;
        QTest::qWait(20);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return found.has_value(); }, 120000));
    EXPECT_EQ(found->state, IndexCheck::Finding::State::Sound);
    EXPECT_GE(found->yielded, 1) << "the check never gave way to a waiting save";
}

// A background read of the program's own that would never end (it lets go after a minute at
// the latest), on a file with one table T.
struct EndlessRead {
    std::atomic<bool> holding{false};
    std::atomic<int> ended{-1};
    std::atomic<bool> gaveWay{false};
    std::thread reader;

    explicit EndlessRead(const QString& path)
    {
        reader = std::thread([this, path] {
            sqlite3* file = nullptr;
            sqlite3_open_v2(path.toUtf8().constData(), &file, SQLITE_OPEN_READONLY, nullptr);
            // Holding the file's lock once it steps.
            struct Hold {
                std::atomic<bool>* holding;
                QDeadlineTimer latest{60000};
            } hold{&holding};
            sqlite3_progress_handler(
                file, 1000,
                [](void* context) {
                    auto* h = static_cast<Hold*>(context);
                    *h->holding = true;
                    return h->latest.hasExpired() ? 1 : 0;
                },
                &hold);
            sqlite3_stmt* endless = nullptr;
            sqlite3_prepare_v2(file,
                               "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c) "
                               "SELECT count(*) FROM c, T",
                               -1, &endless, nullptr);
            {
                const SqliteConnection::BackgroundRead read(file);
                const int step = sqlite3_step(endless);
                // Whether it gave way is known before its end is: a test that waits for the
                // end then finds both.
                gaveWay = read.gaveWay();
                ended = step;
            }
            sqlite3_finalize(endless);
            sqlite3_close(file);
        });
    }
    ~EndlessRead()
    {
        if (reader.joinable())
            reader.join();
    }
};

struct BackgroundReadTest : ::testing::Test {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("held.kvb"));
    SqliteConnection db;
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(db.open(path, SqliteConnection::Mode::CreateIfMissing));
        ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE T (x)")));
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T VALUES (1)")));
    }
};

// A save of the program that finds a background read of its own holding the file interrupts
// it at once and commits, whatever the read would still take (here it would never end).
TEST_F(BackgroundReadTest, ASaveInterruptsABackgroundReadThatHoldsTheFile)
{
    EndlessRead read(path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return read.holding.load(); }, 60000));
    EXPECT_TRUE(db.execute(QStringLiteral("INSERT INTO T VALUES (2)")))
        << db.errorMessage().toStdString();
    read.reader.join();
    EXPECT_EQ(read.ended, SQLITE_INTERRUPT);
    EXPECT_TRUE(read.gaveWay);
}

// A write transaction makes the read let go as it begins, so the read ends while the save
// does its work rather than while its commit waits.
TEST_F(BackgroundReadTest, AWriteTransactionMakesABackgroundReadLetGoAsItBegins)
{
    EndlessRead read(path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return read.holding.load(); }, 60000));
    ASSERT_TRUE(db.begin(QStringLiteral("BEGIN IMMEDIATE TRANSACTION Entry")));
    // Before anything of the save waited for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return read.ended.load() != -1; }, 30000));
    EXPECT_EQ(read.ended, SQLITE_INTERRUPT);
    EXPECT_TRUE(read.gaveWay);
    EXPECT_TRUE(db.execute(QStringLiteral("INSERT INTO T VALUES (2)")));
    EXPECT_TRUE(db.commit(QStringLiteral("COMMIT TRANSACTION Entry")))
        << db.errorMessage().toStdString();
}

// The tables' checks do not follow the file's free pages; when the start had no time to check
// the file whole, the background check does, and finds a damaged list of free pages.
TEST(IndexCheckTest, TheFileAsAWholeIsCheckedWhenTheStartDidNotReachItsEnd)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("free.kvb"));
    {
        SqliteConnection db;
        ASSERT_TRUE(db.open(path, SqliteConnection::Mode::CreateIfMissing));
        ASSERT_TRUE(
            db.execute(QStringLiteral("CREATE TABLE History (HistoryID Integer, Trans Text)")));
        ASSERT_TRUE(db.execute(QStringLiteral(
            "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 20000) "
            "INSERT INTO History SELECT x, printf('%0100d', x) FROM n")));
        ASSERT_TRUE(db.execute(QStringLiteral("DELETE FROM History WHERE HistoryID > 5000")));
    }
    {
        // The first free page's number, in the file's header, led past the file's end.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(32));
        const char beyond[4] = {0, 1, char(0x86), char(0x9f)};
        ASSERT_EQ(file.write(beyond, 4), 4);
    }
    const std::atomic<bool> never{false};
    EXPECT_EQ(IndexCheck::check(path, never).state, IndexCheck::Finding::State::Sound);
    const IndexCheck::Finding whole = IndexCheck::check(path, never, true);
    EXPECT_EQ(whole.state, IndexCheck::Finding::State::Damaged);
    EXPECT_NE(whole.detail.indexOf(QStringLiteral("reelist")), -1) << whole.detail.toStdString();
}

} // namespace
