// The launcher: its layout, every task button with the window it opens and the state it
// leaves, bringing back the current window, hiding, enabling, backup and closing.

#include "support/PlatewellTest.h"

#include "app/WorkWindows.h"
#include "common/Keyboard.h"
#include "common/Pictures.h"
#include "common/Progress.h"
#include "common/Windows.h"
#include "launcher/About.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QLayout>
#include <QTest>

namespace {

// A working window as the launcher sees it: its class name, title and current-window code, and
// the closing bookkeeping every working window does. The launcher's own handling is under
// test, not the windows.
class TaskWindow : public QWidget {
public:
    // A null parent with Qt::Window makes a top-level window of its own, so closing or hiding one
    // leaves the others and the launcher alone.
    TaskWindow(const QString& title, qint64 windowCode)
        : QWidget(nullptr, Qt::Window), code(windowCode)
    {
        // An accepted close posts a deferred delete instead of destroying the window at once.
        // Tests that look windows up or count them after a close therefore run settle() first, and
        // must not use a pointer to the closed window after that.
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(title);
    }
    // Zero stands for a window without a current-window code, such as "Families" or "SummariesWnd"
    // in the table of SetUp().
    const qint64 code;
    // Refuses to close, as a window whose own save check was cancelled.
    bool refuseClose = false;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // Returning before the bookkeeping matters: a window that stays open must keep its code in
        // WhichWindow. RegisterKeepsItsKindOrIsMadeAnew relies on this when it expects WhichWindow
        // to be 1 after a refused close.
        if (refuseClose) {
            event->ignore();
            return;
        }
        // A window without a code never became the current one, so its closing must not wipe the
        // code of the window that is.
        if (code != 0) {
            App().WhichWindow = 0;
            App().loadingBackup = false;
        }
        event->accept();
    }
};

class LauncherTest : public PlatewellTest {
protected:
    void SetUp() override
    {
        PlatewellTest::SetUp();
        // Set before a test body first asks for the launcher, whose Version label is expected to
        // show this text.
        app().Version = QStringLiteral("Build: 2026-12-17");
        // The titles of "Lunch" and "MealReport" are empty because these classes serve several
        // kinds. The caption that tests see there, such as "Lunch Transactions", has to come from
        // the code that opens the window.
        const std::tuple<const char*, const char*, qint64> windows[] = {
            {"Lunch", "", 1},
            {"Data", "Account Manager", 2},
            {"PrefsWnd", "Preferences", 5},
            {"Deposit", "Deposit", 8},
            {"DepositReport", "Deposit Report", 9},
            {"MealReport", "", 10},
            {"Lists", "List Wizard", 12},
            {"History", "History", 13},
            {"Families", "Family Manager", 0},
            {"SummariesWnd", "Summaries", 0},
            {"LastReport", "Last Report Manager", 0},
            {"ListWizardSearch", "List Wizard Search", 0},
        };
        for (const auto& [name, title, code] : windows) {
            // The lambda outlives this loop, so it takes its own copies of the title and the code.
            // The copies also give it ordinary variables to capture, since capturing a structured
            // binding directly is not accepted by every C++17 compiler.
            const QString caption = QLatin1String(title);
            const qint64 windowCode = code;
            // The maker runs when a window of this class is asked for, not here, so a test begins
            // with none of these windows in existence. The new window has no parent and deletes
            // itself when it is closed.
            WorkWindows::provide(QLatin1String(name), [caption, windowCode] {
                return new TaskWindow(caption, windowCode);
            });
        }
    }
    void TearDown() override
    {
        WorkWindows::clear();
        // An empty source takes away the one a test installed. Without this, the Control key that
        // one test holds down would still be down for the next.
        Keyboard::setCtrlSource({});
        PlatewellTest::TearDown();
    }

    About& launcher() { return *About::instance(); }
    // Looks up without making anything, so a null result tells a test that the window does not
    // exist. The cast also gives null for a window of another type.
    static TaskWindow* window(const char* className)
    {
        return dynamic_cast<TaskWindow*>(WorkWindows::existing(QLatin1String(className)));
    }
    // Unlike window(), this makes the window when there is none yet. It goes round the launcher's
    // buttons, so it neither hides other windows nor sets WhichWindow.
    static TaskWindow* make(const char* className)
    {
        return dynamic_cast<TaskWindow*>(WorkWindows::fetch(QLatin1String(className)));
    }
    // Lets windows closed by the user finish going away.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // The working windows that exist (hidden or not).
    static int workingWindows()
    {
        int count = 0;
        // The list holds the launcher too. The cast leaves it out of the count, as it does any
        // other window that is not a TaskWindow.
        for (QWidget* w : Windows::list())
            count += dynamic_cast<TaskWindow*>(w) ? 1 : 0;
        return count;
    }
};

TEST_F(LauncherTest, LaidOutAsTheDefaultWindow)
{
    About& about = launcher();
    // A second call must give the same object, because the tests call launcher() again and again
    // and expect earlier changes to be there.
    EXPECT_EQ(&launcher(), &about);
    EXPECT_EQ(about.windowTitle(), QStringLiteral("Platewell 2022"));
    EXPECT_EQ(about.centralWidget()->size(), QSize(878, 630));
    // With SetFixedSize the layout holds the window at its size hint, so the user cannot drag it
    // larger. The maximise button would contradict that, which is why it must be absent while
    // minimising stays possible.
    EXPECT_EQ(about.layout()->sizeConstraint(), QLayout::SetFixedSize);
    EXPECT_FALSE(about.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(about.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_NE(about.menuBar(), nullptr);

    // The last value is the top edge. Left edge, width and height are the same for all buttons, so
    // a moved button shows up as one wrong number here.
    const std::tuple<BevelButton*, const char*, int> buttons[] = {
        {about.BreakfastBtn, "Breakfast", 15},
        {about.BreakfastRptBtn, "Breakfast Report", 40},
        {about.LunchBtn, "Lunch", 70},
        {about.LunchRptBtn, "Lunch Report", 95},
        {about.DepositBtn, "Deposit", 124},
        {about.DepositRptBtn, "Deposit Report", 149},
        {about.SnackBtn, "Snack", 180},
        {about.SnackRptBtn, "Snack Report", 205},
        {about.AccountManagerBtn, "Account Manager", 236},
        {about.FamilyManagerBtn, "Family Manager", 263},
        {about.ListWizardBtn, "List Wizard", 290},
        {about.HistoryBtn, "History", 317},
        {about.SummariesBtn, "Summaries", 344},
        {about.LastReportMgrBtn, "Last Report Mgr", 371},
        {about.PreferencesBtn, "Preferences", 398},
        {about.BtnApplicationAlanyze, "Application Stats", 425},
        {about.BackupBtn, "Create Backup File", 452},
        {about.UploadBtn, "Upload KZP File", 478},
        {about.LaunchKZP, "Access KZP", 504},
        {about.SIPBtn, "SIP", 530},
    };
    for (const auto& [button, caption, top] : buttons) {
        EXPECT_EQ(button->text().toStdString(), caption);
        EXPECT_EQ(button->geometry(), QRect(11, top, 124, 22)) << caption;
        EXPECT_EQ(button->parentWidget(), about.Canvas1) << caption;
        // Without a web-service account the two buttons for it stay disabled.
        EXPECT_EQ(button->isEnabled(), button != about.UploadBtn && button != about.LaunchKZP)
            << caption;
    }
    EXPECT_TRUE(about.ULProgress->isHidden());
    EXPECT_EQ(about.ULProgress->maximum(), 100);
    const QString sentence = about.StaticText3->text();
    EXPECT_TRUE(sentence.startsWith(QStringLiteral("Built with Qt")));
    // Said once: the school's labels wait empty for the school.
    for (QLabel* label : {about.Registered, about.schooladdrs, about.csz, about.phone})
        EXPECT_EQ(label->text(), QString());
    EXPECT_EQ(about.Version->text(), QStringLiteral("Build: 2026-12-17"));
    EXPECT_EQ(about.Type->text(), QStringLiteral("Single-User"));
    // The run-mode caption that start-up knows, with or without the run-mode question.
    EXPECT_EQ(about.master->text(), QStringLiteral("Single User"));
    // A null backdrop would mean that the launcher's background picture was not loaded.
    EXPECT_FALSE(about.Canvas1->Backdrop().isNull());
    // HelloOpen is true while the launcher is open. ClosingTheLauncherClosesEveryWindowFirst
    // expects it to turn false only when a close goes through.
    EXPECT_TRUE(app().HelloOpen);
    EXPECT_FALSE(app().LastReportFlag);

    // None of the payment timers runs before the store is open.
    for (QTimer* timer :
         {about.SIPTimer, about.SIPBtnUpdate, about.SIPLoadTimer, about.SIPLoadButton})
        EXPECT_FALSE(timer->isActive()) << timer->objectName().toStdString();
    // The thread object exists from the start but is idle. It runs when a payment count is
    // started.
    EXPECT_FALSE(about.SIPThread->isRunning());
    EXPECT_EQ(about.SIPCount, 0);
    EXPECT_EQ(about.SIPBtnUpdateTries, 0);
    EXPECT_FALSE(about.SipDeposit);
    EXPECT_TRUE(about.SIPString.isEmpty());
}

TEST_F(LauncherTest, ModeLabelFollowsTheRunMode)
{
    // Set before this test first asks for the launcher, so the labels can already be right when
    // they are first read. With the flag left alone they read "Single-User" and "Single User".
    app().postgres = true;
    EXPECT_EQ(launcher().Type->text(), QStringLiteral("Multi-User"));
    EXPECT_EQ(launcher().master->text(), QStringLiteral("Master Multi User"));
}

TEST_F(LauncherTest, WebServiceButtonsAreEnabledForASchoolWithAnAccountAndAnAddress)
{
    const struct {
        const char* name;
        const char* url;
        bool enabled;
    } cases[] = {
        {"oakhill", "https://kzp.example.org", true},
        {"oakhill", "", false},
        {"", "https://kzp.example.org", false},
        {"", "", false},
    };
    // The cases share one launcher and the enabled one comes first. The later cases thus prove
    // that Event_Open() also disables buttons that were enabled before, not just that they start
    // disabled.
    for (const auto& c : cases) {
        app().KZPName = QLatin1String(c.name);
        app().KZPURL = QLatin1String(c.url);
        launcher().Event_Open();
        EXPECT_EQ(launcher().UploadBtn->isEnabled(), c.enabled) << c.name << " " << c.url;
        EXPECT_EQ(launcher().LaunchKZP->isEnabled(), c.enabled) << c.name << " " << c.url;
    }
}

TEST_F(LauncherTest, SchoolLabelsAreFilledAtTheEndOfStartUp)
{
    app().SchoolName = QStringLiteral("Lincoln Elementary");
    app().SchoolAddrs = QStringLiteral("12 Oak St");
    app().CSZ = QStringLiteral("Springfield, IL 62701");
    app().PhNumber = QStringLiteral("555-0100");
    // ShowAbout() both shows the launcher and copies the school's data into the labels, so the
    // four values have to be set before it.
    app().ShowAbout();
    EXPECT_TRUE(launcher().isVisible());
    EXPECT_EQ(launcher().Registered->text(), QStringLiteral("Lincoln Elementary"));
    EXPECT_EQ(launcher().schooladdrs->text(), QStringLiteral("12 Oak St"));
    EXPECT_EQ(launcher().csz->text(), QStringLiteral("Springfield, IL 62701"));
    EXPECT_EQ(launcher().phone->text(), QStringLiteral("555-0100"));

    // A name takes the largest type, from the design size (18 px) down to 10 px, in which it
    // shows whole. Which names need smaller type depends on the machine's fonts, so each is
    // judged in the font the label shows it in.
    constexpr int kDesign = 18;
    constexpr int kSmallest = 10;
    QLabel* name = launcher().Registered;
    // Starts from the label's own font, so family and weight stay and only the pixel size varies.
    // Text and width are read at each call, so the same lambda judges whichever name the label
    // shows at that moment.
    const auto fitsAt = [name](int pixels) {
        QFont font = name->font();
        font.setPixelSize(pixels);
        return QFontMetrics(font).horizontalAdvance(name->text()) <= name->width();
    };
    bool smaller = false;
    for (const char* school :
         {"Maple Grove Elementary School", "Saint Bartholomew the Apostle Catholic School"}) {
        app().SchoolName = QLatin1String(school);
        // Refits the name without showing the launcher again, which is all that a changed school
        // name needs.
        app().ShowSchool();
        const int size = name->font().pixelSize();
        EXPECT_GE(size, kSmallest) << school;
        EXPECT_LE(size, kDesign) << school;
        // This line and the next together allow exactly one size. If 14 px fits and 15 px does
        // not, 14 passes, 15 fails here, and 13 fails below because 14 would still fit. At 10 px
        // the name may be wider than the label, as there is no smaller size to fall back on.
        EXPECT_TRUE(fitsAt(size) || size == kSmallest) << school << " at " << size;
        EXPECT_TRUE(size == kDesign || !fitsAt(size + 1)) << school << " at " << size;
        smaller = smaller || size < kDesign;
    }
    // 45 letters in bold at 18 px are wider than the label in any font.
    EXPECT_TRUE(smaller);
    // A short name after a long one is back at the design size.
    app().SchoolName = QStringLiteral("Lincoln");
    // The search has to begin at the design size each time. If it began at the label's present
    // size, a short name would keep the small type of the long one before it.
    app().ShowSchool();
    EXPECT_EQ(name->font().pixelSize(), kDesign);
}

TEST_F(LauncherTest, EachButtonOpensItsWindowWithItsState)
{
    struct Case {
        // A pointer to member names the button without needing a launcher, so the table stays
        // constant and the loop applies it to the real object with about.*c.button.
        BevelButton* About::*button;
        const char* className;
        const char* title;
        qint64 code; // -1: the code is left as it was
    };
    // The order matters for the rows that share a class. Going from "Breakfast Transactions" to
    // "Lunch Transactions" makes the launcher replace its register, and the three meal reports do
    // the same with theirs.
    const Case cases[] = {
        {&About::BreakfastBtn, "Lunch", "Breakfast Transactions", 1},
        {&About::LunchBtn, "Lunch", "Lunch Transactions", 1},
        {&About::SnackBtn, "Lunch", "Snack Transactions", 1},
        {&About::DepositBtn, "Deposit", "Deposit", 8},
        {&About::BreakfastRptBtn, "MealReport", "Breakfast Report", 10},
        {&About::LunchRptBtn, "MealReport", "Lunch Report", 10},
        {&About::SnackRptBtn, "MealReport", "Snack Report", 10},
        {&About::DepositRptBtn, "DepositReport", "Deposit Report", 9},
        {&About::AccountManagerBtn, "Data", "Account Manager", 2},
        {&About::FamilyManagerBtn, "Families", "Family Manager", -1},
        {&About::ListWizardBtn, "Lists", "List Wizard", 12},
        {&About::HistoryBtn, "History", "History", 13},
        {&About::SummariesBtn, "SummariesWnd", "Summaries", -1},
        {&About::LastReportMgrBtn, "LastReport", "Last Report Manager", -1},
        {&About::PreferencesBtn, "PrefsWnd", "Preferences", 5},
    };
    About& about = launcher();
    about.show();
    // The button is enabled by hand before the click, because click() does nothing on a disabled
    // button and the report buttons depend on pending counts that this test does not set.
    for (const Case& c : cases) {
        // No window has code 77, so finding it afterwards proves that the button left the code
        // alone. The flags are set to true in each round for the same reason: a false value
        // afterwards can only come from the click.
        app().WhichWindow = 77;
        app().loadingBackup = true;
        app().ImportDepositFlag = true;
        app().SIPdeposit = true;
        (about.*c.button)->setEnabled(true);
        (about.*c.button)->click();
        TaskWindow* opened = window(c.className);
        ASSERT_NE(opened, nullptr) << c.className;
        EXPECT_TRUE(opened->isVisible()) << c.className;
        EXPECT_EQ(opened->windowTitle().toStdString(), c.title);
        // Families has -1, so 77 must still be there; Deposit has 8, so 77 must have been replaced
        // by 8.
        EXPECT_EQ(app().WhichWindow, c.code < 0 ? 77 : c.code) << c.title;
        // Every other working window is hidden, none closed.
        for (QWidget* other : Windows::list()) {
            // The launcher is exempt because it stays visible behind the working window.
            if (other != opened && other != &about) {
                EXPECT_TRUE(other->isHidden()) << c.title;
            }
        }
        const QString className = QLatin1String(c.className);
        // For meal reports Which holds the full caption, for example "Snack Report", while the
        // deposit report below stores just "Deposit".
        if (className == QLatin1String("MealReport")) {
            EXPECT_EQ(app().Which.toStdString(), c.title);
            EXPECT_FALSE(app().loadingBackup);
        }
        if (className == QLatin1String("DepositReport")) {
            EXPECT_EQ(app().Which, QStringLiteral("Deposit"));
            EXPECT_FALSE(app().loadingBackup);
            EXPECT_FALSE(app().ImportDepositFlag);
            EXPECT_FALSE(app().SIPdeposit);
        }
    }
    // The flag is false on a fresh launcher, as the layout test shows, and must be set once all
    // the buttons have been used.
    EXPECT_TRUE(app().LastReportFlag);
    EXPECT_EQ(workingWindows(), 11); // one of each class; the meal kinds share theirs
    EXPECT_TRUE(about.isVisible());
}

TEST_F(LauncherTest, RegisterKeepsItsKindOrIsMadeAnew)
{
    About& about = launcher();
    about.LunchBtn->click();
    TaskWindow* lunch = window("Lunch");
    EXPECT_EQ(app().trans, QStringLiteral("L"));
    EXPECT_EQ(app().Transaction, QStringLiteral("Lunch"));

    // The same button again: the same window, shown again.
    about.LunchBtn->click();
    // Comparing pointers shows that the window was reused. A new window with the same title would
    // fail here.
    EXPECT_EQ(window("Lunch"), lunch);
    EXPECT_TRUE(lunch->isVisible());

    // Another kind while its save check is cancelled: kept as it is.
    lunch->refuseClose = true;
    about.BreakfastBtn->click();
    EXPECT_EQ(window("Lunch"), lunch);
    EXPECT_EQ(lunch->windowTitle(), QStringLiteral("Lunch Transactions"));
    EXPECT_TRUE(lunch->isVisible());
    EXPECT_EQ(app().trans, QStringLiteral("L"));
    EXPECT_EQ(app().Transaction, QStringLiteral("Lunch"));
    EXPECT_EQ(app().WhichWindow, 1);

    // Another kind otherwise: closed through its own close handling, made anew.
    lunch->refuseClose = false;
    about.SnackBtn->click();
    // The closed lunch register is still waiting for its deferred delete. Delivering it here
    // leaves the snack register as the one window to be found and counted.
    settle();
    TaskWindow* snack = window("Lunch");
    ASSERT_NE(snack, nullptr);
    // TaskWindow never sets this property itself; the code that opens the window does, to remember
    // the kind it was opened for.
    EXPECT_EQ(snack->property("openedFor").toString(), QStringLiteral("S"));
    EXPECT_EQ(snack->windowTitle(), QStringLiteral("Snack Transactions"));
    EXPECT_EQ(app().Transaction, QStringLiteral("Snack"));
    // Closing the lunch register set WhichWindow to 0, so the code must be set after the close.
    // Set earlier, it would be lost and this would read 0.
    EXPECT_EQ(app().WhichWindow, 1);
    EXPECT_EQ(workingWindows(), 1);
}

TEST_F(LauncherTest, MealReportKeepsItsKindOrIsMadeAnew)
{
    About& about = launcher();
    // A report button is enabled from a pending count of 1 upwards, and MenuOn() applies the
    // counts to the buttons. Without both steps the clicks below would do nothing and no report
    // window would exist.
    app().L = app().B = 1;
    app().MenuOn();
    about.LunchRptBtn->click();
    TaskWindow* report = window("MealReport");
    report->refuseClose = true;
    // Set after the first report has opened, because opening a report clears the flag.
    app().loadingBackup = true;
    about.BreakfastRptBtn->click();
    EXPECT_EQ(window("MealReport"), report);
    EXPECT_EQ(report->windowTitle(), QStringLiteral("Lunch Report"));
    // The refused close must leave Which untouched as well, since the lunch report is still the
    // one on show.
    EXPECT_EQ(app().Which, QStringLiteral("Lunch Report"));

    report->refuseClose = false;
    about.BreakfastRptBtn->click();
    settle();
    EXPECT_EQ(window("MealReport")->windowTitle(), QStringLiteral("Breakfast Report"));
    EXPECT_EQ(window("MealReport")->property("openedFor").toString(),
              QStringLiteral("Breakfast Report"));
    EXPECT_FALSE(app().loadingBackup);
}

TEST_F(LauncherTest, MenuAndButtonOpenTheSameWindow)
{
    About& about = launcher();
    // Goes through the menu's action instead of the button. The click further down then has to
    // find this register and recognise its kind, so it neither makes a second one nor replaces the
    // first.
    app()._DataEntryBreakfast_Action();
    TaskWindow* breakfast = window("Lunch");
    ASSERT_NE(breakfast, nullptr);
    EXPECT_EQ(breakfast->windowTitle(), QStringLiteral("Breakfast Transactions"));
    about.BreakfastBtn->click();
    EXPECT_EQ(window("Lunch"), breakfast);
    EXPECT_EQ(workingWindows(), 1);
}

TEST_F(LauncherTest, AButtonRestoresItsMinimisedWindow)
{
    About& about = launcher();
    about.show();
    const std::pair<BevelButton * About::*, const char*> buttons[] = {
        {&About::AccountManagerBtn, "Data"}, {&About::ListWizardBtn, "Lists"},
        {&About::HistoryBtn, "History"},     {&About::SummariesBtn, "SummariesWnd"},
        {&About::LunchBtn, "Lunch"},
    };
    for (const auto& [button, className] : buttons) {
        (about.*button)->click();
        TaskWindow* opened = window(className);
        ASSERT_NE(opened, nullptr) << className;
        opened->showMinimized();
        // Checked first because the test would prove nothing if the window had not really been
        // minimised.
        ASSERT_TRUE(opened->isMinimized()) << className;
        (about.*button)->click();
        EXPECT_EQ(window(className), opened) << className;
        EXPECT_FALSE(opened->isMinimized()) << className;
        EXPECT_TRUE(opened->isVisible()) << className;
    }
    // A window maximised before it was minimised comes back maximised.
    TaskWindow* history = window("History");
    // The loop ended with the Lunch button, which hid History. This click brings it back before
    // its state is changed.
    about.HistoryBtn->click();
    history->showMaximized();
    // Minimising adds to the maximised state and does not replace it. The launcher must therefore
    // remove just the minimised state; a plain showNormal() would drop both and fail the last
    // check.
    history->showMinimized();
    about.HistoryBtn->click();
    EXPECT_FALSE(history->isMinimized());
    EXPECT_TRUE(history->isMaximized());
}

TEST_F(LauncherTest, ClickingTheLauncherBringsBackTheCurrentWindow)
{
    About& about = launcher();
    about.show();
    about.HistoryBtn->click();
    TaskWindow* history = window("History");
    // Windows without a code leave the current one as it was.
    about.SummariesBtn->click();
    // Summaries hid History but has no code of its own, so WhichWindow is still 13 and the click
    // on the canvas leads back to History.
    EXPECT_TRUE(history->isHidden());
    // The point has to miss the buttons, which end at x = 135 (11 + 124), so that the press
    // reaches the canvas itself.
    QTest::mouseClick(about.Canvas1, Qt::LeftButton, {}, QPoint(400, 300));
    EXPECT_TRUE(history->isVisible());
    // The result is false whether or not a window was brought back, as the later call with no
    // current window shows, so it says nothing about success.
    EXPECT_FALSE(about.Event_MouseDown(1, 1));

    // With the Control key, the List Wizard button opens the custom search; a click on the
    // launcher then brings the List Wizard itself, made for the occasion.
    Keyboard::setCtrlSource([] { return true; });
    about.ListWizardBtn->click();
    EXPECT_NE(window("ListWizardSearch"), nullptr);
    EXPECT_EQ(window("Lists"), nullptr);
    // The button sets the List Wizard's code 12 although it opened the search window, whose own
    // code is 0. That is why the next click can make a "Lists" window that did not exist.
    EXPECT_EQ(app().WhichWindow, 12);
    QTest::mouseClick(about.Canvas1, Qt::LeftButton, {}, QPoint(400, 300));
    ASSERT_NE(window("Lists"), nullptr);
    EXPECT_TRUE(window("Lists")->isVisible());

    // A closed working window resets the code: the launcher brings nothing back.
    window("Lists")->close();
    settle();
    EXPECT_EQ(app().WhichWindow, 0);
    // Counted before the press, because the search window and others are still there. What matters
    // is that the press adds none.
    const int before = workingWindows();
    EXPECT_FALSE(about.Event_MouseDown(5, 5));
    EXPECT_EQ(workingWindows(), before);
}

TEST_F(LauncherTest, EveryCodeBringsBackItsWindow)
{
    About& about = launcher();
    // These are the eight windows with a code. None exists at the start, so each round also checks
    // that the window is made on demand.
    const std::pair<qint64, const char*> codes[] = {
        {1, "Lunch"},         {2, "Data"},        {5, "PrefsWnd"}, {8, "Deposit"},
        {9, "DepositReport"}, {10, "MealReport"}, {12, "Lists"},   {13, "History"},
    };
    for (const auto& [code, className] : codes) {
        // Hides the window of the round before, so that the display can be credited to the press
        // that follows.
        about.HideAll();
        app().WhichWindow = code;
        EXPECT_FALSE(about.Event_MouseDown(0, 0));
        ASSERT_NE(window(className), nullptr) << className;
        EXPECT_TRUE(window(className)->isVisible()) << className;
    }
    // Codes without a window must give null and make nothing. The total of eight below would
    // otherwise be higher.
    for (const qint64 code : {0, 3, 99}) {
        app().WhichWindow = code;
        EXPECT_EQ(about.ShowWindowOfCode(code), nullptr);
    }
    EXPECT_EQ(workingWindows(), 8);
}

TEST_F(LauncherTest, HideAllHidesWithoutClosing)
{
    About& about = launcher();
    about.show();
    about.HideAll(); // alone: nothing to do
    EXPECT_TRUE(about.isVisible());
    // Made and shown directly, because each launcher button hides the other windows and three
    // could not be visible at once that way.
    for (const char* name : {"Data", "History", "Lists"})
        make(name)->show();
    about.HideAll();
    // The count comes before the lookups and shows that the windows still exist. Hidden must not
    // mean destroyed, as their contents would be lost.
    EXPECT_EQ(workingWindows(), 3);
    for (const char* name : {"Data", "History", "Lists"})
        EXPECT_TRUE(window(name)->isHidden()) << name;
    EXPECT_TRUE(about.isVisible());
}

TEST_F(LauncherTest, ButtonsFollowPendingCountsAndRunMode)
{
    About& about = launcher();
    struct Case {
        qint64 l, b, s, d;
        bool family;
        qint64 actLike;
    };
    // In the last row lunch is -1 and breakfast 0, so both reports are off, while snack 2 and
    // deposit 1 turn theirs on. Negative counts are thus treated like zero, and any ActLike other
    // than 0 (here 1, 2 and 6) turns Preferences off.
    const Case cases[] = {
        {0, 0, 0, 0, false, 0}, {1, 0, 0, 0, true, 0},   {0, 3, 1, 0, false, 2},
        {5, 5, 5, 5, true, 6},  {-1, 0, 2, 1, false, 1},
    };
    for (const Case& c : cases) {
        app().L = c.l;
        app().B = c.b;
        app().S = c.s;
        app().D = c.d;
        app().FamilyBalance = c.family;
        app().ActLike = c.actLike;
        // Changing the counts alone does not touch the buttons; MenuOn() carries them over. Since
        // all rows use the same launcher, buttons are switched in both directions.
        app().MenuOn();
        EXPECT_EQ(about.LunchRptBtn->isEnabled(), c.l >= 1);
        EXPECT_EQ(about.BreakfastRptBtn->isEnabled(), c.b >= 1);
        EXPECT_EQ(about.SnackRptBtn->isEnabled(), c.s >= 1);
        EXPECT_EQ(about.DepositRptBtn->isEnabled(), c.d >= 1);
        EXPECT_EQ(about.FamilyManagerBtn->isEnabled(), c.family);
        EXPECT_EQ(about.PreferencesBtn->isEnabled(), c.actLike == 0);
    }
}

TEST_F(LauncherTest, MenusRefreshTheButtonsOnlyWithFewWindowsOpen)
{
    About& about = launcher();
    app().L = 0;
    // Puts the lunch report button into a known disabled state, so that a later change can be
    // attributed to the refresh.
    app().MenuOn();
    // make() does not show the windows, so hidden ones count towards the limit too.
    make("Data");
    make("History");
    app().L = 1;
    about.Event_EnableMenuItems(); // launcher and two others: no refresh
    EXPECT_FALSE(about.LunchRptBtn->isEnabled());
    // This leaves the launcher and one other window, which is few enough for a refresh. No
    // settle() follows, so the closed window must have stopped counting by the next call.
    Windows::close(window("History"));
    about.Event_EnableMenuItems();
    EXPECT_TRUE(about.LunchRptBtn->isEnabled());
}

TEST_F(LauncherTest, BackupButton)
{
    // The data file has to exist before the store is opened on it, and the row is added through
    // the open store so that the backup has something to show.
    createDataFile();
    openStore();
    ASSERT_TRUE(store().RBData->execute(
        QStringLiteral("INSERT INTO Students (ID, First, Last) VALUES (1001, 'Ann', 'Lee')")));
    About& about = launcher();

    // A cancel is the user's choice: nothing is said.
    prompts->onSaveFile(QString());
    about.BackupBtn->click();
    EXPECT_TRUE(prompts->messages.isEmpty());

    // The target lies in the program folder so that connectTo() can open it below by its bare
    // name.
    const QString target = programFile(QStringLiteral("Backup-test.sqlite"));
    prompts->onSaveFile(target).onMessage(QStringLiteral("BACUP File Created!"));
    about.BackupBtn->click();
    settle();
    // The progress window shown for the backup must be gone once pending deletions have been
    // delivered.
    EXPECT_EQ(Windows::find<Progress>(), nullptr);
    // Opens the backup over its own connection. Reading the student from there proves that the
    // data reached the copy, not just that a file was made.
    auto copy = connectTo(QStringLiteral("Backup-test.sqlite"));
    const auto rows = copy->select(QStringLiteral("SELECT First FROM Students WHERE ID = 1001"));
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->rowCount(), 1);
    EXPECT_EQ(rows->text(0), QStringLiteral("Ann"));
    EXPECT_EQ(app().WhichWindow, 0);
}

TEST_F(LauncherTest, PaymentPollStartsOnlyWithAnOpenStoreAndThePreference)
{
    About& about = launcher();
    // The preference is already on, so the inactive timer can only be due to the store not being
    // open.
    app().SIPAutoCheck = true;
    about.SIPTimerCheck(); // no store yet
    EXPECT_FALSE(about.SIPTimer->isActive());

    createDataFile();
    openStore();
    app().MerchantID = QStringLiteral("0");
    about.SIPTimerCheck();
    EXPECT_TRUE(about.SIPTimer->isActive());
    // 600000 ms are ten minutes between two polls.
    EXPECT_EQ(about.SIPTimer->interval(), 600000);
    EXPECT_FALSE(about.SIPBtnUpdate->isActive());

    // With the ID "0" the poll ran but the timer for the button stayed off. SIPInfoUpdate() with
    // another ID starts both the load timer and the button timer.
    app().MerchantID = QStringLiteral("4412");
    about.SIPInfoUpdate();
    EXPECT_TRUE(about.SIPBtnUpdate->isActive());
    EXPECT_TRUE(about.SIPLoadButton->isActive());

    // Calling the check again must also stop a timer that is already running, so it can be called
    // after any change of the preference.
    app().SIPAutoCheck = false;
    about.SIPTimerCheck();
    EXPECT_FALSE(about.SIPTimer->isActive());
}

TEST_F(LauncherTest, ClosingTheLauncherClosesEveryWindowFirst)
{
    About& about = launcher();
    about.show();
    about.LunchBtn->click();
    about.HistoryBtn->click(); // the register is hidden now
    TaskWindow* lunch = window("Lunch");
    // The refusing window is a hidden one, so the launcher has to ask hidden windows too and show
    // this one again. The user would otherwise see neither the window nor a reason why the program
    // stays open.
    lunch->refuseClose = true;
    about.close();
    // The register's own close check was cancelled: nothing ends.
    EXPECT_TRUE(about.isVisible());
    EXPECT_TRUE(lunch->isVisible());
    // The quit request is recorded in an optional instead of ending the test program. An empty
    // value means that no request was made, which differs from a request with code 0.
    EXPECT_FALSE(prompts->quitCode.has_value());
    EXPECT_TRUE(app().HelloOpen);

    lunch->refuseClose = false;
    app().SIPAutoCheck = true;
    about.close();
    // An empty optional never equals 0, so this proves both that quitting was asked for and that
    // the code was 0.
    EXPECT_EQ(prompts->quitCode, 0);
    EXPECT_FALSE(app().HelloOpen);
    EXPECT_EQ(app().WhichWindow, 0);
    settle();
    EXPECT_EQ(workingWindows(), 0);
}

TEST_F(LauncherTest, HelpButtonOpensTheManualsBase)
{
    // The address is stored and loaded again, so the test covers the way through the installation
    // settings and not just the field in memory.
    InstallSettings::store(QStringLiteral("Support/ManualLocation"),
                           QStringLiteral("https://manual.example/"));
    app().Installation = InstallSettings::load();
    launcher().PictureButton1->click();
    ASSERT_EQ(prompts->urls.size(), 1);
    EXPECT_EQ(prompts->urls.first(), app().Installation.manualLocation);
    EXPECT_FALSE(launcher().PictureButton1->icon().isNull());
}

TEST_F(LauncherTest, HelpButtonWithoutAManualNamesTheSetting)
{
    // Unset, or only blanks: there is no address to open.
    for (const char* location : {"", "  "}) {
        app().Installation.manualLocation = QLatin1String(location);
        // The expected text is put together from the real settings path, which differs between
        // machines, in the separators the platform shows to users.
        prompts->onMessage(QStringLiteral("The manual cannot be opened: its address is not set "
                                          "(Support/ManualLocation in ") +
                           QDir::toNativeSeparators(InstallSettings::path()) +
                           QStringLiteral(")."));
        launcher().PictureButton1->click();
        // Nothing pending means that the expected message did appear. Checking inside the loop
        // ties a failure to the location that caused it.
        EXPECT_EQ(prompts->pending(), 0) << '"' << location << '"';
    }
    EXPECT_TRUE(prompts->urls.isEmpty());
}

TEST_F(LauncherTest, PicturesAreLoadedOnceAndShared)
{
    // The table holds the picture functions themselves, so each can be called twice. Equal cache
    // keys mean that both results share the same pixel data; a second load from disk would give a
    // new key.
    for (QPixmap (*picture)() : {&Lunchh, &Snack, &Breakfast, &QMark, &Startup7}) {
        const QPixmap first = picture();
        ASSERT_FALSE(first.isNull());
        EXPECT_EQ(picture().cacheKey(), first.cacheKey());
    }
    // The same size as the central widget in the layout test, so the backdrop fills the launcher
    // without scaling.
    EXPECT_EQ(Startup7().size(), QSize(878, 630));
    // A file that cannot be found gives a null pixmap and no failure, so callers can test for it
    // with isNull().
    EXPECT_TRUE(Pictures::load(QStringLiteral("Missing.jpg")).isNull());
}

} // namespace
