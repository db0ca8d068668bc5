// The grouping of an import run's writes: a group ends by lines or by age, a failure undoes
// only the open group, and a group whose transaction was lost ends the run's writing.

#include "support/PlatewellTest.h"

#include "import/LineGroups.h"

#include <QTest>

namespace {

class LineGroupsTest : public PlatewellTest {
protected:
    void SetUp() override
    {
        PlatewellTest::SetUp();
        ASSERT_TRUE(db.open(programFile(QStringLiteral("groups.sqlite")),
                            SqliteConnection::Mode::CreateIfMissing));
        ASSERT_TRUE(db.execute(QStringLiteral("Create table Lines (n integer)")));
    }
    // One line of a run: its write, then the line is done.
    void line(LineGroups& groups, qint64 n)
    {
        groups.begin();
        ASSERT_TRUE(db.execute(QStringLiteral("Insert into Lines values (?)"), {n}));
        groups.lineDone({1, 0, 0});
    }
    qint64 rows()
    {
        return db.select(QStringLiteral("Select count(*) from Lines"))->text(0).toLongLong();
    }

    SqliteConnection db;
};

TEST_F(LineGroupsTest, AFullGroupIsCommittedAndAFailureUndoesOnlyTheOpenOne)
{
    LineGroups groups(&db, QStringLiteral("Run"));
    for (qint64 n = 1; n <= LineGroups::kLines + 2; ++n)
        line(groups, n);
    EXPECT_TRUE(db.inTransaction());
    EXPECT_EQ(groups.savedLines(), LineGroups::kLines);
    EXPECT_EQ(groups.counts().written, LineGroups::kLines + 2);

    groups.rollback();
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(rows(), LineGroups::kLines);
    EXPECT_EQ(groups.counts().written, LineGroups::kLines);
    EXPECT_EQ(groups.savedLines(), LineGroups::kLines);
}

// A run is a bulk run once its file's lines reach the mark, even in the middle of a record of
// several lines, and is said to be one once.
TEST_F(LineGroupsTest, ARunIsSaidToBeABulkRunOnceItsLinesReachTheMark)
{
    LineGroups groups(&db, QStringLiteral("Run"));
    int said = 0;
    groups.onManyLines([&said] { ++said; });
    for (qint64 n = 1; n <= LineGroups::kManyLines - 2; ++n)
        line(groups, n);
    EXPECT_EQ(said, 0);
    groups.begin();
    groups.lineDone({1, 0, 0}, 3);
    EXPECT_EQ(said, 1);
    for (qint64 n = 0; n < 10; ++n)
        line(groups, n);
    EXPECT_EQ(said, 1);
    EXPECT_TRUE(groups.end());
}

// A database server rolls back a transaction held too long: a slow run commits by time too.
TEST_F(LineGroupsTest, AGroupHeldForItsSecondsIsCommittedAtItsNextLine)
{
    LineGroups groups(&db, QStringLiteral("Run"));
    line(groups, 1);
    EXPECT_TRUE(db.inTransaction());
    QTest::qSleep(int(LineGroups::kMilliseconds));
    line(groups, 2);
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(groups.savedLines(), 2);
    EXPECT_EQ(groups.saved().written, 2);
}

TEST_F(LineGroupsTest, ALostGroupIsNotCountedAndNothingMoreIsGrouped)
{
    {
        LineGroups groups(&db, QStringLiteral("Run"));
        line(groups, 1);
        ASSERT_TRUE(groups.end());
        line(groups, 2);
        // The engine ends the transaction itself, as on a full disk.
        ASSERT_TRUE(db.execute(QStringLiteral("ROLLBACK")));
        EXPECT_FALSE(groups.end());
        EXPECT_TRUE(groups.lost());
        EXPECT_EQ(groups.counts().written, 1);
        EXPECT_EQ(groups.savedLines(), 1);
        groups.begin();
        EXPECT_FALSE(db.inTransaction());
        EXPECT_FALSE(groups.end());
    }
    EXPECT_EQ(rows(), 1);

    // A group left open on the way out is undone, not committed.
    {
        LineGroups groups(&db, QStringLiteral("Run"));
        line(groups, 3);
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(rows(), 1);
}

} // namespace
