// A register whose database server stops, or whose commit goes unanswered: it stays open,
// keeps the entry on screen, says so once, and stores every entry exactly once when the
// server is back.

#include "RegisterFixture.h"

#include "support/FlakyConnection.h"

namespace {

class RegisterOutageTest : public RegisterTest {
protected:
    void SetUp() override
    {
        RegisterTest::SetUp();
        server = FlakyConnection::installIn(store());
    }

    // The pending rows of one account.
    int rowsOf(const QString& id)
    {
        int n = 0;
        for (const MealRow& row : mealRows())
            n += row.id == id ? 1 : 0;
        return n;
    }

    FlakyConnection* server = nullptr;
};

TEST_F(RegisterOutageTest, AStoppedServerKeepsTheEntryAndStoresItOnceWhenBack)
{
    Lunch& lunch = open();
    enter(lunch, QStringLiteral("1001"));
    ASSERT_EQ(lunch.name->text(), QStringLiteral("Adams, Ann"));

    server->down();
    prompts->onMessage();
    enter(lunch, QStringLiteral("1003"));
    // One box, in plain words; the register stays and so does the entry on screen.
    ASSERT_EQ(prompts->messages.size(), 1) << prompts->messages.join(u'|').toStdString();
    EXPECT_TRUE(prompts->messages.at(0).contains(u"cannot be reached"));
    EXPECT_TRUE(prompts->messages.at(0).contains(u"The entry on screen is not saved yet"));
    EXPECT_TRUE(prompts->messages.at(0).contains(u"1003 was not taken"));
    EXPECT_FALSE(prompts->quitCode.has_value());
    EXPECT_EQ(Windows::find<Lunch>(), &lunch);
    EXPECT_EQ(lunch.ID->text(), QStringLiteral("1001"));
    EXPECT_EQ(lunch.Meals->text(), QStringLiteral("1"));

    // While it stays down each scan says so on the warning line only.
    enter(lunch, QStringLiteral("1003"));
    enter(lunch, QStringLiteral("Save"));
    lunch.Save->click();
    EXPECT_EQ(prompts->messages.size(), 1);
    EXPECT_TRUE(lunch.Warning->text().contains(u"Server cannot be reached"));
    EXPECT_EQ(lunch.ID->text(), QStringLiteral("1001"));

    server->up();
    EXPECT_EQ(rowsOf(QStringLiteral("1001")), 0);
    enter(lunch, QStringLiteral("1003"));
    EXPECT_EQ(lunch.name->text(), QStringLiteral("Cole, Cal"));
    lunch.Save->click();
    EXPECT_EQ(rowsOf(QStringLiteral("1001")), 1);
    EXPECT_EQ(rowsOf(QStringLiteral("1003")), 1);
    EXPECT_EQ(lunch.TotalEntries->text(), QStringLiteral("2"));
    // Said once more when the server goes away again.
    server->down();
    prompts->onMessage();
    enter(lunch, QStringLiteral("1001"));
    EXPECT_EQ(prompts->messages.size(), 2);
}

// The commit's answer is lost: the register finds out whether the rows were stored before it
// stores anything again, whether the server answers at once or only later.
TEST_F(RegisterOutageTest, ACommitWhoseAnswerWasLostIsNeverStoredTwice)
{
    struct Case {
        const char* name;
        bool ran;        // the commit was done before the answer was lost
        bool backAtOnce; // the server answers the register's check right away
        // The statement whose answer is lost: the commit, or the scanned account's pending
        // sums, which follow it in the same exchange and answer for it.
        const char* at = "COMMIT TRANSACTION RegisterEntry";
    };
    const char* const sums = "SELECT 0, m.MealID";
    for (const Case c :
         {Case{"done, server back later", true, false},
          Case{"done, server back at once", true, true}, Case{"not done", false, true},
          Case{"sums lost, server back later", true, false, sums},
          Case{"sums lost, server back at once", true, true, sums}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(
            connectTo(QStringLiteral("QZD2011.kvb"))->execute(QStringLiteral("DELETE FROM Meal")));
        Lunch& lunch = open();
        enter(lunch, QStringLiteral("1001"));
        server->breakAt(QLatin1String(c.at), c.ran, !c.backAtOnce);
        if (!c.backAtOnce || !c.ran)
            prompts->onMessage(); // the one box of the outage
        enter(lunch, QStringLiteral("1003"));
        if (c.ran && !c.backAtOnce) {
            EXPECT_TRUE(lunch.Warning->text().contains(u"Entry on screen may be saved"));
            EXPECT_EQ(lunch.ID->text(), QStringLiteral("1001"));
            // Nothing is done with the register until the server can tell.
            enter(lunch, QStringLiteral("1003"));
            EXPECT_EQ(lunch.ID->text(), QStringLiteral("1001"));
            server->up();
            enter(lunch, QStringLiteral("1003"));
        } else if (!c.ran) {
            EXPECT_EQ(lunch.ID->text(), QStringLiteral("1001"));
            enter(lunch, QStringLiteral("1003"));
        }
        EXPECT_EQ(lunch.name->text(), QStringLiteral("Cole, Cal"));
        lunch.Save->click();
        EXPECT_EQ(rowsOf(QStringLiteral("1001")), 1);
        EXPECT_EQ(rowsOf(QStringLiteral("1003")), 1);
        EXPECT_EQ(column(*lunch.BufferList, 0), (QStringList{"1003", "1001"}));
        EXPECT_FALSE(prompts->quitCode.has_value());
        EXPECT_EQ(prompts->pending(), 0);
        ASSERT_TRUE(lunch.close());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        prompts->messages.clear();
    }
}

// The pending sums that follow the entry's commit fail on their own: the entry is stored and
// listed, once, and the balance shown is read again, as it would have been.
TEST_F(RegisterOutageTest, SumsThatFailAfterTheCommitLeaveTheEntryStored)
{
    // The balance line after every scan.
    store().RBData->execute(QStringLiteral("UPDATE Prefs SET PValue = '1' WHERE PNumber = '338'"));
    Lunch& lunch = open();
    enter(lunch, QStringLiteral("1001"));
    EXPECT_EQ(lunch.efBal->text(), QStringLiteral("Account Balance = 17.25"));
    server->refuseAt(QStringLiteral("SELECT 0, m.MealID"), 1, QStringLiteral("disk I/O error"),
                     false);
    enter(lunch, QStringLiteral("1003"));
    EXPECT_EQ(lunch.name->text(), QStringLiteral("Cole, Cal"));
    EXPECT_EQ(lunch.efBal->text(), QStringLiteral("Account Balance = .00"));
    EXPECT_EQ(rowsOf(QStringLiteral("1001")), 1);
    EXPECT_EQ(column(*lunch.BufferList, 0), QStringList{"1001"});
    enter(lunch, QStringLiteral("1001"));
    // 20.00, less the lunch waiting and the one on screen.
    EXPECT_EQ(lunch.efBal->text(), QStringLiteral("Account Balance = 14.50"));
    lunch.Save->click();
    EXPECT_EQ(rowsOf(QStringLiteral("1001")), 2);
    EXPECT_EQ(rowsOf(QStringLiteral("1003")), 1);
    EXPECT_EQ(column(*lunch.BufferList, 0), (QStringList{"1001", "1003", "1001"}));
    EXPECT_EQ(prompts->pending(), 0);
    EXPECT_FALSE(prompts->quitCode.has_value());
}

} // namespace
