// What the register does with its companions: cash through the make-change dialog, items from
// the button panels, and the track counts of its pending entries.

#include "RegisterFixture.h"

#include "common/PlatformControls.h"
#include "register/AlaCarte.h"
#include "register/TrackData.h"
#include "register/WndMakeChange.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

class RegisterCompanionsTest : public RegisterTest {
protected:
    // Make Change for the account on screen, an amount tendered and one of the buttons.
    WndMakeChange& makeChange(Lunch& lunch, const QString& tendered, QPushButton* WndMakeChange::*b)
    {
        lunch.MakeChange->click();
        WndMakeChange* change = Windows::find<WndMakeChange>();
        EXPECT_NE(change, nullptr);
        QTest::keyClicks(change->Tendered, tendered);
        (change->*b)->click();
        return *change;
    }
};

TEST_F(RegisterCompanionsTest, ChangeLeavesTheCashForTheEntry)
{
    Lunch& lunch = open();
    enter(lunch, QStringLiteral("1001"));
    enter(lunch, QStringLiteral("AMK"));
    lunch.MakeChange->click();
    WndMakeChange* change = Windows::find<WndMakeChange>();
    ASSERT_NE(change, nullptr);
    EXPECT_TRUE(change->isVisible());
    EXPECT_EQ(change->name->text(), QStringLiteral("Adams, Ann  #1001"));
    EXPECT_EQ(change->Charges->text(), QStringLiteral("3.25"));

    QTest::keyClicks(change->Tendered, QStringLiteral("10"));
    change->GiveChange->click();
    EXPECT_EQ(lunch.Dep->text(), QStringLiteral("3.25"));
    EXPECT_EQ(lunch.Warning->text(),
              QStringLiteral("Money Tendered: 10.00\nTransaction Amount: 3.25\nCHANGE: 6.75"));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Windows::find<WndMakeChange>(), nullptr) << "closed after a full payment";

    makeChange(lunch, QStringLiteral("10"), &WndMakeChange::KeepAll);
    EXPECT_EQ(lunch.Dep->text(), QStringLiteral("10.00"));
    EXPECT_TRUE(lunch.Warning->text().endsWith(QStringLiteral("NO CHANGE GIVEN ! ! !")));

    // Short: all of it is kept, with a message; the dialog waits hidden.
    prompts->onMessage(QStringLiteral(
        "Not enough money was submitted to pay for the meal!! All money will be deposited!!"));
    WndMakeChange& shortPaid = makeChange(lunch, QStringLiteral("2"), &WndMakeChange::Accept);
    EXPECT_EQ(lunch.Dep->text(), QStringLiteral("2.00"));
    EXPECT_EQ(lunch.Warning->text(),
              QStringLiteral("All money was deposited.\nPress CLEAR to start over."));
    EXPECT_FALSE(shortPaid.isVisible());

    lunch.Save->click();
    const std::vector<MealRow> rows = mealRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].type, QStringLiteral("D"));
    EXPECT_EQ(rows[2].id, QStringLiteral("1001"));
    EXPECT_EQ(rows[2].amount, QStringLiteral("2.00"));
    EXPECT_EQ(rows[2].trans, 0);
    // The deposit is no entry of the list or of the backup.
    EXPECT_EQ(lunch.BufferList->topLevelItemCount(), 2);
    EXPECT_EQ(backupLines(QStringLiteral("StuffBackup")).size(), 3);
}

TEST_F(RegisterCompanionsTest, CashGoesOnlyToTheAccountItWasMadeFor)
{
    Lunch& lunch = open();
    enter(lunch, QStringLiteral("1001"));
    lunch.MakeChange->click();
    WndMakeChange* change = Windows::find<WndMakeChange>();
    ASSERT_NE(change, nullptr);
    QTest::keyClicks(change->Tendered, QStringLiteral("5"));
    // Ben is scanned before the cashier accepts Ann's payment.
    enter(lunch, QStringLiteral("1002"));
    prompts->onMessage();
    change->Accept->click();
    EXPECT_TRUE(lunch.Dep->text().isEmpty());
    EXPECT_TRUE(prompts->messages.last().startsWith(QStringLiteral("The register no longer")));

    // Without an account on screen: a beep, an empty dialog, and no cash taken.
    lunch.Clear->click();
    const int before = prompts->beeps;
    lunch.MakeChange->click();
    EXPECT_EQ(prompts->beeps, before + 1);
    EXPECT_TRUE(change->Tendered->text().isEmpty());
    prompts->onMessage();
    change->KeepAll->click();
    lunch.Dep->setText(QStringLiteral("5.00")); // and nothing stores cash without an account
    lunch.Save->click();
    for (const MealRow& row : mealRows())
        EXPECT_NE(row.type, QStringLiteral("D")) << row;
}

TEST_F(RegisterCompanionsTest, FamilyDepositsGoToTheFamily)
{
    pref(344, QStringLiteral("1"));
    student(1012, QStringLiteral("Ida"), QStringLiteral("Irwin"), QStringLiteral("5"),
            QStringLiteral("P1"), {}, 12);
    Lunch& lunch = open();
    for (const char* id : {"1012", "1001"}) {
        enter(lunch, QString::fromLatin1(id));
        makeChange(lunch, QStringLiteral("5"), &WndMakeChange::KeepAll);
    }
    lunch.Save->click();
    std::vector<QString> deposits;
    for (const MealRow& row : mealRows()) {
        if (row.type == QLatin1String("D"))
            deposits.push_back(row.id);
    }
    EXPECT_EQ(deposits, (std::vector<QString>{"F12", "1001"}));
    // The scanned account stayed the current one through the commit.
    EXPECT_EQ(app().ID, QStringLiteral("1001"));
}

TEST_F(RegisterCompanionsTest, PanelButtonsPostTheirLetter)
{
    Lunch& lunch = open();
    lunch.AlaCarte8->Item(QLatin1Char('C'))->click();
    EXPECT_EQ(lunch.Warning->text(), QStringLiteral("ID number does not exist. Try again!!!\r"));
    EXPECT_EQ(prompts->beeps, 1);
    enter(lunch, QStringLiteral("1001"));
    lunch.AlaCarte8->Item(QLatin1Char('E'))->click();
    lunch.SegmentedControl1->segment(1)->click();
    lunch.AlaCarte15->Item(QLatin1Char('C'))->click();
    EXPECT_EQ(column(*lunch.AlaList, 0), (QStringList{"c", "e"}));
    EXPECT_EQ(lunch.Ala->text(), QStringLiteral("1.25"));
    EXPECT_TRUE(lunch.EnterID->text().isEmpty());
    // A panel left without a register posts nothing and makes none.
    AlaCarte panel;
    delete &lunch;
    panel.Item(QLatin1Char('A'))->click();
    EXPECT_EQ(Windows::find<Lunch>(), nullptr);
}

TEST_F(RegisterCompanionsTest, TrackCountsOfThePendingEntries)
{
    pref(312, QStringLiteral("North"));
    student(1020, QStringLiteral("Jo"), QStringLiteral("Judd"), QStringLiteral("9"),
            QStringLiteral("P1"), {}, 0, {}, 2);
    student(1021, QStringLiteral("Kim"), QStringLiteral("Kane"), QStringLiteral("9"),
            QStringLiteral("P1"), {}, 0, {}, 5);
    student(1022, QStringLiteral("Lee"), QStringLiteral("Lam"), QStringLiteral("9"),
            QStringLiteral("P1"), {}, 0, {}, 7);
    Lunch& lunch = open();
    for (const char* entry : {"1020", "AML", "AML", "AMK", "1021", "a", "1022"})
        enter(lunch, QString::fromLatin1(entry));
    // Tracks Info commits the entry on screen before it counts.
    lunch.BevelButton2->click();
    TrackData* tracks = Windows::find<TrackData>();
    ASSERT_NE(tracks, nullptr);
    EXPECT_EQ(tracks->Tracks[1]->text(), QStringLiteral("North"));
    EXPECT_EQ(tracks->Meals[1]->text(), QStringLiteral("3"));
    EXPECT_EQ(tracks->Milks[1]->text(), QStringLiteral("1"));
    EXPECT_EQ(tracks->Meals[4]->text(), QStringLiteral("1"));
    EXPECT_EQ(tracks->Ala[4]->text(), QStringLiteral("1"));
    EXPECT_TRUE(tracks->Meals[0]->text().isEmpty());
    EXPECT_EQ(tracks->Meals[6]->text(), QStringLiteral("4")) << "track 7 is counted nowhere";
    EXPECT_EQ(tracks->Milks[6]->text(), QStringLiteral("1"));
    EXPECT_EQ(tracks->Ala[6]->text(), QStringLiteral("1"));
    EXPECT_EQ(lunch.BufferList->topLevelItem(0)->text(7), QStringLiteral("7"));
    // Shown again, not counted again.
    enter(lunch, QStringLiteral("1020"));
    lunch.BtnShowTrackData->click();
    EXPECT_EQ(Windows::find<TrackData>(), tracks);
    EXPECT_EQ(tracks->Meals[1]->text(), QStringLiteral("3"));
}

} // namespace
