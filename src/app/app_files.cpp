// The externals folder tree in Documents and the application's own file operations.

#include "app/App.h"

#include "common/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

// Lays out the externals folder tree, copies files or whole folders, and writes a one-letter
// marker file. The folder members are relative to the documents folder and keep a closing slash,
// while ExternalsLocation ends as the full path with the root folder in it, so joining the two
// would name the root twice.
void App::SetExternals()
{
    const QString root = QStringLiteral("DEZozurodev");
    const auto relative = [&](const char* sub) {
        return root + QLatin1Char('/') + QLatin1String(sub) + QLatin1Char('/');
    };
    ExtLunch = relative("Lunch");
    ExtBreakfast = relative("Breakfast");
    ExtSnack = relative("Snack");
    ExtRptBackup = relative("RptBackup");
    ExtLWBackup = relative("LWBackup");
    EXTStuffBackup = relative("StuffBackup");
    ExtDeposit = relative("Deposit");

    const QString documents = Paths::documentsFolder();
    ExternalsLocation = documents;
    QDir dir(documents);
    // Comes before the subfolders: mkdir makes a single level and fails without its parent.
    if (!QFileInfo::exists(documents + root))
        dir.mkpath(root);
    for (const QString* sub : {&ExtLunch, &ExtBreakfast, &ExtSnack, &ExtDeposit, &ExtLWBackup,
                               &ExtRptBackup, &EXTStuffBackup}) {
        QString path = *sub;
        path.chop(1);
        if (!QFileInfo::exists(documents + path))
            dir.mkdir(path);
    }
    ExternalsLocation = documents + root + QLatin1Char('/');
}

void App::CopyFileorFolder(const QString& source, const QString& destination)
{
    const QFileInfo from(source);
    if (from.isDir()) {
        // The source folder itself lands in the destination: Photos copied to Old becomes
        // Old/Photos.
        const QString target = QDir(destination).filePath(from.fileName());
        QDir().mkpath(target);
        const QFileInfoList items =
            QDir(source).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QFileInfo& item : items) {
            if (item.isDir())
                CopyFileorFolder(item.absoluteFilePath(), target);
            else
                QFile::copy(item.absoluteFilePath(), QDir(target).filePath(item.fileName()));
            // Lets windows repaint and respond between the items of a long copy.
            QCoreApplication::processEvents();
        }
        return;
    }
    const QFileInfo to(destination);
    // QFile::copy does not overwrite, so a file already at the target keeps its content.
    QFile::copy(source, to.isDir() ? QDir(destination).filePath(from.fileName()) : destination);
}

void App::MakeRemote()
{
    RestoreDate();
    const QString path = Paths::programFile(QStringLiteral("Remote.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(postgres ? "R\r\n" : "S\r\n");
}
