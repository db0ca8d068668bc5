/*
 * Shows one school year's application entries as a grid of students by month and turns a chosen
 * month into a roster. The constructor builds the controls, fills the choice boxes and then runs
 * the first search, in which the store fills Grid for the chosen year and track. Choosing a month
 * from the button's menu sets ReportMonth and walks the rows of that same Grid, so the report
 * covers the students of the last search. The store supplies dates, method and status for them,
 * and the finished rows go to the roster window in one Build.
 */
#include "applications/ApplicationAnalyze.h"

#include "app/App.h"
#include "applications/ApplicationRoster.h"
#include "common/Anchors.h"
#include "common/ColumnShares.h"
#include "common/Dates.h"
#include "common/WindowAccess.h"
#include "common/Windows.h"
#include "store/KVB.h"

#include <QHeaderView>
#include <QPointer>

namespace {

const QSize kDesignSize(956, 660);
// July comes first, so an index here is also the month's place in the menu, the value of
// ReportMonth and, plus one, the grid column. kMonthNames runs in the same order; the two lists
// must change together.
const char* const kMonths[] = {"JUL", "AUG", "SEP", "OCT", "NOV", "DEC",
                               "JAN", "FEB", "MAR", "APR", "MAY", "JUN"};
const char* const kMonthNames[] = {"July",     "August",   "September", "October",
                                   "November", "December", "January",   "February",
                                   "March",    "April",    "May",       "June"};

QStringList gridHeadings()
{
    QStringList headings{QStringLiteral("Name")};
    for (const char* month : kMonths)
        headings << QLatin1String(month);
    return headings;
}

// One month of the school year, from its place in the grid (0 for July to 11 for June).
struct RosterMonth {
    QString label; // "March, 2022"
    QString code;  // "2022-03-00"
    QString next;  // the next month's code
};

// Pads the month to two digits and gives day 00, which no real date has. As text, "2022-03-00"
// sorts after "2022-02-28" and before "2022-03-01", so it marks the point where March begins.
QString monthCode(const QString& year, int month)
{
    return year + QLatin1Char('-') + QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')) +
           QStringLiteral("-00");
}

// Expects a year like "2021-2022" and m from 0 to 11; a larger m would read past kMonthNames.
// Place 8 gives the second year and calendar month 8 - 5 = 3, so the label is "March, 2022", the
// code "2022-03-00" and next "2022-04-00".
RosterMonth rosterMonth(const QString& schoolYear, int m)
{
    // July to December belong to the first year, January to June to the second.
    const QString first = schoolYear.section(QLatin1Char('-'), 0, 0);
    const QString second = schoolYear.section(QLatin1Char('-'), 1, 1);
    const auto yearOf = [&](int place) { return place < 6 ? first : second; };
    const auto calendarMonth = [](int place) { return place < 6 ? place + 7 : place - 5; };
    RosterMonth month;
    month.label = QLatin1String(kMonthNames[m]) + QStringLiteral(", ") + yearOf(m);
    month.code = monthCode(yearOf(m), calendarMonth(m));
    // December's next month crosses into the second year through yearOf(6). June has no later
    // place in the table, so its next is written out as July of the second year: "2022-07-00".
    month.next = m < 11 ? monthCode(yearOf(m + 1), calendarMonth(m + 1)) : monthCode(second, 7);
    return month;
}

bool sameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// Returns the window already open, with its choices and grid as they stand. A new one registers
// itself through Windows::add in its constructor, which is how the next call finds it.
ApplicationAnalyze* ApplicationAnalyze::instance()
{
    if (auto* open = Windows::find<ApplicationAnalyze>())
        return open;
    auto* window = new ApplicationAnalyze;
    window->show();
    return window;
}

ApplicationAnalyze::ApplicationAnalyze() : QWidget(nullptr, Qt::Window)
{
    // The window frees itself when closed, so a plain pointer to it must not be kept past that.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("ApplicationAnalyze"));
    setWindowTitle(QStringLiteral("Application Analysis"));
    resize(kDesignSize);
    // The choices above the grid keep their places: smaller than its design, the window
    // scrolls.
    setMinimumSize(kDesignSize);

    Grid = new TextGrid(gridHeadings(), this);
    AppStats = new QTableView(this);
    AppStats->setObjectName(QStringLiteral("AppStats"));
    AppStats->setModel(Grid);
    AppStats->setGeometry(7, 101, 944, 550);
    Label4 = new QLabel(QStringLiteral("Status for month reflects?"), this);
    Label4->setGeometry(7, 3, 204, 20);
    RBBoth = new QRadioButton(QStringLiteral("Current and Preceeding Month"), this);
    RBBoth->setGeometry(7, 27, 255, 20);
    RBCurrent = new QRadioButton(QStringLiteral("Current Month"), this);
    RBCurrent->setGeometry(7, 50, 135, 20);
    RBProceeding = new QRadioButton(QStringLiteral("Preceeding Month"), this);
    RBProceeding->setGeometry(7, 72, 144, 20);
    RBProceeding->hide();
    RBBoth->setChecked(true);
    BtnReportMonth = new BevelButton(QStringLiteral("Prepare Report For..."), this);
    BtnReportMonth->setGeometry(244, 12, 165, 22);
    BtnReportMonth->setMenu(new QMenu(BtnReportMonth));
    Label3 = new QLabel(QStringLiteral("Report Status"), this);
    Label3->setGeometry(223, 38, 110, 20);
    Label3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PoPReportStatus = new QComboBox(this);
    PoPReportStatus->setGeometry(243, 60, 165, 20);
    PictureButton1 = new EHPictureButton(this);
    PictureButton1->setGeometry(421, 60, 19, 19);
    PushButton1 = new QPushButton(QStringLiteral("Search"), this);
    PushButton1->setGeometry(659, 3, 80, 20);
    Label1 = new QLabel(QStringLiteral("Year"), this);
    Label1->setGeometry(744, 0, 55, 20);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    CBApplicationYear = new QComboBox(this);
    CBApplicationYear->setEditable(true);
    // A typed year stays as typed: it is not completed to a listed year, and Enter adds no row.
    CBApplicationYear->setCompleter(nullptr);
    CBApplicationYear->setInsertPolicy(QComboBox::NoInsert);
    CBApplicationYear->setGeometry(811, 2, 140, 20);
    Label2 = new QLabel(QStringLiteral("Search Group"), this);
    Label2->setGeometry(599, 29, 140, 20);
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    POPGroup = new QComboBox(this);
    POPGroup->setGeometry(751, 28, 200, 20);
    EFWhen = new QLineEdit(this);
    EFWhen->setGeometry(871, 71, 80, 22);
    EFWhen->setReadOnly(true);
    EFWhen->hide();
    WindowAccess::name({{AppStats, "Applications by month"},
                        {PoPReportStatus, "Statuses"},
                        {CBApplicationYear, "School year"},
                        {POPGroup, "Students"}});

    // The grid follows all four edges; the help button keeps its distance from the bottom.
    auto* anchors = new Anchors(this, kDesignSize);
    anchors->add(AppStats, Anchors::Left | Anchors::Top | Anchors::Right | Anchors::Bottom);
    anchors->add(PictureButton1, Anchors::Left | Anchors::Bottom);

    connect(PushButton1, &QPushButton::clicked, this, &ApplicationAnalyze::PushButton1_Action);
    connect(BtnReportMonth->menu(), &QMenu::triggered, this, [this](QAction* chosen) {
        // The action's position in the menu is the month number, which holds while the menu has
        // one action for each month and no separators.
        ReportMonth = int(BtnReportMonth->menu()->actions().indexOf(chosen));
        BtnReportMonth_Action();
    });

    AppStats_Open();
    CBApplicationYear_Open();
    POPGroup_Open();
    PoPReportStatus_Open();
    BtnReportMonth_Open();
    Windows::add(this);
    // Comes last, because the search reads the year and group boxes filled above.
    Event_Open();
}

void ApplicationAnalyze::AppStats_Open()
{
    // The layout was drawn with one point to the pixel.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    AppStats->setFont(font);
    Grid->setFont(font);
    Grid->setAlignment(0, Qt::AlignLeft);
    for (int column = 1; column < Grid->columns(); ++column)
        Grid->setAlignment(column, Qt::AlignHCenter);
    AppStats->setSelectionBehavior(QAbstractItemView::SelectRows);
    AppStats->setSelectionMode(QAbstractItemView::SingleSelection);
    AppStats->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AppStats->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    AppStats->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    AppStats->verticalHeader()->hide();
    AppStats->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 4);
    AppStats->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    AppStats->horizontalHeader()->setSectionsClickable(false);
    AppStats->setGridStyle(Qt::SolidLine);
    AppStats->setWordWrap(false);
    AppStats->setTextElideMode(Qt::ElideNone);
    // "16%,7%": the name takes 16% of the width, each month 7%.
    std::vector<int> shares(size_t(Grid->columns()), 7);
    // 16 + 12 x 7 = 100, so the thirteen columns share out the whole width.
    shares[0] = 16;
    ColumnShares::keep(AppStats, shares);
    ColumnShares::fitContents(AppStats);
}

void ApplicationAnalyze::CBApplicationYear_Open()
{
    // The current school year first, then the three before it.
    const int start = Dates::schoolYearStart(Dates::today());
    CBApplicationYear->clear();
    for (int n = 0; n >= -3; --n)
        CBApplicationYear->addItem(QString::number(start + n) + QLatin1Char('-') +
                                   QString::number(start + n + 1));
    CBApplicationYear->setCurrentIndex(0);
}

void ApplicationAnalyze::POPGroup_Open()
{
    POPGroup->clear();
    POPGroup->addItem(QStringLiteral("Entire Database"));
    // The word class is needed because the function App() hides the type of the same name.
    const class App& app = App();
    if (app.trackYesNo) {
        POPGroup->insertSeparator(POPGroup->count());
        // Tracks is read from index 1, so the index is the track's number. The number leads the
        // row text, as in "3-North", and trackFilter reads it back from there; a track without a
        // name gets no row.
        for (int track = 1; track <= 6; ++track) {
            const QString& name = app.Tracks[size_t(track)];
            if (!name.isEmpty())
                POPGroup->addItem(QString::number(track) + QLatin1Char('-') + name);
        }
    }
    POPGroup->setCurrentIndex(0);
}

void ApplicationAnalyze::PoPReportStatus_Open()
{
    PoPReportStatus->clear();
    // The row order matters: BtnReportMonth_Action tells the choices apart by index, 0 for both, 1
    // for free and 2 for reduced.
    PoPReportStatus->addItems(
        {QStringLiteral("Free and Reduced"), QStringLiteral("Free"), QStringLiteral("Reduced")});
    PoPReportStatus->setCurrentIndex(0);
}

void ApplicationAnalyze::BtnReportMonth_Open()
{
    QMenu* menu = BtnReportMonth->menu();
    menu->clear();
    for (const char* month : kMonths)
        menu->addAction(QLatin1String(month));
}

void ApplicationAnalyze::Event_Open()
{
    PushButton1_Action();
}

std::optional<qint64> ApplicationAnalyze::trackFilter() const
{
    // Row 0 is "Entire Database" and -1 means no row; both give no filter.
    if (POPGroup->currentIndex() <= 0)
        return std::nullopt;
    // Takes what stands before the first dash, so dashes in the track's own name do not matter:
    // "3-Pre-K" gives 3.
    return POPGroup->currentText().section(QLatin1Char('-'), 0, 0).toLongLong();
}

QString ApplicationAnalyze::group() const
{
    const std::optional<qint64> track = trackFilter();
    return track ? QString::number(*track) : QStringLiteral("0");
}

void ApplicationAnalyze::PushButton1_Action()
{
    App().RDB->ApplicationAnalyze(*Grid, CBApplicationYear->currentText(), trackFilter());
}

void ApplicationAnalyze::BtnReportMonth_Action()
{
    class App& app = App();
    KVB& store = *app.RDB;
    const int m = std::clamp(ReportMonth, 0, 11);
    const RosterMonth month = rosterMonth(CBApplicationYear->currentText(), m);
    EFWhen->setText(month.code);

    const int choice = PoPReportStatus->currentIndex();
    const QString dash = QStringLiteral(" \u2014 ");
    static const char* const kReportNames[] = {"Student Roster for Free and Reduced",
                                               "Student Roster for Free ",
                                               "Student Roster for Reduced"};
    app.ReportName = QLatin1String(kReportNames[std::clamp(choice, 0, 2)]) + dash + month.label;
    const bool freeTest = choice == 0 || choice == 1;
    const bool reducedTest = choice == 0 || choice == 2;
    const bool both = RBBoth->isChecked();

    ApplicationRoster::Build build;
    build.month = month.code;
    build.group = group();
    build.reportName = app.ReportName;
    const QPointer<ApplicationAnalyze> self(this);
    // The roster may call this after the window is gone. The QPointer is then null and the answer
    // is an empty text, which differs from "0", the text for every track.
    build.currentGroup = [self] { return self ? self->group() : QString(); };

    for (int row = 0; row < Grid->rows(); ++row) {
        // Column 0 is the name, so the month stands at m + 1. An empty cell leaves the student
        // out, even when the month before has a status.
        if (Grid->cell(row, m + 1).isEmpty())
            continue;
        const QString id = Grid->rowTag(row).toString();
        // Earliest date : latest date : latest method : latest status, up to the month's end.
        const QStringList summary = store.ApplicationCertChange(id, month.next).split(':');
        // A reply with fewer than four parts gives empty texts for the rest instead of reading
        // past the list.
        const auto part = [&summary](int i) {
            return i < summary.size() ? summary.at(i) : QString();
        };
        const QString earliest = part(0);
        QString latest = part(1);
        const QString method = part(2);
        const QString status = part(3);
        // Column m is the month before the chosen one, and its first letter is the status. For
        // July column 0 would be the name, so there is no previous status.
        const QString previous = m > 0 ? Grid->cell(row, m).left(1) : QString();

        const auto add = [&](const QString& rowStatus) {
            if (sameText(latest, earliest))
                latest.clear();
            QString teacher;
            QString grade;
            // A student no longer on file shows no other student's teacher and grade.
            if (store.isaStudent(id.toLongLong())) {
                // GetSingleRecord loads the student into App, and the teacher and grade are then
                // read from there.
                store.GetSingleRecord(id);
                teacher = app.Teacher;
                grade = app.Grade;
            }
            build.rows.push_back(
                {Grid->cell(row, 0), teacher, grade, rowStatus, method, earliest, latest});
        };
        // The F and R tests are separate, so one student can get two rows. With "Free and Reduced"
        // and both months, an "F" now and an "R" the month before add an "F" row and then an "R"
        // row, with the same method and dates. An "F" in both months gives one row.
        if (sameText(status, QStringLiteral("F")) && freeTest)
            add(status);
        else if (sameText(previous, QStringLiteral("F")) && both)
            add(previous);
        if (sameText(status, QStringLiteral("R")) && reducedTest)
            add(status);
        else if (sameText(previous, QStringLiteral("R")) && both)
            add(previous);
    }
    build.title = PoPReportStatus->currentText() + QStringLiteral(" Report for ") + month.label +
                  (RBCurrent->isChecked() ? QStringLiteral(" Current Month Only")
                                          : QStringLiteral(" Current and Previous Month"));
    ApplicationRoster::instance()->setRoster(build);
}
