#pragma once

// The station's client, counting the exchanges it has with the server: each statement waited
// for carries those sent ahead of it. A query whose rows are handed on one by one is run by
// select(), and counted there.

#include "app/App.h"
#include "store/KVB.h"
#include "store/ServerClient.h"

class CountingClient : public ServerClient {
public:
    int exchanges = 0;

    // Makes the program's connections to the server counting ones; `station` is the last made.
    static KVB::ServerFactory factory(CountingClient*& station)
    {
        return [&station]() -> std::unique_ptr<ServerConnection> {
            auto client = std::make_unique<CountingClient>();
            client->fingerprint = App().Installation.serverFingerprint;
            // The installation's wait, as the program's own stations take it.
            client->answerWaitMs = client->connectTimeoutMs =
                int(App().Installation.serverAnswerWait * 1000);
            client->station = QStringLiteral("test/1");
            station = client.get();
            return client;
        };
    }

    bool execute(const QString& sql, const QVariantList& params = {}) override
    {
        ++exchanges;
        return ServerClient::execute(sql, params);
    }
    std::unique_ptr<RecordSet> select(const QString& sql, const QVariantList& params = {}) override
    {
        ++exchanges;
        return ServerClient::select(sql, params);
    }
    bool begin(const QString& statement, Sent sent) override
    {
        exchanges += sent == Sent::Waited ? 1 : 0;
        return ServerClient::begin(statement, sent);
    }
    bool commit(const QString& statement, Sent sent) override
    {
        exchanges += sent == Sent::Waited ? 1 : 0;
        return ServerClient::commit(statement, sent);
    }
    bool rollback(const QString& statement, Sent sent) override
    {
        exchanges += sent == Sent::Waited ? 1 : 0;
        return ServerClient::rollback(statement, sent);
    }
    bool savepoint(const QString& name, Sent sent) override
    {
        exchanges += sent == Sent::Waited ? 1 : 0;
        return ServerClient::savepoint(name, sent);
    }
    bool releaseSavepoint(const QString& name, Sent sent) override
    {
        exchanges += sent == Sent::Waited ? 1 : 0;
        return ServerClient::releaseSavepoint(name, sent);
    }
    bool rollbackSavepoint(const QString& name) override
    {
        ++exchanges;
        return ServerClient::rollbackSavepoint(name);
    }
};
