// The photo window and its account link window: fitting, zooming and moving a picture under
// the canvas, the folder queue, linking an account and storing the 75 × 85 JPEG photo.

#include "store/StoreFixture.h"

#include "accounts/AccountWindows.h"
#include "accounts/SASLink.h"
#include "accounts/SizeAndSend.h"
#include "app/WorkWindows.h"

#include <QDir>
#include <QImage>
#include <QMenu>
#include <QScreen>
#include <QTest>

namespace {

// Each test drives the photo window and its link window as a user would, through clicks, keys and
// double clicks, then checks widget texts, window fields, counted beeps and rows in the store.
// Dialogs are answered by the scripted prompts, so an answer has to be queued before the click
// that asks for it. Both windows work on the same database that the fixture fills before they
// open.
class SizeAndSendTest : public StoreFixture {
protected:
    // The order matters: the base fixture sets up the store, provide() comes before the window is
    // fetched by name, and the students are inserted before the window is shown because tests read
    // the account list without refreshing it.
    void SetUp() override
    {
        StoreFixture::SetUp();
        AccountWindows::provide();
        addStudent(1234, QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("O'Neil"));
        addStudent(1235, QStringLiteral(""), QStringLiteral("Lee"), QStringLiteral("Smith"));
        addStudent(77, QStringLiteral("Cy"), QStringLiteral("Ray"), QString());
        exec(QStringLiteral("Insert into Students (ID, Track) values (-1, 0)")); // lock row
        window = qobject_cast<SizeAndSend*>(WorkWindows::fetch(QStringLiteral("SizeAndSend")));
        WorkWindows::show(window);
        link = window->link();
    }
    // The windows go first, while the store they work on is still there.
    void TearDown() override
    {
        WorkWindows::clear();
        StoreFixture::TearDown();
    }

    // A picture file of the given size: its left half red, its right half blue.
    QString picture(int width, int height, const QString& name = QStringLiteral("pic.jpg"))
    {
        // The two halves have strongly different colours so that a test can tell which part of the
        // picture reached a pixel, even after scaling and lossy JPEG compression.
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::blue);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width / 2; ++x)
                image.setPixel(x, y, qRgb(255, 0, 0));
        const QString path = documentsDir.filePath(name);
        // The format is passed explicitly, so a name without a picture extension, such as .hidden,
        // still gets JPEG content. EXPECT is used because ASSERT cannot return from a function
        // that has a result.
        EXPECT_TRUE(image.save(path, "JPG"));
        return path;
    }

    // Goes through the same button and file prompt as a user, so KeepSettings decides whether zoom
    // and place survive the load.
    void load(int width, int height)
    {
        prompts->onOpenFile(picture(width, height));
        window->GetPic->click();
    }

    // Presses a key at the canvas n times; answers the beeps it made.
    int press(Qt::Key key, int times = 1, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Only the difference is returned, so beeps from earlier steps do not count. A result of 0
        // means that each press was accepted or silently ignored; the position has to be checked
        // to tell which.
        const int before = prompts->beeps;
        for (int i = 0; i < times; ++i)
            QTest::keyClick(window->Canvas1, key, modifiers);
        return prompts->beeps - before;
    }

    QStringList accounts()
    {
        QStringList ids;
        for (int row = 0; row < link->Accounts->ListCount(); ++row)
            ids << link->Accounts->Cell(row, 0);
        return ids;
    }
    QStringList queue()
    {
        QStringList names;
        for (int row = 0; row < link->Photos->ListCount(); ++row)
            names << link->Photos->Cell(row, 0);
        return names;
    }

    // Decodes the stored bytes as JPEG; bytes that do not decode give a null image, which the
    // caller has to check before reading pixels.
    QImage storedPhoto(qint64 id)
    {
        return QImage::fromData(
            db().select(QStringLiteral("Select Image from Pictures where PictureID = ?"), {id})
                ->field(0)
                .toByteArray(),
            "JPG");
    }

    // Both pointers are borrowed: the fixture never deletes them. The link window is destroyed
    // when the photo window closes, so link must not be used after that.
    SizeAndSend* window = nullptr;
    SASLink* link = nullptr;
};

TEST_F(SizeAndSendTest, OpensWithTheLinkWindowBesideIt)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Photo Size and Send"));
    EXPECT_TRUE(window->KeepSettings->isChecked());
    EXPECT_TRUE(window->Send->isVisible());
    EXPECT_TRUE(window->BackToSingle->isVisible());
    EXPECT_TRUE(window->Size->isHidden());
    EXPECT_EQ(window->Size->text(), QStringLiteral("Untitled"));
    EXPECT_EQ(window->Photo->text(), QString());
    EXPECT_EQ(window->AccountLink->text(), QString());
    EXPECT_EQ(window->Canvas1->size(), QSize(300, 340));
    EXPECT_TRUE(window->GetSingle);

    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->isVisible());
    EXPECT_EQ(link->width(), 257);
    // Beside the photo window, level with it unless that would run past the screen's bottom.
    const auto beside = [this] {
        const QRect frame = window->frameGeometry();
        const QRect screen = window->screen()->availableGeometry();
        // QRect::bottom() is the last row inside the rectangle, hence the + 1. On a screen area
        // from 0 to 1079, a link window 900 high may start at 180 at most, so a photo window at y
        // = 250 gets it at 180, not 250.
        const int top = std::min(frame.y(), screen.bottom() + 1 - link->frameGeometry().height());
        return link->frameGeometry().topLeft() == QPoint(frame.x() + frame.width() + 2, top) &&
               screen.contains(link->frameGeometry());
    };
    // Lets pending window events run, so that the frame geometry compared here is settled.
    QCoreApplication::processEvents();
    EXPECT_TRUE(beside());
    // Every account above zero; the lock row never.
    EXPECT_EQ(accounts().size(), 3);
    EXPECT_FALSE(accounts().contains(QStringLiteral("-1")));
    EXPECT_EQ(link->Accounts->ListIndex(), 0);

    // The link window has to follow its partner when that is moved, not just be placed once at
    // opening.
    window->move(window->x() + 15, window->y() + 7);
    EXPECT_TRUE(beside());

    // A click on the canvas moves nothing.
    load(1000, 500);
    QTest::mouseClick(window->Canvas1, Qt::LeftButton, {}, QPoint(150, 150));
    EXPECT_EQ(window->XScroll, 0);

    // QPointer turns null when its object is destroyed. Deletion through deleteLater() waits for
    // the event loop, which does not run here, so the deferred deletes are delivered by hand
    // before the check.
    QPointer<SASLink> guard(link);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

TEST_F(SizeAndSendTest, APictureFillsTheCanvasWidthOrHeight)
{
    struct Case {
        int width, height;
        QSize shown;
    };
    // The canvas is 300 × 340. The wide picture is scaled to the height, 340 / 500 = 0.68, giving
    // 680 × 340 with the sides cut off. The tall and the square one are scaled to the width: 600 ×
    // 900 halves to 300 × 450, and 400 × 400 becomes 300 × 300, which leaves part of the height
    // free.
    const Case cases[] = {{1000, 500, {680, 340}}, {600, 900, {300, 450}}, {400, 400, {300, 300}}};
    for (const Case& c : cases) {
        load(c.width, c.height);
        EXPECT_EQ(window->Sizepic.size(), c.shown) << c.width << "x" << c.height;
        EXPECT_EQ(window->Photo->text(), QStringLiteral("pic.jpg"));
        // Loading hands the focus to the canvas, so the arrow keys work at once.
        EXPECT_EQ(window->focusWidget(), window->Canvas1);
    }
}

TEST_F(SizeAndSendTest, ShiftWithLeftAndRightZooms)
{
    load(600, 900);
    EXPECT_EQ(press(Qt::Key_Left, 5, Qt::ShiftModifier), 0);
    EXPECT_EQ(window->Size->text(), QStringLiteral("-5"));
    EXPECT_EQ(window->SizeChange, -5);
    // The zoom is a percentage taken off the fitted size, so a negative value enlarges: 300 × 450
    // at -5 is 1.05 times as large, 315 × 472.5, with the fraction dropped. Ten steps back lead to
    // +5 and 0.95 times, 285 × 427.
    EXPECT_EQ(window->Sizepic.size(), QSize(315, 472));
    press(Qt::Key_Right, 10, Qt::ShiftModifier);
    EXPECT_EQ(window->Sizepic.size(), QSize(285, 427));
    // Zooming out stops before the picture would vanish.
    EXPECT_EQ(press(Qt::Key_Right, 94, Qt::ShiftModifier), 0);
    // 94 steps from +5 reach 99, which leaves one percent: 3 × 4.5, cut to 3 × 4. The next step
    // would leave nothing, so it beeps and the zoom stays at 99.
    EXPECT_EQ(window->Sizepic.size(), QSize(3, 4));
    EXPECT_EQ(press(Qt::Key_Right, 1, Qt::ShiftModifier), 1);
    EXPECT_EQ(window->Size->text(), QStringLiteral("99"));
}

TEST_F(SizeAndSendTest, TheArrowsMoveThePictureWithinItsBounds)
{
    load(1000, 500); // 680 × 340 on the canvas
    // At 340 high the picture just fits the canvas, so it cannot move up or down, and at place 0
    // it cannot move right either.
    EXPECT_EQ(press(Qt::Key_Down), 1);
    EXPECT_EQ(press(Qt::Key_Right), 1);
    EXPECT_EQ(press(Qt::Key_Up), 1);
    // Each press moves 10 pixels. 680 - 300 = 380 pixels lie outside the canvas, so 38 presses
    // reach the right edge exactly and the 39th beeps without moving.
    EXPECT_EQ(press(Qt::Key_Left, 38), 0);
    EXPECT_EQ(window->XScroll, -380);
    EXPECT_EQ(press(Qt::Key_Left), 1);
    EXPECT_EQ(window->XScroll, -380);
    // Keys that do nothing, silently.
    EXPECT_EQ(press(Qt::Key_Up, 1, Qt::ShiftModifier), 0);
    EXPECT_EQ(press(Qt::Key_Right, 1, Qt::ControlModifier), 0);
    EXPECT_EQ(press(Qt::Key_A), 0);
    EXPECT_EQ(window->XScroll, -380);

    // With the box unchecked the next load starts at 0 again, so two steps left give -20 and one
    // step right gives -10. The following step, which would land on 0, is expected to beep.
    window->KeepSettings->setChecked(false);
    load(1000, 500);
    press(Qt::Key_Left, 2);
    EXPECT_EQ(press(Qt::Key_Right), 0);
    EXPECT_EQ(window->XScroll, -10);
    EXPECT_EQ(press(Qt::Key_Right), 1);

    load(600, 900); // 300 × 450
    EXPECT_EQ(press(Qt::Key_Left), 1);
    // Control does not stop the vertical arrows, while Control with Right is ignored above. 450 -
    // 340 leaves 110 pixels below the canvas, but the step from -100 to -110 is already refused;
    // the Down after it ends at -90, which shows that the place had stayed at -100.
    EXPECT_EQ(press(Qt::Key_Up, 10, Qt::ControlModifier), 0);
    EXPECT_EQ(window->YScroll, -100);
    EXPECT_EQ(press(Qt::Key_Up), 1);
    EXPECT_EQ(press(Qt::Key_Down), 0);
    EXPECT_EQ(window->YScroll, -90);
}

TEST_F(SizeAndSendTest, KeepSettingsCarriesZoomAndPlaceToTheNextPicture)
{
    load(1000, 500);
    press(Qt::Key_Left, 5);
    press(Qt::Key_Left, 2, Qt::ShiftModifier);
    load(400, 400);
    // The place is carried over as it stands, although the new picture, 300 enlarged by 2 percent
    // to 306, is only 6 pixels wider than the canvas.
    EXPECT_EQ(window->XScroll, -50);
    EXPECT_EQ(window->Size->text(), QStringLiteral("-2"));
    EXPECT_EQ(window->Sizepic.size(), QSize(306, 306));

    // Checking the box starts over, without redrawing; unchecking changes nothing.
    window->KeepSettings->click();
    EXPECT_EQ(window->XScroll, -50);
    window->KeepSettings->click();
    EXPECT_EQ(window->XScroll, 0);
    EXPECT_EQ(window->Size->text(), QStringLiteral("0"));
    EXPECT_EQ(window->Sizepic.size(), QSize(306, 306));
    press(Qt::Key_Left, 1);
    window->KeepSettings->click();
    load(1000, 500);
    EXPECT_EQ(window->XScroll, 0);
    EXPECT_EQ(window->Sizepic.size(), QSize(680, 340));
}

TEST_F(SizeAndSendTest, SendStoresWhatTheCanvasShowsForTheLinkedAccount)
{
    prompts->onOpenFile(picture(800, 680)); // 400 × 340 on the canvas: red, then blue from 200
    window->GetPic->click();
    link->Accounts->setListIndex(accounts().indexOf(QStringLiteral("1234")));
    // The row is made current first, so that its cell rectangle can be looked up and the mouse
    // events hit the wanted account, whatever its position in the list.
    const QRect row = link->Accounts->CellRect(link->Accounts->CurrentRow());
    QTest::mouseClick(link->Accounts->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(link->Accounts->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(window->AccountLink->text(), QStringLiteral("1234--Ann Lee"));
    EXPECT_EQ(link->Accounts->ListIndex(), -1);

    window->Send->click();
    const QImage photo = storedPhoto(1234);
    ASSERT_FALSE(photo.isNull());
    EXPECT_EQ(photo.size(), QSize(75, 85));
    // The photo is the canvas at a quarter of its size, 300 × 340 to 75 × 85. Photo pixel 45 is
    // canvas 180, left of the colour change at 200 and so red; pixel 65 is canvas 260 and blue.
    // Both keep clear of the edge, where compression mixes the colours.
    EXPECT_GT(qRed(photo.pixel(45, 40)), 200);
    EXPECT_GT(qBlue(photo.pixel(65, 40)), 200);
    EXPECT_EQ(window->AccountLink->text(), QString());
    EXPECT_EQ(window->Photo->text(), QString());
    EXPECT_TRUE(window->Send->isHidden());
    EXPECT_EQ(window->currentImage.left(2), QByteArray("\xFF\xD8"));

    // Moved left as far as it goes: what stood at the canvas's 280 now stands at 180.
    EXPECT_EQ(press(Qt::Key_Left, 10), 0);
    window->AccountLink->setText(QStringLiteral("77--Cy Ray"));
    // The button is hidden after the first send, but click() works on a hidden button as long as
    // it is enabled.
    window->Send->click();
    EXPECT_GT(qBlue(storedPhoto(77).pixel(45, 40)), 200);

    const int before = prompts->beeps;
    window->Send->click(); // nothing linked
    EXPECT_EQ(prompts->beeps, before + 2);
    // One row for each of the two accounts; the refused third click added none.
    EXPECT_EQ(value(QStringLiteral("Select count(*) from Pictures")), QStringLiteral("2"));
    EXPECT_EQ(value(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

TEST_F(SizeAndSendTest, NothingIsStoredWithoutAPictureOrWhenTheStoreRefuses)
{
    window->AccountLink->setText(QStringLiteral("1234--Ann Lee"));
    prompts->onMessage(QStringLiteral("There is no picture to send. Load a picture first."));
    window->Send->click();
    EXPECT_EQ(value(QStringLiteral("Select count(*) from Pictures")), QStringLiteral("0"));

    // The old photo has to go in before failOn(), which makes later inserts into Pictures fail. It
    // serves as proof that a refused send leaves the earlier photo as it was.
    exec(QStringLiteral("Insert into Pictures (PictureID, Image) values (1234, x'FFD8FF')"));
    failOn(QStringLiteral("noPictures"), QStringLiteral("INSERT"), QStringLiteral("Pictures"));
    load(600, 900);
    // One box: the window's words, then the engine's.
    prompts->onMessage();
    window->Send->click();
    // The first message is the one about the missing picture, so the failure is at index 1.
    ASSERT_EQ(prompts->messages.size(), 2);
    EXPECT_TRUE(prompts->messages.at(1).startsWith(
        QStringLiteral("The photo was not stored for account 1234. The account stays linked; "
                       "try again.\r\rthere is an error in :addPicturesRdb\r")));
    EXPECT_EQ(value(QStringLiteral("Select hex(Image) from Pictures where PictureID = 1234")),
              QStringLiteral("FFD8FF"));
    // After a failure the account, the file name and the button all stay, so the user can send
    // again without linking or loading anew.
    EXPECT_EQ(window->AccountLink->text(), QStringLiteral("1234--Ann Lee"));
    EXPECT_EQ(window->Photo->text(), QStringLiteral("pic.jpg"));
    EXPECT_TRUE(window->Send->isVisible());
}

TEST_F(SizeAndSendTest, FolderModeWorksThroughTheFolderSkippingHiddenItems)
{
    QDir folder(documentsDir.filePath(QStringLiteral("originals")));
    // The folder has to exist before picture() saves into it. The subfolder serves twice: as a
    // queue entry that is no picture, and later as an empty folder to choose.
    ASSERT_TRUE(folder.mkpath(QStringLiteral("sub")));
    picture(500, 1000, QStringLiteral("originals/a.jpg"));
    picture(20, 20, QStringLiteral("originals/.hidden"));
    QFile notes(folder.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a picture");
    notes.close();

    window->BackToSingle->click();
    EXPECT_TRUE(window->BackToSingle->isHidden());
    prompts->onFolder(folder.path());
    window->GetFolder->click();
    EXPECT_EQ(prompts->fileRequests.back().caption, QStringLiteral("Original Photo Folder"));
    // The queue takes every visible entry in name order without looking at its content, so the
    // text file and the subfolder are in it and fail only when their turn comes.
    EXPECT_EQ(queue(), QStringList({"a.jpg", "notes.txt", "sub"}));
    EXPECT_FALSE(window->GetSingle);
    EXPECT_EQ(window->GetPic->text(), QStringLiteral("Get Next Photo"));
    EXPECT_TRUE(window->BackToSingle->isVisible());
    EXPECT_EQ(link->width(), 500);

    window->GetPic->click();
    EXPECT_EQ(window->Photo->text(), QStringLiteral("a.jpg"));
    // 500 × 1000 is fitted to the width, 300 / 500 = 0.6, hence 300 × 600.
    EXPECT_EQ(window->Sizepic.size(), QSize(300, 600));
    // What does not open as a picture is passed over; the canvas keeps its picture.
    prompts->onMessage(QStringLiteral("The file notes.txt could not be opened as a picture."))
        .onMessage(QStringLiteral("The file sub could not be opened as a picture."));
    window->GetPic->click();
    window->GetPic->click();
    EXPECT_EQ(window->Sizepic.size(), QSize(300, 600));
    const int before = prompts->beeps;
    window->GetPic->click(); // the queue is empty
    EXPECT_EQ(prompts->beeps, before + 2);

    // A cancelled folder choice takes no file, whatever the queue holds.
    link->Photos->AddRow({QStringLiteral("a.jpg")});
    prompts->onFolder(QString());
    window->GetFolder->click();
    window->GetPic->click();
    // Two more beeps and an untouched queue: a queued name alone is not enough to load from once
    // the folder choice has been cancelled.
    EXPECT_EQ(prompts->beeps, before + 4);
    EXPECT_EQ(queue(), QStringList({"a.jpg"}));

    // An empty folder empties the queue and keeps the mode.
    prompts->onFolder(folder.filePath(QStringLiteral("sub")));
    window->GetFolder->click();
    EXPECT_TRUE(queue().isEmpty());
    EXPECT_FALSE(window->GetSingle);

    window->BackToSingle->click();
    EXPECT_TRUE(window->GetSingle);
    EXPECT_EQ(window->GetPic->text(), QStringLiteral("Get Single Picture"));
    EXPECT_EQ(link->width(), 257);
}

TEST_F(SizeAndSendTest, TheLinkWindowLinksListsAndDropsQueuedFiles)
{
    // A typed ID with Tab links the account and makes it the current one.
    link->TextField1->setText(QStringLiteral("1235"));
    link->TextField1->setFocus();
    QTest::keyClick(link->TextField1, Qt::Key_Tab);
    // Student 1235 has an empty first name, so the blank that separates the names follows the
    // dashes directly.
    EXPECT_EQ(window->AccountLink->text(), QStringLiteral("1235-- Lee"));
    EXPECT_EQ(app().ID, QStringLiteral("1235"));
    EXPECT_EQ(window->focusWidget(), window->Canvas1);

    // An ID of no account links nothing: the store's two beeps and the window's two.
    window->Clear->click();
    // Hidden by hand, so that the check below can show that a failed link does not bring the
    // button back.
    window->Send->setVisible(false);
    link->TextField1->setText(QStringLiteral("abc"));
    QTest::keyClick(link->TextField1, Qt::Key_Return);
    // This is the total since the test began, so it also proves that linking 1235 above made no
    // beep.
    EXPECT_EQ(prompts->beeps, 4);
    EXPECT_EQ(window->AccountLink->text(), QString());
    EXPECT_TRUE(window->Send->isHidden());

    // Classes: a name with an apostrophe, the empty name; the lock row is in no class.
    QStringList classes;
    for (QAction* entry : link->ShowByClass->menu()->actions())
        classes << entry->text();
    EXPECT_EQ(classes, QStringList({"", "O'Neil", "Smith"}));
    // The menu entries are in the order just checked: 0 is the empty class, 1 is O'Neil, 2 is
    // Smith. The apostrophe must not break the query that filters by class.
    link->ShowByClass->menu()->actions().at(1)->trigger();
    EXPECT_EQ(accounts(), QStringList({"1234"}));
    EXPECT_EQ(link->Accounts->ListIndex(), 0);
    link->ShowByClass->menu()->actions().at(0)->trigger();
    EXPECT_EQ(accounts(), QStringList({"77"}));
    // The menu was filled before this delete, so it still offers Smith although no student is left
    // in that class.
    exec(QStringLiteral("Delete from Students where Teacher = 'Smith'"));
    link->ShowByClass->menu()->actions().at(2)->trigger(); // nobody left: the list stays
    EXPECT_EQ(accounts(), QStringList({"77"}));

    // One byte that is no picture will do: the filter asks whether a row exists for the account,
    // not whether its image can be shown. With 1235 deleted, only 1234 remains without a photo.
    exec(QStringLiteral("Insert into Pictures (PictureID, Image) values (77, x'00')"));
    link->Show->menu()->actions().at(1)->trigger(); // accounts without a photo
    EXPECT_EQ(accounts(), QStringList({"1234"}));
    link->Show->menu()->actions().at(0)->trigger();
    EXPECT_EQ(accounts().size(), 2);

    // Leaving a list clears its selection and gives the keys back to the canvas.
    link->TextField1->setFocus();
    QEvent leave(QEvent::Leave);
    // The leave event is sent directly to the list, so the test does not depend on where the real
    // mouse pointer is.
    QCoreApplication::sendEvent(link->Accounts, &leave);
    EXPECT_EQ(link->Accounts->ListIndex(), -1);
    EXPECT_EQ(window->focusWidget(), window->Canvas1);
    const int before = prompts->beeps;
    // With no row selected there is nothing to link, so the handler answers with a single beep.
    link->Accounts_DoubleClick();
    EXPECT_EQ(prompts->beeps, before + 1);

    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        link->Photos->AddRow({QString::fromLatin1(name)});
    link->Photos->setListIndex(1);
    // A double click in the queue drops the selected file from the list. It also leaves no row
    // selected, so the second call beeps instead of dropping the neighbour that moved up.
    link->Photos_DoubleClick();
    EXPECT_EQ(queue(), QStringList({"a.jpg", "c.jpg"}));
    link->Photos_DoubleClick();
    EXPECT_EQ(prompts->beeps, before + 2);
}

} // namespace
