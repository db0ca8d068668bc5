/*
 * Works out, in whole cents, how much of the cash tendered goes to an account and hands that to
 * the register through Lunch::TakeChange. The register fills in the charges and the account from
 * outside; Accept, GiveChange and KeepAll then all lead to MakeMessage, which reads the typed cash
 * and picks the deposit. The dialog ends either hidden, to be given out again by shared(), or
 * closed, which saves its position and deletes it.
 */
#include "register/WndMakeChange.h"

#include "app/App.h"
#include "common/FieldEvents.h"
#include "common/GeneralUtils.h"
#include "common/Money.h"
#include "common/PlatformControls.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "common/RegisterControls.h"
#include "common/TypedFigure.h"
#include "common/Windows.h"
#include "register/Design.h"
#include "register/Lunch.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// An existing dialog is returned as it stands, perhaps hidden, so a caller that needs it seen has
// to show it, as Lunch::ShowChange does.
WndMakeChange* WndMakeChange::shared()
{
    if (WndMakeChange* open = Windows::find<WndMakeChange>())
        return open;
    auto* made = new WndMakeChange;
    made->show();
    return made;
}

WndMakeChange::WndMakeChange()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowMinimizeButtonHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("WndMakeChange"));
    setWindowTitle(QStringLiteral("Make Change"));
    setFixedSize(233, 195);
    Windows::add(this);

    const QFont system = Design::font(QStringLiteral("System"), 12);
    const QFont geneva = Design::font(QStringLiteral("Geneva"), 10);
    const auto label = [&](const char* objectName, const QRect& place, const char* text,
                           const QFont& font) {
        auto* made = new QLabel(QString::fromLatin1(text), this);
        made->setObjectName(QString::fromLatin1(objectName));
        made->setGeometry(place);
        made->setFont(font);
        return made;
    };
    name = label("name", {23, 23, 185, 16}, "Label:", system);
    StaticText2 = label("StaticText2", {18, 53, 79, 16}, "Total Charges", geneva);
    Charges = label("Charges", {111, 53, 82, 16}, "Amount", system);
    StaticText1 = label("StaticText1", {18, 87, 91, 16}, "Cash Tendered", geneva);
    Tendered = new QLineEdit(this);
    Tendered->setObjectName(QStringLiteral("Tendered"));
    Tendered->setGeometry(111, 83, 80, 22);
    Tendered->setFont(geneva);
    const auto push = [&](const char* objectName, const QRect& place, const char* text) {
        auto* made = new QPushButton(QString::fromLatin1(text), this);
        made->setObjectName(QString::fromLatin1(objectName));
        made->setGeometry(place);
        made->setFont(geneva);
        return made;
    };
    exit1 = push("exit1", {18, 117, 89, 20}, "Clear/Exit");
    Accept = push("Accept", {119, 117, 89, 20}, "Accept");
    // A plain QWidget lacks QDialog's handling of the Return key, so this alone does not make
    // Return press Accept; the FieldEvents call below is needed for that.
    Accept->setDefault(true);
    GiveChange = push("GiveChange", {18, 143, 89, 20}, "GiveChange");
    KeepAll = push("KeepAll", {119, 143, 89, 20}, "KeepAll");
    PictureButton1 = new EHPictureButton(this);
    PictureButton1->setObjectName(QStringLiteral("PictureButton1"));
    PictureButton1->setGeometry(8, 170, 19, 19);

    connect(exit1, &QPushButton::clicked, this, &WndMakeChange::exit1_Action);
    connect(Accept, &QPushButton::clicked, this, &WndMakeChange::Accept_Action);
    connect(GiveChange, &QPushButton::clicked, this, &WndMakeChange::GiveChange_Action);
    connect(KeepAll, &QPushButton::clicked, this, &WndMakeChange::KeepAll_Action);
    // Return presses Accept; there is no cancel button, so Escape does nothing.
    FieldEvents::setDefaultButton(this, Accept);
    Event_Open();
}

void WndMakeChange::Event_Open()
{
    const class App& app = App();
    QZM::MoveToSaved(this, app.WndMakeChangeL, app.WndMakeChangeT);
    // Accept goes by this setting; GiveChange and KeepAll put their own choice over it before they
    // call MakeMessage.
    TempGiveChange = app.FlagGiveChange;
    // Centred where the screen allows; the kept place stays only on an axis that is too small.
    Code::CenterStage(this);
}

// Runs on a close, not when the dialog is hidden. The position is kept in App as text, where
// Event_Open of the next dialog reads it.
void WndMakeChange::Event_Close()
{
    class App& app = App();
    app.WndMakeChangeT = QString::number(y());
    app.WndMakeChangeL = QString::number(x());
    app.WhichWindow = 0;
}

void WndMakeChange::closeEvent(QCloseEvent* event)
{
    Event_Close();
    event->accept();
    // Closed: the next use makes a fresh dialog.
    Windows::remove(this);
}

// Hiding sends no close event: the dialog stays registered with its fields and account, and its
// position is not saved.
void WndMakeChange::exit1_Action()
{
    hide();
}

void WndMakeChange::Accept_Action()
{
    MakeMessage();
}

void WndMakeChange::GiveChange_Action()
{
    TempGiveChange = true;
    MakeMessage();
}

void WndMakeChange::KeepAll_Action()
{
    TempGiveChange = false;
    MakeMessage();
}

void WndMakeChange::MakeMessage()
{
    // A dialog the register never filled has no charges and no account to pay for.
    Lunch* lunch = Windows::find<Lunch>();
    if (m_account.isEmpty() || !lunch) {
        Prompt::beep();
        return;
    }
    class App& app = App();
    // The cash is read whole, as the deposit window reads money, or refused: nothing of the
    // register changes until it is. Nothing typed is no cash.
    const QString typed = Tendered->text().trimmed();
    // No value means text that cannot be read as money. An empty field gives a real 0 instead, so
    // it passes the refusal below and is judged against the charges.
    const std::optional<Money::Cents> read =
        typed.isEmpty() ? std::optional<Money::Cents>(0) : TypedFigure::money(typed);
    if (!read) {
        Prompt::message(TypedFigure::notMoney(typed, QStringLiteral("cash tendered")),
                        Prompt::Icon::Caution);
        Tendered->setFocus();
        Tendered->selectAll();
        return;
    }
    const QString cr = GeneralUtils::CR();
    const QString charges = Charges->text();
    const QString tendered = Money::text(*read);
    const Money::Cents owed = Money::toCents(charges);
    const Money::Cents paid = *read;
    QString deposit;
    QString message = QStringLiteral("Money Tendered: ") + tendered + cr +
                      QStringLiteral("Transaction Amount: ") + charges + cr;
    // With 3.50 charged and 5.00 tendered, giving change deposits 3.50 and names 1.50 as change;
    // keeping all deposits the whole 5.00.
    if (TempGiveChange) {
        message += QStringLiteral("CHANGE: ") + Money::text(paid - owed);
        deposit = charges;
    } else {
        message += QStringLiteral("NO CHANGE GIVEN ! ! !");
        deposit = tendered;
    }
    // Overrides both choices above: with 2.00 tendered for 3.50, giving change would deposit 3.50
    // and name a change of -1.50, so the deposit becomes the 2.00 received. An exact payment is
    // not short.
    const bool shortPaid = paid < owed;
    if (shortPaid) {
        deposit = tendered;
        message = QStringLiteral("All money was deposited.") + cr +
                  QStringLiteral("Press CLEAR to start over.");
    }
    // The register takes the cash only for the account the charges were shown for.
    if (!lunch->TakeChange(m_account, deposit, message))
        return;
    // Reached only once the register has taken the deposit; a refusal leaves the dialog open. The
    // reset keeps one entry's button choice from carrying over when a hidden dialog is used again.
    TempGiveChange = app.FlagGiveChange;
    if (shortPaid) {
        Prompt::message(QStringLiteral("Not enough money was submitted to pay for the meal!! All "
                                       "money will be deposited!!"));
        hide();
    } else {
        // Closing also sets off this dialog's deletion, so the lines after it use only the local
        // lunch and no member.
        close();
    }
    // The cashier goes on scanning: the keyboard goes back to the register's entry field.
    lunch->activateWindow();
    lunch->EnterID->setFocus();
}
