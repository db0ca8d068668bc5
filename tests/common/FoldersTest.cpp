// Deleting a folder tree, only inside the externals folder.

#include "common/QZM.h"
#include "support/PlatewellTest.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <unistd.h>

namespace {

// Checks the deletion of a folder tree and its result, which is 0 or an errno value. Each test
// starts with a fresh tree two levels deep under the externals folder. One test takes away write
// permission to force a failure, so the teardown restores it before the base class cleans up.
class FoldersTest : public PlatewellTest {
protected:
    void SetUp() override
    {
        PlatewellTest::SetUp();
        app().SetExternals();
        root = app().ExternalsLocation + QStringLiteral("Lunch/Tree");
        QDir().mkpath(root + QStringLiteral("/sub/deep"));
        for (const char* file : {"a.txt", "b.txt", "sub/c.txt", "sub/deep/d.txt"})
            touch(root + QLatin1Char('/') + QString::fromLatin1(file));
    }
    void TearDown() override
    {
        // Leave nothing locked behind for the temporary folder's own removal.
        QFile::setPermissions(root + QStringLiteral("/sub"), QFileDevice::ReadOwner |
                                                                 QFileDevice::WriteOwner |
                                                                 QFileDevice::ExeOwner);
        PlatewellTest::TearDown();
    }
    // Returns void because ASSERT_TRUE needs it; a failure leaves this helper but not the test
    // that called it.
    static void touch(const QString& path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Entries of a folder without write permission can be listed but not removed.
    static void lock(const QString& folder)
    {
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    QString root;
};

TEST_F(FoldersTest, DeletesTheWholeTree)
{
    EXPECT_EQ(QZM::DeleteEntireFolder(root, false), 0);
    EXPECT_FALSE(QFileInfo::exists(root));
    // A folder that does not exist counts as deleted, not as an error.
    EXPECT_EQ(QZM::DeleteEntireFolder(root, false), 0); // gone already
    EXPECT_TRUE(QFileInfo::exists(app().ExternalsLocation + QStringLiteral("Lunch")));
}

TEST_F(FoldersTest, StopsAtTheFirstFailureUnlessToldToGoOn)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop the superuser";
    lock(root + QStringLiteral("/sub"));
    EXPECT_EQ(QZM::DeleteEntireFolder(root, false), EACCES);
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/sub/c.txt")));
    // What was deleted before the failure stays deleted: a.txt is gone although the call reports
    // an error.
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/a.txt")));
    // Going on past failures still returns the error, so a caller learns that something is left.
    EXPECT_EQ(QZM::DeleteEntireFolder(root, true), EACCES);
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/sub")));
}

TEST_F(FoldersTest, RefusesFoldersOutsideTheExternalsFolder)
{
    const QString outside = programFile(QStringLiteral("keep"));
    QDir().mkpath(outside);
    touch(outside + QStringLiteral("/k.txt"));
    EXPECT_EQ(QZM::DeleteEntireFolder(outside, false), EACCES);
    // The path begins with the externals folder, but its four steps up lead through Lunch and the
    // externals folder to two levels above it. Comparing the beginning of the text alone would let
    // it pass.
    EXPECT_EQ(QZM::DeleteEntireFolder(root + QStringLiteral("/../../../.."), false), EACCES);
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/k.txt")));
    // A link inside the tree is removed, never followed.
    ASSERT_TRUE(QFile::link(outside, root + QStringLiteral("/link")));
    // The result is 0 because the link itself can go, while the file in its target must survive.
    EXPECT_EQ(QZM::DeleteEntireFolder(root, false), 0);
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/k.txt")));
}

} // namespace
