#pragma once

// The data store: the one object through which the program reaches its data. It holds the
// live connection (the SQLite data file or the database server), the connections of the
// upload file and the backup copy while they are built, and the preferences cache.
//
// Conventions of every operation: call ServerConnectCheck first; send values as bound
// parameters; a failed statement's outcome is made by failure(location, step), where it
// failed, and the operation says it once when it has ended (say); CheckError(location, step)
// does both at once, for a step the operation goes on after. A failure is said once however
// often it is asked about. Records pass through App's current-record properties.
//
// The implementation is split by what it works on: kvb_core.cpp (hooks, error report),
// kvb_connection.cpp (engines), kvb_schema.cpp (creation and upgrade), kvb_transactions.cpp
// (named transactions, lock, write test), and one file per area of data. The store shows no
// window and never ends the program: what it has to say goes through StoreNotices, and the
// members that fill a window's list, menu or label are defined in the display layer
// (common/kvb_*_shown.cpp), over the reads defined here.

#include "common/ListModel.h"
#include "common/Money.h"
#include "store/CellRows.h"
#include "store/DbConnection.h"
#include "store/NameIndex.h"
#include "store/Outcome.h"
#include "store/PrefsForm.h"
#include "store/SqlQuery.h"

#include <QImage>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

class QComboBox;
class QDateTime;
class QLabel;
class QMenu;
class TextLog;
class QTreeWidget;
class ListControl;
class App;
namespace IndexCheck {
struct Finding;
class Background;
} // namespace IndexCheck
class SortableListbox;
class TableBackupProgress;
class TextGrid;
struct ServerJoin;

class KVB {
public:
    KVB();
    ~KVB();
    KVB(const KVB&) = delete;
    KVB& operator=(const KVB&) = delete;

    // ---- Fields ---------------------------------------------------------------------------
    std::unique_ptr<DbConnection> RBData;
    // The preferences cache: key and value of every Prefs row, in the table's order.
    std::vector<std::pair<QString, QString>> PerfsLoad;
    std::unique_ptr<DbConnection> UD;
    std::unique_ptr<DbConnection> BD;

    // How a server connection is made; tests put a fake here.
    using ServerFactory = std::function<std::unique_ptr<ServerConnection>()>;
    static ServerFactory& serverFactory();

    // What became of one account's row: changed, not there, or a failed statement (shown).
    enum class RowChange { Changed, Missing, Failed };

    // ---- Core (hooks and the error report) ------------------------------------------------
    bool _Untitled2_Action() { return true; }
    void ServerConnectCheck() {}
    void CheckForRdbData() {}
    void opendatardb() {}
    void setport(qint64 port);
    void RDB();
    void CheckError(const QString& location, qint64 step);
    bool CheckError1(const QString& location, qint64 step);
    bool CheckDatabaseError(const QString& location);
    QString SaveDate();
    // Runs `writes` (true when they were done, their own failures reported) as one
    // operation: in a transaction of its own unless the caller holds one open, which then takes
    // them back whole on a failure. A transaction that could not be begun or committed is
    // reported at (location, step). What the writes told is said once their transaction ended.
    bool writeAsOne(const QString& location, qint64 step, const std::function<bool()>& writes);
    // The same, a transaction that could not be begun or committed said by `sayFailure`.
    bool writeAsOne(const std::function<void()>& sayFailure, const std::function<bool()>& writes);
    // The four-line report of a failed statement on any connection.
    static QString errorReport(const DbConnection& connection, const QString& location,
                               qint64 step);

    // ---- One outcome per operation ----------------------------------------------------------
    // The outcome of the statement that just failed, its report naming `location` and `step`;
    // asked again of the same failure, the outcome first made for it. Nothing is shown.
    Outcome failure(const QString& location, qint64 step);
    // Says an operation's outcome once, after the operation ended: nothing when it was done,
    // a lost connection and a full disk in their own words, any other failure as `notDone`
    // (the operation's plain words) and then the engine's. A failure already said, or kept
    // for a window, is not said again.
    void say(const Outcome& outcome, const QString& notDone = QString());
    // While one lives, what the store would say of a failure is kept for the window, which
    // says it once in its own words with the engine's after them (take); one it did not take
    // is said when the last ends.
    class OutcomeSaidByWindow {
    public:
        explicit OutcomeSaidByWindow(KVB& store);
        ~OutcomeSaidByWindow();
        OutcomeSaidByWindow(const OutcomeSaidByWindow&) = delete;
        OutcomeSaidByWindow& operator=(const OutcomeSaidByWindow&) = delete;
        // The first failure kept (done when none was); the window says it from now, with say.
        Outcome take();
        // Says the outcome once (as KVB::say) in the window's words, or keeps it for a window
        // further up the stack that says it itself.
        void say(const Outcome& outcome, const QString& notDone = QString());
        // The window's work was not done: `notDone` with the engine's words of the failure
        // kept (or of `outcome`, when it failed), or alone when no statement failed.
        void sayNotDone(const QString& notDone, const Outcome& outcome = Outcome::success());

    private:
        KVB& m_store;
    };

    // ---- A lost server connection -----------------------------------------------------------
    // A station whose server stops or restarts goes on: the failed operation is reported and
    // the user tries again. These tell a lost connection from a failed statement and say it.
    // Whether the store's connection is to the database server rather than a data file.
    bool onServer() const;
    // Whether the last statement failed because the database server could not be reached.
    bool connectionLost() const { return RBData && RBData->connectionLost(); }
    // What happened and what to check, in words an office user understands.
    static QString lostConnectionText(DbConnection::Lost lost);
    // A window's whole message for what it could not store when the connection was lost:
    // "<subject> was not <done>. " (or "may or may not have been <done>. "), `then`, and
    // lostConnectionText.
    static QString notStoredText(DbConnection::Lost lost, const QString& subject,
                                 const QString& done, const QString& then);
    // Shows lostConnectionText followed by `report` (may be empty), at most once for the
    // user's action in hand, and not while a window says it in its own words; the rest of the
    // action then fails at once rather than wait for the server again.
    void sayConnectionLost(const QString& report = QString());
    // When the last statement failed because the connection was lost, says so as above and
    // answers true: the caller's own message for a failed statement would say nothing true.
    bool sayIfLost();
    // A window that does not open because what it lists could not be read over a lost
    // connection: "<window> was not opened: <what> could not be read (<why>)." and
    // lostConnectionText, then the routine that failed.
    // It counts as the action's one word on the loss.
    void sayNotOpened(const QString& window, const QString& what, const QString& routine);
    // While one lives, a lost connection is left for the window to say: it knows what was and
    // was not saved.
    class LossSaidByWindow {
    public:
        explicit LossSaidByWindow(KVB& store) : m_store(store) { ++m_store.m_lossSaidByWindow; }
        ~LossSaidByWindow() { --m_store.m_lossSaidByWindow; }
        LossSaidByWindow(const LossSaidByWindow&) = delete;
        LossSaidByWindow& operator=(const LossSaidByWindow&) = delete;

    private:
        KVB& m_store;
    };

    // ---- A full disk ------------------------------------------------------------------------
    // Whether the last statement failed because the disk that holds the database is full.
    bool diskFull() const;
    // "the disk that holds the database is full", naming the server's disk in multi-user mode.
    static QString fullDiskSubject();
    // "make room on that disk (...), then <then>."
    static QString makeRoomText(const QString& then);
    // While one lives, a full disk's failure report is kept for the window, which says it once
    // with what became of its work (take); one it did not take is shown when the last ends.
    // A run keeps only a failure after which the engine ended its transaction: the run says
    // that itself, and any other failure is shown at once, before the run asks what to do.
    class DiskFullSaidByWindow {
    public:
        enum class Keep { Every, EndingRun };
        explicit DiskFullSaidByWindow(KVB& store, Keep keep = Keep::Every);
        ~DiskFullSaidByWindow();
        DiskFullSaidByWindow(const DiskFullSaidByWindow&) = delete;
        DiskFullSaidByWindow& operator=(const DiskFullSaidByWindow&) = delete;
        // The first kept report (the failed statement's text); the window says it from now.
        std::optional<QString> take() { return takeFrom(m_store); }
        // The same, for a window whose guard is further up the stack.
        static std::optional<QString> takeFrom(KVB& store);

    private:
        KVB& m_store;
    };

    // ---- Connection -----------------------------------------------------------------------
    bool ServerStartup();
    // The whole check of the single-user data file's structure, every index against its
    // table, on a connection of its own that only reads: in the background once the program
    // has started, and before a backup or the year-end clearing (`work` names it) waiting for
    // it. An index found damaged is rebuilt from its sound table after a copy of the file is
    // set aside, and the office is told. False when the work must not go on: a table itself is
    // damaged, or an index could not be rebuilt (the office is told).
    // `wholeFile`: the start's quick check of the file stopped at its bound, and the file's
    // structure as a whole (its free pages among it) is checked after its tables.
    void startStructureCheck(bool wholeFile = false);
    // The students' names read and ordered on a thread of their own after start (the single-
    // user data file only), so that the first list of every student finds them made.
    void prepareStudentNames();
    bool structureSoundFor(const QString& work);
    void OpenNewData();
    void CloseNewData();
    void VAC();
    void sethost(const QString& host);
    bool CheckForData();
    void CreateCode();
    QString GetCode();
    void WriteCode(const QString& code);

    // ---- Schema: creation and in-place upgrade ----------------------------------------------
    // Mode "CREATE", "BACKUP" (into `backupFile`, the name the user chose; none when empty)
    // or "UPLOAD"; the new file's path, or empty when none was made.
    QString CreateDataFile(const QString& mode, const QString& backupFile = {});
    void CheckDataUpdate();
    // Brings the open database up to the tables, columns and indexes this version uses, once,
    // in a transaction that holds the write lock (stations started together each find it
    // done). Whole: nothing was missing, or it is made now; NotReached: the server was lost or
    // another writer held the lock for longer than the station waits; Failed: the database
    // refused it (the connection's error says why). Nothing is shown. Until they are whole,
    // every transaction of the program's writes tries again first (waiting a while for a
    // writer that holds the lock) and begins only once they are: nothing is written to tables
    // short of what the writes expect.
    enum class Upgrade { Whole, NotReached, Failed };
    Upgrade UpdateTables();
    bool CheckFields(const QString& name, RecordSet* list);
    bool CheckTables(const QString& name, RecordSet* list) { return CheckFields(name, list); }

    // ---- Named transactions, posting lock, write test ---------------------------------------
    // How a posting run's transaction ended: committed or not, and whether the connection to
    // the database server was lost at its end (Unknown: the commit was sent and never
    // answered, so the run may be stored).
    struct SectionResult {
        bool committed = false;
        DbConnection::Lost lost = DbConnection::Lost::No;
        // The run's lock could not be let go for the same full disk, and the failure text
        // said so.
        bool lockSaid = false;
    };
    // What a run does once its transaction is over and before any message is shown: it lets
    // go of what it holds (the posting lock) and keeps its report, so no station waits on it
    // and nothing of it is lost while the message waits for OK.
    using SectionEnded = std::function<void(const SectionResult&)>;
    // The End calls commit the run; a commit the engine refused is rolled back unless the
    // engine ended the transaction itself. Then `ended` runs, and the success text, or the
    // failure text followed by what happened, is shown. A lost connection is not shown: the
    // run's window knows what became of the run.
    void SectionBeginPostMeal();
    SectionResult SectionEndPostMeal(const SectionEnded& ended = {});
    void SectionRollBackPostMeal();
    void SectionBeginPostDeposit();
    SectionResult SectionEndPostDeposit(const SectionEnded& ended = {});
    void SectionRollBackPostDeposit();
    // What a run known to be undone says first, in place of the End calls' failure text
    // (which says it may not have been posted): "The Meal Report was not posted." or the
    // deposit report's.
    static QString runNotPostedText(bool meal);
    // What happened, said after the failure text, to a run whose transaction the engine ended
    // itself after a failed statement of the run (its code and message): the run stopped there
    // and nothing of it was stored, and what to check before running it again.
    static QString endedRunText(qint64 code, const QString& message);
    void SectionEnd();
    bool LockCheck();
    bool LockSet();
    bool LockReset();
    // What happened and what to do when the lock could not be taken for a full disk (the
    // engine's message kept by DiskFullSaidByWindow), by what the lock row holds now; empty
    // without one.
    QString lockNotTakenText(const std::optional<QString>& fullDisk);
    // The same for a lock a run could not let go (the engine's message `fullDisk`).
    QString lockLeftText(const QString& fullDisk);
    // After LockSet or LockReset failed, which say nothing but a full disk: the database's own
    // words for the caller to give after its plain ones (empty for a full disk or none).
    QString lockFailureWords() const;
    // The start-up write test, in one transaction of its own; nothing is shown. A failure's
    // words from the database go to `why` when given.
    bool CheckWriteData(QString* why = nullptr);

    // ---- Meal and deposit posting: pending entries, history rows, posting to accounts ---------
    // Pending rows of Meal are named by their rowid: the report loaders put it in each list
    // row's tag, and posting and single deletions remove exactly those rows.

    // A kind letter with this station's number ("L3"), or the letter alone at station 0.
    static QString KindCode(const QString& kind);
    // The text as a LIKE prefix ("%", "_" and "\" escaped, "%" appended); use it with
    // ESCAPE '\' so typed text matches only itself.
    static QString LikePrefix(const QString& text);

    // Row tags (rowids) of every row of a list filled by a report loader.
    static std::vector<qint64> ListedRowIds(const ListControl& list);

    // Pending entries (kvb_posting.cpp). The writers answer whether the row is stored.
    // With `rowid`, the row's rowid is put there when it is stored.
    // A row given its own key (NewEntryKey) is written with an insert that does nothing when a
    // row of that key is there already, or was and has left the queue (posted): an entry or a
    // deposit whose answer was lost is simply written again with its key, and is stored once
    // whatever became of the first write. Posted meanwhile, its rowid is 0.
    // Sent ahead (DbConnection::send, with no rowid asked for), the row goes with the next
    // statement waited for, which reports its failure; the writer then answers true.
    bool AddMealRecord(const QString& kind, const QString& amount, const QString& ID,
                       const QString& name, qint64 mealTrans, const QString& date, qint64 number,
                       const QString& alaCarte, qint64* rowid = nullptr,
                       const QString& key = QString(),
                       DbConnection::Sent sent = DbConnection::Sent::Waited);
    // A key no other pending row of any station has.
    static QString NewEntryKey();
    // What became of a row whose key is kept but which has left the queue: a report posted
    // it, or the office deleted it (a Clear, a row taken back, its account deleted) before any
    // report did. Unknown for keys kept before the difference was recorded, and when the read
    // fails.
    enum class LeftQueue { Posted, Deleted, Unknown };
    LeftQueue HowEntryLeft(const QString& key);
    // Dated with the SQL date-time text given, or else now: every pending row carries its
    // moment in the one form.
    bool DepBulk(const QString& ID, const QString& amount, const QString& name,
                 const QString& date = QString(), const QString& key = QString(),
                 DbConnection::Sent sent = DbConnection::Sent::Waited);
    void CountMealType();
    // The same counts read without a word: false (the last counts kept) when they cannot be.
    bool ReadMealCounts();
    void CountMealAdd(const QString& code);
    // The pending rows of a kind (of this station), or of every kind and station; false when
    // the delete failed (reported) and nothing was removed.
    bool MealDelete(const QString& kind);
    bool MealDeleteAll();
    // True when the pending entry was deleted; false when the table kept it (nothing matched
    // or the delete failed, reported).
    bool DeleteMealItem(const QString& kind, const QString& ID, const QString& date, qint64 number,
                        const QString& amount);
    // Take the listed pending rows (entries of the station's kind, or its deposits) out of the
    // queue, all or none. Gone: one of them is not there any more (another station posted it),
    // and nothing was taken; Failed: a statement failed (the connection holds why;
    // failedSent() names one sent ahead of it). Nothing is shown.
    enum class Removal { Done, Gone, Failed };
    Removal MealDeletePost(const QString& kind, const std::vector<qint64>& rowids);
    Removal DepDelete(const std::vector<qint64>& rowids);
    bool DeleteDepositItem(const QString& kind, qint64 rowid);
    // The pending rows of an account ("F12" for a family) at every station; -1 when they
    // could not be counted (reported).
    qint64 PendingCount(const QString& accountID);

    // Pending sums and register lists. Sums are signed: deposits add, charges subtract.
    Money::Cents MealsInWaiting(const QString& ID);
    Money::Cents MealsInWaitingFamily(const QString& list);
    // The pending sum of one account, or of the family in App (its own rows and those of its
    // members as its Students list gives them), as one query, so that the register can read
    // it in the exchange that stores its entry.
    struct PendingRead {
        QString sql;
        QVariantList params;
        QStringList members; // a family's, as listed (a member listed twice counts twice)
        QString id;          // the account's, or the family's ("F12")
        bool family = false;
    };
    static PendingRead PendingFor(const QString& ID);
    static PendingRead PendingForFamily(const QString& familyID, const QString& list);
    // The sum the query's rows give.
    static Money::Cents PendingFrom(const PendingRead& read, RecordSet& rows);
    // A list row as the store reads it: its cells from the first column on, and its tag.
    struct ListRow {
        QStringList cells;
        std::optional<QVariant> tag;
    };
    // The register's list of the station's pending entries of a kind, in the order they
    // happened; nullopt when they could not be read (said) or the data is not open.
    std::optional<std::vector<ListRow>> LunchRows(const QString& kind);
    // The windows' lists of these reads are filled in the display layer
    // (common/kvb_posting_shown.cpp).
    bool GetLunchData(const QString& kind, ListControl& list);
    void DisplayLRM(const QString& query, const QVariantList& params, ListControl& list);
    // The same for the students a type-ahead key finds, straight from the names kept in
    // memory.
    void DisplayLRM(const NameIndex::Search& search, ListControl& list);

    // The station's pending rows of a kind in the report list's columns, in the order that
    // PendingOrder gives (none for an empty order); nullopt when they could not be read.
    static QString PendingOrder(qint64 order);
    std::optional<ListModel::Rows> PendingList(const QString& kind, const QString& order,
                                               bool mealReport, const QString& name);
    // Report list loaders: false when the pending rows could not be read.
    bool MealLoadReport(const QString& kind, qint64 order, ListControl& list);
    bool DepLoadReport(ListControl& list);
    bool DepLoadDep(ListControl& list);

    // Register account lookup and the day counter (kvb_accountposting.cpp). Answers the day's
    // count of the meal, -1 for no such (or a closed) account, kNotReached when the database
    // server could not be reached or another writer held the data up for longer than the
    // station waits (nothing loaded or counted), kLookupFailed when the look-up failed
    // otherwise (the connection's error says how; nothing is shown). The counter's write
    // sent ahead goes with the next statement waited for (the entry the register stores
    // next), which reports its failure (DbConnection::failedSent).
    static constexpr qint64 kNotReached = -2;
    static constexpr qint64 kLookupFailed = -3;
    // Sent Ahead, the counter is kept for the entry's transaction: sendCounter() sends it
    // there (its ticket; 0 when none is kept).
    qint64 GetSingleLunch(const QString& ID,
                          DbConnection::Sent counter = DbConnection::Sent::Waited);
    DbConnection::Ticket sendCounter();
    qint64 CheckDup(const QString& id);

    // Posting to accounts. A charge that cannot be made is Refused, and chargeRefusal() says
    // why in the words the run asks Continue or Abort Report with; nothing is asked here,
    // inside the run's transaction. One lost with the connection to the server (or with the
    // run's transaction, which the engine ended) is Skipped: the caller finds the loss.
    // Sent Ahead (a run's charge to an account it has just read in its own transaction, which
    // only the engine failing can keep from changing that one row), a charge goes as send()
    // sends it and answers Posted: the next statement waited for reports its failure.
    enum class PostResult { Posted, Skipped, Refused };
    struct ChargeRefusal {
        QString message;     // what failed
        QString explanation; // the choice the office has
    };
    const ChargeRefusal& chargeRefusal() const { return m_chargeRefusal; }
    PostResult PostStudentMeal(const QString& ID,
                               DbConnection::Sent sent = DbConnection::Sent::Waited);
    // A charge onto a balance beyond any amount of money is not made; `words` say which. It
    // is Refused as a charge that failed is.
    PostResult RefuseCharge(const QString& words);
    PostResult PostFamilyMeal(const QString& FamilyID,
                              DbConnection::Sent sent = DbConnection::Sent::Waited);
    // A deposit answers 1 when posted (or figured, in a trial), 0 when nothing of it is in
    // the table, and kRefused when the account's figure is beyond any amount of money (said).
    static constexpr qint64 kRefused = -1;
    qint64 PostStudentDeposit(const QString& ID, const QString& Amount);
    qint64 PostFamilyDeposit(const QString& FamilyID, const QString& Amount);
    qint64 PostStudentDepositTrial(const QString& ID, const QString& Amount);
    qint64 PostFamilyDepositTrial(const QString& FamilyID, const QString& Amount);
    void SavePostLunch(const QString& id);
    // All of the move or none; its outcome is said once the move ended.
    void MoveMoney();

    // Further pending-entry operations that no window calls.
    void DepSaveTrial(qint64 n, ListControl& list);
    // The same for the listed rows' handles and the first n rows' cells (ID, name, amount).
    void DepSaveTrial(qint64 n, const std::vector<qint64>& listedRowIds,
                      const std::vector<QStringList>& rows);
    qint64 AlaRead(const QString& aType, const QString& prefix);

    // History rows and queries (kvb_history.cpp). The writers answer whether the row was
    // stored; a row sent ahead answers as stored, and the next statement waited for reports
    // its failure.
    bool AddHistoryRecord(const QString& ID, const QString& name, const QString& kind,
                          const QString& amount, const QString& balance, const QString& date,
                          const QString& mealDate, const QString& alaCarte, qint64 number,
                          const QString& status);
    qint64 AddMealDepositHistoryRecord(const QString& ID, const QString& name, const QString& kind,
                                       const QString& amount, const QString& balance,
                                       const QString& date, const QString& mealDate,
                                       const QString& alaCarte, qint64 number,
                                       const QString& status,
                                       DbConnection::Sent sent = DbConnection::Sent::Waited);
    qint64 CountHistoryCursor(const QString& text);
    std::unique_ptr<RecordSet> DisplayHistory(const QString& selection,
                                              const QVariantList& params = {});
    void DisplayHistoryList(const QString& selection, const QVariantList& params,
                            ListControl& list);
    void DisplayHistoryList(const NameIndex::Search& search, ListControl& list);
    void FixHistory();
    bool CheckdupHist(const QString& id);
    // The same test on a connection of its own (the payment count's).
    static bool PaymentTaken(DbConnection& db, const QString& id);
    std::unique_ptr<RecordSet> HistGetCounts(const QString& ID, const QString& prefix);
    void mealCompare(ListControl& list);
    std::unique_ptr<RecordSet> GetPOSHistory(const QString& ID, const QString& firstDay,
                                             const QString& lastDay);
    QHash<QString, QString> LoadTracksDictionary();
    // The students of the state reporting exports (status "F" or beginning with "R" or "P")
    // in ascending ID, with the `cells` asked for of the columns the exports write, as a load
    // of each would give them (the others empty); nullopt when they could not be read (the
    // engine's message shown).
    struct SNACSStudentTable {
        // The cells of a student, in the query's order.
        enum Cell {
            ID,
            Track,
            Last,
            First,
            Status,
            Address,
            City,
            ST,
            Zip,
            Grade,
            Birthdate,
            EnrollmentDate
        };
        static constexpr int kCells = EnrollmentDate + 1;
        // Every cell of every student, kCells to a student, in the query's order.
        CellRows cells{kCells};
        size_t size() const { return cells.rows(); }
        QByteArrayView cell(size_t student, Cell c) const { return cells.cell(student, int(c)); }
    };
    // One student of the table.
    struct SNACSStudent {
        const SNACSStudentTable& table;
        size_t index;
        QByteArrayView cell(SNACSStudentTable::Cell c) const { return table.cell(index, c); }
    };
    std::optional<SNACSStudentTable>
    SNACSStudents(const std::vector<SNACSStudentTable::Cell>& cells);
    // Its query.
    static const QString& SNACSStudentsQuery();
    // The meals of the point-of-sale file, served from `firstDay` to `lastDay` (SQL date text):
    // every lunch, snack, breakfast and milk of the history whose eater was a free, reduced or
    // paid student that day (the eligibility kept with the row; the status now where the row
    // kept none), whether or not the account still exists. By account number, each account's
    // in the order posted; the name and track are the account's now, empty when it is gone.
    // Each cell as the engine hands it, UTF-8 (a number as its text), valid only while the
    // function runs: a year of meals is read without a string made for each value.
    struct SNACSMeal {
        QByteArrayView ID, TransDate, Trans, Eligibility, Track, Last, First;
    };
    // False when the history could not be read (the engine's message shown).
    bool SNACSMeals(const QString& firstDay, const QString& lastDay,
                    const std::function<void(const SNACSMeal&)>& each);
    // Its query: the first and last day are its two parameters.
    static const QString& SNACSMealsQuery();
    QString AlaCarteSearch(ListControl& list, const QString& month, const QString& year);
    // Whether the account has a deposit history row of this amount, entry date and reference
    // (a deposit of a file imported twice); nullopt when History could not be read (reported).
    std::optional<bool> DepositInHistory(const QString& ID, Money::Cents amount,
                                         const QString& mealDate, const QString& alaCarte);

    // ---- Summaries (kvb_summaries.cpp) ----------------------------------------------------
    // What the meals of a meal summary row were charged when it was posted, in cents, by
    // category: the nine statuses (F, R, R2, P1, P2, P3, A, CG, AG), then milk. The row keeps
    // it in its Charged column as the plain amounts joined by ":"; a row without it (posted
    // before the column, or a deposit row) reads as nullopt.
    static constexpr size_t kChargedFields = 10;
    using Charges = std::array<Money::Cents, kChargedFields>;
    static QString ChargedText(const Charges& charges);
    static std::optional<Charges> ReadCharged(const QString& text);
    // The Charged text of the Summaries rows of these rowids, by rowid (empty where none). A
    // meal row that kept none (written before rows kept it) has the one its day's History rows
    // tell, where they tell what each of its meals was charged.
    std::optional<QHash<QString, QString>> SummaryCharges(const QStringList& rowids);
    // One Summaries row from a summary field text (the 21 values joined by "*", and a 22nd,
    // the row's Charged text; missing values are empty text): 1 when inserted, 0 when the
    // engine refused it (reported).
    qint64 AddSummaryRecord(const QString& record);
    // How many Summaries rows hold exactly the values of this summary field text; nullopt
    // when the table cannot be read (reported). A run counts its own row before its commit,
    // so a commit whose answer was lost can be found stored or not: `settled` counts them
    // under the database's write lock, which a commit holds until it is stored or undone, so
    // that no snapshot taken before it shows it missing.
    std::optional<qint64> SummaryCount(const QString& record, bool settled = false);
    // The summary field text of the 22 values (fewer leave the rest empty); nullopt when a
    // value holds the separator "*", which would shift every later value.
    static std::optional<QString> SummaryText(const QStringList& values);
    // Deletes the row of this rowid ("Trouble deleting summary entry." when refused).
    void SummaryDelete(const QString& rowid);
    // Rewrites every slash date (m/d/yy or d/m/yyyy) into SQL date text.
    void ChangeSummaryDate();
    // Appends to the list (20 columns) the rows of a type ("A" every type), month ("8" and
    // "08" differ; 13 or more: one total row per month of the school year starting in August
    // of `year`) and track ("0" the all-tracks rows).
    void GetSummary(const QString& type, const QString& month, const QString& year,
                    const QString& track, ListControl& list);
    // The rows GetSummary appends; nullopt when they could not be read (said).
    std::optional<std::vector<ListRow>> SummaryRows(const QString& type, const QString& month,
                                                    const QString& year, const QString& track);
    // The nine category totals of a month's rows of one type ("A" every type) and track, each
    // after "*:*"; "0" when no row matched.
    QString GetTrackSummary(const QString& type, const QString& month, const QString& year,
                            const QString& track);
    // The number of students of a status (on a track, 0 all); empty when the count failed.
    QString GetEnrollment(const QString& status, qint64 track);
    // "count:total" of a read-only select whose third column holds an amount; "0:" when the
    // query failed, "0:0" when its rows could not be read (said).
    QString AddStudentCursor(const SqlQuery& select);
    // "students:families" balance totals, each "$#,###.00" (a negative total reads "zero").
    QString GetMoneySummary();

    // ---- Year-end clearing (kvb_yearend.cpp) ----------------------------------------------
    // Runs the clearing options ("1" to "8", each character once per occurrence) with the
    // history and summaries cut-off dates (SQL date text). Options 1 to 7 are one transaction,
    // undone as a whole at the first failure; the externals folder (8) goes only after they
    // were kept. Multi-user: refused while a report holds the posting lock, which it holds
    // itself meanwhile. Failed: nothing was changed (the user has been told); Quit: the
    // externals folder is gone and the caller is to shut the program down.
    enum class YearClearEnd { Done, Failed, Quit };
    YearClearEnd YearClear(const QString& options, const QString& historyCutOff,
                           const QString& summariesCutOff);
    // Options 1 to 6 without cut-off dates (all History and Summaries rows).
    YearClearEnd YearClear1(const QString& options);
    // Deletes the externals folder; when it is gone the user is told that the program now
    // shuts down, which the caller then does (true), else to delete it by hand.
    static bool DeleteExternals();
    // One "Year End Balance" history row per student (per family); false when one failed.
    bool PostHistoryStudentBalance();
    bool PostHistoryFamBalance();

    // ---- Settings store and account records ---------------------------------------------
    // Preferences: the cache, single keys, loading into App, the save, the letter message.
    void PerfsMassLoad();
    QString GetPerf(const QString& key);
    // False when the key could not be written (the table keeps its old row).
    bool PerfAdd(const QString& key, const QString& value);
    void ImportMapsSave();
    // `showLastPayment`, when given, is told the last payment's text.
    void PrefsRead(const std::function<void(const QString&)>& showLastPayment = {});
    void PrefsReadRates();
    void PrefsReadTeachers();
    // How a save of the preferences window ended. Unless saved, nothing was written and the
    // user has been told why; OtherWorkOpen: another operation's transaction is open.
    enum class PrefsSaved { Saved, NotSaved, OtherWorkOpen };
    PrefsSaved PrefsWrite(const PrefsForm& form,
                          const std::function<void(const QString&)>& showLastPayment);
    void MessageRead();
    void MessageWrite();

    // Teacher and grade lists. Generating empties App's list and answers the distinct values
    // of the students' column, in the engine's order (empty values included).
    QStringList TeacherGenerate();
    QStringList GradeGenerate();
    // Empty for no such student; with `ok`, false there when the grade could not be read.
    QString GradeGet(const QString& id, bool* ok = nullptr);
    RowChange GradeSave(const QString& id, const QString& grade);
    void TeachersPopulate();
    void GradePopulate();

    // Letter templates. The menu gets the active templates; false when there are none or
    // they could not be read, which `readFailed` (when given) tells apart.
    bool DBLoadLetterPop(QComboBox* menu, bool* readFailed = nullptr);
    bool DBGetLetter(const QString& subject);
    bool DBAddLetter();
    bool DBSaveLetter(const QString& id);
    void DBRemoveLetter(const QString& id, QComboBox* menu);
    // The removal alone; false when the data is not open (the run has been ended).
    bool removeLetter(const QString& id);
    bool emailtest(const QString& address);

    // Student record, look-ups, column changes, deletion.
    // Not done when the row was not stored (the ID taken meanwhile, a failed write); a
    // failure is said, unless a window says it (OutcomeSaidByWindow).
    Outcome AddRecord();
    // The posting run leaves the photo out: it reads thousands of accounts and shows none.
    void GetSingleRecord(const QString& id) { GetSingleRecord(id, true); }
    void GetSingleRecord(const QString& id, bool withPicture);
    // What the caller's figures were read from: any load of the account this run (a window may
    // still hold an older one), or the load the caller has just made.
    enum class LoadedBy { AnyLoad, LatestLoad };
    // False when nothing was written. A balance, counter or date equal to what the caller
    // loaded is left as stored, so a posting made meanwhile is kept. Of the other columns only
    // those the caller changed since its load (the latest one of this account) are written;
    // one that another office changed meanwhile refuses the save, said by the store.
    bool SaveOpenRecord(const QString& id, LoadedBy loaded = LoadedBy::AnyLoad);
    // An account's columns as texts, in the order the account operations go through them.
    static constexpr size_t kAccountColumns = 31;
    using AccountTexts = std::array<QString, kAccountColumns>;
    // The current-student properties as they stand: what a window opened, taken right after
    // its load; and the properties set to such texts.
    static AccountTexts CurrentAccount();
    static void SetCurrentAccount(const AccountTexts& texts);
    // The current-student property of the column at this place of AccountTexts.
    static QString App::*accountProperty(size_t column);
    // A column another office changed since a window opened the account, and what it holds now.
    struct ChangedMeanwhile {
        QString column;
        QString now;
    };
    // One figure of an account that a window corrects: the App property of its column, its
    // text as that window loaded it, the new text, and the change code of its history row.
    struct FigureChange {
        QString App::*property;
        QString loaded;
        QString value;
        QString code;
    };
    // ---- A run over many accounts, one after another ----------------------------------------
    // An account as one read gives it: its record number and the columns read in the engine's
    // own type, in the order the account operations go through them.
    struct StoredAccount {
        QVariant rowid;
        std::vector<QVariant> values; // a column that was not read is invalid
        quint64 read = 0;             // bit n: column n was read
        // A value as the current-record property holds it after a load; made when first
        // asked for (a number's text costs more than reading it).
        const QString& text(size_t column) const;
        QString text(QString App::*property) const;
        // Takes the columns this read left out from a read of the whole account.
        void fill(const StoredAccount& whole);

    private:
        mutable std::vector<std::optional<QString>> m_texts;
    };
    // Every column of an account; the columns a save needs to have read, with these figures.
    static constexpr quint64 kWholeAccount = (quint64(1) << kAccountColumns) - 1;
    static quint64 columnsToSave(const std::vector<QString App::*>& figures);
    // The account of an ID as GetSingleRecord finds it (these of its columns), read by one
    // statement prepared for the run; nullopt for none. A read that fails is reported as
    // CountStudentCursor reports it (the run goes on), or as GetSingleRecord reports it (the
    // program ends), and `failed` (when given) says so. Like a load, the read keeps the figures
    // of an account that a window holds, for that window's later save. A read that was not run
    // because a statement sent ahead of it failed is said by neither: `failed` says so, and the
    // one who sent that statement reports it.
    enum class ReadFailure { AsCount, AsLoad };
    std::optional<StoredAccount> ReadAccount(const QString& id, quint64 columns = kWholeAccount,
                                             bool* failed = nullptr,
                                             ReadFailure told = ReadFailure::AsCount);
    // The columns of these properties.
    static quint64 propertyColumns(const std::vector<QString App::*>& properties);
    // The account of an ID read as ReadAccount(id, columns, failed, told) reads it, the texts
    // of these columns put straight into their current-student properties as a load leaves
    // them (untouched when there is none or the read failed): for a run over thousands of
    // accounts, without the StoredAccount each read would make. True when it was found.
    bool ReadAccountInto(const QString& id, quint64 columns, bool* failed = nullptr,
                         ReadFailure told = ReadFailure::AsCount);
    // Loads a whole account into the current-student properties as GetSingleRecord does, its
    // photo left out (a run of many accounts loads the photo of its last one only); the
    // properties in `keep` (those a run has set since) keep their values.
    void LoadAccount(const StoredAccount& account, const std::vector<QString App::*>& keep = {});
    // Writes an account read for it (columnsToSave), as a load, a change of the `changed`
    // properties to their current values and SaveOpenRecord(id, LoadedBy::LatestLoad) write
    // it, then the figures as SaveOpenRecord(id, name, figures) writes them, each with its
    // history row; all of it or none. Only the columns whose stored value changes are written.
    // False when nothing was written (a failure is shown by the store; figures that a posting
    // changed since the read are refused).
    bool SaveAccount(const StoredAccount& account, const std::vector<QString App::*>& changed,
                     const std::vector<FigureChange>& figures);

    // Stale: a posting changed a figure since the window loaded it (its columns in `stale`).
    enum class FiguresSaved { Saved, Stale, Missing, Failed };
    // The account a window opened (`opened`, as CurrentAccount() gave it then) written from the
    // current-student properties: the properties the window's form changed (`edited`), each
    // only while its column still holds what the window opened; the others only into the form
    // a save stores (a status upper-cased), and only where nobody changed them meanwhile.
    // Stale: another office (or a posting) changed an edited column meanwhile, and nothing was
    // written; `changed` says which, and what it holds now, for the window to say. Failed: the
    // store has said why.
    FiguresSaved SaveOpenRecord(const QString& id, const AccountTexts& opened,
                                const std::vector<QString App::*>& edited,
                                std::vector<ChangedMeanwhile>* changed);
    // Writes only these figures, each with its history row (the code and the new text), all or
    // nothing, and only while each is still stored as the window loaded it.
    FiguresSaved SaveOpenRecord(const QString& id, const QString& name,
                                const std::vector<FigureChange>& changes, QStringList* stale);
    qint64 CountStudentCursor(const SqlQuery& query);
    // CountStudentCursor of "Select rowid, ID from Students where ID = ?" with this ID, with
    // the statement prepared once: a run counts an ID for each line of its file. The key
    // allows no two rows of one ID, so the look-up ends at the first.
    qint64 CountStudentsWithID(const QString& id);
    // These columns of the student of this ID set to these texts, each bound as its column
    // reads it (a plain whole number into a number column as that number), through a
    // statement prepared once for each set of columns: an import writes one for every line.
    // False (and the connection's error state) when the write failed.
    // With `rowid` (of that student, as a read gave it) the row is found by it.
    bool UpdateStudentTexts(const QString& id, const QStringList& columns, const QStringList& texts,
                            std::optional<qint64> rowid = {});
    // These columns of the student of this ID as text, in their order, by a statement
    // prepared once for each set of columns; an empty list when there is no such student,
    // nullopt when the read failed (the connection's error state says why).
    // The row's rowid goes into `rowid` when asked for, and into `found` whether there is
    // such a student (which an empty list of columns cannot tell).
    std::optional<QStringList> ReadStudentTexts(const QString& id, const QStringList& columns,
                                                qint64* rowid = nullptr, bool* found = nullptr);
    // The number of students of each status, upper-cased as the runs price them ("f" is an F
    // student), in one pass over the table; nullopt when the count fails.
    std::optional<QHash<QString, qint64>> CountStudentsByStatus();
    bool isaStudent(qint64 id);
    // What already holds an account number, so no new account or renumbered one takes over
    // another's rows: a student, a family, or the history a deleted account left behind.
    enum class IDHolder { None, Student, Family, History };
    IDHolder HolderOfID(const QString& id);
    // The last and first names of the students with these IDs, by ID as text, read in a few
    // queries without loading the accounts; an ID without a student is absent.
    QHash<QString, std::pair<QString, QString>> StudentNames(const QStringList& ids);
    QString Gettrack(const QString& id);
    // The family number of a student, read alone (the current student stays as it is): empty
    // for none; nullopt when it could not be read (reported).
    std::optional<QString> FamilyIDOf(const QString& id);
    RowChange ChangeTeacher(const QString& id, const QString& teacher);
    RowChange ChangeStatus(const QString& id, const QString& status);
    RowChange ChangeTrack(const QString& id, const QString& track);
    // Not done when the account was left as it was (said once, after the deletion ended). The
    // account editor keeps the history, so what was posted to the account can still be read
    // after it is gone.
    enum class WithHistory { Delete, Keep };
    Outcome DeleteRecord(const QString& id, WithHistory history = WithHistory::Delete);

    // Account lists and searches. A condition is the text after WHERE (with an optional
    // ORDER BY); a query is a whole SELECT. Both carry their bound values.
    void DisplayData(const SqlQuery& query, SortableListbox* list, QLabel* countLabel);
    // The students a type-ahead key finds (columns rowid, ID, Last, First), answered from the
    // names kept in memory; nullptr when they could not be read (the connection's error).
    std::unique_ptr<RecordSet> FindStudents(const NameIndex::Search& search);
    // Said by a run about to write the names of thousands of students (an import): the names
    // kept for the searches stop following each write, and are read whole at the next search.
    void ManyNameWrites();
    // DisplayData and FamDisplayData for the students a type-ahead key finds, listed straight
    // from the names kept in memory in the order each list shows.
    void DisplayData(const NameIndex::Search& search, SortableListbox* list, QLabel* countLabel);
    void FamDisplayData(const NameIndex::Search& search, SortableListbox* list);
    // Appends the accounts that meet the condition to the list, selects its first row and
    // answers true; false, with the list untouched, when none does or the search failed.
    bool DisplayList(const QString& table, SortableListbox* list, const SqlQuery& condition,
                     bool includeAddrs);
    // The cells of a List Wizard row for every student ("Students") or family (any other
    // table) that meets the condition, read once: in the condition's order, or ByName in
    // name order (by last name, then first name, as names collate; a missing name before
    // every other, as the engine orders it). nullopt when the search failed; the error has
    // then been shown.
    static constexpr int kListColumns = 18;
    enum class ListOrder { AsSelected, ByName };
    std::optional<ListModel::Rows> ListAccounts(const QString& table, const SqlQuery& condition,
                                                ListOrder order = ListOrder::AsSelected);
    // Appends such rows in one step and selects the list's first row.
    static void AppendAccounts(SortableListbox* list, ListModel::Rows rows);
    static void AppendAccounts(SortableListbox* list, const std::vector<QStringList>& rows);
    void DisplayClassList(const SqlQuery& condition, bool balances, SortableListbox* list);
    void ExportSearchCriteria(const SqlQuery& query);
    void SearchSingle(const QString& id);

    // Family record. The writers answer whether they wrote; a save leaves the balance, the
    // deposit total and the note as they are stored, so a posting made since the family was
    // loaded is kept and no other family's note arrives.
    void FamilyGet(const QString& familyID);
    // A family's columns as texts, in the order its load copies them into the current-family
    // properties; those properties as they stand, and set to such texts.
    static constexpr size_t kFamilyColumnCount = 15;
    using FamilyTexts = std::array<QString, kFamilyColumnCount>;
    static FamilyTexts CurrentFamily();
    static void SetCurrentFamily(const FamilyTexts& texts);
    static QString App::*familyProperty(size_t column);
    // The family a window opened (`opened`, as CurrentFamily() gave it then) written from the
    // current-family properties, as SaveOpenRecord(id, opened, edited, changed) writes an
    // account: the edited properties over what was opened, the others only into the form a
    // save stores, nothing where another office changed an edited column meanwhile (Stale,
    // `changed` says which). Its balance, deposit total and note are never written: they
    // belong to the posting and have no editor. Missing: the family is no longer on file.
    FiguresSaved FamilySave(const QString& familyID, const FamilyTexts& opened,
                            const std::vector<QString App::*>& edited,
                            std::vector<ChangedMeanwhile>* changed);
    bool FamilyAdd();
    bool FamilyDelete(const QString& familyID);
    bool FamSetToZero(const QString& studentID);
    // Writes a family's number into one member's account and, with `withAddress`, the current
    // family's address, city, state, zip and phone, and its e-mail text into Marked; nothing
    // else of the account. Accounts numbered 0 or below are never members.
    bool FamilyStampMember(const QString& studentID, const QString& familyID, bool withAddress);
    // The family's stored balance; nullopt when there is no such family (or it cannot be read).
    std::optional<Money::Cents> FamilyBalanceNow(const QString& familyID);
    qint64 FamilyCount(const SqlQuery& query);
    void FamilyDisplay(const SqlQuery& query, SortableListbox* list);
    void FamDisplayData(const SqlQuery& query, SortableListbox* list);
    std::unique_ptr<RecordSet> FamilyRecordset(const SqlQuery& query);
    QString GetSibling(const QString& studentID);

    // Member lists and renumbering.
    void syncronizeFamilyID();
    // History, pending entries, photo and account row; false when nothing was renumbered.
    bool ChangeHistoryID(const QString& oldID, const QString& newID);
    // The member list of one family; false only when the family could not be read or written
    // (a family that is missing or does not list the old ID changes nothing and answers true).
    bool changeStudentIDinFamily(const QString& oldID, const QString& newID,
                                 const QString& familyID);
    // Both of the above for one account and its own family, all or nothing.
    bool ChangeAccountID(const QString& oldID, const QString& newID);

    // A family's balance (and with `history` its "CFB" row), all or nothing, written only while
    // the stored balance is still `loaded`; `stored` receives the balance found.
    enum class BalanceWrite { Written, Stale, Missing, Failed };
    BalanceWrite FamilyBalanceSave(const QString& familyID, const QString& loaded,
                                   const QString& balance, bool history, QString* stored);

    // Many accounts read at once, for the walks over a whole list: the accounts of up to
    // kBatchIDs IDs in one query, matched as GetSingleRecord and FamilyGet match one (each ID
    // compared as a bound text is; of a family number held twice, the first row). Photos are not
    // read. With `only`, just the columns that fill those App properties are read, and the
    // batch loads nothing into App. nullopt when the read failed: the store has then reported
    // it and ended the run, as the single loads do.
    static constexpr qsizetype kBatchIDs = 2000;
    // How a batch keeps its cells: as values, or as the engine hands them, UTF-8 in one buffer
    // (for a walk that writes the cells to a file: no value or text made for each).
    enum class BatchForm { Values, Utf8 };
    class AccountBatch {
    public:
        // Whether the store holds the account of the batch's i-th ID.
        bool found(qsizetype i) const;
        // Copies that account into App's current student or family, as the single load does
        // (a batch of some columns only copies nothing).
        void load(qsizetype i) const;
        // Copies the columns read into App, the others keeping what they held; a batch that
        // read every posting figure also records them for a later save's check, as a load.
        void loadRead(qsizetype i) const;
        // The column that fills an App property; -1 when the load fills no such property.
        int columnOf(QString App::*property) const;
        // One value of the i-th account as the load would copy it; empty when not found.
        QString text(qsizetype i, int column) const;
        // The same value as UTF-8 in a batch read in BatchForm::Utf8, which loads nothing: a
        // text cell as the engine hands it (text() reads it as QString::fromUtf8 does), a
        // number as text() writes it. Empty in a batch of values.
        QByteArrayView utf8(qsizetype i, int column) const;

    private:
        friend class KVB;
        KVB* m_store = nullptr;
        bool m_students = false;
        bool m_complete = false;
        std::shared_ptr<RecordSet> m_rows;
        // BatchForm::Utf8: the cells of every row read.
        std::shared_ptr<const CellRows> m_utf8;
        std::vector<qsizetype> m_rowOf;
        std::vector<std::pair<int, QString App::*>> m_columns;
        std::vector<int> m_posting; // columns whose values a later save compares
        bool m_allPosting = false;  // m_posting holds every one of them
    };
    std::optional<AccountBatch> StudentBatch(const QStringList& ids,
                                             const std::vector<QString App::*>& only = {},
                                             BatchForm form = BatchForm::Values);
    std::optional<AccountBatch> FamilyBatch(const QStringList& ids,
                                            const std::vector<QString App::*>& only = {},
                                            BatchForm form = BatchForm::Values);
    // The students of any number of IDs, read batch by batch in the order of their numbers
    // (the other IDs after them, by text), so that a batch reads neighbouring rows of the
    // table rather than a page of the file for each account. Each batch is handed on with the
    // place in `ids` of each of its IDs; `each` answers false to stop. False when stopped or
    // when a read failed (the store has then ended the run).
    using EachBatch =
        std::function<bool(const AccountBatch& batch, const std::vector<qsizetype>& places)>;
    bool StudentBatches(const QStringList& ids, const std::vector<QString App::*>& only,
                        const EachBatch& each);

    // Pictures, PINs, photo import and export, the photo-link lists.
    // The old photo goes only when the new one is stored; a failure is said once it ended.
    Outcome AddImage(const QString& id, const QByteArray& image);
    QImage GetImage(const QString& id);
    void DeletePicture(const QString& id);
    RowChange FourDigitPhonePINStudent(const QString& id, const QString& pin);
    RowChange FourDigitPhonePINFamily(const QString& familyID, const QString& pin);
    bool PINUpdateStudent(const QString& id, const QString& pin);
    // The same write, saying also whether the ID named no account.
    RowChange PINSetStudent(const QString& id, const QString& pin);
    bool PINUpdateFamily(const QString& familyID, const QString& pin);
    // The present PIN of each student (or family) with one of these IDs, and a family's
    // member list, read in a few queries without loading the accounts; an ID that names no
    // account is absent. nullopt when they could not be read (the engine's message shown).
    struct PinHolder {
        QString pin;
        QString members;
    };
    std::optional<QHash<QString, PinHolder>> PINHolders(bool families, const QStringList& ids);
    // Stores the readable "<ID>.jpg" of every student from the folder; each student without
    // one (a file over 8 MiB is none) is put in front of the log that `log` gives, asked for
    // at the first such student.
    void ImportPictures(const QString& folder, const std::function<TextLog*()>& log);
    // The same, telling each account without a readable picture by a line.
    void ImportPictures(const QString& folder,
                        const std::function<void(const QString&)>& noteMissing);
    void ExportPhotos(const QString& folder);
    void TeacherGenerateSASLink(QMenu* menu);
    void DisplaySASLinkData(const SqlQuery& condition, SortableListbox* list);

    // ---- Meal-benefit applications (kvb_applications.cpp) ---------------------------------
    // Entries of Application are named by their rowid, carried as its decimal text; a text
    // that is not a whole number names no entry. Entries of one date count in the order they
    // were added. One entry at a time passes through App's current application record.
    // Loads the entry; false (after a beep) when the handle names none.
    bool ApplicationGetRecord(const QString& handle);
    // An entry's columns as texts, in the order the operations read and write them; the current
    // application record as it stands, and set to such texts.
    static constexpr size_t kApplicationColumnCount = 7;
    using ApplicationTexts = std::array<QString, kApplicationColumnCount>;
    static ApplicationTexts CurrentApplication();
    static void SetCurrentApplication(const ApplicationTexts& texts);
    static QString App::*applicationProperty(size_t column);
    // Writes the current application record over the entry a window opened (`opened`, as
    // CurrentApplication() gave it then), as SaveOpenRecord(id, opened, edited, changed) writes
    // an account: Stale when another office changed an edited column meanwhile (nothing
    // written, `changed` says which); Missing (said) when the entry is gone.
    FiguresSaved ApplicationSaveRecord(const QString& handle, const ApplicationTexts& opened,
                                       const std::vector<QString App::*>& edited,
                                       std::vector<ChangedMeanwhile>* changed);
    bool ApplicationAddRecord();
    bool ApplicationDeleteRecord(const QString& handle);
    // The student's entries, oldest first: date, status, method, number; the handle as tag.
    void ApplicationDisplay(const QString& studentID, QTreeWidget* list);
    // The student's entries ApplicationDisplay lists (rowid, date, status, method, number),
    // oldest first; null, after a beep, when they cannot be read.
    std::unique_ptr<RecordSet> ApplicationEntries(const QString& studentID);

    // The student's status from the latest entry, written to the account and answered; with
    // no entry nothing is written and the stored status is answered.
    QString ApplicationStatusUpdate(const QString& studentID);
    // The latest entry's date, or "Application Info".
    QString ApplicationButtonUpdate(const QString& studentID);
    // The latest entry's date and method; two empty texts when the student has none.
    QStringList ApplicationLatestDateMethod(const QString& studentID);
    // Copies an entry to a sibling: handle "**" sibling ID. False when nothing was written.
    bool ApplicationCheckAddSibs(const QString& request);

    // Questions about one student's entries; the current school year comes from the clock.
    bool ApplicationAccountCheck(const QString& studentID, const QString& status);
    QString ApplicationDateCheck(const QString& studentID);
    // First date ":" latest date ":" latest method ":" latest status, of the entries dated up
    // to the limit; ":" when there are none.
    QString ApplicationCertChange(const QString& studentID, const QString& limit);
    // The date "^" method code of the latest entry dated before the moment; "None" when no
    // entry is; empty when the student has none.
    QString ApplicationDateQualification(const QString& studentID, const QDateTime& when);
    // The same, but nullopt when the entries could not be read.
    std::optional<QString> QualifyingApplication(const QString& studentID, const QDateTime& when);
    // The same of every student with entries, read in one pass, by the UTF-8 of the ID their
    // ApplicationLink holds; a student who is not in it has none. Nullopt, after a beep, when
    // the entries could not be read.
    std::optional<QHash<QByteArray, QString>> QualifyingApplications(const QDateTime& when);

    // The students of a status ("Free", "Reduced", "Reduced 2") without an entry of this
    // school year dated on or after the cut-off: check box, ID, last and first name.
    void StuffApplicaitonViolation(const QString& statusText, SortableListbox* list,
                                   const QString& cutoff);
    // The students StuffApplicaitonViolation lists, in the ID column's order as text in that
    // direction; nullopt when they could not be read (said).
    std::optional<ListModel::Rows> ExpiredStatusRows(const QString& statusText,
                                                     const QString& cutoff, Qt::SortOrder order);
    // The student's new status with its "Change Status" history row, both or neither; false
    // when nothing was written.
    bool UPdateStatus(const QString& studentID, const QString& status, const QString& name);

    // ---- Application analysis (kvb_appstats.cpp) ------------------------------------------
    // The month grid of a school year: a row per student with an entry in it (tag: the
    // student ID), columns July to June, carried forward to the current month.
    void ApplicationAnalyze(TextGrid& grid, const QString& schoolYear, std::optional<qint64> track);
    // The figures of the roster's general-information page; track "0" is every track.
    qint64 AppEnrolled(const QString& track);
    qint64 AppOperatingDays(const QString& type, const QString& track, const QString& month);
    QString AppCategory(const QString& type, const QString& category, const QString& month,
                        const QString& track);
    // Keeps the listed students with an entry of the method in the month ("01" to "12", any
    // year) or, for "Entire Database", at any time.
    void DisplayApplicationCategory(SortableListbox* list, const QString& method,
                                    const QString& month);
    // Keeps the listed students that have any entry, or those that have none.
    void DisplayApplicationAny(SortableListbox* list, bool withEntries);

private:
    // The statements that bring the open database up to this version's schema, in the order
    // they run (none when it is whole); nullopt when it could not be read.
    std::optional<QStringList> missingSchema();
    // One try at bringing the tables up (UpdateTables' work).
    Upgrade upgradeTables();
    // The write condition of a connection whose tables an upgrade did not bring up: they are
    // brought up first, the station waiting (within a bound, with the wait notice) for a
    // writer that holds the lock; the refusal when they still are not.
    std::optional<DbConnection::WriteRefusal> tablesForWrites();
    // Whether the last upgrade left the tables short of this version, and whether one runs.
    bool m_tablesBehind = false;
    bool m_upgrading = false;
    ChargeRefusal m_chargeRefusal;
    // The day counter of the account the register looked up last, kept for its entry.
    std::optional<std::pair<QString, QVariantList>> m_counterWrite;
    void sayLockFailure();
    // Sets the posting lock's row (an UPDATE of Students' row -1) as one write, its failure
    // said as the lock's.
    bool writeLockRow(const QString& update);
    // What the structure check found, told to the office; false as structureSoundFor says.
    bool answerStructure(const IndexCheck::Finding& finding, const QString& work);
    bool rebuildIndexes(const IndexCheck::Finding& finding, const QString& work);
    std::unique_ptr<IndexCheck::Background> m_structureCheck;

    // Whether a query handed in by a window may run: refused (with a message) unless it only
    // reads.
    bool mayRead(const SqlQuery& query);
    // Lists students (ID, Last, First) as they come, for the Family Manager.
    void FamDisplayData(std::optional<ListModel::Rows> students, SortableListbox* list);
    // Lists students (ID, Last, First) in the order given, with their count; a failed read
    // shows the engine's error.
    void showStudents(std::optional<ListModel::Rows> students, SortableListbox* list,
                      QLabel* countLabel);
    // Runs such a query; nothing when it was refused or failed.
    std::unique_ptr<RecordSet> selectReading(const SqlQuery& query);
    // The named columns of such a query's rows as a list's columns of texts, read straight
    // from the statement (a column the query lacks gives empty cells); `keep`, when given,
    // chooses the rows listed. Nothing when the query was refused or failed.
    std::optional<ListModel::Rows>
    readListColumns(const SqlQuery& query, const QStringList& names,
                    const std::function<bool(const DbConnection::Row&)>& keep = {});
    // The same reading on any connection, the query taken as it is.
    static std::optional<ListModel::Rows>
    readListColumnsOn(DbConnection& db, const SqlQuery& query, const QStringList& names,
                      const std::function<bool(const DbConnection::Row&)>& keep = {});
    // The same reading with the columns left in their builders, to be put in an order first,
    // room made at once for the rows expected.
    using BuiltColumns = std::vector<ListModel::ColumnBuilder>;
    static std::optional<BuiltColumns>
    readListBuildersOn(DbConnection& db, const SqlQuery& query, const QStringList& names,
                       const std::function<bool(const DbConnection::Row&)>& keep = {},
                       size_t expected = 0);
    // A reading of a district's students (the text before " where " of a select of Students,
    // and its condition) in ranges of record numbers at once: `read` reads each range (told
    // how many record numbers it spans), each on a thread with a connection of its own to the
    // data file, while this connection's read keeps every writer out, so that the ranges are
    // read at one state of the file. The parts in record order, one after another; none
    // when the file is no local one, a transaction is open, the students are few or a part
    // could not be read: the caller then reads them in one go.
    using PartReading =
        std::function<std::optional<BuiltColumns>(DbConnection& db, const SqlQuery& part,
                                                  size_t expected)>;
    std::vector<BuiltColumns>
    readStudentsInParts(const QString& select, const SqlQuery& condition, const PartReading& read);
    QStringList distinctValues(const QString& sql, const QString& column, QStringList& appList,
                               const QString& location);
    bool insertLetter();
    bool setPin(const QString& table, const QString& keyColumn, const QString& pinColumn,
                const QString& id, const QString& pin, bool quiet);
    // `edited`, when given, names what the window changed; otherwise a column differing from
    // what the caller started from is a change.
    FiguresSaved writeStudent(const QString& id, LoadedBy loaded, const AccountTexts* opened,
                              const std::vector<QString App::*>* edited,
                              std::vector<ChangedMeanwhile>* changed);
    // A column of a row a window opened, for its save: the property it is written from, what
    // the save would store, and the window's text of it when opened.
    struct OpenedColumn {
        QString name;
        QString App::*property;
        QString value;
        QString opened;
    };
    // The save of a row of `table` that a window opened (`row`, its rowid first, read under
    // the write lock): the columns the window edited over what it opened, the others only
    // into the form a save stores (`asSaved`) where nobody changed them meanwhile. Stale, with
    // nothing written and `changed` filled, when another office changed an edited one; Failed
    // when the write failed (the error on the connection).
    FiguresSaved writeOpenedRow(const QString& table, const RecordSet& row,
                                const std::vector<OpenedColumn>& columns,
                                const std::vector<QString App::*>& edited,
                                const std::function<QString(const QString& column,
                                                            const QString& text)>& asSaved,
                                std::vector<ChangedMeanwhile>* changed);
    // The latest account GetSingleRecord loaded, whole: what a save of it without a window's
    // own copy compares with.
    std::optional<std::pair<QString, AccountTexts>> m_lastLoad;
    // Notes the balance and counter columns of a state of the account, in column order.
    void rememberPosting(const QString& id, const QStringList& values);
    // The entry a handle names, every column: no row when it names none; nullptr when the read
    // failed, after the failure's message has ended the run. A step runs that error check
    // right after the read.
    std::unique_ptr<RecordSet> readApplication(const QString& handle, const QString& failure,
                                               const QString& location = QString(),
                                               qint64 step = 0);
    // The student's stored status; nullopt when it cannot be read.
    std::optional<QString> storedStatus(const QString& studentID);
    // The students with an entry (of the method and month when given, any entry otherwise),
    // as ApplicationLink texts; nullopt when the query failed (its message shown).
    std::optional<QSet<QString>> applicationLinks(const std::optional<QString>& method,
                                                  const QString& month);
    // Keeps the rows of the list whose ID has an entry among the links (or, when withEntries
    // is false, has none), in their order.
    static void keepListed(SortableListbox* list, const QSet<QString>& links, bool withEntries);

    // The rows of these IDs in a table, each after its place in the batch and its rowid.
    struct BatchColumn {
        QString name;
        QString App::*property;
        bool posting;
    };
    std::optional<AccountBatch> readBatch(const QString& table, const QString& key,
                                          const QStringList& ids,
                                          const std::vector<BatchColumn>& columns, bool complete,
                                          BatchForm form);
    // The balance and counter columns of each student in every state it was loaded or saved
    // in: a save leaves alone what the caller did not change, so a posting made meanwhile
    // is kept.
    struct LoadedPosting {
        QStringList latest;
        std::vector<QStringList> seen;
        // The hashes of `seen`: an account posted every day of a session gains a state a
        // day, and a new one is known as new without comparing it with each.
        QSet<size_t> seenHashes;
    };
    // Looked up for every account a posting run reads: by hash, not by ordered search.
    std::unordered_map<QString, LoadedPosting> m_loadedPosting;
    // Credentials stored under another installation's key, by Prefs key: a save from here
    // that leaves them empty keeps them rather than wiping them.
    std::map<QString, QString> m_sealedElsewhere;

    // Whether each column of an account (in the order the account operations go through them)
    // stores number text as the number it spells.
    const std::array<bool, kAccountColumns>& numericStudentColumns();
    // A history row: every text as it is (a null one empty), the account number as the
    // number its column makes of it.
    bool insertHistory(const QString& ID, const QString& kind, const QString& amount,
                       const QString& balance, const QString& mealDate, const QString& alaCarte,
                       qint64 number, const QString& transDate, const QString& eligibility,
                       DbConnection::Sent sent = DbConnection::Sent::Waited);
    // A statement that runs repeat for each line, account or row (an insert, a look-up),
    // prepared once for the connection and kept while it lasts; nullptr when it cannot be
    // made (the connection's error state says why) or the store is not open.
    DbConnection::Repeated* repeated(const QString& sql);
    // A statement of one shape that a run makes again and again (an insert or an update of
    // these columns): its text made once, the statement kept by the store and found without
    // looking its text up again while the store keeps it.
    struct ShapedStatement {
        QString sql;
        quint64 generation = 0;
        DbConnection::Repeated* statement = nullptr;
    };
    DbConnection::Repeated* repeated(ShapedStatement& shape, const std::function<QString()>& sql);
    // One column of the student rows of an ID written, by the shape's statement; the
    // locations name a failure.
    struct ColumnChange {
        const char* column;
        const char* location;
        const char* lastLocation;
    };
    RowChange changeColumn(ShapedStatement& shape, const ColumnChange& change, const QString& id,
                           const QString& value);
    // The prepared read of an account's rowid and these columns by its ID.
    DbConnection::Repeated* accountSelect(quint64 columns);
    // Takes exactly these pending entries of the kind (and station) out of the queue, all or
    // none; false (with why in `failure` when given) when one was not there or the store failed.
    bool deleteListed(const QString& kind, const std::vector<qint64>& rowids, QString* failure);
    // Takes the pending rows `where` picks (its values `params`) out of the queue, their keys
    // kept first: no row leaves without its key. How many went; nullopt on failure (the error
    // is on the connection).
    std::optional<qint64> removePending(const QString& where, const QVariantList& params);
    // Runs a statement that writes one account row, prepared once for the connection; true
    // only when exactly that row was changed. The location and step name a failure. Sent
    // ahead, it is true and says nothing: the next statement waited for reports its failure.
    bool writeOneRow(ShapedStatement& shape, const QString& sql, const class RowValues& values,
                     const QString& location, qint64 step,
                     DbConnection::Sent sent = DbConnection::Sent::Waited);
    // One deposit onto a student's or a family's row, or (a trial) only figured.
    qint64 postDeposit(bool family, const QString& id, const QString& amount, bool trial);
    // The columns of a table (names in lower case) that store number text as the number it
    // spells, so that a number may be bound as one: read once for the connection.
    const QSet<QString>& numericColumns(const QString& table);
    struct RepeatedStatements {
        const DbConnection* connection = nullptr;
        quint64 session = 0;
        // Unique in the process and new whenever statements are dropped: a statement found
        // under one is still there while it stands.
        quint64 generation = 0;
        std::unordered_map<QString, std::unique_ptr<DbConnection::Repeated>> statements;
        std::unordered_map<QString, QSet<QString>> numericColumns;
    };
    // Forgets what was kept for another connection or session.
    void followConnection();
    quint64 repeatedGeneration()
    {
        return isOpen() ? (followConnection(), m_repeated.generation) : 0;
    }
    RepeatedStatements m_repeated;
    QString loadCredential(const QString& key);
    QString credentialToStore(const QString& key, const QString& typed);

public:
    // ---- Backup copy (the launcher's backup button) -----------------------------------------
    // Copies every table, column and row of the data as it stands (record numbers included)
    // into a backup file made by CreateDataFile("BACKUP"), inside one transaction, showing
    // Progress (left open on success for the caller to close). False when there is no file
    // or the copy failed: then the file is removed, the user has been told that no backup
    // was made, and Progress is closed.
    bool CreateBACKUPFile(const QString& file);
    // Opens the backup file as BD; false (and "Database not created" shown) when it cannot.
    bool OpenBackupData(const QString& file);

    // ---- Table text backup and restore (kvb_tabletext.cpp) ----------------------------------
    // Writes one table into "<table>_<M>-<D>-<YYYY>.txt" in the folder, replacing a file of
    // that name only when the new one is whole. True when written, or when the table has no
    // rows (the user is told; no file). False after a message.
    bool BackupTablesToText(const QString& table, const QString& folder,
                            TableBackupProgress* progress = nullptr);
    // Adds the rows of a text backup to the table (emptying it first when `clear`), all in
    // one transaction. The table's rows are first kept in a text backup of their own in the
    // externals folder, named in `keptAs` (empty when the table had no rows). Refused while a
    // report holds the posting lock, and for a file that is not whole. Refused or Failed after
    // a message; the table is then as it was. Refused: the file or a posting stopped it, its
    // reason told; Failed: the database failed (reading the table, keeping its rows or
    // writing the new ones).
    enum class Restored { Done, Refused, Failed };
    Restored RestoreTablesFromText(const QString& table, const QString& file, bool clear,
                                   TableBackupProgress* progress = nullptr,
                                   QString* keptAs = nullptr);
    // The same with the file's bytes read already (nullopt: the file could not be read);
    // `file` names it in the messages.
    Restored RestoreTableText(const QString& table, const QString& file,
                              std::optional<QByteArray> bytes, bool clear,
                              TableBackupProgress* progress = nullptr, QString* keptAs = nullptr);

    // ---- Upload file for the web service (kvb_upload.cpp) -----------------------------------
    // Fills the upload file made by CreateDataFile("UPLOAD") with the students (ID above 0),
    // families, preferences (credentials left out) and the history since QZM::Range, in one
    // transaction, showing Progress. False after a message, and then no file is left.
    bool CreateUploadFile(const QString& file);
    // Opens the upload file as UD; false after "Can't open Database. Error: ..." and a beep.
    bool OpenUpLoadData(const QString& file);
    // Rows from the current-record properties (students, families, preferences) or the
    // values given, into UD.
    void AddUploadRecord();
    void AddUploadFamily();
    void AddUploadPrefs();
    void AddUploadHistory(const QString& historyID, const QString& transDate, const QString& trans,
                          const QString& amount, const QString& balance, const QString& mealDate,
                          const QString& alaCarte, qint64 transNumber);

    // ---- Payment-service student export (kvb_payschools.cpp) --------------------------------
    // Writes "send.txt" into App.PSExportLocation: one quoted, comma-separated line per
    // student with the balances. The outcome is shown; on a failure no file is left.
    void ExportPaySchools();

    // ---- Menu commands ----------------------------------------------------------------------
    // Whether the posting lock is taken now; nullopt when the lock row cannot be read.
    std::optional<bool> LockHeld();

    // A second connection to the same data for a reader on another thread, which opens it
    // there (nullptr when it cannot): the live connection's prepared statements are not
    // shared between threads. Made on the interface thread.
    using ConnectionOpener = std::function<std::unique_ptr<DbConnection>()>;
    ConnectionOpener ReaderOpener() const;
    // Whether the posting lock is held, read on any connection; nullopt when unreadable. A
    // missing lock row is a free lock.
    static std::optional<bool> LockHeldOn(DbConnection& db);

    // True when a connection is open; operations on a missing connection do nothing.
    bool isOpen() const { return RBData && RBData->isOpen(); }

private:
    // The students' names of the type-ahead searches.
    NameIndex m_studentNames;
    int m_lossSaidByWindow = 0;
    // Said for the action in hand; shared with the event loop's reset, which may come after the
    // store is gone.
    std::shared_ptr<bool> m_lossSaid = std::make_shared<bool>(false);
    // The loss is said for the action in hand: nothing more of it says it, or waits for the
    // server again.
    void markLossSaid();
    // A full disk: the windows that say it themselves, what they keep, and whether it was
    // said for the action in hand.
    int m_diskFullByWindow = 0;
    DiskFullSaidByWindow::Keep m_diskFullKeep = DiskFullSaidByWindow::Keep::Every;
    std::optional<QString> m_diskFullReport;
    std::shared_ptr<bool> m_diskFullSaid = std::make_shared<bool>(false);
    // Says a full disk's failure report once for the user's action, with what to do.
    void sayDiskFull(const QString& report);
    // The failure last made an outcome of, and the last said (or kept for a window).
    std::optional<Outcome> m_lastFailure;
    quint64 m_saidFailure = 0;
    // The windows that say a failure themselves, and the first failure kept for them with the
    // store's plain words for it.
    int m_outcomeByWindow = 0;
    std::optional<std::pair<Outcome, QString>> m_keptOutcome;
    void showOutcome(const Outcome& outcome, const QString& notDone);
    // The deletion of DeleteRecord, in its own transaction, saying nothing.
    Outcome deleteAccount(const QString& id, WithHistory history);
    Outcome storeImage(const QString& id, const QByteArray& image);
    // sayConnectionLost for a loss the outcome of an operation ended before saying it.
    void sayConnectionLost(const QString& report, DbConnection::Lost lost);
    // Shows the engine's own message alone, as the upgrade and the lock report failures.
    void showEngineMessage();
    // Shows the message of a failed statement; when the connection was lost, says that (once
    // for the user's action) after it.
    void sayFailure(const QString& text);
    // Ends a posting run's transaction: see SectionEndPostMeal.
    SectionResult endSection(const QString& statement, const QString& success,
                             const QString& failure, const QString& notPosted,
                             void (KVB::*rollback)(), const SectionEnded& ended);
    void runChecked(const QString& statement, const QString& location, qint64 step);
    // A station started while its server could not be reached: tries in the background
    // until the server answers, then takes the new connection and finishes the start.
    void joinWhenReachable();
    void joined(std::unique_ptr<ServerConnection> connection);
    std::shared_ptr<ServerJoin> m_serverJoin;
};
