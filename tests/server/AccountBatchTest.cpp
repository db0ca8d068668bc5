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

    // Each form of batch: values, and the cells as UTF-8 (the same texts).
    for (const KVB::BatchForm form : {KVB::BatchForm::Values, KVB::BatchForm::Utf8}) {
        SCOPED_TRACE(form == KVB::BatchForm::Utf8 ? "UTF-8" : "values");
        const QStringList ids = {"102", "555", "0101", "101", "a\"b\\c\td", "Zo\u00EB\x01"};
        const auto students = store().StudentBatch(ids, {&App::Last, &App::FamID}, form);
        ASSERT_TRUE(students) << db.errorMessage().toStdString();
        const int last = students->columnOf(&App::Last);
        const int famID = students->columnOf(&App::FamID);
        const QStringList found = {"Evans", "", "Diaz", "Diaz", "", ""};
        for (qsizetype i = 0; i < ids.size(); ++i) {
            EXPECT_EQ(students->found(i), !found.at(i).isEmpty()) << ids.at(i).toStdString();
            EXPECT_EQ(students->text(i, last), found.at(i)) << ids.at(i).toStdString();
            if (form == KVB::BatchForm::Utf8) {
                EXPECT_EQ(students->utf8(i, last), found.at(i).toUtf8());
            }
        }
        EXPECT_EQ(students->text(3, famID), QStringLiteral("7"));

        const auto families = store().FamilyBatch({"99", "7"}, {&App::FamBalance}, form);
        ASSERT_TRUE(families);
        EXPECT_FALSE(families->found(0));
        const int balance = families->columnOf(&App::FamBalance);
        EXPECT_EQ(families->text(1, balance), QStringLiteral("-12.5"));
        if (form == KVB::BatchForm::Utf8) {
            EXPECT_EQ(families->utf8(1, balance), "-12.5");
        }
    }
    app().Event_Close();
}

// A list read through the server shows each cell as a list read from a file does: numbers and
// balances as their texts, a missing value as an empty cell, the lock row left out.
TEST_F(ServerAccountBatchTest, ListedAccountsShowTheirCellsAsOnAFile)
{
    TestServer server;
    ASSERT_NO_FATAL_FAILURE(openOn(server));
    DbConnection& db = *store().RBData;
    ASSERT_TRUE(db.execute(QStringLiteral(
        "INSERT INTO Students (ID, Last, First, Balance, Status, Teacher) VALUES "
        "(-1, 'Lock', '', 0, '', ''), (101, 'Ångström', 'Åsa', -12.5, 'F', NULL), "
        "(102, 'Lee', NULL, 3, 'P1', 'O''Neil')")))
        << db.errorMessage().toStdString();
    const auto found = store().ListAccounts(QStringLiteral("Students"),
                                            SqlQuery(QStringLiteral("1 = 1 order by ID")));
    ASSERT_TRUE(found) << db.errorMessage().toStdString();
    ASSERT_EQ(found->count(), 2);
    const auto row = [&found](size_t r) {
        QStringList cells;
        for (const int c : {0, 1, 2, 3, 4, 5, 14})
            cells << ListModel::handedOut(found->columns[size_t(c)][r]);
        return cells;
    };
    EXPECT_EQ(row(0), QStringList({"101", "Ångström", "Åsa", "-12.50", "", "F", "S"}));
    EXPECT_EQ(row(1), QStringList({"102", "Lee", "", "3.00", "O'Neil", "P1", "S"}));
    EXPECT_TRUE(found->columns[2][1].isNull());
    app().Event_Close();
}

} // namespace
