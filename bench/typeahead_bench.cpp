// The type-ahead searches under load: one key of the Family Manager's student search and of
// the deposit window's finder, from the key to the list painted, for a key that lists every
// student (of the generated data file's 50,000 and of a large district's 200,000) and one that
// narrows the list to a screenful, and the first key after a write that changes no name and
// after a rename. A key has no plain floor (any that answers as quickly keeps the names as the
// program does): each is held to its budget. The register's picker and the Account Manager's
// search are measured the same way beside their windows' other runs.

#include "BenchData.h"

#include "accounts/Deposit.h"
#include "accounts/Families.h"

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

TypeAhead familySearch(Families& window)
{
    return {window.FindStudent, window.ListAccounts,
            [&window](const QString& k) { return window.FindStudent_KeyDown(k); }};
}

TypeAhead depositFinder(Deposit& window)
{
    return {window.FindName, window.StudentList,
            [&window](const QString& k) { return window.FindName_KeyDown(k); }};
}

TypeAhead familySearch()
{
    return familySearch(*office().families);
}
TypeAhead depositFinder()
{
    return depositFinder(*office().deposit);
}

Sides keys(const TypeAhead& search, const char* typed, const char* key, int rows)
{
    return {{typeAheadKeys(search, typed, key, rows, kKeys)}, {}, {}, kKeys};
}

// A key that lists every student, in the office's window at the generated file's size and in
// one of its own opened on the large district's.
template <class Window>
bool everyStudentPair(Pair p, Window* Office::*kept, TypeAhead (*searchOf)(Window&))
{
    return growth(std::move(p), {kStudents, kLargeStudents}, [kept, searchOf](long long students) {
        return everyStudentKeys(
            students,
            [=] {
                if (students == kStudents)
                    return searchOf(*(office().*kept));
                auto* made = new Window;
                made->show();
                QApplication::processEvents();
                return searchOf(*made);
            },
            kKeys);
    });
}

[[maybe_unused]] const bool keyPairs =
    everyStudentPair({"FamilyStudentSearchKey/every_student", "Family Manager key, every student"},
                     &Office::families, familySearch) &&
    pair({"FamilyStudentSearchKey/screenful", "Family Manager key, a screenful", 0,
          [] { return keys(familySearch(), "Last99", "6", 50); }}) &&
    everyStudentPair({"DepositFinderKey/every_student", "deposit finder key, every student"},
                     &Office::deposit, depositFinder) &&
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

} // namespace
