// The store's hooks and its report of failed statements.

#include "store/KVB.h"

#include "app/App.h"
#include "common/Dates.h"
#include "store/IndexCheck.h"
#include "store/ServerClient.h"
#include "store/StoreNotices.h"
#include "store/StoreTransaction.h"

#include <QDateTime>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace {
const QChar kCR(13);
// SQLite's code for a full disk (its extended forms share the low byte).
constexpr qint64 kDiskFull = 13;

// Lets a mark go (and calls `then`) at the first pass of the event loop that ran the action,
// at `level`: not inside a box's own loop, which the action is still waiting in.
void clearWhenBack(const std::weak_ptr<bool>& said, int level, const std::function<void()>& then)
{
    const bool nested = QThread::currentThread()->loopLevel() > level;
    QTimer::singleShot(nested ? 50 : 0, [said, level, then] {
        const auto flag = said.lock();
        if (!flag)
            return;
        if (QThread::currentThread()->loopLevel() > level) {
            clearWhenBack(said, level, then);
            return;
        }
        *flag = false;
        if (then)
            then();
    });
}

// Marks something said for the user's action in hand: the mark goes once the action is over,
// with the next pass of the event loop that ran it (the flag may outlive the store; `then`
// runs only while the flag does).
void markSaidForAction(const std::shared_ptr<bool>& said, const std::function<void()>& then = {})
{
    if (*said)
        return;
    *said = true;
    clearWhenBack(said, QThread::currentThread()->loopLevel(), then);
}
} // namespace

KVB::KVB() = default;
KVB::~KVB() = default;

KVB::ServerFactory& KVB::serverFactory()
{
    // The installation pins the server's certificate; the station digit names this program
    // in the server's log.
    static ServerFactory factory = []() -> std::unique_ptr<ServerConnection> {
        auto client = std::make_unique<ServerClient>();
        client->fingerprint = App().Installation.serverFingerprint;
        // A window waits this long for the server, and shows that it waits.
        const double wait = App().Installation.serverAnswerWait;
        client->answerWaitMs = client->connectTimeoutMs = int(wait * 1000);
        client->waiting = [wait](bool waiting) {
            if (waiting)
                StoreNotices::waitBegins(wait);
            else
                StoreNotices::waitEnds();
        };
        client->station =
            QSysInfo::machineHostName() + QLatin1Char('/') + QString::number(App().ActLike);
        return client;
    };
    return factory;
}

void KVB::setport(qint64 /*port*/)
{
    ServerConnectCheck();
}

void KVB::RDB()
{
    ServerConnectCheck();
}

void KVB::CheckError(const QString& location, qint64 step)
{
    CheckError1(location, step);
}

bool KVB::writeAsOne(const QString& location, qint64 step, const std::function<bool()>& writes)
{
    return writeAsOne([&] { CheckError(location, step); }, writes);
}

bool KVB::writeAsOne(const std::function<void()>& sayFailure, const std::function<bool()>& writes)
{
    if (RBData->inTransaction())
        return writes();
    // Its start goes with the first write, in one exchange with a server.
    StoreTransaction own(RBData.get(), QStringLiteral("Write"), DbConnection::Sent::Ahead);
    if (!own.begun()) {
        sayFailure();
        return false;
    }
    if (!writes()) {
        // The failure stays the connection's for the caller, past the rollback.
        const DbConnection::ErrorState failure = RBData->errorState();
        own.rollback();
        RBData->restoreErrorState(failure);
        return false;
    }
    if (own.commit())
        return true;
    sayFailure();
    return false;
}

namespace {
quint64 newGeneration()
{
    static std::atomic<quint64> last{0};
    return ++last;
}
} // namespace

void KVB::followConnection()
{
    // A connection made anew (or a session started over) has none of the old statements, and
    // may hold other tables.
    if (m_repeated.connection != RBData.get() || m_repeated.session != RBData->session() ||
        m_repeated.generation == 0) {
        m_repeated.statements.clear();
        m_repeated.numericColumns.clear();
        m_repeated.connection = RBData.get();
        m_repeated.session = RBData->session();
        m_repeated.generation = newGeneration();
    }
}

const QSet<QString>& KVB::numericColumns(const QString& table)
{
    static const QSet<QString> none;
    if (!isOpen())
        return none;
    followConnection();
    const auto known = m_repeated.numericColumns.find(table);
    if (known != m_repeated.numericColumns.end())
        return known->second;
    QSet<QString> numeric;
    const auto columns = RBData->columnList(table);
    if (!columns)
        return none; // unknown: every value is bound as text
    for (const auto& column : columns->rows()) {
        if (DbConnection::readsNumbers(column[1].toString()))
            numeric.insert(column[0].toString().toLower());
    }
    return m_repeated.numericColumns.emplace(table, std::move(numeric)).first->second;
}

DbConnection::Repeated* KVB::repeated(const QString& sql)
{
    if (!isOpen())
        return nullptr;
    followConnection();
    auto& statement = m_repeated.statements[sql];
    if (!statement)
        statement = RBData->repeated(sql, DbConnection::Load::Kept);
    if (!statement) {
        m_repeated.statements.erase(sql);
        m_repeated.generation = newGeneration();
        return nullptr;
    }
    return statement.get();
}

DbConnection::Repeated* KVB::repeated(ShapedStatement& shape, const std::function<QString()>& sql)
{
    if (shape.sql.isEmpty())
        shape.sql = sql();
    const quint64 generation = repeatedGeneration();
    if (generation == 0)
        return nullptr;
    if (shape.generation != generation || !shape.statement) {
        shape.statement = repeated(shape.sql);
        shape.generation = repeatedGeneration();
    }
    return shape.statement;
}

QString KVB::errorReport(const DbConnection& connection, const QString& location, qint64 step)
{
    return QStringLiteral("there is an error in :") + location + kCR +
           QStringLiteral("error number: ") + QString::number(connection.errorCode()) + kCR +
           QStringLiteral("location: ") + QString::number(step) + kCR +
           QStringLiteral("Message: ") + connection.errorMessage();
}

bool KVB::CheckError1(const QString& location, qint64 step)
{
    ServerConnectCheck();
    if (!RBData || !RBData->error())
        return false;
    say(failure(location, step));
    return true;
}

Outcome KVB::failure(const QString& location, qint64 step)
{
    if (!RBData || !RBData->error())
        return Outcome::failed(DbConnection::Lost::No, 0, false, QString(), 0);
    // The first step that found the failure names it; later steps ask about the same one.
    const quint64 number = RBData->failureNumber();
    if (m_lastFailure && m_lastFailure->failure() == number)
        return *m_lastFailure;
    m_lastFailure = Outcome::failed(RBData->lost(), RBData->errorCode(), diskFull(),
                                    errorReport(*RBData, location, step), number);
    return *m_lastFailure;
}

void KVB::say(const Outcome& outcome, const QString& notDone)
{
    if (outcome.done())
        return;
    if (outcome.failure() != 0 && outcome.failure() == m_saidFailure)
        return;
    if (m_outcomeByWindow > 0) {
        if (!m_keptOutcome)
            m_keptOutcome.emplace(outcome, notDone);
        return;
    }
    showOutcome(outcome, notDone);
}

void KVB::showOutcome(const Outcome& outcome, const QString& notDone)
{
    if (outcome.failure() != 0)
        m_saidFailure = outcome.failure();
    // The operation's plain words first, the engine's after them.
    const QString report = notDone.isEmpty()            ? outcome.reason()
                           : outcome.reason().isEmpty() ? notDone
                                                        : notDone + kCR + kCR + outcome.reason();
    if (outcome.lost() != DbConnection::Lost::No)
        sayConnectionLost(report, outcome.lost());
    else if (outcome.diskFull())
        sayDiskFull(report);
    else
        StoreNotices::message(report, StoreNotices::Kind::Stop);
}

KVB::OutcomeSaidByWindow::OutcomeSaidByWindow(KVB& store) : m_store(store)
{
    if (m_store.m_outcomeByWindow++ == 0)
        m_store.m_keptOutcome.reset();
}

KVB::OutcomeSaidByWindow::~OutcomeSaidByWindow()
{
    if (--m_store.m_outcomeByWindow > 0)
        return;
    // Kept and not said by the window: said now, so no failure goes unsaid.
    if (const auto kept = std::exchange(m_store.m_keptOutcome, {}))
        m_store.showOutcome(kept->first, kept->second);
}

Outcome KVB::OutcomeSaidByWindow::take()
{
    const auto kept = std::exchange(m_store.m_keptOutcome, {});
    return kept ? kept->first : Outcome::success();
}

void KVB::OutcomeSaidByWindow::sayNotDone(const QString& notDone, const Outcome& outcome)
{
    const Outcome kept = take();
    const Outcome& failed = outcome ? kept : outcome;
    if (failed)
        StoreNotices::message(notDone, StoreNotices::Kind::Stop);
    else
        say(failed, notDone);
}

void KVB::OutcomeSaidByWindow::say(const Outcome& outcome, const QString& notDone)
{
    // Shown now, or kept for a window further up that says it itself.
    --m_store.m_outcomeByWindow;
    m_store.say(outcome, notDone);
    ++m_store.m_outcomeByWindow;
}

QString KVB::lostConnectionText(DbConnection::Lost lost)
{
    if (lost == DbConnection::Lost::Busy)
        return (App().postgres ? QStringLiteral("The database server is busy: another station "
                                                "is writing, for longer than this station waits")
                               : QStringLiteral("Another office or program is writing the data "
                                                "file, for longer than this computer waits")) +
               QStringLiteral(", so what was being done was not done and nothing of it was "
                              "saved. The program goes on: try again in a moment.");
    const QString what =
        lost == DbConnection::Lost::Unknown
            ? QStringLiteral("The connection to the database server was lost before the server "
                             "answered, so what was being saved may or may not have been "
                             "saved. Look before you enter it again.")
            : QStringLiteral("The database server could not be reached, so what was being "
                             "done was not done and nothing of it was saved.");
    return what + QLatin1Char(' ') +
           QStringLiteral("The program goes on: try again in a moment, once the server is "
                          "back. If it does not come back, check that the database server is "
                          "running and that this computer reaches it over the network.");
}

QString KVB::notStoredText(DbConnection::Lost lost, const QString& subject, const QString& done,
                           const QString& then)
{
    return subject +
           (lost == DbConnection::Lost::Unknown ? QStringLiteral(" may or may not have been ")
                                                : QStringLiteral(" was not ")) +
           done + QStringLiteral(". ") + then + kCR + kCR + lostConnectionText(lost);
}

void KVB::sayConnectionLost(const QString& report)
{
    sayConnectionLost(report, RBData ? RBData->lost() : DbConnection::Lost::NotDone);
}

void KVB::sayConnectionLost(const QString& report, DbConnection::Lost lost)
{
    if (m_lossSaidByWindow > 0 || *m_lossSaid)
        return;
    // Marked first: what runs while the box is up belongs to the same action.
    markLossSaid();
    // The plain words first; which step failed, for whoever is asked to look, after them.
    StoreNotices::message(lostConnectionText(lost) +
                              (report.isEmpty() ? QString() : QString(kCR) + kCR + report),
                          StoreNotices::Kind::Stop);
}

void KVB::markLossSaid()
{
    // The rest of this action's failures come from the same cause: one message says it, and
    // nothing more of the action waits for the server; the next action tries again.
    if (RBData)
        RBData->failAtOnce(true);
    markSaidForAction(m_lossSaid, [this] {
        if (RBData)
            RBData->failAtOnce(false);
    });
}

void KVB::sayNotOpened(const QString& window, const QString& what, const QString& routine)
{
    if (!RBData)
        return;
    markLossSaid();
    StoreNotices::message(window + QStringLiteral(" was not opened: ") + what +
                              QStringLiteral(" could not be read (") + RBData->errorMessage() +
                              QStringLiteral(").") + kCR + kCR +
                              lostConnectionText(RBData->lost()) + kCR + kCR +
                              QStringLiteral("error ") + routine,
                          StoreNotices::Kind::Stop);
}

bool KVB::onServer() const
{
    return dynamic_cast<const ServerConnection*>(RBData.get()) != nullptr;
}

bool KVB::sayIfLost()
{
    if (!connectionLost())
        return false;
    sayConnectionLost();
    return true;
}

bool KVB::diskFull() const
{
    return RBData && RBData->error() && !RBData->connectionLost() &&
           (RBData->errorCode() & 0xff) == kDiskFull;
}

QString KVB::fullDiskSubject()
{
    return QStringLiteral("the disk that holds the database is full") +
           (App().postgres ? QStringLiteral(" (the database server's disk)") : QString());
}

QString KVB::makeRoomText(const QString& then)
{
    return QStringLiteral("make room on that disk") +
           (App().postgres ? QStringLiteral(" (your Platewell administrator does this on the "
                                            "database server)")
                           : QString()) +
           QStringLiteral(", then ") + then + QLatin1Char('.');
}

void KVB::sayDiskFull(const QString& report)
{
    using Keep = DiskFullSaidByWindow::Keep;
    if (m_diskFullByWindow > 0 &&
        (m_diskFullKeep == Keep::Every || !(isOpen() && RBData->inTransaction()))) {
        if (!m_diskFullReport)
            m_diskFullReport = report;
        return;
    }
    // Every later statement of the action meets the same full disk: one message says it.
    if (*m_diskFullSaid)
        return;
    markSaidForAction(m_diskFullSaid);
    StoreNotices::message(
        report + kCR + kCR + QStringLiteral("What happened: ") + fullDiskSubject() +
            QStringLiteral(", so what was being saved was not saved. What to do: ") +
            makeRoomText(QStringLiteral("try again")),
        StoreNotices::Kind::Stop);
}

KVB::DiskFullSaidByWindow::DiskFullSaidByWindow(KVB& store, Keep keep) : m_store(store)
{
    if (m_store.m_diskFullByWindow++ == 0) {
        m_store.m_diskFullReport.reset();
        m_store.m_diskFullKeep = keep;
    }
}

KVB::DiskFullSaidByWindow::~DiskFullSaidByWindow()
{
    if (--m_store.m_diskFullByWindow > 0)
        return;
    m_store.m_diskFullKeep = Keep::Every;
    // Kept and not said by the window: said now, so no failure goes unsaid.
    if (const std::optional<QString> report = std::exchange(m_store.m_diskFullReport, {}))
        m_store.sayDiskFull(*report);
}

std::optional<QString> KVB::DiskFullSaidByWindow::takeFrom(KVB& store)
{
    return std::exchange(store.m_diskFullReport, {});
}

bool KVB::CheckDatabaseError(const QString& location)
{
    ServerConnectCheck();
    if (!RBData || !RBData->error())
        return false;
    StoreNotices::message(QStringLiteral("Error: ") + location + kCR + QStringLiteral("Error: ") +
                              QString::number(RBData->errorCode()) + kCR + RBData->errorMessage(),
                          StoreNotices::Kind::Stop);
    return RBData->error();
}

QString KVB::SaveDate()
{
    ServerConnectCheck();
    if (Dates::clockIsSet())
        return Dates::sqlDateTime(Dates::now());
    // Finding the local time costs more than the rest of a history row, so the text is made
    // once a second; a bulk change writes thousands of rows a second.
    thread_local qint64 second = -1;
    thread_local QString text;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now / 1000 != second) {
        second = now / 1000;
        text = Dates::sqlDateTime(QDateTime::fromMSecsSinceEpoch(now));
    }
    return text;
}

void KVB::showEngineMessage()
{
    sayFailure(RBData ? RBData->errorMessage() : QString());
}

void KVB::sayFailure(const QString& text)
{
    if (connectionLost())
        sayConnectionLost(text);
    else if (diskFull())
        sayDiskFull(text);
    else
        StoreNotices::message(text, StoreNotices::Kind::Stop);
}

void KVB::runChecked(const QString& statement, const QString& location, qint64 step)
{
    if (!RBData)
        return;
    RBData->execute(statement);
    CheckError(location, step);
}
