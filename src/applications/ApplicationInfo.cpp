/*
 * Edits the application entries of one student: a list of entries, a form that adds or changes
 * one, and a box for moving to a sibling. The hidden EFApplicationLink holds the account shown,
 * and a change of its text resets the form and the sibling list. App's application fields carry
 * values between form and store: Unload fills them from the form, Stuff fills the form from them.
 * OpenRecord and m_opened describe the entry opened by a double click, and BtnUpdate's caption
 * decides whether the next press adds or saves. PostSiblings quiets the handlers while an entry is
 * copied to the siblings.
 */
#include "applications/ApplicationInfo.h"

#include "accounts/ChangedMeanwhile.h"
#include "app/App.h"
#include "common/CW.h"
#include "common/ColumnShares.h"
#include "common/Dates.h"
#include "common/GeneralUtils.h"
#include "common/Money.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "common/Windows.h"
#include "store/KVB.h"

#include <QHeaderView>
#include <QSignalBlocker>

namespace {

// The status list; a chosen row is stored as its first letter.
const char* const kStatuses[] = {"Choose", "Free", "Reduced", "X-Enrolled"};

// The method list: three plain words, a divider, then the coded methods, each its code, "-"
// and a description. The whole row text is stored.
const char* const kMethods[] = {
    "Choose Method",
    "INCOME",
    "DC",
    "CATEGORICALLY",
    "-",
    "30-Carryover",
    "28-DC Foster",
    "29-DC FoodShare",
    "7-DC Non-FoodShare",
    "3-Default",
    "16-Even Start",
    "35-FDPIR",
    "36-FoodShare",
    "2-Foster",
    "17-Head Start",
    "8-Homeless",
    "11-Income",
    "38-Incomplete",
    "20-Migrant",
    "25-RCCI",
    "24-Refused/Declined",
    "21-Runaway",
    "4-Verification",
    "40-W-2 Cash Benefits",
    "12-Categorical",
    "31-Confirmation Review",
    "14-Denied",
    "30-Other",
    "27-Removed",
    "41-Withdrawal",
};
// Must match the place of "-" in kMethods. createControls puts a separator at this row, so a row
// of PoPAppMethod has the same number as in kMethods, which Stuff counts on.
constexpr int kDividerRow = 4;
// Only the plain method words are found again when an entry is opened.
constexpr int kPlainMethods = 3;

bool same(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// The first word of a sibling's row: its account number.
QString firstWord(const QString& item)
{
    return item.section(QLatin1Char(' '), 0, 0);
}


// Another office's changes to the entry, in the form's own words.
QString changedMeanwhileText(const std::vector<KVB::ChangedMeanwhile>& changed)
{
    static const QHash<QString, QString> captions{
        {QStringLiteral("ApplicationDate"), QStringLiteral("Date")},
        {QStringLiteral("ApplicationMethod"), QStringLiteral("Method")},
        {QStringLiteral("ApplicationLink"), QStringLiteral("Student")},
        {QStringLiteral("ApplicationNotes"), QStringLiteral("Notes")},
        {QStringLiteral("ApplicationStatus"), QStringLiteral("Status")},
        {QStringLiteral("ApplicationNumber"), QStringLiteral("Number")},
        {QStringLiteral("ApplicationYear"), QStringLiteral("School Year")},
    };
    std::vector<ChangedMeanwhile::Field> fields;
    // A column without a caption is listed under its own name, so its change is not dropped from
    // the message.
    for (const KVB::ChangedMeanwhile& c : changed)
        fields.push_back({captions.value(c.column, c.column), c.now});
    return ChangedMeanwhile::text(QStringLiteral("the application entry"),
                                  QStringLiteral("entry"), fields);
}
} // namespace

ApplicationInfo* ApplicationInfo::instance()
{
    if (auto* open = Windows::find<ApplicationInfo>())
        return open;
    auto* window = new ApplicationInfo;
    window->show();
    return window;
}

// Shows the window for the account in the given editor. When App's ID is not above zero it beeps
// and returns null, so a caller that uses the result must check it. The editor's ID, First and
// Last may be null and then count as empty text.
ApplicationInfo* ApplicationInfo::openFor(const Editor& editor)
{
    if (Money::readNumber(App().ID) <= 0) {
        Prompt::beep();
        return nullptr;
    }
    ApplicationInfo* window = instance();
    window->m_editor = editor;
    const QString id = editor.ID ? editor.ID->text() : QString();
    // A new number sets off EFApplicationLink_TextChange, which clears the form and rebuilds the
    // siblings. Qt sends no signal when the text is unchanged, so opening the window again for the
    // same student keeps what is on the form.
    window->EFApplicationLink->setText(id);
    window->LabelFirst->setText(editor.First ? editor.First->text() : QString());
    window->LabelLast->setText(editor.Last ? editor.Last->text() : QString());
    App().RDB->ApplicationDisplay(id, window->listAppEntries);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

ApplicationInfo::ApplicationInfo()
    : WorkDialog(QStringLiteral("Application Information"), QSize(414, 416), CloseOnly)
{
    setObjectName(QStringLiteral("ApplicationInfo"));
    setFixedSize(414, 416);
    createControls();

    // Connected after createControls, so filling the boxes there sets off none of these handlers.
    connect(BtnDate, &QPushButton::clicked, this, &ApplicationInfo::BtnDate_Action);
    connect(EFApplicationLink, &QLineEdit::textChanged, this,
            &ApplicationInfo::EFApplicationLink_TextChange);
    connect(BtnUpdate, &QPushButton::clicked, this, &ApplicationInfo::BtnUpdate_Action);
    connect(BtnDelete, &QPushButton::clicked, this, &ApplicationInfo::BtnDelete_Action);
    connect(BtnClear, &QPushButton::clicked, this, &ApplicationInfo::BtnClear_Action);
    connect(listAppEntries, &QTreeWidget::itemDoubleClicked, this,
            &ApplicationInfo::listAppEntries_DoubleClick);
    connect(btnLeaveUpdate, &QPushButton::clicked, this, &ApplicationInfo::btnLeaveUpdate_Action);
    connect(POPSiblings, &QComboBox::currentIndexChanged, this,
            &ApplicationInfo::POPSiblings_Change);
    connect(BtnLeaveUpdateSiblings, &QPushButton::clicked, this,
            &ApplicationInfo::BtnLeaveUpdateSiblings_Action);

    CBApplicationYear_Open();
    Windows::add(this);
    Event_Open();
}

void ApplicationInfo::createControls()
{
    const auto label = [this](const QString& text, const QRect& place,
                              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
        auto* caption = new QLabel(text, this);
        caption->setGeometry(place);
        caption->setAlignment(align);
        return caption;
    };
    const auto button = [this](const QString& caption, const QRect& place) {
        auto* push = new QPushButton(caption, this);
        push->setGeometry(place);
        // Focus on one of these buttons does not make it the one that Enter presses; that stays
        // BtnUpdate, which is set as the default.
        push->setAutoDefault(false);
        return push;
    };
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;

    AppDatelalbel = label(QStringLiteral("Active Date"), QRect(36, 35, 107, 16), Qt::AlignCenter);
    AppDatelalbel->setToolTip(QStringLiteral("Date of subsidy application."));
    EFApplicationDate = new QLineEdit(this);
    EFApplicationDate->setObjectName(QStringLiteral("EFApplicationDate"));
    EFApplicationDate->setGeometry(36, 55, 98, 20);
    EFApplicationDate->setReadOnly(true);
    EFApplicationDate->setMaxLength(10);
    EFApplicationDate->setToolTip(QStringLiteral("Chose a date for application approval from "
                                                 "the selector button to the right."));
    PoPAppMethod = new QComboBox(this);
    PoPAppMethod->setObjectName(QStringLiteral("PoPAppMethod"));
    PoPAppMethod->setGeometry(255, 70, 141, 20);
    for (int row = 0; row < int(std::size(kMethods)); ++row) {
        if (row == kDividerRow)
            PoPAppMethod->insertSeparator(row);
        else
            PoPAppMethod->addItem(QLatin1String(kMethods[row]));
    }
    BtnDate = new BevelButton(QStringLiteral("..."), this);
    BtnDate->setObjectName(QStringLiteral("BtnDate"));
    BtnDate->setGeometry(140, 55, 20, 20);
    BtnDate->setFocusPolicy(Qt::NoFocus);
    AppDatelalbel1 = label(QStringLiteral("Current Status"), QRect(38, 77, 107, 16));
    EFApplicationLink = new QLineEdit(this);
    EFApplicationLink->setObjectName(QStringLiteral("EFApplicationLink"));
    EFApplicationLink->setGeometry(8, 6, 27, 22);
    EFApplicationLink->setReadOnly(true);
    // Hidden, but this is the window's record of which student it shows: the status updates and
    // the refresh after a save go by its text.
    EFApplicationLink->hide();
    const QFont bold14 = designFont(font().family(), 14, true);
    LabelFirst = label(QStringLiteral("Untitled"), QRect(46, 5, 157, 20), right);
    LabelFirst->setFont(bold14);
    LabelLast = label(QStringLiteral("Untitled"), QRect(212, 5, 184, 20));
    LabelLast->setFont(bold14);
    BtnUpdate = button(QStringLiteral("Add New"), QRect(322, 358, 80, 20));
    BtnUpdate->setDefault(true);
    EFApplicationNotes = new QPlainTextEdit(this);
    EFApplicationNotes->setObjectName(QStringLiteral("EFApplicationNotes"));
    EFApplicationNotes->setGeometry(20, 158, 378, 72);
    EFApplicationNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    EFNumber = new QLineEdit(this);
    EFNumber->setObjectName(QStringLiteral("EFNumber"));
    EFNumber->setGeometry(330, 36, 49, 22);
    Label1 = label(QStringLiteral("Application Number"), QRect(184, 36, 134, 20), right);
    BtnDelete = button(QStringLiteral("Delete"), QRect(36, 386, 65, 20));
    BtnClear = button(QStringLiteral("Clear"), QRect(36, 358, 66, 20));
    PopStatus = new QComboBox(this);
    PopStatus->setObjectName(QStringLiteral("PopStatus"));
    PopStatus->setGeometry(36, 97, 121, 20);
    for (const char* status : kStatuses)
        PopStatus->addItem(QLatin1String(status));
    listAppEntries = new QTreeWidget(this);
    listAppEntries->setObjectName(QStringLiteral("listAppEntries"));
    listAppEntries->setGeometry(20, 237, 376, 109);
    listAppEntries->setRootIsDecorated(false);
    ColumnShares::fitContents(listAppEntries);
    listAppEntries->setAllColumnsShowFocus(true);
    listAppEntries->setSelectionMode(QAbstractItemView::SingleSelection);
    listAppEntries->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listAppEntries->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listAppEntries->setHeaderLabels({QStringLiteral("Date"), QStringLiteral("Status"),
                                     QStringLiteral("Method"), QStringLiteral("No.")});
    listAppEntries->header()->setSectionsMovable(false);
    KeepColumnWidths(listAppEntries, QStringLiteral("25%,15%,50%,10%"));
    AppDatelalbel2 = label(QStringLiteral("Note"), QRect(27, 139, 54, 16));
    btnLeaveUpdate = button(QStringLiteral("Leave and Update Status"), QRect(113, 358, 196, 20));
    PictureButton1 = new EHPictureButton(this);
    PictureButton1->setGeometry(8, 386, 19, 19);
    Label2 = label(QStringLiteral("Method"), QRect(190, 68, 55, 20), right);
    Label3 = label(QStringLiteral("Year"), QRect(189, 96, 55, 20), right);
    CBApplicationYear = new QComboBox(this);
    CBApplicationYear->setObjectName(QStringLiteral("CBApplicationYear"));
    CBApplicationYear->setGeometry(256, 98, 140, 20);
    CBApplicationYear->setEditable(true);
    CBApplicationYear->setCompleter(nullptr);
    CBApplicationYear->setInsertPolicy(QComboBox::NoInsert);
    POPSiblings = new QComboBox(this);
    POPSiblings->setObjectName(QStringLiteral("POPSiblings"));
    POPSiblings->setGeometry(255, 126, 142, 20);
    // Row 0 is a prompt, not a sibling, which is why the loop that copies an entry starts at row
    // 1.
    POPSiblings->addItem(QStringLiteral("...Siblings"));
    POPSiblings->hide();
    BtnLeaveUpdateSiblings =
        button(QStringLiteral("Leave and Update Siblings"), QRect(113, 386, 196, 20));
    BtnLeaveUpdateSiblings->hide();
}

// ---- Opening ------------------------------------------------------------------------------------

void ApplicationInfo::CBApplicationYear_Open()
{
    // The current application year first, then the three before it.
    const int start = Dates::schoolYearStart(Dates::today());
    for (int k = 0; k <= 3; ++k)
        CBApplicationYear->addItem(QString::number(start - k) + QLatin1Char('-') +
                                   QString::number(start - k + 1));
    // No row is chosen here; Clear puts the current school year in the box as edited text.
    CBApplicationYear->setCurrentIndex(-1);
}

void ApplicationInfo::Event_Open()
{
    const class App& app = App();
    Code::CenterStage(this);
    Clear();
    // The copy button appears when FamilyBalance is on and the account has a family number at the
    // time the window is made.
    if (app.FamilyBalance && Money::readNumber(app.FamID) > 0) {
        BtnLeaveUpdateSiblings->show();
        POPSiblings->show();
    }
}

// ---- The form -----------------------------------------------------------------------------------

void ApplicationInfo::Clear()
{
    EFApplicationDate->clear();
    EFApplicationNotes->clear();
    EFNumber->clear();
    PopStatus->setCurrentIndex(0);
    PoPAppMethod->setCurrentIndex(0);
    // Puts the button back to adding, so the next press makes a new entry.
    BtnUpdate->setText(QStringLiteral("Add New"));
    CBApplicationYear->setEditText(Dates::schoolYear(Dates::today()));
}

// Copies the form into App's application fields, overwriting what was there. The store's add and
// save work from those fields, so this must run before them.
void ApplicationInfo::Unload()
{
    class App& app = App();
    app.ApplicationDate = EFApplicationDate->text();
    app.ApplicationMethod = PoPAppMethod->currentText();
    app.ApplicationLink = EFApplicationLink->text();
    app.ApplicationNotes = EFApplicationNotes->toPlainText();
    // "Free" is kept as "F", "Reduced" as "R" and "X-Enrolled" as "X".
    app.ApplicationStatus = PopStatus->currentText().left(1);
    app.ApplicationNumber = EFNumber->text();
    app.ApplicationYear = CBApplicationYear->currentText();
}

void ApplicationInfo::Stuff()
{
    const class App& app = App();
    EFApplicationDate->setText(app.ApplicationDate);
    EFApplicationNotes->setPlainText(app.ApplicationNotes);
    EFNumber->setText(app.ApplicationNumber);
    CBApplicationYear->setEditText(app.ApplicationYear);
    // The status is matched by its first letter without regard to case: "r" picks "Reduced". An
    // empty or unknown letter leaves row 0, "Choose", and CheckSave then holds the entry back
    // until a status is picked.
    int status = 0;
    for (int row = 1; row < int(std::size(kStatuses)); ++row) {
        if (app.ApplicationStatus.compare(QLatin1String(kStatuses[row]).left(1),
                                          Qt::CaseInsensitive) == 0)
            status = row;
    }
    PopStatus->setCurrentIndex(status);
    // Compares with "INCOME", "DC" and "CATEGORICALLY" alone. A coded method such as "11-Income"
    // shows as "Choose Method", and a method must be chosen before CheckSave lets the entry
    // through.
    int method = 0;
    for (int row = 1; row <= kPlainMethods; ++row) {
        if (same(app.ApplicationMethod, kMethods[row]))
            method = row;
    }
    PoPAppMethod->setCurrentIndex(method);
    // BtnUpdate_Action compares this caption with "Save" to tell a change from a new entry, so the
    // two texts must stay equal.
    BtnUpdate->setText(QStringLiteral("Save"));
}

// Row 0 of the status and method boxes is a prompt, so both need a row above it. The date and the
// year are tested by length, at least five characters each.
bool ApplicationInfo::CheckSave() const
{
    return EFApplicationDate->text().size() >= 5 && PopStatus->currentIndex() > 0 &&
           PoPAppMethod->currentIndex() > 0 && CBApplicationYear->currentText().size() >= 5;
}

// The window may have moved to a sibling since it was opened, so the status goes back just where
// the same account is still loaded or displayed. Without these tests a sibling's status would land
// on the student in the editor.
void ApplicationInfo::handBackStatus(const QString& status)
{
    class App& app = App();
    const QString shown = EFApplicationLink->text();
    if (app.ID == shown)
        app.Status = status;
    if (m_editor.Status && m_editor.ID && m_editor.ID->text() == shown)
        m_editor.Status->setText(status);
}

// ---- Editing ------------------------------------------------------------------------------------

void ApplicationInfo::BtnDate_Action()
{
    CW popup(this);
    popup.placeAt(geometry().left() + BtnDate->x(), geometry().top() + BtnDate->y());
    const QString picked = popup.AssignDate();
    // An empty answer means no date was picked, and the old one stays.
    if (!picked.isEmpty())
        EFApplicationDate->setText(Code::padDate(picked));
}

void ApplicationInfo::BtnUpdate_Action()
{
    KVB& store = *App().RDB;
    // Checked before Unload, so an incomplete form does not overwrite App's fields.
    if (!CheckSave()) {
        Prompt::message(
            QStringLiteral("This entry is not filled in correctly. Please review and try again."));
        return;
    }
    Unload();
    const QString shown = EFApplicationLink->text();
    if (BtnUpdate->text() == QLatin1String("Save")) {
        // Only what the form changed since the entry was opened is written, over what it
        // opened. A save that did not reach the store keeps the form, so nothing typed is lost.
        const KVB::ApplicationTexts form = KVB::CurrentApplication();
        // form, shown and applicationProperty share one field order, so index i means the same
        // field in all three. The comparison is with the texts as shown, not as stored: a stored
        // method "income" reads back from the form as "INCOME", which would otherwise count as an
        // edit. With no opened entry every field counts as edited.
        std::vector<QString App::*> edited;
        for (size_t i = 0; i < form.size(); ++i) {
            if (!m_opened || form[i] != m_opened->shown[i])
                edited.push_back(KVB::applicationProperty(i));
        }
        std::vector<KVB::ChangedMeanwhile> meanwhile;
        // The texts the entry was opened with go along with the list of edits, and meanwhile is
        // filled for the Stale message. With no opened state the form's own texts take their
        // place.
        switch (store.ApplicationSaveRecord(OpenRecord, m_opened ? m_opened->stored : form,
                                            edited, &meanwhile)) {
        case KVB::FiguresSaved::Saved:
            // Clear empties the form alone, so the open entry is let go here; otherwise Delete
            // would still act on it.
            OpenRecord.clear();
            m_opened.reset();
            Clear();
            break;
        case KVB::FiguresSaved::Stale:
            // The form, OpenRecord and m_opened stay as they are, so the typed changes are still
            // there after the message.
            Prompt::message(changedMeanwhileText(meanwhile), Prompt::Icon::Caution);
            break;
        case KVB::FiguresSaved::Missing:
        case KVB::FiguresSaved::Failed:
            break;
        }
    } else if (store.ApplicationAddRecord()) {
        handBackStatus(store.ApplicationStatusUpdate(shown));
        Clear();
    } else {
        Prompt::message(QStringLiteral("Failed to save information!"));
        Prompt::beep();
    }
    // Runs after success and failure alike, so the list is read from the store again either way.
    store.ApplicationDisplay(shown, listAppEntries);
}

void ApplicationInfo::BtnDelete_Action()
{
    Prompt::Question ask;
    ask.icon = Prompt::Icon::Caution;
    ask.message = QStringLiteral("You are about to delete the selected Application entry.");
    ask.explanation = QStringLiteral("Deleting will remove it permanantly from the list. ");
    ask.defaultCaption = QStringLiteral("Delete");
    ask.cancelCaption = QStringLiteral("Cancel");
    if (Prompt::question(ask) != Prompt::Choice::Default)
        return;
    // OpenRecord is empty until an entry is double-clicked; a row that is merely selected is not
    // deleted.
    if (Money::readNumber(OpenRecord) <= 0) {
        Prompt::beep();
        return;
    }
    if (!App().RDB->ApplicationDeleteRecord(OpenRecord)) {
        Prompt::beep();
        return;
    }
    for (int row = 0; row < listAppEntries->topLevelItemCount(); ++row) {
        if (listAppEntries->topLevelItem(row)->data(0, Qt::UserRole).toString() == OpenRecord) {
            // takeTopLevelItem hands the item over to the caller, who must delete it.
            delete listAppEntries->takeTopLevelItem(row);
            Clear();
            return;
        }
    }
}

void ApplicationInfo::BtnClear_Action()
{
    Clear();
}

void ApplicationInfo::listAppEntries_DoubleClick()
{
    const QTreeWidgetItem* selected = listAppEntries->currentItem();
    if (!selected || !selected->isSelected())
        return;
    const QString key = selected->data(0, Qt::UserRole).toString();
    // An entry removed meanwhile is not opened: the form would show another entry's values.
    if (!App().RDB->ApplicationGetRecord(key))
        return;
    // Set after the load has worked, so a failed load leaves the entry opened before it in place.
    OpenRecord = key;
    // The order matters. The loaded texts are copied first, because Unload overwrites App's fields
    // with the form's version of them. That version becomes shown, the base for finding edits, and
    // the last line puts the loaded texts back.
    const KVB::ApplicationTexts stored = KVB::CurrentApplication();
    Stuff();
    // The form as it reads now, App's record left as loaded.
    Unload();
    m_opened = Opened{stored, KVB::CurrentApplication()};
    KVB::SetCurrentApplication(stored);
}

void ApplicationInfo::btnLeaveUpdate_Action()
{
    // Nothing on the form is saved here: the status comes from the store, so an entry must be
    // added or saved beforehand to count.
    handBackStatus(App().RDB->ApplicationStatusUpdate(EFApplicationLink->text()));
    close();
}

// ---- The siblings -------------------------------------------------------------------------------

void ApplicationInfo::EFApplicationLink_TextChange()
{
    // The sibling list must not be rebuilt while BtnLeaveUpdateSiblings_Action is walking through
    // it.
    if (PostSiblings)
        return;
    // Another student is shown: nothing of the previous one's form can reach this one's
    // entries, and Delete removes none of them.
    Clear();
    OpenRecord.clear();
    m_opened.reset();
    class App& app = App();
    const bool family = Money::readNumber(app.FamID) > 0;
    if (family)
        app.RDB->FamilyGet(app.FamID);
    // A family that is not on file (its loading emptied the number) has no members to offer.
    if (!family || app.FamID.isEmpty()) {
        const QSignalBlocker quiet(POPSiblings);
        POPSiblings->clear();
        POPSiblings->hide();
        BtnLeaveUpdateSiblings->setEnabled(false);
        return;
    }
    PopulateSiblings();
    BtnLeaveUpdateSiblings->setEnabled(true);
}

void ApplicationInfo::PopulateSiblings()
{
    class App& app = App();
    // FamStudents holds a count and then the account numbers, parted by colons. With
    // "3:101:102:103" and 102 as App's ID, the list offers 101 and 103.
    const QStringList fields = app.FamStudents.split(QLatin1Char(':'));
    // A count beyond any number lists no one.
    const qint64 count = Money::readWhole(fields.value(0)).value_or(0);
    // Rebuilt by code: the change handler ignores the prompt row it comes back to.
    const QSignalBlocker quiet(POPSiblings);
    POPSiblings->clear();
    POPSiblings->addItem(QStringLiteral("...Siblings"));
    if (count < 1) {
        POPSiblings->hide();
    } else {
        for (qint64 k = 1; k <= count; ++k) {
            // value() gives an empty text past the end, so a count larger than the list reads
            // nothing out of range.
            const QString member = fields.value(k);
            if (member != app.ID)
                POPSiblings->addItem(app.RDB->GetSibling(member));
        }
        POPSiblings->show();
    }
    POPSiblings->setCurrentIndex(0);
}

void ApplicationInfo::POPSiblings_Change(int item)
{
    // Index -1 means no row. PostSiblings is set while the copy steps through the rows, when no
    // switch of student is wanted.
    if (PostSiblings || item < 0)
        return;
    // The prompt row has no account number in front, so going back to it changes nothing.
    const QString sibling = firstWord(POPSiblings->itemText(item));
    if (Money::readNumber(sibling) <= 0)
        return;
    class App& app = App();
    KVB& store = *app.RDB;
    store.GetSingleRecord(sibling);
    // A sibling no longer on file is not loaded; the window stays with its student.
    if (app.ID != sibling) {
        const QSignalBlocker quiet(POPSiblings);
        POPSiblings->setCurrentIndex(0);
        return;
    }
    // App must hold the sibling before this line: the text change rebuilds the sibling list at
    // once and leaves out App's ID. The student shown before can then be offered as a sibling.
    EFApplicationLink->setText(app.ID);
    LabelFirst->setText(app.First);
    LabelLast->setText(app.Last);
    store.ApplicationDisplay(app.ID, listAppEntries);
}

void ApplicationInfo::BtnLeaveUpdateSiblings_Action()
{
    const int rows = listAppEntries->topLevelItemCount();
    // What gets copied is the latest entry of the student shown, so an empty list ends the action
    // before the question.
    if (rows == 0) {
        Prompt::message(QStringLiteral("There is nothing to update. You must create an "
                                       "application entry for the active account first. Refer "
                                       "to the manual for help."));
        return;
    }
    // The list runs oldest first: its last row is the latest entry.
    const QTreeWidgetItem* latest = listAppEntries->topLevelItem(rows - 1);
    const QString rowid = latest->data(0, Qt::UserRole).toString();
    const QString cr = GeneralUtils::CR();
    Prompt::Question ask;
    ask.icon = Prompt::Icon::None;
    ask.message = QStringLiteral("All sibling accounts will be updated with the following "
                                 "Application entry.") +
                  cr + cr + QStringLiteral("Application Number = ") + latest->text(3) + cr +
                  QStringLiteral("ActiveDate = ") + latest->text(0) + cr +
                  QStringLiteral("Method = ") + latest->text(2) + cr + QStringLiteral("Status= ") +
                  latest->text(1) + cr;
    ask.defaultCaption = QStringLiteral("Yes");
    ask.cancelCaption = QStringLiteral("No");
    if (Prompt::question(ask) != Prompt::Choice::Default) {
        Prompt::message(QStringLiteral("No sibling accounts were updated. "));
        return;
    }
    // The setCurrentIndex calls below send changes; without the flag POPSiblings_Change would load
    // the sibling, switch the window and rebuild the list under the loop.
    PostSiblings = true;
    KVB& store = *App().RDB;
    for (int j = 1; j < POPSiblings->count(); ++j) {
        POPSiblings->setCurrentIndex(j);
        // For entry 57 and sibling 102 the store is passed "57**102": the entry's key, then the
        // sibling's account number.
        const QString sibling = firstWord(POPSiblings->currentText());
        // A member without a student gives an empty row: no entry is written for it.
        if (Money::readNumber(sibling) > 0)
            store.ApplicationCheckAddSibs(rowid + QStringLiteral("**") + sibling);
    }
    // Back to the prompt while the flag is still up, so this change is ignored too.
    POPSiblings->setCurrentIndex(0);
    PostSiblings = false;
}
