/*
 * Lists the saved report files of one kind and hands a double-clicked one to its reprint. A choice
 * on a meal or deposit button sets Type, and PopulateMeal then sets ReportPath and fills the list
 * with bare file names. A double-click joins ReportPath to the row's name, and Type picks the
 * reprint, so these two members must describe the kind now on the list.
 */
#include "reports/LastReport.h"

#include "app/App.h"
#include "common/Dates.h"
#include "common/FieldEvents.h"
#include "common/Keyboard.h"
#include "common/PlatformControls.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "common/WindowAccess.h"
#include "reports/DepositFiles.h"
#include "reports/MealPrintout.h"

#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>

namespace {

// The explanatory label starts at x = 432, so a width of 431 ends just short of it and 650 shows
// it whole.
constexpr int kWideWidth = 650;
constexpr int kNarrowWidth = 431;

// The number a name field starts with; 0 when it starts with no digit ("05" reads 5).
qint64 leadingNumber(const QString& field)
{
    // Stops at the first character that is no digit, so "14.txt" gives 14 and an empty field gives
    // 0.
    qint64 number = 0;
    for (const QChar c : field) {
        if (!c.isDigit())
            break;
        number = number * 10 + c.digitValue();
    }
    return number;
}

} // namespace

LastReport::LastReport()
    : WorkDialog(QStringLiteral("Last Report Manager"), QSize(kWideWidth, 539), Minimize)
{
    setMaximumSize(32000, 32000);
    // The caption is more than a label: PopulateMeal receives it as the folder name under
    // ExternalsLocation, so changing one changes where the reports are looked for.
    const auto typeButton = [this](const char* caption, int left) {
        auto* button = new MenuButton(QLatin1String(caption), this);
        button->setObjectName(QLatin1String(caption));
        button->setGeometry(left, 15, 100, 22);
        // Today, then the months by number.
        button->AddRows({"Today", "January", "February", "March", "April", "May", "June", "July",
                         "August", "September", "October", "November", "December"});
        return button;
    };
    Breakfast = typeButton("Breakfast", 8);
    Lunch = typeButton("Lunch", 112);
    Deposit = typeButton("Deposit", 216);
    Snack = typeButton("Snack", 320);
    ReportsList = new QTreeWidget(this);
    ReportsList->setObjectName(QStringLiteral("ReportsList"));
    ReportsList->setGeometry(8, 49, 414, 462);
    ReportsList->setColumnCount(1);
    ReportsList->setHeaderLabels({QStringLiteral("Meal Reports")});
    ReportsList->setRootIsDecorated(false);
    ReportsList->setSelectionMode(QAbstractItemView::SingleSelection);
    ReportsList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RemoveOld = new QCheckBox(QStringLiteral("Remove Old Reports"), this);
    RemoveOld->setGeometry(215, 515, 205, 20);
    StaticText1 = new QLabel(
        QStringLiteral(
            "If on occasion you would like to delete reports from past months, pull up the "
            "months you wish to delete in the list box to the left and press the delete button "
            "below. The delete function will allow you to pull up multiple months before "
            "deleting making the process a little faster. Deleted reports cannot be retrieved. "
            "To remove a report from the list, hold down the shift key while double-clicking the "
            "item to remove. Removed items will not be deleted. Only item shown in the list will "
            "be deleted."),
        this);
    StaticText1->setGeometry(432, 197, 205, 314);
    StaticText1->setWordWrap(true);
    StaticText1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StaticText1->setFont(designFont(QStringLiteral("Helvetica"), 10));
    PictureButton1 = new EHPictureButton(this);
    PictureButton1->setGeometry(8, 515, 19, 19);
    WindowAccess::name({{ReportsList, "Meal Reports"}});

    for (MenuButton* meal : {Breakfast, Lunch, Snack})
        connect(meal, &MenuButton::Action, this, [this, meal](qint64 period, const QString& text) {
            // Set together with the list's refill, so that a later double-click reprints by the
            // kind the rows belong to.
            Type = 1;
            PopulateMeal(meal->Caption(), text, period);
        });
    connect(Deposit, &MenuButton::Action, this, [this](qint64 period, const QString& text) {
        Type = 2;
        PopulateMeal(Deposit->Caption(), text, period);
    });
    FieldEvents::onDoubleClick(ReportsList, [this](int) { ReportsList_DoubleClick(); });
    connect(RemoveOld, &QCheckBox::toggled, this, &LastReport::RemoveOld_Action);
    Code::CenterStage(this);
}

void LastReport::PopulateMeal(const QString& typeName, const QString& periodText, qint64 period)
{
    // Read once, so every name in this pass is compared with the same day.
    const QDate today = Dates::today();
    // Cleared before the early returns below, so a folder that is missing or unreadable leaves an
    // empty list and not the previous kind's rows.
    ReportsList->clear();
    ReportPath = App().ExternalsLocation + typeName + QZM::Divider();
    ReportsList->setHeaderLabels(
        {typeName + (period == 0 ? QStringLiteral(" Reports from Today")
                                 : QStringLiteral(" Reports from ") + periodText)});
    const QDir folder(App().ExternalsLocation + typeName);
    // A missing type folder lists nothing; start-up makes them all.
    if (!folder.exists())
        return;
    if (!folder.isReadable()) {
        Prompt::message(QStringLiteral("Nothing available to view."));
        return;
    }
    // In name order, which for these names is the order of the runs.
    const QStringList names =
        folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
        const QStringList fields = name.split(QLatin1Char('-'));
        // Fields count from 1, and one the name lacks reads as 0: "2024-05-14-x" gives 2024, 5 and
        // 14, while "notes" gives 0 for each and so matches neither today nor a month.
        const auto field = [&fields](int n) { return leadingNumber(fields.value(n - 1)); };
        // A month is matched without its year: period 5 lists both "2023-05-14" and "2024-05-14".
        // Only period 0 compares all three fields.
        const bool matches = period == 0 ? field(1) == today.year() && field(2) == today.month() &&
                                               field(3) == today.day()
                                         : field(2) == period;
        if (matches)
            ReportsList->addTopLevelItem(new QTreeWidgetItem(QStringList{name}));
    }
}

void LastReport::ReportsList_DoubleClick()
{
    // Null when the list has no current row; both paths below allow for it.
    QTreeWidgetItem* row = ReportsList->currentItem();
    if (Keyboard::ShiftDown()) {
        if (!row) {
            Prompt::beep();
            return;
        }
        // Destroying a QTreeWidgetItem also takes it out of its tree, so no separate removal is
        // needed.
        delete row; // off the list only; the file stays
        return;
    }
    if (Type == 0)
        return;
    // Without a current row the name is empty and the path is the folder itself, which the reprint
    // turns down with its beep.
    PrintClickedReport(row ? row->text(0) : QString());
}

void LastReport::PrintClickedReport(const QString& fileName)
{
    // The word "class" is needed because the function App() hides the type of the same name.
    class App& app = App();
    // Set before the reprint starts and left set on return; MealReport::Event_Close is a place
    // that clears it.
    app.LastReportFlag = true;
    // Both reprints open the file themselves and beep when they cannot.
    if (Type == 1)
        QZM::PrintLastMeal(ReportPath + fileName);
    else if (Type == 2)
        QZM::PrintLastDeposit(ReportPath + fileName);
}

void LastReport::RemoveOld_Action()
{
    // Only the width changes; a height the user has dragged is kept.
    resize(RemoveOld->isChecked() ? kWideWidth : kNarrowWidth, height());
}
