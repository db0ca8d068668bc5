/*
 * Shows the families in a list, edits one family's record with its member students, and deletes it
 * or hands it on to a letter. Records travel through shared properties of App: a store read fills
 * them, Stuff copies them into the form, and CaptureFields copies the form back before a save. The
 * caption of the AddFamily button decides whether a click adds or saves, OpenFamilyRecord names
 * the loaded family, and m_opened keeps its texts as they were on loading. Loading has to go in
 * the order read, Stuff, snapshot, because a save writes only the fields that differ from that
 * snapshot. A save or a deletion covers the family and its members in one transaction, and the
 * family list is changed only after the commit.
 */
#include "accounts/Families.h"

#include "accounts/ChangedMeanwhile.h"
#include "accounts/TypeAhead.h"
#include "app/App.h"
#include "common/ColumnShares.h"
#include "common/DesignFonts.h"
#include "common/FieldEvents.h"
#include "common/GeneralUtils.h"
#include "common/Money.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "common/WindowAccess.h"
#include "common/Windows.h"
#include "mail/EmailWizard.h"
#include "store/CaseFold.h"
#include "store/KVB.h"
#include "store/Records.h"
#include "store/StoreTransaction.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QStyle>

namespace {

// These captions are also the mode of the form: AddFamily_Action compares the button's text with
// them, so setting the caption switches between adding and saving.
const QString kAdd = QStringLiteral("Add Family");
const QString kSave = QStringLiteral("Save Family");
// Both e-mail addresses share one stored column with this text between them. Stuff splits there
// and CaptureFields joins there, so the two must use the same separator.
const QString kEmailSeparator = QStringLiteral("*|*");
const QString kDeleteNow = QStringLiteral("Delete Now...");

KVB& store()
{
    return *App().RDB;
}

// Zero and negative numbers count as not set, just like a field without a number.
bool numberIsSet(const QString& text)
{
    return Money::readNumber(text) > 0;
}

// Column widths as shares of the list's width.
void setShares(QTreeView* list, std::initializer_list<int> percents)
{
    // The frame is taken off first so that the columns fit inside it. The division rounds down:
    // with 300 pixels and shares of 33, each column gets 99 and 3 pixels stay free.
    const int width = list->width() - 2 * list->frameWidth();
    int column = 0;
    for (const int percent : percents)
        list->setColumnWidth(column++, width * percent / 100);
}


// Another office's changes to the family, in the form's own words.
QString changedMeanwhileText(const QString& family,
                             const std::vector<KVB::ChangedMeanwhile>& changed)
{
    // Keyed by column name. A column without an entry here is shown under its own name, so a new
    // column still gives a readable message.
    static const QHash<QString, QString> captions{
        {QStringLiteral("Address"), QStringLiteral("Address")},
        {QStringLiteral("City"), QStringLiteral("City")},
        {QStringLiteral("Email"), QStringLiteral("Email")},
        {QStringLiteral("First"), QStringLiteral("First name")},
        {QStringLiteral("FamilyID"), QStringLiteral("Family ID")},
        {QStringLiteral("Last"), QStringLiteral("Last name")},
        {QStringLiteral("Phone"), QStringLiteral("Phone")},
        {QStringLiteral("State"), QStringLiteral("State")},
        {QStringLiteral("Status"), QStringLiteral("Status")},
        {QStringLiteral("Students"), QStringLiteral("member list")},
        {QStringLiteral("Zip"), QStringLiteral("Zip")},
        {QStringLiteral("FamilyPIN"), QStringLiteral("PIN")},
    };
    std::vector<ChangedMeanwhile::Field> fields;
    for (const KVB::ChangedMeanwhile& c : changed) {
        QString now = c.now;
        if (c.column == QLatin1String("Email")) {
            now.replace(kEmailSeparator, QStringLiteral(", "));
        } else if (c.column == QLatin1String("Students")) {
            // The stored member list starts with its count, so the members begin at part 2:
            // "2:12:15:" is read at parts 2 and 3 and shown as "12, 15". Empty parts are left out.
            QStringList members;
            for (int i = 2; i <= Records::memberCount(c.now) + 1; ++i) {
                if (const QString member = Records::memberPart(c.now, i); !member.isEmpty())
                    members << member;
            }
            now = members.join(QStringLiteral(", "));
        }
        fields.push_back({captions.value(c.column, c.column), now});
    }
    return ChangedMeanwhile::text(QStringLiteral("family ") + family, QStringLiteral("family"),
                                  fields);
}
} // namespace

Families::Families(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setupUi(this);
    setObjectName(QStringLiteral("Families"));
    // Closing the window deletes it, so a pointer to it must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    DesignFonts::apply(this);
    Windows::add(this);
    // The school's student list lies beyond the right edge until Expand widens the window.
    WindowAccess::showOnlyInView(this, {FindStudent, ListAccounts});

    FamilyList->setColumnCount(3);
    FamilyList->setSelectionMode(QAbstractItemView::SingleSelection);
    FamilyList->header()->setSectionResizeMode(QHeaderView::Interactive);
    setShares(FamilyList, {33, 33, 33});
    QFont heading = FamilyList->header()->font();
    heading.setPixelSize(16);
    FamilyList->header()->setFont(heading);
    ListAccounts->setColumnCount(3);
    ListAccounts->setSelectionMode(QAbstractItemView::SingleSelection);
    ListAccounts->header()->setSectionResizeMode(QHeaderView::Fixed);
    setShares(ListAccounts, {25, 40, 35});
    ListStudents->setColumnCount(3);
    ListStudents->setHeaderHidden(true);
    ListStudents->setRootIsDecorated(false);
    ListStudents->setSelectionMode(QAbstractItemView::SingleSelection);
    // Members can be dragged into another order, and CaptureFields stores them in the order of the
    // rows.
    ListStudents->setDragDropMode(QAbstractItemView::InternalMove);
    setShares(ListStudents, {20, 40, 40});
    ColumnShares::fitContents(ListStudents);
    ListAccounts_Open();
    WindowAccess::name({{FamilyList, "Families"},
                        {ListStudents, "Family members"},
                        {IDEnterEF, "Student ID to add"},
                        {ListAccounts, "School Student List"}});

    // The PIN opens the family's account on the parent web service: hidden unless asked for.
    FamilyPin->setEchoMode(QLineEdit::Password);
    QAction* reveal = FamilyPin->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                           QLineEdit::TrailingPosition);
    reveal->setObjectName(QStringLiteral("RevealPin"));
    reveal->setCheckable(true);
    reveal->setToolTip(QStringLiteral("Show the PIN"));
    // Only the display changes; the field's text, which is what gets saved, is the same either
    // way.
    connect(reveal, &QAction::toggled, this, [this](bool shown) {
        FamilyPin->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    });

    FieldEvents::setDefaultButton(this, AddFamily);
    FieldEvents::onDoubleClick(FamilyList, [this](int row) { FamilyList_DoubleClick(row); });
    FieldEvents::onDoubleClick(ListStudents, [this](int row) { ListStudents_DoubleClick(row); });
    FieldEvents::onDoubleClick(ListAccounts, [this](int row) { ListAccounts_DoubleClick(row); });
    FieldEvents::onKeyDown(IDEnterEF,
                           [this](const QString& key) { return IDEnterEF_KeyDown(key); });
    FieldEvents::onLostFocus(IDEnterEF, [this] { IDEnterEF_LostFocus(); });
    FieldEvents::onKeyDown(FindName, [this](const QString& key) { return FindName_KeyDown(key); });
    FieldEvents::onKeyDown(FindStudent,
                           [this](const QString& key) { return FindStudent_KeyDown(key); });
    FieldEvents::downIntoList(FindName, FamilyList);
    FieldEvents::downIntoList(FindStudent, ListAccounts);
    FamilyList->SortColumn = [this](int column) { return FamilyList_SortColumn(column); };
    ListAccounts->SortColumn = [this](int column) { return ListAccounts_SortColumn(column); };
    connect(GetData, &QPushButton::clicked, this, &Families::GetData_Action);
    connect(AddFamily, &QPushButton::clicked, this, &Families::AddFamily_Action);
    connect(DeleteFamily, &QPushButton::clicked, this, &Families::DeleteFamily_Action);
    connect(ClearFamily, &QPushButton::clicked, this, &Families::ClearFamily_Action);
    connect(ClearFamily1, &QPushButton::clicked, this, &Families::ClearFamily1_Action);
    connect(BevelButton1, &QPushButton::clicked, this, &Families::BevelButton1_Action);

    // The change signals are connected only after these two calls, so an index change made during
    // them reaches no handler of this window.
    LetterPop_Open();
    LetterPop1_Open();
    connect(LetterPop, &QComboBox::currentIndexChanged, this, &Families::LetterPop_Change);
    connect(LetterPop1, &QComboBox::currentIndexChanged, this, &Families::LetterPop1_Change);
    // Comes last because it fills the lists, whose columns and sorting are set up above.
    Event_Open();
}

// ---- Opening and closing ----------------------------------------------------------------------

void Families::Event_Open()
{
    Code::CenterStage(this);
    // Event_Close turns the menu on again, so every way of closing the window has to pass through
    // closeEvent.
    App().menuOff();
    FamilyList->setHeaderLabels(
        {QStringLiteral("ID"), QStringLiteral("Last"), QStringLiteral("First")});
    // Hidden while it is filled and sorted, so that the rows are not drawn one by one and then
    // moved.
    FamilyList->hide();
    // Read in record order; the list sorts them by name, those of one name in that order.
    store().FamilyDisplay(QStringLiteral("Select rowid,  FamilyID, Last, First FROM Families "
                                         "WHERE FamilyId > 0 Order by rowid"),
                          FamilyList);
    FamilyList->sortItems(1, Qt::AscendingOrder);
    FamilyList->show();
    store().FamDisplayData(QStringLiteral("Select rowid,id, Last, first, last from Students  "
                                          "WHERE ID >0 order by rowid"),
                           ListAccounts);
    ListAccounts->sortItems(1, Qt::AscendingOrder);
    displayCount();
    addNew = true;
    FamilyIDEF->setFocus();
    AddFamily->setEnabled(true);
}

void Families::closeEvent(QCloseEvent* event)
{
    Event_Close();
    event->accept();
}

void Families::Event_Close()
{
    App().MenuOn();
}

void Families::ListAccounts_Open()
{
    ListAccounts->setHeaderLabels(
        {QStringLiteral("ID"), QStringLiteral("Last"), QStringLiteral("First")});
}

void Families::displayCount()
{
    // Counts the families in the table, not the rows of the list, so a search that narrows the
    // list does not lower the figure.
    const qint64 count =
        store().FamilyCount(QStringLiteral("Select rowid,  FamilyID from Families where "
                                           "FamilyID >0"));
    view->setText(QString::number(count) + QStringLiteral(" Records Entered"));
}

void Families::ClearFields()
{
    // Puts the whole form back into the state for adding a family: fields, members, snapshot,
    // loaded number and button caption. These belong together; a caption left on saving, for
    // example, would send the next new family down the save path.
    FamilyIDEF->clear();
    // Stuff locks the number of a loaded family; a new one has to be typed again.
    FamilyIDEF->setReadOnly(false);
    FirstEF->clear();
    LastEf->clear();
    AddressEF->clear();
    // When the box is ticked, the town stays in the form for the next family, which helps when
    // several from one place are entered in a row.
    if (!KeepComon->isChecked()) {
        CityEf->clear();
        StateEF->clear();
        ZipEF->clear();
    }
    for (QLineEdit* field : {PhoneEF, EmailEF, EmailEF1, FamBalEF, IDEnterEF, StatusEF, FamilyPin})
        field->clear();
    StaticDepTotal->clear();
    addNew = true;
    AddFamily->setEnabled(true);
    FamilyIDEF->setFocus();
    OpenFamilyRecord.clear();
    // The snapshot belongs to the family just cleared. Kept, it would make the next comparison run
    // against another family's texts.
    m_opened.reset();
    ListStudents->clear();
    DeleteFamily->setEnabled(false);
    AddFamily->setText(kAdd);
}

void Families::ClearFamily1_Action()
{
    store().syncronizeFamilyID();
    close();
}

bool Families::FamilyList_SortColumn(int column)
{
    return SortableListbox::firstColumnNumeric(FamilyList, column);
}

bool Families::ListAccounts_SortColumn(int column)
{
    return SortableListbox::firstColumnNumeric(ListAccounts, column);
}

void Families::BevelButton1_Action()
{
    // The button's caption is the only record of whether the window is wide. The window is centred
    // again because its width has changed.
    const bool expand = BevelButton1->text() == QLatin1String("Expand");
    resize(expand ? 848 : 609, height());
    BevelButton1->setText(expand ? QStringLiteral("Collapse") : QStringLiteral("Expand"));
    Code::CenterStage(this);
}

// ---- The record form ----------------------------------------------------------------------------

void Families::Stuff()
{
    class App& app = App();
    // Fills the form from the family that App holds, so a store read must have put it there just
    // before.
    FamilyIDEF->setText(app.FamID);
    // The number is the key under which the save writes, so it stays locked until ClearFields
    // unlocks it.
    FamilyIDEF->setReadOnly(true);
    FirstEF->setText(app.FamFirst);
    LastEf->setText(app.FamLast);
    AddressEF->setText(app.FamAddress);
    CityEf->setText(app.FamCity);
    StateEF->setText(app.FamState);
    ZipEF->setText(app.FamZip);
    PhoneEF->setText(app.FamPhone);
    // The part before the separator is the first address and the part after it the second. A
    // stored text without a separator goes whole into the first field and leaves the second empty.
    EmailEF->setText(app.FamEmail.section(kEmailSeparator, 0, 0));
    EmailEF1->setText(app.FamEmail.section(kEmailSeparator, 1, 1));
    // The balance is shown as SDollars gives it, so its text in the form can differ from the
    // stored text. This is one reason why the snapshot keeps the shown texts beside the stored
    // ones.
    FamBalEF->setText(app.SDollars(app.FamBalance));
    FamilyPin->setText(app.FamPIN);
    StaticDepTotal->setText(app.FamDepTotal);
    ListStudents->clear();
    // GetStudentName reads a student into App on each round, so the loop works on its own copy of
    // the member list.
    const QString members = app.FamStudents;
    const int count = Records::memberCount(members);
    for (int i = 2; i <= count + 1; ++i)
        GetStudentName(Records::memberPart(members, i));
    StatusEF->setText(app.FamStatus);
    // GetStudentName moves the focus to the field for adding members, so it is brought back here,
    // after the loop.
    FamilyIDEF->setFocus();
}

void Families::CaptureFields()
{
    // Copies the form into App, where FamilyAdd and FamilySave find it. The name comparison must
    // come before the assignments below, since they overwrite the old name it compares with.
    class App& app = App();
    // The family list shows the new name once the family is stored.
    m_nameChanged = FirstEF->text() != app.FamFirst || LastEf->text() != app.FamLast;
    app.FamID = FamilyIDEF->text();
    app.FamFirst = FirstEF->text();
    app.FamLast = LastEf->text();
    app.FamAddress = AddressEF->text();
    app.FamCity = CityEf->text();
    app.FamState = StateEF->text();
    app.FamZip = ZipEF->text();
    app.FamPhone = PhoneEF->text();
    app.FamPIN = FamilyPin->text();
    // The separator is written even when both fields are empty, so a family without addresses
    // holds the bare separator and not an empty text.
    app.FamEmail = EmailEF->text() + kEmailSeparator + EmailEF1->text();
    app.FamBalance = FamBalEF->text();
    app.FamStatus = StatusEF->text();
    const int rows = ListStudents->topLevelItemCount();
    // A family without members is stored as a count of zero, not as an empty text.
    if (rows == 0) {
        app.FamStudents = QStringLiteral("0:");
        return;
    }
    // The count comes first and each ID ends with a colon: rows 12 and 15 give "2:12:15:". The
    // readers of this text rely on the count to know how many parts follow.
    app.FamStudents = QString::number(rows) + QLatin1Char(':');
    for (int row = 0; row < rows; ++row)
        app.FamStudents += ListStudents->topLevelItem(row)->text(0) + QLatin1Char(':');
}

// ---- Loading, adding and saving
// -------------------------------------------------------------------

void Families::FamilyList_DoubleClick(int row)
{
    if (row < 0)
        return;
    FamilyList->setListIndex(row);
    GetClickedSelection();
}

bool Families::GetClickedSelection()
{
    // Loads the selected family into the form and switches the form to saving. It answers false,
    // with the form untouched, when no row is selected or the program is to quit after the read.
    clickedRow = FamilyList->ListIndex();
    if (clickedRow < 0)
        return false;
    const QString number = FamilyList->Cell(clickedRow, 0);
    store().FamilyGet(number);
    if (App().quitRequested())
        return false;
    // Taken before Stuff, which reads the member students into App and so may change the family
    // texts held there.
    const KVB::FamilyTexts stored = KVB::CurrentFamily();
    Stuff();
    // Two versions are kept. The shown texts tell which fields the user edited; the stored texts
    // tell whether another office has changed the record. A member whose student record is gone is
    // missing from the shown list, and since the snapshot lacks it as well, that alone does not
    // count as an edit.
    m_opened = Opened{stored, formTexts()};
    addNew = false;
    DeleteFamily->setEnabled(true);
    AddFamily->setText(kSave);
    OpenFamilyRecord = number;
    return true;
}

KVB::FamilyTexts Families::formTexts()
{
    // Borrows CaptureFields to get the form's texts in the same shape as the stored ones.
    // CaptureFields overwrites App and m_nameChanged, so both are saved first and put back
    // afterwards.
    const KVB::FamilyTexts held = KVB::CurrentFamily();
    const bool nameChanged = m_nameChanged;
    CaptureFields();
    const KVB::FamilyTexts form = KVB::CurrentFamily();
    KVB::SetCurrentFamily(held);
    m_nameChanged = nameChanged;
    return form;
}

QString Families::typedNumber() const
{
    // Answers the number without leading zeros, or an empty text when the entry is not a whole
    // number above zero. At most 15 characters are taken, which keeps the conversion well within
    // 64 bits.
    const QString text = FamilyIDEF->text();
    if (!Records::isWholeNumber(text) || Money::readNumber(text) <= 0 || text.size() > 15)
        return {};
    return QString::number(text.toLongLong());
}

QString Families::numberTakenBy(const QString& number) const
{
    // Students, families and the history of deleted accounts share one range of numbers, so a new
    // family's number must be free in all of them. The answer is the reason to show, or empty when
    // the number is free.
    switch (store().HolderOfID(number)) {
    case KVB::IDHolder::Student:
        return QStringLiteral("You have already used this ID for a student!");
    case KVB::IDHolder::Family:
        return QStringLiteral("You have already used this ID for another family!");
    case KVB::IDHolder::History:
        return QStringLiteral("This ID still has the history of a deleted account!");
    case KVB::IDHolder::None:
        break;
    }
    return {};
}

bool Families::CheckDupID()
{
    // True means that the number is taken and the user has been told, so callers only need to
    // stop.
    const QString taken = numberTakenBy(FamilyIDEF->text());
    if (taken.isEmpty())
        return false;
    Prompt::beep();
    Prompt::beep();
    Prompt::message(taken);
    FamilyIDEF->setFocus();
    return true;
}

void Families::AddFamily_Action()
{
    // A new family passes three tests in order: number free, status accepted, record stored. The
    // first that fails ends the attempt and the form keeps its entries. InsertNewItem reads the
    // form, so it has to run before ClearFields.
    if (AddFamily->text() == kAdd) {
        const QString number = typedNumber();
        if (number.isEmpty()) {
            Prompt::message(QStringLiteral("Please assign a family ID number."));
            FamilyIDEF->setFocus();
        } else {
            // "012" is family 12 everywhere: in the table, the list and the members.
            FamilyIDEF->setText(number);
            if (!CheckDupID() && CheckStatus() && storeFamily(true)) {
                InsertNewItem();
                ClearFields();
            }
        }
    } else if (AddFamily->text() == kSave && numberIsSet(FamilyIDEF->text())) {
        if (storeFamily(false)) {
            // The row is looked up by number because a search may have refilled the list since the
            // family was loaded; it is -1 when the family is not listed at present.
            const int row = listedFamilyRow(FamilyIDEF->text());
            if (m_nameChanged && row >= 0) {
                FamilyList->setCell(row, 1, LastEf->text());
                FamilyList->setCell(row, 2, FirstEF->text());
            }
            ClearFields();
        }
    }
    DeleteFamily->setEnabled(false);
}

bool Families::storeFamily(bool adding)
{
    class App& app = App();
    KVB& rdb = store();
    const QString number = FamilyIDEF->text();
    KVB::LossSaidByWindow ownWords(rdb);
    // A lost server connection is said once, for the whole save: the form stays as typed.
    const auto lost = [&] {
        // Answers false while the connection stands, so that the callers can report the failure as
        // an ordinary store error instead.
        const DbConnection::Lost how = rdb.RBData->lost();
        if (how == DbConnection::Lost::No)
            return false;
        Prompt::message(KVB::notStoredText(how, QStringLiteral("Family ") + number,
                                           QStringLiteral("saved"),
                                           QStringLiteral("The form is kept as typed: save it "
                                                          "again once the server is back.")),
                        Prompt::Icon::Caution);
        return true;
    };
    StoreTransaction transaction(rdb.RBData.get(), QStringLiteral("StoreFamily"));
    if (!transaction.begun()) {
        if (!lost())
            rdb.CheckError(adding ? QStringLiteral("FamilyAdd") : QStringLiteral("FamilySave"), 0);
        return false;
    }
    // Tested again inside the transaction: another station may have taken the number since.
    if (adding && !numberTakenBy(number).isEmpty()) {
        // Rolled back before the message, so the transaction does not stay open while the user
        // reads it. CheckDupID then looks the number up once more and says who holds it.
        transaction.rollback();
        CheckDupID();
        return false;
    }
    // From here on App holds the form's texts, which both branches below store.
    CaptureFields();
    bool stored = false;
    if (adding) {
        // A new family starts without a note of its own.
        app.FamNote.clear();
        stored = rdb.FamilyAdd();
    } else {
        // Only what the form changed since the family was opened is written, over what it
        // opened: another office's change to another field stays.
        const KVB::FamilyTexts opened = m_opened ? m_opened->stored : KVB::CurrentFamily();
        const KVB::FamilyTexts form = KVB::CurrentFamily();
        std::vector<QString App::*> edited;
        for (size_t i = 0; i < form.size(); ++i) {
            // The form is compared with what it showed on opening, not with the stored text, so a
            // field that is merely displayed differently is not written. If only the phone was
            // retyped, only the phone is in the list. Without a snapshot, each field counts as
            // edited.
            if (!m_opened || form[i] != m_opened->shown[i])
                edited.push_back(KVB::familyProperty(i));
        }
        std::vector<KVB::ChangedMeanwhile> meanwhile;
        switch (rdb.FamilySave(app.FamID, opened, edited, &meanwhile)) {
        case KVB::FiguresSaved::Saved:
            stored = true;
            break;
        // The family was changed elsewhere in the meantime, so nothing is written. The message
        // lists the values that FamilySave put into meanwhile, and the form stays as typed.
        case KVB::FiguresSaved::Stale:
            transaction.rollback();
            Prompt::message(changedMeanwhileText(number, meanwhile), Prompt::Icon::Caution);
            return false;
        // Stored stays false, so the code below ends the save; lost() adds a message there only if
        // the connection has broken too.
        case KVB::FiguresSaved::Missing:
            Prompt::message(QStringLiteral("Family ") + number +
                            QStringLiteral(" was not saved: it is no longer in the data file."));
            break;
        case KVB::FiguresSaved::Failed:
            break;
        }
    }
    // The members are stamped only once the family itself is written, and still inside the
    // transaction, so a failure on one member keeps the family from being committed as well.
    if (!stored || !CheckUpdate()) {
        lost();
        return false;
    }
    if (!transaction.commit()) {
        if (!lost())
            rdb.CheckError(QStringLiteral("StoreFamily"), 99);
        return false;
    }
    return true;
}

bool Families::CheckUpdate()
{
    // Writes the family's number into each listed member, and its address too when the box is
    // ticked. The first failure stops the loop, and storeFamily then returns without committing.
    const bool withAddress = addressetc->isChecked();
    for (int row = 0; row < ListStudents->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* member = ListStudents->topLevelItem(row);
        // Column 1 holds the first name in this list, unlike the other two lists, where it is the
        // last name. A row without one is passed over.
        if (member->text(1).isEmpty())
            continue;
        if (!store().FamilyStampMember(member->text(0), FamilyIDEF->text(), withAddress))
            return false;
    }
    return true;
}

void Families::IDEnterEF_LostFocus()
{
    // Leaving the field adds the typed student to the members. The field is then emptied and,
    // after a number or a Tab, takes the focus back, so several IDs can be typed one after
    // another.
    const QString text = IDEnterEF->text();
    if (text.isEmpty())
        return;
    if (numberIsSet(text)) {
        GetStudentName(text);
        IDEnterEF->setFocus();
    }
    IDEnterEF->clear();
    if (KeyPressed == QStringLiteral("\t"))
        IDEnterEF->setFocus();
}

bool Families::IDEnterEF_KeyDown(const QString& key)
{
    // Kept so that IDEnterEF_LostFocus can tell whether a Tab took the focus away.
    KeyPressed = key;
    return false;
}

void Families::GetData_Action()
{
    class App& app = App();
    const QTreeWidgetItem* member = ListStudents->currentItem();
    // A list can have a current row that is not selected, so both are tested before the row counts
    // as chosen.
    if (!member || !member->isSelected() || !numberIsSet(member->text(0))) {
        Prompt::beep();
        return;
    }
    // The selected member's details replace those in the family's form. The first name is left
    // alone, and nothing is stored until the family is saved.
    store().GetSingleRecord(member->text(0));
    if (app.quitRequested())
        return;
    LastEf->setText(app.Last);
    AddressEF->setText(app.Address);
    CityEf->setText(app.City);
    StateEF->setText(app.ST);
    ZipEF->setText(app.Zip);
    PhoneEF->setText(app.Phone);
    EmailEF->setText(app.email);
    FamBalEF->setText(app.FamBalance);
    FamilyPin->setText(app.PIN);
    StatusEF->setText(app.Status);
}

// ---- Members
// --------------------------------------------------------------------------------------

void Families::ListAccounts_DoubleClick(int row)
{
    class App& app = App();
    const QString id = ListAccounts->Cell(row, 0);
    // The posting-lock row and other accounts at or below 0 never become members.
    if (row < 0 || !numberIsSet(id)) {
        Prompt::beep();
        return;
    }
    ListAccounts->setListIndex(row);
    // Emptied so that the comparison after the read fails when no record was found. Without this,
    // double-clicking the student who was read last would pass even after that student was
    // deleted.
    app.ID.clear();
    store().GetSingleRecord(id);
    // A student deleted since the list was filled leaves the previous student in App.
    if (app.quitRequested() || app.ID != id)
        return;
    if (numberIsSet(FamilyIDEF->text())) {
        if (StuffStudentInfo())
            FindName->clear();
    } else {
        StuffStudentInfo();
    }
}

bool Families::StuffStudentInfo()
{
    class App& app = App();
    // Expects the chosen student in App. With a family number in the form the student only joins
    // the members; without one, a new family is being started and the student's address, contact
    // details and PIN fill the form as well.
    if (numberIsSet(FamilyIDEF->text())) {
        // After the read, this is the family number in the student's own record. A student who has
        // one is refused, so that nobody is entered in two families.
        if (numberIsSet(app.FamID)) {
            Prompt::message(QStringLiteral("This student already has a family assigned. Load the "
                                           "family first."));
            FamilyIDEF->setFocus();
            return false;
        }
        AddStudent();
        return true;
    }
    AddStudent();
    FamilyPin->setText(app.PIN);
    AddressEF->setText(app.Address);
    CityEf->setText(app.City);
    StateEF->setText(app.ST);
    ZipEF->setText(app.Zip);
    EmailEF->setText(app.email);
    StatusEF->setText(app.Status);
    LastEf->setText(app.Last);
    PhoneEF->setText(app.Phone);
    FamilyIDEF->setFocus();
    return true;
}

void Families::AddStudent()
{
    const class App& app = App();
    // Adds the student held in App to the member list. An ID that is not above zero, or one that
    // is already listed, is passed over without a message, so loading the same student twice does
    // no harm.
    if (!numberIsSet(app.ID))
        return;
    for (int row = 0; row < ListStudents->topLevelItemCount(); ++row) {
        if (QString::compare(ListStudents->topLevelItem(row)->text(0), app.ID,
                             Qt::CaseInsensitive) == 0)
            return;
    }
    ListStudents->addTopLevelItem(new QTreeWidgetItem({app.ID, app.First, app.Last}));
}

void Families::GetStudentName(const QString& id)
{
    class App& app = App();
    // The student is counted first because a read that finds nothing leaves the previous student
    // in App, and AddStudent would then work with the wrong one. An unknown ID only beeps.
    const qint64 found = store().CountStudentCursor(
        SqlQuery(QStringLiteral("Select rowid, ID from Students where ID = ?"), {id}));
    if (found <= 0) {
        Prompt::beep();
        Prompt::beep();
        return;
    }
    store().GetSingleRecord(id);
    if (app.quitRequested())
        return;
    AddStudent();
    IDEnterEF->setFocus();
}

void Families::ListStudents_DoubleClick(int row)
{
    if (row < 0) {
        Prompt::beep();
        return;
    }
    // Taking the item out of the list hands its ownership to the caller, so it is deleted here.
    // Only the form has changed so far; the family's stored member list follows with the next
    // save.
    delete ListStudents->takeTopLevelItem(row);
}

void Families::InsertNewItem()
{
    // Finds the place by last name, ignoring case, and goes behind equal names. With Adams, Baker,
    // Baker and Cole listed, a new Baker is put in at row 3, before Cole. This expects the list to
    // be in ascending order of last name.
    const QString last = LastEf->text();
    const QStringList cells{FamilyIDEF->text(), last, FirstEF->text()};
    int at = 0;
    const int rows = int(FamilyList->ListCount());
    while (at < rows && QString::compare(FamilyList->Cell(at, 1), last, Qt::CaseInsensitive) <= 0)
        ++at;
    FamilyList->InsertRow(at, cells);
    displayCount();
}

int Families::listedFamilyRow(const QString& number) const
{
    // The cells are compared as text, so "012" would not find family 12; AddFamily_Action removes
    // leading zeros before a number is stored. The answer is -1 when the family is not in the
    // list.
    for (int row = 0; row < FamilyList->ListCount(); ++row) {
        if (FamilyList->Cell(row, 0) == number)
            return row;
    }
    return -1;
}

// ---- Searches
// ---------------------------------------------------------------------------------------

namespace {
// The refill of a searched list: every row, or those whose last name matches the typed text.
// The text keeps the wildcards "%" and "_" of LIKE: it is a search pattern.
SqlQuery nameSearch(const QString& select, const QString& text)
{
    // The select passed in must not have a condition of its own, as one is added here when there
    // is text to search for.
    if (text.isEmpty())
        return SqlQuery(select + QStringLiteral(" order by Last COLLATE NAMES"));
    // The percent sign makes it a search by beginning: "ad" becomes "ad%" and matches Adams. The
    // text is passed as a bound value, so an apostrophe in a name cannot break the statement.
    return SqlQuery(select + QStringLiteral(" where ") +
                        CaseFold::like(u"Last", CaseFold::Pattern::AsTyped) +
                        QStringLiteral(" order by Last COLLATE NAMES"),
                    {text + QLatin1Char('%')});
}
} // namespace

bool Families::FindName_KeyDown(const QString& key)
{
    // Refills the list for a given text; TypeAhead gets it as a callback along with the key, and
    // the table is read anew on each call.
    const auto fill = [this](const QString& text) {
        store().FamilyDisplay(
            nameSearch(QStringLiteral("Select rowid, FamilyID, Last, First from Families"), text),
            FamilyList);
    };
    return TypeAhead::KeyDown(FindName, key, fill, [this] { FindName->setFocus(); });
}

bool Families::FindStudent_KeyDown(const QString& key)
{
    const auto fill = [this](const QString& text) {
        // As the family search, the text keeps the wildcards of LIKE.
        store().FamDisplayData(
            NameIndex::Search{text, NameIndex::Field::Last, CaseFold::Pattern::AsTyped},
            ListAccounts);
    };
    return TypeAhead::KeyDown(FindStudent, key, fill, [this] { FindStudent->setFocus(); });
}

// ---- Deleting
// ---------------------------------------------------------------------------------------

void Families::DeleteFamily_Action()
{
    class App& app = App();
    KVB& rdb = store();
    if (OpenFamilyRecord.isEmpty()) {
        Prompt::beep();
        return;
    }
    // The deletion goes by the number of the loaded family. The form's fields are used only in the
    // question to the user.
    const QString number = OpenFamilyRecord;
    const QString cr = GeneralUtils::CR();
    // Its pending deposits would be posted to an account that is gone.
    const qint64 pending = rdb.PendingCount(QStringLiteral("F") + number);
    // A negative count is not an answer, so the family is not deleted on the strength of it.
    if (pending < 0)
        return;
    if (pending > 0) {
        Prompt::message(QStringLiteral("Family ") + number + QStringLiteral(" has ") +
                            QString::number(pending) +
                            QStringLiteral(" pending entries that are not posted yet. Post them "
                                           "with their report, or take them back, before "
                                           "deleting the family."),
                        Prompt::Icon::Caution);
        return;
    }
    const QString question = QStringLiteral("You are about to delete the record ") + cr +
                             FamilyIDEF->text() + QLatin1Char(' ') + FirstEF->text() +
                             QLatin1Char(' ') + LastEf->text() + cr;
    // Only the delete button's own caption goes on; any other answer leaves everything as it is.
    if (GeneralUtils::AnswerDlg(question, QString(), QStringLiteral("No"), kDeleteNow) !=
        kDeleteNow)
        return;
    // Asked of the store now, because the form shows the balance as it was when the family was
    // loaded and postings may have changed it since. A balance other than zero needs a second
    // confirmation.
    const std::optional<Money::Cents> balance = rdb.FamilyBalanceNow(number);
    if (balance && *balance != 0 &&
        GeneralUtils::AnswerDlg(QStringLiteral("Family ") + number +
                                    QStringLiteral(" has a balance of ") + Money::text(*balance) +
                                    QStringLiteral(". The balance is deleted with the family.") +
                                    cr + QStringLiteral("Delete the family anyway?"),
                                QString(), QStringLiteral("No"), kDeleteNow) != kDeleteNow)
        return;

    {
        // The members first, while their family still exists, then the family: all or none.
        StoreTransaction deletion(rdb.RBData.get(), QStringLiteral("DeleteFamily"));
        // Carries the result through the steps: once it is false, the loop ends and neither the
        // family's deletion nor the commit is reached.
        bool ok = deletion.begun();
        for (int row = 0; ok && row < ListStudents->topLevelItemCount(); ++row) {
            const QTreeWidgetItem* member = ListStudents->topLevelItem(row);
            if (member->text(1).isEmpty() || !numberIsSet(member->text(0)))
                continue;
            // The box decides what becomes of the members: their records are deleted with the
            // family, or they are kept and FamSetToZero is called for each.
            if (RemoveStudents->isChecked()) {
                app.FamID = number;
                ok = rdb.DeleteRecord(member->text(0)) && !app.quitRequested();
            } else {
                ok = rdb.FamSetToZero(member->text(0));
            }
        }
        // Each step reports its own failure; only the commit is left to report here.
        if (!ok || !rdb.FamilyDelete(number))
            return;
        if (!deletion.commit()) {
            rdb.CheckError(QStringLiteral("FamilyDelete"), 2);
            return;
        }
    }
    FamilyList->RemoveRow(listedFamilyRow(number));
    ClearFields();
    // A search may have left only the deleted family in the list. The families are then read
    // again, so the user is not left with an empty list while others exist.
    if (FamilyList->ListCount() == 0)
        rdb.FamilyDisplay(QStringLiteral("Select rowid,* from families where FamilyID > 0"),
                          FamilyList);
}

// ---- Letters and e-mail
// -------------------------------------------------------------------------------

void Families::fillLetterPop(QComboBox* pop)
{
    // While this flag is set, chooseLetter ignores index changes, so filling the menu is not taken
    // for a choice by the user.
    class App& app = App();
    app.WindowOpening = true;
    if (store().DBLoadLetterPop(pop))
        app.WindowOpening = false;
}

void Families::LetterPop_Change()
{
    chooseLetter(LetterPop, true);
}

void Families::LetterPop1_Change()
{
    App().EmailFromDataWnd = true;
    chooseLetter(LetterPop1, false);
}

void Families::chooseLetter(QComboBox* pop, bool email)
{
    class App& app = App();
    // Going back to the first item after a choice raises no second hand-off.
    if (app.WindowOpening || m_choosingLetter || pop->currentIndex() <= 0)
        return;
    m_choosingLetter = true;
    // The number and name come from the form as it stands, including edits that are not saved yet.
    const QString id = FamilyIDEF->text();
    const QString name = FirstEF->text() + QLatin1Char(' ') + LastEf->text();
    // For e-mail, the recipient rows are built from both address fields; for a printed letter
    // there is one row with an empty address.
    EmailWizard::AccountHandOff(
        QStringLiteral("Families"), email,
        email ? EmailWizard::familyEmailRows(id, name, EmailEF->text(), EmailEF1->text())
              : QList<EmailWizard::Recipient>{{id, name, QString()}},
        pop->currentText());
    // Back to the first entry so that the same letter can be chosen again: the signal comes only
    // when the index changes. The chosen text is read above, before this reset.
    pop->setCurrentIndex(0);
    m_choosingLetter = false;
}
