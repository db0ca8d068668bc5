/*
 * Answers HTTPS requests with a status and body chosen by the test, and records each complete
 * request. start() creates a Listener, which makes one Session for each socket it accepts; the
 * Session reads, records and replies. Server, listener and sessions hold the same Shared, through
 * which answer() and hang() reach connections already open.
 */
#include "support/HttpsTestServer.h"

#include "support/TlsTestListener.h"

#include <QSslSocket>

// The mutex guards status, body, hang and requests. The certificate and key are written in start()
// before the listener exists, and read only by its constructor.
struct HttpsTestServer::Shared {
    mutable QMutex mutex;
    QByteArray certificate, key;
    int status = 200;
    QByteArray body;
    bool hang = false;
    QList<Request> requests;
};

// One connection: reads one request (headers, then Content-Length bytes) and answers it.
class HttpsTestServer::Session : public QObject {
public:
    Session(std::shared_ptr<Shared> shared, QSslSocket* socket, QObject* listener)
        : QObject(listener), m_shared(std::move(shared)), m_socket(socket)
    {
        // The session owns the socket and the listener owns the session, so a disconnect or the
        // listener's end frees both.
        socket->setParent(this);
        connect(socket, &QSslSocket::readyRead, this, &Session::read);
        connect(socket, &QSslSocket::disconnected, this, &QObject::deleteLater);
        socket->startServerEncryption();
    }

private:
    // Runs again on each arrival and parses the buffer from its start until the request is
    // complete.
    void read()
    {
        m_buffer += m_socket->readAll();
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0 || m_answered)
            return;
        const QList<QByteArray> lines = m_buffer.left(end).split('\n');
        Request request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        qsizetype length = 0;
        for (const QByteArray& line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length")
                length = value.toLongLong();
            else if (name == "content-type")
                request.contentType = value;
            else if (name == "expect" && value.toLower() == "100-continue")
                m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
        }
        // With the blank line found at 100 and a Content-Length of 20, 124 bytes are needed.
        if (m_buffer.size() < end + 4 + length)
            return;
        request.body = m_buffer.mid(end + 4, length);
        m_answered = true;
        int status;
        QByteArray body;
        bool hang;
        {
            // Settings are copied under the lock, so a later answer() affects only later requests.
            QMutexLocker lock(&m_shared->mutex);
            m_shared->requests << request;
            status = m_shared->status;
            body = m_shared->body;
            hang = m_shared->hang;
        }
        // The request is already recorded, and m_answered keeps this connection silent even after
        // hang(false).
        if (hang)
            return;
        m_socket->write("HTTP/1.1 " + QByteArray::number(status) +
                        " Test\r\nContent-Length: " + QByteArray::number(body.size()) +
                        "\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n" + body);
        m_socket->flush();
        m_socket->disconnectFromHost();
    }

    std::shared_ptr<Shared> m_shared;
    QSslSocket* m_socket;
    QByteArray m_buffer;
    bool m_answered = false;
};

class HttpsTestServer::Listener : public TlsTestListener {
public:
    // The base is built first, so shared is still set when its certificate is read.
    explicit Listener(std::shared_ptr<Shared> shared)
        : TlsTestListener(shared->certificate, shared->key), m_shared(std::move(shared))
    {}

protected:
    void incomingConnection(qintptr descriptor) override
    {
        if (QSslSocket* socket = accept(descriptor))
            new Session(m_shared, socket, this);
    }

private:
    std::shared_ptr<Shared> m_shared;
};

HttpsTestServer::HttpsTestServer()
    : m_certificate(TestCertificate::make()), m_shared(std::make_shared<Shared>())
{
    // Written here, so the authority's file exists before start().
    m_caFile = m_dir.filePath(QStringLiteral("test-authority.pem"));
    m_certificate.writeCa(m_caFile);
}

HttpsTestServer::~HttpsTestServer()
{
    TlsTestListener::stop(m_listener, m_thread);
}

void HttpsTestServer::answer(int status, const QByteArray& body)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->status = status;
    m_shared->body = body;
}

void HttpsTestServer::hang(bool on)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->hang = on;
}

bool HttpsTestServer::start()
{
    // Refuses when no certificate could be made or a listener already exists.
    if (m_certificate.caPem.isEmpty() || m_listener)
        return false;
    m_shared->certificate = m_certificate.serverCertificatePem;
    m_shared->key = m_certificate.serverKeyPem;
    m_listener = new Listener(m_shared);
    return TlsTestListener::listenOn(m_listener, m_thread, m_port);
}

QList<HttpsTestServer::Request> HttpsTestServer::requests() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->requests;
}
