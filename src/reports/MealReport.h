#pragma once

// The meal report window: one report run of one meal kind (lunch, breakfast or snack), as a
// final run, a trial run, a rebuild or the display of a report-run backup. It lists the
// pending entries of its kind and station, takes the bulk counts typed for the run, and holds
// everything the run counts and totals; a run closes it, so the next report starts empty.
//
// There is at most one. The launcher, the menus and the Report Backup Manager make it through
// WorkWindows after setting App.Which and the opening flags; it reads them once, as it is
// made, and keeps that report for its whole life.

#include "common/Money.h"
#include "reports/ReportRuns.h"
#include "store/DbConnection.h"
#include "ui_MealReport.h"

#include <QHash>
#include <QSet>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QMenuBar;
namespace MealPrintout {
struct MasterPage;
}

class MealReport : public QWidget, public Ui::MealReportForm {
    Q_OBJECT
public:
    // Made for the report in App.Which and the opening flags; opened at once.
    MealReport();
    ~MealReport() override;

    // ---- Run state (money and most counts are number text; empty counts as 0) ---------------
    QString reportType; // "Lunch", "BreakFast" or "Snack"
    QString MilkAmount, GuestChildAmount, GuestAdultAmount, AlaReduced;
    qint64 CountMealDup = 0;
    QString FreeQty, FreeAmt, ReducedQty, ReducedAmt, Pay1Qty, Pay1Amt, Pay2Qty, Pay2Amt, Pay3Qty,
        Pay3Amt, AdultQty, AdultAmt, GCQty, GCAmt, GAQty, GAAmt, MilkAmt, MilkQty, AlaAmt, AlaQty,
        TrayQty, TrayMilkQty, TrayMilkAmt, AlaFree, AlaPay1, AlaPay2, AlaPay3, AlaAdult, AlaGC,
        AlaGA, AlaCarteAmount, TrayAmt, EnrolledFree, EnrolledReduced;
    qint64 ChargedAccounts = 0;
    QString ChargedAmount;
    // Items sold per letter: 0 is A, 25 is Z; 26 and 27 take the two codes after Z.
    std::array<qint64, 28> AlaCount{};
    QString EnrolledP1, EnrolledP2, EnrolledP3, EnrolledAdult, EnrolledGA, EnrolledGC;
    qint64 countMilkDup = 0;
    QString AlaBulkQty, MilkBulkQty, WorkersQty;
    QString Trans; // the kind letter of the listed entries: "L", "B" or "S"
    // Meal entries by status row (F 1 ... AG 9, any other 0) and track column (1-6, other 0),
    // and what they were charged, in cents.
    std::array<std::array<qint64, 7>, 11> accuCount{};
    std::array<std::array<Money::Cents, 7>, 11> accuCharged{};
    // The accounts met in this run's meals and milks: row 0 stays empty, rows 1 on hold the
    // account and its further meals (column 1) and milks (column 2). They grow with the run.
    using DupRow = std::array<QString, 3>;
    std::vector<DupRow> dupmeal{DupRow{}};
    std::vector<DupRow> dupmilk{DupRow{}};
    QString DateShort, DateLong, DateTime;
    // The printed listing starts a page for each school (the district program type).
    bool PrintSpecial = false;
    QString AlaR2, R2Amt, R2Qty, EnrolledR2;
    // The list was rebuilt from a file of entries.
    bool Rebuild = false;

    // The 26 bulk item rows, A to Z.
    std::array<QLabel*, 26> titles{};
    std::array<QLineEdit*, 26> quantities{};
    std::array<QLabel*, 26> amounts{};

    // ---- What the window was made for (read once from App) -----------------------------------
    const QString& which() const { return m_which; }
    bool isTrial() const;
    bool isRebuild() const { return m_rebuild; }
    bool showsBackup() const { return m_loadingBackup; }
    const QString& backupPath() const { return m_backupPath; }
    // The sort choice of Refresh: 0 entry order, 1 school and name, 2 school and ID.
    qint64 sortChoice() const { return m_sortChoice; }

    // ---- Handlers ----------------------------------------------------------------------------
    // MT, GC and GA lost the focus.
    void MT_LostFocus();
    // The quantity field of an item (0 for A ... 25 for Z) lost the focus: aQty_LostFocus ...
    // Zqty_LostFocus.
    void Qty_LostFocus(int item);
    void ContinueMealReport_Action();
    bool cTable_SortColumn(int column);
    void cTable_Open();
    void cTable_DoubleClick();
    void Refresh_Action(qint64 choice);
    void Refresh_Open();
    void btnRebuildMeal_Action();
    // Adds the entries of a meal backup file's lines (its header first) to the list, as the
    // rebuild does once the file is read.
    void RebuildFrom(const QList<QStringList>& lines);
    void Expand_Action();

    // ---- Window events -------------------------------------------------------------------------
    void Event_Close();
    void Event_Open();

    // ---- Methods -------------------------------------------------------------------------------
    void LoadMealReport();
    void SumBulk();
    void EstablishReportType();
    // Fills the list from the pending entries (or the backup); false when they could not be
    // read.
    bool LoadList();
    // True when the account had a row already (its column of the code counts one more);
    // otherwise the account gets a new row.
    bool CheckMealDup(const QString& id, const QString& code);
    bool CheckMilkDup(const QString& id, const QString& code);
    void GetTodaysDate();

    // ---- The run (meal_posting.cpp) ---------------------------------------------------------
    // The posting pass over the listed entries; its outcome is left in App.MealPostError.
    void PostMeal();
    // Adds one meal to the track counts of the status and track.
    void IncEaten(const QString& status, const QString& track);
    // The track column of the per-track tallies: 1 to 6, 0 for any other track.
    static size_t trackColumn(const QString& track);
    // The school's label of a status code; empty for codes without one.
    QString StatusCode(const QString& code) const;
    // The bulk money booked as pending deposits of the accounts -1 to -4; false when an
    // insert failed.
    bool depositBulk();
    void GetEnrolled();
    void ReadAlaCarte();
    void AlaAdd(const QString& items);
    // The overall and track summary rows of a final run.
    void SaveMealSummary();
    // One history row with the retry dialog: 0 when the user left the run, else 1.
    qint64 PostHistory(const QString& ID, const QString& name, const QString& kind,
                       const QString& amount, const QString& balance, const QString& date,
                       const QString& mealDate, const QString& alaCarte, qint64 number,
                       const QString& eligibility);

    // ---- The run's files (meal_outputs.cpp) and printout (meal_printout.cpp) ----------------
    // The report-run backup of the list; false when it could not be written (the user has
    // been told; the run must end and the program quits).
    bool BackupMeal();
    // Takes the last meal report file of a run of n entries, as the run's values stand; it is
    // written by writeSavedReport once the run is posted (or, a trial, over), so no file
    // stands for a run that was undone.
    void SaveMeal(qint64 n);
    void writeSavedReport();
    // Takes the master page of a run of n entries (its tray and total counts are the page's
    // own sums); the page and the entry listing are printed once the run has let the posting
    // lock go.
    void doMealReport(qint64 n);
    // The master page taken by doMealReport, until it is printed; nullptr when none waits.
    const MealPrintout::MasterPage* pageToPrint() const { return m_page.get(); }
    // The meal name that the price tables know: "Lunch", "Breakfast" or "Snack".
    QString mealName() const;
    void LoadFromBackup(const QString& path);
    void CheckMultiDays();

    // The widths text of cTable now in force.
    const QString& listWidths() const { return m_widths; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setListWidths(const QString& widths);
    // Whether every bulk count (workers, milk tickets, guests, items) is a whole number of 0
    // or more (empty counts as 0); otherwise it names the first that is not, puts the
    // keyboard in it and answers false.
    bool bulkCountsWhole();
    // Deletes the pending entry of a list row from the store; false when the store failed.
    bool deletePending(qint64 row);

    // How one entry of the pass ended.
    enum class EntryEnd { Next, Left };
    struct Accounts;
    EntryEnd postEntry(qint64 row, qint64& history, Accounts& accounts);
    // An entry's writes: the student's charge, its history row, and the family's charge and
    // history row when the family pays; sent ahead, or one statement at a time as a failure
    // among them is met (Continue or Abort Report, the history's retries). The first `made`
    // of them were made already.
    struct EntryCharge;
    EntryEnd chargeEntry(const EntryCharge& charge, DbConnection::Sent sent, int made = 0);
    // Answered with the statement just waited for: the writes of the entry before, sent ahead.
    // The server ran them in order up to one the engine refused, and nothing after it: the run
    // goes on from the refused one, one statement at a time, as a run that waits for each
    // statement meets it; `again` then says that the statement waited for was not run.
    EntryEnd settleCharge(bool& again);
    // The entry's line shows the balance of the account that pays; the pass counts it.
    void showBalance(qint64 row, bool found, bool family);
    // Makes the account of a row App's current student, as the single load does (ID empty
    // when there is none).
    void loadAccount(const QString& id);
    // The tallies of the branches: meal, milk and a la carte; each sets the charge and the
    // history kind letter.
    void mealEntry(qint64 row, const QString& own);
    void milkEntry(qint64 row, const QString& own);
    void alaEntry(qint64 row, const QString& own);
    void completeRun(qint64 n);
    // Ends a run that gave up before or inside the pass: rolled back, outcome 1, no printout.
    // The message is left out when the connection was lost: the run's end says that.
    void giveUp(const QString& message);
    // Whether the connection to the database server was lost during the run; once it was,
    // the server has undone the run, and the run stops and says so once, at its end.
    bool runLost();
    // Rolls the run's transaction back, once, also when the server already did.
    void rollBackRun();
    // The end of every run that held the lock: outcome, lock, printout, window.
    void endRun();
    void printPending();
    bool checkDup(std::vector<DupRow>& table, QHash<QString, qint64>& index, qint64& count,
                  const QString& id, const QString& code);

    // ---- What the run would ask: held until its transaction is over (ReportRuns) --------
    // The run as CONTINUE starts it; run again once the questions it held are answered.
    void runOnce();
    // Holds the question of a charge the store refused ("Continue" or "Abort Report"), by its
    // entry's row and whose charge it is: asked once the run is undone, unless the office
    // chose Continue for it already (then the charge is left unmade, as Continue leaves it,
    // and false: nothing is held).
    bool holdCharge(qint64 row, const QString& whose);
    std::vector<ReportRuns::HeldQuestion> m_held;
    QSet<QString> m_uncharged;            // the charges the office chose to leave unmade
    QSet<QString> m_historyLeft;          // accounts whose history row the office skipped
    QHash<QString, int> m_historyTries;   // how often an account's history row was refused
    std::optional<bool> m_rebuiltSummary; // whether a rebuilt report posts its summary
    bool m_listBackedUp = false;          // the run's list backup is written once a CONTINUE
    // What the run says while its transaction is open waits until the transaction is over.
    std::optional<Prompt::HeldMessages> m_heldMessages;
    void sayHeld();
    // The run's figures as CONTINUE found them: a run again starts from them.
    struct RunValues {
        std::vector<QString> texts;
        qint64 chargedAccounts = 0, countMealDup = 0, countMilkDup = 0;
        std::array<qint64, 28> alaCount{};
        std::array<std::array<qint64, 7>, 11> accuCount{};
        std::array<std::array<Money::Cents, 7>, 11> accuCharged{};
        std::vector<DupRow> dupmeal, dupmilk;
        bool rebuild = false;
    };
    RunValues runValues() const;
    void restore(const RunValues& values);

    // Run state that lives only while CONTINUE runs.
    // The listed entries' cells, read from the list once when the run starts.
    std::vector<QStringList> m_entries;
    const QString& entry(qint64 row, int column) const;
    QString m_charge, m_kind;
    QHash<QString, qint64> m_mealIndex, m_milkIndex;
    bool m_left = false;    // the pass was given up (rolled back already)
    bool m_aborted = false; // Abort Report: the store rolled back and freed the lock
    // The entries could not be read when the window opened: it closes at once, posting
    // nothing.
    bool m_unread = false;
    ReportRuns::RunLoss m_loss;
    ReportRuns::StoredMark m_mark;
    qint64 m_printEntries = -1;
    std::shared_ptr<const MealPrintout::MasterPage> m_page;
    // The last meal report file taken by SaveMeal, until it is written; no path when none.
    struct SavedReport {
        QString path;
        QStringList lines;
        QByteArray bytes; // once written: the file's bytes, which the printout adds to
    };
    SavedReport m_savedReport;
    // The last meal report file once written, until the printout adds when it was printed.
    SavedReport m_writtenReport;
    QStringList m_unknownCodes;
    // The summary row's tallies (its counts, its à la carte, then the dollars its meals were
    // charged by category), and what entries posted before this run added to them: a reload
    // or rebuild writes a summary only of the entries it posts.
    static constexpr size_t kSummaryCounts = 13;
    static constexpr size_t kSummaryCharges = 10; // the nine statuses and milk
    static constexpr size_t kSummaryTallies = kSummaryCounts + kSummaryCharges;
    std::array<QString*, kSummaryTallies> summaryTallies();
    // A tally of the report while the pass runs, as a number (a count, or cents for money):
    // written into its text once the pass is over, as the text's own sum of every entry's
    // count or charge would have made it.
    struct Tally {
        QString* text = nullptr;
        bool money = false;
        qint64 sum = 0;
        bool added = false; // a text never added to stays as it is, empty included
        void add(qint64 amount)
        {
            sum += amount;
            added = true;
        }
        // The tally as its text reads in cents (a count is whole: a hundred cents a count).
        Money::Cents cents() const { return money ? sum : sum * 100; }
        void write();
    };
    struct PassTallies {
        // By status, in the order of the status rows: F, R, R2, P1, P2, P3, A, CG, AG.
        std::array<Tally, 9> counts, amounts, alaCarte;
        Tally milkQty, alaQty, trayQty, trayMilkQty, milkAmt, alaAmt, trayAmt, trayMilkAmt,
            charged;
    };
    PassTallies m_tallies;
    static constexpr size_t kTallies = 3 * 9 + 9;
    // The pass's tallies set to nothing added, each on its text; and written into the texts.
    void startTallies();
    void writeTallies();
    std::array<Tally*, kTallies> allTallies();
    // The pass's tallies of summaryTallies(), in its order.
    std::array<const Tally*, kSummaryTallies> m_summaryPass{};
    Money::Cents m_chargeCents = 0; // m_charge as cents
    std::array<Money::Cents, kSummaryTallies> m_passed{};
    std::array<std::array<qint64, 7>, 11> m_passedEaten{};
    std::array<std::array<Money::Cents, 7>, 11> m_passedCharged{};
    qint64 m_newlyPosted = 0;
    struct EntryCharge {
        qint64 row = 0;
        bool found = false;
        QString id; // as the list has it
        bool family = false;
        QString storedBalance, storedFamily;
        QString eligibility, mealDate, items;
        qint64 history = 0;
        // What the writes read, and what the pass had counted before them, for a replay.
        QString kind, charge;
        Money::Cents chargeCents = 0;
        std::vector<QString> account;
        Tally charged;
        qint64 chargedAccounts = 0;
        qint64 newlyPosted = 0;
        // The tickets of the writes sent ahead, in the order made.
        std::vector<DbConnection::Ticket> writes;
    };
    // On the server, a final run sends each entry's writes ahead of the next entry's look-up;
    // the entry whose writes have not been answered yet.
    bool m_sendsAhead = false;
    std::optional<EntryCharge> m_sentCharge;
    std::vector<DbConnection::Ticket> m_sentWrites; // while an entry's writes are sent ahead

    const QString m_which;
    const bool m_rebuild;
    const bool m_loadingBackup;
    const QString m_backupPath;
    qint64 m_sortChoice = 0;
    QString m_widths;
    QMenuBar* m_menuBar = nullptr;
};
