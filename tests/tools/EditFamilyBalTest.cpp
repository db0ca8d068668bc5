// The family balance edit: the look-up and its display, the default-button protocol, and a
// save that writes only the balance and its "CFB" row, only for the family on the form and
// only while nothing was posted to it meanwhile.

#include "store/StoreFixture.h"

#include "app/WorkWindows.h"
#include "tools/EditFamilyBal.h"
#include "tools/ToolWindows.h"

#include <QApplication>
#include <QTest>

namespace {

// Family 12 is the one edited; family 13 is there to show different balances and to prove that a
// save for one family leaves the other alone.
class EditFamilyBalTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        ToolWindows::provide();
        // Inserted with every column filled, so that a save which rewrote more than the balance
        // would be noticed.
        exec(QStringLiteral("Insert into Families (FamilyID, First, Last, Students, Family_Amt, "
                            "Address, Phone, FamilyPIN) values (12, 'Ann', 'Lee', '1:101:', 5, "
                            "'1 Elm St', '555-0100', '4321')"));
        addFamily(13, QStringLiteral("0:"), QStringLiteral("Ray"));
        window = qobject_cast<EditFamilyBal*>(WorkWindows::fetch(QStringLiteral("EditFamilyBal")));
        WorkWindows::show(window);
    }
    void TearDown() override
    {
        WorkWindows::clear();
        StoreFixture::TearDown();
    }

    // Goes through the button, so each search also resets the form and the default button as it
    // does for a user.
    void search(const QString& family)
    {
        window->EditField1->setText(family);
        window->SearchEdit->click();
    }

    // Returns the stored value, not the displayed one: 5 reads as "5" here and as "5.00" in the
    // window.
    QString balance(int family = 12)
    {
        return value(QStringLiteral("Select Family_Amt from Families where FamilyID = ?"),
                     {family});
    }
    // Gives one text per balance change, as family, amount and resulting balance. HistoryID holds
    // the family's ID in these rows.
    QStringList cfbRows()
    {
        return column(QStringLiteral("Select HistoryID || ' ' || Amount || ' ' || Balance from "
                                     "History where Trans = 'CFB' order by rowid"));
    }

    EditFamilyBal* window = nullptr;
};

TEST_F(EditFamilyBalTest, OpensReadyForAFamilyThatReturnSearches)
{
    // Return presses the default button, so this decides what the key does: Search while the form
    // is empty, Save once a family is shown.
    EXPECT_TRUE(window->SearchEdit->isDefault());
    EXPECT_FALSE(window->SaveEdit->isDefault());
    // QApplication::focusWidget() is null unless one of the program's windows is active, so the
    // window is activated before the focus is read.
    QApplication::setActiveWindow(window);
    ASSERT_EQ(QApplication::focusWidget(), window->EditField1);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(window->EditID->text(), QStringLiteral("12 Ann Lee"));
    EXPECT_TRUE(window->SaveEdit->isDefault());
}

TEST_F(EditFamilyBalTest, SearchShowsTheFamilyAndMakesSaveTheDefault)
{
    search(QStringLiteral("12"));
    EXPECT_EQ(window->EditID->text(), QStringLiteral("12 Ann Lee"));
    EXPECT_EQ(window->EditBalance->text(), QStringLiteral("5.00"));
    EXPECT_TRUE(window->SaveEdit->isDefault());

    struct Shown {
        const char* stored;
        const char* shown;
    };
    // Display always has two decimals and rounds: -3.456 shows as "-3.46", and 0.5 is filled up to
    // "0.50".
    for (const Shown& s : {Shown{"-3.456", "-3.46"}, Shown{"0.5", "0.50"}, Shown{"0", "0.00"},
                           Shown{"1234.5", "1234.50"}}) {
        exec(QStringLiteral("Update Families set Family_Amt = ? where FamilyID = 13"),
             {QString::fromLatin1(s.stored)});
        search(QStringLiteral("13"));
        EXPECT_EQ(window->EditBalance->text(), QString::fromLatin1(s.shown)) << s.stored;
    }
}

TEST_F(EditFamilyBalTest, ANumberOfNoFamilyEmptiesTheFormWithThreeBeeps)
{
    // An empty field, text that is no number and a number without a family are all treated alike.
    for (const char* typed : {"", "abc", "99"}) {
        prompts->beeps = 0;
        search(QString::fromLatin1(typed));
        EXPECT_EQ(prompts->beeps, 3) << typed;
        EXPECT_EQ(window->EditID->text(), QString()) << typed;
        EXPECT_EQ(window->EditBalance->text(), QString()) << typed;
        EXPECT_EQ(window->EditField1->text(), QString()) << typed;
        // Save must give up the default again, or Return would try to save a form without a
        // family.
        EXPECT_FALSE(window->SaveEdit->isDefault()) << typed;
    }
    // Nothing on the form: Save writes for no one.
    window->SaveEdit->click();
    EXPECT_EQ(balance(), QStringLiteral("5"));
    EXPECT_TRUE(cfbRows().isEmpty());
}

TEST_F(EditFamilyBalTest, SaveWritesTheBalanceAndOneRowPerChange)
{
    search(QStringLiteral("12"));
    // The text still says 5.00 and the stored balance is 5, so there is no change to record in the
    // history.
    window->SaveEdit->click(); // untouched: rounded to cents, no row
    EXPECT_EQ(balance(), QStringLiteral("5"));
    EXPECT_TRUE(cfbRows().isEmpty());
    // A save empties the form and puts focus and default button back as they were on opening,
    // ready for the next family.
    EXPECT_EQ(window->EditID->text(), QString());
    EXPECT_EQ(window->focusWidget(), window->EditField1);
    EXPECT_TRUE(window->SearchEdit->isDefault());
    EXPECT_FALSE(window->SaveEdit->isDefault());

    // Return searches now, and after the search it saves.
    window->EditField1->setText(QStringLiteral("12"));
    QTest::keyClick(window->EditField1, Qt::Key_Return);
    EXPECT_EQ(window->EditBalance->text(), QStringLiteral("5.00"));
    window->EditBalance->setText(QStringLiteral("12.5"));
    QTest::keyClick(window->EditBalance, Qt::Key_Return);
    EXPECT_EQ(balance(), QStringLiteral("12.5"));
    // The amount in the row is the new balance, not the difference: going from 5 to 12.5 gives
    // 12.5 twice, not 7.5.
    EXPECT_EQ(cfbRows(), QStringList({"12 12.5 12.5"}));
    EXPECT_EQ(app().FamID, QStringLiteral("12"));

    search(QStringLiteral("12"));
    window->EditBalance->setText(QStringLiteral("-10"));
    window->SaveEdit->click();
    // Negative balances are accepted, and the row carries the sign in both columns.
    EXPECT_EQ(balance(), QStringLiteral("-10"));
    EXPECT_EQ(cfbRows().last(), QStringLiteral("12 -10 -10"));
    // The family's other columns stay as they were.
    EXPECT_EQ(column(QStringLiteral("Select First || Last || Address || Phone || FamilyPIN || "
                                    "Students from Families where FamilyID = 12")),
              QStringList({"AnnLee1 Elm St555-010043211:101:"}));
}

TEST_F(EditFamilyBalTest, ATypedBalanceMustBeDollarsAndCents)
{
    // Refused are plain text, a thousands comma, an empty field, a third decimal, and a space
    // before or after the number. Nothing is trimmed or rounded into shape.
    for (const char* typed : {"abc", "1,250.00", "", "12.345", " 5", "5 "}) {
        search(QStringLiteral("12"));
        window->EditBalance->setText(QString::fromLatin1(typed));
        prompts->onMessage();
        window->SaveEdit->click();
        EXPECT_TRUE(prompts->messages.last().startsWith(QStringLiteral("Type the balance")))
            << typed;
        EXPECT_EQ(balance(), QStringLiteral("5")) << typed;
    }
    EXPECT_TRUE(cfbRows().isEmpty());
    // No new search is needed after a refusal: the family stays on the form, and a corrected
    // balance can be saved straight away.
    window->EditBalance->setText(QStringLiteral("10"));
    window->SaveEdit->click();
    EXPECT_EQ(balance(), QStringLiteral("10"));
}

TEST_F(EditFamilyBalTest, ABalancePostedAfterTheSearchSurvives)
{
    search(QStringLiteral("12"));
    // Written past the window, as a posting from elsewhere would be. The form was filled while the
    // balance was 5.
    exec(QStringLiteral("Update Families set Family_Amt = 25 where FamilyID = 12"));
    window->EditBalance->setText(QStringLiteral("7.00"));
    prompts->onMessage(QStringLiteral("The balance of family 12 changed to 25.00 after it was "
                                      "looked up. Nothing was saved. Search again and repeat the "
                                      "change."));
    window->SaveEdit->click();
    // The save compares the balance found by the search with the stored one. 5 is no longer 25, so
    // the typed 7.00 is dropped and the posting survives.
    EXPECT_EQ(balance(), QStringLiteral("25"));
    EXPECT_TRUE(cfbRows().isEmpty());
}

TEST_F(EditFamilyBalTest, SaveWritesOnlyForTheFamilyOnTheForm)
{
    search(QStringLiteral("12"));
    // The store now has family 13 loaded. A save that relied on the loaded record, not on the
    // family searched for, would write to the wrong one.
    store().FamilyGet(QStringLiteral("13")); // another window loads another family
    window->EditBalance->setText(QStringLiteral("8"));
    window->SaveEdit->click();
    EXPECT_EQ(balance(12), QStringLiteral("8"));
    // 10 is the balance family 13 was set up with.
    EXPECT_EQ(balance(13), QStringLiteral("10"));
    EXPECT_EQ(cfbRows(), QStringList({"12 8 8"}));
}

TEST_F(EditFamilyBalTest, NothingIsWrittenWhileAReportHoldsThePostingLockOrAWriteFails)
{
    search(QStringLiteral("12"));
    window->EditBalance->setText(QStringLiteral("8"));
    holdPostingLock();
    prompts->onMessage();
    window->SaveEdit->click();
    // Releases the posting lock, so that the second click gets as far as the history insert and
    // fails there.
    exec(QStringLiteral("Update Students set Track = 0 where ID = -1"));
    // The history row cannot be written: the balance stays as it was too.
    failOn(QStringLiteral("noHistory"), QStringLiteral("INSERT"), QStringLiteral("History"));
    prompts->onMessage();
    window->SaveEdit->click();
    EXPECT_TRUE(prompts->messages.last().startsWith(
        QStringLiteral("there is an error in :AddHistoryRecord\r")));
    // Balance and history row are saved together or not at all: without the row, the new balance
    // must not stay either.
    EXPECT_EQ(balance(), QStringLiteral("5"));
    // The typed balance stays on the form, so the save can be repeated without typing it again.
    EXPECT_EQ(window->EditBalance->text(), QStringLiteral("8"));
}

} // namespace
