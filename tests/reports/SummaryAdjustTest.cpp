// The summary adjustment window driven as the office uses it: opened from the summaries
// window, typed into, saved; the stored row read back from the data file.

#include "SummariesFixture.h"

#include <QFile>
#include <QLineEdit>
#include <QTest>

namespace {

// Drives the adjustment window through its own widgets, then compares its 21 numbered fields with
// the row found in the Summaries table. A test reaches the window either through addAdjustment,
// which makes a new entry, or by handing over a listed row to be replaced. Field numbers run from
// 1 to 21 in the same order as the columns that storedRows selects, so field n is cell n - 1 of a
// stored row. Closed windows go away by deferred deletion, so the tests flush those events before
// they look a window up again. Expected messages are registered before the click that raises them.
class SummaryAdjustTest : public SummariesTest {
protected:
    // "Add Adjustment" on a summaries window searched for its popups' choice.
    SummaryAdjustWnd* addAdjustment(SummariesWnd* w)
    {
        w->Search->click();
        w->BevelButton2->click();
        return openAdjust();
    }
    static SummaryAdjustWnd* openAdjust()
    {
        // The cast gives null both when no such window is open and when the one found has another
        // type, so callers can test the result to learn whether a window is there.
        return qobject_cast<SummaryAdjustWnd*>(
            WorkWindows::existing(QStringLiteral("SummaryAdjustWnd")));
    }
    static void closeWindows()
    {
        for (const char* name : {"SummaryAdjustWnd", "SummariesWnd"}) {
            if (QWidget* window = WorkWindows::existing(QLatin1String(name)))
                window->close();
        }
        // No event loop runs between test steps, so the deletions queued by close() are delivered
        // here by hand. Without this the next lookup could still find the window just closed.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Types into a field as the user does (each key an edit).
    static void type(SummaryAdjustWnd* a, int index, const QString& text)
    {
        // clear() changes the text without emitting textEdited, while the key clicks after it do
        // emit that signal. An empty text would therefore blank the field without counting as a
        // user's edit.
        a->field(index)->clear();
        QTest::keyClicks(a->field(index), text);
    }
    static QStringList fields(const SummaryAdjustWnd* a)
    {
        QStringList texts;
        // The field numbers start at 1, so field n ends up at position n - 1 of the list.
        for (int index = 1; index <= 21; ++index)
            texts << a->field(index)->text();
        return texts;
    }
    QStringList storedRows()
    {
        // Track is read with its SQLite storage class in front, so a number stored as text would
        // show as "text:0" and fail against "integer:0". Ordering by rowid makes the last line the
        // newest row, which later tests rely on.
        const auto rows = store().RBData->select(QStringLiteral(
            "SELECT Type, Date, FW, RW, PW, AW, Free, Reduced, R2, Pay1, Pay2, Pay3, Adult, CG, "
            "AG, Milk, Meals, Total, typeof(Track) || ':' || Track, AlaCarte, Adjust "
            "FROM Summaries ORDER BY rowid"));
        QStringList lines;
        for (const auto& row : rows->rows()) {
            QStringList cells;
            for (const QVariant& value : row)
                cells << value.toString();
            lines << cells.join('|');
        }
        return lines;
    }
    // A stored row as storedRows() gives it, from its 21 values.
    static QString stored(const QStringList& values)
    {
        // The count guards against a miscounted literal in a test, which would otherwise show up
        // only as a confusing mismatch of joined text.
        EXPECT_EQ(values.size(), 21);
        return values.join('|');
    }
    qint64 lastRowid()
    {
        return store()
            .RBData->select(QStringLiteral("SELECT max(rowid) FROM Summaries"))
            ->field(0)
            .toLongLong();
    }
};

TEST_F(SummaryAdjustTest, WindowFrameFieldsAndFocusOrder)
{
    SummaryAdjustWnd* a = addAdjustment(open());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->windowTitle(), QStringLiteral("Summary Adjustment"));
    EXPECT_EQ(a->minimumSize(), a->maximumSize()) << "fixed size";
    EXPECT_EQ(a->width(), 488);
    EXPECT_EQ(a->Label[4]->text(), QStringLiteral("Reduced Workers"));
    EXPECT_EQ(a->Label[19]->text(), QStringLiteral("Track"));
    EXPECT_EQ(a->Label[20]->text(), QStringLiteral("Ala Carte"));
    // Type, date and track are filled from the selectors beside them, so the user cannot type into
    // these three.
    for (int index : {1, 2, 19})
        EXPECT_TRUE(a->field(index)->isReadOnly()) << index;
    EXPECT_FALSE(a->field(21)->isReadOnly());
    EXPECT_FALSE(a->rowID->isVisibleTo(a));
    // One caption and 31 days make 32 entries. The caption sits at row 0, so a row's index equals
    // its day number, and other tests use setCurrentIndex(5) for the 5th.
    EXPECT_EQ(a->Day->count(), 32);
    EXPECT_EQ(a->Day->itemText(0), QStringLiteral("Day"));

    // Tab goes as the controls stand: the date, the type and its field, the track and the
    // fields to its side, the columns of figures, the note, then the buttons along the foot.
    const auto next = [a](QWidget* from) {
        // The focus chain also holds widgets that Tab passes over, so the loop skips those without
        // tab focus, hidden or disabled. The chain is circular, which means the search comes back
        // round to its starting widget if nothing else qualifies.
        QWidget* w = from->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(a) || !w->isEnabled())
            w = w->nextInFocusChain();
        return w;
    };
    const std::vector<QWidget*> order{a->Day,      a->Month,    a->Year,     a->Type,
                                      a->field(1), a->Track,    a->field(2), a->field(19),
                                      a->field(3), a->field(4), a->field(5)};
    for (size_t i = 1; i < order.size(); ++i)
        EXPECT_EQ(next(order[i - 1]), order[i]) << i;
    EXPECT_EQ(next(a->field(11)), a->field(12));
    EXPECT_EQ(next(a->field(21)), a->PictureButton1);
    EXPECT_EQ(next(a->BtnClear), a->BtnSave);

    app().Installation.manualLocation = QStringLiteral("https://manual.example/");
    a->PictureButton1->click();
    ASSERT_EQ(prompts->urls.size(), 1);
    EXPECT_TRUE(prompts->urls.at(0).endsWith(
        QStringLiteral("doku.php?id=monthly_summaries#summary_report_adjustments")));
}

TEST_F(SummaryAdjustTest, OpensWithTheSummariesWindowsChoices)
{
    // The rows are listed in the order they are added, so row 0 carries the unreadable day and row
    // 2 is the last one. The selectedRow values below depend on that order.
    addSummary("L", "2024-03-xx", {"1"});
    addSummary("L", "2024-03-04", {"1"});
    addSummary("L", "2024-03-09", {"1"});
    struct Case {
        const char* name;
        const char* type;
        const char* month;
        int selectedRow; // -1 none
        QStringList typeDateTrack;
    };
    // Only the day falls back to today, expected here as the 15th; month and year still come from
    // the popups. That is why January gives 2024-01-15, and why the whole school year, having no
    // single month, leaves a gap in "2024--15".
    const Case cases[] = {
        {"no row chosen: the last row's day", "Lunch", "March", -1, {"L", "2024-03-09", "0"}},
        {"the chosen row's day", "Lunch", "March", 1, {"L", "2024-03-04", "0"}},
        {"a day that is no number: today", "Lunch", "March", 0, {"L", "2024-03-15", "0"}},
        {"an empty list: today", "Snack", "March", -1, {"S", "2024-03-15", "0"}},
        {"all types: no type", "All", "March", 1, {"", "2024-03-04", "0"}},
        {"the school year: no month", "Lunch", "Entire School Year", -1, {"L", "2024--15", "0"}},
        {"January of the calendar year", "Deposit", "January", -1, {"D", "2024-01-15", "0"}},
    };
    for (const Case& c : cases) {
        // Each case needs a newly made adjustment window, since the choices under test are those
        // it takes over on opening.
        closeWindows();
        SummariesWnd* w = open();
        choose(w, c.type, c.month);
        w->Search->click();
        if (c.selectedRow >= 0)
            w->SumList->setCurrentItem(w->SumList->topLevelItem(c.selectedRow));
        w->BevelButton2->click();
        SummaryAdjustWnd* a = openAdjust();
        ASSERT_NE(a, nullptr) << c.name;
        EXPECT_EQ(QStringList({a->field(1)->text(), a->field(2)->text(), a->field(19)->text()}),
                  c.typeDateTrack)
            << c.name;
        EXPECT_EQ(a->Year->currentText(), QStringLiteral("2024"));
    }
    // The calendar year follows the Year popup: August 2021 and January 2022.
    SummaryAdjustWnd* a = openAdjust();
    // setCurrentText does not emit activated, so the date field has to follow the change of the
    // current entry itself.
    a->Year->setCurrentText(QStringLiteral("2021"));
    a->Month->setCurrentText(QStringLiteral("August"));
    EXPECT_TRUE(a->field(2)->text().startsWith(QStringLiteral("2021-08-")));
    a->Year->setCurrentText(QStringLiteral("2022"));
    a->Month->setCurrentText(QStringLiteral("January"));
    EXPECT_TRUE(a->field(2)->text().startsWith(QStringLiteral("2022-01-")));
}

TEST_F(SummaryAdjustTest, TrackFieldHoldsTheTracksNumber)
{
    // Track 2 is left out on purpose, so popup row and track number differ: row 2 is track 3. A
    // field filled with the row index would show "2" and fail.
    app().TrackNo[1] = 1;
    app().TrackNo[3] = 1;
    app().Tracks[1] = QStringLiteral("Red");
    app().Tracks[3] = QStringLiteral("Green");
    SummariesWnd* w = open();
    w->Track->setCurrentIndex(2);
    SummaryAdjustWnd* a = addAdjustment(w);
    EXPECT_EQ(a->Track->currentText(), QStringLiteral("3 - Green"));
    EXPECT_EQ(a->field(19)->text(), QStringLiteral("3")) << "the number, not the row";
    a->Track->setCurrentIndex(0);
    EXPECT_EQ(a->field(19)->text(), QStringLiteral("0"));
    a->Track->setCurrentIndex(1);
    EXPECT_EQ(a->field(19)->text(), QStringLiteral("1"));
}

TEST_F(SummaryAdjustTest, TypedAdjustmentIsStoredAsItsRowAndListed)
{
    SummariesWnd* w = open();
    SummaryAdjustWnd* a = addAdjustment(w);
    a->Day->setCurrentIndex(5);
    type(a, 3, "1");
    type(a, 7, "4");
    type(a, 8, "2");
    type(a, 14, "-1");
    type(a, 16, "3");
    type(a, 20, "1.25");
    type(a, 21, "Late count from the kitchen");
    // Meals and Total were never typed. Meals is 1 + 4 + 2 - 1 = 6, Total adds the 3 milks to make
    // 9, and the 1.25 à la carte is left out. Fields not touched stay empty rather than turning
    // into 0.
    EXPECT_EQ(
        fields(a),
        QStringList({"L", "2024-03-05", "1", "",  "",  "",     "4",
                     "2", "",           "",  "",  "",  "",     "-1",
                     "",  "3",          "6", "9", "0", "1.25", "Late count from the kitchen"}));
    // The picture has to be taken before the save, because a successful save closes the window.
    if (qEnvironmentVariableIsSet("PLATEWELL_KEEP_OUTPUT"))
        a->grab().save(qEnvironmentVariable("PLATEWELL_KEEP_OUTPUT") + "/summary-adjustment.png");

    // Saved after the summaries window was closed: it is made anew and shows the row.
    w->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The summaries window has really been destroyed by now, so saving must not depend on the
    // window that opened this one.
    a->BtnSave->click();
    EXPECT_EQ(
        storedRows(),
        QStringList{stored(
            {"L", "2024-03-05", "1", "",  "",          "",     "4",
             "2", "",           "",  "",  "",          "",     "-1",
             "",  "3",          "6", "9", "integer:0", "1.25", "Late count from the kitchen"})});
    if (qEnvironmentVariableIsSet("PLATEWELL_KEEP_OUTPUT"))
        QFile::copy(programFile(QStringLiteral("QZD2011.kvb")),
                    qEnvironmentVariable("PLATEWELL_KEEP_OUTPUT") + "/adjusted.kvb");
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(openAdjust(), nullptr) << "a stored row closes the window";
    // The old pointer is dangling since the deletion above, so w has to be looked up again before
    // it is used.
    w = qobject_cast<SummariesWnd*>(WorkWindows::existing(QStringLiteral("SummariesWnd")));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->SumList->topLevelItemCount(), 1);
    EXPECT_EQ(row(w, 0).at(19), QStringLiteral("Late count from the kitchen"));
    // The list item carries its rowid as user data, which ties a listed line to its stored row.
    EXPECT_EQ(w->SumList->topLevelItem(0)->data(0, Qt::UserRole).toLongLong(), lastRowid());
}

TEST_F(SummaryAdjustTest, SaveChecksReasonTypeDateAndTrackInThatOrder)
{
    SummaryAdjustWnd* a = addAdjustment(open());
    // Clearing also empties type, date and track, so each of the checks below starts out unmet.
    a->BtnClear->click();
    EXPECT_EQ(fields(a), QStringList(21, QString()));
    const QString reason = "You must enter an explanation for this adjustment.";
    const QString kind = "You must enter a type for this adjustment. Choose an option from the "
                         "type selector provided.";
    const QString date = "You must enter a proper date using the selectors provided.";
    const QString track = "You must enter a Track option from the selector provided.";
    struct Step {
        std::function<void()> act;
        QString message; // empty: stored
    };
    // The steps build on each other in the same window: each one mends what the previous message
    // complained of, and the next check in line then answers. Reordering them would change which
    // message appears. Five characters are too few for a reason and six are enough.
    const Step steps[] = {
        {[] {}, reason},
        {[a] { type(a, 21, "Count"); }, reason}, // five characters
        {[a] { type(a, 21, "Counts"); }, kind},
        {[a] { a->Type->setCurrentIndex(1); }, date},
        {[a] { a->Day->setCurrentIndex(0); }, date}, // "2024-03-Day"
        {[a] {
             // Months stand in school-year order starting with August, so row 6 is February. 2024
             // is a leap year, which is why the 30th is refused here while the 29th passes in the
             // next step.
             a->Month->setCurrentIndex(6);
             a->Day->setCurrentIndex(30);
         },
         date}, // Feb 30
        {[a] { a->Day->setCurrentIndex(29); }, track},
        {[a] {
             type(a, 21, "Counts*2");
             // The track popup already stands at row 0, and setting the same index again would
             // emit nothing. Emitting activated stands for the user picking the entry that is
             // already shown.
             emit a->Track->activated(0);
         },
         "An adjustment cannot contain the character *."},
        {[a] { type(a, 21, "Counts twice"); }, QString()},
    };
    for (const Step& step : steps) {
        step.act();
        // The message is announced before the click, and the pending count has to be back at 0
        // afterwards, which shows that it really appeared.
        if (!step.message.isEmpty())
            prompts->onMessage(step.message);
        a->BtnSave->click();
        EXPECT_EQ(prompts->pending(), 0) << step.message.toStdString();
        if (!step.message.isEmpty()) {
            EXPECT_TRUE(storedRows().isEmpty()) << step.message.toStdString();
        }
    }
    // The 14 bars close the 14 empty cells from FW to Milk. Meals and Total are stored as 0, while
    // the untouched à la carte cell stays empty.
    EXPECT_EQ(storedRows(),
              QStringList({"B|2024-02-29|" + QString(14, '|') + "0|0|integer:0||Counts twice"}));
}

TEST_F(SummaryAdjustTest, FiguresThatDoNotReadWhollyAreRefusedNamingTheField)
{
    SummariesWnd* w = open();
    const QString count = " must be a whole number, such as 12 or -3. Nothing was saved.";
    const QString amount = " must be an amount such as 12.50 or -3.25, with at most two "
                           "decimals and no commas. Nothing was saved.";
    struct Case {
        int typeRow; // 0 lunch, 3 deposit
        int index;
        const char* text;
        QString message; // empty: stored
    };
    // The type decides how a figure is read. On a lunch row the counts must be whole numbers,
    // while on a deposit row the same fields take up to two decimals. À la carte is an amount even
    // on a lunch row, so "2,50" gets the amount message there. A leading minus is accepted, a
    // leading plus is not.
    const Case cases[] = {
        {0, 3, "abc", "The Free Workers" + count},
        {0, 7, "1e9", "The Free" + count},       // read as 1 on screen, a billion when summed
        {0, 16, "1.23456", "The Milks" + count}, // a lunch row counts its milks
        {0, 16, "1.5", "The Milks" + count},
        {0, 14, "+2", "The Child Guest" + count},
        {0, 20, "2,50", "The Ala Carte" + amount},
        {3, 8, "1.234", "The Reduced" + amount}, // a deposit row holds money
        {3, 16, "$5", "The Milks" + amount},
        // Adjustments may take meals and money away.
        {0, 7, "-2", QString()},
        {3, 7, "-2.50", QString()},
        {3, 20, ".75", QString()},
    };
    qsizetype stored = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A stored case closes its window and a refused one leaves it open. Flushing first makes
        // openAdjust() return null after a stored case, so that a new window is opened instead of
        // a dying one being reused.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SummaryAdjustWnd* a = openAdjust() ? openAdjust() : addAdjustment(w);
        a->BtnClear->click();
        a->Type->setCurrentIndex(c.typeRow);
        // Clear has emptied type, track and date, but the popups may already stand at the wanted
        // rows, where setCurrentIndex emits nothing. The explicit signals fill the three fields
        // again so that the figure check is reached.
        emit a->Type->activated(c.typeRow);
        emit a->Track->activated(0);
        emit a->Day->activated(a->Day->currentIndex());
        type(a, 21, "Recounted at the office");
        type(a, c.index, QLatin1String(c.text));
        if (!c.message.isEmpty())
            prompts->onMessage(c.message);
        a->BtnSave->click();
        EXPECT_EQ(prompts->pending(), 0);
        if (c.message.isEmpty()) {
            ASSERT_EQ(storedRows().size(), ++stored);
            // The text must be stored exactly as typed, so ".75" does not become "0.75".
            EXPECT_EQ(storedRows().last().split('|').at(c.index - 1), QLatin1String(c.text));
            continue;
        }
        EXPECT_EQ(storedRows().size(), stored);
        // focusWidget() reports the child last given focus even when the window is not the active
        // one, so this holds on a test machine without real window activation.
        EXPECT_EQ(a->focusWidget(), a->field(c.index));
    }
}

TEST_F(SummaryAdjustTest, CalculateFollowsTheUsersEdits)
{
    SummaryAdjustWnd* a = addAdjustment(open());
    struct Case {
        int typeRow; // 0 lunch, 3 deposit
        std::vector<std::pair<int, QString>> typed;
        QString meals, total;
    };
    // The running sum is cut to a whole number after each addition, not once at the end: 2.7 and
    // 1.6 give 2, then 3.6 cut to 3, where a single cut would give 4. A Meals figure typed by hand
    // is overwritten by the calculation. Unlike on a lunch row, à la carte does count in a
    // deposit's total: .30 + 2 + 1 = 3.3.
    const Case cases[] = {
        {0, {{3, "2.7"}, {4, "1.6"}}, "3", "3"},          // 2, then 3.6 cut to 3
        {0, {{3, "5"}, {7, "-1.5"}}, "3", "3"},           // 5, then 3.5 cut to 3
        {0, {{3, "10"}, {16, "4"}}, "10", "14"},          // milk is added to the meals
        {0, {{3, "10"}, {16, "2.5"}}, "10", "12.5"},      // a total with decimals keeps them
        {0, {{7, "1"}, {20, "9"}, {17, "50"}}, "1", "1"}, // à la carte is in no total
        // A deposit holds money: no meals, its amounts added to the cent.
        {3, {{7, ".10"}, {8, ".10"}, {9, ".10"}, {16, "2"}, {20, "1"}}, "0", "3.3"},
    };
    for (const Case& c : cases) {
        a->BtnClear->click();
        a->Type->setCurrentIndex(c.typeRow);
        emit a->Type->activated(c.typeRow);
        for (const auto& [index, text] : c.typed)
            type(a, index, text);
        EXPECT_EQ(a->field(17)->text(), c.meals) << c.typed.front().second.toStdString();
        EXPECT_EQ(a->field(18)->text(), c.total) << c.typed.front().second.toStdString();
    }

    // Changing the type of typed figures recomputes them.
    a->BtnClear->click();
    a->Type->setCurrentIndex(0);
    type(a, 7, "4");
    type(a, 16, "1.5");
    EXPECT_EQ(a->field(18)->text(), QStringLiteral("5.5"));
    // No field is edited here; the change of type alone has to trigger the calculation. As money,
    // 4 + 1.5 still makes 5.5, but a deposit has no meals.
    a->Type->setCurrentIndex(3);
    EXPECT_EQ(QStringList({a->field(17)->text(), a->field(18)->text()}), QStringList({"0", "5.5"}));
}

TEST_F(SummaryAdjustTest, ReplacementKeepsTheHandedOverTotalsAndTheOldRowWhenTheAddFails)
{
    // The stored Meals of 10 deliberately disagrees with its parts, 1 + 5 = 6, so a recalculation
    // on opening would be noticed.
    addSummary("L", "2024-03-05",
               {"1", "", "", "", "5", "", "", "", "", "", "", "", "", "", "10", "11"}, "0", 0,
               "First count");
    const qint64 old = lastRowid();
    SummariesWnd* w = open();
    w->Search->click();
    SummaryAdjustWnd* a = handOver(w, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->rowID->text(), QString::number(old));
    // The handed-over Meals and Total stand until the user edits a field.
    EXPECT_EQ(QStringList({a->field(17)->text(), a->field(18)->text()}), QStringList({"10", "11"}));

    // The store refuses the new row: the old one stays, the window keeps its contents.
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Summaries "
                        "WHEN NEW.Adjust LIKE 'Refused%' BEGIN SELECT RAISE(ABORT, 'no'); END"));
    type(a, 21, "Refused recount");
    type(a, 7, "6");
    // The edit replaces the handed-over figures with calculated ones: 1 free worker and 6 free
    // meals make 7.
    EXPECT_EQ(QStringList({a->field(17)->text(), a->field(18)->text()}), QStringList({"7", "7"}));
    // The first message is accepted with any wording, because it carries the store's own error
    // text; only its opening words are checked afterwards.
    prompts->onMessage().onMessage(QStringLiteral("Summary was not added"));
    a->BtnSave->click();
    EXPECT_TRUE(prompts->messages.at(1).startsWith(QStringLiteral("there is an error in :")));
    const QString first =
        stored({"L", "2024-03-05", "1", "", "", "",   "5",  "",          "",  "",           "",
                "",  "",           "",  "", "", "10", "11", "integer:0", "0", "First count"});
    // The old row may go only when the new one has been stored; otherwise a refused insert would
    // lose the day's figures.
    EXPECT_EQ(storedRows(), QStringList{first});
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(openAdjust(), a);
    EXPECT_EQ(a->field(21)->text(), QStringLiteral("Refused recount"));
    EXPECT_EQ(w->SumList->topLevelItemCount(), 1);

    // Accepted: the old row is replaced by the new one.
    type(a, 21, "Second count");
    a->BtnSave->click();
    // A replacement writes 0 into the cells that were empty in the old row and ".00" for à la
    // carte, unlike a new adjustment, which keeps untouched cells empty.
    EXPECT_EQ(storedRows(), QStringList({"L|2024-03-05|1|0|0|0|6|0|0|0|0|0|0|0|0|0|7|7|"
                                         "integer:0|.00|Second count"}));
}

// An adjustment's meals are priced as it is saved; a replaced row keeps what its meals were
// charged and adds or takes away the change at today's price.
TEST_F(SummaryAdjustTest, AnAdjustmentsMealsKeepTheirPriceOfTheDayItIsSaved)
{
    setPref(104, "3.00"); // lunch, pay 1
    setPref(124, "0.40"); // milk, pay 1
    // ifnull separates a NULL charge from an empty one, which would otherwise both read as empty
    // text. The newest row comes first, so text(0) belongs to the row just saved.
    const auto charged = [this] {
        return store()
            .RBData
            ->select(QStringLiteral("SELECT ifnull(Charged, '<none>') FROM Summaries "
                                    "ORDER BY rowid DESC"))
            ->text(0);
    };
    SummariesWnd* w = open();
    SummaryAdjustWnd* a = addAdjustment(w);
    type(a, 10, "2");
    type(a, 16, "1");
    type(a, 21, "Two lunches not scanned");
    a->BtnSave->click();
    // The ten amounts follow fields 7 to 16, so Pay 1 is fourth and milk is last: 2 × 3.00 = 6 and
    // 1 × 0.40 = 0.4.
    EXPECT_EQ(charged(), QStringLiteral("0:0:0:6:0:0:0:0:0:0.4"));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // An adjustment saved at 2.50 a lunch: one lunch fewer takes 3.00 off, the rest stands.
    exec(QStringLiteral("DELETE FROM Summaries"));
    // The old charge is 30 × 2.50 = 75 for lunches and 2 × 0.40 = 0.8 for milk.
    addSummary("L", "2024-03-05", {"", "", "", "", "", "", "", "30", "", "", "", "", "", "2"}, "0",
               0, "Late count", "0:0:0:75:0:0:0:0:0:0.8");
    w->Search->click();
    ASSERT_EQ(w->SumList->topLevelItemCount(), 1);
    a = handOver(w, 0);
    ASSERT_NE(a, nullptr);
    type(a, 10, "29");
    type(a, 21, "Counted twice");
    a->BtnSave->click();
    // Only the difference is priced: 75 - 1 × 3.00 = 72. Pricing the whole row again would give 29
    // × 3.00 = 87. The milk count did not change, so its 0.8 stands.
    EXPECT_EQ(charged(), QStringLiteral("0:0:0:72:0:0:0:0:0:0.8"));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A row that kept no charge stays without one: it is priced when printed.
    exec(QStringLiteral("DELETE FROM Summaries"));
    addSummary("L", "2024-03-05", {"", "", "", "", "", "", "", "30"}, "0", 0, "Late count");
    w->Search->click();
    a = handOver(w, 0);
    ASSERT_NE(a, nullptr);
    type(a, 10, "29");
    type(a, 21, "Counted twice");
    a->BtnSave->click();
    EXPECT_EQ(charged(), QString());
}

} // namespace
