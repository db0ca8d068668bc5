// The export filter window and the record-info export: the boxes per kind of list, and the
// ticked fields of every listed account as the store holds them, read back byte for byte.

#include "ListsFixture.h"

#include "common/Dates.h"
#include "import/ImportFile.h"
#include "lists/ExportFilter.h"

#include <QFileInfo>

namespace {

class RecordInfoExportTest : public ListsFixture {
protected:
    void SetUp() override
    {
        ListsFixture::SetUp();
        Dates::setClock([] { return QDateTime(QDate(2011, 9, 14), QTime(8, 0)); });
    }

    static void fill(Lists& w, const QString& kind, const QStringList& ids)
    {
        w.SearchType->setText(kind);
        w.STable->DeleteAllRows();
        for (const QString& id : ids)
            w.STable->AddRow({id});
    }
    // "Record Info" from the Export menu, as a user picks it.
    ExportFilter* filter(Lists& w)
    {
        choose(w.BtnExport, QStringLiteral("Record Info"));
        ExportFilter* made = Windows::find<ExportFilter>();
        EXPECT_NE(made, nullptr);
        return made;
    }
    static void tick(ExportFilter* f, std::initializer_list<int> boxes)
    {
        for (QCheckBox* box : f->CBExport)
            box->setChecked(false);
        for (int b : boxes)
            f->CBExport[size_t(b)]->setChecked(true);
    }
    QString path(const QString& name) const { return documentsDir.filePath(name); }
    static QByteArray read(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static QStringList shown(ExportFilter* f)
    {
        QStringList captions;
        for (QCheckBox* box : f->CBExport) {
            if (!box->isHidden())
                captions << box->text();
        }
        return captions;
    }
};

TEST_F(RecordInfoExportTest, TheFilterIsShapedForTheListsKindAndMadeAnewForAnother)
{
    Lists& w = open();
    // No search yet: a student list.
    ExportFilter* f = filter(w);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Student Export Filter"));
    EXPECT_EQ(f->size(), QSize(548, 342));
    EXPECT_EQ(shown(f).size(), 24);
    for (QCheckBox* box : f->CBExport)
        EXPECT_FALSE(box->isChecked());
    EXPECT_TRUE(f->ProgressBar1->isHidden());
    EXPECT_EQ(f->CBExport[16]->geometry(), QRect(190, 228, 98, 20)); // "Track" under "Note"

    // "Check All" ticks every field box, "Include Family Balance" keeps its state.
    f->BevelButton2->click();
    for (int b = 0; b < 23; ++b)
        EXPECT_TRUE(f->CBExport[size_t(b)]->isChecked()) << b;
    EXPECT_FALSE(f->CBExport[23]->isChecked());
    f->CBExport[23]->setChecked(true);
    f->BevelButton3->click();
    EXPECT_FALSE(f->CBExport[0]->isChecked());
    EXPECT_TRUE(f->CBExport[23]->isChecked());

    // The list turns into families: "Record Info" builds the filter afresh for them.
    fill(w, QStringLiteral("Families"), {QStringLiteral("7")});
    ExportFilter* families = filter(w);
    settle();
    EXPECT_EQ(families->windowTitle(), QStringLiteral("Family Export Filter"));
    EXPECT_EQ(shown(families), QStringList({"First", "Last", "Address", "City", "State", "Zip",
                                            "Phone", "Email", "ID", "PIN", "Note", "Balance"}));
    EXPECT_EQ(families->CBExport[10]->text(), QString());
    EXPECT_FALSE(families->CBExport[23]->isChecked());
    // Asked again for the same kind, the open window is kept with its ticks.
    families->CBExport[1]->setChecked(true);
    EXPECT_EQ(filter(w), families);
    EXPECT_TRUE(families->CBExport[1]->isChecked());

    // The list changed kind behind the open filter: its Export refuses.
    fill(w, QStringLiteral("Students"), {QStringLiteral("100")});
    prompts->onMessage(QStringLiteral("The List Wizard now holds students. Choose Record Info "
                                      "again to export them."));
    families->BevelButton1->click();
    EXPECT_TRUE(families->isVisible());

    // Closed and chosen again: a fresh window, nothing ticked.
    families->close();
    settle();
    ExportFilter* fresh = filter(w);
    EXPECT_EQ(fresh->windowTitle(), QStringLiteral("Student Export Filter"));
    EXPECT_FALSE(fresh->CBExport[1]->isChecked());
}

TEST_F(RecordInfoExportTest, StudentsGiveTheirTickedFieldsFromTheStoreInBoxOrder)
{
    exec(QStringLiteral("Insert into Students (ID, Last, First, FamilyID, Note) values "
                        "(200, 'Fox', 'Fy', null, 'line one\r\nline\ttwo'), "
                        "(201, 'Gray', 'Gus', 'x', ''), (202, 'Hall', 'Hy', 44, '')"));
    Lists& w = open();
    const struct {
        std::initializer_list<int> boxes;
        QStringList ids;
        QByteArray expected;
    } cases[] = {
        // Box order, not the window's: Note, Balance, Track.
        {{16, 14, 15},
         {"100", "10", "9", "200"},
         "Note\tBalance\tTrack\t\r\nallergy\t12.5\t1\t\r\n\t0\t2\t\r\n\t-0.5\t2\t\r\n"
         "line one  line two\t\t\t\r\n"},
        // The family balance: only for a family number above 0; an empty one for a family
        // the store no longer holds. A student it no longer holds keeps its ID alone.
        {{8, 10, 23},
         {"100", "10", "200", "201", "202", "555"},
         "ID\tFamilyID\tFamily Balance\t\r\n100\t0\t\r\n10\t7\t-12.5\t\r\n200\t\t\r\n201\tx\t\r\n"
         "202\t44\t\t\r\n555\t\t\t\r\n"},
        // Nothing ticked: an empty header and an empty line per account.
        {{}, {"100", "10"}, "\r\n\r\n\r\n"},
        {{0, 1, 9}, {}, "First\tLast\tPIN\t\r\n"},
        {{0, 1, 9}, {"102"}, "First\tLast\tPIN\t\r\nEd\tEvans\t5555\t\r\n"},
    };
    int n = 0;
    for (const auto& c : cases) {
        fill(w, QStringLiteral("Students"), c.ids);
        ExportFilter* f = filter(w);
        tick(f, c.boxes);
        const QString file = path(QStringLiteral("students%1.txt").arg(++n));
        prompts->onSaveFile(file);
        f->BevelButton1->click();
        settle();
        EXPECT_EQ(read(file), c.expected) << n;
        // The export closes the window.
        EXPECT_EQ(Windows::find<ExportFilter>(), nullptr);
    }
    EXPECT_EQ(prompts->fileRequests.at(0).suggestedName,
              QStringLiteral("Student Export 2011-09-14.txt"));
    EXPECT_EQ(prompts->beeps, 4); // two for family 44, two for student 555
    // With PINs or without, the file names students: it is kept from other users.
    EXPECT_TRUE(ownerOnly(path(QStringLiteral("students1.txt"))));
    EXPECT_TRUE(ownerOnly(path(QStringLiteral("students5.txt"))));
}

// The export is opened in a spreadsheet: text that would be taken for a formula is written
// as text (a leading apostrophe), numbers as they are.
TEST_F(RecordInfoExportTest, FormulaLikeTextIsWrittenAsText)
{
    exec(QStringLiteral("Insert into Students (ID, Last, First, Address, Phone, Note, Balance) "
                        "values (300, '+1+1', '=1+1', ?, '-555-0100', '@SUM(1+1)', -3.25)"),
         {QStringLiteral("=cmd|' /C calc'!A0")});
    Lists& w = open();
    fill(w, QStringLiteral("Students"), {"300"});
    ExportFilter* f = filter(w);
    tick(f, {0, 1, 2, 6, 14, 15});
    const QString file = path(QStringLiteral("formulas.txt"));
    prompts->onSaveFile(file);
    f->BevelButton1->click();
    EXPECT_EQ(read(file), QByteArray("First\tLast\tAddress\tPhone\tNote\tBalance\t\r\n"
                                     "'=1+1\t'+1+1\t'=cmd|' /C calc'!A0\t'-555-0100\t"
                                     "'@SUM(1+1)\t-3.25\t\r\n"));
}

// Names keep their quotes in the file as a spreadsheet reads it: a cell that begins with a
// quote is written in quotes (each of its own doubled), any other as it is, and reading the
// file back as a spreadsheet reads tab-separated text gives every name as stored.
TEST_F(RecordInfoExportTest, QuotesInNamesReadBackWhole)
{
    exec(QStringLiteral("Insert into Students (ID, Last, First, Address) values (301, ?, ?, ?)"),
         {QStringLiteral("O'Connor"), QStringLiteral("\"Bud\""),
          QStringLiteral("The \"Old\" Farm")});
    Lists& w = open();
    fill(w, QStringLiteral("Students"), {"301"});
    ExportFilter* f = filter(w);
    tick(f, {0, 1, 2});
    const QString file = path(QStringLiteral("quotes.txt"));
    prompts->onSaveFile(file);
    f->BevelButton1->click();
    EXPECT_EQ(read(file), QByteArray("First\tLast\tAddress\t\r\n"
                                     "\"\"\"Bud\"\"\"\tO'Connor\tThe \"Old\" Farm\t\r\n"));
    ImportFile back;
    ASSERT_TRUE(back.open(file));
    back.next();
    EXPECT_EQ(back.next().cells,
              (QStringList{"\"Bud\"", "O'Connor", "The \"Old\" Farm", QString()}));
}

TEST_F(RecordInfoExportTest, AppEndsHoldingTheLastAccountLoaded)
{
    Lists& w = open();
    fill(w, QStringLiteral("Students"), {"101", "10", "555"});
    ExportFilter* f = filter(w);
    tick(f, {8, 23});
    prompts->onSaveFile(path(QStringLiteral("held.txt")));
    f->BevelButton1->click();
    EXPECT_EQ(read(path(QStringLiteral("held.txt"))),
              QByteArray("ID\tFamily Balance\t\r\n101\t20\t\r\n10\t-12.5\t\r\n555\t\t\r\n"));
    // Student 10 and its family 7; the missing 555 changed nothing.
    EXPECT_EQ(app().ID, QStringLiteral("10"));
    EXPECT_EQ(app().Last, QStringLiteral("Baker"));
    EXPECT_EQ(app().FamID, QStringLiteral("7"));
    EXPECT_EQ(app().FamLast, QStringLiteral("Baker"));
    EXPECT_EQ(app().FamBalance, QStringLiteral("-12.5"));
    EXPECT_TRUE(app().pict.isNull());
}

TEST_F(RecordInfoExportTest, FamiliesGiveTheirTwelveFieldsAfterCheckAll)
{
    exec(
        QStringLiteral("Update Families set Note = 'a\tb', Phone = '555-0107' where FamilyID = 7"));
    // A family number held twice: its first row, as a single load takes it.
    exec(QStringLiteral("Insert into Families (FamilyID, Last, First) values (8, 'Later', 'Dup')"));
    Lists& w = open();
    fill(w, QStringLiteral("Families"), {"7", "77", "8"});
    ExportFilter* f = filter(w);
    f->BevelButton2->click();
    prompts->onSaveFile(path(QStringLiteral("families.txt")));
    f->BevelButton1->click();
    EXPECT_EQ(read(path(QStringLiteral("families.txt"))),
              QByteArray("First\tLast\tAddress\tCity\tState\tZip\tPhone\tEmail\tID\tPIN\tNote\t"
                         "Balance\t\r\n"
                         "Pat\tBaker\t\t\t\t\t555-0107\tbakers@x.org\t7\t0\ta b\t-12.5\t\r\n"
                         "\t\t\t\t\t\t\t\t77\t\t\t\t\r\n"
                         "Dee\tDiaz\t\t\t\t\t\t\t8\t\t\t20\t\r\n"));
    EXPECT_EQ(prompts->fileRequests.at(0).suggestedName,
              QStringLiteral("Family Export 2011-09-14.txt"));
    EXPECT_EQ(app().FamID, QStringLiteral("8"));
    EXPECT_EQ(app().FamLast, QStringLiteral("Diaz"));
}

TEST_F(RecordInfoExportTest, CancelClosesTheWindowAndAFailedExportKeepsItOpen)
{
    Lists& w = open();
    fill(w, QStringLiteral("Students"), {"100"});
    ExportFilter* f = filter(w);
    prompts->onSaveFile(QString());
    f->BevelButton1->click();
    settle();
    EXPECT_EQ(Windows::find<ExportFilter>(), nullptr);
    EXPECT_TRUE(prompts->messages.isEmpty());

    f = filter(w);
    f->CBExport[0]->setChecked(true);
    prompts->onSaveFile(path(QStringLiteral("gone/out.txt")))
        .onMessage(QStringLiteral("The export did not happen."));
    f->BevelButton1->click();
    settle();
    EXPECT_EQ(Windows::find<ExportFilter>(), f);
    EXPECT_TRUE(f->CBExport[0]->isChecked());
    EXPECT_FALSE(f->ProgressBar1->isHidden());
}

} // namespace
