// The year-end clearing on a seeded data file: what each option string clears and writes, the
// cut-off days, the carry-over rows, and the failures that must leave the data as it was.

#include "store/StoreFixture.h"

#include "common/Dates.h"
#include "common/Progress.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <functional>

namespace {

class YearEndTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        store().UpdateTables();
        app().SetExternals();
        Dates::setClock([] { return QDateTime(QDate(2026, 6, 30), QTime(16, 0)); });
        seed();
    }
    void seed()
    {
        for (const char* table : {"Students", "Families", "History", "Summaries"})
            exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        exec(QStringLiteral("INSERT INTO Students (ID, Status, Track, Balance, Lunches, Milks, "
                            "Deposit_Total, Last_Deposit_Date) VALUES (1, 'p1', 1, -12.5, 40, "
                            "3, 25, '2026-05-01'), (2, '', 1, 7, 2, 0, 0, '')"));
        addFamily(9, "1");
        exec(QStringLiteral("UPDATE Families SET Dep_Total = '80'"));
        addHistory(1, "L", "2.75", "2026-06-14 11:00:00");
        addHistory(1, "L", "2.75", "2026-06-15 11:00:00"); // on the cut-off day: stays
        addHistory(2, "D", "10.00", "2026-06-16 09:00:00");
        for (const char* date : {"2026-06-14 11:00:00", "2026-06-15", "2026-06-15 11:00:00"})
            exec(QStringLiteral("INSERT INTO Summaries (Type, Date, Track) VALUES ('L', ?, 0)"),
                 {QLatin1String(date)});
    }

    KVB::YearClearEnd clear(const char* options)
    {
        return store().YearClear(QLatin1String(options), QStringLiteral("2026-06-15"),
                                 QStringLiteral("2026-06-15"));
    }
    QStringList students()
    {
        return column(QStringLiteral("SELECT ID || ':' || Balance || ':' || Lunches || ':' || "
                                     "Deposit_Total || ':' || Last_Deposit_Date FROM Students "
                                     "ORDER BY ID"));
    }
    QStringList carryOver()
    {
        return column(QStringLiteral(
            "SELECT HistoryID || ':' || Amount || ':' || Balance || ':' || MealDate || ':' || "
            "ifnull(Eligibility, '') FROM History WHERE Trans = 'Year End Balance' ORDER BY "
            "rowid"));
    }
};

TEST_F(YearEndTest, EachOptionStringClearsWhatItsDigitsSay)
{
    const struct {
        const char* options;
        bool family;
        QStringList students;
        QString familyRow; // Dep_Total:Family_Amt
        int history;       // History rows left besides carry-overs
        int summaries;
        QStringList carried;
    } cases[] = {
        {"", false, {"1:-12.5:40:25.0:2026-05-01", "2:7.0:2:0.0:"}, "80:10.0", 3, 3, {}},
        {"1", false, {"1:-12.5:0:0.0: ", "2:7.0:0:0.0: "}, "80:10.0", 3, 3, {}},
        {"34", true, {"1:-12.5:40:25.0:2026-05-01", "2:7.0:2:0.0:"}, "0:0.0", 3, 3, {}},
        // Only rows before the cut-off day go; one dated exactly the day goes too.
        {"56", false, {"1:-12.5:40:25.0:2026-05-01", "2:7.0:2:0.0:"}, "80:10.0", 2, 1, {}},
        {"7",
         false,
         {"1:-12.5:40:25.0:2026-05-01", "2:7.0:2:0.0:"},
         "80:10.0",
         3,
         3,
         {"1:-12.50:-12.50:2026-06-30:P", "2:7.00:7.00:2026-06-30:"}},
        {"7",
         true,
         {"1:-12.5:40:25.0:2026-05-01", "2:7.0:2:0.0:"},
         "80:10.0",
         3,
         3,
         {"1:-12.50:-12.50:2026-06-30:P", "2:7.00:7.00:2026-06-30:", "9:10.00:10.00:2026-06-30:"}},
        // Balances cleared first carry over as zero; carry-overs outlive the history clearing.
        {"257",
         false,
         {"1:0.0:40:25.0:2026-05-01", "2:0.0:2:0.0:"},
         "80:10.0",
         2,
         3,
         {"1:.00:.00:2026-06-30:P", "2:.00:.00:2026-06-30:"}},
    };
    for (const auto& c : cases) {
        seed();
        app().FamilyBalance = c.family;
        EXPECT_EQ(clear(c.options), KVB::YearClearEnd::Done) << c.options;
        EXPECT_EQ(students(), c.students) << c.options;
        EXPECT_EQ(value(QStringLiteral("SELECT Dep_Total || ':' || Family_Amt FROM Families")),
                  c.familyRow)
            << c.options;
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM History WHERE Trans <> 'Year End "
                                       "Balance'")),
                  QString::number(c.history))
            << c.options;
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Summaries")),
                  QString::number(c.summaries))
            << c.options;
        EXPECT_EQ(carryOver(), c.carried) << c.options;
        EXPECT_EQ(value(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    }
}

TEST_F(YearEndTest, AFailureOrAHeldLockLeavesEverythingAsItWas)
{
    const QStringList before = students();
    const auto unchanged = [&] {
        EXPECT_EQ(students(), before);
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM History")), QStringLiteral("3"));
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Summaries")), QStringLiteral("3"));
    };
    // The second carry-over row is refused: the counters, balances and history stay.
    failOn(QStringLiteral("full"), QStringLiteral("INSERT"), QStringLiteral("History"),
           QStringLiteral("CAST(NEW.HistoryID AS TEXT) = '2'"));
    // One box, once the clearing is undone: what was not done, then the engine's words.
    prompts->onMessage(std::nullopt, [this] { EXPECT_FALSE(db().inTransaction()); });
    EXPECT_EQ(clear("12567"), KVB::YearClearEnd::Failed);
    ASSERT_EQ(prompts->messages.size(), 1);
    EXPECT_TRUE(prompts->messages.at(0).startsWith(
        QStringLiteral("The year-end clearing was stopped. Nothing was cleared.\r\r"
                       "there is an error in :")));
    unchanged();
    exec(QStringLiteral("DROP TRIGGER full"));

    // Multi-user: a report posting holds the lock; the clearing waits for it, and frees the
    // lock it takes.
    app().postgres = true;
    holdPostingLock();
    prompts->onMessage(QStringLiteral("A meal or deposit report is being posted right now. "
                                      "Nothing was changed. Try again when the report has "
                                      "finished."));
    EXPECT_EQ(clear("12"), KVB::YearClearEnd::Failed);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Students WHERE Balance = 0")),
              QStringLiteral("0"));
    exec(QStringLiteral("UPDATE Students SET Track = 0 WHERE ID = -1"));
    EXPECT_EQ(clear("2"), KVB::YearClearEnd::Done);
    EXPECT_EQ(value(QStringLiteral("SELECT Track FROM Students WHERE ID = -1")),
              QStringLiteral("0"));
}

// Multi-user: the clearing takes the posting lock inside its own transaction and lets it go
// before it commits. While it clears, the lock that stands (what another station reads, and what
// a station lost at that moment leaves) is free; a report holding it still refuses the clearing.
TEST_F(YearEndTest, ThePostingLockIsTakenInsideTheClearingsOwnTransaction)
{
    app().postgres = true;
    exec(QStringLiteral("INSERT INTO Students (ID, Track) VALUES (-1, 0)"));
    const auto other = connectTo(QStringLiteral("QZD2011.kvb"));
    QStringList seen;
    // Each option's progress title is set as the clearing reaches it.
    struct Watch : QObject {
        std::function<void()> titled;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::WindowTitleChange)
                titled();
            return false;
        }
    } watch;
    watch.titled = [&] {
        const auto rows = other->select(QStringLiteral("SELECT Track FROM Students WHERE ID = -1"));
        seen << (rows ? rows->text(0) : QStringLiteral("unreadable"));
    };
    ::Progress::instance()->installEventFilter(&watch);
    EXPECT_EQ(clear("12"), KVB::YearClearEnd::Done);
    ::Progress::instance()->removeEventFilter(&watch);
    EXPECT_EQ(seen, QStringList({"0", "0"}));
    EXPECT_EQ(value(QStringLiteral("SELECT Track FROM Students WHERE ID = -1")),
              QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Students WHERE ID > 0 AND Balance = 0")),
              QStringLiteral("2"));
}

TEST_F(YearEndTest, TheExternalsFolderGoesAfterTheDataAndEndsTheProgram)
{
    const QString externals = app().ExternalsLocation;
    QFile saved(externals + QStringLiteral("Lunch/2026-06-01 11_00_00.txt"));
    ASSERT_TRUE(saved.open(QIODevice::WriteOnly));
    saved.close();
    prompts->onMessage(QStringLiteral("The DEZozurodev folder was deleted successfully! The "
                                      "program will now shut down. On restart, an empty "
                                      "externals folder will be created."));
    EXPECT_EQ(clear("28"), KVB::YearClearEnd::Quit);
    EXPECT_FALSE(QDir(externals).exists());
    // The window that asked for the clearing ends the program, not the store.
    EXPECT_FALSE(prompts->quitCode);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Students WHERE Balance = 0")),
              QStringLiteral("2"));
}

} // namespace
