// Account photos (one per student, the bytes of the photo file), PINs, the photo import and
// export through folders, and the lists of the photo-link window.

#include "store/KVB.h"

#include "app/App.h"
#include "common/BoundedFile.h"
#include "common/SavedText.h"
#include "store/Records.h"
#include "store/RowValues.h"
#include "store/StoreNotices.h"
#include "store/StoreTransaction.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace {
// A student photo is far smaller; a larger file in the folder is no photo, and reading it
// would only fill memory and the data file.
constexpr qint64 kMaxPhotoBytes = 8 * 1024 * 1024;

// Pictures are decoded from memory: no scratch file that another user could read or swap.
QImage decode(const QByteArray& bytes)
{
    return QImage::fromData(bytes);
}
} // namespace

// ---- One photo ------------------------------------------------------------------------------

Outcome KVB::AddImage(const QString& id, const QByteArray& image)
{
    ServerConnectCheck();
    if (!isOpen())
        return Outcome::refused(QString());
    OutcomeSaidByWindow steps(*this);
    const Outcome outcome = storeImage(id, image);
    steps.take();
    steps.say(outcome, QStringLiteral("The photo of account ") + id +
                           QStringLiteral(" was not stored: the account keeps the photo it had."));
    return outcome;
}

Outcome KVB::storeImage(const QString& id, const QByteArray& image)
{
    class App& app = App();
    // The old photo goes only when the new one is stored.
    StoreTransaction transaction(RBData.get(), QStringLiteral("AddImage"));
    if (!transaction.begun())
        return failure(QStringLiteral("addPictureRdb"), 0);
    if (!RBData->execute(QStringLiteral("Delete from Pictures where PictureID = ?"), {id}))
        return failure(QStringLiteral("DeletePicture"), 1);
    const bool stored =
        RBData->insertRecord(QStringLiteral("Pictures"),
                             {{QStringLiteral("PictureID"), id}, {QStringLiteral("Image"), image}});
    app.pict = QImage();
    if (!stored)
        return failure(QStringLiteral("addPicturesRdb"), 98);
    if (!transaction.commit())
        return failure(QStringLiteral("addPicturesRdb"), 99);
    return Outcome::success();
}

QImage KVB::GetImage(const QString& id)
{
    ServerConnectCheck();
    if (!isOpen())
        return {};
    const auto rows = RBData->select(QStringLiteral("Select Image from Pictures where PictureID "
                                                    "= ?"),
                                     {id});
    if (!rows || rows->rowCount() == 0)
        return {};
    return decode(rows->field(0).toByteArray());
}

void KVB::DeletePicture(const QString& id)
{
    ServerConnectCheck();
    if (!isOpen())
        return;
    writeAsOne(QStringLiteral("DeletePicture"), 1, [&] {
        const bool deleted =
            RBData->execute(QStringLiteral("Delete from Pictures where PictureID = ?"), {id});
        CheckError(QStringLiteral("DeletePicture"), 1);
        return deleted;
    });
}

// ---- PINs -----------------------------------------------------------------------------------

namespace {
struct PinTarget {
    QString table;
    QString keyColumn;
    QString pinColumn;
};
const PinTarget kStudentPin{QStringLiteral("Students"), QStringLiteral("ID"),
                            QStringLiteral("PIN")};
const PinTarget kFamilyPin{QStringLiteral("Families"), QStringLiteral("FamilyID"),
                           QStringLiteral("FamilyPIN")};

KVB::RowChange fourDigitPin(KVB& store, const PinTarget& target, const QString& id,
                            const QString& pin)
{
    store.ServerConnectCheck();
    const QString location = QStringLiteral("SaveOpenRecord");
    const auto rows =
        store.isOpen()
            ? store.RBData->select(QStringLiteral("Select rowid, %1 from %2 where %3 = ?")
                                       .arg(target.pinColumn, target.table, target.keyColumn),
                                   {id})
            : nullptr;
    store.CheckError(location, 1);
    if (!rows) {
        Records::endRun(QStringLiteral("Error happened in Saving PIN"));
        return KVB::RowChange::Failed;
    }
    // An account that is not there gets no PIN and no row.
    if (rows->rowCount() == 0)
        return KVB::RowChange::Missing;
    store.CheckError(location, 3);
    const bool written = store.writeAsOne(location, 4, [&] {
        const bool run =
            store.RBData->execute(QStringLiteral("Update %1 set %2 = ? where rowid = ?")
                                      .arg(target.table, target.pinColumn),
                                  {pin, rows->field(0)});
        store.CheckError(location, 4);
        return run;
    });
    store.CheckError(location, 5);
    store.CheckError(location, 99);
    return written ? KVB::RowChange::Changed : KVB::RowChange::Failed;
}
} // namespace

KVB::RowChange KVB::FourDigitPhonePINStudent(const QString& id, const QString& pin)
{
    return fourDigitPin(*this, kStudentPin, id, pin);
}

KVB::RowChange KVB::FourDigitPhonePINFamily(const QString& familyID, const QString& pin)
{
    return fourDigitPin(*this, kFamilyPin, familyID, pin);
}

bool KVB::setPin(const QString& table, const QString& keyColumn, const QString& pinColumn,
                 const QString& id, const QString& pin, bool quiet)
{
    ServerConnectCheck();
    if (!isOpen()) {
        Records::endRun(QStringLiteral("Unable to update PIN. Program must shut down. Restart "
                                       "and try again."));
        return false;
    }
    const auto rows = RBData->select(
        QStringLiteral("Select rowid, %1 from %2 where %3 = ?").arg(pinColumn, table, keyColumn),
        {id});
    if (!rows) {
        if (!quiet)
            showEngineMessage();
        return false;
    }
    // No row, no PIN stored: the answer says so.
    if (rows->rowCount() == 0)
        return false;
    qint64 changed = 0;
    const bool written = writeAsOne(QStringLiteral("SetPIN"), 1, [&] {
        const bool run = RBData->execute(
            QStringLiteral("Update %1 set %2 = ? where rowid = ?").arg(table, pinColumn),
            {pin, rows->field(0)});
        changed = RBData->changes();
        return run;
    });
    return written && changed > 0;
}

bool KVB::PINUpdateStudent(const QString& id, const QString& pin)
{
    return PINSetStudent(id, pin) == RowChange::Changed;
}

KVB::RowChange KVB::PINSetStudent(const QString& id, const QString& pin)
{
    ServerConnectCheck();
    if (!isOpen()) {
        Records::endRun(QStringLiteral("Unable to update PIN. Program must shut down. Restart "
                                       "and try again."));
        return RowChange::Failed;
    }
    // One statement, prepared once, for each of the thousands of students a run gives a PIN:
    // the ID's first row takes it, as the look-up by ID and the write by rowid did; no row,
    // and nothing is changed.
    thread_local ShapedStatement shape;
    DbConnection::Repeated* update = repeated(shape, [] {
        return QStringLiteral("UPDATE Students SET PIN = ? WHERE rowid = (SELECT rowid FROM "
                              "Students WHERE ID = ? ORDER BY rowid LIMIT 1)");
    });
    thread_local RowValues values;
    values.clear();
    values.text(pin).text(id);
    qint64 changed = 0;
    const bool written = writeAsOne(QStringLiteral("SetPIN"), 1, [&] {
        const bool run = update && update->run(values.values());
        changed = RBData->changes();
        return run;
    });
    if (!written)
        return RowChange::Failed;
    return changed > 0 ? RowChange::Changed : RowChange::Missing;
}

bool KVB::PINUpdateFamily(const QString& familyID, const QString& pin)
{
    return setPin(kFamilyPin.table, kFamilyPin.keyColumn, kFamilyPin.pinColumn, familyID, pin,
                  false);
}

std::optional<QHash<QString, KVB::PinHolder>> KVB::PINHolders(bool families, const QStringList& ids)
{
    ServerConnectCheck();
    if (!isOpen())
        return std::nullopt;
    // A few hundred bound values per statement keeps within every engine's limit. The one
    // statement is prepared once and its numbers bound as UTF-8 made in buffers kept from
    // part to part: a list of a whole district is read in a hundred parts. The last part
    // leaves the places it does not fill NULL, which no account's number matches.
    constexpr qsizetype kPerQuery = 500;
    thread_local ShapedStatement studentShape;
    thread_local ShapedStatement familyShape;
    DbConnection::Repeated* read = repeated(families ? familyShape : studentShape, [families] {
        const QString marks = QStringList(kPerQuery, QStringLiteral("?")).join(QLatin1Char(','));
        return (families ? QStringLiteral("SELECT FamilyID, FamilyPIN, Students FROM Families "
                                          "WHERE FamilyID IN (%1) ORDER BY rowid")
                         : QStringLiteral("SELECT ID, Pin, NULL FROM Students WHERE ID IN (%1)"))
            .arg(marks);
    });
    if (!read) {
        showEngineMessage();
        return std::nullopt;
    }
    QHash<QString, PinHolder> held;
    held.reserve(ids.size());
    RowValues values;
    for (qsizetype from = 0; from < ids.size(); from += kPerQuery) {
        values.clear();
        for (qsizetype i = from; i < from + kPerQuery; ++i) {
            if (i < ids.size())
                values.text(ids.at(i));
            else
                values.null();
        }
        const bool answered = read->select(values.values(), [&held](const DbConnection::Row& row) {
            // Of two families of one number, the PIN write reaches the first.
            const qsizetype before = held.size();
            PinHolder& holder = held[row.text(0)];
            if (held.size() != before)
                holder = PinHolder{row.text(1), row.text(2)};
        });
        if (!answered) {
            showEngineMessage();
            return std::nullopt;
        }
    }
    return held;
}

// ---- Photo import and export ------------------------------------------------------------------

void KVB::ImportPictures(const QString& folder,
                         const std::function<void(const QString&)>& noteMissing)
{
    ServerConnectCheck();
    if (!isOpen())
        return;
    const auto rows = RBData->select(QStringLiteral("Select rowid,  ID from students WHERE ID >0"));
    if (!rows) {
        CheckError(QStringLiteral("ImportPictures"), 1);
        return;
    }
    const QDir dir(folder);
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        const QString id = rows->text(QStringLiteral("ID"));
        // Only a plain file of a photo's size: a pipe or a device of that name is never read.
        const QString path = dir.filePath(id + QStringLiteral(".jpg"));
        const BoundedFile::Read file = BoundedFile::readGiven(path, kMaxPhotoBytes);
        if (file.state == BoundedFile::State::Unreadable) {
            StoreNotices::message(QStringLiteral("there are no matches"));
            return;
        }
        const QByteArray& bytes = file.bytes;
        if (!bytes.isEmpty() && !decode(bytes).isNull()) {
            if (!AddImage(id, bytes)) {
                StoreNotices::message(QStringLiteral("there are no matches"));
                return;
            }
            continue;
        }
        if (noteMissing)
            noteMissing(QStringLiteral("Record: ") + id + QStringLiteral(" no picture!") +
                        (file.state == BoundedFile::State::Refused && !QFileInfo(path).isFile()
                             ? QLatin1Char(' ') + file.refusal
                             : QString()) +
                        QChar(13));
    }
    CheckError(QStringLiteral("ImportPictures"), 1);
}

void KVB::ExportPhotos(const QString& folder)
{
    ServerConnectCheck();
    if (!isOpen())
        return;
    const auto rows = RBData->select(QStringLiteral("Select image, PictureID from Pictures"));
    if (!rows || rows->rowCount() == 0) {
        StoreNotices::message(QStringLiteral("There are no pictures to export."));
        return;
    }
    const QDir dir(folder);
    QStringList skipped;
    QStringList refused;
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        const QString id = rows->text(QStringLiteral("PictureID"));
        const QImage picture = decode(rows->field(QStringLiteral("Image")).toByteArray());
        // A file name made of anything but the digits of an account could leave the folder.
        if (!Records::isWholeNumber(id) || picture.isNull()) {
            skipped << id;
            continue;
        }
        // A student's photo is its owner's alone, as the data it comes from; it is never
        // written through a link planted under its name, nor into a pipe.
        const QString path = dir.filePath(id + QStringLiteral(".jpg"));
        QFile file;
        QString refusal;
        if (!BoundedFile::openToWrite(file, path, &refusal)) {
            if (BoundedFile::refusalToWrite(path).isEmpty()) {
                StoreNotices::message(refusal, StoreNotices::Kind::Stop);
                return;
            }
            refused << refusal;
            continue;
        }
        if (!picture.save(&file, "JPG") || !file.flush()) {
            StoreNotices::message(QStringLiteral("The photo file ") +
                                      QDir::toNativeSeparators(path) +
                                      QStringLiteral(" could not be written."),
                                  StoreNotices::Kind::Stop);
            return;
        }
    }
    if (!skipped.isEmpty())
        StoreNotices::message(QStringLiteral("These photos were not exported, as they are not "
                                             "readable pictures of an account: ") +
                                  skipped.join(QStringLiteral(", ")),
                              StoreNotices::Kind::Caution);
    if (!refused.isEmpty())
        StoreNotices::message(QStringLiteral("Every other photo was exported, but not these:") +
                                  QChar(13) + refused.join(QChar(13)),
                              StoreNotices::Kind::Caution);
}

// ---- Photo-link lists -------------------------------------------------------------------------
