// The mail sender against a real SMTP server on 127.0.0.1: TLS both ways, login, refusals,
// failures, and a sender that outlives whoever started it.

#include "mail/UploadCURL.h"
#include "support/PlatewellTest.h"
#include "support/SmtpTestServer.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

namespace {

using Security = SmtpAccount::Security;

// Runs UploadCURL against an SmtpTestServer on the loopback address and compares what the sender
// reports with what the server recorded. A test configures and starts a server, accountFor copies
// its port and CA file into an account, and sendAndWait turns the sender's signals into one string
// while keeping the failure details in the fixture. The two tests of account settings and message
// texts need no server. The last two tests hold back a server reply, so that they can act while a
// send is certainly still running.
class UploadCURLTest : public PlatewellTest {
protected:
    // User name and password stay unset, so a test that logs in fills them in itself. The CA file
    // is what lets the client accept the test server's certificate: clearing it makes the same
    // send fail with 60.
    SmtpAccount accountFor(const SmtpTestServer& server, Security security) const
    {
        SmtpAccount account;
        account.server = QStringLiteral("127.0.0.1");
        account.port = server.port();
        account.security = security;
        account.caFile = server.caFile();
        return account;
    }
    // The body ends its lines with a bare CR, which becomes CR LF on the wire.
    static MailMessage message(const QString& body = QStringLiteral("Hello\rWorld\r"))
    {
        return {QStringLiteral("office@school.example.org"),
                {QStringLiteral("family@home.example.org")},
                QStringLiteral("Lincoln - Lunch Account History"),
                body};
    }

    // Sends and waits for the outcome: "sent", "refused <code> <reply>" or "failed <code>".
    QString sendAndWait(const SmtpAccount& account, const MailMessage& mail)
    {
        UploadCURL sender;
        QString outcome;
        QObject::connect(&sender, &UploadCURL::sent, [&] { outcome = QStringLiteral("sent"); });
        QObject::connect(&sender, &UploadCURL::refused, [&](qint64 code, const QString& reply) {
            // The reply text begins with its own code, so a 550 reply reads "refused 550 550 5.1.1
            // ...".
            outcome = QStringLiteral("refused %1 %2").arg(code).arg(reply);
        });
        QObject::connect(&sender, &UploadCURL::failed,
                         [&](qint64 code) { outcome = QStringLiteral("failed %1").arg(code); });
        // QSignalSpy::wait counts only signals that arrive while it waits. The sender must
        // therefore report from the event loop after send() has returned, even for a message it
        // rejects without connecting; a finished emitted inside send() would make the wait time
        // out.
        QSignalSpy finished(&sender, &UploadCURL::finished);
        EXPECT_TRUE(sender.send(account, mail));
        EXPECT_TRUE(sender.busy());
        EXPECT_TRUE(finished.wait(20000));
        EXPECT_FALSE(sender.busy());
        EXPECT_EQ(finished.size(), 1);
        // Copied out here because the sender is destroyed when this function returns.
        failure = sender.failure();
        return outcome;
    }

    // The failure of the last send, as every sender's message explains it.
    MailFailure failure;
};

// The two port sources treat bad input differently. An unusable stored setting such as "port" or
// "0" falls back to 465, and "2525.9" loses its fraction. An unusable port typed after the colon,
// even an empty one, leaves no account at all, whatever the setting says. "::1" has more than one
// colon and is read whole as an IPv6 address, so its port comes from the setting and the URL adds
// the brackets.
TEST_F(UploadCURLTest, TheServerTextAndThePortSettingMakeOneAccount)
{
    // A port typed after the server wins over the stored port setting; without one the
    // setting's port, else 465. 465 is TLS from the first byte, any other port STARTTLS.
    struct Case {
        const char* server;
        const char* portSetting;
        const char* url; // empty: no account to send through
    } cases[] = {
        {"mail.example.org", "", "smtps://mail.example.org:465"},
        {"mail.example.org", "587", "smtp://mail.example.org:587"},
        {"mail.example.org", "25", "smtp://mail.example.org:25"},
        {"mail.example.org", "2525.9", "smtp://mail.example.org:2525"},
        {"mail.example.org", "port", "smtps://mail.example.org:465"},
        {"mail.example.org", "0", "smtps://mail.example.org:465"},
        {"localhost:2550", "", "smtp://localhost:2550"},
        {" mail.example.org:587 ", "465", "smtp://mail.example.org:587"},
        {"mail.example.org:465", "587", "smtps://mail.example.org:465"},
        {"127.0.0.1:25", "", "smtp://127.0.0.1:25"},
        {"[::1]:2525", "", "smtp://[::1]:2525"},
        {"::1", "587", "smtp://[::1]:587"},
        {"mail.example.org:", "587", ""},
        {"mail.example.org:58x7", "", ""},
        {"mail.example.org: 587", "", ""},
        {"mail.example.org:+587", "", ""},
        {"mail.example.org:0", "", ""},
        {"mail.example.org:65536", "", ""},
        {"[::1]x", "", ""},
        {"", "", ""},
        {"mail example.org:587", "", ""},
        {"mail.example.org/x:587", "", ""},
        {"a\r\nRCPT TO:<x>", "", ""},
    };
    for (const Case& c : cases) {
        const SmtpAccount account = SmtpAccount::fromSettings(
            QLatin1String(c.server), QLatin1String(c.portSetting), QStringLiteral("office"), {});
        EXPECT_EQ(account.url(), QLatin1String(c.url)) << c.server << " / " << c.portSetting;
        // Security is compared only where there is a URL; for a rejected server text this test
        // makes no demand on it.
        if (*c.url) {
            EXPECT_EQ(account.security, QLatin1String(c.url).startsWith(QLatin1String("smtps"))
                                            ? Security::ImplicitTls
                                            : Security::StartTls)
                << c.server;
        }
    }
    // badPort tells a port that cannot be read from one that was not typed, which an empty URL
    // alone could not do.
    EXPECT_TRUE(SmtpAccount::readServer(QStringLiteral("mail.example.org:x")).badPort);
    EXPECT_FALSE(SmtpAccount::readServer(QStringLiteral("mail.example.org")).badPort);
}

TEST_F(UploadCURLTest, MessageTextsNeverCarryLineBreaksIntoHeaders)
{
    // Nothing is trimmed or repaired: a leading space or surrounding angle brackets make an
    // address invalid, and so does a domain without a dot.
    struct Address {
        const char* text;
        bool valid;
    } addresses[] = {
        {"family@home.example.org", true},
        {"o'brien+lunch@school.example.org", true},
        {"a@b", false},
        {"", false},
        {"no-at-sign", false},
        {"two@@example.org", false},
        {" family@home.example.org", false},
        {"family@home.example.org\r\nBcc: x@y.org", false},
        {"<family@home.example.org>", false},
        {"family@home..example.org", false},
    };
    for (const Address& a : addresses)
        EXPECT_EQ(MailMessage::isAddress(QLatin1String(a.text)), a.valid) << a.text;

    // The body mixes CR, LF and CR LF, and each must come out as exactly one CR LF. The line
    // ".dot" keeps its single dot here, because doubling leading dots belongs to the SMTP transfer
    // and not to the message.
    MailMessage mail = message(QStringLiteral("one\rtwo\nthree\r\n.dot\r"));
    mail.subject = QStringLiteral("Lincoln\r\nBcc: spy@example.org\t- History");
    const QByteArray wire = mail.wire(QDateTime(QDate(2022, 4, 7), QTime(11, 30), Qt::UTC));
    // Control characters are removed, not replaced by spaces: "Lincoln\r\nBcc" closes up to
    // "LincolnBcc", and the tab before "- History" vanishes too. What would have been a second
    // header stays part of the subject.
    EXPECT_TRUE(wire.contains("\r\nSubject: LincolnBcc: spy@example.org- History\r\n"))
        << wire.toStdString();
    EXPECT_FALSE(wire.contains("\r\nBcc:"));
    EXPECT_TRUE(wire.startsWith("Date: 07 Apr 2022 11:30:00 +0000\r\n")) << wire.toStdString();
    EXPECT_TRUE(wire.contains("Content-Type: text/plain; charset=UTF-8\r\n"));
    EXPECT_TRUE(wire.endsWith("\r\n\r\none\r\ntwo\r\nthree\r\n.dot\r\n")) << wire.toStdString();

    // Beyond ASCII: the subject as UTF-8 words, the body quoted-printable.
    mail.subject = QStringLiteral("École Saint-Éloi");
    mail.body = QStringLiteral("Crème brûlée 2.50\r");
    const QByteArray encoded = mail.wire(QDateTime::currentDateTimeUtc());
    // The subject's 18 UTF-8 bytes give 24 base64 characters, so it fits in a single encoded word,
    // which may be 75 characters long.
    EXPECT_TRUE(encoded.contains("Subject: =?UTF-8?B?" +
                                 QStringLiteral("École Saint-Éloi").toUtf8().toBase64() + "?="));
    EXPECT_TRUE(encoded.contains("Content-Transfer-Encoding: quoted-printable\r\n"));
    // Only the bytes beyond ASCII are escaped, so "è" becomes =C3=A8, while the spaces and the
    // closing CR LF stay literal.
    EXPECT_TRUE(encoded.endsWith("\r\n\r\nCr=C3=A8me br=C3=BBl=C3=A9e 2.50\r\n"))
        << encoded.toStdString();
}

TEST_F(UploadCURLTest, SendsOverStartTlsWithLoginAndOverImplicitTls)
{
    for (const auto mode :
         {SmtpTestServer::Security::StartTls, SmtpTestServer::Security::ImplicitTls}) {
        SmtpTestServer server(mode);
        server.requireLogin(QStringLiteral("office"), QStringLiteral("s3cret pass"));
        ASSERT_TRUE(server.start());
        SmtpAccount account =
            accountFor(server, mode == SmtpTestServer::Security::StartTls ? Security::StartTls
                                                                          : Security::ImplicitTls);
        account.userName = QStringLiteral("office");
        account.password = QStringLiteral("s3cret pass");
        // A line holding a single dot ends a message in SMTP, so leading dots must be doubled in
        // transit and reduced again on arrival. If that failed, "last" would be cut off or a dot
        // would be lost.
        const QString body = QStringLiteral("Line one\r.starts with a dot\r.\rlast\r");
        EXPECT_EQ(sendAndWait(account, message(body)), QStringLiteral("sent"));
        // Stops the test before first() is called on an empty list.
        ASSERT_EQ(server.messages().size(), 1);
        const SmtpTestServer::Received got = server.messages().first();
        EXPECT_TRUE(got.tls);
        EXPECT_EQ(got.login, QStringLiteral("office"));
        EXPECT_EQ(got.from, QStringLiteral("office@school.example.org"));
        EXPECT_EQ(got.to, QStringList{QStringLiteral("family@home.example.org")});
        EXPECT_EQ(got.header("Subject"), "Lincoln - Lunch Account History");
        EXPECT_EQ(got.body(), "Line one\r\n.starts with a dot\r\n.\r\nlast\r\n");
    }
}

TEST_F(UploadCURLTest, RefusalsComeBackWithTheServersReply)
{
    SmtpTestServer server;
    server.refuseRecipient(QStringLiteral("family@home.example.org"),
                           "550 5.1.1 <family@home.example.org>: Recipient address rejected");
    ASSERT_TRUE(server.start());
    const SmtpAccount account = accountFor(server, Security::StartTls);
    EXPECT_EQ(sendAndWait(account, message()),
              QStringLiteral("refused 550 550 5.1.1 <family@home.example.org>: Recipient "
                             "address rejected"));
    // The explanation depends on the step that was refused: here the recipient, below the message
    // itself, although both arrive through the same signal.
    EXPECT_EQ(failure.explanation(),
              QStringLiteral("The mail server refused the recipient's address.\rServer reply: "
                             "550 5.1.1 <family@home.example.org>: Recipient address rejected"));

    SmtpTestServer strict;
    strict.refuseMessageReply = "554 5.7.1 Message rejected";
    ASSERT_TRUE(strict.start());
    EXPECT_EQ(sendAndWait(accountFor(strict, Security::StartTls), message()),
              QStringLiteral("refused 554 554 5.7.1 Message rejected"));
    EXPECT_EQ(failure.explanation(), QStringLiteral("The mail server refused the message.\r"
                                                    "Server reply: 554 5.7.1 Message rejected"));
    // The server has recorded the message although it refused it, so the refusal came after the
    // whole text was delivered. Handing over the data must not count as success, and the count of
    // one also shows that nothing was retried.
    EXPECT_EQ(strict.messages().size(), 1);
}

TEST_F(UploadCURLTest, FailuresComeBackWithLibcurlsCodeAndWhatHappened)
{
    // Nobody listens on a port that was just given up.
    QTcpServer closed;
    // Port 0 lets the system pick a free port. It has to be read before close(), after which
    // serverPort() returns 0.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    SmtpAccount nowhere;
    nowhere.server = QStringLiteral("127.0.0.1");
    nowhere.port = closed.serverPort();
    closed.close();
    // 7 is libcurl's code for a connection that could not be made.
    EXPECT_EQ(sendAndWait(nowhere, message()), QStringLiteral("failed 7"));
    EXPECT_EQ(failure.explanation(), QStringLiteral("No mail server answered at that name and "
                                                    "port: check the Outgoing Mail Server and "
                                                    "its port."));

    SmtpTestServer server;
    server.requireLogin(QStringLiteral("office"), QStringLiteral("right"));
    ASSERT_TRUE(server.start());
    SmtpAccount wrong = accountFor(server, Security::StartTls);
    wrong.userName = QStringLiteral("office");
    wrong.password = QStringLiteral("wrong");
    // 67 is libcurl's code for a denied login. Only the password differs from what the server
    // expects, so the 535 reply is about the login alone.
    EXPECT_EQ(sendAndWait(wrong, message()), QStringLiteral("failed 67"));
    EXPECT_EQ(failure.explanation(),
              QStringLiteral("The mail server refused the login: check the User Name and "
                             "Password.\rServer reply: 535 5.7.8 Authentication credentials "
                             "invalid"));
    // The same, without a trace file: the reply is read all the same.
    {
        // This sender is made by hand because sendAndWait creates its own and gives no chance to
        // change TraceSend before sending.
        UploadCURL untraced;
        untraced.TraceSend = false;
        QSignalSpy finished(&untraced, &UploadCURL::finished);
        ASSERT_TRUE(untraced.send(wrong, message()));
        ASSERT_TRUE(finished.wait(20000));
        EXPECT_EQ(untraced.failure().replyCode, 535);
        EXPECT_EQ(untraced.failure().command, QStringLiteral("AUTH"));
    }

    // Certificate checks stay on: a server the client has no reason to trust is refused.
    SmtpAccount untrusted = accountFor(server, Security::StartTls);
    untrusted.caFile.clear();
    // This server demands a login and the account has none, yet the code is 60: the certificate is
    // checked during the TLS handshake, before any login could matter.
    EXPECT_EQ(sendAndWait(untrusted, message()), QStringLiteral("failed 60"));
    EXPECT_TRUE(failure.explanation().startsWith(
        QStringLiteral("The mail server's certificate could not be verified: ")))
        << failure.explanation().toStdString();
    EXPECT_TRUE(server.messages().isEmpty());
    // A certificate of an authority it trusts, but expired: the box says so, as the log does.
    {
        SmtpTestServer expired;
        expired.expiredCertificate = true;
        ASSERT_TRUE(expired.start());
        // accountFor supplies the matching CA file, so the expiry is the only thing left to object
        // to.
        EXPECT_EQ(sendAndWait(accountFor(expired, Security::StartTls), message()),
                  QStringLiteral("failed 60"));
        EXPECT_EQ(failure.explanation(), QStringLiteral("The mail server's certificate could not "
                                                        "be verified: certificate has expired."));
        EXPECT_TRUE(expired.messages().isEmpty());
    }

    // TLS from the first byte to a server that starts in plain text.
    SmtpAccount implicit = accountFor(server, Security::ImplicitTls);
    // The client expects a TLS handshake and gets the server's plain greeting instead, which
    // libcurl reports as 35.
    EXPECT_EQ(sendAndWait(implicit, message()), QStringLiteral("failed 35"));
    EXPECT_TRUE(failure.explanation().startsWith(
        QStringLiteral("The secure (TLS) connection to the mail server failed")));

    // Addresses that are no plain address never reach the server.
    MailMessage injected = message();
    // Placed unchecked between the angle brackets of MAIL FROM, this text would close them and add
    // a recipient command of its own.
    injected.from = QStringLiteral("office@school.example.org>\r\nRCPT TO:<spy@example.org");
    // Earlier sends in this test have already connected, so the count is compared with this
    // starting value and not with zero.
    const int connections = server.connections();
    EXPECT_EQ(sendAndWait(accountFor(server, Security::StartTls), injected),
              QStringLiteral("failed 43"));
    EXPECT_EQ(server.connections(), connections);

    // A server text whose port cannot be read never connects either, and says why.
    EXPECT_EQ(sendAndWait(SmtpAccount::fromSettings(
                              QStringLiteral("127.0.0.1:%1x").arg(server.port()), {}, {}, {}),
                          message()),
              QStringLiteral("failed 3"));
    EXPECT_TRUE(failure.explanation().startsWith(QStringLiteral(
        "The mail server's port (after the colon in the Outgoing Mail Server) is not a number")));
    EXPECT_EQ(server.connections(), connections);
}

TEST_F(UploadCURLTest, NoLoginGoesOverAPlainConnection)
{
    SmtpTestServer server(SmtpTestServer::Security::Plain);
    server.requireLogin(QStringLiteral("office"), QStringLiteral("secret"));
    // The server offers login without encryption, so a client willing to send the password in the
    // clear would have its chance. That gives the zero count of plain login attempts below its
    // meaning.
    server.offerAuthWithoutTls = true;
    ASSERT_TRUE(server.start());
    SmtpAccount account =
        SmtpAccount::fromSettings(QStringLiteral("127.0.0.1:%1").arg(server.port()), {},
                                  QStringLiteral("office"), QStringLiteral("secret"));
    account.caFile = server.caFile();
    // The port is not 465, so fromSettings chose StartTls, which makes encryption a condition. 64
    // is libcurl's code for a required TLS level that could not be had.
    EXPECT_EQ(sendAndWait(account, message()), QStringLiteral("failed 64"));
    EXPECT_EQ(failure.explanation(),
              QStringLiteral("The mail server does not offer TLS (STARTTLS), which every port "
                             "but 465 needs: nothing was sent, the login included."));
    EXPECT_EQ(server.plainLoginAttempts(), 0);
    EXPECT_TRUE(server.messages().isEmpty());

    // Without a login, mail may go plain to a server that offers no TLS.
    SmtpTestServer open(SmtpTestServer::Security::Plain);
    ASSERT_TRUE(open.start());
    // StartTlsIfOffered goes on without TLS where StartTls gives up. The account carries no user
    // name or password, so no login is exposed.
    EXPECT_EQ(sendAndWait(accountFor(open, Security::StartTlsIfOffered), message()),
              QStringLiteral("sent"));
    ASSERT_EQ(open.messages().size(), 1);
    EXPECT_FALSE(open.messages().first().tls);
}

TEST_F(UploadCURLTest, ASendOutlivesWhoeverStartedIt)
{
    SmtpTestServer server;
    // Holding the reply to DATA stops the transfer midway, so the window is certainly deleted
    // during the send and not after it.
    server.holdReplyTo = "DATA";
    ASSERT_TRUE(server.start());
    auto* window = new QObject;
    bool told = false;
    QPointer<UploadCURL> sender =
        UploadCURL::sendAlone(accountFor(server, Security::StartTls), message());
    // The window is the connection's context object, so Qt drops the connection when the window is
    // deleted and the lambda does not run. told therefore stays false although the message
    // arrives.
    QObject::connect(sender, &UploadCURL::sent, window, [&] { told = true; });
    ASSERT_TRUE(server.waitForHeld(1));
    EXPECT_TRUE(sender && sender->busy());
    delete window;
    server.release();
    // Nothing here deletes the sender. The QPointer turning null shows that it removes itself once
    // the send is over.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sender.isNull(); }, 20000));
    EXPECT_FALSE(told);
    EXPECT_EQ(server.messages().size(), 1);
}

TEST_F(UploadCURLTest, OneSendAtATime)
{
    SmtpTestServer server;
    // With the reply to MAIL held back, the first send cannot finish before the second is tried.
    server.holdReplyTo = "MAIL";
    ASSERT_TRUE(server.start());
    UploadCURL one;
    QSignalSpy sent(&one, &UploadCURL::sent);
    EXPECT_TRUE(one.send(accountFor(server, Security::StartTls), message()));
    ASSERT_TRUE(server.waitForHeld(1));
    EXPECT_FALSE(one.send(accountFor(server, Security::StartTls), message()));
    server.release();
    EXPECT_TRUE(sent.wait(20000));
    // A single message shows that the second one was turned away, not queued for later.
    EXPECT_EQ(server.messages().size(), 1);
}

} // namespace
