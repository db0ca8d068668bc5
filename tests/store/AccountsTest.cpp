// Student accounts: load, add and save through App, counts and look-ups, column changes and
// deletion with everything that names the account.

#include "StoreFixture.h"

namespace {

// Runs the store's account routines against an SQL database: rows are put in place, the store is
// called, and the columns are read back and compared. The store and its caller exchange an account
// through the properties of App, so a test fills or loads these first and then adds, saves or
// deletes. A save leans on the load before it, because it compares the properties with what that
// load found. Expected message boxes are announced through prompts ahead of the call that shows
// them, and box texts, beeps and the quit status are read from prompts afterwards.
class AccountsTest : public StoreFixture {
protected:
    // The current-student properties of a new account.
    void fillStudent(const QString& id)
    {
        // Writing "class App" names the type even where a function or variable called App is in
        // scope.
        class App& a = app();
        a.ID = id;
        // First (21 characters) and Address (40) are longer than the 19 and 34 an added account
        // keeps, so every add made from these values also exercises the cut.
        a.First = QStringLiteral("Bartholomew-Alexander"); // 21 characters
        // Apostrophes here and double quotes in the address, city and notes would break a
        // statement that had the values pasted into its text.
        a.Last = QStringLiteral("O'Neil");
        a.Address = QStringLiteral("1234 North \"Long\" Boulevard Apartment 5B");
        a.City = QStringLiteral("Spring\"field");
        a.ST = QStringLiteral("IL");
        a.Zip = QStringLiteral("62701");
        a.Phone = QStringLiteral("555-0100");
        a.email = QStringLiteral("pat@example.org");
        a.Teacher = QStringLiteral("Mrs. O'Hara");
        a.Grade = QStringLiteral("3");
        a.Track = QStringLiteral("2");
        a.Status = QStringLiteral("p1");
        a.Balance = QStringLiteral("12.50");
        a.Deposit_Total = QStringLiteral("40");
        a.Last_Deposit = QStringLiteral("20");
        a.Last_Deposit_Date = QStringLiteral("2026-12-01");
        a.Last_Transaction_Date = QStringLiteral("2026-12-02");
        a.Breakfasts = QStringLiteral("3");
        a.Lunches = QStringLiteral("4");
        a.Snacks = QStringLiteral("0");
        a.Milks = QStringLiteral("1");
        a.Ala_Carte = QStringLiteral("2.25");
        a.Extra = QString();
        a.Marked = QString();
        a.Blocked = QStringLiteral("0*0*0*0*");
        a.Notes = QStringLiteral("Peanut \"allergy\"");
        a.FamID = QStringLiteral("0");
        // The leading zeros show whether the number is kept as text; read as a number it would
        // come back as 42.
        a.PIN = QStringLiteral("0042");
        // The apostrophes belong to the value itself and are expected back with it.
        a.EnrollmentDate = QStringLiteral("'2026-08-20'");
        a.Birthdate = QStringLiteral("2016-01-02");
    }

    // The name is placed in the statement text, so an SQL expression such as typeof(Balance) works
    // as well as a plain column. The id is bound as a parameter.
    QString studentColumn(const QString& name, qint64 id)
    {
        return value(QStringLiteral("Select %1 from Students where ID = ?").arg(name), {id});
    }
};

// An add cuts long names but keeps the status in the case it was typed, unlike a save, which
// upper-cases it.
TEST_F(AccountsTest, AddedAccountLoadsBackWithTheAddRules)
{
    fillStudent(QStringLiteral("101"));
    // A picture is set so that the check after the add proves that AddRecord drops it; a null
    // image beforehand would prove nothing.
    app().pict = QImage(4, 4, QImage::Format_RGB32);
    store().AddRecord();
    EXPECT_TRUE(app().pict.isNull());

    // Empties the properties that fillStudent set, so the values compared below must come from the
    // stored row.
    app().ClearVariables();
    store().GetSingleRecord(QStringLiteral("101"));
    EXPECT_EQ(app().First, QStringLiteral("Bartholomew-Alexan"
                                          "d"));
    EXPECT_EQ(app().First.size(), 19);
    EXPECT_EQ(app().Last, QStringLiteral("O'Neil"));
    EXPECT_EQ(app().Address, QStringLiteral("1234 North \"Long\" Boulevard Apartm"));
    EXPECT_EQ(app().City, QStringLiteral("Spring\"field"));
    EXPECT_EQ(app().Status, QStringLiteral("p1"));
    EXPECT_EQ(app().EnrollmentDate, QStringLiteral("'2026-08-20'"));
    // "12.50" went in as text and comes back as "12.5": the column holds a number, so the trailing
    // zero is lost. The typeof check at the end confirms the storage type.
    EXPECT_EQ(app().Balance, QStringLiteral("12.5"));
    EXPECT_EQ(app().Lunches, QStringLiteral("4"));
    EXPECT_EQ(app().PIN, QStringLiteral("0042"));
    EXPECT_EQ(app().Teacher, QStringLiteral("Mrs. O'Hara"));
    EXPECT_EQ(app().FamID, QStringLiteral("0"));
    EXPECT_EQ(studentColumn(QStringLiteral("typeof(Balance)"), 101), QStringLiteral("real"));
}

// A name is cut to its 19 characters (an address to 34) between two characters: never half an
// emoji (stored as "?"), never a letter without its accent.
TEST_F(AccountsTest, NamesAreCutBetweenCharacters)
{
    const QString a18(18, QLatin1Char('a'));
    // One visible character but two QChars, so 18 letters plus this make a length of 20. A plain
    // cut at 19 would keep half of the pair.
    const QString emoji = QStringLiteral("\U0001F600");
    // A letter followed by a combining mark: also two QChars, and a cut between them would leave a
    // bare "e".
    const QString eDiaeresis = QStringLiteral("e\u0308");
    // The first two rows go over the limit inside a pair, so the whole pair is dropped: 18 + 2 =
    // 20 leaves 18 letters, and in the address 33 + 2 = 35 leaves 33. The last two end exactly on
    // the limit, 17 + 2 = 19 and 32 + 2 = 34, and must stay whole.
    const struct {
        QString first;
        QString address;
        QString storedFirst;
        QString storedAddress;
    } cases[] = {
        {a18 + emoji, QString(33, QLatin1Char('b')) + emoji, a18, QString(33, QLatin1Char('b'))},
        {a18 + eDiaeresis + QStringLiteral("x"), QStringLiteral("1 Elm"), a18,
         QStringLiteral("1 Elm")},
        {a18.left(17) + emoji, QString(32, QLatin1Char('b')) + emoji, a18.left(17) + emoji,
         QString(32, QLatin1Char('b')) + emoji},
        {a18.left(17) + eDiaeresis, QStringLiteral("x"), a18.left(17) + eDiaeresis,
         QStringLiteral("x")},
    };
    // Raised before use, so the accounts are 601 to 604. Each case needs its own number because a
    // taken one is refused.
    qint64 id = 600;
    for (const auto& c : cases) {
        fillStudent(QString::number(++id));
        app().First = c.first;
        app().Address = c.address;
        store().AddRecord();
        EXPECT_EQ(studentColumn(QStringLiteral("First"), id), c.storedFirst) << id;
        EXPECT_EQ(studentColumn(QStringLiteral("Address"), id), c.storedAddress) << id;
    }
}

// The ID must be unique in Students. A second add fails on that constraint, shows one box and
// leaves the first row as the sole one.
TEST_F(AccountsTest, AddingATakenIDIsReportedAndMakesNoRow)
{
    addStudent(101, QStringLiteral("Ann"), QStringLiteral("Lee"));
    fillStudent(QStringLiteral("101"));
    // Announces a box without fixing its text, as the engine's own words are part of it. The
    // stable parts are checked from the recorded messages below.
    prompts->onMessage();
    const Outcome outcome = store().AddRecord();
    EXPECT_EQ(outcome.result(), Outcome::Result::Failed);
    // Callers can tell a taken number from other failures by this flag; the result alone says just
    // that the add failed.
    EXPECT_TRUE(outcome.constraintFailed());
    ASSERT_EQ(prompts->messages.size(), 1);
    EXPECT_TRUE(prompts->messages.at(0).startsWith(
        QStringLiteral("there is an error in :addRecordRdb\rerror number: ")));
    EXPECT_TRUE(prompts->messages.at(0).contains(QStringLiteral("\rlocation: 98\r")));
    EXPECT_EQ(value(QStringLiteral("Select count(*) from Students")), QStringLiteral("1"));
}

// A load that finds no row must not clear or half fill the properties, or the account shown before
// would be mixed with an empty one.
TEST_F(AccountsTest, LoadOfAMissingAccountBeepsAndChangesNothing)
{
    // A number that is not on file, an empty text and a text that is no number are all treated as
    // a missing account.
    for (const char* id : {"999", "", "abc"}) {
        app().First = QStringLiteral("Kept");
        app().ID = QString();
        store().GetSingleRecord(QString::fromLatin1(id));
        EXPECT_EQ(app().First, QStringLiteral("Kept")) << id;
        EXPECT_EQ(app().ID, QString());
        EXPECT_TRUE(app().pict.isNull());
    }
    // The count runs over the whole loop: three loads, six beeps.
    EXPECT_EQ(prompts->beeps, 6);
}

TEST_F(AccountsTest, RowsFromBeforeTheDateColumnsLoadThemEmpty)
{
    addStudent(7, QStringLiteral("Ann"), QStringLiteral("Lee"));
    // A leftover from an earlier account. The load has to overwrite it with an empty text even
    // though the row has no date, or the next save could carry it into this account.
    app().EnrollmentDate = QStringLiteral("stale");
    store().GetSingleRecord(QStringLiteral("7"));
    EXPECT_EQ(app().EnrollmentDate, QString());
    EXPECT_EQ(app().Birthdate, QString());
}

// Texts are stored as written, apostrophes and quotes kept: only the status is upper-cased.
TEST_F(AccountsTest, SaveAppliesTheSaveRulesAndLeavesPropertiesAlone)
{
    fillStudent(QStringLiteral("101"));
    store().AddRecord();
    // The load gives the save its point of comparison; the properties left by the add would not
    // do.
    store().GetSingleRecord(QStringLiteral("101"));
    app().First = QStringLiteral("Bartholomew-Alexander");
    app().Status = QStringLiteral("p1");
    app().Notes = QStringLiteral("Peanut \"allergy\"");
    ASSERT_TRUE(store().SaveOpenRecord(QStringLiteral("101")));
    // All 21 characters are stored: the cut to 19 belongs to the add and is not repeated by a
    // save.
    EXPECT_EQ(studentColumn(QStringLiteral("First"), 101), QStringLiteral("Bartholomew-Alexander"));
    EXPECT_EQ(studentColumn(QStringLiteral("Last"), 101), QStringLiteral("O'Neil"));
    // The status was loaded as "p1" and set to the same text, yet it is stored as "P1": the
    // upper-casing does not depend on a change by the caller.
    EXPECT_EQ(studentColumn(QStringLiteral("Status"), 101), QStringLiteral("P1"));
    EXPECT_EQ(studentColumn(QStringLiteral("Note"), 101), QStringLiteral("Peanut \"allergy\""));
    EXPECT_EQ(studentColumn(QStringLiteral("Teacher"), 101), QStringLiteral("Mrs. O'Hara"));
    // Still short because the add had already cut it, and the load brought the cut text into the
    // property.
    EXPECT_EQ(studentColumn(QStringLiteral("Address"), 101),
              QStringLiteral("1234 North \"Long\" Boulevard Apartm"));
    EXPECT_EQ(studentColumn(QStringLiteral("EnrollmentDate"), 101), QStringLiteral("'2026-08-20'"));
    // The upper-casing is applied to the stored value alone, so the property and whatever shows it
    // keep the typed case.
    EXPECT_EQ(app().Status, QStringLiteral("p1"));
    EXPECT_EQ(app().Last, QStringLiteral("O'Neil"));

    // No row is made for an account that is not there.
    EXPECT_FALSE(store().SaveOpenRecord(QStringLiteral("555")));
    EXPECT_EQ(value(QStringLiteral("Select count(*) from Students")), QStringLiteral("1"));
}

// Balances and meal counts can be changed by postings while an editor holds an older copy. A save
// must not put the old figures back.
TEST_F(AccountsTest, SaveKeepsAPostingMadeAfterTheLoad)
{
    addStudent(101, QStringLiteral("Ann"), QStringLiteral("Lee"), {}, QStringLiteral("10"));
    store().GetSingleRecord(QStringLiteral("101"));
    // The register posts a lunch while the editor is open.
    exec(QStringLiteral("Update Students set Balance = 7.25, Lunches = 1 where ID = 101"));
    app().Last = QStringLiteral("Leigh");
    // Differs from the loaded "10" as text but not as an amount. It must count as unchanged,
    // otherwise this save would collide with the posted 7.25.
    app().Balance = QStringLiteral("10.00"); // as the editor shows it
    ASSERT_TRUE(store().SaveOpenRecord(QStringLiteral("101")));
    EXPECT_EQ(studentColumn(QStringLiteral("Last"), 101), QStringLiteral("Leigh"));
    EXPECT_EQ(studentColumn(QStringLiteral("Balance"), 101), QStringLiteral("7.25"));
    EXPECT_EQ(studentColumn(QStringLiteral("Lunches"), 101), QStringLiteral("1"));

    // A balance changed in the editor is written when nothing was posted meanwhile ...
    store().GetSingleRecord(QStringLiteral("101"));
    // The load just above made 7.25 the point of comparison and the row still holds it, so the
    // change to 20 goes through.
    app().Balance = QStringLiteral("20");
    ASSERT_TRUE(store().SaveOpenRecord(QStringLiteral("101")));
    EXPECT_EQ(studentColumn(QStringLiteral("Balance"), 101), QStringLiteral("20"));

    // A window that loaded before another one posted and saved keeps that posting too.
    store().GetSingleRecord(QStringLiteral("101"));
    // Keeps the 20 of the first window, to be put back after the second window's posting.
    const QString editorBalance = app().Balance;
    app().Balance = QStringLiteral("15"); // a charge posted through load and save
    ASSERT_TRUE(store().SaveOpenRecord(QStringLiteral("101")));
    // The row now holds 15 and the property is 20 again. As 20 is what was loaded, it counts as
    // unchanged and 15 stays. A save therefore does not move the point of comparison; if it did,
    // 20 would look like a new change and overwrite the posting.
    app().Balance = editorBalance;
    ASSERT_TRUE(store().SaveOpenRecord(QStringLiteral("101")));
    EXPECT_EQ(studentColumn(QStringLiteral("Balance"), 101), QStringLiteral("15"));
    // A fresh load makes 15 the loaded balance for the conflict that follows.
    store().GetSingleRecord(QStringLiteral("101"));

    // ... and refused when a posting changed it too.
    exec(QStringLiteral("Update Students set Balance = 17.5 where ID = 101"));
    // Three values now differ: 15 loaded, 17.5 in the row, 30 in the editor. No choice between the
    // last two would be right without asking, so the save is refused.
    app().Balance = QStringLiteral("30");
    app().Last = QStringLiteral("Lee");
    prompts->onMessage();
    EXPECT_FALSE(store().SaveOpenRecord(QStringLiteral("101")));
    EXPECT_TRUE(prompts->messages.at(0).contains(QStringLiteral("Balance")));
    EXPECT_EQ(studentColumn(QStringLiteral("Balance"), 101), QStringLiteral("17.5"));
    // The name was changed by the editor alone, yet it is not stored either: a refused save writes
    // none of its columns.
    EXPECT_EQ(studentColumn(QStringLiteral("Last"), 101), QStringLiteral("Leigh"));
}

// A load, a change, a save (the family re-index, an import's replaced record): only the
// columns the caller changed since its load are written, and only over what it loaded.
TEST_F(AccountsTest, ASaveWritesOnlyWhatTheCallerChangedSinceItsLoad)
{
    addStudent(101, QStringLiteral("Ann"), QStringLiteral("Lee"));
    store().GetSingleRecord(QStringLiteral("101"));
    // Another office stores a phone number and a class meanwhile.
    exec(QStringLiteral("Update Students set Phone = '555-0100', Teacher = 'Room 9' where ID = "
                        "101"));
    // Status is the one property changed after the load. Phone and Teacher still hold their old
    // values and must not reach the row.
    app().Status = QStringLiteral("F");
    ASSERT_TRUE(store().SaveOpenRecord(QStringLiteral("101")));
    EXPECT_EQ(value(QStringLiteral("Select Status || ' ' || Phone || ' ' || Teacher from "
                                   "Students where ID = 101")),
              QStringLiteral("F 555-0100 Room 9"));

    // The same column changed meanwhile: nothing of the save is stored, and the store says so.
    store().GetSingleRecord(QStringLiteral("101"));
    exec(QStringLiteral("Update Students set Status = 'R' where ID = 101"));
    app().Status = QStringLiteral("A");
    app().Last = QStringLiteral("Leigh");
    // The message gives the account, the column and the value now stored, so the user can see what
    // the change ran into.
    prompts->onMessage(QStringLiteral("The account 101 was not saved.\rAnother office changed its "
                                      "Status to R after it was opened. Open the account again "
                                      "and repeat the change."));
    EXPECT_FALSE(store().SaveOpenRecord(QStringLiteral("101")));
    EXPECT_EQ(value(QStringLiteral("Select Status || ' ' || Last from Students where ID = 101")),
              QStringLiteral("R Lee"));
}

// CountStudentCursor takes a search either as plain text or as a query with bound values. A
// failing search counts as 0 instead of stopping the caller.
TEST_F(AccountsTest, CountsLookUpsAndRefusedQueries)
{
    addStudent(101, QStringLiteral("Ann"), QStringLiteral("Lee"));
    addStudent(102, QStringLiteral("Bo"), QStringLiteral("Lee"));
    exec(QStringLiteral("Update Students set Track = 2 where ID = 102"));
    EXPECT_EQ(
        store().CountStudentCursor(SqlQuery(QStringLiteral("Select * from Students where Last = ?"),
                                            {QStringLiteral("Lee")})),
        2);
    EXPECT_EQ(store().CountStudentCursor(QStringLiteral("Select * from Students where ID = 5")), 0);

    // A failing count reports the count reached and "there are no matches"; a text that
    // could write is refused before it reaches the engine.
    const std::pair<const char*, bool> failing[] = {
        {"Select * from Nowhere", false},
        {"Delete from Students", true},
        {"Select * from Students; Delete from Students", false},
        {"/* x */ Delete from Students", true},
        {"With a as (select 1) Delete from Students", true},
    };
    for (const auto& [sql, refused] : failing) {
        if (refused)
            prompts->onMessage(QStringLiteral("The search was refused: a search may only read, "
                                              "in one statement."));
        prompts->onMessage(QStringLiteral("0"));
        prompts->onMessage(QStringLiteral("there are no matches"));
        EXPECT_EQ(store().CountStudentCursor(QString::fromLatin1(sql)), 0) << sql;
    }
    // Both rows are still there, so none of the Delete texts above took effect.
    EXPECT_EQ(value(QStringLiteral("Select count(*) from Students")), QStringLiteral("2"));

    EXPECT_TRUE(store().isaStudent(101));
    EXPECT_FALSE(store().isaStudent(5));
    EXPECT_EQ(store().Gettrack(QStringLiteral("102")), QStringLiteral("2"));
    // An unknown account gives track "0", which a caller cannot tell from a stored 0; isaStudent
    // answers whether the account exists.
    EXPECT_EQ(store().Gettrack(QStringLiteral("5")), QStringLiteral("0"));
    EXPECT_EQ(store().GetSibling(QStringLiteral("101")), QStringLiteral("101 Ann Lee"));
    EXPECT_EQ(store().GetSibling(QStringLiteral("5")), QString());
    // The beeps are counted over all look-ups so far, so a look-up added above this line may
    // change the figure.
    EXPECT_EQ(prompts->beeps, 2);
    store().SearchSingle(QStringLiteral("5"));
}

// These setters write one column directly, without the rules of a save: the blank after the name
// stays and the status keeps its lower case.
TEST_F(AccountsTest, ColumnChangesStoreTheTextAsGiven)
{
    addStudent(101, QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("Adams"));
    store().ChangeTeacher(QStringLiteral("101"), QStringLiteral("O'Brien "));
    store().ChangeStatus(QStringLiteral("101"), QStringLiteral("p1"));
    store().ChangeTrack(QStringLiteral("101"), QStringLiteral("3"));
    // No account has this number, so no row changes and no box is announced for it.
    store().ChangeTrack(QStringLiteral("999"), QStringLiteral("3"));
    EXPECT_EQ(studentColumn(QStringLiteral("Teacher"), 101), QStringLiteral("O'Brien "));
    EXPECT_EQ(studentColumn(QStringLiteral("Status"), 101), QStringLiteral("p1"));
    EXPECT_EQ(studentColumn(QStringLiteral("Track"), 101), QStringLiteral("3"));

    // Makes updates of the Track column fail from here on, so it has to come after the successful
    // changes above.
    failOn(QStringLiteral("notrack"), QStringLiteral("UPDATE OF Track"),
           QStringLiteral("Students"));
    // One failed statement, one box: the step that found it names it.
    prompts->onMessage();
    store().ChangeTrack(QStringLiteral("101"), QStringLiteral("4"));
    ASSERT_EQ(prompts->messages.size(), 1);
    EXPECT_TRUE(
        prompts->messages.at(0).startsWith(QStringLiteral("there is an error in :ChangeTrack\r")));
    EXPECT_TRUE(prompts->messages.at(0).contains(QStringLiteral("location: 2")));
}

// A family's member list before and after account 102 is deleted. The list is one text, the count
// first and then the account numbers, with colons between: "2:101:103:".
struct DeleteCase {
    const char* members;
    const char* after;
};

TEST_F(AccountsTest, DeletionTakesTheAccountOutOfItsFamilyList)
{
    // Numbers are compared whole, so 1102 and 2102 do not match 102. When 102 is found the list is
    // written anew: duplicates of it, empty places and 0 go, and the count is taken from what
    // remains, so "4:101::0:102:103:" becomes "2:101:103:". An emptied list becomes "0". A list
    // without 102 stays as it was, even where its last colon is missing.
    const DeleteCase cases[] = {
        {"3:101:102:103:", "2:101:103:"}, {"1:102:", "0"},
        {"2:1102:205:", "2:1102:205:"},   {"4:101::0:102:103:", "2:101:103:"},
        {"3:102:102:104:", "1:104:"},     {"2:101:103:", "2:101:103:"},
        {"2:101:102", "1:101:"},          {"2:1102:2102", "2:1102:2102"},
    };
    for (const DeleteCase& c : cases) {
        // Family 7 is made again for each case, so the one before has to go first. Student 102 can
        // be added again because the deletion removed it.
        exec(QStringLiteral("Delete from Families"));
        addFamily(7, QString::fromLatin1(c.members));
        addStudent(102, QStringLiteral("Bo"), QStringLiteral("Lee"), {}, QStringLiteral("0"), 7);
        // The family number is given both in the student's row and in App before the deletion.
        app().FamID = QStringLiteral("7");
        EXPECT_TRUE(store().DeleteRecord(QStringLiteral("102")));
        EXPECT_EQ(value(QStringLiteral("Select Students from Families")),
                  QString::fromLatin1(c.after))
            << c.members;
        // App holds the list as it was before the deletion, so a caller that needs the new list
        // has to read it from the database.
        EXPECT_EQ(app().FamStudents, QString::fromLatin1(c.members));
    }
}

// Account 103 gets the same rows as 102, to show that each delete is limited to the one account.
TEST_F(AccountsTest, DeletionRemovesHistoryPhotoAndOwnPendingEntries)
{
    addStudent(102, QStringLiteral("Bo"), QStringLiteral("Lee"));
    addStudent(103, QStringLiteral("Cy"), QStringLiteral("Lee"));
    for (const char* id : {"102", "103"}) {
        exec(QStringLiteral("Insert into History (HistoryID) values (?)"),
             {QString::fromLatin1(id)});
        exec(QStringLiteral("Insert into Pictures (PictureID, Image) values (?, x'00')"),
             {QString::fromLatin1(id)});
        exec(QStringLiteral("Insert into Meal (MealID) values (?)"), {QString::fromLatin1(id)});
    }
    // An entry under a text number that belongs to no single student; the deletion of 102 must
    // leave it alone.
    exec(QStringLiteral("Insert into Meal (MealID) values ('F7')"));
    // An empty family number: the deletion has to succeed for a student without a family too.
    app().FamID = QString();
    ASSERT_TRUE(store().DeleteRecord(QStringLiteral("102")));
    EXPECT_EQ(column(QStringLiteral("Select ID from Students")),
              QStringList{QStringLiteral("103")});
    EXPECT_EQ(column(QStringLiteral("Select HistoryID from History")),
              QStringList{QStringLiteral("103")});
    EXPECT_EQ(column(QStringLiteral("Select PictureID from Pictures")),
              QStringList{QStringLiteral("103")});
    // MealID is sorted as text, where digits come before letters, so "103" precedes "F7".
    EXPECT_EQ(column(QStringLiteral("Select MealID from Meal order by MealID")),
              QStringList({QStringLiteral("103"), QStringLiteral("F7")}));
}

// The deletion touches several tables and must be all or nothing, or a family could list an
// account that is gone.
TEST_F(AccountsTest, FailedDeletionLeavesEverythingAsItWas)
{
    addFamily(7, QStringLiteral("2:101:102:"));
    addStudent(102, QStringLiteral("Bo"), QStringLiteral("Lee"), {}, QStringLiteral("0"), 7);
    exec(QStringLiteral("Insert into History (HistoryID) values (102)"));
    exec(QStringLiteral("Insert into Meal (MealID) values ('102')"));
    // Lets the deletion fail at the pending entries, one of several tables it has to clear.
    failOn(QStringLiteral("nomeal"), QStringLiteral("DELETE"), QStringLiteral("Meal"));
    app().FamID = QStringLiteral("7");
    // One box, once the deletion is undone: what was not done, then the engine's words.
    prompts->onMessage(std::nullopt, [this] { EXPECT_FALSE(db().inTransaction()); });
    EXPECT_FALSE(store().DeleteRecord(QStringLiteral("102")));
    ASSERT_EQ(prompts->messages.size(), 1);
    EXPECT_TRUE(prompts->messages.at(0).startsWith(
        QStringLiteral("The account 102 was not deleted: nothing of it was changed.\r\r"
                       "there is an error in :DeleteRecord\r")));
    EXPECT_TRUE(prompts->messages.at(0).contains(QStringLiteral("location: 4\rMessage: ")));
    // The list still names 102 and the student and history rows remain, so the undo covers each
    // table checked here.
    EXPECT_EQ(value(QStringLiteral("Select Students from Families")), QStringLiteral("2:101:102:"));
    EXPECT_EQ(value(QStringLiteral("Select count(*) from Students")), QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("Select count(*) from History")), QStringLiteral("1"));
    EXPECT_FALSE(db().inTransaction());
}

} // namespace

namespace {

// A row that exists but cannot be read is treated more severely than a missing one: the box names
// the routine, the record and the support number.
TEST_F(AccountsTest, RecordsThatCannotBeReadEndTheRunWithTheirNumber)
{
    app().Installation.supportPhone = QStringLiteral("555-0199");
    addStudent(101, QStringLiteral("Ann"), QStringLiteral("Lee"));
    addFamily(7, QStringLiteral("0:"));
    // Without these columns the statements that read a student or a family fail, although the rows
    // themselves are present.
    exec(QStringLiteral("Alter table Students drop column Email"));
    exec(QStringLiteral("Alter table Families drop column FamilyPIN"));
    prompts->onMessage(QStringLiteral("Error happened in GetSingleRecord.  Trying to access record "
                                      "number 101. Please report exactly what was going on when "
                                      "this error occured to Ostrel:  555-0199"));
    // The test goes on after this call because prompts records the quit status instead of ending
    // the process.
    store().GetSingleRecord(QStringLiteral("101"));
    // A failure that ends the program ends it with a status that says so.
    EXPECT_EQ(prompts->quitCode, 1);
    prompts->onMessage(QStringLiteral("Error happened in SaveOpenRecord. Trying to access record "
                                      "number 101. Please report exactly what was going on when "
                                      "this error occured to Ostrel:  555-0199"));
    // The failure is reported by the return value as well as by the box, so a caller does not take
    // the account for saved.
    EXPECT_FALSE(store().SaveOpenRecord(QStringLiteral("101")));
    prompts->onMessage(QStringLiteral("Error happened in FamilyGet. Trying to access family number "
                                      "7. Please report exactly what was going on when this error "
                                      "occured to Ostrel:  555-0199."));
    store().FamilyGet(QStringLiteral("7"));
}

} // namespace
