// History rows of both writers and the queries over the journal.

#include "store/PostingFixture.h"

#include "common/Dates.h"

#include <QDateTime>

namespace {

class HistoryTest : public PostingFixture {
protected:
    // Inserts a row directly, so a test can have dates and texts that the store's own writers
    // would not produce. The values are bound in column order, which differs from the order of the
    // parameters, and TransNumber is 0 for each row.
    void addHistory(const QString& id, const QString& trans, const QString& transDate,
                    const QString& mealDate = QString(), const QString& alaCarte = QString(),
                    const QString& amount = QStringLiteral("1.00"))
    {
        exec(QStringLiteral("INSERT INTO History (Amount, HistoryID, Trans, MealDate, AlaCarte, "
                            "TransDate, TransNumber) VALUES (?, ?, ?, ?, ?, ?, 0)"),
             {amount, id, trans, mealDate, alaCarte, transDate});
    }
};

// Read in the order of insertion. The tests compare the joined columns, so changing this order
// means changing the expected texts: TransDate is the eighth column and Eligibility the last.
const QString kHistoryColumns = QStringLiteral(
    "SELECT Amount, Balance, HistoryID, Trans, MealDate, TransNumber, AlaCarte, TransDate, "
    "Eligibility FROM History ORDER BY rowid");

TEST_F(HistoryTest, AddHistoryRecordStampsNowAndKeepsTheStatusLetter)
{
    // One second before midnight, so a date or time taken from anywhere but this clock would show
    // in the stored text.
    Dates::setClock([] { return QDateTime(QDate(2026, 3, 16), QTime(23, 59, 59)); });
    store().AddHistoryRecord(QStringLiteral("1021"), QStringLiteral("Lee, Ann"),
                             QStringLiteral("Change Status"), QStringLiteral("P1"), QString(),
                             QStringLiteral("1999-01-01"), QString(), QString(), 0,
                             QStringLiteral("p1"));
    store().AddHistoryRecord(QStringLiteral("1021"), QStringLiteral("x"), QStringLiteral("CT"),
                             QStringLiteral("Smith"), QString(), QString(), QString(), QString(), 0,
                             QString());
    const QStringList got = rows(kHistoryColumns);
    ASSERT_EQ(got.size(), 2);
    // The amount P1, an empty balance, the account, the kind, an empty meal date, number 0, an
    // empty text, then the time of the clock. The 1999 date handed in appears nowhere in the row.
    EXPECT_TRUE(got[0].startsWith(QStringLiteral("P1||1021|Change Status||0||2026-03-16 23:59:59")))
        << got[0];
    // Of the status p1 only the letter is kept, in upper case. The second record has no status and
    // its last column stays empty.
    EXPECT_TRUE(got[0].endsWith(QStringLiteral("|P")));
    EXPECT_TRUE(got[1].endsWith(QStringLiteral("|"))) << got[1];
    // A full date and time is 19 characters, with no fraction of a second or zone after it.
    EXPECT_EQ(one(QStringLiteral("SELECT length(TransDate) FROM History")), QStringLiteral("19"));
}

TEST_F(HistoryTest, ReportRowIsJudgedByItsOwnInsert)
{
    // A failure left by the caller's previous statement does not stop a sound row.
    EXPECT_FALSE(db().execute(QStringLiteral("SELECT * FROM NoSuchTable")));
    // Returns 1 for a stored row and 0 for a failed one, so a caller can count what it wrote. The
    // result must come from this insert and not from an error that the connection still remembers.
    EXPECT_EQ(store().AddMealDepositHistoryRecord(
                  QStringLiteral("12"), QStringLiteral("Fam"), QStringLiteral("D"),
                  QStringLiteral("25.00"), QStringLiteral("40.00"),
                  QStringLiteral("2022-04-07 08:00:00"), QStringLiteral("2022-04-06 10:00:00"),
                  QStringLiteral("Check 7"), 0, QString()),
              1);
    // This writer keeps the time it is given, unlike AddHistoryRecord, and the meal's date stays
    // apart from it: the 6th for the meal, the 7th for the posting.
    EXPECT_EQ(one(kHistoryColumns), QStringLiteral("25.00|40.00|12|D|2022-04-06 10:00:00|0|Check 7|"
                                                   "2022-04-07 08:00:00|"));
    // Without its table the insert has to fail, which must give 0 and a box.
    exec(QStringLiteral("DROP TABLE History"));
    prompts->onMessage();
    EXPECT_EQ(store().AddMealDepositHistoryRecord(QStringLiteral("1"), {}, QStringLiteral("L"), {},
                                                  {}, {}, {}, {}, 1, {}),
              0);
}

TEST_F(HistoryTest, CountByAccountOrByDatePrefix)
{
    addHistory(QStringLiteral("1234"), QStringLiteral("L"), QStringLiteral("2022-04-07 11:00:00"));
    addHistory(QStringLiteral("1234"), QStringLiteral("L"), QStringLiteral("2022-05-01 11:00:00"));
    addHistory(QStringLiteral("99"), QStringLiteral("D"), QStringLiteral("2022-04-30 11:00:00"));
    addHistory(QStringLiteral("99"), QStringLiteral("D"), QStringLiteral("2022-4x07 11:00:00"));
    // Digits alone are taken as an account number, a text with a dash as the beginning of a date.
    EXPECT_EQ(store().CountHistoryCursor(QStringLiteral("1234")), 2);
    // The rows of 7 and 30 April. The one written 2022-4x07 does not begin with 2022-04.
    EXPECT_EQ(store().CountHistoryCursor(QStringLiteral("2022-04")), 2);
    // Taken as a LIKE wildcard, the underscore would match every row here; 0 shows that it is read
    // as a plain character.
    EXPECT_EQ(store().CountHistoryCursor(QStringLiteral("2022-_")), 0);
    // A lone dash is a prefix too, and no date begins with one. All four rows contain a dash, so a
    // search anywhere in the text would have found them.
    EXPECT_EQ(store().CountHistoryCursor(QStringLiteral("-")), 0);
}

TEST_F(HistoryTest, CountsOfAnAccountInAMonth)
{
    addHistory(QStringLiteral("7"), QStringLiteral("L"), QStringLiteral("2022-04-07 11:00:00"));
    addHistory(QStringLiteral("7"), QStringLiteral("D"), QStringLiteral("2022-04-30 11:00:00"));
    addHistory(QStringLiteral("7"), QStringLiteral("L"), QStringLiteral("2022-05-01 11:00:00"));
    addHistory(QStringLiteral("8"), QStringLiteral("L"), QStringLiteral("2022-04-07 11:00:00"));
    const auto set = store().HistGetCounts(QStringLiteral("7"), QStringLiteral("2022-04"));
    ASSERT_TRUE(set);
    // Both kinds of row count, L and D. The row in May and the one of account 8 are left out.
    EXPECT_EQ(set->rowCount(), 2);
    // As a wildcard this would have matched all three rows of account 7.
    EXPECT_EQ(store().HistGetCounts(QStringLiteral("7"), QStringLiteral("2022-0_"))->rowCount(), 0);
}

TEST_F(HistoryTest, FixHistoryWritesPaddedDashedDates)
{
    addHistory(QStringLiteral("1"), QStringLiteral("L"), QStringLiteral("2011/9/6 12:00:00"),
               QStringLiteral("2011/9/5"));
    addHistory(QStringLiteral("2"), QStringLiteral("L"), QStringLiteral("2011-09-06 12:00:00"),
               QStringLiteral("2011-9-5"));
    addHistory(QStringLiteral("3"), QStringLiteral("L"), QStringLiteral("2011/12/16 08:05:00"),
               QStringLiteral("9/5/2011"));
    store().FixHistory();
    // Row 1 is padded as well as dashed: 2011/9/5 becomes 2011-09-05. Row 2 has no slash and is
    // left alone, even though 2011-9-5 is not padded. In row 3 the meal date does not begin with
    // the year, so only its slashes change, giving 9-5-2011.
    EXPECT_EQ(rows(QStringLiteral("SELECT MealDate, TransDate FROM History ORDER BY rowid")),
              QStringList({"2011-09-05|2011-09-06 12:00:00", "2011-9-5|2011-09-06 12:00:00",
                           "9-5-2011|2011-12-16 08:05:00"}));
    store().FixHistory(); // nothing left: no message
}

TEST_F(HistoryTest, FixHistoryChangesAllRowsOrNone)
{
    for (int i = 1; i <= 3; ++i)
        addHistory(QString::number(i), QStringLiteral("L"),
                   QStringLiteral("2011/9/%1 12:00:00").arg(i), QStringLiteral("2011/9/%1").arg(i));
    // Refuses the middle row of three. RAISE(ABORT) undoes just the statement that hit it, so a
    // row changed earlier goes back only if the whole run is rolled back.
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON History WHEN OLD.HistoryID = 2 "
                        "BEGIN SELECT RAISE(ABORT, 'disk trouble'); END"));
    const QStringList before = rows(kHistoryColumns);
    prompts->onMessage();
    store().FixHistory();
    ASSERT_EQ(prompts->messages.size(), 1);
    EXPECT_TRUE(
        prompts->messages[0].startsWith(QStringLiteral("there is an error in :FixHistDate")))
        << prompts->messages[0].toStdString();
    // The engine's own words reach the box, not just the name of the step.
    EXPECT_TRUE(prompts->messages[0].contains(QStringLiteral("disk trouble")));
    // Rows 1 and 3 are unchanged too, though nothing refused them.
    EXPECT_EQ(rows(kHistoryColumns), before);
    exec(QStringLiteral("DROP TRIGGER refuse"));
    // The failed run left nothing behind that stops a second one: with the trigger gone, every
    // slashed date is changed.
    store().FixHistory();
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM History WHERE TransDate LIKE '%/%'")),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(rows(QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
}

TEST_F(HistoryTest, PaymentDuplicateCheckLooksAtHistoryAndPendingRows)
{
    // The payment's reference is kept in the AlaCarte column: PAY-77 in a posted row here, PAY-78
    // in a pending one below, to show that both tables are searched.
    addHistory(QStringLiteral("1"), QStringLiteral("D"), QStringLiteral("2022-04-07 11:00:00"),
               QString(), QStringLiteral("PAY-77"));
    addPending(QStringLiteral("D"), QStringLiteral("2"), QStringLiteral("5.00"),
               QStringLiteral("2022-04-07"), 1, QStringLiteral("N"), QStringLiteral("PAY-78"));
    EXPECT_TRUE(store().CheckdupHist(QStringLiteral("PAY-77")));
    EXPECT_TRUE(store().CheckdupHist(QStringLiteral("PAY-78")));
    // The comparison minds case, so pay-77 is another reference.
    EXPECT_FALSE(store().CheckdupHist(QStringLiteral("pay-77")));
    EXPECT_FALSE(store().CheckdupHist(QStringLiteral("PAY-79")));
    exec(QStringLiteral("DROP TABLE History"));
    // PAY-79 was not a duplicate a moment ago. When History cannot be read the answer is true, so
    // a payment that could not be checked counts as one already taken.
    EXPECT_TRUE(store().CheckdupHist(QStringLiteral("PAY-79")));
}

TEST_F(HistoryTest, MealCompareMarksEntriesAlreadyPosted)
{
    // The list is still empty on the first call, which is answered with a box and no comparison.
    prompts->onMessage(QStringLiteral("There is nothing to compare."));
    store().mealCompare(*list);
    // Eaten on the 7th and posted on the 8th: an entry has to be matched by its meal time, not by
    // the time of posting.
    addHistory(QStringLiteral("202"), QStringLiteral("L"), QStringLiteral("2022-04-08 09:00:00"),
               QStringLiteral("2022-04-07 11:00:02"));
    // The first entry has another account and time; the third has the right account but is one
    // second late. Only the second agrees in both.
    const char* entries[][2] = {{"201", "2022-04-07 11:00:01"},
                                {"202", "2022-04-07 11:00:02"},
                                {"202", "2022-04-07 11:00:03"}};
    for (const auto& e : entries) {
        list->addRow(QString::fromLatin1(e[0]));
        // Column 0 holds the account and column 3 the meal time; the comparison puts its X in
        // column 8.
        list->setCell(list->lastIndex(), 3, QString::fromLatin1(e[1]));
    }
    store().mealCompare(*list);
    EXPECT_EQ(QStringList({list->cell(0, 8), list->cell(1, 8), list->cell(2, 8)}),
              QStringList({"", "X", ""}));
}

TEST_F(HistoryTest, PointOfSaleRowsOfADayRange)
{
    addHistory(QStringLiteral("5"), QStringLiteral("L"), QStringLiteral("2022-04-30 11:45:00"));
    addHistory(QStringLiteral("5"), QStringLiteral("A"), QStringLiteral("2022-04-30 11:45:00"));
    addHistory(QStringLiteral("5"), QStringLiteral("L--Anna"),
               QStringLiteral("2022-04-30 11:45:00"));
    addHistory(QStringLiteral("5"), QStringLiteral("M"), QStringLiteral("2022-04-01 07:00:00"));
    addHistory(QStringLiteral("5"), QStringLiteral("B"), QStringLiteral("2022-05-01 07:00:00"));
    addHistory(QStringLiteral("6"), QStringLiteral("L"), QStringLiteral("2022-04-10 11:45:00"));
    // The end is given as a day, but rows from any time on that day belong to the range. As text
    // 2022-04-30 11:45:00 sorts after 2022-04-30, so a plain comparison with the end would lose
    // it.
    const auto set = store().GetPOSHistory(QStringLiteral("5"), QStringLiteral("2022-04-01"),
                                           QStringLiteral("2022-04-30"));
    ASSERT_TRUE(set);
    QStringList got;
    // Walks the set by its cursor and sorts afterwards, so the test does not depend on the order
    // of the rows.
    for (set->moveFirst(); !set->eof(); set->moveNext())
        got << set->text(0) + QLatin1Char(' ') + set->text(1);
    got.sort();
    // The M of the first day and the L of the last remain. A, the L with a name after it, the B in
    // May and the row of account 6 are left out.
    EXPECT_EQ(got, QStringList({"2022-04-01 07:00:00 M", "2022-04-30 11:45:00 L"}));
}

TEST_F(HistoryTest, TracksOfFreeReducedAndPaidStudents)
{
    // The accounts are numbered from 1 in this order and each track is the number plus 10, so
    // account 2 with status R2 has track 12.
    const char* statuses[] = {"F", "R2", "P3", "A", "CG", "f", "r"};
    qint64 id = 1;
    for (const char* status : statuses) {
        exec(QStringLiteral("INSERT INTO Students (ID, Status, Track) VALUES (?, ?, ?)"),
             {id, QString::fromLatin1(status), id + 10});
        ++id;
    }
    const QHash<QString, QString> tracks = store().LoadTracksDictionary();
    QStringList keys = tracks.keys();
    // A QHash gives its keys in no fixed order.
    keys.sort();
    // F, R2, P3 and r are in; A, CG and f are not. A digit after the letter does not matter, and
    // the lower-case r is taken while the lower-case f is not.
    EXPECT_EQ(keys, QStringList({"1", "2", "3", "7"}));
    EXPECT_EQ(tracks.value(QStringLiteral("2")), QStringLiteral("12"));
}

TEST_F(HistoryTest, AlaCarteSearchCountsEveryItemSoldInTheMonth)
{
    // One row for each letter, A in row 0 to Z in row 25, with the count in column 3.
    QTableWidget analyzer(26, 4);
    TableWidgetList items(analyzer);
    // B starts with a count of 3, to show that the search adds to what is there.
    items.setCell(1, 3, QStringLiteral("3"));
    const auto sale = [&](const QString& mealDate, const QString& text, const char* trans = "A") {
        exec(QStringLiteral("INSERT INTO History (Trans, MealDate, AlaCarte) VALUES (?, ?, ?)"),
             {QString::fromLatin1(trans), mealDate, text});
    };
    // The text of a sale is the number of items, then for each item a letter, a name and a price.
    // This one sells two of B.
    sale(QStringLiteral("2022-09-07 11:00:00"),
         QStringLiteral("2:::B:*:Chips:*:0.75:::B:*:Chips:*:0.75:::"));
    sale(QStringLiteral("2022-09-08 11:00:00"), QStringLiteral("0:::"));
    // A count beyond the fields, and letters outside A to Z, read what is there.
    sale(QStringLiteral("2022-09-09 11:00:00"), QStringLiteral("5:::z:*:Zest:*:1:::#:*:x:*:1:::"));
    // This sale in October, the one of kind L and the text without a count must all add nothing.
    sale(QStringLiteral("2022-10-07 11:00:00"), QStringLiteral("1:::C:*:Cake:*:1.00:::"));
    sale(QStringLiteral("2022-09-07 11:00:00"), QStringLiteral("1:::C:*:Cake:*:1.00:::"), "L");
    sale(QStringLiteral("2022-09-07 11:00:00"), QStringLiteral("C"));
    // The result is the number of items found in the month: two of B and one z. The # is not
    // counted, and neither are the five items that the third sale claims.
    EXPECT_EQ(store().AlaCarteSearch(items, QStringLiteral("09"), QStringLiteral("2022")),
              QStringLiteral("3"));
    // The 3 that was there plus the two sold. Row 2 stays empty because no sale of C qualified.
    EXPECT_EQ(items.cell(1, 3), QStringLiteral("5"));
    EXPECT_EQ(items.cell(2, 3), QString());
    // The lower-case z is counted in the row of Z.
    EXPECT_EQ(items.cell(25, 3), QStringLiteral("1"));
    // A list shorter than the alphabet is never written past its end.
    QTableWidget shortList(2, 4);
    TableWidgetList few(shortList);
    // The total is still 3: the z has no row in a list of two but counts all the same.
    EXPECT_EQ(store().AlaCarteSearch(few, QStringLiteral("09"), QStringLiteral("2022")),
              QStringLiteral("3"));
    EXPECT_EQ(few.cell(1, 3), QStringLiteral("2"));
}

TEST_F(HistoryTest, HistoryViewerSelectionsTakeBoundValues)
{
    // The quote in the name would end a quoted text early if the value were pasted into the
    // statement.
    addStudent(3, QStringLiteral("Ann"), QStringLiteral("O'Lee"), 0, QStringLiteral("F"));
    addStudent(4, QStringLiteral("Bo"), QStringLiteral("Moss"), 0, QStringLiteral("F"));
    list->setTextSize(13);
    // The pattern for names beginning with O' is bound. The ESCAPE clause, a single backslash once
    // C++ has read the literal, belongs with the pattern that LikePrefix builds.
    store().DisplayHistoryList(QStringLiteral("SELECT ID, Last, First FROM Students WHERE Last "
                                              "LIKE ? ESCAPE '\\' ORDER BY Last"),
                               {KVB::LikePrefix(QStringLiteral("O'"))}, *list);
    EXPECT_EQ(listed(3), QStringList({"3|O'Lee|Ann"}));
    // Filling the list must leave the text size the user chose.
    EXPECT_EQ(list->textSize(), 13);
    addHistory(QStringLiteral("3"), QStringLiteral("L"), QStringLiteral("2022-04-07 11:00:00"));
    const auto set = store().DisplayHistory(
        QStringLiteral("SELECT Trans FROM History WHERE HistoryID = ?"), {QStringLiteral("3")});
    ASSERT_TRUE(set);
    EXPECT_EQ(set->rowCount(), 1);
    prompts->onMessage();
    // A query that cannot run gives no set at all, so a caller has to test the result before using
    // it; the box comes as well.
    EXPECT_FALSE(store().DisplayHistory(QStringLiteral("SELECT nothing FROM nowhere")));
}

} // namespace
