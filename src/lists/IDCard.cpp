#include "lists/IDCard.h"

#include "common/Money.h"
#include "common/Printing.h"
#include "common/SortableListbox.h"
#include "common/ThreeOfNine.h"

#include <algorithm>

namespace IDCard {

namespace {
const QString kFont = QStringLiteral("Helvetica");
// The margin every text keeps from the card's edges and from the photo.
constexpr qint64 kInset = 4;
// The smallest type a text shrinks to; a text too long even then loses letters at its end.
constexpr int kSmallest = 6;

// One text centred on x = centre of the card at (x, y), its baseline at y + baseline, in the
// largest size up to `size` at which it fits `room`: cards touch on the page, so a text that
// ran past its card's edge would print over the next card.
void centred(PageGraphics& g, const QString& text, int size, bool bold, qint64 x, qint64 y,
             qint64 centre, qint64 baseline, qint64 room)
{
    g.setTextFont(kFont);
    g.setBold(bold);
    int points = size;
    g.setTextSize(points);
    double width = g.textWidth(text);
    while (width > double(room) && points > kSmallest) {
        g.setTextSize(--points);
        width = g.textWidth(text);
    }
    QString shown = text;
    while (width > double(room) && !shown.isEmpty()) {
        shown.chop(1);
        width = g.textWidth(shown);
    }
    g.setForeColor(Qt::black);
    g.drawText(shown, x + qint64(double(centre) - double(qint64(width)) * 0.5), y + baseline);
}
} // namespace

Data ofRow(const SortableListbox& list, qint64 row)
{
    return {list.Cell(row, 0), list.Cell(row, 2) + QLatin1Char(' ') + list.Cell(row, 1),
            list.Cell(row, 4)};
}

void drawTexts(PageGraphics& g, qint64 x, qint64 y, const Data& card, const QString& school,
               bool includeClass, bool withPhoto)
{
    const qint64 c = withPhoto ? 90 : 126;
    // Left of the photo (wherever the preview or the page puts it), or across the card.
    const qint64 room = withPhoto
                            ? 2 * (std::min(kPrintedPhotoLeft, kPreviewPhotoLeft) - kInset - c)
                            : kWidth - 2 * kInset;
    centred(g, school, 20, true, x, y, 126, 28, kWidth - 2 * kInset);
    centred(g, card.name, 14, true, x, y, c, 56, room);
    centred(g, card.id, 24, true, x, y, c, 80, room);
    if (includeClass)
        centred(g, card.teacher, 10, false, x, y, c, 93, room);
}

void drawPhoto(PageGraphics& g, qint64 x, qint64 y, qint64 photoLeft, const QImage& photo)
{
    // Beyond a smaller photo's edges the region is clear.
    const QImage region = photo.convertToFormat(QImage::Format_ARGB32).copy(0, 0, 75, 85);
    g.drawPicture(region, x + photoLeft, y + 36, 60, 68);
}

void drawBarcode(PageGraphics& g, qint64 x, qint64 y, const QString& id)
{
    ThreeOfNine::PrintBarcode(g, id, x + 110 - 7 * qint64(id.size()), y + 90);
}

QPoint pageOrigin(double pageLeft, double pageTop, const QString& lrAdjust,
                  const QString& topAdjust)
{
    return QPoint(Money::clampedWhole<int>(Money::readNumber(lrAdjust) + (pageLeft + 54)),
                  Money::clampedWhole<int>(Money::readNumber(topAdjust) + (pageTop + 36)));
}

QPoint cardPlace(const QPoint& origin, qint64 k)
{
    const qint64 onPage = k % kPerPage;
    return origin + QPoint(int(kWidth * (onPage / 5)), int(kHeight * (onPage % 5)));
}

} // namespace IDCard
