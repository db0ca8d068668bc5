#pragma once

// A small real HTTPS server for tests, on 127.0.0.1 at a port chosen when it starts. It
// answers every request with the status and body a test sets (or keeps the answer back, as a
// service that hangs would), and keeps what it received. Its certificate comes from a test
// authority made at run time; caFile() is what a client is told to trust. It answers on a
// thread of its own, so a client may wait for it on the test's thread.

#include "support/TestCertificate.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

class HttpsTestServer {
public:
    HttpsTestServer();
    ~HttpsTestServer();

    // ---- May be changed at any time --------------------------------------------------------
    void answer(int status, const QByteArray& body);
    // Keeps every answer back (the connection stays open and silent).
    void hang(bool on);

    bool start();
    quint16 port() const { return m_port; }
    QString caFile() const { return m_caFile; }

    struct Request {
        QByteArray method;
        QByteArray path;
        QByteArray contentType;
        QByteArray body;
    };
    QList<Request> requests() const;

    struct Shared;

private:
    class Listener;
    class Session;

    TestCertificate m_certificate;
    QTemporaryDir m_dir;
    QString m_caFile;
    quint16 m_port = 0;
    std::shared_ptr<Shared> m_shared;
    QThread m_thread;
    Listener* m_listener = nullptr;
};
