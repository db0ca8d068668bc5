#pragma once

// The ID card of one account: a wallet card of 252 x 144 points (3.5 x 2 inches) with the
// school's name, the holder's name, the ID in large type and as a Code 39 barcode, the class
// and the photo. Drawn through the page painter at 72 units an inch, so the preview picture
// and the printed page show the same card; printed cards go ten to a page, two columns of
// five, touching each other.

#include <QImage>
#include <QPoint>
#include <QString>

class PageGraphics;
class SortableListbox;

namespace IDCard {

constexpr int kWidth = 252;
constexpr int kHeight = 144;
constexpr int kPerPage = 10;
// The left edge of the photo on the preview and on paper.
constexpr int kPreviewPhotoLeft = 180;
constexpr int kPrintedPhotoLeft = 175;

// What a card shows of a list row: column 0 the ID, "First Last" the name, column 4 the class.
struct Data {
    QString id;
    QString name;
    QString teacher;
};
Data ofRow(const SortableListbox& list, qint64 row);

// The texts of the card whose top-left corner is (x, y): the school name centred on the
// card, the name, the ID and (with `includeClass`) the class centred left of the photo when
// there is one, else on the card.
void drawTexts(PageGraphics& g, qint64 x, qint64 y, const Data& card, const QString& school,
               bool includeClass, bool withPhoto);
// The top-left 75 x 85 of the photo, in 60 x 68 at the photo's place.
void drawPhoto(PageGraphics& g, qint64 x, qint64 y, qint64 photoLeft, const QImage& photo);
// The barcode of the ID, placed after the ID's length in characters.
void drawBarcode(PageGraphics& g, qint64 x, qint64 y, const QString& id);

// Where the first card of a page goes: 54 points from the paper's left edge and 36 from its
// top (pageLeft and pageTop are the paper's edges seen from the printable area, zero or
// negative), moved by the numbers the two adjust texts begin with.
QPoint pageOrigin(double pageLeft, double pageTop, const QString& lrAdjust,
                  const QString& topAdjust);
// The top-left corner of the k-th card of a run (from 0) on its page.
QPoint cardPlace(const QPoint& origin, qint64 k);

} // namespace IDCard
