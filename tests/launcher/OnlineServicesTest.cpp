// The launcher's online services: the payment count on its own thread and connection, the
// upload file and the web-service pages, the FTP upload and the data-file mail.

#include "store/StoreFixture.h"
#include "support/HttpsTestServer.h"
#include "support/SmtpTestServer.h"

#include "common/Dates.h"
#include "launcher/About.h"
#include "mail/UploadCURL.h"
#include "tools/SIPPayments.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

// A heading line, then one payment a line with tabs between the fields. The second field is the
// student and the fourth the payment's reference, which the count compares with the history: with
// P-1 already recorded, three payments leave two new ones.
const QByteArray kReply = "Payments\r\n"
                          "12345\t101\tx\tP-1\tx\tLee, Ann\tx\t20.00\tx\tx\t2026-12-17\r\n"
                          "12346\t102\tx\tP-2\tx\tKim, Bo\tx\t5.00\tx\tx\t2026-12-17\r\n"
                          "12347\t103\tx\tP-3\tx\tFox, Al\tx\t2.00\tx\tx\t2026-12-17\r\n";

class OnlineServicesTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // A fixed clock makes the date limit of the upload file predictable. TearDown() must
        // remove it again, or later tests would run on this date.
        Dates::setClock([] { return QDateTime(QDate(2026, 12, 17), QTime(14, 30, 12)); });
        app().MerchantID = QStringLiteral("4411");
        app().MerchantCode = QStringLiteral("c0de");
        app().KZPName = QStringLiteral("oakhill");
        app().KZPURL = QStringLiteral("https://kzp.example.org");
    }
    void TearDown() override
    {
        Dates::setClock({});
        StoreFixture::TearDown();
    }

    // Call it after the service has started, because the port is taken from the running server.
    // The authorities file lets the client verify the certificate of the test server.
    void useService(const HttpsTestServer& service)
    {
        app().Installation.sipHost = QStringLiteral("localhost:") + QString::number(service.port());
        app().Installation.sipCertificateAuthorities = service.caFile();
    }

    // Starts the count as the start timer does and waits for its end.
    qint64 count()
    {
        About& about = *About::instance();
        about.SIPLoadButton_Action();
        // SIPCount belongs to the worker until the thread has ended, so it is read after the wait.
        // wait() also returns true for a thread that is not running, which covers the case where a
        // held lock keeps the query from being made.
        EXPECT_TRUE(about.SIPThread->wait(20000));
        return about.SIPCount;
    }

    static QString fragmentOf(const QString& url)
    {
        // Takes everything after the first '#' and decodes it from Base64, so that tests can
        // compare the readable command.
        return QString::fromUtf8(QByteArray::fromBase64(url.section('#', 1).toLatin1()));
    }
};

TEST_F(OnlineServicesTest, TheCountRunsOnItsOwnConnectionAndCountsOnlyNewPayments)
{
    HttpsTestServer service;
    service.answer(200, kReply);
    ASSERT_TRUE(service.start());
    useService(service);
    addHistory(101, QStringLiteral("D"), QStringLiteral("20.00"), QStringLiteral("2026-12-16"), {},
               QStringLiteral("P-1"));
    EXPECT_EQ(count(), 2);
    ASSERT_EQ(service.requests().size(), 1);
    EXPECT_TRUE(service.requests()[0].body.startsWith("Merchant_ID=4411&Merchant_Code=c0de"));

    // While the interface posts (its transaction open), the count reads what is committed
    // and the posting goes on undisturbed.
    exec(QStringLiteral("BEGIN"));
    addHistory(102, QStringLiteral("D"), QStringLiteral("5.00"), QStringLiteral("2026-12-17"), {},
               QStringLiteral("P-2"));
    EXPECT_EQ(count(), 2);
    exec(QStringLiteral("COMMIT"));
    EXPECT_EQ(count(), 1);

    // The display carries the number to the button.
    About::instance()->SIPBtnUpdate_Action();
    EXPECT_EQ(About::instance()->SIPBtn->text(), QStringLiteral("SIP Deposits: 1"));

    // Under a held posting lock nothing is asked; a failed query counts nothing.
    holdPostingLock();
    EXPECT_EQ(count(), 0);
    // Three requests came from the three counts above. A fourth would mean that the service was
    // asked despite the lock.
    EXPECT_EQ(service.requests().size(), 3);
    // Removes the lock's row, so that the zero below comes from the failed reply and not from the
    // lock.
    exec(QStringLiteral("Delete from Students where ID = -1"));
    // The body is the same valid list as before, so a count that ignored the status would find
    // payments in it and fail.
    service.answer(503, kReply);
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(prompts->messages.isEmpty());
}

TEST_F(OnlineServicesTest, TheUploadFileHoldsTheAccountsAndOpensTheUploadPage)
{
    // The quotes in the names and the address would break any copying that pastes values into SQL
    // text.
    addStudent(7, QStringLiteral("Maximiliana-Rosa O'Brien"), QStringLiteral("D'Arcy"),
               QStringLiteral("O'Neil"), QStringLiteral("12.5"), 3);
    // The blank inside the PIN must be gone in the upload, which expects 1234.
    exec(QStringLiteral("Update Students set Pin = '12 34', Address = ? where ID = 7"),
         {QStringLiteral("1 Elm's Road")});
    // A row with ID -1 is no account and must not reach the upload; the check on Students below
    // expects student 7 alone.
    exec(QStringLiteral("Insert into Students (ID, Track) values (-1, 0)"));
    // Each value tests one conversion: FamilyID '3.7' becomes 3, the PIN ' 9 9' becomes 99 and the
    // amount 40 becomes 40.0. Dep_Total arrives empty and the private note as NULL.
    exec(QStringLiteral("Insert into Families (FamilyID, First, Last, Address, FamilyPIN, "
                        "Family_Amt, Dep_Total, Note) values ('3.7', 'Pat', 'Lee', ?, ' 9 9', "
                        "40, '100', 'private')"),
         {QStringLiteral("1 Elm's Road")});
    // Of these four preferences just number 1 may be uploaded. The encrypted values and the code
    // under 411 have to stay behind.
    exec(QStringLiteral("Insert into Prefs (PNumber, PValue) values ('1', 'Oak Hill'), "
                        "('351', 'aes256gcm:abc'), ('411', 'plain code'), ('7', 'aes256gcm:x')"));
    // Thirty days before the clock's 17 December, and the day after.
    const QString since = QStringLiteral("2026-11-17");
    const QString after = QStringLiteral("2026-11-18");
    // The limit day itself is left out: the meal of 17 November must not appear, while the deposit
    // of the 18th must.
    addHistory(7, QStringLiteral("L"), QStringLiteral("2.50"), since);
    addHistory(7, QStringLiteral("D"), QStringLiteral("5.00"), after);
    // The 19th character of the first name is a quote: cut after it, it stays as it is. A
    // record a window has loaded stays as it was.
    app().ID = QStringLiteral("55");
    app().FamLast = QStringLiteral("Loaded");

    About::instance()->UploadBtn_Action();
    ASSERT_EQ(prompts->urls.size(), 1);
    EXPECT_EQ(fragmentOf(prompts->urls[0]), QStringLiteral("UPLoakhill"));
    EXPECT_TRUE(prompts->urls[0].startsWith(QStringLiteral("https://kzp.example.org/KZP/#")));
    // Building the file reads many students and families, but must not go through the fields of
    // the record that a window is editing.
    EXPECT_EQ(app().ID, QStringLiteral("55"));
    EXPECT_EQ(app().FamLast, QStringLiteral("Loaded"));

    const auto upload = connectTo(QStringLiteral("oakhill.kvb"));
    const auto rows = [&](const QString& sql) {
        QStringList values;
        const auto set = upload->select(sql);
        EXPECT_TRUE(set) << sql.toStdString();
        for (set->moveFirst(); set && !set->eof(); set->moveNext())
            values << set->text(0);
        return values;
    };
    // In SQLite one NULL makes the whole joined text NULL. Track is therefore read through
    // typeof(), and the next query uses quote() for the columns that may be empty or NULL.
    EXPECT_EQ(rows(QStringLiteral("SELECT ID || '|' || First || '|' || Last || '|' || Address "
                                  "|| '|' || Teacher || '|' || Balance || '|' || Pin || '|' || "
                                  "typeof(Track) FROM Students")),
              QStringList({"7|Maximiliana-Rosa O'|D'Arcy|1 Elm's Road|O'Neil|12.5|1234|null"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT FamilyID || '|' || Address || '|' || FamilyPIN || '|' "
                                  "|| Family_Amt || '|' || quote(Dep_Total) || '|' || "
                                  "quote(Note) FROM Families")),
              QStringList({"3|1 Elm's Road|99|40.0|''|NULL"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT PNumber FROM Prefs")), QStringList({"1"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT TransDate FROM History")), QStringList({after}));
    // Masks out all but the read rights of group and others. Both must be off, because the file
    // holds names, addresses and PINs.
    EXPECT_EQ(QFileInfo(programFile(QStringLiteral("oakhill.kvb"))).permissions() &
                  (QFile::ReadGroup | QFile::ReadOther),
              0);

    // Access KZP opens the school's own page.
    About::instance()->LaunchKZP_Action();
    // value(1) gives an empty string if no second page was opened, so the test fails here instead
    // of stopping on an index out of range.
    EXPECT_EQ(fragmentOf(prompts->urls.value(1)), QStringLiteral("oakhill"));
}

TEST_F(OnlineServicesTest, AFailedUploadFileLeavesNoFileAndOpensNoPage)
{
    addStudent(7, QStringLiteral("Ann"), QStringLiteral("Lee"));
    const QString file = store().CreateDataFile(QStringLiteral("UPLOAD"));
    ASSERT_FALSE(file.isEmpty());
    // The trigger makes the first student insert fail, after the file and its tables already
    // exist. CreateUploadFile() then has a half-made file to remove.
    ASSERT_TRUE(connectTo(QStringLiteral("oakhill.kvb"))
                    ->execute(QStringLiteral("CREATE TRIGGER full BEFORE INSERT ON Students "
                                             "BEGIN SELECT RAISE(ABORT, 'disk full'); END")));
    prompts->onMessage();
    EXPECT_FALSE(store().CreateUploadFile(file));
    EXPECT_FALSE(QFileInfo::exists(file));

    // A name that would reach outside the program folder makes no file at all.
    app().KZPName = QStringLiteral("../oakhill");
    prompts->onMessage();
    About::instance()->UploadBtn_Action();
    EXPECT_TRUE(prompts->urls.isEmpty());
    EXPECT_TRUE(prompts->messages.last().contains(QStringLiteral("No upload file was made")));
}

TEST_F(OnlineServicesTest, DoUploadNeedsAFileAndOffersTheUploaderWhenItFails)
{
    // False means that there was no file to send. The calls below return true although their
    // uploads fail, so the result must not be read as a successful upload.
    EXPECT_FALSE(About::instance()->DoUpload(QString(), QStringLiteral("ftp://127.0.0.1/")));
    const QString file = programFile(QStringLiteral("oakhill.kvb"));
    QFile made(file);
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    made.write("data");
    made.close();

    // No upload login: nothing goes out.
    prompts->onQuestion(Prompt::Choice::Default);
    EXPECT_TRUE(About::instance()->DoUpload(file, QStringLiteral("ftp://127.0.0.1/")));
    EXPECT_TRUE(prompts->questions.back().message.startsWith(
        QStringLiteral("Upload did not happen.\r\rError: 67\r")));
    EXPECT_EQ(fragmentOf(prompts->urls.value(0)), QStringLiteral("UPLoakhill"));

    // A server that is not there: the error, the file kept, no page on No.
    app().Installation.uploadUser = QStringLiteral("school");
    app().Installation.uploadPassword = QStringLiteral("pw");
    prompts->onQuestion(Prompt::Choice::Alternate);
    // Nothing is expected to listen on port 1 of this machine, so the connection fails quickly and
    // without a network. The page count stays at one, from the first case.
    EXPECT_TRUE(About::instance()->DoUpload(file, QStringLiteral("ftp://127.0.0.1:1/")));
    EXPECT_EQ(prompts->urls.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(file));
}

TEST_F(OnlineServicesTest, TheDataFileMailGoesOverTlsAndTheLogHoldsNoCredential)
{
    // No mail settings have been made yet, so the call must say so and return false before it
    // connects to anything.
    prompts->onMessage();
    EXPECT_FALSE(About::instance()->Email(programFile(QStringLiteral("QZD2011.kvb"))));

    SmtpTestServer server(SmtpTestServer::Security::StartTls);
    server.requireLogin(QStringLiteral("office"), QStringLiteral("s3cret-pass"));
    ASSERT_TRUE(server.start());
    app().smptServer = QStringLiteral("127.0.0.1");
    app().port = QString::number(server.port());
    app().UserName = QStringLiteral("office");
    app().Password = QStringLiteral("s3cret-pass");
    app().SchoolName = QStringLiteral("Oak Hill");
    app().Installation.mailCertificateAuthorities = server.caFile();
    app().Installation.dataMailAddress = QStringLiteral("data@maker.example.org");

    prompts->onMessage(QStringLiteral("Datafile has been sent to Ostrel."));
    // True means that sending has started. The outcome is announced later by a message, which is
    // why the test queues that message first and then waits until none is pending.
    ASSERT_TRUE(About::instance()->Email(programFile(QStringLiteral("QZD2011.kvb"))));
    ASSERT_TRUE(server.waitForMessages(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompts->pending() == 0; }, 60000));
    const SmtpTestServer::Received got = server.messages().first();
    EXPECT_TRUE(got.tls);
    EXPECT_EQ(got.header("Subject"), "Oak Hill--DataFile");
    EXPECT_EQ(got.to, QStringList{QStringLiteral("data@maker.example.org")});
    QFile data(programFile(QStringLiteral("QZD2011.kvb")));
    ASSERT_TRUE(data.open(QIODevice::ReadOnly));
    QByteArray body = got.body();
    // Mail wraps Base64 into lines, so the breaks are removed before comparing. The first 2000
    // characters stand for the first 1500 bytes of the data file.
    body.replace("\r\n", "");
    EXPECT_TRUE(body.contains(data.readAll().toBase64().left(2000)));

    QFile log(UploadCURL::logPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray trace = log.readAll();
    EXPECT_FALSE(trace.contains("s3cret-pass"));
    // A PLAIN login sends a zero byte, the user, another zero byte and the password, all in
    // Base64. The length of 19 (1 + 6 + 1 + 11) is given because the zero bytes would otherwise
    // end the text at once.
    EXPECT_FALSE(trace.contains(QByteArray("\0office\0s3cret-pass", 19).toBase64()));

    // The server typed with its port is reached; a refused login is said in words.
    app().smptServer = QStringLiteral("localhost:%1").arg(server.port());
    app().port = QStringLiteral("2");
    app().Password = QStringLiteral("wrong");
    prompts->onMessage(QStringLiteral("Error: 67\r Datafile not sent to Ostrel.\r\rThe mail "
                                      "server refused the login: check the User Name and "
                                      "Password.\rServer reply: 535 5.7.8 Authentication "
                                      "credentials invalid"));
    // This returns true even though the login will be refused, since the refusal is known only
    // once the server has answered.
    ASSERT_TRUE(About::instance()->Email(programFile(QStringLiteral("QZD2011.kvb"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompts->pending() == 0; }, 20000));
    // Still the one message from the first sending: the refused login delivered nothing.
    EXPECT_EQ(server.messages().size(), 1);
}

} // namespace
