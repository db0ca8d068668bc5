// The history window: its layout, opening and closing, the account lists and their name
// searches, the queries, and the list with its filters, à la carte lines and repair. The
// printout and the e-mail are in history_printout.cpp and history_mail.cpp.

#include "accounts/History.h"

#include "accounts/AlaCarteText.h"
#include "app/App.h"
#include "common/Dates.h"
#include "common/FieldEvents.h"
#include "common/FreeLater.h"
#include "common/GeneralUtils.h"
#include "common/KeyDownFilter.h"
#include "common/ListControl.h"
#include "common/Money.h"
#include "common/PendingSearch.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "common/WindowAccess.h"
#include "common/Windows.h"
#include "store/CaseFold.h"
#include "store/KVB.h"
#include "store/RecordSet.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <cmath>

namespace {
// DisplayHistory compares the first 11 characters of HName with this text, which is 11 characters
// long, to tell a day listing of many accounts from the history of one account. The title is
// therefore also a switch: its wording, this constant and that length have to change together.
const QString kAllHistory = QStringLiteral("All history");

// In record order: the lists sort them by name, those of one name in that order.
const QString kAllFamilies = QStringLiteral(
    "Select rowid,FamilyID, Last, First from Families WHERE FamilyID >0 Order by rowid");

// The entries of RemoveType and the kind texts each one takes out of the list.
struct Removal {
    // The text shown in RemoveType is also the key by which RemoveDateInfo finds the entry again,
    // so it must not be altered in one place alone.
    const char* entry;
    // These are texts as KindText writes them into the third column, compared exactly. The list is
    // empty for "Remove Nothing", which removes no row, and for "Remove Changes", which goes by
    // the beginning of the kind instead.
    QStringList kinds;
};
const std::vector<Removal>& removals()
{
    // Built at the first call and kept, so each call returns the same vector. RemoveDateInfo takes
    // begin() and end() from separate calls, which is valid only because of that.
    static const std::vector<Removal> table = {
        {"Remove Nothing", {}},
        {"Remove Ala Carte", {QStringLiteral("Ala Carte")}},
        {"Remove Milk", {QStringLiteral("Milk")}},
        {"Remove Breakfasts", {QStringLiteral("Breakfast")}},
        {"Remove Deposits",
         {QStringLiteral("Deposit"), QStringLiteral("Deposit-REF"), QStringLiteral("SIP-Deposit")}},
        {"Remove Lunches", {QStringLiteral("Lunch")}},
        {"Remove Snacks", {QStringLiteral("Snack")}},
        {"Remove Changes", {}},
    };
    return table;
}

// The status codes that stand in the amount of a status change instead of money.
bool isStatusCode(const QString& text)
{
    // The whole text must match, with its case: "P1" is a code, while "p1" and "P10" are not and
    // would be read as money.
    static const QStringList codes = {
        QStringLiteral("F"),  QStringLiteral("R"),  QStringLiteral("R2"), QStringLiteral("P1"),
        QStringLiteral("P2"), QStringLiteral("P3"), QStringLiteral("A"),  QStringLiteral("CG"),
        QStringLiteral("AG"), QStringLiteral("P0"), QStringLiteral("X")};
    return codes.contains(text);
}

// The list's own ascending sort by last name, its heading marked as the sorted one. Rows
// that came in that order already (the queries order by Last) stay as they are.
void sortByLast(SortableListbox* list)
{
    // Column 1 is the last name in both account lists, which share the headings ID, Last, First.
    list->header()->setSortIndicatorShown(true);
    list->header()->setSortIndicator(1, Qt::AscendingOrder);
    list->sortItems(1, Qt::AscendingOrder);
}

// Column widths as shares of the list's width; `resizable` lets the user widen them.
void setWidths(SortableListbox* list, const QString& shares, bool resizable)
{
    // The frame takes room on both sides, so it is subtracted twice: with a frame of 1, a list 553
    // wide has 551 to share among its columns.
    ColumnWidths(list->header(), list->width() - 2 * list->frameWidth(), shares);
    if (resizable)
        list->header()->setSectionResizeMode(QHeaderView::Interactive);
}
} // namespace

// ---- The one window ----------------------------------------------------------------------

History* History::shared()
{
    // At most one history window is registered at a time. The constructor adds itself to Windows
    // and closeEvent takes it out, so a call after closing builds a new window even if the old one
    // still waits for its deletion.
    if (History* open = Windows::find<History>())
        return open;
    return new History;
}

// The order matters: the opening handlers use controls that CreateControls has made, and
// Event_Open fills lists whose headings are already set. Nobody holds the window as owner. It
// deletes itself on closing, so a pointer from shared() must not be kept beyond that.
History::History() : QWidget(nullptr, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("History"));
    Layout();
    CreateControls();
    // The controls' own opening, then the window's.
    SearchAla_Open();
    HistoryList_Open();
    PrintAlaCarte_Open();
    FamilyList_Open();
    StudentList_Open();
    Windows::add(this);
    Event_Open();
}

void History::Layout()
{
    setWindowTitle(QStringLiteral("History"));
    // setWindowFlags replaces the whole set, which is why Qt::Window is named again. Qt hides a
    // visible window when its flags change; here nothing is shown yet.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // The same size is given to Anchors in CreateControls as the size the control positions were
    // laid out for, so the two must stay equal. The minimum width equals it as well: the window
    // can grow wider and can shrink in height to 500, but never gets narrower than the layout.
    resize(1039, 650);
    setMinimumSize(1039, 500);
    setMaximumSize(32000, 32000);
}

// Makes the controls at their layout positions, sets up the lists and connects the handlers last,
// so that filling RemoveType here does not already run RemoveType_Change.
void History::CreateControls()
{
    using A = Anchors;
    m_anchors = new Anchors(this, QSize(1039, 650));
    const QString helvetica = QStringLiteral("Helvetica");
    const QString system = QApplication::font().family();
    const QFont helvetica14 = designFont(helvetica, 14);
    // A control on the window, kept at its distance to the edges it is anchored to.
    const auto onWindow = [this](QWidget* control, const char* name, QRect at, int edges,
                                 const QFont& font) {
        control->setObjectName(QLatin1String(name));
        control->setFont(font);
        control->setGeometry(at);
        m_anchors->add(control, edges);
    };
    // A control in a group box: the layout gives window coordinates.
    const auto inBox = [](QGroupBox* box, QWidget* control, const char* name, QRect at,
                          const QFont& font) {
        control->setObjectName(QLatin1String(name));
        control->setFont(font);
        // A child's geometry counts from its box, not from the window. SingleDaySearch at 101, 501
        // in GroupBox2 at 14, 483 lands at 87, 18. The box must have its own geometry first, so
        // onWindow is called for a box before inBox for its contents.
        control->setGeometry(at.translated(-box->geometry().topLeft()));
    };

    GroupBox2 = new QGroupBox(QStringLiteral("SINGLE DAY SEARCH"), this);
    onWindow(GroupBox2, "GroupBox2", {14, 483, 228, 118}, A::Left | A::Bottom,
             designFont(helvetica, 10, true));
    SingleDaySearch = new CalendarDate(GroupBox2);
    inBox(GroupBox2, SingleDaySearch, "SingleDaySearch", {101, 501, 136, 36}, font());
    RemoveType = new QComboBox(GroupBox2);
    inBox(GroupBox2, RemoveType, "RemoveType", {22, 543, 212, 20}, helvetica14);
    // The entries come from the same table that RemoveDateInfo searches, so a new entry there
    // shows up here without further work. The first one added to the empty box, "Remove Nothing",
    // becomes the current one.
    for (const Removal& removal : removals())
        RemoveType->addItem(QLatin1String(removal.entry));
    BeginHistorySearch = new QPushButton(QStringLiteral("Get Day"), GroupBox2);
    inBox(GroupBox2, BeginHistorySearch, "BeginHistorySearch", {22, 505, 80, 27}, helvetica14);
    SearchAla = new QComboBox(GroupBox2);
    inBox(GroupBox2, SearchAla, "SearchAla", {22, 573, 212, 20}, helvetica14);
    // A placeholder: SearchAla_Open clears the box and fills it with the item names before the
    // constructor ends.
    SearchAla->addItem(QStringLiteral("Search All"));

    GroupBox1 = new QGroupBox(QStringLiteral("TIME FRAME SEARCH"), this);
    onWindow(GroupBox1, "GroupBox1", {254, 509, 303, 88}, A::Left | A::Bottom,
             designFont(helvetica, 10, true));
    CDBegin = new CalendarDate(GroupBox1);
    inBox(GroupBox1, CDBegin, "CDBegin", {416, 528, 136, 36}, font());
    CDEnd = new CalendarDate(GroupBox1);
    inBox(GroupBox1, CDEnd, "CDEnd", {416, 561, 136, 36}, font());
    Reset = new BevelButton(QStringLiteral("Reset"), GroupBox1);
    inBox(GroupBox1, Reset, "Reset", {262, 550, 65, 22}, helvetica14);
    Label3 = new QLabel(QStringLiteral("Begin Date"), GroupBox1);
    inBox(GroupBox1, Label3, "Label3", {329, 538, 82, 20}, helvetica14);
    Label4 = new QLabel(QStringLiteral("End Date"), GroupBox1);
    inBox(GroupBox1, Label4, "Label4", {341, 570, 72, 20}, helvetica14);

    SearchHistoryID = new QLineEdit(this);
    onWindow(SearchHistoryID, "SearchHistoryID", {142, 1220, 87, 22}, A::Left | A::Top,
             designFont(QStringLiteral("Geneva"), 10));
    ClearHistory = new QPushButton(QStringLiteral("Clear"), this);
    onWindow(ClearHistory, "ClearHistory", {273, 609, 131, 30}, A::Left | A::Bottom, helvetica14);
    PrintHistory = new QPushButton(QStringLiteral("Print"), this);
    onWindow(PrintHistory, "PrintHistory", {397, 609, 160, 30}, A::Left | A::Bottom, helvetica14);
    HistoryList = new SortableListbox(this);
    onWindow(HistoryList, "HistoryList", {0, 38, 553, 385}, A::Left | A::Top | A::Right | A::Bottom,
             helvetica14);
    HName = new QLabel(this);
    onWindow(HName, "HName", {5, 6, 399, 27}, A::Left | A::Top, designFont(helvetica, 18));
    HID = new QLabel(this);
    onWindow(HID, "HID", {434, 6, 118, 20}, A::Left | A::Top, helvetica14);
    EmailHistory = new QPushButton(QStringLiteral("Email History"), this);
    onWindow(EmailHistory, "EmailHistory", {82, 452, 123, 20}, A::Left | A::Bottom, helvetica14);
    // PrintAll and PrintOnly are radio buttons with the same parent, so Qt lets only one of them
    // be checked: checking one clears the other.
    PrintAll = new QRadioButton(QStringLiteral("Print All Histories"), this);
    onWindow(PrintAll, "PrintAll", {262, 1199, 150, 20}, A::Left | A::Top, designFont(system, 10));
    ProgressBar1 = new QProgressBar(this);
    onWindow(ProgressBar1, "ProgressBar1", {94, 431, 99, 12}, A::Left | A::Bottom, font());
    // A range of 0 to 0 makes Qt show a busy bar without a percentage. The bar can tell that work
    // goes on, not how far it is.
    ProgressBar1->setRange(0, 0);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setVisible(false);
    WhichList = new QLabel(this);
    onWindow(WhichList, "WhichList", {599, 673, 224, 20}, A::Left | A::Top, designFont(system, 14));
    WhichList->setAlignment(Qt::AlignCenter);
    PrintAlaCarte = new QCheckBox(QStringLiteral("Show Ala Carte Items On Report"), this);
    onWindow(PrintAlaCarte, "PrintAlaCarte", {262, 479, 295, 20}, A::Left | A::Bottom, helvetica14);
    ShowAlaCarte = new BevelButton(QStringLiteral("Show Ala Carte"), this);
    onWindow(ShowAlaCarte, "ShowAlaCarte", {434, 431, 123, 36}, A::Left | A::Bottom, helvetica14);
    HideAlaCarte = new BevelButton(QStringLiteral("Hide Ala Carte"), this);
    onWindow(HideAlaCarte, "HideAlaCarte", {262, 431, 123, 36}, A::Left | A::Bottom, helvetica14);
    BevelButton1 = new BevelButton(QStringLiteral("Fix History Date"), this);
    onWindow(BevelButton1, "BevelButton1", {4, 1220, 126, 22}, A::Left | A::Top,
             QApplication::font());
    FamilyList = new SortableListbox(this);
    onWindow(FamilyList, "FamilyList", {802, 34, 228, 605}, A::Top | A::Right | A::Bottom,
             helvetica14);
    StudentList = new SortableListbox(this);
    onWindow(StudentList, "StudentList", {570, 34, 227, 605}, A::Top | A::Right | A::Bottom,
             helvetica14);
    FindStudent = new QLineEdit(this);
    onWindow(FindStudent, "FindStudent", {650, 4, 147, 29}, A::Top | A::Right, helvetica14);
    FindName = new QLineEdit(this);
    onWindow(FindName, "FindName", {878, 4, 152, 29}, A::Top | A::Right, helvetica14);
    WindowAccess::name({{HistoryList, "History"},
                        {StudentList, "Students"},
                        {FamilyList, "Families"},
                        {RemoveType, "Leave out"},
                        {SearchAla, "Ala carte item"}});
    Label1 = new QLabel(QStringLiteral("Students"), this);
    onWindow(Label1, "Label1", {570, 8, 80, 20}, A::Top | A::Right, designFont(helvetica, 18));
    Label2 = new QLabel(QStringLiteral("Families"), this);
    onWindow(Label2, "Label2", {805, 8, 73, 20}, A::Top | A::Right, designFont(helvetica, 18));
    PrintOnly = new QRadioButton(QStringLiteral("Print Only"), this);
    onWindow(PrintOnly, "PrintOnly", {262, 1230, 78, 20}, A::Left | A::Top, designFont(system, 10));
    PrintQtY = new QLineEdit(this);
    onWindow(PrintQtY, "PrintQtY", {410, 1259, 80, 22}, A::Left | A::Top, QFont(helvetica));
    PictureButton1 = new EHPictureButton(this);
    onWindow(PictureButton1, "PictureButton1", {8, 623, 19, 19}, A::Left | A::Bottom, font());
    BevelButton2 = new BevelButton(QStringLiteral("Export History"), this);
    onWindow(BevelButton2, "BevelButton2", {101, 611, 141, 22}, A::Left | A::Bottom,
             QApplication::font());

    // The lists: headings shown, scroll bars only when needed, nothing selected at first.
    for (SortableListbox* list : {HistoryList, FamilyList, StudentList}) {
        // With no horizontal scroll bar, the columns have to fit the width of the list. The
        // stretched last section takes up what the others leave, and resizeEvent shares out the
        // width again.
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        list->header()->setStretchLastSection(true);
    }
    // The seventh column, with an empty heading, carries the raw AlaCarte text of the record.
    // ShowAlaCarte_Action and HistoryList_DoubleClick read items and deposit references back from
    // there, so the list can answer them without another query. The first column holds the account
    // number, and an empty one marks an item line.
    HistoryList->setColumnCount(7);
    HistoryList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A row can be dragged to another place, never into another row: the list stays flat.
    HistoryList->rows().setRowsMovable(true);
    HistoryList->setDragDropMode(QAbstractItemView::InternalMove);
    HistoryList->setDragEnabled(true);
    HistoryList->setDropIndicatorShown(true);
    FamilyList->setColumnCount(3);
    FamilyList->setSelectionMode(QAbstractItemView::SingleSelection);
    StudentList->setColumnCount(3);
    StudentList->setSelectionMode(QAbstractItemView::SingleSelection);
    StudentList->header()->setSectionsMovable(false);

    // A click on these leaves the keyboard where it is (Tab still reaches them).
    for (QWidget* control : std::initializer_list<QWidget*>{Reset, ShowAlaCarte, HideAlaCarte,
                                                            BevelButton1, PictureButton1})
        control->setFocusPolicy(Qt::NoFocus);
    for (QPushButton* button : {BeginHistorySearch, ClearHistory, PrintHistory, EmailHistory})
        button->setAutoDefault(false);
    for (QWidget* field : std::initializer_list<QWidget*>{SearchHistoryID, PrintQtY})
        field->setAttribute(Qt::WA_MacShowFocusRect);
    // Below the window's lower edge until the window is made that tall.
    WindowAccess::showOnlyInView(
        this, {WhichList, PrintAll, SearchHistoryID, BevelButton1, PrintOnly, PrintQtY});

    // The handlers.
    connect(RemoveType, &QComboBox::currentIndexChanged, this, &History::RemoveType_Change);
    connect(BeginHistorySearch, &QPushButton::clicked, this, &History::BeginHistorySearch_Action);
    connect(SearchAla, &QComboBox::currentIndexChanged, this, &History::SearchAla_Change);
    // The filter lets eventFilter see a mouse press on the box before the box itself does, so
    // OpenFlag is cleared before the user can pick an entry.
    SearchAla->installEventFilter(this);
    connect(Reset, &QPushButton::clicked, this, &History::Reset_Action);
    connect(ClearHistory, &QPushButton::clicked, this, &History::ClearHistory_Action);
    connect(PrintHistory, &QPushButton::clicked, this, &History::PrintHistory_Action);
    HistoryList->SortColumn = [this](int column) { return HistoryList_SortColumn(column); };
    // The row passed by the event is ignored. The handlers ask the list for its current row
    // instead, and beep when there is none.
    FieldEvents::onDoubleClick(HistoryList, [this](int) { HistoryList_DoubleClick(); });
    connect(EmailHistory, &QPushButton::clicked, this, &History::EmailHistory_Action);
    connect(ShowAlaCarte, &QPushButton::clicked, this, &History::ShowAlaCarte_Action);
    connect(HideAlaCarte, &QPushButton::clicked, this, &History::HideAlaCarte_Action);
    connect(BevelButton1, &QPushButton::clicked, this, &History::BevelButton1_Action);
    FamilyList->SortColumn = [this](int column) { return FamilyList_SortColumn(column); };
    FieldEvents::onDoubleClick(FamilyList, [this](int) { FamilyList_DoubleClick(); });
    StudentList->SortColumn = [this](int column) { return StudentList_SortColumn(column); };
    FieldEvents::onDoubleClick(StudentList, [this](int) { StudentList_DoubleClick(); });
    KeyDownFilter::install(FindStudent,
                           [this](const QString& key) { return FindStudent_KeyDown(key); });
    KeyDownFilter::install(FindName, [this](const QString& key) { return FindName_KeyDown(key); });
    FieldEvents::downIntoList(FindStudent, StudentList);
    FieldEvents::downIntoList(FindName, FamilyList);
    connect(BevelButton2, &QPushButton::clicked, this, &History::BevelButton2_Action);
}

void History::resizeEvent(QResizeEvent* event)
{
    // The anchors have placed the lists; their columns keep the layout's proportions.
    QWidget::resizeEvent(event);
    // This runs at each change of size, so widths the user has dragged give way to the shares
    // again. Layout calls resize before the lists exist, but Qt holds back the resize event of a
    // hidden window until it is shown, and by then the list pointers are set.
    setWidths(HistoryList, QStringLiteral("16%,25%,12%,12%,12%,24%"), true);
    setWidths(StudentList, QStringLiteral("25%,40%,35%"), false);
    setWidths(FamilyList, QString(), true);
}

bool History::eventFilter(QObject* watched, QEvent* event)
{
    // Only the press on SearchAla matters here. SearchAla_MouseDown returns false, which tells Qt
    // to pass the press on, so the box still opens its list. The coordinates are relative to the
    // box.
    if (watched == SearchAla && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        return SearchAla_MouseDown(qint64(press->position().x()), qint64(press->position().y()));
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Opening and closing -----------------------------------------------------------------

void History::Event_Open()
{
    // The word class is needed because a function is also called App and hides the type of that
    // name; without it the line would not compile.
    class App& app = App();
    // Event_Close calls MenuOn to match this, so each opening must be followed by one closing.
    app.menuOff();
    QZM::MoveToSaved(this, app.WndHistoryL, app.WndHistoryT);
    // Both of these are set anew for each window: all histories are chosen for printing, and the
    // e-mail button stays hidden until showPicked finds an address for the chosen account.
    PrintAll->setChecked(true);
    EmailHistory->setVisible(false);
    // Both lists are filled first and sorted after. Rows added later by a name search are not
    // covered by this sort, which is why nameSearch calls sortByLast again.
    fillFamilies(kAllFamilies);
    fillEveryStudent();
    sortByLast(StudentList);
    sortByLast(FamilyList);
    // The band to drop is the distance between the right edges of the two lists. At layout size
    // FamilyList ends at 802 + 228 - 1 = 1029 and StudentList at 570 + 227 - 1 = 796, so 233
    // pixels go. The controls are hidden, not deleted, so code that fills or sorts FamilyList
    // still works.
    if (!app.FamilyBalance) {
        FamilyList->setVisible(false);
        FindName->setVisible(false);
        Label2->setVisible(false);
        // Without family accounts their column leaves the window rather than stand empty.
        m_anchors->dropRightBand(FamilyList->geometry().right() - StudentList->geometry().right());
    }
    Code::CenterStage(this);
    // A name typed at once searches the students.
    FindStudent->setFocus();
}

void History::Event_Close()
{
    class App& app = App();
    // Saved as text in App, from where Event_Open of the next history window reads the position.
    // It must be taken while this window still exists.
    app.WndHistoryT = QString::number(y());
    app.WndHistoryL = QString::number(x());
    app.WhichWindow = 0;
    app.ShowSchool();
    app.MenuOn();
}

void History::closeEvent(QCloseEvent* event)
{
    // Event_Close comes first because it reads the window's position. Accepting the event then
    // closes the window, and WA_DeleteOnClose has Qt delete it.
    Event_Close();
    event->accept();
    // Gone from the program's windows now, not when it is deleted.
    Windows::remove(this);
}

// ---- Account lists and name search --------------------------------------------------------

void History::fillFamilies(const QString& sql, const QVariantList& params)
{
    // Search values travel as bound parameters, apart from the statement, so quotes in a name
    // cannot break it. Both statements that arrive here select rowid, FamilyID, Last and First in
    // this order; a new one should do the same, since the list is filled from them.
    App().RDB->FamilyDisplay(SqlQuery(sql, params), FamilyList);
}

void History::fillEveryStudent()
{
    // Every account ("ID > 0"), from the names kept in memory, in the order its reading in
    // record order and the list's sort by last name give.
    NameIndex::Search accounts;
    // Without this limit, rows that are not accounts could appear in the list. Opening the window
    // and clearing the search field both come through here, so they show the same students.
    accounts.onlyAccounts = true;
    SortableList list(*StudentList);
    App().RDB->DisplayHistoryList(accounts, list);
}

void History::FamilyList_Open()
{
    // The column order is relied on elsewhere: showPicked takes the account number from column 0,
    // and sortByLast sorts by column 1.
    FamilyList->setHeaderLabels(
        {QStringLiteral("ID"), QStringLiteral("Last"), QStringLiteral("First")});
}

void History::StudentList_Open()
{
    StudentList->setHeaderLabels(
        {QStringLiteral("ID"), QStringLiteral("Last"), QStringLiteral("First")});
}

bool History::FamilyList_SortColumn(int column)
{
    return SortableListbox::firstColumnNumeric(FamilyList, column);
}

bool History::StudentList_SortColumn(int column)
{
    return SortableListbox::firstColumnNumeric(StudentList, column);
}

bool History::HistoryList_SortColumn(int column)
{
    return SortableListbox::firstColumnNumeric(HistoryList, column);
}

// Serves both search fields. Tab empties the field, Backspace empties it and brings back the full
// list, and another key is added to the text and schedules a search. It returns true on each path,
// because it has changed the field itself.
bool History::nameSearch(QLineEdit* field, SortableListbox* list, const QString& key)
{
    // The list passed in decides which accounts are searched: students come from the names in
    // memory, families from a query.
    const bool students = list == StudentList;
    // Tab keeps the focus in the field instead of moving on, and starts no search.
    if (key == GeneralUtils::TAB()) {
        field->clear();
        field->setFocus();
        return true;
    }
    // Backspace drops the whole text, not one character. The waiting search is cancelled before
    // the list is refilled; otherwise it would run later with the old text and replace the full
    // list again.
    if (key == QStringLiteral("\b")) {
        field->clear();
        PendingSearch::cancel(field);
        // Every account, as when the window opened: the posting-lock row is no account.
        if (students)
            fillEveryStudent();
        else
            fillFamilies(kAllFamilies);
        sortByLast(list);
        return true;
    }
    // The key goes to the end of the text wherever the cursor stands. Selecting everything does
    // not lose what was typed, since the next key is added here by code and does not overwrite the
    // selection: "Sm" and then "i" gives "Smi".
    field->setText(field->text() + key);
    field->selectAll();
    const QString text = field->text();
    // The text is captured by value, so the delayed search uses what stood in the field at this
    // key press, whatever happens to the field in the meantime.
    PendingSearch::schedule(field, [this, students, list, text] {
        if (students) {
            SortableList shown(*StudentList);
            App().RDB->DisplayHistoryList(NameIndex::Search{text}, shown);
        } else {
            fillFamilies(QStringLiteral("Select rowid,FamilyID, Last, First from Families WHERE ") +
                             CaseFold::like(u"Last") + QStringLiteral(" Order by rowid"),
                         {KVB::LikePrefix(text)});
        }
        sortByLast(list);
    });
    return true;
}

bool History::FindStudent_KeyDown(const QString& key)
{
    return nameSearch(FindStudent, StudentList, key);
}

bool History::FindName_KeyDown(const QString& key)
{
    return nameSearch(FindName, FamilyList, key);
}

void History::StudentList_DoubleClick()
{
    // The loader and the fields must belong together: GetSingleRecord for the student's properties
    // of App, FamilyGet for the Fam properties. A mismatched pair would show the texts of an
    // account loaded earlier.
    showPicked(StudentList, &KVB::GetSingleRecord,
               {&App::First, &App::Last, &App::ID, &App::email});
}

void History::FamilyList_DoubleClick()
{
    showPicked(FamilyList, &KVB::FamilyGet,
               {&App::FamFirst, &App::FamLast, &App::FamID, &App::FamEmail});
}

// One routine for both account lists. It shows the history of the selected row, then has `load`
// read the account into App's properties, and takes the name, number and address from there
// through the member pointers in `picked`.
void History::showPicked(SortableListbox* list, void (KVB::*load)(const QString&),
                         const PickedAccount& picked)
{
    // A negative index means that no row is selected, as when the double click met an empty part
    // of the list.
    if (list->ListIndex() < 0) {
        Prompt::beep();
        return;
    }
    // The name and number are written after this call and not before, because ShowClicked empties
    // HName.
    ShowClicked(list->Cell(list->ListIndex(), 0));
    // The history came first; the account's own texts are read after it.
    if (list->ListIndex() < 0) {
        Prompt::beep();
        return;
    }
    class App& app = App();
    (app.RDB.get()->*load)(list->Cell(list->ListIndex(), 0));
    // `picked` holds pointers to members of App, not texts, so the values are read here, after the
    // loader has filled them.
    HName->setText(app.*picked.first + QLatin1Char(' ') + app.*picked.last);
    HID->setText(app.*picked.id);
    const QString& email = app.*picked.email;
    if (email.size() < 6) {
        EmailHistory->setVisible(false);
    } else {
        app.historyemail = email;
        EmailHistory->setVisible(true);
    }
}

// ---- Queries -------------------------------------------------------------------------------

QString History::dayText(const CalendarDate* entry)
{
    // The queries compare this text with stored dates character by character, so the order year,
    // month, day and the padding are essential. 2024-03-07 sorts before 2024-10-01, but 2024-3-7
    // would sort after it.
    return QString::number(entry->NewDate->Year()) + QLatin1Char('-') +
           QZM::pad(entry->NewDate->Month()) + QLatin1Char('-') + QZM::pad(entry->NewDate->Day());
}

void History::ShowClicked(const QString& accountID)
{
    // Equal dates mean no time frame: the whole history of the account is shown. This is the state
    // that Reset_Action sets. A begin date after the end date matches no row. From 2024-03-01 to
    // 2024-03-08, a row stamped 2024-03-07 14:10 is in and one stamped 2024-03-08 07:45 is out.
    const QString begin = dayText(CDBegin);
    const QString end = dayText(CDEnd);
    // Text comparisons: a stored date and time is above its own bare day, so the frame runs
    // from the start of the first day up to, not into, the last.
    auto rs =
        begin != end
            ? App().RDB->DisplayHistory(
                  QStringLiteral("Select rowid, * from History where TransDate > ? and TransDate "
                                 "< ? and HistoryID = ? order by TransDate, TransNumber"),
                  {begin, end, accountID})
            : App().RDB->DisplayHistory(QStringLiteral("Select rowid, * from History where "
                                                       "HistoryID = ? order by TransDate, "
                                                       "TransNumber"),
                                        {accountID});
    // No record set means there is nothing to show, so the rows of the account shown before are
    // cleared rather than left under a new selection.
    if (!rs) {
        Clear();
        Prompt::beep();
        return;
    }
    // This has to happen before showRows. If the title of a day listing were still there,
    // DisplayHistory would take these rows for a day listing and write names where the dates
    // belong.
    HName->clear();
    showRows(std::move(rs));
}

void History::BeginHistorySearch_Action()
{
    // The date is needed in two forms: as a QDate for the long date in the title, and as text for
    // the query.
    const QDate day(int(SingleDaySearch->NewDate->Year()), int(SingleDaySearch->NewDate->Month()),
                    int(SingleDaySearch->NewDate->Day()));
    const QString d = dayText(SingleDaySearch);
    EmailHistory->setVisible(false);
    // The title is set before the rows are shown because its beginning makes DisplayHistory fill
    // the second column with names.
    HName->setText(QStringLiteral("All history for ") + Dates::longDate(day));
    // Every text that begins with the day lies below the day text with its last digit raised:
    // the range lets the date index find the day among years of rows.
    QString above = d;
    // For 2024-03-07 the upper bound is 2024-03-08. For 2024-03-09 it is "2024-03-0:", as the
    // colon follows 9 in the character table. That is no date, but it still sorts above each text
    // that begins with 2024-03-09, which is what the comparison needs.
    above.back() = QChar(above.back().unicode() + 1);
    // Each row's account is named by the same read: a day of a district names thousands.
    auto rs = App().RDB->DisplayHistory(
        QStringLiteral("Select h.rowid, h.*, s.ID AS NamedID, s.Last AS NamedLast, s.First AS "
                       "NamedFirst from History h LEFT JOIN Students s ON s.ID = h.HistoryID "
                       "where h.TransDate LIKE ? ESCAPE '\\' and h.TransDate >= ? and "
                       "h.TransDate < ? order by h.TransDate, h.TransNumber"),
        {KVB::LikePrefix(d), d, above});
    if (!rs) {
        Clear();
        Prompt::beep();
        return;
    }
    showRows(std::move(rs));
}

void History::showRows(std::unique_ptr<RecordSet> rs)
{
    // DisplayHistory only borrows the record set and copies the texts into the list. The set may
    // be handed on for freeing once this call has returned, not before.
    DisplayHistory(rs.get());
    // A day of a district is thousands of rows of a dozen cells each, which the list has
    // taken what it shows of: they are freed on a worker, as the lists free their old rows.
    freeLater(std::move(rs));
}

void History::Reset_Action()
{
    // Today's date is read once, so both entries get the same day even when midnight passes in
    // between. With equal dates ShowClicked applies no time frame.
    const QDate today = Dates::today();
    for (CalendarDate* entry : {CDBegin, CDEnd}) {
        entry->NewDate->setDay(today.day());
        entry->NewDate->setMonth(today.month());
        entry->NewDate->setYear(today.year());
    }
}

// The argument is not used; the number comes from the SearchHistoryID field. The result says
// whether that account has history. The list is only scrolled to its end on success, or emptied on
// failure; no rows are read into it here.
bool History::DisplayHistorySearch(const QString&)
{
    ProgressBar1->setVisible(true);
    HName->clear();
    // The common way out on failure. It returns false so that the callers can return its result
    // directly, and it hides the progress bar that was shown above.
    const auto fail = [this](bool noHistory) {
        Prompt::beep();
        Prompt::beep();
        HistoryList->DeleteAllRows();
        SearchHistoryID->clear();
        if (noHistory)
            HName->setText(QStringLiteral("No History for Entry"));
        SearchHistoryID->setFocus();
        ProgressBar1->setVisible(false);
        return false;
    };
    // A number below 1 is refused before the database is asked, and without the message that there
    // is no history.
    if (Money::readNumber(SearchHistoryID->text()) < 1)
        return fail(false);
    const QString text = SearchHistoryID->text();
    if (App().RDB->CountHistoryCursor(text) <= 0)
        return fail(true);
    HistoryList->verticalScrollBar()->setValue(int(HistoryList->ListCount() - 1));
    SearchHistoryID->clear();
    ProgressBar1->setVisible(false);
    return true;
}

// ---- The list ------------------------------------------------------------------------------

QString History::KindText(const QString& trans, const QString& alaCarte)
{
    // Other code depends on these texts: the kinds in removals(), the deposit names in
    // HistoryList_DoubleClick, and the beginning "Change " by which "Remove Changes" finds its
    // rows. "Application Date" lacks that beginning and therefore stays in the list.
    static const QHash<QString, QString> kinds = {
        {QStringLiteral("S"), QStringLiteral("Snack")},
        {QStringLiteral("M"), QStringLiteral("Milk")},
        {QStringLiteral("L"), QStringLiteral("Lunch")},
        {QStringLiteral("B"), QStringLiteral("Breakfast")},
        {QStringLiteral("A"), QStringLiteral("Ala Carte")},
        {QStringLiteral("CL"), QStringLiteral("Change Lunches")},
        {QStringLiteral("CB"), QStringLiteral("Change Breakfasts")},
        {QStringLiteral("CS"), QStringLiteral("Change Snacks")},
        {QStringLiteral("CM"), QStringLiteral("Change Milks")},
        {QStringLiteral("CD"), QStringLiteral("Change Deposit")},
        {QStringLiteral("CLD"), QStringLiteral("Change Last Deposit")},
        {QStringLiteral("CLT"), QStringLiteral("Change LastTransDate")},
        {QStringLiteral("CBA"), QStringLiteral("Change Balance")},
        {QStringLiteral("CDT"), QStringLiteral("Change Deposit Total")},
        {QStringLiteral("CA"), QStringLiteral("Change Ala Carte")},
        {QStringLiteral("CT"), QStringLiteral("Change Teacher")},
        {QStringLiteral("DC"), QStringLiteral("Change Direct Correlation")},
        {QStringLiteral("AD"), QStringLiteral("Application Date")},
    };
    // Deposits are decided before the table because their text depends on a second field. With up
    // to 2 characters there it is a plain "Deposit"; "SIP123" gives "SIP-Deposit" and "4711" gives
    // "Deposit-REF". The search for SIP minds upper and lower case.
    if (trans == QLatin1String("D")) {
        // A payment reference rides on the deposit: the payment service's own, or another.
        if (alaCarte.size() > 2)
            return alaCarte.contains(QLatin1String("SIP")) ? QStringLiteral("SIP-Deposit")
                                                           : QStringLiteral("Deposit-REF");
        return QStringLiteral("Deposit");
    }
    // A code that is not in the table is shown as it is, so an unknown kind of row remains
    // visible.
    return kinds.value(trans, trans);
}

QString History::AmountText(const QString& trans, const QString& amount)
{
    // A teacher's name or a status code stands where a change row has no money.
    if (trans == QLatin1String("CT") || isStatusCode(amount))
        return amount;
    // Other amounts pass through whole cents, so they all appear in one format however they were
    // stored. A code such as "R2" or a teacher's name must have left above, since it is no number.
    return Money::text(Money::toCents(amount));
}

void History::HistoryList_Open()
{
    showHeadings(false);
}

// Column 1 has two uses: the date when one account is listed, the name when a day is listed.
// DisplayHistory calls this at each fill so that the heading follows the content.
void History::showHeadings(bool names)
{
    HistoryList->setHeaderLabels(
        {QStringLiteral("ID"), names ? QStringLiteral("Name") : QStringLiteral("Date"),
         QStringLiteral("Trans"), QStringLiteral("Amount"), QStringLiteral("Balance"),
         QStringLiteral("Scan Date"), QString()});
}

void History::DisplayHistory(RecordSet* rs)
{
    // The old rows go first, so a missing record set or a missing column leaves an empty list and
    // not the rows of the last query.
    HistoryList->DeleteAllRows();
    if (rs) {
        // The positions are looked up once instead of by name in each row. A column that is absent
        // gives a negative index, so one negative value makes the smallest of them negative and
        // ends the fill.
        const int id = rs->columnIndex(u"HistoryID");
        const int trans = rs->columnIndex(u"Trans");
        const int transDate = rs->columnIndex(u"TransDate");
        const int amount = rs->columnIndex(u"Amount");
        const int balance = rs->columnIndex(u"Balance");
        const int mealDate = rs->columnIndex(u"MealDate");
        const int alaCarte = rs->columnIndex(u"AlaCarte");
        if (std::min({id, trans, transDate, amount, balance, mealDate, alaCarte}) < 0) {
            Prompt::beep();
            Prompt::beep();
            return;
        }
        // The listing of a day names each row's account: by the names the rows carry when
        // they were read with them, else every name read in one go.
        const bool allAccounts = HName->text().left(11) == kAllHistory;
        // Its column of names is headed so, on screen and in the export.
        showHeadings(allAccounts);
        // These three columns exist only when the query joined Students, as the one for a single
        // day does. They are optional, so they are not part of the check above.
        const int namedID = rs->columnIndex(u"NamedID");
        const int namedLast = rs->columnIndex(u"NamedLast");
        const int namedFirst = rs->columnIndex(u"NamedFirst");
        const bool carried = namedID >= 0 && namedLast >= 0 && namedFirst >= 0;
        QHash<QString, std::pair<QString, QString>> names;
        if (allAccounts && !carried) {
            // The list keeps each account number once, in order of first appearance, and the set
            // makes the test for a repeat quick. With rows for accounts 12, 15 and 12, names are
            // asked for 12 and 15. The loop below starts again with moveFirst.
            QStringList ids;
            QSet<QString> seen;
            for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
                const QString account = rs->text(id);
                if (!seen.contains(account)) {
                    seen.insert(account);
                    ids << account;
                }
            }
            names = App().RDB->StudentNames(ids);
        }
        // Straight into the list's columns: a day of a district lists thousands of rows.
        ListModel::Rows rows;
        // One column for each of the seven headings. Each pass of the loop must add exactly one
        // cell to each column, or the cells of different records would slip into one row.
        rows.columns.resize(7);
        for (auto& column : rows.columns)
            column.reserve(size_t(rs->rowCount()));
        // `written` and `rowids` run parallel to the rows: entry i of both belongs to row i. The
        // order computed from them at the end is applied to the rows by position, so a record may
        // not be left out of one of the three.
        std::vector<QString> written;
        std::vector<qint64> rowids;
        written.reserve(size_t(rs->rowCount()));
        rowids.reserve(size_t(rs->rowCount()));
        const int rowid = rs->columnIndex(u"rowid");
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            written.push_back(rs->text(transDate));
            rowids.push_back(rs->cell(rowid).toLongLong());
            QString account = rs->text(id);
            const QString code = rs->text(trans);
            QString items = rs->text(alaCarte);
            // The date is the default for the second column, and names take its place in a day
            // listing. The stored time is kept separately in `written`, because the ordering needs
            // it even when the column shows names.
            QString second = written.back();
            if (allAccounts && carried) {
                // An account without a student shows its number alone.
                second = rs->cell(namedID).isNull()
                             ? QString()
                             : rs->text(namedLast) + QStringLiteral(", ") + rs->text(namedFirst);
            } else if (allAccounts) {
                // When no student was found for the account, the name stays blank and the row is
                // still listed with its number.
                const auto name = names.constFind(account);
                second = name == names.constEnd()
                             ? QString()
                             : name->first + QStringLiteral(", ") + name->second;
            }
            // The account text is moved away here, so the name lookup above has to come first.
            rows.columns[0].push_back(std::move(account));
            rows.columns[1].push_back(std::move(second));
            rows.columns[2].push_back(KindText(code, items));
            rows.columns[3].push_back(AmountText(code, rs->text(amount)));
            rows.columns[4].push_back(rs->text(balance));
            rows.columns[5].push_back(rs->text(mealDate));
            // This move must stay after the call of KindText, which still reads the items to tell
            // the kinds of deposit apart.
            rows.columns[6].push_back(std::move(items));
        }
        // In the order the rows happened, also through the hour that comes twice when summer
        // time ends; filled in one step.
        if (const std::vector<int> order = Dates::happenedOrder(written, rowids); !order.empty())
            rows.reorder(order);
        HistoryList->AddRows(std::move(rows));
    }
    // The latest rows are at the bottom, so the list opens at its end. For an empty list the row
    // passed is -1.
    HistoryList->ScrollToRow(HistoryList->ListCount() - 1);
}

void History::RemoveType_Change()
{
    RemoveDateInfo();
}

// Takes rows out of the list on screen, not out of the stored history. Successive choices add up:
// "Remove Milk" after "Remove Lunches" leaves the list without both.
void History::RemoveDateInfo()
{
    const QString entry = RemoveType->currentText();
    const auto removal = std::find_if(removals().begin(), removals().end(), [&](const Removal& r) {
        return entry == QLatin1String(r.entry);
    });
    // "Remove Nothing" does not bring back rows removed earlier; for that the history has to be
    // queried again. A text that is in no entry is ignored in the same way.
    if (removal == removals().end() || entry == QLatin1String("Remove Nothing"))
        return;
    const bool changes = entry == QLatin1String("Remove Changes");
    // Each entry of the list is judged by its own kind; its item lines go with it.
    bool removeOwner = false;
    // Rows are first collected in ascending order and removed afterwards, so the indices stay
    // valid while the kinds are being judged.
    std::vector<int> doomed;
    for (int row = 0; row < HistoryList->ListCount(); ++row) {
        const QString kind = HistoryList->Cell(row, 2).trimmed();
        // Only a row with an account number sets the decision anew; an item line below keeps that
        // of its entry. If row 4 is an "Ala Carte" entry to remove and rows 5 and 6 are its item
        // lines, all three go, and row 7 with a number is judged afresh.
        if (!HistoryList->Cell(row, 0).isEmpty())
            removeOwner =
                changes ? kind.startsWith(QLatin1String("Change ")) : removal->kinds.contains(kind);
        if (removeOwner)
            doomed.push_back(row);
    }
    // Removal runs from the bottom up, since taking out a row shifts those below it. With rows 2
    // and 5 marked, removing 2 first would turn 5 into 4 and the wrong row would go.
    for (auto row = doomed.rbegin(); row != doomed.rend(); ++row)
        HistoryList->RemoveRow(*row);
}

// Puts the window back to the state without a chosen account. The dates, the entry in RemoveType
// and the two account lists stay as they are.
void History::Clear()
{
    HistoryList->DeleteAllRows();
    SearchHistoryID->clear();
    SearchHistoryID->setFocus();
    EmailHistory->setVisible(false);
    HID->clear();
    HName->clear();
}

void History::ClearHistory_Action()
{
    Clear();
}

void History::BevelButton1_Action()
{
    App().RDB->FixHistory();
}

void History::BevelButton2_Action()
{
    // The export is handed the list as it stands, not a new query, so it works from what the
    // filters and the item lines have left there.
    SortableList list(*HistoryList);
    Code::ListExport(list);
}

// ---- À la carte lines, item search and entry detail ----------------------------------------

void History::RemoveAlaCarte()
{
    // An empty first column is the mark of an item line. Going upwards, a removal shifts only rows
    // that were already looked at. The entries keep their raw text in column 6, from which
    // ShowAlaCarte_Action can build the lines again.
    for (int row = HistoryList->ListCount() - 1; row >= 0; --row) {
        if (HistoryList->Cell(row, 0).isEmpty())
            HistoryList->RemoveRow(row);
    }
}

void History::HideAlaCarte_Action()
{
    RemoveAlaCarte();
}

void History::ShowAlaCarte_Action()
{
    // Lines from an earlier click are removed first; otherwise a second click would list each item
    // twice.
    RemoveAlaCarte();
    class App& app = App();
    // Going from the last row up, the lines inserted below an entry do not move the rows still to
    // be visited.
    for (int row = HistoryList->ListCount() - 1; row >= 0; --row) {
        const QString text = HistoryList->Cell(row, 6);
        if (!AlaCarteText::isItemList(text))
            continue;
        // A sale of one item is seen through its detail; it gets no line of its own.
        const qint64 n = AlaCarteText::count(text);
        // The text must also hold the separator between parts, since a count alone does not show
        // that there are items to split.
        if (n < 2 || !text.contains(AlaCarteText::kPartBreak))
            continue;
        // Each line goes directly under the entry, so they stand last item first.
        for (qint64 k = 2; k <= n + 1; ++k) {
            // The items are fields 2 to n + 1. With n = 3, fields 2, 3 and 4 are each inserted at
            // row + 1 and end up as 4, 3, 2 from top to bottom.
            const QString item = AlaCarteText::field(text, k);
            // The first cell must stay empty: RemoveAlaCarte finds the line by it, and
            // RemoveDateInfo uses it to treat the line as part of the entry above.
            HistoryList->InsertRow(
                row + 1, {QString(), QString(), AlaCarteText::name(item),
                          QStringLiteral("     ") + app.SDollars(AlaCarteText::price(item)),
                          QString(), QString(), QString()});
        }
    }
}

void History::HistoryList_DoubleClick()
{
    const qint64 row = HistoryList->ListIndex();
    if (row < 0) {
        Prompt::beep();
        return;
    }
    const QString kind = HistoryList->Cell(row, 2);
    const QString text = HistoryList->Cell(row, 6);
    const QString cr = GeneralUtils::CR();
    // For these two kinds of deposit, column 6 holds a payment reference and not items. They are
    // dealt with first so that the reference is not taken apart as an item list below.
    if (kind == QLatin1String("SIP-Deposit")) {
        Prompt::message(QStringLiteral("Your SIP-Deposit Transaction_ID is : ") + cr + text);
        return;
    }
    if (kind == QLatin1String("Deposit-REF")) {
        Prompt::message(QStringLiteral("Deposit Reference: ") + cr + text);
        return;
    }
    // A row without items ends here silently, unlike the beep for a missing selection. Unlike
    // ShowAlaCarte_Action, this also shows a sale of a single item.
    const qint64 n = AlaCarteText::count(text);
    if (n < 1)
        return;
    QString shown = QStringLiteral("Ala Carte Items:") + cr;
    for (qint64 k = 2; k <= n + 1; ++k)
        shown += QStringLiteral("     ") + AlaCarteText::name(AlaCarteText::field(text, k)) + cr;
    Prompt::message(shown);
}

// Refilling the box changes its current entry while SearchAla_Change is already connected.
// OpenFlag is what makes that handler return at once, so that no search is run for it.
void History::SearchAla_Open()
{
    SearchAla->clear();
    SearchAla->addItem(QStringLiteral("Search Ala Carte"));
    const class App& app = App();
    // The letter belongs to the position in AlaItem, not to the place in the box. With position 1
    // empty, a name at position 2 still appears as "C-" and the name. AlaItem must have at least
    // 26 entries for this loop.
    for (int i = 0; i <= 25; ++i) {
        const QString& name = app.AlaItem[size_t(i)];
        if (!name.isEmpty())
            SearchAla->addItem(QChar(u'A' + i) + QStringLiteral("-") + name);
    }
    SearchAla->setCurrentIndex(0);
}

bool History::SearchAla_MouseDown(qint64, qint64)
{
    // From the first press on, a change of the entry counts as the user's choice and
    // SearchAla_Change runs its search. The result false lets the box handle the press as usual.
    OpenFlag = false;
    return false;
}

// Looks for accounts that had the chosen item on the day in SingleDaySearch and puts the students
// among them into StudentList. HistoryList keeps its rows. The day is compared with MealDate here,
// while BeginHistorySearch_Action goes by TransDate.
void History::SearchAla_Change()
{
    if (OpenFlag)
        return;
    const QDate day(int(SingleDaySearch->NewDate->Year()), int(SingleDaySearch->NewDate->Month()),
                    int(SingleDaySearch->NewDate->Day()));
    const QString d = dayText(SingleDaySearch);
    EmailHistory->setVisible(false);
    // Takes the part after the first hyphen, without the letter that SearchAla_Open put in front:
    // "C-Milk" gives "Milk".
    const QString item = SearchAla->currentText().section(QLatin1Char('-'), 1, 1);
    HName->setText(QStringLiteral("All history for ") + Dates::longDate(day));
    KVB& store = *App().RDB;
    // The percent sign placed before the item lets it stand anywhere in the AlaCarte text, while
    // the day must be at the beginning of MealDate. Both values are bound as parameters.
    const auto rs = store.DisplayHistory(
        QStringLiteral("Select rowid, * from History where MealDate LIKE ? ESCAPE '\\' and "
                       "AlaCarte LIKE ? ESCAPE '\\'"),
        {KVB::LikePrefix(d), QLatin1Char('%') + KVB::LikePrefix(item)});
    if (!rs) {
        Clear();
        return;
    }
    // Every buyer's name in one read; a row of an account that is no student is left out.
    QStringList ids;
    // The record set is read twice, first for the numbers and then for the rows, so each loop
    // begins with moveFirst.
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        ids << rs->text(u"HistoryID");
    // An account with several sales that day is asked for once.
    ids.removeDuplicates();
    const auto names = store.StudentNames(ids);
    // The list now holds the buyers instead of all students. Backspace in FindStudent brings the
    // full list back.
    StudentList->DeleteAllRows();
    ListModel::Rows rows;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        const QString id = rs->text(u"HistoryID");
        const auto name = names.constFind(id);
        // The pair holds the last name first, then the first name, matching the columns Last and
        // First. DisplayHistory relies on the same order when it joins them with a comma.
        if (name != names.constEnd())
            rows.add({id, name->first, name->second});
    }
    StudentList->AddRows(std::move(rows));
}

void History::PrintAlaCarte_Open()
{
    // Each new window starts with this choice on; what was set in an earlier window is not carried
    // over.
    PrintAlaCarte->setChecked(true);
}
