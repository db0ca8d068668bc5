#include "register/ScanKeeper.h"

#include "common/Dates.h"
#include "common/Prompt.h"
#include "common/Windows.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QWidget>
#include <utility>

ScanKeeper::ScanKeeper(QObject* parent, std::function<void()> boxClosed)
    : QObject(parent), m_boxClosed(std::move(boxClosed))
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
    for (const Scan& scan : std::exchange(m_scans, {}))
        texts << scan.text;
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
        if (m_boxClosed)
            m_boxClosed();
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

bool ScanKeeper::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    QMessageBox* box = boxUp();
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!box || !widget || (widget != box && !box->isAncestorOf(widget)) || !registersOwn(box))
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool ends =
        key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Tab;
    if (ends) {
        // Without anything typed before it, the key is the cashier's answer to the box.
        if (m_typing.isEmpty())
            return false;
        watch(box);
        m_scans.push_back(
            {takeTyping(), Dates::now(), key->modifiers().testFlag(Qt::ControlModifier)});
        Prompt::beep();
        return true;
    }
    if (key->key() == Qt::Key_Backspace && !m_typing.isEmpty()) {
        m_typing.chop(1);
        return true;
    }
    const QString text = key->text();
    const bool typed =
        text.size() == 1 && text.at(0).isPrint() && !text.at(0).isSpace() &&
        !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!typed)
        return false;
    watch(box);
    m_typing += text;
    return true;
}
