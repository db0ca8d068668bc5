// The Account Manager's "Send Email" window against a real SMTP server: the address and the
// account lines are the form's, whatever student another window loaded since.

#include "DataFixture.h"

#include "launcher/About.h"
#include "mail/MailWindows.h"
#include "mail/SingleEmailWnd.h"
#include "support/SmtpTestServer.h"

#include <QPointer>

namespace {

// The test server demands this password and useAsMailServer gets the same one, so a login that
// fails points at the mail code and not at the set-up.
const QString kMailPassword = QStringLiteral("s3cret pass");

// Gives each test three accounts with different names, balances and addresses, so a message built
// from the wrong student shows in its text as well as in its recipient.
class AccountEmailTest : public DataFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first: the lines below already use the application object and the
        // Students table.
        DataFixture::SetUp();
        MailWindows::provide();
        class App& a = app();
        a.ReturnAddress = QStringLiteral("office@school.example.org");
        // The carriage return is the line break inside the stored text. The sent body must have it
        // as CR LF, which the first test checks.
        a.EmailMsg1 = QStringLiteral("Please pay.\rThank you");
        a.EmailMsg2 = QStringLiteral("Menus are out.");
        // The balance goes in with one decimal, so "-12.50" in the message shows that the amount
        // was formatted on its way from the table.
        account(401, QStringLiteral("Lee"), QStringLiteral("Ann"), QStringLiteral("-12.5"),
                QStringLiteral("p401@example.org"));
        account(302, QStringLiteral("Ray"), QStringLiteral("Bob"), QStringLiteral("3"),
                QStringLiteral("p302@example.org"));
        account(303, QStringLiteral("Kim"), QStringLiteral("Cal"), QStringLiteral("7.25"),
                QStringLiteral("p303@example.org"));
    }
    void TearDown() override
    {
        // A test may end with a mail window still open. It is deleted before the base fixture
        // takes down what it may use; topLevelWidgets returns its own list, so deleting during the
        // loop does not disturb it.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<SingleEmailWnd*>(w))
                delete w;
        DataFixture::TearDown();
    }

    void account(qint64 id, const QString& last, const QString& first, const QString& balance,
                 const QString& email)
    {
        // The row must exist before the UPDATE, which would otherwise match nothing and leave the
        // account without balance and address.
        student(id, last, first);
        exec(QStringLiteral("UPDATE Students SET Balance = ?, Email = ? WHERE ID = ?"),
             {balance, email, id});
    }
    // The Deposit window's look-up, which loads the student into App.
    void depositLookUp(const QString& id)
    {
        About::instance()->DepositBtn->click();
        auto* d = shown<Deposit>(WorkWindows::existing(QStringLiteral("Deposit")));
        ASSERT_NE(d, nullptr);
        // Text left from an earlier look-up would otherwise stay in front of the typed ID.
        d->IDNumber->clear();
        typeInto(d->IDNumber, id);
        // Leaving the field with Tab is what starts the look-up; the check on App's ID then proves
        // that the other student really was loaded.
        press(d->IDNumber, Qt::Key_Tab);
        ASSERT_EQ(app().ID, id);
    }
    // The Account Manager's "Email" button pressed.
    static SingleEmailWnd* pressEmail(Data* w)
    {
        // Returns null when the click opened no window or one of another class, so callers assert
        // on the result before using it.
        w->EmailBtn->click();
        return qobject_cast<SingleEmailWnd*>(
            WorkWindows::existing(QStringLiteral("SingleEmailWnd")));
    }
    // Sends and waits for the window to close after the server took the message.
    static bool sent(SingleEmailWnd* w, const SmtpTestServer& server)
    {
        // Closing may destroy the window. The QPointer then turns null, where a plain pointer
        // would dangle in the wait below.
        QPointer<SingleEmailWnd> open(w);
        w->Send->click();
        // The message must arrive first, then the window gets up to 30 seconds to go. Either a
        // deleted or a hidden window counts as closed.
        return server.waitForMessages(1) &&
               QTest::qWaitFor([&] { return !open || !open->isVisible(); }, 30000);
    }
};

// The four lines for account 401 as the window holds them, with CR breaks and a blank line at the
// end, so a standard text can follow directly.
const QString kAnnLines =
    QStringLiteral("Account ID: 401\rAccount Name: Ann Lee\rCurrent Balance: -12.50\r\r");

// App is made to hold 302 and then 303 while the form shows 401. An address or balance taken from
// App instead of the form would fail the comparisons.
TEST_F(AccountEmailTest, TheMessageGoesToTheFormsStudentWithItsLines)
{
    SmtpTestServer server;
    server.requireLogin(QStringLiteral("office"), kMailPassword);
    ASSERT_TRUE(server.start());
    useAsMailServer(server, kMailPassword);

    Data* manager = open();
    ASSERT_TRUE(openAccount(manager, QStringLiteral("401")));
    // Another window loads other students after the form was filled.
    depositLookUp(QStringLiteral("302"));
    SingleEmailWnd* w = pressEmail(manager);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->EmailAddress->text(), QStringLiteral("p401@example.org"));
    // The address cannot be edited here, so the message goes to what the form held.
    EXPECT_TRUE(w->EmailAddress->isReadOnly());

    // Every choice replaces what was typed; the lines are the form's at the moment of choosing.
    const std::pair<int, QString> choices[] = {
        {1, kAnnLines}, {2, kAnnLines + app().EmailMsg1}, {3, app().EmailMsg2}, {0, QString()}};
    for (const auto& [index, body] : choices) {
        // Loading 303 before each choice matters: lines put together from App at that moment would
        // carry its balance of 7.25 instead of -12.50.
        depositLookUp(QStringLiteral("303"));
        w->Message->setPlainText(QStringLiteral("typed"));
        w->MessagePopup->setCurrentIndex(index);
        EXPECT_EQ(w->body(), body) << index;
    }

    // The secure switch is off, yet the message goes encrypted; the port typed after the
    // server is the one used.
    app().UseSSLsmtp = false;
    // The server setting carries its own port after the colon, while the separate port setting is
    // 2. Delivery succeeds only if the first one wins.
    app().smptServer = QStringLiteral("localhost:%1").arg(server.port());
    app().port = QStringLiteral("2");
    w->MessagePopup->setCurrentIndex(2);
    w->Subject->setText(QStringLiteral("Balance"));
    ASSERT_TRUE(sent(w, server));
    const SmtpTestServer::Received m = server.messages().at(0);
    EXPECT_TRUE(m.tls);
    EXPECT_EQ(m.to, QStringList{QStringLiteral("p401@example.org")});
    EXPECT_EQ(m.header("From"), QByteArray("\"Admin\" <office@school.example.org>"));
    EXPECT_EQ(m.header("To"), QByteArray("\"Parent\" <p401@example.org>"));
    EXPECT_EQ(m.header("Subject"), QByteArray("Balance"));
    // Choice 2 puts the account lines before the first standard text. Each CR has become CR LF,
    // and the body ends with a line break that the typed text did not have.
    EXPECT_EQ(m.body(), QByteArray("Account ID: 401\r\nAccount Name: Ann Lee\r\nCurrent "
                                   "Balance: -12.50\r\n\r\nPlease pay.\r\nThank you\r\n"));
}

// One Email column can hold several addresses separated by commas. The window shows them
// unchanged, and the server must receive each as a recipient of its own within a single message.
TEST_F(AccountEmailTest, EveryAddressOfTheAccountGetsTheMessage)
{
    SmtpTestServer server;
    server.requireLogin(QStringLiteral("office"), kMailPassword);
    ASSERT_TRUE(server.start());
    useAsMailServer(server, kMailPassword);
    // This has to run before the account is opened, since the form's address is what the mail
    // window takes over.
    exec(QStringLiteral("UPDATE Students SET Email = ? WHERE ID = 401"),
         {QStringLiteral("mom@example.org, dad@example.org")});

    Data* manager = open();
    ASSERT_TRUE(openAccount(manager, QStringLiteral("401")));
    SingleEmailWnd* w = pressEmail(manager);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->EmailAddress->text(), QStringLiteral("mom@example.org, dad@example.org"));
    w->MessagePopup->setCurrentIndex(1);
    ASSERT_TRUE(sent(w, server));
    const SmtpTestServer::Received m = server.messages().at(0);
    EXPECT_EQ(m.to,
              (QStringList{QStringLiteral("mom@example.org"), QStringLiteral("dad@example.org")}));
    EXPECT_EQ(m.body(), QByteArray("Account ID: 401\r\nAccount Name: Ann Lee\r\nCurrent "
                                   "Balance: -12.50\r\n\r\n"));
}

TEST_F(AccountEmailTest, AFailedSendSaysTheCodeAndKeepsTheWindow)
{
    // Nothing listens on the port.
    quint16 closedPort = 0;
    {
        // Starting a server yields a port that was free a moment ago. The end of the block
        // destroys the server, so a connection to that port finds no listener.
        SmtpTestServer gone;
        ASSERT_TRUE(gone.start());
        closedPort = gone.port();
    }
    app().smptServer = QStringLiteral("127.0.0.1");
    app().port = QString::number(closedPort);
    Data* manager = open();
    ASSERT_TRUE(openAccount(manager, QStringLiteral("401")));
    SingleEmailWnd* w = pressEmail(manager);
    ASSERT_NE(w, nullptr);
    w->MessagePopup->setCurrentIndex(1);
    // The expected box is registered before the click, since it can appear as soon as sending
    // fails.
    prompts->onMessage(QStringLiteral("Error: 7Email failed to send.\r\rNo mail server answered "
                                      "at that name and port: check the Outgoing Mail Server and "
                                      "its port."));
    w->Send->click();
    // Sending may fail after the click has returned, so the test waits until the expected message
    // has been used up before it looks at the window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompts->pending() == 0; }, 30000));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->body(), kAnnLines);
}

} // namespace
