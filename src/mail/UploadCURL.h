#pragma once

// The program's one mail sender: libcurl sends a message by SMTP while the user-interface
// thread goes on, and the outcome comes back as a signal on that thread. The server's
// certificate and host name are always checked (TLS 1.2 or later), a login never goes over a
// plain connection, and a server that stops answering ends the send after the time-outs.
// Each send writes its protocol trace anew to "email.log" in the program folder, readable by
// its owner only: commands and replies with the login masked, never the message itself.
//
// One object sends one message at a time. A sender whose window may close first is made
// with sendAlone(): it lives until its send has ended, and a window that is gone simply
// gets no signal.

#include "mail/MailMessage.h"

#include <QObject>
#include <QString>
#include <memory>

struct SmtpAccount {
    enum class Security {
        ImplicitTls,      // TLS from the first byte ("smtps://")
        StartTls,         // STARTTLS, and no send without it
        StartTlsIfOffered // STARTTLS when the server offers it; no login is made
    };

    QString server;
    qint64 port = 25;
    Security security = Security::StartTlsIfOffered;
    // Empty: no login.
    QString userName;
    QString password;
    // A PEM file of the certificate authorities that the server's certificate is checked
    // against instead of the system's; empty: the system's.
    QString caFile;
    // Seconds allowed for connecting; 0: libcurl's default.
    qint64 connectTimeout = 0;
    // Seconds the server may keep a reply back (or the transfer stall) before the send
    // fails; 0: libcurl's default.
    qint64 responseTimeout = 0;

    // The account of the program's mail settings. Port: 465 for a secure connection, else
    // 25; a port setting whose number is above 25 is taken instead. Port 465 speaks TLS from
    // the start; any other port uses STARTTLS, required for a secure connection or a login.
    static SmtpAccount fromSettings(const QString& server, bool secure, const QString& portSetting,
                                    const QString& userName, const QString& password);
    static qint64 portFor(bool secure, const QString& portSetting);
    // The address libcurl is given; empty when the server is no host name or address.
    QString url() const;
};

class UploadCURL : public QObject {
    Q_OBJECT
public:
    explicit UploadCURL(QObject* parent = nullptr);
    ~UploadCURL() override;

    // Starts the send and returns at once; one of the three outcome signals follows, then
    // finished(). False, with nothing started, while an earlier send is still running or
    // when the mail log cannot be made (the user has been told).
    bool send(const SmtpAccount& account, const MailMessage& message);
    bool busy() const;
    // libcurl's code of the last send that ended: 0 when the server took the message.
    qint64 result() const { return m_result; }

    static QString logFileName() { return QStringLiteral("email.log"); }

    // A new sender owned by the application that sends the message and then deletes itself;
    // nullptr when the send could not start.
    static UploadCURL* sendAlone(const SmtpAccount& account, const MailMessage& message);

signals:
    // The server took the message.
    void sent();
    // The server refused it: its reply code and text (lines joined by CR).
    void refused(qint64 code, const QString& reply);
    // It could not be sent (connection, certificate, login or transfer): libcurl's code.
    void failed(qint64 curlCode);
    // After any of the three.
    void finished();
    // Bytes of the message handed to the server so far, of `total`.
    void progress(qint64 sent, qint64 total);

public:
    // The trace file of the last send.
    static QString logPath();

private:
    struct Transfer;
    void start();
    void socketReady(qintptr socket, int direction);
    void timeout();
    void checkDone();
    void finish(int result);
    void showProgress(qint64 sent, qint64 total);

    std::unique_ptr<Transfer> m_transfer;
    qint64 m_result = 0;
};
