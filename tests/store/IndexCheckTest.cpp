// The background check of every index against its table gives way to the program's saves:
// a table's check is one long read, and a save that waited for it would wait seconds on a
// district's History, past the store's busy wait on a larger one.

#include "store/IndexCheck.h"
#include "store/SqliteConnection.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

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

} // namespace
