// The Money Summary: the deposits of every category against what its meals were charged, then
// the student and family balances by status, on one page.

#include "reports/SummariesWnd.h"

#include "app/App.h"
#include "common/Dates.h"
#include "common/ListControl.h"
#include "common/Money.h"
#include "common/Printing.h"
#include "reports/SummaryFigures.h"
#include "store/KVB.h"
#include "store/SqlQuery.h"

#include <QComboBox>
#include <QTreeWidget>

#include <array>
#include <cmath>

namespace {

using Printing::PrintLft;
using Printing::PRNT;

// Builds the Money Summary in three steps: figures are gathered from the store and the summary
// list, worked into a table of signed cents with a net column, then drawn by a callback handed to
// Printing. MoneySummary_Action drives this; readBalances queries one account table status by
// status, and drawBalances totals and prints what it returned. Students and families go through
// that same pair, the families only when FamilyBalance is on. Deposits and charges are held as
// whole cents until drawn, while balances travel as text. Statuses, categories and kinds count
// from 1, so tables that start at 0 are read at the number less one.
KVB& store()
{
    return *App().RDB;
}

constexpr int kStatuses = 9;
// Position ties a code to its label: status p is kCodes[p - 1] here and kBalanceLabels[p - 1]
// below, so P1, the fourth code, prints as "Pay 1". A change to one table needs the same change in
// the other and in kStatuses.
const char* const kCodes[kStatuses] = {"F", "R", "R2", "P1", "P2", "P3", "A", "CG", "AG"};
const char* const kBalanceLabels[kStatuses] = {"Free",  "Reduced",     "R-2       ",
                                               "Pay 1", "Pay 2",       "Pay 3",
                                               "Adult", "Child Guest", "Adult Guest"};
// The row order of the upper table, which the deposit fields and the cents from mealCharges must
// share: category 10 is Milk and 11 Ala Carte, after the nine statuses.
const char* const kCategoryLabels[11] = {"Free",        "Reduced", "R-2",      "Pay 1",
                                         "Pay 2",       "Pay 3",   "Adult",    "Child Guest",
                                         "Adult Guest", "Milk",    "Ala Carte"};

// Field n (from 1) of a ":"-separated text, as cents; a missing field is 0.
Money::Cents fieldOf(const QString& text, int n)
{
    // For "1.50:2.00:0.75" and n = 2 this takes section 1, "2.00", so 200 cents. Calling with n =
    // 0 would not give 0: section counts negative positions from the right and would return the
    // last field.
    return Money::toCents(text.section(QLatin1Char(':'), n - 1, n - 1));
}

// The accounts of one table by status: how many, and how many and how much below and above
// zero. Row 0 holds the totals; row 10, in the family table, the families of no such status.
constexpr int kOthers = kStatuses + 1;
// The cells are text as the store answered it. Row 0 stays empty until drawBalances fills it, and
// row 10 is used only when rows is 10, though the arrays have room for it either way.
struct Balances {
    int rows = kStatuses;
    std::array<QString, kOthers + 1> count;
    std::array<QString, kOthers + 1> belowCount, belowSum, aboveCount, aboveSum;
};

// The status is bound and the summed column named, so no statement depends on the order of
// a table's columns or on text spliced into it. With `others`, a last row counts the accounts
// whose status is none of the nine: a family made in the Family Manager has none.
Balances readBalances(const QString& table, const QString& names, const QString& amount,
                      bool others)
{
    Balances read;
    read.rows = others ? kOthers : kStatuses;
    QStringList codes;
    for (const char* code : kCodes)
        codes << QLatin1String(code);
    // Yields the condition for row p together with its bound values. It always opens with WHERE,
    // which lets the sums below append a further AND.
    const auto where = [&codes](int p) {
        if (p != kOthers)
            return SqlQuery(QStringLiteral(" WHERE CAST(Status AS TEXT) = ?"), {codes[p - 1]});
        SqlQuery others;
        // NULL needs its own test because NOT IN is never true for it. The outer brackets keep the
        // OR together: without them the appended AND on the amount would bind to the NOT IN half
        // alone, and accounts with no status would be summed whatever their balance.
        others.sql = QStringLiteral(" WHERE (Status IS NULL OR CAST(Status AS TEXT) NOT IN (") +
                     SqlQuery::inList(codes, others.params) + QStringLiteral("))");
        return others;
    };
    for (int p = 1; p <= read.rows; ++p) {
        const SqlQuery status = where(p);
        read.count[size_t(p)] = QString::number(store().CountStudentCursor(
            SqlQuery(QStringLiteral("SELECT Status FROM ") + table + status.sql, status.params)));
    }
    // Runs one query per row for one side of zero. The answer is read as "count:sum", so
    // "3:-12.50" puts 3 in the counts and -12.50 in the amounts. An account at exactly zero meets
    // neither condition, so the two counts can add up to less than QTY.
    const auto sums = [&](const char* condition, auto& counts, auto& amounts) {
        for (int p = 1; p <= read.rows; ++p) {
            const SqlQuery status = where(p);
            const QString answer = store().AddStudentCursor(
                SqlQuery(QStringLiteral("SELECT ") + names + QStringLiteral(", ") + amount +
                             QStringLiteral(" FROM ") + table + status.sql +
                             QStringLiteral(" AND ") + amount + QLatin1String(condition),
                         status.params));
            counts[size_t(p)] = answer.section(QLatin1Char(':'), 0, 0);
            amounts[size_t(p)] = answer.section(QLatin1Char(':'), 1, 1);
        }
    };
    sums(" < 0", read.belowCount, read.belowSum);
    sums(" > 0", read.aboveCount, read.aboveSum);
    return read;
}

// Takes the figures by reference to a changeable object because it writes the totals into their
// row 0. Rows are 12 apart from top + 24; the tenth lands at top + 132, just above the totals at
// top + 144, so an eleventh would overprint them.
void drawBalances(PageGraphics& g, Balances& read, const QString& title, const QString& net,
                  qint64 top, qint64 netY)
{
    // The function App hides the class of the same name, so the word class is needed here to name
    // the type.
    class App& app = App();
    g.setBold(false);
    PRNT(&g, title, 10, top);
    for (int p = 1; p <= read.rows; ++p)
        PRNT(&g, p == kOthers ? QStringLiteral("Other") : QLatin1String(kBalanceLabels[p - 1]), 10,
             top + 12 + 12 * p);
    const qint64 totalsY = top + 144;
    g.setBold(true);
    PRNT(&g, QStringLiteral("TOTALS"), 10, totalsY);
    PRNT(&g, net, 10, netY);
    g.setBold(false);
    struct Column {
        const char* head;
        qint64 x;
        std::array<QString, kOthers + 1>* cells;
        bool money;
    };
    const Column columns[] = {{"QTY", 40, &read.count, false},
                              {"QTY<0", 100, &read.belowCount, false},
                              {"AMT<0", 180, &read.belowSum, true},
                              {"QTY>0", 260, &read.aboveCount, false},
                              {"AMT>0", 350, &read.aboveSum, true}};
    for (const Column& column : columns) {
        // The first column alone has its heading placed apart from its values, at 120 with PRNT;
        // the others share one x for both, through PrintLft. The column is recognised by its x of
        // 40, so moving it means changing this test too.
        if (column.money || column.x != 40)
            PrintLft(&g, QLatin1String(column.head), column.x, top);
        else
            PRNT(&g, QLatin1String(column.head), 120, top);
        auto& cells = *column.cells;
        // Emptied before adding, so drawing the same figures again gives the same totals instead
        // of doubling them.
        cells[0].clear();
        for (int p = 1; p <= read.rows; ++p) {
            // Amounts add up in whole cents; counts as the whole numbers they are.
            cells[0] = column.money ? Money::plainSum(cells[0], cells[size_t(p)])
                                    : app.AddStrs(cells[0], cells[size_t(p)]);
            PrintLft(&g, column.money ? app.SDollars(cells[size_t(p)]) : cells[size_t(p)], column.x,
                     top + 12 + 12 * p);
        }
        PrintLft(&g, column.money ? app.SDollars(cells[0]) : cells[0], column.x, totalsY);
    }
    // Has to follow the loop, which is what fills both row 0 sums. The sum below zero is already
    // negative, so adding gives the net: 125.00 and -40.00 make 85.00.
    PrintLft(&g, app.SDollars(Money::plainSum(read.aboveSum[0], read.belowSum[0])), 110, netY);
}

} // namespace

void SummariesWnd::MoneySummary_Action()
{
    class App& app = App();
    // Comes first because the list rows and the deposit text taken further down must belong to the
    // period now chosen in the boxes.
    loadIfChanged();
    store().PerfsMassLoad();
    store().PrefsReadRates();
    Balances students = readBalances(QStringLiteral("Students"), QStringLiteral("ID, Status"),
                                     QStringLiteral("Balance"), false);
    const QDate today = Dates::today();

    // The rows of the period: those listed for a month; for a school year, every row of its
    // months, of every type.
    const bool wholeYear = SummaryFigures::monthNumber(Month->currentText()) == 13;
    // A tree that is never displayed, serving only as storage for the year's rows. It is declared
    // before yearList, which wraps it, and so outlives it; the window's own list is left
    // untouched.
    QTreeWidget yearSums;
    yearSums.setColumnCount(20);
    TreeWidgetList yearList(yearSums);
    TreeWidgetList listed(*SumList);
    if (wholeYear)
        SummaryFigures::yearRows(
            store(),
            {QStringLiteral("L"), QStringLiteral("B"), QStringLiteral("S"), QStringLiteral("D")},
            Year->currentText(), SummaryFigures::trackNumber(Track->currentText()), yearList);
    const ListControl& rows = wholeYear ? static_cast<const ListControl&>(yearList) : listed;
    const QString deposit = wholeYear ? SummaryFigures::depositMoney(rows) : ReadMoneyDeposit();

    // The meals are what they were charged when posted, kept with their rows or, for a row
    // written before rows kept it, told by History; only a row of neither is priced at today's
    // prices, and the page says how many were.
    QStringList mealRows;
    // Column 0 holds the row's type, and deposit rows are left out because they have no meal
    // charges to look up. The row tags are the keys the store is asked with.
    for (int row = 0; row < rows.rowCount(); ++row) {
        if (rows.cell(row, 0).compare(QLatin1String("D"), Qt::CaseInsensitive) != 0)
            mealRows << rows.rowTag(row).toString();
    }
    // When the store returns no result, an empty hash takes its place and the report still goes
    // on, with no stored charge for any row.
    const QHash<QString, QString> charged =
        store().SummaryCharges(mealRows).value_or(QHash<QString, QString>());

    // amount[kind][category] in cents: kind 1 deposits, 2 to 4 the meal kinds, 5 the net.
    std::array<std::array<Money::Cents, 13>, 6> amount{};
    // Slot 0 is a null filler so that the kind can be the index; the loop that dereferences these
    // starts at 1.
    const App::PriceRow* prices[4] = {nullptr, &app.RatesLunch, &app.RatesBreak, &app.RatesSnack};
    for (int c = 1; c <= 11; ++c)
        amount[1][size_t(c)] = fieldOf(deposit, c);
    qint64 pricedNow = 0;
    // Here kinds 1 to 3 are lunch, breakfast and snack, which land in amount[2] to amount[4],
    // since amount[1] is taken by the deposits.
    for (int kind = 1; kind <= 3; ++kind) {
        const SummaryFigures::MealMoney money =
            SummaryFigures::mealCharges(rows, kind, charged, *prices[kind], app.RatesMilk[3]);
        pricedNow += money.pricedNow;
        auto& column = amount[size_t(kind) + 1];
        for (int c = 1; c <= 11; ++c)
            column[size_t(c)] = money.cents[size_t(c) - 1];
    }
    for (int kind = 1; kind <= 4; ++kind) {
        auto& column = amount[size_t(kind)];
        // Slot 12 is the column's total and is summed before the signs are turned, so the second
        // loop, running to 12, turns it as well. Lunch charges of 1500 and 500 give 2000, then
        // become -1500, -500 and -2000.
        column[12] = 0;
        for (int c = 1; c <= 11; ++c)
            column[12] += column[size_t(c)];
        if (kind >= 2) {
            for (int c = 1; c <= 12; ++c)
                column[size_t(c)] = -column[size_t(c)];
        }
    }
    // With the charges already negative, the net is a plain sum: deposits of 2500 and lunches of
    // -2000 leave 500. It relies on amount[5] starting at zero, and covers slot 12 too.
    for (int c = 1; c <= 12; ++c) {
        for (int kind = 1; kind <= 4; ++kind)
            amount[5][size_t(c)] += amount[size_t(kind)][size_t(c)];
    }

    // A whole school year never counts as current, so its page always carries the note on the date
    // of the balances.
    const bool currentPeriod = !wholeYear &&
                               SummaryFigures::monthNumber(Month->currentText()) == today.month() &&
                               Money::clampedRead(Year->currentText()) == today.year();

    app.ReportName = QStringLiteral("Money Summary");
    app.RestoreDate();
    const QString period = Month->currentText() + QStringLiteral(", ") + Year->currentText();
    // The callback holds references to the locals above, so it may run only while this function is
    // still active. The report name is set before this call because the heading reads it from App.
    Printing::Print(Printing::Start::AppPageSetup, QStringLiteral("The Money Summary"),
                    [&](PageGraphics& g) {
                        g.setTextFont(QStringLiteral("Helvetica"));
                        g.setTextSize(10);
                        g.setBold(true);
                        PRNT(&g, app.ReportName, 10, 10);
                        PRNT(&g,
                             app.SchoolName + QString(50, QLatin1Char(' ')) +
                                 QStringLiteral("FOR PERIOD: ") + period,
                             10, 22);
                        PRNT(&g, QStringLiteral("Printed on: ") + Dates::longDate(today), 10, 34);
                        g.setBold(false);
                        PRNT(&g, QStringLiteral("CATEGORIES"), 10, 68);
                        for (int c = 1; c <= 11; ++c)
                            PRNT(&g, QLatin1String(kCategoryLabels[c - 1]), 10, 86 + 12 * c);
                        g.setBold(true);
                        PRNT(&g, QStringLiteral("TOTALS"), 10, 252);
                        g.setBold(false);
                        const std::array<std::tuple<const char*, qint64, qint64>, 5> kinds{
                            {{"DEPOSIT (+)", 110, 60},
                             {"LUNCH (-)", 210, 150},
                             {"BREAKFAST (-)", 275, 240},
                             {"SNACK(-)", 385, 320},
                             {"TOTALS (-/+)", 460, 420}}};
                        // Headings and amounts have separate x values, as PRNT and PrintLft place
                        // text differently. Category lines run from 98 to 218, and slot 12 goes to
                        // 252, level with the TOTALS label drawn above.
                        for (size_t kind = 1; kind <= 5; ++kind) {
                            const auto& [head, headX, x] = kinds[kind - 1];
                            PRNT(&g, QLatin1String(head), headX, 68);
                            for (int c = 1; c <= 12; ++c)
                                PrintLft(&g, Money::text(amount[kind][size_t(c)]), x,
                                         c == 12 ? 252 : 86 + 12 * c);
                        }
                        // What does not belong to the period is said to be of today.
                        if (pricedNow > 0)
                            PRNT(&g,
                                 QStringLiteral("Priced at today's prices: the meals of ") +
                                     QString::number(pricedNow) +
                                     (pricedNow == 1 ? QStringLiteral(" summary row")
                                                     : QStringLiteral(" summary rows")) +
                                     QStringLiteral(" whose charges could not be found."),
                                 10, 276);
                        if (!currentPeriod)
                            PRNT(&g,
                                 QStringLiteral("The account balances below are as of ") +
                                     Dates::longDate(today) +
                                     QStringLiteral(", not of the period."),
                                 10, 300);
                        drawBalances(g, students, QStringLiteral("STUDENT ACCOUNTS"),
                                     QStringLiteral("NET TOTAL STUDENT MONEY"), 328, 496);
                        // The family table is queried only here, during drawing, whereas the
                        // students were read before printing began. Its last argument asks for the
                        // extra row of families outside the nine statuses.
                        if (app.FamilyBalance) {
                            store().PerfsMassLoad();
                            store().PrefsReadRates();
                            Balances families = readBalances(QStringLiteral("Families"),
                                                             QStringLiteral("First, Last"),
                                                             QStringLiteral("Family_Amt"), true);
                            drawBalances(g, families, QStringLiteral("FAMILY ACCOUNTS"),
                                         QStringLiteral("NET TOTAL FAMILY MONEY"), 552, 718);
                        }
                    });
}
