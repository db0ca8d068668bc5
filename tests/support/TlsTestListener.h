#pragma once

// What the test servers share: a listener on a thread of its own at a free port of 127.0.0.1,
// whose connections speak TLS with a certificate of the test authority.

#include <QByteArray>
#include <QTcpServer>
#include <QThread>

class QSslSocket;

class TlsTestListener : public QTcpServer {
public:
    TlsTestListener(QByteArray certificate, QByteArray key)
        : m_certificate(std::move(certificate)), m_key(std::move(key))
    {}

    // Moves the listener to the thread, starts it and listens; false when it could not.
    static bool listenOn(TlsTestListener* listener, QThread& thread, quint16& port);
    // Ends the listener (and its sessions) on its thread, then the thread.
    static void stop(TlsTestListener* listener, QThread& thread);

protected:
    // A socket on the accepted connection, set up to present the server certificate (the
    // handshake is the session's to start); nullptr when the connection is gone.
    QSslSocket* accept(qintptr descriptor) const;

private:
    QByteArray m_certificate;
    QByteArray m_key;
};
