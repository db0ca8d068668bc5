// List exports to tab-separated files, byte for byte, from real list widgets.

#include "common/Dates.h"
#include "common/ListControl.h"
#include "common/QZM.h"
#include "support/PlatewellTest.h"
#include "support/UsualUmask.h"

#include <QDate>
#include <QFile>
#include <QHeaderView>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

// The clock is held one second before midnight, so the date in a suggested file name is known
// beforehand; today() repeats the date given to setClock, and the two must change together. Each
// test queues its answers on prompts before the export call that uses them.
class ListExportTest : public PlatewellTest {
protected:
    // Opened without QIODevice::Text, so every \r\n reaches the comparison unchanged. A failed
    // open is recorded but does not stop the test.
    QByteArray read(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    }
    void SetUp() override
    {
        PlatewellTest::SetUp();
        Dates::setClock([] { return QDateTime(QDate(2022, 4, 7), QTime(23, 59, 59)); });
    }
    static QString today() { return QStringLiteral("2022-04-07"); }
};

TEST_F(ListExportTest, ListExportWritesRowsWithShownHeadings)
{
    const UsualUmask umask;
    QTableWidget table(2, 3);
    table.setObjectName(QStringLiteral("HistoryList"));
    table.setHorizontalHeaderLabels(
        {QStringLiteral("Date"), QStringLiteral("Kind"), QStringLiteral("Amount")});
    TableWidgetList list(table);
    // Only row 0 is filled. Row 1 has no items at all and must still come out as three empty
    // cells, "\t\t\r\n".
    list.setCell(0, 0, QStringLiteral("2022-04-07"));
    list.setCell(0, 1, QStringLiteral("Café\tà la carte"));
    list.setCell(0, 2, QStringLiteral("2.50"));
    const QString path = programFile(QStringLiteral("out.txt"));
    prompts->onSaveFile(path).onMessage(QStringLiteral("Your file was exported."));
    Code::ListExport(list);
    EXPECT_EQ(prompts->fileRequests.back().suggestedName,
              QStringLiteral("HistoryList_") + today() + QStringLiteral(".txt"));
    // The tab inside the second cell is expected as it stands, so this row holds three tabs under
    // a heading line with two. Accented letters are UTF-8: é is C3 A9.
    EXPECT_EQ(read(path), QByteArray("Date\tKind\tAmount\r\n2022-04-07\tCaf\xc3\xa9\t\xc3\xa0 la "
                                     "carte\t2.50\r\n\t\t\r\n"));
    // History, the summaries and the à la carte analysis list students: their owner's alone.
    EXPECT_TRUE(ownerOnly(path));
    // Without shown headings only the rows are written.
    table.horizontalHeader()->hide();
    prompts->onSaveFile(path).onMessage(QStringLiteral("Your file was exported."));
    Code::ListExport(list);
    // The same path is written twice, so this also shows that the new export replaces the old
    // text, which began with "Date".
    EXPECT_TRUE(read(path).startsWith("2022-04-07\t"));
}

TEST_F(ListExportTest, ListExportBeepsOnAnEmptyListAndReportsAFailedWrite)
{
    QTableWidget table(0, 3);
    TableWidgetList list(table);
    Code::ListExport(list);
    EXPECT_EQ(prompts->beeps, 1);
    EXPECT_TRUE(prompts->fileRequests.empty());
    // One row of unset cells is enough to get past the beep and reach the file prompt.
    table.setRowCount(1);
    prompts->onSaveFile(QString()); // cancelled: nothing more
    Code::ListExport(list);
    prompts->onSaveFile(programFile(QStringLiteral("no/such/folder/x.txt")))
        .onMessage(QStringLiteral("File was not expoted. Something went wrong."));
    Code::ListExport(list);
}

TEST_F(ListExportTest, MealStatsAlwaysWriteTheHeadingLine)
{
    const UsualUmask umask;
    QTreeWidget tree;
    tree.setColumnCount(3);
    tree.setHeaderHidden(true);
    // A tree widget numbers its headings until they are given texts, so they are blanked here.
    tree.headerItem()->setText(0, QString());
    tree.headerItem()->setText(1, QString());
    tree.headerItem()->setText(2, QString());
    TreeWidgetList list(tree);
    const QString path = programFile(QStringLiteral("stats.txt"));
    prompts->onSaveFile(path).onMessage(QStringLiteral("File Saved!"));
    EXPECT_TRUE(QZM::WriteTabTextFile(list));
    EXPECT_EQ(prompts->fileRequests.back().suggestedName,
              QStringLiteral("Meal Stats ") + today() + QStringLiteral(".txt"));
    // With no rows the heading line is still written: three blank headings, two tabs between them.
    EXPECT_EQ(read(path), QByteArray("\t\t\r\n"));
    EXPECT_TRUE(ownerOnly(path));
    list.addRow(QStringLiteral("1021"));
    list.setCell(0, 2, QStringLiteral("4"));
    prompts->onSaveFile(path).onMessage(QStringLiteral("File Saved!"));
    EXPECT_TRUE(QZM::WriteTabTextFile(list));
    EXPECT_EQ(read(path), QByteArray("\t\t\r\n1021\t\t4\r\n"));
    prompts->onSaveFile(QString());
    // A cancelled prompt also returns true, so true does not mean that a file was written.
    EXPECT_TRUE(QZM::WriteTabTextFile(list));
    // No message is queued for this failure, unlike in the ListExport test; the return value
    // reports it.
    prompts->onSaveFile(programFile(QStringLiteral("no/such/folder/x.txt")));
    EXPECT_FALSE(QZM::WriteTabTextFile(list));
}

} // namespace
