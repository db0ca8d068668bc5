#include "store/IndexCheck.h"

#include "store/SqliteConnection.h"

#include <QDebug>
#include <QRegularExpression>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

namespace IndexCheck {

namespace {

struct ReadOnly {
    sqlite3* db = nullptr;
    ~ReadOnly() { sqlite3_close_v2(db); }
};

int stopWhenAsked(void* stop)
{
    return static_cast<const std::atomic<bool>*>(stop)->load() ? 1 : 0;
}

qint64 steadyNow()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// How long saves must have paused before a read that gave way starts again: at least a
// second, and twice the gap between the last two saves, up to half a minute, so that while
// the line keeps its pace the check waits rather than start a read the next save interrupts.
constexpr qint64 kQuietMs = 1000;
constexpr qint64 kLongestQuietMs = 30000;
// Saves closer together than this are one action's (a scan's day counter and its entry).
constexpr qint64 kOneActionMs = 250;

struct SavePace {
    qint64 last = 0;
    qint64 gap = 0;
    void see(qint64 save)
    {
        if (save - last >= kOneActionMs) {
            if (last != 0)
                gap = save - last;
            last = save;
        }
    }
    qint64 quiet() const { return std::clamp(2 * gap, kQuietMs, kLongestQuietMs); }
};

// Waits until saves of the program have paused; false when stopped meanwhile.
bool waitForQuiet(const std::atomic<bool>& stop, SavePace& pace)
{
    while (!stop) {
        pace.see(SqliteConnection::lastSave());
        if (steadyNow() - pace.last >= pace.quiet())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Waits for a writer of the program to end its commit, up to five seconds, but not once the
// check is stopped: a program that quits does not wait for it.
int waitUnlessStopped(void* stop, int tries)
{
    constexpr int kTries = 500;
    if (stopWhenAsked(stop) || tries >= kTries)
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return 1;
}

// Each row's cells of a statement with one text bound, or the engine's code.
int rowsOf(sqlite3* db, const char* sql, const QString& bound, std::vector<QStringList>* rows)
{
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK && !bound.isNull())
        rc = sqlite3_bind_text(stmt, 1, bound.toUtf8().constData(), -1, SQLITE_TRANSIENT);
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        rc = SQLITE_OK;
        QStringList cells;
        for (int column = 0; column < sqlite3_column_count(stmt); ++column)
            cells << QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)));
        rows->push_back(cells);
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

} // namespace

Finding check(const QString& path, const std::atomic<bool>& stop, bool wholeFile)
{
    Finding finding;
    ReadOnly file;
    const QString uri =
        QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=ro");
    if (sqlite3_open_v2(uri.toUtf8().constData(), &file.db,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK)
        return finding;
    void* stopped = const_cast<std::atomic<bool>*>(&stop);
    sqlite3_busy_handler(file.db, waitUnlessStopped, stopped);
    sqlite3_progress_handler(file.db, 10000, stopWhenAsked, stopped);
    // The engine's walk of a table's b-trees is one step of its program, which no progress
    // handler sees: a check that is stopped (the program quits) is interrupted.
    std::atomic<bool> ended{false};
    std::thread watch([&] {
        while (!ended && !stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!ended)
            sqlite3_interrupt(file.db);
    });
    const struct Joined {
        std::atomic<bool>& ended;
        std::thread& watch;
        ~Joined()
        {
            ended = true;
            watch.join();
        }
    } joined{ended, watch};

    std::vector<QStringList> objects;
    if (rowsOf(file.db,
               "SELECT type, name, rootpage FROM sqlite_master WHERE type IN "
               "('table', 'index') ORDER BY rowid",
               QString(), &objects) != SQLITE_OK)
        return finding;
    std::map<QString, std::pair<QString, QString>> byRoot; // root page: type, name
    for (const QStringList& object : objects)
        byRoot[object.at(2)] = {object.at(0), object.at(1)};

    // The engine names a damaged index in its words, or a damaged b-tree by its root page.
    static const QRegularExpression namedIndex(
        QStringLiteral("(?:missing from index|entries in index|entry in UNIQUE index) (\\S+)"));
    static const QRegularExpression tree(QStringLiteral("^Tree (\\d+) page"));
    // Each table with its indexes, then, when asked, the file as a whole.
    std::vector<std::pair<const char*, QString>> reads;
    for (const QStringList& object : objects) {
        if (object.at(0) == QLatin1String("table"))
            reads.emplace_back("SELECT * FROM pragma_integrity_check(?)", object.at(1));
    }
    if (wholeFile)
        reads.emplace_back("SELECT * FROM pragma_quick_check", QString());
    bool tableDamaged = false;
    SavePace pace;
    for (const auto& [sql, table] : reads) {
        std::vector<QStringList> problems;
        int rc = SQLITE_OK;
        for (;;) {
            problems.clear();
            // A table's check is one read of the whole table, seconds long for a district's
            // History, and a save of the program cannot commit while it lasts: a save that
            // has to wait interrupts it at once, and the table is checked again once the
            // saves have paused.
            bool gaveWay = false;
            {
                const SqliteConnection::BackgroundRead read(file.db);
                rc = rowsOf(file.db, sql, table, &problems);
                gaveWay = read.gaveWay();
            }
            if (rc != SQLITE_INTERRUPT || !gaveWay || stop)
                break;
            ++finding.yielded;
            if (!waitForQuiet(stop, pace))
                return {};
        }
        if (rc != SQLITE_OK) {
            if (rc != SQLITE_INTERRUPT)
                qWarning() << "the check of" << path << "stopped at" << table << rc;
            return {};
        }
        for (const QStringList& problem : problems) {
            const QString text = problem.value(0);
            if (text == QLatin1String("ok"))
                continue;
            if (finding.detail.isEmpty())
                finding.detail = text.left(200);
            QString index;
            if (const QRegularExpressionMatch named = namedIndex.match(text); named.hasMatch()) {
                index = named.captured(1);
            } else if (const QRegularExpressionMatch at = tree.match(text); at.hasMatch()) {
                const auto found = byRoot.find(at.captured(1));
                if (found != byRoot.end() && found->second.first == QLatin1String("index"))
                    index = found->second.second;
            }
            if (index.isEmpty())
                tableDamaged = true;
            else if (!finding.indexes.contains(index))
                finding.indexes << index;
        }
    }
    finding.state = tableDamaged                ? Finding::State::Damaged
                    : finding.indexes.isEmpty() ? Finding::State::Sound
                                                : Finding::State::Indexes;
    return finding;
}

Background::Background(const QString& path, std::function<void(const Finding&)> done,
                       bool wholeFile)
    : m_receiver(std::make_unique<QObject>())
{
    QObject* receiver = m_receiver.get();
    m_thread = std::thread([this, path, done = std::move(done), receiver, wholeFile] {
        const Finding finding = check(path, m_stop, wholeFile);
        if (!m_stop)
            QMetaObject::invokeMethod(
                receiver, [done, finding] { done(finding); }, Qt::QueuedConnection);
    });
}

Background::~Background()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace IndexCheck
