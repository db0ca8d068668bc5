#pragma once

// The window layouts were drawn one point to the pixel. The fonts a layout sets keep that
// pixel size on any screen; they stay in points, so a resizing window can scale them.

class QWidget;

namespace DesignFonts {

// Converts the fonts set on the window's controls from design points to screen points.
void apply(QWidget* window);

} // namespace DesignFonts
