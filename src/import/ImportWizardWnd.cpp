/*
 * Lets the user pair a file's columns with student fields, starts runs with that pairing and keeps
 * pairings as named maps. GetDataList fills DataList with the header texts; a move, Auto Match or
 * a stored map then puts field names beside them, and CheckImport enables the three run buttons
 * while ID is mapped. A run reads the mapping and the boxes through WizardView, which also carries
 * its log lines and record count back. MAPLoad fills the Maps list from App's ImportMaps, and
 * MapSave writes the list back to that text and to the store.
 */
#include "import/ImportWizardWnd.h"

#include "app/App.h"
#include "common/FieldEvents.h"
#include "common/Keyboard.h"
#include "common/PlatformControls.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "common/SavedText.h"
#include "common/SortableListbox.h"
#include "common/TextControls.h"
#include "common/WindowAccess.h"
#include "common/Windows.h"
#include "import/ImportEngine.h"
#include "import/ImportMapping.h"
#include "store/KVB.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSaveFile>

namespace {
// MapSave stores the whole list of maps as one text under this key.
const QString kMapsKey = QStringLiteral("2000");
} // namespace

// Keeps to one wizard: the constructor registers the window and closeEvent takes it out again, so
// an open one is found here with its mapping and log as they were.
ImportWizardWnd* ImportWizardWnd::shared()
{
    if (ImportWizardWnd* open = Windows::find<ImportWizardWnd>())
        return open;
    auto* made = new ImportWizardWnd;
    made->show();
    made->raise();
    return made;
}

ImportWizardWnd::ImportWizardWnd()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint)
{
    // Closing deletes the window, so a pointer from shared() must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("ImportWizardWnd"));
    setWindowTitle(QStringLiteral("Import Wizard"));
    // The widgets below stand at fixed coordinates and no layout moves them, so the window keeps
    // one size.
    setFixedSize(753, 596);
    Windows::add(this);

    // The widgets get the window as their parent, so Qt deletes them with it.
    const auto label = [&](const char* text, const QRect& place) {
        auto* made = new QLabel(QString::fromLatin1(text), this);
        made->setGeometry(place);
        made->setAlignment(Qt::AlignCenter);
        return made;
    };
    const auto code = [&](const QRect& place) {
        auto* made = new QLineEdit(this);
        made->setGeometry(place);
        return made;
    };
    const auto button = [this](const char* caption, const QRect& place, bool enabled) {
        return ImportMapping::button(this, caption, place, enabled);
    };

    DataList = ImportMapping::makeList(this, {164, 18, 259, 397}, 2);
    DataList->setHeaderLabels({QStringLiteral("Import Value"), QStringLiteral("Field")});
    ColumnWidths(DataList->header(), 259, QStringLiteral("50%,50%"));
    FieldsList = ImportMapping::makeList(this, {8, 36, 153, 379}, 1);
    FieldsList->setHeaderHidden(true);
    FieldsList->setEnabled(false);
    StaticText2 = label("Free", {523, 86, 35, 19});
    CompareStatus = new QCheckBox(QStringLiteral("Compare Status"), this);
    CompareStatus->setGeometry(521, 58, 140, 21);
    StaticText4 = label("Reduced", {492, 112, 66, 19});
    StaticText5 = label("Adult", {506, 244, 52, 19});
    StaticText6 = label("P1", {523, 164, 35, 19});
    StaticText7 = label("P2", {523, 190, 35, 19});
    StaticText8 = label("P3", {523, 217, 35, 19});
    ImpFree = code({565, 86, 80, 21});
    ImpReduced = code({565, 112, 80, 21});
    ImpP1 = code({565, 164, 80, 21});
    ImpP2 = code({565, 190, 80, 21});
    ImpP3 = code({565, 216, 80, 21});
    ImpAdult = code({565, 243, 80, 21});
    Separator1 = new QFrame(this);
    Separator1->setFrameShape(QFrame::HLine);
    Separator1->setFrameShadow(QFrame::Sunken);
    Separator1->setGeometry(435, 307, 307, 9);
    StaticText11 = label("Importing Record #:", {431, 360, 136, 20});
    RecordNumber = label("", {581, 360, 46, 20});
    // The label helper centres its text; the count is set to the left instead, so its first digit
    // stays in place as it grows.
    RecordNumber->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Reset waits for a file, which GetDataList reports, and the three run buttons wait for a
    // mapped ID, so all four start disabled.
    BtnReset = button("Reset", {435, 18, 108, 28}, false);
    BtnImport = button("Import Records", {435, 320, 113, 28}, false);
    BtnGetFile = button("Find Import File", {435, 275, 126, 28}, true);
    BtnChangeData = button("Change Data", {553, 320, 108, 28}, false);
    ImportLog = new TextLog(this);
    ImportLog->setGeometry(427, 386, 315, 197);
    ImpR2 = code({565, 137, 80, 21});
    StaticText12 = label("R2", {523, 138, 35, 19});
    BtnAddPics = button("Add Pics", {662, 275, 80, 28}, true);
    POPwhichFields = new QComboBox(this);
    POPwhichFields->addItem(QStringLiteral("Student Fields"));
    POPwhichFields->setGeometry(8, 14, 132, 20);
    Maps = ImportMapping::makeList(this, {8, 451, 415, 134}, 3);
    Maps->setHeaderLabels({QStringLiteral("ID"), QStringLiteral("Action"), QString()});
    ColumnWidths(Maps->header(), 415, QStringLiteral("20%,80%"));
    // The map's pairs are kept in the row but never shown.
    Maps->header()->setSectionHidden(2, true);
    MapName = code({107, 422, 215, 22});
    MapName->setEnabled(false);
    BtnAddImportMap = new MenuButton(QStringLiteral("Add Map"), this);
    BtnAddImportMap->setGeometry(325, 418, 98, 28);
    BtnAddImportMap->AddRows({"Import", "Change", "Mesh"});
    BtnAddImportMap->setEnabled(false);
    BtnRemoveMap = button("Remove", {36, 419, 67, 28}, true);
    BtnRemoveMap->setFocusPolicy(Qt::TabFocus);
    BtnMesh = button("Mesh", {667, 320, 75, 28}, false);
    BtnSaveLog = button("Save Log", {644, 352, 98, 28}, true);
    BtnSaveLog->setFocusPolicy(Qt::TabFocus);
    BtnSaveLog->setToolTip(QStringLiteral("To save a text file of all activity listed in the "
                                          "log to the left, press this button."));
    BtnAutoMatch = button("Auto Match", {570, 275, 93, 28}, true);
    PictureButton2 = new EHPictureButton(this);
    PictureButton2->setGeometry(8, 423, 19, 19);

    WindowAccess::name({{DataList, "Import values"},
                        {FieldsList, "Fields"},
                        {POPwhichFields, "Field set"},
                        {Maps, "Import maps"},
                        {ImportLog, "Import log"}});

    FieldEvents::onDoubleClick(DataList, [this](int) { DataList_DoubleClick(); });
    FieldEvents::onDoubleClick(FieldsList, [this](int) { FieldsList_DoubleClick(); });
    FieldEvents::onDoubleClick(Maps, [this](int) { Maps_DoubleClick(); });
    connect(BtnReset, &QPushButton::clicked, this, &ImportWizardWnd::BtnReset_Action);
    connect(BtnImport, &QPushButton::clicked, this, &ImportWizardWnd::BtnImport_Action);
    connect(BtnGetFile, &QPushButton::clicked, this, &ImportWizardWnd::BtnGetFile_Action);
    connect(BtnChangeData, &QPushButton::clicked, this, &ImportWizardWnd::BtnChangeData_Action);
    connect(BtnAddPics, &QPushButton::clicked, this, &ImportWizardWnd::BtnAddPics_Action);
    // The first argument of the signal is dropped; the text of the chosen menu row becomes the
    // kind of the map.
    connect(BtnAddImportMap, &MenuButton::Action, this,
            [this](qint64, const QString& kind) { BtnAddImportMap_Action(kind); });
    connect(BtnRemoveMap, &QPushButton::clicked, this, &ImportWizardWnd::BtnRemoveMap_Action);
    connect(BtnMesh, &QPushButton::clicked, this, &ImportWizardWnd::BtnMesh_Action);
    connect(BtnSaveLog, &QPushButton::clicked, this, &ImportWizardWnd::BtnSaveLog_Action);
    connect(BtnAutoMatch, &QPushButton::clicked, this, &ImportWizardWnd::BtnAutoMatch_Action);
    // Comes last because it fills the lists and sets the run buttons, which must all exist by
    // then.
    Event_Open();
}

void ImportWizardWnd::Event_Open()
{
    ResetFieldList();
    MAPLoad();
    // App is the name of a class and of a function; the function hides the class, so the type
    // needs the word `class` in front.
    class App& app = App();
    app.FamID = QStringLiteral("0");
    // Event_Close turns the menu on again, whether or not the maps changed.
    app.menuOff();
    Code::CenterStage(this);
}

void ImportWizardWnd::closeEvent(QCloseEvent* event)
{
    // Runs while the lists still exist, since the maps are saved from them. Qt deletes the window
    // only after the close is accepted.
    Event_Close();
    event->accept();
    // Gone with its mapping and log: the next "Go to Import" makes a fresh wizard.
    Windows::remove(this);
}

void ImportWizardWnd::Event_Close()
{
    // Maps another station stored meanwhile are not overwritten by an unchanged list.
    if (m_mapsChanged)
        MapSave();
    class App& app = App();
    app.ShowSchool();
    app.MenuOn();
}

// ---- Handlers -----------------------------------------------------------------------------------

void ImportWizardWnd::FieldsList_DoubleClick()
{
    MoveImportField();
}

void ImportWizardWnd::BtnReset_Action()
{
    ResetFieldList();
}

void ImportWizardWnd::BtnImport_Action()
{
    ImportRecords(QStringLiteral("IMPORT"));
}

void ImportWizardWnd::BtnGetFile_Action()
{
    GetDataList();
}

void ImportWizardWnd::BtnChangeData_Action()
{
    ImportRecords(QStringLiteral("CHANGE"));
}

void ImportWizardWnd::BtnMesh_Action()
{
    ImportRecords(QStringLiteral("MESH"));
}

void ImportWizardWnd::BtnAddPics_Action()
{
    ImportMapping::addPictures();
}

namespace {
// The wizard as the import run reads and writes it.
class WizardView final : public ImportWizardView {
public:
    // Borrows the wizard and owns nothing, so the wizard must outlive the view.
    explicit WizardView(ImportWizardWnd& wizard) : m_wizard(wizard) {}
    // Read from the list at each call, not kept from the start: after ResetFieldList the answer is
    // empty, so a run that still needs the mapping must take it before.
    QStringList mappedFields() const override { return m_wizard.mapping(); }
    QString importFile() const override { return m_wizard.importFile; }
    bool compareStatus() const override { return m_wizard.comparesStatus(); }
    std::array<QString, 7> statusCodeBoxes() const override
    {
        // The place in the array tells the codes apart: 0 is Free, 1 Reduced, 2 R2, 3 to 5 are P1
        // to P3 and 6 is Adult. value() gives an empty text where the list has no such entry.
        const QStringList codes = m_wizard.statusCodes();
        std::array<QString, 7> boxes;
        for (size_t i = 0; i < boxes.size(); ++i)
            boxes[i] = codes.value(qsizetype(i));
        return boxes;
    }
    void AddLog(const QString& text) override { m_wizard.AddLog(text); }
    void AddLogDate() override { m_wizard.AddLogDate(); }
    void showRecordNumber(std::int64_t count) override { m_wizard.showRecordNumber(count); }
    void ResetFieldList() override { m_wizard.ResetFieldList(); }

private:
    ImportWizardWnd& m_wizard;
};
} // namespace

void ImportWizardWnd::ImportRecords(const QString& mode)
{
    // The view lives for this one call, so the engine must be done with it on return. `mode` is
    // IMPORT, CHANGE or MESH, one for each run button.
    WizardView view(*this);
    ImportEngine::ImportRecords(view, mode);
}

// ---- File and mapping ---------------------------------------------------------------------------

QStringList ImportWizardWnd::FieldNames()
{
    // The spelling matters beyond the screen: mapping() hands these names to the run and stored
    // maps contain them. A map stored with another spelling puts that spelling back into DataList.
    return {QStringLiteral("ID"),      QStringLiteral("First"),
            QStringLiteral("Last"),    QStringLiteral("Status"),
            QStringLiteral("Teacher"), QStringLiteral("Track"),
            QStringLiteral("Address"), QStringLiteral("City"),
            QStringLiteral("State"),   QStringLiteral("Zip"),
            QStringLiteral("Phone"),   QStringLiteral("Balance"),
            QStringLiteral("Grade"),   QStringLiteral("Email"),
            QStringLiteral("PIN"),     QStringLiteral("EnrollmentDate")};
}

void ImportWizardWnd::ResetFieldList()
{
    ImportMapping::resetFields(FieldsList, DataList, FieldNames());
    // The mapping is empty now, so this disables the three run buttons.
    CheckImport();
}

void ImportWizardWnd::GetDataList()
{
    const QString path =
        ImportMapping::readImportFile(DataList, FieldsList, [this] { ResetFieldList(); });
    // A cancelled choice or a refused file ends here before anything was reset, so the old mapping
    // and importFile still belong together.
    if (path.isEmpty())
        return;
    importFile = path;
    // The run buttons are not enabled with the rest: the reset has just disabled them, and no
    // column of the new file is mapped to ID yet.
    BtnReset->setEnabled(true);
    Maps->setEnabled(true);
    MapName->setEnabled(true);
    BtnRemoveMap->setEnabled(true);
    BtnAddImportMap->setEnabled(true);
}

void ImportWizardWnd::MoveImportField()
{
    // The last argument selects the next row after a move: once the first row is picked, double
    // clicks on field names map the columns in turn. The beep means that no row was selected.
    if (!ImportMapping::moveField(DataList, FieldsList, true))
        Prompt::beep();
    // A move can map ID, or push it out of its row in favour of another name, so the buttons are
    // set afresh.
    CheckImport();
}

void ImportWizardWnd::DataList_DoubleClick()
{
    const qint64 row = DataList->ListIndex();
    if (row < 0)
        return;
    const QString field = DataList->Cell(row, 1);
    if (field.isEmpty()) {
        Prompt::beep();
        return;
    }
    // The name returns to the top of the list, not to its sorted place. The header text stays in
    // the row, so the column can be mapped again.
    FieldsList->InsertRow(0, QStringList{field});
    DataList->setCell(row, 1, QString());
}

void ImportWizardWnd::BtnAutoMatch_Action()
{
    // Only whole texts match, letter case aside: the heading "last" finds Last, while "Last Name"
    // finds nothing.
    for (qint64 row = 0; row < DataList->ListCount(); ++row) {
        const QString header = DataList->Cell(row, 0);
        qint64 field = 0;
        while (field < FieldsList->ListCount()) {
            const QString name = FieldsList->Cell(field, 0);
            // In a fresh list City is row 3. A heading "city" takes the name as the list spells
            // it, Email moves up to row 3, and a second "city" column finds no name left. A blank
            // heading matches the blank row, which stays in the list.
            if (header.compare(name, Qt::CaseInsensitive) == 0) {
                DataList->setCell(row, 1, name);
                if (!name.isEmpty()) {
                    // The row below moves up into this place and is compared next.
                    FieldsList->RemoveRow(field);
                    continue;
                }
            }
            ++field;
        }
    }
    CheckImport();
}

void ImportWizardWnd::CheckImport()
{
    // Worked out from DataList each time, so the same call enables the buttons when ID is mapped
    // and disables them when it is gone.
    const bool ready = ImportMapping::idReady(DataList);
    BtnImport->setEnabled(ready);
    BtnChangeData->setEnabled(ready);
    BtnMesh->setEnabled(ready);
}

// ---- What a record run reads and writes ---------------------------------------------------------

QStringList ImportWizardWnd::mapping() const
{
    QStringList fields;
    // Unmapped rows give an empty entry instead of none: entry 0 belongs to the file's first
    // column, and leaving one out would shift the fields after it onto the wrong columns.
    for (qint64 row = 0; row < DataList->ListCount(); ++row)
        fields << DataList->Cell(row, 1);
    return fields;
}

bool ImportWizardWnd::comparesStatus() const
{
    return CompareStatus->isChecked();
}

QStringList ImportWizardWnd::statusCodes() const
{
    // statusCodeBoxes() copies these by position, so a code added or moved here changes what the
    // places of its array mean.
    return {ImpFree->text(), ImpReduced->text(), ImpR2->text(),   ImpP1->text(),
            ImpP2->text(),   ImpP3->text(),      ImpAdult->text()};
}

void ImportWizardWnd::showRecordNumber(qint64 count)
{
    RecordNumber->setText(QString::number(count));
    // Paints at once. setText() alone leaves the painting to the event loop, and the number could
    // stand still while a run is busy.
    RecordNumber->repaint();
}

// ---- Stored maps --------------------------------------------------------------------------------

QString ImportWizardWnd::MapStuff() const
{
    QString pairs;
    // Each pair begins with a separator. With "|" written for SEPField, a heading Nr mapped to ID
    // and Name mapped to Last give "|Nr|ID|Name|Last". Without a mapped row the text is empty.
    for (qint64 row = 0; row < DataList->ListCount(); ++row) {
        const QString header = DataList->Cell(row, 0);
        const QString field = DataList->Cell(row, 1);
        if (!header.isEmpty() && !field.isEmpty())
            pairs += SEPField + header + SEPField + field;
    }
    return pairs;
}

void ImportWizardWnd::MapExtract(const QString& pairs)
{
    const QStringList parts = pairs.split(SEPField);
    // The leading separator makes part 0 empty, so pairs start at 1. "|Nr|ID|Name|Last" splits
    // into 5 parts, read at 1 and 3. A heading without its field at the end is passed over, and an
    // empty text has one part and no pair.
    for (qsizetype at = 1; at + 1 < parts.size(); at += 2) {
        const QString& header = parts[at];
        const QString& field = parts[at + 1];
        // Each row with this heading gets the field, letter case aside. Rows the map does not name
        // keep what they had.
        for (qint64 row = 0; row < DataList->ListCount(); ++row) {
            if (DataList->Cell(row, 0).compare(header, Qt::CaseInsensitive) == 0)
                DataList->setCell(row, 1, field);
        }
        // An empty name would match the blank row in the search below and remove it, and that row
        // is what unmaps a column.
        if (field.isEmpty())
            continue;
        FieldsList->RemoveRowsWhere([&](qint64 row) {
            return FieldsList->Cell(row, 0).compare(field, Qt::CaseInsensitive) == 0;
        });
    }
}

void ImportWizardWnd::Maps_DoubleClick()
{
    const qint64 row = Maps->ListIndex();
    if (row < 0) {
        Prompt::beep();
        return;
    }
    // With Shift held the double click deletes the map instead of applying it. The flag leaves the
    // saving to the next MapSave, at the latest when the window closes.
    if (Keyboard::ShiftDown()) {
        Maps->RemoveRow(row);
        m_mapsChanged = true;
        return;
    }
    MapExtract(Maps->Cell(row, 2));
    const QString kind = Maps->Cell(row, 0);
    const std::pair<const char*, BevelButton*> runs[] = {
        {"Mesh", BtnMesh}, {"Import", BtnImport}, {"Change", BtnChangeData}};
    // Enables the run the map was stored for; the other two buttons keep their state.
    for (const auto& [name, run] : runs) {
        if (kind.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            run->setEnabled(true);
    }
}

QString ImportWizardWnd::unstorable(const QString& name) const
{
    QStringList texts{name};
    // Headings of unmapped rows are not tested, because MapStuff leaves them out of the stored
    // text.
    for (qint64 row = 0; row < DataList->ListCount(); ++row) {
        if (!DataList->Cell(row, 1).isEmpty())
            texts << DataList->Cell(row, 0);
    }
    for (const QString& text : texts) {
        // The stored text is cut at three levels: SEPMap parts the maps, SEPListColumn the kind,
        // name and pairs of one map, and SEPField the headings and fields within the pairs. Any of
        // the three inside a text would move the cuts.
        for (const QString& separator : {SEPMap, SEPListColumn, SEPField}) {
            if (text.contains(separator))
                return text;
        }
    }
    // A null text says that nothing stands in the way; the caller tests it with isNull().
    return QString();
}

void ImportWizardWnd::BtnAddImportMap_Action(const QString& kind)
{
    const QString name = MapName->text();
    if (name.isEmpty()) {
        Prompt::message(QStringLiteral("You must enter a name for this map first."));
        return;
    }
    // The stored form has no escape: such a text would be cut apart when the maps are read.
    const QString refused = unstorable(name);
    if (!refused.isNull()) {
        Prompt::message(QStringLiteral("The map was not added: \"") + refused +
                            QStringLiteral("\" holds \"**$**\", \":*^*:\" or \"::^::\", which "
                                           "a stored map cannot keep. Change the map name or "
                                           "the column heading and add the map again."),
                        Prompt::Icon::Caution);
        return;
    }
    BtnImport->setEnabled(false);
    BtnChangeData->setEnabled(false);
    BtnMesh->setEnabled(false);
    for (const char* known : {"Import", "Change", "Mesh"}) {
        if (kind.compare(QLatin1String(known), Qt::CaseInsensitive) == 0) {
            // MapStuff reads DataList, so the row has to be made before ResetFieldList empties
            // that list below. Names are not compared: a second map of the same name stands beside
            // the first.
            Maps->AddRow({kind, name, MapStuff()});
            m_mapsChanged = true;
            break;
        }
    }
    ResetFieldList();
}

void ImportWizardWnd::BtnRemoveMap_Action()
{
    const qint64 row = Maps->ListIndex();
    if (row < 0)
        return;
    Maps->RemoveRow(row);
    m_mapsChanged = true;
    // A removal is written at once, while an added map waits for the next MapSave. The whole list
    // is written, so maps added earlier go along.
    MapSave();
}

void ImportWizardWnd::MapSave()
{
    // An emptied list is stored as no maps, so removing the last map sticks.
    QString stored = QString::number(Maps->ListCount()) + SEPMap;
    // Two maps are stored as the count 2 and the maps, with SEPMap after each of the three.
    // MAPLoad relies on that order and on the separator at the end.
    for (qint64 row = 0; row < Maps->ListCount(); ++row)
        stored += Maps->Cell(row, 0) + SEPListColumn + Maps->Cell(row, 1) + SEPListColumn +
                  Maps->Cell(row, 2) + SEPMap;
    class App& app = App();
    // Only a successful write clears the flag. Without a store, or after a failed write, closing
    // the window tries again.
    if (app.RDB && app.RDB->PerfAdd(kMapsKey, stored))
        m_mapsChanged = false;
    // MAPLoad reads this text and not the store, so it is set even when the write failed.
    app.ImportMaps = stored;
}

void ImportWizardWnd::MAPLoad()
{
    const QStringList maps = App().ImportMaps.split(SEPMap);
    bool ok = false;
    // split() gives at least one part even for an empty text, so first() is valid here. An empty
    // part is no number, and then nothing is loaded.
    qint64 count = maps.first().toLongLong(&ok);
    if (!ok || count < 1)
        return;
    // Only the maps present: a damaged count neither hangs the wizard nor makes empty maps.
    qint64 present = maps.size() - 1;
    if (present > 0 && maps.last().isEmpty())
        --present;
    // For two stored maps the split gives 4 parts: the count, the two maps and the empty end.
    // `present` goes from 3 to 2, so a stored count of 9 still loads 2 and maps[i] stays in range.
    count = std::min(count, present);
    Maps->DeleteAllRows();
    for (qint64 i = 1; i <= count; ++i) {
        // value() gives an empty cell where a stored map has fewer than three parts.
        const QStringList cells = maps[i].split(SEPListColumn);
        Maps->AddRow({cells.value(0), cells.value(1), cells.value(2)});
    }
}

// ---- Log ----------------------------------------------------------------------------------------

void ImportWizardWnd::AddLog(const QString& text)
{
    ImportMapping::addLog(ImportLog, text);
}

void ImportWizardWnd::AddLogDate()
{
    ImportMapping::addLogDate(ImportLog);
}

void ImportWizardWnd::BtnSaveLog_Action()
{
    Prompt::FileRequest request;
    request.suggestedName = QStringLiteral("Import Log.txt");
    const QString path = Prompt::saveFile(request);
    if (path.isEmpty())
        return;
    // The log names students: its owner's alone.
    QSaveFile file(path);
    const QByteArray bytes = (ImportLog->text() + QStringLiteral("\r\n")).toUtf8();
    // The tests run in order and stop at the first failure. QSaveFile writes beside the target and
    // replaces it only in commit(), so after a failed step a log saved there earlier is still
    // whole.
    if (!SavedText::openOwnerOnly(file) || file.write(bytes) != bytes.size() || !file.commit())
        Prompt::message(QStringLiteral("The log could not be saved to ") +
                            QDir::toNativeSeparators(path) + QStringLiteral(": ") +
                            file.errorString() +
                            QStringLiteral(". It is still in the window; choose another place "
                                           "to save it."),
                        Prompt::Icon::Caution);
}
