#include "store/DataFileCheck.h"

#include "common/BoundedFile.h"
#include "common/Paths.h"
#include "store/Schema.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

namespace DataFileCheck {

namespace {

const QChar kCR(13);
// A journal is judged by the times of the two files where its content cannot tell: an
// interrupted run last wrote the file a moment after its journal, an office's copy of a
// backup puts the file in place long after. Generous for slow disks and coarse file times.
constexpr qint64 kSameRunSeconds = 10;
const QByteArray kSqliteMagic("SQLite format 3\0", 16);
const QByteArray kJournalMagic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
constexpr quint32 kWalMagicLow = 0x377f0682;
constexpr quint32 kWalMagicHigh = 0x377f0683;

quint32 bigEndian32(const QByteArray& bytes, qsizetype at)
{
    if (at + 4 > bytes.size())
        return 0;
    const auto byte = [&](qsizetype i) { return quint32(quint8(bytes[at + i])); };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

bool isPageSize(quint32 size)
{
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

// What the first page of a database file says of it.
struct Header {
    bool database = false;
    quint32 pageSize = 0;
    quint32 counter = 0; // the change counter, one more for every write transaction
    quint32 pages = 0;   // the size it gives itself, when that is valid
    bool pagesValid = false;
    bool wal = false; // kept in write-ahead-log mode
    QByteArray firstPage;
};

std::optional<Header> readHeader(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    Header header;
    const QByteArray start = file.read(100);
    if (start.size() < 100 || !start.startsWith(kSqliteMagic))
        return header;
    header.database = true;
    const quint32 size = quint32(quint8(start[16])) << 8 | quint32(quint8(start[17]));
    header.pageSize = size == 1 ? 65536 : size;
    header.counter = bigEndian32(start, 24);
    header.pages = bigEndian32(start, 28);
    header.pagesValid = header.pages > 0 && bigEndian32(start, 92) == header.counter;
    header.wal = start[18] == 2 && start[19] == 2;
    if (isPageSize(header.pageSize) && file.seek(0))
        header.firstPage = file.read(header.pageSize);
    return header;
}

// The times of a file: when its content was last written, and when its content or its
// name, owner or mode last changed (which no copying tool can set back).
struct Times {
    qint64 modified = 0;
    qint64 changed = 0;
};

std::optional<Times> timesOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return Times{st.st_mtim.tv_sec, st.st_ctim.tv_sec};
}

// A file left by the run that last wrote the data file, not put there after it.
bool sameRun(const QString& dataFile, const QString& companion)
{
    const auto data = timesOf(dataFile);
    const auto left = timesOf(companion);
    return data && left && data->changed <= left->modified + kSameRunSeconds;
}

// What a rollback journal would write back: its page size, the size the file had, and the
// file's first page as it was, if the journal holds it. Read as SQLite plays it: segment by
// segment, each record checked, the play ending at the first record that fails.
struct Journal {
    bool valid = false;
    quint32 pageSize = 0;
    quint32 originalPages = 0;
    std::optional<QByteArray> firstPage;
};

Journal readJournal(const QString& path)
{
    Journal journal;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return journal;
    const qint64 size = file.size();
    qint64 at = 0;
    for (bool first = true;; first = false) {
        if (!file.seek(at))
            break;
        const QByteArray head = file.read(28);
        if (head.size() < 28 || !head.startsWith(kJournalMagic))
            break;
        const quint32 records = bigEndian32(head, 8);
        const quint32 sum = bigEndian32(head, 12);
        const quint32 sector = bigEndian32(head, 20);
        const quint32 pageSize = bigEndian32(head, 24);
        if (first) {
            if (!isPageSize(pageSize) || sector < 32 || sector > 65536 ||
                (sector & (sector - 1)) != 0)
                break;
            journal.valid = true;
            journal.pageSize = pageSize;
            journal.originalPages = bigEndian32(head, 16);
        } else if (pageSize != journal.pageSize) {
            break;
        }
        const qint64 recordSize = 8 + qint64(journal.pageSize);
        qint64 record = at + sector;
        const qint64 count = records == 0xffffffff ? (size - record) / recordSize : qint64(records);
        bool whole = true;
        for (qint64 i = 0; i < count && whole; ++i, record += recordSize) {
            if (record + recordSize > size || !file.seek(record)) {
                whole = false;
                break;
            }
            const QByteArray bytes = file.read(recordSize);
            const quint32 page = bigEndian32(bytes, 0);
            const QByteArray data = bytes.mid(4, journal.pageSize);
            quint32 check = sum;
            for (qint64 b = qint64(journal.pageSize) - 200; b > 0; b -= 200)
                check += quint8(data[b]);
            if (page == 0 || bytes.size() < recordSize ||
                check != bigEndian32(bytes, 4 + journal.pageSize)) {
                whole = false;
                break;
            }
            if (page == 1 && !journal.firstPage)
                journal.firstPage = data;
        }
        if (!whole || records == 0xffffffff)
            break;
        at = (record + sector - 1) / sector * sector;
    }
    return journal;
}

// Whether an interrupted run of this file left the journal. Its copy of the first page
// says it outright: the file still has that page, or the run had begun to write it (the
// change counter one on). Without it the size the file had and the times must agree.
bool journalBelongs(const QString& path, const QString& journalPath, const Header& header,
                    QString* why)
{
    const Journal journal = readJournal(journalPath);
    if (!journal.valid)
        return true; // SQLite plays nothing of it
    if (journal.pageSize != header.pageSize) {
        *why = QStringLiteral("its pages are of another size");
        return false;
    }
    if (journal.firstPage) {
        const bool same = *journal.firstPage == header.firstPage ||
                          bigEndian32(*journal.firstPage, 24) + 1 == header.counter;
        if (!same)
            *why = QStringLiteral("it was written for another state of the file");
        return same;
    }
    if (header.pagesValid && header.pages != journal.originalPages) {
        *why = QStringLiteral("it was written for a file of another size");
        return false;
    }
    if (!sameRun(path, journalPath)) {
        *why = QStringLiteral("the data file was put in place after it was written");
        return false;
    }
    return true;
}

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

// Whether a log beside a file in write-ahead-log mode belongs to it. A log another program
// has open is in use (its index is locked), and is its own.
bool logBelongs(const QString& path, const QString& logPath, const Header& header, QString* why)
{
    // The locks of a log in use lie at bytes 120 to 128 of its index.
    if (lockedByAnother(path + QStringLiteral("-shm"), 120, 9))
        return true;
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    const QByteArray head = file.read(32);
    const quint32 magic = bigEndian32(head, 0);
    if (head.size() < 32 || (magic != kWalMagicLow && magic != kWalMagicHigh))
        return true; // SQLite takes nothing from it
    if (bigEndian32(head, 8) != header.pageSize) {
        *why = QStringLiteral("its pages are of another size");
        return false;
    }
    if (!sameRun(path, logPath)) {
        *why = QStringLiteral("the data file was put in place after it was written");
        return false;
    }
    return true;
}

// ---- The check on an open file -------------------------------------------------------------

struct Connection {
    sqlite3* db = nullptr;
    ~Connection() { sqlite3_close_v2(db); }
};

enum class Open { ReadOnly, AsOnDisk, Playing };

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

// Runs one statement; its rows' first cells, or the engine's code.
int firstCells(sqlite3* db, const QString& sql, QStringList* cells, const QString& bound = {})
{
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr);
    if (rc == SQLITE_OK && !bound.isEmpty())
        sqlite3_bind_text(stmt, 1, bound.toUtf8().constData(), -1, SQLITE_TRANSIENT);
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        rc = SQLITE_OK;
        cells->append(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))));
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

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

int stopAfterBound(void* deadline)
{
    return static_cast<QDeadlineTimer*>(deadline)->hasExpired() ? 1 : 0;
}

// The tables and columns the program needs, then the quick check of the structure; the
// quick check stops at the bound and then counts as passed.
Result checkOpen(sqlite3* db, std::chrono::milliseconds bound)
{
    QStringList tables;
    int rc = firstCells(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"),
                        &tables);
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
        rc = firstCells(db, QStringLiteral("SELECT name FROM pragma_table_info(?)"), &columns,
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

    QDeadlineTimer deadline(bound);
    sqlite3_progress_handler(db, 10000, stopAfterBound, &deadline);
    QStringList problems;
    rc = firstCells(db, QStringLiteral("PRAGMA quick_check(5)"), &problems);
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    if (rc == SQLITE_INTERRUPT) {
        qWarning() << "the quick check of the data file stopped after" << bound.count() << "ms";
        return failed(Kind::Sound, 0, {});
    }
    if (rc != SQLITE_OK)
        return fromEngine(db, rc);
    if (problems != QStringList{QStringLiteral("ok")})
        return failed(Kind::Damaged, SQLITE_CORRUPT,
                      QStringLiteral("its structure is damaged (") + problems.value(0).left(200) +
                          QLatin1Char(')'));
    return failed(Kind::Sound, 0, {});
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
                 int* engineCode = nullptr)
{
    Connection connection;
    int rc = openFile(connection, path, how);
    if (rc == SQLITE_OK && how != Open::AsOnDisk)
        rc = sqlite3_exec(connection.db, "BEGIN", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        // The first read takes the file's shared lock and looks for a journal to play.
        QStringList ignored;
        rc = firstCells(connection.db, QStringLiteral("PRAGMA schema_version"), &ignored);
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
    return checkOpen(connection.db, bound);
}

// What playing the journal makes of the file, seen on a private copy of both.
std::optional<Result> checkPlayed(const QString& path, const QString& journalPath,
                                  std::chrono::milliseconds bound)
{
    QTemporaryDir scratch;
    const QString copy = scratch.filePath(QStringLiteral("played.kvb"));
    if (!scratch.isValid() || !QFile::copy(path, copy) ||
        !QFile::copy(journalPath, copy + QStringLiteral("-journal"))) {
        qWarning() << "no room to try the journal of" << path << "on a copy";
        return std::nullopt;
    }
    return checkFile(copy, Open::Playing, bound);
}

// Renames a companion file that does not belong to the data file; never deletes it.
bool setAside(const QString& companion, Result* result)
{
    const QString aside = companion + QStringLiteral("-not-played-") +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (!QFile::rename(companion, aside))
        return false;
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

QString accountName(uid_t uid)
{
    if (const passwd* entry = ::getpwuid(uid))
        return QString::fromLocal8Bit(entry->pw_name);
    return QString::number(uid);
}

} // namespace

QStringList companions(const QString& path)
{
    return {path + QStringLiteral("-journal"), path + QStringLiteral("-wal"),
            path + QStringLiteral("-shm")};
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

Result inspect(const QString& path, std::chrono::milliseconds bound)
{
    const QFileInfo info(path);
    if (!info.exists())
        return failed(Kind::Missing, 0, {});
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

    const QString journalPath = path + QStringLiteral("-journal");
    const QString logPath = path + QStringLiteral("-wal");
    const bool logBeside = header->wal && QFileInfo(logPath).size() > 0;

    // A log of a file in write-ahead-log mode is read with the file (never written into it
    // by a read-only connection), so a log that belongs is checked with it.
    if (logBeside) {
        QString why;
        if (logBelongs(path, logPath, *header, &why))
            return checkFile(path, Open::ReadOnly, bound);
        Result alone = withoutCompanion(path, logPath, why, bound);
        // The log's index goes with it: it describes that log.
        const QString index = path + QStringLiteral("-shm");
        if (!alone.setAsideTo.isEmpty() && QFileInfo::exists(index))
            QFile::rename(index, alone.setAsideTo + QStringLiteral("-shm"));
        return alone;
    }

    int engine = SQLITE_OK;
    Result readOnly = checkFile(path, Open::ReadOnly, bound, &engine);
    if (engine != SQLITE_READONLY_ROLLBACK)
        return readOnly;

    // A journal no program is using: SQLite would play it at the first read.
    QString why;
    if (journalBelongs(path, journalPath, *header, &why)) {
        const std::optional<Result> played = checkPlayed(path, journalPath, bound);
        Result result = played.value_or(failed(Kind::Sound, 0, {}));
        if (result.kind == Kind::Sound)
            result.journalPlayed = true;
        else if (result.kind == Kind::Damaged)
            result.detail += QStringLiteral(", even with the journal of its last run");
        return result;
    }
    return withoutCompanion(path, journalPath, why, bound);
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
    Backup latest;
    for (const QString& candidate : std::as_const(candidates)) {
        const QFileInfo info(candidate);
        const std::optional<Header> header =
            info.isFile() && info.size() > 0 ? readHeader(candidate) : std::nullopt;
        if (!header || !header->database)
            continue;
        if (latest.path.isEmpty() || info.lastModified() > latest.made)
            latest = {info.absoluteFilePath(), info.lastModified()};
    }
    return latest;
}

// ---- Words -----------------------------------------------------------------------------------

namespace {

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

} // namespace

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
               QStringLiteral(" lies a journal of an earlier run that does not belong to it: ") +
               result.detail +
               QStringLiteral(". Platewell has changed nothing. Move the journal out of ") +
               folder + QStringLiteral(" (keep it) and start Platewell again.");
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
    default:
        return {};
    }
    return explanation(result, path);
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
