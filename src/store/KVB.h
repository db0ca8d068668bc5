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

#include "store/DbConnection.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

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

    // ---- Pending entries --------------------------------------------------------------------
    void CountMealType();

    // ---- Menu commands ----------------------------------------------------------------------
    // Whether the posting lock is taken now; nullopt when the lock row cannot be read.
    std::optional<bool> LockHeld();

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
