/*
 * Builds and runs the launcher window: task buttons over a backdrop, from which the working
 * windows open, and the timers and thread behind the online-payment count. A task button hides the
 * other windows, records the current-window code where openTask is given one, and has WorkWindows
 * show its window; a click on the launcher itself uses that code to bring the window back. The
 * payment count goes from SIPInfoUpdate through the one-shot SIPLoadButton timer to SIPThread,
 * which leaves its result in SIPCount for SIPBtnUpdate to show. Closing takes the working windows
 * first, then the payment timers and thread, and only then quits the program.
 */
#include "launcher/About.h"

#include "app/App.h"
#include "app/Menu.h"
#include "common/Dates.h"
#include "common/Keyboard.h"
#include "common/Paths.h"
#include "common/Money.h"
#include "common/Pictures.h"
#include "common/Progress.h"
#include "common/Prompt.h"
#include "launcher/AboutMenus.h"
#include "mail/UploadCURL.h"
#include "reports/DepositReport.h"
#include "tools/SIPPayments.h"
#include "common/QZM.h"
#include "common/Windows.h"
#include "app/WorkWindows.h"
#include "store/KVB.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QLayout>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>

namespace {
// The fixed size in pixels. The boxes in CreateControls are absolute positions inside it and do
// not follow a change here: Registered ends at 574 + 296 = 870 of the 878 across, Version at 575 +
// 54 = 629 of the 630 down.
constexpr int kWidth = 878;
constexpr int kHeight = 630;

// The working windows by current-window code.
const char* windowOfCode(qint64 code)
{
    // A code without a case, 0 among them, gives nullptr, and ShowWindowOfCode then opens nothing.
    // A new code passed to openTask needs its case here too, or a click on the launcher cannot
    // bring that window back.
    switch (code) {
    case 1:
        return "Lunch";
    case 2:
        return "Data";
    case 5:
        return "PrefsWnd";
    case 8:
        return "Deposit";
    case 9:
        return "DepositReport";
    case 10:
        return "MealReport";
    case 12:
        return "Lists";
    case 13:
        return "History";
    default:
        return nullptr;
    }
}

// Both ways to a window by name, the task buttons and the current-window code, come through here,
// so they ask WorkWindows for it in the same way.
QWidget* obtain(const char* className)
{
    return WorkWindows::fetch(QLatin1String(className));
}

// Set on Canvas1, so it reaches the buttons that taskButton makes there, and not PictureButton1,
// whose parent is the content widget. The selectors go by class name: renaming BevelButton without
// changing this text would lose the look with no compile error.
const char* const kButtonStyle =
    "BevelButton { color: black; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
    "stop:0 #fdfdfd, stop:1 #d4d9df); border: 1px solid #6f7b88; border-radius: 2px; "
    "padding: 0px; }"
    "BevelButton:pressed { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
    "stop:0 #c4cbd3, stop:1 #e9edf1); }"
    // The button the keyboard is on stands out, as on the desktop's own windows: its yellow
    // frame, not the program's frame for other buttons (no outline).
    "BevelButton:focus { border: 2px solid #f5b400; outline: none; }"
    "BevelButton:disabled { color: #8d949b; background: #c9ced4; border-color: #8d98a4; }";
} // namespace

// The launcher is the parent as well as the target, so Qt deletes this object along with it. The
// thread must have ended by then, which the launcher's destructor sees to through
// stopOnlineServices.
SIPThreadRunner::SIPThreadRunner(About* launcher) : QThread(launcher), m_launcher(launcher) {}

// QThread calls this on the new thread, so SIPThread_Run executes there even though it is a method
// of the window.
void SIPThreadRunner::run()
{
    if (m_launcher)
        m_launcher->SIPThread_Run();
}

About* About::instance()
{
    // The launcher deletes itself on close and the QPointer then turns null, so the next call
    // builds a new window instead of returning a dead pointer. It is still null while the
    // constructor runs: nothing called from there may use instance(), or it would start another
    // launcher.
    static QPointer<About> launcher;
    if (!launcher)
        launcher = new About;
    return launcher;
}

std::function<void(const QString&)> About::showsLastPayment()
{
    // The returned function may be kept longer than the launcher: the guarded pointer turns null
    // with the label, and a call then does nothing. Asking for the function creates the launcher
    // if there is none.
    const QPointer<QLabel> label = instance()->SIPLast;
    return [label](const QString& text) {
        if (label)
            label->setText(text);
    };
}

About::About()
{
    // An accepted close deletes the object, so it must be made with new. The steps below keep
    // their order: Event_Open writes to labels and buttons that CreateControls makes, and centres
    // the window by the size fixed there. Because the launcher enters the Windows list itself,
    // closeWorkingWindows and HideAll have to skip it.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("About"));
    Layout();
    CreateControls();
    Windows::add(this);
    Event_Open();
}

About::~About()
{
    // The payment count must not outlive the window it reports to.
    stopOnlineServices();
}

void About::Layout()
{
    setMenuBar(Menu::create(this));
    // Menus opened from the launcher refresh what is enabled first.
    for (QMenu* menu : menuBar()->findChildren<QMenu*>())
        connect(menu, &QMenu::aboutToShow, this, &About::Event_EnableMenuItems);
    setWindowTitle(QStringLiteral("Platewell 2022"));
    // With CustomizeWindowHint the title bar gets just the parts named here. The maximize button
    // is left out, as the window has one size.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    // The menubar stands on the white: its titles stay dark in a dark desktop theme too.
    for (const QPalette::ColorRole text : {QPalette::WindowText, QPalette::ButtonText})
        white.setColor(text, Qt::black);
    setPalette(white);
    setAutoFillBackground(true);
}

// The buttons of the column share their left edge and size, so a caller gives only the top. At 22
// pixels high, the button at 15 ends at 37 and leaves 3 pixels before the next one at 40. Canvas1
// must exist already, since it becomes the parent.
BevelButton* About::taskButton(const char* name, const QString& caption, int top,
                               void (About::*action)())
{
    auto* button = new BevelButton(caption, Canvas1);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(11, top, 124, 22);
    QFont font = designFont(QStringLiteral("Arial Black"), 11);
    // Where Arial Black is missing, a heavy sans face stands in.
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(QFont::Black);
    button->setFont(font);
    // Tab goes from task to task; Return or Space starts the one the keyboard is on.
    button->setFocusPolicy(Qt::StrongFocus);
    connect(button, &QPushButton::clicked, this, action);
    return button;
}

// Text wraps and starts at the top left unless the caller changes that afterwards, as the
// single-line labels do. The colour goes into the label's own palette, so the black text set for
// the window in Layout does not apply to it. Like taskButton, it needs Canvas1.
QLabel* About::label(const char* name, const QString& text, QRect box, const QFont& font,
                     const QColor& colour)
{
    auto* made = new QLabel(text, Canvas1);
    made->setObjectName(QLatin1String(name));
    made->setGeometry(box);
    made->setFont(font);
    made->setWordWrap(true);
    made->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    made->setTextInteractionFlags(Qt::NoTextInteraction);
    QPalette colours = made->palette();
    colours.setColor(QPalette::WindowText, colour);
    made->setPalette(colours);
    return made;
}

void About::CreateControls()
{
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("content"));
    content->setFixedSize(kWidth, kHeight);
    setCentralWidget(content);
    // Ties the window to its layout's size hint, so the user cannot resize it and the fixed
    // content widget decides how large it is.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    PictureButton1 = new EHPictureButton(content);
    PictureButton1->setObjectName(QStringLiteral("PictureButton1"));
    PictureButton1->setGeometry(11, 600, 21, 20);
    // Drops every connection already made to this click, so that PictureButton1_Action alone
    // answers it and one click does not act twice.
    disconnect(PictureButton1, &QToolButton::clicked, nullptr, nullptr);
    connect(PictureButton1, &QToolButton::clicked, this, &About::PictureButton1_Action);
    PictureButton1_Open();

    // The online-payment timers are set up here but started only by SIPTimerCheck and
    // SIPInfoUpdate, once the store is open.
    const auto timer = [this](const char* name, bool singleShot, void (About::*action)()) {
        // One second is only the starting interval: a start with a number replaces it, as
        // SIPTimerCheck does with 600000, which is ten minutes. A single-shot timer fires once for
        // each start.
        auto* made = new QTimer(this);
        made->setObjectName(QLatin1String(name));
        made->setSingleShot(singleShot);
        made->setInterval(1000);
        connect(made, &QTimer::timeout, this, action);
        return made;
    };
    SIPTimer = timer("SIPTimer", false, &About::SIPTimer_Action);
    // One thread object serves for every count: SIPLoadButton_Action starts it again each time,
    // after checking that it is not still running.
    SIPThread = new SIPThreadRunner(this);
    SIPThread->setObjectName(QStringLiteral("SIPThread"));
    SIPBtnUpdate = timer("SIPBtnUpdate", false, &About::SIPBtnUpdate_Action);
    SIPLoadTimer = timer("SIPLoadTimer", true, &About::SIPLoadTimer_Action);
    SIPLoadButton = timer("SIPLoadButton", true, &About::SIPLoadButton_Action);
    // Runs apart from the payment timers: changeEvent starts and stops it as the launcher comes to
    // the front and leaves it.
    m_pendingCount = new QTimer(this);
    m_pendingCount->setObjectName(QStringLiteral("PendingCount"));
    m_pendingCount->setInterval(kPendingCountMs);
    connect(m_pendingCount, &QTimer::timeout, this, &About::countPending);

    // Must come before the first taskButton or label call, because both use the canvas as parent.
    // PictureButton1 was made earlier and would lie under it, hence the raise below.
    Canvas1 = new Canvas(content);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    Canvas1->setGeometry(0, 0, kWidth, kHeight);
    Canvas1->setBackdrop(Startup7());
    Canvas1->setStyleSheet(QLatin1String(kButtonStyle));
    // The help button sits on the window itself, in front of the backdrop.
    PictureButton1->raise();
    // The launcher's own menu handlers and enabling rules.
    AboutMenus::AddMenuHandlers(this);

    BreakfastBtn =
        taskButton("BreakfastBtn", QStringLiteral("Breakfast"), 15, &About::BreakfastBtn_Action);
    BreakfastRptBtn = taskButton("BreakfastRptBtn", QStringLiteral("Breakfast Report"), 40,
                                 &About::BreakfastRptBtn_Action);
    LunchBtn = taskButton("LunchBtn", QStringLiteral("Lunch"), 70, &About::LunchBtn_Action);
    LunchRptBtn =
        taskButton("LunchRptBtn", QStringLiteral("Lunch Report"), 95, &About::LunchRptBtn_Action);
    DepositRptBtn = taskButton("DepositRptBtn", QStringLiteral("Deposit Report"), 149,
                               &About::DepositRptBtn_Action);
    DepositBtn =
        taskButton("DepositBtn", QStringLiteral("Deposit"), 124, &About::DepositBtn_Action);
    SnackBtn = taskButton("SnackBtn", QStringLiteral("Snack"), 180, &About::SnackBtn_Action);
    SnackRptBtn =
        taskButton("SnackRptBtn", QStringLiteral("Snack Report"), 205, &About::SnackRptBtn_Action);
    AccountManagerBtn = taskButton("AccountManagerBtn", QStringLiteral("Account Manager"), 236,
                                   &About::AccountManagerBtn_Action);
    FamilyManagerBtn = taskButton("FamilyManagerBtn", QStringLiteral("Family Manager"), 263,
                                  &About::FamilyManagerBtn_Action);
    ListWizardBtn = taskButton("ListWizardBtn", QStringLiteral("List Wizard"), 290,
                               &About::ListWizardBtn_Action);
    HistoryBtn =
        taskButton("HistoryBtn", QStringLiteral("History"), 317, &About::HistoryBtn_Action);
    SummariesBtn =
        taskButton("SummariesBtn", QStringLiteral("Summaries"), 344, &About::SummariesBtn_Action);
    LastReportMgrBtn = taskButton("LastReportMgrBtn", QStringLiteral("Last Report Mgr"), 371,
                                  &About::LastReportMgrBtn_Action);
    PreferencesBtn = taskButton("PreferencesBtn", QStringLiteral("Preferences"), 398,
                                &About::PreferencesBtn_Action);
    UploadBtn =
        taskButton("UploadBtn", QStringLiteral("Upload KZP File"), 478, &About::UploadBtn_Action);
    // Disabled until Event_Open has seen that the school has both a web service name and an
    // address; LaunchKZP starts the same way.
    UploadBtn->setEnabled(false);
    BackupBtn = taskButton("BackupBtn", QStringLiteral("Create Backup File"), 452,
                           &About::BackupBtn_Action);

    const QFont arial9 = designFont(QStringLiteral("Arial"), 9);
    const QFont system10 = designFont(QApplication::font().family(), 10);
    const QColor white(0xFF, 0xFF, 0xFF);
    StaticText3 = label("StaticText3", QStringLiteral("Built with version:"),
                        QRect(154, 454, 201, 21), arial9, white);
    StaticText3_Open(StaticText3);

    // This caption lasts until SIPBtnUpdate first ticks; from then on the button shows the count,
    // for example "SIP Deposits: 3".
    SIPBtn = taskButton("SIPBtn", QStringLiteral("SIP"), 530, &About::SIPBtn_Action);
    SIPBtn->setToolTip(QStringLiteral(
        "Used for Secure Instant Payments. Contact Ostrel to use SIP in your school."));
    SIPLast =
        label("SIPLast", QString(), QRect(63, 575, 197, 20), system10, QColor(0xCC, 0xCC, 0xCC));
    SIPLast->setWordWrap(false);
    // The caption and its value are two labels side by side: this box ends at x = 59 and SIPLast
    // begins at 63, so the right alignment below puts the words against the value.
    LastSIP1 = label("LastSIP1", QStringLiteral("Last SIP: "), QRect(0, 575, 59, 20), system10,
                     QColor(0xCC, 0xCC, 0xCC));
    LastSIP1->setWordWrap(false);
    LastSIP1->setAlignment(Qt::AlignRight | Qt::AlignTop);

    ULProgress = new QProgressBar(Canvas1);
    ULProgress->setObjectName(QStringLiteral("ULProgress"));
    ULProgress->setGeometry(205, 575, 345, 21);
    ULProgress->setValue(0);
    ULProgress->hide();
    ULProgress_Open();

    BtnApplicationAlanyze = taskButton("BtnApplicationAlanyze", QStringLiteral("Application Stats"),
                                       425, &About::BtnApplicationAlanyze_Action);
    // A disabled button takes no mouse action itself, but a filter installed on it still sees the
    // events. That is how eventFilter can answer a click on a greyed report button.
    for (QPushButton* report : {BreakfastRptBtn, LunchRptBtn, SnackRptBtn, DepositRptBtn})
        report->installEventFilter(this);
    master = label("master", QStringLiteral("placeholder"), QRect(154, 472, 240, 20), arial9,
                   QColor(0xB3, 0xB3, 0xB3));
    Type = label("Type", QStringLiteral("Placeholder"), QRect(154, 515, 98, 17),
                 designFont(QStringLiteral("Times"), 10, true), Qt::black);
    Type->setWordWrap(false);
    Version = label("Version", QStringLiteral("Untitled"), QRect(574, 575, 265, 54),
                    designFont(QStringLiteral("Arial"), 10), QColor(0xE6, 0xE6, 0xE6));
    LaunchKZP =
        taskButton("LaunchKZP", QStringLiteral("Access KZP"), 504, &About::LaunchKZP_Action);
    LaunchKZP->setEnabled(false);
    // The school's labels stay empty until the school is known: the build sentence shows once,
    // in its own label.
    phone = label("phone", QString(), QRect(574, 552, 284, 21), system10, white);
    schooladdrs = label("schooladdrs", QString(), QRect(574, 514, 284, 21), system10, white);
    Registered = label("Registered", QString(), QRect(574, 486, 296, 21),
                       designFont(QApplication::font().family(), kSchoolNameSize, true), white);
    csz = label("csz", QString(), QRect(574, 533, 272, 21), system10, white);
    // The keyboard goes down the tasks as they stand, and starts at the first.
    const std::vector<QWidget*> tasks{
        BreakfastBtn,          BreakfastRptBtn, LunchBtn,     LunchRptBtn,       DepositBtn,
        DepositRptBtn,         SnackBtn,        SnackRptBtn,  AccountManagerBtn, FamilyManagerBtn,
        ListWizardBtn,         HistoryBtn,      SummariesBtn, LastReportMgrBtn,  PreferencesBtn,
        BtnApplicationAlanyze, BackupBtn,       UploadBtn,    LaunchKZP,         SIPBtn};
    // Each call puts the second widget after the first, so the pairs are chained from the top
    // down. Without this Tab would follow the order of creation, in which DepositRptBtn comes
    // before DepositBtn although it stands lower, at 149 against 124.
    for (size_t i = 1; i < tasks.size(); ++i)
        setTabOrder(tasks[i - 1], tasks[i]);
    BreakfastBtn->setFocus(Qt::OtherFocusReason);
    // The window takes its fixed size now, so that its opening centres the real size.
    adjustSize();
}

// ---- Opening, closing, menus, clicks --------------------------------------------------------

void About::Event_Open()
{
    class App& app = App();
    Version->setText(app.Version);
    Code::CenterStage(this);
    app.LastReportFlag = false;
    // While this is set, Event_EnableMenuItems allows for the launcher in its window count;
    // Event_Close clears it.
    app.HelloOpen = true;
    Type->setText(app.postgres ? QStringLiteral("Multi-User") : QStringLiteral("Single-User"));
    // The run-mode question writes this caption when it is asked; without it, the mode that
    // start-up read from the settings shows instead of the design caption.
    master->setText(app.postgres ? QStringLiteral("Master Multi User")
                                 : QStringLiteral("Single User"));
    // The web service's buttons serve only a school with an account there and its address.
    const bool webService = !app.KZPName.isEmpty() && !app.KZPURL.isEmpty();
    UploadBtn->setEnabled(webService);
    LaunchKZP->setEnabled(webService);
}

// Stops at the first window that refuses to close. Those already closed stay closed, those after
// it in the list are not asked, and the false result makes closeEvent keep the program running.
bool About::closeWorkingWindows()
{
    for (QWidget* window : Windows::list()) {
        if (window == this)
            continue;
        if (!Windows::close(window)) {
            // Its own close check was cancelled: the program stays, and so does the window.
            WorkWindows::show(window);
            return false;
        }
    }
    return true;
}

// The timers stop first, so that SIPLoadButton cannot start a new count once the wait is over. A
// running count is not interrupted: wait() holds the interface until its exchange with the payment
// service ends. Both closeEvent and the destructor come here, and a second call finds nothing left
// to do.
void About::stopOnlineServices()
{
    for (QTimer* timer : {SIPTimer, SIPBtnUpdate, SIPLoadTimer, SIPLoadButton})
        timer->stop();
    if (SIPThread->isRunning())
        SIPThread->wait();
}

void About::closeEvent(QCloseEvent* event)
{
    // Every working window closes through its own handling (the register keeps its
    // counters) and the payment count finishes, before the store is closed.
    if (!closeWorkingWindows()) {
        // An ignored close leaves the launcher open and undeleted. The payment timers have not
        // been touched at this point, so the online count goes on as before.
        event->ignore();
        return;
    }
    stopOnlineServices();
    Event_Close();
    event->accept();
}

void About::Event_Close()
{
    class App& app = App();
    // Code 0 names no window, so a click on the launcher brings nothing back after this.
    app.WhichWindow = 0;
    app.HelloOpen = false;
    app.quit(0);
}

void About::Event_EnableMenuItems()
{
    // With HelloOpen set the launcher takes one place in the count, so the limit is 2 instead of
    // 1: a count of 2 still runs MenuOn, while 3 leaves the menus as they are.
    const int count = Windows::count();
    const bool helloOpen = App().HelloOpen;
    if ((helloOpen && count <= 2) || (!helloOpen && count <= 1))
        App().MenuOn();
}

void About::refreshPending()
{
    // The counts are refreshed before the enabling step, so that it works from fresh numbers.
    // eventFilter depends on this order: it looks at the button again as soon as this returns.
    App().refreshPendingCounts();
    Event_EnableMenuItems();
}

void About::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // This event arrives both when the window becomes active and when it stops being so;
    // isActiveWindow below tells the two apart.
    if (event->type() != QEvent::ActivationChange)
        return;
    // Back at the launcher: its report buttons show what every station has entered since, and
    // go on following it while the launcher stays in front.
    if (isActiveWindow()) {
        refreshPending();
        // In single-user mode no other station adds entries, so the one count on coming back is
        // enough and no timer runs.
        if (App().postgres)
            m_pendingCount->start();
    } else {
        m_pendingCount->stop();
    }
}

// A tick is skipped when the launcher is not in front, when there is no live connection, and when
// a transaction is open, so that a count does not slip into work half done on the store's
// connection. Nothing makes up for a skipped tick; the next one counts again.
void About::countPending()
{
    const class App& app = App();
    const DbConnection* db = app.RDB ? app.RDB->RBData.get() : nullptr;
    if (!isActiveWindow() || !db || !db->connected() || db->inTransaction())
        return;
    refreshPending();
}

bool About::eventFilter(QObject* watched, QEvent* event)
{
    // A greyed report button on a server: another station may have entered what it waits for
    // since the last count. A click counts again, and the button acts once it is enabled; the
    // press is the button's, not the launcher's (which would bring back a working window).
    auto* button = qobject_cast<QPushButton*>(watched);
    const QEvent::Type type = event->type();
    // Takes over only mouse presses, releases and double-clicks on a disabled button in multi-user
    // mode; everything else keeps its normal handling. An enabled button therefore works without
    // this filter.
    if (!button || button->isEnabled() || !App().postgres ||
        (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
         type != QEvent::MouseButtonDblClick))
        return QMainWindow::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // A click is a left release still inside the button: pressing and then dragging off cancels
    // it, as on an enabled button. The position is relative to the button, which is why it can be
    // compared with rect().
    if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton &&
        button->rect().contains(mouse->position().toPoint())) {
        refreshPending();
        // If the new count found nothing, the button is still disabled and the click ends here.
        // Otherwise click() runs the same action that a mouse click would.
        if (button->isEnabled())
            button->click();
    }
    return true;
}

QWidget* About::ShowWindowOfCode(qint64 code)
{
    // An unknown code is the normal case when no coded window has been opened yet, so it returns
    // null without a message.
    const char* className = windowOfCode(code);
    if (!className)
        return nullptr;
    QWidget* window = obtain(className);
    WorkWindows::show(window);
    return window;
}

// The position plays no part: a press that reaches the launcher itself, wherever it lands, brings
// back the window of the current code.
bool About::Event_MouseDown(qint64, qint64)
{
    ShowWindowOfCode(App().WhichWindow);
    return false;
}

void About::mousePressEvent(QMouseEvent* event)
{
    QMainWindow::mousePressEvent(event);
    Event_MouseDown(qint64(event->position().x()), qint64(event->position().y()));
    event->ignore();
}

// The windows are hidden, not closed, so their close checks do not run and they can be shown
// again. With fewer than two windows in the list there is nothing to hide beside the launcher.
void About::HideAll()
{
    const QList<QWidget*> windows = Windows::list();
    if (windows.size() < 2)
        return;
    // The launcher, whose button is being handled, is the one window left showing.
    for (QWidget* window : windows) {
        if (window != this)
            window->hide();
    }
}

// ---- Task buttons -----------------------------------------------------------------------------

void About::openRegister(const QString& trans)
{
    // Hiding comes first; after the next call it would hide the register just opened.
    HideAll();
    WorkWindows::openRegister(trans);
}

void About::BreakfastBtn_Action()
{
    openRegister(QStringLiteral("B"));
}

void About::LunchBtn_Action()
{
    openRegister(QStringLiteral("L"));
}

void About::SnackBtn_Action()
{
    openRegister(QStringLiteral("S"));
}

void About::DepositBtn_Action()
{
    // The meals hand their letter to WorkWindows::openRegister, but openTask takes none, so the
    // deposit's letter is set here, before its window is fetched.
    App().trans = QStringLiteral("D");
    openTask(8, "Deposit");
}

// One path for the three meal reports, whose buttons differ only in the text they pass.
void About::openMealReport(const QString& which)
{
    HideAll();
    WorkWindows::openMealReport(which);
}

void About::BreakfastRptBtn_Action()
{
    openMealReport(QStringLiteral("Breakfast Report"));
}

void About::LunchRptBtn_Action()
{
    openMealReport(QStringLiteral("Lunch Report"));
}

void About::SnackRptBtn_Action()
{
    openMealReport(QStringLiteral("Snack Report"));
}

void About::DepositRptBtn_Action()
{
    HideAll();
    WorkWindows::openDepositReport(QStringLiteral("Deposit"));
}

// A code of 0 is for windows that windowOfCode does not know, and leaves WhichWindow alone: after
// History (13) and then Summaries (0), a click on the launcher brings History back, unless other
// code has changed the value. The code is set before the window is fetched, so a window built at
// that moment already finds it.
void About::openTask(qint64 code, const char* className)
{
    HideAll();
    if (code > 0)
        App().WhichWindow = code;
    WorkWindows::show(obtain(className));
}

void About::AccountManagerBtn_Action()
{
    openTask(2, "Data");
}

void About::FamilyManagerBtn_Action()
{
    openTask(0, "Families");
}

void About::ListWizardBtn_Action()
{
    // Holding Ctrl opens the search window instead. The code is 12 either way, so a later click on
    // the launcher brings up Lists in both cases.
    openTask(12, Keyboard::CtrlDown() ? "ListWizardSearch" : "Lists");
}

void About::HistoryBtn_Action()
{
    openTask(13, "History");
}

void About::SummariesBtn_Action()
{
    openTask(0, "SummariesWnd");
}

void About::LastReportMgrBtn_Action()
{
    // Raised before the window is fetched, so that it is already set while the window opens.
    // Event_Open puts it back to false for a new launcher.
    App().LastReportFlag = true;
    openTask(0, "LastReport");
}

void About::PreferencesBtn_Action()
{
    openTask(5, "PrefsWnd");
}

void About::BtnApplicationAlanyze_Action()
{
    openTask(0, "ApplicationAnalyze");
}

void About::BackupBtn_Action()
{
    Code::CreateBackup();
}

// ---- Labels and the help button -----------------------------------------------------------------

void About::fitSchoolName()
{
    // A long name takes smaller type rather than lose its end.
    QFont font = Registered->font();
    // Starts from the full size, not from the label's present one, so a short name that follows a
    // long one gets its large type back.
    int size = kSchoolNameSize;
    font.setPixelSize(size);
    // Goes down one pixel at a time until the name fits the label's width or the smallest size is
    // reached. A name still too wide at that size is shown at it all the same.
    while (size > kSmallestSchoolName &&
           QFontMetrics(font).horizontalAdvance(Registered->text()) > Registered->width())
        font.setPixelSize(--size);
    Registered->setFont(font);
}

void About::StaticText3_Open(QLabel* label)
{
    // QT_VERSION_STR is fixed when the program is compiled: it names the Qt version it was built
    // with, which can differ from the library loaded at run time.
    label->setText(QStringLiteral("Built with Qt version ") + QLatin1String(QT_VERSION_STR));
}

void About::PictureButton1_Open()
{
    const QPixmap mark = QMark();
    // Without the picture the button keeps its place and its click and merely has no icon.
    if (!mark.isNull()) {
        PictureButton1->setIcon(mark);
        PictureButton1->setIconSize(mark.size());
    }
}

void About::PictureButton1_Action()
{
    PictureButton1->openManualPage();
}

// ---- Online services --------------------------------------------------------------------------
// The query, the count and the upload come with the online services; the launcher keeps the
// timers, the thread and when they may run, and hands new payments to the deposit report.

void About::SIPTimerCheck()
{
    const class App& app = App();
    if (app.SIPAutoCheck && app.RDB && app.RDB->isOpen()) {
        // Counts at once and then every ten minutes; with the timer alone the first count would
        // come ten minutes late. Calling this again starts the ten minutes afresh, and calling it
        // with the preference off or the store closed ends them.
        SIPInfoUpdate();
        SIPTimer->start(600000);
    } else {
        SIPTimer->stop();
    }
}

void About::SIPInfoUpdate()
{
    class App& app = App();
    // Nothing is counted before the store is open or while the preference is off.
    const bool allowed = app.SIPAutoCheck && app.RDB && app.RDB->isOpen();
    if (allowed && Money::readNumber(app.MerchantID) > 0) {
        // The caption is refreshed each second from now on, and both numbers start from 0, so an
        // old count does not stay on the button while the new one is under way.
        SIPBtnUpdate->start(1000);
        SIPBtnUpdateTries = 0;
        SIPCount = 0;
        // While LockCheck reports true no count starts, though the caption still refreshes; the
        // next ten-minute round tries again. Otherwise the one-shot timer starts the thread a
        // second later.
        if (!app.RDB->LockCheck())
            SIPLoadButton->start(1000);
    } else {
        // Stops only the refreshing: the caption keeps the last text it was given.
        SIPBtnUpdate->stop();
        SIPBtnUpdateTries = 0;
    }
}

void About::SIPTimer_Action()
{
    SIPInfoUpdate();
}

// The exchange runs on the calling thread, so the caller waits for the answer. The failure text is
// optional, and SIPAutoProcess takes an empty one to mean success.
QString About::mGetSIP(const QString& query, QString* failure)
{
    const SIPPayments::Exchange exchange =
        SIPPayments::send(query, App().Installation.sipCertificateAuthorities);
    if (failure)
        *failure = exchange.failure;
    return exchange.reply;
}

// True means the payment is to be left out. Without a store it is true for every payment, so none
// is listed that could not be checked.
bool About::SIPCheckDup(const QString& paymentID)
{
    const class App& app = App();
    return !app.RDB || app.RDB->CheckdupHist(paymentID);
}

void About::SIPThread_Run()
{
    // Runs on the count's own thread with its own connection; it reads only what was taken
    // for it when it started and writes nothing but the count.
    SIPCount = 0;
    const CountInput input = m_countInput;
    const std::unique_ptr<DbConnection> db = input.open ? input.open() : nullptr;
    // Anything but a plain false from the lock test ends the count. Each early return, here and
    // after a failed exchange, leaves SIPCount at 0, so the button shows no payments rather than
    // an error.
    if (!db || KVB::LockHeldOn(*db) != false || input.host.isEmpty())
        return;
    const SIPPayments::Exchange exchange = SIPPayments::send(input.query, input.caFile);
    if (!exchange.ok)
        return;
    // Checks for duplicates on this thread's own connection. SIPCheckDup would go through the
    // store, which the interface is using at the same time.
    const SIPPayments::Selection found = SIPPayments::select(
        exchange.reply, [&db](const QString& id) { return KVB::PaymentTaken(*db, id); });
    SIPCount = qint64(found.payments.size());
}

void About::SIPBtnUpdate_Action()
{
    // Read once, so the caption and the test below use the same number even if the thread stores a
    // new one in between.
    const qint64 count = SIPCount;
    SIPBtn->setText(QStringLiteral("SIP Deposits: ") + QString::number(count));
    // Only ticks without a payment are counted, because the increment is skipped when the count is
    // above 0. The timer thus gives up at the 61st empty tick, about a minute after the start;
    // once payments are found it goes on refreshing.
    if (count <= 0 && ++SIPBtnUpdateTries > 60)
        SIPBtnUpdate->stop();
}

void About::SIPLoadTimer_Action()
{
    // Nothing in the program stores a reply here; the pass only clears the flag.
    SipDeposit = false;
}

void About::SIPLoadButton_Action()
{
    // Never two counts at once: a start while one runs is skipped.
    if (SIPThread->isRunning())
        return;
    const class App& app = App();
    if (!app.RDB || !app.RDB->isOpen())
        return;
    // What the thread needs is taken from App here, while it is not running, so SIPThread_Run does
    // not have to read App. Anything more it comes to need belongs in m_countInput, filled before
    // start().
    m_countInput.open = app.RDB->ReaderOpener();
    m_countInput.host = app.Installation.sipHost;
    m_countInput.caFile = app.Installation.sipCertificateAuthorities;
    // Built from the same values as the request in SIPAutoProcess, so the number on the button and
    // the list it opens answer the same question.
    m_countInput.query = SIPPayments::query(app.Installation.sipHost, app.MerchantID,
                                            app.MerchantCode, app.SIPLast, Dates::today());
    SIPThread->start();
}

void About::UploadBtn_Action()
{
    KVB* store = App().RDB.get();
    if (!store || !store->isOpen())
        return;
    // The data file comes first, because the upload file is made from it. If either step fails the
    // web page is not opened; if both succeed, the sending itself is left to that page.
    const QString file = store->CreateDataFile(QStringLiteral("UPLOAD"));
    if (file.isEmpty() || !store->CreateUploadFile(file))
        return;
    Prompt::openUrl(QUrl(App().KZPLink(QStringLiteral("UPL"))));
}

void About::SIPBtn_Action()
{
    class App& app = App();
    // Without a merchant there is nothing to ask the payment service for.
    if (Money::readNumber(app.MerchantID) <= 0) {
        Prompt::message(QStringLiteral("Online payments (SIP) are not set up. Enter the "
                                       "Merchant ID and Merchant Code under Secure Instant Pay "
                                       "Information on the Special page of Preferences."),
                        Prompt::Icon::Caution);
        return;
    }
    // The report opens with an empty list, which the payments then fill.
    app.SIPdeposit = true;
    // In spite of its name this is not the flag set just above: that one belongs to App, while
    // this is the launcher's own member, which SIPLoadTimer_Action clears.
    SipDeposit = true;
    // The cast gives null both for a missing window and for one of another type, and the action
    // then ends before any payment is asked for.
    auto* report = qobject_cast<DepositReport*>(
        WorkWindows::fetchFor(QStringLiteral("DepositReport"), QStringLiteral("Deposit")));
    if (!report)
        return;
    // The report is on the screen before the request goes out, so the messages of SIPAutoProcess
    // come up over an open report.
    WorkWindows::show(report);
    SIPAutoProcess(report);
}

void About::SIPAutoProcess(DepositReport* report)
{
    class App& app = App();
    const QDate today = Dates::today();
    app.SIPdeposit = true;
    // Emptied before anything can fail, so that after a failed request no payments from an earlier
    // one are left to be posted again.
    report->Dtable->DeleteAllRows();
    app.Which = QStringLiteral("Deposit");
    // SIPBtn_Action has made this test already and told the user; a caller that has not ends here
    // quietly, with an empty list.
    if (Money::readNumber(app.MerchantID) <= 0)
        return;
    // The next import asks from the moment this one asked: a payment made while this list
    // is reviewed is asked for again, and the duplicate test drops what was posted.
    const QString askedAt = Dates::sqlDateTime(Dates::now());
    QString failure;
    const QString reply = mGetSIP(SIPPayments::query(app.Installation.sipHost, app.MerchantID,
                                                     app.MerchantCode, app.SIPLast, today),
                                  &failure);
    report->setWindowTitle(QStringLiteral("SIP DEPOSIT REPORT"));
    // A failure returns before SIPCutOff is set, so it does not move the moment from which the
    // next import asks.
    if (!failure.isEmpty()) {
        Prompt::message(QStringLiteral("The online payments could not be imported. ") + failure +
                            QStringLiteral(" Nothing was imported; try again later."),
                        Prompt::Icon::Caution);
        return;
    }
    const SIPPayments::Selection found =
        SIPPayments::select(reply, [this](const QString& id) { return SIPCheckDup(id); });
    report->SIPCutOff = askedAt;
    // The values follow the order of the report's columns, so a column added there must be matched
    // here. The payment's ID goes last; it is what the duplicate test looks for.
    for (const SIPPayments::Payment& p : found.payments)
        report->Dtable->AddRow(
            {p.account, p.name, p.amount, p.date, QStringLiteral("0"), QStringLiteral("0"), p.id});
    if (!found.badAmounts.isEmpty())
        Prompt::message(SIPPayments::badAmountsMessage(found.badAmounts), Prompt::Icon::Caution);
    if (report->Dtable->ListCount() == 0)
        Prompt::message(QStringLiteral("There are no new SIP deposits to process at this time."));
}

void About::LaunchKZP_Action()
{
    Prompt::openUrl(QUrl(App().KZPLink()));
}

bool About::DoUpload(const QString& file, const QString& address)
{
    // False means only that no file was named. True means the upload was dealt with, not that it
    // succeeded: an unreadable file, a missing login and a failed transfer all return true once
    // the user has been told.
    if (file.isEmpty())
        return false;
    const class App& app = App();
    QFile data(file);
    if (!data.open(QIODevice::ReadOnly)) {
        Prompt::message(QStringLiteral("The upload file ") + QDir::toNativeSeparators(file) +
                            QStringLiteral(" could not be read. Nothing was sent."),
                        Prompt::Icon::Caution);
        return true;
    }
    // Holds a libcurl result, where 0 is success. The branch without a login borrows one of
    // libcurl's codes, so both outcomes go through the same question below.
    qint64 code = 0;
    if (app.Installation.uploadUser.isEmpty()) {
        // No login of its own: nothing goes out unauthenticated.
        code = 67; // libcurl's "login denied"
    } else {
        UploadCURL transfer;
        // The transfer reads from the open file, so the file must stay open until Perform has
        // returned; it is closed only after that.
        transfer.stream = &data;
        transfer.OptionUpload = true;
        transfer.OptionInFileSize = data.size();
        transfer.OptionFTPUseEPSV = false;
        // The name is simply appended, so the address must end with its separator: "in/" and
        // "a.kvb" give "in/a.kvb", but "in" would give "ina.kvb".
        transfer.OptionURL = address + QFileInfo(file).fileName();
        transfer.OptionPort = 21;
        transfer.OptionUsername = app.Installation.uploadUser;
        transfer.OptionPassword = app.Installation.uploadPassword;
        transfer.OptionTimeout = 600;
        code = transfer.Perform();
    }
    data.close();
    if (code > 0) {
        Prompt::Question question;
        question.message = QStringLiteral("Upload did not happen.") + QString(2, QChar(13)) +
                           QStringLiteral("Error: ") + QString::number(code) + QChar(13) +
                           QStringLiteral("Would you like to use the KZP uploader?");
        question.defaultCaption = QStringLiteral("Yes");
        question.alternateCaption = QStringLiteral("No");
        // Only Yes opens the uploader page. The function returns true for either answer, since the
        // user already knows that the upload failed.
        if (Prompt::question(question) == Prompt::Choice::Default)
            Prompt::openUrl(QUrl(app.KZPLink(QStringLiteral("UPL"))));
        return true;
    }
    Prompt::message(QStringLiteral("Upload complete"));
    // Reached only after a successful transfer, so a failed one leaves the file for the uploader
    // page. The name comes from KZPName, not from the file parameter.
    const QString upload = Paths::programFile(app.KZPName + QStringLiteral(".kvb"));
    if (QFileInfo::exists(upload))
        QFile::remove(upload);
    return true;
}

bool About::Email(const QString& file)
{
    const class App& app = App();
    const InstallSettings& install = app.Installation;
    // A server name of fewer than 6 characters counts as not set: "none", with 4, falls back to
    // the installation's server, while a name of 6 is used. The same limit decides the account
    // below, and the two must stay alike, or the fallback could be chosen with no server to fall
    // back on.
    if (install.dataMailAddress.isEmpty() ||
        (app.smptServer.size() < 6 && install.dataMailServer.isEmpty())) {
        Prompt::message(QStringLiteral("The data mailbox is not set for this installation. "
                                       "Datafile not sent to Ostrel."),
                        Prompt::Icon::Caution);
        return false;
    }
    // The school's own mail account when it has one, else the installation's; either way
    // the login goes only over TLS.
    SmtpAccount account;
    if (app.smptServer.size() < 6) {
        account.server = install.dataMailServer;
        account.port = 25;
        account.userName = install.dataMailUser;
        account.password = install.dataMailPassword;
        account.security = SmtpAccount::Security::StartTls;
    } else {
        account = SmtpAccount::fromSettings(app.smptServer, app.port, app.UserName, app.Password);
    }
    account.caFile = install.mailCertificateAuthorities;
    account.connectTimeout = 15;
    account.responseTimeout = 60;

    MailMessage message;
    // The data mailbox is both sender and recipient, so the subject carries the school's name.
    message.from = install.dataMailAddress;
    message.to = QStringList{install.dataMailAddress};
    message.subject = app.SchoolName + QStringLiteral("--DataFile");
    message.body = QStringLiteral("Backup datafile attached");
    QFile data(file);
    MailMessage::Attachment attachment;
    if (data.open(QIODevice::ReadOnly)) {
        attachment.name = QFileInfo(file).fileName();
        attachment.type = QStringLiteral("application/base64");
        attachment.data = data.readAll();
    }
    message.attachments << attachment;

    UploadCURL* sender = UploadCURL::sendAlone(account, message);
    // No sender means that nothing was started and no signal will follow, so the caller learns of
    // it only from this false.
    if (!sender)
        return false;
    connect(sender, &UploadCURL::sent, this, &About::SMTPSocket1_MessageSent);
    connect(sender, &UploadCURL::refused, this,
            [this](qint64, const QString&, const MailFailure& f) { SMTPSocket1_ServerError(f); });
    connect(sender, &UploadCURL::failed, this, &About::SMTPSocket1_Error);
    // True says only that the mail is on its way; the outcome arrives later through one of the
    // three signals. They are connected with the launcher as receiver, so once it is gone a late
    // result shows no message.
    return true;
}

void About::SMTPSocket1_MessageSent()
{
    Prompt::message(QStringLiteral("Datafile has been sent to Ostrel."));
}

void About::SMTPSocket1_Error(qint64 code, const MailFailure& failure)
{
    Prompt::message(MailFailure::after(QStringLiteral("Error: ") + QString::number(code) +
                                           QChar(13) +
                                           QStringLiteral(" Datafile not sent to Ostrel."),
                                       failure.explanation()),
                    Prompt::Icon::Caution);
}

// The server's number and text, which the signal also carries, are dropped in Email's connection;
// only the explanation is shown here. SMTPSocket1_Error, by contrast, puts its code in the
// message.
void About::SMTPSocket1_ServerError(const MailFailure& failure)
{
    Prompt::message(MailFailure::after(QStringLiteral(" Server Error: Datafile not sent to "
                                                      "Ostrel."),
                                       failure.explanation()),
                    Prompt::Icon::Caution);
}

void About::ULProgress_Open()
{
    // With the bar running from 0 to 100, a value is a percentage: 40 fills two fifths of it.
    ULProgress->setMaximum(100);
}
