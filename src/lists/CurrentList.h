#pragma once

// The List Wizard's current list, for the tools that read it (meal statistics, exports,
// ID cards) without reaching into the wizard's window themselves.

#include <functional>

class SortableListbox;

namespace CurrentList {

// The List Wizard's list control (`Lists.STable`), or nullptr while there is none.
SortableListbox* table();
// The List Wizard provides its list here when it is made; empty forgets it.
void setSource(std::function<SortableListbox*()> source);

} // namespace CurrentList
