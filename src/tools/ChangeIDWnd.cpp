/*
 * Gives a student account a new number from two typed fields. Key presses in both fields come
 * through eventFilter: Tab in OldID looks the account up and shows its name, while a key in NewID
 * decides whether Save is visible. The lookup is for the eye alone, since Save_Action reads both
 * fields again. It checks in turn the posting lock, the form of both numbers, that the old one is
 * a student's and that the new one is free. The store's ChangeAccountID comes last, and the form
 * is emptied only when it succeeds.
 */
#include "tools/ChangeIDWnd.h"

#include "app/App.h"
#include "common/GeneralUtils.h"
#include "common/Prompt.h"
#include "store/KVB.h"
#include "tools/PostingLock.h"

#include <QCoreApplication>
#include <algorithm>
#include <optional>
#include <QKeyEvent>

namespace {
const QString kNoName = QStringLiteral("Account Holder Name");

// The key of a key press as the handlers compare it: Tab as character 9.
QString keyText(const QKeyEvent& key)
{
    // Tab is recognised by its key code, so OldID_KeyDown does not depend on the text the event
    // happens to carry.
    if (key.key() == Qt::Key_Tab)
        return QStringLiteral("\t");
    return key.text();
}

// An ID as typed, when it is a whole number above 0, in its plain decimal form ("007" is 7).
std::optional<QString> accountNumber(const QString& typed)
{
    // The digit test is stricter than toLongLong, which would also take a sign or surrounding
    // spaces: "+7" and " 7" are turned away here.
    if (typed.isEmpty() ||
        !std::all_of(typed.begin(), typed.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    bool ok = false;
    // A run of digits too long for 64 bits leaves ok false; "000" converts well but then fails the
    // test for a number above 0.
    const qint64 number = typed.toLongLong(&ok);
    if (!ok || number <= 0)
        return std::nullopt;
    return QString::number(number);
}
} // namespace

ChangeIDWnd::ChangeIDWnd() : WorkDialog(QStringLiteral("Change ID"), QSize(600, 400), Minimize)
{
    Label1 = new QLabel(Prompt::displayText(warningText()), this);
    Label1->setGeometry(42, 14, 517, 163);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    OldID = new QLineEdit(this);
    OldID->setGeometry(51, 223, 80, 22);
    Label2 = new QLabel(QStringLiteral("Enter ID to be changed and press the TAB key."), this);
    Label2->setGeometry(51, 197, 298, 20);
    AccountName = new QLabel(kNoName, this);
    AccountName->setGeometry(147, 223, 292, 20);
    Label3 = new QLabel(QStringLiteral("Enter new ID in the field below."), this);
    Label3->setGeometry(51, 257, 298, 20);
    NewID = new QLineEdit(this);
    NewID->setGeometry(51, 289, 80, 22);
    Save = new BevelButton(QStringLiteral("Save New ID"), this);
    Save->setGeometry(158, 289, 153, 22);
    // Without focus of its own the button is passed over by Tab, and a click on it leaves the
    // cursor in the field.
    Save->setFocusPolicy(Qt::NoFocus);
    Save->hide();
    PictureButton1 = new EHPictureButton(this);
    PictureButton1->setGeometry(11, 371, 19, 19);
    setTabOrder(OldID, NewID);

    OldID->installEventFilter(this);
    NewID->installEventFilter(this);
    connect(Save, &QPushButton::clicked, this, &ChangeIDWnd::Save_Action);
    OldID->setFocus();
}

QString ChangeIDWnd::warningText()
{
    const QString breakLine = QStringLiteral("\r\n");
    return QStringLiteral(
               "Changing student ID numbers should only be performed after some thought. ID "
               "numbers are linked to histories and meals that haven't been posted. Although we "
               "make every attempt to change things proberly please only perform this task after "
               "posting all meals and deposits. ") +
           breakLine + breakLine +
           QStringLiteral("After changing an ID, check family accounts to make sure they are "
                          "linked properly to the new student ID. Also check history under with "
                          "the new ID number.") +
           breakLine + breakLine +
           QStringLiteral("As always, only perform this task after making a complete backup.");
}

// While m_passingKey is set, the key is one this filter has itself sent to NewID, and it goes
// straight through. Without the flag the filter would catch its own event again and never end.
bool ChangeIDWnd::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || m_passingKey)
        return WorkDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (watched == OldID)
        return OldID_KeyDown(keyText(*key));
    if (watched == NewID) {
        // The field takes the key first: the button follows what the field then holds.
        m_passingKey = true;
        QCoreApplication::sendEvent(NewID, event);
        m_passingKey = false;
        // NewID has already handled the key, so the filter answers true below whatever
        // NewID_KeyDown returns; passing the event on would type the character twice.
        NewID_KeyDown(keyText(*key));
        return true;
    }
    return WorkDialog::eventFilter(watched, event);
}

// A key other than Tab may change the number, so the name shown for the earlier one is wiped until
// the next Tab.
bool ChangeIDWnd::OldID_KeyDown(const QString& key)
{
    if (key != QLatin1String("\t")) {
        AccountName->setText(QString());
        return false;
    }
    class App& app = App();
    // The lookup's answer is read from App's First and Last. They are emptied first so that, with
    // no store open, the label does not show the name of an account used earlier.
    app.First.clear();
    app.Last.clear();
    if (app.RDB)
        app.RDB->GetSingleRecord(OldID->text());
    AccountName->setText(app.First + QLatin1Char(' ') + app.Last);
    return false;
}

bool ChangeIDWnd::NewID_KeyDown(const QString& /*key*/)
{
    // Works on the text after the key has taken effect, so deleting the last character hides Save
    // again.
    Save->setVisible(!NewID->text().isEmpty());
    return false;
}

void ChangeIDWnd::Save_Action()
{
    KVB* store = App().RDB.get();
    if (!store || PostingLock::refuses())
        return;
    // Both numbers go on in plain form, so "0042" is checked and changed as "42". An empty
    // optional covers every kind of unusable input with one message.
    const std::optional<QString> oldID = accountNumber(OldID->text());
    const std::optional<QString> newID = accountNumber(NewID->text());
    if (!oldID || !newID) {
        Prompt::message(QStringLiteral("Check IDs and try again."));
        return;
    }
    if (!store->isaStudent(oldID->toLongLong())) {
        Prompt::message(QStringLiteral("No account has the ID ") + *oldID +
                        QStringLiteral(". Check IDs and try again."));
        OldID->setFocus();
        return;
    }
    // A family's number or a deleted account's history would be merged into this account.
    const KVB::IDHolder holder = store->HolderOfID(*newID);
    // Any holder at all blocks the change. The family and history cases add a second line that
    // explains the clash; other holders get the heading alone.
    if (holder != KVB::IDHolder::None) {
        QString text = QStringLiteral("Duplicate ID Number!!");
        if (holder == KVB::IDHolder::Family)
            text +=
                GeneralUtils::CR() + QStringLiteral("You have already used this ID for a family!");
        else if (holder == KVB::IDHolder::History)
            text += GeneralUtils::CR() +
                    QStringLiteral("This ID still has the history of a deleted account!");
        Prompt::message(text);
        OldID->setFocus();
        return;
    }
    // All of it or none: the store has reported a failure, and the IDs stay for another try.
    if (!store->ChangeAccountID(*oldID, *newID))
        return;
    OldID->clear();
    NewID->clear();
    AccountName->setText(kNoName);
}
