#include "register/ScanKeeper.h"

#include "common/Dates.h"
#include "common/Prompt.h"
#include "common/WaitNotice.h"
#include "common/Windows.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QWidget>
#include <QWindow>
#include <utility>

ScanKeeper::ScanKeeper(QObject* parent, std::function<void()> takeKept)
    : QObject(parent), m_takeKept(std::move(takeKept))
{
    qApp->installEventFilter(this);
}

ScanKeeper::Scan ScanKeeper::takeFirst()
{
    Scan scan = std::move(m_scans.front());
    m_scans.pop_front();
    return scan;
}

QString ScanKeeper::takeTyping()
{
    return std::exchange(m_typing, QString());
}

QStringList ScanKeeper::stop()
{
    qApp->removeEventFilter(this);
    QStringList texts;
    for (const Scan& scan : std::exchange(m_scans, {})) {
        if (!scan.close)
            texts << scan.text;
    }
    if (!m_typing.isEmpty())
        texts << takeTyping();
    return texts;
}

QMessageBox* ScanKeeper::boxUp()
{
    return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
}

void ScanKeeper::watch(QMessageBox* box)
{
    if (!box || box == m_watched)
        return;
    m_watched = box;
    connect(box, &QDialog::finished, this, [this] {
        m_watched = nullptr;
        if (m_takeKept)
            m_takeKept();
    });
}

bool ScanKeeper::registersOwn(const QMessageBox* box) const
{
    const auto* owner = qobject_cast<QWidget*>(parent());
    if (!owner)
        return true;
    // Its opening: the register is not shown yet, and whatever window is active lends the
    // box its place.
    if (!owner->testAttribute(Qt::WA_WState_ExplicitShowHide))
        return true;
    // Once shown, the register may live on hidden or behind another window, whose boxes are
    // that window's: a box is the register's when it stands over the register, or, over no
    // window, when the register was the window in front.
    if (owner->isHidden())
        return false;
    if (const QWidget* over = box->parentWidget())
        return over->window() == owner;
    for (const QWidget* window : Windows::list()) {
        if (window->isVisible())
            return window == owner;
    }
    return false;
}

bool ScanKeeper::forOwner(QObject* watched) const
{
    const auto* owner = qobject_cast<QWidget*>(parent());
    if (!owner || !owner->isVisible() || boxUp())
        return false;
    // A key from the keyboard reaches the window system's window first, then the widget.
    if (const auto* handle = qobject_cast<QWindow*>(watched))
        return handle == owner->windowHandle();
    const auto* widget = qobject_cast<QWidget*>(watched);
    return widget && widget->window() == owner;
}

namespace {
bool isClose(const QKeyEvent& key)
{
    return key.key() == Qt::Key_W && key.modifiers() == Qt::ControlModifier;
}
} // namespace

bool ScanKeeper::keep(const QKeyEvent& key, bool withBeep)
{
    if (isClose(key)) {
        m_scans.push_back({takeTyping(), Dates::now(), false, true});
        return true;
    }
    const bool ends =
        key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter || key.key() == Qt::Key_Tab;
    if (ends) {
        // Without anything typed before it, the key is the cashier's answer to a box.
        if (m_typing.isEmpty())
            return false;
        m_scans.push_back(
            {takeTyping(), Dates::now(), key.modifiers().testFlag(Qt::ControlModifier)});
        if (withBeep)
            Prompt::beep();
        return true;
    }
    if (key.key() == Qt::Key_Backspace && !m_typing.isEmpty()) {
        m_typing.chop(1);
        return true;
    }
    const QString text = key.text();
    const bool typed =
        text.size() == 1 && text.at(0).isPrint() && !text.at(0).isSpace() &&
        !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!typed)
        return false;
    m_typing += text;
    return true;
}

bool ScanKeeper::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Typed into the register during a wait (handed over before a box), or after keys that are
    // kept still: kept, in order. A Ctrl+W in the moment after a wait would be thrown away as
    // a shortcut: it is kept too, and taken as the register's close.
    const bool handing = WaitNotice::handingOver();
    if ((handing || holdsAny() || (WaitNotice::swallowing() && isClose(*key))) &&
        forOwner(watched)) {
        if (type == QEvent::ShortcutOverride) {
            // A key that is kept comes as a key press, not as a menu's shortcut; the menus keep
            // their other keys.
            const bool plain =
                !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
            if (!handing && !plain && !isClose(*key))
                return false;
            event->accept();
            return true;
        }
        if (type == QEvent::KeyRelease)
            return handing;
        const bool kept = keep(*key, false);
        if (kept && !handing && m_takeKept)
            m_takeKept();
        // During the handing over nothing reaches the register, which is inside a step.
        return kept || handing;
    }
    if (type != QEvent::KeyPress)
        return false;
    QMessageBox* box = boxUp();
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!box || !widget || (widget != box && !box->isAncestorOf(widget)) || !registersOwn(box))
        return false;
    if (isClose(*key) || !keep(*key, true))
        return false;
    watch(box);
    return true;
}
