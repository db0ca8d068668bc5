/*
 * Lays out report text and pictures in page points and runs print jobs. Print shows the dialogs
 * and passes the chosen printer to ToPrinter, which starts a painter, wraps it in PainterGraphics
 * and hands that to the report's draw function. The base class builds wrapping and boxed pictures
 * from the primitives, so another PageGraphics gets them without extra code. A page sink, shared
 * by all runs, takes the place of the printer in ToPrinter, after the dialogs.
 */
#include "common/Printing.h"

#include "app/App.h"
#include "common/Prompt.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>

void PageGraphics::drawTextBlock(const QString& text, qint64 x, qint64 y, qint64 width,
                                 qint64 height)
{
    // With a spacing of 12, y 100 and height 30, the baselines are 112 and 124; the next, 136,
    // lies past the bottom at 130 and is dropped.
    drawWrappedText(text, x, y + qint64(lineSpacing()), width, y + height);
}

PainterGraphics::PainterGraphics(QPainter& painter, QPagedPaintDevice* pages)
    : m_painter(painter), m_pages(pages)
{
    // Points as the unit: the device's own pixels are scaled away.
    if (QPaintDevice* device = painter.device()) {
        // At 600 dots per inch the scale is 600 / 72, about 8.33 device pixels to a point.
        const double scale = device->logicalDpiX() / 72.0;
        if (scale > 0)
            m_painter.scale(scale, device->logicalDpiY() / 72.0);
    }
    QFont font = m_painter.font();
    font.setPixelSize(10);
    m_painter.setFont(font);
    applyPen();
}

void PainterGraphics::setTextFont(const QString& family)
{
    QFont font = m_painter.font();
    font.setFamily(family);
    m_painter.setFont(font);
}

void PainterGraphics::setBold(bool bold)
{
    QFont font = m_painter.font();
    font.setBold(bold);
    m_painter.setFont(font);
}

void PainterGraphics::setTextSize(int points)
{
    if (points <= 0)
        return;
    // Under the point scale a pixel of the font is a point of the page.
    QFont font = m_painter.font();
    font.setPixelSize(points);
    m_painter.setFont(font);
}

void PainterGraphics::drawText(const QString& text, qint64 x, qint64 y)
{
    m_painter.drawText(QPointF(double(x), double(y)), text);
}

double PainterGraphics::textWidth(const QString& text)
{
    // The font is sized in pixels and the metrics ignore the painter's scale, so the width comes
    // out in page points and can be compared with positions.
    return QFontMetricsF(m_painter.font(), m_painter.device()).horizontalAdvance(text);
}

double PainterGraphics::lineSpacing()
{
    return QFontMetricsF(m_painter.font(), m_painter.device()).lineSpacing();
}

double PainterGraphics::paperLeft()
{
    if (!m_pages)
        return 0;
    // Drawing starts at the printable area, so a left margin of 18 points puts the paper's edge at
    // -18.
    return -m_pages->pageLayout().paintRect(QPageLayout::Point).left();
}

double PainterGraphics::paperTop()
{
    if (!m_pages)
        return 0;
    return -m_pages->pageLayout().paintRect(QPageLayout::Point).top();
}

void PainterGraphics::nextPage()
{
    if (m_pages)
        m_pages->newPage();
}

void PainterGraphics::applyPen()
{
    QPen pen(m_color);
    // Width 0, the initial value, is Qt's cosmetic pen: one device pixel wide at any scale. The
    // pen's colour also colours text.
    pen.setWidthF(double(m_penWidth));
    m_painter.setPen(pen);
}

void PainterGraphics::setPenWidth(qint64 width)
{
    m_penWidth = width;
    applyPen();
}

void PainterGraphics::setForeColor(const QColor& color)
{
    m_color = color;
    applyPen();
}

void PainterGraphics::drawLine(qint64 x1, qint64 y1, qint64 x2, qint64 y2)
{
    m_painter.drawLine(QPointF(double(x1), double(y1)), QPointF(double(x2), double(y2)));
}

void PainterGraphics::drawPicture(const QImage& picture, qint64 x, qint64 y)
{
    m_painter.drawImage(QPointF(double(x), double(y)), picture);
}

void PageGraphics::drawWrappedText(const QString& text, qint64 x, qint64 y, qint64 width,
                                   qint64 bottom)
{
    const double pitch = lineSpacing();
    double baseline = double(y);
    const auto put = [&](const QString& line) {
        if (!line.isEmpty() && baseline <= double(bottom))
            drawText(line, x, qint64(baseline));
        // Moves on even when nothing was drawn, so empty lines keep their height. The fraction is
        // kept between lines: a pitch of 12.5 from 100 draws at 100, 112 and 125.
        baseline += pitch;
    };
    QString paragraphs = text;
    // Goes first, or each "\r\n" would become two line ends.
    paragraphs.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    paragraphs.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString& paragraph : paragraphs.split(QLatin1Char('\n'))) {
        QString line;
        bool started = false;
        for (const QString& word : paragraph.split(QLatin1Char(' '))) {
            const QString longer = started ? line + QLatin1Char(' ') + word : word;
            // At 10 units a letter and width 80, "one two" (70) fits and "one two three" (130)
            // does not, so "three" starts the next line. A line of nothing but leading spaces is
            // not broken off, which would leave a blank line above a wide word.
            if (started && !line.trimmed().isEmpty() && textWidth(longer) > double(width)) {
                put(line);
                line = word;
            } else {
                line = longer;
            }
            started = true;
        }
        put(line);
    }
}

void PainterGraphics::drawPicture(const QImage& picture, qint64 x, qint64 y, qint64 width,
                                  qint64 height)
{
    // The picture keeps its own resolution inside the box, on paper as on screen.
    m_painter.drawImage(QRectF(double(x), double(y), double(width), double(height)), picture);
}

void PageGraphics::drawPicture(const QImage& picture, qint64 x, qint64 y, qint64 width,
                               qint64 height)
{
    // Makes one picture pixel per page unit, so that drawing at the picture's own size fills the
    // box. PainterGraphics overrides this to keep the full resolution.
    drawPicture(
        picture.scaled(int(width), int(height), Qt::IgnoreAspectRatio, Qt::SmoothTransformation), x,
        y);
}

namespace Printing {

namespace {
// Borrowed, not owned: the sink must stay alive until setPageSink replaces it.
PageGraphics* g_sink = nullptr;
} // namespace

bool ToPrinter(QPrinter& printer, const QString& what,
               const std::function<void(PageGraphics&)>& draw, const QString& afterFailure)
{
    if (g_sink) {
        draw(*g_sink);
        return true;
    }
    const auto failed = [&](const QString& why) {
        Prompt::message(what + QStringLiteral(" could not be printed: ") + why +
                            (afterFailure.isEmpty() ? QString() : QLatin1Char(' ') + afterFailure),
                        Prompt::Icon::Stop);
        return false;
    };
    QPainter painter;
    if (!painter.begin(&printer))
        return failed(QStringLiteral("the printer did not start."));
    PainterGraphics graphics(painter, &printer);
    draw(graphics);
    // A job the printer gave up on is no printed report.
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        return failed(QStringLiteral("the printer reported an error."));
    return true;
}

namespace {
// The left edge that makes the text end at x + 100; the width is cut to a whole unit.
qint64 rightAligned(PageGraphics& g, const QString& s, qint64 x)
{
    // With x 200 and a text 37.6 wide, it starts at 300 - 37 = 263. A text wider than 100 starts
    // left of x.
    return x + 100 - qint64(g.textWidth(s));
}
} // namespace

void PrintLeft(PageGraphics* g, const QString& s, qint64 x, qint64 y)
{
    if (!g) {
        Prompt::message(QStringLiteral("There was a nilObjectException in PrintLeft"));
        return;
    }
    g->drawText(s, rightAligned(*g, s, x), y);
}

void PRNT(PageGraphics* g, const QString& s, qint64 x, qint64 y)
{
    if (!g) {
        Prompt::message(QStringLiteral("There was a nilObjectException in PRNT"));
        return;
    }
    g->drawText(s, x + App().Horizontal, y + App().Verticle);
}

void SchoolHeading(PageGraphics* g, qint64 x, const QString& date, const QString& time)
{
    // The word "class" is needed because the function App hides the type of the same name.
    class App& app = App();
    if (g) {
        g->setTextSize(10);
        g->setBold(true);
    }
    PRNT(g, app.SchoolName, x, 42);
    if (g)
        g->setBold(false);
    PRNT(g, app.SchoolAddrs, x, 54);
    PRNT(g, app.CSZ, x, 66);
    PRNT(g, app.PhNumber, x, 78);
    PRNT(g, QStringLiteral("Date: ") + date, 300, 42);
    PRNT(g, QStringLiteral("Time: ") + time, 300, 54);
}

void PrintLft(PageGraphics* g, const QString& s, qint64 x, qint64 y)
{
    if (!g) {
        Prompt::message(QStringLiteral("There was a nilObjectException in PrintLeft"));
        return;
    }
    g->drawText(s, rightAligned(*g, s, x) + App().Horizontal, y + App().Verticle);
}

void setPageSink(PageGraphics* sink)
{
    g_sink = sink;
}

bool Print(Start start, const QString& what, const std::function<void(PageGraphics&)>& draw,
           const QString& afterFailure)
{
    class App& app = App();
    QPrinter printer;
    if (start == Start::AppPageSetup && app.pagesetup)
        printer.setPageLayout(app.pagesetup->pageLayout());
    if (start == Start::PageSetup) {
        // Applied before the dialog opens, so that the dialog starts from the stored settings.
        if (!app.PageSetupPrefs.isEmpty())
            App::ApplyPageSetup(app.PageSetupPrefs, printer);
        if (!Prompt::pageSetup(&printer))
            return false;
    }
    if (!Prompt::printDialog(&printer))
        return false;
    return ToPrinter(printer, what, draw, afterFailure);
}

bool printReport(const QString& name, bool pageSetup,
                 const std::function<void(PageGraphics&)>& draw)
{
    return Print(pageSetup ? Start::AppPageSetup : Start::Printer, QStringLiteral("The ") + name,
                 draw);
}

} // namespace Printing
