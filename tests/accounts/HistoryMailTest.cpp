// The history e-mail, sent to a real SMTP server on 127.0.0.1: the exact message, who gets
// it, and what the office is told when the server refuses it or cannot be reached.

#include "accounts/HistoryFixture.h"
#include "mail/UploadCURL.h"
#include "support/SmtpTestServer.h"

#include <QPointer>
#include <QTcpServer>

namespace {

class HistoryMailTest : public HistoryFixture {
protected:
    void SetUp() override
    {
        HistoryFixture::SetUp();
        class App& app = App();
        app.SchoolName = QStringLiteral("Lincoln School");
        app.smptServer = QStringLiteral("127.0.0.1");
        app.UseSSLsmtp = false;
        app.UserName = QStringLiteral("office");
        app.Password = QStringLiteral("p@ss word");
        app.ReturnAddress = QStringLiteral("office@lincoln.example.org");
        addAccount(5, QStringLiteral("Ann"), QStringLiteral("Lee"),
                   QStringLiteral("family@home.example.org"));
        addRow(5, QStringLiteral("L"), QStringLiteral("2022-04-07 11:00:00"), "2.50", "7.50");
        addRow(5, QStringLiteral("M"), QStringLiteral("2022-04-07 11:00:01"), ".5", "7.00");
        addRow(5, QStringLiteral("A"), QStringLiteral("2022-04-07 11:05:00"), "2.25", "4.75",
               QStringLiteral("2:::A:*:Chips:*:1.50:::B:*:Juice:*:.75:::"));
        addRow(5, QStringLiteral("A"), QStringLiteral("2022-04-07 11:06:00"), "1", "3.75",
               QStringLiteral("1:::odd text"));
        addRow(5, QStringLiteral("D"), QStringLiteral("2022-04-07 12:00:00"), "20", "23.75",
               QStringLiteral("CHK 1001"));
        server.requireLogin(QStringLiteral("office"), QStringLiteral("p@ss word"));
    }

    // Starts the server, set up by the test, as the server of the mail settings, trusted
    // through the installation's authorities.
    void startServer()
    {
        ASSERT_TRUE(server.start());
        app().port = QString::number(server.port());
        app().Installation.mailCertificateAuthorities = server.caFile();
    }
    History* showAccount()
    {
        History* window = open();
        doubleClickRow(window->StudentList, rowOf(window->StudentList, QStringLiteral("5")));
        EXPECT_TRUE(window->EmailHistory->isVisible());
        return window;
    }
    // Waits for the message box that tells the outcome.
    bool told(int count = 1)
    {
        return QTest::qWaitFor([&] { return prompts->messages.size() >= count; }, 20000);
    }

    SmtpTestServer server;
};

TEST_F(HistoryMailTest, MailsTheShownHistoryAsPlainText)
{
    startServer();
    History* window = showAccount();
    prompts->onMessage(QStringLiteral("Your emaill has been sent."));
    window->EmailHistory->click();
    ASSERT_TRUE(told());
    ASSERT_EQ(server.messages().size(), 1);
    const SmtpTestServer::Received mail = server.messages().first();
    EXPECT_TRUE(mail.tls);
    EXPECT_EQ(mail.login, QStringLiteral("office"));
    EXPECT_EQ(mail.from, QStringLiteral("office@lincoln.example.org"));
    EXPECT_EQ(mail.to, QStringList{QStringLiteral("family@home.example.org")});
    EXPECT_EQ(mail.header("Subject"), "Lincoln School- Lunch Account History");
    EXPECT_EQ(mail.header("Content-Type"), "text/plain; charset=UTF-8");
    const QByteArray expected = "Below is the meal account history for: \r\n"
                                "\r\n"
                                "Ann Lee\r\n"
                                "\r\n"
                                "\r\n"
                                "Legend\r\n"
                                "COLUMN 1= Date\r\n"
                                "COLUMN 2= Transaction Type\r\n"
                                "COLUMN 3= Transaction Amount\r\n"
                                "COLUMN 4= Balance after Transaction\r\n"
                                "\r\n"
                                "2022-04-07 11:00:00\t\tLunch\t\t2.50\t\t7.50\r\n"
                                "2022-04-07 11:00:01\t\tMilk         \t\t.50\t\t7.00\r\n"
                                "2022-04-07 11:05:00\t\tAla Carte\t\t2.25\t\t4.75\r\n"
                                "\t\t\tChips\t\t1.50\r\n"
                                "\t\t\tJuice\t\t.75\r\n"
                                "2022-04-07 11:06:00\t\tAla Carte\t\t1.00\t\t3.75\r\n"
                                "\t\t\t1:::odd text\t\t\r\n"
                                "2022-04-07 12:00:00\t\tDeposit-REF\t\t20.00\t\t23.75\r\n";
    EXPECT_EQ(mail.body(), expected) << mail.body().toStdString();

    // A second send pads Milk no further; without the à la carte box no item lines go. Line
    // breaks in the school's name never make a header of their own.
    window->PrintAlaCarte->setChecked(false);
    app().SchoolName = QStringLiteral("Lincoln\r\nBcc: spy@x.example.org\n");
    prompts->onMessage(QStringLiteral("Your emaill has been sent."));
    window->EmailHistory->click();
    ASSERT_TRUE(told(2));
    ASSERT_EQ(server.messages().size(), 2);
    EXPECT_EQ(server.messages().at(1).header("Subject"),
              "LincolnBcc: spy@x.example.org- Lunch Account History");
    EXPECT_TRUE(server.messages().at(1).header("Bcc").isEmpty());
    const QByteArray second = server.messages().at(1).body();
    EXPECT_TRUE(second.contains("\t\tMilk         \t\t.50")) << second.toStdString();
    EXPECT_FALSE(second.contains("Chips"));
    EXPECT_FALSE(second.contains("odd text"));
    EXPECT_EQ(window->HistoryList->Cell(1, 2), QStringLiteral("Milk         "));
}

TEST_F(HistoryMailTest, AServerTypedWithItsPortIsTheOneSentTo)
{
    startServer();
    app().smptServer = QStringLiteral("localhost:%1").arg(server.port());
    app().port = QStringLiteral("2");
    History* window = showAccount();
    prompts->onMessage(QStringLiteral("Your emaill has been sent."));
    window->EmailHistory->click();
    ASSERT_TRUE(told());
    ASSERT_EQ(server.messages().size(), 1);
    EXPECT_TRUE(server.messages().first().tls);
}

TEST_F(HistoryMailTest, RecipientsAreTheFirstTwoPlainAddresses)
{
    startServer();
    History* window = showAccount();
    struct Case {
        const char* text;
        QStringList to;
        const char* kept;
    } cases[] = {
        {"a@x.example.org,b@y.example.org", {"b@y.example.org", "a@x.example.org"}, nullptr},
        {"a@x.example.org*|*b@y.example.org",
         {"b@y.example.org", "a@x.example.org"},
         "a@x.example.org,b@y.example.org"},
        {"a@x.example.org, b@y.example.org,c@z.example.org",
         {"b@y.example.org", "a@x.example.org"},
         nullptr},
        {"a@x.example.org,,c@z.example.org", {"a@x.example.org"}, nullptr},
        {"x,y,c@z.example.org", {}, nullptr},
        {"no address here", {}, nullptr},
        {"a@x.example.org\r\nRCPT TO:<spy@x.example.org>", {}, nullptr},
        {"a@x.example.org>\r\nBcc: spy@x.example.org", {}, nullptr},
    };
    int sent = 0;
    for (const Case& c : cases) {
        app().historyemail = QLatin1String(c.text);
        if (c.to.isEmpty()) {
            prompts->onMessage(QStringLiteral("I couldn't find a valid looking email address. "
                                              "Please check account and try again."));
            window->EmailHistory->click();
            EXPECT_EQ(prompts->pending(), 0) << c.text;
            continue;
        }
        prompts->onMessage(QStringLiteral("Your emaill has been sent."));
        window->EmailHistory->click();
        ASSERT_TRUE(server.waitForMessages(++sent)) << c.text;
        ASSERT_TRUE(QTest::qWaitFor([&] { return prompts->pending() == 0; }, 20000));
        EXPECT_EQ(server.messages().last().to, c.to) << c.text;
        EXPECT_EQ(server.messages().last().header("To"), c.to.join(QStringLiteral(", ")).toUtf8())
            << c.text;
        if (c.kept) {
            EXPECT_EQ(app().historyemail, QLatin1String(c.kept));
        }
    }
    EXPECT_EQ(server.messages().size(), sent);
}

TEST_F(HistoryMailTest, RefusalsAndFailuresAreShown)
{
    server.refuseRecipient(QStringLiteral("family@home.example.org"),
                           "550 5.1.1 <family@home.example.org>: Recipient address rejected");
    startServer();
    History* window = showAccount();
    prompts->onMessage(
        QStringLiteral("Error: 550 5.1.1 <family@home.example.org>: Recipient address rejected"
                       "\r\rThe mail server refused the recipient's address."));
    window->EmailHistory->click();
    ASSERT_TRUE(told(1));

    // A wrong password and a server that is not there come back as libcurl's codes, then
    // what happened.
    app().Password = QStringLiteral("wrong");
    prompts->onMessage(QStringLiteral("Error: 67\r\rThe mail server refused the login: check "
                                      "the User Name and Password.\rServer reply: 535 5.7.8 "
                                      "Authentication credentials invalid"));
    window->EmailHistory->click();
    ASSERT_TRUE(told(2));

    QTcpServer gone;
    ASSERT_TRUE(gone.listen(QHostAddress::LocalHost, 0));
    app().port = QString::number(gone.serverPort());
    gone.close();
    prompts->onMessage(QStringLiteral("Error: 7\r\rNo mail server answered at that name and "
                                      "port: check the Outgoing Mail Server and its port."));
    window->EmailHistory->click();
    ASSERT_TRUE(told(3));
    EXPECT_FALSE(window->ProgressBar1->isVisible());
}

TEST_F(HistoryMailTest, ClosingTheWindowMidSendShowsNothing)
{
    server.holdReplyTo = "DATA";
    startServer();
    History* window = showAccount();
    window->EmailHistory->click();
    ASSERT_TRUE(server.waitForHeld(1));
    const QPointer<UploadCURL> sending = window->SMTPSocket1.data();
    ASSERT_TRUE(sending);
    window->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    server.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sending.isNull(); }, 20000));
    EXPECT_EQ(server.messages().size(), 1);
    EXPECT_TRUE(prompts->messages.isEmpty());
}

} // namespace
