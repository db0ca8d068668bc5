#include "store/ServerClient.h"

#include "store/TlsLink.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QHostAddress>
#include <QLocale>
#include <algorithm>
#include <future>
#include <thread>
#include <netdb.h>

using namespace NetProtocol;

namespace {

struct Failure {
    qint64 code = 0;
    QString message;
};

using Step = ServerClient::Step;

// A statement that can be sent again on a new session when its connection broke outside a
// transaction: it leaves nothing behind (the server rolls back the transaction it begins).
bool repeatable(Step step)
{
    return step == Step::Read || step == Step::Begin || step == Step::Savepoint;
}

bool sameSavepoint(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Where the savepoint of that name is among the open levels (the innermost of that name);
// -1 when it is not open.
qsizetype levelOf(const std::vector<QString>& levels, const QString& name)
{
    for (qsizetype at = qsizetype(levels.size()) - 1; at >= 0; --at) {
        if (!levels[size_t(at)].isEmpty() && sameSavepoint(levels[size_t(at)], name))
            return at;
    }
    return -1;
}

// Whether the statement ends the transaction's outermost level, making its work permanent.
bool commitsAll(const std::vector<QString>& levels, Step step, const QString& savepoint)
{
    return (step == Step::Commit && !levels.empty()) ||
           (step == Step::Release && levelOf(levels, savepoint) == 0);
}

bool endsLevel(Step step)
{
    return step == Step::Release || step == Step::ReleaseUndone || step == Step::Commit ||
           step == Step::Rollback;
}

// Whether the statement only undoes: after its session was lost it has nothing left to do.
bool undoes(Step step)
{
    return step == Step::Rollback || step == Step::RollbackTo || step == Step::ReleaseUndone;
}

// The levels after a statement that ran.
void apply(std::vector<QString>& levels, Step step, const QString& savepoint)
{
    switch (step) {
    case Step::Begin:
        levels.emplace_back();
        break;
    case Step::Savepoint:
        levels.push_back(savepoint);
        break;
    case Step::Release:
    case Step::ReleaseUndone:
        if (const qsizetype at = levelOf(levels, savepoint); at >= 0)
            levels.resize(size_t(at));
        break;
    case Step::Commit:
    case Step::Rollback:
        levels.clear();
        break;
    case Step::Read:
    case Step::Write:
    case Step::RollbackTo:
        break;
    }
}

// A wait this long is shown to the user (a busy cursor, a line saying so).
constexpr int kNoticeAfterMs = 400;
// What a statement may wait beyond the wait for an answer, for a reconnection with it.
constexpr int kActionBeyondAnswerMs = 1000;

int remaining(const QDeadlineTimer& deadline)
{
    return int(std::max<qint64>(0, deadline.remainingTime()));
}

// Resolves a host name within the deadline (a plain look-up could wait far longer); a null
// address when it fails, with the reason when there is one. The look-up runs on a thread of
// its own, which is left to finish by itself when it takes too long.
QHostAddress lookUp(const QString& host, const QDeadlineTimer& deadline, QString& error)
{
    QHostAddress literal;
    if (literal.setAddress(host))
        return literal;
    struct Answer {
        QHostAddress address;
        QString error;
    };
    auto promise = std::make_shared<std::promise<Answer>>();
    auto answer = promise->get_future();
    try {
        std::thread([name = host.toUtf8(), promise] {
            addrinfo hints{};
            hints.ai_socktype = SOCK_STREAM;
            addrinfo* found = nullptr;
            Answer a;
            const int rc = ::getaddrinfo(name.constData(), nullptr, &hints, &found);
            if (rc != 0) {
                a.error = QString::fromLocal8Bit(::gai_strerror(rc));
            } else {
                // IPv4 first: the district's server is usually given as such.
                for (const addrinfo* at = found; at; at = at->ai_next) {
                    const QHostAddress address(at->ai_addr);
                    if (a.address.isNull() ||
                        (address.protocol() == QAbstractSocket::IPv4Protocol &&
                         a.address.protocol() != QAbstractSocket::IPv4Protocol))
                        a.address = address;
                }
                ::freeaddrinfo(found);
            }
            promise->set_value(a);
        }).detach();
    } catch (const std::system_error& e) {
        error = QString::fromLocal8Bit(e.what());
        return {};
    }
    if (answer.wait_for(std::chrono::milliseconds(remaining(deadline))) !=
        std::future_status::ready)
        return {};
    const Answer a = answer.get();
    error = a.error;
    return a.address;
}

} // namespace

// The protocol over one TLS connection: connecting and logging in, one exchange of messages,
// pings. Used under the client's lock only.
class ServerLink {
public:
    struct Target {
        QString host;
        quint16 port = kDefaultPort;
        Hello hello;
        QString fingerprint;
        int connectTimeoutMs = 5000;
        int pingIntervalMs = 10000;
        // Told (true) when a wait for the server has lasted a moment, and (false) when it ends.
        std::function<void(bool)> waiting;
    };

    std::optional<Failure> open(const Target& target)
    {
        drop();
        m_target = target;
        m_openTimedOut = false;
        m_cut = m_cutInLogin = false;
        const QString where = target.host + QStringLiteral(" port ") + QString::number(target.port);
        const auto unreachable = [&](const QString& reason) {
            drop();
            return Failure{Code::HostOrPort, QStringLiteral("The database server at ") + where +
                                                 QStringLiteral(" cannot be reached: ") + reason};
        };
        const QString noAnswer = QStringLiteral("no answer within %1 seconds")
                                     .arg(double(target.connectTimeoutMs) / 1000.0);
        const auto timedOut = [&] {
            m_openTimedOut = true;
            return unreachable(noAnswer);
        };
        // The server reads nothing larger than a hello of this size before a login: a longer
        // password would be taken for a program that is not a station.
        const QByteArray hello = frame(target.hello);
        if (quint64(hello.size()) > kMaxHelloFrame)
            return Failure{Code::Login,
                           QStringLiteral("The password set in this installation's settings is "
                                          "too long (%1 characters): the database server takes "
                                          "passwords of up to about %2 characters.")
                               .arg(target.hello.password.size())
                               .arg((kMaxHelloFrame - 1024) / 2)};
        const Noticing noticing(*this);
        // One deadline for the look-up, the connection, the handshake and the greeting.
        const QDeadlineTimer deadline(target.connectTimeoutMs);
        QString lookupError;
        const QHostAddress address = lookUp(target.host, deadline, lookupError);
        if (address.isNull())
            return lookupError.isEmpty() ? timedOut() : unreachable(lookupError);
        const QString problem = m_tls.connect(address, target.port, deadline);
        if (!problem.isEmpty()) {
            // Taken in, then closed in the handshake: a server that is stopping.
            m_cut = m_tls.failure() == TlsLink::Failure::Closed ||
                    m_tls.failure() == TlsLink::Failure::Broken;
            return m_tls.failure() == TlsLink::Failure::TimedOut ? timedOut()
                                                                 : unreachable(problem);
        }
        if (!pinned(m_tls.peerFingerprint())) {
            drop();
            return Failure{Code::Certificate, certificateMessage()};
        }
        QString why;
        const auto body = exchange(hello, remaining(deadline), remaining(deadline), why);
        const auto greeting = body ? readGreeting(*body) : std::nullopt;
        if (!body && m_tls.failure() == TlsLink::Failure::TimedOut)
            return timedOut();
        // The certificate is the pinned one: the program there is the district's Platewell
        // server. One that answers what this version cannot read, or says it is another
        // version, is another version, not another host or port: trying again would never
        // reach it.
        const auto otherVersion = [&](bool newer) {
            return Failure{Code::Version,
                           QStringLiteral("The server at ") + where +
                               (newer ? QStringLiteral(" is a newer Platewell")
                                      : QStringLiteral(" is an older Platewell")) +
                               QStringLiteral(": install the same version on the server and the "
                                              "stations.")};
        };
        // One that hangs up without a word is stopping (a restart closes the logins under
        // way), or is a version older than the refusal of other versions: which one, only
        // the next attempt tells (see cutInLogin()).
        if (!body && m_tls.failure() != TlsLink::Failure::TooLarge) {
            m_cut = m_cutInLogin = true;
            m_olderIfCutAgain = otherVersion(false);
            return unreachable(QStringLiteral("it closed the connection during the login"));
        }
        const bool unreadable = !greeting || greeting->magic != kMagic;
        if (unreadable || (greeting->welcome && greeting->version != kVersion)) {
            drop();
            return otherVersion(!unreadable && greeting->version > kVersion);
        }
        if (!greeting->welcome) {
            drop();
            return Failure{refusalCode(greeting->reason), greeting->message};
        }
        m_epoch = greeting->epoch;
        return std::nullopt;
    }

    // The epoch of the session the last open() started.
    quint64 epoch() const { return m_epoch; }

    // Sends one frame and waits for the answer's body; on any failure the link is dropped.
    // The answer may take up to mostMs while the server keeps saying that it is at work,
    // but a server that says nothing for silenceMs is taken for lost.
    std::optional<QByteArray> exchange(const QByteArray& request, int silenceMs, int mostMs,
                                       QString& why)
    {
        if (!m_tls.isOpen()) {
            why = QStringLiteral("not connected");
            return std::nullopt;
        }
        const Noticing noticing(*this);
        const QDeadlineTimer most(mostMs);
        const auto heard = [&] { return std::min(QDeadlineTimer(silenceMs), most); };
        std::optional<QByteArray> body;
        if (m_tls.write(request, heard(), why)) {
            do
                body = m_tls.readFrame(kDefaultMaxFrame, heard(), why);
            while (body && (typeOf(*body) == Type::Working ||
                            (m_pongOwed && typeOf(*body) == Type::Pong && tookPong(*body))));
        }
        if (!body) {
            if (m_tls.failure() == TlsLink::Failure::TooLarge)
                why = QStringLiteral("the server's answer is too large");
            if (m_tls.failure() == TlsLink::Failure::TimedOut) {
                why = QStringLiteral("no answer within %1 seconds").arg(double(silenceMs) / 1000);
                // Whatever of the request has not reached the server yet never will: it is
                // not run later behind the station's back.
                m_tls.abort();
                m_idle.invalidate();
            }
            drop();
            return std::nullopt;
        }
        m_idle.start();
        return body;
    }

    bool isOpen() const { return m_tls.isOpen(); }
    // Whether the last open() failed for want of an answer in time.
    bool openTimedOut() const { return m_openTimedOut; }
    // Whether the last open() reached the server, which then closed the connection before it
    // answered the login; and what that means once it happens twice in a row: a server that
    // restarts is not there for a moment, then answers, while one that cannot read the login
    // hangs up on every one.
    bool cutInLogin() const { return m_cutInLogin; }
    // Whether it was closed by the server anywhere before the login's answer, the handshake
    // included.
    bool cut() const { return m_cut; }
    const Failure& olderIfCutAgain() const { return m_olderIfCutAgain; }

    // Whether the last exchange failed for want of an answer in time, not a broken connection.
    bool timedOut() const { return m_tls.failure() == TlsLink::Failure::TimedOut; }

    // Connected, after taking in whatever the server did while we were idle: a session it
    // closed is noticed before a statement is sent into it.
    bool stillConnected()
    {
        // A pong on its way is the server's next word: it is taken in if it has come, and
        // otherwise the next exchange takes it before its answer.
        if (m_pongOwed && m_tls.isOpen()) {
            QString why;
            if (const auto body = m_tls.readFrame(kDefaultMaxFrame, QDeadlineTimer(0), why))
                tookPong(*body);
            else if (m_tls.failure() != TlsLink::Failure::TimedOut)
                drop();
            if (m_pongOwed || !m_tls.isOpen())
                return m_tls.isOpen();
        }
        if (m_tls.isOpen() && !m_tls.alive())
            drop();
        return m_tls.isOpen();
    }

    // Pings a link idle for the ping interval. Its answer is waited for only while no caller
    // wants the link (wanted() says): a caller's statement goes right after the ping, and its
    // exchange takes the pong on the way, so that nobody waits for the ping's own wait. A pong
    // still owed is waited for again at the next call, up to the wait for a connection in all.
    void pingIfIdle(const std::function<bool()>& wanted)
    {
        if (!stillConnected())
            return;
        if (!m_pongOwed) {
            if (m_idle.isValid() && m_idle.elapsed() < m_target.pingIntervalMs)
                return;
            QString why;
            if (!m_tls.write(frame(Type::Ping), QDeadlineTimer(m_target.connectTimeoutMs), why)) {
                drop();
                return;
            }
            m_pongOwed = true;
            m_pingSent.start();
        }
        constexpr int kLookEveryMs = 20;
        while (m_pongOwed && !wanted()) {
            const QDeadlineTimer most(m_target.connectTimeoutMs - m_pingSent.elapsed());
            if (most.hasExpired()) {
                // Nothing for as long as a connection may take: the server is lost, and what
                // comes next connects again.
                m_tls.abort();
                drop();
                return;
            }
            QString why;
            const auto body =
                m_tls.readFrame(kDefaultMaxFrame, std::min(QDeadlineTimer(kLookEveryMs), most), why);
            if (body)
                tookPong(*body);
            else if (m_tls.failure() != TlsLink::Failure::TimedOut)
                drop();
        }
    }

    void shutdown()
    {
        if (m_tls.isOpen()) {
            QString why;
            m_tls.write(frame(Type::Bye), QDeadlineTimer(1000), why);
        }
        drop();
    }

private:
    // While one lives, a wait of the link that lasts a moment is told to the caller once,
    // and its end when it goes.
    class Noticing {
    public:
        explicit Noticing(ServerLink& link) : m_link(link)
        {
            if (!link.m_target.waiting || link.m_noticing)
                return;
            link.m_noticing = m_armed = true;
            link.m_tls.noticeSlowWait(kNoticeAfterMs, [this] {
                m_told = true;
                m_link.m_target.waiting(true);
            });
        }
        ~Noticing()
        {
            if (!m_armed)
                return;
            m_link.m_noticing = false;
            m_link.m_tls.noticeSlowWait(0, {});
            if (m_told)
                m_link.m_target.waiting(false);
        }
        Noticing(const Noticing&) = delete;
        Noticing& operator=(const Noticing&) = delete;

    private:
        ServerLink& m_link;
        bool m_armed = false;
        bool m_told = false;
    };

    bool pinned(const QString& fingerprint) const
    {
        const QString want = ServerClient::normalFingerprint(m_target.fingerprint);
        return !want.isEmpty() && fingerprint == want;
    }

    QString certificateMessage() const
    {
        if (ServerClient::normalFingerprint(m_target.fingerprint).isEmpty())
            return QStringLiteral("No certificate fingerprint of the database server is set in "
                                  "this installation's settings, so the server cannot be "
                                  "trusted.");
        return QStringLiteral("The database server's certificate does not match the "
                              "fingerprint in this installation's settings. The password was "
                              "not sent.");
    }

    void drop()
    {
        m_idle.invalidate();
        m_pongOwed = false;
        m_tls.drop();
    }

    // The answer to the ping sent: true when it is one. Anything else drops the link.
    bool tookPong(const QByteArray& body)
    {
        m_pongOwed = false;
        if (typeOf(body) != Type::Pong) {
            drop();
            return false;
        }
        m_idle.start();
        return true;
    }

    Target m_target;
    TlsLink m_tls{QStringLiteral("the server")};
    QElapsedTimer m_idle;
    bool m_noticing = false;
    bool m_pongOwed = false; // a ping was sent and its answer has not been read
    QElapsedTimer m_pingSent;
    bool m_openTimedOut = false;
    bool m_cut = false;
    bool m_cutInLogin = false;
    Failure m_olderIfCutAgain;
    quint64 m_epoch = 0;
};

ServerClient::ServerClient() = default;

ServerClient::~ServerClient()
{
    close();
}

QString ServerClient::normalFingerprint(const QString& text)
{
    QString hex;
    for (const QChar c : text) {
        if (c.isDigit() || (c.toUpper() >= QLatin1Char('A') && c.toUpper() <= QLatin1Char('F')))
            hex += c.toUpper();
        else if (c != QLatin1Char(':') && c != QLatin1Char('-') && !c.isSpace())
            return {}; // not a fingerprint at all
    }
    return hex;
}

void ServerClient::startPinging()
{
    if (m_pinger.joinable())
        return;
    m_stopPinging = false;
    const auto interval = std::chrono::milliseconds(std::max(100, pingIntervalMs / 2));
    try {
        m_pinger = std::thread([this, interval] {
            std::unique_lock wait(m_pingMutex);
            while (!m_pingWake.wait_for(wait, interval, [this] { return m_stopPinging; })) {
                wait.unlock();
                {
                    // A statement in flight keeps the session alive by itself.
                    std::unique_lock call(m_mutex, std::try_to_lock);
                    if (call.owns_lock() && m_link)
                        m_link->pingIfIdle([this] { return m_callers.load() > 0; });
                }
                wait.lock();
            }
        });
    } catch (const std::system_error&) {
        // Without pings an idle session is closed by the server, and the next statement
        // outside a transaction reconnects.
    }
}

void ServerClient::stopPinging()
{
    if (!m_pinger.joinable())
        return;
    {
        std::lock_guard lock(m_pingMutex);
        m_stopPinging = true;
    }
    m_pingWake.notify_all();
    m_pinger.join();
}

bool ServerClient::open()
{
    if (!m_link)
        m_link = std::make_unique<ServerLink>();
    ServerLink::Target target;
    target.host = host;
    target.port = port > 0 && port < 65536 ? quint16(port) : kDefaultPort;
    target.hello.user = user;
    target.hello.password = password;
    target.hello.database = database;
    target.hello.station = station;
    target.hello.locale = QLocale().name();
    // The session before, if there was one, is given up: should the server still have it (its
    // network went silent), its place is this one's.
    target.hello.replaces = m_epoch;
    target.fingerprint = fingerprint;
    target.connectTimeoutMs = actionWait(connectTimeoutMs);
    target.pingIntervalMs = pingIntervalMs;
    target.waiting = waiting;
    const std::optional<Failure> failure = m_link->open(target);
    // Whatever was open lived in the session before, which the server has rolled back.
    m_levels.clear();
    m_transactionLost = false;
    if (failure) {
        setError(failure->code, failure->message);
        return false;
    }
    m_epoch = m_link->epoch();
    if (!setUpSession())
        return false;
    startPinging();
    // A new session on the server: another station may have written while there was none.
    startSession();
    clearError();
    return true;
}

bool ServerClient::setUpSession()
{
    const QStringList statements = sessionSetup();
    if (statements.isEmpty())
        return true;
    QByteArray request;
    for (qsizetype i = 0; i < statements.size(); ++i)
        request += outgoing(Step::Write, statements[i], {}, false, i + 1 < statements.size()).frame;
    QString why;
    const auto body = m_link->exchange(request, answerWaitMs, replyTimeoutMs, why);
    const auto reply = body ? readReply(*body, &m_headings) : std::nullopt;
    if (reply && reply->ok && reply->epoch == m_epoch)
        return true;
    // A session without what the statements count on is no session to work in.
    m_link->shutdown();
    if (reply)
        setError(reply->code, QStringLiteral("The new session on the database server could not "
                                             "be set up: ") +
                                  reply->message);
    else
        setError(Code::ConnectionLost,
                 QStringLiteral("The connection to the database server was lost: ") +
                     (body ? QStringLiteral("unreadable answer") : why));
    return false;
}

int ServerClient::actionWait(int ms) const
{
    // Too little left to hear even a server that answers at once is a wait not worth making;
    // a moment is given all the same, for the exchange to fail as one that went unanswered.
    constexpr qint64 kLeast = 250;
    if (m_action.isForever())
        return ms;
    return int(std::clamp<qint64>(m_action.remainingTime(), kLeast, std::max<qint64>(ms, kLeast)));
}

bool ServerClient::connect()
{
    const Call call(*this);
    // A connection asked for by itself takes its whole wait.
    m_action = QDeadlineTimer(QDeadlineTimer::Forever);
    m_wanted = open();
    // A login the server cut off is a restart under way, most likely: it is waited for as a
    // lost connection's reconnection waits.
    if (!m_wanted && m_link->cut())
        m_wanted = openWithin(QDeadlineTimer(reconnectPatienceMs), m_link->cutInLogin());
    return m_wanted;
}

void ServerClient::keepTrying()
{
    const Call call(*this);
    if (m_wanted)
        return;
    if (!m_link)
        m_link = std::make_unique<ServerLink>();
    m_wanted = true;
    // As after a failed reconnection: the statements right after fail at once.
    m_failure = {errorCode(), errorMessage()};
    m_failedAt.start();
}

void ServerClient::failAtOnce(bool on)
{
    const Call call(*this);
    m_failAtOnce = on;
}

bool ServerClient::connected() const
{
    const Call call(*this);
    return m_wanted && m_link && m_link->isOpen();
}

ServerClient::Outgoing ServerClient::outgoing(Step step, const QString& sql,
                                              const QVariantList& params, bool wantRows,
                                              bool quiet) const
{
    Request request{sql, wantRows, params};
    request.quiet = quiet;
    // A lock is waited for no longer than an answer is: the server gives up a little before,
    // so that its answer comes before the station would give up on it.
    request.lockWaitMs = quint32(std::max(1, answerWaitMs * 3 / 4));
    return Outgoing{step, QString(), frame(request)};
}

ServerClient::Outgoing ServerClient::savepointStep(Step step, const QString& name, bool quiet) const
{
    const QString verb = step == Step::Savepoint    ? QStringLiteral("SAVEPOINT ")
                         : step == Step::RollbackTo ? QStringLiteral("ROLLBACK TO ")
                                                    : QStringLiteral("RELEASE ");
    Outgoing statement = outgoing(step, verb + name, {}, false, quiet);
    statement.savepoint = name;
    return statement;
}

std::optional<Reply> ServerClient::run(Outgoing statement)
{
    // The user's action waits no longer than the wait for an answer and a second, counted
    // from its first moment: a reconnection after a wait comes out of that time. (The pinger
    // gives the link up at once, so its own wait is never waited for.)
    const QDeadlineTimer action(answerWaitMs + kActionBeyondAnswerMs);
    const Call call(*this);
    m_action = action;
    // The statements sent ahead go first, in the same write.
    std::vector<Outgoing> exchanged = std::exchange(m_sent, {});
    exchanged.push_back(std::move(statement));
    return exchange(std::move(exchanged));
}

bool ServerClient::settleLost(std::vector<Outgoing>& statements)
{
    while (m_transactionLost && !statements.empty()) {
        const Outgoing& statement = statements.front();
        if (endsLevel(statement.step))
            apply(m_levels, statement.step, statement.savepoint);
        m_transactionLost = !m_levels.empty();
        if (!undoes(statement.step)) {
            // Nothing may run as if the transaction were open; a commit of it has nothing to
            // commit, and what follows it is not run either.
            m_lost = Lost::NotDone;
            setError(Code::ConnectionLost,
                     QStringLiteral("The connection to the database server was lost and the "
                                    "open transaction was rolled back."));
            setFailedTicket(statement.ticket);
            return false;
        }
        statements.erase(statements.begin());
    }
    return true;
}

bool ServerClient::judgeLoss(const std::vector<Outgoing>& statements)
{
    // Whether each ran is unknown; what is known is that the server rolled back whatever was
    // open. The levels are those the calls believe open: the statements sent ahead count as
    // done, the one waited for only when it ends a level (its call fails, so it opened none).
    bool mayHaveLanded = false;
    for (size_t i = 0; i < statements.size(); ++i) {
        const Outgoing& statement = statements[i];
        if ((statement.step == Step::Write && m_levels.empty()) ||
            commitsAll(m_levels, statement.step, statement.savepoint))
            mayHaveLanded = true;
        if (i + 1 < statements.size() || endsLevel(statement.step))
            apply(m_levels, statement.step, statement.savepoint);
    }
    m_transactionLost = !m_levels.empty();
    return mayHaveLanded;
}

std::optional<Reply> ServerClient::exchange(std::vector<Outgoing> exchanged)
{
    m_extendedCode = 0;
    m_lost = Lost::No;
    if (!m_wanted || !m_link) {
        setError(Code::NotConnected,
                 QStringLiteral("There is no connection to the database server."));
        return std::nullopt;
    }
    const bool connected = m_link->stillConnected();
    if (!connected && !m_levels.empty())
        m_transactionLost = true;
    if (!settleLost(exchanged))
        return std::nullopt;
    if (exchanged.empty()) {
        clearError();
        Reply undone;
        undone.inTransaction = !m_levels.empty();
        return undone;
    }
    if (!connected && !reconnect()) {
        m_lost = Lost::NotDone;
        return std::nullopt;
    }

    const bool inTransactionBefore = !m_levels.empty();
    QByteArray request;
    for (const Outgoing& statement : exchanged)
        request += statement.frame;
    QString why;
    std::optional<QByteArray> body =
        m_link->exchange(request, actionWait(answerWaitMs), replyTimeoutMs, why);
    // A connection that broke (the server restarted, say) outside a transaction left nothing
    // undone by statements that only read or only start a transaction: they are sent again,
    // once, on a new connection. Ones that went unanswered are not: the server may be hung,
    // and the user is not kept waiting twice.
    const bool unanswered = !body && m_link->timedOut();
    const bool safeToRepeat =
        std::all_of(exchanged.begin(), exchanged.end(),
                    [](const Outgoing& statement) { return repeatable(statement.step); });
    if (!body && !inTransactionBefore && !unanswered && safeToRepeat && reconnect())
        body = m_link->exchange(request, actionWait(answerWaitMs), replyTimeoutMs, why);
    auto reply = body ? readReply(*body, &m_headings) : std::nullopt;
    // An answer from another session than the one the statements went to cannot be trusted.
    if (reply && reply->epoch != m_epoch)
        reply.reset();
    if (!reply) {
        const bool mayHaveLanded = judgeLoss(exchanged);
        if (body) // a frame we cannot read: the session cannot be trusted any more
            m_link->shutdown();
        m_lost = mayHaveLanded ? Lost::Unknown : Lost::NotDone;
        setError(Code::ConnectionLost,
                 QStringLiteral("The connection to the database server was lost: ") +
                     (body ? QStringLiteral("unreadable answer") : why));
        if (unanswered) {
            // The rest of the user's action fails at once rather than wait for the server
            // again, statement after statement.
            m_failure = {errorCode(), errorMessage()};
            m_failedAt.start();
        }
        return std::nullopt;
    }
    // What ran changed the levels; what the server says is open is what is open.
    const size_t ran = reply->ok ? exchanged.size() : size_t(reply->failedAt);
    for (size_t i = 0; i < ran && i < exchanged.size(); ++i)
        apply(m_levels, exchanged[i].step, exchanged[i].savepoint);
    if (!reply->inTransaction)
        m_levels.clear();
    else if (m_levels.empty())
        m_levels.emplace_back(); // begun by a statement's own text
    if (!reply->ok) {
        m_extendedCode = reply->extendedCode;
        setError(reply->code, reply->message);
        if (reply->code == Code::Busy)
            m_lost = Lost::Busy;
        // A statement sent ahead failed: the rest, this one included, were not run.
        if (quint64(reply->failedAt) + 1 < quint64(exchanged.size()))
            setFailedTicket(exchanged[size_t(reply->failedAt)].ticket);
        return std::nullopt;
    }
    m_changes = reply->changes;
    m_lastInsertRowId = reply->lastInsertRowId;
    clearError();
    return reply;
}

void ServerClient::send(const QString& sql, const QVariantList& params)
{
    const Call call(*this);
    m_sent.push_back(outgoing(Step::Write, sql, params, false, true));
    m_sent.back().ticket = takeTicket();
}

bool ServerClient::step(Outgoing statement, Sent sent)
{
    if (sent == Sent::Waited)
        return run(std::move(statement)).has_value();
    const Call call(*this);
    m_sent.push_back(std::move(statement));
    m_sent.back().ticket = takeTicket();
    return true;
}

bool ServerClient::begin(const QString& statement, Sent sent)
{
    return step(outgoing(Step::Begin, statement, {}, false, sent == Sent::Ahead), sent);
}

bool ServerClient::commit(const QString& statement, Sent sent)
{
    return step(outgoing(Step::Commit, statement, {}, false, sent == Sent::Ahead), sent);
}

bool ServerClient::rollback(const QString& statement, Sent sent)
{
    return step(outgoing(Step::Rollback, statement, {}, false, sent == Sent::Ahead), sent);
}

bool ServerClient::savepoint(const QString& name, Sent sent)
{
    return step(savepointStep(Step::Savepoint, name, sent == Sent::Ahead), sent);
}

bool ServerClient::releaseSavepoint(const QString& name, Sent sent)
{
    return step(savepointStep(Step::Release, name, sent == Sent::Ahead), sent);
}

bool ServerClient::rollbackSavepoint(const QString& name)
{
    const Call call(*this);
    std::vector<QString> levels = m_levels;
    for (const Outgoing& statement : m_sent)
        apply(levels, statement.step, statement.savepoint);
    // Gone with its whole transaction, which the engine ended or the server rolled back with
    // a lost session: nothing is left to undo, and the connection's error state stays that of
    // the failure that ended it, for the caller's report.
    if (levelOf(levels, name) < 0)
        return true;
    if (m_sent.empty() && (m_transactionLost || !m_link || !m_link->stillConnected())) {
        apply(m_levels, Step::ReleaseUndone, name);
        m_transactionLost = !m_levels.empty();
        return true;
    }
    // The rollback and the release travel together.
    m_sent.push_back(savepointStep(Step::RollbackTo, name, true));
    m_sent.back().ticket = takeTicket();
    return run(savepointStep(Step::ReleaseUndone, name)).has_value();
}

bool ServerClient::reconnect()
{
    // Just tried and failed: the statements that follow at once (the rest of a list, a menu
    // that opens) fail at once too, rather than each wait for the server again; so does the
    // rest of an action whose loss was said.
    if (m_failedAt.isValid() && (m_failAtOnce || !m_failedAt.hasExpired(reconnectPauseMs))) {
        setError(m_failure.first, m_failure.second);
        return false;
    }
    // A server that is restarting refuses connections for a moment; a station waits that
    // long rather than fail the cashier's scan.
    const QDeadlineTimer patience(
        std::min<qint64>(reconnectPatienceMs,
                         m_action.isForever() ? reconnectPatienceMs : m_action.remainingTime()));
    if (!openWithin(patience, false)) {
        m_failure = {errorCode(), errorMessage()};
        m_failedAt.start();
        return false;
    }
    m_failedAt.invalidate();
    return true;
}

bool ServerClient::openWithin(const QDeadlineTimer& patience, bool cutBefore)
{
    // Trying again and again is a wait for the server like any other, told once it lasts a
    // moment: each refused attempt is over at once, so no single attempt would tell it, and
    // the window would stand still with no word while what is typed meanwhile queues up.
    QElapsedTimer trying;
    trying.start();
    bool told = false;
    const auto untell = qScopeGuard([&] {
        if (told)
            waiting(false);
    });
    for (;;) {
        if (open())
            return true;
        // Cut off again, with no moment between in which the server was not there: it hangs
        // up on every login, as a server of an older version does.
        const bool cut = m_link->cutInLogin();
        if (cut && cutBefore) {
            setError(m_link->olderIfCutAgain().code, m_link->olderIfCutAgain().message);
            return false;
        }
        cutBefore = cut;
        // A server that takes connections in and never answers is hung, not restarting: the
        // user is not kept waiting for it again.
        if (errorCode() != Code::HostOrPort || patience.hasExpired() || m_link->openTimedOut())
            return false;
        if (!told && waiting && trying.elapsed() + 200 >= kNoticeAfterMs) {
            told = true;
            waiting(true);
        }
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::min<qint64>(200, patience.remainingTime())));
    }
}

ServerClient::Lost ServerClient::lost() const
{
    const Call call(*this);
    return m_lost;
}

void ServerClient::restoreLost(Lost lost)
{
    const Call call(*this);
    m_lost = lost;
}

bool ServerClient::execute(const QString& sql, const QVariantList& params)
{
    return run(outgoing(Step::Write, sql, params)).has_value();
}

std::unique_ptr<RecordSet> ServerClient::select(const QString& sql, const QVariantList& params)
{
    auto reply = run(outgoing(Step::Read, sql, params, true));
    if (!reply)
        return nullptr;
    return std::make_unique<RecordSet>(reply->columns, reply->declaredTypes,
                                       std::move(reply->rows));
}

qint64 ServerClient::lastInsertRowId() const
{
    const Call call(*this);
    return m_lastInsertRowId;
}

qint64 ServerClient::changes() const
{
    const Call call(*this);
    return m_changes;
}

bool ServerClient::inTransaction() const
{
    const Call call(*this);
    // Statements sent ahead count as done.
    std::vector<QString> levels = m_levels;
    for (const Outgoing& statement : m_sent)
        apply(levels, statement.step, statement.savepoint);
    return !levels.empty();
}

qint64 ServerClient::extendedErrorCode() const
{
    const Call call(*this);
    return m_extendedCode;
}

bool ServerClient::isOpen() const
{
    const Call call(*this);
    return m_wanted;
}

void ServerClient::close()
{
    const Call call(*this);
    m_wanted = false;
    m_levels.clear();
    m_transactionLost = false;
    // What was sent ahead without a statement to carry it is never sent.
    m_sent.clear();
    stopPinging();
    if (m_link)
        m_link->shutdown();
    m_link.reset();
}
