/*
 * Counts and sums six kinds of history entries for a chosen month, with a table row per account of
 * the current list. BeginReport_Action builds a year and month prefix, asks the store for each
 * account's matching history and tallies it in two arrays indexed by table column. kCodes ties a
 * code to its column and HistList_Open lays out the same columns, so the two have to change
 * together. Rows are gathered first and handed to the list in one call. Export stays hidden until
 * a report has run, then writes what the list holds.
 */
#include "tools/MealStats.h"

#include "common/Dates.h"
#include "common/ListControl.h"
#include "common/Money.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "common/WindowAccess.h"
#include "lists/CurrentList.h"
#include "app/App.h"
#include "store/KVB.h"

#include <QHeaderView>
#include <array>

namespace {
// The history codes that are counted, in the order a row's code is compared with them, and
// the result columns of each (count, then sum).
struct Counted {
    const char* trans;
    int countColumn;
};
// The column is that of the count, and the sum takes the next one: "L" counts in column 2 and its
// money shows in column 3. The columns follow the table's headings, not the order of this array.
constexpr std::array<Counted, 6> kCodes{
    {{"A", 10}, {"L", 2}, {"B", 4}, {"S", 6}, {"D", 12}, {"M", 8}}};

QFont helvetica(int points, bool bold = false)
{
    QFont font(QStringLiteral("Helvetica"), points);
    font.setBold(bold);
    return font;
}
} // namespace

MealStats::MealStats() : WorkDialog(QStringLiteral("Meal Stats"), QSize(981, 752), Minimize)
{
    setFont(helvetica(12));

    Year = new QComboBox(this);
    Year->setGeometry(12, 13, 169, 19);
    HistList = new SortableListbox(this);
    HistList->setGeometry(12, 71, 957, 638);
    BeginReport = new QPushButton(QStringLiteral("Begin Report"), this);
    BeginReport->setGeometry(833, 11, 136, 20);
    Month = new QComboBox(this);
    Month->setGeometry(12, 36, 169, 17);
    // The prompt at index 0 puts each month at its calendar number, January at 1 and December at
    // 12. Month_Open and BeginReport_Action use the index as the month without converting it.
    Month->addItems({QStringLiteral("Choose Month"), QStringLiteral("January"),
                     QStringLiteral("February"), QStringLiteral("March"), QStringLiteral("April"),
                     QStringLiteral("May"), QStringLiteral("June"), QStringLiteral("July"),
                     QStringLiteral("August"), QStringLiteral("September"),
                     QStringLiteral("October"), QStringLiteral("November"),
                     QStringLiteral("December")});
    ReportDate = new QLabel(this);
    ReportDate->setGeometry(238, 23, 298, 20);
    ReportDate->setFont(helvetica(14, true));
    Export = new QPushButton(QStringLiteral("Export"), this);
    Export->setGeometry(721, 11, 103, 20);
    Export->hide();
    Print = new QPushButton(QStringLiteral("Print"), this);
    Print->setGeometry(609, 11, 103, 20);
    PictureButton1 = new EHPictureButton(this);
    PictureButton1->setGeometry(12, 721, 19, 19);
    for (QPushButton* button : {BeginReport, Export, Print})
        button->setAutoDefault(false);
    WindowAccess::name({{Year, "Year"}, {Month, "Month"}, {HistList, "Meal statistics"}});

    connect(BeginReport, &QPushButton::clicked, this, &MealStats::BeginReport_Action);
    connect(Export, &QPushButton::clicked, this, &MealStats::Export_Action);
    // "Print" has no report behind it: pressing it changes nothing.

    Year_Open();
    HistList_Open();
    Month_Open();
}

// Offers five years, from three back to one ahead. In 2024 the list is 2021 to 2025, and index 3
// is 2024; a change to the starting year has to move that index too.
void MealStats::Year_Open()
{
    const int year = Dates::today().year();
    for (int y = year - 3; y <= year + 1; ++y)
        Year->addItem(QString::number(y));
    Year->setCurrentIndex(3);
}

void MealStats::HistList_Open()
{
    HistList->setColumnCount(14);
    HistList->setHeaderLabels(
        {QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Lunch"),
         QStringLiteral("L-$"), QStringLiteral("Brkfst"), QStringLiteral("B-$"),
         QStringLiteral("Snack"), QStringLiteral("S-$"), QStringLiteral("Milk"),
         QStringLiteral("M-$"), QStringLiteral("Ala"), QStringLiteral("Ala-$"),
         QStringLiteral("Dep"), QStringLiteral("D$")});
    // One width for each of the fourteen columns, in heading order; a new column needs an entry
    // here as well.
    ColumnWidths(HistList->header(), HistList->width(),
                 QStringLiteral("8%,18%,5%,7%,5%,7%,5%,7%,5%,7%,5%,7%,7%,8%"));
    HistList->setSelectionMode(QAbstractItemView::SingleSelection);
    HistList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void MealStats::Month_Open()
{
    Month->setCurrentIndex(Dates::today().month());
}

// A negative sum is turned positive first so that the sign lands before the dollar: -300 cents
// reaches Money::text as 300 and gives "-$3.00".
QString MealStats::sumCell(qint64 cents)
{
    if (cents < 0)
        return QStringLiteral("-$") + Money::text(-cents);
    return QLatin1Char('$') + Money::text(cents);
}

void MealStats::BeginReport_Action()
{
    HistList->DeleteAllRows();
    ReportDate->setText(QStringLiteral("Report for: ") + Month->currentText() +
                        QStringLiteral(", ") + Year->currentText());
    const QString prefix = Year->currentText() + QLatin1Char('-') + QZM::pad(Month->currentIndex());
    KVB* store = App().RDB.get();
    const SortableListbox* accounts = CurrentList::table();
    // Without a current list the count is 0, and the report comes out as an empty table.
    const qint64 count = accounts ? accounts->ListCount() : 0;
    ListModel::Rows rows;
    for (qint64 row = 0; row < count; ++row) {
        const QString id = accounts->Cell(row, 0);
        // Declared inside the loop so that each account starts from zero. The arrays are as wide
        // as the table to let a column number index them directly; the slots of the sum columns
        // stay unused.
        std::array<qint64, 14> counts{};
        std::array<Money::Cents, 14> sums{};
        // An account whose history cannot be read gets no row at all, while one with a readable
        // history but no counted entries gets a row of zeros. With no store open every account is
        // skipped.
        const auto history = store ? store->HistGetCounts(id, prefix) : nullptr;
        // The store has shown why the account's history could not be read.
        if (!history)
            continue;
        const int amount = history->columnIndex(u"Amount");
        const int trans = history->columnIndex(u"Trans");
        for (history->moveFirst(); !history->eof(); history->moveNext()) {
            const QString code = history->text(trans);
            for (const Counted& c : kCodes) {
                // The whole code is compared without regard to case, so "l" counts as lunch. A
                // code that is not in the table matches nothing and leaves the totals alone.
                if (code.compare(QLatin1String(c.trans), Qt::CaseInsensitive) != 0)
                    continue;
                counts[size_t(c.countColumn)] = QZM::Inc(counts[size_t(c.countColumn)]);
                sums[size_t(c.countColumn)] += Money::toCents(history->text(amount));
                // An entry belongs to one code, so the search ends at the first match.
                break;
            }
        }
        QStringList cells{id, accounts->Cell(row, 2) + QLatin1Char(' ') + accounts->Cell(row, 1)};
        // Each step adds a count and its sum, filling columns 2 to 13 behind the ID and name. Two
        // lunches of 250 cents each leave 2 and 500 at index 2, which become "2" and "$5.00".
        for (int column = 2; column < 14; column += 2) {
            cells << QString::number(counts[size_t(column)]);
            cells << sumCell(sums[size_t(column)]);
        }
        rows.add(cells);
    }
    // The rows are given away here and must not be used afterwards.
    HistList->AddRows(std::move(rows));
    Export->show();
}

void MealStats::Export_Action()
{
    SortableList list(*HistList);
    if (!QZM::WriteTabTextFile(list))
        Prompt::message(QStringLiteral("I was unable export this information."),
                        Prompt::Icon::Caution);
}
