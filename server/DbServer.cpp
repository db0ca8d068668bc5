#include "DbServer.h"

#include "Session.h"

#include <QDateTime>
#include <QFile>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QThread>
#include <cstdio>

void serverLog(const QString& text)
{
    static std::mutex mutex;
    const QByteArray line =
        (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + text +
         QLatin1Char('\n'))
            .toUtf8();
    std::lock_guard lock(mutex);
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

bool ServerState::lockedOut(const QString& address)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_failures.constFind(address);
    return it != m_failures.cend() && !it->lockedUntil.isForever() && !it->lockedUntil.hasExpired();
}

void ServerState::loginFailed(const QString& address)
{
    std::lock_guard lock(m_mutex);
    Failures& f = m_failures[address];
    if (f.lockedUntil.isForever() || f.lockedUntil.hasExpired())
        f.lockedUntil = QDeadlineTimer(QDeadlineTimer::Forever);
    if (++f.count >= std::max(1, settings.lockoutFailures)) {
        f.count = 0;
        f.lockedUntil = QDeadlineTimer(qint64(settings.lockoutTime * 1000));
        serverLog(QStringLiteral("%1: too many failed logins, refused for %2 seconds")
                      .arg(address)
                      .arg(settings.lockoutTime));
    }
}

void ServerState::loginSucceeded(const QString& address)
{
    std::lock_guard lock(m_mutex);
    m_failures.remove(address);
}

DbServer::DbServer(ServerSettings settings) : m_state(std::move(settings))
{
    m_server.accept = [this](qintptr descriptor) { startSession(descriptor); };
}

DbServer::~DbServer() = default;

QString DbServer::start()
{
    const ServerSettings& s = m_state.settings;
    QFile certFile(s.resolve(s.certificate));
    QFile keyFile(s.resolve(s.key));
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read the certificate or its key; run --init first");
    const QSslCertificate certificate(certFile.readAll(), QSsl::Pem);
    const QByteArray keyText = keyFile.readAll();
    QSslKey key(keyText, QSsl::Ec, QSsl::Pem);
    if (key.isNull())
        key = QSslKey(keyText, QSsl::Rsa, QSsl::Pem);
    if (certificate.isNull() || key.isNull())
        return QStringLiteral("the certificate or its key cannot be read");
    if (s.passwordHash.isEmpty())
        return QStringLiteral("no password is set; run --set-password first");

    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificate);
    tls.setPrivateKey(key);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    m_state.tls = tls;
    const QHostAddress address(s.listen);
    if (address.isNull())
        return QStringLiteral("Listen is not an address: ") + s.listen;
    if (!m_server.listen(address, quint16(s.port)))
        return m_server.errorString();
    return {};
}

void DbServer::startSession(qintptr descriptor)
{
    // Each session runs its statements on a thread of its own, so one station waiting for a
    // lock never holds up the others.
    auto* thread = new QThread;
    auto* session = new Session(m_state);
    session->moveToThread(thread);
    QObject::connect(thread, &QThread::started, session,
                     [session, descriptor] { session->start(descriptor); });
    // The session and its socket are deleted on their own thread as it ends (the thread
    // runs its pending deletions after "finished"); deleting them from here raced with that.
    QObject::connect(thread, &QThread::finished, session, &QObject::deleteLater);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}
