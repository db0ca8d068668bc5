#include "SessionMemory.h"

#include <sqlite3.h>
#include <utility>

namespace {

sqlite3_mem_methods g_engine{};
thread_local qint64 t_used = 0;
thread_local qint64 t_share = 0;
thread_local bool t_refused = false;

// Room in the heap limit beyond the sessions' shares, for what the server itself allocates.
constexpr qint64 kBeyondShares = 32 * 1024 * 1024;

bool fits(qint64 more)
{
    if (t_share <= 0 || t_used + more <= t_share)
        return true;
    t_refused = true;
    return false;
}

void* take(int bytes)
{
    if (!fits(bytes))
        return nullptr;
    void* p = g_engine.xMalloc(bytes);
    if (p)
        t_used += g_engine.xSize(p);
    return p;
}

void give(void* p)
{
    if (!p)
        return;
    // A block made on another thread is counted off this one: the counts only bound, and a
    // session's blocks are made and freed on its own thread.
    t_used -= g_engine.xSize(p);
    g_engine.xFree(p);
}

void* resize(void* p, int bytes)
{
    const qint64 before = p ? g_engine.xSize(p) : 0;
    if (bytes > before && !fits(bytes - before))
        return nullptr;
    void* q = g_engine.xRealloc(p, bytes);
    if (q)
        t_used += g_engine.xSize(q) - before;
    return q;
}

int sizeOf(void* p)
{
    return g_engine.xSize(p);
}

int roundUp(int bytes)
{
    return g_engine.xRoundup(bytes);
}

int start(void* data)
{
    return g_engine.xInit(data);
}

void stop(void* data)
{
    g_engine.xShutdown(data);
}

} // namespace

namespace SessionMemory {

bool install(int sessions)
{
    if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &g_engine) != SQLITE_OK || !g_engine.xMalloc)
        return false;
    sqlite3_mem_methods counted{&take,    &give,  &resize, &sizeOf,
                                &roundUp, &start, &stop,   g_engine.pAppData};
    if (sqlite3_config(SQLITE_CONFIG_MALLOC, &counted) != SQLITE_OK ||
        sqlite3_initialize() != SQLITE_OK)
        return false;
    sqlite3_hard_heap_limit64(qint64(sessions) * kSessionBytes + kBeyondShares);
    return true;
}

void bindThread(qint64 bytes)
{
    t_share = bytes;
    t_used = 0;
    t_refused = false;
}

bool takeRefusal()
{
    return std::exchange(t_refused, false);
}

bool reserve(qint64 bytes)
{
    if (!fits(bytes))
        return false;
    t_used += bytes;
    return true;
}

void release(qint64 bytes)
{
    t_used -= bytes;
}

} // namespace SessionMemory
