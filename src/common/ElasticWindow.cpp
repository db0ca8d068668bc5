#include "common/ElasticWindow.h"

#include "common/Keys.h"

#include <QGuiApplication>
#include <QTimer>

ElasticWindow::ElasticWindow(QWidget* parent) : QWidget(parent, Qt::Window), m_layout(this)
{
    // The derived window's constructor makes the controls; the window opens right after.
    QTimer::singleShot(0, this, [this] { Event_Open(); });
}

std::function<bool(const QString&)> ElasticWindow::ignoreTest()
{
    return [this](const QString& name) { return IsBeingIgnored(name); };
}

void ElasticWindow::takeAspectRatio()
{
    m_dAspectRatio = height() == 0 ? 0 : double(width()) / double(height());
}

void ElasticWindow::Event_Open()
{
    if (m_openStarted)
        return;
    m_openStarted = true;
    m_layout.InitWin();
    Open();
    m_layout.m_bVisible = true;
    m_layout.ResizeWindow(true, ignoreTest());
    takeAspectRatio();
}

void ElasticWindow::Event_Resized()
{
    m_layout.ResizeWindow(false, ignoreTest());
    Resized();
    takeAspectRatio();
}

void ElasticWindow::Event_Resizing()
{
    if (Keys::controlDown() && m_dAspectRatio != 0)
        resize(width(), int(double(width()) / m_dAspectRatio));
    m_layout.ResizeWindow(false, ignoreTest());
    Resizing();
}

void ElasticWindow::Ignore(const QString& name, bool value) { m_layout.Ignore(name, value); }

bool ElasticWindow::IsBeingIgnored(const QString& name) { return m_layout.IsBeingIgnored(name); }

void ElasticWindow::ResetSize() { m_layout.ResetSize(); }

void ElasticWindow::ResizeFonts(bool resize, bool apply)
{
    m_layout.ResizeFonts(resize, apply, ignoreTest());
}

void ElasticWindow::ResizeMode(qint64 mode) { m_layout.ResizeMode(mode); }

void ElasticWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Event_Open();
}

void ElasticWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_openStarted)
        return;
    // A size step while the mouse is still held is part of a drag.
    if (QGuiApplication::mouseButtons() != Qt::NoButton)
        Event_Resizing();
    else
        Event_Resized();
}
