/*
 * Writes each row SQLite delivers straight into a result frame, after measuring it and reserving
 * its memory in the session's share. heading() starts a frame, row() fills it through makeRoom(),
 * finish() takes the bytes out, and drop() gives the reserved memory back. The frame and the count
 * end separately: after finish() the frame is gone but m_counted stands until drop().
 */
#include "RowsAnswer.h"

#include "SessionMemory.h"

#include <sqlite3.h>

#include <algorithm>

using NetProtocol::ResultFrame;

namespace {
// The frame grows by half again each time it is full, as a vector grows; its first room
// serves every answer of a few rows.
constexpr qint64 kFirstRoom = 16 * 1024;
} // namespace

RowsAnswer::~RowsAnswer()
{
    drop();
}

void RowsAnswer::heading(const QStringList& names, const QStringList& types)
{
    // An answer already finished may still be counted; its share goes back before a new frame
    // starts.
    drop();
    m_frame.emplace(names, types, &m_headings);
}

bool RowsAnswer::makeRoom(qint64 bytes)
{
    if (bytes <= m_counted)
        return true;
    // With 16384 counted and 20000 needed, the room becomes 24576 and only the 8192 more are
    // reserved. The caller keeps bytes within m_mostBytes, or the cap would give less than was
    // asked.
    const qint64 room = std::min(std::max({bytes, m_counted * 3 / 2, kFirstRoom}), m_mostBytes);
    if (!SessionMemory::reserve(room - m_counted))
        return false;
    // Set before the frame allocates, so that if the allocation throws, drop() still releases what
    // was reserved.
    m_counted = room;
    m_frame->reserve(room);
    return true;
}

bool RowsAnswer::row(sqlite3_stmt* stmt)
{
    const int cells = sqlite3_column_count(stmt);
    // Its bytes on the wire, known before any is written.
    qint64 bytes = ResultFrame::kRowBytes;
    // This pass must measure each type as the second pass writes it, or the room made would not
    // fit the row.
    for (int c = 0; c < cells; ++c) {
        switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_NULL:
            bytes += ResultFrame::kNullBytes;
            break;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            bytes += ResultFrame::kNumberBytes;
            break;
        default:
            bytes += ResultFrame::kBytesBytes + sqlite3_column_bytes(stmt, c);
            break;
        }
    }
    const qint64 needed = m_frame->size() + bytes;
    if (needed > m_mostBytes) {
        failureCode = SQLITE_TOOBIG;
        failureMessage = QStringLiteral("the result is larger than the %1 MB that can be sent")
                             .arg(m_mostBytes / (1024 * 1024));
        drop();
        return false;
    }
    if (!makeRoom(needed)) {
        failureCode = SQLITE_NOMEM;
        failureMessage = QStringLiteral("out of memory");
        drop();
        return false;
    }
    m_frame->beginRow(cells);
    for (int c = 0; c < cells; ++c) {
        switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_NULL:
            m_frame->addNull();
            break;
        case SQLITE_INTEGER:
            m_frame->addInteger(sqlite3_column_int64(stmt, c));
            break;
        case SQLITE_FLOAT:
            m_frame->addReal(sqlite3_column_double(stmt, c));
            break;
        case SQLITE_TEXT:
            m_frame->addText(
                QByteArrayView(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                               sqlite3_column_bytes(stmt, c)));
            break;
        default:
            m_frame->addBlob(QByteArrayView(static_cast<const char*>(sqlite3_column_blob(stmt, c)),
                                            sqlite3_column_bytes(stmt, c)));
            break;
        }
    }
    return true;
}

QByteArray RowsAnswer::finish(qint64 changes, qint64 lastInsertRowId, bool inTransaction,
                              quint64 epoch)
{
    QByteArray bytes = m_frame->finish(changes, lastInsertRowId, inTransaction, epoch);
    m_frame.reset();
    return bytes;
}

void RowsAnswer::drop()
{
    m_frame.reset();
    // Zeroing the count makes a repeated drop(), such as the destructor's, release nothing twice.
    SessionMemory::release(std::exchange(m_counted, 0));
}
