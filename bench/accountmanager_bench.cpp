// The Account Manager: its opening (the window built, opened and its list filled with every
// student in last-name order, then closed) on the generated data file and on a large
// district's (200,000 students, 5,000,000 history rows), one key of its name search, and its
// "Free" listing with the marking of every student whose application does not back the status;
// each beside raw SQLite reading the same rows by the same statement, put in the same order and
// into a plain list, measured in turn.

#include "BenchData.h"
#include "accounts/Data.h"
#include "app/Menu.h"
#include "common/Dates.h"
#include "common/SortableListbox.h"

#include <QApplication>

namespace {

using namespace bench;

// The rows of a listing's statement in record order, sorted by last name as names collate
// (students of one name kept in record order), with `marked` telling each row's mark.
PlainModel::Columns rawListing(Statement& students,
                               const std::function<void(const std::vector<QString>& ids)>& marked)
{
    PlainModel::Columns read = readColumns(students.get());
    read = reordered(read, Collation::order(read[1]));
    if (marked)
        marked(read[0]);
    return read;
}

// ---- The opening -----------------------------------------------------------------------------

// The window opened on the district, its list of every student filled, and closed; beside the
// same rows read and sorted by raw SQLite and shown in a plain list, laid out.
Sides opening(const QString& path, qint64 students)
{
    // The store on the large district's file for the large size's passes.
    auto store = path == data().path ? nullptr : std::make_shared<StoreOn>(path);
    if (store)
        store->use(false);
    App().MenuBar = Menu();
    Side figure{[students] {
        Data* window = Data::shared();
        const qint64 listed = window->ListAccounts->ListCount();
        window->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (listed != students)
            throw std::runtime_error("not every student was listed");
    }};
    if (store)
        figure = StoreOn::around(store, figure);
    struct Raw {
        explicit Raw(const QString& path)
            : db(path), count(db, "SELECT ID FROM Students WHERE ID > 0 LIMIT 1"),
              students(db, "SELECT ID, Last, First FROM Students WHERE ID > 0 ORDER BY rowid")
        {}
        RawDb db;
        Statement count, students;
        // Shown, as the window's list is: a shown list lays its rows out when it takes them
        // (the size does not change what that costs: every row is laid out).
        PlainList list{3, QSize(640, 480)};
    };
    auto raw = std::make_shared<Raw>(path);
    Side bound{[raw] {
        raw->count.step();
        sqlite3_reset(raw->count.get());
        raw->list.model.replace(rawListing(raw->students, {}));
        raw->list.view.doItemsLayout();
    }};
    return {figure, bound};
}

[[maybe_unused]] const bool openingPairs =
    growth({"AccountManagerOpening", "Account Manager opening"}, {kStudents, kLargeStudents},
           [](long long students) {
               return opening(students == kStudents ? data().path : largeData(), students);
           });

// ---- The window as the office keeps it open ---------------------------------------------------

// The window, its list filled; it lives until the process ends.
Data& openWindow()
{
    static Data* window = [] {
        data();
        App().MenuBar = Menu();
        return Data::shared();
    }();
    return *window;
}

constexpr int kKeys = 10; // a pass

TypeAhead nameSearch(Data& window)
{
    return {window.FindName, window.ListAccounts,
            [&window](const QString& k) { return window.FindName_KeyDown(k); }};
}

Sides searchKeys(const char* typed, const char* key, int rows)
{
    // A key has no plain floor: its budget alone judges it.
    return {{typeAheadKeys(nameSearch(openWindow()), typed, key, rows, kKeys)}, {}, {}, kKeys};
}

[[maybe_unused]] const bool keyPairs =
    growth({"AccountManagerSearchKey/every_student", "Account Manager key, every student"},
           {kStudents, kLargeStudents},
           [](long long students) {
               return everyStudentKeys(
                   students,
                   [students] {
                       if (students == kStudents)
                           return nameSearch(openWindow());
                       // A window of its own on the large district, beside the office's.
                       App().MenuBar = Menu();
                       auto* window = new Data;
                       window->show();
                       QApplication::processEvents();
                       return nameSearch(*window);
                   },
                   kKeys);
           }) &&
    pair({"AccountManagerSearchKey/screenful", "Account Manager key, a screenful", 0,
          [] { return searchKeys("Last99", "6", 50); }});

// The "Free" listing: the students whose status begins with F, as the window's SELECT finds
// them (its case-folded prefix test), in last-name order, and for each listed student the
// current year's latest application read, the row marked when it does not back the status.
Sides freeListing()
{
    Data& window = openWindow();
    Side figure{[&window] { window.ShowStatus_Action(0); }};
    struct Raw {
        explicit Raw(const QString& path)
            : db(path),
              students(db, "SELECT ID, Last, First FROM Students WHERE casefold(Status) LIKE "
                           "casefold(?) ESCAPE '\\' ORDER BY rowid"),
              backing(db, "SELECT ApplicationStatus FROM Application WHERE ApplicationLink = ? "
                          "AND ApplicationYear = ? ORDER BY ApplicationDate DESC, rowid DESC "
                          "LIMIT 1")
        {}
        RawDb db;
        Statement students, backing;
        PlainModel model{3};
        std::vector<bool> marks;
    };
    auto raw = std::make_shared<Raw>(data().path);
    const std::string year = Dates::schoolYear(Dates::today()).toStdString();
    Side bound{[raw, year] {
        raw->students.bind(1, "F%");
        PlainModel::Columns listed =
            rawListing(raw->students, [&](const std::vector<QString>& ids) {
                raw->marks.assign(ids.size(), false);
                for (size_t row = 0; row < ids.size(); ++row) {
                    raw->backing.bind(1, ids[row].toStdString()).bind(2, year);
                    const bool backed =
                        raw->backing.step() == SQLITE_ROW &&
                        sqlite3_stricmp(reinterpret_cast<const char*>(
                                            sqlite3_column_text(raw->backing.get(), 0)),
                                        "F") == 0;
                    sqlite3_reset(raw->backing.get());
                    raw->marks[row] = !backed;
                }
            });
        raw->model.replace(std::move(listed));
    }};
    const auto same = [&window, raw]() -> std::string {
        if (window.ListAccounts->ListCount() != raw->model.rowCount())
            return "the window listed " + std::to_string(window.ListAccounts->ListCount()) +
                   " students, the bound " + std::to_string(raw->model.rowCount());
        return {};
    };
    return {figure, bound, same};
}

[[maybe_unused]] const bool listingPair =
    pair({"AccountManagerFreeListing", "Account Manager \"Free\" listing", 0, freeListing});

} // namespace
