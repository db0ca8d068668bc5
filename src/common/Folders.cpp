// Deleting a folder with everything in it, for the year-end clearing of the externals folder.

#include "app/App.h"
#include "common/QZM.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace {
namespace fs = std::filesystem;

// Empties the folder from the bottom up, since fs::remove takes a directory only once it is empty.
// Returns 0 or the first error code met.
qint64 deleteTree(const fs::path& folder, bool continueAfterErrors)
{
    std::error_code ec;
    std::vector<fs::path> files;
    std::vector<fs::path> folders;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        // A link is removed itself, never followed.
        std::error_code typeError;
        if (entry.is_directory(typeError) && !entry.is_symlink(typeError))
            folders.push_back(entry.path());
        else
            files.push_back(entry.path());
    }
    if (ec)
        return ec.value();
    qint64 first = 0;
    // Keeps the first code only and answers true when the work must stop.
    const auto failed = [&](qint64 code) {
        if (first == 0)
            first = code;
        return !continueAfterErrors;
    };
    for (const fs::path& file : files) {
        std::error_code removeError;
        // A file that is already gone makes remove return false without an error, which is no
        // failure.
        if (!fs::remove(file, removeError) && removeError && failed(removeError.value()))
            return first;
    }
    for (const fs::path& sub : folders) {
        const qint64 code = deleteTree(sub, continueAfterErrors);
        if (code != 0 && failed(code))
            return first;
    }
    // Something is still inside, so removing the folder would only fail too; the first cause is
    // reported instead.
    if (first != 0)
        return first;
    fs::remove(folder, ec);
    return ec ? ec.value() : 0;
}
} // namespace

namespace QZM {

qint64 DeleteEntireFolder(const QString& folder, bool continueAfterErrors)
{
    // A folder that does not exist counts as already deleted.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return 0;
    // Only the externals folder tree may be deleted this way.
    const QString root = QDir(App().ExternalsLocation).canonicalPath();
    const QString target = QFileInfo(folder).canonicalFilePath();
    // Both paths are canonical, with links and ".." resolved. The added slash keeps siblings out:
    // root "/a/ext" admits "/a/ext/old" but not "/a/ext2". An empty location is refused separately
    // because QDir would take it as the current directory.
    const bool inside = !root.isEmpty() && !App().ExternalsLocation.isEmpty() &&
                        (target == root || target.startsWith(root + QLatin1Char('/')));
    if (!inside)
        return EACCES;
    return deleteTree(fs::path(QFile::encodeName(target).toStdString()), continueAfterErrors);
}

} // namespace QZM
