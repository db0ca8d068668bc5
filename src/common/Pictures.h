#pragma once

// The pictures the windows show, compiled into the program. Each accessor loads its picture
// once and hands every caller the same one; a picture that cannot be loaded gives a null
// pixmap and is looked for again at the next call.

#include <QPixmap>

// The meal-kind bands of the register.
QPixmap Lunchh();
QPixmap Snack();
QPixmap Breakfast();
// The question mark of the help buttons.
QPixmap QMark();
// The launcher's backdrop.
QPixmap Startup7();

namespace Pictures {
// Loads a picture by its resource name through the same once-only cache.
QPixmap load(const QString& resourceName);
} // namespace Pictures
