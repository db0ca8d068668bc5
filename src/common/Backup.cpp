// The full backup copy of the data that the launcher's backup button and the record import
// offer.

#include "app/App.h"
#include "common/Progress.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "store/KVB.h"

namespace Code {

bool CreateBackup(BackupNotes notes)
{
    KVB& store = *App().RDB;
    const QString file = store.CreateDataFile(QStringLiteral("BACKUP"));
    if (file.isEmpty()) {
        if (notes == BackupNotes::NoFileSaid)
            Prompt::message(QStringLiteral("The BACKUP File was not created. Try again."));
        Progress::closeIfOpen();
        return false;
    }
    // A failed copy reports itself (and removes what it made).
    if (!store.CreateBACKUPFile(file)) {
        if (notes == BackupNotes::FailureSaid)
            Prompt::message(QStringLiteral("Backup was not created."));
        return false;
    }
    Prompt::message(QStringLiteral("BACUP File Created!"));
    Progress::closeIfOpen();
    return true;
}

} // namespace Code
