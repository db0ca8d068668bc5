// The database server against a local data file: stations commit small transactions (BEGIN,
// INSERT, UPDATE, COMMIT) through platewell-server on 127.0.0.1, beside the same work on a
// local SQLite file in WAL mode with synchronous=FULL, measured in the same run. The server is
// set up as its documentation says: --init, --set-password, --create, then started.

#include "store/NetProtocol.h"
#include "store/ServerClient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kStations = 7;
// The disk's sync time swings with whatever else the machine does, so each run is repeated,
// the repetitions of all runs interleaved, and medians compared.
constexpr int kRepetitions = 5;
const QString kPassword = QStringLiteral("bench secret");

// What one transaction does, as the register's posting does it: a history row and the
// account's balance.
const QString kBegin = QStringLiteral("BEGIN");
const QString kInsert = QStringLiteral("INSERT INTO History (Amount, HistoryID, Trans, "
                                       "TransNumber) VALUES ('-2.50', ?, 'L', ?)");
const QString kUpdate = QStringLiteral("UPDATE Students SET Balance = Balance - 2.5 WHERE ID = ?");
const QString kCommit = QStringLiteral("COMMIT");

// Transactions per second of each repetition, by run name, for the closing comparison.
std::map<std::string, std::vector<double>>& rates()
{
    static std::map<std::string, std::vector<double>> r;
    return r;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QString runStep(const QStringList& arguments, const QByteArray& input = {})
{
    QProcess step;
    step.start(QStringLiteral(PLATEWELL_SERVER_BIN), arguments);
    step.write(input);
    step.closeWriteChannel();
    if (!step.waitForFinished(20000) || step.exitCode() != 0)
        throw std::runtime_error(
            "server step failed: " + arguments.join(QLatin1Char(' ')).toStdString() + ": " +
            step.readAllStandardError().toStdString());
    return QString::fromUtf8(step.readAllStandardOutput());
}

struct Server {
    QTemporaryDir dir;
    QProcess process;
    QString fingerprint;
    quint16 port = 0;

    Server()
    {
        const QString ini = dir.filePath(QStringLiteral("platewell-server.ini"));
        QFile file(ini);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write("[Server]\nListen=127.0.0.1\nPort=0\n") < 0)
            throw std::runtime_error("cannot write the server settings");
        file.close();
        const QStringList config{QStringLiteral("--config"), ini};
        static const QRegularExpression hex(QStringLiteral("([0-9A-F]{2}(:[0-9A-F]{2}){31})"));
        fingerprint =
            hex.match(runStep(config + QStringList{QStringLiteral("--init")})).captured(1);
        runStep(config + QStringList{QStringLiteral("--set-password")}, kPassword.toUtf8() + "\n");
        runStep(config + QStringList{QStringLiteral("--create"), QStringLiteral("QZD2011.kvb")});
        addStudents(dir.filePath(QStringLiteral("data/QZD2011.kvb")));

        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(PLATEWELL_SERVER_BIN), config);
        static const QRegularExpression listening(QStringLiteral("port (\\d+)"));
        QByteArray out;
        const QDeadlineTimer deadline(20000);
        while (port == 0 && !deadline.hasExpired() && process.state() != QProcess::NotRunning) {
            process.waitForReadyRead(100);
            out += process.readAllStandardOutput();
            port = quint16(listening.match(QString::fromUtf8(out)).captured(1).toUInt());
        }
        if (port == 0)
            throw std::runtime_error("the server did not start");
    }
    ~Server()
    {
        process.kill();
        process.waitForFinished(5000);
    }

    std::unique_ptr<ServerClient> client(int station) const
    {
        auto c = std::make_unique<ServerClient>();
        c->host = QStringLiteral("127.0.0.1");
        c->port = port;
        c->database = QStringLiteral("QZD2011.kvb");
        c->user = NetProtocol::userName();
        c->password = kPassword;
        c->fingerprint = fingerprint;
        c->station = QStringLiteral("bench %1").arg(station);
        if (!c->connect())
            throw std::runtime_error(c->errorMessage().toStdString());
        return c;
    }

    // One account per station.
    static void addStudents(const QString& path)
    {
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        for (int id = 1; id <= kStations; ++id) {
            const std::string sql = "INSERT INTO Students (ID, First, Last, Balance, Status) "
                                    "VALUES (" +
                                    std::to_string(id) + ", 'First', 'Last', 100, 'P')";
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        }
        sqlite3_close(db);
    }
};

Server& server()
{
    static Server s;
    return s;
}

// The stations' connections, made once: logging in takes a deliberately slow password
// check, which has no place in the measured runs.
ServerClient& station(int number)
{
    static std::vector<std::unique_ptr<ServerClient>> clients = [] {
        std::vector<std::unique_ptr<ServerClient>> made;
        for (int s = 1; s <= kStations; ++s)
            made.push_back(server().client(s));
        return made;
    }();
    return *clients.at(size_t(number - 1));
}

void report(benchmark::State& state)
{
    state.counters["tx/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Each thread is one station with its own connection to the server.
void BM_ServerStations(benchmark::State& state)
{
    const int number = int(state.thread_index()) + 1;
    ServerClient& c = station(number);
    static std::atomic<qint64> next{0};
    for (auto _ : state) {
        const qint64 entry = ++next;
        const bool ok = c.execute(kBegin) && c.execute(kInsert, {number, entry}) &&
                        c.execute(kUpdate, {number}) && c.execute(kCommit);
        if (!ok) {
            state.SkipWithError(c.errorMessage().toStdString().c_str());
            break;
        }
    }
    report(state);
}
BENCHMARK(BM_ServerStations)
    ->Threads(1)
    ->Threads(2)
    ->Threads(3)
    ->Threads(kStations)
    ->UseRealTime()
    ->MinTime(1.0)
    ->Repetitions(kRepetitions);

// One statement that touches no table: the round trip alone.
void BM_ServerRoundTrip(benchmark::State& state)
{
    ServerClient& c = station(1);
    for (auto _ : state) {
        if (!c.execute(QStringLiteral("SELECT 1"))) {
            state.SkipWithError(c.errorMessage().toStdString().c_str());
            break;
        }
    }
}
BENCHMARK(BM_ServerRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same transactions on a local file, with prepared statements.
void BM_RawSqliteLocal(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("QZD2011.kvb"));
    QFile::copy(server().dir.filePath(QStringLiteral("data/QZD2011.kvb")), path);
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    sqlite3_stmt* statements[4] = {};
    const QString texts[4] = {kBegin, kInsert, kUpdate, kCommit};
    for (int i = 0; i < 4; ++i)
        sqlite3_prepare_v2(db, texts[i].toUtf8().constData(), -1, &statements[i], nullptr);
    sqlite3_int64 number = 0;
    for (auto _ : state) {
        ++number;
        sqlite3_bind_int64(statements[1], 1, 1);
        sqlite3_bind_int64(statements[1], 2, number);
        sqlite3_bind_int64(statements[2], 1, 1);
        for (sqlite3_stmt* s : statements) {
            if (sqlite3_step(s) != SQLITE_DONE) {
                state.SkipWithError(sqlite3_errmsg(db));
                break;
            }
            sqlite3_reset(s);
        }
    }
    for (sqlite3_stmt* s : statements)
        sqlite3_finalize(s);
    sqlite3_close(db);
    report(state);
}
BENCHMARK(BM_RawSqliteLocal)->UseRealTime()->MinTime(1.0)->Repetitions(kRepetitions);

// Remembers each run's rate for the comparison printed at the end.
class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const auto it = run.counters.find("tx/s");
            if (it != run.counters.end() && run.run_type == Run::RT_Iteration)
                rates()[run.run_name.str()].push_back(it->second.value);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // Repetitions of the runs in random order, so a slow spell of the disk hits all alike.
    std::vector<char*> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    try {
        station(1);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    double local = 0;
    for (const auto& [name, values] : rates()) {
        if (name.rfind("BM_RawSqliteLocal", 0) == 0)
            local = median(values);
    }
    for (const auto& [name, values] : rates()) {
        if (local > 0 && name.rfind("BM_ServerStations", 0) == 0)
            std::printf("%s: median %.0f transactions/s, %.2f x the local file's %.0f\n",
                        name.c_str(), median(values), median(values) / local, local);
    }
    return 0;
}
