#pragma once

// The store's posting pattern, reduced to its statements: pending rows appended to Meal,
// then charged to History and deleted inside one named transaction.

#include "store/DbConnection.h"

#include <QDeadlineTimer>
#include <QString>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace Posting {

// Appends count pending lunch rows of one kind ("L" plus the station digit).
inline bool appendPending(DbConnection& c, const QString& kind, int first, int count)
{
    for (int i = first; i < first + count; ++i) {
        if (!c.execute(QStringLiteral("INSERT INTO Meal (MealAmt, MealID, MealName, MealTrans, "
                                      "MealDate, TransNumber, MealType) VALUES ('Meal', ?, ?, 1, "
                                      "'2026-12-17 11:30:00', ?, ?)"),
                       {QString::number(1000 + i), QStringLiteral("Student %1").arg(i), i, kind}))
            return false;
    }
    return true;
}

// Posts every pending row of a kind, writing marker into History.Trans. With stopAfter set
// it stops after that many rows, leaving the transaction open.
inline bool post(DbConnection& c, const QString& kind, const QString& marker, int stopAfter = -1)
{
    if (!c.begin(QStringLiteral("Begin Transaction PostMeal")))
        return false;
    const auto rows = c.select(
        QStringLiteral("Select rowid, MealID, TransNumber from Meal where MealType = ?"), {kind});
    if (!rows)
        return false;
    int done = 0;
    for (const auto& row : rows->rows()) {
        if (done == stopAfter)
            return true;
        if (!c.execute(QStringLiteral("INSERT INTO History (Amount, HistoryID, Trans, "
                                      "TransNumber) VALUES ('-2.50', ?, ?, ?)"),
                       {row[1].toString().toLongLong(), marker, row[2]}) ||
            !c.execute(QStringLiteral("DELETE FROM Meal WHERE rowid = ?"), {row[0]}))
            return false;
        ++done;
    }
    return c.commit(QStringLiteral("End Transaction PostMeal"));
}

inline qint64 count(DbConnection& c, const QString& sql, const QVariantList& params = {})
{
    const auto rows = c.select(sql, params);
    return rows ? rows->field(0).toLongLong() : -1;
}

// How a station posts: each statement waited for, or the three before the COMMIT sent ahead;
// and whether a lost connection (or a full disk) stops it, or it goes on as the register does:
// a posting whose answer was lost is looked for once the server answers, and posted again only
// if it is not there.
struct Way {
    bool sendAhead = false;
    bool throughLosses = false;
    int pauseMs = 20;
    int most = 3000; // postings, after which it stops by itself
};

// A station that posts one small transaction after another (a history row and its account's
// balance) on a thread of its own while a test attacks the server, and counts what the server
// acknowledged. Bounded: it stops by itself after a while (a minute, posted the first way).
class Station {
public:
    Station(std::unique_ptr<DbConnection> connection, int number, Way way = {})
        : m_c(std::move(connection)), m_number(number), m_way(way)
    {}
    ~Station() { stop(); }

    void start()
    {
        m_c->execute(QStringLiteral("INSERT INTO Students (ID, First, Last, Balance, Status) "
                                    "VALUES (?, 'Station', 'Test', 0, 'P')"),
                     {id()});
        m_thread = std::thread([this] {
            for (int i = 0; i < m_way.most && !m_stop && m_failure.isEmpty();) {
                if (post(i)) {
                    ++i;
                    ++m_committed;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(m_way.pauseMs));
            }
        });
    }

    // Stops posting; the first failure, empty when there was none.
    QString stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_failure;
    }

    int committed() const { return m_committed; }
    // Postings whose answer was lost, so that they were looked for.
    int unknown() const { return m_unknown; }
    DbConnection& connection() { return *m_c; }

    // Every acknowledged posting is there once, the balance to the cent, nothing more.
    ::testing::AssertionResult allThere(DbConnection& check) const
    {
        const qint64 rows = count(check,
                                  QStringLiteral("Select count(DISTINCT TransNumber) from "
                                                 "History where Trans = ?"),
                                  {kind()});
        const qint64 all =
            count(check, QStringLiteral("Select count(*) from History where Trans = ?"), {kind()});
        const auto balance =
            check.select(QStringLiteral("Select Balance from Students where ID = ?"), {id()});
        const qint64 cents = balance ? qRound64(balance->field(0).toDouble() * 100) : 1;
        if (rows == m_committed && all == m_committed && -cents == 250 * m_committed)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "station " << m_number << ": " << m_committed << " acknowledged, " << all
               << " rows (" << rows << " distinct), balance " << cents << " cents";
    }

private:
    // Posts entry i; true once it is stored (now, or found stored after a lost answer).
    bool post(int i)
    {
        const QString statements[] = {
            QStringLiteral("BEGIN"),
            QStringLiteral("INSERT INTO History (Amount, HistoryID, Trans, TransNumber) VALUES "
                           "('-2.50', ?, ?, ?)"),
            QStringLiteral("UPDATE Students SET Balance = Balance - 2.5 WHERE ID = ?")};
        const QVariantList values[] = {{}, {id(), kind(), i}, {id()}};
        bool ok = true;
        for (int s = 0; s < 3 && ok; ++s) {
            if (m_way.sendAhead)
                m_c->send(statements[s], values[s]);
            else
                ok = m_c->execute(statements[s], values[s]);
        }
        if (ok && m_c->commit())
            return true;
        const DbConnection::Lost lost = m_c->lost();
        // Another station's writing held the posting up past the station's wait, or a full
        // disk refused it: nothing of it was done, and it is tried again.
        if (lost == DbConnection::Lost::Busy ||
            (m_way.throughLosses && lost == DbConnection::Lost::No &&
             (m_c->errorCode() & 0xff) == kDiskFull)) {
            if (m_c->inTransaction())
                m_c->rollback();
            return false;
        }
        if (!m_way.throughLosses || lost == DbConnection::Lost::No) {
            m_failure = m_c->errorMessage();
            return false;
        }
        // A transaction the server rolled back is ended before the next one.
        if (lost == DbConnection::Lost::NotDone) {
            m_c->rollback();
            return false;
        }
        ++m_unknown;
        // Settled even when the station is being stopped, or it would not know what it has.
        for (const QDeadlineTimer patience(kSettleMs); !patience.hasExpired();) {
            // Looked for under the write lock, which a commit still being stored holds: no
            // view of the data from before it can hide it.
            std::unique_ptr<RecordSet> found;
            if (m_c->begin(QStringLiteral("BEGIN IMMEDIATE"))) {
                found = m_c->select(QStringLiteral("Select count(*) from History where "
                                                   "Trans = ? and TransNumber = ?"),
                                    {kind(), i});
                m_c->rollback();
            } else if (m_c->inTransaction()) {
                m_c->rollback();
            }
            if (found)
                return found->field(0).toLongLong() == 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        m_failure = QStringLiteral("posting %1 could not be looked for").arg(i);
        return false;
    }

    static constexpr int kSettleMs = 30000;
    static constexpr qint64 kDiskFull = 13; // SQLite's code, in the low byte of its forms

    int id() const { return 900 + m_number; }
    QString kind() const { return QStringLiteral("S%1").arg(m_number); }

    std::unique_ptr<DbConnection> m_c;
    int m_number;
    Way m_way;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_committed{0};
    std::atomic<int> m_unknown{0};
    QString m_failure;
};

} // namespace Posting
