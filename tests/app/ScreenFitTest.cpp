// Every window on a small school laptop's screen (1024 x 768): each opens with its whole
// frame inside the screen's available area, whatever its design size or saved place.

#include "MenuFixture.h"

#include "accounts/History.h"
#include "app/App.h"
#include "common/Windows.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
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

    // The program's top-level windows on screen (menus and tool tips place themselves).
    static QList<QWidget*> shownWindows()
    {
        QList<QWidget*> shown;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            const Qt::WindowType type = window->windowType();
            if (window->isVisible() && type != Qt::Popup && type != Qt::ToolTip)
                shown << window;
        }
        return shown;
    }

    static void closeAllBut(QWidget* keep)
    {
        std::vector<QPointer<QWidget>> open;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window != keep && !window->parentWidget())
                open.emplace_back(window);
        }
        for (const QPointer<QWidget>& window : open)
            delete window.data();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    History* openHistory(bool familyBalance)
    {
        app().FamilyBalance = familyBalance;
        QWidget* window = WorkWindows::fetch(QStringLiteral("History"));
        WorkWindows::show(window);
        QApplication::processEvents();
        return qobject_cast<History*>(window);
    }
};

TEST_F(ScreenFitTest, EveryWindowOpensWithItsWholeFrameOnTheScreen)
{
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
    // The windows that serve one kind of work open for it; the rest as a command opens them.
    const std::map<QString, std::function<QWidget*()>> kinds = {
        {QStringLiteral("Lunch"), [] { return WorkWindows::openRegister(QStringLiteral("L")); }},
        {QStringLiteral("MealReport"),
         [] { return WorkWindows::openMealReport(QStringLiteral("Lunch Report")); }},
        {QStringLiteral("DepositReport"),
         [] { return WorkWindows::openDepositReport(QStringLiteral("Deposit")); }},
    };
    const QStringList names = WorkWindows::names();
    ASSERT_GE(names.size(), 30);
    for (const QString& name : names) {
        // Its opening warns that no backup was made first.
        if (name == QLatin1String("ResetApplicationStatus"))
            prompts->onMessage();
        const auto kind = kinds.find(name);
        if (kind != kinds.end()) {
            kind->second();
        } else {
            WorkWindows::show(WorkWindows::fetch(name));
        }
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
