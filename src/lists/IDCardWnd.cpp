/*
 * Draws a card into a picture for the viewer and onto pages for the printer, both through the
 * IDCard functions. The selection of the List Wizard's list is the one record of which card is
 * current: the arrows move it and DisplaySample() redraws from it. Event_Open() has to run before
 * anything can be drawn, since it creates the picture. DrawBasic() and DrawPhoto() both start with
 * DrawBarcode(), which whitens the picture. Printing walks the selection through the whole list
 * and leaves it on the last row.
 */
#include "lists/IDCardWnd.h"

#include "app/App.h"
#include "common/Printing.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "common/SortableListbox.h"
#include "common/Windows.h"
#include "lists/CurrentList.h"
#include "lists/IDCard.h"
#include "store/KVB.h"

#include <QApplication>
#include <QPainter>
#include <QPrinter>

#include <exception>

namespace {
// 72 dots an inch: one pixel of the card picture is one point of the card.
constexpr int kPointsPerMeter = 2835;

// Without a store the result is a null image, which the drawing code takes as a card without a
// photo.
QImage storedPhoto(const QString& id)
{
    return App().RDB ? App().RDB->GetImage(id) : QImage();
}
} // namespace

IDCardWnd* IDCardWnd::instance()
{
    // An open viewer is returned as it stands; only a new one goes through Event_Open() here.
    if (IDCardWnd* open = Windows::find<IDCardWnd>())
        return open;
    auto* made = new IDCardWnd;
    made->Event_Open();
    return made;
}

IDCardWnd::IDCardWnd() : WorkDialog(QStringLiteral("ID Card Viewer"), QSize(381, 237), Minimize)
{
    setObjectName(QStringLiteral("IDCardWnd"));
    setMaximumSize(32000, 32000);
    Rectangle1 = new Rectangle(this);
    Rectangle1->setGeometry(20, 46, 254, 146);
    // A child of Rectangle1, so its place counts from the rectangle's corner.
    Card = new Canvas(Rectangle1);
    Card->setGeometry(0, 0, 254, 146);
    UpDownArrows1 = new UpDownArrows(this);
    UpDownArrows1->setGeometry(30, 14, 13, 23);
    StaticText1 = new QLabel(QStringLiteral("Use arrows to scroll through cards."), this);
    StaticText1->setGeometry(51, 14, 232, 20);
    TopAdjust = new QLineEdit(this);
    TopAdjust->setGeometry(295, 64, 70, 22);
    LRAdjust = new QLineEdit(this);
    LRAdjust->setGeometry(296, 103, 70, 22);
    StaticText2 = new QLabel(QStringLiteral("Top Adjust"), this);
    StaticText2->setGeometry(281, 40, 100, 20);
    StaticText3 = new QLabel(QStringLiteral("L/R Adjust"), this);
    StaticText3->setGeometry(281, 82, 100, 20);
    BevelButton1 = new BevelButton(QStringLiteral("Print Cards"), this);
    BevelButton1->setGeometry(55, 208, 147, 22);
    StaticText4 = new QLabel(QStringLiteral("Positive values move printed cards down and to the "
                                            "right. Negative values move cards up and to the "
                                            "left."),
                             this);
    StaticText4->setGeometry(281, 128, 100, 79);
    StaticText4->setWordWrap(true);
    // The note fills its box in the layout's small type.
    StaticText4->setFont(designFont(QApplication::font().family(), 10));
    StaticText4->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    IncludeTeacher = new QCheckBox(QStringLiteral("Include Class Name"), this);
    IncludeTeacher->setGeometry(214, 210, 160, 20);
    // Read each time a card is drawn, so a change shows with the next drawing.
    IncludeTeacher->setChecked(true);
    PictureButton1 = new EHPictureButton(this);
    PictureButton1->setGeometry(12, 208, 19, 19);
    tabOrder({TopAdjust, LRAdjust, IncludeTeacher});

    connect(UpDownArrows1, &UpDownArrows::Up, this, &IDCardWnd::UpDownArrows1_Up);
    connect(UpDownArrows1, &UpDownArrows::Down, this, &IDCardWnd::UpDownArrows1_Down);
    connect(BevelButton1, &QPushButton::clicked, this, &IDCardWnd::BevelButton1_Action);
    Windows::add(this);
}

void IDCardWnd::Event_Open()
{
    Code::CenterStage(this);
    photo = QImage(IDCard::kWidth, IDCard::kHeight, QImage::Format_ARGB32);
    // 72 dots an inch divided by 0.0254 metres an inch is 2834.6, rounded to 2835.
    photo.setDotsPerMeterX(kPointsPerMeter);
    photo.setDotsPerMeterY(kPointsPerMeter);
    // The pixels of a new QImage are undefined until they are filled.
    photo.fill(Qt::white);
    // The first card shows at once: the selected row's, else the list's first.
    SortableListbox* rows = list();
    // A row already selected is kept. On an empty list the index stays -1 and the card stays
    // white.
    if (rows && rows->ListIndex() < 0 && rows->ListCount() > 0)
        rows->setListIndex(0);
    DisplaySample();
}

SortableListbox* IDCardWnd::list()
{
    return CurrentList::table();
}

qint64 IDCardWnd::selectedRow() const
{
    const SortableListbox* rows = list();
    return rows ? rows->ListIndex() : -1;
}

void IDCardWnd::UpDownArrows1_Up()
{
    const qint64 row = selectedRow();
    // Row 0 and "no selection" (-1) both end here, as there is nothing above either.
    if (row - 1 < 0) {
        Prompt::beep();
        Prompt::beep();
    } else {
        // The row is at least 1 here, so list() is not null: without a list selectedRow() gives
        // -1.
        list()->setListIndex(row - 1);
    }
    DisplaySample();
}

void IDCardWnd::UpDownArrows1_Down()
{
    const qint64 row = selectedRow();
    SortableListbox* rows = list();
    // With nothing selected the row is -1, so the first press selects row 0. In a list of three,
    // row 2 beeps, since 3 < 3 is false.
    if (rows && row + 1 < rows->ListCount()) {
        rows->setListIndex(row + 1);
    } else {
        Prompt::beep();
        Prompt::beep();
    }
    DisplaySample();
}

void IDCardWnd::DisplaySample()
{
    // The picture is null until Event_Open() has made it.
    if (photo.isNull()) {
        Prompt::message(QStringLiteral("no photo exists"));
        return;
    }
    DrawPhoto();
    Card->setBackdrop(QPixmap::fromImage(photo));
}

bool IDCardWnd::clearCard()
{
    if (photo.isNull())
        return false;
    photo.fill(Qt::white);
    return true;
}

void IDCardWnd::DrawBarcode()
{
    // clearCard() stands first in the test below, so the picture turns white even when no row is
    // selected.
    const qint64 row = selectedRow();
    // With no row selected the card stays blank.
    if (!clearCard() || row < 0)
        return;
    // An image takes one active painter at a time. This one ends with the function, before
    // DrawBasic() or DrawPhoto() opens its own.
    QPainter painter(&photo);
    PainterGraphics g(painter, nullptr);
    IDCard::drawBarcode(g, 0, 0, list()->Cell(row, 0));
}

void IDCardWnd::DrawBasic()
{
    DrawBarcode();
    const qint64 row = selectedRow();
    if (photo.isNull() || row < 0)
        return;
    QPainter painter(&photo);
    PainterGraphics g(painter, nullptr);
    IDCard::drawTexts(g, 0, 0, IDCard::ofRow(*list(), row), App().SchoolName,
                      IncludeTeacher->isChecked(), false);
}

void IDCardWnd::DrawPhoto()
{
    // This has to come first: it whitens the picture and would wipe out texts drawn before it.
    DrawBarcode();
    const qint64 row = selectedRow();
    // Emptied before the early return, so the photo of the card drawn earlier does not linger.
    PhotoPic = QImage();
    if (photo.isNull() || row < 0)
        return;
    const IDCard::Data card = IDCard::ofRow(*list(), row);
    // A photo that cannot be read leaves the card without one.
    PhotoPic = storedPhoto(card.id);
    QPainter painter(&photo);
    PainterGraphics g(painter, nullptr);
    // With a photo the name, ID and class centre on 90 in a room of 162 points; without one they
    // centre on 126 in 244.
    IDCard::drawTexts(g, 0, 0, card, App().SchoolName, IncludeTeacher->isChecked(),
                      !PhotoPic.isNull());
    if (!PhotoPic.isNull())
        IDCard::drawPhoto(g, 0, 0, IDCard::kPreviewPhotoLeft, PhotoPic);
}

void IDCardWnd::BevelButton1_Action()
{
    // The function App() hides the class of the same name, so the type needs the word "class".
    class App& app = App();
    QPrinter printer;
    if (!app.PageSetupPrefs.isEmpty())
        App::ApplyPageSetup(app.PageSetupPrefs, printer);
    if (!Prompt::pageSetup(&printer))
        return;
    if (!Prompt::printDialog(&printer))
        return;
    // The paper's edges seen from the printable area, where drawing starts.
    const QRectF paper = printer.paperRect(QPrinter::Point);
    // Both rectangles are read after the dialogs, which can change the paper and its margins.
    const QRectF page = printer.pageRect(QPrinter::Point);
    // With unprintable margins of 18 points the difference is -18, and an L/R adjust of 5 puts the
    // first card at 5 + (-18 + 54) = 41.
    const QPoint origin = IDCard::pageOrigin(paper.left() - page.left(), paper.top() - page.top(),
                                             LRAdjust->text(), TopAdjust->text());
    Printing::ToPrinter(printer, QStringLiteral("The ID cards"), [&](PageGraphics& g) {
        // Caught inside the callback, so the exception does not pass through ToPrinter().
        try {
            PrintCards(g, origin);
        } catch (const std::exception&) {
            Prompt::message(QStringLiteral("Got an unhandlednilexception"));
        }
    });
}

void IDCardWnd::PrintCards(PageGraphics& g, const QPoint& origin)
{
    SortableListbox* rows = list();
    const qint64 n = rows ? rows->ListCount() : 0;
    for (qint64 k = 0; k < n; ++k) {
        // DisplaySample() draws the selected row, so the selection has to move first; the page
        // itself is drawn from k.
        rows->setListIndex(k);
        DisplaySample();
        // Card 7 goes to column 1, row 2 of its page: 252 points right of the origin and 288 below
        // it.
        const QPoint at = IDCard::cardPlace(origin, k);
        const IDCard::Data card = IDCard::ofRow(*rows, k);
        // Looked up afresh for the page.
        const QImage cardPhoto = storedPhoto(card.id);
        IDCard::drawTexts(g, at.x(), at.y(), card, App().SchoolName, IncludeTeacher->isChecked(),
                          !cardPhoto.isNull());
        if (!cardPhoto.isNull())
            IDCard::drawPhoto(g, at.x(), at.y(), IDCard::kPrintedPhotoLeft, cardPhoto);
        IDCard::drawBarcode(g, at.x(), at.y(), rows->Cell(k, 0));
        // Of 20 cards, only the tenth ends a page here; the test against n avoids a blank page
        // after the last.
        if ((k + 1) % IDCard::kPerPage == 0 && k + 1 < n)
            g.nextPage();
    }
}
