/*
 * Rescales fonts that were set on child widgets themselves, so a 12 point font at 96 dpi becomes
 * 12 * 72 / 96 = 9 points.
 */
#include "common/DesignFonts.h"

#include <QWidget>

namespace DesignFonts {

void apply(QWidget* window)
{
    const double dpi = window->logicalDpiY() > 0 ? window->logicalDpiY() : 96.0;
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (!control->testAttribute(Qt::WA_SetFont))
            continue;
        QFont font = control->font();
        // A font sized in pixels answers -1 here.
        if (font.pointSizeF() <= 0)
            continue;
        font.setPointSizeF(font.pointSizeF() * 72.0 / dpi);
        control->setFont(font);
    }
}

} // namespace DesignFonts
