#pragma once

// The server's settings, kept in an INI file (group [Server]). Relative paths are taken from
// the folder of the INI file, so a whole installation can live in one folder.

#include <QString>
#include <QStringList>

struct ServerSettings {
    QString iniPath;

    QString listen = QStringLiteral("0.0.0.0");
    int port = 4430;
    QString dataFolder = QStringLiteral("data");
    QString certificate = QStringLiteral("server.crt");
    QString key = QStringLiteral("server.key");
    QString passwordHash;
    int maxSessions = 10;
    // Sessions logged in from one address: one computer (or one school's router) leaves room
    // for the district's other stations.
    int maxSessionsPerAddress = 4;
    int maxPending = 32;          // connections not yet logged in, in all
    int maxPendingPerAddress = 8; // connections not yet logged in, from one address
    double idleTimeout = 30;      // seconds without a message before a session is closed
    double transactionLimit = 60; // seconds a transaction (or a lone statement) may run
    double busyTimeout = 75;      // seconds a statement waits for another station's lock
    // Seconds an address waits after its first failed login before its next one is checked;
    // each further failure doubles the wait, up to loginDelayLimit.
    double loginDelay = 1;
    double loginDelayLimit = 60;
    int loginChecksPerSecond = 10; // password checks of the whole server, from every address
    double handshakeTimeout = 5;   // seconds a new connection has to finish TLS and its hello
    qint64 maxFrameBytes = 32 * 1024 * 1024;

    // What was wrong in the file, one line per setting (key, value and the range allowed);
    // the server does not start while there is any.
    QStringList problems;

    // Reads the file; missing keys keep their defaults, and a value out of its range or not
    // a whole number where one is needed is refused (see problems).
    static ServerSettings load(const QString& iniPath);
    // Writes every setting back, creating the file owner-only when it is new.
    bool save() const;

    // A setting's path resolved against the INI file's folder.
    QString resolve(const QString& path) const;

    // The busy wait the sessions use: longer than the busy timeout when that would give up
    // before a stuck station's transaction is rolled back (idle or over the limit), so the
    // stations waiting behind it get through.
    double effectiveBusyTimeout() const;

    // A database is named by a plain file name in the data folder with the data file's
    // extension: no path, no hidden file, never one of SQLite's companion files ("-wal").
    static bool plainDatabaseName(const QString& name);
    QString databasePath(const QString& name) const;
};
