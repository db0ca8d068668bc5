#pragma once

// What became of one operation of the store (an account deleted, a photo stored, money moved):
// one result, said once by whoever ends the operation, plain words first and the engine's
// words after. A failed statement's outcome is made by KVB::failure, at the statement.

#include "store/DbConnection.h"

#include <QString>

#include <utility>

class Outcome {
public:
    enum class Result {
        Done,
        NotDone,     // the connection was lost before anything of it was done
        PerhapsDone, // sent and never answered: it may or may not have been done
        Busy,        // another writer held the data for longer than the station waits
        DoneAlready, // another station did it first: nothing is left to do
        Refused,     // the store would not do it, for the reason given
        Failed,      // a statement failed: the reason holds the engine's words
    };

    Outcome() = default;
    static Outcome success() { return {}; }
    static Outcome alreadyDone() { return Outcome(Result::DoneAlready, QString()); }
    static Outcome refused(QString reason) { return Outcome(Result::Refused, std::move(reason)); }
    // A failed statement: what the connection says of it, with its report as the reason.
    // `failure` numbers the statement's failure on its connection (see KVB::failure).
    static Outcome failed(DbConnection::Lost lost, qint64 code, bool diskFull, QString report,
                          quint64 failure)
    {
        Outcome outcome(lost == DbConnection::Lost::Unknown   ? Result::PerhapsDone
                        : lost == DbConnection::Lost::NotDone ? Result::NotDone
                        : lost == DbConnection::Lost::Busy    ? Result::Busy
                                                              : Result::Failed,
                        std::move(report));
        outcome.m_lost = lost;
        outcome.m_code = code;
        outcome.m_diskFull = diskFull;
        outcome.m_failure = failure;
        return outcome;
    }

    Result result() const { return m_result; }
    // Whatever was asked is in the data now.
    bool done() const { return m_result == Result::Done || m_result == Result::DoneAlready; }
    explicit operator bool() const { return done(); }
    // The engine's words (the four-line report of the failed statement) or why it was refused.
    const QString& reason() const { return m_reason; }
    // How the connection to the server came into it (No: it did not).
    DbConnection::Lost lost() const { return m_lost; }
    qint64 code() const { return m_code; }
    bool diskFull() const { return m_diskFull; }
    // The engine refused a row because a row of the same key is there (SQLite's constraint
    // code, also in its extended forms).
    bool constraintFailed() const { return m_result == Result::Failed && (m_code & 0xff) == 19; }
    quint64 failure() const { return m_failure; }

private:
    Outcome(Result result, QString reason) : m_result(result), m_reason(std::move(reason)) {}

    Result m_result = Result::Done;
    QString m_reason;
    DbConnection::Lost m_lost = DbConnection::Lost::No;
    qint64 m_code = 0;
    bool m_diskFull = false;
    quint64 m_failure = 0;
};
