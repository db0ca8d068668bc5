/*
 * Lists backup files whose dash-separated names carry a type, year, month and day, and opens a
 * chosen one in the meal report window. A pick from a type's menu goes to PopulateBackup, which
 * filters the folder through matches() and fills the list. A double click takes the selected row
 * to LoadClickedBackup, which asks for confirmation, has an open report window closed and then
 * passes the file's path and type on through fields of the shared App object. Those fields must be
 * set before the report window is fetched.
 */
#include "tools/ReportBackupManager.h"

#include "app/App.h"
#include "app/WorkWindows.h"
#include "common/Dates.h"
#include "common/Keyboard.h"
#include "common/Money.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "common/WindowAccess.h"
#include "common/Windows.h"

#include <QDir>
#include <QHeaderView>

namespace {

// Parts are counted from 0: in "Lunch-2024-3-15" part 1 is the year 2024 and part 2 the month 3.
qint64 nameField(const QString& fileName, int field)
{
    return Money::clampedRead(fileName.section(QLatin1Char('-'), field, field));
}

} // namespace

ReportBackupManager::ReportBackupManager()
    : WorkDialog(QStringLiteral("Report Backup Manager"), QSize(662, 547), Minimize)
{
    // The minimum has to stay below the width of 431 that RemoveOld_Action sets, or the window
    // could not shrink that far.
    setMinimumSize(64, 64);
    const auto typeButton = [this](const char* caption, int left) {
        auto* b = new MenuButton(QString::fromLatin1(caption), this);
        b->setGeometry(left, 7, 100, 22);
        // The order of the rows is part of the logic: the position is passed on as the month, so
        // "Today" must stay at 0 and January to December at 1 to 12.
        b->AddRows({"Today", "January", "February", "March", "April", "May", "June", "July",
                    "August", "September", "October", "November", "December"});
        connect(b, &MenuButton::Action, this, [this, b](qint64 position, const QString& text) {
            // The caption doubles as the type that file names are matched against, so changing a
            // caption changes which files are found.
            PopulateBackup(b->Caption(), text, position);
        });
        return b;
    };
    Breakfast = typeButton("Breakfast", 11);
    Lunch = typeButton("Lunch", 115);
    Deposit = typeButton("Deposit", 323);
    Deposit->hide();
    Snack = typeButton("Snack", 219);
    ReportsList = new QTreeWidget(this);
    ReportsList->setGeometry(11, 41, 414, 462);
    ReportsList->setColumnCount(1);
    ReportsList->setHeaderLabels({QStringLiteral("Meal Reports")});
    ReportsList->setRootIsDecorated(false);
    ReportsList->setSelectionMode(QAbstractItemView::SingleSelection);
    ReportsList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // With sorting off the rows keep the order in which PopulateBackup adds them, which is by file
    // name without regard to case.
    ReportsList->setSortingEnabled(false);
    RemoveOld = new QCheckBox(QStringLiteral("Remove Old Reports"), this);
    RemoveOld->setGeometry(218, 515, 205, 20);
    StaticText1 = new QLabel(this);
    StaticText1->setGeometry(437, 8, 205, 314);
    StaticText1->setWordWrap(true);
    StaticText1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StaticText1->setFont(designFont(QString(), 10));
    StaticText1->setText(
        QStringLiteral("A situation may occur when you need to a report backup and try to "
                       "print/post the report again. It is very important that you understand "
                       "the consequences of using a backup. If you have any questions as to "
                       "whether you should use the backup or not, give Ostrel a call to "
                       "discuss the matter.\n\nTo delete backup files from past months, pull up "
                       "the months you wish to delete in the list box to the left and press the "
                       "delete button below. The delete function will allow you to pull up "
                       "multiple months before deleting making the process a little faster. "
                       "Deleted reports cannot be retrieved. To remove a report from the list, "
                       "hold down the shift key while double-clicking the item to remove. "
                       "Removed items will not be deleted. Only item shown in the list will be "
                       "deleted."));
    PictureButton1 = new EHPictureButton(this);
    PictureButton1->setGeometry(9, 519, 19, 19);
    WindowAccess::name({{ReportsList, "Meal Reports"}});

    connect(ReportsList, &QTreeWidget::itemDoubleClicked, this,
            &ReportBackupManager::ReportsList_DoubleClick);
    connect(RemoveOld, &QCheckBox::clicked, this, &ReportBackupManager::RemoveOld_Action);
    Event_Open();
}

void ReportBackupManager::Event_Open()
{
    Code::CenterStage(this);
}

bool ReportBackupManager::matches(const QString& fileName, const QString& type, qint64 month,
                                  const QDate& today)
{
    if (fileName.section(QLatin1Char('-'), 0, 0).compare(type, Qt::CaseInsensitive) != 0)
        return false;
    // A month is matched in whatever year: for month 3, files of March 2023 and of March 2024 both
    // pass. Only the list for today compares the year and the day too.
    if (month != 0)
        return nameField(fileName, 2) == month;
    return nameField(fileName, 1) == today.year() && nameField(fileName, 2) == today.month() &&
           nameField(fileName, 3) == today.day();
}

void ReportBackupManager::PopulateBackup(const QString& type, const QString& monthName,
                                         qint64 month)
{
    const QDate today = Dates::today();
    // The list is emptied and its heading changed before the folder is tested, so when the message
    // appears no rows of an earlier choice stand under the new heading.
    ReportsList->clear();
    // No separator is put before "Backup", so ExternalsLocation has to end with one.
    // LoadClickedBackup builds its path in the same way, and the two must agree.
    ReportPath = App().ExternalsLocation + QStringLiteral("Backup") + QDir::separator();
    ReportsList->setHeaderLabels(
        {type + (month == 0 ? QStringLiteral(" Reports from Today")
                            : QStringLiteral(" Reports from ") + monthName)});
    const QDir folder(ReportPath);
    if (!folder.exists() || !folder.isReadable()) {
        Prompt::message(QStringLiteral("Nothing available to view."));
        return;
    }
    const QStringList files =
        folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : files) {
        if (matches(name, type, month, today))
            ReportsList->addTopLevelItem(new QTreeWidgetItem({name}));
    }
}

void ReportBackupManager::ReportsList_DoubleClick()
{
    QTreeWidgetItem* selected = ReportsList->currentItem();
    // In Qt the current item need not be a selected one, so both are checked before a row is acted
    // on.
    if (!selected || !selected->isSelected()) {
        Prompt::beep();
        return;
    }
    if (Keyboard::ShiftDown()) {
        // Deleting a QTreeWidgetItem also takes it out of its tree. Only the row goes; the file
        // stays in the folder.
        delete selected;
        return;
    }
    LoadClickedBackup(selected->text(0));
}

void ReportBackupManager::LoadClickedBackup(const QString& fileName)
{
    // App is the name of both a class and a function here, and the function hides the class, so
    // the type needs the word "class" in front.
    class App& app = App();
    const QString type = fileName.section(QLatin1Char('-'), 0, 0);
    const QString path =
        app.ExternalsLocation + QStringLiteral("Backup") + QDir::separator() + fileName;
    app.BackupPath = path;
    Prompt::Question q;
    q.icon = Prompt::Icon::Caution;
    q.message = QStringLiteral("Before proceeding it is very important that you have made a "
                               "backup of your data.");
    q.explanation = QStringLiteral("Continuing past this point will alter data in a maner that "
                                   "cannot be reversed. If you have any questions about using "
                                   "this function, please call Ostrel to inquire further.");
    q.defaultCaption = QStringLiteral("Load Backup File to Report Window");
    q.cancelCaption = QStringLiteral("-");
    if (Prompt::question(q) != Prompt::Choice::Default)
        return;
    // The meal report reads the hand-off only while it opens: an open one is closed first
    // through its own close handling, so its pending entries are never taken for the
    // backup's. One that refuses to close is left as it is.
    if (QWidget* open = WorkWindows::existing(QStringLiteral("MealReport"))) {
        if (!Windows::close(open))
            return;
    }
    app.BackupPath = path; // the closing meal report cleared it
    // The type is taken from the file name as spelled there: "Lunch-2024-3-15" gives "Lunch
    // Report", which picks the window below and becomes its title.
    app.Which = type + QStringLiteral(" Report");
    app.WhichWindow = 10;
    app.loadingBackup = true;
    QWidget* report = WorkWindows::fetchFor(QStringLiteral("MealReport"), app.Which);
    if (!report)
        return;
    WorkWindows::show(report);
    report->setWindowTitle(app.Which);
}

void ReportBackupManager::RemoveOld_Action()
{
    // The help text spans 437 to 642 across. At a width of 650 it is in view; at 431 it lies
    // wholly outside the window.
    resize(RemoveOld->isChecked() ? 650 : 431, height());
}
