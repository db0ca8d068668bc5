#pragma once

// Drawing a report page. Every printed report draws through PageGraphics, the one painter
// interface; PainterGraphics puts it on a QPrinter (paper, preview, PDF) or a picture, with
// page units in points. The Printing routines place one text at a position.

#include <QColor>
#include <QImage>
#include <QString>
#include <limits>
#include <functional>

class QPainter;
class QPagedPaintDevice;
class QPrinter;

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
    // The text wrapped as drawWrappedText does, in a box whose top-left corner is at x, y:
    // the first baseline a line below the top, and the lines that do not fit into `height`
    // left out.
    virtual void drawTextBlock(const QString& text, qint64 x, qint64 y, qint64 width,
                               qint64 height);
    virtual void setPenWidth(qint64 width) = 0;
    virtual void setForeColor(const QColor& color) = 0;
    virtual void drawLine(qint64 x1, qint64 y1, qint64 x2, qint64 y2) = 0;
    // At the picture's own size, its top-left corner at the position.
    virtual void drawPicture(const QImage& picture, qint64 x, qint64 y) = 0;
    // Scaled into the box of that size at the position.
    virtual void drawPicture(const QImage& picture, qint64 x, qint64 y, qint64 width,
                             qint64 height);

    // The height of a line of the current font.
    virtual double lineSpacing() { return 12; }
    // Text wrapped to a width: each line end starts a new line, and a longer line breaks
    // between words (a word wider than the width stands whole on its own line). The first
    // baseline is at y, each further one a line lower; lines whose baseline would pass
    // `bottom` are left out.
    virtual void drawWrappedText(const QString& text, qint64 x, qint64 y, qint64 width,
                                 qint64 bottom = std::numeric_limits<qint64>::max());
    // The paper's left and top edges relative to the printable area where drawing starts
    // (zero or negative).
    virtual double paperLeft() { return 0; }
    virtual double paperTop() { return 0; }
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
    void setPenWidth(qint64 width) override;
    void setForeColor(const QColor& color) override;
    void drawLine(qint64 x1, qint64 y1, qint64 x2, qint64 y2) override;
    void drawPicture(const QImage& picture, qint64 x, qint64 y) override;
    double lineSpacing() override;
    double paperLeft() override;
    double paperTop() override;
    void drawPicture(const QImage& picture, qint64 x, qint64 y, qint64 width,
                     qint64 height) override;

private:
    void applyPen();
    QPainter& m_painter;
    QPagedPaintDevice* m_pages;
    QColor m_color = Qt::black;
    qint64 m_penWidth = 0;
};

namespace Printing {

// Draws on a printer the user has chosen (or on the page sink, when one is set): a painter is
// started on it and ended afterwards. False when the printer did not start or reported an
// error for the job; the user has then been told that `what` (the report's name) could not be
// printed, followed by `afterFailure` when there is one (where to print it again).
bool ToPrinter(QPrinter& printer, const QString& what,
               const std::function<void(PageGraphics&)>& draw,
               const QString& afterFailure = QString());

// Right-aligned in a field 100 units wide that starts at x: the text ends at x + 100.
void PrintLeft(PageGraphics* g, const QString& s, qint64 x, qint64 y);
// At x, y plus the print offsets App.Horizontal and App.Verticle.
void PRNT(PageGraphics* g, const QString& s, qint64 x, qint64 y);
// Right-aligned like PrintLeft, plus the print offsets.
void PrintLft(PageGraphics* g, const QString& s, qint64 x, qint64 y);
// The school's block under a report's title, through PRNT: its name in bold at x, 42, then
// (plain, size 10) its street, city line and telephone at 54, 66 and 78, and "Date: " and
// "Time: " with the texts given at 300, 42 and 54. The font is left plain at size 10.
void SchoolHeading(PageGraphics* g, qint64 x, const QString& date, const QString& time);

// How a report's print run begins.
enum class Start {
    Printer,      // the printer dialog alone, with the printer's current settings
    AppPageSetup, // the printer dialog, given App.pagesetup when there is one
    PageSetup,    // a page setup dialog seeded from App.PageSetupPrefs, then the printer dialog
};
// Shows the dialogs of a print run and has `draw` print on the chosen printer. False when a
// dialog was cancelled (nothing printed, nothing said) or the printer failed (said, naming
// `what`, as ToPrinter does). No page setup chosen here is kept.
bool Print(Start start, const QString& what, const std::function<void(PageGraphics&)>& draw,
           const QString& afterFailure = QString());
// Print for a report named `name` ("The <name> could not be printed"), with the application's
// page setup when `pageSetup` is true.
bool printReport(const QString& name, bool pageSetup,
                 const std::function<void(PageGraphics&)>& draw);
// Where the pages of an accepted print dialog go instead of a printer (a benchmark's recording
// painter); nullptr restores the printer.
void setPageSink(PageGraphics* sink);

} // namespace Printing
