// The register under load, on a data file of 50,000 students and 1,000,000 history rows: the
// look-up of an account (its day counter and its pending sums), a scan handled by an offscreen
// register from the entry field to the screen at 500, 5,000 and 50,000 queued entries, and one
// key typed into the register's student search; each beside its bound, measured in turn.

#include "BenchData.h"
#include "LunchRegister.h"

#include "common/Dates.h"
#include "common/RegisterControls.h"
#include "common/SortableListbox.h"
#include "register/Lunch.h"
#include "store/StationMemory.h"

#include <QApplication>
#include <QDir>
#include <QUuid>

#include <fcntl.h>
#include <unistd.h>

using namespace bench;

namespace {

// ---- The register look-up --------------------------------------------------------------------

constexpr int kLookups = 500; // a pass

// The day counter a look-up writes, made from the stored one as the register makes it: the day
// of the month, the breakfasts, lunches and snacks counted that day (the lunch one more), then
// the whole date, without which a counter of the same day of another month would count on.
std::string nextCounter(const char* stored, const QDate& date)
{
    const QStringList fields = QString::fromUtf8(stored ? stored : "").split(QLatin1Char(':'));
    const QString day = QString::number(date.day());
    const QString whole = Dates::sqlDate(date);
    const QString dated = fields.value(4);
    const bool today = fields.value(0) == day && (dated.isEmpty() || dated == whole);
    const QString lunches = QString::number((today ? fields.value(2).toLongLong() : 0) + 1);
    return (day + QLatin1Char(':') + (today ? fields.value(1) : QString()) + QLatin1Char(':') +
            lunches + QLatin1Char(':') + (today ? fields.value(3) : QString()) + QLatin1Char(':') +
            whole)
        .toStdString();
}

// The SQL of the look-up, the counter's write and the pending sums, as the store runs them.
const char* const kAccount = "SELECT rowid, ID, Ala_Carte, Balance, Breakfasts, Extra, First, "
                             "Last, Last_Transaction_Date, Lunches, Milks, Snacks, Status, "
                             "Track, Block_Activity, Note, FamilyID FROM Students WHERE ID = ?";
const char* const kCounter = "UPDATE Students SET Extra = ? WHERE rowid = ?";
// The pending sums' SQL as the store makes it: one account's, and a family's own rows with
// those of its two members in one query.
std::string pendingSql()
{
    return KVB::PendingFor(QStringLiteral("0")).sql.toStdString();
}
std::string familyPendingSql()
{
    return KVB::PendingForFamily(QStringLiteral("0"), QStringLiteral("2:1:2")).sql.toStdString();
}

// A raw connection's look-up of an account: its columns read, its day counter written.
struct RawLookup {
    explicit RawLookup(sqlite3* db) : account(db, kAccount), counter(db, kCounter) {}

    std::string operator()(sqlite3_int64 id, const QDate& day)
    {
        account.bind(1, std::to_string(id));
        std::string name;
        if (account.step() == SQLITE_ROW) {
            const sqlite3_int64 rowid = sqlite3_column_int64(account.get(), 0);
            for (int c = 1; c < 17; ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(account.get(), c));
            name = reinterpret_cast<const char*>(sqlite3_column_text(account.get(), 7));
            const std::string next = nextCounter(
                reinterpret_cast<const char*>(sqlite3_column_text(account.get(), 5)), day);
            sqlite3_reset(account.get());
            counter.bind(1, next).bind(2, rowid).run();
        } else {
            sqlite3_reset(account.get());
        }
        return name;
    }

    Statement account;
    Statement counter;
};

// Each look-up is the next of the first 5,000 students, members of families of two: the
// student's account and counter, the family's pending sum with its members', the student's.
Sides lookups()
{
    DataFile& file = data();
    class App& app = App();
    app.FamilyBalance = true;
    app.Transaction = QStringLiteral("Lunch");
    auto next = std::make_shared<int>(0);
    Side figure{[next, &app] {
        KVB& store = *app.RDB;
        for (int i = 0; i < kLookups; ++i) {
            const int id = *next = *next % kPendingLunches + 1;
            const QString student = QString::number(id);
            benchmark::DoNotOptimize(store.GetSingleLunch(student));
            const int family = (id + 1) / 2;
            app.FamID = QString::number(family);
            benchmark::DoNotOptimize(store.MealsInWaitingFamily(
                QStringLiteral("2:%1:%2").arg(2 * family - 1).arg(2 * family)));
            benchmark::DoNotOptimize(store.MealsInWaiting(student));
        }
    }};
    // The same statements, the counter made from the stored one and written as it changes.
    struct Raw {
        explicit Raw(const QString& path)
            : db(path), lookup(db), family(db, familyPendingSql().c_str()),
              student(db, pendingSql().c_str())
        {}
        RawDb db;
        RawLookup lookup;
        Statement family, student;
        int next = 0;
    };
    auto raw = std::make_shared<Raw>(file.path);
    Side bound{[raw] {
        const QDate day = Dates::today();
        const auto drain = [](Statement& sums) {
            while (sums.step() == SQLITE_ROW)
                benchmark::DoNotOptimize(sqlite3_column_int64(sums.get(), 4));
            sqlite3_reset(sums.get());
        };
        for (int i = 0; i < kLookups; ++i) {
            const int id = raw->next = raw->next % kPendingLunches + 1;
            raw->lookup(id, day);
            const int family = (id + 1) / 2;
            raw->family.bind(1, QStringLiteral("F%1").arg(family).toStdString())
                .bind(2, std::to_string(2 * family - 1))
                .bind(3, std::to_string(2 * family));
            drain(raw->family);
            raw->student.bind(1, std::to_string(id));
            drain(raw->student);
        }
    }};
    return {figure, bound, {}, kLookups};
}

[[maybe_unused]] const bool lookupPair = pair({"RegisterLookup", "register look-up", 0, lookups});

// ---- One scan at the register, from the entry field to the screen -------------------------------

constexpr int kScans = 100; // a pass

// A copy of the generated data file with `queued` lunches waiting, for the scans at that
// length of the queue: every length's register is open at once, each on its own file.
QString queueFile(int queued)
{
    const QString path = data().dir.filePath(QStringLiteral("Scans-%1.kvb").arg(queued));
    QFile::remove(path);
    {
        RawDb db(data().path);
        Statement copy(db, "VACUUM INTO ?");
        copy.bind(1, path.toStdString()).run();
    }
    RawDb db(path);
    exec(db, "DELETE FROM Meal");
    queuePending(db, queued);
    return path;
}

// Each scan is a new student of no family: the look-up and its day counter, the commit of the
// student before (one pending row, listed at the top and backed up), the account shown and
// counted, the warnings with the projected balance. The register of lunch is opened on the
// queue's own file, in use for its passes only.
Sides scans(int queued)
{
    const QString path = queueFile(queued);
    const auto store = std::make_shared<StoreOn>(path);
    std::shared_ptr<Lunch> opened = openLunchRegister([store] {
        store->use(false);
        Dates::setClock({});
    });
    store->use(false);
    // Closed on its own store, where it saves the entry on its screen.
    const std::shared_ptr<Lunch> lunch(opened.get(), [opened, store](Lunch*) mutable {
        store->use(true);
        opened.reset();
    });
    if (lunch->BufferList->ListCount() != queued)
        throw std::runtime_error("the register did not list the queue");
    auto next = std::make_shared<int>(2 * kFamilies);
    Side figure{[lunch, next] {
        for (int i = 0; i < kScans; ++i) {
            *next = *next >= kStudents ? 2 * kFamilies + 1 : *next + 1;
            lunch->EnterID->setText(QString::number(*next));
            lunch->ProcessIDField();
        }
    }};
    figure = StoreOn::around(store, figure);
    // The same store work with raw SQLite: the look-up and its counter, the student before's
    // pending row in a transaction of its own with a key of its own (a new UUID, stored under
    // the unique index by an insert that does nothing when the key is there, so an entry
    // whose answer was lost may be written again), its line added to the entry backup file
    // (opened for it, as the register's is), and the account's pending sums.
    struct Raw {
        Raw(const QString& path, int queued)
            : db(path), lookup(db), begin(db, "SAVEPOINT scan"),
              insert(db, "INSERT INTO Meal (MealType, MealAmt, MealID, MealName, MealTrans, "
                         "MealDate, TransNumber, AlaCarte, EntryKey) VALUES ('L', 'Meal', ?, ?, "
                         "1, '2022-04-07 11:30:00', ?, '', ?) ON CONFLICT (EntryKey) DO "
                         "NOTHING"),
              release(db, "RELEASE scan"), pending(db, pendingSql().c_str()),
              backup(QDir(data().dir.path())
                         .filePath(QStringLiteral("raw-scans-%1.txt").arg(queued))
                         .toUtf8())
        {
            ::close(::open(backup.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        }
        RawDb db;
        RawLookup lookup;
        Statement begin, insert, release, pending;
        QByteArray backup;
        int next = 2 * kFamilies;
        sqlite3_int64 number = 0;
        std::string before; // the student on screen: ID and name
        sqlite3_int64 beforeId = 0;
    };
    auto raw = std::make_shared<Raw>(path, queued);
    Side bound{[raw] {
        Raw& r = *raw;
        for (int i = 0; i < kScans; ++i) {
            r.next = r.next >= kStudents ? 2 * kFamilies + 1 : r.next + 1;
            const std::string name = r.lookup(r.next, QDate(2022, 4, 7));
            if (r.beforeId > 0) {
                r.begin.run();
                r.insert.bind(1, std::to_string(r.beforeId))
                    .bind(2, r.before)
                    .bind(3, ++r.number)
                    .bind(4, QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString())
                    .run();
                r.release.run();
                const std::string line = "Meal\t" + std::to_string(r.beforeId) + "\t" + r.before +
                                         "\t1\tL\t2022-04-07 11:30:00\t" +
                                         std::to_string(r.number) + "\t\n";
                const int out =
                    ::open(r.backup.constData(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
                if (out < 0 || ::lseek(out, 0, SEEK_END) < 0)
                    throw std::runtime_error("the backup line was not written");
                writeAll(out, line.data(), line.size());
                ::close(out);
            }
            r.beforeId = r.next;
            r.before = name;
            r.pending.bind(1, std::to_string(r.next));
            while (r.pending.step() == SQLITE_ROW)
                benchmark::DoNotOptimize(sqlite3_column_int64(r.pending.get(), 4));
            sqlite3_reset(r.pending.get());
        }
    }};
    // Its work is the same whatever the queue, but for what the engine's own files take with
    // a longer queue (a larger table and index to write into): the scan is held to grow no
    // more than its bound does.
    Sides sides{figure, bound, {}, kScans};
    sides.workIsBound = true;
    return sides;
}

// A scan is held to 1.2 times its bound, and to the same cost at every length of the queue;
// its passes are short and sync the disk twice a scan, whose wait the machine's other work
// can double, so they take more rounds.
constexpr double kScanGoal = 1.2;
constexpr int kScanRounds = 31;
[[maybe_unused]] const bool scanPairs =
    growth({"RegisterScan", "register scan", 0, {}, kScanGoal, 1, kScanRounds}, {500, 5000, 50000},
           [](long long queued) { return scans(int(queued)); });

// ---- One key typed into the register's student search -----------------------------------------

constexpr int kKeys = 10; // a pass

// The register opened on the store in use; it lives as long as the search it answers.
TypeAhead registerSearch()
{
    const std::shared_ptr<Lunch> lunch = openLunchRegister([] { Dates::setClock({}); });
    return {lunch->FindName, lunch->StudentList,
            [lunch](const QString& k) { return lunch->FindName_KeyDown(k); }};
}

void queueAsOthersFindIt()
{
    RawDb db(data().path);
    exec(db, "DELETE FROM Meal");
    queuePending(db);
}

Sides registerNameKeys(const char* typed, const char* key, int rows)
{
    queueAsOthersFindIt();
    // A key has no plain floor: its budget alone judges it.
    return {{typeAheadKeys(registerSearch(), typed, key, rows, kKeys)}, {}, {}, kKeys};
}

[[maybe_unused]] const bool keyPairs =
    growth({"RegisterNameKey/every_student", "register name key, every student"},
           {kStudents, kLargeStudents},
           [](long long students) {
               if (students == kStudents)
                   queueAsOthersFindIt();
               return everyStudentKeys(students, registerSearch, kKeys);
           }) &&
    pair({"RegisterNameKey/screenful", "register name key, a screenful", 0,
          [] { return registerNameKeys("Last99", "6", 50); }});

} // namespace

int main(int argc, char** argv)
{
    // As the program takes memory: the figures are the program's.
    StationMemory::configure();
    QApplication application(argc, argv);
    const std::string what =
        std::to_string(kStudents) + " students, " + std::to_string(kHistoryRows) + " history rows";
    return bench::run(argc, argv, what.c_str(), [] { data(); });
}
