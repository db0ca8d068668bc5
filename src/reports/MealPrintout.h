#pragma once

// The printed meal report: the master page that ends every meal report run, once or twice,
// followed by the listing of the run's entries; and its reprint from a last meal report file.
// Both draw the one page from the texts of a MasterPage, so a reprint reads as the run's page.

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

class PageGraphics;

namespace MealPrintout {

// Every text of one master page, as it is drawn.
struct MasterPage {
    QString which;      // the kind of run ("Lunch Report", "Trial Lunch", ...)
    QString reportName; // the title, upper-cased when drawn
    QString dateLong, timeLong;
    QString entries; // the entry count, as the heading shows it
    // The category table, rows "Free" to "Total Count ": quantities and money texts.
    std::array<QString, 13> quantities, dollars;
    // Free, reduced, paid and adult workers, then the milk tickets.
    std::array<QString, 5> workers;
    // The qualifying meals of Free, Reduced, R2, Pay 1, Pay 2 and Pay 3, and their ratios.
    std::array<QString, 6> qualifying, ratios;
    // Enrolled Free ... Guest Adult, then the total.
    std::array<QString, 10> enrolled;
    // À la carte by the buyer's status, then the bulk entry amount.
    std::array<QString, 10> alaCarte;
    QString chargedAccounts, chargedAmount;
    struct Item {
        int letter; // 0 for "A" ... 25 for "Z"
        QString name, count;
    };
    // The item rows in the order printed; the run lists only the items it sold.
    std::vector<Item> items;
    // Meals by status row (1 "Free" ... 9 "Guest Adult"; row 0 unused) and track column.
    std::array<std::array<qint64, 7>, 10> tracks{};
};

// The Tray Count (every category's meals and the workers) and the Total Count (that, the milks
// and the à la carte sales) of the category table, from its texts; then the rule that shows a
// Milk or Ala Carte quantity below 1 as "0", which comes after the sums.
void countTrays(MasterPage& page, const QStringList& workerMeals);

// Draws one master page and starts a new page after it.
void drawMasterPage(PageGraphics& g, const MasterPage& page);

// A run's printout: the master page `copies` times, then the listing of its entries, headed
// school by school when `printSpecial` is set (which it clears) and with the moment `listed`
// (empty: now); App.SchoolName is the school's own again afterwards, however the printout ends.
void printRun(PageGraphics& g, const MasterPage& page, int copies, qint64 entries,
              bool& printSpecial, const QString& listed = {});

} // namespace MealPrintout

namespace QZM {

// Prints a last meal report file again: its master page and its entry listing. The file must
// be a regular file in the externals folder's "Lunch", "Breakfast" or "Snack" folder, and is
// read and checked whole before anything of the program changes: a missing, short or
// unreadable one changes nothing and beeps once. True when it printed; false when it did not
// (the beep or message, if any, has been given; a cancelled printer dialog gives none).
bool PrintLastMeal(const QString& file);

} // namespace QZM
