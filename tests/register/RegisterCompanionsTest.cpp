// What the register does with its companions: cash through the make-change dialog, items from
// the button panels, and the track counts of its pending entries.

#include "RegisterFixture.h"

#include "common/PlatformControls.h"
#include "register/AlaCarte.h"
#include "register/Design.h"
#include "register/TrackData.h"
#include "register/WndMakeChange.h"
#include "support/LocaleScope.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace {

// Drives the register window together with the three things around it: the Make Change dialog,
// which hands cash back to the Dep and Warning fields, the item panels, which post to AlaList, and
// the track window, which counts the rows of BufferList. The tests press real controls and then
// read the fields on screen or the stored rows from mealRows(). An entry reaches those rows on
// Save, or when the next account is scanned. Preferences live in app() and are shared, so a test
// sets them before the step that reads them.
const QString kCR(QChar(13));

class RegisterCompanionsTest : public RegisterTest {
protected:
    // Make Change for the account on screen, an amount tendered and one of the buttons.
    WndMakeChange& makeChange(Lunch& lunch, const QString& tendered, QPushButton* WndMakeChange::*b)
    {
        // The click works on the account already on screen, so the caller must have scanned one
        // first.
        lunch.MakeChange->click();
        WndMakeChange* change = Windows::find<WndMakeChange>();
        EXPECT_NE(change, nullptr);
        QTest::keyClicks(change->Tendered, tendered);
        (change->*b)->click();
        // No event loop runs between the steps of a test, so deferred deletes are delivered by
        // hand; a dialog that closed is then really gone before the next step.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return *change;
    }
    // Builds the whole text of the Warning field, three parts joined by carriage returns; the last
    // one is passed in because it tells whether change was given or kept.
    static QString money(const char* tendered, const char* charges, const QString& last)
    {
        return QStringLiteral("Money Tendered: ") + QString::fromLatin1(tendered) + kCR +
               QStringLiteral("Transaction Amount: ") + QString::fromLatin1(charges) + kCR + last;
    }
};

TEST_F(RegisterCompanionsTest, ChangeGivenKeptOrShort)
{
    // Replaces the three money lines when the cash does not cover the charges.
    const QString shortText = QStringLiteral("All money was deposited.") + kCR +
                              QStringLiteral("Press CLEAR to start over.");
    struct Case {
        const char* items; // entered after Ann's meal: a milk, or item A
        bool giveChange;   // the preference
        const char* tendered;
        QPushButton* WndMakeChange::*button;
        const char* dep;
        QString warning;
        bool isShort;
    };
    // Ann's meal with a milk costs 3.25 and with item A 3.50. GiveChange and KeepAll win over the
    // preference: 10 with the preference off still gives 6.75 back, and 10 with it on is kept
    // whole. When the cash is short, all of it becomes the deposit, whichever button is pressed.
    const Case cases[] = {
        {"AMK", false, "10", &WndMakeChange::GiveChange, "3.25",
         money("10.00", "3.25", QStringLiteral("CHANGE: 6.75")), false},
        {"AMK", true, "10", &WndMakeChange::KeepAll, "10.00",
         money("10.00", "3.25", QStringLiteral("NO CHANGE GIVEN ! ! !")), false},
        {"AMK", true, "3.25", &WndMakeChange::Accept, "3.25",
         money("3.25", "3.25", QStringLiteral("CHANGE: .00")), false},
        // Typed as the deposit window takes it, with a dollar sign and grouping.
        {"a", true, "$3.50", &WndMakeChange::Accept, "3.50",
         money("3.50", "3.50", QStringLiteral("CHANGE: .00")), false},
        {"AMK", false, "$1,000", &WndMakeChange::GiveChange, "3.25",
         money("1000.00", "3.25", QStringLiteral("CHANGE: 996.75")), false},
        {"AMK", false, "", &WndMakeChange::Accept, ".00", shortText, true},
        {"AMK", true, "2", &WndMakeChange::GiveChange, "2.00", shortText, true},
    };
    Lunch& lunch = open();
    for (const Case& c : cases) {
        app().FlagGiveChange = c.giveChange;
        // A short case leaves its dialog hidden rather than closed, so it is closed here before
        // the next case. The last case is short too, and its dialog stays for the checks after the
        // loop.
        if (WndMakeChange* left = Windows::find<WndMakeChange>())
            left->close();
        enter(lunch, QStringLiteral("1001"));
        enter(lunch, QString::fromLatin1(c.items));
        // The message appears during the click inside makeChange, so it has to be expected before
        // that call.
        if (c.isShort)
            prompts->onMessage(QStringLiteral("Not enough money was submitted to pay for the "
                                              "meal!! All money will be deposited!!"));
        makeChange(lunch, QString::fromLatin1(c.tendered), c.button);
        EXPECT_EQ(lunch.Dep->text(), QString::fromLatin1(c.dep)) << c.tendered;
        EXPECT_EQ(lunch.Warning->text(), c.warning) << c.tendered;
        WndMakeChange* change = Windows::find<WndMakeChange>();
        EXPECT_EQ(change != nullptr, c.isShort) << "hidden when short, closed otherwise";
        if (change) {
            EXPECT_FALSE(change->isVisible());
        }
        lunch.Save->click();
    }
    // Only cash above nothing became a deposit of the account.
    QStringList deposits;
    // Meals and items are stored in the same rows, so the deposits are picked out by their type D.
    for (const MealRow& row : mealRows()) {
        if (row.type == QLatin1String("D"))
            deposits << row.id + QLatin1Char(' ') + row.amount;
    }
    // Seven cases give six deposits, because the empty tender leaves .00 and stores none. The
    // amounts are what was kept, not what was handed over: 1000 against 3.25 is stored as 3.25.
    EXPECT_EQ(deposits, (QStringList{"1001 3.25", "1001 10.00", "1001 3.25", "1001 3.50",
                                     "1001 3.25", "1001 2.00"}));
    // The hidden dialog keeps the amount typed; Make Change empties it, MKC does not.
    enter(lunch, QStringLiteral("1001"));
    enter(lunch, QStringLiteral("MKC"));
    EXPECT_EQ(Windows::find<WndMakeChange>()->Tendered->text(), QStringLiteral("2"));
    lunch.MakeChange->click();
    EXPECT_TRUE(Windows::find<WndMakeChange>()->Tendered->text().isEmpty());
}

TEST_F(RegisterCompanionsTest, CashTenderedIsReadWholeOrRefused)
{
    // Typed at the keyboard: the ID, "MKC", the cash and Return.
    const auto tender = [this](Lunch& lunch, const QString& cash) {
        enter(lunch, QStringLiteral("1001"));
        enter(lunch, QStringLiteral("MKC"));
        WndMakeChange* change = Windows::find<WndMakeChange>();
        EXPECT_NE(change, nullptr);
        // MKC does not empty a dialog that is still there, so an amount from before would run
        // together with the new one.
        change->Tendered->clear();
        QTest::keyClicks(change->Tendered, cash);
        QTest::keyClick(change->Tendered, Qt::Key_Return);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    struct Case {
        const char* locale;
        const char* typed;
        QString examples;
    };
    // The example with a grouping comma is offered where the comma can only group thousands;
    // elsewhere the text asks for a point instead.
    const QString point = QStringLiteral(" as, for example, 20, 20.50 or 1,250.00.");
    const QString comma = QStringLiteral(" as, for example, 20 or 20.50, with a point.");
    // Input is refused as a whole, never cut or rounded to fit: "12abc" does not become 12, nor
    // "3.499" 3.50.
    const Case refused[] = {
        // A decimal comma where a comma groups thousands, and where it writes decimals; there
        // "1,250" could be either.
        {"en_US", "20,50", point}, {"de_DE", "20,50", comma}, {"de_DE", "1,250", comma},
        {"fr_FR", "20,50", comma}, {"en_US", "3.499", point}, {"en_US", "12abc", point},
        {"tr_TR", "20 TL", comma},
    };
    // With the preference off, Return keeps all the cash, so the accepted 20.50 below is deposited
    // in full although the meal costs 2.75.
    app().FlagGiveChange = false;
    for (const Case& c : refused) {
        // Set before the register opens and put in force for one pass only, so each window works
        // under the locale of its own case.
        const LocaleScope locale(c.locale);
        Lunch& lunch = open();
        prompts->onMessage(QStringLiteral("\"") + QLatin1String(c.typed) +
                           QStringLiteral("\" is not an amount of money. Type the cash tendered") +
                           c.examples);
        tender(lunch, QString::fromLatin1(c.typed));
        // Nothing pending means that the expected refusal was really shown.
        EXPECT_EQ(prompts->pending(), 0) << c.typed;
        // Nothing was taken: the dialog waits with the keyboard in the amount.
        EXPECT_TRUE(lunch.Dep->text().isEmpty()) << c.typed;
        WndMakeChange* change = Windows::find<WndMakeChange>();
        ASSERT_NE(change, nullptr);
        EXPECT_TRUE(change->isVisible());
        // The refused text is left selected, so the next key typed replaces it.
        EXPECT_EQ(change->Tendered->selectedText(), QLatin1String(c.typed));
        change->close();
        // Drops Ann's unsaved meal, which the scan of the next case would otherwise store; the
        // check for no rows after the loop relies on it.
        lunch.Clear->click();
    }
    EXPECT_TRUE(mealRows().empty());
    {
        const LocaleScope locale("de_DE");
        Lunch& lunch = open();
        tender(lunch, QStringLiteral("20.50"));
        // The point stays the decimal mark even under a locale that writes a comma.
        EXPECT_EQ(lunch.Dep->text(), QStringLiteral("20.50"));
        EXPECT_TRUE(lunch.Warning->text().startsWith(QStringLiteral("Money Tendered: 20.50")));
        lunch.Save->click();
    }
    // A deposit is stored after the meal it came with, so it is the last row.
    EXPECT_EQ(mealRows().back().amount, QStringLiteral("20.50"));
}

TEST_F(RegisterCompanionsTest, TheScanAfterMakeChangeIsTaken)
{
    app().FlagGiveChange = true;
    Lunch& lunch = open();
    lunch.activateWindow();
    enter(lunch, QStringLiteral("1001"));
    enter(lunch, QStringLiteral("MKC"));
    // The word has left the entry field; the keyboard is in the cash.
    EXPECT_TRUE(lunch.EnterID->text().isEmpty());
    WndMakeChange* change = Windows::find<WndMakeChange>();
    ASSERT_NE(change, nullptr);
    // Activation and focus changes arrive as events, so they are let through before the active
    // window is checked.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), change);
    EXPECT_EQ(change->focusWidget(), change->Tendered);
    QTest::keyClicks(change->Tendered, QStringLiteral("5"));
    QTest::keyClick(change->Tendered, Qt::Key_Return);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Back in the entry field, the next student is scanned into it as it stands.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &lunch);
    EXPECT_EQ(QApplication::focusWidget(), lunch.EnterID);
    // Typed without clicking or clearing the field first, as a scanner would do it; text left over
    // in it would spoil the ID.
    QTest::keyClicks(lunch.EnterID, QStringLiteral("1002"));
    QTest::keyClick(lunch.EnterID, Qt::Key_Return);
    EXPECT_EQ(lunch.name->text(), QStringLiteral("Brown, Ben"));
    // A single Save is enough for both students, as the scan of 1002 already stored Ann's entry.
    lunch.Save->click();
    QStringList rows;
    for (const MealRow& row : mealRows())
        rows << row.id + QLatin1Char(' ') + row.amount;
    EXPECT_EQ(rows, (QStringList{"1001 Meal", "1001 5.00", "1002 Meal"}));
}

TEST_F(RegisterCompanionsTest, OverrideIsForOneComputation)
{
    Lunch& lunch = open();
    app().FlagGiveChange = false;
    enter(lunch, QStringLiteral("1001"));
    // The button overrides the preference: 5 less the meal's 2.75 gives 2.25 back.
    makeChange(lunch, QStringLiteral("5"), &WndMakeChange::GiveChange);
    EXPECT_TRUE(lunch.Warning->text().endsWith(QStringLiteral("CHANGE: 2.25")));
    enter(lunch, QStringLiteral("1002"));
    // Accept follows the preference again, so Ben's 5 is kept whole; had the override lasted, this
    // would show change too.
    makeChange(lunch, QStringLiteral("5"), &WndMakeChange::Accept);
    EXPECT_TRUE(lunch.Warning->text().endsWith(QStringLiteral("NO CHANGE GIVEN ! ! !")));
    EXPECT_EQ(lunch.Dep->text(), QStringLiteral("5.00"));
}

TEST_F(RegisterCompanionsTest, CashGoesOnlyToTheAccountItWasMadeFor)
{
    Lunch& lunch = open();
    enter(lunch, QStringLiteral("1001"));
    lunch.MakeChange->click();
    WndMakeChange* change = Windows::find<WndMakeChange>();
    ASSERT_NE(change, nullptr);
    QTest::keyClicks(change->Tendered, QStringLiteral("5"));
    // Ben is scanned before the cashier accepts Ann's payment.
    enter(lunch, QStringLiteral("1002"));
    // Expected without a text, so that whatever is said gets through; its beginning is checked
    // after the click.
    prompts->onMessage();
    change->Accept->click();
    EXPECT_TRUE(lunch.Dep->text().isEmpty());
    EXPECT_TRUE(prompts->messages.last().startsWith(QStringLiteral("The register no longer")));
    change->close();

    // Without an account on screen: a beep, and a dialog with its first texts that computes
    // nothing but another beep.
    lunch.Clear->click();
    // Beeps are counted from here, so that earlier ones do not matter.
    const int before = prompts->beeps;
    lunch.MakeChange->click();
    EXPECT_EQ(prompts->beeps, before + 1);
    change = Windows::find<WndMakeChange>();
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->name->text(), QStringLiteral("Label:"));
    EXPECT_EQ(change->Charges->text(), QStringLiteral("Amount"));
    QTest::keyClicks(change->Tendered, QStringLiteral("5"));
    change->KeepAll->click();
    EXPECT_EQ(prompts->beeps, before + 2);
    EXPECT_TRUE(lunch.Dep->text().isEmpty());
    EXPECT_TRUE(lunch.Warning->text().isEmpty());
}

TEST_F(RegisterCompanionsTest, DialogKeysAndPlace)
{
    Lunch& lunch = open();
    enter(lunch, QStringLiteral("1001"));
    app().FlagGiveChange = true;
    // A stored place that differs from the centre, so the position checked below cannot come from
    // it.
    app().WndMakeChangeT = QStringLiteral("5");
    app().WndMakeChangeL = QStringLiteral("7");
    lunch.MakeChange->click();
    WndMakeChange* change = Windows::find<WndMakeChange>();
    ASSERT_NE(change, nullptr);
    EXPECT_FALSE(change->windowFlags() & Qt::WindowCloseButtonHint);
    // The kept place gives way to the centre of an ordinary screen.
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    // The halves are integer divisions: an available area of 1024 by 768 puts the dialog at 395,
    // 306, that is 791 / 2 and 573 / 2 + 20.
    EXPECT_EQ(change->pos(), QPoint((screen.width() - 233) / 2, (screen.height() - 195) / 2 + 20));

    QTest::keyClicks(change->Tendered, QStringLiteral("3"));
    // Escape neither closes the dialog nor takes the 3 already typed, which the Return below still
    // uses.
    QTest::keyClick(change->Tendered, Qt::Key_Escape);
    EXPECT_TRUE(change->isVisible());
    EXPECT_TRUE(lunch.Dep->text().isEmpty());
    // Any value but 0 would do; it makes the 0 after the close a sign that the dialog reset it.
    app().WhichWindow = 4;
    QTest::keyClick(change->Tendered, Qt::Key_Return);
    // With the preference on, the 3 tendered leaves 2.75 for the meal and .25 as change.
    EXPECT_EQ(lunch.Dep->text(), QStringLiteral("2.75"));
    EXPECT_EQ(Windows::find<WndMakeChange>(), nullptr);
    EXPECT_EQ(app().WhichWindow, 0);
    // The pointer is read after the dialog has closed, so no deferred delete may be sent before
    // these two lines.
    EXPECT_EQ(app().WndMakeChangeT, QString::number(change->y()));
    EXPECT_EQ(app().WndMakeChangeL, QString::number(change->x()));
}

TEST_F(RegisterCompanionsTest, FamilyDepositsGoToTheFamily)
{
    pref(344, QStringLiteral("1"));
    // Ida belongs to family 12, so her deposit is expected under F12, while Ann has no family and
    // keeps hers under her own ID.
    student(1012, QStringLiteral("Ida"), QStringLiteral("Irwin"), QStringLiteral("5"),
            QStringLiteral("P1"), {}, 12);
    Lunch& lunch = open();
    for (const char* id : {"1012", "1001"}) {
        enter(lunch, QString::fromLatin1(id));
        makeChange(lunch, QStringLiteral("5"), &WndMakeChange::KeepAll);
    }
    lunch.Save->click();
    std::vector<QString> deposits;
    for (const MealRow& row : mealRows()) {
        if (row.type == QLatin1String("D"))
            deposits.push_back(row.id);
    }
    // Ida's entry was stored by the scan of 1001 and Ann's by the Save, hence the order.
    EXPECT_EQ(deposits, (std::vector<QString>{"F12", "1001"}));
    // The scanned account stayed the current one through the commit.
    EXPECT_EQ(app().ID, QStringLiteral("1001"));
}

TEST_F(RegisterCompanionsTest, PanelButtonsStandAndPostAsDrawn)
{
    struct Button {
        char letter;
        int left, top;
    };
    struct Panel {
        // A pointer to the member rather than to a panel, because the table is built before the
        // register is open.
        AlaCartePanel* Lunch::*panel;
        QSize size;
        int points;
        bool italic;
        std::vector<Button> buttons; // in creation order
    };
    const Panel panels[] = {
        {reinterpret_cast<AlaCartePanel * Lunch::*>(&Lunch::AlaCarte8),
         {110, 70},
         14,
         true,
         {{'A', 7, 8},
          {'B', 130, 8},
          {'C', 253, 8},
          {'D', 376, 8},
          {'F', 130, 89},
          {'G', 253, 89},
          {'H', 375, 89},
          {'E', 8, 90}}},
        {reinterpret_cast<AlaCartePanel * Lunch::*>(&Lunch::AlaCarte15),
         {93, 50},
         12,
         false,
         [] {
             std::vector<Button> b;
             char letter = 'A';
             // Letters run down each column before moving right: A, B and C stand at left 7, and D
             // starts the next column at 105, 7. Five columns of three end at O.
             for (int left : {7, 105, 203, 301, 398})
                 for (int top : {7, 59, 111})
                     b.push_back({letter++, left, top});
             return b;
         }()},
        {reinterpret_cast<AlaCartePanel * Lunch::*>(&Lunch::AlaCarte24),
         {75, 37},
         11,
         false,
         [] {
             std::vector<Button> b;
             char letter = 'A';
             // Six columns of four, again downwards, from A to X. Q, the top of the fifth column,
             // stands one pixel left of the others in it, at 335.
             for (int left : {7, 89, 171, 253, 336, 416})
                 for (int top : {7, 46, 85, 124})
                     b.push_back({letter++, left == 336 && top == 7 ? 335 : left, top});
             return b;
         }()},
    };
    // Stored before the register opens, so that the caption of item E already carries it.
    pref(205, QStringLiteral("Pretzel"));
    Lunch& lunch = open();
    enter(lunch, QStringLiteral("1001"));
    for (const Panel& p : panels) {
        AlaCartePanel* panel = lunch.*(p.panel);
        EXPECT_EQ(panel->Rectangle1->geometry(), QRect(0, 0, 497, 168));
        EXPECT_EQ(panel->Rectangle1->FillColor, QColor(0, 64, 128));
        // Stops the test on a wrong count, since the loop below indexes the panel's items by the
        // table's positions.
        ASSERT_EQ(panel->Items().size(), p.buttons.size());
        // The distance from the start of the table is the panel's index, 0 to 2, and its segment
        // has the same number.
        lunch.SegmentedControl1->segment(int(&p - panels))->click();
        EXPECT_TRUE(panel->isVisible());
        QStringList posted;
        for (size_t i = 0; i < p.buttons.size(); ++i) {
            const Button& b = p.buttons[i];
            BevelButton* button = panel->Items()[i];
            EXPECT_EQ(button->objectName(), QStringLiteral("Item") + QLatin1Char(b.letter));
            EXPECT_EQ(button->geometry(), QRect(QPoint(b.left, b.top), p.size)) << b.letter;
            EXPECT_EQ(button->font().pointSize(), Design::points(p.points));
            EXPECT_EQ(button->font().italic(), p.italic);
            EXPECT_TRUE(button->font().bold());
            // A click leaves the keyboard in the entry field; Tab still reaches the item.
            EXPECT_FALSE(button->focusPolicy() & Qt::ClickFocus);
            // Captions are kept by letter, not by creation order: E is entry 4, although the first
            // panel creates it last.
            EXPECT_EQ(button->text(), app().AlaItem[size_t(b.letter - 'A')]);
            button->click();
            // The list shows the newest item first, so the expected letters are built from the
            // front.
            posted.prepend(QString(QLatin1Char(b.letter)).toLower());
        }
        EXPECT_EQ(column(*lunch.AlaList, 0), posted);
        // Emptied so that the next panel's comparison holds only its own items.
        lunch.AlaList->clear();
    }
    EXPECT_EQ(lunch.AlaCarte8->Item(QLatin1Char('E'))->text(), QStringLiteral("Pretzel"));
    EXPECT_TRUE(lunch.AlaCarte8->Item(QLatin1Char('H'))->text().isEmpty());
    // Four less than the width of its Rectangle1, yet the last column still fits: 416 + 75 = 491.
    EXPECT_EQ(lunch.AlaCarte24->width(), 493);
    // The three lie on one another; one shows at a time.
    EXPECT_FALSE(lunch.AlaCarte8->isVisible());
    EXPECT_FALSE(lunch.AlaCarte15->isVisible());
}

TEST_F(RegisterCompanionsTest, PanelPressWithoutAStudentAndAtTwiceTheSize)
{
    Lunch& lunch = open();
    QTest::keyClicks(lunch.EnterID, QStringLiteral("10"));
    // The 10 was typed without Return. The press first tries it as an ID, and as no such account
    // exists it warns, beeps and empties the field instead of posting item C.
    lunch.AlaCarte8->Item(QLatin1Char('C'))->click();
    EXPECT_EQ(lunch.Warning->text(), QStringLiteral("ID number does not exist. Try again!!!\r"));
    EXPECT_EQ(prompts->beeps, 1);
    EXPECT_TRUE(lunch.EnterID->text().isEmpty());

    AlaCarte* panel = lunch.AlaCarte8;
    // Read before the resize, as the font grows with the panel.
    const int points = panel->Item(QLatin1Char('A'))->font().pointSize();
    // Twice the drawn 497 by 168, so item A's 7, 8, 110, 70 become 14, 16, 220, 140.
    panel->resize(994, 336);
    EXPECT_EQ(panel->Item(QLatin1Char('A'))->geometry(), QRect(14, 16, 220, 140));
    EXPECT_EQ(panel->Item(QLatin1Char('A'))->font().pointSize(), 2 * points);

    // A panel left without a register posts nothing and makes none.
    AlaCarte loose;
    // The panel outlives the only register, so its click has nowhere to post.
    delete &lunch;
    loose.Item(QLatin1Char('A'))->click();
    EXPECT_EQ(Windows::find<Lunch>(), nullptr);
}

TEST_F(RegisterCompanionsTest, TrackCountsOfThePendingEntries)
{
    pref(312, QStringLiteral("North"));
    // The last argument is the student's track: 2 for Jo, 5 for Kim and 7 for Lee, one past the
    // six tracks that are counted.
    student(1020, QStringLiteral("Jo"), QStringLiteral("Judd"), QStringLiteral("9"),
            QStringLiteral("P1"), {}, 0, {}, 2);
    student(1021, QStringLiteral("Kim"), QStringLiteral("Kane"), QStringLiteral("9"),
            QStringLiteral("P1"), {}, 0, {}, 5);
    student(1022, QStringLiteral("Lee"), QStringLiteral("Lam"), QStringLiteral("9"),
            QStringLiteral("P1"), {}, 0, {}, 7);
    // Pending rows of a family and of an account that is gone.
    for (const char* id : {"F12", "5555"})
        store().RBData->execute(QStringLiteral("INSERT INTO Meal (MealAmt, MealID, MealName, "
                                               "MealTrans, MealDate, TransNumber, MealType) "
                                               "VALUES ('Meal', ?, 'x', 1, '2026-03-16', 1, 'L')"),
                                {QString::fromLatin1(id)});
    // Opened after the two rows were inserted, so they are already listed and end up at the bottom
    // of the newest-first list.
    Lunch& lunch = open();
    for (const char* entry : {"1020", "AML", "AML", "AMK", "1021", "a", "b", "1022", "1003"})
        enter(lunch, QString::fromLatin1(entry));
    // Tracks Info commits the entry on screen before it counts.
    lunch.BevelButton2->click();
    TrackData* tracks = Windows::find<TrackData>();
    ASSERT_NE(tracks, nullptr);
    EXPECT_EQ(tracks->Tracks[1]->text(), QStringLiteral("North"));
    EXPECT_TRUE(tracks->Tracks[0]->text().isEmpty());
    // Reads one column of the window: places 0 to 5 are tracks 1 to 6, and place 6 is the total.
    const auto shown = [](const std::array<QLineEdit*, 7>& fields) {
        QStringList texts;
        for (const QLineEdit* field : fields)
            texts << field->text();
        return texts;
    };
    // Track 7, track 0, the family and the account that is gone count nowhere.
    EXPECT_EQ(shown(tracks->Meals), (QStringList{"", "3", "", "", "1", "", "4"}));
    // Jo's meal and two AML entries make the three meals above, and her AMK is the one milk. Kim's
    // a and b share a single row, so they count once under Ala. A track without entries shows
    // blank, not 0.
    EXPECT_EQ(shown(tracks->Milks), (QStringList{"", "1", "", "", "", "", "1"}));
    EXPECT_EQ(shown(tracks->Ala), (QStringList{"", "", "", "", "1", "", "1"}));
    // The track of each row, newest first: 1003, Lee, Kim's two rows, Jo's four, then the two rows
    // inserted by hand.
    EXPECT_EQ(column(*lunch.BufferList, 7),
              (QStringList{"0", "7", "5", "5", "2", "2", "2", "2", "0", "0"}));
    EXPECT_FALSE(tracks->PB->isVisible());
    // Shown again, not counted again.
    enter(lunch, QStringLiteral("1020"));
    lunch.BtnShowTrackData->click();
    EXPECT_EQ(Windows::find<TrackData>(), tracks);
    EXPECT_EQ(tracks->Meals[1]->text(), QStringLiteral("3"));

    // Closed and opened again: counted afresh; Show Track Data leaves the entry on screen out.
    tracks->close();
    // Stores Jo's second meal, which is the one that the new count adds.
    lunch.Save->click();
    enter(lunch, QStringLiteral("1020"));
    lunch.BtnShowTrackData->click();
    tracks = Windows::find<TrackData>();
    ASSERT_NE(tracks, nullptr);
    // Three from before and the one just saved. The meal scanned after it is still on screen, so
    // the count is not 5.
    EXPECT_EQ(tracks->Meals[1]->text(), QStringLiteral("4"));
    EXPECT_EQ(lunch.ID->text(), QStringLiteral("1020"));
}

TEST_F(RegisterCompanionsTest, TrackCountsOfAnEmptyList)
{
    Lunch& lunch = open();
    lunch.BtnShowTrackData->click();
    TrackData* tracks = Windows::find<TrackData>();
    ASSERT_NE(tracks, nullptr);
    EXPECT_EQ(tracks->windowTitle(), QStringLiteral("Meal Track Data"));
    // Track rows without entries stay blank, whereas the totals below do show a 0.
    for (size_t r = 0; r < 6; ++r) {
        EXPECT_TRUE(tracks->Meals[r]->text().isEmpty());
        EXPECT_TRUE(tracks->Ala[r]->text().isEmpty());
    }
    for (auto* total : {tracks->Meals[6], tracks->Milks[6], tracks->Ala[6]})
        EXPECT_EQ(total->text(), QStringLiteral("0"));
    // Tab order: each track's row across, its name and then its counts.
    QStringList order;
    // Follows the focus chain from the first name field for 24 steps, six rows of four fields, and
    // notes a short code for each field met.
    QWidget* at = tracks->Tracks[0];
    for (int i = 0; i < 24; ++i) {
        for (size_t r = 0; r < 7; ++r) {
            // Place 6 holds the totals, which have no name field, so Tracks must not be indexed
            // there.
            if (r < 6 && at == tracks->Tracks[r])
                order << QStringLiteral("T%1").arg(r);
            if (at == tracks->Meals[r])
                order << QStringLiteral("M%1").arg(r);
            if (at == tracks->Milks[r])
                order << QStringLiteral("K%1").arg(r);
            if (at == tracks->Ala[r])
                order << QStringLiteral("A%1").arg(r);
        }
        // A stop that is none of these fields adds no code, so a stray widget between them would
        // leave the list short and fail the last check.
        at = at->nextInFocusChain();
    }
    // Nine codes rather than eight, to see the order cross from the end of one row into the next.
    EXPECT_EQ(order.mid(0, 9).join(QLatin1Char(' ')), QStringLiteral("T0 M0 K0 A0 T1 M1 K1 A1 T2"));
    // Row 5 starts at code 20, after five rows of four.
    EXPECT_EQ(order.mid(20, 4).join(QLatin1Char(' ')), QStringLiteral("T5 M5 K5 A5"));
}

} // namespace
