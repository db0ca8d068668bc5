// The same statements give the same answers from the SQLite data file and from the server:
// column names, declared types, cell types and values, changes, rowids and errors.

#include "TestServer.h"

#include "store/Schema.h"
#include "store/SqliteConnection.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

// The type tag keeps equal-looking values apart: the integer 2 gives "int:2", the double 2.0 gives
// "real:2" and the text 2 gives "text:2", so an engine that changes a cell's type shows up in the
// transcript.
QString cell(const QVariant& v)
{
    // An invalid variant is the SQL null; it is caught first so that it never reads like an empty
    // text, which gives "text:" with nothing after it.
    if (!v.isValid())
        return QStringLiteral("null");
    switch (v.typeId()) {
    case QMetaType::LongLong:
        return QStringLiteral("int:") + QString::number(v.toLongLong());
    case QMetaType::Double:
        // Seventeen significant digits tell any two different doubles apart, while 12.5 still
        // prints as plain "12.5".
        return QStringLiteral("real:") + QString::number(v.toDouble(), 'g', 17);
    case QMetaType::QByteArray:
        return QStringLiteral("blob:") + QString::fromLatin1(v.toByteArray().toHex());
    case QMetaType::QString:
        return QStringLiteral("text:") + v.toString();
    default:
        // A type outside the four above, a 32-bit int for instance, is written by its type name,
        // so it counts as a difference rather than passing for an integer.
        return QStringLiteral("other:") + QString::fromLatin1(v.typeName());
    }
}

// Runs one statement and writes down everything the connection tells about it.
class Transcript {
public:
    // Keeps only a reference, so the connection must outlive the transcript.
    explicit Transcript(DbConnection& c) : m_c(c) {}

    void run(const QString& sql, const QVariantList& params = {})
    {
        // The result must be written down before the connection is used again, since outcome()
        // asks the connection about its latest statement.
        const bool ok = m_c.execute(sql, params);
        m_text += sql + QStringLiteral("\n  ") + outcome(ok) + QLatin1Char('\n');
    }
    void query(const QString& sql, const QVariantList& params = {})
    {
        take(sql, m_c.select(sql, params));
    }
    // Also takes record sets that come from calls without SQL text, such as tableList(); `what`
    // then stands as the heading. A null record set means failure and leaves just the error line.
    void take(const QString& what, std::unique_ptr<RecordSet> rows)
    {
        m_text += what + QStringLiteral("\n  ") + outcome(rows != nullptr) + QLatin1Char('\n');
        if (!rows)
            return;
        m_text += QStringLiteral("  columns ") + rows->columns().join(QLatin1Char('|')) +
                  QStringLiteral(" types ") + rows->declaredTypes().join(QLatin1Char('|')) +
                  QLatin1Char('\n');
        for (const auto& row : rows->rows()) {
            QStringList cells;
            for (const QVariant& v : row)
                cells << cell(v);
            m_text += QStringLiteral("  ") + cells.join(QLatin1Char('|')) + QLatin1Char('\n');
        }
    }
    // The rows as a read row by row hands them on: null, text and UTF-8 of every cell.
    void each(const QString& sql, int columns)
    {
        // Rows are gathered aside because the outcome is known only after the last one, yet its
        // line comes first. If the read fails midway, the rows already handed over still appear
        // below the error.
        QStringList rows;
        const bool ok = m_c.selectEach(sql, {}, [&](const DbConnection::Row& row) {
            QStringList cells;
            // `columns` must not exceed what the statement selects. A cell that isn't null is
            // written twice, as text and as UTF-8, so 12.5 becomes "12.5/12.5" and a disagreement
            // between the two accessors is visible.
            for (int c = 0; c < columns; ++c)
                cells << (row.isNull(c) ? QStringLiteral("null")
                                        : row.text(c) + QLatin1Char('/') +
                                              QString::fromUtf8(row.utf8(c).toByteArray()));
            rows << cells.join(QLatin1Char('|'));
        });
        m_text += sql + QStringLiteral(" (each)\n  ") + outcome(ok) + QLatin1Char('\n');
        for (const QString& row : rows)
            m_text += QStringLiteral("  ") + row + QLatin1Char('\n');
    }
    void note(const QString& what, bool ok)
    {
        m_text += what + QLatin1Char(' ') + outcome(ok) + QLatin1Char('\n');
    }
    const QString& text() const { return m_text; }

private:
    QString outcome(bool ok) const
    {
        // The number goes in before the message, so a percent sign in the message cannot be
        // mistaken for a placeholder.
        if (!ok)
            return QStringLiteral("error %1: %2").arg(m_c.errorCode()).arg(m_c.errorMessage());
        // The transaction flag prints as 0 or 1, which makes each successful line also show
        // whether a transaction is open.
        return QStringLiteral("ok changes=%1 rowid=%2 tx=%3")
            .arg(m_c.changes())
            .arg(m_c.lastInsertRowId())
            .arg(m_c.inTransaction());
    }

    DbConnection& m_c;
    QString m_text;
};

// Creation script, then real statements of the store's kinds.
QString contract(DbConnection& c)
{
    // Needs an empty database, because the script creates the tables itself. Later answers build
    // on earlier statements (rowids, counts, open transactions), so moving or adding a step
    // changes what follows, including the texts the test spells out.
    Transcript t(c);
    for (const QString& statement : Schema::createScript())
        t.run(statement);
    t.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    t.take(QStringLiteral("tableList"), c.tableList());
    t.take(QStringLiteral("columnList"), c.columnList(QStringLiteral("Students")));

    const QString addStudent =
        QStringLiteral("INSERT INTO Students (ID, First, Last, Balance, Track, Status, Note) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?)");
    t.run(addStudent, {qint64(101), QStringLiteral("Zo\u00eb"), QStringLiteral("O'Neil"), 12.5,
                       qint64(1), QStringLiteral("F"), QVariant()});
    // Here the ID is a plain int and Track a bool, where the row before bound 64-bit integers:
    // both engines must store the different C++ types alike.
    t.run(addStudent, {102, QStringLiteral(""), QStringLiteral("Diaz"), -3.25, true,
                       QStringLiteral("P1"), QStringLiteral("line\rnext")});
    // Repeats ID 101 to provoke the UNIQUE error 19; the two rows before it stay.
    t.run(addStudent, {qint64(101), QStringLiteral("Dup"), QStringLiteral("Dup"), 0.0, 0,
                       QStringLiteral("R"), QVariant()});
    t.query(QStringLiteral("Select rowid, * from Students order by ID"));
    t.each(QStringLiteral("Select ID, First, Note, Balance from Students order by ID"), 4);
    t.each(QStringLiteral("Select * from NoSuchTable"), 1);
    // Touches both students, so changes=2: 12.5 becomes 14.25 and -3.25 becomes -1.5.
    t.run(QStringLiteral("UPDATE Students SET Balance = Balance + ? WHERE ID > ?"), {1.75, 0});

    // The amounts are bound as text, so the column's own typing decides what is stored.
    for (const char* amount : {"2.50", "-1.25", ".75", "", "abc"})
        t.run(QStringLiteral("INSERT INTO History (Amount, HistoryID, Trans) VALUES (?, 101, 'L')"),
              {QString::fromLatin1(amount)});
    // Text that isn't a number adds 0: 2.50 - 1.25 + 0.75 = 2, over five rows with rowids 1 to 5.
    t.query(QStringLiteral("Select sum(Amount), total(Amount), count(*), max(rowid) from History"));
    t.query(QStringLiteral("Select Amount + 0, Amount from History where HistoryID = ?"), {101});

    const QByteArray picture(70000, '\x7f');
    t.run(QStringLiteral("INSERT INTO Pictures (PictureID, Image) VALUES (?, ?)"), {101, picture});
    t.run(QStringLiteral("INSERT INTO Pictures (PictureID, Image) VALUES (?, ?)"),
          {102, QByteArray("")});
    // Only the length of the large picture is asked for, which keeps its 70000 bytes out of the
    // transcript.
    t.query(QStringLiteral("Select length(Image), typeof(Image) from Pictures"));
    t.query(QStringLiteral("Select Image from Pictures where PictureID = 102"));

    // Named transactions: the name is only a word; any end closes whatever is open.
    t.run(QStringLiteral("Begin Transaction PostMeal"));
    t.run(QStringLiteral("DELETE FROM History WHERE Amount = ''"));
    t.run(QStringLiteral("RollBack Transaction PostDeposit"));
    t.query(QStringLiteral("Select count(*) from History"));
    t.run(QStringLiteral("Begin Transaction PostDeposit"));
    // insertRecord() runs while the arguments are evaluated, so note() already sees its changes
    // and rowid.
    t.note(QStringLiteral("insertRecord"),
           c.insertRecord(QStringLiteral("ParentCheck"),
                          {{QStringLiteral("Who"), QStringLiteral("test")}}));
    t.run(QStringLiteral("End Transaction PostDeposit"));
    // The End before it has closed the transaction, so this rollback must fail, and the commit
    // after it likewise has nothing to end.
    t.run(QStringLiteral("RollBack Transaction PostMeal"));
    t.note(QStringLiteral("commit outside a transaction"), c.commit());
    t.query(QStringLiteral("Select rowid, * from parentcheck"));

    // Errors read the same in both modes.
    t.run(QStringLiteral("Selec 1"));
    t.run(QStringLiteral("SELECT * FROM NoSuchTable"));
    t.run(QStringLiteral("SELECT 1; SELECT 2"));
    t.run(QStringLiteral("SELECT ?"), {1, 2});
    // The last value is -(2^53 + 1), which a double cannot hold: passing through one would turn
    // the final 3 into a 2.
    t.query(QStringLiteral("Select ? as a, ? as b, ? as c, ? as d"),
            {QVariant(), QStringLiteral("\u20ac"), 1e300, qint64(-9007199254740993)});
    return t.text();
}

class ContractTest : public ::testing::Test {};

TEST_F(ContractTest, BothEnginesAnswerAlike)
{
    QTemporaryDir dir;
    SqliteConnection file;
    ASSERT_TRUE(file.open(dir.filePath(QStringLiteral("QZD2011.kvb")),
                          SqliteConnection::Mode::CreateIfMissing));
    const QString local = contract(file);

    TestServer server;
    // The server's file is replaced with an empty database before the server starts, so that both
    // transcripts begin from the same state.
    QFile::remove(server.databasePath());
    SqliteConnection empty;
    ASSERT_TRUE(empty.open(server.databasePath(), SqliteConnection::Mode::CreateIfMissing));
    empty.close();
    ASSERT_TRUE(server.start());
    auto client = server.client();
    const QString remote = contract(*client);

    // Once the transcripts are equal, the checks below on the local one hold for the server too.
    EXPECT_EQ(remote.toStdString(), local.toStdString());
    // The answers that matter most, spelled out.
    EXPECT_TRUE(local.contains(
        QStringLiteral("RollBack Transaction PostMeal\n  error 1: cannot rollback - no "
                       "transaction is active")));
    EXPECT_TRUE(local.contains(QStringLiteral("error 19: UNIQUE constraint failed: Students.ID")));
    EXPECT_TRUE(local.contains(QStringLiteral("  real:2|real:2|int:5|int:5")));
    EXPECT_TRUE(local.contains(QStringLiteral("  101/101|Zo\u00eb/Zo\u00eb|null|12.5/12.5\n")))
        << local.toStdString();
    // The rollback under another name undid the delete.
    EXPECT_TRUE(local.contains(QStringLiteral("columns count(*) types \n  int:5")));
}

} // namespace

namespace {

// Where the server departs from the file on purpose.
TEST(ServerRulesTest, AutocommitVacuumAndBegin)
{
    TestServer server;
    ASSERT_TRUE(server.start());
    auto one = server.client();
    auto two = server.client();

    EXPECT_TRUE(one->execute(QStringLiteral("SET AUTOCOMMIT TO ON;")));
    EXPECT_FALSE(one->inTransaction());

    // A session cannot reach other files.
    EXPECT_FALSE(one->execute(QStringLiteral("ATTACH DATABASE '/tmp/elsewhere.kvb' AS other")));
    EXPECT_FALSE(one->execute(QStringLiteral("VACUUM INTO '/tmp/elsewhere.kvb'")));
    // A refusal alone would not show that nothing was written, so the disk is checked as well.
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/elsewhere.kvb")));

    // VACUUM renumbers rowids, so it waits until it is alone.
    EXPECT_FALSE(one->execute(QStringLiteral("VACUUM")));
    EXPECT_EQ(one->errorMessage(),
              QStringLiteral("VACUUM is refused while other stations are connected"));
    two->close();
    // Alone once the server has counted the closed session off.
    bool vacuumed = false;
    // Retries every 50 ms until VACUUM succeeds or the patience runs out, since close() may return
    // before the server has noticed the departure.
    for (const QDeadlineTimer patience(TestServer::kPatientMs);
         !vacuumed && !patience.hasExpired();) {
        vacuumed = one->execute(QStringLiteral("VACUUM"));
        if (!vacuumed)
            QThread::msleep(50);
    }
    EXPECT_TRUE(vacuumed) << one->errorMessage().toStdString();

    // A plain BEGIN takes the write lock at once: a second station's BEGIN waits until the
    // first ends its transaction, while a deferred one takes no lock and does not wait.
    auto three = server.client();
    ASSERT_TRUE(one->begin(QStringLiteral("Begin Transaction PostMeal")));
    EXPECT_TRUE(three->begin(QStringLiteral("BEGIN DEFERRED")));
    // Ends the deferred transaction, because the plain BEGIN below cannot start inside another
    // one.
    EXPECT_TRUE(three->rollback());
    std::atomic<bool> begun{false};
    // begin() blocks until the lock is free, so it needs its own thread; until the join, this
    // thread must leave `three` alone.
    std::thread waiting([&] { begun = three->begin(); });
    QThread::msleep(300);
    // An ASSERT here could return with the thread still joinable, which would terminate the
    // program; EXPECT goes on to the rollback and the join.
    EXPECT_FALSE(begun);
    EXPECT_TRUE(one->rollback(QStringLiteral("RollBack Transaction PostMeal")));
    waiting.join();
    EXPECT_TRUE(begun) << three->errorMessage().toStdString();
    EXPECT_TRUE(three->rollback());
}

} // namespace
