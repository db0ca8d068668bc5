// The year-end clearing: counters, balances, history and summaries cleared for a new school
// year, balances carried over as history rows, and the externals folder emptied.

#include "store/KVB.h"

#include "app/App.h"
#include "common/Dates.h"
#include "common/QZM.h"
#include "store/StoreNotices.h"
#include "store/StoreTransaction.h"
#include "tools/PostingLock.h"

#include <algorithm>
#include <optional>

namespace {

struct ClearOption {
    char code;
    const char* title;
    std::vector<const char*> statements;
};

// Options 1 to 4: fixed statements, their progress title; the error step is the code.
const std::vector<ClearOption>& fixedOptions()
{
    static const std::vector<ClearOption> options{
        {'1',
         "Clearing Accounts Data...",
         {"UPDATE Students SET Milks = 0", "UPDATE Students SET Breakfasts = 0",
          "UPDATE Students SET Lunches = 0", "UPDATE Students SET Snacks = 0",
          "UPDATE Students SET Ala_Carte = 0", "UPDATE Students SET Deposit_Total = 0",
          "UPDATE Students SET Last_Deposit = 0", "UPDATE Students SET Last_Deposit_Date = ' '",
          "UPDATE Students SET Last_Transaction_Date = ' '"}},
        {'2', "Clearing Account Balances...", {"UPDATE Students SET Balance = '0'"}},
        {'3', "Clearing Family Data...", {"UPDATE Families SET Dep_Total = '0'"}},
        {'4', "Clearing Family Balances...", {"UPDATE Families SET Family_Amt = 0"}},
    };
    return options;
}

// Runs a clearing option "1" to "6" under its progress title; without cut-off dates, "5" and
// "6" delete every row. nullopt for any other code; else whether its statements ran.
std::optional<bool> clearData(DbConnection& db, char code, const QString* historyCutOff,
                              const QString* summariesCutOff)
{
    StoreNotices::Progress* progress = &StoreNotices::progress();
    const auto fixed =
        std::find_if(fixedOptions().begin(), fixedOptions().end(),
                     [code](const ClearOption& option) { return option.code == code; });
    if (fixed != fixedOptions().end()) {
        progress->setTitle(QLatin1String(fixed->title));
        progress->refreshNow();
        bool ok = true;
        for (const char* statement : fixed->statements)
            ok = ok && db.execute(QLatin1String(statement));
        return ok;
    }
    if (code != '5' && code != '6')
        return std::nullopt;
    const bool history = code == '5';
    progress->setTitle(history ? QStringLiteral("Clearing History Data...")
                               : QStringLiteral("Clearing Summary Data..."));
    progress->refreshNow();
    const QString* cutOff = history ? historyCutOff : summariesCutOff;
    const QString table = history ? QStringLiteral("History") : QStringLiteral("Summaries");
    if (!cutOff)
        return db.execute(QStringLiteral("DELETE FROM ") + table);
    return db.execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") +
                          (history ? QStringLiteral("TransDate") : QStringLiteral("Date")) +
                          QStringLiteral(" <= ?"),
                      {*cutOff});
}

const QString kFolderTrouble =
    QStringLiteral("I had trouble deleting the DEZozurodev folder. You will need to delete this "
                   "folder manually from the documents folder.");
const QString kFolderDeleted = QStringLiteral(
    "The DEZozurodev folder was deleted successfully! The program will now shut down. On "
    "restart, an empty externals folder will be created.");

} // namespace

KVB::YearClearEnd KVB::YearClear(const QString& options, const QString& historyCutOff,
                                 const QString& summariesCutOff)
{
    ServerConnectCheck();
    if (!isOpen() || !structureSoundFor(QStringLiteral("the year-end clearing")))
        return YearClearEnd::Failed;
    class App& app = App();
    // Counters and balances are what a running report reads and writes. The posting lock is
    // taken inside the clearing's own transaction and let go again before it commits: a station
    // lost half way leaves it free, as the rollback does.
    const bool lock = app.postgres;
    // A failed step is said once, with what became of the clearing, after its transaction ended.
    OutcomeSaidByWindow steps(*this);
    std::optional<StoreTransaction> clearing(std::in_place, RBData.get(),
                                             QStringLiteral("YearClear"));
    if (lock && clearing->begun() && !LockSet()) {
        const bool failed = RBData->error();
        const QString words = failed ? lockFailureWords() : QString();
        clearing.reset();
        if (!failed)
            PostingLock::tellHeld();
        else if (!words.isEmpty())
            StoreNotices::message(
                QStringLiteral("The posting lock could not be taken, so nothing was "
                               "cleared. Try again in a moment.\r\r") +
                    words,
                StoreNotices::Kind::Caution);
        return YearClearEnd::Failed;
    }
    StoreNotices::Progress* progress = &StoreNotices::progress();
    progress->setMaximum(0);
    progress->refreshNow();
    const QString where = QStringLiteral("Year Clear");

    // Everything but the folder is one transaction: a clearing stopped half way would leave
    // balances cleared and no carry-over, or history gone and counters kept.
    bool ok = clearing->begun();
    bool folder = false;
    for (const QChar code : options) {
        if (!ok)
            break;
        const char c = code.toLatin1();
        if (const auto ran = clearData(*RBData, c, &historyCutOff, &summariesCutOff)) {
            ok = *ran;
            CheckError(where, c - '0');
        } else if (c == '7') {
            ok = PostHistoryStudentBalance() && (!app.FamilyBalance || PostHistoryFamBalance());
        } else if (c == '8') {
            folder = true;
        }
    }
    ok = ok && (!lock || LockReset());
    const Outcome committed = ok && !clearing->commit() ? failure(where, 0) : Outcome::success();
    ok = ok && committed;
    clearing.reset();
    if (!ok) {
        StoreNotices::progressEnds();
        steps.sayNotDone(QStringLiteral("The year-end clearing was stopped. Nothing was cleared."),
                         committed);
        return YearClearEnd::Failed;
    }
    if (folder) {
        StoreNotices::progressEnds();
        if (DeleteExternals())
            return YearClearEnd::Quit;
    }
    StoreNotices::progressEnds();
    return YearClearEnd::Done;
}

bool KVB::DeleteExternals()
{
    class App& app = App();
    QString externals = app.ExternalsLocation;
    if (externals.endsWith(QLatin1Char('/')) || externals.endsWith(QLatin1Char('\\')))
        externals.chop(1);
    if (QZM::DeleteEntireFolder(externals, false) != 0) {
        StoreNotices::message(kFolderTrouble);
        return false;
    }
    StoreNotices::message(kFolderDeleted);
    return true;
}

KVB::YearClearEnd KVB::YearClear1(const QString& options)
{
    ServerConnectCheck();
    if (!isOpen())
        return YearClearEnd::Failed;
    StoreNotices::Progress* progress = &StoreNotices::progress();
    progress->setMaximum(0);
    const QString where = QStringLiteral("Year Clear");
    for (const QChar code : options) {
        const char c = code.toLatin1();
        if (clearData(*RBData, c, nullptr, nullptr))
            CheckError(where, c - '0');
    }
    StoreNotices::progressEnds();
    return YearClearEnd::Done;
}

namespace {

// Writes one carry-over row per account of the query (ID, amount[, status]); false at the
// first row that was refused.
bool postBalances(KVB& store, const QString& sql, bool families)
{
    const QString mealDate = Dates::sqlDate(Dates::today());
    const auto rows = store.RBData->select(sql);
    if (!rows) {
        if (families)
            StoreNotices::message(store.RBData->errorMessage());
        return false;
    }
    for (const auto& row : rows->rows()) {
        const QString amount = Money::text(Money::toCents(row.at(1).toString()));
        const QString status = families ? QString() : row.at(2).toString();
        if (!store.AddHistoryRecord(row.at(0).toString(), QString(),
                                    QStringLiteral("Year End Balance"), amount, amount, QString(),
                                    mealDate, QString(), 0, status))
            return false;
    }
    return true;
}

} // namespace

bool KVB::PostHistoryStudentBalance()
{
    ServerConnectCheck();
    return isOpen() &&
           postBalances(*this, QStringLiteral("SELECT ID, Balance, Status FROM Students"), false);
}

bool KVB::PostHistoryFamBalance()
{
    ServerConnectCheck();
    return isOpen() &&
           postBalances(*this, QStringLiteral("SELECT FamilyID, Family_Amt FROM Families"), true);
}
