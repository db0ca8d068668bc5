/*
 * Turns records into page pictures and shows them in a window. ListReport pulls records from a
 * ReportDataSource, here the rows of a table, and breaks them into pages; the same layout code
 * serves both the preview pictures and direct printing, which differ only in how a new page is
 * started. The pictures collect in a ReportDocument, which the window then owns and pages through.
 * The source keeps its own position, so Run has to come before the first record is read.
 */
#include "common/ReportPreview.h"

#include "common/Anchors.h"
#include "common/Printing.h"
#include "common/Prompt.h"

#include <QPainter>

// ---- ReportDataListBox -------------------------------------------------------------------------

namespace {
// The position of a name is its column in the table, so the order here must match the order in
// which rows are filled, and kFieldCount must match the length.
const char* const kFieldNames[] = {"Name",   "Teacher",  "Grade",      "Status",
                                   "Method", "CertDate", "ChangeDate", "Select"};
constexpr qint64 kFieldCount = 8;
constexpr qint64 kTextType = 5;
} // namespace

ReportDataListBox::ReportDataListBox(QWidget* parent) : QTableWidget(0, kFieldCount, parent) {}

void ReportDataListBox::Run()
{
    mRow = 0;
}

bool ReportDataListBox::Eof()
{
    // An empty table is at its end at once, since 0 > -1.
    return mRow > rowCount() - 1;
}

bool ReportDataListBox::NextRecord()
{
    // The result carries no information; the layout loop ignores it and asks Eof instead.
    ++mRow;
    return false;
}

QVariant ReportDataListBox::Field(const QString& name)
{
    for (qint64 index = 0; index < kFieldCount; ++index) {
        if (name.compare(QLatin1String(kFieldNames[index]), Qt::CaseInsensitive) == 0)
            return Field(index);
    }
    return QString();
}

QVariant ReportDataListBox::Field(qint64 index)
{
    // Past the last row, or for an unknown column, the answer is empty text rather than an invalid
    // QVariant, so callers can treat it as a string.
    if (index < 0 || index >= kFieldCount || mRow < 0 || mRow >= rowCount())
        return QString();
    const QTableWidgetItem* cell = item(int(mRow), int(index));
    return cell ? cell->text() : QString();
}

qint64 ReportDataListBox::Type(const QString& /*name*/)
{
    return kTextType;
}

// ---- ReportDocument and the engine ----------------------------------------------------------

QImage ReportDocument::Page(qint64 n) const
{
    return n >= 1 && n <= PageCount() ? pages[size_t(n - 1)] : QImage();
}

namespace {
// Page pictures as a paged device: each new page is a fresh white picture.
class PictureBook {
public:
    PictureBook(const QPageSize& size, int dpi) : m_pixels(size.sizePixels(dpi)), m_dpi(dpi) {}

    // The resolution is stored in the picture because Qt sizes point-based fonts by it: 72 dpi
    // becomes int(72 / 0.0254) = 2834 dots per metre. The fill is needed since a new QImage holds
    // undefined pixels.
    QImage newPicture() const
    {
        QImage page(m_pixels, QImage::Format_RGB32);
        page.setDotsPerMeterX(int(m_dpi / 0.0254));
        page.setDotsPerMeterY(int(m_dpi / 0.0254));
        page.fill(Qt::white);
        return page;
    }

private:
    QSize m_pixels;
    int m_dpi;
};
} // namespace

void ListReport::layOut(ReportDataSource& source, qint64 pageHeight,
                        const std::function<PageGraphics&(qint64 page)>& startPage)
{
    // With a page of 792, a footer of 40, a heading of 100 and records of 12, bottom is 752 and 54
    // records fit, the last ending at 748.
    const qint64 bottom = pageHeight - footerHeight();
    source.Run();
    qint64 page = 0;
    // The test for page 0 gives a source without records one page with its heading.
    while (page == 0 || !source.Eof()) {
        ++page;
        PageGraphics& g = startPage(page);
        drawHeading(g, page);
        qint64 y = headingHeight();
        // At least one record per page, so a record taller than a page still ends.
        bool first = true;
        while (!source.Eof() && (first || y + recordHeight() <= bottom)) {
            drawRecord(g, source, y);
            y += recordHeight();
            source.NextRecord();
            first = false;
        }
    }
}

std::unique_ptr<ReportDocument> ListReport::run(ReportDataSource& source, const QPageSize& size,
                                                int dpi)
{
    auto document = std::make_unique<ReportDocument>();
    const PictureBook book(size, dpi);
    // One picture, painter and graphics per page; a page is kept when the next one starts.
    QImage picture;
    // Declared after the picture, and the graphics after the painter, so that leaving early also
    // destroys them before what they draw on.
    std::unique_ptr<QPainter> painter;
    std::unique_ptr<PainterGraphics> graphics;
    const auto finishPage = [&] {
        if (!painter)
            return;
        // The graphics refers to the painter and the painter to the picture, so they go in this
        // order, and painting has ended before the picture is stored. On the first call there is
        // no painter and nothing to keep.
        graphics.reset();
        painter.reset();
        document->pages.push_back(picture);
    };
    // The height is in points, not pixels, so page breaks do not depend on dpi.
    layOut(source, qint64(size.size(QPageSize::Point).height()), [&](qint64) -> PageGraphics& {
        finishPage();
        picture = book.newPicture();
        painter = std::make_unique<QPainter>(&picture);
        graphics = std::make_unique<PainterGraphics>(*painter, nullptr);
        return *graphics;
    });
    // No further page start follows the last page, so it is stored here.
    finishPage();
    return document;
}

void ListReport::print(ReportDataSource& source, PageGraphics& g, qint64 pageHeight)
{
    layOut(source, pageHeight, [&g](qint64 page) -> PageGraphics& {
        if (page > 1)
            g.nextPage();
        return g;
    });
}

// ---- ReportWindow ------------------------------------------------------------------------------

class ReportCanvasWidget : public QWidget {
public:
    explicit ReportCanvasWidget(ReportWindow* window) : QWidget(window), m_window(window)
    {
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        m_window->ReportCanvas_Paint(painter);
    }

private:
    // Not owned: the window is this widget's parent and destroys it.
    ReportWindow* m_window;
};

ReportWindow::ReportWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Report"));
    resize(600, 400);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    // The canvas follows all four edges; the buttons and the label keep to the bottom.
    auto* anchors = new Anchors(this, size());
    using A = Anchors;
    ReportCanvas = new ReportCanvasWidget(this);
    ReportCanvas->setGeometry(kCanvasLeft, kCanvasTop, 600 - 2 * kCanvasLeft,
                              400 - kCanvasTop - kBelowCanvas);
    anchors->add(ReportCanvas, A::Left | A::Top | A::Right | A::Bottom);
    PreviousPageButton = new QPushButton(QStringLiteral("Previous Page"), this);
    PreviousPageButton->setGeometry(20, 360, 122, 20);
    anchors->add(PreviousPageButton, A::Left | A::Bottom);
    PageLabel = new QLabel(QStringLiteral("Page 1 of 1"), this);
    PageLabel->setGeometry(199, 360, 223, 20);
    anchors->add(PageLabel, A::Left | A::Bottom);
    NextPageButton = new QPushButton(QStringLiteral("Next Page"), this);
    NextPageButton->setGeometry(500, 360, 80, 20);
    anchors->add(NextPageButton, A::Right | A::Bottom);
    setTabOrder(PreviousPageButton, NextPageButton);
    connect(PreviousPageButton, &QPushButton::clicked, this,
            &ReportWindow::PreviousPageButton_Action);
    connect(NextPageButton, &QPushButton::clicked, this, &ReportWindow::NextPageButton_Action);
}

void ReportWindow::setRptDoc(std::unique_ptr<ReportDocument> document)
{
    mRptDoc = std::move(document);
    mCurrentPage = 1;
    // A preview about to open takes the size of its page, as far as the screen allows.
    if (!isVisible() && mRptDoc && mRptDoc->PageCount() > 0) {
        // A page of 612 by 792 asks for a window of 652 by 855. A window already on screen keeps
        // the size the user gave it.
        const QSize page = mRptDoc->Page(1).size();
        resize(page.width() + 2 * kCanvasLeft, page.height() + kCanvasTop + kBelowCanvas);
    }
    ReportCanvas->update();
}

void ReportWindow::ReportCanvas_Paint(QPainter& painter)
{
    if (!mRptDoc)
        return;
    // At the page's own size from the corner; a page larger than the canvas shows whole,
    // smaller, rather than cut.
    const QImage page = mRptDoc->Page(mCurrentPage);
    // Only the drawn copy is scaled: a 612 by 792 page on a 560 by 337 canvas shows at about 260
    // by 337, while the document keeps the full picture.
    const QSize room = ReportCanvas->size();
    if (page.width() > room.width() || page.height() > room.height())
        painter.drawImage(QPoint(0, 0),
                          page.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else if (!page.isNull())
        painter.drawImage(QPoint(0, 0), page);
    // The label is set while painting, so changing the page needs only an update of the canvas.
    // Without a document the label keeps its previous text.
    PageLabel->setText(QStringLiteral("Page ") + QString::number(mCurrentPage) +
                       QStringLiteral(" of ") + QString::number(mRptDoc->PageCount()));
}

void ReportWindow::PreviousPageButton_Action()
{
    if (mCurrentPage > 1) {
        --mCurrentPage;
        ReportCanvas->update();
    } else {
        Prompt::message(QStringLiteral("First page!"));
    }
}

void ReportWindow::NextPageButton_Action()
{
    // Without a document the count is 0, so the button only reports the last page and mCurrentPage
    // stays at 1.
    const qint64 count = mRptDoc ? mRptDoc->PageCount() : 0;
    if (mCurrentPage < count) {
        ++mCurrentPage;
        ReportCanvas->update();
    } else {
        Prompt::message(QStringLiteral("Last page!"));
    }
}
