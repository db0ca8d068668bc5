// The deposit window driven as a user would: opening, look-ups, the pending row of each kind,
// amount texts, a changed ID, a failed insert, taking rows back, refresh, the backup file on
// close and the student finder.

#include "AccountWindowTest.h"

#include "common/BackupFile.h"
#include "common/Dates.h"
#include "common/Keyboard.h"
#include "launcher/About.h"
#include "support/FlakyConnection.h"
#include "support/LocaleScope.h"
#include "support/TimeZones.h"

#include <QDir>
#include <QFile>

namespace {

// The tests in this class work the real Deposit window through its own fields, buttons and lists,
// then read the Meal table back. A check on the window alone would miss a deposit that is listed
// but not stored, and a check on the table alone would miss one stored under another account than
// the one shown.
class DepositWindowTest : public AccountWindowTest {
protected:
    // The base fixture is set up first, then the clock is fixed at 2026-12-17 09:05:07. Expected
    // texts further down are built on that moment, such as the MealDate of a new deposit and the
    // name of the backup file, so a change here has to be carried through to them.
    void SetUp() override
    {
        AccountWindowTest::SetUp();
        Dates::setClock([] { return QDateTime(QDate(2026, 12, 17), QTime(9, 5, 7)); });
    }

    // The window is not constructed here. The launcher's button is clicked and the window is then
    // fetched by its name from WorkWindows, so opening takes the same path as in the office. Tests
    // keep a plain pointer and do not delete it themselves.
    Deposit* open()
    {
        About::instance()->DepositBtn->click();
        return shown<Deposit>(WorkWindows::existing(QStringLiteral("Deposit")));
    }
    // Types the account and leaves the field with Tab, as the office does.
    void lookUp(Deposit* w, const QString& id)
    {
        // The field can still hold an ID, for instance after a refused amount or a failed insert,
        // so it is emptied before the next one goes in.
        w->IDNumber->clear();
        typeInto(w->IDNumber, id);
        press(w->IDNumber, Qt::Key_Tab);
    }
    // Makes one complete entry. The look-up has to come before the amount, because with an empty
    // ID the window sends the keyboard back from the amount field. Nothing is checked here, so
    // tests of refused amounts and failed inserts can use it as well. Without a reference the
    // combo box is set to an empty text, which also removes one chosen for an earlier deposit.
    void enter(Deposit* w, const QString& id, const QString& amount,
               const QString& reference = QString())
    {
        lookUp(w, id);
        typeInto(w->DepositAmount, amount);
        w->Reference->setCurrentText(reference);
        w->Accept->click();
    }
    // Fetches the first matching row as texts in the order of the select, and callers pick by
    // position: 1 is the amount, 2 the account, 3 the name, 5 the date, 7 the reference and 8 the
    // rowid. The condition is pasted into the SQL, while values can be bound through params.
    QStringList meal(const QString& where, const QVariantList& params = {})
    {
        const auto rows = db().select(
            QStringLiteral("Select MealType, MealAmt, MealID, MealName, MealTrans, MealDate, "
                           "TransNumber, AlaCarte, rowid from Meal where ") +
                where,
            params);
        QStringList cells;
        // A failed select and one that finds no row both give an empty list. Callers that use
        // value() then compare with an empty text and fail with a readable message instead of
        // reading past the end.
        if (rows && rows->rowCount() > 0) {
            for (int c = 0; c < 9; ++c)
                cells << rows->text(c);
        }
        return cells;
    }
    static QString preview(const Deposit* w) { return w->ShowDeposit->text(); }
    // Writes a row straight into Meal, past the window, so it stands for a deposit made earlier or
    // at another station. The date is always given by the test because it decides the place in the
    // list when the window loads. The reference is kept in the AlaCarte column.
    void addPending(const QString& type, const QString& id, const QString& amount,
                    const QString& date, const QString& reference = QString())
    {
        exec(QStringLiteral("Insert into Meal (MealType, MealID, MealName, MealAmt, MealDate, "
                            "MealTrans, TransNumber, AlaCarte) values (?, ?, 'Someone', ?, ?, 0, "
                            "1, ?)"),
             {type, id, amount, date, reference});
    }
};

TEST_F(DepositWindowTest, OpensWithThisStationsPendingDepositsTheirCountAndTotal)
{
    // The number becomes part of the row type, so the window has to pick up D2 rows and pass over
    // D3, another station's deposit, and L2, which is no deposit. It is set before the window
    // opens because the list is loaded during opening.
    app().ActLike = 2;
    addPending(QStringLiteral("D2"), QStringLiteral("101"), QStringLiteral("1250.00"),
               QStringLiteral("2026-12-16 10:00:00"));
    addPending(QStringLiteral("D2"), QStringLiteral("F12"), QStringLiteral("-5.00"),
               QStringLiteral("2026-12-15 10:00:00"));
    addPending(QStringLiteral("D3"), QStringLiteral("102"), QStringLiteral("7.00"),
               QStringLiteral("2026-12-15 10:00:00"));
    addPending(QStringLiteral("L2"), QStringLiteral("101"), QStringLiteral("Meal"),
               QStringLiteral("2026-12-15 10:00:00"));
    addStudent(101, QStringLiteral("Ann"), QStringLiteral("Lee"));
    addStudent(-1, QStringLiteral("Posting"), QStringLiteral("Lock"));

    Deposit* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Deposit"));
    EXPECT_EQ(w->width(), 775);
    EXPECT_EQ(app().WhichWindow, 8);
    EXPECT_EQ(app().trans, QStringLiteral("D"));
    // Loaded rows stand oldest first by date: F12 was inserted second but is dated the 15th, one
    // day before the row of account 101.
    EXPECT_EQ(column(w->ListDeposit, 0), QStringList({"F12", "101"}));
    EXPECT_EQ(column(w->ListDeposit, 2), QStringList({"-5.00", "1250.00"}));
    EXPECT_EQ(w->TotalSaved->text(), QStringLiteral("2"));
    // -5.00 and 1250.00 make 1,245.00. Had the D3 row been counted too, the total would read
    // 1,252.00.
    EXPECT_EQ(w->DepositTotal->text(), QStringLiteral("1,245.00"));
    // The posting lock row is no student.
    EXPECT_EQ(column(w->StudentList, 0), QStringList({"Lee, Ann"}));
    EXPECT_EQ(w->Reference->currentText(), QString());
    EXPECT_EQ(w->Reference->count(), 4);
    EXPECT_EQ(w->Reference->itemText(0), QStringLiteral("Check# "));
    EXPECT_TRUE(w->IDNumber->hasFocus());
    EXPECT_FALSE(DataEntryDeposit()->isEnabled());
    // The menu item is disabled while the window is open, but the command can still arrive by this
    // call. It must lead to the window already there, not to a second one, so the pointer is
    // compared.
    app().HandleMenuCommand(QStringLiteral("DataEntryDeposit"));
    EXPECT_EQ(WorkWindows::existing(QStringLiteral("Deposit")), w);

    w->close();
    EXPECT_EQ(app().D, 2);
    EXPECT_EQ(app().WhichWindow, 0);
    EXPECT_EQ(app().trans, QString());
    EXPECT_TRUE(DataEntryDeposit()->isEnabled());
}

// DepositInFamily decides how a typed number is read. When it is set, a student's number leads to
// the account of the student's family, a student without a family keeps the deposit, and a number
// that is no student is tried as a family number. When it is not set, the number stands for the
// student alone.
TEST_F(DepositWindowTest, TheLookUpChoosesTheReceivingAccount)
{
    addStudent(101, QStringLiteral("Ann"), QStringLiteral("Lee"), {}, QStringLiteral("3.5"), 12);
    addStudent(102, QStringLiteral("Ray"), QStringLiteral("Ng"), {}, QStringLiteral("2"));
    addStudent(103, QStringLiteral("Kim"), QStringLiteral("Fox"), {}, QStringLiteral("0"), 44);
    // Student 12 belongs to family 55: a second look-up of family number 12 would find them.
    addStudent(12, QStringLiteral("Zed"), QStringLiteral("Zorn"), {}, QStringLiteral("0"), 55);
    exec(QStringLiteral("Insert into Families (FamilyID, First, Last, Family_Amt, Note) values "
                        "(12, 'Pat', 'Lee', 10, 'pays monthly'), (55, 'Joe', 'Roe', 1, '')"));
    Deposit* w = open();
    // In the second row 101 leads to family 12 and the ID field is rewritten to 12. Looking that
    // text up again as a student number would find student 12 and go on to family 55, so the
    // deposit must keep the account found the first time. Student 103 names family 44, which has
    // no row: the look-up fails and does not fall back on the student's own account.
    const struct {
        bool family;
        const char* typed;
        const char* shown;   // the ID field after the look-up
        const char* account; // the list's and the pending row's account; empty: none
        const char* name;
        const char* balance;
    } cases[] = {
        {false, "101", "101", "101", "Lee, Ann", "3.50"},
        {true, "101", "12", "F12", "Lee, Pat", "10.00"},
        {true, "102", "102", "102", "Ng, Ray", "2.00"},
        {true, "55", "55", "F55", "Roe, Joe", "1.00"},
        {false, "12", "12", "12", "Zorn, Zed", ".00"},
        {true, "103", "", "", "Family 103 account doesn't exist. Try again.", ""},
        {false, "999", "", "", "Student 999 account doesn't exist. Try again.", ""},
    };
    for (const auto& c : cases) {
        const QString typed = QString::fromLatin1(c.typed);
        app().DepositInFamily = c.family;
        lookUp(w, typed);
        EXPECT_EQ(w->IDNumber->text(), QString::fromLatin1(c.shown)) << c.typed;
        // An empty account marks a look-up that must fail. The message is checked and the rest of
        // the loop is skipped, since there is no account to deposit to.
        if (!*c.account) {
            EXPECT_EQ(w->DepMsg, QString::fromLatin1(c.name)) << c.typed;
            EXPECT_TRUE(w->IDNumber->hasFocus());
            continue;
        }
        EXPECT_EQ(preview(w), QString::fromLatin1(c.name) + QStringLiteral("\nCurrent Balance = ") +
                                  QString::fromLatin1(c.balance) + QLatin1Char('\n'))
            << c.typed;
        // DepType is true for a family account, which is also what the F in front of the stored
        // account number says.
        EXPECT_EQ(w->DepType, QString::fromLatin1(c.account).startsWith(QLatin1Char('F')));
        typeInto(w->DepositAmount, QStringLiteral("20"));
        press(w->DepositAmount, Qt::Key_Tab); // the preview adds the future balance
        // The expected balance is worked out in cents: 3.50 is 350, plus 2000 for the deposit of
        // 20 gives 2370, shown as 23.70. A balance of .00 becomes 20.00.
        EXPECT_TRUE(
            preview(w).endsWith(QStringLiteral("Future Balance = ") +
                                Money::text(Money::toCents(QString::fromLatin1(c.balance)) + 2000)))
            << preview(w).toStdString();
        // Return in the reference field completes the entry just as the Accept button does.
        press(w->Reference, Qt::Key_Return);
        EXPECT_EQ(w->ListDeposit->Cell(0, 0), QString::fromLatin1(c.account));
        EXPECT_EQ(w->ListDeposit->Cell(0, 1), QString::fromLatin1(c.name));
        // The largest rowid belongs to the row just inserted, since SQLite normally gives a new
        // row one more than the largest in the table. This finds it even though earlier rounds
        // left rows for other accounts.
        EXPECT_EQ(meal(QStringLiteral("rowid = (Select max(rowid) from Meal)")).value(2),
                  QString::fromLatin1(c.account));
    }
    // The last look-up of the loop failed, so the note is empty although family 12, which has one,
    // was shown in an earlier round.
    EXPECT_EQ(w->DNotes->toPlainText(), QString());
    app().DepositInFamily = true;
    lookUp(w, QStringLiteral("101"));
    EXPECT_EQ(w->DNotes->toPlainText(), QStringLiteral("pays monthly"));
}

TEST_F(DepositWindowTest, TabFromAnEmptyIdGoesPastTheAmountAndAFailedLookUpComesBack)
{
    addStudent(101, QStringLiteral("Ann"), QStringLiteral("Lee"), {}, QStringLiteral("3.5"));
    Deposit* w = open();
    // QApplication::focusWidget() answers for the active window, so this window is made active
    // before the Tab is followed.
    QApplication::setActiveWindow(w);
    w->IDNumber->setFocus();
    // No amount without an account: the keyboard goes past the amount and its reference.
    press(w->IDNumber, Qt::Key_Tab);
    QWidget* next = QApplication::focusWidget();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, w->IDNumber);
    EXPECT_NE(next, w->DepositAmount);
    EXPECT_NE(next, w->Reference);
    // Passing over the two fields must not move the keyboard out of the window altogether.
    EXPECT_EQ(next->window(), w);
    // A click into the amount still sends the keyboard back to the ID.
    QTest::mouseClick(w->DepositAmount, Qt::LeftButton);
    EXPECT_TRUE(w->IDNumber->hasFocus());
    // An ID that finds no account is emptied, and the keyboard stays there for the next.
    lookUp(w, QStringLiteral("999"));
    EXPECT_TRUE(w->IDNumber->hasFocus());
    lookUp(w, QStringLiteral("101"));
    EXPECT_TRUE(w->DepositAmount->hasFocus());
}

// One deposit goes to a student, one to a family and one to milk tickets. Student 101 has no
// family, so the deposit stays with 101 although DepositInFamily is set, while student 102 belongs
// to family 12 and the money goes to F12.
TEST_F(DepositWindowTest, EachKindIsStoredAsOnePendingRowWithItsRowIdInTheList)
{
    app().ActLike = 3;
    app().DepositInFamily = true;
    // The full name has 34 characters. The pending row keeps the first 29, ending in
    // "Alexandrina-Be", while the list in the window goes on showing the whole name.
    addStudent(101, QStringLiteral("Alexandrina-Beatrix"), QStringLiteral("Long-Lastname"));
    addStudent(102, QStringLiteral("Ray"), QStringLiteral("Ng"), {}, QStringLiteral("0"), 12);
    addFamily(12, QStringLiteral("1:102:"));
    Deposit* w = open();

    enter(w, QStringLiteral("101"), QStringLiteral("20"), QStringLiteral("Check# 12"));
    enter(w, QStringLiteral("102"), QStringLiteral("-7.5"), QStringLiteral("Cash"));
    // The button writes the word Milk into the ID field and moves on to the amount without a
    // look-up by number. The row is stored under account -5.
    w->Milk->click();
    EXPECT_EQ(w->IDNumber->text(), QStringLiteral("Milk"));
    EXPECT_TRUE(w->DepositAmount->hasFocus());
    typeInto(w->DepositAmount, QStringLiteral("3"));
    w->Reference->setCurrentText(QStringLiteral("Card"));
    w->Accept->click();

    const QString when = QStringLiteral("2026-12-17 09:05:07");
    const QStringList expected[] = {
        {"D3", "20.00", "101", "Long-Lastname, Alexandrina-Be", "0", when, "1", "Check# 12"},
        {"D3", "-7.50", "F12", "Lee, Pat", "0", when, "1", "Cash"},
        {"D3", "3.00", "-5", "Milk ticket Deposit", "0", when, "1", "Card"},
    };
    for (int i = 0; i < 3; ++i) {
        // The three deposits go to three different accounts, so the account alone finds the right
        // row.
        const QStringList row = meal(QStringLiteral("MealID = ?"), {expected[i].at(2)});
        // The checks below read position 8, so a missing row has to stop the test here.
        ASSERT_EQ(row.size(), 9) << i;
        EXPECT_EQ(row.mid(0, 8), expected[i]);
        // Newest first; the list row carries the pending row's rowid.
        EXPECT_EQ(w->ListDeposit->RowTag(2 - i).toString(), row.at(8));
        EXPECT_EQ(w->ListDeposit->Cell(2 - i, 3), when);
    }
    EXPECT_EQ(w->ListDeposit->Cell(2, 1), QStringLiteral("Long-Lastname, Alexandrina-Beatrix"));
    // The reference is left out of the list alone; the stored row checked above holds "Card".
    EXPECT_EQ(w->ListDeposit->Cell(0, 6), QString()); // milk shows no reference
    EXPECT_EQ(w->TotalSaved->text(), QStringLiteral("3"));
    // 20.00 less 7.50 plus 3.00 makes 15.50, so a negative deposit lowers the total but still
    // counts as one of the three.
    EXPECT_EQ(w->DepositTotal->text(), QStringLiteral("15.50"));
    EXPECT_EQ(w->IDNumber->text(), QString());
    EXPECT_EQ(w->DepositAmount->text(), QString());
    EXPECT_EQ(preview(w), QString());
}

// Deposits are dated with the local day, and a window left open past midnight dates the next
// morning's deposits with the new day and says so.
TEST_F(DepositWindowTest, DepositsAreDatedWithTheLocalDayAlsoPastMidnight)
{
    addStudent(1011, QStringLiteral("Ann"), QStringLiteral("Lee"));
    for (const ZoneAndHour& z : kZonesApartFromUtc) {
        const ScopedTimeZone zone(z.zone);
        // The rows are found by their amounts below, so those of the previous zone have to go
        // first or they would be found instead.
        exec(QStringLiteral("DELETE FROM Meal"));
        QDateTime now(QDate(2026, 12, 18), z.at);
        // The clock reads now by reference, so assigning a new value to it moves the time on under
        // the window that is already open.
        Dates::setClock([&now] { return now; });
        Deposit* w = open();
        enter(w, QStringLiteral("1011"), QStringLiteral("4"));
        // The window stays open while the date moves from the 18th to the 19th. A date remembered
        // from opening would put the second deposit on the wrong day.
        now = QDateTime(QDate(2026, 12, 19), QTime(11, 30, 1));
        enter(w, QStringLiteral("1011"), QStringLiteral("6"));
        const QString time = z.at.toString(QStringLiteral("HH:mm:ss"));
        EXPECT_EQ(meal(QStringLiteral("MealAmt = '4.00'")).value(5), "2026-12-18 " + time)
            << z.zone;
        EXPECT_EQ(meal(QStringLiteral("MealAmt = '6.00'")).value(5),
                  QStringLiteral("2026-12-19 11:30:01"))
            << z.zone;
        EXPECT_EQ(w->ListDeposit->Cell(0, 3), QStringLiteral("2026-12-19 11:30:01"));
        // After an ordinary deposit the preview is empty. Here it carries the notice instead, so
        // the office learns of the change of date without a dialog to answer.
        EXPECT_EQ(preview(w), QStringLiteral("A new day: deposits are now dated ") +
                                  Dates::longDate(QDate(2026, 12, 19)) + QStringLiteral("."))
            << z.zone;
        w->close();
        // A closed window is destroyed through a deferred event. Delivering it here makes sure the
        // next round opens a new window under its own time zone.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The second text of a pair is the amount as stored, and an empty one means the input is refused.
// A dollar sign and thousands commas are accepted, and so are zero and negative amounts. Trailing
// letters or a third decimal are refused as a whole: 12x does not become 12.
TEST_F(DepositWindowTest, TheAmountMustReadWhollyAsMoney)
{
    addStudent(101, QStringLiteral("Ann"), QStringLiteral("Lee"));
    Deposit* w = open();
    const std::pair<const char*, const char*> amounts[] = {
        {"$20", "20.00"}, {"1,250.00", "1250.00"}, {"0", ".00"}, {"-5", "-5.00"}, {"12x", ""},
        {"abc", ""},      {"1.234", ""},
    };
    int stored = 0;
    for (const auto& [typed, money] : amounts) {
        // The expected message is announced before the entry, because it comes up while Accept is
        // still being handled.
        if (!*money)
            prompts->onMessage();
        enter(w, QStringLiteral("101"), QString::fromLatin1(typed));
        if (*money) {
            ++stored;
            EXPECT_EQ(w->ListDeposit->Cell(0, 2), QString::fromLatin1(money));
            EXPECT_EQ(meal(QStringLiteral("rowid = (Select max(rowid) from Meal)")).value(1),
                      QString::fromLatin1(money));
        } else {
            // A refusal quotes the text back and leaves both fields as typed, so the amount can be
            // corrected without looking the account up again.
            EXPECT_TRUE(prompts->messages.last().contains(QString::fromLatin1(typed)));
            EXPECT_EQ(w->IDNumber->text(), QStringLiteral("101"));
            EXPECT_EQ(w->DepositAmount->text(), QString::fromLatin1(typed));
        }
        // Both the table and the window's counter must stand still on a refusal. After the seven
        // texts the count is 4.
        EXPECT_EQ(value(QStringLiteral("Select count(*) from Meal")).toInt(), stored) << typed;
        EXPECT_EQ(w->TotalSaved->text(), QString::number(stored));
    }
    // Where a comma writes decimals, "1,250" may mean 1.25 or 1250: refused, not guessed.
    const LocaleScope german("de_DE");
    // The same reading applies to a comma in this locale even though 1,250.00 was accepted above:
    // there the point left no doubt about the meaning. The message names the form that is accepted
    // everywhere, with a point.
    prompts->onMessage(QStringLiteral("\"1,250\" is not an amount of money. Type the deposit as, "
                                      "for example, 20 or 20.50, with a point."));
    enter(w, QStringLiteral("101"), QStringLiteral("1,250"));
    EXPECT_EQ(value(QStringLiteral("Select count(*) from Meal")).toInt(), stored);
    // The point remains the decimal sign in this locale too, so this is twelve and a half and not
    // 1250.
    enter(w, QStringLiteral("101"), QStringLiteral("12.50"));
    EXPECT_EQ(w->ListDeposit->Cell(0, 2), QStringLiteral("12.50"));
}

// Accepting must never store a deposit for an account that the user has not yet seen. When the ID
// has been changed since the last look-up, the first attempt only looks the new one up and the
// second stores.
TEST_F(DepositWindowTest, AChangedIdIsLookedUpAndShownBeforeAnythingIsStored)
{
    addStudent(101, QStringLiteral("Ann"), QStringLiteral("Lee"));
    addStudent(102, QStringLiteral("Ray"), QStringLiteral("Ng"));
    Deposit* w = open();
    // Return with no amount: to the amount field, the look-up done on the way.
    typeInto(w->IDNumber, QStringLiteral("101"));
    press(w->IDNumber, Qt::Key_Return);
    EXPECT_TRUE(w->DepositAmount->hasFocus());
    EXPECT_TRUE(preview(w).startsWith(QStringLiteral("Lee, Ann")));

    typeInto(w->DepositAmount, QStringLiteral("5"));
    // The new ID replaces the old by plain key strokes, and the field is not left with Tab, so the
    // preview still belongs to student 101 when Accept is clicked.
    w->IDNumber->setFocus();
    w->IDNumber->selectAll();
    QTest::keyClicks(w->IDNumber, QStringLiteral("102"));
    QTest::mouseClick(w->Accept, Qt::LeftButton);
    EXPECT_EQ(value(QStringLiteral("Select count(*) from Meal")), QStringLiteral("0"));
    EXPECT_TRUE(preview(w).startsWith(QStringLiteral("Ng, Ray")));
    // Student 102 starts at zero, and the 5 typed earlier is kept through the new look-up, which
    // gives 5.00.
    EXPECT_TRUE(preview(w).endsWith(QStringLiteral("Future Balance = 5.00")));
    press(w->IDNumber, Qt::Key_Return);
    // The condition 1 holds for any row, which is enough while the table has a single one.
    // Positions 2 and 3 are the account and the name.
    EXPECT_EQ(meal(QStringLiteral("1")).mid(2, 2), QStringList({"102", "Ng, Ray"}));

    // An account that is not there is never stored, whatever the list shows.
    typeInto(w->IDNumber, QStringLiteral("0"));
    typeInto(w->DepositAmount, QStringLiteral("5"));
    w->Accept->click();
    // One row is left from the deposit before. Neither list nor table may grow for an ID of 0,
    // which no student here has.
    EXPECT_EQ(w->ListDeposit->ListCount(), 1);
    EXPECT_EQ(value(QStringLiteral("Select count(*) from Meal")), QStringLiteral("1"));
}

TEST_F(DepositWindowTest, ADepositThatCouldNotBeStoredIsNotListedAndStaysEntered)
{
    addStudent(101, QStringLiteral("Ann"), QStringLiteral("Lee"));
    // From here on an insert into Meal fails in the database, so the window gets as far as storing
    // and has to deal with the error.
    failOn(QStringLiteral("full"), QStringLiteral("INSERT"), QStringLiteral("Meal"));
    Deposit* w = open();
    prompts->onMessage();
    enter(w, QStringLiteral("101"), QStringLiteral("20"));
    EXPECT_TRUE(prompts->messages.last().startsWith(QStringLiteral("there is an error in :")));
    // List, count and total may change only once the row is stored. If they were updated first,
    // the window would show money that the table does not have.
    EXPECT_EQ(w->ListDeposit->ListCount(), 0);
    EXPECT_EQ(w->TotalSaved->text(), QStringLiteral("0"));
    EXPECT_EQ(w->DepositTotal->text(), QStringLiteral(".00"));
    EXPECT_EQ(w->IDNumber->text(), QStringLiteral("101"));
    // The amount is still 20 as typed, not rewritten as 20.00, and the ID is kept too, so Accept
    // can simply be used again.
    EXPECT_EQ(w->DepositAmount->text(), QStringLiteral("20"));
    EXPECT_EQ(w->TransNumber, 0);
}

// A double-click with Shift removes the pending row after a question, and without Shift it shows
// the reference. The rows are chosen so that nothing but the rowid can tell the first two apart.
TEST_F(DepositWindowTest, ShiftDoubleClickTakesBackExactlyTheRowClicked)
{
    // Twins: the same account, time and amount.
    for (int i = 0; i < 2; ++i)
        addPending(QStringLiteral("D"), QStringLiteral("101"), QStringLiteral("10.00"),
                   QStringLiteral("2026-12-17 08:00:00"), QStringLiteral("Check# 7"));
    addPending(QStringLiteral("D"), QStringLiteral("102"), QStringLiteral("4.00"),
               QStringLiteral("2026-12-17 08:30:00"));
    Deposit* w = open();
    ASSERT_EQ(w->ListDeposit->ListCount(), 3);

    // A plain double-click shows the reference, or beeps without one.
    prompts->onMessage(QStringLiteral("Deposit Reference:\rCheck# 7"));
    // Rows 0 and 1 are the twins with a reference and row 2 has none. The index -1 stands for a
    // double-click beside the rows, which is why two beeps are expected from the two calls after
    // this one.
    doubleClick(w->ListDeposit, 0);
    const int beeps = prompts->beeps;
    doubleClick(w->ListDeposit, 2);
    doubleClick(w->ListDeposit, -1);
    EXPECT_EQ(prompts->beeps, beeps + 2);

    bool shift = true;
    // The Shift key is read through a replaceable source, so no key has to be held down. From here
    // on the double-clicks count as made with Shift.
    Keyboard::setShiftSource([&shift] { return shift; });
    prompts->onQuestion(Prompt::Choice::Cancel);
    doubleClick(w->ListDeposit, 1);
    EXPECT_EQ(value(QStringLiteral("Select count(*) from Meal")), QStringLiteral("3"));
    EXPECT_EQ(prompts->questions.back().message,
              QStringLiteral("You are about to delete an entry"));
    EXPECT_EQ(prompts->questions.back().explanation,
              QStringLiteral("Account ID = 101\rAccount Name = Someone\rDeposit = 10.00\r"));
    EXPECT_EQ(prompts->questions.back().defaultCaption, QStringLiteral("Delete Entry"));

    // The rowid is read before the deletion, as the list row that carries it is gone afterwards.
    const QString rowid = w->ListDeposit->RowTag(1).toString();
    prompts->onQuestion(Prompt::Choice::Default);
    doubleClick(w->ListDeposit, 1);
    // One twin must remain and the next check shows that the other was the one clicked. Deleting
    // by account, time and amount would have removed both.
    EXPECT_EQ(column(QStringLiteral("Select rowid from Meal where MealID = '101'")).size(), 1);
    EXPECT_EQ(value(QStringLiteral("Select count(*) from Meal where rowid = ?"), {rowid}),
              QStringLiteral("0"));
    EXPECT_EQ(w->ListDeposit->ListCount(), 2);
    EXPECT_EQ(w->TotalSaved->text(), QStringLiteral("2"));
    // The three rows made 24.00, and one deposit of 10.00 less leaves 14.00.
    EXPECT_EQ(w->DepositTotal->text(), QStringLiteral("14.00"));
    EXPECT_TRUE(w->IDNumber->hasFocus());

    // Posted meanwhile by the deposit report: nothing else goes, and the list is reloaded.
    exec(QStringLiteral("Delete from Meal where MealID = '102'"));
    // The list still shows the row that has just left the table. The question comes as usual, then
    // the deletion finds no row with that rowid and a message says so.
    prompts->onQuestion(Prompt::Choice::Default).onMessage();
    doubleClick(w->ListDeposit, 1);
    // The other twin must survive. Its row is also all that the reloaded list shows.
    EXPECT_EQ(value(QStringLiteral("Select count(*) from Meal")), QStringLiteral("1"));
    EXPECT_EQ(column(w->ListDeposit, 0), QStringList{"101"});
    EXPECT_EQ(w->TotalSaved->text(), QStringLiteral("1"));
}

TEST_F(DepositWindowTest, RefreshRecountsAndClosingWritesTheBackupFile)
{
    app().ActLike = 4;
    addStudent(101, QStringLiteral("Ann"), QStringLiteral("Lee"));
    addPending(QStringLiteral("D4"), QStringLiteral("F12"), QStringLiteral("7.00"),
               QStringLiteral("2026-12-16 08:00:00"), QStringLiteral("Cash"));
    Deposit* w = open();
    enter(w, QStringLiteral("101"), QStringLiteral("1,000"), QStringLiteral("Card"));
    // Another station of the same school number adds one meanwhile.
    addPending(QStringLiteral("D4"), QStringLiteral("102"), QStringLiteral("2.50"),
               QStringLiteral("2026-12-17 08:00:00"));
    // This button reads the pending rows again. The other station's deposit has the same type D4
    // and therefore belongs in this list too.
    w->BevelButton1->click();
    // Reading again restores the order by date: the 16th, then the 17th at 08:00, then the deposit
    // entered here at 09:05:07, which stood on top before.
    EXPECT_EQ(column(w->ListDeposit, 0), QStringList({"F12", "102", "101"}));
    EXPECT_EQ(w->TotalSaved->text(), QStringLiteral("3"));
    // 7.00, 2.50 and 1,000.00 add up to 1,009.50.
    EXPECT_EQ(w->DepositTotal->text(), QStringLiteral("1,009.50"));

    w->close();
    // The time in the file name has underscores where the clock shows colons.
    const QString path =
        app().ExternalsLocation + QStringLiteral("LWBackup/Deposit-2026-12-17 09_05_07.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    // A heading line is followed by one line for each row of the list in the same order, with tabs
    // between eight fields. Amounts have no thousands commas here: 1,000 becomes 1000.00. A
    // missing reference still leaves its tab, so the line keeps its eighth field.
    EXPECT_EQ(file.readAll(),
              QByteArray("mealamt\tmealid\tmealname\tmealtrans\tmealtype\tMealDate\tTransNumber\t"
                         "AlaCarte\n"
                         "7.00\tF12\tSomeone\t0\tD4\t2026-12-16 08:00:00\t1\tCash\n"
                         "2.50\t102\tSomeone\t0\tD4\t2026-12-17 08:00:00\t1\t\n"
                         "1000.00\t101\tLee, Ann\t0\tD4\t2026-12-17 09:05:07\t1\tCard\n"));
    // The file holds names and amounts, so neither the group nor other users get permission to
    // read it.
    EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    bool read = false;
    // The file must also come back through the program's own reader, including the line whose last
    // field is empty. The flag is checked after the loop because the loop would pass without a
    // single check if no lines were returned.
    for (const QStringList& line : BackupFile::read(path, &read))
        EXPECT_EQ(line.size(), 8);
    EXPECT_TRUE(read);
    EXPECT_EQ(app().D, 3);
    EXPECT_FALSE(app().WndDepositT.isEmpty());
}

TEST_F(DepositWindowTest, ClosingWithAnEmptyListLeavesNoBackupFile)
{
    open()->close();
    // A folder that does not exist gives an empty list as well, so the test holds whether or not
    // closing creates it.
    EXPECT_EQ(QDir(app().ExternalsLocation + QStringLiteral("LWBackup")).entryList(QDir::Files),
              QStringList());
}

// A right-to-left override typed into a last name stays in that part of the name wherever
// the window shows it; the entry stores the name as it is.
TEST_F(DepositWindowTest, EachPartOfAShownNameKeepsItsOwnDirection)
{
    // U+202E turns the text after it right to left until something ends it. In the shown form both
    // parts of the name stand between U+2068 and U+2069, which open and close an isolated stretch,
    // so the override in the last name cannot reach the comma or the first name.
    const QString stored = QStringLiteral("abc\u202Edcba, Rlo");
    const QString shown = QStringLiteral("\u2068abc\u202Edcba\u2069, \u2068Rlo\u2069");
    addStudent(101, QStringLiteral("Rlo"), QStringLiteral("abc\u202Edcba"), {},
               QStringLiteral("4"));
    Deposit* w = open();
    typeInto(w->FindName, QStringLiteral("abc"));
    ASSERT_EQ(w->StudentList->ListCount(), 1);
    // The text is read through the model's display data, because that is what is painted, while
    // Cell() used further down gives the name as stored.
    EXPECT_EQ(w->StudentList->rows().index(0, 0).data().toString(), shown);
    app().DepositInFamily = false;
    lookUp(w, QStringLiteral("101"));
    EXPECT_TRUE(preview(w).startsWith(shown + QStringLiteral("\nCurrent Balance = 4.00")))
        << preview(w).toStdString();
    typeInto(w->DepositAmount, QStringLiteral("20"));
    press(w->DepositAmount, Qt::Key_Tab);
    press(w->Reference, Qt::Key_Return);
    // The two texts are kept apart on purpose: the entry and the Meal row take the plain name, and
    // the marks are added for display alone. Stored marks would end up in the data.
    EXPECT_EQ(w->ListDeposit->Cell(0, 1), stored);
    EXPECT_EQ(w->ListDeposit->rows().index(0, 1).data().toString(), shown);
    EXPECT_EQ(meal(QStringLiteral("rowid = (Select max(rowid) from Meal)")).value(3), stored);
}

TEST_F(DepositWindowTest, TheStudentFinderNarrowsByLastNameAndPicksForTheEntry)
{
    addStudent(101, QStringLiteral("Ann"), QStringLiteral("Lee"), {}, QStringLiteral("4"));
    addStudent(102, QStringLiteral("Bo"), QStringLiteral("lewis"));
    addStudent(103, QStringLiteral("Sean"), QStringLiteral("O'Brien"));
    addStudent(104, QStringLiteral("Al"), QStringLiteral("Adams"));
    Deposit* w = open();
    typeInto(w->FindName, QStringLiteral("le"));
    EXPECT_EQ(w->FindName->selectedText(), QStringLiteral("le"));
    // Neither the match nor the order looks at capitals, so "lewis" is found and stands after
    // "Lee".
    EXPECT_EQ(column(w->StudentList, 0), QStringList({"Lee, Ann", "lewis, Bo"}));
    // The whole text is selected after a search, so one Backspace empties the field and brings
    // back the full list.
    press(w->FindName, Qt::Key_Backspace);
    EXPECT_EQ(w->FindName->text(), QString());
    EXPECT_EQ(w->StudentList->ListCount(), 4);
    typeInto(w->FindName, QStringLiteral("O'"));
    // The apostrophe is part of the name searched for and must not end a quoted text in the query.
    EXPECT_EQ(column(w->StudentList, 0), QStringList{"O'Brien, Sean"});
    press(w->FindName, Qt::Key_Backspace);
    typeInto(w->FindName, QStringLiteral("%"));
    // In an SQL pattern the percent sign matches anything. Here it counts as a plain character,
    // and since no last name begins with it the list is empty instead of full.
    EXPECT_EQ(w->StudentList->ListCount(), 0);
    press(w->FindName, Qt::Key_Backspace);
    // Case is ignored for every letter, accented ones too.
    addStudent(105, QStringLiteral("Ulf"), QStringLiteral("Åström"));
    typeInto(w->FindName, QStringLiteral("ås"));
    // The student was added while the window was open and after the last full list was read, so
    // finding the row shows that a search goes back to the database.
    EXPECT_EQ(column(w->StudentList, 0), QStringList{"Åström, Ulf"});
    press(w->FindName, Qt::Key_Tab);
    EXPECT_EQ(w->FindName->text(), QString());
    EXPECT_TRUE(w->IDNumber->hasFocus());
    // Tab emptied the field, but the list may still be narrowed, so Backspace loads all the names
    // again before a row is picked by its position.
    press(w->FindName, Qt::Key_Backspace);

    // As names are read: "Adams, Al", "Åström, Ulf", "Lee, Ann" ...
    doubleClick(w->StudentList, 2);
    EXPECT_EQ(w->IDNumber->text(), QStringLiteral("101"));
    EXPECT_TRUE(preview(w).startsWith(QStringLiteral("Lee, Ann\nCurrent Balance = 4.00")));
    EXPECT_TRUE(w->DepositAmount->hasFocus());
    const int beeps = prompts->beeps;
    // Beside the rows there is nothing to pick, and a beep is the whole answer.
    doubleClick(w->StudentList, -1);
    EXPECT_EQ(prompts->beeps, beeps + 1);
    // From the keyboard: Return on the list's current row picks it as a double-click does.
    w->StudentList->setCurrentRow(0);
    w->StudentList->setListIndex(0);
    // Row 0 is student 104, the first by name, so the ID field changes from 101 to 104.
    press(w->StudentList, Qt::Key_Return);
    EXPECT_EQ(w->IDNumber->text(), QStringLiteral("104"));
}

// Unlike the look-up made on leaving the ID field, FillInfo does not work out the kind of account.
// The caller sets DepType first, and the number is read as a family number when it is true and as
// a student number when it is false. The result comes back as a text with carriage returns between
// its lines.
TEST_F(DepositWindowTest, ThePlainLookUpReadsTheKindOfAccountTheCallerChose)
{
    addStudent(101, QStringLiteral("Ann"), QStringLiteral("Lee"), {}, QStringLiteral("3.5"), 12);
    exec(QStringLiteral("Insert into Families (FamilyID, First, Last, Family_Amt, Note) values "
                        "(12, 'Pat', 'Lee', 10, 'pays monthly')"));
    Deposit* w = open();
    w->DepType = true;
    w->IDNumber->setText(QStringLiteral("12"));
    EXPECT_EQ(w->FillInfo(), QStringLiteral("Lee, Pat\rCurrent Balance = 10.00\r"));
    EXPECT_EQ(w->IDNumber->text(), QStringLiteral("12"));
    EXPECT_EQ(w->DNotes->toPlainText(), QStringLiteral("pays monthly"));

    w->DepType = false;
    w->IDNumber->setText(QStringLiteral("101"));
    // Student 101 belongs to family 12, yet with DepType false the student's own 3.50 is given and
    // the ID field is not rewritten to 12.
    EXPECT_EQ(w->FillInfo(), QStringLiteral("Lee, Ann\rCurrent Balance = 3.50\r"));
    EXPECT_EQ(w->IDNumber->text(), QStringLiteral("101"));

    const int beeps = prompts->beeps;
    w->IDNumber->setText(QStringLiteral("999"));
    // When no account is found the result is empty, and the ID, the preview and the note are
    // emptied with it, so nothing from the account before stays on view.
    EXPECT_EQ(w->FillInfo(), QString());
    EXPECT_GT(prompts->beeps, beeps);
    EXPECT_EQ(w->IDNumber->text(), QString());
    EXPECT_EQ(preview(w), QString());
    EXPECT_EQ(w->DNotes->toPlainText(), QString());
}

// A server that stops keeps what was typed: the look-up and the deposit are tried again, and a
// deposit whose store went unanswered is written again with its key, which stores it once.
TEST_F(DepositWindowTest, AStoppedServerKeepsTheDepositAndStoresItOnce)
{
    addStudent(101, QStringLiteral("Ann"), QStringLiteral("Lee"));
    // The connection that can be stopped is put in place before the window opens. The pointer
    // serves to steer it: down() and up() stop and restore the server, and breakAt() makes it fail
    // at a given statement.
    FlakyConnection* server = FlakyConnection::installIn(store());
    Deposit* w = open();
    // Counts the deposits actually in the table, whatever the window shows. It is called after
    // up(), when the select has a server to answer it.
    const auto stored = [this] {
        return db()
            .select(QStringLiteral("Select count(*) from Meal where MealID = '101'"))
            ->field(0)
            .toLongLong();
    };

    server->down();
    prompts->onMessage();
    lookUp(w, QStringLiteral("101"));
    EXPECT_TRUE(prompts->messages.value(0).contains(u"could not be reached"));
    // An ID that finds no account is emptied, but here nothing is known about the account, so the
    // number stays and the preview says that it was not looked up.
    EXPECT_EQ(w->IDNumber->text(), QStringLiteral("101"));
    EXPECT_TRUE(preview(w).contains(u"101 was not looked up"));
    EXPECT_FALSE(prompts->quitCode.has_value());
    server->up();
    typeInto(w->DepositAmount, QStringLiteral("20"));
    w->Accept->click(); // looks the account up, as for an ID typed anew
    // The second click stores the deposit, now that the account has been found and shown.
    w->Accept->click();
    EXPECT_EQ(stored(), 1);

    // The answer to the store's commit is lost and the server stays away a while.
    server->breakAt(QStringLiteral("COMMIT"), true);
    // Two messages are expected: one for the store that got no answer and one for the second
    // attempt while the server is still away.
    prompts->onMessage().onMessage();
    enter(w, QStringLiteral("101"), QStringLiteral("5"));
    EXPECT_TRUE(prompts->messages.last().contains(u"may or may not have been saved"));
    EXPECT_EQ(w->DepositAmount->text(), QStringLiteral("5"));
    w->Accept->click();
    EXPECT_TRUE(prompts->messages.last().contains(u"saves it when the server is back, once"));
    server->up();
    w->Accept->click();
    // The same deposit was sent more than once, yet it adds a single row to the one stored before.
    // Without the key, a first commit that did go through and the later repeat would make 3.
    EXPECT_EQ(stored(), 2);
    EXPECT_EQ(column(w->ListDeposit, 2), QStringList({"5.00", "20.00"}));
    EXPECT_EQ(w->DepositAmount->text(), QString());
    // No announced message is left over, so both really came up.
    EXPECT_EQ(prompts->pending(), 0);
}

} // namespace
