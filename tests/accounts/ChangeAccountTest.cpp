// The edit account window: its form, the search that fills it, and a save that writes each
// changed figure with its history row, all or nothing, for the account shown only.

#include "store/StoreFixture.h"

#include "accounts/AccountWindows.h"
#include "accounts/ChangeAccount.h"
#include "app/Menu.h"
#include "app/WorkWindows.h"

#include <QApplication>
#include <QTest>

namespace {

// Every test starts with the edit window open, account 101 holding known figures, and account 102
// as the other student whose data must not be mixed in.
class ChangeAccountTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        AccountWindows::provide();
        // The amounts are stored in short forms, such as 12.5 and 20, so the tests can tell the
        // stored value from the one shown. The note holds both kinds of quote to reveal a save
        // that rewrites it wrongly.
        exec(QStringLiteral(
            "Insert into Students (ID, First, Last, Status, Lunches, Breakfasts, Snacks, "
            "Milks, Ala_Carte, Last_Deposit, Last_Deposit_Date, Last_Transaction_Date, Balance, "
            "Deposit_Total, Note) values (101, 'Ann', 'Lee', 'P1', 7, 3, 0, 2, 4.25, 20, "
            "'2024-09-01', '2024-09-03', 12.5, 40, 'O''Neil \"Pat\"')"));
        addStudent(102, QStringLiteral("Bo"), QStringLiteral("Ray"));
        window = qobject_cast<ChangeAccount*>(WorkWindows::fetch(QStringLiteral("ChangeAccount")));
        WorkWindows::show(window);
    }
    void TearDown() override
    {
        // The windows go before the store that they work on.
        WorkWindows::clear();
        StoreFixture::TearDown();
    }

    void search(const QString& id)
    {
        window->EditField1->setText(id);
        window->SearchEdit->click();
    }
    // Makes one text per history row, in the order of insertion. The four columns between the
    // brackets are expected to be empty, so a lunch count changed to 9 reads "101 CL 9 [] 0". A
    // NULL in any column would make the whole text NULL in SQL and fail the comparison.
    QStringList historyRows()
    {
        return column(QStringLiteral("Select HistoryID || ' ' || Trans || ' ' || Amount || ' [' "
                                     "|| Balance || MealDate || AlaCarte || Eligibility || '] ' "
                                     "|| TransNumber from History order by rowid"));
    }
    // Reads the figure directly from the table, past the form's formatting: a balance shown as
    // 12.50 comes back as "12.5".
    QString stored(const char* column)
    {
        return value(
            QStringLiteral("Select %1 from Students where ID = 101").arg(QLatin1String(column)));
    }

    ChangeAccount* window = nullptr;
};

// The ID field has the focus and Search is the default button, so typing and Return need no mouse.
// After a successful search the default moves to Save.
TEST_F(ChangeAccountTest, OpensEmptyReadyForAnIDThatReturnSearches)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Edit Account"));
    EXPECT_EQ(window->size(), QSize(298, 435));
    EXPECT_EQ(window->StaticText8->text(), QStringLiteral("Last Transaction Date"));
    for (QLineEdit* field : window->figureFields())
        EXPECT_EQ(field->text(), QString()) << field->objectName().toStdString();
    EXPECT_TRUE(window->SearchEdit->isDefault());
    EXPECT_FALSE(window->SaveEdit->isDefault());
    // What is typed at once goes into the ID field, and Return searches.
    QApplication::setActiveWindow(window);
    // The keys below go to whichever widget has the focus, so this must hold before they are sent.
    ASSERT_EQ(QApplication::focusWidget(), window->EditField1);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("101"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(window->EditID->text(), QStringLiteral("101 Ann Lee"));
    EXPECT_TRUE(window->SaveEdit->isDefault());
    // The controls keep their fixed places when the window grows.
    window->resize(500, 600);
    EXPECT_EQ(window->EditBalance->geometry(), QRect(168, 303, 99, 22));
}

// The order of figureFields is relied on by index in later tests: 0 to 3 are counts, 4 is a la
// carte, 5 the last deposit, 6 and 7 dates, 8 the balance and 9 the deposit total. Counts and
// dates stay as stored, while money gets two decimals, so 20 becomes "20.00".
TEST_F(ChangeAccountTest, SearchShowsTheFiguresWithMoneyInMoneyForm)
{
    search(QStringLiteral("101"));
    EXPECT_EQ(window->EditID->text(), QStringLiteral("101 Ann Lee"));
    EXPECT_EQ(window->StaticStatus->text(), QStringLiteral("P1"));
    QStringList shown;
    for (QLineEdit* field : window->figureFields())
        shown << field->text();
    EXPECT_EQ(shown, QStringList({"7", "3", "0", "2", "4.25", "20.00", "2024-09-01", "2024-09-03",
                                  "12.50", "40.00"}));
    // The search also leaves the balance in App, already in its formatted form.
    EXPECT_EQ(app().Balance, QStringLiteral("12.50"));
    EXPECT_TRUE(window->SaveEdit->isDefault());
    EXPECT_EQ(window->EditField1->text(), QStringLiteral("101"));
}

// A figure counts as changed when its text differs from the text shown, not when its value
// differs. Each change gives one history row holding the text as typed.
TEST_F(ChangeAccountTest, SavesEachChangedFigureWithItsRowInTableOrder)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, const char*>> typed; // field index, text
        QStringList rows;
        const char* lunches;
        const char* balance;
    };
    // "07" against the shown "7", and "12.5" against the shown "12.50", each write a row although
    // the stored number stays equal. In the last case the balance is typed first, yet the lunch
    // row comes first: the order is that of the fields.
    const Case cases[] = {
        {"nothing changed", {}, {}, "7", "12.5"},
        {"a leading zero is a change", {{0, "07"}}, {"101 CL 07 [] 0"}, "7", "12.5"},
        {"the balance typed as stored", {{8, "12.5"}}, {"101 CBA 12.5 [] 0"}, "7", "12.5"},
        {"lunches and balance",
         {{8, "-3"}, {0, "9"}},
         {"101 CL 9 [] 0", "101 CBA -3 [] 0"},
         "9",
         "-3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("Delete from History"));
        // The cases share one account, so each begins with the same figures and an empty history;
        // otherwise the rows and values of an earlier case would be counted again.
        exec(QStringLiteral("Update Students set Lunches = 7, Balance = 12.5 where ID = 101"));
        search(QStringLiteral("101"));
        for (const auto& [field, text] : c.typed)
            window->figureFields()[size_t(field)]->setText(QString::fromLatin1(text));
        window->SaveEdit->click();
        EXPECT_EQ(historyRows(), c.rows);
        EXPECT_EQ(stored("Lunches"), QString::fromLatin1(c.lunches));
        EXPECT_EQ(stored("Balance"), QString::fromLatin1(c.balance));
        // The rest of the row is untouched: the note keeps its quotes.
        EXPECT_EQ(stored("Note"), QStringLiteral("O'Neil \"Pat\""));
        // A finished save empties the form and puts the focus and the default button back where
        // the next ID is typed.
        EXPECT_EQ(window->EditID->text(), QString());
        EXPECT_EQ(window->focusWidget(), window->EditField1);
        EXPECT_TRUE(window->SearchEdit->isDefault());
    }

    // All ten in one save: ten rows in the table's order.
    exec(QStringLiteral("Delete from History"));
    // The save before this emptied the form, so the account has to be searched again before its
    // ten fields are filled.
    search(QStringLiteral("101"));
    const QStringList typed = {"1", "2",          "3",          "4", "5.5",
                               "6", "2024-10-01", "2024-10-02", "9", "10.25"};
    for (int i = 0; i < 10; ++i)
        window->figureFields()[size_t(i)]->setText(typed[i]);
    window->SaveEdit->click();
    EXPECT_EQ(column(QStringLiteral("Select Trans || '=' || Amount from History order by rowid")),
              QStringList({"CL=1", "CB=2", "CS=3", "CM=4", "CA=5.5", "CD=6", "CLD=2024-10-01",
                           "CLT=2024-10-02", "CBA=9", "CDT=10.25"}));
    EXPECT_EQ(stored("Last_Deposit_Date"), QStringLiteral("2024-10-01"));
    EXPECT_EQ(stored("Deposit_Total"), QStringLiteral("10.25"));
}

// Counts must be whole and not negative, and amounts take no thousands separator, no currency sign
// and at most two decimals. An empty field is refused too, not read as 0.
TEST_F(ChangeAccountTest, RefusesTextThatIsNoCountOrAmountNamingTheField)
{
    struct Case {
        int field;
        const char* text;
        const char* named;
    };
    const Case cases[] = {
        {0, "abc", "Lunches"},    {1, "-1", "Breakfasts"},     {2, "1.5", "Snacks"},
        {3, "", "Milks"},         {4, "1,000", "Ala Carte"},   {5, "$5", "Last Deposit"},
        {8, "12.345", "Balance"}, {9, "ten", "Deposit Total"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        search(QStringLiteral("101"));
        // The lunch field comes first in order, so a save that wrote field by field while checking
        // would already have stored 8 when it reached the bad one. In the first case the bad text
        // replaces the 8 itself.
        window->figureFields()[0]->setText(QStringLiteral("8")); // a good change beside it
        window->figureFields()[size_t(c.field)]->setText(QString::fromLatin1(c.text));
        // Accepts whatever message comes; its words are checked after the click.
        prompts->onMessage();
        window->SaveEdit->click();
        ASSERT_FALSE(prompts->messages.isEmpty());
        EXPECT_TRUE(prompts->messages.last().contains(
            QStringLiteral("The ") + QString::fromLatin1(c.named) + QStringLiteral(" must be")));
        EXPECT_TRUE(historyRows().isEmpty());
        EXPECT_EQ(stored("Lunches"), QStringLiteral("7"));
        // The form stays, so the text can be mended.
        EXPECT_EQ(window->EditID->text(), QStringLiteral("101 Ann Lee"));
    }
}

// The save compares the table with what the search loaded, but only for figures that were edited
// here. This keeps a posting from being overwritten by an old value.
TEST_F(ChangeAccountTest, APostingSinceTheSearchRefusesTheChangedFigure)
{
    search(QStringLiteral("101"));
    // A lunch posted at the register meanwhile.
    exec(QStringLiteral("Update Students set Balance = 10, Lunches = 8 where ID = 101"));
    // The form was loaded with 12.50 and the table now holds 10, so writing 15 would lose the
    // posted lunch.
    window->EditBalance->setText(QStringLiteral("15"));
    prompts->onMessage();
    window->SaveEdit->click();
    EXPECT_TRUE(prompts->messages.last().contains(QStringLiteral("Balance")));
    EXPECT_TRUE(historyRows().isEmpty());
    EXPECT_EQ(stored("Balance"), QStringLiteral("10"));

    // A figure the posting did not touch is saved, and the posted ones are kept.
    search(QStringLiteral("101"));
    // The balance moves again after the search, but only the milk count is typed. The save must
    // neither refuse nor write the 12.50-style figure still standing in the form's balance field.
    exec(QStringLiteral("Update Students set Balance = 7.5 where ID = 101"));
    window->EditMilk->setText(QStringLiteral("5"));
    window->SaveEdit->click();
    EXPECT_EQ(historyRows(), QStringList({"101 CM 5 [] 0"}));
    EXPECT_EQ(stored("Milks"), QStringLiteral("5"));
    EXPECT_EQ(stored("Balance"), QStringLiteral("7.5"));
}

// Lunches come before the balance in the order of saving, so the failing CBA row meets a save
// already under way. The lunch row and the new count of 9 must vanish with it.
TEST_F(ChangeAccountTest, AFailedHistoryRowWritesNoFigure)
{
    failOn(QStringLiteral("no_history"), QStringLiteral("INSERT"), QStringLiteral("History"),
           QStringLiteral("NEW.Trans = 'CBA'"));
    search(QStringLiteral("101"));
    window->EditLunch->setText(QStringLiteral("9"));
    window->EditBalance->setText(QStringLiteral("1"));
    prompts->onMessage(); // the store's database error
    window->SaveEdit->click();
    EXPECT_TRUE(historyRows().isEmpty());
    EXPECT_EQ(stored("Lunches"), QStringLiteral("7"));
    EXPECT_EQ(stored("Balance"), QStringLiteral("12.5"));
    // The form still shows the account, so the typed figures are not lost with the failed save.
    EXPECT_EQ(window->EditID->text(), QStringLiteral("101 Ann Lee"));
}

// Loading 102 changes App's ID while the form still shows 101. The save has to go by the form's
// account, and it leaves App on 102 afterwards.
TEST_F(ChangeAccountTest, SavesTheAccountShownWhateverAnotherWindowLoaded)
{
    search(QStringLiteral("101"));
    store().GetSingleRecord(QStringLiteral("102")); // another window's load
    window->EditLunch->setText(QStringLiteral("9"));
    window->SaveEdit->click();
    EXPECT_EQ(historyRows(), QStringList({"101 CL 9 [] 0"}));
    EXPECT_EQ(stored("Lunches"), QStringLiteral("9"));
    // The count of 102 was not set by the fixture, so it reads as empty text; a 9 here would mean
    // that the save went to the loaded account.
    EXPECT_EQ(value(QStringLiteral("Select Lunches from Students where ID = 102")), QString());
    EXPECT_EQ(app().ID, QStringLiteral("102"));
}

// A failed search has to forget the account found before it. Without that, a later Save would
// write the typed lunch count to 101.
TEST_F(ChangeAccountTest, NoAccountShownMeansNothingToSave)
{
    // With this row present, a search for -1 could match a real row of Students, so the refusal
    // must come from the window's own check of the ID.
    holdPostingLock(); // its row has the ID -1
    for (const char* typed : {"", "0", "-1", "abc", "999"}) {
        SCOPED_TRACE(typed);
        // Each round first loads 101, to give the failed search something to forget.
        search(QStringLiteral("101"));
        prompts->beeps = 0;
        search(QString::fromLatin1(typed));
        // Three beeps mark the failed search and one more marks the Save without an account, which
        // brings the count to 4 below.
        EXPECT_EQ(prompts->beeps, 3);
        EXPECT_EQ(window->EditID->text(), QString());
        EXPECT_EQ(window->EditBalance->text(), QString());
        EXPECT_EQ(window->EditField1->text(), QString());
        // Save only beeps: the account searched before is not written.
        window->EditLunch->setText(QStringLiteral("1"));
        window->SaveEdit->click();
        EXPECT_EQ(prompts->beeps, 4);
        EXPECT_TRUE(historyRows().isEmpty());
        EXPECT_EQ(stored("Lunches"), QStringLiteral("7"));
    }
}

TEST_F(ChangeAccountTest, ClosingTurnsTheMenusBackOn)
{
    // The menus must be off first, or finding them on after the close would prove nothing.
    App().menuOff();
    ASSERT_FALSE(ReportsLists()->isEnabled());
    window->close();
    EXPECT_TRUE(ReportsLists()->isEnabled());
    // Closing also takes the window out of the registry, so a later request does not find the old
    // one.
    EXPECT_EQ(WorkWindows::existing(QStringLiteral("ChangeAccount")), nullptr);
}

} // namespace
