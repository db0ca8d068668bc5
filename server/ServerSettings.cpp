#include "ServerSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

namespace {
const QString kGroup = QStringLiteral("Server/");
}

ServerSettings ServerSettings::load(const QString& iniPath)
{
    ServerSettings s;
    s.iniPath = QFileInfo(iniPath).absoluteFilePath();
    QSettings ini(s.iniPath, QSettings::IniFormat);
    const auto text = [&](const char* key, const QString& fallback) {
        return ini.value(kGroup + QLatin1String(key), fallback).toString();
    };
    const auto number = [&](const char* key, double fallback) {
        bool ok = false;
        const double v = ini.value(kGroup + QLatin1String(key), fallback).toDouble(&ok);
        return ok && v >= 0 ? v : fallback;
    };
    s.listen = text("Listen", s.listen);
    s.port = int(number("Port", s.port));
    s.dataFolder = text("DataFolder", s.dataFolder);
    s.certificate = text("Certificate", s.certificate);
    s.key = text("Key", s.key);
    s.passwordHash = text("PasswordHash", s.passwordHash);
    s.maxSessions = int(number("MaxSessions", s.maxSessions));
    s.maxPending = int(number("MaxPending", s.maxPending));
    s.maxPendingPerAddress = int(number("MaxPendingPerAddress", s.maxPendingPerAddress));
    s.idleTimeout = number("IdleTimeout", s.idleTimeout);
    s.transactionLimit = number("TransactionLimit", s.transactionLimit);
    s.busyTimeout = number("BusyTimeout", s.busyTimeout);
    s.loginDelay = number("LoginDelay", s.loginDelay);
    s.lockoutFailures = int(number("LockoutFailures", s.lockoutFailures));
    s.lockoutTime = number("LockoutTime", s.lockoutTime);
    s.handshakeTimeout = number("HandshakeTimeout", s.handshakeTimeout);
    s.maxFrameBytes = qint64(number("MaxFrameBytes", double(s.maxFrameBytes)));
    return s;
}

bool ServerSettings::save() const
{
    // Owner-only, also when someone else made the file: it holds the password hash.
    QFile file(iniPath);
    if (!file.open(QIODevice::Append) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    file.close();
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.setValue(kGroup + QStringLiteral("Listen"), listen);
    ini.setValue(kGroup + QStringLiteral("Port"), port);
    ini.setValue(kGroup + QStringLiteral("DataFolder"), dataFolder);
    ini.setValue(kGroup + QStringLiteral("Certificate"), certificate);
    ini.setValue(kGroup + QStringLiteral("Key"), key);
    ini.setValue(kGroup + QStringLiteral("PasswordHash"), passwordHash);
    ini.setValue(kGroup + QStringLiteral("MaxSessions"), maxSessions);
    ini.setValue(kGroup + QStringLiteral("MaxPending"), maxPending);
    ini.setValue(kGroup + QStringLiteral("MaxPendingPerAddress"), maxPendingPerAddress);
    ini.setValue(kGroup + QStringLiteral("IdleTimeout"), idleTimeout);
    ini.setValue(kGroup + QStringLiteral("TransactionLimit"), transactionLimit);
    ini.setValue(kGroup + QStringLiteral("BusyTimeout"), busyTimeout);
    ini.setValue(kGroup + QStringLiteral("LoginDelay"), loginDelay);
    ini.setValue(kGroup + QStringLiteral("LockoutFailures"), lockoutFailures);
    ini.setValue(kGroup + QStringLiteral("LockoutTime"), lockoutTime);
    ini.setValue(kGroup + QStringLiteral("HandshakeTimeout"), handshakeTimeout);
    ini.setValue(kGroup + QStringLiteral("MaxFrameBytes"), maxFrameBytes);
    ini.sync();
    return ini.status() == QSettings::NoError;
}

QString ServerSettings::resolve(const QString& path) const
{
    return QDir(QFileInfo(iniPath).absolutePath()).absoluteFilePath(path);
}

double ServerSettings::effectiveBusyTimeout() const
{
    // The watchdogs look a little later than the limits say; five seconds cover that and
    // the rollback.
    return std::max(busyTimeout, std::max(idleTimeout, transactionLimit) + 5);
}

bool ServerSettings::plainDatabaseName(const QString& name)
{
    static const QRegularExpression plain(
        QStringLiteral(R"(^[A-Za-z0-9][A-Za-z0-9 ._-]{0,95}\.kvb$)"),
        QRegularExpression::CaseInsensitiveOption);
    return plain.match(name).hasMatch() && !name.contains(QStringLiteral(".."));
}

QString ServerSettings::databasePath(const QString& name) const
{
    return QDir(resolve(dataFolder)).filePath(name);
}
