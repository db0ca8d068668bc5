#include "store/ServerClient.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostInfo>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslSocket>
#include <QThread>
#include <QTimer>

using namespace NetProtocol;

namespace {

struct Failure {
    qint64 code = 0;
    QString message;
};

// Statements after which no transaction is open any more, whatever happened to it.
bool endsTransaction(const QString& sql)
{
    static const QRegularExpression end(
        QStringLiteral(R"(^\s*(COMMIT|END|ROLLBACK(?!\s+(TRANSACTION\s+)?TO\b)))"),
        QRegularExpression::CaseInsensitiveOption);
    return end.match(sql).hasMatch();
}

} // namespace

// The socket side of the client; every member runs on the client's own thread.
class ServerLink : public QObject {
public:
    struct Target {
        QString host;
        quint16 port = kDefaultPort;
        Hello hello;
        QString fingerprint;
        int connectTimeoutMs = 5000;
        int pingIntervalMs = 10000;
    };

    std::optional<Failure> open(const Target& target)
    {
        drop();
        m_target = target;
        m_socket = new QSslSocket(this);
        m_socket->setProtocol(QSsl::TlsV1_2OrLater);
        m_socket->setPeerVerifyMode(QSslSocket::VerifyPeer);
        m_certificateRefused = false;
        // The server's certificate is self-signed; it is trusted only by its fingerprint.
        QObject::connect(m_socket, &QSslSocket::sslErrors, this, [this](const QList<QSslError>&) {
            if (pinned(m_socket->peerCertificate()))
                m_socket->ignoreSslErrors();
            else
                m_certificateRefused = true;
        });
        const QString where = target.host + QStringLiteral(" port ") + QString::number(target.port);
        const auto unreachable = [&](const QString& reason) {
            drop();
            return Failure{Code::HostOrPort, QStringLiteral("The database server at ") + where +
                                                 QStringLiteral(" cannot be reached: ") + reason};
        };
        const QString noAnswer = QStringLiteral("no answer within %1 seconds")
                                     .arg(double(target.connectTimeoutMs) / 1000.0);
        // One deadline for the look-up, the connection, the handshake and the greeting.
        const QDeadlineTimer deadline(target.connectTimeoutMs);
        QString lookupError;
        const QHostAddress address = lookUp(target.host, deadline, lookupError);
        if (address.isNull())
            return unreachable(lookupError.isEmpty() ? noAnswer : lookupError);
        m_socket->connectToHostEncrypted(address.toString(), target.port);
        const bool encrypted = m_socket->waitForEncrypted(remaining(deadline));
        if (m_certificateRefused || (encrypted && !pinned(m_socket->peerCertificate()))) {
            drop();
            return Failure{Code::Certificate, certificateMessage()};
        }
        if (!encrypted) {
            const bool timedOut = m_socket->error() == QAbstractSocket::SocketTimeoutError ||
                                  m_socket->error() == QAbstractSocket::UnknownSocketError;
            return unreachable(timedOut ? noAnswer : m_socket->errorString());
        }
        // Every message is one small write answered at once: never hold it back.
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        QString why;
        const auto body = exchange(frame(target.hello), remaining(deadline), why);
        const auto greeting = body ? readGreeting(*body) : std::nullopt;
        if (!greeting || greeting->magic != kMagic) {
            drop();
            return Failure{Code::HostOrPort, QStringLiteral("The program at ") + where +
                                                 QStringLiteral(" is not the Platewell "
                                                                "database server.")};
        }
        if (!greeting->welcome) {
            drop();
            return Failure{refusalCode(greeting->reason), greeting->message};
        }
        if (!m_ping) {
            m_ping = new QTimer(this);
            QObject::connect(m_ping, &QTimer::timeout, this, [this] { ping(); });
        }
        m_ping->start(std::max(100, target.pingIntervalMs / 2));
        return std::nullopt;
    }

    // Sends one frame and waits for the answer's body; on any failure the link is dropped.
    std::optional<QByteArray> exchange(const QByteArray& request, int timeoutMs, QString& why)
    {
        if (!connected()) {
            why = QStringLiteral("not connected");
            return std::nullopt;
        }
        QDeadlineTimer deadline(timeoutMs);
        m_socket->write(request);
        while (m_socket->bytesToWrite() > 0) {
            if (!m_socket->waitForBytesWritten(int(deadline.remainingTime()))) {
                why = m_socket->errorString();
                drop();
                return std::nullopt;
            }
        }
        for (;;) {
            m_buffer += m_socket->readAll();
            bool tooLarge = false;
            if (auto body = takeFrame(m_buffer, kDefaultMaxFrame, tooLarge)) {
                m_idle.start();
                return body;
            }
            if (tooLarge || m_socket->state() != QAbstractSocket::ConnectedState ||
                deadline.hasExpired()) {
                why = tooLarge                ? QStringLiteral("the server's answer is too large")
                      : deadline.hasExpired() ? QStringLiteral("no answer in time")
                                              : m_socket->errorString();
                drop();
                return std::nullopt;
            }
            m_socket->waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        }
    }

    bool connected() const
    {
        return m_socket && m_socket->state() == QAbstractSocket::ConnectedState &&
               m_socket->isEncrypted();
    }

    // Connected, after taking in whatever the server did while we were idle: a session it
    // closed is noticed before a statement is sent into it.
    bool stillConnected()
    {
        if (connected())
            m_socket->waitForReadyRead(0);
        return connected();
    }

    void shutdown()
    {
        if (connected()) {
            m_socket->write(frame(Type::Bye));
            m_socket->waitForBytesWritten(1000);
        }
        drop();
        delete m_ping;
        m_ping = nullptr;
    }

private:
    static int remaining(const QDeadlineTimer& deadline)
    {
        return int(std::max<qint64>(1, deadline.remainingTime()));
    }

    // Resolves a host name within the deadline (a plain look-up could wait far longer);
    // a null address when it fails, with the reason when there is one.
    static QHostAddress lookUp(const QString& host, const QDeadlineTimer& deadline, QString& error)
    {
        QHostAddress literal;
        if (literal.setAddress(host))
            return literal;
        QEventLoop loop;
        std::optional<QHostInfo> info;
        const int id = QHostInfo::lookupHost(host, &loop, [&](const QHostInfo& answer) {
            info = answer;
            loop.quit();
        });
        QTimer::singleShot(remaining(deadline), &loop, &QEventLoop::quit);
        if (!info)
            loop.exec();
        if (!info) {
            QHostInfo::abortHostLookup(id);
            return {};
        }
        if (info->error() != QHostInfo::NoError || info->addresses().isEmpty()) {
            error = info->errorString();
            return {};
        }
        // IPv4 first: the district's server is usually given as such.
        for (const QHostAddress& a : info->addresses()) {
            if (a.protocol() == QAbstractSocket::IPv4Protocol)
                return a;
        }
        return info->addresses().first();
    }

    void ping()
    {
        if (!connected()) {
            drop();
            return;
        }
        if (m_idle.isValid() && m_idle.elapsed() < m_target.pingIntervalMs)
            return;
        QString why;
        const auto body = exchange(frame(Type::Ping), m_target.connectTimeoutMs, why);
        if (!body || typeOf(*body) != Type::Pong)
            drop();
    }

    bool pinned(const QSslCertificate& certificate) const
    {
        const QString want = ServerClient::normalFingerprint(m_target.fingerprint);
        if (want.isEmpty() || certificate.isNull())
            return false;
        return QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex())
                   .toUpper() == want;
    }

    QString certificateMessage() const
    {
        if (ServerClient::normalFingerprint(m_target.fingerprint).isEmpty())
            return QStringLiteral("No certificate fingerprint of the database server is set in "
                                  "this installation's settings, so the server cannot be "
                                  "trusted.");
        return QStringLiteral("The database server's certificate does not match the "
                              "fingerprint in this installation's settings. The password was "
                              "not sent.");
    }

    void drop()
    {
        if (m_ping)
            m_ping->stop();
        m_buffer.clear();
        m_idle.invalidate();
        if (m_socket) {
            m_socket->abort();
            delete m_socket;
            m_socket = nullptr;
        }
    }

    Target m_target;
    QSslSocket* m_socket = nullptr;
    bool m_certificateRefused = false;
    QTimer* m_ping = nullptr;
    QByteArray m_buffer;
    QElapsedTimer m_idle;
};

namespace {
// Runs f on the link's thread and waits for it.
template <typename F> void onLink(ServerLink* link, F&& f)
{
    QMetaObject::invokeMethod(link, std::forward<F>(f), Qt::BlockingQueuedConnection);
}
} // namespace

ServerClient::ServerClient() = default;

ServerClient::~ServerClient()
{
    stopThread();
}

QString ServerClient::normalFingerprint(const QString& text)
{
    QString hex;
    for (const QChar c : text) {
        if (c.isDigit() || (c.toUpper() >= QLatin1Char('A') && c.toUpper() <= QLatin1Char('F')))
            hex += c.toUpper();
        else if (c != QLatin1Char(':') && !c.isSpace())
            return {}; // not a fingerprint at all
    }
    return hex;
}

void ServerClient::stopThread()
{
    if (!m_thread)
        return;
    onLink(m_link, [link = m_link] {
        link->shutdown();
        delete link;
    });
    m_link = nullptr;
    m_thread->quit();
    m_thread->wait();
    m_thread.reset();
}

bool ServerClient::open()
{
    if (!m_thread) {
        m_thread = std::make_unique<QThread>();
        m_link = new ServerLink;
        m_link->moveToThread(m_thread.get());
        m_thread->start();
    }
    ServerLink::Target target;
    target.host = host;
    target.port = port > 0 && port < 65536 ? quint16(port) : kDefaultPort;
    target.hello.user = user;
    target.hello.password = password;
    target.hello.database = database;
    target.hello.station = station;
    target.fingerprint = fingerprint;
    target.connectTimeoutMs = connectTimeoutMs;
    target.pingIntervalMs = pingIntervalMs;
    std::optional<Failure> failure;
    onLink(m_link, [&] { failure = m_link->open(target); });
    m_inTransaction = false;
    m_lostInTransaction = false;
    if (failure) {
        setError(failure->code, failure->message);
        return false;
    }
    clearError();
    return true;
}

bool ServerClient::connect()
{
    std::lock_guard lock(m_mutex);
    m_wanted = open();
    return m_wanted;
}

std::optional<Reply> ServerClient::run(const QString& sql, const QVariantList& params,
                                       bool wantRows)
{
    std::lock_guard lock(m_mutex);
    m_extendedCode = 0;
    if (!m_wanted || !m_link) {
        setError(Code::NotConnected,
                 QStringLiteral("There is no connection to the database server."));
        return std::nullopt;
    }
    // One hop to the link's thread per statement: the check for a session the server closed
    // and the exchange itself.
    QString why;
    std::optional<QByteArray> body;
    const QByteArray request = frame(Request{sql, wantRows, params});
    bool linked = false;
    onLink(m_link, [&] {
        linked = m_link->stillConnected();
        if (linked)
            body = m_link->exchange(request, replyTimeoutMs, why);
    });
    if (!linked) {
        if (m_inTransaction) {
            m_inTransaction = false;
            m_lostInTransaction = true;
        }
        if (m_lostInTransaction) {
            // The server rolled the transaction back; nothing may run as if it were open.
            if (endsTransaction(sql))
                m_lostInTransaction = false;
            setError(Code::ConnectionLost,
                     QStringLiteral("The connection to the database server was lost and the "
                                    "open transaction was rolled back."));
            return std::nullopt;
        }
        if (!open())
            return std::nullopt;
        onLink(m_link, [&] { body = m_link->exchange(request, replyTimeoutMs, why); });
    }
    const auto reply = body ? readReply(*body) : std::nullopt;
    if (!reply) {
        // Whether the statement ran is unknown; what is known is that no transaction is open.
        m_lostInTransaction = m_inTransaction && !endsTransaction(sql);
        m_inTransaction = false;
        if (body) // a frame we cannot read: the session cannot be trusted any more
            onLink(m_link, [&] { m_link->shutdown(); });
        setError(Code::ConnectionLost,
                 QStringLiteral("The connection to the database server was lost: ") +
                     (body ? QStringLiteral("unreadable answer") : why));
        return std::nullopt;
    }
    m_inTransaction = reply->inTransaction;
    if (!reply->ok) {
        m_extendedCode = reply->extendedCode;
        setError(reply->code, reply->message);
        return std::nullopt;
    }
    m_changes = reply->changes;
    m_lastInsertRowId = reply->lastInsertRowId;
    clearError();
    return reply;
}

bool ServerClient::execute(const QString& sql, const QVariantList& params)
{
    return run(sql, params, false).has_value();
}

std::unique_ptr<RecordSet> ServerClient::select(const QString& sql, const QVariantList& params)
{
    auto reply = run(sql, params, true);
    if (!reply)
        return nullptr;
    return std::make_unique<RecordSet>(reply->columns, reply->declaredTypes,
                                       std::move(reply->rows));
}

qint64 ServerClient::lastInsertRowId() const
{
    std::lock_guard lock(m_mutex);
    return m_lastInsertRowId;
}

qint64 ServerClient::changes() const
{
    std::lock_guard lock(m_mutex);
    return m_changes;
}

bool ServerClient::inTransaction() const
{
    std::lock_guard lock(m_mutex);
    return m_inTransaction;
}

qint64 ServerClient::extendedErrorCode() const
{
    std::lock_guard lock(m_mutex);
    return m_extendedCode;
}

bool ServerClient::isOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_wanted;
}

void ServerClient::close()
{
    std::lock_guard lock(m_mutex);
    m_wanted = false;
    m_inTransaction = false;
    m_lostInTransaction = false;
    stopThread();
}
