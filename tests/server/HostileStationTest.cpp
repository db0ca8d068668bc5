// What a logged-in station (it holds the password every station holds) cannot do to the
// others: open SQLite's companion files as databases, change the file or the process with a
// pragma, hold the write lock with a statement that never ends, run a second statement or a
// VACUUM past the first word, or make the server read a result larger than it may send.
// A station posting throughout commits all its work.

#include "Posting.h"
#include "TestServer.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace NetProtocol;

namespace {

// Counts to infinity, one row at a time: a statement that never ends by itself.
const QString kRunaway = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                                        "FROM c) SELECT count(*) FROM c");
constexpr qint64 kInterrupted = 9; // SQLITE_INTERRUPT
constexpr qint64 kTooBig = 18;     // SQLITE_TOOBIG
constexpr qint64 kRefused = 23;    // SQLITE_AUTH

TEST(HostileStationTest, CompanionFilesAreNoDatabases)
{
    AttackScene scene;
    ASSERT_TRUE(scene.started());
    TestServer& server = scene.server;
    // The live WAL file is there once the station has posted.
    const QString wal = server.databasePath(QStringLiteral("QZD2011.kvb-wal"));
    for (const QDeadlineTimer patience(TestServer::kPatientMs);
         !QFile::exists(wal) && !patience.hasExpired();)
        QThread::msleep(20);
    ASSERT_TRUE(QFile::exists(wal));
    QFile journal(server.databasePath(QStringLiteral("QZD2011.kvb-journal")));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.close();

    for (const char* name : {"QZD2011.kvb-wal", "QZD2011.kvb-shm", "QZD2011.kvb-journal", "QZD2011",
                             "server.key", "../server.ini"}) {
        auto attacker = server.client(QString::fromLatin1(name), false);
        EXPECT_FALSE(attacker->connect()) << name;
        EXPECT_EQ(attacker->errorCode(), Code::UnknownDatabase) << name;
    }
    // Nor is a database made under such a name.
    EXPECT_FALSE(runServerCommand({QStringLiteral("--config"), server.settingsPath(),
                                   QStringLiteral("--create"), QStringLiteral("NEW.kvb-wal")})
                     .contains(QStringLiteral("Created")));
    scene.expectUnharmed();
}

TEST(HostileStationTest, PragmasThatChangeThingsAreRefused)
{
    AttackScene scene;
    ASSERT_TRUE(scene.started());
    TestServer& server = scene.server;
    auto attacker = server.client();

    for (const char* sql : {"PRAGMA writable_schema=ON", "PRAGMA writable_schema = 1",
                            "PRAGMA temp_store_directory = '/tmp'", "PRAGMA locking_mode=EXCLUSIVE",
                            "PRAGMA main.locking_mode = EXCLUSIVE", "PRAGMA journal_mode=DELETE",
                            "PRAGMA synchronous=OFF", "PRAGMA schema_version=1",
                            "PRAGMA busy_timeout=0", "/* quiet */ PRAGMA writable_schema=ON",
                            "SELECT fts3_tokenizer('evil', X'4141414141414141')"}) {
        EXPECT_FALSE(attacker->execute(QString::fromLatin1(sql))) << sql;
        EXPECT_NE(attacker->errorCode(), Code::ConnectionLost) << sql;
    }
    // The schema stays as it is, so writing to it directly fails too.
    EXPECT_FALSE(attacker->execute(
        QStringLiteral("UPDATE sqlite_master SET sql = 'nonsense' WHERE name = 'History'")));
    // Reading is allowed: the program reads a table's columns.
    EXPECT_TRUE(attacker->execute(QStringLiteral("PRAGMA writable_schema")));
    EXPECT_TRUE(attacker->execute(QStringLiteral("PRAGMA table_info(Students)")));
    const auto columns = attacker->columnList(QStringLiteral("Students"));
    ASSERT_TRUE(columns) << attacker->errorMessage().toStdString();
    EXPECT_GT(columns->rowCount(), 5);
    scene.expectUnharmed();
}

TEST(HostileStationTest, RunawayStatementIsStopped)
{
    TestServer::Options options;
    options.transactionLimit = 2;
    AttackScene scene(options);
    ASSERT_TRUE(scene.started());
    TestServer& server = scene.server;
    auto attacker = server.client();
    attacker->replyTimeoutMs = 15000; // bounded even were it never stopped

    // Inside a transaction it holds the write lock: stopped at the limit, rolled back, and
    // the session ended.
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(attacker->begin());
    ASSERT_TRUE(
        attacker->execute(QStringLiteral("INSERT INTO History (Trans) VALUES ('runaway')")));
    EXPECT_FALSE(attacker->execute(kRunaway));
    EXPECT_EQ(attacker->errorCode(), Code::ConnectionLost)
        << attacker->errorMessage().toStdString();
    EXPECT_LT(clock.elapsed(), 8000);
    EXPECT_FALSE(attacker->commit());

    // Outside one it is stopped with an error, and the session goes on.
    clock.restart();
    EXPECT_FALSE(attacker->execute(kRunaway));
    EXPECT_EQ(attacker->errorCode(), kInterrupted) << attacker->errorMessage().toStdString();
    EXPECT_LT(clock.elapsed(), 8000);
    EXPECT_TRUE(attacker->execute(QStringLiteral("SELECT 1")));
    EXPECT_EQ(Posting::count(*attacker,
                             QStringLiteral("Select count(*) from History where Trans = ?"),
                             {QStringLiteral("runaway")}),
              0);
    scene.expectUnharmed();
}

TEST(HostileStationTest, RunawayOfAStationThatLeftIsStopped)
{
    AttackScene scene; // the transaction limit is far away: leaving alone must stop it
    ASSERT_TRUE(scene.started());
    TestServer& server = scene.server;

    auto socket = rawLink(server.port);
    ASSERT_TRUE(rawLogin(*socket, server));
    socket->write(frame(Request{QStringLiteral("BEGIN"), false, {}}));
    ASSERT_TRUE(readBody(*socket));
    const qint64 idle = server.processorMs();
    socket->write(frame(Request{kRunaway, false, {}}));
    socket->flush();
    // The transaction holds the write lock, so the station beside it waits: what keeps the
    // server at work is the runaway, running.
    ASSERT_TRUE(server.worksOn(idle, 300));
    socket->abort();
    socket.reset();
    QElapsedTimer clock;
    clock.start();
    auto other = server.client();
    EXPECT_TRUE(other->begin()) << other->errorMessage().toStdString();
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(other->commit());
    scene.expectUnharmed();
}

TEST(HostileStationTest, StatementIsJudgedAsSQLitePreparesIt)
{
    AttackScene scene;
    ASSERT_TRUE(scene.started());
    TestServer& server = scene.server;
    auto attacker = server.client();

    // A VACUUM behind a comment is still a VACUUM, refused while others are connected.
    for (const char* sql : {"/* x */ VACUUM", "-- x\n VACUUM", "\n  vacuum;"}) {
        EXPECT_FALSE(attacker->execute(QString::fromLatin1(sql))) << sql;
        EXPECT_EQ(attacker->errorMessage(),
                  QStringLiteral("VACUUM is refused while other stations are connected"));
    }
    EXPECT_FALSE(attacker->execute(QStringLiteral("/* x */ VACUUM INTO '/tmp/copy.kvb'")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/copy.kvb")));
    // A second statement is refused even when it is not SQL, and the first does not run.
    EXPECT_FALSE(
        attacker->execute(QStringLiteral("INSERT INTO History (Trans) VALUES ('tail'); not sql")));
    EXPECT_EQ(Posting::count(*attacker,
                             QStringLiteral("Select count(*) from History where Trans = ?"),
                             {QStringLiteral("tail")}),
              0);
    scene.expectUnharmed();
}

TEST(HostileStationTest, OverLargeResultIsRefusedAndTheSessionKept)
{
    AttackScene scene;
    ASSERT_TRUE(scene.started());
    TestServer& server = scene.server;
    auto reader = server.client();

    ASSERT_TRUE(reader->begin());
    ASSERT_TRUE(reader->execute(QStringLiteral("INSERT INTO History (Trans) VALUES ('kept')")));
    for (const char* sql :
         {"SELECT zeroblob(20000000), zeroblob(20000000)",
          "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000000) "
          "SELECT x FROM c"}) {
        EXPECT_EQ(reader->select(QString::fromLatin1(sql)), nullptr) << sql;
        EXPECT_EQ(reader->errorCode(), kTooBig) << sql << reader->errorMessage().toStdString();
        EXPECT_TRUE(reader->inTransaction()) << sql;
    }
    // A large result within the limit still comes.
    const auto large = reader->select(QStringLiteral("SELECT zeroblob(10000000)"));
    ASSERT_TRUE(large) << reader->errorMessage().toStdString();
    EXPECT_EQ(large->field(0).toByteArray().size(), 10000000);
    EXPECT_TRUE(reader->commit());
    EXPECT_EQ(Posting::count(*reader,
                             QStringLiteral("Select count(*) from History where Trans = ?"),
                             {QStringLiteral("kept")}),
              1);
    scene.expectUnharmed();
}

TEST(HostileStationTest, NoAttachmentHoweverItsNameIsGiven)
{
    TestServer server;
    ASSERT_TRUE(server.start());
    // The station is alone on the server, as VACUUM needs it to be: VACUUM's own attachment is
    // the only one it may make.
    auto attacker = server.client();
    QTemporaryDir elsewhere;
    const QString file = elsewhere.filePath(QStringLiteral("f.db"));
    const QString wal = server.databasePath(QStringLiteral("QZD2011.kvb-wal"));
    struct Case {
        QString sql;
        QVariantList values;
    };
    const Case cases[] = {
        {QStringLiteral("ATTACH ? AS x"), {file}},
        {QStringLiteral("ATTACH ? AS x"), {wal}},
        {QStringLiteral("ATTACH ?1 || ?2 AS y"), {elsewhere.path(), QStringLiteral("/f.db")}},
        {QStringLiteral("ATTACH '%1' || 'f.db' AS y").arg(elsewhere.path() + u'/'), {}},
        {QStringLiteral("ATTACH '' AS z"), {}},
        {QStringLiteral("ATTACH (SELECT ?) AS z"), {file}},
        {QStringLiteral("ATTACH DATABASE '%1' AS other").arg(file), {}},
        {QStringLiteral("VACUUM INTO ?"), {file}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(attacker->execute(c.sql, c.values)) << c.sql.toStdString();
        EXPECT_EQ(attacker->errorCode(), kRefused) << c.sql.toStdString();
        // Said as what it is, with others on the server or not.
        EXPECT_TRUE(attacker->errorMessage().contains(QStringLiteral("ATTACH")))
            << attacker->errorMessage().toStdString();
    }
    EXPECT_FALSE(QFile::exists(file));
    // The session's own database, and its temporary one.
    const auto attached = attacker->select(QStringLiteral(
        "SELECT count(*) FROM pragma_database_list WHERE name NOT IN ('main', 'temp')"));
    ASSERT_TRUE(attached);
    EXPECT_EQ(attached->field(0).toLongLong(), 0);
    // VACUUM itself still works for a station that is alone, on a database larger than a
    // station's temporary space (256 MB), which its work file copies whole. Writing and
    // copying that much, a megabyte a step of the engine, takes a loaded disk longer than a
    // station's wait between two of the server's words that it is at work.
    attacker->answerWaitMs = TestServer::kPatientMs;
    ASSERT_TRUE(attacker->execute(QStringLiteral("CREATE TABLE Large (b)")));
    ASSERT_TRUE(attacker->execute(
        QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < "
                       "270) INSERT INTO Large SELECT randomblob(1000000) FROM c")))
        << attacker->errorMessage().toStdString();
    EXPECT_TRUE(attacker->execute(QStringLiteral("VACUUM")))
        << attacker->errorMessage().toStdString();
    // With another station on the server, an ATTACH is still called an ATTACH.
    auto other = server.client();
    EXPECT_FALSE(attacker->execute(QStringLiteral("ATTACH ? AS x"), {file}));
    EXPECT_TRUE(attacker->errorMessage().contains(QStringLiteral("ATTACH")))
        << attacker->errorMessage().toStdString();
}

TEST(HostileStationTest, OverLargeStatementFailsAloneWithinTheServersMemory)
{
    AttackScene scene;
    ASSERT_TRUE(scene.started());
    TestServer& server = scene.server;
    auto attacker = server.client();
    const qint64 before = server.peakMemory();
    ASSERT_GT(before, 0);
    // One value larger than any message carries, and many values each within that size.
    QString wide = QStringLiteral("SELECT hex(randomblob(8000000))");
    for (int i = 0; i < 39; ++i)
        wide += QStringLiteral(", hex(randomblob(8000000))");
    const std::pair<QString, qint64> cases[] = {
        {QStringLiteral("SELECT length(hex(randomblob(100000000)))"), kTooBig},
        {wide, 7}, // SQLITE_NOMEM: more than one station's share
    };
    for (const auto& [sql, code] : cases) {
        EXPECT_EQ(attacker->select(sql), nullptr);
        EXPECT_EQ(attacker->errorCode(), code) << attacker->errorMessage().toStdString();
        EXPECT_TRUE(attacker->errorMessage().contains(QStringLiteral("MB)")))
            << attacker->errorMessage().toStdString();
        EXPECT_NE(attacker->errorCode(), Code::ConnectionLost);
    }
    // The session goes on, and the server held no more than one station's share beyond what
    // it held before (96 MB, and room for its allocator).
    const auto after = attacker->select(QStringLiteral("SELECT 1"));
    ASSERT_TRUE(after) << attacker->errorMessage().toStdString();
    const qint64 grew = server.peakMemory() - before;
    if (TestServer::kMeasuresMemory) {
        EXPECT_LT(grew, 108 * 1024 * 1024) << grew / (1024 * 1024) << " MB";
    }
    scene.expectUnharmed();
}

TEST(HostileStationTest, TemporarySpaceIsBoundedForEachStation)
{
    AttackScene scene;
    ASSERT_TRUE(scene.started());
    TestServer& server = scene.server;
    auto attacker = server.client();
    auto other = server.client();
    // Hundreds of megabytes are written here, a megabyte a step of the engine: on a loaded disk
    // that takes longer than a station's wait between two of the server's words that it is at
    // work, which come every so many steps.
    attacker->answerWaitMs = other->answerWaitMs = TestServer::kPatientMs;
    constexpr qint64 kFull = 13; // SQLITE_FULL
    // More than a station's temporary space (256 MB): a temporary table, and a DISTINCT whose
    // work table the engine keeps in a temporary file.
    const QString rows = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                                        "FROM c WHERE x < %1) ");
    ASSERT_TRUE(attacker->execute(QStringLiteral("CREATE TEMP TABLE Hoard (b)")));
    const QString hoard = QStringLiteral("INSERT INTO Hoard ") + rows.arg(300) +
                          QStringLiteral("SELECT randomblob(1000000) FROM c");
    const QString cases[] = {
        hoard,
        rows.arg(3000) +
            QStringLiteral("SELECT count(*) FROM (SELECT DISTINCT randomblob(100000) FROM c)"),
    };
    for (const QString& sql : cases) {
        EXPECT_FALSE(attacker->execute(sql)) << sql.toStdString();
        EXPECT_EQ(attacker->errorCode(), kFull) << attacker->errorMessage().toStdString();
        EXPECT_TRUE(attacker->errorMessage().contains(QStringLiteral("temporary space")))
            << attacker->errorMessage().toStdString();
        // Another station's temporary table is untouched by it.
        EXPECT_TRUE(other->execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS Own (b)")));
        EXPECT_TRUE(other->execute(QStringLiteral("INSERT INTO Own ") + rows.arg(20) +
                                   QStringLiteral("SELECT randomblob(1000000) FROM c")))
            << other->errorMessage().toStdString();
    }
    // The failed statements took back what they wrote, and what a station drops is its own
    // again.
    ASSERT_TRUE(attacker->execute(QStringLiteral("INSERT INTO Hoard ") + rows.arg(200) +
                                  QStringLiteral("SELECT randomblob(1000000) FROM c")))
        << attacker->errorMessage().toStdString();
    ASSERT_TRUE(attacker->execute(QStringLiteral("DROP TABLE Hoard")))
        << attacker->errorMessage().toStdString();
    ASSERT_TRUE(attacker->execute(QStringLiteral("CREATE TEMP TABLE Hoard (b)")));
    EXPECT_TRUE(attacker->execute(QStringLiteral("INSERT INTO Hoard ") + rows.arg(200) +
                                  QStringLiteral("SELECT randomblob(1000000) FROM c")))
        << attacker->errorMessage().toStdString();
    // Nothing of it stays in the folder SQLite writes it to.
    const QDir temp(QFileInfo(server.databasePath()).dir().filePath(QStringLiteral("temp")));
    EXPECT_TRUE(temp.exists());
    EXPECT_TRUE(temp.isEmpty());
    scene.expectUnharmed();
}

TEST(HostileStationTest, MillionsOfValuesInOneFrameAreRefusedUndecoded)
{
    // Within the frame limit, but decoded as values it would take far more memory than the
    // server has: under this limit it must not be decoded at all.
    TestServer::Options options;
    options.addressSpace = qint64(2) << 30;
    AttackScene scene(options);
    ASSERT_TRUE(scene.started());
    TestServer& server = scene.server;
    auto attacker = rawLink(server.port);
    ASSERT_TRUE(rawLogin(*attacker, server));

    // An Execute frame of 33,000,000 NULL values (one tag byte each), written by hand: as
    // values it would not fit in the test either.
    constexpr quint32 kValues = 33000000;
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out.setByteOrder(QDataStream::BigEndian);
    out << quint8(Type::Execute) << QStringLiteral("SELECT 1") << true << false << quint32(0)
        << kValues;
    body.append(QByteArray(qsizetype(kValues), '\0'));
    ASSERT_LE(quint32(body.size()), kDefaultMaxFrame);
    QByteArray whole(4, Qt::Uninitialized);
    qToBigEndian(quint32(body.size()), whole.data());
    attacker->write(whole + body);

    const auto answer = readBody(*attacker, 60000);
    ASSERT_TRUE(answer) << server.log().toStdString();
    const auto refused = readReply(*answer);
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->ok);
    EXPECT_EQ(refused->code, kRefused) << refused->message.toStdString();
    // That session ends; everyone else's goes on.
    EXPECT_TRUE(closedByServer(*attacker));
    auto newcomer = server.client();
    EXPECT_TRUE(newcomer->isOpen());
    scene.expectUnharmed();
}

TEST(HostileStationTest, TheDeepestStatementsFitASessionsStack)
{
    // A session's thread has a small stack, and SQLite recurses as deep as a statement nests:
    // the deepest it takes must still be answered, and the session go on.
    AttackScene scene;
    ASSERT_TRUE(scene.started());
    TestServer& server = scene.server;
    auto attacker = server.client();
    const auto repeated = [](const char* text, int times) {
        return QString::fromLatin1(text).repeated(times);
    };
    const QString deepSum = QStringLiteral("1") + repeated("+1", 997);
    QStringList chain{QStringLiteral("t0 AS (SELECT 1)")};
    for (int i = 1; i < 400; ++i)
        chain << QStringLiteral("t%1 AS (SELECT * FROM t%2)").arg(i).arg(i - 1);
    const QString longText = QStringLiteral("'%1'").arg(QString(30000, QLatin1Char('a')));
    const struct {
        const char* what;
        QString sql;
        bool answered; // with rows, not an SQL error
    } deep[] = {
        {"a sum as deep as SQLite nests", QStringLiteral("SELECT ") + deepSum, true},
        {"the longest compound, its last part deepest",
         QStringLiteral("SELECT 1") + repeated(" UNION SELECT 1", 498) +
             QStringLiteral(" UNION SELECT ") + deepSum,
         true},
        {"a chain of views",
         QStringLiteral("WITH %1 SELECT * FROM t399").arg(chain.join(QLatin1Char(','))), true},
        {"nested JSON",
         QStringLiteral("SELECT json('%1%2')").arg(repeated("[", 990), repeated("]", 990)), true},
        {"the longest GLOB pattern taken",
         QStringLiteral("SELECT %1 GLOB '%2'").arg(longText, repeated("*a", 500)), true},
        {"the longest LIKE pattern taken",
         QStringLiteral("SELECT %1 LIKE '%2'").arg(longText, repeated("%a", 500)), true},
        // SQLite alone would take it and recurse once for each wildcard.
        {"a GLOB pattern longer than that",
         QStringLiteral("SELECT %1 GLOB '%2'").arg(longText, repeated("*a", 20000)), false},
    };
    for (const auto& [what, sql, answered] : deep) {
        EXPECT_EQ(attacker->select(sql) != nullptr, answered)
            << what << ": " << attacker->errorMessage().toStdString();
        ASSERT_TRUE(server.running()) << what << server.log().toStdString();
        EXPECT_TRUE(attacker->select(QStringLiteral("SELECT 1"))) << what;
    }
    scene.expectUnharmed();
}

TEST(HostileStationTest, WaitingStationsOutlastAStuckOne)
{
    // A busy wait set shorter than it takes to roll back a stuck station, as the old
    // defaults had it: the server waits longer, so the stations behind it get through.
    TestServer::Options options;
    options.idleTimeout = 2;
    options.busyTimeout = 1;
    AttackScene scene(options);
    ASSERT_TRUE(scene.started());
    TestServer& server = scene.server;

    // A station that stops talking (frozen, or its network gone) inside a transaction.
    auto stuck = server.client(QStringLiteral("QZD2011.kvb"), true, 60000);
    ASSERT_TRUE(stuck->begin());
    ASSERT_TRUE(stuck->execute(QStringLiteral("INSERT INTO History (Trans) VALUES ('stuck')")));
    ASSERT_TRUE(server.logs(QStringLiteral("open transaction rolled back")))
        << server.log().toStdString();
    EXPECT_FALSE(stuck->commit());
    scene.expectUnharmed();
}

TEST(ServerFilesTest, SettingsAndDatabasesAreOwnerOnly)
{
    const auto ownerOnly = [](const QString& path) {
        struct stat info {};
        return ::stat(path.toLocal8Bit().constData(), &info) == 0 &&
               (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
    };
    TestServer server; // writes its settings file as anyone would, readable by all
    EXPECT_TRUE(ownerOnly(server.settingsPath()));
    runServerCommand({QStringLiteral("--config"), server.settingsPath(), QStringLiteral("--create"),
                      QStringLiteral("NEW.kvb")});
    ASSERT_TRUE(server.start());
    auto c = server.client(QStringLiteral("NEW.kvb"));
    ASSERT_TRUE(c->execute(QStringLiteral("INSERT INTO Message (Notes) VALUES ('x')")));
    for (const char* name : {"", "NEW.kvb", "NEW.kvb-wal", "NEW.kvb-shm"})
        EXPECT_TRUE(ownerOnly(server.databasePath(QString::fromLatin1(name)))) << name;
}

} // namespace
