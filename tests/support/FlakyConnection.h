#pragma once

// A connection that breaks on cue, put in front of a data file's connection: a server that
// stops, or a commit whose answer never comes, without a server. Statements go through to
// the file unless the connection is "down" or one is set to break. A transaction open when
// the connection goes down is undone, as the server undoes it, and its statements fail until
// the station ends it with the transaction calls (its rollbacks then succeed, its commit fails
// as not done), as the client does.

#include "store/DbConnection.h"
#include "store/KVB.h"
#include "store/NetProtocol.h"
#include "store/RecordSet.h"

#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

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
        return pass(sql, Step::Plain, {}, [&] { return m_inner->execute(sql, params); });
    }
    std::unique_ptr<RecordSet> select(const QString& sql, const QVariantList& params = {}) override
    {
        std::unique_ptr<RecordSet> rows;
        pass(sql, Step::Plain, {}, [&] {
            rows = m_inner->select(sql, params);
            return rows != nullptr;
        });
        return error() ? nullptr : std::move(rows);
    }
    bool begin(const QString& statement, Sent = Sent::Waited) override
    {
        return pass(statement, Step::Open, {}, [&] { return m_inner->begin(statement); });
    }
    bool commit(const QString& statement, Sent sent = Sent::Waited) override
    {
        return ahead(sent, [&] {
            return pass(statement, Step::Commit, {}, [&] { return m_inner->commit(statement); });
        });
    }
    bool rollback(const QString& statement, Sent = Sent::Waited) override
    {
        return pass(statement, Step::Undo, {}, [&] { return m_inner->rollback(statement); });
    }
    bool savepoint(const QString& name, Sent = Sent::Waited) override
    {
        return pass(QStringLiteral("SAVEPOINT ") + name, Step::Open, name,
                    [&] { return m_inner->savepoint(name); });
    }
    bool releaseSavepoint(const QString& name, Sent sent = Sent::Waited) override
    {
        return ahead(sent, [&] {
            return pass(QStringLiteral("RELEASE ") + name, Step::Commit, name,
                        [&] { return m_inner->releaseSavepoint(name); });
        });
    }
    void send(const QString& sql, const QVariantList& params = {}) override
    {
        m_sending = true;
        DbConnection::send(sql, params);
        m_sending = false;
    }
    bool rollbackSavepoint(const QString& name) override
    {
        // Gone with its transaction: nothing to undo, and the failure's error state stays.
        if (m_down && !m_levels.empty())
            loseTransaction();
        if (m_lostTransaction || !inTransaction()) {
            endLevel(name);
            m_lostTransaction = !m_levels.empty();
            return true;
        }
        return pass(QStringLiteral("ROLLBACK TO ") + name, Step::Undo, name,
                    [&] { return m_inner->rollbackSavepoint(name); });
    }
    qint64 lastInsertRowId() const override { return m_inner->lastInsertRowId(); }
    qint64 changes() const override { return m_inner->changes(); }
    bool inTransaction() const override { return !m_levels.empty() || m_inner->inTransaction(); }
    bool isOpen() const override { return m_inner->isOpen(); }
    void close() override { m_inner->close(); }
    Lost lost() const override { return m_lost; }

private:
    // What a statement does to the transaction, as the call that runs it says.
    enum class Step { Plain, Open, Commit, Undo };

    // Runs the statement through `run` unless a cue or a lost transaction decides otherwise.
    // A commit sent ahead runs at once, as the other statements sent ahead do here; its
    // failure is the next waited statement's: a lost connection as that statement's own loss
    // (the exchange was lost), a refusal as a failure of the statements sent ahead.
    template <typename Run> bool ahead(Sent sent, Run run)
    {
        if (sent == Sent::Waited)
            return run();
        const Ticket ticket = takeTicket();
        if (m_held)
            return true;
        m_sending = true;
        const bool ok = run();
        m_sending = false;
        if (!ok)
            m_held = Held{m_lost, errorCode(), errorMessage(), ticket};
        return true;
    }

    template <typename Run>
    bool pass(const QString& sql, Step step, const QString& savepoint, Run run)
    {
        if (!m_sending) {
            if (m_held) {
                const Held held = *std::exchange(m_held, std::nullopt);
                // The answer was lost: so is this statement's; the server stays as it was.
                if (held.lost != Lost::No)
                    return failLost(held.lost, held.code, held.message);
                setError(held.code, held.message);
                setFailedTicket(held.ticket);
                return false;
            }
        }
        // A statement sent ahead failed: this one is not run, and reports that failure.
        if (takeSentFailure())
            return false;
        if (const auto result = intercept(sql, step, savepoint))
            return *result;
        const bool ok = run();
        if (ok)
            track(step, savepoint);
        else if (!m_inner->inTransaction())
            m_levels.clear();
        return after(sql, ok);
    }

    // The levels the caller has open: each savepoint's name, or empty for a begin.
    void track(Step step, const QString& savepoint)
    {
        if (step == Step::Open)
            m_levels.push_back(savepoint);
        else if (step != Step::Plain)
            endLevel(savepoint);
        if (!m_inner->inTransaction())
            m_levels.clear();
    }
    void endLevel(const QString& savepoint)
    {
        if (savepoint.isEmpty()) {
            m_levels.clear();
            return;
        }
        for (size_t at = m_levels.size(); at-- > 0;) {
            if (m_levels[at].compare(savepoint, Qt::CaseInsensitive) == 0) {
                m_levels.resize(at);
                return;
            }
        }
    }

    // The server undid the open transaction with its session.
    void loseTransaction()
    {
        if (m_inner->inTransaction())
            m_inner->rollback();
        m_lostTransaction = !m_levels.empty();
    }
    bool failLost(Lost how, qint64 code, const QString& message)
    {
        m_lost = how;
        setError(code, message);
        return false;
    }

    // What becomes of a statement before it reaches the file: its result, or nullopt when it
    // goes through.
    std::optional<bool> intercept(const QString& sql, Step step, const QString& savepoint)
    {
        m_lost = Lost::No;
        const QString closed =
            QStringLiteral("The connection to the database server was lost: closed");
        if (!m_stopAt.isEmpty() && sql.startsWith(m_stopAt)) {
            m_stopAt.clear();
            m_down = !m_restarts;
            loseTransaction();
            if (step == Step::Commit || step == Step::Undo)
                endLevel(savepoint);
            m_lostTransaction = !m_levels.empty();
            return failLost(Lost::NotDone, NetProtocol::Code::ConnectionLost, closed);
        }
        if (m_down && !m_levels.empty())
            loseTransaction();
        if (m_lostTransaction) {
            if (step == Step::Commit || step == Step::Undo)
                endLevel(savepoint);
            m_lostTransaction = !m_levels.empty();
            if (step == Step::Undo) {
                clearError();
                return true;
            }
            return failLost(Lost::NotDone, NetProtocol::Code::ConnectionLost,
                            QStringLiteral("The connection to the database server was lost and "
                                           "the open transaction was rolled back."));
        }
        if (!m_loseUndone.isEmpty() && sql.startsWith(m_loseUndone)) {
            m_loseUndone.clear();
            loseTransaction();
            if (step == Step::Commit || step == Step::Undo)
                endLevel(savepoint);
            m_lostTransaction = !m_levels.empty();
            m_down = m_thenDown;
            return failLost(Lost::Unknown, NetProtocol::Code::ConnectionLost, closed);
        }
        if (!m_refuseAt.isEmpty() && sql.startsWith(m_refuseAt) && m_refusal.passing-- == 0) {
            m_refuseAt.clear();
            if (m_refusal.undoes && m_inner->inTransaction()) {
                m_inner->rollback();
                m_levels.clear();
            }
            setError(m_refusal.code, m_refusal.message);
            return false;
        }
        if (m_down)
            return failLost(Lost::NotDone, NetProtocol::Code::HostOrPort,
                            QStringLiteral("The database server cannot be reached: Connection "
                                           "refused"));
        if (m_breakAt.isEmpty() || !sql.startsWith(m_breakAt) || m_ran)
            return std::nullopt;
        m_breakAt.clear();
        loseTransaction();
        if (step == Step::Commit || step == Step::Undo)
            endLevel(savepoint);
        m_lostTransaction = !m_levels.empty();
        return failLost(Lost::NotDone, NetProtocol::Code::ConnectionLost, closed);
    }
    bool after(const QString& sql, bool ok)
    {
        ++sent;
        if (!m_breakAt.isEmpty() && m_ran && sql.startsWith(m_breakAt)) {
            m_breakAt.clear();
            m_down = m_thenDown;
            // Run, and its answer lost: what is still open is undone with the session, so
            // only a statement that left no transaction open may have stored something.
            const bool undone = !m_levels.empty();
            loseTransaction();
            return failLost(undone ? Lost::NotDone : Lost::Unknown,
                            NetProtocol::Code::ConnectionLost,
                            QStringLiteral("The connection to the database server was lost: "
                                           "closed"));
        }
        if (ok)
            clearError();
        else
            setError(m_inner->errorCode(), m_inner->errorMessage());
        return ok;
    }

    std::unique_ptr<DbConnection> m_inner;
    // While a statement sent ahead runs; the failure of a commit sent ahead.
    bool m_sending = false;
    struct Held {
        Lost lost = Lost::No;
        qint64 code = 0;
        QString message;
        Ticket ticket = 0;
    };
    std::optional<Held> m_held;
    std::vector<QString> m_levels;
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
