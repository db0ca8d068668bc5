/*
 * Builds a fixed-size window by hand and passes nearly all mapping work to ImportMapping, keeping
 * only the widgets and the path of the chosen file. Reading a file fills the two lists, a
 * double-click in the field list maps a field, and each change to the mapping ends in CheckImport,
 * which decides whether the two run buttons can be pressed. At most one window is registered with
 * Windows at a time through shared(), and the log belongs to that window. Opening turns the
 * application's menu off and closing turns it on again, so the two events must stay paired.
 */
#include "import/Import.h"

#include "app/App.h"
#include "common/FieldEvents.h"
#include "common/PlatformControls.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "common/SortableListbox.h"
#include "common/TextControls.h"
#include "common/Windows.h"
#include "import/ImportMapping.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>

namespace {
// Both lists come from here and start disabled, as there is nothing to map before a file is read.
SortableListbox* list(QWidget* parent, const QRect& place, int columns)
{
    SortableListbox* made = ImportMapping::makeList(parent, place, columns);
    made->setHeaderHidden(true);
    made->setFont(designFont(QStringLiteral("Geneva"), 10));
    made->setEnabled(false);
    return made;
}
} // namespace

// Relies on the constructor registering the window and closeEvent removing it: with either gone, a
// second window could appear or a closing one be handed out.
Import* Import::shared()
{
    if (Import* open = Windows::find<Import>())
        return open;
    auto* made = new Import;
    made->show();
    made->raise();
    return made;
}

// The pointer lasts only as long as the window, which is deleted on close. Ask for it again before
// each use instead of keeping it; the call may create and show a new window.
TextLog* Import::Log()
{
    return shared()->ImportLog;
}

Import::Import()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint)
{
    // shared() creates the window without a parent and nothing else here deletes it, so closing it
    // has to free it.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("Import"));
    setWindowTitle(QStringLiteral("Import"));
    setFixedSize(753, 636);
    Windows::add(this);

    const QFont geneva = designFont(QStringLiteral("Geneva"), 10);
    const QFont heading = designFont(QStringLiteral("System"), 12);
    const auto label = [&](const char* text, const QRect& place, bool centred, const QFont& font) {
        auto* made = new QLabel(QString::fromLatin1(text), this);
        made->setGeometry(place);
        made->setAlignment((centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
        made->setFont(font);
        return made;
    };
    const auto code = [&](const QRect& place) {
        auto* made = new QLineEdit(this);
        made->setGeometry(place);
        made->setFont(geneva);
        return made;
    };
    const auto button = [this](const char* caption, const QRect& place, bool enabled) {
        return ImportMapping::button(this, caption, place, enabled);
    };

    DataList = list(this, {182, 50, 241, 331}, 2);
    // The total is the list's own width, 241, shared equally: about 120 pixels a column. Change it
    // together with the list's geometry.
    ColumnWidths(DataList->header(), 241, QStringLiteral("50%,50%"));
    FieldsList = list(this, {29, 50, 132, 331}, 1);
    StaticText1 = label("Import Fields", {29, 22, 112, 16}, false, heading);
    StaticText2 = label("Free", {444, 73, 35, 19}, true, geneva);
    StaticText3 =
        label("Import Data               Import Fields", {182, 22, 241, 16}, false, heading);
    CompareStatus = new QCheckBox(QStringLiteral("Compare Status"), this);
    CompareStatus->setGeometry(456, 40, 102, 21);
    CompareStatus->setFont(geneva);
    StaticText4 = label("Reduced", {442, 108, 45, 19}, false, geneva);
    StaticText5 = label("Adult", {578, 139, 35, 19}, true, geneva);
    StaticText6 = label("P1", {578, 42, 35, 19}, true, geneva);
    StaticText7 = label("P2", {578, 74, 35, 19}, true, geneva);
    StaticText8 = label("P3", {578, 106, 35, 19}, true, geneva);
    ImpFree = code({486, 73, 80, 21});
    ImpReduced = code({486, 105, 80, 21});
    ImpP1 = code({620, 41, 80, 21});
    ImpP2 = code({620, 73, 80, 21});
    ImpP3 = code({620, 105, 80, 21});
    ImpAdult = code({620, 138, 80, 21});
    Separator1 = new QFrame(this);
    Separator1->setFrameShape(QFrame::HLine);
    Separator1->setFrameShadow(QFrame::Sunken);
    Separator1->setGeometry(435, 171, 307, 9);
    StaticText11 = label("Importing Record #:", {444, 199, 152, 20}, true, font());
    RecordNumber = label("", {609, 198, 100, 20}, false, font());
    // Reset waits for a file to be read; the two run buttons below wait for CheckImport.
    Reset = button("Reset", {182, 387, 108, 28}, false);
    Import1 = button("Import Records", {435, 387, 148, 28}, false);
    GetFile = button("Find Import File", {294, 387, 129, 28}, true);
    ChangeDataBtn = button("Change Data", {594, 387, 148, 28}, false);
    ChangeDataBtn->setObjectName(QStringLiteral("ChangeData"));
    ImportLog = new TextLog(this);
    ImportLog->setGeometry(438, 232, 304, 143);
    ImpR2 = code({486, 136, 80, 21});
    StaticText12 = label("R2", {444, 139, 35, 19}, true, geneva);
    BevelButton1 = button("Add Pics", {620, 5, 80, 24}, true);
    PictureButton1 = new EHPictureButton(this);
    PictureButton1->setGeometry(9, 397, 19, 19);
    // Set explicitly because Qt otherwise follows creation order, which would put ImpR2 after the
    // log. Each call links one pair, so the chain is built front to back: ImpReduced to ImpR2,
    // then ImpR2 to ImpP1.
    QWidget::setTabOrder(DataList, FieldsList);
    QWidget::setTabOrder(FieldsList, CompareStatus);
    QWidget* previous = CompareStatus;
    for (QWidget* next : std::initializer_list<QWidget*>{ImpFree, ImpReduced, ImpR2, ImpP1, ImpP2,
                                                         ImpP3, ImpAdult, ImportLog}) {
        QWidget::setTabOrder(previous, next);
        previous = next;
    }

    // The row number is ignored: moveField is handed both lists and no row.
    FieldEvents::onDoubleClick(FieldsList, [this](int) { FieldsList_DoubleClick(); });
    connect(Reset, &QPushButton::clicked, this, &Import::Reset_Action);
    connect(Import1, &QPushButton::clicked, this, &Import::Import1_Action);
    connect(GetFile, &QPushButton::clicked, this, &Import::GetFile_Action);
    connect(ChangeDataBtn, &QPushButton::clicked, this, &Import::ChangeData_Action);
    connect(BevelButton1, &QPushButton::clicked, this, &Import::BevelButton1_Action);
    // Must come last: it resets the lists and sets the state of Import1 and ChangeDataBtn, which
    // are null until created above.
    Event_Open();
}

void Import::Event_Open()
{
    Code::CenterStage(this);
    ResetFieldList();
    // The word "class" is needed, since the function App() hides the type of the same name.
    class App& app = App();
    app.FamID = QStringLiteral("0");
    app.menuOff();
}

// Qt deletes the window only after this handler returns, so its members are still valid here.
// Removing it from Windows now keeps shared() from finding it between closing and deletion.
void Import::closeEvent(QCloseEvent* event)
{
    Event_Close();
    event->accept();
    // Gone with its log: the next picture import brings up a fresh window.
    Windows::remove(this);
}

void Import::Event_Close()
{
    class App& app = App();
    app.ShowSchool();
    app.MenuOn();
}

// ---- Handlers -----------------------------------------------------------------------------------

void Import::FieldsList_DoubleClick()
{
    MoveImportField();
}

void Import::Reset_Action()
{
    ResetFieldList();
}

void Import::Import1_Action()
{
    ImportRecords();
}

void Import::GetFile_Action()
{
    GetDataList();
}

void Import::BevelButton1_Action()
{
    ImportMapping::addPictures();
}

// ---- Field list and mapping ---------------------------------------------------------------------

void Import::ResetFieldList()
{
    // A reset can undo the mapping the run buttons depend on, so they are checked again right
    // after it.
    ImportMapping::resetFields(FieldsList, DataList, FieldNames());
    CheckImport();
}

void Import::GetDataList()
{
    // The reset is passed in as a callback so that the reader decides when to clear the old
    // mapping. An empty path means no file was taken: importFile and the Reset button stay as they
    // were.
    const QString path =
        ImportMapping::readImportFile(DataList, FieldsList, [this] { ResetFieldList(); });
    if (path.isEmpty())
        return;
    importFile = path;
    Reset->setEnabled(true);
}

void Import::MoveImportField()
{
    // A refused move only beeps; the check below runs either way.
    if (!ImportMapping::moveField(DataList, FieldsList, false))
        Prompt::beep();
    CheckImport();
}

// Call after anything that alters DataList, as nothing else updates these buttons. Both follow the
// same test, so they are enabled or disabled together.
void Import::CheckImport()
{
    const bool ready = ImportMapping::idReady(DataList);
    Import1->setEnabled(ready);
    ChangeDataBtn->setEnabled(ready);
}

// ---- Log ----------------------------------------------------------------------------------------

void Import::AddLog(const QString& text)
{
    ImportMapping::addLog(ImportLog, text);
}

void Import::AddLogDate()
{
    ImportMapping::addLogDate(ImportLog);
}
