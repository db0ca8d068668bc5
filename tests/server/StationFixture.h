#pragma once

// A program opened on a test server in multi-user mode, as a station starts.

#include "TestServer.h"

#include "accounts/Data.h"
#include "common/Dates.h"
#include "common/Keyboard.h"
#include "app/WorkWindows.h"
#include "common/PlatformControls.h"
#include "common/Windows.h"
#include "register/Lunch.h"
#include "reports/DepositReport.h"
#include "reports/MealReport.h"
#include "support/PlatewellTest.h"

#include <QApplication>
#include <QFile>
#include <QTest>

#include <algorithm>

class StationFixture : public PlatewellTest {
protected:
    // Starts the server and opens the store on it through the connection script.
    // More settings lines may be given ("Server/AnswerWait=1"); the station may reach the
    // server through another port (a relay's).
    void openOn(TestServer& server, const QStringList& more = {}, quint16 via = 0)
    {
        if (!server.running()) {
            ASSERT_TRUE(server.start());
        }
        QStringList lines{QStringLiteral("RunMode/MultiUser=true"),
                          QStringLiteral("Server/Password=") + server.password,
                          QStringLiteral("Server/CertificateFingerprint=") + server.fingerprint};
        // A machine slowed by other work may keep the server from answering for a while: the
        // station waits as long as the tests' other patient waits, unless the test sets its
        // own wait.
        if (std::none_of(more.begin(), more.end(), [](const QString& line) {
                return line.startsWith(QLatin1String("Server/AnswerWait="));
            }))
            lines << QStringLiteral("Server/AnswerWait=%1").arg(TestServer::kPatientMs / 1000);
        writeSettings(lines + more);
        QFile script(programFile(QStringLiteral("ConnectScript.txt")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("127.0.0.1\r\n%1\r\n").arg(via ? via : server.port).toUtf8());
        script.close();
        app().Event_Open();
        ASSERT_TRUE(store().isOpen());
    }
    // A register can be opened, at lunch time on a school day, with no modifier key held.
    static void registerAtLunch()
    {
        Dates::setClock([] { return QDateTime(QDate(2026, 3, 16), QTime(11, 30)); });
        Keyboard::setCtrlSource([] { return false; });
        Keyboard::setShiftSource([] { return false; });
        Lunch::provide();
    }
    // Opens the register as a cashier does, and returns once its window is on screen and what
    // is clicked is taken: an opening that had to wait for the server (a slow machine) throws
    // clicks away until the event loop has taken in what waited for it.
    Lunch* openRegister()
    {
        app()._DataEntryLunch_Action();
        Lunch* lunch = Windows::find<Lunch>();
        if (lunch) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(lunch, TestServer::kPatientMs));
        }
        untilInputIsTaken();
        return lunch;
    }
    // Opens the account from the Account Manager's list as a user does: once the window takes
    // clicks again, after the listing's wait for a server slowed by a busy machine.
    static bool openAccount(Data& w, const QString& id)
    {
        untilInputIsTaken();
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
    // Runs the lunch report or the deposit report as the office does: opened from its menu,
    // CONTINUE pressed.
    void postReport(bool meals)
    {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (meals) {
            app()._ReportsLunchReport_Action();
            if (auto* w = Windows::find<MealReport>())
                w->ContinueMealReport->click();
        } else {
            app()._ReportsDepositReport_Action();
            if (auto* w = qobject_cast<DepositReport*>(
                    WorkWindows::existing(QStringLiteral("DepositReport"))))
                w->Continue1->click();
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The prices, two paying students with 20.00 each (1001 Ann Adams, 1003 Cal Cole) and the
    // posting lock's row.
    static void addPricesAndTwoStudents(DbConnection& db)
    {
        ASSERT_NO_FATAL_FAILURE(addPrices(db));
        for (const auto& [id, first, last] :
             {std::tuple{1001, "Ann", "Adams"}, {1003, "Cal", "Cole"}})
            ASSERT_TRUE(db.execute(
                QStringLiteral("INSERT INTO Students (ID, First, Last, Balance, Deposit_Total, "
                               "Status, Extra, Lunches) VALUES (?, ?, ?, 20, 0, 'P1', '', 0)"),
                {id, QString::fromLatin1(first), QString::fromLatin1(last)}));
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO Students (ID, Track) VALUES (-1, 0)")));
    }
    // Meal, milk and item prices for every status, as the preferences keep them.
    static void addPrices(DbConnection& db)
    {
        for (int row = 0; row < 7; ++row) {
            for (const auto& [key, value] :
                 {std::pair{101, "2.75"}, {111, "1.50"}, {121, ".50"}, {131, "1.00"}})
                ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO Prefs (PNumber, PValue) "
                                                      "VALUES (?, ?)"),
                                       {QString::number(key + row), QString::fromLatin1(value)}));
        }
    }
};
