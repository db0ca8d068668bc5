#pragma once

// The control events the windows answer, over Qt's own: a key handler that sees every key,
// Tab included, before the control or the focus chain acts on it, and may consume it; focus
// gained and lost, where a loss to another window or a pop-up (a prompt) does not count; a
// double-click anywhere on a list, on a row or beside them; and a window's default button,
// which Return presses only while it is enabled.

#include <QString>
#include <Qt>
#include <functional>

class QAbstractButton;
class QAbstractItemView;
class QKeyEvent;
class QWidget;

namespace FieldEvents {

// How the keypad's Enter reaches a handler: as Return (13), or apart from it as character 3.
enum class EnterKey { AsReturn, Apart };

// The key as the handlers compare it: Tab is character 9, Backspace 8, Return and Enter 13
// (Enter 3 when told apart), Escape 27, the arrows 28 to 31, Delete 127; any other key its
// typed text (Ctrl+J: the line feed, 10).
QString keyText(const QKeyEvent& event, EnterKey enter = EnterKey::AsReturn);

// True from the handler: the key is consumed and the control never sees it.
using KeyHandler = std::function<bool(const QString& key)>;
void onKeyDown(QWidget* control, KeyHandler handler, EnterKey enter = EnterKey::AsReturn);
// After a handler took Tab (or Shift+Tab) and left the keyboard in its control, the keyboard
// goes on to the next (or the previous) control all the same: no field holds it.
void tabGoesOn(QWidget* control, const QKeyEvent& key);
// The keyboard goes on from the control to the next (or the previous) one that Tab reaches.
void focusGoesOn(QWidget* control, bool forward);
void onGotFocus(QWidget* control, std::function<void()> handler);
// The same, told how the focus came (Tab, Shift+Tab, a click ...).
void onGotFocus(QWidget* control, std::function<void(Qt::FocusReason)> handler);
void onLostFocus(QWidget* control, std::function<void()> handler);
// The handler gets the row under the pointer (a list of rows without children), or -1 when
// the double-click hit no row. Return (or Enter) on the list does the same for its current row,
// so that what a double-click does is in reach of the keyboard.
void onDoubleClick(QAbstractItemView* list, std::function<void(int row)> handler);
// The Down arrow in a search field takes the keyboard into the list it fills, on the list's
// current row (the first when none is current): from there Return opens a row.
void downIntoList(QWidget* field, QAbstractItemView* list);
// Return or Enter that no control of the window took presses the button while it is enabled
// and visible, and does nothing otherwise.
void setDefaultButton(QWidget* window, QAbstractButton* button);

} // namespace FieldEvents
