// The register's scan through the server: the scanned account's pending sum is read in the
// exchange that stores the entry before it, so a scan of an account of no family is two
// exchanges; the balance shown, a family's included, is the one the sums read after the entry
// give, and every entry is stored once.

#include "CountingClient.h"
#include "StationFixture.h"

#include "app/WorkWindows.h"
#include "common/PlatformControls.h"
#include "common/RegisterControls.h"
#include "common/SortableListbox.h"

#include <QApplication>

namespace {

class RegisterSumsTest : public StationFixture {
protected:
    void SetUp() override
    {
        StationFixture::SetUp();
        registerAtLunch();
        m_factory = KVB::serverFactory();
        KVB::serverFactory() = CountingClient::factory(station);
        ASSERT_NO_FATAL_FAILURE(openOn(server));
        DbConnection& db = *store().RBData;
        ASSERT_NO_FATAL_FAILURE(addPrices(db));
        for (const char* pref : {"INSERT INTO Prefs (PNumber, PValue) VALUES ('338', '1')",
                                 "INSERT INTO Prefs (PNumber, PValue) VALUES ('339', '1')"})
            ASSERT_TRUE(db.execute(QString::fromLatin1(pref)));
        app().CodeFamily = true; // as every start of the program sets it
        for (const auto& [id, first, last, family] :
             {std::tuple{1001, "Ann", "Adams", 0}, {1031, "Ida", "Irwin", 12},
              {1032, "Ike", "Irwin", 12}})
            ASSERT_TRUE(db.execute(
                QStringLiteral("INSERT INTO Students (ID, First, Last, Balance, Deposit_Total, "
                               "Status, Extra, Lunches, FamilyID) VALUES (?, ?, ?, 20, 0, 'P1', "
                               "'', 0, ?)"),
                {id, QString::fromLatin1(first), QString::fromLatin1(last), family}));
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO Families (FamilyID, Family_Amt, "
                                              "Students) VALUES (12, 30, '2:1031:1032:')")));
        ASSERT_TRUE(store().DepBulk(QStringLiteral("F12"), QStringLiteral("5.00"),
                                    QStringLiteral("Irwin")));
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO Students (ID, Track) VALUES (-1, 0)")));
    }
    void TearDown() override
    {
        WorkWindows::clear();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app().Event_Close();
        KVB::serverFactory() = m_factory;
        StationFixture::TearDown();
    }

    // Scans as a cashier does; answers the exchanges the scan had with the server.
    int scan(Lunch& lunch, const QString& text)
    {
        const int before = station->exchanges;
        lunch.EnterID->setText(text);
        lunch.ProcessIDField();
        return station->exchanges - before;
    }
    // The pending rows by kind and account, "kind id count".
    QStringList pending()
    {
        const auto rows = server.client()->select(QStringLiteral(
            "SELECT MealType || ' ' || MealID || ' ' || count(*) FROM Meal GROUP BY MealType, "
            "MealID ORDER BY MealType, MealID"));
        QStringList out;
        for (const auto& row : rows ? rows->rows() : std::vector<std::vector<QVariant>>())
            out << row.at(0).toString();
        return out;
    }

    TestServer server;
    CountingClient* station = nullptr;

private:
    KVB::ServerFactory m_factory;
};

TEST_F(RegisterSumsTest, AScanStoresTheEntryAndReadsTheBalanceInOneExchange)
{
    Lunch* lunch = openRegister();
    ASSERT_NE(lunch, nullptr);
    struct Step {
        const char* scan;
        const char* balance; // shown after the scan
        int exchanges;
    };
    // Ann, Ida and Ike have 20.00 each; Ida and Ike's family 30.00, with 5.00 deposited and
    // waiting; a lunch is 2.75.
    const Step steps[] = {
        // The first of a line: the look-up, the account's counter, its sums.
        {"1001", "Account Balance = 17.25", 3},
        // The family: 30.00 + 5.00 - 2.75 on screen. The look-up, the entry, the family and
        // its sums.
        {"1031", "Family Balance = 32.25", 4},
        // Ida's lunch, stored by this scan, is the family's too.
        {"1032", "Family Balance = 29.50", 4},
        // Ann's first lunch waiting, her second on screen: the look-up, then the entry with
        // her sums.
        {"1001", "Account Balance = 14.50", 2},
        {"1031", "Family Balance = 26.75", 4},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.scan);
        const int exchanges = scan(*lunch, QString::fromLatin1(step.scan));
        EXPECT_EQ(lunch->ID->text(), QString::fromLatin1(step.scan));
        EXPECT_EQ(lunch->efBal->text(), QString::fromLatin1(step.balance));
        EXPECT_EQ(exchanges, step.exchanges);
    }
    lunch->Save->click();
    EXPECT_EQ(pending(), (QStringList{"D F12 1", "L 1001 2", "L 1031 2", "L 1032 1"}));
    EXPECT_EQ(lunch->BufferList->ListCount(), 5);
}

} // namespace
