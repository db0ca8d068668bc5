#pragma once

// Stops statements that run too long, from a thread of its own: a session's thread is inside
// the statement and cannot see its own clock, so without this a statement that never ends
// would hold the write lock for good. It also stops a statement whose station has gone.

#include <QtGlobal>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct sqlite3;

class StatementWatchdog {
public:
    // One session's connection as the watchdog sees it. Its members are called on the
    // session's thread; the watchdog only reads the deadline and interrupts.
    class Entry {
    public:
        // A statement starts; it is stopped once the monotonic clock passes deadlineMs.
        void begin(qint64 deadlineMs);
        // Moves the deadline of the running statement later (while it waits for a lock).
        void postpone(qint64 deadlineMs);
        // The statement is over; true when the watchdog stopped it.
        bool end();
        // The watchdog has stopped the running statement.
        bool stopped();
        // The connection is about to close: the watchdog lets go of it.
        void release();

    private:
        friend class StatementWatchdog;
        Entry(sqlite3* db, int socket) : m_db(db), m_socket(socket) {}
        void check(qint64 now);

        std::mutex m_mutex;
        sqlite3* m_db;
        int m_socket;
        qint64 m_deadline = 0; // 0: no statement running
        bool m_stopped = false;
    };

    StatementWatchdog() = default;
    ~StatementWatchdog();
    StatementWatchdog(const StatementWatchdog&) = delete;
    StatementWatchdog& operator=(const StatementWatchdog&) = delete;

    // Starts watching, on a thread of its own; false when the system gives no thread for it.
    bool start();

    // Watches a session's connection and socket until the entry is released or dropped.
    std::shared_ptr<Entry> watch(sqlite3* db, int socket);

    // The monotonic clock the deadlines are on, in milliseconds.
    static qint64 now();
    // Whether the station closed its end of the socket (or the connection broke).
    static bool peerGone(int socket);

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::vector<std::weak_ptr<Entry>> m_entries;
    std::thread m_thread;
};
