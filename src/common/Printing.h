#pragma once

// Drawing a report page. Every printed report draws through PageGraphics, the one painter
// interface; PainterGraphics puts it on a QPrinter (paper, preview, PDF) or a picture, with
// page units in points. The Printing routines place one text at a position.

#include <QColor>
#include <QImage>
#include <QString>
#include <functional>

class QPainter;
class QPagedPaintDevice;

class PageGraphics {
public:
    virtual ~PageGraphics() = default;
    virtual void setTextFont(const QString& family) = 0;
    virtual void setBold(bool bold) = 0;
    virtual void setTextSize(int points) = 0;
    // The position is the left end of the text's baseline; nothing wraps.
    virtual void drawText(const QString& text, qint64 x, qint64 y) = 0;
    virtual double textWidth(const QString& text) = 0;
    virtual void nextPage() = 0;
    // The text wrapped to `width` from its top-left corner at x, y; what does not fit into
    // `height` is left out. Line ends are carriage returns or line feeds.
    virtual void drawTextBlock(const QString& text, qint64 x, qint64 y, qint64 width,
                               qint64 height);
    virtual void setPenWidth(qint64 width) = 0;
    virtual void setForeColor(const QColor& color) = 0;
    virtual void drawLine(qint64 x1, qint64 y1, qint64 x2, qint64 y2) = 0;
    // At the picture's own size, its top-left corner at the position.
    virtual void drawPicture(const QImage& picture, qint64 x, qint64 y) = 0;
};

// Draws with a painter that is already active on its device. One unit is one point of the
// page, whatever the device's resolution. nextPage needs the device to be a paged one.
class PainterGraphics : public PageGraphics {
public:
    PainterGraphics(QPainter& painter, QPagedPaintDevice* pages);
    void setTextFont(const QString& family) override;
    void setBold(bool bold) override;
    void setTextSize(int points) override;
    void drawText(const QString& text, qint64 x, qint64 y) override;
    double textWidth(const QString& text) override;
    void nextPage() override;
    void drawTextBlock(const QString& text, qint64 x, qint64 y, qint64 width,
                       qint64 height) override;
    void setPenWidth(qint64 width) override;
    void setForeColor(const QColor& color) override;
    void drawLine(qint64 x1, qint64 y1, qint64 x2, qint64 y2) override;
    void drawPicture(const QImage& picture, qint64 x, qint64 y) override;

private:
    void applyPen();
    QPainter& m_painter;
    QPagedPaintDevice* m_pages;
    QColor m_color = Qt::black;
    qint64 m_penWidth = 0;
};

namespace Printing {

// Right-aligned in a field 100 units wide that starts at x: the text ends at x + 100.
void PrintLeft(PageGraphics* g, const QString& s, qint64 x, qint64 y);
// At x, y plus the print offsets App.Horizontal and App.Verticle.
void PRNT(PageGraphics* g, const QString& s, qint64 x, qint64 y);
// Right-aligned like PrintLeft, plus the print offsets.
void PrintLft(PageGraphics* g, const QString& s, qint64 x, qint64 y);

// Prints a report: the print dialog (through Prompt), with the application's page setup when
// `pageSetup` is true, then `draw` on the printer chosen. False when the dialog was cancelled
// or the printer did not start (the user has been told, naming the report).
bool printReport(const QString& name, bool pageSetup,
                 const std::function<void(PageGraphics&)>& draw);
// Where the pages of an accepted print dialog go instead of a printer (a benchmark's recording
// painter); nullptr restores the printer.
void setPageSink(PageGraphics* sink);

} // namespace Printing
