#pragma once

// What the benchmarks share: a responder for a run with no one at the screen, and raw SQLite
// calls for the generated data files and the baselines.

#include "app/App.h"
#include "common/Paths.h"
#include "common/Prompt.h"
#include "store/KVB.h"
#include "store/Schema.h"

#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace bench {

// Prompts have no one to answer them here: messages are counted, questions continue.
class SilentResponder : public Prompt::Responder {
public:
    int messages = 0;
    void message(const QString& text, Prompt::Icon) override
    {
        // The end of a run says it posted; anything else is worth seeing once or twice.
        if (text.startsWith(QStringLiteral("The Meal Report was posted successfully")))
            return;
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
    int runModal(QDialog*) override { return 0; }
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

// A benchmark program's run: its data made first (what says what is being made), then the
// benchmarks chosen on the command line. The program's Qt application object exists already.
template <class Make> int run(int argc, char** argv, const char* what, Make make)
{
    benchmark::Initialize(&argc, argv);
    try {
        std::fprintf(stderr, "generating %s...\n", what);
        make();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    installApp(nullptr);
    Prompt::install(nullptr);
    return 0;
}

} // namespace bench
