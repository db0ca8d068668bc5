#include "Session.h"

#include "DbServer.h"
#include "PasswordHash.h"
#include "store/SqliteConnection.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSslSocket>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <sqlite3.h>
#include <unistd.h>

using namespace NetProtocol;

namespace {

// The program sends this after connecting; SQLite is in autocommit mode anyway.
bool isSetAutocommit(const QString& sql)
{
    QString text = sql.simplified().toUpper();
    if (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    return text.simplified() == QLatin1String("SET AUTOCOMMIT TO ON");
}

// A BEGIN without a mode takes the write lock at once, so two stations that read and then
// write cannot each wait for the other.
QString withImmediateBegin(const QString& sql)
{
    static const QRegularExpression bare(
        QStringLiteral(R"(^(\s*BEGIN)(?!\s+(DEFERRED|IMMEDIATE|EXCLUSIVE)\b)(?=\s|;|$))"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = bare.match(sql);
    if (!match.hasMatch())
        return sql;
    return match.captured(1) + QStringLiteral(" IMMEDIATE") + sql.mid(match.capturedEnd(1));
}

// What a station sends is written to the log only with its control characters blanked, so
// it cannot forge log lines.
QString printable(const QString& text, qsizetype limit)
{
    QString shown = text.left(limit);
    for (QChar& c : shown) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    }
    return shown;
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

// Room in a reply frame for everything but the rows.
constexpr qint64 kReplyHeadroom = 64 * 1024;

} // namespace

Session::Session(ServerState& state, QString address)
    : m_state(state), m_peer(std::move(address)), m_who(m_peer)
{}

Session::~Session() = default;

void Session::start(qintptr descriptor)
{
    m_lastHeard.start();
    m_connected.start();
    m_socket = new QSslSocket(this);
    if (!m_socket->setSocketDescriptor(descriptor)) {
        ::close(int(descriptor));
        finish(QStringLiteral("connection lost at once"));
        return;
    }
    m_descriptor = int(descriptor);
    // Each reply is one small write the station waits for: never hold it back.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Before the login nothing larger than a hello is taken in.
    m_socket->setReadBufferSize(kMaxHelloFrame);
    m_socket->setSslConfiguration(m_state.tls);
    QObject::connect(m_socket, &QSslSocket::readyRead, this, [this] { readFrames(); });
    QObject::connect(m_socket, &QSslSocket::disconnected, this,
                     [this] { end(QStringLiteral("closed by the station")); });
    QObject::connect(m_socket, &QSslSocket::errorOccurred, this,
                     [this](QAbstractSocket::SocketError error) {
                         if (!m_socket->isEncrypted())
                             end(QStringLiteral("no TLS: ") + m_socket->errorString());
                         else if (error != QAbstractSocket::RemoteHostClosedError)
                             end(QStringLiteral("connection failed: ") + m_socket->errorString());
                     });
    m_watchdog = new QTimer(this);
    QObject::connect(m_watchdog, &QTimer::timeout, this, [this] { watch(); });
    const double shortest =
        std::min({m_state.settings.idleTimeout, m_state.settings.transactionLimit,
                  m_state.settings.handshakeTimeout});
    m_watchdog->start(std::clamp(int(shortest * 1000 / 4), 50, 1000));
    m_socket->startServerEncryption();
}

void Session::readFrames()
{
    while (m_socket && !m_closing && !m_paused) {
        m_buffer += m_socket->readAll();
        const quint32 limit = m_loggedIn ? quint32(m_state.settings.maxFrameBytes) : kMaxHelloFrame;
        bool tooLarge = false;
        const auto body = takeFrame(m_buffer, limit, tooLarge);
        if (tooLarge) {
            end(QStringLiteral("frame too large"));
            return;
        }
        if (!body)
            return;
        m_lastHeard.start();
        handle(*body);
    }
}

void Session::handle(const QByteArray& body)
{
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
    const auto h = readHello(body);
    if (!h || h->magic != kMagic) {
        end(QStringLiteral("not a Platewell station"));
        return;
    }
    m_who = m_peer + QLatin1Char(' ') + printable(h->station, 64);
    if (h->version != kVersion) {
        refuse(Refusal::Version,
               QStringLiteral("The database server speaks protocol version %1, this program "
                              "version %2. Install matching versions.")
                   .arg(kVersion)
                   .arg(h->version));
        return;
    }
    // The attempt counts before the slow check, so simultaneous guesses cannot pass the
    // lockout between them.
    if (!m_state.loginStarts(m_peer)) {
        refuse(Refusal::LockedOut, QStringLiteral("Too many failed logins from this computer. "
                                                  "Try again later."));
        return;
    }
    const bool accepted =
        h->user == userName() && PasswordHash::verify(h->password, m_state.settings.passwordHash);
    m_state.loginEnds(m_peer, accepted);
    if (!accepted) {
        serverLog(m_who + QStringLiteral(": login failed"));
        // A failed login is answered late, so passwords cannot be tried quickly.
        m_paused = true;
        QTimer::singleShot(int(m_state.settings.loginDelay * 1000), this, [this] {
            m_paused = false;
            refuse(Refusal::Login, QStringLiteral("The database server refused the user name "
                                                  "or the password."));
        });
        return;
    }
    if (m_state.sessions.fetch_add(1) >= m_state.settings.maxSessions) {
        m_state.sessions.fetch_sub(1);
        refuse(Refusal::Full, QStringLiteral("The database server has as many stations "
                                             "connected as it allows."));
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
    if (!openDatabase(h->database)) {
        refuse(Refusal::Unavailable, QStringLiteral("The database ") + h->database +
                                         QStringLiteral(" cannot be opened: ") +
                                         m_db->errorMessage());
        return;
    }
    m_state.admitted(m_peer);
    m_counted = false;
    m_socket->setReadBufferSize(0);
    // The silence allowed starts now: the password check may have taken a while.
    m_lastHeard.start();
    serverLog(m_who + QStringLiteral(": connected to ") + h->database);
    Greeting welcome;
    welcome.welcome = true;
    send(frame(welcome));
}

bool Session::openDatabase(const QString& name)
{
    m_db = std::make_unique<SqliteConnection>();
    const bool opened = m_db->open(m_state.settings.databasePath(name)) &&
                        m_db->select(QStringLiteral("PRAGMA journal_mode=WAL")) &&
                        m_db->execute(QStringLiteral("PRAGMA synchronous=FULL"));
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
    // The station takes no larger reply; a larger result is refused, the session goes on.
    m_db->setResultLimit(qint64(kDefaultMaxFrame) - kReplyHeadroom);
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
        // A session reaches its own database only. VACUUM attaches a temporary database
        // without a name, and renumbers the rowids other stations hold in their lists.
        if (first && *first)
            return deny(SQLITE_AUTH, QStringLiteral("a session reaches its own database only: "
                                                    "ATTACH and VACUUM INTO are refused"));
        if (session->m_state.sessions.load() > 1)
            return deny(SQLITE_BUSY,
                        QStringLiteral("VACUUM is refused while other stations are connected"));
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

int Session::waitForLock(void* self, int attempt)
{
    auto* session = static_cast<Session*>(self);
    if (attempt == 0)
        session->m_waiting.start();
    const qint64 waited = session->m_waiting.elapsed();
    if (!session->m_watched || session->m_watched->stopped() ||
        waited >= qint64(session->m_state.settings.effectiveBusyTimeout() * 1000))
        return 0;
    // Waiting for a lock is not running: a lone statement's time starts once it has it.
    if (!session->m_statementInTransaction)
        session->m_watched->postpone(StatementWatchdog::now() +
                                     qint64(session->m_state.settings.transactionLimit * 1000));
    // Woken when another session lets go of a lock (a release since the last try sends it
    // straight back to trying); the timeout covers holders outside this server, such as a
    // backup, and a release whose wake-up went to another waiting session.
    using namespace std::chrono_literals;
    session->m_releasesSeen = session->m_state.lockReleases.waitPast(session->m_releasesSeen, 2ms);
    return 1;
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
        m_statementInTransaction = m_db->inTransaction();
        const qint64 limit = qint64(m_state.settings.transactionLimit * 1000);
        const qint64 now = StatementWatchdog::now();
        const qint64 since = m_statementInTransaction && m_transactionAge.isValid()
                                 ? now - m_transactionAge.elapsed()
                                 : now;
        m_watched->begin(since + limit);
        m_releasesSeen = m_state.lockReleases.count();
        const QString sql = withImmediateBegin(request.sql);
        if (request.wantRows) {
            if (auto rows = m_db->select(sql, request.params)) {
                reply.columns = rows->columns();
                reply.declaredTypes = rows->declaredTypes();
                reply.rows = rows->rows();
            } else {
                reply.ok = false;
            }
        } else {
            reply.ok = m_db->execute(sql, request.params);
        }
        stopped = m_watched->end();
        // A transaction ended, or a lone statement may have written: the lock is free.
        if (!m_db->inTransaction() && (m_statementInTransaction || !request.wantRows))
            m_state.lockReleases.released();
    }
    if (!reply.ok) {
        reply.code = m_db->errorCode();
        const int engineCode = sqlite3_errcode(m_db->handle());
        reply.extendedCode =
            engineCode == reply.code ? sqlite3_extended_errcode(m_db->handle()) : reply.code;
        reply.message = m_db->errorMessage();
        if (!m_refusal.isEmpty()) {
            reply.code = reply.extendedCode = m_refusalCode;
            reply.message = m_refusal;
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
    const auto request = readRequest(body);
    if (!request) {
        end(QStringLiteral("malformed request"));
        return;
    }
    bool stopped = false;
    Reply reply = run(*request, stopped);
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
    QByteArray bytes = frame(reply);
    if (quint64(bytes.size()) > kDefaultMaxFrame) {
        Reply tooLarge;
        tooLarge.ok = false;
        tooLarge.code = tooLarge.extendedCode = SQLITE_TOOBIG;
        tooLarge.message = QStringLiteral("the result is too large to send");
        tooLarge.inTransaction = reply.inTransaction;
        bytes = frame(tooLarge);
    }
    send(bytes);
}

void Session::watch()
{
    if (m_closing)
        return;
    const ServerSettings& s = m_state.settings;
    if (!m_loggedIn && !m_paused && m_connected.elapsed() > qint64(s.handshakeTimeout * 1000)) {
        finish(QStringLiteral("no TLS handshake and login in time"));
        return;
    }
    if (m_lastHeard.elapsed() > qint64(s.idleTimeout * 1000)) {
        finish(QStringLiteral("silent for too long"));
        return;
    }
    if (m_transactionAge.isValid() &&
        m_transactionAge.elapsed() > qint64(s.transactionLimit * 1000))
        finish(QStringLiteral("transaction open for too long"));
}

void Session::send(const QByteArray& bytes)
{
    if (!m_socket || bytes.isEmpty())
        return;
    m_socket->write(bytes);
    // Out now, not on the next turn of the event loop.
    m_socket->flush();
}

void Session::end(const QString& why)
{
    if (m_closing)
        return;
    m_closing = true;
    QMetaObject::invokeMethod(
        this, [this, why] { finish(why); }, Qt::QueuedConnection);
}

void Session::finish(const QString& why)
{
    if (!m_socket)
        return;
    m_closing = true;
    if (m_db && m_db->inTransaction()) {
        m_db->execute(QStringLiteral("ROLLBACK"));
        m_state.lockReleases.released();
        serverLog(m_who + QStringLiteral(": open transaction rolled back"));
    }
    if (m_watched) {
        m_watched->release();
        m_watched.reset();
    }
    if (m_db)
        m_db->close();
    m_db.reset();
    if (m_loggedIn)
        m_state.sessions.fetch_sub(1);
    m_loggedIn = false;
    if (m_counted)
        m_state.admitted(m_peer);
    m_counted = false;
    serverLog(m_who + QStringLiteral(": session ended, ") + why);
    QSslSocket* socket = m_socket;
    m_socket = nullptr;
    socket->disconnect(this);
    if (socket->isEncrypted() && socket->state() == QAbstractSocket::ConnectedState) {
        // Closing politely lets what was written (a refusal) reach the station first.
        socket->disconnectFromHost();
        if (socket->state() != QAbstractSocket::UnconnectedState)
            socket->waitForDisconnected(500);
    } else {
        socket->abort();
    }
    // Later, but still on this thread (where its notifiers live). The thread's end deletes
    // them.
    socket->deleteLater();
    if (m_watchdog) {
        m_watchdog->stop();
        m_watchdog->deleteLater();
        m_watchdog = nullptr;
    }
    QThread::currentThread()->quit();
}
