// A write's boxes come up once its transaction has ended: nobody reads a box while the write
// lock keeps every other station waiting. Each writer is made to fail inside the engine, with
// writes outside a transaction refused, and every box it shows is read with the transaction's
// state at that moment.

#include "StoreFixture.h"

#include "store/StoreNotices.h"
#include "store/StoreTransaction.h"

#include <QBuffer>
#include <QImage>

#include <functional>

namespace {

// Takes every box and beep, noting whether a transaction was open as it came.
class TransactionWatch : public Prompt::Responder {
public:
    // Takes the place of the current responder and remembers it; the destructor puts it back. Two
    // watches must therefore end in the reverse order of their making, which block scope sees to.
    explicit TransactionWatch(DbConnection& db) : m_db(db), m_previous(Prompt::install(this)) {}
    ~TransactionWatch() override { Prompt::install(m_previous); }

    struct Shown {
        QString text;
        // Read from the connection while the box is being shown; asked afterwards it would say
        // nothing about that moment.
        bool inTransaction = false;
    };
    std::vector<Shown> shown;

    void message(const QString& text, Prompt::Icon) override
    {
        shown.push_back({text, m_db.inTransaction()});
    }
    // A question counts as a box too: its text is recorded and the default answer lets the writer
    // go on.
    Prompt::Choice question(const Prompt::Question& q) override
    {
        shown.push_back({q.message, m_db.inTransaction()});
        return Prompt::Choice::Default;
    }
    // Recorded under a fixed text, so beeps keep their place among the boxes and the tests can
    // tell them apart.
    void beep() override { shown.push_back({QStringLiteral("(beep)"), m_db.inTransaction()}); }
    QString saveFile(const Prompt::FileRequest&) override { return unexpected(); }
    QString openFile(const Prompt::FileRequest&) override { return unexpected(); }
    QString chooseFolder(const Prompt::FileRequest&) override { return unexpected(); }
    // unexpected() returns an empty text, so this gives false, as if the dialog had been
    // cancelled. The failure is recorded and the writer still runs to its end.
    bool pageSetup(QPrinter*) override { return !unexpected().isEmpty(); }
    bool printDialog(QPrinter*) override { return !unexpected().isEmpty(); }
    void openUrl(const QUrl&) override { unexpected(); }
    void quit(int) override {}
    int runModal(QDialog*) override { return unexpected().isEmpty() ? 0 : 1; }

private:
    // ADD_FAILURE marks the test as failed without leaving the function, so a default answer can
    // still be returned to the writer.
    QString unexpected()
    {
        ADD_FAILURE() << "a writer asked for something other than a box";
        return {};
    }
    DbConnection& m_db;
    Prompt::Responder* m_previous;
};

// The entries of kWriters are plain lambdas outside the class, so the fixture's helpers they call
// have to be made public here.
class HeldNoticesTest : public StoreFixture {
public:
    // The fixture's short ways, for the table's entries.
    using StoreFixture::addFamily;
    using StoreFixture::addHistory;
    using StoreFixture::addStudent;
    using StoreFixture::exec;

    // Installs a trigger that refuses the event on the table. Its name is always refuse, which
    // lets the loop over the writers drop it without knowing which writer set it. The default
    // condition 1 holds for every row; a narrower one lets some rows through.
    void fail(const char* event, const char* table, const char* when = "1")
    {
        failOn(QStringLiteral("refuse"), QString::fromLatin1(event), QString::fromLatin1(table),
               QString::fromLatin1(when));
    }

protected:
    void TearDown() override
    {
        // The switch is static and outlives the test, so it is cleared here as well, before the
        // fixture's own clean-up, in case a test ended while it was on.
        DbConnection::refuseWritesAlone(false);
        StoreFixture::TearDown();
    }
};

// A real 2 by 2 picture encoded in memory, so AddImage gets valid PNG data and the refused insert
// is what makes it fail.
QByteArray png()
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(qRgb(9, 9, 9));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

struct Writer {
    const char* name;
    // Puts in the rows the writer works on and makes one of its statements fail.
    std::function<void(HeldNoticesTest&)> arrange;
    // Calls the store and drops any result: only the boxes and the transaction's state are judged.
    std::function<void(KVB&)> act;
};

// One entry for each writer. A new writer needs rows that make it reach the refused statement;
// otherwise it succeeds, shows nothing and the test stops at its entry.
const Writer kWriters[] = {
    {"DeleteRecord",
     [](HeldNoticesTest& t) {
         // The account is in a family and has a pending entry, so the deletion has several tables
         // to deal with when Meal refuses.
         t.addFamily(7, QStringLiteral("2:101:102:"));
         t.addStudent(102, QStringLiteral("Bo"), QStringLiteral("Lee"), {}, QStringLiteral("0"), 7);
         t.exec(QStringLiteral("Insert into Meal (MealID) values ('102')"));
         App().FamID = QStringLiteral("7");
         t.fail("DELETE", "Meal");
     },
     [](KVB& s) { s.DeleteRecord(QStringLiteral("102")); }},
    {"MoveMoney",
     [](HeldNoticesTest& t) {
         // One member has 10 and the other owes 10, which gives MoveMoney something to move within
         // the family.
         t.addStudent(1, QStringLiteral("Ann"), QStringLiteral("Lee"), {}, QStringLiteral("10"));
         t.addStudent(2, QStringLiteral("Bo"), QStringLiteral("Lee"), {}, QStringLiteral("-10"));
         t.addFamily(10, QStringLiteral("2:1:2"));
         // Only the entry for account 2 is refused, so one for account 1 can already be written
         // when the failure comes.
         t.fail("INSERT", "Meal", "NEW.MealID = '2'");
     },
     [](KVB& s) { s.MoveMoney(); }},
    {"AddImage", [](HeldNoticesTest& t) { t.fail("INSERT", "Pictures"); },
     [](KVB& s) { s.AddImage(QStringLiteral("17"), png()); }},
    {"DBSaveLetter",
     [](HeldNoticesTest& t) {
         // A letter with the same subject is there already, so this is the saving of a changed
         // letter, refused at its insert.
         t.exec(QStringLiteral("Insert into Letters (ID, Subject, Letter) values "
                               "(1, 'Welcome', 'old body')"));
         App().subject = QStringLiteral("Welcome");
         App().Letter = QStringLiteral("new body");
         t.fail("INSERT", "Letters");
     },
     [](KVB& s) { s.DBSaveLetter(QStringLiteral("1")); }},
    {"PerfAdd", [](HeldNoticesTest& t) { t.fail("INSERT", "Prefs"); },
     [](KVB& s) { s.PerfAdd(QStringLiteral("2000"), QStringLiteral("maps")); }},
    {"UPdateStatus",
     [](HeldNoticesTest& t) {
         t.addStudent(401, QStringLiteral("Kid"), QStringLiteral("Lee"));
         // The change of status also writes a history row, and that insert is the one refused.
         t.fail("INSERT", "History");
     },
     [](KVB& s) {
         s.UPdateStatus(QStringLiteral("401"), QStringLiteral("P2"), QStringLiteral("Lee, Kid"));
     }},
    {"syncronizeFamilyID",
     [](HeldNoticesTest& t) {
         // Two families to re-index, of which only the second has its list refused.
         t.addFamily(7, QStringLiteral("1:101:"));
         t.addFamily(8, QStringLiteral("2:102:999:"));
         t.addStudent(101, QStringLiteral("A"), QStringLiteral("B"), {}, QStringLiteral("0"), 5);
         t.addStudent(102, QStringLiteral("A"), QStringLiteral("B"), {}, QStringLiteral("0"), 6);
         t.fail("UPDATE OF Students", "Families", "NEW.FamilyID = 8");
     },
     [](KVB& s) { s.syncronizeFamilyID(); }},
    {"FourDigitPhonePINStudent",
     [](HeldNoticesTest& t) {
         t.addStudent(17, QStringLiteral("Ann"), QStringLiteral("Lee"));
         t.fail("UPDATE OF Pin", "Students");
     },
     [](KVB& s) { s.FourDigitPhonePINStudent(QStringLiteral("17"), QStringLiteral("5555")); }},
    {"FixHistory",
     [](HeldNoticesTest& t) {
         // Both dates have slashes, which gives FixHistory a row to rewrite; a row that is already
         // dashed would not be updated and could not fail.
         t.addHistory(5, QStringLiteral("L"), QStringLiteral("2.50"), QStringLiteral("9/1/2021"),
                      QStringLiteral("9/1/2021"));
         t.fail("UPDATE", "History");
     },
     [](KVB& s) { s.FixHistory(); }},
    {"ChangeAccountID",
     [](HeldNoticesTest& t) {
         t.addStudent(5, QStringLiteral("Ann"), QStringLiteral("Lee"));
         // The history has to follow the account to its new number, so one row is needed for the
         // refused update to be reached.
         t.addHistory(5, QStringLiteral("L"), QStringLiteral("2.50"), QStringLiteral("2021-09-01"));
         t.fail("UPDATE", "History");
     },
     [](KVB& s) { s.ChangeAccountID(QStringLiteral("5"), QStringLiteral("6")); }},
    {"AddHistoryRecord", [](HeldNoticesTest& t) { t.fail("INSERT", "History"); },
     [](KVB& s) {
         s.AddHistoryRecord(QStringLiteral("5"), QStringLiteral("Lee, Ann"), QStringLiteral("L"),
                            QStringLiteral("2.50"), QStringLiteral("0"), QString(), QString(),
                            QString(), 0, QStringLiteral("F"));
     }},
    {"GradeSave",
     [](HeldNoticesTest& t) {
         t.addStudent(5, QStringLiteral("Ann"), QStringLiteral("Lee"));
         t.fail("UPDATE", "Students");
     },
     [](KVB& s) { s.GradeSave(QStringLiteral("5"), QStringLiteral("4")); }},
    {"ChangeTeacher",
     [](HeldNoticesTest& t) {
         t.addStudent(5, QStringLiteral("Ann"), QStringLiteral("Lee"));
         t.fail("UPDATE", "Students");
     },
     [](KVB& s) { s.ChangeTeacher(QStringLiteral("5"), QStringLiteral("Ms. Park")); }},
    {"MealDeleteAll",
     [](HeldNoticesTest& t) {
         // A SQLite row trigger fires only for rows that are there: deleting from an empty table
         // would succeed and show no box.
         t.exec(QStringLiteral("Insert into Meal (MealID, EntryKey) values ('5', 'k5')"));
         t.fail("DELETE", "Meal");
     },
     [](KVB& s) { s.MealDeleteAll(); }},
    {"DepBulk", [](HeldNoticesTest& t) { t.fail("INSERT", "Meal"); },
     [](KVB& s) {
         s.DepBulk(QStringLiteral("5"), QStringLiteral("10.00"), QStringLiteral("Lee, Ann"));
     }},
    {"FamilyDelete",
     [](HeldNoticesTest& t) {
         // The delete needs a row here as well, or the trigger would never fire.
         t.addFamily(7, QStringLiteral("0:"));
         t.fail("DELETE", "Families");
     },
     [](KVB& s) { s.FamilyDelete(QStringLiteral("7")); }},
    // A data file of this version has no table for the code: its write fails.
    {"WriteCode", [](HeldNoticesTest&) {}, [](KVB& s) { s.WriteCode(QStringLiteral("1234")); }},
    {"ChangeSummaryDate",
     [](HeldNoticesTest& t) {
         // The slashed date gives ChangeSummaryDate a row to change.
         t.exec(QStringLiteral("Insert into Summaries (Type, Date) values ('L', '9/1/21')"));
         t.fail("UPDATE", "Summaries");
     },
     [](KVB& s) { s.ChangeSummaryDate(); }},
};

TEST_F(HeldNoticesTest, EachWriterShowsItsBoxesOnceTheTransactionEndedAndEachOnce)
{
    for (const Writer& writer : kWriters) {
        // Adds the writer's name to each failure below, which would otherwise all point at the
        // same lines.
        SCOPED_TRACE(writer.name);
        // Every writer starts on empty tables.
        exec(QStringLiteral("DROP TRIGGER IF EXISTS refuse"));
        // The trigger had to be dropped first: one left by the previous writer could refuse these
        // very deletes.
        for (const char* table : {"Students", "Families", "Meal", "History", "Pictures", "Letters",
                                  "Prefs", "Summaries", "PostedKeys"})
            exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        writer.arrange(*this);
        // Declared outside the block because the boxes are checked after the watch has gone and
        // the fixture's responder is back.
        std::vector<TransactionWatch::Shown> shown;
        {
            TransactionWatch watch(db());
            // Switched on only around the writer. The rows put in by arrange are written outside a
            // transaction and would be refused.
            DbConnection::refuseWritesAlone(true);
            writer.act(store());
            DbConnection::refuseWritesAlone(false);
            shown = watch.shown;
        }
        // A failed writer must not leave its transaction open, or it would keep the lock and spoil
        // the next entry.
        EXPECT_FALSE(db().inTransaction());
        // Ends the whole test, not just this entry, so the writers after a silent one are not
        // tried.
        ASSERT_FALSE(shown.empty()) << "the failure was not said";
        QStringList texts;
        for (const auto& box : shown) {
            EXPECT_FALSE(box.inTransaction) << box.text.toStdString();
            if (box.text != QLatin1String("(beep)")) {
                // Beeps may repeat, but a text may come once only: a failure must not be told by
                // both the inner and the outer step.
                EXPECT_FALSE(texts.contains(box.text)) << "said twice: " << box.text.toStdString();
                texts << box.text;
            }
        }
    }
}

// What the store says inside a transaction of its own is told after it ends, in order; a
// transaction nested in it holds nothing of its own, and what is said outside is told at once.
TEST_F(HeldNoticesTest, NoticesWaitForTheTopTransactionAndKeepTheirOrder)
{
    TransactionWatch watch(db());
    {
        StoreTransaction outer(&db(), QStringLiteral("Outer"));
        ASSERT_TRUE(outer.begun());
        StoreNotices::message(QStringLiteral("first"));
        {
            StoreTransaction inner(&db(), QStringLiteral("Inner"));
            StoreNotices::beep();
            StoreNotices::message(QStringLiteral("second"));
            ASSERT_TRUE(inner.commit());
        }
        // The inner commit released nothing: the beep and both messages still wait for the outer
        // transaction.
        EXPECT_TRUE(watch.shown.empty());
        ASSERT_TRUE(outer.commit());
        // The commit itself tells them, not the destructor: outer still exists at this point.
        ASSERT_EQ(watch.shown.size(), 3u);
        // The object is in scope but its transaction is over, so this is told at once.
        StoreNotices::message(QStringLiteral("after"));
    }
    // Still four after the block: the destructor of a committed transaction repeats nothing.
    ASSERT_EQ(watch.shown.size(), 4u);
    QStringList order;
    for (const auto& box : watch.shown) {
        order << box.text;
        EXPECT_FALSE(box.inTransaction);
    }
    EXPECT_EQ(order, QStringList({"first", "(beep)", "second", "after"}));

    // Rolled back, a transaction tells what it held as well, once.
    watch.shown.clear();
    {
        // Never committed, so the end of the block rolls it back, and the held message comes only
        // after that.
        StoreTransaction undone(&db(), QStringLiteral("Undone"));
        StoreNotices::message(QStringLiteral("failed"));
    }
    // Must stop here on an empty list, since front() needs an element.
    ASSERT_EQ(watch.shown.size(), 1u);
    EXPECT_EQ(watch.shown.front().text, QStringLiteral("failed"));
    EXPECT_FALSE(watch.shown.front().inTransaction);
}

} // namespace
