#include "register/WndMakeChange.h"

#include "app/App.h"
#include "common/Money.h"
#include "common/PlatformControls.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "common/Windows.h"
#include "register/Design.h"
#include "register/Lunch.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// The register's labels break lines with a line feed.
const QChar kLineBreak(QLatin1Char('\n'));
} // namespace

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
    StaticText1 = label("StaticText1", {18, 87, 79, 16}, "Cash Tendered", geneva);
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
    // Return in the amount presses the default button.
    connect(Tendered, &QLineEdit::returnPressed, this, &WndMakeChange::Accept_Action);
    Event_Open();
}

void WndMakeChange::Event_Open()
{
    TempGiveChange = App().FlagGiveChange;
    Code::CenterStage(this);
}

void WndMakeChange::closeEvent(QCloseEvent* event)
{
    event->accept();
    // Closed: the next use makes a fresh dialog.
    Windows::remove(this);
}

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
    class App& app = App();
    // The cash belongs to the account the charges were shown for: with that account gone
    // from the register, nothing is written.
    Lunch* lunch = Windows::find<Lunch>();
    if (!lunch || m_account.isEmpty() || lunch->ID->text() != m_account) {
        Prompt::message(QStringLiteral("The register no longer shows the account this change was "
                                       "made for. Nothing was deposited; make change again for "
                                       "the account on screen."),
                        Prompt::Icon::Caution);
        return;
    }
    const QString charges = Charges->text();
    const QString tendered = app.SDollars(Tendered->text());
    QString message = QStringLiteral("Money Tendered: ") + tendered + kLineBreak +
                      QStringLiteral("Transaction Amount: ") + charges + kLineBreak;
    if (TempGiveChange) {
        message += QStringLiteral("CHANGE: ") +
                   Money::text(Money::toCents(tendered) - Money::toCents(charges));
        lunch->Dep->setText(charges);
    } else {
        message += QStringLiteral("NO CHANGE GIVEN ! ! !");
        lunch->Dep->setText(tendered);
    }
    lunch->Warning->setText(message);
    TempGiveChange = app.FlagGiveChange;
    if (Money::readNumber(tendered) < Money::readNumber(charges)) {
        lunch->Dep->setText(tendered);
        lunch->Warning->setText(QStringLiteral("All money was deposited.") + kLineBreak +
                                QStringLiteral("Press CLEAR to start over."));
        Prompt::message(QStringLiteral("Not enough money was submitted to pay for the meal!! All "
                                       "money will be deposited!!"));
        hide();
        return;
    }
    close();
}
