/*
 * Runs the opening and the placing of a widget's controls through m_layout. The opening is asked
 * for twice, by a timer queued at construction and by showEvent, and whichever comes first does
 * the work. After that, each size change ends in placeAgain, with IsBeingIgnored deciding which
 * controls are left out.
 */
#include "common/ElasticWidget.h"

#include <QEvent>
#include <QTimer>

ElasticWidget::ElasticWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), m_layout(this)
{
    // The derived constructor makes the controls; the opening follows right after, also for
    // a panel embedded hidden.
    QTimer::singleShot(0, this, [this] { Event_Open(); });
}

std::function<bool(const QString&)> ElasticWidget::ignoreTest()
{
    // The call is virtual, so a derived class's own IsBeingIgnored decides. The function holds
    // `this` and must not outlive the widget.
    return [this](const QString& name) { return IsBeingIgnored(name); };
}

void ElasticWidget::Event_Open()
{
    if (m_openStarted)
        return;
    // Set before the work: if Open() shows the widget, showEvent comes back here and must return
    // at once.
    m_openStarted = true;
    m_layout.InitWin();
    Open();
    m_layout.m_bVisible = true;
    m_layout.ResizeWindow(true, ignoreTest());
}

void ElasticWidget::placeAgain()
{
    m_layout.ResizeWindow(false, ignoreTest());
}

void ElasticWidget::Event_Resized()
{
    placeAgain();
    Resized();
}

void ElasticWidget::Event_Resizing()
{
    placeAgain();
    Resizing();
}

void ElasticWidget::Ignore(const QString& name, bool value)
{
    m_layout.Ignore(name, value);
}

bool ElasticWidget::IsBeingIgnored(const QString& name)
{
    return m_layout.IsBeingIgnored(name);
}

void ElasticWidget::ResetSize()
{
    m_layout.ResetSize();
}

void ElasticWidget::ResizeFonts(bool resize, bool apply)
{
    m_layout.ResizeFonts(resize, apply, ignoreTest());
}

void ElasticWidget::ResizeMode(qint64 mode)
{
    m_layout.ResizeMode(mode);
}

void ElasticWidget::followContent(QWidget* content)
{
    m_layout.follow(content);
    m_content = content;
    content->installEventFilter(this);
    placeAgain();
}

bool ElasticWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Before the opening there is no recorded layout to place from.
    if (watched == m_content && event->type() == QEvent::Resize && m_openStarted)
        placeAgain();
    return QWidget::eventFilter(watched, event);
}

void ElasticWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Event_Open();
}
