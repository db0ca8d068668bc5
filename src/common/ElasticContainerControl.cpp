/*
 * Passes a size change to Event_Resized only once openStarted() is true, after QWidget's handling.
 */
#include "common/ElasticContainerControl.h"

ElasticContainerControl::ElasticContainerControl(QWidget* parent)
    : ElasticWidget(parent, Qt::Widget)
{}

void ElasticContainerControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (openStarted())
        Event_Resized();
}
