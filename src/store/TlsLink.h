#pragma once

// One TLS connection carrying the frames of NetProtocol, driven by whichever thread calls it,
// with a deadline on every wait. The database server's client connects with it, and each of
// the server's sessions serves its station with it on the session's own thread: a message is
// read, answered and sent without passing through another thread or an event loop.
// OpenSSL works on memory buffers and the socket is written with send(MSG_NOSIGNAL), so a
// connection the peer dropped gives an error, never SIGPIPE.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QString>
#include <openssl/types.h>
#include <functional>
#include <optional>

class QHostAddress;

class TlsLink {
public:
    // Why the last call failed.
    enum class Failure { None, TimedOut, Closed, TooLarge, Broken };

    // peer: what the other side is called in messages ("the server").
    explicit TlsLink(QString peer) : m_peer(std::move(peer)) {}
    ~TlsLink() { drop(); }
    TlsLink(const TlsLink&) = delete;
    TlsLink& operator=(const TlsLink&) = delete;

    // Connects and completes the client's handshake; empty, or why it failed.
    QString connect(const QHostAddress& address, quint16 port, const QDeadlineTimer& deadline);
    // Takes over an accepted connection and completes the server's handshake with the given
    // configuration; empty, or why it failed.
    QString accept(int descriptor, SSL_CTX* context, const QDeadlineTimer& deadline);

    // SHA-256 of the peer's certificate, hex digits in upper case; empty without one.
    QString peerFingerprint() const;

    bool write(const QByteArray& bytes, const QDeadlineTimer& deadline, QString& why);
    // The body of the next whole frame, waited for until the deadline. A frame whose length
    // passes the limit fails as soon as its length has come, before its body is read.
    std::optional<QByteArray> readFrame(quint32 limit, const QDeadlineTimer& deadline,
                                        QString& why);
    Failure failure() const { return m_failure; }

    // Takes in what arrived while nobody asked, without waiting: false when the peer has
    // closed the connection (or sent what it never sends unasked).
    bool alive();

    // When a wait for the peer's bytes last found the peer still connected (it had not closed
    // or shut down its sending); invalid before any.
    const QElapsedTimer& peerSeen() const { return m_peerSeen; }

    bool isOpen() const { return m_ssl != nullptr; }
    // The socket, while the link is open.
    int descriptor() const { return m_fd; }

    // Ends a sound connection politely: TLS's closing message, the end of our sending, and
    // a wait (until the deadline) for the peer to close its end, so that what was written
    // last is read before the connection goes. A failed one is simply dropped.
    void close(const QDeadlineTimer& deadline);
    void drop();
    // Drops the connection with a reset: what was written and not yet delivered is thrown
    // away rather than sent later, and the peer sees at once that nobody waits any more.
    void abort();

    // From now on, the first wait that lasts longer than afterMs calls slow once, on the
    // waiting thread, and waits on; an empty function stops it.
    void noticeSlowWait(int afterMs, std::function<void()> slow);

private:
    QString handshake(const QDeadlineTimer& deadline);
    bool read(const QDeadlineTimer& deadline, QString& why);
    bool wait(short events, const QDeadlineTimer& deadline);
    bool flush(const QDeadlineTimer& deadline, QString& why);
    bool fill(const QDeadlineTimer& deadline, QString& why);
    bool fail(Failure failure, QString& why, const QString& text);
    QString tlsError();

    QString m_peer;
    int m_fd = -1;
    SSL_CTX* m_context = nullptr;
    SSL* m_ssl = nullptr;
    BIO* m_in = nullptr;  // owned by m_ssl
    BIO* m_out = nullptr; // owned by m_ssl
    bool m_established = false;
    Failure m_failure = Failure::None;
    QByteArray m_buffer; // what has come of frames not yet taken
    bool m_moreComing = false; // the last read filled its chunk: more is likely waiting
    std::function<void()> m_slow;
    QDeadlineTimer m_slowAt;
    QElapsedTimer m_peerSeen;
};
