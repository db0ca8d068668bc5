#pragma once

// The keyboard's state at this moment, read where a rule depends on a held key.

#include <functional>

namespace Keyboard {

// True while a Ctrl key is held down.
bool CtrlDown();
// Replaces where the state comes from (tests hold the key this way); empty restores the
// real keyboard.
void setCtrlSource(std::function<bool()> source);
// True while a Shift key is held down.
bool ShiftDown();
void setShiftSource(std::function<bool()> source);

} // namespace Keyboard
