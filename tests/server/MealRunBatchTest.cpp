// The meal report run through the server sends each entry's writes (the student's charge, its
// history row, the family's charge and its history row) ahead of the next entry's look-up: an
// entry of a student is one exchange, one of a family two (the family's row is read). What it
// posts is what the run that waits for every statement posts, and a write the server's engine
// refuses among those sent ahead asks the same Continue or Abort Report at the same entry,
// with the same words, and leaves the same rows. The deposit report run's history rows, sent
// ahead the same way, are held to the same.

#include "CountingClient.h"
#include "StationFixture.h"

#include "app/WorkWindows.h"
#include "common/Dates.h"
#include "common/Windows.h"
#include "reports/DepositReport.h"
#include "reports/MealReport.h"
#include "reports/ReportWindows.h"
#include "support/FlakyConnection.h"
#include "support/ReadingResponder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <map>

namespace {

const QString kRunPosted = QStringLiteral("The Meal Report was posted successfully.");
const QString kDepositsPosted = QStringLiteral("The deposit report was posted successfully.");
const QString kDepositsReported =
    QStringLiteral("Deposit report completed successfully. Press OK to Continue!");

// How the station talks to the server: as the program does, or (a connection in front that
// is no server's) waiting for the answer to every statement, as the run did before.
enum class StationTalk { Ahead, EachStatement };

// What a run left and said.
struct BatchRun {
    QStringList rows;
    QStringList messages;
    QStringList questions;
    std::optional<int> quitCode;
    int exchanges = 0;
};

// A connection in front of another that the store takes for one to the server, so that the
// run sends its writes ahead through it: what the one behind refuses (a FlakyConnection's cue)
// is refused among the statements sent ahead, as the server reports it.
class AsServer : public ServerConnection {
public:
    explicit AsServer(std::unique_ptr<DbConnection> inner) : m_inner(std::move(inner)) {}

    bool connect() override { return true; }
    bool execute(const QString& sql, const QVariantList& params = {}) override
    {
        return took(m_inner->execute(sql, params));
    }
    std::unique_ptr<RecordSet> select(const QString& sql, const QVariantList& params = {}) override
    {
        auto rows = m_inner->select(sql, params);
        took(rows != nullptr);
        return rows;
    }
    void send(const QString& sql, const QVariantList& params = {}) override
    {
        m_inner->send(sql, params);
        setLastSent(m_inner->lastSent());
    }
    bool begin(const QString& statement, Sent sent) override
    {
        return took(m_inner->begin(statement, sent));
    }
    bool commit(const QString& statement, Sent sent) override
    {
        return took(m_inner->commit(statement, sent));
    }
    bool rollback(const QString& statement, Sent sent) override
    {
        return took(m_inner->rollback(statement, sent));
    }
    bool savepoint(const QString& name, Sent sent) override
    {
        // Sent ahead as the server takes it: in order with the statements sent before it.
        if (sent == Sent::Ahead) {
            m_inner->send(QStringLiteral("SAVEPOINT ") + name);
            setLastSent(m_inner->lastSent());
            return true;
        }
        return took(m_inner->savepoint(name, sent));
    }
    bool releaseSavepoint(const QString& name, Sent sent) override
    {
        return took(m_inner->releaseSavepoint(name, sent));
    }
    bool rollbackSavepoint(const QString& name) override
    {
        return took(m_inner->rollbackSavepoint(name));
    }
    qint64 lastInsertRowId() const override { return m_inner->lastInsertRowId(); }
    qint64 changes() const override { return m_inner->changes(); }
    bool inTransaction() const override { return m_inner->inTransaction(); }
    bool isOpen() const override { return m_inner->isOpen(); }
    void close() override { m_inner->close(); }
    Lost lost() const override { return m_inner->lost(); }

private:
    // The error state is the one behind's.
    bool took(bool ok)
    {
        setLastSent(m_inner->lastSent());
        if (m_inner->error()) {
            setError(m_inner->errorCode(), m_inner->errorMessage());
            setFailedTicket(m_inner->failedTicket());
        } else {
            clearError();
        }
        return ok;
    }

    std::unique_ptr<DbConnection> m_inner;
};

// Records every box, as the office reads it, and answers each question so.
class AnsweringResponder : public ReadingResponder {
public:
    explicit AnsweringResponder(Prompt::Choice answer) : m_answer(answer) {}
    Prompt::Choice question(const Prompt::Question& q) override
    {
        boxes << q.message + QStringLiteral(" / ") + q.explanation;
        return m_answer;
    }

private:
    Prompt::Choice m_answer;
};

class MealRunBatchTest : public StationFixture {
protected:
    void SetUp() override
    {
        StationFixture::SetUp();
        Dates::setClock([] { return QDateTime(QDate(2026, 3, 16), QTime(14, 0)); });
        ReportWindows::provide();
        m_factory = KVB::serverFactory();
        KVB::serverFactory() = CountingClient::factory(station);
    }
    void TearDown() override
    {
        close();
        KVB::serverFactory() = m_factory;
        StationFixture::TearDown();
    }
    void close()
    {
        WorkWindows::clear();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app().Event_Close();
    }

    // A school of the district on its own server: students who pay for themselves (7, 8 and 9
    // with a deposit posted before), a family of two who pay from the family's account (which
    // has one), and student 40, whose row the engine refuses to write again when asked to
    // (its record is then as long as a value may be).
    void open(TestServer& server, StationTalk talk, bool unwritable, bool depositsPosted = true)
    {
        ReportWindows::provide();
        ASSERT_NO_FATAL_FAILURE(openOn(server));
        app().SetExternals();
        other = server.client();
        ASSERT_NO_FATAL_FAILURE(addPrices(*other));
        for (const char* pref : {"INSERT INTO Prefs (PNumber, PValue) VALUES ('338', '1')",
                                 "INSERT INTO Prefs (PNumber, PValue) VALUES ('339', '1')"})
            ASSERT_TRUE(other->execute(QString::fromLatin1(pref)));
        app().CodeFamily = true;
        app().FamilyBalance = true;
        for (const auto& [id, first, family] :
             {std::tuple{7, "Kim", 0}, {8, "Ann", 0}, {9, "Bo", 0}, {31, "Ida", 12},
              {32, "Ike", 12}, {40, "Al", 0}})
            ASSERT_TRUE(other->execute(
                QStringLiteral("INSERT INTO Students (ID, First, Last, Status, Balance, "
                               "Deposit_Total, Lunches, FamilyID) VALUES (?, ?, 'Lee', 'P1', "
                               "4, 0, 0, ?)"),
                {id, QString::fromLatin1(first), family}));
        ASSERT_TRUE(other->execute(QStringLiteral(
            "INSERT INTO Families (FamilyID, First, Last, Family_Amt, Dep_Total, Students) "
            "VALUES (12, 'Ada', 'Irwin', 30, '0', '2:31:32:')")));
        ASSERT_TRUE(
            other->execute(QStringLiteral("INSERT INTO Students (ID, Track) VALUES (-1, 0)")));
        if (!depositsPosted) {
            if (talk == StationTalk::EachStatement)
                FlakyConnection::installIn(store());
            return;
        }
        for (const char* id : {"7", "8", "9", "F12"})
            ASSERT_TRUE(store().AddMealRecord(QStringLiteral("D"), QStringLiteral("5.00"),
                                              QLatin1String(id), QStringLiteral("Lee"), 0,
                                              QStringLiteral("2026-03-16 08:00:00"), 1, QString()));
        prompts->onMessage(kDepositsPosted).onPrintDialog(false).onMessage(kDepositsReported);
        ASSERT_GE(runDeposits(), 0);
        ASSERT_EQ(prompts->pending(), 0) << prompts->messages.join(u'|').toStdString();
        prompts->messages.clear();
        if (unwritable) {
            // The longest record the engine makes is as long as a value may be: the longest
            // Address that student 40's row takes leaves no room for a charge.
            bool stored = false;
            for (qint64 bytes = kLongestValue; !stored && bytes > kLongestValue - 200; --bytes)
                stored = other->execute(QStringLiteral("UPDATE Students SET Address = "
                                                       "zeroblob(?) WHERE ID = 40"),
                                        {bytes});
            ASSERT_TRUE(stored) << other->errorMessage().toStdString();
        }
        if (talk == StationTalk::EachStatement)
            FlakyConnection::installIn(store());
    }

    void lunch(const QString& id, int minute)
    {
        ASSERT_TRUE(store().AddMealRecord(
            QStringLiteral("L"), QStringLiteral("Meal"), id, QStringLiteral("Lee"), 1,
            QStringLiteral("2026-03-16 11:%1:00").arg(minute, 2, 10, QChar(u'0')), minute,
            QString()));
    }
    // Runs the deposit report over the pending deposits from its Continue button; answers its
    // exchanges with the server.
    int runDeposits()
    {
        app()._ReportsDepositReport_Action();
        auto* deposits =
            qobject_cast<DepositReport*>(WorkWindows::existing(QStringLiteral("DepositReport")));
        EXPECT_NE(deposits, nullptr);
        return deposits ? exchangesOf(*deposits->Continue1) : -1;
    }
    void deposit(const char* account, const char* amount, int minute)
    {
        ASSERT_TRUE(store().AddMealRecord(
            QStringLiteral("D"), QLatin1String(amount), QLatin1String(account),
            QStringLiteral("Lee"), 0,
            QStringLiteral("2026-03-16 08:%1:00").arg(minute, 2, 10, QChar(u'0')), 1, QString()));
    }
    // Runs the lunch report from its CONTINUE button; answers its exchanges with the server.
    int runReport()
    {
        app()._ReportsLunchReport_Action();
        MealReport* w = Windows::find<MealReport>();
        EXPECT_NE(w, nullptr);
        return w ? exchangesOf(*w->ContinueMealReport) : -1;
    }
    // Clicks the run's button; the exchanges with the server its run had.
    int exchangesOf(QAbstractButton& run)
    {
        const int before = station->exchanges;
        run.click();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return station->exchanges - before;
    }
    // What the run left in every table it writes, as text.
    QStringList rows()
    {
        QStringList out;
        for (const char* sql :
             {"SELECT ID || ' ' || printf('%.2f', Balance) || ' ' || ifnull(Lunches, '') || ' ' "
              "|| ifnull(Last_Transaction_Date, '') FROM Students WHERE ID > 0 ORDER BY ID",
              "SELECT FamilyID || ' ' || printf('%.2f', Family_Amt) FROM Families",
              "SELECT HistoryID || ' ' || Trans || ' ' || Amount || ' ' || Balance || ' ' || "
              "TransNumber || ' ' || ifnull(Eligibility, '') || ' ' || TransDate FROM History "
              "ORDER BY rowid",
              "SELECT MealType || ' ' || MealID FROM Meal ORDER BY rowid",
              "SELECT * FROM Summaries ORDER BY rowid"}) {
            const auto read = other->select(QString::fromLatin1(sql));
            EXPECT_TRUE(read) << other->errorMessage().toStdString();
            for (const auto& row : read ? read->rows() : std::vector<std::vector<QVariant>>()) {
                QStringList cells;
                for (const QVariant& cell : row)
                    cells << cell.toString();
                out << cells.join(u' ');
            }
            out << QStringLiteral("--");
        }
        return out;
    }
    BatchRun outcome(int exchanges)
    {
        BatchRun o;
        o.rows = rows();
        o.messages = prompts->messages;
        for (const Prompt::Question& q : prompts->questions)
            o.questions << q.message + QStringLiteral(" / ") + q.explanation;
        o.quitCode = prompts->quitCode;
        o.exchanges = exchanges;
        prompts->messages.clear();
        prompts->questions.clear();
        return o;
    }

    // Runs the report (or the deposit report) with every box read and each question answered
    // so.
    BatchRun runAnswering(Prompt::Choice answer, bool deposits = false)
    {
        BatchRun run;
        {
            AnsweringResponder office(answer);
            run.exchanges = deposits ? runDeposits() : runReport();
            run.messages = office.boxes;
            run.quitCode = office.quitCode;
        }
        run.rows = rows();
        return run;
    }

    // Each run sent ahead left and said what the same run waiting for each statement did.
    static void expectSame(std::map<StationTalk, std::vector<BatchRun>>& runs)
    {
        const std::vector<BatchRun>& ahead = runs[StationTalk::Ahead];
        const std::vector<BatchRun>& waited = runs[StationTalk::EachStatement];
        ASSERT_EQ(ahead.size(), waited.size());
        for (size_t run = 0; run < ahead.size(); ++run) {
            EXPECT_EQ(ahead[run].rows, waited[run].rows) << run;
            EXPECT_EQ(ahead[run].messages, waited[run].messages) << run;
            EXPECT_EQ(ahead[run].quitCode, waited[run].quitCode) << run;
        }
    }

    static constexpr qint64 kLongestValue = 32 * 1024 * 1024;
    CountingClient* station = nullptr;
    std::unique_ptr<ServerClient> other;

private:
    KVB::ServerFactory m_factory;
};

TEST_F(MealRunBatchTest, AnEntryIsOneExchangeAndTheRunPostsWhatItPostedWaitingForEachStatement)
{
    // Three runs of one school, each on its own server: one entry, three students' and a
    // student's with the family's two.
    std::map<StationTalk, std::vector<BatchRun>> runs;
    for (StationTalk talk : {StationTalk::EachStatement, StationTalk::Ahead}) {
        TestServer server;
        ASSERT_NO_FATAL_FAILURE(open(server, talk, false));
        // The first run also reads what a session reads once.
        for (const QStringList& ids : {QStringList{"9"}, QStringList{"7"},
                                       QStringList{"7", "8", "9"}, QStringList{"7", "31", "32"}}) {
            int minute = 0;
            for (const QString& id : ids)
                ASSERT_NO_FATAL_FAILURE(lunch(id, ++minute));
            prompts->onMessage(kRunPosted).onPrintDialog(false);
            const int exchanges = runReport();
            EXPECT_EQ(prompts->pending(), 0) << prompts->messages.join(u'|').toStdString();
            runs[talk].push_back(outcome(exchanges));
        }
        close();
    }
    expectSame(runs);
    const std::vector<BatchRun>& ahead = runs[StationTalk::Ahead];
    const std::vector<BatchRun>& waited = runs[StationTalk::EachStatement];
    // Students, families, then the history rows: the deposits, the warm-up's, and the runs'.
    const QStringList& posted = ahead.back().rows;
    EXPECT_EQ(posted.mid(0, 9),
              (QStringList{"7 0.75 3 2026-03-16", "8 6.25 1 2026-03-16", "9 3.50 2 2026-03-16",
                           "31 4.00 1 2026-03-16", "32 4.00 1 2026-03-16", "40 4.00 0 ", "--",
                           "12 29.50", "--"}));
    EXPECT_EQ(posted.mid(13, 10),
              (QStringList{"9 L 2.75 6.25 1 P 2026-03-16 14:00:00",
                           "7 L 2.75 6.25 1 P 2026-03-16 14:00:00",
                           "7 L 2.75 3.50 1 P 2026-03-16 14:00:00",
                           "8 L 2.75 6.25 2 P 2026-03-16 14:00:00",
                           "9 L 2.75 3.50 3 P 2026-03-16 14:00:00",
                           "7 L 2.75 .75 1 P 2026-03-16 14:00:00",
                           "31 L 2.75  2 P 2026-03-16 14:00:00",
                           "12 L--Ida 2.75 32.25 2  2026-03-16 14:00:00",
                           "32 L 2.75  3 P 2026-03-16 14:00:00",
                           "12 L--Ike 2.75 29.50 3  2026-03-16 14:00:00"}));
    // No entry left pending; the deposit run's summary and one for each meal run.
    EXPECT_EQ(posted.mid(23, 2), (QStringList{"--", "--"}));
    EXPECT_EQ(posted.size(), 25 + 5 + 1);
    // A student's entry: the deletion of its pending row, and its look-up, which carries the
    // entry before's writes. Waiting for each, the charge and the history row were two more.
    const auto perEntry = [](const std::vector<BatchRun>& runs, size_t run) {
        return (runs[run].exchanges - runs[1].exchanges) / 2.0;
    };
    EXPECT_EQ(perEntry(ahead, 2), 2);
    EXPECT_EQ(perEntry(waited, 2), 4);
    // A family's: the family's row is read too; waiting for each, its charge and history row
    // were two more again.
    EXPECT_EQ(perEntry(ahead, 3), 3);
    EXPECT_EQ(perEntry(waited, 3), 7);
}

TEST_F(MealRunBatchTest, AChargeTheEngineRefusesAsksAtItsEntryAsTheRunWaitingForItAsked)
{
    for (Prompt::Choice answer : {Prompt::Choice::Default, Prompt::Choice::Alternate}) {
        std::map<StationTalk, std::vector<BatchRun>> runs;
        for (StationTalk talk : {StationTalk::EachStatement, StationTalk::Ahead}) {
            TestServer server;
            ASSERT_NO_FATAL_FAILURE(open(server, talk, true));
            int minute = 0;
            // The refused charge in the middle of the run, and at its last entry (the list
            // in the order of the entries or of their accounts).
            for (const char* id : {"7", "40", "31", "32", "40"})
                ASSERT_NO_FATAL_FAILURE(lunch(QLatin1String(id), ++minute));
            runs[talk].push_back(runAnswering(answer));
            close();
        }
        expectSame(runs);
        const BatchRun& ahead = runs[StationTalk::Ahead].back();
        ASSERT_GE(ahead.messages.size(), 2);
        EXPECT_TRUE(ahead.messages.at(0).startsWith(u"there is an error in :PostOpenRecord"))
            << ahead.messages.at(0).toStdString();
        EXPECT_TRUE(ahead.messages.at(1).startsWith(
            u"Error happened while posting to student account 40. This student may not exist."));
        const QString students = ahead.rows.mid(0, 6).join(u'|');
        if (answer == Prompt::Choice::Default) {
            // Continue: the others are charged, 40 is left as it was, and the run is posted.
            EXPECT_EQ(ahead.messages.filter(u"Error happened while posting").size(), 2);
            EXPECT_EQ(ahead.messages.last(), kRunPosted);
            EXPECT_EQ(students, QStringLiteral("7 6.25 1 2026-03-16|8 9.00 0 |9 9.00 0 |"
                                               "31 4.00 1 2026-03-16|32 4.00 1 2026-03-16|"
                                               "40 4.00 0 "));
            EXPECT_EQ(ahead.rows.value(7), QStringLiteral("12 29.50"));
        } else {
            // Abort Report: nothing is posted, and nothing more is said.
            EXPECT_EQ(ahead.messages.size(), 2);
            EXPECT_FALSE(ahead.quitCode.has_value());
            EXPECT_EQ(students, QStringLiteral("7 9.00 0 |8 9.00 0 |9 9.00 0 |31 4.00 0 |"
                                               "32 4.00 0 |40 4.00 0 "));
            EXPECT_EQ(ahead.rows.value(7), QStringLiteral("12 35.00"));
        }
    }
}

// The family's history row refused once, after the student's charge and history row and the
// family's charge were made: sent ahead, the refused row is written again on its own, and the
// run posts what the run waiting for each statement posts once its "Try Again" is answered.
TEST_F(MealRunBatchTest, AFamilyHistoryRowRefusedOnceIsWrittenAgainAfterTheWritesBeforeIt)
{
    std::map<StationTalk, BatchRun> runs;
    for (StationTalk talk : {StationTalk::EachStatement, StationTalk::Ahead}) {
        TestServer server;
        ASSERT_NO_FATAL_FAILURE(open(server, StationTalk::EachStatement, false));
        FlakyConnection* engine = dynamic_cast<FlakyConnection*>(store().RBData.get());
        ASSERT_NE(engine, nullptr);
        engine->refuseAt(QStringLiteral("INSERT INTO History"), 19,
                         QStringLiteral("constraint failed"), false, 2);
        if (talk == StationTalk::Ahead)
            store().RBData = std::make_unique<AsServer>(std::move(store().RBData));
        ASSERT_NO_FATAL_FAILURE(lunch(QStringLiteral("7"), 1));
        ASSERT_NO_FATAL_FAILURE(lunch(QStringLiteral("31"), 2));
        ASSERT_NO_FATAL_FAILURE(lunch(QStringLiteral("9"), 3));
        runs[talk] = runAnswering(Prompt::Choice::Default);
        close();
    }
    const BatchRun& ahead = runs[StationTalk::Ahead];
    const BatchRun& waited = runs[StationTalk::EachStatement];
    EXPECT_EQ(ahead.rows, waited.rows);
    // Waiting for each statement, the refusal is said and tried again; sent ahead, the refused
    // row alone is written again, and the refusal, which did not come again, is not said.
    EXPECT_EQ(waited.messages.filter(u"I'm having trouble posting the history for account # 12")
                  .size(),
              1)
        << waited.messages.join(u'\n').toStdString();
    EXPECT_EQ(ahead.messages, QStringList{kRunPosted});
    EXPECT_EQ(ahead.messages.last(), kRunPosted);
    EXPECT_EQ(ahead.rows.mid(6, 3), (QStringList{"--", "12 32.25", "--"}));
    EXPECT_EQ(ahead.rows.filter(u"12 L--Ida 2.75 32.25").size(), 1);
}

// The deposit report run over the pending deposits through the server sends each deposit's
// history row and the next deposit's savepoint ahead of that deposit's deletion from the
// pending deposits (the last history row ahead of a statement that only asks): a deposit is two
// exchanges fewer, and the run posts what the run waiting for each statement posts.
TEST_F(MealRunBatchTest, ADepositsHistoryRowGoesAheadAndTheRunPostsWhatItPostedWaiting)
{
    std::map<StationTalk, std::vector<BatchRun>> runs;
    for (StationTalk talk : {StationTalk::EachStatement, StationTalk::Ahead}) {
        TestServer server;
        ASSERT_NO_FATAL_FAILURE(open(server, talk, false, false));
        // The first run, with a bulk deposit, also reads what a session reads once; then one
        // deposit, and three: two students' and a family's.
        for (const std::vector<const char*>& accounts :
             {std::vector<const char*>{"7", "8", "-1", "9", "F12"}, {"8"}, {"7", "F12", "9"}}) {
            int minute = 0;
            for (const char* account : accounts)
                ASSERT_NO_FATAL_FAILURE(deposit(account, "2.50", ++minute));
            prompts->onMessage(kDepositsPosted).onPrintDialog(false).onMessage(kDepositsReported);
            const int exchanges = runDeposits();
            EXPECT_EQ(prompts->pending(), 0) << prompts->messages.join(u'|').toStdString();
            runs[talk].push_back(outcome(exchanges));
            // The run's last deposit report file, as the Last Report Manager reads it.
            QDir saved(app().ExternalsLocation + QStringLiteral("Deposit"));
            for (const QString& name : saved.entryList(QDir::Files, QDir::Name)) {
                QFile file(saved.filePath(name));
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                runs[talk].back().rows << name << QString::fromUtf8(file.readAll());
            }
        }
        close();
    }
    expectSame(runs);
    const std::vector<BatchRun>& ahead = runs[StationTalk::Ahead];
    const std::vector<BatchRun>& waited = runs[StationTalk::EachStatement];
    const QStringList& posted = ahead.back().rows;
    EXPECT_EQ(posted.mid(0, 3), (QStringList{"7 9.00 0 ", "8 9.00 0 ", "9 9.00 0 "}));
    EXPECT_EQ(posted.value(7), QStringLiteral("12 35.00"));
    EXPECT_EQ(posted.filter(u" D 2.50 ").size(), 8);
    EXPECT_TRUE(posted.last().contains(u"Lee")) << posted.last().toStdString();
    // Two deposits more: each the deletion of its pending row (its savepoint, the history
    // row before and the keeping of its key with it), its look-up, its write and its release;
    // waiting for each, the savepoint, the history row and the key were three more.
    const auto perDeposit = [](const std::vector<BatchRun>& runs) {
        return (runs[2].exchanges - runs[1].exchanges) / 2.0;
    };
    EXPECT_EQ(perDeposit(ahead), 4);
    EXPECT_EQ(perDeposit(waited), 7);
}

// The engine refuses the history row of student 8's deposit, in the middle of the run and at
// its last deposit: sent ahead, the run asks the same Try Again box at the same deposit, with
// the same words, and leaves the same rows, whether the office skips the row or leaves the run.
TEST_F(MealRunBatchTest, AHistoryRowTheEngineRefusesAsksAtItsDepositAsTheRunWaitingForItAsked)
{
    struct Case {
        std::vector<const char*> accounts;
        Prompt::Choice answer;
    };
    const Case cases[] = {{{"7", "8", "F12", "9"}, Prompt::Choice::Alternate},
                          {{"7", "8", "F12", "9"}, Prompt::Choice::Cancel},
                          {{"7", "9", "8"}, Prompt::Choice::Alternate},
                          {{"7", "9", "8"}, Prompt::Choice::Cancel}};
    for (const Case& c : cases) {
        std::map<StationTalk, std::vector<BatchRun>> runs;
        for (StationTalk talk : {StationTalk::EachStatement, StationTalk::Ahead}) {
            TestServer server;
            ASSERT_NO_FATAL_FAILURE(open(server, talk, false, false));
            ASSERT_TRUE(other->execute(QStringLiteral(
                "CREATE TRIGGER Refused BEFORE INSERT ON History WHEN NEW.HistoryID = 8 "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END")))
                << other->errorMessage().toStdString();
            int minute = 0;
            for (const char* account : c.accounts)
                ASSERT_NO_FATAL_FAILURE(deposit(account, "2.50", ++minute));
            runs[talk].push_back(runAnswering(c.answer, true));
            close();
        }
        expectSame(runs);
        const BatchRun& ahead = runs[StationTalk::Ahead].back();
        EXPECT_EQ(
            ahead.messages.filter(u"I'm having trouble posting the history for account # 8").size(),
            1)
            << ahead.messages.join(u'\n').toStdString();
        const QString students = ahead.rows.mid(0, 3).join(u'|');
        if (c.answer == Prompt::Choice::Alternate) {
            // Skipped: every deposit is posted, 8's without its history row.
            EXPECT_EQ(students, QStringLiteral("7 6.50 0 |8 6.50 0 |9 6.50 0 "));
            EXPECT_EQ(ahead.rows.filter(u" D 2.50 ").size(), int(c.accounts.size()) - 1);
        } else {
            // Left: nothing is posted, and every deposit still waits.
            EXPECT_EQ(students, QStringLiteral("7 4.00 0 |8 4.00 0 |9 4.00 0 "));
            EXPECT_EQ(ahead.rows.filter(u" D 2.50 ").size(), 0);
            EXPECT_EQ(ahead.rows.filter(u"D 8").size(), 1);
        }
    }
}

// Refused once among the statements sent ahead: the history row of the second deposit, which
// is written again on its own (the refusal, which did not come again, is not said, where the
// run waiting for it asks Try Again), or the third deposit's savepoint, which skips that
// deposit as the run waiting for it does.
TEST_F(MealRunBatchTest, AStatementOfADepositRefusedOnceLeavesWhatTheRunWaitingLeaves)
{
    for (const char* refused : {"INSERT INTO History", "SAVEPOINT PostQueuedDeposit"}) {
        const bool history = QLatin1String(refused).startsWith(u"INSERT");
        std::map<StationTalk, std::vector<BatchRun>> runs;
        for (StationTalk talk : {StationTalk::EachStatement, StationTalk::Ahead}) {
            TestServer server;
            ASSERT_NO_FATAL_FAILURE(open(server, StationTalk::EachStatement, false, false));
            auto* engine = dynamic_cast<FlakyConnection*>(store().RBData.get());
            ASSERT_NE(engine, nullptr);
            engine->refuseAt(QLatin1String(refused), 19, QStringLiteral("constraint failed"), false,
                             history ? 1 : 2);
            if (talk == StationTalk::Ahead)
                store().RBData = std::make_unique<AsServer>(std::move(store().RBData));
            int minute = 0;
            for (const char* account : {"7", "8", "9", "F12"})
                ASSERT_NO_FATAL_FAILURE(deposit(account, "2.50", ++minute));
            runs[talk].push_back(runAnswering(Prompt::Choice::Default, true));
            close();
        }
        const BatchRun& ahead = runs[StationTalk::Ahead].back();
        const BatchRun& waited = runs[StationTalk::EachStatement].back();
        EXPECT_EQ(ahead.rows, waited.rows) << refused;
        const QStringList done{kDepositsPosted, kDepositsReported};
        EXPECT_EQ(ahead.messages, done) << ahead.messages.join(u'\n').toStdString();
        EXPECT_EQ(waited.messages.size(), history ? 4 : 2)
            << waited.messages.join(u'\n').toStdString();
        // Every history row once; the skipped deposit of 9 still waits.
        EXPECT_EQ(ahead.rows.filter(u" D 2.50 ").size(), history ? 4 : 3) << refused;
        EXPECT_EQ(ahead.rows.filter(u"D 9").size(), history ? 0 : 1) << refused;
    }
}

} // namespace
