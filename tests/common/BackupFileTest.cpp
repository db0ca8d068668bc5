/*
 * Makes backup files in temporary folders and compares the bytes, permissions and names on disk
 * with what BackupFile should leave there. A file comes from write, which puts the header and rows
 * down at once, or from create followed by append; both report the path they took, and later calls
 * must use that path because a taken name yields another. Reading back and removing are tested on
 * files whose bytes are written by hand, so they do not depend on the writing half. Links are
 * planted where a file is expected, to see that neither they nor their targets are touched.
 */
#include "common/BackupFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {
// A file that cannot be opened reads as empty here, so an empty result does not prove that the
// file exists; the removal test checks that separately.
QByteArray contents(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}
} // namespace

TEST(BackupFileTest, WritesHeaderAndLinesOwnerOnlyAndNeverOverAnEarlierFile)
{
    QTemporaryDir dir;
    const auto first = BackupFile::write(dir.path(), QStringLiteral("L-x.txt"),
                                         {{"Meal", "12", "Ann", "1", "L3", "d", "1", ""}});
    ASSERT_TRUE(first.ok);
    // The eighth value is empty but still gets its separator, so the row ends in "1", a TAB and
    // the line feed and keeps eight columns.
    EXPECT_EQ(contents(first.path), "mealamt\tmealid\tmealname\tmealtrans\tmealtype\tMealDate\t"
                                    "TransNumber\tAlaCarte\nMeal\t12\tAnn\t1\tL3\td\t1\t\n");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(first.path).constData(), &st), 0);
    // st_mode also carries the file type; the mask leaves only the nine permission bits.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const auto second = BackupFile::create(dir.path(), QStringLiteral("L-x.txt"));
    ASSERT_TRUE(second.ok);
    EXPECT_TRUE(second.path.endsWith(QStringLiteral("L-x-2.txt")));
    EXPECT_TRUE(contents(first.path).endsWith("\t1\t\n")) << "the earlier file is kept";

    ASSERT_TRUE(BackupFile::append(second.path, {"Milk", "7"}).ok);
    EXPECT_TRUE(contents(second.path).endsWith("Milk\t7\n"));

    // A TAB or a line break inside a value would split its line: each is written as a blank.
    ASSERT_TRUE(BackupFile::append(second.path, {"1.00", "12", "Ann\tB\r\nLee", "0"}).ok);
    // Each character is replaced singly: the TAB gives one blank, CR and LF one each, hence two
    // before "Lee".
    EXPECT_TRUE(contents(second.path).endsWith("1.00\t12\tAnn B  Lee\t0\n"));
}

TEST(BackupFileTest, NeverWritesThroughALink)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("elsewhere"));
    // The target does not exist, so a create that followed the link would bring it into being.
    QFile::link(target, dir.filePath(QStringLiteral("L-x.txt")));
    const auto made = BackupFile::create(dir.path(), QStringLiteral("L-x.txt"));
    ASSERT_TRUE(made.ok);
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_FALSE(BackupFile::append(dir.filePath(QStringLiteral("L-x.txt")), {"a"}).ok);
    EXPECT_FALSE(QFile::exists(target));
}

TEST(BackupFileTest, ReadsBothLineEndsAndReportsAnUnreadableFile)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("b.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("h1\th2\r\na\tb\r\nc\td\n");
    file.close();
    bool ok = false;
    const auto lines = BackupFile::read(file.fileName(), &ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1], (QStringList{"a", "b"}));
    EXPECT_EQ(lines[2], (QStringList{"c", "d"}));

    // ok is still true from the read above, so this read must clear it itself.
    BackupFile::read(dir.filePath(QStringLiteral("missing.txt")), &ok);
    EXPECT_FALSE(ok);
}

TEST(BackupFileTest, OnlyAFileOfItsHeaderAloneIsRemovedAsHoldingNoEntry)
{
    QTemporaryDir dir;
    const QByteArray header = BackupFile::line(BackupFile::header());
    struct Case {
        const char* what;
        QByteArray bytes;
        bool removed;
    };
    const Case cases[] = {
        {"the header alone", header, true},
        {"an entry", header + BackupFile::line({"Meal", "12", "Ann", "1", "L", "d", "1", ""}),
         false},
        {"a line end more", header + "\n", false},
        {"the header cut short", header.left(header.size() - 1), false},
        {"another header of the same length", QByteArray(header.size(), 'x'), false},
        {"nothing", QByteArray(), false},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.what));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        EXPECT_EQ(BackupFile::removeIfNoEntry(path), c.removed) << c.what;
        EXPECT_EQ(QFile::exists(path), !c.removed) << c.what;
        if (!c.removed) {
            EXPECT_EQ(contents(path), c.bytes) << c.what;
        }
    }
    EXPECT_FALSE(BackupFile::removeIfNoEntry(dir.filePath(QStringLiteral("missing"))));
    // A link in a session file's place is left, and so is what it leads to.
    const QString target = dir.filePath(QStringLiteral("target"));
    const auto made = BackupFile::create(dir.path(), QStringLiteral("target"));
    ASSERT_TRUE(made.ok);
    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(target, link));
    // The target holds the header alone and would itself qualify for removal, so only the link can
    // be the reason for the refusal.
    EXPECT_FALSE(BackupFile::removeIfNoEntry(link));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contents(target), header);
}
