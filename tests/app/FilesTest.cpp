// The externals tree, the window-position file, the application's file operations and the
// state the application object starts with.

#include "support/PlatewellTest.h"

#include "common/Paths.h"
#include "common/QZM.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

class FilesTest : public PlatewellTest {
protected:
    // The subfolder is appended directly, so documentsFolder() has to end in a slash. With no
    // argument the result is the root of the tree, slash included, as ExternalsLocation is
    // expected to hold it.
    QString externals(const QString& sub = QString()) const
    {
        return Paths::documentsFolder() + QStringLiteral("DEZozurodev/") + sub;
    }
    void write(const QString& path, const QByteArray& text)
    {
        // Opening for writing empties an existing file, so the text given is its whole content
        // afterwards.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QByteArray read(const QString& path)
    {
        QFile file(path);
        // The marker keeps a file that cannot be opened apart from one that is empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
};

TEST_F(FilesTest, ExternalsTreeIsMadeOnceAndLeftAlone)
{
    app().SetExternals();
    EXPECT_EQ(app().ExternalsLocation, externals());
    // In the order QDir::Name gives, which compares character codes: "LWBackup" precedes "Lunch"
    // because a capital W sorts before a small u.
    const QStringList subs = {"Breakfast", "Deposit", "LWBackup",   "Lunch",
                              "RptBackup", "Snack",   "StuffBackup"};
    EXPECT_EQ(QDir(externals()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name), subs);
    // Unlike ExternalsLocation, this path is relative and starts at the tree's own folder.
    EXPECT_EQ(app().ExtLunch, QStringLiteral("DEZozurodev/Lunch/"));

    // Only a missing subfolder is made again; what the others hold stays; a file named like a
    // subfolder is left as it is.
    write(externals(QStringLiteral("Lunch/kept.txt")), "x");
    // QDir::rmdir removes empty folders only, so the folders taken away here must not be given any
    // files earlier in the test.
    QDir(externals()).rmdir(QStringLiteral("RptBackup"));
    QDir(externals()).rmdir(QStringLiteral("Snack"));
    write(externals(QStringLiteral("Snack")), "a file");
    app().SetExternals();
    EXPECT_TRUE(QFileInfo(externals(QStringLiteral("RptBackup"))).isDir());
    EXPECT_EQ(read(externals(QStringLiteral("Lunch/kept.txt"))), QByteArray("x"));
    EXPECT_TRUE(QFileInfo(externals(QStringLiteral("Snack"))).isFile());
    EXPECT_EQ(app().ExternalsLocation, externals());
}

TEST_F(FilesTest, WindowPositionsAreReadAsWritten)
{
    QZM::ReadWindows(); // no file: nothing changes
    EXPECT_TRUE(app().WndDataL.isEmpty());

    // Lines are taken by position, a left value and then a top value for each window. The carriage
    // return goes and the leading space stays. The fifth and last line is the left of WndPrefsWnd,
    // so its top and all later values checked stay empty.
    write(programFile(QStringLiteral("wnds.QZM")), " 120\r\n40\n7\n8\n9");
    QZM::ReadWindows();
    EXPECT_EQ(app().WndDataL, QStringLiteral(" 120"));
    EXPECT_EQ(app().WndDataT, QStringLiteral("40"));
    EXPECT_EQ(app().WndPrefsWndL, QStringLiteral("9"));
    EXPECT_TRUE(app().WndPrefsWndT.isEmpty());
    EXPECT_TRUE(app().WndExportRecordsT.isEmpty());

    QByteArray many;
    for (int i = 1; i <= 25; ++i)
        many += QByteArray::number(i) + '\n';
    write(programFile(QStringLiteral("wnds.QZM")), many);
    QZM::ReadWindows();
    EXPECT_EQ(app().WndLunchL, QStringLiteral("11"));
    EXPECT_EQ(app().WndMealReportT, QStringLiteral("14"));
    EXPECT_EQ(app().WndExportRecordsT, QStringLiteral("20"));
}

TEST_F(FilesTest, CopyFileOrFolderCopiesTrees)
{
    const QString src = programFile(QStringLiteral("src"));
    QDir().mkpath(src + QStringLiteral("/inner/deeper"));
    write(src + QStringLiteral("/a.txt"), "a");
    write(src + QStringLiteral("/inner/deeper/b.txt"), "b");
    const QString dest = programFile(QStringLiteral("dest"));
    QDir().mkpath(dest);
    // The source folder itself lands inside the destination, giving dest/src/a.txt rather than
    // dest/a.txt. A single file, copied further down, goes directly into the destination.
    app().CopyFileorFolder(src, dest);
    EXPECT_EQ(read(dest + QStringLiteral("/src/a.txt")), QByteArray("a"));
    EXPECT_EQ(read(dest + QStringLiteral("/src/inner/deeper/b.txt")), QByteArray("b"));

    app().CopyFileorFolder(src + QStringLiteral("/a.txt"), dest);
    EXPECT_EQ(read(dest + QStringLiteral("/a.txt")), QByteArray("a"));
}

TEST_F(FilesTest, MakeRemoteMarksTheRunMode)
{
    // The longer old text shows that the file is replaced and not partly overwritten or added to.
    write(programFile(QStringLiteral("Remote.txt")), "old contents");
    app().postgres = true;
    app().MakeRemote();
    EXPECT_EQ(read(programFile(QStringLiteral("Remote.txt"))), QByteArray("R\r\n"));
    app().postgres = false;
    app().MakeRemote();
    EXPECT_EQ(read(programFile(QStringLiteral("Remote.txt"))), QByteArray("S\r\n"));
}

TEST_F(FilesTest, ApplicationObjectStartsEmpty)
{
    // The keyword makes the name mean the type even where a function or variable called App is in
    // scope.
    class App fresh;
    // Valid rows run from 0 to 4000 and columns from 0 to 6; column 6 is the one the clearing test
    // fills.
    EXPECT_EQ(fresh.Work.size(), 4001u);
    EXPECT_EQ(fresh.Work[0].size(), 7u);
    EXPECT_EQ(fresh.AlaItem.size(), 27u);
    EXPECT_EQ(fresh.RatesLunch.size(), 11u);
    EXPECT_EQ(fresh.Tracks.size(), 12u);
    EXPECT_EQ(fresh.TrackNo, (std::array<qint64, 12>{}));
    // The list starts with one empty entry and is not an empty list, so its first real entry would
    // stand at index 1.
    EXPECT_EQ(fresh.Teachers, QStringList{QString()});
    EXPECT_EQ(fresh.Grades, QStringList{QString()});
    EXPECT_FALSE(fresh.TodaysDate.isValid());
    EXPECT_EQ(fresh.FigureMealPrice(QStringLiteral("Lunch")), QStringLiteral("0"));
}

TEST_F(FilesTest, ClearingKeepsWhatItShould)
{
    app().ID = QStringLiteral("12");
    app().Balance = QStringLiteral("3.50");
    app().email = QStringLiteral("a@b.org");
    app().Notes = QStringLiteral("note");
    app().FamID = QStringLiteral("9");
    app().FamLast = QStringLiteral("Smith");
    app().ClearVariables();
    EXPECT_TRUE(app().ID.isEmpty());
    EXPECT_TRUE(app().Balance.isEmpty());
    EXPECT_EQ(app().email, QStringLiteral("a@b.org"));
    EXPECT_EQ(app().Notes, QStringLiteral("note"));
    EXPECT_EQ(app().FamID, QStringLiteral("9"));
    EXPECT_EQ(app().FamLast, QStringLiteral("Smith"));

    // Rows on both sides of the limit: clearing goes up to and including row 3000, while rows from
    // 3001 on keep their text although they are part of the same array.
    for (int row : {0, 3000, 3001, 3500})
        app().Work[size_t(row)][6] = QStringLiteral("line");
    app().ClearWork();
    EXPECT_TRUE(app().Work[0][6].isEmpty());
    EXPECT_TRUE(app().Work[3000][6].isEmpty());
    EXPECT_EQ(app().Work[3001][6], QStringLiteral("line"));
    EXPECT_EQ(app().Work[3500][6], QStringLiteral("line"));
}

TEST_F(FilesTest, InstallationFileIsOwnerOnly)
{
    ASSERT_TRUE(InstallSettings::store(QStringLiteral("Keys/Credentials"), QStringLiteral("k")));
    const QFile::Permissions perms = QFile::permissions(programFile(InstallSettings::fileName()));
    // The mask picks out the group and other flags, because permissions() also reports the owner's
    // and the current user's rights, which may be set.
    EXPECT_EQ(perms & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_EQ(InstallSettings::load().credentialKey, QStringLiteral("k"));
}

// A settings file written by hand, readable by everyone: one that holds a secret is made
// owner-only when it is read; one without secrets is left as its owner made it.
TEST_F(FilesTest, AHandWrittenInstallationFileWithSecretsIsMadeOwnerOnly)
{
    const auto others = QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther;
    const QString path = programFile(InstallSettings::fileName());
    for (const bool secret : {false, true}) {
        SCOPED_TRACE(secret ? "with a password" : "without secrets");
        writeSettings({QStringLiteral("RunMode/MultiUser=true"),
                       secret ? QStringLiteral("Server/Password=district")
                              : QStringLiteral("School/Name=Maple")});
        // The wide rights are set after writing and before load(), since it is the reading that is
        // expected to narrow them.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                        QFile::ReadOther);
        // Within the loop this name hides the fixture's read() helper.
        const InstallSettings read = InstallSettings::load();
        // Compared with the flag itself, so one line covers both runs: the rights of others must
        // be gone when there is a password and must still be there when there is none.
        EXPECT_EQ((QFile::permissions(path) & others) == QFile::Permissions(), secret);
        EXPECT_FALSE(read.secretsExposed);
    }
}

} // namespace
