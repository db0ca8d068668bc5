// The à la carte analysis: units per item letter from the month's à la carte charges, priced
// at the current preference prices in whole cents, and the export of the item list.

#include "store/StoreFixture.h"

#include "app/Menu.h"
#include "app/WorkWindows.h"
#include "common/Dates.h"
#include "tools/AlaCarteAnalyzer.h"
#include "tools/ToolWindows.h"

#include <QFile>

namespace {

// Drives the à la carte window through its own buttons and reads the results from its cells. SetUp
// fixes the clock at 10 January 2022 and puts three items in the preferences; a test then writes
// charges with sell(), opens the window with open() and runs a report, whose figures cell() reads
// back. The quantities stay empty until a report is run. Dialogs a click will raise are queued on
// prompts before that click.
class AlaCarteAnalyzerTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // The clock reads today at each call: this month is January 2022, and last month falls in
        // the year before.
        Dates::setClock([this] { return QDateTime(today, QTime(9, 0)); });
        // Index 0 is A and 25 is Z, in the order of the window's rows, so index 2 fills the row of
        // C.
        app().AlaItem[0] = QStringLiteral("Apple");
        app().AlaAmt[0] = QStringLiteral(".50");
        app().AlaItem[2] = QStringLiteral("Cookie");
        app().AlaAmt[2] = QStringLiteral("1.25");
        app().AlaItem[25] = QStringLiteral("Zucchini"); // no price
        ToolWindows::provide();
    }
    void TearDown() override
    {
        // The windows go before the fixture beneath them is taken down, the reverse of SetUp.
        WorkWindows::clear();
        StoreFixture::TearDown();
    }

    AlaCarteAnalyzer* open()
    {
        auto* window =
            qobject_cast<AlaCarteAnalyzer*>(WorkWindows::fetch(QStringLiteral("AlaCarteAnalyzer")));
        WorkWindows::show(window);
        return window;
    }

    // A charge of the given entries ("C" …) with the count written before them.
    void sell(const QString& mealDate, const QString& count, const QStringList& letters)
    {
        // A count of 3 with C and A gives "3:::C:*:Item:*:9.99:::A:*:Item:*:9.99:::". The 9.99
        // matches no preference price, so a report that took its prices from the charge would show
        // wrong amounts.
        QString text = count + QStringLiteral(":::");
        for (const QString& letter : letters)
            text += letter + QStringLiteral(":*:Item:*:9.99:::");
        addHistory(7, QStringLiteral("A"), QStringLiteral("1.00"), mealDate + " 12:00:00", mealDate,
                   text);
    }

    // Rows count from 0 for A; the columns are letter, description, price, quantity and amount.
    QString cell(AlaCarteAnalyzer* window, int row, int column)
    {
        return window->list->item(row, column)->text();
    }

    QDate today{2022, 1, 10};
};

TEST_F(AlaCarteAnalyzerTest, CountsUnitsPerLetterAndPricesThemAtTodaysPrices)
{
    const QString december = QStringLiteral("2021-12-06");
    sell(december, QStringLiteral("3"), {"C", "C", "c"}); // lower case counts as C
    sell(december, QStringLiteral("3"), {"C", "C", "A"});
    sell(december, QStringLiteral("0"), {"C"}); // counts as a charge, adds no unit
    // A negative count, like one that is no number, adds no units, yet the charge is still one of
    // the 7 expected below.
    sell(december, QStringLiteral("-2"), {"C"});
    sell(december, QStringLiteral("x"), {"C"});
    sell(december, QStringLiteral("2"), {"9", "Z"}); // a digit names no item
    sell(december, QStringLiteral("4"), {"A"});      // fields missing: what is there counts
    sell(QStringLiteral("2021-11-30"), QStringLiteral("1"), {"C"}); // another month
    // Type L instead of A: if it counted, there would be 8 charges and 6 units of C.
    addHistory(7, QStringLiteral("L"), QStringLiteral("1.00"), "2021-12-06 12:00:00", december,
               QStringLiteral("1:::C:*:Item:*:1:::"));

    AlaCarteAnalyzer* window = open();
    // One row per letter, with or without an item. The assert stops the test before a cell of a
    // missing row is read.
    ASSERT_EQ(window->list->rowCount(), 26);
    EXPECT_EQ(cell(window, 2, 0), QStringLiteral("C"));
    EXPECT_EQ(cell(window, 2, 1), QStringLiteral("Cookie"));
    EXPECT_EQ(cell(window, 2, 2), QStringLiteral("1.25"));
    EXPECT_EQ(cell(window, 25, 0), QStringLiteral("Z"));

    // January: last month is December of the year before.
    window->BtnLastMonth->click();
    EXPECT_EQ(window->AlaTransQty->text(), QStringLiteral("7"));
    // Three units from the first charge and two from the second; 5 x 1.25 = 6.25.
    EXPECT_EQ(cell(window, 2, 3), QStringLiteral("5"));
    EXPECT_EQ(cell(window, 2, 4), QStringLiteral("6.25"));
    // One A from the mixed charge and one from the charge that says 4 but holds a single entry.
    EXPECT_EQ(cell(window, 0, 3), QStringLiteral("2"));
    EXPECT_EQ(cell(window, 0, 4), QStringLiteral("1.00"));
    EXPECT_EQ(cell(window, 25, 3), QStringLiteral("1"));
    EXPECT_EQ(cell(window, 25, 4), QStringLiteral(".00")); // no price: no amount
    // B has neither item nor sales: its quantity stays blank while its amount reads .00.
    EXPECT_EQ(cell(window, 1, 3), QString());
    EXPECT_EQ(cell(window, 1, 4), QStringLiteral(".00"));
    // 5 C + 2 A + 1 Z = 8 units, and 6.25 + 1.00 = 7.25, with Z adding nothing to the amount.
    EXPECT_EQ(window->AlaTotal->text(), QStringLiteral("8"));
    EXPECT_EQ(window->AlaDollars->text(), QStringLiteral("7.25"));

    // The same month again gives the same figures, never their sum.
    window->PopupChooseMonth->setCurrentIndex(12);
    window->Year->setCurrentText(QStringLiteral("2021"));
    // Counts left over from the first run would make this 10 units of C and 16 in total.
    window->BtnPrepareReport->click();
    EXPECT_EQ(cell(window, 2, 3), QStringLiteral("5"));
    EXPECT_EQ(window->AlaTotal->text(), QStringLiteral("8"));
}

TEST_F(AlaCarteAnalyzerTest, AMonthWithoutChargesShowsZeroAmounts)
{
    // This charge lies outside January, and it gives the December case below something to pick up
    // wrongly.
    sell(QStringLiteral("2021-12-06"), QStringLiteral("1"), {"C"});
    AlaCarteAnalyzer* window = open();
    EXPECT_EQ(window->Year->currentText(), QStringLiteral("2022"));
    EXPECT_EQ(window->Year->count(), 5);
    EXPECT_EQ(window->PopupChooseMonth->currentText(), QStringLiteral("Choose Month"));
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    // The cases run in this order on one window, so each starts from the selections the one before
    // it left.
    const Case cases[] = {
        {"this month", [window] { window->BtnThisMonth->click(); }},
        {"Choose Month", [window] { window->BtnPrepareReport->click(); }},
        {"Choose Year",
         [window] {
             // December does hold a charge; only the missing year keeps the figures at zero.
             window->PopupChooseMonth->setCurrentIndex(12);
             window->Year->setCurrentIndex(0);
             window->BtnPrepareReport->click();
         }},
    };
    for (const Case& c : cases) {
        c.run();
        EXPECT_EQ(window->AlaTransQty->text(), QStringLiteral("0")) << c.what;
        EXPECT_EQ(window->AlaTotal->text(), QStringLiteral("0")) << c.what;
        EXPECT_EQ(window->AlaDollars->text(), QStringLiteral(".00")) << c.what;
        EXPECT_EQ(cell(window, 2, 3), QString()) << c.what;
        EXPECT_EQ(cell(window, 2, 4), QStringLiteral(".00")) << c.what;
    }
}

TEST_F(AlaCarteAnalyzerTest, MenusAreOffWhileOpenAndTheListExports)
{
    AlaCarteAnalyzer* window = open();
    EXPECT_FALSE(ReportsLists()->isEnabled());
    EXPECT_FALSE(UtilitiesClearMealTable()->isEnabled());

    prompts->onMessage(QStringLiteral(
        "Information contained in this report is based on past history and current Preference "
        "settings for Ala Carte. If current preference settings do not reflect past history the "
        "report will not contain accurate information."));
    window->BevelButton3->click();

    const QString path = documentsDir.filePath(QStringLiteral("ala.txt"));
    // The answers are used in order: first the file to save to, then the message that it was
    // written.
    prompts->onSaveFile(path).onMessage(QStringLiteral("Your file was exported."));
    window->BevelButton2->click();
    // The suggested name carries the date of the test's clock.
    EXPECT_EQ(prompts->fileRequests.back().suggestedName, QStringLiteral("list_2022-01-10.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 28); // heading, 26 items, and the end of the last line
    EXPECT_EQ(lines[0], QByteArray("Item\tDescription\tEach\tQTY\tTotal\r"));
    EXPECT_EQ(lines[3], QByteArray("C\tCookie\t1.25\t\t\r"));

    window->close();
    EXPECT_TRUE(ReportsLists()->isEnabled());
    EXPECT_EQ(WorkWindows::existing(QStringLiteral("AlaCarteAnalyzer")), nullptr);
}

TEST_F(AlaCarteAnalyzerTest, BevelButtonsKeepTheirDistanceToTheBottom)
{
    AlaCarteAnalyzer* window = open();
    const QRect list = window->list->geometry();
    // Measured before the resize, so the check holds whatever height the window opens with.
    const int fromBottom = window->height() - window->BevelButton2->y();
    window->resize(window->width() + 40, window->height() + 100);
    EXPECT_EQ(window->height() - window->BevelButton2->y(), fromBottom);
    // The extra 40 of width moves the button nowhere, and the list does not stretch.
    EXPECT_EQ(window->BevelButton2->x(), 35);
    EXPECT_EQ(window->list->geometry(), list);
}

} // namespace
