/*
 * Builds a fixed-layout window that lists accounts for a chosen status and cutoff date, then
 * writes a new status for each ticked row. Choosing a status fills the list through the store;
 * clicks, the space bar and the two tick buttons change only the check state in column 0. The
 * reset reads ticks, IDs and names back from the list itself, so the list is the working state.
 * Rows that are written leave it, and rows that fail stay.
 */
#include "applications/ResetApplicationStatus.h"

#include "app/App.h"
#include "common/Anchors.h"
#include "common/Dates.h"
#include "common/FieldEvents.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "common/WindowAccess.h"
#include "store/KVB.h"
#include "store/StoreTransaction.h"

#include <QHeaderView>

namespace {

// The rectangles in createControls() are laid out within this size, and Anchors measures right and
// bottom distances from it, so they must change together.
const QSize kDesignSize(600, 602);

const QString kAdminNote = QStringLiteral(
    "This status was changed based on not receiving a current application by due date.");

} // namespace

// Each call builds a separate window with no parent. It deletes itself on close, so a caller must
// not keep the pointer beyond that.
QWidget* ResetApplicationStatus::make()
{
    return new ResetApplicationStatus;
}

ResetApplicationStatus::ResetApplicationStatus() : QWidget(nullptr, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("ResetApplicationStatus"));
    setWindowTitle(QStringLiteral("Reset Application Status"));
    resize(kDesignSize);
    // The controls beside the list keep their places: smaller than its design, the window
    // scrolls.
    setMinimumSize(kDesignSize);
    // Controls must exist before the connections below. The pop-ups are also filled here, before
    // their change handler is connected, so adding the first item, which makes index 0 current,
    // does not reach it.
    createControls();

    connect(LIstViolators, &SortableListbox::RowClicked, this,
            [this](qint64 row) { LIstViolators_CellClick(row); });
    // Space flips the tick of the row the keyboard is on, as a click on it does.
    FieldEvents::onKeyDown(LIstViolators, [this](const QString& key) {
        if (key != QLatin1String(" ") || LIstViolators->ListIndex() < 0)
            return false;
        LIstViolators_CellClick(LIstViolators->ListIndex());
        return true;
    });
    connect(BevelButton1, &QPushButton::clicked, this,
            &ResetApplicationStatus::BevelButton1_Action);
    connect(StatusViolationPOP, &QComboBox::currentIndexChanged, this,
            &ResetApplicationStatus::StatusViolationPOP_Change);
    connect(CheckAll, &QPushButton::clicked, this, &ResetApplicationStatus::CheckAll_Action);
    connect(UnCheckAll, &QPushButton::clicked, this, &ResetApplicationStatus::UnCheckAll_Action);
    connect(BackupBtn, &QPushButton::clicked, this, &ResetApplicationStatus::BackupBtn_Action);

    LIstViolators_Open();
    // Runs inside the constructor, so the backup reminder comes before make() has returned the
    // window.
    Event_Open();
}

void ResetApplicationStatus::createControls()
{
    const auto label = [this](const QString& text, const QRect& place,
                              Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop) {
        auto* caption = new QLabel(text, this);
        caption->setGeometry(place);
        caption->setAlignment(align);
        caption->setWordWrap(true);
        return caption;
    };
    const auto bevel = [this](const char* name, const QString& caption, const QRect& place) {
        auto* button = new BevelButton(caption, this);
        button->setObjectName(QLatin1String(name));
        button->setGeometry(place);
        return button;
    };
    const auto popup = [this](const char* name, const QRect& place,
                              std::initializer_list<const char*> items) {
        auto* box = new QComboBox(this);
        box->setObjectName(QLatin1String(name));
        box->setGeometry(place);
        for (const char* item : items)
            box->addItem(QLatin1String(item));
        return box;
    };
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;

    LIstViolators = new SortableListbox(this);
    LIstViolators->setObjectName(QStringLiteral("LIstViolators"));
    WindowAccess::name({{LIstViolators, "Accounts"}});
    LIstViolators->setGeometry(307, 66, 286, 526);
    ViolationDate = new CalendarDate(this);
    ViolationDate->setObjectName(QStringLiteral("ViolationDate"));
    ViolationDate->setGeometry(79, 107, 136, 36);
    BevelButton1 = bevel("BevelButton1", QStringLiteral("Reset Status"), QRect(79, 498, 139, 22));
    // The text before the first hyphen is the status passed to the store, so these captions are
    // data as well as wording. Entry 0 is only a prompt.
    StatusViolationPOP =
        popup("StatusViolationPOP", QRect(13, 215, 282, 20),
              {"Choose Status Type", "Free-no current application",
               "Reduced-no current application", "Reduced 2-no current application"});
    CheckAll = bevel("CheckAll", QStringLiteral("Check All"), QRect(302, 11, 85, 22));
    UnCheckAll = bevel("UnCheckAll", QStringLiteral("Un Check All"), QRect(399, 11, 118, 22));
    Label1 = label(QStringLiteral("Select the status type you wish to analyze from the pull "
                                  "down below.\n"),
                   QRect(13, 163, 282, 47));
    StatusResetPOP = popup(
        "StatusResetPOP", QRect(13, 309, 282, 20),
        {"Choose Status Reset Type", "Reset to Pay1-P1", "Reset to Pay2-P2", "Reset to Pay3-P3"});
    Label2 = label(QStringLiteral("Select the status type you wish to assign each checked "
                                  "account in the list on the right"),
                   QRect(13, 260, 282, 47));
    Label3 = label(QStringLiteral("Select a comparison date. Any non current application from "
                                  "this date until today will be reset to the status reset type "
                                  "below.\n"),
                   QRect(13, 20, 282, 83));
    LabelAnalyzationType =
        label(QStringLiteral("Analyzation Type"), QRect(292, 38, 130, 24), right);
    EFAnalyzeWhich = new QLineEdit(this);
    EFAnalyzeWhich->setObjectName(QStringLiteral("EFAnalyzeWhich"));
    EFAnalyzeWhich->setGeometry(434, 39, 101, 22);
    EFAnalyzeWhich->setReadOnly(true);
    LabelCount = label(QString(), QRect(547, 38, 46, 24), right);
    CBUnenroll = new QCheckBox(QStringLiteral("Make Application Un-enrolled"), this);
    CBUnenroll->setObjectName(QStringLiteral("CBUnenroll"));
    CBUnenroll->setGeometry(20, 360, 270, 20);
    CBUnenroll->setChecked(true);
    BackupBtn = bevel("BackupBtn", QStringLiteral("Create Backup File"), QRect(79, 551, 139, 22));
    BackupBtn->setFont(designFont(QStringLiteral("Arial Black"), 11));
    BackupBtn->setFocusPolicy(Qt::NoFocus);
    PictureButton1 = new EHPictureButton(this);
    PictureButton1->setGeometry(13, 573, 19, 19);

    // The list grows with the window; the help button keeps to the bottom left.
    m_anchors = new Anchors(this, kDesignSize);
    // add() records the present geometry, so it must be set by now. The list keeps 600 - (307 +
    // 286) = 7 units free at the right; in a window 700 wide it becomes 386 wide.
    m_anchors->add(LIstViolators, Anchors::Left | Anchors::Top | Anchors::Right | Anchors::Bottom);
    m_anchors->add(PictureButton1, Anchors::Left | Anchors::Bottom);
}

void ResetApplicationStatus::LIstViolators_Open()
{
    // Column 0 holds the tick; the reset reads the ID, last and first name from columns 1, 2 and 3
    // by number.
    LIstViolators->setColumnCount(4);
    LIstViolators->setHeaderLabels(
        {QString(), QStringLiteral("ID"), QStringLiteral("Last"), QStringLiteral("First")});
    LIstViolators->setSelectionMode(QAbstractItemView::SingleSelection);
    LIstViolators->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LIstViolators->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    LIstViolators->header()->setSectionsMovable(false);
    KeepColumnWidths(LIstViolators, QStringLiteral("8%, 20%, 36%, 36%"));
}

void ResetApplicationStatus::Event_Open()
{
    Prompt::message(QStringLiteral("Please do not attempt this process without having previously "
                                   "made a backup. If you have not made a backup, use the backup "
                                   "button at the bottom of this page."));
}

// ---- The listing and the ticks ------------------------------------------------------------------

void ResetApplicationStatus::StatusViolationPOP_Change(int item)
{
    // Index 0 is the prompt and -1 means no entry. This also ends the second call that
    // setCurrentIndex(0) sets off at the bottom of this method.
    if (item <= 0)
        return;
    // "Reduced 2-no current application" gives "Reduced 2", and "Free-no current application"
    // gives "Free".
    const QString status = StatusViolationPOP->itemText(item).section(QLatin1Char('-'), 0, 0);
    EFAnalyzeWhich->setText(status);
    const EHDateCtrl* date = ViolationDate->NewDate;
    const QString cutoff = QString::number(date->Year()) + QLatin1Char('-') +
                           QZM::pad(date->Month()) + QLatin1Char('-') + QZM::pad(date->Day());
    App().RDB->StuffApplicaitonViolation(status, LIstViolators, cutoff);
    // The window flips a tick itself on any click of the row, so the box must not flip too.
    LIstViolators->rows().setUserCheckable(false);
    LabelCount->setText(QString::number(LIstViolators->ListCount()));
    // Back to the prompt, so that the same status can be chosen again: the combo box signals only
    // when its index changes. The chosen status stays readable in EFAnalyzeWhich.
    StatusViolationPOP->setCurrentIndex(0);
}

void ResetApplicationStatus::LIstViolators_CellClick(qint64 row)
{
    if (row < 0 || row >= LIstViolators->ListCount())
        return;
    LIstViolators->setCheckState(
        row, 0, LIstViolators->CheckState(row, 0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void ResetApplicationStatus::setAllTicks(Qt::CheckState state)
{
    for (int row = 0; row < LIstViolators->ListCount(); ++row)
        LIstViolators->setCheckState(row, 0, state);
}

void ResetApplicationStatus::CheckAll_Action()
{
    setAllTicks(Qt::Checked);
}

void ResetApplicationStatus::UnCheckAll_Action()
{
    setAllTicks(Qt::Unchecked);
}

// ---- The reset and the backup -------------------------------------------------------------------

void ResetApplicationStatus::BevelButton1_Action()
{
    class App& app = App();
    KVB& store = *app.RDB;
    // The date is taken once, so the entry date and school year agree for every student even if
    // the run passes midnight.
    const QDate today = Dates::today();
    const QString dateText = Dates::sqlDate(today);
    const QString schoolYear = Dates::schoolYear(today);
    if (StatusResetPOP->currentIndex() <= 0) {
        Prompt::message(QStringLiteral("Please choose a status for the reset!"));
        return;
    }
    // Takes everything after the first hyphen: "Reset to Pay2-P2" gives "P2".
    const QString status = StatusResetPOP->currentText().section(QLatin1Char('-'), 1);
    const bool unenroll = CBUnenroll->isChecked();
    QStringList failed;
    int i = 0;
    // The row count is read afresh on each pass because written rows are removed. With three rows
    // and the first two ticked, the first goes at index 0, the second moves up to 0 and goes next,
    // and the third is then passed over.
    while (i < LIstViolators->ListCount()) {
        if (LIstViolators->CheckState(i, 0) != Qt::Checked) {
            ++i;
            continue;
        }
        // Each student gets a transaction of his own, so a failure undoes that student alone and
        // keeps those already committed.
        const QString id = LIstViolators->Cell(i, 1);
        // The status, its history row and the administrative entry stand or fall together.
        StoreTransaction reset(store.RBData.get(), QStringLiteral("ResetApplicationStatus"));
        // The && order matters: no status is written unless the transaction has begun. The name is
        // passed as "Last, First" from columns 2 and 3.
        bool written =
            reset.begun() &&
            store.UPdateStatus(id, status,
                               LIstViolators->Cell(i, 2) + QStringLiteral(", ") +
                                   LIstViolators->Cell(i, 3));
        // ApplicationAddRecord() takes no arguments, so the entry's values go into these shared
        // App fields first, and the whole group is set again for each student.
        if (written && unenroll) {
            app.ApplicationDate = dateText;
            app.ApplicationMethod = QStringLiteral("Admin");
            app.ApplicationLink = id;
            app.ApplicationNotes = kAdminNote;
            app.ApplicationStatus = QStringLiteral("X");
            app.ApplicationNumber = QStringLiteral("None");
            app.ApplicationYear = schoolYear;
            written = store.ApplicationAddRecord();
        }
        // commit() is reached only when the writes succeeded, and a failed commit counts as a
        // failure too. The index stays put after a removal, since the next row has moved into it.
        if (written && reset.commit()) {
            LIstViolators->RemoveRow(i);
            LIstViolators->repaint();
        } else {
            // Rolled back as the guard goes: the student keeps his ticked row.
            failed << id;
            // Steps past the failed row; it is still ticked, so staying here would try it without
            // end.
            ++i;
        }
    }
    LabelCount->setText(QString::number(LIstViolators->ListCount()));
    if (!failed.isEmpty())
        Prompt::message(QStringLiteral("The status of these students was not reset; they stay "
                                       "checked in the list: ") +
                        failed.join(QStringLiteral(", ")));
}

void ResetApplicationStatus::BackupBtn_Action()
{
    // CreateBackup() asks for the file itself, and nothing in this window depends on its result.
    Code::CreateBackup();
}
