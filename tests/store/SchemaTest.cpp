// The creating script, the three creation modes and the in-place upgrade.

#include "support/PlatewellTest.h"

#include "common/Paths.h"
#include "common/QZM.h"

#include <QFile>
#include <QFileInfo>

namespace {

// "Table: column type, column type, ..." for every table, and the index list, as SQLite sees them.
QStringList describe(DbConnection& db)
{
    // Tables come first and indexes after them, both sorted by name, so two files with the same
    // layout give the same list whatever order their objects were created in.
    QStringList out;
    // Names starting with sqlite_ are the engine's own. Letters has an AUTOINCREMENT key, for
    // which SQLite keeps a table named sqlite_sequence, and without the filter that table would
    // show up in the list.
    auto tables = db.select(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' "
        "ORDER BY name"));
    // A failed select ends the loop before it starts. The list then comes back short, and the
    // comparison in the test fails instead of a null result being read.
    for (; tables && !tables->eof(); tables->moveNext()) {
        // The declared types as the creating statement spelled them.
        QStringList columns;
        // LIMIT 0 fetches no row, yet the result still carries the column names and their declared
        // types. The double quotes make the table name an identifier, even if it were also a
        // keyword.
        auto empty = db.select(QStringLiteral("SELECT * FROM \"%1\" LIMIT 0").arg(tables->text(0)));
        for (qsizetype c = 0; empty && c < empty->columns().size(); ++c)
            columns << empty->columns().at(c) + QLatin1Char(' ') +
                           empty->declaredTypes().at(c).toUpper();
        // The ": " and ", " written here are the separators upper() splits on, so the two
        // functions have to agree on them.
        out << tables->text(0) + QStringLiteral(": ") + columns.join(QStringLiteral(", "));
    }
    // Indexes that SQLite makes by itself for a primary key or UNIQUE constraint have no stored
    // statement. The test on sql leaves them out, so the list holds those made by CREATE INDEX.
    auto indexes = db.select(QStringLiteral(
        "SELECT name, tbl_name FROM sqlite_master WHERE type='index' AND sql IS NOT NULL "
        "ORDER BY name"));
    for (; indexes && !indexes->eof(); indexes->moveNext())
        out << QStringLiteral("index ") + indexes->text(0) + QStringLiteral(" on ") +
                   indexes->text(1);
    return out;
}

// SQLite reports declared types in capitals; the exact spelling is checked on the stored text.
QStringList upper(const QStringList& list)
{
    // Takes lines in the form describe() writes and capitalises the types alone. Table and column
    // names keep their spelling, so a column whose name differs in case still counts as a
    // difference.
    QStringList out;
    for (const QString& line : list) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        // An index line such as "index meal_mealid_index on Meal" has no colon and no types, so it
        // passes through unchanged.
        if (colon < 0) {
            out << line;
            continue;
        }
        // The 2 skips the colon and the blank after it. In "Message: Notes Text" the colon is at
        // 7, so the columns start at 9 with "Notes Text".
        QStringList columns = line.mid(colon + 2).split(QStringLiteral(", "));
        // The first word is the name and all the rest is the type: "Family_Amt float" becomes
        // "Family_Amt FLOAT". Taking the rest to its end keeps a type of several words whole.
        for (QString& column : columns)
            column = column.section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ') +
                     column.section(QLatin1Char(' '), 1).toUpper();
        out << line.left(colon + 2) + columns.join(QStringLiteral(", "));
    }
    return out;
}

// The whole layout of a newly created file, compared entry by entry with what describe() returns.
// The order matters: tables by name, their columns as created, then the indexes sorted by index
// name, not by table. A change to the creating script has to be repeated here at the matching
// place.
const QStringList kNewFile = upper({
    "Application: ApplicationDate Text, ApplicationMethod Text, ApplicationLink Text, "
    "ApplicationNotes Text, ApplicationStatus Text, ApplicationYear Text, ApplicationNumber Text",
    "Families: FamilyID Integer, First Text, Last Text, Address Text, City Text, State Text, "
    "Zip Text, Phone Text, Email Text, Students Text, FamilyPIN Text, Status Text, Note Text, "
    "Family_Amt float, Dep_Total Text",
    "History: Amount Text, Balance Text, HistoryID Integer, Trans Text, MealDate Text, "
    "TransNumber Integer, AlaCarte Text, TransDate Text, Eligibility Text",
    "Letters: ID Integer, Active Text, Subject Text, Letter Text",
    "Meal: MealAmt Text, AlaCarte Text, MealID Text, MealName Text, MealTrans integer, "
    "MealDate Text, TransNumber Integer, MealType Text, EntryKey Text",
    "Message: Notes Text",
    "ParentCheck: Date Text, Who Text, Location Text",
    "Pictures: PictureID Integer, Image Blob",
    "PostedKeys: EntryKey Text, PostedDate Text, Fate Text",
    "Prefs: PNumber Text, PValue Text",
    "Students: Address Text, Ala_Carte Float, Balance Float, Block_Activity Text, "
    "Breakfasts Integer, City Text, Deposit_Total Float, Extra Text, First Text, Grade Text, "
    "ID integer, Last Text, Last_Deposit Float, Last_Deposit_Date Text, "
    "Last_Transaction_Date Text, Lunches Integer, Marked Text, Milks Integer, Note Text, "
    "Phone Text, Pin Text, Snacks Integer, State Text, Status Text, Teacher Text, "
    "Track Integer, Zip Text, FamilyID integer, EnrollmentDate Text, BirthDate Text, "
    "Email Text",
    "Summaries: Type Text, Date Text, FW Text, RW Text, PW Text, AW Text, Free Text, "
    "Reduced Text, R2 Text, Pay1 Text, Pay2 Text, Pay3 Text, Adult Text, CG Text, AG Text, "
    "Milk Text, Meals Text, Total Text, AlaCarte Text, Track Integer, Adjust Text, Charged Text",
    "index application_link_index on Application",
    "index families_familyid_index on Families",
    "index history_historyid_index on History",
    "index history_transdate_index on History",
    "index meal_entrykey_index on Meal",
    "index meal_mealid_index on Meal",
    "index postedkeys_entrykey_index on PostedKeys",
    "index postedkeys_posteddate_index on PostedKeys",
    "index studentidindex on Students",
    "index studentstatusindex on Students",
});

// Gives the data file its name but creates nothing, so a test decides for itself what is in the
// folder before CreateDataFile() runs.
class SchemaTest : public PlatewellTest {
protected:
    void SetUp() override
    {
        // This override takes the place of the base set-up, which therefore has to be called by
        // hand.
        PlatewellTest::SetUp();
        app().RdbDataFile = QStringLiteral("QZD2011.kvb");
    }
};

// The layout is checked twice: as a list through describe(), and on the stored statements for what
// that list cannot show, such as NOT NULL, AUTOINCREMENT and the primary key.
TEST_F(SchemaTest, CreateMakesEveryTableColumnTypeAndIndex)
{
    const QString file = store().CreateDataFile(QStringLiteral("CREATE"));
    // On success the full path of the new file is returned. The rest of the test needs that file,
    // so a mismatch stops it here.
    ASSERT_EQ(file, programFile(QStringLiteral("QZD2011.kvb")));
    auto db = connectTo(QStringLiteral("QZD2011.kvb"));
    EXPECT_EQ(describe(*db), kNewFile);
    // Sorting by name puts Letters in the first row and Students in the second, which the two
    // checks below rely on.
    auto sql = db->select(QStringLiteral("SELECT sql FROM sqlite_master WHERE name IN "
                                         "('Students', 'Letters') ORDER BY name"));
    EXPECT_TRUE(sql->text(0).startsWith(
        QStringLiteral("CREATE TABLE Letters(ID Integer NOT NULL PRIMARY KEY AUTOINCREMENT UNIQUE, "
                       "Active Text")));
    sql->moveNext();
    EXPECT_TRUE(sql->text(0).endsWith(QStringLiteral(
        "ID integer not Null, Last Text, Last_Deposit Float, Last_Deposit_Date Text, "
        "Last_Transaction_Date Text, Lunches Integer, Marked Text, Milks Integer, Note Text, "
        "Phone Text, Pin Text, Snacks Integer, State Text, Status Text, Teacher Text, "
        "Track Integer, Zip Text, FamilyID integer, EnrollmentDate Text, BirthDate Text, "
        "Email Text, Primary key (ID))")))
        << sql->text(0).toStdString();
    // No rows at all: no preferences, message, template or lock row.
    for (const char* table : {"Students", "Prefs", "Message", "Letters", "Meal", "History"}) {
        // count(*) gives one row even for an empty table, so the field can be read without testing
        // for the end of the result.
        auto rows = db->select(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(table));
        EXPECT_EQ(rows->field(0).toLongLong(), 0) << table;
    }
    // The student ID is the row's own key and must be unique.
    EXPECT_TRUE(db->execute(QStringLiteral("INSERT INTO Students (ID) VALUES (7)")));
    // The same insert has just succeeded, so it is the repeated ID that makes this one fail.
    EXPECT_FALSE(db->execute(QStringLiteral("INSERT INTO Students (ID) VALUES (7)")));
}

TEST_F(SchemaTest, CreateNeverTakesOverAFileOrLeavesAHalfMadeOne)
{
    // A file that is there is left alone and no file is reported.
    QFile existing(programFile(QStringLiteral("QZD2011.kvb")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    // These bytes are no database. Had the file been opened and written to as one, or replaced,
    // the comparison below would show it.
    existing.write("keep me");
    existing.close();
    // The expected message is registered before the call that brings it up.
    prompts->onMessage(QStringLiteral("Database not created"));
    EXPECT_TRUE(store().CreateDataFile(QStringLiteral("CREATE")).isEmpty());
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("keep me"));
    existing.close();

    // A folder that cannot take the file: nothing is made and nothing is left behind.
    Paths::setProgramFolder(programFile(QStringLiteral("QZD2011.kvb")) + QStringLiteral("/sub"));
    // The program folder's path now runs through QZD2011.kvb, which is a plain file, so no file
    // can be made beneath it. The message is the same as for a file that already exists.
    prompts->onMessage(QStringLiteral("Database not created"));
    EXPECT_TRUE(store().CreateDataFile(QStringLiteral("CREATE")).isEmpty());
}

// Four attempts in a row: a new name, the same name again, a cancelled choice and a second new
// name. Temp.kvb is put down after the first, to tell attempts that stop early from one that
// creates a file.
TEST_F(SchemaTest, BackupAsksForANameAndNeverReplacesOne)
{
    const QString target = programFile(QStringLiteral("copy.sqlite"));
    prompts->onSaveFile(target);
    ASSERT_EQ(store().CreateDataFile(QStringLiteral("BACKUP"), Code::ChooseBackupFile()), target);
    // The two fixed ends of the suggested name are checked and whatever stands between them is
    // left open.
    EXPECT_TRUE(prompts->fileRequests.at(0).suggestedName.startsWith(QStringLiteral("Backup-")));
    EXPECT_TRUE(prompts->fileRequests.at(0).suggestedName.endsWith(QStringLiteral(".sqlite")));
    // A backup file starts with the same layout as a new data file.
    EXPECT_EQ(describe(*connectTo(QStringLiteral("copy.sqlite"))), kNewFile);

    // The same name again: refused with the six-line message; a stray Temp.kvb survives.
    QFile temp(programFile(QStringLiteral("Temp.kvb")));
    ASSERT_TRUE(temp.open(QIODevice::WriteOnly));
    temp.close();
    // The answer to the file choice and the message that follows it are both registered up front.
    // The text has to match exactly, including its \r line ends.
    prompts->onSaveFile(target).onMessage(
        QStringLiteral("YOUR BACKUP WAS NOT CREATED.\r\rPlatewell will not replace an existing "
                       "backup. Please try again by renaming your backup with a letter behind "
                       "the date making it a unique name.\r\rEXAMPLE:\rBackup-2021-05-24a.sqlite"));
    EXPECT_TRUE(
        store().CreateDataFile(QStringLiteral("BACKUP"), Code::ChooseBackupFile()).isEmpty());
    // The refusal therefore comes before the step that clears Temp.kvb away, which the last
    // attempt below does reach.
    EXPECT_TRUE(QFileInfo::exists(temp.fileName()));

    // Cancelled: no file, no message.
    prompts->onSaveFile(QString());
    // An empty path as the answer stands for a cancelled choice. The result is an empty name, just
    // as for a refusal.
    EXPECT_TRUE(
        store().CreateDataFile(QStringLiteral("BACKUP"), Code::ChooseBackupFile()).isEmpty());

    // A creation that reaches the engine removes Temp.kvb.
    prompts->onSaveFile(programFile(QStringLiteral("second.sqlite")));
    EXPECT_FALSE(
        store().CreateDataFile(QStringLiteral("BACKUP"), Code::ChooseBackupFile()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(temp.fileName()));
}

// Unlike CREATE and BACKUP, this mode accepts a file that is already there: it is moved away and a
// new one is made under the same name.
TEST_F(SchemaTest, UploadFileIsMadeAnewEachTime)
{
    // The upload file takes its name from this value, so "lincoln" gives lincoln.kvb in the
    // program folder.
    app().KZPName = QStringLiteral("lincoln");
    const QString upload = programFile(QStringLiteral("lincoln.kvb"));
    ASSERT_EQ(store().CreateDataFile(QStringLiteral("UPLOAD")), upload);
    // Marks the first file with a row, so that the second can be told from it.
    connectTo(QStringLiteral("lincoln.kvb"))
        ->execute(QStringLiteral("INSERT INTO Prefs VALUES ('1','old')"));
    // Registered for the second call alone, since the first finds no older file to move.
    prompts->onMessage(QStringLiteral("Old upload file moved to trash."));
    ASSERT_EQ(store().CreateDataFile(QStringLiteral("UPLOAD")), upload);
    auto db = connectTo(QStringLiteral("lincoln.kvb"));
    EXPECT_EQ(describe(*db), kNewFile);
    // No rows means the marked file was not reused.
    EXPECT_EQ(db->select(QStringLiteral("SELECT count(*) FROM Prefs"))->field(0).toLongLong(), 0);
    EXPECT_FALSE(QFileInfo::exists(programFile(QStringLiteral("temp.kvb"))));
}

// These tests keep one order: put a data file in place, open the store on it with openStore(),
// then run UpdateTables(). The layout is read back through a separate connection.
class UpgradeTest : public PlatewellTest {};

// A new file is whole from the start: the upgrade finds nothing to do, however often it runs,
// and says nothing.
TEST_F(UpgradeTest, ANewFileIsWholeAndTheUpgradeChangesNothing)
{
    createDataFile();
    openStore();
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(store().UpdateTables(), KVB::Upgrade::Whole);
        // This ties the creating script to the upgrade. A column or index added to the upgrade
        // alone would be put into the new file here, and the list would no longer equal kNewFile.
        EXPECT_EQ(describe(*connectTo(QStringLiteral("QZD2011.kvb"))), kNewFile) << run;
    }
}

TEST_F(UpgradeTest, OlderLayoutGainsMissingTablesAndColumns)
{
    {
        // The enclosing block ends this connection's life before openStore() opens the same file.
        SqliteConnection old;
        ASSERT_TRUE(old.open(programFile(QStringLiteral("QZD2011.kvb")),
                             SqliteConnection::Mode::CreateIfMissing));
        // Several gaps at once: Summaries lacks Charged, History lacks Eligibility, Meal lacks
        // EntryKey, Students lacks both dates, and Application, Letters and Families are not there
        // at all. The two equal Meal rows test that entries without a key do not get in each
        // other's way.
        for (const char* sql :
             {"Create Table Summaries(Type Text, adjust Text)", // present, other case
              "Create Table History(Amount Text)",
              "Create Table Meal(MealAmt Text, AlaCarte Text, MealID Text, MealName Text, "
              "MealTrans integer, MealDate Text, TransNumber Integer, MealType Text)",
              "INSERT INTO Meal (MealAmt, MealID) VALUES ('Meal', '7'), ('Meal', '7')",
              "Create Table Students(ID integer not Null, Primary key (ID))",
              // kept keys from before they told how their rows left
              "Create Table PostedKeys(EntryKey Text, PostedDate Text)"})
            ASSERT_TRUE(old.execute(QLatin1String(sql)));
    }
    openStore();
    store().UpdateTables();
    auto db = connectTo(QStringLiteral("QZD2011.kvb"));
    const QStringList got = describe(*db);
    // The first seven entries are the five tables made above plus Application and Letters; the
    // indexes follow. Added columns stand last in their tables. Summaries keeps its one "adjust",
    // because SQLite compares column names without regard to case.
    EXPECT_EQ(got.mid(0, 7),
              upper({"Application: ApplicationDate Text, ApplicationMethod Text, "
                     "ApplicationLink Text, ApplicationNotes Text, ApplicationStatus Text, "
                     "ApplicationYear Text, ApplicationNumber Text",
                     "History: Amount Text, Eligibility TEXT",
                     "Letters: ID Integer, Active Text, Subject Text, Letter Text",
                     "Meal: MealAmt Text, AlaCarte Text, MealID Text, MealName Text, "
                     "MealTrans integer, MealDate Text, TransNumber Integer, MealType Text, "
                     "EntryKey TEXT",
                     "PostedKeys: EntryKey Text, PostedDate Text, Fate TEXT",
                     "Students: ID integer, EnrollmentDate TEXT, BirthDate TEXT",
                     "Summaries: Type Text, adjust Text, Charged TEXT"}));
    EXPECT_TRUE(got.contains(QStringLiteral("index application_link_index on Application")));
    // The pending rows it had keep no key, and a row written twice with its key is stored once.
    EXPECT_TRUE(got.contains(QStringLiteral("index meal_entrykey_index on Meal")));
    // Both calls have to report success, although the second one adds no row.
    for (int time = 0; time < 2; ++time)
        EXPECT_TRUE(store().AddMealRecord(QStringLiteral("L"), QStringLiteral("Meal"),
                                          QStringLiteral("8"), QString(), 1, QString(), 1,
                                          QString(), nullptr, QStringLiteral("entry 1")));
    // Joining a text to NULL gives NULL, and group_concat skips NULLs. Without ifnull the two rows
    // that have no key would vanish from the result instead of reading "7:-".
    const auto meal = db->select(QStringLiteral("SELECT group_concat(MealID || ':' || "
                                                "ifnull(EntryKey, '-')) FROM Meal"));
    ASSERT_TRUE(meal);
    EXPECT_EQ(meal->text(0), QStringLiteral("7:-,7:-,8:entry 1"));
    // No Families table: no index for it, and nothing said.
    EXPECT_FALSE(got.contains(QStringLiteral("index families_familyid_index on Families")));
    // The engine numbers template IDs.
    ASSERT_TRUE(db->execute(QStringLiteral("INSERT INTO Letters (Subject) VALUES ('a')")));
    // The insert gave no ID and the table was empty, so numbering starts at 1. The value belongs
    // to the connection that made the insert, hence the same db.
    EXPECT_EQ(db->lastInsertRowId(), 1);
}

TEST_F(UpgradeTest, OlderFamiliesTableGainsItsFamilyNumberIndexOnce)
{
    {
        SqliteConnection old;
        ASSERT_TRUE(old.open(programFile(QStringLiteral("QZD2011.kvb")),
                             SqliteConnection::Mode::CreateIfMissing));
        // Summaries, History and Students already have the columns named here, and Families has
        // its number but no index on it.
        for (const char* sql : {"Create Table Summaries(Type Text, Adjust Text)",
                                "Create Table History(Amount Text, Eligibility Text)",
                                "Create Table Students(ID integer not Null, EnrollmentDate Text, "
                                "BirthDate Text, Primary key (ID))",
                                "Create Table Families(FamilyID Integer, Family_Amt float)"})
            ASSERT_TRUE(old.execute(QLatin1String(sql)));
        ASSERT_TRUE(old.execute(QStringLiteral("INSERT INTO Families VALUES (7, -12.5)")));
    }
    openStore();
    // The second run meets the index the first one made and has to leave it in place.
    for (int run = 0; run < 2; ++run) {
        store().UpdateTables();
        auto db = connectTo(QStringLiteral("QZD2011.kvb"));
        EXPECT_TRUE(
            describe(*db).contains(QStringLiteral("index families_familyid_index on Families")))
            << run;
        // A family is found through the index, not by reading the whole table.
        const auto plan = db->select(QStringLiteral("EXPLAIN QUERY PLAN SELECT rowid, * FROM "
                                                    "Families WHERE FamilyID = ?"),
                                     {QStringLiteral("7")});
        // The number is bound as text. FamilyID is declared Integer, so SQLite converts the bound
        // value rather than the column, and the index can still be used.
        ASSERT_TRUE(plan);
        // Column 3 of a query plan row is its description, after three numeric columns. A read of
        // the whole table would not name this index there.
        EXPECT_TRUE(plan->text(3).contains(QStringLiteral("families_familyid_index"))) << run;
    }
}

TEST_F(UpgradeTest, AnOlderQueueGainsTheIndexThatFindsAnAccountsPendingEntries)
{
    {
        SqliteConnection old;
        ASSERT_TRUE(old.open(programFile(QStringLiteral("QZD2011.kvb")),
                             SqliteConnection::Mode::CreateIfMissing));
        // Meal is cut down to three columns, enough for the query below. The index has to be added
        // to a queue table this narrow as well.
        for (const char* sql : {"Create Table Summaries(Type Text, Adjust Text)",
                                "Create Table History(Amount Text, Eligibility Text)",
                                "Create Table Students(ID integer not Null, EnrollmentDate Text, "
                                "BirthDate Text, Primary key (ID))",
                                "Create Table Meal(MealAmt Text, MealID Text, MealType Text)"})
            ASSERT_TRUE(old.execute(QLatin1String(sql)));
        ASSERT_TRUE(old.execute(QStringLiteral("INSERT INTO Meal VALUES ('Meal', '12', 'L')")));
    }
    openStore();
    for (int run = 0; run < 2; ++run) {
        store().UpdateTables();
        auto db = connectTo(QStringLiteral("QZD2011.kvb"));
        EXPECT_TRUE(describe(*db).contains(QStringLiteral("index meal_mealid_index on Meal")))
            << run;
        // The register's pending sum of one account reads that account's rows alone, however
        // long the queue.
        const auto plan = db->select(QStringLiteral("EXPLAIN QUERY PLAN SELECT MealAmt, count(*) "
                                                    "FROM Meal WHERE MealID IN (?) GROUP BY "
                                                    "MealID, MealAmt"),
                                     {QStringLiteral("12")});
        ASSERT_TRUE(plan);
        // The first plan row tells how Meal is read. Any step for the grouping comes in a later
        // row, so looking at this one is enough.
        EXPECT_TRUE(plan->text(3).contains(QStringLiteral("meal_mealid_index"))) << run;
    }
}

} // namespace
