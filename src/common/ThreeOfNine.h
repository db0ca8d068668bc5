#pragma once

// Code 39 barcodes of short digit texts: a start "*", one glyph per digit and a stop "*",
// each glyph 16 units wide, drawn through the page painter. Letters and other characters
// take no place. The glyphs are drawn by the program from the Code 39 patterns.

#include <QImage>
#include <QString>

class PageGraphics;

namespace ThreeOfNine {

// Draws the barcode of the text with the start glyph's top-left corner at (x, y + 20).
// Only the first 20 characters (after trimming) count. One barcode at a time.
void PrintBarcode(PageGraphics& g, const QString& text, qint64 x, qint64 y);

// The glyph of "*" or a digit: the Code 39 symbol, narrow elements 1 unit and wide ones 3,
// dark bars on a clear ground, 16 by 31 units. A null picture for any other character.
QImage glyph(QChar c);

// The Code 39 pattern of "*" or a digit: nine elements from bar to bar, "1" wide, "0"
// narrow; empty for any other character.
QString pattern(QChar c);

} // namespace ThreeOfNine
