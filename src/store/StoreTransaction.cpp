#include "store/StoreTransaction.h"

#include "store/DbConnection.h"

StoreTransaction::StoreTransaction(DbConnection* connection, const QString& name,
                                   DbConnection::Sent sent)
    : m_db(connection), m_name(name)
{
    // At the top the write lock is taken at once: a read-then-write then meets no other
    // station's commit between its read and its first write, which a deferred start would
    // fail on. Inside a caller's transaction it is a savepoint of that transaction.
    m_top = m_db && !m_db->inTransaction();
    // Nothing is written to a file whose tables are not up to what the writes expect.
    if (m_top)
        m_begun = m_db->mayBeginWrites() &&
                  m_db->begin(QStringLiteral("BEGIN IMMEDIATE TRANSACTION ") + m_name, sent);
    else
        m_begun = m_db && m_db->savepoint(m_name, sent);
    m_done = !m_begun;
    if (m_top && m_begun)
        m_held.emplace();
}

StoreTransaction::~StoreTransaction()
{
    rollback();
}

bool StoreTransaction::commit(DbConnection::Sent sent)
{
    if (m_done)
        return false;
    // On failure the error stays on the connection for the caller's report; the rollback
    // follows when the guard goes.
    const bool done = m_top ? m_db->commit(QStringLiteral("COMMIT TRANSACTION ") + m_name, sent)
                            : m_db->releaseSavepoint(m_name, sent);
    if (!done)
        return false;
    if (sent == DbConnection::Sent::Waited)
        ended();
    return true;
}

void StoreTransaction::ended()
{
    m_done = true;
    m_held.reset();
}

void StoreTransaction::rollback()
{
    if (m_done) {
        m_held.reset();
        return;
    }
    m_done = true;
    // The caller has shown the failure already: this only restores the data. A transaction
    // the engine or a lost session ended already has nothing left to undo.
    if (!m_top)
        m_db->rollbackSavepoint(m_name);
    else if (m_db->inTransaction())
        m_db->rollback(QStringLiteral("ROLLBACK TRANSACTION ") + m_name);
    m_held.reset();
}
