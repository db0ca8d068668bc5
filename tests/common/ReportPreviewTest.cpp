// The roster's list as a report data source, the report engine's pages, and the preview
// window driven through its buttons.

#include "common/Printing.h"
#include "common/ReportPreview.h"
#include "support/PlatewellTest.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

namespace {

class ReportPreviewTest : public PlatewellTest {};

// A report of one line per record: the "Name" field, 100 points a record.
class NameReport : public ListReport {
public:
    QStringList drawnNames;

protected:
    qint64 headingHeight() const override { return 50; }
    qint64 recordHeight() const override { return 100; }
    void drawHeading(PageGraphics& g, qint64 page) override
    {
        g.drawText(QStringLiteral("Roster page ") + QString::number(page), 10, 20);
    }
    void drawRecord(PageGraphics& g, ReportDataSource& source, qint64 y) override
    {
        drawnNames << source.Field(QStringLiteral("name")).toString();
        g.drawText(drawnNames.back(), 10, y + 20);
    }
};

TEST_F(ReportPreviewTest, ListRowsAreRecordsWithNamedFields)
{
    ReportDataListBox list;
    list.setRowCount(3);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 8; ++c)
            list.setItem(r, c, new QTableWidgetItem(QStringLiteral("r%1c%2").arg(r).arg(c)));
    }
    list.Run();
    QStringList eof;
    for (qint64 row = 0; row <= 3; ++row) {
        list.mRow = row;
        eof << (list.Eof() ? QStringLiteral("T") : QStringLiteral("F"));
    }
    EXPECT_EQ(eof, QStringList({"F", "F", "F", "T"}));
    list.Run();
    EXPECT_EQ(list.mRow, 0);
    EXPECT_FALSE(list.NextRecord());
    EXPECT_EQ(list.Field(QStringLiteral("Select")).toString(), QStringLiteral("r1c7"));
    EXPECT_EQ(list.Field(QStringLiteral("select")).toString(), QStringLiteral("r1c7"));
    EXPECT_EQ(list.Field(qint64(5)).toString(), QStringLiteral("r1c5"));
    EXPECT_EQ(list.Field(QStringLiteral("Cert Date")).toString(), QString());
    EXPECT_EQ(list.Field(qint64(8)).toString(), QString());
    EXPECT_EQ(list.Type(QStringLiteral("Name")), 5);
    ReportDataListBox empty;
    empty.Run();
    EXPECT_TRUE(empty.Eof());
}

TEST_F(ReportPreviewTest, EngineRunsTheWholeListOntoPages)
{
    ReportDataListBox list;
    list.setRowCount(20);
    for (int r = 0; r < 20; ++r)
        list.setItem(r, 0, new QTableWidgetItem(QStringLiteral("Student %1").arg(r)));
    list.mRow = 7; // a run always starts from the first row
    NameReport report;
    // Letter paper is 792 points high: a 50-point heading and seven records a page.
    const auto document = report.run(list, QPageSize(QPageSize::Letter), 36);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->PageCount(), 3);
    EXPECT_EQ(report.drawnNames.size(), 20);
    EXPECT_EQ(report.drawnNames.front(), QStringLiteral("Student 0"));
    EXPECT_EQ(document->Page(1).size(), QSize(306, 396));
    EXPECT_TRUE(document->Page(4).isNull());
}

TEST_F(ReportPreviewTest, WindowPagesThroughTheDocument)
{
    auto* window = new ReportWindow;
    auto document = std::make_unique<ReportDocument>();
    for (int i = 0; i < 3; ++i) {
        QImage page(100, 100, QImage::Format_RGB32);
        page.fill(QColor(i * 100, 0, 0));
        document->pages.push_back(page);
    }
    window->setRptDoc(std::move(document));
    window->show();
    const auto shown = [&] {
        window->grab(); // paints the canvas, which updates the label
        return window->PageLabel->text();
    };
    EXPECT_EQ(shown(), QStringLiteral("Page 1 of 3"));
    QTest::mouseClick(window->NextPageButton, Qt::LeftButton);
    QTest::mouseClick(window->NextPageButton, Qt::LeftButton);
    EXPECT_EQ(shown(), QStringLiteral("Page 3 of 3"));
    EXPECT_EQ(window->ReportCanvas->grab().toImage().pixelColor(5, 5), QColor(200, 0, 0));
    prompts->onMessage(QStringLiteral("Last page!"));
    QTest::mouseClick(window->NextPageButton, Qt::LeftButton);
    EXPECT_EQ(window->mCurrentPage, 3);
    QTest::mouseClick(window->PreviousPageButton, Qt::LeftButton);
    EXPECT_EQ(shown(), QStringLiteral("Page 2 of 3"));

    // A new document starts at its first page.
    auto single = std::make_unique<ReportDocument>();
    single->pages.push_back(QImage(10, 10, QImage::Format_RGB32));
    window->setRptDoc(std::move(single));
    EXPECT_EQ(shown(), QStringLiteral("Page 1 of 1"));
    prompts->onMessage(QStringLiteral("First page!")).onMessage(QStringLiteral("Last page!"));
    QTest::mouseClick(window->PreviousPageButton, Qt::LeftButton);
    QTest::mouseClick(window->NextPageButton, Qt::LeftButton);

    // The canvas grows with the window, a page that fits at its own size.
    window->resize(900, 700);
    EXPECT_EQ(window->ReportCanvas->size(), QSize(860, 637));
    EXPECT_EQ(window->NextPageButton->geometry().right(), 900 - 20 - 1);
}

TEST_F(ReportPreviewTest, APreviewOpensAtItsPageSizeAndShowsThePageWhole)
{
    // A Letter page at 72 dots an inch, a black mark in its bottom right corner.
    QImage page(612, 792, QImage::Format_RGB32);
    page.fill(Qt::white);
    for (int x = 560; x < 612; ++x)
        for (int y = 740; y < 792; ++y)
            page.setPixelColor(x, y, Qt::black);
    auto document = std::make_unique<ReportDocument>();
    document->pages.push_back(page);
    auto* window = new ReportWindow;
    window->setRptDoc(std::move(document));
    window->show();
    QApplication::processEvents();
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(window->frameGeometry())) << window->frameGeometry();
    EXPECT_EQ(window->ReportCanvas->width(), 612) << "as wide as its page";
    // Too tall for the screen: the page shows whole, smaller, its corner mark in sight.
    const QImage shown = window->ReportCanvas->grab().toImage();
    const double scale = double(window->ReportCanvas->height()) / 792;
    ASSERT_LT(scale, 1.0);
    EXPECT_EQ(shown.pixelColor(int(600 * scale), int(780 * scale)), QColor(Qt::black));
    EXPECT_EQ(shown.pixelColor(int(300 * scale), int(400 * scale)), QColor(Qt::white));
}

} // namespace
