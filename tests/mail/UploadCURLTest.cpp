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

class UploadCURLTest : public PlatewellTest {
protected:
    SmtpAccount accountFor(const SmtpTestServer& server, Security security) const
    {
        SmtpAccount account;
        account.server = QStringLiteral("127.0.0.1");
        account.port = server.port();
        account.security = security;
        account.caFile = server.caFile();
        return account;
    }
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
            outcome = QStringLiteral("refused %1 %2").arg(code).arg(reply);
        });
        QObject::connect(&sender, &UploadCURL::failed,
                         [&](qint64 code) { outcome = QStringLiteral("failed %1").arg(code); });
        QSignalSpy finished(&sender, &UploadCURL::finished);
        EXPECT_TRUE(sender.send(account, mail));
        EXPECT_TRUE(sender.busy());
        EXPECT_TRUE(finished.wait(20000));
        EXPECT_FALSE(sender.busy());
        EXPECT_EQ(finished.size(), 1);
        return outcome;
    }
};

TEST_F(UploadCURLTest, PortAndSecurityFollowTheMailSettings)
{
    struct Case {
        bool secure;
        const char* portSetting;
        const char* user;
        qint64 port;
        Security security;
        const char* url;
    } cases[] = {
        {true, "25", "", 465, Security::ImplicitTls, "smtps://mail.example.org:465"},
        {false, "", "", 25, Security::StartTlsIfOffered, "smtp://mail.example.org:25"},
        {false, "", "office", 25, Security::StartTls, "smtp://mail.example.org:25"},
        {true, "587", "", 587, Security::StartTls, "smtp://mail.example.org:587"},
        {false, "587", "", 587, Security::StartTlsIfOffered, "smtp://mail.example.org:587"},
        {true, "24", "", 465, Security::ImplicitTls, "smtps://mail.example.org:465"},
        {false, "24", "", 25, Security::StartTlsIfOffered, "smtp://mail.example.org:25"},
        {false, "465", "", 465, Security::ImplicitTls, "smtps://mail.example.org:465"},
        {false, "2525.9", "", 2525, Security::StartTlsIfOffered, "smtp://mail.example.org:2525"},
        {true, "port", "", 465, Security::ImplicitTls, "smtps://mail.example.org:465"},
    };
    for (const Case& c : cases) {
        const SmtpAccount account =
            SmtpAccount::fromSettings(QStringLiteral("mail.example.org"), c.secure,
                                      QLatin1String(c.portSetting), QLatin1String(c.user), {});
        SCOPED_TRACE(std::string(c.portSetting) + (c.secure ? " secure" : " plain") + c.user);
        EXPECT_EQ(account.port, c.port);
        EXPECT_EQ(account.security, c.security);
        EXPECT_EQ(account.url(), QLatin1String(c.url));
    }
    SmtpAccount bad;
    for (const char* server : {"", "mail example.org", "mail.example.org/x", "a\r\nRCPT TO:<x>"}) {
        bad.server = QLatin1String(server);
        EXPECT_TRUE(bad.url().isEmpty()) << server;
    }
}

TEST_F(UploadCURLTest, MessageTextsNeverCarryLineBreaksIntoHeaders)
{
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

    MailMessage mail = message(QStringLiteral("one\rtwo\nthree\r\n.dot\r"));
    mail.subject = QStringLiteral("Lincoln\r\nBcc: spy@example.org\t- History");
    const QByteArray wire = mail.wire(QDateTime(QDate(2022, 4, 7), QTime(11, 30), Qt::UTC));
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
    EXPECT_TRUE(encoded.contains("Subject: =?UTF-8?B?" +
                                 QStringLiteral("École Saint-Éloi").toUtf8().toBase64() + "?="));
    EXPECT_TRUE(encoded.contains("Content-Transfer-Encoding: quoted-printable\r\n"));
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
        const QString body = QStringLiteral("Line one\r.starts with a dot\r.\rlast\r");
        EXPECT_EQ(sendAndWait(account, message(body)), QStringLiteral("sent"));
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

    SmtpTestServer strict;
    strict.refuseMessageReply = "554 5.7.1 Message rejected";
    ASSERT_TRUE(strict.start());
    EXPECT_EQ(sendAndWait(accountFor(strict, Security::StartTls), message()),
              QStringLiteral("refused 554 554 5.7.1 Message rejected"));
    EXPECT_EQ(strict.messages().size(), 1);
}

TEST_F(UploadCURLTest, FailuresComeBackWithLibcurlsCode)
{
    // Nobody listens on a port that was just given up.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    SmtpAccount nowhere;
    nowhere.server = QStringLiteral("127.0.0.1");
    nowhere.port = closed.serverPort();
    closed.close();
    EXPECT_EQ(sendAndWait(nowhere, message()), QStringLiteral("failed 7"));

    SmtpTestServer server;
    server.requireLogin(QStringLiteral("office"), QStringLiteral("right"));
    ASSERT_TRUE(server.start());
    SmtpAccount wrong = accountFor(server, Security::StartTls);
    wrong.userName = QStringLiteral("office");
    wrong.password = QStringLiteral("wrong");
    EXPECT_EQ(sendAndWait(wrong, message()), QStringLiteral("failed 67"));

    // Certificate checks stay on: a server the client has no reason to trust is refused.
    SmtpAccount untrusted = accountFor(server, Security::StartTls);
    untrusted.caFile.clear();
    EXPECT_EQ(sendAndWait(untrusted, message()), QStringLiteral("failed 60"));
    EXPECT_TRUE(server.messages().isEmpty());

    // Addresses that are no plain address never reach the server.
    MailMessage injected = message();
    injected.from = QStringLiteral("office@school.example.org>\r\nRCPT TO:<spy@example.org");
    const int connections = server.connections();
    EXPECT_EQ(sendAndWait(accountFor(server, Security::StartTls), injected),
              QStringLiteral("failed 43"));
    EXPECT_EQ(server.connections(), connections);
}

TEST_F(UploadCURLTest, NoLoginGoesOverAPlainConnection)
{
    SmtpTestServer server(SmtpTestServer::Security::Plain);
    server.requireLogin(QStringLiteral("office"), QStringLiteral("secret"));
    server.offerAuthWithoutTls = true;
    ASSERT_TRUE(server.start());
    SmtpAccount account = SmtpAccount::fromSettings(
        QStringLiteral("127.0.0.1"), false, QString::number(server.port()),
        QStringLiteral("office"), QStringLiteral("secret"));
    EXPECT_EQ(sendAndWait(account, message()), QStringLiteral("failed 64"));
    EXPECT_EQ(server.plainLoginAttempts(), 0);
    EXPECT_TRUE(server.messages().isEmpty());

    // Without a login, mail may go plain to a server that offers no TLS.
    SmtpTestServer open(SmtpTestServer::Security::Plain);
    ASSERT_TRUE(open.start());
    EXPECT_EQ(sendAndWait(SmtpAccount::fromSettings(QStringLiteral("127.0.0.1"), false,
                                                    QString::number(open.port()), {}, {}),
                          message()),
              QStringLiteral("sent"));
    ASSERT_EQ(open.messages().size(), 1);
    EXPECT_FALSE(open.messages().first().tls);
}

TEST_F(UploadCURLTest, ASendOutlivesWhoeverStartedIt)
{
    SmtpTestServer server;
    server.holdReplyTo = "DATA";
    ASSERT_TRUE(server.start());
    auto* window = new QObject;
    bool told = false;
    QPointer<UploadCURL> sender =
        UploadCURL::sendAlone(accountFor(server, Security::StartTls), message());
    QObject::connect(sender, &UploadCURL::sent, window, [&] { told = true; });
    ASSERT_TRUE(server.waitForHeld(1));
    EXPECT_TRUE(sender && sender->busy());
    delete window;
    server.release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return sender.isNull(); }, 20000));
    EXPECT_FALSE(told);
    EXPECT_EQ(server.messages().size(), 1);
}

TEST_F(UploadCURLTest, OneSendAtATime)
{
    SmtpTestServer server;
    server.holdReplyTo = "MAIL";
    ASSERT_TRUE(server.start());
    UploadCURL one;
    QSignalSpy sent(&one, &UploadCURL::sent);
    EXPECT_TRUE(one.send(accountFor(server, Security::StartTls), message()));
    ASSERT_TRUE(server.waitForHeld(1));
    EXPECT_FALSE(one.send(accountFor(server, Security::StartTls), message()));
    server.release();
    EXPECT_TRUE(sent.wait(20000));
    EXPECT_EQ(server.messages().size(), 1);
}

} // namespace
