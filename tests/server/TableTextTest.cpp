// In multi-user mode a table goes to a text file and back through the server's connection:
// every value comes back as it was, and the rows as they stood are kept first.

#include "StationFixture.h"

#include <QDir>
#include <QFile>

namespace {

class ServerTableTextTest : public StationFixture {};

TEST_F(ServerTableTextTest, ATableComesBackExactlyThroughTheServer)
{
    TestServer server;
    ASSERT_NO_FATAL_FAILURE(openOn(server));

    // Escapes, NULL, empty text, a REAL whose usual text is not exact, and more rows than
    // one page of the paged read.
    DbConnection& db = *store().RBData;
    ASSERT_TRUE(db.execute(
        QStringLiteral("INSERT INTO History (Amount, HistoryID, Trans, "
                       "AlaCarte, TransNumber) VALUES (?, ?, ?, ?, ?)"),
        {QStringLiteral("tab\there\r\nnext\\N"), 7, QVariant(), QString(""), 0.1 + 0.2}));
    ASSERT_TRUE(db.execute(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                       "5200) INSERT INTO History (Amount, HistoryID) SELECT '1.00', i FROM n")));
    const QString typed = QStringLiteral(
        "SELECT group_concat(quote(Amount) || quote(HistoryID) || quote(Trans) || "
        "quote(AlaCarte) || quote(TransNumber), '|') FROM (SELECT * FROM History ORDER BY rowid)");
    const QString before = db.select(typed)->field(0).toString();

    const QString folder = documentsDir.filePath(QStringLiteral("out"));
    QDir().mkpath(folder);
    ASSERT_TRUE(store().BackupTablesToText(QStringLiteral("History"), folder));
    const QString file = QDir(folder).entryInfoList(QDir::Files).value(0).absoluteFilePath();
    QString kept;
    ASSERT_TRUE(store().RestoreTablesFromText(QStringLiteral("History"), file, true, nullptr,
                                              &kept) == KVB::Restored::Done);
    EXPECT_EQ(db.select(typed)->field(0).toString(), before);
    EXPECT_EQ(db.select(QStringLiteral("SELECT count(*) FROM History"))->field(0).toInt(), 5201);
    QFile copy(kept);
    QFile backup(file);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly) && backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), backup.readAll());
    EXPECT_FALSE(db.inTransaction());
    app().Event_Close();
}

} // namespace
