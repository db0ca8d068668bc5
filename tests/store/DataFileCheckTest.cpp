// The look at a data file in write-ahead-log mode (a server's file copied in): its log is read
// with it only when it belongs to it.

#include "support/PlatewellTest.h"

#include "store/DataFileCheck.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace {

class DataFileCheckTest : public PlatewellTest {
protected:
    // A data file in write-ahead-log mode holding one student of this ID.
    std::unique_ptr<SqliteConnection> walFile(const QString& name, int id)
    {
        createDataFile(name);
        auto db = connectTo(name);
        EXPECT_TRUE(db->select(QStringLiteral("PRAGMA journal_mode = WAL")));
        EXPECT_TRUE(db->execute(QStringLiteral("INSERT INTO Students (ID, Last) VALUES (?, ?)"),
                                {id, QStringLiteral("Lee")}));
        return db;
    }
    qint64 studentsOf(const QString& name, int id)
    {
        const auto rows = connectTo(name)->select(
            QStringLiteral("SELECT count(*) FROM Students WHERE ID = ?"), {id});
        return rows ? rows->field(0).toLongLong() : -1;
    }
};

TEST_F(DataFileCheckTest, ALogIsReadWithTheFileOnlyWhenItBelongsToIt)
{
    // Last night's copy, whole in its file.
    walFile(QStringLiteral("backup.kvb"), 1).reset();
    ASSERT_FALSE(QFileInfo::exists(programFile(QStringLiteral("backup.kvb-wal"))));

    // Today's file, its latest changes still in its log, as a stopped server leaves it.
    auto today = walFile(QStringLiteral("today.kvb"), 1);
    ASSERT_TRUE(today->select(QStringLiteral("PRAGMA wal_autocheckpoint = 0")));
    ASSERT_TRUE(
        today->execute(QStringLiteral("INSERT INTO Students (ID, Last) VALUES (2, 'Fox')")));
    const QString data = programFile(QStringLiteral("QZD2011.kvb"));
    ASSERT_TRUE(QFile::copy(programFile(QStringLiteral("today.kvb")), data));
    ASSERT_TRUE(
        QFile::copy(programFile(QStringLiteral("today.kvb-wal")), data + QStringLiteral("-wal")));
    ASSERT_TRUE(QFile::copy(data + QStringLiteral("-wal"), programFile(QStringLiteral("old-wal"))));
    today.reset();

    // Its own log: read with it, and left to be played.
    DataFileCheck::Result found = DataFileCheck::inspect(data);
    EXPECT_EQ(found.kind, DataFileCheck::Kind::Sound) << found.detail.toStdString();
    EXPECT_TRUE(found.setAsideFrom.isEmpty());
    EXPECT_EQ(studentsOf(QStringLiteral("QZD2011.kvb"), 2), 1);

    // The backup copied in over it a while later, the log still beside it: not played.
    ASSERT_TRUE(QFile::remove(data));
    QFile::remove(data + QStringLiteral("-shm"));
    QFile::remove(data + QStringLiteral("-wal"));
    ASSERT_TRUE(QFile::copy(programFile(QStringLiteral("backup.kvb")), data));
    ASSERT_TRUE(QFile::copy(programFile(QStringLiteral("old-wal")), data + QStringLiteral("-wal")));
    {
        QFile log(data + QStringLiteral("-wal"));
        ASSERT_TRUE(log.open(QIODevice::ReadWrite));
        ASSERT_TRUE(log.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                    QFileDevice::FileModificationTime));
    }
    found = DataFileCheck::inspect(data);
    EXPECT_EQ(found.kind, DataFileCheck::Kind::Sound) << found.detail.toStdString();
    EXPECT_EQ(found.setAsideFrom, data + QStringLiteral("-wal"));
    EXPECT_TRUE(found.setAsideTo.startsWith(data + QStringLiteral("-wal-not-played-")));
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("-wal")));
    EXPECT_EQ(studentsOf(QStringLiteral("QZD2011.kvb"), 2), 0);
    EXPECT_EQ(studentsOf(QStringLiteral("QZD2011.kvb"), 1), 1);
}

} // namespace
