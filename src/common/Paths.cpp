#include "common/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Paths {

namespace {
QString g_program;
QString g_documents;

QString withSeparator(QString path)
{
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

// The program's own folder in the user's home. The program may be installed where its user
// cannot write (/usr/bin), and one computer's users each keep their own files.
QString defaultProgramFolder()
{
    return QDir::homePath() + QStringLiteral("/Platewell");
}
} // namespace

QString programFolder()
{
    if (g_program.isEmpty())
        g_program = defaultProgramFolder();
    return g_program;
}

void setProgramFolder(const QString& dir)
{
    g_program = QDir(dir).absolutePath();
}

QString documentsFolder()
{
    if (g_documents.isEmpty()) {
        QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (docs.isEmpty())
            docs = QDir::homePath();
        g_documents = withSeparator(docs);
    }
    return g_documents;
}

void setDocumentsFolder(const QString& dir)
{
    g_documents = withSeparator(QDir(dir).absolutePath());
}

QString programFile(const QString& name)
{
    const QDir folder(programFolder());
    if (folder.exists(name))
        return folder.filePath(name);
    const QStringList entries =
        folder.entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    }
    return folder.filePath(name);
}

void configure(const QStringList& arguments)
{
    const int at = arguments.indexOf(QStringLiteral("--folder"));
    if (at >= 0 && at + 1 < arguments.size())
        setProgramFolder(arguments.at(at + 1));
    else if (qEnvironmentVariableIsSet("PLATEWELL_FOLDER"))
        setProgramFolder(qEnvironmentVariable("PLATEWELL_FOLDER"));
    else {
        // Made on the first start, so that the data file can be created in it. It will hold
        // every student's account and the installation's secrets: its owner's alone.
        const QString folder = defaultProgramFolder();
        if (!QFileInfo::exists(folder))
            QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        setProgramFolder(folder);
    }
    if (qEnvironmentVariableIsSet("PLATEWELL_DOCUMENTS"))
        setDocumentsFolder(qEnvironmentVariable("PLATEWELL_DOCUMENTS"));
}

} // namespace Paths
