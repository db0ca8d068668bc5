/*
 * A single thread wakes about every 100 ms and holds each live entry against one reading of the
 * clock, interrupting a statement that is overdue or whose peer has gone. Session threads set and
 * clear deadlines under their entry's own mutex, while another mutex guards the list. A round
 * takes the list's mutex first and an entry's second, so code holding an entry's lock must not
 * call watch().
 */
#include "StatementWatchdog.h"

#include <QDeadlineTimer>
#include <algorithm>
#include <poll.h>
#include <sqlite3.h>
#include <system_error>

namespace {

constexpr auto kTick = std::chrono::milliseconds(100);

} // namespace

void StatementWatchdog::Entry::begin(qint64 deadlineMs)
{
    std::lock_guard lock(m_mutex);
    m_deadline = deadlineMs;
    m_stopped = false;
}

void StatementWatchdog::Entry::postpone(qint64 deadlineMs)
{
    std::lock_guard lock(m_mutex);
    // With a deadline of 5000, asking for 4000 leaves 5000.
    if (m_deadline != 0 && !m_stopped)
        m_deadline = std::max(m_deadline, deadlineMs);
}

bool StatementWatchdog::Entry::end()
{
    std::lock_guard lock(m_mutex);
    m_deadline = 0;
    // The flag stays set until the next begin(), so stopped() still answers after this.
    return m_stopped;
}

bool StatementWatchdog::Entry::stopped()
{
    std::lock_guard lock(m_mutex);
    return m_stopped;
}

void StatementWatchdog::Entry::release()
{
    std::lock_guard lock(m_mutex);
    m_db = nullptr;
    m_deadline = 0;
}

void StatementWatchdog::Entry::check(qint64 now)
{
    // Under the entry's lock the statement cannot end and another begin, so the interrupt
    // reaches the statement it was meant for; and the connection cannot close meanwhile.
    std::lock_guard lock(m_mutex);
    if (!m_db || m_deadline == 0 || m_stopped)
        return;
    if (now > m_deadline || peerGone(m_socket)) {
        m_stopped = true;
        sqlite3_interrupt(m_db);
    }
}

bool StatementWatchdog::start()
{
    try {
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

StatementWatchdog::~StatementWatchdog()
{
    {
        // Set under the lock, or run() could test the flag, miss the wake and sleep out its tick.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool StatementWatchdog::peerGone(int socket)
{
    // What the station had asked for can stop.
    pollfd p{socket, POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

qint64 StatementWatchdog::now()
{
    return QDeadlineTimer::current().deadline();
}

std::shared_ptr<StatementWatchdog::Entry> StatementWatchdog::watch(sqlite3* db, int socket)
{
    std::shared_ptr<Entry> entry(new Entry(db, socket));
    std::lock_guard lock(m_mutex);
    // The list holds weak pointers: dropping the returned one ends the watch, and the next round
    // erases it.
    m_entries.push_back(entry);
    return entry;
}

void StatementWatchdog::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_wake.wait_for(lock, kTick, [this] { return m_stopping; })) {
        const qint64 at = now();
        std::erase_if(m_entries, [at](const std::weak_ptr<Entry>& weak) {
            const auto entry = weak.lock();
            if (entry)
                entry->check(at);
            return !entry;
        });
    }
}
