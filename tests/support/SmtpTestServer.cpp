/*
 * Runs a small SMTP server that mail code can talk to over STARTTLS or implicit TLS. The listener
 * and its sessions live on the server's thread, one session per connection; each cuts the incoming
 * bytes into lines and treats them as commands, login answers or message data, depending on its
 * state. Sessions and the test's thread meet in Shared, whose mutex guards what changes while the
 * server runs. Options must be set before start(), which copies them into Shared. Replies to one
 * chosen command can be kept back until release().
 */
#include "support/SmtpTestServer.h"

#include "app/App.h"
#include "support/TlsTestListener.h"

#include <QPointer>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTest>

struct SmtpTestServer::Shared {
    mutable QMutex mutex;
    // Set up before start, read-only afterwards.
    Security security = Security::StartTls;
    QString user, password;
    bool offerAuthWithoutTls = false;
    QMap<QString, QByteArray> refusedRecipients;
    QByteArray refuseMessageReply;
    // The exception to the rule above: release() empties it while sessions run, so it is read and
    // cleared under the mutex.
    QByteArray holdReplyTo;
    QByteArray certificate, key;
    // Written by the server's thread.
    QList<Received> messages;
    int connections = 0;
    // Counts AUTH commands that arrive unencrypted, whether or not the login then succeeds.
    int plainLoginAttempts = 0;
    // One entry for each reply kept back, so a session may stand here several times. The pointers
    // turn null when a session ends first.
    QList<QPointer<Session>> held;
};

// One client connection: reads command lines, answers them, collects the message data.
class SmtpTestServer::Session : public QObject {
public:
    // The listener owns the session and the session owns the socket, so a disconnect, which
    // deletes the session later, frees both.
    Session(std::shared_ptr<Shared> shared, QSslSocket* socket, QObject* listener)
        : QObject(listener), m_shared(std::move(shared)), m_socket(socket)
    {
        socket->setParent(this);
        connect(socket, &QSslSocket::readyRead, this, &Session::readLines);
        connect(socket, &QSslSocket::disconnected, this, &QObject::deleteLater);
        connect(socket, &QSslSocket::encrypted, this, [this] {
            // Implicit TLS greets once the handshake is done; STARTTLS waits for a new EHLO.
            if (m_shared->security == Security::ImplicitTls)
                reply("220 localhost ESMTP test server ready");
        });
        if (m_shared->security == Security::ImplicitTls)
            socket->startServerEncryption();
        else
            reply("220 localhost ESMTP test server ready");
    }

    // Goes out at once and cannot be held. The flush matters for STARTTLS, whose 220 must leave in
    // plain text before the handshake begins.
    void reply(const QByteArray& line)
    {
        m_socket->write(line + "\r\n");
        m_socket->flush();
    }

    // Sends the replies kept back.
    void release()
    {
        for (const QByteArray& line : std::as_const(m_held))
            reply(line);
        m_held.clear();
    }

private:
    // A reply, or kept back when the test holds this command's replies.
    void answer(const QByteArray& verb, const QByteArray& line)
    {
        QMutexLocker lock(&m_shared->mutex);
        if (!m_shared->holdReplyTo.isEmpty() && verb == m_shared->holdReplyTo) {
            m_held << line;
            m_shared->held << this;
            return;
        }
        lock.unlock();
        reply(line);
    }

    void readLines()
    {
        m_buffer += m_socket->readAll();
        qsizetype end;
        // One read may bring half a line or several. A tail without its line end stays in the
        // buffer for the next read, and the state is looked at anew for each line, so text sent
        // right behind DATA is taken as message data.
        while ((end = m_buffer.indexOf("\r\n")) >= 0) {
            const QByteArray line = m_buffer.left(end);
            m_buffer.remove(0, end + 2);
            if (m_inData)
                dataLine(line);
            else
                command(line);
            // The handshake starts here and not in command(), because the rest of the buffer has
            // to be dropped and the loop left first.
            if (m_startTls) {
                // Whatever came after STARTTLS before the handshake is not trusted.
                m_startTls = false;
                m_buffer.clear();
                m_socket->startServerEncryption();
                return;
            }
        }
    }

    void dataLine(const QByteArray& line)
    {
        if (line != ".") {
            // Undoes the sender's dot stuffing: a line "..x" is stored as ".x", and ".." as ".".
            // The line end that readLines() cut off is put back.
            m_message.data += (line.startsWith('.') ? line.mid(1) : line) + "\r\n";
            return;
        }
        m_inData = false;
        m_message.tls = m_socket->isEncrypted();
        m_message.login = m_login;
        QByteArray refusal;
        {
            // The message is stored before the reply goes out, so a client that has its answer can
            // rely on messages() containing it. It is stored even when the reply is a refusal. The
            // inner block frees the mutex before answer() locks it again.
            QMutexLocker lock(&m_shared->mutex);
            m_shared->messages << m_message;
            refusal = m_shared->refuseMessageReply;
        }
        m_message = {};
        answer(".", refusal.isEmpty() ? QByteArray("250 2.0.0 Ok: queued") : refusal);
    }

    bool loginNeeded() const { return !m_shared->user.isEmpty() && m_login.isEmpty(); }

    void checkLogin(const QByteArray& user, const QByteArray& password)
    {
        if (user == m_shared->user.toUtf8() && password == m_shared->password.toUtf8()) {
            m_login = QString::fromUtf8(user);
            answer("AUTH", "235 2.7.0 Authentication successful");
        } else {
            answer("AUTH", "535 5.7.8 Authentication credentials invalid");
        }
    }

    void command(const QByteArray& line)
    {
        // During a login the client's line is bare base64 and no command, so this test has to come
        // before the verb is read.
        if (m_auth != Auth::None) {
            authStep(QByteArray::fromBase64(line));
            return;
        }
        const QByteArray verb = line.split(' ').value(0).toUpper();
        const QByteArray argument = line.mid(verb.size()).trimmed();
        if (verb == "EHLO" || verb == "HELO") {
            m_message = {};
            const bool tls = m_socket->isEncrypted();
            QList<QByteArray> lines{"localhost", "8BITMIME", "SIZE 10485760"};
            if (m_shared->security == Security::StartTls && !tls)
                lines << "STARTTLS";
            if (!m_shared->user.isEmpty() && (tls || m_shared->offerAuthWithoutTls))
                lines << "AUTH PLAIN LOGIN";
            QByteArray text;
            // All but the last line carry a hyphen after the code. With STARTTLS as the fourth
            // entry the text is 250-localhost, 250-8BITMIME, 250-SIZE 10485760, 250 STARTTLS;
            // reply() adds the final line end.
            for (qsizetype i = 0; i < lines.size(); ++i)
                text += (i ? "\r\n250" : "250") + QByteArray(i + 1 < lines.size() ? "-" : " ") +
                        lines[i];
            answer(verb, text);
        } else if (verb == "STARTTLS") {
            if (m_shared->security != Security::StartTls || m_socket->isEncrypted()) {
                answer(verb, "502 5.5.1 STARTTLS not offered");
                return;
            }
            reply("220 2.0.0 Ready to start TLS");
            m_startTls = true;
        } else if (verb == "AUTH") {
            if (!m_socket->isEncrypted()) {
                QMutexLocker lock(&m_shared->mutex);
                ++m_shared->plainLoginAttempts;
            }
            const QList<QByteArray> words = argument.split(' ');
            const QByteArray mechanism = words.value(0).toUpper();
            const QByteArray initial = words.value(1);
            // A client may send its first answer on the AUTH line itself. It then goes straight to
            // authStep(); otherwise a 334 asks for it and the next line brings it.
            if (mechanism == "PLAIN") {
                m_auth = Auth::PlainResponse;
                if (initial.isEmpty())
                    reply("334 ");
                else
                    authStep(QByteArray::fromBase64(initial));
            } else if (mechanism == "LOGIN") {
                m_auth = Auth::LoginUser;
                if (initial.isEmpty())
                    reply("334 VXNlcm5hbWU6");
                else
                    authStep(QByteArray::fromBase64(initial));
            } else {
                answer(verb, "504 5.5.4 Unrecognized authentication type");
            }
        } else if (verb == "MAIL") {
            if (loginNeeded()) {
                answer(verb, "530 5.7.0 Authentication required");
                return;
            }
            // A new MAIL drops the sender and recipients collected so far.
            m_message = {};
            m_message.from = address(argument);
            answer(verb, "250 2.1.0 Ok");
        } else if (verb == "RCPT") {
            const QString to = address(argument);
            // A refused address is not added to the message, so if all recipients are refused,
            // DATA gets 503. The lookup is exact, including upper and lower case.
            const QByteArray refusal = m_shared->refusedRecipients.value(to);
            if (!refusal.isEmpty()) {
                answer(verb, refusal);
                return;
            }
            m_message.to << to;
            answer(verb, "250 2.1.5 Ok");
        } else if (verb == "DATA") {
            if (m_message.to.isEmpty()) {
                answer(verb, "503 5.5.1 No valid recipients");
                return;
            }
            m_inData = true;
            answer(verb, "354 End data with <CR><LF>.<CR><LF>");
        } else if (verb == "RSET" || verb == "NOOP") {
            answer(verb, "250 2.0.0 Ok");
        } else if (verb == "QUIT") {
            reply("221 2.0.0 Bye");
            // The socket closes once the goodbye has been written, and its disconnected signal
            // then removes the session.
            m_socket->disconnectFromHost();
        } else {
            answer(verb, "502 5.5.2 Command not recognized");
        }
    }

    void authStep(const QByteArray& decoded)
    {
        switch (m_auth) {
        case Auth::PlainResponse: {
            m_auth = Auth::None;
            // The answer has three parts divided by zero bytes: an identity, which is ignored,
            // then user and password. A missing part reads as empty and does not go out of range.
            const QList<QByteArray> parts = decoded.split('\0');
            checkLogin(parts.value(1), parts.value(2));
            break;
        }
        case Auth::LoginUser:
            // LOGIN takes two rounds: the user name is kept here until the password arrives in the
            // next line.
            m_loginUser = decoded;
            m_auth = Auth::LoginPassword;
            reply("334 UGFzc3dvcmQ6");
            break;
        case Auth::LoginPassword:
            m_auth = Auth::None;
            checkLogin(m_loginUser, decoded);
            break;
        case Auth::None:
            break;
        }
    }

    // "FROM:<a@b.org> SIZE=12" gives a@b.org.
    static QString address(const QByteArray& argument)
    {
        const qsizetype open = argument.indexOf('<');
        const qsizetype close = argument.indexOf('>', open);
        return open < 0 || close < 0 ? QString()
                                     : QString::fromUtf8(argument.mid(open + 1, close - open - 1));
    }

    enum class Auth { None, PlainResponse, LoginUser, LoginPassword };

    std::shared_ptr<Shared> m_shared;
    QSslSocket* m_socket;
    QByteArray m_buffer;
    bool m_inData = false;
    bool m_startTls = false;
    Auth m_auth = Auth::None;
    QByteArray m_loginUser;
    QString m_login;
    Received m_message;
    QList<QByteArray> m_held;
};

// Accepts connections on the server's thread.
class SmtpTestServer::Listener : public TlsTestListener {
public:
    // The base class is initialised before the member, so it reads the certificate and key before
    // the pointer is moved away. Both must already be in Shared.
    explicit Listener(std::shared_ptr<Shared> shared)
        : TlsTestListener(shared->certificate, shared->key), m_shared(std::move(shared))
    {}

protected:
    void incomingConnection(qintptr descriptor) override
    {
        QSslSocket* socket = accept(descriptor);
        if (!socket)
            return;
        {
            QMutexLocker lock(&m_shared->mutex);
            ++m_shared->connections;
        }
        new Session(m_shared, socket, this);
    }

private:
    std::shared_ptr<Shared> m_shared;
};

// The authority file is written here already, so that caFile() names an existing file before
// start().
SmtpTestServer::SmtpTestServer(Security security)
    : m_security(security), m_certificate(TestCertificate::make()),
      m_shared(std::make_shared<Shared>())
{
    m_caFile = m_dir.filePath(QStringLiteral("test-authority.pem"));
    m_certificate.writeCa(m_caFile);
}

SmtpTestServer::~SmtpTestServer()
{
    // The listener and its sessions end on their own thread.
    TlsTestListener::stop(m_listener, m_thread);
}

// Writes to Shared without the mutex, as refuseRecipient() does, so both belong before start(). An
// empty user means that no login is asked for.
void SmtpTestServer::requireLogin(const QString& user, const QString& password)
{
    m_shared->user = user;
    m_shared->password = password;
}

void SmtpTestServer::refuseRecipient(const QString& address, const QByteArray& reply)
{
    m_shared->refusedRecipients.insert(address, reply);
}

bool SmtpTestServer::start()
{
    // Replaces the certificate made by the constructor and rewrites the authority file under the
    // same path, so a client should read that file only after start().
    if (expiredCertificate) {
        m_certificate = TestCertificate::make(TestCertificate::Validity::Expired);
        m_certificate.writeCa(m_caFile);
    }
    // False when no certificate could be made or when the server was started before.
    if (m_certificate.caPem.isEmpty() || m_listener)
        return false;
    m_shared->security = m_security;
    m_shared->offerAuthWithoutTls = offerAuthWithoutTls;
    m_shared->refuseMessageReply = refuseMessageReply;
    m_shared->holdReplyTo = holdReplyTo;
    m_shared->certificate = m_certificate.serverCertificatePem;
    m_shared->key = m_certificate.serverKeyPem;
    // Made here and handed to the server's thread before it listens.
    m_listener = new Listener(m_shared);
    return TlsTestListener::listenOn(m_listener, m_thread, m_port);
}

// Runs on the server's thread, where the sessions live and end, and returns when the replies have
// been handed to their sockets. Call it from another thread after start(); on the server's own
// thread the blocking call would wait for itself.
void SmtpTestServer::release()
{
    QMetaObject::invokeMethod(
        m_listener,
        [shared = m_shared] {
            QList<QPointer<Session>> held;
            {
                QMutexLocker lock(&shared->mutex);
                // Cleared together with taking the list, so no reply can be kept back between the
                // two steps and be forgotten.
                shared->holdReplyTo.clear();
                held.swap(shared->held);
            }
            for (const QPointer<Session>& session : std::as_const(held)) {
                // The first call sends all that a session kept back; a second entry for the same
                // session finds nothing left.
                if (session)
                    session->release();
            }
        },
        Qt::BlockingQueuedConnection);
}

QList<SmtpTestServer::Received> SmtpTestServer::messages() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->messages;
}

int SmtpTestServer::connections() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->connections;
}

int SmtpTestServer::plainLoginAttempts() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->plainLoginAttempts;
}

int SmtpTestServer::held() const
{
    QMutexLocker lock(&m_shared->mutex);
    return int(m_shared->held.size());
}

// Events of the calling thread are processed during the wait, so a client living on the test's
// thread can go on sending. More messages than asked for also count.
bool SmtpTestServer::waitForMessages(int count, int milliseconds) const
{
    return QTest::qWaitFor([&] { return messages().size() >= count; }, milliseconds);
}

bool SmtpTestServer::waitForHeld(int count, int milliseconds) const
{
    return QTest::qWaitFor([&] { return held() >= count; }, milliseconds);
}

QByteArray SmtpTestServer::Received::body() const
{
    const qsizetype end = data.indexOf("\r\n\r\n");
    return end < 0 ? QByteArray() : data.mid(end + 4);
}

// The first header of that name, in any case, or empty if there is none. Folded lines are joined
// first, so "Subject: a" continued by " b" on the next line gives "a b". The colon is part of the
// comparison, so To does not match Topic.
QByteArray SmtpTestServer::Received::header(const QByteArray& name) const
{
    const qsizetype end = data.indexOf("\r\n\r\n");
    QByteArray headers = data.left(end < 0 ? data.size() : end);
    headers.replace("\r\n ", " ").replace("\r\n\t", " ");
    for (const QByteArray& line : headers.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.toLower().startsWith(name.toLower() + ':'))
            return trimmed.mid(name.size() + 1).trimmed();
    }
    return {};
}

// Needs a started server, because the port is known only then. A test that requires a login has to
// use the user name office.
void useAsMailServer(const SmtpTestServer& server, const QString& password)
{
    class App& app = App();
    app.smptServer = QStringLiteral("127.0.0.1");
    app.port = QString::number(server.port());
    app.UseSSLsmtp = true;
    app.UserName = QStringLiteral("office");
    app.Password = password;
    app.Installation.mailCertificateAuthorities = server.caFile();
}
