/*
 * Parses three SQLite formats byte by byte: a database's first page, a rollback journal and a
 * write-ahead log. The path overloads open the file and hand it to the device overloads, which
 * walk the records from the front and stop at the first one that does not check out, keeping what
 * was gathered before it. Journal records count as soon as they pass; log frames are held back
 * until a frame that ends their transaction arrives. Results carry page numbers with file offsets,
 * so page images other than page 1 are not kept in memory.
 */
#include "store/JournalFiles.h"

#include <QFile>

#include <algorithm>

namespace JournalFiles {

namespace {

// The explicit length keeps the closing zero byte in the comparison; without it the array would
// end at that zero, 15 bytes long.
const QByteArray kSqliteMagic("SQLite format 3\0", 16);
const QByteArray kJournalMagic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
constexpr quint32 kLogMagicLittle = 0x377f0682; // checksums of little-endian words
constexpr quint32 kLogMagicBig = 0x377f0683;    // checksums of big-endian words
constexpr quint32 kLogVersion = 3007000;
constexpr qsizetype kLogHeader = 32;
constexpr qsizetype kFrameHeader = 24;

quint32 littleEndian32(const QByteArray& bytes, qsizetype at)
{
    // The cast through quint8 matters where char is signed: byte 0xd9 would otherwise widen to
    // 0xffffffd9 and spoil the OR. Nothing checks the range here, so the caller must keep at + 4
    // within the array.
    const auto byte = [&](qsizetype i) { return quint32(quint8(bytes[at + i])); };
    return byte(3) << 24 | byte(2) << 16 | byte(1) << 8 | byte(0);
}

// The log's running checksum over whole pairs of words, continued from `sum`.
void addToSum(const QByteArray& bytes, bool bigWords, quint32 sum[2])
{
    for (qsizetype at = 0; at + 8 <= bytes.size(); at += 8) {
        const quint32 first = bigWords ? bigEndian32(bytes, at) : littleEndian32(bytes, at);
        const quint32 second =
            bigWords ? bigEndian32(bytes, at + 4) : littleEndian32(bytes, at + 4);
        // The order counts: the second sum takes in the first one already updated. From 0, 0 the
        // words 1 and 2 give 1 and then 2 + 1 = 3. Overflow wraps modulo 2^32, as the format
        // expects.
        sum[0] += first + sum[1];
        sum[1] += second + sum[0];
    }
}

} // namespace

bool isPageSize(quint32 size)
{
    // A power of two shares no bit with the number below it: 4096 & 4095 is 0, while 1000 & 999 is
    // 992.
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

quint32 bigEndian32(const QByteArray& bytes, qsizetype at)
{
    // Out of range reads as 0, which a caller cannot tell from a stored 0; the readers below check
    // the length of what they read first.
    if (at < 0 || at + 4 > bytes.size())
        return 0;
    const auto byte = [&](qsizetype i) { return quint32(quint8(bytes[at + i])); };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

// nullopt means the file could not be opened; a Header with `database` false means it opened but
// is shorter than 100 bytes or does not start as a database does.
std::optional<Header> readHeader(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    Header header;
    const QByteArray start = file.read(100);
    if (start.size() < 100 || !start.startsWith(kSqliteMagic))
        return header;
    header.database = true;
    const quint32 size = quint32(quint8(start[16])) << 8 | quint32(quint8(start[17]));
    // The field has two bytes and cannot hold 65536, so the format writes 1 for it; bytes 0x10
    // 0x00 give 4096.
    header.pageSize = size == 1 ? 65536 : size;
    header.counter = bigEndian32(start, 24);
    header.pages = bigEndian32(start, 28);
    // Offset 92 holds the change counter as it stood when the page count was written. If the two
    // differ, a writer that did not maintain the count has changed the file since.
    header.pagesValid = header.pages > 0 && bigEndian32(start, 92) == header.counter;
    header.wal = start[18] == 2 && start[19] == 2;
    if (isPageSize(header.pageSize) && file.seek(0))
        header.firstPage = file.read(header.pageSize);
    return header;
}

Journal readJournal(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return readJournal(file);
}

Journal readJournal(QIODevice& file)
{
    Journal journal;
    const qint64 size = file.size();
    qint64 at = 0;
    for (bool first = true;; first = false) {
        if (!file.seek(at))
            break;
        const QByteArray head = file.read(28);
        if (head.size() < 28 || !head.startsWith(kJournalMagic))
            break;
        // Header layout: record count at 8, nonce at 12, original page count at 16, sector size at
        // 20, page size at 24.
        const quint32 records = bigEndian32(head, 8);
        const quint32 nonce = bigEndian32(head, 12);
        const quint32 sector = bigEndian32(head, 20);
        const quint32 pageSize = bigEndian32(head, 24);
        // The first header fixes the page size and original page count for the whole journal; a
        // later segment with another page size ends the play.
        if (first) {
            if (!isPageSize(pageSize) || sector < 32 || sector > 65536 ||
                (sector & (sector - 1)) != 0)
                break;
            journal.valid = true;
            journal.pageSize = pageSize;
            journal.originalPages = bigEndian32(head, 16);
        } else if (pageSize != journal.pageSize) {
            break;
        }
        // A record is a 4-byte page number, the page image and a 4-byte checksum. The first one
        // starts a full sector after the header, which is padded to that length.
        const qint64 recordSize = 8 + qint64(journal.pageSize);
        qint64 record = at + sector;
        // A journal of a run without syncs says nothing of its count: its records run to its end.
        const qint64 count = records == 0xffffffff ? (size - record) / recordSize : qint64(records);
        bool whole = true;
        for (qint64 i = 0; i < count; ++i, record += recordSize) {
            if (record + recordSize > size || !file.seek(record)) {
                whole = false;
                break;
            }
            const QByteArray bytes = file.read(recordSize);
            if (bytes.size() < recordSize) {
                whole = false;
                break;
            }
            const quint32 page = bigEndian32(bytes, 0);
            quint32 check = nonce;
            // The checksum samples every 200th byte down from the page's end: for 1024-byte pages,
            // offsets 824, 624, 424, 224 and 24 are added to the nonce. The 4 skips the page
            // number.
            for (qint64 b = qint64(journal.pageSize) - 200; b > 0; b -= 200)
                check += quint8(bytes[4 + b]);
            if (page == 0 || check != bigEndian32(bytes, 4 + journal.pageSize)) {
                whole = false;
                break;
            }
            ++journal.records;
            journal.images.push_back({page, record + 4});
            if (page == 1 && !journal.firstPage)
                journal.firstPage = bytes.mid(4, journal.pageSize);
        }
        if (!whole || records == 0xffffffff)
            break;
        // The next header starts on a sector boundary. With 512-byte sectors, 1024-byte pages and
        // 3 records from offset 0, the records end at 512 + 3 * 1032 = 3608, and the next header
        // is looked for at 4096.
        at = (record + sector - 1) / sector * sector;
    }
    return journal;
}

Log readLog(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return readLog(file);
}

// Reads on from where the device stands, without seeking, so it must be handed over at the log's
// start.
Log readLog(QIODevice& file)
{
    Log log;
    const QByteArray head = file.read(kLogHeader);
    if (head.size() < kLogHeader)
        return log;
    const quint32 magic = bigEndian32(head, 0);
    const quint32 pageSize = bigEndian32(head, 8);
    if ((magic != kLogMagicLittle && magic != kLogMagicBig) ||
        bigEndian32(head, 4) != kLogVersion || !isPageSize(pageSize))
        return log;
    const bool bigWords = magic == kLogMagicBig;
    quint32 sum[2] = {0, 0};
    // The header's checksum covers its first 24 bytes. `sum` is then carried on through the
    // frames, so each frame's checksum also depends on all those before it.
    addToSum(head.left(24), bigWords, sum);
    if (sum[0] != bigEndian32(head, 24) || sum[1] != bigEndian32(head, 28))
        return log;
    log.valid = true;
    log.pageSize = pageSize;
    log.checkpoint = bigEndian32(head, 12);
    const QByteArray salts = head.mid(16, 8);

    // Frames are taken up to the last one that ends a transaction: the frames after it belong
    // to a transaction that never ended, and SQLite leaves them out.
    std::vector<QByteArray> firstPages;
    std::vector<PageAt> written;
    qint64 frames = 0;
    for (;;) {
        const qint64 at = file.pos();
        const QByteArray frame = file.read(kFrameHeader + pageSize);
        if (frame.size() < kFrameHeader + qsizetype(pageSize))
            break;
        const quint32 page = bigEndian32(frame, 0);
        // SQLite restarts a log by overwriting it from the front with new salts, so other salts
        // mark frames left over from an earlier round.
        if (page == 0 || frame.mid(8, 8) != salts)
            break;
        // Only the page number and commit size of the frame header are summed, then the page; the
        // salts and the checksum itself are left out.
        addToSum(frame.left(8), bigWords, sum);
        addToSum(frame.mid(kFrameHeader), bigWords, sum);
        if (sum[0] != bigEndian32(frame, 16) || sum[1] != bigEndian32(frame, 20))
            break;
        ++frames;
        written.push_back({page, at + kFrameHeader});
        if (page == 1)
            firstPages.push_back(frame.mid(kFrameHeader));
        // A nonzero commit size ends a transaction and releases what was held back. If frame 3
        // commits and frames 4 and 5 do not, `frames` stays 3 and the images of 4 and 5 are
        // dropped.
        if (const quint32 commitSize = bigEndian32(frame, 4); commitSize != 0) {
            log.frames = frames;
            log.commitSizes.push_back(commitSize);
            log.firstPages.insert(log.firstPages.end(), firstPages.begin(), firstPages.end());
            firstPages.clear();
            log.latest.insert(log.latest.end(), written.begin(), written.end());
            written.clear();
        }
    }
    // The last image of each page wins; pages past the last transaction's size are cut off.
    const quint32 size = log.commitSizes.empty() ? 0 : log.commitSizes.back();
    // The sort must be stable: images of one page stay in the order written, so the replacement
    // below ends with the newest. Pages 5, 2, 3, 2 with a final size of 3 leave the second image
    // of 2, then 3.
    std::stable_sort(log.latest.begin(), log.latest.end(),
                     [](const PageAt& a, const PageAt& b) { return a.page < b.page; });
    std::vector<PageAt> last;
    for (const PageAt& image : log.latest) {
        if (image.page > size)
            continue;
        if (!last.empty() && last.back().page == image.page)
            last.back() = image;
        else
            last.push_back(image);
    }
    log.latest = std::move(last);
    return log;
}

} // namespace JournalFiles
