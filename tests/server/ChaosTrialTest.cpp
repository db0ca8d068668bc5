// The district's chaos trial, run by hand (it lasts PLATEWELL_CHAOS_MINUTES, 16 unless set):
//
//     build/plain/tests/test_server --gtest_also_run_disabled_tests --gtest_filter='ChaosTrial.*'
//
// A register scans one student after another, now and then five in a burst typed while it is
// still busy, through the real server, beside three stations that post all the while. Between
// and during the scans the server is stopped and let go on, killed and started again after a
// while, restarted at once, cut off by a network that drops everything (a black hole between the
// stations and the server), and its disk filled up. The trial then finds: every scan the
// cashier typed taken or refused aloud by its ID, and no scan keeping the window from
// answering past the station's wait for an answer and a second; every scan taken stored once;
// every posting the stations were told was stored there once; and no restart of the program.

#include "Cashier.h"
#include "Posting.h"
#include "Relay.h"
#include "StationFixture.h"
#include "StationProcess.h"

#include "app/WorkWindows.h"
#include "common/PlatformControls.h"
#include "common/RegisterControls.h"
#include "support/ReadingResponder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <deque>
#include <map>
#include <numeric>
#include <mutex>
#include <set>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kAnswerWaitMs = 5000;
constexpr int kStudents = 5000;
constexpr int kFirstId = 100001;

// Students kFirstId onwards with 50.00 each, and the counter row.
void addStudents(DbConnection& seed, int count)
{
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(seed.execute(
            QStringLiteral("INSERT INTO Students (ID, First, Last, Balance, Status, "
                           "Extra) VALUES (?, ?, ?, 50, 'P1', '')"),
            {kFirstId + i, QStringLiteral("F%1").arg(i), QStringLiteral("L%1").arg(i)}));
    ASSERT_TRUE(seed.execute(QStringLiteral("INSERT INTO Students (ID, Track) VALUES (-1, 0)")));
}

// How many Meal rows the server holds for each student.
void countStoredMeals(TestServer& server, std::map<int, int>& stored)
{
    auto check = server.client();
    ASSERT_TRUE(check->selectEach(
        QStringLiteral("SELECT MealID FROM Meal"), {},
        [&stored](const DbConnection::Row& row) { ++stored[int(row.integer(0))]; }));
}

// How long a trial lasts: the minutes its variable gives, or these.
int minutesFrom(const char* variable, int otherwise)
{
    return qEnvironmentVariableIsSet(variable) ? qEnvironmentVariableIntValue(variable) : otherwise;
}

// Sleeps this long, or less once the trial is stopping.
void sleepUnless(const std::atomic<bool>& stopping, int ms)
{
    for (int left = ms; left > 0 && !stopping; left -= 50)
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left, 50)));
}

// What the register showed once a scan was handled.
struct Seen {
    int id = 0;
    QString name;
    QString warning;
    qint64 tookMs = 0;
};

// Handed to the event loop between the keys of two scans: it sees the register once the scan
// before it has been handled, before the next one's keys.
class Observer : public QObject {
public:
    std::function<void(int id)> seen;
    bool event(QEvent* event) override
    {
        if (event->type() != kType)
            return QObject::event(event);
        seen(static_cast<Marker*>(event)->id);
        return true;
    }
    static constexpr QEvent::Type kType = QEvent::Type(QEvent::User + 67);
    struct Marker : QEvent {
        explicit Marker(int scanned) : QEvent(kType), id(scanned) {}
        int id;
    };
};

class ChaosTrial : public StationFixture {};

TEST_F(ChaosTrial, DISABLED_TheDistrictLosesAndDoublesNothingAndNeverHoldsTheRegister)
{
    const int minutes = minutesFrom("PLATEWELL_CHAOS_MINUTES", 16);
    TestServer::Options options;
    options.fillableDisk = true;
    options.idleTimeout = 30;
    options.transactionLimit = 60;
    options.busyTimeout = 75;
    TestServer server(options);
    ASSERT_TRUE(server.start());
    Relay relay(server.port);
    ASSERT_NE(relay.port, 0);
    {
        auto seed = server.client();
        ASSERT_TRUE(seed->begin());
        ASSERT_NO_FATAL_FAILURE(addStudents(*seed, kStudents));
        ASSERT_TRUE(seed->commit());
    }
    // The station reaches the server through the relay, as across the district's network.
    writeSettings({QStringLiteral("RunMode/MultiUser=true"),
                   QStringLiteral("Server/Password=") + server.password,
                   QStringLiteral("Server/CertificateFingerprint=") + server.fingerprint,
                   QStringLiteral("Server/AnswerWait=%1").arg(kAnswerWaitMs / 1000)});
    {
        QFile script(programFile(QStringLiteral("ConnectScript.txt")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("127.0.0.1\r\n%1\r\n").arg(relay.port).toUtf8());
    }
    app().Event_Open();
    ASSERT_TRUE(store().isOpen());
    registerAtLunch();
    ASSERT_NO_FATAL_FAILURE(addPrices(*store().RBData));

    std::vector<std::unique_ptr<Posting::Station>> stations;
    for (int s = 1; s <= 3; ++s) {
        auto client = std::make_unique<ServerClient>();
        client->host = QStringLiteral("127.0.0.1");
        client->port = relay.port;
        client->fingerprint = server.fingerprint;
        client->password = server.password;
        client->user = NetProtocol::userName();
        client->database = QStringLiteral("QZD2011.kvb");
        client->station = QStringLiteral("chaos/%1").arg(s);
        ASSERT_TRUE(client->connect()) << client->errorMessage().toStdString();
        Posting::Way way;
        way.throughLosses = true;
        way.pauseMs = 200;
        way.most = 1000000;
        stations.push_back(std::make_unique<Posting::Station>(std::move(client), s, way));
        stations.back()->start();
    }

    Lunch* lunch = openRegister();
    ASSERT_NE(lunch, nullptr);
    ReadingResponder office; // every box answered, none read for long
    auto* random = QRandomGenerator::global();

    // The server's faults, one every 20 to 40 seconds, from a thread of their own, at moments
    // that fall inside scans as often as between them. Killed, it is started again by the
    // test's thread, as its service would be.
    std::atomic<bool> stopping{false};
    std::atomic<int> restartAfterMs{-1}; // set when killed: start again this long after
    std::mutex logMutex;
    QStringList faults;
    const auto note = [&](const QString& what) {
        std::lock_guard lock(logMutex);
        faults << what;
        std::fprintf(stderr, "chaos: %s\n", qPrintable(what));
    };
    std::thread chaos([&] {
        const auto sleepMs = [&](int ms) { sleepUnless(stopping, ms); };
        while (!stopping) {
            sleepMs(20000 + int(random->bounded(20000)));
            if (stopping)
                break;
            const pid_t pid = pid_t(server.pid());
            switch (random->bounded(5)) {
            case 0: {
                const int ms = 2000 + int(random->bounded(6000));
                note(QStringLiteral("freeze %1 ms").arg(ms));
                ::kill(pid, SIGSTOP);
                sleepMs(ms);
                ::kill(pid, SIGCONT);
                break;
            }
            case 1: {
                const int ms = 1000 + int(random->bounded(2000));
                note(QStringLiteral("kill, back after %1 ms").arg(ms));
                restartAfterMs = ms;
                ::kill(pid, SIGKILL);
                break;
            }
            case 2:
                note(QStringLiteral("fast restart"));
                restartAfterMs = 0;
                ::kill(pid, SIGKILL);
                break;
            case 3: {
                const int ms = 3000 + int(random->bounded(5000));
                note(QStringLiteral("black hole %1 ms").arg(ms));
                relay.blackHole(true);
                sleepMs(ms);
                relay.blackHole(false);
                break;
            }
            case 4: {
                const int ms = 5000 + int(random->bounded(10000));
                note(QStringLiteral("full disk %1 ms").arg(ms));
                server.fillDisk(true);
                sleepMs(ms);
                server.fillDisk(false);
                break;
            }
            }
        }
    });
    QElapsedTimer killedFor;
    const auto restartWhenDue = [&] {
        if (server.running() || restartAfterMs < 0)
            return;
        if (!killedFor.isValid())
            killedFor.start();
        if (killedFor.elapsed() < restartAfterMs)
            return;
        killedFor.invalidate();
        restartAfterMs = -1;
        EXPECT_TRUE(server.start());
    };

    // The cashier scans the students in turn, one a second or so, now and then five in a
    // burst; a scan refused aloud is scanned again a little later.
    std::deque<int> queue;
    for (int i = 0; i < kStudents; ++i)
        queue.push_back(kFirstId + i);
    std::deque<int> again;
    std::map<int, int> refused;
    std::vector<Seen> seen;
    QElapsedTimer sinceLast;
    Observer observer;
    observer.seen = [&](int id) {
        seen.push_back({id, lunch->name->text(), lunch->Warning->text(), sinceLast.elapsed()});
        sinceLast.restart();
    };
    // Keys reach the register's window first, as the keyboard sends them.
    QWindow* window = lunch->windowHandle();
    const auto postScan = [&](int id) {
        for (const QChar c : QString::number(id)) {
            for (const QEvent::Type kind : {QEvent::KeyPress, QEvent::KeyRelease})
                QCoreApplication::postEvent(window,
                                            new QKeyEvent(kind, Qt::Key(Qt::Key_0 + c.digitValue()),
                                                          Qt::NoModifier, QString(c)));
        }
        for (const QEvent::Type kind : {QEvent::KeyPress, QEvent::KeyRelease})
            QCoreApplication::postEvent(
                window, new QKeyEvent(kind, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")));
        QCoreApplication::postEvent(&observer, new Observer::Marker(id));
    };
    const QString nameOf = QStringLiteral("L%1, F%2");
    std::vector<int> taken;
    QElapsedTimer trial;
    trial.start();
    while (trial.elapsed() < qint64(minutes) * 60000 && (!queue.empty() || !again.empty())) {
        restartWhenDue();
        const int burst = random->bounded(10) == 0 ? 5 : 1;
        std::vector<int> ids;
        for (int b = 0; b < burst; ++b) {
            std::deque<int>& from = !again.empty() && random->bounded(3) == 0 ? again : queue;
            if (from.empty())
                break;
            ids.push_back(from.front());
            from.pop_front();
        }
        const size_t before = seen.size();
        sinceLast.restart();
        for (const int id : ids)
            postScan(id);
        for (QDeadlineTimer patience(120000);
             seen.size() < before + ids.size() && !patience.hasExpired();)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_EQ(seen.size(), before + ids.size()) << "the register stopped taking scans";
        for (size_t s = before; s < seen.size(); ++s) {
            const Seen& scan = seen[s];
            const int n = scan.id - kFirstId;
            if (scan.name == nameOf.arg(n).arg(n)) {
                taken.push_back(scan.id);
            } else if (scan.warning.contains(QString::number(scan.id) +
                                             QStringLiteral(" not taken"))) {
                ++refused[scan.id];
                again.push_back(scan.id);
            } else {
                ADD_FAILURE() << "scan " << scan.id << " was neither taken nor refused aloud: "
                              << scan.warning.toStdString();
            }
        }
        QTest::qWait(700 + int(random->bounded(600)));
    }
    stopping = true;
    chaos.join();
    relay.blackHole(false);
    server.fillDisk(false);
    server.thaw();
    for (QDeadlineTimer patience(10000); !server.running() && !patience.hasExpired();) {
        restartAfterMs = 0;
        restartWhenDue();
        QTest::qWait(100);
    }
    // The last entry on screen is saved once the server answers.
    for (QDeadlineTimer patience(60000); !lunch->ID->text().isEmpty() && !patience.hasExpired();) {
        lunch->Save->click();
        QTest::qWait(500);
    }
    EXPECT_TRUE(lunch->ID->text().isEmpty()) << "the last entry was not saved";

    for (auto& station : stations)
        EXPECT_EQ(station->stop(), QString());
    std::map<int, int> stored;
    ASSERT_NO_FATAL_FAILURE(countStoredMeals(server, stored));
    int doubled = 0;
    int lost = 0;
    for (const int id : taken) {
        if (stored[id] == 0)
            ++lost;
        if (stored[id] > 1)
            ++doubled;
    }
    int extra = 0;
    for (const auto& [id, rows] : stored) {
        if (std::find(taken.begin(), taken.end(), id) == taken.end())
            ++extra;
    }
    qint64 longest = 0;
    for (const Seen& scan : seen)
        longest = std::max(longest, scan.tookMs);
    std::fprintf(stderr,
                 "chaos trial: %d minutes, %zu faults, %zu scans typed, %zu taken, %zu refused "
                 "aloud (%zu students), %d lost, %d doubled, %d stored untaken, longest scan %lld "
                 "ms (a burst's scans are timed apart)\n",
                 minutes, size_t(faults.size()), seen.size(), taken.size(),
                 size_t(std::accumulate(refused.begin(), refused.end(), 0,
                                        [](int sum, const auto& r) { return sum + r.second; })),
                 refused.size(), lost, doubled, extra, longest);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(doubled, 0);
    EXPECT_EQ(extra, 0);
    EXPECT_LE(longest, kAnswerWaitMs + 1000);
    for (auto& station : stations)
        EXPECT_TRUE(station->allThere(*server.client()));
    EXPECT_FALSE(office.quitCode.has_value());
    WorkWindows::clear();
    app().Event_Close();
}

// The district's lunch hour, run by hand (PLATEWELL_SOAK_MINUTES, 30 unless set):
//
//     build/plain/tests/test_server --gtest_also_run_disabled_tests
//     --gtest_filter='ChaosTrial.*Soak*'
//
// Five registers, this one and four in processes of their own, scan their own students at a
// cashier's pace and now and then in bursts, while the server is frozen for one to four seconds
// at random moments. Every scan typed is then stored once, but those the register said it did
// not take, which are stored not at all.
TEST_F(ChaosTrial, DISABLED_SoakFiveRegistersScanThroughAFreezingServer)
{
    const int minutes = minutesFrom("PLATEWELL_SOAK_MINUTES", 30);
    const qint64 dayMs = qint64(minutes) * 60000;
    constexpr int kRegisters = 5;
    constexpr int kEach = 6000; // more than a register scans in the day
    TestServer server;
    ASSERT_TRUE(server.start());
    {
        auto seed = server.client();
        ASSERT_TRUE(seed->begin());
        ASSERT_NO_FATAL_FAILURE(addStudents(*seed, kRegisters * kEach));
        ASSERT_NO_FATAL_FAILURE(addPrices(*seed));
        ASSERT_TRUE(seed->commit());
    }
    QTemporaryDir goDir;
    const QString goFile = goDir.filePath(QStringLiteral("go"));
    std::vector<std::unique_ptr<StationProcess>> others;
    for (int r = 1; r < kRegisters; ++r) {
        others.push_back(std::make_unique<StationProcess>(
            server, QStringLiteral("scan %1 %2 %3").arg(kFirstId + r * kEach).arg(kEach).arg(dayMs),
            goFile));
    }
    for (auto& other : others)
        ASSERT_TRUE(other->ready());
    registerAtLunch();
    ASSERT_NO_FATAL_FAILURE(openOn(server, {QStringLiteral("Server/AnswerWait=5")}));
    Lunch* lunch = openRegister();
    ASSERT_NE(lunch, nullptr);
    ReadingResponder office;

    std::atomic<bool> stopping{false};
    std::atomic<int> freezes{0};
    std::thread freezer([&] {
        auto* random = QRandomGenerator::global();
        const auto sleepMs = [&](int ms) { sleepUnless(stopping, ms); };
        while (!stopping) {
            sleepMs(3000 + int(random->bounded(12000)));
            if (stopping)
                break;
            ::kill(pid_t(server.pid()), SIGSTOP);
            ++freezes;
            std::this_thread::sleep_for(std::chrono::milliseconds(1000 + random->bounded(3000)));
            ::kill(pid_t(server.pid()), SIGCONT);
        }
    });
    StationProcess::go(goFile);
    std::vector<int> mine(kEach);
    std::iota(mine.begin(), mine.end(), kFirstId);
    const Cashier::Day day = Cashier::scan(*lunch, mine, dayMs);
    stopping = true;
    freezer.join();

    // What each register typed and was told it did not take.
    std::vector<int> typed = day.typed;
    std::set<int> refused = day.refused;
    Cashier::addRefusedIn(office.boxes, refused);
    EXPECT_TRUE(day.caughtUp) << "this register did not take the last scan typed";
    for (auto& other : others) {
        const QString out = other->finished(int(dayMs) + 5 * TestServer::kPatientMs);
        ASSERT_FALSE(out.isEmpty()) << "a register did not end its day";
        EXPECT_FALSE(out.contains(QLatin1String("BEHIND"))) << "a register fell behind";
        for (const QString& line : out.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("TYPED ")))
                typed.push_back(line.mid(6).toInt());
            else if (line.startsWith(QLatin1String("REFUSED ")))
                refused.insert(line.mid(8).toInt());
        }
    }
    std::map<int, int> stored;
    ASSERT_NO_FATAL_FAILURE(countStoredMeals(server, stored));
    int lost = 0;
    int doubled = 0;
    int storedRefused = 0;
    for (const int id : typed) {
        const int rows = stored.count(id) ? stored[id] : 0;
        if (refused.count(id))
            storedRefused += rows;
        else if (rows == 0)
            ++lost;
        else if (rows > 1)
            ++doubled;
    }
    const std::set<int> typedOnce(typed.begin(), typed.end());
    const size_t extra = std::count_if(stored.begin(), stored.end(), [&typedOnce](const auto& s) {
        return !typedOnce.count(s.first);
    });
    std::fprintf(stderr,
                 "soak: %d minutes, %d registers, %d freezes, %zu scans typed, %zu refused "
                 "aloud, %d lost, %d doubled, %d refused yet stored, %zu stored untyped\n",
                 minutes, kRegisters, freezes.load(), typed.size(), refused.size(), lost, doubled,
                 storedRefused, extra);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(doubled, 0);
    EXPECT_EQ(storedRefused, 0);
    EXPECT_EQ(extra, 0u);
    EXPECT_FALSE(office.quitCode.has_value());
    WorkWindows::clear();
    app().Event_Close();
}

// The district's day under every fault, run by hand (PLATEWELL_DISTRICT_MINUTES, 10 unless set):
//
//     build/plain/tests/test_server --gtest_also_run_disabled_tests
//     --gtest_filter='ChaosTrial.*DistrictFive*'
//
// Five registers and an office entering deposits, each in a process of its own and reaching
// the server across a network (a relay), while the server is frozen, killed and started again
// after a while, restarted as its service restarts it (SIGTERM, then at once again), cut off by
// a network that swallows everything, and its disk filled up. Every scan and deposit typed is
// then stored once, or was named to the cashier as not taken (and is stored not at all).
TEST_F(ChaosTrial, DISABLED_DistrictFiveRegistersAndAnOfficeUnderEveryFault)
{
    const int minutes = minutesFrom("PLATEWELL_DISTRICT_MINUTES", 10);
    const qint64 dayMs = qint64(minutes) * 60000;
    constexpr int kRegisters = 5;
    constexpr int kEach = 4000; // more than a register scans in the day
    constexpr int kDeposits = 1000;
    const int firstDeposit = kFirstId + kRegisters * kEach;
    TestServer::Options options;
    options.fillableDisk = true;
    TestServer server(options);
    ASSERT_TRUE(server.start());
    Relay relay(server.port);
    ASSERT_NE(relay.port, 0);
    {
        auto seed = server.client();
        ASSERT_TRUE(seed->begin());
        ASSERT_NO_FATAL_FAILURE(addStudents(*seed, kRegisters * kEach + kDeposits));
        ASSERT_NO_FATAL_FAILURE(addPrices(*seed));
        ASSERT_TRUE(seed->commit());
    }
    QTemporaryDir goDir;
    const QString goFile = goDir.filePath(QStringLiteral("go"));
    std::vector<std::unique_ptr<StationProcess>> stations;
    for (int r = 0; r < kRegisters; ++r)
        stations.push_back(std::make_unique<StationProcess>(
            server, QStringLiteral("scan %1 %2 %3").arg(kFirstId + r * kEach).arg(kEach).arg(dayMs),
            goFile, relay.port));
    stations.push_back(std::make_unique<StationProcess>(
        server, QStringLiteral("deposit %1 %2 %3").arg(firstDeposit).arg(kDeposits).arg(dayMs),
        goFile, relay.port));
    for (auto& station : stations)
        ASSERT_TRUE(station->ready());
    StationProcess::go(goFile);

    // The faults, one every 20 to 40 seconds; the server is started again from this thread,
    // which owns its process.
    auto* random = QRandomGenerator::global();
    QStringList faults;
    std::map<QString, int> kinds;
    QElapsedTimer day;
    day.start();
    const auto wait = [](int ms) { QTest::qWait(ms); };
    while (day.elapsed() + 30000 < dayMs) {
        wait(20000 + int(random->bounded(20000)));
        const pid_t pid = pid_t(server.pid());
        QString what;
        switch (random->bounded(5)) {
        case 0: {
            const int ms = 2000 + int(random->bounded(8000));
            what = QStringLiteral("freeze %1 ms").arg(ms);
            ::kill(pid, SIGSTOP);
            wait(ms);
            ::kill(pid, SIGCONT);
            break;
        }
        case 1: {
            const int ms = 1000 + int(random->bounded(4000));
            what = QStringLiteral("kill, back after %1 ms").arg(ms);
            server.kill();
            wait(ms);
            EXPECT_TRUE(server.start());
            break;
        }
        case 2:
            what = QStringLiteral("restart");
            server.stop(SIGTERM);
            EXPECT_TRUE(server.start());
            break;
        case 3: {
            const int ms = 3000 + int(random->bounded(9000));
            what = QStringLiteral("black hole %1 ms").arg(ms);
            relay.setMode(Relay::Mode::Swallow);
            wait(ms);
            relay.setMode(Relay::Mode::Pass);
            break;
        }
        case 4: {
            const int ms = 5000 + int(random->bounded(10000));
            what = QStringLiteral("full disk %1 ms").arg(ms);
            server.fillDisk(true);
            wait(ms);
            server.fillDisk(false);
            break;
        }
        }
        faults << what;
        ++kinds[what.section(QLatin1Char(' '), 0, 0).remove(QLatin1Char(','))];
        std::fprintf(stderr, "district: %lld s: %s\n", day.elapsed() / 1000, qPrintable(what));
    }

    // What each station typed and was told it did not take.
    std::vector<int> typed;
    std::set<int> named;
    std::vector<int> deposits;
    bool behind = false;
    for (size_t s = 0; s < stations.size(); ++s) {
        const QString out = stations[s]->finished(int(dayMs) + 5 * TestServer::kPatientMs);
        EXPECT_FALSE(out.isEmpty()) << "station " << s << " did not end its day";
        EXPECT_TRUE(out.contains(u"OPENED 1")) << "station " << s << " quit: "
                                               << out.right(2000).toStdString();
        behind = behind || out.contains(QLatin1String("BEHIND"));
        for (const QString& line : out.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("TYPED ")))
                (s + 1 == stations.size() ? deposits : typed).push_back(line.mid(6).toInt());
            else if (line.startsWith(QLatin1String("REFUSED ")) ||
                     line.startsWith(QLatin1String("KEPT ")))
                named.insert(line.section(QLatin1Char(' '), 1, 1).toInt());
        }
    }
    EXPECT_FALSE(behind) << "a register did not take the last scan typed";
    std::map<int, int> stored;
    ASSERT_NO_FATAL_FAILURE(countStoredMeals(server, stored));
    int lost = 0;
    int doubled = 0;
    int namedYetStored = 0;
    int depositsStored = 0;
    const auto judge = [&](const std::vector<int>& ids, bool isDeposit) {
        for (const int id : ids) {
            const int rows = stored.count(id) ? stored[id] : 0;
            if (named.count(id)) {
                // A deposit the window still held may have been stored by its last Accept.
                if (rows > (isDeposit ? 1 : 0))
                    ++namedYetStored;
            } else if (rows == 0) {
                ++lost;
                std::fprintf(stderr, "district: %s %d lost\n", isDeposit ? "deposit" : "scan",
                             id);
            } else if (rows > 1) {
                ++doubled;
                std::fprintf(stderr, "district: %s %d stored %d times\n",
                             isDeposit ? "deposit" : "scan", id, rows);
            } else if (isDeposit) {
                ++depositsStored;
            }
        }
    };
    judge(typed, false);
    judge(deposits, true);
    const std::set<int> typedOnce = [&] {
        std::set<int> all(typed.begin(), typed.end());
        all.insert(deposits.begin(), deposits.end());
        return all;
    }();
    const size_t extra = std::count_if(stored.begin(), stored.end(), [&typedOnce](const auto& s) {
        return !typedOnce.count(s.first);
    });
    // The scans and deposits named, for a lost one to be read beside them.
    QStringList namedIds;
    for (const int id : named)
        namedIds << QString::number(id);
    std::fprintf(stderr, "district: named as not taken: %s\n", qPrintable(namedIds.join(u' ')));
    QStringList kindCounts;
    for (const auto& [kind, n] : kinds)
        kindCounts << QStringLiteral("%1 %2").arg(n).arg(kind);
    std::fprintf(stderr,
                 "district: %d minutes, %lld faults (%s), %zu scans typed, %zu deposits typed "
                 "(%d stored), %zu named as not taken, %d lost, %d doubled, %d named yet "
                 "stored, %zu stored untyped\n",
                 minutes, qint64(faults.size()), qPrintable(kindCounts.join(u", ")),
                 typed.size(), deposits.size(), depositsStored, named.size(), lost, doubled,
                 namedYetStored, extra);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(doubled, 0);
    EXPECT_EQ(namedYetStored, 0);
    EXPECT_EQ(extra, 0u);
}

} // namespace
