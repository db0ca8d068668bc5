// Each write of a station is its own, whatever the district's other stations do meanwhile: a
// save that reads and then writes takes the write lock before it reads, so another station's
// commit cannot come between and fail it; and a run asks nothing while its transaction is
// open, so no register waits on the office's box.

#include "CuedClient.h"
#include "StationFixture.h"

#include "accounts/AccountWindows.h"
#include "accounts/Data.h"
#include "reports/ReportWindows.h"
#include "common/SortableListbox.h"
#include "support/ReadingResponder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <atomic>
#include <chrono>
#include <future>
#include <optional>

namespace {

class WriteOwnerTest : public StationFixture {
protected:
    void SetUp() override
    {
        StationFixture::SetUp();
        registerAtLunch();
        AccountWindows::provide();
        ReportWindows::provide();
        m_station.emplace(TestServer::kPatientMs / 1000.0, QStringLiteral("office/0"));
        // A transaction lives three seconds at the most: a run that held one across a
        // question the office reads longer would lose it.
        TestServer::Options options;
        options.transactionLimit = 3;
        server = std::make_unique<TestServer>(options);
        ASSERT_NO_FATAL_FAILURE(openOn(*server));
        app().SetExternals();
        ASSERT_NO_FATAL_FAILURE(addPricesAndTwoStudents(*store().RBData));
        check = server->client();
        said.emplace();
    }
    void TearDown() override
    {
        said.reset();
        WorkWindows::clear();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app().Event_Close();
        m_station.reset();
        StationFixture::TearDown();
    }

    QString value(const QString& sql)
    {
        const auto rows = check->select(sql);
        return rows && rows->rowCount() > 0 ? rows->text(0) : QStringLiteral("unreadable");
    }
    std::unique_ptr<TestServer> server;
    std::unique_ptr<ServerClient> check;
    std::optional<ReadingResponder> said;
    std::optional<CuedStation> m_station;
};

TEST_F(WriteOwnerTest, ASaveThatReadsThenWritesIsStoredWhileAnotherStationCommits)
{
    ASSERT_TRUE(check->execute(QStringLiteral("UPDATE Students SET Teacher = 'Room 4'")));
    Data* w = Data::shared();
    ASSERT_NE(w, nullptr);
    w->show();
    w->ShowAll_Action();
    ASSERT_TRUE(openAccount(*w, QStringLiteral("1001")))
        << w->ListAccounts->ListCount()
        << " listed; said: " << said->boxes.join(u'|').toStdString();
    w->Address->setText(QStringLiteral("9 Elm"));
    // Between the save's read of the account and its write, a school's register commits a
    // counter of another account.
    std::future<bool> other;
    m_station->client->cue(QStringLiteral("Update Students set Address = ?"), 1, [this, &other] {
        other = std::async(std::launch::async, [this] {
            auto school = server->client();
            return school->execute(
                QStringLiteral("UPDATE Students SET Extra = 'scanned' WHERE ID = 1003"));
        });
        // Given the moment it needs to commit, unless the save holds
        // the write lock by now.
        other.wait_for(std::chrono::seconds(2));
    });
    w->SaveNew->click();
    EXPECT_FALSE(m_station->client->armed());
    EXPECT_TRUE(said->boxes.isEmpty()) << said->boxes.join(u" || ").toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT Address FROM Students WHERE ID = 1001")),
              QStringLiteral("9 Elm"));
    ASSERT_TRUE(other.valid());
    EXPECT_TRUE(other.get());
    EXPECT_EQ(value(QStringLiteral("SELECT Extra FROM Students WHERE ID = 1003")),
              QStringLiteral("scanned"));
    EXPECT_TRUE(w->OpenRecord.isEmpty());
}

// A school's register writing while the office's run asks about an account it cannot post to:
// the question waits with nothing of the run open, longer than the server lets a transaction
// live, and every write of the register goes through within its wait; the run then posts once
// (Continue, Skip) or not at all (Abort Report, Exit Post Process), and leaves the lock free.
TEST_F(WriteOwnerTest, ARunsQuestionHoldsNoRegisterAndTheRunPostsOnceOrNotAtAll)
{
    const struct {
        const char* name;
        bool meals;
        Prompt::Choice answer;
        bool posts;
    } cases[] = {
        {"meals, Continue", true, Prompt::Choice::Default, true},
        {"meals, Abort Report", true, Prompt::Choice::Alternate, false},
        {"deposits, Skip", false, Prompt::Choice::Alternate, true},
        {"deposits, Exit Post Process", false, Prompt::Choice::Cancel, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(check->execute(QStringLiteral("DELETE FROM Meal")));
        ASSERT_TRUE(check->execute(QStringLiteral("DELETE FROM History")));
        // No account 9999: the run asks what to do.
        for (const char* id : {"1001", "9999"})
            ASSERT_TRUE(
                store().AddMealRecord(c.meals ? QStringLiteral("L") : QStringLiteral("D"),
                                      c.meals ? QStringLiteral("Meal") : QStringLiteral("5.00"),
                                      QLatin1String(id), QStringLiteral("Lee"), c.meals ? 1 : 0,
                                      QStringLiteral("2026-03-16 11:20:00"), 1, QString()));
        said.reset();
        const QString balance =
            QStringLiteral("SELECT printf('%.2f', Balance) FROM Students WHERE ID = 1001");
        const double before = value(balance).toDouble();
        // The register waits two seconds for the server, as a school's may be set to.
        constexpr int kRegisterWaitMs = 2000;
        std::atomic<int> writes{0};
        std::atomic<int> failed{0};
        std::atomic<qint64> longest{0};
        prompts->onQuestion(c.answer, [&] {
            auto school = server->client();
            school->answerWaitMs = kRegisterWaitMs;
            // The office reads the question for longer than the server lets a transaction
            // live (set below): a run that held one would lose it, and hold the register.
            for (QElapsedTimer reading; !reading.isValid() || reading.elapsed() < 4000;) {
                if (!reading.isValid())
                    reading.start();
                QElapsedTimer write;
                write.start();
                const bool stored = school->execute(
                    QStringLiteral("UPDATE Students SET Extra = 'scanned' WHERE ID = 1003"));
                ++writes;
                failed += stored ? 0 : 1;
                longest = std::max<qint64>(longest, write.elapsed());
                QTest::qWait(200);
            }
        });
        if (c.posts && c.meals)
            prompts->onMessage(QStringLiteral("The Meal Report was posted successfully."))
                .onPrintDialog(false);
        if (c.posts && !c.meals)
            prompts->onMessage(QStringLiteral("The deposit report was posted successfully."))
                .onPrintDialog(false)
                .onMessage(QStringLiteral("Deposit report completed successfully. Press OK to "
                                          "Continue!"));
        postReport(c.meals);
        EXPECT_EQ(prompts->pending(), 0) << prompts->messages.join(u'|').toStdString();
        EXPECT_GT(writes.load(), 5);
        EXPECT_EQ(failed.load(), 0);
        EXPECT_LT(longest.load(), kRegisterWaitMs);
        EXPECT_EQ(KVB::LockHeldOn(*check), false);
        if (c.posts) {
            // Posted once: 1001's entry, and 9999's passed over (the meal report counts its
            // entry posted uncharged; the deposit report leaves the deposit pending).
            EXPECT_EQ(value(QStringLiteral("SELECT group_concat(HistoryID) FROM History")),
                      QStringLiteral("1001"));
            EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Meal")),
                      c.meals ? QStringLiteral("0") : QStringLiteral("1"));
            EXPECT_DOUBLE_EQ(value(balance).toDouble(), before + (c.meals ? -2.75 : 5));
        } else {
            EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM History")), QStringLiteral("0"));
            EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Meal")), QStringLiteral("2"));
            EXPECT_DOUBLE_EQ(value(balance).toDouble(), before);
        }
    }
}

} // namespace
