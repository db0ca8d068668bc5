#pragma once

// The fixture of the deposit report: the account windows' fixture with the report window in
// place of its stand-in, a fixed clock, a responder that lets a test change the data while a
// question is on screen, and short ways to set up pending deposits and read back the tables,
// the files and the printed text.

#include "accounts/AccountWindowTest.h"

#include "common/Dates.h"
#include "common/Printing.h"
#include "launcher/About.h"
#include "reports/DepositReport.h"
#include "reports/ReportWindows.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>

// Answers like the scripted responder; before each answer it lets the test act, as another
// station, or a disk that recovers, would while the dialog is up.
class HookedResponder : public ScriptedResponder {
public:
    std::function<void(int asked)> whileAsked;
    // Runs while the print dialog is up.
    std::function<void()> whilePrinting;
    int asked = 0;
    Prompt::Choice question(const Prompt::Question& q) override
    {
        ++asked;
        if (whileAsked)
            whileAsked(asked);
        return ScriptedResponder::question(q);
    }
    bool printDialog(QPrinter* printer) override
    {
        if (whilePrinting)
            whilePrinting();
        return ScriptedResponder::printDialog(printer);
    }
};

class DepositReportTest : public AccountWindowTest {
protected:
    void SetUp() override
    {
        AccountWindowTest::SetUp();
        store().UpdateTables(); // as start-up does: Summaries gets its Adjust column
        ReportWindows::provide();
        prompts.reset();
        prompts = std::make_unique<HookedResponder>();
        Dates::setClock([] { return QDateTime(QDate(2026, 12, 17), QTime(14, 30, 12)); });
        app().SchoolName = QStringLiteral("Oak Hill School");
    }
    void TearDown() override
    {
        Printing::setPageSink(nullptr);
        AccountWindowTest::TearDown();
    }

    HookedResponder& hooked() { return static_cast<HookedResponder&>(*prompts); }

    static constexpr const char* kStamp = "2026-12-17 14:30:12";
    static QString stamp() { return QString::fromLatin1(kStamp); }

    // Opens the report by a menu command, shown and active.
    DepositReport* openReport(const char* command = "ReportsDepositReport")
    {
        // The windows closed before are gone, as after any turn of the event loop.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app().HandleMenuCommand(QLatin1String(command));
        return shown<DepositReport>(WorkWindows::existing(QStringLiteral("DepositReport")));
    }

    void addPending(const QString& id, const QString& name, const QString& amount,
                    const QString& date = QStringLiteral("2026-12-16 08:00:00"),
                    const QString& reference = {}, qint64 number = 1,
                    const QString& type = QStringLiteral("D"))
    {
        exec(QStringLiteral("Insert into Meal (MealType, MealID, MealName, MealAmt, MealDate, "
                            "MealTrans, TransNumber, AlaCarte) values (?, ?, ?, ?, ?, 0, ?, ?)"),
             {type, id, name, amount, date, number, reference});
    }
    // A student with a status and a balance.
    void addAccount(qint64 id, const QString& last, const QString& status,
                    const QString& balance = QStringLiteral("0"), qint64 family = 0)
    {
        exec(QStringLiteral("Insert into Students (ID, First, Last, Balance, Deposit_Total, "
                            "Status, FamilyID) values (?, 'Ann', ?, ?, 10, ?, ?)"),
             {id, last, balance, status, family});
    }

    // Every row of the tables a run may write, as text: what "unchanged" is checked against.
    QStringList tables()
    {
        QStringList rows;
        for (const char* table :
             {"Meal", "Students", "Families", "History", "Summaries", "Prefs"}) {
            const auto all = db().select(QStringLiteral("SELECT * FROM ") + QLatin1String(table) +
                                         QStringLiteral(" ORDER BY rowid"));
            EXPECT_TRUE(all) << table;
            if (!all)
                continue;
            for (all->moveFirst(); !all->eof(); all->moveNext()) {
                QStringList cells{QLatin1String(table)};
                for (int c = 0; c < int(all->columns().size()); ++c)
                    cells << all->field(c).toString() + QLatin1Char('/') +
                                 QString::number(int(all->field(c).typeId()));
                rows << cells.join(QLatin1Char('|'));
            }
        }
        return rows;
    }
    QStringList row(const QString& sql, const QVariantList& params = {})
    {
        QStringList cells;
        const auto rows = db().select(sql, params);
        if (rows && rows->rowCount() > 0) {
            for (int c = 0; c < int(rows->columns().size()); ++c)
                cells << rows->text(c);
        }
        return cells;
    }

    // The data file as sqlite3 sees it from outside.
    QString integrity()
    {
        QProcess sqlite;
        sqlite.start(QStringLiteral("sqlite3"), {programFile(QStringLiteral("QZD2011.kvb")),
                                                 QStringLiteral("PRAGMA integrity_check")});
        sqlite.waitForFinished();
        return QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed();
    }
    // A file of the externals folder as text, so a difference shows as text.
    QString file(const QString& relative)
    {
        QFile f(app().ExternalsLocation + relative);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << relative.toStdString();
        return QString::fromUtf8(f.readAll());
    }
    bool exists(const QString& relative) const
    {
        return QFile::exists(App().ExternalsLocation + relative);
    }
    QString documentsFile(const QString& name) const { return documentsDir.filePath(name); }

    // The scripted end of a run that prints nothing: for a run that posts the store's
    // confirmation, then the print dialog cancelled and the completion.
    void expectCompletedRun(bool posts)
    {
        if (posts)
            prompts->onMessage(QStringLiteral("The deposit report was posted successfully."));
        prompts->onPrintDialog(false).onMessage(
            QStringLiteral("Deposit report completed successfully. Press OK to Continue!"));
    }
};
