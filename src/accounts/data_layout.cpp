// The Account Manager's layout: one settings record per control, in the order the window makes
// them, and the making itself. Every control is registered under its name and fetched back by
// it, so a control that is missing or of another class stops the building.

#include "accounts/DataLayout.h"

#include "accounts/Data.h"
#include "common/TextCut.h"

#include <QApplication>
#include <QMenuBar>
#include <stdexcept>

namespace DataLayout {

namespace {

using K = Kind;
// Short names keep the table rows narrow. The alignment is read for labels alone; for the other
// kinds the value in the row has no effect.
constexpr Align Rt = Align::Right;
constexpr Align Lt = Align::Left;
// Text colours as 0xRRGGBB. This one marks the labels that show a record's values, the next one
// the captions of Account ID, Last, First, Class and Status.
constexpr quint32 kValue = 0x291A10;
constexpr quint32 kRequired = 0x0033FF;
// Parent names as the rows give them. Each must match the name of a Group row exactly, because
// make() finds the box by its object name.
constexpr const char* kG1 = "GroupBox1";
constexpr const char* kG3 = "GroupBox3";
constexpr const char* kHelv = "Helvetica";

// name, kind, parent, box, text, font, size, bold, colour, alignment, limit, tab, visible,
// help tag. Boxes are in the window's coordinates, also inside a group box.
// clang-format off
const std::array<Record, kControlCount> kRecords{{
    // The "Money and Counts" group, the "Block Activity" group and the first field captions.
    {"GroupBox1", K::Group, nullptr, {6, 346, 417, 152}, "Money and Counts", nullptr, 0, false, 0,
     Lt, 0, 0, true, nullptr},
    {"StaticText12", K::Label, kG1, {33, 395, 97, 16}, "Last Deposit", nullptr, 0, false, 0, Rt, 0,
     0, true, nullptr},
    {"StaticText13", K::Label, kG1, {42, 420, 88, 16}, "Deposit Total", nullptr, 0, false, 0, Rt,
     0, 1, true, nullptr},
    {"Last_Deposit", K::Label, kG1, {142, 395, 65, 18}, "", nullptr, 0, false, kValue, Lt, 0, 2,
     true, nullptr},
    {"Deposit_Total", K::Label, kG1, {142, 420, 52, 18}, "", nullptr, 0, false, kValue, Lt, 0, 3,
     true, nullptr},
    {"Last_Deposit_Date", K::Label, kG1, {216, 395, 111, 18}, "", nullptr, 0, false, kValue, Lt, 0,
     4, true, nullptr},
    {"StaticText14", K::Label, kG1, {74, 445, 56, 16}, "Lunchs", nullptr, 0, false, 0, Rt, 0, 6,
     true, nullptr},
    {"StaticText15", K::Label, kG1, {57, 471, 73, 16}, "Breakfasts", nullptr, 0, false, 0, Rt, 0,
     7, true, nullptr},
    {"StaticText16", K::Label, kG1, {206, 445, 41, 16}, "Milks", nullptr, 0, false, 0, Rt, 0, 8,
     true, nullptr},
    {"StaticText17", K::Label, kG1, {187, 471, 60, 16}, "Snacks", nullptr, 0, false, 0, Rt, 0, 9,
     true, nullptr},
    {"StaticText18", K::Label, kG1, {343, 445, 63, 16}, "Ala Carte", nullptr, 0, false, 0, Rt, 0,
     10, true, nullptr},
    {"Lunches", K::Label, kG1, {142, 444, 30, 18}, "", nullptr, 0, false, kValue, Lt, 0, 11, true,
     nullptr},
    {"Breakfasts", K::Label, kG1, {142, 469, 30, 18}, "", nullptr, 0, false, kValue, Lt, 0, 12,
     true, nullptr},
    {"Milks", K::Label, kG1, {263, 445, 24, 18}, "", nullptr, 0, false, kValue, Lt, 0, 13, true,
     nullptr},
    {"Snacks", K::Label, kG1, {263, 469, 24, 18}, "", nullptr, 0, false, kValue, Lt, 0, 14, true,
     nullptr},
    {"Ala_Carte", K::Label, kG1, {343, 469, 61, 18}, "", nullptr, 0, false, kValue, Rt, 0, 15,
     true, nullptr},
    {"StaticText19", K::Label, kG1, {11, 370, 119, 17}, "Account Balance", nullptr, 0, false, 0,
     Rt, 0, 16, true, nullptr},
    {"Balance", K::Label, kG1, {140, 369, 65, 18}, "", nullptr, 0, false, kValue, Lt, 0, 17, true,
     nullptr},
    {"StaticText121", K::Label, kG1, {316, 370, 97, 16}, "Family Bal.", nullptr, 0, false, 0, Rt,
     0, 18, true, nullptr},
    {"FamBal", K::Label, kG1, {341, 390, 70, 18}, "", nullptr, 0, false, kValue, Rt, 0, 19, true,
     nullptr},
    {"Last_Transaction_Date", K::Label, kG1, {216, 370, 111, 18}, "", nullptr, 0, false, kValue,
     Lt, 0, 20, true, nullptr},
    {"GroupBox3", K::Group, nullptr, {8, 575, 406, 43}, "Block Activity", nullptr, 12, false, 0,
     Lt, 0, 1, true, nullptr},
    {"Block_Lunch", K::Check, kG3, {16, 592, 83, 20}, "Lunch", nullptr, 0, false, 0, Lt, 0, 0,
     true, nullptr},
    {"Block_Breakfast", K::Check, kG3, {111, 592, 98, 20}, "Breakfast", nullptr, 0, false, 0, Lt,
     0, 1, true, nullptr},
    {"Block_Milk", K::Check, kG3, {329, 592, 65, 20}, "Milk", nullptr, 0, false, 0, Lt, 0, 3, true,
     nullptr},
    {"Block_Ala", K::Check, kG3, {216, 592, 109, 20}, "A la Carte", nullptr, 0, false, 0, Lt, 0, 2,
     true, nullptr},
    {"StaticText1", K::Label, nullptr, {-2, 56, 85, 15}, "Account ID", nullptr, 0, true, kRequired,
     Rt, 0, 2, true, nullptr},
    {"StaticText2", K::Label, nullptr, {35, 215, 48, 16}, "Phone", nullptr, 0, false, 0, Rt, 0, 3,
     true, nullptr},
    {"StaticText3", K::Label, nullptr, {46, 78, 37, 17}, "Last", nullptr, 0, true, kRequired, Rt,
     0, 4, true, nullptr},
    {"StaticText4", K::Label, nullptr, {44, 98, 39, 17}, "First", nullptr, 0, true, kRequired, Rt,
     0, 5, true, nullptr},
    // The record's fields, the list, the mode captions and the photo.
    {"ID", K::Field, nullptr, {93, 52, 102, 20}, "", nullptr, 0, false, 0, Lt, 0, 0, true,
     nullptr},
    {"Last", K::Field, nullptr, {93, 78, 160, 20}, "", nullptr, 0, false, 0, Lt, 15, 1, true,
     nullptr},
    {"First", K::Field, nullptr, {93, 100, 160, 20}, "", nullptr, 0, false, 0, Lt, 15, 2, true,
     nullptr},
    {"StaticText5", K::Label, nullptr, {8, 122, 75, 16}, "Class", nullptr, 0, true, kRequired, Rt,
     0, 9, true, nullptr},
    {"StatusLabel", K::Label, nullptr, {36, 146, 47, 16}, "Status", nullptr, 0, true, kRequired,
     Rt, 0, 10, true, nullptr},
    {"Teacher", K::Combo, nullptr, {93, 122, 115, 22}, "", nullptr, 0, false, 0, Lt, 0, 3, true,
     nullptr},
    {"StaticStatus", K::Label, nullptr, {136, 147, 66, 20}, "", nullptr, 0, false, kValue, Lt, 0,
     12, true, nullptr},
    {"Status", K::Field, nullptr, {93, 146, 33, 20}, "", nullptr, 0, false, 0, Lt, 2, 4, true,
     nullptr},
    {"EFFamilyID", K::Field, nullptr, {93, 191, 58, 20}, "", nullptr, 0, false, 0, Lt, 14, 6, true,
     nullptr},
    {"Track", K::Field, nullptr, {93, 168, 33, 20}, "", nullptr, 0, false, 0, Lt, 2, 5, true,
     nullptr},
    {"Phone", K::Field, nullptr, {93, 215, 330, 20}, "", nullptr, 0, false, 0, Lt, 14, 7, true,
     nullptr},
    {"StaticText7", K::Label, nullptr, {22, 262, 61, 16}, "Address", nullptr, 0, false, 0, Rt, 0,
     17, true, nullptr},
    {"Address", K::Field, nullptr, {93, 261, 331, 20}, "", nullptr, 0, false, 0, Lt, 30, 9, true,
     nullptr},
    {"StaticText8", K::Label, nullptr, {45, 285, 38, 16}, "City", nullptr, 0, false, 0, Rt, 0, 19,
     true, nullptr},
    {"StaticText9", K::Label, nullptr, {265, 285, 20, 16}, "ST", nullptr, 0, false, 0, Rt, 0, 20,
     true, nullptr},
    {"StaticText10", K::Label, nullptr, {315, 285, 30, 16}, "Zip", nullptr, 0, false, 0, Rt, 0, 21,
     true, nullptr},
    {"City", K::Field, nullptr, {93, 284, 166, 20}, "", nullptr, 0, false, 0, Lt, 15, 10, true,
     nullptr},
    {"ST", K::Field, nullptr, {289, 284, 28, 20}, "", nullptr, 0, false, 0, Lt, 2, 11, true,
     nullptr},
    {"Zip", K::Field, nullptr, {348, 284, 76, 20}, "", nullptr, 0, false, 0, Lt, 5, 12, true,
     nullptr},
    {"email", K::Field, nullptr, {93, 238, 330, 20}, "", nullptr, 0, false, 0, Lt, 0, 8, true,
     nullptr},
    {"TrackLabel", K::Label, nullptr, {46, 168, 37, 16}, "Track", nullptr, 0, false, 0, Rt, 0, 26,
     true, nullptr},
    {"StaticTrack", K::Label, nullptr, {136, 169, 147, 17}, "", nullptr, 0, false, kValue, Lt, 0,
     27, true, nullptr},
    {"EFNotes", K::Notes, nullptr, {6, 516, 418, 56}, "", nullptr, 0, false, 0, Lt, 200, 0, true,
     "Allergies, activity restrictions, and other notes can be kept here."},
    {"ListAccounts", K::List, nullptr, {621, 34, 277, 606}, "", nullptr, 0, false, 0, Lt, 0, 29,
     true, nullptr},
    {"View", K::Label, nullptr, {352, 7, 260, 23}, "", nullptr, 0, true, 0x56366C, Rt, 0, 34, true,
     nullptr},
    {"Mode", K::Label, nullptr, {8, 7, 323, 35}, "", "HELVETICA", 18, true, 0x495A00, Lt, 0, 36,
     true, nullptr},
    {"SaveNew", K::Push, nullptr, {440, 602, 163, 27}, "Add New Record", kHelv, 12, false, 0, Lt,
     0, 37, false, nullptr},
    {"CommonData", K::Check, nullptr, {161, 713, 195, 23}, "Remember Common Data", nullptr, 0,
     false, 0, Lt, 0, 38, false, nullptr},
    {"Separator1", K::Separator, nullptr, {13, 41, 412, 10}, "", nullptr, 0, false, 0, Lt, 0, 39,
     true, nullptr},
    {"APicture", K::Canvas, nullptr, {348, 84, 75, 85}, "", nullptr, 0, false, 0, Lt, 0, 40, true,
     nullptr},
    // The commands, the name search, the filters, the pop-ups and the dates.
    {"StaticText22", K::Label, nullptr, {14, 191, 69, 17}, "FamilyID", nullptr, 0, false, 0, Rt, 0,
     41, true, nullptr},
    {"StaticText23", K::Label, nullptr, {46, 239, 40, 16}, "Email", nullptr, 0, false, 0, Lt, 0,
     42, true, nullptr},
    {"PrintWindow", K::Bevel, nullptr, {165, 625, 86, 18}, "Print Window", nullptr, 10, false, 0,
     Lt, 0, 43, false, nullptr},
    {"Delete", K::Bevel, nullptr, {65, 625, 86, 18}, "Delete Record", nullptr, 10, false, 0, Lt, 0,
     44, true, nullptr},
    {"ShowAll", K::Bevel, nullptr, {443, 42, 166, 22}, "Show All", nullptr, 0, false, 0, Lt, 0, 45,
     true, nullptr},
    {"ClearNew", K::Bevel, nullptr, {440, 562, 163, 27}, "Clear Record", kHelv, 12, false, 0, Lt,
     0, 48, true, nullptr},
    {"ClearPic", K::Bevel, nullptr, {348, 189, 76, 14}, "Clear Picture", nullptr, 10, false, 0, Lt,
     0, 51, true, nullptr},
    {"PIN", K::Field, nullptr, {345, 52, 69, 20}, "", nullptr, 0, false, 0, Lt, 0, 14, true,
     nullptr},
    {"StaticText24", K::Label, nullptr, {271, 55, 58, 16}, "PIN #", nullptr, 0, false, 0, Rt, 0,
     54, true, nullptr},
    {"EmailBtn", K::Bevel, nullptr, {265, 625, 80, 18}, "Email", nullptr, 10, false, 0, Lt, 0, 56,
     true, nullptr},
    {"FindName", K::Field, nullptr, {691, 7, 171, 22}, "", nullptr, 0, false, 0, Lt, 0, 57, true,
     nullptr},
    {"Srch", K::Toggle, nullptr, {621, 7, 64, 22}, "Last", nullptr, 0, false, 0, Lt, 0, 58, true,
     nullptr},
    {"ShowClass", K::MenuBevel, nullptr, {443, 68, 82, 22}, "...in Class", nullptr, 0, false, 0,
     Lt, 0, 59, true, nullptr},
    {"ShowStatus", K::MenuBevel, nullptr, {527, 68, 82, 22}, "...Status", nullptr, 0, false, 0, Lt,
     0, 60, true, nullptr},
    {"BevelButton5", K::MenuBevel, nullptr, {443, 94, 82, 22}, "...in Track", nullptr, 0, false, 0,
     Lt, 0, 62, true, nullptr},
    {"Siblings", K::Popup, nullptr, {154, 190, 105, 20}, "...Siblings", nullptr, 0, false, 0, Lt,
     0, 63, true, nullptr},
    {"GetPicture", K::Bevel, nullptr, {348, 172, 76, 14}, "Get Picture", nullptr, 10, false, 0, Lt,
     0, 64, true, nullptr},
    {"Label1", K::Label, nullptr, {10, 497, 100, 20}, "Notes", nullptr, 0, false, 0, Lt, 0, 65,
     true, nullptr},
    {"PictureButton1", K::Help, nullptr, {10, 626, 19, 19}, "", nullptr, 0, false, 0, Lt, 0, 66,
     true, nullptr},
    {"TrackLabel1", K::Label, nullptr, {217, 125, 40, 16}, "Grade", nullptr, 0, false, 0, Rt, 0,
     67, true, nullptr},
    {"Grade", K::Combo, nullptr, {263, 122, 81, 22}, "", nullptr, 0, false, 0, Lt, 0, 68, true,
     nullptr},
    {"ShowGrade", K::MenuBevel, nullptr, {527, 94, 81, 22}, "...Grade", nullptr, 0, false, 0, Lt,
     0, 69, true, nullptr},
    {"LetterPop", K::Popup, nullptr, {443, 164, 165, 20}, "Select a template", nullptr, 0, false,
     0, Lt, 0, 70, true, nullptr},
    {"StaticText241", K::Label, nullptr, {440, 144, 153, 15}, "Email Wizard", nullptr, 0, false, 0,
     Lt, 0, 71, true, nullptr},
    {"BtnApplicaiton", K::FocusBevel, nullptr, {214, 150, 124, 22}, "Applicaiton Info", nullptr,
     0, false, 0, Lt, 0, 80, true,
     "You must save a new account before entering application information."},
    {"LetterPop1", K::Popup, nullptr, {443, 214, 165, 20}, "Select a template", nullptr, 0, false,
     0, Lt, 0, 81, true, nullptr},
    {"Label2", K::Label, nullptr, {442, 195, 153, 15}, "Letter Writer", nullptr, 0, false, 0, Lt,
     0, 82, true, nullptr},
    {"EnrollmentDate", K::Date, nullptr, {431, 251, 185, 60}, "", nullptr, 0, false, 0, Lt, 0, 83,
     true, nullptr},
    {"BirthDate", K::Date, nullptr, {426, 423, 185, 62}, "", nullptr, 0, false, 0, Lt, 0, 85,
     false, nullptr},
}};
    // clang-format on

} // namespace

// Gives the table itself, not a copy; it lives as long as the program. Callers have to keep its
// order when making controls, since a group box must exist before its contents. The array's size
// is fixed by kControlCount: a row too many does not compile, while a row too few compiles and
// leaves a blank record at the end, so the count and the table change together.
const std::array<Record, kControlCount>& records()
{
    return kRecords;
}

// Makes one control in two stages: the switch creates the widget and sets what is special to its
// kind, then the shared part applies name, box, font, colour, help tag, tab number and visibility.
// The result belongs to its Qt parent, the window or a group box, and is deleted with it. A new
// kind needs its own case here, because the shared part uses the control without testing for null.
QWidget* make(const Record& record, QWidget* window)
{
    QWidget* parent = window;
    // Without a parent name the control sits directly on the window. Otherwise the box is looked
    // up among the widgets already made, so "GroupBox1" has to be made before "StaticText12". A
    // name that belongs to something other than a QGroupBox is not found either, and the building
    // stops with the exception rather than putting the control in the wrong place.
    if (record.parent) {
        parent = window->findChild<QGroupBox*>(QLatin1String(record.parent));
        if (!parent)
            throw std::logic_error("a group box is made after its controls");
    }
    // Captions are read as UTF-8, while names and font families are read as Latin-1. Kinds without
    // a caption, such as Field, Notes or List, ignore this text.
    const QString text = QString::fromUtf8(record.text);
    QWidget* control = nullptr;
    switch (record.kind) {
    case Kind::Label: {
        auto* label = new QLabel(text, parent);
        // Plain text keeps Qt from guessing at markup: a value such as "<b>Ann</b>" put into the
        // label later is shown with its tags instead of in bold.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment((record.align == Align::Right ? Qt::AlignRight : Qt::AlignLeft) |
                            Qt::AlignVCenter);
        control = label;
        break;
    }
    case Kind::Field: {
        auto* field = new QLineEdit(parent);
        // A limit of 0 means that the field gets no validator, as for ID, email and PIN; Last has
        // 15. The field is the validator's parent and so deletes it.
        if (record.limit > 0)
            field->setValidator(new TextCut::Limit(record.limit, field));
        control = field;
        break;
    }
    case Kind::Notes: {
        auto* notes = new QPlainTextEdit(parent);
        // Tab moves on to the next control instead of putting a tab character into the notes.
        notes->setTabChangesFocus(true);
        notes->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        notes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // A bar that is always there keeps the width for the text constant, so lines do not wrap
        // anew when the notes grow past the visible height.
        notes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Typing or pasting stops at the limit: what is beyond it is taken back at once.
        const int limit = record.limit;
        // The limit is captured by value, so the handler does not depend on the record after
        // make() returns. With the notes as context, the connection ends when they are destroyed.
        // Unlike in a field, a limit of 0 would let no text stay, so a Notes row needs a positive
        // one; EFNotes has 200.
        QObject::connect(notes, &QPlainTextEdit::textChanged, notes, [notes, limit] {
            const QString all = notes->toPlainText();
            if (all.size() <= limit)
                return;
            // The cursor position has to be read before setPlainText, which puts the cursor back
            // at the start. It is then held within the limit: after a paste that makes 225
            // characters and leaves the cursor at 220, it goes to 200; after typing one character
            // at 50 into 200 characters, it stays at 51 and the last character is dropped.
            QTextCursor cursor = notes->textCursor();
            const int at = std::min(cursor.position(), limit);
            // This sets off textChanged again, inside this handler. The nested call finds the text
            // within the limit and returns at once, which is what ends the recursion.
            notes->setPlainText(TextCut::left(all, limit));
            cursor = notes->textCursor();
            cursor.setPosition(at);
            notes->setTextCursor(cursor);
        });
        control = notes;
        break;
    }
    case Kind::Combo: {
        auto* combo = new QComboBox(parent);
        // The user may type a value that is not in the list. This has to come before setCompleter,
        // which works on the line edit that an editable combo box creates.
        combo->setEditable(true);
        // An editable combo box completes typed text from its list by default; without the
        // completer the text stays as typed.
        combo->setCompleter(nullptr);
        // Enter would otherwise add the typed text to the list as a new row.
        combo->setInsertPolicy(QComboBox::NoInsert);
        control = combo;
        break;
    }
    case Kind::Popup: {
        auto* popup = new QComboBox(parent);
        // The caption, such as "...Siblings", is row 0 of the list, so rows added after it start
        // at index 1 and index 0 stands for no choice.
        popup->addItem(text);
        popup->setCurrentIndex(0);
        control = popup;
        break;
    }
    case Kind::Check:
        control = new QCheckBox(text, parent);
        break;
    // Three kinds share one class and differ in two settings: a Toggle stays down when clicked,
    // and a FocusBevel can take the keyboard.
    case Kind::Bevel:
    case Kind::Toggle:
    case Kind::FocusBevel: {
        auto* button = new BevelButton(text, parent);
        button->setCheckable(record.kind == Kind::Toggle);
        // A button without focus leaves the keyboard in the field being edited, so clicking it
        // causes no focus change there. BtnApplicaiton is the one row of the FocusBevel kind and
        // can be reached with Tab.
        button->setFocusPolicy(record.kind == Kind::FocusBevel ? Qt::StrongFocus : Qt::NoFocus);
        // The photo's two buttons are 14 high: their captions need all of it.
        if (record.box.height() < 16)
            button->setStyleSheet(QStringLiteral("padding: 0px;"));
        control = button;
        break;
    }
    case Kind::MenuBevel: {
        auto* button = new MenuButton(text, parent);
        // As with the plain bevel buttons, opening the menu by a click does not take the focus
        // from a field through the button.
        button->setFocusPolicy(Qt::NoFocus);
        control = button;
        break;
    }
    case Kind::Push: {
        auto* button = new QPushButton(text, parent);
        // In a dialog, an auto-default button can be pressed by Enter while the user is in a
        // field. Turning this off leaves the button to deliberate use.
        button->setAutoDefault(false);
        control = button;
        break;
    }
    case Kind::Group:
        control = new QGroupBox(text, parent);
        control->setFocusPolicy(Qt::NoFocus);
        break;
    case Kind::Separator: {
        auto* line = new QFrame(parent);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        control = line;
        break;
    }
    case Kind::Canvas:
        control = new Canvas(parent);
        // The canvas accepts focus by click and by Tab, which a plain widget does not do by
        // default; without it key presses would not reach it.
        control->setFocusPolicy(Qt::StrongFocus);
        break;
    case Kind::Help:
        control = new EHPictureButton(parent);
        break;
    case Kind::List: {
        auto* list = new SortableListbox(parent);
        // The three empty header labels and the three shares in the width string below belong to
        // these columns, so a change in their number has to be made in all three places.
        list->setColumnCount(3);
        list->setHeaderLabels({QString(), QString(), QString()});
        // The rows form a flat list, so the space for the expand arrows at the left is given up.
        list->setRootIsDecorated(false);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // The shares add up to 100. The horizontal scroll bar is off, so columns wider than the
        // list could not be scrolled into view.
        KeepColumnWidths(list, QStringLiteral("25%,40%,35%"));
        control = list;
        break;
    }
    case Kind::Date:
        control = new CalendarSelector(parent);
        break;
    }
    // The object name is the key for finding the control later, also for this function when it
    // looks for a group box. It has to be unique within the window, or findChild may return
    // another control of the same class.
    control->setObjectName(QLatin1String(record.name));
    QRect box = record.box;
    // The table gives window coordinates, but Qt places a child relative to its parent. Taking off
    // the box's position converts them: StaticText12 at 33, 395 in GroupBox1 at 6, 346 is placed
    // at 27, 49. The box must therefore have its geometry already, and must itself lie directly on
    // the window.
    if (parent != window)
        box.translate(-parent->pos());
    control->setGeometry(box);
    // A control in a group box keeps the default font rather than the box's own.
    if (parent != window)
        control->setFont(QApplication::font());
    // A row that sets no family, size or bold skips this block. Otherwise the font starts from the
    // application's, so what the row leaves out keeps its default: StaticText1 is bold at the
    // normal size. It replaces the font set just above for controls in a box.
    if (record.font || record.size > 0 || record.bold) {
        QFont font = QApplication::font();
        if (record.font)
            font.setFamily(QLatin1String(record.font));
        // Drawn one point to the pixel; kept in points, so the resizing can scale it.
        if (record.size > 0) {
            // Converts pixels to points with the window's own resolution, taking 96 if none is
            // reported. At 96 dots per inch, size 12 becomes 9 points and size 18 becomes 13.5.
            const double dpi = window->logicalDpiY() > 0 ? window->logicalDpiY() : 96.0;
            font.setPointSizeF(record.size * 72.0 / dpi);
        }
        font.setBold(record.bold);
        control->setFont(font);
    }
    // Zero means that the default colour stays, so pure black cannot be asked for in the table.
    // The colour goes into the WindowText role, which labels draw with; a field draws its text
    // with another role, so a colour in a Field row would not show there.
    if (record.colour != 0) {
        QPalette palette = control->palette();
        palette.setColor(QPalette::WindowText, QColor::fromRgb(record.colour));
        control->setPalette(palette);
    }
    if (record.help)
        control->setToolTip(QString::fromUtf8(record.help));
    // The number is only stored as a property here; Qt's own tab order is not changed by it.
    // Numbers repeat, even among controls directly on the window: ID, EFNotes and GroupBox1 all
    // have 0, so the number cannot identify a control.
    control->setProperty("tabIndex", record.tab);
    // An explicit hide lasts when the window is shown, so SaveNew or BirthDate stays hidden until
    // code shows it. The others get no call and appear together with the window, which means they
    // have to be made before it is shown.
    if (!record.visible)
        control->setVisible(false);
    return control;
}

} // namespace DataLayout
