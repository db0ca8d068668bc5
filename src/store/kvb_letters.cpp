// Letter templates: the template menus, loading one by its subject, adding, replacing and
// removing, and the plausibility test of an e-mail address.

#include "store/KVB.h"

#include "app/App.h"
#include "store/Records.h"
#include "store/StoreNotices.h"
#include "store/StoreTransaction.h"

// Loads, stores and deletes rows of the Letters table, with the App object as the shared buffer
// for the letter in hand. DBGetLetter fills App's fields from the lowest ID that has the subject
// and leaves them untouched when no row is found. Adding and saving go the other way, through
// insertLetter, so App's subject and Letter must be set before either call. The address test at
// the end only passes its text on to App.
bool KVB::DBGetLetter(const QString& subject)
{
    ServerConnectCheck();
    if (!isOpen())
        return false;
    const auto rows = RBData->select(
        QStringLiteral("Select rowid, * from Letters where Subject = ? order by ID"), {subject});
    if (!rows)
        return false;
    CheckError(QStringLiteral("GetLetter"), 1);
    if (rows->rowCount() == 0)
        return false;
    CheckError(QStringLiteral("GetLoginRecord"), 1);
    class App& app = App();
    app.Active = rows->text(QStringLiteral("Active"));
    app.subject = rows->text(QStringLiteral("Subject"));
    app.Letter = rows->text(QStringLiteral("Letter"));
    app.LetterID = rows->text(QStringLiteral("ID"));
    CheckError(QStringLiteral("GetSingleRecord"), 99);
    return true;
}

// Shared by DBAddLetter and DBSaveLetter. The row takes its text from App but is stored with
// Active "YES", whatever App.Active holds. No ID is passed, so a saved template is a new row, not
// an update of the old one.
bool KVB::insertLetter()
{
    CheckError(QStringLiteral("AddLetter"), 0);
    const class App& app = App();
    return writeAsOne(QStringLiteral("AddLetter"), 1, [&] {
        return RBData->insertRecord(QStringLiteral("Letters"),
                                    {{QStringLiteral("Active"), QStringLiteral("YES")},
                                     {QStringLiteral("Subject"), app.subject},
                                     {QStringLiteral("Letter"), app.Letter}});
    });
}

bool KVB::DBAddLetter()
{
    ServerConnectCheck();
    if (!isOpen()) {
        StoreNotices::message(QStringLiteral("There was a nil exception"),
                              StoreNotices::Kind::Stop);
        return false;
    }
    if (!insertLetter())
        return false;
    // This commits whatever transaction is open on the connection, which is why DBSaveLetter calls
    // insertLetter directly and keeps its own commit.
    if (RBData->inTransaction())
        RBData->commit();
    return true;
}

bool KVB::DBSaveLetter(const QString& id)
{
    ServerConnectCheck();
    if (!isOpen()) {
        Records::endRun(QStringLiteral("Error happened in SaveLetter. Trying to access record "
                                       "number ") +
                        id);
        return false;
    }
    // The old template goes only when its replacement is stored.
    StoreTransaction transaction(RBData.get(), QStringLiteral("SaveLetter"));
    // The order matters: if the transaction did not begin, the || stops before the delete runs.
    if (!transaction.begun() ||
        !RBData->execute(QStringLiteral("Delete from Letters where ID = ?"), {id})) {
        showEngineMessage();
        CheckError(QStringLiteral("DBUpdateUser"), 5);
        return false;
    }
    if (insertLetter() && transaction.commit())
        return true;
    CheckError(QStringLiteral("DBUpdateUser"), 99);
    return false;
}

// Works from the id alone; a letter already loaded into App stays there.
bool KVB::removeLetter(const QString& id)
{
    ServerConnectCheck();
    if (!isOpen()) {
        Records::endRun(QStringLiteral("Error happened in DBRemoveLetter. Trying to access "
                                       "record number ") +
                        id);
        return false;
    }
    writeAsOne(QStringLiteral("DBRemoveLetter"), 5, [&] {
        const bool removed =
            RBData->execute(QStringLiteral("Delete from Letters where ID = ?"), {id});
        if (!removed)
            showEngineMessage();
        CheckError(QStringLiteral("DBRemoveLetter"), 5);
        return removed;
    });
    return true;
}

bool KVB::emailtest(const QString& address)
{
    ServerConnectCheck();
    return App().emailtest(address);
}
