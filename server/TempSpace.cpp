#include "TempSpace.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <utility>

namespace {

// What the calling thread's temporary files hold, and may.
struct TempShare {
    qint64 used = 0;
    qint64 bound = 0;
    bool refused = false;
    bool copying = false;
};
thread_local TempShare t_temp;

sqlite3_vfs* g_system = nullptr; // the file system SQLite had, which does the work
sqlite3_vfs g_counting{};

// A temporary file as the counting file system opens it: the system's own file follows it.
struct TempFile {
    sqlite3_file base;
    TempShare* share; // nullptr: not counted
    qint64 size;      // the furthest byte written, as counted
    sqlite3_file* system() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

TempFile* temp(sqlite3_file* file)
{
    return reinterpret_cast<TempFile*>(file);
}

int closeFile(sqlite3_file* file)
{
    TempFile* f = temp(file);
    if (f->share)
        f->share->used -= f->size;
    return f->system()->pMethods->xClose(f->system());
}

int readFile(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    sqlite3_file* s = temp(file)->system();
    return s->pMethods->xRead(s, buffer, amount, offset);
}

int writeFile(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    TempFile* f = temp(file);
    const qint64 end = offset + amount;
    if (f->share && end > f->size) {
        if (f->share->used + (end - f->size) > f->share->bound) {
            f->share->refused = true;
            return SQLITE_FULL;
        }
        f->share->used += end - f->size;
        f->size = end;
    }
    return f->system()->pMethods->xWrite(f->system(), buffer, amount, offset);
}

int truncateFile(sqlite3_file* file, sqlite3_int64 size)
{
    TempFile* f = temp(file);
    if (f->share && size < f->size) {
        f->share->used -= f->size - size;
        f->size = size;
    }
    return f->system()->pMethods->xTruncate(f->system(), size);
}

int syncFile(sqlite3_file* file, int flags)
{
    sqlite3_file* s = temp(file)->system();
    return s->pMethods->xSync(s, flags);
}

int fileSize(sqlite3_file* file, sqlite3_int64* size)
{
    sqlite3_file* s = temp(file)->system();
    return s->pMethods->xFileSize(s, size);
}

int lockFile(sqlite3_file* file, int level)
{
    sqlite3_file* s = temp(file)->system();
    return s->pMethods->xLock(s, level);
}

int unlockFile(sqlite3_file* file, int level)
{
    sqlite3_file* s = temp(file)->system();
    return s->pMethods->xUnlock(s, level);
}

int reservedLock(sqlite3_file* file, int* reserved)
{
    sqlite3_file* s = temp(file)->system();
    return s->pMethods->xCheckReservedLock(s, reserved);
}

int fileControl(sqlite3_file* file, int operation, void* argument)
{
    sqlite3_file* s = temp(file)->system();
    return s->pMethods->xFileControl(s, operation, argument);
}

int sectorSize(sqlite3_file* file)
{
    sqlite3_file* s = temp(file)->system();
    return s->pMethods->xSectorSize(s);
}

int deviceCharacteristics(sqlite3_file* file)
{
    sqlite3_file* s = temp(file)->system();
    return s->pMethods->xDeviceCharacteristics(s);
}

// Temporary files share no memory with another connection, and are not mapped: SQLite maps a
// file only when told to (mmap_size, which a station cannot set), so every byte goes through
// the writes counted above.
const sqlite3_io_methods kTempMethods = {
    1,
    closeFile,
    readFile,
    writeFile,
    truncateFile,
    syncFile,
    fileSize,
    lockFile,
    unlockFile,
    reservedLock,
    fileControl,
    sectorSize,
    deviceCharacteristics,
};

bool isTemporary(int flags)
{
    return (flags & (SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_TRANSIENT_DB |
                     SQLITE_OPEN_SUBJOURNAL)) != 0;
}

int openFile(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    // The databases and their logs are the system's files as they are.
    if (!isTemporary(flags))
        return g_system->xOpen(g_system, name, file, flags, outFlags);
    TempFile* f = temp(file);
    const int opened = g_system->xOpen(g_system, name, f->system(), flags, outFlags);
    if (opened != SQLITE_OK) {
        if (f->system()->pMethods)
            f->system()->pMethods->xClose(f->system());
        file->pMethods = nullptr;
        return opened;
    }
    f->share = t_temp.bound > 0 && !t_temp.copying ? &t_temp : nullptr;
    f->size = 0;
    file->pMethods = &kTempMethods;
    return SQLITE_OK;
}

} // namespace

namespace TempSpace {

QString install(const QString& folder)
{
    if (!QDir().mkpath(folder) ||
        !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner))
        return QStringLiteral("cannot make the folder of temporary files ") + folder;
    g_system = sqlite3_vfs_find(nullptr);
    if (!g_system)
        return QStringLiteral("SQLite has no file system");
    // Everything as the system's file system has it, but the opening of files.
    g_counting = *g_system;
    g_counting.zName = "platewell-temp";
    g_counting.szOsFile = int(sizeof(TempFile)) + g_system->szOsFile;
    g_counting.xOpen = &openFile;
    g_counting.pNext = nullptr;
    if (sqlite3_vfs_register(&g_counting, 1) != SQLITE_OK)
        return QStringLiteral("SQLite does not take the server's file system");
    // SQLite's temporary files go to this folder (it deletes each as soon as it has made it).
    sqlite3_temp_directory = sqlite3_mprintf("%s", QFile::encodeName(folder).constData());
    return sqlite3_temp_directory ? QString() : QStringLiteral("no memory for the folder's name");
}

void bindThread(qint64 bytes)
{
    t_temp = TempShare{0, bytes, false, false};
}

void copyingDatabase(bool copying)
{
    t_temp.copying = copying;
}

bool takeRefusal()
{
    return std::exchange(t_temp.refused, false);
}

} // namespace TempSpace
