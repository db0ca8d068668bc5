// The deposit report's run: one PostDeposit transaction around the posting loop, the history
// and summary rows with their retry dialogs, and the run's sums by status.

#include "reports/DepositReport.h"

#include "app/App.h"
#include "common/Dates.h"
#include "common/GeneralUtils.h"
#include "common/ListControl.h"
#include "common/Money.h"
#include "common/Progress.h"
#include "common/Prompt.h"
#include "common/Windows.h"
#include "launcher/About.h"
#include "reports/DepositFiles.h"
#include "reports/ReportRuns.h"
#include "store/KVB.h"
#include "store/StoreTransaction.h"

#include <QFileInfo>
#include <exception>

namespace {

KVB& store()
{
    return *App().RDB;
}

bool same(QStringView a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// The window opened for a deposit file import posts its rows without touching the queue.
bool importRun()
{
    return same(App().Which, "Deposit Report");
}

// The kinds of run by App.Which: these two post; anything else is a trial.
bool finalRun()
{
    return same(App().Which, "Deposit") || importRun();
}

// A final run over the pending deposits of this station: each posted row leaves the queue.
bool queueRun()
{
    const class App& app = App();
    return same(app.Which, "Deposit") && !app.loadingBackup && !app.SIPdeposit;
}

// Entries that belong to no account: the meal report's bulk deposits and milk tickets.
bool bulkAccount(const QString& account)
{
    static const char* const ids[] = {"-1", "-2", "-3", "-4", "-5", "Milk"};
    const QStringView trimmed = QStringView(account).trimmed();
    // An account number starts with neither: most entries are told apart by one character.
    if (trimmed.isEmpty() || (trimmed.front() != u'-' && trimmed.front().toLower() != u'm'))
        return false;
    for (const char* id : ids) {
        if (same(trimmed, id))
            return true;
    }
    return false;
}

// A running sum grows by the amount, exactly to the cent.
void grow(QString& sum, const QString& amount)
{
    sum = Money::plainSum(sum, amount);
}

using ReportRuns::retryDialog;

const QString kReport = QStringLiteral("The deposit report");

} // namespace

// ---- The run ------------------------------------------------------------------------------------

void DepositReport::Continue1_Action()
{
    if (m_unread)
        return;
    // What the office answers to the run's questions holds for this press of CONTINUE.
    m_skipped.clear();
    m_historyLeft.clear();
    m_tries.clear();
    m_backedUp = false;
    // The sums as CONTINUE found them: a run again starts from them.
    const std::vector<QString DepositReport::*> sums = {
        &DepositReport::gcAmt,      &DepositReport::gaAmt,        &DepositReport::MilkAmt,
        &DepositReport::alaAmt,     &DepositReport::TotalDeposit, &DepositReport::FreeAmt,
        &DepositReport::ReducedAmt, &DepositReport::Pay1Amt,      &DepositReport::Pay2Amt,
        &DepositReport::Pay3Amt,    &DepositReport::AdultAmt,     &DepositReport::R2Amt};
    std::vector<QString> before;
    for (QString DepositReport::*sum : sums)
        before.push_back(this->*sum);
    for (;;) {
        m_held.clear();
        runOnce();
        if (m_held.empty())
            return;
        // The run is undone: nobody waits on the office's answers. The run then goes again
        // from the start, with them, or is left, posting nothing.
        if (!ReportRuns::askHeld(m_held)) {
            closeRun();
            return;
        }
        for (size_t i = 0; i < sums.size(); ++i)
            this->*sums[i] = before[i];
    }
}

void DepositReport::holdRetry(const QString& message, const QString& what,
                              const std::function<void()>& skip, bool tenthSkips)
{
    // Ten refusals, each answered "Try Again", are as many as the run asks: the tenth answer
    // skips the write (where `tenthSkips`) or leaves the run.
    const bool tenth = ++m_tries[what] >= 10;
    ReportRuns::HeldQuestion held;
    held.question = retryDialog(message, bool(skip));
    held.answered = [skip, tenth, tenthSkips](Prompt::Choice choice) {
        const bool skipping = skip && (choice == Prompt::Choice::Alternate ||
                                       (choice == Prompt::Choice::Default && tenth && tenthSkips));
        if (skipping)
            skip();
        return skipping || (choice == Prompt::Choice::Default && !tenth);
    };
    m_held.push_back(std::move(held));
    // The run stops here and is undone before the question.
    App().MealPostError = 1;
}

void DepositReport::sayHeld()
{
    if (m_heldMessages)
        m_heldMessages->release();
    m_heldMessages.reset();
}

void DepositReport::runOnce()
{
    class App& app = App();
    KVB& rdb = store();
    // A lost connection to the server is said once, by the run, with what became of it.
    const KVB::LossSaidByWindow runSaysLoss(rdb);
    m_loss = {};
    m_mark = {};
    m_reportKept = false;
    m_stale = false;
    m_savedBytes.clear();
    m_listed.clear();
    const QDateTime now = Dates::now();
    app.MealPostError = 0;
    ReportDate = CalendarDate1->entryTime(now);
    if (!QFileInfo(app.ExternalsLocation).isDir()) {
        DepositFiles::quitUnableTo(QStringLiteral("DEZozurodev directory"));
        return;
    }
    if (!std::exchange(m_backedUp, true))
        BackupDeposit();
    if (app.quitRequested())
        return;
    Continue1->hide();
    // Nothing the run says while its transaction is open is shown before it is over.
    m_heldMessages.emplace();
    rdb.SectionBeginPostDeposit();
    if (!rdb.isOpen() || !rdb.RBData->inTransaction()) {
        // Nothing may be written outside the run's transaction (the error has been shown).
        app.MealPostError = 1;
        Continue1->show();
        sayHeld();
        if (runLost())
            ReportRuns::sayLost(kReport, !finalRun(), ReportRuns::LostRun::NotPosted, false,
                                m_loss.busy());
        return;
    }
    m_loss.holding();
    // The run says itself a full disk after which the engine ended its transaction.
    const KVB::DiskFullSaidByWindow runSaysEnded(rdb, KVB::DiskFullSaidByWindow::Keep::EndingRun);
    m_reportEntries = -1;
    m_ranThrough = false;
    DoDeposit();
    bool posted = false;
    const bool lostInRun = runLost();
    std::optional<ReportRuns::LostRun> lost;
    if (app.MealPostError != 0 || lostInRun) {
        // The history and summary steps and the loop's error handler may have rolled back
        // already; a second roll back would only report that nothing is open.
        rollBackRun();
        lost = ReportRuns::lostRun(m_loss.connection(), DbConnection::Lost::No, m_mark);
    } else {
        // The run's file is kept as soon as the run is stored, before any message: a program
        // stopped at a message or the print dialog leaves a run the Last Report Manager can
        // print again.
        rdb.SectionEndPostDeposit([&](const KVB::SectionResult& end) {
            lost = ReportRuns::lostRun(false, end.lost, m_mark);
            posted = end.committed || lost == ReportRuns::LostRun::Posted;
            if (posted)
                keepReport();
        });
        if (!posted)
            app.MealPostError = 1;
    }
    // The window counted the pending entries as it closed, inside the transaction; the
    // counts and menus follow what the commit or the roll back left.
    if (m_closed) {
        rdb.CountMealType();
        app.MenuOn();
    }
    // The transaction is over: what the run said meanwhile is shown, and a run that met
    // questions asks them now (its caller does), undone and holding nothing.
    sayHeld();
    if (!m_held.empty() && !lost) {
        Continue1->show();
        m_reportEntries = -1;
        return;
    }
    m_held.clear();
    if (lost)
        ReportRuns::sayLost(kReport, !finalRun(), *lost, false, m_loss.busy());
    else if (m_stale)
        Prompt::message(ReportRuns::staleListText(), Prompt::Icon::Stop);
    else if (const auto& ended = m_loss.ended())
        ReportRuns::sayEnded(finalRun() ? KVB::runNotPostedText(false) : QString(), *ended);
    if (!m_ranThrough)
        return;
    // The report is printed and confirmed only once the run is posted (or, a trial, over):
    // no transaction waits on the print dialog, and a run that did not commit leaves no
    // report that says it did.
    if (posted || app.MealPostError == 3)
        reportRun();
    m_reportEntries = -1;
    closeRun();
}

void DepositReport::keepReport()
{
    if (m_reportEntries < 0 || m_reportKept)
        return;
    m_reportKept = true;
    SaveDepositReport(m_reportEntries);
}

void DepositReport::reportRun()
{
    if (m_reportEntries < 0)
        return;
    const qint64 n = m_reportEntries;
    if (!m_refused.isEmpty())
        Prompt::message(QStringLiteral("These deposits were not posted:") + GeneralUtils::CR() +
                            m_refused.join(GeneralUtils::CR()),
                        Prompt::Icon::Caution);
    // Saved before printing (a posted run's file is saved already): the print dialog is where
    // a program is most likely to be stopped.
    keepReport();
    try {
        DoDepositReport(n);
        // Printed: its file learns when, which its reprint shows.
        if (m_reportKept && !m_listed.isEmpty())
            SaveDepositReport(n);
    } catch (const std::exception&) {
        // The run is posted and its file is saved; only the paper is missing.
        Prompt::message(QStringLiteral("The deposit report could not be printed. It can be "
                                       "printed again from the Last Report Manager."),
                        Prompt::Icon::Stop);
    }
    Prompt::message(QStringLiteral("Deposit report completed successfully. Press OK to Continue!"));
}

void DepositReport::closeRun()
{
    Progress::closeIfOpen();
    // A run stopped by a question it holds runs again in this window once it is answered.
    if (!m_closed && m_held.empty())
        Windows::close(this);
}

bool DepositReport::runLost()
{
    return m_loss.lost(store());
}

void DepositReport::rollBackRun()
{
    if (m_loss.toRollBack(store()))
        store().SectionRollBackPostDeposit();
}

void DepositReport::DoDeposit()
{
    class App& app = App();
    const QDateTime start = Dates::now();
    MilkAmt.clear();
    alaAmt.clear();
    gcAmt.clear();
    gaAmt.clear();
    m_refused.clear();
    const qint64 n = Dtable->ListCount();
    // The sums hold what was posted however the loop ends.
    struct Settle {
        DepositReport* report;
        ~Settle() { report->settleSums(); }
    } settle{this};
    m_pendingSums.clear();
    try {
        // One report line per listed deposit, none of them holding an earlier report's values.
        if (qint64(app.Work.size()) < n + 1)
            app.Work.resize(size_t(n + 1));
        for (qint64 k = 1; k <= n; ++k)
            app.Work[size_t(k)] = {};
        if (n >= 1) {
            Progress* progress = Progress::instance();
            progress->setWindowTitle(QStringLiteral("Posting Deposits..."));
            progress->ProgressBar1->setMaximum(int(n));
            m_kind = {finalRun(), queueRun(), importRun()};
            m_sendsAhead = m_kind.queue && store().onServer();
            m_sentHistory.reset();
            for (qint64 row = 0; row < n; ++row) {
                progress->advance(row + 1, n);
                const RowOutcome outcome = postRow(row);
                // The server undid the run with the lost connection: it stops, and says so
                // once at its end.
                if (runLost()) {
                    app.MealPostError = 1;
                    closeRun();
                    return;
                }
                if (outcome == RowOutcome::Left) {
                    closeRun();
                    return;
                }
                if (outcome == RowOutcome::Stopped || outcome == RowOutcome::Stale) {
                    m_stale = outcome == RowOutcome::Stale;
                    app.MealPostError = 1;
                    closeRun();
                    return;
                }
            }
            // The last deposit's history row, sent ahead, is answered with a statement that
            // only asks.
            if (m_sentHistory) {
                const bool answered = store().RBData->select(QStringLiteral("SELECT 1")) != nullptr;
                bool again = false;
                const bool settled = settleHistory(again);
                if (settled && !answered && !again && !runLost())
                    store().CheckError(QStringLiteral("PostHistory"), 1);
                if (!settled || (!answered && !again)) {
                    app.MealPostError = 1;
                    closeRun();
                    return;
                }
            }
            Progress::closeIfOpen();
            settleSums();
            if (finalRun()) {
                if (SaveDepositSummary() != 1 || runLost()) {
                    app.MealPostError = 1;
                    closeRun();
                    return;
                }
                app.MealPostError = 0;
            } else {
                app.MealPostError = 3;
            }
            // Printed, saved and confirmed by the caller once the run is committed.
            m_reportEntries = n;
        } else if (!finalRun()) {
            // A trial of nothing posts nothing and says nothing was posted.
            app.MealPostError = 3;
        }
        if (app.SIPdeposit) {
            // The next query starts where this one's list ended.
            app.SIPLast = SIPCutOff.isEmpty() ? Dates::sqlDateTime(start) : SIPCutOff;
            About* launcher = About::instance();
            launcher->SIPBtn->setText(QStringLiteral("SIP"));
            launcher->SIPBtn->update();
            launcher->SIPLast->setText(app.SIPLast);
            store().PerfAdd(QStringLiteral("412"), app.SIPLast);
        }
        // The caller closes the window after the commit and the report.
        m_ranThrough = true;
    } catch (const std::exception&) {
        Progress::closeIfOpen();
        m_sentHistory.reset();
        rollBackRun();
        app.MealPostError = 1; // nothing may commit after an error the run did not expect
        Prompt::message(QStringLiteral("An error happened while posting the deposit. Please "
                                       "report exactly what happened to Ostrel."),
                        Prompt::Icon::Stop);
    }
}

QString DepositReport::refusal(qint64 row, bool family, const QString& account)
{
    const QString amount = Dtable->Cell(row, 2);
    if (SortableList(*Dtable).rowTag(int(row)).toString().compare(QStringLiteral("NoID"),
                                                                  Qt::CaseInsensitive) == 0 ||
        !Money::parse(amount))
        return QStringLiteral("no such account, or the amount is not money");
    const QString id = family ? account.mid(1, 25) : account;
    const std::optional<bool> posted = store().DepositInHistory(
        id, Money::toCents(amount), Dtable->Cell(row, 3), Dtable->Cell(row, 6));
    if (!posted)
        return QStringLiteral("its history could not be read");
    return *posted ? QStringLiteral("posted before") : QString();
}

std::optional<bool> DepositReport::postWithRetries(bool family, const QString& account,
                                                   const QString& amount, qint64 row)
{
    class App& app = App();
    KVB& rdb = store();
    const bool trial = !m_kind.final;
    if (family)
        app.FamID.clear();
    else
        app.ID.clear();
    // Skipped as the office chose: not tried again.
    if (m_skipped.contains(row))
        return false;
    qint64 result = 0;
    if (family)
        result = trial ? rdb.PostFamilyDepositTrial(account, amount)
                       : rdb.PostFamilyDeposit(account, amount);
    else
        result = trial ? rdb.PostStudentDepositTrial(account, amount)
                       : rdb.PostStudentDeposit(account, amount);
    // A figure beyond any amount of money was said by the store: trying again is no use.
    if (result == KVB::kRefused)
        return false;
    if (result == 0 && runLost())
        return std::nullopt;
    if (result == 0) {
        const QString message =
            (family ? QStringLiteral("The program experienced trouble posting to family "
                                     "account # ")
                    : QStringLiteral("The program experienced trouble posting to student "
                                     "account # ")) +
            account;
        // Asked once the run is undone: the run stops here.
        holdRetry(
            message, QStringLiteral("deposit ") + QString::number(row),
            [this, row] { m_skipped.insert(row); }, true);
        return std::nullopt;
    }
    return result == 1;
}

DepositReport::RowOutcome DepositReport::postRow(qint64 row)
{
    class App& app = App();
    KVB& rdb = store();
    // Cells read only while the row is posted are taken as the list holds them, not copied.
    const auto held = [this, row](int column) -> const QString& {
        static const QString none;
        const ListModel::Cells& cells = Dtable->rows().column(column);
        return size_t(row) < cells.size() ? cells[size_t(row)] : none;
    };
    const QString& entryDate = held(3);
    const QString& reference = held(6);
    const QString account = Dtable->Cell(row, 0);
    const QString amount = Dtable->Cell(row, 2);
    const QString name = Dtable->Cell(row, 1);
    const bool bulk = bulkAccount(account);
    const bool family = !bulk && account.startsWith(QLatin1Char('F'), Qt::CaseInsensitive);
    const QString number = family ? account.mid(1, 25) : account;
    auto& line = app.Work[size_t(row + 1)];

    if (m_kind.import) {
        const QString why = refusal(row, family, account);
        if (!why.isEmpty()) {
            m_refused << account + QStringLiteral("  ") + name + QStringLiteral("  ") + amount +
                             QStringLiteral(": ") + why;
            return RowOutcome::Skipped;
        }
    }
    // On a run over the queue the row leaves it with its posting, all or nothing: a row that
    // is skipped, or that another station took meanwhile, stays as the table has it.
    std::optional<StoreTransaction> fromQueue;
    if (m_kind.queue) {
        bool tagged = false;
        const qint64 rowid = SortableList(*Dtable).rowTag(int(row)).toLongLong(&tagged);
        // Sent ahead, the savepoint goes with the deletion of the pending row, which answers it
        // and the history row of the deposit before.
        bool gone = false;
        bool refused = false; // the deletion itself failed, not a statement sent ahead of it
        const auto take = [&](DbConnection::Sent sent) {
            fromQueue.emplace(rdb.RBData.get(), QStringLiteral("PostQueuedDeposit"), sent);
            if (!tagged || !fromQueue->begun())
                return false;
            const KVB::Removal removed = rdb.DepDelete({rowid});
            gone = removed == KVB::Removal::Gone;
            refused = removed == KVB::Removal::Failed && rdb.RBData->failedTicket() == 0;
            return removed == KVB::Removal::Done;
        };
        bool taken =
            take(m_sendsAhead && tagged ? DbConnection::Sent::Ahead : DbConnection::Sent::Waited);
        // Posted by another station since the list was read: the list is not the queue's.
        if (gone)
            return RowOutcome::Stale;
        if (rdb.RBData->failedTicket() != 0 && !runLost()) {
            // One sent ahead was refused, and nothing after it was run. A refused history row
            // is written again on its own, and the savepoint and deletion are made then; a
            // refused savepoint skips the deposit, as one waited for does.
            const bool historyRefused =
                m_sentHistory && rdb.RBData->failedTicket() == m_sentHistory->sentAs;
            fromQueue->notTaken();
            fromQueue.reset();
            bool again = false;
            if (!settleHistory(again))
                return RowOutcome::Stopped;
            taken = historyRefused && take(DbConnection::Sent::Waited);
        }
        m_sentHistory.reset();
        if (gone)
            return RowOutcome::Stale;
        if (!taken) {
            if (refused && !runLost())
                rdb.CheckError(QStringLiteral("DepDelete"), 1);
            return RowOutcome::Skipped;
        }
    }

    bool posted = true;
    if (bulk) {
        // Their own sums and the total, no status sum and no account.
        DepBulk(account, amount);
        grow(TotalDeposit, amount);
    } else {
        const std::optional<bool> result = postWithRetries(family, number, amount, row);
        if (!result)
            return RowOutcome::Left;
        posted = *result;
    }
    if (posted && fromQueue && !fromQueue->commit()) {
        rdb.CheckError(QStringLiteral("DepDelete"), 2);
        posted = false;
    }
    if (!posted) {
        // A skipped online payment would never be fetched again: it waits as a pending deposit,
        // unless the run lost its transaction and stops, leaving the payment to be fetched again.
        if (app.SIPdeposit && !runLost())
            rdb.AddMealRecord(QStringLiteral("D"), amount, account, name,
                              Money::clampedRead(Dtable->Cell(row, 4)), entryDate,
                              Money::clampedRead(Dtable->Cell(row, 5)), reference);
        return RowOutcome::Skipped;
    }
    // The report line: the account (a family by its number), name, amount and new balance.
    line[1] = bulk ? account : number;
    line[2] = name;
    line[3] = amount;
    line[4] = bulk ? QString() : family ? app.FamBalance : app.Balance;
    if (!bulk)
        addStatusPending(Money::toCents(amount),
                         family ? QStringLiteral("F") : QStringLiteral("S"));
    if (m_kind.final && Money::readNumber(line[1]) > 0 &&
        postHistory({line[1], line[2], line[3], entryDate, line[4], reference}, m_sendsAhead) == 0)
        return RowOutcome::Stopped;
    return RowOutcome::Posted;
}

qint64 DepositReport::postHistory(const HistoryRow& row, bool ahead)
{
    // Written just after the deposit onto an account the run read in its own transaction,
    // which holds the posting lock: only the engine can refuse the row, and the next
    // statement waited for says so.
    if (ahead && store().AddMealDepositHistoryRecord(
                     row.id, row.name, QStringLiteral("D"), row.amount, row.balance, ReportDate,
                     row.entryDate, row.reference, 0, QString(), DbConnection::Sent::Ahead) == 1) {
        m_sentHistory = row;
        m_sentHistory->sentAs = store().RBData->lastSent();
        return 1;
    }
    return PostHistory(row.id, row.name, QStringLiteral("D"), row.amount, row.entryDate,
                       row.balance, ReportDate, row.reference, 0);
}

bool DepositReport::settleHistory(bool& again)
{
    again = false;
    const std::optional<HistoryRow> sent = std::exchange(m_sentHistory, std::nullopt);
    // A lost server undid the run: the run stops as the row waited for would have stopped it.
    const DbConnection::Ticket failed = store().RBData->failedTicket();
    if (!sent || failed == 0 || runLost())
        return true;
    again = true;
    // Refused after it, the statement sent ahead with it found the row written.
    return failed != sent->sentAs || postHistory(*sent, false) != 0;
}

// ---- History and summary rows ---------------------------------------------------------------

qint64 DepositReport::PostHistory(const QString& ID, const QString& name, const QString& /*kind*/,
                                  const QString& amount, const QString& entryDate,
                                  const QString& balance, const QString& /*reportDate*/,
                                  const QString& alaCarte, qint64 /*number*/)
{
    // Skipped as the office chose: not tried again.
    const QString row = ID + QLatin1Char('|') + entryDate + QLatin1Char('|') + amount;
    if (m_historyLeft.contains(row))
        return 1;
    if (store().AddMealDepositHistoryRecord(ID, name, QStringLiteral("D"), amount, balance,
                                            ReportDate, entryDate, alaCarte, 0, QString()) == 1)
        return 1;
    // Asked once the run is undone, and the run stops here. Refused as often as the run asks,
    // it stops as "Exit Post Process" does: a deposit is never posted without its history row
    // unless the user chose to skip it.
    if (!runLost())
        holdRetry(
            QStringLiteral("I'm having trouble posting the history for account # ") + ID,
            QStringLiteral("history ") + row, [this, row] { m_historyLeft.insert(row); }, false);
    rollBackRun();
    closeRun();
    return 0;
}

QStringList DepositReport::categorySums() const
{
    return {FreeAmt, ReducedAmt, R2Amt, Pay1Amt, Pay2Amt, Pay3Amt, AdultAmt, gcAmt, gaAmt, MilkAmt};
}

qint64 DepositReport::SaveDepositSummary()
{
    const QString blank = QStringLiteral(" ");
    const QString zero = QStringLiteral("0");
    const std::optional<QString> text = KVB::SummaryText(
        QStringList{QStringLiteral("D"), ReportDate.section(QLatin1Char(' '), 0, 0), blank, blank,
                    blank, blank} +
        categorySums() + QStringList{zero, TotalDeposit, zero, alaAmt, QString()});
    const QString record = text.value_or(QString());
    if (text && store().AddSummaryRecord(record) == 1) {
        m_mark = ReportRuns::markRun(record);
        return 1;
    }
    // Asked once the run is undone: Try Again runs it again. Left, or refused as often as the
    // run asks: the run never commits without its summary.
    if (!runLost())
        holdRetry(QStringLiteral("I'm having trouble saving the summary "),
                  QStringLiteral("summary"), {}, false);
    rollBackRun();
    return 0;
}

// ---- Sums -------------------------------------------------------------------------------------

QString* DepositReport::statusSum(const QString& kind)
{
    const class App& app = App();
    const QString& status = same(kind, "S") ? app.Status : app.FamStatus;
    const std::pair<const char*, QString*> sums[] = {
        {"F", &FreeAmt},  {"R", &ReducedAmt}, {"R2", &R2Amt}, {"P1", &Pay1Amt}, {"P2", &Pay2Amt},
        {"P3", &Pay3Amt}, {"A", &AdultAmt},   {"AG", &gaAmt}, {"CG", &gcAmt},
    };
    // The codes are ASCII: a status that reads as one in capitals is that one.
    for (const auto& [code, sum] : sums) {
        if (status.compare(QLatin1String(code), Qt::CaseInsensitive) == 0)
            return sum;
    }
    return nullptr;
}

void DepositReport::AddStatus(const QString& amount, const QString& kind)
{
    if (QString* sum = statusSum(kind))
        grow(*sum, amount);
    grow(TotalDeposit, amount);
}

void DepositReport::addStatusPending(Money::Cents amount, const QString& kind)
{
    const auto add = [this, amount](QString* sum) {
        for (auto& [held, cents] : m_pendingSums) {
            if (held == sum) {
                cents += amount;
                return;
            }
        }
        m_pendingSums.emplace_back(sum, amount);
    };
    if (QString* sum = statusSum(kind))
        add(sum);
    add(&TotalDeposit);
}

void DepositReport::settleSums()
{
    for (const auto& [sum, cents] : m_pendingSums)
        *sum = Money::plainText(Money::toCents(*sum) + cents);
    m_pendingSums.clear();
}

void DepositReport::DepBulk(const QString& ID, const QString& amount)
{
    class App& app = App();
    if (same(ID, "-1") || same(ID, "-5") || same(ID, "Milk")) {
        grow(MilkAmt, amount);
        app.Status.clear();
    } else if (same(ID, "-2")) {
        grow(gcAmt, amount);
        app.Status = QStringLiteral("GC");
    } else if (same(ID, "-3")) {
        grow(gaAmt, amount);
        app.Status = QStringLiteral("GA");
    } else if (same(ID, "-4")) {
        grow(alaAmt, amount);
        app.Status.clear();
    }
}
