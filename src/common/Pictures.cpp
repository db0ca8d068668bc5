#include "common/Pictures.h"

#include <QPainter>

QPixmap QMark()
{
    QPixmap mark(19, 19);
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(40, 90, 170));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(0.5, 0.5, 18, 18));
    QFont font = painter.font();
    font.setPixelSize(14);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 19, 19), Qt::AlignCenter, QStringLiteral("?"));
    return mark;
}
