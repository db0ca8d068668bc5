// The List Wizard's layout: every control in its design place at 900 x 700, with its caption,
// font, first state and anchors, in the order the window draws them, and the opening
// handlers that fill the menus.

#include "lists/Lists.h"

#include "app/App.h"
#include "common/Anchors.h"
#include "common/WindowAccess.h"
#include "store/KVB.h"

#include <QApplication>
#include <QHeaderView>

namespace {

// The anchor sides are bits: a control's set is written with | between them, such as L | B, and
// passed on as one int.
constexpr int L = Anchors::Left;
constexpr int T = Anchors::Top;
constexpr int R = Anchors::Right;
constexpr int B = Anchors::Bottom;

// The small-screen layout moves these controls up (and makes the list shorter) by this much.
constexpr int kSmallScreenLift = 140;

const QString kHelvetica = QStringLiteral("Helvetica");

// "Helvetica" at the platform's own size.
QFont systemSizeFont()
{
    // This is a copy of the application font with only the family replaced, so the size follows
    // the platform, while designFont is given a fixed size by its caller.
    QFont font = QApplication::font();
    font.setFamily(kHelvetica);
    return font;
}

// One row of the layout: the object name, the design rectangle and the or-ed anchor sides. The
// anchors go unused when the control is placed inside a group box.
struct Place {
    const char* name;
    QRect box; // in the window's coordinates, also for the buttons of a group box
    int anchors;
};

} // namespace

// Creation order matters here. The anchors come first because place() registers controls with
// them, each group box comes before its buttons because it is their parent, and the tips come last
// because their table copies the finished pointers. Siblings made later also lie above earlier
// ones.
void Lists::createControls()
{
    // The size given must be the one the rectangles below were drawn for, 900 x 700. Several
    // controls have a y of 1545 or more, far below that bottom edge, so they stay out of sight
    // even when they are not hidden.
    m_anchors = new Anchors(this, QSize(900, 700));
    // Places a control made for the window or a group box; only the window's own controls are
    // anchored: a group box carries its buttons along.
    const auto place = [this](QWidget* control, const Place& p, QWidget* box = nullptr) {
        control->setObjectName(QLatin1String(p.name));
        // A child's geometry is relative to its parent, so the box's corner is subtracted:
        // BtnEmail at (704, 560) in a box at (686, 542) lands at (18, 18). This works only if the
        // box was placed first; before that its position is not yet the design one.
        control->setGeometry(box ? p.box.translated(-box->pos()) : p.box);
        if (!box)
            m_anchors->add(control, p.anchors);
        return control;
    };
    const auto label = [&](const Place& p, const QString& text, const QFont& font) {
        auto* made = new QLabel(text, this);
        made->setFont(font);
        // With plain text, a caption holding characters such as < or & is shown as it is and never
        // read as markup.
        made->setTextFormat(Qt::PlainText);
        place(made, p);
        return made;
    };
    // Buttons never take the keyboard focus.
    const auto button = [&](QAbstractButton* made, const Place& p, const QFont& font,
                            QWidget* box) {
        made->setFont(font);
        // A click therefore leaves the focus where it was, for instance in the list.
        made->setFocusPolicy(Qt::NoFocus);
        place(made, p, box);
    };
    const auto bevel = [&](const Place& p, const QString& caption, const QFont& font,
                           QWidget* box = nullptr) {
        // The parent chosen here and the box handed to button() must agree, since place() converts
        // the coordinates for that same box.
        auto* made = new BevelButton(caption, box ? box : this);
        button(made, p, font, box);
        return made;
    };
    const auto menu = [&](const Place& p, const QString& caption, const QFont& font,
                          QWidget* box = nullptr) {
        auto* made = new MenuButton(caption, box ? box : this);
        button(made, p, font, box);
        return made;
    };
    // Popups start hidden and disabled, but their contents still count: columnReportName() reads
    // ReportType, and FigureColumns() reads the six report fields.
    const auto popup = [&](const Place& p, const QFont& font) {
        auto* made = new QComboBox(this);
        made->setFont(font);
        made->setVisible(false);
        made->setEnabled(false);
        place(made, p);
        return made;
    };
    const auto group = [&](const Place& p, const QString& caption) {
        auto* made = new QGroupBox(caption, this);
        made->setFont(designFont(kHelvetica, 10, true));
        place(made, p);
        return made;
    };
    const QFont helvetica12 = designFont(kHelvetica, 12);
    const QFont helvetica14 = designFont(kHelvetica, 14);
    const QFont helvetica24 = designFont(kHelvetica, 24);
    const QFont geneva10 = designFont(QStringLiteral("Geneva"), 10);

    // Hidden, yet its text is used: it is the title of the mailing labels and the custom dump, and
    // it names the column lists when it holds at least two characters.
    OtherListName = new QLineEdit(this);
    OtherListName->setFont(helvetica14);
    OtherListName->setVisible(false);
    OtherListName->setEnabled(false);
    place(OtherListName, {"OtherListName", QRect(279, 1545, 157, 19), L});
    ReportType = popup({"ReportType", QRect(297, 1581, 175, 15), L | T}, helvetica14);
    StaticText1 = label({"StaticText1", QRect(289, 1562, 175, 15), L | T},
                        QStringLiteral("Special Report Name"), helvetica14);
    StaticText1->setVisible(false);
    StaticText1->setEnabled(false);

    // The one control held on all four sides. Its bottom edge is at 34 + 496 = 530, four above the
    // first row of buttons at 534, so a change to its height must leave that gap.
    STable = new SortableListbox(this);
    STable->setFont(helvetica14);
    place(STable, {"STable", QRect(12, 34, 877, 496), L | T | R | B});
    WindowAccess::name({{STable, "Current list"}});

    SearchDisplayed = label({"SearchDisplayed", QRect(643, 7, 242, 20), T | R},
                            QStringLiteral("Search Displayed"), helvetica14);
    // Right alignment makes the text end at x = 885 whatever its length.
    SearchDisplayed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    BevelButton1 = bevel({"BevelButton1", QRect(34, 672, 136, 22), L | B},
                         QStringLiteral("Find Family Teachers"), helvetica12);
    BevelButton2 = bevel({"BevelButton2", QRect(178, 672, 53, 22), L | B}, QStringLiteral("Reset"),
                         helvetica12);
    PushButton1 = bevel({"PushButton1", QRect(12, 582, 225, 20), L | B},
                        QStringLiteral("CustomSearch"), systemSizeFont());
    SearchType = label({"SearchType", QRect(12, 3, 163, 28), L | T}, QString(), helvetica24);
    BtnStudentSearch = menu({"BtnStudentSearch", QRect(12, 534, 225, 22), L | B},
                            QStringLiteral("Select Student Search"), systemSizeFont());
    BtnFamilySearch = menu({"BtnFamilySearch", QRect(12, 558, 225, 22), L | B},
                           QStringLiteral("Select Family Search"), systemSizeFont());
    // Starts empty. Whatever text it shows later also becomes the second half of a column list's
    // name in columnReportName().
    Display = label({"Display", QRect(187, 3, 444, 28), L | T}, QString(), helvetica24);
    ChangeClass1 = bevel({"ChangeClass1", QRect(609, 1576, 229, 20), L | T},
                         QStringLiteral("Change Class and Track"), helvetica14);
    ChangeClass1->setEnabled(false);
    PictureButton1 = new EHPictureButton(this);
    place(PictureButton1, {"PictureButton1", QRect(12, 675, 19, 19), B});

    // The buttons of this box are listed in window coordinates, like all other controls, so moving
    // the box means moving each of their rectangles by the same amount.
    GroupBox2 =
        group({"GroupBox2", QRect(686, 542, 200, 147), R | B}, QStringLiteral("LIST ACTIONS"));
    BtnEmail = bevel({"BtnEmail", QRect(704, 560, 80, 23), R | B}, QStringLiteral("Email"),
                     helvetica12, GroupBox2);
    BtnExport = menu({"BtnExport", QRect(796, 561, 80, 23), R | B}, QStringLiteral("Export"),
                     helvetica12, GroupBox2);
    BtnMealStats = bevel({"BtnMealStats", QRect(704, 586, 80, 23), R | B},
                         QStringLiteral("Meal Stats"), helvetica12, GroupBox2);
    BtnSpecial = menu({"BtnSpecial", QRect(704, 637, 80, 23), R | B}, QStringLiteral("Special"),
                      helvetica12, GroupBox2);
    BtnClassList = menu({"BtnClassList", QRect(704, 663, 99, 22), R | B},
                        QStringLiteral("Class List"), systemSizeFont(), GroupBox2);
    // This menu and BtnChangeClass both start disabled, so neither answers a click until other
    // code enables it.
    BtnClassList->setEnabled(false);
    BtnChangeClass = bevel({"BtnChangeClass", QRect(808, 663, 68, 22), R | B},
                           QStringLiteral("Change All"), helvetica12, GroupBox2);
    BtnChangeClass->setEnabled(false);
    BtnRemove = menu({"BtnRemove", QRect(796, 586, 80, 23), R | B}, QStringLiteral("Remove"),
                     helvetica12, GroupBox2);
    BtnAddFamilyBalance = bevel({"BtnAddFamilyBalance", QRect(704, 611, 80, 23), R | B},
                                QStringLiteral("Family Bal"), helvetica12, GroupBox2);
    BtnLetters = bevel({"BtnLetters", QRect(796, 611, 80, 23), R | B}, QStringLiteral("Letters"),
                       helvetica12, GroupBox2);

    GroupBox3 =
        group({"GroupBox3", QRect(486, 542, 196, 147), R | B}, QStringLiteral("REPORTS AND LISTS"));
    BtnPrintReport = menu({"BtnPrintReport", QRect(496, 566, 80, 23), R | B},
                          QStringLiteral("Print Report"), helvetica12, GroupBox3);
    BtnBarcodes = bevel({"BtnBarcodes", QRect(588, 566, 80, 23), R | B}, QStringLiteral("Barcodes"),
                        helvetica12, GroupBox3);
    BevelButton9 = bevel({"BevelButton9", QRect(588, 595, 80, 23), R | B},
                         QStringLiteral("ID Cards"), helvetica12, GroupBox3);
    BtnLagels = menu({"BtnLagels", QRect(496, 595, 80, 23), R | B}, QStringLiteral("Labels"),
                     helvetica12, GroupBox3);

    BtnSelectClass = menu({"BtnSelectClass", QRect(12, 604, 104, 23), L | B},
                          QStringLiteral("Select Class"), helvetica12);
    // The rows stand in drawing order, not in number order, so repFieldNumber must be kept in step
    // with them.
    const Place repFields[] = {
        {"RepField1", QRect(197, 1576, 80, 20), L | T},
        {"RepField2", QRect(509, 1589, 80, 20), L | T},
        {"RepField5", QRect(205, 1608, 80, 20), L | T},
        {"RepField6", QRect(407, 1608, 80, 20), L | T},
        {"RepField4", QRect(187, 1546, 80, 20), L | T},
        {"RepField3", QRect(297, 1608, 80, 20), L | T},
    };
    const int repFieldNumber[] = {1, 2, 5, 6, 4, 3};
    // The number picks the slot: the third row, RepField5, has number 5 and goes to RepField[4].
    // The numbers must stay a full set of 1 to 6, or a slot would be left without its popup.
    for (int i = 0; i < 6; ++i)
        RepField[size_t(repFieldNumber[i] - 1)] = popup(repFields[i], geneva10);
    BtnSelectGrade = menu({"BtnSelectGrade", QRect(118, 604, 119, 23), L | B},
                          QStringLiteral("Select Grade"), helvetica12);
    BtnApplicationInfo = menu({"BtnApplicationInfo", QRect(12, 629, 225, 22), L | B},
                              QStringLiteral("Application Info"), helvetica12);
    BtnDelete = bevel({"BtnDelete", QRect(289, 672, 80, 23), R | B}, QStringLiteral("Delete "),
                      helvetica12);
    BevelButton3 = bevel({"BevelButton3", QRect(361, 548, 111, 22), L | B},
                         QStringLiteral("Remove Selected"), helvetica12);
    BtnMySchool = bevel({"BtnMySchool", QRect(361, 574, 111, 22), L | B},
                        QStringLiteral("My School"), helvetica12);

    const std::pair<QWidget*, const char*> tips[] = {
        {BevelButton2, "Click this button to clear the search list."},
        {PushButton1, "Click this button to enter a custom search for students or families."},
        {BtnStudentSearch, "Use this menu to pull up students using the selected built-in search."},
        {BtnFamilySearch, "Use this menu to pull up families using the selected built-in search."},
        {ChangeClass1, "Clicking this button will change all the class names in the list above "
                       "with the name selected from the menu to the right."},
        {BtnChangeClass, "Clicking this button will change all the class names in the list above "
                         "with the name selected from the menu to the right."},
        {BtnEmail, "Send email messages to the list above if the row contains an email address."},
        {BtnLetters, "Send email messages to the list above if the row contains an email address."},
        {BtnExport, "Use this option to export data to a tab delimited text file."},
        {BtnMealStats, "Use this option to  view student meal stats by a given month."},
        {BtnRemove, "This option allows you to remove rows from the list above."},
        {BtnAddFamilyBalance,
         "Use this option to retrieve the family balance of students on the list."},
        {BevelButton3, "Click this button to clear the search list."},
        {BtnMySchool, "Click this button to show only accounts in your school."},
    };
    for (const auto& [control, tip] : tips)
        control->setToolTip(QString::fromUtf8(tip));
    // The address must be known before the controls are made, because it is read only here. When
    // it is empty the button gets no tip, rather than one that breaks off after the colon.
    const QString support = App().Installation.supportEmail;
    if (!support.isEmpty())
        BtnSpecial->setToolTip(QStringLiteral("Questions about these changes: ") + support);
}

// ---- Opening handlers ------------------------------------------------------------------------

void Lists::STable_Open()
{
    // The column count comes from KVB, and the next line makes a list of that many empty strings,
    // so each column has a blank heading and the two stay equal when the constant changes.
    STable->setColumnCount(KVB::kListColumns);
    STable->setHeaderLabels(QStringList(KVB::kListColumns, QString()));
    // Several rows can be picked at once with Ctrl or Shift.
    STable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    STable->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    STable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    STable->setDragEnabled(false);
    // The user can drag a column wider or narrower but cannot change the order of the columns. The
    // last one keeps its own width instead of filling the rest of the list.
    STable->header()->setSectionsMovable(false);
    STable->header()->setSectionResizeMode(QHeaderView::Interactive);
    STable->header()->setStretchLastSection(false);
    // The top edge stays and the height shrinks: at design size 496 becomes 356, so the list ends
    // at 390. The button row lifted from 534 stands at 394, which keeps the gap of four.
    if (App().smallWindow)
        STable->resize(STable->width(), STable->height() - kSmallScreenLift);
}

// Works on whichever control it is given, not just OtherListName; RepField_Open() uses it too. The
// move is relative, so it must run once per control: a button at y = 604 goes to 464, and a second
// call would take it to 324.
void Lists::OtherListName_Open(QWidget* control)
{
    // A control inside a group box moves with its box, which the anchors lift already.
    if (App().smallWindow && control->parentWidget() == this)
        control->move(control->x(), control->y() - kSmallScreenLift);
}

void Lists::RepField_Open(QComboBox* field)
{
    // The order of these rows is a contract with FigureColumns(), which turns row n into list
    // column n + 2: "Balance" is row 1 and column 3, "Zip" is row 10 and column 12. "None" must
    // stay at row 0, which marks nothing. The rows are appended, so a second call on the same
    // field would list them twice.
    for (const char* row :
         {"None", "Balance", "Teacher", "Status", "Track", "Last_Transaction_Date", "Phone",
          "Address", "City", "State", "Zip", "Marked"})
        field->addItem(QLatin1String(row));
    OtherListName_Open(field);
}

void Lists::setNames(MenuButton* button, const QStringList& names)
{
    // The old rows go first, so filling the menu again replaces its names. A list with no entries,
    // or with entry 0 alone, leaves the menu empty.
    button->DeleteAllRows();
    // Entry 0 of App's name lists is always empty and never offered.
    for (qsizetype i = 1; i < names.size(); ++i)
        button->AddRow(names.at(i));
}

void Lists::BtnSelectClass_Open()
{
    // The store is asked first, so that the menu is built from the names as they are after that
    // call. The class menu offers the teachers' names.
    App().RDB->TeachersPopulate();
    setNames(BtnSelectClass, App().Teachers);
}

void Lists::BtnSelectGrade_Open()
{
    // The same order as for the classes: populate, then copy the names into the menu.
    App().RDB->GradePopulate();
    setNames(BtnSelectGrade, App().Grades);
}

void Lists::BtnExport_Open()
{
    // These rows are fixed and need nothing from the store; unlike setNames(), nothing is cleared
    // before they are added.
    BtnExport->AddRows({"Record Info", "ID and Balance", "Blackboard"});
}

void Lists::BtnSpecial_Open()
{
    BtnSpecial->AddRows({"Change Class", "Change Track", "Change Status to P1",
                         "Move Grades Forward", "-", "Generate Random PINs"});
}

void Lists::BtnLagels_Open()
{
    // BtnLagels_Action() and DrawLabels() compare these texts exactly, including case, so a change
    // of wording here must be made in both of them as well.
    BtnLagels->AddRows({"Mailing Labels", "Account Info Labels", "Account Info Labels with PIN"});
}
