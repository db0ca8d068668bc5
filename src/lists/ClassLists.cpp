/*
 * Moves teacher names between two lists and prints from the result. The roster in App.Teachers
 * fills the left list; double-clicks or "Move All>>" carry names to the right one, whose order is
 * the print order. Both print buttons write into the shared report rows App.Work, set
 * App.ReportName and let App.ReportBody draw, so the rows must be filled before each draw. A class
 * is first read into the hidden work list, sorted there and then copied to the rows in runs.
 */
#include "lists/ClassLists.h"

#include "app/App.h"
#include "common/ColumnShares.h"
#include "common/Printing.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "common/WindowAccess.h"
#include "common/Windows.h"
#include "store/KVB.h"
#include "store/SqlQuery.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>

#include <algorithm>

namespace {
// The layout's "System" font at 12.
QFont systemFont12()
{
    return designFont(QApplication::font().family(), 12);
}

QTreeWidget* teacherList(QWidget* parent, const QRect& box, const QString& heading)
{
    auto* list = new QTreeWidget(parent);
    list->setGeometry(box);
    list->setFont(systemFont12());
    list->setRootIsDecorated(false);
    list->setHeaderLabels({heading, QStringLiteral("#")});
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->header()->setSectionsMovable(false);
    // Fixed sections cannot be dragged wider by the user, and the last one takes up what the first
    // leaves.
    list->header()->setSectionResizeMode(QHeaderView::Fixed);
    list->header()->setStretchLastSection(true);
    list->setColumnWidth(0, 120);
    ColumnShares::fitContents(list);
    return list;
}

// One report row: every column blank but those given, so nothing of an earlier report shows.
void setWorkRow(qint64 row, const QString& first, const QString& name, const QString& balance)
{
    // The seven columns are replaced together: `first` goes to column 1, `name` to 2 and `balance`
    // to 4. The row index is used as given, and callers count from 1.
    App().Work[size_t(row)] = {QString(), first, name, QString(), balance, QString(), QString()};
}
} // namespace

ClassLists::ClassLists() : WorkDialog(QStringLiteral("Class Lists"), QSize(380, 505), Minimize)
{
    setObjectName(QStringLiteral("ClassLists"));
    setFixedSize(380, 505);
    StaticText1 = new QLabel(
        QStringLiteral("Double-click on teachers in the Teacher List to move them to the Print "
                       "List. Press Begin Report to print class lists of teachers in the Print "
                       "List. To remove a teacher from the Print List, double-click that "
                       "teacher."),
        this);
    StaticText1->setGeometry(11, 14, 356, 66);
    StaticText1->setWordWrap(true);
    StaticText1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StaticText1->setFont(systemFont12());
    PrintBalances = new QCheckBox(QStringLiteral("Print Balances"), this);
    PrintBalances->setGeometry(229, 78, 138, 20);
    PrintBalances->setFont(systemFont12());
    Teacherlist = teacherList(this, QRect(17, 102, 166, 337), QStringLiteral("All Teachers"));
    NoTeachers = new QLabel(QStringLiteral("No teachers are listed yet. Press Generate Teachers "
                                           "on the Teachers page of Preferences to list the "
                                           "classes of the students."),
                            Teacherlist->viewport());
    // A child of the viewport, so it lies inside the list's frame and Teacherlist->clear(), which
    // removes items only, leaves it in place.
    NoTeachers->setObjectName(QStringLiteral("NoTeachers"));
    NoTeachers->setGeometry(8, 8, 146, 120);
    NoTeachers->setWordWrap(true);
    NoTeachers->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    NoTeachers->setFont(systemFont12());
    NoTeachers->setVisible(false);
    PrintList = teacherList(this, QRect(199, 102, 168, 337), QStringLiteral("Print List"));
    const auto button = [this](const QString& caption, const QRect& box) {
        auto* made = new BevelButton(caption, this);
        made->setGeometry(box);
        // Without focus, a click on a button leaves the keyboard focus where it was.
        made->setFocusPolicy(Qt::NoFocus);
        return made;
    };
    BevelButton1 = button(QStringLiteral("Move All>>"), QRect(17, 443, 166, 22));
    BevelButton2 = button(QStringLiteral("Clear List"), QRect(199, 443, 168, 22));
    BevelButton4 = button(QStringLiteral("Print Class Name List"), QRect(42, 477, 141, 22));
    BevelButton3 = button(QStringLiteral("Print Classes"), QRect(199, 477, 168, 22));
    PictureButton1 = new EHPictureButton(this);
    PictureButton1->setGeometry(11, 477, 19, 19);
    // The work list of the print run lies over the instructions while it holds a class.
    List = new SortableListbox(this);
    List->setObjectName(QStringLiteral("List"));
    List->setGeometry(184, 39, 171, 35);
    List->setColumnCount(4);
    List->setHeaderHidden(true);
    List->setRootIsDecorated(false);
    List->setFont(systemFont12());
    List->setVisible(false);
    WindowAccess::name({{Teacherlist, "All Teachers"}, {PrintList, "Print List"}});

    // Mouse events of an item view arrive at its viewport, not at the view itself, so the filter
    // has to sit there. Clicks on the header do not pass through it.
    Teacherlist->viewport()->installEventFilter(this);
    PrintList->viewport()->installEventFilter(this);
    connect(BevelButton1, &QPushButton::clicked, this, &ClassLists::BevelButton1_Action);
    connect(BevelButton2, &QPushButton::clicked, this, &ClassLists::BevelButton2_Action);
    connect(BevelButton3, &QPushButton::clicked, this, &ClassLists::BevelButton3_Action);
    connect(BevelButton4, &QPushButton::clicked, this, &ClassLists::BevelButton4_Action);
    // Last, because it fills Teacherlist and switches NoTeachers, which must both exist by now.
    Event_Open();
}

bool ClassLists::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        // The list's own handling selects the row under the pointer first.
        const bool handled = WorkDialog::eventFilter(watched, event);
        if (watched == Teacherlist->viewport())
            Teacherlist_DoubleClick();
        else if (watched == PrintList->viewport())
            PrintList_DoubleClick();
        return handled;
    }
    return WorkDialog::eventFilter(watched, event);
}

void ClassLists::Event_Open()
{
    Code::CenterStage(this);
    FillTeacherList();
}

void ClassLists::Event_Close()
{
    App().MenuOn();
}

void ClassLists::FillTeacherList()
{
    // The `class` keyword is needed: the function App() hides the type of the same name.
    class App& app = App();
    // Without a database the roster already held in App.Teachers is shown as it stands.
    if (app.RDB)
        app.RDB->TeachersPopulate();
    Teacherlist->clear();
    // Entry 0 of the roster is not a teacher to list, so the loop starts at 1; a roster of 31
    // entries gives 30 rows. An empty roster gives none.
    for (qsizetype i = 1; i < app.Teachers.size(); ++i)
        new QTreeWidgetItem(Teacherlist, {app.Teachers.at(i)});
    // Decided from the roster just loaded. Emptying the list later by moving teachers out does not
    // bring the note up.
    NoTeachers->setVisible(Teacherlist->topLevelItemCount() == 0);
}

void ClassLists::FillPrintList()
{
    const QStringList& teachers = App().Teachers;
    // Both lists are emptied before the roster is copied, so a teacher moved earlier by
    // double-click is not listed twice. The roster in memory is used without reading it again, and
    // the print list returns to roster order.
    Teacherlist->clear();
    PrintList->clear();
    for (qsizetype i = 1; i < teachers.size(); ++i)
        new QTreeWidgetItem(PrintList, {teachers.at(i)});
}

void ClassLists::moveTeacher(QTreeWidget* from, QTreeWidget* to)
{
    const QList<QTreeWidgetItem*> selected = from->selectedItems();
    // A row of -1 stands for no selection and ends in the beep below.
    const int row = selected.isEmpty() ? -1 : from->indexOfTopLevelItem(selected.first());
    if (row < 0) {
        Prompt::beep();
        return;
    }
    // Taking the item out of the tree passes its ownership to this method. Its texts are read
    // before the delete, and a new item is appended to the other list, so repeated double-clicks
    // build the print list in the order they were made.
    QTreeWidgetItem* item = from->takeTopLevelItem(row);
    const QString name = item->text(0);
    const QString number = item->text(1);
    delete item;
    auto* moved = new QTreeWidgetItem(to, {name});
    moved->setText(1, number);
}

void ClassLists::Teacherlist_DoubleClick()
{
    moveTeacher(Teacherlist, PrintList);
}

void ClassLists::PrintList_DoubleClick()
{
    moveTeacher(PrintList, Teacherlist);
}

void ClassLists::BevelButton1_Action()
{
    FillPrintList();
}

void ClassLists::BevelButton2_Action()
{
    // The print list is emptied first; the refill then brings the whole roster back, so no teacher
    // ends up in both lists.
    PrintList->clear();
    FillTeacherList();
}

void ClassLists::BevelButton3_Action()
{
    QStringList teachers;
    for (int row = 0; row < PrintList->topLevelItemCount(); ++row)
        teachers << PrintList->topLevelItem(row)->text(0);
    // Passes the window's own work list. The printing methods are static and touch no other
    // control, so the names and the balance choice are collected here.
    doClassLists(teachers, PrintBalances->isChecked(), List);
}

void ClassLists::doClassLists(const QStringList& teachers, bool balances, SortableListbox* list)
{
    if (teachers.isEmpty()) {
        Prompt::beep();
        Prompt::beep();
        return;
    }
    // The system's print dialog, without the page setup of the File menu.
    Printing::printReport(QStringLiteral("class lists"), false,
                          [&](PageGraphics& g) { PrintClasses(g, teachers, balances, list); });
    list->setVisible(false);
}

void ClassLists::PrintClasses(PageGraphics& g, const QStringList& teachers, bool balances,
                              SortableListbox* list)
{
    class App& app = App();
    // The report rows hold 4000 lines: a larger class goes on in further runs of the page
    // printer, each from a page of its own.
    constexpr qint64 kRows = App::kWorkRows - 1;
    // Shared by all teachers and runs: the first page is already open, so nextPage() is called
    // only before the second and later runs. Skipped classes do not set it and thus leave no blank
    // page.
    bool printed = false;
    for (const QString& teacher : teachers) {
        list->DeleteAllRows();
        // The teacher's name is handed over as a value for the placeholder, not joined into the
        // condition text.
        app.RDB->DisplayClassList(SqlQuery(QStringLiteral("Teacher = ?"), {teacher}), balances,
                                  list);
        const qint64 n = list->ListCount();
        if (n == 0)
            continue;
        // Column 1 holds the last name. Sorting has to come before the copying below, which reads
        // the cells by row position, so that the order also carries across runs.
        list->Sort(1, SortableListbox::Alphabetic, false);
        app.ReportName = QStringLiteral("Class List For ") + teacher;
        // With 4000 rows to a run, a class of 4500 prints as 4000 rows from list row 0 and then
        // 500 from list row 4000. ReportBody gets the run's row count and the whole class's count
        // each time.
        for (qint64 first = 0; first < n; first += kRows) {
            if (printed)
                g.nextPage();
            const qint64 rows = std::min(kRows, n - first);
            for (qint64 r = 1; r <= rows; ++r) {
                // Report rows count from 1 and list rows from 0: in a second run starting at 4000,
                // report row 1 takes list row 4000.
                const qint64 from = first + r - 1;
                setWorkRow(r, list->Cell(from, 0),
                           list->Cell(from, 1) + QStringLiteral(", ") + list->Cell(from, 2),
                           balances ? list->Cell(from, 3) : QString());
            }
            app.ReportBody(g, rows, n);
            printed = true;
        }
    }
    list->setVisible(false);
}

qint64 ClassLists::ClassNameRows()
{
    class App& app = App();
    if (app.RDB)
        app.RDB->TeachersPopulate();
    // Entry 0 is left out of the count, and the roster is cut at the last report row, since
    // setWorkRow writes at the index it is given.
    const qint64 last = std::min<qint64>(app.Teachers.size() - 1, App::kWorkRows - 1);
    for (qint64 r = 1; r <= last; ++r)
        setWorkRow(r, app.Teachers.at(r), QString(), QString());
    return last;
}

void ClassLists::BevelButton4_Action()
{
    // The rows are filled before the printing starts. Only their number is captured, by value; the
    // names themselves wait in App.Work, so nothing else may write there until the report is
    // drawn.
    const qint64 rows = ClassNameRows();
    Printing::printReport(QStringLiteral("class name list"), false, [rows](PageGraphics& g) {
        App().ReportName = QStringLiteral("Class Name List");
        App().ReportBody(g, rows, rows);
    });
}
