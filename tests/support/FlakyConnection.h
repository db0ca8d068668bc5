#pragma once

// A connection that breaks on cue, put in front of a data file's connection: a server that
// stops, or a commit whose answer never comes, without a server. Statements go through to
// the file unless the connection is "down" or one is set to break. A transaction open when
// the connection goes down is undone, as the server undoes it, and every statement fails
// until the station ends it (a rollback then succeeds), as the client does.

#include "store/DbConnection.h"
#include "store/KVB.h"
#include "store/NetProtocol.h"
#include "store/RecordSet.h"

#include <QRegularExpression>
#include <QString>
#include <memory>
#include <optional>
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
    // The server stops just before the next statement that begins with `start`: it undoes the
    // open transaction and that statement fails as not done. With `restarts` the server is
    // back at once (a quick restart); else the connection stays down until up().
    void stopAt(const QString& start, bool restarts)
    {
        m_stopAt = start;
        m_restarts = restarts;
    }
    // The next statement that begins with `start` is sent and never answered, though the
    // server stopped before doing it: lost() says Unknown, and nothing of it (nor of the
    // transaction it would have ended) was done.
    void loseUndoneAt(const QString& start, bool thenDown = true)
    {
        m_loseUndone = start;
        m_thenDown = thenDown;
    }
    // The next statement that begins with `start`, once `passing` more such statements have
    // gone through, is refused by the database engine with this code; with `undoes`, the engine
    // has rolled the open transaction back itself, as SQLite does when the disk fills up at a
    // commit or in the middle of a transaction.
    void refuseAt(const QString& start, qint64 code, const QString& message, bool undoes,
                  int passing = 0)
    {
        m_refuseAt = start;
        m_refusal = {code, message, undoes, passing};
    }
    // How many statements reached the file.
    int sent = 0;

    bool execute(const QString& sql, const QVariantList& params = {}) override
    {
        if (const auto result = intercept(sql))
            return *result;
        const bool ok = m_inner->execute(sql, params);
        return after(sql, ok);
    }
    std::unique_ptr<RecordSet> select(const QString& sql, const QVariantList& params = {}) override
    {
        if (const auto result = intercept(sql))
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
    static bool endsTransaction(const QString& sql)
    {
        static const QRegularExpression end(
            QStringLiteral(R"(^\s*(COMMIT|END|ROLLBACK(?!\s+(TRANSACTION\s+)?TO\b)))"),
            QRegularExpression::CaseInsensitiveOption);
        return end.match(sql).hasMatch();
    }

    // What becomes of a statement before it reaches the file: its result, or nullopt when it
    // goes through.
    std::optional<bool> intercept(const QString& sql)
    {
        m_lost = Lost::No;
        if (!m_stopAt.isEmpty() && sql.startsWith(m_stopAt)) {
            m_stopAt.clear();
            m_down = !m_restarts;
            const bool open = m_inner->inTransaction();
            if (open)
                m_inner->execute(QStringLiteral("ROLLBACK"));
            m_lostTransaction = open && !endsTransaction(sql);
            m_lost = Lost::NotDone;
            setError(NetProtocol::Code::ConnectionLost,
                     QStringLiteral("The connection to the database server was lost: closed"));
            return false;
        }
        if (m_down && m_inner->inTransaction()) {
            m_inner->execute(QStringLiteral("ROLLBACK"));
            m_lostTransaction = true;
        }
        if (m_lostTransaction) {
            if (endsTransaction(sql)) {
                m_lostTransaction = false;
                if (sql.trimmed().startsWith(QStringLiteral("ROLLBACK"), Qt::CaseInsensitive)) {
                    clearError();
                    return true;
                }
            }
            m_lost = Lost::NotDone;
            setError(NetProtocol::Code::ConnectionLost,
                     QStringLiteral("The connection to the database server was lost and the "
                                    "open transaction was rolled back."));
            return false;
        }
        if (!m_loseUndone.isEmpty() && sql.startsWith(m_loseUndone)) {
            m_loseUndone.clear();
            if (m_inner->inTransaction())
                m_inner->execute(QStringLiteral("ROLLBACK"));
            m_down = m_thenDown;
            m_lost = Lost::Unknown;
            setError(NetProtocol::Code::ConnectionLost,
                     QStringLiteral("The connection to the database server was lost: closed"));
            return false;
        }
        if (!m_refuseAt.isEmpty() && sql.startsWith(m_refuseAt) && m_refusal.passing-- == 0) {
            m_refuseAt.clear();
            if (m_refusal.undoes && m_inner->inTransaction())
                m_inner->execute(QStringLiteral("ROLLBACK"));
            setError(m_refusal.code, m_refusal.message);
            return false;
        }
        return fails(sql) ? std::optional<bool>(false) : std::nullopt;
    }
    bool fails(const QString& sql)
    {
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
    bool m_lostTransaction = false;
    QString m_stopAt;
    bool m_restarts = false;
    QString m_loseUndone;
    QString m_refuseAt;
    struct Refusal {
        qint64 code = 0;
        QString message;
        bool undoes = false;
        int passing = 0;
    } m_refusal;
};
