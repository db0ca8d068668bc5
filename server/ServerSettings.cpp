/*
 * Reads the server's settings from an INI file, writes them back, and derives paths and the lock
 * wait from them. load() starts from the defaults of the struct and replaces those the file gives;
 * a number it refuses leaves its default in place and adds a line to problems. save() writes the
 * same keys, so a setting added to one needs its line in the other. Relative paths hang on
 * iniPath, which load() makes absolute before anything else uses it.
 */
#include "ServerSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <cmath>

namespace {
const QString kGroup = QStringLiteral("Server/");
// The ranges of the settings: wide enough for any district, narrow enough that every
// value means what it says (a port, a count of threads, a time that ends).
constexpr double kMostSeconds = 86400;
constexpr int kMostConnections = 10000;
constexpr int kMostChecksPerSecond = 1000;
constexpr qint64 kLeastFrameBytes = 64 * 1024;
// The stations take no larger answer, and a larger message would pass the memory a session
// is allowed.
constexpr qint64 kMostFrameBytes = 32 * 1024 * 1024;
} // namespace

ServerSettings ServerSettings::load(const QString& iniPath)
{
    ServerSettings s;
    // Made absolute at once, so that a later change of the working directory moves neither the
    // file nor the paths resolved against it.
    s.iniPath = QFileInfo(iniPath).absoluteFilePath();
    QSettings ini(s.iniPath, QSettings::IniFormat);
    const auto text = [&](const char* key, const QString& fallback) {
        return ini.value(kGroup + QLatin1String(key), fallback).toString();
    };
    // A number within its range, whole where it counts something; anything else is refused
    // with the key, the value as written and what is allowed, and the default is kept.
    const auto number = [&](const char* key, double fallback, double least, double most,
                            bool whole) {
        const QVariant raw = ini.value(kGroup + QLatin1String(key));
        // Only a missing key takes the default silently; a key with an unusable value goes on to
        // be refused.
        if (!raw.isValid())
            return fallback;
        // QSettings reads a value with a comma as a list. Joined again, "1,5" fails as a number
        // and is shown to the administrator as it was written, instead of as an empty text.
        const QString written = raw.typeId() == QMetaType::QStringList
                                    ? raw.toStringList().join(QLatin1Char(','))
                                    : raw.toString();
        bool ok = false;
        const double v = written.trimmed().toDouble(&ok);
        // "nan" parses as a number but fails both comparisons, and "inf" passes the upper bound,
        // so both are refused.
        if (ok && v >= least && v <= most && (!whole || v == std::trunc(v)))
            return v;
        // Twelve digits keep the largest bound readable: 33554432, where the usual six would give
        // 3.35544e+07.
        const auto shown = [](double bound) { return QString::number(bound, 'g', 12); };
        s.problems << QStringLiteral("%1=%2 is refused: it must be %3 from %4 to %5")
                          .arg(QLatin1String(key), written,
                               whole ? QStringLiteral("a whole number")
                                     : QStringLiteral("a number of seconds"),
                               shown(least), shown(most));
        return fallback;
    };
    const auto count = [&](const char* key, int fallback, int least, int most) {
        // The bounds are ints and the value is whole, so the conversion cuts nothing off.
        return int(number(key, fallback, least, most, true));
    };
    const auto seconds = [&](const char* key, double fallback, double least) {
        return number(key, fallback, least, kMostSeconds, false);
    };
    s.listen = text("Listen", s.listen);
    s.port = count("Port", s.port, 0, 65535);
    s.dataFolder = text("DataFolder", s.dataFolder);
    s.certificate = text("Certificate", s.certificate);
    s.key = text("Key", s.key);
    s.passwordHash = text("PasswordHash", s.passwordHash);
    s.maxSessions = count("MaxSessions", s.maxSessions, 1, kMostConnections);
    s.maxSessionsPerAddress =
        count("MaxSessionsPerAddress", s.maxSessionsPerAddress, 1, kMostConnections);
    s.maxPending = count("MaxPending", s.maxPending, 1, kMostConnections);
    s.maxPendingPerAddress =
        count("MaxPendingPerAddress", s.maxPendingPerAddress, 1, kMostConnections);
    // The least is 1 here, since a limit of 0 would be over as soon as it began; the waits below
    // may be 0, which means no wait.
    s.idleTimeout = seconds("IdleTimeout", s.idleTimeout, 1);
    s.transactionLimit = seconds("TransactionLimit", s.transactionLimit, 1);
    s.busyTimeout = seconds("BusyTimeout", s.busyTimeout, 0);
    s.loginDelay = seconds("LoginDelay", s.loginDelay, 0);
    s.loginDelayLimit = seconds("LoginDelayLimit", s.loginDelayLimit, 0);
    s.loginChecksPerSecond =
        count("LoginChecksPerSecond", s.loginChecksPerSecond, 1, kMostChecksPerSecond);
    s.handshakeTimeout = seconds("HandshakeTimeout", s.handshakeTimeout, 0.1);
    // A double holds whole numbers of this size exactly, so the byte count survives the way
    // through number().
    s.maxFrameBytes = qint64(number("MaxFrameBytes", double(s.maxFrameBytes),
                                    double(kLeastFrameBytes), double(kMostFrameBytes), true));
    return s;
}

// Writes the values held now: after a load that refused a value, the default replaces what the
// file said. Keys not named here stay in the file.
bool ServerSettings::save() const
{
    // Owner-only, also when someone else made the file: it holds the password hash.
    QFile file(iniPath);
    // Append creates a missing file and leaves the content of an existing one alone. The
    // permissions are set before QSettings writes the hash, and if they cannot be, nothing is
    // written.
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
    ini.setValue(kGroup + QStringLiteral("MaxSessionsPerAddress"), maxSessionsPerAddress);
    ini.setValue(kGroup + QStringLiteral("MaxPending"), maxPending);
    ini.setValue(kGroup + QStringLiteral("MaxPendingPerAddress"), maxPendingPerAddress);
    ini.setValue(kGroup + QStringLiteral("IdleTimeout"), idleTimeout);
    ini.setValue(kGroup + QStringLiteral("TransactionLimit"), transactionLimit);
    ini.setValue(kGroup + QStringLiteral("BusyTimeout"), busyTimeout);
    ini.setValue(kGroup + QStringLiteral("LoginDelay"), loginDelay);
    ini.setValue(kGroup + QStringLiteral("LoginDelayLimit"), loginDelayLimit);
    ini.setValue(kGroup + QStringLiteral("LoginChecksPerSecond"), loginChecksPerSecond);
    // Settings of older versions, which no longer apply.
    ini.remove(kGroup + QStringLiteral("LockoutFailures"));
    ini.remove(kGroup + QStringLiteral("LockoutTime"));
    ini.setValue(kGroup + QStringLiteral("HandshakeTimeout"), handshakeTimeout);
    ini.setValue(kGroup + QStringLiteral("MaxFrameBytes"), maxFrameBytes);
    // Writes now instead of when ini is destroyed, so that the status below tells whether the
    // write succeeded.
    ini.sync();
    return ini.status() == QSettings::NoError;
}

// With the INI file at /srv/app/server.ini, "data" becomes /srv/app/data; an absolute path comes
// back as it is.
QString ServerSettings::resolve(const QString& path) const
{
    return QDir(QFileInfo(iniPath).absolutePath()).absoluteFilePath(path);
}

// With the defaults the limits give 60 + 5 = 65 and the busy timeout of 75 stands; with a
// transactionLimit of 120 the wait becomes 125.
double ServerSettings::effectiveBusyTimeout() const
{
    // The watchdogs look a little later than the limits say; five seconds cover that and
    // the rollback.
    return std::max(busyTimeout, std::max(idleTimeout, transactionLimit) + 5);
}

bool ServerSettings::plainDatabaseName(const QString& name)
{
    // At most 100 characters: one letter or digit, up to 95 more, and the extension in either
    // case. "School 1.KVB" passes; ".a.kvb", "a/b.kvb" and "a.kvb-wal" do not, and "a..b.kvb"
    // fails the second test.
    static const QRegularExpression plain(
        QStringLiteral(R"(^[A-Za-z0-9][A-Za-z0-9 ._-]{0,95}\.kvb$)"),
        QRegularExpression::CaseInsensitiveOption);
    return plain.match(name).hasMatch() && !name.contains(QStringLiteral(".."));
}

// Does not check the name: an absolute one would leave the data folder, so callers ask
// plainDatabaseName() first, as Session::hello does.
QString ServerSettings::databasePath(const QString& name) const
{
    return QDir(resolve(dataFolder)).filePath(name);
}
