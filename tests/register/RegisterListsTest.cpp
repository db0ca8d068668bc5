// The register's two lists: the pending entries (items shown, entries deleted after a
// confirmation) and the student picker (search by name or class, entry by double-click).

#include "RegisterFixture.h"

#include <QComboBox>

namespace {

class RegisterListsTest : public RegisterTest {
protected:
    // Ann's meal and her items, committed at the register.
    Lunch& withEntries()
    {
        Lunch& lunch = open();
        enter(lunch, QStringLiteral("1001"));
        for (const char* letter : {"a", "b", "c"})
            enter(lunch, QString::fromLatin1(letter));
        lunch.Save->click();
        return lunch; // rows: items (2), meal (1)
    }
};

TEST_F(RegisterListsTest, DoubleClickShowsTheItemsOfAnEntry)
{
    Lunch& lunch = withEntries();
    prompts->onMessage(QStringLiteral("Ala Carte Items:\r     Juice\r     Cookie\r     Chips\r"));
    doubleClickRow(*lunch.BufferList, 0);
    doubleClickRow(*lunch.BufferList, 1); // a meal: nothing to show
    lunch.BufferList->setCurrentRow(-1);
    lunch.BufferList->clearSelection();
    lunch.BufferList_DoubleClick();
    EXPECT_EQ(prompts->beeps, 1);
    EXPECT_EQ(lunch.BufferList->ListCount(), 2);
}

TEST_F(RegisterListsTest, ShiftDoubleClickDeletesAfterConfirmation)
{
    Lunch& lunch = withEntries();
    enter(lunch, QStringLiteral("1001")); // Ann on screen again
    shift = true;
    prompts->onQuestion(Prompt::Choice::Cancel);
    doubleClickRow(*lunch.BufferList, 0);
    ASSERT_EQ(prompts->questions.size(), 1u);
    const Prompt::Question& asked = prompts->questions.front();
    EXPECT_EQ(asked.message, QStringLiteral("You are about to delete an entry"));
    EXPECT_EQ(asked.defaultCaption, QStringLiteral("Delete Entry"));
    EXPECT_EQ(asked.explanation,
              QStringLiteral("Student ID = 1001\rStudent Name = Adams, Ann\rTransaction = 2.50\r"
                             "Ala Carte Items:\r     Juice\r     Cookie\r     Chips\r"));
    EXPECT_EQ(mealRows().size(), 2u);

    prompts->onQuestion(Prompt::Choice::Default);
    doubleClickRow(*lunch.BufferList, 0);
    ASSERT_EQ(mealRows().size(), 1u);
    EXPECT_EQ(mealRows()[0].amount, QStringLiteral("Meal"));
    EXPECT_EQ(column(*lunch.BufferList, 2), QStringList{QStringLiteral("Meal")});
    EXPECT_EQ(lunch.TotalEntries->text(), QStringLiteral("1"));

    // A delete the table refuses keeps the row, in the table and in the list.
    store().RBData->execute(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON Meal "
                                           "BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    prompts->onQuestion(Prompt::Choice::Default).onMessage().onMessage();
    doubleClickRow(*lunch.BufferList, 0);
    EXPECT_EQ(mealRows().size(), 1u);
    EXPECT_EQ(lunch.BufferList->ListCount(), 1);
    EXPECT_TRUE(prompts->messages.last().startsWith(QStringLiteral("This entry could not")));
}

TEST_F(RegisterListsTest, PickerFindsByNameAndClass)
{
    student(1004, QStringLiteral("Fay"), QStringLiteral("O'Neil"), QStringLiteral("5"),
            QStringLiteral("P1"), {}, 0, QStringLiteral("Smith"));
    student(1005, QStringLiteral("Gus"), QStringLiteral("Olsen"), QStringLiteral("5"),
            QStringLiteral("P1"), {}, 0, QStringLiteral("Smithers"));
    student(1006, QStringLiteral("Hal"), QStringLiteral("C_le%"), QStringLiteral("5"),
            QStringLiteral("P1"), {}, 0, QStringLiteral("Jones"));
    pref(500, QStringLiteral("Smith"));
    pref(501, QStringLiteral("Jones"));
    Lunch& lunch = open();
    EXPECT_EQ(lunch.StudentList->ListCount(), 6);

    QTest::keyClicks(lunch.FindName, QStringLiteral("o'"));
    EXPECT_EQ(column(*lunch.StudentList, 0), QStringList{QStringLiteral("O'Neil, Fay")});
    EXPECT_EQ(lunch.FindName->text(), QStringLiteral("o'"));
    // Typed wildcards are plain text.
    QTest::keyClick(lunch.FindName, Qt::Key_Backspace);
    QTest::keyClicks(lunch.FindName, QStringLiteral("C_"));
    EXPECT_EQ(column(*lunch.StudentList, 0), QStringList{QStringLiteral("C_le%, Hal")});
    QTest::keyClick(lunch.FindName, Qt::Key_Backspace);
    EXPECT_TRUE(lunch.FindName->text().isEmpty());
    EXPECT_EQ(lunch.StudentList->ListCount(), 6);
    // Case is ignored for every letter, accented ones too.
    student(1007, QStringLiteral("Åsa"), QStringLiteral("Ångström"), QStringLiteral("5"),
            QStringLiteral("P1"), {}, 0, QStringLiteral("Jones"));
    QTest::keyClicks(lunch.FindName, QStringLiteral("ång"));
    EXPECT_EQ(column(*lunch.StudentList, 0), QStringList{QStringLiteral("Ångström, Åsa")});
    QTest::keyClick(lunch.FindName, Qt::Key_Backspace);

    // A teacher's name lists every class it begins.
    lunch.ShowClass->setCurrentText(QStringLiteral("Smith"));
    EXPECT_EQ(column(*lunch.StudentList, 0), (QStringList{"O'Neil, Fay", "Olsen, Gus"}));
    QTest::keyClicks(lunch.FindName, QStringLiteral("C"));
    EXPECT_EQ(lunch.StudentList->ListCount(), 2) << "a name search looks at every class";
    QTest::keyClick(lunch.FindName, Qt::Key_Tab);
    EXPECT_TRUE(lunch.FindName->text().isEmpty());
    EXPECT_EQ(lunch.StudentList->ListCount(), 2) << "Tab keeps the list";
    QTest::keyClick(lunch.FindName, Qt::Key_Backspace);
    EXPECT_EQ(lunch.StudentList->ListCount(), 2) << "back to the class";

    // A double-click enters the student, then the list is the class again.
    QTest::keyClicks(lunch.FindName, QStringLiteral("O"));
    doubleClickRow(*lunch.StudentList, 1);
    EXPECT_EQ(lunch.ID->text(), QStringLiteral("1005"));
    EXPECT_EQ(lunch.Meals->text(), QStringLiteral("1"));
    EXPECT_TRUE(lunch.FindName->text().isEmpty());
    // The same student again: only with Control.
    const int row = column(*lunch.StudentList, 0).indexOf(QStringLiteral("Olsen, Gus"));
    doubleClickRow(*lunch.StudentList, row);
    EXPECT_EQ(lunch.Meals->text(), QStringLiteral("1"));
    ctrl = true;
    doubleClickRow(*lunch.StudentList, row);
    EXPECT_EQ(lunch.Meals->text(), QStringLiteral("2"));
}

} // namespace
