// The whole check of the single-user data file's structure after start and before a backup or
// the year-end clearing, and the rebuilding of a damaged index.

#include "store/KVB.h"

#include "app/App.h"
#include "common/DiskRoom.h"
#include "common/Paths.h"
#include "common/SavedText.h"
#include "store/DataFileCheck.h"
#include "store/IndexCheck.h"
#include "store/SqliteConnection.h"
#include "store/StoreNotices.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace {

const QChar kCR(13);

QString dataFilePath()
{
    return Paths::programFile(App().RdbDataFile);
}

// A page-for-page copy of the open file as it is now, damaged index and all, owner-only from
// its first byte. The engine's code of a failure, SQLITE_OK when it was made.
int copyAsItIs(sqlite3* from, const QString& path)
{
    // NewOnly makes the open fail when the name is taken, and that return comes before the remove
    // below, so a file already under this name is neither overwritten nor deleted.
    QFile empty(path);
    if (!SavedText::openOwnerOnly(empty, QIODevice::WriteOnly | QIODevice::NewOnly))
        return SQLITE_CANTOPEN;
    empty.close();
    sqlite3* to = nullptr;
    // Without SQLITE_OPEN_CREATE the engine has to use the empty file just made and so keeps its
    // owner-only permissions. A file of no bytes is an empty database to SQLite.
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &to, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup* copy = sqlite3_backup_init(to, "main", from, "main");
        if (!copy) {
            // A failed init leaves its error on the destination connection, so it is read before
            // that connection is closed.
            rc = sqlite3_errcode(to);
        } else {
            // -1 copies all remaining pages in one call. Success is SQLITE_DONE here, not
            // SQLITE_OK.
            rc = sqlite3_backup_step(copy, -1);
            const int finished = sqlite3_backup_finish(copy);
            // A finished copy takes the code of the finish; a step that stopped early, say with
            // SQLITE_BUSY, keeps its own.
            rc = rc == SQLITE_DONE ? finished : rc;
        }
    }
    // A failed open can still leave a handle to release, and closing a null one does nothing. It
    // comes before the remove, so the file is no longer held open.
    sqlite3_close_v2(to);
    if (rc != SQLITE_OK)
        QFile::remove(path);
    return rc;
}

} // namespace

void KVB::startStructureCheck(bool wholeFile)
{
    if (App().postgres || !isOpen())
        return;
    // The finding goes to answerStructure with an empty work text, since no task is waiting on it:
    // a message then names the damage without saying that something was not done.
    m_structureCheck = std::make_unique<IndexCheck::Background>(
        dataFilePath(),
        [this](const IndexCheck::Finding& finding) { answerStructure(finding, QString()); },
        wholeFile);
}

void KVB::prepareStudentNames()
{
    if (App().postgres || !isOpen())
        return;
    m_studentNames.prepare(*RBData, dataFilePath());
}

// Checks within the call and tells whether `work` may go on. The text is put before " was not
// done", so it must be a noun phrase: "the backup" gives "so the backup was not done". With a
// server or no open file it returns true without a check.
bool KVB::structureSoundFor(const QString& work)
{
    if (App().postgres || !isOpen())
        return true;
    // A check still running in the background is overtaken by this one.
    m_structureCheck.reset();
    const std::atomic<bool> never{false};
    return answerStructure(IndexCheck::check(dataFilePath(), never), work);
}

bool KVB::answerStructure(const IndexCheck::Finding& finding, const QString& work)
{
    const QString path = dataFilePath();
    switch (finding.state) {
    case IndexCheck::Finding::State::Sound:
    // A check that did not finish has found no damage and does not hold up the work, so true is no
    // proof of a sound file.
    case IndexCheck::Finding::State::Unfinished:
        return true;
    case IndexCheck::Finding::State::Indexes:
        return rebuildIndexes(finding, work);
    case IndexCheck::Finding::State::Damaged:
        break;
    }
    qWarning() << "the data file is damaged:" << finding.detail;
    StoreNotices::progressEnds();
    StoreNotices::message(
        QStringLiteral("Platewell checked the data file ") + QDir::toNativeSeparators(path) +
            QStringLiteral(" and found it damaged: ") + finding.detail +
            QStringLiteral(". Work on a damaged file would damage more of it") +
            (work.isEmpty() ? QStringLiteral(": quit Platewell and restore your "
                                             "latest backup.")
                            : QStringLiteral(", so ") + work +
                                  QStringLiteral(" was not done. Quit Platewell "
                                                 "and restore your latest backup.")) +
            kCR + kCR + DataFileCheck::restoreSteps(path),
        StoreNotices::Kind::Stop);
    return false;
}

// Keeps a copy, rebuilds each index named in the finding, then checks again. The result goes back
// through answerStructure and decides whether the work may go on.
bool KVB::rebuildIndexes(const IndexCheck::Finding& finding, const QString& work)
{
    const QString path = dataFilePath();
    const QString names =
        QStringLiteral("the index") +
        (finding.indexes.size() > 1 ? QStringLiteral("es ") : QStringLiteral(" ")) +
        DataFileCheck::listed(finding.indexes);
    const QString found = QStringLiteral("Platewell checked the data file ") +
                          QDir::toNativeSeparators(path) + QStringLiteral(" and found ") + names +
                          QStringLiteral(" damaged (") + finding.detail +
                          QStringLiteral("): a look-up by it would miss entries.");
    // The page copy needs the engine's own handle, which the general connection type is cast down
    // to reach.
    const auto* live = dynamic_cast<const SqliteConnection*>(RBData.get());
    if (!live)
        return true;
    const QFileInfo info(path);
    // The copy lies beside the data file and keeps its suffix: data.v2.kvb becomes
    // data.v2-index-damaged- with the time stamp, then .kvb.
    const QString kept = info.dir().filePath(
        info.completeBaseName() + QStringLiteral("-index-damaged-") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) +
        QLatin1Char('.') + info.suffix());
    // Copied before the first REINDEX, which writes over the damaged index. A failed copy
    // therefore ends the method with the data file untouched.
    const int copied = copyAsItIs(live->handle(), kept);
    const QString stopped =
        work.isEmpty() ? QString() : QString(kCR) + kCR + work + QStringLiteral(" was not done.");
    if (copied != SQLITE_OK) {
        StoreNotices::progressEnds();
        const QString room =
            DiskRoom::wordsIfFull(info.absolutePath(), 0, QStringLiteral("the program folder"));
        // The reason is worded from the code alone, because the connection that failed is already
        // closed.
        StoreNotices::message(
            found +
                QStringLiteral(" Its table is sound and the index can be rebuilt "
                               "from it, but a copy of the file as it is could "
                               "not be kept first (") +
                QString::fromUtf8(sqlite3_errstr(copied)) +
                QStringLiteral("), so nothing was changed.") +
                (room.isEmpty() ? QString() : QLatin1Char(' ') + room) +
                QStringLiteral(" Make room beside the data file and start Platewell "
                               "again.") +
                stopped,
            StoreNotices::Kind::Stop);
        return false;
    }
    for (const QString& index : finding.indexes) {
        // An index name cannot be bound as a parameter, so it is quoted into the statement. The
        // first failure ends the loop; indexes rebuilt before it stay rebuilt.
        if (!RBData->execute(QStringLiteral("REINDEX ") + DbConnection::quotedName(index))) {
            StoreNotices::progressEnds();
            StoreNotices::message(
                found + QStringLiteral(" It could not be rebuilt: ") + RBData->errorMessage() +
                    QStringLiteral(". Quit Platewell and restore your latest backup.") + stopped +
                    kCR + kCR + DataFileCheck::restoreSteps(path),
                StoreNotices::Kind::Stop);
            return false;
        }
    }
    const std::atomic<bool> never{false};
    const IndexCheck::Finding after = IndexCheck::check(path, never);
    // The same states refuse the work as in answerStructure. Indexes found damaged again are not
    // rebuilt a second time, so this cannot loop.
    const bool sound = after.state != IndexCheck::Finding::State::Damaged &&
                       after.state != IndexCheck::Finding::State::Indexes;
    // Shown after success too, because the file was changed and a copy now lies beside it.
    // `stopped` is added just on failure, as after success the work goes ahead.
    StoreNotices::message(
        found + QStringLiteral(" Its table is sound, so Platewell rebuilt the index from it") +
            (sound
                 ? QStringLiteral(", and the data file now passes the check.")
                 : QStringLiteral(", but the check still finds the file damaged (") + after.detail +
                       QStringLiteral("). Quit Platewell and restore your latest backup.")) +
            QStringLiteral(" A copy of the file as it was is kept as ") +
            QDir::toNativeSeparators(kept) + QLatin1Char('.') + (sound ? QString() : stopped),
        sound ? StoreNotices::Kind::Caution : StoreNotices::Kind::Stop);
    return sound;
}
