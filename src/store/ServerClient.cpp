#include "store/ServerClient.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <future>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace NetProtocol;

namespace {

struct Failure {
    qint64 code = 0;
    QString message;
};

const QString kNoAnswerInTime = QStringLiteral("no answer in time");

// Statements after which no transaction is open any more, whatever happened to it.
bool endsTransaction(const QString& sql)
{
    static const QRegularExpression end(
        QStringLiteral(R"(^\s*(COMMIT|END|ROLLBACK(?!\s+(TRANSACTION\s+)?TO\b)))"),
        QRegularExpression::CaseInsensitiveOption);
    return end.match(sql).hasMatch();
}

int remaining(const QDeadlineTimer& deadline)
{
    return int(std::max<qint64>(0, deadline.remainingTime()));
}

QString systemError(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

// Resolves a host name within the deadline (a plain look-up could wait far longer); a null
// address when it fails, with the reason when there is one. The look-up runs on a thread of
// its own, which is left to finish by itself when it takes too long.
QHostAddress lookUp(const QString& host, const QDeadlineTimer& deadline, QString& error)
{
    QHostAddress literal;
    if (literal.setAddress(host))
        return literal;
    struct Answer {
        QHostAddress address;
        QString error;
    };
    auto promise = std::make_shared<std::promise<Answer>>();
    auto answer = promise->get_future();
    try {
        std::thread([name = host.toUtf8(), promise] {
            addrinfo hints{};
            hints.ai_socktype = SOCK_STREAM;
            addrinfo* found = nullptr;
            Answer a;
            const int rc = ::getaddrinfo(name.constData(), nullptr, &hints, &found);
            if (rc != 0) {
                a.error = QString::fromLocal8Bit(::gai_strerror(rc));
            } else {
                // IPv4 first: the district's server is usually given as such.
                for (const addrinfo* at = found; at; at = at->ai_next) {
                    const QHostAddress address(at->ai_addr);
                    if (a.address.isNull() ||
                        (address.protocol() == QAbstractSocket::IPv4Protocol &&
                         a.address.protocol() != QAbstractSocket::IPv4Protocol))
                        a.address = address;
                }
                ::freeaddrinfo(found);
            }
            promise->set_value(a);
        }).detach();
    } catch (const std::system_error& e) {
        error = QString::fromLocal8Bit(e.what());
        return {};
    }
    if (answer.wait_for(std::chrono::milliseconds(remaining(deadline))) !=
        std::future_status::ready)
        return {};
    const Answer a = answer.get();
    error = a.error;
    return a.address;
}

// A TLS connection driven by whichever thread calls it, with a deadline on every wait.
// OpenSSL works on memory buffers and the socket is written with send(MSG_NOSIGNAL), so a
// connection the server dropped gives an error, never SIGPIPE.
class TlsLink {
public:
    TlsLink() = default;
    ~TlsLink() { drop(); }
    TlsLink(const TlsLink&) = delete;
    TlsLink& operator=(const TlsLink&) = delete;

    // Connects and completes the handshake; empty, or why it failed.
    QString open(const QHostAddress& address, quint16 port, const QDeadlineTimer& deadline)
    {
        drop();
        sockaddr_storage peer{};
        socklen_t size = 0;
        if (address.protocol() == QAbstractSocket::IPv6Protocol) {
            auto* in6 = reinterpret_cast<sockaddr_in6*>(&peer);
            in6->sin6_family = AF_INET6;
            in6->sin6_port = htons(port);
            const Q_IPV6ADDR bytes = address.toIPv6Address();
            std::memcpy(&in6->sin6_addr, bytes.c, sizeof bytes.c);
            in6->sin6_scope_id = address.scopeId().toUInt();
            size = sizeof *in6;
        } else {
            auto* in4 = reinterpret_cast<sockaddr_in*>(&peer);
            in4->sin_family = AF_INET;
            in4->sin_port = htons(port);
            in4->sin_addr.s_addr = htonl(address.toIPv4Address());
            size = sizeof *in4;
        }
        m_fd = ::socket(peer.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (m_fd < 0)
            return systemError(errno);
        // Every message is one small write answered at once: never hold it back.
        const int one = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&peer), size) != 0 &&
            errno != EINPROGRESS)
            return systemError(errno);
        if (!wait(POLLOUT, deadline))
            return kNoAnswerInTime;
        int problem = 0;
        socklen_t length = sizeof problem;
        ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &problem, &length);
        if (problem != 0)
            return systemError(problem);

        m_context = SSL_CTX_new(TLS_client_method());
        if (!m_context)
            return tlsError();
        SSL_CTX_set_min_proto_version(m_context, TLS1_2_VERSION);
        // The server's certificate is self-signed; it is trusted only by its fingerprint,
        // which the caller checks before it sends anything.
        SSL_CTX_set_verify(m_context, SSL_VERIFY_NONE, nullptr);
        m_ssl = SSL_new(m_context);
        BIO* in = BIO_new(BIO_s_mem());
        BIO* out = BIO_new(BIO_s_mem());
        if (!m_ssl || !in || !out) {
            BIO_free(in);
            BIO_free(out);
            return tlsError();
        }
        SSL_set_bio(m_ssl, in, out);
        m_out = out;
        m_in = in;
        SSL_set_connect_state(m_ssl);
        QString why;
        for (;;) {
            ERR_clear_error();
            const int rc = SSL_do_handshake(m_ssl);
            const int error = SSL_get_error(m_ssl, rc);
            if (!flush(deadline, why))
                return why;
            if (rc == 1)
                return {};
            if (error != SSL_ERROR_WANT_READ)
                return tlsError();
            if (!fill(deadline, why))
                return why;
        }
    }

    // SHA-256 of the peer's certificate, hex digits in upper case; empty without one.
    QString peerFingerprint() const
    {
        X509* certificate = m_ssl ? SSL_get1_peer_certificate(m_ssl) : nullptr;
        if (!certificate)
            return {};
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        const bool ok = X509_digest(certificate, EVP_sha256(), digest, &length) == 1;
        X509_free(certificate);
        if (!ok)
            return {};
        return QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex().toUpper());
    }

    bool write(const QByteArray& bytes, const QDeadlineTimer& deadline, QString& why)
    {
        ERR_clear_error();
        if (SSL_write(m_ssl, bytes.constData(), int(bytes.size())) <= 0) {
            why = tlsError();
            return false;
        }
        return flush(deadline, why);
    }

    // Appends what arrives, waiting for it until the deadline.
    bool read(QByteArray& into, const QDeadlineTimer& deadline, QString& why)
    {
        char chunk[kChunk];
        for (;;) {
            ERR_clear_error();
            const int n = SSL_read(m_ssl, chunk, int(sizeof chunk));
            if (n > 0) {
                into.append(chunk, n);
                return true;
            }
            const int error = SSL_get_error(m_ssl, n);
            // Reading may make TLS answer (a key update).
            if (!flush(deadline, why))
                return false;
            if (error == SSL_ERROR_ZERO_RETURN) {
                why = QStringLiteral("the server closed the connection");
                return false;
            }
            if (error != SSL_ERROR_WANT_READ) {
                why = tlsError();
                return false;
            }
            if (!fill(deadline, why))
                return false;
        }
    }

    // Takes in what arrived while nobody asked, without waiting: false when the server has
    // closed the connection (or sent what it never sends unasked).
    bool alive()
    {
        if (!m_ssl)
            return false;
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0)
            return true;
        QString why;
        const QDeadlineTimer now(0);
        if (!fill(now, why))
            return false;
        char chunk[kChunk];
        ERR_clear_error();
        const int n = SSL_read(m_ssl, chunk, int(sizeof chunk));
        // Only TLS's own records (session tickets) may come unasked.
        return n <= 0 && SSL_get_error(m_ssl, n) == SSL_ERROR_WANT_READ && flush(now, why);
    }

    bool isOpen() const { return m_ssl != nullptr; }

    void drop()
    {
        SSL_free(m_ssl); // and its buffers
        m_ssl = nullptr;
        m_in = m_out = nullptr;
        SSL_CTX_free(m_context);
        m_context = nullptr;
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    static constexpr size_t kChunk = 16384;

    static QString tlsError()
    {
        const unsigned long code = ERR_get_error();
        if (code == 0)
            return QStringLiteral("TLS failed");
        char text[256];
        ERR_error_string_n(code, text, sizeof text);
        return QString::fromLatin1(text);
    }

    bool wait(short events, const QDeadlineTimer& deadline)
    {
        for (;;) {
            pollfd p{m_fd, events, 0};
            const int rc = ::poll(&p, 1, remaining(deadline));
            if (rc > 0)
                return true;
            if (rc == 0 || errno != EINTR)
                return false;
        }
    }

    // Sends what TLS has written.
    bool flush(const QDeadlineTimer& deadline, QString& why)
    {
        char chunk[kChunk];
        int got = 0;
        while ((got = BIO_read(m_out, chunk, int(sizeof chunk))) > 0) {
            for (int sent = 0; sent < got;) {
                const ssize_t n = ::send(m_fd, chunk + sent, size_t(got - sent), MSG_NOSIGNAL);
                if (n > 0) {
                    sent += int(n);
                } else if (n < 0 && errno == EINTR) {
                    continue;
                } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                    if (!wait(POLLOUT, deadline)) {
                        why = kNoAnswerInTime;
                        return false;
                    }
                } else {
                    why = systemError(errno);
                    return false;
                }
            }
        }
        return true;
    }

    // Hands TLS what the socket has, waiting for something until the deadline.
    bool fill(const QDeadlineTimer& deadline, QString& why)
    {
        char chunk[kChunk];
        for (;;) {
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
            if (n > 0) {
                BIO_write(m_in, chunk, int(n));
                return true;
            }
            if (n == 0) {
                why = QStringLiteral("the server closed the connection");
                return false;
            }
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                why = systemError(errno);
                return false;
            }
            if (!wait(POLLIN, deadline)) {
                why = kNoAnswerInTime;
                return false;
            }
        }
    }

    int m_fd = -1;
    SSL_CTX* m_context = nullptr;
    SSL* m_ssl = nullptr;
    BIO* m_in = nullptr;  // owned by m_ssl
    BIO* m_out = nullptr; // owned by m_ssl
};

} // namespace

// The protocol over one TLS connection: connecting and logging in, one exchange of messages,
// pings. Used under the client's lock only.
class ServerLink {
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
        const QString problem = m_tls.open(address, target.port, deadline);
        if (!problem.isEmpty())
            return unreachable(problem == kNoAnswerInTime ? noAnswer : problem);
        if (!pinned(m_tls.peerFingerprint())) {
            drop();
            return Failure{Code::Certificate, certificateMessage()};
        }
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
        return std::nullopt;
    }

    // Sends one frame and waits for the answer's body; on any failure the link is dropped.
    std::optional<QByteArray> exchange(const QByteArray& request, int timeoutMs, QString& why)
    {
        if (!m_tls.isOpen()) {
            why = QStringLiteral("not connected");
            return std::nullopt;
        }
        const QDeadlineTimer deadline(timeoutMs);
        if (!m_tls.write(request, deadline, why)) {
            drop();
            return std::nullopt;
        }
        for (;;) {
            bool tooLarge = false;
            if (auto body = takeFrame(m_buffer, kDefaultMaxFrame, tooLarge)) {
                m_idle.start();
                return body;
            }
            if (tooLarge) {
                why = QStringLiteral("the server's answer is too large");
                drop();
                return std::nullopt;
            }
            if (!m_tls.read(m_buffer, deadline, why)) {
                drop();
                return std::nullopt;
            }
        }
    }

    // Connected, after taking in whatever the server did while we were idle: a session it
    // closed is noticed before a statement is sent into it.
    bool stillConnected()
    {
        if (m_tls.isOpen() && !m_tls.alive())
            drop();
        return m_tls.isOpen();
    }

    void pingIfIdle()
    {
        if (!stillConnected() || (m_idle.isValid() && m_idle.elapsed() < m_target.pingIntervalMs))
            return;
        QString why;
        const auto body = exchange(frame(Type::Ping), m_target.connectTimeoutMs, why);
        if (!body || typeOf(*body) != Type::Pong)
            drop();
    }

    void shutdown()
    {
        if (m_tls.isOpen()) {
            QString why;
            m_tls.write(frame(Type::Bye), QDeadlineTimer(1000), why);
        }
        drop();
    }

private:
    bool pinned(const QString& fingerprint) const
    {
        const QString want = ServerClient::normalFingerprint(m_target.fingerprint);
        return !want.isEmpty() && fingerprint == want;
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
        m_buffer.clear();
        m_idle.invalidate();
        m_tls.drop();
    }

    Target m_target;
    TlsLink m_tls;
    QByteArray m_buffer;
    QElapsedTimer m_idle;
};

ServerClient::ServerClient() = default;

ServerClient::~ServerClient()
{
    close();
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

void ServerClient::startPinging()
{
    if (m_pinger.joinable())
        return;
    m_stopPinging = false;
    const auto interval = std::chrono::milliseconds(std::max(100, pingIntervalMs / 2));
    try {
        m_pinger = std::thread([this, interval] {
            std::unique_lock wait(m_pingMutex);
            while (!m_pingWake.wait_for(wait, interval, [this] { return m_stopPinging; })) {
                wait.unlock();
                {
                    // A statement in flight keeps the session alive by itself.
                    std::unique_lock call(m_mutex, std::try_to_lock);
                    if (call.owns_lock() && m_link)
                        m_link->pingIfIdle();
                }
                wait.lock();
            }
        });
    } catch (const std::system_error&) {
        // Without pings an idle session is closed by the server, and the next statement
        // outside a transaction reconnects.
    }
}

void ServerClient::stopPinging()
{
    if (!m_pinger.joinable())
        return;
    {
        std::lock_guard lock(m_pingMutex);
        m_stopPinging = true;
    }
    m_pingWake.notify_all();
    m_pinger.join();
}

bool ServerClient::open()
{
    if (!m_link)
        m_link = std::make_unique<ServerLink>();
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
    const std::optional<Failure> failure = m_link->open(target);
    m_inTransaction = false;
    m_lostInTransaction = false;
    if (failure) {
        setError(failure->code, failure->message);
        return false;
    }
    startPinging();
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
    if (!m_link->stillConnected()) {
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
    }

    QString why;
    const std::optional<QByteArray> body =
        m_link->exchange(frame(Request{sql, wantRows, params}), replyTimeoutMs, why);
    const auto reply = body ? readReply(*body) : std::nullopt;
    if (!reply) {
        // Whether the statement ran is unknown; what is known is that no transaction is open.
        m_lostInTransaction = m_inTransaction && !endsTransaction(sql);
        m_inTransaction = false;
        if (body) // a frame we cannot read: the session cannot be trusted any more
            m_link->shutdown();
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
    stopPinging();
    if (m_link)
        m_link->shutdown();
    m_link.reset();
}
