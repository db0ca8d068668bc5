#include "store/DataFileCheck.h"

#include "common/BoundedFile.h"
#include "common/Money.h"
#include "common/Paths.h"
#include "store/JournalFiles.h"
#include "store/Schema.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <sqlite3.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace DataFileCheck {

namespace {

using JournalFiles::bigEndian32;
using JournalFiles::Header;
using JournalFiles::isPageSize;
using JournalFiles::readHeader;

const QChar kCR(13);
const QString kJournalSuffix = QStringLiteral("-journal");
const QString kLogSuffix = QStringLiteral("-wal");
const QString kLogIndexSuffix = QStringLiteral("-shm");

bool lockedByAnother(const QString& path, off_t start, off_t length)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = start;
    probe.l_len = length;
    const bool locked = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

// Whether a program has the file's log open now: the locks of a log in use lie at bytes 120
// to 128 of its index. Such a log is that program's, and it is not judged.
bool logInUse(const QString& path)
{
    return lockedByAnother(path + kLogIndexSuffix, 120, 9);
}

// ---- What a journal or log has to do with the file ------------------------------------------

enum class Evidence {
    Harmless, // playing it would write nothing the file does not hold already
    Belongs,  // its content ties it to the file as it lies
    Foreign,  // its content cannot be the file's: another file's, or another state's
    Unknown,  // its content neither ties it to the file nor sets it apart
};

struct Judgement {
    Evidence evidence = Evidence::Unknown;
    QString why; // for a foreign one, in an office's words
};

// Whether every image among `images` is what the file holds at that page already.
bool imagesInFile(const QString& path, const QString& companion,
                  const std::vector<JournalFiles::PageAt>& images, quint32 pageSize)
{
    QFile file(path);
    QFile from(companion);
    if (!file.open(QIODevice::ReadOnly) || !from.open(QIODevice::ReadOnly))
        return false;
    for (const JournalFiles::PageAt& image : images) {
        if (!from.seek(image.offset) || !file.seek(qint64(image.page - 1) * pageSize))
            return false;
        const QByteArray bytes = from.read(pageSize);
        if (bytes.size() != qsizetype(pageSize) || file.read(pageSize) != bytes)
            return false;
    }
    return true;
}

// A rollback journal holds the pages a change was about to overwrite, as they were. SQLite
// keeps the first page in the file until the change ends (it holds that page throughout) and
// then writes it first, its change counter one on; before that, the change cannot have grown
// the file, which also writes the first page.
Judgement judgeJournal(const QString& path, const QString& journalPath, const Header& header)
{
    const JournalFiles::Journal journal = JournalFiles::readJournal(journalPath);
    if (!journal.valid)
        return {Evidence::Harmless, {}}; // SQLite plays nothing of it
    if (journal.pageSize != header.pageSize)
        return {Evidence::Foreign, QStringLiteral("its pages are of another size")};
    const qint64 size = QFileInfo(path).size();
    const qint64 original = qint64(journal.originalPages) * journal.pageSize;
    if (size == original && imagesInFile(path, journalPath, journal.images, journal.pageSize))
        return {Evidence::Harmless, {}};
    const QString otherState = QStringLiteral("it was written for another state of the file");
    if (journal.firstPage) {
        // Its first page is the file's own: the change never came to its end.
        if (*journal.firstPage == header.firstPage)
            return {Evidence::Belongs, {}};
        // The file's first page was written since: by the end of this journal's change, or by
        // a later change after this journal was played once (and then copied back).
        if (header.counter == bigEndian32(*journal.firstPage, 24) + 1)
            return {Evidence::Unknown, {}};
        return {Evidence::Foreign, otherState};
    }
    if (size != original || (header.pagesValid && header.pages != journal.originalPages))
        return {Evidence::Foreign, QStringLiteral("it was written for a file of another size")};
    return {Evidence::Unknown, {}};
}

// A log holds pages written after the file's last checkpoint. The file's first page is tied
// to it when it is one of the log's images of that page (a checkpoint brought the file up to
// the log); a log whose transactions never wrote the first page never changed the file's size.
Judgement judgeLog(const QString& path, const QString& logPath, const Header& header)
{
    const JournalFiles::Log log = JournalFiles::readLog(logPath);
    if (!log.valid || log.frames == 0)
        return {Evidence::Harmless, {}}; // SQLite takes nothing from it
    if (log.pageSize != header.pageSize)
        return {Evidence::Foreign, QStringLiteral("its pages are of another size")};
    if (imagesInFile(path, logPath, log.latest, log.pageSize) &&
        QFileInfo(path).size() == qint64(log.commitSizes.back()) * log.pageSize)
        return {Evidence::Harmless, {}};
    if (!log.firstPages.empty()) {
        if (std::find(log.firstPages.begin(), log.firstPages.end(), header.firstPage) !=
            log.firstPages.end())
            return {Evidence::Belongs, {}};
        // The first change of the first page after the file's checkpoint starts from the
        // file's own counter.
        const quint32 first = bigEndian32(log.firstPages.front(), 24);
        if (first == header.counter || first == header.counter + 1)
            return {Evidence::Unknown, {}};
        return {Evidence::Foreign, QStringLiteral("it was written for another state of the file")};
    }
    const bool sameSize = std::all_of(log.commitSizes.begin(), log.commitSizes.end(),
                                      [&](quint32 pages) { return pages == header.pages; });
    if (header.pagesValid && !sameSize)
        return {Evidence::Foreign, QStringLiteral("it was written for a file of another size")};
    return {Evidence::Unknown, {}};
}

// ---- The check on an open file -------------------------------------------------------------

struct Connection {
    sqlite3* db = nullptr;
    ~Connection() { sqlite3_close_v2(db); }
};

enum class Open { ReadOnly, AsOnDisk, Playing };
// The quick check reads every page; the whole check also compares every index with its
// table, which only a journal's two outcomes need.
enum class Depth { Quick, Whole };

// ReadOnly honours the locks of a program using the file and never plays a journal (it
// answers SQLITE_READONLY_ROLLBACK instead); AsOnDisk reads the file alone, journal and log
// aside; Playing opens a private copy as the program would.
int openFile(Connection& connection, const QString& path, Open how)
{
    QString uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    int flags = SQLITE_OPEN_URI;
    if (how == Open::Playing) {
        flags |= SQLITE_OPEN_READWRITE;
    } else {
        flags |= SQLITE_OPEN_READONLY;
        if (how == Open::AsOnDisk)
            uri += QStringLiteral("?immutable=1");
    }
    const int rc = sqlite3_open_v2(uri.toUtf8().constData(), &connection.db, flags, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(connection.db, 5000);
        sqlite3_extended_result_codes(connection.db, 1);
    }
    return rc;
}

Result failed(Kind kind, int code, const QString& detail)
{
    Result result;
    result.kind = kind;
    result.code = code;
    result.detail = detail;
    return result;
}

Result fromEngine(sqlite3* db, int rc)
{
    const QString message = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        // Another program holds the file for a change: the opening waits for it, and a
        // journal it is writing is its own.
        qWarning() << "the data file is busy; not checked:" << message;
        return failed(Kind::Sound, 0, {});
    case SQLITE_NOTADB:
        return failed(Kind::NotDatabase, SQLITE_NOTADB, message);
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return failed(Kind::NoAccess, SQLITE_CANTOPEN, message);
    case SQLITE_IOERR:
        return failed(Kind::Damaged, SQLITE_CORRUPT,
                      QStringLiteral("the disk gave an error while it was read (") + message +
                          QLatin1Char(')'));
    default:
        return failed(Kind::Damaged, SQLITE_CORRUPT,
                      QStringLiteral("its structure is damaged (") + message + QLatin1Char(')'));
    }
}

// Runs one statement; its rows' cells, row after row, or the engine's code.
int cellsOf(sqlite3* db, const QString& sql, QStringList* cells, const QString& bound = {})
{
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr);
    if (rc == SQLITE_OK && !bound.isEmpty())
        sqlite3_bind_text(stmt, 1, bound.toUtf8().constData(), -1, SQLITE_TRANSIENT);
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        rc = SQLITE_OK;
        for (int column = 0; column < sqlite3_column_count(stmt); ++column)
            cells->append(QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(stmt, column))));
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Interrupts the statement running on a connection once its time is up, unless it ended
// first: the engine's walk of the file's b-trees is one step of its program, which no progress
// handler sees, and only an interrupt stops it.
class Bound {
public:
    Bound(sqlite3* db, std::chrono::milliseconds bound)
        : m_watch([this, db, bound] {
              std::unique_lock<std::mutex> held(m_mutex);
              if (!m_ended.wait_for(held, bound, [this] { return m_done; }))
                  sqlite3_interrupt(db);
          })
    {}
    ~Bound()
    {
        {
            const std::lock_guard<std::mutex> held(m_mutex);
            m_done = true;
        }
        m_ended.notify_all();
        m_watch.join();
    }
    Bound(const Bound&) = delete;
    Bound& operator=(const Bound&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
    std::thread m_watch;
};

const Schema::NeededTable* ownTable(const QString& name)
{
    for (const Schema::NeededTable& table : Schema::ownSchema().tables) {
        if (table.name.compare(name, Qt::CaseInsensitive) == 0)
            return &table;
    }
    return nullptr;
}

// The file's schema against the program's own: triggers and views (which run hidden SQL at
// every change or read) refuse the file; tables, columns and indexes are only named.
std::optional<Result> compareSchema(sqlite3* db, QStringList* additions)
{
    QStringList objects;
    const int rc = cellsOf(db,
                           QStringLiteral("SELECT type, name, tbl_name FROM sqlite_master "
                                          "WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                                          "ORDER BY type, name"),
                           &objects);
    if (rc != SQLITE_OK)
        return fromEngine(db, rc);
    QStringList altered;
    QStringList removals;
    const auto quoted = [](QString name) {
        return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
               QLatin1Char('"');
    };
    for (qsizetype at = 0; at + 2 < objects.size(); at += 3) {
        const QString& type = objects.at(at);
        const QString& name = objects.at(at + 1);
        const QString& table = objects.at(at + 2);
        if (type == QLatin1String("trigger")) {
            altered << QStringLiteral("the trigger ") + name + QStringLiteral(" on the table ") +
                           table;
            removals << QStringLiteral("DROP TRIGGER ") + quoted(name) + QLatin1Char(';');
        } else if (type == QLatin1String("view")) {
            altered << QStringLiteral("the view ") + name;
            removals << QStringLiteral("DROP VIEW ") + quoted(name) + QLatin1Char(';');
        } else if (type == QLatin1String("index") &&
                   !Schema::ownSchema().indexes.contains(name, Qt::CaseInsensitive))
            *additions << QStringLiteral("the index ") + name + QStringLiteral(" on the table ") +
                              table;
        else if (type == QLatin1String("table")) {
            const Schema::NeededTable* own = ownTable(name);
            if (!own) {
                *additions << QStringLiteral("the table ") + name;
                continue;
            }
            QStringList columns;
            const int read = cellsOf(db, QStringLiteral("SELECT name FROM pragma_table_info(?)"),
                                     &columns, name);
            if (read != SQLITE_OK)
                return fromEngine(db, read);
            for (const QString& column : std::as_const(columns)) {
                if (!own->columns.contains(column, Qt::CaseInsensitive))
                    *additions << QStringLiteral("the column ") + column +
                                      QStringLiteral(" of the table ") + name;
            }
        }
    }
    if (altered.isEmpty())
        return std::nullopt;
    Result refused = failed(Kind::Altered, 0, listed(altered));
    refused.removals = removals;
    return refused;
}

// The office's figures of an open file.
Figures figuresOf(sqlite3* db)
{
    Figures figures;
    QStringList cells;
    if (cellsOf(db,
                QStringLiteral("SELECT (SELECT count(*) FROM Students), (SELECT count(*) FROM "
                               "History), (SELECT sum(CAST(round(Balance * 100) AS INTEGER)) "
                               "FROM Students)"),
                &cells) != SQLITE_OK ||
        cells.size() != 3)
        return figures;
    figures.read = true;
    figures.students = cells.at(0).toLongLong();
    figures.historyRows = cells.at(1).toLongLong();
    bool whole = false;
    const qint64 cents = cells.at(2).toLongLong(&whole);
    if (whole || cells.at(2).isEmpty())
        figures.balanceCents = whole ? cents : 0;
    QStringList latest;
    if (cellsOf(db,
                QStringLiteral("SELECT HistoryID, Trans, Amount, TransDate FROM History "
                               "ORDER BY rowid DESC LIMIT 1"),
                &latest) == SQLITE_OK &&
        latest.size() == 4)
        figures.latestEntry = QStringLiteral("ID ") + latest.at(0) + QStringLiteral(", ") +
                              latest.at(1) + QLatin1Char(' ') + latest.at(2) +
                              QStringLiteral(", ") + latest.at(3);
    return figures;
}

// The tables and columns the program needs, the schema against its own, then the check of the
// structure; the check stops at the bound and then counts as passed.
Result checkOpen(sqlite3* db, std::chrono::milliseconds bound, Depth depth, Figures* figures)
{
    QStringList tables;
    int rc =
        cellsOf(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"), &tables);
    if (rc != SQLITE_OK)
        return fromEngine(db, rc);
    const auto has = [&](const QString& name) {
        return tables.contains(name, Qt::CaseInsensitive);
    };
    const auto& needed = Schema::neededTables();
    const bool any = std::any_of(needed.begin(), needed.end(),
                                 [&](const Schema::NeededTable& t) { return has(t.name); });
    if (!any) {
        QStringList own;
        for (const QString& table : std::as_const(tables)) {
            if (!table.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
                own << table;
        }
        if (own.isEmpty())
            return failed(Kind::Empty, 0, QStringLiteral("it is a database without any table"));
        return failed(Kind::Foreign, 0,
                      QStringLiteral("it is another program's database, with the table") +
                          (own.size() > 1 ? QStringLiteral("s ") : QStringLiteral(" ")) +
                          listed(own));
    }
    QStringList missing;
    for (const Schema::NeededTable& table : needed) {
        if (!has(table.name)) {
            missing << QStringLiteral("the table ") + table.name + QStringLiteral(" is missing");
            continue;
        }
        QStringList columns;
        rc = cellsOf(db, QStringLiteral("SELECT name FROM pragma_table_info(?)"), &columns,
                     table.name);
        if (rc != SQLITE_OK)
            return fromEngine(db, rc);
        for (const QString& column : table.columns) {
            if (!columns.contains(column, Qt::CaseInsensitive))
                missing << QStringLiteral("the table ") + table.name +
                               QStringLiteral(" has no column ") + column;
        }
    }
    if (!missing.isEmpty())
        return failed(Kind::Damaged, SQLITE_CORRUPT, listed(missing));
    QStringList additions;
    if (std::optional<Result> refused = compareSchema(db, &additions))
        return *refused;

    QStringList problems;
    // No time at all is no check: left to the check after start, whatever the machine's speed.
    if (bound.count() <= 0) {
        rc = SQLITE_INTERRUPT;
    } else {
        const Bound stopsAt(db, bound);
        rc = cellsOf(db,
                     depth == Depth::Quick ? QStringLiteral("PRAGMA quick_check(5)")
                                           : QStringLiteral("PRAGMA integrity_check(5)"),
                     &problems);
    }
    const bool reachedEnd = rc != SQLITE_INTERRUPT;
    if (rc == SQLITE_INTERRUPT) {
        qWarning() << "the check of the data file stopped after" << bound.count() << "ms";
    } else if (rc != SQLITE_OK) {
        return fromEngine(db, rc);
    } else if (problems != QStringList{QStringLiteral("ok")}) {
        return failed(Kind::Damaged, SQLITE_CORRUPT,
                      QStringLiteral("its structure is damaged (") + problems.value(0).left(200) +
                          QLatin1Char(')'));
    }
    if (figures)
        *figures = figuresOf(db);
    Result sound = failed(Kind::Sound, 0, {});
    sound.additions = additions;
    sound.structureChecked = reachedEnd;
    return sound;
}

// The size the file gives itself against the size it has. Read while the file's shared lock
// is held (or no program is using it), so no change of another program is half-way.
Result sizeCheck(const QString& path)
{
    // A file in write-ahead-log mode takes its size from its log as much as from itself.
    const std::optional<Header> read = readHeader(path);
    if (!read || !read->database || read->wal)
        return failed(Kind::Sound, 0, {});
    const Header& header = *read;
    const qint64 size = QFileInfo(path).size();
    if (!header.pagesValid || !isPageSize(header.pageSize))
        return failed(Kind::Sound, 0, {});
    const qint64 expected = qint64(header.pages) * header.pageSize;
    if (size < expected)
        return failed(Kind::Damaged, SQLITE_CORRUPT,
                      QStringLiteral("it was cut short: it holds ") + QString::number(size) +
                          QStringLiteral(" bytes of the ") + QString::number(expected) +
                          QStringLiteral(" it should have"));
    // A whole change leaves the file the size it gives itself; an interrupted one may leave
    // it larger, and only its journal can undo that.
    if (size > expected)
        return failed(Kind::Damaged, SQLITE_CORRUPT,
                      QStringLiteral("it was left in the middle of a change, without the "
                                     "journal that would undo it"));
    return failed(Kind::Sound, 0, {});
}

Result checkFile(const QString& path, Open how, std::chrono::milliseconds bound,
                 Depth depth = Depth::Quick, int* engineCode = nullptr, Figures* figures = nullptr)
{
    Connection connection;
    int rc = openFile(connection, path, how);
    if (rc == SQLITE_OK && how != Open::AsOnDisk)
        rc = sqlite3_exec(connection.db, "BEGIN", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        // The first read takes the file's shared lock and looks for a journal to play.
        QStringList ignored;
        rc = cellsOf(connection.db, QStringLiteral("PRAGMA schema_version"), &ignored);
    }
    if (engineCode)
        *engineCode = rc;
    // A file shorter than it says is refused at once; its size then says what happened.
    if ((rc & 0xff) == SQLITE_CORRUPT) {
        const Result size = sizeCheck(path);
        return size.kind != Kind::Sound ? size : fromEngine(connection.db, rc);
    }
    if (rc != SQLITE_OK)
        return fromEngine(connection.db, rc);
    const Result size = sizeCheck(path);
    if (size.kind != Kind::Sound)
        return size;
    return checkOpen(connection.db, bound, depth, figures);
}

// A copy this account may write, whatever the original's mode: playing a read-only file's
// own journal onto a copy must show what the journal does, not that the copy is read-only.
bool writableCopy(const QString& from, const QString& to)
{
    return QFile::copy(from, to) &&
           QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// What playing the journal or log makes of the file, seen on a private copy of both.
std::optional<Result> checkPlayed(const QString& path, const QString& companion,
                                  const QString& suffix, std::chrono::milliseconds bound,
                                  Depth depth, Figures* figures)
{
    QTemporaryDir scratch;
    const QString copy = scratch.filePath(QStringLiteral("played.kvb"));
    if (!scratch.isValid() || !writableCopy(path, copy) ||
        !writableCopy(companion, copy + suffix)) {
        qWarning() << "no room to try" << companion << "on a copy";
        return std::nullopt;
    }
    return checkFile(copy, Open::Playing, bound, depth, nullptr, figures);
}

// Renames a companion file that does not belong to the data file; never deletes it. The
// index of a log goes with it: it describes that log.
bool setAside(const QString& companion, Result* result)
{
    const QString aside = companion + QStringLiteral("-not-played-") +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (QFileInfo::exists(aside) || !QFile::rename(companion, aside))
        return false;
    if (companion.endsWith(kLogSuffix)) {
        const QString index = companion.chopped(kLogSuffix.size()) + kLogIndexSuffix;
        if (QFileInfo::exists(index))
            QFile::rename(index, aside + kLogIndexSuffix);
    }
    result->setAsideFrom = companion;
    result->setAsideTo = aside;
    return true;
}

// The file without a journal or log that does not belong to it: checked as it lies on the
// disk and, when sound, the companion moved aside (a file that is not sound keeps it).
Result withoutCompanion(const QString& path, const QString& companion, const QString& why,
                        std::chrono::milliseconds bound)
{
    Result alone = checkFile(path, Open::AsOnDisk, bound);
    if (alone.kind != Kind::Sound)
        return alone;
    if (!setAside(companion, &alone))
        return failed(Kind::Unsure, 0,
                      QDir::toNativeSeparators(companion) + QStringLiteral(" (") + why +
                          QStringLiteral(") could not be moved aside"));
    alone.detail = why;
    return alone;
}

// A journal or log SQLite would play at the first read, judged by its content and, where that
// cannot say, by what each outcome makes of the file.
Result judged(const QString& path, const QString& companion, const QString& suffix,
              const Judgement& judgement, std::chrono::milliseconds bound)
{
    switch (judgement.evidence) {
    case Evidence::Foreign:
        return withoutCompanion(path, companion, judgement.why, bound);
    case Evidence::Harmless: {
        // The opening plays it (writing nothing new) and removes it.
        Result result = checkFile(path, Open::AsOnDisk, bound);
        result.journalPlayed = result.kind == Kind::Sound;
        return result;
    }
    case Evidence::Belongs:
    case Evidence::Unknown:
        break;
    }
    const bool belongs = judgement.evidence == Evidence::Belongs;
    Figures played;
    const std::optional<Result> withIt =
        checkPlayed(path, companion, suffix, bound, belongs ? Depth::Quick : Depth::Whole, &played);
    if (!withIt) {
        if (belongs) {
            Result result = failed(Kind::Sound, 0, {});
            result.journalPlayed = true;
            return result;
        }
        return failed(Kind::Unsure, 0,
                      QDir::toNativeSeparators(companion) +
                          QStringLiteral(" could not be tried on a copy of the file first (no "
                                         "room for the copy)"));
    }
    if (withIt->kind != Kind::Sound && withIt->kind != Kind::Damaged)
        return *withIt;
    if (belongs && withIt->kind == Kind::Sound) {
        Result result = *withIt;
        result.journalPlayed = true;
        return result;
    }
    Figures asItIs;
    const Result alone =
        checkFile(path, Open::AsOnDisk, bound, Depth::Whole, nullptr, belongs ? nullptr : &asItIs);
    if (withIt->kind == Kind::Sound && alone.kind != Kind::Sound) {
        Result result = *withIt;
        result.journalPlayed = true;
        return result;
    }
    if (withIt->kind != Kind::Sound && alone.kind == Kind::Sound)
        return withoutCompanion(path, companion, QStringLiteral("its pages do not fit the file's"),
                                bound);
    if (withIt->kind != Kind::Sound) {
        Result result = *withIt;
        result.detail += QStringLiteral(", even with the journal of its last run");
        return result;
    }
    // Both outcomes are sound: only the office can say which is the file's.
    Result result = failed(Kind::Undecided, 0, {});
    result.companion = companion;
    result.asItIs = asItIs;
    result.played = played;
    result.additions = alone.additions;
    return result;
}

// A companion of the other kind than the file keeps is never its own: SQLite plays a log
// beside any file, and a rollback journal beside any file, whatever its header says.
std::optional<Result> otherKindAside(const QString& path, const Header& header,
                                     std::chrono::milliseconds bound)
{
    const QString other = path + (header.wal ? kJournalSuffix : kLogSuffix);
    if (QFileInfo(other).size() == 0)
        return std::nullopt;
    if (!header.wal && logInUse(path))
        return std::nullopt;
    if (header.wal) {
        // A journal matters only when it is hot: then a read-only opening refuses to read.
        Connection probe;
        int rc = openFile(probe, path, Open::ReadOnly);
        QStringList ignored;
        if (rc == SQLITE_OK)
            rc = cellsOf(probe.db, QStringLiteral("PRAGMA schema_version"), &ignored);
        if (rc != SQLITE_READONLY_ROLLBACK)
            return std::nullopt;
    }
    const Result alone = withoutCompanion(
        path, other,
        header.wal ? QStringLiteral("the data file keeps a log, not a rollback journal")
                   : QStringLiteral("the data file keeps a rollback journal, not a log"),
        bound);
    if (alone.kind != Kind::Sound || !alone.setAsideFrom.isEmpty())
        return alone;
    return std::nullopt;
}

QString accountName(uid_t uid)
{
    if (const passwd* entry = ::getpwuid(uid))
        return QString::fromLocal8Bit(entry->pw_name);
    return QString::number(uid);
}

// What a name that is a link leads to, or why it leads to no file.
struct Resolved {
    QString path;
    QString refusal;
};

Resolved resolve(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return {path, {}};
    char target[PATH_MAX];
    if (::realpath(QFile::encodeName(path).constData(), target))
        return {QFile::decodeName(target), {}};
    if (errno == ELOOP)
        return {{}, QStringLiteral("it is a link that leads round in a loop of links")};
    return {{},
            QStringLiteral("it is a link to ") + QDir::toNativeSeparators(info.symLinkTarget()) +
                QStringLiteral(", and there is no file there (perhaps a disk or a network "
                               "share is not connected)")};
}

} // namespace

QStringList companions(const QString& path)
{
    return {path + kJournalSuffix, path + kLogSuffix, path + kLogIndexSuffix};
}

bool removeCompanions(const QString& path)
{
    bool gone = true;
    for (const QString& companion : companions(path)) {
        if (QFileInfo(companion).isSymLink() || QFileInfo::exists(companion))
            gone = QFile::remove(companion) && gone;
    }
    return gone;
}

Result inspect(const QString& given, std::chrono::milliseconds bound)
{
    if (!QFileInfo(given).isSymLink() && !QFileInfo::exists(given))
        return failed(Kind::Missing, 0, {});
    // SQLite keeps its journal and log beside the file a link leads to.
    const Resolved resolved = resolve(given);
    if (resolved.path.isEmpty())
        return failed(Kind::BrokenLink, SQLITE_CANTOPEN, resolved.refusal);
    const QString& path = resolved.path;
    const QFileInfo info(path);
    if (info.isDir())
        return failed(Kind::Folder, SQLITE_CANTOPEN, QStringLiteral("it is a folder"));
    // A device or a pipe under the name would never end a read.
    if (!info.isFile())
        return failed(Kind::NotDatabase, SQLITE_NOTADB,
                      QStringLiteral("it is not a plain file but a device or a pipe"));
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return failed(Kind::NoAccess, SQLITE_CANTOPEN, QString::fromLocal8Bit(strerror(error)));
    }
    ::close(fd);
    if (info.size() == 0)
        return failed(Kind::Empty, 0, QStringLiteral("it is empty (0 bytes)"));
    const std::optional<Header> header = readHeader(path);
    if (!header || !header->database)
        return failed(Kind::NotDatabase, SQLITE_NOTADB,
                      QStringLiteral("it holds ") + QString::number(info.size()) +
                          QStringLiteral(" bytes of something that is not a database"));
    if (!isPageSize(header->pageSize))
        return failed(Kind::Damaged, SQLITE_CORRUPT, QStringLiteral("its first page is damaged"));

    std::optional<Result> other = otherKindAside(path, *header, bound);
    if (other && other->kind != Kind::Sound)
        return *other;
    const auto withOther = [&](Result result) {
        // The companion of the other kind, set aside, is named when nothing else was.
        if (other && result.setAsideFrom.isEmpty() && result.kind == Kind::Sound) {
            result.setAsideFrom = other->setAsideFrom;
            result.setAsideTo = other->setAsideTo;
            result.detail = other->detail;
        }
        return result;
    };

    if (header->wal) {
        const QString logPath = path + kLogSuffix;
        if (QFileInfo(logPath).size() == 0 || logInUse(path))
            return withOther(checkFile(path, Open::ReadOnly, bound));
        return withOther(
            judged(path, logPath, kLogSuffix, judgeLog(path, logPath, *header), bound));
    }

    int engine = SQLITE_OK;
    Result readOnly = checkFile(path, Open::ReadOnly, bound, Depth::Quick, &engine);
    if (engine != SQLITE_READONLY_ROLLBACK)
        return withOther(readOnly);
    // A journal no program is using: SQLite would play it at the first read.
    const QString journalPath = path + kJournalSuffix;
    return withOther(
        judged(path, journalPath, kJournalSuffix, judgeJournal(path, journalPath, *header), bound));
}

bool isSoundCopy(const QString& path, std::chrono::milliseconds bound)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() == 0)
        return false;
    const std::optional<Header> header = readHeader(path);
    if (!header || !header->database)
        return false;
    return checkFile(path, Open::AsOnDisk, bound).kind == Kind::Sound;
}

bool keepAsItIs(Result* result)
{
    if (result->kind != Kind::Undecided || !setAside(result->companion, result))
        return false;
    result->kind = Kind::Sound;
    return true;
}

// ---- Backups --------------------------------------------------------------------------------

Backup latestBackup(const QString& dataFileName)
{
    QStringList candidates;
    const auto addCopies = [&](const QString& folder) {
        const QDir dir(folder);
        for (const QString& name :
             dir.entryList({QStringLiteral("Backup-*.sqlite")}, QDir::Files | QDir::Readable))
            candidates << dir.filePath(name);
    };
    addCopies(Paths::documentsFolder());
    addCopies(Paths::programFolder());
    // File > Backup copies each listed file or folder into its destination under its name.
    const BoundedFile::Read list =
        BoundedFile::read(Paths::programFile(QStringLiteral("BackUpList.txt")));
    if (list.state == BoundedFile::State::Read) {
        const QString programName = QDir(Paths::programFolder()).dirName();
        for (const QString& line : QString::fromUtf8(list.bytes).split(QStringLiteral("\r\n"))) {
            const QString source = line.section(QStringLiteral("***###***"), 0, 0);
            const QString destination = line.section(QStringLiteral("***###***"), 1, 1);
            if (destination.isEmpty())
                continue;
            const QDir into(destination);
            candidates << into.filePath(dataFileName)
                       << into.filePath(QFileInfo(source).fileName() + QLatin1Char('/') +
                                        dataFileName)
                       << into.filePath(programName + QLatin1Char('/') + dataFileName);
        }
    }
    // Newest first: the first that passes the check is the one to name.
    std::vector<Backup> found;
    for (const QString& candidate : std::as_const(candidates)) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.size() > 0)
            found.push_back({info.absoluteFilePath(), info.lastModified()});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Backup& a, const Backup& b) { return a.made > b.made; });
    for (const Backup& backup : found) {
        if (isSoundCopy(backup.path))
            return backup;
    }
    return {};
}

// ---- Words -----------------------------------------------------------------------------------

QString listed(const QStringList& names)
{
    if (names.size() <= 1)
        return names.value(0);
    constexpr qsizetype kShown = 6;
    QStringList shown = names.mid(0, kShown);
    if (names.size() > kShown)
        shown << QString::number(names.size() - kShown) + QStringLiteral(" more");
    const QString last = shown.takeLast();
    return shown.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

QString restoreSteps(const QString& path)
{
    const QFileInfo info(path);
    const QString folder = QDir::toNativeSeparators(info.absolutePath());
    const QString name = info.fileName();
    const Backup backup = latestBackup(name);
    QString text;
    if (backup.path.isEmpty())
        text = QStringLiteral("Platewell knows of no backup of its data file: it looked in ") +
               QDir::toNativeSeparators(QDir(Paths::documentsFolder()).absolutePath()) +
               QStringLiteral(", in ") + folder +
               QStringLiteral(" and in the destinations of File > Backup. Use the "
                              "copy your office keeps elsewhere.");
    else
        text = QStringLiteral("The latest backup Platewell knows of is ") +
               QDir::toNativeSeparators(backup.path) + QStringLiteral(", made ") +
               backup.made.toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QLatin1Char('.');
    return text + kCR + kCR + QStringLiteral("To restore a backup: quit Platewell; move ") + name +
           QStringLiteral(" out of ") + folder + QStringLiteral(", together with ") + name +
           QStringLiteral("-journal and ") + name +
           QStringLiteral("-wal if they are there (keep them all); copy the backup into ") +
           folder + QStringLiteral(" and name it ") + name +
           QStringLiteral("; then start Platewell again. What was entered since the backup was "
                          "made must be entered again.");
}

QString explanation(const Result& result, const QString& path)
{
    const QString file = QDir::toNativeSeparators(path);
    const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    const QString untouched = QStringLiteral(" Platewell has not changed it.");
    switch (result.kind) {
    case Kind::Folder:
        return file + QStringLiteral(" is a folder, not a data file.") + untouched +
               QStringLiteral(" Move the folder out of ") + folder +
               QStringLiteral(" and put the data file there.") + kCR + kCR + restoreSteps(path);
    case Kind::NoAccess: {
        struct stat st {};
        QString whose;
        if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
            const QString mode = QString::fromLatin1(QByteArray::number(st.st_mode & 0777, 8));
            whose = QStringLiteral(" It belongs to the account \"") + accountName(st.st_uid) +
                    QStringLiteral("\" (permissions ") + mode +
                    QStringLiteral("), and Platewell runs as \"") + accountName(::geteuid()) +
                    QStringLiteral("\". Ask the administrator to give the file to the account "
                                   "that runs Platewell (chown ") +
                    accountName(::geteuid()) + QLatin1Char(' ') + file +
                    QStringLiteral("), or start Platewell from the account \"") +
                    accountName(st.st_uid) + QStringLiteral("\".");
        }
        return QStringLiteral("This account may not read the data file ") + file +
               QStringLiteral(" (") + result.detail + QStringLiteral(").") + whose + untouched;
    }
    case Kind::NotDatabase:
        return file + QStringLiteral(" is not a Platewell data file: ") + result.detail +
               QStringLiteral(", perhaps another program's file saved under this name.") +
               untouched + QStringLiteral(" Move it out of ") + folder +
               QStringLiteral(" and restore your latest backup.") + kCR + kCR + restoreSteps(path);
    case Kind::Damaged:
        return QStringLiteral("The data file ") + file + QStringLiteral(" is damaged: ") +
               result.detail + QLatin1Char('.') + untouched +
               QStringLiteral(" It will not be used: work on a damaged file would damage more "
                              "of it. Restore your latest backup.") +
               kCR + kCR + restoreSteps(path);
    case Kind::Unsure:
        return QStringLiteral("Beside the data file ") + file +
               QStringLiteral(" lies a journal or log of an earlier run that Platewell could not "
                              "settle: ") +
               result.detail +
               QStringLiteral(". Platewell has changed nothing. Move the journal or log out of ") +
               folder +
               QStringLiteral(" (keep it), or make room on the disk, and start Platewell "
                              "again.");
    case Kind::BrokenLink:
        return QStringLiteral("The data file ") + file + QStringLiteral(" cannot be found: ") +
               result.detail +
               QStringLiteral(". Platewell has changed nothing. Connect what the "
                              "link leads to, or replace the link by the data "
                              "file, and start Platewell again.");
    case Kind::Altered:
        return QStringLiteral("The data file ") + file + QStringLiteral(" holds ") + result.detail +
               QStringLiteral(", which Platewell did not make. A trigger runs commands of its "
                              "own whenever an entry is written, and a view whenever it is "
                              "read: either could change or remove entries without a word, so "
                              "Platewell will not work on the file while it holds them.") +
               untouched + kCR + kCR +
               QStringLiteral("To remove them: quit Platewell, keep a copy of ") +
               QFileInfo(path).fileName() +
               QStringLiteral(", and have the administrator run, with the sqlite3 program: "
                              "sqlite3 \"") +
               file + QStringLiteral("\" '") + result.removals.join(QLatin1Char(' ')) +
               QStringLiteral("'. Then start Platewell again.");
    case Kind::Undecided:
        return undecidedQuestion(result).message;
    case Kind::Empty:
    case Kind::Foreign:
        return QStringLiteral("The file ") + file +
               QStringLiteral(" is not a Platewell data "
                              "file: ") +
               result.detail + QLatin1Char('.') + untouched;
    case Kind::Missing:
    case Kind::Sound:
        break;
    }
    return {};
}

QString additionsNote(const Result& result, const QString& path)
{
    if (result.additions.isEmpty())
        return {};
    return QStringLiteral("The data file ") + QDir::toNativeSeparators(path) +
           QStringLiteral(" holds what Platewell did not make: ") + listed(result.additions) +
           QStringLiteral(". Platewell works with its own tables, columns and indexes and "
                          "leaves these as they are; its backups copy every table and column.");
}

QString meaningOfCode(int code, const QString& path)
{
    Result result;
    result.code = code;
    switch (code & 0xff) {
    case SQLITE_NOTADB:
        result.kind = Kind::NotDatabase;
        result.detail = QStringLiteral("it holds something that is not a database");
        break;
    case SQLITE_CORRUPT:
        result.kind = Kind::Damaged;
        result.detail = QStringLiteral("it is cut short or its structure is damaged");
        break;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        result.kind = QFileInfo(path).isDir() ? Kind::Folder : Kind::NoAccess;
        result.detail = QStringLiteral("it cannot be opened");
        break;
    case SQLITE_READONLY:
        // A read-only file whose journal must be played before it can be read.
        return QStringLiteral("The journal of the data file's last run, which belongs to it, "
                              "must be played onto it before it can be used, and this account "
                              "may not change it. Platewell has not changed it.") +
               whyNotWritable(path);
    default:
        return {};
    }
    return explanation(result, path);
}

UndecidedQuestion undecidedQuestion(const Result& result)
{
    const bool log = result.companion.endsWith(kLogSuffix);
    const QString companion = QDir::toNativeSeparators(result.companion);
    UndecidedQuestion question;
    question.playCaption =
        log ? QStringLiteral("Take the Log's Changes") : QStringLiteral("Undo the Change");
    question.message =
        log ? QStringLiteral("Beside the data file lies ") + companion +
                  QStringLiteral(", a log of changes not yet written into the file. Platewell "
                                 "cannot tell from the two files whether the log is this "
                                 "file's, or was left by another file or an earlier state of "
                                 "this one.")
            : QStringLiteral("Beside the data file lies ") + companion +
                  QStringLiteral(", the journal of a change that did not end. Platewell cannot "
                                 "tell from the two files whether that change was this file's "
                                 "last (the journal then undoes it, as it should), or whether "
                                 "the file was put in place or saved since (playing the journal "
                                 "would then undo saved work).");
    const auto figures = [](const Figures& f) {
        if (!f.read)
            return QStringLiteral("its figures could not be read.");
        QString text = QString::number(f.students) + QStringLiteral(" students, ") +
                       QString::number(f.historyRows) + QStringLiteral(" history entries");
        if (!f.latestEntry.isEmpty())
            text += QStringLiteral(", the latest ") + f.latestEntry;
        if (f.balanceCents)
            text +=
                QStringLiteral("; the balances add up to ") + Money::groupedText(*f.balanceCents);
        return text + QLatin1Char('.');
    };
    question.explanation =
        (log ? QStringLiteral("With the log's changes: ")
             : QStringLiteral("With the change "
                              "undone: ")) +
        figures(result.played) + kCR + QStringLiteral("As the file is: ") + figures(result.asItIs) +
        kCR + kCR +
        (log ? QStringLiteral("If the log came with this file (a server's file copied with "
                              "its log), choose \"") +
                   question.playCaption + QStringLiteral("\".")
             : QStringLiteral("If Platewell or the computer stopped in the middle of work and "
                              "nothing was copied into the folder since, choose \"") +
                   question.playCaption + QStringLiteral("\".")) +
        QStringLiteral(" With \"") + kKeepCaption +
        QStringLiteral("\" the file opens as it is and the ") +
        (log ? QStringLiteral("log") : QStringLiteral("journal")) +
        QStringLiteral(" is kept beside it under another name. Nothing has been changed yet.");
    return question;
}

QString whyNotWritable(const QString& path)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    const auto owner = [](const QString& file) {
        struct stat st {};
        if (::stat(QFile::encodeName(file).constData(), &st) != 0)
            return QString();
        return QStringLiteral(" (it belongs to the account \"") + accountName(st.st_uid) +
               QStringLiteral("\", permissions ") +
               QString::fromLatin1(QByteArray::number(st.st_mode & 0777, 8)) + QLatin1Char(')');
    };
    const QString me = QLatin1Char('"') + accountName(::geteuid()) + QLatin1Char('"');
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0)
        return QString(kCR) + kCR + QStringLiteral("The folder ") +
               QDir::toNativeSeparators(folder) + owner(folder) +
               QStringLiteral(" takes no new files from the account ") + me +
               QStringLiteral(", and the data file can only be changed where its journal can "
                              "be made beside it. Ask the administrator to let that account "
                              "write to the folder.");
    if (::access(QFile::encodeName(path).constData(), W_OK) != 0)
        return QString(kCR) + kCR + QStringLiteral("The account ") + me +
               QStringLiteral(" may only read the data file ") + QDir::toNativeSeparators(path) +
               owner(path) +
               QStringLiteral(". Ask the administrator to let that account write to it.");
    return {};
}

} // namespace DataFileCheck
