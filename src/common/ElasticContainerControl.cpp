#include "common/ElasticContainerControl.h"

#include <QTimer>

ElasticContainerControl::ElasticContainerControl(QWidget* parent)
    : QWidget(parent), m_layout(this)
{
    // Opens once the panel and its controls exist, also when it is embedded hidden.
    QTimer::singleShot(0, this, [this] { Event_Open(); });
}

std::function<bool(const QString&)> ElasticContainerControl::ignoreTest()
{
    return [this](const QString& name) { return IsBeingIgnored(name); };
}

void ElasticContainerControl::Event_Open()
{
    if (m_openStarted)
        return;
    m_openStarted = true;
    m_layout.InitWin();
    Open();
    m_layout.m_bVisible = true;
    m_layout.ResizeWindow(true, ignoreTest());
}

void ElasticContainerControl::Event_Resized()
{
    m_layout.ResizeWindow(false, ignoreTest());
    Resized();
}

void ElasticContainerControl::Event_Resizing()
{
    m_layout.ResizeWindow(false, ignoreTest());
    Resizing();
}

void ElasticContainerControl::Ignore(const QString& name, bool value)
{
    m_layout.Ignore(name, value);
}

bool ElasticContainerControl::IsBeingIgnored(const QString& name)
{
    return m_layout.IsBeingIgnored(name);
}

void ElasticContainerControl::ResetSize() { m_layout.ResetSize(); }

void ElasticContainerControl::ResizeFonts(bool resize, bool apply)
{
    m_layout.ResizeFonts(resize, apply, ignoreTest());
}

void ElasticContainerControl::ResizeMode(qint64 mode) { m_layout.ResizeMode(mode); }

void ElasticContainerControl::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Event_Open();
}

void ElasticContainerControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_openStarted)
        Event_Resized();
}
