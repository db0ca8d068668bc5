// platewell-server: hosts the Platewell databases of a district for its office and schools.
//
//   platewell-server [--config FILE]              serve
//   platewell-server [--config FILE] --init       settings, data folder, certificate
//   platewell-server [--config FILE] --set-password   reads the password from standard input
//   platewell-server [--config FILE] --create NAME    a new database with the full schema

#include "Certificate.h"
#include "DbServer.h"
#include "PasswordHash.h"
#include "ServerSettings.h"
#include "SessionMemory.h"
#include "StopSignals.h"
#include "TempSpace.h"
#include "store/Schema.h"
#include "store/SqliteConnection.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <cstdio>
#include <iostream>
#include <string>
#include <sys/stat.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// glibc's malloc gives threads arenas of their own, up to eight per processor, and each
// holds 64 MB of address space: with a thread per connection they alone would pass a modest
// memory limit. The sessions spend their time waiting on the network and the disk, so a few
// arenas shared among them cost nothing in speed.
constexpr int kMallocArenas = 4;
// Blocks of this size and more are mapped on their own: an answer being made grows without a
// second copy, and the memory of one sent is given back to the system at once, rather than
// kept in an arena where glibc's own threshold would grow to take such blocks.
constexpr int kMappedBlockBytes = 1024 * 1024;

void say(const QString& text)
{
    const QByteArray line = (text + QLatin1Char('\n')).toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

int fail(const QString& text)
{
    serverLog(QStringLiteral("error: ") + text);
    return 1;
}

// Writes the settings file, makes the data folder and, when there is none yet, the
// certificate; prints the fingerprint the stations pin.
int init(ServerSettings settings)
{
    if (!settings.save())
        return fail(QStringLiteral("cannot write ") + settings.iniPath);
    if (!QDir().mkpath(settings.resolve(settings.dataFolder)))
        return fail(QStringLiteral("cannot make the data folder"));
    const QString cert = settings.resolve(settings.certificate);
    const QString key = settings.resolve(settings.key);
    if (!QFile::exists(cert) || !QFile::exists(key)) {
        const QString problem = Certificate::make(cert, key);
        if (!problem.isEmpty())
            return fail(problem);
    }
    const QString fingerprint = Certificate::fingerprint(cert);
    if (fingerprint.isEmpty())
        return fail(QStringLiteral("cannot read the certificate ") + cert);
    say(QStringLiteral("Certificate fingerprint (SHA-256): ") + fingerprint);
    return 0;
}

int setPassword(ServerSettings settings)
{
    std::string line;
    std::getline(std::cin, line);
    const QString password = QString::fromStdString(line).remove(QLatin1Char('\r'));
    // Every station holds the password and anyone on the network may guess it: a short one
    // is refused, and a generated one offered in its place.
    if (password.size() < PasswordHash::kLeastLength) {
        const QString offered = PasswordHash::generate();
        return fail((password.isEmpty() ? QStringLiteral("no password on standard input")
                                        : QStringLiteral("the password is too short")) +
                    QStringLiteral(": it needs at least %1 characters. Nothing was stored. "
                                   "A password made now for you, to use if you like: %2")
                        .arg(PasswordHash::kLeastLength)
                        .arg(offered));
    }
    settings.passwordHash = PasswordHash::make(password);
    if (settings.passwordHash.isEmpty() || !settings.save())
        return fail(QStringLiteral("the password could not be stored"));
    say(QStringLiteral("Password stored."));
    return 0;
}

int create(const ServerSettings& settings, const QString& name)
{
    const QString path = settings.databasePath(name);
    if (!ServerSettings::plainDatabaseName(name) || QFile::exists(path))
        return fail(QStringLiteral("not a new plain file name: ") + name);
    SqliteConnection db;
    if (!db.open(path, SqliteConnection::Mode::CreateIfMissing))
        return fail(db.errorMessage());
    for (const QString& statement : Schema::createScript()) {
        if (!db.execute(statement)) {
            const QString problem = db.errorMessage();
            db.close();
            QFile::remove(path);
            return fail(problem);
        }
    }
    db.select(QStringLiteral("PRAGMA journal_mode=WAL"));
    say(QStringLiteral("Created ") + path);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Everything the server makes is its own account's only: the settings (with the
    // password hash), the key, the databases and SQLite's files beside them.
    ::umask(S_IRWXG | S_IRWXO);
#if defined(__GLIBC__)
    ::mallopt(M_ARENA_MAX, kMallocArenas);
    ::mallopt(M_MMAP_THRESHOLD, kMappedBlockBytes);
#endif
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("platewell-server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The Platewell database server."));
    parser.addHelpOption();
    const QCommandLineOption config(QStringLiteral("config"),
                                    QStringLiteral("The settings file (default: "
                                                   "platewell-server.ini)."),
                                    QStringLiteral("file"), QStringLiteral("platewell-server.ini"));
    const QCommandLineOption initOption(
        QStringLiteral("init"),
        QStringLiteral("Write the settings, make the data folder and a self-signed "
                       "certificate, and print its fingerprint."));
    const QCommandLineOption passwordOption(
        QStringLiteral("set-password"),
        QStringLiteral("Read the server account's password from standard input and store "
                       "its hash."));
    const QCommandLineOption createOption(QStringLiteral("create"),
                                          QStringLiteral("Make a new database in the data folder."),
                                          QStringLiteral("name"));
    parser.addOptions({config, initOption, passwordOption, createOption});
    parser.process(app);

    const ServerSettings settings = ServerSettings::load(parser.value(config));
    if (!settings.problems.isEmpty()) {
        for (const QString& problem : settings.problems)
            serverLog(QStringLiteral("error: ") + settings.iniPath + QStringLiteral(": ") +
                      problem);
        return fail(QStringLiteral("the settings file has values the server does not take; "
                                   "correct them and start it again"));
    }
    if (parser.isSet(initOption))
        return init(settings);
    if (parser.isSet(passwordOption))
        return setPassword(settings);
    if (parser.isSet(createOption))
        return create(settings, parser.value(createOption));
    if (!QFile::exists(settings.iniPath))
        return fail(QStringLiteral("no settings file ") + settings.iniPath +
                    QStringLiteral("; run --init first"));

    // Before SQLite is first used by the server.
    if (!SessionMemory::install(settings.maxSessions))
        return fail(QStringLiteral("SQLite does not take the server's memory bounds"));
    // The sessions' temporary files stay in the data folder's "temp", each session's bounded.
    if (const QString problem = TempSpace::install(
            QDir(settings.resolve(settings.dataFolder)).filePath(QStringLiteral("temp")));
        !problem.isEmpty())
        return fail(problem);
    DbServer server(settings);
    // A stop (the service stopped or restarted, Ctrl+C) ends every session as a lost station's
    // is ended and says so in the log, rather than leaving SQLite to undo it at the next open.
    if (const QString problem =
            StopSignals::install([&server](const QString& signal) { server.stop(signal); });
        !problem.isEmpty())
        return fail(problem);
    const QString problem = server.start();
    if (!problem.isEmpty())
        return fail(problem);
    say(QStringLiteral("Listening on %1 port %2").arg(settings.listen).arg(server.port()));
    return app.exec();
}
