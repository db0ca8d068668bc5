/*
 * Sends mail over SMTP and runs HTTP or FTP transfers with libcurl, in two ways. send builds a
 * Transfer and returns: libcurl asks for sockets and delays through onSocket and onTimer, Qt
 * reports them to socketReady and timeout, and checkDone hands the result to finish, which
 * destroys the Transfer before emitting the outcome. Perform and post instead block the calling
 * thread until libcurl is done. SmtpAccount turns settings into host, port and TLS mode;
 * MailFailure turns a result into words. m_transfer marks a send under way, one per sender.
 */
#include "mail/UploadCURL.h"

#include "common/Dates.h"
#include "common/Money.h"
#include "common/Paths.h"
#include "common/Prompt.h"
#include "common/Windows.h"
#include "launcher/About.h"

#include <QCoreApplication>
#include <QFile>
#include <QProgressBar>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <climits>
#include <cstring>
#include <curl/curl.h>
#include <map>

namespace {
// Also the fallback when neither the server text nor the port setting gives a usable port.
constexpr qint64 kImplicitTlsPort = 465;

// send, Perform and post call this before any other libcurl function. The static local runs
// curl_global_init once per process, and C++ makes a second thread arriving meanwhile wait until
// it is done.
void initCurlOnce()
{
    static const bool done = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    Q_UNUSED(done);
}

// One log a transfer, the earlier one replaced. It is made new, owner-only from the start,
// rather than emptied: an older file's wider permissions or a link in its place go with it.
bool makeLog(QFile& log)
{
    log.setFileName(UploadCURL::logPath());
    return (!log.exists() || log.remove()) &&
           log.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                    QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// A command as the log may show it: the login exchange (AUTH and every answer to the
// server's challenges, an FTP password, an HTTP authorization) without its credentials.
QString maskedCommand(const QString& command, bool& authenticating)
{
    // The flag outlives this call: once AUTH has set it, later lines come out as "****" until the
    // caller clears it on a reply other than 334. "AUTH PLAIN abc" is shown as "AUTH PLAIN ****",
    // while "AUTH LOGIN" has no third word and stays whole.
    if (command.startsWith(QLatin1String("AUTH "), Qt::CaseInsensitive)) {
        authenticating = true;
        const QStringList words = command.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        return words.mid(0, 2).join(QLatin1Char(' ')) +
               (words.size() > 2 ? QStringLiteral(" ****") : QString());
    }
    if (command.startsWith(QLatin1String("PASS "), Qt::CaseInsensitive))
        return QStringLiteral("PASS ****");
    if (command.startsWith(QLatin1String("Authorization:"), Qt::CaseInsensitive))
        return QStringLiteral("Authorization: ****");
    return authenticating ? QStringLiteral("****") : command;
}

// Certificates and host names checked (TLS 1.2 or later), and the time-outs.
void secure(CURL* e, const QByteArray& caFile, qint64 connectTimeout, qint64 totalTimeout)
{
    // Keeps libcurl from using signals for its time-outs, which do not mix with a program of
    // several threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate names the host connected to; VERIFYPEER by itself
    // checks only who signed it.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // An empty file name leaves libcurl its default authorities, and a time-out of zero or less
    // leaves libcurl's own default.
    if (!caFile.isEmpty())
        curl_easy_setopt(e, CURLOPT_CAINFO, caFile.constData());
    if (connectTimeout > 0)
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, long(connectTimeout));
    if (totalTimeout > 0)
        curl_easy_setopt(e, CURLOPT_TIMEOUT, long(totalTimeout));
}

// Why send() will not connect to the account's server.
QString unusableServer(const SmtpAccount& account)
{
    // Called when url() came back empty. The port is tested first, because fromSettings turns a
    // badly typed port into 0; with a port in range, the host is what url() could not use.
    if (account.port < 1 || account.port > 65535)
        return QStringLiteral("The mail server's port (after the colon in the Outgoing Mail "
                              "Server) is not a number from 1 to 65535.");
    return QStringLiteral("The Outgoing Mail Server is not a server name (a port may follow "
                          "it after a colon, as in smtp.example.org:587).");
}

// Returning the full byte count tells libcurl that the block was taken; a smaller one would end
// the transfer.
size_t collect(char* data, size_t size, size_t count, void* target)
{
    static_cast<QByteArray*>(target)->append(data, qsizetype(size * count));
    return size * count;
}

// An answer kept up to its bound; past it the transfer ends (libcurl takes a short count
// as an error).
struct BoundedBody {
    QByteArray* body;
    qint64 limit;
    bool over = false;
};

size_t collectBounded(char* data, size_t size, size_t count, void* target)
{
    auto* sink = static_cast<BoundedBody*>(target);
    const qint64 bytes = qint64(size * count);
    // Tested before the append, so the body never grows past the limit: with 900 of 1000 bytes
    // held, a block of 100 still fits, while one of 101 sets over and ends the transfer.
    if (sink->body->size() + bytes > sink->limit) {
        sink->over = true;
        return 0;
    }
    sink->body->append(data, qsizetype(bytes));
    return size * count;
}
} // namespace

// Splits the typed server into host and optional port. A port that was typed but cannot be used
// sets badPort, which lets fromSettings tell "none typed" from "typed wrongly": "smtp.example.org"
// leaves port alone, "smtp.example.org:587" sets 587, and "smtp.example.org:" sets badPort.
SmtpAccount::ServerText SmtpAccount::readServer(const QString& server)
{
    ServerText read;
    const QString text = server.trimmed();
    QString portText;
    bool portTyped = false;
    if (text.startsWith(QLatin1Char('['))) {
        // "[2001:db8::1]:587"
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        // Without a closing bracket the whole text stays the host and no port is looked for.
        read.host = close > 0 ? text.mid(1, close - 1) : text;
        const QString rest = close > 0 ? text.mid(close + 1) : QString();
        portTyped = rest.startsWith(QLatin1Char(':'));
        portText = rest.mid(1);
        if (!rest.isEmpty() && !portTyped)
            read.host = text; // nothing may follow the brackets but a port
    } else if (text.count(QLatin1Char(':')) == 1) {
        // Exactly one colon separates host and port. With two or more, as in 2001:db8::1, the last
        // group cannot be told from a port, so such text is left whole.
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        read.host = text.left(colon);
        portText = text.mid(colon + 1);
        portTyped = true;
    } else {
        // No colon, or an IPv6 address without a port.
        read.host = text;
    }
    if (!portTyped)
        return read;
    // Digits only: "587", never "5 87", "+587" or "587x".
    bool digits = !portText.isEmpty() && portText.size() <= 5;
    for (const QChar c : portText)
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    // At most five digits get this far, so the conversion cannot overflow; 99999 passes the digit
    // test and is turned down by the range test below.
    const qint64 port = digits ? portText.toLongLong() : 0;
    if (port >= 1 && port <= 65535)
        read.port = port;
    else
        read.badPort = true;
    return read;
}

// A port typed after the server name wins over the port setting, and 465 is used when the setting
// is out of range. A badly typed port becomes 0 instead of falling back, so that url() comes out
// empty and send reports it. A setting read as 587.9 gives 587; one read as 0.5 is below 1 and
// gives 465.
SmtpAccount SmtpAccount::fromSettings(const QString& server, const QString& portSetting,
                                      const QString& userName, const QString& password)
{
    SmtpAccount account;
    const ServerText typed = readServer(server);
    account.server = typed.host;
    // The stored port setting is read as before: its number cut to a whole one.
    const double setting = Money::readNumber(portSetting);
    if (typed.badPort)
        account.port = 0;
    else if (typed.port > 0)
        account.port = typed.port;
    else if (setting >= 1 && setting < 65536)
        account.port = qint64(setting);
    else
        account.port = kImplicitTlsPort;
    // The port alone decides the mode here: 465 starts with TLS, and another port must upgrade by
    // STARTTLS. StartTlsIfOffered is not chosen by this method.
    account.security =
        account.port == kImplicitTlsPort ? Security::ImplicitTls : Security::StartTls;
    account.userName = userName;
    account.password = password;
    return account;
}

QString SmtpAccount::url() const
{
    QUrl address;
    address.setScheme(security == Security::ImplicitTls ? QStringLiteral("smtps")
                                                        : QStringLiteral("smtp"));
    address.setHost(server.trimmed(), QUrl::StrictMode);
    address.setPort(int(port));
    if (!address.isValid() || address.host().isEmpty() || port <= 0 || port > 65535)
        return {};
    return address.toString(QUrl::FullyEncoded);
}

// Takes the most specific source first: the note, then the command the server refused, then
// libcurl's code. A refused command without a sentence of its own, such as EHLO, falls through to
// the switch.
QString MailFailure::words() const
{
    if (!note.isEmpty())
        return note;
    // The command the server refused says most.
    if (replyCode >= 400) {
        if (command == QLatin1String("AUTH"))
            return QStringLiteral("The mail server refused the login: check the User Name and "
                                  "Password.");
        if (command == QLatin1String("STARTTLS"))
            return QStringLiteral("The mail server would not start TLS (STARTTLS), which every "
                                  "port but 465 needs.");
        if (command == QLatin1String("MAIL"))
            return QStringLiteral("The mail server refused the sender's address (the Reply "
                                  "Address).");
        if (command == QLatin1String("RCPT"))
            return QStringLiteral("The mail server refused the recipient's address.");
        if (command == QLatin1String("DATA"))
            return QStringLiteral("The mail server refused the message.");
        if (command.isEmpty())
            return QStringLiteral("The mail server refused the connection.");
    }
    switch (curlCode) {
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("The mail server refused the login: check the User Name and "
                              "Password.");
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("The mail server does not offer TLS (STARTTLS), which every port "
                              "but 465 needs: nothing was sent, the login included.");
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("The secure (TLS) connection to the mail server failed: port 465 "
                              "needs a server that speaks TLS from the first byte, any other "
                              "port a server that offers STARTTLS.");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE: {
        // Why, as the check found it: an expired certificate wants another mending than an
        // authority the computer does not know.
        static const QString problem = QStringLiteral("SSL certificate problem: ");
        QString reason = detail.trimmed();
        // libcurl's prefix would repeat what the sentence says. "SSL certificate problem:
        // certificate has expired" ends up as "... could not be verified: certificate has
        // expired."
        if (reason.startsWith(problem))
            reason = reason.mid(problem.size());
        return QStringLiteral("The mail server's certificate could not be verified") +
               (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason) + QLatin1Char('.');
    }
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("The mail server's name could not be found: check the Outgoing "
                              "Mail Server.");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("No mail server answered at that name and port: check the "
                              "Outgoing Mail Server and its port.");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("The mail server did not answer in time.");
    case CURLE_URL_MALFORMAT:
        return QStringLiteral("The Outgoing Mail Server is not a server name.");
    case CURLE_BAD_FUNCTION_ARGUMENT:
        return QStringLiteral("An address of the message (sender or recipient) is not a plain "
                              "e-mail address.");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return QStringLiteral("The connection to the mail server broke off.");
    default:
        // Codes without a sentence above get libcurl's own short description.
        return QString::fromUtf8(curl_easy_strerror(CURLcode(curlCode))) + QLatin1Char('.');
    }
}

// Adds the server's own reply on a line of its own. Code 535 with the text "Authentication failed"
// appends "Server reply: 535 Authentication failed"; without a reply code only words() is
// returned.
QString MailFailure::explanation() const
{
    QString text = words();
    if (replyCode > 0)
        text += QStringLiteral("\rServer reply: ") + QString::number(replyCode) +
                (replyText.isEmpty() ? QString() : QLatin1Char(' ') + replyText);
    return text;
}

// Sets the detail off by a blank line: a message that already ends in a carriage return gets one
// more, another gets two. An empty detail leaves the message unchanged.
QString MailFailure::after(const QString& message, const QString& detail)
{
    if (detail.isEmpty())
        return message;
    return message +
           (message.endsWith(QLatin1Char('\r')) ? QStringLiteral("\r") : QStringLiteral("\r\r")) +
           detail;
}

// One running send: libcurl's handles, the message bytes and the socket watches.
struct UploadCURL::Transfer {
    // The timer is single-shot because libcurl asks for each next delay itself through onTimer.
    explicit Transfer(UploadCURL* owner) : owner(owner), timer(new QTimer(owner))
    {
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, owner, &UploadCURL::timeout);
    }

    ~Transfer()
    {
        // libcurl wants the easy handle taken out of the multi handle before either is freed.
        // Doing so can call onSocket, which still needs the watches map, so the watches left over
        // are dropped only afterwards. The recipients go after the easy handle, which holds a
        // pointer to that list.
        if (multi && easy)
            curl_multi_remove_handle(multi, easy);
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);
        curl_slist_free_all(recipients);
        for (auto& [socket, watch] : watches)
            drop(watch);
        timer->stop();
        timer->deleteLater();
        // The password leaves memory with the transfer.
        password.fill('\0');
    }

    struct Watch {
        QPointer<QSocketNotifier> read;
        QPointer<QSocketNotifier> write;
    };

    // A notifier may be the one whose signal is running: it is switched off, then deleted.
    static void drop(Watch& watch)
    {
        for (QSocketNotifier* notifier : {watch.read.data(), watch.write.data()}) {
            if (notifier) {
                notifier->setEnabled(false);
                notifier->deleteLater();
            }
        }
        watch = {};
    }

    // The lambda captures the owner and not this Transfer, because finish may destroy the Transfer
    // while a notifier still awaits deletion. socketReady then finds m_transfer null and does
    // nothing.
    QSocketNotifier* notifier(curl_socket_t socket, QSocketNotifier::Type type)
    {
        auto* made = new QSocketNotifier(qintptr(socket), type, owner);
        const int direction = type == QSocketNotifier::Read ? CURL_CSELECT_IN : CURL_CSELECT_OUT;
        UploadCURL* sender = owner;
        QObject::connect(made, &QSocketNotifier::activated, sender, [sender, socket, direction] {
            sender->socketReady(qintptr(socket), direction);
        });
        return made;
    }

    // libcurl says which sockets to watch for what.
    static int onSocket(CURL*, curl_socket_t socket, int what, void* data, void*)
    {
        auto* self = static_cast<Transfer*>(data);
        // The lookup creates an empty Watch for a socket seen for the first time; CURL_POLL_REMOVE
        // takes the entry out again.
        Watch& watch = self->watches[socket];
        if (what == CURL_POLL_REMOVE) {
            drop(watch);
            self->watches.erase(socket);
            return 0;
        }
        const bool read = what == CURL_POLL_IN || what == CURL_POLL_INOUT;
        const bool write = what == CURL_POLL_OUT || what == CURL_POLL_INOUT;
        // A notifier is made when its direction is first wanted and afterwards only switched on or
        // off. A change from CURL_POLL_IN to CURL_POLL_OUT disables the read notifier and makes or
        // enables the write one. A write notifier left on would fire continually while the socket
        // can take data.
        if (read && !watch.read)
            watch.read = self->notifier(socket, QSocketNotifier::Read);
        if (write && !watch.write)
            watch.write = self->notifier(socket, QSocketNotifier::Write);
        if (watch.read)
            watch.read->setEnabled(read);
        if (watch.write)
            watch.write->setEnabled(write);
        return 0;
    }

    // libcurl keeps one pending wake-up: a negative value cancels it, 0 asks for one as soon as
    // the event loop runs. The cap of 24 hours, 86,400,000 ms, keeps the value within an int.
    // libcurl must not be called back from inside this hook, so even 0 goes through the timer.
    static int onTimer(CURLM*, long milliseconds, void* data)
    {
        auto* self = static_cast<Transfer*>(data);
        if (milliseconds < 0)
            self->timer->stop();
        else
            self->timer->start(int(std::min<long>(milliseconds, 24L * 3600 * 1000)));
        return 0;
    }

    // Hands over the next piece of the payload. The offset never passes the end, and a return of 0
    // tells libcurl that the message is complete: 100,000 bytes read through a 65,536-byte buffer
    // go out as 65,536, then 34,464, then 0.
    static size_t onRead(char* buffer, size_t size, size_t count, void* data)
    {
        auto* self = static_cast<Transfer*>(data);
        const qsizetype left = self->payload.size() - self->offset;
        const qsizetype chunk = std::min<qsizetype>(left, qsizetype(size * count));
        std::memcpy(buffer, self->payload.constData() + self->offset, size_t(chunk));
        self->offset += chunk;
        return size_t(chunk);
    }

    // The trace goes to the log file with the login masked; of the server's replies the
    // latest refusal is kept, in memory (libcurl's QUIT after it gets its own reply).
    static int onDebug(CURL*, curl_infotype type, char* text, size_t size, void* data)
    {
        // Blocks of carried data are passed over, so the message text does not reach the log. The
        // text libcurl hands in has no terminating zero, which is why its size is used below.
        if (type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT && type != CURLINFO_TEXT)
            return 0;
        auto* self = static_cast<Transfer*>(data);
        const QString lines = QString::fromUtf8(text, qsizetype(size));
        for (QString line : lines.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            line.remove(QLatin1Char('\r'));
            if (type == CURLINFO_TEXT)
                self->trace("* " + line);
            else if (type == CURLINFO_HEADER_OUT)
                self->commandLine(line);
            else
                self->replyLine(line);
        }
        return 0;
    }

    // A command as the log may show it: the login exchange (AUTH and every answer to the
    // server's challenges) without its credentials.
    QString masked(const QString& command) { return maskedCommand(command, authenticating); }

    // Of a command only its verb is kept; the answers to the login's challenges stay "AUTH".
    void commandLine(const QString& line)
    {
        const bool answering = authenticating;
        trace("> " + masked(line));
        if (!answering)
            lastCommand = line.section(QLatin1Char(' '), 0, 0).toUpper();
    }

    // Gathers the lines of one SMTP reply and judges it once the last line is in: "250-SIZE"
    // followed by "250 HELP" is one reply of two lines. A finished reply stays in the list until
    // the next line arrives and starts a new one.
    void replyLine(const QString& line)
    {
        trace("< " + line);
        if (replyComplete)
            reply.clear();
        reply << line;
        // "250-" goes on to a further line; "250 " ends the reply.
        replyComplete = line.size() < 4 || line.at(3) != QLatin1Char('-');
        if (!replyComplete)
            return;
        // 334 is the server's challenge within a login. Another code ends the exchange, so later
        // commands are logged in full again.
        const int code = line.left(3).toInt();
        if (code != 334)
            authenticating = false;
        // A refusal is kept while it is the last word on the exchange: a later reply that
        // lets it go on (HELO after a refused EHLO) drops it, the one to QUIT does not.
        if (code >= 400) {
            // A 535 to AUTH is stored together with "AUTH", and the 221 that answers the following
            // QUIT leaves both in place for finish to read.
            refusal = reply;
            refusedCommand = lastCommand;
        } else if (lastCommand != QLatin1String("QUIT")) {
            refusal.clear();
            refusedCommand.clear();
        }
    }

    // Without an open log the line is dropped, since tracing is off or the file could not be made.
    // Each line is flushed, so the log is up to date if the program stops midway. A failed write
    // only sets a flag, and finish shows one message for the whole transfer.
    void trace(const QString& line)
    {
        if (!log.isOpen())
            return;
        if (log.write((line + QLatin1Char('\n')).toUtf8()) < 0 || !log.flush())
            logFailed = true;
    }

    // libcurl calls this often, even when nothing has moved, so the signal goes out only when the
    // count changes; lastSent starts at -1 so that a first count of 0 is reported too. Listeners
    // run inside a libcurl callback and must not delete the sender there. Returning 0 lets the
    // transfer go on.
    static int onProgress(void* data, curl_off_t, curl_off_t, curl_off_t total, curl_off_t now)
    {
        auto* self = static_cast<Transfer*>(data);
        if (now != self->lastSent) {
            self->lastSent = now;
            emit self->owner->progress(qint64(now), qint64(total));
        }
        return 0;
    }

    UploadCURL* owner;
    QTimer* timer;
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    // libcurl keeps this pointer instead of copying the list, so the list has to outlive the easy
    // handle.
    curl_slist* recipients = nullptr;
    QByteArray url, from, user, password, caFile;
    QByteArray payload;
    qsizetype offset = 0;
    QStringList reply;
    // Starts true so that the first line received opens a fresh reply.
    bool replyComplete = true;
    QStringList refusal;
    // The verb of the last command sent, and of the one the kept refusal answered.
    QString lastCommand, refusedCommand;
    // An entry lives from libcurl's first mention of a socket until CURL_POLL_REMOVE or the end of
    // the transfer.
    std::map<curl_socket_t, Watch> watches;
    // libcurl's words on a failure.
    char error[CURL_ERROR_SIZE] = {};
    QFile log;
    bool logFailed = false;
    // True from the AUTH command until a reply other than 334.
    bool authenticating = false;
    curl_off_t lastSent = -1;
};

// send reaches the launcher's bar through this signal, while Perform calls showProgress directly
// from Event_Progress.
UploadCURL::UploadCURL(QObject* parent) : QObject(parent)
{
    connect(this, &UploadCURL::progress, this, &UploadCURL::showProgress);
}

QString UploadCURL::logPath()
{
    return Paths::programFile(logFileName());
}

// The launcher's upload bar follows the send.
void UploadCURL::showProgress(qint64 sent, qint64 total)
{
    About* launcher = Windows::find<About>();
    if (!launcher || !launcher->ULProgress)
        return;
    // The bar counts in int, so larger sizes are capped at INT_MAX. repaint draws at once instead
    // of waiting for the event loop, which stands still while Perform runs on this thread.
    launcher->ULProgress->setMaximum(int(std::min<qint64>(total, INT_MAX)));
    launcher->ULProgress->setValue(total > 0 ? int(std::min<qint64>(sent, INT_MAX)) : 0);
    launcher->ULProgress->repaint();
}

// Defined here, where Transfer is a complete type, because destroying m_transfer needs its
// destructor. Deleting a sender in the middle of a send releases the handles and emits no outcome.
UploadCURL::~UploadCURL() = default;

bool UploadCURL::busy() const
{
    return m_transfer != nullptr;
}

// The sender belongs to the application object and deletes itself after finished, so a caller may
// connect to the returned pointer but must not keep it beyond that signal.
UploadCURL* UploadCURL::sendAlone(const SmtpAccount& account, const MailMessage& message)
{
    auto* sender = new UploadCURL(QCoreApplication::instance());
    connect(sender, &UploadCURL::finished, sender, &QObject::deleteLater);
    if (sender->send(account, message))
        return sender;
    delete sender;
    return nullptr;
}

// Starts a send and returns before its outcome is known. False means that one is already under way
// and is left untouched. True means that finished will follow while the sender lives, even for bad
// input: early failures are queued, not emitted from here, which gives the caller time to connect
// to the signals.
bool UploadCURL::send(const SmtpAccount& account, const MailMessage& message)
{
    if (m_transfer)
        return false;
    initCurlOnce();
    m_transfer = std::make_unique<Transfer>(this);
    Transfer& t = *m_transfer;
    if (TraceSend && !makeLog(t.log))
        Prompt::message(QStringLiteral("Unable to write log"), Prompt::Icon::Caution);

    // What the program would put on the command lines is checked first: only plain
    // addresses and a host name go to the server.
    bool addressesValid = MailMessage::isAddress(message.from) && !message.to.isEmpty();
    for (const QString& to : message.to)
        addressesValid = addressesValid && MailMessage::isAddress(to);
    t.url = account.url().toUtf8();
    if (!addressesValid || t.url.isEmpty()) {
        // An unusable server is reported ahead of a bad address when both apply. For an address
        // the note stays empty, and words() explains the code instead.
        const int code = t.url.isEmpty() ? CURLE_URL_MALFORMAT : CURLE_BAD_FUNCTION_ARGUMENT;
        const QString note = t.url.isEmpty() ? unusableServer(account) : QString();
        QMetaObject::invokeMethod(
            this, [this, code, note] { finish(code, note); }, Qt::QueuedConnection);
        return true;
    }
    t.from = ('<' + message.from + '>').toUtf8();
    // curl_slist_append copies the text, so the temporary byte array may go at once.
    for (const QString& to : message.to)
        t.recipients = curl_slist_append(t.recipients, ('<' + to + '>').toUtf8().constData());
    t.payload = message.wire(Dates::now());
    t.user = account.userName.toUtf8();
    t.password = account.password.toUtf8();
    t.caFile = account.caFile.toUtf8();
    // No login where the connection may stay plain.
    const bool login =
        !account.userName.isEmpty() && account.security != SmtpAccount::Security::StartTlsIfOffered;

    t.easy = curl_easy_init();
    t.multi = curl_multi_init();
    // If only one of the two handles was made, ~Transfer releases it when finish resets
    // m_transfer.
    if (!t.easy || !t.multi) {
        QMetaObject::invokeMethod(
            this, [this] { finish(CURLE_FAILED_INIT); }, Qt::QueuedConnection);
        return true;
    }
    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_URL, t.url.constData());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // The total time is left unlimited with 0, so a large message on a slow line is not cut off;
    // the limits on silence below end a send that has stalled.
    secure(e, t.caFile, account.connectTimeout, 0);
    // Where STARTTLS is required, a server without it ends the send before anything secret
    // is sent.
    curl_easy_setopt(e, CURLOPT_USE_SSL,
                     long(account.security == SmtpAccount::Security::StartTlsIfOffered
                              ? CURLUSESSL_TRY
                              : CURLUSESSL_ALL));
    if (login) {
        curl_easy_setopt(e, CURLOPT_USERNAME, t.user.constData());
        curl_easy_setopt(e, CURLOPT_PASSWORD, t.password.constData());
    }
    // Two limits share one value: how long the server may take to answer a command, and how long
    // the speed may stay under 1 byte a second. With 60, a minute of silence ends the send as
    // CURLE_OPERATION_TIMEDOUT.
    if (account.responseTimeout > 0) {
        curl_easy_setopt(e, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(account.responseTimeout));
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, long(account.responseTimeout));
    }
    curl_easy_setopt(e, CURLOPT_MAIL_FROM, t.from.constData());
    curl_easy_setopt(e, CURLOPT_MAIL_RCPT, t.recipients);
    curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, curl_off_t(t.payload.size()));
    curl_easy_setopt(e, CURLOPT_READFUNCTION, &Transfer::onRead);
    // libcurl keeps this address for the whole transfer. The Transfer lives on the heap behind
    // m_transfer, so it does not move before finish destroys it.
    curl_easy_setopt(e, CURLOPT_READDATA, &t);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
    // The debug hook replaces libcurl's own output: only the masked trace is written, and
    // only when traced; the server's replies are read for the failure's words either way.
    curl_easy_setopt(e, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, &Transfer::onDebug);
    curl_easy_setopt(e, CURLOPT_DEBUGDATA, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.error);

    // The hooks have to be in place before the handle is added: adding it calls onTimer, and
    // without that first wake-up the transfer would not start.
    curl_multi_setopt(t.multi, CURLMOPT_SOCKETFUNCTION, &Transfer::onSocket);
    curl_multi_setopt(t.multi, CURLMOPT_SOCKETDATA, &t);
    curl_multi_setopt(t.multi, CURLMOPT_TIMERFUNCTION, &Transfer::onTimer);
    curl_multi_setopt(t.multi, CURLMOPT_TIMERDATA, &t);
    // Adding the handle sets the timer; the transfer starts from the event loop. (libcurl
    // waits for the server's answer to the end of the message inside that one step, so the
    // loop pauses for that answer.)
    if (curl_multi_add_handle(t.multi, t.easy) != CURLM_OK) {
        QMetaObject::invokeMethod(
            this, [this] { finish(CURLE_FAILED_INIT); }, Qt::QueuedConnection);
    }
    return true;
}

// Passes a ready socket on to libcurl, which reads or writes and may call the hooks of Transfer
// meanwhile. The running count is an argument libcurl requires; whether the send is over is read
// from the message queue in checkDone.
void UploadCURL::socketReady(qintptr socket, int direction)
{
    if (!m_transfer)
        return;
    int running = 0;
    curl_multi_socket_action(m_transfer->multi, curl_socket_t(socket), direction, &running);
    checkDone();
}

void UploadCURL::timeout()
{
    if (!m_transfer)
        return;
    int running = 0;
    // CURL_SOCKET_TIMEOUT says that the delay ran out and no socket is meant. The first such call
    // begins the connection.
    curl_multi_socket_action(m_transfer->multi, CURL_SOCKET_TIMEOUT, 0, &running);
    checkDone();
}

void UploadCURL::checkDone()
{
    if (!m_transfer)
        return;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(m_transfer->multi, &queued)) {
        if (message->msg == CURLMSG_DONE) {
            // finish destroys the multi handle, and the message belongs to that handle. The result
            // is therefore passed by value, and the loop is left without another look at either.
            finish(message->data.result);
            return;
        }
    }
}

// Ends a send once: it reads what it needs from the Transfer, destroys it, and emits sent, refused
// or failed, then finished. A second call finds m_transfer null and does nothing. m_result and
// m_failure are set before the signals, so listeners can read them from the sender.
void UploadCURL::finish(int result, const QString& note)
{
    if (!m_transfer)
        return;
    long code = 0;
    if (m_transfer->easy)
        curl_easy_getinfo(m_transfer->easy, CURLINFO_RESPONSE_CODE, &code);
    const QString reply = m_transfer->refusal.join(QLatin1Char('\r'));
    const bool logFailed = m_transfer->logFailed;
    m_failure = MailFailure{};
    // After a success m_failure stays empty, even if the server had refused some command on the
    // way.
    if (result != CURLE_OK) {
        m_failure.curlCode = result;
        m_failure.note = note;
        m_failure.detail = QString::fromUtf8(m_transfer->error);
        if (!m_transfer->refusal.isEmpty()) {
            // The last line of the refusal supplies the code, and mid(4) cuts the code and its
            // separator from each line. "550-No such user" and "550 here" give 550 and "No such
            // user here"; lines without text are left out.
            m_failure.replyCode = m_transfer->refusal.last().left(3).toInt();
            m_failure.command = m_transfer->refusedCommand;
            QStringList texts;
            for (const QString& line : m_transfer->refusal)
                texts << line.mid(4).trimmed();
            texts.removeAll(QString());
            m_failure.replyText = texts.join(QLatin1Char(' '));
        } else if (code >= 400) {
            m_failure.replyCode = code;
        }
    }
    // Done before the signals, so that busy() is already false and a listener may call send again.
    // Everything taken from the Transfer has been copied by now.
    m_transfer.reset();
    m_result = result;
    if (logFailed)
        Prompt::message(QStringLiteral("Unable to write log"), Prompt::Icon::Caution);

    // A reply of 400 or more that ended the send is the server refusing the message; a
    // refused login or STARTTLS is a failure of the connection like any other.
    const QPointer<UploadCURL> self(this);
    // A copy: a listener may start the next send on this sender.
    const MailFailure failure = m_failure;
    if (result == CURLE_OK)
        emit sent();
    else if (code >= 400 && !reply.isEmpty() && result != CURLE_LOGIN_DENIED &&
             result != CURLE_USE_SSL_FAILED)
        emit refused(code, reply, failure);
    else
        emit failed(result, failure);
    // A listener may have deleted the sender during the signal above; the guarded pointer is then
    // null and nothing more is emitted.
    if (self)
        emit finished();
}

// ---- One transfer on the calling thread ---------------------------------------------------------

namespace {
// libcurl's callbacks for Perform, handing on to the object's events.
size_t performRead(char* buffer, size_t size, size_t count, void* data)
{
    // At most the size of libcurl's buffer is asked for, which is what keeps the copy within it.
    // An empty answer ends the upload.
    const QByteArray bytes = static_cast<UploadCURL*>(data)->Event_Read(qint64(size * count));
    std::memcpy(buffer, bytes.constData(), size_t(bytes.size()));
    return size_t(bytes.size());
}

// Event_RestartRead answers true for failure, hence the order of the two results.
// CURL_SEEKFUNC_CANTSEEK leaves libcurl free to find another way, while CURL_SEEKFUNC_FAIL ends
// the transfer.
int performSeek(void* data, curl_off_t offset, int origin)
{
    // libcurl rewinds only to the start, to send the data again.
    if (offset != 0 || origin != SEEK_SET)
        return CURL_SEEKFUNC_CANTSEEK;
    return static_cast<UploadCURL*>(data)->Event_RestartRead() ? CURL_SEEKFUNC_FAIL
                                                               : CURL_SEEKFUNC_OK;
}

int performProgress(void* data, curl_off_t downloadTotal, curl_off_t downloaded,
                    curl_off_t uploadTotal, curl_off_t uploaded)
{
    // An unknown total counts as 0 percent, which also avoids a division by zero; 250 of 1000
    // bytes give 25. A return other than 0 makes libcurl abort, so Event_Progress cancels the
    // transfer by answering true.
    const double percent = uploadTotal > 0 ? 100.0 * double(uploaded) / double(uploadTotal) : 0.0;
    return static_cast<UploadCURL*>(data)->Event_Progress(downloadTotal, downloaded, uploadTotal,
                                                          uploaded, percent)
               ? 1
               : 0;
}

int performDebug(CURL*, curl_infotype type, char* text, size_t size, void* data)
{
    // Only the conversation is logged, never the data carried.
    if (type == CURLINFO_HEADER_IN || type == CURLINFO_HEADER_OUT || type == CURLINFO_TEXT)
        static_cast<UploadCURL*>(data)->Event_DebugMessage(qint64(type),
                                                           QByteArray(text, qsizetype(size)));
    return 0;
}

// Also false when there is no application object, since there is then no interface thread to
// compare with.
bool onInterfaceThread()
{
    return QCoreApplication::instance() &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}
} // namespace

// Runs one transfer described by the Option fields and blocks until it ends. The return value is
// libcurl's code, the answer's bytes are in OutputData and the server's status in ResponseCode. An
// HTTP status such as 404 still returns CURLE_OK, so a caller has to look at both.
qint64 UploadCURL::Perform()
{
    initCurlOnce();
    // Cleared before the checks, so that an early return does not leave the results of the
    // previous call behind.
    OutputData.clear();
    ResponseCode = 0;
    m_authenticating = false;
    m_logFailed = false;
    m_log = std::make_unique<QFile>();
    // A log that cannot be made does not stop the transfer. With OptionVerbose set,
    // Event_DebugMessage notices that it is absent and the user is told at the end.
    if (!makeLog(*m_log))
        m_log.reset();

    const QUrl address(OptionURL);
    const QString scheme = address.scheme().toLower();
    // Only protocols that are secured with TLS from the start or by a required upgrade.
    const bool known = scheme == QLatin1String("https") || scheme == QLatin1String("ftps") ||
                       scheme == QLatin1String("ftp") || scheme == QLatin1String("smtps") ||
                       scheme == QLatin1String("smtp");
    // Text without a scheme, such as "example.org/file", is turned down here too, before any
    // connection is made.
    if (!address.isValid() || address.host().isEmpty() || !known)
        return CURLE_UNSUPPORTED_PROTOCOL;

    CURL* e = curl_easy_init();
    if (!e)
        return CURLE_FAILED_INIT;
    const QByteArray url = address.toString(QUrl::FullyEncoded).toUtf8();
    const QByteArray caFile = CAFile.toUtf8();
    QByteArray user = OptionUsername.toUtf8();
    QByteArray password = OptionPassword.toUtf8();
    curl_easy_setopt(e, CURLOPT_URL, url.constData());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https,ftp,ftps,smtp,smtps");
    secure(e, caFile, OptionConnectionTimeout, OptionTimeout);
    // Plain FTP or SMTP only after the switch to TLS.
    curl_easy_setopt(e, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    // A positive OptionPort takes the place of a port given in the URL.
    if (OptionPort > 0)
        curl_easy_setopt(e, CURLOPT_PORT, long(OptionPort));
    if (!user.isEmpty()) {
        curl_easy_setopt(e, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(e, CURLOPT_PASSWORD, password.constData());
    }
    // With 1, passive FTP tries EPSV before PASV; with 0 it goes straight to PASV.
    curl_easy_setopt(e, CURLOPT_FTP_USE_EPSV, OptionFTPUseEPSV ? 1L : 0L);
    // An upload takes precedence: with OptionUpload set, OptionPostFields is ignored.
    if (OptionUpload) {
        curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(e, CURLOPT_READFUNCTION, &performRead);
        curl_easy_setopt(e, CURLOPT_READDATA, this);
        curl_easy_setopt(e, CURLOPT_SEEKFUNCTION, &performSeek);
        curl_easy_setopt(e, CURLOPT_SEEKDATA, this);
        // A negative size means that the length is unknown and libcurl is not told one; 0 is a
        // real length.
        if (OptionInFileSize >= 0)
            curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, curl_off_t(OptionInFileSize));
    } else if (!OptionPostFields.isEmpty()) {
        // libcurl does not copy this body, so OptionPostFields must stay unchanged until
        // curl_easy_perform returns. The explicit size lets the body contain zero bytes.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, OptionPostFields.constData());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(OptionPostFields.size()));
    }
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &OutputData);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &performProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, this);
    if (OptionVerbose) {
        curl_easy_setopt(e, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, &performDebug);
        curl_easy_setopt(e, CURLOPT_DEBUGDATA, this);
    }
    const CURLcode result = curl_easy_perform(e);
    long code = 0;
    // The status is stored in the handle, so it has to be read before the cleanup.
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &code);
    ResponseCode = code;
    curl_easy_cleanup(e);
    // The password leaves memory with the transfer.
    password.fill('\0');
    if (m_logFailed)
        Prompt::message(QStringLiteral("Unable to write log"), Prompt::Icon::Caution);
    m_log.reset();
    return result;
}

// Posts one form over HTTPS and blocks until the answer is in. It uses none of the object's Option
// fields and writes no log. reply.code is libcurl's result and reply.status the server's, so an
// HTTP error status can come with a code of 0.
UploadCURL::Reply UploadCURL::post(const QString& url, const QByteArray& form,
                                   const QString& caFile, qint64 connectTimeout,
                                   qint64 totalTimeout, qint64 maxBytes)
{
    initCurlOnce();
    Reply reply;
    const QUrl address(url);
    if (!address.isValid() || address.host().isEmpty() ||
        address.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
        reply.code = CURLE_UNSUPPORTED_PROTOCOL;
        return reply;
    }
    CURL* e = curl_easy_init();
    if (!e) {
        reply.code = CURLE_FAILED_INIT;
        return reply;
    }
    const QByteArray target = address.toString(QUrl::FullyEncoded).toUtf8();
    const QByteArray authorities = caFile.toUtf8();
    curl_easy_setopt(e, CURLOPT_URL, target.constData());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
    secure(e, authorities, connectTimeout, totalTimeout);
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, form.constData());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(form.size()));
    // The sink writes straight into reply.body and must live until the transfer has ended.
    BoundedBody sink{&reply.body, maxBytes};
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &collectBounded);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &sink);
    reply.code = curl_easy_perform(e);
    // A cut-off answer is not passed on. Its code is an error as well, and tooLarge tells it apart
    // from a connection that broke.
    if (sink.over) {
        reply.tooLarge = true;
        reply.body.clear();
    }
    long status = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    reply.status = status;
    curl_easy_cleanup(e);
    return reply;
}

// Reads up to count bytes from the stream, fewer near its end. A null stream gives nothing, which
// libcurl takes as the end of the data.
QByteArray UploadCURL::Event_Read(qint64 count)
{
    if (!stream || count <= 0)
        return {};
    return stream->read(count);
}

bool UploadCURL::Event_RestartRead()
{
    // True: the data cannot be sent again.
    return !stream || !stream->seek(0);
}

// Answering false lets the transfer go on. On another thread the bar is simply not updated.
bool UploadCURL::Event_Progress(qint64, qint64, qint64 uploadTotal, qint64 uploaded, double)
{
    // Widgets belong to the interface thread.
    if (onInterfaceThread())
        showProgress(uploadTotal > 0 ? uploaded : 0, uploadTotal);
    return false;
}

// Perform's counterpart to Transfer::onDebug, with the same "> ", "< " and "* " marks and the same
// masking of the login, but without keeping the server's replies.
void UploadCURL::Event_DebugMessage(qint64 infoType, const QByteArray& data)
{
    // The flag may be set many times in one transfer, yet Perform shows a single message for it at
    // the end.
    if (!m_log) {
        m_logFailed = true;
        return;
    }
    const QString lines = QString::fromUtf8(data);
    for (QString line : lines.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        line.remove(QLatin1Char('\r'));
        if (infoType == CURLINFO_HEADER_OUT)
            line = QStringLiteral("> ") + maskedCommand(line, m_authenticating);
        else if (infoType == CURLINFO_HEADER_IN) {
            // A reply other than a challenge ends the login exchange.
            if (!line.startsWith(QLatin1String("334")))
                m_authenticating = false;
            line = QStringLiteral("< ") + line;
        } else {
            line = QStringLiteral("* ") + line;
        }
        if (m_log->write((line + QLatin1Char('\n')).toUtf8()) < 0 || !m_log->flush())
            m_logFailed = true;
    }
}
