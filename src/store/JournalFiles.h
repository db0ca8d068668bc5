#pragma once

// What a rollback journal or a write-ahead log beside a database file holds, read as SQLite
// reads it when it plays it: only what SQLite would write back counts. Nothing here trusts a
// count or a size the file gives; every record is checked before it is taken.

#include <QByteArray>
#include <QString>

class QIODevice;

#include <optional>
#include <vector>

namespace JournalFiles {

quint32 bigEndian32(const QByteArray& bytes, qsizetype at);
bool isPageSize(quint32 size);

// Where a page's image lies in a journal or log: the page's number and the image's offset.
struct PageAt {
    quint32 page = 0;
    qint64 offset = 0;
};

// What the first page of a database file says of it.
struct Header {
    bool database = false;
    quint32 pageSize = 0;
    quint32 counter = 0; // the change counter: one on at every commit in rollback mode
    quint32 pages = 0;   // the size it gives itself, when that is valid
    bool pagesValid = false;
    bool wal = false; // kept in write-ahead-log mode
    QByteArray firstPage;
};
std::optional<Header> readHeader(const QString& path);

// A rollback journal as SQLite plays it: segment by segment, each record's checksum taken
// with the journal's nonce, the play ending at the first record that fails.
struct Journal {
    bool valid = false; // a header SQLite plays from; without one it plays nothing
    quint32 pageSize = 0;
    quint32 originalPages = 0; // the size the file had; playing cuts the file back to it
    qint64 records = 0;        // the records that would be written back
    // The file's first page as it was before the change, when the journal holds it.
    std::optional<QByteArray> firstPage;
    // Every record, in the order they would be written back.
    std::vector<PageAt> images;
};
Journal readJournal(QIODevice& device);
Journal readJournal(const QString& path);

// A write-ahead log as SQLite reads it when it recovers it: the frames whose salts are the
// header's and whose running checksums hold, up to the last frame that ends a transaction.
struct Log {
    bool valid = false; // a header SQLite reads frames from; without one it takes nothing
    quint32 pageSize = 0;
    quint32 checkpoint = 0; // the header's checkpoint sequence
    qint64 frames = 0;      // the frames SQLite would take
    // The images of the file's first page among them, in the order they were written.
    std::vector<QByteArray> firstPages;
    // The size in pages that each transaction among them left the file.
    std::vector<quint32> commitSizes;
    // Each page's last image among them: what reading the log would give.
    std::vector<PageAt> latest;
};
Log readLog(QIODevice& device);
Log readLog(const QString& path);

} // namespace JournalFiles
