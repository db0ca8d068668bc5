#pragma once

// A station in a process of its own, as another computer of the district is: this test program
// run again for its one helper test (StationInAProcess), told where its server is, what to do
// once it has started, and when to do it. It starts as the program starts, prints "READY" once
// it waits for its go, does its job, and prints every box it showed ("BOX: ...").

#include "TestServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>

class StationProcess {
public:
    // What the station does once it has started: "open" (nothing more), "deposit report"
    // (opens the deposit report and, at the go, presses CONTINUE), "meal report" (the same for
    // the lunch report), "scan FIRST COUNT MS" (opens the register and, at the go, scans the
    // students FIRST on for MS milliseconds as a cashier does, then prints "TYPED id" for each
    // scan typed and "REFUSED id" for each it was told was not taken), "deposit FIRST COUNT
    // MS" (opens the deposit window and, at the go, enters a deposit of 1.00 for the students
    // FIRST on, one every few seconds for MS milliseconds, pressing Accept again while the
    // window keeps one in its fields; then prints "TYPED id" for each deposit typed and "KEPT
    // id" for one the window still held, unstored, when it gave up). The station reaches the
    // server through another port (a relay's) when one is given.
    StationProcess(const TestServer& server, const QString& job, const QString& goFile,
                   quint16 via = 0)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kVariable),
                   QStringList{QString::number(via ? via : server.port), server.fingerprint,
                               server.password, goFile, job}
                       .join(QLatin1Char(';')));
        // The station runs its one test whichever shard of this program started it.
        env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
        env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_filter=StationInAProcess.*"),
                         QStringLiteral("--gtest_also_run_disabled_tests")});
    }
    ~StationProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    StationProcess(const StationProcess&) = delete;
    StationProcess& operator=(const StationProcess&) = delete;

    // Whether it has started and waits for its go.
    bool ready()
    {
        for (const QDeadlineTimer patience(TestServer::kPatientMs);
             !m_out.contains("READY") && !patience.hasExpired();) {
            m_process.waitForReadyRead(100);
            m_out += m_process.readAllStandardOutput();
        }
        return m_out.contains("READY");
    }
    // Lets every station waiting on this file go at once.
    static void go(const QString& goFile) { QFile(goFile).open(QIODevice::WriteOnly); }
    // Once it has done its job: all it printed, or nothing when it did not end in time.
    QString finished(int withinMs = 3 * TestServer::kPatientMs)
    {
        if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(withinMs))
            return {};
        m_out += m_process.readAllStandardOutput();
        return QString::fromUtf8(m_out);
    }

    static constexpr const char* kVariable = "PLATEWELL_TEST_STATION_PROCESS";

private:
    QProcess m_process;
    QByteArray m_out;
};
