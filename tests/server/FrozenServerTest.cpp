// A register whose server hangs (stopped, as SIGSTOP stops it) or goes silent: no scan keeps it
// from answering for longer than the station's wait for the server and a moment, it says once
// that the server cannot be reached, and the entry on screen is stored exactly once when the
// server answers again.

#include "StationFixture.h"

#include "accounts/AccountWindows.h"
#include "accounts/Deposit.h"
#include "app/WorkWindows.h"
#include "common/Dates.h"
#include "common/Keyboard.h"
#include "common/PlatformControls.h"
#include "common/RegisterControls.h"
#include "common/Windows.h"
#include "register/Lunch.h"
#include "reports/ReportWindows.h"
#include "support/ReadingResponder.h"
#include "support/RealBoxes.h"
#include "support/TakenOrNamed.h"
#include "support/WindowKeys.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTest>
#include <QThread>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <future>
#include <map>
#include <optional>
#include <thread>
#include <gtest/gtest.h>

namespace {

// The station's wait for the server while it hangs, lowered from its five seconds so the test
// stays short. While the server answers, the station waits as long as a loaded machine needs,
// so that nothing it does then is taken for a hang.
constexpr int kWaitMs = 1000;

// The server hangs while one lives, and the station waits for it only a short while; ended,
// however the test ends, the server goes on and the station waits as long as before.
class Frozen {
public:
    Frozen(TestServer& server, DbConnection& station)
        : m_server(server), m_station(dynamic_cast<ServerClient&>(station))
    {
        waits(kWaitMs);
        m_server.freeze();
    }
    ~Frozen() { thaw(); }
    void thaw()
    {
        if (!m_frozen)
            return;
        m_frozen = false;
        m_server.thaw();
        waits(TestServer::kPatientMs);
    }
    Frozen(const Frozen&) = delete;
    Frozen& operator=(const Frozen&) = delete;

private:
    void waits(int ms) { m_station.answerWaitMs = m_station.connectTimeoutMs = ms; }

    TestServer& m_server;
    ServerClient& m_station;
    bool m_frozen = true;
};

// Another station writing: from its making until done() (or its end), it holds the database's
// write lock, with a pending row of account 1 of its own, which it then commits.
class OtherStationWriting {
public:
    explicit OtherStationWriting(TestServer& server)
        : m_station([&server, this, letGo = m_letGo.get_future()] {
              auto other = server.client();
              other->answerWaitMs = TestServer::kPatientMs;
              const bool held =
                  other->begin() &&
                  other->execute(QStringLiteral("INSERT INTO Meal (MealID) VALUES ('1')"));
              m_holding.set_value();
              if (!held)
                  return;
              letGo.wait();
              other->commit();
          })
    {
        m_holding.get_future().wait();
    }
    ~OtherStationWriting() { done(); }
    OtherStationWriting(const OtherStationWriting&) = delete;
    OtherStationWriting& operator=(const OtherStationWriting&) = delete;

    void done()
    {
        if (!m_station.joinable())
            return;
        m_letGo.set_value();
        m_station.join();
    }

private:
    std::promise<void> m_holding;
    std::promise<void> m_letGo;
    std::thread m_station;
};

class FrozenServerTest : public StationFixture {
protected:
    void SetUp() override
    {
        StationFixture::SetUp();
        registerAtLunch();
    }
    void TearDown() override
    {
        WorkWindows::clear();
        StationFixture::TearDown();
    }

    void prepare(TestServer& server)
    {
        ASSERT_NO_FATAL_FAILURE(openOn(server));
        DbConnection& db = *store().RBData;
        ASSERT_NO_FATAL_FAILURE(addPrices(db));
        for (const auto& [id, first, last] :
             {std::tuple{1001, "Ann", "Adams"}, {1003, "Cal", "Cole"}})
            ASSERT_TRUE(db.execute(
                QStringLiteral("INSERT INTO Students (ID, First, Last, Balance, Status, Extra) "
                               "VALUES (?, ?, ?, 20, 'P1', '')"),
                {id, QString::fromLatin1(first), QString::fromLatin1(last)}));
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO Students (ID, Track) VALUES (-1, 0)")));
    }

    // Scans as a cashier does, and answers how long the register did not answer; the event
    // loop then runs a moment, as it does between two scans.
    static qint64 scan(Lunch& lunch, const QString& text)
    {
        QElapsedTimer clock;
        clock.start();
        lunch.EnterID->clear();
        QTest::keyClicks(lunch.EnterID, text);
        QTest::keyClick(lunch.EnterID, Qt::Key_Return);
        const qint64 took = clock.elapsed();
        QTest::qWait(250);
        return took;
    }
};

TEST_F(FrozenServerTest, ARegisterScanningThroughAHungServerAnswersAndStoresTheEntryOnce)
{
    TestServer server;
    ASSERT_NO_FATAL_FAILURE(prepare(server));
    Lunch* lunch = openRegister();
    ASSERT_NE(lunch, nullptr);
    // How long a scan the server answers takes on this machine, in this build.
    const qint64 answered = scan(*lunch, QStringLiteral("1001"));
    ASSERT_EQ(lunch->name->text(), QStringLiteral("Adams, Ann"));

    // The server hangs for a while, as long as several of the station's waits.
    Frozen frozen(server, *store().RBData);
    prompts->onMessage();
    QElapsedTimer hung;
    hung.start();
    int scans = 0;
    while (hung.elapsed() < 4 * kWaitMs) {
        const qint64 took = scan(*lunch, QStringLiteral("1003"));
        EXPECT_LE(took, kWaitMs + 1000 + answered) << "scan " << scans;
        ++scans;
    }
    EXPECT_GE(scans, 2);
    // Said once, in plain words, with what became of the entry; the warning line says it at
    // every scan.
    ASSERT_EQ(prompts->messages.size(), 1) << prompts->messages.join(u'|').toStdString();
    EXPECT_TRUE(prompts->messages.at(0).contains(u"cannot be reached"));
    EXPECT_TRUE(prompts->messages.at(0).contains(u"The entry on screen is not saved yet"));
    EXPECT_TRUE(lunch->Warning->text().contains(u"Server cannot be reached"));
    EXPECT_EQ(lunch->ID->text(), QStringLiteral("1001"));
    EXPECT_FALSE(prompts->quitCode.has_value());

    // Back: the next scan stores the entry on screen, once, and takes the new one.
    frozen.thaw();
    QDeadlineTimer patience(TestServer::kPatientMs);
    while (lunch->name->text() != QLatin1String("Cole, Cal") && !patience.hasExpired())
        scan(*lunch, QStringLiteral("1003"));
    EXPECT_EQ(lunch->name->text(), QStringLiteral("Cole, Cal"));
    lunch->Save->click();
    auto check = server.client();
    const auto rows = check->select(QStringLiteral("SELECT MealID, count(*) FROM Meal "
                                                   "GROUP BY MealID ORDER BY MealID"));
    ASSERT_TRUE(rows) << check->errorMessage().toStdString();
    ASSERT_EQ(rows->rowCount(), 2);
    for (const auto& row : rows->rows())
        EXPECT_EQ(row[1].toLongLong(), 1) << row[0].toString().toStdString();
    EXPECT_EQ(prompts->messages.size(), 1) << prompts->messages.join(u'|').toStdString();
    EXPECT_FALSE(prompts->quitCode.has_value());
}

// The register's entry goes to the server in one exchange with the scanned account's day
// counter: held up behind another station's writing past the register's wait, none of it is
// done; the register says the server is busy, keeps the entry on screen, and once the other
// station is done stores it once and counts the scanned account's meal once.
TEST_F(FrozenServerTest, AnEntryHeldUpByAnotherStationsWritingIsKeptAndStoredOnce)
{
    TestServer server;
    ASSERT_NO_FATAL_FAILURE(prepare(server));
    Lunch* lunch = openRegister();
    ASSERT_NE(lunch, nullptr);
    scan(*lunch, QStringLiteral("1001"));
    ASSERT_EQ(lunch->name->text(), QStringLiteral("Adams, Ann"));

    OtherStationWriting office(server);
    prompts->onMessage();
    // The station waits for the other station's lock as a register does, not as patiently as
    // the test's other statements.
    auto& station = dynamic_cast<ServerClient&>(*store().RBData);
    station.answerWaitMs = 5000;
    scan(*lunch, QStringLiteral("1003"));
    station.answerWaitMs = TestServer::kPatientMs;
    ASSERT_EQ(prompts->messages.size(), 1) << prompts->messages.join(u'|').toStdString();
    EXPECT_TRUE(prompts->messages.at(0).contains(u"busy: another station is writing"))
        << prompts->messages.at(0).toStdString();
    EXPECT_TRUE(prompts->messages.at(0).contains(u"1003 was not taken"));
    EXPECT_TRUE(lunch->Warning->text().contains(u"Server busy"));
    EXPECT_EQ(lunch->ID->text(), QStringLiteral("1001"));

    auto check = server.client();
    const auto value = [&check](const QString& sql) {
        const auto rows = check->select(sql);
        return rows && rows->rowCount() > 0 ? rows->text(0) : QStringLiteral("unreadable");
    };
    // Nothing of the held-up exchange was done: neither the entry nor the counter.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Meal")), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("SELECT Extra FROM Students WHERE ID = 1003")), QString());

    office.done();
    scan(*lunch, QStringLiteral("1003"));
    EXPECT_EQ(lunch->name->text(), QStringLiteral("Cole, Cal"));
    lunch->Save->click();
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(MealID) FROM (SELECT MealID FROM Meal "
                                   "ORDER BY MealID)")),
              QStringLiteral("1,1001,1003"));
    // The day counter "day:breakfasts:lunches:snacks:date" counts one lunch.
    EXPECT_EQ(
        value(QStringLiteral("SELECT Extra FROM Students WHERE ID = 1003")).section(u':', 2, 2),
        QStringLiteral("1"));
    EXPECT_EQ(prompts->messages.size(), 1) << prompts->messages.join(u'|').toStdString();
    EXPECT_FALSE(prompts->quitCode.has_value());
}

// A scan typed while the register waits for a hung server is not thrown away: it reaches the
// register once the wait is over, and is taken.
TEST_F(FrozenServerTest, AScanTypedWhileTheRegisterWaitsIsTakenOnceTheWaitIsOver)
{
    TestServer server;
    ASSERT_NO_FATAL_FAILURE(prepare(server));
    ASSERT_TRUE(store().RBData->execute(
        QStringLiteral("INSERT INTO Students (ID, First, Last, Balance, Status, Extra) VALUES "
                       "(1005, 'Eve', 'Egan', 20, 'P1', '')")));
    Lunch* lunch = openRegister();
    ASSERT_NE(lunch, nullptr);
    scan(*lunch, QStringLiteral("1001"));
    ASSERT_EQ(lunch->name->text(), QStringLiteral("Adams, Ann"));
    Frozen frozen(server, *store().RBData);
    // Typed while the register waits: the keys wait in the queue until the wait is over. They
    // reach the register's window first, as the keyboard sends them.
    const auto type = [window = lunch->windowHandle()](Qt::Key key, const QString& text) {
        for (const QEvent::Type kind : {QEvent::KeyPress, QEvent::KeyRelease})
            QCoreApplication::postEvent(window, new QKeyEvent(kind, key, Qt::NoModifier, text));
    };
    for (const QChar digit : QStringLiteral("1005"))
        type(Qt::Key(Qt::Key_0 + digit.digitValue()), QString(digit));
    type(Qt::Key_Return, QStringLiteral("\r"));
    prompts->onMessage();
    lunch->EnterID->setText(QStringLiteral("1003"));
    lunch->ProcessIDField();
    EXPECT_TRUE(lunch->Warning->text().contains(u"1003 not taken"))
        << lunch->Warning->text().toStdString();
    // The server answers again before the register takes in what was typed meanwhile, past
    // the station's pause after a server it gave up on.
    frozen.thaw();
    QThread::msleep(1200);
    for (QDeadlineTimer patience(TestServer::kPatientMs);
         lunch->name->text() != QLatin1String("Egan, Eve") && !patience.hasExpired();)
        QTest::qWait(50);
    EXPECT_EQ(lunch->name->text(), QStringLiteral("Egan, Eve"));
    lunch->Save->click();
    auto check = server.client();
    const auto rows = check->select(QStringLiteral("SELECT group_concat(MealID) FROM (SELECT "
                                                   "MealID FROM Meal ORDER BY MealID)"));
    ASSERT_TRUE(rows) << check->errorMessage().toStdString();
    EXPECT_EQ(rows->text(0), QStringLiteral("1001,1005"));
    EXPECT_EQ(prompts->pending(), 0);
}

// The server stays lost after the register has said so: hung, or stopped (each connection
// refused, tried again for a moment as a restarting server is). The next scan waits again, and
// fails again without a box (said once per outage). What the cashier typed during that second
// wait meets the station's pause after a failed reconnection and fails at once, one after
// another: every one of them is named on the warning line together with the scan that waited,
// not each in turn over the one before.
class SecondFailedWaitTest : public FrozenServerTest,
                             public ::testing::WithParamInterface<bool> {};

TEST_P(SecondFailedWaitTest, ScansTypedDuringItAreNamedTogether)
{
    const bool stopped = GetParam();
    TestServer server;
    ASSERT_NO_FATAL_FAILURE(prepare(server));
    Lunch* lunch = openRegister();
    ASSERT_NE(lunch, nullptr);
    scan(*lunch, QStringLiteral("1001"));
    ASSERT_EQ(lunch->name->text(), QStringLiteral("Adams, Ann"));
    RealBoxes boxes;
    std::optional<Frozen> frozen;
    if (stopped) {
        auto& station = dynamic_cast<ServerClient&>(*store().RBData);
        station.answerWaitMs = station.connectTimeoutMs = kWaitMs;
        server.kill();
    } else {
        frozen.emplace(server, *store().RBData);
    }
    scan(*lunch, QStringLiteral("1002"));
    ASSERT_EQ(boxes.boxes.size(), 1);
    ASSERT_TRUE(boxes.boxes.first().contains(u"1002 was not taken"))
        << boxes.boxes.first().toStdString();
    // Past the pause after the failed reconnection: the next scan tries the server again.
    QTest::qWait(1300);
    TakenOrNamed outcome(*lunch);
    // Typed while the register waits: the keys wait in the queue until the wait is over, as
    // the keyboard's do while the program waits, however slow the machine.
    const QStringList typed{"1004", "1005", "1006"};
    for (const QString& id : typed)
        WindowKeys::scan(lunch->windowHandle(), id);
    lunch->EnterID->setText(QStringLiteral("1003"));
    lunch->ProcessIDField();
    for (QDeadlineTimer patience(TestServer::kPatientMs);
         !lunch->Warning->text().contains(u"1006") && !patience.hasExpired();)
        QTest::qWait(20);
    // Read at a glance: the line names every scan of the wait, and no other box came up.
    EXPECT_TRUE(lunch->Warning->text().contains(u"1003, 1004, 1005, 1006 not taken"))
        << lunch->Warning->text().toStdString();
    EXPECT_EQ(boxes.boxes.size(), 1) << boxes.boxes.join(u'|').toStdString();
    outcome.expect(QStringList{"1003"} + typed, {}, boxes);
    // None of them was stored; the entry on screen (1001) is kept for the server's return.
    if (frozen)
        frozen->thaw();
    else
        ASSERT_TRUE(server.start());
    EXPECT_EQ(lunch->ID->text(), QStringLiteral("1001"));
    auto check = server.client();
    const auto rows = check->select(QStringLiteral("SELECT count(*) FROM Meal"));
    ASSERT_TRUE(rows) << check->errorMessage().toStdString();
    EXPECT_EQ(rows->text(0), QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(ServerLost, SecondFailedWaitTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& stopped) {
                             return std::string(stopped.param ? "Stopped" : "Hung");
                         });

// A cashier scans on while the server is held up for less than the station's wait: every
// scan typed meanwhile reaches the register through its window, as the keyboard sends it, and
// is stored once, in the order scanned.
class HeldServerTest : public FrozenServerTest, public ::testing::WithParamInterface<int> {};

TEST_P(HeldServerTest, EveryScanTypedWhileTheServerIsHeldIsStoredInOrder)
{
    TestServer server;
    ASSERT_NO_FATAL_FAILURE(prepare(server));
    QStringList ids;
    for (int id = 2001; id <= 2010; ++id) {
        ASSERT_TRUE(store().RBData->execute(
            QStringLiteral("INSERT INTO Students (ID, First, Last, Balance, Status, Extra) "
                           "VALUES (?, 'Kid', ?, 20, 'P1', '')"),
            {id, QStringLiteral("Number%1").arg(id)}));
        ids << QString::number(id);
    }
    Lunch* lunch = openRegister();
    ASSERT_NE(lunch, nullptr);
    scan(*lunch, QStringLiteral("1001"));
    ASSERT_EQ(lunch->name->text(), QStringLiteral("Adams, Ann"));

    const int holdMs = GetParam();
    server.freeze();
    // The scanner types into the register's window while the register waits for the server,
    // which is let go on before the station's wait is over.
    QWindow* window = lunch->windowHandle();
    ASSERT_NE(window, nullptr);
    std::thread cashier([&server, window, ids, holdMs] {
        QElapsedTimer held;
        held.start();
        const auto type = [window](Qt::Key key, const QString& text) {
            for (const QEvent::Type kind : {QEvent::KeyPress, QEvent::KeyRelease})
                QCoreApplication::postEvent(window, new QKeyEvent(kind, key, Qt::NoModifier, text));
        };
        for (const QString& id : ids) {
            std::this_thread::sleep_for(std::chrono::milliseconds(holdMs / (ids.size() + 2)));
            for (const QChar digit : id)
                type(Qt::Key(Qt::Key_0 + digit.digitValue()), QString(digit));
            type(Qt::Key_Return, QStringLiteral("\r"));
        }
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::max<qint64>(0, holdMs - held.elapsed())));
        server.thaw();
    });
    scan(*lunch, QStringLiteral("1003"));
    cashier.join();
    for (QDeadlineTimer patience(TestServer::kPatientMs);
         lunch->ID->text() != ids.last() && !patience.hasExpired();)
        QTest::qWait(50);
    EXPECT_EQ(lunch->ID->text(), ids.last()) << lunch->Warning->text().toStdString();
    lunch->Save->click();
    auto check = server.client();
    const auto rows = check->select(QStringLiteral(
        "SELECT group_concat(MealID) FROM (SELECT MealID FROM Meal ORDER BY TransNumber)"));
    ASSERT_TRUE(rows) << check->errorMessage().toStdString();
    EXPECT_EQ(rows->text(0), (QStringList{"1001", "1003"} + ids).join(u','));
    EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Holds, HeldServerTest, ::testing::Values(500, 1500, 3000),
                         [](const ::testing::TestParamInfo<int>& hold) {
                             return QStringLiteral("Held%1ms").arg(hold.param).toStdString();
                         });

// A register opened while the server hangs opens (its scans say the server is not there), and
// says so once, not once for each of its lists.
TEST_F(FrozenServerTest, ARegisterOpenedWhileTheServerHangsSaysItOnce)
{
    TestServer server;
    ASSERT_NO_FATAL_FAILURE(prepare(server));
    const Frozen frozen(server, *store().RBData);
    prompts->onMessage();
    app()._DataEntryLunch_Action();
    EXPECT_EQ(prompts->pending(), 0);
    ASSERT_EQ(prompts->messages.size(), 1) << prompts->messages.join(u'|').toStdString();
    EXPECT_TRUE(prompts->messages.first().contains(u"The database server could not be reached"));
    EXPECT_NE(Windows::find<Lunch>(), nullptr);
}

// The deposit window opened while the server hangs: its list is the station's pending deposits,
// which cannot be read, so it says once why it does not open and is gone, leaving no backup
// of an empty list; once the server answers it opens with the pending deposits.
TEST_F(FrozenServerTest, TheDepositWindowOpenedWhileTheServerHangsSaysOnceWhyItDoesNotOpen)
{
    TestServer server;
    ASSERT_NO_FATAL_FAILURE(prepare(server));
    AccountWindows::provide();
    ASSERT_TRUE(store().AddMealRecord(QStringLiteral("D"), QStringLiteral("5.00"),
                                      QStringLiteral("1001"), QStringLiteral("Adams, Ann"), 0,
                                      QStringLiteral("2026-03-16 11:01:00"), 1, QString()));
    const QDir backups(app().ExternalsLocation + QStringLiteral("/LWBackup"));
    const qsizetype backupsBefore = backups.entryList(QDir::Files).size();

    Frozen frozen(server, *store().RBData);
    prompts->onMessage();
    QElapsedTimer clock;
    clock.start();
    app()._DataEntryDeposit_Action();
    const qint64 hung = clock.elapsed();
    QTest::qWait(50);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(prompts->pending(), 0);
    ASSERT_EQ(prompts->messages.size(), 1) << prompts->messages.join(u'|').toStdString();
    const QString said = prompts->messages.first();
    EXPECT_TRUE(said.startsWith(QStringLiteral("The deposit window was not opened: this "
                                               "station's pending deposits could not be read")))
        << said.toStdString();
    EXPECT_TRUE(said.endsWith(QStringLiteral("error DepLoadDep"))) << said.toStdString();
    EXPECT_TRUE(said.contains(u"no answer within")) << said.toStdString();
    EXPECT_TRUE(said.contains(u"try again in a moment, once the server is back"));
    EXPECT_EQ(WorkWindows::existing(QStringLiteral("Deposit")), nullptr);
    EXPECT_EQ(backups.entryList(QDir::Files).size(), backupsBefore);

    frozen.thaw();
    QDeadlineTimer patience(TestServer::kPatientMs);
    while (!store().RBData->select(QStringLiteral("SELECT 1")) && !patience.hasExpired())
        QTest::qWait(100);
    prompts->messages.clear();
    clock.restart();
    app()._DataEntryDeposit_Action();
    // The hung server kept the window from answering no longer than the station's wait and a
    // moment beyond what its opening takes on this machine when the server answers.
    EXPECT_LE(hung, kWaitMs + 1000 + clock.elapsed());
    auto* deposit = qobject_cast<Deposit*>(WorkWindows::existing(QStringLiteral("Deposit")));
    ASSERT_NE(deposit, nullptr);
    EXPECT_TRUE(deposit->isVisible());
    EXPECT_EQ(deposit->TotalSaved->text(), QStringLiteral("1"));
    EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join(u'|').toStdString();
    deposit->close();
}

struct WindowCase {
    const char* name;
    bool (App::*open)();
};

std::ostream& operator<<(std::ostream& out, const WindowCase& c)
{
    return out << c.name;
}

class FrozenWindowsTest : public FrozenServerTest,
                          public ::testing::WithParamInterface<WindowCase> {};

// Opened on a hung server, each window says so once, in plain words with the routine that
// failed after them if at all, and waits for the server once: the rest of the action fails at
// once even after the user has read the box for a while.
TEST_P(FrozenWindowsTest, OneActionOnAHungServerGivesOneBoxInPlainWordsAndOneWait)
{
    TestServer server;
    ASSERT_NO_FATAL_FAILURE(prepare(server));
    AccountWindows::provide();
    ReportWindows::provide();
    ASSERT_TRUE(store().AddMealRecord(QStringLiteral("L"), QStringLiteral("Meal"),
                                      QStringLiteral("1001"), QStringLiteral("Adams, Ann"), 1,
                                      QStringLiteral("2026-03-16 11:01:00"), 1, QString()));
    ASSERT_TRUE(store().AddMealRecord(QStringLiteral("D"), QStringLiteral("5.00"),
                                      QStringLiteral("1001"), QStringLiteral("Adams, Ann"), 0,
                                      QStringLiteral("2026-03-16 11:01:00"), 1, QString()));
    store().CountMealType();
    // How long the window's opening takes on this machine when the server answers is not
    // measured here: the box comes before anything is opened, so the bound is the wait alone.
    Frozen frozen(server, *store().RBData);
    qint64 took = 0;
    QStringList boxes;
    qint64 reading = 0;
    {
        // The user reads the box a while, long after the station's pause between two tries
        // of a lost server is over.
        ReadingResponder user(1500);
        (app().*GetParam().open)();
        // What the action took, not the test's own moment after it.
        took = user.clock.elapsed();
        QTest::qWait(100);
        boxes = user.boxes;
        reading = user.reading;
    }
    ASSERT_EQ(boxes.size(), 1) << boxes.join(u" || ").toStdString();
    for (const char* routine : {"there is an error in", "error "})
        EXPECT_FALSE(boxes.first().startsWith(QLatin1String(routine)))
            << boxes.first().toStdString();
    EXPECT_LE(took - reading, kWaitMs + 1000);
}

const WindowCase kWindows[] = {
    {"AccountManager", &App::_DataEntryAccountData_Action},
    {"FamilyManager", &App::_DataEntryFamilyManager_Action},
    {"DepositWindow", &App::_DataEntryDeposit_Action},
    {"Register", &App::_DataEntryLunch_Action},
    {"LunchReport", &App::_ReportsLunchReport_Action},
    {"DepositReport", &App::_ReportsDepositReport_Action},
    {"History", &App::_ReportsHistory_Action},
};
INSTANTIATE_TEST_SUITE_P(Windows, FrozenWindowsTest, ::testing::ValuesIn(kWindows),
                         [](const auto& info) { return std::string(info.param.name); });

// A statement waiting behind another station's write lock is answered within the station's
// wait for an answer and a second, however long the other station holds on: busy, with nothing
// of it done, and the station's connection goes on.
TEST(LockWaitTest, AStatementWaitingForAnotherStationsLockIsAnsweredBusyInTime)
{
    TestServer server;
    ASSERT_TRUE(server.start());
    OtherStationWriting office(server);
    auto station = server.client();
    station->answerWaitMs = kWaitMs;
    // How long a statement the server answers at once takes on this machine, in this build.
    QElapsedTimer pace;
    pace.start();
    ASSERT_TRUE(station->select(QStringLiteral("SELECT 1")));
    const qint64 answered = pace.elapsed();
    QElapsedTimer waited;
    waited.start();
    const bool stored = station->execute(QStringLiteral("INSERT INTO Meal (MealID) VALUES ('2')"));
    const qint64 took = waited.elapsed();
    const DbConnection::Lost lost = station->lost();
    const QString said = station->errorMessage();
    // Reads are not held up by a writer.
    const auto read = station->select(QStringLiteral("SELECT count(*) FROM Meal"));
    office.done();
    EXPECT_FALSE(stored);
    EXPECT_EQ(lost, DbConnection::Lost::Busy);
    EXPECT_EQ(said, NetProtocol::busyMessage());
    EXPECT_GE(took, kWaitMs / 2);
    EXPECT_LE(took, kWaitMs + 1000 + answered);
    ASSERT_TRUE(read) << station->errorMessage().toStdString();
    EXPECT_EQ(read->rows().at(0).at(0).toLongLong(), 0);
    // Once the other station is done, the same write goes through, once.
    EXPECT_TRUE(station->execute(QStringLiteral("INSERT INTO Meal (MealID) VALUES ('2')")))
        << station->errorMessage().toStdString();
    const auto rows = station->select(QStringLiteral("SELECT group_concat(MealID) FROM Meal"));
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->text(0), QStringLiteral("1,2"));
}

// A cashier scans on, and then presses Ctrl+W, while the register waits for longer than its
// wait: for a hung server or for another station's writing. The wait ends in failure and a
// real box comes up over the register; every scan typed is stored once or named as not taken,
// by its ID, and the Ctrl+W is acted on (the register closes, or says why it stays open).
struct HeldTooLong {
    const char* name;
    bool otherStation; // another station holds the write lock; otherwise the server hangs
    int holdMs;
};

class TypedDuringAFailedWaitTest : public FrozenServerTest,
                                   public ::testing::WithParamInterface<HeldTooLong> {};

TEST_P(TypedDuringAFailedWaitTest, EveryScanAndTheCloseAreTakenOrNamed)
{
    TestServer server;
    ASSERT_NO_FATAL_FAILURE(prepare(server));
    const QStringList typed{"1004", "1005", "1006", "1007"};
    for (const QString& id : QStringList{"1002"} + typed)
        ASSERT_TRUE(store().RBData->execute(
            QStringLiteral("INSERT INTO Students (ID, First, Last, Balance, Status, Extra) "
                           "VALUES (?, 'Kid', ?, 20, 'P1', '')"),
            {id, QStringLiteral("Number") + id}));
    Lunch* lunch = openRegister();
    ASSERT_NE(lunch, nullptr);
    scan(*lunch, QStringLiteral("1001"));
    ASSERT_EQ(lunch->name->text(), QStringLiteral("Adams, Ann"));
    TakenOrNamed outcome(*lunch);
    RealBoxes boxes;
    auto& station = dynamic_cast<ServerClient&>(*store().RBData);
    station.answerWaitMs = station.connectTimeoutMs = 5000;
    const HeldTooLong held = GetParam();
    std::optional<OtherStationWriting> office;
    if (held.otherStation)
        office.emplace(server);
    else
        server.freeze();
    QWindow* window = lunch->windowHandle();
    ASSERT_NE(window, nullptr);
    std::thread cashier([&server, &office, window, typed, held] {
        QElapsedTimer clock;
        clock.start();
        for (const QString& id : typed) {
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            WindowKeys::scan(window, id);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        WindowKeys::close(window);
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::max<qint64>(0, held.holdMs - clock.elapsed())));
        if (office)
            office->done();
        else
            server.thaw();
    });
    scan(*lunch, QStringLiteral("1002"));
    cashier.join();
    station.answerWaitMs = station.connectTimeoutMs = TestServer::kPatientMs;
    outcome.untilClosedOrKeptOpen(boxes, TestServer::kPatientMs);

    auto check = server.client();
    const auto rows = check->select(QStringLiteral("SELECT MealID, count(*) FROM Meal "
                                                   "WHERE MealID <> '1' GROUP BY MealID"));
    ASSERT_TRUE(rows) << check->errorMessage().toStdString();
    std::map<QString, qint64> stored;
    for (const auto& row : rows->rows())
        stored[row[0].toString()] = row[1].toLongLong();
    EXPECT_EQ(stored[QStringLiteral("1001")], 1);
    outcome.expect(QStringList{"1002"} + typed, stored, boxes);
    EXPECT_FALSE(boxes.quitCode.has_value());
}

INSTANTIATE_TEST_SUITE_P(Holds, TypedDuringAFailedWaitTest,
                         ::testing::Values(HeldTooLong{"ServerHung6s", false, 6000},
                                           HeldTooLong{"ServerHung9s", false, 9000},
                                           HeldTooLong{"AnotherStationWriting9s", true, 9000}),
                         [](const ::testing::TestParamInfo<HeldTooLong>& held) {
                             return std::string(held.param.name);
                         });

} // namespace
