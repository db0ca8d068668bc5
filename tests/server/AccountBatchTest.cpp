// The accounts of a whole list read in one query through the server, matched as a single load
// matches its ID: by the number a text stands for; any other text matches none.

#include "StationFixture.h"

#include "store/KVB.h"

namespace {

class ServerAccountBatchTest : public StationFixture {};

TEST_F(ServerAccountBatchTest, BatchesMatchTheirIDsAsTheSingleLoadsDo)
{
    TestServer server;
    ASSERT_NO_FATAL_FAILURE(openOn(server));
    DbConnection& db = *store().RBData;
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO Students (ID, Last, FamilyID) VALUES "
                                          "(101, 'Diaz', 7), (102, 'Evans', 0)")))
        << db.errorMessage().toStdString();
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO Families (FamilyID, Last, Family_Amt) "
                                          "VALUES (7, 'Baker', -12.5)")));

    const QStringList ids = {"102", "555", "0101", "101", "a\"b\\c\td"};
    const auto students = store().StudentBatch(ids, {&App::Last, &App::FamID});
    ASSERT_TRUE(students) << db.errorMessage().toStdString();
    const int last = students->columnOf(&App::Last);
    const QStringList found = {"Evans", "", "Diaz", "Diaz", ""};
    for (qsizetype i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(students->found(i), !found.at(i).isEmpty()) << ids.at(i).toStdString();
        EXPECT_EQ(students->text(i, last), found.at(i)) << ids.at(i).toStdString();
    }
    EXPECT_EQ(students->text(3, students->columnOf(&App::FamID)), QStringLiteral("7"));

    const auto families = store().FamilyBatch({"99", "7"}, {&App::FamBalance});
    ASSERT_TRUE(families);
    EXPECT_FALSE(families->found(0));
    EXPECT_EQ(families->text(1, families->columnOf(&App::FamBalance)), QStringLiteral("-12.5"));
    app().Event_Close();
}

} // namespace
