// The Import Wizard as the office uses it: opened from File > Import Records, a file's header
// mapped by hand, by Auto Match and by stored maps, the log saved, and photos imported.

#include "ImportFixture.h"
#include "support/UsualUmask.h"

#include "app/Menu.h"
#include "app/WorkWindows.h"
#include "common/Keyboard.h"
#include "common/Paths.h"
#include "import/ImportWindows.h"
#include "import/ImportWizardWnd.h"
#include "launcher/About.h"
#include "lists/ListWindows.h"
#include "lists/Lists.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QScrollBar>
#include <QTextCursor>
#include <sys/stat.h>

namespace {

const QString kCR(QChar(13));
// The stored form of the two maps of the office's example, byte for byte.
const QString kTwoMaps = QStringLiteral(
    "2**$**Import:*^*:Fall roster:*^*:::^::StudentNo::^::ID::^::Given::^::First::^::Family::^::"
    "Last**$**Change:*^*:Code update:*^*:::^::StudentNo::^::ID::^::Lunch Code::^::Status**$**");

// The text as a spreadsheet saves "Unicode Text": UTF-16, low byte first, after its mark.
QByteArray utf16(const QString& text)
{
    QByteArray bytes("\xFF\xFE");
    for (QChar c : text)
        bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return bytes;
}

class ImportWizardTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        ImportWindows::provide();
    }
    void TearDown() override
    {
        WorkWindows::clear();
        ImportTest::TearDown();
    }

    // File > Import Records answered "Go to Import".
    ImportWizardWnd& opened()
    {
        prompts->onQuestion(Prompt::Choice::Alternate);
        app()._FileImportRecords_Action();
        ImportWizardWnd* wizard = Windows::find<ImportWizardWnd>();
        EXPECT_NE(wizard, nullptr);
        return *wizard;
    }

    // Find Import File on a file of these bytes.
    void read(ImportWizardWnd& wizard, const QByteArray& bytes,
              const QString& name = QStringLiteral("in.txt"))
    {
        prompts->onOpenFile(importFile(bytes, name));
        wizard.BtnGetFile->click();
    }

    static QStringList cells(const SortableListbox& list, int column)
    {
        QStringList texts;
        for (qint64 row = 0; row < list.ListCount(); ++row)
            texts << list.Cell(row, column);
        return texts;
    }

    // Selects a column of the file and double-clicks a field name.
    static void map(ImportWizardWnd& wizard, int column, const QString& field)
    {
        wizard.DataList->setListIndex(column);
        doubleClick(*wizard.FieldsList, cells(*wizard.FieldsList, 0).indexOf(field));
    }

    static void doubleClick(SortableListbox& list, qint64 row)
    {
        ASSERT_GE(row, 0);
        list.setCurrentRow(row);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, list.CellRect(row).center());
    }

    // Types a name and chooses a kind from the Add Map menu.
    static void addMap(ImportWizardWnd& wizard, const QString& name, qint64 kind)
    {
        wizard.MapName->setText(name);
        wizard.BtnAddImportMap->Choose(kind);
    }

    static bool runsEnabled(const ImportWizardWnd& wizard)
    {
        const bool on = wizard.BtnImport->isEnabled();
        EXPECT_EQ(wizard.BtnChangeData->isEnabled(), on);
        EXPECT_EQ(wizard.BtnMesh->isEnabled(), on);
        return on;
    }

    QString storedMaps()
    {
        return value(QStringLiteral("Select PValue from Prefs where PNumber = '2000'"));
    }

    void expectIntact() { EXPECT_EQ(value(QStringLiteral("PRAGMA integrity_check")), "ok"); }
};

TEST_F(ImportWizardTest, OpensFromTheMenuAndClosesGivingTheMenusBack)
{
    app().FamID = QStringLiteral("31");
    ImportWizardWnd& wizard = opened();
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_EQ(wizard.windowTitle(), QStringLiteral("Import Wizard"));
    EXPECT_EQ(wizard.size(), QSize(753, 596));
    EXPECT_EQ(wizard.minimumSize(), wizard.maximumSize());
    EXPECT_FALSE(wizard.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(
        cells(*wizard.FieldsList, 0),
        (QStringList{"", "Address", "Balance", "City", "Email", "EnrollmentDate", "First", "Grade",
                     "ID", "Last", "Phone", "PIN", "State", "Status", "Teacher", "Track", "Zip"}));
    EXPECT_FALSE(wizard.FieldsList->isEnabled());
    EXPECT_TRUE(wizard.DataList->isEnabled());
    for (QWidget* off :
         std::initializer_list<QWidget*>{wizard.BtnReset, wizard.BtnImport, wizard.BtnChangeData,
                                         wizard.BtnMesh, wizard.MapName, wizard.BtnAddImportMap})
        EXPECT_FALSE(off->isEnabled());
    for (QWidget* on : std::initializer_list<QWidget*>{wizard.BtnRemoveMap, wizard.BtnGetFile,
                                                       wizard.BtnAutoMatch, wizard.BtnAddPics,
                                                       wizard.BtnSaveLog, wizard.Maps})
        EXPECT_TRUE(on->isEnabled());
    EXPECT_EQ(wizard.POPwhichFields->currentText(), QStringLiteral("Student Fields"));
    EXPECT_EQ(app().FamID, QStringLiteral("0"));
    EXPECT_FALSE(FileImportRecords()->isEnabled());
    EXPECT_FALSE(ReportsLists()->isEnabled());

    // The command again shows the same wizard, as the user left it.
    wizard.AddLog(QStringLiteral("kept"));
    wizard.hide();
    EXPECT_EQ(&opened(), &wizard);
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_EQ(wizard.ImportLog->text(), QStringLiteral("kept") + kCR);

    // Import Records runs the import over the mapped file: the student is added, the log tells
    // it, and the mapping is emptied for the next file.
    read(wizard, "ID\tFirst\tLast\r\n501\tAnn\tLee\r\n");
    wizard.BtnAutoMatch->click();
    wizard.BtnImport->click();
    EXPECT_EQ(column(QStringLiteral("Select First || ' ' || Last from Students where ID = 501")),
              QStringList{"Ann Lee"});
    EXPECT_TRUE(wizard.ImportLog->text().contains(QStringLiteral("1 Records were imported")))
        << wizard.ImportLog->text().toStdString();
    EXPECT_EQ(wizard.DataList->ListCount(), 0);
    wizard.ImportLog->clear();

    // Nothing was changed in the maps: closing stores none.
    wizard.close();
    EXPECT_EQ(Windows::find<ImportWizardWnd>(), nullptr);
    EXPECT_TRUE(ReportsLists()->isEnabled());
    EXPECT_EQ(column(QStringLiteral("Select PValue from Prefs where PNumber = '2000'")),
              QStringList());
    EXPECT_TRUE(opened().ImportLog->text().isEmpty());
}

TEST_F(ImportWizardTest, ReadsTheHeaderLineOfAnyTextFile)
{
    const std::pair<QByteArray, QStringList> cases[] = {
        {"\xEF\xBB\xBFID\tFirst\r\n1\tAnn\r\n", {"ID", "First"}},
        {utf16(QStringLiteral("ID\tZo\u00eb\r\n5\tx\r\n")), {"ID", "Zo\u00eb"}},
        {"ID\tFirst\t\n", {"ID", "First", ""}},
        {"\tID\rnext", {"", "ID"}},
        {"ID only\n1\n", {}},
        {"", {}},
    };
    ImportWizardWnd& wizard = opened();
    for (const auto& [bytes, header] : cases) {
        read(wizard, bytes);
        // Each file starts a mapping of its own.
        EXPECT_EQ(cells(*wizard.DataList, 0), header) << bytes.toStdString();
        EXPECT_EQ(wizard.importFile, programFile(QStringLiteral("in.txt")));
        for (QWidget* on : std::initializer_list<QWidget*>{wizard.BtnReset, wizard.FieldsList,
                                                           wizard.MapName, wizard.BtnAddImportMap})
            EXPECT_TRUE(on->isEnabled());
    }

    // A cancelled choice changes nothing; a file that cannot be read only beeps.
    read(wizard, "A\tB\n");
    prompts->onOpenFile(QString());
    wizard.BtnGetFile->click();
    prompts->onOpenFile(programFile(QStringLiteral("missing.txt")));
    wizard.BtnGetFile->click();
    EXPECT_EQ(prompts->beeps, 1);
    EXPECT_EQ(cells(*wizard.DataList, 0), (QStringList{"A", "B"}));
    EXPECT_EQ(wizard.importFile, programFile(QStringLiteral("in.txt")));

    // A pipe is refused by name at once: the wizard never waits on it.
    const QString pipe = programFile(QStringLiteral("pipe.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    prompts->onOpenFile(pipe).onMessage(QStringLiteral("The file ") + pipe +
                                        QStringLiteral(" is not a plain file but a pipe: "
                                                       "Platewell reads and writes only plain "
                                                       "files."));
    wizard.BtnGetFile->click();
    EXPECT_EQ(wizard.importFile, programFile(QStringLiteral("in.txt")));
}

// A roster saved with commas or semicolons between its columns is refused with how to save it
// as tab-separated text, and the mapping stays as it was; the chooser shows such files.
TEST_F(ImportWizardTest, ACommaOrSemicolonRosterIsRefusedInPlainWords)
{
    ImportWizardWnd& wizard = opened();
    read(wizard, "ID\tFirst\n1\tAnn\n");
    EXPECT_EQ(prompts->fileRequests.back().filter,
              QStringLiteral("Text Files (*.txt *.tsv *.csv);;All Files (*)"));
    const QString kept = wizard.importFile;
    for (const QByteArray& bytes :
         {QByteArray("ID,First,Last\r\n1,Ann,Lee\r\n"), QByteArray("ID;First;Last\n1;Ann;Lee\n"),
          QByteArray("\"ID\",\"First\"\r\n\"1\",\"Ann\"\r\n")}) {
        SCOPED_TRACE(bytes.toStdString());
        const QString path = importFile(bytes, QStringLiteral("roster.csv"));
        const int beeps = prompts->beeps;
        prompts->onOpenFile(path).onMessage(
            QStringLiteral("The file ") + path +
            QStringLiteral(" is not tab-separated text: its first line has commas or semicolons "
                           "between its columns and no tab. The import reads columns separated "
                           "by tabs. Save the roster again from the spreadsheet: in Excel with "
                           "File > Save As and the type \"Unicode Text (*.txt)\"; in LibreOffice "
                           "with File > Save As, the type \"Text CSV (.csv)\" and \"Edit filter "
                           "settings\" ticked, then the field delimiter {Tab}. Then choose that "
                           "file with Find Import File."));
        wizard.BtnGetFile->click();
        EXPECT_EQ(prompts->beeps, beeps + 1);
        EXPECT_EQ(cells(*wizard.DataList, 0), (QStringList{"ID", "First"}));
        EXPECT_EQ(wizard.importFile, kept);
    }
    // One column with a comma inside it is a heading still, when a tab follows it.
    read(wizard, "Last, First\tID\n");
    EXPECT_EQ(cells(*wizard.DataList, 0), (QStringList{"Last, First", "ID"}));
}

// A roster as a spreadsheet saves it in each text form it offers (LibreOffice's UTF-8, Excel's
// "Unicode Text" and its Windows "Text (Tab delimited)"), a cell holding quotes in quotes as
// both write it: every name and address is stored as written, no control character comes of
// a typographic letter, the keyboard's apostrophe finds the names, and a listing prints them.
TEST_F(ImportWizardTest, ARosterFromASpreadsheetIsStoredAsWrittenFoundAndPrinted)
{
    const QString roster = QStringLiteral("ID\tFirst\tLast\tAddress\r\n"
                                          "%1\tLiam\tO'Connor\t12 O'Hara St\r\n"
                                          "%2\tAna\tD'Angelo-Ruiz\t\"The \"\"Old\"\" Farm\"\r\n"
                                          "%3\tSe\u00e1n\tO\u2019Brien\tUnit 3\u20134\r\n");
    // Windows-1252 of the roster's letters: Latin-1's, and the apostrophe and the dash at 0x92
    // and 0x96.
    const auto windows1252 = [](const QString& text) {
        QByteArray bytes;
        for (QChar c : text)
            bytes.append(c == u'\u2019' ? '\x92' : c == u'\u2013' ? '\x96' : char(c.unicode()));
        return bytes;
    };
    const struct {
        const char* form;
        std::function<QByteArray(const QString&)> bytes;
    } forms[] = {
        {"UTF-8", [](const QString& text) { return text.toUtf8(); }},
        {"UTF-8 with its mark", [](const QString& text) { return "\xEF\xBB\xBF" + text.toUtf8(); }},
        {"UTF-16", utf16},
        {"Windows-1252", windows1252},
    };
    ImportWizardWnd& wizard = opened();
    QStringList ids;
    for (int form = 0; form < int(std::size(forms)); ++form) {
        SCOPED_TRACE(forms[form].form);
        const int base = 7000 + 10 * form;
        read(wizard, forms[form].bytes(roster.arg(base + 1).arg(base + 2).arg(base + 3)));
        wizard.BtnAutoMatch->click();
        wizard.BtnImport->click();
        EXPECT_EQ(column(QStringLiteral("Select First || '|' || Last || '|' || Address from "
                                        "Students where ID between ? and ? order by ID"),
                         {base + 1, base + 3}),
                  (QStringList{"Liam|O'Connor|12 O'Hara St", "Ana|D'Angelo-Ruiz|The \"Old\" Farm",
                               "Se\u00e1n|O\u2019Brien|Unit 3\u20134"}));
        ids << QString::number(base + 3);
    }
    for (const QString& text : column(QStringLiteral("Select First || Last || Address from "
                                                     "Students where ID >= 7000"))) {
        for (const QChar c : text)
            EXPECT_FALSE(c.unicode() >= 0x80 && c.unicode() < 0xA0) << text.toStdString();
    }
    // Typed with the keyboard's apostrophe, as the office types it.
    const auto found = [this](const QString& typed) {
        QStringList listed;
        const auto rows = store().FindStudents({typed});
        EXPECT_TRUE(rows) << typed.toStdString();
        if (!rows)
            return listed;
        for (rows->moveFirst(); !rows->eof(); rows->moveNext())
            listed << rows->text(1);
        return listed;
    };
    EXPECT_EQ(found(QStringLiteral("o'b")), ids);
    EXPECT_EQ(found(QStringLiteral("D'ANG")).size(), 4);

    // Printed as written.
    ListWindows::provide();
    About::instance()->show();
    About::instance()->ListWizardBtn->click();
    Lists* lists = Windows::find<Lists>();
    ASSERT_NE(lists, nullptr);
    const auto choose = [](MenuButton* button, const QString& text) {
        for (qint64 row = 0; row < button->RowCount(); ++row) {
            if (button->RowText(row) == text && !button->IsSeparator(row))
                return button->Choose(row);
        }
        ADD_FAILURE() << "no row " << text.toStdString();
    };
    choose(lists->BtnStudentSearch, QStringLiteral("Show All Students"));
    const QString pdf = QDir(documentsDir.path()).filePath(QStringLiteral("roster.pdf"));
    prompts->onPrintDialog(true, pdf);
    choose(lists->BtnPrintReport, QStringLiteral("Alpha/Numeric/Balances"));
    const QString printed = pdfText(pdf);
    for (const char* name : {"O'Connor, Liam", "D'Angelo-Ruiz, Ana", "O\u2019Brien, Se\u00e1n"})
        EXPECT_EQ(printed.count(QString::fromUtf8(name)), 4) << name << "\n"
                                                             << printed.toStdString();
}

TEST_F(ImportWizardTest, MapsByAutoMatchAndByHand)
{
    ImportWizardWnd& wizard = opened();
    read(wizard, "id\tFIRST\t Last\tPhone\tPhone\tHomeroom\t\n");
    wizard.BtnAutoMatch->click();
    EXPECT_EQ(cells(*wizard.DataList, 1), (QStringList{"ID", "First", "", "Phone", "", "", ""}));
    EXPECT_FALSE(cells(*wizard.FieldsList, 0).contains(QStringLiteral("Phone")));
    EXPECT_TRUE(cells(*wizard.FieldsList, 0).contains(QString()));
    EXPECT_TRUE(runsEnabled(wizard));
    EXPECT_EQ(wizard.mapping(), cells(*wizard.DataList, 1));

    // By hand, one column after another: the selection moves down, and a field given to a
    // mapped column sends the old one back to the top of the field list.
    map(wizard, 2, QStringLiteral("Last"));
    EXPECT_EQ(wizard.DataList->ListIndex(), 3);
    map(wizard, 5, QStringLiteral("Teacher"));
    map(wizard, 5, QStringLiteral("Grade"));
    EXPECT_EQ(wizard.DataList->Cell(5, 1), QStringLiteral("Grade"));
    EXPECT_EQ(wizard.FieldsList->Cell(0, 0), QStringLiteral("Teacher"));
    // The last column stays selected.
    map(wizard, 6, QStringLiteral("Zip"));
    EXPECT_EQ(wizard.DataList->ListIndex(), 6);

    // Unmapping the ID by a double-click on its row leaves the buttons until the next check;
    // the empty row moved onto it checks at once.
    doubleClick(*wizard.DataList, 0);
    EXPECT_EQ(wizard.FieldsList->Cell(0, 0), QStringLiteral("ID"));
    EXPECT_TRUE(wizard.DataList->Cell(0, 1).isEmpty());
    EXPECT_TRUE(runsEnabled(wizard));
    doubleClick(*wizard.DataList, 0);
    EXPECT_EQ(prompts->beeps, 1);
    map(wizard, 0, QString());
    EXPECT_FALSE(runsEnabled(wizard));
    // The ID on the column without a heading does not do.
    map(wizard, 6, QStringLiteral("ID"));
    EXPECT_FALSE(runsEnabled(wizard));
    map(wizard, 0, QStringLiteral("Zip"));
    map(wizard, 6, QStringLiteral(""));
    map(wizard, 1, QStringLiteral("ID"));
    EXPECT_TRUE(runsEnabled(wizard));

    // A double-click with no column chosen beeps and checks.
    wizard.DataList->setCurrentRow(-1);
    doubleClick(*wizard.FieldsList, 1);
    EXPECT_EQ(prompts->beeps, 2);

    wizard.BtnReset->click();
    EXPECT_EQ(wizard.DataList->ListCount(), 0);
    EXPECT_EQ(wizard.FieldsList->ListCount(), 17);
    EXPECT_FALSE(runsEnabled(wizard));
    EXPECT_EQ(wizard.importFile, programFile(QStringLiteral("in.txt")));
}

TEST_F(ImportWizardTest, StoresAndAppliesNamedMaps)
{
    ImportWizardWnd& wizard = opened();
    read(wizard, "StudentNo\tGiven\tFamily\tHomeroom\n1\tA\tB\tC\n");
    map(wizard, 0, QStringLiteral("ID"));
    map(wizard, 1, QStringLiteral("First"));
    map(wizard, 2, QStringLiteral("Last"));
    addMap(wizard, QStringLiteral("Fall roster"), 0);
    EXPECT_EQ(wizard.DataList->ListCount(), 0);
    EXPECT_FALSE(runsEnabled(wizard));
    read(wizard, "StudentNo\tLunch Code\n");
    map(wizard, 0, QStringLiteral("ID"));
    map(wizard, 1, QStringLiteral("Status"));
    addMap(wizard, QStringLiteral("Code update"), 1);
    // Not yet stored: the store keeps what was there until the wizard closes.
    EXPECT_TRUE(storedMaps().isEmpty());
    wizard.close();
    EXPECT_EQ(storedMaps(), kTwoMaps);
    EXPECT_EQ(app().ImportMaps, kTwoMaps);

    // Read back: the two rows with their three cells.
    ImportWizardWnd& again = opened();
    ASSERT_EQ(again.Maps->ListCount(), 2);
    EXPECT_EQ(again.Maps->Cell(1, 0), QStringLiteral("Change"));
    EXPECT_EQ(again.Maps->Cell(1, 1), QStringLiteral("Code update"));
    EXPECT_EQ(again.Maps->Cell(1, 2),
              QStringLiteral("::^::StudentNo::^::ID::^::Lunch Code::^::Status"));

    // Applied to a file whose headers differ in case: every column so named gets its field,
    // the fields leave the list, and the map's kind may run.
    read(again, "STUDENTNO\tgiven\tFamily\tGiven\n");
    doubleClick(*again.Maps, 0);
    EXPECT_EQ(cells(*again.DataList, 1), (QStringList{"ID", "First", "Last", "First"}));
    EXPECT_FALSE(cells(*again.FieldsList, 0).contains(QStringLiteral("First")));
    EXPECT_TRUE(again.BtnImport->isEnabled());
    EXPECT_FALSE(again.BtnMesh->isEnabled());
    again.close();
    expectIntact();
}

TEST_F(ImportWizardTest, MapsThatCannotBeStoredOrRemovedOrDamaged)
{
    ImportWizardWnd& wizard = opened();
    read(wizard, "Student**$**No\tName\n");
    map(wizard, 0, QStringLiteral("ID"));
    prompts->onMessage(QStringLiteral("You must enter a name for this map first."));
    addMap(wizard, QString(), 0);
    // A separator in a mapped heading or in the name would cut the stored maps apart.
    prompts->onMessage();
    addMap(wizard, QStringLiteral("Plain"), 0);
    EXPECT_TRUE(prompts->messages.back().contains(QStringLiteral("Student**$**No")));
    map(wizard, 0, QString());
    map(wizard, 1, QStringLiteral("ID"));
    prompts->onMessage();
    addMap(wizard, QStringLiteral("a::^::b"), 2);
    EXPECT_EQ(wizard.Maps->ListCount(), 0);
    EXPECT_TRUE(runsEnabled(wizard));
    // A name of blanks is a name; a map of nothing keeps its kind.
    addMap(wizard, QStringLiteral("  "), 2);
    wizard.BtnRemoveMap->click();
    EXPECT_EQ(wizard.Maps->ListCount(), 1);
    wizard.Maps->setListIndex(0);
    wizard.BtnRemoveMap->click();
    // The last map removed stays removed.
    EXPECT_EQ(storedMaps(), QStringLiteral("0**$**"));
    wizard.close();
    EXPECT_EQ(opened().Maps->ListCount(), 0);
    Windows::find<ImportWizardWnd>()->close();

    // A damaged count lists only the maps there; an unchanged list is not written back over
    // what another station stored meanwhile.
    app().ImportMaps = QStringLiteral("999999999999**$**Mesh:*^*:Only:*^*:::^::N::^::ID**$**");
    ImportWizardWnd& damaged = opened();
    ASSERT_EQ(damaged.Maps->ListCount(), 1);
    EXPECT_EQ(damaged.Maps->Cell(0, 1), QStringLiteral("Only"));
    doubleClick(*damaged.Maps, 0);
    EXPECT_TRUE(damaged.BtnMesh->isEnabled());
    store().PerfAdd(QStringLiteral("2000"), kTwoMaps);
    damaged.close();
    EXPECT_EQ(storedMaps(), kTwoMaps);

    // Shift with a double-click takes a map off the list; closing stores the change.
    app().ImportMaps = kTwoMaps;
    ImportWizardWnd& shifted = opened();
    Keyboard::setShiftSource([] { return true; });
    doubleClick(*shifted.Maps, 0);
    Keyboard::setShiftSource({});
    EXPECT_EQ(storedMaps(), kTwoMaps);
    shifted.close();
    EXPECT_EQ(storedMaps(), QStringLiteral("1**$**Change:*^*:Code update:*^*:::^::StudentNo::^::"
                                           "ID::^::Lunch Code::^::Status**$**"));
    expectIntact();
}

// Each run's lines are added at the end of the log, and the log shows them: a second run is
// not hidden below the first one's "Records were imported".
TEST_F(ImportWizardTest, TheLogShowsTheLatestRun)
{
    ImportWizardWnd& wizard = opened();
    for (const char* id : {"601", "602"}) {
        read(wizard, QByteArray("ID\tFirst\tLast\r\n") + id + "\tAnn\tLee\r\n");
        wizard.BtnAutoMatch->click();
        wizard.BtnImport->click();
    }
    QApplication::processEvents();
    const QScrollBar* bar = wizard.ImportLog->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "two runs fill more than the log's height";
    EXPECT_EQ(bar->value(), bar->maximum());
    const QWidget* shown = wizard.ImportLog->viewport();
    const QTextCursor bottom = wizard.ImportLog->cursorForPosition(QPoint(4, shown->height() - 4));
    const QString text = wizard.ImportLog->toPlainText();
    EXPECT_GE(bottom.position(), text.lastIndexOf(QStringLiteral("Records were imported")))
        << text.toStdString();
}

TEST_F(ImportWizardTest, SavesTheLogAsItStands)
{
    const UsualUmask umask;
    ImportWizardWnd& wizard = opened();
    const QString path = programFile(QStringLiteral("Import Log.txt"));
    prompts->onSaveFile(path);
    wizard.BtnSaveLog->click();
    EXPECT_EQ(prompts->fileRequests.back().suggestedName, QStringLiteral("Import Log.txt"));
    const auto saved = [&path] {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    };
    EXPECT_EQ(saved(), QByteArray("\r\n"));
    EXPECT_TRUE(ownerOnly(path));

    wizard.AddLogDate();
    wizard.AddLog(QStringLiteral("Zo\u00eb"));
    wizard.AddLog(QString());
    prompts->onSaveFile(path);
    wizard.BtnSaveLog->click();
    const QByteArray bytes = saved();
    EXPECT_EQ(bytes, (dated() + QStringLiteral("Zo\u00eb") + kCR + kCR + "\r\n").toUtf8());
    EXPECT_TRUE(QString::fromUtf8(bytes).toUtf8() == bytes);
    EXPECT_EQ(wizard.ImportLog->toPlainText(), Prompt::displayText(wizard.ImportLog->text()));

    // A place that cannot be written is reported; the log stays.
    const QString before = wizard.ImportLog->text();
    prompts->onSaveFile(programFile(QStringLiteral("no/such/folder/log.txt"))).onMessage();
    wizard.BtnSaveLog->click();
    EXPECT_TRUE(prompts->messages.back().startsWith(QStringLiteral("The log could not be saved")));
    EXPECT_EQ(wizard.ImportLog->text(), before);
    prompts->onSaveFile(QString());
    wizard.BtnSaveLog->click();
}

TEST_F(ImportWizardTest, AddPicsListsStudentsWithoutAUsablePhoto)
{
    const QString folder = programFile(QStringLiteral("photos"));
    QDir().mkpath(folder);
    const auto file = [&folder](int id) {
        return QDir(folder).filePath(QString::number(id) + QStringLiteral(".jpg"));
    };
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(file(1001), "JPG"));
    // 1002 has none; 1003's is no picture; 1004's is far too large to be a photo.
    QFile corrupt(file(1003));
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    corrupt.write("not a picture");
    corrupt.close();
    // A real picture at its start, padded past the largest photo read.
    ASSERT_TRUE(QFile::copy(file(1001), file(1004)));
    ASSERT_TRUE(QFile::resize(file(1004), 8 * 1024 * 1024 + 1));

    ImportWizardWnd& wizard = opened();
    wizard.AddLog(QStringLiteral("before"));
    const QString log = wizard.ImportLog->text();
    prompts->onFolder(folder);
    wizard.BtnAddPics->click();
    EXPECT_EQ(prompts->fileRequests.back().caption, QStringLiteral("Select Picture Folder"));
    EXPECT_EQ(prompts->fileRequests.back().folder, Paths::documentsFolder());

    Import* older = Windows::find<Import>();
    ASSERT_NE(older, nullptr);
    EXPECT_TRUE(older->isVisible());
    EXPECT_EQ(older->ImportLog->text(), QStringLiteral("Record: 1004 no picture!") + kCR +
                                            QStringLiteral("Record: 1003 no picture!") + kCR +
                                            QStringLiteral("Record: 1002 no picture!") + kCR);
    EXPECT_EQ(wizard.ImportLog->text(), log);
    EXPECT_EQ(column(QStringLiteral("Select PictureID from Pictures")), QStringList{"1001"});

    // Closing the older window gives the menus back though the wizard stays.
    older->close();
    EXPECT_TRUE(ReportsLists()->isEnabled());
    prompts->onFolder(QString());
    wizard.BtnAddPics->click();
    EXPECT_EQ(Windows::find<Import>(), nullptr);
    expectIntact();
}

} // namespace
