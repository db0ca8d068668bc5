// The database server beside a local data file, each through the program's own code. One
// station: the register's scan handled by an offscreen register (the window's own code, from
// the entry field to the screen) on a store connected to platewell-server on 127.0.0.1, beside
// the same scan on the program's local data file, which syncs each commit to its disk (SQLite's
// rollback journal with full syncs, as the program opens it). Seven stations: each scans on a
// thread of its own through the program's client, sending a scan's statements as the register
// sends them, beside raw SQLite doing the same statements on seven connections with the
// server's own group commit. The server is set up as its documentation says (--init,
// --set-password, the district's data file put in its data folder) and started. Each pair runs
// interleaved in one process (Interleaved.h); the closing lines say where one station's scan
// goes, exchange by exchange, and what a bare round trip over this machine's loopback costs.

#include "BenchData.h"
#include "LunchRegister.h"

#include "common/Dates.h"
#include "common/RegisterControls.h"
#include "common/SortableListbox.h"
#include "register/Lunch.h"
#include "store/NetProtocol.h"
#include "store/ServerClient.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QUuid>

#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <exception>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <thread>

using namespace bench;

namespace {

constexpr int kStations = 7;
constexpr int kQueued = 500;             // entries waiting when the register opens
constexpr int kScans = 34;               // one station's pass
constexpr int kStationScans = 40;        // each of the seven stations' pass
constexpr double kOneStationGoal = 0.75; // of the local file's rate
constexpr double kStationsGoal = 0.7;    // of raw SQLite's group commit
const QString kPassword = QStringLiteral("bench secret");
const QString kDatabase = QStringLiteral("QZD2011.kvb");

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

// The server on 127.0.0.1 with a copy of the district's data file as its database.
struct Server {
    QTemporaryDir dir;
    QProcess process;
    QString fingerprint;
    quint16 port = 0;

    explicit Server(const QString& dataFile)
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
        if (!QFile::copy(dataFile, databasePath()))
            throw std::runtime_error("cannot put the data file in the server's data folder");
        QFile::setPermissions(databasePath(), QFile::ReadOwner | QFile::WriteOwner);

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

    // Processor milliseconds the server has spent.
    double cpuMs() const
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(process.processId()));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        // After the command name in brackets: utime and stime are the 12th and 13th fields.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 13)
            return 0;
        return 1000.0 * double(fields[11].toLongLong() + fields[12].toLongLong()) /
               double(sysconf(_SC_CLK_TCK));
    }

    QString databasePath() const { return dir.filePath(QStringLiteral("data/") + kDatabase); }

    std::unique_ptr<ServerClient> client(const QString& station) const
    {
        auto c = std::make_unique<ServerClient>();
        c->host = QStringLiteral("127.0.0.1");
        c->port = port;
        c->database = kDatabase;
        c->user = NetProtocol::userName();
        c->password = kPassword;
        c->fingerprint = fingerprint;
        c->station = station;
        if (!c->connect())
            throw std::runtime_error(c->errorMessage().toStdString());
        return c;
    }
};

// Where a store works: the program's local data file as it keeps it (SQLite's rollback
// journal, every commit synced), the same file in WAL mode with every commit synced (the
// quickest a local file is with every commit on its disk), or the server.
enum class Where { File, WalFile, Server };

// The district: 50,000 students (the first 10,000 in families of two), none of whom a scan
// here reaches through a family, and the queue the register opens on; a store of the program on
// each local copy and one on the server's.
struct District {
    BenchFolder folder;
    std::unique_ptr<Server> server;
    std::unique_ptr<KVB> stores[3]; // each but the one in App() at the moment
    Where inApp = Where::File;

    District()
    {
        generateData(folder.path, kStudents, 0, kFamilies);
        {
            RawDb db(folder.path);
            queuePending(db, kQueued);
        }
        server = std::make_unique<Server>(folder.path);
        const QString wal = folder.dir.filePath(QStringLiteral("Wal.kvb"));
        if (!QFile::copy(folder.path, wal))
            throw std::runtime_error("cannot copy the data file");
        {
            // The mode stays with the file: the program opens it so.
            RawDb db(wal);
            exec(db, "PRAGMA journal_mode=WAL");
        }
        folder.openStore([](class App& app) {
            for (int row = 0; row <= 9; ++row)
                app.RatesLunch[size_t(row)] = QString::number(0.25 * row + 0.40, 'f', 2);
        });
        {
            const StoreOn walStore(wal);
            stores[int(Where::WalFile)] = std::move(App().RDB);
            App().RDB = std::make_unique<KVB>();
        }
        // The station's store as start-up makes it on a server: its connection, told that
        // statements run in autocommit.
        stores[int(Where::Server)] = std::make_unique<KVB>();
        std::unique_ptr<ServerClient> client = server->client(QStringLiteral("bench register"));
        client->execute(QStringLiteral("SET AUTOCOMMIT TO ON;"));
        stores[int(Where::Server)]->RBData = std::move(client);
    }

    // The application works on the store of that place from now on.
    void use(Where where)
    {
        if (where == inApp)
            return;
        std::swap(App().RDB, stores[int(inApp)]);
        std::swap(App().RDB, stores[int(where)]);
        inApp = where;
        App().postgres = where == Where::Server;
    }
};

District& district()
{
    static District d;
    return d;
}

// ---- One station: the register's scan ----------------------------------------------------------

// What the queue holds: its entries and the sum of their running numbers.
std::pair<qint64, qint64> queueOf(DbConnection& db)
{
    const auto rows = db.select(QStringLiteral("SELECT count(*), total(TransNumber) FROM Meal"));
    if (!rows)
        throw std::runtime_error("the queue could not be read");
    return {rows->field(0).toLongLong(), rows->field(1).toLongLong()};
}

// Each scan is a new student of no family, as in posting_bench: the look-up and its day
// counter, the commit of the student before (one pending row, listed at the top and backed
// up), the account shown and counted, the warnings with the projected balance. The figure is
// the register on the server's store; its bound the same register on a local data file, whose
// every commit is on its disk before the scan ends, as the server's are.
Sides oneStation(Where local)
{
    District& d = district();
    const auto opened = [&d](Where where) {
        d.use(where);
        auto lunch = openLunchRegister();
        const auto [queued, numbers] = queueOf(*App().RDB->RBData);
        if (lunch->BufferList->ListCount() != queued)
            throw std::runtime_error("a register did not list the queue");
        return std::pair{lunch, std::pair{queued, numbers}};
    };
    const auto [remote, serverBefore] = opened(Where::Server);
    const auto [onFile, fileBefore] = opened(local);
    d.use(Where::File);
    const auto scanning = [](std::shared_ptr<Lunch> lunch) {
        auto next = std::make_shared<int>(2 * kFamilies);
        return [lunch, next] {
            for (int i = 0; i < kScans; ++i) {
                *next = *next >= kStudents ? 2 * kFamilies + 1 : *next + 1;
                lunch->EnterID->setText(QString::number(*next));
                lunch->ProcessIDField();
            }
        };
    };
    Side figure{scanning(remote), [&d] { d.use(Where::Server); }, [&d] { d.use(Where::File); },
                [&d] { return d.server->cpuMs(); }};
    Side bound{scanning(onFile), [&d, local] { d.use(local); }, [&d] { d.use(Where::File); }};
    Sides sides{figure, bound, {}, kScans};
    // Both registers stored the same entries, each once.
    sides.same = [remote, onFile, &d, local, serverBefore, fileBefore]() -> std::string {
        d.use(Where::Server);
        const auto onServer = queueOf(*App().RDB->RBData);
        d.use(local);
        const auto inFile = queueOf(*App().RDB->RBData);
        d.use(Where::File);
        const qint64 serverAdded = onServer.first - serverBefore.first;
        const qint64 fileAdded = inFile.first - fileBefore.first;
        if (serverAdded != fileAdded ||
            onServer.second - serverBefore.second != inFile.second - fileBefore.second)
            return "the server stored " + std::to_string(serverAdded) + " entries, the file " +
                   std::to_string(fileAdded);
        return {};
    };
    return sides;
}

// Passes that sync the disk twice a scan, on a disk and processors other work shares: each
// side's passes vary by a third or more within a run, as much as the figure's distance to its
// goal, and the machine changes from one second to the next. So the two sides alternate every
// few dozen scans and the verdict stands on the median of many rounds.
constexpr int kScanRounds = 121;
[[maybe_unused]] const bool oneStationPairs =
    pair({"ServerScan/data_file", "register scan, server against the data file", 0,
          [] { return oneStation(Where::File); }, 1 / kOneStationGoal, 1, kScanRounds}) &&
    pair({"ServerScan/wal_file", "register scan, server against a WAL file", 0,
          [] { return oneStation(Where::WalFile); }, 1 / kOneStationGoal, 1, kScanRounds});

// ---- Seven stations scanning at once ----------------------------------------------------------

// The statements of one scan as the register sends them: the account's look-up, then its day
// counter, the entry of the student before in a savepoint of its own and the scanned student's
// pending sums, in one exchange (KVB::GetSingleLunch, Lunch::Flush with KVB::AddMealRecord,
// KVB::PendingFor).
const QString kAccount = QStringLiteral(
    "SELECT rowid, ID, Ala_Carte, Balance, Breakfasts, Extra, First, Last, "
    "Last_Transaction_Date, Lunches, Milks, Snacks, Status, Track, Block_Activity, Note, "
    "FamilyID FROM Students WHERE ID = ?");
const QString kCounter = QStringLiteral("UPDATE Students SET Extra = ? WHERE rowid = ?");
const QString kEntry = QStringLiteral(
    "INSERT INTO Meal (MealType, MealAmt, MealID, MealName, MealTrans, MealDate, TransNumber, "
    "AlaCarte, EntryKey) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (EntryKey) DO NOTHING");
const QString kPending = KVB::PendingFor(QStringLiteral("0")).sql;
// The stations' entries are dated apart from the register's.
const QString kEntryDate = QStringLiteral("2022-04-07 11:45:00");

// The students a station scans: a range of its own, so that no two stations write one account.
int stationStudent(int station, int scan)
{
    const int each = (kStudents - 2 * kFamilies) / kStations;
    return 2 * kFamilies + 1 + (station - 1) * each + scan % each;
}

// One station, its connection made once (logging in takes a deliberately slow password check,
// which has no place in the measured runs).
struct Station {
    std::unique_ptr<ServerClient> client;
    int number = 0;
    int scans = 0;
    qint64 entries = 0;
    QString before; // the student whose entry the next scan commits
    QString beforeName;
    // The time of each of its scans' two exchanges while all seven scan, in microseconds.
    std::vector<double> steps[2];

    // One scan, as the register sends it; false when a statement failed. With `took`, the time
    // of each of its two exchanges, in microseconds: the look-up, then the counter, the entry
    // and the pending sums.
    bool scan(double* took = nullptr)
    {
        ServerClient& c = *client;
        QElapsedTimer clock;
        clock.start();
        const auto lap = [&](int step) {
            if (took)
                took[step] = double(clock.nsecsElapsed()) / 1000.0;
            clock.start();
        };
        const QString id = QString::number(stationStudent(number, scans++));
        const auto account = c.select(kAccount, {id});
        if (!account || account->rowCount() != 1)
            return false;
        lap(0);
        // The counter as the register makes it (the day, then the meals counted that day),
        // sent ahead with the entry on screen when there is one, as the register sends it.
        const QVariantList counter{QStringLiteral("7:::%1:").arg(scans), account->field(0)};
        if (before.isEmpty()) {
            // The first of a line: no entry to carry the counter.
            if (!c.execute(kCounter, counter))
                return false;
        } else {
            c.send(kCounter, counter);
            c.savepoint(QStringLiteral("RegisterEntry"), DbConnection::Sent::Ahead);
            c.send(kEntry,
                   {QStringLiteral("L"), QStringLiteral("Meal"), before, beforeName, 1, kEntryDate,
                    ++entries, QString(), QUuid::createUuid().toString(QUuid::WithoutBraces)});
            c.releaseSavepoint(QStringLiteral("RegisterEntry"), DbConnection::Sent::Ahead);
        }
        before = id;
        beforeName = account->text(QStringLiteral("Last"));
        const bool read = c.select(kPending, {id}) != nullptr;
        lap(1);
        return read;
    }
};

std::vector<Station>& stations()
{
    static std::vector<Station> all = [] {
        std::vector<Station> made(kStations);
        for (int s = 0; s < kStations; ++s) {
            made[size_t(s)].client = district().server->client(QStringLiteral("bench %1").arg(s));
            made[size_t(s)].number = s + 1;
        }
        return made;
    }();
    return all;
}

// The stations' rows in a file: the entries and the sum of their running numbers.
std::string entriesOf(sqlite3* db)
{
    Statement count(db, "SELECT count(*), total(TransNumber) FROM Meal WHERE MealDate = "
                        "'2022-04-07 11:45:00'");
    count.step();
    return std::to_string(sqlite3_column_int64(count.get(), 0)) + "/" +
           std::to_string(sqlite3_column_double(count.get(), 1));
}

// Raw SQLite's group commit, the floor of seven stations' scans on one machine: seven
// connections to one file in WAL mode, whose commits are written to the log without a sync of
// their own and made durable by one sync of the log for every commit written while the last
// sync ran (the first to wait syncs for all), each scan waiting for its commits to be on disk
// before it goes on, as a station waits for the server's answer, and its look-up for the other
// connections' commits it may show, as the server holds a read's answer. Writers take turns under one
// lock, woken as soon as it is free, as the server's sessions do; reads run beside them. It
// runs the scan's own statements, prepared once, with no network, no TLS and no decoding, so
// that nothing a server could spare is in it, and nothing it skips is work a scan must do.
class GroupCommit {
public:
    explicit GroupCommit(const QString& path)
    {
        QFile::remove(m_path = path);
        QFile::copy(district().folder.path, m_path);
        for (int s = 0; s < kStations; ++s)
            m_connections.push_back(std::make_unique<Connection>(m_path));
    }

    // Each station's scans, at once.
    void pass()
    {
        std::vector<std::thread> threads;
        std::exception_ptr failure;
        std::mutex failed;
        for (int s = 0; s < kStations; ++s) {
            threads.emplace_back([this, s, &failure, &failed] {
                try {
                    for (int i = 0; i < kStationScans; ++i)
                        scan(*m_connections[size_t(s)], s + 1);
                } catch (...) {
                    std::lock_guard lock(failed);
                    failure = std::current_exception();
                }
            });
        }
        for (std::thread& t : threads)
            t.join();
        if (failure)
            std::rethrow_exception(failure);
    }

    std::string entries()
    {
        RawDb db(m_path);
        return entriesOf(db);
    }

private:
    struct Connection {
        explicit Connection(const QString& path)
            : db(path), account(db, kAccount.toUtf8().constData()),
              counter(db, kCounter.toUtf8().constData()), begin(db, "SAVEPOINT RegisterEntry"),
              entry(db, kEntry.toUtf8().constData()), release(db, "RELEASE RegisterEntry"),
              pending(db, kPending.toUtf8().constData())
        {
            exec(db, "PRAGMA journal_mode=WAL");
            exec(db, "PRAGMA synchronous=NORMAL");
            // A reader can find the log being started afresh by another connection's
            // checkpoint, and waits its turn then, as the server's sessions wait for theirs,
            // instead of failing the pass with "database is locked".
            sqlite3_busy_timeout(db, 5000);
        }
        RawDb db;
        Statement account, counter, begin, entry, release, pending;
        int scans = 0;
        sqlite3_int64 entries = 0;
        std::string before, beforeName;
    };

    void scan(Connection& c, int station)
    {
        const std::string id = std::to_string(stationStudent(station, c.scans++));
        // The look-up may show any commit begun before it, and is not shown before those are on
        // disk, as the server answers it: a cashier never sees an entry a crash could take back.
        const quint64 seen = m_begun.load();
        c.account.bind(1, id);
        if (c.account.step() != SQLITE_ROW)
            throw std::runtime_error("no such account");
        const sqlite3_int64 rowid = sqlite3_column_int64(c.account.get(), 0);
        for (int column = 1; column < 17; ++column)
            benchmark::DoNotOptimize(sqlite3_column_text(c.account.get(), column));
        const std::string name =
            reinterpret_cast<const char*>(sqlite3_column_text(c.account.get(), 7));
        sqlite3_reset(c.account.get());
        waitDurable(c, seen);
        quint64 mine = 0;
        {
            std::lock_guard writing(m_writeLock);
            ++m_begun;
            c.counter.bind(1, "7:::" + std::to_string(c.scans) + ":").bind(2, rowid).run();
            if (!c.before.empty()) {
                c.begin.run();
                c.entry.bind(1, "L")
                    .bind(2, "Meal")
                    .bind(3, c.before)
                    .bind(4, c.beforeName)
                    .bind(5, sqlite3_int64(1))
                    .bind(6, kEntryDate.toStdString())
                    .bind(7, ++c.entries)
                    .bind(8, "")
                    .bind(9, QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString())
                    .run();
                c.release.run();
            }
            std::lock_guard lock(m_mutex);
            mine = ++m_written;
            // A look-up that may show this commit waits for it to be written before a sync.
            if (!m_syncing)
                m_changed.notify_one();
        }
        // The sums are read after the commit, and their answer waits for its sync, as the
        // server answers them.
        c.before = id;
        c.beforeName = name;
        c.pending.bind(1, id);
        while (c.pending.step() == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_int64(c.pending.get(), 4));
        sqlite3_reset(c.pending.get());
        waitDurable(c, mine);
    }

    // Until the commits numbered up to `mine` are on disk; syncs the log for everyone written
    // when no other sync runs, as the server's sessions do.
    void waitDurable(Connection& c, quint64 mine)
    {
        std::unique_lock lock(m_mutex);
        while (m_durable < mine) {
            // Another connection syncs, or the commit waited for is still being written.
            if (m_syncing || m_written == m_durable) {
                m_changed.wait(lock);
                continue;
            }
            m_syncing = true;
            const quint64 covered = m_written;
            lock.unlock();
            sqlite3_file* log = nullptr;
            if (sqlite3_file_control(c.db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) !=
                    SQLITE_OK ||
                !log || !log->pMethods || log->pMethods->xSync(log, SQLITE_SYNC_NORMAL) != 0)
                throw std::runtime_error("the log could not be synced");
            lock.lock();
            m_syncing = false;
            m_durable = covered;
            m_changed.notify_all();
        }
    }

    QString m_path;
    std::vector<std::unique_ptr<Connection>> m_connections;
    std::mutex m_writeLock;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::atomic<quint64> m_begun = 0; // under m_writeLock, read without it
    quint64 m_written = 0;
    quint64 m_durable = 0;
    bool m_syncing = false;
};

Sides sevenStations()
{
    stations();
    auto raw = std::make_shared<GroupCommit>(district().folder.dir.filePath("GroupCommit.kvb"));
    Side figure{[] {
        std::vector<std::thread> threads;
        std::atomic<bool> failed{false};
        for (Station& station : stations()) {
            threads.emplace_back([&station, &failed] {
                for (int i = 0; i < kStationScans && !failed; ++i) {
                    double took[2] = {};
                    const bool scanned = station.scan(took);
                    station.steps[0].push_back(took[0]);
                    station.steps[1].push_back(took[1]);
                    if (!scanned) {
                        std::fprintf(stderr, "station %d: %s\n", station.number,
                                     qPrintable(station.client->errorMessage()));
                        failed = true;
                    }
                }
            });
        }
        for (std::thread& t : threads)
            t.join();
        if (failed)
            throw std::runtime_error("a station failed");
    }};
    figure.elsewhere = [] { return district().server->cpuMs(); };
    Side bound{[raw] { raw->pass(); }};
    Sides sides{figure, bound, {}, double(kStations * kStationScans)};
    // The same entries, each stored once, on the server and in the raw file.
    sides.same = [raw]() -> std::string {
        RawDb onServer(district().server->databasePath());
        const std::string server = entriesOf(onServer);
        const std::string file = raw->entries();
        return server == file ? std::string() : "the server holds " + server + ", raw " + file;
    };
    return sides;
}

// Its passes are short too, and share the machine's processors with everything else on it.
constexpr int kStationsRounds = 21;
[[maybe_unused]] const bool stationsPair =
    pair({"ServerStations", "7 stations scanning through the server", 0, sevenStations,
          1 / kStationsGoal, 1, kStationsRounds});

// ---- Where one station's scan goes ------------------------------------------------------------

// Exchanges of a request and an answer between two threads over TCP on 127.0.0.1, each waiting
// in poll() as the station and the server do, with no TLS and no work between: the least any
// exchange with a server costs on this machine. Answers the median, in microseconds.
double bareRoundTripUs(int count)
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
    std::thread answering([&] {
        const int fd = ::accept(listener, nullptr, nullptr);
        prepare(fd);
        const char answer[kAnswer] = {};
        while (take(fd, kRequest))
            ::send(fd, answer, sizeof answer, MSG_NOSIGNAL);
        ::close(fd);
    });
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    prepare(fd);
    std::vector<double> took;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) {
        const char request[kRequest] = {};
        QElapsedTimer clock;
        for (int i = 0; i < count; ++i) {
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
    return Result::median(took);
}

// One station's scans through the program's client with each of their steps timed, and the
// bare round trip beside them: where a scan's time goes.
void whereAScanGoes()
{
    Station& station = stations().front();
    std::vector<double> steps[2];
    const double serverCpu = district().server->cpuMs();
    const double ownCpu = processMs();
    for (int i = 0; i < 1000; ++i) {
        double took[2] = {};
        if (!station.scan(took))
            throw std::runtime_error(station.client->errorMessage().toStdString());
        for (int step = 0; step < 2; ++step)
            steps[step].push_back(took[step]);
    }
    std::printf("\none station's scan through the server, exchange by exchange (medians of "
                "1,000): the account's look-up %.0f us, its counter, the entry before and the "
                "pending sums %.0f us; a bare TCP round trip on this machine %.0f us\n",
                Result::median(steps[0]), Result::median(steps[1]), bareRoundTripUs(5000));
    std::printf("  processor time a scan: the server %.0f us, the station's client %.0f us\n",
                district().server->cpuMs() - serverCpu, processMs() - ownCpu);
    // Seven at once: each answer waits for a sync covering every commit it may show, the
    // look-up's for the other stations' commits written before it was read.
    std::vector<double> together[2];
    for (const Station& s : stations()) {
        for (int step = 0; step < 2; ++step)
            together[step].insert(together[step].end(), s.steps[step].begin(), s.steps[step].end());
    }
    if (!together[0].empty())
        std::printf("  seven stations scanning at once (medians of their %zu scans): the "
                    "look-up %.0f us, the counter, the entry and the sums %.0f us\n",
                    together[0].size(), Result::median(together[0]), Result::median(together[1]));
    // What each pair's sides cost the processors, a scan: the figure's with the server's.
    for (const Result& r : results())
        std::printf("  %s: processor time a scan %.0f us, its bound's %.0f us\n", r.caption.c_str(),
                    1000 * Result::median(r.figureCpu) / r.items,
                    1000 * Result::median(r.boundCpu) / r.items);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    takeArguments(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::fprintf(stderr, "load average at the start: %s\n", loadAverage().c_str());
    int status = 0;
    try {
        std::fprintf(stderr, "generating 50,000 students, starting the server...\n");
        district();
        registerPairs();
        benchmark::RunSpecifiedBenchmarks();
        whereAScanGoes();
        finishPairs();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        status = 1;
    }
    std::printf("load average at the end: %s\n", loadAverage().c_str());
    benchmark::Shutdown();
    // The stations and the stores go before the application object and the server.
    stations().clear();
    district().use(Where::File);
    for (auto& store : district().stores)
        store.reset();
    district().server.reset();
    installApp(nullptr);
    Prompt::install(nullptr);
    return status;
}
