// A final deposit report run of 5,000 and of 50,000 pending deposits through the report window
// (run backup, the PostDeposit transaction, each deposit taken from the queue and posted with
// its history row, the summary row, the printout on a recording page, the last report file),
// beside raw SQLite reaching the same end state (the same files and rows, in one transaction),
// on the generated data file.

#include "BenchData.h"

#include "reports/DepositReport.h"

#include <QDir>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace bench;

namespace {

constexpr int kDeposits = 5000;

// The deposits of students 1 to `count` waiting in the queue.
void queueDeposits(const QString& path, int count)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    exec(db, "DELETE FROM Meal WHERE MealType LIKE 'D%'");
    // The keys of the runs before go: each run starts from the same table.
    exec(db, "DELETE FROM PostedKeys");
    exec(db, "BEGIN");
    {
        // Each with its key, as the deposit window writes them.
        Statement deposit(db, "INSERT INTO Meal (MealAmt, AlaCarte, MealID, MealName, MealTrans, "
                              "MealDate, TransNumber, MealType, EntryKey) VALUES ('12.50', "
                              "'Cash', ?, ?, 0, ?, ?, 'D', ?)");
        for (int i = 1; i <= count; ++i)
            deposit.bind(1, std::to_string(i))
                .bind(2, "Last" + std::to_string(i % 997) + ", First" + std::to_string(i))
                .bind(3, pendingDate(i))
                .bind(4, sqlite3_int64(i))
                .bind(5, QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString())
                .run();
    }
    exec(db, "COMMIT");
    sqlite3_close(db);
}

// The last report file a run leaves in the Deposit folder.
QString lastReport(const DataFile& file)
{
    const QDir folder(QDir(file.dir.path()).filePath(QStringLiteral("DEZozurodev/Deposit")));
    const QFileInfoList files = folder.entryInfoList(QDir::Files, QDir::Time);
    return files.isEmpty() ? QString() : files.front().absoluteFilePath();
}

// The run through the window's CONTINUE, beside raw SQLite reaching the same end: the queue's
// backup file written whole, as a new file; in one transaction each deposit taken from the
// queue in a savepoint (its key kept first) with its account's new balance, its history row, and
// the run's summary row; the saved report file (four lines a deposit), written aside and synced
// before it takes its name; the entry pages of the printout drawn on a recording page, and the
// report file saved again with the printout's lines. The queue is read before the run on both
// sides: the window lists it when it opens.
Sides depositRun(int deposits)
{
    DataFile& file = data();
    class App& app = App();
    Side figure = reportRun<DepositReport>(
        [&file, &app, deposits] {
            queueDeposits(file.path, deposits);
            app.Which = QStringLiteral("Deposit");
            app.loadingBackup = app.ImportDepositFlag = app.SIPdeposit = false;
            return new DepositReport;
        },
        [](DepositReport& report) { report.Continue1_Action(); });

    struct Entry {
        sqlite3_int64 rowid;
        sqlite3_int64 id;
        std::string name, amount, date, items;
        sqlite3_int64 number;
        std::string key;
    };
    struct Raw {
        Raw(const DataFile& file, int deposits)
            : path(file.path),
              backup(file.dir.filePath(QStringLiteral("raw-deposits-%1.txt").arg(deposits))
                         .toStdString()),
              saved(file.dir.filePath(QStringLiteral("raw-deposit-report-%1").arg(deposits))
                        .toStdString())
        {}
        QString path;
        std::string backup, saved;
        std::vector<Entry> listed;
        RecordingPage page;
    };
    auto raw = std::make_shared<Raw>(file, deposits);
    const auto before = [raw, &file, deposits] {
        queueDeposits(file.path, deposits);
        raw->page = RecordingPage();
        raw->listed.clear();
        RawDb db(raw->path);
        Statement list(db, "SELECT rowid, MealID, MealName, MealAmt, MealDate, AlaCarte, "
                           "TransNumber, EntryKey FROM Meal WHERE MealType LIKE 'D%' ORDER BY "
                           "MealDate, TransNumber");
        const auto text = [&list](int c) {
            return std::string(reinterpret_cast<const char*>(sqlite3_column_text(list.get(), c)));
        };
        while (list.step() == SQLITE_ROW)
            raw->listed.push_back({sqlite3_column_int64(list.get(), 0),
                                   sqlite3_column_int64(list.get(), 1), text(2), text(3), text(4),
                                   text(5), sqlite3_column_int64(list.get(), 6), text(7)});
    };
    const auto pass = [raw] {
        {
            std::string bytes = "mealamt\tmealid\tmealname\tmealtrans\tmealtype\tMealDate\t"
                                "TransNumber\tAlaCarte\n";
            for (const Entry& e : raw->listed)
                bytes += e.amount + "\t" + std::to_string(e.id) + "\t" + e.name + "\t0\tD\t" +
                         e.date + "\t" + std::to_string(e.number) + "\t" + e.items + "\n";
            writeNewFile(raw->backup, bytes);
        }
        RawDb db(raw->path);
        std::vector<PrintedEntry> posted;
        posted.reserve(raw->listed.size());
        exec(db, "BEGIN");
        {
            Statement savepoint(db, "SAVEPOINT row");
            // A listed row leaves the queue only while it is still of the run's kind, as the run
            // checks: its rowid may have gone to another row since the list was read. Its key is
            // kept first, dated by the data file's clock.
            Statement keep(db, "INSERT OR IGNORE INTO PostedKeys (EntryKey, PostedDate) "
                               "VALUES (?, date('now'))");
            Statement remove(db, "DELETE FROM Meal WHERE rowid = ? AND MealType LIKE 'D%'");
            Statement account(db, "SELECT rowid, Balance, Deposit_Total, Status FROM Students "
                                  "WHERE ID = ?");
            Statement deposit(db, "UPDATE Students SET Balance = ?, Deposit_Total = ?, "
                                  "Last_Deposit = 12.5, Last_Deposit_Date = '2022-04-07' "
                                  "WHERE rowid = ?");
            Statement release(db, "RELEASE row");
            Statement history(db, "INSERT INTO History (Amount, Balance, HistoryID, Trans, "
                                  "MealDate, AlaCarte, TransNumber, TransDate, Eligibility) "
                                  "VALUES ('12.50', ?, ?, 'D', ?, ?, 0, '2022-04-07 14:00:00', "
                                  "'')");
            double total = 0;
            char balanceText[24];
            for (const Entry& e : raw->listed) {
                savepoint.run();
                keep.bind(1, e.key).run();
                remove.bind(1, e.rowid).run();
                account.bind(1, e.id);
                account.step();
                const sqlite3_int64 rowid = sqlite3_column_int64(account.get(), 0);
                // In whole cents, as the program keeps money: the floating-point sum would
                // store a figure the program never writes, off in its last digits.
                const auto plus = [&account](int column) {
                    return (std::round(sqlite3_column_double(account.get(), column) * 100) + 1250) /
                           100;
                };
                const double balance = plus(1);
                const double deposits = plus(2);
                sqlite3_reset(account.get());
                deposit.bind(1, balance).bind(2, deposits).bind(3, rowid).run();
                release.run();
                std::snprintf(balanceText, sizeof balanceText, "%.2f", balance);
                history.bind(1, std::string(balanceText))
                    .bind(2, e.id)
                    .bind(3, e.date)
                    .bind(4, e.items)
                    .run();
                posted.push_back({e.id, e.name, "12.50", balance});
                total += 12.5;
            }
            Statement summary(db, "INSERT INTO Summaries (Type, Date, FW, RW, PW, AW, Total, "
                                  "Meals, Track) VALUES ('D', '2022-04-07', ' ', ' ', ' ', ' ', "
                                  "?, '0', 0)");
            summary.bind(1, std::to_string(total)).run();
            // The keys kept past a month go with the run, as the run lets them go.
            exec(db, "DELETE FROM PostedKeys WHERE PostedDate < date('now', '-30 days')");
        }
        exec(db, "COMMIT");
        std::string saved;
        for (int line = 0; line < 17; ++line)
            saved += "0\r\n";
        char balance[24];
        for (const PrintedEntry& p : posted) {
            std::snprintf(balance, sizeof balance, "%.2f", p.balance);
            saved += std::to_string(p.id) + "\r\n" + p.name + "\r\n12.50\r\n" + balance + "\r\n";
        }
        const QString moment = QStringLiteral("Thursday, 7 April 2022  2:00:00 PM");
        const std::string printed =
            "PRINTED AS\r\nDEPOSIT REPORT\r\n" + moment.toStdString() + "\r\n\r\n";
        saveFile(raw->saved, saved + printed);
        drawEntryPages(raw->page, QStringLiteral("DEPOSIT REPORT"), moment, posted);
        saveFile(raw->saved, saved + "PRINTED AS\r\nDEPOSIT REPORT\r\n" + moment.toStdString() +
                                 "\r\n" + moment.toStdString() + "\r\n");
    };
    Side bound{pass, before};
    // Both report files hold the same lines: the run's header, four a deposit, the printout's.
    // The figure's are counted after its pass, before a run of another size saves its own.
    const auto figureLines = std::make_shared<qsizetype>(-1);
    figure.after = [after = figure.after, figureLines, &file] {
        after();
        *figureLines = fileBytes(lastReport(file)).count('\n');
    };
    const auto same = [raw, figureLines] {
        const qsizetype figure = *figureLines;
        const qsizetype rawLines = fileBytes(QString::fromStdString(raw->saved)).count('\n');
        return figure == rawLines ? std::string()
                                  : "the report files have " + std::to_string(figure) + " and " +
                                        std::to_string(rawLines) + " lines";
    };
    return {figure, bound, same};
}

[[maybe_unused]] const bool runPairs =
    growth({"DepositRun", "final deposit run"}, {kDeposits, 10 * kDeposits},
           [](long long deposits) { return depositRun(int(deposits)); });

} // namespace
