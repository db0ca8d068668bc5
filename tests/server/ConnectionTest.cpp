// Connecting: each kind of failure gives its own code within the timeout, the password goes
// only to the pinned certificate, and a bad frame ends only the session that sent it.

#include "TestServer.h"

#include "support/TestCertificate.h"
#include "support/TlsTestListener.h"

#include <QDeadlineTimer>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QSslCertificate>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <QtEndian>
#include <gtest/gtest.h>
#include <thread>

using namespace NetProtocol;

namespace {

constexpr int kTimeoutMs = 8000; // roomy: the sanitizer build runs beside other tests
// For a peer that never answers: the wait ends only at the timeout, whatever it is.
constexpr int kSilentTimeoutMs = 1000;

struct Attempt {
    qint64 code = 0;
    qint64 elapsedMs = 0;
    QString message;
};

Attempt tryConnect(ServerClient& client, int timeoutMs = kTimeoutMs)
{
    client.connectTimeoutMs = timeoutMs;
    QElapsedTimer clock;
    clock.start();
    const bool ok = client.connect();
    return {ok ? 0 : client.errorCode(), clock.elapsed(), client.errorMessage()};
}

TEST(ConnectionTest, EachFailureHasItsCode)
{
    TestServer::Options options;
    TestServer server(options);
    ASSERT_TRUE(server.start());

    QTcpServer silent; // accepts TCP but never speaks TLS
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QTcpServer gone;
    ASSERT_TRUE(gone.listen(QHostAddress::LocalHost));
    const quint16 closedPort = gone.serverPort();
    gone.close();

    struct Case {
        const char* what;
        std::function<void(ServerClient&)> change;
        qint64 code;
        int timeoutMs = kTimeoutMs;
    };
    const Case cases[] = {
        {"right settings", [](ServerClient&) {}, 0},
        {"closed port", [&](ServerClient& c) { c.port = closedPort; }, Code::HostOrPort},
        {"not our protocol", [&](ServerClient& c) { c.port = silent.serverPort(); },
         Code::HostOrPort, kSilentTimeoutMs},
        {"unknown host", [](ServerClient& c) { c.host = QStringLiteral("no-such-host.invalid"); },
         Code::HostOrPort},
        {"wrong password", [](ServerClient& c) { c.password = QStringLiteral("guess"); },
         Code::Login},
        {"wrong user", [](ServerClient& c) { c.user = QStringLiteral("admin"); }, Code::Login},
        {"unknown database", [](ServerClient& c) { c.database = QStringLiteral("QZD2010.kvb"); },
         Code::UnknownDatabase},
        {"path as database", [](ServerClient& c) { c.database = QStringLiteral("../server.ini"); },
         Code::UnknownDatabase},
        {"other certificate",
         [](ServerClient& c) { c.fingerprint = QString(64, QLatin1Char('A')); }, Code::Certificate},
        {"no fingerprint", [](ServerClient& c) { c.fingerprint.clear(); }, Code::Certificate},
    };
    for (const Case& k : cases) {
        auto client = server.client(QStringLiteral("QZD2011.kvb"), false);
        k.change(*client);
        const Attempt a = tryConnect(*client, k.timeoutMs);
        EXPECT_EQ(a.code, k.code) << k.what << ": " << a.message.toStdString()
                                  << server.log().toStdString();
        EXPECT_LT(a.elapsedMs, k.timeoutMs + 2000) << k.what;
        EXPECT_EQ(client->isOpen(), k.code == 0) << k.what;
        // A failed login is answered at once; the address's next one is checked only after
        // the wait it started.
        if (a.code == Code::Login)
            QThread::msleep(qint64(options.loginDelayLimit * 1000) + 100);
    }
}

// A Platewell server of an older version, with the district's certificate: it cannot read a
// newer station's login, takes it for no station's, and hangs up without a word.
class OlderServer : public TlsTestListener {
public:
    using TlsTestListener::TlsTestListener;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        QSslSocket* socket = accept(descriptor);
        if (!socket)
            return;
        socket->setParent(this);
        connect(socket, &QSslSocket::readyRead, socket, [socket] {
            socket->readAll();
            socket->disconnectFromHost();
        });
        socket->startServerEncryption();
    }
};

// A station that reaches a server of another version says so, with what to do, and does not
// take it for a wrong host or port (which the program would go on trying for ever).
TEST(ConnectionTest, AServerOfAnotherVersionIsSaidSoAndNotTakenForAWrongPort)
{
    const TestCertificate certificate = TestCertificate::make();
    ASSERT_FALSE(certificate.serverCertificatePem.isEmpty());
    auto* older = new OlderServer(certificate.serverCertificatePem, certificate.serverKeyPem);
    QThread thread;
    quint16 port = 0;
    ASSERT_TRUE(TlsTestListener::listenOn(older, thread, port));
    ServerClient client;
    client.host = QStringLiteral("127.0.0.1");
    client.port = port;
    client.fingerprint = QString::fromLatin1(QSslCertificate(certificate.serverCertificatePem)
                                                 .digest(QCryptographicHash::Sha256)
                                                 .toHex());
    client.user = userName();
    client.password = QStringLiteral("district secret");
    client.database = QStringLiteral("QZD2011.kvb");
    const Attempt a = tryConnect(client);
    EXPECT_EQ(a.code, Code::Version) << a.message.toStdString();
    EXPECT_TRUE(a.message.contains(u"is an older Platewell: install the same version on the "
                                   u"server and the stations"))
        << a.message.toStdString();
    TlsTestListener::stop(older, thread);
}

TEST(ConnectionTest, WrongCertificateNeverGetsThePassword)
{
    TestServer server;
    ASSERT_TRUE(server.start());
    // The right password to a server whose certificate is not the pinned one: had it been
    // sent, the server would have logged the login.
    auto client = server.client(QStringLiteral("QZD2011.kvb"), false);
    // Its first byte changed (one certificate in 256 begins with 00).
    const QString first = server.fingerprint.startsWith(QStringLiteral("00:"))
                              ? QStringLiteral("01:")
                              : QStringLiteral("00:");
    client->fingerprint = first + server.fingerprint.mid(3);
    ASSERT_NE(client->fingerprint.toUpper(), server.fingerprint.toUpper());
    EXPECT_EQ(tryConnect(*client).code, Code::Certificate);
    auto wrong = server.client(QStringLiteral("QZD2011.kvb"), false);
    wrong->fingerprint = client->fingerprint;
    wrong->password = QStringLiteral("not it");
    EXPECT_EQ(tryConnect(*wrong).code, Code::Certificate);
    auto good = server.client(); // one good login, so the log is known to record them
    // The server logs a login after answering it: wait for the line before stopping it.
    EXPECT_TRUE(server.logs(QStringLiteral("connected to")));
    server.kill();
    const QString log = server.log();
    EXPECT_EQ(log.count(QStringLiteral("connected to QZD2011.kvb")), 1) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("login failed"))) << log.toStdString();
}

TEST(ConnectionTest, FullServerAndFailedLogins)
{
    TestServer::Options options;
    options.maxSessions = 2;
    options.loginDelay = 1;
    options.loginDelayLimit = 10;
    options.handshakeTimeout = TestServer::kPatientMs / 1000; // the link made before its login
    TestServer server(options);
    ASSERT_TRUE(server.start());

    auto first = server.client();
    auto second = server.client();
    auto third = server.client(QStringLiteral("QZD2011.kvb"), false);
    EXPECT_EQ(tryConnect(*third).code, Code::ServerFull);
    second->close();
    // The server counts the closed session off as soon as it hears the goodbye.
    qint64 code = tryConnect(*third).code;
    for (const QDeadlineTimer patience(TestServer::kPatientMs);
         code != 0 && !patience.hasExpired();) {
        QThread::msleep(50);
        code = tryConnect(*third).code;
    }
    EXPECT_EQ(code, 0);
    third->close();

    // A failed login is answered at once with the wait before the address's next login is
    // checked, which doubles with each failure; a login within the wait, even with the right
    // password, is refused unchecked and told how long.
    for (const int seconds : {1, 2}) {
        auto bad = server.client(QStringLiteral("QZD2011.kvb"), false);
        bad->password = QStringLiteral("guess %1").arg(seconds);
        // The place the third station left is free once the server has heard its goodbye,
        // which a loaded machine may deliver after this login.
        Attempt failed = tryConnect(*bad);
        for (const QDeadlineTimer patience(TestServer::kPatientMs);
             failed.code == Code::ServerFull && !patience.hasExpired();) {
            QThread::msleep(50);
            failed = tryConnect(*bad);
        }
        EXPECT_EQ(failed.code, Code::Login);
        EXPECT_TRUE(failed.message.contains(QStringLiteral("checked in %1 seconds").arg(seconds)))
            << failed.message.toStdString();
        auto early = server.client(QStringLiteral("QZD2011.kvb"), false);
        const Attempt refused = tryConnect(*early);
        EXPECT_EQ(refused.code, Code::LockedOut);
        EXPECT_TRUE(refused.message.contains(QStringLiteral("next login is checked in")))
            << refused.message.toStdString();
        QThread::msleep(seconds * 1000 + 50);
    }
    EXPECT_EQ(server.log().count(QStringLiteral("login failed")), 2);
    // Once it is over, the right password is let in: guesses cost the guesser, not the school.
    auto right = server.client(QStringLiteral("QZD2011.kvb"), false);
    EXPECT_EQ(tryConnect(*right).code, 0) << right->errorMessage().toStdString();
    // The station that was in already goes on working.
    EXPECT_TRUE(first->execute(QStringLiteral("DELETE FROM Meal")));
}

// One computer holding the password cannot take every place: by default it leaves room for
// the district's other stations, each refusal says which bound it met, and logins refused so
// take none of the server's password checks.
TEST(ConnectionTest, OneComputerLeavesRoomForTheOthers)
{
    TestServer::Options options;
    options.maxSessionsPerAddress = 0; // the server's own default
    options.loginChecksPerSecond = 2;
    TestServer server(options);
    ASSERT_TRUE(server.start());

    // Sessions that only ping, from one computer, as many as it can get.
    std::vector<std::unique_ptr<QSslSocket>> hog;
    Greeting refused;
    for (int i = 0; i < 5; ++i) {
        auto link = rawLink(server.port, QStringLiteral("127.0.0.9"));
        if (rawLogin(*link, server, &refused))
            hog.push_back(std::move(link));
    }
    EXPECT_EQ(hog.size(), 4u);
    EXPECT_EQ(refusalCode(refused.reason), Code::AddressFull);
    EXPECT_TRUE(refused.message.contains(QStringLiteral("from this computer's address")))
        << refused.message.toStdString();
    // More logins from it at once are all refused so at once: none waits for a password check,
    // as it would if each took one of the two a second.
    std::vector<std::unique_ptr<QSslSocket>> more;
    for (int i = 0; i < options.maxPendingPerAddress; ++i)
        more.push_back(rawLink(server.port, QStringLiteral("127.0.0.9")));
    Hello hello;
    hello.user = userName();
    hello.password = server.password;
    hello.database = QStringLiteral("QZD2011.kvb");
    for (auto& link : more) {
        link->write(frame(hello));
        link->flush();
    }
    for (auto& link : more) {
        const auto body = readBody(*link);
        const auto greeting = body ? readGreeting(*body) : std::nullopt;
        ASSERT_TRUE(greeting);
        EXPECT_EQ(refusalCode(greeting->reason), Code::AddressFull)
            << greeting->message.toStdString();
    }

    // The district's other stations, each from a computer of its own, fill the rest; the next
    // is told that the server is full.
    auto station = server.client();
    std::vector<std::unique_ptr<QSslSocket>> others;
    for (int i = 0; i < options.maxSessions - 5; ++i) {
        others.push_back(rawLink(server.port, QStringLiteral("127.0.0.%1").arg(20 + i)));
        EXPECT_TRUE(rawLogin(*others.back(), server)) << i;
    }
    auto late = rawLink(server.port, QStringLiteral("127.0.0.30"));
    EXPECT_FALSE(rawLogin(*late, server, &refused));
    EXPECT_EQ(refusalCode(refused.reason), Code::ServerFull);
    EXPECT_FALSE(refused.message.contains(QStringLiteral("address")))
        << refused.message.toStdString();
    EXPECT_TRUE(station->execute(QStringLiteral("SELECT 1")));
}

TEST(ConnectionTest, WhatTheStationIsGivenIsTakenAsMeant)
{
    TestServer server;
    ASSERT_TRUE(server.start());
    // A fingerprint written with dashes, as some tools print it.
    auto dashed = server.client(QStringLiteral("QZD2011.kvb"), false);
    dashed->fingerprint = QString(server.fingerprint).replace(u':', u'-').toLower();
    EXPECT_EQ(tryConnect(*dashed).code, 0) << dashed->errorMessage().toStdString();
    // A password too long for a login is said to be that, not taken for another program.
    auto longWinded = server.client(QStringLiteral("QZD2011.kvb"), false);
    longWinded->password = QString(9000, QLatin1Char('p'));
    const Attempt tooLong = tryConnect(*longWinded);
    EXPECT_EQ(tooLong.code, Code::Login);
    EXPECT_TRUE(tooLong.message.contains(QStringLiteral("too long")))
        << tooLong.message.toStdString();
    // A station's name cannot start a line of the server's log.
    auto named = server.client(QStringLiteral("QZD2011.kvb"), false);
    named->station = QStringLiteral("desk\u20282026-01-01 00:00:00 forged\u2029line");
    EXPECT_EQ(tryConnect(*named).code, 0);
    ASSERT_TRUE(server.logs(QStringLiteral("desk?2026-01-01 00:00:00 forged?line: connected to")))
        << server.log().toStdString();
    EXPECT_FALSE(server.log().contains(QChar(0x2028)));
}

TEST(ConnectionTest, VersionMismatchIsRefused)
{
    TestServer server;
    ASSERT_TRUE(server.start());
    Hello hello;
    hello.user = userName();
    hello.password = server.password;
    hello.database = QStringLiteral("QZD2011.kvb");
    hello.version = kVersion + 1;
    const QByteArray later = frame(hello);
    // A station of protocol 3, whose hello ended before the locale (a null text's 4 bytes).
    hello.version = 3;
    const QByteArray earlierBody = frame(hello).mid(4).chopped(4);
    QByteArray earlier(4, '\0');
    qToBigEndian(quint32(earlierBody.size()), earlier.data());
    earlier += earlierBody;
    for (const QByteArray& sent : {later, earlier}) {
        auto socket = rawLink(server.port);
        socket->write(sent);
        const auto body = readBody(*socket);
        ASSERT_TRUE(body);
        const auto greeting = readGreeting(*body);
        ASSERT_TRUE(greeting);
        EXPECT_FALSE(greeting->welcome);
        EXPECT_EQ(greeting->reason, Refusal::Version);
        EXPECT_EQ(refusalCode(greeting->reason), Code::Version);
        EXPECT_TRUE(closedByServer(*socket));
    }
}

TEST(ConnectionTest, BadFramesCloseOnlyTheirSession)
{
    TestServer server;
    ASSERT_TRUE(server.start());
    auto station = server.client();

    const QByteArray garbage[] = {
        QByteArray::fromHex("ffffffff00"),     // longer than any frame may be
        QByteArray::fromHex("0000000309ff01"), // a message type that does not exist
        QByteArray::fromHex("00000002040001"), // execute before any hello
        QByteArray::fromHex("00000003015041"), // a hello cut short
    };
    for (const QByteArray& bytes : garbage) {
        auto socket = rawLink(server.port);
        socket->write(bytes);
        EXPECT_TRUE(closedByServer(*socket)) << bytes.toHex().toStdString();
    }
    // A logged-in session that then sends a malformed request is closed too.
    auto socket = rawLink(server.port);
    Hello hello;
    hello.user = userName();
    hello.password = server.password;
    hello.database = QStringLiteral("QZD2011.kvb");
    socket->write(frame(hello));
    ASSERT_TRUE(readBody(*socket));
    socket->write(QByteArray::fromHex("0000000204ff"));
    EXPECT_TRUE(closedByServer(*socket));

    EXPECT_TRUE(station->execute(QStringLiteral("INSERT INTO Message (Notes) VALUES (?)"),
                                 {QStringLiteral("still here")}))
        << station->errorMessage().toStdString();
}

} // namespace
