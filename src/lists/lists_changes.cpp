// The List Wizard's bulk changes: class, track, status "P1", grade advance, PINs from phone
// numbers and deletion of the listed accounts, each behind a question that offers a backup
// copy first.
//
// Every account is changed all or nothing (its change with its history row, or a deletion
// with all its rows). Consecutive accounts share a commit that holds the data file only a
// moment, so the registers on a shared data file keep working during a whole-school change.
// The first failure stops the run; the list then keeps exactly the rows not changed, so
// running the change again finishes it without changing anyone twice.

#include "lists/Lists.h"

#include "app/App.h"
#include "app/WorkWindows.h"
#include "common/Dates.h"
#include "common/GeneralUtils.h"
#include "common/Money.h"
#include "common/Progress.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "common/Windows.h"
#include "lists/ListColumns.h"
#include "lists/PINGenerator.h"
#include "store/KVB.h"
#include "store/StoreTransaction.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <optional>

namespace {

namespace col = ListColumns;
using ListColumns::sameText;

// How long consecutive accounts share one commit, and how often the bar is drawn, in ms.
constexpr qint64 kBatchMs = 100;
// Both limits are tested after a row is done, so a slow row can overrun them. With rows of 30 ms,
// a batch is committed after its fourth row, at about 120 ms, not at 100.
constexpr qint64 kRedrawMs = 50;

// Keeps the window still while a run changes the listed accounts: it takes no clicks and
// cannot be closed until the run ends.
class RunGuard : public QObject {
public:
    // The caller must test `running` before it builds the guard, because building it sets the
    // flag. Guards must not be nested either: the inner one's destructor would clear the flag and
    // enable the window while the outer run still goes on.
    RunGuard(QWidget& window, bool& running) : m_window(window), m_running(running)
    {
        m_running = true;
        m_window.setEnabled(false);
        m_window.installEventFilter(this);
    }
    // Releasing in the destructor covers every way out of a run, early returns included. Callers
    // that tell their result while the guard is still in scope keep the window disabled until that
    // message is closed.
    ~RunGuard() override
    {
        m_window.removeEventFilter(this);
        m_window.setEnabled(true);
        m_running = false;
    }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

protected:
    // Disabling a window stops mouse and keyboard input but not a close request, so that one event
    // is caught here. The other events pass through, which lets the window go on painting during
    // the run.
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() != QEvent::Close)
            return false;
        // Ignoring the event tells Qt that the close was refused; returning true keeps it from
        // reaching the window's own handler.
        event->ignore();
        return true;
    }

private:
    QWidget& m_window;
    bool& m_running;
};

// Callers do this before they report the result, so the bar is gone from the screen when the
// message appears.
void closeProgress(Progress* progress)
{
    progress->hide();
    Windows::close(progress);
}

// One of the Special menu's changes behind the backup-first question.
struct SpecialChange {
    // Compared, letter case aside, with the text that BtnSpecial_Action receives; `action` and
    // `alternate` are only button captions and may differ from it, as "Move Grades Forward" and
    // "Advance Grades" do.
    const char* row;
    const char* action;
    const char* alternate;
    const char* message;
    const char* explanation;
    // Called only after the user chose the default answer. For class and track it just prepares
    // the picker, and the change waits for BtnChangeClass_Action; the status and grade entries
    // start their run at once.
    void (Lists::*run)();
};

const SpecialChange kSpecialChanges[] = {
    {"Change Class", "Change Class", "Make Backup First",
     "Completing this action will change the class of all students on the list?",
     "Please make a backup before completing this operation. If you are sure you want to change "
     "the class press CHANGE CLASS to be able to select the class to change. After choosing the "
     "class from the Class List, press the CHANGE ALL button.",
     &Lists::SetupTeacherChange},
    {"Change Track", "Change Track", "Make Backup First",
     "Completing this action will change the track of all students on the list?",
     "Please make a backup before completing this operation. If you are sure you want to change "
     "the track press CHANGE TRACK to be able to select the track to change. After choosing the "
     "Track from the Track List, press the CHANGE ALL button.",
     &Lists::SetupTrackChange},
    {"Change Status to P1", "Change Status to P1", "Make Backkup First",
     "Completing this action will change the status of all students on the list to P1.",
     "Please make a backup before completing this operation. If you are sure you want to change "
     "the status press CHANGE STATUS.",
     &Lists::ChangeToP1},
    {"Move Grades Forward", "Advance Grades", "Make Backup First",
     "Completing this action will advance the grade of the listed students to the next grade in "
     "the grade list. Please review your grade list in preferences to make sure they are in the  "
     "correct order. This process should be done to the entire school at once or grade at a time "
     "beginning with the higher grades. If you advance part of the school to a new grade, those "
     "new grades will be comingled with grades that were not changed. If you have questions, "
     "please refer to the manual.",
     "Please make a backup before completing this operation. If you are sure you want to advance "
     "grades, press the ADVANCE GRADES.",
     &Lists::AdvanceGrades},
};

// What a change of one account's row makes of the listed row: an account that is not there
// is passed over.
template <class Done> Done doneBy(KVB::RowChange change)
{
    // Passed is neither an error nor a change: the run goes on, and the row is not counted. Failed
    // stops the run.
    switch (change) {
    case KVB::RowChange::Changed:
        return Done::Changed;
    case KVB::RowChange::Missing:
        return Done::Passed;
    case KVB::RowChange::Failed:
        break;
    }
    return Done::Failed;
}

// A change of a student's column with its history row ("CT", "CS"), written only when the
// column changed.
template <class Done>
Done withHistory(KVB::RowChange change, const SortableListbox& list, qint64 row,
                 const QString& kind, const QString& value, const QString& today)
{
    // Needs a transaction opened by the caller. When the history row cannot be written, the result
    // is Failed and the caller does not commit, so the column change is not kept without its
    // history.
    const Done done = doneBy<Done>(change);
    if (done != Done::Changed)
        return done;
    // A history row names its account by number alone: no name is made for it.
    return App().RDB->AddHistoryRecord(list.Cell(row, col::ID), QString(), kind, value, QString(),
                                       today, QString(), QString(), 0, QString())
               ? Done::Changed
               : Done::Failed;
}

// The caution question in front of a change: its action, Cancel, and an alternate action
// when `alternate` names one.
Prompt::Choice askCaution(const QString& message, const QString& explanation, const QString& action,
                          const QString& alternate = QString())
{
    Prompt::Question question;
    question.icon = Prompt::Icon::Caution;
    question.message = message;
    question.explanation = explanation;
    question.defaultCaption = action;
    // Empty when the question offers no backup, as in PhoneToPin.
    question.alternateCaption = alternate;
    question.cancelCaption = QStringLiteral("-");
    return Prompt::question(question);
}

// "1 account was" / "3 accounts were".
QString accounts(qint64 count, const char* noun)
{
    // The verb ends the text so that the caller can add a participle: 1 gives "1 listed account
    // was", while 0 and 3 give "0 listed accounts were" and "3 listed accounts were".
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(noun) +
           (count == 1 ? QStringLiteral(" was") : QStringLiteral("s were"));
}

} // namespace

// ---- The run over the list ----------------------------------------------------------------

Lists::RunTally Lists::changeRows(const QString& name, Progress& progress, Bar bar,
                                  const std::function<RowDone(qint64 row)>& change)
{
    // Two transactions are open on one connection while a row is changed: an inner one for the
    // account and an outer one for the batch. The inner one decides whether this account counts,
    // the outer one makes a group of accounts permanent. `change` must therefore write through
    // this same store.
    class App& app = App();
    KVB& store = *app.RDB;
    DbConnection* db = store.RBData.get();
    RunTally tally;
    // Rows are taken off the list only after the loop, so a row number means the same account
    // throughout the run and can index the marks below.
    const qint64 rows = STable->ListCount();
    // What became of each row, by its number: a run goes over every row of the list once.
    std::vector<char> changedRows(size_t(rows), 0);
    std::vector<char> keptRows(size_t(rows), 0);
    const QString accountName = name + QStringLiteral("Account");
    // A row number outside the marks, negative ones included, counts as unmarked instead of
    // reading past the vector.
    const auto marked = [](const std::vector<char>& marks, qint64 row) {
        return size_t(row) < marks.size() && marks[size_t(row)] != 0;
    };
    // Rows whose own change succeeded but whose batch is not committed yet. They become changed
    // rows only in commitBatch, so a batch that fails leaves them on the list.
    std::vector<qint64> batchRows;
    std::optional<StoreTransaction> batch;
    QElapsedTimer batchAge;
    // The bar is drawn a few times a second: drawing it for every row would take longer than
    // the changes themselves.
    qint64 barValue = 0;
    QElapsedTimer shown;
    shown.start();
    const auto showBar = [&] {
        if (bar == Bar::None)
            return;
        progress.ProgressBar1->setValue(int(barValue));
        progress.refreshNow();
        shown.restart();
    };
    // Makes the accounts of the batch permanent; when that fails none of them changed.
    const auto commitBatch = [&]() {
        // With no batch open there is nothing to lose, so this counts as success. It makes the
        // call after the loop harmless for an empty list or when the last row has just closed its
        // batch.
        if (!batch)
            return true;
        const bool committed = batch->commit();
        if (!committed)
            store.CheckError(name, 3);
        batch.reset();
        if (committed) {
            for (const qint64 row : batchRows)
                changedRows[size_t(row)] = 1;
            // Counted per committed batch: batches of 4 and 3 rows that commit, followed by one of
            // 5 that fails, give 7 changed accounts.
            tally.changed += qint64(batchRows.size());
        }
        // Emptied after a failure too, or the rows of the lost batch would be marked as changed by
        // the next successful commit.
        batchRows.clear();
        return committed;
    };

    for (qint64 row = 0; row < rows; ++row) {
        // Tested before a row is touched, so a quit request starts no further account. A store
        // without a connection stops the run at the first row.
        if (app.quitRequested() || !db) {
            tally.stopped = true;
            break;
        }
        // A batch is opened only when a row needs it, so none is held open after the last commit.
        if (!batch) {
            batch.emplace(db, name + QStringLiteral("Run"));
            if (!batch->begun()) {
                store.CheckError(name, 1);
                // Dropped before leaving the loop, so that commitBatch does not try to commit a
                // transaction that never began.
                batch.reset();
                tally.stopped = true;
                break;
            }
            // The age counts from the start of this batch, not of the run, so each batch gets its
            // own full time.
            batchAge.start();
        }
        // The two ways of counting go with different maximums set by the callers. For 10 rows,
        // EveryRow shows 0 to 9 and needs a maximum of 9; ChangedRow shows row + 1 and needs 10.
        if (bar == Bar::EveryRow)
            barValue = row;
        // Starts as Failed so that an account transaction that cannot begin stops the run like a
        // failed change.
        RowDone done = RowDone::Failed;
        {
            // The inner block ends the account's transaction before the batch can be committed
            // further down.
            StoreTransaction account(db, accountName);
            if (!account.begun()) {
                store.CheckError(name, 2);
            } else {
                done = change(row);
                // Only Changed is committed. For Passed, Kept and Failed the transaction ends
                // without a commit, so `change` must return Changed whenever its writes are to
                // stay.
                if (done == RowDone::Changed && !account.commit()) {
                    store.CheckError(name, 2);
                    done = RowDone::Failed;
                }
            }
        }
        if (done == RowDone::Failed || app.quitRequested()) {
            tally.stopped = true;
            // Read now, while the row number still points at this account; removing rows later
            // shifts the list.
            tally.failedID = STable->Cell(row, col::ID);
            break;
        }
        if (done == RowDone::Changed) {
            batchRows.push_back(row);
            if (bar == Bar::ChangedRow)
                barValue = row + 1;
        }
        // Passed rows get no mark at all. If row 0 changed, row 1 passed and row 2 was kept, a
        // finished run leaves only row 2 on the list, while a run that failed at row 3 leaves rows
        // 1, 2, 3 and those after.
        if (done == RowDone::Kept) {
            keptRows[size_t(row)] = 1;
            ++tally.kept;
        }
        if (shown.elapsed() >= kRedrawMs)
            showBar();
        if (batchAge.elapsed() >= kBatchMs && !commitBatch()) {
            tally.stopped = true;
            break;
        }
    }
    // After a failure, the accounts already done in the open batch are still committed. If the
    // batch began at row 4 and row 7 fails, rows 4 to 6 stay changed and leave the list.
    if (!commitBatch())
        tally.stopped = true;
    // Drawn once more because the last rows may have finished less than kRedrawMs after the
    // previous drawing.
    showBar();

    // A finished run empties the list but for the accounts it kept; a stopped one takes
    // off only the accounts it changed.
    if (tally.stopped)
        STable->RemoveRowsWhere([&](qint64 row) { return marked(changedRows, row); });
    else
        STable->RemoveRowsWhere([&](qint64 row) { return !marked(keptRows, row); });
    CountStable();
    return tally;
}

// `done` is the participle used twice in the text, such as "changed" or "deleted". A finished run
// is passed over silently, so callers can call this without testing the tally; a message for
// success is their own task.
void Lists::reportStop(const RunTally& tally, const QString& done)
{
    if (!tally.stopped || App().quitRequested())
        return;
    // Stays empty when a batch could not be begun or committed, since then no single account is to
    // blame.
    QString where;
    if (!tally.failedID.isEmpty())
        where = QStringLiteral(" at account ") + tally.failedID;
    Prompt::message(QStringLiteral("The run stopped") + where + QStringLiteral(": ") +
                        accounts(tally.changed, "listed account") + QLatin1Char(' ') + done +
                        QStringLiteral(" before it stopped. The list now shows the accounts "
                                       "that were not ") +
                        done + QStringLiteral("; run it again to finish."),
                    Prompt::Icon::Caution);
}

// ---- Special menu -----------------------------------------------------------------------------

bool Lists::askBackupFirst(const QString& action, const QString& alternate, const QString& message,
                           const QString& explanation)
{
    switch (askCaution(message, explanation, action, alternate)) {
    case Prompt::Choice::Default:
        return true;
    case Prompt::Choice::Alternate:
        // The backup instead of the change: the user asks for the change again after it.
        Code::CreateBackup(Code::BackupNotes::FailureSaid);
        return false;
    case Prompt::Choice::Cancel:
        return false;
    }
    // None of the three choices gets here; any other value counts as a refusal.
    return false;
}

void Lists::BtnSpecial_Action(const QString& text)
{
    // The window is disabled during a run, but this test also holds when the method is called in
    // another way.
    if (m_running)
        return;
    BtnSpecial->setCaption(text);
    if (sameText(text, QStringLiteral("Generate Random PINs"))) {
        BtnSpecial->setCaption(QStringLiteral("Sepcial"));
        // Returns when the PIN window has closed. The text matches no entry of kSpecialChanges, so
        // the loop finds nothing and the caption is reset at the end.
        PINGenerator::open(this);
    }
    for (const SpecialChange& change : kSpecialChanges) {
        if (!sameText(text, QLatin1String(change.row)))
            continue;
        if (askBackupFirst(QLatin1String(change.action), QLatin1String(change.alternate),
                           QLatin1String(change.message), QLatin1String(change.explanation)))
            (this->*change.run)();
        break;
    }
    BtnSpecial->setCaption(QStringLiteral("Special"));
}

// ---- Class and track pickers --------------------------------------------------------------------

void Lists::SetupTrackChange()
{
    class App& app = App();
    // Tells BtnChangeClass_Action how to read the picker's caption. Nothing is changed in the
    // store here.
    ChangeWhich = QStringLiteral("Track");
    for (QWidget* control :
         std::initializer_list<QWidget*>{ReportType, BtnPrintReport, OtherListName, StaticText1})
        control->setVisible(false);
    STable->setColumnType(4, SortableListbox::TypeEditable);
    BtnClassList->DeleteAllRows();
    // This caption also stands for "nothing chosen": BtnChangeClass_Action compares with the same
    // text, so the two must be changed together.
    BtnClassList->setCaption(QStringLiteral("Choose A Track"));
    // Index 0 is not offered. A listed track reads like "3 - Blue", and BtnChangeClass_Action
    // takes the number back out by looking for the " - ".
    for (int track = 1; track <= 6; ++track) {
        if (app.TrackNo[size_t(track)] == 1)
            BtnClassList->AddRow(QString::number(track) + QStringLiteral(" - ") +
                                 app.Tracks[size_t(track)]);
    }
    BtnClassList->setEnabled(true);
}

void Lists::BtnClassList_Action(const QString& text)
{
    // The caption is where the choice is kept: Change All reads it back from there.
    BtnClassList->setCaption(text);
    BtnChangeClass->setEnabled(true);
}

void Lists::restPicker()
{
    BtnChangeClass->setEnabled(false);
    BtnClassList->setEnabled(false);
    // For a class change, this caption is the sign that no class is chosen; BtnChangeClass_Action
    // tests for the same text.
    BtnClassList->setCaption(QStringLiteral("Class List"));
    BtnClassList->update();
}

void Lists::STable_CellAction(qint64 row, qint64 column)
{
    class App& app = App();
    if (m_running)
        return;
    // A text that begins with no number reads as 0, so a typed name or an emptied cell is left
    // alone, as are rows that are not students.
    const double value = Money::readNumber(STable->Cell(row, column));
    if (value == 0 || !sameText(STable->Cell(row, col::Type), QStringLiteral("S")))
        return;
    const qint64 number = qint64(value);
    // Entry 0 of the teachers is not offered as a class. With 5 entries the valid numbers are 1 to
    // 4, so typing 9 restores the cell and names that range.
    const qint64 last = qint64(app.Teachers.size()) - 1;
    if (number < 0 || number > last) {
        // No class takes the number: the cell shows what it held again.
        STable->setCell(row, column, STable->CellBeforeEdit());
        Prompt::message(last < 1 ? QStringLiteral("There are no classes to choose from: add them "
                                                  "in the preferences first.")
                                 : QStringLiteral("There is no class number ") +
                                       QString::number(number) +
                                       QStringLiteral(". Type the number of a class from 1 to ") +
                                       QString::number(last) + QLatin1Char('.'),
                        Prompt::Icon::Caution);
        return;
    }
    const QString name = app.Teachers.at(number);
    if (name.isEmpty())
        return;
    // A single cell does not go through changeRows, so it opens and commits its own transaction to
    // keep the class and its history row together.
    StoreTransaction change(app.RDB->RBData.get(), QStringLiteral("ChangeClassCell"));
    if (!change.begun()) {
        app.RDB->CheckError(QStringLiteral("ChangeTeacher"), 1);
        return;
    }
    const QString id = STable->Cell(row, col::ID);
    // Leaving here for a missing account or a failed write skips the commit.
    if (withHistory<RowDone>(app.RDB->ChangeTeacher(id, name), *STable, row, QStringLiteral("CT"),
                             name, Dates::sqlDate(Dates::today())) != RowDone::Changed)
        return;
    if (!change.commit()) {
        app.RDB->CheckError(QStringLiteral("ChangeTeacher"), 3);
        return;
    }
    // The number typed is replaced by the class name only after the commit, so a name set here has
    // been stored.
    STable->setCell(row, column, name);
}

// ---- Change All -------------------------------------------------------------------------------

void Lists::BtnChangeClass_Action()
{
    if (m_running)
        return;
    class App& app = App();
    KVB& store = *app.RDB;
    const QString caption = BtnClassList->Caption();
    // Rows of other types are passed over because a family's number could also be that of a
    // student.
    const auto student = [this](qint64 row) {
        return sameText(STable->Cell(row, col::Type), QStringLiteral("S"));
    };
    if (sameText(ChangeWhich, QStringLiteral("Track"))) {
        const qsizetype dash = caption.indexOf(QStringLiteral(" - "));
        // Splits at the first " - ", so a name with a dash of its own does no harm: "3 - Red - A"
        // gives "3". A caption without the separator is taken whole.
        QZM::Track = dash < 0 ? caption : caption.left(dash);
        if (!sameText(caption, QStringLiteral("Choose A Track"))) {
            RunGuard guard(*this, m_running);
            Progress* progress = Progress::instance();
            progress->ProgressBar1->setMaximum(int(STable->ListCount()));
            progress->ProgressBar1->setVisible(true);
            // A copy for the run, so every account gets the same track even if the shared
            // QZM::Track is set again meanwhile.
            const QString track = QZM::Track;
            const RunTally tally = changeRows(
                QStringLiteral("ChangeTrack"), *progress, Bar::ChangedRow, [&](qint64 row) {
                    // Unlike a class change, a track change writes no history row.
                    return student(row) ? doneBy<RowDone>(
                                              store.ChangeTrack(STable->Cell(row, col::ID), track))
                                        : RowDone::Passed;
                });
            closeProgress(progress);
            reportStop(tally, QStringLiteral("changed"));
        }
    } else if (sameText(ChangeWhich, QStringLiteral("Class"))) {
        const QString name = caption;
        if (!sameText(caption, QStringLiteral("Class List"))) {
            RunGuard guard(*this, m_running);
            Progress* progress = Progress::instance();
            progress->ProgressBar1->setMaximum(int(STable->ListCount()));
            progress->ProgressBar1->setVisible(true);
            // Read once, so that a run that passes midnight writes one date in all its history
            // rows.
            const QString today = Dates::sqlDate(Dates::today());
            const RunTally tally = changeRows(
                QStringLiteral("ChangeTeacher"), *progress, Bar::ChangedRow, [&](qint64 row) {
                    if (!student(row))
                        return RowDone::Passed;
                    return withHistory<RowDone>(
                        store.ChangeTeacher(STable->Cell(row, col::ID), name), *STable, row,
                        QStringLiteral("CT"), name, today);
                });
            closeProgress(progress);
            // A stopped run is told as such even when some accounts were changed, so the message
            // of success appears only when the whole list was gone through.
            if (tally.stopped)
                reportStop(tally, QStringLiteral("changed"));
            else if (tally.changed > 0)
                Prompt::message(QStringLiteral("The class has been change."));
            else
                Prompt::message(QStringLiteral("No class was changed: the list held no student "
                                               "account that could be changed."));
        }
    }
    // Reached after the guard's block has ended, so the picker is reset with the window enabled
    // again. It also runs when nothing was chosen or the run stopped.
    restPicker();
}

// ---- Status, grades, PINs
// -------------------------------------------------------------------------

void Lists::ChangeToP1()
{
    if (m_running)
        return;
    RunGuard guard(*this, m_running);
    KVB& store = *App().RDB;
    const QString today = Dates::sqlDate(Dates::today());
    Progress* progress = Progress::instance();
    progress->ProgressBar1->setMaximum(int(STable->ListCount()));
    progress->ProgressBar1->setVisible(true);
    const RunTally tally =
        changeRows(QStringLiteral("ChangeStatus"), *progress, Bar::ChangedRow, [&](qint64 row) {
            if (!sameText(STable->Cell(row, col::Type), QStringLiteral("S")))
                return RowDone::Passed;
            // Status and history row are one step: if either fails, the account is not committed
            // and the run stops there.
            return withHistory<RowDone>(
                store.ChangeStatus(STable->Cell(row, col::ID), QStringLiteral("P1")), *STable, row,
                QStringLiteral("CS"), QStringLiteral("P1"), today);
        });
    closeProgress(progress);
    reportStop(tally, QStringLiteral("changed"));
}

void Lists::AdvanceGrades()
{
    if (m_running)
        return;
    RunGuard guard(*this, m_running);
    class App& app = App();
    KVB& store = *app.RDB;
    // The grade order is the order of the grade rows in the preferences as stored now.
    QZM::ReadTeachers();
    // A copy keeps the order fixed for the whole run, so two students of the same grade cannot be
    // moved by different lists.
    const QStringList grades = app.Grades;
    Progress* progress = Progress::instance();
    // One less than the row count, because Bar::EveryRow shows the row number counted from 0.
    progress->ProgressBar1->setMaximum(int(STable->ListCount() - 1));
    const RunTally tally =
        changeRows(QStringLiteral("GradeSave"), *progress, Bar::EveryRow, [&](qint64 row) {
            if (!sameText(STable->Cell(row, col::Type), QStringLiteral("S")))
                return RowDone::Passed;
            const QString id = STable->Cell(row, col::ID);
            bool read = false;
            // The grade comes from the store, not from the listed row, so the step starts from
            // what is stored now. `read` tells a failed read, which stops the run, from a grade
            // that is merely empty.
            const QString grade = store.GradeGet(id, &read);
            if (!read) {
                store.CheckError(QStringLiteral("GradeGet"), 1);
                return RowDone::Failed;
            }
            // The first equal name decides; letter case aside, the texts must be the same.
            qsizetype at = -1;
            // Entry 0 is not a grade, which is also why a list of one entry counts as empty in the
            // message below. With K, 1 and 2 at entries 1 to 3, grade "1" is found at 2 and
            // becomes "2"; grade "2" is found at 3 and becomes empty.
            for (qsizetype j = 1; j < grades.size() && at < 0; ++j) {
                if (sameText(grades.at(j), grade))
                    at = j;
            }
            // A grade that is not on the list has no successor, so the student keeps it.
            if (at < 0)
                return RowDone::Passed;
            // The last grade's students leave the grade list.
            const QString next = at + 1 < grades.size() ? grades.at(at + 1) : QString();
            return doneBy<RowDone>(store.GradeSave(id, next));
        });
    closeProgress(progress);
    if (tally.stopped)
        reportStop(tally, QStringLiteral("advanced"));
    else if (tally.changed == 0)
        Prompt::message(grades.size() <= 1
                            ? QStringLiteral("No grade was advanced: the grade list is empty. "
                                             "Make it on the Teachers page of Preferences.")
                            : QStringLiteral("No grade was advanced: no student on the list has "
                                             "a grade of the grade list in Preferences."));
}

void Lists::PhoneToPin()
{
    if (m_running)
        return;
    // This change asks its own question, without the choice of a backup; Cancel ends it before
    // anything is touched.
    if (askCaution(QStringLiteral("Make a backup before completing this process!"),
                   QStringLiteral("This process is not reversable. Please proceed with caution "
                                  "Changing pins will make the last four digits of the account "
                                  "phone numbers your PIN number for use with KZP. "),
                   QStringLiteral("Change PINs")) != Prompt::Choice::Default)
        return;
    RunGuard guard(*this, m_running);
    KVB& store = *App().RDB;
    // Decided once for the whole list: it selects which of the two store calls receives the IDs.
    const bool families = sameText(SearchType->text(), QStringLiteral("Families"));
    Progress* progress = Progress::instance();
    progress->ProgressBar1->setMaximum(int(STable->ListCount()));
    const RunTally tally =
        changeRows(QStringLiteral("PhoneToPin"), *progress, Bar::ChangedRow, [&](qint64 row) {
            const QString phone = STable->Cell(row, col::Phone);
            // The phone is the text shown in the list. One with fewer than four characters cannot
            // fill a PIN, so its account keeps the PIN it has.
            if (phone.size() <= 3)
                return RowDone::Passed;
            const QString id = STable->Cell(row, col::ID);
            // Taken as text, so a leading zero is still there when the store gets it: "555-0123"
            // gives "0123".
            const QString pin = phone.right(4);
            return doneBy<RowDone>(families ? store.FourDigitPhonePINFamily(id, pin)
                                            : store.FourDigitPhonePINStudent(id, pin));
        });
    closeProgress(progress);
    reportStop(tally, QStringLiteral("changed"));
}

// ---- Deleting the listed accounts -----------------------------------------------------------

void Lists::BtnDelete_Action()
{
    if (m_running)
        return;
    const QString explanation =
        QStringLiteral("Please make a backup before completing this operation. If you are sure "
                       "you want to delete all listed records press the DELETE button. ") +
        GeneralUtils::CR() + GeneralUtils::CR() +
        QStringLiteral("If you make a backup first you will need to press the delete button "
                       "again to delete records.");
    switch (askCaution(QStringLiteral("Completing this action will permanently  delete all shown "
                                      "accounts from your program?"),
                       explanation, QStringLiteral("Delete Records"),
                       QStringLiteral("Make Backup First"))) {
    case Prompt::Choice::Default:
        DeleteRightList();
        break;
    case Prompt::Choice::Alternate:
        // The backup does not lead on to the deletion; the user has to press the button again.
        Code::CreateBackup();
        break;
    case Prompt::Choice::Cancel:
        break;
    }
}

void Lists::DeleteRightList()
{
    if (m_running)
        return;
    class App& app = App();
    KVB& store = *app.RDB;
    // Refused before the guard and the progress window are set up, so there is nothing to undo on
    // this return.
    if (sameText(SearchType->text(), QStringLiteral("Families"))) {
        Prompt::message(QStringLiteral(
            "You are unable to delete families in this manner. You will need to delete them one "
            "at a time. If you would like help clearing the family table, contact Ostrel for "
            "help."));
        return;
    }
    RunGuard guard(*this, m_running);
    Progress* progress = Progress::instance();
    progress->setWindowTitle(QStringLiteral("Deleting Records..."));
    // With a minimum of 0 as well, Qt shows a busy bar without a value. That goes with Bar::None,
    // under which changeRows never draws it, hence the refresh here.
    progress->ProgressBar1->setMaximum(0);
    progress->refreshNow();
    const RunTally tally =
        changeRows(QStringLiteral("DeleteRecord"), *progress, Bar::None, [&](qint64 row) {
            // A family row's number is no student's: deleting it would delete that student.
            if (!sameText(STable->Cell(row, col::Type), QStringLiteral("S")))
                return RowDone::Passed;
            const QString id = STable->Cell(row, col::ID);
            // The deletion takes the student out of the current family's member list: the
            // student's own once the student is loaded.
            app.ID.clear();
            // Cleared before the load so that an ID still empty afterwards means the student was
            // not found, and so that no family of the previous student is left over.
            app.FamID.clear();
            store.GetSingleRecord(id);
            if (app.quitRequested())
                return RowDone::Failed;
            if (app.ID.isEmpty())
                return RowDone::Passed;
            // Entries not posted yet would be lost with the account, cash taken among them.
            const qint64 pending = store.PendingCount(id);
            // A negative count means the entries could not be counted. The run stops rather than
            // delete an account that may still have some.
            if (pending < 0)
                return RowDone::Failed;
            // Kept rows stay on the list after a finished run too, so the user sees which accounts
            // still need their entries posted.
            if (pending > 0)
                return RowDone::Kept;
            return store.DeleteRecord(id) ? RowDone::Changed : RowDone::Failed;
        });
    Prompt::beep();
    closeProgress(progress);
    reportStop(tally, QStringLiteral("deleted"));
    // Told apart from a stop, so both messages can follow one run. The kept rows are on the list
    // either way, which makes "The list shows them" true after a stop as well.
    if (tally.kept > 0 && !app.quitRequested())
        Prompt::message(
            accounts(tally.kept, "listed student") + QStringLiteral(" not deleted: ") +
                (tally.kept == 1 ? QStringLiteral("it has") : QStringLiteral("they have")) +
                QStringLiteral(" meal or deposit entries that are not posted yet. "
                               "The list shows ") +
                (tally.kept == 1 ? QStringLiteral("it") : QStringLiteral("them")) +
                QStringLiteral("; post the entries with their report, or take them "
                               "back, and delete again."),
            Prompt::Icon::Caution);
}
