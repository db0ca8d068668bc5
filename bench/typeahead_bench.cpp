// The type-ahead searches under load, on the generated data file of 50,000 students: one key
// of the Family Manager's student search and of the deposit window's finder, from the key to
// the list painted, for a key that lists every student and one that narrows the list to a
// screenful, and the first key after a write that changes no name and after a rename; and the
// store's part of a key alone (FindStudents) at 50,000 and at 200,000 students. Each beside
// its bound: the same students found in names kept in memory, as the program keeps them, and
// put into a plain list of the same size (typeAheadKeys, KeptNames). The register's picker and
// the Account Manager's search are measured the same way beside their windows' other runs.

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

Sides keys(const TypeAhead& search, KeptNames::Listing listing, int columns, const char* typed,
           const char* key, int rows)
{
    Side figure{typeAheadKeys(search, typed, key, rows, kKeys)};
    auto names = std::make_shared<KeptNames>(data().path, listing);
    auto list = std::make_shared<PlainList>(columns, search.list->viewport()->size());
    // Untimed before each pass: the widths the window's list has taken for its rows.
    const auto* shown = qobject_cast<const QTreeView*>(search.list);
    Side bound{keptNameKeys(names, list, typed, key, rows, kKeys), [list, shown] {
                   if (shown)
                       list->lookOf(shown);
               }};
    return {figure, bound, {}, kKeys};
}

[[maybe_unused]] const bool keyPairs =
    pair({"FamilyStudentSearchKey/every_student", "Family Manager key, every student", 0,
          [] {
              return keys(familySearch(), KeptNames::Listing::Columns, 3, "", "L", kStudents);
          }}) &&
    pair(
        {"FamilyStudentSearchKey/screenful", "Family Manager key, a screenful", 0,
         [] { return keys(familySearch(), KeptNames::Listing::Columns, 3, "Last99", "6", 50); }}) &&
    pair({"DepositFinderKey/every_student", "deposit finder key, every student", 0,
          [] {
              return keys(depositFinder(), KeptNames::Listing::Picker, 1, "", "L", kStudents);
          }}) &&
    pair({"DepositFinderKey/screenful", "deposit finder key, a screenful", 0,
          [] { return keys(depositFinder(), KeptNames::Listing::Picker, 1, "Last99", "6", 50); }});

// The first key after a write to the data file by this station: `write` changes student 1's
// row on the connection it is given. Each side first takes one key untimed, so that what the
// other side wrote meanwhile (another station, to it) has been read, then writes, then takes
// the key that is timed.
Sides keyAfterWrite(const std::function<void(sqlite3*, DbConnection*, int)>& write)
{
    const TypeAhead search = depositFinder();
    auto written = std::make_shared<int>(0);
    Side figure{typeAheadKeys(search, "Last99", "6", 50, 1), [search, write, written] {
                    typeAheadKeys(search, "Last99", "6", 50, 1)();
                    write(nullptr, App().RDB->RBData.get(), ++*written);
                }};
    auto names = std::make_shared<KeptNames>(data().path, KeptNames::Listing::Picker);
    auto list = std::make_shared<PlainList>(1, search.list->viewport()->size());
    const auto key = keptNameKeys(names, list, "Last99", "6", 50, 1);
    Side bound{key, [names, key, write, written] {
                   key();
                   write(names->db(), nullptr, ++*written);
               }};
    return {figure, bound};
}

void runWrite(sqlite3* raw, DbConnection* program, const QString& sql, const QString& value)
{
    if (program) {
        if (!program->execute(sql, {value}))
            throw std::runtime_error("the write failed");
        return;
    }
    Statement statement(raw, sql.toUtf8().constData());
    statement.bind(1, value.toStdString()).run();
}

Sides keyAfterCounterWrite()
{
    return keyAfterWrite([](sqlite3* raw, DbConnection* program, int n) {
        runWrite(raw, program, QStringLiteral("UPDATE Students SET Extra = ? WHERE ID = 1"),
                 QString::number(n));
    });
}

// The name is put back at the end: other benchmarks read it.
Sides keyAfterRename()
{
    Sides sides = keyAfterWrite([](sqlite3* raw, DbConnection* program, int n) {
        runWrite(raw, program, QStringLiteral("UPDATE Students SET First = ? WHERE ID = 1"),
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
    pair({"DepositFinderKeyAfterWrite", "deposit finder key after a write", 0,
          keyAfterCounterWrite, kBoundGoal, 1, 0, kOneKeyRounds}) &&
    pair({"DepositFinderKeyAfterRename", "deposit finder key after a rename", 0, keyAfterRename,
          kBoundGoal, 1, 0, kOneKeyRounds});

// ---- The store's part of a key ------------------------------------------------------------

// The students found in the names kept in memory, handed over as the rows (rowid, ID, Last,
// First) of a record set; beside the same students found in the bound's kept names and handed
// over as the same rows.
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
    auto names = std::make_shared<KeptNames>(path, KeptNames::Listing::Columns);
    Side bound{[names, students] {
        for (int k = 0; k < kKeys; ++k) {
            const std::vector<int> found = names->find(QStringLiteral("L"));
            const auto rows = names->records(found);
            if (qint64(rows.size()) != students)
                throw std::runtime_error("the bound did not find every student");
            benchmark::DoNotOptimize(rows.data());
        }
    }};
    return {figure, bound, {}, kKeys};
}

[[maybe_unused]] const bool findPairs =
    growth({"FindStudents", "FindStudents, every student"}, {kStudents, kLargeStudents},
           [](long long students) {
               return findStudents(students == kStudents ? data().path : largeData(), students);
           });

} // namespace
