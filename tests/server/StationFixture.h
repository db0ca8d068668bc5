#pragma once

// A program opened on a test server in multi-user mode, as a station starts.

#include "TestServer.h"

#include "support/PlatewellTest.h"

#include <QFile>

class StationFixture : public PlatewellTest {
protected:
    // Starts the server and opens the store on it through the connection script.
    // More settings lines may be given ("Server/AnswerWait=1").
    void openOn(TestServer& server, const QStringList& more = {})
    {
        ASSERT_TRUE(server.start());
        writeSettings(
            QStringList{QStringLiteral("RunMode/MultiUser=true"),
                        QStringLiteral("Server/Password=") + server.password,
                        QStringLiteral("Server/CertificateFingerprint=") + server.fingerprint} +
            more);
        QFile script(programFile(QStringLiteral("ConnectScript.txt")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("127.0.0.1\r\n%1\r\n").arg(server.port).toUtf8());
        script.close();
        app().Event_Open();
        ASSERT_TRUE(store().isOpen());
    }
};
