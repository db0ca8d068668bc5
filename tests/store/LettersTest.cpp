// Letter templates: the menus, loading by subject, adding, replacing and removing.

#include "StoreFixture.h"

#include <QComboBox>

namespace {

// Drives the store's letter calls against rows in the Letters table and checks three results: the
// rows left behind, the fields a load fills in app(), and the entries of a combo box. Tests seed
// rows by plain SQL through addLetter, so an inactive or doubled template can exist before the
// store is called. No ID is given on insert, and the expected values count on numbers running from
// 1 in order of insertion. Saving and adding take their text from app(), so a test sets subject
// and Letter there first.
class LettersTest : public StoreFixture {
protected:
    void addLetter(const QString& subject, const QString& body,
                   const QString& active = QStringLiteral("YES"))
    {
        exec(QStringLiteral("Insert into Letters (Active, Subject, Letter) values (?, ?, ?)"),
             {active, subject, body});
    }

    static QStringList rows(const QComboBox& menu)
    {
        QStringList texts;
        for (int i = 0; i < menu.count(); ++i)
            texts << menu.itemText(i);
        return texts;
    }
};

TEST_F(LettersTest, MenuListsActiveTemplatesInIdOrder)
{
    QComboBox menu;
    menu.addItem(QStringLiteral("stale"));
    // None yet: nothing to choose, but nothing failed either.
    bool readFailed = true;
    // The flag starts out true, so finding it false proves that the call wrote it. The stale entry
    // has to go even though the call returns false.
    EXPECT_FALSE(store().DBLoadLetterPop(&menu, &readFailed));
    EXPECT_FALSE(readFailed);
    EXPECT_EQ(menu.count(), 0);
    addLetter(QStringLiteral("Hidden"), QStringLiteral("x"), QStringLiteral("NO"));
    // An inactive template alone counts as none.
    EXPECT_FALSE(store().DBLoadLetterPop(&menu));
    addLetter(QStringLiteral("Reminder"), QStringLiteral("one"));
    addLetter(QStringLiteral("Welcome"), QStringLiteral("two"));
    addLetter(QStringLiteral("Reminder"), QStringLiteral("three"));
    EXPECT_TRUE(store().DBLoadLetterPop(&menu));
    // Hidden has ID 1 and is left out; IDs 2, 3 and 4 follow the prompt, with the doubled subject
    // listed twice.
    EXPECT_EQ(rows(menu),
              QStringList({QStringLiteral("Choose a letter"), QStringLiteral("Reminder"),
                           QStringLiteral("Welcome"), QStringLiteral("Reminder")}));
    EXPECT_EQ(menu.currentIndex(), 0);
}

TEST_F(LettersTest, LoadBySubjectTakesTheLowestIdExactly)
{
    addLetter(QStringLiteral("Hidden"), QStringLiteral("inactive body"), QStringLiteral("NO"));
    addLetter(QStringLiteral("Reminder"), QStringLiteral("first"));
    addLetter(QStringLiteral("Reminder"), QStringLiteral("second"));
    ASSERT_TRUE(store().DBGetLetter(QStringLiteral("Reminder")));
    EXPECT_EQ(app().Letter, QStringLiteral("first"));
    // Hidden took number 1, so the two Reminders are 2 and 3, and 2 wins.
    EXPECT_EQ(app().LetterID.toString(), QStringLiteral("2"));
    EXPECT_EQ(app().Active, QStringLiteral("YES"));
    // Loading by subject does not filter on Active, unlike the menu.
    ASSERT_TRUE(store().DBGetLetter(QStringLiteral("Hidden")));
    EXPECT_EQ(app().Active, QStringLiteral("NO"));
    EXPECT_FALSE(store().DBGetLetter(QStringLiteral("reminder")));
    EXPECT_FALSE(store().DBGetLetter(QStringLiteral("Choose a letter")));
    // The two failed loads leave the fields of the last successful one in place.
    EXPECT_EQ(app().subject, QStringLiteral("Hidden"));
}

TEST_F(LettersTest, AddSaveAndRemove)
{
    app().subject = QStringLiteral("Parent's \"note\"");
    app().Letter = QStringLiteral("Dear <<First>>,\rit's time.");
    ASSERT_TRUE(store().DBAddLetter());
    ASSERT_TRUE(store().DBGetLetter(QStringLiteral("Parent's \"note\"")));
    EXPECT_EQ(app().Letter, QStringLiteral("Dear <<First>>,\rit's time."));
    // Switched off directly in the table, so the YES found after the save shows that the old row's
    // flag is not carried over.
    exec(QStringLiteral("Update Letters set Active = 'NO'"));

    app().Letter = QStringLiteral("changed");
    ASSERT_TRUE(store().DBSaveLetter(QStringLiteral("1")));
    // A save replaces the row under a new number: ID 2, YES and the new text run together as
    // "2YESchanged".
    EXPECT_EQ(column(QStringLiteral("Select ID || Active || Letter from Letters")),
              QStringList{QStringLiteral("2YESchanged")});
    // The old number is gone: saving with it again adds one more copy.
    ASSERT_TRUE(store().DBSaveLetter(QStringLiteral("1")));
    EXPECT_EQ(value(QStringLiteral("Select count(*) from Letters")), QStringLiteral("2"));

    QComboBox menu;
    store().DBRemoveLetter(QStringLiteral("2"), &menu);
    EXPECT_EQ(rows(menu), QStringList({QStringLiteral("Choose a letter"),
                                       QStringLiteral("Parent's \"note\"")}));
    // An unknown number removes nothing, so the prompt and the one remaining copy stay.
    store().DBRemoveLetter(QStringLiteral("99"), &menu);
    EXPECT_EQ(menu.count(), 2);
}

TEST_F(LettersTest, FailedSaveKeepsTheOldTemplate)
{
    addLetter(QStringLiteral("Welcome"), QStringLiteral("old body"));
    failOn(QStringLiteral("noletter"), QStringLiteral("INSERT"), QStringLiteral("Letters"));
    app().subject = QStringLiteral("Welcome");
    app().Letter = QStringLiteral("new body");
    prompts->onMessage();
    EXPECT_FALSE(store().DBSaveLetter(QStringLiteral("1")));
    EXPECT_TRUE(
        prompts->messages.at(0).startsWith(QStringLiteral("there is an error in :DBUpdateUser\r")));
    // The old row survives with its number as well as its body, so a failed replacement is undone
    // as a whole.
    EXPECT_EQ(column(QStringLiteral("Select ID || Letter from Letters")),
              QStringList{QStringLiteral("1old body")});
    EXPECT_FALSE(store().DBAddLetter());
    // Neither the failed save nor the failed add may leave a transaction open.
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(LettersTest, EmailTest)
{
    // The three accepted strings have seven characters with a dot and an at sign in either order;
    // the refused ones have six characters or no dot.
    EXPECT_FALSE(store().emailtest(QStringLiteral("a@b.cd")));
    EXPECT_TRUE(store().emailtest(QStringLiteral("a@b.cde")));
    EXPECT_TRUE(store().emailtest(QStringLiteral("x.y@zzz")));
    EXPECT_TRUE(store().emailtest(QStringLiteral("abc.de@")));
    EXPECT_FALSE(store().emailtest(QStringLiteral("someone@example")));
}

} // namespace
