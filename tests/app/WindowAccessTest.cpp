// Every window by keyboard alone, through a screen reader, in a dark desktop theme and in the
// fonts Debian's desktops use: Tab reaches every command, field and list in view in the
// order they stand and nothing out of view, every one of them has a name for the reader,
// every caption stays readable on its background and fits its control.

#include "MenuFixture.h"

#include "common/WindowAccess.h"
#include "register/Lunch.h"
#include "register/TrackData.h"
#include "register/WndMakeChange.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <functional>
#include <map>

namespace {

// A part of a control made of several (a list's scroll bars, a combo box's field): the
// control it belongs to is the one the keyboard and the reader meet.
bool partOfAControl(const QWidget* widget, const QWidget* window)
{
    for (const QWidget* up = widget->parentWidget(); up && up != window; up = up->parentWidget()) {
        if (qobject_cast<const QComboBox*>(up) || qobject_cast<const QAbstractSpinBox*>(up) ||
            qobject_cast<const QCalendarWidget*>(up) || qobject_cast<const QTabBar*>(up) ||
            qobject_cast<const QLineEdit*>(up) || qobject_cast<const QMenuBar*>(up) ||
            qobject_cast<const QScrollBar*>(up) ||
            (qobject_cast<const QAbstractScrollArea*>(up) && !qobject_cast<const QScrollArea*>(up)))
            return true;
    }
    return false;
}

// What a user works with: buttons, fields, lists.
bool isControl(const QWidget* widget)
{
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QAbstractItemView*>(widget) ||
           qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QTabBar*>(widget);
}

// Whether the control lies whole inside each control that holds it, up to its window or to
// the content of a scrolling area, which scrolls it into view.
bool inView(const QWidget* control, const QWidget* window)
{
    for (const QWidget* holder = control->parentWidget(); holder; holder = holder->parentWidget()) {
        if (auto* area = qobject_cast<const QScrollArea*>(holder->parentWidget());
            area && holder == area->viewport())
            return true;
        if (!holder->rect().contains(QRect(control->mapTo(holder, QPoint()), control->size())))
            return false;
        if (holder == window)
            return true;
    }
    return true;
}

QRect placeIn(const QWidget* control, const QWidget* window)
{
    return {control->mapTo(window, QPoint()), control->size()};
}

// Whether b stands before a as one reads: wholly above it in the same column, or wholly left
// of it on the same line (a few pixels of overlap allowed).
bool standsBefore(const QRect& b, const QRect& a)
{
    constexpr int slack = 3;
    const int across = std::min(a.right(), b.right()) - std::max(a.left(), b.left());
    const int down = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
    return (b.bottom() <= a.top() + slack && across > slack) ||
           (b.right() <= a.left() + slack && down > slack);
}

class WindowAccessTest : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        provideRealWindows();
    }

    // Every window the tests open: the launcher, every working window, and the register's
    // make-change and track-count windows; each gets the check while it is in front.
    void forEveryWindow(const std::function<void(QWidget*, const QString&)>& check)
    {
        About* about = showLauncher();
        QApplication::processEvents();
        check(about, QStringLiteral("launcher"));
        for (const QString& name : WorkWindows::names()) {
            openWindow(name);
            QApplication::processEvents();
            for (QWidget* window : shownWindows()) {
                if (window != about) {
                    SCOPED_TRACE(name.toStdString());
                    check(window, name);
                }
            }
            closeAllBut(about);
        }
        for (const std::function<QWidget*()>& make : std::vector<std::function<QWidget*()>>{
                 [] { return WndMakeChange::shared(); }, [] { return TrackData::Show(); }}) {
            QWidget* window = make();
            QApplication::processEvents();
            check(window, QLatin1String(window->metaObject()->className()));
            closeAllBut(about);
        }
    }

    // The window's controls in use now: enabled, shown and its own.
    static QList<QWidget*> controlsOf(QWidget* window)
    {
        QList<QWidget*> controls;
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            if (widget->window() == window && isControl(widget) && widget->isVisible() &&
                widget->isEnabled() && !partOfAControl(widget, window))
                controls << widget;
        }
        return controls;
    }

    // What the keyboard can rest on, the typing field of a combo box included.
    static QList<QWidget*> stopsOf(QWidget* window)
    {
        QList<QWidget*> stops;
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            const bool typing = qobject_cast<QLineEdit*>(widget) &&
                                qobject_cast<QComboBox*>(widget->parentWidget());
            if (widget->window() == window && (widget->focusPolicy() & Qt::TabFocus) &&
                widget->isVisible() && widget->isEnabled() &&
                (typing || !partOfAControl(widget, window)) && !widget->focusProxy())
                stops << widget;
        }
        return stops;
    }

    // Each tab page of the window in turn.
    static void forEveryPage(QWidget* window, const std::function<void()>& check)
    {
        check();
        for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
            const int shown = tabs->currentIndex();
            for (int page = 0; page < tabs->count(); ++page) {
                if (page != shown) {
                    tabs->setCurrentIndex(page);
                    check();
                }
            }
            tabs->setCurrentIndex(shown);
        }
    }
};

// Presses the key that moves on from the focused control, as a user does: Tab (a date goes
// through its parts first), or F6 where Tab ends an entry and stays. The control the keyboard
// reaches, nullptr when none of them leaves the control.
QWidget* moveOn(bool forward)
{
    QWidget* from = QApplication::focusWidget();
    for (int press = 0; press < 5 && QApplication::focusWidget() == from; ++press)
        QTest::keyClick(from, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                        forward ? Qt::NoModifier : Qt::ShiftModifier);
    if (QApplication::focusWidget() == from)
        QTest::keyClick(from, Qt::Key_F6, forward ? Qt::NoModifier : Qt::ShiftModifier);
    QApplication::processEvents();
    QWidget* to = QApplication::focusWidget();
    return to == from ? nullptr : to;
}

TEST_F(WindowAccessTest, TabReachesEveryControlInViewInTheOrderTheyStand)
{
    int windows = 0;
    forEveryWindow([&](QWidget* window, const QString&) {
        ++windows;
        QApplication::setActiveWindow(window);
        forEveryPage(window, [&] {
            const QList<QWidget*> controls = controlsOf(window);
            if (controls.isEmpty())
                return;
            if (!QApplication::focusWidget() || QApplication::focusWidget()->window() != window)
                controls.first()->setFocus(Qt::TabFocusReason);
            QWidget* start = QApplication::focusWidget();
            ASSERT_NE(start, nullptr);
            // Forward and back from where the keyboard is: a name search sends Tab back to
            // the entry field it serves, so some controls are met going back.
            QSet<QWidget*> reached{start};
            for (const bool forward : {true, false}) {
                start->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                QWidget* at = start;
                for (int step = 0; step < 150; ++step) {
                    QWidget* next = moveOn(forward);
                    ASSERT_NE(next, nullptr)
                        << "the keyboard does not leave " << pathOf(at, window).toStdString();
                    if (next->window() != window || reached.contains(next) || next == start)
                        break;
                    EXPECT_TRUE(next->isVisible() && inView(next, window))
                        << "Tab stops out of view at " << pathOf(next, window).toStdString() << " "
                        << next->geometry() << " in " << next->parentWidget()->size();
                    reached << next;
                    at = next;
                }
            }
            for (QWidget* control : controls) {
                if (!inView(control, window))
                    continue;
                bool met = reached.contains(control);
                // A group of choices is one stop: the arrows move among them.
                if (auto* choice = qobject_cast<QAbstractButton*>(control); choice && !met) {
                    QList<QAbstractButton*> group;
                    if (choice->group() && choice->group()->exclusive())
                        group = choice->group()->buttons();
                    else if (choice->autoExclusive())
                        group = choice->parentWidget()->findChildren<QAbstractButton*>(
                            Qt::FindDirectChildrenOnly);
                    for (QAbstractButton* other : group)
                        met = met || reached.contains(other);
                }
                // No amount is taken before there is an account to take it: Tab from an empty
                // ID field passes the amount and its reference by.
                if (pathOf(control, window) == QLatin1String("Deposit/DepositAmount") ||
                    pathOf(control, window) == QLatin1String("Deposit/Reference"))
                    continue;
                for (QWidget* part : reached)
                    met = met || control->isAncestorOf(part) || part->focusProxy() == control;
                EXPECT_TRUE(met) << "Tab never reaches " << pathOf(control, window).toStdString();
            }
            // The keyboard's order follows the layout: some turn of the ring of Tab stops has
            // no stop before another that stands before it.
            QList<QWidget*> ring;
            for (QWidget* at = window->nextInFocusChain(); at != window;
                 at = at->nextInFocusChain()) {
                if (at->isVisible() && at->isEnabled() && (at->focusPolicy() & Qt::TabFocus) &&
                    !partOfAControl(at, window) && inView(at, window))
                    ring << at;
            }
            QString best;
            int fewest = -1;
            for (qsizetype turn = 0; turn < ring.size() && fewest != 0; ++turn) {
                int wrong = 0;
                QString first;
                for (qsizetype i = 0; i < ring.size(); ++i) {
                    for (qsizetype j = i + 1; j < ring.size(); ++j) {
                        QWidget* a = ring[(turn + i) % ring.size()];
                        QWidget* b = ring[(turn + j) % ring.size()];
                        if (standsBefore(placeIn(b, window), placeIn(a, window))) {
                            if (!wrong++)
                                first = pathOf(b, window) + QStringLiteral(" after ") +
                                        pathOf(a, window);
                        }
                    }
                }
                if (fewest < 0 || wrong < fewest) {
                    fewest = wrong;
                    best = first;
                }
            }
            EXPECT_EQ(fewest, 0) << best.toStdString();
        });
    });
    EXPECT_GE(windows, 30);
}

TEST_F(WindowAccessTest, EveryControlHasANameForAScreenReader)
{
    forEveryWindow([&](QWidget* window, const QString&) {
        const QAccessible::Role role = QAccessible::queryAccessibleInterface(window)->role();
        EXPECT_TRUE(role == QAccessible::Window || role == QAccessible::Dialog)
            << window->metaObject()->className() << " is exposed as role " << role;
        forEveryPage(window, [&] {
            for (QWidget* control : controlsOf(window)) {
                QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(control);
                ASSERT_NE(reader, nullptr);
                const std::string path = pathOf(control, window).toStdString();
                if (!inView(control, window)) {
                    EXPECT_TRUE(reader->state().invisible)
                        << path << " is out of view at " << placeIn(control, window) << " in "
                        << window->size();
                    continue;
                }
                // On Linux a combo box's name is its choice; its caption labels it.
                QString name = reader->text(QAccessible::Name).trimmed();
                if (qobject_cast<QComboBox*>(control)) {
                    name.clear();
                    for (const auto& [caption, relation] : reader->relations(QAccessible::Label))
                        name += caption->text(QAccessible::Name).trimmed();
                }
                EXPECT_FALSE(name.isEmpty()) << path << " has no name";
                // A value is not a name: the reader says what the field is for.
                QString value;
                if (auto* combo = qobject_cast<QComboBox*>(control))
                    value = combo->currentText().trimmed();
                else if (auto* field = qobject_cast<QLineEdit*>(control))
                    value = field->text().trimmed();
                if (!value.isEmpty()) {
                    EXPECT_NE(name, value) << path << " is named by its value";
                }
                for (const char* placeholder : {"...", "CLR"})
                    EXPECT_NE(name, QLatin1String(placeholder)) << path;
            }
            // Whatever the keyboard rests on is named, a photo well and a combo box's typing
            // field too.
            for (QWidget* stop : stopsOf(window)) {
                if (qobject_cast<QComboBox*>(stop) || !inView(stop, window))
                    continue;
                EXPECT_FALSE(QAccessible::queryAccessibleInterface(stop)
                                 ->text(QAccessible::Name)
                                 .trimmed()
                                 .isEmpty())
                    << pathOf(stop, window).toStdString() << " takes the keyboard, unnamed";
            }
        });
    });
}

// The dark theme of GNOME's Adwaita, as Qt takes it from the desktop.
QPalette darkPalette()
{
    QPalette dark;
    const QColor text(0xee, 0xee, 0xec);
    dark.setColor(QPalette::Window, QColor(0x32, 0x32, 0x32));
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, QColor(0x2d, 0x2d, 0x2d));
    dark.setColor(QPalette::AlternateBase, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::Light, QColor(0x4a, 0x4a, 0x4a));
    dark.setColor(QPalette::Mid, QColor(0x28, 0x28, 0x28));
    dark.setColor(QPalette::Dark, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::Highlight, QColor(0x15, 0x53, 0x9e));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::ToolTipBase, QColor(0x26, 0x26, 0x26));
    dark.setColor(QPalette::ToolTipText, text);
    return dark;
}

// The part of a caption where its text is drawn, in its window.
QRect textArea(QWidget* caption, QWidget* window)
{
    QRect area = caption->contentsRect();
    if (auto* box = qobject_cast<QAbstractButton*>(caption)) {
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        area = box->style()->subElementRect(qobject_cast<QRadioButton*>(box)
                                                ? QStyle::SE_RadioButtonContents
                                                : QStyle::SE_CheckBoxContents,
                                            &option, box);
    }
    return area.translated(caption->mapTo(window, QPoint()));
}

// The contrast of a caption's text on its background, as drawn: the background is the colour
// most of its area shows, the text the pixel that stands out most from it.
double drawnContrast(const QImage& shot, const QRect& area)
{
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (shot.rect().contains(x, y))
                ++counts[shot.pixel(x, y)];
        }
    }
    QRgb background = 0;
    int most = 0;
    for (const auto& [colour, count] : counts) {
        if (count > most) {
            most = count;
            background = colour;
        }
    }
    double best = 1;
    for (const auto& [colour, count] : counts)
        best = std::max(best, WindowAccess::contrast(QColor(colour), QColor(background)));
    return best;
}

TEST_F(WindowAccessTest, CaptionsStayReadableInTheLightAndTheDarkThemes)
{
    // Text drawn without smoothing, so that its pixels are its colour.
    const QFont usual = QApplication::font();
    QFont crisp = usual;
    crisp.setStyleStrategy(QFont::NoAntialias);
    QApplication::setFont(crisp);
    const QPalette light = QApplication::palette();
    const auto restore = qScopeGuard([&] {
        qApp->setStyleSheet(QString());
        QApplication::setPalette(light);
        QApplication::setFont(usual);
    });
    const struct {
        const char* theme;
        QPalette palette;
        QString sheet;
    } themes[] = {
        {"light", light, QString()},
        {"Adwaita-dark", darkPalette(), QString()},
        {"a dark style sheet", light,
         QStringLiteral("QWidget { background-color: #2b2b2b; color: #e0e0e0; }")},
    };
    for (const auto& t : themes) {
        SCOPED_TRACE(t.theme);
        QApplication::setPalette(t.palette);
        qApp->setStyleSheet(t.sheet);
        forEveryWindow([&](QWidget* window, const QString&) {
            forEveryPage(window, [&] {
                // A caption that is empty now shows a text some time: it is given one.
                QList<QPair<QLabel*, QString>> given;
                QList<QWidget*> captions;
                for (QWidget* widget : window->findChildren<QWidget*>()) {
                    auto* label = qobject_cast<QLabel*>(widget);
                    const bool caption = (label && label->pixmap().isNull()) ||
                                         qobject_cast<QCheckBox*>(widget) ||
                                         qobject_cast<QRadioButton*>(widget);
                    if (!caption || widget->window() != window || !widget->isVisible() ||
                        !widget->isEnabled() || partOfAControl(widget, window) ||
                        !inView(widget, window))
                        continue;
                    if (label && label->text().trimmed().isEmpty()) {
                        given.append({label, label->text()});
                        label->setText(QStringLiteral("Sample 0.00"));
                    }
                    captions << widget;
                }
                const QImage shot = window->grab().toImage();
                for (const auto& [label, text] : given)
                    label->setText(text);
                for (QWidget* caption : captions) {
                    const QRect area = textArea(caption, window);
                    if (area.width() < 4 || area.height() < 4)
                        continue;
                    EXPECT_GE(drawnContrast(shot, area), 4.45)
                        << pathOf(caption, window).toStdString();
                }
            });
        });
    }
}

// The room a caption's text has in its control: a label's contents, a button's or a box's
// text area as the style lays it out; -1 for a control that shortens its own caption.
qreal roomFor(QWidget* caption)
{
    if (auto* label = qobject_cast<QLabel*>(caption))
        return label->contentsRect().width() - 2 * label->margin() - std::max(0, label->indent());
    if (qobject_cast<QCheckBox*>(caption) || qobject_cast<QRadioButton*>(caption) ||
        qobject_cast<QPushButton*>(caption)) {
        auto* button = static_cast<QAbstractButton*>(caption);
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QStyle::SubElement part =
            qobject_cast<QCheckBox*>(caption)      ? QStyle::SE_CheckBoxContents
            : qobject_cast<QRadioButton*>(caption) ? QStyle::SE_RadioButtonContents
                                                   : QStyle::SE_PushButtonContents;
        return button->style()->subElementRect(part, &option, button).width();
    }
    return -1;
}

QString captionText(QWidget* caption)
{
    if (auto* label = qobject_cast<QLabel*>(caption))
        return label->textFormat() == Qt::RichText ? QString() : label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(caption))
        return button->text();
    return {};
}

// The launcher's tasks show the keyboard by a yellow frame of their own style sheet.
bool yellowFramed(const QWidget* button)
{
    for (const QWidget* up = button; up; up = up->parentWidget()) {
        if (up->styleSheet().contains(QLatin1String(":focus { border: 2px solid #f5b400")))
            return true;
    }
    return false;
}

// The keyboard's place is plain on every button: once Tab has moved it, the button it is on is
// framed along its edge in a colour that stands out from what the button showed before (3:1,
// as the accessibility guidelines ask of a focus indicator) over at least a ring of it.
TEST_F(WindowAccessTest, EveryButtonShowsPlainlyThatTheKeyboardIsOnIt)
{
    int buttons = 0;
    forEveryWindow([&](QWidget* window, const QString&) {
        QApplication::setActiveWindow(window);
        forEveryPage(window, [&] {
            const QList<QWidget*> controls = controlsOf(window);
            if (controls.size() < 2)
                return;
            controls.first()->setFocus(Qt::TabFocusReason);
            moveOn(true);
            for (QWidget* control : controls) {
                const bool button =
                    qobject_cast<QPushButton*>(control) || qobject_cast<QToolButton*>(control);
                if (!button || !(control->focusPolicy() & Qt::TabFocus) ||
                    !inView(control, window) || yellowFramed(control))
                    continue;
                (control == controls.first() ? controls.last() : controls.first())
                    ->setFocus(Qt::TabFocusReason);
                const QImage before = control->grab().toImage();
                control->setFocus(Qt::TabFocusReason);
                const QImage after = control->grab().toImage();
                ASSERT_EQ(before.size(), after.size());
                qsizetype changed = 0;
                for (int y = 0; y < after.height(); ++y) {
                    for (int x = 0; x < after.width(); ++x)
                        changed += WindowAccess::contrast(before.pixelColor(x, y),
                                                          after.pixelColor(x, y)) >= 3;
                }
                // A ring one pixel in: a default button's outline is tinted before.
                EXPECT_GE(changed, 2 * (after.width() + after.height()) - 12)
                    << pathOf(control, window).toStdString() << " " << control->size();
                ++buttons;
            }
        });
    });
    EXPECT_GE(buttons, 100);
}

TEST_F(WindowAccessTest, CaptionsFitTheirControlsInTheFontsOfDebiansDesktops)
{
    const struct {
        const char* family;
        const char* regular;
        const char* bold;
    } faces[] = {
        {"DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
         "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
        {"Noto Sans", "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
         "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf"},
        {"Liberation Sans", "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
         "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"},
    };
    for (const auto& face : faces) {
        for (const char* file : {face.regular, face.bold})
            ASSERT_GE(QFontDatabase::addApplicationFont(QLatin1String(file)), 0)
                << file << " (scripts/setup-debian installs it)";
    }
    forEveryWindow([&](QWidget* window, const QString&) {
        forEveryPage(window, [&] {
            for (QWidget* caption : window->findChildren<QWidget*>()) {
                const QString text = captionText(caption);
                const qreal room = roomFor(caption);
                if (text.trimmed().isEmpty() || room < 0 || caption->window() != window ||
                    !caption->isVisible() || partOfAControl(caption, window) ||
                    (qobject_cast<QLabel*>(caption) && static_cast<QLabel*>(caption)->wordWrap()))
                    continue;
                for (const auto& face : faces) {
                    // Measured as a screen with and one without hinting draws it (a scaled one).
                    qreal widest = 0;
                    for (const QFont::HintingPreference hinting :
                         {QFont::PreferDefaultHinting, QFont::PreferNoHinting}) {
                        QFont font = caption->font();
                        font.setFamilies({QLatin1String(face.family)});
                        font.setHintingPreference(hinting);
                        ASSERT_EQ(QFontInfo(font).family(), QLatin1String(face.family));
                        const QFontMetricsF metrics(font);
                        for (const QString& line :
                             text.split(QRegularExpression(QStringLiteral("[\r\n]"))))
                            widest = std::max(widest, metrics.horizontalAdvance(line));
                    }
                    EXPECT_LE(widest, room + 0.5)
                        << pathOf(caption, window).toStdString() << " " << caption->geometry()
                        << " \"" << text.toStdString() << "\" in " << face.family;
                }
            }
        });
    });
}

} // namespace
