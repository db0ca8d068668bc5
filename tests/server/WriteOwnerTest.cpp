// Each write of a station is its own, whatever the district's other stations do meanwhile: a
// save that reads and then writes takes the write lock before it reads, so another station's
// commit cannot come between and fail it.

#include "CuedClient.h"
#include "StationFixture.h"

#include "accounts/AccountWindows.h"
#include "accounts/Data.h"
#include "common/SortableListbox.h"
#include "support/ReadingResponder.h"

#include <QApplication>
#include <QTest>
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
        m_station.emplace(TestServer::kPatientMs / 1000.0, QStringLiteral("office/0"));
        server = std::make_unique<TestServer>();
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
    // Opens the account from the Account Manager's list as a user does.
    static bool openAccount(Data& w, const QString& id)
    {
        for (int row = 0; row < w.ListAccounts->ListCount(); ++row) {
            if (w.ListAccounts->Cell(row, 0) == id) {
                w.ListAccounts->setListIndex(row);
                w.ListAccounts->ScrollToRow(row);
                QTest::mouseDClick(w.ListAccounts->viewport(), Qt::LeftButton, {},
                                   w.ListAccounts->CellRect(row).center());
                return w.OpenRecord == id;
            }
        }
        return false;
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
    ASSERT_TRUE(openAccount(*w, QStringLiteral("1001")));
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

} // namespace
