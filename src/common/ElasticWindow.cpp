#include "common/ElasticWindow.h"

#include "common/Keyboard.h"

#include <QGuiApplication>

ElasticWindow::ElasticWindow(QWidget* parent) : ElasticWidget(parent, Qt::Window) {}

void ElasticWindow::takeAspectRatio()
{
    m_dAspectRatio = height() == 0 ? 0 : double(width()) / double(height());
}

void ElasticWindow::Event_Open()
{
    if (openStarted())
        return;
    ElasticWidget::Event_Open();
    takeAspectRatio();
}

void ElasticWindow::Event_Resized()
{
    ElasticWidget::Event_Resized();
    takeAspectRatio();
}

void ElasticWindow::Event_Resizing()
{
    // The ratio is the one of the last completed size, not of the drag so far.
    if (Keyboard::CtrlDown() && m_dAspectRatio != 0)
        resize(width(), int(double(width()) / m_dAspectRatio));
    ElasticWidget::Event_Resizing();
}

void ElasticWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!openStarted())
        return;
    // A size step while the mouse is still held is part of a drag.
    if (QGuiApplication::mouseButtons() != Qt::NoButton)
        Event_Resizing();
    else
        Event_Resized();
}
