/*
 * Draws and prints the preferences report from the values that App holds. PrintPreferences puts
 * the report's name into App, fixes the moment, and hands printReport a callback that calls draw.
 * Draw reads App directly and places text at fixed points on one page: general settings at the
 * left, the price table at the right, and the à la carte items beneath it. Nothing is read from
 * the store here, so the page shows App's values as they stand when draw runs.
 */
#include "settings/PreferencesReport.h"

#include "app/App.h"
#include "common/Dates.h"
#include "common/Printing.h"
#include "common/Prompt.h"

namespace {

QString yesNo(bool flag)
{
    return flag ? QStringLiteral("Yes") : QStringLiteral("No");
}

} // namespace

namespace PreferencesReport {

void draw(PageGraphics& g, const QDateTime& when)
{
    // The word class is needed because a function App() shares the type's name and hides it.
    class App& app = App();
    const auto text = [&g](const QString& s, qint64 x, qint64 y) { Printing::PRNT(&g, s, x, y); };
    // A price whose last digit ends at x.
    const auto price = [&g, &app](const QString& amount, qint64 x, qint64 y) {
        // PrintLft gets the point 100 to the left of x, so a price meant to end at 375 is passed
        // 275.
        Printing::PrintLft(&g, app.SDollars(amount), x - 100, y);
    };

    g.setTextFont(QStringLiteral("Helvetica"));
    g.setTextSize(18);
    g.setBold(true);
    text(app.ReportName.toUpper(), 10, 25);
    Printing::SchoolHeading(&g, 10, Dates::longDate(when.date()), Dates::longTime(when.time()));

    g.setBold(true);
    text(QStringLiteral("GENERAL PREFERENCES"), 10, 100);
    text(QStringLiteral("CATEGORIES"), 250, 100);
    text(QStringLiteral("LUNCH"), 350, 100);
    text(QStringLiteral("BRKFST"), 400, 100);
    text(QStringLiteral("SNACK"), 450, 100);
    text(QStringLiteral("MILK"), 500, 100);
    text(QStringLiteral("A LA CARTE PRICES"), 250, 232);
    g.setBold(false);

    // General preferences: rows 12 points apart from 112; an empty label is an empty row.
    const std::pair<const char*, QString> general[] = {
        {"Tracks On", yesNo(app.trackYesNo)},
        {"Track 1", app.Tracks[1]},
        {"Track 2", app.Tracks[2]},
        {"Track 3", app.Tracks[3]},
        {"Track 4", app.Tracks[4]},
        {"Track 5", app.Tracks[5]},
        {"Track 6", app.Tracks[6]},
        {"", QString()},
        {"Show Status", yesNo(app.ShowStatus)},
        {"Free", app.StatFree},
        {"Reduced ", app.StatReduced},
        {"Reduced-2 ", app.StatR2},
        {"Pay 1 ", app.StatP1},
        {"Pay 2 ", app.StatP2},
        {"Pay 3 ", app.StatP3},
        {"Adult ", app.StatAdult},
        {"Child Guest ", app.StatGChild},
        {"Adult Guest ", app.StatGAdult},
        {"", QString()},
        {"2nd Meal as Adult ", yesNo(app.Flag2Meal)},
        {"2nd Milk as Adult ", yesNo(app.Flag2Milk)},
        {"Give Change ", yesNo(app.FlagGiveChange)},
        {"Meal Flag", app.FlagMeal},
    };
    // Label i lies at 112 + 12 * i: "Show Status", entry 8, at 208 and "Meal Flag", entry 22, at
    // 376. The balance sentence at 388 is the next row, so one more entry here would print over
    // it.
    qint64 y = 112;
    for (const auto& [label, value] : general) {
        if (*label)
            text(QString::fromLatin1(label), 10, y);
        y += 12;
    }
    // The values start again from the top and skip the same empty labels, which keeps each value
    // level with its label.
    y = 112;
    for (const auto& [label, value] : general) {
        if (*label)
            text(value, 100, y);
        y += 12;
    }
    const std::pair<const char*, const char*> balances[] = {
        {"1", "Show All Balances"}, {"2", "Show Negative Balances"}, {"3", "Show No Balances"}};
    // At most one sentence prints; a setting other than "1", "2" or "3" leaves the row blank.
    for (const auto& [setting, sentence] : balances) {
        if (app.ShowBalanceDefault == QLatin1String(setting))
            text(QLatin1String(sentence), 10, 388);
    }

    // The nine status rows of the price arrays; row 9 is not printed.
    const char* const categories[] = {"Free",  "Reduced", "Reduced-2",   "Pay 1",      "Pay 2",
                                      "Pay 3", "Adult",   "Guest Child", "Guest Adult"};
    for (size_t r = 0; r < std::size(categories); ++r)
        text(QLatin1String(categories[r]), 250, 112 + 12 * qint64(r));
    // Index r picks the same status in the label table and in all four price arrays, so their
    // order must agree.
    for (size_t r = 0; r < std::size(categories); ++r) {
        const qint64 row = 112 + 12 * qint64(r);
        price(app.RatesLunch[r], 375, row);
        price(app.RatesBreak[r], 425, row);
        price(app.RatesSnack[r], 475, row);
        price(app.RatesMilk[r], 525, row);
    }

    // À la carte: A to M in the left column, N to Z in the right one.
    for (size_t i = 0; i < 13; ++i) {
        // The last pass, i = 12, prints M and Z at 244 + 144 = 388.
        const qint64 row = 244 + 12 * qint64(i);
        price(app.AlaAmt[i], 375, row);
        price(app.AlaAmt[i + 13], 530, row);
        text(app.AlaItem[i], 265, row);
        text(app.AlaItem[i + 13], 420, row);
        text(QChar(char16_t(u'A' + i)), 250, row);
        text(QChar(char16_t(u'N' + i)), 405, row);
    }
    text(QStringLiteral("Class lists can be printed from the Class List Report"), 10, 425);
}

} // namespace PreferencesReport

namespace QZM {

void PrintPreferences()
{
    class App& app = App();
    // Set before printing starts, because draw takes the page's title from App.
    app.ReportName = QStringLiteral("Preferences Report");
    // Taken once, so that the heading's date and time come from the same moment.
    const QDateTime when = Dates::now();
    Printing::printReport(QStringLiteral("Preferences Report"), true,
                          [&when](PageGraphics& g) { PreferencesReport::draw(g, when); });
}

} // namespace QZM
