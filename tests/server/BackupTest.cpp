// In multi-user mode the launcher's backup copies the server's tables as they stand into a
// local file, and the station's connection goes on as before.

#include "StationFixture.h"

#include "launcher/About.h"
#include "store/BackupTables.h"

namespace {

class ServerBackupTest : public StationFixture {};

TEST_F(ServerBackupTest, TheLaunchersBackupHoldsEveryTableOfTheServer)
{
    TestServer server;
    ASSERT_NO_FATAL_FAILURE(openOn(server));
    BackupTables::fillEveryTable(*store().RBData);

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

} // namespace
