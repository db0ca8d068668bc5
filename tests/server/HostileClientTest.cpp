// Clients that never log in, or try to: refused TLS handshakes, floods of silent connections,
// oversized hellos and password guesses at once. Each ends only its own connection, and a
// station posting throughout commits all its work.

#include "TestServer.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <atomic>
#include <arpa/inet.h>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace NetProtocol;

namespace {

// A TCP connection to the server from a loopback address of the test's choosing, so that
// an attacker and the stations count as different computers.
int connectFrom(const char* source, quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port is chosen at connect, so thousands of connections from one address do not
    // run out of ports to bind.
    const int late = 1;
    ::setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &late, sizeof late);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

// The test's own end of many raw connections: their descriptors, and writes to those the
// server has ended.
void allowManyConnections()
{
    std::signal(SIGPIPE, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

// Whether the server has closed a raw connection (it reads as ended or reset).
bool closed(int fd)
{
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0)
        return false;
    char byte = 0;
    return ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
}

// A TLS handshake of the test's own making; true when the server completed it.
bool handshake(quint16 port, const std::function<void(SSL_CTX*)>& configure)
{
    const int fd = connectFrom("127.0.0.1", port);
    timeval wait{TestServer::kPatientMs / 1000, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    configure(context);
    SSL* ssl = SSL_new(context);
    SSL_set_fd(ssl, fd);
    const bool done = SSL_connect(ssl) == 1;
    SSL_free(ssl);
    SSL_CTX_free(context);
    ::close(fd);
    return done;
}

// Every client connects on a thread of its own, all at the same time.
void connectAtOnce(std::vector<std::unique_ptr<ServerClient>>& clients)
{
    std::vector<std::thread> connecting;
    for (auto& c : clients)
        connecting.emplace_back([&c] { c->connect(); });
    for (auto& t : connecting)
        t.join();
}

TEST(HostileClientTest, RefusedHandshakesEndOnlyTheirConnection)
{
    std::signal(SIGPIPE, SIG_IGN); // the test's own raw writes to connections the server ended
    AttackScene scene;
    ASSERT_TRUE(scene.started());
    TestServer& server = scene.server;

    const std::pair<const char*, std::function<void(SSL_CTX*)>> refused[] = {
        {"TLS 1.0",
         [](SSL_CTX* c) {
             SSL_CTX_set_security_level(c, 0);
             SSL_CTX_set_min_proto_version(c, TLS1_VERSION);
             SSL_CTX_set_max_proto_version(c, TLS1_VERSION);
         }},
        {"TLS 1.2, no cipher in common",
         [](SSL_CTX* c) {
             SSL_CTX_set_max_proto_version(c, TLS1_2_VERSION);
             SSL_CTX_set_cipher_list(c, "AES128-SHA");
         }},
    };
    for (int round = 0; round < 3; ++round) {
        for (const auto& [what, configure] : refused)
            EXPECT_FALSE(handshake(server.port, configure)) << what;
        // Not TLS at all, and a connection dropped halfway through its hello.
        const int http = connectFrom("127.0.0.1", server.port);
        ::send(http, "GET / HTTP/1.0\r\n\r\n", 18, MSG_NOSIGNAL);
        const int half = connectFrom("127.0.0.1", server.port);
        ::send(half, "\x16\x03\x01\x02\x00\x01", 6, MSG_NOSIGNAL);
        ::close(half);
        QThread::msleep(100);
        ::close(http);
        ASSERT_TRUE(server.running()) << "round " << round << server.log().toStdString();
    }
    // A sound handshake still gets through.
    EXPECT_TRUE(handshake(server.port, [](SSL_CTX*) {}));
    auto later = server.client();
    EXPECT_TRUE(later->isOpen());
    scene.expectUnharmed();
}

TEST(HostileClientTest, SilentConnectionsCannotExhaustTheServer)
{
    constexpr int kSilent = 200;
    allowManyConnections();

    TestServer::Options options;
    options.openFiles = 128; // what the silent ones would exhaust, were each given a thread
    // Far enough for a loaded machine to make the connections and the newcomer's login
    // before it, so that what is closed before it was closed at once.
    options.handshakeTimeout = 6;
    const qint64 deadlineMs = qint64(options.handshakeTimeout * 1000);
    AttackScene scene(options);
    ASSERT_TRUE(scene.started());
    TestServer& server = scene.server;

    QElapsedTimer clock;
    clock.start();
    std::vector<int> silent;
    for (int i = 0; i < kSilent; ++i) {
        const int fd = connectFrom("127.0.0.2", server.port);
        if (fd >= 0)
            silent.push_back(fd);
    }
    // Another computer's station still logs in while they wait.
    auto newcomer = server.client();
    EXPECT_TRUE(newcomer->isOpen());
    EXPECT_TRUE(newcomer->execute(QStringLiteral("SELECT 1")));

    // Those over the limit are closed at once, before the deadline for a login; the few
    // let in are closed at the deadline.
    const auto stillOpen = [&] {
        return std::count_if(silent.begin(), silent.end(), [](int fd) { return !closed(fd); });
    };
    while (clock.elapsed() < deadlineMs - 2000 && stillOpen() > options.maxPendingPerAddress)
        QThread::msleep(50);
    EXPECT_LE(stillOpen(), options.maxPendingPerAddress) << "after " << clock.elapsed() << " ms";
    while (clock.elapsed() < deadlineMs + TestServer::kPatientMs && stillOpen() > 0)
        QThread::msleep(100);
    EXPECT_EQ(stillOpen(), 0) << server.log().toStdString();
    for (const int fd : silent)
        ::close(fd);
    EXPECT_FALSE(server.log().contains(QStringLiteral("GLib"))) << server.log().toStdString();
    scene.expectUnharmed();
}

// Connections from many addresses that send part of a TLS hello and wait: each one the
// server closes is opened again at once, as long as the holder runs.
class Holder {
public:
    Holder(quint16 port, int addresses, int perAddress) : m_port(port)
    {
        for (int a = 0; a < addresses; ++a) {
            for (int i = 0; i < perAddress; ++i)
                m_slots.push_back({QStringLiteral("127.0.0.%1").arg(2 + a).toStdString(), -1});
        }
        m_thread = std::thread([this] { run(); });
    }
    ~Holder()
    {
        m_stop = true;
        m_thread.join();
        for (const Slot& s : m_slots) {
            if (s.fd >= 0)
                ::close(s.fd);
        }
    }
    // Connections opened so far.
    int opened() const { return m_opened; }
    // Whether this many have been opened, waiting as long as a loaded machine may need.
    bool waitOpened(int count) const
    {
        QElapsedTimer clock;
        clock.start();
        while (m_opened < count && clock.elapsed() < TestServer::kPatientMs)
            QThread::msleep(10);
        return m_opened >= count;
    }

private:
    struct Slot {
        std::string address;
        int fd;
    };
    void run()
    {
        constexpr int kMostOpened = 500000;
        constexpr qint64 kMostMs = 120000;
        QElapsedTimer clock;
        clock.start();
        std::vector<pollfd> watched;
        while (!m_stop && m_opened < kMostOpened && clock.elapsed() < kMostMs) {
            watched.clear();
            for (Slot& s : m_slots) {
                if (s.fd < 0) {
                    s.fd = connectFrom(s.address.c_str(), m_port);
                    if (s.fd >= 0) {
                        ++m_opened;
                        ::send(s.fd, "\x16\x03\x01\x02\x00\x01", 6, MSG_NOSIGNAL);
                    }
                }
                if (s.fd >= 0)
                    watched.push_back({s.fd, POLLIN, 0});
            }
            ::poll(watched.data(), watched.size(), 5);
            for (Slot& s : m_slots) {
                if (s.fd >= 0 && closed(s.fd)) {
                    ::close(s.fd);
                    s.fd = -1;
                }
            }
        }
    }

    quint16 m_port;
    std::vector<Slot> m_slots;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_opened{0};
    std::thread m_thread;
};

TEST(HostileClientTest, HeldConnectionsCannotKeepAStationOut)
{
    allowManyConnections();
    // What is measured is whether a station gets a place, not how fast: on a busy machine (a
    // sanitizer build, a test run beside a build) the churn of held connections can make one
    // handshake take seconds, so both ends wait longer than their usual deadline.
    TestServer::Options options;
    options.handshakeTimeout = 30;
    AttackScene scene(options);
    ASSERT_TRUE(scene.started());
    TestServer& server = scene.server;

    // Sixteen addresses hold more connections than the server keeps before a login.
    Holder holder(server.port, 16, 4);
    ASSERT_TRUE(holder.waitOpened(64));

    constexpr int kTries = 30;
    int loggedIn = 0;
    QStringList failures;
    for (int i = 0; i < kTries; ++i) {
        auto station = server.client(QStringLiteral("QZD2011.kvb"), false);
        station->connectTimeoutMs = 30000;
        if (station->connect() && station->execute(QStringLiteral("SELECT 1")))
            ++loggedIn;
        else
            failures << station->errorMessage();
        station->close();
    }
    EXPECT_GE(loggedIn, kTries - 1) << failures.join(QLatin1Char('\n')).toStdString()
                                    << "\nconnections held: " << holder.opened();
    scene.expectUnharmed();
}

TEST(HostileClientTest, HeldConnectionsUnderAMemoryLimitCannotEndTheServer)
{
    // Where threads or memory are bounded (a small container, a service's limits), each
    // connection a holder reopens costs the server a thread: one it cannot get must be
    // refused, never end the server, and the threads it can get must fit the limit.
    if (!TestServer::kLimitsAddressSpace)
        GTEST_SKIP() << "the server cannot run under an address-space limit in this build";
    allowManyConnections();
    TestServer::Options options;
    options.addressSpace = qint64(2) << 30;
    AttackScene scene(options);
    ASSERT_TRUE(scene.started());
    TestServer& server = scene.server;

    Holder holder(server.port, 4, 8);
    ASSERT_TRUE(holder.waitOpened(32));

    // Stations with the program's own time-outs, one after another while the holder runs: the
    // time-outs are the bound, so a busy machine's slow login is no failure.
    int tries = 0;
    int in = 0;
    QStringList failures;
    QElapsedTimer clock;
    for (clock.start(); clock.elapsed() < 15000 && server.running(); ++tries) {
        auto station = server.client(QStringLiteral("QZD2011.kvb"), false);
        if (station->connect())
            ++in;
        else
            failures << station->errorMessage();
        station->close();
        QThread::msleep(100);
    }
    ASSERT_TRUE(server.running()) << server.log().toStdString();
    EXPECT_GE(in * 10, tries * 9) << in << " of " << tries << ":\n"
                                  << failures.join(QLatin1Char('\n')).toStdString()
                                  << "\nconnections held: " << holder.opened() << "\n"
                                  << server.log().right(4000).toStdString();
    scene.expectUnharmed();
}

TEST(HostileClientTest, ConnectionChurnKeepsTheListenerAndTheLogQuiet)
{
    AttackScene scene;
    ASSERT_TRUE(scene.started());
    TestServer& server = scene.server;
    const qsizetype logBefore = server.log().size();

    // Each connect is answered by the system as long as the listener keeps its queue short;
    // one that finds the queue full waits a second for the system's retry, which is what is
    // counted: a busy machine may hold this thread back a while, never that long.
    constexpr int kConnections = 1000;
    qint64 slowest = 0;
    int slow = 0;
    QElapsedTimer clock;
    for (int i = 0; i < kConnections; ++i) {
        clock.start();
        const int fd = connectFrom("127.0.0.1", server.port);
        const qint64 took = clock.elapsed();
        ASSERT_GE(fd, 0);
        ::close(fd);
        slowest = std::max(slowest, took);
        slow += took >= 900 ? 1 : 0;
    }
    EXPECT_EQ(slow, 0) << "slowest connect: " << slowest << " ms";

    // The connections' lines are thinned, not one for each.
    QThread::msleep(500);
    const QString churnLog = server.log().mid(logBefore);
    EXPECT_LT(churnLog.count(QLatin1Char('\n')), 100) << churnLog.toStdString();
    scene.expectUnharmed();
}

TEST(HostileClientTest, OnlyAHelloSizedFrameBeforeTheLogin)
{
    TestServer::Options options;
    // Far longer than the test waits: the size alone must tell.
    options.handshakeTimeout = TestServer::kPatientMs / 1000;
    AttackScene scene(options);
    ASSERT_TRUE(scene.started());
    TestServer& server = scene.server;

    // A length far above any hello's is refused as soon as it is seen.
    auto big = rawLink(server.port);
    big->write(QByteArray::fromHex("00100000")); // 1 MB to come
    big->flush();
    EXPECT_TRUE(closedByServer(*big, TestServer::kPatientMs / 2));

    // A hello just too large, sent whole.
    auto padded = rawLink(server.port);
    Hello hello;
    hello.user = userName();
    hello.password = server.password;
    hello.database = QStringLiteral("QZD2011.kvb");
    hello.station = QString(int(kMaxHelloFrame / 2), QLatin1Char('x'));
    padded->write(frame(hello));
    padded->flush();
    EXPECT_TRUE(closedByServer(*padded, TestServer::kPatientMs / 2));

    // A hello of a sane size is still welcome.
    auto sound = rawLink(server.port);
    EXPECT_TRUE(rawLogin(*sound, server));
    scene.expectUnharmed();
}

TEST(HostileClientTest, GuessesAtOnceCostTheGuesserNotTheSchool)
{
    TestServer::Options options;
    options.loginDelay = 0.5;
    options.loginDelayLimit = 2;
    // Every guess reaches the server's login: the address's wait alone must stop them.
    options.maxPending = options.maxPendingPerAddress = 40;
    options.handshakeTimeout = 20;

    // Stations of one school behind one address all get in when they start together.
    {
        TestServer school(options);
        ASSERT_TRUE(school.start());
        std::vector<std::unique_ptr<ServerClient>> stations;
        for (int s = 0; s < 7; ++s)
            stations.push_back(school.client(QStringLiteral("QZD2011.kvb"), false));
        connectAtOnce(stations);
        for (auto& c : stations)
            EXPECT_TRUE(c->isOpen()) << c->errorMessage().toStdString();
    }

    AttackScene scene(options);
    ASSERT_TRUE(scene.started());
    TestServer& server = scene.server;
    constexpr int kGuesses = 20;
    std::vector<std::unique_ptr<ServerClient>> guesses;
    for (int i = 0; i < kGuesses; ++i) {
        guesses.push_back(server.client(QStringLiteral("QZD2011.kvb"), false));
        guesses.back()->password = QStringLiteral("guess %1").arg(i);
    }
    connectAtOnce(guesses);
    for (auto& c : guesses)
        EXPECT_TRUE(c->errorCode() == Code::Login || c->errorCode() == Code::LockedOut)
            << c->errorMessage().toStdString();
    // No more guesses were checked than a school's stations starting together, and each
    // failed one was told the address's wait.
    const int checked = int(server.log().count(QStringLiteral("login failed")));
    EXPECT_LE(checked, 8) << server.log().toStdString();
    for (auto& c : guesses)
        EXPECT_TRUE(c->errorMessage().contains(QStringLiteral("checked in")))
            << c->errorMessage().toStdString();
    // Then the right password is let in once the wait is over: no lockout keeps the school
    // out for longer.
    auto right = server.client(QStringLiteral("QZD2011.kvb"), false);
    QElapsedTimer clock;
    clock.start();
    while (!right->connect() && right->errorCode() == Code::LockedOut &&
           clock.elapsed() < qint64(options.loginDelayLimit * 1000) + 5000)
        QThread::msleep(100);
    EXPECT_TRUE(right->isOpen()) << right->errorMessage().toStdString();
    scene.expectUnharmed();
}

// Computers sending a wrong password every few seconds, each from an address of its own, until
// stopped; each guess on a connection of its own, as a guesser reconnects.
class Guessers {
public:
    Guessers(const TestServer& server, int addresses, int everyMs)
    {
        for (int a = 0; a < addresses; ++a) {
            const QString from = QStringLiteral("127.0.1.%1").arg(1 + a);
            m_threads.emplace_back(
                [this, &server, from, everyMs] { guess(server, from, everyMs); });
        }
    }
    ~Guessers()
    {
        m_stop = true;
        for (std::thread& t : m_threads)
            t.join();
    }
    // Guesses begun so far, and those the server answered (it closes the others to make room
    // for newer connections).
    int sent() const { return m_sent; }
    int answered() const { return m_answered; }

private:
    void guess(const TestServer& server, const QString& from, int everyMs)
    {
        Hello hello;
        hello.user = userName();
        hello.password = QStringLiteral("guess from ") + from;
        hello.database = QStringLiteral("QZD2011.kvb");
        while (!m_stop) {
            QElapsedTimer round;
            round.start();
            {
                QSslSocket socket;
                socket.setPeerVerifyMode(QSslSocket::VerifyNone);
                socket.bind(QHostAddress(from));
                socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), server.port);
                ++m_sent;
                if (socket.waitForEncrypted(10000)) {
                    socket.write(frame(hello));
                    if (readBody(socket, 10000))
                        ++m_answered;
                }
            }
            while (!m_stop && round.elapsed() < everyMs)
                QThread::msleep(20);
        }
    }

    std::atomic<bool> m_stop{false};
    std::atomic<int> m_sent{0};
    std::atomic<int> m_answered{0};
    std::vector<std::thread> m_threads;
};

TEST(HostileClientTest, WrongPasswordsFromManyAddressesKeepNoStationOut)
{
    // Addresses each guessing every two seconds; their waits grow as they fail. The server
    // checks ten passwords a second, so a few seconds pass before every one of them has failed.
    // A station with the right password, from the address the district's stations log in from,
    // tries ten times: once every address has failed (twice as many as the server keeps
    // connections before a login), and from the start of a larger flood, while its addresses are
    // still new to the server and take every check and place they can.
    const struct {
        int addresses;
        bool allFailedFirst;
    } floods[] = {{64, true}, {249, false}};
    for (const auto& flood : floods) {
        SCOPED_TRACE(flood.addresses);
        // The server's own waits and bound on password checks.
        TestServer::Options options;
        options.loginDelay = 1;
        options.loginDelayLimit = 60;
        options.loginChecksPerSecond = 10;
        // What is measured is whether the station gets in, not how fast: on a busy machine the
        // flood's handshakes can make one take seconds, so the server waits as long as the
        // station does.
        options.handshakeTimeout = 20;
        // Its station has logged in before the flood.
        AttackScene scene(options);
        ASSERT_TRUE(scene.started());
        TestServer& server = scene.server;

        Guessers guessers(server, flood.addresses, 2000);
        const auto failing = [&server] {
            static const QRegularExpression failed(
                QStringLiteral("(127\\.0\\.1\\.\\d+) : login failed"));
            QSet<QString> addresses;
            for (auto it = failed.globalMatch(server.log()); it.hasNext();)
                addresses.insert(it.next().captured(1));
            return addresses.size();
        };
        if (flood.allFailedFirst) {
            // (A loaded machine takes longer, and the server before this one never got there.)
            for (const QDeadlineTimer patience(120000);
                 failing() < flood.addresses && !patience.hasExpired();)
                QThread::msleep(200);
            ASSERT_EQ(failing(), flood.addresses)
                << "guesses: " << guessers.sent() << ", answered " << guessers.answered();
        }

        constexpr int kTries = 10;
        int loggedIn = 0;
        qint64 slowest = 0;
        QStringList failures;
        for (int i = 0; i < kTries; ++i) {
            auto station = server.client(QStringLiteral("QZD2011.kvb"), false);
            station->connectTimeoutMs = 20000;
            QElapsedTimer took;
            took.start();
            if (station->connect() && station->execute(QStringLiteral("SELECT 1"))) {
                ++loggedIn;
                slowest = std::max(slowest, took.elapsed());
            } else
                failures << QStringLiteral("after %1 ms: ").arg(took.elapsed()) +
                                station->errorMessage();
            station->close();
            QThread::msleep(500);
        }
        RecordProperty(QStringLiteral("slowest_login_ms_%1").arg(flood.addresses).toStdString(),
                       int(slowest));
        EXPECT_EQ(loggedIn, kTries)
            << failures.join(QLatin1Char('\n')).toStdString() << "\nguesses: " << guessers.sent()
            << ", answered " << guessers.answered() << ", addresses failing " << failing() << "\n"
            << server.log().right(3000).toStdString();
        scene.expectUnharmed();
    }
}

TEST(HostileClientTest, PasswordChecksAreBoundedForTheWholeServer)
{
    TestServer::Options options;
    options.loginDelay = 0;
    options.loginChecksPerSecond = 10;
    options.maxPending = 64;
    // The links are all made before the first guess is answered, which may take a while on a
    // loaded machine: each check costs the processor.
    options.handshakeTimeout = TestServer::kPatientMs / 1000;
    TestServer server(options);
    ASSERT_TRUE(server.start());

    // Guesses from many addresses at once: each address is new to the server, so only the
    // server's own bound holds them back.
    constexpr int kAddresses = 30;
    std::vector<std::unique_ptr<QSslSocket>> links;
    NetProtocol::Hello hello;
    hello.user = NetProtocol::userName();
    hello.password = QStringLiteral("guess");
    hello.database = QStringLiteral("QZD2011.kvb");
    for (int i = 0; i < kAddresses; ++i) {
        auto socket = std::make_unique<QSslSocket>();
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        ASSERT_TRUE(socket->bind(QHostAddress(QStringLiteral("127.0.0.%1").arg(10 + i))));
        socket->connectToHostEncrypted(QStringLiteral("127.0.0.1"), server.port);
        ASSERT_TRUE(socket->waitForEncrypted(TestServer::kPatientMs))
            << socket->errorString().toStdString();
        links.push_back(std::move(socket));
    }
    QElapsedTimer clock;
    clock.start();
    for (auto& socket : links)
        socket->write(NetProtocol::frame(hello));
    for (auto& socket : links) {
        const auto body = readBody(*socket);
        ASSERT_TRUE(body);
        const auto greeting = NetProtocol::readGreeting(*body);
        ASSERT_TRUE(greeting);
        EXPECT_FALSE(greeting->welcome);
    }
    const qint64 took = clock.elapsed();
    const qint64 checked = server.log().count(QStringLiteral("login failed"));
    // A second's worth at once, then ten a second.
    EXPECT_LE(checked, 10 + 10 * (took + 999) / 1000) << took << " ms";
    EXPECT_GE(took, 1000) << checked << " checked";
}

} // namespace
