// The letter writer's templates: choosing one from the menu, saving the editor as a new
// template or over the loaded one, clearing the editor and removing a template.

#include "mail/EmailWizard.h"

#include "app/App.h"
#include "common/PlatformControls.h"
#include "common/Prompt.h"
#include "mail/LetterMerge.h"
#include "store/KVB.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTextEdit>

namespace {
// Moves a letter template between the store, the shared App() fields and the editor. Loading runs
// DBGetLetter(), which fills App(), then StuffLetter(), which copies that into the editor; saving
// runs GetFields() the other way before the store is called. The number in LetterID decides
// whether a save adds or overwrites, and whether a template can be removed.
KVB& store()
{
    return *App().RDB;
}
} // namespace

void EmailWizard::LetterPop_Change()
{
    // Going back to the resting row after a choice is not a choice.
    if (m_loadingTemplate)
        return;
    const int row = LetterPop->currentIndex();
    // Row 0 is the resting row, and -1 means that the menu has no current row.
    if (row <= 0) {
        StepLetter->hide();
        return;
    }
    StepLetter->show();
    if (store().DBGetLetter(LetterPop->currentText())) {
        StuffLetter();
        Save->show();
        TurnOnEmail();
    } else {
        Prompt::message(QStringLiteral("Could not retrieve letter."));
        Clear();
    }
    // Without the flag, a change signalled by setCurrentIndex(0) would run this method again and
    // hide StepLetter, which was just shown.
    m_loadingTemplate = true;
    LetterPop->setCurrentIndex(0);
    m_loadingTemplate = false;
}

void EmailWizard::GetFields()
{
    class App& app = App();
    app.subject = Subject->text();
    app.Letter = letterText();
    app.LetterID = LetterID->text();
}

// Neither store call is handed the text, so GetFields() has to come first. A failed save returns
// before Clear(), which leaves the typed letter in the editor for another try.
void EmailWizard::Save_Action()
{
    GetFields();
    const QString id = App().LetterID.toString();
    if (LetterMerge::leadingWhole(id) == 0) {
        if (!store().DBAddLetter()) {
            Prompt::message(QStringLiteral("TEMPLATE WAS NOT SAVED."));
            return;
        }
        Prompt::message(QStringLiteral("New template is saved."));
        store().DBLoadLetterPop(LetterPop);
        TurnOnEmail();
        Clear();
        return;
    }
    if (!store().DBSaveLetter(id)) {
        Prompt::message(QStringLiteral("TEMPLATE WAS NOT SAVED."));
        return;
    }
    Prompt::message(QStringLiteral("Template was saved."));
    store().DBLoadLetterPop(LetterPop);
    Clear();
}

// Stepping or sending may have hidden Save, and a new template typed now needs it.
void EmailWizard::Clealrl_Action()
{
    Clear();
    Save->show();
}

// Empties only the editor; the values in App() stay until the next load or save.
void EmailWizard::Clear()
{
    Letter->clear();
    LetterID->clear();
    Subject->clear();
    TurnOffEmail();
}

void EmailWizard::StuffLetter()
{
    const class App& app = App();
    Subject->setText(app.subject);
    LetterID->setText(app.LetterID.toString());
    setLetterText(app.Letter);
}

void EmailWizard::RemoveTemplate_Action()
{
    Save->show();
    // Only a positive id can be removed: "12" leads to the question, "0" just beeps.
    if (LetterMerge::leadingWhole(LetterID->text()) <= 0) {
        Prompt::beep();
        return;
    }
    Prompt::Question question;
    question.icon = Prompt::Icon::Caution;
    question.message = QStringLiteral("You are about to remove the active letter template?");
    question.explanation = QStringLiteral("I");
    question.defaultCaption = QStringLiteral("Remove");
    question.cancelCaption = QStringLiteral("-");
    if (Prompt::question(question) != Prompt::Choice::Default)
        return;
    store().DBRemoveLetter(LetterID->text(), LetterPop);
    Clear();
}

// Uses the same test as RemoveTemplate_Action(), so the button shows only when there is an id to
// remove.
void EmailWizard::LetterID_TextChange()
{
    RemoveTemplate->setVisible(LetterMerge::leadingWhole(LetterID->text()) > 0);
}
