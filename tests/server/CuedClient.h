#pragma once

// The station's own client, which lets a test act just before a statement goes: there the
// server is killed, frozen or held up, or the network between them fails.

#include "TestServer.h"

#include "app/App.h"
#include "common/WaitNotice.h"
#include "store/KVB.h"
#include "store/ServerClient.h"

#include <QString>
#include <functional>
#include <memory>
#include <utility>

class CuedClient : public ServerClient {
public:
    // Whether a cue is set that has not been acted on yet: its statement never came.
    bool armed() const { return bool(m_action); }
    // Called once, before the `nth` statement that begins with `start`.
    void cue(const QString& start, int nth, std::function<void()> action)
    {
        m_start = start;
        m_left = nth;
        m_action = std::move(action);
    }

    bool execute(const QString& sql, const QVariantList& params = {}) override
    {
        before(sql);
        return ServerClient::execute(sql, params);
    }
    std::unique_ptr<RecordSet> select(const QString& sql, const QVariantList& params = {}) override
    {
        before(sql);
        return ServerClient::select(sql, params);
    }
    // A statement sent ahead is cued as it is given: its exchange leaves with the next one
    // waited for.
    void send(const QString& sql, const QVariantList& params = {}) override
    {
        before(sql);
        ServerClient::send(sql, params);
    }
    bool begin(const QString& statement, Sent sent) override
    {
        before(statement);
        return ServerClient::begin(statement, sent);
    }
    bool commit(const QString& statement, Sent sent) override
    {
        before(statement);
        return ServerClient::commit(statement, sent);
    }
    bool rollback(const QString& statement, Sent sent) override
    {
        before(statement);
        return ServerClient::rollback(statement, sent);
    }
    bool savepoint(const QString& name, Sent sent) override
    {
        before(QStringLiteral("SAVEPOINT ") + name);
        return ServerClient::savepoint(name, sent);
    }
    bool releaseSavepoint(const QString& name, Sent sent) override
    {
        before(QStringLiteral("RELEASE ") + name);
        return ServerClient::releaseSavepoint(name, sent);
    }

private:
    void before(const QString& sql)
    {
        if (!m_action || !sql.startsWith(m_start, Qt::CaseInsensitive) || --m_left > 0)
            return;
        std::exchange(m_action, {})();
    }

    QString m_start;
    int m_left = 0;
    std::function<void()> m_action;
};

// While one lives, the program's stations are made as the program makes them, with the test's
// cue in front; how long they wait for the server is the test's to set.
class CuedStation {
public:
    // `noticeSeconds` is what the wait's notice says; `name` names the station in the log.
    CuedStation(double noticeSeconds, const QString& name) : m_previous(KVB::serverFactory())
    {
        KVB::serverFactory() = [this, noticeSeconds, name]() -> std::unique_ptr<ServerConnection> {
            auto made = std::make_unique<CuedClient>();
            made->fingerprint = App().Installation.serverFingerprint;
            made->answerWaitMs = m_answerMs;
            made->connectTimeoutMs = m_loginMs;
            made->waiting = [noticeSeconds](bool waiting) {
                if (waiting)
                    WaitNotice::begin(noticeSeconds);
                else
                    WaitNotice::end();
            };
            made->station = name;
            client = made.get();
            return made;
        };
    }
    ~CuedStation() { KVB::serverFactory() = m_previous; }
    CuedStation(const CuedStation&) = delete;
    CuedStation& operator=(const CuedStation&) = delete;

    // How long the station waits for the server, from now on and on every new connection.
    void waits(int ms)
    {
        m_answerMs = m_loginMs = ms;
        if (client)
            client->answerWaitMs = client->connectTimeoutMs = ms;
    }
    // How long it waits for an answer to a statement, and so for another station's lock, while
    // its login still waits as long as a loaded machine needs: on two busy processors the
    // server's password check alone can take longer than a short wait for an answer.
    void answersWithin(int ms)
    {
        m_answerMs = ms;
        if (client)
            client->answerWaitMs = ms;
    }

    // The station's client, once the program has made it.
    CuedClient* client = nullptr;

private:
    KVB::ServerFactory m_previous;
    int m_answerMs = TestServer::kPatientMs;
    int m_loginMs = TestServer::kPatientMs;
};
