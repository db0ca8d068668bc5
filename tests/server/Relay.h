#pragma once

// A network between stations and the server, on 127.0.0.1: it passes the stations'
// connections on to the server, or, as a black hole, nothing at all (what is sent stays
// unanswered and connections are neither refused nor closed; Swallow does the same, reading
// what the stations send into it), or passes what the stations send and drops what the server
// answers, as a link that fails after a request has left.

#include <QtGlobal>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

class Relay {
public:
    enum class Mode { Pass, BlackHole, Swallow, DropAnswers };

    explicit Relay(quint16 target) : m_target(target)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
            ::listen(m_listener, 64) != 0)
            return;
        socklen_t length = sizeof at;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&at), &length);
        port = ntohs(at.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~Relay()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        for (const auto& [a, b] : m_pairs) {
            ::close(a);
            ::close(b);
        }
        for (const auto& [a, b] : m_lost) {
            ::close(a);
            ::close(b);
        }
        ::close(m_listener);
    }
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    void blackHole(bool on) { m_mode = on ? Mode::BlackHole : Mode::Pass; }
    void setMode(Mode mode) { m_mode = mode; }
    // The connections made so far are lost, as when the network failed and the stations' resets
    // went nowhere: nothing either end sends on them arrives, and neither end is told. New
    // connections pass as the mode says. Returns once the relay has let go of them.
    void loseConnections()
    {
        const int asked = ++m_losesAsked;
        while (m_losesDone < asked)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    quint16 port = 0;
    // What the stations sent on their connections, in bytes: on all of them, and on the first
    // one made (a program's first connection is its store's).
    std::atomic<qint64> fromStations{0};
    std::atomic<qint64> fromFirst{0};
    // How many times a station's bytes came in and were passed on (a message of its TLS
    // handshake, a frame), on all connections.
    std::atomic<int> stationSends{0};

private:
    int connectToServer() const
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        at.sin_port = htons(m_target);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
            ::close(fd);
            return -1;
        }
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return fd;
    }
    void counted(int station, ssize_t bytes)
    {
        fromStations += bytes;
        if (station == m_first)
            fromFirst += bytes;
    }
    // Reads what the stations send on the connections made, and passes on nothing.
    void swallow()
    {
        std::vector<pollfd> watched;
        for (const auto& pair : m_pairs)
            watched.push_back({pair.first, POLLIN, 0});
        if (watched.empty() || ::poll(watched.data(), nfds_t(watched.size()), 50) <= 0) {
            if (watched.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return;
        }
        char buffer[65536];
        for (size_t p = watched.size(); p-- > 0;) {
            if (!(watched[p].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t got = ::recv(watched[p].fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got > 0) {
                counted(m_pairs[p].first, got);
            } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                // The station let go: the connection is held, and no more watched.
                m_lost.push_back(m_pairs[p]);
                m_pairs.erase(m_pairs.begin() + qsizetype(p));
            }
        }
    }
    void run()
    {
        char buffer[65536];
        while (!m_stop) {
            if (const int asked = m_losesAsked; m_losesDone < asked) {
                m_lost.insert(m_lost.end(), m_pairs.begin(), m_pairs.end());
                m_pairs.clear();
                m_losesDone = asked;
            }
            std::vector<pollfd> watched;
            const Mode mode = m_mode;
            if (mode == Mode::Swallow) {
                swallow();
                continue;
            }
            if (mode != Mode::BlackHole) {
                watched.push_back({m_listener, POLLIN, 0});
                for (const auto& [a, b] : m_pairs) {
                    watched.push_back({a, POLLIN, 0});
                    watched.push_back({b, POLLIN, 0});
                }
            }
            if (watched.empty() || ::poll(watched.data(), nfds_t(watched.size()), 50) <= 0) {
                if (watched.empty())
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                continue;
            }
            if (watched[0].revents & POLLIN) {
                const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                const int server = client >= 0 ? connectToServer() : -1;
                if (server >= 0) {
                    const int one = 1;
                    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                    m_pairs.emplace_back(client, server);
                    if (m_first < 0)
                        m_first = client;
                } else if (client >= 0) {
                    ::close(client); // the server is down: refused, as it would be
                }
            }
            std::vector<size_t> ended;
            for (size_t p = 0, w = 1; p < m_pairs.size() && w + 1 < watched.size(); ++p, w += 2) {
                const auto [a, b] = m_pairs[p];
                bool over = false;
                for (const auto& [from, to, events] :
                     {std::tuple{a, b, watched[w].revents}, {b, a, watched[w + 1].revents}}) {
                    if (over || !(events & (POLLIN | POLLHUP | POLLERR)))
                        continue;
                    const ssize_t got = ::recv(from, buffer, sizeof buffer, 0);
                    if (got > 0 && from == a) {
                        counted(a, got);
                        ++stationSends;
                    }
                    // An answer dropped on its way is read and never passed on.
                    const bool dropped = mode == Mode::DropAnswers && from == b;
                    if (got <= 0 ||
                        (!dropped && ::send(to, buffer, size_t(got), MSG_NOSIGNAL) != got))
                        over = true;
                }
                if (over)
                    ended.push_back(p);
            }
            for (auto p = ended.rbegin(); p != ended.rend(); ++p) {
                ::close(m_pairs[*p].first);
                ::close(m_pairs[*p].second);
                m_pairs.erase(m_pairs.begin() + qsizetype(*p));
            }
        }
    }

    quint16 m_target;
    int m_listener = -1;
    int m_first = -1; // the first connection's station end
    std::vector<std::pair<int, int>> m_pairs;
    std::vector<std::pair<int, int>> m_lost; // held open, never passed on
    std::atomic<int> m_losesAsked{0};
    std::atomic<int> m_losesDone{0};
    std::atomic<bool> m_stop{false};
    std::atomic<Mode> m_mode{Mode::Pass};
    std::thread m_thread;
};
