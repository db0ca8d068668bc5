// The full backup copy of the data that the launcher's backup button and the record import
// offer.

#include "app/App.h"
#include "common/Progress.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "store/KVB.h"

namespace Code {

void CreateBackup()
{
    KVB& store = *App().RDB;
    const QString file = store.CreateDataFile(QStringLiteral("BACKUP"));
    if (file.isEmpty()) {
        Prompt::message(QStringLiteral("The BACKUP File was not created. Try again."));
        Progress::closeIfOpen();
        return;
    }
    // A failed copy reports itself.
    if (store.CreateBACKUPFile(file)) {
        Prompt::message(QStringLiteral("BACUP File Created!"));
        Progress::closeIfOpen();
    }
}

} // namespace Code
