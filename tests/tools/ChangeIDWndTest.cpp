// The account ID change: the look-up with Tab, the Save button following the new ID field,
// the validity and duplicate tests, and the renumbering of everything that carries the ID.

#include "store/StoreFixture.h"

#include "app/WorkWindows.h"
#include "tools/ChangeIDWnd.h"
#include "tools/ToolWindows.h"

#include <QTest>

namespace {

const QString kFamilyMessage = QStringLiteral(
    "The family record did not contain a student with that ID. Please check to family record to "
    "see that the student you changed is properly linked.");

// Ann, account 101, is the account the tests renumber: of the three accounts set up here, she
// alone has a row in History, Meal and Pictures besides Students and a family's list. Bob shares
// her family, so a change must leave his entry alone, and Cy belongs to another family that must
// not be touched.
class ChangeIDWndTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        ToolWindows::provide();
        // Students holds a count followed by the member IDs, each closed by a colon: "2:101:102:"
        // is a family of two, Ann and Bob.
        addFamily(7, QStringLiteral("2:101:102:"));
        addFamily(8, QStringLiteral("1:303:"));
        addStudent(101, QStringLiteral("Ann"), QStringLiteral("Lee"), {}, QStringLiteral("5"), 7);
        addStudent(102, QStringLiteral("Bob"), QStringLiteral("Lee"), {}, QStringLiteral("5"), 7);
        addStudent(303, QStringLiteral("Cy"), QStringLiteral("Ray"), {}, QStringLiteral("5"), 8);
        addHistory(101, QStringLiteral("L"), QStringLiteral("2.50"),
                   QStringLiteral("2022-03-01 11:00:00"));
        // The pending meal carries its ID as quoted text, while the picture below carries it as a
        // number. The renumbering has to find both.
        exec(QStringLiteral("Insert into Meal (MealID, MealType) values ('101', 'L')"));
        exec(QStringLiteral("Insert into Pictures (PictureID, Image) values (101, x'FFD8')"));
        window = qobject_cast<ChangeIDWnd*>(WorkWindows::fetch(QStringLiteral("ChangeIDWnd")));
        WorkWindows::show(window);
    }
    void TearDown() override
    {
        // The windows go before the base fixture is torn down, because they work on what it set
        // up.
        WorkWindows::clear();
        StoreFixture::TearDown();
    }

    // Sends real key presses, so the window's key handling runs as it does for a user; setText
    // alone would skip it. The field is not emptied first, so the keys add to whatever it holds.
    void type(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        QTest::keyClicks(field, text);
    }

    // Where each kind of row of account 101 lives now.
    QStringList whereAnnIs()
    {
        // The History, Meal and Pictures queries have no Where clause. They speak for Ann only
        // because SetUp inserts one row into each table, so a test that adds rows there needs a
        // check of its own as well.
        return {value(QStringLiteral("Select ID from Students where First = 'Ann'")),
                value(QStringLiteral("Select HistoryID from History")),
                value(QStringLiteral("Select MealID from Meal")),
                value(QStringLiteral("Select PictureID from Pictures")),
                value(QStringLiteral("Select Students from Families where FamilyID = 7"))};
    }

    ChangeIDWnd* window = nullptr;
};

TEST_F(ChangeIDWndTest, TabLooksTheAccountUpAndSaveFollowsTheNewID)
{
    EXPECT_EQ(window->AccountName->text(), QStringLiteral("Account Holder Name"));
    EXPECT_TRUE(window->Save->isHidden());
    EXPECT_TRUE(window->Label1->text().startsWith(QStringLiteral("Changing student ID numbers")));
    EXPECT_TRUE(ChangeIDWnd::warningText().contains(QStringLiteral("deposits. \r\n\r\nAfter")));

    type(window->OldID, QStringLiteral("101"));
    // Typing an old ID already blanks the caption the window opened with, so no name stands beside
    // an ID that has not been looked up.
    EXPECT_EQ(window->AccountName->text(), QString());
    QTest::keyClick(window->OldID, Qt::Key_Return); // only Tab looks up
    EXPECT_EQ(window->AccountName->text(), QString());
    QTest::keyClick(window->OldID, Qt::Key_Tab);
    EXPECT_EQ(window->AccountName->text(), QStringLiteral("Ann Lee"));
    EXPECT_EQ(window->focusWidget(), window->NewID); // Tab still moves on

    window->OldID->setText(QStringLiteral("999"));
    // The first Tab moved the focus on to NewID, so OldID has to take it back before Tab is
    // pressed there again.
    window->OldID->setFocus();
    QTest::keyClick(window->OldID, Qt::Key_Tab);
    // An unknown ID leaves a single space, not an empty text: the same as an empty first and last
    // name joined by a space.
    EXPECT_EQ(window->AccountName->text(), QStringLiteral(" "));
    // The count has run since the window opened, so it covers the Return and both look-ups, not
    // just the one for 999.
    EXPECT_EQ(prompts->beeps, 2);

    type(window->NewID, QStringLiteral("5"));
    // Save depends on NewID alone. OldID still holds 999, which matches no account, and the button
    // appears all the same; the account is tested only when saving.
    EXPECT_TRUE(window->Save->isVisible());
    QTest::keyClick(window->NewID, Qt::Key_Backspace);
    EXPECT_TRUE(window->Save->isHidden());
}

TEST_F(ChangeIDWndTest, RefusesIDsThatAreNoAccountNumbersOrTaken)
{
    // Account 1013 was deleted and left its history; 7 and 8 are families.
    addHistory(1013, QStringLiteral("D"), QStringLiteral("20.00"),
               QStringLiteral("2022-02-01 08:00:00"));
    // Taken after the extra history row is added and compared after every case, so a refusal that
    // had already moved one of the rows would show.
    const QStringList before = whereAnnIs();
    struct Case {
        const char* oldID;
        const char* newID;
        const char* message;
    };
    // The cases run from malformed IDs through an unknown account to new IDs already in use.
    // "12ab" must fail although it starts with digits, 0 is refused on either side, and an
    // account's own ID counts as a duplicate. 1013 has no Students row, only history, and is still
    // taken.
    const Case cases[] = {
        {"101", "", "Check IDs and try again."},
        {"101", "0", "Check IDs and try again."},
        {"101", "-3", "Check IDs and try again."},
        {"101", "abc", "Check IDs and try again."},
        {"101", "12ab", "Check IDs and try again."},
        {"0", "555", "Check IDs and try again."},
        {"12ab", "555", "Check IDs and try again."},
        {"404", "555", "No account has the ID 404. Check IDs and try again."},
        {"101", "102", "Duplicate ID Number!!"},
        {"101", "101", "Duplicate ID Number!!"},
        {"101", "1013",
         "Duplicate ID Number!!\rThis ID still has the history of a deleted "
         "account!"},
        {"101", "7", "Duplicate ID Number!!\rYou have already used this ID for a family!"},
    };
    for (const Case& c : cases) {
        window->OldID->setText(QString::fromLatin1(c.oldID));
        window->NewID->setText(QString::fromLatin1(c.newID));
        prompts->onMessage(QString::fromLatin1(c.message));
        // Called directly and not through the button, because Save is hidden while NewID is empty,
        // which is the first case.
        window->Save_Action();
        // A refusal leaves the typed ID in place, so the user can correct it.
        EXPECT_EQ(window->OldID->text(), QString::fromLatin1(c.oldID)) << c.newID;
        EXPECT_EQ(whereAnnIs(), before) << c.oldID << " " << c.newID;
        // Checks both history rows, because whereAnnIs is written for a table with a single one.
        // The deleted account's 1013 must stay as it is too.
        EXPECT_EQ(column(QStringLiteral("Select HistoryID from History order by rowid")),
                  QStringList({"101", "1013"}));
    }
    // After a refusal the cursor is back in the old ID field, ready for another try.
    EXPECT_EQ(window->focusWidget(), window->OldID);
}

TEST_F(ChangeIDWndTest, MovesHistoryPendingEntriesPhotoAccountAndFamilyTogether)
{
    // Another account loaded last: the change still updates Ann's own family.
    store().GetSingleRecord(QStringLiteral("303"));
    window->OldID->setText(QStringLiteral("101"));
    // The leading zero is dropped: "0555" is stored as 555 in all five places, so the ID is saved
    // as a number and not as it was typed.
    type(window->NewID, QStringLiteral("0555"));
    window->Save->click();
    // Ann's entry is replaced where it stood: "2:101:102:" becomes "2:555:102:", with the count
    // and Bob's entry unchanged.
    EXPECT_EQ(whereAnnIs(), QStringList({"555", "555", "555", "555", "2:555:102:"}));
    EXPECT_EQ(value(QStringLiteral("Select Students from Families where FamilyID = 8")),
              QStringLiteral("1:303:"));
    EXPECT_EQ(window->OldID->text(), QString());
    EXPECT_EQ(window->NewID->text(), QString());
    EXPECT_EQ(window->AccountName->text(), QStringLiteral("Account Holder Name"));
    EXPECT_TRUE(window->Save->isVisible());
    // SQLite's own check that tables and indexes still agree after the key values were changed.
    EXPECT_EQ(value(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

TEST_F(ChangeIDWndTest, AFamilyThatDoesNotListTheAccountLeavesTheRenumberingStanding)
{
    // Family 7 now lists Bob only, while Ann's account still points to that family.
    exec(QStringLiteral("Update Families set Students = '1:102:' where FamilyID = 7"));
    window->OldID->setText(QStringLiteral("101"));
    window->NewID->setText(QStringLiteral("555"));
    prompts->onMessage(kFamilyMessage);
    window->Save_Action();
    // A missing entry is reported but does not undo anything: the four other places carry 555 and
    // the family's list stays "1:102:". Compare the next test, where a write that fails takes
    // everything back.
    EXPECT_EQ(whereAnnIs(), QStringList({"555", "555", "555", "555", "1:102:"}));
}

TEST_F(ChangeIDWndTest, AFailingFamilyUpdateUndoesTheRenumbering)
{
    // Makes updates of Families fail, so the error strikes in the middle of a change that spans
    // several tables.
    failOn(QStringLiteral("noFamilies"), QStringLiteral("UPDATE"), QStringLiteral("Families"));
    const QStringList before = whereAnnIs();
    window->OldID->setText(QStringLiteral("101"));
    window->NewID->setText(QStringLiteral("555"));
    prompts->onMessage();
    window->Save_Action();
    EXPECT_TRUE(prompts->messages.last().startsWith(
        QStringLiteral("there is an error in :Change Student ID In Family\r")));
    // All five places must be back at their old values. An account with a new ID whose family
    // still lists the old one would be a half-finished change.
    EXPECT_EQ(whereAnnIs(), before);
    EXPECT_EQ(window->OldID->text(), QStringLiteral("101"));
    // The rollback must also end the transaction; left open, it would take in whatever is written
    // next.
    EXPECT_FALSE(store().RBData->inTransaction());
}

TEST_F(ChangeIDWndTest, NothingChangesWhileAReportHoldsThePostingLock)
{
    holdPostingLock();
    const QStringList before = whereAnnIs();
    window->OldID->setText(QStringLiteral("101"));
    window->NewID->setText(QStringLiteral("555"));
    prompts->onMessage();
    window->Save_Action();
    EXPECT_TRUE(prompts->messages.last().startsWith(QStringLiteral("A meal or deposit report")));
    // The lock stops the change before any of the five places is written, not just the pending
    // meals a report would read.
    EXPECT_EQ(whereAnnIs(), before);
}

} // namespace
