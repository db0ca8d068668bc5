#pragma once

// Writes that belong together: a transaction that is rolled back unless commit() is reached,
// so the failure path is the default. At the top it begins with the write lock taken
// ("BEGIN IMMEDIATE"); inside a transaction that a caller already holds it is a savepoint, so
// guards nest. While a transaction of its own is open, what the store tells a person is held
// and told once it has committed or rolled back: no box is read while the write lock is held.

#include "store/DbConnection.h"
#include "store/StoreNotices.h"

#include <QString>

#include <optional>

class StoreTransaction {
public:
    // Sent ahead, its start goes with the next statement waited for (the writes and the
    // commit of a few rows can then be one exchange with a server), which reports its failure.
    StoreTransaction(DbConnection* connection, const QString& name,
                     DbConnection::Sent sent = DbConnection::Sent::Waited);
    ~StoreTransaction();
    StoreTransaction(const StoreTransaction&) = delete;
    StoreTransaction& operator=(const StoreTransaction&) = delete;

    // False when it could not be begun; the connection holds the error.
    bool begun() const { return m_begun; }
    // Makes the writes permanent (or part of the caller's transaction); false on failure,
    // and the writes are rolled back when the guard goes. Sent ahead, the release goes with
    // the next statement waited for, whose answer says whether it was done: the guard stays
    // armed until released() says so.
    bool commit(DbConnection::Sent sent = DbConnection::Sent::Waited);
    // The release sent ahead was done.
    void released() { ended(); }
    // The start sent ahead was not taken (it, or a statement sent before it, was refused):
    // there is nothing to undo.
    void notTaken() { ended(); }
    // Undoes the writes now.
    void rollback();

private:
    // Nothing is left to undo: what was held is told.
    void ended();

    DbConnection* m_db;
    QString m_name;
    bool m_top = false; // a transaction of its own, not a savepoint of the caller's
    bool m_begun = false;
    bool m_done = false;
    std::optional<StoreNotices::Held> m_held; // while a transaction of its own is open
};
