#include "common/WaitNotice.h"

#include "common/Prompt.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <vector>

namespace {

// How long after a wait its leftover input is still thrown away, once the event loop runs:
// everything that came during the wait is in the queue by then.
constexpr int kDrainMs = 150;

bool onWindowThread()
{
    return qApp && QThread::currentThread() == qApp->thread();
}

// The windows whose keys reach them after a wait.
std::vector<QPointer<QWidget>>& keyTakers()
{
    static std::vector<QPointer<QWidget>> windows;
    return windows;
}

// The widget a key sent to this object is for. A key from the keyboard reaches the window
// system's window of a widget first, and only then the widget with the focus in it: both must
// be let through, or the key never gets to the widget.
QWidget* widgetOf(QObject* watched)
{
    if (auto* widget = qobject_cast<QWidget*>(watched))
        return widget;
    const auto* handle = qobject_cast<QWindow*>(watched);
    if (!handle)
        return nullptr;
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto found = std::find_if(windows.begin(), windows.end(),
                                    [handle](QWidget* w) { return w->windowHandle() == handle; });
    return found == windows.end() ? nullptr : *found;
}

// Whether a key sent to this object goes to a window that takes it after a wait: the window
// itself, or a box up while it is shown (the window keeps what is typed into the box).
bool takesKeys(QObject* watched)
{
    QWidget* widget = widgetOf(watched);
    if (!widget)
        return false;
    std::erase_if(keyTakers(), [](const QPointer<QWidget>& window) { return window.isNull(); });
    const QWidget* box = QApplication::activeModalWidget();
    const bool inBox = box && (box == widget || box->isAncestorOf(widget));
    for (const QPointer<QWidget>& window : keyTakers()) {
        if (window == widget->window() || (inBox && window->isVisible()))
            return true;
    }
    return false;
}

class Swallower : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            if (takesKeys(watched))
                return QObject::eventFilter(watched, event);
            break;
        default:
            break;
        }
        switch (event->type()) {
        case QEvent::KeyPress: {
            // A scan ends with Return: one that is thrown away is said aloud, once per scan.
            const int key = static_cast<QKeyEvent*>(event)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
                !static_cast<QKeyEvent*>(event)->isAutoRepeat())
                Prompt::beep();
            return true;
        }
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }
};

struct State {
    int depth = 0;
    bool handingOver = false;
    QPointer<QLabel> line;
    QPointer<Swallower> swallower;
    QPointer<QTimer> drain;
};

State& state()
{
    static State s;
    return s;
}

void stopSwallowing()
{
    State& s = state();
    if (s.depth > 0 || !s.swallower)
        return;
    qApp->removeEventFilter(s.swallower);
    delete s.swallower;
}

} // namespace

namespace WaitNotice {

void letKeysThrough(QWidget* window)
{
    keyTakers().emplace_back(window);
}

void handOverTyped()
{
    State& s = state();
    // Only the leftover of a wait that is over, and only while a window takes it.
    if (!onWindowThread() || s.depth > 0 || !s.swallower || s.handingOver)
        return;
    std::erase_if(keyTakers(), [](const QPointer<QWidget>& window) { return window.isNull(); });
    if (std::none_of(keyTakers().begin(), keyTakers().end(),
                     [](const QPointer<QWidget>& window) { return window->isVisible(); }))
        return;
    s.handingOver = true;
    // What the window system has queued comes in a pass or two; timers and the connections'
    // sockets wait for the box's own event loop. Clicks stay thrown away by the swallower.
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers |
                                        QEventLoop::X11ExcludeTimers);
    s.handingOver = false;
}

bool handingOver()
{
    return state().handingOver;
}

void begin(double seconds, Cause cause)
{
    if (!onWindowThread())
        return;
    State& s = state();
    if (s.depth++ > 0)
        return;
    if (s.drain)
        s.drain->stop();
    if (!s.swallower) {
        s.swallower = new Swallower;
        qApp->installEventFilter(s.swallower);
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QWidget* window = QApplication::activeModalWidget();
    if (!window)
        window = QApplication::activeWindow();
    if (!window)
        return;
    auto* line = new QLabel(window);
    line->setObjectName(QStringLiteral("WaitNotice"));
    line->setWordWrap(true);
    line->setAlignment(Qt::AlignCenter);
    line->setAutoFillBackground(true);
    line->setStyleSheet(QStringLiteral("background: #fff3b0; color: black; padding: 4px; "
                                       "border: 1px solid #b08800;"));
    const QString waitingFor =
        cause == Cause::DataFile
            ? QStringLiteral("Waiting for the data file, which another office or program is "
                             "writing (at most %1 seconds)...")
            : QStringLiteral("Waiting for the database server (at most %1 seconds)...");
    // The register takes what is scanned meanwhile; every other window takes nothing.
    line->setText(waitingFor.arg(seconds) +
                  (takesKeys(window) ? QStringLiteral(" What is scanned meanwhile is taken when "
                                                      "the wait is over; clicks are not taken.")
                                     : QStringLiteral(" What is typed or clicked meanwhile is "
                                                      "not taken.")));
    const int width = window->width();
    line->setGeometry(0, 0, width,
                      line->heightForWidth(width) > 0 ? line->heightForWidth(width) : 40);
    line->show();
    line->raise();
    // The event loop does not run until the wait is over: the line is painted now.
    line->repaint();
    s.line = line;
}

void end()
{
    if (!onWindowThread())
        return;
    State& s = state();
    if (s.depth == 0 || --s.depth > 0)
        return;
    QApplication::restoreOverrideCursor();
    delete s.line;
    // What was typed meanwhile waits in the queue: the first pass of the event loop takes it
    // in, and the swallower goes a moment later.
    if (!s.drain) {
        s.drain = new QTimer(qApp);
        s.drain->setSingleShot(true);
        s.drain->setInterval(kDrainMs);
        QObject::connect(s.drain, &QTimer::timeout, qApp, [] { stopSwallowing(); });
    }
    QTimer::singleShot(0, s.drain, [drain = s.drain] {
        if (drain && state().depth == 0)
            drain->start();
    });
}

bool shown()
{
    return state().line != nullptr;
}

QString text()
{
    return state().line ? state().line->text() : QString();
}

bool swallowing()
{
    return state().swallower != nullptr;
}

} // namespace WaitNotice
