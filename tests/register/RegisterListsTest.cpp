// The register's two lists: the pending entries (items shown, entries deleted after a
// confirmation) and the student picker (search by name or class, entry by double-click).

#include "RegisterFixture.h"

#include "common/RegisterControls.h"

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

    typeKeys(lunch.FindName, QStringLiteral("o'"));
    EXPECT_EQ(column(*lunch.StudentList, 0), QStringList{QStringLiteral("O'Neil, Fay")});
    EXPECT_EQ(lunch.FindName->text(), QStringLiteral("o'"));
    // Typed wildcards are plain text.
    pressKey(lunch.FindName, Qt::Key_Backspace);
    typeKeys(lunch.FindName, QStringLiteral("C_"));
    EXPECT_EQ(column(*lunch.StudentList, 0), QStringList{QStringLiteral("C_le%, Hal")});
    pressKey(lunch.FindName, Qt::Key_Backspace);
    EXPECT_TRUE(lunch.FindName->text().isEmpty());
    EXPECT_EQ(lunch.StudentList->ListCount(), 6);
    // Case is ignored for every letter, accented ones too.
    student(1007, QStringLiteral("Åsa"), QStringLiteral("Ångström"), QStringLiteral("5"),
            QStringLiteral("P1"), {}, 0, QStringLiteral("Jones"));
    typeKeys(lunch.FindName, QStringLiteral("ång"));
    EXPECT_EQ(column(*lunch.StudentList, 0), QStringList{QStringLiteral("Ångström, Åsa")});
    pressKey(lunch.FindName, Qt::Key_Backspace);

    // A teacher's name lists every class it begins.
    lunch.ShowClass->setCurrentText(QStringLiteral("Smith"));
    EXPECT_EQ(column(*lunch.StudentList, 0), (QStringList{"O'Neil, Fay", "Olsen, Gus"}));
    typeKeys(lunch.FindName, QStringLiteral("C"));
    EXPECT_EQ(lunch.StudentList->ListCount(), 2) << "a name search looks at every class";
    pressKey(lunch.FindName, Qt::Key_Tab);
    EXPECT_TRUE(lunch.FindName->text().isEmpty());
    EXPECT_EQ(lunch.StudentList->ListCount(), 2) << "Tab keeps the list";
    pressKey(lunch.FindName, Qt::Key_Backspace);
    EXPECT_EQ(lunch.StudentList->ListCount(), 2) << "back to the class";

    // A double-click enters the student, then the list is the class again.
    typeKeys(lunch.FindName, QStringLiteral("O"));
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

// What a student's record holds is shown as typed: markup as its characters, and a
// right-to-left mark kept inside the name part it was typed in.
TEST_F(RegisterListsTest, NamesAreShownAsTyped)
{
    const QString rlo = QStringLiteral("abc\u202Edcba");
    student(1004, QStringLiteral("<b>Bold</b>"), rlo, QStringLiteral("5"), QStringLiteral("P1"));
    Lunch& lunch = open();
    enter(lunch, QStringLiteral("1001"));
    enter(lunch, QStringLiteral("1004"));
    EXPECT_EQ(lunch.name->text(), rlo + QStringLiteral(", <b>Bold</b>"));
    EXPECT_EQ(lunch.name->textFormat(), Qt::PlainText);

    // Each part of a shown name is isolated; the label and the lists keep the name as stored.
    const QString shown =
        QStringLiteral("\u2068") + rlo + QStringLiteral("\u2069, \u2068<b>Bold</b>\u2069");
    auto* label = qobject_cast<LineLabel*>(lunch.name);
    ASSERT_NE(label, nullptr);
    const QImage painted = label->grab().toImage();
    label->setShowsName(false);
    label->setText(shown);
    EXPECT_EQ(label->grab().toImage(), painted) << "the label paints the isolated name";
    label->setText(rlo + QStringLiteral(", <b>Bold</b>"));
    EXPECT_NE(label->grab().toImage(), painted) << "the name as stored paints otherwise";
    label->setShowsName(true);
    typeKeys(lunch.FindName, QStringLiteral("abc"));
    ASSERT_EQ(lunch.StudentList->ListCount(), 1);
    EXPECT_EQ(lunch.StudentList->Cell(0, 0), rlo + QStringLiteral(", <b>Bold</b>"));
    EXPECT_EQ(lunch.StudentList->rows().index(0, 0).data().toString(), shown);
    lunch.Save->click();
    ASSERT_EQ(lunch.BufferList->ListCount(), 2);
    EXPECT_EQ(lunch.BufferList->rows().index(0, 1).data().toString(), shown);
    // A name written left to right is shown as it is.
    EXPECT_EQ(lunch.BufferList->rows().index(1, 1).data().toString(), lunch.BufferList->Cell(1, 1));
}

// "ZOË" typed with its one key finds "Zoë" stored as "e" and a combining diaeresis, and the
// other way round.
TEST_F(RegisterListsTest, ComposedAndDecomposedAccentsFindEachOther)
{
    student(1004, QStringLiteral("Ann"), QStringLiteral("Zoe\u0308"), QStringLiteral("5"),
            QStringLiteral("P1"));
    student(1005, QStringLiteral("Bo"), QStringLiteral("Ren\u00e9e"), QStringLiteral("5"),
            QStringLiteral("P1"));
    Lunch& lunch = open();
    // Keys, then a combining accent typed on its own (a dead key's mark), and what is found.
    const struct {
        QString keys;
        QString mark;
        QString found;
    } cases[] = {
        {QStringLiteral("ZO\u00cb"), {}, QStringLiteral("Zoe\u0308, Ann")},
        {QStringLiteral("zoe"), QStringLiteral("\u0308"), QStringLiteral("Zoe\u0308, Ann")},
        {QStringLiteral("RENE"), QStringLiteral("\u0301"), QStringLiteral("Ren\u00e9e, Bo")},
    };
    for (const auto& c : cases) {
        typeKeys(lunch.FindName, c.keys);
        if (!c.mark.isEmpty()) {
            QTest::sendKeyEvent(QTest::Click, lunch.FindName, Qt::Key_unknown, c.mark, {});
            QApplication::processEvents();
        }
        EXPECT_EQ(column(*lunch.StudentList, 0), QStringList{c.found})
            << (c.keys + c.mark).toStdString();
        lunch.FindName->clear();
    }
}

} // namespace
