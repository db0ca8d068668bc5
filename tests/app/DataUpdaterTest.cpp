// Bringing data files of earlier school years forward.

#include "support/PlatewellTest.h"

#include "app/DataUpdater.h"

#include <QDir>
#include <QFile>

namespace {

constexpr char kPhotoBytes[] = "\xFF\xD8\xFF\xE0 not really a jpeg \x00\x01\x02";
// The bytes hold a NUL near the end, so the length is given explicitly; built from the pointer
// alone, the array would stop at that NUL and lose the last three bytes. Subtracting 1 drops the
// terminator the compiler adds to the literal.
const QByteArray kPhoto(kPhotoBytes, sizeof kPhotoBytes - 1);

// Works on real files in programDir. A test lays down its yearly files and sets the run mode
// before its first updater() call, because the caption, the log and the visibility of the button
// depend on what is found then.
class DataUpdaterTest : public PlatewellTest {
protected:
    // A data file of the 2007 layout: no family or student PINs, no ParentCheck, no R2, the
    // old picture table and the eight-row meal rates 101 to 132 holding "old <key>".
    void make2007(const QString& name, bool withRates = true)
    {
        SqliteConnection db;
        // A failed ASSERT returns from the function it stands in, so helpers that use these macros
        // must return void.
        ASSERT_TRUE(db.open(programFile(name), SqliteConnection::Mode::CreateIfMissing));
        for (const char* sql : {
                 "Create Table Families(FamilyID Integer, First Text)",
                 "Create Table Students(ID integer not Null, First Text, Primary key (ID))",
                 "Create Table Summaries(Type Text, Date Text)",
                 "Create Table Pictures(PictureID Integer, Image Blob)",
                 "Create Table Prefs(PNumber Text, PValue Text)",
             })
            ASSERT_TRUE(db.execute(QLatin1String(sql)));
        // The picture goes in as a bound value so that its NUL and high bytes arrive unchanged.
        // The ID is inserted as a number; the 2007 test expects it back as text.
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO Pictures VALUES (1234, ?)"), {kPhoto}));
        // A row outside the rates, there to show that the new rate layout leaves other preferences
        // in place.
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO Prefs VALUES ('7', 'other')")));
        // Thirty-two rows, eight for each of four meals, which therefore start at 101, 109, 117
        // and 125. Each value names its own key, so a moved rate still tells where it came from.
        for (int key = 101; withRates && key <= 132; ++key)
            ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO Prefs VALUES (?, ?)"),
                                   {QString::number(key), QStringLiteral("old %1").arg(key)}));
    }
    void touch(const QString& name)
    {
        // Opening for writing creates an empty file. That is enough for the tests starting from
        // 2009 or 2010, whose steps get by without any tables.
        QFile file(programFile(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QStringList files() const { return QDir(programDir.path()).entryList(QDir::Files, QDir::Name); }
    QString pref(DbConnection& db, int key)
    {
        auto rows = db.select(QStringLiteral("SELECT PValue FROM Prefs WHERE PNumber = ?"),
                              {QString::number(key)});
        // An absent or doubled key comes back as a text such as "<0 rows>", which cannot be
        // confused with a rate and shows up plainly in a failure.
        return rows->rowCount() == 1 ? rows->text(0)
                                     : QStringLiteral("<%1 rows>").arg(rows->rowCount());
    }
    DataUpdater* updater() { return DataUpdater::instance(); }
};

TEST_F(DataUpdaterTest, ChainFrom2007BringsEverythingForward)
{
    make2007(QStringLiteral("QZD2007.kvb"));
    EXPECT_EQ(updater()->UpdateBtn->text(), QStringLiteral("Update 2007 to 20011"));
    EXPECT_TRUE(updater()->logText().startsWith(
        QStringLiteral("I have scanned for files to update and  found that a QZD2007.kvb file "
                       "exists.")));
    // The whole chain runs inside the click, so files and log can be checked directly afterwards.
    updater()->UpdateBtn->click();
    EXPECT_TRUE(updater()->UpdateBtn->isHidden());

    const QStringList left = files();
    // One copy taken before the update and the final file: no 2008, 2009 or 2010 name may remain
    // from the steps between. The size is asserted first because at(0) and at(1) need two entries.
    ASSERT_EQ(left.size(), 2) << left.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(left.at(0).startsWith(QStringLiteral("QZD2007-before-update-")));
    EXPECT_EQ(left.at(1), QStringLiteral("QZD2011.kvb"));

    auto db = connectTo(QStringLiteral("QZD2011.kvb"));
    EXPECT_GE(db->columnList(QStringLiteral("Families"))->rowCount(), 3);
    // Reads the CREATE statement SQLite keeps for a table. SQLite writes the opening keywords in
    // capitals and keeps the rest as typed, so "Create Table Pictures(" is stored as "CREATE TABLE
    // Pictures(".
    const auto sqlOf = [&](const char* table) {
        return db
            ->select(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"),
                     {QLatin1String(table)})
            ->text(0);
    };
    // For tables that gain a column, finding the new column's text is enough; the new ParentCheck
    // and the changed Pictures are compared in full.
    EXPECT_TRUE(sqlOf("Families").contains(QStringLiteral("FamilyPIN Text")));
    EXPECT_TRUE(sqlOf("Students").contains(QStringLiteral("Pin Text")));
    EXPECT_TRUE(sqlOf("Summaries").contains(QStringLiteral("R2 Varchar")));
    EXPECT_EQ(sqlOf("ParentCheck"),
              QStringLiteral("CREATE TABLE ParentCheck(Date Text, Who Text, Location Text)"));
    EXPECT_EQ(sqlOf("Pictures"),
              QStringLiteral("CREATE TABLE Pictures(PictureID Varchar, Image Blob)"));
    auto photo = db->select(QStringLiteral("SELECT PictureID, Image FROM Pictures"));
    ASSERT_EQ(photo->rowCount(), 1);
    EXPECT_EQ(photo->field(0), QVariant(QStringLiteral("1234")));
    EXPECT_EQ(photo->field(1).toByteArray(), kPhoto);

    // The rates are laid out ten rows a meal.
    for (int key : {103, 110, 113, 120, 123, 130, 133, 140})
        EXPECT_EQ(pref(*db, key), QStringLiteral("0")) << key;
    // Pairs of new key and old key. Rows 1 and 2 of a meal keep their place, old rows 3 to 8
    // become rows 4 to 9, and rows 3 and 10 are new and hold "0". For the second meal, old row 8
    // is 116 and becomes row 9, 119. Old and new ranges overlap: 109 now holds old 108 while its
    // former value stands in 111, so a move that overwrote a rate before reading it would fail
    // here.
    const std::pair<int, int> moved[] = {{101, 101}, {102, 102}, {104, 103}, {109, 108},
                                         {111, 109}, {112, 110}, {114, 111}, {119, 116},
                                         {121, 117}, {122, 118}, {124, 119}, {129, 124},
                                         {131, 125}, {132, 126}, {134, 127}, {139, 132}};
    for (const auto& [key, old] : moved)
        EXPECT_EQ(pref(*db, key), QStringLiteral("old %1").arg(old)) << key;
    // Forty rates, 101 to 140, plus the row with key 7. A rate inserted twice or an old row left
    // over would change the count.
    EXPECT_EQ(db->select(QStringLiteral("SELECT count(*) FROM Prefs"))->field(0).toInt(), 41);

    const QString log = updater()->logText();
    // These checks prove that the entries are present, not their order; the closing words are
    // pinned to the end below.
    for (const char* entry :
         {"\r\rFamilyPin Updated in family file", "\r\rPin Updated in student file",
          "\r\rAdded Parent Checker Log Table", "\r\r2007 was updated to 2008!!",
          "\r\rR2 updated in summaries file", "\r\rReconfigured Picture Table",
          "\r\rRates have been updated.", "\r\r2008 was updated to 2009!!",
          "\r\r2009 was updated to 2010!!", "\r\r2010 was updated to 2011!!"})
        EXPECT_TRUE(log.contains(QLatin1String(entry))) << entry;
    EXPECT_TRUE(log.endsWith(QStringLiteral(
        "\r\rI've done my best to get you updated. Please Quit and restart the program again. "
        "Check you preferences, especially meal rates and make sure everything was updated "
        "properly.")));

    // Closing ends the program.
    updater()->close();
    EXPECT_EQ(prompts->quitCode, 0);
}

TEST_F(DataUpdaterTest, ChainFrom2010OnlyRenames)
{
    touch(QStringLiteral("QZD2010.kvb"));
    updater()->UpdateBtn->click();
    // The list is compared whole, so a 2010 file is renamed without the copy that the 2007 chain
    // leaves behind.
    EXPECT_EQ(files(), QStringList{QStringLiteral("QZD2011.kvb")});
    EXPECT_EQ(updater()->logText(),
              QStringLiteral("I have scanned for files to update and  found that a QZD2010.kvb "
                             "file already exists. You can choose to update this file to work "
                             "with Platewell 2013.\r\rOnly preform this update procedure if you "
                             "have made a backup.\r\r2010 was updated to 2011!!\r\rI've done my "
                             "best to get you updated. Please Quit and restart the program "
                             "again. Check you preferences, especially meal rates and make sure "
                             "everything was updated properly."));
}

// A journal left under the new name by some other file is not left to be played onto the
// file put in place; the yearly file's own journal goes with it.
TEST_F(DataUpdaterTest, TheRenamedFileTakesItsOwnJournalAndNoOther)
{
    touch(QStringLiteral("QZD2010.kvb"));
    for (const char* name : {"QZD2010.kvb-journal", "QZD2011.kvb-journal", "QZD2011.kvb-wal"}) {
        QFile file(programFile(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Each file holds its own former name, so the content read at the end tells which journal
        // survived the rename.
        file.write(name);
    }
    updater()->UpdateBtn->click();
    EXPECT_EQ(files(),
              (QStringList{QStringLiteral("QZD2011.kvb"), QStringLiteral("QZD2011.kvb-journal")}));
    QFile journal(programFile(QStringLiteral("QZD2011.kvb-journal")));
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    EXPECT_EQ(journal.readAll(), QByteArray("QZD2010.kvb-journal"));
}

TEST_F(DataUpdaterTest, NewestYearDecidesAndOlderFilesAreLeftAlone)
{
    // The newer year is created first, so neither order of creation nor age of the file can be
    // what decides.
    touch(QStringLiteral("QZD2009.kvb"));
    touch(QStringLiteral("QZD2007.kvb"));
    EXPECT_EQ(updater()->UpdateBtn->text(), QStringLiteral("Update 2009 to 2011"));
    updater()->UpdateBtn->click();
    EXPECT_EQ(files(), (QStringList{QStringLiteral("QZD2007.kvb"), QStringLiteral("QZD2011.kvb")}));
}

TEST_F(DataUpdaterTest, CurrentFilePresentOffersOnlyQuit)
{
    touch(QStringLiteral("QZD2011.kvb"));
    touch(QStringLiteral("QZD2008.kvb"));
    // A 2011 file outweighs the 2008 one beside it: the button is hidden although an older file
    // could be brought forward.
    EXPECT_TRUE(updater()->UpdateBtn->isHidden());
    EXPECT_EQ(updater()->logText(),
              QStringLiteral("I have scanned for files to update and  found that a QZD2011.kvb "
                             "file already exists. Quit the program and check the Platewell "
                             "folder to see if this is true."));
}

TEST_F(DataUpdaterTest, NothingFound)
{
    EXPECT_TRUE(updater()->logText().isEmpty());
    updater()->UpdateBtn->click();
    updater()->UpdateBtn->click();
    // Each click appends its line to the log, and the button still works after the first.
    EXPECT_EQ(updater()->logText(),
              QStringLiteral("\r\rNothing was updated!!\r\rNothing was updated!!"));
    EXPECT_EQ(updater()->x(), 100);
}

TEST_F(DataUpdaterTest, RefusedInMultiUserMode)
{
    app().postgres = true;
    touch(QStringLiteral("QZD2010.kvb"));
    // The message has to be announced before updater() is called, since that call raises it. The
    // program then ends with code 1, where an ordinary close gives 0.
    prompts->onMessage();
    updater();
    EXPECT_EQ(prompts->quitCode, 1);
    EXPECT_TRUE(updater()->logText().isEmpty());
}

TEST_F(DataUpdaterTest, RatesAlreadyLaidOutOrUnclearAreLeftAlone)
{
    // The 2007 layout under a 2008 name makes the chain start at the 2008 step, the one that lays
    // out the rates.
    make2007(QStringLiteral("QZD2008.kvb"));
    {
        // The inner block ends this connection before the click, which has to rename the file.
        auto db = connectTo(QStringLiteral("QZD2008.kvb"));
        // The eight-row layout ends at 132, so a row with key 140 is taken as a sign of the
        // ten-row layout, whatever its value. Key 103 then keeps "old 103" instead of becoming
        // "0".
        db->execute(QStringLiteral("INSERT INTO Prefs VALUES ('140', 'x')"));
    }
    updater()->UpdateBtn->click();
    auto db = connectTo(QStringLiteral("QZD2011.kvb"));
    EXPECT_EQ(pref(*db, 103), QStringLiteral("old 103"));
    EXPECT_TRUE(updater()->logText().contains(
        QStringLiteral("\r\rIt appears that the meal prices have already been updated.")));
}

TEST_F(DataUpdaterTest, MissingKey132IsReported)
{
    make2007(QStringLiteral("QZD2008.kvb"));
    connectTo(QStringLiteral("QZD2008.kvb"))
        ->execute(QStringLiteral("DELETE FROM Prefs WHERE PNumber = '132'"));
    updater()->UpdateBtn->click();
    // Without key 132 the rates are left as they were, but the chain still goes on to 2011.
    EXPECT_TRUE(updater()->logText().contains(
        QStringLiteral("\r\rI'm not having very good luck trying to update the meal prices.")));
    EXPECT_EQ(pref(*connectTo(QStringLiteral("QZD2011.kvb")), 103), QStringLiteral("old 103"));
}

TEST_F(DataUpdaterTest, AFailedStepIsUndoneAndStopsTheChain)
{
    make2007(QStringLiteral("QZD2008.kvb"));
    // Without this table the R2 column cannot be added, so the 2008 step fails with SQLite's own
    // error text in the log.
    connectTo(QStringLiteral("QZD2008.kvb"))->execute(QStringLiteral("DROP TABLE Summaries"));
    updater()->UpdateBtn->click();
    const QString log = updater()->logText();
    EXPECT_TRUE(log.contains(QStringLiteral("\r\rno such table: Summaries"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("2008 was updated")));
    EXPECT_FALSE(log.contains(QStringLiteral("I've done my best")));

    // The file keeps its name and its content, and the copy is there.
    ASSERT_TRUE(files().contains(QStringLiteral("QZD2008.kvb")));
    EXPECT_FALSE(files().contains(QStringLiteral("QZD2011.kvb")));
    // The updater's RBData is closed first, and the file is then read through a connection of the
    // test's own.
    updater()->RBData->close();
    auto db = connectTo(QStringLiteral("QZD2008.kvb"));
    // After the new layout 110 would hold "0" and 140 would exist. Together with the Integer
    // picture ID below, this shows that no part of the step remained.
    EXPECT_EQ(pref(*db, 110), QStringLiteral("old 110"));
    EXPECT_EQ(pref(*db, 140), QStringLiteral("<0 rows>"));
    EXPECT_EQ(
        db->select(QStringLiteral("SELECT sql FROM sqlite_master WHERE name='Pictures'"))->text(0),
        QStringLiteral("CREATE TABLE Pictures(PictureID Integer, Image Blob)"));
}

} // namespace
