#pragma once

// The state of the Control key at this moment, read from the window system (not from the
// last key event), for buttons and drags that act differently while it is held.

#include <optional>

namespace Keys {

bool controlDown();
// Tests fix the answer (nullopt returns to the real keyboard).
void setControlDownForTest(std::optional<bool> down);

} // namespace Keys
