#pragma once

// The deposit report: the pending deposits of this station (or deposits imported from a file
// or from the online payment service), posted to their accounts in one PostDeposit
// transaction, or figured as a trial, then printed and saved. A run's state lives in the
// window, which closes when the run ends; each run starts on a fresh window.

#include "common/Money.h"
#include "reports/DepositFiles.h"
#include "reports/ReportRuns.h"
#include "ui_DepositReport.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class PageGraphics;
class QMenuBar;

class DepositReport : public QWidget, public Ui::DepositReportForm {
    Q_OBJECT
public:
    explicit DepositReport(QWidget* parent = nullptr);

    // ---- The run's sums (plain decimal texts; empty until something is added) ------------
    QString gcAmt, gaAmt, MilkAmt, alaAmt, TotalDeposit, FreeAmt, ReducedAmt, Pay1Amt, Pay2Amt,
        Pay3Amt, AdultAmt;
    qint64 Whichrow = 0, Whichcol = 0;
    QString R2Amt;
    // The run's date and time: the date chosen in CalendarDate1 and the time it started.
    QString ReportDate;
    // The time up to which the online payment service was asked for the listed payments.
    QString SIPCutOff;

    // ---- Handlers ---------------------------------------------------------------------------
    void Continue1_Action();
    bool Dtable_SortColumn(int column);
    void Dtable_CellAction(int row, int column);
    void Dtable_Open();
    void Dtable_DoubleClick(int row);
    void BtnImportDeposit_Action();
    void Event_Open();
    void Event_Close();

    // ---- Operations -------------------------------------------------------------------------
    void DoDeposit();
    // Fills the list from the pending deposits; false when they could not be read.
    bool LoadDepList();
    void DepBulk(const QString& ID, const QString& amount);
    void DoDepositReport(qint64 n);
    // The printed report on a page: the summary page (twice with Master2Pages) and the listing.
    void drawDepositReport(PageGraphics& g, qint64 n);
    void AddStatus(const QString& amount, const QString& kind);
    void AddStatus1(const QString& amount, const QString& kind) { AddStatus(amount, kind); }
    // Writes the last deposit report file of the run's n entries; again once it is printed,
    // with the moment its listing was headed with.
    void SaveDepositReport(qint64 n);
    qint64 SaveDepositSummary();
    // The deposit sums of the statuses F, R, R2, P1, P2, P3, A, CG, AG, then of the milk: in
    // the order both the summary row and the saved report file keep them.
    QStringList categorySums() const;
    void SaveTrialDepositChanges() {}
    qint64 PostHistory(const QString& ID, const QString& name, const QString& kind,
                       const QString& amount, const QString& entryDate, const QString& balance,
                       const QString& reportDate, const QString& alaCarte, qint64 number);
    void BackupDeposit();
    QString checkDupID(const QString& ID);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    enum class RowOutcome { Posted, Skipped, Left, Stopped, Stale };
    // One listed deposit of the run: posted (with its report line), skipped, the run left at
    // the posting dialog, stopped by its history row, or found posted meanwhile by another
    // station (the list no longer matches the queue: nothing of the run may stand).
    RowOutcome postRow(qint64 row);
    // Posts one account deposit of the list's row; nullopt when the run stops there (the
    // connection was lost, or the run holds the retry question of a refused deposit).
    std::optional<bool> postWithRetries(bool family, const QString& account, const QString& amount,
                                        qint64 row);
    // Why an imported deposit may not post, or empty when it may.
    QString refusal(qint64 row, bool family, const QString& account);
    // Undoes the whole run now (the user left it at a history or summary row), once, also
    // when the server already did.
    void rollBackRun();
    void closeRun();
    // The end of a run that was posted, or a trial: the refused deposits, the last deposit
    // report file, the printout and the confirmation.
    void reportRun();
    // Writes the run's last deposit report file, once.
    void keepReport();
    // Whether the connection to the database server was lost during the run; once it was,
    // the server has undone the run, and the run stops and says so once, at its end.
    bool runLost();

    QMenuBar* m_menuBar = nullptr;
    QStringList m_refused;
    bool m_closed = false;
    // A deposit of the list was posted by another station since the list was read.
    bool m_stale = false;
    // ---- What the run would ask: held until its transaction is over (ReportRuns) --------
    // The run as CONTINUE starts it; run again once the questions it held are answered.
    void runOnce();
    std::vector<ReportRuns::HeldQuestion> m_held;
    QSet<qint64> m_skipped;      // the rows whose deposit the office chose to skip
    QSet<QString> m_historyLeft; // accounts whose history row the office skipped
    QHash<QString, int> m_tries; // how often each write was refused this CONTINUE
    bool m_backedUp = false;     // the run's list backup is written once a CONTINUE
    // Holds the retry question of a write the store refused, by what it wrote (`what`), and
    // stops the run there: Try Again runs the run again, Skip (where `skip` is given) runs it
    // again without the write, and Exit Post Process leaves it. The tenth refusal's Try Again
    // skips the write where `tenthSkips`, and otherwise leaves the run.
    void holdRetry(const QString& message, const QString& what, const std::function<void()>& skip,
                   bool tenthSkips);
    // What the run says while its transaction is open waits until the transaction is over.
    std::optional<Prompt::HeldMessages> m_heldMessages;
    void sayHeld();
    // The deposits could not be read when the window opened: it closes at once, posting
    // nothing.
    bool m_unread = false;
    // The entries of a run's report, waiting for the commit; -1 when none waits.
    qint64 m_reportEntries = -1;
    // DoDeposit went through to its end (the window is closed by the caller then).
    bool m_ranThrough = false;
    bool m_reportKept = false; // the run's file is written
    // The moment the printed listing was headed with; empty until it is printed.
    QString m_listed;
    // The bytes of the run's last deposit report file before how it was printed: made once,
    // the file is saved again once printed.
    QByteArray m_savedBytes;
    // The status sum an account's deposit grows (App.Status for "S", App.FamStatus else), if any.
    QString* statusSum(const QString& kind);
    // A run's rows add to the sums as cents, written to the sums' texts by settleSums: the
    // texts AddStatus would have made, without a text made and read back for every row.
    void addStatusPending(Money::Cents amount, const QString& kind);
    void settleSums();
    std::vector<std::pair<QString*, Money::Cents>> m_pendingSums;
    // The printed title: "DEPOSIT REPORT", or that of online payments.
    static QString reportTitle();
    // The run's summary page for n entries.
    DepositFiles::SummaryPage summaryPage(qint64 n) const;
    ReportRuns::RunLoss m_loss;
    ReportRuns::StoredMark m_mark;
    // A deposit's history row, as PostHistory writes it.
    struct HistoryRow {
        QString id, name, amount, entryDate, balance, reference;
        DbConnection::Ticket sentAs = 0; // sent ahead under this ticket
    };
    // Writes the row; sent ahead, it is answered with the next statement waited for, and the
    // row is kept until then.
    qint64 postHistory(const HistoryRow& row, bool ahead);
    // Answered with the statement just waited for: the history row of the deposit before, sent
    // ahead. The server did not run it, nor anything after it, when the engine refused it:
    // the row is then written again on its own, with the same Try Again box, and `again` says
    // that the statement waited for was not run (nor, when the history row was, one sent after
    // it). False when the run stopped there.
    bool settleHistory(bool& again);
    // On the server, a run over the queue sends each deposit's history row and the next
    // deposit's savepoint ahead of the deletion of that deposit's pending row, the last
    // deposit's history row ahead of a statement that only asks.
    bool m_sendsAhead = false;
    std::optional<HistoryRow> m_sentHistory;
    // The kind of run, taken once as the posting starts: each deposit asks it.
    struct RunKind {
        bool final = false;  // posts (a trial only figures)
        bool queue = false;  // each posted row leaves the queue
        bool import = false; // a deposit file's rows, checked against the history
    };
    RunKind m_kind;
};
