// Captions that keep their colours readable: a colour too faint on its background gives way to
// the nearest one of its hue that reads, and comes back when the background lets it.

#include "common/WindowAccess.h"
#include "common/WorkDialog.h"
#include "support/PlatewellTest.h"

#include <QApplication>
#include <QLabel>
#include <QScopeGuard>

namespace {

class ReadableCaptionTest : public PlatewellTest {};

TEST_F(ReadableCaptionTest, AFaintColourGivesWayToTheNearestOfItsHueThatReads)
{
    const struct {
        const char* what;
        QColor colour;
        QColor background;
    } cases[] = {
        {"blue on a dark grey", QColor(0x00, 0x33, 0xff), QColor(0x32, 0x32, 0x32)},
        {"dark red on a dark grey", QColor(0x80, 0x00, 0x00), QColor(0x2b, 0x2b, 0x2b)},
        {"red on a light grey", QColor(0xff, 0x00, 0x00), QColor(0xef, 0xef, 0xef)},
        {"black on a dark grey", QColor(0x00, 0x00, 0x00), QColor(0x31, 0x31, 0x31)},
        {"white on white", QColor(0xff, 0xff, 0xff), QColor(0xff, 0xff, 0xff)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QColor fit = WindowAccess::readable(c.colour, c.background);
        EXPECT_GE(WindowAccess::contrast(fit, c.background), 4.5);
        if (c.colour.hslSaturation() > 0) {
            EXPECT_NEAR(fit.hslHue(), c.colour.hslHue(), 1);
        }
    }
    // A colour that reads is left as it is.
    EXPECT_EQ(WindowAccess::readable(QColor(0x00, 0x33, 0xff), QColor(0xef, 0xef, 0xef)),
              QColor(0x00, 0x33, 0xff));
    EXPECT_NEAR(WindowAccess::contrast(Qt::black, Qt::white), 21.0, 1e-9);
}

TEST_F(ReadableCaptionTest, ACaptionFollowsThePaletteAndComesBackToItsOwnColour)
{
    const QPalette light = QApplication::palette();
    const auto restore = qScopeGuard([&] { QApplication::setPalette(light); });
    auto* window =
        new WorkDialog(QStringLiteral("Captions"), QSize(300, 120), WorkDialog::CloseOnly);
    const QColor blue(0x00, 0x33, 0xff);
    const QColor maroon(0x80, 0x00, 0x00);
    auto* byPalette = new QLabel(QStringLiteral("Account ID"), window);
    byPalette->setGeometry(10, 10, 200, 20);
    QPalette colours = byPalette->palette();
    colours.setColor(QPalette::WindowText, blue);
    byPalette->setPalette(colours);
    auto* bySheet = new QLabel(QStringLiteral("TRACKS"), window);
    bySheet->setGeometry(10, 40, 200, 20);
    bySheet->setStyleSheet(QStringLiteral("color: #800000;"));
    window->show();
    // A new palette reaches a style sheet's colours through the event loop, in a few turns.
    const auto settle = [] {
        for (int turn = 0; turn < 4; ++turn)
            QApplication::processEvents();
    };
    const auto shown = [](QLabel* label) {
        return label->palette().color(QPalette::Active, QPalette::WindowText);
    };
    EXPECT_EQ(shown(byPalette), blue);
    EXPECT_EQ(shown(bySheet), maroon);

    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(0x32, 0x32, 0x32));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xec));
    QApplication::setPalette(dark);
    settle();
    for (QLabel* label : {byPalette, bySheet}) {
        EXPECT_GE(WindowAccess::contrast(shown(label), QColor(0x32, 0x32, 0x32)), 4.5)
            << label->text().toStdString();
    }
    EXPECT_EQ(shown(byPalette).hue(), blue.hue());

    // Back in the light, each shows the colour it was given.
    QApplication::setPalette(light);
    settle();
    EXPECT_EQ(shown(byPalette), blue);
    EXPECT_EQ(shown(bySheet), maroon);
    // A colour the program gives later is kept readable too.
    QApplication::setPalette(dark);
    colours.setColor(QPalette::WindowText, QColor(0, 0, 0));
    byPalette->setPalette(colours);
    settle();
    EXPECT_GE(WindowAccess::contrast(shown(byPalette), QColor(0x32, 0x32, 0x32)), 4.5);
    window->close();
}

} // namespace
