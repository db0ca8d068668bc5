// Keeping the program's windows on their screen: the one rule every top-level window goes
// through when it is shown, and again when the program moves or resizes it while it is shown.

#include "common/Windows.h"

#include "common/Anchors.h"
#include "common/ElasticWidget.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// The frame a window manager usually draws, for a window it has not framed yet while no
// framed window of the program shows what its frames are: a title bar and thin borders.
constexpr QMargins kUsualFrame(4, 30, 4, 4);

const char* const kScrollName = "screenScroll";

// The windows kept on screen: menus, tool tips and the like place themselves.
bool placedByProgram(const QWidget* window)
{
    const Qt::WindowType type = window->windowType();
    return window->isWindow() && (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool) &&
           !window->testAttribute(Qt::WA_DontShowOnScreen);
}

QMargins knownFrame(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const QRect inside = window->geometry();
    return QMargins(inside.left() - frame.left(), inside.top() - frame.top(),
                    frame.right() - inside.right(), frame.bottom() - inside.bottom());
}

// The window's frame: as the platform knows it, else as the program's framed windows on screen
// have it (a window manager frames a window only once it is shown), else a usual one.
QMargins frameOf(const QWidget* window)
{
    if (window->windowFlags() & Qt::FramelessWindowHint)
        return {};
    const QMargins own = knownFrame(window);
    if (!own.isNull())
        return own;
    QMargins seen;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other == window || !other->isVisible() || !placedByProgram(other) ||
            (other->windowFlags() & Qt::FramelessWindowHint))
            continue;
        const QMargins frame = knownFrame(other);
        seen = QMargins(std::max(seen.left(), frame.left()), std::max(seen.top(), frame.top()),
                        std::max(seen.right(), frame.right()),
                        std::max(seen.bottom(), frame.bottom()));
    }
    return seen.isNull() ? kUsualFrame : seen;
}

// Whether the window's controls follow its size below its design: an anchored or managed
// layout (down to its minimum size). A proportional one would shrink its text and squeeze
// its controls into one another: it keeps its design size and scrolls.
bool contentFollows(const QWidget* window)
{
    return window->layout() || window->findChild<Anchors*>(QString(), Qt::FindDirectChildrenOnly);
}

// The window's controls, keyboard order and layout move into a scrolling area that fills the
// window; the content keeps at least `minimum`, so what does not fit scrolls.
void scrollContent(QWidget* window, const QSize& minimum)
{
    if (window->findChild<QScrollArea*>(QLatin1String(kScrollName), Qt::FindDirectChildrenOnly))
        return;
    auto* area = new QScrollArea;
    area->setObjectName(QLatin1String(kScrollName));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    // The keyboard stays on the controls; the area scrolls to the one it goes to.
    area->setFocusPolicy(Qt::NoFocus);
    const QPointer<QWidget> focused = window->focusWidget();
    const auto refocus = qScopeGuard([&focused, area] {
        if (focused && area->isAncestorOf(focused))
            focused->setFocus(Qt::OtherFocusReason);
    });
    if (auto* main = qobject_cast<QMainWindow*>(window)) {
        if (QWidget* central = main->centralWidget()) {
            // The menubar stays above the scrolling area: the content needs its own room only.
            const QSize bars = main->size() - central->size();
            main->takeCentralWidget();
            central->setMinimumSize(central->minimumSize().expandedTo(minimum - bars));
            area->setWidget(central);
        }
        main->setCentralWidget(area);
        area->setVisible(main->isVisible());
        return;
    }
    // The keyboard order as it stands, to be given again once the controls have moved.
    QList<QWidget*> order;
    for (QWidget* next = window->nextInFocusChain(); next && next != window;
         next = next->nextInFocusChain())
        order << next;
    auto* content = new QWidget;
    content->setMinimumSize(minimum);
    if (QLayout* managed = window->layout())
        content->setLayout(managed);
    for (QWidget* control : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control->isWindow() || control == content)
            continue;
        const bool hidden = control->isHidden();
        const QRect place = control->geometry();
        control->setParent(content);
        control->setGeometry(place);
        control->setVisible(!hidden);
    }
    for (Anchors* anchors : window->findChildren<Anchors*>(Qt::FindDirectChildrenOnly))
        anchors->setHost(content);
    // A proportional layout grows with the content (the window larger than its design).
    if (auto* elastic = qobject_cast<ElasticWidget*>(window))
        elastic->followContent(content);
    area->setWidget(content);
    auto* frame = new QVBoxLayout(window);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(area);
    for (qsizetype i = 1; i < order.size(); ++i) {
        if (content->isAncestorOf(order[i - 1]) && content->isAncestorOf(order[i]))
            QWidget::setTabOrder(order[i - 1], order[i]);
    }
    // Made while the window is being shown, after its children were.
    area->setVisible(window->isVisible());
}

// Makes the window no larger than `most`. Content that cannot follow a window that small
// scrolls; the window then takes the room of its scroll bar too, where `most` has it.
void makeSmaller(QWidget* window, const QSize& most)
{
    // A proportional layout is recorded at the design size before it shrinks.
    if (auto* elastic = qobject_cast<ElasticWidget*>(window))
        elastic->Event_Open();
    const bool follows = contentFollows(window);
    QSize needed = window->size();
    if (follows) {
        needed = window->minimumSize();
        if (window->layout())
            needed = needed.expandedTo(window->minimumSizeHint());
    }
    QSize size = window->size().boundedTo(most);
    const bool across = size.width() < needed.width();
    const bool down = size.height() < needed.height();
    if (across || down) {
        const int bar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window);
        if (down)
            size.setWidth(std::min(size.width() + bar, most.width()));
        if (across)
            size.setHeight(std::min(size.height() + bar, most.height()));
        // A fixed layout keeps its design size whole; one that follows its window keeps its
        // minimum on the axis that scrolls and follows the window on the other.
        scrollContent(window, follows
                                  ? QSize(across ? needed.width() : 0, down ? needed.height() : 0)
                                  : needed);
        // A window whose layout fixes it at its content's size (the launcher) would shrink to
        // what the scrolling area asks for: it takes the size given it instead.
        if (QLayout* managed = window->layout();
            managed && managed->sizeConstraint() == QLayout::SetFixedSize) {
            managed->setSizeConstraint(QLayout::SetDefaultConstraint);
            window->setMaximumSize(needed + QSize(bar, bar));
        }
    }
    window->setMinimumSize(window->minimumSize().boundedTo(size));
    window->resize(size);
}

// The frame, no larger than the area, centred on it or moved no further than it must be.
QRect moveInto(QRect frame, const QRect& area, Windows::Placing placing)
{
    const QSize room = area.size() - frame.size();
    if (placing == Windows::Placing::Centred) {
        frame.moveTopLeft(area.topLeft() + QPoint(room.width() / 2, room.height() / 2));
    } else {
        frame.moveTopLeft(QPoint(std::clamp(frame.left(), area.left(), area.left() + room.width()),
                                 std::clamp(frame.top(), area.top(), area.top() + room.height())));
    }
    return frame;
}

// The area in whole pixels of the screen. At a fractional scale the screen's logical size is
// rounded, and a frame that takes the whole of it would end a device pixel past the screen's
// edge: the area keeps only the logical pixels the screen has whole.
QRect wholePixels(const QRect& area, qreal scale)
{
    if (qFuzzyCompare(scale, std::round(scale)))
        return area;
    // The fewest device pixels a logical length rounds from, and the most logical pixels that
    // round to no more than those.
    const auto whole = [scale](int logical) {
        const int pixels = int(std::ceil((logical - 0.5) * scale));
        int fits = int(std::floor((pixels + 0.5) / scale));
        while (fits > 0 && qRound(fits * scale) > pixels)
            --fits;
        return fits;
    };
    const int right = whole(area.left() + area.width());
    const int bottom = whole(area.top() + area.height());
    return QRect(area.topLeft(), QPoint(right - 1, bottom - 1));
}

// The frame a window was fitted with before its window manager framed it.
const char* const kFittedFrame = "platewellFittedFrame";

class ScreenKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // A window the user moves or resizes goes where the user puts it.
        const bool byProgram =
            (type == QEvent::Move || type == QEvent::Resize) && !event->spontaneous();
        if ((type == QEvent::Show || byProgram) && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && (type == QEvent::Show || widget->isVisible()))
                Windows::fitOnScreen(widget);
        } else if ((type == QEvent::Move || type == QEvent::Resize) && watched->isWidgetType()) {
            // The window manager framing a window it has just shown: a frame larger than the
            // one the window was fitted with could leave the screen.
            auto* widget = static_cast<QWidget*>(watched);
            const QVariant fitted = widget->property(kFittedFrame);
            if (widget->isWindow() && fitted.isValid() && !knownFrame(widget).isNull()) {
                widget->setProperty(kFittedFrame, QVariant());
                const QMargins before = fitted.value<QMargins>();
                const QMargins now = knownFrame(widget);
                if (now.top() > before.top() || now.bottom() > before.bottom() ||
                    now.left() > before.left() || now.right() > before.right())
                    Windows::fitOnScreen(widget);
            }
        }
        return false;
    }
};

} // namespace

namespace Windows {

void keepOnScreen()
{
    static QPointer<ScreenKeeper> keeper;
    if (keeper || !qApp)
        return;
    keeper = new ScreenKeeper(qApp);
    qApp->installEventFilter(keeper);
}

QRect placeOnScreen(const QRect& frame, const QRect& area, Placing placing)
{
    if (area.contains(frame))
        return frame;
    return moveInto(QRect(frame.topLeft(), frame.size().boundedTo(area.size())), area, placing);
}

void fitOnScreen(QWidget* window)
{
    static QWidget* fitting = nullptr;
    if (!window || window == fitting || !placedByProgram(window) || window->isMaximized() ||
        window->isFullScreen() || window->isMinimized())
        return;
    const QScopedValueRollback<QWidget*> once(fitting, window);
    const QMargins frame = frameOf(window);
    // A frame the window manager has still to draw is looked at again once it has.
    window->setProperty(kFittedFrame,
                        knownFrame(window).isNull() ? QVariant::fromValue(frame) : QVariant());
    const QRect intended(window->pos(), window->size().grownBy(frame));
    QScreen* screen = QGuiApplication::screenAt(intended.center());
    if (!screen)
        screen = window->screen();
    if (!screen)
        return;
    // A window that belongs to another stays as near its owner as the screen allows.
    const Placing placing = window->parentWidget() ? Placing::Nearest : Placing::Centred;
    const QRect area = wholePixels(screen->availableGeometry(), screen->devicePixelRatio());
    QRect placed = placeOnScreen(intended, area, placing);
    if (placed == intended)
        return;
    if (placed.size() != intended.size()) {
        makeSmaller(window, area.size().shrunkBy(frame));
        placed = moveInto(QRect(placed.topLeft(), window->size().grownBy(frame)), area, placing);
    }
    // The place inside the frame, which holds also before a window manager has framed it.
    window->setGeometry(
        QRect(placed.topLeft() + QPoint(frame.left(), frame.top()), window->size()));
}

} // namespace Windows
