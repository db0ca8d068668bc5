// Every window on a small school laptop's screen (1024 x 768): each opens with its whole
// frame inside the screen's available area, whatever its design size or saved place. On the
// screens of other machines (1366 x 768 at 125, 150 and 200 %, a 1024 x 600 netbook), each run
// in a program of its own, every control of every window is also within reach.

#include "MenuFixture.h"

#include "accounts/History.h"
#include "app/App.h"
#include "common/Windows.h"

#include <QGuiApplication>
#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QTabWidget>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

namespace {

class ScreenFitTest : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        provideRealWindows();
    }

    static QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    History* openHistory(bool familyBalance)
    {
        app().FamilyBalance = familyBalance;
        QWidget* window = WorkWindows::fetch(QStringLiteral("History"));
        WorkWindows::show(window);
        QApplication::processEvents();
        return qobject_cast<History*>(window);
    }
};

// The controls a user works with (buttons, fields, lists, boxes) that cannot be brought into
// view, by their paths: cut off by their window or by a control they sit in. A control in a
// scrolling area is in reach when the area's content holds it whole. Each page of a tabbed
// window is looked at in turn.
std::map<QString, QString> outOfReach(QWidget* window)
{
    std::map<QString, QString> out;
    const auto check = [&] {
        for (QWidget* control : window->findChildren<QWidget*>()) {
            const bool works =
                control->focusPolicy() != Qt::NoFocus || qobject_cast<QAbstractButton*>(control);
            // A window that belongs to this one is looked at as a window of its own.
            if (!works || control->window() != window || !control->isVisibleTo(window) ||
                !control->isEnabled())
                continue;
            for (QWidget* holder = control->parentWidget(); holder;
                 holder = holder->parentWidget()) {
                // A scrolling area's viewport shows a part of content that scrolls.
                if (auto* area = qobject_cast<QScrollArea*>(holder->parentWidget());
                    area && holder == area->viewport())
                    break;
                const QRect placed(control->mapTo(holder, QPoint()), control->size());
                if (!holder->rect().contains(placed)) {
                    out[pathOf(control, window)] =
                        QStringLiteral("at %1,%2 %3x%4 outside %5 %6x%7")
                            .arg(placed.x())
                            .arg(placed.y())
                            .arg(placed.width())
                            .arg(placed.height())
                            .arg(holder == window ? QStringLiteral("the window")
                                                  : pathOf(holder, window))
                            .arg(holder->width())
                            .arg(holder->height());
                    break;
                }
                if (holder == window)
                    break;
            }
        }
    };
    check();
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        const int shown = tabs->currentIndex();
        for (int page = 0; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            check();
        }
        tabs->setCurrentIndex(shown);
    }
    return out;
}

// One screen of another machine, and its display scale.
struct OtherScreen {
    const char* size;
    const char* scale;
};
// The screen the windows were laid out for, on which any control out of sight is put there
// by design (the register's other layout, History's print options until asked for).
const OtherScreen kDesignScreen{"2560x1440", "1"};
const OtherScreen kOtherScreens[] = {
    {"1366x768", "1.25"}, {"1366x768", "1.5"}, {"1366x768", "2"}, {"1024x600", "1"}};

TEST_F(ScreenFitTest, EveryWindowOpensWithItsWholeFrameOnTheScreen)
{
    if (!qEnvironmentVariableIsEmpty("PLATEWELL_TEST_REACH"))
        GTEST_SKIP() << "a test of the laptop's screen";
    ASSERT_EQ(available(), QRect(0, 0, 1024, 768)) << "the tests' screen is a small laptop's";
    // Places saved on a larger screen, or on a second one that is gone.
    for (QString* saved :
         {&app().WndDataL, &app().WndPrefsWndL, &app().WndDepositL, &app().WndDepositReportL,
          &app().WndMealReportL, &app().WndListsL, &app().WndHistoryL})
        *saved = QStringLiteral("1900");
    for (QString* saved :
         {&app().WndDataT, &app().WndPrefsWndT, &app().WndDepositT, &app().WndDepositReportT,
          &app().WndMealReportT, &app().WndListsT, &app().WndHistoryT})
        *saved = QStringLiteral("-300");
    About* about = showLauncher();
    const QStringList names = WorkWindows::names();
    ASSERT_GE(names.size(), 30);
    for (const QString& name : names) {
        openWindow(name);
        QApplication::processEvents();
        const QList<QWidget*> shown = shownWindows();
        EXPECT_GE(shown.size(), 2) << name.toStdString();
        for (const QWidget* window : shown) {
            EXPECT_TRUE(available().contains(window->frameGeometry()))
                << name.toStdString() << ": " << window->metaObject()->className() << " at "
                << window->frameGeometry();
            // A title a user can tell the window by: not empty, no placeholder, no class name
            // run together ("ChangeAccount"; "History" is a title).
            const QString title = window->windowTitle();
            static const QRegularExpression runTogether(QStringLiteral("[a-z][A-Z]"));
            EXPECT_FALSE(title.isEmpty() || title == QLatin1String("Untitled") ||
                         (title == QLatin1String(window->metaObject()->className()) &&
                          title.contains(runTogether)))
                << name.toStdString() << ": \"" << title.toStdString() << '"';
        }
        closeAllBut(about);
    }
}

// Run by OnOtherScreensEveryControlIsInReach in a program started with another screen: on the
// design screen it writes down the controls out of sight there (PLATEWELL_TEST_REACH=
// "record:<file>"); on any other it fails on a control out of reach that is not among them
// ("check:<file>").
TEST_F(ScreenFitTest, OnThisScreenEveryControlIsInReach)
{
    const QString reach = qEnvironmentVariable("PLATEWELL_TEST_REACH");
    if (reach.isEmpty())
        GTEST_SKIP() << "run on other screens by OnOtherScreensEveryControlIsInReach";
    const bool record = reach.startsWith(QLatin1String("record:"));
    QFile designed(reach.section(QLatin1Char(':'), 1));
    QStringList byDesign;
    if (!record) {
        ASSERT_TRUE(designed.open(QIODevice::ReadOnly));
        byDesign = QString::fromUtf8(designed.readAll()).split(QLatin1Char('\n'));
    }
    QStringList outOfSight;
    // The screen in its own pixels: at a fractional scale a frame that fills the logical area
    // would end a pixel past it.
    const QStringList screen =
        qEnvironmentVariable("PLATEWELL_TEST_SCREEN").split(QLatin1Char('x'));
    const QSize pixels(screen.value(0).toInt(), screen.value(1).toInt());
    const auto look = [&](QWidget* window, const QString& name) {
        EXPECT_TRUE(available().contains(window->frameGeometry()))
            << name.toStdString() << ": " << window->metaObject()->className() << " at "
            << window->frameGeometry();
        const qreal scale = window->devicePixelRatioF();
        const QRect frame = window->frameGeometry();
        EXPECT_LE(qRound(frame.x() * scale) + qRound(frame.width() * scale), pixels.width())
            << name.toStdString() << ": " << frame << " at " << scale;
        EXPECT_LE(qRound(frame.y() * scale) + qRound(frame.height() * scale), pixels.height())
            << name.toStdString() << ": " << frame << " at " << scale;
        for (const auto& [path, where] : outOfReach(window)) {
            outOfSight << path;
            EXPECT_TRUE(record || byDesign.contains(path))
                << name.toStdString() << ": " << path.toStdString() << ' ' << where.toStdString();
        }
    };
    About* about = showLauncher();
    QApplication::processEvents();
    look(about, QStringLiteral("launcher"));
    // Scrolling or not, the keyboard starts at the first task.
    EXPECT_EQ(QApplication::focusWidget(), about->BreakfastBtn);
    // The launcher takes the room the screen has.
    EXPECT_GE(about->frameGeometry().height(), std::min(available().height() - 2, 600));
    for (const QString& name : WorkWindows::names()) {
        openWindow(name);
        QApplication::processEvents();
        for (QWidget* window : shownWindows()) {
            if (window != about)
                look(window, name);
        }
        closeAllBut(about);
    }
    if (record) {
        ASSERT_TRUE(designed.open(QIODevice::WriteOnly));
        designed.write(outOfSight.join(QLatin1Char('\n')).toUtf8());
    }
}

TEST_F(ScreenFitTest, OnOtherScreensEveryControlIsInReach)
{
    if (!qEnvironmentVariableIsEmpty("PLATEWELL_TEST_REACH"))
        GTEST_SKIP() << "a test of the laptop's screen";
    // A screen and a scale are the platform's from the program's start: each is a run of its
    // own.
    const QString designed = programFile(QStringLiteral("out-of-sight-by-design.txt"));
    const auto start = [&](const OtherScreen& screen, const QString& reach) {
        auto run = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The platform as the tests' start chooses it for the screen asked for, not this
        // program's own screen.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("PLATEWELL_TEST_SCREEN"), QLatin1String(screen.size));
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QLatin1String(screen.scale));
        environment.insert(QStringLiteral("PLATEWELL_TEST_REACH"), reach + designed);
        // All of the one test, whatever shard of this program runs here.
        environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
        environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
        run->setProcessEnvironment(environment);
        run->setProcessChannelMode(QProcess::MergedChannels);
        run->start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_filter=ScreenFitTest.") +
                    QStringLiteral("OnThisScreenEveryControlIsInReach")});
        return run;
    };
    const auto finish = [](QProcess& run, const OtherScreen& screen) {
        ASSERT_TRUE(run.waitForFinished(300000));
        const QString output = QString::fromLocal8Bit(run.readAll());
        EXPECT_EQ(run.exitCode(), 0) << screen.size << " at " << screen.scale << ":\n"
                                     << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    };
    finish(*start(kDesignScreen, QStringLiteral("record:")), kDesignScreen);
    // The other screens side by side.
    std::vector<std::unique_ptr<QProcess>> runs;
    for (const OtherScreen& screen : kOtherScreens)
        runs.push_back(start(screen, QStringLiteral("check:")));
    for (size_t i = 0; i < runs.size(); ++i)
        finish(*runs[i], kOtherScreens[i]);
}

TEST_F(ScreenFitTest, HistoryWithoutFamilyBalancesLeavesNoEmptyBand)
{
    History* history = openHistory(false);
    ASSERT_NE(history, nullptr);
    EXPECT_TRUE(available().contains(history->frameGeometry())) << history->frameGeometry();
    EXPECT_EQ(history->findChild<QScrollArea*>(), nullptr);
    // The student list and its search stand at the right edge, as the family list would.
    int right = 0;
    for (const QWidget* control : history->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control->isVisible() && control->geometry().top() < history->height())
            right = std::max(right, control->geometry().right());
    }
    EXPECT_LE(history->width() - 1 - right, 12) << "an empty band of " << history->width() - right;
    EXPECT_EQ(history->StudentList->geometry(), QRect(570, 34, 227, 605));
    EXPECT_EQ(history->HistoryList->width(), 553);
    // Resizing still moves the student side with the right edge.
    history->resize(history->width() + 100, history->height());
    EXPECT_EQ(history->StudentList->x(), 670);
}

TEST_F(ScreenFitTest, HistoryWithFamilyBalancesScrollsToItsFamilySearch)
{
    History* history = openHistory(true);
    ASSERT_NE(history, nullptr);
    EXPECT_TRUE(available().contains(history->frameGeometry())) << history->frameGeometry();
    auto* scroll = history->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_GE(scroll->widget()->width(), 1039);
    QApplication::processEvents();
    // The window took the room of its scroll bar: only the width scrolls.
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
    // Scrolled to the right edge, the family search shows whole.
    scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
    const QRect seen(history->FindName->mapTo(scroll->viewport(), QPoint()),
                     history->FindName->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(seen)) << seen;
    EXPECT_TRUE(history->FamilyList->isVisible());
}

} // namespace
