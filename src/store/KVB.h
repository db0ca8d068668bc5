#pragma once

// The data store: the one object through which the program reaches its data. It holds the
// live connection (the SQLite data file or the database server), the connections of the
// upload file and the backup copy while they are built, and the preferences cache.
//
// Conventions of every operation: call ServerConnectCheck first; send values as bound
// parameters; after a statement, CheckError(location, step) shows the four-line database
// error and the operation goes on unless it says otherwise; records pass through App's
// current-record properties.
//
// The implementation is split by what it works on: kvb_core.cpp (hooks, error report),
// kvb_connection.cpp (engines), kvb_schema.cpp (creation and upgrade), kvb_transactions.cpp
// (named transactions, lock, write test), and one file per area of data.

#include "common/Money.h"
#include "store/DbConnection.h"

#include <QHash>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class ListControl;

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
    // The four-line report of a failed statement on any connection.
    static QString errorReport(const DbConnection& connection, const QString& location,
                               qint64 step);

    // ---- Connection -----------------------------------------------------------------------
    bool ServerStartup();
    void OpenNewData();
    void CloseNewData();
    void VAC();
    void sethost(const QString& host);
    bool CheckForData();
    void CreateCode();
    QString GetCode();
    void WriteCode(const QString& code);

    // ---- Schema: creation and in-place upgrade ----------------------------------------------
    // Mode "CREATE", "BACKUP" or "UPLOAD"; the new file's path, or empty when none was made.
    QString CreateDataFile(const QString& mode);
    void CheckDataUpdate();
    void UpdateTables();
    bool CheckFields(const QString& name, RecordSet* list);
    bool CheckTables(const QString& name, RecordSet* list) { return CheckFields(name, list); }

    // ---- Named transactions, posting lock, write test ---------------------------------------
    void SectionBeginPostMeal();
    void SectionEndPostMeal();
    void SectionRollBackPostMeal();
    void SectionBeginPostDeposit();
    void SectionEndPostDeposit();
    void SectionRollBackPostDeposit();
    void SectionEnd();
    bool LockCheck();
    bool LockSet();
    bool LockReset();
    bool CheckWriteData();

    // ---- Preferences ------------------------------------------------------------------------
    void PerfsMassLoad();
    QString GetPerf(const QString& key);
    void PrefsReadRates();
    void PrefsReadTeachers();
    void PrefsRead();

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

    // Pending entries (kvb_posting.cpp). The writers answer whether the row was stored.
    bool AddMealRecord(const QString& kind, const QString& amount, const QString& ID,
                       const QString& name, qint64 mealTrans, const QString& date,
                       qint64 number, const QString& alaCarte);
    bool DepBulk(const QString& ID, const QString& amount, const QString& name);
    void CountMealType();
    void CountMealAdd(const QString& code);
    void MealDelete(const QString& kind);
    void MealDeleteAll();
    void DeleteMealItem(const QString& kind, const QString& ID, const QString& date,
                        qint64 number, const QString& amount);
    // Delete the listed pending rows of the station's kind; false (and nothing deleted) when
    // any of them could not be deleted.
    bool MealDeletePost(const QString& kind, const std::vector<qint64>& rowids);
    bool DepDelete(const std::vector<qint64>& rowids);
    bool DeleteDepositItem(const QString& kind, qint64 rowid);

    // Pending sums and register lists. Sums are signed: deposits add, charges subtract.
    Money::Cents MealsInWaiting(const QString& ID);
    Money::Cents MealsInWaitingFamily(const QString& list);
    bool GetLunchData(const QString& kind, ListControl& list);
    void DisplayLRM(const QString& query, const QVariantList& params, ListControl& list);

    // Report list loaders: false when the pending rows could not be read.
    bool MealLoadReport(const QString& kind, qint64 order, ListControl& list);
    bool DepLoadReport(ListControl& list);
    bool DepLoadDep(ListControl& list);

    // Register account lookup and the day counter (kvb_accountposting.cpp).
    qint64 GetSingleLunch(const QString& ID);
    qint64 CheckDup(const QString& id);

    // Posting to accounts. A charge that cannot be made asks Continue or Abort Report;
    // Abort rolls the run back and frees the posting lock.
    enum class PostResult { Posted, Skipped, Aborted };
    PostResult PostStudentMeal(const QString& ID);
    PostResult PostFamilyMeal(const QString& FamilyID);
    qint64 PostStudentDeposit(const QString& ID, const QString& Amount);
    qint64 PostFamilyDeposit(const QString& FamilyID, const QString& Amount);
    qint64 PostStudentDepositTrial(const QString& ID, const QString& Amount);
    qint64 PostFamilyDepositTrial(const QString& FamilyID, const QString& Amount);
    void SavePostLunch(const QString& id);
    void MoveMoney();

    // Further pending-entry operations that no window calls.
    void DepSaveTrial(qint64 n, ListControl& list);
    qint64 AlaRead(const QString& aType, const QString& prefix);

    // History rows and queries (kvb_history.cpp).
    void AddHistoryRecord(const QString& ID, const QString& name, const QString& kind,
                          const QString& amount, const QString& balance, const QString& date,
                          const QString& mealDate, const QString& alaCarte, qint64 number,
                          const QString& status);
    qint64 AddMealDepositHistoryRecord(const QString& ID, const QString& name,
                                       const QString& kind, const QString& amount,
                                       const QString& balance, const QString& date,
                                       const QString& mealDate, const QString& alaCarte,
                                       qint64 number, const QString& status);
    qint64 CountHistoryCursor(const QString& text);
    std::unique_ptr<RecordSet> DisplayHistory(const QString& selection,
                                              const QVariantList& params = {});
    void DisplayHistoryList(const QString& selection, const QVariantList& params,
                            ListControl& list);
    void FixHistory();
    bool CheckdupHist(const QString& id);
    std::unique_ptr<RecordSet> HistGetCounts(const QString& ID, const QString& prefix);
    void mealCompare(ListControl& list);
    std::unique_ptr<RecordSet> GetPOSHistory(const QString& ID, const QString& firstDay,
                                             const QString& lastDay);
    QHash<QString, QString> LoadTracksDictionary();
    QString AlaCarteSearch(ListControl& list, const QString& month, const QString& year);

    // True when a connection is open; operations on a missing connection do nothing.
    bool isOpen() const { return RBData && RBData->isOpen(); }

private:
    // Shows the engine's own message alone, as the upgrade and the lock report failures.
    void showEngineMessage();
    // Shows the end-of-posting message and rolls back on failure.
    void endSection(const QString& statement, const QString& success, const QString& failure,
                    void (KVB::*rollback)());
    void runChecked(const QString& statement, const QString& location, qint64 step);
};
