#pragma once

// The ID Card Viewer: previews the ID card of the row selected in the List Wizard's list, moves
// that selection with its arrows, and prints the cards of the whole list, ten to a page,
// shifted by its two adjust fields.

#include "common/PlatformControls.h"
#include "common/RegisterControls.h"
#include "common/WorkDialog.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>

class PageGraphics;
class SortableListbox;

class IDCardWnd : public WorkDialog {
    Q_OBJECT
public:
    // The window's accessor: the open viewer, or a new one.
    static IDCardWnd* instance();

    IDCardWnd();

    Rectangle* Rectangle1 = nullptr;
    Canvas* Card = nullptr;
    UpDownArrows* UpDownArrows1 = nullptr;
    QLabel* StaticText1 = nullptr;
    QLineEdit* TopAdjust = nullptr;
    QLineEdit* LRAdjust = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* StaticText3 = nullptr;
    BevelButton* BevelButton1 = nullptr; // "Print Cards"
    QLabel* StaticText4 = nullptr;
    QCheckBox* IncludeTeacher = nullptr;
    EHPictureButton* PictureButton1 = nullptr;

    // The card picture shown in Card, and the account photo of the card drawn last.
    QImage photo;
    QImage PhotoPic;

    void Event_Open();
    void UpDownArrows1_Up();
    void UpDownArrows1_Down();
    // Draws the selected row's card into photo and shows it.
    void DisplaySample();
    // photo as a white card with the selected row's barcode.
    void DrawBarcode();
    // The card without a photo.
    void DrawBasic();
    // The card with the account's photo, when it has one.
    void DrawPhoto();
    // "Print Cards": page setup and print dialog, then every row's card.
    void BevelButton1_Action();
    // Prints the cards of every row of the list from this page origin, moving the preview
    // along; pages are ended as they fill.
    void PrintCards(PageGraphics& g, const QPoint& origin);

private:
    // The List Wizard's list, and its selected row (-1: none).
    static SortableListbox* list();
    qint64 selectedRow() const;
    // Starts the card picture white; false when there is none.
    bool clearCard();
};
