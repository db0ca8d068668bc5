/*
 * Starts, stops and equips a TCP listener that lives on another thread, with blocking calls into
 * that thread so that the caller goes on only once each step is done.
 */
#include "support/TlsTestListener.h"

#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>

bool TlsTestListener::listenOn(TlsTestListener* listener, QThread& thread, quint16& port)
{
    thread.start();
    bool listening = false;
    listener->moveToThread(&thread);
    // Needs the thread's event loop running, and a caller on another thread, or it would wait for
    // ever. Port 0 lets the system choose a free one.
    QMetaObject::invokeMethod(
        listener,
        [&] {
            listening = listener->listen(QHostAddress::LocalHost, 0);
            port = listener->serverPort();
        },
        Qt::BlockingQueuedConnection);
    return listening;
}

void TlsTestListener::stop(TlsTestListener* listener, QThread& thread)
{
    if (listener) {
        QMetaObject::invokeMethod(
            listener, [listener] { delete listener; }, Qt::BlockingQueuedConnection);
    }
    thread.quit();
    thread.wait();
}

QSslSocket* TlsTestListener::accept(qintptr descriptor) const
{
    // It has no parent, so the caller owns it.
    auto* socket = new QSslSocket;
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return nullptr;
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(m_certificate));
    tls.setPrivateKey(QSslKey(m_key, QSsl::Ec));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    socket->setSslConfiguration(tls);
    return socket;
}
