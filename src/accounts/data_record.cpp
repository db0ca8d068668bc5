// The Account Manager's record side: the form to and from App's current student, the checks,
// the save and the add with their history rows, the list's upkeep after them, deletion and
// the photo.

#include "accounts/Data.h"

#include "accounts/ChangedMeanwhile.h"
#include "app/App.h"
#include "common/BoundedFile.h"
#include "common/Dates.h"
#include "common/FileTypes.h"
#include "common/Money.h"
#include "common/Prompt.h"
#include "common/TextControls.h"
#include "store/KVB.h"
#include "store/StoreTransaction.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QFileInfo>
#include <stdexcept>

namespace {

KVB& store()
{
    return *App().RDB;
}

const QString kAddCaption = QStringLiteral("Add New Record");
const QStringList kStatusCodes = {"F", "R", "R2", "P1", "P2", "P3", "A", "AG", "CG", "X"};

void beepTwice()
{
    Prompt::beep();
    Prompt::beep();
}

bool sameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A family's balance as the form shows it: "$12.50", "-$3.25", "$.00".
QString familyBalanceText(const QString& amount)
{
    const Money::Cents cents = Money::toCents(amount);
    return (cents < 0 ? QStringLiteral("-$") : QStringLiteral("$")) +
           Money::text(cents < 0 ? -cents : cents);
}

// Another office's changes to the account, in the form's own words: the field's caption and
// its value as the form shows it.
QString changedMeanwhileText(const QString& id, const std::vector<KVB::ChangedMeanwhile>& changed)
{
    static const QHash<QString, QString> captions{
        {QStringLiteral("Address"), QStringLiteral("Address")},
        {QStringLiteral("Block_Activity"), QStringLiteral("Block Activity")},
        {QStringLiteral("City"), QStringLiteral("City")},
        {QStringLiteral("First"), QStringLiteral("First name")},
        {QStringLiteral("Last"), QStringLiteral("Last name")},
        {QStringLiteral("Note"), QStringLiteral("Notes")},
        {QStringLiteral("Phone"), QStringLiteral("Phone")},
        {QStringLiteral("State"), QStringLiteral("State")},
        {QStringLiteral("Status"), QStringLiteral("Status")},
        {QStringLiteral("Teacher"), QStringLiteral("Class")},
        {QStringLiteral("Track"), QStringLiteral("Track")},
        {QStringLiteral("Zip"), QStringLiteral("Zip")},
        {QStringLiteral("FamilyID"), QStringLiteral("Family ID")},
        {QStringLiteral("Email"), QStringLiteral("Email")},
        {QStringLiteral("Pin"), QStringLiteral("PIN")},
        {QStringLiteral("Grade"), QStringLiteral("Grade")},
        {QStringLiteral("EnrollmentDate"), QStringLiteral("Enrollment Date")},
        {QStringLiteral("BirthDate"), QStringLiteral("Birth Date")},
        {QStringLiteral("Balance"), QStringLiteral("Account Balance")},
    };
    std::vector<ChangedMeanwhile::Field> fields;
    for (const KVB::ChangedMeanwhile& c : changed) {
        QString now = c.now;
        if (c.column == QLatin1String("Block_Activity")) {
            // The blocked items by name, as the boxes read.
            const QStringList blocks = c.now.split(QLatin1Char('*'));
            const char* const names[] = {"Lunch", "Breakfast", "A la Carte", "Milk"};
            QStringList blocked;
            for (int n = 0; n < 4; ++n) {
                if (blocks.value(n) == QLatin1String("1"))
                    blocked << QLatin1String(names[n]);
            }
            now = blocked.isEmpty() ? QStringLiteral("nothing blocked")
                                    : blocked.join(QStringLiteral(", ")) +
                                          QStringLiteral(" blocked");
        }
        fields.push_back({captions.value(c.column, c.column), now});
    }
    return ChangedMeanwhile::text(QStringLiteral("account ") + id, QStringLiteral("account"),
                                  fields);
}

QPixmap shown(const QImage& picture)
{
    return picture.isNull() ? QPixmap() : QPixmap::fromImage(picture);
}

} // namespace

// ---- Record and form --------------------------------------------------------------------------

void Data::FillFields()
{
    class App& app = App();
    const QStringList blocks = app.Blocked.split(QLatin1Char('*'));
    QCheckBox* const boxes[] = {Block_Lunch, Block_Breakfast, Block_Ala, Block_Milk};
    for (int n = 0; n < 4; ++n)
        boxes[n]->setChecked(blocks.value(n) == QLatin1String("1"));

    Loaded loaded{app.ID,    app.Status,  app.Teacher, app.Extra, app.Marked, app.Deposit_Total,
                  app.FamID, app.Balance, {},          KVB::CurrentAccount()};
    const auto figure = [&loaded](QLabel* label, const QString& value, bool money) {
        const QString text = money ? App().SDollars(value) : value;
        label->setText(text);
        loaded.figures.append({label, {text, value}});
    };
    figure(Ala_Carte, app.Ala_Carte, true);
    figure(Snacks, app.Snacks, false);
    figure(Breakfasts, app.Breakfasts, false);
    figure(Lunches, app.Lunches, false);
    figure(Milks, app.Milks, false);
    Deposit_Total->setText(app.SDollars(app.Deposit_Total));
    figure(Last_Deposit, app.Last_Deposit, true);
    figure(Last_Deposit_Date, app.Last_Deposit_Date, false);
    figure(Last_Transaction_Date, app.Last_Transaction_Date, false);
    figure(Balance, app.Balance, true);
    Zip->setText(app.Zip);
    ST->setText(app.ST);
    City->setText(app.City);
    EFFamilyID->setText(app.FamID);
    Address->setText(app.Address);
    Track->setText(app.Track);
    Teacher->setCurrentText(app.Teacher);
    Grade->setCurrentText(app.Grade);
    Status->setText(app.Status);
    Phone->setText(app.Phone);
    Last->setText(app.Last);
    First->setText(app.First);
    email->setText(app.email);
    PIN->setText(app.PIN);
    ID->setText(app.ID);
    OpenRecord = ID->text();
    APicture->setBackdrop(shown(app.pict));
    showWrapped(EFNotes, app.Notes);
    m_loaded = std::move(loaded);
    ID->setReadOnly(true);

    if (Money::readNumber(app.FamID) > 0)
        store().FamilyGet(app.FamID);
    // A family ID naming no family (the store then empties App.FamID) shows no family rather
    // than the one loaded before.
    if (Money::readNumber(app.FamID) > 0) {
        FamBal->setText(familyBalanceText(app.FamBalance));
        Siblings->show();
        PopulateSiblings();
    } else {
        FamBal->clear();
        Siblings->hide();
    }
    ShowTrack();
    BtnApplicaiton->setText(store().ApplicationButtonUpdate(app.ID));
    EnrollmentDate->SetDate(app.EnrollmentDate);
    BirthDate->SetDate(app.Birthdate);
    m_loaded->shown = formTexts();
}

KVB::AccountTexts Data::formTexts()
{
    // Read through UnloadFields, so that the form's own way of giving a value (four block
    // flags for none stored, a family of 0 for none) is no change; App keeps what it held.
    class App& app = App();
    const KVB::AccountTexts held = KVB::CurrentAccount();
    const QImage picture = app.pict;
    const bool readOnly = ID->isReadOnly();
    UnloadFields();
    const KVB::AccountTexts form = KVB::CurrentAccount();
    KVB::SetCurrentAccount(held);
    app.pict = picture;
    ID->setReadOnly(readOnly);
    return form;
}

void Data::UnloadFields()
{
    class App& app = App();
    QString blocked;
    for (const QCheckBox* box : {Block_Lunch, Block_Breakfast, Block_Ala, Block_Milk})
        blocked += box->isChecked() ? QStringLiteral("1*") : QStringLiteral("0*");
    app.Blocked = blocked;

    // The figures cannot be typed: one still showing what was loaded hands back the value it
    // was loaded from, so "12.50" shown for a stored 12.5 is no change to the store.
    const auto figure = [this](QLabel* label) {
        if (m_loaded) {
            for (const auto& [shownBy, texts] : m_loaded->figures) {
                if (shownBy == label && texts.first == label->text())
                    return texts.second;
            }
        }
        return label->text();
    };
    app.Ala_Carte = figure(Ala_Carte);
    app.Snacks = figure(Snacks);
    app.Breakfasts = figure(Breakfasts);
    app.Lunches = figure(Lunches);
    app.Milks = figure(Milks);
    app.Last_Deposit = figure(Last_Deposit);
    app.Last_Deposit_Date = figure(Last_Deposit_Date);
    app.Last_Transaction_Date = figure(Last_Transaction_Date);
    app.Balance = figure(Balance);
    app.Zip = Zip->text();
    app.ST = ST->text();
    app.City = City->text();
    app.Address = Address->text();
    app.Track = Track->text();
    app.Teacher = Teacher->currentText();
    app.Grade = Grade->currentText();
    app.Status = Status->text();
    app.Phone = Phone->text();
    app.Last = Last->text();
    app.First = First->text();
    app.email = email->text();
    app.PIN = PIN->text();
    app.ID = ID->text();
    app.pict = APicture->Backdrop().toImage();
    app.Notes = EFNotes->toPlainText();
    app.FamID = EFFamilyID->text().isEmpty() ? QStringLiteral("0") : EFFamilyID->text();
    // Columns the form does not show keep what this window loaded (nothing for a new one).
    app.Extra = m_loaded ? m_loaded->extra : QString();
    app.Marked = m_loaded ? m_loaded->marked : QString();
    app.Deposit_Total = m_loaded ? m_loaded->depositTotal : QString();
    ID->setReadOnly(false);
    app.EnrollmentDate = EnrollmentDate->GetDate();
    app.Birthdate = BirthDate->GetDate();
}

// ---- Checks -----------------------------------------------------------------------------------

bool Data::CheckSave()
{
    return !firstUnfit();
}

std::optional<Data::Unfit> Data::firstUnfit() const
{
    if (Money::readNumber(ID->text()) <= 0)
        return Unfit{ID, QStringLiteral("ID must be a number above 0.")};
    if (Last->text().isEmpty())
        return Unfit{Last, QStringLiteral("Last is empty: type the last name.")};
    if (First->text().isEmpty())
        return Unfit{First, QStringLiteral("First is empty: type the first name.")};
    if (Teacher->currentText().isEmpty()) {
        // A new data file offers no class until its classes are entered.
        if (Teacher->count() == 0)
            return Unfit{Teacher, QStringLiteral("Class is empty: type the class. The list offers "
                                                 "none until the classes are entered on the "
                                                 "Teachers page of Preferences.")};
        return Unfit{Teacher, QStringLiteral("Class is empty: choose a class or type one.")};
    }
    if (!kStatusCodes.contains(Status->text().toUpper()))
        return Unfit{Status, QStringLiteral("Status must be one of ") +
                                 kStatusCodes.mid(0, kStatusCodes.size() - 1).join(u", ") +
                                 QStringLiteral(" or ") + kStatusCodes.last() + QLatin1Char('.')};
    return std::nullopt;
}

void Data::refuseUnfit(const QString& words, const Unfit& unfit)
{
    beepTwice();
    Prompt::message(words + QChar(13) + unfit.need + QChar(13) +
                    QStringLiteral("PLEASE TRY AGAIN!!!"));
    unfit.field->setFocus();
}

bool Data::checkDupID()
{
    const auto refuse = [this](const QString& text) {
        beepTwice();
        Prompt::message(text);
        ID->setFocus();
        return true;
    };
    switch (store().HolderOfID(ID->text())) {
    case KVB::IDHolder::Student:
        return refuse(QStringLiteral("You have already used this ID for another student!"));
    case KVB::IDHolder::Family:
        return refuse(QStringLiteral("You have already used this ID for a family!"));
    case KVB::IDHolder::History:
        return refuse(QStringLiteral("This ID still has the history of a deleted account!"));
    case KVB::IDHolder::None:
        break;
    }
    return false;
}

// ---- Saving and adding --------------------------------------------------------------------------

void Data::SaveNew_Action()
{
    if (SaveNew->text() == kAddCaption) {
        if (checkDupID())
            return;
        AddNew();
    } else {
        saveOpenAccount();
    }
}

void Data::AddNew()
{
    const bool taken = checkDupID();
    Status->setText(Status->text().toUpper());
    if (taken)
        return;
    if (const std::optional<Unfit> unfit = firstUnfit()) {
        refuseUnfit(QStringLiteral("There is an error in our data entry. All fields labeled in "
                                   "BLUE must be entered correctly."),
                    *unfit);
        return;
    }
    // A new account: nothing another window loaded into App comes along.
    m_loaded.reset();
    UnloadFields();
    KVB& rdb = store();
    KVB::LossSaidByWindow ownWords(rdb);
    KVB::OutcomeSaidByWindow outcomeSaid(rdb);
    // The account and its photo are stored together or not at all; an ID another station
    // took since the check makes the insert fail, and that student keeps its photo.
    StoreTransaction transaction(rdb.RBData.get(), QStringLiteral("AddAccount"));
    Outcome outcome =
        transaction.begun() ? rdb.AddRecord() : rdb.failure(QStringLiteral("AddAccount"), 0);
    if (outcome && !CurrentImage.isEmpty())
        outcome = rdb.AddImage(ID->text(), CurrentImage);
    if (outcome && !transaction.commit())
        outcome = rdb.failure(QStringLiteral("AddAccount"), 1);
    if (!outcome) {
        transaction.rollback();
        if (outcome.lost() != DbConnection::Lost::No) {
            outcomeSaid.take();
            Prompt::message(KVB::notStoredText(outcome.lost(),
                                               QStringLiteral("The account ") + ID->text(),
                                               QStringLiteral("added"),
                                               QStringLiteral("The form is kept.")),
                            Prompt::Icon::Caution);
            return;
        }
        // Another office added this ID since it was checked: said as the check says it.
        if (outcome.constraintFailed()) {
            outcomeSaid.take();
            if (checkDupID())
                return;
        }
        outcomeSaid.sayNotDone(QStringLiteral("The account ") + ID->text() +
                                   QStringLiteral(" was not added. The form is kept: check the "
                                                  "ID and press Add New Record again."),
                               outcome);
        return;
    }
    CurrentImage.clear();
    InsertNewItem();
    ClearData();
    ID->setFocus();
    TurnOnEntry();
}

void Data::saveOpenAccount()
{
    if (const std::optional<Unfit> unfit = firstUnfit()) {
        refuseUnfit(QStringLiteral("There is an error in data entry. All fields labeled in BLUE "
                                   "must be entered correctly."),
                    *unfit);
        return;
    }
    Status->setText(Status->text().toUpper());
    class App& app = App();
    KVB& rdb = store();
    const Loaded was = m_loaded.value_or(Loaded{});
    const QString name = Last->text() + QStringLiteral(", ") + First->text();
    const QString today = Dates::sqlDate(Dates::today());
    const auto history = [&](const QString& kind, const QString& value) {
        return rdb.AddHistoryRecord(was.id, name, kind, value, QString(), today, QString(),
                                    QString(), 0, QString());
    };
    KVB::LossSaidByWindow ownWords(rdb);
    KVB::OutcomeSaidByWindow outcomeSaid(rdb);
    // History rows, the account and its pending photo: all of them or none.
    StoreTransaction transaction(rdb.RBData.get(), QStringLiteral("SaveAccount"));
    bool saved = transaction.begun() && !OpenRecord.isEmpty();
    if (saved && !sameText(was.status, Status->text()))
        saved = history(QStringLiteral("Change Status"), Status->text());
    if (saved && !sameText(was.teacher, Teacher->currentText()))
        saved = history(QStringLiteral("CT"), Teacher->currentText());
    // Only what the form changed is written, over what it opened: another office's change to
    // another field stays, and one to the same field leaves the whole save unstored.
    std::vector<KVB::ChangedMeanwhile> meanwhile;
    if (saved) {
        UnloadFields();
        app.ID = was.id;
        if (m_loaded) {
            // What the form changed: its fields as they read now against how they read when the
            // account was opened.
            const KVB::AccountTexts form = KVB::CurrentAccount();
            std::vector<QString App::*> edited;
            for (size_t i = 0; i < form.size(); ++i) {
                if (form[i] != m_loaded->shown[i])
                    edited.push_back(KVB::accountProperty(i));
            }
            saved = rdb.SaveOpenRecord(OpenRecord, m_loaded->opened, edited, &meanwhile) ==
                    KVB::FiguresSaved::Saved;
        } else {
            saved = rdb.SaveOpenRecord(OpenRecord);
        }
    }
    if (saved && !CurrentImage.isEmpty())
        saved = bool(rdb.AddImage(ID->text(), CurrentImage));
    if (saved && !transaction.commit()) {
        saved = false;
        rdb.say(rdb.failure(QStringLiteral("SaveAccount"), 1));
    }
    if (!saved) {
        const DbConnection::Lost lost = rdb.RBData->lost();
        transaction.rollback();

        // The account stays on the form as it was typed, still open for saving.
        ID->setReadOnly(!OpenRecord.isEmpty());
        if (lost != DbConnection::Lost::No || !meanwhile.empty())
            outcomeSaid.take();
        if (!meanwhile.empty())
            Prompt::message(changedMeanwhileText(OpenRecord, meanwhile), Prompt::Icon::Caution);
        else if (lost == DbConnection::Lost::No)
            outcomeSaid.sayNotDone(QStringLiteral("The account ") + OpenRecord +
                                   QStringLiteral(" was not saved: nothing of it was changed."));
        else
            Prompt::message(
                KVB::notStoredText(lost, QStringLiteral("The account ") + OpenRecord,
                                   QStringLiteral("saved"),
                                   QStringLiteral("The form is kept as typed: press Save again "
                                                  "once the server is back.")),
                Prompt::Icon::Caution);
        return;
    }
    CurrentImage.clear();
    UpdateListAccounts();
    PopulateTeacher();
    OpenRecord.clear();
    TurnOnEntry();
    ID->setFocus();
    ID->setReadOnly(false);
}

// ---- The list after a change ------------------------------------------------------------------

void Data::InsertNewItem()
{
    const QString last = Last->text();
    const QStringList cells{ID->text(), last, First->text()};
    qint64 at = 0;
    const qint64 rows = ListAccounts->ListCount();
    while (at < rows && ListAccounts->Cell(at, 1).compare(last, Qt::CaseInsensitive) <= 0)
        ++at;
    ListAccounts->InsertRow(int(at), cells);
}

void Data::UpdateListAccounts()
{
    // The saved account's row, found by its ID: the list may have been filled again or the
    // account opened from its family since the double-click.
    const QString id = OpenRecord;
    ListAccounts->RemoveRowsWhere(
        [this, &id](qint64 row) { return !id.isEmpty() && ListAccounts->Cell(row, 0) == id; });
    InsertNewItem();
    ClearData();
}

bool Data::GetClickedSelection(qint64 row)
{
    store().GetSingleRecord(ListAccounts->Cell(row, 0));
    FillFields();
    ListAccounts->setListIndex(0);
    return true;
}

void Data::ShowSingleRecord()
{
    if (ListAccounts->ListCount() != 1)
        return;
    ClickedRow = 0;
    GetClickedSelection(0);
    ShowRate();
    ShowTrack();
}

// ---- Clearing and deleting --------------------------------------------------------------------

void Data::ClearNew_Action()
{
    ClearData();
    TurnOnEntry();
}

void Data::Delete_Action()
{
    if (ID->text().isEmpty())
        return;
    KVB& rdb = store();
    // ID 0 and below are the program's own rows (the posting lock), never a student.
    if (Money::readNumber(OpenRecord) <= 0) {
        Prompt::beep();
        return;
    }
    // A meal or deposit waiting to be posted would be lost with the account.
    if (rdb.PendingCount(OpenRecord) != 0) {
        Prompt::message(QStringLiteral("The record ") + OpenRecord +
                            QStringLiteral(" has meals or deposits waiting to be posted. Post "
                                           "or delete them before deleting the record."),
                        Prompt::Icon::Caution);
        return;
    }
    QString explanation = QStringLiteral("Deleting this record keeps its history and removes the "
                                         "student from a family record if one exists.");
    const QString balance = m_loaded ? m_loaded->balance : QString();
    if (Money::toCents(balance) != 0)
        explanation += QStringLiteral(" Its balance of ") + App().SDollars(balance) +
                       QStringLiteral(" goes with it.");
    Prompt::Question question;
    question.icon = Prompt::Icon::Caution;
    question.message = QStringLiteral("You are about to delete the record ") + QChar(13) +
                       ID->text() + QLatin1Char(' ') + First->text() + QLatin1Char(' ') +
                       Last->text() + QChar(13);
    question.explanation = explanation;
    question.defaultCaption = QStringLiteral("Delete Record");
    question.cancelCaption = QStringLiteral("-");
    if (Prompt::question(question) != Prompt::Choice::Default)
        return;

    // The store takes the student out of the family this window loaded, whatever another
    // window has put in App since.
    App().FamID = m_loaded ? m_loaded->famID : QString();
    const QString id = ID->text();
    if (rdb.DeleteRecord(OpenRecord, KVB::WithHistory::Keep)) {
        ListAccounts->RemoveRowsWhere(
            [this, &id](qint64 row) { return ListAccounts->Cell(row, 0) == id; });
    }
    ClearData();
    TurnOnEntry();
    OpenRecord.clear();
    if (ListAccounts->ListCount() == 0)
        rdb.DisplayData(SqlQuery(QStringLiteral("SELECT ID, Last, First FROM Students WHERE "
                                                "ID > 0")),
                        ListAccounts, View);
}

// ---- The photo --------------------------------------------------------------------------------

bool Data::isOfferedPicture(const QByteArray& bytes)
{
    const auto starts = [&bytes](const char* magic, qsizetype size, qsizetype at = 0) {
        return bytes.size() >= at + size && bytes.mid(at, size) == QByteArray(magic, size);
    };
    return starts("\xFF\xD8\xFF", 3)                   // JPEG
           || starts("BM", 2)                          // BMP
           || starts("II*\0", 4) || starts("MM\0*", 4) // TIFF
           || starts("\0\0\0\x0CjP  \r\n\x87\n", 12)   // JPEG 2000
           || starts("\xFF\x4F\xFF\x51", 4)            // JPEG 2000 code stream
           || starts("\0\x11\x02\xFF", 4, 522) || starts("\x11\x01", 2, 522); // PICT 2, 1
}

QImage Data::LoadImage()
{
    const QString path = Prompt::openFile({QStringLiteral("Get Picture"), QString(),
                                           FileTypes::filter(FileTypes::ImageTypes()), QString()});
    if (path.isEmpty())
        return QImage();
    // Only a plain file is read (a pipe would never end), and only a picture of a size a photo
    // has is kept: the bytes go into the data file as they are, and other stations show them.
    const BoundedFile::Read file = BoundedFile::readGiven(path, kMaxPhotoBytes);
    const bool tooLarge = file.state == BoundedFile::State::Refused && QFileInfo(path).isFile();
    if (file.state != BoundedFile::State::Read && !tooLarge) {
        Prompt::message(file.refusal.isEmpty()
                            ? QStringLiteral("The picture file could not be read.")
                            : file.refusal,
                        Prompt::Icon::Caution);
        throw std::runtime_error("unreadable picture");
    }
    const QByteArray& bytes = file.bytes;
    if (tooLarge || !isOfferedPicture(bytes)) {
        Prompt::message(QStringLiteral("This file cannot be a student's photo. Choose a JPEG, "
                                       "BMP, PICT, JPEG 2000 or TIFF picture of at most 8 MB."),
                        Prompt::Icon::Caution);
        throw std::runtime_error("not a photo");
    }
    CurrentImage = bytes;
    return QImage::fromData(bytes);
}

void Data::GetPicture_Action()
{
    try {
        App().pict = LoadImage();
    } catch (const std::runtime_error&) {
        return; // told; the well and the pending photo stay as they were
    }
    APicture->setBackdrop(shown(App().pict));
}

void Data::ClearPic_Action()
{
    APicture->setBackdrop(QPixmap());
    CurrentImage.clear();
    // Only the photo of the account that is open: an ID typed for a new account may be
    // another student's, whose photo must not go.
    if (SaveNew->text() != kAddCaption && Money::readNumber(OpenRecord) > 0)
        store().DeletePicture(OpenRecord);
}

bool Data::APicture_DropObject(const QString& file)
{
    static const QStringList kDropped = {"bmp", "gif", "jpg", "jpeg"};
    if (file.isEmpty() || !kDropped.contains(QFileInfo(file).suffix().toLower()))
        return false;
    APicture->setBackdrop(QPixmap(file));
    return true;
}

namespace {
// The first file of a drag, or nothing when the drag carries no local file.
QString draggedFile(const QMimeData* data)
{
    if (!data || !data->hasUrls() || data->urls().isEmpty())
        return QString();
    return data->urls().first().toLocalFile();
}
} // namespace

bool Data::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == APicture && event->type() == QEvent::DragEnter) {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        static const QStringList kDropped = {"bmp", "gif", "jpg", "jpeg"};
        const QString file = draggedFile(drag->mimeData());
        if (!file.isEmpty() && kDropped.contains(QFileInfo(file).suffix().toLower()))
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    if (watched == APicture && event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        if (APicture_DropObject(draggedFile(drop->mimeData())))
            drop->acceptProposedAction();
        return true;
    }
    return ElasticWindow::eventFilter(watched, event);
}
