// The List Wizard's searches: every built-in student and family search, the designated
// students, the classes of a family list, and the class and grade selections.

#include "ListsFixture.h"

#include "common/Progress.h"
#include "common/ProgressWindow.h"
#include "common/Windows.h"
#include "support/LocaleScope.h"

#include <QHeaderView>

namespace {

class ListsSearchesTest : public ListsFixture {};

struct Case {
    const char* text;
    QStringList ids;
};

TEST_F(ListsSearchesTest, StudentSearchesListTheirAccountsInNameOrder)
{
    const Case cases[] = {
        {"Show All Students", {"100", "10", "9", "101", "102"}},
        {"Show All Free Students", {"100"}}, // "f" is not "F" to the database
        {"Show All Reduced Students", {"10"}},
        {"Show All R2 Students", {"9"}},
        {"Show All Pay 1 Students", {"101"}},
        {"Show All Pay 2 Students", {}},
        {"Show All Adults", {}},
        {"Show All Delinquent Accounts", {"9", "101", "102"}},
        {"Show All Delinquent Accounts w/Email", {"101"}},
        {"Show Delinquent Accounts without Email", {"102"}}, // 9's e-mail is NULL
        {"Show All Accounts without Email", {"10", "102"}},
        {"Show All Accounts with Email", {"100", "101"}},
        {"Show Accounts with Email but no Families", {"100"}},
        {"Show Accounts with no PIN", {"10", "9", "101"}}, // not the lock row
        {"Show Students with no Family", {"100", "102"}},
        {"Show Accounts with Notes", {"100"}},
        {"Show Accounts with Grades", {"100", "10", "102"}},
        {"Show Accounts with no Grades", {"9", "101"}},
        {"Show All Delinquent consider Family", {"10", "9", "102"}},
    };
    Lists& w = open();
    for (const Case& c : cases) {
        const QString text = QLatin1String(c.text);
        prompts->beeps = 0;
        choose(w.BtnStudentSearch, text);
        EXPECT_EQ(ids(w), c.ids) << c.text;
        EXPECT_EQ(w.SearchType->text(), QStringLiteral("Students")) << c.text;
        EXPECT_EQ(w.Display->text(), QString(text).remove(QStringLiteral("Show "))) << c.text;
        EXPECT_EQ(w.BtnStudentSearch->Caption(), QStringLiteral("Select Student Search"));
        EXPECT_EQ(w.SearchDisplayed->text(),
                  QStringLiteral("Records on List: %1").arg(c.ids.size()))
            << c.text;
        EXPECT_EQ(prompts->beeps, c.ids.isEmpty() ? 2 : 0) << c.text;
    }

    choose(w.BtnStudentSearch, QStringLiteral("Show All Students"));
    const QStringList adams = {"100", "Adams", "Ann",      "12.50",     "O'Neil", "F",
                               "1",   "",      "555-0100", "",          "",       "",
                               "",    "",      "S",        "ann@x.org", "1234",   "0"};
    for (int c = 0; c < adams.size(); ++c)
        EXPECT_EQ(w.STable->Cell(0, c), adams.at(c)) << c;
    EXPECT_EQ(column(w, 3), QStringList({"12.50", ".00", "-.50", "-5.01", "-5.00"}));
    EXPECT_EQ(w.BtnPrintReport->RowCount(), 17); // the student reports

    // Family members owe their family's balance; those in credit leave the list.
    choose(w.BtnStudentSearch, QStringLiteral("Show All Delinquent consider Family"));
    EXPECT_EQ(column(w, 3), QStringList({"-12.50", "-12.50", "-5.00"}));
}

TEST_F(ListsSearchesTest, NamesListAsPeopleReadThem)
{
    exec(QStringLiteral("DELETE FROM Students WHERE ID > 0"));
    const char* const students[][2] = {{"Brown", "Yusuf"}, {"Brown", "Özlem"}, {"Brown", "İnci"},
                                       {"Brown", "Şule"},  {"brown", "adam"},  {"Browning", "Al"},
                                       {"Brown", "Ivan"},  {"Ćwik", "Ola"},    {"Zeta", "Zoe"}};
    int id = 0;
    for (const auto& [last, first] : students)
        exec(QStringLiteral("Insert into Students (ID, Last, First) values (?, ?, ?)"),
             {++id, QString::fromUtf8(last), QString::fromUtf8(first)});
    const struct {
        const char* locale;
        QStringList ids;
    } cases[] = {
        // Letters first ("İ" with "I", "Ö" with "O"), then accents, then case; the Turkish
        // alphabet has its I (the capital of ı) before İ, and Ş after S.
        {"en_US", {"5", "3", "7", "2", "4", "1", "6", "8", "9"}},
        {"tr_TR", {"5", "7", "3", "2", "4", "1", "6", "8", "9"}},
        {"C", {"5", "3", "7", "2", "4", "1", "6", "8", "9"}},
    };
    Lists& w = open();
    for (const auto& c : cases) {
        const LocaleScope locale(c.locale);
        choose(w.BtnStudentSearch, QStringLiteral("Show All Students"));
        EXPECT_EQ(ids(w), c.ids) << c.locale;
        // A click on the First heading, and two on Last: the list's own sort reads names
        // the same way.
        emit w.STable->header()->sectionClicked(2);
        EXPECT_EQ(column(w, 2).first(), QStringLiteral("adam")) << c.locale;
        EXPECT_EQ(column(w, 2).last(), QStringLiteral("Zoe")) << c.locale;
        emit w.STable->header()->sectionClicked(1);
        emit w.STable->header()->sectionClicked(1);
        EXPECT_EQ(column(w, 1).first(), QStringLiteral("Zeta")) << c.locale;
        EXPECT_EQ(column(w, 1).last(), QStringLiteral("brown")) << c.locale;
    }

    // A missing name comes before every other, as the engine's ORDER BY puts it, and an empty
    // one before every letter.
    exec(QStringLiteral("Insert into Students (ID, Last, First) values (10, NULL, 'Bo'), "
                        "(11, '', 'Cy'), (12, 'Brown', NULL), (13, 'Ćwik', '')"));
    const LocaleScope locale("en_US");
    choose(w.BtnStudentSearch, QStringLiteral("Show All Students"));
    EXPECT_EQ(ids(w),
              QStringList({"10", "11", "5", "12", "3", "7", "2", "4", "1", "6", "13", "8", "9"}));
}

TEST_F(ListsSearchesTest, DesignatedStudentsAreTheLonersThenEachFamilysFirstMember)
{
    Lists& w = open();
    choose(w.BtnStudentSearch, QStringLiteral("Show All Students"));
    prompts->beeps = 0;
    choose(w.BtnStudentSearch, QStringLiteral("Show Designated Students"));
    // Families by last name: Adams has no members, Ghost's member is no student, Zero none.
    EXPECT_EQ(ids(w), QStringList({"100", "102", "10", "101"}));
    EXPECT_EQ(column(w, 3), QStringList({"12.50", "-5.00", "-12.50", "20.00"}));
    EXPECT_EQ(column(w, 17), QStringList({"0", "0", "7", "8"}));
    EXPECT_EQ(column(w, 4), QStringList({"O'Neil", "O'Neil", "Smith", "Smith "}));
    EXPECT_EQ(w.Display->text(), QStringLiteral("Designated Students"));
    EXPECT_EQ(w.SearchDisplayed->text(), QStringLiteral("Records on List: 4"));
    EXPECT_EQ(w.BtnStudentSearch->Caption(), QStringLiteral("Show Designated Students"));
    EXPECT_EQ(prompts->beeps, 2); // the store's two beeps for student 555
    EXPECT_EQ(app().ID, QStringLiteral("101"));
    EXPECT_EQ(Windows::find<ProgressWindow>(), nullptr);
}

// The student a walk leaves current is known to the store as loaded: a later save of it
// leaves alone a balance posted meanwhile by another station.
TEST_F(ListsSearchesTest, AWalksLastStudentKeepsAPostingMadeSince)
{
    const struct {
        const char* search;
        const char* last;
    } cases[] = {
        {"Show All Delinquent consider Family", "102"},
        {"Show Designated Students", "101"},
    };
    Lists& w = open();
    for (const auto& c : cases) {
        choose(w.BtnStudentSearch, QLatin1String(c.search));
        ASSERT_EQ(app().ID, QLatin1String(c.last)) << c.search;
        exec(QStringLiteral("Update Students set Balance = -7.25 where ID = ?"), {c.last});
        ASSERT_TRUE(store().SaveOpenRecord(QLatin1String(c.last)));
        const auto stored = store().RBData->select(
            QStringLiteral("Select Balance from Students where ID = ?"), {c.last});
        EXPECT_EQ(stored->text(0), QStringLiteral("-7.25")) << c.search;
    }
}

// More families and students than one read of accounts takes, their numbers in the opposite
// order to their names: the lists keep the families' and the names' order.
TEST_F(ListsSearchesTest, WalksOverManyAccountsKeepTheListOrder)
{
    constexpr int kMany = 2600;
    exec(QStringLiteral("Begin"));
    for (int i = 0; i < kMany; ++i) {
        const int id = 5000 + i;
        const QString name = QStringLiteral("Kid%1").arg(9999 - i, 5, 10, QLatin1Char('0'));
        exec(QStringLiteral("Insert into Students (ID, Last, First, Balance, FamilyID) values "
                            "(?, ?, 'A', 0, ?)"),
             {id, name, id});
        exec(QStringLiteral("Insert into Families (FamilyID, Last, Students, Family_Amt) values "
                            "(?, ?, ?, ?)"),
             {id, name, QStringLiteral("1:%1:").arg(id), i % 3 == 0 ? 5.0 : -double(i % 3)});
    }
    exec(QStringLiteral("Commit"));
    QStringList many;
    QStringList manyBalances;
    QStringList owing;
    QStringList owingBalances;
    for (int i = kMany - 1; i >= 0; --i) {
        many << QString::number(5000 + i);
        manyBalances << (i % 3 == 0 ? QStringLiteral("5.00") : QStringLiteral("-%1.00").arg(i % 3));
        if (i % 3 != 0) {
            owing << many.last();
            owingBalances << manyBalances.last();
        }
    }

    Lists& w = open();
    prompts->beeps = 0;
    choose(w.BtnStudentSearch, QStringLiteral("Show Designated Students"));
    // Families: Adams (no members), Baker, Diaz, Ghost (no student), the Kids, Zero (none).
    EXPECT_EQ(ids(w), QStringList({"100", "102", "10", "101"}) + many);
    EXPECT_EQ(column(w, 3), QStringList({"12.50", "-5.00", "-12.50", "20.00"}) + manyBalances);
    EXPECT_EQ(column(w, 1).mid(4, 2), QStringList({"Kid07400", "Kid07401"}));
    EXPECT_EQ(prompts->beeps, 2);
    EXPECT_EQ(app().ID, QStringLiteral("5000"));

    choose(w.BtnStudentSearch, QStringLiteral("Show All Delinquent consider Family"));
    // Baker, Cole, Evans, then the Kids whose family owes.
    EXPECT_EQ(ids(w), QStringList({"10", "9", "102"}) + owing);
    EXPECT_EQ(column(w, 3), QStringList({"-12.50", "-12.50", "-5.00"}) + owingBalances);
    EXPECT_EQ(app().ID, QStringLiteral("5000"));
}

// A district's students, more than one reading takes at once: shared surnames in no order of
// their numbers, and students of both names equal, listed by name and in record order.
TEST_F(ListsSearchesTest, ADistrictListsAsOneReadingWould)
{
    constexpr int kStudents = 25000;
    exec(QStringLiteral("DELETE FROM Students WHERE ID > 0"));
    struct Student {
        int id;
        QString last;
        QString first;
        int balance;
    };
    std::vector<Student> all;
    exec(QStringLiteral("Begin"));
    for (int id = 1; id <= kStudents; ++id) {
        const Student s{id, QStringLiteral("Kid%1").arg(id * 7919 % 997, 4, 10, QLatin1Char('0')),
                        QString(QChar(u'A' + id % 3)), id % 7 - 3};
        exec(QStringLiteral("Insert into Students (ID, Last, First, Balance) values (?, ?, ?, ?)"),
             {s.id, s.last, s.first, s.balance});
        all.push_back(s);
    }
    exec(QStringLiteral("Commit"));
    std::stable_sort(all.begin(), all.end(), [](const Student& a, const Student& b) {
        return std::tie(a.last, a.first) < std::tie(b.last, b.first);
    });
    const auto listed = [&all](bool owing) {
        QStringList ids;
        QStringList balances;
        for (const Student& s : all) {
            if (owing && s.balance >= 0)
                continue;
            ids << QString::number(s.id);
            balances << (s.balance == 0 ? QStringLiteral(".00")
                                        : QStringLiteral("%1.00").arg(s.balance));
        }
        return std::pair(ids, balances);
    };

    Lists& w = open();
    const LocaleScope locale("en_US");
    for (const bool owing : {false, true}) {
        choose(w.BtnStudentSearch, owing ? QStringLiteral("Show All Delinquent Accounts")
                                         : QStringLiteral("Show All Students"));
        const auto [ids, balances] = listed(owing);
        EXPECT_EQ(this->ids(w), ids) << owing;
        EXPECT_EQ(column(w, 3), balances) << owing;
        EXPECT_EQ(w.STable->Cell(0, 14), QStringLiteral("S"));
    }
}

TEST_F(ListsSearchesTest, FamilySearchesAndTheirTeachers)
{
    const Case cases[] = {
        {"Show All Families", {"10", "7", "8", "9"}},
        {"Show All Delinquent Family Accounts", {"7", "9", "0"}}, // -0.01 owes
        {"Show All Delinquent Family Accounts w/email", {"7"}},
        {"Show Delinquent Family Accounts without Email", {"9", "0"}},
        {"Show Family Accounts without Email", {"10", "9", "0"}}, // not Diaz's NULL
        {"Show Family Accounts with Email", {"7"}},
        {"Show Accounts with no PIN", {"10", "7", "8", "0"}}, // "0000" has one
    };
    Lists& w = open();
    for (const Case& c : cases) {
        const QString text = QLatin1String(c.text);
        choose(w.BtnFamilySearch, text);
        EXPECT_EQ(ids(w), c.ids) << c.text;
        EXPECT_EQ(w.SearchType->text(), QStringLiteral("Families"));
        EXPECT_EQ(w.Display->text(), QString(text).remove(QStringLiteral("Show ")));
        EXPECT_EQ(w.BtnFamilySearch->Caption(), QStringLiteral("Select Family Search"));
        EXPECT_EQ(w.BtnPrintReport->RowText(11), QStringLiteral("Family List with Tracks"));
    }

    choose(w.BtnFamilySearch, QStringLiteral("Show All Families"));
    const QStringList baker = {"7", "Baker", "Pat", "-12.50", "", "R", "",  "",
                               "",  "",      "",    "",       "", "",  "F", "bakers@x.org",
                               "0", ""};
    for (int c = 0; c < baker.size(); ++c)
        EXPECT_EQ(w.STable->Cell(1, c), baker.at(c)) << c;

    // Each family row gets its first member's class; Ghost's member is no student, so it
    // shows none (not the class of the student loaded before it).
    for (int run = 0; run < 2; ++run) {
        w.BevelButton1->click();
        EXPECT_EQ(column(w, 4), QStringList({"", "Smith", "Smith ", ""}));
    }
    EXPECT_EQ(Windows::find<Progress>(), nullptr);
}

TEST_F(ListsSearchesTest, ClassAndGradeSelectionsBindTheChosenName)
{
    exec(QStringLiteral("Insert into Prefs (PNumber, PValue) values ('500', 'O''Neil'), "
                        "('501', 'Smith'), ('502', 'Smith'), ('700', 'K'), ('701', '7')"));
    store().PerfsMassLoad();
    store().PrefsReadTeachers();
    Lists& w = open();
    EXPECT_EQ(w.BtnSelectClass->RowCount(), 3);
    EXPECT_EQ(w.BtnClassList->RowCount(), 3);
    choose(w.BtnFamilySearch, QStringLiteral("Show All Families"));

    choose(w.BtnSelectClass, QStringLiteral("O'Neil"));
    EXPECT_EQ(ids(w), QStringList({"100", "102"}));
    EXPECT_EQ(w.SearchType->text(), QStringLiteral("Students"));
    EXPECT_EQ(w.Display->text(), QStringLiteral("O'Neil"));
    EXPECT_EQ(w.BtnSelectClass->Caption(), QStringLiteral("Select Class"));
    // Exact: not "smith", not "Smith ".
    w.BtnSelectClass->Choose(2);
    EXPECT_EQ(ids(w), QStringList({"10"}));

    choose(w.BtnSelectGrade, QStringLiteral("K"));
    EXPECT_EQ(ids(w), QStringList({"100", "102"}));
    prompts->beeps = 0;
    choose(w.BtnSelectGrade, QStringLiteral("7"));
    EXPECT_EQ(ids(w), QStringList());
    EXPECT_EQ(prompts->beeps, 2);
    EXPECT_EQ(w.Display->text(), QStringLiteral("7"));
    EXPECT_EQ(w.BtnSelectGrade->Caption(), QStringLiteral("Select Grade"));
    EXPECT_EQ(w.SearchDisplayed->text(), QStringLiteral("Records on List: 0"));
}

TEST_F(ListsSearchesTest, AFailedSearchSaysWhyAndKeepsTheList)
{
    Lists& w = open();
    choose(w.BtnStudentSearch, QStringLiteral("Show All Students"));
    exec(QStringLiteral("Alter table Families rename to FamiliesGone"));
    prompts->beeps = 0;
    prompts->onMessage();
    choose(w.BtnFamilySearch, QStringLiteral("Show All Families"));
    EXPECT_TRUE(prompts->messages.last().startsWith(
        QStringLiteral("there is an error in :Display List Families")));
    prompts->onMessage();
    choose(w.BtnStudentSearch, QStringLiteral("Show Designated Students"));
    EXPECT_EQ(prompts->beeps, 0);
    EXPECT_EQ(ids(w), QStringList({"100", "10", "9", "101", "102"}));
    EXPECT_EQ(w.SearchType->text(), QStringLiteral("Students"));
    EXPECT_EQ(w.Display->text(), QStringLiteral("All Students"));
    EXPECT_EQ(w.SearchDisplayed->text(), QStringLiteral("Records on List: 5"));
}

} // namespace
