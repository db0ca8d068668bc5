// Proportional resizing of windows and panels: the worked examples, the ignore list, the
// modes, the Control-key ratio and the error report.

#include "support/PlatewellTest.h"

#include "common/ElasticCanvas.h"
#include "common/ElasticContainerControl.h"
#include "common/ElasticWindow.h"
#include "common/Keyboard.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>

namespace {

// Checks that controls follow their window or panel in proportion. Opening records each control's
// place and text size, and a later pass computes from those records, not from where the controls
// stand at the time. The scale is a whole percentage with its fraction cut, and the results are
// cut again, so expected numbers often lie below the exact ones. TestWindow and Panel expose the
// opening, the resize notice and the middle of a pass. Most windows here stay hidden, so their
// tests call the events themselves; panels are resized inside a shown holder, where Qt delivers
// the event.
class ElasticTest : public PlatewellTest {
protected:
    void TearDown() override
    {
        // The source is shared by the whole process, so a lambda left in place would go on
        // answering for the Control key in the tests that run later.
        Keyboard::setCtrlSource({});
        PlatewellTest::TearDown();
    }
};

// A resizing window with a few controls of its own, laid out at a given size.
class TestWindow : public ElasticWindow {
public:
    // The size is set before Event_Open, so it becomes the reference that later percentages are
    // taken from.
    explicit TestWindow(QSize size) { resize(size); }

    // The window owns the new control. Controls are recorded in the order they were added, so the
    // tests can find a record by its index. With points left at 0 the control keeps the font it
    // inherits.
    template <class W> W* add(const QString& name, QRect box, int points = 0)
    {
        auto* control = new W(this);
        control->setObjectName(name);
        control->setGeometry(box);
        if (points > 0) {
            QFont font = control->font();
            font.setPointSize(points);
            control->setFont(font);
        }
        return control;
    }

    int opens = 0;
    // Runs whenever IsBeingIgnored is asked, which a pass does for its controls, so a test can
    // look at the window in the middle of that pass.
    std::function<void()> duringPass;

    bool IsBeingIgnored(const QString& name) override
    {
        if (duringPass)
            duringPass();
        return ElasticWindow::IsBeingIgnored(name);
    }

protected:
    void Open() override { ++opens; }
};

// Lets a test act inside Open and count the calls of Resized. Set onOpen before Event_Open is
// called or the event loop runs, because the opening happens then.
class Panel : public ElasticContainerControl {
public:
    using ElasticContainerControl::ElasticContainerControl;
    int resizedRaised = 0;
    std::function<void()> onOpen;

protected:
    void Open() override
    {
        if (onOpen)
            onOpen();
    }
    void Resized() override { ++resizedRaised; }
};

// Takes a fractional point size, which the whole-number argument of TestWindow::add cannot carry.
QLabel* pointLabel(QWidget* parent, const QString& name, QRect box, qreal points)
{
    auto* label = new QLabel(name, parent);
    label->setObjectName(name);
    label->setGeometry(box);
    QFont font = label->font();
    font.setPointSizeF(points);
    label->setFont(font);
    return label;
}

TEST_F(ElasticTest, PanelFollowsItsSizeAsInTheWorkedExample)
{
    auto* holder = new QWidget;
    auto* panel = new Panel(holder);
    panel->setGeometry(0, 0, 497, 168);
    auto* rectangle = new QWidget(panel);
    rectangle->setObjectName(QStringLiteral("Rectangle1"));
    rectangle->setGeometry(0, 0, 497, 168);
    auto* item = new BevelButton(QStringLiteral("B"), panel);
    item->setObjectName(QStringLiteral("ItemB"));
    item->setGeometry(130, 8, 110, 70);
    QFont font = item->font();
    font.setPointSize(14);
    item->setFont(font);

    // Embedded hidden, it still opens (its Open comes once the event loop runs).
    panel->hide();
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel->elastic().m_bVisible);
    // Records follow the order of creation: the plain QWidget comes first with kind 999, the bevel
    // button second with kind 0.
    EXPECT_EQ(panel->elastic().m_aControls[1].ControlType(), 0);
    EXPECT_EQ(panel->elastic().m_aControls[0].ControlType(), 999);

    panel->show();
    holder->show();
    panel->resize(621, 210);
    // 621 / 497 is cut to 124 % and 210 / 168 is 125 %. So 130 becomes 161.2, cut to 161, 110
    // becomes 136, 8 becomes 10 and 70 becomes 87.5, cut to 87. The text takes the smaller
    // percentage: 14 * 1.24 = 17.36, cut to 17.
    EXPECT_EQ(item->geometry(), QRect(161, 10, 136, 87));
    EXPECT_EQ(item->font().pointSize(), 17);
    // The rectangle filled the panel, yet ends at 616 of 621 pixels: 497 * 1.24 = 616.28. The cut
    // percentage loses up to one percent of the width.
    EXPECT_EQ(rectangle->geometry(), QRect(0, 0, 616, 210));

    // The same size again moves nothing, but the panel is still told.
    item->move(1, 1);
    // The item now stands off its computed place, so a pass would show itself by moving it back to
    // (161, 10).
    const int before = panel->resizedRaised;
    panel->Event_Resized();
    EXPECT_EQ(item->pos(), QPoint(1, 1));
    EXPECT_EQ(panel->resizedRaised, before + 1);
    delete holder;
}

TEST_F(ElasticTest, PanelsKeepTheirOwnIgnoreListsAndOpenInModeOne)
{
    auto* holder = new QWidget;
    Panel& first = *new Panel(holder);
    Panel& second = *new Panel(holder);
    for (Panel* panel : {&first, &second}) {
        panel->setGeometry(0, 0, 100, 100);
        auto* item = new QLabel(QStringLiteral("A"), panel);
        item->setObjectName(QStringLiteral("ItemA"));
        item->setGeometry(10, 10, 20, 20);
    }
    // Before the opening there is no ignore list to write to, so the call throws instead of being
    // remembered for later.
    EXPECT_THROW(first.Ignore(QStringLiteral("ItemA"), true), NilObjectException);
    first.ResizeMode(2); // before the opening: overwritten by it
    // Inside Open the list exists already, so this is the earliest place where a panel can name
    // the controls it ignores.
    first.onOpen = [&first] { first.Ignore(QStringLiteral("ItemA"), true); };
    first.Event_Open();
    second.Event_Open();
    holder->show();
    EXPECT_EQ(first.elastic().m_Mode, 1);
    first.resize(200, 200);
    second.resize(200, 200);
    // Both panels grow to 200 % and both hold an ItemA. It stays put in the panel that ignores it
    // and doubles in the other, so the name counts within one panel.
    EXPECT_EQ(first.findChild<QLabel*>()->geometry(), QRect(10, 10, 20, 20));
    EXPECT_EQ(second.findChild<QLabel*>()->geometry(), QRect(20, 20, 40, 40));
    delete holder;
}

TEST_F(ElasticTest, WindowScalesPlacesByWholePercentages)
{
    struct Case {
        int initialWidth, nowWidth, recordedLeft, recordedWidth, left, width;
    };
    const Case cases[] = {
        {907, 600, 450, 33, 297, 21},  // 66 %
        {907, 1200, 450, 33, 594, 43}, // 132 %
        {200, 300, 10, 33, 15, 49},    // 150 %: 49.5 is cut to 49
        {0, 300, 10, 33, 0, 0},        // no reference width: everything to 0
    };
    for (const Case& c : cases) {
        TestWindow window(QSize(c.initialWidth, 100));
        auto* label = window.add<QLabel>(QStringLiteral("L"),
                                         QRect(c.recordedLeft, 5, c.recordedWidth, 10), 12);
        window.Event_Open();
        window.resize(c.nowWidth, 100);
        // Qt holds back the resize event of a hidden widget until it is shown, so the handler is
        // called by hand.
        window.Event_Resized();
        EXPECT_EQ(label->x(), c.left) << c.initialWidth << "->" << c.nowWidth;
        EXPECT_EQ(label->width(), c.width) << c.initialWidth << "->" << c.nowWidth;
        // With no width to divide by, the horizontal percentage is 0. The text follows the smaller
        // percentage, so its size becomes 0 as well, although the height is unchanged at 100 %.
        if (c.initialWidth == 0) {
            EXPECT_EQ(ElasticLayout::textSizeOf(label), 0);
        }
    }
}

TEST_F(ElasticTest, TextSizesFollowTheSmallerPercentage)
{
    TestWindow window(QSize(100, 100));
    auto* thirteen = window.add<QLabel>(QStringLiteral("A"), QRect(0, 0, 10, 10), 13);
    auto* twelve = pointLabel(&window, QStringLiteral("B"), QRect(0, 20, 10, 10), 12.5);
    auto* line = window.add<Line>(QStringLiteral("Line1"), QRect());
    line->setX1(10);
    line->setY1(10);
    line->setX2(50);
    line->setY2(30);
    auto* defaultSize = new QLabel(&window);
    QFont pixels = defaultSize->font();
    pixels.setPixelSize(11); // no point size: the default size
    defaultSize->setFont(pixels);
    auto* combo = window.add<QComboBox>(QStringLiteral("Combo"), QRect(0, 40, 50, 20), 9);
    combo->setEditable(true);
    window.Event_Open();

    const auto& records = window.elastic().m_aControls;
    EXPECT_EQ(records[1].TextSize(), 12); // 12.5 is cut
    EXPECT_EQ(records[2].ControlType(), 13);
    EXPECT_EQ(records[2].TextSize(), 0);
    // Qt reports no point size for a font set in pixels. The opening records 13 in its place and
    // also writes that size to the label, as the next check shows.
    EXPECT_EQ(records[3].TextSize(), 13);
    EXPECT_EQ(defaultSize->font().pointSize(), 13);
    EXPECT_EQ(records[4].ControlType(), 2);

    window.Ignore(QStringLiteral("Line1"), true);
    window.resize(132, 110);
    window.Event_Resized();
    // The width grows to 132 % and the height to 110 %, so text goes by 110 %: 13 becomes 14.3,
    // cut to 14. The second label starts from its recorded 12, not 12.5, and 13.2 is cut to 13.
    EXPECT_EQ(thirteen->font().pointSize(), 14);
    EXPECT_EQ(twelve->font().pointSize(), 13);
    // A line goes by its end points, ignore list or not.
    EXPECT_EQ(line->X1(), 13);
    EXPECT_EQ(line->X2(), 66);
    EXPECT_EQ(line->Y1(), 11);
    EXPECT_EQ(line->Y2(), 33);

    // With false as the first argument the texts return to their recorded sizes, 13 and 12. The
    // window size has not changed since the last pass, so the pass must be forced.
    window.ResizeFonts(false, true);
    EXPECT_EQ(thirteen->font().pointSize(), 13);
    EXPECT_EQ(twelve->font().pointSize(), 12);
}

TEST_F(ElasticTest, IgnoredControlsStayAndOnlyForcedPassesRepeatASize)
{
    TestWindow window(QSize(100, 100));
    auto* kept = window.add<QLabel>(QStringLiteral("Kept"), QRect(10, 10, 10, 10), 10);
    auto* moved = window.add<QLabel>(QStringLiteral("Moved"), QRect(10, 30, 10, 10), 10);
    auto* timer = new QTimer(&window); // not rectangular: a placeholder keeps the rest in line
    (void)timer;
    auto* last = window.add<QLabel>(QStringLiteral("Last"), QRect(50, 50, 10, 10), 10);
    window.Event_Open();
    EXPECT_EQ(window.opens, 1);
    // A name that was never put on the list counts as not ignored.
    EXPECT_FALSE(window.IsBeingIgnored(QStringLiteral("Never")));
    // The timer takes up a record too. Without its placeholder the record of Last would sit at
    // index 2 and no longer match its place among the children.
    ASSERT_EQ(window.elastic().m_aControls.size(), 4u);
    EXPECT_TRUE(window.elastic().m_aControls[2].NotARec());

    window.Ignore(QStringLiteral("Kept"), true);
    window.resize(200, 200);
    window.Event_Resized();
    EXPECT_EQ(kept->geometry(), QRect(10, 10, 10, 10));
    EXPECT_EQ(kept->font().pointSize(), 10);
    EXPECT_EQ(moved->geometry(), QRect(20, 60, 20, 20));
    EXPECT_EQ(last->geometry(), QRect(100, 100, 20, 20));

    moved->move(0, 0);
    window.Event_Resized(); // same size: nothing
    EXPECT_EQ(moved->pos(), QPoint(0, 0));
    window.ResizeFonts(true, true); // forced
    EXPECT_EQ(moved->pos(), QPoint(20, 60));

    window.Ignore(QStringLiteral("Kept"), false);
    window.resize(300, 300);
    window.Event_Resized();
    // The recorded 10 at 300 % gives 30. The earlier size of 200, when this control was ignored,
    // leaves no trace because each pass starts from the record.
    EXPECT_EQ(kept->geometry(), QRect(30, 30, 30, 30));

    // The current layout becomes the reference.
    window.ResetSize();
    window.Event_Resized();
    EXPECT_EQ(kept->geometry(), QRect(30, 30, 30, 30));
    window.resize(600, 600);
    window.Event_Resized();
    // After the reset 300 counts as 100 %, so 600 is 200 % and 30 becomes 60.
    EXPECT_EQ(kept->geometry(), QRect(60, 60, 60, 60));
}

TEST_F(ElasticTest, ControlKeyKeepsTheRatioDuringADrag)
{
    TestWindow window(QSize(907, 651));
    window.Event_Open();
    window.resize(1000, 651);
    Keyboard::setCtrlSource([] { return true; });
    window.Event_Resizing();
    // The height comes from the exact ratio: 1000 * 651 / 907 = 717.75, cut to 717. A whole
    // percentage, 110 %, would give 716.
    EXPECT_EQ(window.height(), 717);
    Keyboard::setCtrlSource([] { return false; });
    window.resize(1000, 500);
    window.Event_Resizing();
    EXPECT_EQ(window.height(), 500);
}

TEST_F(ElasticTest, ModeTwoHidesTheWindowDuringEachPass)
{
    TestWindow window(QSize(100, 100));
    window.add<QLabel>(QStringLiteral("A"), QRect(0, 0, 10, 10), 10);
    window.Event_Open();
    window.ResizeMode(2);
    bool hiddenDuringPass = false;
    // The pass asks about the label while it runs, and the hook notes at that moment whether the
    // window is hidden.
    window.duringPass = [&] { hiddenDuringPass = window.isHidden(); };
    window.resize(150, 150);
    window.Event_Resized();
    EXPECT_TRUE(hiddenDuringPass);
    EXPECT_FALSE(window.isHidden()); // shown after, though it was hidden before

    window.hide();
    // Mode 1 leaves visibility alone, so a window hidden before the pass is still hidden after it.
    window.ResizeMode(1);
    window.resize(160, 160);
    window.Event_Resized();
    EXPECT_FALSE(hiddenDuringPass && !window.isHidden());
    EXPECT_TRUE(window.isHidden());
}

TEST_F(ElasticTest, AControlOfAnotherKindIsReportedOnce)
{
    TestWindow window(QSize(100, 100));
    auto* first = window.add<QLabel>(QStringLiteral("A"), QRect(0, 0, 10, 10), 10);
    auto* second = window.add<QLabel>(QStringLiteral("B"), QRect(10, 10, 10, 10), 10);
    window.Event_Open();
    // The window's controls change after the recording: control 0 is now a button.
    window.elastic().Controls = {new QPushButton(&window), second};
    // Deleted only once the list no longer names it, so the pass cannot reach a dead control. Its
    // record stays and still describes a label.
    delete first;
    // The expected message is registered before the pass that raises it.
    prompts->onMessage(QStringLiteral("An Elastic Window error occurred.\n\nType: Illegal Cast "
                                      "Exception\nMessage: std::bad_cast\n"));
    window.resize(200, 200);
    window.Event_Resized();
    EXPECT_EQ(second->geometry(), QRect(10, 10, 10, 10)); // the pass stopped before it
    // The size was taken: the same size does not try again.
    window.Event_Resized();
}

TEST_F(ElasticTest, CanvasStretchesItsPictureToItsSize)
{
    ElasticCanvas canvas;
    canvas.resize(75, 80);
    // Passing DrawChildren alone leaves out the widget's own background, so a pixel the canvas
    // does not paint stays white.
    const auto render = [&canvas] {
        QImage shot(canvas.size(), QImage::Format_ARGB32);
        shot.fill(Qt::white);
        canvas.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
        return shot;
    };
    EXPECT_EQ(render().pixelColor(37, 40), QColor(Qt::white)); // no picture: nothing drawn

    QPixmap picture(100, 50);
    picture.fill(Qt::red);
    canvas.setSourceImage(picture);
    // The picture is 100 by 50 and the canvas 75 by 80. All four corners are red only if each
    // direction is stretched by itself; keeping the picture's ratio would leave part of the canvas
    // white.
    for (const QPoint at : {QPoint(0, 0), QPoint(74, 79), QPoint(74, 0), QPoint(0, 79)})
        EXPECT_EQ(render().pixelColor(at), QColor(Qt::red)) << at.x() << "," << at.y();

    canvas.resize(120, 30);
    EXPECT_EQ(render().pixelColor(119, 29), QColor(Qt::red));

    // A Paint handler that returns true has dealt with the drawing itself, so the picture is left
    // out.
    canvas.Paint = [](QPainter&, const QRegion&) { return true; };
    EXPECT_EQ(render().pixelColor(10, 10), QColor(Qt::white));
}

TEST_F(ElasticTest, AWindowLargerThanTheScreenKeepsItsDesignSizeAndScrolls)
{
    // Laid out for a large screen, shown on a small one: squeezed in proportion, its text
    // would shrink and its controls crowd into one another, so its content keeps its design
    // size and scrolls, every control in reach.
    auto* window = new TestWindow(QSize(1200, 1000));
    QPushButton* corner = window->add<QPushButton>(QStringLiteral("Corner"), {1100, 950, 100, 50});
    window->show();
    // The opening and the fitting to the screen may wait for the event loop, so it runs before
    // anything is measured.
    QApplication::processEvents();
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(window->frameGeometry())) << window->frameGeometry();
    EXPECT_EQ(window->opens, 1);
    auto* scroll = window->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->widget()->size(), QSize(1200, 1000));
    EXPECT_EQ(corner->geometry(), QRect(1100, 950, 100, 50));
    // The content larger than its design (a window maximised on a larger screen): the
    // controls follow it in proportion.
    scroll->setWidgetResizable(false);
    // With the scroll area's own resizing switched off, the size given here holds. It is twice the
    // design size, so the corner button goes from (1100, 950) to (2200, 1900).
    scroll->widget()->resize(2400, 2000);
    EXPECT_EQ(corner->geometry(), QRect(2200, 1900, 200, 100));
    delete window;
}

} // namespace
