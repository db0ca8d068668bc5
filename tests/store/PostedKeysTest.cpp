// The keys of pending entries that left the queue: kept by every way out, dated and let go by
// the data file's own clock, never by a station's, and carried by the table text backup.

#include "store/StoreFixture.h"

#include "common/Dates.h"
#include "store/StoreTransaction.h"

#include <QDir>
#include <QFile>
#include <functional>

namespace {

const QString kKey = QStringLiteral("6f1c1d52-9a7e-4c1e-8d51-3a7c2b9e0f11");
const QString kDate = QStringLiteral("2026-03-16 11:30:00");

class PostedKeysTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        addStudent(1001, QStringLiteral("Ann"), QStringLiteral("Adams"));
        exec(QStringLiteral("INSERT INTO Students (ID, Track) VALUES (-1, 0)"));
    }
    void TearDown() override
    {
        Dates::setClock({});
        StoreFixture::TearDown();
    }

    // A register's or a deposit window's keyed entry, written as they write it.
    bool write(const QString& kind, const QString& key = kKey)
    {
        StoreTransaction entry(&db(), QStringLiteral("RegisterEntry"));
        return entry.begun() &&
               store().AddMealRecord(kind, QStringLiteral("2.75"), QStringLiteral("1001"),
                                     QStringLiteral("Adams, Ann"), 1, kDate, 7, QString(),
                                     nullptr, key) &&
               entry.commit();
    }
    qint64 rowid() { return value(QStringLiteral("SELECT rowid FROM Meal")).toLongLong(); }
    QString pending() { return value(QStringLiteral("SELECT count(*) FROM Meal")); }
    QString kept(const QString& key = kKey)
    {
        return value(QStringLiteral("SELECT PostedDate FROM PostedKeys WHERE EntryKey = ?"), {key});
    }
    QString fileToday() { return value(QStringLiteral("SELECT date('now')")); }
    // A meal or deposit run posting the listed entries, in its own transaction.
    void post(const QString& kind, const std::vector<qint64>& rowids)
    {
        const bool deposits = kind == QLatin1String("D");
        deposits ? store().SectionBeginPostDeposit() : store().SectionBeginPostMeal();
        ASSERT_TRUE(db().inTransaction());
        ASSERT_EQ(deposits ? store().DepDelete(rowids) : store().MealDeletePost(kind, rowids),
                  KVB::Removal::Done);
        prompts->onMessage(); // the run's own "posted successfully"
        ASSERT_TRUE((deposits ? store().SectionEndPostDeposit({}) : store().SectionEndPostMeal({}))
                        .committed);
    }
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = documentsDir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    bool restore(const QString& path, bool clear)
    {
        return store().RestoreTablesFromText(QStringLiteral("Meal"), path, clear) ==
               KVB::Restored::Done;
    }
};

TEST_F(PostedKeysTest, EveryWayAnEntryLeavesTheQueueKeepsItsKey)
{
    struct Case {
        const char* way;
        const char* kind;
        std::function<bool()> remove;
    };
    const Case cases[] = {
        {"the meal run", "L",
         [this] {
             post(QStringLiteral("L"), {rowid()});
             return !::testing::Test::HasFatalFailure();
         }},
        {"the deposit run", "D",
         [this] {
             post(QStringLiteral("D"), {rowid()});
             return !::testing::Test::HasFatalFailure();
         }},
        {"the register's deletion", "L",
         [this] {
             return store().DeleteMealItem(QStringLiteral("L"), QStringLiteral("1001"), kDate,
                                             7, QStringLiteral("2.75"));
         }},
        {"a deposit's deletion", "D",
         [this] { return store().DeleteDepositItem(QStringLiteral("D"), rowid()); }},
        {"clearing the lunches", "L",
         [this] { return store().MealDelete(QStringLiteral("L")); }},
        {"clearing every entry", "B", [this] { return store().MealDeleteAll(); }},
        {"the account's deletion", "L",
         [this] { return bool(store().DeleteRecord(QStringLiteral("1001"))); }},
        {"a table text restore that clears the table first", "L",
         [this] {
             return restore(writeFile(QStringLiteral("Meal_empty.txt"),
                                          "MealID\tMealType\t\\escaped\r\n\\end\t0\r\n"),
                              true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        exec(QStringLiteral("DELETE FROM Meal"));
        exec(QStringLiteral("DELETE FROM PostedKeys"));
        const QString kind = QString::fromLatin1(c.kind);
        ASSERT_TRUE(write(kind));
        ASSERT_EQ(pending(), QStringLiteral("1"));
        ASSERT_TRUE(c.remove());
        EXPECT_EQ(pending(), QStringLiteral("0"));
        EXPECT_EQ(kept(), fileToday());
        // The register that never had its answer writes the entry again: nothing is stored.
        EXPECT_TRUE(write(kind));
        EXPECT_EQ(pending(), QStringLiteral("0"));
    }
}

TEST_F(PostedKeysTest, KeysAreDatedAndLetGoByTheDataFilesClockNotTheStations)
{
    // This station's clock runs 31 days ahead of the data file's.
    Dates::setClock([] { return QDateTime::currentDateTime().addDays(31); });
    exec(QStringLiteral("INSERT INTO PostedKeys (EntryKey, PostedDate) VALUES "
                        "('old', date('now', '-31 days')), ('recent', date('now', '-29 days'))"));
    ASSERT_TRUE(write(QStringLiteral("L")));
    post(QStringLiteral("L"), {rowid()});
    // Dated by the file's today, whatever the station's says.
    EXPECT_EQ(kept(), fileToday());
    // Only age on the file's clock lets a key go: the run let the month-old one go.
    EXPECT_EQ(column(QStringLiteral("SELECT EntryKey FROM PostedKeys ORDER BY EntryKey")),
              QStringList({kKey, "recent"}));
    // Resetting the lock lets none go, whoever resets it.
    exec(QStringLiteral("UPDATE PostedKeys SET PostedDate = date('now', '-40 days') WHERE "
                        "EntryKey = 'recent'"));
    EXPECT_TRUE(store().LockReset());
    EXPECT_EQ(column(QStringLiteral("SELECT EntryKey FROM PostedKeys ORDER BY EntryKey")),
              QStringList({kKey, "recent"}));
    EXPECT_TRUE(write(QStringLiteral("L")));
    EXPECT_EQ(pending(), QStringLiteral("0"));
}

TEST_F(PostedKeysTest, TheTableTextBackupCarriesTheKeysAndOlderFilesStillRestore)
{
    ASSERT_TRUE(write(QStringLiteral("L")));
    const QString folder = documentsDir.filePath(QStringLiteral("out"));
    QDir().mkpath(folder);
    Dates::setClock([] { return QDateTime(QDate(2026, 3, 16), QTime(14, 0)); });
    ASSERT_TRUE(store().BackupTablesToText(QStringLiteral("Meal"), folder));
    const QString backup = QDir(folder).filePath(QStringLiteral("Meal_3-16-2026.txt"));
    QFile file(backup);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readLine().contains("\tEntryKey\t")) << "the header names the key";
    file.close();

    // Restored over the table, the entry is pending with its key: written again, once.
    ASSERT_TRUE(restore(backup, true));
    EXPECT_EQ(value(QStringLiteral("SELECT EntryKey FROM Meal")), kKey);
    EXPECT_TRUE(write(QStringLiteral("L")));
    EXPECT_EQ(pending(), QStringLiteral("1"));
    // Added to a table that holds the entry still, it is not put in twice.
    ASSERT_TRUE(restore(backup, false));
    EXPECT_EQ(pending(), QStringLiteral("1"));

    // A file of a build that left the key out restores as it always did; the entry it replaced
    // keeps its key, so the register's writing it again stores nothing more.
    const QString older = writeFile(
        QStringLiteral("Meal_older.txt"),
        "MealID\tMealType\tMealAmt\tMealName\tMealDate\tTransNumber\r\n"
        "1001\tL\t2.75\tAdams, Ann\t2026-03-16 11:30:00\t7\r\n");
    ASSERT_TRUE(restore(older, true));
    EXPECT_EQ(column(QStringLiteral("SELECT quote(EntryKey) FROM Meal")), QStringList({"NULL"}));
    EXPECT_TRUE(write(QStringLiteral("L")));
    EXPECT_EQ(pending(), QStringLiteral("1"));
}

} // namespace
