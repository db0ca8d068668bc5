// The Rates page: filled from the preferences, prices formatted when a field is left, the
// reset buttons, the texts handed to the save exactly as they stand, and the refusal of a
// price that does not read.

#include "support/PlatewellTest.h"

#include "settings/RatesPage.h"
#include "store/PrefsForm.h"

#include <QApplication>
#include <QTest>

namespace {

class RatesPageTest : public PlatewellTest {
protected:
    void SetUp() override
    {
        PlatewellTest::SetUp();
        createDataFile();
        openStore();
    }

    // The page on screen and active, so the focus moves as a user moves it. The fixture
    // closes it with the test's other windows.
    static RatesPage& shown()
    {
        auto* page = new RatesPage;
        page->show();
        QApplication::setActiveWindow(page);
        return *page;
    }
};

TEST_F(RatesPageTest, PricesAreFormattedWhenTheFieldIsLeft)
{
    const struct {
        const char* typed;
        const char* meal;
        const char* item;
    } cases[] = {
        {"", "0.00", ".00"},
        {"0.00", "0.00", ".00"},
        {".75", "0.75", ".75"},
        {"2.5", "2.50", "2.50"},
        {"1234.5", "1234.50", "1234.50"},
        {"007", "7.00", "7.00"},
        // No price of 0 or more: kept as typed, for the save to refuse.
        {"abc", "abc", "abc"},
        {"2.50 each", "2.50 each", "2.50 each"},
        {"$2.50", "$2.50", "$2.50"},
        {"1,50", "1,50", "1,50"},
        {"1e9", "1e9", "1e9"},
        {"-1", "-1", "-1"},
        {"-.5", "-.5", "-.5"},
        {"0.125", "0.125", "0.125"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RatesPage::mealPrice(QLatin1String(c.typed)), QLatin1String(c.meal)) << c.typed;
        EXPECT_EQ(RatesPage::itemPrice(QLatin1String(c.typed)), QLatin1String(c.item)) << c.typed;
    }

    RatesPage& p = shown();
    p.MR[0]->setText(QStringLiteral("2.5"));
    p.AlaPrice[3]->setText(QString());
    QTest::mouseClick(p.MR[0], Qt::LeftButton);
    EXPECT_TRUE(p.MR[0]->hasFocus());
    QApplication::processEvents();
    EXPECT_EQ(p.MR[0]->selectedText(), QStringLiteral("2.5")); // typing replaces the price
    QTest::keyClick(p.MR[0], Qt::Key_Tab);
    EXPECT_EQ(p.MR[0]->text(), QStringLiteral("2.50"));
    EXPECT_TRUE(p.MR[1]->hasFocus());
    p.AlaPrice[3]->setFocus();
    p.AlaName[3]->setFocus();
    EXPECT_EQ(p.AlaPrice[3]->text(), QStringLiteral(".00"));
    // Names are free text, kept as typed.
    p.AlaName[3]->setText(QStringLiteral("  chips & salsa  "));
    p.MR[5]->setFocus();
    EXPECT_EQ(p.AlaName[3]->text(), QStringLiteral("  chips & salsa  "));
}

TEST_F(RatesPageTest, FillsFromThePreferencesAndHandsBackWhatItHolds)
{
    store().RBData->execute(QStringLiteral("Insert into Prefs (PNumber, PValue) values "
                                           "('101', '2.5'), ('120', '9.99'), ('201', 'Apple'), "
                                           "('251', '.75'), ('276', '1')"));
    RatesPage p;
    p.FillRates();
    EXPECT_EQ(p.MR[0]->text(), QStringLiteral("2.5"));
    EXPECT_EQ(p.MR[19]->text(), QStringLiteral("9.99"));
    EXPECT_TRUE(p.MR[19]->isHidden()); // "Other" is never shown
    EXPECT_EQ(p.MR[1]->text(), QString());
    EXPECT_EQ(p.AlaName[0]->text(), QStringLiteral("Apple"));
    EXPECT_EQ(p.AlaPrice[0]->text(), QStringLiteral(".75"));
    EXPECT_EQ(p.AlaPrice[25]->text(), QStringLiteral("1"));
    // Opening also refreshes App's prices.
    EXPECT_EQ(app().RatesLunch[0], QStringLiteral("2.5"));
    EXPECT_EQ(app().RatesBreak[9], QStringLiteral("9.99"));

    PrefsForm form;
    p.WriteForm(form);
    EXPECT_EQ(form.MR[0], QStringLiteral("2.5"));
    EXPECT_EQ(form.MR[19], QStringLiteral("9.99"));
    EXPECT_EQ(form.MR[2], QString());
    EXPECT_EQ(form.AlaName[0], QStringLiteral("Apple"));
    EXPECT_EQ(form.AlaPrice[25], QStringLiteral("1"));
}

TEST_F(RatesPageTest, NamesTheFirstPriceThatIsNoPriceOfZeroOrMore)
{
    RatesPage p;
    EXPECT_EQ(p.refusal().field, nullptr); // empty fields: no prices yet
    const QString tail = " must be an amount of 0 or more, such as 12.50, with at most two "
                         "decimals and no commas. Nothing was saved.";
    const struct {
        ArrayField* field;
        const char* text;
        QString message;
    } cases[] = {
        {p.MR[33], "-1", "The Snack price for Pay-1" + tail}, // a register would credit it
        {p.MR[19], "2,50", "The Breakfast price for Other" + tail},
        {p.AlaPrice[2], "1e9", "The A La Carte price of item C" + tail},
        {p.AlaPrice[25], "$1", "The A La Carte price of item Z" + tail},
    };
    for (const auto& c : cases) {
        c.field->setText(QLatin1String(c.text));
        EXPECT_EQ(p.refusal().field, c.field) << c.text;
        EXPECT_EQ(p.refusal().message, c.message) << c.text;
        c.field->setText(QStringLiteral(".50"));
    }
    EXPECT_EQ(p.refusal().field, nullptr);
}

TEST_F(RatesPageTest, ResetButtonsClearTheirColumnsAndTakeTheFocus)
{
    RatesPage& p = shown();
    p.MR[3]->setFocus();
    for (ArrayField* field : p.MR)
        field->setText(QStringLiteral("1.5"));
    for (size_t j = 0; j < p.AlaName.size(); ++j) {
        p.AlaName[j]->setText(QStringLiteral("item"));
        p.AlaPrice[j]->setText(QStringLiteral("2.5"));
    }
    p.BevelButton3->click(); // "Reset" above "Breakfast"
    for (int i = 0; i < 40; ++i) {
        const bool breakfast = i >= 10 && i <= 19; // hidden "Other" (19) included
        EXPECT_EQ(p.MR[size_t(i)]->text(), breakfast ? QStringLiteral("0.00")
                                           : i == 3  ? QStringLiteral("1.50")
                                                     : QStringLiteral("1.5"))
            << i;
    }
    EXPECT_TRUE(p.MR[10]->hasFocus());
    EXPECT_FALSE(p.BevelButton3->hasFocus());

    p.BevelButton2->click(); // "Reset Meals"
    for (ArrayField* field : p.MR)
        EXPECT_EQ(field->text(), QStringLiteral("0.00"));
    EXPECT_TRUE(p.MR[0]->hasFocus());
    p.BevelButton5->click();
    EXPECT_TRUE(p.MR[30]->hasFocus());

    p.AlaPrice[3]->setText(QStringLiteral("2.5"));
    p.AlaPrice[3]->setFocus();
    p.BevelButton6->click(); // "Reset A La Carte"
    for (size_t j = 0; j < p.AlaName.size(); ++j) {
        EXPECT_EQ(p.AlaName[j]->text(), QString());
        EXPECT_EQ(p.AlaPrice[j]->text(), QStringLiteral("0.00"));
    }
    EXPECT_TRUE(p.AlaName[0]->hasFocus());
}

} // namespace
