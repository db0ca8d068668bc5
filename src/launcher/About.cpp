#include "launcher/About.h"

#include "app/App.h"
#include "app/Menu.h"
#include "launcher/AboutMenus.h"
#include "common/QZM.h"

#include <QCloseEvent>
#include <QPointer>
#include <QVBoxLayout>

About* About::instance()
{
    static QPointer<About> window;
    if (!window)
        window = new About;
    return window;
}

About::About()
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Platewell 2022"));
    setMenuBar(Menu::create(this));

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    const auto label = [&](QLabel*& field, int pointSize) {
        field = new QLabel(central);
        QFont font = field->font();
        font.setPointSize(pointSize);
        field->setFont(font);
        field->setAlignment(Qt::AlignCenter);
        column->addWidget(field);
    };
    label(Registered, 18);
    label(schooladdrs, 12);
    label(csz, 12);
    label(phone, 12);
    column->addStretch();
    label(master, 11);
    label(Type, 11);
    label(Version, 10);
    setCentralWidget(central);
    resize(640, 420);

    // controls the menu enabling reads
    const auto button = [this](QPushButton*& field, const char* caption) {
        field = new QPushButton(QString::fromLatin1(caption), this);
        field->setVisible(false);
    };
    button(FamilyManagerBtn, "Family Manager");
    button(LunchRptBtn, "Lunch Report");
    button(BreakfastRptBtn, "Breakfast Report");
    button(SnackRptBtn, "Snack Report");
    button(DepositRptBtn, "Deposit Report");
    button(PreferencesBtn, "Preferences");
    // The launcher's own menu handlers and enabling rules.
    AboutMenus::AddMenuHandlers(this);

    SIPTimer = new QTimer(this);
    SIPTimer->setInterval(600000);
    connect(SIPTimer, &QTimer::timeout, this, &About::SIPInfoUpdate);

    // Opening: build label, centred, marked open, mode label.
    class App& app = App();
    Version->setText(app.Version);
    Code::CenterStage(this);
    app.LastReportFlag = false;
    app.HelloOpen = true;
    Type->setText(app.postgres ? QStringLiteral("Multi-User") : QStringLiteral("Single-User"));
}

void About::SIPTimerCheck()
{
    if (App().SIPAutoCheck) {
        SIPInfoUpdate();
        SIPTimer->start();
    } else {
        SIPTimer->stop();
    }
}

void About::SIPInfoUpdate() {}

void About::closeEvent(QCloseEvent* event)
{
    SIPTimer->stop();
    App().WhichWindow = 0;
    App().HelloOpen = false;
    event->accept();
    App().quit(0);
}
