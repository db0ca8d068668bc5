// The full backup copy of the data that the launcher's backup button and the imports offer.

#include "app/App.h"
#include "common/Dates.h"
#include "common/Paths.h"
#include "common/Progress.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "store/KVB.h"

#include <QDate>
#include <QDir>

namespace Code {

QString ChooseBackupFile()
{
    Prompt::FileRequest request;
    // Offered where the start of the program looks for the latest backup when the data file
    // is found damaged, whatever folder the program was started from.
    request.folder = QDir(Paths::documentsFolder()).absolutePath();
    request.suggestedName = QStringLiteral("Backup-") + Dates::sqlDate(QDate::currentDate()) +
                            QStringLiteral(".sqlite");
    return Prompt::saveFile(request);
}

bool CreateBackup(BackupNotes notes)
{
    KVB& store = *App().RDB;
    const QString chosen = ChooseBackupFile();
    const bool cancelled = chosen.isEmpty();
    const QString file =
        cancelled ? QString() : store.CreateDataFile(QStringLiteral("BACKUP"), chosen);
    if (file.isEmpty()) {
        // A cancelled file chooser is the user's choice, not a failure to report.
        if (notes != BackupNotes::FailureSaid && !cancelled)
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
    if (notes == BackupNotes::Quiet)
        return true;
    Prompt::message(QStringLiteral("BACUP File Created!"));
    Progress::closeIfOpen();
    return true;
}

Prompt::Question ImportBackupQuestion()
{
    Prompt::Question q;
    q.icon = Prompt::Icon::Caution;
    q.defaultCaption = QStringLiteral("Make Backup");
    q.cancelCaption = QStringLiteral("-");
    q.alternateCaption = QStringLiteral("Go to Import");
    q.message = QStringLiteral("Make a backup before importing records?");
    q.explanation = QStringLiteral(
        "This process makes mass changes to data. It is import that backup all your data "
        "before attempting an import. By using this import wizard you understand that it is "
        "still in the testing stage and may cause unwanted changes to your data. ");
    return q;
}

} // namespace Code
