// The List Wizard's fixed exports (ID and balance, Blackboard, the list dump) and its Export
// menu, read back byte for byte.

#include "ListsFixture.h"
#include "support/UsualUmask.h"

#include "common/Dates.h"

#include <QDir>
#include <QFileInfo>

namespace {

class ListExportsTest : public ListsFixture {
protected:
    void SetUp() override
    {
        ListsFixture::SetUp();
        Dates::setClock([] { return QDateTime(QDate(2022, 4, 7), QTime(11, 32)); });
    }

    // The list as a search leaves it: its kind, and rows of ID, Last, First, Bal and the rest.
    static void fill(Lists& w, const QString& kind, const QList<QStringList>& rows)
    {
        w.SearchType->setText(kind);
        w.STable->DeleteAllRows();
        for (QStringList cells : rows) {
            while (cells.size() < 18)
                cells << QString();
            w.STable->AddRow(cells);
        }
    }
    static QList<QStringList> threeStudents()
    {
        return {{"101", "Adams", "Ann", "5.00", "Smith"},
                {"102", "Baker", "Bo", "-2.50", "Smith"},
                {"103", "Cole", "Cy", "12.75", "Jones"}};
    }

    QString path(const QString& name) const { return documentsDir.filePath(name); }
    static QByteArray read(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Chooses an Export menu row with the save dialog answered by `file` (empty: cancel).
    void exportAs(Lists& w, const QString& row, const QString& file)
    {
        prompts->onSaveFile(file);
        choose(w.BtnExport, row);
        EXPECT_EQ(w.BtnExport->Caption(), QStringLiteral("Export"));
    }
};

TEST_F(ListExportsTest, IDAndBalanceAndBlackboardFilesHoldTheListInItsOrder)
{
    const UsualUmask umask;
    Lists& w = open();
    const struct {
        const char* kind;
        QList<QStringList> rows;
        const char* row;
        QByteArray expected;
    } cases[] = {
        {"Students", threeStudents(), "ID and Balance",
         "101\t5.00\r\n102\t-2.50\r\n103\t12.75\r\n"},
        {"Students", threeStudents(), "Blackboard",
         "ReferenceCode\tContactType\tCustom\r\n101\tStudent\t5.00\r\n102\tStudent\t-2.50\r\n"
         "103\tStudent\t12.75\r\n"},
        // Families: their numbers and balances, still of contact type "Student".
        {"Families",
         {{"7", "Baker", "Pat", "-12.50"}, {"8", "Diaz", "Dee", "20.00"}},
         "Blackboard",
         "ReferenceCode\tContactType\tCustom\r\n7\tStudent\t-12.50\r\n8\tStudent\t20.00\r\n"},
        {"Students", {}, "ID and Balance", ""},
        {"Students", {}, "Blackboard", "ReferenceCode\tContactType\tCustom\r\n"},
        // A line break or a tab in a value is a blank: the columns stay in place.
        {"Students", {{"104", "Diaz", "Di", "1\t2\r\n3"}}, "ID and Balance", "104\t1 2  3\r\n"},
    };
    int n = 0;
    for (const auto& c : cases) {
        fill(w, QString::fromLatin1(c.kind), c.rows);
        const QString file = path(QStringLiteral("out%1.txt").arg(++n));
        // An existing file is replaced.
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old content that is longer than the new\r\n");
        old.close();
        exportAs(w, QString::fromLatin1(c.row), file);
        EXPECT_EQ(read(file), c.expected) << c.row << " " << n;
        EXPECT_TRUE(ownerOnly(file)) << c.row << " " << n;
    }
    EXPECT_TRUE(prompts->messages.isEmpty());
    ASSERT_EQ(prompts->fileRequests.size(), size_t(n));
    EXPECT_EQ(prompts->fileRequests[0].suggestedName,
              QStringLiteral("BalanceExport.2022-04-07.txt"));
    EXPECT_EQ(prompts->fileRequests[1].suggestedName,
              QStringLiteral("Blackboard List.2022-04-07.txt"));
    EXPECT_EQ(prompts->fileRequests[0].filter, QStringLiteral("QZText File (*.txt)"));

    // The order the list shows, after a sort by last name, descending.
    fill(w, QStringLiteral("Students"), threeStudents());
    w.STable->Sort(1, SortableListbox::Alphabetic, true);
    exportAs(w, QStringLiteral("ID and Balance"), path(QStringLiteral("sorted.txt")));
    EXPECT_EQ(read(path(QStringLiteral("sorted.txt"))),
              QByteArray("103\t12.75\r\n102\t-2.50\r\n101\t5.00\r\n"));
}

TEST_F(ListExportsTest, ListDumpAppendsEveryCellUnderItsHeadingsForItsOwnerOnly)
{
    Lists& w = open();
    const QByteArray heading = "ID\tLast\tFirst\tBal\tClass\tStatus\tTrack\tLast Trans\tPhone\t"
                               "Address\tCity\tSt\tZip\tMarked\tType\tEmail\tPIN\tFamily ID\t\r\n";
    // A family row: the empty columns are written too, each with its tab.
    fill(w, QStringLiteral("Families"),
         {{"7", "Baker", "Pat", "-12.50", "", "R", "", "", "555-0100", "1 Elm", "Town", "IL",
           "62701", "", "F", "bakers@x.org", "0042"}});
    const QByteArray row = "7\tBaker\tPat\t-12.50\t\tR\t\t\t555-0100\t1 Elm\tTown\tIL\t62701\t\tF\t"
                           "bakers@x.org\t0042\t\t\r\n";
    const QString file = path(QStringLiteral("dump.Txt"));
    for (int run = 0; run < 2; ++run) {
        prompts->onSaveFile(file);
        w.ExportFound();
    }
    EXPECT_EQ(read(file), heading + row + heading + row);
    EXPECT_EQ(prompts->fileRequests.at(0).suggestedName, QStringLiteral("Export 2022-04-07.Txt"));
    EXPECT_EQ(QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::ReadOther),
              QFile::Permissions());

    // An empty list: no dialog and no file.
    fill(w, QStringLiteral("Students"), {});
    w.ExportFound();
    EXPECT_EQ(prompts->fileRequests.size(), 2u);
}

TEST_F(ListExportsTest, CancelWritesNothingAndAFileThatCannotBeWrittenIsReported)
{
    Lists& w = open();
    fill(w, QStringLiteral("Students"), threeStudents());
    for (const char* row : {"ID and Balance", "Blackboard"})
        exportAs(w, QString::fromLatin1(row), QString());
    prompts->onSaveFile(QString());
    w.ExportFound();
    EXPECT_TRUE(prompts->messages.isEmpty());
    EXPECT_TRUE(QDir(documentsDir.path()).entryList(QDir::Files).isEmpty());

    // A folder that is not there cannot take the file: all three say so.
    const QString nowhere = path(QStringLiteral("gone/out.txt"));
    for (const char* row : {"ID and Balance", "Blackboard"}) {
        prompts->onSaveFile(nowhere).onMessage(QStringLiteral("The export did not happen."));
        choose(w.BtnExport, QString::fromLatin1(row));
    }
    prompts->onSaveFile(nowhere).onMessage(QStringLiteral("The export did not happen."));
    w.ExportFound();
    EXPECT_FALSE(QFileInfo::exists(nowhere));
}

} // namespace
