/*
 * Looks up one family and writes an edited balance back, provided the stored one has not moved
 * meanwhile. SearchEdit_Action gets the family through App's fields and keeps its ID and raw
 * balance in m_family and m_loadedBalance. SaveEdit_Action works from those two, so retyping the
 * ID field without a new search does not redirect the save. The default button follows the steps:
 * Search at first, Save once a family is loaded, and Search again after a write.
 */
#include "tools/EditFamilyBal.h"

#include "app/App.h"
#include "common/Money.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "store/KVB.h"
#include "tools/PostingLock.h"

EditFamilyBal::EditFamilyBal()
    : WorkDialog(QStringLiteral("Edit Family Balance"), QSize(253, 197), MinimizeMaximize)
{
    EditID = new QLabel(this);
    EditID->setGeometry(12, 52, 237, 22);
    EditID->setAlignment(Qt::AlignCenter);
    SearchEdit = new QPushButton(QStringLiteral("Search"), this);
    SearchEdit->setGeometry(180, 20, 60, 20);
    EditField1 = new QLineEdit(this);
    EditField1->setGeometry(122, 20, 52, 22);
    SaveEdit = new QPushButton(QStringLiteral("Save"), this);
    SaveEdit->setGeometry(106, 136, 60, 20);
    StaticText9 = new QLabel(QStringLiteral("Balance"), this);
    StaticText9->setGeometry(37, 89, 57, 16);
    StaticText9->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    EditBalance = new QLineEdit(this);
    EditBalance->setGeometry(106, 88, 71, 22);
    PictureButton1 = new EHPictureButton(this);
    PictureButton1->setGeometry(8, 168, 19, 19);
    Label1 = new QLabel(QStringLiteral("Enter Account ID"), this);
    Label1->setGeometry(12, 21, 102, 16);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The default button is moved by hand between these two, so focus must not move it as well.
    for (QPushButton* button : {SearchEdit, SaveEdit})
        button->setAutoDefault(false);
    tabOrder({SearchEdit, EditField1, SaveEdit, EditBalance});

    connect(SearchEdit, &QPushButton::clicked, this, &EditFamilyBal::SearchEdit_Action);
    connect(SaveEdit, &QPushButton::clicked, this, &EditFamilyBal::SaveEdit_Action);
    Event_Open();
}

void EditFamilyBal::Event_Open()
{
    Code::CenterStage(this);
    // Ready for a family's ID: typed at once, Return searches.
    SearchEdit->setDefault(true);
    EditField1->setFocus();
}

void EditFamilyBal::Event_Close()
{
    App().MenuOn();
}

// Emptying m_family also disarms Save, which beeps and stops when no family is loaded.
void EditFamilyBal::clearForm()
{
    EditBalance->clear();
    EditField1->clear();
    EditID->clear();
    m_family.clear();
    m_loadedBalance.clear();
}

void EditFamilyBal::SearchEdit_Action()
{
    class App& app = App();
    if (!app.RDB)
        return;
    app.RDB->FamilyGet(EditField1->text());
    EditID->setText(app.FamID + QLatin1Char(' ') + app.FamFirst + QLatin1Char(' ') + app.FamLast);
    // The stored text is kept before App's copy is rewritten in fixed form. Save hands this raw
    // text back to the store for comparison, where the reformatted one might not match.
    const QString stored = app.FamBalance;
    app.FamBalance = Money::fixedText(Money::toCents(stored));
    EditBalance->setText(app.FamBalance);
    // An ID that reads as 0 is taken as no family found. The fields filled just above are wiped
    // again, together with any family loaded earlier.
    if (Money::readNumber(app.FamID) == 0) {
        clearForm();
        Prompt::beep();
        return;
    }
    m_family = app.FamID;
    m_loadedBalance = stored;
    SearchEdit->setDefault(false);
    SaveEdit->setDefault(true);
}

void EditFamilyBal::SaveEdit_Action()
{
    class App& app = App();
    if (!app.RDB)
        return;
    // No family on the form: nothing to save for anyone.
    if (m_family.isEmpty()) {
        Prompt::beep();
        return;
    }
    // Rebuilds the text Search put in the field, so an untouched field compares equal. The
    // comparison is by text, not amount: if the field showed 12.50, typing 12.5 counts as a
    // change.
    const QString shown = Money::fixedText(Money::toCents(m_loadedBalance));
    const QString typed = EditBalance->text();
    const bool changed = typed != shown;
    // An untouched balance skips this test, since its text came from fixedText and not from the
    // user.
    if (changed && !Money::parseAmount(typed)) {
        Prompt::message(QStringLiteral("Type the balance as dollars and cents, such as 12.50 or "
                                       "-3.25, without commas. Nothing was saved."),
                        Prompt::Icon::Caution);
        EditBalance->setFocus();
        return;
    }
    if (PostingLock::refuses())
        return;
    const QString balance = changed ? typed : shown;
    QString stored;
    // The store gets the balance as it was loaded along with the new one, and fills `stored` for
    // the Stale message. Every outcome but Written returns with the form as it stands, so the
    // typed amount is still there to read.
    switch (app.RDB->FamilyBalanceSave(m_family, m_loadedBalance, balance, changed, &stored)) {
    case KVB::BalanceWrite::Written:
        break;
    case KVB::BalanceWrite::Stale:
        Prompt::message(QStringLiteral("The balance of family ") + m_family +
                            QStringLiteral(" changed to ") +
                            Money::fixedText(Money::toCents(stored)) +
                            QStringLiteral(" after it was looked up. Nothing was saved. Search "
                                           "again and repeat the change."),
                        Prompt::Icon::Caution);
        return;
    case KVB::BalanceWrite::Missing:
        Prompt::message(QStringLiteral("Family ") + m_family +
                            QStringLiteral(" is no longer on file. Nothing was saved."),
                        Prompt::Icon::Caution);
        return;
    case KVB::BalanceWrite::Failed:
        // The store has shown the database error; nothing was written.
        return;
    }
    // The current family in App follows its saved balance when it is this family.
    if (app.FamID == m_family)
        app.FamBalance = balance;
    // Has to follow the update of App above, which still needs m_family.
    clearForm();
    EditField1->setFocus();
    SaveEdit->setDefault(false);
    SearchEdit->setDefault(true);
}
