// Every entry and deposit is stored exactly once whatever the connection does: a scan at the
// register (its entry, the scanned account's counter and its pending sums in one exchange),
// the register's Save
// (the entry alone, in one exchange), a deposit at the deposit window, a meal report run and a
// deposit report run go through the real server, which is killed, restarted, frozen or held up
// on its disk at each statement of their group (before, inside and after the savepoint, during
// the commit, and during a commit held past the station's wait for an answer; a statement sent
// ahead is struck as it is given, before its exchange leaves). Each then goes on as the office
// would, and ends with everything stored once and the station working without a restart.

#include "CuedClient.h"
#include "StationFixture.h"

#include "accounts/AccountWindows.h"
#include "accounts/Deposit.h"
#include "app/WorkWindows.h"
#include "common/PlatformControls.h"
#include "common/RegisterControls.h"
#include "common/SortableListbox.h"
#include "common/WaitNotice.h"
#include "reports/DepositReport.h"
#include "reports/MealReport.h"
#include "reports/ReportWindows.h"
#include "support/ReadingResponder.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <csignal>
#include <functional>
#include <optional>
#include <thread>

namespace {

// The station's wait for an answer from its fault on, lowered from its five seconds so the test
// stays short. Before the fault and once it has passed, the station waits as long as a loaded
// machine needs, so that nothing else is taken for a lost server.
constexpr int kWaitMs = 1000;
// A commit held up on the server's disk well past that wait.
constexpr int kStallMs = 2600;
// How long the office goes on trying before the test gives up on it.
constexpr int kGoingOnMs = 30000;

// A scan commits the entry on screen with the scanned account's day counter ahead of it and
// the scanned account's pending sums after it, in one exchange; Save commits it alone, its
// savepoint, rows and release in one exchange.
enum class Work { Scan, Save, Deposit, MealRun, DepositRun };
enum class Fault {
    Kill,        // killed, and started again once the station has met it
    Restart,     // killed and started again at once, as a service restart does
    Freeze,      // stopped, and let go on once the station has given up on it
    Stall,       // its commit held up on its disk past the station's wait
    StallKill,   // killed while its commit is held up
    StallFreeze, // stopped while its commit is held up
};

struct Case {
    const char* name;
    Work work;
    const char* at; // the statement the fault comes with
    Fault fault;
    int nth = 1; // of the statements that begin so
};

std::ostream& operator<<(std::ostream& out, const Case& c)
{
    return out << c.name;
}

class ExactlyOnceTest : public StationFixture, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        StationFixture::SetUp();
        registerAtLunch();
        AccountWindows::provide();
        ReportWindows::provide();
        // The station's client as the program makes it, with the test's cue in front.
        m_station.emplace(kWaitMs / 1000.0, QStringLiteral("test/1"));
        TestServer::Options options;
        options.stallableCommits = true;
        server = std::make_unique<TestServer>(options);
        ASSERT_NO_FATAL_FAILURE(
            openOn(*server, {QStringLiteral("Server/AnswerWait=%1").arg(kWaitMs / 1000.0)}));
        app().SetExternals();
        ASSERT_NO_FATAL_FAILURE(addPricesAndTwoStudents(*store().RBData));
        check = server->client();
        // From here on the station's boxes are read as the office reads them.
        said.emplace();
    }
    void TearDown() override
    {
        said.reset();
        server->thaw();
        WorkWindows::clear();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app().Event_Close();
        m_station.reset();
        StationFixture::TearDown();
    }

    // Arms the case's fault at its statement; `ended` says what is still to be done to the
    // server once the station has met the fault (started again, let go on).
    void arm(const Case& c)
    {
        m_station->client->cue(QLatin1String(c.at), c.nth, [this, c] {
            waits(kWaitMs);
            switch (c.fault) {
            case Fault::Kill:
                server->kill();
                break;
            case Fault::Restart:
                server->kill();
                EXPECT_TRUE(server->start());
                break;
            case Fault::Freeze:
                server->freeze();
                break;
            case Fault::Stall:
                server->stallNextCommit(kStallMs);
                break;
            case Fault::StallKill:
            case Fault::StallFreeze:
                server->stallNextCommit(kStallMs);
                // While the commit waits on the disk: signalled from a thread of its own.
                m_during = std::thread([pid = pid_t(server->pid()), c] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(kWaitMs / 3));
                    ::kill(pid, c.fault == Fault::StallKill ? SIGKILL : SIGSTOP);
                });
                break;
            }
        });
    }
    // The server as the station finds it once the fault has passed.
    void endFault()
    {
        // A fault whose statement never came would let the case pass without being tried.
        EXPECT_FALSE(m_station->client->armed()) << "no statement began with " << GetParam().at;
        if (m_during.joinable())
            m_during.join();
        if (GetParam().fault == Fault::StallKill)
            server->kill(); // reaped
        if (!server->running()) {
            ASSERT_TRUE(server->start());
        }
        server->thaw();
        waits(TestServer::kPatientMs);
    }
    // How long the station waits for the server, from now on and on every new connection.
    void waits(int ms) { m_station->waits(ms); }

    // Scans as a cashier does; the event loop then runs a moment, as between two scans.
    static void scan(Lunch& lunch, const QString& text)
    {
        lunch.EnterID->clear();
        QTest::keyClicks(lunch.EnterID, text);
        QTest::keyClick(lunch.EnterID, Qt::Key_Return);
        QTest::qWait(250);
    }
    // Rows of Meal by kind and account, "kind id count".
    QStringList pending()
    {
        const auto rows = check->select(QStringLiteral(
            "SELECT MealType || ' ' || MealID || ' ' || count(*) FROM Meal GROUP BY MealType, "
            "MealID ORDER BY MealType, MealID"));
        EXPECT_TRUE(rows) << check->errorMessage().toStdString();
        QStringList out;
        for (const auto& row : rows ? rows->rows() : std::vector<std::vector<QVariant>>())
            out << row.at(0).toString();
        return out;
    }
    QString value(const QString& sql)
    {
        const auto rows = check->select(sql);
        return rows && rows->rowCount() > 0 ? rows->text(0) : QStringLiteral("unreadable");
    }
    // A name search in the register's picker, as the cashier types one.
    QStringList search(Lunch& lunch, const QString& text)
    {
        lunch.FindName->clear();
        typeKeys(lunch.FindName, text);
        QTest::qWait(100);
        QStringList names;
        for (int row = 0; row < lunch.StudentList->ListCount(); ++row)
            names << lunch.StudentList->Cell(row, 0);
        pressKey(lunch.FindName, Qt::Key_Backspace);
        return names;
    }

    void scanOnce(const Case& c);
    void saveOnce(const Case& c);
    void depositOnce(const Case& c);
    void runOnce(const Case& c);

    std::unique_ptr<TestServer> server;
    std::unique_ptr<ServerClient> check;
    // Whatever the station says is read and answered as the office would.
    std::optional<ReadingResponder> said;

private:
    std::optional<CuedStation> m_station;
    std::thread m_during;
};

void ExactlyOnceTest::scanOnce(const Case& c)
{
    Lunch* lunch = openRegister();
    ASSERT_NE(lunch, nullptr);
    // The picker's name index watches the station's writes from here on.
    EXPECT_EQ(search(*lunch, QStringLiteral("co")), QStringList{QStringLiteral("Cole, Cal")});
    scan(*lunch, QStringLiteral("1001"));
    ASSERT_EQ(lunch->name->text(), QStringLiteral("Adams, Ann"));
    arm(c);
    // The next account commits the one on screen.
    scan(*lunch, QStringLiteral("1003"));
    ASSERT_NO_FATAL_FAILURE(endFault());
    // The cashier scans on until the register takes the scan, without a restart.
    for (QDeadlineTimer going(kGoingOnMs);
         lunch->name->text() != QLatin1String("Cole, Cal") && !going.hasExpired();)
        scan(*lunch, QStringLiteral("1003"));
    EXPECT_EQ(lunch->name->text(), QStringLiteral("Cole, Cal"));
    lunch->Save->click();
    EXPECT_EQ(pending(), (QStringList{"L 1001 1", "L 1003 1"}));
    EXPECT_EQ(lunch->BufferList->ListCount(), 2);
    EXPECT_EQ(search(*lunch, QStringLiteral("ad")), QStringList{QStringLiteral("Adams, Ann")});
    // And the register goes on scanning.
    scan(*lunch, QStringLiteral("1001"));
    lunch->Save->click();
    EXPECT_EQ(pending(), (QStringList{"L 1001 2", "L 1003 1"}));
}

void ExactlyOnceTest::saveOnce(const Case& c)
{
    Lunch* lunch = openRegister();
    ASSERT_NE(lunch, nullptr);
    scan(*lunch, QStringLiteral("1001"));
    ASSERT_EQ(lunch->name->text(), QStringLiteral("Adams, Ann"));
    arm(c);
    lunch->Save->click();
    QTest::qWait(250);
    ASSERT_NO_FATAL_FAILURE(endFault());
    // Save again until the entry has left the screen for the list.
    for (QDeadlineTimer going(kGoingOnMs); !lunch->ID->text().isEmpty() && !going.hasExpired();) {
        lunch->Save->click();
        QTest::qWait(250);
    }
    EXPECT_TRUE(lunch->ID->text().isEmpty());
    EXPECT_EQ(pending(), QStringList{"L 1001 1"});
    EXPECT_EQ(lunch->BufferList->ListCount(), 1);
    scan(*lunch, QStringLiteral("1003"));
    lunch->Save->click();
    EXPECT_EQ(pending(), (QStringList{"L 1001 1", "L 1003 1"}));
}

void ExactlyOnceTest::depositOnce(const Case& c)
{
    app()._DataEntryDeposit_Action();
    auto* deposit = qobject_cast<Deposit*>(WorkWindows::existing(QStringLiteral("Deposit")));
    ASSERT_NE(deposit, nullptr);
    deposit->IDNumber->setFocus();
    typeKeys(deposit->IDNumber, QStringLiteral("1001"));
    pressKey(deposit->IDNumber, Qt::Key_Tab);
    deposit->DepositAmount->setFocus();
    typeKeys(deposit->DepositAmount, QStringLiteral("7.50"));
    arm(c);
    deposit->Accept->click();
    QTest::qWait(250);
    ASSERT_NO_FATAL_FAILURE(endFault());
    // Accept again until the fields are empty: the deposit is in the list.
    for (QDeadlineTimer going(kGoingOnMs);
         !deposit->DepositAmount->text().isEmpty() && !going.hasExpired();) {
        deposit->Accept->click();
        QTest::qWait(250);
    }
    EXPECT_TRUE(deposit->DepositAmount->text().isEmpty());
    EXPECT_EQ(pending(), QStringList{"D 1001 1"}) << said->boxes.join(u" || ").toStdString();
    EXPECT_EQ(deposit->ListDeposit->ListCount(), 1);
    deposit->close();
}

void ExactlyOnceTest::runOnce(const Case& c)
{
    const bool meals = c.work == Work::MealRun;
    for (const QString& id : {QStringLiteral("1001"), QStringLiteral("1003")}) {
        ASSERT_TRUE(
            meals ? store().AddMealRecord(QStringLiteral("L"), QStringLiteral("Meal"), id,
                                          QStringLiteral("Student ") + id, 1,
                                          QStringLiteral("2026-03-16 11:20:00"), 1, QString())
                  : store().AddMealRecord(QStringLiteral("D"), QStringLiteral("5.00"), id,
                                          QStringLiteral("Student ") + id, 0,
                                          QStringLiteral("2026-03-16 08:00:00"), 1, QString()));
    }
    const auto run = [this, meals] { postReport(meals); };
    arm(c);
    run();
    ASSERT_NO_FATAL_FAILURE(endFault());
    const QString lostRun = said->boxes.join(u' ');
    // As the messages say: a lock left by the lost run is cleared through Reset Lock, and the
    // office runs the report again while it still lists entries.
    bool postedAgain = false;
    for (QDeadlineTimer going(kGoingOnMs); !going.hasExpired();) {
        if (said->boxes.join(u' ').contains(u"lock it took may still be set"))
            check->execute(QStringLiteral("UPDATE Students SET Track = 0 WHERE ID = -1"));
        said->boxes.clear();
        if (value(QStringLiteral("SELECT count(*) FROM Meal")) == QLatin1String("0"))
            break;
        QTest::qWait(250);
        run();
        postedAgain = postedAgain || said->boxes.join(u' ').contains(u"posted successfully");
    }
    // What the lost run said of itself is true: a run posted by its lost commit is never said
    // to be not posted (the office would post it again), nor one undone said to be posted.
    const QString report =
        meals ? QStringLiteral("The Meal Report") : QStringLiteral("The deposit report");
    EXPECT_FALSE(lostRun.contains(report + (postedAgain ? QStringLiteral(" was posted.")
                                                        : QStringLiteral(" was not posted"))))
        << lostRun.toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Meal")), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Summaries")), QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(HistoryID || ':' || n) FROM (SELECT "
                                   "HistoryID, count(*) AS n FROM History GROUP BY HistoryID "
                                   "ORDER BY HistoryID)")),
              QStringLiteral("1001:1,1003:1"));
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(printf('%.2f', Balance)) FROM (SELECT "
                                   "Balance FROM Students WHERE ID > 0 ORDER BY ID)")),
              meals ? QStringLiteral("17.25,17.25") : QStringLiteral("25.00,25.00"));
}

TEST_P(ExactlyOnceTest, StoresEveryEntryOnceAndGoesOn)
{
    const Case& c = GetParam();
    switch (c.work) {
    case Work::Scan:
        scanOnce(c);
        break;
    case Work::Save:
        saveOnce(c);
        break;
    case Work::Deposit:
        depositOnce(c);
        break;
    case Work::MealRun:
    case Work::DepositRun:
        runOnce(c);
        break;
    }
    EXPECT_FALSE(said->quitCode.has_value());
}

// A meal report entry's charge to its student.
const char* const kCharge = "UPDATE Students SET Balance = ?, Breakfasts = ?";

const Case kCases[] = {
    {"ScanKilledAtItsBegin", Work::Scan, "BEGIN IMMEDIATE TRANSACTION RegisterEntry", Fault::Kill},
    {"ScanFrozenAtItsBegin", Work::Scan, "BEGIN IMMEDIATE TRANSACTION RegisterEntry",
     Fault::Freeze},
    {"ScanKilledInsideItsTransaction", Work::Scan, "INSERT INTO Meal", Fault::Kill},
    {"ScanRestartedInsideItsTransaction", Work::Scan, "INSERT INTO Meal", Fault::Restart},
    {"ScanFrozenInsideItsTransaction", Work::Scan, "INSERT INTO Meal", Fault::Freeze},
    {"ScanKilledAfterItsRows", Work::Scan, "COMMIT TRANSACTION RegisterEntry", Fault::Kill},
    {"ScanFrozenAtTheCommit", Work::Scan, "COMMIT TRANSACTION RegisterEntry", Fault::Freeze},
    {"ScanKilledDuringTheCommit", Work::Scan, "COMMIT TRANSACTION RegisterEntry", Fault::StallKill},
    {"ScanFrozenDuringTheCommit", Work::Scan, "COMMIT TRANSACTION RegisterEntry",
     Fault::StallFreeze},
    {"ScanCommitStalledPastTheWait", Work::Scan, "COMMIT TRANSACTION RegisterEntry", Fault::Stall},
    // The scanned account's pending sums are the statement waited for in the entry's exchange:
    // struck as it leaves, the release ahead of it may or may not have been done.
    {"ScanKilledAtTheSums", Work::Scan, "SELECT 0, m.MealID", Fault::Kill},
    {"ScanRestartedAtTheSums", Work::Scan, "SELECT 0, m.MealID", Fault::Restart},
    {"ScanFrozenAtTheSums", Work::Scan, "SELECT 0, m.MealID", Fault::Freeze},
    {"ScanKilledDuringTheCommitBeforeTheSums", Work::Scan, "SELECT 0, m.MealID", Fault::StallKill},
    {"ScanCommitStalledBeforeTheSums", Work::Scan, "SELECT 0, m.MealID", Fault::Stall},
    {"SaveKilledDuringTheCommit", Work::Save, "COMMIT TRANSACTION RegisterEntry", Fault::StallKill},
    {"SaveFrozenDuringTheCommit", Work::Save, "COMMIT TRANSACTION RegisterEntry",
     Fault::StallFreeze},
    {"SaveCommitStalledPastTheWait", Work::Save, "COMMIT TRANSACTION RegisterEntry", Fault::Stall},
    {"DepositKilledBeforeItsRow", Work::Deposit, "INSERT INTO Meal", Fault::Kill},
    {"DepositFrozenAtItsRow", Work::Deposit, "INSERT INTO Meal", Fault::Freeze},
    {"DepositKilledDuringTheCommit", Work::Deposit, "INSERT INTO Meal", Fault::StallKill},
    {"DepositFrozenDuringTheCommit", Work::Deposit, "INSERT INTO Meal", Fault::StallFreeze},
    {"DepositCommitStalledPastTheWait", Work::Deposit, "INSERT INTO Meal", Fault::Stall},
    {"MealRunKilledAtItsBegin", Work::MealRun, "Begin Immediate Transaction PostMeal", Fault::Kill},
    {"MealRunKilledInside", Work::MealRun, "INSERT INTO History", Fault::Kill, 2},
    {"MealRunFrozenInside", Work::MealRun, "INSERT INTO History", Fault::Freeze, 2},
    // An entry's writes go ahead of the next entry's look-up, the last entry's ahead of a
    // statement that only asks: struck as they are given, or while the server has them.
    {"MealRunKilledWithAnEntrysWrites", Work::MealRun, kCharge, Fault::Kill},
    {"MealRunFrozenWithAnEntrysWrites", Work::MealRun, kCharge, Fault::Freeze},
    {"MealRunFrozenWithTheLastWrites", Work::MealRun, kCharge, Fault::Freeze, 2},
    {"MealRunKilledDuringTheCommit", Work::MealRun, "End Transaction", Fault::StallKill},
    {"MealRunFrozenDuringTheCommit", Work::MealRun, "End Transaction", Fault::StallFreeze},
    {"MealRunCommitStalledPastTheWait", Work::MealRun, "End Transaction", Fault::Stall},
    {"DepositRunKilledAtItsBegin", Work::DepositRun, "Begin Immediate Transaction PostDeposit",
     Fault::Kill},
    {"DepositRunKilledInside", Work::DepositRun, "INSERT INTO History", Fault::Kill, 2},
    {"DepositRunFrozenInside", Work::DepositRun, "INSERT INTO History", Fault::Freeze, 2},
    // A deposit's history row and the next deposit's savepoint go ahead of that deposit's
    // deletion from the pending deposits, the last history row ahead of a statement that only
    // asks: struck as they are given, or while the server has them.
    {"DepositRunKilledWithADepositsHistory", Work::DepositRun, "INSERT INTO History", Fault::Kill},
    {"DepositRunFrozenWithADepositsHistory", Work::DepositRun, "INSERT INTO History",
     Fault::Freeze},
    {"DepositRunKilledWithTheNextSavepoint", Work::DepositRun, "SAVEPOINT PostQueuedDeposit",
     Fault::Kill, 2},
    {"DepositRunKilledDuringTheCommit", Work::DepositRun, "End Transaction", Fault::StallKill},
    {"DepositRunFrozenDuringTheCommit", Work::DepositRun, "End Transaction", Fault::StallFreeze},
    {"DepositRunCommitStalledPastTheWait", Work::DepositRun, "End Transaction", Fault::Stall},
};

INSTANTIATE_TEST_SUITE_P(Faults, ExactlyOnceTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
