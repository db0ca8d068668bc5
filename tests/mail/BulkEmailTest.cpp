// The bulk and single-account e-mail windows against a real SMTP server on 127.0.0.1
// (STARTTLS with the test's own authority and a login): batches, the test copy, Fill Test,
// addresses that cannot be mailed, a refused recipient, a server that goes away, and the
// messages byte for byte.

#include "support/PlatewellTest.h"

#include "common/GeneralUtils.h"
#include "common/Windows.h"
#include "lists/CurrentList.h"
#include "mail/EmailWnd.h"
#include "mail/SingleEmailWnd.h"
#include "support/SmtpTestServer.h"

#include <QFile>
#include <QTest>

namespace {

// Drives the bulk e-mail window end to end: a fixture puts rows into a list that stands as the
// current list, opens the window on it, presses its buttons and compares what the local SMTP
// server received with the window's log, counters and remaining rows. Rows have to be in the list
// before the window opens, because its recipient table is built at that moment. Delivery runs on
// the event loop, so a test presses a send button, waits in delivered(), and then reads the
// results. A run starts with a copy to the test address, which is why message counts are one
// higher than the number of accounts mailed.
const QString kPassword = QStringLiteral("s3cret pass");
const QString kTest = QStringLiteral("test@school.example.org");

class BulkEmailTest : public PlatewellTest {
protected:
    void SetUp() override
    {
        // The source is a callback that hands out the raw list pointer when asked, so tests may go
        // on adding rows after SetUp, up to the moment the window opens. The lone carriage return
        // in the first message is deliberate: the delinquent notice test expects it to arrive as a
        // CRLF line break.
        PlatewellTest::SetUp();
        list = std::make_unique<SortableListbox>();
        list->setColumnCount(17);
        CurrentList::setSource([this] { return list.get(); });
        app().EmailMsg1 = QStringLiteral("Please pay.\rThank you");
        app().EmailMsg2 = QStringLiteral("Menus are out.");
        settings();
    }
    // The mail settings; the window reads the stored ones again when it opens.
    void settings()
    {
        class App& a = app();
        a.SchoolName = QStringLiteral("Hill School");
        a.TestEmail = kTest;
        a.ReturnAddress = QStringLiteral("office@school.example.org");
    }
    // The order matters: creating the window reloads the stored settings, so the test's values are
    // put back afterwards and the server's connection details come last. Without a server the
    // window opens with the school and address settings alone.
    EmailWnd* open(const SmtpTestServer* server = nullptr)
    {
        EmailWnd* w = EmailWnd::instance();
        settings();
        if (server)
            connectTo(*server);
        return w;
    }
    void TearDown() override
    {
        // The windows go first, while the list they were filled from still exists. Then the source
        // callback is cleared, since it captures this fixture, and after that the list is freed.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<EmailWnd*>(w) || qobject_cast<SingleEmailWnd*>(w))
                delete w;
        CurrentList::setSource({});
        list.reset();
        PlatewellTest::TearDown();
    }
    void connectTo(const SmtpTestServer& server) { useAsMailServer(server, kPassword); }
    // A List Wizard row: ID, last, first, balance, e-mail text, PIN.
    void row(const QString& id, const QString& last, const QString& first, const QString& balance,
             const QString& email, const QString& pin = QStringLiteral("4321"))
    {
        // The cell count matches the fixture's 17 columns, and the cells not set here stay empty.
        QStringList cells(17);
        cells[0] = id;
        cells[1] = last;
        cells[2] = first;
        cells[3] = balance;
        cells[15] = email;
        cells[16] = pin;
        list->AddRow(cells);
    }
    // Numbers run from 1, so account 10 has ID 1010, the name First10 Last10 and a balance of
    // -10.50. The numbered names and addresses let a test tell which rows were sent and in what
    // order.
    void accounts(int count)
    {
        for (int i = 1; i <= count; ++i)
            row(QString::number(1000 + i), QStringLiteral("Last%1").arg(i),
                QStringLiteral("First%1").arg(i), QStringLiteral("-%1.50").arg(i),
                QStringLiteral("p%1@example.org").arg(i));
    }
    // Send1 is disabled while a run is under way, so its return to enabled marks the end, whether
    // the run succeeded or failed. If no run was started this returns true at once, so callers
    // also check the messages or the log.
    static bool delivered(EmailWnd* w)
    {
        return QTest::qWaitFor([w] { return w->Send1->isEnabled(); }, 30000);
    }
    // Reads one column of the recipient table from top to bottom. In that table column 0 is the
    // last name, 2 the balance, 3 the address, 4 the account ID and 5 the PIN, which differs from
    // the List Wizard layout used in row().
    static QStringList column(const EmailWnd* w, int c)
    {
        QStringList cells;
        for (qint64 r = 0; r < w->emailto->ListCount(); ++r)
            cells << w->emailto->Cell(r, c);
        return cells;
    }

    // Owned here; CurrentList gets a plain pointer to it through the callback.
    std::unique_ptr<SortableListbox> list;
};

TEST_F(BulkEmailTest, RecipientRowsOnePerAddress)
{
    row(QStringLiteral("1"), QStringLiteral("Ames"), QStringLiteral("Al"), QStringLiteral("-1.00"),
        QStringLiteral("a@x.org, b@y.org,"));
    row(QStringLiteral("2"), QStringLiteral("Bo"), QStringLiteral("Bea"), QStringLiteral(".00"),
        QStringLiteral("none"));
    row(QStringLiteral("3"), QStringLiteral("Cy"), QStringLiteral("Cal"), QStringLiteral("2.00"),
        QStringLiteral(" c@x.org "));
    row(QStringLiteral("4"), QStringLiteral("Di"), QStringLiteral("Dee"), QStringLiteral("3.00"),
        QStringLiteral("mom*|*dad@y.org*|*z@z.org"));
    row(QStringLiteral("5"), QStringLiteral("Ed"), QStringLiteral("Eve"), QStringLiteral("4.00"),
        QStringLiteral("e@x.org*|*x,f@y.org"));
    row(QStringLiteral("6"), QStringLiteral("Fa"), QStringLiteral("Fay"), QStringLiteral("5.00"),
        QStringLiteral("g@x.org*|*"));
    EmailWnd* w = EmailWnd::instance();
    // Nine rows come from six accounts. Account 1 splits at its commas, and the trailing comma
    // leaves a row with an empty address; account 2, "none", gives no row. Account 3 keeps its
    // outer blanks. Account 4 splits at the "*|*" mark, and its third part is dropped. In account
    // 5 the comma takes precedence, so the mark stays inside the first address. Account 6 has
    // nothing after its mark and gives one row.
    EXPECT_EQ(column(w, 3), (QStringList{"a@x.org", "b@y.org", "", " c@x.org ", "mom", "dad@y.org",
                                         "e@x.org*|*x", "f@y.org", "g@x.org"}));
    EXPECT_EQ(column(w, 4), (QStringList{"1", "1", "1", "3", "4", "4", "5", "5", "6"}));
    EXPECT_EQ(w->emailto->Cell(1, 2), QStringLiteral("-1.00"));
    EXPECT_EQ(w->emailto->Cell(1, 5), QStringLiteral("4321"));
    // Only the buttons that need no message kind show until one is chosen.
    EXPECT_TRUE(w->Send1->isHidden());
    EXPECT_FALSE(w->Send111->isHidden());
    w->RadioButton2->click();
    EXPECT_FALSE(w->Send1->isHidden());
    EXPECT_TRUE(w->Count->text().isEmpty());
    EXPECT_EQ(w->messageAttachment->text(), QStringLiteral("No Attachment"));
    // A second opening keeps the window as it is.
    list->DeleteAllRows();
    EXPECT_EQ(EmailWnd::instance(), w);
    // The source list is empty by now, so nine rows show that the second call did not read it
    // again.
    EXPECT_EQ(w->emailto->ListCount(), 9);
}

TEST_F(BulkEmailTest, SendTenOnFiftyMailsTheTestCopyAndTheTopTenRows)
{
    SmtpTestServer server;
    server.requireLogin(QStringLiteral("office"), kPassword);
    ASSERT_TRUE(server.start());
    accounts(50);
    EmailWnd* w = open(&server);
    w->subject->setText(QStringLiteral("Lunch account"));
    w->RadioButton2->click();
    w->Send1->click();
    // Queued, nothing reported yet: newest entry first.
    QString expected;
    // Counts down because the log puts new entries on top: Last10 was queued last and "Adding
    // Accounts..." was written first.
    for (int i = 10; i >= 1; --i)
        expected += QStringLiteral("Last%1\r").arg(i);
    EXPECT_EQ(w->logText(), expected + QStringLiteral("Adding Accounts...\r"));
    // The count covers the whole recipient table, not the batch of ten.
    EXPECT_EQ(w->Count->text(), QStringLiteral("50"));
    // A second press would mail the same rows again: the buttons wait.
    EXPECT_FALSE(w->Send1->isEnabled());
    EXPECT_FALSE(w->Send->isEnabled());

    ASSERT_TRUE(delivered(w));
    const QList<SmtpTestServer::Received> mail = server.messages();
    // One test copy plus ten accounts. The copy is at index 0, so account n is at index n.
    ASSERT_EQ(mail.size(), 11) << w->logText().toStdString();
    EXPECT_EQ(mail[0].to, QStringList{kTest});
    EXPECT_EQ(mail[0].body(), QByteArray("The following message is being sent without balances "
                                         "to all accounts on list:\r\n\r\nMenus are out.\r\n"));
    EXPECT_EQ(mail[1].to, QStringList{QStringLiteral("p1@example.org")});
    EXPECT_EQ(mail[1].body(), QByteArray("Account Name: First1 Last1\r\n\r\nMenus are out.\r\n"));
    EXPECT_EQ(mail[10].to, QStringList{QStringLiteral("p10@example.org")});
    EXPECT_EQ(mail[1].header("Subject"), QByteArray("Hill School-Lunch account"));
    EXPECT_TRUE(mail[1].tls);
    EXPECT_EQ(mail[1].login, QStringLiteral("office"));
    EXPECT_EQ(w->Sent->text(), QStringLiteral("11"));
    // Mailed rows leave the table, 50 - 10 = 40, so the next press continues with Last11 and needs
    // no stored position.
    EXPECT_EQ(w->emailto->ListCount(), 40);
    EXPECT_EQ(w->emailto->Cell(0, 0), QStringLiteral("Last11"));
    EXPECT_TRUE(w->logText().startsWith(QStringLiteral("Mail Sent.\rMessage was sent to: "
                                                       "p10@example.org\r")));
    EXPECT_TRUE(w->logText().endsWith(QStringLiteral("Connection was established...\rLast10\r") +
                                      QStringLiteral("Last9\rLast8\rLast7\rLast6\rLast5\rLast4\r"
                                                     "Last3\rLast2\rLast1\rAdding Accounts...\r")));
    EXPECT_TRUE(w->ProgressBar1->isHidden());

    w->Send1->click();
    ASSERT_TRUE(delivered(w));
    // The server keeps the messages of both runs: 11 + 11.
    EXPECT_EQ(server.messages().size(), 22);
    EXPECT_EQ(w->emailto->Cell(0, 0), QStringLiteral("Last21"));
    EXPECT_EQ(w->ProgressBar1->value(), 22);

    // Closed while a run delivers: the transfer ends with the window, and nothing reaches it.
    w->Send1->click();
    w->close();
    // The wait runs the event loop, giving late socket events and deferred deletion a chance to
    // happen. The pointer w is not used after the close, as the window may be gone.
    QTest::qWait(300);
    EXPECT_EQ(Windows::find<EmailWnd>(), nullptr);
}

TEST_F(BulkEmailTest, DelinquentNoticesFillTestAndAddressesThatCannotBeMailed)
{
    SmtpTestServer server;
    server.requireLogin(QStringLiteral("office"), kPassword);
    ASSERT_TRUE(server.start());
    row(QStringLiteral("1234"), QStringLiteral("Smith"), QStringLiteral("Ann"),
        QStringLiteral("-12.50"), QStringLiteral("ann@example.org"), QStringLiteral("77"));
    row(QStringLiteral("2"), QStringLiteral("Short"), QStringLiteral("S"), QStringLiteral("1.00"),
        QStringLiteral("a@b.cd"));
    row(QStringLiteral("3"), QStringLiteral("NoDot"), QStringLiteral("N"), QStringLiteral("1.00"),
        QStringLiteral("abc@defgh"));
    // The address holds a line break followed by SMTP command text, which would name a second
    // recipient if it reached the server unchanged. The two messages counted below and the row
    // left in the table show that it was not mailed.
    row(QStringLiteral("4"), QStringLiteral("Inject"), QStringLiteral("I"), QStringLiteral("1.00"),
        QStringLiteral("x@y.org\r\nRCPT TO:<z@z.org>"));
    EmailWnd* w = open(&server);
    w->RadioButton1->click();
    w->IncludePIN->setChecked(true);
    w->Send->click();
    ASSERT_TRUE(delivered(w));
    QList<SmtpTestServer::Received> mail = server.messages();
    ASSERT_EQ(mail.size(), 2);
    EXPECT_EQ(mail[0].body(), QByteArray("The following message is being sent to delinquent "
                                         "accounts:\r\n\r\nPlease pay.\r\nThank you\r\n"));
    // The PIN box does not touch a delinquent notice.
    EXPECT_EQ(mail[1].body(), QByteArray("Account ID: 1234\r\n\r\nAccount Name: Ann Smith\r\n\r\n"
                                         "Current Balance: -12.50\r\n\r\nPlease pay.\r\n"
                                         "Thank you\r\n"));
    EXPECT_TRUE(w->logText().contains(QStringLiteral("Invalid Email...a@b.cd\r")));
    EXPECT_TRUE(w->logText().contains(QStringLiteral("Invalid Email...abc@defgh\r")));
    // Rows that were not mailed stay in their order, which leaves them for Fill Test to readdress.
    EXPECT_EQ(column(w, 0), (QStringList{"Short", "NoDot", "Inject"}));

    // Fill Test: every message goes to the test address, each naming its own account.
    w->Send111->click();
    EXPECT_EQ(column(w, 3), (QStringList{kTest, kTest, kTest}));
    w->RadioButton2->click();
    w->Send->click();
    ASSERT_TRUE(delivered(w));
    mail = server.messages();
    // Two messages from the first run, then a new test copy at index 2 and the three remaining
    // accounts from index 3. The PIN box is still ticked, and this message kind does honour it.
    ASSERT_EQ(mail.size(), 6);
    EXPECT_EQ(mail[3].body(), QByteArray("Account ID: 2\r\nPIN: 4321\r\n\r\nAccount Name: S "
                                         "Short\r\n\r\nMenus are out.\r\n"));
    EXPECT_EQ(w->emailto->ListCount(), 0);
    for (const SmtpTestServer::Received& m : mail)
        EXPECT_EQ(m.to.size(), 1);
}

// Each "Appending Attachment" box is read while the messages posted before it are delivered;
// the run is still one connection and counts all of them.
TEST_F(BulkEmailTest, TheCountRunsOnWhileAttachmentBoxesWait)
{
    struct ReadWhileSending : ScriptedResponder {
        std::function<void()> whileShown;
        // The hook runs before the scripted answer, so the window is still inside its message call
        // while the test waits for deliveries.
        void message(const QString& text, Prompt::Icon icon) override
        {
            if (whileShown)
                whileShown();
            ScriptedResponder::message(text, icon);
        }
    };
    // The old responder is destroyed before the new one is constructed, so the two do not exist
    // side by side. The raw pointer is kept because the hook is a member of the derived type;
    // prompts owns the object.
    prompts.reset();
    auto* responder = new ReadWhileSending;
    prompts.reset(responder);

    SmtpTestServer server;
    server.requireLogin(QStringLiteral("office"), kPassword);
    ASSERT_TRUE(server.start());
    accounts(10);
    EmailWnd* w = open(&server);
    QFile menu(programFile(QStringLiteral("menu.txt")));
    ASSERT_TRUE(menu.open(QIODevice::WriteOnly));
    menu.write("Tacos on Friday\n");
    menu.close();
    prompts->onOpenFile(menu.fileName());
    w->Attachment->click();
    w->RadioButton2->click();
    int boxes = 0;
    responder->whileShown = [&] {
        // The first box sees 0 messages posted before it, the second 1, and the eleventh 10. Each
        // wait ends when that many deliveries are in the log, so a run that held its mail back
        // until the last box would time out here.
        const int posted = boxes++;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return w->logText().count(QStringLiteral("Message was sent to: ")) == posted; },
            30000));
        QCoreApplication::processEvents();
    };
    // One box for the test copy and one for each of the ten accounts.
    for (int i = 0; i < 11; ++i)
        prompts->onMessage(QStringLiteral("Appending Attachment"));
    w->Send->click();
    ASSERT_TRUE(delivered(w));
    ASSERT_EQ(server.messages().size(), 11) << w->logText().toStdString();
    EXPECT_TRUE(server.messages().last().data.contains("menu.txt"));
    EXPECT_EQ(w->Sent->text(), QStringLiteral("11"));
    EXPECT_EQ(w->logText().count(QStringLiteral("Connection was established...")), 1);
    EXPECT_EQ(w->logText().count(QStringLiteral("Mail Sent.")), 1);
    EXPECT_TRUE(w->logText().startsWith(QStringLiteral("Mail Sent.\r")));
    // The hook captures locals of this test by reference, while the responder lives on in the
    // fixture, so it is emptied before they go out of scope.
    responder->whileShown = {};
}

TEST_F(BulkEmailTest, RefusedRecipientKeepsItsRowAndALostServerEndsTheRun)
{
    auto server = std::make_unique<SmtpTestServer>();
    server->requireLogin(QStringLiteral("office"), kPassword);
    server->refuseRecipient(QStringLiteral("p2@example.org"), "550 5.1.1 No such user");
    ASSERT_TRUE(server->start());
    accounts(3);
    EmailWnd* w = open(server.get());
    w->RadioButton2->click();
    prompts->onMessage();
    w->Send->click();
    ASSERT_TRUE(delivered(w));
    // The reply's code once, then its text, then what happened.
    ASSERT_EQ(prompts->messages.size(), 1);
    EXPECT_EQ(prompts->messages[0],
              QStringLiteral("ServerError: 550:  5.1.1 No such user\r\rThe mail server refused "
                             "the recipient's address."));
    EXPECT_EQ(column(w, 0), QStringList{QStringLiteral("Last2")});
    // The test copy and accounts 1 and 3 were sent. One refusal does not stop the run, since
    // account 3 comes after the refused one.
    EXPECT_EQ(w->Sent->text(), QStringLiteral("3"));

    // The server goes away while the next run waits for its reply.
    auto dropping = std::make_unique<SmtpTestServer>();
    dropping->requireLogin(QStringLiteral("office"), kPassword);
    dropping->holdReplyTo = "MAIL";
    ASSERT_TRUE(dropping->start());
    connectTo(*dropping);
    w->Send->click();
    // Waiting until the MAIL command is held makes sure that the run is past connecting and login
    // when the server is destroyed. Dropping it earlier could end the run with a different error.
    ASSERT_TRUE(dropping->waitForHeld(1));
    dropping.reset();
    ASSERT_TRUE(delivered(w));
    EXPECT_TRUE(w->logText().startsWith(QStringLiteral("Error...")));
    // The newest entry is on top, so section 0 is the "Error..." line and section 1 the
    // explanation below it.
    EXPECT_TRUE(w->logText()
                    .section(QLatin1Char('\r'), 1, 1)
                    .startsWith(QStringLiteral("The connection to the mail server broke off")))
        << w->logText().toStdString();
    EXPECT_TRUE(w->ProgressBar1->isHidden());
    EXPECT_EQ(column(w, 0), QStringList{QStringLiteral("Last2")});
}

TEST_F(BulkEmailTest, AServerTypedWithItsPortIsTheOneSentTo)
{
    SmtpTestServer server;
    server.requireLogin(QStringLiteral("office"), kPassword);
    ASSERT_TRUE(server.start());
    accounts(1);
    EmailWnd* w = open(&server);
    // Set after open(), which would otherwise replace these values with its own. With the port
    // field empty, the number after the colon is the one place the port can come from.
    app().smptServer = QStringLiteral("localhost:%1").arg(server.port());
    app().port.clear();
    w->RadioButton2->click();
    w->Send->click();
    ASSERT_TRUE(delivered(w));
    ASSERT_EQ(server.messages().size(), 2) << w->logText().toStdString();
    EXPECT_TRUE(server.messages().last().tls);
    EXPECT_EQ(server.messages().last().to, QStringList{QStringLiteral("p1@example.org")});
}

} // namespace
