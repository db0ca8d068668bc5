// The meal report on the generated data file: the store's list of 5,000 pending lunches loaded
// into the window's entry list, and a final run of 5,000 and of 50,000 lunches through the
// window; each beside raw SQLite reaching the same end, measured in turn.

#include "BenchData.h"

#include "common/Dates.h"
#include "common/SortableListbox.h"
#include "reports/MealReport.h"

#include <QDir>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace bench;

namespace {

// The lunches of the queue: students 1 to `entries`, each a pending lunch.
void queueLunches(const DataFile& file, int entries)
{
    RawDb db(file.path);
    exec(db, "DELETE FROM Meal WHERE MealType LIKE 'L%'");
    // The keys of the runs before go: each run starts from the same table.
    exec(db, "DELETE FROM PostedKeys");
    queuePending(db, entries);
}

// ---- The list -----------------------------------------------------------------------------

// The list read again from the store: the pending rows of the kind, one list row each; beside the
// same rows read by one prepared statement into the columns of a plain list. One reading takes a
// few milliseconds, and what the process's heap and the machine's caches hold from the runs before
// can change that by half: a pass reads the list a few times over on both sides, so that a
// round's ratio stands on more than one reading.
constexpr int kListReadings = 5;

Sides mealList()
{
    DataFile& file = data();
    queueLunches(file, kPendingLunches);
    Dates::setClock([] { return QDateTime(QDate(2022, 4, 7), QTime(14, 0)); });
    class App& app = App();
    app.SetExternals();
    app.Which = QStringLiteral("Lunch Report");
    app.loadingBackup = false;
    app.RebuildMealFlag = false;
    auto report = std::shared_ptr<MealReport>(new MealReport, [](MealReport* window) {
        window->close();
        delete window;
        Dates::setClock({});
    });
    Side figure{[report] {
        for (int reading = 0; reading < kListReadings; ++reading) {
            report->Refresh_Action(0);
            if (report->cTable->ListCount() != kPendingLunches)
                throw std::runtime_error("the report did not list the queue");
        }
    }};
    struct Raw {
        explicit Raw(const QString& path)
            : db(path), rows(db, "SELECT rowid, MealID, MealName, MealAmt, MealDate, MealTrans, "
                                 "TransNumber, AlaCarte, MealType FROM Meal WHERE MealType LIKE "
                                 "'L%' ORDER BY MealDate, TransNumber, rowid")
        {}
        RawDb db;
        Statement rows;
        PlainModel model{9};
    };
    auto raw = std::make_shared<Raw>(file.path);
    Side bound{[raw] {
        for (int reading = 0; reading < kListReadings; ++reading) {
            raw->model.replace(readColumns(raw->rows.get()));
        }
    }};
    return {figure, bound, {}, kListReadings};
}

[[maybe_unused]] const bool listPair = pair({"MealReportList", "meal report list", 0, mealList});

// ---- A final run ----------------------------------------------------------------------------

// The statuses the bench's lunch prices are read by, in the order of their price rows.
int priceRow(const char* status)
{
    for (int row = 0; row < 7; ++row) {
        if (std::strcmp(status, kStatuses[row]) == 0)
            return row;
    }
    return 9;
}

std::string money(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// The last report file a run leaves in the Lunch folder.
QString lastReport(const DataFile& file)
{
    const QDir folder(QDir(file.dir.path()).filePath(QStringLiteral("DEZozurodev/Lunch")));
    const QFileInfoList files = folder.entryInfoList(QDir::Files, QDir::Time);
    return files.isEmpty() ? QString() : files.front().absoluteFilePath();
}

// A final lunch report run over `entries` pending lunches, from CONTINUE to the closed window:
// lock, backup file, deletion, charges and history rows, summary row, last report file and the
// printout (to a recording page). Its bound reaches the same end with raw SQLite: the lock set
// by a statement of its own; the queue's backup file written whole, as a new file; in one
// transaction the entries deleted (each one's key kept first), each account read, priced by its
// status, charged and given its history row, the enrolment counted and the summary row added; the
// last report file saved (four lines an entry, written aside and synced before it takes its name);
// the entry pages of the printout drawn on a recording page, and the report file saved again with
// the moment of the printout; the lock reset. The queue is read before the run on both sides: the
// window lists it when it opens.
Sides mealRun(int entries)
{
    DataFile& file = data();
    class App& app = App();
    Dates::setClock({});
    Side figure = reportRun<MealReport>(
        [&file, &app, entries] {
            queueLunches(file, entries);
            app.Which = QStringLiteral("Lunch Report");
            app.loadingBackup = app.RebuildMealFlag = false;
            auto* report = new MealReport;
            if (report->cTable->ListCount() != entries)
                throw std::runtime_error("the report did not list the queue");
            return report;
        },
        [](MealReport& report) { report.ContinueMealReport_Action(); });
    app.RDB->UpdateTables(); // the summary's Charged column, as the run has it

    struct Entry {
        sqlite3_int64 rowid;
        sqlite3_int64 id;
        std::string name;
        std::string date;
        sqlite3_int64 number;
        std::string key;
        double balance = 0;
    };
    struct Raw {
        Raw(const DataFile& file, int entries)
            : path(file.path),
              backup(file.dir.filePath(QStringLiteral("raw-backup-%1.txt").arg(entries))
                         .toStdString()),
              report(
                  file.dir.filePath(QStringLiteral("raw-report-%1.txt").arg(entries)).toStdString())
        {}
        QString path;
        std::string backup, report;
        std::vector<Entry> listed;
        RecordingPage page;
    };
    auto raw = std::make_shared<Raw>(file, entries);
    const auto before = [raw, &file, entries] {
        queueLunches(file, entries);
        raw->page = RecordingPage();
        raw->listed.clear();
        RawDb db(raw->path);
        Statement list(db, "SELECT rowid, MealID, MealName, MealDate, TransNumber, EntryKey "
                           "FROM Meal WHERE MealType LIKE 'L%' ORDER BY MealDate, TransNumber");
        const auto text = [&list](int c) {
            return std::string(reinterpret_cast<const char*>(sqlite3_column_text(list.get(), c)));
        };
        while (list.step() == SQLITE_ROW)
            raw->listed.push_back({sqlite3_column_int64(list.get(), 0),
                                   sqlite3_column_int64(list.get(), 1), text(2), text(3),
                                   sqlite3_column_int64(list.get(), 4), text(5)});
    };
    const auto pass = [raw] {
        RawDb db(raw->path);
        std::vector<Entry>& listed = raw->listed;
        exec(db, "UPDATE Students SET Track = -1 WHERE ID = -1");
        {
            std::string bytes = "mealamt\tmealid\tmealname\tmealtrans\tmealtype\tMealDate\t"
                                "TransNumber\tAlaCarte\n";
            for (const Entry& e : listed)
                bytes += "Meal\t" + std::to_string(e.id) + "\t" + e.name + "\t1\tL\t" + e.date +
                         "\t" + std::to_string(e.number) + "\t\n";
            writeNewFile(raw->backup, bytes);
        }
        exec(db, "BEGIN");
        {
            // A listed row leaves the queue only while it is still of the run's kind, as the run
            // checks: its rowid may have gone to another row since the list was read. Its key is
            // kept first, dated by the data file's clock; the keys kept past a month go.
            Statement keep(db, "INSERT OR IGNORE INTO PostedKeys (EntryKey, PostedDate) "
                               "VALUES (?, date('now'))");
            Statement remove(db, "DELETE FROM Meal WHERE rowid = ? AND MealType LIKE 'L%'");
            for (const Entry& e : listed) {
                keep.bind(1, e.key).run();
                remove.bind(1, e.rowid).run();
            }
            exec(db, "DELETE FROM PostedKeys WHERE PostedDate < date('now', '-30 days')");
        }
        double total = 0;
        {
            Statement account(db, "SELECT Balance, Status, Lunches FROM Students WHERE ID = ?");
            Statement charge(db, "UPDATE Students SET Balance = ?, Lunches = ?, "
                                 "Last_Transaction_Date = ? WHERE ID = ?");
            Statement history(db, "INSERT INTO History (Amount, Balance, HistoryID, Trans, "
                                  "MealDate, AlaCarte, TransNumber, TransDate, Eligibility) "
                                  "VALUES (?, ?, ?, 'L', ?, '', ?, ?, ?)");
            const std::string today = "2022-04-07";
            const std::string when = "2022-04-07 14:00:00";
            sqlite3_int64 number = 0;
            for (Entry& e : listed) {
                account.bind(1, e.id);
                account.step();
                const char* status =
                    reinterpret_cast<const char*>(sqlite3_column_text(account.get(), 1));
                const double price = 0.40 + 0.25 * priceRow(status);
                const std::string eligibility(1, status[0]);
                // In whole cents, as the program keeps money: the floating-point difference
                // would store a balance the program never writes, off in its last digits.
                e.balance = (std::round(sqlite3_column_double(account.get(), 0) * 100) -
                             std::round(price * 100)) /
                            100;
                const sqlite3_int64 lunches = sqlite3_column_int64(account.get(), 2) + 1;
                sqlite3_reset(account.get());
                charge.bind(1, e.balance).bind(2, lunches).bind(3, today).bind(4, e.id).run();
                history.bind(1, money(price))
                    .bind(2, money(e.balance))
                    .bind(3, e.id)
                    .bind(4, e.date)
                    .bind(5, ++number)
                    .bind(6, when)
                    .bind(7, eligibility)
                    .run();
                total += price;
            }
            Statement enrolled(db, "SELECT Status, count(*) FROM Students GROUP BY Status");
            while (enrolled.step() == SQLITE_ROW)
                benchmark::DoNotOptimize(sqlite3_column_int64(enrolled.get(), 1));
            Statement summary(db, "INSERT INTO Summaries (Type, Date, FW, RW, PW, AW, Total, "
                                  "Meals, Track, Charged) VALUES ('L', ?, '0', '0', '0', '0', ?, "
                                  "?, 0, ?)");
            summary.bind(1, when)
                .bind(2, std::to_string(total))
                .bind(3, std::to_string(listed.size()))
                .bind(4, std::to_string(total))
                .run();
        }
        exec(db, "COMMIT");
        std::string saved;
        for (int line = 0; line < 192; ++line)
            saved += "0\r\n";
        for (const Entry& e : listed)
            saved +=
                std::to_string(e.id) + "\r\n" + e.name + "\r\nMeal\r\n" + money(e.balance) + "\r\n";
        saveFile(raw->report, saved);
        std::vector<PrintedEntry> printed;
        printed.reserve(listed.size());
        for (const Entry& e : listed)
            printed.push_back({e.id, e.name, "Meal", e.balance});
        const QString moment = QStringLiteral("Thursday, 7 April 2022  2:00:00 PM");
        drawEntryPages(raw->page, QStringLiteral("Lunch Report"), moment, printed);
        saveFile(raw->report, saved + "PRINTED AS\r\n" + moment.toStdString() + "\r\n");
        exec(db, "UPDATE Students SET Track = 0 WHERE ID = -1");
    };
    Side bound{pass, before};
    // Both report files hold the same lines: the run's header, four an entry, the printout's.
    // The figure's are counted after its pass, before a run of another size saves its own.
    const auto figureLines = std::make_shared<qsizetype>(-1);
    figure.after = [after = figure.after, figureLines, &file] {
        after();
        *figureLines = fileBytes(lastReport(file)).count('\n');
    };
    const auto same = [raw, figureLines] {
        const qsizetype figure = *figureLines;
        const qsizetype rawLines = fileBytes(QString::fromStdString(raw->report)).count('\n');
        return figure == rawLines ? std::string()
                                  : "the report files have " + std::to_string(figure) + " and " +
                                        std::to_string(rawLines) + " lines";
    };
    return {figure, bound, same};
}

[[maybe_unused]] const bool runPairs =
    growth({"MealReportRun", "final meal report run"}, {kPendingLunches, 10 * kPendingLunches},
           [](long long lunches) { return mealRun(int(lunches)); });

} // namespace
