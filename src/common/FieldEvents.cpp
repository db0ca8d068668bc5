/*
 * Attaches handlers to widgets through event filters, without subclassing the widgets. Each
 * registering function creates a Watcher that waits for one event type on one object, and the
 * handler's answer decides whether the event goes on to that object. Keys are first turned into
 * one-character texts by keyText, and a Tab that a handler took still moves the focus through
 * tabGoesOn and focusGoesOn. When several watchers wait for the same event on one object, Qt asks
 * the one installed last first.
 */
#include "common/FieldEvents.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

namespace {

// One watcher per control and event; it lives as long as the control.
class Watcher : public QObject {
public:
    // The watched object is the parent and deletes the watcher, so callers keep no pointer to it.
    // Whatever a handler captures must live as long as that object or be guarded.
    Watcher(QObject* watched, QEvent::Type type, std::function<bool(QEvent*)> handler)
        : QObject(watched), m_type(type), m_handler(std::move(handler))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // True ends the event here: neither the control nor a filter installed earlier sees it.
        return event->type() == m_type && m_handler(event);
    }

private:
    QEvent::Type m_type;
    std::function<bool(QEvent*)> m_handler;
};

bool isReturn(const QKeyEvent& key)
{
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

} // namespace

namespace FieldEvents {

QString keyText(const QKeyEvent& event, EnterKey enter)
{
    const auto character = [](int code) { return QString(QChar(code)); };
    // Tested before the switch, which would give 13 for the keypad's Enter.
    if (event.key() == Qt::Key_Enter && enter == EnterKey::Apart)
        return character(3);
    // Ctrl+J types the line feed, whatever text the platform gives with it.
    if (event.key() == Qt::Key_J && event.modifiers().testFlag(Qt::ControlModifier))
        return character(10);
    // These keys get fixed characters instead of event.text(), which is empty for the arrows and
    // can differ by platform for others.
    switch (event.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return character(9);
    case Qt::Key_Backspace:
        return character(8);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return character(13);
    case Qt::Key_Escape:
        return character(27);
    case Qt::Key_Left:
        return character(28);
    case Qt::Key_Right:
        return character(29);
    case Qt::Key_Up:
        return character(30);
    case Qt::Key_Down:
        return character(31);
    case Qt::Key_Delete:
        return character(127);
    default:
        return event.text();
    }
}

void onKeyDown(QWidget* control, KeyHandler handler, EnterKey enter)
{
    // The handler runs first and may move the focus itself; tabGoesOn then finds the control
    // without focus and leaves things as they are.
    new Watcher(control, QEvent::KeyPress,
                [control, handler = std::move(handler), enter](QEvent* event) {
                    const auto& key = *static_cast<QKeyEvent*>(event);
                    const bool taken = handler(keyText(key, enter));
                    if (taken)
                        tabGoesOn(control, key);
                    return taken;
                });
}

void tabGoesOn(QWidget* control, const QKeyEvent& key)
{
    // Shift+Tab usually arrives as Key_Backtab, but may also come as Key_Tab with Shift; both go
    // backward.
    const bool forward = key.key() == Qt::Key_Tab && !(key.modifiers() & Qt::ShiftModifier);
    if ((key.key() != Qt::Key_Tab && key.key() != Qt::Key_Backtab) || !control->hasFocus())
        return;
    focusGoesOn(control, forward);
}

void focusGoesOn(QWidget* control, bool forward)
{
    QWidget* at = control;
    // The focus chain is a ring, so the walk ends at the latest back at the control, and then the
    // focus stays. Example: in the chain A, B (disabled), C, going forward from A skips B and
    // stops at C.
    do {
        at = forward ? at->nextInFocusChain() : at->previousInFocusChain();
    } while (at != control &&
             !(at->window() == control->window() && at->isVisible() && at->isEnabled() &&
               (at->focusPolicy() & Qt::TabFocus) && !at->focusProxy()));
    if (at != control)
        at->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void onGotFocus(QWidget* control, std::function<void()> handler)
{
    // The lambda takes a reason, so this call picks the other overload and does not call itself
    // again.
    onGotFocus(control, [handler = std::move(handler)](Qt::FocusReason) { handler(); });
}

void onGotFocus(QWidget* control, std::function<void(Qt::FocusReason)> handler)
{
    new Watcher(control, QEvent::FocusIn, [handler = std::move(handler)](QEvent* event) {
        handler(static_cast<QFocusEvent*>(event)->reason());
        // False lets the control handle its own focus event, such as showing the cursor.
        return false;
    });
}

void onLostFocus(QWidget* control, std::function<void()> handler)
{
    new Watcher(control, QEvent::FocusOut, [handler = std::move(handler)](QEvent* event) {
        // A message box or a question took the focus for a moment; it comes back.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            handler();
        return false;
    });
}

void onDoubleClick(QAbstractItemView* list, std::function<void(int row)> handler)
{
    // An item view gets its mouse events on the viewport and its keys on the view itself, hence
    // two watchers. The event's position is already in the viewport coordinates that indexAt
    // expects.
    new Watcher(list->viewport(), QEvent::MouseButtonDblClick, [list, handler](QEvent* event) {
        const QModelIndex hit =
            list->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        handler(hit.isValid() ? hit.row() : -1);
        // Consumed, so the view's own double-click action, such as starting an edit, does not run
        // as well.
        return true;
    });
    new Watcher(list, QEvent::KeyPress, [list, handler](QEvent* event) {
        const auto& key = *static_cast<QKeyEvent*>(event);
        const QModelIndex current = list->currentIndex();
        // The keypad's Enter carries KeypadModifier, which is masked out; Return with Ctrl, Shift
        // or Alt is left to the list.
        if (!isReturn(key) || (key.modifiers() & ~Qt::KeypadModifier) || !current.isValid())
            return false;
        handler(current.row());
        return true;
    });
}

void downIntoList(QWidget* field, QAbstractItemView* list)
{
    new Watcher(field, QEvent::KeyPress, [list](QEvent* event) {
        const auto& key = *static_cast<QKeyEvent*>(event);
        if (key.key() != Qt::Key_Down || (key.modifiers() & ~Qt::KeypadModifier) ||
            !list->model() || list->model()->rowCount() == 0)
            return false;
        // Without a current row, Return in the list would find nothing to open.
        if (!list->currentIndex().isValid())
            list->setCurrentIndex(list->model()->index(0, 0));
        list->setFocus(Qt::TabFocusReason);
        return true;
    });
}

void setDefaultButton(QWidget* window, QAbstractButton* button)
{
    // The button may be deleted before the window; the QPointer then turns null and the click is
    // skipped.
    QPointer<QAbstractButton> target(button);
    new Watcher(window, QEvent::KeyPress, [target](QEvent* event) {
        if (!isReturn(*static_cast<QKeyEvent*>(event)))
            return false;
        if (target && target->isEnabled() && target->isVisible())
            target->click();
        // The key is consumed even when the button could not be clicked.
        return true;
    });
}

} // namespace FieldEvents
