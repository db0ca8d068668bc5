#pragma once

// The report preview: a list box that serves a report run as its data source (one record per
// row, eight named fields), a small engine that lays records out on page pictures, and the
// window that shows those pages one at a time.

#include <QImage>
#include <QLabel>
#include <QPageSize>
#include <QPushButton>
#include <QTableWidget>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class PageGraphics;

// What a report run reads: records one after another, fields by name or index.
class ReportDataSource {
public:
    virtual ~ReportDataSource() = default;
    // True when no record is left ("EOF" of the report engine).
    virtual bool Eof() = 0;
    virtual QVariant Field(qint64 index) = 0;
    virtual QVariant Field(const QString& name) = 0;
    virtual bool NextRecord() = 0;
    virtual void Run() = 0;
    // The engine's type code of a field; every field here is text (5).
    virtual qint64 Type(const QString& name) = 0;
};

// A roster list whose rows are the report's records; columns 0 to 7 are the fields "Name",
// "Teacher", "Grade", "Status", "Method", "CertDate", "ChangeDate" and "Select".
class ReportDataListBox : public QTableWidget, public ReportDataSource {
    Q_OBJECT
public:
    explicit ReportDataListBox(QWidget* parent = nullptr);
    bool Eof() override;
    QVariant Field(qint64 index) override;
    QVariant Field(const QString& name) override;
    bool NextRecord() override;
    void Run() override;
    qint64 Type(const QString& name) override;

    qint64 mRow = 0;
};

// The finished document of a report run: its pages as pictures, numbered from 1.
class ReportDocument {
public:
    qint64 PageCount() const { return qint64(pages.size()); }
    // The picture of page n; a null picture outside 1 to PageCount.
    QImage Page(qint64 n) const;

    std::vector<QImage> pages;
};

// A report laid out record by record: a heading on every page, then as many records as fit
// above the page's footer band. Subclasses draw; the engine pages them onto pictures at a
// resolution (preview) or straight onto a printer's graphics (print, so text stays text).
class ListReport {
public:
    virtual ~ListReport() = default;
    // Runs the source from its first record; every page drawn in points of the page size.
    std::unique_ptr<ReportDocument> run(ReportDataSource& source, const QPageSize& size,
                                        int dpi = 72);
    // Runs the source from its first record onto the graphics, whose current page becomes the
    // first; pages are pageHeight points high.
    void print(ReportDataSource& source, PageGraphics& g, qint64 pageHeight);

protected:
    // Height of the page's heading, of one record and of the empty band at the page's foot,
    // in points.
    virtual qint64 headingHeight() const = 0;
    virtual qint64 recordHeight() const = 0;
    virtual qint64 footerHeight() const { return 0; }
    virtual void drawHeading(PageGraphics& g, qint64 page) = 0;
    // Draws the current record with its top at y, reading its fields from the source.
    virtual void drawRecord(PageGraphics& g, ReportDataSource& source, qint64 y) = 0;

private:
    // Lays the records out page by page; startPage gives the graphics for each new page.
    void layOut(ReportDataSource& source, qint64 pageHeight,
                const std::function<PageGraphics&(qint64 page)>& startPage);
};

// Shows a report document one page at a time; one window per preview.
class ReportWindow : public QWidget {
    Q_OBJECT
public:
    explicit ReportWindow(QWidget* parent = nullptr);

    ReportDocument* RptDoc() const { return mRptDoc.get(); }
    void setRptDoc(std::unique_ptr<ReportDocument> document);

    void PreviousPageButton_Action();
    void NextPageButton_Action();

    QWidget* ReportCanvas = nullptr;
    QPushButton* PreviousPageButton = nullptr;
    QLabel* PageLabel = nullptr;
    QPushButton* NextPageButton = nullptr;

    std::unique_ptr<ReportDocument> mRptDoc;
    qint64 mCurrentPage = 1;

private:
    // The canvas's margins in the window: left and right, top, and the button row below.
    static constexpr int kCanvasLeft = 20;
    static constexpr int kCanvasTop = 14;
    static constexpr int kBelowCanvas = 49;

    friend class ReportCanvasWidget;
    void ReportCanvas_Paint(QPainter& painter);
};
