#pragma once

// A connection that breaks on cue, put in front of a data file's connection: a server that
// stops, or a commit whose answer never comes, without a server. Statements go through to
// the file unless the connection is "down" or one is set to break.

#include "store/DbConnection.h"
#include "store/KVB.h"
#include "store/NetProtocol.h"
#include "store/RecordSet.h"

#include <QString>
#include <memory>
#include <utility>

class FlakyConnection : public DbConnection {
public:
    explicit FlakyConnection(std::unique_ptr<DbConnection> inner) : m_inner(std::move(inner)) {}
    // Puts one in front of the store's connection; the store owns it.
    static FlakyConnection* installIn(KVB& store)
    {
        auto flaky = std::make_unique<FlakyConnection>(std::move(store.RBData));
        FlakyConnection* installed = flaky.get();
        store.RBData = std::move(flaky);
        return installed;
    }

    // Every statement fails as if the server could not be reached, until up() is called.
    void down() { m_down = true; }
    void up() { m_down = false; }
    // The next statement that begins with `start` breaks the connection: when `ran`, it is run
    // and its answer lost (and the connection stays down when `thenDown`); else it is never
    // run, and the open transaction is undone as the server would undo it.
    void breakAt(const QString& start, bool ran, bool thenDown = true)
    {
        m_breakAt = start;
        m_ran = ran;
        m_thenDown = thenDown;
    }
    // How many statements reached the file.
    int sent = 0;

    bool execute(const QString& sql, const QVariantList& params = {}) override
    {
        if (fails(sql))
            return false;
        const bool ok = m_inner->execute(sql, params);
        return after(sql, ok);
    }
    std::unique_ptr<RecordSet> select(const QString& sql, const QVariantList& params = {}) override
    {
        if (fails(sql))
            return nullptr;
        auto rows = m_inner->select(sql, params);
        return after(sql, rows != nullptr) ? std::move(rows) : nullptr;
    }
    qint64 lastInsertRowId() const override { return m_inner->lastInsertRowId(); }
    qint64 changes() const override { return m_inner->changes(); }
    bool inTransaction() const override { return m_inner->inTransaction(); }
    bool isOpen() const override { return m_inner->isOpen(); }
    void close() override { m_inner->close(); }
    Lost lost() const override { return m_lost; }

private:
    bool fails(const QString& sql)
    {
        m_lost = Lost::No;
        if (m_down) {
            m_lost = Lost::NotDone;
            setError(NetProtocol::Code::HostOrPort,
                     QStringLiteral("The database server cannot be reached: Connection refused"));
            return true;
        }
        if (m_breakAt.isEmpty() || !sql.startsWith(m_breakAt) || m_ran)
            return false;
        m_breakAt.clear();
        if (m_inner->inTransaction())
            m_inner->execute(QStringLiteral("ROLLBACK"));
        m_lost = Lost::NotDone;
        setError(NetProtocol::Code::ConnectionLost,
                 QStringLiteral("The connection to the database server was lost: closed"));
        return true;
    }
    bool after(const QString& sql, bool ok)
    {
        ++sent;
        if (!m_breakAt.isEmpty() && m_ran && sql.startsWith(m_breakAt)) {
            m_breakAt.clear();
            m_down = m_thenDown;
            m_lost = Lost::Unknown;
            setError(NetProtocol::Code::ConnectionLost,
                     QStringLiteral("The connection to the database server was lost: closed"));
            return false;
        }
        if (ok)
            clearError();
        else
            setError(m_inner->errorCode(), m_inner->errorMessage());
        return ok;
    }

    std::unique_ptr<DbConnection> m_inner;
    bool m_down = false;
    QString m_breakAt;
    bool m_ran = false;
    bool m_thenDown = true;
    Lost m_lost = Lost::No;
};
