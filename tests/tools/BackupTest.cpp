// The file backup: its list file, and the run that copies each listed file or folder afresh,
// logs what it removed and copied, and refuses rows that would copy or delete the wrong
// thing.

#include "support/PlatewellTest.h"

#include "app/WorkWindows.h"
#include "common/Dates.h"
#include "tools/Backup.h"
#include "tools/ToolWindows.h"

#include <QDir>
#include <QFile>
#include <filesystem>

namespace {

// Runs the file backup on real files in a temporary folder and checks both the files and the log
// it leaves. A test lays out sources and old copies with write(), fills the window's list with
// listRows() and clicks BackupBtn; read(), tree() and actions() then show what the run did. Paths
// handed to the helpers are relative to root, while the rows of the list hold full ones, except
// where a test wants a row refused. Messages a run will show are queued on prompts before the
// click.
class BackupTest : public PlatewellTest {
protected:
    void SetUp() override
    {
        PlatewellTest::SetUp();
        ToolWindows::provide();
        // Set before any helper is used, since path() builds on it.
        root = work.path();
        window = qobject_cast<Backup*>(WorkWindows::fetch(QStringLiteral("Backup")));
        WorkWindows::show(window);
    }
    void TearDown() override
    {
        WorkWindows::clear();
        PlatewellTest::TearDown();
    }

    QString path(const QString& relative) const { return root + QLatin1Char('/') + relative; }
    // Makes the parent folders as needed, so a test can name a deep file straight away. A failed
    // assert leaves only this helper, not the test that called it.
    void write(const QString& relative, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile f(path(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that can't be opened reads as "(none)", which keeps it apart from an empty one.
    QByteArray read(const QString& relative) const
    {
        QFile f(path(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    }
    // Fills the list directly, past the source and destination fields and the list file. Column 0
    // is the source and column 1 the destination; the tree widget owns the new items, and clear()
    // deletes the old ones.
    void listRows(const QList<QStringList>& rows)
    {
        window->BackupList->clear();
        for (const QStringList& row : rows)
            window->BackupList->addTopLevelItem(new QTreeWidgetItem(row));
    }
    // The log's actions, top to bottom ("" for an empty line).
    QStringList actions() const
    {
        // Entries are parted by a carriage return, and the action follows the first run of five
        // dots: "...--2:07:09 PM.....New File a.txt Copied" gives "New File a.txt Copied". An
        // entry without the dots gives an empty string.
        QStringList out;
        for (const QString& entry : window->log().split(QChar(13)))
            out << entry.section(QStringLiteral("....."), 1);
        return out;
    }
    // Every file under a folder with its bytes, by relative path.
    QMap<QString, QByteArray> tree(const QString& relative) const
    {
        // The map sorts by path, so two trees compare equal whatever order the file system lists
        // them in. Folders are entered as "<dir>", so an empty one that is missing or left over
        // shows as well.
        QMap<QString, QByteArray> files;
        const QDir base(path(relative));
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(path(relative).toStdString())) {
            const QString p = QString::fromStdString(entry.path().string());
            QFile f(p);
            files.insert(base.relativeFilePath(p),
                         entry.is_directory()
                             ? QByteArray("<dir>")
                             : (f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray()));
        }
        return files;
    }

    QTemporaryDir work;
    QString root;
    Backup* window = nullptr;
};

TEST_F(BackupTest, TheListFileRoundTrip)
{
    EXPECT_EQ(window->size(), QSize(666, 385));
    EXPECT_FALSE(window->AddFile->isVisible());
    // The check box opens the lower part of the window, which grows from 385 to 548.
    window->CheckBox1->setChecked(true);
    EXPECT_EQ(window->height(), 548);

    // Choosing a source, then a destination, then adding.
    prompts->onFolder(path("src")).onFolder(path("dest"));
    // A source alone is not enough: the Add button shows only once the destination is chosen too,
    // and goes again when the row has been added and the fields emptied.
    window->Bevelbtn3->click();
    EXPECT_FALSE(window->AddFile->isVisible());
    window->BevelButton4->click();
    EXPECT_TRUE(window->AddFile->isVisible());
    window->AddFile->click();
    EXPECT_FALSE(window->AddFile->isVisible());
    EXPECT_EQ(window->source->toPlainText(), QString());
    // Replaces the row just added. The second name has a space and a letter outside ASCII, so the
    // file's encoding is tested along with its layout.
    listRows({{path("src"), path("dest")}, {QStringLiteral("/tmp/é x.txt"), path("dest")}});
    window->SaveList->click();
    QFile saved(Backup::listFile());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), path("src") + "***###***" + path("dest") +
                                                      "\r\n/tmp/é x.txt***###***" + path("dest") +
                                                      "\r\n");
    saved.close();

    // Emptied first, so the two rows found afterwards can only have come from the file.
    window->BackupList->clear();
    window->BevelButton1->click(); // Refresh List
    ASSERT_EQ(window->BackupList->topLevelItemCount(), 2);
    EXPECT_EQ(window->BackupList->topLevelItem(1)->text(0), QStringLiteral("/tmp/é x.txt"));

    // Lines as a hand-edited file may hold them.
    QFile odd(Backup::listFile());
    ASSERT_TRUE(odd.open(QIODevice::WriteOnly));
    // Three rows come of this: /a without a destination, /b with /c, where the third part is
    // dropped, and an empty row for the blank line. The line end that closes the text adds no
    // fourth.
    odd.write("/a\r\n/b***###***/c***###***/d\r\n\r\n");
    odd.close();
    window->OpenList();
    ASSERT_EQ(window->BackupList->topLevelItemCount(), 3);
    EXPECT_EQ(window->BackupList->topLevelItem(0)->text(1), QString());
    EXPECT_EQ(window->BackupList->topLevelItem(1)->text(1), QStringLiteral("/c"));
    EXPECT_EQ(window->BackupList->topLevelItem(2)->text(0), QString());

    // An empty list is not saved over the file.
    window->BackupList->clear();
    // Had the empty list been written, OpenList() would find no rows instead of the three from
    // before.
    window->SaveList->click();
    window->OpenList();
    EXPECT_EQ(window->BackupList->topLevelItemCount(), 3);
}

TEST_F(BackupTest, CopiesAfreshAndLogsWhatItRemovedAndCopied)
{
    write("a.txt", "new a");
    write("dest/a.txt", "old a");
    write("tree/b.txt", "b"); // listed before the sub-folder S
    write("tree/S/y.txt", "y");
    // Neither old.txt nor oldsub is in the source, so a run that merged into the old folder would
    // leave them behind.
    write("dest/tree/old.txt", "old");
    QDir().mkpath(path("dest/tree/oldsub"));
    listRows({{path("a.txt"), path("dest")}, {path("tree"), path("dest")}});
    window->BackupBtn->click();
    EXPECT_EQ(read("dest/a.txt"), QByteArray("new a"));
    EXPECT_EQ(tree("dest/tree"), tree("tree"));
    // The copies stand above the removals, the latest on top: read upwards they go a.txt, b.txt,
    // y.txt, then S, a folder being logged after its contents. The removals read downwards, with
    // the entries of tree before tree itself.
    EXPECT_EQ(actions(), QStringList({"New File S Copied", "New File y.txt Copied",
                                      "New File b.txt Copied", "New File a.txt Copied",
                                      "Old File a.txt Deleted", "", "Old File old.txt Deleted",
                                      "Old File oldsub Deleted", "Old Folder tree Deleted"}));
    EXPECT_TRUE(window->BackupBtn->isVisible());
    EXPECT_FALSE(window->BackupTxt->isVisible());
    // No temporary copy is left behind.
    EXPECT_EQ(QDir(path("dest")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"a.txt", "tree"}));
}

TEST_F(BackupTest, ALogEntryIsTheShortDateTheTimeOfDayAndTheAction)
{
    // An hour past noon, with minutes and seconds below ten, shows the format: 14:07:09 becomes
    // 2:07:09 PM, the hour without a leading zero.
    const QDateTime noted(QDate(2026, 3, 5), QTime(14, 7, 9));
    Dates::setClock([noted] { return noted; });
    write("a.txt", "a");
    // The destination holds no old a.txt, so the copy is the first entry of the log.
    QDir().mkpath(path("dest"));
    listRows({{path("a.txt"), path("dest")}});
    window->BackupBtn->click();
    // Hours, minutes and seconds, and no time zone after them.
    EXPECT_EQ(window->log().split(QChar(13)).first(),
              Dates::shortDate(noted.date()) +
                  QStringLiteral("--2:07:09 PM.....New File a.txt Copied"));
}

TEST_F(BackupTest, AMissingSourceStopsTheRunAtItsRow)
{
    write("a.txt", "a");
    write("b.txt", "b");
    write("d.txt", "d");
    QDir().mkpath(path("dest"));
    // c.txt is never written. It is the third row, and the message counts rows from 1.
    listRows({{path("a.txt"), path("dest")},
              {path("b.txt"), path("dest")},
              {path("c.txt"), path("dest")},
              {path("d.txt"), path("dest")}});
    prompts->onMessage(QStringLiteral("I'm trying to back up item number 3 and I can't find the "
                                      "file.  Please make sure your backup is set up properly "
                                      "and try again.\r\rNothing else will be backed up at this "
                                      "time."));
    window->BackupBtn->click();
    // Rows done before the stop keep their copies; d.txt, though it exists, is not reached.
    EXPECT_EQ(read("dest/b.txt"), QByteArray("b"));
    EXPECT_FALSE(QFile::exists(path("dest/d.txt")));
    EXPECT_TRUE(window->BackupBtn->isVisible());
}

TEST_F(BackupTest, RefusesRowsThatWouldCopyOrDeleteTheWrongThing)
{
    write("tree/x.txt", "x");
    write("a.txt", "a");
    QDir().mkpath(path("dest"));
    QDir().mkpath(path("tree/inner"));
    // By its name linkin lies outside tree, but it resolves to tree/inner. Comparing the paths as
    // text would let this row through, and the folder would be copied into itself.
    std::filesystem::create_directory_symlink(path("tree/inner").toStdString(),
                                              path("linkin").toStdString());
    // The third row would put its copy at tree/x.txt, so clearing the old copy first would delete
    // the source. The last row is a good one: a refused row, unlike a missing source, does not
    // stop the run.
    listRows({{path("tree"), path("tree/inner")},      // destination inside the source
              {path("tree"), path("linkin")},          // a link to a folder inside it
              {path("tree/x.txt"), path("tree")},      // its old copy would be the source
              {QStringLiteral("a.txt"), path("dest")}, // not a full path
              {path("a.txt"), path("dest")}});
    // One message names the refused rows together, after which the log gives the reason for each.
    prompts->onMessage(QStringLiteral("Items number 1, 2, 3, 4 were not backed up.  The log "
                                      "shows why."));
    window->BackupBtn->click();
    EXPECT_EQ(read("tree/x.txt"), QByteArray("x"));
    // Still empty, so neither the first row nor the one through the link copied anything into it.
    EXPECT_EQ(QDir(path("tree/inner")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList());
    EXPECT_EQ(read("dest/a.txt"), QByteArray("a"));
    const QStringList log = actions();
    EXPECT_TRUE(log.contains(QStringLiteral("Item 1 Refused: its destination lies inside the "
                                            "source")));
    EXPECT_TRUE(log.contains(QStringLiteral("Item 3 Refused: its old copy would be the source "
                                            "itself or hold it")));
}

TEST_F(BackupTest, AFailedCopyKeepsTheOldOneAndALinkBackIsNotFollowedForever)
{
    write("tree/x.txt", "new");
    // The link's target is never made, so this entry can't be copied and the folder fails part
    // way.
    std::filesystem::create_symlink(path("nowhere").toStdString(),
                                    path("tree/broken").toStdString());
    write("dest/tree/x.txt", "old");
    listRows({{path("tree"), path("dest")}});
    prompts->onMessage(QStringLiteral("Item number 1 was not backed up.  The log shows why."));
    window->BackupBtn->click();
    // x.txt itself could be copied, yet the old one stays: the old folder is replaced only when
    // the whole new copy has succeeded.
    EXPECT_EQ(read("dest/tree/x.txt"), QByteArray("old"));
    EXPECT_TRUE(actions().contains(QStringLiteral("File broken Not Copied")));

    // A link among the entries that leads back to the folder being copied.
    QFile::remove(path("tree/broken"));
    // Followed as a folder, loop would hold tree, which holds loop again, without end.
    std::filesystem::create_directory_symlink(path("tree").toStdString(),
                                              path("tree/loop").toStdString());
    // No message is queued this time: the link back is left out of the copy and does not count as
    // a failure.
    window->BackupBtn->click();
    EXPECT_EQ(read("dest/tree/x.txt"), QByteArray("new"));
    EXPECT_FALSE(QFileInfo::exists(path("dest/tree/loop")));
    // Removing the old copy takes a link as itself: its target stays.
    EXPECT_EQ(read("tree/x.txt"), QByteArray("new"));
}

} // namespace
