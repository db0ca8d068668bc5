// Two offices of a district post the same report at the same moment, each on a computer of its
// own: the money is posted once, by one of them, which says so; the other posts nothing, stores
// no summary row, prints nothing and says that nothing was posted.

#include "StationProcess.h"
#include "TestServer.h"

#include <QTemporaryDir>
#include <memory>

namespace {

QString valueOf(ServerClient& db, const QString& sql)
{
    const auto rows = db.select(sql);
    return rows && rows->rowCount() > 0 ? rows->text(0) : QStringLiteral("unreadable");
}

TEST(RunsAtOnceTest, TwoDepositRunsAtOncePostOnceAndTheOtherSaysNothingWasPosted)
{
    TestServer server;
    ASSERT_TRUE(server.start());
    auto db = server.client();
    for (const auto& [id, first] : {std::pair{1001, "Ann"}, {1003, "Cal"}})
        ASSERT_TRUE(db->execute(
            QStringLiteral("INSERT INTO Students (ID, First, Last, Balance, Deposit_Total, "
                           "Status, Extra) VALUES (?, ?, 'Lee', 20, 0, 'P1', '')"),
            {id, QString::fromLatin1(first)}));
    ASSERT_TRUE(db->execute(QStringLiteral("INSERT INTO Students (ID, Track) VALUES (-1, 0)")));
    for (const char* id : {"1001", "1003"})
        ASSERT_TRUE(db->execute(QStringLiteral("INSERT INTO Meal (MealID, MealTrans, MealType, "
                                               "MealAmt, MealName, MealDate, TransNumber) "
                                               "VALUES (?, 0, 'D', '5.00', 'Lee', "
                                               "'2026-03-16 08:00:00', 1)"),
                                {QString::fromLatin1(id)}));
    QTemporaryDir flags;
    const QString go = flags.filePath(QStringLiteral("go"));
    StationProcess first(server, QStringLiteral("deposit report"), go);
    StationProcess second(server, QStringLiteral("deposit report"), go);
    ASSERT_TRUE(first.ready());
    ASSERT_TRUE(second.ready());
    StationProcess::go(go);
    const QStringList said{first.finished(), second.finished()};
    ASSERT_FALSE(said[0].isEmpty());
    ASSERT_FALSE(said[1].isEmpty());

    // Posted once: each account credited once, one summary row, nothing left pending.
    EXPECT_EQ(valueOf(*db, QStringLiteral("SELECT group_concat(HistoryID || ':' || n) FROM "
                                          "(SELECT HistoryID, count(*) AS n FROM History GROUP "
                                          "BY HistoryID ORDER BY HistoryID)")),
              QStringLiteral("1001:1,1003:1"));
    EXPECT_EQ(valueOf(*db, QStringLiteral("SELECT group_concat(printf('%.2f', Balance)) FROM "
                                          "(SELECT Balance FROM Students WHERE ID > 0 ORDER BY "
                                          "ID)")),
              QStringLiteral("25.00,25.00"));
    EXPECT_EQ(valueOf(*db, QStringLiteral("SELECT count(*) FROM Summaries")), QStringLiteral("1"));
    EXPECT_EQ(valueOf(*db, QStringLiteral("SELECT count(*) FROM Meal")), QStringLiteral("0"));
    // One says it posted; the other that it posted nothing, and nothing more.
    const int winner = said[0].contains(u"The deposit report was posted successfully.") ? 0 : 1;
    const QString& won = said[size_t(winner)];
    const QString& lost = said[size_t(1 - winner)];
    EXPECT_TRUE(won.contains(u"The deposit report was posted successfully.")) << won.toStdString();
    EXPECT_TRUE(won.contains(u"Deposit report completed successfully")) << won.toStdString();
    EXPECT_TRUE(lost.contains(u"The pending entries no longer match this report"))
        << lost.toStdString();
    for (const char* never : {"posted successfully", "completed successfully", "no longer there"})
        EXPECT_FALSE(lost.contains(QLatin1String(never))) << never << ": " << lost.toStdString();
    EXPECT_FALSE(won.contains(u"no longer there")) << won.toStdString();
}

} // namespace
