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

class QFile;
class QIODevice;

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

// The program's transfers: mail (send), and one transfer run to its end on the calling
// thread (Perform: an upload of a stream, or a form POST). Certificates and host names are
// always checked, with time-outs for connecting and for the whole transfer.
class UploadCURL : public QObject {
    Q_OBJECT
public:
    explicit UploadCURL(QObject* parent = nullptr);
    ~UploadCURL() override;

    // ---- One transfer on the calling thread --------------------------------------------------
    // What the transfer sends when OptionUpload is on; read from where it stands, rewound when
    // the transfer must start again. Owned by the caller.
    QIODevice* stream = nullptr;
    QString OptionURL;
    bool OptionUpload = false;
    qint64 OptionInFileSize = -1;
    bool OptionFTPUseEPSV = true;
    qint64 OptionPort = 0;
    // Not empty: a form POST of these fields (application/x-www-form-urlencoded).
    QByteArray OptionPostFields;
    bool OptionVerbose = false;
    QString OptionUsername;
    QString OptionPassword;
    // Seconds; 0 leaves libcurl's default (connect) or no limit (whole transfer).
    qint64 OptionConnectionTimeout = 10;
    qint64 OptionTimeout = 0;
    // A PEM file of the authorities the server's certificate is checked against; empty: the
    // system's.
    QString CAFile;
    // What the server sent back, and its reply code (HTTP status, FTP or SMTP reply).
    QByteArray OutputData;
    qint64 ResponseCode = 0;

    // Runs the transfer to its end and answers libcurl's code (0: done). The trace goes to a
    // new "email.log" (kept empty unless OptionVerbose); on the interface thread the
    // launcher's upload bar follows. Protocols other than TLS-secured ones are refused.
    qint64 Perform();

    // A form POST on any thread: no log, no progress. The reply, or the failure's code.
    struct Reply {
        qint64 code = 0;
        qint64 status = 0;
        QByteArray body;
        bool ok() const { return code == 0 && status >= 200 && status < 300; }
    };
    static Reply post(const QString& url, const QByteArray& form, const QString& caFile,
                      qint64 connectTimeout, qint64 totalTimeout);

    // libcurl's wishes during Perform.
    QByteArray Event_Read(qint64 count);
    bool Event_RestartRead();
    bool Event_Progress(qint64 downloadTotal, qint64 downloaded, qint64 uploadTotal,
                        qint64 uploaded, double percent);
    void Event_DebugMessage(qint64 infoType, const QByteArray& data);

    // Starts the send and returns at once; one of the three outcome signals follows, then
    // finished(). False, with nothing started, while an earlier send is still running or
    // when the mail log cannot be made (the user has been told).
    bool send(const SmtpAccount& account, const MailMessage& message);
    // Whether send() traces the conversation into "email.log". Off, nothing of the exchange
    // is captured at all (only libcurl's code is known): for a send whose login must not
    // reach a file.
    bool TraceSend = true;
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
    // The log of Perform and whether a login exchange is running in it.
    std::unique_ptr<class QFile> m_log;
    bool m_authenticating = false;
    bool m_logFailed = false;
};
