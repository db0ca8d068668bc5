// The helper test that a StationProcess runs: a station of the district in a process of its
// own. It does nothing when run as an ordinary test.

#include "Cashier.h"
#include "StationFixture.h"
#include "StationProcess.h"

#include "accounts/AccountWindows.h"
#include "accounts/Deposit.h"
#include "app/WorkWindows.h"
#include "reports/ReportWindows.h"
#include "support/ReadingResponder.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <numeric>
#include <set>

namespace {

// Plays one station from start to end and reports on standard output, which the parent process
// reads through a pipe. The job comes in through an environment variable, and the settings and
// connection script are written from it before the program opens. The go file then lets the job
// begin: before the program opens for "open", after it for the others. Lines such as TYPED, KEPT
// and REFUSED tell how each entry fared, and the boxes shown and an OPENED line come last.
class StationInAProcess : public StationFixture {
protected:
    // The office's deposits, as its clerk enters them: the window opened again while the
    // server does not let it open, each deposit typed once and accepted again while the
    // window keeps it in its fields.
    void depositAll(int first, int count, qint64 forMs)
    {
        // The time limit is checked only between deposits: one already begun is carried through,
        // even past forMs.
        QElapsedTimer day;
        day.start();
        const auto window = [] {
            return qobject_cast<Deposit*>(WorkWindows::existing(QStringLiteral("Deposit")));
        };
        for (int id = first; id < first + count && day.elapsed() < forMs; ++id) {
            // When the window does not open within this patience, the loop ends and the remaining
            // ids are never typed or printed.
            for (QDeadlineTimer patience(TestServer::kPatientMs);
                 !window() && !patience.hasExpired();) {
                app()._DataEntryDeposit_Action();
                if (!window())
                    QTest::qWait(2000);
            }
            Deposit* deposit = window();
            if (!deposit)
                break;
            untilInputIsTaken();
            deposit->IDNumber->setFocus();
            typeKeys(deposit->IDNumber, QString::number(id));
            pressKey(deposit->IDNumber, Qt::Key_Tab);
            deposit->DepositAmount->setFocus();
            typeKeys(deposit->DepositAmount, QStringLiteral("1.00"));
            // Printed before Accept is pressed, so TYPED means entered in the fields, not stored.
            std::printf("TYPED %d\n", id);
            std::fflush(stdout);
            deposit->Accept->click();
            // An emptied amount field is the sign that the deposit was taken. Until then only
            // Accept is pressed again, about every 1.5 seconds for up to 90 seconds. The window is
            // looked up afresh after each wait, since it may have closed meanwhile.
            for (QDeadlineTimer going(90000);
                 window() && !window()->DepositAmount->text().isEmpty() && !going.hasExpired();) {
                QTest::qWait(1500);
                untilInputIsTaken();
                if (window())
                    window()->Accept->click();
            }
            // A window that has gone counts as KEPT too. One still open is cleared, so that the
            // next id is not typed after the old one.
            if (!window() || !window()->DepositAmount->text().isEmpty()) {
                std::printf("KEPT %d\n", id);
                if (window()) {
                    window()->IDNumber->clear();
                    window()->DepositAmount->clear();
                }
            }
            QTest::qWait(1500);
        }
    }
};

// The DISABLED_ prefix keeps this out of ordinary runs; StationProcess passes the flag that runs
// it anyway.
TEST_F(StationInAProcess, DISABLED_DoesItsJob)
{
    const QStringList args =
        qEnvironmentVariable(StationProcess::kVariable).split(QLatin1Char(';'));
    // Port, fingerprint, password, go file and job, in that order. An unset variable splits into
    // one empty part, so the test is skipped.
    if (args.size() != 5)
        GTEST_SKIP() << "runs only as a helper process";
    const QString& goFile = args[3];
    const QString& job = args[4];
    registerAtLunch();
    AccountWindows::provide();
    ReportWindows::provide();
    // A register waits for the server as a school's does.
    const QStringList scanning =
        job.startsWith(QLatin1String("scan ")) ? job.split(QLatin1Char(' ')) : QStringList();
    const QStringList depositing =
        job.startsWith(QLatin1String("deposit ")) ? job.split(QLatin1Char(' ')) : QStringList();
    writeSettings({QStringLiteral("RunMode/MultiUser=true"),
                   QStringLiteral("Server/Password=") + args[2],
                   QStringLiteral("Server/CertificateFingerprint=") + args[1],
                   QStringLiteral("Server/AnswerWait=%1")
                       .arg(scanning.isEmpty() && depositing.isEmpty()
                                ? TestServer::kPatientMs / 1000
                                : 5)});
    QFile script(programFile(QStringLiteral("ConnectScript.txt")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("127.0.0.1\r\n%1\r\n").arg(args[0]).toUtf8());
    script.close();
    ReadingResponder said;
    // The flush matters: output to a pipe is buffered, and the parent's ready() would not see
    // READY. When no go file appears in time, the job goes ahead all the same.
    const auto waitForGo = [&goFile] {
        std::printf("READY\n");
        std::fflush(stdout);
        for (const QDeadlineTimer patience(TestServer::kPatientMs);
             !QFile::exists(goFile) && !patience.hasExpired();)
            QThread::msleep(2);
    };
    if (job == QLatin1String("open"))
        waitForGo();
    app().Event_Open();
    // "scan 1001 3 5000" has four parts and gives the ids 1001, 1002 and 1003, scanned for 5000
    // ms.
    if (scanning.size() == 4 && store().isOpen()) {
        Lunch* lunch = openRegister();
        ASSERT_NE(lunch, nullptr);
        std::vector<int> ids(size_t(scanning[2].toInt()));
        std::iota(ids.begin(), ids.end(), scanning[1].toInt());
        waitForGo();
        const Cashier::Day day = Cashier::scan(*lunch, ids, scanning[3].toLongLong());
        for (const int id : day.typed)
            std::printf("TYPED %d\n", id);
        // A refusal may be found by the scan or only in a box; the set prints each id once.
        std::set<int> refused = day.refused;
        Cashier::addRefusedIn(said.boxes, refused);
        for (const int id : refused)
            std::printf("REFUSED %d\n", id);
        if (!day.caughtUp)
            std::printf("BEHIND\n");
    } else if (depositing.size() == 4 && store().isOpen()) {
        waitForGo();
        depositAll(depositing[1].toInt(), depositing[2].toInt(), depositing[3].toLongLong());
    } else if (job != QLatin1String("open") && store().isOpen()) {
        app().SetExternals();
        const bool meals = job == QLatin1String("meal report");
        // The report is opened and its list read before the go, as an office opens it and
        // then presses CONTINUE.
        if (meals)
            app()._ReportsLunchReport_Action();
        else
            app()._ReportsDepositReport_Action();
        waitForGo();
        if (auto* w = Windows::find<MealReport>(); meals && w)
            w->ContinueMealReport->click();
        if (auto* w = qobject_cast<DepositReport*>(
                WorkWindows::existing(QStringLiteral("DepositReport")));
            !meals && w)
            w->Continue1->click();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Carriage returns become blanks, so they do not break up a box's line.
    for (QString box : std::as_const(said.boxes))
        std::printf("BOX: %s\n", qPrintable(box.replace(QLatin1Char('\r'), QLatin1Char(' '))));
    std::printf("OPENED %d\n", store().isOpen() && !said.quitCode ? 1 : 0);
    std::fflush(stdout);
    WorkWindows::clear();
    app().Event_Close();
}

} // namespace
