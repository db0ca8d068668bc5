/*
 * Deletes pending meal or deposit entries of the kind picked in a popup. The table kChoices both
 * fills the popup and decides what the button does: PushButton1_Action looks for the row whose
 * text equals the selected one. The opening prompt is not in the table, so pressing the button
 * with it selected deletes nothing. The result shows in StaticText2 until the pointer leaves the
 * popup, and closing the window turns App's menu back on.
 */
#include "tools/ClearMeals.h"

#include "app/App.h"
#include "common/Prompt.h"
#include "common/WindowAccess.h"
#include "store/KVB.h"
#include "tools/PostingLock.h"

#include <QEvent>

namespace {
// The item text is both what the user sees and the key the button searches by, so it has to differ
// from row to row: the search stops at the first match.
struct Choice {
    const char* item;
    const char* kind;   // nullptr: every kind
    const char* status; // shown after the clear of a single kind
};
const Choice kChoices[] = {
    {"Clear Lunch", "L", "Lunch File Cleared!!"},
    {"Clear Breakfast", "B", "Breakfast File Cleared!!"},
    {"Clear Snack", "S", "Snack File Cleared!!"},
    {"Clear Deposit", "D", "Deposit File Cleared!!"},
    {"Clear All Meals And Deposits", nullptr, nullptr},
};

// Geneva 10 as the layout was drawn: ten points at 72 dots an inch, so the explanation ends
// above the choice that sits over its lower part. Any sans font stands in for Geneva.
QFont geneva10()
{
    QFont font(QStringLiteral("Geneva"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(10);
    return font;
}
} // namespace

ClearMeals::ClearMeals()
    : WorkDialog(QStringLiteral("Clear Meals/Deposit"), QSize(300, 300), MinimizeMaximize)
{
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(0xE6, 0xE6, 0xE6));
    setPalette(grey);
    setAutoFillBackground(true);

    StaticText1 = new QLabel(Prompt::displayText(explanationText()), this);
    StaticText1->setGeometry(20, 14, 265, 202);
    StaticText1->setWordWrap(true);
    StaticText1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StaticText1->setFont(geneva10());
    PopupMenu1 = new QComboBox(this);
    // The popup lies over the lower part of the explanation, whose label runs from 14 to 216 while
    // the popup starts at 164. Being created later, it is drawn on top and gets the clicks.
    PopupMenu1->setGeometry(35, 164, 217, 20);
    PopupMenu1->setFont(geneva10());
    Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Cancel->setGeometry(211, 253, 69, 20);
    Cancel->setFont(geneva10());
    PushButton1 = new QPushButton(QStringLiteral("Clear Selection"), this);
    PushButton1->setGeometry(35, 253, 146, 20);
    PushButton1->setFont(geneva10());
    // With auto-default off on both buttons, focus cannot make the clearing button the default.
    // Return stays with Cancel, so a stray key press closes the window instead of deleting
    // entries.
    PushButton1->setAutoDefault(false);
    Cancel->setAutoDefault(false);
    Cancel->setDefault(true);
    StaticText2 = new QLabel(this);
    StaticText2->setGeometry(35, 196, 245, 51);
    QFont status = StaticText2->font();
    status.setPointSize(12);
    StaticText2->setFont(status);
    PictureButton1 = new EHPictureButton(this);
    PictureButton1->setGeometry(8, 273, 19, 19);
    WindowAccess::name({{PopupMenu1, "File type"}});

    // QComboBox has no signal for the pointer leaving it, so the event is caught by a filter.
    PopupMenu1->installEventFilter(this);
    connect(Cancel, &QPushButton::clicked, this, &ClearMeals::Cancel_Action);
    connect(PushButton1, &QPushButton::clicked, this, &ClearMeals::PushButton1_Action);
    PopupMenu1_Open();
}

QString ClearMeals::explanationText()
{
    return QStringLiteral(
               "In this section you may clear a meal file or a deposit file that has not yet been "
               "posted. This process will give you a clean slate to begin re-entering new "
               "information for meals or deposit. The use of this feature is intended for when "
               "you feel you have made a major mess of things and wish to start a particular "
               "process from scratch. It is advised that you make a backup before continuing "
               "with this process.") +
           QStringLiteral("\r\n\r\n") +
           QStringLiteral("Choose an option and press \"CLEAR\" to continue.");
}

// Emptying the popup first lets this run again without doubling the rows. Index 0 is the prompt,
// so no kind is chosen until the user picks one.
void ClearMeals::PopupMenu1_Open()
{
    PopupMenu1->clear();
    PopupMenu1->addItem(QStringLiteral("Choose a file type to clear"));
    for (const Choice& choice : kChoices)
        PopupMenu1->addItem(QString::fromLatin1(choice.item));
    PopupMenu1->setCurrentIndex(0);
}

void ClearMeals::PopupMenu1_MouseExit()
{
    StaticText2->setText(QString());
}

// The Leave event is noticed here but not consumed; the popup still gets it.
bool ClearMeals::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PopupMenu1 && event->type() == QEvent::Leave)
        PopupMenu1_MouseExit();
    return WorkDialog::eventFilter(watched, event);
}

void ClearMeals::Cancel_Action()
{
    close();
}

void ClearMeals::PushButton1_Action()
{
    KVB* store = App().RDB.get();
    if (!store)
        return;
    // With "Clear Snack" selected, the loop passes the lunch and breakfast rows, matches the third
    // and calls MealDelete with "S". A refusal by the posting lock leaves the loop before any
    // delete.
    const QString selected = PopupMenu1->currentText();
    for (const Choice& choice : kChoices) {
        if (selected != QLatin1String(choice.item))
            continue;
        // Entries a running report is posting are never pulled from under it.
        if (PostingLock::refuses())
            break;
        // A null kind must not reach fromLatin1 as if it were a code; it leads to MealDeleteAll,
        // which is marked by two beeps and no status text.
        if (choice.kind) {
            // The status and the sound say only what really happened.
            if (store->MealDelete(QString::fromLatin1(choice.kind))) {
                StaticText2->setText(QString::fromLatin1(choice.status));
                Prompt::beep();
            }
        } else if (store->MealDeleteAll()) {
            Prompt::beep();
            Prompt::beep();
        }
        break;
    }
    // Runs after a clear, a failed clear, a refusal and an unmatched prompt alike, since each of
    // these leaves the loop normally.
    store->CountMealType();
}

void ClearMeals::Event_Close()
{
    App().MenuOn();
}
