#pragma once

// The generated data file the benchmarks run on (50,000 students, 1,000,000 history rows,
// 5,000 families, 5,000 pending lunches) and the raw SQLite helpers of their baselines.

#include "app/App.h"
#include "common/Collation.h"
#include "common/Paths.h"
#include "common/Printing.h"
#include "common/Prompt.h"
#include "store/CaseFold.h"
#include "store/KVB.h"
#include "store/Schema.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QAbstractTableModel>
#include <QEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTreeView>
#include <QTreeWidget>
#include <QUuid>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "Interleaved.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace bench {

inline constexpr int kStudents = 50000;
inline constexpr int kHistoryRows = 1000000;
inline constexpr int kFamilies = 5000; // two members each: students 1 to 10,000
inline constexpr int kPendingLunches = 5000;
inline const char* const kStatuses[] = {"F", "R", "R2", "P1", "P2", "P3", "A"};

// Prompts have no one to answer them here: messages are counted, questions continue.
class SilentResponder : public Prompt::Responder {
public:
    int messages = 0;
    // The messages shown since the last time this was asked.
    int taken() { return std::exchange(messages, 0); }
    void message(const QString& text, Prompt::Icon) override
    {
        // The end of a run says it posted; anything else is worth seeing once or twice.
        for (const char* done : {"The Meal Report was posted successfully",
                                 "The deposit report was posted successfully",
                                 "Deposit report completed successfully"}) {
            if (text.startsWith(QLatin1String(done)))
                return;
        }
        if (++messages <= 3)
            std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    Prompt::Choice question(const Prompt::Question&) override { return Prompt::Choice::Default; }
    QString saveFile(const Prompt::FileRequest&) override { return {}; }
    QString openFile(const Prompt::FileRequest&) override { return {}; }
    QString chooseFolder(const Prompt::FileRequest&) override { return {}; }
    bool pageSetup(QPrinter*) override { return false; }
    bool printDialog(QPrinter*) override { return false; }
    void beep() override {}
    void openUrl(const QUrl&) override {}
    void quit(int) override {}
    // What a modal window does while it is "shown" (a benchmark presses its buttons).
    std::function<void(QDialog*)> script;
    int runModal(QDialog* dialog) override
    {
        if (script)
            script(dialog);
        return 0;
    }
};

// What a printer would be given: every text with its place.
class RecordingPage : public PageGraphics {
public:
    struct Text {
        QString text;
        qint64 x, y;
    };
    std::vector<Text> texts;
    int pages = 1;

    void setTextFont(const QString&) override {}
    void setBold(bool) override {}
    void setTextSize(int) override {}
    void drawText(const QString& text, qint64 x, qint64 y) override
    {
        texts.push_back({text, x, y});
    }
    double textWidth(const QString& text) override { return 5.5 * double(text.size()); }
    void nextPage() override { ++pages; }
    void setPenWidth(qint64) override {}
    void setForeColor(const QColor&) override {}
    void drawLine(qint64, qint64, qint64, qint64) override {}
    void drawPicture(const QImage&, qint64, qint64) override {}
};

// One line of a run's printout: the account number, the name, what was posted (the meal's
// kind or the amount) and the balance after it.
struct PrintedEntry {
    sqlite3_int64 id;
    std::string name;
    std::string posted;
    double balance;
};

// The entry pages of a run's printout as the report lays them out: each page's heading, then
// the entries in two columns of 53 lines, the balance set right. A raw bound draws them on a
// page of its own: the printout is part of the end state the run reaches.
inline void drawEntryPages(PageGraphics& page, const QString& title, const QString& dated,
                           const std::vector<PrintedEntry>& entries)
{
    constexpr size_t kLines = 53;
    char figure[32];
    for (size_t at = 0; at < entries.size(); ++at) {
        const size_t onPage = at % (2 * kLines);
        if (onPage == 0) {
            if (at > 0)
                page.nextPage();
            page.setBold(true);
            page.drawText(title, 10, 10);
            page.drawText(QString(), 10, 22);
            page.drawText(QStringLiteral("Entries = ") + QString::number(entries.size()), 400,
                          46);
            page.setBold(false);
            page.drawText(dated, 10, 34);
            page.drawText(QStringLiteral("Page ") + QString::number(at / (2 * kLines) + 1), 10,
                          46);
        }
        const qint64 x = onPage < kLines ? 10 : 290;
        const qint64 y = 78 + 12 * qint64(onPage % kLines);
        const PrintedEntry& e = entries[at];
        page.drawText(QString::number(e.id), x, y);
        page.drawText(QString::fromStdString(e.name), x + 50, y);
        page.drawText(QString::fromStdString(e.posted), x + 160, y);
        std::snprintf(figure, sizeof figure, "%.2f", e.balance);
        const QString balance = QString::fromLatin1(figure);
        page.drawText(balance, x + 238 - qint64(page.textWidth(balance)), y);
    }
}

// Answers as the office would: the print dialog accepted, every message seen.
class RunResponder : public SilentResponder {
public:
    bool printDialog(QPrinter*) override { return true; }
};

inline void check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

inline void exec(sqlite3* db, const char* sql)
{
    check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql);
}

// Makes the tables of the schema; answers its index statements, which are best run once the
// rows are in.
inline QStringList createTables(sqlite3* db)
{
    QStringList indexes;
    for (const QString& statement : Schema::createScript()) {
        if (statement.startsWith(QStringLiteral("CREATE INDEX"), Qt::CaseInsensitive))
            indexes << statement;
        else
            exec(db, statement.toUtf8().constData());
    }
    return indexes;
}

inline void createIndexes(sqlite3* db, const QStringList& indexes)
{
    for (const QString& statement : indexes)
        exec(db, statement.toUtf8().constData());
}

// One prepared statement, bound and stepped per row.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : m_db(db)
    {
        check(sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr), db, sql);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& bind(int i, sqlite3_int64 v)
    {
        sqlite3_bind_int64(m_stmt, i, v);
        return *this;
    }
    Statement& bind(int i, double v)
    {
        sqlite3_bind_double(m_stmt, i, v);
        return *this;
    }
    Statement& bind(int i, const std::string& v)
    {
        sqlite3_bind_text(m_stmt, i, v.c_str(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int i, const char* v)
    {
        sqlite3_bind_text(m_stmt, i, v, -1, SQLITE_TRANSIENT);
        return *this;
    }
    int step()
    {
        const int rc = sqlite3_step(m_stmt);
        check(rc, m_db, "step");
        return rc;
    }
    void run()
    {
        step();
        sqlite3_reset(m_stmt);
    }
    sqlite3_stmt* get() { return m_stmt; }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

// A program folder of its own with the data file's path; a benchmark generates the file with
// raw SQLite, then opens it as the store of a fresh application object.
struct BenchFolder {
    QTemporaryDir dir;
    QString path;
    SilentResponder responder;

    BenchFolder()
    {
        if (!dir.isValid())
            throw std::runtime_error("no temporary folder");
        Paths::setProgramFolder(dir.path());
        Paths::setDocumentsFolder(dir.path());
        path = dir.filePath(QStringLiteral("QZD2011.kvb"));
    }

    // `prepare` sets what the application reads before the store opens.
    void openStore(const std::function<void(class App&)>& prepare = {})
    {
        Prompt::install(&responder);
        installApp(std::make_unique<class App>());
        class App& app = App();
        if (prepare)
            prepare(app);
        app.RdbDataFile = QStringLiteral("QZD2011.kvb");
        app.RDB = std::make_unique<KVB>();
        app.RDB->OpenNewData();
        if (!app.RDB->isOpen())
            throw std::runtime_error("the data file did not open");
    }
};

inline std::string pendingDate(int i)
{
    char text[32];
    std::snprintf(text, sizeof text, "2022-04-07 %02d:%02d:%02d", 7 + i / 3600, i / 60 % 60,
                  i % 60);
    return text;
}

// Appends a pending lunch for each of students 1 to `count`.
inline void queuePending(sqlite3* db, int count = kPendingLunches)
{
    exec(db, "BEGIN");
    // Each with its key, as the register writes them.
    Statement meal(db, "INSERT INTO Meal (MealAmt, AlaCarte, MealID, MealName, MealTrans, "
                       "MealDate, TransNumber, MealType, EntryKey) VALUES ('Meal', '', ?, ?, 1, "
                       "?, ?, 'L', ?)");
    for (int i = 1; i <= count; ++i)
        meal.bind(1, std::to_string(i))
            .bind(2, "Student " + std::to_string(i))
            .bind(3, pendingDate(i))
            .bind(4, sqlite3_int64(i))
            .bind(5, QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString())
            .run();
    exec(db, "COMMIT");
}

// A student with every column filled, as the program writes an account: no NULL that a save
// would turn into empty text. Bound: ID, First, Last, Balance, Status, FamilyID, Grade, Teacher.
inline constexpr const char* kStudentRow =
    "INSERT INTO Students (ID, First, Last, Balance, Status, Breakfasts, Lunches, Milks, Snacks, "
    "Ala_Carte, Track, FamilyID, Extra, Address, Block_Activity, City, Deposit_Total, Grade, "
    "Last_Deposit, Last_Deposit_Date, Last_Transaction_Date, Marked, Note, Phone, Pin, State, "
    "Teacher, Zip, EnrollmentDate, BirthDate, Email) VALUES (?, ?, ?, ?, ?, 0, 0, 0, 0, 0, 1, ?, "
    "'', '', '', '', 0, ?, 0, '', '', '', '', '', '', '', ?, '', '', '', '')";

// Generates a data file of `students` students, `historyRows` history rows and `families`
// families of two (students 1 to 2 * families), without the pending entries.
inline void generateData(const QString& path, int students, int historyRows, int families)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    const QStringList indexes = createTables(db);
    std::mt19937 random(7);
    exec(db, "BEGIN");
    {
        Statement student(db, kStudentRow);
        for (int id = 1; id <= students; ++id) {
            const int family = id <= 2 * families ? (id + 1) / 2 : 0;
            student.bind(1, sqlite3_int64(id))
                .bind(2, "First" + std::to_string(id))
                .bind(3, "Last" + std::to_string(id % 997))
                .bind(4, double(int(random() % 5000)) / 100.0)
                .bind(5, std::string(kStatuses[id % 7]))
                .bind(6, sqlite3_int64(family))
                .bind(7, "")
                .bind(8, "")
                .run();
        }
        Statement family(db, "INSERT INTO Families (FamilyID, First, Last, Students, "
                             "Family_Amt, Dep_Total) VALUES (?, 'Pat', ?, ?, 20, '')");
        for (int f = 1; f <= families; ++f)
            family.bind(1, sqlite3_int64(f))
                .bind(2, "Family" + std::to_string(f))
                .bind(3, "2:" + std::to_string(2 * f - 1) + ":" + std::to_string(2 * f))
                .run();
        Statement history(db, "INSERT INTO History (Amount, Balance, HistoryID, Trans, "
                              "MealDate, TransNumber, AlaCarte, TransDate, Eligibility) "
                              "VALUES ('2.50', '10.00', ?, 'L', ?, ?, '', ?, 'P')");
        for (int i = 0; i < historyRows; ++i) {
            char date[32];
            std::snprintf(date, sizeof date, "2021-%02d-%02d 11:%02d:%02d", 1 + i % 12, 1 + i % 28,
                          i / 60 % 60, i % 60);
            history.bind(1, sqlite3_int64(1 + random() % unsigned(students)))
                .bind(2, std::string(date))
                .bind(3, sqlite3_int64(i % 500))
                .bind(4, std::string(date))
                .run();
        }
    }
    // The posting lock's row, which every run of a meal report sets and resets.
    exec(db, "INSERT INTO Students (ID, Track) VALUES (-1, 0)");
    exec(db, "COMMIT");
    createIndexes(db, indexes);
    sqlite3_close(db);
}

struct DataFile : BenchFolder {
    DataFile()
    {
        generateData(path, kStudents, kHistoryRows, kFamilies);
        sqlite3* db = nullptr;
        check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
        queuePending(db);
        sqlite3_close(db);
        openStore([](class App& app) {
            for (int row = 0; row <= 9; ++row)
                app.RatesLunch[size_t(row)] = QString::number(0.25 * row + 0.40, 'f', 2);
            app.Transaction = QStringLiteral("Lunch");
        });
    }
};

inline DataFile& data()
{
    static DataFile file;
    return file;
}

// A large district's data file beside the generated one, made when a run first asks for it:
// 200,000 students and 5,000,000 history rows, for the growth of the runs that list every
// student.
inline constexpr int kLargeStudents = 200000;
inline constexpr int kLargeHistoryRows = 5000000;
inline const QString& largeData()
{
    static const QString path = [] {
        const QString made = data().dir.filePath(QStringLiteral("Large.kvb"));
        std::fprintf(stderr, "generating %d students, %d history rows...\n", kLargeStudents,
                     kLargeHistoryRows);
        generateData(made, kLargeStudents, kLargeHistoryRows, kFamilies);
        return made;
    }();
    return path;
}

// Queues the pending lunches again once a posting has emptied the table.
inline void ensurePending(DataFile& file)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(file.path.toUtf8().constData(), &db), db, "open");
    bool empty = false;
    {
        Statement count(db, "SELECT count(*) FROM Meal");
        count.step();
        empty = sqlite3_column_int64(count.get(), 0) == 0;
    }
    if (empty)
        queuePending(db);
    sqlite3_close(db);
}

// What a final run of a report window is given for each of its passes: prompts answered as
// the office would, and the printout on a recording page. Put in place only around a pass, so
// that the settings of a run measured at several sizes, all alive at once and ended in any
// order, never leave a responder that is gone in use.
class ReportRunSetting {
public:
    ReportRunSetting()
    {
        class App& app = App();
        app.SetExternals();
        app.RDB->UpdateTables(); // as start-up does: Summaries gets its Adjust column
    }
    ~ReportRunSetting() { leave(); }
    ReportRunSetting(const ReportRunSetting&) = delete;
    ReportRunSetting& operator=(const ReportRunSetting&) = delete;

    void enter()
    {
        if (m_in)
            return;
        m_previous = Prompt::install(&responder);
        Printing::setPageSink(&page);
        m_in = true;
    }
    void leave()
    {
        if (!m_in)
            return;
        Printing::setPageSink(nullptr);
        Prompt::install(m_previous);
        m_in = false;
    }

    RunResponder responder;
    RecordingPage page;

private:
    Prompt::Responder* m_previous = nullptr;
    bool m_in = false;
};

// A final run of a report window as the figure of its pair: `open` queues the entries and
// opens the window (untimed), `run` runs it to its end, where the window closes. A run that
// did not commit stops the pair.
template <class Report>
Side reportRun(std::function<Report*()> open, std::function<void(Report&)> run)
{
    auto setting = std::make_shared<ReportRunSetting>();
    auto report = std::make_shared<Report*>(nullptr);
    return Side{[=] { run(**report); },
                [=] {
                    setting->page = RecordingPage();
                    setting->enter();
                    *report = open();
                },
                [=] {
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    setting->leave();
                    if (App().MealPostError != 0)
                        throw std::runtime_error("the run did not commit");
                    if (setting->responder.taken() > 0)
                        throw std::runtime_error("the run showed a message");
                }};
}

// ---- Raw SQLite and files as the program has them -----------------------------------------------

// A raw connection to a data file, as the program's own is opened (SQLite's defaults: a
// rollback journal, full syncs, a 2 MB cache; the SQL function casefold and the collation
// NAMES). A bound that reads or writes in bulk where the program's statement takes the large
// cache (SqliteConnection's bulk loads) sets it too.
class RawDb {
public:
    explicit RawDb(const QString& path)
    {
        check(sqlite3_open(path.toUtf8().constData(), &m_db), m_db, "open");
        if (!CaseFold::registerFunction(m_db) || !Collation::registerCollation(m_db))
            throw std::runtime_error("the raw connection has no casefold or NAMES");
    }
    ~RawDb() { sqlite3_close(m_db); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;
    operator sqlite3*() const { return m_db; }
    // The cache of a bulk load (256 MB, taken only as pages are read), and back to SQLite's.
    void bulkCache() { exec(m_db, "PRAGMA cache_size = -262144"); }
    void usualCache() { exec(m_db, "PRAGMA cache_size = -2000"); }

private:
    sqlite3* m_db = nullptr;
};

// Writes all of the bytes to a descriptor, or throws.
inline void writeAll(int fd, const char* bytes, size_t size)
{
    for (size_t at = 0; at < size;) {
        const ssize_t n = ::write(fd, bytes + at, size - at);
        if (n <= 0)
            throw std::runtime_error("a raw file could not be written");
        at += size_t(n);
    }
}

// A file saved as the program saves its report files, exports and text backups (QSaveFile):
// written aside, owner-only, on the disk before it takes the file's name.
class RawFile {
public:
    explicit RawFile(std::string path) : m_path(std::move(path)), m_aside(m_path + ".new")
    {
        m_fd = ::open(m_aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (m_fd < 0)
            throw std::runtime_error("a raw file could not be made");
        line.reserve(size_t(1) << 17);
    }
    ~RawFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;

    // A cell as the exports write it: a tab or a line break as a blank.
    void text(sqlite3_stmt* row, int column)
    {
        const unsigned char* text = sqlite3_column_text(row, column);
        const int size = sqlite3_column_bytes(row, column);
        for (int i = 0; i < size; ++i) {
            const char c = char(text[i]);
            line += c == '\t' || c == '\r' || c == '\n' ? ' ' : c;
        }
    }
    void endLine()
    {
        line += "\r\n";
        if (line.size() >= (size_t(1) << 16))
            writeOut();
    }
    void write(std::string_view bytes)
    {
        line += bytes;
        if (line.size() >= (size_t(1) << 16))
            writeOut();
    }
    void finish()
    {
        writeOut();
        if (::fdatasync(m_fd) != 0 || ::close(m_fd) != 0 ||
            std::rename(m_aside.c_str(), m_path.c_str()) != 0)
            throw std::runtime_error("a raw file could not be put in place");
        m_fd = -1;
    }

    std::string line; // what waits to be written

private:
    void writeOut()
    {
        writeAll(m_fd, line.data(), line.size());
        line.clear();
    }
    std::string m_path, m_aside;
    int m_fd = -1;
};

// A file saved whole in one go, as RawFile saves one.
inline void saveFile(const std::string& path, std::string_view bytes)
{
    RawFile file(path);
    file.write(bytes);
    file.finish();
}

// A new file of these bytes, made as a run's backup file is (BackupFile): taken exclusively,
// owner-only, written and closed; the run goes on without waiting for the disk.
inline void writeNewFile(const std::string& path, std::string_view bytes)
{
    ::unlink(path.c_str());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("a raw backup file could not be made");
    writeAll(fd, bytes.data(), bytes.size());
    if (::close(fd) != 0)
        throw std::runtime_error("a raw backup file could not be closed");
}

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether the run wrote its file with as many lines as its floor's: what else it says, byte
// for byte, the tests pin against files of their own.
inline std::string otherLineCount(const QString& figure, const QString& floor)
{
    const qsizetype made = fileBytes(figure).count('\n');
    const qsizetype plain = fileBytes(floor).count('\n');
    if (made == 0)
        return "the run wrote no file " + figure.toStdString();
    if (made != plain)
        return QFileInfo(figure).fileName().toStdString() + " has " + std::to_string(made) +
               " lines against " + std::to_string(plain);
    return {};
}

// The store opened on another data file of the program folder, as start-up opens one, and in
// use from then on until it is put out of use or ends. With `folder`, the file is that
// program folder's, which is the program's while the store is in use.
class StoreOn {
public:
    explicit StoreOn(const QString& path, const QString& folder = {}) : m_folder(folder)
    {
        m_other = std::move(App().RDB);
        m_file = App().RdbDataFile;
        if (!m_folder.isEmpty()) {
            m_folderAside = Paths::programFolder();
            Paths::setProgramFolder(m_folder);
        }
        App().RdbDataFile = QFileInfo(path).fileName();
        App().RDB = std::make_unique<KVB>();
        App().RDB->OpenNewData();
        if (!App().RDB->isOpen())
            throw std::runtime_error("the data file did not open");
    }
    ~StoreOn() { use(false); }
    StoreOn(const StoreOn&) = delete;
    StoreOn& operator=(const StoreOn&) = delete;

    // Puts this store in use, or back the one it stood in for, keeping both open: a run
    // measured at several sizes keeps each size's store and uses it for that size's passes.
    void use(bool on)
    {
        if (on == m_inUse)
            return;
        std::swap(App().RDB, m_other);
        std::swap(App().RdbDataFile, m_file);
        if (!m_folder.isEmpty()) {
            if (on)
                m_folderAside = Paths::programFolder();
            Paths::setProgramFolder(on ? m_folder : m_folderAside);
        }
        m_inUse = on;
    }

    // The side with the store in use for each of its passes, and out of use after it.
    static Side around(const std::shared_ptr<StoreOn>& self, Side side)
    {
        return {std::move(side.pass),
                [self, before = std::move(side.before)] {
                    self->use(true);
                    if (before)
                        before();
                },
                [self, after = std::move(side.after)] {
                    if (after)
                        after();
                    self->use(false);
                },
                std::move(side.elsewhere)};
    }

private:
    std::unique_ptr<KVB> m_other;
    QString m_file;
    // The store's own program folder (none: the program's), and the one it stands in for.
    QString m_folder;
    QString m_folderAside;
    bool m_inUse = true;
};

// A benchmark program's run: its data made first (`what` says what is being made), then the
// pairs chosen on the command line, each figure beside its bound in rounds, and the table of
// them. The program's Qt application object exists already.
template <class Make> int run(int argc, char** argv, const char* what, Make make)
{
    takeArguments(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::fprintf(stderr, "load average at the start: %s\n", loadAverage().c_str());
    try {
        std::fprintf(stderr, "generating %s...\n", what);
        make();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    registerPairs();
    benchmark::RunSpecifiedBenchmarks();
    finishPairs();
    std::printf("load average at the end: %s\n", loadAverage().c_str());
    benchmark::Shutdown();
    installApp(nullptr);
    Prompt::install(nullptr);
    return 0;
}

// ---- Lists, from the action to the list on screen ----------------------------------------------

// Counts the paints of a list's viewport.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QAbstractItemView* list) : m_viewport(list->viewport())
    {
        m_viewport->installEventFilter(this);
    }
    ~PaintCounter() override { m_viewport->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    int paints = 0;

private:
    QWidget* m_viewport;
};

// Hands the action over and runs the event loop until the list has painted after it (the
// search a key starts runs once the waiting keys are taken); throws when it has not painted
// within ten seconds.
inline void untilPainted(QAbstractItemView* list, const std::function<void()>& action)
{
    PaintCounter counter(list);
    action();
    QElapsedTimer waited;
    waited.start();
    while (counter.paints == 0) {
        if (waited.elapsed() > 10000)
            throw std::runtime_error("the list did not paint");
        QCoreApplication::processEvents();
    }
}

// The whole check of a data file's structure that the program makes before a backup and the
// year-end clearing: every table's integrity check, with its indexes, on a connection that
// only reads, in the order the file lists them. Throws when the file is not sound.
inline void checkStructure(const QString& path)
{
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), db,
          "open");
    std::vector<std::string> tables;
    {
        Statement all(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid");
        while (all.step() == SQLITE_ROW)
            tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(all.get(), 0)));
    }
    bool sound = true;
    for (const std::string& table : tables) {
        Statement integrity(db, "SELECT * FROM pragma_integrity_check(?)");
        integrity.bind(1, table);
        while (integrity.step() == SQLITE_ROW)
            sound = sound && std::strcmp(reinterpret_cast<const char*>(
                                             sqlite3_column_text(integrity.get(), 0)),
                                         "ok") == 0;
    }
    sqlite3_close(db);
    if (!sound)
        throw std::runtime_error("the data file is not sound");
}

// The plainest list Qt has: the rows' texts kept column by column, replaced with one change
// notice, shown by a tree view of uniform rows of the size of the program's list. What a
// list's bound fills and paints.
class PlainModel : public QAbstractTableModel {
public:
    using Columns = std::vector<std::vector<QString>>;
    explicit PlainModel(int columns) : m_columns(size_t(columns)) {}
    void replace(Columns columns)
    {
        beginResetModel();
        m_columns = std::move(columns);
        endResetModel();
    }
    // The rows handed out, the list left empty.
    Columns take()
    {
        beginResetModel();
        Columns taken = std::exchange(m_columns, Columns(m_columns.size()));
        endResetModel();
        return taken;
    }
    const Columns& columns() const { return m_columns; }
    // The rows shown put in a new order, row r the old row order[r], as a long list reorders
    // its own: each column gathered in turn into one spare column, whose room the next column
    // takes, and the views told of a new layout. Rows in that order already stay as they are.
    void permute(const std::vector<int>& order)
    {
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        if (!std::is_sorted(order.begin(), order.end())) {
            std::vector<QString> spare(order.size());
            for (std::vector<QString>& column : m_columns) {
                for (size_t row = 0; row < order.size(); ++row)
                    spare[row] = std::move(column[size_t(order[row])]);
                column.swap(spare);
            }
        }
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }
    // The rows shown, for work on them in place before put() shows what it made of them.
    Columns& cells() { return m_columns; }
    // The rows put in place of those shown, which are handed back: the same rows in another
    // order (`reordered`) tell the views of a new layout, as a sorted list tells its views;
    // other rows reset them, as a list that took rows out of the middle does.
    Columns put(Columns columns, bool reordered)
    {
        if (reordered)
            emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        else
            beginResetModel();
        Columns old = std::exchange(m_columns, std::move(columns));
        if (reordered)
            emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
        else
            endResetModel();
        return old;
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() || m_columns.empty() ? 0 : int(m_columns.front().size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_columns.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        const auto& column = m_columns[size_t(index.column())];
        return size_t(index.row()) < column.size() ? column[size_t(index.row())] : QString();
    }

private:
    Columns m_columns;
};

// How a program's list is drawn, as far as it decides which cells a paint has in sight: its
// size, font, scroll bars and column widths. A plain view given the same look paints the same
// cells, in the same letters, as the program's list: no more rows in a smaller font, no more
// columns at Qt's default widths.
struct ListLook {
    QSize size;
    QFont font;
    Qt::ScrollBarPolicy across = Qt::ScrollBarAsNeeded;
    Qt::ScrollBarPolicy down = Qt::ScrollBarAsNeeded;
    bool stretchLast = true;
    std::vector<int> widths;

    static ListLook of(const QTreeView& list)
    {
        ListLook look{list.size(),
                      list.font(),
                      list.horizontalScrollBarPolicy(),
                      list.verticalScrollBarPolicy(),
                      list.header()->stretchLastSection(),
                      {}};
        for (int c = 0; c < list.header()->count(); ++c)
            look.widths.push_back(list.header()->sectionSize(c));
        return look;
    }
    // Given to the view; whether anything changed (the view then to be laid out and painted
    // before a pass, so that the pass meets it settled).
    bool give(QTreeView& view) const
    {
        bool changed = false;
        const auto set = [&changed](auto now, auto wanted, auto apply) {
            if (now != wanted) {
                apply(wanted);
                changed = true;
            }
        };
        set(view.size(), size, [&view](QSize to) { view.resize(to); });
        set(view.font(), font, [&view](const QFont& to) { view.setFont(to); });
        set(view.horizontalScrollBarPolicy(), across,
            [&view](Qt::ScrollBarPolicy to) { view.setHorizontalScrollBarPolicy(to); });
        set(view.verticalScrollBarPolicy(), down,
            [&view](Qt::ScrollBarPolicy to) { view.setVerticalScrollBarPolicy(to); });
        set(view.header()->stretchLastSection(), stretchLast,
            [&view](bool to) { view.header()->setStretchLastSection(to); });
        const int columns = std::min(view.header()->count(), int(widths.size()));
        for (int c = 0; c < columns; ++c) {
            // A stretched last column takes what is left, on both sides alike.
            if (stretchLast && c == columns - 1)
                break;
            set(view.header()->sectionSize(c), widths[size_t(c)],
                [&view, c](int to) { view.header()->resizeSection(c, to); });
        }
        return changed;
    }
};

class PlainList {
public:
    PlainList(int columns, QSize size) : model(columns)
    {
        view.setUniformRowHeights(true);
        view.setRootIsDecorated(false);
        view.setModel(&model);
        view.resize(size);
        view.show();
        QCoreApplication::processEvents();
    }
    // The rows put in and painted.
    void show(PlainModel::Columns columns)
    {
        untilPainted(&view, [&] { model.replace(std::move(columns)); });
    }
    // The rows `work` makes of those shown put in their place (painted once the events run);
    // the rows left of the shown ones are handed back.
    PlainModel::Columns rework(const std::function<PlainModel::Columns(PlainModel::Columns&)>& work)
    {
        const int before = model.rowCount();
        PlainModel::Columns made = work(model.cells());
        const bool reordered = !made.empty() && int(made.front().size()) == before;
        return model.put(std::move(made), reordered);
    }
    int rows() const { return model.rowCount(); }
    // Drawn as the program's list is (its size, font, scroll bars and column widths), so that
    // the same cells are in sight and painted on both sides.
    void lookOf(const QTreeView* list)
    {
        // Laid out and painted now, not in the pass that follows.
        if (ListLook::of(*list).give(view))
            QCoreApplication::processEvents();
    }

    PlainModel model;
    QTreeView view;
};

// The text of a column of the current row of a statement, as the list shows it.
inline QString columnText(sqlite3_stmt* row, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(row, column)),
                             sqlite3_column_bytes(row, column));
}

// The rows of the columns in the order given, moved out of them; what is left of the rows not
// given is the caller's to free (the program frees a list's old rows after the list is shown).
inline PlainModel::Columns movedRows(PlainModel::Columns& columns, const std::vector<int>& order)
{
    PlainModel::Columns moved(columns.size());
    for (size_t c = 0; c < columns.size(); ++c) {
        moved[c].reserve(order.size());
        for (const int row : order)
            moved[c].push_back(std::move(columns[c][size_t(row)]));
    }
    return moved;
}

// The rows of the columns in the order given.
inline PlainModel::Columns reordered(const PlainModel::Columns& columns,
                                     const std::vector<int>& order)
{
    PlainModel::Columns sorted(columns.size());
    for (size_t c = 0; c < columns.size(); ++c) {
        sorted[c].reserve(order.size());
        for (const int row : order)
            sorted[c].push_back(columns[c][size_t(row)]);
    }
    return sorted;
}

// The rows ordered by a heading's column as the List Wizard orders them: IDs by their numbers,
// every other column's texts as names collate, rows of equal keys in their order.
inline std::function<PlainModel::Columns(PlainModel::Columns&)> sortedBy(int column)
{
    return [column](PlainModel::Columns& columns) {
        const std::vector<QString>& cells = columns[size_t(column)];
        std::vector<int> order;
        if (column == 0) {
            std::vector<qint64> ids;
            ids.reserve(cells.size());
            for (const QString& id : cells)
                ids.push_back(id.toLongLong());
            order.resize(ids.size());
            std::iota(order.begin(), order.end(), 0);
            std::stable_sort(order.begin(), order.end(),
                             [&ids](int a, int b) { return ids[size_t(a)] < ids[size_t(b)]; });
        } else {
            order = Collation::order(cells);
        }
        // Rows in that order already stay as they are, as the list keeps them.
        if (std::is_sorted(order.begin(), order.end()))
            return std::move(columns);
        return movedRows(columns, order);
    };
}

// Every row of the statement into columns of texts, each cell a text of its own (a value of
// none a null text).
inline PlainModel::Columns readColumns(sqlite3_stmt* statement)
{
    PlainModel::Columns columns(size_t(sqlite3_column_count(statement)));
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (size_t c = 0; c < columns.size(); ++c)
            columns[c].push_back(sqlite3_column_type(statement, int(c)) == SQLITE_NULL
                                     ? QString()
                                     : columnText(statement, int(c)));
    }
    sqlite3_reset(statement);
    return columns;
}

// ---- Waiting for a window painted ------------------------------------------------------------

// Sees the first paint of the watched viewport; the viewport may not exist before the click
// (a window being opened), so it is asked for on every paint.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(std::function<QWidget*()> viewport) : m_viewport(std::move(viewport))
    {
        qApp->installEventFilter(this);
    }
    ~PaintWatch() override { qApp->removeEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!painted && event->type() == QEvent::Paint && watched == m_viewport())
            painted = true;
        return false;
    }

private:
    std::function<QWidget*()> m_viewport;
};

// Lets every queued event and paint run, and the rows a list replaced be freed (the program
// frees them on a worker thread): the state before a click, which a user makes on a window that
// has settled.
inline void settle()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    QThreadPool::globalInstance()->waitForDone();
}

// From `action` to the first paint of the viewport after it; throws when nothing was painted
// within thirty seconds.
inline void toPaint(const std::function<QWidget*()>& viewport, const std::function<void()>& action)
{
    PaintWatch watch(viewport);
    action();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!watch.painted && std::chrono::steady_clock::now() < deadline)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!watch.painted)
        throw std::runtime_error("the list was not painted");
}

// One key of a type-ahead, from the key to the list painted: the field holds `typed` (set
// untimed, as the key before left it), then `key` reaches the window's key handler. The keys
// of the benchmarks: "L", which every last name begins with (the list holds all 50,000), and
// "6" after "Last99", which narrows it to "Last996" (50 students, about a screenful). A pass
// is `keys` keys; the list is shown as a window shows it, whole.
struct TypeAhead {
    QLineEdit* field;
    QAbstractItemView* list;
    std::function<bool(const QString&)> keyDown;
};

inline void showWhole(QAbstractItemView* list)
{
    QWidget* window = list->window();
    const QPoint corner = list->mapTo(window, QPoint(list->width(), list->height()));
    window->resize(window->size().expandedTo(QSize(corner.x(), corner.y())));
    window->show();
    QCoreApplication::processEvents();
}

inline std::function<void()> typeAheadKeys(const TypeAhead& search, const char* typed,
                                           const char* key, int rows, int keys)
{
    showWhole(search.list);
    const QString before = QString::fromUtf8(typed);
    const QString pressed = QString::fromUtf8(key);
    return [=] {
        for (int k = 0; k < keys; ++k) {
            search.field->setText(before);
            untilPainted(search.list, [&] { search.keyDown(pressed); });
        }
        if (search.list->model()->rowCount() != rows)
            throw std::runtime_error("the key did not list the students expected");
    };
}

// A key that lists every student of a district, in a search window `open` makes: at the
// generated data file's size on the store already open, at the large district's on a store
// of its own, in use while the window is made (so that it lists that district) and for each
// pass. The window lives until the process ends.
inline Sides everyStudentKeys(long long students, const std::function<TypeAhead()>& open, int keys)
{
    auto store = students == kStudents ? nullptr : std::make_shared<StoreOn>(largeData());
    const TypeAhead search = open();
    if (store)
        store->use(false);
    Side figure{typeAheadKeys(search, "", "L", int(students), keys)};
    if (store)
        figure = StoreOn::around(store, figure);
    return {figure, {}, {}, double(keys)};
}

} // namespace bench
