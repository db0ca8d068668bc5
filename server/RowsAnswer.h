#pragma once

// The rows of a query a station asked for, made into the frame of their answer as the engine
// reads them, so that an answer is held only as the bytes it is sent as. The frame's memory is
// counted in the session's share (SessionMemory) for as long as it is held, and its size within
// what a station takes: a result past either fails alone.

#include "store/NetProtocol.h"
#include "store/SqliteConnection.h"

#include <optional>

class RowsAnswer : public SqliteConnection::RowReader {
public:
    // mostBytes: the largest frame a station takes.
    explicit RowsAnswer(qint64 mostBytes) : m_mostBytes(mostBytes) {}
    ~RowsAnswer() override;
    RowsAnswer(const RowsAnswer&) = delete;
    RowsAnswer& operator=(const RowsAnswer&) = delete;

    void heading(const QStringList& names, const QStringList& types) override;
    bool row(sqlite3_stmt* stmt) override;

    // Whether rows were read into a frame that is still to be sent.
    bool ready() const { return m_frame.has_value(); }
    // The whole frame, ending with the session's state; its memory stays counted until the
    // answer is dropped.
    QByteArray finish(qint64 changes, qint64 lastInsertRowId, bool inTransaction,
                      quint64 epoch);
    // Gives the frame and its memory back.
    void drop();

private:
    // Room for this many bytes in the frame, counted in the session's share first.
    bool makeRoom(qint64 bytes);

    qint64 m_mostBytes;
    std::optional<NetProtocol::ResultFrame> m_frame;
    NetProtocol::Headings m_headings; // of the statements the session answered
    qint64 m_counted = 0; // of the session's share
};
