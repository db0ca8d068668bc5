// What the register tells the cashier besides the counts: the mode an entry is taken in, the
// status name, the projected balance with its low-balance and repeat-use warnings, the amount
// handed to make change, and what a Clear does with cash already taken.

#include "RegisterFixture.h"

#include "register/WndMakeChange.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QChar kCR(13);

TEST_F(RegisterTest, TextTestsOfTheDispatcher)
{
    const std::pair<const char*, bool> strings[] = {
        {"AMK", true},  {"a", true},   {"Z9", true},  {"", false},
        {"123", false}, {"1A", false}, {"-5", false}, {" A", false},
    };
    for (const auto& [text, isText] : strings)
        EXPECT_EQ(Lunch::isStr(QString::fromLatin1(text)), isText) << text;
    EXPECT_FALSE(Lunch::isStr(QStringLiteral("\u00e9t\u00e9")));

    const std::pair<const char*, const char*> numbers[] = {
        {"", ""}, {"abc", ""}, {"123", "123"}, {"12-34", "1234"}, {" 0042 ", "0042"}, {"7B", "7"},
    };
    for (const auto& [text, digits] : numbers)
        EXPECT_EQ(Lunch::FilterNumber(QString::fromLatin1(text)), QString::fromLatin1(digits))
            << text;
    EXPECT_EQ(Lunch::FilterNumber(QStringLiteral("4\u0662")), QStringLiteral("4"));
}

TEST_F(RegisterTest, EachEntryTakesTheModeOfTheLiveButtons)
{
    struct Case {
        bool small;
        bool meal, milk, ala; // the live set's buttons
        qint64 before;
        qint64 after;
    };
    const Case cases[] = {
        {false, true, false, false, 3, 1}, {false, false, true, false, 1, 2},
        {false, false, false, true, 1, 3}, {false, false, true, true, 1, 3},
        {false, true, true, false, 1, 2},  {false, false, false, false, 2, 2},
        {true, false, true, false, 1, 2},  {true, false, false, false, 3, 3},
    };
    for (const Case& c : cases) {
        Lunch& lunch = open();
        app().smallWindow = c.small;
        // The other set's buttons do not count: the standard set always shows Ala Carte here.
        const bool standard = !c.small;
        BevelButton* meal = standard ? lunch.MealBtn : lunch.MealBtn2;
        BevelButton* milk = standard ? lunch.Milkbtn : lunch.Milkbtn2;
        BevelButton* ala = standard ? lunch.AlaBtn : lunch.AlaBtn2;
        if (c.small) {
            lunch.MealBtn->setChecked(false);
            lunch.AlaBtn->setChecked(true);
        }
        meal->setChecked(c.meal);
        milk->setChecked(c.milk);
        ala->setChecked(c.ala);
        lunch.transaction = c.before;
        lunch.EnterID->setText(QStringLiteral("SAVE"));
        lunch.ProcessIDField();
        EXPECT_EQ(lunch.transaction, c.after) << c.small << c.meal << c.milk << c.ala;
        delete &lunch;
    }
    // An empty field: one beep, nothing else.
    app().smallWindow = false;
    Lunch& lunch = open();
    lunch.transaction = 2;
    lunch.ProcessIDField();
    EXPECT_EQ(prompts->beeps, 1);
    EXPECT_EQ(lunch.transaction, 2);
    // Only spaces are an entry.
    lunch.EnterID->setText(QStringLiteral("  "));
    lunch.ProcessIDField();
    EXPECT_EQ(lunch.transaction, 1);
}

TEST_F(RegisterTest, ProjectionsAndThresholdsToTheCent)
{
    // Lunch at P1 is 2.75 and the flag is two meals: 5.50 or less warns. Free lunch is 0.00;
    // item C (Juice) is 1.25.
    struct Case {
        const char* status;
        const char* balance;
        const char* mode;
        const char* item;
        const char* warning;
        int beeps;
    };
    const Case cases[] = {
        {"P1", "8.25", "REG", "", "\rAccount is below Flag!!\r", 1},
        {"P1", "8.26", "REG", "", "\r", 0},
        {"F", "0", "REG", "", "\r", 0},
        {"F", "1.25", "ALA", "c", "\r\rAccount is below zero!!\r", 1},
        {"F", "1.26", "ALA", "c", "\r\r", 0},
        // Before its first item the entry is checked against the flag; after it, not.
        {"R", "-18.75", "ALA", "c", "\rAccount is below Flag!!\r\r", 1},
    };
    int id = 1100;
    for (const Case& c : cases) {
        student(++id, QStringLiteral("Pat"), QStringLiteral("Poe"), QString::fromLatin1(c.balance),
                QString::fromLatin1(c.status));
        Lunch& lunch = open();
        const int before = prompts->beeps;
        enter(lunch, QString::fromLatin1(c.mode));
        enter(lunch, QString::number(id));
        if (*c.item)
            enter(lunch, QString::fromLatin1(c.item));
        EXPECT_EQ(lunch.Warning->text(), QString::fromLatin1(c.warning)) << c.status << c.balance;
        EXPECT_EQ(prompts->beeps - before, c.beeps) << c.status << c.balance;
        lunch.Clear->click();
        delete &lunch;
    }
}

TEST_F(RegisterTest, RepeatUseAndLowBalanceShareTheWarningLine)
{
    // Ben has a lunch from an earlier day waiting: his first scan today warns of repeat use,
    // and his balance of 1.00 is below the flag.
    store().AddMealRecord(QStringLiteral("L"), QStringLiteral("Meal"), QStringLiteral("1002"),
                          QStringLiteral("Brown, Ben"), 1, QStringLiteral("2026-03-13 11:00:00"), 1,
                          {});
    Lunch& lunch = open();
    enter(lunch, QStringLiteral("1002"));
    EXPECT_EQ(lunch.Warning->text(), QStringLiteral("Account has been used more than once!!") +
                                         kCR + kCR + QStringLiteral("Account is below Flag!!") +
                                         kCR);
    EXPECT_EQ(prompts->beeps, 2);
    // "Meal +" looks nobody up: only the flag again.
    lunch.AddMeal->click();
    EXPECT_TRUE(
        lunch.Warning->text().endsWith(QStringLiteral("Flag!!\r\rAccount is below Flag!!\r")));
    // The label shows a line at each carriage return.
    EXPECT_EQ(Prompt::displayText(lunch.Warning->text()).count(QLatin1Char('\n')), 5);
}

// The day counter knows the whole date: the same day of another month or year is no repeat.
TEST_F(RegisterTest, OnlyAMealOfTheSameDateWarnsOfRepeatUse)
{
    struct Case {
        QDate before, today;
        bool warns;
    };
    const Case cases[] = {
        {QDate(2026, 10, 1), QDate(2026, 12, 1), false},
        {QDate(2026, 10, 1), QDate(2027, 1, 1), false},
        {QDate(2025, 12, 1), QDate(2026, 12, 1), false},
        {QDate(2026, 12, 1), QDate(2026, 12, 2), false},
        {QDate(2026, 12, 1), QDate(2026, 12, 1), true},
    };
    for (const Case& c : cases) {
        const std::string label = c.before.toString(Qt::ISODate).toStdString() + " " +
                                  c.today.toString(Qt::ISODate).toStdString();
        store().RBData->execute(QStringLiteral("UPDATE Students SET Extra = ''"));
        for (const bool second : {false, true}) {
            const QDate day = second ? c.today : c.before;
            // The lunch of the day before was posted: no entry of it is waiting.
            store().MealDeleteAll();
            const QDateTime at(day, QTime(11, 30));
            Dates::setClock([at] { return at; });
            Lunch& lunch = open();
            enter(lunch, QStringLiteral("1001"));
            if (second) {
                EXPECT_EQ(lunch.Warning->text().contains(
                              QStringLiteral("Account has been used more than once!!")),
                          c.warns)
                    << label;
            }
            ASSERT_TRUE(lunch.close()) << label;
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

TEST_F(RegisterTest, FamiliesProjectTheFamilyAndAMissingFamilyTheStudent)
{
    store().RBData->execute(QStringLiteral("UPDATE Prefs SET PValue = '1' WHERE PNumber = '338'"));
    app().CodeFamily = true;        // as every start of the program sets it
    pref(339, QStringLiteral("1")); // family accounts in use
    store().RBData->execute(
        QStringLiteral("INSERT INTO Families (FamilyID, Family_Amt, Students) VALUES (12, 30, ?)"),
        {QStringLiteral("2:1031:1032")});
    student(1031, QStringLiteral("Ida"), QStringLiteral("Irwin"), QStringLiteral("1"),
            QStringLiteral("P1"), {}, 12);
    student(1032, QStringLiteral("Ike"), QStringLiteral("Irwin"), QStringLiteral("1"),
            QStringLiteral("P1"), {}, 12);
    student(1033, QStringLiteral("Jo"), QStringLiteral("Jones"), QStringLiteral("10"),
            QStringLiteral("P1"), {}, 77); // no family 77
    store().DepBulk(QStringLiteral("F12"), QStringLiteral("5.00"), QStringLiteral("Irwin"));
    store().AddMealRecord(QStringLiteral("L"), QStringLiteral("Meal"), QStringLiteral("1032"),
                          QStringLiteral("Irwin, Ike"), 1, QStringLiteral("2026-03-16 11:00:00"), 1,
                          {});
    Lunch& lunch = open();
    // 30.00 - 2.75 on screen + 5.00 deposited - 2.75 for Ike's waiting lunch.
    enter(lunch, QStringLiteral("1031"));
    EXPECT_EQ(lunch.efBal->text(), QStringLiteral("Family Balance = 29.50"));
    lunch.Clear->click();

    const int before = prompts->beeps;
    enter(lunch, QStringLiteral("1033"));
    EXPECT_EQ(lunch.efBal->text(), QStringLiteral("Account Balance = 7.25"));
    EXPECT_EQ(prompts->beeps - before, 2) << "the missing family";
    // A family loaded before does not stand in for the missing one.
    lunch.ShowBalance->click();
    EXPECT_EQ(lunch.efBal->text(), QStringLiteral("Account Balance = 7.25"));
}

TEST_F(RegisterTest, StatusNames)
{
    const std::pair<int, const char*> names[] = {
        {321, "Free"},  {322, "Reduced"},     {329, "Reduced Two"},
        {323, "Paid"},  {324, "Paid 2"},      {325, "Paid 3"},
        {326, "Adult"}, {328, "Guest Adult"}, {327, "Guest Child"},
    };
    for (const auto& [key, name] : names)
        pref(key, QString::fromLatin1(name));
    pref(320, QStringLiteral("1"));
    const std::pair<const char*, const char*> cases[] = {
        {"F", "Free"},
        {"R", "Reduced"},
        {"r2", "Reduced Two"},
        {"P1", "Paid"},
        {"p2", "Paid 2"},
        {"P3", "Paid 3"},
        {"A", "Adult"},
        {"AG", "Guest Adult"},
        {"cg", "Guest Child"},
        {"P0", ""},
        {"", ""},
    };
    Lunch& lunch = open();
    int id = 1200;
    for (const auto& [status, name] : cases) {
        student(++id, QStringLiteral("Sam"), QStringLiteral("Sims"), QStringLiteral("50"),
                QString::fromLatin1(status));
        enter(lunch, QString::number(id));
        EXPECT_EQ(lunch.Status->text(), QString::fromLatin1(name)) << status;
    }
}

TEST_F(RegisterTest, ChargesForMakeChange)
{
    struct Case {
        const char* kind;
        const char* meals;
        const char* milks;
        const char* ala;
        const char* charges;
    };
    const Case cases[] = {
        {"L", "2", "1", "1.25", "7.25"},  {"B", "2", "1", "1.25", "4.75"},
        {"L", "2", "1", "0.005", "6.00"}, {"L", "", "", "", ".00"},
        {"S", "1.9", "", "", "1.00"},
    };
    for (const Case& c : cases) {
        const QString kind = QString::fromLatin1(c.kind);
        setClock(kind == QLatin1String("B") ? QTime(8, 0) : QTime(11, 30));
        Lunch& lunch = open(kind);
        enter(lunch, QStringLiteral("1001"));
        lunch.Meals->setText(QString::fromLatin1(c.meals));
        lunch.Milk->setText(QString::fromLatin1(c.milks));
        lunch.Ala->setText(QString::fromLatin1(c.ala));
        lunch.MakeChange->click();
        WndMakeChange* change = Windows::find<WndMakeChange>();
        ASSERT_NE(change, nullptr);
        EXPECT_EQ(change->Charges->text(), QString::fromLatin1(c.charges)) << c.kind << c.ala;
        EXPECT_EQ(change->name->text(), QStringLiteral("Adams, Ann  #1001"));
        lunch.Clear->click();
        delete &lunch;
    }
}

TEST_F(RegisterTest, ClearBooksTheCashTakenThenClears)
{
    Lunch& lunch = open();
    for (const char* clear : {"button", "CLR", "CLTR"}) {
        enter(lunch, QStringLiteral("1001"));
        lunch.MakeChange->click();
        WndMakeChange* change = Windows::find<WndMakeChange>();
        ASSERT_NE(change, nullptr);
        QTest::keyClicks(change->Tendered, QStringLiteral("2"));
        prompts->onMessage(); // not enough money: all of it is deposited
        change->Accept->click();
        EXPECT_EQ(lunch.Warning->text(), QStringLiteral("All money was deposited.\rPress CLEAR to "
                                                        "start over."));
        if (QLatin1String(clear) == QLatin1String("button"))
            lunch.Clear->click();
        else
            enter(lunch, QString::fromLatin1(clear));
        EXPECT_TRUE(lunch.ID->text().isEmpty()) << clear;
        EXPECT_TRUE(lunch.Dep->text().isEmpty()) << clear;
    }
    // The meals were dropped; the cash of each clear was booked to Ann.
    const std::vector<MealRow> rows = mealRows();
    ASSERT_EQ(rows.size(), 3u);
    for (const MealRow& row : rows) {
        EXPECT_EQ(row.type, QStringLiteral("D"));
        EXPECT_EQ(row.id, QStringLiteral("1001"));
        EXPECT_EQ(row.amount, QStringLiteral("2.00"));
    }

    // Cash the table refuses keeps the entry on screen.
    store().RBData->execute(
        QStringLiteral("CREATE TRIGGER nocash BEFORE INSERT ON Meal WHEN NEW.MealType = 'D' "
                       "BEGIN SELECT RAISE(ABORT, 'no cash today'); END"));
    enter(lunch, QStringLiteral("1001"));
    lunch.Dep->setText(QStringLiteral("3.00"));
    prompts->onMessage(); // the store's error
    lunch.Clear->click();
    EXPECT_EQ(lunch.ID->text(), QStringLiteral("1001"));
    EXPECT_EQ(lunch.Dep->text(), QStringLiteral("3.00"));
    EXPECT_EQ(lunch.Warning->text(),
              QStringLiteral("The cash on screen was not saved. Clear again!!!"));
    EXPECT_EQ(mealRows().size(), 3u);
}

// Another office deletes the account on screen before its entry is saved: the entry is saved
// all the same, for the office to decide on at the meal report, and the register says so.
TEST_F(RegisterTest, AnAccountDeletedWhileOnScreenIsSaidAsItsEntryIsSaved)
{
    Lunch& lunch = open();
    enter(lunch, QStringLiteral("1001"));
    ASSERT_TRUE(connectTo(QStringLiteral("QZD2011.kvb"))
                    ->execute(QStringLiteral("DELETE FROM Students WHERE ID = 1001")));
    enter(lunch, QStringLiteral("1002"));
    EXPECT_TRUE(lunch.Warning->text().contains(u"Account 1001 was deleted by another office"))
        << lunch.Warning->text().toStdString();
    EXPECT_EQ(lunch.ID->text(), QStringLiteral("1002"));
    const std::vector<MealRow> rows = mealRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().id, QStringLiteral("1001"));
    // An account that is still there is saved without a word of it.
    lunch.Save->click();
    EXPECT_EQ(mealRows().size(), 2u);
    EXPECT_FALSE(lunch.Warning->text().contains(u"deleted")) << lunch.Warning->text().toStdString();
}

} // namespace
