// In multi-user mode the launcher's backup copies the server's tables as they stand into a
// local file, and the station's connection goes on as before.

#include "TestServer.h"

#include "launcher/About.h"
#include "store/BackupTables.h"
#include "support/PlatewellTest.h"

#include <QFile>

namespace {

class ServerBackupTest : public PlatewellTest {};

TEST_F(ServerBackupTest, TheLaunchersBackupHoldsEveryTableOfTheServer)
{
    TestServer server;
    ASSERT_TRUE(server.start());
    writeSettings({QStringLiteral("RunMode/MultiUser=true"),
                   QStringLiteral("Server/Password=") + server.password,
                   QStringLiteral("Server/CertificateFingerprint=") + server.fingerprint});
    QFile script(programFile(QStringLiteral("ConnectScript.txt")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("127.0.0.1\r\n%1\r\n").arg(server.port).toUtf8());
    script.close();
    app().Event_Open();
    ASSERT_TRUE(store().isOpen());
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
