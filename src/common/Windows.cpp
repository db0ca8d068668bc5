#include "common/Windows.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>

namespace Windows {

namespace {
// No label of the program shows markup: the texts they show are the office's and the
// students' own (a student may be named "<b>Bold</b>"), which QLabel would guess to be rich
// text. Each label of a window is set so when the window is shown, whatever its text then.
void plainLabels(QWidget* window)
{
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->textFormat() == Qt::AutoText)
            label->setTextFormat(Qt::PlainText);
    }
}

// Keeps the list in front-to-back order as windows are shown and activated.
class Tracker : public QObject {
public:
    QList<QPointer<QWidget>> windows;

    void prune()
    {
        windows.removeIf([](const QPointer<QWidget>& window) { return window.isNull(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            plainLabels(static_cast<QWidget*>(watched));
        if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate)
            toFront(static_cast<QWidget*>(watched));
        return false;
    }
};

Tracker& tracker()
{
    static Tracker* one = new Tracker;
    return *one;
}
} // namespace

void add(QWidget* window)
{
    if (!window)
        return;
    Tracker& t = tracker();
    t.prune();
    for (const QPointer<QWidget>& known : std::as_const(t.windows)) {
        if (known == window)
            return;
    }
    t.windows.prepend(window);
    plainLabels(window);
    window->installEventFilter(&t);
    QObject::connect(window, &QObject::destroyed, &t, [] { tracker().prune(); });
}

void remove(QWidget* window)
{
    Tracker& t = tracker();
    t.windows.removeIf(
        [window](const QPointer<QWidget>& known) { return known.isNull() || known == window; });
    if (window)
        window->removeEventFilter(&t);
}

QList<QWidget*> list()
{
    Tracker& t = tracker();
    t.prune();
    QList<QWidget*> result;
    result.reserve(t.windows.size());
    for (const QPointer<QWidget>& window : std::as_const(t.windows))
        result << window.data();
    return result;
}

int count()
{
    return int(list().size());
}

void toFront(QWidget* window)
{
    Tracker& t = tracker();
    for (qsizetype i = 0; i < t.windows.size(); ++i) {
        if (t.windows[i] == window) {
            t.windows.move(i, 0);
            return;
        }
    }
}

bool close(QWidget* window)
{
    if (!window)
        return true;
    const QPointer<QWidget> guard(window);
    if (!window->close())
        return false;
    // A closed window waits for its deletion; it must not be found as the shared instance
    // before that happens.
    remove(guard.data());
    return true;
}

} // namespace Windows
