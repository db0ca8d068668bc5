#pragma once

// How a station's process takes memory, set once at its start before the data file is opened:
// a district's list is read by several threads at once and made and let go whole each time it
// is shown.
namespace StationMemory {

// The engine's allocations are not counted (counting takes one lock around every allocation
// of every reading thread), and the heap keeps the room a whole list let go for the next one
// rather than handing it back to the system and faulting it in again. A call after the engine
// has started leaves the engine's counting as it is. The database server does not call it: it
// bounds its sessions by the engine's count.
void configure();

} // namespace StationMemory
