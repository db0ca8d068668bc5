// Statements sent ahead without waiting (send) answer as if each had been waited for, on the
// server and on a local file alike: the same rows, the same error at the same statement, the
// same open transaction. A connection lost under them is judged as before: Unknown when what
// went unanswered may have made work permanent, else NotDone; and the stations' commits,
// which the server syncs together, are all there after a crash or a hang, once each.

#include "Posting.h"
#include "TestServer.h"

#include "store/Schema.h"
#include "store/SqliteConnection.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace {

using Lost = DbConnection::Lost;
using Sent = DbConnection::Sent;

struct Statement {
    const char* sql;
    QVariantList params;
};

// One account whose balance the scripts change.
const QString kAccount = QStringLiteral("INSERT INTO Students (ID, First, Last, Balance, Status) "
                                        "VALUES (77, 'Pat', 'Poe', 10, 'P')");
// The marker ? stands for the run's own History rows.
const char* const kInsert =
    "INSERT INTO History (Amount, HistoryID, Trans) VALUES ('-2.50', 77, ?)";
const char* const kCountMarked = "SELECT count(*) FROM History WHERE Trans = ?";
const char* const kCharge = "UPDATE Students SET Balance = Balance - 2.5 WHERE ID = 77";

// What a script left: how its last statement answered, and the rows and transaction after it.
struct Outcome {
    bool ok = false;
    qint64 code = 0;
    QString message;
    int failedSent = 0; // which statement failed, from 1; 0: the last, waited one
    std::vector<std::vector<QVariant>> rows;
    bool inTransaction = false;
    qint64 marked = 0; // the run's History rows seen by the connection afterwards
    qint64 kept = 0;   // of those, what stays once an open transaction is rolled back
    double balance = 0;

    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o)
{
    return out << (o.ok ? "ok" : "failed") << " code " << o.code << " '" << o.message.toStdString()
               << "' at " << o.failedSent << ", " << o.rows.size() << " rows, in transaction "
               << o.inTransaction << ", " << o.marked << " marked, " << o.kept << " kept, balance "
               << o.balance;
}

QVariantList bound(const Statement& s, const QString& marker)
{
    QVariantList values;
    for (const QVariant& v : s.params)
        values << (v.toString() == QLatin1String("marker") ? QVariant(marker) : v);
    return values;
}

// Runs a script: every statement but the last sent ahead (or, the old way, each waited for
// and the script stopped at the first failure), the last waited for as a query.
Outcome runScript(DbConnection& c, const std::vector<Statement>& script, const QString& marker,
                  bool ahead)
{
    Outcome o;
    const Statement& last = script.back();
    std::unique_ptr<RecordSet> rows;
    bool stopped = false;
    std::vector<DbConnection::Ticket> tickets;
    for (size_t i = 0; i + 1 < script.size() && !stopped; ++i) {
        const QString sql = QString::fromLatin1(script[i].sql);
        if (ahead) {
            c.send(sql, bound(script[i], marker));
            tickets.push_back(c.lastSent());
        } else if (!c.execute(sql, bound(script[i], marker))) {
            stopped = true;
            o.code = c.errorCode();
            o.message = c.errorMessage();
            o.failedSent = int(i + 1);
        }
    }
    if (!stopped) {
        rows = c.select(QString::fromLatin1(last.sql), bound(last, marker));
        o.ok = rows != nullptr;
        o.code = o.ok ? 0 : c.errorCode();
        o.message = o.ok ? QString() : c.errorMessage();
        const auto failed = std::find(tickets.begin(), tickets.end(), c.failedTicket());
        o.failedSent = failed == tickets.end() ? 0 : int(failed - tickets.begin()) + 1;
        if (rows)
            o.rows = rows->rows();
    }
    o.inTransaction = c.inTransaction();
    o.marked = Posting::count(c, QString::fromLatin1(kCountMarked), {marker});
    if (o.inTransaction) {
        EXPECT_TRUE(c.rollback()) << c.errorMessage().toStdString();
    }
    o.kept = Posting::count(c, QString::fromLatin1(kCountMarked), {marker});
    const auto balance = c.select(QStringLiteral("SELECT Balance FROM Students WHERE ID = 77"));
    o.balance = balance ? balance->field(0).toDouble() : -1;
    // Each script starts from the same balance.
    c.execute(QStringLiteral("UPDATE Students SET Balance = 10 WHERE ID = 77"));
    return o;
}

const QVariant kMarker = QStringLiteral("marker");
// abs() of the smallest integer fails as it runs, not as it is prepared.
const char* const kOverflow = "INSERT INTO History (Amount) VALUES (abs(-9223372036854775808))";

const struct {
    const char* name;
    std::vector<Statement> script;
} kScripts[] = {
    {"a transaction committed",
     {{"BEGIN", {}}, {kInsert, {kMarker}}, {kCharge, {}}, {"COMMIT", {}}, {"SELECT 1", {}}}},
    {"a read sees the writes sent before it",
     {{"BEGIN", {}}, {kInsert, {kMarker}}, {kCharge, {}}, {kCountMarked, {kMarker}}}},
    {"a statement that cannot be prepared stops the rest",
     {{"BEGIN", {}},
      {kInsert, {kMarker}},
      {"INSERT INTO Nope VALUES (1)", {}},
      {kCharge, {}},
      {"COMMIT", {}},
      {kCountMarked, {kMarker}}}},
    {"a statement that fails as it runs stops the rest",
     {{"BEGIN", {}}, {kCharge, {}}, {kOverflow, {}}, {"COMMIT", {}}, {"SELECT 1", {}}}},
    {"the waited statement fails itself",
     {{"BEGIN", {}}, {kInsert, {kMarker}}, {"SELECT * FROM Nope", {}}}},
    {"outside a transaction each lands by itself until one fails",
     {{kInsert, {kMarker}},
      {kCharge, {}},
      {"UPDATE Nope SET x = 1", {}},
      {kInsert, {kMarker}},
      {kCountMarked, {kMarker}}}},
    {"a savepoint released",
     {{"SAVEPOINT entry", {}}, {kInsert, {kMarker}}, {"RELEASE entry", {}}, {"SELECT 1", {}}}},
};

TEST(PipelineTest, StatementsSentAheadAnswerAsWhenEachIsWaitedFor)
{
    TestServer server;
    ASSERT_TRUE(server.start());
    auto station = server.client();
    ASSERT_TRUE(station->execute(kAccount));
    QTemporaryDir folder;
    SqliteConnection local;
    ASSERT_TRUE(local.open(folder.filePath(QStringLiteral("QZD2011.kvb")),
                           SqliteConnection::Mode::CreateIfMissing));
    for (const QString& statement : Schema::createScript())
        ASSERT_TRUE(local.execute(statement));
    ASSERT_TRUE(local.execute(kAccount));

    int run = 0;
    for (const auto& [name, script] : kScripts) {
        std::optional<Outcome> first;
        for (DbConnection* c :
             {static_cast<DbConnection*>(station.get()), static_cast<DbConnection*>(&local)}) {
            for (const bool ahead : {false, true}) {
                const Outcome o = runScript(*c, script, QStringLiteral("run %1").arg(++run), ahead);
                if (!first)
                    first = o;
                EXPECT_EQ(o, *first) << name << (c == &local ? ", local" : ", server")
                                     << (ahead ? ", sent ahead" : ", one by one");
            }
        }
    }
    // Which statement failed, told in the order they were sent; the rest were not run.
    station->begin(QStringLiteral("BEGIN"), Sent::Ahead);
    station->send(QString::fromLatin1(kInsert), {QStringLiteral("told")});
    station->send(QString::fromLatin1(kOverflow));
    const DbConnection::Ticket overflow = station->lastSent();
    station->send(QString::fromLatin1(kInsert), {QStringLiteral("told")});
    EXPECT_GT(station->lastSent(), overflow);
    EXPECT_FALSE(station->commit());
    EXPECT_EQ(station->failedTicket(), overflow);
    EXPECT_EQ(station->errorMessage(), QStringLiteral("integer overflow"));
    EXPECT_EQ(station->lost(), Lost::No);
    EXPECT_TRUE(station->inTransaction());
    EXPECT_EQ(Posting::count(*station, QString::fromLatin1(kCountMarked), {QStringLiteral("told")}),
              1);
    EXPECT_TRUE(station->rollback());
}

// A statement the server takes seconds over, sent ahead of the statement waited for.
const QString kSlow =
    QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                   "WHERE x < 200000000) SELECT count(*) FROM c");

// How often the server has logged a line with this text so far.
qsizetype timesLogged(TestServer& server, const QString& text)
{
    return server.log().count(text);
}

TEST(PipelineTest, ALostConnectionUnderSentStatementsIsJudgedAsBefore)
{
    TestServer server;
    ASSERT_TRUE(server.start());
    const QString rolledBack = QStringLiteral("open transaction rolled back");
    const struct {
        const char* name;
        int signal;
        bool transaction; // the statements open a transaction
        bool commitAhead; // a COMMIT is sent ahead of the statement waited for
        bool waitCommit;  // the statement waited for is a COMMIT, else a read
        Lost lost;
        qint64 rows; // of the statements' rows, those stored
    } cases[] = {
        {"killed, commit waited for", SIGKILL, true, false, true, Lost::Unknown, 0},
        {"killed, read in the transaction", SIGKILL, true, false, false, Lost::NotDone, 0},
        {"killed, a write outside a transaction", SIGKILL, false, false, false, Lost::Unknown, 1},
        {"frozen, commit sent ahead of a read", SIGSTOP, true, true, false, Lost::Unknown, 0},
        {"frozen, read in the transaction", SIGSTOP, true, false, false, Lost::NotDone, 0},
    };
    // The station takes a server that says nothing for three of its words that it is at work
    // for hung; once it has judged the loss, it waits as long as a loaded machine needs.
    constexpr int kHungAfterMs = 3000;
    int run = 0;
    for (const auto& c : cases) {
        const QString marker = QStringLiteral("lost %1").arg(++run);
        auto station = server.client();
        station->answerWaitMs = kHungAfterMs;
        station->reconnectPauseMs = 100;
        if (c.transaction)
            station->begin(QStringLiteral("BEGIN"), Sent::Ahead);
        station->send(QString::fromLatin1(kInsert), {marker});
        station->send(kSlow);
        if (c.commitAhead)
            station->commit(QStringLiteral("COMMIT"), Sent::Ahead);
        const qint64 idle = server.processorMs();
        auto answered = std::async(std::launch::async, [&station, &c, &marker] {
            return c.waitCommit
                       ? station->commit()
                       : station->select(QString::fromLatin1(kCountMarked), {marker}) != nullptr;
        });
        // The statements before the slow one are done once the server is at work on it.
        ASSERT_TRUE(server.worksOn(idle, 200)) << c.name;
        const qsizetype rollbacks = timesLogged(server, rolledBack);
        if (c.signal == SIGKILL)
            server.kill();
        else
            server.freeze();
        EXPECT_FALSE(answered.get()) << c.name;
        EXPECT_EQ(station->lost(), c.lost) << c.name;
        station->answerWaitMs = TestServer::kPatientMs;
        if (c.signal == SIGKILL)
            ASSERT_TRUE(server.start());
        else
            server.thaw();
        if (c.transaction && !c.commitAhead && !c.waitCommit) {
            // The transaction the server rolled back has to be ended before anything runs.
            EXPECT_FALSE(station->execute(QStringLiteral("SELECT 1"))) << c.name;
            EXPECT_EQ(station->lost(), Lost::NotDone) << c.name;
            EXPECT_TRUE(station->rollback()) << c.name;
        }
        // Nothing more of it was done, nor is done later behind the station's back.
        for (QDeadlineTimer patience(TestServer::kPatientMs);
             c.signal == SIGSTOP && timesLogged(server, rolledBack) == rollbacks &&
             !patience.hasExpired();)
            QThread::msleep(50);
        if (c.signal == SIGSTOP) {
            EXPECT_GT(timesLogged(server, rolledBack), rollbacks) << c.name;
        }
        auto check = server.client();
        EXPECT_EQ(Posting::count(*check, QString::fromLatin1(kCountMarked), {marker}), c.rows)
            << c.name;
        // And the station goes on.
        QThread::msleep(150); // past the pause after a failed reconnection
        station->begin(QStringLiteral("BEGIN"), Sent::Ahead);
        station->send(QString::fromLatin1(kInsert), {marker});
        EXPECT_TRUE(station->commit()) << c.name << ": " << station->errorMessage().toStdString();
        EXPECT_EQ(Posting::count(*check, QString::fromLatin1(kCountMarked), {marker}), c.rows + 1)
            << c.name;
    }
}

TEST(PipelineTest, StationsCommittingTogetherLoseAndDoubleNothingThroughACrashAndAHang)
{
    TestServer server;
    ASSERT_TRUE(server.start());
    constexpr int kStations = 7;
    std::vector<std::unique_ptr<Posting::Station>> stations;
    for (int s = 1; s <= kStations; ++s) {
        // A short wait for an answer, so that the hang is taken for one.
        auto client = server.client();
        client->answerWaitMs = 1000;
        stations.push_back(std::make_unique<Posting::Station>(std::move(client), s,
                                                              Posting::Way{true, true, 0, 100000}));
    }
    for (auto& station : stations)
        station->start();
    QThread::msleep(500);
    server.kill();
    ASSERT_TRUE(server.start());
    QThread::msleep(1000);
    server.freeze();
    QThread::msleep(1500);
    server.thaw();
    QThread::msleep(1500);
    int unknown = 0;
    for (auto& station : stations) {
        EXPECT_TRUE(station->stop().isEmpty());
        EXPECT_GT(station->committed(), 0);
        unknown += station->unknown();
    }
    auto check = server.client();
    for (const auto& station : stations)
        EXPECT_TRUE(station->allThere(*check));
    // The crash and the hang came while commits were on their way.
    EXPECT_GT(unknown, 0);
}

} // namespace

namespace {

// Seven stations committing without pause keep the database's log short: it is copied into
// the database file and started afresh as they go, not left to grow with their work.
TEST(PipelineTest, StationsCommittingWithoutPauseKeepTheLogShort)
{
    TestServer server;
    ASSERT_TRUE(server.start());
    constexpr int kStations = 7;
    constexpr int kPostings = 1000;
    std::vector<std::unique_ptr<Posting::Station>> stations;
    for (int s = 1; s <= kStations; ++s)
        stations.push_back(std::make_unique<Posting::Station>(
            server.client(), s, Posting::Way{true, false, 0, kPostings}));
    for (auto& station : stations)
        station->start();
    for (QDeadlineTimer patience(120000); !patience.hasExpired();) {
        if (std::all_of(stations.begin(), stations.end(),
                        [](const auto& station) { return station->committed() == kPostings; }))
            break;
        QThread::msleep(50);
    }
    auto check = server.client();
    for (auto& station : stations) {
        EXPECT_TRUE(station->stop().isEmpty());
        EXPECT_TRUE(station->allThere(*check));
    }
    // Four pages a posting: 28,000 pages written in all, of which the log holds a few thousand
    // at most (a page is 4,096 bytes and 24 of its own).
    const qint64 logBytes = QFileInfo(server.databasePath() + QStringLiteral("-wal")).size();
    EXPECT_LT(logBytes, 4000 * 4120) << logBytes;
}

} // namespace
