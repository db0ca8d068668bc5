#pragma once

// The server's settings, kept in an INI file (group [Server]). Relative paths are taken from
// the folder of the INI file, so a whole installation can live in one folder.

#include <QString>

struct ServerSettings {
    QString iniPath;

    QString listen = QStringLiteral("0.0.0.0");
    int port = 4430;
    QString dataFolder = QStringLiteral("data");
    QString certificate = QStringLiteral("server.crt");
    QString key = QStringLiteral("server.key");
    QString passwordHash;
    int maxSessions = 10;
    double idleTimeout = 30;       // seconds without a message before a session is closed
    double transactionLimit = 600; // seconds a transaction may stay open
    double busyTimeout = 30;       // seconds a statement waits for another station's lock
    double loginDelay = 1;         // seconds before a failed login is answered
    int lockoutFailures = 5;       // failed logins from one address before it is refused
    double lockoutTime = 300;      // seconds an address stays refused
    double handshakeTimeout = 10;  // seconds a new connection has to finish TLS
    qint64 maxFrameBytes = 32 * 1024 * 1024;

    // Reads the file; missing keys keep their defaults.
    static ServerSettings load(const QString& iniPath);
    // Writes every setting back, creating the file owner-only when it is new.
    bool save() const;

    // A setting's path resolved against the INI file's folder.
    QString resolve(const QString& path) const;

    // A database is named by a plain file name in the data folder: no path, no hidden file.
    static bool plainDatabaseName(const QString& name);
    QString databasePath(const QString& name) const;
};
