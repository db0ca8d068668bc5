// The meal report's run: the posting lock and the PostMeal transaction around the posting
// pass, the pass over the listed entries with their tallies and charges, the history rows
// with their retry dialog, the bulk deposits, the enrolment counts, the summary rows and the
// run's completion.

#include "reports/MealReport.h"

#include "app/App.h"
#include "common/CalendarDate.h"
#include "common/GeneralUtils.h"
#include "common/ListControl.h"
#include "common/Money.h"
#include "common/Progress.h"
#include "common/Prompt.h"
#include "common/SortableListbox.h"
#include "common/Windows.h"
#include "reports/ReportRuns.h"
#include "store/KVB.h"
#include "store/Records.h"
#include "store/SqlQuery.h"

#include <QFileInfo>
#include <QImage>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

namespace {

KVB& store()
{
    return *App().RDB;
}

// Letters fold one for one, so texts of two lengths never match: most of an entry's status
// look-ups end there without folding a letter.
bool same(const QString& a, const char* b)
{
    const QLatin1String code(b);
    return a.size() == code.size() && a.compare(code, Qt::CaseInsensitive) == 0;
}

// The status codes in the order of their track-count rows 1 to 9 (row 0 takes any other).
const char* const kStatusRows[] = {"F", "R", "R2", "P1", "P2", "P3", "A", "CG", "AG"};

int statusRow(const QString& status)
{
    for (int row = 0; row < 9; ++row) {
        if (same(status, kStatusRows[row]))
            return row + 1;
    }
    return 0;
}

bool transactionOpen()
{
    const KVB& rdb = store();
    return rdb.isOpen() && rdb.RBData->inTransaction();
}

QString supportTail()
{
    // After "to Ostrel:"; a full stop where no number is set.
    return App().Installation.supportContact(QStringLiteral("  %1"), QStringLiteral("."));
}

const QString kReport = QStringLiteral("The Meal Report");

} // namespace

// ---- The run ------------------------------------------------------------------------------------

namespace {
// The run's figures that CONTINUE starts from, and that a run again starts from once more.
const std::vector<QString MealReport::*> kRunTexts = {&MealReport::MilkAmount,
                                                      &MealReport::GuestChildAmount,
                                                      &MealReport::GuestAdultAmount,
                                                      &MealReport::AlaReduced,
                                                      &MealReport::FreeQty,
                                                      &MealReport::FreeAmt,
                                                      &MealReport::ReducedQty,
                                                      &MealReport::ReducedAmt,
                                                      &MealReport::Pay1Qty,
                                                      &MealReport::Pay1Amt,
                                                      &MealReport::Pay2Qty,
                                                      &MealReport::Pay2Amt,
                                                      &MealReport::Pay3Qty,
                                                      &MealReport::Pay3Amt,
                                                      &MealReport::AdultQty,
                                                      &MealReport::AdultAmt,
                                                      &MealReport::GCQty,
                                                      &MealReport::GCAmt,
                                                      &MealReport::GAQty,
                                                      &MealReport::GAAmt,
                                                      &MealReport::MilkAmt,
                                                      &MealReport::MilkQty,
                                                      &MealReport::AlaAmt,
                                                      &MealReport::AlaQty,
                                                      &MealReport::TrayQty,
                                                      &MealReport::TrayMilkQty,
                                                      &MealReport::TrayMilkAmt,
                                                      &MealReport::AlaFree,
                                                      &MealReport::AlaPay1,
                                                      &MealReport::AlaPay2,
                                                      &MealReport::AlaPay3,
                                                      &MealReport::AlaAdult,
                                                      &MealReport::AlaGC,
                                                      &MealReport::AlaGA,
                                                      &MealReport::AlaCarteAmount,
                                                      &MealReport::TrayAmt,
                                                      &MealReport::EnrolledFree,
                                                      &MealReport::EnrolledReduced,
                                                      &MealReport::ChargedAmount,
                                                      &MealReport::EnrolledP1,
                                                      &MealReport::EnrolledP2,
                                                      &MealReport::EnrolledP3,
                                                      &MealReport::EnrolledAdult,
                                                      &MealReport::EnrolledGA,
                                                      &MealReport::EnrolledGC,
                                                      &MealReport::AlaBulkQty,
                                                      &MealReport::MilkBulkQty,
                                                      &MealReport::WorkersQty,
                                                      &MealReport::DateShort,
                                                      &MealReport::DateLong,
                                                      &MealReport::DateTime,
                                                      &MealReport::AlaR2,
                                                      &MealReport::R2Amt,
                                                      &MealReport::R2Qty,
                                                      &MealReport::EnrolledR2};
} // namespace

MealReport::RunValues MealReport::runValues() const
{
    RunValues values;
    for (QString MealReport::*text : kRunTexts)
        values.texts.push_back(this->*text);
    values.chargedAccounts = ChargedAccounts;
    values.countMealDup = CountMealDup;
    values.countMilkDup = countMilkDup;
    values.alaCount = AlaCount;
    values.accuCount = accuCount;
    values.accuCharged = accuCharged;
    values.dupmeal = dupmeal;
    values.dupmilk = dupmilk;
    values.rebuild = Rebuild;
    return values;
}

void MealReport::restore(const RunValues& values)
{
    for (size_t i = 0; i < kRunTexts.size(); ++i)
        this->*kRunTexts[i] = values.texts[i];
    ChargedAccounts = values.chargedAccounts;
    CountMealDup = values.countMealDup;
    countMilkDup = values.countMilkDup;
    AlaCount = values.alaCount;
    accuCount = values.accuCount;
    accuCharged = values.accuCharged;
    dupmeal = values.dupmeal;
    dupmilk = values.dupmilk;
    Rebuild = values.rebuild;
}

void MealReport::ContinueMealReport_Action()
{
    // What the office answers to the run's questions holds for this press of CONTINUE.
    m_uncharged.clear();
    m_historyLeft.clear();
    m_historyTries.clear();
    m_rebuiltSummary.reset();
    m_listBackedUp = false;
    const RunValues before = runValues();
    for (;;) {
        m_held.clear();
        runOnce();
        if (m_held.empty())
            return;
        // The run is undone and its lock is free: nobody waits on the office's answers. The
        // run then goes again from the start, with them, or is left, posting nothing.
        if (!ReportRuns::askHeld(m_held)) {
            m_aborted = true;
            endRun();
            return;
        }
        restore(before);
    }
}

void MealReport::sayHeld()
{
    if (m_heldMessages)
        m_heldMessages->release();
    m_heldMessages.reset();
}

bool MealReport::holdCharge(qint64 row, const QString& whose)
{
    const QString key = QString::number(row) + QLatin1Char(':') + whose;
    if (m_uncharged.contains(key))
        return false;
    const KVB::ChargeRefusal& refusal = store().chargeRefusal();
    ReportRuns::HeldQuestion held;
    held.question.icon = Prompt::Icon::Caution;
    held.question.message = refusal.message;
    held.question.explanation = refusal.explanation;
    held.question.defaultCaption = QStringLiteral("Continue");
    held.question.alternateCaption = QStringLiteral("Abort Report");
    held.answered = [this, key](Prompt::Choice choice) {
        if (choice == Prompt::Choice::Alternate)
            return false;
        m_uncharged.insert(key);
        return true;
    };
    m_held.push_back(std::move(held));
    return true;
}

void MealReport::runOnce()
{
    class App& app = App();
    KVB& rdb = store();
    // A lost connection to the server is said once, by the run, with what became of it.
    // Counts of meals and items are whole: a fraction is refused before anything is taken.
    if (m_unread || !bulkCountsWhole())
        return;
    const KVB::LossSaidByWindow runSaysLoss(rdb);
    m_loss = {};
    m_mark = {};
    GetTodaysDate();
    // The folder is checked before anything is taken: quitting later would leave the lock set.
    if (!QFileInfo(app.ExternalsLocation).isDir()) {
        Prompt::message(QStringLiteral("The externals folder (DEZozurodev) cannot be reached. "
                                       "The program will now quit."),
                        Prompt::Icon::Stop);
        app.quit(1);
        return;
    }
    // Another station holding the lock, or the lock statement failing (the engine's message
    // has been shown then).
    const auto refused = [](bool failed, const QString& why = QString()) {
        Prompt::message(
            (failed ? QStringLiteral("I'm unable to lock the data file at this time.")
                    : QStringLiteral("The data file is locked at this time.")) +
            QStringLiteral(" Please try again in a few moments. If this problem persists, "
                           "contact your Platewell administrator to see if the data file is in "
                           "use or needs to be reset.") +
            // A station that stops in the middle of a report leaves the lock set for good.
            (failed ? QString()
                    : QStringLiteral(" An administrator can clear a lock left by a station "
                                     "that stopped, through Utilities > Reset Lock.")) +
            (why.isEmpty() ? QString() : GeneralUtils::CR() + GeneralUtils::CR() + why));
    };
    // The lock is taken inside the run's transaction, which begins with the write lock: a run
    // undone for any reason (the server stopped, the connection lost) leaves it free, and two
    // stations never both take it.
    rdb.SectionBeginPostMeal();
    // A BEGIN refused (one already open counts too) leaves the run without its own.
    if (!rdb.isOpen() || rdb.RBData->error() || !transactionOpen()) {
        // Nothing may be written outside the run's transaction (the error has been shown);
        // nothing has changed, so the window stays for another try.
        const bool lost = rdb.connectionLost();
        const bool busy = lost && rdb.RBData->lost() == DbConnection::Lost::Busy;
        if (lost)
            ReportRuns::sayLost(kReport, isTrial(), ReportRuns::LostRun::NotPosted, false, busy);
        return;
    }
    m_loss.holding();
    if (rdb.LockCheck()) {
        rollBackRun();
        refused(false);
        return;
    }
    // A full disk is said with the lock's message, and what became of the lock.
    std::optional<KVB::DiskFullSaidByWindow> lockFailure;
    lockFailure.emplace(rdb);
    if (!rdb.LockSet()) {
        // Undone with the run: nothing of the lock stays.
        if (runLost()) {
            rollBackRun();
            ReportRuns::sayLost(kReport, isTrial(), ReportRuns::LostRun::NotPosted, false,
                                m_loss.busy());
        } else { // refused without an engine error: another station took the lock first
            const bool failed = !rdb.RBData || rdb.RBData->error();
            const std::optional<QString> fullDisk = lockFailure->take();
            const QString words = rdb.lockFailureWords();
            rollBackRun();
            const QString why = rdb.lockNotTakenText(fullDisk);
            refused(failed, why.isEmpty() ? words : why);
        }
        return;
    }
    lockFailure.reset();
    // The run says itself a full disk after which the engine ended its transaction.
    const KVB::DiskFullSaidByWindow runSaysEnded(rdb, KVB::DiskFullSaidByWindow::Keep::EndingRun);
    ContinueMealReport->hide();
    app.LastReportFlag = true;
    DateLong = EFLongDate->text();
    DateShort = EFShortDate->text();
    DateTime = EFLongTime->text();
    app.DateLongDate = DateLong;
    app.DateShortDate = DateShort;
    app.DateLongTime = DateTime;
    SumBulk();
    // Nothing the run says while its transaction is open is shown before it is over.
    m_heldMessages.emplace();

    m_left = m_aborted = false;
    m_printEntries = -1;
    // Every cell is read once: the backup, the queue's deletion and the pass all use them.
    m_entries.clear();
    m_entries.reserve(size_t(cTable->ListCount()));
    {
        const ListModel& list = cTable->rows();
        std::vector<const ListModel::Cells*> columns;
        for (int column = 0; column < cTable->columnCount(); ++column)
            columns.push_back(&list.column(column));
        for (size_t row = 0; row < size_t(cTable->ListCount()); ++row) {
            QStringList& cells = m_entries.emplace_back();
            cells.reserve(qsizetype(columns.size()));
            for (const ListModel::Cells* column : columns)
                cells << (row < column->size() ? ListModel::handedOut((*column)[row]) : QString());
        }
    }
    m_unknownCodes.clear();
    if (!isTrial() && !m_loadingBackup) {
        if (!std::exchange(m_listBackedUp, true) && !BackupMeal()) {
            // The program quits; nothing of the run may stay, and the rollback takes the lock
            // taken inside it back too.
            rollBackRun();
            sayHeld();
            app.quit(1);
            return;
        }
        // Exactly the listed entries leave the queue: one stored since the list was read
        // stays pending, and one with a code the run cannot post is kept for the office.
        std::vector<qint64> listed;
        const SortableList rows(*cTable);
        for (int row = 0; row < rows.rowCount(); ++row) {
            bool tagged = false;
            const qint64 rowid = rows.rowTag(row).toLongLong(&tagged);
            const QString code = entry(row, 4);
            if (tagged && (code == QLatin1String("1") || code == QLatin1String("2") ||
                           code == QLatin1String("3")))
                listed.push_back(rowid);
        }
        switch (rdb.MealDeletePost(Trans, listed)) {
        case KVB::Removal::Done:
            break;
        case KVB::Removal::Gone:
            giveUp(ReportRuns::staleListText());
            endRun();
            return;
        case KVB::Removal::Failed:
            // A lost server is said at the run's end, with what became of the run.
            giveUp(QStringLiteral("The Meal Report was not posted: the pending entries could "
                                  "not be taken out of the queue (") +
                   rdb.RBData->errorMessage() +
                   QStringLiteral("), so nothing of the run was posted. Please run the report "
                                  "again."));
            endRun();
            return;
        }
    }
    app.MealPostError = 0;
    PostMeal();
    endRun();
}

void MealReport::giveUp(const QString& message)
{
    class App& app = App();
    Progress::closeIfOpen();
    // Looked at before the rollback, which a lost connection's undone run answers as done.
    const bool lost = runLost();
    rollBackRun();
    app.MealPostError = 1;
    m_left = true;
    // A run that fails is over: what it would have asked is moot.
    m_held.clear();
    // A run lost with the connection says so once, at its end.
    if (!message.isEmpty() && !lost)
        Prompt::message(message, Prompt::Icon::Stop);
}

bool MealReport::runLost()
{
    return m_loss.lost(store());
}

void MealReport::rollBackRun()
{
    if (m_loss.toRollBack(store()))
        store().SectionRollBackPostMeal();
}

void MealReport::endRun()
{
    class App& app = App();
    KVB& rdb = store();
    // A run that met questions is undone, and the office answers them before it runs again;
    // nothing of it stands, and it says nothing of itself. Its lock was taken inside its
    // transaction, so the rollback let it go: nothing more is sent, which another office's
    // writing could hold up and fail as busy.
    if (!m_held.empty() && !runLost()) {
        rollBackRun();
        app.RestoreDate();
        Progress::closeIfOpen();
        app.LastReportFlag = false;
        m_printEntries = -1;
        m_page.reset();
        m_savedReport = {};
        // What the run said before its questions explains them.
        sayHeld();
        return;
    }
    m_held.clear();
    // The run's report stands when the run was posted, or ran through as a trial.
    bool reported = false;
    // Abort Report has rolled back and freed the lock already.
    if (!m_aborted) {
        bool freed = true;
        const bool lostInRun = runLost();
        std::optional<ReportRuns::LostRun> lost;
        // Once the transaction is over and before any message: the lock is let go, so no
        // station waits for it while a message waits for OK, and the report of a run that
        // stands is kept, so a program stopped at a message or the print dialog loses nothing.
        const auto letGo = [&](DbConnection::Lost atEnd, bool committed) {
            app.RestoreDate();
            // Only the lock of a run that was, or may have been, committed stands: a rollback
            // took it back with the run.
            const bool mayStand = committed || atEnd == DbConnection::Lost::Unknown;
            freed = !mayStand || rdb.LockReset();
            // A commit never answered is looked for only once the lock's release went through:
            // that write waits until the run's session on the server has ended, so what the
            // commit did is settled.
            lost = ReportRuns::lostRun(m_loss.connection(), atEnd, m_mark, freed);
            reported = reported || lost == ReportRuns::LostRun::Posted;
            if (reported)
                writeSavedReport();
        };
        bool lockSaid = false;
        if (app.MealPostError == 0 && !m_left && !lostInRun) {
            lockSaid = rdb.SectionEndPostMeal([&](const KVB::SectionResult& end) {
                              reported = end.committed;
                              letGo(end.lost, end.committed);
                          })
                           .lockSaid;
            if (!reported)
                app.MealPostError = 1;
        } else {
            reported = app.MealPostError == 3 && !m_left;
            rollBackRun();
            letGo(DbConnection::Lost::No, false);
        }
        // The transaction is over and the lock let go: what the run said meanwhile is shown.
        sayHeld();
        // The lock is taken inside the run's transaction: a run undone before its commit took
        // its lock back with it, however its release fared.
        const bool lockMayStay = !freed && !lostInRun;
        if (lost)
            ReportRuns::sayLost(kReport, isTrial(), *lost, lockMayStay, m_loss.busy());
        else if (const auto& ended = m_loss.ended())
            ReportRuns::sayEnded(isTrial() ? QString() : KVB::runNotPostedText(true), *ended);
        const std::optional<QString> fullDisk =
            lockSaid ? std::nullopt : KVB::DiskFullSaidByWindow::takeFrom(rdb);
        if (!lost && lockMayStay && !lockSaid)
            Prompt::message(
                QStringLiteral("There was a problem resetting the data file lock. "
                               "Contact your Platewell administrator to reset the "
                               "data file lock.") +
                    (rdb.connectionLost() ? GeneralUtils::CR() + GeneralUtils::CR() +
                                                KVB::lostConnectionText(rdb.RBData->lost())
                     : fullDisk
                         ? GeneralUtils::CR() + GeneralUtils::CR() + rdb.lockLeftText(*fullDisk)
                     : !rdb.lockFailureWords().isEmpty()
                         ? GeneralUtils::CR() + GeneralUtils::CR() + rdb.lockFailureWords()
                         : QString()),
                Prompt::Icon::Caution);
    }
    sayHeld();
    Progress::closeIfOpen();
    if (reported)
        printPending();
    m_savedReport = {};
    m_writtenReport = {};
    m_printEntries = -1;
    m_page.reset();
    app.LastReportFlag = false;
    app.datechange = false;
    app.Which.clear();
    app.BackupPath.clear();
    app.loadingBackup = false;
    Windows::close(this);
}

const QString& MealReport::entry(qint64 row, int column) const
{
    static const QString none;
    const QStringList& cells = m_entries[size_t(row)];
    return column < cells.size() ? cells.at(column) : none;
}

// ---- The posting pass ---------------------------------------------------------------------------

// What the pass keeps from account to account: the report's date, each charged account's last
// transaction.
struct MealReport::Accounts {
    QString chargedOn;
};

namespace {
// What the pass reads of an account and writes back: its posting figures (all of them, so a
// later save still knows what this load saw), and what prices, tallies and family charges use.
const std::vector<QString App::*> kPostingReads = {&App::ID,
                                                   &App::FamID,
                                                   &App::Status,
                                                   &App::Track,
                                                   &App::First,
                                                   &App::Ala_Carte,
                                                   &App::Balance,
                                                   &App::Breakfasts,
                                                   &App::Deposit_Total,
                                                   &App::Extra,
                                                   &App::Last_Deposit,
                                                   &App::Last_Deposit_Date,
                                                   &App::Last_Transaction_Date,
                                                   &App::Lunches,
                                                   &App::Milks,
                                                   &App::Snacks};
// What an entry's writes read of the current student and family: kept with writes sent
// ahead, so that a replay writes what was sent.
const std::vector<QString App::*> kChargeReads = {
    &App::ID,     &App::FamID,  &App::Balance, &App::FamBalance, &App::Breakfasts,
    &App::Lunches, &App::Milks, &App::Snacks,  &App::Ala_Carte,  &App::Last_Transaction_Date,
    &App::First};
} // namespace

void MealReport::PostMeal()
{
    class App& app = App();
    KVB& rdb = store();
    const QString where = QStringLiteral("postMeal");
    try {
        if (app.trackYesNo) {
            accuCount = {};
            accuCharged = {};
        }
        m_passed = {};
        m_passedEaten = {};
        m_passedCharged = {};
        m_newlyPosted = 0;
        startTallies();
        ReadAlaCarte();
        MilkQty = QStringLiteral("0");
        AlaQty = QStringLiteral("0");
        CountMealDup = 0;
        countMilkDup = 0;
        m_mealIndex.clear();
        m_milkIndex.clear();
        qint64 history = 0;
        if (!isTrial() && AutoDeposit->isChecked() && !depositBulk()) {
            giveUp(QStringLiteral("There was trouble saving the bulk deposits. Try posting "
                                  "again."));
            return;
        }
        const qint64 n = qint64(m_entries.size());
        rdb.CheckError(where, 1);
        GetEnrolled();
        rdb.CheckError(where, 2);
        if (runLost()) {
            giveUp(QString());
            return;
        }
        Progress* progress = Progress::instance();
        progress->ProgressBar1->setMaximum(int(n));
        progress->setWindowTitle(QStringLiteral("Updating Accounts..."));
        rdb.CheckError(where, 3);
        // One report line per listed entry, none of them holding an earlier report's values.
        if (qint64(app.Work.size()) < n + 1)
            app.Work.resize(size_t(n + 1));
        Accounts accounts;
        accounts.chargedOn = DateShort.section(QLatin1Char(' '), 0, 0);
        // However the pass ends, the texts hold what it tallied.
        struct Written {
            MealReport& report;
            ~Written() { report.writeTallies(); }
        } written{*this};
        const auto ended = [&](EntryEnd end) {
            if (end == EntryEnd::Left)
                return true;
            if (runLost()) {
                giveUp(QString());
                return true;
            }
            return false;
        };
        m_sendsAhead = !isTrial() && rdb.onServer();
        m_sentCharge.reset();
        for (qint64 row = 0; row < n; ++row) {
            progress->advance(row, n);
            if (ended(postEntry(row, history, accounts)))
                return;
        }
        // The last entry's writes, sent ahead, are answered with a statement that only asks.
        if (m_sentCharge) {
            const bool answered = rdb.RBData->select(QStringLiteral("SELECT 1")) != nullptr;
            bool again = false;
            if (ended(settleCharge(again)))
                return;
            if (!answered && !again) {
                rdb.CheckError(where, 7);
                giveUp(QString());
                return;
            }
        }
        writeTallies();
        completeRun(n);
    } catch (const std::exception&) {
        giveUp(QStringLiteral("Error happened in PostMeal. Please report exactly what was going "
                              "on when this error occured to Ostrel:") +
               supportTail());
        m_printEntries = -1;
    }
}

void MealReport::loadAccount(const QString& id)
{
    class App& app = App();
    KVB& rdb = store();
    app.ID.clear();
    // Each account is read when its entry comes, only the columns the posting uses, by one
    // statement prepared for the run: an entry sees the charges of every entry before it.
    static const quint64 columns = KVB::propertyColumns(kPostingReads);
    bool failed = false;
    if (!rdb.ReadAccountInto(id, columns, &failed, KVB::ReadFailure::AsLoad) && !failed) {
        Prompt::beep();
        Prompt::beep();
    }
    app.pict = QImage();
}

MealReport::EntryEnd MealReport::postEntry(qint64 row, qint64& history, Accounts& accounts)
{
    class App& app = App();
    KVB& rdb = store();
    const QString where = QStringLiteral("postMeal");
    const bool posted = same(entry(row, 8), "X");
    const QString id = entry(row, 0);
    // A run that lost its transaction stops at once: nothing more may be written.
    const auto stopped = [this] {
        if (!runLost())
            return false;
        giveUp(QString());
        return true;
    };
    // The writes of the entry before, sent ahead, are answered with this look-up.
    loadAccount(id);
    bool again = false;
    const EntryEnd settled = settleCharge(again);
    if (settled != EntryEnd::Next)
        return settled;
    if (again)
        loadAccount(id);
    rdb.CheckError(where, 4);
    if (stopped())
        return EntryEnd::Left;
    const bool found = !app.ID.isEmpty();
    const auto familyEntry = [&app] {
        return app.FamilyBalance && Money::readNumber(app.FamID) > 0;
    };
    if (found && familyEntry())
        rdb.FamilyGet(app.FamID);
    rdb.CheckError(where, 5);
    if (stopped())
        return EntryEnd::Left;

    // The line shows the list's entry even when its account is gone.
    auto& line = app.Work[size_t(row + 1)];
    line = {};
    line[0] = entry(row, 7);
    line[1] = id;
    line[2] = entry(row, 1);
    line[3] = entry(row, 2);
    // Each entry is priced afresh: nothing of the previous entry's charge carries over.
    m_charge.clear();
    m_kind.clear();
    const QString code = entry(row, 4);
    const bool known =
        code == QLatin1String("1") || code == QLatin1String("2") || code == QLatin1String("3");
    if (!known) {
        m_unknownCodes << id + QStringLiteral("  ") + line[2] + QStringLiteral("  ") + line[3] +
                              QStringLiteral("  code ") + code;
        if (!isTrial())
            ++history;
        rdb.CheckError(where, 7);
        return EntryEnd::Next;
    }
    const QString own = app.Status;
    const QString storedBalance = app.Balance;
    const QString storedFamily = app.FamBalance;
    bool family = false;
    QString beyond; // the figure that cannot be charged onto, said once
    if (found) {
        line[6] = StatusCode(own);
        rdb.CheckError(where, 5);
        // An entry posted before shows on the report but adds nothing to the summary.
        const bool passedBy = posted && !isTrial();
        std::array<Money::Cents, kSummaryTallies> before{};
        decltype(accuCount) eatenBefore{};
        decltype(accuCharged) chargedBefore{};
        const auto& tallies = m_summaryPass;
        if (passedBy) {
            eatenBefore = accuCount;
            chargedBefore = accuCharged;
            for (size_t t = 0; t < kSummaryTallies; ++t)
                before[t] = tallies[t]->cents();
        }
        m_chargeCents = 0;
        if (code == QLatin1String("1"))
            mealEntry(row, own);
        else if (code == QLatin1String("2"))
            milkEntry(row, own);
        else
            alaEntry(row, own);
        if (passedBy) {
            for (size_t t = 0; t < kSummaryTallies; ++t)
                m_passed[t] += tallies[t]->cents() - before[t];
            for (size_t status = 0; status < accuCount.size(); ++status) {
                for (size_t track = 0; track < accuCount[status].size(); ++track) {
                    m_passedEaten[status][track] +=
                        accuCount[status][track] - eatenBefore[status][track];
                    m_passedCharged[status][track] +=
                        accuCharged[status][track] - chargedBefore[status][track];
                }
            }
        }
        // The balance of the account that pays.
        rdb.CheckError(where, 6);
        if (m_charge.isEmpty())
            m_charge = QStringLiteral("0");
        family = familyEntry();
        QString& balance = family ? app.FamBalance : app.Balance;
        // A balance beyond any amount of money (another program's or a damaged file's
        // number) is never charged onto, nor a charge that would take it beyond.
        const std::optional<Money::Cents> owed = Money::fromStoredText(balance);
        const std::optional<Money::Cents> after =
            owed ? Money::sum(*owed, -m_chargeCents) : std::nullopt;
        if (after) {
            balance = Money::text(*after);
        } else {
            const QString account =
                family ? QStringLiteral("The balance of family account ") + app.FamID
                       : QStringLiteral("The balance of student account ") + app.ID;
            beyond = owed ? account + QStringLiteral(", ") + balance + QStringLiteral(" less ") +
                                m_charge +
                                QStringLiteral(", would be beyond any amount of money the "
                                               "program keeps")
                          : Records::beyondMoney(account, balance);
        }
        rdb.CheckError(where, 6);
        app.Last_Transaction_Date = accounts.chargedOn;
    }

    if (!beyond.isEmpty() && !posted) {
        const KVB::PostResult refused =
            rdb.RefuseCharge(beyond + QStringLiteral(", so this entry was not charged to it"));
        // Asked once the run is undone: the pass stops here.
        if (refused == KVB::PostResult::Refused && holdCharge(row, QStringLiteral("beyond")))
            return EntryEnd::Left;
        if (stopped())
            return EntryEnd::Left;
        if (!isTrial())
            ++history;
    } else if (!isTrial()) {
        ++history;
        if (!posted) {
            EntryCharge charge;
            charge.row = row;
            charge.found = found;
            charge.id = id;
            charge.family = family;
            charge.storedBalance = storedBalance;
            charge.storedFamily = storedFamily;
            charge.eligibility = own.left(1).toUpper();
            charge.mealDate = entry(row, 3);
            charge.items = entry(row, 6);
            charge.history = history;
            // An account read just now in the run's transaction, which holds the posting lock,
            // is one row no other station can change before the run commits: its charge can
            // fail only with the engine, and goes ahead of the next entry's look-up. The charge
            // of an account that was not found asks what to do, and is waited for.
            if (!m_sendsAhead || !found)
                return chargeEntry(charge, DbConnection::Sent::Waited);
            charge.kind = m_kind;
            charge.charge = m_charge;
            charge.chargeCents = m_chargeCents;
            for (QString App::* property : kChargeReads)
                charge.account.push_back(app.*property);
            charge.charged = m_tallies.charged;
            charge.chargedAccounts = ChargedAccounts;
            charge.newlyPosted = m_newlyPosted;
            m_sentWrites.clear();
            const EntryEnd end = chargeEntry(charge, DbConnection::Sent::Ahead);
            charge.writes = std::exchange(m_sentWrites, {});
            m_sentCharge = std::move(charge);
            return end;
        }
    }
    showBalance(row, found, family);
    return EntryEnd::Next;
}

MealReport::EntryEnd MealReport::chargeEntry(const EntryCharge& charge, DbConnection::Sent sent,
                                              int made)
{
    class App& app = App();
    KVB& rdb = store();
    const bool found = charge.found;
    const bool family = charge.family;
    const auto stopped = [this] {
        if (!runLost())
            return false;
        giveUp(QString());
        return true;
    };
    auto& line = app.Work[size_t(charge.row + 1)];
    // Sent ahead, each write answers as done; the next statement waited for says otherwise.
    const auto history = [&](const QString& id, const QString& kind, const QString& balance,
                             const QString& eligibility) {
        if (sent == DbConnection::Sent::Ahead)
            return rdb.AddMealDepositHistoryRecord(id, line[2], kind, m_charge, balance, DateShort,
                                                   charge.mealDate, charge.items, charge.history,
                                                   eligibility, sent);
        return PostHistory(id, line[2], kind, m_charge, balance, DateShort, charge.mealDate,
                           charge.items, charge.history, eligibility);
    };
    // The writes the server made already, of those sent ahead, are not made again. Each one
    // sent ahead keeps its ticket, which tells whether the server made it.
    int write = 0;
    const auto madeAlready = [&write, made] { return ++write <= made; };
    const auto keepTicket = [this, sent, &rdb](auto result) {
        if (sent == DbConnection::Sent::Ahead)
            m_sentWrites.push_back(rdb.RBData->lastSent());
        return result;
    };
    // An entry whose account is gone has no current student: its charge is tried for the
    // entry's own ID, which matches no row, so that the office is told which number to note.
    const QString chargedID = found ? app.ID : charge.id;
    const KVB::PostResult student =
        madeAlready() ? KVB::PostResult::Posted : keepTicket(rdb.PostStudentMeal(chargedID, sent));
    // Not made: asked once the run is undone, and the pass stops here; made unasked as
    // Continue makes it when the office chose so already.
    if (student == KVB::PostResult::Refused && holdCharge(charge.row, QStringLiteral("student")))
        return EntryEnd::Left;
    if (student != KVB::PostResult::Posted && stopped())
        return EntryEnd::Left;
    const bool charged = found && student == KVB::PostResult::Posted;
    if (charged)
        ++m_newlyPosted;
    if (charged && !madeAlready() &&
        keepTicket(
            history(charge.id, m_kind, family ? QString() : app.Balance, charge.eligibility)) == 0)
        return EntryEnd::Left;
    if (charged && family) {
        const KVB::PostResult paid = madeAlready()
                                         ? KVB::PostResult::Posted
                                         : keepTicket(rdb.PostFamilyMeal(app.FamID, sent));
        if (paid == KVB::PostResult::Refused && holdCharge(charge.row, QStringLiteral("family")))
            return EntryEnd::Left;
        if (paid != KVB::PostResult::Posted && stopped())
            return EntryEnd::Left;
        if (paid == KVB::PostResult::Posted) {
            if (!madeAlready() &&
                keepTicket(history(app.FamID, m_kind + QStringLiteral("--") + app.First,
                                   app.FamBalance, QString())) == 0)
                return EntryEnd::Left;
        } else {
            app.FamBalance = charge.storedFamily; // not charged: its line shows what is stored
        }
    } else if (found && !charged) {
        app.Balance = charge.storedBalance;
        app.FamBalance = charge.storedFamily;
    }
    showBalance(charge.row, found, family);
    return EntryEnd::Next;
}

MealReport::EntryEnd MealReport::settleCharge(bool& again)
{
    class App& app = App();
    DbConnection& db = *store().RBData;
    again = false;
    std::optional<EntryCharge> sent = std::exchange(m_sentCharge, std::nullopt);
    const DbConnection::Ticket failed = db.failedTicket();
    if (!sent || failed == 0)
        return EntryEnd::Next;
    again = true;
    // A failure that ended the run's transaction, or a lost server, stops the run as the
    // write waited for would have.
    if (runLost()) {
        giveUp(QString());
        return EntryEnd::Left;
    }
    // The entry as it was when its writes were sent, and the pass as it was before them.
    m_kind = sent->kind;
    m_charge = sent->charge;
    m_chargeCents = sent->chargeCents;
    for (size_t i = 0; i < kChargeReads.size(); ++i)
        app.*kChargeReads[i] = sent->account[i];
    m_tallies.charged = sent->charged;
    ChargedAccounts = sent->chargedAccounts;
    m_newlyPosted = sent->newlyPosted;
    // The writes before the refused one were made as the run waiting for each makes them; it
    // goes on from the refused one, one statement at a time. The server ran them in the order
    // sent: those whose tickets come before the refused one's were made.
    const auto made = std::count_if(sent->writes.begin(), sent->writes.end(),
                                    [failed](DbConnection::Ticket t) { return t < failed; });
    return chargeEntry(*sent, DbConnection::Sent::Waited, int(made));
}

void MealReport::showBalance(qint64 row, bool found, bool family)
{
    class App& app = App();
    store().CheckError(QStringLiteral("postMeal"), 7);
    if (found) {
        auto& line = app.Work[size_t(row + 1)];
        const QString& balance = family ? app.FamBalance : app.Balance;
        line[4] = balance;
        if (Money::toCents(balance) < 0) {
            ++ChargedAccounts;
            m_tallies.charged.add(m_chargeCents);
        }
    }
}

// ---- Tallies ------------------------------------------------------------------------------------

void MealReport::Tally::write()
{
    if (!added)
        return;
    *text = money ? Money::plainSum(*text, Money::plainText(sum))
                  : App().AddStrs(*text, QString::number(sum));
    sum = 0;
    added = false;
}

void MealReport::startTallies()
{
    m_tallies = {};
    const std::array<QString*, 9> counts{&FreeQty, &ReducedQty, &R2Qty, &Pay1Qty, &Pay2Qty,
                                         &Pay3Qty, &AdultQty,   &GCQty, &GAQty};
    const std::array<QString*, 9> amounts{&FreeAmt, &ReducedAmt, &R2Amt, &Pay1Amt, &Pay2Amt,
                                          &Pay3Amt, &AdultAmt,   &GCAmt, &GAAmt};
    const std::array<QString*, 9> alaCarte{&AlaFree, &AlaReduced, &AlaR2, &AlaPay1, &AlaPay2,
                                           &AlaPay3, &AlaAdult,   &AlaGC, &AlaGA};
    const auto on = [](Tally& tally, QString& text, bool money) {
        tally.text = &text;
        tally.money = money;
    };
    for (size_t status = 0; status < 9; ++status) {
        on(m_tallies.counts[status], *counts[status], false);
        on(m_tallies.amounts[status], *amounts[status], true);
        on(m_tallies.alaCarte[status], *alaCarte[status], true);
    }
    on(m_tallies.milkQty, MilkQty, false);
    on(m_tallies.alaQty, AlaQty, false);
    on(m_tallies.trayQty, TrayQty, false);
    on(m_tallies.trayMilkQty, TrayMilkQty, false);
    on(m_tallies.milkAmt, MilkAmt, true);
    on(m_tallies.alaAmt, AlaAmt, true);
    on(m_tallies.trayAmt, TrayAmt, true);
    on(m_tallies.trayMilkAmt, TrayMilkAmt, true);
    on(m_tallies.charged, ChargedAmount, true);
    // The summary's tallies are those of its texts, found once for the pass.
    const std::array<Tally*, kTallies> all = allTallies();
    const std::array<QString*, kSummaryTallies> texts = summaryTallies();
    for (size_t i = 0; i < kSummaryTallies; ++i) {
        const auto at = std::find_if(all.begin(), all.end(),
                                     [&](const Tally* tally) { return tally->text == texts[i]; });
        Q_ASSERT(at != all.end());
        m_summaryPass[i] = *at;
    }
}

std::array<MealReport::Tally*, MealReport::kTallies> MealReport::allTallies()
{
    PassTallies& t = m_tallies;
    std::array<Tally*, kTallies> all{};
    size_t n = 0;
    for (size_t status = 0; status < t.counts.size(); ++status) {
        all[n++] = &t.counts[status];
        all[n++] = &t.amounts[status];
        all[n++] = &t.alaCarte[status];
    }
    for (Tally* tally : {&t.milkQty, &t.alaQty, &t.trayQty, &t.trayMilkQty, &t.milkAmt, &t.alaAmt,
                         &t.trayAmt, &t.trayMilkAmt, &t.charged})
        all[n++] = tally;
    return all;
}

void MealReport::writeTallies()
{
    for (Tally* tally : allTallies())
        tally->write();
}

void MealReport::mealEntry(qint64 row, const QString& own)
{
    class App& app = App();
    if (app.Flag2Meal)
        app.Status = CheckMealDup(entry(row, 0), entry(row, 4)) ? QStringLiteral("A") : own;
    m_charge = app.FigureMealPrice(mealName());
    m_chargeCents = Money::toCents(m_charge);
    const int status = statusRow(app.Status);
    if (app.trackYesNo) {
        IncEaten(app.Status, app.Track);
        accuCharged[size_t(status)][trackColumn(app.Track)] += m_chargeCents;
    }
    const QString one = QStringLiteral("1");
    if (Trans == QLatin1String("L")) {
        app.Lunches = app.AddStrs(app.Lunches, one);
        m_kind = QStringLiteral("L");
    } else if (Trans == QLatin1String("S")) {
        app.Snacks = app.AddStrs(app.Snacks, one);
        m_kind = QStringLiteral("S");
    } else {
        app.Breakfasts = app.AddStrs(app.Breakfasts, one);
        m_kind = QStringLiteral("B");
    }
    m_tallies.trayQty.add(1);
    m_tallies.trayMilkQty.add(1);
    if (status > 0) {
        m_tallies.counts[size_t(status - 1)].add(1);
        m_tallies.amounts[size_t(status - 1)].add(m_chargeCents);
    }
    m_tallies.trayMilkAmt.add(m_chargeCents);
    m_tallies.trayAmt.add(m_chargeCents);
    app.Status = own;
}

void MealReport::milkEntry(qint64 row, const QString& own)
{
    class App& app = App();
    if (app.Flag2Milk)
        app.Status = CheckMilkDup(entry(row, 0), entry(row, 4)) ? QStringLiteral("A") : own;
    m_kind = QStringLiteral("M");
    m_charge = app.FigureMilkPrice();
    m_chargeCents = Money::toCents(m_charge);
    app.Milks = app.AddStrs(app.Milks, QStringLiteral("1"));
    m_tallies.trayMilkQty.add(1);
    m_tallies.milkQty.add(1);
    m_tallies.milkAmt.add(m_chargeCents);
    m_tallies.trayMilkAmt.add(m_chargeCents);
    app.Status = own;
}

void MealReport::alaEntry(qint64 row, const QString& own)
{
    class App& app = App();
    m_kind = QStringLiteral("A");
    m_charge = entry(row, 2);
    m_chargeCents = Money::toCents(m_charge);
    AlaAdd(entry(row, 6));
    app.Ala_Carte = app.SDollars(Money::plainSum(app.Ala_Carte, m_charge));
    m_tallies.alaAmt.add(m_chargeCents);
    m_tallies.alaQty.add(1);
    if (const int status = statusRow(own); status > 0)
        m_tallies.alaCarte[size_t(status - 1)].add(m_chargeCents);
    m_tallies.trayMilkAmt.add(m_chargeCents);
}

size_t MealReport::trackColumn(const QString& track)
{
    size_t column = 0;
    for (int t = 1; t <= 6; ++t) {
        if (track == QString::number(t))
            column = size_t(t);
    }
    return column;
}

void MealReport::IncEaten(const QString& status, const QString& track)
{
    ++accuCount[size_t(statusRow(status))][trackColumn(track)];
}

QString MealReport::StatusCode(const QString& code) const
{
    const class App& app = App();
    const QString* labels[] = {&app.StatFree, &app.StatReduced, &app.StatR2,   &app.StatP1,
                               &app.StatP2,   &app.StatP3,      &app.StatAdult};
    const int row = statusRow(code);
    return row >= 1 && row <= 7 ? *labels[row - 1] : QString();
}

// ---- A la carte item counts ---------------------------------------------------------------------

void MealReport::ReadAlaCarte()
{
    AlaCount = {};
    for (size_t item = 0; item < quantities.size(); ++item)
        AlaCount[item] = Money::clampedRead(quantities[item]->text());
}

void MealReport::AlaAdd(const QString& items)
{
    const QStringList fields = items.split(QStringLiteral(":::"));
    // A count beyond any number counts nothing.
    const qint64 count = Money::readWhole(fields.value(0)).value_or(0);
    for (qint64 k = 1; k <= count; ++k) {
        const QString field = k < fields.size() ? fields.at(k) : QString();
        const QString letter = field.section(QStringLiteral(":*:"), 0, 0).toUpper();
        const int index = letter.isEmpty() ? -1 : letter.at(0).unicode() - 'A';
        // The two codes after Z count in the spare places; no printout or file shows them.
        if (index >= 0 && size_t(index) < AlaCount.size()) {
            ++AlaCount[size_t(index)];
            continue;
        }
        Prompt::message(QStringLiteral("You entered an ala carte item that wasn't set up "
                                       "properly. Either it was a data entry error or your "
                                       "preferences are not set up properly. Please check the "
                                       "ala carte preferences."));
    }
}

// ---- Bulk deposits and enrolment ----------------------------------------------------------------

bool MealReport::depositBulk()
{
    KVB& rdb = store();
    if (Money::readNumber(BulkAmt->text()) < 0.001)
        return true;
    bool ok = true;
    // Each is tried, unless the run lost its transaction with a refused one.
    const auto deposit = [&](const char* id, const QString& amount, const QString& name) {
        if (ok || !runLost())
            ok = rdb.DepBulk(QLatin1String(id), amount, name) && ok;
    };
    if (Money::readNumber(MT->text()) >= 1)
        deposit("-1", MilkAmount, QStringLiteral("Bulk MIlk Deposit"));
    if (Money::readNumber(GC->text()) >= 1)
        deposit("-2", GuestChildAmount, QStringLiteral("Bulk Guest Child Deposit"));
    if (Money::readNumber(GA->text()) >= 1)
        deposit("-3", GuestAdultAmount, QStringLiteral("Bulk Guest Adult Deposit"));
    if (Money::readNumber(AlaCarteAmount) >= 0.001)
        deposit("-4", AlaCarteAmount, QStringLiteral("Bulk Ala Carte Deposit"));
    return ok;
}

void MealReport::GetEnrolled()
{
    const std::pair<const char*, QString*> counts[] = {
        {"F", &EnrolledFree},  {"R", &EnrolledReduced}, {"R2", &EnrolledR2},
        {"A", &EnrolledAdult}, {"P1", &EnrolledP1},     {"P2", &EnrolledP2},
        {"P3", &EnrolledP3},   {"CG", &EnrolledGC},     {"AG", &EnrolledGA},
    };
    const std::optional<QHash<QString, qint64>> enrolled = store().CountStudentsByStatus();
    // A run lost with the connection stops; its end says so.
    if (!enrolled && runLost())
        return;
    for (const auto& [code, count] : counts) {
        if (!enrolled) {
            Prompt::message(QStringLiteral("0"));
            Prompt::message(QStringLiteral("there are no matches"));
        }
        *count = QString::number(enrolled ? enrolled->value(QString::fromLatin1(code)) : 0);
        if (count == &EnrolledP1 && *count == QLatin1String("0"))
            Prompt::beep();
    }
}

// ---- Completion and summary rows ----------------------------------------------------------------

void MealReport::completeRun(qint64 n)
{
    class App& app = App();
    KVB& rdb = store();
    const QString where = QStringLiteral("postMeal");
    rdb.CheckError(where, 8);
    Progress::closeIfOpen();
    AlaAmt = Money::plainSum(AlaAmt, AlaCarteAmount);
    MilkAmt = Money::plainSum(MilkAmt, MilkAmount);
    if (AlaBulkQty.isEmpty())
        AlaBulkQty = QStringLiteral("0");
    AlaQty = app.AddStrs(AlaQty, AlaBulkQty);
    if (MilkBulkQty.isEmpty())
        MilkBulkQty = QStringLiteral("0");
    rdb.CheckError(where, 9);
    MilkQty = app.AddStrs(MilkQty, MilkBulkQty);
    // Guest counts are whole numbers ("#####").
    const auto whole = [&app](const QString& a, const QString& b) {
        return QString::number(std::llround(Money::readNumber(app.AddStrs(a, b))));
    };
    GCQty = whole(GCQty, GC->text());
    GCAmt = Money::plainSum(GCAmt, GuestChildAmount);
    GAQty = whole(GAQty, GA->text());
    GAAmt = Money::plainSum(GAAmt, GuestAdultAmount);
    rdb.CheckError(where, 10);
    if (!isTrial()) {
        TrayQty = app.AddStrs(TrayQty, WorkersQty);
        TrayMilkQty = app.AddStrs(TrayMilkQty, WorkersQty);
        // A reload or rebuild may hold entries posted before: it writes a summary only when
        // it posts something, and asks first.
        if (!Rebuild && !m_loadingBackup) {
            SaveMealSummary();
        } else if (m_newlyPosted > 0 && !runLost()) {
            if (m_rebuiltSummary) {
                if (*m_rebuiltSummary)
                    SaveMealSummary();
            } else if (m_held.empty()) {
                // Asked once the run is undone; the run then goes again with the answer.
                ReportRuns::HeldQuestion held;
                held.question.icon = Prompt::Icon::Question;
                held.question.message = QStringLiteral("You seem to be posting from a rebuilt "
                                                       "meal. Do you want to post a summary for "
                                                       "this report?");
                held.question.defaultCaption = QStringLiteral("Yes");
                held.question.alternateCaption = QStringLiteral("No");
                held.answered = [this](Prompt::Choice choice) {
                    m_rebuiltSummary = choice == Prompt::Choice::Default;
                    return true;
                };
                m_held.push_back(std::move(held));
            }
        }
        Rebuild = false;
        if (runLost()) {
            giveUp(QString());
            return;
        }
    } else {
        app.MealPostError = 3;
    }
    rdb.CheckError(where, 11);
    for (const QString* bulk : {&GuestChildAmount, &GuestAdultAmount, &AlaCarteAmount})
        TrayMilkAmt = Money::plainSum(TrayMilkAmt, *bulk);
    for (const QString* bulk : {&GuestChildAmount, &GuestAdultAmount})
        TrayAmt = Money::plainSum(TrayAmt, *bulk);
    SaveMeal(n);
    if (!m_unknownCodes.isEmpty())
        Prompt::message(QStringLiteral("These entries have an unknown entry code. They were not "
                                       "charged and stay pending:") +
                            GeneralUtils::CR() + m_unknownCodes.join(GeneralUtils::CR()),
                        Prompt::Icon::Caution);
    if (app.MealPostError == 0 || app.MealPostError == 3)
        doMealReport(n);
    rdb.CheckError(where, 99);
}

std::array<QString*, MealReport::kSummaryTallies> MealReport::summaryTallies()
{
    return {&FreeQty, &ReducedQty, &R2Qty,   &Pay1Qty,     &Pay2Qty, &Pay3Qty, &AdultQty,   &GCQty,
            &GAQty,   &MilkQty,    &TrayQty, &TrayMilkQty, &AlaAmt,  &FreeAmt, &ReducedAmt, &R2Amt,
            &Pay1Amt, &Pay2Amt,    &Pay3Amt, &AdultAmt,    &GCAmt,   &GAAmt,   &MilkAmt};
}

void MealReport::SaveMealSummary()
{
    class App& app = App();
    const QString type = app.WhichLastReport == 1   ? QStringLiteral("L")
                         : app.WhichLastReport == 2 ? QStringLiteral("B")
                                                    : QStringLiteral("S");
    // A worker count is free text: one holding the field separator goes in as its number,
    // so no field of the row can shift.
    QStringList workers;
    for (const QLineEdit* field : {FW, RW, PW, AW}) {
        const QString text = field->text();
        workers << (text.contains(QLatin1Char('*')) ? app.AddStrs(text, QString()) : text);
    }
    const QString blank = QStringLiteral(" ");
    // The tallies less what entries posted before added to them.
    QStringList posted;
    const auto tallies = summaryTallies();
    for (size_t t = 0; t < kSummaryTallies; ++t)
        posted << (m_passed[t] == 0 ? *tallies[t]
                                    : Money::plainText(Money::toCents(*tallies[t]) - m_passed[t]));
    // What the meals were charged goes with their counts: a later price change does not
    // change what a past period was charged.
    static_assert(kSummaryCharges == KVB::kChargedFields);
    KVB::Charges charged{};
    for (size_t c = 0; c < charged.size(); ++c)
        charged[c] = Money::toCents(posted.at(qsizetype(kSummaryCounts + c)));
    std::vector<QStringList> rows;
    rows.push_back(QStringList{type, DateShort} + workers + posted.mid(0, 12) +
                   QStringList{QStringLiteral("0"), app.SDollars(posted.at(12)), QString(),
                               KVB::ChargedText(charged)});
    if (app.trackYesNo) {
        for (int t = 1; t <= 6; ++t) {
            if (app.TrackNo[size_t(t)] != 1)
                continue;
            QStringList fields{type, DateShort};
            fields += t == app.ActLike ? workers : QStringList{blank, blank, blank, blank};
            KVB::Charges trackCharged{};
            for (size_t status = 1; status <= 9; ++status) {
                fields << QString::number(accuCount[status][size_t(t)] -
                                          m_passedEaten[status][size_t(t)]);
                trackCharged[status - 1] =
                    accuCharged[status][size_t(t)] - m_passedCharged[status][size_t(t)];
            }
            fields << blank << blank << blank << QString::number(t) << blank << blank
                   << KVB::ChargedText(trackCharged);
            rows.push_back(fields);
        }
    }
    // Every row answers for itself: the run is undone when any of them was not stored.
    bool failed = false;
    for (const QStringList& row : rows) {
        const std::optional<QString> text = KVB::SummaryText(row);
        failed = !text || store().AddSummaryRecord(*text) != 1 || failed;
        // Nothing more is written once the run lost its transaction.
        if (failed && runLost())
            break;
    }
    if (!failed) {
        m_mark = ReportRuns::markRun(KVB::SummaryText(rows.front()).value_or(QString()));
        return;
    }
    // A run lost with the connection says so once, at its end.
    if (!runLost())
        Prompt::message(QStringLiteral("There was trouble saving the meal summary. Try posting "
                                       "again."));
    rollBackRun();
    app.MealPostError = 1;
    Progress::closeIfOpen();
    // The window closes at the end of the run: the last report file still reads its fields.
}

// ---- History rows -------------------------------------------------------------------------------

qint64 MealReport::PostHistory(const QString& ID, const QString& name, const QString& kind,
                               const QString& amount, const QString& balance, const QString& date,
                               const QString& mealDate, const QString& alaCarte, qint64 number,
                               const QString& eligibility)
{
    // Skipped as the office chose: not tried again, and the pass goes on without the row. Ten
    // refusals, each answered "Try Again", are as many as the run asks: it goes on without the
    // row, and the office is told once which account to check.
    const QString row = ID + QLatin1Char('|') + kind + QLatin1Char('|') + mealDate +
                        QLatin1Char('|') + QString::number(number);
    if (m_historyLeft.contains(row)) {
        if (m_historyTries.value(row) >= 10)
            Prompt::message(QStringLiteral("The history for account # ") + ID +
                                QStringLiteral(" was not written. Please check the record later."),
                            Prompt::Icon::Caution);
        return 1;
    }
    if (store().AddMealDepositHistoryRecord(ID, name, kind, amount, balance, date, mealDate,
                                            alaCarte, number, eligibility) != 0)
        return 1;
    // Nothing is left to try again when the server undid the run with the connection.
    if (runLost()) {
        giveUp(QString());
        return 0;
    }
    // Asked once the run is undone, and the pass stops here: Try Again runs it again, Skip
    // runs it again without the row, and Exit Post Process leaves it.
    const bool tenth = ++m_historyTries[row] >= 10;
    ReportRuns::HeldQuestion held;
    held.question = ReportRuns::retryDialog(
        QStringLiteral("I'm having trouble posting the history for account # ") + ID, true);
    held.answered = [this, row, tenth](Prompt::Choice choice) {
        if (choice == Prompt::Choice::Cancel)
            return false;
        if (choice == Prompt::Choice::Alternate || tenth)
            m_historyLeft.insert(row);
        // Skipped by choice, the row is not said to be missing: that is for the tenth refusal.
        if (choice == Prompt::Choice::Alternate)
            m_historyTries[row] = 0;
        return true;
    };
    m_held.push_back(std::move(held));
    return 0;
}
