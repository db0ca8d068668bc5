/*
 * Lists the summaries that four popups choose and totals them. Search runs DisplaySummary, which
 * empties SumList, has the store fill it, writes zeros and totals and then colours the rows. The
 * choice that was loaded is kept in m_loaded, so loadIfChanged can tell when the list no longer
 * matches the popups. The money readers work on the listed rows, while SummarizeTrack asks the
 * store again by the popups as they stand. The main menu is off from Open until closeEvent.
 */
#include "reports/SummariesWnd.h"

#include "app/App.h"
#include "app/WorkWindows.h"
#include "common/ColumnShares.h"
#include "common/Dates.h"
#include "common/DesignFonts.h"
#include "common/Keyboard.h"
#include "common/ListControl.h"
#include "common/Money.h"
#include "common/PlatformControls.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "common/WindowAccess.h"
#include "reports/SummaryAdjustWnd.h"
#include "reports/SummaryFigures.h"
#include "store/KVB.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// RDB must point to a store before a caller here runs, and that includes Open, which counts the
// enrolment at once.
KVB& store()
{
    return *App().RDB;
}

// Starts from the widget's own font, so family and style stay. A size of 0 keeps the widget's size
// too, as for Label1.
QFont systemFont(const QWidget* widget, int points)
{
    QFont font = widget->font();
    if (points > 0)
        font.setPointSize(points);
    return font;
}

// The parent owns the label and deletes it. Name and caption are read as Latin-1, so other
// characters cannot be passed here.
QLabel* label(QWidget* parent, const char* name, const char* text, const QRect& place, int points,
              bool right)
{
    auto* made = new QLabel(QLatin1String(text), parent);
    made->setObjectName(QLatin1String(name));
    made->setGeometry(place);
    made->setFont(systemFont(made, points));
    made->setAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    made->setAutoFillBackground(true);
    return made;
}

QComboBox* popup(QWidget* parent, const char* name, const QRect& place)
{
    auto* made = new QComboBox(parent);
    made->setObjectName(QLatin1String(name));
    made->setGeometry(place);
    made->setFont(systemFont(made, 12));
    return made;
}

// The column shares of the list, in hundredths of a percent of its width.
constexpr int kColumnShares[19] = {160, 800, 319, 319, 319, 319, 640, 640, 620, 640,
                                   620, 580, 540, 420, 420, 540, 730, 800, 700};

// Entry n heads list column n + 1: "Date" is column 1 and "ALC" column 18. Columns 0 and 19 have
// blank headings.
const char* const kHeadings[18] = {"Date", "FW",    "RW",   "PW",    "AW",    "Free",
                                   "Red",  "Red-2", "Pay1", "Pay2",  "Pay3",  "Adult",
                                   "CG",   "AG",    "Milk", "Meals", "Total", "ALC"};

// The column of an adjustment's note, the last of the twenty. Its text decides the row's colour
// and what a double click does, so nothing may be filled into it for show.
constexpr int kNote = 19;

// The enrolment labels in their counting order, with the status each counts.
struct Enrolled {
    // A pointer to a member, not to a label: the table is constant while each window has its own
    // labels, found through this->*label.
    QLabel* SummariesWnd::*label;
    const char* status;
};
constexpr Enrolled kEnrolled[7] = {
    {&SummariesWnd::EnrolledReduced, "R"}, {&SummariesWnd::EnrolledR2, "R2"},
    {&SummariesWnd::EnrolledP1, "P1"},     {&SummariesWnd::EnrolledP2, "P2"},
    {&SummariesWnd::EnrolledP3, "P3"},     {&SummariesWnd::EnrolledFree, "F"},
    {&SummariesWnd::EnrolledAdult, "A"}};

} // namespace

SummariesWnd::SummariesWnd() : ElasticWindow(nullptr)
{
    setObjectName(QStringLiteral("SummariesWnd"));
    setWindowTitle(QStringLiteral("Summaries"));
    // Qt deletes the window once its close is accepted, so a pointer from instance() must not be
    // kept beyond that.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(962, 579);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    buildControls();
    // Drawn one point to the pixel, as every window's layout: captions fit their controls.
    DesignFonts::apply(this);
}

// Null when no window could be fetched or the one fetched is of another class: qobject_cast passes
// a null on and turns a wrong class into one. Callers have to check.
SummariesWnd* SummariesWnd::instance()
{
    QWidget* window = WorkWindows::fetch(QStringLiteral("SummariesWnd"));
    if (window && !window->isVisible())
        WorkWindows::show(window);
    return qobject_cast<SummariesWnd*>(window);
}

void SummariesWnd::buildControls()
{
    StaticText1 = label(this, "StaticText1", "View Criteria", {19, 15, 82, 19}, 12, false);
    SumList = new QTreeWidget(this);
    SumList->setObjectName(QStringLiteral("SumList"));
    SumList->setGeometry(11, 46, 937, 471);
    SumList->setFont(systemFont(SumList, 9));
    SumList->setColumnCount(20);
    SumList->setRootIsDecorated(false);
    SumList->setUniformRowHeights(true);
    SumList->setSelectionMode(QAbstractItemView::SingleSelection);
    SumList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SumList->header()->setSectionResizeMode(QHeaderView::Fixed);
    SumList->header()->setStretchLastSection(true);
    // Whole-number division drops the fraction: a share of 800 gives 937 * 800 / 10000 = 74
    // pixels. Column 19 gets no share, since the last section stretches.
    for (int column = 0; column < 19; ++column)
        SumList->setColumnWidth(column, 937 * kColumnShares[column] / 10000);
    SumList_Open();
    ColumnShares::fitContents(SumList);

    Search = new QPushButton(QStringLiteral("Search"), this);
    Search->setObjectName(QStringLiteral("Search"));
    Search->setGeometry(593, 13, 69, 20);
    Search->setFont(systemFont(Search, 12));
    Type = popup(this, "Type", {264, 13, 98, 19});
    Month = popup(this, "Month", {368, 12, 121, 20});
    Year = popup(this, "Year", {501, 13, 80, 20});
    PrintSummary = new QPushButton(QStringLiteral("Print Report"), this);
    PrintSummary->setObjectName(QStringLiteral("PrintSummary"));
    PrintSummary->setGeometry(687, 13, 105, 21);
    PrintSummary->setFont(systemFont(PrintSummary, 12));
    MoneySummary = new BevelButton(QStringLiteral("Print Money Summary"), this);
    MoneySummary->setObjectName(QStringLiteral("MoneySummary"));
    MoneySummary->setGeometry(798, 13, 118, 22);
    MoneySummary->setFont(systemFont(MoneySummary, 10));
    MoneySummary->setFocusPolicy(Qt::NoFocus);
    // Hidden to match the popup's first row, Lunch; Type_Change swaps the two print buttons when
    // All is chosen.
    MoneySummary->hide();

    struct Total {
        int column;
        const char* caption;
        QRect place;
    };
    // The first number is the list column whose total the label shows, and it is also the label's
    // place in Result. Column 8 is made separately below. DisplaySummary writes to Result[2]
    // through Result[18] without a null check, so each of them must exist.
    const Total totals[] = {
        {2, "FW", {61, 521, 53, 20}},        {3, "RW", {121, 521, 23, 20}},
        {4, "PW", {155, 521, 22, 20}},       {5, "AW", {180, 521, 26, 20}},
        {6, "Free", {211, 521, 53, 20}},     {7, "Reduced", {275, 521, 50, 20}},
        {9, "Pay1", {395, 521, 50, 20}},     {10, "Pay2", {451, 521, 50, 20}},
        {11, "Pay3", {505, 521, 50, 20}},    {12, "Adult", {557, 521, 50, 20}},
        {13, "C-Guest", {609, 521, 38, 20}}, {14, "A-Guest", {649, 521, 35, 20}},
        {15, "Milk", {688, 521, 44, 20}},    {16, "Meals", {746, 521, 56, 20}},
        {17, "Total", {818, 521, 56, 20}},   {18, "Ala Carte", {892, 521, 50, 20}}};
    for (const Total& total : totals) {
        const QByteArray name = "Result" + QByteArray::number(total.column);
        Result[size_t(total.column)] =
            label(this, name.constData(), total.caption, total.place, 9, true);
    }
    Track = popup(this, "Track", {98, 13, 153, 20});
    WindowAccess::name({{Track, "Track"},
                        {Type, "Type"},
                        {Month, "Month"},
                        {Year, "Year"},
                        {SumList, "Summaries"}});
    Result[8] = label(this, "Result8", "R-2", {335, 521, 50, 20}, 9, true);
    PictureButton1 = new EHPictureButton(this);
    PictureButton1->setObjectName(QStringLiteral("PictureButton1"));
    PictureButton1->setGeometry(10, 550, 19, 19);
    BevelButton1 = new BevelButton(QStringLiteral("Export List"), this);
    BevelButton1->setObjectName(QStringLiteral("BevelButton1"));
    BevelButton1->setGeometry(704, 549, 98, 22);
    BevelButton2 = new BevelButton(QStringLiteral("Add Adjustment"), this);
    BevelButton2->setObjectName(QStringLiteral("BevelButton2"));
    BevelButton2->setGeometry(810, 549, 136, 22);
    // Stays hidden until the first DisplaySummary has run.
    BevelButton2->hide();
    EnrolledP2 = label(this, "EnrolledP2", "Pay2", {451, 548, 50, 20}, 9, true);
    EnrolledP3 = label(this, "EnrolledP3", "Pay3", {505, 548, 50, 20}, 9, true);
    // Side by side, none over the next: each label fills its background, and one laid over
    // another's end would hide the last figures of its count.
    EnrolledAdult = label(this, "EnrolledAdult", "Adult", {557, 548, 50, 20}, 9, true);
    EnrolledFree = label(this, "EnrolledFree", "Free", {211, 548, 53, 20}, 9, true);
    EnrolledReduced = label(this, "EnrolledReduced", "Reduced", {276, 548, 49, 20}, 9, true);
    EnrolledR2 = label(this, "EnrolledR2", "R-2", {335, 548, 50, 20}, 9, true);
    EnrolledP1 = label(this, "EnrolledP1", "Pay1", {395, 548, 50, 20}, 9, true);
    Label1 = label(this, "Label1", "Enrollment", {105, 547, 100, 20}, 0, true);

    // The popups' rows, filled before their change handlers are bound.
    Type->addItems({QStringLiteral("Lunch"), QStringLiteral("Breakfast"), QStringLiteral("Snack"),
                    QStringLiteral("Deposit"), QStringLiteral("All")});
    Type->setCurrentIndex(0);
    Month->addItems(SummaryFigures::schoolMonths());
    Month->addItem(SummaryFigures::wholeYear());
    Month->setCurrentIndex(SummaryFigures::monthRow(Dates::today().month()));
    Year->addItems(SummaryFigures::yearRows(Dates::today().year()));
    // The fourth row is the starting year, so yearRows has to give at least four; with fewer,
    // nothing would be chosen.
    Year->setCurrentIndex(3);
    Track->addItems(SummaryFigures::trackRows());
    Track->setCurrentIndex(0);

    // Adding the first row to an empty QComboBox already changes its index. Were Track connected
    // earlier, filling it would query the store from within the constructor.
    connect(Search, &QPushButton::clicked, this, &SummariesWnd::Search_Action);
    connect(Type, &QComboBox::currentIndexChanged, this, &SummariesWnd::Type_Change);
    connect(Track, &QComboBox::currentIndexChanged, this, &SummariesWnd::Track_Change);
    connect(PrintSummary, &QPushButton::clicked, this, &SummariesWnd::PrintSummary_Action);
    connect(MoneySummary, &QPushButton::clicked, this, &SummariesWnd::MoneySummary_Action);
    connect(BevelButton1, &QPushButton::clicked, this, &SummariesWnd::BevelButton1_Action);
    connect(BevelButton2, &QPushButton::clicked, this, &SummariesWnd::BevelButton2_Action);
    // The signal's item and column are dropped; the handler goes by the list's current item.
    connect(SumList, &QTreeWidget::itemDoubleClicked, this, [this] { SumList_DoubleClick(); });
}

// Makes twenty headings, one for each column: a blank, the eighteen named ones and a blank for the
// note. The figures' headings, 2 to 18, are set right to stand over their cells, which paintRows
// aligns the same way.
void SummariesWnd::SumList_Open()
{
    QStringList headings{QString()};
    for (const char* heading : kHeadings)
        headings << QLatin1String(heading);
    headings << QString();
    SumList->setHeaderLabels(headings);
    for (int column = 2; column <= 18; ++column)
        SumList->headerItem()->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
}

// ---- Opening and closing ----------------------------------------------------------------------

void SummariesWnd::Open()
{
    Code::CenterStage(this);
    App().menuOff();
    // The track popup got its row before its handler was connected, so no change has counted the
    // students yet. Until this call the labels show their captions.
    UpdateEnrollment(0);
}

void SummariesWnd::closeEvent(QCloseEvent* event)
{
    // Undoes the menuOff of Open; without it the menu would stay off after the window is gone.
    App().MenuOn();
    event->accept();
}

// ---- Selection --------------------------------------------------------------------------------

SummariesWnd::Selection SummariesWnd::selection() const
{
    return {Type->currentText(), Month->currentText(), Year->currentText(), Track->currentText()};
}

// Goes by the first letter alone, in either case. The listed rows stay as they are, because a new
// type is loaded by DisplaySummary and not by the change itself.
void SummariesWnd::Type_Change()
{
    const bool all = Type->currentText().startsWith(QLatin1Char('A'), Qt::CaseInsensitive);
    MoneySummary->setVisible(all);
    PrintSummary->setVisible(!all);
}

void SummariesWnd::Track_Change()
{
    UpdateEnrollment(Money::clampedRead(SummaryFigures::trackNumber(Track->currentText())));
}

// Each label becomes its status, a dash and the store's count: a count of 42 for P1 reads "P1-42".
void SummariesWnd::UpdateEnrollment(qint64 track)
{
    for (const Enrolled& enrolled : kEnrolled) {
        const QString status = QLatin1String(enrolled.status);
        (this->*enrolled.label)
            ->setText(status + QLatin1Char('-') + store().GetEnrollment(status, track));
    }
}

// ---- Loading and totals -----------------------------------------------------------------------

void SummariesWnd::DisplaySummary()
{
    SumList->clear();
    const Selection chosen = selection();
    const QString track = SummaryFigures::trackNumber(chosen.track);
    const SummaryFigures::TypeName type = SummaryFigures::typeOf(chosen.type);
    // A type without a letter leaves the title of the listing before.
    if (!type.letter.isEmpty())
        ReportName = type.report;
    const int month = SummaryFigures::monthNumber(chosen.month);
    // Works on SumList's own rows, so what the store adds and the cells set below show in the
    // window.
    TreeWidgetList list(*SumList);
    store().GetSummary(type.letter, month ? QString::number(month) : QString(), chosen.year, track,
                       list);
    // Rows may be dated with a one-digit month or a two-digit one.
    if (list.rowCount() == 0)
        store().GetSummary(type.letter, SummaryFigures::twoDigits(month), chosen.year, track, list);
    // Keeps the choice read before the query. A listing that came out empty counts as loaded too,
    // so it is not asked for again.
    m_loaded = chosen;

    const bool deposits = type.letter == QLatin1String("D");
    const int rows = list.rowCount();
    // Blank cells of meal rows read "0", while deposit rows keep their blanks. The loop ends at 18
    // so that the note stays empty on rows without one.
    if (!deposits) {
        for (int row = 0; row < rows; ++row) {
            for (int column = 1; column <= 18; ++column) {
                if (list.cell(row, column).isEmpty())
                    list.setCell(row, column, QStringLiteral("0"));
            }
        }
    }
    if (type.letter != QLatin1String("A")) {
        // Totals in whole cents, so a column of amounts adds up exactly.
        std::array<Money::Cents, 19> sums{};
        // Adding 0.10 and 0.20 as 10 and 20 cents gives exactly 30, which binary fractions would
        // miss.
        for (int row = 0; row < rows; ++row) {
            for (int column = 2; column <= 18; ++column)
                sums[size_t(column)] += Money::toCents(list.cell(row, column));
            // Keeps what stands before the first blank, so a date followed by a time loses the
            // time; a cell without a blank stays whole.
            if (!deposits)
                list.setCell(row, 1, list.cell(row, 1).section(QLatin1Char(' '), 0, 0));
        }
        // Deposits show money from column 6 on and nothing in 2 to 5, even when no row was found.
        // Other types show plain numbers in 2 to 17 and money in 18, or blanks when the list is
        // empty.
        for (int column = 2; column <= 18; ++column) {
            QString text;
            if (deposits)
                text = column >= 6 ? Money::fixedText(sums[size_t(column)]) : QString();
            else if (rows > 0)
                text = column == 18 ? Money::fixedText(sums[18])
                                    : Money::plainText(sums[size_t(column)]);
            Result[size_t(column)]->setText(text);
        }
    }
    // Has to follow the loading, since the colours and alignment belong to the row items and the
    // clear above removed the old ones.
    paintRows();
    BevelButton2->show();
    if (type.letter == QLatin1String("A")) {
        PrintSummary->hide();
        MoneySummary->show();
    }
}

// A note of two or more characters turns the whole row red; a shorter one, or none, leaves it
// black.
void SummariesWnd::paintRows()
{
    for (int row = 0; row < SumList->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = SumList->topLevelItem(row);
        const QColor colour = item->text(kNote).size() > 1 ? QColor(255, 0, 0) : QColor(0, 0, 0);
        for (int column = 0; column < 20; ++column) {
            item->setForeground(column, colour);
            if (column >= 2 && column <= 18)
                item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        }
    }
}

// Before the first load m_loaded is empty, and an empty optional differs from every selection, so
// the first call always loads.
void SummariesWnd::loadIfChanged()
{
    if (m_loaded != selection())
        DisplaySummary();
}

// ---- Figures for the printouts ------------------------------------------------------------------

QString SummariesWnd::ReadMoneyMealSmry(qint64 kind) const
{
    // Reads the rows as listed and asks the store nothing, so the right listing has to be loaded
    // beforehand.
    TreeWidgetList list(*SumList);
    return SummaryFigures::mealMoney(list, kind);
}

QString SummariesWnd::ReadMoneyDeposit() const
{
    TreeWidgetList list(*SumList);
    return SummaryFigures::depositMoney(list);
}

QString SummariesWnd::SummarizeTrack(const QString& track)
{
    const SummaryFigures::TypeName type = SummaryFigures::typeOf(Type->currentText());
    if (!type.letter.isEmpty())
        ReportName = type.report;
    // Compared as exact text: "3" passes, while "03" or "7" is sent to the store as an empty
    // track.
    const QString number =
        QStringList{"0", "1", "2", "3", "4", "5", "6"}.contains(track) ? track : QString();
    const int month = SummaryFigures::monthNumber(Month->currentText());
    if (month >= 1 && month <= 12)
        return store().GetTrackSummary(type.letter, QString::number(month), Year->currentText(),
                                       number);
    // Month 13 stands for the whole school year and is added up from its months; a number outside
    // 1 to 13 gives "0" without a query.
    if (month == 13)
        return SummaryFigures::yearTrackSummary(store(), type.letter, Year->currentText(), number);
    return QStringLiteral("0");
}

// ---- The list's handlers ------------------------------------------------------------------------

void SummariesWnd::SumList_DoubleClick()
{
    QTreeWidgetItem* item = SumList->currentItem();
    // An item can be current without being selected, and such a row is not acted on.
    if (!item || !item->isSelected())
        return;
    const QString note = item->text(kNote);
    // A plain double click only shows the note, when it has three characters or more. With Shift
    // held the row is handed to the adjustment window instead.
    if (!Keyboard::ShiftDown()) {
        if (note.size() > 2)
            Prompt::message(QStringLiteral("This was an adjustment entry.\r\r") + note);
        return;
    }
    // A row without a note is not an adjustment and is not handed over.
    if (note.isEmpty())
        return;
    Prompt::message(QStringLiteral(
        "If you are making an adjustment to an existing summary entry you will need to reset "
        "the date. Also check the type and track so the adjustment get's recorded properly."));
    SummaryAdjustWnd* adjust = SummaryAdjustWnd::instance();
    if (!adjust)
        return;
    QStringList cells;
    // All twenty texts go over in column order, so a cell's index is its column number and the
    // note is cells[19]. The text stored under Qt::UserRole, which the list does not display, goes
    // along separately.
    for (int column = 0; column <= kNote; ++column)
        cells << item->text(column);
    adjust->takeRow(cells, item->data(0, Qt::UserRole).toString());
}

void SummariesWnd::BevelButton1_Action()
{
    // Hands over the list as it stands, with the zeros filled in and the times cut off, not a
    // fresh query.
    TreeWidgetList list(*SumList);
    Code::ListExport(list);
}

void SummariesWnd::BevelButton2_Action()
{
    SummaryAdjustWnd* adjust = SummaryAdjustWnd::instance();
    if (!adjust)
        return;
    // An open window only comes forward: what it holds, a handed-over row too, stays.
    WorkWindows::show(adjust);
}
