// A station's name search through the server ignores the case of every letter, as on a data
// file: the server's connections have the same folding function.

#include "StationFixture.h"

#include "store/CaseFold.h"
#include "store/KVB.h"
#include "store/RecordSet.h"

namespace {

class ServerNameSearchTest : public StationFixture {
protected:
    // The IDs of the students whose last name begins with the text, in the search's order.
    QStringList found(const QString& text)
    {
        QStringList ids;
        const auto rows = store().FindStudents({text});
        if (!rows)
            return QStringList{QStringLiteral("(failed)")};
        for (const auto& row : rows->rows())
            ids << row.at(1).toString();
        return ids;
    }
};

TEST_F(ServerNameSearchTest, AccentedLettersMatchInEitherCase)
{
    TestServer server;
    ASSERT_NO_FATAL_FAILURE(openOn(server));
    DbConnection& db = *store().RBData;
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO Students (ID, Last, First) VALUES "
                                          "(101, 'Ångström', 'Åsa'), (102, 'Angus', 'Al')")));
    const auto rows =
        db.select(QStringLiteral("SELECT ID FROM Students WHERE ") + CaseFold::like(u"Last"),
                  {KVB::LikePrefix(QStringLiteral("ång"))});
    ASSERT_TRUE(rows) << db.errorMessage().toStdString();
    ASSERT_EQ(rows->rowCount(), 1);
    EXPECT_EQ(rows->field(0).toLongLong(), 101);
    app().Event_Close();
}

// The type-ahead's names kept in memory: through the server, another station's writes and the
// station's own are seen at the next key.
TEST_F(ServerNameSearchTest, TypeAheadSeesEveryStationsChanges)
{
    TestServer server;
    ASSERT_NO_FATAL_FAILURE(openOn(server));
    DbConnection& db = *store().RBData;
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO Students (ID, Last, First) VALUES "
                                          "(101, 'Ångström', 'Åsa'), (102, 'Angus', 'Al')")));
    EXPECT_EQ(found(QStringLiteral("ång")), QStringList{"101"});
    const auto other = server.client();
    ASSERT_TRUE(other->execute(QStringLiteral("UPDATE Students SET Last = 'Ång' WHERE ID = 102")));
    EXPECT_EQ(found(QStringLiteral("ång")), (QStringList{"102", "101"}));
    ASSERT_TRUE(db.execute(QStringLiteral("DELETE FROM Students WHERE ID = 101")));
    EXPECT_EQ(found(QStringLiteral("ång")), QStringList{"102"});
    // The station's own writes: one that changes no name, then a rename.
    ASSERT_TRUE(db.execute(QStringLiteral("UPDATE Students SET Balance = 3 WHERE ID = 102")));
    EXPECT_EQ(found(QStringLiteral("ång")), QStringList{"102"});
    ASSERT_TRUE(db.execute(QStringLiteral("UPDATE Students SET Last = 'Berg' WHERE ID = 102")));
    EXPECT_EQ(found(QStringLiteral("ång")), QStringList());
    app().Event_Close();
}

// What the type-ahead sets up for itself lives in the station's session on the server: the
// first search after the server restarted, which itself finds the new session, finds the
// names, and the station's own writes are seen as before.
TEST_F(ServerNameSearchTest, TheFirstSearchAfterARestartFindsTheNamesAndFollowsOwnWrites)
{
    TestServer server;
    ASSERT_NO_FATAL_FAILURE(openOn(server));
    DbConnection& db = *store().RBData;
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO Students (ID, Last, First) VALUES "
                                          "(101, 'Adams', 'Ann'), (102, 'Abel', 'Al')")));
    EXPECT_EQ(found(QStringLiteral("a")), (QStringList{"102", "101"}));
    server.kill();
    ASSERT_TRUE(server.start());
    // No box: the scripted responder fails the test on any.
    EXPECT_EQ(found(QStringLiteral("ad")), QStringList{"101"});
    ASSERT_TRUE(db.execute(QStringLiteral("UPDATE Students SET Last = 'Adler' WHERE ID = 102")));
    EXPECT_EQ(found(QStringLiteral("ad")), (QStringList{"101", "102"}));
    app().Event_Close();
}

} // namespace
