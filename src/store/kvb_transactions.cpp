// Named posting transactions, the multi-user posting lock and the start-up write test.

#include "store/KVB.h"

#include "app/App.h"
#include "store/StoreNotices.h"
#include "store/StoreTransaction.h"

void KVB::SectionBeginPostMeal()
{
    ServerConnectCheck();
    if (!RBData)
        return;
    // The run reads and then writes: it takes the write lock at once, so no other station's
    // commit comes between its reads and its first write. Not on tables short of this version.
    if (RBData->mayBeginWrites())
        RBData->begin(QStringLiteral("Begin Immediate Transaction PostMeal"));
    CheckError(QStringLiteral("BeginTransactionPostMeal"), 3);
}

void KVB::SectionRollBackPostMeal()
{
    ServerConnectCheck();
    if (!RBData)
        return;
    RBData->rollback(QStringLiteral("RollBack Transaction PostMeal"));
    CheckError(QStringLiteral("Error on Rollback"), 3);
}

void KVB::SectionBeginPostDeposit()
{
    ServerConnectCheck();
    if (!RBData)
        return;
    if (RBData->mayBeginWrites())
        RBData->begin(QStringLiteral("Begin Immediate Transaction PostDeposit"));
    CheckError(QStringLiteral("BeginTransactionPostDeposit"), 3);
}

void KVB::SectionRollBackPostDeposit()
{
    ServerConnectCheck();
    if (!RBData)
        return;
    RBData->rollback(QStringLiteral("RollBack Transaction PostDeposit"));
    CheckError(QStringLiteral("Error on Rollback"), 3);
}

namespace {

const QChar kCR(13);
// SQLite's code for a full disk (its extended forms share the low byte).
constexpr qint64 kDiskFull = 13;

// What became of a run the database did not store, and what to check, said after the failure
// text: its commit was refused and undone (or not even undone), or the engine ended its
// transaction itself after a failed statement of the run, which stopped the run there.
enum class Unstored { Undone, NotUndone, EndedInRun };

QString unstoredRunText(qint64 code, const QString& message, Unstored how)
{
    const QString error = QStringLiteral(" (error ") + QString::number(code) +
                          QStringLiteral(": ") + message + QLatin1Char(')');
    if (how == Unstored::NotUndone)
        return QStringLiteral("What happened: the database refused to store the run") + error +
               QStringLiteral(", and it could not be undone either. Before you run the report "
                              "again, check the histories and the summary report for its "
                              "entries.");
    const bool ended = how == Unstored::EndedInRun;
    const QString nothing =
        ended ? QStringLiteral(", so the run stopped and nothing of it was posted.")
              : QStringLiteral(", so the run was undone and nothing of it was posted.");
    const QString endedItself =
        QStringLiteral("What happened: the database ended the run's transaction itself");
    if ((code & 0xff) == kDiskFull)
        return (ended ? endedItself + QStringLiteral(" because ")
                      : QStringLiteral("What happened: ")) +
               KVB::fullDiskSubject() + error + nothing + QStringLiteral(" What to check: ") +
               KVB::makeRoomText(QStringLiteral("run the report again"));
    if (ended)
        return endedItself + QStringLiteral(" after an error") + error + nothing +
               QStringLiteral(" What to check: run the report again; if it stops again, give "
                              "this message to your Platewell administrator.");
    return QStringLiteral("What happened: the database refused to store the run") + error +
           nothing +
           QStringLiteral(" What to check: run the report again; if it is refused again, give "
                          "this message to your Platewell administrator.");
}

const QString kPostMealFailure =
    QStringLiteral("The Meal Report may not have been posted corectly. Please check "
                   "histories and the summary report. If the report did not post "
                   "properly you may be able to try again. Call Ostrel with "
                   "questions.");
const QString kPostDepositFailure =
    QStringLiteral("The deposit report may not have been posted correctly. Please "
                   "check histories and the summary report. If the report did not "
                   "post properly you may be able to try again. Call Ostrel with "
                   "questions.");

} // namespace

KVB::SectionResult KVB::endSection(const QString& statement, const QString& success,
                                   const QString& failure, const QString& notPosted,
                                   void (KVB::*rollback)(), const SectionEnded& ended)
{
    ServerConnectCheck();
    SectionResult result;
    if (!RBData)
        return result;
    // The keys of entries posted long ago go with the run, in its transaction, by their age on
    // the data file's own clock (on a server the statement runs there), never by this station's
    // date. Only a register or a deposit window that is still open writes an entry again (one
    // whose answer it never had), as soon as the server or the data file answers it again: a
    // month is far more than any such wait. Sent ahead of the commit, it costs no exchange;
    // it fails only where the commit would (a full disk), and is said with it.
    if (RBData->inTransaction())
        RBData->send(
            QStringLiteral("DELETE FROM PostedKeys WHERE PostedDate < date('now', '-30 days')"));
    result.committed = RBData->commit(statement);
    QString what;
    bool undone = false;
    if (!result.committed) {
        result.lost = RBData->lost();
        if (result.lost == DbConnection::Lost::No) {
            const qint64 code = RBData->errorCode();
            const QString message = RBData->errorMessage();
            // The engine ends the transaction itself on some failures (a full disk): a rollback
            // then would only report that none is open.
            if (RBData->inTransaction())
                (this->*rollback)();
            undone = !RBData->inTransaction();
            what = unstoredRunText(code, message, undone ? Unstored::Undone : Unstored::NotUndone);
        }
    }
    if (ended)
        ended(result);
    // The lock's release, in `ended`, met the same full disk: said here, with the run.
    if (!result.committed && result.lost == DbConnection::Lost::No) {
        if (const auto fullDisk = DiskFullSaidByWindow::takeFrom(*this)) {
            what += QString(kCR) + kCR + lockLeftText(*fullDisk);
            result.lockSaid = true;
        }
    }
    if (result.committed)
        StoreNotices::message(success);
    else if (result.lost == DbConnection::Lost::No)
        // A run known to be undone says so plainly; "may not have been posted" is for one
        // that could not be undone either.
        StoreNotices::message((undone ? notPosted : failure) + kCR + kCR + what,
                              StoreNotices::Kind::Caution);
    return result;
}

KVB::SectionResult KVB::SectionEndPostMeal(const SectionEnded& ended)
{
    return endSection(QStringLiteral("End Transaction PostMeal"),
                      QStringLiteral("The Meal Report was posted successfully."), kPostMealFailure,
                      runNotPostedText(true), &KVB::SectionRollBackPostMeal, ended);
}

KVB::SectionResult KVB::SectionEndPostDeposit(const SectionEnded& ended)
{
    return endSection(QStringLiteral("End Transaction PostDeposit"),
                      QStringLiteral("The deposit report was posted successfully."),
                      kPostDepositFailure, runNotPostedText(false),
                      &KVB::SectionRollBackPostDeposit, ended);
}

QString KVB::runNotPostedText(bool meal)
{
    return meal ? QStringLiteral("The Meal Report was not posted.")
                : QStringLiteral("The deposit report was not posted.");
}

QString KVB::endedRunText(qint64 code, const QString& message)
{
    return unstoredRunText(code, message, Unstored::EndedInRun);
}

void KVB::SectionEnd()
{
    ServerConnectCheck();
    if (RBData)
        RBData->commit(QStringLiteral("End Transaction"));
}

bool KVB::LockCheck()
{
    ServerConnectCheck();
    if (!App().postgres)
        return false;
    const auto rows =
        isOpen() ? RBData->select(QStringLiteral("Select rowid,Track from Students where ID = -1"))
                 : nullptr;
    if (!rows) {
        sayFailure(QStringLiteral("The database check routine failed. Please report to Ostrel. Let "
                                  "the tech know exactly what process you were trying to "
                                  "preform."));
        return false;
    }
    if (rows->rowCount() == 0) {
        // The lock row is made free; taking it is LockSet's job alone.
        writeAsOne(QStringLiteral("CheckLock"), 1, [&] {
            return RBData->execute(
                QStringLiteral("INSERT OR IGNORE INTO Students (ID, Track) VALUES (-1, 0)"));
        });
        return false;
    }
    return rows->field(QStringLiteral("Track")).toString().trimmed() == QLatin1String("-1");
}

bool KVB::LockSet()
{
    ServerConnectCheck();
    if (!RBData)
        return false;
    if (!App().postgres)
        return writeLockRow(QStringLiteral("UPDATE Students SET Track = -1 WHERE ID = -1"));
    // Checking and taking are one statement, so two stations can never both take the lock.
    qint64 taken = 0;
    const bool ok = writeAsOne(
        [this] { sayLockFailure(); },
        [&] {
            const bool run =
                RBData->execute(
                    QStringLiteral("INSERT OR IGNORE INTO Students (ID, Track) VALUES (-1, 0)")) &&
                RBData->execute(
                    QStringLiteral("UPDATE Students SET Track = -1 WHERE ID = -1 AND Track = 0"));
            if (!run)
                sayLockFailure();
            taken = RBData->changes();
            return run;
        });
    return ok && taken == 1;
}

void KVB::sayLockFailure()
{
    // The caller says what became of the lock in its own words, the database's after them; a
    // full disk only is given to it here, with what to do about it.
    if (diskFull())
        sayDiskFull(RBData->errorMessage());
}

QString KVB::lockFailureWords() const
{
    return RBData && RBData->error() && !diskFull()
               ? QStringLiteral("The database answered: ") + RBData->errorMessage()
               : QString();
}

QString KVB::lockNotTakenText(const std::optional<QString>& fullDisk)
{
    if (!fullDisk || !isOpen())
        return {};
    const QString error = QStringLiteral(" (error ") + QString::number(RBData->errorCode()) +
                          QStringLiteral(": ") + *fullDisk + QLatin1Char(')');
    // The statement failed; what it left is read, not assumed.
    const std::optional<bool> held = LockHeldOn(*RBData);
    const QString lock =
        held == false
            ? QStringLiteral(" Nothing is locked and nothing was posted: the data file does not "
                             "need to be reset.")
        : held == true
            ? QStringLiteral(" Nothing was posted. The lock shows as taken: when no other "
                             "station is posting a report, an administrator can clear it "
                             "through Utilities > Reset Lock once there is room.")
            : QStringLiteral(" Nothing was posted.");
    return QStringLiteral("What happened: ") + fullDiskSubject() + error +
           QStringLiteral(", so the lock could not be taken.") + lock +
           QStringLiteral(" What to do: ") + makeRoomText(QStringLiteral("press CONTINUE again"));
}

QString KVB::lockLeftText(const QString& fullDisk)
{
    const QString error = QStringLiteral(" (error ") + QString::number(kDiskFull) +
                          QStringLiteral(": ") + fullDisk + QLatin1Char(')');
    const std::optional<bool> held = isOpen() ? LockHeldOn(*RBData) : std::nullopt;
    if (held == false)
        return QStringLiteral("Letting go of the data file lock was refused too, as ") +
               fullDiskSubject() + error +
               QStringLiteral(", but the lock is free: it does not need to be reset.");
    return QStringLiteral("What happened to the lock: ") + fullDiskSubject() + error +
           QStringLiteral(", so the data file lock the run took could not be let go") +
           (held == true ? QStringLiteral(": it is still set, and every report says the data "
                                          "file is locked until it is reset.")
                         : QStringLiteral(" and may still be set.")) +
           QStringLiteral(" What to do: ") +
           makeRoomText(QStringLiteral("clear the lock through Utilities > Reset Lock before "
                                       "the report is run again"));
}

bool KVB::LockReset()
{
    ServerConnectCheck();
    if (!RBData)
        return false;
    return writeLockRow(QStringLiteral("UPDATE Students SET Track = 0 WHERE ID = -1"));
}

bool KVB::writeLockRow(const QString& update)
{
    return writeAsOne(
        [this] { sayLockFailure(); },
        [&] {
            if (RBData->execute(update))
                return true;
            sayLockFailure();
            return false;
        });
}

bool KVB::CheckWriteData(QString* why)
{
    ServerConnectCheck();
    if (!isOpen())
        return false;
    // One transaction that holds the write lock: stations started together each test their
    // own row, and never read another's as their delete not taking. Nothing is shown: the
    // start says what a failure means, with the database's own words after its own.
    StoreTransaction test(RBData.get(), QStringLiteral("CheckWriteData"));
    const auto failed = [&] {
        if (why && RBData->error())
            *why = RBData->errorMessage();
        return false;
    };
    if (!test.begun() || !RBData->execute(QStringLiteral("Delete from ParentCheck")))
        return failed();
    auto rows = RBData->select(QStringLiteral("Select rowid, * from parentcheck"));
    if (!rows || rows->rowCount() >= 1)
        return failed();
    if (!RBData->insertRecord(QStringLiteral("ParentCheck"),
                              {{QStringLiteral("Who"), QStringLiteral("test")}}))
        return failed();
    rows = RBData->select(QStringLiteral("Select rowid, * from parentcheck"));
    if (!rows || rows->rowCount() < 1 || !test.commit())
        return failed();
    return true;
}
