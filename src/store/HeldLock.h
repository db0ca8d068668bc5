#pragma once

#include <sqlite3.h>

// A connection's own lock, held for a whole read and its error check: every cell read would
// take and release it otherwise, and no other thread's statement comes between two rows or
// between a failure and its message.
class HeldLock {
public:
    explicit HeldLock(sqlite3* db) : m_lock(sqlite3_db_mutex(db)) { sqlite3_mutex_enter(m_lock); }
    ~HeldLock() { sqlite3_mutex_leave(m_lock); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

private:
    sqlite3_mutex* m_lock;
};
