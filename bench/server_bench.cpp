// The database server against a local data file: stations commit small transactions (BEGIN,
// INSERT, UPDATE, COMMIT) through platewell-server on 127.0.0.1, beside the same work on a
// local SQLite file in WAL mode with synchronous=FULL, measured in the same run. A station
// sends the three statements whose outcome it does not read ahead of its COMMIT, so that a
// transaction is one exchange, and waits for the COMMIT's answer, which the server gives once
// the commit is on disk. The server is set up as its documentation says: --init,
// --set-password, --create, then started.
//
// A commit waits for the disk, whose sync time swings with whatever else the machine does, so
// the two are measured in short alternating slices and compared slice by slice. A table of
// figure, bound and ratio closes the run, with the most one station could reach over this
// machine's loopback: the local file's transaction plus a bare TCP round trip, and the share a
// bare server reaches that runs the local file's transaction between request and answer.

#include "Interleaved.h"

#include "store/NetProtocol.h"
#include "store/ServerClient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <exception>
#include <functional>
#include <arpa/inet.h>
#include <csignal>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kStations = 7;
// The share of the local file's rate the server is to reach: with one station, which waits for
// each of its commits, and with seven, whose commits share the server's syncs.
constexpr double kOneStationGoal = 0.75;
constexpr double kStationsGoal = 1.0;
constexpr int kSliceMs = 250;
constexpr int kSlices = 12;
const QString kPassword = QStringLiteral("bench secret");

// What one transaction does, as the register's posting does it: a history row and the
// account's balance.
const QString kBegin = QStringLiteral("BEGIN");
const QString kInsert = QStringLiteral("INSERT INTO History (Amount, HistoryID, Trans, "
                                       "TransNumber) VALUES ('-2.50', ?, 'L', ?)");
const QString kUpdate = QStringLiteral("UPDATE Students SET Balance = Balance - 2.5 WHERE ID = ?");
const QString kCommit = QStringLiteral("COMMIT");

// CPU seconds: of the calling thread, of this whole process, and of another process.
double threadCpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double processCpu()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

double processCpu(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // After the command name in brackets: utime and stime are the 12th and 13th fields.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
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
            // Every station connects from this computer.
            file.write("[Server]\nListen=127.0.0.1\nPort=0\nMaxSessionsPerAddress=100\n") < 0)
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
        // Ends with the benchmark, however that ends.
        process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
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

// The same transactions on a local file, with prepared statements.
class LocalFile {
public:
    LocalFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("QZD2011.kvb"));
        QFile::copy(server().dir.filePath(QStringLiteral("data/QZD2011.kvb")), path);
        sqlite3_open(path.toUtf8().constData(), &m_db);
        sqlite3_exec(m_db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_exec(m_db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        const QString texts[4] = {kBegin, kInsert, kUpdate, kCommit};
        for (int i = 0; i < 4; ++i)
            sqlite3_prepare_v2(m_db, texts[i].toUtf8().constData(), -1, &m_statements[i], nullptr);
    }
    ~LocalFile()
    {
        for (sqlite3_stmt* s : m_statements)
            sqlite3_finalize(s);
        sqlite3_close(m_db);
    }

    // Transactions committed within the time.
    qint64 runFor(int ms)
    {
        const double cpuBefore = threadCpu();
        qint64 done = 0;
        for (const QDeadlineTimer deadline(ms); !deadline.hasExpired(); ++done)
            transaction();
        cpu += threadCpu() - cpuBefore;
        return done;
    }

    // One transaction, committed.
    void transaction()
    {
        ++m_number;
        sqlite3_bind_int64(m_statements[1], 1, 1);
        sqlite3_bind_int64(m_statements[1], 2, m_number);
        sqlite3_bind_int64(m_statements[2], 1, 1);
        for (sqlite3_stmt* s : m_statements) {
            if (sqlite3_step(s) != SQLITE_DONE)
                throw std::runtime_error(sqlite3_errmsg(m_db));
            sqlite3_reset(s);
        }
    }

    double cpu = 0; // CPU seconds spent in runFor

private:
    QTemporaryDir m_dir;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statements[4] = {};
    sqlite3_int64 m_number = 0;
};

// How long each transaction took, in microseconds, as a station saw it.
struct TransactionTimes {
    std::mutex mutex;
    std::vector<double> all;
};

// Transactions the stations committed within the time, each on a thread of its own.
qint64 stationsFor(int stations, int ms, TransactionTimes& times)
{
    static std::atomic<qint64> next{0};
    std::atomic<qint64> done{0};
    std::atomic<bool> failed{false};
    const QDeadlineTimer deadline(ms);
    std::vector<std::thread> threads;
    for (int s = 1; s <= stations; ++s) {
        threads.emplace_back([&, s] {
            ServerClient& c = station(s);
            QElapsedTimer clock;
            std::vector<double> took;
            while (!deadline.hasExpired() && !failed) {
                const qint64 entry = ++next;
                clock.start();
                c.send(kBegin);
                c.send(kInsert, {s, entry});
                c.send(kUpdate, {s});
                if (!c.execute(kCommit)) {
                    std::fprintf(stderr, "station %d: %s\n", s, qPrintable(c.errorMessage()));
                    failed = true;
                    break;
                }
                took.push_back(double(clock.nsecsElapsed()) / 1000.0);
                ++done;
            }
            std::lock_guard lock(times.mutex);
            times.all.insert(times.all.end(), took.begin(), took.end());
        });
    }
    for (auto& t : threads)
        t.join();
    if (failed)
        throw std::runtime_error("a station failed");
    return done;
}

// What the closing table shows of each run: its rate, its bound's, and the share it reaches.
struct Row {
    std::string name;
    double serverRate = 0;
    double localRate = 0;
    double share = 0; // median of the slices' shares
    double goal = 0;
};
std::vector<Row>& rows()
{
    static std::vector<Row> all;
    return all;
}

// The local file's transaction at one station, in microseconds, for the closing lines.
double& oneStationLocalUs()
{
    static double us = 0;
    return us;
}

// Exchanges of a request and an answer of the exchange's sizes between two threads over TCP on
// 127.0.0.1, each waiting in poll() as the station and the server do, with no TLS: the answering
// thread runs work before each answer. They go on until there have been count or the time is
// up; answers how long each took, in microseconds, as the asking thread saw it.
std::vector<double> loopbackExchanges(int count, int ms, const std::function<void()>& work)
{
    constexpr size_t kRequest = 420;
    constexpr size_t kAnswer = 60;
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    const auto prepare = [](int fd) {
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    };
    // Takes exactly size bytes, waiting in poll() whenever none have come.
    const auto take = [](int fd, size_t size) {
        char bytes[kRequest];
        for (size_t got = 0; got < size;) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0)
                return false;
            const ssize_t n = ::recv(fd, bytes, size - got, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
                return false;
            got += size_t(std::max<ssize_t>(0, n));
        }
        return true;
    };
    std::exception_ptr failure;
    std::thread answering([&] {
        const int fd = ::accept(listener, nullptr, nullptr);
        prepare(fd);
        const char answer[kAnswer] = {};
        try {
            while (take(fd, kRequest)) {
                if (work)
                    work();
                ::send(fd, answer, sizeof answer, MSG_NOSIGNAL);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        ::close(fd);
    });
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    prepare(fd);
    std::vector<double> took;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) {
        const char request[kRequest] = {};
        QElapsedTimer clock;
        for (const QDeadlineTimer deadline(ms);
             int(took.size()) < count && !deadline.hasExpired();) {
            clock.start();
            if (::send(fd, request, sizeof request, MSG_NOSIGNAL) != ssize_t(sizeof request) ||
                !take(fd, kAnswer))
                break;
            took.push_back(double(clock.nsecsElapsed()) / 1000.0);
        }
    }
    ::close(fd);
    answering.join();
    ::close(listener);
    if (failure)
        std::rethrow_exception(failure);
    return took;
}

// What the network itself costs: the median round trip with no work between. One station's
// commit through any server costs at least the local file's transaction plus this.
double bareTcpRoundTripUs()
{
    return median(loopbackExchanges(5000, 10000, {}));
}

// The fastest server there could be on this machine: a thread that takes each request and runs
// the local file's own transaction before it answers, with no TLS, no decoding and no session,
// against the local file alone, slice by slice. Unlike the sum of the local transaction and a
// bare round trip, it also counts what a commit made between a request and its answer costs
// the machine besides the two: each end wakes after waiting through the sync, not after a few
// microseconds. Answers the median share per slice; sets the median transaction as its
// station saw it.
double bareServerShare(double& transactionUs)
{
    LocalFile local;
    std::vector<double> shares;
    std::vector<double> all;
    for (int slice = 0; slice < kSlices; ++slice) {
        const qint64 alone = local.runFor(kSliceMs);
        const std::vector<double> took =
            loopbackExchanges(INT_MAX, kSliceMs, [&local] { local.transaction(); });
        all.insert(all.end(), took.begin(), took.end());
        shares.push_back(double(took.size()) / double(std::max<qint64>(1, alone)));
    }
    transactionUs = median(all);
    return median(shares);
}

// Stations through the server against one connection to a local file, slice by slice.
void BM_ServerAgainstLocalFile(benchmark::State& state)
{
    const int stations = int(state.range(0));
    LocalFile local;
    std::vector<double> shares;
    qint64 serverDone = 0;
    qint64 localDone = 0;
    // The slices as the table of every program's pairs takes them: the time of a transaction
    // through the server and on the local file in each slice.
    bench::Result result;
    result.program = bench::programName();
    result.caption = std::to_string(stations) + (stations == 1 ? " station" : " stations") +
                     " committing through the server";
    result.goal = 1 / (stations == 1 ? kOneStationGoal : kStationsGoal);
    TransactionTimes times;
    double serverCpu = 0;
    double stationsCpu = 0;
    for (auto _ : state) {
        for (int slice = 0; slice < kSlices; ++slice) {
            const qint64 l = local.runFor(kSliceMs);
            const double serverBefore = processCpu(server().process.processId());
            const double stationsBefore = processCpu();
            const qint64 s = stationsFor(stations, kSliceMs, times);
            serverCpu += processCpu(server().process.processId()) - serverBefore;
            stationsCpu += processCpu() - stationsBefore;
            localDone += l;
            serverDone += s;
            shares.push_back(double(s) / double(std::max<qint64>(1, l)));
            result.figure.push_back(double(kSliceMs) / double(std::max<qint64>(1, s)));
            result.bound.push_back(double(kSliceMs) / double(std::max<qint64>(1, l)));
        }
    }
    result.figureCpu = {1e3 * (serverCpu + stationsCpu) / double(std::max<qint64>(1, serverDone))};
    result.boundCpu = {1e3 * local.cpu / double(std::max<qint64>(1, localDone))};
    bench::results().push_back(result);
    const double seconds = double(kSlices * kSliceMs) / 1000.0;
    state.counters["server tx/s"] = double(serverDone) / seconds;
    state.counters["local tx/s"] = double(localDone) / seconds;
    state.counters["share"] = median(shares);
    std::printf("%d station(s): %.0f transactions/s through the server, %.0f on the local file; "
                "median share per slice %.2f\n",
                stations, double(serverDone) / seconds, double(localDone) / seconds,
                median(shares));
    // Where a transaction's time goes, and what it costs the processors on each side.
    std::printf("  median transaction as a station sees it: %.0f us; on the local file %.0f us\n",
                median(times.all), 1e6 * seconds / double(std::max<qint64>(1, localDone)));
    std::printf("  CPU per transaction, us: server %.0f + stations %.0f; local file %.0f\n",
                1e6 * serverCpu / double(std::max<qint64>(1, serverDone)),
                1e6 * stationsCpu / double(std::max<qint64>(1, serverDone)),
                1e6 * local.cpu / double(std::max<qint64>(1, localDone)));
    if (stations == 1)
        oneStationLocalUs() = 1e6 * seconds / double(std::max<qint64>(1, localDone));
    rows().push_back({std::to_string(stations) + (stations == 1 ? " station" : " stations"),
                      double(serverDone) / seconds, double(localDone) / seconds, median(shares),
                      stations == 1 ? kOneStationGoal : kStationsGoal});
}
BENCHMARK(BM_ServerAgainstLocalFile)
    ->Arg(1)
    ->Arg(kStations)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    bench::takeArguments(argc, argv);
    benchmark::Initialize(&argc, argv);
    try {
        station(1);
        benchmark::RunSpecifiedBenchmarks();
        // Figure, bound and ratio; the ratio is the median of the slices' shares, since the
        // two alternate slice by slice.
        std::printf("\n%-22s %16s %16s %7s %6s  %s\n", "server, small commits", "figure tx/s",
                    "bound tx/s", "ratio", "goal", "met");
        for (const Row& row : rows())
            std::printf("%-22s %16.0f %16.0f %7.2f %6.2f  %s\n", row.name.c_str(), row.serverRate,
                        row.localRate, row.share, row.goal, row.share >= row.goal ? "yes" : "no");
        // The most one station can reach over this machine's loopback, whatever the server.
        const double local = oneStationLocalUs();
        const double network = bareTcpRoundTripUs();
        if (local > 0)
            std::printf("one station at best: the local file's %.0f us + a bare TCP round trip "
                        "of %.0f us = %.2f of its rate\n",
                        local, network, local / (local + network));
        double bareUs = 0;
        const double bare = bareServerShare(bareUs);
        std::printf("a bare server running the local file's transaction between request and "
                    "answer (no TLS, no decoding): %.0f us a transaction, median share per "
                    "slice %.2f\n",
                    bareUs, bare);
        bench::appendRows(bench::results());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
