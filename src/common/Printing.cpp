#include "common/Printing.h"

#include "app/App.h"
#include "common/Prompt.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

void PageGraphics::drawTextBlock(const QString& text, qint64 x, qint64 y, qint64, qint64 height)
{
    // Without a layout engine of its own: one line a line end, 1.2 times the size apart.
    QString lines = text;
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    qint64 baseline = y + 12;
    for (const QString& line : lines.split(QLatin1Char('\n'))) {
        if (baseline > y + height)
            break;
        drawText(line, x, baseline);
        baseline += 14;
    }
}

void PainterGraphics::drawTextBlock(const QString& text, qint64 x, qint64 y, qint64 width,
                                    qint64 height)
{
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setDefaultFont(m_painter.font());
    document.setPlainText(plain);
    document.setTextWidth(double(width));
    // Only whole lines: the block ends at the last line that fits into the height.
    double used = 0;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        const QTextLayout* layout = b.layout();
        const double top = document.documentLayout()->blockBoundingRect(b).top();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const double bottom = top + layout->lineAt(i).rect().bottom();
            if (bottom <= double(height))
                used = std::max(used, bottom);
        }
    }
    m_painter.save();
    m_painter.translate(double(x), double(y));
    const QRectF block(0, 0, double(width), used);
    m_painter.setClipRect(block);
    document.drawContents(&m_painter, block);
    m_painter.restore();
}

PainterGraphics::PainterGraphics(QPainter& painter, QPagedPaintDevice* pages)
    : m_painter(painter), m_pages(pages)
{
    // Points as the unit: the device's own pixels are scaled away.
    if (QPaintDevice* device = painter.device()) {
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
    return QFontMetricsF(m_painter.font(), m_painter.device()).horizontalAdvance(text);
}

void PainterGraphics::nextPage()
{
    if (m_pages)
        m_pages->newPage();
}

void PainterGraphics::applyPen()
{
    QPen pen(m_color);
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

namespace Printing {

namespace {
// The left edge that makes the text end at x + 100; the width is cut to a whole unit.
qint64 rightAligned(PageGraphics& g, const QString& s, qint64 x)
{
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

void PrintLft(PageGraphics* g, const QString& s, qint64 x, qint64 y)
{
    if (!g) {
        Prompt::message(QStringLiteral("There was a nilObjectException in PrintLeft"));
        return;
    }
    g->drawText(s, rightAligned(*g, s, x) + App().Horizontal, y + App().Verticle);
}

namespace {
PageGraphics* g_sink = nullptr;
} // namespace

void setPageSink(PageGraphics* sink)
{
    g_sink = sink;
}

bool printReport(const QString& name, bool pageSetup,
                 const std::function<void(PageGraphics&)>& draw)
{
    const class App& app = App();
    QPrinter printer;
    if (pageSetup && app.pagesetup)
        printer.setPageLayout(app.pagesetup->pageLayout());
    if (!Prompt::printDialog(&printer))
        return false;
    if (g_sink) {
        draw(*g_sink);
        return true;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        Prompt::message(QStringLiteral("The ") + name +
                            QStringLiteral(" could not be printed: the printer did not start."),
                        Prompt::Icon::Stop);
        return false;
    }
    PainterGraphics graphics(painter, &printer);
    draw(graphics);
    painter.end();
    return true;
}

} // namespace Printing
