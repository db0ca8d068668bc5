// The rule that keeps every window on its screen: where a frame goes, and a window larger
// than the screen opening at the screen's size with its content scrolling.

#include "common/Anchors.h"
#include "common/Windows.h"
#include "common/WorkDialog.h"
#include "support/PlatewellTest.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>

namespace {

class OnScreenTest : public PlatewellTest {
protected:
    static QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }
};

TEST_F(OnScreenTest, AFrameThatWouldLeaveTheAreaGoesWhereANewWindowGoes)
{
    // Frames as a window manager draws them: a 23-pixel title bar and 1-pixel borders.
    const QRect laptop(0, 0, 1024, 768);
    const QRect belowPanel(0, 30, 1024, 738);
    struct Case {
        const char* what;
        QRect frame;
        QRect area;
        Windows::Placing placing;
        QRect placed;
    };
    const Case cases[] = {
        {"inside: stays",
         {100, 100, 500, 400},
         laptop,
         Windows::Placing::Centred,
         {100, 100, 500, 400}},
        {"touching every edge: stays",
         {0, 0, 1024, 768},
         laptop,
         Windows::Placing::Centred,
         {0, 0, 1024, 768}},
        // 900 x 700 centred the old way (top 54) runs 9 pixels past the bottom.
        {"past the bottom: centred",
         {62, 54, 902, 724},
         laptop,
         Windows::Placing::Centred,
         {61, 22, 902, 724}},
        {"title bar above the top: centred",
         {20, -24, 983, 776},
         laptop,
         Windows::Placing::Centred,
         {20, 0, 983, 768}},
        {"saved far off the screen: centred",
         {3000, -400, 500, 400},
         laptop,
         Windows::Placing::Centred,
         {262, 184, 500, 400}},
        {"wider than the area: the area's width, centred",
         {0, 79, 1041, 674},
         laptop,
         Windows::Placing::Centred,
         {0, 47, 1024, 674}},
        {"taller than the area: the area's height, centred",
         {0, 0, 983, 773},
         laptop,
         Windows::Placing::Centred,
         {20, 0, 983, 768}},
        {"over a panel: centred in what is left",
         {10, 0, 200, 100},
         belowPanel,
         Windows::Placing::Centred,
         {412, 349, 200, 100}},
        {"owned, past the bottom: only moved up",
         {693, 94, 259, 714},
         laptop,
         Windows::Placing::Nearest,
         {693, 54, 259, 714}},
        {"owned, past the left: only moved right",
         {-50, 300, 200, 100},
         laptop,
         Windows::Placing::Nearest,
         {0, 300, 200, 100}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Windows::placeOnScreen(c.frame, c.area, c.placing), c.placed) << c.what;
}

TEST_F(OnScreenTest, AWindowLargerThanTheScreenScrollsItsContentAndKeepsItsKeyboardOrder)
{
    const QRect area = available();
    auto* window = new WorkDialog(QStringLiteral("Big"), QSize(1200, 900), WorkDialog::CloseOnly);
    auto* first = new QLineEdit(window);
    first->setGeometry(10, 10, 100, 22);
    auto* last = new QPushButton(QStringLiteral("Far"), window);
    last->setGeometry(1080, 860, 100, 22);
    auto* middle = new QLineEdit(window);
    middle->setGeometry(500, 400, 100, 22);
    auto* hidden = new QLineEdit(window);
    hidden->setGeometry(10, 40, 100, 22);
    hidden->hide();
    window->move(-100, -100);
    window->show();

    EXPECT_TRUE(area.contains(window->frameGeometry())) << window->frameGeometry();
    auto* scroll = window->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // The controls keep their places in the content, which keeps the design size.
    EXPECT_EQ(last->geometry(), QRect(1080, 860, 100, 22));
    EXPECT_GE(scroll->widget()->width(), 1200);
    EXPECT_GE(scroll->widget()->height(), 900);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(hidden->isHidden());
    // The far button can be brought into view, and Tab still goes as the controls stand:
    // first, middle, last.
    scroll->ensureWidgetVisible(last);
    const QRect seen(last->mapTo(scroll->viewport(), QPoint()), last->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(seen)) << seen;
    EXPECT_EQ(first->nextInFocusChain(), middle);
    EXPECT_EQ(middle->nextInFocusChain(), last);
}

TEST_F(OnScreenTest, AnchoredControlsFollowTheScrollingContent)
{
    // Anchored windows follow their size down to their minimum; below it they scroll.
    auto* window = new QWidget(nullptr, Qt::Window);
    window->resize(1100, 500);
    window->setMinimumSize(1100, 300);
    auto* anchors = new Anchors(window, QSize(1100, 500));
    auto* right = new QLineEdit(window);
    right->setGeometry(1000, 10, 90, 22);
    anchors->add(right, Anchors::Top | Anchors::Right);
    window->show();

    EXPECT_TRUE(available().contains(window->frameGeometry()));
    auto* scroll = window->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(right->parentWidget(), scroll->widget());
    EXPECT_EQ(right->geometry(), QRect(1000, 10, 90, 22));
    // Taller now: the anchors lay out the content for its own size.
    window->resize(window->width(), 600);
    QApplication::processEvents();
    EXPECT_EQ(right->geometry().topLeft(), QPoint(scroll->widget()->width() - 100, 10));
}

TEST_F(OnScreenTest, AMainWindowScrollsItsCentralWidgetAndKeepsItsMenuBar)
{
    auto* window = new QMainWindow;
    auto* central = new QWidget;
    central->setMinimumSize(1300, 900);
    window->setCentralWidget(central);
    QMenuBar* bar = window->menuBar();
    bar->addMenu(QStringLiteral("File"));
    window->show();
    EXPECT_TRUE(available().contains(window->frameGeometry())) << window->frameGeometry();
    auto* scroll = qobject_cast<QScrollArea*>(window->centralWidget());
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->widget(), central);
    EXPECT_EQ(window->menuBar(), bar);
    EXPECT_TRUE(bar->isVisible());
}

TEST_F(OnScreenTest, AWindowTheProgramMovesOffTheScreenWhileShownComesBack)
{
    auto* owner = new QWidget(nullptr, Qt::Window);
    owner->setGeometry(300, 200, 300, 300);
    owner->show();
    auto* owned = new QWidget(owner, Qt::Tool);
    owned->resize(250, 600);
    owned->show();
    const QRect area = available();
    owned->move(owner->frameGeometry().right() + 2, 500);
    EXPECT_TRUE(area.contains(owned->frameGeometry())) << owned->frameGeometry();
    // Moved up only as far as it must: it stays beside its owner.
    EXPECT_EQ(owned->frameGeometry().left(), owner->frameGeometry().right() + 2);
    EXPECT_EQ(owned->frameGeometry().bottom(), area.bottom());
}

} // namespace
