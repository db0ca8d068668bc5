// The Account Manager window: its frame and its 89 controls as laid out, its one instance, the
// ways it opens (launcher button, Data Entry menu) with the list of accounts, its modes, and
// a building that fails.

#include "AccountWindowTest.h"

#include "accounts/AccountWindows.h"
#include "accounts/Data.h"
#include "common/QZM.h"
#include "common/TextCut.h"
#include "common/Windows.h"
#include "launcher/About.h"

#include <QFile>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <stdexcept>

namespace {

// The controls as the layout gives them: name, Qt class, left, top, width, height, text,
// typing limit (0 none), shown at creation.
struct Expected {
    // Compared with the control's objectName. The row's place in the table matters as well: row i
    // is checked against controls()[i], so a row moved here fails although its values are right.
    const char* name;
    // Checked with inherits(), so a control of a class derived from the one named also passes.
    const char* type;
    // Counted from the window's left edge and from just under its menu bar, also for controls
    // inside a group box. Block_Milk at 329, 592 sits in GroupBox3 at 8, 575, so within its parent
    // it is at 321, 17.
    int left, top, width, height;
    // Compared with what textOf reads, and skipped for the two LetterPop rows.
    const char* text;
    // Compared for QLineEdit controls alone. The 200 of EFNotes, a QPlainTextEdit, is not read
    // from here; the modes test pastes 250 characters to check it.
    int limit;
    // Tells whether the control itself was hidden, whatever the state of the window around it.
    bool shown;
};
// The rows follow the order in which the window lists its controls. The loop that reads them runs
// to a fixed 89, so adding or removing a row means changing that number in the test too.
const Expected kLayout[] = {
    {"GroupBox1", "QGroupBox", 6, 346, 417, 152, "Money and Counts", 0, true},
    {"StaticText12", "QLabel", 33, 395, 97, 16, "Last Deposit", 0, true},
    {"StaticText13", "QLabel", 42, 420, 88, 16, "Deposit Total", 0, true},
    {"Last_Deposit", "QLabel", 142, 395, 65, 18, "", 0, true},
    {"Deposit_Total", "QLabel", 142, 420, 52, 18, "", 0, true},
    {"Last_Deposit_Date", "QLabel", 216, 395, 111, 18, "", 0, true},
    {"StaticText14", "QLabel", 74, 445, 56, 16, "Lunchs", 0, true},
    {"StaticText15", "QLabel", 57, 471, 73, 16, "Breakfasts", 0, true},
    {"StaticText16", "QLabel", 206, 445, 41, 16, "Milks", 0, true},
    {"StaticText17", "QLabel", 187, 471, 60, 16, "Snacks", 0, true},
    {"StaticText18", "QLabel", 343, 445, 63, 16, "Ala Carte", 0, true},
    {"Lunches", "QLabel", 142, 444, 30, 18, "", 0, true},
    {"Breakfasts", "QLabel", 142, 469, 30, 18, "", 0, true},
    {"Milks", "QLabel", 263, 445, 24, 18, "", 0, true},
    {"Snacks", "QLabel", 263, 469, 24, 18, "", 0, true},
    {"Ala_Carte", "QLabel", 343, 469, 61, 18, "", 0, true},
    {"StaticText19", "QLabel", 11, 370, 119, 17, "Account Balance", 0, true},
    {"Balance", "QLabel", 140, 369, 65, 18, "", 0, true},
    {"StaticText121", "QLabel", 316, 370, 97, 16, "Family Bal.", 0, true},
    {"FamBal", "QLabel", 341, 390, 70, 18, "", 0, true},
    {"Last_Transaction_Date", "QLabel", 216, 370, 111, 18, "", 0, true},
    {"GroupBox3", "QGroupBox", 8, 575, 406, 43, "Block Activity", 0, true},
    {"Block_Lunch", "QCheckBox", 16, 592, 83, 20, "Lunch", 0, true},
    {"Block_Breakfast", "QCheckBox", 111, 592, 98, 20, "Breakfast", 0, true},
    {"Block_Milk", "QCheckBox", 329, 592, 65, 20, "Milk", 0, true},
    {"Block_Ala", "QCheckBox", 216, 592, 109, 20, "A la Carte", 0, true},
    {"StaticText1", "QLabel", -2, 56, 85, 15, "Account ID", 0, true},
    {"StaticText2", "QLabel", 35, 215, 48, 16, "Phone", 0, true},
    {"StaticText3", "QLabel", 46, 78, 37, 17, "Last", 0, true},
    {"StaticText4", "QLabel", 44, 98, 39, 17, "First", 0, true},
    {"ID", "QLineEdit", 93, 52, 102, 20, "", 0, true},
    {"Last", "QLineEdit", 93, 78, 160, 20, "", 15, true},
    {"First", "QLineEdit", 93, 100, 160, 20, "", 15, true},
    {"StaticText5", "QLabel", 8, 122, 75, 16, "Class", 0, true},
    {"StatusLabel", "QLabel", 36, 146, 47, 16, "Status", 0, true},
    {"Teacher", "QComboBox", 93, 122, 115, 22, "", 0, true},
    {"StaticStatus", "QLabel", 136, 147, 66, 20, "", 0, true},
    {"Status", "QLineEdit", 93, 146, 33, 20, "", 2, true},
    {"EFFamilyID", "QLineEdit", 93, 191, 58, 20, "", 14, true},
    {"Track", "QLineEdit", 93, 168, 33, 20, "", 2, true},
    {"Phone", "QLineEdit", 93, 215, 330, 20, "", 14, true},
    {"StaticText7", "QLabel", 22, 262, 61, 16, "Address", 0, true},
    {"Address", "QLineEdit", 93, 261, 331, 20, "", 30, true},
    {"StaticText8", "QLabel", 45, 285, 38, 16, "City", 0, true},
    {"StaticText9", "QLabel", 265, 285, 20, 16, "ST", 0, true},
    {"StaticText10", "QLabel", 315, 285, 30, 16, "Zip", 0, true},
    {"City", "QLineEdit", 93, 284, 166, 20, "", 15, true},
    {"ST", "QLineEdit", 289, 284, 28, 20, "", 2, true},
    {"Zip", "QLineEdit", 348, 284, 76, 20, "", 5, true},
    {"email", "QLineEdit", 93, 238, 330, 20, "", 0, true},
    {"TrackLabel", "QLabel", 46, 168, 37, 16, "Track", 0, true},
    {"StaticTrack", "QLabel", 136, 169, 147, 17, "", 0, true},
    {"EFNotes", "QPlainTextEdit", 6, 516, 418, 56, "", 200, true},
    {"ListAccounts", "SortableListbox", 621, 34, 277, 606, "", 0, true},
    {"View", "QLabel", 352, 7, 260, 23, "", 0, true},
    {"Mode", "QLabel", 8, 7, 323, 35, "", 0, true},
    {"SaveNew", "QPushButton", 440, 602, 163, 27, "Add New Record", 0, false},
    {"CommonData", "QCheckBox", 161, 713, 195, 23, "Remember Common Data", 0, false},
    {"Separator1", "QFrame", 13, 41, 412, 10, "", 0, true},
    {"APicture", "Canvas", 348, 84, 75, 85, "", 0, true},
    {"StaticText22", "QLabel", 14, 191, 69, 17, "FamilyID", 0, true},
    {"StaticText23", "QLabel", 46, 239, 40, 16, "Email", 0, true},
    {"PrintWindow", "BevelButton", 165, 625, 86, 18, "Print Window", 0, false},
    {"Delete", "BevelButton", 65, 625, 86, 18, "Delete Record", 0, true},
    {"ShowAll", "BevelButton", 443, 42, 166, 22, "Show All", 0, true},
    {"ClearNew", "BevelButton", 440, 562, 163, 27, "Clear Record", 0, true},
    {"ClearPic", "BevelButton", 348, 189, 76, 14, "Clear Picture", 0, true},
    {"PIN", "QLineEdit", 345, 52, 69, 20, "", 0, true},
    {"StaticText24", "QLabel", 271, 55, 58, 16, "PIN #", 0, true},
    {"EmailBtn", "BevelButton", 265, 625, 80, 18, "Email", 0, true},
    {"FindName", "QLineEdit", 691, 7, 171, 22, "", 0, true},
    {"Srch", "BevelButton", 621, 7, 64, 22, "Last", 0, true},
    {"ShowClass", "MenuButton", 443, 68, 82, 22, "...in Class", 0, true},
    {"ShowStatus", "MenuButton", 527, 68, 82, 22, "...Status", 0, true},
    {"BevelButton5", "MenuButton", 443, 94, 82, 22, "...in Track", 0, true},
    {"Siblings", "QComboBox", 154, 190, 105, 20, "...Siblings", 0, true},
    {"GetPicture", "BevelButton", 348, 172, 76, 14, "Get Picture", 0, true},
    {"Label1", "QLabel", 10, 497, 100, 20, "Notes", 0, true},
    {"PictureButton1", "EHPictureButton", 10, 626, 19, 19, "", 0, true},
    {"TrackLabel1", "QLabel", 217, 125, 40, 16, "Grade", 0, true},
    {"Grade", "QComboBox", 263, 122, 81, 22, "", 0, true},
    {"ShowGrade", "MenuButton", 527, 94, 81, 22, "...Grade", 0, true},
    {"LetterPop", "QComboBox", 443, 164, 165, 20, "Select a template", 0, true},
    {"StaticText241", "QLabel", 440, 144, 153, 15, "Email Wizard", 0, true},
    {"BtnApplicaiton", "BevelButton", 214, 150, 124, 22, "Applicaiton Info", 0, true},
    {"LetterPop1", "QComboBox", 443, 214, 165, 20, "Select a template", 0, true},
    {"Label2", "QLabel", 442, 195, 153, 15, "Letter Writer", 0, true},
    {"EnrollmentDate", "CalendarSelector", 431, 251, 185, 60, "", 0, true},
    {"BirthDate", "CalendarSelector", 426, 423, 185, 62, "", 0, false},
};

// Tries one Qt class after another and returns the text of the first that fits. The order counts
// only for a control that matches two of the casts.
QString textOf(QWidget* control)
{
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return button->text();
    // Reached only when the control is not a QAbstractButton, since the cast above would have
    // taken it.
    if (auto* menu = qobject_cast<MenuButton*>(control))
        return menu->Caption();
    if (auto* box = qobject_cast<QGroupBox*>(control))
        return box->title();
    // For a pop-up this is the current entry, or the edited text if it is editable, not the list
    // of choices.
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->currentText();
    if (auto* field = qobject_cast<QLineEdit*>(control))
        return field->text();
    // Lists, canvases, calendars and the notes field end here. Their rows in kLayout hold an empty
    // text, so for them the comparison says nothing about their content.
    return {};
}

class DataWindowTest : public AccountWindowTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so what this class adds lives
        // within it.
        AccountWindowTest::SetUp();
        AccountWindows::provide();
    }
    void TearDown() override
    {
        // The check is static and would outlast the test that set it. Clearing it here also covers
        // a test that an ASSERT ended early, which would otherwise make later windows fail to
        // build.
        Data::setBuildCheck({});
        AccountWindowTest::TearDown();
    }
    // Adds one row to Students with the fixed status P1. An ASSERT in a helper leaves only the
    // helper, so after a failed insert the test is marked failed but still runs on.
    void student(int id, const char* last, const char* first)
    {
        ASSERT_TRUE(store().RBData->execute(
            QStringLiteral("INSERT INTO Students (ID, Last, First, Status) VALUES (?, ?, ?, 'P1')"),
            {id, QLatin1String(last), QLatin1String(first)}));
    }
    // Looks for an open window and gives null when there is none. Data::shared(), by contrast,
    // makes one if needed, so tests that expect no window have to ask here.
    Data* window() { return Windows::find<Data>(); }
    // The menu bar's height depends on the style and font in use, so it is measured and taken off
    // instead of being part of the expected numbers. The window must have a menu bar, as the
    // result of the search is used unchecked.
    static int barHeight(Data* w) { return w->findChild<QMenuBar*>()->height(); }
};

TEST_F(DataWindowTest, TheControlsStandAsLaidOut)
{
    // As made, before its opening changes them.
    auto* w = new Data;
    const QList<QWidget*>& controls = w->controls();
    // An ASSERT, because the loop below indexes both lists up to 88 and must not run with fewer
    // controls.
    ASSERT_EQ(controls.size(), 89);
    const int bar = barHeight(w);
    for (int i = 0; i < 89; ++i) {
        const Expected& e = kLayout[i];
        // Adds the control's name to each failure in this pass, which would otherwise show only
        // values.
        SCOPED_TRACE(e.name);
        QWidget* c = controls[i];
        EXPECT_EQ(c->objectName(), QLatin1String(e.name));
        EXPECT_TRUE(c->inherits(e.type)) << c->metaObject()->className();
        // mapTo adds up the offsets of the parents in between, so controls in a group box are
        // measured from the window like the others.
        const QPoint at = c->mapTo(w, QPoint(0, 0)) - QPoint(0, bar);
        EXPECT_EQ(QRect(at, c->size()), QRect(e.left, e.top, e.width, e.height));
        // The letter pop-ups' opening puts the stored templates (none here) in their place.
        if (!QLatin1String(e.name).startsWith(QLatin1String("LetterPop"))) {
            EXPECT_EQ(textOf(c), QLatin1String(e.text));
        }
        // isHidden() is used because the window has not been shown: isVisible() would be false for
        // all its controls, while isHidden() is true only for those hidden themselves.
        EXPECT_EQ(c->isHidden(), !e.shown);
        if (auto* field = qobject_cast<QLineEdit*>(c)) {
            // A field without a validator, or with one of another class, gives null here and
            // counts as limit 0.
            const auto* limit = qobject_cast<const TextCut::Limit*>(field->validator());
            EXPECT_EQ(limit ? limit->units() : 0, e.limit);
        }
    }
    // The first and the last of the three building steps.
    EXPECT_EQ(controls[29]->objectName(), QStringLiteral("StaticText4"));
    // Index 30 opens the second step, so the three steps cover 0 to 29, 30 to 59 and 60 to 88.
    EXPECT_EQ(controls[30]->objectName(), QStringLiteral("ID"));
    EXPECT_EQ(controls[59]->objectName(), QStringLiteral("APicture"));
    EXPECT_EQ(controls[60]->objectName(), QStringLiteral("StaticText22"));
    EXPECT_EQ(w->Block_Milk->parentWidget(), w->GroupBox3);
    EXPECT_EQ(w->Balance->parentWidget(), w->GroupBox1);
    // A name past its field's 15 characters is cut between characters, never through an emoji.
    w->First->setText(QStringLiteral("abcdefghijklmn\U0001F600"));
    // Lengths count UTF-16 units, of which the emoji takes two: 14 + 2 = 16 is over 15. A cut at
    // 15 would leave half of the emoji, so all of it goes and 14 letters remain.
    EXPECT_EQ(w->First->text(), QStringLiteral("abcdefghijklmn"));
    w->First->setText(QStringLiteral("abcdefghijklm\U0001F600"));
    // Here 13 + 2 = 15 just fits, so the emoji stays.
    EXPECT_EQ(w->First->text(), QStringLiteral("abcdefghijklm\U0001F600"));

    EXPECT_EQ(w->windowTitle(), QStringLiteral("Account Manager"));
    EXPECT_EQ(w->width(), 907);
    // The 651 leaves out the menu bar. CommonData, laid out at top 713, therefore lies below the
    // window's edge at this size.
    EXPECT_EQ(w->height() - bar, 651);
    EXPECT_EQ(w->minimumSize(), QSize(64, 64));
    EXPECT_EQ(w->maximumSize(), QSize(32000, 32000));
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowMinimizeButtonHint);

    // Fonts and colours: the required captions bold blue, the mode captions in their own.
    for (QLabel* required :
         {w->StaticText1, w->StaticText3, w->StaticText4, w->StaticText5, w->StatusLabel}) {
        EXPECT_TRUE(required->font().bold()) << required->objectName().toStdString();
        // This is the blue that the data entry error means by "All fields labeled in BLUE", so
        // caption colour and message belong together.
        EXPECT_EQ(required->palette().color(QPalette::WindowText), QColor(0x00, 0x33, 0xFF));
    }
    EXPECT_EQ(w->Balance->palette().color(QPalette::WindowText), QColor(0x29, 0x1A, 0x10));
    EXPECT_EQ(w->View->palette().color(QPalette::WindowText), QColor(0x56, 0x36, 0x6C));
    // alignment() combines horizontal and vertical flags, so a single flag is tested instead of
    // comparing the whole value.
    EXPECT_TRUE(w->View->alignment() & Qt::AlignRight);
    EXPECT_TRUE(w->StaticText23->alignment() & Qt::AlignLeft);
    EXPECT_TRUE(w->StaticText19->alignment() & Qt::AlignRight);
    // Turns a font's point size into pixels at 72 points to the inch: at 96 dpi, 13.5 points give
    // 13.5 * 96 / 72 = 18. It needs fonts set in points, since pointSizeF() is -1 for one set in
    // pixels.
    const auto pixels = [w](QWidget* c) {
        return qRound(c->font().pointSizeF() * w->logicalDpiY() / 72.0);
    };
    EXPECT_EQ(pixels(w->Mode), 18);
    // family() returns the name asked for, not the font found for it, so this holds on machines
    // without that font.
    EXPECT_EQ(w->Mode->font().family(), QStringLiteral("HELVETICA"));
    EXPECT_TRUE(w->Mode->font().bold());
    EXPECT_EQ(w->Mode->palette().color(QPalette::WindowText), QColor(0x49, 0x5A, 0x00));
    EXPECT_EQ(pixels(w->ClearNew), 12);
    EXPECT_EQ(pixels(w->Delete), 10);
    EXPECT_EQ(pixels(w->GroupBox3), 12);
    // Qt hands a font set on a parent down to its children. This checks that the group box's own
    // font does not reach the check boxes inside it.
    EXPECT_EQ(w->Block_Lunch->font(), QApplication::font());
    EXPECT_EQ(w->EFNotes->toolTip(),
              QStringLiteral("Allergies, activity restrictions, and other notes can be kept "
                             "here."));
    EXPECT_TRUE(w->Srch->isCheckable());
    // Without a focus policy, a click on this button leaves the keyboard focus in the field that
    // had it.
    EXPECT_EQ(w->Srch->focusPolicy(), Qt::NoFocus);
    EXPECT_NE(w->BtnApplicaiton->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(w->EnrollmentDate->Title->text(), QStringLiteral("Enrollment Date"));
    EXPECT_EQ(w->BirthDate->Title->text(), QStringLiteral("Birthdate"));
    // Rows count from 0, so row 7 is the last of the 8.
    EXPECT_EQ(w->ShowStatus->RowCount(), 8);
    EXPECT_EQ(w->ShowStatus->RowText(7), QStringLiteral("X-ed Out"));

    // The keyboard's order, once the window shows, down the form as it stands.
    w->show();
    QApplication::processEvents();
    QStringList chain;
    QWidget* at = w->ID;
    // The focus chain is a ring. Without the limit of 200 steps the walk would never end if fewer
    // than 23 controls passed the filter.
    for (int step = 0; step < 200 && chain.size() < 23; ++step) {
        // Keeps named controls that would show and that Tab can reach, and drops the calendar's
        // inner fields and Qt's own qt_ helpers. The & binds tighter than &&, so the focus policy
        // test needs no brackets.
        if (at->isVisibleTo(w) && at->focusPolicy() & Qt::TabFocus && !at->objectName().isEmpty() &&
            at->parentWidget() != w->EnrollmentDate &&
            !at->objectName().startsWith(QLatin1String("qt_")))
            chain << at->objectName();
        // Steps on whether or not the control was kept.
        at = at->nextInFocusChain();
    }
    // Collecting stops at 23 names, so nothing after Block_Ala is checked. Block_Ala precedes
    // Block_Milk on screen (left 216 against 329), although the table lists them the other way
    // round.
    EXPECT_EQ(
        chain.mid(0, 23),
        QStringList(
            {"ID",       "PIN",     "Last",           "First",           "Teacher",    "Grade",
             "Status",   "Track",   "BtnApplicaiton", "APicture",        "GetPicture", "EFFamilyID",
             "ClearPic", "Phone",   "email",          "Address",         "City",       "ST",
             "Zip",      "EFNotes", "Block_Lunch",    "Block_Breakfast", "Block_Ala"}));
}

TEST_F(DataWindowTest, TheLauncherAndTheMenuOpenTheOneWindowWithItsList)
{
    // The students go in as Young, Adams, Moss with IDs 12, 3, 40. The expected list, Adams, Moss,
    // Young, fits neither that order nor the order of IDs, so only sorting by last name passes.
    student(12, "Young", "Ann");
    student(3, "Adams", "Ben");
    student(40, "Moss", "Cal");
    // An ID below zero must stay out of the list, which is why the count is 3 after four inserts.
    student(-1, "Lock", "Row");
    About::instance()->AccountManagerBtn->click();
    Data* w = window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    // WhichWindow is 2 while this window is open and must be back at 0 once it has closed.
    EXPECT_EQ(app().WhichWindow, 2);
    EXPECT_EQ(app().trans, QStringLiteral("Data"));
    EXPECT_EQ(w->View->text(), QStringLiteral("3 Records Showing"));
    QStringList lasts;
    for (int row = 0; row < w->ListAccounts->ListCount(); ++row)
        lasts << w->ListAccounts->Cell(row, 1);
    EXPECT_EQ(lasts, QStringList({"Adams", "Moss", "Young"}));
    EXPECT_EQ(w->ListAccounts->heading(0), QStringLiteral("ID"));
    EXPECT_EQ(w->Mode->text(), QStringLiteral("Data Entry Mode"));
    // SaveNew is created hidden and Delete shown. Opening in entry mode reverses both, so these
    // lines show that the mode was really applied.
    EXPECT_TRUE(w->SaveNew->isVisible());
    EXPECT_EQ(w->SaveNew->text(), QStringLiteral("Add New Record"));
    EXPECT_FALSE(w->Delete->isVisible());
    EXPECT_FALSE(w->Siblings->isVisible());
    EXPECT_EQ(w->BtnApplicaiton->text(), QStringLiteral("Application Info"));

    // The menu's way in must find the open window again and not make a second one.
    app()._DataEntryAccountData_Action();
    EXPECT_EQ(window(), w);
    EXPECT_EQ(Data::shared(), w);

    // Return presses "Add New Record", which checks the empty form.
    prompts->onMessage(QStringLiteral("There is an error in our data entry. All fields labeled "
                                      "in BLUE must be entered correctly.\rID must be a number "
                                      "above 0.\rPLEASE TRY AGAIN!!!"));
    shown<Data>(w);
    press(w->Last, Qt::Key_Return);

    // Closing keeps the place and gives the launcher back; the next one starts afresh.
    w->OpenRecord = QStringLiteral("12");
    w->close();
    // Deferred deletes are not carried out by ordinary event processing in a test, so they are
    // sent by hand. From here on w points to a deleted window and must not be used.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(app().WhichWindow, 0);
    EXPECT_TRUE(app().trans.isEmpty());
    EXPECT_FALSE(app().WndDataT.isEmpty());
    Data* again = Data::shared();
    ASSERT_NE(again, nullptr);
    // OpenRecord was set to 12 before closing, so an empty value shows that nothing carried over
    // from the old window.
    EXPECT_TRUE(again->OpenRecord.isEmpty());
    EXPECT_EQ(again->ClickedRow, 0);
    // Compares with eleven empty strings; a null and an empty QString count as equal.
    EXPECT_EQ(again->Siblingstr, (std::array<QString, 11>{}));
}

TEST_F(DataWindowTest, ASavedPlaceOffEveryScreenOpensWhereANewWindowGoes)
{
    student(12, "Young", "Ann");
    Data* fresh = Data::shared();
    ASSERT_NE(fresh, nullptr);
    // Copied by value before the window is deleted: it is the place a window gets when none was
    // saved.
    const QPoint placed = fresh->pos();
    // Closing saves a place of its own, so the prepared file has to be read after this, or its
    // values would be replaced.
    fresh->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The Account Manager's left and top are the file's first two lines.
    QFile file(programFile(QStringLiteral("Wnds.qzm")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The left value is larger than the 2147483647 a 32-bit int can hold, while the top of 40 is
    // ordinary. One unusable coordinate is enough to send the window to its default place.
    file.write("11111111111\r\n40\r\n");
    // Closing writes out the buffered text before ReadWindows opens the file.
    file.close();
    QZM::ReadWindows();
    Data* w = Data::shared();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->pos(), placed);
}

TEST_F(DataWindowTest, WithoutStudentsItBeepsAndWaitsForANewOne)
{
    Data* w = Data::shared();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(prompts->beeps, 1);
    EXPECT_EQ(w->ListAccounts->ListCount(), 0);
    EXPECT_EQ(w->Mode->text(), QStringLiteral("Data Entry Mode"));
}

TEST_F(DataWindowTest, TheModesShowTheirCommandsAndClearTheForm)
{
    student(3, "Adams", "Ben");
    Data* w = Data::shared();
    w->TurnOnBrowse();
    // isVisibleTo(w) asks whether the control would show if the window did, so the result does not
    // depend on the window being on screen.
    EXPECT_TRUE(w->Delete->isVisibleTo(w));
    EXPECT_FALSE(w->CommonData->isVisibleTo(w));
    EXPECT_EQ(w->SaveNew->text(), QStringLiteral("Save Current Record"));
    EXPECT_EQ(w->Mode->text(), QStringLiteral("Browse Mode"));
    w->TurnOnEntry();
    EXPECT_FALSE(w->Delete->isVisibleTo(w));
    // Below the window in either mode, it stays hidden there.
    EXPECT_FALSE(w->CommonData->isVisibleTo(w));
    EXPECT_EQ(w->SaveNew->text(), QStringLiteral("Add New Record"));

    // "Remember Common Data" keeps what new students of one class share.
    for (bool common : {false, true}) {
        // Each pass fills the form again, so the second does not rely on what the first left
        // behind.
        SCOPED_TRACE(common);
        w->CommonData->setChecked(common);
        w->City->setText(QStringLiteral("Troy"));
        w->Teacher->setCurrentText(QStringLiteral("Room 4"));
        w->Last->setText(QStringLiteral("Adams"));
        w->Block_Milk->setChecked(true);
        // Set in both passes, because clearing must make the ID editable again whether or not
        // common data is kept.
        w->ID->setReadOnly(true);
        w->ClearData();
        // City and Teacher survive only with the box checked. The last name and the block marks
        // belong to one student and go either way.
        EXPECT_EQ(w->City->text(), common ? QStringLiteral("Troy") : QString());
        EXPECT_EQ(w->Teacher->currentText(), common ? QStringLiteral("Room 4") : QString());
        EXPECT_TRUE(w->Last->text().isEmpty());
        EXPECT_FALSE(w->Block_Milk->isChecked());
        EXPECT_FALSE(w->ID->isReadOnly());
    }

    // The notes stop at 200 characters, typed or pasted.
    w->EFNotes->setPlainText(QString(250, u'n'));
    EXPECT_EQ(w->EFNotes->toPlainText().size(), 200);
}

TEST_F(DataWindowTest, TracksInUseMarkTheTrackCaptionAndFillTheTrackMenu)
{
    // Set before the window is made, as the caption and the menu are filled during its making and
    // opening.
    app().trackYesNo = true;
    app().Tracks[2] = QStringLiteral("North");
    Data* w = Data::shared();
    EXPECT_TRUE(w->TrackLabel->font().bold());
    EXPECT_EQ(w->TrackLabel->palette().color(QPalette::WindowText), QColor(0x00, 0x33, 0xFF));
    EXPECT_EQ(w->BevelButton5->RowCount(), 2);
    // The number in front is the index in Tracks: entry 2, North, becomes "2-North".
    EXPECT_EQ(w->BevelButton5->RowText(1), QStringLiteral("2-North"));
    // No saved account is shown: the application window stays shut.
    w->BtnApplicaiton->click();
    // No students were added, so the opening has already beeped once for the empty list; the click
    // adds the second beep.
    EXPECT_EQ(prompts->beeps, 2);
}

TEST_F(DataWindowTest, AControlThatCannotBeMadeGivesNoWindow)
{
    // The check gets a control's name and stops the building by throwing. ID is control 30, so the
    // whole first step already exists when it fails.
    Data::setBuildCheck([](const QString& name) {
        if (name == QLatin1String("ID"))
            throw std::runtime_error("no text field");
    });
    prompts->onMessage(QStringLiteral("The Account Manager could not be opened."));
    About::instance()->AccountManagerBtn->click();
    EXPECT_EQ(window(), nullptr);
    // Searches what is left among the top-level windows. GroupBox1 is the very first control and
    // would betray a half-built window; PrintWindow belongs to the third step and would show that
    // building went on after the failure.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        EXPECT_EQ(top->findChild<QWidget*>(QStringLiteral("PrintWindow")), nullptr);
        EXPECT_EQ(top->findChild<QWidget*>(QStringLiteral("GroupBox1")), nullptr);
    }
    Data::setBuildCheck({});
    // Once the check is gone a window can be made, so the failed attempt must not leave anything
    // that blocks the next one.
    EXPECT_NE(Data::shared(), nullptr);
}

} // namespace
