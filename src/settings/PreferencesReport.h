#pragma once

// The preferences report: one printed page of the settings, prices and à la carte items that
// the application holds at the moment it runs.

#include <QDateTime>

class PageGraphics;

namespace PreferencesReport {

// Draws the page as of `when` (the heading's date and time), with the print offsets.
void draw(PageGraphics& g, const QDateTime& when);

} // namespace PreferencesReport

namespace QZM {

// Reports > Preferences Report: the printer dialog, then the page; a cancel prints nothing.
void PrintPreferences();

} // namespace QZM
