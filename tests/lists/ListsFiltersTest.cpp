// The List Wizard's row filters and family balances: the Remove menu, Remove Selected,
// My School, Reset and Family Bal change the list and never the store.

#include "ListsFixture.h"

#include "common/Progress.h"
#include "common/Windows.h"

#include <QBuffer>

namespace {

class ListsFiltersTest : public ListsFixture {
protected:
    void SetUp() override
    {
        ListsFixture::SetUp();
        // Track 2 is named like a balance row; track 3 has no name.
        app().Tracks[1] = QStringLiteral("East");
        app().Tracks[2] = QStringLiteral("Balance>=0");
    }

    Lists& allStudents()
    {
        Lists& w = open();
        choose(w.BtnStudentSearch, QStringLiteral("Show All Students"));
        return w;
    }
};

// All students: 100 F 12.50 track 1 e-mail; 10 R .00 track 2; 9 R2 -.50 track 2;
// 101 P1 -5.01 track 3 two addresses; 102 "f" -5.00 track 1 "none".
TEST_F(ListsFiltersTest, RemoveMenuRowsActByTextOrByPlace)
{
    const struct {
        qint64 position;
        QStringList kept;
    } cases[] = {
        {0, {"10", "9", "101"}},               // "Free Accounts" takes "f" too
        {1, {"100", "9", "101", "102"}},       // "Reduced" keeps "R2"
        {2, {"100", "10", "101", "102"}},      // "Reduced 2"
        {3, {"100", "10", "9", "102"}},        // "Pay 1"
        {6, {"100", "10", "9", "101", "102"}}, // "Adult Account": none
        {8, {"100", "10", "9", "101", "102"}}, // "Balance>=20"
        {10, {"10", "9", "101", "102"}},       // "Balance>=5"
        {11, {"9", "101", "102"}},             // "Balance>=0": .00 goes
        {12, {"101"}},                         // "Balance>=-5": -5.00 goes, -5.01 stays
        {14, {}},                              // "Balance>=-20"
        {16, {"10", "9", "102"}},              // with e-mail: two addresses count once
        {17, {"100", "101"}},                  // without e-mail: "none" has no "@"
        {19, {"10", "9", "101"}},              // track 1
        {20, {"101", "102"}},                  // track 2, named "Balance>=0": both act
        {21, {"100", "10", "9", "102"}},       // track 3, an empty name
        {24, {"100", "10", "9", "101", "102"}},
    };
    Lists& w = allStudents();
    EXPECT_EQ(w.BtnRemove->RowCount(), 25);
    EXPECT_TRUE(w.BtnRemove->IsSeparator(7));
    EXPECT_EQ(w.BtnRemove->RowText(19), QStringLiteral("East"));
    for (const auto& c : cases) {
        choose(w.BtnStudentSearch, QStringLiteral("Show All Students"));
        w.BtnRemove->Choose(c.position);
        EXPECT_EQ(ids(w), c.kept) << c.position;
        EXPECT_EQ(w.BtnRemove->Caption(), QStringLiteral("Remove"));
        EXPECT_EQ(w.SearchDisplayed->text(),
                  QStringLiteral("Records on List: %1").arg(c.kept.size()))
            << c.position;
    }
    // The rows that stay keep their cells and order; the labels stay.
    EXPECT_EQ(w.Display->text(), QStringLiteral("All Students"));
    // An empty list stays empty and is counted.
    w.BevelButton2->click();
    w.BtnRemove->Choose(0);
    EXPECT_EQ(w.SearchDisplayed->text(), QStringLiteral("Records on List: 0"));

    prompts->onMessage(QStringLiteral("Unable to remove rows"));
    w.RemoveBalance(QStringLiteral(">=3"));
}

TEST_F(ListsFiltersTest, RemoveSelectedMySchoolAndReset)
{
    app().ActLike = 2;
    Lists& w = allStudents();
    w.STable->clearSelection();
    w.BevelButton3->click();
    EXPECT_EQ(ids(w).size(), 5);
    w.STable->setRowSelected(1, true);
    w.STable->setRowSelected(3, true);
    w.BevelButton3->click();
    EXPECT_EQ(ids(w), QStringList({"100", "9", "102"}));
    EXPECT_EQ(w.SearchDisplayed->text(), QStringLiteral("Records on List: 3"));

    choose(w.BtnStudentSearch, QStringLiteral("Show All Students"));
    w.BtnMySchool->click();
    EXPECT_EQ(ids(w), QStringList({"10", "9"}));
    EXPECT_EQ(w.SearchDisplayed->text(), QStringLiteral("Records on List: 2"));
    choose(w.BtnFamilySearch, QStringLiteral("Show All Families"));
    w.BtnMySchool->click(); // families have no track
    EXPECT_EQ(ids(w), QStringList());

    choose(w.BtnStudentSearch, QStringLiteral("Show Designated Students"));
    w.BevelButton2->click();
    EXPECT_EQ(w.STable->ListCount(), 0);
    EXPECT_EQ(w.BtnStudentSearch->Caption(), QStringLiteral("Select Student Search"));
    EXPECT_EQ(w.BtnFamilySearch->Caption(), QStringLiteral("Select Family Search"));
    EXPECT_EQ(w.Display->text(), QString());
    EXPECT_EQ(w.SearchType->text(), QStringLiteral("Students"));
    EXPECT_EQ(w.SearchDisplayed->text(), QStringLiteral("Records on List: 0"));
}

TEST_F(ListsFiltersTest, FamilyBalanceForEveryListedFamilyMember)
{
    Lists& w = allStudents();
    // A family row among the students (as the custom search may add): its number, 10, is
    // also Baker's student ID, whose family owes 12.50.
    w.STable->AddRow(
        {"10", "Adams", "Al", ".00", "", "P2", "", "", "", "", "", "", "", "", "F", "", "", ""});
    w.STable->setListIndex(2);
    // The walk leaves the last listed student's picture as the current one.
    const auto photo = [](int width) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImage(width, 2, QImage::Format_RGB32).save(&buffer, "PNG");
        return bytes;
    };
    ASSERT_TRUE(store().AddImage(QStringLiteral("101"), photo(5)));
    ASSERT_TRUE(store().AddImage(QStringLiteral("102"), photo(3)));
    for (int run = 0; run < 2; ++run) {
        app().pict = QImage();
        w.BtnAddFamilyBalance->click();
        EXPECT_EQ(app().pict.size(), QSize(3, 2));
        EXPECT_EQ(column(w, 3),
                  QStringList({"12.50", "-12.50", "-12.50", "20.00", "-5.00", ".00"}));
    }
    EXPECT_EQ(ids(w), QStringList({"100", "10", "9", "101", "102", "10"}));
    EXPECT_TRUE(w.STable->RowSelected(2));
    EXPECT_EQ(w.SearchDisplayed->text(), QStringLiteral("Records on List: 6"));
    EXPECT_EQ(Windows::find<Progress>(), nullptr);
}

// The walk leaves App as loading each listed student, then its family, in turn would: the last
// listed student that exists, the last family found, and App.FamID as the last row left it.
TEST_F(ListsFiltersTest, FamilyBalanceLeavesTheLastLoadedAccountsCurrent)
{
    // 103 belongs to a family that is not on file; 555 is no student.
    exec(QStringLiteral("Insert into Students (ID, Last, Balance, FamilyID) values "
                        "(103, 'Ford', -1, 99)"));
    const struct {
        QStringList rows; // "F…": a family row with that number
        QStringList balances;
        const char* id;
        const char* famID;
        const char* familyLast;
        int beeps;
    } cases[] = {
        {{"10", "101", "102"}, {"-12.50", "20.00", ".00"}, "102", "0", "Diaz", 0},
        {{"101", "10", "103"}, {"20.00", "-12.50", ".00"}, "103", "", "Baker", 2},
        {{"10", "555"}, {"-12.50", ".00"}, "10", "", "Baker", 2},
        {{"103", "9"}, {".00", "-12.50"}, "9", "7", "Baker", 2},
        {{"9", "101", "F10"}, {"-12.50", "20.00", ".00"}, "101", "8", "Diaz", 0},
        {{"101", "555", "F7"}, {"20.00", ".00", ".00"}, "101", "", "Diaz", 2},
    };
    Lists& w = open();
    for (const auto& c : cases) {
        w.BevelButton2->click();
        for (const QString& row : c.rows) {
            const bool family = row.startsWith(QLatin1Char('F'));
            w.STable->AddRow({family ? row.mid(1) : row, "", "", ".00", "", "", "", "", "", "", "",
                              "", "", "", family ? "F" : "S", "", "", ""});
        }
        app().ID = QStringLiteral("before");
        app().FamLast = QStringLiteral("before");
        prompts->beeps = 0;
        w.BtnAddFamilyBalance->click();
        const QString rows = c.rows.join(QLatin1Char(' '));
        EXPECT_EQ(column(w, 3), c.balances) << rows.toStdString();
        EXPECT_EQ(app().ID, QLatin1String(c.id)) << rows.toStdString();
        EXPECT_EQ(app().FamID, QLatin1String(c.famID)) << rows.toStdString();
        EXPECT_EQ(app().FamLast, QLatin1String(c.familyLast)) << rows.toStdString();
        EXPECT_EQ(prompts->beeps, c.beeps) << rows.toStdString();
    }
    // The other current-student properties are those of the student loaded last.
    EXPECT_EQ(app().Last, QStringLiteral("Diaz"));
    EXPECT_EQ(app().Balance, QStringLiteral("-5.01"));
    EXPECT_EQ(app().FamStudents, QStringLiteral("1:101:"));
}

// A list longer than one read of accounts: every row gets its own family's balance, in list
// order, whatever order the accounts are read in.
TEST_F(ListsFiltersTest, FamilyBalanceOverALongList)
{
    Lists& w = open();
    const QStringList ids = {"102", "9", "555", "101", "F7", "10", "100"};
    const QStringList balances = {".00", "-12.50", ".00", "20.00", ".00", "-12.50", ".00"};
    ListModel::Rows rows;
    QStringList expected;
    for (int row = 0; row < 4500; ++row) {
        const QString id = ids.at(row % ids.size());
        const bool family = id.startsWith(QLatin1Char('F'));
        rows.add({family ? id.mid(1) : id, "", "", ".00", "", "", "", "", "", "", "", "", "", "",
                  family ? "F" : "S", "", "", ""});
        expected << balances.at(row % balances.size());
    }
    w.STable->AddRows(std::move(rows));
    prompts->beeps = 0;
    w.BtnAddFamilyBalance->click();
    EXPECT_EQ(column(w, 3), expected);
    EXPECT_EQ(prompts->beeps, 2 * (4500 / 7 + 1)); // each row of 555
    EXPECT_EQ(app().ID, QStringLiteral("10"));
    EXPECT_EQ(app().FamLast, QStringLiteral("Baker"));
}

// A family read that fails ends the run: the store says so once, the walk stops there and the
// list keeps its own balances.
TEST_F(ListsFiltersTest, AFailedFamilyReadStopsTheWalk)
{
    Lists& w = allStudents();
    exec(QStringLiteral("Alter table Families rename to FamiliesGone"));
    prompts->onMessage();
    w.BtnAddFamilyBalance->click();
    ASSERT_EQ(prompts->messages.size(), 1);
    EXPECT_TRUE(prompts->messages.first().startsWith(
        QStringLiteral("Error happened in FamilyGet. Trying to access family number 7.")));
    EXPECT_EQ(prompts->quitCode, 1);
    EXPECT_EQ(column(w, 3), QStringList({"12.50", ".00", "-.50", "-5.01", "-5.00"}));
    EXPECT_EQ(Windows::find<Progress>(), nullptr);
}

TEST_F(ListsFiltersTest, SearchesAndFiltersLeaveTheDataFileAsItWas)
{
    const QStringList before = dump();
    Lists& w = open();
    for (MenuButton* menu : {w.BtnStudentSearch, w.BtnFamilySearch}) {
        for (qint64 row = 0; row < menu->RowCount(); ++row) {
            menu->Choose(row);
            w.BevelButton1->click();
            w.BtnAddFamilyBalance->click();
            w.STable->selectAll();
            w.BevelButton3->click();
        }
    }
    choose(w.BtnStudentSearch, QStringLiteral("Show All Students"));
    for (qint64 row = 0; row < w.BtnRemove->RowCount(); ++row)
        w.BtnRemove->Choose(row);
    w.BtnMySchool->click();
    w.BevelButton2->click();
    w.close();
    settle();
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(store().RBData->select(QStringLiteral("PRAGMA integrity_check"))->text(0),
              QStringLiteral("ok"));
}

} // namespace
