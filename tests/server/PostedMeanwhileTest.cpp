// A school's entry (or deposit) reaches the server and is stored, but the answer is lost on
// the way back: the link between the school and the server fails after the request has left.
// The office, still connected, posts the report meanwhile. Once the link is back, the school
// writes its entry again, as it must for one it does not know to be stored: it is stored
// nothing more, the next posting charges nothing twice, and the school says it was saved.

#include "CuedClient.h"
#include "Relay.h"
#include "StationFixture.h"

#include "accounts/AccountWindows.h"
#include "accounts/Deposit.h"
#include "app/WorkWindows.h"
#include "common/PlatformControls.h"
#include "common/RegisterControls.h"
#include "common/SortableListbox.h"
#include "common/WaitNotice.h"
#include "reports/DepositReport.h"
#include "reports/MealReport.h"
#include "reports/ReportWindows.h"
#include "support/ReadingResponder.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <algorithm>
#include <optional>

namespace {

// The school's wait for an answer once its link fails, lowered from its five seconds so the
// test stays short; before and after, as long as a loaded machine needs.
constexpr int kWaitMs = 1000;
constexpr int kGoingOnMs = 30000;

class PostedMeanwhileTest : public StationFixture {
protected:
    void SetUp() override
    {
        StationFixture::SetUp();
        registerAtLunch();
        AccountWindows::provide();
        ReportWindows::provide();
        // The school's client as the program makes it, with the test's cue in front.
        m_school.emplace(kWaitMs / 1000.0, QStringLiteral("school/1"));
        server = std::make_unique<TestServer>();
        ASSERT_TRUE(server->start());
        relay = std::make_unique<Relay>(server->port);
        ASSERT_NE(relay->port, 0);
        // The school reaches the server through its own link.
        ASSERT_NO_FATAL_FAILURE(openOn(*server, {}, relay->port));
        app().SetExternals();
        ASSERT_NO_FATAL_FAILURE(addPricesAndTwoStudents(*store().RBData));
        // The office: a station of its own, straight to the server.
        office = std::make_unique<KVB>();
        office->RBData = server->client();
        check = server->client();
        said.emplace();
    }
    void TearDown() override
    {
        said.reset();
        relay->setMode(Relay::Mode::Pass);
        WorkWindows::clear();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app().Event_Close();
        m_school.reset();
        StationFixture::TearDown();
    }

    // From before the statement that begins so on, the server's answers to the school are
    // lost, and the school waits for them only a short while.
    void loseAnswersFrom(const QString& statement)
    {
        m_school->client->cue(statement, 1, [this] {
            waits(kWaitMs);
            relay->setMode(Relay::Mode::DropAnswers);
        });
    }
    // The school's link is back.
    void linkBack()
    {
        relay->setMode(Relay::Mode::Pass);
        waits(TestServer::kPatientMs);
    }
    void waits(int ms) { m_school->waits(ms); }

    // The office posts a meal or deposit report on its own station, as it does from its
    // launcher, while the school's windows stay as they are.
    void officePosts(bool meals)
    {
        std::swap(app().RDB, office);
        postReport(meals);
        std::swap(app().RDB, office);
    }

    QString value(const QString& sql)
    {
        const auto rows = check->select(sql);
        return rows && rows->rowCount() > 0 ? rows->text(0) : QStringLiteral("unreadable");
    }
    // How many times each account was charged or credited: "id:count", by account.
    QString history()
    {
        return value(QStringLiteral("SELECT group_concat(HistoryID || ':' || n) FROM (SELECT "
                                    "HistoryID, count(*) AS n FROM History GROUP BY HistoryID "
                                    "ORDER BY HistoryID)"));
    }
    static void scan(Lunch& lunch, const QString& text)
    {
        lunch.EnterID->clear();
        QTest::keyClicks(lunch.EnterID, text);
        QTest::keyClick(lunch.EnterID, Qt::Key_Return);
        QTest::qWait(250);
    }

    std::unique_ptr<TestServer> server;
    std::unique_ptr<Relay> relay;
    std::unique_ptr<KVB> office;
    std::unique_ptr<ServerClient> check;
    std::optional<ReadingResponder> said;

private:
    std::optional<CuedStation> m_school;
};

// With a station whose clock runs a month ahead of the server's posting a lunch of its own
// meanwhile, or without: the keys of posted entries are dated and let go by the server's clock,
// so that station lets none go that the school still needs.
class PostedMeanwhileEntryTest : public PostedMeanwhileTest,
                                 public ::testing::WithParamInterface<bool> {};

TEST_P(PostedMeanwhileEntryTest, AnEntryWrittenAgainAfterTheOfficePostedItIsChargedOnce)
{
    const bool aheadPosts = GetParam();
    Lunch* lunch = openRegister();
    ASSERT_NE(lunch, nullptr);
    scan(*lunch, QStringLiteral("1001"));
    ASSERT_EQ(lunch->name->text(), QStringLiteral("Adams, Ann"));
    // The next scan commits the entry on screen; the scanned account's sums are the
    // statement its exchange waits for. The server stores the entry; its answer is lost.
    loseAnswersFrom(QStringLiteral("SELECT 0, m.MealID"));
    scan(*lunch, QStringLiteral("1003"));
    EXPECT_TRUE(lunch->Warning->text().contains(u"may be saved"))
        << lunch->Warning->text().toStdString();
    ASSERT_EQ(value(QStringLiteral("SELECT count(*) FROM Meal WHERE MealID = '1001'")),
              QStringLiteral("1"));

    officePosts(true);
    EXPECT_EQ(history(), QStringLiteral("1001:1"));
    ASSERT_EQ(value(QStringLiteral("SELECT count(*) FROM Meal")), QStringLiteral("0"));
    if (aheadPosts) {
        const QDateTime ahead = QDateTime::currentDateTime().addDays(31);
        Dates::setClock([ahead] { return ahead; });
        ASSERT_TRUE(office->AddMealRecord(QStringLiteral("L"), QStringLiteral("Meal"),
                                          QStringLiteral("1003"), QStringLiteral("Cole, Cal"), 1,
                                          Dates::sqlDateTime(ahead.addSecs(-3600)), 1, QString()));
        officePosts(true);
        ASSERT_EQ(history(), QStringLiteral("1001:1,1003:1"));
        registerAtLunch();
    }

    // Back: the school writes its entry again before it takes the next scan.
    linkBack();
    for (QDeadlineTimer going(kGoingOnMs);
         lunch->name->text() != QLatin1String("Cole, Cal") && !going.hasExpired();)
        scan(*lunch, QStringLiteral("1003"));
    ASSERT_EQ(lunch->name->text(), QStringLiteral("Cole, Cal"));
    EXPECT_TRUE(lunch->Warning->text().contains(u"Saved once: the entry of Adams, Ann (1001)"))
        << lunch->Warning->text().toStdString();
    lunch->Save->click();
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(MealID) FROM Meal")),
              QStringLiteral("1003"));

    officePosts(true);
    EXPECT_EQ(history(), aheadPosts ? QStringLiteral("1001:1,1003:2")
                                    : QStringLiteral("1001:1,1003:1"));
    EXPECT_EQ(value(QStringLiteral("SELECT printf('%.2f', Balance) FROM Students WHERE ID = "
                                   "1001")),
              QStringLiteral("17.25"));
    EXPECT_FALSE(said->quitCode.has_value());
}

INSTANTIATE_TEST_SUITE_P(AStationAMonthAheadPostsMeanwhile, PostedMeanwhileEntryTest,
                         ::testing::Bool());

TEST_F(PostedMeanwhileTest, ADepositAcceptedAgainAfterTheOfficePostedItIsCreditedOnce)
{
    app()._DataEntryDeposit_Action();
    auto* deposit = qobject_cast<Deposit*>(WorkWindows::existing(QStringLiteral("Deposit")));
    ASSERT_NE(deposit, nullptr);
    deposit->IDNumber->setFocus();
    typeKeys(deposit->IDNumber, QStringLiteral("1001"));
    pressKey(deposit->IDNumber, Qt::Key_Tab);
    deposit->DepositAmount->setFocus();
    typeKeys(deposit->DepositAmount, QStringLiteral("7.50"));
    // The deposit's row is stored; the answer to its commit is lost.
    loseAnswersFrom(QStringLiteral("COMMIT"));
    deposit->Accept->click();
    QTest::qWait(250);
    ASSERT_FALSE(deposit->DepositAmount->text().isEmpty());
    ASSERT_EQ(value(QStringLiteral("SELECT count(*) FROM Meal WHERE MealID = '1001'")),
              QStringLiteral("1"));

    officePosts(false);
    EXPECT_EQ(history(), QStringLiteral("1001:1"));
    ASSERT_EQ(value(QStringLiteral("SELECT count(*) FROM Meal")), QStringLiteral("0"));

    linkBack();
    for (QDeadlineTimer going(kGoingOnMs);
         !deposit->DepositAmount->text().isEmpty() && !going.hasExpired();) {
        deposit->Accept->click();
        QTest::qWait(250);
    }
    EXPECT_TRUE(deposit->DepositAmount->text().isEmpty());
    // Saved, and posted already: not among the pending deposits.
    EXPECT_EQ(deposit->ListDeposit->ListCount(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Meal")), QStringLiteral("0"));
    deposit->close();

    officePosts(false);
    EXPECT_EQ(history(), QStringLiteral("1001:1"));
    EXPECT_EQ(value(QStringLiteral("SELECT printf('%.2f', Balance) FROM Students WHERE ID = "
                                   "1001")),
              QStringLiteral("27.50"));
    EXPECT_FALSE(said->quitCode.has_value());
}

// A deposit whose answer was lost stays in the window's fields, in doubt, until it is written
// again. What the cashier does next with the fields is never dropped: another account's
// deposit typed in is stored after it, a changed amount is refused in words, and a deposit the
// office deleted meanwhile (Clear Deposit) is said to be deleted, not posted.
class DepositInDoubtTest : public PostedMeanwhileTest {
protected:
    // The window, with 7.00 for 1001 accepted and its answer lost; listedBefore: 3.00 for 1003
    // saved and listed before it.
    Deposit* depositInDoubt(bool listedBefore = false)
    {
        app()._DataEntryDeposit_Action();
        auto* deposit = qobject_cast<Deposit*>(WorkWindows::existing(QStringLiteral("Deposit")));
        EXPECT_NE(deposit, nullptr);
        if (!deposit)
            return nullptr;
        if (listedBefore) {
            enter(*deposit, QStringLiteral("1003"), QStringLiteral("3.00"));
            deposit->Accept->click();
            EXPECT_EQ(deposit->ListDeposit->ListCount(), 1);
        }
        enter(*deposit, QStringLiteral("1001"), QStringLiteral("7.00"));
        // The deposit's row is stored; the answer to its commit is lost.
        loseAnswersFrom(QStringLiteral("COMMIT"));
        deposit->Accept->click();
        QTest::qWait(250);
        EXPECT_EQ(deposit->DepositAmount->text(), QStringLiteral("7.00"));
        return deposit;
    }
    // Types an account and an amount as the office does; the look-up shows the account.
    static void enter(Deposit& deposit, const QString& id, const QString& amount)
    {
        deposit.IDNumber->setFocus();
        deposit.IDNumber->selectAll();
        typeKeys(deposit.IDNumber, id);
        pressKey(deposit.IDNumber, Qt::Key_Tab);
        deposit.DepositAmount->setFocus();
        deposit.DepositAmount->selectAll();
        typeKeys(deposit.DepositAmount, amount);
    }
    // The link is back, and the school's station has reached the server again (past its
    // pause after a server it gave up on), as the office sees once a look-up answers.
    void reachedAgain()
    {
        linkBack();
        for (QDeadlineTimer going(kGoingOnMs);
             !store().RBData->select(QStringLiteral("SELECT 1")) && !going.hasExpired();)
            QTest::qWait(250);
    }
    QString pendingDeposits()
    {
        return value(QStringLiteral("SELECT ifnull(group_concat(MealID || ':' || MealAmt), '') "
                                    "FROM (SELECT MealID, MealAmt FROM Meal ORDER BY rowid)"));
    }
    QString balance()
    {
        return value(QStringLiteral("SELECT printf('%.2f', Balance) FROM Students WHERE ID = "
                                    "1001"));
    }
    bool saidIn(const QString& words) const
    {
        return std::any_of(said->boxes.begin(), said->boxes.end(),
                           [&words](const QString& box) { return box.contains(words); });
    }
};

TEST_F(DepositInDoubtTest, AnotherAccountsDepositTypedInIsStoredAfterIt)
{
    Deposit* deposit = depositInDoubt();
    ASSERT_NE(deposit, nullptr);
    reachedAgain();
    enter(*deposit, QStringLiteral("1003"), QStringLiteral("9.00"));
    ASSERT_TRUE(deposit->ShowDeposit->text().contains(u"Cole, Cal"));
    pressKey(deposit->DepositAmount, Qt::Key_Tab);
    pressKey(deposit->Reference, Qt::Key_Return);
    EXPECT_EQ(pendingDeposits(), QStringLiteral("1001:7.00,1003:9.00"));
    EXPECT_EQ(deposit->ListDeposit->ListCount(), 2);
    EXPECT_TRUE(deposit->DepositAmount->text().isEmpty());
    EXPECT_TRUE(deposit->ShowDeposit->text().contains(u"1001) is saved, once"))
        << deposit->ShowDeposit->text().toStdString();
}

TEST_F(DepositInDoubtTest, AChangedAmountIsRefusedInWordsAndKeptInTheFields)
{
    Deposit* deposit = depositInDoubt();
    ASSERT_NE(deposit, nullptr);
    reachedAgain();
    deposit->DepositAmount->setFocus();
    deposit->DepositAmount->selectAll();
    typeKeys(deposit->DepositAmount, QStringLiteral("70.00"));
    deposit->Accept->click();
    // The deposit first accepted is the one stored, once; the change is said, not dropped.
    EXPECT_EQ(pendingDeposits(), QStringLiteral("1001:7.00"));
    EXPECT_TRUE(saidIn(QStringLiteral("The change was not saved")))
        << said->boxes.join(u'|').toStdString();
    EXPECT_EQ(deposit->DepositAmount->text(), QStringLiteral("70.00"));
}

TEST_F(DepositInDoubtTest, ADepositTheOfficeClearedMeanwhileIsSaidToBeDeletedNotPosted)
{
    Deposit* deposit = depositInDoubt(true);
    ASSERT_NE(deposit, nullptr);
    ASSERT_EQ(pendingDeposits(), QStringLiteral("1003:3.00,1001:7.00"));
    // The office clears the pending deposits before the school accepts again.
    ASSERT_TRUE(office->MealDelete(QStringLiteral("D")));
    reachedAgain();
    deposit->Accept->click();
    EXPECT_TRUE(saidIn(QStringLiteral("it was not credited")))
        << said->boxes.join(u'|').toStdString();
    EXPECT_FALSE(saidIn(QStringLiteral("has posted it")));
    EXPECT_FALSE(deposit->ShowDeposit->text().contains(u"posted"));
    EXPECT_EQ(balance(), QStringLiteral("20.00"));
    // The list no longer shows the deposit saved before, which the office cleared too.
    EXPECT_EQ(deposit->ListDeposit->ListCount(), 0);
    EXPECT_EQ(deposit->DepositTotal->text(), QStringLiteral(".00"));
    // Still in the fields: accepted again, it is a new deposit, which the next run credits.
    EXPECT_EQ(deposit->DepositAmount->text(), QStringLiteral("7.00"));
    deposit->Accept->click();
    EXPECT_EQ(pendingDeposits(), QStringLiteral("1001:7.00"));
    deposit->close();
    officePosts(false);
    EXPECT_EQ(balance(), QStringLiteral("27.00"));
}

// Every answer is lost from the deposit's first statement on: nothing was stored, and the
// cashier is told so; the deposit stays in the fields and is stored once when accepted again.
TEST_F(DepositInDoubtTest, ADepositWhoseEveryAnswerIsLostIsSaidNotSavedAndStoredOnceLater)
{
    app()._DataEntryDeposit_Action();
    auto* deposit = qobject_cast<Deposit*>(WorkWindows::existing(QStringLiteral("Deposit")));
    ASSERT_NE(deposit, nullptr);
    enter(*deposit, QStringLiteral("1001"), QStringLiteral("7.00"));
    waits(kWaitMs);
    relay->setMode(Relay::Mode::DropAnswers);
    deposit->Accept->click();
    QTest::qWait(250);
    EXPECT_TRUE(saidIn(QStringLiteral("cannot be reached. The deposit was not saved")))
        << said->boxes.join(u'|').toStdString();
    EXPECT_EQ(deposit->DepositAmount->text(), QStringLiteral("7.00"));
    EXPECT_EQ(pendingDeposits(), QString());

    reachedAgain();
    for (QDeadlineTimer going(kGoingOnMs);
         !deposit->DepositAmount->text().isEmpty() && !going.hasExpired();) {
        deposit->Accept->click();
        QTest::qWait(250);
    }
    EXPECT_EQ(pendingDeposits(), QStringLiteral("1001:7.00"));
    EXPECT_EQ(deposit->ListDeposit->ListCount(), 1);
}

} // namespace
