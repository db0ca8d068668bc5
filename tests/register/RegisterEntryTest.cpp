// A cashier at the register: scans, command words, repeats, blocks, items, warnings and the
// commit of each entry to the table, the pending list and the entry backup file.

#include "RegisterFixture.h"

#include "common/CalendarDate.h"
#include "common/WindowAccess.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>

namespace {

const QString kWhen = QStringLiteral("2026-03-16 11:30:00");
const QString kNotFound = QStringLiteral("ID number does not exist. Try again!!!");

TEST_F(RegisterTest, ALunchLineIsStoredListedAndBackedUp)
{
    // Waiting from before: listed at the bottom, oldest first.
    store().AddMealRecord(QStringLiteral("L"), QStringLiteral("Meal"), QStringLiteral("1003"),
                          QStringLiteral("Cole, Cal"), 1, QStringLiteral("2026-03-16 11:00:00"), 1,
                          {});
    Lunch& lunch = open();
    EXPECT_EQ(lunch.TotalEntries->text(), QStringLiteral("1"));

    enter(lunch, QStringLiteral("1001"));
    EXPECT_EQ(lunch.ID->text(), QStringLiteral("1001"));
    EXPECT_EQ(lunch.name->text(), QStringLiteral("Adams, Ann"));
    EXPECT_EQ(lunch.Meals->text(), QStringLiteral("1"));
    enter(lunch, QStringLiteral("amk"));
    enter(lunch, QStringLiteral("a"));
    enter(lunch, QStringLiteral("B"));
    EXPECT_EQ(lunch.Milk->text(), QStringLiteral("1"));
    EXPECT_EQ(column(*lunch.AlaList, 0), (QStringList{"B", "a"}));
    EXPECT_EQ(lunch.AlaTotal->text(), QStringLiteral("1.25"));
    EXPECT_EQ(lunch.Ala->text(), QStringLiteral("1.25"));
    EXPECT_TRUE(mealRows().size() == 1) << "nothing is stored while it is counted";

    // The next account commits the one on screen and is counted in its place.
    enter(lunch, QStringLiteral("1002"));
    EXPECT_EQ(lunch.name->text(), QStringLiteral("Brown, Ben"));
    EXPECT_EQ(lunch.Meals->text(), QStringLiteral("1"));
    EXPECT_TRUE(lunch.Milk->text().isEmpty());
    EXPECT_EQ(lunch.AlaList->topLevelItemCount(), 0);
    EXPECT_EQ(lunch.Warning->text(), QStringLiteral("\rAccount is below Flag!!\r"));
    EXPECT_EQ(prompts->beeps, 1);
    lunch.Save->click();
    EXPECT_TRUE(lunch.ID->text().isEmpty());

    const QString items = QStringLiteral("2:::B:*:Cookie:*:.50:::a:*:Chips:*:0.75:::");
    const std::vector<MealRow> expected = {
        {"L", "Meal", "1003", "Cole, Cal", 1, "2026-03-16 11:00:00", 1, ""},
        {"L", "Meal", "1001", "Adams, Ann", 1, kWhen, 1, ""},
        {"L", "Milk", "1001", "Adams, Ann", 2, kWhen, 2, ""},
        {"L", "1.25", "1001", "Adams, Ann", 3, kWhen, 3, items},
        {"L", "Meal", "1002", "Brown, Ben", 1, kWhen, 4, ""},
    };
    EXPECT_EQ(mealRows(), expected);
    EXPECT_EQ(column(*lunch.BufferList, 0), (QStringList{"1002", "1001", "1001", "1001", "1003"}));
    EXPECT_EQ(column(*lunch.BufferList, 2), (QStringList{"Meal", "1.25", "Milk", "Meal", "Meal"}));
    EXPECT_EQ(column(*lunch.BufferList, 5), (QStringList{"4", "3", "2", "1", "1"}));
    EXPECT_EQ(lunch.BufferList->Cell(1, 6), items);
    EXPECT_EQ(lunch.TotalEntries->text(), QStringLiteral("5"));

    const QList<QStringList> session = backupLines(QStringLiteral("StuffBackup"));
    const QList<QStringList> lines = {
        BackupFile::header(),
        {"Meal", "1001", "Adams, Ann", "1", "L", kWhen, "1", ""},
        {"Milk", "1001", "Adams, Ann", "2", "L", kWhen, "2", ""},
        {"1.25", "1001", "Adams, Ann", "3", "L", kWhen, "3", items},
        {"Meal", "1002", "Brown, Ben", "1", "L", kWhen, "4", ""},
    };
    EXPECT_EQ(session, lines);
    EXPECT_EQ(QDir(app().ExternalsLocation + QStringLiteral("StuffBackup")).entryList(QDir::Files),
              QStringList{QStringLiteral("L-2026-03-16 07_45_00.txt")});

    // The close writes the whole list, newest first, with an empty mealtrans field.
    ASSERT_TRUE(lunch.close());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<QStringList> window = backupLines(QStringLiteral("LWBackup"));
    ASSERT_EQ(window.size(), 6);
    EXPECT_EQ(window[1], (QStringList{"Meal", "1002", "Brown, Ben", "", "L", kWhen, "4", ""}));
    EXPECT_EQ(window[5],
              (QStringList{"Meal", "1003", "Cole, Cal", "", "L", "2026-03-16 11:00:00", "1", ""}));
    EXPECT_EQ(app().L, 5);
    auto check =
        connectTo(QStringLiteral("QZD2011.kvb"))->select(QStringLiteral("PRAGMA integrity_check"));
    EXPECT_EQ(check->text(0), QStringLiteral("ok"));
}

TEST_F(RegisterTest, CommandWordsAnyCase)
{
    struct Case {
        const char* word;
        qint64 transaction;  // after it
        const char* pressed; // the mode button pressed after it
        bool keepDefault;
        bool screenCleared;
    };
    const Case cases[] = {
        {"milk", 2, "Milkbtn", false, false}, {"Reg", 1, "MealBtn", false, false},
        {"ALA", 3, "AlaBtn", false, false},   {"kpd", 1, "MealBtn", true, false},
        {"CLD", 1, "MealBtn", false, false},  {"save", 1, "MealBtn", false, false},
        {"clr", 1, "MealBtn", false, true},
    };
    for (const Case& c : cases) {
        Lunch& lunch = open();
        enter(lunch, QStringLiteral("1001"));
        enter(lunch, QString::fromLatin1(c.word));
        EXPECT_EQ(lunch.transaction, c.transaction) << c.word;
        for (BevelButton* mode : {lunch.MealBtn, lunch.Milkbtn, lunch.AlaBtn})
            EXPECT_EQ(mode->isChecked(), mode->objectName() == QLatin1String(c.pressed)) << c.word;
        EXPECT_EQ(lunch.KeepDefault->isChecked(), c.keepDefault) << c.word;
        // No word commits the entry on screen; CLR drops it.
        EXPECT_EQ(lunch.Meals->text(), c.screenCleared ? QString() : QStringLiteral("1")) << c.word;
        EXPECT_TRUE(lunch.EnterID->text().isEmpty()) << c.word;
        lunch.Clear->click();
        delete &lunch;
    }
    EXPECT_TRUE(mealRows().empty());
}

TEST_F(RegisterTest, TheNoteShownIsThatOfTheAccountOnScreen)
{
    store().RBData->execute(
        QStringLiteral("UPDATE Students SET Note = 'Nut allergy' WHERE ID = 1001"));
    Lunch& lunch = open();
    app().FlagShowNotes = true;
    // Each account shows its own note, none when it has none; CLR takes the note off with the
    // entry, and the next account with a note shows it again.
    const std::pair<const char*, const char*> scans[] = {
        {"1001", "Nut allergy"}, {"1002", ""}, {"1001", "Nut allergy"}, {"clr", ""}, {"1003", ""},
        {"1001", "Nut allergy"}};
    for (const auto& [scan, note] : scans) {
        enter(lunch, QString::fromLatin1(scan));
        EXPECT_EQ(lunch.EFNotes->toPlainText(), QString::fromLatin1(note)) << scan;
    }
    lunch.Clear->click();
    delete &lunch;
}

TEST_F(RegisterTest, WordsAndLettersNeedAnAccountOnScreen)
{
    Lunch& lunch = open();
    for (const char* entry : {"CLTR", "AML", "a"}) {
        enter(lunch, QString::fromLatin1(entry));
        EXPECT_EQ(lunch.Warning->text(), kNotFound + QChar(13)) << entry;
        EXPECT_TRUE(lunch.Meals->text().isEmpty());
    }
    EXPECT_EQ(prompts->beeps, 3);
    // A number nobody has: two beeps, and the account on screen stays uncommitted.
    enter(lunch, QStringLiteral("1001"));
    enter(lunch, QStringLiteral("4444"));
    EXPECT_EQ(lunch.Warning->text(), kNotFound);
    EXPECT_EQ(prompts->beeps, 5);
    EXPECT_EQ(lunch.name->text(), QStringLiteral("Adams, Ann"));
    EXPECT_TRUE(mealRows().empty());
    // An unknown word with an account is refused with two beeps, saying what it was, and
    // changes nothing.
    enter(lunch, QStringLiteral("XYZ"));
    EXPECT_EQ(prompts->beeps, 7);
    EXPECT_TRUE(lunch.Warning->text().startsWith(
        QStringLiteral("\"XYZ\" is not an ID or a register word. Scan again!!!")));
    EXPECT_EQ(lunch.Meals->text(), QStringLiteral("1"));
    EXPECT_TRUE(lunch.EnterID->text().isEmpty());
}

TEST_F(RegisterTest, RepeatsCountOnlyWithControlAfterAMeal)
{
    struct Case {
        QStringList before; // entered before the first scan
        const char* again;
        bool ctrl;
        const char* meals;
        const char* milks;
    };
    const Case cases[] = {
        {{}, "1001", false, "1", ""},              // the same ID: nothing without Control
        {{}, "1001", true, "2", ""},               // with Control: one more meal
        {{}, "001001", true, "2", ""},             // leading zeros are the same number
        {{"MILK"}, "1001", false, "1", "1"},       // no meal on screen; the mode is back to meal
        {{"ALA", "KPD"}, "1001", false, "", ""},   // kept in à la carte: nothing is counted
        {{"MILK", "KPD"}, "1001", false, "", "2"}, // kept in milk
    };
    for (const Case& c : cases) {
        Lunch& lunch = open();
        for (const QString& word : c.before)
            enter(lunch, word);
        enter(lunch, QStringLiteral("1001"));
        ctrl = c.ctrl;
        enter(lunch, QString::fromLatin1(c.again));
        ctrl = false;
        const std::string label = c.before.join(' ').toStdString() + " " + c.again;
        EXPECT_EQ(lunch.Meals->text(), QString::fromLatin1(c.meals)) << label;
        EXPECT_EQ(lunch.Milk->text(), QString::fromLatin1(c.milks)) << label;
        delete &lunch;
    }
}

TEST_F(RegisterTest, TabAndKeypadEnterProcessAndKeepTheFocus)
{
    Lunch& lunch = open();
    QApplication::setActiveWindow(&lunch);
    for (const Qt::Key end : {Qt::Key_Tab, Qt::Key_Enter}) {
        enter(lunch, QStringLiteral("1001"), end);
        EXPECT_EQ(lunch.ID->text(), QStringLiteral("1001"));
        EXPECT_TRUE(lunch.EnterID->hasFocus());
        lunch.Clear->click();
    }
    // The same ID with a meal on screen is not counted again, and leaves the field empty.
    enter(lunch, QStringLiteral("1001"));
    QTest::keyClicks(lunch.EnterID, QStringLiteral("1001"));
    QTest::keyClick(lunch.EnterID, Qt::Key_Return);
    EXPECT_EQ(lunch.EnterID->text(), QString());
    EXPECT_EQ(lunch.Meals->text(), QStringLiteral("1"));
    // Twelve letters or digits at most.
    lunch.EnterID->clear();
    QTest::keyClicks(lunch.EnterID, QStringLiteral("12-34 5678901234"));
    EXPECT_EQ(lunch.EnterID->text(), QStringLiteral("123456789012"));
}

// Moves the injected clock on by a step at every key that reaches the watched field, as the
// keys of a scanner come.
class KeyClock : public QObject {
public:
    KeyClock(QDateTime start, int stepMs) : m_at(start), m_step(stepMs)
    {
        Dates::setClock([this] { return m_at; });
    }
    // The clock stays where it was when this one goes.
    ~KeyClock() override
    {
        Dates::setClock([at = m_at] { return at; });
    }
    void watch(QObject* field) { field->installEventFilter(this); }
    void pause(int ms) { m_at = m_at.addMSecs(ms); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            m_at = m_at.addMSecs(m_step);
        return false;
    }

private:
    QDateTime m_at;
    int m_step;
};

// A card read twice, as scanners do every day: the second read is not a second meal, and the
// next student's scan is not typed onto it. At the cashier's pace (each read handled before
// the next one comes, 1.5 s apart) and at a scanner's (8 ms a key, the whole line queued
// before the register has handled its first read).
TEST_F(RegisterTest, ACardReadTwiceLeavesTheFieldEmptyForTheNextStudent)
{
    for (qint64 id = 8001; id <= 8003; ++id)
        student(id, QStringLiteral("Kid"), QStringLiteral("Card") + QString::number(id),
                QStringLiteral("50.00"), QStringLiteral("P1"));
    const QStringList line{"8001", "8001", "8002", "8003"};
    for (const bool scanner : {false, true}) {
        store().MealDeleteAll();
        store().RBData->execute(QStringLiteral("UPDATE Students SET Extra = ''"));
        KeyClock clock(QDateTime(QDate(2026, 12, 2), QTime(11, 30)), 8);
        Lunch& lunch = open();
        clock.watch(lunch.EnterID);
        const int before = prompts->beeps;
        const auto press = [&lunch](int key, const QString& text) {
            for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
                QCoreApplication::postEvent(lunch.EnterID, new QKeyEvent(type, key, {}, text));
        };
        for (const QString& read : line) {
            for (const QChar c : read)
                press(c.unicode(), QString(c));
            press(Qt::Key_Return, QStringLiteral("\r"));
            if (!scanner) {
                QCoreApplication::sendPostedEvents(lunch.EnterID);
                EXPECT_TRUE(lunch.EnterID->text().isEmpty()) << read.toStdString();
                clock.pause(1500);
            }
        }
        QCoreApplication::sendPostedEvents(lunch.EnterID);
        EXPECT_TRUE(lunch.EnterID->text().isEmpty()) << scanner;
        EXPECT_EQ(lunch.ID->text(), QStringLiteral("8003")) << scanner;
        EXPECT_TRUE(lunch.Warning->text().trimmed().isEmpty()) << scanner;
        EXPECT_EQ(prompts->beeps, before) << "no refusal and no repeat warning";
        lunch.Save->click();
        std::vector<QString> stored;
        for (const MealRow& row : mealRows())
            stored.push_back(row.id + QLatin1Char(' ') + row.amount);
        EXPECT_EQ(stored, (std::vector<QString>{"8001 Meal", "8002 Meal", "8003 Meal"})) << scanner;
        delete &lunch;
    }
}

// The student picker's double-click on the student on screen follows the same rule.
TEST_F(RegisterTest, PickingTheStudentOnScreenAgainLeavesTheFieldEmpty)
{
    Lunch& lunch = open();
    enter(lunch, QStringLiteral("1001"));
    const int row = int(column(*lunch.StudentList, 0).indexOf(QStringLiteral("Adams, Ann")));
    ASSERT_GE(row, 0);
    doubleClickRow(*lunch.StudentList, row);
    EXPECT_EQ(lunch.Meals->text(), QStringLiteral("1"));
    EXPECT_TRUE(lunch.EnterID->text().isEmpty());
    enter(lunch, QStringLiteral("1002"));
    EXPECT_EQ(lunch.name->text(), QStringLiteral("Brown, Ben"));
}

TEST_F(RegisterTest, F6MovesOnFromTheEntryFieldAndACardReadElsewhereComesBackToIt)
{
    Lunch& lunch = open();
    QApplication::setActiveWindow(&lunch);
    lunch.EnterID->setFocus();
    // Tab in the empty field beeps and stays, as a scanner's Tab must; F6 goes on, Shift+Tab
    // comes back, and Shift+Tab or Shift+F6 go back from the field too.
    const int beeps = prompts->beeps;
    QTest::keyClick(lunch.EnterID, Qt::Key_Tab);
    EXPECT_TRUE(lunch.EnterID->hasFocus());
    EXPECT_EQ(prompts->beeps, beeps + 1);
    QTest::keyClick(lunch.EnterID, Qt::Key_F6);
    QWidget* next = QApplication::focusWidget();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, lunch.EnterID);
    EXPECT_EQ(next->window(), &lunch);
    QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(lunch.EnterID->hasFocus());
    for (const Qt::Key back : {Qt::Key_Backtab, Qt::Key_F6}) {
        lunch.EnterID->setFocus();
        QTest::keyClick(lunch.EnterID, back, Qt::ShiftModifier);
        EXPECT_FALSE(lunch.EnterID->hasFocus()) << back;
    }

    // A card read while the keyboard rests on a button or a list is read all the same.
    for (QWidget* resting : std::initializer_list<QWidget*>{lunch.Save, lunch.BufferList}) {
        resting->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(resting->hasFocus());
        QTest::keyClicks(resting, QStringLiteral("1001"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(lunch.ID->text(), QStringLiteral("1001")) << resting->objectName().toStdString();
        EXPECT_TRUE(lunch.EnterID->hasFocus());
        lunch.Clear->click();
    }
    // From the name search the Down arrow goes into the students, where Return picks one.
    lunch.FindName->setFocus();
    QTest::keyClicks(lunch.FindName, QStringLiteral("Ad"));
    QApplication::processEvents();
    QTest::keyClick(lunch.FindName, Qt::Key_Down);
    ASSERT_TRUE(lunch.StudentList->hasFocus());
    QTest::keyClick(lunch.StudentList, Qt::Key_Return);
    EXPECT_EQ(lunch.ID->text(), QStringLiteral("1001"));
}

TEST_F(RegisterTest, BlocksFollowTheRegistersKind)
{
    struct Case {
        const char* kind;
        const char* blocked;
        const char* entry; // after the scan
        const char* meals;
        const char* milks;
        const char* warning; // empty: no block message
    };
    const Case cases[] = {
        {"L", "1", "", "", "", "This account is blocked for Lunch!!!"},
        {"B", "0*1", "", "", "", "This account is blocked for Breakfast!!!"},
        {"S", "1*1*1*1", "", "1", "", ""},
        {"B", "1", "", "1", "", ""},
        {"L", "0*0*0*1", "AMK", "1", "", "This account is blocked for Milk!!!"},
        {"L", "0*0*1", "b", "1", "", "This account is blocked for Ala Carte!!!"},
        {"L", "", "AMK", "1", "1", ""},
        {"L", " 1*0*0*0*", "", "1", "", ""},
        {"S", "1*1*1*1*", "AMK", "1", "", "This account is blocked for Milk!!!"},
        {"S", "1*1*1*1*", "a", "1", "", "This account is blocked for Ala Carte!!!"},
    };
    for (const Case& c : cases) {
        store().RBData->execute(QStringLiteral("UPDATE Students SET Block_Activity = ?, "
                                               "Extra = '' WHERE ID = 1001"),
                                {QString::fromLatin1(c.blocked)});
        const QString kind = QString::fromLatin1(c.kind);
        setClock(kind == QLatin1String("B") ? QTime(8, 0) : QTime(11, 30));
        Lunch& lunch = open(kind);
        const int before = prompts->beeps;
        enter(lunch, QStringLiteral("1001"));
        if (*c.entry)
            enter(lunch, QString::fromLatin1(c.entry));
        EXPECT_EQ(lunch.Meals->text(), QString::fromLatin1(c.meals)) << c.kind << c.blocked;
        EXPECT_EQ(lunch.Milk->text(), QString::fromLatin1(c.milks)) << c.kind << c.blocked;
        const bool blocked = *c.warning != 0;
        EXPECT_EQ(lunch.Warning->text().startsWith(QString::fromLatin1(c.warning)), true)
            << c.kind << c.blocked;
        EXPECT_EQ(prompts->beeps - before, blocked ? 2 : 0) << c.kind << c.blocked;
        EXPECT_EQ(lunch.AlaList->topLevelItemCount(), 0);
        lunch.Clear->click();
        delete &lunch;
    }
}

TEST_F(RegisterTest, WarningsAndTheBalanceLine)
{
    // Three of Ann's meals wait already; her second look-up of the day is a repeat use.
    for (int n = 1; n <= 3; ++n)
        store().AddMealRecord(QStringLiteral("L"), QStringLiteral("Meal"), QStringLiteral("1001"),
                              QStringLiteral("Adams, Ann"), 1,
                              QStringLiteral("2026-03-16 10:0") + QString::number(n), n, {});
    Lunch& lunch = open();
    enter(lunch, QStringLiteral("1001"));
    EXPECT_EQ(lunch.Warning->text(), QStringLiteral("Account has been used more than once!!\r\r"));
    enter(lunch, QStringLiteral("SHOW"));
    // 20.00 less four lunches at 2.75.
    EXPECT_EQ(lunch.efBal->text(), QStringLiteral("Account Balance = 9.00"));
    lunch.Clear->click();

    // A free student buying items below zero.
    enter(lunch, QStringLiteral("1003"));
    enter(lunch, QStringLiteral("c"));
    EXPECT_TRUE(lunch.Warning->text().endsWith(QStringLiteral("Account is below zero!!\r")));
    lunch.ShowBalance->click();
    EXPECT_EQ(lunch.efBal->text(), QStringLiteral("Account Balance = -1.25"));
    // Red, as dark as the window's background needs to read it.
    const QColor below = lunch.efBal->palette().color(QPalette::WindowText);
    EXPECT_EQ(below.hue(), 0);
    EXPECT_GE(WindowAccess::contrast(below, lunch.palette().color(QPalette::Window)), 4.5);
    // Removing the item brings the balance back.
    doubleClickRow(*lunch.AlaList, 0);
    EXPECT_EQ(lunch.Ala->text(), QStringLiteral("0.00"));
    lunch.ShowBalance->click();
    EXPECT_EQ(lunch.efBal->text(), QStringLiteral("Account Balance = .00"));
}

TEST_F(RegisterTest, BalanceLineByPreference)
{
    struct Case {
        const char* showBalance;
        const char* id;
        const char* line;
    };
    const Case cases[] = {
        {"1", "1001", "Account Balance = 17.25"},
        {"2", "1001", ""},
        {"2", "1002", "Account Balance = -1.75"},
        {"3", "1002", ""},
    };
    for (const Case& c : cases) {
        store().RBData->execute(QStringLiteral("UPDATE Prefs SET PValue = ? WHERE PNumber = '338'"),
                                {QString::fromLatin1(c.showBalance)});
        Lunch& lunch = open();
        enter(lunch, QString::fromLatin1(c.id));
        EXPECT_EQ(lunch.efBal->text(), QString::fromLatin1(c.line)) << c.showBalance << c.id;
        lunch.Clear->click();
        delete &lunch;
    }
}

TEST_F(RegisterTest, DollarsRoundsToTheCent)
{
    const std::pair<const char*, const char*> cases[] = {
        {"1.5", "1.50"},   {"2", "2.00"},       {"", "0.00"},   {"1.234", "1.23"},
        {"0.125", "0.13"}, {"-1.5", "-1.50"},   {".5", "0.50"}, {"-0.005", "-0.01"},
        {"abc", "0.00"},   {"12.999", "13.00"},
    };
    for (const auto& [text, money] : cases)
        EXPECT_EQ(Lunch::Dollars(QString::fromLatin1(text)), QString::fromLatin1(money)) << text;
}

TEST_F(RegisterTest, ItemsAddRemoveAndStoreTheirText)
{
    Lunch& lunch = open();
    enter(lunch, QStringLiteral("ALA"));
    enter(lunch, QStringLiteral("1002"));
    EXPECT_TRUE(lunch.Meals->text().isEmpty());
    for (const char* letter : {"a", "b", "C", "d", "z"})
        enter(lunch, QString::fromLatin1(letter));
    // Unpriced and unset items are listed and count nothing.
    EXPECT_EQ(column(*lunch.AlaList, 1), (QStringList{"", "Apple", "Juice", "Cookie", "Chips"}));
    EXPECT_EQ(lunch.Ala->text(), QStringLiteral("2.50"));
    lunch.AlaList->clearSelection();
    lunch.AlaList->setCurrentItem(nullptr);
    lunch.AlaList_DoubleClick();  // nothing selected
    EXPECT_EQ(prompts->beeps, 2); // the low balance, then the double-click
    doubleClickRow(*lunch.AlaList, 2);
    EXPECT_EQ(lunch.Ala->text(), QStringLiteral("1.25"));
    lunch.Save->click();
    const std::vector<MealRow> rows = mealRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].amount, QStringLiteral("1.25"));
    EXPECT_EQ(rows[0].trans, 3);
    EXPECT_EQ(
        rows[0].items,
        QStringLiteral("4:::z:*::*:0:::d:*:Apple:*:0:::b:*:Cookie:*:.50:::a:*:Chips:*:0.75:::"));
}

TEST_F(RegisterTest, NoAccountNoRowsAndNamesAreCut)
{
    student(1010, QStringLiteral("Alexandria-Maximiliana"), QStringLiteral("Featherstonehaugh"),
            QStringLiteral("10"), QStringLiteral("P1"));
    Lunch& lunch = open();
    enter(lunch, QStringLiteral("1010"));
    lunch.Dep->setText(QStringLiteral("5.00"));
    lunch.Save->click();
    const std::vector<MealRow> rows = mealRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, QStringLiteral("Featherstonehaugh, Alexandria"));
    EXPECT_EQ(rows[0].name.size(), 29);
    // The deposit keeps the whole name, and the moment of the entry it was taken with.
    EXPECT_EQ(rows[1], (MealRow{"D", "5.00", "1010", "Featherstonehaugh, Alexandria-Maximiliana", 0,
                                "2026-03-16 11:30:00", 0, ""}));
    EXPECT_EQ(lunch.BufferList->Cell(0, 1).size(), 29);

    // Counters and cash without an account on screen store nothing at all.
    lunch.Meals->setText(QStringLiteral("2"));
    lunch.Dep->setText(QStringLiteral("5.00"));
    lunch.Save->click();
    EXPECT_EQ(mealRows().size(), 2u);
    EXPECT_EQ(lunch.TotalEntries->text(), QStringLiteral("1"));
}

TEST_F(RegisterTest, StationAndKindStayWithTheRegister)
{
    app().ActLike = 3;
    Lunch& lunch = open();
    // Another window takes App's kind meanwhile; this register keeps its own.
    app().trans = QStringLiteral("D");
    app().Transaction.clear();
    enter(lunch, QStringLiteral("1001"));
    lunch.Dep->setText(QStringLiteral("1.00"));
    lunch.Save->click();
    const std::vector<MealRow> rows = mealRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].type, QStringLiteral("L3"));
    EXPECT_EQ(rows[1].type, QStringLiteral("D3"));
    EXPECT_EQ(backupLines(QStringLiteral("StuffBackup")).value(1).value(4), QStringLiteral("L3"));
    // The day counter counted a lunch.
    auto extra = connectTo(QStringLiteral("QZD2011.kvb"))
                     ->select(QStringLiteral("SELECT Extra FROM Students WHERE ID = 1001"));
    EXPECT_EQ(extra->text(0), QStringLiteral("16::1::2026-03-16"));
}

TEST_F(RegisterTest, AFailedCommitKeepsEverythingAsItWas)
{
    Lunch& lunch = open();
    enter(lunch, QStringLiteral("1001"));
    enter(lunch, QStringLiteral("AMK"));
    // The milk row cannot be stored: the meal row before it must not stay either.
    store().RBData->execute(
        QStringLiteral("CREATE TRIGGER nomilk BEFORE INSERT ON Meal WHEN NEW.MealAmt = 'Milk' "
                       "BEGIN SELECT RAISE(ABORT, 'no milk today'); END"));
    prompts->onMessage(); // the store's four-line error
    enter(lunch, QStringLiteral("1002"));
    EXPECT_TRUE(mealRows().empty());
    EXPECT_EQ(lunch.BufferList->ListCount(), 0);
    EXPECT_EQ(lunch.TransNumber, 0);
    EXPECT_EQ(backupLines(QStringLiteral("StuffBackup")).size(), 1);
    // The scan is not taken: Ann's entry stays on screen, and so does her account.
    EXPECT_EQ(lunch.name->text(), QStringLiteral("Adams, Ann"));
    EXPECT_EQ(lunch.Meals->text(), QStringLiteral("1"));
    EXPECT_EQ(lunch.Milk->text(), QStringLiteral("1"));
    EXPECT_EQ(app().Last, QStringLiteral("Adams"));

    // Nor does the register close over an entry it could not store.
    prompts->onMessage().onMessage();
    EXPECT_FALSE(lunch.close());
    EXPECT_EQ(Windows::find<Lunch>(), &lunch);

    store().RBData->execute(QStringLiteral("DROP TRIGGER nomilk"));
    lunch.Save->click();
    EXPECT_EQ(mealRows().size(), 2u);
    EXPECT_EQ(column(*lunch.BufferList, 5), (QStringList{"2", "1"}));
    EXPECT_EQ(backupLines(QStringLiteral("StuffBackup")).size(), 3);
}

} // namespace
