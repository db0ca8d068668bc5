// The wizard's send chain against a real SMTP server on 127.0.0.1 (STARTTLS with the test's
// own authority, a login): batches, quantities, the rows that stop a chain, refused logins,
// a server that stops answering, and the mail as a standard parser reads it.

#include "WizardFixture.h"

#include "mail/UploadCURL.h"
#include "support/SmtpTestServer.h"

#include <QFile>
#include <QProgressBar>
#include <QTest>

namespace {

const QString kPassword = QStringLiteral("s3cret pass");

// A test starts its server first, then calls connectTo and recipients in that order; recipients
// returns a window with its rows and template ready to send.
class EmailSendTest : public WizardFixture {
protected:
    // responseTimeout is static and outlives a test, and one test below lowers it to 1, so it is
    // set again each time. The template has to be stored before recipients chooses it.
    void SetUp() override
    {
        WizardFixture::SetUp();
        EmailWizard::responseTimeout = 60;
        addTemplate(QStringLiteral("Café balance"),
                    QStringLiteral("Dear <First>\r\rYou owe <b><Balance></b> & more."));
    }
    void connectTo(const SmtpTestServer& server)
    {
        useAsMailServer(server, kPassword);
        app().ReturnAddress = QStringLiteral("office@school.example.org");
    }
    // Accounts 101 … with addresses s1@example.org …, handed over for e-mail.
    EmailWizard* recipients(int count, const QStringList& addresses = {})
    {
        QList<EmailWizard::Recipient> rows;
        for (int i = 1; i <= count; ++i) {
            const QString id = QString::number(100 + i);
            // Several calls in one test share a database, so an account already there is kept as
            // it is. The balance is the row number and a half: row 1 owes 1.5, which the letter
            // shows as 1.50.
            if (value(QStringLiteral("Select count(*) from Students where ID = ?"), {id}) ==
                QLatin1String("0"))
                addAccount(100 + i, QStringLiteral("Ann%1").arg(i), QStringLiteral("Lee"),
                           QString::number(i) + QStringLiteral(".5"));
            rows.append({id, QStringLiteral("Ann%1 Lee").arg(i),
                         addresses.value(i - 1, QStringLiteral("s%1@example.org").arg(i))});
        }
        // HandOff takes no mode, so the flag must be set before it. Its rows replace those left by
        // an earlier chain: 2 rows handed over on top of 2 unsent ones leave 2, not 4.
        app().Emails = true;
        EmailWizard::HandOff(QStringLiteral("Students"), rows);
        EmailWizard* w = EmailWizard::find();
        choose(w, QStringLiteral("Café balance"));
        return w;
    }
    static bool finished(EmailWizard* w)
    {
        // The event loop keeps running during the wait, as the chain goes on after the click has
        // returned. False means it was still sending after 30 seconds, so callers assert the
        // result.
        return QTest::qWaitFor([w] { return !w->sending(); }, 30000);
    }
    static QString emailLog()
    {
        QFile file(UploadCURL::logPath());
        // A log that cannot be opened reads as empty text. A test that checks for something absent
        // must also check for something present, or a missing log would pass.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

// The first batch leaves rows over and the second empties the list, and the window tells the two
// apart: the progress bar stays after the first and goes after the second. No closing message is
// scripted for the first batch, since none is due while rows remain.
TEST_F(EmailSendTest, SendNextSendsItsBatchThenTheRest)
{
    SmtpTestServer server;
    server.requireLogin(QStringLiteral("office"), kPassword);
    ASSERT_TRUE(server.start());
    connectTo(server);
    EmailWizard* w = recipients(10);

    w->NextQty->setText(QStringLiteral("7"));
    w->SendNext->click();
    // No second chain while one runs.
    EXPECT_TRUE(w->sending());
    // Both ways in are tried, the button and the action itself. Had either started a chain, more
    // than 7 messages would arrive.
    w->SendEmail->click();
    w->SendNext_Action();
    ASSERT_TRUE(finished(w));
    EXPECT_EQ(server.messages().size(), 7);
    EXPECT_EQ(w->toSend->text(), QStringLiteral("3"));
    EXPECT_EQ(w->RunningCount, 0);
    EXPECT_TRUE(w->ProgressBar1->isVisibleTo(w));
    EXPECT_TRUE(w->logText().startsWith(QStringLiteral("Sent to: s7@example.org\rSent to: s6@")));
    EXPECT_EQ(column(w->EmailTo, 0), QStringList({"108", "109", "110"}));

    prompts->onMessage(QStringLiteral("All emails should have been sent!"));
    w->SendNext->click();
    ASSERT_TRUE(finished(w));
    EXPECT_EQ(server.messages().size(), 10);
    EXPECT_EQ(w->toSend->text(), QStringLiteral("0"));
    EXPECT_FALSE(w->ProgressBar1->isVisibleTo(w));
    EXPECT_EQ(w->Sent->text(), QString());

    const SmtpTestServer::Received first = server.messages().first();
    EXPECT_TRUE(first.tls);
    EXPECT_EQ(first.login, QStringLiteral("office"));
    EXPECT_EQ(first.to, QStringList{"s1@example.org"});
    EXPECT_EQ(first.from, QStringLiteral("office@school.example.org"));
    EXPECT_EQ(first.header("X-Mailer"), QByteArray("Ostrel Platewell Email"));
    EXPECT_TRUE(first.header("Subject").startsWith("=?UTF-8?B?"));
    // In the plain part each return of the template becomes CRLF, the bold markers are dropped and
    // the ampersand stays bare.
    EXPECT_TRUE(first.data.contains("Dear Ann1\r\n\r\nYou owe 1.50 & more.\r\n"));
    EXPECT_TRUE(first.data.contains("<p>Dear Ann1</p><p>You owe <b>1.50</b> &amp; more.</p>") ||
                first.data.contains("Dear Ann1</p><p>You owe <b>1.50</b> & more."))
        << first.data.toStdString();
    // The trace of the last send: owner-only, the login masked, no message text.
    const QString trace = emailLog();
    EXPECT_TRUE(trace.contains(QStringLiteral("> AUTH "))) << trace.toStdString();
    EXPECT_FALSE(trace.contains(QStringLiteral("Dear Ann")));
    // The mask keeps just the two read bits, which must both be clear; the write bits are not
    // looked at.
    EXPECT_EQ(QFile::permissions(UploadCURL::logPath()) &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
}

TEST_F(EmailSendTest, AServerTypedWithItsPortIsTheOneSentTo)
{
    SmtpTestServer server;
    server.requireLogin(QStringLiteral("office"), kPassword);
    ASSERT_TRUE(server.start());
    connectTo(server);
    // These two settings must follow connectTo, which fills in the mail server itself. The port
    // after the colon has to win over the separate field, or the mail would go to port 2 and not
    // reach this server.
    app().smptServer = QStringLiteral("localhost:%1").arg(server.port());
    app().port = QStringLiteral("2");
    EmailWizard* w = recipients(1);
    prompts->onMessage(QStringLiteral("All emails should have been sent!"));
    w->SendEmail->click();
    ASSERT_TRUE(finished(w));
    ASSERT_EQ(server.messages().size(), 1);
    EXPECT_TRUE(server.messages().first().tls);
}

TEST_F(EmailSendTest, TheQuantityIsTheLeadingWholeNumber)
{
    SmtpTestServer server;
    server.requireLogin(QStringLiteral("office"), kPassword);
    ASSERT_TRUE(server.start());
    connectTo(server);
    // A quantity without a positive whole number means the whole list, here 3 rows. "2.9" is cut
    // to 2, not rounded to 3, so one row stays and no closing message is due.
    const struct {
        const char* quantity;
        int sent;
    } cases[] = {{"0", 3}, {"", 3}, {"abc", 3}, {"-3", 3}, {"2.9", 2}};
    // The cases share one server, so its count runs on: 3, 6, 9, 12 and, after "2.9", 14.
    int total = 0;
    for (const auto& c : cases) {
        EmailWizard* w = recipients(3);
        w->NextQty->setText(QLatin1String(c.quantity));
        if (c.sent == 3)
            prompts->onMessage(QStringLiteral("All emails should have been sent!"));
        w->SendNext->click();
        ASSERT_TRUE(finished(w));
        total += c.sent;
        EXPECT_EQ(server.messages().size(), total) << c.quantity;
        EXPECT_EQ(w->EmailTo->topLevelItemCount(), 3 - c.sent) << c.quantity;
    }
}

// Deliveries are first counted after the chain with the deleted account. The 1 found there also
// shows that the bad addresses and the missing template before it sent nothing.
TEST_F(EmailSendTest, ARowThatCannotBeSentStopsTheChainAndStays)
{
    SmtpTestServer server;
    server.requireLogin(QStringLiteral("office"), kPassword);
    ASSERT_TRUE(server.start());
    connectTo(server);

    // An address that fails the test, then one the server would get with a header in it.
    for (const char* bad : {"a@b.c", "x@example.org,\r\nBcc: y@example.org"}) {
        // The first row gets the bad address and the second a good one, so 2 rows left mean the
        // chain stopped and did not skip ahead.
        EmailWizard* w = recipients(2, {QLatin1String(bad)});
        w->SendEmail->click();
        ASSERT_TRUE(finished(w));
        EXPECT_TRUE(
            w->logText().startsWith(QStringLiteral("Invalid Email...") + QLatin1String(bad)));
        EXPECT_EQ(w->EmailTo->topLevelItemCount(), 2);
    }

    // A subject that names no stored template.
    EmailWizard* w = recipients(2);
    // The editor still holds the chosen letter, but the send looks the letter up in the database
    // by this subject, so text on screen is not enough.
    w->Subject->setText(QStringLiteral("Gone"));
    w->SendEmail->click();
    ASSERT_TRUE(finished(w));
    EXPECT_TRUE(w->logText().startsWith(
        QStringLiteral("Could not read letter from database. Process aborted.\r")));

    // An account deleted after it was listed: the one before it goes, the chain stops there.
    w = recipients(3);
    // The window keeps its own rows, so 102 stays listed after its account is gone. Row 101 is
    // sent and taken off before the chain gets there.
    exec(QStringLiteral("Delete from Students where ID = 102"));
    w->SendEmail->click();
    ASSERT_TRUE(finished(w));
    EXPECT_EQ(server.messages().size(), 1);
    EXPECT_EQ(column(w->EmailTo, 0), QStringList({"102", "103"}));
    EXPECT_TRUE(w->logText().startsWith(QStringLiteral("Account 102 (Ann2 Lee) could not be "
                                                       "found. Process aborted.\r")));

    // A missing attachment stops the chain before anything is sent.
    w->EmailTo->clear();
    w = recipients(1);
    prompts->onOpenFile(documentsDir.filePath(QStringLiteral("gone.pdf")));
    w->BrowseAttachment->click();
    prompts->onMessage();
    w->SendEmail->click();
    ASSERT_TRUE(finished(w));
    EXPECT_TRUE(prompts->messages.last().startsWith(QStringLiteral("The attachment ")));
    EXPECT_EQ(server.messages().size(), 1);
    EXPECT_EQ(w->EmailTo->topLevelItemCount(), 1);
    EXPECT_EQ(prompts->pending(), 0);
}

TEST_F(EmailSendTest, ARefusedLoginOrASilentServerKeepsTheRowAndNoPasswordIsLogged)
{
    SmtpTestServer server;
    server.requireLogin(QStringLiteral("office"), QStringLiteral("another"));
    ASSERT_TRUE(server.start());
    connectTo(server);
    EmailWizard* w = recipients(2);
    prompts->onMessage(QStringLiteral("Error: 67Email failed to send.\r\rThe mail server "
                                      "refused the login: check the User Name and Password.\r"
                                      "Server reply: 535 5.7.8 Authentication credentials "
                                      "invalid"));
    w->SendEmail->click();
    ASSERT_TRUE(finished(w));
    EXPECT_EQ(w->EmailTo->topLevelItemCount(), 2);
    // A refused login is told in the message box and leaves no log entry; a bad address, in the
    // test before, is logged without a message.
    EXPECT_EQ(w->logText(), QString());
    const QString trace = emailLog();
    EXPECT_TRUE(trace.contains(QStringLiteral("AUTH"))) << trace.toStdString();
    for (const QString& secret :
         {kPassword, QString::fromLatin1(kPassword.toUtf8().toBase64()),
          QString::fromLatin1(QByteArray("\0office\0" + kPassword.toUtf8(), 8 + 11).toBase64())})
        EXPECT_FALSE(trace.contains(secret)) << secret.toStdString();

    // A server that stops answering in the middle of a send.
    SmtpTestServer silent;
    // The reply to DATA is kept back, so the connection stays open and the send can end just by
    // the client's own timeout.
    silent.holdReplyTo = "DATA";
    ASSERT_TRUE(silent.start());
    connectTo(silent);
    // connectTo hands the password over again, so it is cleared after that call; this server asks
    // for no login.
    app().Password.clear();
    EmailWizard::responseTimeout = 1;
    prompts->onMessage(QStringLiteral("Error: 28Email failed to send.\r\rThe mail server did "
                                      "not answer in time."));
    w->SendEmail->click();
    ASSERT_TRUE(finished(w));
    silent.release();
    EXPECT_EQ(w->EmailTo->topLevelItemCount(), 2);
    EXPECT_EQ(prompts->pending(), 0);
}

TEST_F(EmailSendTest, NoLoginGoesToAServerWithoutStartTls)
{
    SmtpTestServer server(SmtpTestServer::Security::Plain);
    // The server offers a login in the clear, so zero attempts below come from the wizard holding
    // back, not from a missing offer.
    server.offerAuthWithoutTls = true;
    server.requireLogin(QStringLiteral("office"), kPassword);
    ASSERT_TRUE(server.start());
    connectTo(server);
    EmailWizard* w = recipients(1);
    prompts->onMessage(QStringLiteral("Error: 64Email failed to send.\r\rThe mail server does "
                                      "not offer TLS (STARTTLS), which every port but 465 needs: "
                                      "nothing was sent, the login included."));
    w->SendEmail->click();
    ASSERT_TRUE(finished(w));
    EXPECT_EQ(server.plainLoginAttempts(), 0);
    EXPECT_TRUE(server.messages().isEmpty());
    EXPECT_EQ(w->EmailTo->topLevelItemCount(), 1);
}

TEST_F(EmailSendTest, TheMailParsesAsStandardMailWithItsAttachment)
{
    SmtpTestServer server;
    server.requireLogin(QStringLiteral("office"), kPassword);
    ASSERT_TRUE(server.start());
    connectTo(server);
    const QString path = documentsDir.filePath(QStringLiteral("menu.txt"));
    QFile menu(path);
    ASSERT_TRUE(menu.open(QIODevice::WriteOnly));
    menu.write("Pizza Friday\n");
    menu.close();

    EmailWizard* w = recipients(1);
    prompts->onOpenFile(path);
    w->BrowseAttachment->click();
    EXPECT_EQ(w->EFAttachment->text(), path);
    prompts->onMessage(QStringLiteral("All emails should have been sent!"));
    w->SendEmail->click();
    ASSERT_TRUE(finished(w));
    ASSERT_EQ(server.messages().size(), 1);

    // Needs python3 on the path. The script prints the subject, a line for each part with its type
    // and file name, then the bodies and attachments. A part without a file name leaves the
    // trailing blank seen in the expected lines.
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral(
                      "import sys, email, email.policy\n"
                      "m = email.message_from_bytes(sys.stdin.buffer.read(), "
                      "policy=email.policy.default)\n"
                      "print(m['subject'])\n"
                      "for p in m.walk():\n"
                      "    print(p.get_content_type(), p.get_filename() or '')\n"
                      "print(m.get_body(('plain',)).get_content().strip())\n"
                      "print(m.get_body(('html',)).get_content().strip())\n"
                      "for a in m.iter_attachments(): print(a.get_content().decode().strip())\n")});
    python.write(server.messages().first().data);
    // The script reads to the end of its input; without this close it would wait for more and
    // waitForFinished would time out.
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished());
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split('\n');
    EXPECT_EQ(lines.mid(0, 5), QStringList({"Café balance", "multipart/mixed ",
                                            "multipart/alternative ", "text/plain ", "text/html "}))
        << lines.join('\n').toStdString();
    // walk() goes depth first: two containers, their two texts, then the attachment. With the
    // subject ahead of them that is index 5.
    EXPECT_EQ(lines.value(5), QStringLiteral("application/pdf menu.txt"));
    EXPECT_TRUE(lines.contains(QStringLiteral("You owe 1.50 & more.")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Pizza Friday")));
}

// Only the template's markers are taken out of the plain-text part: a student's own "<b>"
// stays in it, and the HTML part shows it escaped.
TEST_F(EmailSendTest, TheStudentsOwnMarkupStaysTextInBothParts)
{
    SmtpTestServer server;
    server.requireLogin(QStringLiteral("office"), kPassword);
    ASSERT_TRUE(server.start());
    connectTo(server);
    // Added before recipients, which finds account 101 and leaves it alone. The row is still
    // handed over as "Ann1 Lee", so the name in the mail comes from the account and not from the
    // list.
    addAccount(101, QStringLiteral("<b>Al</b> <i>x</i>"), QStringLiteral("Lee"),
               QStringLiteral("1.5"));
    EmailWizard* w = recipients(1);
    prompts->onMessage(QStringLiteral("All emails should have been sent!"));
    w->SendEmail->click();
    ASSERT_TRUE(finished(w));
    ASSERT_EQ(server.messages().size(), 1);
    const QByteArray data = server.messages().first().data;
    // The markers round the balance are gone and the student's remain, so markers must be taken
    // out before the fields are filled in; the other way round both would vanish.
    EXPECT_TRUE(data.contains("Dear <b>Al</b> <i>x</i>\r\n\r\nYou owe 1.50 & more.\r\n"))
        << data.toStdString();
    EXPECT_TRUE(data.contains("Dear &lt;b&gt;Al&lt;/b&gt; &lt;i&gt;x&lt;/i&gt;</p>"))
        << data.toStdString();
}

} // namespace
