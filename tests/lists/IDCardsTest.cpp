// ID cards: the card's layout on a recording painter (with and without a photo and class),
// ten to a page from the page origin, the ID Card Viewer's arrows, and printed cards read
// back from PDF by a barcode reader.

#include "ListsFixture.h"

#include "common/RecordingGraphics.h"
#include "lists/IDCard.h"
#include "lists/IDCardWnd.h"

#include <QBuffer>
#include <QPainter>
#include <QDir>
#include <QProcess>

namespace {

class IDCardsTest : public ListsFixture {
protected:
    void SetUp() override
    {
        ListsFixture::SetUp();
        app().SchoolName = QStringLiteral("Lincoln");
    }
    // Rows of ID, Last, First and Class.
    static void fill(Lists& w, const QList<QStringList>& rows)
    {
        w.SearchType->setText(QStringLiteral("Students"));
        w.STable->DeleteAllRows();
        for (const QStringList& row : rows) {
            QStringList cells = row.mid(0, 3);
            cells << QString() << row.value(3);
            while (cells.size() < 18)
                cells << QString();
            w.STable->AddRow(cells);
        }
    }
    void storePhoto(const QString& id, const QByteArray& bytes)
    {
        ASSERT_TRUE(store().AddImage(id, bytes));
    }
    static QByteArray jpeg(const QColor& color)
    {
        QImage picture(100, 120, QImage::Format_RGB32);
        picture.fill(color);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPG");
        return bytes;
    }
    // The viewer as the ID Cards button opens it; `act` runs while it is shown.
    void viewCards(Lists& w, const std::function<void(IDCardWnd*)>& act)
    {
        prompts->onModal([&](QDialog* dialog) {
            auto* viewer = qobject_cast<IDCardWnd*>(dialog);
            ASSERT_NE(viewer, nullptr);
            act(viewer);
        });
        w.BevelButton9->click();
    }
    static const Drawn* text(const RecordingGraphics& g, const QString& t, int page = 1)
    {
        for (const Drawn& d : g.drawn) {
            if (d.kind == Drawn::Text && d.text == t && d.page == page)
                return &d;
        }
        return nullptr;
    }
    static QPoint at(const Drawn* d) { return d ? QPoint(int(d->x), int(d->y)) : QPoint(-1, -1); }
};

TEST_F(IDCardsTest, APageOriginIsSetByThePaperAndTheAdjustFields)
{
    const struct {
        double pageLeft, pageTop;
        const char* lr;
        const char* top;
        QPoint origin;
    } cases[] = {
        {-18, -18, "", "", {36, 18}},     {-18, -18, "2.5", "", {38, 18}},
        {-18, -18, "-1.5", "", {34, 18}}, {-18, -18, "letters", "x1", {36, 18}},
        {-18, -18, "", "1.9", {36, 19}},  {0, 0, "", "", {54, 36}},
        {-13.5, -9.2, "", "", {40, 26}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IDCard::pageOrigin(c.pageLeft, c.pageTop, QString::fromLatin1(c.lr),
                                     QString::fromLatin1(c.top)),
                  c.origin)
            << c.lr << " " << c.top;
}

TEST_F(IDCardsTest, ACardCentresItsTextsLeftOfThePhotoAndPrintsTheBarcodeLast)
{
    storePhoto(QStringLiteral("22222222"), jpeg(Qt::red));
    Lists& w = open();
    fill(w, {{"12345678", "Adams", "Ann", "Smith"}, {"22222222", "Baker", "Bo", "Jones"}});
    viewCards(w, [&](IDCardWnd* viewer) {
        RecordingGraphics g;
        viewer->PrintCards(g, QPoint(36, 18));
        // Without a photo: name, ID and class centred on the card (x = 126).
        EXPECT_EQ(at(text(g, QStringLiteral("Lincoln"))), QPoint(36 + 105, 18 + 28));
        EXPECT_TRUE(text(g, QStringLiteral("Lincoln"))->bold);
        EXPECT_EQ(at(text(g, QStringLiteral("Ann Adams"))), QPoint(36 + 99, 18 + 56));
        EXPECT_EQ(at(text(g, QStringLiteral("12345678"))), QPoint(36 + 102, 18 + 80));
        EXPECT_EQ(at(text(g, QStringLiteral("Smith"))), QPoint(36 + 111, 18 + 93));
        EXPECT_FALSE(text(g, QStringLiteral("Smith"))->bold);
        // With one: centred on x = 90, the photo at 175, 36 in 60 x 68; the second card lies
        // under the first.
        EXPECT_EQ(at(text(g, QStringLiteral("Bo Baker"))), QPoint(36 + 90 - 24, 162 + 56));
        EXPECT_EQ(at(text(g, QStringLiteral("Jones"))), QPoint(36 + 90 - 15, 162 + 93));
        std::vector<const Drawn*> pictures;
        for (const Drawn& d : g.drawn) {
            if (d.kind == Drawn::Picture)
                pictures.push_back(&d);
        }
        // Card 1: ten glyphs; card 2: the photo, then ten glyphs.
        ASSERT_EQ(pictures.size(), 21u);
        EXPECT_EQ(at(pictures[0]), QPoint(36 + 54, 18 + 110)); // 110 - 7 x 8 = 54
        EXPECT_EQ(pictures[10]->picture.size(), QSize(60, 68));
        EXPECT_EQ(at(pictures[10]), QPoint(36 + 175, 162 + 36));
        EXPECT_EQ(at(pictures[11]), QPoint(36 + 54, 162 + 110));
        EXPECT_EQ(g.drawn.back().kind, Drawn::Line); // the barcode's trim comes last
        // The preview followed the run to its last row.
        EXPECT_EQ(w.STable->ListIndex(), 1);
        EXPECT_FALSE(viewer->PhotoPic.isNull());

        // No class line when it is not asked for; the rest stays in place.
        viewer->IncludeTeacher->setChecked(false);
        g = RecordingGraphics();
        viewer->PrintCards(g, QPoint(36, 18));
        EXPECT_EQ(text(g, QStringLiteral("Smith")), nullptr);
        EXPECT_EQ(at(text(g, QStringLiteral("12345678"))), QPoint(36 + 102, 18 + 80));
    });
}

TEST_F(IDCardsTest, EveryTextShrinksToFitItsCardAndNeverRunsOntoTheNext)
{
    // Measured as type is: a character is 0.6 of the size wide.
    struct SizedGraphics : RecordingGraphics {
        double textWidth(const QString& t) override { return 0.6 * size * double(t.size()); }
    };
    const QString school = QStringLiteral("Maple Grove Elementary School of the Northern Lakes");
    const IDCard::Data card{QStringLiteral("20220417"), QStringLiteral("Maximiliana Worthington"),
                            QStringLiteral("Mrs. Abernathy-Castellanos, Room 12")};
    const struct {
        bool photo;
        qint64 left, right; // where the name, ID and class must stay
    } cases[] = {{false, 4, 248}, {true, 4, 171}};
    for (const auto& c : cases) {
        SizedGraphics g;
        IDCard::drawTexts(g, 252, 0, card, school, true, c.photo);
        const auto inside = [&g](const Drawn& d, qint64 left, qint64 right) {
            const double width = 0.6 * d.size * double(d.text.size());
            return d.x >= 252 + left && double(d.x) + width <= double(252 + right);
        };
        ASSERT_EQ(g.drawn.size(), 4u);
        EXPECT_TRUE(inside(g.drawn[0], 4, 248)) << g.drawn[0].x << " " << g.drawn[0].size;
        for (size_t i = 1; i < 4; ++i)
            EXPECT_TRUE(inside(g.drawn[i], c.left, c.right))
                << g.drawn[i].text.toStdString() << " " << g.drawn[i].size << " " << c.photo;
        // Shrunk, not cut, while the smallest type holds it.
        EXPECT_EQ(g.drawn[0].text, school);
        EXPECT_LT(g.drawn[0].size, 20);
        EXPECT_EQ(g.drawn[1].text, card.name);
        EXPECT_EQ(g.drawn[2].size, 24); // the ID fits as it is
    }
    // Too long even in the smallest type: letters go, the card's edge stays.
    SizedGraphics g;
    IDCard::drawTexts(g, 0, 0, {QStringLiteral("1"), QString(80, QLatin1Char('W')), {}},
                      QStringLiteral("Lincoln"), false, false);
    EXPECT_EQ(g.drawn[1].size, 6);
    EXPECT_LE(0.6 * 6 * double(g.drawn[1].text.size()), 244.0);

    // Drawn in real type, two cards side by side leave the seam between them clear. Three
    // pixels a point.
    QImage page(2 * IDCard::kWidth * 3, IDCard::kHeight * 3, QImage::Format_RGB32);
    page.setDotsPerMeterX(qRound(3 * 72 / 0.0254));
    page.setDotsPerMeterY(qRound(3 * 72 / 0.0254));
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        PainterGraphics paper(painter, nullptr);
        IDCard::drawTexts(paper, 0, 0, card, school, true, false);
        IDCard::drawTexts(paper, IDCard::kWidth, 0, card, school, true, true);
    }
    const auto inkBetween = [&page](int fromPoint, int toPoint, int top = 0,
                                    int bottom = IDCard::kHeight) {
        for (int x = fromPoint * 3; x < toPoint * 3; ++x) {
            for (int y = top * 3; y < bottom * 3; ++y) {
                if (qGray(page.pixel(x, y)) < 128)
                    return true;
            }
        }
        return false;
    };
    EXPECT_FALSE(inkBetween(0, 2));
    EXPECT_FALSE(inkBetween(IDCard::kWidth - 2, IDCard::kWidth + 2));
    EXPECT_FALSE(inkBetween(IDCard::kWidth + 173, 2 * IDCard::kWidth, 36, 104)) << "the photo's";
    EXPECT_TRUE(inkBetween(10, 240));
}

TEST_F(IDCardsTest, TenCardsFillAPageAndTheEleventhStartsTheNext)
{
    Lists& w = open();
    QList<QStringList> rows;
    for (int i = 1; i <= 11; ++i)
        rows << QStringList{QString::number(1000 + i), QStringLiteral("L"), QStringLiteral("F")};
    for (const int count : {10, 11}) {
        fill(w, rows.mid(0, count));
        viewCards(w, [&](IDCardWnd* viewer) {
            RecordingGraphics g;
            viewer->PrintCards(g, QPoint(36, 18));
            EXPECT_EQ(g.page, count == 10 ? 1 : 2);
            // The ID text sits at 126 - 12 on its card: the fifth at the foot of the first
            // column, the sixth at the top of the second, the tenth at its foot.
            EXPECT_EQ(at(text(g, QStringLiteral("1005"))), QPoint(36 + 114, 18 + 576 + 80));
            EXPECT_EQ(at(text(g, QStringLiteral("1006"))), QPoint(36 + 252 + 114, 18 + 80));
            EXPECT_EQ(at(text(g, QStringLiteral("1010"))), QPoint(36 + 252 + 114, 18 + 576 + 80));
            if (count == 11) {
                EXPECT_EQ(at(text(g, QStringLiteral("1011"), 2)), QPoint(36 + 114, 18 + 80));
            }
        });
    }
}

TEST_F(IDCardsTest, TheViewerArrowsMoveTheListsSelectionAndBeepAtItsEnds)
{
    storePhoto(QStringLiteral("2"), jpeg(Qt::blue));
    storePhoto(QStringLiteral("3"), QByteArray("not a picture"));
    Lists& w = open();
    fill(w, {{"1", "Adams", "Ann"}, {"2", "Baker", "Bo"}, {"3", "Cole", "Cy"}});
    w.STable->setListIndex(0);
    viewCards(w, [&](IDCardWnd* viewer) {
        EXPECT_EQ(viewer->windowTitle(), QStringLiteral("ID Card Viewer"));
        EXPECT_EQ(viewer->size(), QSize(381, 237));
        // The selected row's card shows as the viewer opens.
        EXPECT_FALSE(viewer->Card->Backdrop().isNull());
        EXPECT_EQ(w.STable->ListIndex(), 0);
        const QImage shown = viewer->Card->Backdrop().toImage();
        EXPECT_NE(shown.pixelColor(126, 76), QColor(Qt::white)) << "the ID's ink";
        EXPECT_TRUE(viewer->TopAdjust->text().isEmpty());
        EXPECT_TRUE(viewer->IncludeTeacher->isChecked());

        viewer->UpDownArrows1->DownArrow->click();
        EXPECT_EQ(w.STable->ListIndex(), 1);
        EXPECT_EQ(w.SearchDisplayed->text(), QStringLiteral("Records on List: 3"));
        EXPECT_FALSE(viewer->Card->Backdrop().isNull());
        // The photo stands on the card's right.
        EXPECT_FALSE(viewer->PhotoPic.isNull());
        const QColor photoColor = viewer->photo.pixelColor(210, 70);
        EXPECT_GT(photoColor.blue(), 200);
        EXPECT_LT(photoColor.red(), 60);

        // A photo that cannot be read: the card goes without one.
        viewer->UpDownArrows1->DownArrow->click();
        EXPECT_EQ(w.STable->ListIndex(), 2);
        EXPECT_TRUE(viewer->PhotoPic.isNull());
        EXPECT_EQ(viewer->photo.pixelColor(210, 70), QColor(Qt::white));
        viewer->UpDownArrows1->DownArrow->click();
        EXPECT_EQ(prompts->beeps, 2);
        EXPECT_EQ(w.STable->ListIndex(), 2);

        w.STable->setListIndex(0);
        viewer->UpDownArrows1->UpArrow->click();
        EXPECT_EQ(prompts->beeps, 4);
        EXPECT_EQ(w.STable->ListIndex(), 0);

        // Nothing selected: down takes the first row; up beeps and draws a blank card.
        w.STable->setListIndex(-1);
        viewer->UpDownArrows1->UpArrow->click();
        EXPECT_EQ(prompts->beeps, 6);
        EXPECT_EQ(w.STable->ListIndex(), -1);
        const QImage blank = viewer->photo;
        for (int y = 0; y < blank.height(); y += 7) {
            for (int x = 0; x < blank.width(); x += 7)
                ASSERT_EQ(blank.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
        }
        viewer->UpDownArrows1->DownArrow->click();
        EXPECT_EQ(w.STable->ListIndex(), 0);

        viewer->TopAdjust->setText(QStringLiteral("3"));
        viewer->close();
    });
    settle();

    // Reopened: the offsets are gone; on an empty list either arrow beeps.
    fill(w, {});
    viewCards(w, [&](IDCardWnd* viewer) {
        EXPECT_TRUE(viewer->TopAdjust->text().isEmpty());
        prompts->beeps = 0;
        viewer->UpDownArrows1->UpArrow->click();
        viewer->UpDownArrows1->DownArrow->click();
        EXPECT_EQ(prompts->beeps, 4);
    });
}

TEST_F(IDCardsTest, PrintedCardsCarryBarcodesThatAReaderDecodesToTheirIDs)
{
    storePhoto(QStringLiteral("20220417"), jpeg(Qt::darkGreen));
    Lists& w = open();
    QList<QStringList> rows;
    for (int i = 1; i <= 11; ++i)
        rows << QStringList{QString::number(20220406 + i), QStringLiteral("Student"),
                            QStringLiteral("Pat"), QStringLiteral("Room 4")};
    fill(w, rows);
    // The office's saved setup: Letter paper with quarter-inch margins.
    app().PageSetupPrefs = QStringLiteral("215.9x279.4;portrait;6.35,6.35,6.35,6.35");
    const QString pdf = documentsDir.filePath(QStringLiteral("cards.pdf"));
    viewCards(w, [&](IDCardWnd* viewer) {
        // Cancelling either dialog prints nothing.
        prompts->onPageSetup(false);
        viewer->BevelButton1->click();
        prompts->onPageSetup(true).onPrintDialog(false);
        viewer->BevelButton1->click();
        // Nothing was selected: the viewer opened on the first card.
        EXPECT_EQ(w.STable->ListIndex(), 0);

        prompts->onPageSetup(true).onPrintDialog(true, pdf);
        viewer->BevelButton1->click();
        EXPECT_EQ(w.STable->ListIndex(), 10);
    });

    const QString prefix = documentsDir.filePath(QStringLiteral("card"));
    QProcess raster;
    raster.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
                  QStringLiteral("-png"), pdf, prefix});
    ASSERT_TRUE(raster.waitForFinished(60000) && raster.exitCode() == 0)
        << "pdftoppm (poppler-utils) could not read the cards";
    QStringList pages;
    for (const QString& name :
         QDir(documentsDir.path()).entryList({QStringLiteral("card*.png")}, QDir::Files))
        pages << documentsDir.filePath(name);
    ASSERT_EQ(pages.size(), 2);
    QProcess reader;
    reader.start(QStringLiteral("zbarimg"), QStringList{QStringLiteral("--quiet")} + pages);
    ASSERT_TRUE(reader.waitForFinished(60000)) << "zbarimg (zbar-tools) did not run";
    QStringList decoded = QString::fromUtf8(reader.readAllStandardOutput())
                              .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    decoded.sort();
    QStringList expected;
    for (const QStringList& row : rows)
        expected << QStringLiteral("CODE-39:") + row.at(0);
    EXPECT_EQ(decoded, expected);
}

} // namespace
