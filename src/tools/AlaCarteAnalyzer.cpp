/*
 * Shows how many of each of 26 lettered ala carte items were sold in a chosen month and what they
 * came to. Opening the window sets up the grid with the item names and prices held by the
 * application, leaving quantity and total blank. The three lookup buttons each turn their choice
 * into a month and a year and hand them to Populate, which has the store search work on the grid
 * and then reads the quantities back from it to compute the money. The grid is therefore both
 * display and working data: totals, sums and the export depend on what its cells hold at that
 * moment.
 */
#include "tools/AlaCarteAnalyzer.h"

#include "app/App.h"
#include "common/ColumnShares.h"
#include "common/Dates.h"
#include "common/ListControl.h"
#include "common/Money.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "common/WindowAccess.h"
#include "store/KVB.h"

#include <QHeaderView>
#include <QResizeEvent>
#include <QScrollBar>

namespace {
// One row per letter A to Z. Setup reads this many entries from the application's item names and
// prices, so both must hold at least 26.
constexpr int kItems = 26;
// The values are the grid's column numbers, so their order must match the header labels in
// list_Open and the cell array in Setup.
enum Column { Item, Description, Each, Qty, Total };

// Each × QTY in whole cents.
Money::Cents lineTotal(const QString& each, const QString& qty)
{
    // Working in cents keeps the sum free of floating-point rounding: a price of 1.25 and a
    // quantity of 3 give 125 * 3 = 375 cents.
    return Money::toCents(each) * Money::clampedRead(qty);
}
} // namespace

AlaCarteAnalyzer::AlaCarteAnalyzer()
    : WorkDialog(QStringLiteral("Ala Carte Data"), QSize(502, 664), MinimizeMaximize)
{
    BtnLastMonth = new QPushButton(QStringLiteral("Last Month"), this);
    BtnLastMonth->setGeometry(338, 626, 122, 20);
    BtnThisMonth = new QPushButton(QStringLiteral("This Month"), this);
    BtnThisMonth->setGeometry(188, 626, 123, 20);
    Label5 = new QLabel(QStringLiteral("QUICK LOOKS"), this);
    Label5->setGeometry(20, 626, 131, 20);
    Label5->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PopupChooseMonth = new QComboBox(this);
    PopupChooseMonth->setGeometry(59, 20, 160, 20);
    PopupChooseMonth->addItems(
        {QStringLiteral("Choose Month"), QStringLiteral("January"), QStringLiteral("February"),
         QStringLiteral("March"), QStringLiteral("April"), QStringLiteral("May"),
         QStringLiteral("June"), QStringLiteral("July"), QStringLiteral("August"),
         QStringLiteral("September"), QStringLiteral("October"), QStringLiteral("November"),
         QStringLiteral("December")});
    Year = new QComboBox(this);
    Year->setGeometry(231, 21, 80, 20);
    QFont yearFont = Year->font();
    yearFont.setPointSize(12);
    Year->setFont(yearFont);
    BtnPrepareReport = new QPushButton(QStringLiteral("Prepare Report"), this);
    BtnPrepareReport->setGeometry(338, 21, 122, 20);
    list = new QTableWidget(this);
    list->setObjectName(QStringLiteral("list"));
    list->setGeometry(35, 52, 425, 487);
    ColumnShares::fitContents(list);
    struct Line {
        QLabel** label;
        const char* caption;
        QLineEdit** field;
        int top;
    };
    // Each field starts one pixel above its label and is two pixels taller, so their centres line
    // up: 544 + 10 and 543 + 11 are both 554.
    const Line lines[] = {{&Label1, "Ala Carte Transactions QTY =", &AlaTransQty, 544},
                          {&Label2, "Total Items =", &AlaTotal, 569},
                          {&Label3, "Total Dollar Amount =", &AlaDollars, 594}};
    for (const Line& line : lines) {
        *line.label = new QLabel(QString::fromUtf8(line.caption), this);
        (*line.label)->setGeometry(163, line.top, 208, 20);
        (*line.label)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        *line.field = new QLineEdit(this);
        (*line.field)->setGeometry(383, line.top - 1, 77, 22);
        (*line.field)->setReadOnly(true);
    }
    Label1->setToolTip(
        QStringLiteral("These are total transactions and not total ala carte items. A T"));
    BevelButton2 = new BevelButton(QStringLiteral("Export Ala Carte"), this);
    BevelButton2->setGeometry(35, 551, 141, 22);
    BevelButton3 = new BevelButton(QStringLiteral("Disclaimer"), this);
    BevelButton3->setGeometry(35, 576, 141, 22);
    // Qt makes push buttons in a dialog auto-default, so without this Enter could start a lookup.
    for (QPushButton* button : {BtnLastMonth, BtnThisMonth, BtnPrepareReport})
        button->setAutoDefault(false);

    WindowAccess::name({{PopupChooseMonth, "Month"}, {Year, "Year"}, {list, "Items sold"}});

    connect(BtnLastMonth, &QPushButton::clicked, this, &AlaCarteAnalyzer::BtnLastMonth_Action);
    connect(BtnThisMonth, &QPushButton::clicked, this, &AlaCarteAnalyzer::BtnThisMonth_Action);
    connect(BtnPrepareReport, &QPushButton::clicked, this,
            &AlaCarteAnalyzer::BtnPrepareReport_Action);
    connect(BevelButton2, &QPushButton::clicked, this, &AlaCarteAnalyzer::BevelButton2_Action);
    connect(BevelButton3, &QPushButton::clicked, this, &AlaCarteAnalyzer::BevelButton3_Action);

    // The order matters: list_Open creates the columns that Setup, called from Year_Open, fills
    // with cells.
    list_Open();
    Year_Open();
    Event_Open();
}

void AlaCarteAnalyzer::list_Open()
{
    list->setColumnCount(5);
    list->setHorizontalHeaderLabels({QStringLiteral("Item"), QStringLiteral("Description"),
                                     QStringLiteral("Each"), QStringLiteral("QTY"),
                                     QStringLiteral("Total")});
    list->verticalHeader()->hide();
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 4);
    list->setGridStyle(Qt::DotLine);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The vertical scroll bar is always shown, so its width and both frame edges are taken off
    // before the columns share the rest.
    const int inside =
        list->width() - 2 * list->frameWidth() - list->verticalScrollBar()->sizeHint().width();
    ColumnWidths(list->horizontalHeader(), inside, QStringLiteral("10%,50%,15%,10%"));
}

void AlaCarteAnalyzer::Year_Open()
{
    Year->clear();
    Year->addItem(QStringLiteral("Choose Year"));
    const int year = Dates::today().year();
    // Four years, ending with the current one. In 2025 the entries after the prompt are 2022 to
    // 2025 at indexes 1 to 4, so index 4 below preselects the current year; a different span needs
    // a different index.
    for (int y = year - 3; y <= year; ++y)
        Year->addItem(QString::number(y));
    Year->setCurrentIndex(4);
    Setup();
}

void AlaCarteAnalyzer::Event_Open()
{
    Code::CenterStage(this);
    App().menuOff();
}

// Counterpart of the menuOff call in Event_Open.
void AlaCarteAnalyzer::Event_Close()
{
    App().MenuOn();
}

// Every cell gets an item, even the blank quantity and total cells, because ClearStats and
// Populate use list->item() without a null check.
void AlaCarteAnalyzer::Setup()
{
    const class App& app = App();
    list->setRowCount(kItems);
    for (int i = 0; i < kItems; ++i) {
        // 65 is the code of 'A', so row 0 is A and row 25 is Z.
        const QString cells[] = {QString(QChar(65 + i)), app.AlaItem[size_t(i)],
                                 app.AlaAmt[size_t(i)], QString(), QString()};
        for (int c = Item; c <= Total; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Relies on the price, quantity and total columns coming last in the enum.
            if (c >= Each)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            list->setItem(i, c, item);
        }
    }
}

void AlaCarteAnalyzer::ClearStats()
{
    for (int i = 0; i < kItems; ++i) {
        list->item(i, Qty)->setText(QString());
        list->item(i, Total)->setText(QString());
    }
    AlaTotal->clear();
    AlaDollars->clear();
    AlaTransQty->clear();
}

void AlaCarteAnalyzer::Populate(const QString& month, const QString& year)
{
    // Clears first so that no quantity from an earlier lookup can be counted into this month's
    // sums.
    ClearStats();
    // The search is given a two-digit month: "3" becomes "03", while "11" stays as it is.
    const QString monthText = month.size() == 1 ? QLatin1Char('0') + month : month;
    TableWidgetList rows(*list);
    if (KVB* store = App().RDB.get())
        AlaTransQty->setText(store->AlaCarteSearch(rows, monthText, year));
    else
        AlaTransQty->setText(QStringLiteral("0"));
    qint64 items = 0;
    Money::Cents dollars = 0;
    for (int i = 0; i < kItems; ++i) {
        const QString qty = list->item(i, Qty)->text();
        // The price is the one loaded when the window opened, not the one charged at the time of
        // sale, so past months are valued at current settings.
        const Money::Cents total = lineTotal(list->item(i, Each)->text(), qty);
        list->item(i, Total)->setText(Money::text(total));
        items += Money::clampedRead(qty);
        dollars += total;
    }
    AlaTotal->setText(QString::number(items));
    AlaDollars->setText(Money::text(dollars));
    list->viewport()->update();
}

void AlaCarteAnalyzer::BtnThisMonth_Action()
{
    const QDate today = Dates::today();
    Populate(QString::number(today.month()), QString::number(today.year()));
}

void AlaCarteAnalyzer::BtnLastMonth_Action()
{
    // QDate carries the year and shortens the day where needed: from 15 January it gives December
    // of the year before, from 31 March the last day of February.
    const QDate last = Dates::today().addMonths(-1);
    Populate(QString::number(last.month()), QString::number(last.year()));
}

void AlaCarteAnalyzer::BtnPrepareReport_Action()
{
    // The prompt takes index 0 of the month list, so January is 1 and December 12, and the index
    // serves as the month number.
    Populate(QString::number(PopupChooseMonth->currentIndex()), Year->currentText());
}

void AlaCarteAnalyzer::BevelButton2_Action()
{
    // Exports the grid as it stands, so quantities and totals are blank until a lookup has run.
    TableWidgetList rows(*list);
    Code::ListExport(rows);
}

void AlaCarteAnalyzer::BevelButton3_Action()
{
    Prompt::message(QStringLiteral(
        "Information contained in this report is based on past history and current Preference "
        "settings for Ala Carte. If current preference settings do not reflect past history the "
        "report will not contain accurate information."));
}

void AlaCarteAnalyzer::resizeEvent(QResizeEvent* event)
{
    WorkDialog::resizeEvent(event);
    // The two bevel buttons keep their distance to the bottom edge; the rest stays put.
    const int dy = event->size().height() - event->oldSize().height();
    // A widget's first resize event carries an invalid old size of -1 by -1, which would push the
    // buttons down by the whole window height. After that, growing from 664 to 700 moves them down
    // by 36.
    if (BevelButton2 && event->oldSize().isValid() && dy != 0) {
        for (QWidget* button : {BevelButton2, BevelButton3})
            button->move(button->x(), button->y() + dy);
    }
}
