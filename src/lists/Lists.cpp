/*
 * Builds the List Wizard window, wires its controls to their handlers and keeps its list's shape,
 * menus and place on screen. The constructor sets the order: controls are made, their opening
 * handlers fill them, the signals are bound, the window is registered, and Event_Open puts
 * everything in its starting state. After that, control passes through the connections made in
 * bindHandlers. STable is the shared state: the counts, the column widths and, through
 * CurrentList, the list tools all work from it. Closing stores the position in App and then
 * destroys the window.
 */
#include "lists/Lists.h"

#include "app/App.h"
#include "app/WorkWindows.h"
#include "applications/ApplicationInfoMenu.h"
#include "common/Anchors.h"
#include "common/Money.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "common/Windows.h"
#include "lists/CurrentList.h"
#include "lists/ListWizardSearch.h"
#include "lists/PINGenerator.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPointer>

namespace {
// The share of the list's width of each of the first six columns, in percent.
constexpr int kColumnShares[] = {15, 20, 20, 15, 15, 15};
} // namespace

Lists* Lists::instance()
{
    // At most one window comes from here: a found one is returned as it is, without being shown or
    // raised again.
    if (Lists* open = Windows::find<Lists>())
        return open;
    auto* made = new Lists;
    made->show();
    return made;
}

// Unlike instance(), this looks for no open window and leaves the new one unshown. The window has
// no parent and deletes itself on closing, so the caller must not delete it after that.
QWidget* Lists::make()
{
    return new Lists;
}

Lists::Lists() : QWidget(nullptr, Qt::Window)
{
    // Closing destroys the object, so a plain pointer kept beyond that dangles; the list source
    // below holds a QPointer for this reason.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("Lists"));
    setWindowTitle(QStringLiteral("List Wizard"));
    resize(900, 700);
    setMinimumSize(800, 500);
    setMaximumSize(32000, 32000);
    createControls();

    // The controls' opening handlers, in the order the controls were made.
    OtherListName_Open(OtherListName);
    OtherListName_Open(ReportType);
    OtherListName_Open(StaticText1);
    STable_Open();
    OtherListName_Open(BevelButton1);
    OtherListName_Open(BevelButton2);
    BtnStudentSearch_Open();
    BtnFamilySearch_Open();
    OtherListName_Open(ChangeClass1);
    BtnExport_Open();
    BtnSpecial_Open();
    OtherListName_Open(BtnChangeClass);
    BtnRemove_Open();
    BtnLagels_Open();
    BtnSelectClass_Open();
    for (QComboBox* field : RepField)
        RepField_Open(field);
    BtnSelectGrade_Open();
    ApplicationInfoMenu::attach(BtnApplicationInfo->menu(), SearchType, Display);
    OtherListName_Open(BevelButton3);
    // Bound only after the opening handlers have run, so signals sent while the controls are being
    // filled reach no handler.
    bindHandlers();

    // The list tools read the current list through this while the window exists.
    QPointer<Lists> self(this);
    // The QPointer turns null when the window is destroyed, so the source then answers nullptr
    // instead of a dead list. A newer window replaces the source with its own.
    CurrentList::setSource([self]() -> SortableListbox* { return self ? self->STable : nullptr; });
    Windows::add(this);
    Event_Open();
}

Lists::~Lists() = default;

void Lists::bindHandlers()
{
    connect(STable, &SortableListbox::SelectionChanged, this, &Lists::STable_Change);
    connect(STable, &SortableListbox::RowDoubleClicked, this,
            [this](qint64 row) { STable_DoubleClick(row); });
    STable->SortColumn = [this](int column) { return STable_SortColumn(column); };
    // The viewport is watched, not the window, because its width is what the columns share, and it
    // also changes when a vertical scroll bar comes or goes.
    STable->viewport()->installEventFilter(this);
    // Both tests are needed. Dragging the window's edge also holds a mouse button down while
    // applyColumnWidths sets widths, and only m_settingWidths tells that from a dragged column
    // edge.
    connect(STable->header(), &QHeaderView::sectionResized, this, [this] {
        // A width the user sets with the mouse is kept from then on; a column the list
        // widens for what it holds is not the user's.
        if (!m_settingWidths && QGuiApplication::mouseButtons() != Qt::NoButton)
            m_shareWidths = false;
    });

    connect(PushButton1, &QPushButton::clicked, this, &Lists::PushButton1_Action);
    connect(BtnMealStats, &QPushButton::clicked, this, &Lists::BtnMealStats_Action);
    connect(BtnStudentSearch, &MenuButton::Action, this,
            [this](qint64, const QString& text) { BtnStudentSearch_Action(text); });
    connect(BtnFamilySearch, &MenuButton::Action, this,
            [this](qint64, const QString& text) { BtnFamilySearch_Action(text); });
    connect(BevelButton1, &QPushButton::clicked, this, &Lists::BevelButton1_Action);
    connect(BtnSelectClass, &MenuButton::Action, this,
            [this](qint64, const QString& text) { BtnSelectClass_Action(text); });
    connect(BtnSelectGrade, &MenuButton::Action, this,
            [this](qint64, const QString& text) { BtnSelectGrade_Action(text); });
    // This handler takes the chosen row's position as well as its text, so the signal is connected
    // directly; the other menus drop the position in a lambda.
    connect(BtnRemove, &MenuButton::Action, this, &Lists::BtnRemove_Action);
    connect(BevelButton3, &QPushButton::clicked, this, &Lists::BevelButton3_Action);
    connect(BevelButton2, &QPushButton::clicked, this, &Lists::BevelButton2_Action);
    connect(BtnMySchool, &QPushButton::clicked, this, &Lists::BtnMySchool_Action);
    connect(BtnAddFamilyBalance, &QPushButton::clicked, this, &Lists::BtnAddFamilyBalance_Action);

    // The printed reports and the bulk changes of the list.
    connect(BtnPrintReport, &MenuButton::Action, this,
            [this](qint64, const QString& text) { BtnPrintReport_Action(text); });
    connect(BtnBarcodes, &QPushButton::clicked, this, &Lists::BtnBarcodes_Action);
    connect(BtnLagels, &MenuButton::Action, this,
            [this](qint64, const QString& text) { BtnLagels_Action(text); });
    connect(BtnSpecial, &MenuButton::Action, this,
            [this](qint64, const QString& text) { BtnSpecial_Action(text); });
    connect(BtnClassList, &MenuButton::Action, this,
            [this](qint64, const QString& text) { BtnClassList_Action(text); });
    connect(BtnChangeClass, &QPushButton::clicked, this, &Lists::BtnChangeClass_Action);
    connect(BtnDelete, &QPushButton::clicked, this, &Lists::BtnDelete_Action);
    connect(STable, &SortableListbox::CellAction, this, &Lists::STable_CellAction);

    // The exports, e-mail, letters and ID cards of the list.
    connect(BtnExport, &MenuButton::Action, this,
            [this](qint64, const QString& text) { BtnExport_Action(text); });
    connect(BtnEmail, &QPushButton::clicked, this, &Lists::BtnEmail_Action);
    connect(BtnLetters, &QPushButton::clicked, this, &Lists::BtnLetters_Action);
    connect(BevelButton9, &QPushButton::clicked, this, &Lists::BevelButton9_Action);
}

// ---- Opening and closing -----------------------------------------------------------------------

void Lists::Event_Open()
{
    // The word "class" is needed here: the function App() hides the type of the same name.
    class App& app = App();
    BtnMySchool->setVisible(app.ActLike > 0);
    SearchStudents = true;
    move(10, y());
    QZM::MoveToSaved(this, app.WndListsL, app.WndListsT);
    SetUpTable();
    ReportsStudent();
    resize(900, 700);
    app.menuOff();
    ResetFields();
    // Relies on the fixed size set just before: 700 less 140 gives 560, still above the minimum
    // height of 500.
    if (app.smallWindow)
        resize(width(), height() - 140);
    // Comes after the last size change, so the controls are placed for the height the window
    // really has.
    m_anchors->apply();
    Code::CenterStage(this);
    SetupTeacherChange();
    // Must follow SetupTeacherChange, which enables this button; the other way round, the window
    // would open with it enabled.
    BtnClassList->setEnabled(false);
}

void Lists::Event_Close()
{
    class App& app = App();
    // T takes the top (y) and L the left (x), both as text, the form in which Event_Open hands
    // them to MoveToSaved.
    app.WndListsT = QString::number(y());
    app.WndListsL = QString::number(x());
    app.WhichWindow = 0;
    app.ShowSchool();
    app.MenuOn();
}

void Lists::closeEvent(QCloseEvent* event)
{
    // Runs while the window still exists, so its position can be read; accepting the event then
    // lets the close go on to deletion.
    Event_Close();
    event->accept();
}

// ---- The list's shape
// ----------------------------------------------------------------------------

void Lists::SetUpTable()
{
    // The order is a contract, counted from 0: ResetFields addresses the class column as 4, and
    // applyColumnWidths gives the first six, ID to Status, their shares. A column inserted among
    // these shifts both.
    STable->setHeaderLabels(
        {QStringLiteral("ID"), QStringLiteral("Last"), QStringLiteral("First"),
         QStringLiteral("Bal"), QStringLiteral("Class"), QStringLiteral("Status"),
         QStringLiteral("Track"), QStringLiteral("Last Trans"), QStringLiteral("Phone"),
         QStringLiteral("Address"), QStringLiteral("City"), QStringLiteral("St"),
         QStringLiteral("Zip"), QStringLiteral("Marked"), QStringLiteral("Type"),
         QStringLiteral("Email"), QStringLiteral("PIN"), QStringLiteral("Family ID")});
}

void Lists::ResetFields()
{
    for (QWidget* control :
         std::initializer_list<QWidget*>{BtnPrintReport, ReportType, OtherListName, StaticText1})
        control->setVisible(true);
    StaticText1->setText(QStringLiteral("Report Name"));
    m_anchors->move(STable, 6, STable->y());
    for (QComboBox* field : RepField)
        field->setVisible(false);
    for (QComboBox* field : RepField)
        field->setCurrentIndex(0);
    // The track change makes the class column editable until here.
    STable->setColumnType(4, SortableListbox::TypeDefault);
    // Set before the call, which returns at once while this is false. A reset therefore discards
    // widths the user has dragged.
    m_shareWidths = true;
    applyColumnWidths();
    ReportType->setCurrentIndex(ReportType->count() > 0 ? 0 : -1);
}

// Shares are whole pixels, rounded down. At a width of 899 the first five get 134, 179, 179, 134
// and 134, together 760, and the sixth takes the remaining 139 where its own 15 percent would be
// 134. Once the user has set a width, nothing changes here until ResetFields.
void Lists::applyColumnWidths()
{
    if (!m_shareWidths)
        return;
    const int width = STable->viewport()->width();
    // setColumnWidth sends sectionResized at once, so the flag must be up for the whole loop and
    // down again after it.
    m_settingWidths = true;
    int used = 0;
    for (int c = 0; c < int(std::size(kColumnShares)); ++c) {
        // The last share takes what rounding left, so the six fill the width exactly.
        const int share =
            c + 1 < int(std::size(kColumnShares)) ? width * kColumnShares[c] / 100 : width - used;
        STable->setColumnWidth(c, std::max(share, 0));
        used += share;
    }
    m_settingWidths = false;
}

bool Lists::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == STable->viewport() && event->type() == QEvent::Resize)
        applyColumnWidths();
    // The event is passed on, not consumed, so the viewport still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void Lists::CountStable()
{
    SearchDisplayed->setText(QStringLiteral("Records on List: ") +
                             QString::number(STable->ListCount()));
    STable->update();
}

void Lists::STable_Change()
{
    CountStable();
}

void Lists::STable_DoubleClick(qint64 row)
{
    // Only the list loses the row; the account stays in the store.
    if (row < 0 || row >= STable->ListCount()) {
        // Also the outcome for an empty list, where no row number can be below the count of 0.
        Prompt::beep();
        return;
    }
    STable->RemoveRow(row);
}

bool Lists::STable_SortColumn(int column)
{
    // IDs sort by their numbers, always rising; other columns by the list's own rule.
    return SortableListbox::firstColumnNumeric(STable, column);
}

// ---- Menus of the other tools -------------------------------------------------------------------

void Lists::ReportsStudent()
{
    // Cleared first, since the student and family reports share this one button.
    // BtnPrintReport_Action receives the text of the chosen row, so a row renamed here must be
    // renamed there too.
    BtnPrintReport->DeleteAllRows();
    BtnPrintReport->AddRows(
        {"Alpha/Numeric/Balances", "Alpha/Numeric/No Balances", "Alpha/Numeric/Phone List",
         "Alpha/Numeric/PIN", "Alpha/Numeric/Family ID", "Numeric/Balances/No Names", "-",
         "4 Col Status/Balances", "4 Col Teacher/Balances", "4 Col Track/Balances", "-",
         "3 Col Status/No Balances", "3 Col Teacher/No Balances", "3 Col Track/No Balances", "-",
         "2/Page Message", "3/Page Message"});
    BtnPrintReport->setCaption(QStringLiteral("Print Report"));
}

void Lists::ReportsFamily()
{
    BtnPrintReport->DeleteAllRows();
    BtnPrintReport->AddRows(
        {"Alpha/Numeric/Balances", "Alpha/Numeric/No Balances", "Alpha/Numeric/Phone List",
         "Alpha/Numeric/PIN", "Numeric/Balances/No Names", "-", "2/Page Message", "3/Page Message",
         "Email Message", "-", "Master Family List", "Family List with Tracks"});
    BtnPrintReport->setCaption(QStringLiteral("Print Report"));
}

void Lists::SetupTeacherChange()
{
    // The teachers are read before App's list of them is copied into the menu. ChangeWhich then
    // records that the picker stands for classes, and the button is left enabled.
    QZM::ReadTeachers();
    setNames(BtnClassList, App().Teachers);
    BtnClassList->setCaption(QStringLiteral("Class List"));
    BtnClassList->setEnabled(true);
    ChangeWhich = QStringLiteral("Class");
}

// ---- The neighbouring windows
// ---------------------------------------------------------------------

void Lists::PushButton1_Action()
{
    // Modal: the List Wizard waits until the custom search window is closed.
    Prompt::runModal(ListWizardSearch::instance());
}

// The window is fetched by its registered name, so the List Wizard needs none of that window's own
// declarations.
void Lists::BtnMealStats_Action()
{
    // The statistics read this list each time they run; the window is not modal.
    WorkWindows::show(WorkWindows::fetch(QStringLiteral("MealStats")));
}
