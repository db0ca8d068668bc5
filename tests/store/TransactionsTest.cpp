// The error report, named posting transactions, the posting lock and the write test.

#include "store/SqliteConnection.h"
#include "support/FlakyConnection.h"
#include "support/PlatewellTest.h"

#include <QRegularExpression>

namespace {

class StoreTest : public PlatewellTest {
protected:
    void SetUp() override
    {
        PlatewellTest::SetUp();
        createDataFile();
        openStore();
    }
    qint64 count(const QString& sql)
    {
        auto rows = connectTo(QStringLiteral("QZD2011.kvb"))->select(sql);
        return rows ? rows->field(0).toLongLong() : -1;
    }
};

TEST_F(StoreTest, ErrorReportShowsOnlyAfterAFailure)
{
    store().RBData->execute(QStringLiteral("SELECT 1"));
    store().CheckError(QStringLiteral("quiet"), 1);
    EXPECT_FALSE(store().CheckError1(QStringLiteral("quiet"), 1));
    EXPECT_FALSE(store().CheckDatabaseError(QStringLiteral("quiet")));

    store().RBData->execute(QStringLiteral("SELECT * FROM NoSuchTable"));
    prompts
        ->onMessage(QStringLiteral("there is an error in :GetThing\rerror number: 1\r"
                                   "location: -4\rMessage: no such table: NoSuchTable"))
        .onMessage(QStringLiteral("Error: Restore\rError: 1\rno such table: NoSuchTable"));
    store().CheckError(QStringLiteral("GetThing"), -4);
    // The failure stands until the next statement, but it is said once: a second check finds
    // it and says nothing.
    EXPECT_TRUE(store().CheckError1(QString(), 0));
    EXPECT_EQ(prompts->messages.size(), 1);
    EXPECT_TRUE(store().CheckDatabaseError(QStringLiteral("Restore")));
}

TEST_F(StoreTest, SaveDateIsNineteenCharacters)
{
    const QString when = store().SaveDate();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                    .match(when)
                    .hasMatch())
        << when.toStdString();
}

TEST_F(StoreTest, NamedTransactionsCommitAndRollBack)
{
    store().SectionBeginPostMeal();
    store().RBData->execute(QStringLiteral("INSERT INTO Meal (MealID) VALUES ('1')"));
    prompts->onMessage(QStringLiteral("The Meal Report was posted successfully."));
    store().SectionEndPostMeal();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Meal")), 1);

    // The names are only words: a deposit rollback undoes a meal begin.
    store().SectionBeginPostMeal();
    store().RBData->execute(QStringLiteral("INSERT INTO Meal (MealID) VALUES ('2')"));
    store().SectionRollBackPostDeposit();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Meal")), 1);

    // Nothing open: the rollback reports through the four-line message.
    prompts->onMessage(QStringLiteral("there is an error in :Error on Rollback\rerror number: 1\r"
                                      "location: 3\rMessage: cannot rollback - no transaction "
                                      "is active"));
    store().SectionRollBackPostMeal();

    // An end that fails reports the failure with what happened; with nothing open there is
    // nothing to roll back.
    prompts->onMessage();
    store().SectionEndPostDeposit();
    EXPECT_TRUE(prompts->messages.last().startsWith(
        QStringLiteral("The deposit report was not posted.\r\rWhat happened: the database "
                       "refused to store the run (error 1: ")));

    store().SectionBeginPostDeposit();
    store().RBData->execute(QStringLiteral("INSERT INTO Meal (MealID) VALUES ('3')"));
    store().SectionEnd();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Meal")), 2);
}

// A commit the engine refuses and undoes says that the run was not posted, then what happened
// and what to check; one the engine rolled back itself (a full disk) brings no rollback error.
TEST_F(StoreTest, ARefusedCommitSaysWhatHappenedAndWhatToCheck)
{
    // Undone, the run says so plainly before what happened.
    const QString mealText = QStringLiteral("The Meal Report was not posted.");
    const QString depositText = QStringLiteral("The deposit report was not posted.");
    FlakyConnection* server = FlakyConnection::installIn(store());
    struct Case {
        const char* name;
        bool meal;
        bool multiUser;
        qint64 code;
        const char* engine;
        const char* said;
    };
    const Case cases[] = {
        {"meal, server's disk full", true, true, 13, "database or disk is full",
         "What happened: the disk that holds the database is full (the database server's disk) "
         "(error 13: database or disk is full), so the run was undone and nothing of it was "
         "posted. What to check: make room on that disk (your Platewell administrator does "
         "this on the database server), then run the report again."},
        {"deposit, disk full", false, false, 13, "database or disk is full",
         "What happened: the disk that holds the database is full (error 13: database or disk "
         "is full), so the run was undone and nothing of it was posted. What to check: make "
         "room on that disk, then run the report again."},
        {"meal, I/O error", true, true, 10, "disk I/O error",
         "What happened: the database refused to store the run (error 10: disk I/O error), so the "
         "run was undone and nothing of it was posted. What to check: run the "
         "report again; if it is refused again, give this message to your Platewell "
         "administrator."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app().postgres = c.multiUser;
        const QString end = c.meal ? QStringLiteral("End Transaction PostMeal")
                                   : QStringLiteral("End Transaction PostDeposit");
        server->refuseAt(end, c.code, QLatin1String(c.engine), true);
        if (c.meal)
            store().SectionBeginPostMeal();
        else
            store().SectionBeginPostDeposit();
        store().RBData->execute(QStringLiteral("INSERT INTO Meal (MealID) VALUES ('9')"));
        prompts->messages.clear();
        prompts->onMessage((c.meal ? mealText : depositText) + QStringLiteral("\r\r") +
                           QLatin1String(c.said));
        if (c.meal)
            store().SectionEndPostMeal();
        else
            store().SectionEndPostDeposit();
        EXPECT_EQ(prompts->messages.size(), 1);
        EXPECT_FALSE(store().RBData->inTransaction());
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Meal")), 0);
    }
    app().postgres = false;
}

TEST_F(StoreTest, LockInSingleUserModeIsAlwaysFree)
{
    app().postgres = false;
    EXPECT_FALSE(store().LockCheck());
    EXPECT_TRUE(store().LockSet());
    EXPECT_TRUE(store().LockReset());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Students")), 0);
}

TEST_F(StoreTest, LockIsTakenByOneStationOnly)
{
    app().postgres = true;
    app().ID = QStringLiteral("55");
    app().Track = QStringLiteral("3");
    // A second station on the same data.
    KVB other;
    auto otherConnection = std::make_unique<SqliteConnection>();
    ASSERT_TRUE(otherConnection->open(programFile(QStringLiteral("QZD2011.kvb"))));
    other.RBData = std::move(otherConnection);

    // A missing lock row is made free, without touching the current student.
    EXPECT_FALSE(store().LockCheck());
    EXPECT_EQ(app().ID, QStringLiteral("55"));
    EXPECT_EQ(app().Track, QStringLiteral("3"));
    EXPECT_EQ(count(QStringLiteral("SELECT Track FROM Students WHERE ID = -1")), 0);

    EXPECT_TRUE(store().LockSet());
    EXPECT_TRUE(other.LockCheck());
    EXPECT_FALSE(other.LockSet()); // already taken: the second station must not post
    EXPECT_TRUE(other.LockReset());
    EXPECT_FALSE(store().LockCheck());
    EXPECT_TRUE(other.LockSet());
    EXPECT_FALSE(store().LockSet());

    // Any value but -1 reads as free.
    for (const char* value : {"0", "''", "5", "NULL"}) {
        store().RBData->execute(QStringLiteral("UPDATE Students SET Track = %1 WHERE ID = -1")
                                    .arg(QLatin1String(value)));
        EXPECT_FALSE(store().LockCheck()) << value;
    }
}

TEST_F(StoreTest, LockCheckWithoutStudentsTableSaysSoAndReadsFree)
{
    app().postgres = true;
    store().RBData->execute(QStringLiteral("DROP TABLE Students"));
    prompts->onMessage(QStringLiteral("The database check routine failed. Please report to "
                                      "Ostrel. Let the tech know exactly what process you were "
                                      "trying to preform."));
    EXPECT_FALSE(store().LockCheck());
    // The lock's failure is the caller's to say, in its words, the database's after them.
    EXPECT_FALSE(store().LockSet());
    EXPECT_EQ(store().lockFailureWords(),
              QStringLiteral("The database answered: no such table: Students"));
}

TEST_F(StoreTest, WriteTestLeavesOneRow)
{
    store().RBData->execute(QStringLiteral("INSERT INTO ParentCheck (Who) VALUES ('x')"));
    EXPECT_TRUE(store().CheckWriteData());
    EXPECT_TRUE(store().CheckWriteData());
    auto rows = connectTo(QStringLiteral("QZD2011.kvb"))
                    ->select(QStringLiteral("SELECT Date, Who, Location FROM ParentCheck"));
    ASSERT_EQ(rows->rowCount(), 1);
    EXPECT_EQ(rows->text(1), QStringLiteral("test"));
    EXPECT_TRUE(rows->field(0).isNull());
}

TEST_F(StoreTest, WriteTestFailsWhenTheStoreRefusesWrites)
{
    store().RBData->execute(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON ParentCheck BEGIN "
                       "SELECT RAISE(ABORT, 'attempt to write a readonly database'); END"));
    EXPECT_FALSE(store().CheckWriteData());

    // The test shows nothing itself: the database's words go to its caller, which says them
    // after its own.
    store().RBData->execute(QStringLiteral("DROP TABLE ParentCheck"));
    QString why;
    EXPECT_FALSE(store().CheckWriteData(&why));
    EXPECT_EQ(why, QStringLiteral("no such table: ParentCheck"));
    EXPECT_TRUE(prompts->messages.isEmpty());
}

TEST_F(StoreTest, CodeTableKeepsOneRow)
{
    store().CreateCode();
    store().RBData->execute(QStringLiteral("INSERT INTO Code VALUES ('a')"));
    store().RBData->execute(QStringLiteral("INSERT INTO Code VALUES ('b')"));
    store().WriteCode(QStringLiteral("it's"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Code")), 1);
    EXPECT_EQ(store().GetCode(), QStringLiteral("it's"));
}

TEST_F(StoreTest, OneCallRunsOneStatement)
{
    EXPECT_FALSE(store().RBData->execute(QStringLiteral("DELETE FROM Meal; DROP TABLE Students")));
    EXPECT_TRUE(store().RBData->error());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name='Students'")), 1);
    // Nor a tail that is not SQL at all: the first statement does not run either.
    EXPECT_FALSE(
        store().RBData->execute(QStringLiteral("INSERT INTO Meal (MealID) VALUES ('x'); not sql")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Meal WHERE MealID = 'x'")), 0);
    // A trailing semicolon or comment is still one statement.
    EXPECT_TRUE(store().RBData->execute(QStringLiteral("DELETE FROM Meal; -- all")));
    EXPECT_TRUE(store().RBData->execute(QStringLiteral("DELETE FROM Meal; /* all */ ;")));
}

// Prepared statements are kept for reuse: a query run again from inside its own row handler,
// a cache filled up while a statement is out, or a statement that failed must never give a
// call a statement another call is still stepping, nor a value bound for another call.
TEST_F(StoreTest, KeptStatementsServeOneCallAtATime)
{
    SqliteConnection db;
    ASSERT_TRUE(db.open(programDir.filePath(QStringLiteral("cache.db")),
                        SqliteConnection::Mode::CreateIfMissing));
    ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE T (n INTEGER, label TEXT UNIQUE)")));
    const QString insert = QStringLiteral("INSERT INTO T (n, label) VALUES (?, ?)");
    for (int n = 1; n <= 3; ++n)
        ASSERT_TRUE(db.execute(insert, {n, QStringLiteral("row ") + QString::number(n)}));
    // A failed run of a kept text leaves that text usable.
    EXPECT_FALSE(db.execute(insert, {9, QStringLiteral("row 1")}));
    EXPECT_TRUE(db.execute(insert, {4, QStringLiteral("row 4")}));

    const QString byOrder = QStringLiteral("SELECT n, label FROM T ORDER BY n");
    QStringList outer, inner;
    ASSERT_TRUE(db.selectEach(byOrder, {}, [&](const DbConnection::Row& row) {
        outer << row.text(1);
        const auto again = db.select(byOrder);
        ASSERT_TRUE(again);
        inner << QString::number(again->rowCount());
        // More texts than are kept: the statement stepping here must stay as it is.
        for (int k = 0; k < 80; ++k) {
            const auto one =
                db.select(QStringLiteral("SELECT label || ? FROM T WHERE n = %1 + 0 * %2")
                              .arg(row.text(0))
                              .arg(k),
                          {QString::number(k)});
            ASSERT_TRUE(one);
            ASSERT_EQ(one->text(0), row.text(1) + QString::number(k));
        }
    }));
    EXPECT_EQ(outer, QStringList({QStringLiteral("row 1"), QStringLiteral("row 2"),
                                  QStringLiteral("row 3"), QStringLiteral("row 4")}));
    EXPECT_EQ(inner, QStringList(4, QStringLiteral("4")));
    const auto last = db.select(byOrder);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->rowCount(), 4);
}

TEST_F(StoreTest, VacuumReportsItsFailure)
{
    store().VAC();
    store().SectionBeginPostMeal();
    prompts->onMessage(QStringLiteral("there is an error in :Error on Vacuum\rerror number: 1\r"
                                      "location: 3\rMessage: cannot VACUUM from within a "
                                      "transaction"));
    store().VAC();
    store().SectionRollBackPostMeal();
}

} // namespace
