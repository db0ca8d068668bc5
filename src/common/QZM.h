#pragma once

// Small shared utilities: the window-position file, the manual's page addresses, the
// empty-amount rule, and centring a window on the screen.

#include <QString>

class QWidget;

namespace QZM {

// Reads "Wnds.qzm" into App's twenty saved window positions, when the file is there.
void ReadWindows();
// The text itself when it has at least one character, else "0".
QString isLen(const QString& text);
// The address of the manual page that explains the window with this title.
QString ManualUrl(const QString& title);

} // namespace QZM

namespace Code {

// Centres the window on the main screen's available area where it fits.
void CenterStage(QWidget* window);

} // namespace Code
