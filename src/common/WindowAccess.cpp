#include "common/WindowAccess.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

// What a caption's colour was meant to be, and the colour it was given to stay readable.
const char* const kDesignColour = "platewellDesignColour";
const char* const kShownColour = "platewellShownColour";
const char* const kShownSheet = "platewellShownSheet";
// The contrast a caption keeps, with a little room for the rounding of colours.
constexpr double kReadable = 4.5;
constexpr double kAimed = 4.6;
// Controls that overlap by this much or less still stand side by side or one below the other.
constexpr int kSlack = 3;

// The windows of the program's own classes; Qt's boxes and choosers arrange themselves.
bool ours(const QWidget* window)
{
    return window && window->isWindow() &&
           !QLatin1String(window->metaObject()->className()).startsWith(QLatin1Char('Q'));
}

// A part of a control made of several (a list's scroll bars, a combo box's field, a line
// edit's clear button): the control it belongs to speaks for it.
bool partOfAControl(const QWidget* widget, const QWidget* window)
{
    for (const QWidget* up = widget->parentWidget(); up && up != window; up = up->parentWidget()) {
        if (qobject_cast<const QComboBox*>(up) || qobject_cast<const QAbstractSpinBox*>(up) ||
            qobject_cast<const QCalendarWidget*>(up) || qobject_cast<const QTabBar*>(up) ||
            qobject_cast<const QLineEdit*>(up) || qobject_cast<const QMenuBar*>(up) ||
            qobject_cast<const QAbstractSlider*>(up))
            return true;
        if (qobject_cast<const QAbstractScrollArea*>(up) && !qobject_cast<const QScrollArea*>(up))
            return true;
    }
    return false;
}

bool isField(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QAbstractItemView*>(widget) ||
           (qobject_cast<const QAbstractSlider*>(widget) &&
            !qobject_cast<const QScrollBar*>(widget));
}

bool takesTab(const QWidget* widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) != 0;
}

// The window's own controls: none of another window's, none that is part of a control.
QList<QWidget*> controlsOf(QWidget* window)
{
    QList<QWidget*> controls;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->window() == window && !partOfAControl(widget, window))
            controls << widget;
    }
    return controls;
}

// Whether any of the control lies inside every control that holds it up to its window; in a
// scrolling area, inside the content that scrolls.
bool inView(const QWidget* control)
{
    const QWidget* window = control->window();
    for (const QWidget* holder = control->parentWidget(); holder; holder = holder->parentWidget()) {
        const QRect placed(control->mapTo(holder, QPoint()), control->size());
        if (!holder->rect().intersects(placed))
            return false;
        if (holder == window)
            return true;
        if (auto* area = qobject_cast<const QScrollArea*>(holder->parentWidget());
            area && holder == area->viewport())
            return true;
    }
    return true;
}

// ---- Reach ---------------------------------------------------------------------------------

// Every command takes the focus from Tab, and a click on one still leaves the keyboard where
// it was; a field or list that takes the focus from a click takes it from Tab too. A text
// area hands Tab on rather than typing it.
void makeReachable(const QList<QWidget*>& controls)
{
    for (QWidget* control : controls) {
        if (qobject_cast<QAbstractButton*>(control)) {
            if (control->focusPolicy() == Qt::NoFocus && inView(control))
                control->setFocusPolicy(Qt::TabFocus);
        } else if (isField(control) && control->focusPolicy() == Qt::ClickFocus) {
            control->setFocusPolicy(Qt::StrongFocus);
        }
        // Tab leaves a list; the arrows move within it.
        if (auto* list = qobject_cast<QAbstractItemView*>(control))
            list->setTabKeyNavigation(false);
        if (auto* text = qobject_cast<QTextEdit*>(control))
            text->setTabChangesFocus(true);
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
            plain->setTabChangesFocus(true);
    }
}

// ---- Keyboard order ------------------------------------------------------------------------

struct Item {
    QWidget* widget;
    QRect place;
};

// A control the keyboard stops at as a whole.
bool isStop(const QWidget* widget)
{
    if (qobject_cast<const QGroupBox*>(widget) || qobject_cast<const QTabWidget*>(widget) ||
        qobject_cast<const QStackedWidget*>(widget) || qobject_cast<const QScrollArea*>(widget))
        return false;
    return qobject_cast<const QAbstractButton*>(widget) || isField(widget) ||
           qobject_cast<const QTabBar*>(widget) || qobject_cast<const QCalendarWidget*>(widget) ||
           takesTab(widget);
}

bool holdsStops(const QWidget* widget)
{
    const QWidget* window = widget->window();
    for (const QWidget* inside : widget->findChildren<QWidget*>()) {
        if (inside->window() == window && takesTab(inside) && !partOfAControl(inside, window))
            return true;
    }
    return false;
}

// The items cut into runs along one axis (across: left to right) where nothing straddles
// the gap between one run and the next, and the widest of those gaps; only the widest gaps
// cut, so that a grid below a wide gap is cut from it before it is cut into its rows.
struct Runs {
    QList<QList<Item>> runs;
    int widest = -1;
    // The widest gap against the items' mean size along the axis: how plainly it parts them.
    double plainness = 0;
};

Runs runsOf(QList<Item> items, bool across)
{
    const auto start = [across](const Item& item) {
        return across ? item.place.left() : item.place.top();
    };
    const auto end = [across](const Item& item) {
        return across ? item.place.right() : item.place.bottom();
    };
    std::stable_sort(items.begin(), items.end(),
                     [&start](const Item& a, const Item& b) { return start(a) < start(b); });
    struct Piece {
        QList<Item> items;
        int gapBefore = 0;
    };
    QList<Piece> pieces;
    int reached = 0;
    for (const Item& item : items) {
        if (pieces.isEmpty() || start(item) > reached - kSlack) {
            pieces.append({{item}, pieces.isEmpty() ? 0 : start(item) - reached});
            reached = end(item);
        } else {
            pieces.last().items.append(item);
            reached = std::max(reached, end(item));
        }
    }
    Runs cut;
    for (qsizetype i = 1; i < pieces.size(); ++i)
        cut.widest = std::max(cut.widest, pieces[i].gapBefore);
    double size = 0;
    for (const Item& item : items)
        size += across ? item.place.width() : item.place.height();
    cut.plainness = cut.widest / std::max(1.0, size / double(items.size()));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        // A narrower gap does not cut: its piece joins the run before it.
        if (i > 0 && pieces[i].gapBefore < cut.widest - kSlack)
            cut.runs.last().append(pieces[i].items);
        else
            cut.runs.append(pieces[i].items);
    }
    return cut;
}

// Reading order: the items cut where a gap parts them most plainly (between columns, on a
// tie), each part read the same way in turn, columns left to right and rows top to bottom;
// items that overlap each other go top to bottom, then left to right.
QList<Item> readingOrder(const QList<Item>& items)
{
    if (items.size() < 2)
        return items;
    const Runs columns = runsOf(items, true);
    const Runs rows = runsOf(items, false);
    const bool byColumns =
        columns.runs.size() > 1 && (rows.runs.size() < 2 || columns.plainness >= rows.plainness);
    const Runs* cut = byColumns ? &columns : rows.runs.size() > 1 ? &rows : nullptr;
    if (cut) {
        QList<Item> ordered;
        for (const QList<Item>& run : cut->runs)
            ordered += readingOrder(run);
        return ordered;
    }
    QList<Item> ordered = items;
    std::stable_sort(ordered.begin(), ordered.end(), [](const Item& a, const Item& b) {
        return a.place.top() != b.place.top() ? a.place.top() < b.place.top()
                                              : a.place.left() < b.place.left();
    });
    return ordered;
}

void collectStops(QWidget* container, QList<QWidget*>& stops)
{
    if (auto* tabs = qobject_cast<QTabWidget*>(container)) {
        if (takesTab(tabs->tabBar()))
            stops << tabs->tabBar();
        for (int page = 0; page < tabs->count(); ++page)
            collectStops(tabs->widget(page), stops);
        return;
    }
    if (auto* stack = qobject_cast<QStackedWidget*>(container)) {
        for (int page = 0; page < stack->count(); ++page)
            collectStops(stack->widget(page), stops);
        return;
    }
    if (auto* area = qobject_cast<QScrollArea*>(container)) {
        if (area->widget())
            collectStops(area->widget(), stops);
        return;
    }
    if (auto* box = qobject_cast<QGroupBox*>(container); box && box->isCheckable() && takesTab(box))
        stops << box;
    const QWidget* window = container->window();
    QList<Item> items;
    for (QObject* child : container->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // What is hidden now takes its place when it is shown (the order is made again).
        if (!widget || widget->isWindow() || widget->window() != window || widget->isHidden() ||
            qobject_cast<QMenuBar*>(widget))
            continue;
        if (isStop(widget) ? takesTab(widget) : holdsStops(widget))
            items.append({widget, widget->geometry()});
    }
    for (const Item& item : readingOrder(items)) {
        if (isStop(item.widget))
            stops << item.widget;
        else
            collectStops(item.widget, stops);
    }
}

void orderTabs(QWidget* window)
{
    QList<QWidget*> stops;
    collectStops(window, stops);
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
}

// ---- Names ---------------------------------------------------------------------------------

bool hasCaption(const QWidget* field)
{
    if (!field->accessibleName().isEmpty())
        return true;
    const QWidget* parent = field->parentWidget();
    if (!parent)
        return false;
    for (const QLabel* label : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (label->buddy() == field)
            return true;
    }
    return false;
}

const QRegularExpression& words()
{
    static const QRegularExpression letter(QStringLiteral("[[:alpha:]]"));
    return letter;
}

// How near a label stands to a field as its caption; -1 when it is none. A caption stands on
// the field's line (the first line of a taller field) on its left, or else just above it,
// starting where the field starts or (after one that does) centred over it; a heading over
// several fields does neither. Any caption beside a field comes before one above.
int captionDistance(const QRect& l, const QRect& f)
{
    const int down = std::min(l.bottom(), f.bottom()) - std::max(l.top(), f.top());
    const bool level = 2 * down >= std::min(l.height(), f.height()) &&
                       (f.height() <= 3 * l.height() || l.top() <= f.top() + 12);
    if (l.right() <= f.left() + kSlack && level && f.left() - l.right() <= 80)
        return f.left() - l.right();
    const bool aligned = std::abs(l.left() - f.left()) <= 8;
    const bool centred = std::abs(l.center().x() - f.center().x()) <= 16;
    if (l.bottom() <= f.top() + kSlack && (aligned || centred) && f.top() - l.bottom() <= 24)
        return 1000 + f.top() - l.bottom() + (aligned ? 0 : 8);
    return -1;
}

// A label that can caption: shown, captioning nothing yet, with words (a figure shows a
// value, not what a field is for).
bool mayCaption(const QLabel* label)
{
    return !label->buddy() && !label->isHidden() && label->text().contains(words());
}

// The nearest label among the widget's siblings that captions it.
QLabel* captionOf(const QWidget* widget)
{
    QLabel* nearest = nullptr;
    int distance = 0;
    for (QLabel* label :
         widget->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        const int d =
            mayCaption(label) ? captionDistance(label->geometry(), widget->geometry()) : -1;
        if (d >= 0 && (!nearest || d < distance)) {
            nearest = label;
            distance = d;
        }
    }
    return nearest;
}

// Fields a caption can name: a list's name for the reader does not come from a caption, so
// each list is named.
bool captionable(const QWidget* field)
{
    return isField(field) && !qobject_cast<const QAbstractItemView*>(field) && !hasCaption(field) &&
           field->parentWidget();
}

// The typing field of a combo box that takes typing is what the keyboard is on: it is named as
// its combo box is.
void nameTypingFields(const QList<QWidget*>& controls)
{
    for (QWidget* control : controls) {
        auto* combo = qobject_cast<QComboBox*>(control);
        if (!combo || !combo->lineEdit() || !combo->lineEdit()->accessibleName().isEmpty())
            continue;
        QString name = combo->accessibleName();
        for (const QLabel* label :
             combo->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            if (name.isEmpty() && label->buddy() == combo)
                name = label->text();
        }
        combo->lineEdit()->setAccessibleName(name);
    }
}

// The label that captions each field; a label captions one field at most, the nearest first.
void captionFields(const QList<QWidget*>& controls)
{
    struct Candidate {
        QLabel* label;
        QWidget* field;
        int distance;
    };
    std::unordered_map<QWidget*, std::vector<Candidate>> byParent;
    for (QWidget* field : controls) {
        if (!captionable(field))
            continue;
        QWidget* parent = field->parentWidget();
        for (QLabel* label : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            const int d =
                mayCaption(label) ? captionDistance(label->geometry(), field->geometry()) : -1;
            if (d >= 0)
                byParent[parent].push_back({label, field, d});
        }
    }
    for (auto& [parent, candidates] : byParent) {
        std::stable_sort(
            candidates.begin(), candidates.end(),
            [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
        for (const Candidate& c : candidates) {
            if (!c.label->buddy() && !hasCaption(c.field))
                c.label->setBuddy(c.field);
        }
    }
    // A field alone in a control of several parts (a date and its calendar button) is
    // captioned as that control is, by name: a reader looks for a caption among the field's own
    // siblings only.
    for (QWidget* field : controls) {
        QWidget* part = field->parentWidget();
        if (!captionable(field) || part->isWindow() || !part->parentWidget() ||
            !part->findChildren<QLabel*>(Qt::FindDirectChildrenOnly).isEmpty())
            continue;
        int fields = 0;
        for (const QWidget* sibling : part->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            fields += isField(sibling) ? 1 : 0;
        if (fields != 1)
            continue;
        if (QLabel* caption = captionOf(part)) {
            caption->setBuddy(field);
            field->setAccessibleName(caption->text());
        } else if (auto* box = qobject_cast<QGroupBox*>(part->parentWidget())) {
            field->setAccessibleName(box->title());
        }
    }
}

// ---- Readable captions ---------------------------------------------------------------------

bool isCaption(const QWidget* widget)
{
    return qobject_cast<const QLabel*>(widget) ||
           (qobject_cast<const QAbstractButton*>(widget) &&
            (widget->inherits("QCheckBox") || widget->inherits("QRadioButton"))) ||
           qobject_cast<const QGroupBox*>(widget);
}

// The colour most of the window shows where the caption stands: its background, whatever
// draws it (the window, a panel, a picture, a style sheet).
QColor backgroundBehind(QWidget* caption)
{
    QWidget* window = caption->window();
    const QRect area(caption->mapTo(window, QPoint()), caption->size());
    if (area.isEmpty())
        return window->palette().color(QPalette::Window);
    QImage image(area.size(), QImage::Format_RGB32);
    image.fill(window->palette().color(QPalette::Window));
    window->render(&image, QPoint(), QRegion(area),
                   QWidget::DrawWindowBackground | QWidget::DrawChildren);
    std::unordered_map<QRgb, int> counts;
    QRgb most = image.pixel(0, 0);
    int highest = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = ++counts[line[x]];
            if (n > highest) {
                highest = n;
                most = line[x];
            }
        }
    }
    return QColor::fromRgb(most);
}

QColor textColour(const QWidget* caption)
{
    return caption->palette().color(QPalette::Active, QPalette::WindowText);
}

bool g_colouring = false;

const QRegularExpression& sheetColour()
{
    static const QRegularExpression colour(QStringLiteral("(^|[;{\\s])color\\s*:[^;}]*"),
                                           QRegularExpression::CaseInsensitiveOption);
    return colour;
}

// Shows the colour: through the caption's style sheet where the sheet gives it its colour (a
// sheet wins over the palette), else through its palette. What it shows is kept to tell it
// from a colour the program gives it later.
void showColour(QWidget* caption, const QColor& colour)
{
    const QScopedValueRollback<bool> once(g_colouring, true);
    caption->setProperty(kShownColour, colour);
    const QString sheet = caption->styleSheet();
    if (sheet.contains(sheetColour())) {
        QString changed = sheet;
        changed.replace(sheetColour(), QStringLiteral("\\1color: ") + colour.name());
        caption->setProperty(kShownSheet, changed);
        caption->setStyleSheet(changed);
        return;
    }
    QPalette palette = caption->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::WindowText, colour);
    caption->setPalette(palette);
}

void keepReadable(QWidget* caption)
{
    if (g_colouring)
        return;
    const QColor shown = textColour(caption);
    const QVariant design = caption->property(kDesignColour);
    // A colour still as it was shown here was meant as the design colour; any other is the
    // program's (or the palette's) own, meant as it is.
    const QString sheet = caption->styleSheet();
    const bool given =
        design.isValid() &&
        (sheet.contains(sheetColour()) ? sheet == caption->property(kShownSheet).toString()
                                       : shown == caption->property(kShownColour).value<QColor>());
    const QColor meant = given ? design.value<QColor>() : shown;
    const QColor fit = WindowAccess::readable(meant, backgroundBehind(caption));
    if (fit == meant && !given) {
        for (const char* kept : {kDesignColour, kShownColour, kShownSheet})
            caption->setProperty(kept, QVariant());
        return;
    }
    caption->setProperty(kDesignColour, meant);
    if (fit != (given ? caption->property(kShownColour).value<QColor>() : shown))
        showColour(caption, fit);
}

void keepCaptionsReadable(const QList<QWidget*>& controls)
{
    for (QWidget* control : controls) {
        if (isCaption(control))
            keepReadable(control);
    }
}

// ---- Windows as the reader sees them ---------------------------------------------------------

// A working window made of a plain widget is a window to the reader, not a part of one;
// dialogs and main windows say so themselves.
QAccessibleInterface* windowInterface(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !ours(widget) || qobject_cast<QDialog*>(widget) ||
        qobject_cast<QMainWindow*>(widget))
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}

// ---- Controls kept out of sight ------------------------------------------------------------

class InViewKeeper : public QObject {
public:
    InViewKeeper(QWidget* window, const QList<QWidget*>& controls)
        : QObject(window), m_window(window)
    {
        for (QWidget* control : controls) {
            m_controls << control;
            control->installEventFilter(this);
        }
        window->installEventFilter(this);
        apply();
    }

    void apply()
    {
        for (const QPointer<QWidget>& control : std::as_const(m_controls)) {
            if (!control)
                continue;
            // A hidden control keeps its place.
            control->setVisible(inView(control));
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((watched == m_window && (type == QEvent::Resize || type == QEvent::Show)) ||
            (watched != m_window && type == QEvent::Move))
            apply();
        return false;
    }

private:
    QWidget* m_window;
    QList<QPointer<QWidget>> m_controls;
};

// ---- The watch over every window -----------------------------------------------------------

// A window arranged once, and the passes its changes have asked for.
const char* const kArranged = "platewellArranged";
const char* const kOrderDue = "platewellOrderDue";
const char* const kColourDue = "platewellColourDue";

// The window's captions looked at again once the event loop has carried a change through.
void recolourLater(QWidget* window)
{
    if (window->property(kColourDue).toBool())
        return;
    window->setProperty(kColourDue, true);
    QPointer<QWidget> later(window);
    QTimer::singleShot(0, window, [later] {
        if (!later)
            return;
        later->setProperty(kColourDue, false);
        keepCaptionsReadable(controlsOf(later));
    });
}

// A control shown or hidden in a window on screen: the keyboard order is made again once the
// window's change is done.
void orderAgain(QWidget* window)
{
    if (!ours(window) || !window->isVisible() || !window->property(kArranged).toBool() ||
        window->property(kOrderDue).toBool())
        return;
    window->setProperty(kOrderDue, true);
    QPointer<QWidget> later(window);
    QTimer::singleShot(0, window, [later] {
        if (!later)
            return;
        later->setProperty(kOrderDue, false);
        orderTabs(later);
    });
}

class AccessKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::Show:
            if (ours(widget))
                WindowAccess::arrange(widget);
            break;
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            if (!widget->isWindow())
                orderAgain(widget->window());
            break;
        case QEvent::PaletteChange:
        case QEvent::ApplicationPaletteChange:
        case QEvent::StyleChange:
            if (g_colouring || !ours(widget->window()) ||
                !widget->window()->property(kArranged).toBool())
                break;
            // A new palette or style sheet for the window is looked at once it has reached
            // every control; a colour the program gives a caption, at once.
            if (widget->isWindow())
                recolourLater(widget);
            else if (isCaption(widget) && !partOfAControl(widget, widget->window()))
                keepReadable(widget);
            break;
        default:
            break;
        }
        return false;
    }
};

// ---- Where the keyboard is ----------------------------------------------------------------

// The desktop's style, but for the frame that shows which button the keyboard is on: the
// style's own is a faint tint or a thin outline on a push button and a few pixels under a tool
// button's icon, where it is not seen. A button shows a frame of two pixels along its edge
// instead, in the palette's highlight colour made readable against the button.
class FocusFrameStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        // In place of the style's own; a style sheet that sets no outline of its own asks here.
        if (element == PE_FrameFocusRect && framed(widget)) {
            drawFrame(option, painter, widget);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        QProxyStyle::drawControl(element, option, painter, widget);
        // A style that draws no focus frame on a push button (its outline is tinted) gets one.
        if (element == CE_PushButton && framed(widget))
            drawFrame(option, painter, widget);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override
    {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        if (control == CC_ToolButton && framed(widget))
            drawFrame(option, painter, widget);
    }

private:
    static bool framed(const QWidget* widget)
    {
        return qobject_cast<const QPushButton*>(widget) || qobject_cast<const QToolButton*>(widget);
    }

    // Shown once the keyboard has moved, as the style shows its own.
    static void drawFrame(const QStyleOption* option, QPainter* painter, const QWidget* widget)
    {
        constexpr State shown = State_HasFocus | State_KeyboardFocusChange;
        if ((option->state & shown) != shown)
            return;
        const QColor frame = WindowAccess::readable(option->palette.color(QPalette::Highlight),
                                                    option->palette.color(QPalette::Button));
        const QRect edge = widget->rect();
        constexpr int kWidth = 2;
        painter->save();
        painter->fillRect(edge.left(), edge.top(), edge.width(), kWidth, frame);
        painter->fillRect(edge.left(), edge.bottom() - kWidth + 1, edge.width(), kWidth, frame);
        painter->fillRect(edge.left(), edge.top(), kWidth, edge.height(), frame);
        painter->fillRect(edge.right() - kWidth + 1, edge.top(), kWidth, edge.height(), frame);
        painter->restore();
    }
};

} // namespace

namespace WindowAccess {

void keepAccessible()
{
    static QPointer<AccessKeeper> keeper;
    if (keeper || !qApp)
        return;
    keeper = new AccessKeeper(qApp);
    qApp->installEventFilter(keeper);
    QAccessible::installFactory(&windowInterface);
    QApplication::setStyle(new FocusFrameStyle(QApplication::style()->name()));
}

void arrange(QWidget* window)
{
    if (!window)
        return;
    const QList<QWidget*> controls = controlsOf(window);
    makeReachable(controls);
    orderTabs(window);
    captionFields(controls);
    nameTypingFields(controls);
    // Colours once, and again when a palette or a style changes them.
    if (!window->property(kArranged).toBool()) {
        window->setProperty(kArranged, true);
        keepCaptionsReadable(controls);
    }
}

void name(std::initializer_list<std::pair<QWidget*, const char*>> controls)
{
    for (const auto& [control, name] : controls) {
        const QString text = QString::fromUtf8(name);
        control->setAccessibleName(text);
        // On Linux the reader takes a combo box's name from its choice and what it is for from
        // the caption that labels it: a caption kept out of sight says it.
        if (qobject_cast<QComboBox*>(control) && control->parentWidget()) {
            auto* caption = new QLabel(text, control->parentWidget());
            caption->setObjectName(control->objectName() + QStringLiteral("Caption"));
            caption->setGeometry(control->geometry());
            caption->hide();
            caption->setBuddy(control);
        }
    }
}

void showOnlyInView(QWidget* window, const QList<QWidget*>& controls)
{
    new InViewKeeper(window, controls);
}

double contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& colour) {
        const auto channel = [](double value) {
            return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
               0.0722 * channel(colour.blueF());
    };
    const double x = luminance(a);
    const double y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

QColor readable(const QColor& colour, const QColor& background)
{
    if (!colour.isValid() || !background.isValid() || contrast(colour, background) >= kReadable)
        return colour;
    // Towards white on a dark background, towards black on a light one: the side with room.
    const bool lighter = contrast(Qt::white, background) > contrast(Qt::black, background);
    const QColor end = lighter ? QColor(Qt::white) : QColor(Qt::black);
    if (contrast(end, background) < kAimed)
        return end;
    const float hue = colour.hslHueF();
    const float saturation = colour.hslSaturationF();
    float near = colour.lightnessF();
    float far = lighter ? 1.0f : 0.0f;
    for (int step = 0; step < 24; ++step) {
        const float middle = (near + far) / 2;
        if (contrast(QColor::fromHslF(hue, saturation, middle), background) >= kAimed)
            far = middle;
        else
            near = middle;
    }
    return QColor::fromHslF(hue, saturation, far).toRgb();
}

} // namespace WindowAccess
