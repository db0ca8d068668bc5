// Family accounts: load, add and save through App, counts and lists, the family number
// re-index and the renumbering of accounts.

#include "StoreFixture.h"

#include "common/SortableListbox.h"

namespace {

class FamiliesTest : public StoreFixture {
protected:
    // Fills App's family fields with values that show each rule of the store: an over-long first
    // name, a quote in the last name, a space in the PIN, a lower-case status, quoted words in the
    // note, and a balance and deposit total. Nothing reaches the table until FamilyAdd or
    // FamilySave runs.
    void fillFamily(const QString& id)
    {
        // The word class makes the name mean the type even where a function of the same name is
        // visible.
        class App& a = app();
        a.FamID = id;
        a.FamFirst = QStringLiteral("Alexandrina-Beatrix-Z"); // 21 characters
        a.FamLast = QStringLiteral("O'Neil");
        a.FamAddress = QStringLiteral("1 Main");
        a.FamCity = QStringLiteral("Springfield");
        a.FamState = QStringLiteral("IL");
        a.FamZip = QStringLiteral("62701");
        a.FamPhone = QStringLiteral("555-0100");
        a.FamEmail = QStringLiteral("a@example.org*|*b@example.org");
        a.FamStudents = QStringLiteral("0:");
        a.FamPIN = QStringLiteral("12 34");
        a.FamStatus = QStringLiteral("p1");
        a.FamNote = QStringLiteral("Says \"hi\"");
        a.FamBalance = QStringLiteral("99");
        a.FamDepTotal = QStringLiteral("5");
    }

    // The name is pasted into the statement as it stands, so it may be an expression such as
    // typeof(Family_Amt) or count(*), not just a column. The id is bound; it defaults to the
    // family that most checks work on.
    QString family(const QString& name, qint64 id = 12)
    {
        return value(QStringLiteral("Select %1 from Families where FamilyID = ?").arg(name), {id});
    }
};

TEST_F(FamiliesTest, AddLoadAndSaveFollowTheirRules)
{
    fillFamily(QStringLiteral("12"));
    store().FamilyAdd();
    // Adding cuts the name: 11 letters, a dash and 7 letters are the 19 characters left of the 21
    // in App.
    EXPECT_EQ(family(QStringLiteral("First")), QStringLiteral("Alexandrina-Beatrix"));
    EXPECT_EQ(family(QStringLiteral("Status")), QStringLiteral("p1"));
    EXPECT_EQ(family(QStringLiteral("FamilyPIN")), QStringLiteral("12 34"));
    // The 99 in App is not taken as an opening balance. typeof tells a real NULL from an empty
    // text, which a comparison with QString() would not do.
    EXPECT_EQ(family(QStringLiteral("typeof(Family_Amt)")), QStringLiteral("null"));
    EXPECT_EQ(family(QStringLiteral("Dep_Total")), QString());

    // Overwritten first, so that finding O'Neil again proves that the load filled App from the
    // row.
    app().FamLast = QStringLiteral("other");
    store().FamilyGet(QStringLiteral("12"));
    // The family as it was opened. It has to be taken after the load and before App's fields are
    // edited, because FamilySave measures the stored row against it.
    const KVB::FamilyTexts opened = KVB::CurrentFamily();
    EXPECT_EQ(app().FamLast, QStringLiteral("O'Neil"));
    // The load also clears the 99 left in App, since the row has no balance.
    EXPECT_EQ(app().FamBalance, QString());
    EXPECT_EQ(app().FamEmail, QStringLiteral("a@example.org*|*b@example.org"));

    // A posting between the load and the save, and another family's note meanwhile in App:
    // the save keeps the stored balance, deposit total and note.
    exec(QStringLiteral("Update Families set Family_Amt = 25.5, Dep_Total = '25.50'"));
    app().FamFirst = QStringLiteral("Alexandrina-Beatrix-Z");
    app().FamNote = QStringLiteral("another family's note");
    // Each save in this test is judged against the same opened texts, however often the row has
    // changed since. The list of App members says which fields the user edited; changed may stay
    // null when the caller does not want the conflicts.
    const auto save = [&](const QString& id, const std::vector<QString App::*>& edited,
                          std::vector<KVB::ChangedMeanwhile>* changed = nullptr) {
        return store().FamilySave(id, opened, edited, changed);
    };
    EXPECT_EQ(save(QStringLiteral("12"), {&App::FamFirst}), KVB::FiguresSaved::Saved);
    // The row now holds the name ending in -Z while the opened texts still have the cut one.
    // Saving the same value again is no conflict.
    EXPECT_EQ(save(QStringLiteral("12"), {&App::FamFirst}), KVB::FiguresSaved::Saved);
    // A save keeps all 21 characters, where the add kept 19.
    EXPECT_EQ(family(QStringLiteral("First")), QStringLiteral("Alexandrina-Beatrix-Z"));
    EXPECT_EQ(family(QStringLiteral("Last")), QStringLiteral("O'Neil"));
    // FamNote was not listed as edited, so the other family's note in App stays out of the row.
    EXPECT_EQ(family(QStringLiteral("Note")), QStringLiteral("Says \"hi\""));
    // Status and PIN are put in order by a save even though neither was listed as edited: p1
    // becomes P1, and 12 34 loses its space.
    EXPECT_EQ(family(QStringLiteral("Status")), QStringLiteral("P1"));
    EXPECT_EQ(family(QStringLiteral("FamilyPIN")), QStringLiteral("1234"));
    EXPECT_EQ(family(QStringLiteral("Family_Amt")), QStringLiteral("25.5"));
    EXPECT_EQ(family(QStringLiteral("Dep_Total")), QStringLiteral("25.50"));
    // The balance comes back in whole cents, 25.5 as 2550. A family that does not exist gives no
    // value, which is not the same as a balance of 0.
    EXPECT_EQ(store().FamilyBalanceNow(QStringLiteral("12")), 2550);
    EXPECT_EQ(store().FamilyBalanceNow(QStringLiteral("13")), std::nullopt);
    // Only the row gets the PIN without its space; App keeps what was typed.
    EXPECT_EQ(app().FamPIN, QStringLiteral("12 34"));
    EXPECT_EQ(save(QStringLiteral("13"), {&App::FamFirst}), KVB::FiguresSaved::Missing);

    // Another office changed the phone and the members since the family was opened: a save
    // that changed the phone too stores nothing and says what the phone is now; one that did
    // not keeps both.
    exec(QStringLiteral("Update Families set Phone = '555-0199', Students = '1:101:' where "
                        "FamilyID = 12"));
    // The same phone as when the family was opened, but it is listed as edited below while the row
    // has moved on to 555-0199, and that makes the conflict.
    app().FamPhone = QStringLiteral("555-0100");
    app().FamLast = QStringLiteral("Neil");
    std::vector<KVB::ChangedMeanwhile> changed;
    EXPECT_EQ(save(QStringLiteral("12"), {&App::FamPhone, &App::FamLast}, &changed),
              KVB::FiguresSaved::Stale);
    // Stops the test here if the count is wrong, since the next lines index the first entry. Only
    // the phone is reported: the last name was edited too, but nobody else had changed it.
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].column, QStringLiteral("Phone"));
    EXPECT_EQ(changed[0].now, QStringLiteral("555-0199"));
    // One stale field holds back the whole save, so the new last name was not stored either.
    EXPECT_EQ(family(QStringLiteral("Last")), QStringLiteral("O'Neil"));
    // Without the phone in the list there is no conflict. App still holds the old phone, yet the
    // row keeps the other office's phone and members.
    EXPECT_EQ(save(QStringLiteral("12"), {&App::FamLast}), KVB::FiguresSaved::Saved);
    EXPECT_EQ(family(QStringLiteral("Last || ' ' || Phone || ' ' || Students")),
              QStringLiteral("Neil 555-0199 1:101:"));

    // With an empty family number the add still stores a row, and that row is found under number
    // 0.
    fillFamily(QString());
    store().FamilyAdd();
    EXPECT_EQ(family(QStringLiteral("count(*)"), 0), QStringLiteral("1"));
}

TEST_F(FamiliesTest, LoadingAMissingFamilyEmptiesOnlyTheNumber)
{
    fillFamily(QStringLiteral("12"));
    store().FamilyGet(QStringLiteral("44"));
    // The number is the sign of a miss: it is emptied while the other fields keep the previous
    // family's texts. Code that reads App after a load must look at FamID first.
    EXPECT_EQ(app().FamID, QString());
    EXPECT_EQ(app().FamLast, QStringLiteral("O'Neil"));
    EXPECT_EQ(prompts->beeps, 2);
}

TEST_F(FamiliesTest, DeleteDetachCountAndLists)
{
    addFamily(12, QStringLiteral("1:101:"), QStringLiteral("Lee"));
    addFamily(13, QStringLiteral("0:"), QStringLiteral("Adams"));
    addStudent(101, QStringLiteral("Ann"), QStringLiteral("Lee"), {}, QStringLiteral("0"), 12);
    EXPECT_EQ(store().FamilyCount(QStringLiteral("Select * from Families")), 2);
    // The overload with bound values: the text 13 still matches the numeric FamilyID.
    EXPECT_EQ(store().FamilyCount(SqlQuery(QStringLiteral("Select * from Families where "
                                                          "FamilyID = ?"),
                                           {QStringLiteral("13")})),
              1);
    prompts->onMessage();
    // A query that fails counts as 0, the same as one that finds nothing; only the box tells the
    // two apart.
    EXPECT_EQ(store().FamilyCount(QStringLiteral("Select * from Nowhere")), 0);
    EXPECT_TRUE(prompts->messages.at(0).startsWith(
        QStringLiteral("there is an error in :countFamilyCursor\r")));

    QWidget window;
    // The window is its Qt parent and deletes it, so it needs no delete of its own.
    auto* list = new SortableListbox(&window);
    list->setColumnCount(3);
    store().FamilyDisplay(QStringLiteral("Select * from Families order by Last"), list);
    ASSERT_EQ(list->ListCount(), 2);
    // Ordered by last name, Adams (13) comes before Lee (12), although 12 was added first.
    EXPECT_EQ(list->Cell(0, 0), QStringLiteral("13"));
    EXPECT_EQ(list->Cell(0, 1), QStringLiteral("Adams"));
    EXPECT_EQ(list->Cell(1, 2), QStringLiteral("Pat"));
    // Filling the list replaces its rows: the two families give way to one student.
    store().FamDisplayData(QStringLiteral("Select ID, Last, First from Students"), list);
    ASSERT_EQ(list->ListCount(), 1);
    EXPECT_EQ(list->Cell(0, 0), QStringLiteral("101"));
    store().FamDisplayData(QStringLiteral("Select * from Students where ID = 0"), list);
    EXPECT_EQ(list->ListCount(), 0);
    // An empty result clears the list but must not hide it. isHidden is asked because the window
    // is never shown, so isVisible would be false in any case.
    EXPECT_FALSE(list->isHidden());

    const auto rows = store().FamilyRecordset(QStringLiteral("Select Students from Families"));
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->rowCount(), 2);

    store().FamilyDelete(QStringLiteral("12"));
    store().FamSetToZero(QStringLiteral("999"));
    // Deleting the family does not touch its members: the student still carries 12. Detaching is a
    // separate step that goes by the student's number, and the unknown 999 changes nothing.
    EXPECT_EQ(value(QStringLiteral("Select FamilyID from Students")), QStringLiteral("12"));
    store().FamSetToZero(QStringLiteral("101"));
    EXPECT_EQ(value(QStringLiteral("Select FamilyID from Students")), QStringLiteral("0"));
    EXPECT_EQ(column(QStringLiteral("Select FamilyID from Families")),
              QStringList{QStringLiteral("13")});
}

TEST_F(FamiliesTest, ReindexRebuildsNumbersAndLists)
{
    // A list is a count followed by account numbers. Family 7 names 999, which has no account;
    // family 9 says 2 but holds three numbers; 101 stands in both; and 104 belongs to a family
    // numbered 0.
    addFamily(7, QStringLiteral("2:101:999:"));
    addFamily(8, QStringLiteral("0:"));
    addFamily(9, QStringLiteral("2:101:102:103:"));
    addFamily(0, QStringLiteral("1:104:"));
    // All five start with 3, a family that does not exist, so a number the re-index failed to set
    // would show.
    for (qint64 id : {101, 102, 103, 104, 105})
        addStudent(id, QStringLiteral("A"), QStringLiteral("B"), {}, QStringLiteral("0"), 3);
    exec(QStringLiteral("Update Students set Status = 'p2' where ID = 102"));
    store().syncronizeFamilyID();
    // 101 takes the number of the later family, 9. 103 lies beyond family 9's count of 2 and gets
    // 0, as do 104, whose family is 0, and 105, which no list names.
    EXPECT_EQ(
        column(QStringLiteral("Select ID || '=' || FamilyID from Students order by ID")),
        QStringList({QStringLiteral("101=9"), QStringLiteral("102=9"), QStringLiteral("103=0"),
                     QStringLiteral("104=0"), QStringLiteral("105=0")}));
    // The lists are rebuilt with true counts: 999 is dropped from family 7, while family 9 now
    // says 3 and keeps 103. 101 stays in both lists although its own number is 9.
    EXPECT_EQ(column(QStringLiteral("Select Students from Families order by rowid")),
              QStringList({QStringLiteral("1:101:"), QStringLiteral("0"),
                           QStringLiteral("3:101:102:103:"), QStringLiteral("1:104:")}));
    // Members are written back whole.
    EXPECT_EQ(value(QStringLiteral("Select Status from Students where ID = 102")),
              QStringLiteral("P2"));
    EXPECT_FALSE(db().inTransaction());

    // A second run finds 103 in family 9.
    store().syncronizeFamilyID();
    // The first run raised the count to 3, so 103 is now within it.
    EXPECT_EQ(value(QStringLiteral("Select FamilyID from Students where ID = 103")),
              QStringLiteral("9"));
}

TEST_F(FamiliesTest, ReindexWithoutFamiliesClearsEveryNumber)
{
    addStudent(101, QStringLiteral("A"), QStringLiteral("B"), {}, QStringLiteral("0"), 4);
    // With no family row to go through, old numbers must still be cleared: 4 becomes 0.
    store().syncronizeFamilyID();
    EXPECT_EQ(value(QStringLiteral("Select FamilyID from Students")), QStringLiteral("0"));
}

TEST_F(FamiliesTest, FailedReindexLeavesNumbersAndListsAsTheyWere)
{
    addFamily(7, QStringLiteral("1:101:"));
    addFamily(8, QStringLiteral("2:102:999:"));
    addStudent(101, QStringLiteral("A"), QStringLiteral("B"), {}, QStringLiteral("0"), 5);
    addStudent(102, QStringLiteral("A"), QStringLiteral("B"), {}, QStringLiteral("0"), 6);
    // Only family 8's list is refused, so the run fails on one family while the other could be
    // written.
    failOn(QStringLiteral("nolist"), QStringLiteral("UPDATE OF Students"),
           QStringLiteral("Families"), QStringLiteral("NEW.FamilyID = 8"));
    prompts->onMessage();
    store().syncronizeFamilyID();
    EXPECT_TRUE(prompts->messages.at(0).contains(QStringLiteral(":SyncFamilyID\r")));
    EXPECT_TRUE(prompts->messages.at(0).contains(QStringLiteral("location: 10\r")));
    // The accounts would have become 7 and 8. Finding 5 and 6 shows that their updates were rolled
    // back together with the lists.
    EXPECT_EQ(column(QStringLiteral("Select FamilyID from Students order by ID")),
              QStringList({QStringLiteral("5"), QStringLiteral("6")}));
    EXPECT_EQ(column(QStringLiteral("Select Students from Families order by rowid")),
              QStringList({QStringLiteral("1:101:"), QStringLiteral("2:102:999:")}));
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(FamiliesTest, RenumberingMovesHistoryPendingEntriesAndTheFamilyList)
{
    // 101 is in the list twice, to show how many of its places are changed.
    addFamily(7, QStringLiteral("3:101:102:101:"));
    addStudent(101, QStringLiteral("A"), QStringLiteral("B"), {}, QStringLiteral("0"), 7);
    exec(QStringLiteral("Insert into History (HistoryID) values (101)"));
    exec(QStringLiteral("Insert into Meal (MealID) values ('101')"));
    exec(QStringLiteral("Insert into Pictures (PictureID, Image) values (101, x'00')"));
    // Moves the account, its history, its pending entries and its picture. The family's list is
    // not part of it, so changeStudentIDinFamily has to follow.
    ASSERT_TRUE(store().ChangeHistoryID(QStringLiteral("101"), QStringLiteral("555")));
    store().changeStudentIDinFamily(QStringLiteral("101"), QStringLiteral("555"),
                                    QStringLiteral("7"));
    EXPECT_EQ(value(QStringLiteral("Select ID from Students")), QStringLiteral("555"));
    EXPECT_EQ(value(QStringLiteral("Select HistoryID from History")), QStringLiteral("555"));
    EXPECT_EQ(value(QStringLiteral("Select MealID from Meal")), QStringLiteral("555"));
    EXPECT_EQ(value(QStringLiteral("Select PictureID from Pictures")), QStringLiteral("555"));
    // Only the first 101 is replaced; the count and the second 101 stay.
    EXPECT_EQ(value(QStringLiteral("Select Students from Families")),
              QStringLiteral("3:555:102:101:"));

    // An account the list does not hold, and one without a family.
    prompts->onMessage(QStringLiteral("The family record did not contain a student with that ID. "
                                      "Please check to family record to see that the student you "
                                      "changed is properly linked."));
    store().changeStudentIDinFamily(QStringLiteral("999"), QStringLiteral("1"),
                                    QStringLiteral("7"));
    // Family 0 means no family: nothing is looked up, and no box is prepared for this call.
    store().changeStudentIDinFamily(QStringLiteral("999"), QStringLiteral("1"),
                                    QStringLiteral("0"));
    // App still has the list of family 7, with neither of the two calls having altered it.
    EXPECT_EQ(app().FamStudents, QStringLiteral("3:555:102:101:"));
}

TEST_F(FamiliesTest, RenumberingTakesWholeNumbersAndIsAllOrNothing)
{
    addStudent(101, QStringLiteral("A"), QStringLiteral("B"));
    addStudent(202, QStringLiteral("C"), QStringLiteral("D"));
    exec(QStringLiteral("Insert into History (HistoryID) values (101)"));
    exec(QStringLiteral("Insert into Meal (MealID) values ('101')"));
    // An empty text, a fraction, a sign, a trailing letter and a piece of SQL are each turned down
    // with the same box before anything moves.
    for (const char* bad : {"", "1.5", "-3", "12a", "1 or 1=1"}) {
        prompts->onMessage(QStringLiteral("Check IDs and try again."));
        EXPECT_FALSE(store().ChangeHistoryID(QStringLiteral("101"), QString::fromLatin1(bad)));
    }
    // The new number is taken: the account update fails and nothing moves.
    prompts->onMessage();
    EXPECT_FALSE(store().ChangeHistoryID(QStringLiteral("101"), QStringLiteral("202")));
    // The last message is read because the boxes of the loop above are in the same list.
    EXPECT_TRUE(prompts->messages.last().startsWith(
        QStringLiteral("there is an error in :Changing StudentID failed\r")));
    // History and pending entries still carry 101, so neither was left pointing at the other
    // student's number 202.
    EXPECT_EQ(value(QStringLiteral("Select HistoryID from History")), QStringLiteral("101"));
    EXPECT_EQ(value(QStringLiteral("Select MealID from Meal")), QStringLiteral("101"));
    EXPECT_EQ(column(QStringLiteral("Select ID from Students order by ID")),
              QStringList({QStringLiteral("101"), QStringLiteral("202")}));
}

} // namespace
