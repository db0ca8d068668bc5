// The register look-up with its day counter, charges and deposits to students and families
// with their history rows, and the money move.

#include "store/PostingFixture.h"

#include "common/Dates.h"
#include "common/Money.h"

#include <QBuffer>
#include <QDate>

namespace {

// Pins the clock for all the tests and gives them a way to the Extra counter that goes round the
// store. A test can thus plant a counter text, run a store operation and read back the row itself
// rather than what the store reports.
class AccountPostingTest : public PostingFixture {
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        // Set after the base set-up, so this clock is in force when a test body starts. It stands
        // one second before midnight, and the 2026-03-16 expected as a deposit's date comes from
        // here; tests about the day counter replace it with their own.
        Dates::setClock([] { return QDateTime(QDate(2026, 3, 16), QTime(23, 59, 59)); });
    }
    QString extraOf(qint64 id)
    {
        return one(QStringLiteral("SELECT Extra FROM Students WHERE ID = ?"), {id});
    }
    void setExtra(qint64 id, const QString& extra)
    {
        exec(QStringLiteral("UPDATE Students SET Extra = ? WHERE ID = ?"), {extra, id});
    }
};

// The counter reads day:breakfasts:lunches:snacks:date, with an empty field counting as 0. A
// look-up adds one to the field of the current Transaction and returns the new count. On 7
// December "7:1:2::2026-12-07" has two lunches, so Lunch gives 3, while a counter dated the 8th is
// started afresh as "7::1::2026-12-07" and gives 1. "Other" counts nothing and returns 0, yet the
// date is still written.
TEST_F(AccountPostingTest, LookupCountsTheMealOfTheDay)
{
    addStudent(7, QStringLiteral("Ann"), QStringLiteral("Lee"), 5.5, QStringLiteral("R2"), 12);
    // The day is written without a leading zero, so the counters here start with 7. That 7 is the
    // day of the month; it only happens to equal the account's number.
    Dates::setClock([] { return QDateTime(QDate(2026, 12, 7), QTime(11, 30)); });
    const struct {
        const char* transaction;
        const char* extraBefore;
        const char* extraAfter;
        qint64 result;
    } cases[] = {
        {"Lunch", "7:1:2::2026-12-07", "7:1:3::2026-12-07", 3},
        {"Lunch", "8:1:2::2026-12-08", "7::1::2026-12-07", 1},
        // The same day of the month in another month or year is another day.
        {"Lunch", "7:1:2::2026-11-07", "7::1::2026-12-07", 1},
        {"Lunch", "7:1:2::2025-12-07", "7::1::2026-12-07", 1},
        // A counter written before the date was kept goes by its day.
        {"Lunch", "7:1:2:", "7:1:3::2026-12-07", 3},
        {"Lunch", "8:1:2:", "7::1::2026-12-07", 1},
        {"Other", "7:1:2::2026-12-07", "7:1:2::2026-12-07", 0},
        {"Breakfast", "", "7:1:::2026-12-07", 1},
        {"Snack", "7:0:2:0", "7:0:2:1:2026-12-07", 1},
        // Fields past the date are dropped; a counter never written starts every count.
        {"Lunch", "7:1:2:3:2026-12-07:9:9", "7:1:3:3:2026-12-07", 3},
        {"Other", "", "7::::2026-12-07", 0},
        {"Lunch", "7:::", "7::1::2026-12-07", 1},
    };
    for (const auto& c : cases) {
        // The counter is planted anew for each case, because the look-up before has rewritten it
        // and the next case would otherwise count on from there.
        setExtra(7, QString::fromLatin1(c.extraBefore));
        app().Transaction = QString::fromLatin1(c.transaction);
        EXPECT_EQ(store().GetSingleLunch(QStringLiteral("7")), c.result) << c.extraBefore;
        EXPECT_EQ(extraOf(7), QString::fromLatin1(c.extraAfter)) << c.extraBefore;
        // The current student must hold the counter as written back, not as it was read, or a
        // later save of Extra would undo the count.
        EXPECT_EQ(app().Extra, QString::fromLatin1(c.extraAfter));
    }
    EXPECT_EQ(app().ID, QStringLiteral("7"));
    // The stored 5.5 comes out with two decimals: the look-up formats the balance as money, unlike
    // ReadAccountInto, which hands over the cell's plain text.
    EXPECT_EQ(app().Balance, QStringLiteral("5.50"));
    EXPECT_EQ(app().FamID, QStringLiteral("12"));
    EXPECT_TRUE(app().pict.isNull());
}

TEST_F(AccountPostingTest, LookupFillsEachPropertyFromItsOwnColumn)
{
    // Every column a different text, so a property read from another column shows.
    exec(QStringLiteral("INSERT INTO Students (ID, First, Last, Balance, Ala_Carte, Status, "
                        "FamilyID, Breakfasts, Lunches, Milks, Snacks, Track, Block_Activity, "
                        "Note, Last_Transaction_Date) VALUES (7, 'Ann', 'Lee', 5.5, 1.25, 'R2', "
                        "12, '21', '22', '23', '24', 'T3', '0*1*0*1', 'A note', '2026-12-01')"));
    // With "Other" the look-up returns 0 for an account it found, so the 0 asserted below means
    // success; -1 is the refusal.
    app().Transaction = QStringLiteral("Other");
    for (int look = 0; look < 2; ++look) {
        ASSERT_EQ(store().GetSingleLunch(QStringLiteral("7")), 0);
        // The pairs hold copies of the properties as they are now, so the array has to be built
        // inside the loop, after the look-up it checks. Built once before it, the second pass
        // would compare old texts.
        const std::pair<QString, const char*> filled[] = {
            {app().ID, "7"},
            {app().First, "Ann"},
            {app().Last, "Lee"},
            {app().Balance, "5.50"},
            {app().Ala_Carte, "1.25"},
            {app().Status, "R2"},
            {app().FamID, "12"},
            {app().Breakfasts, "21"},
            {app().Lunches, "22"},
            {app().Milks, "23"},
            {app().Snacks, "24"},
            {app().Track, "T3"},
            {app().Blocked, "0*1*0*1"},
            {app().Notes, "A note"},
            {app().Last_Transaction_Date, "2026-12-01"},
        };
        for (const auto& [property, text] : filled)
            EXPECT_EQ(property, QString::fromUtf8(text)) << text;
        // Read again over another account's texts.
        app().First = app().Last = app().Notes = app().Track = QString();
    }
}

// Both refusals return -1, but they leave different traces. An unknown number leaves the current
// student as it was, without a box. A closed account is loaded and reported in a box, and its
// counter stays unwritten.
TEST_F(AccountPostingTest, LookupRefusesMissingAndClosedAccounts)
{
    addStudent(7, QStringLiteral("Ann"), QStringLiteral("Lee"), 1, QStringLiteral("F"));
    addStudent(8, QStringLiteral("Bo"), QStringLiteral("Closed"), 1, QStringLiteral("x"));
    app().Transaction = QStringLiteral("Lunch");
    // Makes account 7 the current student, so the ID check after the failed look-up has something
    // to find unchanged.
    store().GetSingleLunch(QStringLiteral("7"));
    EXPECT_EQ(store().GetSingleLunch(QStringLiteral("9")), -1);
    EXPECT_EQ(app().ID, QStringLiteral("7"));
    // The counter is for day 3 and the clock stands at day 16, so a look-up that went on to count
    // would have to rewrite it. The unchanged text below proves it stopped earlier.
    setExtra(8, QStringLiteral("3:1:1:"));
    // The expected box is announced before the call that opens it.
    prompts->onMessage(QStringLiteral("This account is closed."));
    EXPECT_EQ(store().GetSingleLunch(QStringLiteral("8")), -1);
    EXPECT_EQ(app().Last, QStringLiteral("Closed"));
    EXPECT_EQ(extraOf(8), QStringLiteral("3:1:1:"));
}

TEST_F(AccountPostingTest, LookupLoadsThePhotoOnlyWhenPhotosAreShown)
{
    addStudent(7, QStringLiteral("Ann"), QStringLiteral("Lee"), 1, QStringLiteral("F"));
    // A 4 by 4 image is enough, since its size alone tells that the stored bytes were found by the
    // student's number and decoded.
    QImage photo(4, 4, QImage::Format_RGB32);
    photo.fill(Qt::red);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    // The bytes are PNG in spite of the variable's name, and the look-up still has to turn them
    // into a picture.
    photo.save(&buffer, "PNG");
    exec(QStringLiteral("INSERT INTO Pictures (PictureID, Image) VALUES (7, ?)"), {jpeg});
    // Photos are off for the first look-up, while no earlier one has loaded a picture. The null
    // image then shows that the stored photo was passed over, and the same look-up with the flag
    // on shows that it was there to load.
    app().FlagShowPic = false;
    store().GetSingleLunch(QStringLiteral("7"));
    EXPECT_TRUE(app().pict.isNull());
    app().FlagShowPic = true;
    store().GetSingleLunch(QStringLiteral("7"));
    EXPECT_EQ(app().pict.size(), QSize(4, 4));
}

// CheckDup counts by the same rules as GetSingleLunch: an undated counter goes by its day and is
// dated on writing, and the same day of another month starts again at 1. The answers for an
// unknown account differ, 0 here against -1 there, so callers can't treat the two alike.
TEST_F(AccountPostingTest, CheckDupKeepsTheSameCounter)
{
    addStudent(7, QStringLiteral("Ann"), QStringLiteral("Lee"), 1, QStringLiteral("F"));
    Dates::setClock([] { return QDateTime(QDate(2026, 12, 7), QTime(11, 30)); });
    setExtra(7, QStringLiteral("7:0:2:0"));
    app().Transaction = QStringLiteral("Lunch");
    EXPECT_EQ(store().CheckDup(QStringLiteral("7")), 3);
    EXPECT_EQ(extraOf(7), QStringLiteral("7:0:3:0:2026-12-07"));
    setExtra(7, QStringLiteral("7:0:2:0:2026-10-07"));
    EXPECT_EQ(store().CheckDup(QStringLiteral("7")), 1);
    EXPECT_EQ(extraOf(7), QStringLiteral("7::1::2026-12-07"));
    EXPECT_EQ(store().CheckDup(QStringLiteral("99")), 0);
}

TEST_F(AccountPostingTest, StudentDepositAddsToBalanceAndTotal)
{
    // Status X doesn't keep a deposit from being posted.
    addStudent(7, QStringLiteral("Ann"), QStringLiteral("Lee"), 5.5, QStringLiteral("X"));
    EXPECT_EQ(store().PostStudentDeposit(QStringLiteral("7"), QStringLiteral("10.00")), 1);
    EXPECT_EQ(app().Balance, QStringLiteral("15.50"));
    EXPECT_EQ(app().Deposit_Total, QStringLiteral("10.00"));
    EXPECT_EQ(app().Status, QStringLiteral("X"));
    EXPECT_EQ(store().PostStudentDeposit(QStringLiteral("7"), QStringLiteral("-2.00")), 1);
    EXPECT_EQ(one(QStringLiteral("SELECT Balance, Deposit_Total, Last_Deposit, "
                                 "Last_Deposit_Date FROM Students WHERE ID = 7")),
              QStringLiteral("13.5|8|-2|2026-03-16"));
    EXPECT_EQ(store().PostStudentDeposit(QStringLiteral("8"), QStringLiteral("1.00")), 0);
}

// A deposit to a negative number counts as posted, returning 1, but changes no student row, even
// where one with that number exists. -1 has a row and keeps its balance of 0; -4 has none and its
// trial still returns 1.
TEST_F(AccountPostingTest, PseudoAccountDepositsCarryNoFiguresOfAnotherAccount)
{
    addStudent(7, QStringLiteral("Ann"), QStringLiteral("Lee"), 5, QStringLiteral("F"));
    exec(QStringLiteral("INSERT INTO Students (ID, Track, Balance) VALUES (-1, 0, 0)"));
    // Leaves a balance of 6.00 and status F in the current student. The deposit to -1 must empty
    // both, or account 7's figures would go into the history row of another deposit.
    store().PostStudentDeposit(QStringLiteral("7"), QStringLiteral("1.00"));
    EXPECT_EQ(store().PostStudentDeposit(QStringLiteral("-1"), QStringLiteral("4.00")), 1);
    EXPECT_EQ(app().Balance, QString());
    EXPECT_EQ(app().Status, QString());
    EXPECT_EQ(store().PostStudentDepositTrial(QStringLiteral("-4"), QStringLiteral("4.00")), 1);
    EXPECT_EQ(one(QStringLiteral("SELECT Balance, Track FROM Students WHERE ID = -1")),
              QStringLiteral("0|0"));
}

// A trial puts the would-be figures into the app's properties and leaves the tables alone. Run
// twice, it says 6.00 both times, since it starts from the stored 5 and not from the figure the
// last trial left.
TEST_F(AccountPostingTest, TrialDepositsFigureFromTheStoredRowAndWriteNothing)
{
    addStudent(7, QStringLiteral("Ann"), QStringLiteral("Lee"), 5, QStringLiteral("F"));
    addFamily(12, QStringLiteral("1:7"), 3);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(store().PostStudentDepositTrial(QStringLiteral("7"), QStringLiteral("1.00")), 1);
        EXPECT_EQ(app().Balance, QStringLiteral("6.00"));
        EXPECT_EQ(store().PostFamilyDepositTrial(QStringLiteral("12"), QStringLiteral("1")), 1);
        EXPECT_EQ(app().FamBalance, QStringLiteral("4.00"));
    }
    // The real deposits do build on each other, 5 to 6 to 7, which also proves that the trials
    // before them stored nothing.
    EXPECT_EQ(store().PostStudentDeposit(QStringLiteral("7"), QStringLiteral("1.00")), 1);
    EXPECT_EQ(store().PostStudentDeposit(QStringLiteral("7"), QStringLiteral("1.00")), 1);
    EXPECT_EQ(app().Balance, QStringLiteral("7.00"));
    EXPECT_EQ(store().PostFamilyDepositTrial(QStringLiteral("13"), QStringLiteral("1")), 0);
}

// Two Families rows share number 12, and the earlier one alone takes the deposit: 2.50 + 25 =
// 27.50 and 4.00 + 25 = 29.00. The second keeps its 100 and its null total. The member's own
// balance stays at 5, as family money is held in the family's row.
TEST_F(AccountPostingTest, FamilyDepositChangesTheFirstFamilyRowOnly)
{
    addStudent(7, QStringLiteral("Ann"), QStringLiteral("Lee"), 5, QStringLiteral("F"), 12);
    addFamily(12, QStringLiteral("1:7"), 2.5);
    addFamily(12, QStringLiteral("0"), 100);
    // rowid 1 is the first family added above, the table having been empty before.
    exec(QStringLiteral("UPDATE Families SET Dep_Total = '4.00', Status = 'P1' WHERE rowid = 1"));
    EXPECT_EQ(store().PostFamilyDeposit(QStringLiteral("12"), QStringLiteral("25")), 1);
    EXPECT_EQ(app().FamBalance, QStringLiteral("27.50"));
    EXPECT_EQ(app().FamDepTotal, QStringLiteral("29.00"));
    EXPECT_EQ(app().FamStatus, QStringLiteral("P1"));
    EXPECT_EQ(rows(QStringLiteral("SELECT Family_Amt, Dep_Total FROM Families ORDER BY rowid")),
              QStringList({"27.5|29.00", "100|<null>"}));
    EXPECT_EQ(one(QStringLiteral("SELECT Balance FROM Students WHERE ID = 7")),
              QStringLiteral("5"));
}

// A deposit that fails halfway must leave the run's transaction open and nothing of itself in it.
// Otherwise a second attempt would either have no transaction to join or count the amount twice; 6
// and 1 at the end mean it was posted once.
TEST_F(AccountPostingTest, AFailedDepositWriteLeavesNothingOfIt)
{
    addStudent(7, QStringLiteral("Ann"), QStringLiteral("Lee"), 5, QStringLiteral("F"));
    // RAISE(ABORT) undoes the refused statement but keeps the surrounding transaction, which is
    // what lets the second attempt go on in it.
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF Balance ON Students "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    store().SectionBeginPostMeal();
    prompts->onMessage();
    EXPECT_EQ(store().PostStudentDeposit(QStringLiteral("7"), QStringLiteral("1.00")), 0);
    exec(QStringLiteral("DROP TRIGGER refuse"));
    // "Try Again" posts it once.
    EXPECT_EQ(store().PostStudentDeposit(QStringLiteral("7"), QStringLiteral("1.00")), 1);
    // Posting a deposit doesn't commit on its own inside a run. The transaction begun above is
    // still open, and the test has to end it.
    EXPECT_TRUE(db().inTransaction());
    exec(QStringLiteral("COMMIT"));
    EXPECT_EQ(one(QStringLiteral("SELECT Balance, Deposit_Total FROM Students WHERE ID = 7")),
              QStringLiteral("6|1"));
}

// One entry charged as the meal report run does it: the family pays for a reduced lunch.
TEST_F(AccountPostingTest, FamilyPaidLunchWritesStudentAndFamilyRows)
{
    // The price of 0.40 that both history rows show is this rate, picked for a lunch at status R2.
    app().RatesLunch[2] = QStringLiteral("0.40");
    addStudent(7, QStringLiteral("Anna"), QStringLiteral("Lee"), 5, QStringLiteral("R2"), 12);
    addFamily(12, QStringLiteral("1:7"), 10);
    store().SectionBeginPostMeal();
    class App& a = app();
    // Posting a meal writes the figures found in the current student and does no sums of its own,
    // so they must be filled in before the charge. The balance stays 5.00 because the family pays.
    a.ID = QStringLiteral("7");
    a.FamID = QStringLiteral("12");
    a.Status = QStringLiteral("R2");
    a.Balance = QStringLiteral("5.00");
    a.Lunches = QStringLiteral("4");
    a.Breakfasts = a.Milks = a.Snacks = QStringLiteral("0");
    a.Ala_Carte = QStringLiteral(".00");
    a.Last_Transaction_Date = QStringLiteral("2022-04-07");
    // The caller takes off the price, 10.00 - 0.40 = 9.60, and PostFamilyMeal stores that result
    // as it stands.
    a.FamBalance = a.SDollars(QStringLiteral("9.60"));
    // Only the meal is passed in, so the status set above has to be in place before the price is
    // figured.
    const QString price = a.FigureMealPrice(QStringLiteral("Lunch"));
    const QString when = QStringLiteral("2022-04-07 14:00:00");
    const QString taken = QStringLiteral("2022-04-07 11:32:05");
    ASSERT_EQ(store().PostStudentMeal(a.ID), KVB::PostResult::Posted);
    // The student's row carries the eligibility but no balance, as the student's money did not
    // move. The family's row below is the reverse: the new balance, no eligibility, and the
    // student's name after "L--".
    EXPECT_EQ(store().AddMealDepositHistoryRecord(a.ID, {}, QStringLiteral("L"), price, {}, when,
                                                  taken, QString(), 3, QStringLiteral("R")),
              1);
    ASSERT_EQ(store().PostFamilyMeal(a.FamID), KVB::PostResult::Posted);
    EXPECT_EQ(store().AddMealDepositHistoryRecord(a.FamID, {}, QStringLiteral("L--Anna"), price,
                                                  a.FamBalance, when, taken, QString(), 3, {}),
              1);
    prompts->onMessage(QStringLiteral("The Meal Report was posted successfully."));
    // Ends the run: the open transaction is closed and the success box shown, so that box has to
    // be announced first.
    store().SectionEndPostMeal();
    EXPECT_EQ(one(QStringLiteral("SELECT Balance, Lunches, Last_Transaction_Date FROM Students "
                                 "WHERE ID = 7")),
              QStringLiteral("5|4|2022-04-07"));
    EXPECT_EQ(one(QStringLiteral("SELECT Family_Amt FROM Families")), QStringLiteral("9.6"));
    // The two times land in different columns: the moment the meal was taken in MealDate, the
    // moment of posting in TransDate.
    EXPECT_EQ(rows(QStringLiteral("SELECT Amount, Balance, HistoryID, Trans, MealDate, "
                                  "TransNumber, AlaCarte, TransDate, Eligibility FROM History "
                                  "ORDER BY rowid")),
              QStringList({"0.40||7|L|2022-04-07 11:32:05|3||2022-04-07 14:00:00|R",
                           "0.40|9.60|12|L--Anna|2022-04-07 11:32:05|3||2022-04-07 14:00:00|"}));
}

// A charge that cannot be made is refused with the words the run asks Continue or Abort Report
// with once its transaction is over; the store asks nothing, inside the run's transaction.
TEST_F(AccountPostingTest, AChargeThatCannotBeMadeIsRefusedWithTheRunsWords)
{
    addStudent(7, QStringLiteral("Ann"), QStringLiteral("Lee"), 5, QStringLiteral("F"));
    exec(QStringLiteral("INSERT INTO Students (ID, Track) VALUES (-1, -1)"));
    // The family refusal below names this student, though only the family's number is passed to
    // it; the student refusal names the number it was given, 44.
    app().ID = QStringLiteral("7");
    app().Balance = QStringLiteral("1.00");
    store().SectionBeginPostMeal();
    // A charge that succeeds, so the rollback has something to take back. The balance becomes 1.00
    // within the transaction and must read 5 again after it.
    ASSERT_EQ(store().PostStudentMeal(QStringLiteral("7")), KVB::PostResult::Posted);
    EXPECT_EQ(store().PostStudentMeal(QStringLiteral("44")), KVB::PostResult::Refused);
    // The refusal is kept in the store until the run asks for it, and the next refusal replaces
    // it, so it has to be read before another charge is tried.
    EXPECT_EQ(store().chargeRefusal().message,
              QStringLiteral("Error happened while posting to student account 44. This student "
                             "may not exist."));
    EXPECT_EQ(store().PostFamilyMeal(QStringLiteral("12")), KVB::PostResult::Refused);
    EXPECT_TRUE(store().chargeRefusal().explanation.contains(
        QStringLiteral("The student with the family problem is: 7. This student")));
    EXPECT_TRUE(prompts->questions.empty());
    // The run's transaction is the run's to end.
    EXPECT_TRUE(db().inTransaction());
    store().SectionRollBackPostMeal();
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, Balance, Track FROM Students ORDER BY ID")),
              QStringList({"-1|<null>|-1", "7|5|<null>"}));
}

// The current student's figures are written to the row with the given number. If there is no such
// row, a box names the number and the program is told to quit, rather than going on with a charge
// that was never stored.
TEST_F(AccountPostingTest, SavePostLunchWritesOrEndsTheProgram)
{
    addStudent(7, QStringLiteral("Ann"), QStringLiteral("Lee"), 5, QStringLiteral("F"));
    app().Balance = QStringLiteral("2.25");
    app().Milks = QStringLiteral("3");
    store().SavePostLunch(QStringLiteral("7"));
    EXPECT_EQ(one(QStringLiteral("SELECT Balance, Milks FROM Students WHERE ID = 7")),
              QStringLiteral("2.25|3"));
    prompts->onMessage();
    store().SavePostLunch(QStringLiteral("8"));
    EXPECT_TRUE(prompts->messages.last().startsWith(
        QStringLiteral("Error happened in SavePostLunch. Trying to access record number 8.")));
    EXPECT_TRUE(prompts->quitCode.has_value());
}

// A deposit report's final run over its list, as the report drives these operations.
TEST_F(AccountPostingTest, DepositRunPostsTheListedDepositsAndRemovesOnlyThem)
{
    addStudent(7, QStringLiteral("Ann"), QStringLiteral("Lee"), 1.25, QStringLiteral("P1"));
    addFamily(12, QStringLiteral("1:7"), 3);
    addPending(QStringLiteral("D"), QStringLiteral("7"), QStringLiteral("10.00"),
               QStringLiteral("2022-04-07 08:00:00"), 1, QStringLiteral("Lee, Ann"),
               QStringLiteral("Check 100"));
    addPending(QStringLiteral("D"), QStringLiteral("F12"), QStringLiteral("25"),
               QStringLiteral("2022-04-07 08:00:01"), 2, QStringLiteral("Family"),
               QStringLiteral("PAY-9"));
    addPending(QStringLiteral("D"), QStringLiteral("-5"), QStringLiteral("4.00"),
               QStringLiteral("2022-04-07 08:00:02"), 3, QStringLiteral("Milk ticket Deposit"));
    // The list is fixed here. The run posts from it and later deletes by its row ids, so an entry
    // added after this point is neither posted nor removed.
    ASSERT_TRUE(store().DepLoadReport(*list));
    addPending(QStringLiteral("D"), QStringLiteral("7"), QStringLiteral("1.00")); // arrives late
    store().SectionBeginPostMeal();
    const QString when = QStringLiteral("2022-04-07 15:00:00");
    for (int row = 0; row < list->rowCount(); ++row) {
        const QString id = list->cell(row, 0);
        const QString amount = list->cell(row, 2);
        // A leading F marks a family's deposit and is cut off before posting: "F12" goes to family
        // 12.
        const bool family = id.startsWith(QLatin1Char('F'));
        const qint64 done = family ? store().PostFamilyDeposit(id.mid(1), amount)
                                   : store().PostStudentDeposit(id, amount);
        ASSERT_EQ(done, 1) << id;
        // Each history row takes its balance from the app's properties, which the deposit just
        // before has set, so it must be written before the next one is posted: 1.25 + 10.00 =
        // 11.25, then 3 + 25 = 28.00. For -5 the balance is empty.
        EXPECT_EQ(store().AddMealDepositHistoryRecord(
                      family ? id.mid(1) : id, list->cell(row, 1), QStringLiteral("D"), amount,
                      family ? app().FamBalance : app().Balance, when, list->cell(row, 3),
                      list->cell(row, 6), 0, QString()),
                  1);
    }
    // Deleting by row id and not by account is what spares the late entry, which has the same
    // account and type as a listed one.
    ASSERT_EQ(store().DepDelete(KVB::ListedRowIds(*list)), KVB::Removal::Done);
    prompts->onMessage(QStringLiteral("The Meal Report was posted successfully."));
    store().SectionEndPostMeal();
    EXPECT_EQ(one(QStringLiteral("SELECT Balance, Deposit_Total FROM Students WHERE ID = 7")),
              QStringLiteral("11.25|10"));
    EXPECT_EQ(one(QStringLiteral("SELECT Family_Amt, Dep_Total FROM Families")),
              QStringLiteral("28|25.00"));
    EXPECT_EQ(rows(QStringLiteral("SELECT Amount, Balance, HistoryID, AlaCarte FROM History "
                                  "ORDER BY rowid")),
              QStringList({"10.00|11.25|7|Check 100", "25.00|28.00|12|PAY-9", "4.00||-5|"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT MealID, MealAmt FROM Meal")), QStringList({"7|1.00"}));
}

// ---- Money move ------------------------------------------------------------------------------

const QString kMoved =
    QStringLiteral("SELECT MealAmt, MealID, MealName, MealTrans, TransNumber, AlaCarte, MealType, "
                   "length(MealDate) FROM Meal ORDER BY rowid");
const QString kDone = QStringLiteral(
    "Money has been moved to family accounts from students accounts. To complete this process, "
    "it is important to print a deposit report at this time.");

// Family 10 lists two members, 1 and 2: Ann's 5.00 goes out and into F10, and Bo's 0 makes no
// entry. In family 12, Cy's -2.25 moves the other way, 2.25 in and -2.25 to F12. Member 77 doesn't
// exist and is skipped, and Ann, listed there too, isn't moved twice. Family 0 and the memberless
// family 11 give nothing.
TEST_F(AccountPostingTest, MoneyMoveQueuesDepositsOutOfMembersAndIntoFamilies)
{
    addStudent(1, QStringLiteral("Ann"), QStringLiteral("Lee"), 5, QStringLiteral("F"));
    addStudent(2, QStringLiteral("Bo"), QStringLiteral("Lee"), 0, QStringLiteral("F"));
    addStudent(3, QStringLiteral("Cy"), QStringLiteral("Moss-Worthington-Smythe"), -2.25,
               QStringLiteral("F"));
    addFamily(0, QStringLiteral("1:1"));
    addFamily(10, QStringLiteral("2:1:2"), 0, QStringLiteral("Lee"), QStringLiteral("Pat"));
    addFamily(11, QStringLiteral("0"));
    addFamily(12, QStringLiteral("3:3:77:1"), 0, QStringLiteral("Moss"), QStringLiteral("Kim"));
    // The number is appended to the type of the queued deposits, hence D3 below; the next test
    // leaves it alone and finds plain D.
    app().ActLike = 3;
    prompts->onMessage(kDone);
    store().MoveMoney();
    EXPECT_EQ(rows(kMoved),
              QStringList({"-5.00|1|Lee, Ann|0|1||D3|19", "5.00|F10|Lee, Pat|0|1||D3|19",
                           "2.25|3|Moss-Worthington-Smythe, Cy|0|3||D3|19",
                           "-2.25|F12|Moss, Kim|0|3||D3|19"}));
}

// A pending entry for a member brings a warning that ends with the member's number, but doesn't
// stop the move. The family receives one deposit for the net sum, and here 10.00 - 10.00 is 0, so
// just the two members' entries are queued.
TEST_F(AccountPostingTest, MoneyMoveWarnsAboutPendingEntriesAndFailsAsAWhole)
{
    addStudent(1, QStringLiteral("Ann"), QStringLiteral("Lee"), 10, QStringLiteral("F"));
    addStudent(2, QStringLiteral("Bo"), QStringLiteral("Lee"), -10, QStringLiteral("F"));
    addFamily(10, QStringLiteral("2:1:2"));
    addPending(QStringLiteral("L"), QStringLiteral("2"), QStringLiteral("Meal"));
    prompts->onMessage().onMessage(kDone);
    store().MoveMoney();
    EXPECT_TRUE(prompts->messages.first().endsWith(QStringLiteral(": 2")));
    EXPECT_EQ(rows(QStringLiteral("SELECT MealAmt, MealID FROM Meal WHERE MealType = 'D'")),
              QStringList({"-10.00|1", "10.00|2"}));

    exec(QStringLiteral("DELETE FROM Meal"));
    // Refuses the second member's entry alone, so the first member's is already in when the
    // failure comes. The count of 0 below shows it was taken out again.
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Meal WHEN NEW.MealID = '2' "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // One box, once the move is undone: what was not done, then the engine's words.
    prompts->messages.clear();
    // The check runs while the box is open: the transaction must be over by then, or the data file
    // would stay locked for as long as the user leaves the box standing.
    prompts->onMessage(std::nullopt, [this] { EXPECT_FALSE(db().inTransaction()); });
    store().MoveMoney();
    ASSERT_EQ(prompts->messages.size(), 1);
    EXPECT_TRUE(prompts->messages.at(0).startsWith(
        QStringLiteral("The money was not moved. No deposits were made. Please try again.\r\r"
                       "there is an error in :")));
    EXPECT_TRUE(prompts->messages.at(0).endsWith(QStringLiteral("Message: refused")));
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM Meal")), QStringLiteral("0"));
    EXPECT_FALSE(db().inTransaction());
}

// A balance no program should write (another office's file, a damaged one) is never posted
// onto, never wrapped into another amount, and the account is named.
TEST_F(AccountPostingTest, FiguresBeyondTheRangeOfCentsAreNeverPostedOnto)
{
    // In cents this is -1e19, past the 64-bit limit of about -9.22e18. The next balance lies at
    // that limit itself, where the number has no positive counterpart, so the opposite entry a
    // move needs can't be formed.
    addStudent(1, QStringLiteral("Ann"), QStringLiteral("Lee"), -1e17, QStringLiteral("P1"));
    addStudent(2, QStringLiteral("Bo"), QStringLiteral("Lee"), -92233720368547758.08,
               QStringLiteral("P1"));
    addStudent(3, QStringLiteral("Cy"), QStringLiteral("Lee"), 1000000, QStringLiteral("P1"));
    // Taken before any operation and compared at the end, so a change to one of the three balances
    // shows whichever step made it.
    const QString before = one(QStringLiteral("SELECT group_concat(Balance, '|') FROM Students"));

    // The register's look-up refuses the account.
    prompts->onMessage();
    EXPECT_EQ(store().GetSingleLunch(QStringLiteral("1")), -1);
    EXPECT_TRUE(prompts->messages.last().startsWith(
        QStringLiteral("The balance of student account 1 in the data file, "
                       "-100000000000000000, is beyond any amount of money the program keeps")))
        << prompts->messages.last().toStdString();
    // A round million is a million, not 1.00.
    EXPECT_GE(store().GetSingleLunch(QStringLiteral("3")), 0);
    EXPECT_EQ(app().Balance, QStringLiteral("1000000.00"));

    // A deposit, trial or final, is refused and says so.
    for (const bool trial : {true, false}) {
        prompts->onMessage();
        // kRefused is a result of its own, so a caller can tell a figure it may not post onto from
        // an account that doesn't exist, which gives 0.
        EXPECT_EQ(
            trial ? store().PostStudentDepositTrial(QStringLiteral("1"), QStringLiteral("-1.00"))
                  : store().PostStudentDeposit(QStringLiteral("1"), QStringLiteral("-1.00")),
            KVB::kRefused);
        EXPECT_TRUE(prompts->messages.last().contains(
            QStringLiteral("The deposit of -1.00 was not posted to it")));
    }
    // Nor does a sum go beyond the range.
    exec(QStringLiteral("UPDATE Students SET Balance = ? WHERE ID = 3"),
         {Money::toDouble(Money::kMostCents)});
    // Account 3 now holds the highest amount the program keeps, a valid balance in itself; it is
    // the 5.00 on top that goes too far.
    prompts->onMessage();
    EXPECT_EQ(store().PostStudentDeposit(QStringLiteral("3"), QStringLiteral("5.00")),
              KVB::kRefused);
    EXPECT_TRUE(prompts->messages.last().contains(
        QStringLiteral("with 5.00 added, would be beyond any amount of money the program keeps")));
    // Puts the balance back to what the first snapshot holds, and gives the family in the next
    // step a first member whose money could be moved.
    exec(QStringLiteral("UPDATE Students SET Balance = 1000000 WHERE ID = 3"));

    // The money move does not move the smallest number there is, nor anything else.
    addFamily(10, QStringLiteral("2:3:2"));
    prompts->onMessage();
    // Member 3 comes before member 2 in the family, so the refusal comes after a member with a
    // valid balance. No entry may remain for either.
    store().MoveMoney();
    EXPECT_TRUE(prompts->messages.last().startsWith(
        QStringLiteral("The balance of student account 2 in the data file, ")))
        << prompts->messages.last().toStdString();
    EXPECT_TRUE(prompts->messages.last().endsWith(
        QStringLiteral("The money was not moved. No deposits were made. Please try again.")));
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM Meal")), QStringLiteral("0"));
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(Balance, '|') FROM Students")), before);
}

// Family 0 doesn't count as a family to move money to, so the move ends without entries, and no
// closing box is announced here.
TEST_F(AccountPostingTest, MoneyMoveWithoutFamiliesDoesNothing)
{
    addFamily(0, QStringLiteral("1:1"));
    store().MoveMoney();
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM Meal")), QStringLiteral("0"));
}

} // namespace

namespace {

// A run's account read puts into the current student exactly the texts a whole load gives, for
// every kind of stored cell, and leaves the current student alone for an account that is gone.
TEST_F(AccountPostingTest, AnAccountReadIntoTheCurrentStudentReadsAsALoad)
{
    addStudent(7, QStringLiteral("Ann"), QStringLiteral("Lee"), 1000000, QStringLiteral("R2"), 3);
    // A whole number, a fraction with more digits than money has, a null, a text and a negative
    // amount: the kinds of cell whose texts could differ between the two ways of reading.
    exec(QStringLiteral("UPDATE Students SET Lunches = 12, Ala_Carte = 0.30000000000000004, "
                        "Extra = NULL, Track = '2', Last_Deposit = -3.25 WHERE ID = 7"));
    // One list of members drives both the columns asked for and the comparisons, so a property
    // added here is read and checked alike.
    const std::vector<QString App::*> read = {&App::ID,         &App::FamID,      &App::Status,
                                              &App::Track,      &App::First,      &App::Ala_Carte,
                                              &App::Balance,    &App::Lunches,    &App::Extra,
                                              &App::Last_Deposit};
    const quint64 columns = KVB::propertyColumns(read);
    const std::optional<KVB::StoredAccount> whole = store().ReadAccount(QStringLiteral("7"));
    ASSERT_TRUE(whole);
    // Starts as true, so the check after the call proves that a good read sets it to false.
    bool failed = true;
    ASSERT_TRUE(store().ReadAccountInto(QStringLiteral("7"), columns, &failed));
    EXPECT_FALSE(failed);
    for (QString App::*property : read)
        EXPECT_EQ(app().*property, whole->text(property)) << (app().*property).toStdString();
    EXPECT_EQ(app().Balance, QStringLiteral("1000000"));

    // The next account's texts, longer and shorter, are its own; a copy of the last ones
    // keeps what it held.
    addStudent(70, QStringLiteral("Christopher"), QStringLiteral("Lee"), 250, QStringLiteral("F"),
               1);
    // QString copies share their characters until one is changed. If the next read wrote into the
    // shared characters in place, these copies would change with it.
    const QString firstBefore = app().First;
    const QString idBefore = app().ID;
    ASSERT_TRUE(store().ReadAccountInto(QStringLiteral("70"), columns, &failed));
    const std::optional<KVB::StoredAccount> next = store().ReadAccount(QStringLiteral("70"));
    ASSERT_TRUE(next);
    for (QString App::*property : read)
        EXPECT_EQ(app().*property, next->text(property)) << (app().*property).toStdString();
    EXPECT_EQ(firstBefore, QStringLiteral("Ann"));
    EXPECT_EQ(idBefore, QStringLiteral("7"));
    // Read twice: the second time into the room the longer texts left.
    for (int again = 0; again < 2; ++again) {
        // "Ann" now follows "Christopher" and 7 follows 70, so a length not cut back would show as
        // leftover characters.
        ASSERT_TRUE(store().ReadAccountInto(QStringLiteral("7"), columns, &failed));
        for (QString App::*property : read)
            EXPECT_EQ(app().*property, whole->text(property)) << (app().*property).toStdString();
    }

    app().First = QStringLiteral("kept");
    // An account that isn't there returns false with failed false as well: a caller must look at
    // both to tell it from a read that went wrong.
    EXPECT_FALSE(store().ReadAccountInto(QStringLiteral("8"), columns, &failed));
    EXPECT_FALSE(failed);
    EXPECT_EQ(app().First, QStringLiteral("kept"));
}

} // namespace
