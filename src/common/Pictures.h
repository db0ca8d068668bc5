#pragma once

// Pictures the windows show, drawn by the program itself.

#include <QPixmap>

// The question mark of the help buttons.
QPixmap QMark();
