// The exchange with the online payment service: the query it is sent, the lines it picks from
// a reply, and the form POST against a small real HTTPS server.

#include "support/HttpsTestServer.h"
#include "support/PlatewellTest.h"

#include "tools/SIPPayments.h"

#include <QElapsedTimer>

namespace {

using SIPPayments::Selection;

// The tests share one process, and the service's time-out and reply bound are set through free
// functions, so a value one test sets would still hold in the next.
class SIPPaymentsTest : public PlatewellTest {
protected:
    void TearDown() override
    {
        // Runs also when an ASSERT ends a test early, so the one-second time-out of the last test
        // cannot carry over.
        SIPPayments::setTimeout(60);
        PlatewellTest::TearDown();
    }
};

TEST_F(SIPPaymentsTest, TheQueryAsksFromTheLastImportOrThirtyDaysBack)
{
    // With no usable last import the start is today less thirty days: from 2022-03-05, five days
    // reach 28 February and 25 more give 2022-02-03. A usable one gives its date part alone,
    // without the time.
    struct Case {
        const char* sipLast;
        QDate today;
        const char* start;
    } const cases[] = {
        {"", QDate(2022, 3, 5), "2022-02-03"},
        {"", QDate(2022, 1, 10), "2021-12-11"},
        {"2022-04-01 13:45:10", QDate(2022, 4, 7), "2022-04-01"},
        {"2022-04-01", QDate(2022, 4, 7), "2022-04-01"},
        // No date: the thirty days, not a text sent on to the service.
        {"yesterday&x=1", QDate(2022, 3, 15), "2022-02-13"},
        {"2022-13-40 10:00", QDate(2022, 3, 15), "2022-02-13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sipLast);
        EXPECT_EQ(SIPPayments::startDate(QLatin1String(c.sipLast), c.today),
                  QLatin1String(c.start));
    }
    // Three asterisks part the address from the form fields; send() posts what follows them as the
    // body. The values are percent-encoded, so the "&" and "=" in this merchant code cannot start
    // a field of their own.
    EXPECT_EQ(SIPPayments::query(QStringLiteral("pay.example.org"), QStringLiteral("4411"),
                                 QStringLiteral("a&b=c d"), QString(), QDate(2022, 3, 5)),
              QStringLiteral("https://pay.example.org/sip/cart/epay_payments.php***Merchant_ID=4411"
                             "&Merchant_Code=a%26b%3Dc%20d&Category=Lunch%20Money"
                             "&StartDate=2022-02-03&EndDate=2022-03-05"));
}

TEST_F(SIPPaymentsTest, PaymentLinesAndAccounts)
{
    // A payment line begins with a number of at least five digits whose first is not zero; a tab
    // after it is not required. Headings and blank lines fail this and are passed over.
    for (const char* line : {"12345\t", "2345678\tx", "10000"})
        EXPECT_TRUE(SIPPayments::isPaymentLine(QLatin1String(line))) << line;
    for (const char* line : {"9999\t", "01234\t", "09999", "Date\tAccount", ""})
        EXPECT_FALSE(SIPPayments::isPaymentLine(QLatin1String(line))) << line;
    // An account is a number above zero, with or without one leading F of either case. Blanks are
    // not trimmed, and a sign or a decimal point fails.
    for (const char* account : {"123", "F123", "f7", "F57"})
        EXPECT_TRUE(SIPPayments::accountPasses(QLatin1String(account))) << account;
    for (const char* account : {"0", "F", "F0", "", "12a", "1F2", "F-3", "1.5", " 12"})
        EXPECT_FALSE(SIPPayments::accountPasses(QLatin1String(account))) << account;
}

TEST_F(SIPPaymentsTest, TheNewPaymentsOfAReply)
{
    // Counted from 0, the tab-separated columns used are 1 account, 3 payment ID, 5 name, 7 amount
    // and 10 date. P-1 comes twice, and the last line has no line break.
    const QString reply =
        QStringLiteral("Payments for 4411\r\n"
                       "\r\n"
                       "12345\t101\tx\tP-1\tx\tLee, Ann\tx\t20.00\tx\tx\t2022-04-07\r\n"
                       "12346\tF57\tx\tP-2\tx\tKim family\tx\t5.5\tx\tx\t2022-04-07\r\n"
                       "12347\t102\tx\tP-old\tx\tPosted\tx\t3.00\tx\tx\t2022-04-01\r\n"
                       "12345\t101\tx\tP-1\tx\tLee, Ann\tx\t20.00\tx\tx\t2022-04-07\r\n"
                       "12348\tF\tx\tP-3\tx\tNo account\tx\t1.00\r\n"
                       "12349\t103\tx\tP-4\tx\tZero\tx\t0.00\tx\tx\t2022-04-07\r\n"
                       "12350\t104\tx\tP-5\tx\tOdd\tx\t$1,0\tx\tx\t2022-04-07\r\n"
                       "12351\t105\tx\tP-6\tx\tLast\tx\t7\tx\tx\t2022-04-08");
    QStringList asked;
    // The callback answers whether a payment is already posted; true leaves it out. It also
    // records the IDs, to show the order and number of the lookups.
    const Selection found = SIPPayments::select(reply, [&asked](const QString& id) {
        asked << id;
        return id == QLatin1String("P-old");
    });
    QStringList rows;
    for (const auto& p : found.payments)
        rows << QStringList{p.account, p.id, p.name, p.amount, p.date}.join('|');
    // Amounts stay as the text received, so 5.5 is not padded to 5.50. P-old is already posted,
    // and P-3 falls out because "F" alone is no account.
    EXPECT_EQ(rows,
              QStringList({"101|P-1|Lee, Ann|20.00|2022-04-07", "F57|P-2|Kim family|5.5|2022-04-07",
                           "105|P-6|Last|7|2022-04-08"}));
    // A zero or unreadable amount is not dropped silently: it is reported as account, ID and the
    // amount as received.
    EXPECT_EQ(found.badAmounts, QStringList({"103 P-4 0.00", "104 P-5 $1,0"}));
    // Each payment is looked up once, before its account is tested.
    EXPECT_EQ(asked, QStringList({"P-1", "P-2", "P-old", "P-3", "P-4", "P-5", "P-6"}));
}

TEST_F(SIPPaymentsTest, TheQueryIsAFormPostOverACheckedConnection)
{
    HttpsTestServer service;
    service.answer(200, "12345\t101\tx\tP-1\n");
    ASSERT_TRUE(service.start());
    const QString host = QStringLiteral("localhost:") + QString::number(service.port());
    const QString query = SIPPayments::query(host, QStringLiteral("4411"), QStringLiteral("c0de"),
                                             QString(), QDate(2022, 3, 5));

    // The server's own CA file lets the client check its certificate.
    SIPPayments::Exchange got = SIPPayments::send(query, service.caFile());
    EXPECT_TRUE(got.ok) << got.failure.toStdString();
    EXPECT_EQ(got.reply, QStringLiteral("12345\t101\tx\tP-1\n"));
    // An ASSERT, since first() must not be called on an empty list.
    ASSERT_EQ(service.requests().size(), 1);
    const HttpsTestServer::Request request = service.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/sip/cart/epay_payments.php");
    EXPECT_EQ(request.contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(request.body, "Merchant_ID=4411&Merchant_Code=c0de&Category=Lunch%20Money"
                            "&StartDate=2022-02-03&EndDate=2022-03-05");

    // An error page is a failure, not an empty list.
    service.answer(500, "12345\t101\tx\tP-1\n");
    // The body is the same good payment line as before, so the status alone makes this fail.
    got = SIPPayments::send(query, service.caFile());
    EXPECT_FALSE(got.ok);
    EXPECT_TRUE(got.failure.contains(QStringLiteral("500")));

    // An answer past the bound is refused, and not read on.
    service.answer(200, QByteArray(64 * 1024, '9'));
    // The bound outlasts the call, so it is set just for this send: 64 KiB of answer against 16
    // KiB allowed.
    SIPPayments::setReplyLimit(16 * 1024);
    got = SIPPayments::send(query, service.caFile());
    SIPPayments::setReplyLimit(0);
    EXPECT_FALSE(got.ok);
    EXPECT_TRUE(got.reply.isEmpty());
    EXPECT_TRUE(got.failure.startsWith(
        QStringLiteral("The payment service's answer was larger than any list of payments")))
        << got.failure.toStdString();
    service.answer(500, "12345\t101\tx\tP-1\n");

    // A server whose certificate the client cannot check gets nothing.
    got = SIPPayments::send(query, QString());
    EXPECT_FALSE(got.ok);
    // The three are the sends before this one. The count is the real proof, as the 500 set above
    // would make ok false even if the request had arrived.
    EXPECT_EQ(service.requests().size(), 3);

    // A service that never answers ends in the time-out.
    service.hang(true);
    SIPPayments::setTimeout(1);
    QElapsedTimer clock;
    clock.start();
    got = SIPPayments::send(query, service.caFile());
    EXPECT_FALSE(got.ok);
    EXPECT_TRUE(got.failure.contains(QStringLiteral("could not be reached")));
    // Ten seconds leave room for a slow machine, yet a send that ignored the one-second setting
    // and waited the usual 60 would fail.
    EXPECT_LT(clock.elapsed(), 10000);
}

} // namespace
