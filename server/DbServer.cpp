#include "DbServer.h"

#include "Session.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QHostAddress>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <openssl/crypto.h>
#include <openssl/ssl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <tuple>
#include <utility>

namespace {
// Descriptors the process keeps for itself (log, listener, certificate, event loops), and
// what one connection may hold: its socket, the database, its WAL and shared-memory files and
// a few temporary files for sorting.
constexpr qint64 kReservedFiles = 32;
constexpr qint64 kFilesPerConnection = 8;
constexpr rlim_t kMostOpenFiles = 65536;
constexpr int kAcceptRetryMs = 200;
constexpr int kLeastBacklog = 1024;
constexpr int kQuietLogWindowMs = 10000;
constexpr int kQuietLogLines = 5;
// The log is copied into the database file once this many pages were written to it since the
// last time, as SQLite's automatic checkpoint does once the log holds that many.
constexpr int kCheckpointPages = 1000;
// An address's failed logins are forgotten this long after the last one.
constexpr qint64 kForgetFailuresMs = 15 * 60 * 1000;
// Logins from one address checked at once while it has no failed login: a school's stations
// starting together.
constexpr int kLoginsAtOnce = 8;
// How often a login waiting for one of the server's password checks looks whether its turn has
// come and whether its connection still has its place.
constexpr qint64 kCheckLookMs = 50;
// Password checks running at once: as many as a school's stations starting together. A check
// takes a few hundredths of a second, so only a machine short of processor time has more than
// one running; more at once would only hold more connections' places while each takes longer.
constexpr int kChecksAtOnce = kLoginsAtOnce;
// Past this many addresses with failed logins, those long quiet are forgotten.
constexpr qsizetype kRememberedAddresses = 4096;
// How long a stop waits for the sessions to end: each ends at once, rolling back what it had
// open, unless a statement of it runs on without looking at the stop.
constexpr int kStopWaitMs = 5000;
// A session's thread gets a stack of this size instead of the system's default (often 8 MB):
// each one is address space held for as long as the connection lasts, and MaxPending plus
// MaxSessions of them must fit where memory is bounded. SQLite's deepest statements need
// less than half of it (Session keeps the LIKE and GLOB patterns, which recurse per
// wildcard, short for it).
constexpr size_t kSessionStack = size_t(1) << 20;

void* runDetached(void* body)
{
    const std::unique_ptr<std::function<void()>> run(static_cast<std::function<void()>*>(body));
    (*run)();
    return nullptr;
}

// Runs body on a thread of its own with a session's stack; false (and body not run) when the
// system gives no thread or no memory for it.
bool startDetached(std::function<void()> body)
{
    auto owned = std::make_unique<std::function<void()>>(std::move(body));
    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) != 0)
        return false;
    pthread_t thread;
    const bool made = ::pthread_attr_setstacksize(&attributes, kSessionStack) == 0 &&
                      ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED) == 0 &&
                      ::pthread_create(&thread, &attributes, &runDetached, owned.get()) == 0;
    ::pthread_attr_destroy(&attributes);
    if (made)
        owned.release();
    return made;
}
} // namespace

namespace {
// The log's lines are written by a thread of their own, so that no session and never the
// listener waits for a log that is read slowly (a full pipe blocks its writer). Lines beyond
// what may wait are counted and the count is written in their place. Should the system give
// no thread for it, whoever logs writes the line.
class LogWriter {
public:
    static LogWriter& instance()
    {
        // Never destroyed: sessions may still log while the process ends.
        static LogWriter* const writer = [] {
            auto* w = new LogWriter;
            try {
                std::thread([w] { w->run(); }).detach();
                std::atexit([] { instance().drain(); });
            } catch (const std::system_error&) {
                w->m_alone = true;
            }
            return w;
        }();
        return *writer;
    }

    // What is waiting is written before the process ends, within a bound.
    void drain()
    {
        std::unique_lock lock(m_mutex);
        m_written.wait_for(lock, std::chrono::milliseconds(kDrainMs),
                           [this] { return m_lines.empty() && !m_writing; });
    }

    void add(QByteArray line)
    {
        if (m_alone) {
            const std::lock_guard lock(m_mutex);
            std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
            std::fflush(stderr);
            return;
        }
        {
            std::lock_guard lock(m_mutex);
            if (m_lines.size() >= kMostWaiting) {
                ++m_lost;
                return;
            }
            m_lines.push_back(std::move(line));
        }
        m_added.notify_one();
    }

private:
    static constexpr size_t kMostWaiting = 10000;
    static constexpr int kDrainMs = 2000;

    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_added.wait(lock, [this] { return !m_lines.empty(); });
            std::deque<QByteArray> lines;
            lines.swap(m_lines);
            const qint64 lost = std::exchange(m_lost, 0);
            m_writing = true;
            lock.unlock();
            for (const QByteArray& line : lines)
                std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
            if (lost > 0)
                std::fprintf(stderr, "(%lld log lines lost: the log was not read in time)\n",
                             static_cast<long long>(lost));
            std::fflush(stderr);
            lock.lock();
            m_writing = false;
            m_written.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_added;
    std::condition_variable m_written;
    std::deque<QByteArray> m_lines;
    qint64 m_lost = 0;
    bool m_writing = false;
    bool m_alone = false; // no thread of its own
};
} // namespace

void serverLog(const QString& text) noexcept
{
    try {
        LogWriter::instance().add(
            (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + text +
             QLatin1Char('\n'))
                .toUtf8());
    } catch (const std::bad_alloc&) {
        // A line the process has no memory for is lost; the process goes on.
    }
}

void serverHalt(const QString& why) noexcept
{
    // Said once, by the first session to find it; the others wait here until the process ends.
    static std::once_flag halting;
    std::call_once(halting, [&why] {
        serverLog(why);
        LogWriter::instance().drain();
        // Nothing runs on: no destructor, no handler that another session's thread might race.
        std::_Exit(EXIT_FAILURE);
    });
    std::_Exit(EXIT_FAILURE);
}

void QuietLog::write(const QString& line) noexcept
{
    std::lock_guard lock(m_mutex);
    if (m_window.hasExpired()) {
        m_window = QDeadlineTimer(kQuietLogWindowMs);
        m_written = 0;
    }
    if (m_written >= kQuietLogLines) {
        ++m_leftOut;
        return;
    }
    ++m_written;
    if (m_leftOut == 0) {
        serverLog(line);
        return;
    }
    try {
        const QString note = QStringLiteral(" (%1 more such lines left out before it)");
        serverLog(line + note.arg(m_leftOut));
        m_leftOut = 0;
    } catch (const std::bad_alloc&) {
        ++m_leftOut;
    }
}

quint64 WriteLock::count()
{
    std::lock_guard lock(m_mutex);
    return m_count;
}

void WriteLock::holding(bool holds)
{
    {
        std::lock_guard lock(m_mutex);
        m_holders += holds ? 1 : -1;
        if (holds)
            return;
        ++m_count;
    }
    m_changed.notify_one();
}

void WriteLock::released()
{
    {
        std::lock_guard lock(m_mutex);
        ++m_count;
    }
    m_changed.notify_one();
}

quint64 WriteLock::waitPast(quint64 seen, bool callerHolds,
                            std::chrono::microseconds holderElsewhere,
                            std::chrono::microseconds holderHere)
{
    std::unique_lock lock(m_mutex);
    const bool here = m_holders > (callerHolds ? 1 : 0);
    m_changed.wait_for(lock, here ? holderHere : holderElsewhere, [&] { return m_count != seen; });
    return m_count;
}

quint64 CommitSync::begin()
{
    std::lock_guard lock(m_mutex);
    return ++m_begun;
}

void CommitSync::written(quint64 number)
{
    std::lock_guard lock(m_mutex);
    // Commits follow one another under the write lock, but the sessions may say they are
    // written in another order.
    m_writtenAhead.insert(number);
    while (!m_writtenAhead.empty() && *m_writtenAhead.begin() == m_written + 1) {
        m_writtenAhead.erase(m_writtenAhead.begin());
        ++m_written;
    }
    // While a sync runs, its end wakes whoever it covers and the next sync's maker; otherwise
    // one waiting session is enough to start the next.
    wakeLeader();
}

void CommitSync::wakeUp(Waiter& waiter)
{
    waiter.woken = true;
    waiter.wake.notify_one();
}

void CommitSync::wakeLeader()
{
    if (m_syncing || m_leaderWoken || m_written == m_durable || m_waiters.empty())
        return;
    // The one that has waited longest.
    Waiter* leader = m_waiters.front();
    m_waiters.erase(m_waiters.begin());
    leader->lead = true;
    m_leaderWoken = true;
    wakeUp(*leader);
}

void CommitSync::wakeWaiters()
{
    std::erase_if(m_waiters, [this](Waiter* waiter) {
        if (!m_failed && waiter->needed > m_durable)
            return false;
        wakeUp(*waiter);
        return true;
    });
    wakeLeader();
}

bool CommitSync::waitDurable(const std::function<bool()>& sync)
{
    std::unique_lock lock(m_mutex);
    Waiter me;
    me.needed = m_begun;
    while (m_durable < me.needed && !m_failed) {
        // A session woken to sync does so even when a newcomer found nobody syncing first.
        const bool mine = std::exchange(me.lead, false);
        if (mine)
            m_leaderWoken = false;
        if (m_syncing || m_written == m_durable || (m_leaderWoken && !mine)) {
            // Another session syncs or is about to, or a commit is still being written.
            me.woken = false;
            m_waiters.push_back(&me);
            me.wake.wait(lock, [&me] { return me.woken; });
            continue;
        }
        m_syncing = true;
        const quint64 covered = m_written;
        lock.unlock();
        const bool synced = sync();
        lock.lock();
        m_syncing = false;
        if (synced)
            m_durable = covered;
        else
            m_failed = true;
        wakeWaiters();
    }
    return !m_failed;
}

bool CommitSync::checkpointDue(int pages)
{
    std::lock_guard lock(m_mutex);
    // Started afresh since the last one.
    if (pages < m_checkpointedAt)
        m_checkpointedAt = 0;
    if (pages < kCheckpointPages ||
        (pages - m_checkpointedAt < kCheckpointPages && !m_checkpointFailed))
        return false;
    m_checkpointedAt = pages;
    return true;
}

void CommitSync::checkpointed(bool restarted)
{
    std::lock_guard lock(m_mutex);
    m_checkpointFailed = !restarted;
}

ServerState::~ServerState()
{
    SSL_CTX_free(tls);
}

quint64 ServerState::admit(const QString& address, int descriptor)
{
    std::lock_guard lock(m_pendingMutex);
    const int mine = m_pendingFrom.value(address);
    const bool full = int(m_pending.size()) >= settings.maxPending ||
                      int(m_pending.size()) + sessions.load() >= capacity;
    if (mine >= settings.maxPendingPerAddress || full) {
        // The place given up: at the per-address limit the address's own oldest; otherwise
        // the oldest of the address holding the most, the newcomer's counting itself.
        // An address with failed logins gives up its place before any other, a new address
        // before one stations have logged in from, and a connection still short of its login
        // before one whose login waits for its check.
        auto victim = m_pending.end();
        std::tuple<bool, bool, bool, int> most{false, false, false, 0};
        for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
            if (it->checking)
                continue;
            const bool own = it->address == address;
            if (mine >= settings.maxPendingPerAddress && !own)
                continue;
            const std::tuple<bool, bool, bool, int> held{
                m_suspects.contains(it->address), !m_known.contains(it->address), !it->helloCame,
                m_pendingFrom.value(it->address) + (own ? 1 : 0)};
            if (held > most) {
                most = held;
                victim = it;
            }
        }
        if (victim == m_pending.end())
            return 0;
        // Its session sees the connection end and goes; the descriptor stays open until that
        // session has given up its place, which it no longer holds.
        ::shutdown(victim->descriptor, SHUT_RDWR);
        if (--m_pendingFrom[victim->address] <= 0)
            m_pendingFrom.remove(victim->address);
        m_pending.erase(victim);
    }
    // Should memory run out here, the newcomer is not counted at all.
    m_pending.push_back({m_lastPending + 1, address, descriptor, false, false});
    try {
        ++m_pendingFrom[address];
    } catch (const std::bad_alloc&) {
        m_pending.pop_back();
        throw;
    }
    return ++m_lastPending;
}

void ServerState::helloReceived(quint64 pending)
{
    std::lock_guard lock(m_pendingMutex);
    for (Pending& p : m_pending) {
        if (p.number == pending)
            p.helloCame = true;
    }
}

bool ServerState::holdsPlace(quint64 pending, bool checking)
{
    std::lock_guard lock(m_pendingMutex);
    for (Pending& p : m_pending) {
        if (p.number == pending) {
            p.checking = p.checking || checking;
            return true;
        }
    }
    return false;
}

void ServerState::suspect(const QString& address, bool failing)
{
    std::lock_guard lock(m_pendingMutex);
    if (failing)
        m_suspects.insert(address);
    else
        m_suspects.remove(address);
}

void ServerState::knownAddress(const QString& address)
{
    std::lock_guard lock(m_pendingMutex);
    m_suspects.remove(address);
    if (!m_known.contains(address) && m_known.size() >= kRememberedAddresses) {
        const auto oldest = std::min_element(m_known.begin(), m_known.end());
        m_known.erase(oldest);
    }
    m_known.insert(address, ++m_knownLogins);
}

bool ServerState::isKnown(const QString& address)
{
    std::lock_guard lock(m_pendingMutex);
    return m_known.contains(address);
}

std::optional<NetProtocol::Refusal> ServerState::roomFor(const QString& address,
                                                         quint64 replaces) const
{
    int all = sessions.load();
    int fromHere = m_sessionsFrom.value(address);
    if (const auto old = m_loggedIn.constFind(replaces); replaces && old != m_loggedIn.cend()) {
        --all;
        if (old->address == address)
            --fromHere;
    }
    // A full server is said first: more places for one address would not help then.
    if (all >= settings.maxSessions)
        return NetProtocol::Refusal::Full;
    if (fromHere >= settings.maxSessionsPerAddress)
        return NetProtocol::Refusal::AddressFull;
    return std::nullopt;
}

std::optional<NetProtocol::Refusal> ServerState::sessionRoom(const QString& address,
                                                             quint64 replaces)
{
    std::lock_guard lock(m_sessionsMutex);
    return roomFor(address, replaces);
}

std::optional<NetProtocol::Refusal>
ServerState::sessionStarts(const QString& address, quint64 epoch, int descriptor, quint64 replaces)
{
    std::lock_guard lock(m_sessionsMutex);
    if (const auto full = roomFor(address, replaces))
        return full;
    // Listed before anything is counted or ended: should memory run out, nothing changed.
    m_loggedIn.insert(epoch, LoggedIn{address, descriptor});
    try {
        ++m_sessionsFrom[address];
    } catch (const std::bad_alloc&) {
        m_loggedIn.remove(epoch);
        throw;
    }
    sessions.fetch_add(1);
    if (const auto old = m_loggedIn.find(replaces);
        replaces && replaces != epoch && old != m_loggedIn.end()) {
        // Its thread finds the connection ended and rolls back what it had open; its station
        // gave up on it when its answers stopped coming.
        ::shutdown(old->descriptor, SHUT_RDWR);
        uncount(old->address);
        m_loggedIn.erase(old);
    }
    return std::nullopt;
}

void ServerState::uncount(const QString& address)
{
    const auto it = m_sessionsFrom.find(address);
    if (it != m_sessionsFrom.end() && --*it <= 0)
        m_sessionsFrom.erase(it);
    sessions.fetch_sub(1);
}

bool ServerState::sessionEnds(quint64 epoch)
{
    std::lock_guard lock(m_sessionsMutex);
    const auto it = m_loggedIn.find(epoch);
    if (it == m_loggedIn.end())
        return false;
    uncount(it->address);
    m_loggedIn.erase(it);
    return true;
}

bool ServerState::admitted(quint64 pending)
{
    std::lock_guard lock(m_pendingMutex);
    const auto it = std::find_if(m_pending.begin(), m_pending.end(),
                                 [pending](const Pending& p) { return p.number == pending; });
    if (it == m_pending.end())
        return false;
    if (--m_pendingFrom[it->address] <= 0)
        m_pendingFrom.remove(it->address);
    m_pending.erase(it);
    return true;
}

qint64 ServerState::loginDelayMs(int failures) const
{
    if (failures <= 0)
        return 0;
    const double grown = settings.loginDelay * std::ldexp(1.0, std::min(failures - 1, 40));
    return qint64(std::min(grown, settings.loginDelayLimit) * 1000);
}

void ServerState::forgetOldFailures()
{
    // Addresses that stopped failing long ago are forgotten, so that guesses from ever new
    // addresses cannot fill the memory.
    if (m_failures.size() < kRememberedAddresses)
        return;
    for (auto it = m_failures.begin(); it != m_failures.end();) {
        if (it->checking == 0 && it->forgetAt.hasExpired()) {
            suspect(it.key(), false);
            it = m_failures.erase(it);
        } else {
            ++it;
        }
    }
}

ServerState::LoginTurn ServerState::loginStarts(const QString& address)
{
    std::lock_guard lock(m_mutex);
    Failures& f = m_failures[address];
    if (f.count > 0 && f.forgetAt.hasExpired()) {
        f.count = 0;
        suspect(address, false);
    }
    // The stations of a school that start together are checked together, as many as a
    // school has; after a failure the address's logins are checked one at a time, each after
    // its wait. Logins being checked count as failures until they are decided.
    const bool trusted = f.count == 0;
    const Standing standing = !trusted           ? Standing::Failed
                              : isKnown(address) ? Standing::Known
                                                 : Standing::New;
    const int together = trusted ? kLoginsAtOnce : 1;
    if (!trusted && !f.notBefore.hasExpired())
        return {std::max<qint64>(1, f.notBefore.remainingTime()), standing};
    if (f.checking >= together)
        return {std::max<qint64>(1000, loginDelayMs(f.count + f.checking)), standing};
    ++f.checking;
    return {0, standing};
}

qint64 ServerState::loginWaitMs(const QString& address)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_failures.constFind(address);
    if (it == m_failures.constEnd() || it->count == 0 || it->notBefore.hasExpired())
        return 0;
    return it->notBefore.remainingTime();
}

ServerState::Check ServerState::takePasswordCheck(const QDeadlineTimer& until, quint64 pending,
                                                  Standing standing)
{
    const double rate = settings.loginChecksPerSecond;
    const int level = int(standing);
    std::unique_lock lock(m_checksMutex);
    ++m_checksWaiting[level];
    struct Waiting {
        ServerState& state;
        int level;
        // The logins of lower standings look again once none of this one waits.
        ~Waiting()
        {
            if (--state.m_checksWaiting[level] == 0 && level > 0)
                state.m_checksFreed.notify_all();
        }
    } waiting{*this, level};
    // The standings above this one, and their logins waiting.
    const int higher = kStandings - 1 - level;
    for (;;) {
        // Refilled by the time passed to the nanosecond: the many waiters look often, and
        // whole milliseconds would lose most of it.
        if (!m_checksClock.isValid()) {
            m_checksLeft = rate;
            m_checksClock.start();
        }
        const qint64 now = m_checksClock.nsecsElapsed();
        m_checksLeft = std::min(rate, m_checksLeft + rate * double(now - m_checksFilledAt) / 1e9);
        m_checksFilledAt = now;
        // Checks are left for the logins of higher standings waiting, and of the checks that
        // may run at once, one is kept for a login of each standing above that may come.
        int above = 0;
        for (int l = level + 1; l < kStandings; ++l)
            above += m_checksWaiting[l];
        const double needed = 1 + above;
        const int mostRunning = kChecksAtOnce - higher - above;
        const bool ready = m_checksLeft >= needed && m_checksRunning < mostRunning;
        if (ready) {
            m_checksLeft -= 1;
            ++m_checksRunning;
        }
        lock.unlock();
        // A connection whose place went to another meanwhile gives its check back; one that
        // takes its check keeps its place from now on.
        const bool placed = holdsPlace(pending, ready);
        lock.lock();
        if (!placed) {
            if (ready) {
                m_checksLeft += 1;
                --m_checksRunning;
            }
            return Check::PlaceGiven;
        }
        if (ready)
            return Check::Taken;
        if (until.hasExpired())
            return Check::NoneInTime;
        // Looked at again when the next check is due, and often enough to see the place go.
        const qint64 due =
            std::max<qint64>(1, qint64(std::ceil((needed - m_checksLeft) * 1000 / rate)));
        m_checksFreed.wait_for(
            lock, std::chrono::milliseconds(std::min({due, kCheckLookMs, until.remainingTime()})));
    }
}

void ServerState::passwordCheckDone()
{
    {
        std::lock_guard lock(m_checksMutex);
        --m_checksRunning;
    }
    m_checksFreed.notify_all();
}

template <typename Shared>
std::shared_ptr<Shared> ServerState::ofDatabase(QHash<QString, std::shared_ptr<Shared>>& all,
                                                const QString& path)
{
    std::lock_guard lock(m_mutex);
    auto& shared = all[path];
    if (!shared)
        shared = std::make_shared<Shared>();
    return shared;
}

std::shared_ptr<WriteLock> ServerState::writeLock(const QString& path)
{
    return ofDatabase(m_writeLocks, path);
}

std::shared_ptr<CommitSync> ServerState::commitSync(const QString& path)
{
    return ofDatabase(m_commitSyncs, path);
}

void ServerState::connectionOpens(int descriptor)
{
    std::lock_guard lock(m_connectionsMutex);
    // Counted only once it is listed: a list with no memory for it counts nothing.
    m_connections.insert(descriptor);
    ++m_threads;
}

void ServerState::connectionCloses(int descriptor)
{
    // Taken off before it is closed: the stop never shuts a descriptor that another connection
    // or file may have been given since.
    std::lock_guard lock(m_connectionsMutex);
    m_connections.erase(descriptor);
}

void ServerState::threadEnds()
{
    {
        std::lock_guard lock(m_connectionsMutex);
        --m_threads;
    }
    m_threadEnded.notify_all();
}

int ServerState::endConnections(const QDeadlineTimer& until)
{
    stopping = true;
    std::unique_lock lock(m_connectionsMutex);
    for (const int descriptor : m_connections)
        ::shutdown(descriptor, SHUT_RDWR);
    m_threadEnded.wait_for(lock, std::chrono::milliseconds(until.remainingTime()),
                           [this] { return m_threads == 0; });
    return m_threads;
}

void ServerState::loginEnds(const QString& address, std::optional<bool> succeeded)
{
    std::lock_guard lock(m_mutex);
    Failures& f = m_failures[address];
    f.checking = std::max(0, f.checking - 1);
    if (!succeeded) {
        // Not decided: it counts neither way.
    } else if (*succeeded) {
        f.count = 0;
        knownAddress(address);
    } else {
        suspect(address, true);
        f.count = std::min(f.count + 1, 1 << 20);
        const qint64 wait = loginDelayMs(f.count);
        f.notBefore = QDeadlineTimer(wait);
        f.forgetAt = QDeadlineTimer(kForgetFailuresMs);
        if (f.count > 1)
            serverLog(QStringLiteral("%1: %2 failed logins in a row; its next login is checked "
                                     "in %3 seconds")
                          .arg(address)
                          .arg(f.count)
                          .arg(double(wait) / 1000.0));
    }
    if (f.count == 0 && f.checking == 0)
        m_failures.remove(address);
    forgetOldFailures();
}

DbServer::DbServer(ServerSettings settings) : m_state(std::move(settings))
{
    m_server.accept = [this](qintptr descriptor) { startSession(descriptor); };
    // Accepting fails when the process is out of open files, and the server then stops
    // accepting; it tries again shortly, once sessions have ended.
    QObject::connect(
        &m_server, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
            noteRefused(QStringLiteral("?"), m_server.errorString());
            QTimer::singleShot(kAcceptRetryMs, this, [this] { m_server.resumeAccepting(); });
        });
}

DbServer::~DbServer() = default;

qint64 DbServer::raiseOpenFileLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = std::min<rlim_t>(limit.rlim_max, kMostOpenFiles);
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    return qint64(std::min<rlim_t>(limit.rlim_cur, kMostOpenFiles));
}

QString DbServer::start()
{
    const ServerSettings& s = m_state.settings;
    const QString certificate = s.resolve(s.certificate);
    const QString key = s.resolve(s.key);
    QFile certFile(certificate);
    QFile keyFile(key);
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read the certificate or its key; run --init first");
    SSL_CTX* tls = SSL_CTX_new(TLS_server_method());
    const bool loaded =
        tls && SSL_CTX_set_min_proto_version(tls, TLS1_2_VERSION) == 1 &&
        SSL_CTX_use_certificate_chain_file(tls, QFile::encodeName(certificate).constData()) == 1 &&
        SSL_CTX_use_PrivateKey_file(tls, QFile::encodeName(key).constData(), SSL_FILETYPE_PEM) ==
            1 &&
        SSL_CTX_check_private_key(tls) == 1;
    if (!loaded) {
        SSL_CTX_free(tls);
        return QStringLiteral("the certificate or its key cannot be read");
    }
    SSL_CTX_free(m_state.tls);
    m_state.tls = tls;
    if (s.passwordHash.isEmpty())
        return QStringLiteral("no password is set; run --set-password first");

    // The log and the watchdog work on threads of their own, made now while the process has
    // room for them. A server without its watchdog would let one endless statement hold every
    // writer, so it does not start without one.
    LogWriter::instance();
    if (!m_state.watchdog.start())
        return QStringLiteral("no thread for the statement watchdog");

    const qint64 files = raiseOpenFileLimit();
    m_state.capacity = int(std::max<qint64>(1, (files - kReservedFiles) / kFilesPerConnection));
    if (m_state.capacity < s.maxSessions + s.maxPending)
        serverLog(QStringLiteral("the open-file limit (%1) allows %2 connections at once; "
                                 "raise it (LimitNOFILE) for MaxSessions and MaxPending")
                      .arg(files)
                      .arg(m_state.capacity));
    if (s.effectiveBusyTimeout() > s.busyTimeout)
        serverLog(QStringLiteral("statements wait %1 seconds for a lock: BusyTimeout must "
                                 "outlast IdleTimeout and TransactionLimit")
                      .arg(s.effectiveBusyTimeout()));

    const QHostAddress address(s.listen);
    if (address.isNull())
        return QStringLiteral("Listen is not an address: ") + s.listen;
    // Connections wait here only while the listener hands the ones before them over; a queue
    // that fills makes a connect wait a second for the system to try again.
    m_server.setListenBacklogSize(std::max(kLeastBacklog, 8 * (s.maxPending + s.maxSessions)));
    if (!m_server.listen(address, quint16(s.port)))
        return m_server.errorString();
    return {};
}

void DbServer::stop(const QString& signal)
{
    // No connection is taken any more, and so no login.
    m_server.close();
    const int sessions = m_state.sessions.load();
    const int running = m_state.endConnections(QDeadlineTimer(kStopWaitMs));
    const int ended = sessions - m_state.sessions.load();
    QString line = QStringLiteral("stopped by %1: %2 %3 ended")
                       .arg(signal)
                       .arg(ended)
                       .arg(ended == 1 ? QStringLiteral("session") : QStringLiteral("sessions"));
    if (const int cut = m_state.loginsCut.load(); cut > 0)
        line += QStringLiteral(", %1 %2 cut off")
                    .arg(cut)
                    .arg(cut == 1 ? QStringLiteral("login") : QStringLiteral("logins"));
    if (running > 0)
        line += QStringLiteral("; %1 still at work cut off, whose open transactions the "
                               "database rolls back when it is next opened")
                    .arg(running);
    serverLog(line);
    if (running > 0) {
        // Their threads still use what the process would take down as it ends normally.
        LogWriter::instance().drain();
        std::_Exit(EXIT_SUCCESS);
    }
    QCoreApplication::exit(0);
}

void DbServer::noteRefused(const QString& address, const QString& why) noexcept
{
    try {
        m_refusals.write(QStringLiteral("%1: connection refused, %2").arg(address, why));
    } catch (const std::bad_alloc&) {
        // Not even the line fits: the refusal goes unlogged.
    }
}

void DbServer::startSession(qintptr descriptor)
{
    // Nothing here may end the server: a connection that finds no memory or no thread is
    // refused, and the listener goes on.
    QString address;
    quint64 pending = 0;
    try {
        sockaddr_storage peer{};
        socklen_t size = sizeof peer;
        if (::getpeername(int(descriptor), reinterpret_cast<sockaddr*>(&peer), &size) == 0)
            address = QHostAddress(reinterpret_cast<const sockaddr*>(&peer)).toString();
        // Over a limit the connection is closed at once, before it costs a thread.
        pending = address.isEmpty() ? 0 : m_state.admit(address, int(descriptor));
    } catch (const std::bad_alloc&) {
        ::close(int(descriptor));
        noteRefused(address, QStringLiteral("no memory for it"));
        return;
    }
    if (pending == 0) {
        ::close(int(descriptor));
        noteRefused(address, QStringLiteral("too many connections not logged in"));
        return;
    }
    // Each session runs on a thread of its own, so one station waiting for a lock never holds
    // up the others.
    bool counted = false;
    bool started = false;
    try {
        m_state.connectionOpens(int(descriptor));
        counted = true;
        started = startDetached([&state = m_state, address, descriptor, pending] {
            {
                Session session(state, address, int(descriptor), pending);
                session.serve();
            }
            // The thread's own TLS state (its error queue) goes now: a stop may end the
            // process before a detached thread's exit would free it.
            OPENSSL_thread_stop();
            state.threadEnds();
        });
    } catch (const std::bad_alloc&) {
    }
    if (!started) {
        if (counted) {
            m_state.connectionCloses(int(descriptor));
            m_state.threadEnds();
        }
        m_state.admitted(pending);
        ::close(int(descriptor));
        noteRefused(address, QStringLiteral("no thread for it"));
    }
}
