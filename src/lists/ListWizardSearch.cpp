/*
 * Finds students or families by one or two conditions and moves the accounts found into the List
 * Wizard's list. The row chosen in the first field popup settles the rest: the kind kept in
 * SearchType and the fields offered in the second popup. StartSearch() turns popup positions into
 * columns and operators through fixed tables and binds the typed values. Found accounts wait in
 * SearchList with all their columns, so a move needs no second query. Before rows are added to the
 * List Wizard, joinsList() checks that its list stays of one kind.
 */
#include "lists/ListWizardSearch.h"

#include "app/App.h"
#include "common/Keyboard.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "common/WindowAccess.h"
#include "common/Windows.h"
#include "lists/Lists.h"
#include "store/CaseFold.h"
#include "store/KVB.h"

#include <QHeaderView>
#include <QSignalBlocker>

namespace {

// Pixels by which the controls rise and the found list shrinks on a small screen: the list's
// height goes from 457 to 317 and the first popup from 469 to 329, so the gap between them stays.
constexpr int kSmallScreenRise = 140;
// The List Wizard's row layout: 18 cells, of which these have a part in a move.
constexpr int kColumns = KVB::kListColumns;
// Left blank in every row that is moved.
constexpr int kMarkedColumn = 13;
// "F" in this cell marks a family; joinsList() takes any other text as a student.
constexpr int kTypeColumn = 14;
// This cell and the next one are emptied when a single row is moved by a double-click.
constexpr int kPINColumn = 16;
constexpr int kFamilyIDColumn = 17;
constexpr int kShownColumns = 3;
// The shown columns share the whole width; the other fifteen get none.
const QString kHiddenShares = QStringLiteral(",0%").repeated(KVB::kListColumns - 3);
// Has to stand after kHiddenShares, because the constants of one file are initialised in the order
// they are defined.
const QString kOpeningShares = QStringLiteral("25%,35%,40%") + kHiddenShares;
const QString kSearchShares = QStringLiteral("25%,40%,35%") + kHiddenShares;

// A row of a field list: its text and the column it compares (none for a heading or the
// separator). The row's place alone decides the kind of search.
struct Field {
    const char* text;
    // In kOperators this holds the SQL operator instead of a column.
    const char* column;
};

// The first field list; rows 1 to 11 make a student search, rows 12 on a family search.
constexpr Field kFirstFields[] = {
    {"Student Search Options", nullptr},
    {"Last", "Last"},
    {"ID", "ID"},
    {"Class", "Teacher"},
    {"Status", "Status"},
    {"Track", "Track"},
    {"FamilyID", "FamilyID"},
    {"Balance", "Balance"},
    {"Email", "Email"},
    {"Last_Transaction_Date", "Last_Transaction_Date"},
    {nullptr, nullptr}, // separator
    {"Family Search Options", nullptr},
    {"Last", "Last"},
    {"FamilyID", "FamilyID"},
    {"Status", "Status"},
    {"Balance", "Family_Amt"},
    {"Email", "Email"},
};
// The row numbers here and below count the entries of kFirstFields from 0 and have to change with
// that table: heading 0, student fields 1 to 9, separator 10, family heading 11, family fields 12
// to 16.
constexpr int kSeparatorRow = 10;
constexpr int kFirstFamilyRow = 12;
// The second field list is the student part of the first (rows 0 to 9) or its family part.
constexpr int kStudentFields = 10;
// The family part begins with its heading, so the second popup has a heading in row 0 for either
// kind.
constexpr int kFamilyFieldsFrom = 11;

// The operators as shown and as the statement writes them; "=" compares with LIKE.
constexpr Field kOperators[] = {
    {"=", "LIKE"}, {"<", "<"}, {">", ">"}, {"<>", "<>"}, {"<=", "<="}, {">=", ">="},
};

// These two texts serve as state as well as labels: SearchType holds one of them, StartSearch()
// passes it to the store, and joinsList() compares the List Wizard's own with it.
const QString kListKindFamilies = QStringLiteral("Families");
const QString kListKindStudents = QStringLiteral("Students");

QFont listFont()
{
    return designFont(QStringLiteral("Helvetica"), 14);
}

} // namespace

ListWizardSearch* ListWizardSearch::instance()
{
    // The constructor registers the window, which is how a later call finds it. A new window needs
    // no opening call, since the constructor runs Event_Open() itself.
    if (auto* open = Windows::find<ListWizardSearch>())
        return open;
    return new ListWizardSearch;
}

QWidget* ListWizardSearch::make()
{
    // Makes a new window at each call, without looking for an open one.
    return new ListWizardSearch;
}

ListWizardSearch::ListWizardSearch()
    : WorkDialog(QStringLiteral("List Wizard Search"), QSize(374, 640), Minimize)
{
    setObjectName(QStringLiteral("ListWizardSearch"));
    // A floating window: it stays in front of the program's other windows.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(374, 640);
    createControls();
    // Bound before the popups are filled, so filling them can run the handlers; the filling code
    // blocks signals where that is not wanted.
    bindHandlers();

    // The controls' opening handlers, in the order the controls were made.
    SearchList_Open();
    SearchField_Open(SearchField0);
    raiseForSmallScreen(CompareField0);
    // Raises the second popup but refills the first one, as ChangeSearchField() works on
    // SearchField0. The second popup gets its rows once a search field is chosen in the first.
    SearchField_Open(SearchField1);
    CompareSearch_Open(CompareSearch1);
    raiseForSmallScreen(CompareField1);
    raiseForSmallScreen(ResetSearchList);
    raiseForSmallScreen(BeginListSearch);
    raiseForSmallScreen(MoveFound);
    CompareSearch_Open(CompareSearch0);
    Windows::add(this);
    // Comes last, as it sets values in controls that the steps above have created and filled.
    Event_Open();
}

void ListWizardSearch::createControls()
{
    const QFont font = listFont();
    SearchList = new SortableListbox(this);
    SearchList->setObjectName(QStringLiteral("SearchList"));
    SearchList->setGeometry(0, 0, 374, 457);
    // All the account's cells are kept, not just the three shown, because a move copies them from
    // here.
    SearchList->setColumnCount(kColumns);
    SearchList->setFont(font);
    SearchList->setSelectionMode(QAbstractItemView::SingleSelection);
    SearchList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SearchList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    SearchList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SearchList->setDragEnabled(false);
    SearchList->header()->setSectionResizeMode(QHeaderView::Fixed);
    SearchList->header()->setStretchLastSection(false);
    SearchList->header()->setSectionsMovable(false);

    // The three helpers below give each control this window as its parent, so Qt deletes the
    // controls with the window.
    const auto popup = [&](const char* name, const QRect& place) {
        auto* box = new QComboBox(this);
        box->setObjectName(QLatin1String(name));
        box->setGeometry(place);
        box->setFont(font);
        return box;
    };
    const auto field = [&](const char* name, const QRect& place) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setGeometry(place);
        edit->setFont(font);
        return edit;
    };
    const auto button = [&](const char* name, const QString& caption, const QRect& place,
                            const QString& tip) {
        auto* bevel = new BevelButton(caption, this);
        bevel->setObjectName(QLatin1String(name));
        bevel->setGeometry(place);
        bevel->setFont(font);
        // A click on a button leaves the keyboard focus where it was, for instance in a value
        // field.
        bevel->setFocusPolicy(Qt::NoFocus);
        bevel->setToolTip(tip);
        return bevel;
    };

    SearchField0 = popup("SearchField0", QRect(10, 469, 164, 20));
    CompareField0 = field("CompareField0", QRect(10, 521, 164, 24));
    SearchField1 = popup("SearchField1", QRect(259, 469, 101, 20));
    CompareSearch1 = popup("CompareSearch1", QRect(259, 495, 101, 20));
    CompareField1 = field("CompareField1", QRect(259, 522, 99, 24));
    ResetSearchList =
        button("ResetSearchList", QStringLiteral("Clear List"), QRect(186, 605, 172, 22), {});
    BeginListSearch = button("BeginListSearch", QStringLiteral("Search"), QRect(10, 578, 167, 22),
                             QStringLiteral("After entering search criteria above, click here "
                                            "to preform a search."));
    MoveFound = button("MoveFound", QStringLiteral("Move Found -->>>"), QRect(186, 578, 172, 22),
                       QStringLiteral("Click to move found records to the List Wizard list."));
    ClassOptions0 = popup("ClassOptions0", QRect(10, 550, 164, 22));
    ClassOptions1 = popup("ClassOptions1", QRect(259, 550, 99, 22));
    CompareSearch0 = popup("CompareSearch0", QRect(10, 493, 164, 20));
    SearchClause = new BevelButton(QStringLiteral("AND"), this);
    SearchClause->setObjectName(QStringLiteral("SearchClause"));
    SearchClause->setGeometry(186, 495, 68, 22);
    SearchClause->setCheckable(true);
    SearchClause->setFocusPolicy(Qt::NoFocus);
    // A hidden label that keeps the kind of search as text. Its first text does not reach the
    // store: a search is refused until a row with a column is chosen, and that choice sets the
    // kind.
    SearchType = new QLabel(QStringLiteral("Untitled"), this);
    SearchType->setObjectName(QStringLiteral("SearchType"));
    SearchType->setGeometry(188, 532, 49, 20);
    SearchType->hide();
    PictureButton1 = new EHPictureButton(this);
    PictureButton1->setObjectName(QStringLiteral("PictureButton1"));
    PictureButton1->setGeometry(10, 612, 19, 19);

    // The second condition starts hidden. Hidden is also how StartSearch() knows to leave it out.
    for (QWidget* second :
         std::initializer_list<QWidget*>{SearchField1, CompareSearch1, CompareField1})
        second->hide();
    WindowAccess::name({{SearchList, "Search choices"},
                        {SearchField0, "First field"},
                        {CompareSearch0, "First comparison"},
                        {CompareField0, "First value"},
                        {ClassOptions0, "First class"},
                        {SearchField1, "Second field"},
                        {CompareSearch1, "Second comparison"},
                        {CompareField1, "Second value"},
                        {ClassOptions1, "Second class"}});
}

void ListWizardSearch::bindHandlers()
{
    SearchList->SortColumn = [this](int column) {
        // IDs sort by their numbers, always rising; names by the list's own rule.
        return SortableListbox::firstColumnNumeric(SearchList, column);
    };
    connect(SearchList, &SortableListbox::RowDoubleClicked, this,
            &ListWizardSearch::SearchList_DoubleClick);
    // currentIndexChanged also fires when code changes the row, not just when the user does.
    connect(SearchField0, &QComboBox::currentIndexChanged, this,
            &ListWizardSearch::SearchField0_Change);
    connect(SearchField1, &QComboBox::currentIndexChanged, this,
            &ListWizardSearch::SearchField1_Change);
    connect(CompareSearch0, &QComboBox::currentIndexChanged, this,
            [this] { CompareField0->setFocus(); });
    connect(CompareSearch1, &QComboBox::currentIndexChanged, this,
            [this] { CompareField1->setFocus(); });
    connect(ResetSearchList, &QPushButton::clicked, this,
            &ListWizardSearch::ResetSearchList_Action);
    connect(BeginListSearch, &QPushButton::clicked, this,
            &ListWizardSearch::BeginListSearch_Action);
    connect(MoveFound, &QPushButton::clicked, this, &ListWizardSearch::MoveFound_Action);
    // The lambda takes the popup by value, as the loop variable is gone by the time the signal
    // comes.
    for (QComboBox* options : {ClassOptions0, ClassOptions1})
        connect(options, &QComboBox::currentIndexChanged, this,
                [this, options](int row) { ClassOptions_Change(options, row); });
    connect(SearchClause, &QPushButton::clicked, this, &ListWizardSearch::SearchClause_Action);
}

// ---- Opening and closing -----------------------------------------------------------------------

void ListWizardSearch::raiseForSmallScreen(QWidget* control)
{
    // The move is relative to the present place, so a control may pass through here only once: a
    // second call would lift it by another 140.
    if (App().smallWindow)
        control->move(control->x(), control->y() - kSmallScreenRise);
}

void ListWizardSearch::SearchList_Open()
{
    SearchList->setHeaderLabels(
        {QStringLiteral("ID"), QStringLiteral("Last"), QStringLiteral("First")});
    // The other fifteen columns carry the account for a move and stay out of sight.
    for (int column = kShownColumns; column < kColumns; ++column)
        SearchList->setColumnHidden(column, true);
    if (App().smallWindow)
        SearchList->resize(SearchList->width(), SearchList->height() - kSmallScreenRise);
    KeepColumnWidths(SearchList, kOpeningShares);
}

void ListWizardSearch::SearchField_Open(QComboBox* field)
{
    // Run for either popup, this refills the first one and hides the second condition.
    ChangeSearchField();
    raiseForSmallScreen(field);
}

void ListWizardSearch::CompareSearch_Open(QComboBox* operators)
{
    {
        // Clearing and filling would otherwise run the handler that moves the focus.
        const QSignalBlocker quiet(operators);
        operators->clear();
        for (const Field& op : kOperators)
            operators->addItem(QLatin1String(op.text));
        // Qt selects the first item added to an empty popup. Going back to -1 while signals are
        // blocked makes the choice of row 0 below a real change, so its handler runs.
        operators->setCurrentIndex(-1);
    }
    operators->setCurrentIndex(0);
    raiseForSmallScreen(operators);
}

void ListWizardSearch::Event_Open()
{
    class App& app = App();
    SetupTeacherChange();
    Code::CenterStage(this);
    // Only the height is taken from the List Wizard; the horizontal place stays as CenterStage()
    // left it.
    move(x(), Lists::instance()->y());
    CompareField0->setFocus();
    // If row 0 is already current, this changes nothing and no handler runs.
    SearchField0->setCurrentIndex(0);
    CompareSearch0->setCurrentIndex(0);
    // The second popup has no rows until a search field has been chosen in the first.
    if (SearchField1->count() > 0)
        SearchField1->setCurrentIndex(0);
    CompareSearch1->setCurrentIndex(0);
    SetupTeacherChange();
    SearchField1->hide();
    CompareSearch1->hide();
    CompareField1->hide();
    CompareField0->setFocus();
    // Event_Close() calls MenuOn() as the counterpart of this.
    app.menuOff();
    // Leaves the first popup on its heading, so the window opens with no field chosen and a search
    // is refused until the user picks one.
    ChangeSearchField();
}

void ListWizardSearch::Event_Close()
{
    class App& app = App();
    // The List Wizard's place is kept for its next opening; reading it brings the List Wizard
    // back when it was closed meanwhile.
    const Lists* lists = Lists::instance();
    // The position is kept as text, top and left apart.
    app.WndListsT = QString::number(lists->y());
    app.WndListsL = QString::number(lists->x());
    app.WhichWindow = 0;
    app.ShowSchool();
    app.MenuOn();
}

// ---- The fields, operators and classes ----------------------------------------------------------

void ListWizardSearch::ChangeSearchField()
{
    {
        // Without the block, clearing and adding rows would run SearchField0_Change() for rows
        // nobody chose.
        const QSignalBlocker quiet(SearchField0);
        SearchField0->clear();
        // The separator takes a row of its own in the popup, so a popup row and its entry in
        // kFirstFields have the same number. columnOf() and SearchField0_Change() rely on that.
        for (int row = 0; row < int(std::size(kFirstFields)); ++row) {
            if (row == kSeparatorRow)
                SearchField0->insertSeparator(row);
            else
                SearchField0->addItem(QLatin1String(kFirstFields[row].text));
        }
        SearchField0->setCurrentIndex(-1);
    }
    // Signals are live again, so this runs SearchField0_Change(0), which hides the first class
    // popup and stops at the heading.
    SearchField0->setCurrentIndex(0);
    SearchField1->hide();
    CompareSearch1->hide();
    CompareField1->hide();
}

void ListWizardSearch::SearchField0_Change(int row)
{
    CompareField0->setFocus();
    // The class popup helps to fill the value field, so it shows only while the field is "Class".
    ClassOptions0->setVisible(SearchField0->currentText() == QLatin1String("Class"));
    // The heading (0) and "no row" (-1) choose no kind of search and leave everything below as it
    // was.
    if (row <= 0)
        return;
    Lists* lists = Lists::instance();
    // Row 3, "Class", makes a student search and row 13, "FamilyID", a family search. Row 11, the
    // family heading, counts as student here, but it has no column and StartSearch() refuses it.
    if (row < kFirstFamilyRow) {
        SearchType->setText(kListKindStudents);
        lists->ReportsStudent();
        // Choosing a first field rebuilds the second popup and so drops the field chosen there.
        BuildStudentList();
        SearchStudents = true;
    } else {
        SearchType->setText(kListKindFamilies);
        lists->ReportsFamily();
        BuildFamilyList();
        SearchStudents = false;
    }
}

void ListWizardSearch::SearchField1_Change(int /*row*/)
{
    CompareField1->setFocus();
    // "Class" stands only in the student part of the table, so a family search does not bring up
    // this popup.
    ClassOptions1->setVisible(SearchField1->currentText() == QLatin1String("Class"));
}

void ListWizardSearch::BuildStudentList()
{
    // Rebuilt by code: no row is chosen, and the field's handler does not run.
    const QSignalBlocker quiet(SearchField1);
    SearchField1->clear();
    for (int row = 0; row < kStudentFields; ++row)
        SearchField1->addItem(QLatin1String(kFirstFields[row].text));
    // With no row chosen, columnOf() gives no column for the second condition until the user picks
    // one.
    SearchField1->setCurrentIndex(-1);
    // Tells columnOf() which part of kFirstFields the second popup's rows stand for, so it has to
    // change together with the rows.
    m_secondFamilies = false;
}

void ListWizardSearch::BuildFamilyList()
{
    const QSignalBlocker quiet(SearchField1);
    SearchField1->clear();
    // Row 0 of the popup is row 11 of kFirstFields here; columnOf() adds the same offset back.
    for (int row = kFamilyFieldsFrom; row < int(std::size(kFirstFields)); ++row)
        SearchField1->addItem(QLatin1String(kFirstFields[row].text));
    SearchField1->setCurrentIndex(-1);
    m_secondFamilies = true;
}

void ListWizardSearch::SetupTeacherChange()
{
    // Comes before the class names are read, so that the popups are filled from the list as it
    // stands after this call.
    App().RDB->TeachersPopulate();
    const QStringList& teachers = App().Teachers;
    for (QComboBox* options : {ClassOptions0, ClassOptions1}) {
        const QSignalBlocker quiet(options);
        options->clear();
        options->addItem(QStringLiteral("Choose a Class"));
        // Entry 0 is passed over and the prompt takes its place: a list of four entries gives the
        // prompt and three classes.
        for (qsizetype i = 1; i < teachers.size(); ++i)
            options->addItem(teachers.at(i));
        // As in CompareSearch_Open(), the step to -1 makes the choice of row 0 below a change that
        // runs the handler.
        options->setCurrentIndex(-1);
    }
    // Choosing the prompt rows empties both value fields.
    ClassOptions1->setCurrentIndex(0);
    ClassOptions0->setCurrentIndex(0);
}

void ListWizardSearch::ClassOptions_Change(QComboBox* options, int row)
{
    // Each class popup writes into the value field of its own condition.
    QLineEdit* value = options == ClassOptions0 ? CompareField0 : CompareField1;
    // The prompt row empties the value, a class row copies its name there, and -1 leaves the value
    // alone.
    if (row == 0)
        value->clear();
    else if (row > 0)
        value->setText(options->currentText());
}

void ListWizardSearch::SearchClause_Action()
{
    // isHidden() tells whether the control itself was hidden, whether or not the window is on
    // screen. Hiding the condition keeps its field and value, but the search then ignores them.
    const bool show = SearchField1->isHidden();
    SearchField1->setVisible(show);
    CompareSearch1->setVisible(show);
    CompareField1->setVisible(show);
}

// ---- The search -------------------------------------------------------------------------------

QString ListWizardSearch::columnOf(const QComboBox* field, bool firstField) const
{
    // Turns a popup row into a column name. An empty result stands for a heading, the separator or
    // no choice, and StartSearch() refuses it.
    const int row = field->currentIndex();
    int place = row;
    if (!firstField) {
        const int rows =
            m_secondFamilies ? int(std::size(kFirstFields)) - kFamilyFieldsFrom : kStudentFields;
        if (row < 0 || row >= rows)
            return {};
        // Row 2 of the second popup is "ID" in a student search; in a family search it is 11 + 2 =
        // 13, "FamilyID".
        place = m_secondFamilies ? kFamilyFieldsFrom + row : row;
    }
    if (place < 0 || place >= int(std::size(kFirstFields)) || !kFirstFields[place].column)
        return {};
    return QLatin1String(kFirstFields[place].column);
}

void ListWizardSearch::ResetSearchList_Action()
{
    SearchList->DeleteAllRows();
}

void ListWizardSearch::BeginListSearch_Action()
{
    // Only the first condition is checked for blanks; an empty value in the second one is searched
    // for as it is.
    if (SearchField0->currentText().isEmpty() || CompareSearch0->currentText().isEmpty() ||
        CompareField0->text().isEmpty()) {
        Prompt::beep();
        return;
    }
    StartSearch();
}

void ListWizardSearch::StartSearch()
{
    struct Clause {
        QString column;
        int op;
        QString value;
    };
    // The first condition always takes part, the second only while its controls are not hidden.
    std::vector<Clause> clauses{
        {columnOf(SearchField0, true), CompareSearch0->currentIndex(), CompareField0->text()}};
    if (!SearchField1->isHidden())
        clauses.push_back(
            {columnOf(SearchField1, false), CompareSearch1->currentIndex(), CompareField1->text()});

    // Emptied before the conditions are checked, so a refused search leaves an empty list and not
    // the earlier result.
    SearchList->DeleteAllRows();
    KeepColumnWidths(SearchList, kSearchShares);

    // Column and operator come only from the fixed tables, the joining word is a constant and
    // every typed value is bound: a clause that names no column is refused here.
    QStringList parts;
    QVariantList values;
    for (const Clause& clause : clauses) {
        // A second condition that is showing but has no field chosen ends the whole search here;
        // it is not left out.
        if (clause.column.isEmpty() || clause.op < 0 || clause.op >= int(std::size(kOperators))) {
            Prompt::beep();
            Prompt::beep();
            return;
        }
        // "=" matches as LIKE does, ignoring the case of every letter.
        const QLatin1String op(kOperators[clause.op].column);
        // Field "Balance" with "<" gives "Balance < ?" in a student search and "Family_Amt < ?" in
        // a family search. The typed value does not become part of the text.
        parts << (op == QLatin1String("LIKE")
                      ? CaseFold::like(clause.column, CaseFold::Pattern::AsTyped)
                      : clause.column + QLatin1Char(' ') + op + QStringLiteral(" ?"));
        // Added in step with the parts, so the values stand in the order of the conditions they
        // belong to.
        values << clause.value;
    }
    // Two conditions become, for example, "Balance < ? AND Track <> ?"; a single one stands
    // without the joining word.
    const SqlQuery condition(parts.join(QStringLiteral(" AND ")), values);
    if (!App().RDB->DisplayList(SearchType->text(), SearchList, condition, false)) {
        Prompt::beep();
        Prompt::beep();
    }
}

// ---- Moving found accounts to the List Wizard ---------------------------------------------------

bool ListWizardSearch::joinsList(Lists& lists, const QString& type)
{
    // Decides whether accounts of this type may enter the List Wizard's list and, if so, sets that
    // list's kind. Because of this second effect it belongs right before the rows are added.
    const bool families = type == QLatin1String("F");
    const bool listOfFamilies = lists.SearchType->text() == kListKindFamilies;
    // An empty list takes either kind, whatever its label says; a list with rows takes only its
    // own.
    if (lists.STable->ListCount() > 0 && families != listOfFamilies) {
        Prompt::message(
            families ? QStringLiteral("The List Wizard's list holds students. Family accounts can "
                                      "only be added to a list of families or to an empty list: "
                                      "press Reset in the List Wizard first.")
                     : QStringLiteral("The List Wizard's list holds families. Student accounts "
                                      "can only be added to a list of students or to an empty "
                                      "list: press Reset in the List Wizard first."));
        return false;
    }
    // Changes nothing when the kinds already agree; on an empty list it sets the kind that later
    // additions are held to.
    lists.SearchType->setText(families ? kListKindFamilies : kListKindStudents);
    return true;
}

QStringList ListWizardSearch::listRow(const SortableListbox& found, qint64 row, bool withoutPIN)
{
    QStringList cells;
    cells.reserve(kColumns);
    for (int column = 0; column < kColumns; ++column) {
        // Column 13 is blank in any case, columns 16 and 17 only with withoutPIN. Blank cells
        // still take their place, so the row keeps its full width and the later columns do not
        // shift.
        const bool empty = column == kMarkedColumn ||
                           (withoutPIN && (column == kPINColumn || column == kFamilyIDColumn));
        cells << (empty ? QString() : found.Cell(row, column));
    }
    return cells;
}

bool ListWizardSearch::MoveFoundRecords()
{
    Lists& lists = *Lists::instance();
    const qint64 found = SearchList->ListCount();
    // The first row speaks for all of them: each search empties the list first and asks for one
    // kind. With nothing found the check is skipped, no row is added and the result is still true.
    if (found > 0 && !joinsList(lists, SearchList->Cell(0, kTypeColumn)))
        return false;
    // Hidden while the rows go in, so the List Wizard's list is drawn once.
    lists.STable->hide();
    // Built by column and not by row, as AddRows() takes them: one vector for each column, each as
    // long as the number of rows found. Unlike a double-click move, this carries columns 16 and 17
    // along.
    ListModel::Rows rows;
    rows.columns.resize(kColumns);
    for (int column = 0; column < kColumns; ++column) {
        std::vector<QString>& cells = rows.columns[size_t(column)];
        cells.reserve(size_t(found));
        for (qint64 row = 0; row < found; ++row)
            cells.push_back(column == kMarkedColumn ? QString() : SearchList->Cell(row, column));
    }
    // The rows are moved into the call, so they must not be used after it.
    lists.STable->AddRows(std::move(rows));
    lists.STable->show();
    lists.STable->update();
    // Comes after the copy, which reads its cells from here; emptying the list also keeps a second
    // click from adding the same accounts again.
    SearchList->DeleteAllRows();
    return true;
}

void ListWizardSearch::MoveFound_Action()
{
    // The caption changes only when the move was not refused.
    if (MoveFoundRecords())
        Lists::instance()->Display->setText(QStringLiteral("Custom Search"));
}

void ListWizardSearch::SearchList_DoubleClick()
{
    const qint64 selected = SearchList->ListIndex();
    if (selected < 0) {
        Prompt::beep();
        return;
    }
    // With Shift the row is dropped from the found list and the List Wizard is left alone.
    if (Keyboard::ShiftDown()) {
        SearchList->RemoveRow(selected);
        return;
    }
    Lists& lists = *Lists::instance();
    // A refused row stays in the found list.
    if (!joinsList(lists, SearchList->Cell(selected, kTypeColumn)))
        return;
    lists.STable->hide();
    lists.STable->AddRow(listRow(*SearchList, selected, true));
    lists.STable->show();
    // Removed only after its cells have been copied, since the row number points to another
    // account afterwards.
    SearchList->RemoveRow(selected);
}
