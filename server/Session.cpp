#include "Session.h"

#include "DbServer.h"
#include "PasswordHash.h"
#include "SessionMemory.h"
#include "TempSpace.h"
#include "common/Collation.h"
#include "store/SqliteConnection.h"

#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <chrono>
#include <new>
#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

using namespace NetProtocol;

namespace {

// The program sends this after connecting; SQLite is in autocommit mode anyway.
bool isSetAutocommit(const QString& sql)
{
    // Every statement passes here: most are told apart by their first word, without a search
    // of their whole text or a copy of it.
    if (!QStringView(sql).trimmed().startsWith(QLatin1String("SET"), Qt::CaseInsensitive) ||
        !sql.contains(QLatin1String("AUTOCOMMIT"), Qt::CaseInsensitive))
        return false;
    QString text = sql.simplified().toUpper();
    if (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    return text.simplified() == QLatin1String("SET AUTOCOMMIT TO ON");
}

// A BEGIN without a mode takes the write lock at once, so two stations that read and then
// write cannot each wait for the other.
QString withImmediateBegin(const QString& sql)
{
    const QStringView text = QStringView(sql).trimmed();
    if (!text.startsWith(QLatin1String("BEGIN"), Qt::CaseInsensitive))
        return sql;
    // The program's own BEGIN, at every transaction, without the pattern.
    if (sql.compare(QLatin1String("BEGIN"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("BEGIN IMMEDIATE");
    static const QRegularExpression bare(
        QStringLiteral(R"(^(\s*BEGIN)(?!\s+(DEFERRED|IMMEDIATE|EXCLUSIVE)\b)(?=\s|;|$))"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = bare.match(sql);
    if (!match.hasMatch())
        return sql;
    return match.captured(1) + QStringLiteral(" IMMEDIATE") + sql.mid(match.capturedEnd(1));
}

// Whose a file or folder is: its owner's name, or the number when it has none.
QString ownerOf(const QFileInfo& entry)
{
    return entry.owner().isEmpty() ? QString::number(entry.ownerId()) : entry.owner();
}

// What a station is told when the server cannot write its database: the folder and the file,
// whose each is and whom the server runs as, which the administrator needs to mend it (the
// engine writes its log and index files beside the database, so the folder counts too).
QString readOnlyWords(const QString& path, const QString& engine)
{
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    const passwd* self = ::getpwuid(::geteuid());
    const QString runsAs =
        self ? QString::fromLocal8Bit(self->pw_name) : QString::number(::geteuid());
    return QStringLiteral("the server cannot write its database folder %1, which belongs to %2, "
                          "or the database file %3 in it, which belongs to %4: the server runs "
                          "as %5, which must be able to write both (%6)")
        .arg(folder.absoluteFilePath(), ownerOf(folder), file.fileName(), ownerOf(file), runsAs,
             engine);
}

// What a station sends is written to the log only with its control characters blanked, so
// it cannot forge log lines.
QString printable(const QString& text, qsizetype limit)
{
    QString shown = text.left(limit);
    for (QChar& c : shown) {
        const QChar::Category kind = c.category();
        // U+2028 and U+2029 end a line as surely as a line feed does in what reads the log.
        if (kind == QChar::Other_Control || kind == QChar::Separator_Line ||
            kind == QChar::Separator_Paragraph)
            c = QLatin1Char('?');
    }
    return shown;
}

// Whole seconds, for a wait of that many milliseconds that must not be said shorter.
qint64 secondsUp(qint64 ms)
{
    return (ms + 999) / 1000;
}

// Pragmas that take a value and still only read: the program reads a table's columns. Any
// other pragma with a value changes the connection, the file or the process (the schema,
// the locking mode, the folder of temporary files) and is refused.
bool readingPragma(const char* name)
{
    static const char* const reading[] = {
        "table_info",  "table_xinfo",      "table_list",        "index_info",      "index_list",
        "index_xinfo", "foreign_key_list", "foreign_key_check", "integrity_check", "quick_check",
    };
    for (const char* r : reading) {
        if (name && qstricmp(name, r) == 0)
            return true;
    }
    return false;
}

// Whether a statement of the connection is being run (SQLite prepares the statements of
// VACUUM while the VACUUM runs).
bool statementRunning(sqlite3* db)
{
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s)) {
        if (sqlite3_stmt_busy(s))
            return true;
    }
    return false;
}

// Room in a reply frame for everything but the rows: the station takes no larger reply, and a
// larger result is refused while the session goes on.
constexpr qint64 kReplyHeadroom = 64 * 1024;
// The longest LIKE or GLOB pattern a statement may use.
constexpr int kMostPatternBytes = 1000;
// How long an ending session waits for the station to close its end.
constexpr int kClosingMs = 500;
// A running statement says it is still at work this often (the stations give up on a server
// that says nothing for a few seconds), looking at the clock every so many steps.
constexpr qint64 kWorkingEveryMs = 1000;
constexpr int kProgressSteps = 10000;
// How long a login waits for one of the server's password checks per second.
constexpr int kMostCheckWaitMs = 2000;
// Why a session ends when the server stops (SIGTERM: the service stopped or restarted).
const QString kStopping = QStringLiteral("the server is stopping");
// Why a connection ends whose login the stop cut off: its station was not told no, and
// connects again once the server is back.
const QString kLoginCut = QStringLiteral("login cut off, the server is stopping");
// A station seen still connected this recently has not given up on what it sent: it gives up
// only after seconds without an answer, and looks for what it sent only after a new login.
constexpr qint64 kPeerSeenMs = 1;

} // namespace

Session::Session(ServerState& state, QString address, int descriptor, quint64 pending)
    : m_state(state), m_rows(qint64(kDefaultMaxFrame) - kReplyHeadroom), m_peer(std::move(address)),
      m_who(m_peer), m_descriptor(descriptor), m_pending(pending)
{
    m_lastHeard.start();
}

Session::~Session() = default;

void Session::serve() noexcept
{
    // Whatever fails here, for want of memory or anything else, ends this session only: an
    // exception that left the session's thread would end the server.
    // What SQLite may allocate for this session, counted on its thread.
    SessionMemory::bindThread(SessionMemory::kSessionBytes);
    // And what its temporary tables, sorts and work files may take on disk.
    TempSpace::bindThread(TempSpace::kSessionBytes);
    try {
        converse();
    } catch (const std::bad_alloc&) {
        // What one connection needs is bounded, but many at once can still exhaust memory.
        end(QStringLiteral("the server is out of memory"));
    } catch (const std::exception& failure) {
        QString why = QStringLiteral("failed");
        try {
            why += QStringLiteral(": ") + QString::fromLocal8Bit(failure.what());
        } catch (const std::bad_alloc&) {
        }
        end(why);
    }
    finish();
}

void Session::converse()
{
    const ServerSettings& s = m_state.settings;
    // The handshake and the login must be done within this.
    const QDeadlineTimer login(qint64(s.handshakeTimeout * 1000));
    const QString problem = m_link.accept(m_descriptor, m_state.tls, login);
    if (!problem.isEmpty()) {
        // The stop shut the socket in the middle of the handshake.
        if (m_state.stopping)
            end(kStopping);
        else
            end(m_link.failure() == TlsLink::Failure::TimedOut
                    ? QStringLiteral("no TLS handshake and login in time")
                    : QStringLiteral("no TLS: ") + problem);
    } else if (const auto body = receive(kMaxHelloFrame, login)) {
        // Before the login nothing larger than a hello is taken in.
        m_state.helloReceived(m_pending);
        hello(*body);
    }
    while (!m_ending) {
        if (const auto body = receive(quint32(s.maxFrameBytes), deadline()))
            handle(*body);
    }
}

QDeadlineTimer Session::deadline() const
{
    const ServerSettings& s = m_state.settings;
    qint64 left = qint64(s.idleTimeout * 1000) - m_lastHeard.elapsed();
    if (m_transactionAge.isValid())
        left = std::min(left, qint64(s.transactionLimit * 1000) - m_transactionAge.elapsed());
    // A negative time would mean "never".
    return QDeadlineTimer(std::max<qint64>(0, left));
}

std::optional<QByteArray> Session::receive(quint32 limit, const QDeadlineTimer& until)
{
    QString why;
    auto body = m_link.readFrame(limit, until, why);
    if (body) {
        m_lastHeard.start();
        return body;
    }
    // The stop shut the socket: that, not the station, ended the wait.
    if (m_state.stopping) {
        end(kStopping);
        return std::nullopt;
    }
    switch (m_link.failure()) {
    case TlsLink::Failure::TimedOut:
        if (!m_loggedIn)
            end(QStringLiteral("no TLS handshake and login in time"));
        else if (m_transactionAge.isValid() &&
                 m_transactionAge.elapsed() >= qint64(m_state.settings.transactionLimit * 1000))
            end(QStringLiteral("transaction open for too long"));
        else
            end(QStringLiteral("silent for too long"));
        break;
    case TlsLink::Failure::Closed:
        end(QStringLiteral("closed by the station"));
        break;
    default:
        end(QStringLiteral("connection failed: ") + why);
        break;
    }
    return std::nullopt;
}

void Session::handle(const QByteArray& body)
{
    // What came in as the server began to stop is not run.
    if (m_state.stopping) {
        end(kStopping);
        return;
    }
    if (!m_loggedIn) {
        hello(body);
        return;
    }
    switch (typeOf(body).value_or(Type::Hello)) {
    case Type::Execute:
        execute(body);
        break;
    case Type::Ping:
        send(frame(Type::Pong));
        break;
    case Type::Bye:
        end(QStringLiteral("said goodbye"));
        break;
    default:
        end(QStringLiteral("malformed message"));
        break;
    }
}

void Session::hello(const QByteArray& body)
{
    // A stopping server takes no more logins (the first hello comes here straight).
    if (m_state.stopping) {
        end(kStopping);
        return;
    }
    // A station of another version is told so in words, whatever else its hello holds: it
    // takes nothing less for another version, and a server that hangs up for a restart.
    const auto version = helloVersion(body);
    if (version && *version != kVersion) {
        if (const auto other = readHello(body))
            m_who = m_peer + QLatin1Char(' ') + printable(other->station, 64);
        refuse(Refusal::Version,
               QStringLiteral("The database server speaks protocol version %1, this program "
                              "version %2. Install matching versions.")
                   .arg(kVersion)
                   .arg(*version));
        return;
    }
    const auto h = readHello(body);
    if (!h || h->magic != kMagic) {
        end(QStringLiteral("not a Platewell station"));
        return;
    }
    m_who = m_peer + QLatin1Char(' ') + printable(h->station, 64);
    // A login the server has no place for is refused before its password is checked: stations
    // trying again and again against a full server take none of the checks others need.
    if (const auto full = m_state.sessionRoom(m_peer, h->replaces)) {
        refuseFull(*full);
        return;
    }
    // The attempt counts before the slow check, so simultaneous guesses cannot pass the
    // address's wait between them.
    const ServerState::LoginTurn turn = m_state.loginStarts(m_peer);
    if (turn.waitMs > 0) {
        // The station says how long: every station behind this address waits as long.
        refuse(Refusal::LockedOut,
               QStringLiteral("Too many failed logins from this computer's address. Its next "
                              "login is checked in %1 seconds.")
                   .arg(secondsUp(turn.waitMs)));
        return;
    }
    // The server's own bound on password checks, whoever sends them. While the login waits
    // for one, its connection's place may go to a newer connection.
    switch (m_state.takePasswordCheck(QDeadlineTimer(kMostCheckWaitMs), m_pending, turn.standing)) {
    case ServerState::Check::Taken:
        break;
    case ServerState::Check::NoneInTime:
        m_state.loginEnds(m_peer, std::nullopt);
        refuse(Refusal::LockedOut, QStringLiteral("The database server is checking as many "
                                                  "logins as it allows. Try again in a "
                                                  "moment."));
        return;
    case ServerState::Check::PlaceGiven:
        m_state.loginEnds(m_peer, std::nullopt);
        end(QStringLiteral("closed to make room for a newer connection"));
        return;
    }
    // A check the server has no memory for counts neither way, and the station may try again.
    std::optional<bool> accepted;
    try {
        accepted = h->user == userName()
                       ? PasswordHash::verify(h->password, m_state.settings.passwordHash)
                       : std::optional<bool>(false);
    } catch (const std::bad_alloc&) {
    }
    m_state.passwordCheckDone();
    m_state.loginEnds(m_peer, accepted);
    if (!accepted) {
        refuse(Refusal::Unavailable, QStringLiteral("The database server is short of memory. "
                                                    "Try again shortly."));
        return;
    }
    if (!*accepted) {
        serverLog(m_who + QStringLiteral(": login failed"));
        // Answered at once, with the wait the failure started: the connection holds neither
        // its place nor its thread while the address waits, and the address's logins are
        // refused unchecked until the wait is over.
        QString refused = QStringLiteral("The database server refused the user name or the "
                                         "password.");
        if (const qint64 waitMs = m_state.loginWaitMs(m_peer); waitMs > 0)
            refused += QStringLiteral(" The next login from this computer's address is checked "
                                      "in %1 seconds.")
                           .arg(secondsUp(waitMs));
        refuse(Refusal::Login, refused);
        return;
    }
    // A number no other session shares, whichever run of the server made it: a station that
    // reads it in an answer knows which session ran its statement, and names it when it gives
    // the session up.
    do
        m_epoch = QRandomGenerator::system()->generate64();
    while (m_epoch == 0);
    if (const auto full = m_state.sessionStarts(m_peer, m_epoch, m_descriptor, h->replaces)) {
        refuseFull(*full);
        return;
    }
    m_loggedIn = true;

    if (!ServerSettings::plainDatabaseName(h->database) ||
        !QFileInfo(m_state.settings.databasePath(h->database)).isFile()) {
        refuse(Refusal::UnknownDatabase,
               QStringLiteral("The database server has no database named ") +
                   printable(h->database, 100));
        return;
    }
    // Names sort in the station's language, as its own lists sort them, whatever the server's.
    Collation::followOnThisThread(QLocale(h->locale));
    if (!openDatabase(h->database)) {
        // A folder or file the server may not write is the administrator's to mend, and the
        // words say which and whose.
        const int code = int(m_db->errorCode() & 0xff);
        const QString why =
            code == SQLITE_READONLY || code == SQLITE_CANTOPEN || code == SQLITE_PERM
                ? readOnlyWords(m_state.settings.databasePath(h->database), m_db->errorMessage())
                : m_db->errorMessage();
        refuse(Refusal::Unavailable, QStringLiteral("The database ") + h->database +
                                         QStringLiteral(" cannot be opened: ") + why);
        return;
    }
    m_state.admitted(m_pending);
    m_pending = 0;
    // The silence allowed starts now: the password check may have taken a while.
    m_lastHeard.start();
    serverLog(m_who + QStringLiteral(": connected to ") + h->database);
    Greeting welcome;
    welcome.welcome = true;
    welcome.epoch = m_epoch;
    send(frame(welcome));
}

bool Session::openDatabase(const QString& name)
{
    m_db = std::make_unique<SqliteConnection>();
    m_writeLock = m_state.writeLock(m_state.settings.databasePath(name));
    m_commits = m_state.commitSync(m_state.settings.databasePath(name));
    bool opened = false;
    {
        // A commit is written to the log without a sync of its own (NORMAL): the session
        // syncs the log before any answer, and one sync serves the commits of every session
        // written before it.
        const std::lock_guard<std::mutex> turn(m_writeLock->journalSetting());
        opened = m_db->open(m_state.settings.databasePath(name)) &&
                 m_db->select(QStringLiteral("PRAGMA journal_mode=WAL")) &&
                 m_db->execute(QStringLiteral("PRAGMA synchronous=NORMAL")) &&
                 m_db->execute(QStringLiteral("PRAGMA temp.secure_delete=OFF"));
    }
    if (!opened) {
        serverLog(m_who + QStringLiteral(": cannot open ") + name + QStringLiteral(": ") +
                  m_db->errorMessage());
        return false;
    }
    sqlite3* db = m_db->handle();
    // Ordinary SQL cannot corrupt the file (a writable schema, a journal turned off).
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_busy_handler(db, &Session::waitForLock, this);
    sqlite3_set_authorizer(db, &Session::authorize, this);
    sqlite3_commit_hook(db, &Session::commitBegins, this);
    sqlite3_wal_hook(db, &Session::logWritten, this);
    // Matching a LIKE or GLOB pattern recurses once per wildcard, and a session's thread has
    // a small stack: patterns are kept far below SQLite's own limit (50,000 bytes).
    sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, kMostPatternBytes);
    // No value larger than a message can carry is ever made.
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, SessionMemory::kLongestValue);
    // A statement that runs for a while tells the station it is still at work, so that the
    // station can tell a busy server from a hung one.
    sqlite3_progress_handler(db, kProgressSteps, &Session::progress, this);
    m_watched = m_state.watchdog.watch(db, m_descriptor);
    return true;
}

int Session::authorize(void* self, int action, const char* first, const char* second, const char*,
                       const char*)
{
    auto* session = static_cast<Session*>(self);
    const auto deny = [session](int code, const QString& why) {
        session->m_refusalCode = code;
        session->m_refusal = why;
        return SQLITE_DENY;
    };
    switch (action) {
    case SQLITE_ATTACH:
        // A session reaches its own database only. The one attachment allowed is the one
        // VACUUM makes of its own work file: a literal empty name, prepared while the VACUUM
        // statement runs. An ATTACH the station sends is prepared while nothing runs, and its
        // name may reach SQLite as a bound value or an expression (no name given here).
        if (!first || *first || !session->m_db || !statementRunning(session->m_db->handle()))
            return deny(SQLITE_AUTH, QStringLiteral("a session reaches its own database only: "
                                                    "ATTACH and VACUUM INTO are refused"));
        // VACUUM renumbers the rowids other stations hold in their lists.
        if (session->m_state.sessions.load() > 1)
            return deny(SQLITE_BUSY,
                        QStringLiteral("VACUUM is refused while other stations are connected"));
        // Its work file is a copy of the whole database, beyond any session's bound.
        TempSpace::copyingDatabase(true);
        return SQLITE_OK;
    case SQLITE_PRAGMA:
        if (second && !readingPragma(first))
            return deny(SQLITE_AUTH, QStringLiteral("PRAGMA %1 can only be read on the server")
                                         .arg(QString::fromUtf8(first)));
        return SQLITE_OK;
    case SQLITE_FUNCTION:
        // Its two-argument form takes a raw pointer from the caller.
        if (second && qstricmp(second, "fts3_tokenizer") == 0)
            return deny(SQLITE_AUTH, QStringLiteral("fts3_tokenizer is refused on the server"));
        return SQLITE_OK;
    default:
        return SQLITE_OK;
    }
}

void Session::sayWorking()
{
    if (!m_working.isValid() || m_working.elapsed() < kWorkingEveryMs)
        return;
    m_working.start();
    send(frame(Type::Working));
}

int Session::progress(void* self)
{
    auto* session = static_cast<Session*>(self);
    session->sayWorking();
    // A station that takes no word any more is gone, and a stopping server runs nothing on:
    // the statement stops.
    return session->m_ending || session->m_state.stopping ? 1 : 0;
}

int Session::waitForLock(void* self, int attempt)
{
    auto* session = static_cast<Session*>(self);
    if (attempt == 0)
        session->m_waiting.start();
    const qint64 waited = session->m_waiting.elapsed();
    if (!session->m_watched || session->m_watched->stopped() || session->m_state.stopping ||
        waited >= qint64(session->m_state.settings.effectiveBusyTimeout() * 1000))
        return 0;
    // The station waits no longer than it said: its cashier is not held up by another
    // station's writing, however long that goes on.
    if (session->m_lockWaitMs > 0 && waited >= session->m_lockWaitMs) {
        session->m_busyGaveUp = true;
        return 0;
    }
    // The server is not hung while another station holds the lock (a report posting): the
    // station hears so and waits on, as for a long statement, instead of giving it up.
    session->sayWorking();
    // Waiting for a lock is not running: a lone statement's time starts once it has it.
    if (!session->m_statementInTransaction)
        session->m_watched->postpone(StatementWatchdog::now() +
                                     qint64(session->m_state.settings.transactionLimit * 1000));
    // Woken when another session lets go of the lock (a release since the last try sends it
    // straight back to trying). Holders outside this server, such as a backup, and lone
    // statements are not seen letting go: for them it tries again shortly.
    using namespace std::chrono_literals;
    session->m_releasesSeen = session->m_writeLock->waitPast(session->m_releasesSeen,
                                                             session->m_holdsWriteLock, 2ms, 100ms);
    return 1;
}

int Session::commitBegins(void* self)
{
    auto* session = static_cast<Session*>(self);
    // A statement's earlier commit, if it made one, is written by now.
    session->commitWritten();
    session->m_commit = session->m_commits->begin();
    return 0;
}

int Session::logWritten(void* self, sqlite3* db, const char* name, int frames)
{
    auto* session = static_cast<Session*>(self);
    // A commit SQLite makes without its commit hook (VACUUM's) counts from here.
    if (!session->m_commit)
        session->m_commit = session->m_commits->begin();
    session->commitWritten();
    // The session's hook on the log takes the place of SQLite's automatic checkpoint. The
    // checkpoint has the log started afresh by the next writer, which it can only when no
    // other station writes or reads from the log meanwhile: it does not wait for them, and
    // copies what it can when they are there.
    if (session->m_commits->checkpointDue(frames)) {
        sqlite3_busy_handler(db, nullptr, nullptr);
        const int done =
            sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
        sqlite3_busy_handler(db, &Session::waitForLock, session);
        session->m_commits->checkpointed(done == SQLITE_OK);
    }
    return SQLITE_OK;
}

void Session::commitWritten()
{
    if (m_commit)
        m_commits->written(std::exchange(m_commit, 0));
}

bool Session::syncLog()
{
    sqlite3_file* log = nullptr;
    if (sqlite3_file_control(m_db->handle(), "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) !=
            SQLITE_OK ||
        !log || !log->pMethods)
        return false;
    return log->pMethods->xSync(log, SQLITE_SYNC_NORMAL) == SQLITE_OK;
}

void Session::refuseFull(Refusal bound)
{
    refuse(bound, bound == Refusal::AddressFull
                      ? QStringLiteral("The database server has as many stations from this "
                                       "computer's address connected as it allows.")
                      : QStringLiteral("The database server has as many stations connected as it "
                                       "allows."));
}

void Session::refuse(Refusal reason, const QString& message)
{
    Greeting refused;
    refused.reason = reason;
    refused.message = message;
    send(frame(refused));
    end(QStringLiteral("refused: ") + message);
}

Reply Session::run(const Request& request, bool& stopped)
{
    Reply reply;
    stopped = false;
    if (!isSetAutocommit(request.sql)) {
        m_refusal.clear();
        m_lockWaitMs = request.lockWaitMs;
        m_busyGaveUp = false;
        m_statementInTransaction = m_db->inTransaction();
        const qint64 limit = qint64(m_state.settings.transactionLimit * 1000);
        const qint64 now = StatementWatchdog::now();
        const qint64 since = m_statementInTransaction && m_transactionAge.isValid()
                                 ? now - m_transactionAge.elapsed()
                                 : now;
        m_watched->begin(since + limit);
        m_releasesSeen = m_writeLock->count();
        // The station hears from the server once a second until its answer, whatever the
        // number of quiet statements before it.
        if (!m_working.isValid())
            m_working.start();
        // Whatever leaves the statement, its commit is not left unwritten for the others.
        struct Written {
            Session& session;
            ~Written() { session.commitWritten(); }
        } written{*this};
        const QString sql = withImmediateBegin(request.sql);
        reply.ok = request.wantRows ? m_db->selectRows(sql, request.params, m_rows)
                                    : m_db->execute(sql, request.params);
        TempSpace::copyingDatabase(false);
        if (!reply.ok)
            m_rows.drop();
        stopped = m_watched->end();
        const bool holds = sqlite3_txn_state(m_db->handle(), nullptr) == SQLITE_TXN_WRITE;
        if (holds != m_holdsWriteLock) {
            m_holdsWriteLock = holds;
            m_writeLock->holding(holds);
        } else if (!holds && !m_statementInTransaction && !request.wantRows) {
            // A lone statement may have written: the lock is free again.
            m_writeLock->released();
        }
    }
    if (!reply.ok) {
        reply.code = m_db->errorCode();
        const int engineCode = sqlite3_errcode(m_db->handle());
        reply.extendedCode =
            engineCode == reply.code ? sqlite3_extended_errcode(m_db->handle()) : reply.code;
        reply.message = m_db->errorMessage();
        if (SessionMemory::takeRefusal() && reply.code == SQLITE_NOMEM) {
            reply.message = QStringLiteral("the statement needs more memory than the server "
                                           "gives one station (%1 MB) and was stopped")
                                .arg(SessionMemory::kSessionBytes / (1024 * 1024));
        } else if (TempSpace::takeRefusal() && reply.code == SQLITE_FULL) {
            reply.message = QStringLiteral("the statement needs more temporary space than the "
                                           "server gives one station (%1 MB) and was stopped")
                                .arg(TempSpace::kSessionBytes / (1024 * 1024));
        } else if (reply.code == SQLITE_TOOBIG && reply.message == QLatin1String("string or "
                                                                                 "blob too big")) {
            reply.message = QStringLiteral("the statement would make a value larger than the "
                                           "server allows (%1 MB)")
                                .arg(SessionMemory::kLongestValue / (1024 * 1024));
        }
        if (!m_refusal.isEmpty()) {
            reply.code = reply.extendedCode = m_refusalCode;
            reply.message = m_refusal;
        } else if (m_busyGaveUp && (reply.code & 0xff) == SQLITE_BUSY) {
            reply.code = Code::Busy;
            reply.message = busyMessage();
        } else if ((reply.code & 0xff) == SQLITE_READONLY) {
            // The station's office can do nothing about it; the administrator needs the file.
            reply.message = readOnlyWords(m_db->path(), reply.message);
        } else if (stopped) {
            reply.code = reply.extendedCode = SQLITE_INTERRUPT;
            reply.message = QStringLiteral("the statement ran longer than the server allows "
                                           "(%1 seconds) and was stopped")
                                .arg(m_state.settings.transactionLimit);
        }
    }
    reply.changes = m_db->changes();
    reply.lastInsertRowId = m_db->lastInsertRowId();
    reply.inTransaction = m_db->inTransaction();
    return reply;
}

void Session::execute(const QByteArray& body)
{
    // More values than one statement can take are refused before any is decoded: millions
    // of them fit in a frame, and each would cost far more memory than its byte on the wire.
    const int mostValues = sqlite3_limit(m_db->handle(), SQLITE_LIMIT_VARIABLE_NUMBER, -1);
    bool tooMany = false;
    const auto request = readRequest(body, quint32(std::max(0, mostValues)), tooMany);
    if (tooMany) {
        Reply refused;
        refused.ok = false;
        refused.code = refused.extendedCode = SQLITE_AUTH;
        refused.message =
            QStringLiteral("a statement takes at most %1 values on the server").arg(mostValues);
        refused.inTransaction = m_db->inTransaction();
        refused.epoch = m_epoch;
        refused.failedAt = m_sinceAnswer;
        send(frame(refused));
        // A station never sends that many; whoever does is not one, so its session ends.
        end(QStringLiteral("too many values in one statement"));
        return;
    }
    if (!request) {
        end(QStringLiteral("malformed request"));
        return;
    }
    ++m_sinceAnswer;
    if (m_heldFailure) {
        // After a quiet statement failed, nothing runs until the answer, which is its failure.
        if (!request->quiet) {
            Reply failure = *std::exchange(m_heldFailure, std::nullopt);
            failure.inTransaction = m_db->inTransaction();
            answer(failure);
        }
        return;
    }
    // A station that gave up waiting has hung up: what it sent last is not run, so a write
    // it reports as unanswered is not done behind its back after it looked for it. The
    // statements of one exchange follow one another at once and are looked at together, and
    // the wait that brought them in has looked already.
    if (const QElapsedTimer& waited = m_link.peerSeen();
        waited.isValid() && (!m_peerSeen.isValid() || m_peerSeen < waited))
        m_peerSeen = waited;
    if (!m_peerSeen.isValid() || m_peerSeen.elapsed() >= kPeerSeenMs) {
        if (StatementWatchdog::peerGone(m_descriptor)) {
            end(QStringLiteral("closed by the station before its statement was run"));
            return;
        }
        m_peerSeen.start();
    }
    bool stopped = false;
    Reply reply = run(*request, stopped);
    // A stopping server answers nothing more (a statement it stopped would read as the
    // statement's own failure): the session ends as a lost station's does, rolling back what
    // it had open, and the station finds it gone.
    if (m_state.stopping) {
        end(kStopping);
        return;
    }
    reply.failedAt = m_sinceAnswer - 1;
    if (stopped && (m_statementInTransaction || reply.inTransaction)) {
        // What the transaction did is rolled back as the session ends.
        end(QStringLiteral("statement stopped: transaction open for too long, or the station "
                           "is gone"));
        return;
    }
    if (!reply.inTransaction)
        m_transactionAge.invalidate();
    else if (!m_transactionAge.isValid())
        m_transactionAge.start();
    m_lastHeard.start();
    if (request->quiet) {
        // A quiet statement's rows are never sent.
        m_rows.drop();
        if (!reply.ok)
            m_heldFailure = std::move(reply);
        // Many short statements run no progress handler: the word is given between them.
        sayWorking();
        return;
    }
    answer(reply);
}

void Session::answer(Reply reply)
{
    reply.epoch = m_epoch;
    m_sinceAnswer = 0;
    m_working.invalidate();
    // Nothing that may show a commit (its own answer above all) goes before the commit is on
    // disk. A log that could not be synced leaves the server not knowing what is on disk.
    if (!m_commits->waitDurable([this] { return syncLog(); }))
        serverHalt(QStringLiteral("the database's log could not be written to disk: the server "
                                  "stops, so that no station is told that a commit is stored "
                                  "when it may not be"));
    QByteArray bytes =
        reply.ok && m_rows.ready()
            ? m_rows.finish(reply.changes, reply.lastInsertRowId, reply.inTransaction, m_epoch)
            : frame(reply);
    if (quint64(bytes.size()) > kDefaultMaxFrame) {
        Reply tooLarge;
        tooLarge.ok = false;
        tooLarge.code = tooLarge.extendedCode = SQLITE_TOOBIG;
        tooLarge.message = QStringLiteral("the result is too large to send");
        tooLarge.inTransaction = reply.inTransaction;
        tooLarge.epoch = m_epoch;
        bytes = frame(tooLarge);
    }
    send(bytes);
    // The answer's memory is counted in the session's share until it is given back.
    bytes = QByteArray();
    m_rows.drop();
}

void Session::send(const QByteArray& bytes)
{
    if (m_ending)
        return;
    // A station that takes no answer is treated as one that sends nothing.
    const QDeadlineTimer until =
        m_loggedIn ? deadline() : QDeadlineTimer(qint64(m_state.settings.handshakeTimeout * 1000));
    QString why;
    if (m_link.write(bytes, until, why))
        return;
    if (m_state.stopping)
        end(kStopping);
    else
        end(m_link.failure() == TlsLink::Failure::TimedOut
                ? QStringLiteral("the station takes no answer")
                : QStringLiteral("connection failed: ") + why);
}

void Session::end(const QString& why)
{
    if (m_ending)
        return;
    m_ending = true;
    m_why = why;
}

void Session::finish() noexcept
{
    // What the session holds is given back first, whatever happens; the log lines come after,
    // since they need memory, which may be what ran out.
    const bool rollBack = m_db && m_db->inTransaction();
    if (rollBack) {
        try {
            m_db->execute(QStringLiteral("ROLLBACK"));
        } catch (const std::bad_alloc&) {
            // Closing the connection below rolls it back as well.
        }
    }
    if (m_watched) {
        m_watched->release();
        m_watched.reset();
    }
    if (m_db)
        m_db->close();
    m_db.reset();
    if (m_holdsWriteLock) {
        m_holdsWriteLock = false;
        m_writeLock->holding(false);
    }
    if (m_loggedIn && !m_state.sessionEnds(m_epoch))
        m_why = QStringLiteral("its station logged in again");
    m_loggedIn = false;
    const bool beforeLogin = m_pending != 0;
    if (beforeLogin && m_why == kStopping) {
        m_why = kLoginCut;
        ++m_state.loginsCut;
    }
    if (beforeLogin && !m_state.admitted(m_pending))
        m_why = QStringLiteral("closed to make room for a newer connection");
    m_pending = 0;
    m_state.connectionCloses(m_descriptor);
    try {
        if (rollBack)
            serverLog(m_who + QStringLiteral(": open transaction rolled back"));
        const QString line = m_who + QStringLiteral(": session ended, ") + m_why;
        // Connections that never log in can come by the thousand: their lines are thinned.
        if (beforeLogin)
            m_state.preLoginLog.write(line);
        else
            serverLog(line);
        // Closing politely lets what was written last (a refusal) reach the station first.
        m_link.close(QDeadlineTimer(kClosingMs));
    } catch (const std::bad_alloc&) {
        m_link.drop();
    }
}
