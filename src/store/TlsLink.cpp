#include "store/TlsLink.h"

#include "store/NetProtocol.h"

#include <QHostAddress>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr size_t kChunk = 16384;
// A large frame is encrypted and sent this much at a time, so that what TLS makes of it is held
// only a piece at a time (its buffer keeps the room it once took).
constexpr qsizetype kPiece = 256 * 1024;

// For poll(): -1 waits for ever.
int remaining(const QDeadlineTimer& deadline)
{
    if (deadline.isForever())
        return -1;
    return int(std::clamp<qint64>(deadline.remainingTime(), 0, INT_MAX));
}

QString systemError(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

QString noAnswerInTime()
{
    return QStringLiteral("no answer in time");
}

// Every message is one small write answered at once: never hold it back to fill a packet.
void sendAtOnce(int fd)
{
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

} // namespace

QString TlsLink::connect(const QHostAddress& address, quint16 port, const QDeadlineTimer& deadline)
{
    drop();
    m_failure = Failure::None;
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
    sendAtOnce(m_fd);
    if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&peer), size) != 0 &&
        errno != EINPROGRESS)
        return systemError(errno);
    if (!wait(POLLOUT, deadline)) {
        m_failure = Failure::TimedOut;
        return noAnswerInTime();
    }
    int problem = 0;
    socklen_t length = sizeof problem;
    ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &problem, &length);
    if (problem != 0)
        return systemError(problem);

    m_context = SSL_CTX_new(TLS_client_method());
    if (!m_context)
        return tlsError();
    SSL_CTX_set_min_proto_version(m_context, TLS1_2_VERSION);
    // The server's certificate is self-signed; it is trusted only by its fingerprint, which
    // the caller checks before it sends anything.
    SSL_CTX_set_verify(m_context, SSL_VERIFY_NONE, nullptr);
    m_ssl = SSL_new(m_context);
    if (m_ssl)
        SSL_set_connect_state(m_ssl);
    return handshake(deadline);
}

QString TlsLink::accept(int descriptor, SSL_CTX* context, const QDeadlineTimer& deadline)
{
    drop();
    m_failure = Failure::None;
    m_fd = descriptor;
    const int flags = ::fcntl(m_fd, F_GETFL);
    if (flags < 0 || ::fcntl(m_fd, F_SETFL, flags | O_NONBLOCK) != 0)
        return systemError(errno);
    sendAtOnce(m_fd);
    SSL_CTX_up_ref(context);
    m_context = context;
    m_ssl = SSL_new(m_context);
    if (m_ssl)
        SSL_set_accept_state(m_ssl);
    return handshake(deadline);
}

QString TlsLink::handshake(const QDeadlineTimer& deadline)
{
    m_failure = Failure::None;
    BIO* in = BIO_new(BIO_s_mem());
    BIO* out = BIO_new(BIO_s_mem());
    if (!m_ssl || !in || !out) {
        BIO_free(in);
        BIO_free(out);
        return tlsError();
    }
    SSL_set_bio(m_ssl, in, out);
    m_in = in;
    m_out = out;
    QString why;
    for (;;) {
        ERR_clear_error();
        const int rc = SSL_do_handshake(m_ssl);
        const int error = SSL_get_error(m_ssl, rc);
        if (!flush(deadline, why))
            return why;
        if (rc == 1) {
            m_established = true;
            return {};
        }
        if (error != SSL_ERROR_WANT_READ) {
            fail(Failure::Broken, why, tlsError());
            return why;
        }
        if (!fill(deadline, why))
            return why;
    }
}

QString TlsLink::peerFingerprint() const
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

bool TlsLink::write(const QByteArray& bytes, const QDeadlineTimer& deadline, QString& why)
{
    m_failure = Failure::None;
    if (!m_established)
        return fail(Failure::Broken, why, QStringLiteral("not connected"));
    for (qsizetype at = 0; at < bytes.size(); at += kPiece) {
        ERR_clear_error();
        if (SSL_write(m_ssl, bytes.constData() + at, int(std::min(kPiece, bytes.size() - at))) <= 0)
            return fail(Failure::Broken, why, tlsError());
        if (!flush(deadline, why))
            return false;
    }
    return true;
}

std::optional<QByteArray> TlsLink::readFrame(quint32 limit, const QDeadlineTimer& deadline,
                                             QString& why)
{
    m_failure = Failure::None;
    if (!m_established) {
        fail(Failure::Broken, why, QStringLiteral("not connected"));
        return std::nullopt;
    }
    for (;;) {
        bool tooLarge = false;
        if (auto body = NetProtocol::takeFrame(m_buffer, limit, tooLarge)) {
            // A large answer's room is given back rather than held while the link is idle.
            if (m_buffer.isEmpty() && m_buffer.capacity() > qsizetype(4 * kChunk))
                m_buffer = QByteArray();
            return body;
        }
        if (tooLarge) {
            fail(Failure::TooLarge, why, QStringLiteral("frame too large"));
            return std::nullopt;
        }
        if (!read(deadline, why))
            return std::nullopt;
    }
}

bool TlsLink::read(const QDeadlineTimer& deadline, QString& why)
{
    char chunk[kChunk];
    // With nothing come and nothing of a record held, a read could only ask for more: the
    // bytes are waited for first.
    if (!SSL_has_pending(m_ssl) && BIO_ctrl_pending(m_in) == 0 && !fill(deadline, why))
        return false;
    for (;;) {
        ERR_clear_error();
        const int n = SSL_read(m_ssl, chunk, int(sizeof chunk));
        if (n > 0) {
            m_buffer.append(chunk, n);
            return true;
        }
        const int error = SSL_get_error(m_ssl, n);
        // Reading may make TLS answer (a key update).
        if (!flush(deadline, why))
            return false;
        if (error == SSL_ERROR_ZERO_RETURN)
            return fail(Failure::Closed, why, m_peer + QStringLiteral(" closed the connection"));
        if (error != SSL_ERROR_WANT_READ)
            return fail(Failure::Broken, why, tlsError());
        if (!fill(deadline, why))
            return false;
    }
}

bool TlsLink::alive()
{
    if (!m_established)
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

void TlsLink::close(const QDeadlineTimer& deadline)
{
    const bool sound =
        m_established && (m_failure == Failure::None || m_failure == Failure::TimedOut ||
                          m_failure == Failure::TooLarge);
    if (sound) {
        QString why;
        ERR_clear_error();
        SSL_shutdown(m_ssl);
        if (flush(deadline, why) && ::shutdown(m_fd, SHUT_WR) == 0) {
            // Closing with the peer's data unread would reset the connection, and the reset
            // can destroy what was sent last before the peer has read it.
            char chunk[kChunk];
            while (wait(POLLIN, deadline)) {
                const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
                if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
                    break;
            }
        }
    }
    drop();
}

void TlsLink::drop()
{
    SSL_free(m_ssl); // and its buffers
    m_ssl = nullptr;
    m_in = m_out = nullptr;
    SSL_CTX_free(m_context);
    m_context = nullptr;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_established = false;
    m_moreComing = false;
    m_peerSeen.invalidate();
    m_buffer.clear();
}

bool TlsLink::fail(Failure failure, QString& why, const QString& text)
{
    m_failure = failure;
    why = text;
    return false;
}

QString TlsLink::tlsError()
{
    const unsigned long code = ERR_get_error();
    if (code == 0)
        return QStringLiteral("TLS failed");
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return QString::fromLatin1(text);
}

void TlsLink::noticeSlowWait(int afterMs, std::function<void()> slow)
{
    m_slow = std::move(slow);
    m_slowAt = QDeadlineTimer(afterMs);
}

void TlsLink::abort()
{
    if (m_fd >= 0) {
        const linger reset{1, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    drop();
}

bool TlsLink::wait(short events, const QDeadlineTimer& deadline)
{
    // A wait for the peer's bytes also tells whether the peer is still there, which the
    // server looks at before it runs what the peer sent, without a call of its own.
    const short asked = (events & POLLIN) ? short(events | POLLRDHUP) : events;
    for (;;) {
        pollfd p{m_fd, asked, 0};
        // A caller told of a slow wait is told when it starts to be slow, then waits on.
        const bool noticing = m_slow && m_slowAt < deadline;
        const int rc = ::poll(&p, 1, remaining(noticing ? m_slowAt : deadline));
        if (rc == 0 && noticing) {
            std::exchange(m_slow, {})();
            continue;
        }
        if (rc > 0) {
            if ((asked & POLLRDHUP) && !(p.revents & (POLLRDHUP | POLLHUP | POLLERR)))
                m_peerSeen.start();
            return true;
        }
        if (rc == 0 || errno != EINTR)
            return false;
    }
}

bool TlsLink::flush(const QDeadlineTimer& deadline, QString& why)
{
    // Everything TLS has made goes out in one send: a reply split over several writes would
    // leave the station waiting for the last piece.
    char* data = nullptr;
    const long pending = BIO_get_mem_data(m_out, &data);
    for (long sent = 0; sent < pending;) {
        const ssize_t n = ::send(m_fd, data + sent, size_t(pending - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += long(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!wait(POLLOUT, deadline))
                return fail(Failure::TimedOut, why, noAnswerInTime());
        } else {
            return fail(Failure::Broken, why, systemError(errno));
        }
    }
    // The sent bytes are read out rather than reset away: a reset clears all the room the
    // buffer holds, which one large answer leaves at a whole piece, so every small answer
    // after it would clear a quarter of a megabyte; reading costs only what was sent.
    if (pending > 0) {
        char chunk[kChunk];
        while (BIO_read(m_out, chunk, int(sizeof chunk)) > 0) {
        }
    }
    return true;
}

bool TlsLink::fill(const QDeadlineTimer& deadline, QString& why)
{
    char chunk[kChunk];
    // What is read here is wanted now (an answer, the next request) and has seldom come yet:
    // the wait goes first, rather than a read that fails. Only after a read that filled its
    // chunk is more likely to be waiting already.
    bool waited = m_moreComing;
    for (;;) {
        if (!waited && !wait(POLLIN, deadline))
            return fail(Failure::TimedOut, why, noAnswerInTime());
        waited = false;
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            m_moreComing = size_t(n) == sizeof chunk;
            BIO_write(m_in, chunk, int(n));
            return true;
        }
        if (n == 0)
            return fail(Failure::Closed, why, m_peer + QStringLiteral(" closed the connection"));
        if (errno == EINTR)
            waited = true;
        else if (errno != EAGAIN && errno != EWOULDBLOCK)
            return fail(Failure::Broken, why, systemError(errno));
    }
}
