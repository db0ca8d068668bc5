/*
 * Shows one roster build in a table and prints it behind a page of meal figures. setRoster() keeps
 * the build and fills the table; the printing code then reads both, taking titles, month and group
 * from m_build and the student rows from the table itself. The approved counts come from those
 * rows, while the enrollment and meal figures are asked of the store at print time. Print writes
 * the figures page and the roster pages through one painter; Print Preview runs the roster report
 * alone.
 */
#include "applications/ApplicationRoster.h"

#include "app/App.h"
#include "applications/ApplicationRosterReport.h"
#include "common/ColumnShares.h"
#include "common/Dates.h"
#include "common/Printing.h"
#include "common/Prompt.h"
#include "common/Windows.h"
#include "store/KVB.h"

#include <QHeaderView>
#include <QPainter>
#include <QPrinter>
#include <QResizeEvent>

namespace {

// The size the control positions in the constructor were laid out for; resizeEvent() moves and
// stretches the controls by the difference from it, so the two must change together.
const QSize kDesignSize(824, 562);
const char* const kHeadings[] = {"Name",   "Teacher",   "Grade",       "Status",
                                 "Method", "Cert Date", "Change/Exit", "Select Y/N"};

const QString kFont = QStringLiteral("Helvetica");

// One programme's seven lines, twelve apart from the first baseline.
void drawProgramme(PageGraphics& g, const QString& type, qint64 top, const QString& month,
                   const QString& group)
{
    KVB& store = *App().RDB;
    // Enrollment depends on the group alone, so both programmes print the same number; the other
    // store figures also depend on the type and month.
    const QString enrolled = QString::number(store.AppEnrolled(group));
    const std::pair<const char*, QString> lines[] = {
        {"Authorized Sites Participating:", QStringLiteral("1")},
        {"Enrollment:*", enrolled},
        {"Number Operating Days:", QString::number(store.AppOperatingDays(type, group, month))},
        {"Free Meals Served:", store.AppCategory(type, QStringLiteral("F"), month, group)},
        {"Reduced Priced Meals Served:",
         store.AppCategory(type, QStringLiteral("R"), month, group)},
        {"Full Paid Meals Served:", store.AppCategory(type, QStringLiteral("P"), month, group)},
        {"Total Meals Served:", store.AppCategory(type, QStringLiteral("ALL"), month, group)},
    };
    // With top at 192 the seven baselines run from 192 to 264, which leaves room before the next
    // programme's heading at 317.
    qint64 y = top;
    for (const auto& [label, value] : lines) {
        Printing::PRNT(&g, QLatin1String(label), 20, y);
        Printing::PrintLft(&g, value, 220, y);
        y += 12;
    }
}

// A bold heading with its rule just above it (the rule takes no print offsets).
void drawHeading(PageGraphics& g, const QString& text, qint64 y)
{
    g.setBold(true);
    Printing::PRNT(&g, text, 20, y);
    // Bold goes off again here so that the lines printed after the heading are plain.
    g.setBold(false);
    g.drawLine(20, y + 3, 520, y + 3);
}

} // namespace

ApplicationRoster* ApplicationRoster::instance()
{
    if (auto* open = Windows::find<ApplicationRoster>())
        return open;
    auto* window = new ApplicationRoster;
    window->show();
    return window;
}

ApplicationRoster::ApplicationRoster() : QWidget(nullptr, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("ApplicationRoster"));
    setWindowTitle(QStringLiteral("Application Roster"));
    // Qt holds back the resize event of a hidden widget until it is shown, so resizeEvent() first
    // runs when the controls below exist.
    resize(kDesignSize);
    setMinimumSize(64, 64);

    ReportName = new QLabel(QStringLiteral("Untitled"), this);
    ReportName->setGeometry(27, 20, 769, 20);
    // The layout was drawn with one point to the pixel.
    QFont titleFont(kFont);
    titleFont.setPixelSize(16);
    ReportName->setFont(titleFont);
    PrintableListBox = new ReportDataListBox(this);
    PrintableListBox->setGeometry(20, 62, 784, 448);
    PrintPreviewButton = new QPushButton(QStringLiteral("Print Preview"), this);
    PrintPreviewButton->setGeometry(20, 522, 156, 20);
    PrintPreviewButton->setDefault(true);
    PrintButton = new QPushButton(QStringLiteral("Print"), this);
    PrintButton->setGeometry(724, 522, 80, 20);

    connect(PrintButton, &QPushButton::clicked, this, &ApplicationRoster::PrintButton_Action);
    connect(PrintPreviewButton, &QPushButton::clicked, this,
            &ApplicationRoster::PrintPreviewButton_Action);
    PrintableListBox_Open();
    Windows::add(this);
}

void ApplicationRoster::PrintableListBox_Open()
{
    QStringList headings;
    for (const char* heading : kHeadings)
        headings << QLatin1String(heading);
    PrintableListBox->setHorizontalHeaderLabels(headings);
    PrintableListBox->verticalHeader()->hide();
    PrintableListBox->setSelectionBehavior(QAbstractItemView::SelectRows);
    PrintableListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells can't be edited, so the rows that Enrolled() counts and the report prints stay as
    // setRoster() filled them.
    PrintableListBox->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PrintableListBox->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    PrintableListBox->horizontalHeader()->setStretchLastSection(true);
    // A low minimum lets the narrow 7% columns shrink with the window instead of stopping at the
    // style's own minimum width.
    PrintableListBox->horizontalHeader()->setMinimumSectionSize(8);
    PrintableListBox->setWordWrap(false);
    PrintableListBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PrintableListBox->verticalHeader()->setDefaultSectionSize(
        PrintableListBox->fontMetrics().height() + 6);
    // "20%,15%,7%,7%,15%,15%,15%": the eighth column takes what is left.
    ColumnShares::keep(PrintableListBox, {20, 15, 7, 7, 15, 15, 15});
    // The seven shares add up to 94, which leaves about 6% of the width for "Select Y/N".
    ColumnShares::fitContents(PrintableListBox);
}

void ApplicationRoster::resizeEvent(QResizeEvent* event)
{
    // The list follows all four edges; the buttons keep to the bottom, Print to the right.
    const QSize size = event->size();
    // Both differences are negative when the window is smaller than the design. At the minimum
    // height of 64, dh is -498 and the list height would be -50, hence the clamp to 0. At a width
    // of 924, dw is 100: the list becomes 884 wide and Print moves to x 824.
    const int dw = size.width() - kDesignSize.width();
    const int dh = size.height() - kDesignSize.height();
    PrintableListBox->resize(std::max(0, 784 + dw), std::max(0, 448 + dh));
    PrintPreviewButton->move(20, 522 + dh);
    PrintButton->move(724 + dw, 522 + dh);
    QWidget::resizeEvent(event);
}

void ApplicationRoster::setRoster(const Build& build)
{
    // One build at a time: a second month under the first one's title would count its
    // children twice.
    m_build = build;
    // Dropping to zero rows first deletes the old items, so no cell of the earlier build survives
    // where a new row has fewer texts.
    PrintableListBox->setRowCount(0);
    PrintableListBox->setRowCount(int(build.rows.size()));
    for (int row = 0; row < int(build.rows.size()); ++row) {
        const QStringList& cells = build.rows[size_t(row)];
        // Only the first seven columns are filled; "Select Y/N" gets no item, and a short row
        // leaves its remaining cells without one.
        for (int column = 0; column < cells.size() && column < 7; ++column)
            PrintableListBox->setItem(row, column, new QTableWidgetItem(cells.at(column)));
    }
    ReportName->setText(build.title);
}

// Compares just the first letter, ignoring case, so "R" counts both "R" and "R2". The code must be
// a single letter, since a longer one can't equal it. Rows with a missing or empty status are not
// counted.
qint64 ApplicationRoster::Enrolled(const QString& code) const
{
    qint64 count = 0;
    for (int row = 0; row < PrintableListBox->rowCount(); ++row) {
        const QTableWidgetItem* status = PrintableListBox->item(row, 3);
        const QString first = status ? status->text().left(1) : QString();
        if (!first.isEmpty() && first.compare(code, Qt::CaseInsensitive) == 0)
            ++count;
    }
    return count;
}

QString ApplicationRoster::printGroup() const
{
    // The function is tested before the call because calling an empty std::function throws; it is
    // empty until a build supplies one. An empty answer falls back to the group stored with the
    // build.
    const QString now = m_build.currentGroup ? m_build.currentGroup() : QString();
    return now.isEmpty() ? m_build.group : now;
}

void ApplicationRoster::drawGeneralInformation(PageGraphics& g, const QDateTime& when)
{
    const QString month = m_build.month;
    // Read once, so that both programmes on the page are for the same group even if the choice
    // changes later.
    const QString group = printGroup();
    g.setTextFont(kFont);
    g.setTextSize(12);
    g.setBold(true);
    Printing::PRNT(&g, ReportName->text().toUpper(), 20, 25);
    Printing::SchoolHeading(&g, 20, Dates::shortDate(when.date()), Dates::shortTime(when.time()));

    drawHeading(g, QStringLiteral("School Nutrition Program General Information"), 115);
    Printing::PRNT(&g, QStringLiteral("Number of Children Approved to Receive Free Meals:"), 20,
                   130);
    // Counted from the table, so this figure follows the group the roster was built with, while
    // the programme figures below use the group read above.
    Printing::PrintLft(&g, QString::number(Enrolled(QStringLiteral("F"))), 220, 130);
    Printing::PRNT(&g, QStringLiteral("Number of Children Approved to Receive Reduced Meals:"), 20,
                   142);
    Printing::PrintLft(&g, QString::number(Enrolled(QStringLiteral("R"))), 220, 142);

    drawHeading(g, QStringLiteral("National Platewell Program"), 177);
    drawProgramme(g, QStringLiteral("L"), 192, month, group);
    drawHeading(g, QStringLiteral("National School Breakfast Program"), 317);
    drawProgramme(g, QStringLiteral("B"), 332, month, group);
    Printing::PRNT(&g, QStringLiteral("*Enrollment figure is based on when report was printed"), 20,
                   582);
}

void ApplicationRoster::PrintButton_Action()
{
    // Taken before the dialogs, so the figures page and the roster pages carry the same date, that
    // of the click, however long the dialogs stay open.
    const QDateTime when = Dates::now();
    QPrinter printer;
    // Positions are measured from the paper's corner, as on the page the layout was drawn for.
    printer.setFullPage(true);
    // Cancelling page setup skips the print dialog too, and nothing is printed.
    if (!Prompt::pageSetup(&printer) || !Prompt::printDialog(&printer))
        return;
    QPainter painter;
    if (!painter.begin(&printer)) {
        Prompt::message(QStringLiteral("The roster could not be printed: the printer could not "
                                       "be started."),
                        Prompt::Icon::Stop);
        return;
    }
    PainterGraphics g(painter, &printer);
    drawGeneralInformation(g, when);
    // Ends the figures page; without it the roster's first page would be drawn over it.
    g.nextPage();
    ApplicationRosterReport report;
    report.title = m_build.reportName;
    report.runDate = when.date();
    // Height of the whole sheet in points, margins included, to match the full-page setting above
    // and the report's 72 units to the inch.
    const double pageHeight = printer.pageLayout().fullRect(QPageLayout::Point).height();
    report.print(*PrintableListBox, g, qint64(pageHeight));
    // Some failures show up only when the job is closed, so the result of end() is checked as well
    // as that of begin().
    if (!painter.end())
        Prompt::message(QStringLiteral("The roster could not be printed: the print job did not "
                                       "finish."),
                        Prompt::Icon::Stop);
}

void ApplicationRoster::PrintPreviewButton_Action()
{
    ApplicationRosterReport report;
    report.title = m_build.reportName;
    report.runDate = Dates::today();
    // No printer has been chosen for a preview, so a default QPrinter supplies the page size.
    auto document = report.run(*PrintableListBox, QPrinter().pageLayout().pageSize());
    // With no document or no pages, no preview window opens.
    if (!document || document->PageCount() == 0)
        return;
    auto* preview = new ReportWindow;
    // Nothing here keeps the pointer, so the window has to delete itself when it is closed.
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setRptDoc(std::move(document));
    preview->show();
}
