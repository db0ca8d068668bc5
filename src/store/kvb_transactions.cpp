// Named posting transactions, the multi-user posting lock and the start-up write test.

#include "store/KVB.h"

#include "app/App.h"
#include "common/Prompt.h"

void KVB::SectionBeginPostMeal()
{
    ServerConnectCheck();
    runChecked(QStringLiteral("Begin Transaction PostMeal"),
               QStringLiteral("BeginTransactionPostMeal"), 3);
}

void KVB::SectionRollBackPostMeal()
{
    ServerConnectCheck();
    runChecked(QStringLiteral("RollBack Transaction PostMeal"), QStringLiteral("Error on Rollback"),
               3);
}

void KVB::SectionBeginPostDeposit()
{
    ServerConnectCheck();
    runChecked(QStringLiteral("Begin Transaction PostDeposit"),
               QStringLiteral("BeginTransactionPostDeposit"), 3);
}

void KVB::SectionRollBackPostDeposit()
{
    ServerConnectCheck();
    runChecked(QStringLiteral("RollBack Transaction PostDeposit"),
               QStringLiteral("Error on Rollback"), 3);
}

bool KVB::endSection(const QString& statement, const QString& success, const QString& failure,
                     void (KVB::*rollback)())
{
    ServerConnectCheck();
    if (!RBData)
        return false;
    if (RBData->execute(statement)) {
        Prompt::message(success);
        return true;
    }
    Prompt::message(failure, Prompt::Icon::Caution);
    (this->*rollback)();
    return false;
}

bool KVB::SectionEndPostMeal()
{
    return endSection(
        QStringLiteral("End Transaction PostMeal"),
        QStringLiteral("The Meal Report was posted successfully."),
        QStringLiteral("The Meal Report may not have been posted corectly. Please check "
                       "histories and the summary report. If the report did not post "
                       "properly you may be able to try again. Call Ostrel with "
                       "questions."),
        &KVB::SectionRollBackPostMeal);
}

bool KVB::SectionEndPostDeposit()
{
    return endSection(
        QStringLiteral("End Transaction PostDeposit"),
        QStringLiteral("The deposit report was posted successfully."),
        QStringLiteral("The deposit report may not have been posted correctly. Please "
                       "check histories and the summary report. If the report did not "
                       "post properly you may be able to try again. Call Ostrel with "
                       "questions."),
        &KVB::SectionRollBackPostDeposit);
}

void KVB::SectionEnd()
{
    ServerConnectCheck();
    if (RBData)
        RBData->execute(QStringLiteral("End Transaction"));
}

bool KVB::LockCheck()
{
    ServerConnectCheck();
    if (!App().postgres)
        return false;
    if (!isOpen()) {
        Prompt::message(QStringLiteral("The database check routine failed. Please report to "
                                       "Ostrel. Let the tech know exactly what process you were "
                                       "trying to preform."),
                        Prompt::Icon::Stop);
        return false;
    }
    const auto rows =
        RBData->select(QStringLiteral("Select rowid,Track from Students where ID = -1"));
    if (!rows) {
        Prompt::message(QStringLiteral("The database check routine failed. Please report to "
                                       "Ostrel. Let the tech know exactly what process you were "
                                       "trying to preform."),
                        Prompt::Icon::Stop);
        return false;
    }
    if (rows->rowCount() == 0) {
        // The lock row is made free; taking it is LockSet's job alone.
        RBData->execute(
            QStringLiteral("INSERT OR IGNORE INTO Students (ID, Track) VALUES (-1, 0)"));
        return false;
    }
    return rows->field(QStringLiteral("Track")).toString().trimmed() == QLatin1String("-1");
}

bool KVB::LockSet()
{
    ServerConnectCheck();
    if (!RBData)
        return false;
    if (!App().postgres) {
        if (!RBData->execute(QStringLiteral("UPDATE Students SET Track = -1 WHERE ID = -1"))) {
            showEngineMessage();
            return false;
        }
        return true;
    }
    // Checking and taking are one statement, so two stations can never both take the lock.
    const bool ok =
        RBData->execute(
            QStringLiteral("INSERT OR IGNORE INTO Students (ID, Track) VALUES (-1, 0)")) &&
        RBData->execute(
            QStringLiteral("UPDATE Students SET Track = -1 WHERE ID = -1 AND Track = 0"));
    if (!ok) {
        showEngineMessage();
        return false;
    }
    return RBData->changes() == 1;
}

bool KVB::LockReset()
{
    ServerConnectCheck();
    if (!RBData)
        return false;
    if (!RBData->execute(QStringLiteral("UPDATE Students SET Track = 0 WHERE ID = -1"))) {
        showEngineMessage();
        return false;
    }
    return true;
}

bool KVB::CheckWriteData()
{
    ServerConnectCheck();
    if (!isOpen())
        return false;
    const QString location = QStringLiteral("CheckWriteData");
    RBData->execute(QStringLiteral("Delete from ParentCheck"));
    CheckError(location, 1);
    auto rows = RBData->select(QStringLiteral("Select rowid, * from parentcheck"));
    CheckError(location, 1);
    if (!rows || RBData->error() || rows->rowCount() >= 1)
        return false;
    if (!RBData->insertRecord(QStringLiteral("ParentCheck"),
                              {{QStringLiteral("Who"), QStringLiteral("test")}}))
        return false;
    rows = RBData->select(QStringLiteral("Select rowid, * from parentcheck"));
    CheckError(location, 1);
    return rows && !RBData->error() && rows->rowCount() >= 1;
}
