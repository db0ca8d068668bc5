#include "Session.h"

#include "DbServer.h"
#include "PasswordHash.h"
#include "store/SqliteConnection.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSslSocket>
#include <QThread>
#include <QTimer>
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

bool isVacuum(const QString& sql)
{
    static const QRegularExpression vacuum(QStringLiteral(R"(^\s*VACUUM\b)"),
                                           QRegularExpression::CaseInsensitiveOption);
    return vacuum.match(sql).hasMatch();
}

// The program compacts its own database only; "VACUUM INTO" would write a file wherever
// the server may write.
bool isPlainVacuum(const QString& sql)
{
    static const QRegularExpression plain(QStringLiteral(R"(^\s*VACUUM\s*;?\s*$)"),
                                          QRegularExpression::CaseInsensitiveOption);
    return plain.match(sql).hasMatch();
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

// A session reaches its own database only: no other file can be attached. VACUUM's own
// temporary database has no name and stays allowed.
int ownFileOnly(void*, int action, const char* file, const char*, const char*, const char*)
{
    if (action == SQLITE_ATTACH && file && *file)
        return SQLITE_DENY;
    return SQLITE_OK;
}

} // namespace

Session::Session(ServerState& state) : m_state(state) {}

Session::~Session() = default;

void Session::start(qintptr descriptor)
{
    m_socket = new QSslSocket(this);
    m_lastHeard.start();
    if (!m_socket->setSocketDescriptor(descriptor)) {
        ::close(int(descriptor));
        finish(QStringLiteral("connection lost at once"));
        return;
    }
    m_peer = m_socket->peerAddress().toString();
    m_who = m_peer;
    m_socket->setSslConfiguration(m_state.tls);
    QObject::connect(m_socket, &QSslSocket::readyRead, this, [this] { readFrames(); });
    QObject::connect(m_socket, &QSslSocket::disconnected, this,
                     [this] { finish(QStringLiteral("closed by the station")); });
    QObject::connect(
        m_socket, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            if (!m_socket->isEncrypted() && error != QAbstractSocket::RemoteHostClosedError)
                finish(QStringLiteral("no TLS: ") + m_socket->errorString());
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
    while (m_socket && !m_closing) {
        m_buffer += m_socket->readAll();
        bool tooLarge = false;
        const auto body = takeFrame(m_buffer, quint32(m_state.settings.maxFrameBytes), tooLarge);
        if (tooLarge) {
            finish(QStringLiteral("frame too large"));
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
        finish(QStringLiteral("said goodbye"));
        break;
    default:
        finish(QStringLiteral("malformed message"));
        break;
    }
}

void Session::hello(const QByteArray& body)
{
    const auto h = readHello(body);
    if (!h || h->magic != kMagic) {
        finish(QStringLiteral("not a Platewell station"));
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
    if (m_state.lockedOut(m_peer)) {
        refuse(Refusal::LockedOut, QStringLiteral("Too many failed logins from this computer. "
                                                  "Try again later."));
        return;
    }
    if (h->user != userName() ||
        !PasswordHash::verify(h->password, m_state.settings.passwordHash)) {
        m_state.loginFailed(m_peer);
        serverLog(m_who + QStringLiteral(": login failed"));
        // A failed login is answered late, so passwords cannot be tried quickly.
        m_closing = true;
        QTimer::singleShot(int(m_state.settings.loginDelay * 1000), this, [this] {
            m_closing = false;
            refuse(Refusal::Login, QStringLiteral("The database server refused the user name "
                                                  "or the password."));
        });
        return;
    }
    m_state.loginSucceeded(m_peer);
    if (m_state.sessions.fetch_add(1) >= m_state.settings.maxSessions) {
        m_state.sessions.fetch_sub(1);
        refuse(Refusal::Full, QStringLiteral("The database server has as many stations "
                                             "connected as it allows."));
        return;
    }
    m_loggedIn = true;

    const QString path = m_state.settings.databasePath(h->database);
    if (!ServerSettings::plainDatabaseName(h->database) || !QFileInfo(path).isFile()) {
        refuse(Refusal::UnknownDatabase,
               QStringLiteral("The database server has no database named ") +
                   printable(h->database, 100));
        return;
    }
    m_db = std::make_unique<SqliteConnection>();
    const bool opened = m_db->open(path) &&
                        m_db->select(QStringLiteral("PRAGMA journal_mode=WAL")) &&
                        m_db->execute(QStringLiteral("PRAGMA synchronous=FULL"));
    if (!opened) {
        serverLog(m_who + QStringLiteral(": cannot open ") + h->database + QStringLiteral(": ") +
                  m_db->errorMessage());
        refuse(Refusal::Unavailable, QStringLiteral("The database ") + h->database +
                                         QStringLiteral(" cannot be opened: ") +
                                         m_db->errorMessage());
        return;
    }
    sqlite3_busy_timeout(m_db->handle(), int(m_state.settings.busyTimeout * 1000));
    sqlite3_set_authorizer(m_db->handle(), &ownFileOnly, nullptr);
    serverLog(m_who + QStringLiteral(": connected to ") + h->database);
    Greeting welcome;
    welcome.welcome = true;
    send(frame(welcome));
}

void Session::refuse(Refusal reason, const QString& message)
{
    Greeting refused;
    refused.reason = reason;
    refused.message = message;
    send(frame(refused));
    if (m_socket)
        m_socket->waitForBytesWritten(1000);
    finish(QStringLiteral("refused: ") + message);
}

void Session::execute(const QByteArray& body)
{
    const auto request = readRequest(body);
    if (!request) {
        finish(QStringLiteral("malformed request"));
        return;
    }
    Reply reply;
    bool ok = true;
    if (isSetAutocommit(request->sql)) {
        // nothing to do
    } else if (isVacuum(request->sql) && !isPlainVacuum(request->sql)) {
        ok = false;
        reply.code = reply.extendedCode = SQLITE_AUTH;
        reply.message = QStringLiteral("only a plain VACUUM is allowed on the server");
    } else if (isVacuum(request->sql) && m_state.sessions.load() > 1) {
        // VACUUM renumbers rowids that other stations hold in their lists.
        ok = false;
        reply.code = reply.extendedCode = SQLITE_BUSY;
        reply.message = QStringLiteral("VACUUM is refused while other stations are connected");
    } else {
        const QString sql = withImmediateBegin(request->sql);
        if (request->wantRows) {
            if (const auto rows = m_db->select(sql, request->params)) {
                reply.columns = rows->columns();
                reply.declaredTypes = rows->declaredTypes();
                reply.rows = rows->rows();
            } else {
                ok = false;
            }
        } else {
            ok = m_db->execute(sql, request->params);
        }
        if (!ok) {
            reply.code = m_db->errorCode();
            const int engineCode = sqlite3_errcode(m_db->handle());
            reply.extendedCode =
                engineCode == reply.code ? sqlite3_extended_errcode(m_db->handle()) : reply.code;
            reply.message = m_db->errorMessage();
        }
    }
    reply.ok = ok;
    reply.changes = m_db->changes();
    reply.lastInsertRowId = m_db->lastInsertRowId();
    reply.inTransaction = m_db->inTransaction();
    if (!reply.inTransaction)
        m_transactionAge.invalidate();
    else if (!m_transactionAge.isValid())
        m_transactionAge.start();
    m_lastHeard.start();
    send(frame(reply));
}

void Session::watch()
{
    if (m_closing)
        return;
    const ServerSettings& s = m_state.settings;
    if (!m_socket->isEncrypted() && m_lastHeard.elapsed() > qint64(s.handshakeTimeout * 1000)) {
        finish(QStringLiteral("no TLS handshake in time"));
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
    if (m_socket && !bytes.isEmpty())
        m_socket->write(bytes);
}

void Session::finish(const QString& why)
{
    if (!m_socket)
        return;
    m_closing = true;
    if (m_db && m_db->inTransaction()) {
        m_db->execute(QStringLiteral("ROLLBACK"));
        serverLog(m_who + QStringLiteral(": open transaction rolled back"));
    }
    if (m_db)
        m_db->close();
    m_db.reset();
    if (m_loggedIn)
        m_state.sessions.fetch_sub(1);
    m_loggedIn = false;
    serverLog(m_who + QStringLiteral(": session ended, ") + why);
    QSslSocket* socket = m_socket;
    m_socket = nullptr;
    socket->disconnect(this);
    // Closing politely lets what was written (a refusal) reach the station first.
    socket->disconnectFromHost();
    if (socket->state() != QAbstractSocket::UnconnectedState)
        socket->waitForDisconnected(500);
    // Later, but still on this thread (where its notifiers live): finish() may be running
    // inside one of the socket's own signals. The thread's end deletes them.
    socket->deleteLater();
    if (m_watchdog) {
        m_watchdog->stop();
        m_watchdog->deleteLater();
        m_watchdog = nullptr;
    }
    QThread::currentThread()->quit();
}
