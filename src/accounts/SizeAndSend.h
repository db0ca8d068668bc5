#pragma once

// Turns an original picture into an account's photo: the picture is scaled to cover a
// 300 × 340 canvas, zoomed and moved under it with the keyboard, and what the canvas shows
// is stored, reduced to a 75 × 85 JPEG, for the account linked in SASLink beside it.

#include "accounts/SASLink.h"
#include "common/PlatformControls.h"
#include "common/WorkDialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPointer>

class SizeAndSend;

// The canvas the picture is placed under; its painting and mouse are the window's.
class PhotoCanvas : public QWidget {
    Q_OBJECT
public:
    PhotoCanvas(SizeAndSend* window, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    SizeAndSend* m_window;
};

class SizeAndSend : public WorkDialog {
    Q_OBJECT
public:
    SizeAndSend();

    static constexpr int kCanvasWidth = 300;
    static constexpr int kCanvasHeight = 340;
    static constexpr int kPhotoWidth = 75;
    static constexpr int kPhotoHeight = 85;

    BevelButton* Send = nullptr;
    BevelButton* GetPic = nullptr;
    QFrame* Rectangle1 = nullptr;
    PhotoCanvas* Canvas1 = nullptr;
    QLabel* Size = nullptr;
    QCheckBox* KeepSettings = nullptr;
    BevelButton* GetFolder = nullptr;
    QLabel* AccountLink = nullptr;
    QLabel* StaticText1 = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* Photo = nullptr;
    BevelButton* Clear = nullptr;
    BevelButton* BackToSingle = nullptr;
    EHPictureButton* PictureButton1 = nullptr;

    qint64 XScroll = 0;
    qint64 YScroll = 0;
    QImage Sizepic;
    double SizeChange = 0;
    QByteArray currentImage;
    QString PhotoFolder;
    bool GetSingle = false;

    // The account picker beside this window.
    SASLink* link() const { return m_link; }

    void Send_Action();
    void GetPic_Action();
    void Canvas1_Paint(QPainter& g);
    bool Canvas1_MouseDown(qint64 x, qint64 y);
    void KeepSettings_Action();
    void GetFolder_Action();
    void Clear_Action();
    void BackToSingle_Action();
    // A key at the window: the picture zooms with Shift and moves with the arrows.
    bool Event_KeyDown(int key, Qt::KeyboardModifiers modifiers);

    QImage LoadImage();
    QImage DrawPicture();
    static QImage CropPic(const QImage& source, qint64 x, qint64 y, qint64 width, qint64 height,
                          qint64 sourceX, qint64 sourceY, qint64 sourceWidth, qint64 sourceHeight);
    void resetPic();

    // The part of the scaled picture that the canvas shows, reduced to the photo's size.
    QImage cutPhoto() const;
    // Gives the canvas the keyboard, so the arrow keys reach this window.
    void focusCanvas();

protected:
    void Event_Close() override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Event_Open();
    void Event_Moved();
    // The zoom change as the hidden Size label holds it (text that is no number reads 0).
    qint64 zoomChange() const;
    // The scaled size of the loaded picture at a zoom change.
    static QSize scaledSize(const QImage& picture, qint64 zoom);
    void zoomTo(qint64 zoom);
    void moveBy(int dx, int dy);
    // A picture file of the folder or the dialog, when it opens as a picture.
    QImage openPicture(const QString& path);

    QPointer<SASLink> m_link;
};
