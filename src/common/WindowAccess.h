#pragma once

// Every window of the program by keyboard alone and through a screen reader. Each time a
// window is shown: Tab goes through its controls in the order they stand (top to bottom, left
// to right, a group at a time) and reaches every command, field and list that is in view, a
// click on a command still leaves the keyboard where it was, a caption beside or above a
// field names it, and the window tells the reader it is a window. Captions keep their colours
// readable on the background they stand on, in light, dark and the desktop's own palettes, and
// the button the keyboard is on shows a plain frame along its edge.

#include <QColor>
#include <QList>
#include <initializer_list>
#include <utility>

class QWidget;

namespace WindowAccess {

// From now on, for every window the program shows (the program's start; the tests' too).
void keepAccessible();
// Arranges one window now.
void arrange(QWidget* window);

// Names the controls no caption names (lists, fields without a caption of their own), for a
// screen reader.
void name(std::initializer_list<std::pair<QWidget*, const char*>> controls);

// Controls that stand outside their window by design, left for a window made larger to bring
// in: each is hidden while it lies wholly outside its window, so neither Tab nor a screen
// reader meets it there, and shown again once it is in view. Nothing else may show or hide
// them.
void showOnlyInView(QWidget* window, const QList<QWidget*>& controls);

// The contrast ratio of two colours (1 to 21), as the accessibility guidelines reckon it.
double contrast(const QColor& a, const QColor& b);
// The colour itself when it has 4.5:1 against the background; otherwise the colour of the same
// hue, lighter or darker, nearest to it that has.
QColor readable(const QColor& colour, const QColor& background);

} // namespace WindowAccess
