#include "store/StoreTransaction.h"

#include "store/DbConnection.h"

StoreTransaction::StoreTransaction(DbConnection* connection, const QString& name,
                                   DbConnection::Sent sent)
    : m_db(connection), m_name(name)
{
    m_begun = m_db && m_db->savepoint(m_name, sent);
    m_done = !m_begun;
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
    if (!m_db->releaseSavepoint(m_name, sent))
        return false;
    m_done = sent == DbConnection::Sent::Waited;
    return true;
}

void StoreTransaction::rollback()
{
    if (m_done)
        return;
    m_done = true;
    // The caller has shown the failure already: this only restores the data. A savepoint the
    // engine or a lost session ended already has nothing left to undo.
    m_db->rollbackSavepoint(m_name);
}
