#include "common/ElasticCanvas.h"

#include <QPaintEvent>
#include <QPainter>

ElasticCanvas::ElasticCanvas(QWidget* parent) : Canvas(parent) {}

void ElasticCanvas::paintEvent(QPaintEvent* event)
{
    Canvas::paintEvent(event);
    QPainter painter(this);
    if (Paint && Paint(painter, event->region()))
        return;
    if (mSourceImage.isNull())
        return;
    // Each axis is scaled on its own: the picture fills the control exactly.
    painter.drawPixmap(QRect(0, 0, width(), height()), mSourceImage, mSourceImage.rect());
}
