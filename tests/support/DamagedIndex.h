#pragma once

// Damages the keys of an index as a bad sector or a stray write would: the keys of one of its
// leaf pages are changed in place, so the quick check still passes (every page is where it
// should be) and only the whole check, comparing the index with its table, finds rows missing.

#include "store/SqliteConnection.h"

#include <QFile>
#include <gtest/gtest.h>

namespace DamagedIndex {

inline quint32 bigEndian(const QByteArray& bytes, qsizetype at, int width)
{
    quint32 value = 0;
    for (int i = 0; i < width; ++i)
        value = value << 8 | quint8(bytes[at + i]);
    return value;
}

inline void damageKeys(const QString& path, const QString& index)
{
    qint64 root = 0;
    qint64 pageSize = 0;
    {
        SqliteConnection db;
        ASSERT_TRUE(db.open(path));
        const auto rows =
            db.select(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"), {index});
        ASSERT_TRUE(rows && rows->rowCount() == 1);
        root = rows->field(0).toLongLong();
        pageSize = db.select(QStringLiteral("PRAGMA page_size"))->field(0).toLongLong();
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Down the right-most children to a leaf.
    qint64 page = root;
    QByteArray bytes;
    for (;;) {
        ASSERT_TRUE(file.seek((page - 1) * pageSize));
        bytes = file.read(pageSize);
        ASSERT_EQ(bytes.size(), pageSize);
        if (quint8(bytes[0]) != 0x02)
            break;
        page = bigEndian(bytes, 8, 4);
    }
    ASSERT_EQ(quint8(bytes[0]), 0x0a) << "not an index leaf";
    const quint32 cells = bigEndian(bytes, 3, 2);
    ASSERT_GT(cells, 10u);
    // Each cell: its size, its record's header (size, two types), then the key's first byte.
    for (quint32 cell = 0; cell < cells; cell += 2) {
        const quint32 at = bigEndian(bytes, 8 + 2 * cell, 2);
        bytes[at + 4] = char(quint8(bytes[at + 4]) ^ 0x01);
    }
    ASSERT_TRUE(file.seek((page - 1) * pageSize));
    ASSERT_EQ(file.write(bytes), pageSize);
}

} // namespace DamagedIndex
