// In multi-user mode the launcher's backup copies the server's tables as they stand into a
// local file, and the station's connection goes on as before; the upload file is made from
// the server's rows too.

#include "StationFixture.h"

#include "launcher/About.h"
#include "store/BackupTables.h"
#include "support/PlatewellTest.h"

#include <QFile>

namespace {

class ServerBackupTest : public StationFixture {};

TEST_F(ServerBackupTest, TheLaunchersBackupHoldsEveryTableOfTheServer)
{
    TestServer server;
    ASSERT_NO_FATAL_FAILURE(openOn(server));
    BackupTables::fillEveryTable(*store().RBData);
    // A name search notes this station's renames in a numbered table of its own session,
    // whose counter is no counter of the data.
    ASSERT_TRUE(store().FindStudents(NameIndex::Search{QStringLiteral("a")}));
    ASSERT_TRUE(store().RBData->execute(QStringLiteral("UPDATE Students SET First = 'Zed'")));
    ASSERT_TRUE(store().FindStudents(NameIndex::Search{QStringLiteral("a")}));

    const QString target = programFile(QStringLiteral("Backup-2023-09-05.sqlite"));
    prompts->onSaveFile(target).onMessage(QStringLiteral("BACUP File Created!"));
    About::instance()->BackupBtn->click();

    auto direct = server.client();
    BackupTables::expectSameTables(*direct, *connectTo(QStringLiteral("Backup-2023-09-05.sqlite")));
    // The station's reading is over, and it writes as before.
    EXPECT_FALSE(store().RBData->inTransaction());
    EXPECT_TRUE(store().AddMealRecord(QStringLiteral("L"), QStringLiteral("Meal"),
                                      QStringLiteral("1002"), QStringLiteral("Lee, Bo"), 1,
                                      QStringLiteral("2023-09-05 11:30:00"), 9, QString()));
    app().Event_Close();
}

// More students than one page of the server's answers: every page is read, none twice.
TEST_F(ServerBackupTest, TheUploadFileIsMadeFromTheServersRows)
{
    TestServer server;
    ASSERT_NO_FATAL_FAILURE(openOn(server));
    ASSERT_TRUE(server.client()->execute(
        QStringLiteral("INSERT INTO Students (ID, First, Last, Balance) WITH RECURSIVE n(i) AS "
                       "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5003) SELECT i, "
                       "'O''Brien', 'Lee', 1.5 FROM n")));
    app().KZPName = QStringLiteral("oakhill");
    const QString file = store().CreateDataFile(QStringLiteral("UPLOAD"));
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(store().CreateUploadFile(file));

    const auto rows = connectTo(QStringLiteral("oakhill.kvb"))
                          ->select(QStringLiteral("SELECT count(*), count(DISTINCT ID), "
                                                  "min(First), max(Balance) FROM Students"));
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->text(0), QStringLiteral("5003"));
    EXPECT_EQ(rows->text(1), QStringLiteral("5003"));
    EXPECT_EQ(rows->text(2), QStringLiteral("O'Brien"));
    EXPECT_EQ(rows->text(3), QStringLiteral("1.5"));
    app().Event_Close();
}

} // namespace
