#pragma once

// The client of the Platewell database server: the multi-user engine behind RBData. It speaks
// the protocol of NetProtocol over TLS, sends the password only to a server whose certificate
// matches the pinned fingerprint, and keeps the session alive with pings while idle.
//
// A statement is sent and answered on the calling thread itself, with no hand-over to another
// thread; any thread may call, and calls on one connection are serialised and never overlap.
// A thread of the client's own pings while nobody calls, so the session stays open while the
// window thread waits in a message box. A lost connection is not the end of the client:
// outside a transaction the next statement reconnects (waiting a moment for a server that is
// restarting), and a statement that is safe to repeat (a read, or the start of a transaction)
// is sent once more on the new connection. Inside a transaction every statement fails until
// the transaction is ended, since the server rolled it back. lost() tells a caller whether
// what failed may still have been done. Statements given to send() wait here and go with the
// next statement that is waited for, in one write; should that exchange be lost, the same
// rules apply to all of them together: what may have made work permanent is Unknown, and
// nothing of it is sent again unless every one of them is safe to repeat.

#include "store/DbConnection.h"
#include "store/NetProtocol.h"

#include <QElapsedTimer>
#include <QString>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class ServerLink;

class ServerClient : public ServerConnection {
public:
    ServerClient();
    ~ServerClient() override;
    ServerClient(const ServerClient&) = delete;
    ServerClient& operator=(const ServerClient&) = delete;

    // SHA-256 fingerprint of the server's certificate, as the server's --init prints it
    // (colons, blanks and letter case do not matter). Nothing is sent to a server without it.
    QString fingerprint;
    // Who is calling, for the server's log.
    QString station;
    int connectTimeoutMs = 5000;
    // A server that says nothing for this long after a statement was sent is taken for lost
    // (it is hung, or the network is): the statement fails as after a dropped connection.
    // A statement that runs long keeps its connection, since the server says every second
    // that it is still at work, up to replyTimeoutMs in all.
    int answerWaitMs = 5000;
    int replyTimeoutMs = 120000;
    // Told on the calling thread when a statement or a connection attempt has waited a
    // moment for the server (true), and when that wait ends (false).
    std::function<void(bool waiting)> waiting;
    int pingIntervalMs = 10000;
    // How long a reconnection keeps trying while the server refuses connections (a restart).
    int reconnectPatienceMs = 1500;
    // After a reconnection failed, statements fail at once for this long.
    int reconnectPauseMs = 1000;

    bool connect() override;
    void keepTrying() override;
    bool connected() const override;
    bool execute(const QString& sql, const QVariantList& params = {}) override;
    std::unique_ptr<RecordSet> select(const QString& sql, const QVariantList& params = {}) override;
    void send(const QString& sql, const QVariantList& params = {}) override;
    qint64 lastInsertRowId() const override;
    qint64 changes() const override;
    bool inTransaction() const override;
    bool isOpen() const override;
    void close() override;

    // The SQLite extended code of the last statement error (0 after success).
    qint64 extendedErrorCode() const;
    Lost lost() const override;

    // Hex digits only, upper case: the form in which fingerprints are compared.
    static QString normalFingerprint(const QString& text);

private:
    bool open();
    bool reconnect();
    std::optional<NetProtocol::Reply> run(const QString& sql, const QVariantList& params,
                                          bool wantRows);
    void startPinging();
    void stopPinging();

    // A statement on its way: its text, to judge what its loss means, and its frame.
    struct Outgoing {
        QString sql;
        QByteArray frame;
    };

    mutable std::recursive_mutex m_mutex;
    std::unique_ptr<ServerLink> m_link;
    std::vector<Outgoing> m_sent; // given to send(), not yet on their way
    std::thread m_pinger;
    std::mutex m_pingMutex;
    std::condition_variable m_pingWake;
    bool m_stopPinging = false;
    bool m_wanted = false; // connect() succeeded once and close() has not been called
    bool m_lostInTransaction = false;
    qint64 m_lastInsertRowId = 0;
    qint64 m_changes = 0;
    qint64 m_extendedCode = 0;
    bool m_inTransaction = false;
    Lost m_lost = Lost::No;
    QElapsedTimer m_failedAt; // when the last reconnection failed
    std::pair<qint64, QString> m_failure;
};
