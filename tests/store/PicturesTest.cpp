// Account photos byte for byte, the photo import and export through folders, the
// photo-link lists, and PINs.

#include "StoreFixture.h"
#include "support/UsualUmask.h"

#include "common/TextControls.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <sys/stat.h>
#include "common/SortableListbox.h"

namespace {

// Stores account photos and PINs, moves photos between the database and folders, and checks the
// rows, files and messages that result. This helper makes small encoded pictures and writeFile
// puts bytes on disk, while storedImage reads the Pictures table directly, so a stored photo is
// checked without the store's own reading code. A failure is forced with failOn, set up after the
// rows that must survive it. Expected messages are announced before the call that raises them.
QByteArray pictureBytes(const char* format, QRgb colour)
{
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// ASSERT_TRUE needs a function that returns void. On failure it ends this helper alone, and the
// calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class PicturesTest : public StoreFixture {
protected:
    // A failed query, a missing row and an empty image all give empty bytes, so an empty answer
    // does not say which of them it was.
    QByteArray storedImage(const QString& id)
    {
        const auto rows =
            db().select(QStringLiteral("Select Image from Pictures where PictureID = ?"), {id});
        return rows && rows->rowCount() ? rows->field(0).toByteArray() : QByteArray();
    }
};

TEST_F(PicturesTest, StoredPhotoComesBackByteForByteAndReplacesTheOldOne)
{
    addStudent(17, QStringLiteral("Ann"), QStringLiteral("Lee"));
    const QByteArray first = pictureBytes("PNG", qRgb(255, 0, 0));
    const QByteArray second = pictureBytes("JPG", qRgb(0, 0, 255));
    // A picture left from before shows that AddImage clears the one held in memory, which would
    // otherwise go on showing the old photo.
    app().pict = QImage(2, 2, QImage::Format_RGB32);
    ASSERT_TRUE(store().AddImage(QStringLiteral("17"), first));
    EXPECT_TRUE(app().pict.isNull());
    EXPECT_EQ(storedImage(QStringLiteral("17")), first);
    ASSERT_TRUE(store().AddImage(QStringLiteral("17"), second));
    // The second photo replaces the first: one row remains for the account. The bytes are compared
    // as stored, so the JPG must not be encoded anew.
    EXPECT_EQ(value(QStringLiteral("Select count(*) from Pictures")), QStringLiteral("1"));
    EXPECT_EQ(storedImage(QStringLiteral("17")), second);

    // Loading the student also loads the photo. The size of 6 by 4 is that of the pictures made
    // here, not the 2 by 2 of the old one.
    store().GetSingleRecord(QStringLiteral("17"));
    EXPECT_EQ(app().pict.size(), QSize(6, 4));
    EXPECT_TRUE(store().GetImage(QStringLiteral("18")).isNull());
    // Two bytes that are no picture give a null image, the same answer as for an account without a
    // row.
    exec(QStringLiteral("Insert into Pictures (PictureID, Image) values ('19', x'0102')"));
    EXPECT_TRUE(store().GetImage(QStringLiteral("19")).isNull());
    EXPECT_FALSE(store().GetImage(QStringLiteral("17")).isNull());

    // Deleting a photo that does not exist passes without a message, and the photo of 17 is then
    // removed by its own call.
    store().DeletePicture(QStringLiteral("18"));
    store().DeletePicture(QStringLiteral("17"));
    EXPECT_TRUE(storedImage(QStringLiteral("17")).isEmpty());
}

TEST_F(PicturesTest, FailedStoreKeepsTheOldPhoto)
{
    const QByteArray old = pictureBytes("PNG", qRgb(1, 2, 3));
    ASSERT_TRUE(store().AddImage(QStringLiteral("17"), old));
    // The failure is set up after the first photo is stored, since it hits every insert into
    // Pictures from here on.
    failOn(QStringLiteral("nopic"), QStringLiteral("INSERT"), QStringLiteral("Pictures"));
    // One box, once the store is undone: what was not done, then the engine's words.
    prompts->onMessage(std::nullopt, [this] { EXPECT_FALSE(db().inTransaction()); });
    EXPECT_FALSE(store().AddImage(QStringLiteral("17"), pictureBytes("PNG", qRgb(9, 9, 9))));
    ASSERT_EQ(prompts->messages.size(), 1);
    EXPECT_TRUE(prompts->messages.at(0).startsWith(
        QStringLiteral("The photo of account 17 was not stored: the account keeps the photo it "
                       "had.\r\rthere is an error in :addPicturesRdb\r")));
    EXPECT_EQ(storedImage(QStringLiteral("17")), old);
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(PicturesTest, ImportStoresFileBytesAndLogsStudentsWithoutAPhoto)
{
    for (qint64 id : {17, 18, 19, 0})
        addStudent(id, QStringLiteral("A"), QStringLiteral("B"));
    addStudent(-1, QString(), QString());
    const QByteArray kept = pictureBytes("PNG", qRgb(7, 7, 7));
    ASSERT_TRUE(store().AddImage(QStringLiteral("19"), kept));
    QTemporaryDir folder;
    const QByteArray photo = pictureBytes("JPG", qRgb(10, 200, 30));
    writeFile(folder.filePath(QStringLiteral("17.jpg")), photo);
    // The file for student 19 exists but cannot be read as a picture. The photo already stored
    // must stay, and the student is still logged as having none.
    writeFile(folder.filePath(QStringLiteral("19.jpg")), "not a picture");
    // This file is a good picture, so student 0 is left out because of the number and not because
    // of the file.
    writeFile(folder.filePath(QStringLiteral("0.jpg")), photo);

    TextLog log;
    log.append(QStringLiteral("earlier"));
    int asked = 0;
    // The log is fetched through a function. It is called twice here, once for each line written,
    // for students 18 and 19, and not for 17, whose photo was stored.
    store().ImportPictures(folder.path(), [&] {
        ++asked;
        return &log;
    });
    EXPECT_EQ(storedImage(QStringLiteral("17")), photo);
    EXPECT_EQ(storedImage(QStringLiteral("19")), kept);
    EXPECT_TRUE(storedImage(QStringLiteral("0")).isEmpty());
    // Newest first, in front of what the log held; the lock row and 0 are no students.
    EXPECT_EQ(log.text(),
              QStringLiteral("Record: 19 no picture!\rRecord: 18 no picture!\rearlier"));
    EXPECT_EQ(asked, 2);
}

TEST_F(PicturesTest, ExportWritesOnePhotoPerRowNamedByDigitsOnly)
{
    // Held for the whole test, so the check of the file permissions does not depend on the umask
    // the run was started with.
    const UsualUmask umask;
    QTemporaryDir folder;
    prompts->onMessage(QStringLiteral("There are no pictures to export."));
    store().ExportPhotos(folder.path());
    EXPECT_TRUE(QDir(folder.path()).isEmpty());

    ASSERT_TRUE(store().AddImage(QStringLiteral("17"), pictureBytes("PNG", qRgb(0, 255, 0))));
    ASSERT_TRUE(store().AddImage(QStringLiteral("555"), pictureBytes("JPG", qRgb(0, 0, 0))));
    // An ID with path parts would lead out of the folder if it were used as a file name. The row
    // must be refused and named in the message.
    exec(QStringLiteral("Insert into Pictures (PictureID, Image) values ('../evil', ?)"),
         {pictureBytes("PNG", qRgb(1, 1, 1))});
    exec(QStringLiteral("Insert into Pictures (PictureID, Image) values ('20', x'00')"));
    // An older file of the same name has to give way to the exported photo.
    writeFile(folder.filePath(QStringLiteral("17.jpg")), "old file");
    prompts->onMessage();
    store().ExportPhotos(folder.path());
    EXPECT_TRUE(prompts->messages.last().contains(QStringLiteral("../evil")));
    EXPECT_TRUE(prompts->messages.last().contains(QStringLiteral("20")));
    QStringList files = QDir(folder.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, QStringList({QStringLiteral("17.jpg"), QStringLiteral("555.jpg")}));
    for (const QString& photo : files)
        EXPECT_TRUE(ownerOnly(folder.filePath(photo))) << photo.toStdString();
    const QImage exported(folder.filePath(QStringLiteral("17.jpg")), "JPG");
    ASSERT_FALSE(exported.isNull());
    // JPEG loses some colour, so the pure green of 255 is compared with a margin.
    EXPECT_GT(qGreen(exported.pixel(2, 2)), 200);
    EXPECT_FALSE(QFile::exists(QDir(folder.path()).filePath(QStringLiteral("../evil.jpg"))));
}

// A pipe in the import folder, or a pipe or a planted link in the export folder, under a
// student's photo name never holds the program, and the link is never followed: what it
// leads to outside the folder stays as it was.
TEST_F(PicturesTest, APipeOrALinkUnderAPhotosNameIsRefusedByName)
{
    for (qint64 id : {5, 6})
        addStudent(id, QStringLiteral("A"), QStringLiteral("B"));
    QTemporaryDir folder;
    QTemporaryDir outside;
    const QByteArray photo = pictureBytes("JPG", qRgb(10, 200, 30));
    const QString pipe = folder.filePath(QStringLiteral("5.jpg"));
    // Opening a pipe for reading waits until something writes to it, and nothing does here. An
    // import that simply opened the file would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    writeFile(folder.filePath(QStringLiteral("6.jpg")), photo);
    TextLog log;
    store().ImportPictures(folder.path(), [&] { return &log; });
    // The refused pipe must not end the import: the photo of student 6 is still stored.
    EXPECT_EQ(storedImage(QStringLiteral("6")), photo);
    EXPECT_TRUE(log.text().startsWith(QStringLiteral("Record: 5 no picture! The file ") + pipe +
                                      QStringLiteral(" is not a plain file but a pipe")))
        << log.text().toStdString();

    // Student 5 got no photo from the import, so one is stored now. Otherwise the export would
    // have nothing to write under the name of the pipe.
    ASSERT_TRUE(store().AddImage(QStringLiteral("5"), photo));
    QTemporaryDir into;
    const QString kept = outside.filePath(QStringLiteral("kept.txt"));
    writeFile(kept, "not a photo");
    // Writing through this link would replace the contents of kept.txt, which lies outside the
    // export folder.
    ASSERT_TRUE(QFile::link(kept, into.filePath(QStringLiteral("6.jpg"))));
    ASSERT_EQ(::mkfifo(QFile::encodeName(into.filePath(QStringLiteral("5.jpg"))).constData(), 0600),
              0);
    prompts->onMessage();
    store().ExportPhotos(into.path());
    // Both refusals are told in one message, which also gives the target of the link.
    ASSERT_EQ(prompts->messages.size(), 1);
    const QString said = prompts->messages.at(0);
    EXPECT_TRUE(said.contains(QStringLiteral("The file ") + into.filePath(QStringLiteral("5.jpg")) +
                              QStringLiteral(" is not a plain file but a pipe")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("The file ") + into.filePath(QStringLiteral("6.jpg")) +
                              QStringLiteral(" is a link (to ") + kept))
        << said.toStdString();
    QFile outsideFile(kept);
    ASSERT_TRUE(outsideFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(outsideFile.readAll(), QByteArray("not a photo"));
}

TEST_F(PicturesTest, PhotoLinkListsFollowTheirCondition)
{
    addStudent(17, QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("Adams"));
    addStudent(18, QStringLiteral("Bo"), QStringLiteral("Ray"), QStringLiteral("Zeta"));
    QMenu menu;
    menu.addAction(QStringLiteral("stale"));
    store().TeacherGenerateSASLink(&menu);
    // Filling the menu twice must give the two teachers once, with the stale entry gone, so the
    // menu is cleared before it is filled.
    store().TeacherGenerateSASLink(&menu);
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_EQ(menu.actions().at(0)->text(), QStringLiteral("Adams"));

    QWidget window;
    auto* list = new SortableListbox(&window);
    list->setColumnCount(3);
    // A condition can be plain text, as here, or a query with bound values, as below for the
    // teacher's name.
    store().DisplaySASLinkData(QStringLiteral("ID > 0"), list);
    ASSERT_EQ(list->ListCount(), 2);
    EXPECT_EQ(list->Cell(1, 1), QStringLiteral("Ray"));
    // No student here has a teacher called "None", yet the list holds two rows after this call.
    store().DisplaySASLinkData(SqlQuery(QStringLiteral("Teacher = ?"), {QStringLiteral("None")}),
                               list);
    EXPECT_EQ(list->ListCount(), 2);
    store().DisplaySASLinkData(SqlQuery(QStringLiteral("Teacher = ?"), {QStringLiteral("Zeta")}),
                               list);
    ASSERT_EQ(list->ListCount(), 1);
    EXPECT_EQ(list->Cell(0, 2), QStringLiteral("Bo"));
    // The single row found is also the current one, so the student can be used without a click.
    EXPECT_EQ(list->CurrentRow(), 0);
}

TEST_F(PicturesTest, PinsAreStoredAsGivenAndTheAnswerSaysWhetherTheyWere)
{
    addStudent(17, QStringLiteral("Ann"), QStringLiteral("Lee"));
    // Two families share the number 7, which tells apart a change by number from a change to one
    // row.
    addFamily(7, QStringLiteral("0:"));
    addFamily(7, QStringLiteral("0:"));
    // The PIN is text: "0100" must keep its leading zero.
    store().FourDigitPhonePINStudent(QStringLiteral("17"), QStringLiteral("0100"));
    EXPECT_EQ(value(QStringLiteral("Select Pin from Students")), QStringLiteral("0100"));
    store().FourDigitPhonePINFamily(QStringLiteral("7"), QStringLiteral("0100"));
    // The PIN goes to the first of the two families, and the second still has none.
    EXPECT_EQ(column(QStringLiteral("Select ifnull(FamilyPIN, '-') from Families order by rowid")),
              QStringList({QStringLiteral("0100"), QStringLiteral("-")}));
    // An unknown student is passed over without a message here, while PINUpdateStudent below
    // answers false for the same number.
    store().FourDigitPhonePINStudent(QStringLiteral("99"), QStringLiteral("1"));

    // An empty PIN clears the stored one and counts as a success.
    EXPECT_TRUE(store().PINUpdateStudent(QStringLiteral("17"), QString()));
    EXPECT_EQ(value(QStringLiteral("Select Pin from Students")), QString());
    EXPECT_TRUE(store().PINUpdateFamily(QStringLiteral("7"), QStringLiteral("00042")));
    EXPECT_FALSE(store().PINUpdateStudent(QStringLiteral("99"), QStringLiteral("1")));
    EXPECT_FALSE(store().PINUpdateFamily(QStringLiteral("99"), QStringLiteral("1")));

    // Limited to updates of the Pin column, so other changes to Students still work.
    failOn(QStringLiteral("nopin"), QStringLiteral("UPDATE OF Pin"), QStringLiteral("Students"));
    EXPECT_FALSE(store().PINUpdateStudent(QStringLiteral("17"), QStringLiteral("5555")));
    prompts->onMessage();
    store().FourDigitPhonePINStudent(QStringLiteral("17"), QStringLiteral("5555"));
    // Both calls failed but one message came: PINUpdateStudent tells its caller through the
    // answer, and FourDigitPhonePINStudent shows a box.
    ASSERT_EQ(prompts->messages.size(), 1);
    EXPECT_TRUE(prompts->messages.at(0).contains(QStringLiteral("location: 4\r")));
    EXPECT_EQ(value(QStringLiteral("Select Pin from Students")), QString());
}

TEST_F(PicturesTest, PinHoldersAreReadByNumberAndTheFirstOfTwoFamiliesOfOneNumberIsKept)
{
    addStudent(17, QStringLiteral("Ann"), QStringLiteral("Lee"));
    addStudent(18, QStringLiteral("Bo"), QStringLiteral("Lee"));
    exec(QStringLiteral("Update Students set Pin = '4321' where ID = 18"));
    addFamily(7, QStringLiteral("2:17:18"));
    addFamily(7, QStringLiteral("1:18"));
    // The higher rowid is the family added last. Giving the PIN to that one shows below whether
    // the wrong family was read.
    exec(QStringLiteral("Update Families set FamilyPIN = '99' where rowid = (select max(rowid) "
                        "from Families)"));

    // The numbers are asked for out of order, with one that does not exist. The missing one is
    // left out of the result and does not make the whole reading fail.
    const auto students = store().PINHolders(
        false, {QStringLiteral("18"), QStringLiteral("99"), QStringLiteral("17")});
    ASSERT_TRUE(students);
    EXPECT_EQ(students->size(), 2);
    EXPECT_EQ(students->value(QStringLiteral("18")).pin, QStringLiteral("4321"));
    EXPECT_TRUE(students->contains(QStringLiteral("17")));
    EXPECT_FALSE(students->contains(QStringLiteral("99")));

    // The number is asked for twice and matches two rows, but gives one entry.
    const auto families = store().PINHolders(true, {QStringLiteral("7"), QStringLiteral("7")});
    ASSERT_TRUE(families);
    ASSERT_EQ(families->size(), 1);
    // The first family has no PIN, so "99" here would mean that the second row had overwritten it.
    // The members must come from the same first row.
    EXPECT_EQ(families->value(QStringLiteral("7")).pin, QString());
    EXPECT_EQ(families->value(QStringLiteral("7")).members, QStringLiteral("2:17:18"));
}

} // namespace
