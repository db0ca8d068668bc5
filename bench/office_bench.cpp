// What an office waits for on a school year's data file of a district (YearData.h: 50,000 and
// 200,000 students, a lunch each on 180 school days, accented names shared by about a hundred
// students each), from the key or the click to the window painted whole:
// - the start, from the program's start-up to the launcher painted;
// - the register's scans in the first seconds after a start, while the background check of the
//   whole file runs (a scan at a cashier's pace, 1.3 s apart, the register opened as soon as
//   the store is up);
// - the register's name search: BackSpace, which lists every student again, and the first
//   letter after the opening; the Account Manager's BackSpace;
// - the openings: the register, the Account Manager, History, and the List Wizard's "Show All
//   Students".
// Each is held to its budget alone: a floor that answered as fast would keep the names as the
// program keeps them. Each key and opening is measured at both sizes, its growth held to the
// students' growth.

#include "BenchData.h"
#include "LunchRegister.h"
#include "YearData.h"

#include "accounts/Data.h"
#include "accounts/History.h"
#include "app/Menu.h"
#include "app/WorkWindows.h"
#include "common/PlatformControls.h"
#include "common/RegisterControls.h"
#include "common/SortableListbox.h"
#include "common/Windows.h"
#include "launcher/About.h"
#include "lists/Lists.h"
#include "register/Lunch.h"
#include "store/StationMemory.h"

#include <QApplication>
#include <QFile>
#include <QThreadPool>

#include <chrono>
#include <thread>

using namespace bench;

namespace {

// ---- Stores on the year's files ---------------------------------------------------------------

// A program folder of its own whose data file is a link to the year's file: the program opens
// "QZD2011.kvb" in its folder, and the data file's own journal stays beside the file it leads to.
struct YearFolder {
    QTemporaryDir dir;
    explicit YearFolder(int students, const QString& file = {})
    {
        const QString target =
            file.isEmpty() ? yearFolder(students) + QStringLiteral("/QZD2011.kvb") : file;
        if (!dir.isValid() || !QFile::link(target, dir.filePath(QStringLiteral("QZD2011.kvb"))))
            throw std::runtime_error("no program folder for the year's file");
    }
};

// The store on a year's file, in use (its program folder the program's) for the passes of its
// size.
struct YearStore {
    YearFolder folder;
    std::shared_ptr<StoreOn> store;
    explicit YearStore(int students)
        : folder(students),
          store(std::make_shared<StoreOn>(folder.dir.filePath(QStringLiteral("QZD2011.kvb")),
                                          folder.dir.path()))
    {}
};

std::shared_ptr<StoreOn> yearStore(int students)
{
    // Kept until the process ends, as the windows on them are.
    static std::map<int, YearStore*> stores;
    YearStore*& kept = stores[students];
    if (!kept) {
        kept = new YearStore(students);
        kept->store->use(false);
    }
    return kept->store;
}

// ---- Painting -----------------------------------------------------------------------------------

QWidget* viewportOf(QAbstractItemView* list, int rows)
{
    return list && list->model()->rowCount() == rows ? list->viewport() : nullptr;
}

// ---- The type-ahead keys ----------------------------------------------------------------------

constexpr int kKeys = 5; // a pass

// `keys` times: the field holds `typed` (untimed), then `key` reaches its handler, and the list
// paints holding `rows` rows (any number when negative).
Side keysSide(const std::function<TypeAhead()>& searchOf, const QString& typed, const QString& key,
              int rows)
{
    auto search = std::make_shared<std::optional<TypeAhead>>();
    return Side{[search, typed, key, rows] {
                    const TypeAhead& s = **search;
                    for (int k = 0; k < kKeys; ++k) {
                        // The keys before it, untimed: the list as the typing left it.
                        s.field->setText(typed.chopped(std::min<qsizetype>(typed.size(), 1)));
                        if (!typed.isEmpty())
                            s.keyDown(typed.right(1));
                        settle();
                        toPaint([&s] { return s.list->viewport(); }, [&] { s.keyDown(key); });
                        if (rows >= 0 && s.list->model()->rowCount() != rows)
                            throw std::runtime_error("the key did not list the students expected");
                    }
                },
                [search, searchOf] {
                    if (!*search) {
                        *search = searchOf();
                        showWhole((*search)->list);
                    }
                }};
}

std::shared_ptr<Lunch> registerOn(int students)
{
    // Open until the process ends (never closed after the application object).
    static auto* open = new std::map<int, std::shared_ptr<Lunch>>;
    auto& lunch = (*open)[students];
    if (!lunch) {
        lunch = openLunchRegister();
        lunch->show();
        settle();
    }
    return lunch;
}

TypeAhead registerSearch(int students)
{
    const std::shared_ptr<Lunch> lunch = registerOn(students);
    return {lunch->FindName, lunch->StudentList,
            [lunch](const QString& k) { return lunch->FindName_KeyDown(k); }};
}

Data* accountManager()
{
    App().MenuBar = Menu();
    Data* window = Data::shared();
    window->show();
    return window;
}

TypeAhead accountSearch()
{
    Data* window = accountManager();
    return {window->FindName, window->ListAccounts,
            [window](const QString& k) { return window->FindName_KeyDown(k); }};
}

Sides keyAt(long long students, const std::function<TypeAhead()>& searchOf, const char* typed,
            const char* key, int rows)
{
    Side figure = keysSide(searchOf, QString::fromUtf8(typed), QString::fromUtf8(key), rows);
    return {StoreOn::around(yearStore(int(students)), figure), {}, {}, double(kKeys)};
}

// ---- The openings -----------------------------------------------------------------------------

Sides openingAt(long long students, const std::function<QWidget*()>& painted,
                const std::function<void()>& open, const std::function<void()>& close)
{
    Side figure{[painted, open] { toPaint(painted, open); }, [] { settle(); },
                [close] {
                    close();
                    settle();
                }};
    return {StoreOn::around(yearStore(int(students)), figure)};
}

void prepareRegister()
{
    class App& app = App();
    app.MenuBar = Menu();
    app.SetExternals();
    Dates::setClock([] { return QDateTime(QDate(2022, 4, 7), QTime(11, 30)); });
    Lunch::provide();
}

Lists& wizard()
{
    static Lists* window = [] {
        Lists* made = Lists::instance();
        made->show();
        settle();
        return made;
    }();
    return *window;
}

void choose(MenuButton* button, const QString& text)
{
    for (qint64 row = 0; row < button->RowCount(); ++row) {
        if (button->RowText(row) == text) {
            button->Choose(row);
            return;
        }
    }
    throw std::runtime_error("no menu row " + text.toStdString());
}

const std::vector<long long> kSizes{50000, 200000};

void registerKeysAndOpenings()
{
    growth({"Register_Opening", "register opening, painted"}, kSizes, [](long long n) {
        prepareRegister();
        return openingAt(
            n,
            [n] {
                Lunch* open = Windows::find<Lunch>();
                return open ? viewportOf(open->StudentList, int(n)) : nullptr;
            },
            [] { WorkWindows::openRegister(QStringLiteral("L")); },
            [] {
                if (Lunch* open = Windows::find<Lunch>())
                    open->close();
            });
    });
    growth({"AccountManager_Opening", "Account Manager opening, painted"}, kSizes, [](long long n) {
        return openingAt(
            n,
            [n] {
                Data* open = Windows::find<Data>();
                return open ? viewportOf(open->ListAccounts, int(n)) : nullptr;
            },
            [] { accountManager(); },
            [] {
                if (Data* open = Windows::find<Data>())
                    open->close();
            });
    });
    growth({"History_Opening", "History opening, painted"}, kSizes, [](long long n) {
        return openingAt(
            n,
            [n] {
                History* open = Windows::find<History>();
                return open ? viewportOf(open->StudentList, int(n)) : nullptr;
            },
            [] {
                App().MenuBar = Menu();
                History::shared()->show();
            },
            [] {
                if (History* open = Windows::find<History>())
                    open->close();
            });
    });
    growth({"ShowAllStudents/year", "List Wizard Show All Students, painted"}, kSizes,
           [](long long n) {
               // Made before the passes: its first showing settles events the watch sees.
               wizard();
               Sides sides = openingAt(
                   n, [n] { return viewportOf(wizard().STable, int(n)); },
                   [] { choose(wizard().BtnStudentSearch, QStringLiteral("Show All Students")); },
                   [] { wizard().BevelButton2_Action(); });
               return sides;
           });
    // The keys after the openings, in windows of their own that stay open.
    growth({"RegisterNameKey/backspace", "register name search, BackSpace"}, kSizes,
           [](long long n) {
               return keyAt(
                   n, [n] { return registerSearch(int(n)); }, "Mü", "\b", int(n));
           });
    growth({"RegisterNameKey/first_letter", "register name search, first letter"}, kSizes,
           [](long long n) {
               return keyAt(
                   n, [n] { return registerSearch(int(n)); }, "", "S", -1);
           });
    growth({"AccountManagerSearchKey/backspace", "Account Manager search, BackSpace"}, kSizes,
           [](long long n) { return keyAt(n, accountSearch, "Mü", "\b", -1); });
}

// ---- The first scans after a start ------------------------------------------------------------

constexpr auto kCashiersPace = std::chrono::milliseconds(1300);
constexpr int kScansPerStart = 6;

// The register's scans in the first seconds after a start, on a copy of the year's file of
// 50,000 students (the scans write): at each start the store is opened, the background check
// begun as the start begins it, and the register opened; then a scan each 1.3 s.
struct AfterStart {
    QTemporaryDir dir;
    QString folderBefore;
    std::unique_ptr<KVB> other;
    std::shared_ptr<Lunch> lunch;
    int scans = kScansPerStart;
    int next = 0;
    std::chrono::steady_clock::time_point last;

    AfterStart()
    {
        const QString copy = dir.filePath(QStringLiteral("QZD2011.kvb"));
        if (!dir.isValid() ||
            !QFile::copy(yearFolder(50000) + QStringLiteral("/QZD2011.kvb"), copy))
            throw std::runtime_error("the year's file could not be copied");
    }
    void use(bool on)
    {
        if (on) {
            folderBefore = Paths::programFolder();
            Paths::setProgramFolder(dir.path());
        } else {
            Paths::setProgramFolder(folderBefore);
        }
        std::swap(App().RDB, other);
        if (!App().RDB)
            App().RDB = std::make_unique<KVB>();
    }
    void start()
    {
        lunch.reset();
        settle();
        App().RDB = std::make_unique<KVB>();
        App().RDB->OpenNewData();
        if (!App().RDB->isOpen())
            throw std::runtime_error("the copy did not open");
        App().RDB->startStructureCheck();
        lunch = openLunchRegister();
        lunch->show();
        settle();
        last = std::chrono::steady_clock::now();
        scans = 0;
    }
};

Sides scansAfterStart()
{
    auto state = std::make_shared<AfterStart>();
    Side figure{[state] {
                    state->next = state->next % 49000 + 1;
                    state->lunch->EnterID->setText(QString::number(state->next));
                    state->lunch->ProcessIDField();
                    state->last = std::chrono::steady_clock::now();
                    ++state->scans;
                },
                [state] {
                    state->use(true);
                    if (state->scans >= kScansPerStart)
                        state->start();
                    std::this_thread::sleep_until(state->last + kCashiersPace);
                    QApplication::processEvents();
                },
                [state] { state->use(false); }};
    return {figure};
}

// ---- The start ----------------------------------------------------------------------------------

// From the program's start-up (as main() hands it over) to the launcher painted, on a program
// folder whose data file is the year's file. The store is closed after each pass.
Sides startUpAt(long long students)
{
    auto folder = std::make_shared<YearFolder>(int(students));
    auto responder = std::make_shared<SilentResponder>();
    Side figure{[] {
                    toPaint([] { return static_cast<QWidget*>(About::instance()); },
                            [] { App().Event_Open(); });
                },
                [folder, responder] {
                    Paths::setProgramFolder(folder->dir.path());
                    Prompt::install(responder.get());
                    installApp(std::make_unique<class App>());
                    App().MenuBar = Menu();
                    About::instance()->hide();
                    settle();
                },
                [] {
                    App().RDB.reset();
                    settle();
                }};
    return {figure};
}

} // namespace

int main(int argc, char** argv)
{
    // As the program takes memory: the figures are the program's.
    StationMemory::configure();
    QApplication application(argc, argv);
    takeArguments(argc, argv);
    benchmark::Initialize(&argc, argv);
    try {
        data();
        for (const long long students : kSizes)
            yearFolder(int(students));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    constexpr int kScanRounds = 31;
    pair({"RegisterScanAfterStart", "register scan while the start's check runs", 0,
          scansAfterStart, kBoundGoal, 1, kScanRounds});
    registerKeysAndOpenings();
    growth({"StartUp", "start-up to the launcher painted"}, kSizes, startUpAt);
    registerPairs();
    benchmark::RunSpecifiedBenchmarks();
    finishPairs();
    benchmark::Shutdown();
    installApp(nullptr);
    Prompt::install(nullptr);
    return 0;
}
