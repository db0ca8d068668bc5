#pragma once

// A small real SMTP server for tests, on 127.0.0.1 at a port chosen when it starts: plain,
// STARTTLS or TLS from the start (port-465 style), with an optional login, and replies that
// refuse a recipient or a message when a test asks for them. Its certificate comes from a
// test authority made at run time; caFile() is what a client is told to trust.
//
// It answers on a thread of its own, as a real server would from another process: a client
// on the test's thread may wait for an answer without turning the event loop. Set it up
// before start(); read what it received through the accessors, which may be called at any
// time.

#include "support/TestCertificate.h"

#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

class SmtpTestServer : public QObject {
    Q_OBJECT
public:
    enum class Security { Plain, StartTls, ImplicitTls };

    explicit SmtpTestServer(Security security = Security::StartTls);
    ~SmtpTestServer() override;

    // ---- Set up before start() -------------------------------------------------------------
    // The login the server requires before it takes mail; empty user: none.
    void requireLogin(const QString& user, const QString& password);
    // Offers AUTH on a plain connection too, as a badly set up server would.
    bool offerAuthWithoutTls = false;
    // Refuses this recipient with the reply (e.g. "550 5.1.1 No such user").
    void refuseRecipient(const QString& address, const QByteArray& reply);
    // Refuses every message at the end of its data with the reply.
    QByteArray refuseMessageReply;
    // Keeps the reply to this command ("EHLO", "MAIL", "DATA" ...) back until release().
    QByteArray holdReplyTo;
    // Shows a certificate that has expired, signed by the authority of caFile().
    bool expiredCertificate = false;

    // Listens on 127.0.0.1 at a free port; false when it could not.
    bool start();
    quint16 port() const { return m_port; }
    // The authority's certificate as a PEM file.
    QString caFile() const { return m_caFile; }
    // Sends the replies held back, and holds none from now on.
    void release();

    struct Received {
        QString from;
        QStringList to;
        // As it came, dots unstuffed, every line ending in CR LF.
        QByteArray data;
        bool tls = false;
        QString login;

        // The part after the blank line that ends the headers.
        QByteArray body() const;
        // The value of a header (unfolded), empty when absent.
        QByteArray header(const QByteArray& name) const;
    };
    QList<Received> messages() const;
    int connections() const;
    // AUTH commands that arrived on a plain connection.
    int plainLoginAttempts() const;
    // Replies held back and not yet released.
    int held() const;

    // Turn the test's event loop until the count is reached or the time is up.
    bool waitForMessages(int count, int milliseconds = 60000) const;
    bool waitForHeld(int count, int milliseconds = 60000) const;

    // What the server's thread shares with the test.
    struct Shared;

private:
    class Listener;
    class Session;

    Security m_security;
    TestCertificate m_certificate;
    QTemporaryDir m_dir;
    QString m_caFile;
    quint16 m_port = 0;
    std::shared_ptr<Shared> m_shared;
    QThread m_thread;
    Listener* m_listener = nullptr;
};

// Makes the server the program's mail server: 127.0.0.1 at its port, the secure switch on,
// the login "office" with the password, and the test authority trusted.
void useAsMailServer(const SmtpTestServer& server, const QString& password);
