#include "store/StationMemory.h"

#include <sqlite3.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace StationMemory {

namespace {
// A column of a district's list (200,000 cells) takes a few megabytes: blocks of that size come
// from the heap, and up to this much room let go at its top stays there.
constexpr int kFromTheSystemAbove = 64 * 1024 * 1024;
constexpr int kKeptRoom = 512 * 1024 * 1024;
} // namespace

void configure()
{
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, kFromTheSystemAbove);
    mallopt(M_TRIM_THRESHOLD, kKeptRoom);
#endif
}

} // namespace StationMemory
