/*
 * Lays a barcode out from left to right through one static state. PrintBarcode sets the painter
 * and the start position there, then calls drawGlyph once per character; each call draws at the
 * shared position and moves it on, so the order of calls is the order on the page. The pictures
 * come from glyph, which builds them from pattern and keeps them. The white trim lines come last
 * because they must cover the ends of the bars.
 */
#include "common/ThreeOfNine.h"

#include "common/Printing.h"

#include <QHash>

namespace ThreeOfNine {

namespace {
// Each pattern has three wide and six narrow elements, 3 * 3 + 6 = 15 units, so the sixteenth
// column stays clear and parts a glyph from the next.
constexpr int kStep = 16;
constexpr int kHeight = 31;

// State of the barcode being drawn, as the glyph routines share it.
struct State {
    PageGraphics* GR = nullptr;
    qint64 move = 0;
    qint64 HPOS = 0;
    qint64 YPOS = 0;
    // Filled from index 1, so the 20 characters PrintBarcode lets through end at index 20.
    QString BarCode[21];
};
State& state()
{
    static State s;
    return s;
}

// Draws the glyph at the current place and steps on; a character without one adds nothing.
void drawGlyph(QChar c)
{
    State& s = state();
    const QImage picture = glyph(c);
    if (picture.isNull())
        return;
    s.GR->drawPicture(picture, s.move, s.YPOS);
    s.move += kStep;
}
} // namespace

QString pattern(QChar c)
{
    static const QHash<QChar, QString> patterns = {
        {QLatin1Char('*'), QStringLiteral("010010100")},
        {QLatin1Char('0'), QStringLiteral("000110100")},
        {QLatin1Char('1'), QStringLiteral("100100001")},
        {QLatin1Char('2'), QStringLiteral("001100001")},
        {QLatin1Char('3'), QStringLiteral("101100000")},
        {QLatin1Char('4'), QStringLiteral("000110001")},
        {QLatin1Char('5'), QStringLiteral("100110000")},
        {QLatin1Char('6'), QStringLiteral("001110000")},
        {QLatin1Char('7'), QStringLiteral("000100101")},
        {QLatin1Char('8'), QStringLiteral("100100100")},
        {QLatin1Char('9'), QStringLiteral("001100100")},
    };
    return patterns.value(c);
}

QImage glyph(QChar c)
{
    // Made once per character and kept for the run.
    static QHash<QChar, QImage> made;
    const auto found = made.constFind(c);
    if (found != made.constEnd())
        return *found;
    const QString elements = pattern(c);
    if (elements.isEmpty())
        return {};
    QImage picture(kStep, kHeight, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and the loop below sets only the bars.
    picture.fill(Qt::transparent);
    int x = 0;
    for (int i = 0; i < elements.size(); ++i) {
        // For "1", "100100001" gives bars at columns 0-2, 4, 8, 10 and 12-14.
        const int width = elements.at(i) == QLatin1Char('1') ? 3 : 1;
        if (i % 2 == 0) { // bars are the even elements
            for (int dx = 0; dx < width; ++dx) {
                for (int y = 0; y < kHeight; ++y)
                    picture.setPixelColor(x + dx, y, Qt::black);
            }
        }
        x += width;
    }
    made.insert(c, picture);
    return picture;
}

void PrintBarcode(PageGraphics& g, const QString& text, qint64 x, qint64 y)
{
    State& s = state();
    s.GR = &g;
    g.setPenWidth(0);
    g.setForeColor(QColor(0, 0, 0));
    s.move = x;
    s.HPOS = x + 20;
    s.YPOS = y + 20;
    const QString t = text.trimmed();
    const qint64 n = std::min<qint64>(t.size(), 20);
    for (qint64 i = 1; i <= n; ++i)
        s.BarCode[i] = t.at(i - 1);
    drawGlyph(QLatin1Char('*'));
    for (qint64 i = 1; i <= n; ++i) {
        const QChar c = s.BarCode[i].at(0);
        // isDigit also accepts digits of other scripts, which have no pattern. A "*" in the text
        // is skipped too, as it would read as a stop.
        if (c.isDigit() && c.unicode() < 128)
            drawGlyph(c);
    }
    drawGlyph(QLatin1Char('*'));
    // White lines trim the glyphs' top edge and the edge 30 units below it.
    g.setForeColor(QColor(255, 255, 255));
    g.setPenWidth(3);
    // With four digits the line ends at x + 94, the last bar of the stop glyph: 5 * 16 + 14.
    g.drawLine(s.HPOS - 20, s.YPOS, s.HPOS + 10 + 16 * n, s.YPOS);
    g.drawLine(s.HPOS - 20, s.YPOS + 30, s.HPOS + 10 + 16 * n, s.YPOS + 30);
    g.setForeColor(QColor(0, 0, 0));
    s.GR = nullptr;
}

} // namespace ThreeOfNine
