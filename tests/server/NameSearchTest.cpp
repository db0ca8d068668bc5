// A station's name search through the server ignores the case of every letter, as on a data
// file: the server's connections have the same folding function.

#include "StationFixture.h"

#include "support/LocaleScope.h"
#include "common/Collation.h"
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

// Each session sorts names in its station's language, as the station's lists in memory do,
// whatever language the server runs in; two stations of two languages at once.
TEST(ServerCollationTest, NamesSortInEachStationsLanguage)
{
    TestServer::Options options;
    options.locale = QStringLiteral("C.UTF-8");
    TestServer server(options);
    ASSERT_TRUE(server.start());
    const std::vector<QString> names = {QStringLiteral("Zorn"), QStringLiteral("\u00c5berg"),
                                        QStringLiteral("\u00d6stlund"),
                                        QStringLiteral("Andersson")};
    struct Case {
        const char* locale;
        QStringList order;
    };
    const Case cases[] = {
        {"sv_SE", {"Andersson", "Zorn", "\u00c5berg", "\u00d6stlund"}},
        {"en_US", {"\u00c5berg", "Andersson", "\u00d6stlund", "Zorn"}},
    };
    std::vector<std::unique_ptr<ServerClient>> stations;
    for (const Case& c : cases) {
        const LocaleScope language(c.locale);
        stations.push_back(server.client());
        // The station's own order, in memory.
        QStringList inMemory;
        for (const int row : Collation::order(names))
            inMemory << names[size_t(row)];
        EXPECT_EQ(inMemory, c.order) << c.locale;
    }
    for (int id = 0; id < int(names.size()); ++id)
        ASSERT_TRUE(stations.front()->execute(
            QStringLiteral("INSERT INTO Students (ID, Last) VALUES (?, ?)"),
            {100 + id, names[size_t(id)]}));
    for (size_t s = 0; s < stations.size(); ++s) {
        const auto rows = stations[s]->select(QStringLiteral(
            "SELECT Last FROM Students WHERE ID >= 100 ORDER BY Last COLLATE NAMES"));
        ASSERT_TRUE(rows) << stations[s]->errorMessage().toStdString();
        QStringList order;
        for (const auto& row : rows->rows())
            order << row.at(0).toString();
        EXPECT_EQ(order, cases[s].order) << cases[s].locale;
    }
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
