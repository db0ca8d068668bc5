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

    // The office's server text read once for every sender: a host name or address, then
    // ":port" where the server takes mail on another port (an IPv6 address with a port goes
    // in brackets). `port` is 0 when none was typed; `badPort` when a colon is followed by no
    // port from 1 to 65535.
    struct ServerText {
        QString host;
        qint64 port = 0;
        bool badPort = false;
    };
    static ServerText readServer(const QString& server);

    // The account of the program's mail settings. Port: the one typed in the server text,
    // else the port setting when it holds one (1 to 65535), else 465. Port 465 speaks TLS
    // from the first byte; any other port requires STARTTLS. A server text with a port that
    // cannot be read gives an account without a port, which send() refuses.
    static SmtpAccount fromSettings(const QString& server, const QString& portSetting,
                                    const QString& userName, const QString& password);
    // The address libcurl is given; empty when the server is no host name or address.
    QString url() const;
};

// Why a send did not go through, read once for every sender's message: libcurl's code and,
// where the server's reply ended the send, that reply and the command it answered.
struct MailFailure {
    qint64 curlCode = 0;
    // The refusing reply: its code (0: none), its text without the code, and the command it
    // answered ("AUTH", "RCPT" ...; empty: the greeting or none known).
    qint64 replyCode = 0;
    QString replyText;
    QString command;
    // Set when the send was refused before any connection: what in the settings or the
    // message could not be used.
    QString note;
    // libcurl's own words on the failure ("SSL certificate problem: certificate has
    // expired"), as the trace writes them; empty when it gave none.
    QString detail;

    // What happened, in words the office can act on.
    QString words() const;
    // The words, then the server's reply code and text where there was one.
    QString explanation() const;
    // `message` (the sender's own text) followed, after an empty line, by `detail`.
    static QString after(const QString& message, const QString& detail);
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
        // The answer went past the bound: the transfer was ended and nothing of it is kept.
        bool tooLarge = false;
        bool ok() const { return code == 0 && !tooLarge && status >= 200 && status < 300; }
    };
    // An answer of more than `maxBytes` is not read past the bound.
    static Reply post(const QString& url, const QByteArray& form, const QString& caFile,
                      qint64 connectTimeout, qint64 totalTimeout, qint64 maxBytes);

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
    // reaches a file (only the server's replies are kept, in memory, for the failure's
    // words): for a send whose login must not reach a file.
    bool TraceSend = true;
    bool busy() const;
    // libcurl's code of the last send that ended: 0 when the server took the message.
    qint64 result() const { return m_result; }
    // Why the last send that ended failed; empty (code 0) when it went.
    const MailFailure& failure() const { return m_failure; }

    static QString logFileName() { return QStringLiteral("email.log"); }

    // A new sender owned by the application that sends the message and then deletes itself;
    // nullptr when the send could not start.
    static UploadCURL* sendAlone(const SmtpAccount& account, const MailMessage& message);

signals:
    // The server took the message.
    void sent();
    // The server refused it: its reply code and text (lines joined by CR), and the failure
    // read for the office.
    void refused(qint64 code, const QString& reply, const MailFailure& failure);
    // It could not be sent (connection, certificate, login or transfer): libcurl's code, and
    // the failure read for the office.
    void failed(qint64 curlCode, const MailFailure& failure);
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
    // `note`: why send() refused the account or the message before connecting.
    void finish(int result, const QString& note = QString());
    void showProgress(qint64 sent, qint64 total);

    std::unique_ptr<Transfer> m_transfer;
    qint64 m_result = 0;
    MailFailure m_failure;
    // The log of Perform and whether a login exchange is running in it.
    std::unique_ptr<class QFile> m_log;
    bool m_authenticating = false;
    bool m_logFailed = false;
};
