/*
 * Loads a photo, lets the arrow keys zoom and shift it behind a fixed canvas, and stores the part
 * seen there as a JPEG for the linked account. The loaded original stays in App().pic; DrawPicture
 * scales it into Sizepic by the zoom kept in the hidden Size label, and XScroll and YScroll say
 * where Sizepic lies on the canvas. Pictures come from a file dialog or, in folder mode, from the
 * name queue held by the SASLink window, which this window creates, keeps at its side and
 * releases. That window also supplies the account text that Send_Action requires.
 */
#include "accounts/SizeAndSend.h"

#include "accounts/SASLink.h"
#include "app/App.h"
#include "common/BoundedFile.h"
#include "common/Money.h"
#include "common/Paths.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "common/WindowAccess.h"
#include "store/KVB.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <cmath>

namespace {
const QString kSingleCaption = QStringLiteral("Get Single Picture");
const QString kFolderCaption = QStringLiteral("Get Next Photo");
// Pixels that one arrow key press moves the picture.
constexpr int kStep = 10;
// How far up a picture may be moved: its bottom edge stays this far below the canvas top.
constexpr qint64 kBottomReach = 345;
} // namespace

PhotoCanvas::PhotoCanvas(SizeAndSend* window, QWidget* parent) : QWidget(parent), m_window(window)
{
    // The canvas handles no keys itself: an arrow pressed while it has the focus is passed up
    // through its parents to SizeAndSend::keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
}

void PhotoCanvas::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    m_window->Canvas1_Paint(g);
}

void PhotoCanvas::mousePressEvent(QMouseEvent* event)
{
    // The picture moves with the keyboard only; a click is not taken.
    if (!m_window->Canvas1_MouseDown(0, 0))
        event->ignore();
}

SizeAndSend::SizeAndSend()
    : WorkDialog(QStringLiteral("Photo Size and Send"), QSize(350, 619), CloseOnly)
{
    setFixedSize(350, 619);
    Send = new BevelButton(QStringLiteral("Send Picture"), this);
    Send->setGeometry(178, 414, 99, 22);
    GetPic = new BevelButton(kSingleCaption, this);
    GetPic->setGeometry(22, 382, 144, 22);
    Rectangle1 = new QFrame(this);
    Rectangle1->setObjectName(QStringLiteral("Rectangle1"));
    Rectangle1->setGeometry(24, 20, 302, 342);
    Rectangle1->setStyleSheet(
        QStringLiteral("QFrame#Rectangle1 { background: white; border: 2px solid black; }"));
    Canvas1 = new PhotoCanvas(this, Rectangle1);
    WindowAccess::name({{Canvas1, "Photo"}});
    Canvas1->setGeometry(2, 2, kCanvasWidth, kCanvasHeight);
    // This hidden label is where the zoom is stored: zoomTo and resetPic write it, and zoomChange
    // reads it back for drawing.
    Size = new QLabel(QStringLiteral("Untitled"), this);
    Size->setGeometry(155, 599, 100, 20);
    Size->hide();
    KeepSettings = new QCheckBox(QStringLiteral("Keep Settings"), this);
    KeepSettings->setGeometry(178, 382, 124, 20);
    // Checked from the start, so zoom and position carry over from one photo to the next, which
    // suits a series taken with the same framing.
    KeepSettings->setChecked(true);
    GetFolder = new BevelButton(QStringLiteral("Locate Picture Folder"), this);
    GetFolder->setGeometry(22, 414, 144, 22);
    AccountLink = new QLabel(this);
    AccountLink->setGeometry(135, 479, 189, 20);
    StaticText1 = new QLabel(QStringLiteral("Picture:"), this);
    StaticText1->setGeometry(22, 457, 100, 20);
    StaticText2 = new QLabel(QStringLiteral("Account:"), this);
    StaticText2->setGeometry(22, 479, 100, 20);
    for (QLabel* label : {StaticText1, StaticText2})
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Photo = new QLabel(this);
    Photo->setGeometry(135, 457, 189, 20);
    Clear = new BevelButton(QStringLiteral("Clear"), this);
    Clear->setGeometry(245, 565, 85, 22);
    BackToSingle = new BevelButton(QStringLiteral("Back To Single"), this);
    BackToSingle->setGeometry(22, 565, 197, 22);
    PictureButton1 = new EHPictureButton(this);
    PictureButton1->setGeometry(9, 591, 19, 19);
    // Without this a click on a button would take the focus from the canvas, and the arrow keys
    // would no longer reach the picture from there.
    for (QPushButton* button : {Send, GetPic, GetFolder, Clear, BackToSingle})
        button->setFocusPolicy(Qt::NoFocus);
    setTabOrder(Canvas1, KeepSettings);

    connect(Send, &QPushButton::clicked, this, &SizeAndSend::Send_Action);
    connect(GetPic, &QPushButton::clicked, this, &SizeAndSend::GetPic_Action);
    connect(KeepSettings, &QCheckBox::clicked, this, &SizeAndSend::KeepSettings_Action);
    connect(GetFolder, &QPushButton::clicked, this, &SizeAndSend::GetFolder_Action);
    connect(Clear, &QPushButton::clicked, this, &SizeAndSend::Clear_Action);
    connect(BackToSingle, &QPushButton::clicked, this, &SizeAndSend::BackToSingle_Action);
    Event_Open();
}

// ---- Opening, moving, closing ------------------------------------------------------------

void SizeAndSend::Event_Open()
{
    SizeChange = 0;
    XScroll = 0;
    YScroll = 0;
    // The link window is a child of this one, so it is deleted along with it. It must exist before
    // Event_Moved below can place it.
    m_link = new SASLink(this);
    GetSingle = true;
    move(130, y());
    Code::CenterStage(this);
    Event_Moved();
}

void SizeAndSend::showEvent(QShowEvent* event)
{
    WorkDialog::showEvent(event);
    if (m_link) {
        m_link->show();
        Event_Moved();
        // Once both frames are on screen their sizes are known: place it again by them.
        QTimer::singleShot(0, this, &SizeAndSend::Event_Moved);
    }
}

void SizeAndSend::Event_Moved()
{
    if (!m_link)
        return;
    // The frame's rectangle includes the title bar and borders, so the two windows do not overlap:
    // a frame at x = 400 that is 354 wide puts the link window at 756.
    const QRect frame = frameGeometry();
    m_link->move(frame.x() + frame.width() + 2, frame.y());
}

void SizeAndSend::moveEvent(QMoveEvent* event)
{
    WorkDialog::moveEvent(event);
    Event_Moved();
}

void SizeAndSend::Event_Close()
{
    // A plain close() would be refused by SASLink::closeEvent; release() lifts that refusal first.
    if (m_link)
        m_link->release();
}

void SizeAndSend::focusCanvas()
{
    // Calls also come from the link window, which is then the active one; setFocus alone would not
    // bring the keyboard back to this window.
    activateWindow();
    Canvas1->setFocus(Qt::OtherFocusReason);
}

// ---- Loading -------------------------------------------------------------------------------

QImage SizeAndSend::openPicture(const QString& path)
{
    const QFileInfo file(path);
    // Only a readable, plain file, opened without waiting: a folder, a device or a pipe
    // (one put there after the folder was listed too) is never read.
    QImage picture;
    QFile opened;
    // When this text is empty, or the path is a folder, the message is the general one with the
    // file's name; otherwise the refusal itself is shown.
    QString refusal;
    if (BoundedFile::open(opened, path, BoundedFile::kPhotoBytes, &refusal) ==
        BoundedFile::State::Read) {
        QImageReader reader(&opened);
        picture = reader.read();
    }
    // A pipe, a device or a link that leads nowhere is named for what it is.
    if (picture.isNull())
        Prompt::message(refusal.isEmpty() || file.isDir()
                            ? QStringLiteral("The file ") + file.fileName() +
                                  QStringLiteral(" could not be opened as a picture.")
                            : refusal,
                        Prompt::Icon::Caution);
    // A null image means failure, and the user has been told by then, so callers just stop.
    return picture;
}

QImage SizeAndSend::LoadImage()
{
    // Single mode asks for a file. Cancelling gives a null image without a message, and the Photo
    // label changes after a successful read, so it keeps naming the last picture that loaded.
    if (GetSingle) {
        Prompt::FileRequest request;
        request.filter =
            QStringLiteral("image/jpeg (*.jpg *.jpeg *.bmp *.gif);;Image Files (*.bmp *.gif)");
        request.folder = Paths::documentsFolder();
        const QString path = Prompt::openFile(request);
        if (path.isEmpty())
            return {};
        const QImage picture = openPicture(path);
        if (!picture.isNull())
            Photo->setText(QFileInfo(path).fileName());
        return picture;
    }
    SortableListbox* queue = m_link ? m_link->Photos : nullptr;
    // No folder, or nothing left in it: no file is taken.
    if (PhotoFolder.isEmpty() || !queue || queue->ListCount() < 1) {
        Prompt::beep();
        Prompt::beep();
        return {};
    }
    const QString name = queue->Cell(0, 0);
    // The name leaves the queue before the file is opened, so a file that is no picture is
    // reported once and the next press goes on to the following one.
    queue->RemoveRow(0);
    const QImage picture = openPicture(QDir(PhotoFolder).filePath(name));
    if (!picture.isNull())
        Photo->setText(name);
    return picture;
}

void SizeAndSend::GetPic_Action()
{
    const QImage picture = LoadImage();
    // Nothing loaded: the canvas keeps what it shows.
    if (picture.isNull())
        return;
    // The unscaled original is kept, and each zoom starts from it again, so repeated zooming does
    // not wear the picture down.
    App().pic = picture;
    if (!KeepSettings->isChecked())
        resetPic();
    DrawPicture();
    // DrawPicture returns without a repaint when the kept zoom leaves the new picture no size;
    // this call then clears the old one from the canvas.
    Canvas1->update();
    focusCanvas();
    if (m_link) {
        m_link->Accounts->setListIndex(-1);
        m_link->Photos->setListIndex(-1);
    }
}

// ---- Scaling and drawing ---------------------------------------------------------------------

qint64 SizeAndSend::zoomChange() const
{
    return Money::clampedRead(Size->text());
}

// The zoom is the percentage taken off the fitted size, so a positive one shrinks and a negative
// one enlarges. An 800 x 600 picture is scaled by kCanvasHeight / 600 at zoom 0, by 0.75 of that
// at zoom 25 and by 1.1 times that at zoom -10. An empty size means that nothing can be drawn.
QSize SizeAndSend::scaledSize(const QImage& picture, qint64 zoom)
{
    const qint64 w = picture.width();
    const qint64 h = picture.height();
    if (w <= 0 || h <= 0)
        return {};
    // Landscape pictures fill the canvas's height, the others its width.
    const double fit = h < w ? double(kCanvasHeight) / double(h) : double(kCanvasWidth) / double(w);
    const double ratio = fit * (1.0 - double(zoom) / 100.0);
    const double scaledW = std::trunc(double(w) * ratio);
    const double scaledH = std::trunc(double(h) * ratio);
    // A zoom of 100 gives a ratio of 0 and a higher one a negative ratio; both end here, as does a
    // side cut down to 0 pixels. The upper limit keeps the casts to int within range.
    if (scaledW < 1 || scaledH < 1 || scaledW > 1e6 || scaledH > 1e6)
        return {};
    return QSize(int(scaledW), int(scaledH));
}

QImage SizeAndSend::DrawPicture()
{
    SizeChange = double(zoomChange());
    const QImage& picture = App().pic;
    const QSize scaled = scaledSize(picture, zoomChange());
    if (scaled.isEmpty()) {
        // With Sizepic null the canvas paints plain white and Send_Action refuses to send.
        Sizepic = QImage();
        return Sizepic;
    }
    // The whole original is drawn into a rectangle of the scaled size, so CropPic does the scaling
    // here and no cropping.
    Sizepic = CropPic(picture, 0, 0, scaled.width(), scaled.height(), 0, 0, picture.width(),
                      picture.height());
    Canvas1->update();
    return Sizepic;
}

// Draws the source rectangle into the target rectangle of a new picture, stretching it where the
// sizes differ. DrawPicture uses it to scale, cutPhoto to cut and scale in one step. The white
// ground also shows through where the source is transparent.
QImage SizeAndSend::CropPic(const QImage& source, qint64 x, qint64 y, qint64 width, qint64 height,
                            qint64 sourceX, qint64 sourceY, qint64 sourceWidth, qint64 sourceHeight)
{
    QImage picture(int(width), int(height), QImage::Format_ARGB32);
    // What the source does not cover is the canvas's white.
    picture.fill(Qt::white);
    QPainter g(&picture);
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    g.drawImage(
        QRectF(double(x), double(y), double(width), double(height)), source,
        QRectF(double(sourceX), double(sourceY), double(sourceWidth), double(sourceHeight)));
    return picture;
}

void SizeAndSend::Canvas1_Paint(QPainter& g)
{
    g.fillRect(Canvas1->rect(), Qt::white);
    g.setPen(palette().color(QPalette::Highlight));
    g.drawRect(0, 0, kCanvasWidth - 2, kCanvasHeight - 2);
    // The offsets are zero or negative as the picture is moved left or up, so the canvas acts as a
    // window onto a larger Sizepic. The picture is drawn last and covers the outline wherever it
    // reaches.
    if (!Sizepic.isNull())
        g.drawImage(QPoint(int(XScroll), int(YScroll)), Sizepic);
}

bool SizeAndSend::Canvas1_MouseDown(qint64, qint64)
{
    // False tells PhotoCanvas to ignore the press, which Qt then offers to the parent widget.
    return false;
}

// Changes the numbers alone: Sizepic keeps its old scale until DrawPicture runs, so GetPic_Action
// calls this first and draws afterwards.
void SizeAndSend::resetPic()
{
    SizeChange = 0;
    XScroll = 0;
    YScroll = 0;
    Size->setText(QStringLiteral("0"));
}

void SizeAndSend::KeepSettings_Action()
{
    if (KeepSettings->isChecked())
        resetPic();
}

// ---- Keys --------------------------------------------------------------------------------------

void SizeAndSend::zoomTo(qint64 zoom)
{
    // A picture that would shrink under one pixel (or none loaded) stops the zoom.
    if (scaledSize(App().pic, zoom).isEmpty()) {
        Prompt::beep();
        return;
    }
    // DrawPicture takes the zoom from this label, so the text must be set first. A refused zoom
    // leaves the label as it was, and the user can still zoom the other way.
    Size->setText(QString::number(zoom));
    DrawPicture();
}

void SizeAndSend::moveBy(int dx, int dy)
{
    // Canvas1_Paint places Sizepic by these offsets, so they must hold the new values when the
    // uncovered strip is painted, or it would not join up with the pixels already shifted.
    XScroll += dx;
    YScroll += dy;
    // Only the strip the shift uncovers is painted again.
    Canvas1->scroll(dx, dy);
}

bool SizeAndSend::Event_KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    const qint64 width = Sizepic.width();
    const qint64 height = Sizepic.height();
    // With Shift, Left lowers the zoom number by 1 and so enlarges the picture, Right raises it
    // and shrinks the picture, and Up and Down do nothing.
    if (modifiers & Qt::ShiftModifier) {
        if (key == Qt::Key_Left)
            zoomTo(zoomChange() - 1);
        else if (key == Qt::Key_Right)
            zoomTo(zoomChange() + 1);
        return false;
    }
    // Control with Left or Right does nothing, not even a beep; Up and Down move the picture with
    // or without it.
    const bool control = modifiers & Qt::ControlModifier;
    const auto move = [this](bool allowed, int dx, int dy) {
        if (allowed)
            moveBy(dx, dy);
        else
            Prompt::beep();
    };
    switch (key) {
    case Qt::Key_Up:
        // With a Sizepic 500 high the limit is 345 - 500 = -155, so YScroll can go from 0 down to
        // -150 in steps of 10, and the step to -160 beeps. With no picture the height is 0 and the
        // test fails at once.
        move(YScroll - kStep >= kBottomReach - height, 0, -kStep);
        break;
    case Qt::Key_Down:
        // The top edge may come back to the canvas top but not below it: -10 moves to 0, and from
        // 0 the key beeps.
        move(YScroll + kStep <= 0, 0, kStep);
        break;
    case Qt::Key_Left:
        // The picture may go left as long as its right edge stays at or beyond the canvas's. One
        // that is 60 wider than the canvas stops at XScroll = -60.
        if (!control)
            move(XScroll - kStep >= kCanvasWidth - width, -kStep, 0);
        break;
    case Qt::Key_Right:
        if (!control)
            move(XScroll + kStep < 0, kStep, 0);
        break;
    default:
        break;
    }
    return false;
}

void SizeAndSend::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        Event_KeyDown(event->key(), event->modifiers());
        // Accepting the event keeps the arrows from travelling on to a parent; other keys get the
        // dialog's usual handling.
        event->accept();
        return;
    default:
        WorkDialog::keyPressEvent(event);
    }
}

// ---- Folder and modes -------------------------------------------------------------------------

void SizeAndSend::GetFolder_Action()
{
    Prompt::FileRequest request;
    request.caption = QStringLiteral("Original Photo Folder");
    request.folder = Paths::documentsFolder();
    PhotoFolder = Prompt::chooseFolder(request);
    BackToSingle->setVisible(true);
    // At 500 wide the link window has room for the photo queue beside the accounts.
    if (m_link)
        m_link->resize(500, m_link->height());
    if (!PhotoFolder.isEmpty() && m_link) {
        SortableListbox* queue = m_link->Photos;
        // The names of the former folder must go first, because LoadImage joins each queued name
        // to the current PhotoFolder.
        queue->DeleteAllRows();
        // Sorted by name, which is the order in which the photos are offered. The listing also
        // takes in folders and special files; openPicture reports those when their turn comes.
        const QStringList items =
            QDir(PhotoFolder)
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                           QDir::Name);
        // An empty folder does not switch the mode, so the button goes on doing what its caption
        // says.
        if (!items.isEmpty()) {
            for (const QString& name : items) {
                // Names that start with a dot, hidden files by Unix custom, are left out of the
                // queue.
                if (!name.startsWith(QLatin1Char('.')))
                    queue->AddRow({name});
            }
            GetSingle = false;
            GetPic->setText(kFolderCaption);
        }
    }
    focusCanvas();
}

void SizeAndSend::BackToSingle_Action()
{
    BackToSingle->setVisible(false);
    // LoadImage follows this flag and the caption tells the user which mode is on, so the two are
    // changed together, here and in GetFolder_Action.
    GetSingle = true;
    GetPic->setText(kSingleCaption);
    if (m_link)
        m_link->resize(257, m_link->height());
    focusCanvas();
}

void SizeAndSend::Clear_Action()
{
    // Empties the two texts alone: the picture, its zoom and its position stay. With no account
    // text, Send_Action then beeps until a new link is made.
    Photo->clear();
    AccountLink->clear();
    focusCanvas();
}

// ---- Sending -----------------------------------------------------------------------------------

QImage SizeAndSend::cutPhoto() const
{
    // The offsets are negated to turn the picture's place on the canvas into a place within the
    // picture: XScroll -40 and YScroll -20 start the cut at 40, 20 in Sizepic. The canvas-sized
    // piece from there is scaled to the stored photo's size.
    return CropPic(Sizepic, 0, 0, kPhotoWidth, kPhotoHeight, -XScroll, -YScroll, kCanvasWidth,
                   kCanvasHeight);
}

void SizeAndSend::Send_Action()
{
    // The account text is emptied after each stored photo, so this test also stops a second press
    // from storing the same photo again.
    if (AccountLink->text().isEmpty()) {
        Prompt::beep();
        Prompt::beep();
        focusCanvas();
        return;
    }
    if (Sizepic.isNull()) {
        Prompt::message(QStringLiteral("There is no picture to send. Load a picture first."));
        focusCanvas();
        return;
    }
    // Encoded in memory: no scratch file another user of the computer could read or replace.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no transparency, so the picture is turned into a format without an alpha channel
    // before it is encoded.
    const bool encoded = cutPhoto().convertToFormat(QImage::Format_RGB32).save(&buffer, "JPG");
    // "1234--Ann Lee" gives "1234"; a further "--" within the name would not matter, as the first
    // piece alone is taken.
    const QString id = AccountLink->text().section(QStringLiteral("--"), 0, 0);
    KVB* store = App().RDB.get();
    const QString notStored = QStringLiteral("The photo was not stored for account ") + id +
                              QStringLiteral(". The account stays linked; try again.");
    if (!encoded || !store) {
        Prompt::message(notStored, Prompt::Icon::Caution);
        focusCanvas();
        return;
    }
    KVB::OutcomeSaidByWindow outcomeSaid(*store);
    // On failure the link, the picture and the Send button all stay as they are, so the user can
    // simply press Send again.
    if (const Outcome stored = store->AddImage(id, bytes); !stored) {
        outcomeSaid.sayNotDone(notStored, stored);
        focusCanvas();
        return;
    }
    // Reached after the store has reported success. The picture stays on the canvas, while Send is
    // hidden until SASLink::link shows it for the next account.
    currentImage = bytes;
    AccountLink->clear();
    Photo->clear();
    Send->setVisible(false);
    focusCanvas();
}
