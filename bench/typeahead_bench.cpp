// The type-ahead searches under load, on the generated data file of 50,000 students: one key
// of the Family Manager's student search and of the deposit window's finder, from the key to
// the list painted, for a key that lists every student and one that narrows the list to a
// screenful, and the first key after a write that changes no name and after a rename; and the
// store's part of a key alone (FindStudents) at 50,000 and at 200,000 students. A key has no
// plain floor (any that answers as quickly keeps the names as the program does): each is held
// to its budget. The register's picker and the Account Manager's search are measured the same
// way beside their windows' other runs.

#include "BenchData.h"

#include "accounts/Deposit.h"
#include "accounts/Families.h"
#include "store/RecordSet.h"

#include <QApplication>

using namespace bench;

namespace {

constexpr int kKeys = 10; // a pass

// The windows as the office has them open: shown, their lists filled. They live until the
// process ends (after the application object, so they are never deleted).
struct Office {
    Families* families = nullptr;
    Deposit* deposit = nullptr;

    Office()
    {
        data();
        families = new Families;
        families->show();
        deposit = new Deposit;
        deposit->show();
        QApplication::processEvents();
    }
};

Office& office()
{
    static Office one;
    return one;
}

TypeAhead familySearch()
{
    Families& window = *office().families;
    return {window.FindStudent, window.ListAccounts,
            [&window](const QString& k) { return window.FindStudent_KeyDown(k); }};
}

TypeAhead depositFinder()
{
    Deposit& window = *office().deposit;
    return {window.FindName, window.StudentList,
            [&window](const QString& k) { return window.FindName_KeyDown(k); }};
}

Sides keys(const TypeAhead& search, const char* typed, const char* key, int rows)
{
    return {{typeAheadKeys(search, typed, key, rows, kKeys)}, {}, {}, kKeys};
}

[[maybe_unused]] const bool keyPairs =
    pair({"FamilyStudentSearchKey/every_student", "Family Manager key, every student", 0,
          [] { return keys(familySearch(), "", "L", kStudents); }}) &&
    pair({"FamilyStudentSearchKey/screenful", "Family Manager key, a screenful", 0,
          [] { return keys(familySearch(), "Last99", "6", 50); }}) &&
    pair({"DepositFinderKey/every_student", "deposit finder key, every student", 0,
          [] { return keys(depositFinder(), "", "L", kStudents); }}) &&
    pair({"DepositFinderKey/screenful", "deposit finder key, a screenful", 0,
          [] { return keys(depositFinder(), "Last99", "6", 50); }});

// The first key after a write to the data file by this station: `write` changes student 1's
// row. Each pass first takes one key untimed, then writes, then takes the key that is timed.
Sides keyAfterWrite(const std::function<void(DbConnection*, int)>& write)
{
    const TypeAhead search = depositFinder();
    auto written = std::make_shared<int>(0);
    Side figure{typeAheadKeys(search, "Last99", "6", 50, 1), [search, write, written] {
                    typeAheadKeys(search, "Last99", "6", 50, 1)();
                    write(App().RDB->RBData.get(), ++*written);
                }};
    return {figure};
}

void runWrite(DbConnection* program, const QString& sql, const QString& value)
{
    if (!program->execute(sql, {value}))
        throw std::runtime_error("the write failed");
}

Sides keyAfterCounterWrite()
{
    return keyAfterWrite([](DbConnection* program, int n) {
        runWrite(program, QStringLiteral("UPDATE Students SET Extra = ? WHERE ID = 1"),
                 QString::number(n));
    });
}

// The name is put back at the end: other benchmarks read it.
Sides keyAfterRename()
{
    Sides sides = keyAfterWrite([](DbConnection* program, int n) {
        runWrite(program, QStringLiteral("UPDATE Students SET First = ? WHERE ID = 1"),
                 QStringLiteral("First1.") + QString::number(n % 2));
    });
    sides.same = [] {
        App().RDB->RBData->execute(
            QStringLiteral("UPDATE Students SET First = 'First1' WHERE ID = 1"));
        return std::string();
    };
    return sides;
}

// A pass is one key of a few milliseconds, which the machine's other work can double: more
// rounds, so that the median stands on enough of them.
constexpr int kOneKeyRounds = 31;
[[maybe_unused]] const bool writePairs =
    pair({"DepositFinderKeyAfterWrite", "deposit finder key after a write", 0, keyAfterCounterWrite,
          kBoundGoal, 1, kOneKeyRounds}) &&
    pair({"DepositFinderKeyAfterRename", "deposit finder key after a rename", 0, keyAfterRename,
          kBoundGoal, 1, kOneKeyRounds});

// ---- The store's part of a key ------------------------------------------------------------

// The students found in the names kept in memory, handed over as the rows (rowid, ID, Last,
// First) of a record set.
Sides findStudents(const QString& path, qint64 students)
{
    // The store on the large district's file for the large size's passes.
    auto store = path == data().path ? nullptr : std::make_shared<StoreOn>(path);
    if (store)
        store->use(false);
    const NameIndex::Search search{QStringLiteral("L")};
    Side figure{[search, students] {
        for (int k = 0; k < kKeys; ++k) {
            const auto read = App().RDB->FindStudents(search);
            if (!read || read->rowCount() != students)
                throw std::runtime_error("the search did not find every student");
        }
    }};
    if (store)
        figure = StoreOn::around(store, figure);
    return {figure, {}, {}, kKeys};
}

[[maybe_unused]] const bool findPairs =
    growth({"FindStudents", "FindStudents, every student"}, {kStudents, kLargeStudents},
           [](long long students) {
               return findStudents(students == kStudents ? data().path : largeData(), students);
           });

} // namespace
