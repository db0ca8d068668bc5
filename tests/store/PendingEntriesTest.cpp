// The Meal queue: rows of every writer, counts per kind and station, deletions, the report
// loaders and the register's lists and pending sums.

#include "store/PostingFixture.h"

#include "common/Dates.h"
#include "common/ListControl.h"
#include "common/SortableListbox.h"
#include "support/TimeZones.h"

#include <QDate>
#include <QTreeWidget>

namespace {

// Fills the Meal table through the store's writers or directly with addPending, then checks what
// the counters, deletions, list loaders and pending sums make of it. The type of a row is a kind
// letter followed by the station number, with no number for station 0, and app().ActLike says
// which station the store acts for. Station 0 reaches the rows of the other stations too, while
// another station reaches its own, except where a test shows a call that ignores the station.
// Loaders put the rowid of an entry into the tag of its list row, and the deletions for posting
// work from those tags, so a list has to be loaded before its rows can be posted.
class PendingEntriesTest : public PostingFixture {};

// Rows are read by rowid, that is in the order they were inserted, and their columns are joined
// with "|" in the order named here. The expected strings below depend on this order.
const QString kMealColumns = QStringLiteral(
    "SELECT MealAmt, AlaCarte, MealID, MealName, MealTrans, MealDate, TransNumber, MealType "
    "FROM Meal ORDER BY rowid");

TEST_F(PendingEntriesTest, AddMealRecordStoresTheRowAsGivenWithTheStationCode)
{
    // Station 2 turns the kind "L" into the stored type "L2"; station 0 further down stores "D"
    // without a number.
    app().ActLike = 2;
    // The order of the arguments is not that of the columns: 3 lands in MealTrans, 4 in
    // TransNumber, and the item text, given last, in AlaCarte.
    EXPECT_TRUE(store().AddMealRecord(QStringLiteral("L"), QStringLiteral("3.25"),
                                      QStringLiteral("1021"), QStringLiteral("Lee, Ann"), 3,
                                      QStringLiteral("2022-04-07 11:32:05"), 4,
                                      QStringLiteral("1:::J:*:Joe's Chips:*:0.75:::")));
    app().ActLike = 0;
    store().AddMealRecord(QStringLiteral("D"), QStringLiteral("20.00"), QStringLiteral("F12"),
                          QStringLiteral("Family"), 0, QStringLiteral("2022-04-07 11:32:06"), 1,
                          QString());
    EXPECT_EQ(rows(kMealColumns), QStringList({"3.25|1:::J:*:Joe's Chips:*:0.75:::|1021|Lee, Ann|3|"
                                               "2022-04-07 11:32:05|4|L2",
                                               "20.00||F12|Family|0|2022-04-07 11:32:06|1|D"}));
}

TEST_F(PendingEntriesTest, DepBulkDatesNowAndLeavesNumberAndReferenceWithoutValue)
{
    app().ActLike = 5;
    // A fixed clock with one-digit parts shows the padding: 9 March, 7:05:09 must be stored as
    // "2026-03-09 07:05:09".
    Dates::setClock([] { return QDateTime(QDate(2026, 3, 9), QTime(7, 5, 9)); });
    const QString name = QStringLiteral("Bulk Guest Child Deposit and more text");
    // The long name must come back whole. The item text and the number are stored as no value, not
    // as empty text, and MealTrans is 0.
    EXPECT_TRUE(store().DepBulk(QStringLiteral("-2"), QStringLiteral("7.50"), name));
    // In the form of every other pending row, which the date searches and lists read.
    EXPECT_EQ(one(kMealColumns), QStringLiteral("7.50|<null>|-2|") + name +
                                     QStringLiteral("|0|2026-03-09 07:05:09|<null>|D5"));
    // Or at the moment given: the register's cash is dated with its entry.
    store().MealDeleteAll();
    // The moment given lies on the day before the fixed clock, so a row dated by the clock would
    // show up in the comparison.
    EXPECT_TRUE(store().DepBulk(QStringLiteral("12"), QStringLiteral("1.00"), name,
                                QStringLiteral("2026-03-08 23:59:58")));
    EXPECT_EQ(one(kMealColumns), QStringLiteral("1.00|<null>|12|") + name +
                                     QStringLiteral("|0|2026-03-08 23:59:58|<null>|D5"));
}

TEST_F(PendingEntriesTest, CountsPerKindAndStation)
{
    // "X2" and the lower-case "l2" are in no count: station 2 has two lunches, not three, and
    // station 0 has three from "L2", "L2" and "L3".
    for (const char* type : {"L2", "L2", "B2", "D", "L3", "X2", "l2"})
        addPending(QString::fromLatin1(type), QStringLiteral("1"), QStringLiteral("Meal"));
    const struct {
        qint64 station;
        qint64 l, b, s, d;
    } cases[] = {{2, 2, 1, 0, 0}, {0, 3, 1, 0, 1}, {3, 1, 0, 0, 0}, {4, 0, 0, 0, 0}};
    // CountMealType leaves its results in app().L, B, S and D. Station 4 comes after stations with
    // entries and expects zeros, so counts left from an earlier call would be noticed.
    for (const auto& c : cases) {
        app().ActLike = c.station;
        store().CountMealType();
        EXPECT_EQ(QList<qint64>({app().L, app().B, app().S, app().D}),
                  QList<qint64>({c.l, c.b, c.s, c.d}))
            << "station " << c.station;
    }
}

TEST_F(PendingEntriesTest, DeletionsByKindReachTheStationOrEveryStation)
{
    for (const char* type : {"D", "D1", "D4", "L4", "L"})
        addPending(QString::fromLatin1(type), QStringLiteral("1"), QStringLiteral("1.00"));
    // Station 4 removes just "D4". The unnumbered "D" and the "D1" stay until station 0 asks for
    // the same kind.
    app().ActLike = 4;
    store().MealDelete(QStringLiteral("D"));
    EXPECT_EQ(rows(QStringLiteral("SELECT MealType FROM Meal ORDER BY rowid")),
              QStringList({"D", "D1", "L4", "L"}));
    app().ActLike = 0;
    store().MealDelete(QStringLiteral("D"));
    EXPECT_EQ(rows(QStringLiteral("SELECT MealType FROM Meal ORDER BY rowid")),
              QStringList({"L4", "L"}));
    app().ActLike = 4;
    // Unlike MealDelete, this takes no notice of the station: acting as 4, it also removes the
    // unnumbered "L".
    store().MealDeleteAll();
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM Meal")), QStringLiteral("0"));
}

TEST_F(PendingEntriesTest, DeleteMealItemNeedsAllFourValuesExactly)
{
    addPending(QStringLiteral("L"), QStringLiteral("7"), QStringLiteral("Meal"),
               QStringLiteral("2022-04-07 11:32:05"), 3);
    // Each miss differs from the stored row in one value. The date is compared as text, so the
    // same moment written with "11:32:5" or with slashes does not match.
    const struct {
        const char *id, *date;
        qint64 number;
        const char* amount;
    } misses[] = {{"7", "2022-04-07 11:32:5", 3, "Meal"},
                  {"7", "2022/04/07 11:32:05", 3, "Meal"},
                  {"7", "2022-04-07 11:32:05", 4, "Meal"},
                  {"7", "2022-04-07 11:32:05", 3, "Milk"},
                  {"8", "2022-04-07 11:32:05", 3, "Meal"}};
    for (const auto& m : misses)
        store().DeleteMealItem(QStringLiteral("L"), QString::fromLatin1(m.id),
                               QString::fromLatin1(m.date), m.number,
                               QString::fromLatin1(m.amount));
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM Meal")), QStringLiteral("1"));
    // The same call with the four stored values removes the row, which shows that the misses above
    // failed because of their one differing value.
    store().DeleteMealItem(QStringLiteral("L"), QStringLiteral("7"),
                           QStringLiteral("2022-04-07 11:32:05"), 3, QStringLiteral("Meal"));
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM Meal")), QStringLiteral("0"));
}

TEST_F(PendingEntriesTest, ASingleDepositIsDeletedByItsRowid)
{
    // Two deposits of one account, amount and second: deleting one keeps the other.
    for (int i = 0; i < 2; ++i)
        addPending(QStringLiteral("D"), QStringLiteral("7"), QStringLiteral("5.00"),
                   QStringLiteral("2022-04-07 11:32:05"), QVariant());
    // The loader stores the rowid as the tag of each row, and this is what tells the two otherwise
    // equal deposits apart.
    ASSERT_TRUE(store().DepLoadReport(*list));
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_TRUE(store().DeleteDepositItem(QStringLiteral("D"), list->rowTag(1).toLongLong()));
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM Meal")), QStringLiteral("1"));
    // Gone already, or a row of another station: nothing is deleted.
    EXPECT_FALSE(store().DeleteDepositItem(QStringLiteral("D"), list->rowTag(1).toLongLong()));
    // Station 3 asks for the remaining deposit, whose type "D" carries no station number. It is
    // refused although the rowid is right.
    app().ActLike = 3;
    EXPECT_FALSE(store().DeleteDepositItem(QStringLiteral("D"), list->rowTag(0).toLongLong()));
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM Meal")), QStringLiteral("1"));
}

TEST_F(PendingEntriesTest, PostingDeletesExactlyTheListedRows)
{
    addPending(QStringLiteral("L"), QStringLiteral("1"), QStringLiteral("Meal"));
    addPending(QStringLiteral("L"), QStringLiteral("2"), QStringLiteral("Milk"));
    addPending(QStringLiteral("B"), QStringLiteral("3"), QStringLiteral("Meal"));
    ASSERT_TRUE(store().MealLoadReport(QStringLiteral("L"), 0, *list));
    // The rowids are taken when the list is shown and handed to the deletion later. Posting
    // depends on this copy, not on a fresh search by kind.
    const std::vector<qint64> listed = KVB::ListedRowIds(*list);
    ASSERT_EQ(listed.size(), 2u);
    // An entry taken after the list was loaded stays pending.
    addPending(QStringLiteral("L"), QStringLiteral("4"), QStringLiteral("Meal"));
    // Rows 1 and 2 go. Row 3 is a breakfast, and row 4 is a lunch that was not in the list when it
    // was loaded.
    EXPECT_EQ(store().MealDeletePost(QStringLiteral("L"), listed), KVB::Removal::Done);
    EXPECT_EQ(rows(QStringLiteral("SELECT MealID FROM Meal ORDER BY rowid")),
              QStringList({"3", "4"}));
    // A listed row that is gone already: nothing at all is deleted.
    ASSERT_TRUE(store().MealLoadReport(QStringLiteral("L"), 0, *list));
    std::vector<qint64> stale = KVB::ListedRowIds(*list);
    // The fresh list holds the one lunch left, student 4, and the id added belongs to a row
    // deleted above. Student 4 must survive, although its own id is valid, because the deletion is
    // all or nothing.
    stale.push_back(listed.front());
    EXPECT_EQ(store().MealDeletePost(QStringLiteral("L"), stale), KVB::Removal::Gone);
    EXPECT_EQ(rows(QStringLiteral("SELECT MealID FROM Meal ORDER BY rowid")),
              QStringList({"3", "4"}));
}

TEST_F(PendingEntriesTest, PostingDeletesARowOnlyOfItsKindAndStation)
{
    // The row's type beside the station posting lunches: its letter in either case, the
    // office reaching every station's rows, a station only its own.
    const struct {
        // Lower-case letters are accepted here, whereas CountMealType passes over "l2". The empty
        // type belongs to no kind and is refused even for station 0.
        const char* type;
        qint64 station;
        bool deleted;
    } cases[] = {{"L", 0, true},  {"l", 0, true},   {"L3", 0, true}, {"l3", 0, true},
                 {"B", 0, false}, {"", 0, false},   {"L3", 3, true}, {"l3", 3, true},
                 {"L", 3, false}, {"L2", 3, false}, {"B3", 3, false}};
    for (const auto& c : cases) {
        // Removes what a refused case left behind. It works although ActLike still holds the
        // previous station, because MealDeleteAll does not look at it.
        store().MealDeleteAll();
        addPending(QString::fromLatin1(c.type), QStringLiteral("1"), QStringLiteral("Meal"));
        // Exactly one row exists at this point, so the query without a condition can only give the
        // new one.
        const qint64 rowid = one(QStringLiteral("SELECT rowid FROM Meal")).toLongLong();
        app().ActLike = c.station;
        // Any answer other than Done counts as a refusal, and the row count below confirms that
        // the answer agrees with the table.
        EXPECT_EQ(store().MealDeletePost(QStringLiteral("L"), {rowid}) == KVB::Removal::Done,
                  c.deleted)
            << c.type << " at station " << c.station;
        EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM Meal")),
                  c.deleted ? QStringLiteral("0") : QStringLiteral("1"))
            << c.type << " at station " << c.station;
    }
    app().ActLike = 0;
}

TEST_F(PendingEntriesTest, DepDeleteReportsAListThatNoLongerMatches)
{
    addPending(QStringLiteral("D"), QStringLiteral("1"), QStringLiteral("5.00"));
    ASSERT_TRUE(store().DepLoadReport(*list));
    std::vector<qint64> ids = KVB::ListedRowIds(*list);
    // No row has the rowid 999, so the deposit listed beside it must stay as well. The same list
    // without that id is then deleted.
    ids.push_back(999);
    // Said by the run, which knows what became of it; the store only answers.
    EXPECT_EQ(store().DepDelete(ids), KVB::Removal::Gone);
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM Meal")), QStringLiteral("1"));
    EXPECT_EQ(store().DepDelete(KVB::ListedRowIds(*list)), KVB::Removal::Done);
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM Meal")), QStringLiteral("0"));
}

TEST_F(PendingEntriesTest, MealReportListOrdersAndCells)
{
    // The rows are inserted out of order in time, name and number, so that the order of insertion
    // cannot pass for a sorted list. The breakfast entry must stay out of the lunch lists.
    addPending(QStringLiteral("L2"), QStringLiteral("203"), QStringLiteral("Meal"),
               QStringLiteral("2022-04-07 11:00:02"), 1, QStringLiteral("Zed"));
    addPending(QStringLiteral("L"), QStringLiteral("F12"), QStringLiteral("3.25"),
               QStringLiteral("2022-04-07 11:00:03"), 2, QStringLiteral("Able"),
               QStringLiteral("1:::A:*:Juice:*:1.00:::"));
    addPending(QStringLiteral("L2"), QStringLiteral("1045"), QStringLiteral("Milk"),
               QStringLiteral("2022-04-07 11:00:01"), 5, QStringLiteral("Moe"));
    addPending(QStringLiteral("B2"), QStringLiteral("9"), QStringLiteral("Meal"));

    // Order 0 goes by the time of the entry: 11:00:01, :02, :03 gives 1045, 203, F12.
    ASSERT_TRUE(store().MealLoadReport(QStringLiteral("L"), 0, *list));
    EXPECT_EQ(listed(8),
              QStringList({"1045|Moe|Milk|2022-04-07 11:00:01|1|5||L2",
                           "203|Zed|Meal|2022-04-07 11:00:02|1|1||L2",
                           "F12|Able|3.25|2022-04-07 11:00:03|1|2|1:::A:*:Juice:*:1.00:::|L"}));
    // Order 1 gives Able, Moe, Zed, the alphabetical order of the names. Order 2 gives the same
    // sequence for these rows.
    store().MealLoadReport(QStringLiteral("L"), 1, *list);
    EXPECT_EQ(listed(1), QStringList({"F12", "1045", "203"}));
    store().MealLoadReport(QStringLiteral("L"), 2, *list);
    EXPECT_EQ(listed(1), QStringList({"F12", "1045", "203"}));
    // For station 2 the account F12 drops out, because its entry has the plain type "L".
    app().ActLike = 2;
    store().MealLoadReport(QStringLiteral("L"), 2, *list);
    EXPECT_EQ(listed(1), QStringList({"1045", "203"}));
    // An order of 3 answers true but leaves an empty list. Two lunches of station 2 are still
    // stored, so it is the order that yields nothing, and the rows of the previous load are
    // cleared.
    EXPECT_TRUE(store().MealLoadReport(QStringLiteral("L"), 3, *list));
    EXPECT_EQ(list->rowCount(), 0);
}

// The window's list keeps a report's cells in blocks of its own: every cell reads as stored,
// a value left out as no value, and stays so after the list is read again and sorted.
TEST_F(PendingEntriesTest, TheWindowsListHoldsEveryCellAsStored)
{
    // A QVariant() passed for the number or the item text stores no value, while leaving the item
    // text out stores an empty one. The list must keep the two apart, as "<null>" and "" below.
    // The names use letters beyond ASCII to show that text survives the list's own storage.
    addPending(QStringLiteral("L"), QStringLiteral("1045"), QStringLiteral("Meal"),
               QStringLiteral("2022-04-07 11:00:01"), 5, QStringLiteral("Ålund, Zoë"));
    addPending(QStringLiteral("L3"), QStringLiteral("F12"), QStringLiteral("3.25"),
               QStringLiteral("2022-04-07 11:00:02"), QVariant(), QStringLiteral("Able"),
               QVariant());
    addPending(QStringLiteral("L"), QStringLiteral("7"), QStringLiteral("Milk"),
               QStringLiteral("2022-04-07 11:00:03"), 2, QString(),
               QStringLiteral("1:::A:*:Jus d’orange:*:1.00:::"));
    addPending(QStringLiteral("D"), QStringLiteral("7"), QStringLiteral("12.5"),
               QStringLiteral("2022-04-07 11:00:04"), 3, QStringLiteral("Lee, Ann"), QVariant());
    addPending(QStringLiteral("D"), QStringLiteral("3"), QStringLiteral("-2"),
               QStringLiteral("2022-04-07 11:00:05"), 4, QStringLiteral("Brøn, Åsa"));
    SortableListbox box;
    box.setColumnCount(8);
    // The loaders write through this wrapper while the sort is called on the box, so both have to
    // refer to the same rows.
    SortableList shown(box);
    // Each row's cells joined, a cell of no value shown as such.
    const auto cells = [&shown](int columns) {
        QStringList out;
        for (int r = 0; r < shown.rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < columns; ++c) {
                const QString cell = shown.cell(r, c);
                // Joining would turn a null and an empty cell into the same text, so the null is
                // replaced by a visible word first.
                row << (cell.isNull() ? QStringLiteral("<null>") : cell);
            }
            out << row.join(QLatin1Char('|'));
        }
        return out;
    };
    const struct {
        bool deposits;
        // The rows in the order the loader gives them; byId is the order of the first column after
        // the sort.
        QStringList listed;
        QStringList byId;
    } cases[] = {
        {false,
         {"1045|Ålund, Zoë|Meal|2022-04-07 11:00:01|1|5||L",
          "F12|Able|3.25|2022-04-07 11:00:02|1|<null>|<null>|L3",
          "7||Milk|2022-04-07 11:00:03|1|2|1:::A:*:Jus d’orange:*:1.00:::|L"},
         {"1045", "7", "F12"}},
        {true,
         {"7|Lee, Ann|12.50|2022-04-07 11:00:04|1|3|<null>",
          "3|Brøn, Åsa|-2.00|2022-04-07 11:00:05|1|4|"},
         {"3", "7"}},
    };
    for (const auto& c : cases) {
        // The deposit report fills seven columns and has no type column, while the box keeps eight
        // for both cases.
        const int columns = c.deposits ? 7 : 8;
        const auto load = [&] {
            return c.deposits ? store().DepLoadReport(shown)
                              : store().MealLoadReport(QStringLiteral("L"), 0, shown);
        };
        ASSERT_TRUE(load());
        EXPECT_EQ(cells(columns), c.listed) << c.deposits;
        // Read again, the first reading's blocks let go, then sorted: the same rows.
        ASSERT_TRUE(load());
        // The sort is by text, so "1045" comes before "7" and "F12" comes last.
        box.Sort(0, SortableListbox::Alphabetic, false);
        QStringList sorted = cells(columns);
        QStringList ids;
        for (const QString& row : sorted)
            ids << row.section(QLatin1Char('|'), 0, 0);
        EXPECT_EQ(ids, c.byId) << c.deposits;
        QStringList listed = c.listed;
        // The sort changed the order of the rows, so both sides are put into one order before
        // comparing. Cells that slipped into a neighbouring row would still show, since whole rows
        // are compared.
        sorted.sort();
        listed.sort();
        EXPECT_EQ(sorted, listed) << c.deposits;
    }
}

TEST_F(PendingEntriesTest, DepositListsShowMoneyTextAndBulkRowsLast)
{
    addPending(QStringLiteral("D"), QStringLiteral("7"), QStringLiteral("12.5"),
               QStringLiteral("2022-12-01 08:00:00"), 3, QStringLiteral("Lee, Ann"),
               QStringLiteral("Check 100"));
    // The bulk row has no transaction number and no item text, which appear as empty cells, and
    // its amount "-3" is shown as -3.00.
    store().DepBulk(QStringLiteral("-1"), QStringLiteral("-3"),
                    QStringLiteral("Bulk MIlk Deposit"));
    // The date becomes an earlier day in a shorter form. The row must still come last, with its
    // date shown exactly as stored.
    exec(QStringLiteral("UPDATE Meal SET MealDate = '2022/4/7' WHERE MealID = '-1'"));
    QTreeWidget tree;
    tree.setColumnCount(7);
    // DepLoadDep fills a tree through this adapter and DepLoadReport the plain list; the same
    // expected rows are used for both so that the two loaders cannot drift apart.
    TreeWidgetList deposits(tree);
    ASSERT_TRUE(store().DepLoadReport(*list));
    ASSERT_TRUE(store().DepLoadDep(deposits));
    const QStringList expected = {"7|Lee, Ann|12.50|2022-12-01 08:00:00|1|3|Check 100",
                                  "-1|Bulk MIlk Deposit|-3.00|2022/4/7|0||"};
    EXPECT_EQ(listed(7), expected);
    QStringList fromTree;
    for (int r = 0; r < deposits.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < 7; ++c)
            cells << deposits.cell(r, c);
        fromTree << cells.join(QLatin1Char('|'));
    }
    EXPECT_EQ(fromTree, expected);
    // Loading again gives the same list once.
    store().DepLoadReport(*list);
    EXPECT_EQ(list->rowCount(), 2);
}

TEST_F(PendingEntriesTest, AFailedLoadIsReportedAndEmptiesTheList)
{
    addPending(QStringLiteral("L"), QStringLiteral("1"), QStringLiteral("Meal"));
    // A row left from before shows that a failed load clears the list and does not leave old
    // entries to be taken for current ones.
    list->addRow(QStringLiteral("old"));
    // Without the table the query itself fails, which is a different result from finding no rows.
    exec(QStringLiteral("DROP TABLE Meal"));
    prompts->onMessage();
    EXPECT_FALSE(store().MealLoadReport(QStringLiteral("L"), 0, *list));
    // Just the beginning is compared, so the words after the carriage return may differ.
    EXPECT_TRUE(prompts->messages.last().startsWith(
        QStringLiteral("there is an error in :MealLoadReport\r")));
    EXPECT_EQ(list->rowCount(), 0);
}

TEST_F(PendingEntriesTest, RegisterListShowsTheStationsRowsInEntryOrder)
{
    // Students 5 and 7 share one second and 7 is inserted later, but its number is 1 against 2. It
    // must be listed first, so within one second the number decides before the order of insertion.
    addPending(QStringLiteral("L2"), QStringLiteral("5"), QStringLiteral("Meal"),
               QStringLiteral("2022-04-07 11:00:00"), 2);
    addPending(QStringLiteral("L1"), QStringLiteral("6"), QStringLiteral("Meal"),
               QStringLiteral("2022-04-07 10:00:00"), 1);
    addPending(QStringLiteral("L2"), QStringLiteral("7"), QStringLiteral("2.00"),
               QStringLiteral("2022-04-07 11:00:00"), 1);
    app().ActLike = 2;
    ASSERT_TRUE(store().GetLunchData(QStringLiteral("L"), *list));
    EXPECT_EQ(listed(7), QStringList({"7|N|2.00|2022-04-07 11:00:00||1|",
                                      "5|N|Meal|2022-04-07 11:00:00||2|"}));
    // Station 0 sees both stations' rows, and student 6 moves to the front with its time of
    // 10:00:00.
    app().ActLike = 0;
    store().GetLunchData(QStringLiteral("L"), *list);
    EXPECT_EQ(listed(1), QStringList({"6", "7", "5"}));
}

// On the day summer time ends the clock shows one hour twice, and a stored time does not say
// which time round it was: through that hour the lists keep the order the entries were made
// in. Auckland goes back from 03:00 to 02:00 on 5 April 2026, New York from 02:00 to 01:00
// on 1 November 2026.
TEST_F(PendingEntriesTest, ListsKeepTheOrderEntriesWereMadeInThroughTheRepeatedHour)
{
    // In both cases the third entry carries an earlier clock time than the second, for example
    // 02:10 after 02:50. Sorting by the stored text alone would give 1, 3, 2, 4 where 1, 2, 3, 4
    // is expected.
    struct Case {
        const char* zone;
        const char* day;
        const char* times[4]; // before the hour, in it the first time, in it again, after it
    };
    const Case cases[] = {
        {"Pacific/Auckland", "2026-04-05 ", {"01:59:00", "02:50:00", "02:10:00", "03:05:00"}},
        {"America/New_York", "2026-11-01 ", {"00:59:00", "01:50:00", "01:10:00", "02:05:00"}},
    };
    for (const Case& c : cases) {
        // Set before the rows are stored and loaded, since the day on which an hour repeats
        // depends on the zone. It lasts for one pass of the loop.
        const ScopedTimeZone zone(c.zone);
        exec(QStringLiteral("DELETE FROM Meal"));
        for (int i = 0; i < 4; ++i) {
            // The day strings end with a space, so that joining them to a time gives the stored
            // form of a date. The replacement further down includes that space for the same
            // reason.
            const QString date = QLatin1String(c.day) + QLatin1String(c.times[i]);
            // A lunch and a deposit are stored for each time, so the register list, the meal
            // report and the deposit report can be checked against one sequence.
            for (const char* kind : {"L", "D"})
                addPending(QLatin1String(kind), QString::number(i + 1), QStringLiteral("1.00"),
                           date, i + 1);
        }
        const QStringList made{"1", "2", "3", "4"};
        ASSERT_TRUE(store().GetLunchData(QStringLiteral("L"), *list));
        EXPECT_EQ(listed(1), made) << c.zone << " register";
        ASSERT_TRUE(store().MealLoadReport(QStringLiteral("L"), 0, *list));
        EXPECT_EQ(listed(1), made) << c.zone << " meal report";
        ASSERT_TRUE(store().DepLoadReport(*list));
        EXPECT_EQ(listed(1), made) << c.zone << " deposit report";
        // A day later the hour comes once: the times order the entries, as stored or not.
        exec(QStringLiteral("UPDATE Meal SET MealDate = replace(MealDate, ?, ?)"),
             {QLatin1String(c.day), QStringLiteral("2026-11-02 ")});
        ASSERT_TRUE(store().MealLoadReport(QStringLiteral("L"), 0, *list));
        // With the same clock times on a day without a repeated hour, 02:10 does come before
        // 02:50, so entry 3 moves ahead of entry 2. Keeping the order of entry must not spread to
        // ordinary days.
        EXPECT_EQ(listed(1), QStringList({"1", "3", "2", "4"})) << c.zone << " next day";
    }
}

TEST_F(PendingEntriesTest, StudentPickerTakesBoundTextAndAnyColumnCase)
{
    addStudent(1, QStringLiteral("Ann"), QStringLiteral("Lee"), 0, QStringLiteral("F"));
    addStudent(2, QStringLiteral("Bo"), QStringLiteral("Lane"), 0, QStringLiteral("F"));
    addStudent(3, QStringLiteral("Cy"), QStringLiteral("Moss"), 0, QStringLiteral("F"));
    // The query names its columns as "id" and "first", and the list must still find them. The
    // pattern is bound as a value, and the ESCAPE clause has to stay with it, because LikePrefix
    // relies on the backslash to mark typed wildcards.
    store().DisplayLRM(QStringLiteral("SELECT id, Last, first FROM Students WHERE Last LIKE ? "
                                      "ESCAPE '\\'"),
                       {KVB::LikePrefix(QStringLiteral("L"))}, *list);
    EXPECT_EQ(listed(1), QStringList({"Lane, Bo", "Lee, Ann"}));
    // The text of a picker row does not contain the student's number; the tag carries it. Row 1 is
    // "Lee, Ann", whose ID is 1.
    EXPECT_EQ(list->rowTag(1).toString(), QStringLiteral("1"));
    // Typed wildcards match only themselves.
    store().DisplayLRM(QStringLiteral("SELECT ID, Last, First FROM Students WHERE Last LIKE ? "
                                      "ESCAPE '\\'"),
                       {KVB::LikePrefix(QStringLiteral("%"))}, *list);
    EXPECT_EQ(list->rowCount(), 0);
}

TEST_F(PendingEntriesTest, StudentPickerListsByItsTextAndStudentsOfOneNameByID)
{
    // The IDs are added out of order, and 9 and 3 are both "Smith, Al", so neither the order of
    // insertion nor the text alone gives the expected sequence.
    addStudent(5, QStringLiteral("Cy"), QStringLiteral("Smith"), 0, QStringLiteral("F"));
    addStudent(9, QStringLiteral("Al"), QStringLiteral("Smith"), 0, QStringLiteral("F"));
    addStudent(2, QStringLiteral("Al"), QStringLiteral("Smith Jr"), 0, QStringLiteral("F"));
    addStudent(3, QStringLiteral("Al"), QStringLiteral("Smith"), 0, QStringLiteral("F"));
    // Students without a first or a last name.
    exec(QStringLiteral("INSERT INTO Students (ID, Last) VALUES (12, 'Ång')"));
    // A missing name counts as empty but the comma stays, which gives "Lee, " here and ", Zoe" for
    // the student without a last name.
    exec(QStringLiteral("INSERT INTO Students (ID, Last, First) VALUES (7, 'Lee', NULL)"));
    exec(QStringLiteral("INSERT INTO Students (ID, First) VALUES (8, 'Zoe')"));
    // The order asked for in the query does not decide the list, which sorts by the text it shows.
    // The additional rowid column in front must not shift the names.
    store().DisplayLRM(QStringLiteral("Select rowid, ID, Last, First from Students ORDER BY rowid"),
                       {}, *list);
    // By the text as the list sorts it, as names are read: "Ång" before "Lee", and a space
    // before the comma.
    EXPECT_EQ(listed(1), QStringList({", Zoe", "Ång, ", "Lee, ", "Smith Jr, Al", "Smith, Al",
                                      "Smith, Al", "Smith, Cy"}));
    QStringList tags;
    for (int row = 0; row < list->rowCount(); ++row)
        tags << list->rowTag(row).toString();
    // Two rows read "Smith, Al", so the texts cannot show which is which. The tags do: student 3
    // stands before student 9.
    EXPECT_EQ(tags, QStringList({"8", "12", "7", "2", "3", "9", "5"}));
}

TEST_F(PendingEntriesTest, PendingSumOfAStudentPricesMealsByItsStatus)
{
    // The student added below has status "R", which is priced from index 1. The family test sets
    // index 0 for its students of status "F".
    app().RatesLunch[1] = QStringLiteral("2.50");
    app().RatesMilk[1] = QStringLiteral("0.50");
    addStudent(101, QStringLiteral("Ann"), QStringLiteral("Lee"), 5, QStringLiteral("R"));
    addPending(QStringLiteral("L"), QStringLiteral("101"), QStringLiteral("Meal"));
    addPending(QStringLiteral("L3"), QStringLiteral("101"), QStringLiteral("Milk"));
    addPending(QStringLiteral("L"), QStringLiteral("101"), QStringLiteral("3.25"));
    addPending(QStringLiteral("D"), QStringLiteral("101"), QStringLiteral("20.00"));
    // The student on screen has another status and ID than the one asked about. If the sum used
    // them, the meals would not be priced at the rates of index 1.
    app().Status = QStringLiteral("F");
    app().ID = QStringLiteral("999");
    // The result is in cents, deposits less meals: 20.00 - 2.50 - 0.50 - 3.25 = 13.75. The milk of
    // station 3 counts although ActLike is not set to it.
    EXPECT_EQ(store().MealsInWaiting(QStringLiteral("101")), 1375);
    // A breakfast with a negative amount leaves the sum at 1375; it is not added back as a credit.
    addPending(QStringLiteral("B"), QStringLiteral("101"), QStringLiteral("-1.00"));
    EXPECT_EQ(store().MealsInWaiting(QStringLiteral("101")), 1375);
    // A negative deposit does count: 1375 - 1250 = 125.
    addPending(QStringLiteral("D"), QStringLiteral("101"), QStringLiteral("-12.50"));
    EXPECT_EQ(store().MealsInWaiting(QStringLiteral("101")), 125);
    // An account without pending rows gives 0 and no message, even though no student 102 exists.
    EXPECT_EQ(store().MealsInWaiting(QStringLiteral("102")), 0);
    // The register's student on screen stays as it was.
    EXPECT_EQ(app().Status, QStringLiteral("F"));
    EXPECT_EQ(app().ID, QStringLiteral("999"));
}

TEST_F(PendingEntriesTest, PendingSumOfAFamilyAddsItsOwnRowsAndItsMembers)
{
    app().RatesLunch[0] = QStringLiteral("1.00");
    addStudent(101, QStringLiteral("Ann"), QStringLiteral("Lee"), 0, QStringLiteral("F"));
    addStudent(102, QStringLiteral("Bo"), QStringLiteral("Lee"), 0, QStringLiteral("F"));
    // The family's own rows carry an "F" before the number, and together they make 10.00 - 2.00 =
    // 800 cents.
    addPending(QStringLiteral("D"), QStringLiteral("F12"), QStringLiteral("10.00"));
    addPending(QStringLiteral("D"), QStringLiteral("F12"), QStringLiteral("-2.00"));
    addPending(QStringLiteral("L"), QStringLiteral("101"), QStringLiteral("Meal"));
    addPending(QStringLiteral("D"), QStringLiteral("102"), QStringLiteral("4.00"));
    addPending(QStringLiteral("L"), QStringLiteral("103"), QStringLiteral("Meal"));
    // The argument of MealsInWaitingFamily lists just the members. The family itself comes from
    // FamID, so this must be set before the call.
    app().FamID = QStringLiteral("12");
    app().ID = QStringLiteral("101");
    // The list is a count followed by the IDs. Student 101 takes off a lunch of 1.00 and 102 adds
    // 4.00; the lunch of 103, who is not listed, stays out.
    EXPECT_EQ(store().MealsInWaitingFamily(QStringLiteral("2:101:102")), 800 - 100 + 400);
    EXPECT_EQ(store().MealsInWaitingFamily(QStringLiteral("0")), 800);
    // The count says three but one ID follows. The empty places add nothing, so the sum is that of
    // the family and student 101.
    EXPECT_EQ(store().MealsInWaitingFamily(QStringLiteral("3:101::")), 800 - 100);
    EXPECT_EQ(app().ID, QStringLiteral("101"));
}

TEST_F(PendingEntriesTest, DepSaveTrialReplacesTheListedDepositsWithItsRows)
{
    app().ActLike = 2;
    addPending(QStringLiteral("D2"), QStringLiteral("1"), QStringLiteral("5.00"));
    addPending(QStringLiteral("D2"), QStringLiteral("2"), QStringLiteral("6.00"));
    addPending(QStringLiteral("D3"), QStringLiteral("3"), QStringLiteral("7.00"));
    ASSERT_TRUE(store().DepLoadReport(*list));
    // A count of 0 changes nothing: the three deposits stay, and the listed ones are not deleted
    // with nothing to replace them.
    store().DepSaveTrial(0, *list);
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM Meal")), QStringLiteral("3"));
    // Column 2 is the amount. The change is made in the list alone and reaches the table through
    // the save that follows.
    list->setCell(1, 2, QStringLiteral("9.00"));
    store().DepSaveTrial(2, *list);
    // The deposit of station 3 is untouched and now comes first, because the rows of station 2
    // were deleted and inserted again behind it. The new rows keep amount, account, name and type,
    // but have no date, number or item text.
    EXPECT_EQ(rows(kMealColumns), QStringList({"7.00||3|N|1|2022-04-07 11:00:00|1|D3",
                                               "5.00|<null>|1|N||<null>|<null>|D2",
                                               "9.00|<null>|2|N||<null>|<null>|D2"}));
}

TEST_F(PendingEntriesTest, AlaReadCountsTheLegacyTableOrGivesZero)
{
    // The table does not exist yet at this point. The answer is 0 and no message is expected.
    EXPECT_EQ(store().AlaRead(QStringLiteral("T"), QStringLiteral("B")), 0);
    exec(QStringLiteral("CREATE TABLE alaCarte (AType Text, Aletter Text)"));
    for (const char* letter : {"B", "B", "BX", "C"})
        exec(QStringLiteral("INSERT INTO alaCarte VALUES ('T', ?)"), {QString::fromLatin1(letter)});
    // Two rows of "B" and one of "BX" give 1, so the answer is not the number of rows that hold
    // the letter asked for.
    EXPECT_EQ(store().AlaRead(QStringLiteral("T"), QStringLiteral("B")), 1);
}

} // namespace
