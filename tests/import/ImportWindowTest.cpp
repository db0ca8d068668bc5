// The older import window itself: opening and closing, its field list and mapping, its log and
// the one instance that the picture import writes into.

#include "ImportFixture.h"

#include "app/Menu.h"

#include <QBuffer>
#include <QDir>
#include <QImage>

namespace {

// What ends a log line in `ImportLog->text()`; the exact comparisons below fail if a line feed is
// put in its place.
const QString kCR(QChar(13));

// Drives the window through its own widgets, with `prompts` standing in for the dialogs: an answer
// has to be queued before the click that asks for it.
class ImportWindowTest : public ImportTest {
protected:
    // Reads column 0 from the top row down, so a comparison checks the order of the names as well
    // as which are there; the blank entry comes back as "".
    QStringList fieldsListed(const Import& window)
    {
        QStringList names;
        for (qint64 row = 0; row < window.FieldsList->ListCount(); ++row)
            names << window.FieldsList->Cell(row, 0);
        return names;
    }

    // A folder with a readable picture for each ID given.
    QString pictures(std::initializer_list<int> ids)
    {
        // The folder name is fixed, so a second call adds to what the first one wrote. A test that
        // wants fewer pictures has to remove the folder before calling again.
        const QString folder = programFile(QStringLiteral("pics"));
        QDir().mkpath(folder);
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::green);
        // The file is named after the account, for example 1002.jpg for ID 1002.
        for (int id : ids)
            image.save(QDir(folder).filePath(QString::number(id) + QStringLiteral(".jpg")), "JPG");
        return folder;
    }
};

TEST_F(ImportWindowTest, OpensWithItsFieldsAndTheMenusOff)
{
    // Any value but "0" would do: it lets the check further down show that opening the window
    // resets the family.
    app().FamID = QStringLiteral("12");
    Import& window = *Import::shared();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Import"));
    EXPECT_EQ(window.size(), QSize(753, 636));
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    // The blank entry comes first, then the names sorted without regard to case: "Phone" stands
    // before "PIN", which a case-sensitive sort would turn round.
    EXPECT_EQ(fieldsListed(window), (QStringList{"",
                                                 "Address",
                                                 "Ala_Carte",
                                                 "Balance",
                                                 "Breakfasts",
                                                 "City",
                                                 "Deposit_Total",
                                                 "Email",
                                                 "First",
                                                 "ID",
                                                 "Last",
                                                 "Last_Deposit",
                                                 "Last_Deposit_Date",
                                                 "Last_Transaction_Date",
                                                 "Lunches",
                                                 "Milks",
                                                 "Phone",
                                                 "PIN",
                                                 "Snacks",
                                                 "St",
                                                 "Status",
                                                 "Teacher",
                                                 "Track",
                                                 "Zip"}));
    EXPECT_EQ(window.DataList->ListCount(), 0);
    for (QWidget* off :
         std::initializer_list<QWidget*>{window.DataList, window.FieldsList, window.Reset,
                                         window.Import1, window.ChangeDataBtn})
        EXPECT_FALSE(off->isEnabled());
    EXPECT_TRUE(window.GetFile->isEnabled());
    EXPECT_TRUE(window.BevelButton1->isEnabled());
    EXPECT_EQ(app().FamID, QStringLiteral("0"));
    EXPECT_FALSE(FileImportRecords()->isEnabled());

    // Closing takes the window out of what `Windows::find` sees, so `window` is not used after
    // this line.
    window.close();
    EXPECT_EQ(Windows::find<Import>(), nullptr);
    EXPECT_TRUE(ReportsLists()->isEnabled());
}

TEST_F(ImportWindowTest, MappingMovesNamesBetweenTheLists)
{
    // Two tabs in a row make an empty heading: "Number", "" and "Given" give three rows, numbered
    // from 0. The empty mapping leaves every column free for the steps below.
    Import& window = mapped(importFile("Number\t\tGiven\n1001\t\tAnn\n"), {});
    EXPECT_EQ(window.DataList->ListCount(), 3);
    EXPECT_EQ(window.DataList->Cell(2, 0), QStringLiteral("Given"));
    EXPECT_TRUE(window.Reset->isEnabled());
    EXPECT_TRUE(window.FieldsList->isEnabled());

    // The ID on a column without a heading does not enable the runs; on a named one it does.
    mapColumn(window, 1, QStringLiteral("ID"));
    EXPECT_FALSE(window.ChangeDataBtn->isEnabled());
    // Choosing the blank entry unmaps the column, and the name it held returns to the top of the
    // list. The blank itself is not used up, as the later check for "ID" followed by "" shows.
    mapColumn(window, 1, QString());
    EXPECT_EQ(fieldsListed(window).first(), QStringLiteral("ID"));
    mapColumn(window, 0, QStringLiteral("ID"));
    EXPECT_TRUE(window.ChangeDataBtn->isEnabled());
    EXPECT_TRUE(window.Import1->isEnabled());
    // A mapped name leaves the list, so it cannot be given to a second column.
    EXPECT_FALSE(fieldsListed(window).contains(QStringLiteral("ID")));
    // Another name on the same column gives the ID back, at the top.
    mapColumn(window, 0, QStringLiteral("First"));
    EXPECT_EQ(window.DataList->Cell(0, 1), QStringLiteral("First"));
    EXPECT_EQ(fieldsListed(window).mid(0, 2), (QStringList{"ID", ""}));
    EXPECT_FALSE(window.ChangeDataBtn->isEnabled());

    // A double-click without a chosen column only beeps.
    window.DataList->clearSelection();
    // Clearing the selection in Qt leaves the current row as it was, so that has to be unset as
    // well for no column to count as chosen.
    window.DataList->setCurrentRow(-1);
    const QStringList before = fieldsListed(window);
    // The event goes to the viewport because that is where a Qt scroll area receives its mouse
    // input; row 0 holds "ID" at this point.
    QTest::mouseDClick(window.FieldsList->viewport(), Qt::LeftButton, {},
                       window.FieldsList->CellRect(0).center());
    EXPECT_EQ(prompts->beeps, 1);
    EXPECT_EQ(fieldsListed(window), before);

    window.Reset->click();
    EXPECT_EQ(window.DataList->ListCount(), 0);
    // 23 names and the blank: "First", still mapped before the click, is back too.
    EXPECT_EQ(fieldsListed(window).size(), 24);
    EXPECT_TRUE(window.Reset->isEnabled());

    // A header without a tab gives no rows; the file is still the one chosen.
    const QString single = importFile("just one\n", QStringLiteral("one.txt"));
    prompts->onOpenFile(single);
    window.GetFile->click();
    EXPECT_EQ(window.DataList->ListCount(), 0);
    EXPECT_EQ(window.importFile, single);
    EXPECT_EQ(prompts->fileRequests.back().filter,
              QStringLiteral("Text Files (*.txt *.tsv *.csv);;All Files (*)"));
}

TEST_F(ImportWindowTest, LogKeepsItsCarriageReturns)
{
    Import& window = *Import::shared();
    window.AddLog(QString());
    // AddLog ends what it is given with one carriage return: an empty text leaves 1, and a text
    // that is itself a carriage return adds 2, making 3.
    EXPECT_EQ(window.ImportLog->text(), kCR);
    window.AddLog(kCR);
    EXPECT_EQ(window.ImportLog->text(), kCR + kCR + kCR);
    window.close();

    // The closed window's log does not carry over; the exact match with the dated heading depends
    // on starting empty.
    Import& fresh = *Import::shared();
    fresh.AddLogDate();
    EXPECT_EQ(fresh.ImportLog->text(), dated());
    EXPECT_FALSE(fresh.ImportLog->text().contains(QLatin1Char('\n')));
    EXPECT_EQ(fresh.ImportLog->text().count(kCR), 3);
    // On screen each carriage return is a line break.
    EXPECT_EQ(fresh.ImportLog->toPlainText(), Prompt::displayText(dated()));
}

TEST_F(ImportWindowTest, PictureImportBringsUpOneWindowNewestFirst)
{
    // Every picture there: no window.
    store().ImportPictures(pictures({1001, 1002, 1003, 1004}), &Import::Log);
    EXPECT_EQ(Windows::find<Import>(), nullptr);

    exec(QStringLiteral("Delete from Pictures"));
    // Without this, the files for 1001, 1003 and 1004 from the first import would still be found
    // and nothing would be logged.
    QDir(programFile(QStringLiteral("pics"))).removeRecursively();
    int opened = 0;
    // The callback counts the calls that find no window yet. Three accounts lack a picture, but
    // the first call creates the window and the later ones find it, so the count stays at 1.
    store().ImportPictures(pictures({1002}), [&opened] {
        opened += Windows::find<Import>() ? 0 : 1;
        return Import::Log();
    });
    EXPECT_EQ(opened, 1);
    Import* window = Windows::find<Import>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // Entries go in at the top: 1001, 1003 and 1004 are written in that order and read back
    // reversed. 1002 has its file and gets no line.
    EXPECT_EQ(window->ImportLog->text(), QStringLiteral("Record: 1004 no picture!") + kCR +
                                             QStringLiteral("Record: 1003 no picture!") + kCR +
                                             QStringLiteral("Record: 1001 no picture!") + kCR);

    // A run's entries follow at the end; a later picture import stands above everything. A
    // window the launcher hid stays hidden while it is written to.
    window->AddLog(QStringLiteral("run"));
    window->hide();
    prompts->onFolder(programFile(QStringLiteral("pics")));
    window->BevelButton1->click();
    EXPECT_EQ(prompts->fileRequests.back().caption, QStringLiteral("Select Picture Folder"));
    EXPECT_EQ(Windows::find<Import>(), window);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->ImportLog->text().startsWith(QStringLiteral("Record: 1004 no picture!") +
                                                     kCR + QStringLiteral("Record: 1003")));
    EXPECT_TRUE(window->ImportLog->text().endsWith(QStringLiteral("Record: 1001 no picture!") +
                                                   kCR + QStringLiteral("run") + kCR));
    // Three entries from the first import and three from this one; the earlier ones are kept.
    EXPECT_EQ(window->ImportLog->text().count(QStringLiteral("no picture!")), 6);

    // A cancelled folder choice imports nothing.
    prompts->onFolder(QString());
    // The empty path queued above is how a cancelled dialog answers, so the count stays at 6.
    window->BevelButton1->click();
    EXPECT_EQ(window->ImportLog->text().count(QStringLiteral("no picture!")), 6);
}

} // namespace
