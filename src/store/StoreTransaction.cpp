#include "store/StoreTransaction.h"

#include "store/DbConnection.h"

StoreTransaction::StoreTransaction(DbConnection* connection, const QString& name)
    : m_db(connection), m_name(name)
{
    m_begun = m_db && m_db->execute(QStringLiteral("SAVEPOINT ") + m_name);
    m_done = !m_begun;
}

StoreTransaction::~StoreTransaction()
{
    rollback();
}

bool StoreTransaction::commit()
{
    if (m_done)
        return false;
    // On failure the error stays on the connection for the caller's report; the rollback
    // follows when the guard goes.
    if (!m_db->execute(QStringLiteral("RELEASE ") + m_name))
        return false;
    m_done = true;
    return true;
}

void StoreTransaction::rollback()
{
    if (m_done)
        return;
    m_done = true;
    // The engine may have ended the whole transaction itself (a full disk): nothing is left
    // to undo then.
    if (!m_db->inTransaction())
        return;
    // The caller has shown the failure already; these two only restore the data.
    m_db->execute(QStringLiteral("ROLLBACK TO ") + m_name);
    m_db->execute(QStringLiteral("RELEASE ") + m_name);
}
