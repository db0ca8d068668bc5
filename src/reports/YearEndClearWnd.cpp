/*
 * Lets the user tick which of the year's accumulated data to clear, describes the effect of the
 * present ticks, and hands the choice to the store after a confirmation. The checkboxes are the
 * shared state: each toggle rebuilds the explanation, and a click on Clear codes the ticks into a
 * string of digits that goes to KVB::YearClear with two cut-off dates. What that call answers
 * decides whether the program quits, the window stays, or it closes and the store's VAC runs.
 * Backup and emptying the externals folder have buttons of their own and do not depend on the
 * ticks.
 */
#include "reports/YearEndClearWnd.h"

#include "app/App.h"
#include "common/Anchors.h"
#include "common/CalendarDate.h"
#include "common/GeneralUtils.h"
#include "common/Keyboard.h"
#include "common/PlatformControls.h"
#include "common/Progress.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "common/WindowAccess.h"
#include "common/Windows.h"
#include "store/KVB.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

namespace {

// Shared by two buttons, the one that empties the folder and the one that explains it.
const QString kExternalsTip = QStringLiteral(
    "Used to delete backup files and saved reports from past years. Recommended at the end of "
    "the year.");

// Fits a text into a fixed rectangle: it wraps and starts at the top left, and what exceeds the
// height is cut off instead of moving other controls. The parent owns the label.
QLabel* note(QWidget* parent, const QString& text, const QRect& place)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(place);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFont(designFont(QStringLiteral("Helvetica"), 10));
    return label;
}

// The caption is more than a label: Clear_Action reads it back to list the chosen options in its
// question, so rewording it changes that warning too. A box starts unticked.
QCheckBox* option(QWidget* parent, const char* caption, const QRect& place)
{
    auto* box = new QCheckBox(QLatin1String(caption), parent);
    box->setGeometry(place);
    return box;
}

} // namespace

// Builds the controls at fixed places, connects them, and then lets Event_Open adapt them to the
// family setting. The checkboxes are children of the window, not of the group boxes, so hiding or
// disabling a group box would not touch them.
YearEndClearWnd::YearEndClearWnd()
    : WorkDialog(QStringLiteral("Year-End File Clear"), QSize(874, 643), MinimizeMaximize)
{
    setMaximumSize(32000, 32000);
    // Most controls keep their places: smaller than its design, the window scrolls.
    setMinimumSize(874, 643);
    // The group boxes lie under the controls they hold; every position is the window's.
    GroupBox1 = new QGroupBox(QStringLiteral("Student Information"), this);
    // The group boxes are made first because Qt stacks later siblings above earlier ones; made
    // afterwards, they would lie over the checkboxes and take their clicks.
    GroupBox1->setGeometry(23, 110, 246, 233);
    GroupBox2 = new QGroupBox(QStringLiteral("Family Information"), this);
    GroupBox2->setGeometry(313, 110, 258, 233);
    GroupBox3 = new QGroupBox(QStringLiteral("Other"), this);
    GroupBox3->setGeometry(611, 110, 244, 373);

    Clear = new QPushButton(QStringLiteral("Clear Data"), this);
    Clear->setGeometry(737, 495, 124, 20);
    Clear->setFont(designFont(QStringLiteral("Helvetica"), 12));
    StaticText1 = new QLabel(
        QStringLiteral("This operation will clear out all the accumulated data from throughout "
                       "the year from the options checked. Please read carefully be for making "
                       "any selections. It is a good idea to make a backup before continuing "
                       "with this process.\n\nThis process is generally done at the end of the "
                       "year or to begin a new year from scratch with the same accounts."),
        this);
    StaticText1->setGeometry(13, 14, 832, 95);
    StaticText1->setWordWrap(true);
    StaticText1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PushButton1 = new QPushButton(QStringLiteral("Cancel"), this);
    PushButton1->setGeometry(601, 495, 124, 20);
    // Neither button acts as the default one, so Enter pressed elsewhere in the window does not
    // set off Clear or Cancel.
    for (QPushButton* button : {Clear, PushButton1}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    PictureButton1 = new EHPictureButton(this);
    PictureButton1->setGeometry(583, 562, 19, 19);
    DeleteExternals = new BevelButton(QStringLiteral("Clear DEZozurodev Folder"), this);
    DeleteExternals->setGeometry(645, 559, 166, 22);
    DeleteExternals->setToolTip(kExternalsTip);

    // Qt by default moves the Tab focus in the order controls are made, so reordering these blocks
    // changes the keyboard path even though the positions stay the same.
    Clearbalance = option(this, "Clear Account Balance", {33, 231, 162, 22});
    StaticText3 =
        note(this, QStringLiteral("Sets student account balances to zero. "), {56, 258, 193, 12});
    ClearTotals = option(this, "Clear Account Totals", {33, 136, 162, 22});
    StaticText2 = note(this,
                       QStringLiteral("Clears out account totals from student accounts. Account "
                                      "balances are left intact unless the option below is "
                                      "checked."),
                       {56, 160, 193, 63});
    ClearFamTotals = option(this, "Clear Family Totals", {324, 126, 162, 22});
    StaticText5 = note(this,
                       QStringLiteral("Clears family totals from family accounts. To clear "
                                      "family balances, check  below."),
                       {344, 150, 170, 49});
    ClearFamBal = option(this, "Clear Family Balance", {324, 221, 162, 22});
    StaticText7 = note(this, QStringLiteral("Clears family balance from the family accounts."),
                       {344, 244, 160, 49});
    ClearHistory = option(this, "Clear History", {631, 134, 162, 22});
    StaticText4 = note(this,
                       QStringLiteral("Clears out all accumulated histories from the history "
                                      "file."),
                       {649, 160, 196, 34});
    ClearSummaries = option(this, "Clear Summaries", {631, 292, 162, 22});
    StaticText6 =
        note(this, QStringLiteral("Clears out monthly summary information."), {649, 316, 190, 32});
    HistDate = new CalendarDate(this);
    HistDate->setGeometry(649, 191, 136, 36);
    PostHistoryBalance = option(this, "Post HIstory Balance Item", {631, 235, 204, 22});
    StaticText61 = note(this, QStringLiteral("Add a history item for ending year balance"),
                        {649, 260, 190, 32});
    ClearExternals = option(this, "Clear DEZozurodev", {631, 399, 162, 22});
    Label1 = note(this,
                  QStringLiteral("Clears out past meal reports and other automatic backed up "
                                 "items."),
                  {649, 423, 190, 32});
    SummariesDate = new CalendarDate(this);
    SummariesDate->setGeometry(649, 351, 136, 36);
    BackupBtn = new BevelButton(QStringLiteral("Create Backup File"), this);
    BackupBtn->setGeometry(645, 533, 166, 22);
    BackupBtn->setFont(designFont(QStringLiteral("Arial Black"), 11));
    Explain = new QTextEdit(this);
    Explain->setGeometry(20, 355, 551, 277);
    // The text is output only: FillExplain replaces it as a whole, and the clearing does not read
    // it.
    Explain->setReadOnly(true);
    Explain->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    WindowAccess::name({{Explain, "Explanation"}});
    DEZozurodevInfo = new BevelButton(QStringLiteral("Important QZ Externals Information!"), this);
    DEZozurodevInfo->setGeometry(583, 610, 291, 22);
    DEZozurodevInfo->setToolTip(kExternalsTip);

    // The dates keep their distance from the bottom edge; everything else stays in place.
    auto* anchors = new Anchors(this, QSize(874, 643));
    // The lower edge of HistDate is at 191 + 36 = 227 in a design 643 high, so it stays 416 above
    // the bottom; for SummariesDate it is 643 - 387 = 256.
    anchors->add(HistDate, Anchors::Left | Anchors::Bottom);
    anchors->add(SummariesDate, Anchors::Left | Anchors::Bottom);

    connect(Clear, &QPushButton::clicked, this, &YearEndClearWnd::Clear_Action);
    connect(PushButton1, &QPushButton::clicked, this, &YearEndClearWnd::PushButton1_Action);
    connect(DeleteExternals, &QPushButton::clicked, this, &YearEndClearWnd::DeleteExternals_Action);
    connect(BackupBtn, &QPushButton::clicked, this, &YearEndClearWnd::BackupBtn_Action);
    connect(DEZozurodevInfo, &QPushButton::clicked, this, &YearEndClearWnd::DEZozurodevInfo_Action);
    // The eight boxes share one slot, which ignores the state that toggled carries and reads every
    // box itself. A new option has to join this list, or the explanation would lag behind its
    // tick.
    for (QCheckBox* box : {Clearbalance, ClearTotals, ClearFamTotals, ClearFamBal, ClearHistory,
                           ClearSummaries, PostHistoryBalance, ClearExternals})
        connect(box, &QCheckBox::toggled, this, &YearEndClearWnd::FillExplain);
    // Comes last because it works on boxes and notes that must exist by then.
    Event_Open();
}

// Without family balances the two family boxes stay visible but cannot be ticked. As they start
// unticked, digits 3 and 4 then stay out of optionString, and FillExplain drops their paragraphs
// by the same setting.
void YearEndClearWnd::Event_Open()
{
    Code::CenterStage(this);
    if (!App().FamilyBalance) {
        ClearFamTotals->setEnabled(false);
        ClearFamBal->setEnabled(false);
        StaticText5->setVisible(false);
        StaticText7->setVisible(false);
    }
}

void YearEndClearWnd::Event_Close()
{
    App().MenuOn();
}

// Codes the ticked boxes for KVB::YearClear as rising digits, each being the box's place in the
// array plus one. Totals, history and summaries ticked give "156"; nothing ticked gives an empty
// string.
QString YearEndClearWnd::optionString() const
{
    QString digits;
    // The order is the code itself: swapping two entries would ask the store for something other
    // than what was ticked. Clear_Action holds the same array to turn digits back into captions,
    // so the two must change together.
    const QCheckBox* const boxes[] = {ClearTotals,        Clearbalance,  ClearFamTotals,
                                      ClearFamBal,        ClearHistory,  ClearSummaries,
                                      PostHistoryBalance, ClearExternals};
    for (int digit = 0; digit < 8; ++digit) {
        // One character for each option works up to '9', which leaves room for a single further
        // box in this coding.
        if (boxes[digit]->isChecked())
            digits += QChar(u'1' + digit);
    }
    return digits;
}

// Rebuilds the whole text from the present state of the boxes, so it does not matter which one was
// toggled or in what order. It only describes; the clearing itself goes by optionString.
void YearEndClearWnd::FillExplain()
{
    const bool families = App().FamilyBalance;
    struct Paragraph {
        const QCheckBox* box;
        const char* checked;
        const char* unchecked;
        bool family;
    };
    // This is the reading order, with the history balance ahead of the summaries. It differs from
    // the digit order in optionString and may do so, since each entry carries its own box.
    const Paragraph paragraphs[] = {
        {ClearTotals,
         "ACCOUNT TOTALS will be cleared for the new year (Best Option). This will not affect "
         "money in STUDENT ACCOUNTS.",
         "ACCOUNT TOTALS will not be cleared for next year. This might make things a little "
         "confusing for next year.",
         false},
        {Clearbalance,
         "You will be clearing ACCOUNT BALANCES. No money will be left in STUDENT accounts.",
         "ACCOUNT BALANCES will remain as is. This money will be available to STUDENTS next "
         "year.",
         false},
        {ClearFamTotals,
         "FAMILY TOTALS will be cleared for the new year (Best Option). This will not affect "
         "money in FAMILY ACCOUNTS.",
         "FAMILY TOTALS will not be cleared for next year. This might make things a little "
         "confusing for next year.",
         true},
        {ClearFamBal,
         "You will be clearing FAMILY BALANCES. No money will be left in FAMILY accounts.",
         "FAMILY BALANCES will remain as is. This money will be available to FAMILIES next year.",
         true},
        {ClearHistory,
         "HISTORY will be cleared from the date in the Date Selector backward. To leave some "
         "history in the history account, choose a new date in the date selector as your "
         "HISTORY CLEAR date.",
         "No HISTORY will be cleared. This is not advisable for year-end house keeping. "
         "Accumulated histories make for a large data file creating possible difficulties in "
         "the future.",
         false},
        {PostHistoryBalance,
         "An entry will be made in history showing the beginning balance carried over for the "
         "year.",
         "No carry over balance will be recorded in history.", false},
        {ClearSummaries,
         "All SUMMARY information will be cleared for the new year from the date in the date "
         "selector back, preserving any summaries from the date selector forward.",
         "SUMMARIES will be carried over for the year. This could contribute to excessive data "
         "file size. Use with caution.",
         false},
        {ClearExternals, "The DEZozurodev folder will be emptied.",
         "The QZ Externals folder will not be emptied. This could contribute to loss of hard "
         "drive space. Unless you have a good reason to do so, the DEZozurodev folder should be "
         "cleared each year.",
         false},
    };
    QString text;
    for (const Paragraph& p : paragraphs) {
        // Skipped in both states: even the unticked text would speak of family money carried over
        // where family balances are not in use.
        if (p.family && !families)
            continue;
        text +=
            QLatin1String(p.box->isChecked() ? p.checked : p.unchecked) + QStringLiteral("\n\n");
    }
    Explain->setPlainText(text);
}

// The ticks are read once, at the start, so the question and the clearing work from the same
// string. With nothing ticked the question is skipped, yet YearClear is still called, with an
// empty string.
void YearEndClearWnd::Clear_Action()
{
    const QString options = optionString();
    // A clearing cannot be undone: the options are named once more, and Cancel is the
    // default answer.
    if (!options.isEmpty()) {
        const QCheckBox* const boxes[] = {ClearTotals,        Clearbalance,  ClearFamTotals,
                                          ClearFamBal,        ClearHistory,  ClearSummaries,
                                          PostHistoryBalance, ClearExternals};
        QStringList named;
        // Digit '5' has the value 5 and so names boxes[4], Clear History.
        for (const QChar digit : options)
            named << boxes[digit.digitValue() - 1]->text();
        Prompt::Question ask;
        ask.icon = Prompt::Icon::Caution;
        ask.message = QStringLiteral("Clear the year's data now? This cannot be undone.");
        ask.explanation = named.join(GeneralUtils::CR());
        ask.defaultCaption = QStringLiteral("Cancel");
        ask.alternateCaption = QStringLiteral("Clear Data");
        // Only the alternate button goes on; any other answer returns before the store is touched
        // and leaves the window and its ticks as they were.
        if (Prompt::question(ask) != Prompt::Choice::Alternate)
            return;
    }
    KVB& store = *App().RDB;
    // Both dates are passed whether or not history or summaries are ticked; the digits alone tell
    // which options were chosen.
    const KVB::YearClearEnd end =
        store.YearClear(options, HistDate->GetDate(), SummariesDate->GetDate());
    // The return matters: without it the code would go on to close the window and run VAC while
    // the program is being shut down.
    if (end == KVB::YearClearEnd::Quit) {
        // The user has been told that the program now shuts down.
        App().quit(0);
        return;
    }
    if (end == KVB::YearClearEnd::Failed)
        return; // nothing changed: the window stays for another try
    // Reached for any end other than Quit or Failed. After the close only the local store
    // reference is used, so VAC does not depend on the window still existing.
    Windows::close(this);
    store.VAC();
}

// Leaves without reading the ticks or calling the store, whatever has been chosen.
void YearEndClearWnd::PushButton1_Action()
{
    App().MenuOnMaster();
    Windows::close(this);
}

void YearEndClearWnd::BackupBtn_Action()
{
    // Ctrl held down when the click is handled picks the quiet notes; a plain click picks
    // NoFileSaid. The backup is requested either way.
    Code::CreateBackup(Keyboard::CtrlDown() ? Code::BackupNotes::Quiet
                                            : Code::BackupNotes::NoFileSaid);
}

// Acts at once and apart from the checkbox for the same folder: it goes straight to
// KVB::DeleteExternals, without YearClear, the option digits or the dates.
void YearEndClearWnd::DeleteExternals_Action()
{
    Prompt::Question ask;
    ask.icon = Prompt::Icon::Caution;
    ask.message = QStringLiteral("Clicking CLEAR NOW will remove all backups and last reports "
                                 "from the DEZozurodev folder?");
    ask.explanation = QStringLiteral(
        "This process should be done at the end of a school year. If for some reason you want to "
        "keep all the last meal reports and automatic backup files, make a backup of the "
        "DEZozurodev folder found in the documents folder on this computer.");
    // The extra paragraph is appended, so it must follow the assignment above. It tells users of a
    // networked store that the folder lies on each computer and that the others have to be cleared
    // by hand.
    if (App().postgres)
        ask.explanation +=
            GeneralUtils::CR() + GeneralUtils::CR() +
            QStringLiteral("Other computers using Platewell connected to this network that "
                           "will need to have their DEZozurodev folders cleared out "
                           "manually. Simply delete the DEZozurodev folder in the \"My "
                           "Documents\" and a new empty folder will be created the next "
                           "time you run Platewell.");
    ask.defaultCaption = QStringLiteral("Clear Now");
    ask.cancelCaption = QStringLiteral("-");
    // The go-ahead is the default button here but the alternate one in Clear_Action; copying the
    // test from one to the other would turn the answer round.
    if (Prompt::question(ask) != Prompt::Choice::Default)
        return;
    // The program quits only when the call answers true; otherwise the window stays open with its
    // ticks unchanged.
    if (KVB::DeleteExternals())
        App().quit(0);
}

// Purely informative: it shows a message and changes neither the options nor any files.
void YearEndClearWnd::DEZozurodevInfo_Action()
{
    const QString cr = GeneralUtils::CR();
    Prompt::message(
        QStringLiteral("The DEZozurodev folder contains past last meal reports and other "
                       "important automatic backups. It can accumulate many files over the year "
                       "and should be cleared at the end of each year.") +
        cr + cr +
        QStringLiteral("If you are using a multi-user or multi-school system, it is important to "
                       "clear out the DEZozurodev folder on each computer that runs the program. "
                       "This is unique to the DEZozurodev folder only and does not pertain to "
                       "other year-end-file-clear information."));
}
